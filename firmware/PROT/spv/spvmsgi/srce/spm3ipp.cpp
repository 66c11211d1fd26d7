// SMS supervisor: sending a message for an application (as decoded fields or as a ready PDU):
// bearer, default service centre, checks, the access process's restriction check, the next
// TP-MR written to EF SMSS, the transmission with up to two retransmissions of a text; and
// the answers to the network (RP-ACK, RP-ERROR) and the memory-capacity state of EF SMSS.
#include <cstring>

#include "accessi.h"
#include "hfd2pro.h"
#include "l23cmr.h"
#include "l23guf.h"
#include "rtkconf.h"
#include "spm_priv.h"
#include "upvsap.h"

namespace {

constexpr u8 k_SupervisorTask = 14;
constexpr u8 k_RestrictionSms = 3;
constexpr u16 k_RestrictionData = 168, k_NumberSpacing = 44, k_AlphaAt = 3 + k_RestrictionData;
constexpr u8 k_CauseSelectSim = 0x47, k_SimAllowedModified = 12, k_SimNotAllowed = 11;

// The send being served: the request's fields, the bearer, the retransmissions made.
bool v_spm_SendPending = false;
t_spm_AppiSendMsgReq s_spm_SendText = {};
t_spm_AppiSendMsgPduReq s_spm_SendPdu = {};
u8 a_spm_StoreSmsToRetry[SPM_PDU_SIZE] = {};  // the length-led RP message sent
u8 a_spm_RestrictionSent[k_RestrictionData] = {};
u8 v_spm_BearerUsed = 0, v_spm_SmsSendingAttempt = 0;

t_TimerID SendTimer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_SPM), SPM_TIMER_SEND); }

// A CAPI SMS primitive to the connection-management router.
void SendCapi(t_OperationType vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Count) {
  u8 buf[sizeof(t_MsgHeader) + 8 + SPM_PDU_SIZE];
  const u16 len = guf3_5CapiBuildMsg(vp_Op, buf, sizeof buf, pp_Values, vp_Count);
  if (len > sizeof(t_MsgHeader))
    spm0_SendKernel(PROCESS_CMR, vp_Op, buf + sizeof(t_MsgHeader), static_cast<u16>(len - sizeof(t_MsgHeader)));
}

void Transmit() {
  const t_guf_CapiValue v[] = {{v_spm_BearerUsed, nullptr, 0},
                               {0, a_spm_StoreSmsToRetry + 1, a_spm_StoreSmsToRetry[0]}};
  SendCapi(CAPI_SMS_TRANSMIT_REQ, v, 2);
}

t_spm_AlphaId NoAlpha() {
  t_spm_AlphaId a = {};
  a.v_Alphabet = SPM_ALPHABET_TEXT;
  return a;
}

// The answer to the send being served: its confirmation or its error.
void Answer(bool vp_Ok, u8 vp_CauseSelect, u8 vp_Cause, u8 vp_Bearer, const t_spm_AlphaId& pp_Alpha) {
  if (v_spm_CurrentAction == SPM_ACT_SEND_PDU) {
    if (vp_Ok) {
      t_spm_AppiSendMsgPduCnf c = {};
      c.v_BearerType = vp_Bearer;
      std::memcpy(c.a_LengthAndMessagePdu, s_spm_SendPdu.a_LengthAndMessagePdu, SPM_PDU_SIZE);
      spm0_Answer(APPI_SMS_SEND_MSG_PDU_CNF, &c, sizeof c);
    } else {
      t_spm_AppiSendMsgPduErr e = {};
      e.v_CauseSelect = vp_CauseSelect, e.v_Cause = vp_Cause, e.v_BearerType = vp_Bearer;
      std::memcpy(e.a_LengthAndMessagePdu, s_spm_SendPdu.a_LengthAndMessagePdu, SPM_PDU_SIZE);
      e.s_AlphaId = pp_Alpha;
      spm0_Answer(APPI_SMS_SEND_MSG_PDU_ERR, &e, sizeof e);
    }
    return;
  }
  const t_spm_AppiSendMsgReq& req = s_spm_SendText;
  if (vp_Ok) {
    t_spm_AppiSendMsgCnf c = {};
    c.v_MessageNumber = req.v_MessageNumber, c.v_BearerType = vp_Bearer;
    c.v_MessageStatus = SPM_STATUS_SENT;
    c.s_ServCentAdd = req.s_ServCentAdd;
    c.u_MsgTPDU = req.u_MsgTPDU;
    spm0_Answer(APPI_SMS_SEND_MSG_CNF, &c, sizeof c);
  } else {
    t_spm_AppiSendMsgErr e = {};
    e.v_CauseSelect = vp_CauseSelect, e.v_Cause = vp_Cause, e.v_BearerType = vp_Bearer;
    e.v_MessageStatus = req.v_MessageStatus;
    e.s_ServCentAdd = req.s_ServCentAdd;
    e.u_MsgTPDU = req.u_MsgTPDU;
    e.s_AlphaId = pp_Alpha;
    spm0_Answer(APPI_SMS_SEND_MSG_ERR, &e, sizeof e);
  }
}

// The end of a send: its one answer, the timer stopped, back to the saved context.
t_RtkState EndSend(bool vp_Ok, u8 vp_CauseSelect, u8 vp_Cause, u8 vp_Bearer,
                   const t_spm_AlphaId& pp_Alpha = NoAlpha()) {
  RtkStopTimer(SendTimer());
  if (v_spm_SendPending) Answer(vp_Ok, vp_CauseSelect, vp_Cause, vp_Bearer, pp_Alpha);
  v_spm_SendPending = false;
  v_spm_SmsSendingAttempt = 0;
  return spm2_120GetBack();
}
t_RtkState Fail(u8 vp_Cause) { return EndSend(false, SPM_CAUSE_SELECT_SPV, vp_Cause, v_spm_BearerUsed); }

void StartSend(t_RtkObject* pp_Obj, u8 vp_Action) {
  spm2_51InitializeRecepContext(pp_Obj);
  spm2_53InitializeCurrentAction(vp_Action);
  RtkStopTimer(SendTimer());
  v_spm_SendPending = true;
  v_spm_SmsSendingAttempt = 0;
}

// A request that arrived malformed: answered at once.
t_RtkState Refuse(t_RtkObject* pp_Obj, u8 vp_Action, u8 vp_Cause) {
  StartSend(pp_Obj, vp_Action);
  spm0_Report(0x63030200u | vp_Cause);
  Fail(vp_Cause);
  return nullptr;
}

bool Empty(const t_upv_ShortPhoneNumber& pp_Number) { return pp_Number.a_PhoneNumber[0] == 0; }

// The restriction check of the access process (type 3: the centre and the destination).
t_RtkState AskRestriction(u8 vp_Cmd, const t_upv_ShortPhoneNumber& pp_Sca, const t_upv_ShortPhoneNumber& pp_Da) {
  u8 b[4 + k_RestrictionData] = {};
  // The toolkit's own messages are not checked against fixed dialling; no one else's.
  b[0] = k_RestrictionSms;
  b[1] = static_cast<u8>((vp_Cmd & ~ACC_RESTRICTION_TOOLKIT) |
                         (spm0_Context().v_ProcessName == PROCESS_STK ? ACC_RESTRICTION_TOOLKIT : 0));
  std::memcpy(b + 4, &pp_Sca, sizeof pp_Sca);
  std::memcpy(b + 4 + k_NumberSpacing, &pp_Da, sizeof pp_Da);
  std::memcpy(a_spm_RestrictionSent, b + 4, k_RestrictionData);
  upv_SendSpv(PROCESS_SPM, PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ, b, sizeof b);
  return a_spm_WaitRsp;
}

// A status report asked for needs EF SMSR to be writable, any send EF SMSS.
bool ServiceForSend(bool vp_Srr) { return spm_Allowed(spm2_4GetServiceStatus(vp_Srr ? 3 : 2)); }

// spm2_43CheckValiditySmsForSending: 0 or the cause of the refusal.
u8 CheckValidity(const t_spm_AppiSendMsgReq& pp_Req) {
  const t_spm_SubmitMessageTPDU& s = pp_Req.u_MsgTPDU;
  u8 da[12];
  if ((pp_Req.v_MessageStatus != SPM_STATUS_SENT && pp_Req.v_MessageStatus != SPM_STATUS_TO_BE_SENT) ||
      Empty(s.s_DestAdd) || upv0_62CheckPhoneNumToNetwork(s.s_DestAdd.a_PhoneNumber) >= 255 ||
      spm2_38EncodeTPDUAddress(&s.s_DestAdd, da, sizeof da) == 0)
    return SPM_CAUSE_INVALID;
  u8 sca[12];
  if (spm2_42EncodeScAddress(&pp_Req.s_ServCentAdd, sca) == 0) return SPM_CAUSE_BAD_CENTRE;
  if (s.s_DCS.v_Alphabet > SPM_ALPHABET_UCS2 || s.s_DCS.v_Class > SPM_NO_CLASS) return SPM_CAUSE_INVALID;
  return 0;
}

t_RtkState CheckText() {
  const t_spm_AppiSendMsgReq& req = s_spm_SendText;
  if (!ServiceForSend((req.u_MsgTPDU.v_BitFieldByte1.v_Octet & SPM_B1_SRR) != 0)) return Fail(SPM_CAUSE_NOT_SERVED);
  const u8 cause = CheckValidity(req);
  if (cause != 0) return Fail(cause);
  return AskRestriction(req.v_RestrictionCmd, req.s_ServCentAdd, req.u_MsgTPDU.s_DestAdd);
}

// The PDU's centre and destination (length-led: octet 1 the centre's length, then the SUBMIT).
t_RtkState CheckPdu() {
  const u8* p = s_spm_SendPdu.a_LengthAndMessagePdu;
  const u16 n = static_cast<u16>(p[0] + 1u);
  const u16 fo = static_cast<u16>(2u + p[1]);
  if (fo >= n) return Fail(SPM_CAUSE_INVALID);
  if (!ServiceForSend((p[fo] & SPM_B1_SRR) != 0)) return Fail(SPM_CAUSE_NOT_SERVED);
  t_upv_ShortPhoneNumber sca = {}, da = {};
  t_spm_Sms m;
  std::memset(&m, 0, sizeof m);
  if (spm2_14DecodeScAddress(p + 1, static_cast<u16>(n - 1), &sca) != SPM_OK ||
      spm2_100ExtractElementInEncodedSms(p, n, &m, 4) != SPM_OK)
    return Fail(SPM_CAUSE_INVALID);
  da = m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.s_DestAdd;
  return AskRestriction(s_spm_SendPdu.v_RestrictionCmd, sca, da);
}

// spm2_34SendMsg / spm2_92SendMsgPdu: the next TP-MR (written to EF SMSS first), then the RP
// message to the router.
t_RtkState SendNow() {
  spm2_88UpdateMsgRef();
  if (v_spm_CurrentAction == SPM_ACT_SEND_TEXT) {
    s_spm_SendText.u_MsgTPDU.v_MsgRef = v_spm_MsgRef;
    t_spm_Sms m;
    std::memset(&m, 0, sizeof m);
    m.v_Status = SPM_STATUS_TO_BE_SENT;
    m.s_ServCentAdd = s_spm_SendText.s_ServCentAdd;
    m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage = s_spm_SendText.u_MsgTPDU;
    if (spm2_35EncodeSms(&m, a_spm_StoreSmsToRetry) != SPM_OK) return Fail(SPM_CAUSE_INVALID);
  } else {
    std::memcpy(a_spm_StoreSmsToRetry, s_spm_SendPdu.a_LengthAndMessagePdu, SPM_PDU_SIZE);
    const u16 mr = static_cast<u16>(3u + a_spm_StoreSmsToRetry[1]);
    if (mr > a_spm_StoreSmsToRetry[0]) return Fail(SPM_CAUSE_INVALID);
    a_spm_StoreSmsToRetry[mr] = v_spm_MsgRef;
    s_spm_SendPdu.a_LengthAndMessagePdu[mr] = v_spm_MsgRef;
  }
  v_spm_SmsSendingAttempt = 0;
  Transmit();
  return spm0_Context().a_CurrentState == a_spm_InitWithoutSmsPpMt ? a_spm_WaitCmrCnfForInit : a_spm_WaitCmrCnfForIdle;
}

bool IsSendAction() { return v_spm_CurrentAction == SPM_ACT_SEND_PDU || v_spm_CurrentAction == SPM_ACT_SEND_TEXT; }

// The numbers the toolkit's SIM control may have changed (GSM 11.14 9.2): those that differ
// from what was asked.
void ApplyChanges(const u8* pp_Data) {
  t_upv_ShortPhoneNumber sca, da;
  std::memcpy(&sca, pp_Data, sizeof sca);
  std::memcpy(&da, pp_Data + k_NumberSpacing, sizeof da);
  sca.a_PhoneNumber[sizeof sca.a_PhoneNumber - 1] = 0;
  da.a_PhoneNumber[sizeof da.a_PhoneNumber - 1] = 0;
  const bool new_sca = std::memcmp(pp_Data, a_spm_RestrictionSent, sizeof sca) != 0 && !Empty(sca);
  const bool new_da =
      std::memcmp(pp_Data + k_NumberSpacing, a_spm_RestrictionSent + k_NumberSpacing, sizeof da) != 0 && !Empty(da);
  if (v_spm_CurrentAction == SPM_ACT_SEND_TEXT) {
    if (new_sca) s_spm_SendText.s_ServCentAdd = sca;
    if (new_da) s_spm_SendText.u_MsgTPDU.s_DestAdd = da;
    return;
  }
  if (new_sca) spm2_101EncodeNewScaInLengthAndMsgPdu(s_spm_SendPdu.a_LengthAndMessagePdu, &sca);
  if (new_da) spm2_112EncodeNewDaInLengthAndMsgPdu(s_spm_SendPdu.a_LengthAndMessagePdu, &da);
}

}  // namespace

u8 spm2_136GetBearerToUse(u8 vp_Bearer) {
  if (vp_Bearer == CMR_SMS_BEARER_GPRS) return spm9_GprsAvailable() ? CMR_SMS_BEARER_GPRS : CMR_SMS_BEARER_CS;
  return CMR_SMS_BEARER_CS;  // the router knows no other bearer
}

u8 spm2_DefaultSmspRecord() {
  const u8* b = hfd2_30ReadBlockNameInRamImage(SPM_DEFAULT_SMSP_BLOCK);
  if (b == nullptr) return 1;
  u32 w;
  std::memcpy(&w, b, sizeof w);
  return (w & (1u << 18)) != 0 ? 2 : 1;
}

bool spm2_105DefaultSca(t_upv_ShortPhoneNumber* pp_Sca) {
  if (!spm_Allowed(spm2_4GetServiceStatus(4))) return false;
  const u8 r = spm2_DefaultSmspRecord();
  if (r > v_spm_NbSmspRecords) return false;
  const t_spm_RecordSmspImage& im = a_spm_RecordSmspImage[r - 1];
  if (im.v_ParamIndicators == 0xFF || (im.v_Smsp.s_ParamIndicators & 0x02) != 0 || Empty(im.v_Smsp.s_ServCentAdd))
    return false;
  *pp_Sca = im.v_Smsp.s_ServCentAdd;
  return true;
}

void spm2_85UpdateSmssFileExt(bool vp_Exceeded) {
  s_spm_Flags.v_MemCapaExceeded = vp_Exceeded ? 1 : 0;
  if (a_spm_InitStatus[SPM_FILE_SMSS] != 2) return;
  const u8 d[2] = {v_spm_MsgRef, static_cast<u8>(vp_Exceeded ? 0xFE : 0xFF)};
  upv1_16SimAllowedBinaryUpdReq(PROCESS_SPM, UPV_EF_SMSS, sizeof d, d,
                                v_spm_SmssFileLength >= 2 ? v_spm_SmssFileLength : sizeof d);
}

void spm2_88UpdateMsgRef() {
  v_spm_MsgRef = static_cast<u8>(v_spm_MsgRef + 1);
  spm2_85UpdateSmssFileExt(s_spm_Flags.v_MemCapaExceeded != 0);
}

bool spm2_151GetMemCapExceed() { return s_spm_Flags.v_MemCapaExceeded != 0; }

void spm2_150UpdateMemcapMe() {
  if (!spm2_151GetMemCapExceed()) return;
  const t_guf_CapiValue v[] = {{v_spm_BearerUsed, nullptr, 0}};
  SendCapi(CAPI_SMS_MEMORY_AVAIL_REQ, v, 1);
}

// The handset's store freed a slot (a deletion): the network hears that memory is available
// when it was told that it is exceeded.
t_RtkState spm1_MeRoomInd(t_RtkObject*) {
  spm2_150UpdateMemcapMe();
  return nullptr;
}

// The network has been told: EF SMSS no longer says exceeded. A failed request leaves the
// state as it is (the next deletion asks again).
t_RtkState spm1_19CapiSmsMemoryAvailCnf(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  if (n >= 2 && b[1] != 0) {
    spm0_Report(0x63011300u | b[1]);
    return nullptr;
  }
  spm2_85UpdateSmssFileExt(false);
  return nullptr;
}

void spm3_03SendCapiSmsReceiveRsp(u8 vp_CauseSelect, u8 vp_Cause, const u8* pp_Data, u16 vp_Len) {
  const t_guf_CapiValue v[] = {{vp_CauseSelect, nullptr, 0}, {vp_Cause, nullptr, 0}, {0, pp_Data, vp_Len}};
  SendCapi(CAPI_SMS_RECEIVE_RSP, v, 3);
}

t_RtkState spm1_SendMsgPduReq(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  // Restriction command, bearer, then the PDU: its length octet and the octets it counts.
  if (n < 3 || b[2] == 0 || b[2] > SPM_PDU_SIZE - 1 || 3u + b[2] > n ||
      spm2_155GetTypePDU(b + 2, static_cast<u16>(b[2] + 1)) != 1)
    return Refuse(pp_Obj, SPM_ACT_SEND_PDU, SPM_CAUSE_MALFORMED);
  StartSend(pp_Obj, SPM_ACT_SEND_PDU);
  std::memset(&s_spm_SendPdu, 0xFF, sizeof s_spm_SendPdu);
  s_spm_SendPdu.v_RestrictionCmd = b[0];
  std::memcpy(s_spm_SendPdu.a_LengthAndMessagePdu, b + 2, b[2] + 1u);
  v_spm_BearerUsed = spm2_136GetBearerToUse(b[1]);
  s_spm_SendPdu.v_BearerType = v_spm_BearerUsed;
  if (s_spm_SendPdu.a_LengthAndMessagePdu[1] == 0) {
    t_upv_ShortPhoneNumber sca = {};
    if (!spm2_105DefaultSca(&sca)) return Fail(SPM_CAUSE_NO_CENTRE);
    if (spm2_101EncodeNewScaInLengthAndMsgPdu(s_spm_SendPdu.a_LengthAndMessagePdu, &sca) != SPM_OK)
      return Fail(SPM_CAUSE_BAD_CENTRE);
  }
  return CheckPdu();
}

t_RtkState spm1_SendMsgReq(t_RtkObject* pp_Obj) {
  u16 n = 0;
  const u8* b = spm0_Body(spm0_Msg(pp_Obj), &n);
  if (n < sizeof(t_spm_AppiSendMsgReq)) return Refuse(pp_Obj, SPM_ACT_SEND_TEXT, SPM_CAUSE_MALFORMED);
  StartSend(pp_Obj, SPM_ACT_SEND_TEXT);
  std::memcpy(&s_spm_SendText, b, sizeof s_spm_SendText);
  t_spm_AppiSendMsgReq& req = s_spm_SendText;
  req.s_ServCentAdd.a_PhoneNumber[sizeof req.s_ServCentAdd.a_PhoneNumber - 1] = 0;
  req.u_MsgTPDU.s_DestAdd.a_PhoneNumber[sizeof req.u_MsgTPDU.s_DestAdd.a_PhoneNumber - 1] = 0;
  req.u_MsgTPDU.a_UserData[SPM_USER_DATA_SIZE - 1] = 0;
  v_spm_BearerUsed = spm2_136GetBearerToUse(req.v_BearerType);
  req.v_BearerType = v_spm_BearerUsed;
  if (Empty(req.s_ServCentAdd) && !spm2_105DefaultSca(&req.s_ServCentAdd)) return Fail(SPM_CAUSE_NO_CENTRE);
  return CheckText();
}

namespace {
// A restriction answer outside a send is reported; one for a send given up meanwhile (answered
// already) only ends it. Otherwise null and the answer's body.
t_RtkState NotForASend(t_RtkObject* pp_Obj, u32 vp_Report, const u8** pp_Body, u16* pp_Len, bool* pp_Done) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  *pp_Done = true;
  if (!IsSendAction()) {
    spm0_Report(vp_Report | (m->v_OperationType & 0xFF));
    return nullptr;
  }
  if (!v_spm_SendPending) return EndSend(false, 0, 0, 0);
  *pp_Done = false;
  *pp_Body = spm0_Body(m, pp_Len);
  return nullptr;
}
}  // namespace

t_RtkState spm1_39CheckRestrictionCnf(t_RtkObject* pp_Obj) {
  const u8* b = nullptr;
  u16 n = 0;
  bool done = false;
  const t_RtkState next = NotForASend(pp_Obj, 0x63010D00u, &b, &n, &done);
  if (done) return next;
  if (n >= 4 + k_RestrictionData) ApplyChanges(b + 4);
  return SendNow();
}

t_RtkState spm1_40CheckRestrictionErr(t_RtkObject* pp_Obj) {
  const u8* b = nullptr;
  u16 n = 0;
  bool done = false;
  const t_RtkState next = NotForASend(pp_Obj, 0x63010E00u, &b, &n, &done);
  if (done) return next;
  const u8 select = n >= 1 ? b[0] : SPM_CAUSE_SELECT_SPV, cause = n >= 2 ? b[1] : 0;
  t_spm_AlphaId alpha = NoAlpha();
  if (select == k_CauseSelectSim) {
    // spm2_115CheckRestrictionErrWithSimCause: the SIM's modified addresses (GSM 11.14 9.2) are
    // written into the kept message (a PDU rebuilt with them), which goes back to the requester
    // in the error with the SIM's alpha identifier; the requester sends it again. Nothing goes
    // out from here.
    if (cause == k_SimAllowedModified && n >= 3 + k_RestrictionData) ApplyChanges(b + 3);
    if ((cause == k_SimAllowedModified || cause == k_SimNotAllowed) && n > k_AlphaAt) {
      const u16 rest = static_cast<u16>(n - k_AlphaAt);
      const u16 k = rest < sizeof alpha ? rest : static_cast<u16>(sizeof alpha);
      std::memcpy(&alpha, b + k_AlphaAt, k);
      alpha.a_Text[SPM_ALPHA_SIZE - 1] = 0;
    }
  }
  return EndSend(false, select, cause, v_spm_BearerUsed, alpha);
}

t_RtkState spm1_TransmitCnf(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  if (!IsSendAction()) {
    spm0_Report(0x63010B00u | (m->v_OperationType & 0xFF));
    return nullptr;
  }
  u16 n = 0;
  const u8* b = spm0_Body(m, &n);
  const u8 bearer = n >= 1 ? b[0] : v_spm_BearerUsed, select = n >= 2 ? b[1] : SPM_CAUSE_SELECT_SPV,
           cause = n >= 3 ? b[2] : 0;
  // A text is sent again (at most twice) after a wait; a PDU never.
  if (select != 0 && v_spm_SendPending && v_spm_CurrentAction == SPM_ACT_SEND_TEXT && v_spm_SmsSendingAttempt < 2) {
    ++v_spm_SmsSendingAttempt;
    RtkStartTimer(SendTimer(), k_SupervisorTask, SPM_SEND_TICKS, RTK_TIMER_ONE_SHOT, 0);
    return nullptr;
  }
  return EndSend(select == 0, select, cause, bearer);
}

t_RtkState spm1_SendTimerExpiry(t_RtkObject*) {
  if (v_spm_SendPending) Transmit();
  return nullptr;
}

// The pending send is given up: its timer stopped, its requester answered once. A restriction
// answer still to come is then only taken back.
t_RtkState spm1_62AppiSmsAbortReq(t_RtkObject*) {
  if (!v_spm_SendPending) return nullptr;
  RtkStopTimer(SendTimer());
  Answer(false, SPM_CAUSE_SELECT_SPV, SPM_CAUSE_ABORTED, v_spm_BearerUsed, NoAlpha());
  v_spm_SendPending = false;
  v_spm_SmsSendingAttempt = 0;
  if (v_spm_CurrentAction != SPM_ACT_SEND_TEXT && v_spm_CurrentAction != SPM_ACT_SEND_PDU) return nullptr;
  t_RtkState waiting = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_SPM, &waiting);
  if (waiting == a_spm_WaitRsp) return nullptr;  // the check's answer ends it
  spm2_120GetBack();
  return a_spm_InitWithSmsPpMtAndIdle;
}

t_RtkState spm1_NotServedReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = spm0_Msg(pp_Obj);
  const u8 b[2] = {SPM_CAUSE_SELECT_SPV, SPM_CAUSE_NOT_SERVED};
  spm0_SendAppi(Rtk_IdentityProcess(m->s_Transmitter), static_cast<t_OperationType>(m->v_OperationType | 2), b,
                sizeof b);
  return nullptr;
}
