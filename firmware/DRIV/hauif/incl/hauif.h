// What the drivers below the audio path manager HAU use of it: its process
// number, session types and organ codes, its messages with their bodies, the
// active-session query, the audio switch and the equaliser request, and the
// state they read or set. HAU (hau, above the codec, FM and melody drivers)
// handles the messages and defines the rest; hau.h includes this header.
#pragma once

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

// ---- Functions the codec, FM and melody drivers call ------------------------------------------
// Bit set: 0x01 communication, 0x02 melody, 0x08 polyphonic melody playing,
// 0x20 a call's audio is up, 0x40 FM radio on.
inline constexpr u8 HAU_ACTIVE_COMM = 0x01, HAU_ACTIVE_MELODY = 0x02, HAU_ACTIVE_POLY = 0x08, HAU_ACTIVE_CALL = 0x20,
                    HAU_ACTIVE_FM = 0x40;
u8 hau2_20IsThereAnyActiveSession();
void hau2_12SetAudioSwitch(u8 vp_Path);
// Posts MOBI_HAU_SET_EQUALIZER_REQ {mode} to the audio path manager (after every codec mode change).
void hau3_12PostSetEqualizerReq(u8 vp_Mode);

// ---- The call's amplifier and voice clarity (the call supervisor, in its own task) --------------
// The amplifier as a call's audio opens: on the headset with the amplifier off the control bytes 12,
// ear gain | 0xC0, ear gain | 0xE0; on the earpiece with it off and no polyphonic melody playing 9,
// main gain | 0x80. Either marks it on with the tone mark set; any other organ writes nothing.
// `vp_Identity` is the caller's identity for the amplifier's bus transfers.
void hau3_20CallAmplifierOn(u8 vp_Identity);
// The amplifier as a call's audio closes: off (8) when it is on and the organ is the headset.
void hau3_21CallAmplifierOff(u8 vp_Identity);
// At a call's closing: when the loudspeaker switched voice clarity (`VCChangerByLDFlag` 1), voice
// clarity goes off and the mark is cleared.
void hau3_22CallVoiceClarityOff();

// ---- The audio settings, kept here: the audio path manager, the melody player and the environment
// manager program the amplifier with them, the phone settings write them. The amplifier gains (the
// low bits of the gain byte 0x80 | gain) and the user's speaker volume (1-based); at start every gain
// is 0 and the volume 4.
extern u8 gv_Lm4946_receiver_ear, gv_Lm4946_receiver_main, gv_Lm4946_receiver_loud, gv_Lm4946_melody_main,
    gv_Lm4946_melody_ear, gv_Lm4946_melody_main_keytone, gv_Lm4946_melody_ear_keytone;
extern u8 speaker_volume;

// ---- State other modules read or set --------------------------------------------------------------
extern u8 v_hau_Call_Active;   // 1 while a call's audio is up (set by the call supervisor)
extern u8 v_Hau_Wisper_OnOff;  // 1 while whisper is off: the kept transmit gain applies
// The audio process's timer that applies the whisper mark (started by the look, 44 ticks).
inline constexpr u16 HAU_TIM_WHISPER = 0x0D56;
inline constexpr u32 HAU_WHISPER_TICKS = 44;
extern u32 v_Hau_Wisper_TxPGA;
extern u8 destinct_Melody;  // a polyphonic melody plays: earpiece and headset use codec mode 15
extern u8 v_hau_CurrentOrgan, v_hau_PreviousOrgan, v_hau_DefaultOrgan;
extern u8 v_hau_CurrentSession, v_hau_ActiveSessions;
extern u8 v_hau_AudioSwitchPath;
extern u8 v_hau_ActiveMuteTimer, v_hau_ActiveMuteTimer1;
extern u8 v_hau_Yamaha_Current_Spk_Vol;
extern u8 VCChangerByLDFlag;    // the loudspeaker toggled the voice clarity
extern u8 v_hau_AmplifierTone;  // 1 once a call switched the amplifier on (its tone mark)
