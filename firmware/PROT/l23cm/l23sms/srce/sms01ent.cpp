// The short-message transfer entity (process 24, task 9): the
// connection-management sublayer (CP-DATA, CP-ACK, CP-ERROR, timer TC1M with
// one retransmission) and the relay layer (RP-DATA, RP-ACK, RP-ERROR,
// RP-SMMA, timers TR1M and TR2M) of GSM 04.11. Instance 0 sends (short
// messages and memory-available notifications), instance 1 receives. Each
// transfer runs over an MM connection or over GPRS, where GMM tells whether
// the handset is attached and its radio priority for short messages, and the
// PDUs travel in LLC unit data on SAPI 7 (GSM 04.64).
//
// Every received PDU is read within its length before any field is used: a
// CP length beyond the message (or beyond a layer-3 message) is answered with
// CP-ERROR 96, RP elements beyond the CP user data with RP-ERROR 96.
#include <cstring>

#include "din3def.h"
#include "dmm.h"
#include "l23cmr.h"
#include "l23llc.h"
#include "l23mm.h"
#include "l23sms.h"
#include "rtkconf.h"

T_smse_ld v_sms_based_data[2] = {};
u8& v_sms_mtwtack_flag = v_cm_sms_wait_ack_flag;

namespace {

constexpr t_RtkState OWN = RTK_NEXT_FROM_HANDLER;
constexpr u8 RP_UD_IEI = 0x41;

// The PDU in hand (unwrapped from an LLC frame when it came over GPRS).
u8 a_sms_Pdu[SMS_PDU_MAX];
u8 v_sms_PduLen = 0;
T_sms_RcvPdu s_sms_Rcv = {};
// An RP-SMMA waits for its retry (timer 0x1836 of instance 0).
bool v_sms_SmmaRetryPending = false;

T_smse_ld& Ctx() { return *static_cast<T_smse_ld*>(p_sms_local_data_address); }
u8 TiPd() { return static_cast<u8>(((v_cm_act_ti & 0x0F) << 4) | SMS_PD); }
u8 Bearer() { return Ctx().smse_bearer_type == SMS_BEARER_GPRS ? SMS_BEARER_GPRS : SMS_BEARER_CS; }

// ---- Timers -----------------------------------------------------------------------------------
void sm03_12StartTimer(u16 vp_Op) {
  u8 s = 0;
  switch (vp_Op) {
    case SMS_TR1M_EXP:
      s = SMS_TR1M_S;
      break;
    case SMS_TR2M_EXP:
      s = SMS_TR2M_S;
      break;
    case SMS_TC1M_EXP:
      s = SMS_TC1M_S;
      break;
    case SMS_SMMA_RETRY_EXP:
      s = SMS_SMMA_RETRY_S;
      break;
    default:
      din3_0GeneralDefense(1, 0x0B030C01);
      return;
  }
  cmr07_06StartTimer(2, s, vp_Op);
}
void sm03_13StopTimer(u16 vp_Op) {
  if (vp_Op != SMS_TR1M_EXP && vp_Op != SMS_TR2M_EXP && vp_Op != SMS_TC1M_EXP && vp_Op != SMS_SMMA_RETRY_EXP) {
    din3_0GeneralDefense(1, 0x0B030D01);
    return;
  }
  cmr07_07StopTimer(vp_Op);
}

// ---- Sending (by the transfer's bearer) ---------------------------------------------------------
void ToMm(u16 vp_Op, const u8* pp_Body, u8 vp_Len) {
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(vp_Len);
  std::memcpy(m + 1, pp_Body, vp_Len);
  cmr10_03PmbP0(PROCESS_MM, vp_Op);
}

void smsr09_Establish() {
  const u8 tipd = TiPd();
  if (Ctx().smse_bearer_type == SMS_BEARER_CS) {
    const u8 b[2] = {tipd, 0};
    ToMm(MMCM_EST_REQ, b, 2);
  } else if (Ctx().smse_bearer_type == SMS_BEARER_GPRS) {
    t_MsgHeader* m = cmr07_01AllocMsgBuffer(sizeof(t_mmcm_RegStateReq));
    reinterpret_cast<t_mmcm_RegStateReq*>(m + 1)->v_TiPd = tipd;
    cmr10_03PmbP0(PROCESS_GMM, CMR_MMCM_REG_STATE_REQ);
  } else {
    din3_0GeneralDefense(1, 0x0B090101);
  }
}

void smsr09_Release() {
  if (Ctx().smse_bearer_type != SMS_BEARER_CS) return;  // nothing to release over GPRS
  const u8 b[2] = {TiPd(), 5};
  ToMm(MMCM_REL_REQ, b, 2);
}

void smsr09_Data(const u8* pp_Pdu, u8 vp_Len) {
  T_smse_ld& c = Ctx();
  if (c.smse_bearer_type == SMS_BEARER_CS) {
    ToMm(MMCM_DATA_REQ, pp_Pdu, vp_Len);
    return;
  }
  if (c.smse_bearer_type != SMS_BEARER_GPRS) {
    din3_0GeneralDefense(1, 0x0B090301);
    return;
  }
  if (c.smse_rad_prio_rec_flag == 0) {
    // No frame without the radio priority GMM gives for short messages.
    din3_0GeneralDefense(2, 0x0B090302);
    return;
  }
  auto* frame = static_cast<u8*>(RtkGetMemory(static_cast<u16>(vp_Len + LLM_FRAME_EXTRA)));
  std::memset(frame, 0, LLM_FRAME_PDU_OFFSET);
  frame[8] = LLM_FRAME_PDU_OFFSET;
  std::memcpy(frame + LLM_FRAME_PDU_OFFSET, pp_Pdu, vp_Len);
  t_llm_UnitDataReq r{};
  r.p_FramePtr = frame;
  r.v_L3PDULgth = vp_Len;
  r.v_SAPI = LLM_SAPI_SMS;
  r.v_RadioPriority = c.smse_radio_priority;
  r.v_PeakThPut = 0;
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(static_cast<u16>(sizeof r + vp_Len));
  std::memcpy(m + 1, &r, sizeof r);
  std::memcpy(reinterpret_cast<u8*>(m + 1) + sizeof r, pp_Pdu, vp_Len);
  cmr10_03PmbP0(PROCESS_LLM, LLM_UNITDATA_REQ);
}

// Sends a CP-DATA and keeps it for retransmission.
void SendSaved(const u8* pp_Pdu, u8 vp_Len) {
  T_smse_ld& c = Ctx();
  if (c.saved_msg_ptr == nullptr) c.saved_msg_ptr = static_cast<cm_Message*>(RtkGetMemory(sizeof(cm_Message)));
  c.saved_msg_ptr->length = vp_Len;
  std::memcpy(c.saved_msg_ptr->msg, pp_Pdu, vp_Len);
  smsr09_Data(pp_Pdu, vp_Len);
}

void SendCpAck() {
  const u8 b[2] = {TiPd(), SMS_CP_ACK};
  smsr09_Data(b, 2);
}
void SendCpError(u8 vp_Cause) {
  const u8 b[3] = {TiPd(), SMS_CP_ERROR, vp_Cause};
  smsr09_Data(b, 3);
}
// CP-DATA with an RP-ERROR (MS to network) carrying vp_Cause on reference vp_Ref.
void BuildRpError(u8 vp_Ref, u8 vp_Cause, u8* pp_Out) {
  const u8 b[8] = {TiPd(), SMS_CP_DATA, 4, SMS_RP_ERROR_MS, vp_Ref, 1, vp_Cause};
  std::memcpy(pp_Out, b, 7);
}

// ---- To the supervisor ------------------------------------------------------------------------
// A confirmation: bearer service and cause pair.
void SendCnf(u16 vp_Op, u8 vp_Bearer, u8 vp_Class, u8 vp_Value) {
  u8 buf[CMR_SMS_CNF_LEN];
  const u16 n =
      cmr09_33BldSmsCnf(vp_Op, vp_Bearer, vp_Class, vp_Value, Rtk_Identity(act_instance, PROCESS_SMS), buf, sizeof buf);
  if (n == 0) return;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memcpy(m, buf, n);
  Rtk05_10SendFilledMsgToProcess(m);
}
// The transfer's confirmation: the memory-available one for an RP-SMMA, the
// transmit one otherwise.
void Confirm(u8 vp_Outcome, u8 vp_Cause = 0) {
  u8 cls = 0, value = 0;
  cmr09_31SmsCausePair(vp_Outcome, vp_Cause, &cls, &value);
  SendCnf(Ctx().smse_smma_req_rec_flag != 0 ? CAPI_SMS_MEMORY_AVAIL_CNF : CAPI_SMS_TRANSMIT_CNF, Bearer(), cls, value);
}

// ---- Instance life ----------------------------------------------------------------------------
void sm03_07Init() {
  T_smse_ld& c = Ctx();
  c.out_msg_ptr = nullptr;
  if (c.saved_msg_ptr != nullptr) RtkReleaseMemory(c.saved_msg_ptr);
  c.saved_msg_ptr = nullptr;
  c.smse_flag_repeat = 0;
  c.smse_smma_req_rec_flag = 0;
  c.smse_smma_retrans_flag = 0;
  if (act_instance == 0) ++c.smse_msg_reference;
}

void sm03_08DeallocSMSEntity() {
  T_smse_ld& c = Ctx();
  sm03_13StopTimer(SMS_TC1M_EXP);
  if (act_instance == 1) {
    sm03_13StopTimer(SMS_TR2M_EXP);
    v_cm_sms_rec_ti = CMR_FREE_TI;
    v_sms_mtwtack_flag = 0;
  } else {
    sm03_13StopTimer(SMS_TR1M_EXP);
    if (v_cm_sms_send_ti != CMR_FREE_TI) v_cm_sms_send_old_ti = v_cm_sms_send_ti;
    v_cm_sms_send_ti = CMR_FREE_TI;
  }
  if (c.saved_msg_ptr != nullptr) RtkReleaseMemory(c.saved_msg_ptr);
  c.saved_msg_ptr = nullptr;
  c.out_msg_ptr = nullptr;
  c.smse_flag_repeat = 0;
  if (!(act_instance == 0 && v_sms_SmmaRetryPending)) c.smse_bearer_type = SMS_BEARER_NONE;
}

// Ends the transfer: the release request, the instance released.
t_RtkState End() {
  smsr09_Release();
  sm03_08DeallocSMSEntity();
  return s_sms_idle;
}
// Ends an outgoing transfer with its confirmation.
t_RtkState EndWith(u8 vp_Outcome, u8 vp_Cause = 0) {
  Confirm(vp_Outcome, vp_Cause);
  return End();
}

// ---- The received PDU -------------------------------------------------------------------------
// Takes the PDU of the message in hand (an LLC frame is copied and returned
// to its pool). False when the primitive does not match the transfer's
// bearer (the PDU is then dropped with a report) or there is no PDU.
bool TakePdu(bool vp_SetBearer) {
  v_sms_PduLen = 0;
  u8 bearer = SMS_BEARER_CS;
  if (v_cm_OpType == LLM_UNITDATA_IND) {
    bearer = SMS_BEARER_GPRS;
    u8 n = 0;
    const u8* pdu = cmr10_18LlmPdu(act_msg_addr, act_msg_param_len, &n);
    if (pdu != nullptr) {
      std::memcpy(a_sms_Pdu, pdu, n);
      v_sms_PduLen = n;
    }
    t_llm_UnitDataInd ind{};
    if (act_msg_param_len >= sizeof ind) {
      std::memcpy(&ind, act_msg_addr, sizeof ind);
      if (ind.p_FramePtr != nullptr) dmm0_5ReleaseMemory(ind.p_FramePtr);
    }
  } else {
    v_sms_PduLen = act_msg_param_len < SMS_PDU_MAX ? act_msg_param_len : SMS_PDU_MAX;
    std::memcpy(a_sms_Pdu, act_msg_addr, v_sms_PduLen);
  }
  if (vp_SetBearer) {
    Ctx().smse_bearer_type = bearer;
  } else if (Ctx().smse_bearer_type != bearer) {
    // A CP message on the other bearer than the transfer's: not ours to take.
    din3_0GeneralDefense(2, 0x0B080100u | (v_cm_OpType == LLM_UNITDATA_IND ? 0x0Bu : 0x6Bu));
    return false;
  }
  sm03_20ReadPdu(a_sms_Pdu, v_sms_PduLen, &s_sms_Rcv);
  return v_sms_PduLen >= 2;
}

// The checks on the received PDU.
bool sm03_04DataCheck(u8 vp_Number) {
  const T_sms_RcvPdu& r = s_sms_Rcv;
  const bool data = r.v_CpType == SMS_CP_DATA;
  switch (vp_Number) {
    case 2:
      return data && r.v_CpOk && r.v_RpMti == SMS_RP_ACK_N;
    case 3:
      return r.v_CpType == SMS_CP_ACK;
    case 4:
      return data;
    case 5:
      return data && r.v_CpOk && r.v_RpMti == SMS_RP_ERROR_N;
    case 6:
      return data && r.v_CpOk && r.v_RpMti == SMS_RP_DATA_N;
    case 14:
      return r.v_CpType == SMS_CP_ERROR;
    case 28:
      return data && r.v_CpOk;
    case 29:
      return r.v_RpRef == Ctx().smse_msg_reference;
    case 34:
      return r.v_RpHasUd;
    default:
      din3_0GeneralDefense(1, 0x0B030401);
      return false;
  }
}

// ---- Mobile-originated side (instance 0) ------------------------------------------------------
// CP-DATA with an RP-DATA (MS to network) from a transmit request: the
// request's message is the service-centre address with its length octet,
// then the TPDU (GSM 04.11 7.3.1.2). False when it does not make one.
bool BuildRpData(const u8* pp_Value, u16 vp_Len, u8* pp_Out, u8* pp_OutLen) {
  if (pp_Value == nullptr || vp_Len < 2) return false;
  const u8 a = pp_Value[0];
  if (a == 0 || a > CMR_RP_ADDRESS_MAX || a + 1u >= vp_Len) return false;
  const u16 tpdu = static_cast<u16>(vp_Len - a - 1);
  const u16 total = static_cast<u16>(3 + 4 + vp_Len);
  if (tpdu > CMR_RP_USER_DATA_MAX || total > SMS_PDU_MAX) return false;
  u8* o = pp_Out;
  *o++ = TiPd();
  *o++ = SMS_CP_DATA;
  *o++ = static_cast<u8>(vp_Len + 4);
  *o++ = SMS_RP_DATA_MS;
  *o++ = Ctx().smse_msg_reference;
  *o++ = 0;                          // no originator address
  std::memcpy(o, pp_Value, 1u + a);  // destination: the service centre
  o += 1 + a;
  *o++ = static_cast<u8>(tpdu);
  std::memcpy(o, pp_Value + 1 + a, tpdu);
  *pp_OutLen = static_cast<u8>(total);
  return true;
}

void KeepSmma() {
  T_smse_ld& c = Ctx();
  const u8 b[5] = {TiPd(), SMS_CP_DATA, 2, SMS_RP_SMMA, c.smse_msg_reference};
  if (c.saved_msg_ptr == nullptr) c.saved_msg_ptr = static_cast<cm_Message*>(RtkGetMemory(sizeof(cm_Message)));
  c.saved_msg_ptr->length = 5;
  std::memcpy(c.saved_msg_ptr->msg, b, 5);
}

t_RtkState StartTransfer() {
  sm03_12StartTimer(SMS_TR1M_EXP);
  smsr09_Establish();
  return s_sms_conpend;
}

// Refuses a request at once (nothing reaches the network).
t_RtkState Refuse(u16 vp_Op, u8 vp_Bearer, u8 vp_Cause) {
  SendCnf(vp_Op, vp_Bearer, CMR_CLASS_LOCAL, vp_Cause);
  if (v_cm_sms_send_ti != CMR_FREE_TI) v_cm_sms_send_ti = CMR_FREE_TI;
  if (!v_sms_SmmaRetryPending) Ctx().smse_bearer_type = SMS_BEARER_NONE;
  return nullptr;
}

t_RtkState smsr08_01TransmitReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_instance != 0) return nullptr;
  T_smse_ld& c = Ctx();
  if (v_cm_OpType == SMS_SMMA_RETRY_EXP) {
    // The one retry of an RP-SMMA: a transaction of its own.
    v_sms_SmmaRetryPending = false;
    cmr06_19AllocSMSEntity(SMS_SMMA_RETRY_EXP, act_msg_addr);
    v_cm_act_ti = v_cm_sms_send_ti;
    sm03_07Init();
    c.smse_smma_req_rec_flag = 1;
    c.smse_smma_retrans_flag = 1;
    KeepSmma();
    return StartTransfer();
  }
  const bool decoded = guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &s_cm_capi_dcd_table) != 0;
  const u8* bearer = decoded ? guf3_3CapiGetParameter(0, &s_cm_capi_dcd_table) : nullptr;
  const u8 b = bearer != nullptr ? *bearer : SMS_BEARER_CS;
  if (v_cm_OpType == CAPI_SMS_TRANSMIT_REQ) {
    if (v_sms_SmmaRetryPending) return Refuse(CAPI_SMS_TRANSMIT_CNF, b, CMR_LOCAL_SMS_BUSY);
    u16 n = 0;
    const u8* value = nullptr;
    const u8* p = decoded ? guf3_3CapiGetParameter(1, &s_cm_capi_dcd_table) : nullptr;
    if (p != nullptr && p[0] != 255) n = p[0], value = p + 1;
    u8 pdu[SMS_PDU_MAX];
    u8 len = 0;
    c.smse_bearer_type = b;
    const u8 old_ref = c.smse_msg_reference;
    sm03_07Init();
    if (bearer == nullptr || b > SMS_BEARER_GPRS || !BuildRpData(value, n, pdu, &len)) {
      c.smse_msg_reference = old_ref;
      return Refuse(CAPI_SMS_TRANSMIT_CNF, b > SMS_BEARER_GPRS ? SMS_BEARER_CS : b, CMR_LOCAL_BAD_REQUEST);
    }
    if (c.saved_msg_ptr == nullptr) c.saved_msg_ptr = static_cast<cm_Message*>(RtkGetMemory(sizeof(cm_Message)));
    c.saved_msg_ptr->length = len;
    std::memcpy(c.saved_msg_ptr->msg, pdu, len);
    return StartTransfer();
  }
  // Memory available: a pending retry gives way to a fresh RP-SMMA.
  if (bearer == nullptr || b > SMS_BEARER_GPRS)
    return Refuse(CAPI_SMS_MEMORY_AVAIL_CNF, SMS_BEARER_CS, CMR_LOCAL_BAD_REQUEST);
  if (v_sms_SmmaRetryPending) sm03_13StopTimer(SMS_SMMA_RETRY_EXP);
  v_sms_SmmaRetryPending = false;
  c.smse_bearer_type = b;
  sm03_07Init();
  c.smse_smma_req_rec_flag = 1;
  KeepSmma();
  return StartTransfer();
}

// The connection stands: the saved CP-DATA goes with a reference that no
// open incoming transfer uses.
t_RtkState Connected() {
  T_smse_ld& c = Ctx();
  if (v_cm_sms_rec_ti != CMR_FREE_TI && v_sms_based_data[1].smse_msg_reference == c.smse_msg_reference)
    ++c.smse_msg_reference;
  if (c.saved_msg_ptr == nullptr || c.saved_msg_ptr->length < 5) return EndWith(CMR_SMS_FAILURE);
  c.saved_msg_ptr->msg[4] = c.smse_msg_reference;
  smsr09_Data(c.saved_msg_ptr->msg, c.saved_msg_ptr->length);
  sm03_12StartTimer(SMS_TC1M_EXP);
  return s_sms_conest;
}

// A failure of MM or GMM before or during the transfer.
t_RtkState Failed() {
  sm03_13StopTimer(SMS_TR1M_EXP);
  sm03_13StopTimer(SMS_TC1M_EXP);
  if (act_instance == 0) return EndWith(CMR_SMS_FAILURE);
  return End();
}

// The RP-SMMA's relay answer or timeout: retried once for the listed causes.
t_RtkState SmmaRetry() {
  T_smse_ld& c = Ctx();
  c.smse_smma_retrans_flag = 1;
  v_sms_SmmaRetryPending = true;
  sm03_12StartTimer(SMS_SMMA_RETRY_EXP);
  return End();
}

t_RtkState sm05_01Sms_Message_Ind() {
  T_smse_ld& c = Ctx();
  sm03_13StopTimer(SMS_TC1M_EXP);
  if (sm03_04DataCheck(3)) return nullptr;  // CP-ACK: the relay answer is still awaited
  sm03_13StopTimer(SMS_TR1M_EXP);
  if (sm03_04DataCheck(28)) {
    SendCpAck();
    const T_sms_RcvPdu& r = s_sms_Rcv;
    u8 err[8];
    if (!r.v_RpOk) {
      BuildRpError(c.smse_msg_reference, 96, err);  // RP elements beyond the user data
    } else if (sm03_04DataCheck(2)) {
      if (sm03_04DataCheck(29)) return EndWith(CMR_SMS_OK);
      BuildRpError(r.v_RpRef, 81, err);  // an answer to no message of ours
    } else if (sm03_04DataCheck(5)) {
      if (!sm03_04DataCheck(29)) {
        sm03_12StartTimer(SMS_TR1M_EXP);
        return nullptr;
      }
      if (c.smse_smma_req_rec_flag != 0 && c.smse_smma_retrans_flag == 0 && sm03_21SmmaRetryCause(r.v_RpCause))
        return SmmaRetry();
      return EndWith(CMR_SMS_RP_ERROR, r.v_RpCause);
    } else {
      BuildRpError(c.smse_msg_reference, 97, err);  // message type non-existent
    }
    smsr09_Data(err, 7);
    sm03_12StartTimer(SMS_TR1M_EXP);
    return nullptr;
  }
  if (sm03_04DataCheck(4)) {
    SendCpError(96);  // no or inconsistent user data
    return EndWith(CMR_SMS_FAILURE);
  }
  if (sm03_04DataCheck(14)) return EndWith(CMR_SMS_CP_ERROR, s_sms_Rcv.v_CpCause);
  SendCpError(97);
  sm03_12StartTimer(SMS_TC1M_EXP);
  sm03_12StartTimer(SMS_TR1M_EXP);
  return nullptr;
}

// ---- Mobile-terminated side (instance 1) ------------------------------------------------------
// The CP-ACK (or CP-ERROR) for the last CP-DATA of a receiving transfer.
t_RtkState AckReceived() {
  Ctx().smse_flag_repeat = 0;
  return End();
}

t_RtkState sm01_02Mmsms_Est_Ind() {
  T_smse_ld& c = Ctx();
  sm03_07Init();
  sm03_13StopTimer(SMS_TC1M_EXP);
  v_sms_mtwtack_flag = 0;
  if (sm03_04DataCheck(28)) {
    SendCpAck();
    const T_sms_RcvPdu& r = s_sms_Rcv;
    if (sm03_04DataCheck(5)) return End();
    u8 err[8];
    if (sm03_04DataCheck(6)) {
      c.smse_msg_reference = r.v_RpRef;
      if (r.v_RpOk && sm03_04DataCheck(34)) {
        u8 buf[GUF_CAPI_HEADER + 2 + 2 + CMR_RP_ADDRESS_MAX + CMR_RP_USER_DATA_MAX];
        const u16 n = cmr09_28BldSmsReceiveInd(Bearer(), a_sms_Pdu + 3, s_sms_Rcv.v_CpUdLen,
                                               Rtk_Identity(act_instance, PROCESS_SMS), buf, sizeof buf);
        if (n != 0) {
          auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
          std::memcpy(m, buf, n);
          Rtk05_10SendFilledMsgToProcess(m);
          sm03_12StartTimer(SMS_TR2M_EXP);
          return s_sms_conest;
        }
      }
      BuildRpError(c.smse_msg_reference, 96, err);  // invalid mandatory information
    } else {
      BuildRpError(r.v_RpRef, 98, err);  // not compatible with the protocol state
    }
    SendSaved(err, 7);
    sm03_12StartTimer(SMS_TC1M_EXP);
    v_sms_mtwtack_flag = 1;
    return s_sms_idle;
  }
  if (sm03_04DataCheck(4)) {
    SendCpError(96);
  } else if (sm03_04DataCheck(3)) {
    SendCpError(81);
  } else if (!sm03_04DataCheck(14)) {
    SendCpError(97);
  }
  return End();
}

// CP retransmission timer: one repetition of the saved CP-DATA.
t_RtkState CpTimeout() {
  T_smse_ld& c = Ctx();
  if (c.smse_flag_repeat != 0) {
    if (act_instance == 0) {
      sm03_13StopTimer(SMS_TR1M_EXP);
      return EndWith(CMR_SMS_TIMEOUT);
    }
    return End();
  }
  if (c.saved_msg_ptr == nullptr) return End();
  c.smse_flag_repeat = 1;
  smsr09_Data(c.saved_msg_ptr->msg, c.saved_msg_ptr->length);
  sm03_12StartTimer(SMS_TC1M_EXP);
  return nullptr;
}

// ---- GPRS registration --------------------------------------------------------------------------
void ForgetRadioPriority() {
  Ctx().smse_radio_priority = 0;
  Ctx().smse_rad_prio_rec_flag = 0;
}

// The attached flag of a registration indication, 255 when the body is short.
u8 AttachedFlag() { return act_msg_param_len >= 3 ? act_msg_addr[2] : 255; }

}  // namespace

bool sm03_21SmmaRetryCause(u8 vp_Cause) {
  switch (vp_Cause) {
    case 1:
    case 8:
    case 10:
    case 21:
    case 27:
    case 28:
    case 29:
    case 38:
    case 41:
    case 42:
    case 47:
    case 50:
    case 81:
      return true;
    default:
      return false;
  }
}

bool sm03_20ReadPdu(const u8* pp_Pdu, u16 vp_Len, T_sms_RcvPdu* pp_Out) {
  *pp_Out = {};
  if (pp_Pdu == nullptr || vp_Len < 2 || (pp_Pdu[0] & 0x0F) != SMS_PD) return false;
  T_sms_RcvPdu& o = *pp_Out;
  o.v_CpType = pp_Pdu[1];
  if (o.v_CpType == SMS_CP_ERROR) {
    o.v_CpCause = vp_Len >= 3 ? pp_Pdu[2] : 0;
    return true;
  }
  if (o.v_CpType != SMS_CP_DATA || vp_Len < 3) return true;
  const u8 cp_len = pp_Pdu[2];
  o.v_CpUdLen = cp_len;
  if (cp_len == 0 || 3u + cp_len > vp_Len || 3u + cp_len > SMS_PDU_MAX) return true;
  o.v_CpOk = true;
  if (cp_len < 2) return true;  // no room for the RP message type and reference
  const u8* rp = pp_Pdu + 3;
  o.v_RpMti = rp[0] & 0x07;
  o.v_RpRef = rp[1];
  // An optional RP user data (TLV) from rp[at] to the end.
  auto optional_ud = [&](u16 at) {
    if (at == cp_len) return true;
    return at + 2u <= cp_len && rp[at] == RP_UD_IEI && at + 2u + rp[at + 1] == cp_len;
  };
  switch (o.v_RpMti) {
    case SMS_RP_ACK_N:
      o.v_RpOk = optional_ud(2);
      break;
    case SMS_RP_ERROR_N: {
      // RP cause: length 1 or 2 (with a diagnostic), then the optional user data.
      if (cp_len < 4 || rp[2] < 1 || rp[2] > 2 || 3u + rp[2] > cp_len) break;
      o.v_RpCause = rp[3] & 0x7F;
      o.v_RpOk = optional_ud(static_cast<u16>(3 + rp[2]));
      break;
    }
    case SMS_RP_DATA_N: {
      // Originator address, destination address (empty), user data: each LV
      // within the CP user data.
      u16 at = 2;
      u8 lens[3] = {};
      bool fits = true;
      for (u8 k = 0; k < 3 && fits; ++k) {
        fits = at < cp_len && at + 1u + rp[at] <= cp_len;
        if (fits) {
          lens[k] = rp[at];
          at = static_cast<u16>(at + 1 + rp[at]);
        }
      }
      o.v_RpOk = fits && at == cp_len && lens[0] <= CMR_RP_ADDRESS_MAX && lens[1] <= CMR_RP_ADDRESS_MAX &&
                 lens[2] <= CMR_RP_USER_DATA_MAX;
      o.v_RpHasUd = o.v_RpOk && lens[0] != 0 && lens[2] != 0;
      break;
    }
    default:
      o.v_RpOk = true;  // a message type the handset does not take
      break;
  }
  return true;
}

void sms_InitTask() {
  for (u8 i = 0; i < 2; ++i) {
    u8 inst = 0;
    if (Rtk05_3CreateProcessInstance(PROCESS_SMS, &inst) != RTK_OK || inst > 1) {
      din3_0GeneralDefense(1, 0x0B030101);
      return;
    }
    v_sms_based_data[inst] = T_smse_ld{};
    v_sms_based_data[inst].smse_bearer_type = SMS_BEARER_NONE;
    Rtk05_6SetProcessInstanceUserData(PROCESS_SMS, inst, reinterpret_cast<t_RtkWord>(&v_sms_based_data[inst]));
  }
  v_sms_SmmaRetryPending = false;
}

// ---- Handlers ---------------------------------------------------------------------------------
namespace {

// The frame of an LLC indication that no transfer takes goes back to its pool.
void DropFrame() {
  t_llm_UnitDataInd ind{};
  if (v_cm_OpType != LLM_UNITDATA_IND || act_msg_param_len < sizeof ind) return;
  std::memcpy(&ind, act_msg_addr, sizeof ind);
  if (ind.p_FramePtr != nullptr) dmm0_5ReleaseMemory(ind.p_FramePtr);
}

// idle, mtend: MMCM_EST_IND or an LLC frame: a new incoming transfer, or (over
// GPRS) the CP-ACK that the RP-ERROR of the last one waits for.
t_RtkState smsr08_02EstablishInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_instance != 1) {
    DropFrame();
    din3_0GeneralDefense(2, 0x0B010301);
    return nullptr;
  }
  const bool gprs = v_cm_OpType == LLM_UNITDATA_IND;
  const bool waiting = v_sms_mtwtack_flag != 0 && p_cmr_FsmState == s_sms_idle;
  if (waiting && gprs && Ctx().smse_bearer_type == SMS_BEARER_GPRS) {
    if (!TakePdu(false)) return nullptr;
    if (sm03_04DataCheck(3) || sm03_04DataCheck(14)) {
      sm03_13StopTimer(SMS_TC1M_EXP);
      return AckReceived();
    }
  } else if (!TakePdu(true)) {
    return End();
  }
  if (gprs && Ctx().smse_rad_prio_rec_flag == 0) {
    // Over GPRS nothing can be answered without a radio priority.
    din3_0GeneralDefense(2, 0x0B080201);
    sm03_08DeallocSMSEntity();
    return s_sms_idle;
  }
  return sm01_02Mmsms_Est_Ind();
}

// idle: a CP message of the receiving transfer that waits for its CP-ACK.
t_RtkState smsr08_06IdleDataInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_instance == 1 && v_sms_mtwtack_flag != 0 && TakePdu(false)) {
    sm03_13StopTimer(SMS_TC1M_EXP);
    if (sm03_04DataCheck(3) || sm03_04DataCheck(14)) return AckReceived();
    SendCpError(sm03_04DataCheck(4) ? 98 : 97);
    sm03_12StartTimer(SMS_TC1M_EXP);
    return nullptr;
  }
  din3_0GeneralDefense(2, 0x0B010301);
  return nullptr;
}

t_RtkState smsr08_03RadioPriorityInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_msg_param_len < sizeof(t_mmcm_RadioPriorityInd)) return nullptr;
  t_mmcm_RadioPriorityInd ind{};
  std::memcpy(&ind, act_msg_addr, sizeof ind);
  Ctx().smse_radio_priority = ind.v_RadioPriority;
  Ctx().smse_rad_prio_rec_flag = 1;
  return nullptr;
}

// MMCM_REG_STATE_IND: GMM left the attached state (flag 0); anything else is
// not expected.
t_RtkState RegStateInd(u32 vp_Unexpected) {
  const u8 attached = AttachedFlag();
  if (attached != 0) {
    din3_0GeneralDefense(2, vp_Unexpected);
    return nullptr;
  }
  const bool gprs = Ctx().smse_bearer_type == SMS_BEARER_GPRS;
  ForgetRadioPriority();
  if (p_cmr_FsmState == s_sms_idle) {
    // A receiving transfer over GPRS still waiting for its CP-ACK is given up.
    if (act_instance == 1 && v_sms_mtwtack_flag != 0 && gprs) sm03_08DeallocSMSEntity();
    return nullptr;
  }
  if (!gprs) return nullptr;
  if (p_cmr_FsmState == s_sms_mtend) {
    sm03_13StopTimer(SMS_TC1M_EXP);
    Ctx().smse_flag_repeat = 0;
    sm03_08DeallocSMSEntity();
    return s_sms_idle;
  }
  return Failed();
}
t_RtkState smsr08_05RegStateInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return RegStateInd(0x0B080501);
}
t_RtkState smsr08_27RegStateInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return RegStateInd(0x0B081B01);
}
t_RtkState smsr08_45RegStateInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return RegStateInd(0x0B082D01);
}

t_RtkState smsr08_04ResponseTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_instance == 1 && v_sms_mtwtack_flag != 0) return CpTimeout();
  return nullptr;
}

// conpend
t_RtkState smsr08_11EstablishCnf(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (Ctx().smse_bearer_type != SMS_BEARER_CS) {
    din3_0GeneralDefense(2, 0x0B080B79);
    return nullptr;
  }
  return Connected();
}

t_RtkState smsr08_15RegStateCnf(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_smse_ld& c = Ctx();
  if (c.smse_bearer_type != SMS_BEARER_GPRS || act_msg_param_len < sizeof(t_mmcm_RegStateCnf)) {
    din3_0GeneralDefense(2, 0x0B080F09);
    return nullptr;
  }
  t_mmcm_RegStateCnf cnf{};
  std::memcpy(&cnf, act_msg_addr, sizeof cnf);
  if (cnf.v_AttachedFlag == 1 && cnf.v_RegistrationState == 0 && c.smse_rad_prio_rec_flag != 0) return Connected();
  if (cnf.v_AttachedFlag == 0 || (cnf.v_AttachedFlag == 1 && cnf.v_RegistrationState == 1)) {
    ForgetRadioPriority();
  } else if (cnf.v_AttachedFlag > 2) {
    din3_0GeneralDefense(2, 0x0B080F0A);
  }
  return Failed();
}

t_RtkState smsr08_12ReleaseInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return Failed();
}

t_RtkState smsr08_13ErrorInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return Failed();
}

// TR1M (instance 0) or TR2M (instance 1): the relay answer did not come.
t_RtkState sm05_05SmseReportTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  sm03_13StopTimer(SMS_TC1M_EXP);
  if (act_instance == 0) {
    const T_smse_ld& c = Ctx();
    if (c.smse_smma_req_rec_flag != 0 && c.smse_smma_retrans_flag == 0) return SmmaRetry();
    Confirm(CMR_SMS_TIMEOUT);
  }
  return End();
}

// conest
t_RtkState smsr08_21DataInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (!TakePdu(false)) return nullptr;
  if (act_instance == 0) return sm05_01Sms_Message_Ind();
  // Waiting for the supervisor: a repeated CP-DATA (its CP-ACK was lost) is
  // acknowledged again; a CP-ERROR ends the transfer.
  if (sm03_04DataCheck(4)) {
    SendCpAck();
  } else if (sm03_04DataCheck(14)) {
    return End();
  }
  return nullptr;
}

t_RtkState smsr08_22ReceiveRsp(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_instance != 1) return nullptr;
  T_smse_ld& c = Ctx();
  u8 cls = 0, cause = 0;
  const u8* ud = nullptr;
  u16 ud_len = 0;
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &s_cm_capi_dcd_table) != 0) {
    const u8* p = guf3_3CapiGetParameter(0, &s_cm_capi_dcd_table);
    if (p != nullptr) cls = *p;
    p = guf3_3CapiGetParameter(1, &s_cm_capi_dcd_table);
    if (p != nullptr) cause = *p;
    p = guf3_3CapiGetParameter(2, &s_cm_capi_dcd_table);
    if (p != nullptr && p[0] != 0 && p[0] != 255) ud = p + 1, ud_len = p[0];
  }
  // RP-ACK or RP-ERROR (MS to network, GSM 04.11 7.3.3, 7.3.4) in a CP-DATA.
  u8 pdu[SMS_PDU_MAX];
  u16 n = 3;
  pdu[0] = TiPd();
  pdu[1] = SMS_CP_DATA;
  pdu[n++] = cls == 0 ? SMS_RP_ACK_MS : SMS_RP_ERROR_MS;
  pdu[n++] = c.smse_msg_reference;
  if (cls != 0) pdu[n++] = 1, pdu[n++] = cause & 0x7F;
  if (ud != nullptr) {
    if (ud_len <= CMR_RP_USER_DATA_MAX && n + 2u + ud_len <= SMS_PDU_MAX) {
      pdu[n++] = RP_UD_IEI;
      pdu[n++] = static_cast<u8>(ud_len);
      std::memcpy(pdu + n, ud, ud_len);
      n = static_cast<u16>(n + ud_len);
    } else {
      din3_0GeneralDefense(2, 0x0B050201);  // the report goes without the user data that does not fit
    }
  }
  pdu[2] = static_cast<u8>(n - 3);
  SendSaved(pdu, static_cast<u8>(n));
  sm03_13StopTimer(SMS_TR2M_EXP);
  sm03_12StartTimer(SMS_TC1M_EXP);
  v_sms_mtwtack_flag = 1;
  return s_sms_mtend;
}

t_RtkState smsr08_23ReleaseInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return Failed();
}

t_RtkState smsr08_24ErrorInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return Failed();
}

t_RtkState smsr08_26ResponseTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return CpTimeout();
}
t_RtkState smsr08_44ResponseTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return CpTimeout();
}

// mtend
t_RtkState smsr08_41DataInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (!TakePdu(false)) return nullptr;
  sm03_13StopTimer(SMS_TC1M_EXP);
  if (sm03_04DataCheck(3) || sm03_04DataCheck(14)) return AckReceived();
  SendCpError(sm03_04DataCheck(4) ? 98 : 97);
  sm03_12StartTimer(SMS_TC1M_EXP);
  return nullptr;
}

t_RtkState smsr08_42ReleaseInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  Ctx().smse_flag_repeat = 0;
  sm03_08DeallocSMSEntity();
  return s_sms_idle;
}

t_RtkState smsr08_43ErrorInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  Ctx().smse_flag_repeat = 0;
  return End();
}

t_RtkState sm01_03Otherwise_Event(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  DropFrame();
  din3_0GeneralDefense(2, 0x0B010301);
  return nullptr;
}

constexpr t_OperationType a_sms_SaveInputTable[] = {SMS_SMMA_RETRY_EXP, RTK_SAVE_LIST_END};

#define SMS_DEFAULT RTK_DEFAULT_ROW(sm01_03Otherwise_Event, nullptr)

}  // namespace

extern const t_OperationDescriptor s_sms_idle[] = {
    RTK_ROW(CAPI_SMS_TRANSMIT_REQ, smsr08_01TransmitReq, OWN),
    RTK_ROW(CAPI_SMS_MEMORY_AVAIL_REQ, smsr08_01TransmitReq, OWN),
    RTK_ROW(SMS_SMMA_RETRY_EXP, smsr08_01TransmitReq, OWN),
    RTK_ROW(MMCM_EST_IND, smsr08_02EstablishInd, OWN),
    RTK_ROW(LLM_UNITDATA_IND, smsr08_02EstablishInd, OWN),
    RTK_ROW(MMCM_DATA_IND, smsr08_06IdleDataInd, OWN),
    RTK_ROW(SMS_TC1M_EXP, smsr08_04ResponseTimeout, OWN),
    RTK_ROW(CMR_MMCM_RADIO_PRIORITY_IND, smsr08_03RadioPriorityInd, nullptr),
    RTK_ROW(CMR_MMCM_REG_STATE_IND, smsr08_05RegStateInd, nullptr),
    SMS_DEFAULT,
};

extern const t_OperationDescriptor s_sms_conpend[] = {
    RTK_ROW(MMCM_EST_CNF, smsr08_11EstablishCnf, OWN),
    RTK_ROW(MMCM_REL_IND, smsr08_12ReleaseInd, s_sms_idle),
    RTK_ROW(MMCM_ERR_IND, smsr08_13ErrorInd, s_sms_idle),
    RTK_ROW(SMS_TR1M_EXP, sm05_05SmseReportTimeout, s_sms_idle),
    RTK_ROW(CMR_MMCM_REG_STATE_CNF, smsr08_15RegStateCnf, OWN),
    RTK_ROW(CMR_MMCM_REG_STATE_IND, smsr08_27RegStateInd, OWN),
    RTK_ROW(CMR_MMCM_RADIO_PRIORITY_IND, smsr08_03RadioPriorityInd, nullptr),
    RTK_SAVE_ROW(a_sms_SaveInputTable),
    SMS_DEFAULT,
};

extern const t_OperationDescriptor s_sms_conest[] = {
    RTK_ROW(MMCM_DATA_IND, smsr08_21DataInd, OWN),
    RTK_ROW(LLM_UNITDATA_IND, smsr08_21DataInd, OWN),
    RTK_ROW(CAPI_SMS_RECEIVE_RSP, smsr08_22ReceiveRsp, OWN),
    RTK_ROW(MMCM_REL_IND, smsr08_23ReleaseInd, OWN),
    RTK_ROW(MMCM_ERR_IND, smsr08_24ErrorInd, s_sms_idle),
    RTK_ROW(SMS_TC1M_EXP, smsr08_26ResponseTimeout, OWN),
    RTK_ROW(SMS_TR1M_EXP, sm05_05SmseReportTimeout, s_sms_idle),
    RTK_ROW(SMS_TR2M_EXP, sm05_05SmseReportTimeout, s_sms_idle),
    RTK_ROW(CMR_MMCM_REG_STATE_IND, smsr08_27RegStateInd, OWN),
    RTK_ROW(CMR_MMCM_RADIO_PRIORITY_IND, smsr08_03RadioPriorityInd, nullptr),
    RTK_SAVE_ROW(a_sms_SaveInputTable),
    SMS_DEFAULT,
};

extern const t_OperationDescriptor s_sms_mtend[] = {
    RTK_ROW(MMCM_DATA_IND, smsr08_41DataInd, OWN),
    RTK_ROW(LLM_UNITDATA_IND, smsr08_41DataInd, OWN),
    RTK_ROW(MMCM_REL_IND, smsr08_42ReleaseInd, s_sms_idle),
    RTK_ROW(MMCM_ERR_IND, smsr08_43ErrorInd, s_sms_idle),
    RTK_ROW(SMS_TC1M_EXP, smsr08_44ResponseTimeout, OWN),
    RTK_ROW(MMCM_EST_IND, smsr08_02EstablishInd, OWN),
    RTK_ROW(CMR_MMCM_REG_STATE_IND, smsr08_45RegStateInd, OWN),
    RTK_ROW(CMR_MMCM_RADIO_PRIORITY_IND, smsr08_03RadioPriorityInd, nullptr),
    RTK_SAVE_ROW(a_sms_SaveInputTable),
    SMS_DEFAULT,
};
