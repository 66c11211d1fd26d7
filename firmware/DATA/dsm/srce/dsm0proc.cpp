// The data service manager's process: opens and closes the one data or fax call call control
// asks for, chooses its service from the bearer capability, negotiates and supervises the RLP
// link of non-transparent calls, and keeps the registration of the data user.
#include <cstddef>
#include <cstring>

#include "din3def.h"
#include "dsmpriv.h"
#include "dspif.h"
#include "fax.h"
#include "l23rlp.h"
#include "rtkconf.h"

// Runs one circuit-switched data or fax call as a state machine: operation tables map messages and
// timer expiries to handlers, and each handler returns the next state. An open request builds the
// single record behind p_dsm and starts RA0, the RLP or the fax adaptor. Their answers lead
// through the Open, Delay, Xid and Conn states to Connect. Failures answer the open with an error
// and wait in ClosePending, since the record lives until a close of kind DSM_CLOSE_ALL or a new
// initialisation. Handlers share p_dsm, the stored TI and two volatile flags.
t_dsm* p_dsm = nullptr;
// Null until the first accepted status request, and null again after dsm0_01Init. Parameters set
// here outlive a call, because freeing the record does not touch them.
t_dsm_XidParameters* p_dsm_Xid = nullptr;
volatile bool v_dsm_Initialised = false;
// Set when a link error in Connect requests an RLP reset. While it is set, ProtocolEvent skips the
// relay's uplink step.
volatile bool v_dsm_RlpInReset = false;
// TI of the latest open or close request, placed first in each confirmation to the router.
// Handlers store it before they answer, otherwise the reply would carry the TI of an earlier
// request.
u8 vl_TransactionId = 0;

extern const t_OperationDescriptor s_dsm_CommonRlp[], s_dsm_CommonMobi[], s_dsm_CommonDebug[];

namespace {

// In field order: command, version 0, both windows 61, T1 48 (480 ms), N2 6, T2 8 (80 ms), filler.
constexpr t_dsm_XidParameters k_Defaults = {DSM_XID_CMD, 0, 61, 61, 48, 6, 8, 0};
t_dsm_XidParameters s_dsm_UserXid;  // what p_dsm_Xid points to once created

// The close timer bounds the wait for the RLP to disconnect, the delay precedes the XID exchange,
// and the last one separates link establishment from the open confirmation.
constexpr u32 k_CloseTicks = 109, k_DelayTicks = 9, k_ConnectedTicks = 11;

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// The length covers header and body, so the two-octet answers of ToCmr give sizeof(t_MsgHeader) +
// 2. Requests without a body pass null and 0, and the copy is then skipped.
void Send(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  if (vp_Len > 0) std::memcpy(m + 1, pp_Body, vp_Len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DSM), Rtk_Identity(0, vp_To), vp_Op, m);
}
void ToCmr(u16 vp_Op, u8 vp_Result) {
  const u8 b[2] = {vl_TransactionId, vp_Result};
  Send(PROCESS_CMR, vp_Op, b, 2);
}
void OpenCnf(u8 vp_Result) { ToCmr(DSM_OPEN_CNF, vp_Result); }
void CloseCnf(u8 vp_Result) { ToCmr(DSM_CLOSE_CNF, vp_Result); }
void ToRlp(u16 vp_Op) { Send(PROCESS_RLP, vp_Op, nullptr, 0); }
// The pending mark lets XidIndOutside tell an answer to this request from an exchange the other
// side began.
void XidReq() {
  Send(PROCESS_RLP, RLP_XID_REQ, p_dsm->p_Xid, sizeof(t_dsm_XidParameters));
  p_dsm->v_XidPending = true;
}
void ConnectRsp() {
  const u8 ok = 1;
  Send(PROCESS_RLP, RLP_CONNECT_RSP, &ok, 1);
}
void DisconnectInd(u8 vp_Cause) {
  const t_dsm_DisconnectInd b{vp_Cause};
  dsm7_30SendAppi(PROCESS_ATPCTM, DSM_DISCONNECT_IND, &b, sizeof b);
}

t_TimerID TimerId(u16 vp_Op) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_DSM), vp_Op); }
void StartTimer(u16 vp_Op, u32 vp_Ticks) { RtkStartTimer(TimerId(vp_Op), DSM_TASK, vp_Ticks, RTK_TIMER_ONE_SHOT, 0); }

// A retry timer start: true when it runs (already or now), false when its starts are used up.
bool StartRetry(t_dsm_Timer* pp_Timer) {
  // A running timer is neither restarted nor counted, so repeated failures during one wait use up
  // a single try.
  if (pp_Timer->v_Pending) return true;
  // With N2 = 6, six starts succeed and the next attempt returns false. The limit and T1 come from
  // the record's current parameters, so a negotiated change applies to later retries.
  if (pp_Timer->v_N2 >= p_dsm->p_Xid->v_N2) return false;
  ++pp_Timer->v_N2;
  pp_Timer->v_Pending = true;
  // Integer arithmetic: T1 = 48 gives 48000 / 4615 = 10, halved to 5, plus 1 = 6 ticks. The added
  // 1 keeps the duration above zero for a small T1.
  StartTimer(pp_Timer->v_TimerId, (static_cast<u32>(p_dsm->p_Xid->v_T1) * 1000 / 4615) / 2 + 1);
  return true;
}

}  // namespace

// Also used on a half-built record and when there is none. The flags drop first, and RA0 is closed
// while p_dsm still points to the record. p_dsm is then cleared before the buffers go, so code
// that looks up the call through it finds none rather than freed storage.
void dsm0_11FreeRecord() {
  v_dsm_Initialised = false;
  v_dsm_RlpInReset = false;
  t_dsm* d = p_dsm;
  if (d == nullptr) return;
  dsm6_02RA0Close();
  p_dsm = nullptr;
  dsm3_11FreeBuffers(d);
  dsm5_11FreeStatus(d);
  dsm_Release(d->p_Register);
  dsm_Release(d->p_Service);
  dsm_Release(d->p_Xid);
  dsm_Release(d->p_XidTimer);
  dsm_Release(d->p_ConnectTimer);
  dsm_Release(d);
}

bool dsm0_10NewRecord(const t_dsm_Service* pp_Service) {
  const t_dsm_Service& s = *pp_Service;
  auto* d = dsm_Take<t_dsm>();
  if (d == nullptr) return false;
  // Published before the parts are taken, because dsm0_11FreeRecord finds what it must release
  // through p_dsm.
  p_dsm = d;
  d->p_Service = dsm_Take<t_dsm_Service>();
  d->p_Xid = dsm_Take<t_dsm_XidParameters>();
  d->p_XidTimer = dsm_Take<t_dsm_Timer>();
  d->p_ConnectTimer = dsm_Take<t_dsm_Timer>();
  d->v_TickPeriod = 20;
  d->v_EventPeriod = 100;
  d->v_Connect = DSM_NO_CARRIER;
  const bool udi = s.v_ITC == DSM_ITC_UDI_DATA || s.v_ITC == DSM_ITC_PLMN_DATA;
  // CloseReq and ProtocolEvent later branch on this type. A UDI or PLMN data call becomes RLP when
  // non-transparent and plain data otherwise. For fax the CE is not looked at here; OpenReq checks
  // it.
  d->v_ServiceType = udi                      ? (s.v_CE == DSM_CE_NON_TRANSPARENT ? DSM_SERVICE_RLP : DSM_SERVICE_DATA)
                     : s.v_ITC == DSM_ITC_FAX ? DSM_SERVICE_FAX
                                              : DSM_SERVICE_NONE;
  if (!d->p_Service || !d->p_Xid || !d->p_XidTimer || !d->p_ConnectTimer) {
    dsm0_11FreeRecord();
    return false;
  }
  *d->p_Service = s;
  *d->p_Xid = k_Defaults;
  // A value of 255 means the user never set that field, so the default stays. For example, a user
  // set holding only T1 = 60 yields windows 61, N2 6 and T1 60. T2 is not overridden.
  if (p_dsm_Xid != nullptr) {
    if (p_dsm_Xid->v_Version != 255) d->p_Xid->v_Version = p_dsm_Xid->v_Version;
    if (p_dsm_Xid->v_IWFToMS != 255) d->p_Xid->v_IWFToMS = p_dsm_Xid->v_IWFToMS;
    if (p_dsm_Xid->v_MSToIWF != 255) d->p_Xid->v_MSToIWF = p_dsm_Xid->v_MSToIWF;
    if (p_dsm_Xid->v_T1 != 255) d->p_Xid->v_T1 = p_dsm_Xid->v_T1;
    if (p_dsm_Xid->v_N2 != 255) d->p_Xid->v_N2 = p_dsm_Xid->v_N2;
  }
  *d->p_XidTimer = {DSM_XID_TIMER, false, 0};
  *d->p_ConnectTimer = {DSM_CONNECT_TIMER, false, 0};
  if (!dsm3_10AllocBuffers(d) || !dsm5_10AllocStatus(d)) {
    dsm0_11FreeRecord();
    return false;
  }
  return true;
}

namespace {

// T2 is left out of the comparison; RlpOpenCnf tests it separately.
bool IsDefaultXid(const t_dsm_XidParameters& x) {
  return x.v_Version == 0 && x.v_IWFToMS == 61 && x.v_MSToIWF == 61 && x.v_N2 == 6 && x.v_T1 == 48;
}

// The XID check: a response must not ask for more than we proposed
// nor for shorter times; a command is adopted within limits.
bool CheckXid(const t_dsm_XidParameters& x) {
  t_dsm_XidParameters& own = *p_dsm->p_Xid;
  if (x.v_Type != DSM_XID_CMD) {
    // A rejected response leaves the working parameters untouched and the RLP uninformed. Against
    // the defaults, a response with T1 = 50 passes, while T1 = 40 or a window of 62 fails.
    if (x.v_Version > own.v_Version || x.v_IWFToMS > own.v_IWFToMS || x.v_MSToIWF > own.v_MSToIWF ||
        x.v_T1 < own.v_T1 || x.v_N2 < own.v_N2 || x.v_T2 < own.v_T2)
      return false;
    own = x;
  } else {
    // Values outside the limits are replaced rather than refused, so a command always succeeds: a
    // window of 70 becomes 61, T1 = 20 becomes 38, N2 = 0 becomes 1 and T2 = 3 becomes 4.
    own.v_Type = DSM_XID_CMD;
    own.v_Version = 0;
    own.v_IWFToMS = x.v_IWFToMS < 62 ? x.v_IWFToMS : 61;
    own.v_MSToIWF = x.v_MSToIWF < 62 ? x.v_MSToIWF : 61;
    own.v_T2 = x.v_T2 < 5 ? 4 : x.v_T2;
    own.v_N2 = x.v_N2 < 2 ? 1 : x.v_N2;
    own.v_T1 = x.v_T1 < 39 ? 38 : x.v_T1;
  }
  dsm7_10RlpXidParameters(&own);
  return true;
}

// A short body leaves the remaining fields zero and a long one is cut to the structure. An empty
// body therefore reads as a command of version 0, whose zero timers CheckXid raises to its
// minimums.
t_dsm_XidParameters XidOf(const t_RtkObject* o) {
  t_dsm_XidParameters x{};
  const u16 n = Rtk_MsgBodyLength(o);
  std::memcpy(&x, Rtk_MsgBody(o), n < sizeof x ? n : sizeof x);
  return x;
}

// ---- Handlers ----------------------------------------------------------------------------------

t_RtkState Unexpected(t_RtkObject*) {
  Report(DSM_ERR_UNEXPECTED);
  return nullptr;
}

// Any record already built stays. ClosePending turns down further opens, so call control must send
// a close before it can try again, even after a refusal that built no record.
t_RtkState Refused() {
  OpenCnf(DSM_RESULT_ERROR);
  return s_dsm_ClosePending;
}

// The TI is stored before the checks so that a refusal carries it. The size test comes first
// because the later ones read b[1] and b[3]. With a 12-octet body, b[1] may be at most 10 and b[3]
// at most 8.
t_RtkState OpenReq(t_RtkObject* o) {
  const u8* b = Rtk_MsgBody(o);
  const u16 n = Rtk_MsgBodyLength(o);
  vl_TransactionId = Rtk_MsgBodyOctet(o, 0);
  // TI, length of the rest, 1, then the bearer capability's length octet and contents.
  if (n < 4 || b[3] + 4u > n || b[1] + 2u > n) {
    Report(DSM_ERR_BAD_OPEN);
    return Refused();
  }
  t_dsm_Service s{};
  if (!dsm1_20ReadBearerCapability(b + 3, b[0], &s)) return Refused();
  v_dsp_Data_Config = dsm1_23DataConfig(&s);
  if (p_dsm != nullptr) {
    Report(DSM_ERR_OPEN_TWICE);
    return Refused();
  }
  if (!dsm0_10NewRecord(&s)) return Refused();
  const bool udi = s.v_ITC == DSM_ITC_UDI_DATA || s.v_ITC == DSM_ITC_PLMN_DATA;
  // RA0 is opened by a direct call, so the data path counts as initialised at once. The RLP and
  // the fax adaptor are opened by message and set the flag when their confirmation arrives. In all
  // three cases call control gets its answer later.
  if (udi && s.v_CE == DSM_CE_TRANSPARENT && s.v_UserRate >= DSM_UR_300_BPS && s.v_UserRate <= DSM_UR_9600_BPS) {
    if (!dsm6_01RA0Open(&s)) return Refused();
    v_dsm_Initialised = true;
    return s_dsm_Open;
  }
  // Non-transparent calls are taken at 9600 bps only; other rates fall through to the refusal at
  // the end.
  if (udi && s.v_CE == DSM_CE_NON_TRANSPARENT && s.v_UserRate == DSM_UR_9600_BPS) {
    ToRlp(RLP_OPEN_REQ);
    return s_dsm_Open;
  }
  if (s.v_ITC == DSM_ITC_FAX && s.v_CE == DSM_CE_TRANSPARENT && s.v_UserRate >= DSM_UR_2400_BPS &&
      s.v_UserRate <= DSM_UR_9600_BPS) {
    Send(PROCESS_FAX, FAX_OPEN_REQ, &s, sizeof s);
    return s_dsm_Open;
  }
  return Refused();
}

t_RtkState OpenReqAgain(t_RtkObject*) {
  OpenCnf(DSM_RESULT_ERROR);
  return nullptr;
}

// What a close confirms and where it leaves the process.
t_RtkState Confirm(u8 vp_Result = DSM_RESULT_OK) {
  CloseCnf(vp_Result);
  // Closing everything ends in Close with the record gone. A protocol close keeps the record and
  // alternates: the first from Connect goes to CloseProtocol, a second one there goes to
  // ClosePending.
  if (p_dsm == nullptr || p_dsm->v_CloseReq == DSM_CLOSE_ALL) {
    dsm0_11FreeRecord();
    return s_dsm_Close;
  }
  t_RtkState now = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_DSM, &now);
  return now == s_dsm_CloseProtocol ? s_dsm_ClosePending : s_dsm_CloseProtocol;
}

t_RtkState CloseReq(t_RtkObject* o) {
  vl_TransactionId = Rtk_MsgBodyOctet(o, 0);
  // Any kind other than DSM_CLOSE_ALL is treated as a protocol close.
  const u8 kind = Rtk_MsgBodyOctet(o, 1) == DSM_CLOSE_ALL ? DSM_CLOSE_ALL : DSM_CLOSE_PROTOCOL;
  if (p_dsm == nullptr) {
    CloseCnf(DSM_RESULT_OK);
    return s_dsm_Close;
  }
  p_dsm->v_CloseReq = kind;
  switch (p_dsm->v_ServiceType) {
    case DSM_SERVICE_FAX:
      if (kind == DSM_CLOSE_ALL) Send(PROCESS_FAX, FAX_CLOSE_REQ, nullptr, 0);
      return Confirm();
    case DSM_SERVICE_RLP:
      if (kind == DSM_CLOSE_ALL) {
        ToRlp(RLP_CLOSE_REQ);
        return Confirm();
      }
      // The confirmation is held back until the RLP reports the link down or failed, or the close
      // timer expires; ProtocolClosed then sends it. Closing everything does not wait for the RLP.
      ToRlp(RLP_DISCONNECT_REQ);
      StartTimer(DSM_CLOSE_TIMER, k_CloseTicks);
      return s_dsm_CloseProtocol;
    case DSM_SERVICE_DATA:
      if (kind == DSM_CLOSE_ALL) dsm6_02RA0Close();
      return Confirm();
    default:
      return Confirm();
  }
}

// A close in Error never disconnects the link.
t_RtkState CloseReqInError(t_RtkObject* o) {
  vl_TransactionId = Rtk_MsgBodyOctet(o, 0);
  const u8 kind = Rtk_MsgBodyOctet(o, 1) == DSM_CLOSE_ALL ? DSM_CLOSE_ALL : DSM_CLOSE_PROTOCOL;
  // Error is entered from Connect on an RLP error, so a close without an RLP record here is
  // reported and answered with an error, and the state is kept.
  if (p_dsm == nullptr || p_dsm->v_ServiceType != DSM_SERVICE_RLP) {
    Report(DSM_ERR_CLOSE_IN_ERROR);
    CloseCnf(DSM_RESULT_ERROR);
    return nullptr;
  }
  p_dsm->v_CloseReq = kind;
  if (kind == DSM_CLOSE_ALL) ToRlp(RLP_CLOSE_REQ);
  CloseCnf(DSM_RESULT_OK);
  if (kind == DSM_CLOSE_ALL) {
    dsm0_11FreeRecord();
    return s_dsm_Close;
  }
  return s_dsm_ClosePending;
}

t_RtkState CloseInClose(t_RtkObject* o) {
  vl_TransactionId = Rtk_MsgBodyOctet(o, 0);
  CloseCnf(DSM_RESULT_OK);
  return nullptr;
}

t_RtkState ModifyInClose(t_RtkObject* o) {
  const u8 b[2] = {vl_TransactionId, Rtk_MsgBodyOctet(o, 0)};
  Send(PROCESS_CMR, DSM_MODIFY_CNF, b, 2);
  return nullptr;
}

t_RtkState Nothing(t_RtkObject*) { return nullptr; }

t_RtkState StatusReq(t_RtkObject* o) {
  t_dsm_StatusReq r{};
  const u16 n = o->u_ReceivedObj.p_Message->v_Length;
  std::memcpy(&r, o->u_ReceivedObj.p_Message, n < sizeof r ? n : sizeof r);
  // The length must reach past v_StatusType, otherwise the zero-filled copy would pass for
  // DSM_STATUS_CRLP, which is 0.
  if (n <= offsetof(t_dsm_StatusReq, v_StatusType) || r.v_StatusType != DSM_STATUS_CRLP) return nullptr;
  if (p_dsm_Xid == nullptr) {
    // Filling with 255 marks each field as not set by the user.
    std::memset(&s_dsm_UserXid, 255, sizeof s_dsm_UserXid);
    p_dsm_Xid = &s_dsm_UserXid;
  }
  const t_dsm_XidParameters& x = r.s_Xid;
  // Each field is judged alone and an out-of-range one keeps its earlier value: T1 = 30 is ignored
  // while N2 = 4 in the same request is taken. The running call keeps its parameters;
  // dsm0_10NewRecord picks these up for the next one.
  if (x.v_Version == 0) p_dsm_Xid->v_Version = 0;
  if (x.v_IWFToMS < 62) p_dsm_Xid->v_IWFToMS = x.v_IWFToMS;
  if (x.v_MSToIWF < 62) p_dsm_Xid->v_MSToIWF = x.v_MSToIWF;
  if (x.v_T1 >= 39 && x.v_T1 <= 254) p_dsm_Xid->v_T1 = x.v_T1;
  if (x.v_N2 >= 2 && x.v_N2 <= 254) p_dsm_Xid->v_N2 = x.v_N2;
  return nullptr;
}

t_RtkState RegisterReq(t_RtkObject* o) {
  if (p_dsm == nullptr) return nullptr;
  // A repeated registration reuses the same storage and overwrites the earlier user.
  if (p_dsm->p_Register == nullptr) p_dsm->p_Register = dsm_Take<t_dsm_RegisterReq>();
  t_dsm_RegisterReq* r = p_dsm->p_Register;
  if (r == nullptr) return nullptr;
  // Zero-filled so that a message ending before p_Function leaves that pointer null.
  t_dsm_RegisterReq in{};
  const u16 n = o->u_ReceivedObj.p_Message->v_Length;
  std::memcpy(&in, o->u_ReceivedObj.p_Message, n < sizeof in ? n : sizeof in);
  p_dsm->v_RegisterTick = p_dsm->v_TickPeriod;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();  // the uplink hook reads the record
  *r = in;
  mc_rtk_restore_int(s);
  return nullptr;
}

t_RtkState PauseReq(t_RtkObject*) {
  dsm1_03PauseReq(nullptr, 0);
  return nullptr;
}
t_RtkState ResumeReq(t_RtkObject*) {
  dsm1_04ResumeReq(nullptr, 0);
  return nullptr;
}

// Brings the periodic work of the frame hooks into the task. Transparent data calls need nothing
// here.
t_RtkState ProtocolEvent(t_RtkObject*) {
  if (p_dsm == nullptr) return nullptr;
  if (p_dsm->v_ServiceType == DSM_SERVICE_FAX) Send(PROCESS_FAX, FAX_EVENT_REQ, nullptr, 0);
  if (p_dsm->v_ServiceType == DSM_SERVICE_RLP && !v_dsm_RlpInReset) dsm7_13RelayUp();
  return nullptr;
}

t_RtkState TransparentOpenCnf(t_RtkObject* o) {
  if (Rtk_MsgBodyOctet(o, 0) != 1 || p_dsm == nullptr) return Refused();
  OpenCnf(DSM_RESULT_OK);
  p_dsm->v_Connect = DSM_CARRIER;
  return s_dsm_Connect;
}

// Sends no confirmation to call control; that follows with DSM_TRANSPARENT_OPEN_CNF, as for
// transparent data.
t_RtkState FaxOpenCnf(t_RtkObject*) {
  v_dsm_Initialised = true;
  return nullptr;
}

t_RtkState RlpOpenCnf(t_RtkObject*) {
  if (p_dsm == nullptr) return Refused();
  v_dsm_Initialised = true;
  // The RLP starts on the defaults, whatever the record holds, until CheckXid hands it agreed
  // values.
  dsm7_10RlpXidParameters(&k_Defaults);
  ToRlp(RLP_ACTIVATE_REQ);
  const t_dsm_XidParameters& x = *p_dsm->p_Xid;
  // A new record has T2 = 8, so the shortcut past the XID exchange then depends on the test card
  // and on the user having changed nothing.
  if (IsDefaultXid(x) && (v_dsm_TestSimCard || x.v_T2 < 8)) {
    ToRlp(RLP_CONNECT_REQ);
    return s_dsm_Conn;
  }
  // The XID exchange starts after a short delay; the process waits for it in a state of its
  // own, keeping what arrives meanwhile for after it.
  StartTimer(DSM_DELAY_TIMER, k_DelayTicks);
  return s_dsm_Delay;
}

t_RtkState DelayOver(t_RtkObject*) {
  XidReq();
  return s_dsm_Xid;
}

t_RtkState XidIndInXid(t_RtkObject* o) {
  p_dsm->v_XidPending = false;
  const t_dsm_XidParameters x = XidOf(o);
  if (x.v_Type == DSM_XID_CONTENTION) return nullptr;
  if (CheckXid(x)) {
    ToRlp(RLP_CONNECT_REQ);
    return s_dsm_Conn;
  }
  // A refused answer is retried by timer while tries remain; after that the open fails.
  if (StartRetry(p_dsm->p_XidTimer)) return nullptr;
  return Refused();
}

t_RtkState XidIndOutside(t_RtkObject* o) {
  const bool pending = p_dsm->v_XidPending;
  p_dsm->v_XidPending = false;
  const t_dsm_XidParameters x = XidOf(o);
  if (x.v_Type == DSM_XID_CONTENTION) return nullptr;
  if (CheckXid(x)) {
    // An exchange begun by the other side is answered with our own request. That sets the pending
    // mark again, so the reply to it starts no further round.
    if (!pending) XidReq();
    p_dsm->p_XidTimer->v_N2 = 0;
  } else {
    // The result is ignored on purpose of the state: with the tries used up, the link carries on
    // with its present parameters.
    StartRetry(p_dsm->p_XidTimer);
  }
  return nullptr;
}

t_RtkState XidTimer(t_RtkObject*) {
  p_dsm->p_XidTimer->v_Pending = false;
  XidReq();
  return nullptr;
}

// Connected: the data user's lines on a UDI call, then the open is confirmed a little later.
t_RtkState Connected() {
  // Zero means ON for the lines and no hold-off for X; a break length of 0 queues no break.
  if (p_dsm->p_Service->v_ITC == DSM_ITC_UDI_DATA) {
    const t_dsm_StatusParam on{0, 0, 0, 0};
    dsm5_02WriteFlow(&on);
  }
  // This timer has two roles: in Conn its expiry repeats the connect request, in Connect it sends
  // the open confirmation.
  StartTimer(DSM_CONNECT_TIMER, k_ConnectedTicks);
  return s_dsm_Connect;
}

t_RtkState ConnectCnf(t_RtkObject* o) {
  if (Rtk_MsgBodyOctet(o, 0) == 1) return Connected();
  if (StartRetry(p_dsm->p_ConnectTimer)) return nullptr;
  return Refused();
}

t_RtkState ConnectInd(t_RtkObject*) {
  ConnectRsp();
  return Connected();
}

t_RtkState ConnectTimerInConn(t_RtkObject*) {
  p_dsm->p_ConnectTimer->v_Pending = false;
  ToRlp(RLP_CONNECT_REQ);
  return nullptr;
}

t_RtkState ConnectTimerInConnect(t_RtkObject*) {
  OpenCnf(DSM_RESULT_OK);
  p_dsm->v_Connect = DSM_CARRIER;
  return nullptr;
}

t_RtkState LinkLost(t_RtkObject*) { return Refused(); }

t_RtkState ErrorInConnect(t_RtkObject*) {
  if (v_dsm_TestSimCard) {
    ToRlp(RLP_DISCONNECT_REQ);
  } else {
    // Outside a test card the link gets one chance to recover: ResetCnf returns to Connect without
    // a new open confirmation, while another error reaches ErrorInError.
    ToRlp(RLP_RESET_REQ);
    v_dsm_RlpInReset = true;
  }
  return s_dsm_Error;
}

// The link ended while data flowed (the network's DISC, or the RLP gave up): the AT side is told,
// and call control clears the call and closes the DSM. Dropping it would leave the PC online on a
// call that carries nothing.
t_RtkState LinkDownInConnect(t_RtkObject*) {
  DisconnectInd(RLP_DISCONNECT);
  return nullptr;
}

t_RtkState ErrorInError(t_RtkObject*) {
  // The reset failed too, so the AT side is told the call is lost. The process stays in Error
  // until call control closes it.
  if (!v_dsm_TestSimCard) DisconnectInd(RLP_DISCONNECT);
  v_dsm_RlpInReset = false;
  return nullptr;
}

t_RtkState ResetCnf(t_RtkObject*) {
  v_dsm_RlpInReset = false;
  return s_dsm_Connect;
}

t_RtkState ConnectIndInError(t_RtkObject*) {
  ConnectRsp();
  return s_dsm_Connect;
}

t_RtkState ResetInd(t_RtkObject*) {
  ToRlp(RLP_RESET_RSP);
  return nullptr;
}

t_RtkState FaxDisconnect(t_RtkObject*) {
  DisconnectInd(FAX_DISCONNECT);
  return nullptr;
}

t_RtkState FaxModify(t_RtkObject* o) {
  const u8 mode = Rtk_MsgBodyOctet(o, 0);
  dsm7_30SendAppi(PROCESS_MMI, DSM_MODIFY_IND, &mode, 1);
  return nullptr;
}

t_RtkState ProtocolClosed(t_RtkObject*) {
  // The timer is stopped because a late expiry would be reported as unexpected in ClosePending.
  // The record remains for a following DSM_CLOSE_ALL.
  RtkStopTimer(TimerId(DSM_CLOSE_TIMER));
  CloseCnf(DSM_RESULT_OK);
  return s_dsm_ClosePending;
}

}  // namespace

// The next state comes from the handler's return value; null keeps the current state.
#define DSM_ROW(op, fn) RTK_ROW(op, fn, RTK_NEXT_FROM_HANDLER)

// The only state that accepts an open. It continues straight to the debug table, so pause, resume
// and registration count as unexpected without a call.
extern const t_OperationDescriptor s_dsm_Close[] = {
    DSM_ROW(DSM_OPEN_REQ, OpenReq),     DSM_ROW(DSM_CLOSE_REQ, CloseInClose), DSM_ROW(DSM_MODIFY_REQ, ModifyInClose),
    DSM_ROW(DSM_STATUS_REQ, StatusReq), RTK_CONTINUE_ROW(s_dsm_CommonDebug),
};
extern const t_OperationDescriptor s_dsm_Open[] = {
    DSM_ROW(RLP_OPEN_CNF, RlpOpenCnf),
    DSM_ROW(FAX_OPEN_CNF, FaxOpenCnf),
    DSM_ROW(DSM_TRANSPARENT_OPEN_CNF, TransparentOpenCnf),
    RTK_CONTINUE_ROW(s_dsm_CommonRlp),
};
// Waiting for the XID exchange to start: everything but the delay's end is kept for later.
extern const t_OperationDescriptor s_dsm_Delay[] = {
    DSM_ROW(DSM_DELAY_TIMER, DelayOver),
    DSM_ROW(DSM_TASK_EVENT, ProtocolEvent),
    RTK_SAVE_ROW(nullptr),
    RTK_CONTINUE_ROW(s_dsm_CommonDebug),
};
extern const t_OperationDescriptor s_dsm_Conn[] = {
    DSM_ROW(RLP_CONNECT_CNF, ConnectCnf),
    DSM_ROW(RLP_CONNECT_IND, ConnectInd),
    DSM_ROW(RLP_DISCONNECT_IND, LinkLost),
    DSM_ROW(RLP_ERROR_IND, LinkLost),
    DSM_ROW(RLP_XID_IND, XidIndOutside),
    DSM_ROW(DSM_XID_TIMER, XidTimer),
    DSM_ROW(DSM_CONNECT_TIMER, ConnectTimerInConn),
    RTK_CONTINUE_ROW(s_dsm_CommonRlp),
};
extern const t_OperationDescriptor s_dsm_Xid[] = {
    DSM_ROW(RLP_CONNECT_IND, ConnectInd), DSM_ROW(RLP_DISCONNECT_IND, LinkLost), DSM_ROW(RLP_ERROR_IND, LinkLost),
    DSM_ROW(RLP_XID_IND, XidIndInXid),    DSM_ROW(DSM_XID_TIMER, XidTimer),      RTK_CONTINUE_ROW(s_dsm_CommonRlp),
};
extern const t_OperationDescriptor s_dsm_Connect[] = {
    DSM_ROW(RLP_XID_IND, XidIndOutside),
    DSM_ROW(DSM_XID_TIMER, XidTimer),
    DSM_ROW(DSM_CONNECT_TIMER, ConnectTimerInConnect),
    DSM_ROW(RLP_ERROR_IND, ErrorInConnect),
    DSM_ROW(RLP_DISCONNECT_IND, LinkDownInConnect),
    DSM_ROW(FAX_DISCONNECT_IND, FaxDisconnect),
    DSM_ROW(FAX_MODIFY_IND, FaxModify),
    RTK_CONTINUE_ROW(s_dsm_CommonRlp),
};
// A close reaches CloseReq through the common tables, and an open is answered with an error.
extern const t_OperationDescriptor s_dsm_ClosePending[] = {
    RTK_CONTINUE_ROW(s_dsm_CommonRlp),
};
extern const t_OperationDescriptor s_dsm_CloseProtocol[] = {
    DSM_ROW(RLP_DISCONNECT_IND, ProtocolClosed), DSM_ROW(RLP_DISCONNECT_CNF, ProtocolClosed),
    DSM_ROW(RLP_ERROR_IND, ProtocolClosed),      DSM_ROW(DSM_CLOSE_TIMER, ProtocolClosed),
    RTK_CONTINUE_ROW(s_dsm_CommonRlp),
};
// Error continues in the common table of every state directly: a reset indication is not
// answered there.
extern const t_OperationDescriptor s_dsm_Error[] = {
    DSM_ROW(RLP_XID_IND, XidIndOutside),         DSM_ROW(DSM_XID_TIMER, XidTimer),
    DSM_ROW(RLP_ERROR_IND, ErrorInError),        DSM_ROW(RLP_RESET_CNF, ResetCnf),
    DSM_ROW(RLP_CONNECT_IND, ConnectIndInError), DSM_ROW(DSM_CLOSE_REQ, CloseReqInError),
    RTK_CONTINUE_ROW(s_dsm_CommonMobi),
};
// Shared by the states that follow an open, apart from Delay and Error. Rows placed in a state's
// own table take the message before these do.
extern const t_OperationDescriptor s_dsm_CommonRlp[] = {
    DSM_ROW(RLP_RESET_IND, ResetInd),
    DSM_ROW(DSM_CLOSE_REQ, CloseReq),
    RTK_CONTINUE_ROW(s_dsm_CommonMobi),
};
extern const t_OperationDescriptor s_dsm_CommonMobi[] = {
    DSM_ROW(DSM_OPEN_REQ, OpenReqAgain),    DSM_ROW(DSM_PAUSE_REQ, PauseReq),    DSM_ROW(DSM_RESUME_REQ, ResumeReq),
    DSM_ROW(DSM_MODIFY_REQ, Nothing),       DSM_ROW(DSM_STATUS_REQ, StatusReq),  DSM_ROW(DSM_REGISTER_REQ, RegisterReq),
    DSM_ROW(DSM_TASK_EVENT, ProtocolEvent), RTK_CONTINUE_ROW(s_dsm_CommonDebug),
};
extern const t_OperationDescriptor s_dsm_CommonDebug[] = {
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

// The old record is dropped first and the process is created last, so its first message finds
// cleared state. User XID parameters are forgotten as well.
void dsm0_01Init() {
  dsm0_11FreeRecord();
  p_dsm_Xid = nullptr;
  vl_TransactionId = 0;
  v_dsm_TestSimCard = false;
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_DSM, &id);
}
