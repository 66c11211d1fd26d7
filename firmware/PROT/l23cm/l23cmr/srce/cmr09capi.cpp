// The CAPI call, supplementary-services and short-message families on the
// stack side: cause pairs of confirmations and indications, the information
// indication's head, the MM cause mapping, the checks of the supervisor's
// requests against GSM 04.80 limits, the addressing of each family's messages
// and the requests to the data service manager.
#include <cstring>

#include "upvsap.h"
#include "din3def.h"
#include "dsm.h"
#include "l23cmr.h"
#include "rtkconf.h"

u8 cmr09_10FillWithLocalCause(u8 vp_MmCause, bool vp_ForSs) {
  switch (vp_MmCause) {
    case 1:
      return 33;
    case 3:
      return 34;
    case 4:
      return 35;
    case 6:
      return 36;
    case 13:
      return 37;
    case 16:
      return 39;
    case 0:
    case 14:
    case 15:
      if (vp_ForSs) return 45;
      return upv1_21GetSimConfig() == 128 ? 44 : 43;
    case 17:
      return vp_ForSs ? 45 : 44;
    default:
      return CMR_LOCAL_FAILURE;
  }
}

void cmr09_11CallCausePair(u16 vp_Op, u8 vp_Code, const T_cmr_CauseFacts* pp_Facts, u8* pp_Class, u8* pp_Value) {
  const T_cmr_CauseFacts none = {0, 255, 255, false};
  const T_cmr_CauseFacts& f = pp_Facts != nullptr ? *pp_Facts : none;
  const u8 ie = f.v_CauseIe == 255 ? 0 : f.v_CauseIe;
  u8 c = CMR_CLASS_OK, v = 0;
  switch (vp_Code) {
    case 3:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_SETUP_REFUSED;
      break;
    case 4:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_NO_CALL;
      break;
    case 103:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_DTMF_REFUSED;
      break;
    case 107:
      if (vp_Op == CAPI_CALL_DTMF_FINISH_IND) {
        c = CMR_CLASS_LOCAL, v = 0;
      } else if (vp_Op == CAPI_CALL_HOLD_CNF || vp_Op == CAPI_CALL_RETRIEVE_CNF) {
        c = CMR_CLASS_CC, v = ie;
      } else {
        c = CMR_CLASS_LOCAL, v = cmr09_10FillWithLocalCause(f.v_MmCause, false);
      }
      break;
    case 110:
      c = CMR_CLASS_CC, v = 0;
      break;
    case 112:
      // The call's stored cause, else the local cause of an MM release (41 is
      // a local value: it goes with the local class), else the received IE's.
      if (f.v_StoredCause != 255) {
        c = CMR_CLASS_CC, v = f.v_StoredCause;
      } else if (f.v_MmReleased) {
        c = CMR_CLASS_LOCAL, v = CMR_LOCAL_MM_RELEASE;
      } else {
        c = CMR_CLASS_CC, v = ie;
      }
      break;
    case 189:
    case 199:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_TIMEOUT;
      break;
    case 193:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_REEST_RELEASE;
      break;
    case 197:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_TIMER;
      break;
    default:  // 100, 111 and any code not listed: success
      break;
  }
  if (pp_Class != nullptr) *pp_Class = c;
  if (pp_Value != nullptr) *pp_Value = v;
}

bool cmr09_12SsCausePair(u8 vp_Code, u8 vp_MmCause, u8 vp_ReleaseCause, u8* pp_Class, u8* pp_Value) {
  u8 c = CMR_CLASS_OK, v = 0;
  bool pair = true;
  switch (vp_Code) {
    case 107:
      c = CMR_CLASS_LOCAL, v = cmr09_10FillWithLocalCause(vp_MmCause, true);
      break;
    case 151:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_SS_NO_RESULT;
      break;
    case 152:
    case 158:
      pair = false;  // the network's component
      break;
    case 153:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_SS_BUSY;
      break;
    case 154:
    case 155:
    case 156:
    case 157:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_SS_REJECTED;
      break;
    case 159:
    case 183:
    case 184:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_SS_BAD_COMPONENT;
      break;
    case 170:
      if (vp_ReleaseCause != 255) c = CMR_CLASS_SS, v = vp_ReleaseCause;
      break;
    case 174:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_TIMEOUT;
      break;
    default:
      break;
  }
  if (pp_Class != nullptr) *pp_Class = c;
  if (pp_Value != nullptr) *pp_Value = v;
  return pair;
}

u8 cmr09_14CauseIeValue(const u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] < 2) return 0;
  // Octet 3 (pp_Ie[1]) with its extension bit set: octet 4 follows at once.
  if ((pp_Ie[1] & 0x80) != 0) return pp_Ie[2] & 0x7F;
  if (pp_Ie[0] < 3) return 0;
  return pp_Ie[3] & 0x7F;
}

bool cmr09_15InfoIndHead(u8 vp_Code, u8 vp_Mask1, u8 vp_Mask2, u8* pp_Class, u8* pp_Option) {
  u8 c = 0, o = 0;
  switch (vp_Code) {
    case 4:
    case 5:
    case 174:
    case 197:
      c = vp_Mask1 & 0x20;
      break;
    case 99:
      o = vp_Mask2 & 0x01;
      break;
    case 101:
      o = vp_Mask2 & 0x20;
      break;
    case 102:
      o = vp_Mask2 & 0x40;
      break;
    case 108:
      c = 0x10;
      break;
    case 119:
      o = vp_Mask2 & 0x80;
      break;
    case 129:
      c = 0x20;
      break;
    case 130:
      c = 0x08;
      break;
    default:
      return false;
  }
  if (pp_Class != nullptr) *pp_Class = c;
  if (pp_Option != nullptr) *pp_Option = o;
  return true;
}

u8 cmr09_16SupervisorOf(u16 vp_Op) {
  switch (vp_Op >> 8) {
    case 0x16:
      return PROCESS_SPC;
    case 0x17:
      return PROCESS_SPS;
    case 0x18:
      return PROCESS_SPM;
    default:
      return 0;
  }
}

namespace {

// Value length of a length-prefixed parameter (0 when absent).
u16 ValueLen(u8 vp_Id, const T_capi_decode_table* pp_Dcd) {
  const u16 n = guf3_4CapiGetParameterLen(vp_Id, pp_Dcd);
  if (n == 0) return 0;
  return static_cast<u16>(n - (guf3_3CapiGetParameter(vp_Id, pp_Dcd)[0] == 255 ? 3 : 1));
}
const u8* Value(u8 vp_Id, const T_capi_decode_table* pp_Dcd) {
  const u8* p = guf3_3CapiGetParameter(vp_Id, pp_Dcd);
  if (p == nullptr) return nullptr;
  return p + (p[0] == 255 ? 3 : 1);
}

}  // namespace

u8 cmr09_17CheckSsRequest(u16 vp_Op, const T_capi_decode_table* pp_Dcd) {
  if (pp_Dcd == nullptr) return CMR_LOCAL_BAD_REQUEST;
  if (vp_Op == CAPI_SS_FACILITY_REQ) {
    const u8* op = guf3_3CapiGetParameter(CMR_SSREQ_OPERATION, pp_Dcd);
    // processUnstructuredSS-Data carries an IA5 string of up to 200 characters.
    const u16 max_string = op != nullptr && *op == 19 ? 200 : CMR_MAX_USSD_STRING;
    if (ValueLen(CMR_SSREQ_USSD_STRING, pp_Dcd) > max_string) return CMR_LOCAL_BAD_REQUEST;
    if (ValueLen(CMR_SSREQ_FWD_NUMBER, pp_Dcd) > CMR_MAX_FWD_NUMBER) return CMR_LOCAL_BAD_REQUEST;
    if (ValueLen(CMR_SSREQ_FWD_SUBADDRESS, pp_Dcd) > CMR_MAX_FWD_SUBADDRESS) return CMR_LOCAL_BAD_REQUEST;
    if (ValueLen(CMR_SSREQ_SS_CODE, pp_Dcd) > 1 || ValueLen(CMR_SSREQ_USSD_DCS, pp_Dcd) > 1 ||
        ValueLen(CMR_SSREQ_NO_REPLY_TIME, pp_Dcd) > 1 || ValueLen(CMR_SSREQ_BASIC_SERVICE, pp_Dcd) > 2)
      return CMR_LOCAL_BAD_REQUEST;
    return 0;
  }
  if (vp_Op == CAPI_SS_FACILITY_RSP) {
    if (ValueLen(CMR_SSRSP_USSD_STRING, pp_Dcd) > CMR_MAX_USSD_STRING) return CMR_LOCAL_BAD_REQUEST;
    if (ValueLen(CMR_SSRSP_USSD_DCS, pp_Dcd) > 1) return CMR_LOCAL_BAD_REQUEST;
    const u16 pw = ValueLen(CMR_SSRSP_PASSWORD, pp_Dcd);
    if (pw != 0) {
      if (pw != CMR_PASSWORD_DIGITS) return CMR_LOCAL_BAD_REQUEST;
      const u8* d = Value(CMR_SSRSP_PASSWORD, pp_Dcd);
      for (u16 i = 0; i < pw; ++i)
        if (d[i] < '0' || d[i] > '9') return CMR_LOCAL_BAD_REQUEST;
    }
    return 0;
  }
  return CMR_LOCAL_BAD_REQUEST;
}

u8 cmr09_18CheckCugParameter(const T_capi_decode_table* pp_Dcd) {
  const u16 n = ValueLen(CMR_SETUP_CUG, pp_Dcd);
  if (n <= 1) return 0;  // absent, or flags without an index
  if (n > 3) return CMR_LOCAL_BAD_REQUEST;
  const u8* v = Value(CMR_SETUP_CUG, pp_Dcd);
  u16 index = v[1];
  if (n == 3) index = static_cast<u16>((index << 8) | v[2]);
  return index > CMR_MAX_CUG_INDEX ? CMR_LOCAL_BAD_REQUEST : 0;
}

u16 cmr09_19FillCapiMsg(u16 vp_Op, t_ProcessIdentity vp_Transmitter, u8* pp_Message, u16 vp_Size,
                        const t_guf_CapiValue* pp_Values, u8 vp_NbValues) {
  const u8 sup = cmr09_16SupervisorOf(vp_Op);
  if (sup == 0) return 0;
  const u16 len = guf3_5CapiBuildMsg(vp_Op, pp_Message, vp_Size, pp_Values, vp_NbValues);
  if (len == 0) return 0;
  const t_ProcessIdentity receiver = sup;  // instance 0
  std::memcpy(pp_Message + offsetof(t_MsgHeader, s_Transmitter), &vp_Transmitter, sizeof vp_Transmitter);
  std::memcpy(pp_Message + offsetof(t_MsgHeader, s_Receiver), &receiver, sizeof receiver);
  return len;
}

u8 cmr09_20BldDsmBody(u16 vp_Op, u8 vp_Ti, u8 vp_Value, const u8* pp_BearerCap, u8* pp_Body, u8 vp_Size) {
  if (pp_Body == nullptr) return 0;
  switch (vp_Op) {
    case DSM_CC_OPEN_REQ: {
      if (pp_BearerCap == nullptr) return 0;
      const u8 bc = pp_BearerCap[0];  // value length
      const u16 n = static_cast<u16>(3 + 1 + bc);
      if (n > vp_Size || bc + 2 > 255) return 0;
      pp_Body[0] = vp_Ti;
      pp_Body[1] = static_cast<u8>(bc + 2);
      pp_Body[2] = 1;
      std::memcpy(pp_Body + 3, pp_BearerCap, 1u + bc);
      return static_cast<u8>(n);
    }
    case DSM_CC_CLOSE_REQ:
    case DSM_CC_PAUSE_REQ:
    case DSM_CC_RESUME_REQ:
      if (vp_Size < 2) return 0;
      pp_Body[0] = vp_Ti;
      pp_Body[1] = vp_Value;
      return 2;
    default:
      din3_0GeneralDefense(2, 0x08091401);
      return 0;
  }
}

bool cmr09_26InfoIndCauseInfo(u8 vp_Code, u8* pp_Info) {
  u8 value = 0;
  switch (vp_Code) {
    case 4:
    case 5:
      value = CMR_LOCAL_NO_CALL;
      break;
    case 197:
      value = CMR_LOCAL_TIMER;
      break;
    case 174:
      value = CMR_LOCAL_TIMEOUT;
      break;
    default:
      return false;
  }
  if (pp_Info == nullptr) return false;
  std::memset(pp_Info, 0, CMR_INFO_CAUSE_SIZE);
  pp_Info[0] = CMR_CLASS_LOCAL;
  pp_Info[1] = value;
  return true;
}

bool cmr09_27DisconnectReq(const T_capi_decode_table* pp_Dcd, bool vp_CallConfirmed, u8* pp_Ies, u8 vp_Size,
                           u8* pp_IesLen, u8* pp_Cause) {
  if (pp_Dcd == nullptr || pp_Ies == nullptr || pp_IesLen == nullptr || pp_Cause == nullptr) return false;
  *pp_IesLen = 0;
  const u8* cls = guf3_3CapiGetParameter(CMR_DISC_CLASS, pp_Dcd);
  const u8* value = guf3_3CapiGetParameter(CMR_DISC_VALUE, pp_Dcd);
  if (cls == nullptr || value == nullptr) return false;
  if (*cls != CMR_CLASS_FACILITY) {
    *pp_Cause = *value & 0x7F;
    return true;
  }
  *pp_Cause = 16;  // normal clearing
  const u8 op = *value;
  if (op == CMR_OP_CALL_DEFLECTION && !vp_CallConfirmed) return true;  // no facility
  const u8* flag = guf3_3CapiGetParameter(CMR_DISC_DEFLECTION_FLAG, pp_Dcd);
  const bool deflect = op == CMR_OP_CALL_DEFLECTION && flag != nullptr && *flag != 0;
  if (deflect) {
    const u16 nl = ValueLen(CMR_DISC_DEFLECTED_NUMBER, pp_Dcd), sl = ValueLen(CMR_DISC_DEFLECTED_SUBADDRESS, pp_Dcd);
    if (nl == 0 || nl > CMR_MAX_FWD_NUMBER || sl > CMR_MAX_FWD_SUBADDRESS) return false;
  }
  // Facility IE with the invoke (call control's facility builder), then the
  // SS version indicator.
  if (cmr08_17FillFacGsm(op, deflect ? pp_Dcd : nullptr) != 0) return false;
  const u8 comp_len = v_cm_facility_length;
  const u16 total = static_cast<u16>(2 + comp_len + 3);
  if (total > vp_Size) return false;
  u8* o = pp_Ies;
  *o++ = 0x1C;
  *o++ = comp_len;
  std::memcpy(o, a_cm_formatbuf + GUF_FORMATBUF_SIZE - comp_len, comp_len);
  o += comp_len;
  *o++ = 0x7F, *o++ = 0x01, *o++ = 0x00;
  *pp_IesLen = static_cast<u8>(total);
  return true;
}

u16 cmr09_28BldSmsReceiveInd(u8 vp_Bearer, const u8* pp_Rp, u16 vp_RpLen, t_ProcessIdentity vp_Transmitter, u8* pp_Capi,
                             u16 vp_Size) {
  // RP-DATA network to MS (GSM 04.11 7.3.1.1): MTI, reference, RP-OA (LV),
  // RP-DA (LV, empty), RP-UD (LV: the TPDU). Every length is checked against
  // the message before anything is copied.
  if (pp_Rp == nullptr || vp_RpLen < 5 || (pp_Rp[0] & 0x07) != CMR_RP_DATA_N_MS) return 0;
  u16 at = 2;
  const u8 oa = pp_Rp[at];
  if (oa == 0 || oa > CMR_RP_ADDRESS_MAX || at + 1u + oa >= vp_RpLen) return 0;
  const u8* oa_lv = pp_Rp + at;
  at = static_cast<u16>(at + 1 + oa);
  const u8 da = pp_Rp[at];
  if (da > CMR_RP_ADDRESS_MAX || at + 1u + da >= vp_RpLen) return 0;
  at = static_cast<u16>(at + 1 + da);
  const u8 ud = pp_Rp[at];
  if (ud == 0 || ud > CMR_RP_USER_DATA_MAX || at + 1u + ud > vp_RpLen) return 0;
  u8 value[1 + CMR_RP_ADDRESS_MAX + CMR_RP_USER_DATA_MAX];
  std::memcpy(value, oa_lv, 1u + oa);
  std::memcpy(value + 1 + oa, pp_Rp + at + 1, ud);
  const t_guf_CapiValue v[] = {{vp_Bearer, nullptr, 0}, {0, value, static_cast<u16>(1 + oa + ud)}};
  return cmr09_19FillCapiMsg(CAPI_SMS_RECEIVE_IND, vp_Transmitter, pp_Capi, vp_Size, v, 2);
}

bool cmr09_29ChannelSyncInfo(const u8* pp_SyncParams, u8* pp_Info) {
  // Octet 1 of the saved MMCM_SYNC_IND parameters is the channel mode: a speech
  // mode (1 or 2) is worth telling the supervisor.
  if (pp_SyncParams == nullptr || pp_Info == nullptr) return false;
  // RR's own resource assignment (synchronisation 0: channel type, then the channel mode of
  // GSM 04.08 10.5.2.6) tells the same when it puts a traffic channel in a speech mode
  // (versions 1 to 3): the first traffic channel of a call comes this way.
  const bool speech_assignment =
      pp_SyncParams[0] == 0 && (pp_SyncParams[2] == 0x01 || pp_SyncParams[2] == 0x21 || pp_SyncParams[2] == 0x41);
  // A data mode (0x03, 0x0B, 0x13 for 9,600, 4,800, 2,400 bit/s and below, 0x0F for 14,400) is the
  // traffic channel of a data or fax call: the supervisor alerts an offered call the network sent
  // without a signal only once it is told the channel is there, so a data call would never ring.
  const u8 m = pp_SyncParams[2];
  const bool data_assignment = pp_SyncParams[0] == 0 && (m == 0x03 || m == 0x0B || m == 0x13 || m == 0x0F);
  if (pp_SyncParams[0] != 1 && pp_SyncParams[0] != 2 && !speech_assignment && !data_assignment) return false;
  std::memcpy(pp_Info, pp_SyncParams, CMR_SYNC_INFO_SIZE);
  return true;
}

u16 cmr09_30BldSsFacilityMsg(u16 vp_Op, u8 vp_Code, u8 vp_MmCause, u8 vp_ReleaseCause, const u8* pp_Formatted,
                             u8 vp_FormattedLen, t_ProcessIdentity vp_Transmitter, u8* pp_Capi, u16 vp_Size) {
  if (pp_Capi == nullptr || vp_Size < GUF_CAPI_HEADER) return 0;
  if (vp_Op != CAPI_SS_FACILITY_CNF && vp_Op != CAPI_SS_FACILITY_IND) return 0;
  u8 cls = 0, value = 0;
  const bool pair =
      vp_Op == CAPI_SS_FACILITY_CNF && cmr09_12SsCausePair(vp_Code, vp_MmCause, vp_ReleaseCause, &cls, &value);
  if (pair) {
    // The cause pair, then the 13 parameters absent.
    const t_guf_CapiValue v[] = {{cls, nullptr, 0}, {value, nullptr, 0}};
    return cmr09_19FillCapiMsg(vp_Op, vp_Transmitter, pp_Capi, vp_Size, v, 2);
  }
  // The network's component as the facility scanner laid it out: it must be
  // exactly the family member's parameters, nothing more, nothing cut.
  if (pp_Formatted == nullptr || vp_FormattedLen < 2 || pp_Formatted[0] != CMR_SSFAC_COMPONENT ||
      GUF_CAPI_HEADER + vp_FormattedLen > vp_Size)
    return 0;
  // An invoke is indicated, the other kinds confirm.
  if ((pp_Formatted[1] == 0xA1) != (vp_Op == CAPI_SS_FACILITY_IND) || pp_Formatted[1] < 0xA1 || pp_Formatted[1] > 0xA4)
    return 0;
  const u16 len = static_cast<u16>(GUF_CAPI_HEADER + vp_FormattedLen);
  std::memcpy(pp_Capi + GUF_CAPI_HEADER, pp_Formatted, vp_FormattedLen);
  std::memcpy(pp_Capi + offsetof(t_MsgHeader, v_Length), &len, sizeof len);
  std::memcpy(pp_Capi + offsetof(t_MsgHeader, v_OperationType), &vp_Op, sizeof vp_Op);
  const t_ProcessIdentity receiver = PROCESS_SPS;
  std::memcpy(pp_Capi + offsetof(t_MsgHeader, s_Transmitter), &vp_Transmitter, sizeof vp_Transmitter);
  std::memcpy(pp_Capi + offsetof(t_MsgHeader, s_Receiver), &receiver, sizeof receiver);
  // Two one-octet parameters, then the member's length-prefixed ones, ending
  // exactly at the end of the list.
  const u8 count = vp_Op == CAPI_SS_FACILITY_IND ? 5 : 13;
  u16 pos = GUF_CAPI_HEADER + 2;
  for (u8 k = 0; k < count; ++k) {
    if (pos >= len || pp_Capi[pos] == 255) return 0;
    pos = static_cast<u16>(pos + 1 + pp_Capi[pos]);
  }
  if (pos != len) return 0;
  return len;
}

void cmr09_31SmsCausePair(u8 vp_Outcome, u8 vp_Cause, u8* pp_Class, u8* pp_Value) {
  u8 c = CMR_CLASS_OK, v = 0;
  switch (vp_Outcome) {
    case CMR_SMS_OK:
      break;
    case CMR_SMS_RP_ERROR:
      c = CMR_CLASS_RP, v = vp_Cause & 0x7F;  // GSM 04.11 8.2.5.4: bit 8 is the extension bit
      break;
    case CMR_SMS_CP_ERROR:
      c = CMR_CLASS_CP, v = vp_Cause;
      break;
    case CMR_SMS_TIMEOUT:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_TIMEOUT;
      break;
    case CMR_SMS_BUSY:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_SMS_BUSY;
      break;
    default:
      c = CMR_CLASS_LOCAL, v = CMR_LOCAL_FAILURE;
      break;
  }
  if (pp_Class != nullptr) *pp_Class = c;
  if (pp_Value != nullptr) *pp_Value = v;
}

u16 cmr09_33BldSmsCnf(u16 vp_Op, u8 vp_Bearer, u8 vp_Class, u8 vp_Value, t_ProcessIdentity vp_Transmitter, u8* pp_Capi,
                      u16 vp_Size) {
  if (pp_Capi == nullptr || vp_Size < CMR_SMS_CNF_LEN) return 0;
  if (vp_Op != CAPI_SMS_TRANSMIT_CNF && vp_Op != CAPI_SMS_MEMORY_AVAIL_CNF) return 0;
  t_MsgHeader h{};
  h.v_Length = CMR_SMS_CNF_LEN;
  h.v_OperationType = vp_Op;
  h.s_Transmitter = vp_Transmitter;
  h.s_Receiver = PROCESS_SPM;  // instance 0
  std::memcpy(pp_Capi, &h, sizeof h);
  pp_Capi[GUF_CAPI_HEADER] = vp_Bearer;
  pp_Capi[GUF_CAPI_HEADER + 1] = vp_Class;
  pp_Capi[GUF_CAPI_HEADER + 2] = vp_Value;
  return CMR_SMS_CNF_LEN;
}

u8 cmr09_32InfoIndValue(u8 vp_Code, const u8* pp_Ie, bool vp_InDisconnect, u8* pp_Info, u8 vp_Size) {
  // pp_Ie at the IE's length octet.
  if (pp_Ie == nullptr || pp_Info == nullptr || vp_Size == 0 || pp_Ie[0] == 0) return 0;
  switch (vp_Code) {
    case 99:  // notification description (GSM 04.08 10.5.4.20), extension bit cleared
      pp_Info[0] = pp_Ie[1] & 0x7F;
      return 1;
    case 108:  // progress description (octet 4 of 10.5.4.21), 0x80 marking a DISCONNECT's
      if (pp_Ie[0] < 2) return 0;
      pp_Info[0] = static_cast<u8>((pp_Ie[2] & 0x7F) | (vp_InDisconnect ? 0x80 : 0));
      return 1;
    case 130:  // user-user: the value with its length octet
      if (1u + pp_Ie[0] > vp_Size) return 0;
      std::memcpy(pp_Info, pp_Ie, 1u + pp_Ie[0]);
      return static_cast<u8>(1 + pp_Ie[0]);
    default:
      return 0;
  }
}
