// The link entities (process 14, task 6): one instance each for SNDCP's SAPIs 3, 5, 9 and 11.
// Assignment, reset, suspension, unacknowledged transfer of SNDCP's N-PDUs in UI frames, XID
// negotiation, establishment and release of acknowledged operation, and the dispatch of received
// frames (3GPP TS 44.064 6, 8). Acknowledged transfer itself: ll04abm.cpp.
#include <cstring>

#include "din3def.h"
#include "dmm.h"
#include "l23lint.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "ll_int.h"

// Runs one state machine for four SNDCP SAPIs, with the instance number indexing both the kernel
// process and its record here. A handler takes its instance from the received object, changes that
// record and returns the next state, or null to stay. Uplink N-PDUs get a UI header, the frame job
// and a place in the RLC queue; downlink frames all pass through Frame, which checks, deciphers
// and dispatches them. An XID or SABM command goes from idle to SEND, to WAIT with T200 once the
// RLC reports it, and back to idle on an answer or when the retries run out. ll00_01InitProcess
// must run before anything else.
LlEntity a_ll_Entity[LL_NB_INSTANCES];
// Indexed by instance. ll01_17GetInstance holds the inverse mapping, so the two have to change
// together.
const u8 a_ll_Sapi[LL_NB_INSTANCES] = {3, 5, 9, 11};

extern const t_OperationDescriptor s_ll_ADM[];
extern const t_OperationDescriptor s_ll_LocalEstablish[];
extern const t_OperationDescriptor s_ll_RemoteEstablish[];
extern const t_OperationDescriptor s_ll_ABM[];

namespace {

constexpr u8 kCause = 3;
// One flag covers both XID and SABM commands: while it is kPollWait, XidReq and EstablishReq drop
// a further request without an answer.
constexpr u8 kPollIdle = 0, kPollWait = 1;
// ll_StartTimer turns this into (1000 * 13 + 119) / 120 = 109 kernel ticks, about 1006 ms.
constexpr u32 kWaitSnPduMs = 1000;

// Default layer-2 parameters per instance (44.064 table 9): Version, IOV-UI (unused: the global
// one), IOV-I, T200, N200, N201-U, N201-I, mD, mU, kD, kU.
constexpr u32 kDefaults[LL_NB_INSTANCES][LL_NB_L2_PARAM] = {
    {0, 0, 3u << 27, 50, 3, 500, 1503, 1520, 1520, 16, 16},
    {0, 0, 5u << 27, 100, 3, 500, 1503, 760, 760, 8, 8},
    {0, 0, 9u << 27, 200, 3, 500, 1503, 380, 380, 4, 4},
    {0, 0, 11u << 27, 400, 3, 500, 1503, 190, 190, 2, 2},
};

// A timer expiry carries no message, so its instance comes from the process identity in the upper
// 16 bits of the timer ID; a message names it as receiver. An instance out of range becomes 0,
// which keeps every index into a_ll_Entity within the array.
u8 InstanceOf(const t_RtkObject* pp_Obj) {
  const t_ProcessIdentity to = pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER
                                   ? static_cast<t_ProcessIdentity>(pp_Obj->u_ReceivedObj.v_TimerID >> 16)
                                   : pp_Obj->u_ReceivedObj.p_Message->s_Receiver;
  const u8 i = Rtk_IdentityInstance(to);
  return i < LL_NB_INSTANCES ? i : 0;
}

// A state is the address of its operation table, so callers compare the result directly with
// s_ll_ADM, s_ll_ABM and the others.
t_RtkState StateOf(u8 vp_I) {
  t_RtkState now = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_LL, vp_I, &now);
  return now;
}

// V(U) and its overflow counter have to restart together, as both enter the ciphering input of a
// UI frame. Frames held back by a suspension are numbered with the old values, so they are flushed
// as well.
void InitUI(LlEntity& e) {
  e.v_VU = 0;
  e.v_OC_UI_Up = 0;
  ll_InitUIRcv(&e.s_Rcv);
  llc_FlushHeld(&e.s_Held);
}

void Defaults(u8 vp_I) { std::memcpy(a_ll_Entity[vp_I].a_Param, kDefaults[vp_I], sizeof kDefaults[vp_I]); }

// Clearing the retry count here gives the next command its full N200 attempts.
void StopT200(u8 vp_I) {
  a_ll_Entity[vp_I].v_T200Pending = false;
  a_ll_Entity[vp_I].v_Retx = 0;
  ll_StopTimer(vp_I, LL_T200_EXP);
}

// Poll, XID and SABM exchanges ended.
void IdleExchanges(LlEntity& e) {
  // This does not stop T200. Callers pair it with StopT200, except RetryCommand, which runs when
  // the one-shot timer has already expired.
  e.v_PollExchange = kPollIdle;
  e.v_XIDCmdState = e.v_XIDRspState = e.v_SABMCmdState = LL_CMD_IDLE;
  e.v_InvalidXIDRsp = false;
}

// The size SNDCP is told: a lowered N201-U that still waits counts already, although UnitDataReq
// goes on checking against the larger one in a_Param.
u16 N201U(const LlEntity& e) {
  return static_cast<u16>(e.v_NewN201UValue != LL_NONE ? e.v_NewN201UValue : e.a_Param[LL_XID_N201_U]);
}
// Called where the smaller size is settled: the XID response is sent, the peer's answer is in, or
// acknowledged operation begins. With nothing held it changes nothing.
void TakeHeldN201U(LlEntity& e) {
  if (e.v_NewN201UValue != LL_NONE) e.a_Param[LL_XID_N201_U] = e.v_NewN201UValue;
  e.v_NewN201UValue = LL_NONE;
}

// The parameters an analysis found: N201-U grows at once, a decrease waits (v_NewN201UValue).
void Apply(LlEntity& e, const t_ll_XidResult& x) {
  // Read before the loop below overwrites it. With 500 in force, an agreed 600 applies at once; an
  // agreed 400 leaves 500 in a_Param and puts 400 into v_NewN201UValue, so N-PDUs that SNDCP has
  // already cut to the old size still pass UnitDataReq.
  const u32 n201u = e.a_Param[LL_XID_N201_U];
  // Starting at IOV-I skips Version and IOV-UI; the IOV-UI is one value shared by all entities and
  // is written separately.
  for (u8 t = LL_XID_IOV_I; t < LL_NB_L2_PARAM; ++t) e.a_Param[t] = x.a_Work[t];
  v_llm_IOV_UI = x.v_IovUI;
  // A size still held from an earlier negotiation is replaced by this one.
  e.v_NewN201UValue = LL_NONE;
  if (x.a_Work[LL_XID_N201_U] < n201u) {
    e.a_Param[LL_XID_N201_U] = n201u;
    e.v_NewN201UValue = static_cast<u16>(x.a_Work[LL_XID_N201_U]);
  }
}

// A length of 0 means no answer is due. 0xFF is a marker, not a length: an answer is due but has
// no layer-2 fields, so nothing may be copied.
void KeepAnswer(LlEntity& e, const t_ll_XidResult& x) {
  e.v_L2XIDBlockLgth = x.v_AnswerLgth;
  if (x.v_AnswerLgth != 0 && x.v_AnswerLgth != 0xFF) std::memcpy(e.a_L2XIDBlock, x.a_Answer, x.v_AnswerLgth);
}

// LL_ESTABLISH_CNF / _IND, LL_XID_CNF / _IND with the peer's layer-3 block (or none).
void ToSnParams(u8 vp_I, u16 vp_Op, const u8* pp_L3, u16 vp_L3) {
  const LlEntity& e = a_ll_Entity[vp_I];
  const u16 l3 = pp_L3 != nullptr && vp_L3 != LL_XID_NONE ? vp_L3 : 0;
  // The block starts at offset 7, so 20 octets make a body of 27. Without a block one octet is
  // still counted, which keeps the whole declared structure inside the message.
  const u16 size = static_cast<u16>(offsetof(t_ll_EstablishCnf, a_L3XID) + (l3 != 0 ? l3 : 1));
  t_MsgHeader* m = llc_NewMsg(ll_Me(vp_I), Rtk_Identity(0, PROCESS_SN), vp_Op, size);
  if (m == nullptr) return;
  auto* c = static_cast<t_ll_EstablishCnf*>(llc_Body(m));
  c->v_N201U = N201U(e);
  c->v_N201I = static_cast<u16>(e.a_Param[LL_XID_N201_I]);
  c->v_SAPI = a_ll_Sapi[vp_I];
  // SNDCP can tell three cases apart: LL_NO_L3_XID for no field, 0 for an empty field, otherwise
  // the block's length.
  c->v_L3XIDLgth = pp_L3 != nullptr && vp_L3 != LL_XID_NONE ? static_cast<u8>(vp_L3) : LL_NO_L3_XID;
  if (l3 != 0) std::memcpy(c->a_L3XID, pp_L3, l3);
  Rtk05_10SendFilledMsgToProcess(m);
}

// Serves LL_RELEASE_IND and LL_STATUS_IND alike, since both have the same body.
void ReleaseInd(u8 vp_I, u16 vp_Op, u8 vp_Cause) {
  const t_ll_ReleaseInd r{a_ll_Sapi[vp_I], vp_Cause};
  ll_ToSn(vp_I, vp_Op, &r, sizeof r);
}

// SNDCP's layer-3 block of a request, when the message holds it whole; else null.
const t_ll_EstablishReq* L3Request(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_ll_EstablishReq*>(llc_BodyOf(pp_Obj, offsetof(t_ll_EstablishReq, a_L3XID)));
  if (r == nullptr) return nullptr;
  const u16 l3 = r->v_L3XIDLgth == LL_NO_L3_XID ? 0 : r->v_L3XIDLgth;
  // llc_BodyOf has checked only the 3 fixed octets. The block length comes from the sender, so it
  // is compared with the message length, header included: a block of 20 needs the header plus 23.
  // LL_NO_L3_XID counts as 0 here, not as 255 octets.
  if (pp_Obj->u_ReceivedObj.p_Message->v_Length < sizeof(t_MsgHeader) + offsetof(t_ll_EstablishReq, a_L3XID) + l3) {
    llc_Report(LLM_ERR_BAD_REQUEST);
    return nullptr;
  }
  return r;
}

// ---- Management's requests -------------------------------------------------------------------
void DropEverything(u8 vp_I) {
  // Brings the record back to its defaults but leaves the state to the caller: ADM after a reset,
  // TLLIUnassigned after an unassignment. v_Suspend is not touched, so a suspension outlasts a
  // reset.
  LlEntity& e = a_ll_Entity[vp_I];
  ll04_26ResetABMMode(vp_I);
  InitUI(e);
  Defaults(vp_I);
  StopT200(vp_I);
  IdleExchanges(e);
  e.v_NewN201UValue = LL_NONE;
}

t_RtkState AssignReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_lle_AssignReq*>(llc_BodyOf(pp_Obj, sizeof(t_lle_AssignReq)));
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  if (r->v_AssignType == LL_ASSIGNMENT) {
    // An assignment is accepted only from the unassigned state; a second one goes to the defence
    // routine and changes nothing.
    if (StateOf(i) != s_ll_TLLIUnassigned) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, LL_ERR_ASSIGN);
      return nullptr;
    }
    // The layer-2 parameters are not set here: start-up or the preceding unassignment has already
    // put the defaults in place.
    InitUI(e);
    StopT200(i);
    IdleExchanges(e);
    e.v_Suspend = 0;
    return s_ll_ADM;
  }
  if (r->v_AssignType != LL_UNASSIGNMENT) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LL_ERR_ASSIGN | 0x02);
    return nullptr;
  }
  DropEverything(i);
  return s_ll_TLLIUnassigned;
}

t_RtkState ResetReq(t_RtkObject* pp_Obj) {
  DropEverything(InstanceOf(pp_Obj));
  return s_ll_ADM;
}

t_RtkState SuspendReq(t_RtkObject* pp_Obj) {
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  if (e.v_Suspend != 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LL_ERR_SUSPEND);
    return nullptr;
  }
  // From now on UnitDataReq passes s_Held along with its frames; acknowledged operation has its
  // own handling in ll04_Suspend.
  e.v_Suspend = 1;
  if (StateOf(i) == s_ll_ABM) ll04_Suspend(i);
  return nullptr;
}

t_RtkState ResumeReq(t_RtkObject* pp_Obj) {
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  if (e.v_Suspend == 0) return nullptr;
  // The flag is cleared and the held UI frames go out within this one handler, so they stay ahead
  // of any N-PDU SNDCP hands over later.
  e.v_Suspend = 0;
  llc_SendHeld(&e.s_Held);
  if (StateOf(i) == s_ll_ABM) ll04_Resume(i);
  return nullptr;
}

t_RtkState LocalBusy(t_RtkObject* pp_Obj, u8 vp_Ready) {
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  if (e.v_LocalReceiverReady == vp_Ready) return nullptr;
  // Recorded in every state, because Frame drops UI frames while this is 0. Only acknowledged
  // operation has something further to do about the change.
  e.v_LocalReceiverReady = vp_Ready;
  if (StateOf(i) == s_ll_ABM) ll04_LocalBusy(i);
  return nullptr;
}
t_RtkState SendRnr(t_RtkObject* pp_Obj) { return LocalBusy(pp_Obj, 0); }
t_RtkState SendRr(t_RtkObject* pp_Obj) { return LocalBusy(pp_Obj, 1); }

// The RLC uplink sent (or flushed) one of the entity's frames.
t_RtkState SendReport(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_lle_SendReportInd*>(llc_BodyOf(pp_Obj, sizeof(t_lle_SendReportInd)));
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  const u8 cls = ll_JobClass(r->a_Ctrl[0]);
  if (cls == LL_JOB_I || cls == LL_JOB_S) {
    ll04_SendReport(i, r->a_Ctrl);
    return nullptr;
  }
  if (cls != LL_JOB_U) return nullptr;
  // On the uplink a C/R bit of 0 marks a command, so an XID command and an XID response can be
  // told apart although they share a control octet.
  const bool command = (r->v_Addr & LL_ADDR_CR) == 0;
  // Without the P/F bit the octet can be compared with the constants: a sent 0xFB becomes 0xEB, an
  // XID.
  const u8 m = static_cast<u8>(r->a_Ctrl[0] & ~LL_CTRL_PF);
  u8* state = nullptr;
  if (m == LL_CTRL_SABM && command) state = &e.v_SABMCmdState;
  if (m == LL_CTRL_XID && command) state = &e.v_XIDCmdState;
  if (state != nullptr) {
    // T200 starts only now, so the time the command spent in the RLC queue does not use up the
    // peer's answering time. v_Sent is not consulted: a flushed command starts the timer too and
    // is repeated when it expires.
    if (*state == LL_CMD_SEND) {
      *state = LL_CMD_WAIT;
      e.v_T200Pending = true;
      ll_StartTimer(i, LL_T200_EXP);
    } else if (*state != LL_CMD_IDLE) {
      llc_Report(LL_ERR_STATE | 0x0100);
    }
    return nullptr;
  }
  // With the response on its way the exchange is over for the handset. Exchanges that SNDCP still
  // has to answer are in WAIT and are not touched.
  if (m == LL_CTRL_XID && e.v_XIDRspState == LL_CMD_SEND) {
    e.v_XIDRspState = LL_CMD_IDLE;
    TakeHeldN201U(e);  // a lowered N201-U holds once the response that carries it is sent
  }
  return nullptr;
}

// ---- SNDCP's unit data -----------------------------------------------------------------------
t_RtkState UnitDataReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_ll_UnitDataReq*>(llc_BodyOf(pp_Obj, sizeof(t_ll_UnitDataReq)));
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  u8* b = r->p_FramePtr;
  if (b == nullptr) return nullptr;
  const u8 o = b[8];
  // The N-PDU needs 12 octets for the RLC's header and 3 for the UI header before it, so an offset
  // below 15 is refused, as is an N-PDU longer than the N201-U in force.
  if (o < RLU_FRAME_HEADER_SIZE + LL_UI_HEADER_SIZE || r->v_L3PDULgth > e.a_Param[LL_XID_N201_U]) {
    llc_Report(LLM_ERR_BAD_REQUEST);
    RtkReleaseMemory(b);
    return nullptr;
  }
  // Both sides must agree: LLC management has ciphering of UI frames on, and SNDCP asks for it
  // with this N-PDU.
  const bool ec = v_llm_CipherUIFrame != 0 && r->v_Ciphering == LL_CIPHER_USED;
  const bool pm = r->v_ProtectedMode == LL_PROTECTED_UI;
  // The header is written directly in front of the N-PDU, so nothing is copied. It has to be there
  // before the frame job runs over the frame.
  u8* f = b + o - LL_UI_HEADER_SIZE;
  ll_WriteUIHeader(f, a_ll_Sapi[i], e.v_VU, ec, pm);
  llc_UIUplinkJob(f, a_ll_Sapi[i], r->v_L3PDULgth, ec, pm, e.v_VU, e.v_OC_UI_Up);
  // An N-PDU of 500 octets gives a frame of 3 + 500 + 3 = 506.
  const u16 length = static_cast<u16>(r->v_L3PDULgth + LL_UI_HEADER_SIZE + LL_FCS_SIZE);
  // The offset handed on now points to the address octet, no longer to the N-PDU; ll01_16DataCnf
  // relies on octet 8 to find the address again.
  llm02_03FillFrameHeader(b, length, static_cast<u8>(o - LL_UI_HEADER_SIZE));
  // Advanced only after the job, which needs this frame's own number and counter. After 511 V(U)
  // returns to 0 and the counter grows by 512, so their sum keeps rising and the ciphering input
  // does not repeat.
  e.v_VU = static_cast<u16>((e.v_VU + 1) % LL_SEQ_MOD);
  if (e.v_VU == 0) e.v_OC_UI_Up += LL_SEQ_MOD;
  const bool ack = r->v_RLCMode == LL_RLC_ACK_MODE;
  // During a suspension the frame is already numbered and ciphered when it is handed over with
  // s_Held, so on resumption it needs no further work.
  llc_SendToRlc(ll_Me(i), b, length, a_ll_Sapi[i], r->v_RadioPriority, r->v_PeakThPut, kCause, 1, ack,
                e.v_Suspend != 0 ? &e.s_Held : nullptr);
  return nullptr;
}

// An N-PDU for acknowledged operation while none is established: its buffer goes.
t_RtkState DataReqNotEstablished(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_ll_DataReq*>(llc_BodyOf(pp_Obj, sizeof(t_ll_DataReq)));
  if (r != nullptr && r->p_FramePtr != nullptr) dmm0_5ReleaseMemory(r->p_FramePtr);
  return nullptr;
}

t_RtkState DataReqAbm(t_RtkObject* pp_Obj) {
  if (llc_BodyOf(pp_Obj, sizeof(t_ll_DataReq)) == nullptr) return nullptr;
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  RtkLinkMemory(m);  // kept in its send slot until acknowledged
  ll04_01DataReq(InstanceOf(pp_Obj), m);
  return nullptr;
}

// Rows bound to this swallow late timer expiries and requests without effect in that state, which
// would otherwise be reported by Unexpected.
t_RtkState Ignore(t_RtkObject*) { return nullptr; }

// ---- XID ------------------------------------------------------------------------------------------
// Sends the XID or SABM command (P 1) with SNDCP's block (none: LL_NO_L3_XID) and the handset's
// proposal; false when there is nothing to send.
bool SendCommand(u8 vp_I, u8 vp_Ctrl, const u8* pp_L3, u8 vp_L3, bool vp_AlwaysL3) {
  LlEntity& e = a_ll_Entity[vp_I];
  u8 info[LL_UCMD_MAX];
  u16 n = 0;
  if (vp_L3 != LL_NO_L3_XID) {
    n = ll_AddL3Parameter(pp_L3, vp_L3, info);
  } else if (vp_AlwaysL3) {
    n = ll_AddL3Parameter(nullptr, 0, info);
  }
  // Only parameters whose current value differs from the handset's maximum are listed, so this may
  // add nothing.
  n = static_cast<u16>(n + ll02_12NegociateParamConfig(e.a_Param, info + n));
  // An XID command without any field would ask nothing and is not sent; a SABM has a meaning of
  // its own and goes out even when empty.
  if (n == 0 && vp_Ctrl == LL_CTRL_XID) return false;
  ll_SendU(vp_I, true, static_cast<u8>(vp_Ctrl | LL_CTRL_PF), info, n);
  return true;
}

t_RtkState XidReq(t_RtkObject* pp_Obj) {
  const t_ll_EstablishReq* r = L3Request(pp_Obj);
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  if (e.v_PollExchange != kPollIdle) return nullptr;  // an exchange is under way
  if (e.v_XIDCmdState != LL_CMD_IDLE) {
    llc_Report(LL_ERR_STATE | 0x0200);
    return nullptr;
  }
  // The handset's own command takes over: an answer still owed to the peer and a lowered N201-U
  // waiting for it are given up.
  e.v_XIDRspState = LL_CMD_IDLE;
  e.v_NewN201UValue = LL_NONE;
  e.v_Retx = 0;
  // Remembered because the response must match: XidInd accepts it only if it has a layer-3 field
  // exactly when the command came from layer 3.
  e.v_XIDCmdType = r->v_L3XIDLgth == LL_NO_L3_XID ? LL_L2_INITIATED : LL_L3_INITIATED;
  // When the parameters are already at the handset's maximum and SNDCP has no block, the
  // confirmation comes at once and no exchange is opened.
  if (!SendCommand(i, LL_CTRL_XID, r->a_L3XID, r->v_L3XIDLgth, false)) {
    ToSnParams(i, LL_XID_CNF, nullptr, LL_XID_NONE);  // nothing to negotiate
    return nullptr;
  }
  e.v_PollExchange = kPollWait;
  // Set after the sending is early enough, as the RLC's report reaches this process as a separate
  // message.
  e.v_XIDCmdState = LL_CMD_SEND;
  return nullptr;
}

// The information of an XID response or UA: the prepared answer, then SNDCP's block (none:
// LL_NO_L3_XID); its octets.
u16 AnswerInfo(const LlEntity& e, const u8* pp_L3, u8 vp_L3, u8* pp_Info) {
  // Layer-2 fields come first, then SNDCP's block. pp_Info must have room for both, up to 52
  // octets of prepared answer plus the layer-3 field.
  u16 n = 0;
  if (e.v_L2XIDBlockLgth != 0xFF) {
    std::memcpy(pp_Info, e.a_L2XIDBlock, e.v_L2XIDBlockLgth);
    n = e.v_L2XIDBlockLgth;
  }
  if (vp_L3 != LL_NO_L3_XID) n = static_cast<u16>(n + ll_AddL3Parameter(pp_L3, vp_L3, pp_Info + n));
  return n;
}

// Sends the XID response with the prepared answer and SNDCP's block.
void SendXidResponse(u8 vp_I, const u8* pp_L3, u8 vp_L3) {
  LlEntity& e = a_ll_Entity[vp_I];
  u8 info[LL_UCMD_MAX];
  const u16 n = AnswerInfo(e, pp_L3, vp_L3, info);
  // SendReport takes this back to idle when the RLC reports the frame, and puts a lowered N201-U
  // into force at that moment.
  e.v_XIDRspState = LL_CMD_SEND;
  ll_SendU(vp_I, false, LL_CTRL_XID | LL_CTRL_PF, info, n);
}

t_RtkState XidRsp(t_RtkObject* pp_Obj) {
  const t_ll_EstablishReq* r = L3Request(pp_Obj);
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  if (a_ll_Entity[i].v_XIDRspState != LL_CMD_WAIT) {
    llc_Report(LL_ERR_STATE | 0x0300);  // no XID indication awaits an answer
    return nullptr;
  }
  SendXidResponse(i, r->a_L3XID, r->v_L3XIDLgth);
  return nullptr;
}

// The reset of 44.064 8.8.1 for an XID command with Reset.
void XidReset(u8 vp_I) {
  // Unlike DropEverything, this keeps the negotiated parameters. XidInd calls it first and applies
  // the received list afterwards, so the new values are not lost in the reset.
  LlEntity& e = a_ll_Entity[vp_I];
  ll04_26ResetABMMode(vp_I);
  InitUI(e);
  ll_ToLlm(vp_I, LLE_RESET_IND, 0);
  const t_ll_ResetInd r{0, 0, a_ll_Sapi[vp_I]};
  ll_ToSn(vp_I, LL_RESET_IND, &r, sizeof r);
  IdleExchanges(e);
  StopT200(vp_I);
}

// A received XID frame (information `pp_Info`, `vp_Info` octets); the next state or null.
t_RtkState XidInd(u8 vp_I, const t_ll_FrameDescription& d, const u8* pp_Info, u16 vp_Info) {
  LlEntity& e = a_ll_Entity[vp_I];
  const bool abm = StateOf(vp_I) == s_ll_ABM;
  t_ll_XidContext c{d.v_CmdRsp != 0, true, abm, false, e.a_Param, kDefaults[vp_I], v_llm_IOV_UI};
  t_ll_XidResult x;
  const bool valid = ll02_02AnalyseXID(pp_Info, vp_Info, c, &x);
  // This points into the received frame, which Frame releases after the return; ToSnParams copies
  // the block, so SNDCP never depends on that buffer.
  const u8* l3 = x.v_L3Lgth != LL_XID_NONE ? pp_Info + x.v_L3Offset : nullptr;
  if (d.v_CmdRsp == 0) {  // a response to the handset's command
    if (!valid) {
      // T200 goes on running and the command may be repeated. The flag only changes the cause
      // SNDCP gets if the retries run out: LL_INVALID_XID_RSP instead of LL_NO_PEER_RSP.
      e.v_InvalidXIDRsp = true;
      return nullptr;
    }
    if (e.v_XIDCmdState == LL_CMD_IDLE) {
      llc_Report(LL_ERR_STATE | 0x0400);
      return nullptr;
    }
    const bool l3cmd = e.v_XIDCmdType == LL_L3_INITIATED;
    if (l3cmd != (l3 != nullptr)) return nullptr;  // not the answer to this command
    StopT200(vp_I);
    IdleExchanges(e);
    Apply(e, x);
    // The peer has answered, so both sides agree and a smaller N201-U need not wait any longer.
    TakeHeldN201U(e);
    ToSnParams(vp_I, LL_XID_CNF, l3, x.v_L3Lgth);
    return nullptr;
  }
  if (!valid) return nullptr;  // an invalid command is not answered
  if (x.v_Reset) {
    XidReset(vp_I);
    if (l3 != nullptr) llc_Report(LL_ERR_STATE | 0x0600);  // layer-3 parameters with Reset: ignored
    Apply(e, x);
    KeepAnswer(e, x);
    // A length of 0 means there is nothing to answer; the marker 0xFF still passes and sends a
    // response with an empty information field.
    if (e.v_L2XIDBlockLgth != 0) SendXidResponse(vp_I, nullptr, LL_NO_L3_XID);
    return s_ll_ADM;
  }
  // While the handset's own command is open, the network's is dropped before any of its parameters
  // are applied.
  if (e.v_XIDCmdState != LL_CMD_IDLE) {
    if (e.v_XIDCmdType == LL_L2_INITIATED) llc_Report(LL_ERR_STATE | 0x0700);  // a collision: the own one holds
    return nullptr;
  }
  const bool lowered = x.a_Work[LL_XID_N201_U] < e.a_Param[LL_XID_N201_U];
  Apply(e, x);
  KeepAnswer(e, x);
  if (l3 != nullptr) {
    // The network repeated its command before SNDCP answered the first; a second indication would
    // ask for a second answer.
    if (e.v_XIDRspState == LL_CMD_WAIT) return nullptr;
    e.v_XIDRspState = LL_CMD_WAIT;
    ToSnParams(vp_I, LL_XID_IND, l3, x.v_L3Lgth);
    return nullptr;
  }
  // Without a layer-3 field SNDCP is told of new sizes only. If N201-U falls from 500 to 400, the
  // response waits for XidRsp; if it rises from 500 to 520, the response goes out at once below.
  if (x.v_NewN201UorI) {
    ToSnParams(vp_I, LL_XID_IND, nullptr, LL_XID_NONE);
    if (lowered) {
      e.v_XIDRspState = LL_CMD_WAIT;  // SNDCP answers before the smaller size is agreed
      return nullptr;
    }
  }
  if (e.v_L2XIDBlockLgth != 0) SendXidResponse(vp_I, nullptr, LL_NO_L3_XID);
  return nullptr;
}

// T200 in ADM or ABM: the XID command again, or the exchange given up.
// T200 with the command of `pp_State` waiting: the stored command again while N200 allows (true),
// else the exchange given up (false; `pp_Cause` the cause for SNDCP, LLC management told `vp_Status`).
bool RetryCommand(u8 vp_I, u8* pp_State, u32 vp_Err, u8 vp_Status, u8* pp_Cause) {
  LlEntity& e = a_ll_Entity[vp_I];
  e.v_T200Pending = false;
  // No command is waiting for an answer, so this expiry only gets reported; true tells the caller
  // to leave the state alone.
  if (*pp_State != LL_CMD_WAIT) {
    llc_Report(vp_Err);
    return true;
  }
  // With N200 at 3, the command is sent once and repeated three times; the fourth expiry gives up.
  // Back in SEND, T200 starts again with the RLC's report of the repeated frame.
  if (e.v_Retx < e.a_Param[LL_XID_N200]) {
    ++e.v_Retx;
    *pp_State = LL_CMD_SEND;
    ll_SendU(vp_I, true, 0, nullptr, 0);  // the stored command
    return true;
  }
  *pp_Cause = e.v_InvalidXIDRsp ? LL_INVALID_XID_RSP : LL_NO_PEER_RSP;
  // The cause is taken before this call, because it clears v_InvalidXIDRsp.
  IdleExchanges(e);
  e.v_Retx = 0;
  ll_ToLlm(vp_I, LLE_STATUS_IND, vp_Status);
  return false;
}

t_RtkState T200Xid(t_RtkObject* pp_Obj) {
  const u8 i = InstanceOf(pp_Obj);
  u8 cause = 0;
  if (RetryCommand(i, &a_ll_Entity[i].v_XIDCmdState, LL_ERR_STATE | 0x0800, LL_NO_RSP_TO_XID, &cause)) return nullptr;
  // Outside acknowledged operation a failed negotiation is only a status for SNDCP; in ABM it ends
  // the link and returns the entity to ADM.
  if (StateOf(i) != s_ll_ABM) {
    ReleaseInd(i, LL_STATUS_IND, cause);
    return nullptr;
  }
  ReleaseInd(i, LL_RELEASE_IND, cause);
  ll04_26ResetABMMode(i);
  return s_ll_ADM;
}

// ---- Establishment and release ----------------------------------------------------------------
t_RtkState EstablishReq(t_RtkObject* pp_Obj) {
  const t_ll_EstablishReq* r = L3Request(pp_Obj);
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  if (e.v_PollExchange != kPollIdle) return nullptr;
  if (e.v_XIDCmdState != LL_CMD_IDLE) {
    llc_Report(LL_ERR_STATE | 0x0900);
    return nullptr;
  }
  e.v_XIDRspState = LL_CMD_IDLE;
  e.v_NewN201UValue = LL_NONE;
  e.v_Retx = 0;
  e.v_SABMCmdType = LL_L3_INITIATED;
  e.v_PollExchange = kPollWait;
  e.v_SABMCmdState = LL_CMD_SEND;
  e.v_DISCReceived = false;
  // LL_NO_L3_XID is turned into length 0, so a SABM asked for by SNDCP always has a layer-3 field,
  // even an empty one. UaInd counts on this: it takes the UA as the answer only if that has the
  // field too.
  SendCommand(i, LL_CTRL_SABM, r->a_L3XID, r->v_L3XIDLgth == LL_NO_L3_XID ? 0 : r->v_L3XIDLgth, true);
  return s_ll_LocalEstablish;
}

t_RtkState T200Sabm(t_RtkObject* pp_Obj) {
  const u8 i = InstanceOf(pp_Obj);
  u8 cause = 0;
  if (RetryCommand(i, &a_ll_Entity[i].v_SABMCmdState, LL_ERR_STATE | 0x0A00, LL_NO_RSP_TO_SABM, &cause)) return nullptr;
  ReleaseInd(i, LL_RELEASE_IND, cause);
  ll04_26ResetABMMode(i);
  return s_ll_ADM;
}

// A UA with F 1 in LocalEstablish.
t_RtkState UaInd(u8 vp_I, const u8* pp_Info, u16 vp_Info) {
  LlEntity& e = a_ll_Entity[vp_I];
  e.v_RemoteReceiverReady = 1;
  t_ll_XidContext c{false, false, false, false, e.a_Param, kDefaults[vp_I], v_llm_IOV_UI};
  t_ll_XidResult x;
  if (!ll02_02AnalyseXID(pp_Info, vp_Info, c, &x)) {
    e.v_InvalidXIDRsp = true;  // T200 runs on
    return nullptr;
  }
  const u8* l3 = x.v_L3Lgth != LL_XID_NONE ? pp_Info + x.v_L3Offset : nullptr;
  // Returning here leaves SABM state and T200 as they are, so the wait for the right UA continues.
  if ((e.v_SABMCmdType == LL_L3_INITIATED) != (l3 != nullptr)) return nullptr;  // not the answer to this SABM
  StopT200(vp_I);
  e.v_PollExchange = kPollIdle;
  e.v_SABMCmdState = LL_CMD_IDLE;
  Apply(e, x);
  // After a re-establishment by LLC, SNDCP has to respond first. The entity stays in
  // LocalEstablish with the SABM idle, which is what EstablishRspLocal checks, and a lowered
  // N201-U stays held until then.
  if (e.v_SABMCmdType == LL_L2_INITIATED) {
    ToSnParams(vp_I, LL_ESTABLISH_IND, nullptr, LL_XID_NONE);  // ABM once SNDCP answers
    return nullptr;
  }
  TakeHeldN201U(e);
  ToSnParams(vp_I, LL_ESTABLISH_CNF, l3, x.v_L3Lgth);
  e.v_InvalidXIDRsp = false;
  // Started last, so that acknowledged operation begins with the agreed parameters in force.
  ll04_14InitABM(vp_I);
  return s_ll_ABM;
}

// A SABM of the network (ADM, LocalEstablish, ABM).
t_RtkState SabmInd(u8 vp_I, const u8* pp_Info, u16 vp_Info) {
  LlEntity& e = a_ll_Entity[vp_I];
  const t_RtkState now = StateOf(vp_I);
  t_ll_XidContext c{true, false, now == s_ll_ABM, false, e.a_Param, kDefaults[vp_I], v_llm_IOV_UI};
  t_ll_XidResult x;
  if (!ll02_02AnalyseXID(pp_Info, vp_Info, c, &x)) return nullptr;
  const u8* l3 = x.v_L3Lgth != LL_XID_NONE ? pp_Info + x.v_L3Offset : nullptr;
  e.v_RemoteReceiverReady = 1;
  if (now == s_ll_LocalEstablish) {
    // A collision: the own layer-3 SABM holds; a layer-2 one gives way to a layer-3 SABM.
    if (e.v_SABMCmdType == LL_L3_INITIATED || l3 == nullptr) return nullptr;
    StopT200(vp_I);
    e.v_PollExchange = kPollIdle;
    e.v_SABMCmdState = LL_CMD_IDLE;
  } else if (e.v_XIDCmdState != LL_CMD_IDLE) {
    StopT200(vp_I);
    e.v_PollExchange = kPollIdle;
    e.v_XIDCmdState = LL_CMD_IDLE;
  }
  // The parameters and the prepared answer are kept in the record, since the UA goes out only when
  // SNDCP accepts, in EstablishRspRemote.
  Apply(e, x);
  KeepAnswer(e, x);
  // A SABM without a layer-3 field is a re-establishment by the peer's LLC rather than by its
  // SNDCP, which LLC management is told.
  if (l3 == nullptr) ll_ToLlm(vp_I, LLE_STATUS_IND, LL_REESTABLISH);
  ToSnParams(vp_I, LL_ESTABLISH_IND, l3, x.v_L3Lgth);
  return s_ll_RemoteEstablish;
}

// SNDCP accepts the network's SABM: UA F 1 with the prepared answer and its block.
t_RtkState EstablishRspRemote(t_RtkObject* pp_Obj) {
  const t_ll_EstablishReq* r = L3Request(pp_Obj);
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  u8 info[LL_UCMD_MAX];
  const u16 n = AnswerInfo(e, r->a_L3XID, r->v_L3XIDLgth, info);
  ll_SendU(i, false, LL_CTRL_UA | LL_CTRL_PF, info, n);
  // Here the smaller size applies as soon as the UA is handed over; SendReport does this for XID
  // responses only.
  TakeHeldN201U(e);
  ll04_14InitABM(i);
  return s_ll_ABM;
}

// SNDCP's answer to the indication of a re-establishment by LLC (LocalEstablish).
t_RtkState EstablishRspLocal(t_RtkObject* pp_Obj) {
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  if (e.v_SABMCmdState != LL_CMD_IDLE) return nullptr;  // the UA is still awaited
  TakeHeldN201U(e);
  ll04_14InitABM(i);
  return s_ll_ABM;
}

t_RtkState ReleaseReq(t_RtkObject* pp_Obj) {
  ll04_26ResetABMMode(InstanceOf(pp_Obj));
  return s_ll_ADM;
}

// ---- Timers of acknowledged operation ----------------------------------------------------------
t_RtkState T200Abm(t_RtkObject* pp_Obj) { return T200Xid(pp_Obj); }
// False means acknowledged operation cannot go on, so the entity leaves ABM for LocalEstablish.
t_RtkState T201Exp(t_RtkObject* pp_Obj) { return ll04_05T201Exp(InstanceOf(pp_Obj)) ? nullptr : s_ll_LocalEstablish; }
t_RtkState WaitExp(t_RtkObject* pp_Obj) {
  ll04_WaitExp(InstanceOf(pp_Obj));
  return nullptr;
}

// ---- Downlink frames -----------------------------------------------------------------------------
t_RtkState Frame(t_RtkObject* pp_Obj, bool vp_AckRlc) {
  // This function owns the frame's block. Each way out has to release it exactly once, except
  // where it passes on: to ll04_Frame in acknowledged operation and to SNDCP with a delivered UI
  // frame.
  auto* d = static_cast<t_rld_GrrDataInd*>(llc_BodyOf(pp_Obj, sizeof(t_rld_GrrDataInd)));
  if (d == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  const u8 sapi = a_ll_Sapi[i];
  u8* f = d->p_LlcFramePtr + d->v_PduOffset;
  const u16 n = d->v_PduLength;
  const u8 tlli = llm02_15CheckTLLIValidity(d->v_Tlli);
  const t_RtkState now = StateOf(i);
  const bool abm = now == s_ll_ABM;
  // Frames for any other TLLI are dropped first, as the value also serves as index into
  // a_llm_TLLIContext further down.
  if (tlli > LL_TLLI_NEW) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  v_llm_TLLIIndex = tlli;
  t_ll_FrameDescription desc;
  const u8 type = llm01_14AnalyseDownlinkFrameType(f, n, static_cast<u16>(e.a_Param[LL_XID_N201_I]),
                                                   static_cast<u16>(e.a_Param[LL_XID_N201_U]), &desc);
  // A malformed frame may be answered with an FRMR, which carries V(S) and V(R) only in ABM and
  // zeros otherwise. If one was sent in ABM, the link is also set up anew.
  if (!ll_IsFrameType(type)) {
    const bool frmr = llc_AnswerMalformed(ll_Me(i), sapi, f, n, type, desc, kCause, abm, abm ? e.s_Ack.v_VS : 0,
                                          abm ? e.s_Ack.v_VR : 0);
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    if (!frmr) return nullptr;
    ll_ToLlm(i, LLE_STATUS_IND, LL_FRMR);
    if (!abm) return nullptr;
    ll05_01ReEstablish(i);
    return s_ll_LocalEstablish;
  }
  // Frames that came over unacknowledged RLC mode may only be UI or XID frames.
  if (!vp_AckRlc && type != LL_UI_FRAME && type != LL_XID_FRAME) {
    llc_Report(LL_ERR_UNACK_TYPE);
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  // Dropped before the frame job and the window, so V(UR) and the overflow counter stay as if the
  // frame had never arrived.
  if (type == LL_UI_FRAME && e.v_LocalReceiverReady == 0) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);  // the data path is congested
    return nullptr;
  }
  if (type <= LL_SACK_FRAME) {
    // The frame job runs here without deciphering, just to check the FCS, so that a damaged frame
    // does not provoke a DM.
    if (!abm) {
      // No acknowledged operation is established: DM F 0 from ADM (44.064 8.5.1).
      if (now == s_ll_ADM && llc_DownlinkJob(f, n, type, desc, false, sapi, 0))
        llc_SendUResponse(ll_Me(i), sapi, LL_CTRL_DM, nullptr, 0, kCause);
      dmm0_5ReleaseMemory(d->p_LlcFramePtr);
      return nullptr;
    }
    const bool iframe = (type & 1) == 0;
    const bool decipher = iframe && v_llm_CipherIFrame != 0 && a_llm_TLLIContext[tlli].v_CipheringAlgo != 0;
    // The counter for this frame is worked out aside and kept only once the FCS is right. A
    // damaged N(S) would otherwise shift the counter and spoil the deciphering of later frames.
    u32 store = e.s_Ack.v_OC_I_Dn;
    const u32 oc = iframe ? ll02_11UpdateOC_I_Dn(i, desc.v_SndSequenceNb, &store) : 0;
    if (!llc_DownlinkJob(f, n, type, desc, decipher, sapi, oc, e.a_Param[LL_XID_IOV_I])) {
      dmm0_5ReleaseMemory(d->p_LlcFramePtr);
      return nullptr;
    }
    e.s_Ack.v_OC_I_Dn = store;
    // The block goes over to ll04_Frame, hence no release here. False means that the link must be
    // established again.
    return ll04_Frame(i, type, desc, d->v_Tlli, d->p_LlcFramePtr, d->v_PduOffset, static_cast<u16>(n - LL_FCS_SIZE),
                      decipher)
               ? nullptr
               : s_ll_LocalEstablish;
  }
  const bool decipher = llc_Deciphers(type, desc, tlli);
  u32 store = e.s_Rcv.v_OC_Dn;
  const u32 oc = llc_DownlinkOC(type, desc, e.s_Rcv, &store);
  // Everything after this point may rely on a frame with a correct FCS.
  if (!llc_DownlinkJob(f, n, type, desc, decipher, sapi, oc)) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  // U frames have one address and one control octet, so a frame of 10 octets leaves 10 - 2 - 3 = 5
  // of information. The UI case does not use this, as its header has 3 octets.
  const u8* info = f + 2;
  const u16 info_lgth = static_cast<u16>(n - 2 - LL_FCS_SIZE);
  const u8 pf = desc.v_PollFinal != 0 ? LL_CTRL_PF : 0;
  t_RtkState next = nullptr;
  switch (type) {
    case LL_UI_FRAME: {
      e.s_Rcv.v_OC_Dn = store;
      // A duplicate leaves the switch and has its block released below, as does a frame for which
      // no message can be had.
      if (!ll_TakeUI(&e.s_Rcv, desc.v_SndSequenceNb)) break;
      t_MsgHeader* m = llc_NewMsg(ll_Me(i), Rtk_Identity(0, PROCESS_SN), LL_UNITDATA_IND, sizeof(t_ll_UnitDataInd));
      if (m == nullptr) break;
      auto* ind = static_cast<t_ll_UnitDataInd*>(llc_Body(m));
      ind->v_TLLI = d->v_Tlli;
      ind->p_FramePtr = d->p_LlcFramePtr;
      // A frame of 506 octets holds an N-PDU of 500, starting 3 octets after the address.
      ind->v_L3PDULgth = static_cast<u16>(n - LL_FCS_SIZE - LL_UI_HEADER_SIZE);
      ind->v_PDUOffset = static_cast<u8>(d->v_PduOffset + LL_UI_HEADER_SIZE);
      ind->v_SAPI = sapi;
      ind->v_Ciphering = decipher ? LL_CIPHER_USED : LL_CIPHER_NOT_USED;
      Rtk05_10SendFilledMsgToProcess(m);
      // SNDCP now owns the block, so this returns past the common release at the end.
      return nullptr;
    }
    case LL_DISC_FRAME:
      if (now == s_ll_ADM) {
        llc_SendUResponse(ll_Me(i), sapi, static_cast<u8>(LL_CTRL_DM | pf), nullptr, 0, kCause);
      } else if (abm) {
        StopT200(i);
        ReleaseInd(i, LL_RELEASE_IND, LL_NORMAL_RELEASE);
        llc_SendUResponse(ll_Me(i), sapi, LL_CTRL_UA | LL_CTRL_PF, nullptr, 0, kCause);
        ll04_26ResetABMMode(i);
        next = s_ll_ADM;
      } else if (now == s_ll_LocalEstablish) {
        StopT200(i);
        // Remembered so that a DM ending this attempt is reported to SNDCP as a normal release
        // rather than as LL_DM_RCV.
        e.v_DISCReceived = true;
        llc_SendUResponse(ll_Me(i), sapi, LL_CTRL_DM | LL_CTRL_PF, nullptr, 0, kCause);
      } else {
        llc_Report(LL_ERR_UNEXPECTED | 0x0200);
      }
      break;
    case LL_DM_FRAME:
      // F 1 makes the DM the refusal of the handset's SABM. In ABM a DM with F 0 says that the
      // peer has lost the link, which starts a re-establishment.
      if (now == s_ll_LocalEstablish && pf != 0) {
        e.v_PollExchange = kPollIdle;
        e.v_SABMCmdState = LL_CMD_IDLE;
        StopT200(i);
        ReleaseInd(i, LL_RELEASE_IND, e.v_DISCReceived ? LL_NORMAL_RELEASE : LL_DM_RCV);
        e.v_DISCReceived = false;
        ll04_26ResetABMMode(i);
        next = s_ll_ADM;
      } else if (abm && pf == 0) {
        ll05_01ReEstablish(i);
        next = s_ll_LocalEstablish;
      }
      break;
    case LL_UA_FRAME:
      // The state alone is not enough: after a re-establishment by LLC the entity waits in
      // LocalEstablish for SNDCP with the SABM already answered, and a further UA then counts as
      // unsolicited.
      if (now == s_ll_LocalEstablish && pf != 0 && e.v_SABMCmdState != LL_CMD_IDLE) {
        next = UaInd(i, info, info_lgth);
      } else {
        ll_ToLlm(i, LLE_STATUS_IND, LL_UNSOLICITED_UA);
      }
      break;
    case LL_SABM_FRAME:
      // In RemoteEstablish SNDCP already has an indication to answer, so a repeated SABM is only
      // reported.
      if (now == s_ll_RemoteEstablish || now == s_ll_TLLIUnassigned) {
        llc_Report(LL_ERR_UNEXPECTED | 0x0300);
      } else {
        next = SabmInd(i, info, info_lgth);
      }
      break;
    case LL_FRMR_FRAME:
      ll_ToLlm(i, LLE_STATUS_IND, LL_FRMR);
      break;
    case LL_XID_FRAME:
      if (now == s_ll_RemoteEstablish || now == s_ll_TLLIUnassigned) {
        llc_Report(LL_ERR_UNEXPECTED | 0x0400);
      } else {
        next = XidInd(i, desc, info, info_lgth);
      }
      break;
    default:
      break;
  }
  dmm0_5ReleaseMemory(d->p_LlcFramePtr);
  return next;
}

t_RtkState DataInd(t_RtkObject* pp_Obj) { return Frame(pp_Obj, true); }
t_RtkState UnitDataInd(t_RtkObject* pp_Obj) { return Frame(pp_Obj, false); }

t_RtkState Unexpected(t_RtkObject* pp_Obj) {
  llc_Report(LL_ERR_UNEXPECTED);
  // An N-PDU handed over in a state that takes none carries its buffer along.
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
    // Both requests share one layout, so a single cast serves for either. The length is checked
    // first, so that the pointer is not read from beyond a short message.
    if ((m->v_OperationType == LL_DATA_REQ || m->v_OperationType == LL_UNITDATA_REQ) &&
        m->v_Length >= sizeof(t_MsgHeader) + sizeof(t_ll_DataReq)) {
      const auto* r = static_cast<const t_ll_DataReq*>(llc_Body(pp_Obj->u_ReceivedObj.p_Message));
      if (r->p_FramePtr != nullptr) dmm0_5ReleaseMemory(r->p_FramePtr);
    }
  }
  return nullptr;
}

}  // namespace

void ll_ToLlm(u8 vp_I, u16 vp_Op, u8 vp_Status) {
  // Only LLE_STATUS_IND has a body; for LLE_RESET_IND vp_Status is not used.
  const u16 size = vp_Op == LLE_STATUS_IND ? sizeof(t_lle_StatusInd) : 0;
  t_MsgHeader* m = llc_NewMsg(ll_Me(vp_I), LLM_ID, vp_Op, size);
  if (m == nullptr) return;
  if (size != 0) static_cast<t_lle_StatusInd*>(llc_Body(m))->v_LLMStatus = vp_Status;
  Rtk05_10SendFilledMsgToProcess(m);
}

void ll_ToSn(u8 vp_I, u16 vp_Op, const void* pp_Body, u16 vp_Size) {
  t_MsgHeader* m = llc_NewMsg(ll_Me(vp_I), Rtk_Identity(0, PROCESS_SN), vp_Op, vp_Size);
  if (m == nullptr) return;
  // The body is copied, so callers may pass a local structure.
  std::memcpy(llc_Body(m), pp_Body, vp_Size);
  Rtk05_10SendFilledMsgToProcess(m);
}

// T200 and T201 run the negotiated t x 100 ms (44.064 8.9.9), the wait timer 1 s; kernel ticks
// are 120/13 ms, rounded up, at least one.
void ll_StartTimer(u8 vp_I, u16 vp_Op) {
  // With a test card (any mode but normal operation) every I frame asks for an acknowledgement:
  // no wait for further N-PDUs.
  if (vp_Op == LL_WAIT_SNPDU_EXP && !lint04_02IsSimMode(LINT_SIM_NORMAL)) return;
  const u32 ms = vp_Op == LL_WAIT_SNPDU_EXP ? kWaitSnPduMs : a_ll_Entity[vp_I].a_Param[LL_XID_T200] * 100;
  // Adding 119 before the division rounds up: a T200 of 50 is 5000 ms, and (65000 + 119) / 120
  // gives 542 ticks, about 5003 ms.
  u32 ticks = (ms * 13 + 119) / 120;
  if (ticks == 0) ticks = 1;
  const t_TimerID id = Rtk_TimerId(ll_Me(vp_I), vp_Op);
  // A timer still running is stopped first, so the full time counts from now.
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_LL), ticks, RTK_TIMER_ONE_SHOT, 0);
}

void ll_StopTimer(u8 vp_I, u16 vp_Op) { RtkStopTimer(Rtk_TimerId(ll_Me(vp_I), vp_Op)); }

void ll_SendU(u8 vp_I, bool vp_Command, u8 vp_Ctrl, const u8* pp_Info, u16 vp_Info) {
  LlEntity& e = a_ll_Entity[vp_I];
  // Control octet 0 asks for the stored command. New commands are saved in a_UCmd with address,
  // control octet and information before they go out; responses are not, so answering the peer
  // leaves a command awaiting its T200 repetition intact.
  if (vp_Command && vp_Ctrl == 0) {
    // The stored command again (T200).
    if (e.v_UCmdLgth < 2) return;
    vp_Ctrl = e.a_UCmd[1];
    pp_Info = e.a_UCmd + 2;
    vp_Info = static_cast<u16>(e.v_UCmdLgth - 2);
  } else if (vp_Command) {
    if (vp_Info > LL_UCMD_MAX - 2) vp_Info = LL_UCMD_MAX - 2;
    e.a_UCmd[0] = a_ll_Sapi[vp_I];
    e.a_UCmd[1] = vp_Ctrl;
    if (vp_Info != 0) std::memmove(e.a_UCmd + 2, pp_Info, vp_Info);
    e.v_UCmdLgth = static_cast<u16>(2 + vp_Info);
    // Sent from the stored copy, so a repetition has the same content as the first attempt even if
    // it was shortened above.
    pp_Info = e.a_UCmd + 2;
  }
  llc_SendUFrame(ll_Me(vp_I), a_ll_Sapi[vp_I], vp_Command, vp_Ctrl, pp_Info, vp_Info, kCause, e.v_RadioPriority,
                 e.v_PeakThPut);
}

void ll05_01ReEstablish(u8 vp_I) {
  // The caller has to return s_ll_LocalEstablish itself, as only the record changes here. An
  // exchange still open is reported and then replaced by the SABM.
  LlEntity& e = a_ll_Entity[vp_I];
  e.v_Retx = 0;
  if (e.v_PollExchange != kPollIdle) llc_Report(LL_ERR_STATE | 0x0B00);
  StopT200(vp_I);
  e.v_PollExchange = kPollWait;
  e.v_XIDCmdState = LL_CMD_IDLE;
  // Marks the SABM as LLC's own: it has no layer-3 field, UaInd expects none in the UA, and SNDCP
  // gets an establish indication instead of a confirmation.
  e.v_SABMCmdType = LL_L2_INITIATED;
  e.v_SABMCmdState = LL_CMD_SEND;
  e.v_DISCReceived = false;
  // Both timers belong to the acknowledged operation that is being left.
  ll_StopTimer(vp_I, LL_T201_EXP);
  ll_StopTimer(vp_I, LL_WAIT_SNPDU_EXP);
  ll_ToLlm(vp_I, LLE_STATUS_IND, LL_REESTABLISH);
  SendCommand(vp_I, LL_CTRL_SABM, nullptr, LL_NO_L3_XID, false);
}

// ---- States ------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_ll_Common[] = {
    RTK_ROW(LL_UNITDATA_REQ, UnitDataReq, nullptr),
    RTK_ROW(GRR_UNITDATA_IND, UnitDataInd, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(GRR_DATA_IND, DataInd, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LLE_ASSIGN_REQ, AssignReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LLE_RESET_REQ, ResetReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LLE_SUSPEND_REQ, SuspendReq, nullptr),
    RTK_ROW(LLE_RESUME_REQ, ResumeReq, nullptr),
    RTK_ROW(LLE_SEND_RNR_REQ, SendRnr, nullptr),
    RTK_ROW(LLE_SEND_RR_REQ, SendRr, nullptr),
    RTK_ROW(LLE_SEND_REPORT_IND, SendReport, nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
// T200 can only stand for an XID command here. Operations not named go on to s_ll_Common, whose
// last row is Unexpected.
extern const t_OperationDescriptor s_ll_ADM[] = {
    RTK_ROW(LL_XID_REQ, XidReq, nullptr),
    RTK_ROW(LL_XID_RSP, XidRsp, nullptr),
    RTK_ROW(LL_ESTABLISH_REQ, EstablishReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_T200_EXP, T200Xid, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_DATA_REQ, DataReqNotEstablished, nullptr),
    RTK_ROW(LL_WAIT_SNPDU_EXP, Ignore, nullptr),
    RTK_ROW(LL_T201_EXP, Ignore, nullptr),
    RTK_ROW(LL_RELEASE_REQ, Ignore, nullptr),
    RTK_CONTINUE_ROW(s_ll_Common),
};
// T200 now stands for the SABM. LL_ESTABLISH_RSP is expected only after a re-establishment by LLC.
extern const t_OperationDescriptor s_ll_LocalEstablish[] = {
    RTK_ROW(LL_T200_EXP, T200Sabm, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_DATA_REQ, DataReqNotEstablished, nullptr),
    RTK_ROW(LL_ESTABLISH_RSP, EstablishRspLocal, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_WAIT_SNPDU_EXP, Ignore, nullptr),
    RTK_ROW(LL_T201_EXP, Ignore, nullptr),
    RTK_CONTINUE_ROW(s_ll_Common),
};
extern const t_OperationDescriptor s_ll_RemoteEstablish[] = {
    RTK_ROW(LL_ESTABLISH_REQ, EstablishReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_ESTABLISH_RSP, EstablishRspRemote, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_DATA_REQ, DataReqNotEstablished, nullptr),
    RTK_ROW(LL_XID_REQ, Ignore, nullptr),
    RTK_ROW(LL_WAIT_SNPDU_EXP, Ignore, nullptr),
    RTK_ROW(LL_T201_EXP, Ignore, nullptr),
    RTK_CONTINUE_ROW(s_ll_Common),
};
// The only state in which an N-PDU for acknowledged transfer is taken; the others release its
// buffer.
extern const t_OperationDescriptor s_ll_ABM[] = {
    RTK_ROW(LL_XID_REQ, XidReq, nullptr),
    RTK_ROW(LL_XID_RSP, XidRsp, nullptr),
    RTK_ROW(LL_ESTABLISH_REQ, EstablishReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_T200_EXP, T200Abm, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_DATA_REQ, DataReqAbm, nullptr),
    RTK_ROW(LL_WAIT_SNPDU_EXP, WaitExp, nullptr),
    RTK_ROW(LL_T201_EXP, T201Exp, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LL_RELEASE_REQ, ReleaseReq, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(s_ll_Common),
};
// Only the assignment takes its next state from the handler, so no received frame can move the
// entity out of this state.
extern const t_OperationDescriptor s_ll_TLLIUnassigned[] = {
    RTK_ROW(LLE_ASSIGN_REQ, AssignReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(GRR_UNITDATA_IND, UnitDataInd, nullptr),
    RTK_ROW(GRR_DATA_IND, DataInd, nullptr),
    RTK_ROW(LLE_SEND_RNR_REQ, SendRnr, nullptr),
    RTK_ROW(LLE_SEND_RR_REQ, SendRr, nullptr),
    RTK_ROW(LLE_SEND_REPORT_IND, SendReport, nullptr),
    RTK_ROW(LL_T200_EXP, Ignore, nullptr),
    RTK_ROW(LL_T201_EXP, Ignore, nullptr),
    RTK_ROW(LL_WAIT_SNPDU_EXP, Ignore, nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

// A SAPI without an entity also gives 0, the instance of SAPI 3, so callers have to pass a served
// one.
u8 ll01_17GetInstance(u8 vp_Sapi) {
  static constexpr u8 a_llm_SAPIToInstance[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3};
  return vp_Sapi < sizeof a_llm_SAPIToInstance ? a_llm_SAPIToInstance[vp_Sapi] : 0;
}

// This applies to the U frames of ll_SendU; UI frames use the priority and throughput given with
// each N-PDU.
void ll01_24SetQualityOfService(u8 vp_Sapi, u8 vp_RadioPriority, u8 vp_PeakThPut) {
  LlEntity& e = a_ll_Entity[ll01_17GetInstance(vp_Sapi)];
  e.v_RadioPriority = vp_RadioPriority;
  e.v_PeakThPut = vp_PeakThPut;
}

bool ll01_16DataCnf(u8 vp_Sapi, const u8* pp_Buffer, bool vp_Sent) {
  const u8* f = pp_Buffer + pp_Buffer[8];
  // Posted to the entity: its record is only ever changed in task 6, in order with its other inputs.
  t_MsgHeader* m = llc_NewMsg(Rtk_Identity(0, PROCESS_RLU), ll_Me(ll01_17GetInstance(vp_Sapi)), LLE_SEND_REPORT_IND,
                              sizeof(t_lle_SendReportInd));
  if (m != nullptr) {
    auto* r = static_cast<t_lle_SendReportInd*>(llc_Body(m));
    r->v_Sent = vp_Sent ? 1 : 0;
    r->v_Addr = f[0];
    // Three octets are copied whatever the type. For a U frame only the first is its control
    // field, and SendReport looks at no more than that.
    std::memcpy(r->a_Ctrl, f + 1, sizeof r->a_Ctrl);
    std::memcpy(r->a_NPdu, pp_Buffer, sizeof r->a_NPdu);
    Rtk05_10SendFilledMsgToProcess(m);
  }
  return ll_JobClass(f[1]) != LL_JOB_UI;  // UI frames stay queued with the RLC
}

void ll00_01InitProcess() {
  for (u8 i = 0; i < LL_NB_INSTANCES; ++i) {
    u8 id = 0;
    // The kernel must number the instances 0 to 3 in this order, since that number indexes
    // a_ll_Entity, a_ll_Sapi and kDefaults.
    if (Rtk05_3CreateProcessInstance(PROCESS_LL, &id) != RTK_OK || id != i) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD5000101);
      return;
    }
    LlEntity& e = a_ll_Entity[i];
    // Zeroing comes first, because the queue, the defaults and the settings that follow would be
    // wiped by it.
    std::memset(&e, 0, sizeof e);
    RtkInitQueue(&e.s_Held);
    Defaults(i);
    ll_InitUIRcv(&e.s_Rcv);
    e.v_LocalReceiverReady = e.v_RemoteReceiverReady = 1;
    e.v_RadioPriority = 1;
    e.v_PeakThPut = 1;
    // N201U takes any value other than LL_NONE for a size being held, so the marker is set
    // explicitly.
    e.v_NewN201UValue = LL_NONE;
  }
}
