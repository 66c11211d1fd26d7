// Audio path manager HAU (process 13, task 5): audio sessions (communication,
// melody, voice recognition), the organ that carries them (earpiece, headset,
// car kits, handsfree, loudspeaker), the codec's mode, direction and level, the
// DSP mute and equaliser and the external amplifier's audio switch path.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

inline constexpr u8 PROCESS_HAU_NUMBER = 13;

// Session types (`v_AudioType`).
inline constexpr u8 HAU_COMMUNICATION = 0, HAU_MELODY = 1, HAU_SR = 2;

// Organ codes.
inline constexpr u8 HAU_ORGAN_HDCK = 1, HAU_ORGAN_EARPIECE = 2, HAU_ORGAN_CARKIT = 3, HAU_ORGAN_HEADSET = 5,
                    HAU_ORGAN_HANDSFREE = 6, HAU_ORGAN_DEFAULT = 9, HAU_ORGAN_EARPIECE2 = 10, HAU_ORGAN_ACCESSORY = 12,
                    HAU_ORGAN_HEADSET_ACCESSORY = 13, HAU_ORGAN_LOUDSPEAKER = 14;

// Messages to HAU.
inline constexpr u16 MOBI_HAU_OPEN_REQ = 0x0D00;
inline constexpr u16 MOBI_HAU_CLOSE_REQ = 0x0D08;
inline constexpr u16 MOBI_HAU_CHANGE_ORGAN_REQ = 0x0D10;
inline constexpr u16 MOBI_HAU_SET_EQUALIZER_REQ = 0x0D18;
inline constexpr u16 MOBI_HAU_SET_USER_MICRO_REQ = 0x0D20;
inline constexpr u16 MOBI_HAU_SET_DEFAULT_ORGAN_REQ = 0x0D28;
inline constexpr u16 HAU_SET_VOLUME_REQ = 0x0D30;
inline constexpr u16 MOBI_HAU_AUDIO_MUTE_REQ = 0x0D38;
inline constexpr u16 MOBI_HAU_HWL_READY_IND = 0x0D40;
inline constexpr u16 MOBI_HAU_CHANGE_SONOCLEAR_REQ = 0x0D50;
inline constexpr u16 MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ = 0x0D60;
inline constexpr u16 MOBI_HAU_CHANGE_MODE_REQ = 0x0D68;
// Indications and confirmation from HAU.
inline constexpr u16 MOBI_HAU_OPEN_IND = 0x0D03;
inline constexpr u16 MOBI_HAU_CLOSE_IND = 0x0D0B;
inline constexpr u16 MOBI_HAU_CHANGE_ORGAN_IND = 0x0D13;
inline constexpr u16 MOBI_HAU_CHANGE_SONOCLEAR_CNF = 0x0D59;
// Timers of HAU (identity 13 << 16 | operation).
inline constexpr u16 HAU_TIM_HANDSFREE_SWITCH = 0x0D06;  // 11 ticks
inline constexpr u16 HAU_TIM_RTS_SWITCH = 0x0D0E;        // 3 ticks
inline constexpr u16 HAU_TIM_HF_POWERED = 0x0D16;        // 6 ticks
inline constexpr u16 HAU_TIM_HF_UNPOWERED = 0x0D1E;      // 6 ticks
inline constexpr u16 HAU_TIM_MIC_MUTE = 0x0D26;          // 87 ticks
inline constexpr u16 HAU_TIM_RECEIVER_MUTE = 0x0D2E;     // 109 ticks
inline constexpr u16 HAU_TIM_LOUDSPK_SWITCH = 0x0D36;    // 4 ticks
inline constexpr u16 HAU_TIM_AUDIO_PATH = 0x0D3E;        // computed
inline constexpr u16 HAU_TIM_EQUALIZER = 0x0D46;         // 17 ticks
inline constexpr u16 HAU_TIM_WHISPER = 0x0D56;           // 44 ticks
inline constexpr u32 HAU_MIC_MUTE_TICKS = 87, HAU_RECEIVER_MUTE_TICKS = 109, HAU_EQUALIZER_TICKS = 17,
                     HAU_HF_POWER_TICKS = 6, HAU_HF_SWITCH_TICKS = 11, HAU_RTS_TICKS = 3, HAU_LOUDSPK_TICKS = 4,
                     HAU_WHISPER_TICKS = 44;

// ---- Configurations ----------------------------------------------------------------------------
typedef void (*t_hau_DSPFunction)(u8 vp_Command, u16* pp_Notes);

typedef struct st_CommConfig {
  u8 v_OpenMicroStatus;  // 0 microphone on, 1 muted, 2 keep the present status
} t_CommConfig;
typedef struct st_MelConfig {
  t_hau_DSPFunction p_DSPFunctionToCall;
  u16* p_MeloNotes;
  u8 v_OpenVolumeLevel;  // 255: the communication volume
} t_MelConfig;
typedef struct st_SRConfig {
  t_hau_DSPFunction p_DSPFunctionToCall;
  u32 p_Memo;
  u8 v_OpenVolumeLevel;
  u8 v_OpenMicroStatus;
  u8 v_LoudSPKStatus;
} t_SRConfig;
typedef union un_AudioSessionsConfig {
  t_CommConfig st_CommConfig;
  t_MelConfig st_MelConfig;
  t_SRConfig st_SRConfig;
} t_AudioSessionsConfig;
typedef struct st_AudioConfig {
  t_AudioSessionsConfig u_Config;
  u8 v_AudioType;
} t_AudioConfig;

typedef struct st_NewVolume {
  u8 v_UserVolumeLevel;
  u8 v_VolumeStep;
  u8 v_Organ;
  u8 v_Error;
} t_NewVolume;

// ---- Message bodies (behind t_MsgHeader) ----------------------------------------------------------
typedef struct st_hau_Mobi_OpenReq {
  t_MsgHeader s_Header;
  t_AudioConfig st_AudioConfig;
} t_hau_Mobi_OpenReq;
typedef struct st_hau_Mobi_CloseReq {
  t_MsgHeader s_Header;
  u8 v_AudioType;
} t_hau_Mobi_CloseReq;
typedef struct st_hau_Mobi_ChangeOrganReq {
  t_MsgHeader s_Header;
  u8 v_AudioType;
  u8 v_Organ;
} t_hau_Mobi_ChangeOrganReq;
typedef struct st_hau_Mobi_SetEqualizerReq {
  t_MsgHeader s_Header;
  u8 v_Equalizer;
} t_hau_Mobi_SetEqualizerReq;
typedef struct st_hau_Mobi_SetUserMicroReq {
  t_MsgHeader s_Header;
  u8 v_UserMicroStatus;
} t_hau_Mobi_SetUserMicroReq;
typedef struct st_hau_Mobi_SetDefaultOrganReq {
  t_MsgHeader s_Header;
  u8 v_Organ;
} t_hau_Mobi_SetDefaultOrganReq;
typedef struct st_hau_SetVolumeReq {
  t_MsgHeader s_Header;
  u8 v_Volume;
  u8 v_Session;
} t_hau_SetVolumeReq;
typedef struct st_hau_Mobi_AudioMuteReq {
  t_MsgHeader s_Header;
  u8 v_CloseCodec;  // 0 suspends the codec, else closes its path
} t_hau_Mobi_AudioMuteReq;
typedef struct st_hau_Mobi_ChangeSonoclearReq {
  t_MsgHeader s_Header;
  u32 v_SonoclearReq;
} t_hau_Mobi_ChangeSonoclearReq;
typedef struct st_hau_Mobi_ChangeSonoclearCnf {
  t_MsgHeader s_Header;
  u32 v_SonoclearCnf;
} t_hau_Mobi_ChangeSonoclearCnf;
typedef struct st_hau_Mobi_ChangeAudioSwitchReq {
  t_MsgHeader s_Header;
  u8 v_Command;  // 0 melody starts, 1 melody ends, 2, 3
  u8 v_Priority;
  u8 v_Volume;
  u8 v_NoiseStable;
} t_hau_Mobi_ChangeAudioSwitchReq;
typedef struct st_hau_Mobi_ChangeModeReq {
  t_MsgHeader s_Header;
  u8 v_AudioType;
  u8 v_Mode;
} t_hau_Mobi_ChangeModeReq;
// Indication bodies (12-byte blocks).
typedef struct st_hau_Mobi_SessionInd {
  t_MsgHeader s_Header;
  u8 v_AudioType;
  u8 v_Organ;
} t_hau_Mobi_SessionInd;
typedef struct st_hau_Mobi_ChangeOrganInd {
  t_MsgHeader s_Header;
  u8 v_Organ;
} t_hau_Mobi_ChangeOrganInd;

// ---- Process -------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_hau_Idle[];  // initial state
extern const t_OperationDescriptor s_hau_Wait[];  // waiting for a codec confirmation or a handsfree timer
void hau0_0InitProcess();                         // creates the process instance
// Amplifier state at start: off, no mode.
void LM_Init();

// ---- Functions other tasks call --------------------------------------------------------------------
// Bit set: 0x01 communication, 0x02 melody, 0x08 polyphonic melody playing,
// 0x20 a call's audio is up, 0x40 FM radio on.
inline constexpr u8 HAU_ACTIVE_COMM = 0x01, HAU_ACTIVE_MELODY = 0x02, HAU_ACTIVE_POLY = 0x08, HAU_ACTIVE_CALL = 0x20,
                    HAU_ACTIVE_FM = 0x40;
u8 hau2_20IsThereAnyActiveSession();
void hau2_22LM4946KeytonePath(u8 vp_Mode, u8 vp_Semaphore, u8 vp_Process);
void hau2_15SetAudioPath(u8 vp_mode, u16 vp_delay, u8 vp_audiopath);
void hau2_12SetAudioSwitch(u8 vp_Path);
void hau2_10AudioSwitchControl(u8 vp_Organ);
void hau2_21CtrlLM4845(u8 vp_Path);
t_NewVolume hau3_3SetVolume(u8 v_VolumeMode, u8 v_VolumeLevelConfig);
u8 hau3_4GetUserMicroStatus();
void hau3_5BaiCtrlSetAudioOnMode(u8 vp_Mode, u8 vp_Request, u8 vp_Level);
// Returns vp_Next while codec changes are suspended, else the waiting state.
t_RtkState hau3_6BaiCtrlSetAudioOff(u8 vp_Request, t_RtkState vp_Next);
void hau4_1InitOpenConfig(u8 v_AudioType, t_AudioConfig* pp_Config);
void hau4_5NullProcedure(u8 vp_Command, u16* pp_Notes);
// The DSP driver's report that a codec command has been carried out.
void hau4_6SendHwlReadyInd();
// Posts MOBI_HAU_SET_EQUALIZER_REQ {mode} to the audio path manager (after every codec mode change).
void hau3_12PostSetEqualizerReq(u8 vp_Mode);
// Direction arithmetic (exposed for the codec's callers and tests).
u8 hau4_4ComputeHauDir(u8 vp_MicroStatus, u8 vp_LoudSPKStatus);
typedef struct st_hau_OpenAndCloseCmd {
  u8 v_SendOpen;
  u8 v_OpenReq;
  u8 v_SendClose;
  u8 v_CloseReq;
} t_hau_OpenAndCloseCmd;
t_hau_OpenAndCloseCmd hau4_2ComputeOpenAndClosingDir(u8 vp_Old, u8 vp_New);
u8 hau4_3ComputeBAIOpenDir(u8 vp_Direction);

// ---- State other modules read or set --------------------------------------------------------------
extern u8 v_hau_Call_Active;   // 1 while a call's audio is up (set by the call supervisor)
extern u8 v_Hau_Wisper_OnOff;  // 1 while whisper is off: the kept transmit gain applies
extern u32 v_Hau_Wisper_TxPGA;
extern u8 destinct_Melody;  // a polyphonic melody plays: earpiece and headset use codec mode 15
extern u8 v_hau_CurrentOrgan, v_hau_PreviousOrgan, v_hau_DefaultOrgan;
extern u8 v_hau_CurrentSession, v_hau_ActiveSessions;
extern u8 v_hau_AudioSwitchPath;
extern u8 v_hau_ActiveMuteTimer, v_hau_ActiveMuteTimer1;
extern u8 v_hau_Yamaha_Current_Spk_Vol;
extern u8 VCChangerByLDFlag;  // the loudspeaker toggled the voice clarity
// Audio-section values HAU uses (built-in defaults until the audio record is laid out).
extern u8 v_hau_Yamaha_SpkVol;
extern u16 v_dsp_equalizer_normal, v_dsp_equalizer_headset, v_dsp_equalizer_carkit, v_dsp_equalizer_loudspk,
    v_dsp_equalizer_melody;
