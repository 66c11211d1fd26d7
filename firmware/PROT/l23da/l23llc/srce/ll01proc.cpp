// The link entities (process 14, task 6): one instance each for SNDCP's SAPIs 3, 5, 9 and 11.
// Assignment, reset, suspension, unacknowledged transfer of SNDCP's N-PDUs in UI frames and the
// answers to the frames of acknowledged operation while none is established (3GPP TS 44.064 6,
// 8.4, 8.5).
#include <cstring>

#include "din3def.h"
#include "dmm.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "llc_int.h"

namespace {

constexpr u8 kSapi[LL_NB_INSTANCES] = {3, 5, 9, 11};
constexpr u16 kN201UDefault = 500, kN201IDefault = 1503;
constexpr u8 kCause = 3;

struct LlEntity {
  u16 v_VU;
  u32 v_OC_UI_Up;
  t_ll_UIRcvState s_Rcv;
  u16 v_N201U, v_N201I;
  t_RtkQueue s_Held;  // RLC requests built while suspended
  u8 v_Suspend;
  u8 v_LocalReceiverReady;
  u8 v_PeakThPut, v_RadioPriority;
};
LlEntity a_ll_Entity[LL_NB_INSTANCES];

u8 InstanceOf(const t_RtkObject* pp_Obj) {
  const u8 i = Rtk_IdentityInstance(pp_Obj->u_ReceivedObj.p_Message->s_Receiver);
  return i < LL_NB_INSTANCES ? i : 0;
}
t_ProcessIdentity Me(u8 vp_I) { return Rtk_Identity(vp_I, PROCESS_LL); }

void InitUI(LlEntity& e) {
  e.v_VU = 0;
  e.v_OC_UI_Up = 0;
  ll_InitUIRcv(&e.s_Rcv);
  llc_FlushHeld(&e.s_Held);
}

void Defaults(LlEntity& e) {
  e.v_N201U = kN201UDefault;
  e.v_N201I = kN201IDefault;
}

void ToLlm(u8 vp_I, u16 vp_Op, u8 vp_Status) {
  const u16 size = vp_Op == LLE_STATUS_IND ? sizeof(t_lle_StatusInd) : 0;
  t_MsgHeader* m = llc_NewMsg(Me(vp_I), LLM_ID, vp_Op, size);
  if (m == nullptr) return;
  if (size != 0) static_cast<t_lle_StatusInd*>(llc_Body(m))->v_LLMStatus = vp_Status;
  Rtk05_10SendFilledMsgToProcess(m);
}

// ---- Management's requests -------------------------------------------------------------------
t_RtkState AssignReq(t_RtkObject* pp_Obj);
t_RtkState ResetReq(t_RtkObject* pp_Obj);

}  // namespace

extern const t_OperationDescriptor s_ll_ADM[];

namespace {

t_RtkState AssignReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_lle_AssignReq*>(llc_BodyOf(pp_Obj, sizeof(t_lle_AssignReq)));
  if (r == nullptr) return nullptr;
  LlEntity& e = a_ll_Entity[InstanceOf(pp_Obj)];
  t_RtkState now = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_LL, InstanceOf(pp_Obj), &now);
  if (r->v_AssignType == LL_ASSIGNMENT) {
    if (now != s_ll_TLLIUnassigned) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, LL_ERR_ASSIGN);
      return nullptr;
    }
    InitUI(e);
    e.v_Suspend = 0;
    return s_ll_ADM;
  }
  if (r->v_AssignType != LL_UNASSIGNMENT) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LL_ERR_ASSIGN | 0x02);
    return nullptr;
  }
  Defaults(e);
  InitUI(e);
  return s_ll_TLLIUnassigned;
}

t_RtkState ResetReq(t_RtkObject* pp_Obj) {
  LlEntity& e = a_ll_Entity[InstanceOf(pp_Obj)];
  InitUI(e);
  Defaults(e);
  return s_ll_ADM;
}

t_RtkState SuspendReq(t_RtkObject* pp_Obj) {
  LlEntity& e = a_ll_Entity[InstanceOf(pp_Obj)];
  if (e.v_Suspend != 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LL_ERR_SUSPEND);
    return nullptr;
  }
  e.v_Suspend = 1;
  return nullptr;
}

t_RtkState ResumeReq(t_RtkObject* pp_Obj) {
  LlEntity& e = a_ll_Entity[InstanceOf(pp_Obj)];
  if (e.v_Suspend == 0) return nullptr;
  e.v_Suspend = 0;
  llc_SendHeld(&e.s_Held);
  return nullptr;
}

t_RtkState SendRnr(t_RtkObject* pp_Obj) {
  a_ll_Entity[InstanceOf(pp_Obj)].v_LocalReceiverReady = 0;
  return nullptr;
}
t_RtkState SendRr(t_RtkObject* pp_Obj) {
  a_ll_Entity[InstanceOf(pp_Obj)].v_LocalReceiverReady = 1;
  return nullptr;
}
t_RtkState SendReport(t_RtkObject*) { return nullptr; }  // no acknowledged operation to account

// ---- SNDCP's unit data -----------------------------------------------------------------------
t_RtkState UnitDataReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_ll_UnitDataReq*>(llc_BodyOf(pp_Obj, sizeof(t_ll_UnitDataReq)));
  if (r == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  u8* b = r->p_FramePtr;
  if (b == nullptr) return nullptr;
  const u8 o = b[8];
  if (o < RLU_FRAME_HEADER_SIZE + LL_UI_HEADER_SIZE || r->v_L3PDULgth > e.v_N201U) {
    llc_Report(LLM_ERR_BAD_REQUEST);
    RtkReleaseMemory(b);
    return nullptr;
  }
  const bool ec = v_llm_CipherUIFrame != 0 && r->v_Ciphering == LL_CIPHER_USED;
  const bool pm = r->v_ProtectedMode == LL_PROTECTED_UI;
  u8* f = b + o - LL_UI_HEADER_SIZE;
  ll_WriteUIHeader(f, kSapi[i], e.v_VU, ec, pm);
  llc_UIUplinkJob(f, kSapi[i], r->v_L3PDULgth, ec, pm, e.v_VU, e.v_OC_UI_Up);
  const u16 length = static_cast<u16>(r->v_L3PDULgth + LL_UI_HEADER_SIZE + LL_FCS_SIZE);
  llm02_03FillFrameHeader(b, length, static_cast<u8>(o - LL_UI_HEADER_SIZE));
  e.v_VU = static_cast<u16>((e.v_VU + 1) % LL_SEQ_MOD);
  if (e.v_VU == 0) e.v_OC_UI_Up += LL_SEQ_MOD;
  const bool ack = r->v_RLCMode == LL_RLC_ACK_MODE;
  llc_SendToRlc(Me(i), b, length, kSapi[i], r->v_RadioPriority, r->v_PeakThPut, kCause, 1, ack,
                e.v_Suspend != 0 ? &e.s_Held : nullptr);
  return nullptr;
}

// An N-PDU for acknowledged operation while none is established: its buffer goes.
t_RtkState DataReqNotEstablished(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_ll_DataReq*>(llc_BodyOf(pp_Obj, sizeof(t_ll_DataReq)));
  if (r != nullptr && r->p_FramePtr != nullptr) RtkReleaseMemory(r->p_FramePtr);
  return nullptr;
}

t_RtkState Ignore(t_RtkObject*) { return nullptr; }

// ---- Downlink frames -----------------------------------------------------------------------------
t_RtkState Frame(t_RtkObject* pp_Obj, bool vp_AckRlc) {
  auto* d = static_cast<t_rld_GrrDataInd*>(llc_BodyOf(pp_Obj, sizeof(t_rld_GrrDataInd)));
  if (d == nullptr) return nullptr;
  const u8 i = InstanceOf(pp_Obj);
  LlEntity& e = a_ll_Entity[i];
  u8* f = d->p_LlcFramePtr + d->v_PduOffset;
  const u16 n = d->v_PduLength;
  const u8 tlli = llm02_15CheckTLLIValidity(d->v_Tlli);
  t_RtkState now = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_LL, i, &now);
  if (tlli > LL_TLLI_NEW) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  v_llm_TLLIIndex = tlli;
  t_ll_FrameDescription desc;
  const u8 type = llm01_14AnalyseDownlinkFrameType(f, n, e.v_N201I, e.v_N201U, &desc);
  if (!ll_IsFrameType(type)) {
    if (llc_AnswerMalformed(Me(i), kSapi[i], f, n, type, desc, kCause)) ToLlm(i, LLE_STATUS_IND, LL_FRMR);
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  if (!vp_AckRlc && type != LL_UI_FRAME && type != LL_XID_FRAME) {
    llc_Report(LL_ERR_UNACK_TYPE);
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  if (type == LL_UI_FRAME && e.v_LocalReceiverReady == 0) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);  // the data path is congested
    return nullptr;
  }
  const bool decipher = llc_Deciphers(type, desc, tlli);
  u32 store = e.s_Rcv.v_OC_Dn;
  const u32 oc = llc_DownlinkOC(type, desc, e.s_Rcv, &store);
  if (type <= LL_SACK_FRAME) {
    // No acknowledged operation is established: DM F 0 from ADM (44.064 8.5.1).
    if (now == s_ll_ADM && llc_DownlinkJob(f, n, type, desc, false, kSapi[i], 0))
      llc_SendUResponse(Me(i), kSapi[i], LL_CTRL_DM, nullptr, 0, kCause);
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  if (!llc_DownlinkJob(f, n, type, desc, decipher, kSapi[i], oc)) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  switch (type) {
    case LL_UI_FRAME: {
      e.s_Rcv.v_OC_Dn = store;
      if (!ll_TakeUI(&e.s_Rcv, desc.v_SndSequenceNb)) break;
      t_MsgHeader* m = llc_NewMsg(Me(i), Rtk_Identity(0, PROCESS_SN), LL_UNITDATA_IND, sizeof(t_ll_UnitDataInd));
      if (m == nullptr) break;
      auto* ind = static_cast<t_ll_UnitDataInd*>(llc_Body(m));
      ind->v_TLLI = d->v_Tlli;
      ind->p_FramePtr = d->p_LlcFramePtr;
      ind->v_L3PDULgth = static_cast<u16>(n - LL_FCS_SIZE - LL_UI_HEADER_SIZE);
      ind->v_PDUOffset = static_cast<u8>(d->v_PduOffset + LL_UI_HEADER_SIZE);
      ind->v_SAPI = kSapi[i];
      ind->v_Ciphering = decipher ? LL_CIPHER_USED : LL_CIPHER_NOT_USED;
      Rtk05_10SendFilledMsgToProcess(m);
      return nullptr;
    }
    case LL_DISC_FRAME:
      llc_SendUResponse(Me(i), kSapi[i], static_cast<u8>(LL_CTRL_DM | (desc.v_PollFinal != 0 ? LL_CTRL_PF : 0)),
                        nullptr, 0, kCause);
      break;
    case LL_SABM_FRAME:
      // Acknowledged operation is refused: DM F 1 (44.064 8.5.1.2).
      llc_SendUResponse(Me(i), kSapi[i], LL_CTRL_DM | LL_CTRL_PF, nullptr, 0, kCause);
      break;
    case LL_UA_FRAME:
      ToLlm(i, LLE_STATUS_IND, LL_UNSOLICITED_UA);
      break;
    case LL_FRMR_FRAME:
      ToLlm(i, LLE_STATUS_IND, LL_FRMR);
      break;
    default:  // DM; XID is not negotiated yet
      break;
  }
  dmm0_5ReleaseMemory(d->p_LlcFramePtr);
  return nullptr;
}

t_RtkState DataInd(t_RtkObject* pp_Obj) { return Frame(pp_Obj, true); }
t_RtkState UnitDataInd(t_RtkObject* pp_Obj) { return Frame(pp_Obj, false); }

t_RtkState Unexpected(t_RtkObject*) {
  llc_Report(LL_ERR_UNEXPECTED);
  return nullptr;
}

}  // namespace

// ---- States ------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_ll_Common[] = {
    RTK_ROW(LL_UNITDATA_REQ, UnitDataReq, nullptr),
    RTK_ROW(GRR_UNITDATA_IND, UnitDataInd, nullptr),
    RTK_ROW(GRR_DATA_IND, DataInd, nullptr),
    RTK_ROW(LLE_ASSIGN_REQ, AssignReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LLE_RESET_REQ, ResetReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LLE_SUSPEND_REQ, SuspendReq, nullptr),
    RTK_ROW(LLE_RESUME_REQ, ResumeReq, nullptr),
    RTK_ROW(LLE_SEND_RNR_REQ, SendRnr, nullptr),
    RTK_ROW(LLE_SEND_RR_REQ, SendRr, nullptr),
    RTK_ROW(LLE_SEND_REPORT_IND, SendReport, nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
extern const t_OperationDescriptor s_ll_ADM[] = {
    RTK_ROW(LL_DATA_REQ, DataReqNotEstablished, nullptr),
    RTK_ROW(LL_RELEASE_REQ, Ignore, nullptr),
    RTK_CONTINUE_ROW(s_ll_Common),
};
extern const t_OperationDescriptor s_ll_TLLIUnassigned[] = {
    RTK_ROW(LLE_ASSIGN_REQ, AssignReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(GRR_UNITDATA_IND, UnitDataInd, nullptr),
    RTK_ROW(GRR_DATA_IND, DataInd, nullptr),
    RTK_ROW(LLE_SEND_RNR_REQ, SendRnr, nullptr),
    RTK_ROW(LLE_SEND_RR_REQ, SendRr, nullptr),
    RTK_ROW(LLE_SEND_REPORT_IND, SendReport, nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

u8 ll01_17GetInstance(u8 vp_Sapi) {
  static constexpr u8 a_llm_SAPIToInstance[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3};
  return vp_Sapi < sizeof a_llm_SAPIToInstance ? a_llm_SAPIToInstance[vp_Sapi] : 0;
}

void ll01_24SetQualityOfService(u8 vp_Sapi, u8 vp_RadioPriority, u8 vp_PeakThPut) {
  LlEntity& e = a_ll_Entity[ll01_17GetInstance(vp_Sapi)];
  e.v_RadioPriority = vp_RadioPriority;
  e.v_PeakThPut = vp_PeakThPut;
}

bool ll01_16DataCnf(u8 vp_Sapi, const u8* pp_Buffer, bool vp_Sent) {
  const u8* f = pp_Buffer + pp_Buffer[8];
  // Posted to the entity: its record is only ever changed in task 6, in order with its other inputs.
  t_MsgHeader* m = llc_NewMsg(Rtk_Identity(0, PROCESS_RLU), Me(ll01_17GetInstance(vp_Sapi)), LLE_SEND_REPORT_IND,
                              sizeof(t_lle_SendReportInd));
  if (m != nullptr) {
    auto* r = static_cast<t_lle_SendReportInd*>(llc_Body(m));
    r->v_Sent = vp_Sent ? 1 : 0;
    std::memcpy(r->a_Ctrl, f + 1, sizeof r->a_Ctrl);
    std::memcpy(r->a_NPdu, pp_Buffer, sizeof r->a_NPdu);
    Rtk05_10SendFilledMsgToProcess(m);
  }
  return ll_JobClass(f[1]) != LL_JOB_UI;  // UI frames stay queued with the RLC
}

void ll00_01InitProcess() {
  for (u8 i = 0; i < LL_NB_INSTANCES; ++i) {
    u8 id = 0;
    if (Rtk05_3CreateProcessInstance(PROCESS_LL, &id) != RTK_OK || id != i) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD5000101);
      return;
    }
    LlEntity& e = a_ll_Entity[i];
    std::memset(&e, 0, sizeof e);
    RtkInitQueue(&e.s_Held);
    Defaults(e);
    ll_InitUIRcv(&e.s_Rcv);
    e.v_LocalReceiverReady = 1;
    e.v_RadioPriority = 1;
    e.v_PeakThPut = 1;
  }
}
