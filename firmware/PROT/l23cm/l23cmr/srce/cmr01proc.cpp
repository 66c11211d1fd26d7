// The connection-management router (process 21, one instance, task 9): it
// allocates the call-control, SS and SMS instances and their transaction
// identifiers and forwards every primitive and CAPI request to the instance
// that owns it. Messages from the network are checked before they reach an
// instance: an unknown transaction is answered as GSM 04.08 5.6.1 and GSM
// 04.80 ask, and never reaches an instance.
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "dmm.h"
#include "l23cmr.h"
#include "l23llc.h"
#include "l23mm.h"
#include "rtkconf.h"

namespace {

// The protocol discriminator is the low four bits of a message's first octet; the transaction
// identifier (TI) sits in the high four.
constexpr u8 PD_CC = 3, PD_SMS = 9, PD_SS = 11;
constexpr u8 CC_SETUP = 0x05, CC_STATUS = 0x3D, CC_RELEASE_COMPLETE = 0x2A;
constexpr u8 SS_REGISTER = 0x3B, SS_FACILITY = 0x3A, SS_RELEASE_COMPLETE = 0x2A;

// Sends a layer-3 message of the router to MM (MMCM_DATA_REQ).
void SendL3(const u8* pp_L3, u8 vp_Len) {
  // The allocated buffer is also remembered in alloc_msg_addr, and cmr10_03PmbP0 sends whatever
  // that points to. Nothing may allocate another message between these two calls.
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(vp_Len);
  std::memcpy(m + 1, pp_L3, vp_Len);
  cmr10_03PmbP0(PROCESS_MM, MMCM_DATA_REQ);
}

// RELEASE COMPLETE of the router on the received transaction (its TI with
// the flag inverted), cause IE with the given cause, for PD 3 or 11.
void SendReleaseComplete(u8 vp_Pd, u8 vp_Cause) {
  u8 l3[8];
  // The TI must already have been stored with its flag inverted. A network message starting 0x03
  // gives TI 8, so the answer starts 0x83; for SS, 0x1B gives 9 and 0x9B.
  l3[0] = static_cast<u8>(((v_cm_msg_header_ti_value & 0x0F) << 4) | vp_Pd);
  // RELEASE COMPLETE has the same code, 0x2A, in call control and in SS, so one constant serves
  // both.
  l3[1] = CC_RELEASE_COMPLETE;
  cmr10_07SetCause(vp_Cause);
  const u8 n = cmr10_09CreateIeCause(true, l3 + 2, sizeof l3 - 2);
  SendL3(l3, static_cast<u8>(2 + n));
}

// TI and protocol discriminator are not parameters: they come from v_cm_msg_header_ti_value and
// v_cm_Pd, so both must describe the connection to release. For SMS with v_cm_sms_wait_ack_flag
// set, the receive TI is used instead.
void ReleaseMm() { cmr10_11CreatePrimHeader(MMCM_REL_REQ); }

// A CAPI answer of the router to the call supervisor.
void AnswerCall(u16 vp_Op, std::initializer_list<t_guf_CapiValue> vp_Values) {
  u8 buf[64];
  const u16 n = cmr09_19FillCapiMsg(vp_Op, Rtk_Identity(0, PROCESS_CMR), buf, sizeof buf, vp_Values.begin(),
                                    static_cast<u8>(vp_Values.size()));
  // A length of 0 means that no message was built, and the supervisor then gets no answer.
  if (n == 0) return;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memcpy(m, buf, n);
  Rtk05_10SendFilledMsgToProcess(m);
}

// The invoke operation of the first component of a REGISTER's facility IE,
// 255 when there is none or it cannot be read (bounded by the message).
u8 RegisterInvokeOp(const u8* pp_Body, u8 vp_Len, u8* pp_InvokeId) {
  *pp_InvokeId = 255;
  // Octets 0 and 1 are the message header, 2 the facility IE tag, 3 its length and 4 the tag of
  // the first component, where 0xA1 is an invoke.
  if (vp_Len < 4 || pp_Body[2] != 0x1C) return 255;
  const u8 ie_len = pp_Body[3];
  // The order of the tests matters: the IE must fit the message and hold at least two octets
  // before its tag and the component length are read.
  if (4u + ie_len > vp_Len || ie_len < 2 || pp_Body[4] != 0xA1) return 255;
  // Example: 1B 3B 1C 08 A1 06 02 01 05 02 01 3C. The IE has 8 octets, p starts at the first 02,
  // the invoke ID is 5, and the next integer ends exactly at end, so 60 is returned.
  const u8* c = pp_Body + 4;
  const u8* end = c + ie_len;
  const u8* p = c + 2;
  if (c[1] >= 0x80) return 255;  // components of the lengths used here are short
  // Invoke ID, optional linked ID, then the operation code.
  if (p + 3 > end || p[0] != 0x02 || p[1] != 1) return 255;
  *pp_InvokeId = p[2];
  p += 3;
  // A linked ID (tag 0x80) may stand between invoke ID and operation code; without this skip such
  // an invoke would be taken as unreadable.
  if (p + 3 <= end && p[0] == 0x80 && p[1] == 1) p += 3;
  // Only a one-octet integer is accepted as operation code. The invoke ID found before stays set
  // even when this returns 255, so the caller must look at the result first.
  if (p + 3 > end || p[0] != 0x02 || p[1] != 1) return 255;
  return p[2];
}

}  // namespace

// Requests that may open a transaction have handlers of their own, because an instance must be
// chosen or refused first. Messages for an existing transaction share cmr01_06RouteCmMsg. The
// extern is needed since a const object at namespace scope is otherwise local to its source file.
extern const t_OperationDescriptor s_cmr_Idle[] = {
    RTK_ROW(CAPI_CALL_SETUP_REQ, cmr01_02CapiCallSetupReq, nullptr),
    RTK_ROW(CAPI_CALL_SETUP_EMERGENCY_REQ, cmr01_02CapiCallSetupReq, nullptr),
    RTK_ROW(CAPI_CALL_LISTEN_REQ, cmr01_01CapiCallListenReq, nullptr),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cmr01_03CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_START_REQ, cmr01_03CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cmr01_03CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cmr01_03CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_HOLD_REQ, cmr01_03CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_RETRIEVE_REQ, cmr01_03CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_INFO_REQ, cmr01_03CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_CONNECT_RSP, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(CAPI_CALL_SETUP_RSP, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(CAPI_CALL_ALERT_REQ, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(MMCM_EST_IND, cmr01_04MmCmEstInd, nullptr),
    RTK_ROW(MMCM_REL_IND, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(MMCM_ERR_IND, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(MMCM_EST_CNF, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(MMCM_REEST_CNF, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(MMCM_DATA_IND, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(MMCM_SYNC_IND, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(CMR_MMCM_RADIO_PRIORITY_IND, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(CMR_MMCM_REG_STATE_CNF, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(CMR_MMCM_REG_STATE_IND, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(MMCM_CS_CONNECTION_REL_IND, cmr01_16MmCmCsConnectionRelInd, nullptr),
    RTK_ROW(LLM_UNITDATA_IND, cmr01_17LlmDataInd, nullptr),
    RTK_ROW(CAPI_SMS_TRANSMIT_REQ, cmr01_13CapiSmsTransmitReq, nullptr),
    RTK_ROW(CAPI_SMS_MEMORY_AVAIL_REQ, cmr01_14CapiSmsMemAvailReq, nullptr),
    RTK_ROW(CAPI_SMS_RECEIVE_RSP, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(CAPI_SS_FACILITY_REQ, cmr01_12CapiSsFacilityReq, nullptr),
    RTK_ROW(CAPI_SS_CLEAR_REQ, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(CAPI_SS_FACILITY_RSP, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(0x1D01, cmr01_06RouteCmMsg, nullptr),
    RTK_ROW(0x1D09, cmr01_06RouteCmMsg, nullptr),
    RTK_DEFAULT_ROW(cmr01_20OtherwiseEvent, nullptr),
};

void cmr_InitTask() {
  // The tables are reset before the instance exists, so its first event already finds all TIs
  // free.
  cmr_init_local_data();
  u8 inst = 0;
  if (Rtk05_3CreateProcessInstance(PROCESS_CMR, &inst) != RTK_OK) {
    din3_0GeneralDefense(1, 0x08060001);
    return;
  }
}

// Decides whether a call-control message may go to an instance, and otherwise answers or releases
// by itself. cmr06_02GetMsgInfo must have run, since the TI is taken from
// v_cm_msg_header_ti_value. The result is also left in v_cm_return_code.
bool cmr06_22MsgHeaderCheck(u8* pp_Body, u8 vp_Len) {
  v_cm_return_code = 0;
  if (vp_Len < 2) return false;
  // The top two bits are masked off because they are not part of the message type; bit 7 carries
  // the send sequence number.
  const u8 type = pp_Body[1] & 0x3F;
  bool known = false;
  // Free entries hold 255 and cannot match, as the stored TI lies between 0 and 15.
  for (u8 i = 0; i < CMR_NB_CC; ++i) known = known || a_cm_process_trans_id[i] == v_cm_msg_header_ti_value;
  if (known) {
    // A SETUP on a transaction in use is ignored: nothing is sent and the MM connection stays up,
    // so the running call is not disturbed.
    if (type != CC_SETUP) v_cm_return_code = 1;
    return v_cm_return_code == 1;
  }
  const u8 ti = v_cm_msg_header_ti_value;
  if ((ti & 7) == 7) {
    ReleaseMm();  // reserved TI value
  } else if (type == CC_SETUP) {
    // After the inversion, transactions opened by the network have TI 8 to 14. A first octet of
    // 0x93 gives 9 ^ 8 = 1, an identifier of this side, which a SETUP from the network cannot
    // open.
    if (ti < 8) {
      ReleaseMm();  // a SETUP claiming to answer a transaction of ours
    } else {
      v_cm_return_code = 1;
    }
  } else if (type != CC_RELEASE_COMPLETE) {
    // The answer has to leave before the release request, because it travels on the MM connection
    // which that request ends.
    SendReleaseComplete(PD_CC, 81);  // invalid transaction identifier value
    ReleaseMm();
  } else {
    // A RELEASE COMPLETE is not answered with another one, or both sides could keep replying to
    // each other; just the MM connection goes.
    ReleaseMm();
  }
  return v_cm_return_code == 1;
}

t_RtkState cmr01_01CapiCallListenReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // If the message cannot be decoded, all three masks keep their values and no answer is sent.
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &s_cm_capi_dcd_table) == 0) return nullptr;
  const u8* p = guf3_3CapiGetParameter(0, &s_cm_capi_dcd_table);
  // Each parameter is optional, and an absent one leaves its mask as it was. The info masks are
  // used when a CAPI_CALL_INFO_IND is built, and bit 0x80 of the CIP mask makes data calls
  // exclusive in cmr06_27AllocMoCall.
  if (p != nullptr) v_cm_info_mask_1_clr = *p;
  p = guf3_3CapiGetParameter(1, &s_cm_capi_dcd_table);
  if (p != nullptr) v_cm_info_mask_2_clr = *p;
  p = guf3_3CapiGetParameter(2, &s_cm_capi_dcd_table);
  if (p != nullptr) v_cm_cip_mask_1_clr = *p;
  return nullptr;
}

t_RtkState cmr01_02CapiCallSetupReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // An emergency setup is not decoded and goes on with a null table, so a decoding failure cannot
  // stop it.
  const T_capi_decode_table* dcd = nullptr;
  if (v_cm_OpType == CAPI_CALL_SETUP_REQ) {
    if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &s_cm_capi_dcd_table) == 0) {
      // No transaction exists yet, so the refusal carries CMR_FREE_TI in place of a TI.
      AnswerCall(CAPI_CALL_SETUP_CNF,
                 {{CMR_FREE_TI, nullptr, 0}, {CMR_CLASS_LOCAL, nullptr, 0}, {CMR_LOCAL_SETUP_REFUSED, nullptr, 0}});
      return nullptr;
    }
    dcd = &s_cm_capi_dcd_table;
  }
  if (!cmr06_27AllocMoCall(v_cm_OpType, dcd)) {
    AnswerCall(CAPI_CALL_SETUP_CNF,
               {{CMR_FREE_TI, nullptr, 0}, {CMR_CLASS_LOCAL, nullptr, 0}, {CMR_LOCAL_SETUP_REFUSED, nullptr, 0}});
    return nullptr;
  }
  // cmr06_27AllocMoCall has left the new instance number in v_cm_entity_counter, which
  // cmr10_04PrmP0 reads. Nothing in between may change it.
  cmr10_04PrmP0(PROCESS_CC);
  return nullptr;
}

t_RtkState cmr01_03CapiCallReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_msg_param_len < 1) return nullptr;
  // The first body byte is the TI of the call. When an instance owns it, that instance answers;
  // the rest of this method replies for a TI without a call.
  if (cmr06_06LookUpEntityNr(v_cm_OpType, act_msg_addr)) {
    cmr10_04PrmP0(PROCESS_CC);
    return nullptr;
  }
  const u8 ti = act_msg_addr[0];
  u16 answer = 0;
  switch (v_cm_OpType) {
    case CAPI_CALL_DISCONNECT_REQ:
      answer = CAPI_CALL_DISCONNECT_CNF;
      break;
    case CAPI_CALL_HOLD_REQ:
      answer = CAPI_CALL_HOLD_CNF;
      break;
    case CAPI_CALL_RETRIEVE_REQ:
      answer = CAPI_CALL_RETRIEVE_CNF;
      break;
    // An info request is answered with an indication even without a call, filtered through the
    // masks of the last listen request.
    case CAPI_CALL_INFO_REQ: {
      u8 cls = 0, opt = 0, info[CMR_INFO_CAUSE_SIZE];
      cmr09_15InfoIndHead(4, v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, &cls, &opt);
      cmr09_26InfoIndCauseInfo(4, info);
      AnswerCall(CAPI_CALL_INFO_IND, {{ti, nullptr, 0}, {cls, nullptr, 0}, {opt, nullptr, 0}, {0, info, sizeof info}});
      return nullptr;
    }
    default:
      return nullptr;  // DTMF without a call: dropped
  }
  // Disconnect, hold and retrieve arrive here with their confirmation chosen; the other operations
  // have returned above.
  AnswerCall(answer, {{ti, nullptr, 0}, {CMR_CLASS_LOCAL, nullptr, 0}, {CMR_LOCAL_NO_CALL, nullptr, 0}});
  return nullptr;
}

namespace {

void MmccEstInd() {
  if (act_msg_param_len < 2) {
    ReleaseMm();
    return;
  }
  // This also inverts the TI flag inside the received body, so the copy that is later forwarded
  // shows the TI as the tables hold it.
  cmr06_02GetMsgInfo(act_msg_addr);
  const u8 type = v_cm_msg_header_msg_type;
  // On false the check has already done any answering and releasing, so nothing may be added here.
  if (!cmr06_22MsgHeaderCheck(act_msg_addr, act_msg_param_len)) return;
  if (type != CC_SETUP && type != CC_STATUS) {
    ReleaseMm();
    return;
  }
  if (!cmr06_25AllocMtCall(v_cm_msg_header_ti_value)) {
    // The allocation fails when all instances are in use and leaves 44 in v_cm_pending_cause,
    // which becomes the cause sent to the network.
    SendReleaseComplete(PD_CC, v_cm_pending_cause);
    ReleaseMm();
    return;
  }
  cmr10_04PrmP0(PROCESS_CC);
}

void MmssEstInd() {
  if (act_msg_param_len < 2) {
    ReleaseMm();
    return;
  }
  cmr06_02GetMsgInfo(act_msg_addr);
  const u8 type = act_msg_addr[1] & 0x3F;
  const u8 ti = v_cm_msg_header_ti_value;
  // A reserved TI or a RELEASE COMPLETE on a new connection gets no SS answer, only the release of
  // the connection.
  if ((ti & 7) == 7 || type == SS_RELEASE_COMPLETE) {
    ReleaseMm();
    return;
  }
  if (type == SS_REGISTER) {
    if (ti < 8) {  // not a network-originated transaction
      ReleaseMm();
      return;
    }
    u8 invoke_id = 255;
    const u8 op = RegisterInvokeOp(act_msg_addr, act_msg_param_len, &invoke_id);
    const bool ussd = op == 60 || op == 61;  // unstructuredSS-Request, -Notify
    // USSD is refused when either direction has a transaction open. Another operation needs just
    // the receive slot, so it can start while one of the handset's own is running.
    if (ussd && (v_cm_ss_send_ti != CMR_FREE_TI || v_cm_ss_rec_ti != CMR_FREE_TI)) {
      // A second USSD transaction: return error ussd-Busy in RELEASE COMPLETE.
      if (cmr08_19FillFacEnd(153, invoke_id, 0) != 0) {
        ReleaseMm();
        return;
      }
      u8 l3[4 + 16];
      const u8 n = v_cm_facility_length;
      l3[0] = static_cast<u8>(((ti & 0x0F) << 4) | PD_SS);
      l3[1] = SS_RELEASE_COMPLETE;
      l3[2] = 0x1C;
      l3[3] = n;
      // The facility was built backwards from the end of the format buffer, so its n octets are
      // the last n of that buffer.
      std::memcpy(l3 + 4, a_cm_formatbuf + GUF_FORMATBUF_SIZE - n, n);
      SendL3(l3, static_cast<u8>(4 + n));
      ReleaseMm();
      return;
    }
    if (v_cm_ss_rec_ti != CMR_FREE_TI || (ussd && v_cm_ss_send_ti != CMR_FREE_TI)) {
      ReleaseMm();
      return;
    }
    cmr06_18AllocSSEntity(MMCM_EST_IND, act_msg_addr);
    cmr10_04PrmP0(PROCESS_SS);
    return;
  }
  // FACILITY on an unknown transaction gets 81, invalid transaction identifier; any other type
  // gets 97, message type non-existent.
  SendReleaseComplete(PD_SS, type == SS_FACILITY ? 81 : 97);
  ReleaseMm();
}

void MmsmsEstInd() {
  const u8 type = cmr10_02MsgType(act_msg_addr, act_msg_param_len);
  // Types 254 and 255 are the codes cmr10_02MsgType gives to messages that are too short; 16 is
  // CP-ERROR, for which no new transfer is opened.
  if (act_msg_param_len < 1 || ((act_msg_addr[0] >> 4) & 7) == 7 || type == 16 || type == 254 || type == 255) {
    // cmr06_02GetMsgInfo has not run on this path, so the inverted TI that ReleaseMm needs is set
    // here. An octet 0x09 gives TI 8.
    if (act_msg_param_len >= 1) v_cm_msg_header_ti_value = static_cast<u8>((act_msg_addr[0] >> 4) ^ 8);
    ReleaseMm();
    return;
  }
  cmr06_02GetMsgInfo(act_msg_addr);
  if (type == 1 && v_cm_msg_header_ti_value < 8) {  // answers a transfer of ours
    // For this primitive the send instance takes over the TI of the message, provided a transfer
    // of the handset is active.
    if (cmr06_17SMSInstActive(MMCM_EST_IND, act_msg_addr, act_msg_param_len)) {
      cmr10_04PrmP0(PROCESS_SMS);
    } else {
      ReleaseMm();
    }
    return;
  }
  if (v_cm_sms_rec_ti == CMR_FREE_TI) {
    cmr06_19AllocSMSEntity(MMCM_EST_IND, act_msg_addr);
    cmr10_04PrmP0(PROCESS_SMS);
    return;
  }
  if (type == 1 && v_cm_sms_wait_ack_flag != 0) {
    // A new message while the last one waits for the network's CP-ACK of its
    // report: the old transfer's MM connection goes (on the receive TI, as the
    // flag makes the header builder choose), then the new one takes instance 1.
    const u8 v_Received = v_cm_msg_header_ti_value;
    ReleaseMm();
    v_cm_msg_header_ti_value = v_Received;
    // The allocation must follow the release, as it overwrites v_cm_sms_rec_ti. With old TI 8 and
    // new TI 9, the release goes out with 0x89 and the slot then holds 9.
    cmr06_19AllocSMSEntity(MMCM_EST_IND, act_msg_addr);
    cmr10_04PrmP0(PROCESS_SMS);
    return;
  }
  // The receive instance is busy. With the wait flag clear, this ends the new connection and
  // leaves the running transfer alone.
  ReleaseMm();
}

}  // namespace

t_RtkState cmr01_04MmCmEstInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // Any other protocol discriminator is ignored without an answer or a release.
  switch (v_cm_Pd) {
    case PD_CC:
      MmccEstInd();
      break;
    case PD_SS:
      MmssEstInd();
      break;
    case PD_SMS:
      MmsmsEstInd();
      break;
    default:
      break;
  }
  return nullptr;
}

t_RtkState cmr01_06RouteCmMsg(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const u16 op = v_cm_OpType;
  u8* body = act_msg_addr;
  const u8 len = act_msg_param_len;
  // The high byte of the operation names the interface it came from. Each branch lets a look-up
  // set v_cm_entity_counter and forwards on success; a message without an owner is mostly dropped.
  switch (op >> 8) {
    case 0x10:
    case 0x11:
      if (len < 1) return nullptr;
      // The channel data are stored before any routing, so they are kept even when no instance
      // owns the connection.
      if (op == MMCM_SYNC_IND && len >= 4) std::memcpy(s_cmr_Sync_Ind_Param, body + 1, 3);
      // Registration state and radio priority concern SMS whatever protocol discriminator their
      // first octet shows.
      if (v_cm_Pd == PD_SMS || op == CMR_MMCM_REG_STATE_IND || op == CMR_MMCM_RADIO_PRIORITY_IND) {
        if (cmr06_17SMSInstActive(op, body, len)) cmr10_04PrmP0(PROCESS_SMS);
      } else if (v_cm_Pd == PD_SS) {
        if (cmr06_16SSInstActive(op, body, len)) cmr10_04PrmP0(PROCESS_SS);
      } else if (v_cm_Pd == PD_CC) {
        if (op == MMCM_DATA_IND) {
          if (len < 2) return nullptr;
          cmr06_02GetMsgInfo(body);
          // Operation 0 makes the look-up compare the TI as it stands. With MMCM_DATA_IND it would
          // shift it right by four once more, and TI 8 would be searched as 0.
          if (cmr06_22MsgHeaderCheck(body, len) && cmr06_06LookUpEntityNr(0, &v_cm_msg_header_ti_value))
            cmr10_04PrmP0(PROCESS_CC);
        } else if (cmr06_06LookUpEntityNr(op, body)) {
          cmr10_04PrmP0(PROCESS_CC);
        } else if (op == MMCM_EST_CNF) {
          // The connection came up but its call is gone, so it is given back to MM or it would
          // stay open. The TI is used without inversion, since a confirmation carries it in this
          // side's form.
          v_cm_msg_header_ti_value = static_cast<u8>(body[0] >> 4);
          cmr10_11CreatePrimHeader(MMCM_REL_REQ);
        }
      }
      break;
    case 0x16:
    case 0x1D:
      if (len >= 1 && cmr06_06LookUpEntityNr(op, body)) cmr10_04PrmP0(PROCESS_CC);
      break;
    case 0x17:
      if (cmr06_16SSInstActive(op, body, len)) cmr10_04PrmP0(PROCESS_SS);
      break;
    case 0x18:
      if (cmr06_17SMSInstActive(op, body, len)) cmr10_04PrmP0(PROCESS_SMS);
      break;
    default:
      din3_0GeneralDefense(2, 0x08010601);
      break;
  }
  return nullptr;
}

t_RtkState cmr01_12CapiSsFacilityReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (v_cm_ss_send_ti != CMR_FREE_TI) {
    // One operation of the handset at a time: refused with 0x41, 5.
    u8 buf[GUF_CAPI_HEADER + 2 + 13];
    const u16 n = cmr09_30BldSsFacilityMsg(CAPI_SS_FACILITY_CNF, 153, 0, 255, nullptr, 0, Rtk_Identity(0, PROCESS_CMR),
                                           buf, sizeof buf);
    if (n != 0) {
      auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
      std::memcpy(m, buf, n);
      Rtk05_10SendFilledMsgToProcess(m);
    }
    return nullptr;
  }
  // Selects instance 0 and marks the send slot as used, so the next request is refused until the
  // slot is freed.
  cmr06_18AllocSSEntity(v_cm_OpType, act_msg_addr);
  cmr10_04PrmP0(PROCESS_SS);
  return nullptr;
}

namespace {
// Refuses a short-message request while a transfer of the handset runs
// (0x41, 4), with the request's bearer service. True when refused.
bool SmsBusy(u16 vp_Answer) {
  // Only the send slot counts: a message being received does not block a request of the handset.
  if (v_cm_sms_send_ti == CMR_FREE_TI) return false;
  const u8 bearer = act_msg_param_len >= 1 ? act_msg_addr[0] : 0;
  u8 cls = 0, value = 0;
  cmr09_31SmsCausePair(CMR_SMS_BUSY, 0, &cls, &value);
  u8 buf[CMR_SMS_CNF_LEN];
  const u16 n = cmr09_33BldSmsCnf(vp_Answer, bearer, cls, value, Rtk_Identity(0, PROCESS_CMR), buf, sizeof buf);
  if (n != 0) {
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
    std::memcpy(m, buf, n);
    Rtk05_10SendFilledMsgToProcess(m);
  }
  // The request counts as refused even if no confirmation could be built, so the caller must not
  // allocate.
  return true;
}
}  // namespace

t_RtkState cmr01_13CapiSmsTransmitReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // This test must come before the allocation, which would overwrite the TI of the running
  // transfer.
  if (SmsBusy(CAPI_SMS_TRANSMIT_CNF)) return nullptr;
  cmr06_19AllocSMSEntity(v_cm_OpType, act_msg_addr);
  cmr10_04PrmP0(PROCESS_SMS);
  return nullptr;
}

t_RtkState cmr01_14CapiSmsMemAvailReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (SmsBusy(CAPI_SMS_MEMORY_AVAIL_CNF)) return nullptr;
  cmr06_19AllocSMSEntity(v_cm_OpType, act_msg_addr);
  cmr10_04PrmP0(PROCESS_SMS);
  return nullptr;
}

t_RtkState cmr01_16MmCmCsConnectionRelInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // Only the channel mode is reset; the other two stored bytes keep their last values.
  s_cmr_Sync_Ind_Param[0] = 255;  // channel mode: no traffic channel
  return nullptr;
}

// The message carries a descriptor that points to a separate frame block. Each path must either
// forward the message, which leaves the block to the SMS instance, or release the block here.
t_RtkState cmr01_17LlmDataInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  u8 len = 0;
  u8* pdu = cmr10_18LlmPdu(act_msg_addr, act_msg_param_len, &len);
  if (pdu == nullptr) {
    // Not a frame LLC management should have sent: its block still goes back.
    t_llm_UnitDataInd ind{};
    if (act_msg_param_len >= sizeof ind) {
      std::memcpy(&ind, act_msg_addr, sizeof ind);
      if (ind.p_FramePtr != nullptr) dmm0_5ReleaseMemory(ind.p_FramePtr);
    }
    din3_0GeneralDefense(2, 0x08011101);
    return nullptr;
  }
  const u8 type = cmr10_02MsgType(pdu, len);
  bool forward = false;
  if (((pdu[0] >> 4) & 7) != 7 && (pdu[0] & 0x0F) == PD_SMS) {
    if ((pdu[0] & 0x80) == 0) {
      // Network-originated transaction: this side's TI has the flag set.
      if (type < 254) {
        // The flag is inverted in the frame itself, so the instance sees its own form of the TI:
        // 0x09 becomes 0x89, TI 8.
        pdu[0] ^= 0x80;
        const u8 ti = static_cast<u8>(pdu[0] >> 4);
        if (ti == v_cm_sms_rec_ti) {
          v_cm_entity_counter = 1;
          // A further message of the current transfer goes on to instance 1. A different TI takes
          // over the slot just when it is free or the old transfer merely waits for its last
          // CP-ACK.
          forward = true;
        } else if (v_cm_sms_rec_ti == CMR_FREE_TI || v_cm_sms_wait_ack_flag != 0) {
          v_cm_sms_rec_ti = ti;
          v_cm_entity_counter = 1;
          forward = true;
        }
      }
    } else {
      // With the flag set the transaction belongs to the handset; this call does the inversion and
      // the look-up for that case.
      forward = cmr06_17SMSInstActive(LLM_UNITDATA_IND, act_msg_addr, act_msg_param_len);
    }
  }
  if (forward) {
    cmr10_04PrmP0(PROCESS_SMS);
  } else {
    t_llm_UnitDataInd ind{};
    // The descriptor can be copied without another length test, because cmr10_18LlmPdu returned a
    // PDU and so has checked its size and pointer.
    std::memcpy(&ind, act_msg_addr, sizeof ind);
    dmm0_5ReleaseMemory(ind.p_FramePtr);
  }
  return nullptr;
}

t_RtkState cmr01_20OtherwiseEvent(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  cmr10_12Exception(v_cm_OpType);
  return nullptr;
}
