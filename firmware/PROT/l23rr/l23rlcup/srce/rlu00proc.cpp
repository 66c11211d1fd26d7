// The RLC uplink process (6, task 4): its TBF data, states and state tables, the primitives
// from LLC, RR, the MAC and layer 1, the TBF life cycle with its timers and counters, and the
// GPRS test mode A (a pseudo-random pattern in an unacknowledged TBF, 3GPP TS 44.014).
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "l1a_mp.h"
#include "l23lint.h"
#include "llc_rlc_prim.h"
#include "rlu_int.h"
#include "rtkconf.h"

// Drives uplink transfers as a state machine: the table of the current state picks a handler for
// each primitive or timer, and the handler returns the next state, or null to stay. An LLC frame
// is queued, a TBF is requested from the MAC, and its confirmation starts sending, first under
// contention resolution if that is still open, then in transfer and countdown. Layer 1's
// confirmations and the process's own wake-ups keep blocks flowing. The TBF and resource records
// are shared by the handlers and reset together when a TBF ends, while the attempt counters
// outlive that reset. rlu00_00Init must run before any primitive arrives.
t_rlu_TbfMngt s_rlu_TbfMngt;
// Signed because each T3182 expiry subtracts v_PanDec and then tests for less than 1: 2 minus 3
// must give -1 and not wrap to a large number.
s8 v_rlu_N3102;
// Counts blocks confirmed for the first time during contention resolution. EstablishCnf zeroes it
// and TxCnfContention compares it with its limit.
u8 v_rlu_N3104;
// The first flag is 1 from EstablishCnf until the TBF ends, so a late wake-up can tell that its
// TBF is gone. The second makes EndOfTbf answer the MAC's release indication. The third is cleared
// by layer 1's clear confirmation, and while it is set no second clear is started for a
// modification.
u8 Flag_TransferInProgress, Flag_Send_RalUpTBFReleaseRsp, Flag_ClearL1sAlreadySent;
// The first is the state a wake-up with cause 0 moves to. The second is the state to return to
// after layer 1's queue has been cleared.
t_RtkState v_rlu_AckNackNextState, v_rlu_ClearL1sPreviousState;
// Entry n is 4 * (n + 1): a coded value of 5 stands for 24.
const u8 a_rlu_PanMaxConversion[8] = {4, 8, 12, 16, 20, 24, 28, 32};
// Maps the priority kept here, 0 to 4, to the MAC's 0 to 3. Priorities 0 and 1 share code 0, and 4
// becomes 3.
const u8 a_rlu_RadioPriorityConversion[5] = {0, 0, 1, 2, 3};
t_rlu_TestMode s_rlu_TestMode;
u8 a_rlu_TestModePdu[RLU_TEST_PDU_SIZE];

namespace {
u16 v_rlu_Timers;        // bit per running timer (by kind: type >> 3 & 7)
u8 v_rlu_WakeUpPending;  // a wake-up with cause 1 waits in the mailbox
constexpr u8 TEST_PDU_POOL = 24;
constexpr u16 TEST_PDU_BLOCK = RLU_FRAME_HEADER_SIZE + RLU_TEST_PDU_SIZE;
constexpr u8 MAX_QUEUED_TEST_PDUS = 21;

// Each timer type gets its own bit from bits 3 to 5 of its number: RLU_T3182 is 0x061E, which
// gives kind 3 and mask 8. A new timer needs a kind that is not in use.
u16 TimerBit(u16 vp_Type) { return static_cast<u16>(1u << ((vp_Type >> 3) & 7)); }
u8 Popcount(u8 v) {
  u8 n = 0;
  // Each pass clears the lowest set bit, so 0x38 takes three passes and gives 3.
  for (; v != 0; v = static_cast<u8>(v & (v - 1))) ++n;
  return n;
}
// True when the TBF started without contention or when contention has since been resolved. The
// number of data octets per block depends on it.
u8 Resolved() { return s_rlu_TbfMngt.v_TlliContention == 0 || s_rlu_TbfMngt.v_TlliContentionResolved != 0 ? 1 : 0; }
}  // namespace

// ---- Helpers -------------------------------------------------------------------------------------
void rlu_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }
void rlu_Blocking(u32 vp_Code) { din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_Code); }

// Returns the address just behind the message header, with the body zeroed, or null without
// memory. rlu_Send steps back one header, so it may only be given a pointer obtained here.
void* rlu_NewBody(u16 vp_Size) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Size)));
  if (m == nullptr) return nullptr;
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Size);
  std::memset(m + 1, 0, vp_Size);
  return m + 1;
}
void rlu_Send(u8 vp_Process, u16 vp_Op, void* pp_Body) {
  // A null body is dropped quietly, which lets rlu_SendEmpty pass on a failed allocation without a
  // test of its own.
  if (pp_Body == nullptr) return;
  Rtk05_2SendMsgToProcess(RLU_ID, Rtk_Identity(0, vp_Process), vp_Op, static_cast<t_MsgHeader*>(pp_Body) - 1);
}
void rlu_SendEmpty(u8 vp_Process, u16 vp_Op) { rlu_Send(vp_Process, vp_Op, rlu_NewBody(0)); }

void rlu_PostWakeUp(u8 vp_Cause) {
  // At most one wake-up with cause 1 is kept waiting, since a single one makes the handler send
  // all it can. Cause 0 is not merged and goes out through the priority call.
  if (vp_Cause == 1 && v_rlu_WakeUpPending != 0) return;
  auto* b = static_cast<t_rlu_WakeUpInd*>(rlu_NewBody(sizeof(t_rlu_WakeUpInd)));
  if (b == nullptr) return;
  b->v_Cause = vp_Cause;
  t_MsgHeader* m = reinterpret_cast<t_MsgHeader*>(b) - 1;
  if (vp_Cause == 1) {
    v_rlu_WakeUpPending = 1;
    Rtk05_2SendMsgToProcess(RLU_ID, RLU_ID, RLL_WAKE_UP_IND, m);
  } else {
    Rtk05_5SendMsgPrioToProcess(RLU_ID, RLU_ID, RLL_WAKE_UP_IND, m);
  }
}

void rlu_StartTimer(u16 vp_Type) {
  const t_TimerID id = Rtk_TimerId(RLU_ID, vp_Type);
  // Starting a running timer restarts it: the old run is stopped first. All timers here share one
  // length and are one-shot.
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_RLU), RLU_TIMER_TICKS, RTK_TIMER_ONE_SHOT, 0);
  v_rlu_Timers = static_cast<u16>(v_rlu_Timers | TimerBit(vp_Type));
}
void rlu_StopTimer(u16 vp_Type) {
  // The bit tells whether the timer runs. TimerExpiry clears it as well, so stopping a timer that
  // has expired does nothing.
  if ((v_rlu_Timers & TimerBit(vp_Type)) == 0) return;
  RtkStopTimer(Rtk_TimerId(RLU_ID, vp_Type));
  v_rlu_Timers = static_cast<u16>(v_rlu_Timers & ~TimerBit(vp_Type));
}
bool rlu_TimerRunning(u16 vp_Type) { return (v_rlu_Timers & TimerBit(vp_Type)) != 0; }
void rlu_StopAllTimers() {
  for (u16 t : {RLU_T3164, RLU_T3166, RLU_T3182, RLU_T3184, RLU_T3188}) rlu_StopTimer(t);
}

t_RtkState rlu_CurrentState() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_RLU, 0, &s);
  return s;
}

namespace {
u8 StateNumber(t_RtkState s) {
  // The number goes into bits 16 to 23 of an error report. Any state not listed, null included,
  // gives 0.
  if (s == s_rlu_UplinkIdle) return 1;
  if (s == s_rlu_WaitEstablishment) return 2;
  if (s == s_rlu_TbfForbidden) return 3;
  if (s == s_rlu_ContentionResolution) return 4;
  if (s == s_rlu_UplinkTransfer) return 5;
  if (s == s_rlu_ClearL1sBuffer) return 6;
  if (s == s_rlu_CountdownProcedure) return 8;
  return 0;
}

// The body when the message holds at least vp_Size octets of it, else null with a report.
const void* BodyOf(const t_RtkObject* pp_Obj, u16 vp_Size) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  // The object type is tested first because a timer object carries no message to read a length
  // from. A short message received in contention resolution is reported with 4 in bits 16 to 23
  // and its operation type in the low word.
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || m->v_Length < sizeof(t_MsgHeader) + vp_Size) {
    rlu_Report(RLU_ERR_UNEXPECTED | (static_cast<u32>(StateNumber(rlu_CurrentState())) << 16) |
               (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? m->v_OperationType : 0));
    return nullptr;
  }
  return m + 1;
}
}  // namespace

// ---- TBF data ------------------------------------------------------------------------------------
void rlu22_00ReinitTbfMngtStruct() {
  // The TLLI, TFI, coding schemes, PAN values, cell change flag and attempt counters are not
  // touched, so they survive from one TBF to the next. Callers that want the attempts to start
  // again must zero them separately.
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t.v_WindowStall = t.v_LastBlockSent = t.v_ResentLastBlockUnackMode = 0;
  t.v_TlliContentionResolved = t.v_FinalAckReceived = t.v_CsChange = 0;
  t.v_LastBlockBuilt = 0;
  t.v_Sapi = 0;
  t.v_RadioPriority = RLU_NO_PRIORITY;
  // 15 means that the countdown has not begun. Tests for less than 15 throughout the handlers rely
  // on it.
  t.v_CountdownValue = 15;
  t.v_RalUpTbfReleaseIndReceived = 0;
  t.v_VsAbsoluteBsn = 0;
  t.v_NbLastBlockRepeats = 0;
  v_rlu_WakeUpPending = 0;  // a wake-up still queued only sends what there is
  rlu18_ResetBlockBuffer();
}

namespace {
void FillTbf() {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  const u8* f = s_rlu_LlcCurrentFrame.p_LlcFramePtr;
  // Without a current frame the values of the previous one stay in place.
  if (f == nullptr) return;
  t.v_TbfMode = s_rlu_LlcCurrentFrame.v_Mode;
  t.v_Sapi = rlu_FrameSapi(f);
  t.v_RadioPriority = rlu_FramePriority(f);
  t.v_PeakThPut = rlu_FramePeak(f);
  t.v_EstabCause = rlu_FrameEstabCause(f);
  t.v_LlPduType = rlu_FrameLlPduType(f);
}

bool TakeFirst() {
  // A frame already taken is kept. Moving on regardless would skip one that has not been sent yet.
  if (s_rlu_LlcCurrentFrame.p_LlcFramePtr == nullptr) rlu18_15GoToNextLlcFrame();
  return s_rlu_LlcCurrentFrame.p_LlcFramePtr != nullptr;
}

void SendEstablishReq(u8 vp_Reestab) {
  const t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  auto* q = static_cast<t_mac_RalUpTbfEstablishReq*>(rlu_NewBody(sizeof(t_mac_RalUpTbfEstablishReq)));
  if (q == nullptr) return;
  q->v_EstabCause = t.v_EstabCause;
  q->v_RlcMode = t.v_TbfMode;
  // A priority above 4, such as the one set when no frame is known, uses the last entry of the
  // table.
  q->v_RadioPrio = a_rlu_RadioPriorityConversion[t.v_RadioPriority < 5 ? t.v_RadioPriority : 4];
  q->v_PeakThroughput = t.v_PeakThPut;
  q->v_Tlli = t.v_Tlli;
  // The signed count is cut at 0 before it is narrowed, or a negative value would turn into a very
  // large request.
  q->v_NbOctetCount = static_cast<u16>(s_rlu_ResourceMngt.v_NbOctetNeeded < 0 ? 0 : s_rlu_ResourceMngt.v_NbOctetNeeded);
  q->v_LlPduType = t.v_LlPduType;
  q->v_ReestabReq = vp_Reestab;
  rlu_Send(PROCESS_MAC, RAL_UP_TBF_ESTABLISH_REQ, q);
}

// A TBF for the first queued frame: false when none waits.
bool RequestTbf(u8 vp_Reestab) {
  // The order matters: FillTbf reads the current frame, the octet count follows from it, and the
  // request carries both. The count is also stored as v_NbOctetRequested, because v_NbOctetNeeded
  // can change while the MAC's answer is awaited.
  if (!TakeFirst()) return false;
  FillTbf();
  s_rlu_ResourceMngt.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
  s_rlu_ResourceMngt.v_NbOctetRequested = s_rlu_ResourceMngt.v_NbOctetNeeded;
  SendEstablishReq(vp_Reestab);
  return true;
}

void SendStatus(u8 vp_Status) {
  auto* b = static_cast<t_rlu_GrrStatusInd*>(rlu_NewBody(sizeof(t_rlu_GrrStatusInd)));
  if (b == nullptr) return;
  b->v_Status = vp_Status;
  rlu_Send(PROCESS_LLM, GRR_STATUS_IND, b);
}

void ResetTbfAndResources() {
  rlu22_00ReinitTbfMngtStruct();
  rlu24_00ReinitResourceMngtStruct();
}

void ClearL1sIfUsed() {
  // Callers run this before they reset the TBF data, while the count of blocks held by layer 1 is
  // still meaningful.
  if (v_rlu_NbBlocksInL1s != 0) rlu18_ClearL1s();
}

t_RtkState AccessFailure() {
  // Gives up the access: the MAC is told, the frames being sent are dropped and LLC gets a failure
  // status. The attempt counter is zeroed by hand because the reset leaves it alone.
  rlu_SendEmpty(PROCESS_MAC, RAL_UP_PACKET_ACCESS_FAILURE_REQ);
  rlu21_13ClearSentLlcBuffer();
  SendStatus(0);
  ResetTbfAndResources();
  rlu_StopAllTimers();
  s_rlu_TbfMngt.v_NbEstabAttempt = 0;
  return s_rlu_TbfForbidden;
}

void CellChangePending() {
  // Reloads N3102 once for each cell change and then clears the flag. rlu00_00Init sets the flag,
  // so the first answer to an establishment request also loads the counter.
  if (s_rlu_TbfMngt.v_CellChange == 0) return;
  v_rlu_N3102 = static_cast<s8>(rlu_PanMaxValue());
  s_rlu_TbfMngt.v_CellChange = 0;
}

void TakePan(const t_mac_RlcUpParam& p) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  // One zero among the three values turns the mechanism off and zeroes them all. With v_PanDec 0,
  // T3182 expiries no longer lower N3102.
  t.v_PanOff = (p.v_PanDec == 0 || p.v_PanInc == 0 || p.v_PanMax == 0) ? 1 : 0;
  t.v_PanDec = t.v_PanOff != 0 ? 0 : p.v_PanDec;
  t.v_PanInc = t.v_PanOff != 0 ? 0 : p.v_PanInc;
  t.v_PanMax = t.v_PanOff != 0 ? 0 : static_cast<u8>(p.v_PanMax & 7);
}

void Timeslots(u8 vp_Alloc) {
  const u8 n = Popcount(vp_Alloc);
  s_rlu_ResourceMngt.v_TimeslotAlloc = n;
  // Room for six blocks per timeslot, up to the fixed maximum: allocation 0x38 has three timeslots
  // and asks for 18.
  const u16 room = static_cast<u16>(6 * n);
  s_rlu_TbfMngt.v_L1sBufferSize = static_cast<u8>(room > RLU_L1S_ROOM_MAX ? RLU_L1S_ROOM_MAX : room);
}

// Null keeps the present state, so this moves to the countdown only once the countdown value has
// dropped below 15.
t_RtkState AfterSending() { return rlu18_CurrentCv() < 15 ? s_rlu_CountdownProcedure : nullptr; }
}  // namespace

void rlu_SendRelease(u8 vp_Cause) {
  auto* b = static_cast<t_mac_Release*>(rlu_NewBody(sizeof(t_mac_Release)));
  if (b == nullptr) return;
  b->v_RelCause = vp_Cause;
  rlu_Send(PROCESS_MAC, RAL_UP_TBF_RELEASE_REQ, b);
}

void rlu19_00AbortTbf() {
  // The queued blocks are cleared first, then the frame being sent goes back to its queue. Test
  // mode ends after that, so that a test PDU just put back is released with the others. The
  // records are reset last.
  ClearL1sIfUsed();
  rlu21_02ResetLlcFrameBuffer();
  if (s_rlu_TestMode.v_TestModeARunning != 0) rlu01_EndTestMode();
  ResetTbfAndResources();
  rlu_StopAllTimers();
}

namespace {
t_RtkState Abort() {
  rlu19_00AbortTbf();
  return s_rlu_TbfForbidden;
}
t_RtkState ReleaseAndAbort(u8 vp_Cause) {
  Flag_TransferInProgress = 0;
  // The MAC hears the cause before the local data is torn down. The process then rests in
  // s_rlu_TbfForbidden until the MAC reports ready.
  rlu_SendRelease(vp_Cause);
  return Abort();
}

// End of the TBF after the final acknowledgement.
t_RtkState EndOfTbf() {
  Flag_TransferInProgress = 0;
  // When the MAC asked for the release, its response is sent and the next queued frame may request
  // a TBF at once. Otherwise this side releases with cause 0 and waits for the MAC to be ready
  // before any new request.
  if (Flag_Send_RalUpTBFReleaseRsp != 0) {
    rlu_SendEmpty(PROCESS_MAC, RAL_UP_TBF_RELEASE_RSP);
    Flag_Send_RalUpTBFReleaseRsp = 0;
    rlu19_00AbortTbf();
    return RequestTbf(0) ? s_rlu_WaitEstablishment : s_rlu_UplinkIdle;
  }
  rlu_SendRelease(0);
  return Abort();
}

// ---- Frames from LLC ---------------------------------------------------------------------------
// Takes the frame of a GRR_DATA_REQ / GRR_UNITDATA_REQ into its queue: false when there is none
// to take (the request is dropped with a report; a frame buffer it names is flushed).
bool StoreFrame(const t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const bool ack = m->v_OperationType == GRR_DATA_REQ;
  const void* body = BodyOf(pp_Obj, ack ? sizeof(t_rlu_GrrDataReq) : sizeof(t_rlu_GrrUnitDataReq));
  if (body == nullptr) return false;
  u8* f;
  u16 len;
  u8 sapi, prio, peak, cause, type;
  if (ack) {
    const auto* r = static_cast<const t_rlu_GrrDataReq*>(body);
    f = r->p_LlcFramePtr;
    len = r->v_PduLength;
    sapi = r->v_Sapi;
    prio = r->v_RadioPriority;
    peak = r->v_PeakThPut;
    cause = r->v_EstabCause;
    type = r->v_LlPduType;
    // SAPI 1 frames get priority 0 and peak throughput 1, whatever LLC asked for.
    if (sapi == 1) {
      prio = 0;
      peak = 1;
    }
  } else {
    const auto* r = static_cast<const t_rlu_GrrUnitDataReq*>(body);
    f = r->p_LlcFramePtr;
    len = r->v_PduLength;
    sapi = r->v_Sapi;
    prio = r->v_RadioPriority;
    peak = r->v_PeakThPut;
    cause = 3;
    type = 1;
    if (prio == 0) prio = 1;  // unacknowledged queue 0 does not exist
  }
  // Priorities end at 4: a request with 7 is queued as 4.
  if (prio > 4) prio = 4;
  if (f == nullptr) {
    rlu_Report(RLU_ERR_BAD_FRAME);
    return false;
  }
  // An empty frame, or one whose offset points into its own 12-octet header, is refused. The
  // answer for the flushed frame is made before the buffer is released, as it takes the frame as
  // its argument.
  if (len == 0 || f[8] < RLU_FRAME_HEADER_SIZE) {
    rlu_Report(RLU_ERR_BAD_FRAME);
    rlu21_AnswerFlushed(f);
    rlu21_ReleaseFrame(f);
    return false;
  }
  // The length is written big-endian into the header: 300 is 0x012C and is stored as 0x01, 0x2C.
  f[4] = static_cast<u8>(len >> 8);
  f[5] = static_cast<u8>(len);
  rlu_SetFrameFields(f, cause, type, sapi, peak, prio);
  rlu21_00StoreLlcFrame(ack ? 0 : 1, f, 0);
  return true;
}

// During a TBF: a new frame may add to the octets the TBF needs.
void RecountDuringTbf(u32 vp_Err1, u32 vp_Err2) {
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  // Once the countdown runs or the last block is built, the plain recount no longer applies and
  // the countdown version is used. A negative result there is a blocking error, with a code chosen
  // by RLC mode.
  if (rlu18_CurrentCv() != 15 || s_rlu_TbfMngt.v_LastBlockBuilt != 0) {
    const s16 n = rlu21_34UpdateNbOctetNeededDuringCountdown();
    if (n < 0) rlu_Blocking(s_rlu_TbfMngt.v_TbfMode == 0 ? vp_Err1 : vp_Err2);
    r.v_NbOctetNeeded = n;
    return;
  }
  r.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
  // Only the transfer state may ask for more resources. In contention resolution just the count is
  // updated.
  if (rlu_CurrentState() == s_rlu_UplinkTransfer) rlu24_10ResourceActionOnTransfer(255);
}

t_RtkState FrameInIdle(t_RtkObject* pp_Obj) {
  if (!StoreFrame(pp_Obj)) return nullptr;
  // The mode follows the primitive for now, but RequestTbf sets it again from the frame it takes.
  // A new frame from idle also starts the attempt count afresh.
  s_rlu_TbfMngt.v_TbfMode = pp_Obj->u_ReceivedObj.p_Message->v_OperationType == GRR_DATA_REQ ? 0 : 1;
  s_rlu_TbfMngt.v_NbEstabAttempt = 0;
  return RequestTbf(0) ? s_rlu_WaitEstablishment : nullptr;
}
t_RtkState FrameNoTbf(t_RtkObject* pp_Obj) {
  // No request is made here: one is already with the MAC, or none is allowed yet. The frame waits
  // in its queue, and the needed octets are refreshed only if a frame has been taken.
  if (StoreFrame(pp_Obj) && s_rlu_LlcCurrentFrame.p_LlcFramePtr != nullptr)
    s_rlu_ResourceMngt.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
  return nullptr;
}
t_RtkState FrameInTbf(t_RtkObject* pp_Obj) {
  if (StoreFrame(pp_Obj)) RecountDuringTbf(RLU_ERR_STORE_NEEDED1, RLU_ERR_STORE_NEEDED2);
  return nullptr;
}
t_RtkState FrameInCountdown(t_RtkObject* pp_Obj) {
  if (!StoreFrame(pp_Obj)) return nullptr;
  // The countdown has started, so the new frame only changes the octet count. No resources are
  // requested and the state stays.
  const s16 n = rlu21_34UpdateNbOctetNeededDuringCountdown();
  if (n < 0) rlu_Blocking(s_rlu_TbfMngt.v_TbfMode == 0 ? RLU_ERR_COUNTDOWN_NEEDED1 : RLU_ERR_COUNTDOWN_NEEDED2);
  s_rlu_ResourceMngt.v_NbOctetNeeded = n;
  return nullptr;
}

t_RtkState Flush(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_rlu_GrrFlushBufferReq*>(BodyOf(pp_Obj, sizeof(t_rlu_GrrFlushBufferReq)));
  if (b == nullptr) return nullptr;
  const u8 which = b->v_FrameBufferToFlushed;
  if (which > 2) {
    rlu_Report(RLU_ERR_UNEXPECTED | GRR_FLUSH_BUFFER_REQ);
    return nullptr;
  }
  rlu21_01FlushLlcFrameBuffer(which);
  const u8 mode = s_rlu_TbfMngt.v_TbfMode;
  // The TBF ends only if the flush covers its own mode. Flushing the acknowledged queue (1) during
  // an unacknowledged TBF leaves that TBF running.
  const bool own = which == 0 || (which == 1 && mode == 0) || (which == 2 && mode == 1);
  if (!own) return nullptr;
  // No TBF exists in this state, so there is nothing to release and resetting the records is
  // enough.
  if (rlu_CurrentState() == s_rlu_TbfForbidden) {
    ResetTbfAndResources();
    return nullptr;
  }
  // The frames being sent are cleared before the abort, because the abort would otherwise put the
  // current frame back into the queue that was just flushed.
  rlu21_13ClearSentLlcBuffer();
  return ReleaseAndAbort(0);
}

// ---- Establishment -------------------------------------------------------------------------------
t_RtkState EstablishRej(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_Reject*>(BodyOf(pp_Obj, sizeof(t_mac_Reject)));
  if (b == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  const u8 cause = b->v_RejCause;
  CellChangePending();
  rlu_StopAllTimers();
  rlu24_00ReinitResourceMngtStruct();
  // The current frame still holds its priority and peak throughput. They are restored here for the
  // request sent again below and for the choice of frames to drop.
  FillTbf();
  // The upper four bits choose the reaction, the lower four only refine class 0x20. Class 0x10
  // keeps the frames and waits for the MAC, while 0x00 and 0x40 drop the frames being sent.
  switch (cause & 0xF0) {
    case 0x00:
      rlu22_00ReinitTbfMngtStruct();
      t.v_NbEstabAttempt = 0;
      rlu21_13ClearSentLlcBuffer();
      SendStatus(1);
      return s_rlu_UplinkIdle;
    case 0x10:
      rlu22_00ReinitTbfMngtStruct();
      rlu21_02ResetLlcFrameBuffer();
      return s_rlu_TbfForbidden;
    case 0x20: {
      // Cause 0x24 has its own counter and limit: its fourth rejection gives up, while the other
      // causes of this class give up on the fifth. Cause 0x21 gives up at once when the
      // lint04_02IsSimMode test holds.
      if (cause == 0x24)
        ++t.v_NbEstabAttemptT3168;
      else
        ++t.v_NbEstabAttempt;
      if (t.v_NbEstabAttempt < 5 && t.v_NbEstabAttemptT3168 < 4 && !(cause == 0x21 && lint04_02IsSimMode(2))) {
        rlu21_02ResetLlcFrameBuffer();
        RequestTbf(0);
        return nullptr;
      }
      // Given up: the frames of this quality of service go, the next ones get their TBF.
      const u8 prio = t.v_RadioPriority, peak = t.v_PeakThPut;
      // Priority and peak were copied just above, because resetting the TBF data wipes the
      // priority that selects the frames to drop.
      rlu21_02ResetLlcFrameBuffer();
      rlu22_00ReinitTbfMngtStruct();
      t.v_NbEstabAttempt = t.v_NbEstabAttemptT3168 = 0;
      SendStatus(0);
      rlu21_37ClearLlcFrameSameQoS(prio, peak);
      // Null stays in s_rlu_WaitEstablishment, which is right after a new request. Without a frame
      // the process goes idle.
      return RequestTbf(0) ? nullptr : s_rlu_UplinkIdle;
    }
    case 0x30:
      SendEstablishReq(0);
      return nullptr;
    case 0x40:
      rlu22_00ReinitTbfMngtStruct();
      t.v_NbEstabAttempt = 0;
      rlu21_13ClearSentLlcBuffer();
      SendStatus(0);
      return s_rlu_TbfForbidden;
    default:
      return nullptr;
  }
}

t_RtkState EstablishCnf(t_RtkObject* pp_Obj) {
  const auto* c = static_cast<const t_mac_RalUpTbfEstablishCnf*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpTbfEstablishCnf)));
  if (c == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  t.v_NbEstabAttemptT3168 = 0;
  Flag_ClearL1sAlreadySent = 0;
  t.v_BsCvMax = c->s_RlcUpParam.v_BsCvMax > 15 ? 15 : c->s_RlcUpParam.v_BsCvMax;
  // 255 means that the confirmation brings no PAN values and the old ones stay. The pending cell
  // change is handled afterwards, so N3102 is reloaded with the new values in place.
  if (c->s_RlcUpParam.v_PanDec != 255) TakePan(c->s_RlcUpParam);
  CellChangePending();
  t.v_DataCs = c->v_DataCs & 3;
  t.v_TlliCs = c->v_TlliCs == 1 ? 1 : 0;
  t.v_Tfi = c->v_UpTfi & 0x1F;
  // Type 0 is an open-ended TBF. The octet allowance is checked only for the other, closed type.
  r.v_OpenEnded = c->v_TbfType == 0 ? 1 : 0;
  t.v_RetryBit = c->v_RetryBit & 1;
  r.v_DynamicAlloc = (c->v_MacMode == 2 || c->v_MacMode == 3) ? 1 : 0;
  r.v_UpEstabType = c->v_UpEstabType == 0xFF ? 0 : c->v_UpEstabType;
  r.v_StartingTime = c->v_StartingTime;
  // 0xFFFF stands for no number of granted blocks and is stored as 0.
  r.v_NbBlockGranted = c->v_NbBlockGranted == 0xFFFF ? 0 : c->v_NbBlockGranted;
  Timeslots(c->v_TimeslotAllocUp);
  const bool resolved = c->v_ContentionStatus == 1;
  t.v_TlliContention = resolved ? 0 : 1;
  t.v_TlliContentionResolved = resolved ? 1 : 0;
  rlu24_AllowanceAtAssignment();
  v_rlu_NbBlocksInL1s = 0;
  r.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
  Flag_TransferInProgress = 1;
  const bool closed = r.v_OpenEnded == 0;
  if (resolved) {
    const u8 cv = rlu18_CurrentCv();
    // A closed allocation smaller than the need cuts the TBF to what is allowed. If not even one
    // octet fits, the TBF is released with cause 5 before a block is built.
    if (cv < 15 && closed && r.v_NbOctetAllowed < r.v_NbOctetNeeded) {
      r.v_NbOctetNeeded = rlu21_04NbOctetAllowed();
      if (r.v_NbOctetNeeded <= 0) {
        rlu_Report(RLU_ERR_ALLOWED_ZERO);
        return ReleaseAndAbort(5);
      }
    }
    // More resources may be requested only while the countdown has not begun. That request comes
    // before the first blocks are prepared.
    r.v_RequestOfResourcesAllowed = cv == 15 ? 1 : 0;
    if (cv == 15) rlu24_10ResourceActionOnTransfer(255);
    rlu18_20PrepareAndSendRlcDataBlocks(1);
    // The value is read again because preparing the blocks can start the countdown. A short TBF
    // goes straight into s_rlu_CountdownProcedure.
    return rlu18_CurrentCv() < 15 ? s_rlu_CountdownProcedure : s_rlu_UplinkTransfer;
  }
  // Here the allowance is compared with the amount requested, which frames arriving during the
  // wait did not change.
  if (closed && r.v_NbOctetAllowed < r.v_NbOctetRequested) {
    r.v_NbOctetNeeded = rlu21_04NbOctetAllowed();
    if (r.v_NbOctetNeeded <= 0) {
      rlu_Report(RLU_ERR_ALLOWED_ZERO_CONT);
      return ReleaseAndAbort(5);
    }
  }
  // T3164 guards a dynamic allocation until the first block is sent, and TxCnfContention stops it
  // then.
  if (r.v_DynamicAlloc != 0) rlu_StartTimer(RLU_T3164);
  v_rlu_N3104 = 0;
  rlu18_20PrepareAndSendRlcDataBlocks(0);
  return s_rlu_ContentionResolution;
}

// ---- Contention resolution ---------------------------------------------------------------------------
// A failed contention resolution (no own TLLI in the acknowledgement, or N3104 at its limit): an
// access failure after five attempts, else null with the frames back in their queues.
t_RtkState ContentionFailed() {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  ClearL1sIfUsed();
  Flag_TransferInProgress = 0;
  ++t.v_NbEstabAttempt;
  rlu_StopAllTimers();
  // The fifth failure drops the frames in AccessFailure, so it is decided before they would go
  // back to their queues.
  if (t.v_NbEstabAttempt >= 5) return AccessFailure();
  rlu21_02ResetLlcFrameBuffer();
  ResetTbfAndResources();
  return nullptr;
}

// After a failed contention resolution: a new TBF when the assignment allows re-establishment.
t_RtkState ReestablishOrRelease(u8 vp_EstabType) {
  // Without permission to re-establish, or without a frame, the TBF is released with cause 5.
  // Frames still queued wait for the MAC to report ready.
  if (vp_EstabType != 0 && RequestTbf(1)) return s_rlu_WaitEstablishment;
  rlu_SendRelease(5);
  return s_rlu_TbfForbidden;
}

// Blocks layer 1 sent: the list of the confirmation and how many were new (V(B) 0).
const t_pack_tx_PDCH_cnf* TxCnf(t_RtkObject* pp_Obj, u8* pp_New) {
  const auto* c = static_cast<const t_pack_tx_PDCH_cnf*>(static_cast<const void*>(pp_Obj->u_ReceivedObj.p_Message));
  // The type is checked before the length is read, and the list is used only when the whole
  // confirmation is present. The block count is also capped at the size of the list.
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || c->s_MsgHeader.s_FsmHeader.v_Length < sizeof(t_pack_tx_PDCH_cnf))
    return nullptr;
  u8 n = 0;
  const u16 count = c->pdu_transmitted.length > L1_PDU_TX_MAX ? L1_PDU_TX_MAX : c->pdu_transmitted.length;
  // Blocks confirmed earlier do not count, so a repeated block adds nothing to N3104 or to the use
  // of resources. This has to run before Confirm passes the list on.
  for (u16 i = 0; i < count; ++i)
    if (a_rlu_Vb[rlu_Mod128(c->pdu_transmitted.bsn[i])] == 0) ++n;
  *pp_New = n;
  return c;
}
void Confirm(const t_pack_tx_PDCH_cnf* c) {
  const u16 count = c->pdu_transmitted.length > L1_PDU_TX_MAX ? L1_PDU_TX_MAX : c->pdu_transmitted.length;
  rlu21_30ConfirmedRlcDataBlock(c->exec_time.tdma_frame, count, c->pdu_transmitted.bsn);
  const t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  // T3182 starts when the window is stalled or the last block has been sent, as the sender then
  // depends on an acknowledgement. A running timer is left alone so that further confirmations do
  // not extend it.
  if ((t.v_WindowStall != 0 || t.v_LastBlockSent != 0) && !rlu_TimerRunning(RLU_T3182)) rlu_StartTimer(RLU_T3182);
}

t_RtkState TxCnfContention(t_RtkObject* pp_Obj) {
  u8 fresh = 0;
  const t_pack_tx_PDCH_cnf* c = TxCnf(pp_Obj, &fresh);
  if (c == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  v_rlu_N3104 = static_cast<u8>(v_rlu_N3104 + fresh);
  // T3166 starts when the list of the confirmation begins with BSN 0, the first block of the TBF.
  // Later confirmations do not restart it.
  if (c->pdu_transmitted.length != 0 && c->pdu_transmitted.bsn[0] == 0 && !rlu_TimerRunning(RLU_T3166))
    rlu_StartTimer(RLU_T3166);
  Confirm(c);
  if (s_rlu_ResourceMngt.v_DynamicAlloc != 0 && c->pdu_transmitted.length != 0) rlu_StopTimer(RLU_T3164);
  // With v_BsCvMax 15 the limit is 3 * 18 = 54 new blocks, with 0 it is 9. Reaching it without
  // resolution counts as a failed attempt.
  if (v_rlu_N3104 >= 3 * (t.v_BsCvMax + 3) && t.v_TlliContentionResolved == 0) {
    // The type is read first, because ContentionFailed resets the record it is kept in.
    const u8 type = s_rlu_ResourceMngt.v_UpEstabType;
    const t_RtkState s = ContentionFailed();
    return s != nullptr ? s : ReestablishOrRelease(type);
  }
  rlu18_20PrepareAndSendRlcDataBlocks(0);
  return nullptr;
}

t_RtkState WakeUpContention(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_rlu_WakeUpInd*>(BodyOf(pp_Obj, sizeof(t_rlu_WakeUpInd)));
  if (b == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  if (b->v_Cause == 1) {
    // The flag is cleared before sending, so that the sending code can post the next wake-up.
    v_rlu_WakeUpPending = 0;
    if (t.v_TlliContentionResolved == 0) rlu18_20PrepareAndSendRlcDataBlocks(0);
    return nullptr;
  }
  // The TBF ended while this wake-up waited, so only the state chosen earlier is applied.
  if (Flag_TransferInProgress == 0) return v_rlu_AckNackNextState;
  if (t.v_TlliContentionResolved != 0) {
    // The final acknowledgement can arrive together with the resolution. Then the TBF ends at once
    // and no further blocks are prepared.
    if (t.v_FinalAckReceived != 0) return EndOfTbf();
    t.v_TlliContention = 0;
    s_rlu_ResourceMngt.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
    // Nothing is queued while a clear is outstanding, or the new blocks could be lost with the old
    // ones. The clearing state starts sending again once the confirmation arrives.
    if (Flag_ClearL1sAlreadySent == 0) rlu18_20PrepareAndSendRlcDataBlocks(1);
    if (v_rlu_AckNackNextState == s_rlu_ClearL1sBuffer) return s_rlu_ClearL1sBuffer;
    return rlu18_CurrentCv() < 15 ? s_rlu_CountdownProcedure : s_rlu_UplinkTransfer;
  }
  const u8 type = s_rlu_ResourceMngt.v_UpEstabType;
  const t_RtkState s = ContentionFailed();
  return s != nullptr ? s : ReestablishOrRelease(type);
}

// ---- Transfer ---------------------------------------------------------------------------------------
t_RtkState TxCnfTransfer(t_RtkObject* pp_Obj) {
  u8 fresh = 0;
  const t_pack_tx_PDCH_cnf* c = TxCnf(pp_Obj, &fresh);
  if (c == nullptr) return nullptr;
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  rlu24_01UpdateCurrentResources(fresh);
  // A resource change waits until layer 1 confirms the block recorded in v_BsnOfLastSendBlock.
  // Only then is the modification requested, and the TBF takes over the new priority and peak
  // throughput.
  if (r.v_ResourcesToRequest != 0) {
    const u16 count = c->pdu_transmitted.length > L1_PDU_TX_MAX ? L1_PDU_TX_MAX : c->pdu_transmitted.length;
    for (u16 i = 0; i < count; ++i) {
      if (rlu_Mod128(c->pdu_transmitted.bsn[i]) != r.v_BsnOfLastSendBlock) continue;
      rlu24_SendModifyReq(r.v_PriorityToRequest, r.v_PeakthputToRequest,
                          static_cast<u16>(r.v_NbOctetNeeded < 0 ? 0 : r.v_NbOctetNeeded), r.v_TypeToRequest);
      r.v_ResourcesRequested = 1;
      r.v_ResourcesToRequest = 0;
      t.v_RadioPriority = r.v_PriorityToRequest;
      t.v_PeakThPut = r.v_PeakthputToRequest;
      break;
    }
  }
  Confirm(c);
  if (r.v_DynamicAlloc != 0) rlu_StopTimer(RLU_T3164);
  rlu18_20PrepareAndSendRlcDataBlocks(1);
  // The call above may have built the first countdown block, so the state is chosen after sending.
  return AfterSending();
}
t_RtkState TxCnfCountdown(t_RtkObject* pp_Obj) {
  u8 fresh = 0;
  const t_pack_tx_PDCH_cnf* c = TxCnf(pp_Obj, &fresh);
  if (c == nullptr) return nullptr;
  // As in transfer, but without a resource request: the countdown has fixed how many blocks
  // remain.
  rlu24_01UpdateCurrentResources(fresh);
  Confirm(c);
  rlu18_20PrepareAndSendRlcDataBlocks(1);
  return nullptr;
}
t_RtkState TxCnfClear(t_RtkObject* pp_Obj) {
  u8 fresh = 0;
  const t_pack_tx_PDCH_cnf* c = TxCnf(pp_Obj, &fresh);
  if (c == nullptr) return nullptr;
  // Confirmations still count here, but no new block is prepared until the clear itself is
  // confirmed.
  rlu24_01UpdateCurrentResources(fresh);
  Confirm(c);
  return nullptr;
}

t_RtkState WakeUpTransfer(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_rlu_WakeUpInd*>(BodyOf(pp_Obj, sizeof(t_rlu_WakeUpInd)));
  if (b == nullptr) return nullptr;
  if (b->v_Cause == 1) {
    v_rlu_WakeUpPending = 0;
    rlu18_20PrepareAndSendRlcDataBlocks(1);
    return AfterSending();
  }
  // This handler also serves the countdown state. The checks run from the strongest outcome down:
  // TBF gone, finished, queue being cleared, then ordinary sending.
  if (Flag_TransferInProgress == 0) return v_rlu_AckNackNextState;
  if (s_rlu_TbfMngt.v_FinalAckReceived != 0) return EndOfTbf();
  const t_RtkState next = v_rlu_AckNackNextState;
  if (next != s_rlu_ClearL1sBuffer) rlu18_20PrepareAndSendRlcDataBlocks(1);
  // An acknowledgement that names the transfer state must not pull the TBF back out of a countdown
  // that has begun.
  if (next == s_rlu_UplinkTransfer && rlu_CurrentState() == s_rlu_CountdownProcedure) return nullptr;
  return next;
}

t_RtkState ClearCnf(t_RtkObject*) {
  Flag_ClearL1sAlreadySent = 0;
  return nullptr;
}
t_RtkState ClearCnfInClearState(t_RtkObject*) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  Flag_ClearL1sAlreadySent = 0;
  // Blocks that layer 1 still held, or that were built and not yet handed over, are dealt with
  // before anything new is prepared.
  if (v_rlu_NbBlocksInL1s != 0 || s_rlu_BlockBuffer.v_VsBuildIndex != s_rlu_BlockBuffer.v_VsIndex)
    rlu21_32L1sBufferEmpty();
  s_rlu_BlockBufferMngt.v_PendingAckBsn = s_rlu_BlockBufferMngt.v_VaBsn;
  // A last block that was built but not sent has to be built again. Leaving the flag set would
  // make the TBF look complete.
  if (t.v_LastBlockSent == 0) t.v_LastBlockBuilt = 0;
  t.v_CsChange = 0;
  rlu18_20PrepareAndSendRlcDataBlocks(1);
  t_RtkState back = v_rlu_ClearL1sPreviousState;
  // Falls back to the transfer state if none was recorded, so the process cannot stay in the
  // clearing state. The countdown replaces transfer when the blocks just prepared have started it.
  if (back == nullptr || back == s_rlu_ClearL1sBuffer) back = s_rlu_UplinkTransfer;
  if (back == s_rlu_UplinkTransfer && rlu18_CurrentCv() < 15) back = s_rlu_CountdownProcedure;
  // Wake-ups are saved during the clear and handled afterwards. A next state still naming the
  // clearing state would send the process back there with no confirmation to come.
  if (v_rlu_AckNackNextState == s_rlu_ClearL1sBuffer) v_rlu_AckNackNextState = back;
  return back;
}

t_RtkState ReleaseInd(t_RtkObject*) {
  s_rlu_TbfMngt.v_RalUpTbfReleaseIndReceived = 1;
  Flag_Send_RalUpTBFReleaseRsp = 1;
  // With no current frame there is nothing to count down, so the state stays and only the flags
  // are kept. Otherwise further resource requests are barred and the remaining data is counted
  // down.
  if (s_rlu_LlcCurrentFrame.p_LlcFramePtr == nullptr) return nullptr;
  s_rlu_ResourceMngt.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
  s_rlu_ResourceMngt.v_RequestOfResourcesAllowed = 0;
  return s_rlu_CountdownProcedure;
}

t_RtkState AbortInd(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalUpTbfAbortInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpTbfAbortInd)));
  if (b == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  // Cause 0 tells LLC of the failure and stops, cause 1 tries again with the same frames, and
  // cause 2 stops without a status or a response to the MAC.
  switch (b->v_AbortCause) {
    case 0:
      SendStatus(0);
      Flag_TransferInProgress = 0;
      rlu_SendEmpty(PROCESS_MAC, RAL_UP_TBF_ABORT_RSP);
      return Abort();
    case 1: {
      Flag_TransferInProgress = 0;
      CellChangePending();
      ClearL1sIfUsed();
      rlu_StopAllTimers();
      rlu24_00ReinitResourceMngtStruct();
      FillTbf();
      const u8 prio = t.v_RadioPriority, peak = t.v_PeakThPut;
      rlu21_02ResetLlcFrameBuffer();
      rlu22_00ReinitTbfMngtStruct();
      // The counter outlives the reset just above. The fifth abort in a row drops the queued
      // frames of this priority and peak throughput, so that other frames get their turn.
      if (++t.v_NbEstabAttempt >= 5) {
        t.v_NbEstabAttempt = t.v_NbEstabAttemptT3168 = 0;
        SendStatus(0);
        rlu21_37ClearLlcFrameSameQoS(prio, peak);
      }
      // The MAC gets its abort response before the next establishment request.
      rlu_SendEmpty(PROCESS_MAC, RAL_UP_TBF_ABORT_RSP);
      return RequestTbf(0) ? s_rlu_WaitEstablishment : s_rlu_UplinkIdle;
    }
    case 2:
      Flag_TransferInProgress = 0;
      return Abort();
    default:
      return nullptr;
  }
}
t_RtkState AbortRsp(t_RtkObject*) {
  // There is no TBF to abort in the states that use this, but the MAC still gets its response.
  rlu_SendEmpty(PROCESS_MAC, RAL_UP_TBF_ABORT_RSP);
  return nullptr;
}

t_RtkState ModifyCommon(const t_mac_RalUpTbfModifyCnfInd* m) {
  const t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_RtkState next = nullptr;
  // A coding scheme above 3 means no change. Blocks waiting in layer 1 were built with the old
  // scheme and TFI, so a change of either, such as scheme 2 to 1, makes them unusable and clears
  // the queue.
  const bool changed = (m->v_DataCs <= 3 && m->v_DataCs != t.v_DataCs) || (m->v_UpTfi & 0x1F) != t.v_Tfi;
  if (changed && v_rlu_NbBlocksInL1s != 0 && Flag_ClearL1sAlreadySent == 0) {
    const t_RtkState cur = rlu_CurrentState();
    // A second change during the clear keeps the state recorded first, or the process would return
    // to the clearing state itself.
    if (cur != s_rlu_ClearL1sBuffer) v_rlu_ClearL1sPreviousState = cur;
    rlu18_ClearL1s();
    next = s_rlu_ClearL1sBuffer;
  }
  // The new values are stored after the comparison, which needs the old ones.
  rlu24_03SaveReceivedResources(m);
  return next;
}
t_RtkState ModifyCnf(t_RtkObject* pp_Obj) {
  const auto* m = static_cast<const t_mac_RalUpTbfModifyCnfInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpTbfModifyCnfInd)));
  if (m == nullptr) return nullptr;
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  r.v_ResourcesRequested = 0;
  // The TBF stays closed only if it was closed before, the confirmation says so and the allocation
  // is dynamic. Every other mix makes it open-ended.
  const bool closed = r.v_OpenEnded == 0 && m->v_TbfType == 1 && r.v_DynamicAlloc != 0;
  r.v_OpenEnded = closed ? 0 : 1;
  return ModifyCommon(m);
}
t_RtkState ModifyInd(t_RtkObject* pp_Obj) {
  const auto* m = static_cast<const t_mac_RalUpTbfModifyCnfInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpTbfModifyCnfInd)));
  if (m == nullptr) return nullptr;
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  // T3164 is restarted only if it was running, so that the changed allocation gets the full time
  // for its first block.
  if (rlu_TimerRunning(RLU_T3164)) rlu_StartTimer(RLU_T3164);
  Timeslots(m->v_TimeslotAllocUp);
  // A closed TBF can become open-ended here, but an open-ended one is not closed again.
  if (r.v_OpenEnded == 0) r.v_OpenEnded = m->v_TbfType == 0 ? 1 : 0;
  return ModifyCommon(m);
}
t_RtkState ModifyRej(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_Reject*>(BodyOf(pp_Obj, sizeof(t_mac_Reject)));
  if (b == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  if (b->v_RejCause == 0x24) {
    // Three rejections with cause 0x24 repeat the request and the fourth gives up: the MAC and LLC
    // are told, and frames of the same priority and peak throughput are dropped.
    if (t.v_NbEstabAttemptT3168 >= 3) {
      ClearL1sIfUsed();
      t.v_NbEstabAttemptT3168 = 0;
      Flag_TransferInProgress = 0;
      rlu_SendEmpty(PROCESS_MAC, RAL_UP_PACKET_ACCESS_FAILURE_REQ);
      const u8 prio = t.v_RadioPriority, peak = t.v_PeakThPut;
      rlu21_02ResetLlcFrameBuffer();
      rlu21_37ClearLlcFrameSameQoS(prio, peak);
      SendStatus(0);
      ResetTbfAndResources();
      rlu_StopAllTimers();
      return s_rlu_TbfForbidden;
    }
    ++t.v_NbEstabAttemptT3168;
    // An open-ended fixed allocation asks for 0 octets, other requests carry the present need cut
    // at 0.
    const bool fixedOpen = r.v_OpenEnded != 0 && r.v_DynamicAlloc == 0;
    rlu24_SendModifyReq(r.v_PriorityToRequest, r.v_PeakthputToRequest,
                        fixedOpen ? 0 : static_cast<u16>(r.v_NbOctetNeeded < 0 ? 0 : r.v_NbOctetNeeded),
                        r.v_TypeToRequest);
    return nullptr;
  }
  // Without new resources the TBF may only go on if the countdown can begin. The test adds one
  // more block to the need: if the value would still be 15 or more, the TBF is released with cause
  // 5.
  const s32 more = static_cast<s32>(r.v_NbOctetNeeded) + rlu18_DataOctetsPerBlock(Resolved());
  if (rlu18_04ComputeCVvalue(rlu18_DataOctetsPerBlock(Resolved()), more) >= 15) return ReleaseAndAbort(5);
  r.v_ResourcesRequested = 0;
  return nullptr;
}

t_RtkState ExhaustAlloc(t_RtkObject*) {
  // Only a fixed allocation runs out. When T3188 expires, TimerExpiry tells the MAC that the
  // allocation is exhausted and leaves the TBF running.
  if (s_rlu_ResourceMngt.v_DynamicAlloc != 0) return nullptr;
  if (!rlu_TimerRunning(RLU_T3188)) rlu_StartTimer(RLU_T3188);
  // The allocation is sent: the acknowledgement is awaited (3GPP TS 04.60 T3184).
  if (!rlu_TimerRunning(RLU_T3184)) rlu_StartTimer(RLU_T3184);
  return nullptr;
}

t_RtkState PdchRelease(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalUpPdchReleaseInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpPdchReleaseInd)));
  if (b != nullptr) Timeslots(b->v_TimeslotAllocUp);
  return nullptr;
}

t_RtkState UpdateConfigInd(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalUpUpdateConfigInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpUpdateConfigInd)));
  if (b == nullptr) return nullptr;
  // 255 means that no PAN values are given, and the present ones stay.
  if (b->s_RlcUpParam.v_PanDec < 255) TakePan(b->s_RlcUpParam);
  // The limit is frozen once the countdown has begun, because the countdown values already sent
  // were based on the old one.
  if (rlu18_CurrentCv() == 15 && rlu_CurrentState() != s_rlu_CountdownProcedure)
    s_rlu_TbfMngt.v_BsCvMax = b->s_RlcUpParam.v_BsCvMax > 15 ? 15 : b->s_RlcUpParam.v_BsCvMax;
  return nullptr;
}

t_RtkState NewTlli(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_rlu_RlmUpUpdateConfigReq*>(BodyOf(pp_Obj, sizeof(t_rlu_RlmUpUpdateConfigReq)));
  if (b == nullptr) return nullptr;
  // The first octet is the highest: C0 00 00 01 becomes 0xC0000001. The value is kept here and
  // passed to the RLC downlink and to layer 1, so that all three use the same identity.
  const u32 tlli = (static_cast<u32>(b->a_Tlli[0]) << 24) | (static_cast<u32>(b->a_Tlli[1]) << 16) |
                   (static_cast<u32>(b->a_Tlli[2]) << 8) | b->a_Tlli[3];
  s_rlu_TbfMngt.v_Tlli = tlli;
  auto* r = static_cast<t_rld_RllUpdateTxTlliReq*>(rlu_NewBody(sizeof(t_rld_RllUpdateTxTlliReq)));
  if (r != nullptr) {
    r->v_Tlli = tlli;
    rlu_Send(PROCESS_RLD, RLL_UPDATE_TX_TLLI_REQ, r);
  }
  t_req q;
  rlu18_L1Request(q, MP_pack_update_TLLI_req, sizeof(t_pack_update_TLLI_req), L1_PQ_TLLI_UPDATE);
  q.tlli.TLLI = tlli;
  l1s19_0FifoSend(&q);
  return nullptr;
}

t_RtkState MacReadyInIdle(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalUpMacIsReadyInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpMacIsReadyInd)));
  if (b == nullptr) return nullptr;
  // The flag is only set here. It stays until the next establishment answer has reloaded N3102.
  if (b->v_CellChange == 1) s_rlu_TbfMngt.v_CellChange = 1;
  if (b->v_RespStatus == 1) rlu_SendEmpty(PROCESS_MAC, RAL_UP_MAC_IS_READY_RSP);
  return nullptr;
}
t_RtkState MacReadyInForbidden(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalUpMacIsReadyInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpMacIsReadyInd)));
  if (b == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  if (b->v_CellChange == 1) {
    t.v_CellChange = 1;
    t.v_NbEstabAttempt = t.v_NbEstabAttemptT3168 = 0;
  } else {
    t.v_CellChange = 0;
  }
  ResetTbfAndResources();
  // The ready response is sent only when no frame waits. Otherwise the establishment request goes
  // out in its place.
  if (RequestTbf(0)) return s_rlu_WaitEstablishment;
  if (b->v_RespStatus == 1) rlu_SendEmpty(PROCESS_MAC, RAL_UP_MAC_IS_READY_RSP);
  return s_rlu_UplinkIdle;
}

// ---- Timers -----------------------------------------------------------------------------------------
t_RtkState TimerExpiry(t_RtkObject* pp_Obj) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  // A timer object holds the type in the low 16 bits of its identifier. The T3180 expiry comes as
  // a message from layer 1 and has no bit in v_rlu_Timers, hence the exception below.
  const u16 type = pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER ? static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF)
                                                        : pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  if (type != MP_pack_T3180_expiry_ind) v_rlu_Timers = static_cast<u16>(v_rlu_Timers & ~TimerBit(type));
  if (type == RLU_T3188) {
    rlu_SendEmpty(PROCESS_MAC, RAL_UP_ALLOC_EXHAUSTED_REQ);
    return nullptr;
  }
  // Saved now because the reset below clears it, while the T3182 case needs it to decide how the
  // TBF ends.
  const u8 resentLast = t.v_ResentLastBlockUnackMode;
  ClearL1sIfUsed();
  rlu21_02ResetLlcFrameBuffer();
  ResetTbfAndResources();
  Flag_TransferInProgress = 0;
  switch (type) {
    case RLU_T3164:
      // The attempt count survived the reset above. The fourth T3164 expiry is an access failure,
      // for T3166 it is the fifth.
      if (++t.v_NbEstabAttempt < 4) return ReleaseAndAbort(5);
      return AccessFailure();
    case RLU_T3166:
      if (++t.v_NbEstabAttempt < 5) return ReleaseAndAbort(5);
      return AccessFailure();
    case RLU_T3182:
      // With N3102 at 4 and a decrement of 2, the first expiry leaves 2 and releases with cause 5,
      // the second leaves 0 and releases with cause 4.
      v_rlu_N3102 = static_cast<s8>(v_rlu_N3102 - t.v_PanDec);
      if (v_rlu_N3102 < 1) {
        rlu_SendRelease(4);
        rlu_StopAllTimers();
        return s_rlu_TbfForbidden;
      }
      // If the last unacknowledged block had already been repeated, the missing answer is accepted
      // and the TBF ends normally.
      if (resentLast != 0) return EndOfTbf();
      return ReleaseAndAbort(5);
    case RLU_T3184:
      return ReleaseAndAbort(4);
    default:  // T3180 from layer 1
      return ReleaseAndAbort(5);
  }
}

t_RtkState Unexpected(t_RtkObject* pp_Obj) {
  const u16 op = pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER     ? static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF)
                 : pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message->v_OperationType
                                                          : 0;
  // The state number and operation type together show which table lacks a row. An object that is
  // neither timer nor message is reported with type 0.
  rlu_Report(RLU_ERR_UNEXPECTED | (static_cast<u32>(StateNumber(rlu_CurrentState())) << 16) | op);
  return nullptr;
}

// ---- Test mode A ------------------------------------------------------------------------------------
t_RtkState TestModeInd(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalUpTestModeInd*>(BodyOf(pp_Obj, sizeof(t_mac_RalUpTestModeInd)));
  if (b == nullptr) return nullptr;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t.v_TbfMode = 1;
  s_rlu_TestMode.v_TestModeARunning = 1;
  s_rlu_TestMode.v_NbPduToTransmit = b->v_NbPdu;
  // The pattern must exist before the first PDU is queued, since each PDU copies it.
  rlu01_00MakeTestPattern();
  t.v_NbEstabAttempt = 0;
  // A request for 1 to 21 PDUs is queued whole. Zero or a larger number starts with 21, and
  // rlu01_TestPduSent adds the rest one at a time.
  const u16 n = (b->v_NbPdu >= 1 && b->v_NbPdu <= MAX_QUEUED_TEST_PDUS) ? b->v_NbPdu : MAX_QUEUED_TEST_PDUS;
  s_rlu_TestMode.v_NbPduStored = 0;
  for (u16 i = 0; i < n; ++i) rlu01_03AddPduForTestModeA();
  s_rlu_TestMode.v_NbPduStored = n;
  return RequestTbf(0) ? s_rlu_WaitEstablishment : nullptr;
}
}  // namespace

void rlu01_00MakeTestPattern() {
  // The first 1200 bits of the 2^15 - 1 pseudo-random sequence (x^15 + x^14 + 1), from a register
  // of fifteen ones; each octet filled from its least significant bit.
  std::memset(a_rlu_TestModePdu, 0, sizeof a_rlu_TestModePdu);
  // The first fifteen bits out are the ones of the start value, so the first octet is 0xFF. The
  // first feedback bit, 1 xor 1 = 0, comes out as bit 15 and makes the second octet 0x7F.
  u16 reg = 0x7FFF;
  for (u16 i = 0; i < RLU_TEST_PDU_SIZE * 8; ++i) {
    if ((reg & 1) != 0) a_rlu_TestModePdu[i / 8] = static_cast<u8>(a_rlu_TestModePdu[i / 8] | (1 << (i % 8)));
    const u16 feed = static_cast<u16>((reg ^ (reg >> 1)) & 1);
    reg = static_cast<u16>((reg >> 1) | (feed << 14));
  }
}

void rlu01_03AddPduForTestModeA() {
  auto* f = static_cast<u8*>(Rtk50_11GetDynMemory(TEST_PDU_POOL | RTK_DYN_NO_TRAP, TEST_PDU_BLOCK));
  // Without memory the PDU is simply left out. The no-trap flag goes with this test for null.
  if (f == nullptr) return;
  std::memset(f, 0, RLU_FRAME_HEADER_SIZE);
  f[4] = 0;
  // The PDU has 150 octets, so the length fits the low octet and the high one stays 0.
  f[5] = RLU_TEST_PDU_SIZE;
  f[8] = RLU_FRAME_HEADER_SIZE;
  rlu_SetFrameFields(f, 3, 1, 3, 1, 1);
  std::memcpy(f + RLU_FRAME_HEADER_SIZE, a_rlu_TestModePdu, RLU_TEST_PDU_SIZE);
  rlu21_00StoreLlcFrame(1, f, 0);
}

void rlu01_TestPduSent() {
  t_rlu_TestMode& m = s_rlu_TestMode;
  // A requested number of 0 means no limit. With 30 requested, 21 are queued at the start and nine
  // more follow as PDUs are sent, then the count reaches 30 and the queue runs dry.
  if (m.v_NbPduToTransmit != 0 && m.v_NbPduStored >= m.v_NbPduToTransmit) return;
  if (m.v_NbPduToTransmit != 0) ++m.v_NbPduStored;
  rlu01_03AddPduForTestModeA();
  // During the countdown the need is not recounted this way, as that would disturb the countdown
  // values.
  if (rlu_CurrentState() != s_rlu_CountdownProcedure) s_rlu_ResourceMngt.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
}

void rlu01_EndTestMode() {
  // Every frame of the unacknowledged queues is a test PDU of the RLC's own.
  for (u8 q = 0; q < RLU_NB_QUEUES; ++q) {
    t_RtkQueue& queue = s_rlu_UnackLlcBuffer.a_Queue[q];
    // The buffers are released here without an answer to LLC, and the counters are zeroed along
    // with the emptied queues so that the two agree.
    for (void* f = RtkDeQueue(&queue); f != nullptr; f = RtkDeQueue(&queue)) RtkReleaseMemory(f);
    s_rlu_UnackLlcBuffer.v_NbLlcFrame[q] = 0;
    s_rlu_UnackLlcBuffer.v_DataSize[q] = 0;
  }
  s_rlu_UnackLlcBuffer.v_MaxPriority = RLU_NO_PRIORITY;
  s_rlu_TestMode.v_TestModeARunning = 0;
}

// ---- Start ---------------------------------------------------------------------------------------------
void rlu00_00Init() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_RLU, &id);
  std::memset(&s_rlu_TbfMngt, 0, sizeof s_rlu_TbfMngt);
  // All ones stands until RLM_UP_UPDATE_CONFIG_REQ brings a TLLI. It is set after the record is
  // zeroed, and the reset that follows leaves it alone.
  s_rlu_TbfMngt.v_Tlli = 0xFFFFFFFF;
  s_rlu_TbfMngt.v_BsCvMax = 15;
  rlu22_00ReinitTbfMngtStruct();
  // Treated as a cell change so that N3102, zeroed below, gets its real value at the first
  // establishment answer.
  s_rlu_TbfMngt.v_CellChange = 1;
  Flag_TransferInProgress = 0;
  Flag_Send_RalUpTBFReleaseRsp = 0;
  Flag_ClearL1sAlreadySent = 0;
  v_rlu_Timers = 0;
  v_rlu_WakeUpPending = 0;
  v_rlu_N3102 = 0;
  v_rlu_N3104 = 0;
  v_rlu_AckNackNextState = nullptr;
  v_rlu_ClearL1sPreviousState = nullptr;
  std::memset(&s_rlu_ResourceMngt, 0, sizeof s_rlu_ResourceMngt);
  rlu24_00ReinitResourceMngtStruct();
  rlu21_10InitLlcQueue();
  std::memset(&s_rlu_TestMode, 0, sizeof s_rlu_TestMode);
}

// ---- State tables ------------------------------------------------------------------------------------
#define RLU_NEXT RTK_NEXT_FROM_HANDLER
// For primitives that may arrive late or without meaning in a state. Without such a row they would
// reach the default row and be reported as errors.
#define RLU_IGNORE(op) RTK_ROW(op, nullptr, nullptr)

namespace {
// A new TLLI is held back until contention resolution is over, since the exchange depends on the
// TLLI in use when it began.
const t_OperationType a_rlu_SavedContention[] = {RLM_UP_UPDATE_CONFIG_REQ, RAL_UP_UPDATE_CONFIG_IND, RTK_SAVE_LIST_END};
// Everything that could queue, send or end data waits until layer 1's queue is cleared. An abort
// from the MAC is not in the list and is handled at once.
const t_OperationType a_rlu_SavedClear[] = {RAL_UP_TBF_RELEASE_IND,   GRR_DATA_REQ,     GRR_UNITDATA_REQ,
                                            GRR_FLUSH_BUFFER_REQ,     RLL_WAKE_UP_IND,  RLM_UP_UPDATE_CONFIG_REQ,
                                            RAL_UP_UPDATE_CONFIG_IND, RTK_SAVE_LIST_END};
}  // namespace

// clang-format off
#define RLU_TIMER_ROWS                                         \
  RTK_ROW(RLU_T3166, TimerExpiry, RLU_NEXT),                   \
  RTK_ROW(RLU_T3182, TimerExpiry, RLU_NEXT),                   \
  RTK_ROW(RLU_T3184, TimerExpiry, RLU_NEXT),                   \
  RTK_ROW(RLU_T3188, TimerExpiry, RLU_NEXT),                   \
  RTK_ROW(MP_pack_T3180_expiry_ind, TimerExpiry, RLU_NEXT)

// No TBF exists and no request is open. This is the only state that accepts the test mode
// indication, so test mode A cannot start during a transfer.
const t_OperationDescriptor s_rlu_UplinkIdle[] = {
    RTK_ROW(GRR_DATA_REQ, FrameInIdle, RLU_NEXT),
    RTK_ROW(GRR_UNITDATA_REQ, FrameInIdle, RLU_NEXT),
    RTK_ROW(RAL_UP_MAC_IS_READY_IND, MacReadyInIdle, RLU_NEXT),
    RTK_ROW(RLM_UP_UPDATE_CONFIG_REQ, NewTlli, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ABORT_IND, AbortRsp, RLU_NEXT),
    RTK_ROW(RAL_UP_TEST_MODE_IND, TestModeInd, RLU_NEXT),
    RTK_ROW(MP_pack_clr_PDCH_cnf, ClearCnf, RLU_NEXT),
    RLU_IGNORE(MP_pack_exhaust_alloc_ind), RLU_IGNORE(GRR_FLUSH_BUFFER_REQ), RLU_IGNORE(MP_pack_tx_PDCH_cnf),
    RLU_IGNORE(MP_pack_update_TLLI_cnf), RLU_IGNORE(RAL_UP_PDCH_RELEASE_IND), RLU_IGNORE(RAL_UP_TBF_ESTABLISH_CNF),
    RLU_IGNORE(RAL_UP_TBF_ESTABLISH_REJ), RLU_IGNORE(RAL_UP_TBF_MODIFY_CNF), RLU_IGNORE(RAL_UP_TBF_MODIFY_IND),
    RLU_IGNORE(RAL_UP_TBF_MODIFY_REJ), RLU_IGNORE(RAL_UP_TBF_RELEASE_IND), RLU_IGNORE(RAL_UP_UPDATE_CONFIG_IND),
    RLU_IGNORE(RLL_WAKE_UP_IND),
    RTK_DEFAULT_ROW(Unexpected, RLU_NEXT)};

// A request is with the MAC and its answer decides what follows. New frames are only queued.
const t_OperationDescriptor s_rlu_WaitEstablishment[] = {
    RTK_ROW(RLM_UP_UPDATE_CONFIG_REQ, NewTlli, RLU_NEXT),
    RTK_ROW(GRR_DATA_REQ, FrameNoTbf, RLU_NEXT),
    RTK_ROW(GRR_UNITDATA_REQ, FrameNoTbf, RLU_NEXT),
    RTK_ROW(GRR_FLUSH_BUFFER_REQ, Flush, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REJ, EstablishRej, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_CNF, EstablishCnf, RLU_NEXT),
    RTK_ROW(RLU_T3164, TimerExpiry, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ABORT_IND, AbortRsp, RLU_NEXT),
    RTK_ROW(MP_pack_clr_PDCH_cnf, ClearCnf, RLU_NEXT),
    RLU_IGNORE(MP_pack_exhaust_alloc_ind), RLU_IGNORE(RAL_UP_MAC_IS_READY_IND), RLU_IGNORE(MP_pack_tx_PDCH_cnf),
    RLU_IGNORE(MP_pack_update_TLLI_cnf), RLU_IGNORE(RAL_UP_PDCH_RELEASE_IND), RLU_IGNORE(RAL_UP_TBF_RELEASE_IND),
    RLU_IGNORE(RAL_UP_TBF_MODIFY_CNF), RLU_IGNORE(RAL_UP_TBF_MODIFY_IND), RLU_IGNORE(RAL_UP_TBF_MODIFY_REJ),
    RLU_IGNORE(RAL_UP_UPDATE_CONFIG_IND), RLU_IGNORE(RLL_WAKE_UP_IND),
    RTK_DEFAULT_ROW(Unexpected, RLU_NEXT)};

// Blocks are being sent, but the network has not yet shown that it means this handset. Layer 1's
// confirmations and the cause 0 wake-up decide between going on and a new attempt.
const t_OperationDescriptor s_rlu_ContentionResolution[] = {
    RTK_SAVE_ROW(a_rlu_SavedContention),
    RTK_ROW(GRR_DATA_REQ, FrameInTbf, RLU_NEXT),
    RTK_ROW(GRR_UNITDATA_REQ, FrameInTbf, RLU_NEXT),
    RTK_ROW(GRR_FLUSH_BUFFER_REQ, Flush, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_IND, ReleaseInd, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ABORT_IND, AbortInd, RLU_NEXT),
    RTK_ROW(RAL_UP_PDCH_RELEASE_IND, PdchRelease, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_IND, ModifyInd, RLU_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_cnf, TxCnfContention, RLU_NEXT),
    RTK_ROW(RLL_WAKE_UP_IND, WakeUpContention, RLU_NEXT),
    RTK_ROW(RLU_T3164, TimerExpiry, RLU_NEXT),
    RLU_TIMER_ROWS,
    RTK_ROW(MP_pack_exhaust_alloc_ind, ExhaustAlloc, RLU_NEXT),
    RTK_ROW(MP_pack_clr_PDCH_cnf, ClearCnf, RLU_NEXT),
    RLU_IGNORE(MP_pack_update_TLLI_cnf),
    RTK_DEFAULT_ROW(Unexpected, RLU_NEXT)};

// The MAC's ready indication is the only row that leads out of here. Frames keep queuing in the
// meantime.
const t_OperationDescriptor s_rlu_TbfForbidden[] = {
    RTK_ROW(GRR_DATA_REQ, FrameNoTbf, RLU_NEXT),
    RTK_ROW(GRR_UNITDATA_REQ, FrameNoTbf, RLU_NEXT),
    RTK_ROW(GRR_FLUSH_BUFFER_REQ, Flush, RLU_NEXT),
    RTK_ROW(RAL_UP_MAC_IS_READY_IND, MacReadyInForbidden, RLU_NEXT),
    RTK_ROW(RLM_UP_UPDATE_CONFIG_REQ, NewTlli, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ABORT_IND, AbortRsp, RLU_NEXT),
    RTK_ROW(MP_pack_clr_PDCH_cnf, ClearCnf, RLU_NEXT),
    RLU_IGNORE(MP_pack_exhaust_alloc_ind), RLU_IGNORE(MP_pack_tx_PDCH_cnf), RLU_IGNORE(MP_pack_update_TLLI_cnf),
    RLU_IGNORE(RAL_UP_PDCH_RELEASE_IND), RLU_IGNORE(RAL_UP_TBF_ESTABLISH_CNF), RLU_IGNORE(RAL_UP_TBF_ESTABLISH_REJ),
    RLU_IGNORE(RAL_UP_TBF_MODIFY_CNF), RLU_IGNORE(RAL_UP_TBF_MODIFY_IND), RLU_IGNORE(RAL_UP_TBF_MODIFY_REJ),
    RLU_IGNORE(RAL_UP_TBF_RELEASE_IND), RLU_IGNORE(RAL_UP_UPDATE_CONFIG_IND), RLU_IGNORE(RLL_WAKE_UP_IND),
    RTK_DEFAULT_ROW(Unexpected, RLU_NEXT)};

// The only state that asks for a change of resources, so it handles all three modification
// answers.
const t_OperationDescriptor s_rlu_UplinkTransfer[] = {
    RTK_ROW(GRR_DATA_REQ, FrameInTbf, RLU_NEXT),
    RTK_ROW(GRR_UNITDATA_REQ, FrameInTbf, RLU_NEXT),
    RTK_ROW(GRR_FLUSH_BUFFER_REQ, Flush, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_IND, ModifyInd, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_CNF, ModifyCnf, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_REJ, ModifyRej, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_IND, ReleaseInd, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ABORT_IND, AbortInd, RLU_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_cnf, TxCnfTransfer, RLU_NEXT),
    RTK_ROW(RLM_UP_UPDATE_CONFIG_REQ, NewTlli, RLU_NEXT),
    RTK_ROW(RAL_UP_PDCH_RELEASE_IND, PdchRelease, RLU_NEXT),
    RTK_ROW(RLL_WAKE_UP_IND, WakeUpTransfer, RLU_NEXT),
    RLU_TIMER_ROWS,
    RTK_ROW(MP_pack_exhaust_alloc_ind, ExhaustAlloc, RLU_NEXT),
    RTK_ROW(RAL_UP_UPDATE_CONFIG_IND, UpdateConfigInd, RLU_NEXT),
    RTK_ROW(MP_pack_clr_PDCH_cnf, ClearCnf, RLU_NEXT),
    RLU_IGNORE(MP_pack_update_TLLI_cnf),
    RTK_DEFAULT_ROW(Unexpected, RLU_NEXT)};

// Lasts from the clear request to layer 1's confirmation. Modifications are still accepted and are
// stored for the blocks built afterwards.
const t_OperationDescriptor s_rlu_ClearL1sBuffer[] = {
    RTK_SAVE_ROW(a_rlu_SavedClear),
    RTK_ROW(RAL_UP_TBF_ABORT_IND, AbortInd, RLU_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_cnf, TxCnfClear, RLU_NEXT),
    RTK_ROW(MP_pack_clr_PDCH_cnf, ClearCnfInClearState, RLU_NEXT),
    RTK_ROW(RAL_UP_PDCH_RELEASE_IND, PdchRelease, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_IND, ModifyInd, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_CNF, ModifyCnf, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_REJ, ModifyRej, RLU_NEXT),
    RLU_TIMER_ROWS,
    RTK_ROW(MP_pack_exhaust_alloc_ind, ExhaustAlloc, RLU_NEXT),
    RTK_ROW(RAL_UP_UPDATE_CONFIG_IND, UpdateConfigInd, RLU_NEXT),
    RLU_IGNORE(MP_pack_update_TLLI_cnf),
    RTK_DEFAULT_ROW(Unexpected, RLU_NEXT)};

// Differs from transfer in that new frames only adjust the count, and a rejected modification is
// ignored because the TBF is ending anyway.
const t_OperationDescriptor s_rlu_CountdownProcedure[] = {
    RTK_ROW(GRR_DATA_REQ, FrameInCountdown, RLU_NEXT),
    RTK_ROW(GRR_UNITDATA_REQ, FrameInCountdown, RLU_NEXT),
    RTK_ROW(GRR_FLUSH_BUFFER_REQ, Flush, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_ABORT_IND, AbortInd, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_IND, ModifyInd, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_CNF, ModifyCnf, RLU_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_cnf, TxCnfCountdown, RLU_NEXT),
    RTK_ROW(RAL_UP_PDCH_RELEASE_IND, PdchRelease, RLU_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_IND, ReleaseInd, RLU_NEXT),
    RTK_ROW(RLL_WAKE_UP_IND, WakeUpTransfer, RLU_NEXT),
    RLU_TIMER_ROWS,
    RTK_ROW(MP_pack_exhaust_alloc_ind, ExhaustAlloc, RLU_NEXT),
    RTK_ROW(RAL_UP_UPDATE_CONFIG_IND, UpdateConfigInd, RLU_NEXT),
    RTK_ROW(RLM_UP_UPDATE_CONFIG_REQ, NewTlli, RLU_NEXT),
    RTK_ROW(MP_pack_clr_PDCH_cnf, ClearCnf, RLU_NEXT),
    RLU_IGNORE(MP_pack_update_TLLI_cnf), RLU_IGNORE(RAL_UP_TBF_MODIFY_REJ),
    RTK_DEFAULT_ROW(Unexpected, RLU_NEXT)};
// clang-format on
