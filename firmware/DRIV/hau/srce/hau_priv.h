// Audio path manager: what its source files share.
#pragma once

#include "basictypes.h"

#include "hau.h"

// Joins the manager's sources through global variables rather than an object: a saved
// configuration for each session type, a list of the sessions waiting behind the current one, and
// the flags and counters of codec work in progress. Message and timer handlers take the received
// object and return the next kernel state, changing these globals on the way. A change to one
// variable can therefore affect handlers in several sources.
inline constexpr u8 HAU_TASK = 5, HAU_AMP_IDENTITY = 3, PROCESS_UI_NUMBER = 51;
inline constexpr u32 HAU_CARKIT_LINE = 0xFFFF900B;  // bit 3: car-kit line
inline constexpr u8 HAU_NO_MODE = 255;

// Error codes (non-blocking reports).
inline constexpr u32 HAU_ERR_OPEN_ORGAN = 0x4A010401, HAU_ERR_MODE_ORGAN = 0x4A010602,
                     HAU_ERR_RTS_NO_SESSION = 0x4A010200, HAU_ERR_RTS_REQUEST = 0x4A010201,
                     HAU_ERR_UNEXPECTED_IDLE = 0x4A010300, HAU_ERR_CLOSE_TYPE = 0x4A010500,
                     HAU_ERR_CLOSE_ORGAN = 0x4A010501, HAU_ERR_CLOSE_NOT_OPEN = 0x4A010502,
                     HAU_ERR_CLOSE_EMPTY_QUEUE = 0x4A010505, HAU_ERR_RESTORE_SR = 0x4A010700,
                     HAU_ERR_RESTORE_TYPE = 0x4A010701, HAU_ERR_UNEXPECTED_WAIT = 0x4A020300,
                     HAU_ERR_TO_EARPIECE = 0x4A020400, HAU_ERR_TO_ORGAN = 0x4A020402, HAU_ERR_TO_HEADSET = 0x4A020438,
                     HAU_ERR_PATH = 0x4A020A00, HAU_ERR_SWITCH_CMD = 0x4A020B00, HAU_ERR_VOLUME_MODE = 0x4A030300,
                     HAU_ERR_CONFIG_TYPE = 0x4A040001, HAU_ERR_INIT_TYPE = 0x4A040100, HAU_ERR_BAI_DIR = 0x4A040300,
                     HAU_ERR_SHORT_MESSAGE = 0x4A0100FF;

// Saved configurations.
typedef struct st_SavedCommConfig {
  // An open request's 2 (keep) is not stored here, so the last real status survives such an open.
  u8 v_MicroStatus;
  // Also the level that melody and SR sessions take when their open request says 255; opening a
  // communication leaves it alone.
  u8 v_VolumeLevel;
  // Set back to 0, loudspeaker on, by every saved communication open.
  u8 v_LoudSPKStatus;
} t_SavedCommConfig;
typedef struct st_SavedMelConfig {
  t_hau_DSPFunction p_DSPFunctionToCall;
  // Only the pointer is copied from the open request, so the notes must stay valid for as long as
  // this configuration is used.
  u16* p_MeloNotes;
  u8 v_VolumeLevel;
  // A melody open request carries neither this status nor the next, so saving one leaves both
  // unchanged.
  u8 v_MicroStatus;
  u8 v_LoudSPKStatus;
} t_SavedMelConfig;
typedef struct st_SavedSRConfig {
  t_hau_DSPFunction p_DSPFunctionToCall;
  u32 p_Memo;
  u8 v_VolumeLevel;
  u8 v_MicroStatus;
  // Has no keep value, unlike the microphone status: each SR open overwrites it, so the requester
  // must always fill it in.
  u8 v_LoudSPKStatus;
} t_SavedSRConfig;
// Holds no DSP function, notes or memo; those stay in the saved configuration, of which there is
// one per type.
typedef struct st_QueuedSession {
  u8 v_AudioType;
  u8 v_MicroStatus;
  u8 v_HPStatus;
  u8 v_VolumeLevel;
} t_QueuedSession;

extern t_SavedCommConfig st_hau_CommConfig;
extern t_SavedMelConfig st_hau_MelConfig;
extern t_SavedSRConfig st_hau_SRConfig;

// Sessions open but not current, head first (at most one per open session).
inline constexpr u8 HAU_QUEUE_SIZE = 8;
extern t_QueuedSession a_hau_ActiveSessionsList[HAU_QUEUE_SIZE];
extern u8 v_hau_QueueCount;
// Pushing and popping both work at the head, so the session set aside last comes back first: push
// a communication, then a melody, and the melody is popped first.
void hau_QueuePushHead(const t_QueuedSession& sp_Entry);
bool hau_QueuePopHead(t_QueuedSession* pp_Entry);
int hau_QueueFind(u8 vp_Type);
void hau_QueueRemove(int vp_Index);
void hau_QueueClear();

// While v_hau_Send is set, v_hau_Mode, v_hau_BaiCmd and v_hau_Level hold one setting waiting for
// v_hau_WaitForHwlReady to reach 0. There is a single slot, so writing a second setting replaces
// the first.
extern u8 v_hau_NextOrgan, v_hau_CommActive, v_hau_MelActive, v_hau_SRActive, v_hau_CurrentDir, v_hau_TimerRequest,
    v_hau_MicroOn, v_hau_OneCommStarted, v_hau_UnMuteOn, v_hau_AudioMute, v_hau_WaitForTimer, v_hau_WaitForHwlReady,
    v_hau_StatusBai, v_hau_Send, v_hau_Mode, v_hau_BaiCmd, v_hau_Level, v_hau_AudioAccessoryPlugged, v_hau_EqMode,
    v_Flagsetasnormal, v_hau_Initialised, v_FMModechange;
extern u8 v_hau_CurrentLevel;  // the level of the current session
extern u16 v_hau_EqValue;
extern t_hau_DSPFunction p_hau_PendingDSPFunction;
extern u16* p_hau_PendingNotes;

// Sending, timers, reports.
void hau_Send(u8 vp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length);
void hau_SendToUI(u16 vp_Type, const void* pp_Body, u16 vp_Length);
void hau_SendSessionInd(u16 vp_Type, u8 vp_AudioType, u8 vp_Organ);
void hau_SendOrganInd(u8 vp_Organ);
void hau_StartTimer(u16 vp_Type, u32 vp_Ticks);
void hau_StopTimer(u16 vp_Type);
void hau_Report(u32 vp_Code);
t_RtkState hau_NextState();
// The message's body when it holds at least vp_Need bytes behind the header (else reported, null).
const u8* hau_Body(t_RtkObject* pp_Obj, u16 vp_Need);
void hau_Amp(u8 vp_Control);
void hau_SetCarKitLine(bool vp_On);
// Keep the returned state and hand it to hau_RestoreInterrupts, so that a nested section does not
// enable interrupts its caller still wants masked.
u32 hau_MaskInterrupts();
void hau_RestoreInterrupts(u32 vp_Previous);

// Sessions.
u8 hau1_6SetNewBAIMode(u8 vp_Organ);
u8 hau1_7RestoreSessionParameters();  // returns the restored direction
void hau1_RunPendingMuteTimers();
void hau4_0SaveAudiosConfigs(const t_AudioConfig* pp_Config);
u8 hau_StoredSpeakerVolume();
u8 hau_StoredHandsfreeVolume();
void hau_SaveHandsfreeVolume(u8 vp_Volume);
void hau_StartSpeakerRamp();
void hau_RecomputeAccessory();

// Organs.
t_RtkState hau2_4SwitchOrgan(u8 vp_Organ, t_RtkState vp_Next);

// Handlers.
t_RtkState hau1_0SemOpenReq(t_RtkObject* pp_Obj);
// A handler that reads its message through hau_Body must test for null before using the result,
// since a short message gives no body.
t_RtkState hau1_1SemCloseReq(t_RtkObject* pp_Obj);
t_RtkState hau1_2SemRTSSwitchTim(t_RtkObject* pp_Obj);
t_RtkState hau1_8SemAudioMuteReq(t_RtkObject* pp_Obj);
t_RtkState hau1_9SemMicMuteTim(t_RtkObject* pp_Obj);
t_RtkState hau1_10SemRecevMuteTim(t_RtkObject* pp_Obj);
t_RtkState hau1_10SemLoudspkSwitchTim(t_RtkObject* pp_Obj);
t_RtkState hau2_0SemSetDefaultOrganReq(t_RtkObject* pp_Obj);
t_RtkState hau2_1SemChangeOrganReq(t_RtkObject* pp_Obj);
t_RtkState hau2_2SemHandsfreeSwitchTim(t_RtkObject* pp_Obj);
t_RtkState hau2_5SemHandsfreePoweredTim(t_RtkObject* pp_Obj);
t_RtkState hau2_6SemHandsfreeUnPoweredTim(t_RtkObject* pp_Obj);
t_RtkState hau2_11ChangeAudioSwitch(t_RtkObject* pp_Obj);
t_RtkState hau2_13SemAudioPathTim(t_RtkObject* pp_Obj);
t_RtkState hau2_14SwitchAudioMode(t_RtkObject* pp_Obj);
t_RtkState hau3_0SemSetUserMicroReq(t_RtkObject* pp_Obj);
t_RtkState hau3_1SemSetEqualizerReq(t_RtkObject* pp_Obj);
t_RtkState hau3_2SemSetVolumeReq(t_RtkObject* pp_Obj);
t_RtkState hau3_7ChangeSonoclear(t_RtkObject* pp_Obj);
t_RtkState hau3_11SemSetDSPEqualizer(t_RtkObject* pp_Obj);
t_RtkState hau3_13SemSetWisperModeReq(t_RtkObject* pp_Obj);
// Reads nothing from the object; it needs one call per awaited confirmation, or the held setting
// stays unsent.
t_RtkState hau4_7ReceivedHwlReady(t_RtkObject* pp_Obj);
t_RtkState hau0_99Unexpected(t_RtkObject* pp_Obj);
