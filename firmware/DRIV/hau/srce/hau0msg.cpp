// Audio path manager: process creation, state tables, sending, timers and the
// queue of sessions that are open but not current.
#include <cstring>

#include "appisend.h"
#include "basictypes.h"
#include "din3def.h"
#include "dpcpmu.h"
#include "hau_priv.h"
#include "hfm.h"
#include "hw.h"
#include "rtkgener.h"

// Runs the audio path process: it resets the state the handlers share, routes each operation to a
// handler and supplies the helpers those handlers use. Two counters, v_hau_WaitForTimer and
// v_hau_WaitForHwlReady, decide between s_hau_Idle, where requests are served, and s_hau_Wait,
// where they are kept. Handlers read their message through hau_Body, answer through the send
// helpers and return hau_NextState. hau0_0InitProcess has to run first, because the handlers rely
// on the values it sets.
t_SavedCommConfig st_hau_CommConfig;
t_SavedMelConfig st_hau_MelConfig;
t_SavedSRConfig st_hau_SRConfig;
// Entries 0 to v_hau_QueueCount - 1 are valid, with the most recently pushed at index 0. Slots
// beyond the count hold stale data.
t_QueuedSession a_hau_ActiveSessionsList[HAU_QUEUE_SIZE];
u8 v_hau_QueueCount;

u8 v_hau_Initialised;

namespace {
// Operations HAU keeps for later while it waits.
const t_OperationType a_hau_MsgMemorized[] = {MOBI_HAU_OPEN_REQ,
                                              MOBI_HAU_CLOSE_REQ,
                                              MOBI_HAU_SET_DEFAULT_ORGAN_REQ,
                                              MOBI_HAU_CHANGE_ORGAN_REQ,
                                              MOBI_HAU_SET_USER_MICRO_REQ,
                                              MOBI_HAU_SET_EQUALIZER_REQ,
                                              HAU_TIM_EQUALIZER,
                                              MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ,
                                              HAU_SET_VOLUME_REQ,
                                              MOBI_HAU_CHANGE_SONOCLEAR_REQ,
                                              MOBI_HAU_AUDIO_MUTE_REQ,
                                              MOBI_HAU_CHANGE_MODE_REQ,
                                              RTK_SAVE_LIST_END};
}  // namespace

// Rows with this value take the state from the handler's return value, so a handler must return
// hau_NextState() or s_hau_Wait even when it rejects its message.
#define HAU_NEXT RTK_NEXT_FROM_HANDLER

// Rows both states serve alike: timers whose action does not touch the codec.
extern const t_OperationDescriptor s_hau_Common[] = {
    RTK_ROW(HAU_TIM_RTS_SWITCH, hau1_2SemRTSSwitchTim, HAU_NEXT),
    RTK_ROW(HAU_TIM_MIC_MUTE, hau1_9SemMicMuteTim, HAU_NEXT),
    RTK_ROW(HAU_TIM_RECEIVER_MUTE, hau1_10SemRecevMuteTim, HAU_NEXT),
    RTK_ROW(HAU_TIM_LOUDSPK_SWITCH, hau1_10SemLoudspkSwitchTim, HAU_NEXT),
    RTK_ROW(HAU_TIM_AUDIO_PATH, hau2_13SemAudioPathTim, HAU_NEXT),
    RTK_ROW(HAU_TIM_WHISPER, hau3_13SemSetWisperModeReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_HWL_READY_IND, hau4_7ReceivedHwlReady, HAU_NEXT),
    RTK_ROW(HAU_TIM_HANDSFREE_SWITCH, hau2_2SemHandsfreeSwitchTim, HAU_NEXT),
    RTK_ROW(HAU_TIM_HF_POWERED, hau2_5SemHandsfreePoweredTim, HAU_NEXT),
    RTK_ROW(HAU_TIM_HF_UNPOWERED, hau2_6SemHandsfreeUnPoweredTim, HAU_NEXT),
    RTK_DEFAULT_ROW(hau0_99Unexpected, HAU_NEXT),
};

// The requests and the equaliser timer listed here are the same set as in a_hau_MsgMemorized. Add
// a new request to both: with a row here alone it would fall through to the default row of
// s_hau_Common while the process waits, and be reported instead of kept.
extern const t_OperationDescriptor s_hau_Idle[] = {
    RTK_ROW(MOBI_HAU_OPEN_REQ, hau1_0SemOpenReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_CLOSE_REQ, hau1_1SemCloseReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_CHANGE_ORGAN_REQ, hau2_1SemChangeOrganReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_SET_EQUALIZER_REQ, hau3_1SemSetEqualizerReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_SET_USER_MICRO_REQ, hau3_0SemSetUserMicroReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_SET_DEFAULT_ORGAN_REQ, hau2_0SemSetDefaultOrganReq, HAU_NEXT),
    RTK_ROW(HAU_SET_VOLUME_REQ, hau3_2SemSetVolumeReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_AUDIO_MUTE_REQ, hau1_8SemAudioMuteReq, HAU_NEXT),
    RTK_ROW(MOBI_HAU_CHANGE_SONOCLEAR_REQ, hau3_7ChangeSonoclear, HAU_NEXT),
    RTK_ROW(MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ, hau2_11ChangeAudioSwitch, HAU_NEXT),
    RTK_ROW(MOBI_HAU_CHANGE_MODE_REQ, hau2_14SwitchAudioMode, HAU_NEXT),
    RTK_ROW(HAU_TIM_EQUALIZER, hau3_11SemSetDSPEqualizer, HAU_NEXT),
    RTK_CONTINUE_ROW(s_hau_Common),
};

// Waiting for a codec confirmation or a handsfree timer: requests are kept;
// the timers that only mute, ramp or apply a path are served as in Idle (a
// lost expiry would leave the microphone or the receiver muted).
extern const t_OperationDescriptor s_hau_Wait[] = {
    RTK_SAVE_ROW(a_hau_MsgMemorized),
    RTK_CONTINUE_ROW(s_hau_Common),
};

// Also serves a restart, so a new process variable needs its reset here or it keeps its value from
// before. The amplifier variables are not among those reset; LM_Init covers them.
void hau0_0InitProcess() {
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(PROCESS_HAU_NUMBER, &v_Instance);
  hau_QueueClear();
  // Every process variable starts afresh (also after a restart in the same run).
  v_hau_CurrentSession = v_hau_ActiveSessions = 0;
  v_hau_CommActive = v_hau_MelActive = v_hau_SRActive = v_hau_CurrentDir = v_hau_TimerRequest = 0;
  v_hau_MicroOn = v_hau_OneCommStarted = v_hau_UnMuteOn = v_hau_AudioMute = 0;
  v_hau_WaitForTimer = v_hau_WaitForHwlReady = v_hau_StatusBai = v_hau_Send = 0;
  v_hau_Mode = v_hau_BaiCmd = v_hau_Level = v_hau_CurrentLevel = 0;
  v_hau_AudioSwitchPath = v_hau_AudioAccessoryPlugged = v_hau_EqMode = 0;
  v_hau_EqValue = 0;
  v_hau_ActiveMuteTimer = v_hau_ActiveMuteTimer1 = 0;
  v_Flagsetasnormal = v_FMModechange = 0;
  v_hau_Yamaha_Current_Spk_Vol = 0;
  VCChangerByLDFlag = 0;
  destinct_Melody = 0;
  // Null means that no DSP function is pending; hau_CallPendingDSPFunction tests for it before
  // calling.
  p_hau_PendingDSPFunction = nullptr;
  p_hau_PendingNotes = nullptr;
  st_hau_CommConfig = {0, 4, 0};
  // The session records start with a callable default instead of null, since restoring a melody
  // copies this pointer into p_hau_PendingDSPFunction, which is then called.
  st_hau_MelConfig = {hau4_5NullProcedure, nullptr, 4, 0, 0};
  st_hau_SRConfig = {hau4_5NullProcedure, 0, 4, 0, 0};
  v_hau_CurrentOrgan = HAU_ORGAN_EARPIECE;
  v_hau_PreviousOrgan = HAU_ORGAN_EARPIECE;
  v_hau_DefaultOrgan = HAU_ORGAN_EARPIECE;
  // The PMU's main-light changes set the amplifier's key-tone path from now on.
  dpc_63SetKeytonePath(hau2_22LM4946KeytonePath);
  v_hau_Initialised = 1;
}

// Sets only the recorded state; no command goes to the amplifier here.
void LM_Init() {
  v_LM4845_OnOff_State = 0;
  v_hau_AmplifierTone = 0;
  v_LM4946CtrlMode = 0;
}

// Both counters must be zero for Idle. Opening a first session on the handsfree organ raises
// v_hau_WaitForTimer from 0 to 1, which gives s_hau_Wait until it is back at 0. Every increment
// needs its matching decrement, or requests stay in the saved list.
t_RtkState hau_NextState() { return (v_hau_WaitForTimer == 0 && v_hau_WaitForHwlReady == 0) ? s_hau_Idle : s_hau_Wait; }

// Callers carry on after the report, so they still have to return or pick a fallback themselves.
void hau_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

namespace {
// Allocates a header plus a body of at least 12 bytes. A 2-byte body therefore gets 12, with bytes
// 2 to 11 zero. Returns null when there is no memory.
t_MsgHeader* hau_NewMessage(const void* pp_Body, u16 vp_Length) {
  u16 v_Size = static_cast<u16>(sizeof(t_MsgHeader) + (vp_Length < 12 ? 12 : vp_Length));
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(v_Size));
  if (p_Msg == nullptr) return nullptr;
  std::memset(p_Msg + 1, 0, v_Size - sizeof(t_MsgHeader));
  // With length 0 the copy is skipped, so pp_Body may then be null.
  if (vp_Length != 0) std::memcpy(p_Msg + 1, pp_Body, vp_Length);
  return p_Msg;
}
}  // namespace

// The body is copied, so callers may pass a local array. Without memory the message is dropped and
// the caller is not told. Once sent, the message is no longer touched here.
void hau_Send(u8 vp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  t_MsgHeader* p_Msg = hau_NewMessage(pp_Body, vp_Length);
  if (p_Msg == nullptr) return;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_HAU_NUMBER), Rtk_Identity(0, vp_To), vp_Type, p_Msg);
}

// The indications to the user interface go through the router's send (appisend.h), which copies
// them to every application registered for them.
void hau_SendToUI(u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  t_MsgHeader* p_Msg = hau_NewMessage(pp_Body, vp_Length);
  if (p_Msg == nullptr) return;
  aps_SendAppiMessage(PROCESS_HAU_NUMBER, 0, PROCESS_UI_NUMBER, 0, vp_Type, p_Msg);
}

// Body layout: byte 0 is the audio type, byte 1 the organ.
void hau_SendSessionInd(u16 vp_Type, u8 vp_AudioType, u8 vp_Organ) {
  const u8 a_Body[2] = {vp_AudioType, vp_Organ};
  hau_SendToUI(vp_Type, a_Body, sizeof(a_Body));
}

void hau_SendOrganInd(u8 vp_Organ) { hau_SendToUI(MOBI_HAU_CHANGE_ORGAN_IND, &vp_Organ, 1); }

// One-shot: a handler that needs another expiry, such as the loudspeaker ramp, starts the timer
// again itself. The identifier is built exactly as in hau_StopTimer, so that both address the same
// timer.
void hau_StartTimer(u16 vp_Type, u32 vp_Ticks) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_HAU_NUMBER), vp_Type), HAU_TASK, vp_Ticks, RTK_TIMER_ONE_SHOT, 0);
}

void hau_StopTimer(u16 vp_Type) { RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_HAU_NUMBER), vp_Type)); }

// Returns the bytes behind the header, or null after a report when the object is no message or is
// too short. The message length counts the header, so a need of 1 asks for the header size plus 1.
// The pointer leads into the received message and is no copy.
const u8* hau_Body(t_RtkObject* pp_Obj, u16 vp_Need) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  // The object type is tested before the pointer is used, because for a timer the same union holds
  // a timer identifier instead.
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || p_Msg == nullptr || p_Msg->v_Length < sizeof(t_MsgHeader) + vp_Need) {
    hau_Report(HAU_ERR_SHORT_MESSAGE);
    return nullptr;
  }
  return reinterpret_cast<const u8*>(p_Msg + 1);
}

void hau_Amp(u8 vp_Control) { Dfm0_15CtrlLM4845(HAU_AMP_IDENTITY, vp_Control); }

// Changes bit 3 alone and writes the other bits back as read: 0x41 becomes 0x49 when on, and 0x49
// becomes 0x41 when off.
void hau_SetCarKitLine(bool vp_On) {
  u8 v = hw_read8(HAU_CARKIT_LINE);
  hw_write8(HAU_CARKIT_LINE, static_cast<u8>(vp_On ? (v | 0x08) : (v & ~0x08)));
}

// Blocks IRQ and FIQ and returns the previous setting. The result must go to
// hau_RestoreInterrupts, which puts back that setting rather than simply enabling, so a caller
// that already had them masked keeps them masked.
u32 hau_MaskInterrupts() {
  return hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE);
}
void hau_RestoreInterrupts(u32 vp_Previous) { hw_psr_mask(HW_PSR_IRQ_DISABLE | HW_PSR_FIQ_DISABLE, vp_Previous); }

// ---- Session queue ----------------------------------------------------------------------------------
void hau_QueuePushHead(const t_QueuedSession& sp_Entry) {
  // Lowering the count first lets the shift below overwrite the last slot. The count is then
  // raised again, so it never passes HAU_QUEUE_SIZE.
  if (v_hau_QueueCount == HAU_QUEUE_SIZE) --v_hau_QueueCount;  // the oldest entry goes
  for (u8 i = v_hau_QueueCount; i > 0; --i) a_hau_ActiveSessionsList[i] = a_hau_ActiveSessionsList[i - 1];
  a_hau_ActiveSessionsList[0] = sp_Entry;
  ++v_hau_QueueCount;
}

// On an empty queue it returns false and leaves *pp_Entry untouched.
bool hau_QueuePopHead(t_QueuedSession* pp_Entry) {
  if (v_hau_QueueCount == 0) return false;
  *pp_Entry = a_hau_ActiveSessionsList[0];
  hau_QueueRemove(0);
  return true;
}

// Searches from the head, so of several entries of one type the most recently pushed is found.
// Returns -1 when there is none, an index hau_QueueRemove ignores.
int hau_QueueFind(u8 vp_Type) {
  for (u8 i = 0; i < v_hau_QueueCount; ++i)
    if (a_hau_ActiveSessionsList[i].v_AudioType == vp_Type) return i;
  return -1;
}

// Closes the gap and keeps the order: with three entries, removing index 1 moves entry 2 to index
// 1 and leaves a count of 2.
void hau_QueueRemove(int vp_Index) {
  if (vp_Index < 0 || vp_Index >= v_hau_QueueCount) return;
  for (int i = vp_Index; i + 1 < v_hau_QueueCount; ++i) a_hau_ActiveSessionsList[i] = a_hau_ActiveSessionsList[i + 1];
  --v_hau_QueueCount;
}

void hau_QueueClear() { v_hau_QueueCount = 0; }

// Drops the operation without changing the wait counters, so the state stays as it was. The
// counters also choose which error code is reported.
t_RtkState hau0_99Unexpected(t_RtkObject* pp_Obj) {
  u16 v_Type = 0;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER)
    v_Type = static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  else if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && pp_Obj->u_ReceivedObj.p_Message != nullptr)
    v_Type = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  (void)v_Type;
  hau_Report(hau_NextState() == s_hau_Idle ? HAU_ERR_UNEXPECTED_IDLE : HAU_ERR_UNEXPECTED_WAIT);
  return hau_NextState();
}
