// Audio path manager HAU (process 13, task 5): audio sessions (communication,
// melody, voice recognition), the organ that carries them (earpiece, headset,
// car kits, handsfree, loudspeaker), the codec's mode, direction and level, the
// DSP mute and equaliser and the external amplifier's audio switch path.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "hauif.h"  // process number, messages, organs, shared state
#include "rtkgener.h"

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
inline constexpr u32 HAU_MIC_MUTE_TICKS = 87, HAU_RECEIVER_MUTE_TICKS = 109, HAU_EQUALIZER_TICKS = 17,
                     HAU_HF_POWER_TICKS = 6, HAU_HF_SWITCH_TICKS = 11, HAU_RTS_TICKS = 3, HAU_LOUDSPK_TICKS = 4;

typedef struct st_NewVolume {
  u8 v_UserVolumeLevel;
  u8 v_VolumeStep;
  u8 v_Organ;
  u8 v_Error;
} t_NewVolume;

// ---- Process -------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_hau_Idle[];  // initial state
extern const t_OperationDescriptor s_hau_Wait[];  // waiting for a codec confirmation or a handsfree timer
void hau0_0InitProcess();                         // creates the process instance
// Amplifier state at start: off, no mode.
void LM_Init();

// ---- Functions other tasks call --------------------------------------------------------------------
void hau2_22LM4946KeytonePath(u8 vp_Mode, u8 vp_Semaphore, u8 vp_Process);
void hau2_15SetAudioPath(u8 vp_mode, u16 vp_delay, u8 vp_audiopath);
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
// 1 while a key tone asks the amplifier for its key-tone gain: the user-interface engine sets it
// before it plays a dial key's tone, the amplifier rule of the next melody path clears it.
extern u8 gv_Xylophone;
// Audio-section values HAU uses (built-in defaults until the audio record is laid out).
extern u8 v_hau_Yamaha_SpkVol;
extern u16 v_dsp_equalizer_normal, v_dsp_equalizer_headset, v_dsp_equalizer_carkit, v_dsp_equalizer_loudspk,
    v_dsp_equalizer_melody;
