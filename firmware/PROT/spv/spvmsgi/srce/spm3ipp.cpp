// SMS supervisor: sending a message for an application (as decoded fields or as a ready PDU)
// through the connection-management router with one retransmission, the abort of a send,
// and the reception of a message from the network (acknowledged and handed to the
// applications: the handset's message store takes it).
#include <cstring>

#include "l23cmr.h"
#include "l23guf.h"
#include "rtkconf.h"
#include "spm_priv.h"

namespace {

constexpr u8 k_SupervisorTask = 14;

// The send being served: the request kept in a kernel block, the bearer, the attempts.
t_MsgHeader* p_spm_AppiSendMsgReq = nullptr;
u8 a_spm_StoreSmsToRetry[SPM_PDU_SIZE] = {};  // the length-led RP message sent
u8 v_spm_BearerUsed = 0, v_spm_SmsSendingAttempt = 0;

t_TimerID SendTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_SPM), SPM_TIMER_SEND); }

void Transmit() {
  u8 buf[sizeof(t_MsgHeader) + 2 + SPM_PDU_SIZE];
  const t_guf_CapiValue v[] = {{v_spm_BearerUsed, nullptr, 0},
                               {0, a_spm_StoreSmsToRetry + 1, a_spm_StoreSmsToRetry[0]}};
  const u16 len = guf3_5CapiBuildMsg(CAPI_SMS_TRANSMIT_REQ, buf, sizeof buf, v, 2);
  if (len <= sizeof(t_MsgHeader)) return;
  spm0_SendKernel(PROCESS_CMR, CAPI_SMS_TRANSMIT_REQ, buf + sizeof(t_MsgHeader),
                  static_cast<u16>(len - sizeof(t_MsgHeader)));
  ++v_spm_SmsSendingAttempt;
  RtkStartTimer(SendTimer(), k_SupervisorTask, SPM_SEND_TICKS, RTK_TIMER_ONE_SHOT, 0);
}

void ReleaseSend() {
  if (p_spm_AppiSendMsgReq != nullptr) RtkReleaseMemory(p_spm_AppiSendMsgReq);
  p_spm_AppiSendMsgReq = nullptr;
}

// Keeps the request (its whole message) for the answer.
bool KeepRequest(const t_MsgHeader* pp_Msg) {
  ReleaseSend();
  auto* copy = static_cast<t_MsgHeader*>(RtkGetMemory(pp_Msg->v_Length));
  if (copy == nullptr) return false;
  std::memcpy(copy, pp_Msg, pp_Msg->v_Length);
  p_spm_AppiSendMsgReq = copy;
  return true;
}

// The request's body, zero beyond what it carried.
template <class T>
T RequestBody() {
  T r = {};
  u16 n = 0;
  const u8* b = spm0_Body(p_spm_AppiSendMsgReq, &n);
  if (b != nullptr) std::memcpy(&r, b, n < sizeof r ? n : sizeof r);
  return r;
}

// The answer to the send being served: its confirmation or its error.
void Answer(bool vp_Ok, u8 vp_CauseSelect, u8 vp_Cause, u8 vp_Bearer) {
  if (p_spm_AppiSendMsgReq == nullptr) return;
  if (v_spm_CurrentAction == SPM_ACT_SEND_PDU) {
    const auto req = RequestBody<t_spm_AppiSendMsgPduReq>();
    if (vp_Ok) {
      t_spm_AppiSendMsgPduCnf c = {};
      c.v_BearerType = vp_Bearer;
      std::memcpy(c.a_LengthAndMessagePdu, req.a_LengthAndMessagePdu, SPM_PDU_SIZE);
      spm0_Answer(APPI_SMS_SEND_MSG_PDU_CNF, &c, sizeof c);
    } else {
      t_spm_AppiSendMsgPduErr e = {};
      e.v_CauseSelect = vp_CauseSelect, e.v_Cause = vp_Cause, e.v_BearerType = vp_Bearer;
      std::memcpy(e.a_LengthAndMessagePdu, req.a_LengthAndMessagePdu, SPM_PDU_SIZE);
      e.s_AlphaId.v_Alphabet = SPM_ALPHABET_TEXT;
      spm0_Answer(APPI_SMS_SEND_MSG_PDU_ERR, &e, sizeof e);
    }
  } else {
    const auto req = RequestBody<t_spm_AppiSendMsgReq>();
    if (vp_Ok) {
      t_spm_AppiSendMsgCnf c = {};
      c.v_MessageNumber = req.v_MessageNumber, c.v_BearerType = vp_Bearer, c.v_MessageStatus = req.v_MessageStatus;
      c.s_ServCentAdd = req.s_ServCentAdd;
      c.u_MsgTPDU = req.u_MsgTPDU;
      spm0_Answer(APPI_SMS_SEND_MSG_CNF, &c, sizeof c);
    } else {
      t_spm_AppiSendMsgErr e = {};
      e.v_CauseSelect = vp_CauseSelect, e.v_Cause = vp_Cause, e.v_BearerType = vp_Bearer;
      e.v_MessageStatus = req.v_MessageStatus;
      e.s_ServCentAdd = req.s_ServCentAdd;
      e.u_MsgTPDU = req.u_MsgTPDU;
      e.s_AlphaId.v_Alphabet = SPM_ALPHABET_TEXT;
      spm0_Answer(APPI_SMS_SEND_MSG_ERR, &e, sizeof e);
    }
  }
}

// The end of a send: the answer, the buffers and the timer, back to the saved context.
t_RtkState EndSend(bool vp_Ok, u8 vp_CauseSelect, u8 vp_Cause, u8 vp_Bearer) {
  RtkStopTimer(SendTimer());
  Answer(vp_Ok, vp_CauseSelect, vp_Cause, vp_Bearer);
  ReleaseSend();
  return spm2_120GetBack();
}

t_RtkState StartSend(t_RtkObject* pp_Obj, u8 vp_Action, u8 vp_Bearer) {
  t_RtkState waiting = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_SPM, &waiting);
  spm2_51InitializeRecepContext(pp_Obj);
  spm2_53InitializeCurrentAction(vp_Action);
  if (!KeepRequest(spm0_Msg(pp_Obj))) {
    spm0_Report(0x63030100u | vp_Action);
    return spm2_120GetBack();
  }
  v_spm_BearerUsed = vp_Bearer <= CMR_SMS_BEARER_GPRS ? vp_Bearer : CMR_SMS_BEARER_CS;
  v_spm_SmsSendingAttempt = 0;
  Transmit();
  return waiting == a_spm_InitWithoutSmsPpMt ? a_spm_WaitCmrCnfForInit : a_spm_WaitCmrCnfForIdle;
}

// A refused request, answered at once (no context is kept).
t_RtkState Refuse(t_RtkObject* pp_Obj, u8 vp_Action, u8 vp_Cause) {
  spm2_51InitializeRecepContext(pp_Obj);
  spm2_53InitializeCurrentAction(vp_Action);
  KeepRequest(spm0_Msg(pp_Obj));
  spm0_Report(0x63030200u | vp_Cause);
  Answer(false, SPM_CAUSE_SELECT_SPV, vp_Cause, 0);
  ReleaseSend();
  spm2_120GetBack();
  return nullptr;
}

}  // namespace

t_RtkState spm1_SendMsgPduReq(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  // Restriction command, bearer, then the PDU: its length octet and the octets it counts.
  if (n < 3 || b[2] == 0 || b[2] > SPM_PDU_SIZE - 1 || 3u + b[2] > n ||
      spm2_155GetTypePDU(b + 2, static_cast<u16>(b[2] + 1)) != 1)
    return Refuse(pp_Obj, SPM_ACT_SEND_PDU, SPM_CAUSE_MALFORMED);
  std::memset(a_spm_StoreSmsToRetry, 0xFF, sizeof a_spm_StoreSmsToRetry);
  std::memcpy(a_spm_StoreSmsToRetry, b + 2, b[2] + 1u);
  return StartSend(pp_Obj, SPM_ACT_SEND_PDU, b[1]);
}

t_RtkState spm1_SendMsgReq(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  t_spm_AppiSendMsgReq req = {};
  std::memcpy(&req, b, n < sizeof req ? n : sizeof req);
  t_spm_Sms m = {};
  m.v_Status = SPM_STATUS_TO_BE_SENT;
  m.s_ServCentAdd = req.s_ServCentAdd;
  m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage = req.u_MsgTPDU;
  if (n < sizeof req || spm2_35EncodeSms(&m, a_spm_StoreSmsToRetry) != SPM_OK)
    return Refuse(pp_Obj, SPM_ACT_SEND_TEXT, SPM_CAUSE_MALFORMED);
  return StartSend(pp_Obj, SPM_ACT_SEND_TEXT, req.v_BearerType);
}

t_RtkState spm1_TransmitCnf(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  if (v_spm_CurrentAction != SPM_ACT_SEND_PDU && v_spm_CurrentAction != SPM_ACT_SEND_TEXT) {
    spm0_Report(0x63010B01u);
    return nullptr;
  }
  const u8 bearer = n >= 1 ? b[0] : v_spm_BearerUsed, select = n >= 2 ? b[1] : SPM_CAUSE_SELECT_SPV,
           cause = n >= 3 ? b[2] : 0;
  return EndSend(select == 0, select, cause, bearer);
}

t_RtkState spm1_SendTimerExpiry(t_RtkObject*) {
  if (p_spm_AppiSendMsgReq == nullptr) return nullptr;
  if (v_spm_SmsSendingAttempt < 2) {  // one retransmission of the same RP message
    Transmit();
    return nullptr;
  }
  return EndSend(false, SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NO_ANSWER, v_spm_BearerUsed);
}

// The pending send is given up: its buffers freed, its timer stopped, its requester answered.
t_RtkState spm1_62AppiSmsAbortReq(t_RtkObject*) {
  if (p_spm_AppiSendMsgReq == nullptr) return a_spm_InitWithSmsPpMtAndIdle;
  EndSend(false, SPM_CAUSE_SELECT_SPV, SPM_CAUSE_ABORTED, v_spm_BearerUsed);
  return a_spm_InitWithSmsPpMtAndIdle;
}

t_RtkState spm1_NotServedReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  const u8 b[2] = {SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NOT_SERVED};
  spm0_SendAppi(Rtk_IdentityProcess(m->s_Transmitter), static_cast<t_OperationType>(m->v_OperationType | 2), b,
                sizeof b);
  return nullptr;
}

t_RtkState spm1_ReceiveInd(t_RtkObject* pp_Obj) {
  auto* m = const_cast<t_MsgHeader*>(spm0_Msg(pp_Obj));
  T_capi_decode_table t = {};
  const u8* rp = nullptr;
  u16 len = 0;
  u8 bearer = CMR_SMS_BEARER_CS;
  if (guf3_1CapiDecodeMsg(CAPI_SMS_RECEIVE_IND, reinterpret_cast<u8*>(m), &t)) {
    if (const u8* p0 = guf3_3CapiGetParameter(0, &t)) bearer = p0[0];
    // The message parameter: its length octet (255: two length octets follow), then the octets.
    if (const u8* p1 = guf3_3CapiGetParameter(1, &t)) {
      const u16 whole = guf3_4CapiGetParameterLen(1, &t);
      const u16 head = p1[0] == 255 ? 3 : 1;
      rp = p1 + head;
      len = whole > head ? static_cast<u16>(whole - head) : 0;
    }
  }
  t_spm_Sms sms;
  const u8 r =
      rp != nullptr && len != 0 && len < SPM_PDU_SIZE ? spm2_5DecodeSms(rp, len, &sms, 255) : SPM_ERR_TRUNCATED;
  // RP-ACK, or RP-ERROR 111 (protocol error) for a message that does not decode.
  const t_guf_CapiValue v[] = {
      {r == SPM_OK ? 0u : SPM_CAUSE_SELECT_SMS, nullptr, 0}, {r == SPM_OK ? 0u : 111u, nullptr, 0}, {0, nullptr, 0}};
  u8 buf[sizeof(t_MsgHeader) + 8];
  const u16 rsp = guf3_5CapiBuildMsg(CAPI_SMS_RECEIVE_RSP, buf, sizeof buf, v, 3);
  if (rsp > sizeof(t_MsgHeader))
    spm0_SendKernel(PROCESS_CMR, CAPI_SMS_RECEIVE_RSP, buf + sizeof(t_MsgHeader),
                    static_cast<u16>(rsp - sizeof(t_MsgHeader)));
  if (r != SPM_OK) {
    spm0_Report(0x63030300u | r);
    return nullptr;
  }
  // Not stored on the card: the handset's message store takes it from the indications.
  t_spm_AppiReceiveMsgPduInd p = {};
  p.v_BearerType = bearer;
  p.v_MessageStatus = sms.v_Status;
  p.a_LengthAndMessagePdu[0] = static_cast<u8>(len);
  std::memcpy(p.a_LengthAndMessagePdu + 1, rp, len);
  upv_SendSpv(PROCESS_SPM, PROCESS_ATPCTM, APPI_SMS_RECEIVE_MSG_PDU_IND, &p, sizeof p);
  t_spm_AppiReceiveMsgInd ind = {};
  ind.v_BearerType = bearer;
  ind.v_ExtendedMsg = 1;
  ind.v_MessageStatus = sms.v_Status;
  ind.s_ServCentAdd = sms.s_ServCentAdd;
  ind.u_MsgTPDU = sms.u_SmsTPDU.u_MsgTPDU;
  spm0_SendAppi(PROCESS_MMI, APPI_SMS_RECEIVE_MSG_IND, &ind, sizeof ind);
  return nullptr;
}
