// The supplementary-services entity (process 23, task 9): call-independent
// operations of GSM 04.80 (REGISTER, FACILITY, RELEASE COMPLETE carrying
// facility components) over an MM connection. Instance 0 carries the
// handset's own operation (TI 1), instance 1 an operation the network starts
// (its TI). The router allocates the instances and forwards MM's primitives
// and the supervisor's requests; the facility components are built by the
// call-control library and scanned by the layer-3 utilities.
#include <cstring>

#include "din3def.h"
#include "l23cmr.h"
#include "l23mm.h"
#include "l23ss.h"
#include "rtkconf.h"

T_sse_ld v_ss_based_data[2] = {};

namespace {

constexpr t_RtkState OWN = RTK_NEXT_FROM_HANDLER;
constexpr u8 OP_GET_PASSWORD = 18, OP_USSD_DATA = 19, OP_FORWARD_CHECK = 38, OP_USSD_PROCESS = 59, OP_USSD_REQUEST = 60,
             OP_USSD_NOTIFY = 61;
constexpr u8 OWN_INVOKE_ID = 1;  // the handset's invokes always carry invoke ID 1
constexpr u8 COMPONENT_RESULT = 0xA2;

T_sse_ld& Ctx() { return *static_cast<T_sse_ld*>(p_ss_local_data_address); }
u8 Ti() { return v_cm_act_ti; }
u8 TiPd() { return static_cast<u8>(((Ti() & 0x0F) << 4) | SS_PD); }

// ---- To MM ------------------------------------------------------------------------------------
void SendL3(const u8* pp_Msg, u8 vp_Len) {
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(vp_Len);
  std::memcpy(m + 1, pp_Msg, vp_Len);
  cmr10_03PmbP0(PROCESS_MM, MMCM_DATA_REQ);
}

// MMCM_EST_REQ (TI/PD, 0) and MMCM_REL_REQ (TI/PD, 5); nothing else is sent
// to MM as a primitive.
void SendPrim(u16 vp_Op) {
  if (vp_Op != MMCM_EST_REQ && vp_Op != MMCM_REL_REQ) {
    din3_0GeneralDefense(1, 0x0A030201);
    return;
  }
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(2);
  u8* b = reinterpret_cast<u8*>(m + 1);
  b[0] = TiPd();
  b[1] = vp_Op == MMCM_EST_REQ ? 0 : 5;
  cmr10_03PmbP0(PROCESS_MM, vp_Op);
}

// RELEASE COMPLETE with a cause IE (255: none) and the component just built
// in a_cm_formatbuf (when vp_Facility).
void SendReleaseComplete(u8 vp_Cause, bool vp_Facility) {
  u8 msg[2 + 4 + 2 + GUF_FORMATBUF_SIZE];
  u16 n = 0;
  msg[n++] = TiPd();
  msg[n++] = SS_MT_RELEASE_COMPLETE;
  if (vp_Cause != 255) {
    msg[n++] = 0x08, msg[n++] = 0x02, msg[n++] = 0xE0;
    msg[n++] = static_cast<u8>(0x80 | vp_Cause);
  }
  if (vp_Facility) {
    const u8 c = v_cm_facility_length;
    msg[n++] = 0x1C;
    msg[n++] = c;
    std::memcpy(msg + n, a_cm_formatbuf + GUF_FORMATBUF_SIZE - c, c);
    n = static_cast<u16>(n + c);
  }
  if (n > sizeof(cm_Message::msg)) {
    din3_0GeneralDefense(2, 0x0A030301);
    return;
  }
  SendL3(msg, static_cast<u8>(n));
}

// ---- To the supervisor ------------------------------------------------------------------------
void SendCapiBuf(const u8* pp_Buf, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(vp_Len));
  std::memcpy(m, pp_Buf, vp_Len);
  Rtk05_10SendFilledMsgToProcess(m);
}

// CAPI_SS_FACILITY_CNF (or _IND) of a code: a cause pair, or for 152, 158 and
// an indication the component the scanner laid out at the start of
// a_cm_formatbuf (vp_FormattedLen octets).
void SendFacilityMsg(u16 vp_Op, u8 vp_Code, u8 vp_MmCause, u8 vp_ReleaseCause, u8 vp_FormattedLen) {
  u8 buf[GUF_CAPI_HEADER + GUF_FORMATBUF_SIZE];
  const u16 n = cmr09_30BldSsFacilityMsg(vp_Op, vp_Code, vp_MmCause, vp_ReleaseCause, a_cm_formatbuf, vp_FormattedLen,
                                         Rtk_Identity(act_instance, PROCESS_SS), buf, sizeof buf);
  if (n == 0) {
    // The component does not make the member's parameter list: reported, and a
    // confirmation still goes, as for a component the handset cannot use.
    din3_0GeneralDefense(2, 0x0A030401u | static_cast<u32>(vp_Code) << 8);
    if (vp_Op != CAPI_SS_FACILITY_CNF || vp_Code == 159) return;
    SendFacilityMsg(vp_Op, 159, 0, 255, 0);
    return;
  }
  SendCapiBuf(buf, n);
}
void SendCnf(u8 vp_Code, u8 vp_MmCause = 0, u8 vp_ReleaseCause = 255) {
  SendFacilityMsg(CAPI_SS_FACILITY_CNF, vp_Code, vp_MmCause, vp_ReleaseCause, v_cm_facility_length);
}
void SendCompleteInd() {
  // Header only.
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(Rtk_Identity(act_instance, PROCESS_SS), Rtk_Identity(0, PROCESS_SPS),
                          CAPI_SS_FACILITY_COMPLETE_IND, m);
}
// The supervisor learns that the transaction ended: the confirmation of the
// handset's operation (instance 0), or the end of the network's (instance 1).
void SendEnd(u8 vp_Code, u8 vp_MmCause = 0, u8 vp_ReleaseCause = 255) {
  if (act_instance == 0) {
    SendCnf(vp_Code, vp_MmCause, vp_ReleaseCause);
  } else {
    SendCompleteInd();
  }
}

// ---- Timer and release ------------------------------------------------------------------------
void StartTimer(u8 vp_Operation) {
  Ctx().v_operation = vp_Operation;
  Ctx().sse_response_timer_flag = 1;
  cmr07_06StartTimer(2, ss03_09TimerSeconds(vp_Operation), SS_RESPONSE_TIMER_EXP);
}
void ss03_08StopTimer() {
  if (Ctx().sse_response_timer_flag == 0) return;
  Ctx().sse_response_timer_flag = 0;
  cmr07_07StopTimer(SS_RESPONSE_TIMER_EXP);
}

void ss03_06DeallocSSEntity() {
  ss03_08StopTimer();
  T_sse_ld& c = Ctx();
  if (act_instance == 0) {
    v_cm_ss_send_ti = CMR_FREE_TI;
  } else {
    v_cm_ss_rec_ti = CMR_FREE_TI;
  }
  if (c.saved_msg_ptr != nullptr) RtkReleaseMemory(c.saved_msg_ptr);
  c.saved_msg_ptr = nullptr;
  c.out_msg_ptr = nullptr;
  c.v_operation = 0;
  c.v_net_invoke_id = 255;
  c.v_net_operation = 0;
}

// Ends the transaction towards the network: RELEASE COMPLETE, MM release,
// instance released.
t_RtkState EndWith(u8 vp_Cause, bool vp_Facility) {
  SendReleaseComplete(vp_Cause, vp_Facility);
  SendPrim(MMCM_REL_REQ);
  ss03_06DeallocSSEntity();
  return s_ss_Idle;
}

// The reject or return error answering an analysis result (GSM 04.80 3.6.1),
// built into a_cm_formatbuf; the code the supervisor is told.
u8 BuildAnswer(u8 vp_Result) {
  u8 code = vp_Result;
  switch (vp_Result) {
    case 154:
    case 155:
    case 156:
    case 157:
    case 159:
    case 183:
    case 184:
      break;
    default:
      code = 157;  // an invoke the transaction cannot take: unrecognised operation
      break;
  }
  if (cmr08_19FillFacEnd(code, v_uaf_network_invoke_id, 0) != 0) v_cm_facility_length = 0;
  return code;
}

// The received message in hand, read within its length.
bool Received(T_ss_RcvMsg* pp_Msg) {
  ss03_05GetSsMsg(act_msg_addr, act_msg_param_len, pp_Msg);
  return pp_Msg->v_Kind != SS_KIND_SHORT;
}

u8 Analyse(const T_ss_RcvMsg& vp_Msg) {
  const u8 own = act_instance == 0 ? OWN_INVOKE_ID : Ctx().v_net_invoke_id;
  return cmr08_03AnalyseFacility(vp_Msg.p_Facility, vp_Msg.v_FacilityLen, vp_Msg.v_Kind, own);
}

void RememberInvoke() {
  Ctx().v_net_invoke_id = v_uaf_network_invoke_id;
  Ctx().v_net_operation = ss_operation_or_error_value;
}

}  // namespace

u8 ss03_09TimerSeconds(u8 vp_Operation) {
  return (vp_Operation == OP_USSD_PROCESS || vp_Operation == OP_USSD_REQUEST || vp_Operation == OP_USSD_NOTIFY) ? 60
                                                                                                                : 30;
}

// ---- Received messages ------------------------------------------------------------------------
u8 ss03_05GetSsMsg(const u8* pp_Msg, u8 vp_Len, T_ss_RcvMsg* pp_Out) {
  *pp_Out = {SS_KIND_SHORT, nullptr, 0, 255};
  if (pp_Msg == nullptr || vp_Len < 2) return SS_KIND_SHORT;
  const u8 type = pp_Msg[1] & 0x3F;
  u16 at = 2;
  switch (type) {
    case SS_MT_REGISTER:
      pp_Out->v_Kind = SS_KIND_REGISTER;
      break;
    case SS_MT_RELEASE_COMPLETE:
      pp_Out->v_Kind = SS_KIND_RELEASE_COMPLETE;
      break;
    case SS_MT_FACILITY:
      pp_Out->v_Kind = SS_KIND_FACILITY;
      // The facility is mandatory here, as LV (GSM 04.80 2.3).
      if (vp_Len >= 3 && pp_Msg[2] != 0 && 3u + pp_Msg[2] <= vp_Len) {
        pp_Out->p_Facility = pp_Msg + 3;
        pp_Out->v_FacilityLen = pp_Msg[2];
      }
      return pp_Out->v_Kind;
    default:
      pp_Out->v_Kind = SS_KIND_OTHER;
      return pp_Out->v_Kind;
  }
  // The optional and TLV elements, each within the message; one that passes
  // the end ends the reading.
  while (at < vp_Len) {
    const u8 iei = pp_Msg[at];
    if ((iei & 0x80) != 0 && iei != 0xA1) {  // type 1 and 2 elements: one octet
      ++at;
      continue;
    }
    if (at + 1u >= vp_Len || at + 2u + pp_Msg[at + 1] > vp_Len) break;
    const u8 len = pp_Msg[at + 1];
    if (iei == 0x1C && pp_Out->p_Facility == nullptr && len != 0) {
      pp_Out->p_Facility = pp_Msg + at + 2;
      pp_Out->v_FacilityLen = len;
    } else if (iei == 0x08 && pp_Out->v_Cause == 255 && len >= 2) {
      pp_Out->v_Cause = cmr09_14CauseIeValue(pp_Msg + at + 1);
    }
    at = static_cast<u16>(at + 2 + len);
  }
  return pp_Out->v_Kind;
}

u8 cmr08_03AnalyseFacility(const u8* pp_Facility, u8 vp_Len, u8 vp_Kind, u8 vp_OwnInvokeId) {
  v_cm_facility_length = 0;
  if (pp_Facility == nullptr || vp_Len < 2) return 159;
  // The first component: its length must fit the facility.
  u16 comp_len = 0;
  if (pp_Facility[1] < 0x80) {
    comp_len = static_cast<u16>(2 + pp_Facility[1]);
  } else if (pp_Facility[1] == 0x81 && vp_Len >= 3) {
    comp_len = static_cast<u16>(3 + pp_Facility[2]);
  } else if (pp_Facility[1] == 0x80) {
    comp_len = vp_Len;  // indefinite length: the scanner finds the end
  } else {
    return 159;
  }
  if (comp_len > vp_Len) return 159;
  // The scanner works on a copy, so the received message is never changed.
  u8 comp[255];
  std::memcpy(comp, pp_Facility, comp_len);
  u8 len = static_cast<u8>(comp_len);
  const u8 in = vp_Kind == SS_KIND_REGISTER ? GUF_FAC_IN_SS_REGISTER : GUF_FAC_IN_SS_OTHER;
  u8 r = guf1_6Asn1ScanFacilityComponent(comp, &len, in, 0);
  if (r == GUF_FAC_GRAMMAR_ERROR) {
    v_cm_facility_length = 0;
    return 159;
  }
  const u8 op = ss_operation_or_error_value;
  switch (v_uaf_component_type) {
    case 0xA1:  // invoke
      if (vp_Kind == SS_KIND_RELEASE_COMPLETE || r != 0xA2) return 157;
      if (vp_Kind == SS_KIND_FACILITY && op == OP_GET_PASSWORD) return 165;
      if (op == OP_USSD_REQUEST || op == OP_USSD_NOTIFY) return 16;
      if (vp_Kind == SS_KIND_REGISTER && op == OP_FORWARD_CHECK) return 162;
      return 162;
    case 0xA2:  // return result
      if (vp_Kind == SS_KIND_REGISTER) return 154;
      if (v_uaf_network_invoke_id != vp_OwnInvokeId) return 183;
      return r == 0x98 ? 152 : 154;
    case 0xA3:  // return error
      if (vp_Kind == SS_KIND_REGISTER) return 155;
      if (v_uaf_network_invoke_id != vp_OwnInvokeId) return 184;
      return r == 0x9E ? 158 : 155;
    default:  // reject
      return vp_Kind == SS_KIND_RELEASE_COMPLETE ? 158 : 156;
  }
}

// ---- Start ------------------------------------------------------------------------------------
void ss03_1InitTask() {
  for (u8 i = 0; i < 2; ++i) {
    u8 inst = 0;
    if (Rtk05_3CreateProcessInstance(PROCESS_SS, &inst) != RTK_OK || inst > 1) {
      din3_0GeneralDefense(1, 0x0A030101);
      return;
    }
    v_ss_based_data[inst] = T_sse_ld{};
    v_ss_based_data[inst].v_net_invoke_id = 255;
    Rtk05_6SetProcessInstanceUserData(PROCESS_SS, inst, reinterpret_cast<t_RtkWord>(&v_ss_based_data[inst]));
  }
}

// ---- Handlers ---------------------------------------------------------------------------------
namespace {

t_RtkState ss04_01IdleCapiSsFacilityReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_instance != 0) return nullptr;
  u8 cause = CMR_LOCAL_BAD_REQUEST;
  u8 op = 0;
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &s_cm_capi_dcd_table) != 0) {
    const u8* p = guf3_3CapiGetParameter(CMR_SSREQ_OPERATION, &s_cm_capi_dcd_table);
    if (p != nullptr) {
      op = *p;
      // Checked against GSM 04.80 before anything is built.
      cause = cmr09_17CheckSsRequest(CAPI_SS_FACILITY_REQ, &s_cm_capi_dcd_table);
      if (cause == 0) cause = cmr08_17FillFacGsm(op, &s_cm_capi_dcd_table);
    }
  }
  const u8 comp = v_cm_facility_length;
  const u16 total = static_cast<u16>(4 + comp + (op == OP_USSD_DATA ? 0 : 3));
  if (cause == 0 && total > sizeof(cm_Message::msg)) cause = CMR_LOCAL_BAD_REQUEST;
  if (cause != 0) {
    // Refused before anything reaches the network.
    u8 buf[GUF_CAPI_HEADER + 2 + 13];
    const t_guf_CapiValue v[2] = {{CMR_CLASS_LOCAL, nullptr, 0}, {cause, nullptr, 0}};
    const u16 n =
        cmr09_19FillCapiMsg(CAPI_SS_FACILITY_CNF, Rtk_Identity(act_instance, PROCESS_SS), buf, sizeof buf, v, 2);
    if (n != 0) SendCapiBuf(buf, n);
    ss03_06DeallocSSEntity();
    return s_ss_Idle;
  }
  // REGISTER: facility with the invoke, then the SS version indicator
  // (phase 2) except for the phase-1 processUnstructuredSS-Data.
  auto* kept = static_cast<cm_Message*>(RtkGetMemory(sizeof(cm_Message)));
  u8* o = kept->msg;
  *o++ = TiPd();
  *o++ = SS_MT_REGISTER;
  *o++ = 0x1C;
  *o++ = comp;
  std::memcpy(o, a_cm_formatbuf + GUF_FORMATBUF_SIZE - comp, comp);
  o += comp;
  if (op != OP_USSD_DATA) *o++ = 0x7F, *o++ = 0x01, *o++ = 0x00;
  kept->length = static_cast<u8>(total);
  T_sse_ld& c = Ctx();
  if (c.saved_msg_ptr != nullptr) RtkReleaseMemory(c.saved_msg_ptr);
  c.saved_msg_ptr = kept;
  SendPrim(MMCM_EST_REQ);
  StartTimer(op);
  return s_ss_Conn;
}

t_RtkState ss04_02IdleMmssEstInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_ss_RcvMsg msg{};
  Received(&msg);
  if (msg.v_Kind != SS_KIND_REGISTER || msg.p_Facility == nullptr) {
    // Nothing to answer: the transaction is refused (invalid mandatory
    // information) and its TI and MM connection freed.
    return EndWith(96, false);
  }
  const u8 r = Analyse(msg);
  switch (r) {
    case 16:
      RememberInvoke();
      SendFacilityMsg(CAPI_SS_FACILITY_IND, 162, 0, 255, v_cm_facility_length);
      StartTimer(Ctx().v_net_operation);
      return s_ss_Data;
    case 162:
      SendFacilityMsg(CAPI_SS_FACILITY_IND, 162, 0, 255, v_cm_facility_length);
      return EndWith(16, false);
    default:
      BuildAnswer(r);
      return EndWith(29, v_cm_facility_length != 0);
  }
}

t_RtkState ss05_02ConnMmssEstCnf(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const cm_Message* kept = Ctx().saved_msg_ptr;
  if (kept != nullptr) SendL3(kept->msg, kept->length);
  return nullptr;
}

// MMCM_REL_IND: the MM connection is gone.
t_RtkState ss01_01MmConnLost(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const u8 mm_cause = act_msg_param_len >= 3 ? act_msg_addr[2] : 0;
  ss03_08StopTimer();
  SendEnd(107, mm_cause);
  ss03_06DeallocSSEntity();
  return nullptr;
}

// MMCM_ERR_IND: as a release, and the connection is released.
t_RtkState ss01_03MmFailure(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const u8 mm_cause = act_msg_param_len >= 3 ? act_msg_addr[2] : 0;
  ss03_08StopTimer();
  SendEnd(107, mm_cause);
  SendPrim(MMCM_REL_REQ);
  ss03_06DeallocSSEntity();
  return nullptr;
}

// Response timer: the network or the supervisor did not answer.
t_RtkState ss01_02Noresponse(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  Ctx().sse_response_timer_flag = 0;
  if (p_cmr_FsmState == s_ss_Data) SendReleaseComplete(127, false);
  SendPrim(MMCM_REL_REQ);
  SendEnd(174);
  ss03_06DeallocSSEntity();
  return nullptr;
}

t_RtkState ss05_01ConnCapiSsClearReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  ss03_08StopTimer();
  SendPrim(MMCM_REL_REQ);
  ss03_06DeallocSSEntity();
  return nullptr;
}

t_RtkState ss06_01DataCapiSsClearReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  ss03_08StopTimer();
  EndWith(16, false);
  return nullptr;
}

t_RtkState ss06_02DataCapiSsFacilityRsp(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  ss03_08StopTimer();
  const T_sse_ld& c = Ctx();
  const bool decoded = guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &s_cm_capi_dcd_table) != 0;
  const u8* kind = decoded ? guf3_3CapiGetParameter(CMR_SSRSP_COMPONENT, &s_cm_capi_dcd_table) : nullptr;
  const u8* code = decoded ? guf3_3CapiGetParameter(CMR_SSRSP_CODE, &s_cm_capi_dcd_table) : nullptr;
  if (kind != nullptr && *kind == COMPONENT_RESULT &&
      cmr08_18FillFacRsp(c.v_net_operation, c.v_net_invoke_id, &s_cm_capi_dcd_table) == 0) {
    // FACILITY with the return result; the network has the next word.
    u8 msg[3 + GUF_FORMATBUF_SIZE];
    const u8 n = v_cm_facility_length;
    if (3u + n <= sizeof(cm_Message::msg)) {
      msg[0] = TiPd();
      msg[1] = SS_MT_FACILITY;
      msg[2] = n;
      std::memcpy(msg + 3, a_cm_formatbuf + GUF_FORMATBUF_SIZE - n, n);
      SendL3(msg, static_cast<u8>(3 + n));
      StartTimer(c.v_net_operation);
      return nullptr;
    }
  }
  // A return error with the supervisor's error code; a result that GSM 04.80
  // does not allow (too long, a password that is not four digits) or an
  // unreadable response ends the operation with systemFailure.
  const bool error = kind != nullptr && *kind != COMPONENT_RESULT && code != nullptr;
  const u8 error_code = error ? *code : 34;
  if (!error) din3_0GeneralDefense(2, 0x0A060201);
  if (cmr08_19FillFacEnd(172, c.v_net_invoke_id, error_code) != 0) v_cm_facility_length = 0;
  SendReleaseComplete(29, v_cm_facility_length != 0);
  if (act_instance == 0) SendCnf(151);
  SendPrim(MMCM_REL_REQ);
  ss03_06DeallocSSEntity();
  return s_ss_Idle;
}

t_RtkState ss06_03DataMmssDataInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_ss_RcvMsg msg{};
  if (!Received(&msg)) return nullptr;
  if (msg.v_Kind == SS_KIND_RELEASE_COMPLETE) {
    ss03_08StopTimer();
    if (act_instance == 0) {
      if (msg.p_Facility == nullptr) {
        SendCnf(170, 0, msg.v_Cause);
      } else {
        const u8 r = Analyse(msg);
        const u8 code = (r == 152 || r == 158) ? r : BuildAnswer(r);
        SendCnf(code, 0, msg.v_Cause);
      }
    } else {
      SendCompleteInd();
    }
    SendPrim(MMCM_REL_REQ);
    ss03_06DeallocSSEntity();
    return s_ss_Idle;
  }
  if (msg.v_Kind != SS_KIND_FACILITY) return nullptr;  // REGISTER and others: no action
  // A FACILITY without its component leaves the transaction (and its
  // supervision) as it is.
  if (msg.p_Facility == nullptr) return nullptr;
  ss03_08StopTimer();
  const u8 r = Analyse(msg);
  switch (r) {
    case 16:
    case 165:
      RememberInvoke();
      SendFacilityMsg(CAPI_SS_FACILITY_IND, 162, 0, 255, v_cm_facility_length);
      StartTimer(Ctx().v_net_operation);
      return nullptr;
    case 152:
    case 158:
      SendFacilityMsg(CAPI_SS_FACILITY_CNF, r, 0, 255, v_cm_facility_length);
      StartTimer(Ctx().v_operation);
      return nullptr;
    default: {
      const u8 code = BuildAnswer(r);
      SendReleaseComplete(29, v_cm_facility_length != 0);
      SendEnd(code);
      SendPrim(MMCM_REL_REQ);
      ss03_06DeallocSSEntity();
      return s_ss_Idle;
    }
  }
}

t_RtkState ss04_03Otherwise_Event(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  din3_0GeneralDefense(2, 0x0A030901);
  return nullptr;
}

#define SS_DEFAULT RTK_DEFAULT_ROW(ss04_03Otherwise_Event, nullptr)

}  // namespace

extern const t_OperationDescriptor s_ss_Idle[] = {
    RTK_ROW(CAPI_SS_FACILITY_REQ, ss04_01IdleCapiSsFacilityReq, OWN),
    RTK_ROW(MMCM_EST_IND, ss04_02IdleMmssEstInd, OWN),
    SS_DEFAULT,
};

extern const t_OperationDescriptor s_ss_Conn[] = {
    RTK_ROW(MMCM_EST_CNF, ss05_02ConnMmssEstCnf, s_ss_Data),
    RTK_ROW(MMCM_REL_IND, ss01_01MmConnLost, s_ss_Idle),
    RTK_ROW(MMCM_ERR_IND, ss01_03MmFailure, s_ss_Idle),
    RTK_ROW(CAPI_SS_CLEAR_REQ, ss05_01ConnCapiSsClearReq, s_ss_Idle),
    RTK_ROW(SS_RESPONSE_TIMER_EXP, ss01_02Noresponse, s_ss_Idle),
    SS_DEFAULT,
};

extern const t_OperationDescriptor s_ss_Data[] = {
    RTK_ROW(MMCM_DATA_IND, ss06_03DataMmssDataInd, OWN),
    RTK_ROW(CAPI_SS_FACILITY_RSP, ss06_02DataCapiSsFacilityRsp, OWN),
    RTK_ROW(CAPI_SS_CLEAR_REQ, ss06_01DataCapiSsClearReq, s_ss_Idle),
    RTK_ROW(MMCM_REL_IND, ss01_01MmConnLost, s_ss_Idle),
    RTK_ROW(MMCM_ERR_IND, ss01_03MmFailure, s_ss_Idle),
    RTK_ROW(SS_RESPONSE_TIMER_EXP, ss01_02Noresponse, s_ss_Idle),
    SS_DEFAULT,
};
