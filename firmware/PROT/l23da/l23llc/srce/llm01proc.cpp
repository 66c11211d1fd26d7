// LLC management (process 15, task 6): the TLLI contexts and the ciphering key from GMM, the UI
// frames of SAPI 1 (GMM) and SAPI 7 (short messages), the routing of every downlink frame, the
// RLC's send reports, suspension and resumption for GMM (3GPP TS 44.064 5, 8).
#include <cstring>

#include "din3def.h"
#include "dmm.h"
#include "gmm_proc.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "llc_int.h"
#include "llc_xid.h"
#include "llcif.h"

// Routes LLC traffic between the RLC, GMM, the SMS relay and the link entities, and owns the UI
// state of SAPIs 1 and 7. The RLC calls the functions at the end, which check a downlink frame and
// post it as a message to this process or to a link entity. GrrDataInd then analyses, deciphers
// and delivers or answers the frames of SAPIs 1 and 7. Uplink messages go through SendUI, which
// numbers and ciphers them for the RLC. The TLLI contexts and cipher flags written by AssignReq
// are shared with the link entities, and two operation tables decide which requests are served
// before and after an assignment.
t_ll_TLLIContext a_llm_TLLIContext[2];
u8 v_llm_TLLIIndex = LL_TLLI_NEW;
u32 v_llm_IOV_UI = 0;
u8 v_llm_CipherUIFrame = 0, v_llm_CipherIFrame = 0;

// Declared ahead because AssignReq returns this table as the next state, while its rows name
// handlers defined further down.
extern const t_OperationDescriptor s_llm_TLLIAssigned[];

namespace {

// These index a_llm_Sapi and the default tables alike, so the order GMM, SMS must match in each of
// them.
constexpr u8 kIdxGmm = 0, kIdxSms = 1;
constexpr u16 kN201UDefault[2] = {400, 270};
constexpr u16 kT200Default[2] = {50, 200};
constexpr u8 kN200Default = 3;
// 766 (a UI frame's 3 header octets) cut every full I frame: lost, sent again and lost again for a
// network that uses the N201-I agreed.
constexpr u16 kRldPduMax = LLM_RLD_PDU_LENGTH_MAX;
// Octets the RLC is asked to leave free ahead of each downlink frame; the request goes out in
// llm00_01InitProcess.
constexpr u8 kRldPduOffset = 53;
constexpr u8 kSemFrameJob = 63;
constexpr u8 kCauseGmm = 2, kCauseOther = 3;

// The UI state of SAPI 1 or 7.
struct LlmSapi {
  // N(U) of the next uplink frame, 0 to 511.
  u16 v_VU;
  // Overflow counter that goes with v_VU; it grows by 512 at each wrap, and both feed the
  // ciphering of a UI frame.
  u32 v_OC_UI_Up;
  t_ll_UIRcvState s_Rcv;
  // Longest message accepted from the upper layer, also given to the analysis of received frames.
  u16 v_N201U;
  u16 v_T200;
  u8 v_N200;
  t_RtkQueue s_Held;  // RLC requests built while suspended (SAPI 7)
};
LlmSapi a_llm_Sapi[2];
// v_llm_Assigned follows the TLLI, while v_llm_Registered stays set after the first assignment so
// that the congestion callback is registered once.
u8 v_llm_Suspend = 0, v_llm_Assigned = 0, v_llm_Registered = 0;

u8 SapiOf(u8 vp_Idx) { return vp_Idx == kIdxGmm ? LLM_SAPI_GMM : LLM_SAPI_SMS; }

// Restarts numbering in both directions but leaves s_Held alone. Held frames already carry numbers
// of the old sequence, so the reset paths flush the queue before calling this.
void InitUI(LlmSapi& s) {
  s.v_VU = 0;
  s.v_OC_UI_Up = 0;
  ll_InitUIRcv(&s.s_Rcv);
}

// Also clears the global IOV-UI, so values agreed by XID must be stored after this call, as XidInd
// does.
void InitDefaults() {
  for (u8 i = 0; i < 2; ++i) {
    a_llm_Sapi[i].v_N201U = kN201UDefault[i];
    a_llm_Sapi[i].v_T200 = kT200Default[i];
    a_llm_Sapi[i].v_N200 = kN200Default;
  }
  v_llm_IOV_UI = 0;
}

// Sends one copy of the message to each link entity except instance vp_Except; 0xFF matches no
// instance and so reaches them all. An entity whose message finds no memory is skipped and the
// loop goes on. pp_Body may be null only when vp_Size is 0.
void ToEntities(u16 vp_Op, const void* pp_Body, u16 vp_Size, u8 vp_Except) {
  for (u8 i = 0; i < LL_NB_INSTANCES; ++i) {
    if (i == vp_Except) continue;
    t_MsgHeader* m = llc_NewMsg(LLM_ID, Rtk_Identity(i, PROCESS_LL), vp_Op, vp_Size);
    if (m == nullptr) continue;
    if (vp_Size != 0) std::memcpy(llc_Body(m), pp_Body, vp_Size);
    Rtk05_10SendFilledMsgToProcess(m);
  }
}

// The body is copied without a test, so pp_Body must be valid; the message is dropped when there
// is no memory.
void ToGmm(u16 vp_Op, const void* pp_Body, u16 vp_Size) {
  t_MsgHeader* m = llc_NewMsg(LLM_ID, Rtk_Identity(0, PROCESS_GMM), vp_Op, vp_Size);
  if (m == nullptr) return;
  std::memcpy(llc_Body(m), pp_Body, vp_Size);
  Rtk05_10SendFilledMsgToProcess(m);
}

void Status(u8 vp_Status) {
  const t_llm_StatusInd s{vp_Status};
  ToGmm(LLM_STATUS_IND, &s, sizeof s);
}

void Flush() {
  t_MsgHeader* m =
      llc_NewMsg(LLM_ID, Rtk_Identity(0, PROCESS_RLU), GRR_FLUSH_BUFFER_REQ, sizeof(t_rlu_GrrFlushBufferReq));
  if (m != nullptr) Rtk05_10SendFilledMsgToProcess(m);
}

// Congestion of the data-path pool: the link entities stop (1) or resume (0) receiving.
void llm01_04SendRRorRNR(u8 vp_Stop) {
  ToEntities(vp_Stop != 0 ? LLE_SEND_RNR_REQ : LLE_SEND_RR_REQ, nullptr, 0, 0xFF);
}

// ---- Uplink UI frames --------------------------------------------------------------------------
// Builds the UI frame of `s` at the frame buffer's offset (the L3 message at `vp_Offset`) and
// gives it to the RLC, or holds it while suspended (`vp_Hold`).
void SendUI(u8 vp_Idx, u8* pp_Buffer, u8 vp_Offset, u16 vp_L3, bool vp_E, bool vp_PM, u8 vp_Cause, bool vp_Hold) {
  // The order matters: the header is written first because the frame job works on the whole frame,
  // and N(U) with its OC advances only after the job has used them. A held frame consumes its
  // number too, as it is already built with it. The caller must leave room for the FCS behind the
  // message.
  LlmSapi& s = a_llm_Sapi[vp_Idx];
  const u8 sapi = SapiOf(vp_Idx);
  // The message stays where it is and the header goes just ahead of it: a message at offset 15
  // gives a frame that starts at 12.
  u8* f = pp_Buffer + vp_Offset - LL_UI_HEADER_SIZE;
  ll_WriteUIHeader(f, sapi, s.v_VU, vp_E, vp_PM);
  llc_UIUplinkJob(f, sapi, vp_L3, vp_E, vp_PM, s.v_VU, s.v_OC_UI_Up);
  const u16 length = static_cast<u16>(vp_L3 + LL_UI_HEADER_SIZE + LL_FCS_SIZE);
  llm02_03FillFrameHeader(pp_Buffer, length, static_cast<u8>(vp_Offset - LL_UI_HEADER_SIZE));
  s.v_VU = static_cast<u16>((s.v_VU + 1) % LL_SEQ_MOD);
  // Example: after the frame with N(U) 511 and OC 0, the next one has N(U) 0 and OC 512, so the
  // pair does not repeat.
  if (s.v_VU == 0) s.v_OC_UI_Up += LL_SEQ_MOD;
  llc_SendToRlc(LLM_ID, pp_Buffer, length, sapi, 1, 1, vp_Cause, 1, true, vp_Hold ? &s.s_Held : nullptr);
}

// Takes over the frame buffer of the request: it is either released on refusal or passed on
// through SendUI.
t_RtkState UnitDataReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_llm_UnitDataReq*>(llc_BodyOf(pp_Obj, sizeof(t_llm_UnitDataReq)));
  if (r == nullptr) return nullptr;
  u8* b = r->p_FramePtr;
  if (b == nullptr) {
    llc_Report(LLM_ERR_BAD_REQUEST);
    return nullptr;
  }
  // The low octet of the sender's identity is its process; whatever is not GMM is treated as a
  // short message on SAPI 7.
  const bool gmm = (pp_Obj->u_ReceivedObj.p_Message->s_Transmitter & 0xFF) == PROCESS_GMM;
  const u8 idx = gmm ? kIdxGmm : kIdxSms;
  // Octet 8 of the buffer header holds the offset of the message. SendUI later rewrites the header
  // with the start of the LLC frame, three octets lower.
  const u8 offset = b[8];
  // The header goes in the three octets ahead of the message, behind the buffer's own header.
  if (offset < RLU_FRAME_HEADER_SIZE + LL_UI_HEADER_SIZE || r->v_L3PDULgth > a_llm_Sapi[idx].v_N201U) {
    llc_Report(LLM_ERR_BAD_REQUEST);
    RtkReleaseMemory(b);
    return nullptr;
  }
  // GMM is exempt from this test, so its signalling can go out before a TLLI is assigned.
  if (!gmm && v_llm_Assigned == 0) {
    // A detach raced a short message: the frame goes, the SMS relay's own timer answers.
    llc_Report(LLM_ERR_NO_TLLI);
    RtkReleaseMemory(b);
    return nullptr;
  }
  // Both the request and an algorithm in the new context are needed; without an algorithm the
  // frame goes out plain with E 0.
  const bool e = r->v_Ciphering == LL_CIPHER_USED && a_llm_TLLIContext[LL_TLLI_NEW].v_CipheringAlgo != 0;
  const bool pm = r->v_ProtectedMode == LL_PROTECTED_UI;
  // Only short messages are held during a suspension; GMM's own frames are still handed to the
  // RLC.
  SendUI(idx, b, offset, r->v_L3PDULgth, e, pm, gmm ? kCauseGmm : kCauseOther, !gmm && v_llm_Suspend != 0);
  return nullptr;
}

// Sends a UI frame without a message on SAPI 1, so that the network hears from the handset. It
// does so only when the RLC uplink buffer is empty.
t_RtkState TriggerReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_llm_TriggerReq*>(llc_BodyOf(pp_Obj, sizeof(t_llm_TriggerReq)));
  if (r == nullptr || rlu21_36IsBufferEmpty() == 0) return nullptr;  // queued frames tell the cell as well
  constexpr u16 kSize = RLU_FRAME_HEADER_SIZE + LL_UI_HEADER_SIZE + LL_FCS_SIZE;
  auto* b = static_cast<u8*>(RtkGetMemory(kSize));
  if (b == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    return nullptr;
  }
  std::memset(b, 0, kSize);
  // Octets 9 to 11 lie in the buffer header, not in the frame sent. llm01_03DataCnf and
  // llm01_27FlushBufferCnf pass them to GMM, where a real message shows its own values.
  b[9] = 0;      // transaction identifier
  b[10] = 8;     // protocol discriminator: GMM
  b[11] = 0xFF;  // no message: read back on the send report
  const bool e = v_llm_CipherUIFrame != 0;
  // With no message, the offset given is 12 + 3 = 15, so the frame starts at 12, right behind the
  // buffer header.
  SendUI(kIdxGmm, b, RLU_FRAME_HEADER_SIZE + LL_UI_HEADER_SIZE, 0, e, true, r->v_TriggerCause, false);
  return nullptr;
}

// ---- Assignment, suspension -------------------------------------------------------------------
t_RtkState AssignReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_llm_AssignReq*>(llc_BodyOf(pp_Obj, sizeof(t_llm_AssignReq)));
  if (r == nullptr) return nullptr;
  t_ll_TLLIContext& now = a_llm_TLLIContext[LL_TLLI_NEW];
  if (r->v_TLLI == 0) {
    // The entities are told only when there was an assignment, so a repeated removal just clears
    // the flags again. The keys stay in the contexts, which matters for the comparison with the
    // next key.
    if (v_llm_Assigned != 0) {
      for (t_ll_TLLIContext& c : a_llm_TLLIContext) c.v_TLLI = 0, c.v_CipheringAlgo = 0;
      const t_lle_AssignReq a{LL_UNASSIGNMENT};
      ToEntities(LLE_ASSIGN_REQ, &a, sizeof a, 0xFF);
      // Held short messages belong to the TLLI that goes, so they are discarded and not sent under
      // a later one.
      llc_FlushHeld(&a_llm_Sapi[kIdxSms].s_Held);
    }
    v_llm_Assigned = 0;
    v_llm_CipherUIFrame = v_llm_CipherIFrame = 0;
    return s_llm_TLLIUnassigned;
  }
  // Only the first assignment restarts the UI numbering and informs the entities, for which an
  // assignment while assigned is an error. A later change of TLLI or key keeps their state.
  if (v_llm_Assigned == 0) {
    for (LlmSapi& s : a_llm_Sapi) InitUI(s);
    const t_lle_AssignReq a{LL_ASSIGNMENT};
    ToEntities(LLE_ASSIGN_REQ, &a, sizeof a, 0xFF);
    // A suspension pending when the TLLI was removed ends here, since LLM_RESUME_REQ is not served
    // while unassigned.
    v_llm_Suspend = 0;
    if (v_llm_Registered == 0) {
      dmm0_3Register(25, llm01_04SendRRorRNR);
      v_llm_Registered = 1;
    }
  } else if (now.v_TLLI != r->v_TLLI) {
    // Must run before the new context is overwritten below. It is skipped when the TLLI is
    // unchanged: after A then B, a new key for B leaves A in the old slot, where a copy would
    // replace it with B.
    a_llm_TLLIContext[LL_TLLI_OLD] = now;
  }
  now.v_TLLI = r->v_TLLI;
  // The comparison has to come before the copy. An IOV-UI agreed by XID survives a new assignment
  // with the same key and returns to 0 with a different one.
  if (std::memcmp(now.a_Kc, r->a_Kc, sizeof now.a_Kc) != 0) v_llm_IOV_UI = 0;
  std::memcpy(now.a_Kc, r->a_Kc, sizeof now.a_Kc);
  now.v_CipheringAlgo = r->v_CipheringAlgo;
  v_llm_CipherUIFrame = v_llm_CipherIFrame = r->v_CipheringAlgo != 0 ? 1 : 0;
  v_llm_Assigned = 1;
  return s_llm_TLLIAssigned;
}

// Flushes the RLC uplink and confirms every request, even a repeated one, so GMM gets its answer.
// The entities are told only on the first, because they treat a second suspension as an error.
t_RtkState SuspendReq(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_llm_SuspendReq*>(llc_BodyOf(pp_Obj, sizeof(t_llm_SuspendReq)));
  if (r == nullptr) return nullptr;
  Flush();
  if (v_llm_Suspend == 0) {
    v_llm_Suspend = 1;
    ToEntities(LLE_SUSPEND_REQ, nullptr, 0, 0xFF);
  }
  const t_llm_SuspendCnf c{r->v_Reference};
  ToGmm(LLM_SUSPEND_CNF, &c, sizeof c);
  return nullptr;
}

// The flag is cleared and the held short messages go to the RLC, in order, before the entities are
// told to resume.
t_RtkState ResumeReq(t_RtkObject*) {
  if (v_llm_Suspend == 0) return nullptr;
  v_llm_Suspend = 0;
  llc_SendHeld(&a_llm_Sapi[kIdxSms].s_Held);
  ToEntities(LLE_RESUME_REQ, nullptr, 0, 0xFF);
  return nullptr;
}

t_RtkState FlushBufferReq(t_RtkObject*) {
  Flush();
  return nullptr;
}

t_RtkState GrrStatusInd(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_rlu_GrrStatusInd*>(llc_BodyOf(pp_Obj, sizeof(t_rlu_GrrStatusInd)));
  if (r != nullptr) Status(r->v_Status);
  return nullptr;
}

t_RtkState EntityStatusInd(t_RtkObject* pp_Obj) {
  const auto* r = static_cast<const t_lle_StatusInd*>(llc_BodyOf(pp_Obj, sizeof(t_lle_StatusInd)));
  if (r != nullptr) Status(r->v_LLMStatus);
  return nullptr;
}

// An XID with Reset reached one link entity: every other SAPI starts afresh.
t_RtkState EntityResetInd(t_RtkObject* pp_Obj) {
  llc_FlushHeld(&a_llm_Sapi[kIdxSms].s_Held);
  for (LlmSapi& s : a_llm_Sapi) InitUI(s);
  InitDefaults();
  // The reporting entity is left out because it has handled the Reset itself; a second one would
  // undo what it has just set up.
  ToEntities(LLE_RESET_REQ, nullptr, 0, Rtk_IdentityInstance(pp_Obj->u_ReceivedObj.p_Message->s_Transmitter));
  return nullptr;
}

// ---- XID on SAPIs 1 and 7 -------------------------------------------------------------------------
// The parameters of SAPI 1 or 7 as the XID analysis reads them (types 0..10).
void ParamsOf(u8 vp_Idx, u32* pp_Out, bool vp_Defaults) {
  const LlmSapi& s = a_llm_Sapi[vp_Idx];
  std::memset(pp_Out, 0, LL_NB_L2_PARAM * sizeof(u32));
  pp_Out[LL_XID_T200] = vp_Defaults ? kT200Default[vp_Idx] : s.v_T200;
  pp_Out[LL_XID_N200] = vp_Defaults ? kN200Default : s.v_N200;
  pp_Out[LL_XID_N201_U] = vp_Defaults ? kN201UDefault[vp_Idx] : s.v_N201U;
}

// An XID command of the network on SAPI 1 or 7 (44.064 8.9): answered with what the handset
// takes; a Reset starts every SAPI afresh.
void XidInd(u8 vp_Idx, const t_ll_FrameDescription& d, const u8* pp_Info, u16 vp_Info, u8 vp_Cause) {
  if (d.v_CmdRsp == 0) {
    llc_Report(LLM_ERR_XID_RSP);  // the handset sends no XID command on these SAPIs
    return;
  }
  // The analysis gets both the current values and the defaults, the latter being what applies once
  // a Reset is taken.
  u32 cur[LL_NB_L2_PARAM], def[LL_NB_L2_PARAM];
  ParamsOf(vp_Idx, cur, false);
  ParamsOf(vp_Idx, def, true);
  const t_ll_XidContext c{true, true, false, true, cur, def, v_llm_IOV_UI};
  t_ll_XidResult x;
  if (!ll02_02AnalyseXID(pp_Info, vp_Info, c, &x)) return;  // not answered
  // The Reset is carried out before the agreed values are stored, because InitDefaults would
  // overwrite them. Unlike EntityResetInd it addresses all entities, as none of them has seen this
  // XID.
  if (x.v_Reset) {
    llc_FlushHeld(&a_llm_Sapi[kIdxSms].s_Held);
    for (LlmSapi& s : a_llm_Sapi) InitUI(s);
    InitDefaults();
    ToEntities(LLE_RESET_REQ, nullptr, 0, 0xFF);
    const t_ll_ResetInd r{0, 0, SapiOf(vp_Idx)};
    t_MsgHeader* m = llc_NewMsg(LLM_ID, Rtk_Identity(0, PROCESS_SN), LL_RESET_IND, sizeof r);
    if (m != nullptr) {
      std::memcpy(llc_Body(m), &r, sizeof r);
      Rtk05_10SendFilledMsgToProcess(m);
    }
  }
  LlmSapi& s = a_llm_Sapi[vp_Idx];
  v_llm_IOV_UI = x.v_IovUI;
  s.v_T200 = static_cast<u16>(x.a_Work[LL_XID_T200]);
  s.v_N200 = static_cast<u8>(x.a_Work[LL_XID_N200]);
  // Length 0 means that no answer is due, while 0xFF asks for a response with an empty information
  // field. The two must stay distinct.
  if (x.v_AnswerLgth == 0) return;
  llc_SendUResponse(LLM_ID, SapiOf(vp_Idx), LL_CTRL_XID | LL_CTRL_PF, x.a_Answer,
                    x.v_AnswerLgth == 0xFF ? 0 : x.v_AnswerLgth, vp_Cause);
}

// ---- Downlink frames of SAPIs 1 and 7 ------------------------------------------------------------
void Deliver(u8 vp_Idx, t_rld_GrrDataInd& d, bool vp_Ciphered, u16 vp_Frame) {
  // vp_Frame comes without the FCS, so only the header is subtracted: 23 octets give a message of
  // 20.
  const u16 l3 = static_cast<u16>(vp_Frame - LL_UI_HEADER_SIZE);
  const u8 to = vp_Idx == kIdxGmm ? PROCESS_GMM : PROCESS_CMR;
  t_MsgHeader* m =
      llc_NewMsg(Rtk_Identity(0, PROCESS_LLM), Rtk_Identity(0, to), LLM_UNITDATA_IND, sizeof(t_llm_UnitDataInd));
  if (m == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    dmm0_5ReleaseMemory(d.p_LlcFramePtr);
    return;
  }
  auto* ind = static_cast<t_llm_UnitDataInd*>(llc_Body(m));
  ind->v_TLLI = d.v_Tlli;
  ind->p_FramePtr = d.p_LlcFramePtr;
  ind->v_L3PDULgth = l3;
  // The message is not copied, the offset just skips the header: a frame at 53 has its message at
  // 56.
  ind->v_PDUOffset = static_cast<u8>(d.v_PduOffset + LL_UI_HEADER_SIZE);
  ind->v_SAPI = SapiOf(vp_Idx);
  ind->v_Ciphering = vp_Ciphered ? LL_CIPHER_USED : LL_CIPHER_NOT_USED;
  Rtk05_10SendFilledMsgToProcess(m);
}

// Handles a frame of SAPI 1 or 7: TLLI, then form, then deciphering and FCS, and only then its
// content. Every path except a delivered UI frame releases the buffer.
t_RtkState GrrDataInd(t_RtkObject* pp_Obj) {
  auto* d = static_cast<t_rld_GrrDataInd*>(llc_BodyOf(pp_Obj, sizeof(t_rld_GrrDataInd)));
  if (d == nullptr) return nullptr;
  u8* f = d->p_LlcFramePtr + d->v_PduOffset;
  // Anything but SAPI 1 counts as SAPI 7 here, which holds because ReceiverOf sends only these two
  // to this process.
  const u8 idx = (f[0] & 0x0F) == LLM_SAPI_GMM ? kIdxGmm : kIdxSms;
  const u8 sapi = SapiOf(idx);
  LlmSapi& s = a_llm_Sapi[idx];
  const u8 tlli = llm02_15CheckTLLIValidity(d->v_Tlli);
  // The check answers 0xFF for a TLLI that is not in use, and this test keeps it from serving as
  // an index into the contexts.
  if (tlli > LL_TLLI_NEW) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  v_llm_TLLIIndex = tlli;
  t_ll_FrameDescription desc;
  const u16 n = d->v_PduLength;
  const u8 type = llm01_14AnalyseDownlinkFrameType(f, n, 0, s.v_N201U, &desc);
  if (!ll_IsFrameType(type)) {
    if (llc_AnswerMalformed(LLM_ID, sapi, f, n, type, desc, idx == kIdxGmm ? kCauseGmm : kCauseOther)) Status(LL_FRMR);
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  const bool decipher = llc_Deciphers(type, desc, tlli);
  // The candidate counter stays in a local until the FCS has been checked. A damaged N(U) could
  // otherwise move the OC and spoil the deciphering of the frames that follow.
  u32 store = s.s_Rcv.v_OC_Dn;
  const u32 oc = llc_DownlinkOC(type, desc, s.s_Rcv, &store);
  if (type <= LL_SACK_FRAME) {
    llc_Report(LLM_ERR_IS_FRAME);
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);
    return nullptr;
  }
  // Deciphering comes with the FCS check, so a wrong key or OC also shows up as a wrong FCS and
  // the frame is dropped here.
  if (!llc_DownlinkJob(f, n, type, desc, decipher, sapi, oc)) {
    dmm0_5ReleaseMemory(d->p_LlcFramePtr);  // a wrong FCS: dropped silently (44.064 5.5a)
    return nullptr;
  }
  const u16 frame = static_cast<u16>(n - LL_FCS_SIZE);
  const u8 cause = idx == kIdxGmm ? kCauseGmm : kCauseOther;
  switch (type) {
    case LL_UI_FRAME:
      s.s_Rcv.v_OC_Dn = store;
      if (!ll_TakeUI(&s.s_Rcv, desc.v_SndSequenceNb)) break;  // a duplicate
      Deliver(idx, *d, desc.v_Encryption != 0 && a_llm_TLLIContext[tlli].v_CipheringAlgo != 0, frame);
      // Leaves without the release below, because Deliver has taken the buffer; a duplicate breaks
      // out of the switch and is released.
      return nullptr;
    case LL_DISC_FRAME:
      // The F bit of the DM repeats the P bit of the DISC.
      llc_SendUResponse(LLM_ID, sapi, static_cast<u8>(LL_CTRL_DM | (desc.v_PollFinal != 0 ? LL_CTRL_PF : 0)), nullptr,
                        0, cause);
      break;
    case LL_SABM_FRAME:
      // No acknowledged operation on SAPIs 1 and 7 (44.064 8.6.1).
      llc_SendUResponse(LLM_ID, sapi, LL_CTRL_DM | LL_CTRL_PF, nullptr, 0, cause);
      break;
    case LL_UA_FRAME:
      Status(LL_UNSOLICITED_UA);
      break;
    case LL_FRMR_FRAME:
      Status(LL_FRMR);
      break;
    case LL_XID_FRAME:
      // The address and control octets are skipped: 12 octets without the FCS leave 10 of XID
      // parameters.
      XidInd(idx, desc, f + 2, static_cast<u16>(frame - 2), cause);
      break;
    default:  // DM
      break;
  }
  dmm0_5ReleaseMemory(d->p_LlcFramePtr);
  return nullptr;
}

// Default handler of both states. The length is tested before the body is read, so that a short
// message is not taken for one with a frame.
t_RtkState Unexpected(t_RtkObject* pp_Obj) {
  llc_Report(LLM_ERR_UNEXPECTED);
  // A frame handed to LLC management in unacknowledged RLC mode carries its buffer along.
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && pp_Obj->u_ReceivedObj.p_Message->v_OperationType == GRR_UNITDATA_IND &&
      pp_Obj->u_ReceivedObj.p_Message->v_Length >= sizeof(t_MsgHeader) + sizeof(t_rld_GrrDataInd)) {
    auto* d = static_cast<t_rld_GrrDataInd*>(llc_Body(pp_Obj->u_ReceivedObj.p_Message));
    if (d->p_LlcFramePtr != nullptr) dmm0_5ReleaseMemory(d->p_LlcFramePtr);
  }
  return nullptr;
}

// ---- Entry functions of the RLC (task 4): build messages only --------------------------------
// The frame's SAPI when it is one LLC serves and the frame is long enough; else a report.
bool Usable(const u8* pp_Pdu, u16 vp_Length, u8 vp_Offset, u8* pp_Sapi) {
  if (pp_Pdu == nullptr) return false;
  // Guards the reads of the address and control octets here and later, and keeps the subtraction
  // of the FCS length from going below zero.
  if (vp_Length < 5) {
    llc_Report(LLM_ERR_SHORT_FRAME);
    return false;
  }
  const u8 a = pp_Pdu[vp_Offset];
  *pp_Sapi = a & 0x0F;
  if ((a & LL_ADDR_PD) != 0 || !ll_IsValidSapi(*pp_Sapi)) {
    // The SAPI fills the low digit of the code: a refused SAPI 4 is reported as 0xD4020104.
    llc_Report(LLM_ERR_SHORT_FRAME | *pp_Sapi);
    return false;
  }
  return true;
}

// The receiver of a downlink frame of `vp_Sapi`: LLC management or its link entity.
t_ProcessIdentity ReceiverOf(u8 vp_Sapi) {
  if (vp_Sapi == LLM_SAPI_GMM || vp_Sapi == LLM_SAPI_SMS) return LLM_ID;
  return Rtk_Identity(ll01_17GetInstance(vp_Sapi), PROCESS_LL);
}

// With a trace copy of the frame: 35 octets (4 in unacknowledged RLC mode), SAPI 1 frames whole,
// user data and ciphering inputs left out (llc_TraceCopy).
void Pass(u16 vp_Op, u8 vp_Sapi, u32 vp_Tlli, u8* pp_Pdu, u16 vp_Length, u8 vp_Offset) {
  constexpr u16 at = offsetof(t_rld_GrrDataInd, v_FrameTrace);
  const u16 room = vp_Op == GRR_UNITDATA_IND ? 4 : vp_Sapi == LLM_SAPI_GMM ? vp_Length : 35;
  const u16 trace =
      llc_TraceLength(pp_Pdu + vp_Offset, vp_Length) < room ? llc_TraceLength(pp_Pdu + vp_Offset, vp_Length) : room;
  // The trace begins at v_FrameTrace and may run past the end of the structure, so the message is
  // enlarged when the trace needs more than what is left there. A short trace still gets the full
  // structure, which the receiver's size check requires.
  const u16 size = trace > sizeof(t_rld_GrrDataInd) - at ? static_cast<u16>(at + trace) : sizeof(t_rld_GrrDataInd);
  t_MsgHeader* m = llc_NewMsg(Rtk_Identity(0, PROCESS_RLD), ReceiverOf(vp_Sapi), vp_Op, size);
  if (m == nullptr) {
    llc_Report(LLM_ERR_NO_MEMORY);
    dmm0_5ReleaseMemory(pp_Pdu);
    return;
  }
  auto* d = static_cast<t_rld_GrrDataInd*>(llc_Body(m));
  d->v_Tlli = vp_Tlli;
  d->p_LlcFramePtr = pp_Pdu;
  d->v_PduLength = vp_Length;
  d->v_PduOffset = vp_Offset;
  llc_TraceCopy(&d->v_FrameTrace, trace, pp_Pdu + vp_Offset, vp_Length);
  Rtk05_10SendFilledMsgToProcess(m);
}

}  // namespace

// T3314 is restarted before the frame is checked, so even an unusable frame counts as activity.
// The buffer is owned from here on and released on refusal.
void llm01_01DataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  gmm41_05ReStartT3314IfRunning();
  u8 sapi = 0;
  if (!Usable(pp_Pdu, vp_PduLength, vp_PduOffset, &sapi)) {
    if (pp_Pdu != nullptr) dmm0_5ReleaseMemory(pp_Pdu);
    return;
  }
  Pass(GRR_DATA_IND, sapi, vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}

void llm01_02UnitDataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  u8 sapi = 0;
  if (!Usable(pp_Pdu, vp_PduLength, vp_PduOffset, &sapi)) {
    if (pp_Pdu != nullptr) dmm0_5ReleaseMemory(pp_Pdu);
    return;
  }
  if (sapi == LLM_SAPI_GMM || sapi == LLM_SAPI_SMS) {
    llc_Report(LLM_ERR_UNACK_SAPI);  // GMM and SMS frames travel in acknowledged RLC mode only
    dmm0_5ReleaseMemory(pp_Pdu);
    return;
  }
  Pass(GRR_UNITDATA_IND, sapi, vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}

bool llm01_03DataCnf(u8* pp_Frame) {
  // An offset below the size of the buffer header cannot point to an LLC frame, so nothing is read
  // from such a buffer.
  if (pp_Frame == nullptr || pp_Frame[8] < RLU_FRAME_HEADER_SIZE) return true;
  const u8* f = pp_Frame + pp_Frame[8];
  const u8 sapi = f[0] & 0x0F;
  if (sapi == LLM_SAPI_GMM) {
    if (ll_JobClass(f[1]) == LL_JOB_UI) {
      // Octets 9 to 11 identify the GMM message, and the last argument is 0 for a frame sent and 1
      // for one flushed. T3314 is not restarted on this path.
      gmm41_06StartGMMrequestTimer(pp_Frame[9], pp_Frame[10], pp_Frame[11], 0);
      return false;
    }
    gmm41_05ReStartT3314IfRunning();
    return true;
  }
  // These SAPIs have link entities, and the entity's own result is what the RLC gets back.
  if (sapi == 3 || sapi == 5 || sapi == 9 || sapi == 11) {
    gmm41_05ReStartT3314IfRunning();
    return ll01_16DataCnf(sapi, pp_Frame, true);
  }
  if (sapi == LLM_SAPI_SMS) gmm41_05ReStartT3314IfRunning();
  return true;
}

// Counterpart of llm01_03DataCnf for frames that the RLC discarded: GMM and the entities learn
// that the frame was not sent, and T3314 is left alone.
void llm01_27FlushBufferCnf(u8* pp_Frame) {
  if (pp_Frame == nullptr || pp_Frame[8] < RLU_FRAME_HEADER_SIZE) return;
  const u8* f = pp_Frame + pp_Frame[8];
  const u8 sapi = f[0] & 0x0F;
  if (sapi == LLM_SAPI_GMM && ll_JobClass(f[1]) == LL_JOB_UI)
    gmm41_06StartGMMrequestTimer(pp_Frame[9], pp_Frame[10], pp_Frame[11], 1);
  if (sapi == 3 || sapi == 5 || sapi == 9 || sapi == 11) ll01_16DataCnf(sapi, pp_Frame, false);
}

u8 llm02_15CheckTLLIValidity(u32 vp_Tlli) {
  // TLLI 0 must be refused before the comparisons: an old context not yet in use holds 0 and would
  // match.
  if (vp_Tlli == 0 || v_llm_Assigned == 0) return 0xFF;
  if (vp_Tlli == a_llm_TLLIContext[LL_TLLI_NEW].v_TLLI) return LL_TLLI_NEW;
  if (vp_Tlli == a_llm_TLLIContext[LL_TLLI_OLD].v_TLLI) return LL_TLLI_OLD;
  llc_Report(LLM_ERR_TLLI);
  return 0xFF;
}

// ---- States ------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_llm_Common[] = {
    RTK_ROW(LLM_UNITDATA_REQ, UnitDataReq, nullptr),
    RTK_ROW(GRR_DATA_IND, GrrDataInd, nullptr),
    RTK_ROW(LLM_ASSIGN_REQ, AssignReq, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(LLM_TRIGGER_REQ, TriggerReq, nullptr),
    RTK_ROW(LLM_FLUSH_BUFFER_REQ, FlushBufferReq, nullptr),
    RTK_ROW(GRR_STATUS_IND, GrrStatusInd, nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
// Suspend, resume and entity reports have no row here, so while no TLLI is assigned they end in
// Unexpected.
extern const t_OperationDescriptor s_llm_TLLIUnassigned[] = {RTK_CONTINUE_ROW(s_llm_Common)};
// The rows above the continuation are searched in addition to the common ones, which therefore
// serve both states.
extern const t_OperationDescriptor s_llm_TLLIAssigned[] = {
    RTK_ROW(LLM_SUSPEND_REQ, SuspendReq, nullptr),
    RTK_ROW(LLM_RESUME_REQ, ResumeReq, nullptr),
    RTK_ROW(LLE_STATUS_IND, EntityStatusInd, nullptr),
    RTK_ROW(LLE_RESET_IND, EntityResetInd, nullptr),
    RTK_CONTINUE_ROW(s_llm_Common),
};

// Prepares the state before the process gets its first message. v_llm_Registered is not cleared,
// so a second run would not register the congestion callback again.
void llm00_01InitProcess() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_LLM, &id);
  std::memset(a_llm_TLLIContext, 0, sizeof a_llm_TLLIContext);
  for (LlmSapi& s : a_llm_Sapi) {
    // The queues are initialised only here; later resets empty them with llc_FlushHeld, which
    // releases the frames.
    RtkInitQueue(&s.s_Held);
    InitUI(s);
  }
  InitDefaults();
  v_llm_Suspend = v_llm_Assigned = 0;
  v_llm_CipherUIFrame = v_llm_CipherIFrame = 0;
  v_llm_TLLIIndex = LL_TLLI_NEW;
  RtkInitSem(kSemFrameJob, 0, 1);
  t_MsgHeader* m = llc_NewMsg(LLM_ID, Rtk_Identity(0, PROCESS_RLD), GRR_CONFIG_REQ, sizeof(t_rld_GrrConfigReq));
  if (m == nullptr) return;
  auto* c = static_cast<t_rld_GrrConfigReq*>(llc_Body(m));
  c->v_PduLengthMax = kRldPduMax;
  c->v_PduOffset = kRldPduOffset;
  Rtk05_10SendFilledMsgToProcess(m);
}
