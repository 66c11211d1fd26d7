// Call control: the call's services (messages to the network, MM, the call
// supervisor and the data service manager, timers, release of the instance),
// call establishment (GSM 04.08 5.2) and clearing (5.4) driven by the
// supervisor's requests, MM's primitives and the call timers.
#include <cstring>

#include "cc_priv.h"
#include "din3def.h"
#include "dsm.h"
#include "l23mm.h"
#include "rtkconf.h"

// One variable for the whole process, not one per call. It is cleared when a call is set up and
// when clearing starts, so that a finished tone cannot lead back to a state the call has left.
t_RtkState p_cc_return_state = nullptr;
u32 a_cc_SuspTimer[6] = {};
u8 lv_dtmfFinishState = 0;

namespace {
// Holds the encoded SETUP from StartSetup until MM confirms the connection. kept_setup_ptr points
// into this static array, so the message is never freed, only forgotten.
cm_Message a_cc_KeptMsg[CMR_NB_CC];

// An op of 0 marks a timer that is not used. A flag of 0 means that no bit in the context records
// whether the timer runs.
struct TimerRow {
  u8 unit;  // of cmr07_06StartTimer: 1 ms, 2 s
  u16 value;
  u16 op;
  u16 flag;
};
// Indexed by the timer constants, so the rows must keep their order. Examples: the first row, unit
// 2 and value 30, is 30 s; the DTMF period, unit 1 and value 90, is 90 ms.
constexpr TimerRow timer_table[CC_NB_TIMERS] = {
    {2, 30, CC_T303_EXP, CM_T303_FLAG},
    {2, 30, CC_T305_EXP, CM_T305_FLAG},
    {2, 30, CC_T308_EXP, CM_T308_FLAG},
    {2, 30, CC_T310_EXP, CM_T310_FLAG},
    {2, 30, CC_T313_EXP, CM_T313_FLAG},
    {2, 30, 0, 0},
    {2, 30, 0, 0},
    {1, 90, CC_DTMF_PERIOD_EXP, 0},
    {1, 2500, CC_DTMF_PAUSE_EXP, 0},
    {2, 6, CC_DTMF_ACTION_EXP, 0},
    {2, 15, CC_SS_EXP, 0},
    {2, 15, CC_HOLD_EXP, 0},
    {2, 15, CC_RETRIEVE_EXP, 0},
};
}  // namespace

// ---- Services ------------------------------------------------------------------------------------
T_cm_based_data& cc_Ctx() { return v_cc_based_data[act_instance < CMR_NB_CC ? act_instance : 0]; }
// CMR_FREE_TI when act_instance is not a call instance, so array bounds hold outside a call too.
u8 cc_Ti() { return act_instance < CMR_NB_CC ? a_cm_process_trans_id[act_instance] : CMR_FREE_TI; }
bool cc_IsDataCall() { return act_instance < CMR_NB_CC && s_cm_inst_list.bearer_type[act_instance] == 1; }

// Sets the running bit along with the timer. cc24_29TimerStop trusts that bit, so an expiry
// handler has to clear it itself.
void cc24_28TimerStart(u8 vp_Timer) {
  if (vp_Timer >= CC_NB_TIMERS || timer_table[vp_Timer].op == 0) return;  // T322, T323 are not used
  const TimerRow& t = timer_table[vp_Timer];
  cmr07_06StartTimer(t.unit, t.value, t.op);
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags | t.flag);
}

void cc24_29TimerStop(u8 vp_Timer) {
  if (vp_Timer >= CC_NB_TIMERS || timer_table[vp_Timer].op == 0) return;
  const TimerRow& t = timer_table[vp_Timer];
  // A flagged timer that is not running is left alone. Timers without a flag cannot be checked and
  // are always stopped.
  if (t.flag != 0 && (cc_Ctx().flags & t.flag) == 0) return;
  cmr07_07StopTimer(t.op);
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags & ~t.flag);
}

// Relies on T303_DURATION to T313_DURATION being consecutive: T303, T305, T308, T310 and T313.
// DTMF, hold, retrieve and service timers are not touched.
void cc_StopCallTimers() {
  for (u8 t = T303_DURATION; t <= T313_DURATION; ++t) cc24_29TimerStop(t);
}

// The message is copied behind the header, so callers may build it on their stack. cmr10_03PmbP0
// is not handed the buffer, so allocating, filling and sending must stay together.
void cc_SendL3(const u8* pp_Msg, u8 vp_Len) {
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(vp_Len);
  std::memcpy(m + 1, pp_Msg, vp_Len);
  cmr10_03PmbP0(PROCESS_MM, MMCM_DATA_REQ);
}

namespace {
void SendBuilt(u8 vp_Code, const T_cc_MsgFacts& f, const u8* pp_Extra, u8 vp_ExtraLen) {
  u8 buf[255];
  u8 n = cmr10_BuildCcMsg(vp_Code, &f, buf, sizeof buf);
  // The sum is computed wider than u8, so it cannot wrap: 250 + 10 gives 260, which exceeds 255,
  // and the message is reported and not sent.
  if (n == 0 || n + vp_ExtraLen > sizeof buf) {
    din3_0GeneralDefense(2, 0x09010100u | vp_Code);
    return;
  }
  if (vp_ExtraLen != 0) std::memcpy(buf + n, pp_Extra, vp_ExtraLen);
  n = static_cast<u8>(n + vp_ExtraLen);
  // Counts the clearing messages of this call, and only those that passed the length check;
  // ResetCall sets the count back to 0.
  if (vp_Code == 37 || vp_Code == 42 || vp_Code == 43 || vp_Code == 45) ++cc_Ctx().cm_clearing_msg_nr;
  cc_SendL3(buf, n);
}
// Takes the call state from p_cmr_FsmState, the state in which the event arrived, not the one the
// handler will return. p_SavedBearer points into the context and is not a copy.
T_cc_MsgFacts Facts() {
  T_cc_MsgFacts f{};
  f.v_Ti = cc_Ti();
  f.v_CallState = cc_CallStateOf(p_cmr_FsmState);
  f.v_HoldAux = s_cm_inst_list.hold_aux_state[act_instance];
  f.v_MptyAux = s_cm_inst_list.mpty_aux_state[act_instance];
  f.p_SavedBearer = cc_Ctx().cm_saved_bearer_capab_ie;
  return f;
}
}  // namespace

void cc_SendCcMsg(u8 vp_Code, u8 vp_Digit) {
  T_cc_MsgFacts f = Facts();
  f.v_Digit = vp_Digit;
  SendBuilt(vp_Code, f, nullptr, 0);
}

// The cause is not passed to the builder as an argument, so it has to be set before the message is
// built.
void cc_SendCause(u8 vp_Code, u8 vp_Cause) {
  cmr10_07SetCause(vp_Cause);
  cc_SendCcMsg(vp_Code);
}

// Builds the message on the stack first to learn its length, then takes exactly n bytes of kernel
// memory and hands them over; the block is not freed here. A length of 0 means it could not be
// built and is reported with the low byte of the operation.
void cc_SendCapi(u16 vp_Op, const t_guf_CapiValue* pp_Values, u8 vp_Nb) {
  u8 buf[300];
  const u16 n = cmr09_19FillCapiMsg(vp_Op, Rtk_Identity(act_instance, PROCESS_CC), buf, sizeof buf, pp_Values, vp_Nb);
  if (n == 0) {
    din3_0GeneralDefense(2, 0x09010200u | (vp_Op & 0xFF));
    return;
  }
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memcpy(m, buf, n);
  Rtk05_10SendFilledMsgToProcess(m);
}

void cc_SendCausePair(u16 vp_Op, u8 vp_Class, u8 vp_Value) {
  const t_guf_CapiValue v[3] = {{cc_Ti(), nullptr, 0}, {vp_Class, nullptr, 0}, {vp_Value, nullptr, 0}};
  cc_SendCapi(vp_Op, v, 3);
}

// cmr09_11CallCausePair picks class and value from MM's cause and the stored one, so
// cm_cause_stored must be up to date before the call, as cc22_02T308Expired takes care of.
void cc_SendCallCause(u16 vp_Op, u8 vp_Code, u8 vp_MmCause, bool vp_MmReleased) {
  const T_cmr_CauseFacts f = {vp_MmCause, 255, cc_Ctx().cm_cause_stored, vp_MmReleased};
  u8 c = 0, v = 0;
  cmr09_11CallCausePair(vp_Op, vp_Code, &f, &c, &v);
  cc_SendCausePair(vp_Op, c, v);
}

// Sends nothing when cmr09_15InfoIndHead finds no head for the code under the current masks.
void cc_InfoInd(u8 vp_Code, const u8* pp_Info, u8 vp_Len) {
  u8 c = 0, o = 0;
  if (!cmr09_15InfoIndHead(vp_Code, v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, &c, &o)) return;
  const t_guf_CapiValue v[4] = {{cc_Ti(), nullptr, 0}, {c, nullptr, 0}, {o, nullptr, 0}, {0, pp_Info, vp_Len}};
  cc_SendCapi(CAPI_CALL_INFO_IND, v, 4);
}

namespace {
// The information indications sent only when the listen request's mask asks.
bool InfoWanted(u8 vp_Code) {
  u8 c = 0, o = 0;
  // A head alone is not enough: the second byte must be non-zero too. cc_InfoInd does not test
  // this, so callers with an optional indication ask here first.
  return cmr09_15InfoIndHead(vp_Code, v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, &c, &o) && o != 0;
}
}  // namespace

void cc_SendMm(u16 vp_Op) {
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(2);
  u8* b = reinterpret_cast<u8*>(m + 1);
  // Transaction identifier in the high half, call control's protocol discriminator 3 in the low
  // half. Example: identifier 2 gives 0x23.
  b[0] = static_cast<u8>(((cc_Ti() & 0x0F) << 4) | 3);
  b[1] = 255;
  if (vp_Op == MMCM_EST_REQ) {
    // Call type: 0 speech, 1 data, 3 data on a dual-rate channel (RCR 10).
    const u8* bc = cc_Ctx().cm_saved_bearer_capab_ie;
    // bc[0] is the length; with no saved bearer capability the call counts as speech.
    const u8 itc = bc[0] != 0 ? (bc[1] & 0x07) : 0;
    // Example: bc[1] = 0xC1 has low bits 1 and bits 6-5 equal to 2, so the type is 3; 0xA1 has 1
    // in bits 6-5 and gives 1; 0xA0 has low bits 0 and gives 0. Other operations, the emergency
    // request included, keep 255.
    b[1] = (itc == 0 || itc == 6) ? 0 : (((bc[1] >> 5) & 3) == 2 ? 3 : 1);
  }
  cmr10_03PmbP0(PROCESS_MM, vp_Op);
}

void cc_SendDsm(u16 vp_Op, u8 vp_Value) {
  u8 body[CMR_DSM_BODY_MAX];
  const u8 n = cmr09_20BldDsmBody(vp_Op, cc_Ti(), vp_Value, cc_Ctx().cm_saved_bearer_capab_ie, body, sizeof body);
  if (n == 0) return;
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(n);
  std::memcpy(m + 1, body, n);
  cmr10_03PmbP0(PROCESS_DSM, vp_Op);
}

// The message is a bare header; the operation itself is the information. The sender's identity is
// this instance.
void cc_SendInternal(u8 vp_Instance, u16 vp_Op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(Rtk_Identity(act_instance, PROCESS_CC), Rtk_Identity(vp_Instance, PROCESS_CC), vp_Op, m);
}

// Only instances that own a transaction identifier and have a hold or multiparty state are told.
// The sending instance skips itself.
void cc_SendToOthers(u16 vp_Op) {
  for (u8 i = 0; i < CMR_NB_CC; ++i) {
    if (i == act_instance || a_cm_process_trans_id[i] == CMR_FREE_TI) continue;
    if (s_cm_inst_list.hold_aux_state[i] != 0 || s_cm_inst_list.mpty_aux_state[i] != 0) cc_SendInternal(i, vp_Op);
  }
}

// Common end of a call. It frees the entity number, so messages that carry the transaction
// identifier must be sent before it is called. Returning s_cc_Null lets a handler end with it
// directly.
t_RtkState cc_Release() {
  // Stops the timers in use without looking at the flags, because the DTMF and service timers have
  // none.
  for (u8 t = 0; t < CC_NB_TIMERS; ++t)
    if (timer_table[t].op != 0) cmr07_07StopTimer(timer_table[t].op);
  T_cm_based_data& c = cc_Ctx();
  c.flags = 0;
  c.kept_setup_ptr = nullptr;
  c.cm_cause_stored = 255;
  cc_InitDtmfBuffer();
  cc_SetDtmfState(CC_DTMF_IDLE);
  // Clears this instance's bit only: instance 3 masks with the complement of 0x08, leaving the
  // other calls' bits.
  v_cmr_cce_dtmf_preempted_state = static_cast<u8>(v_cmr_cce_dtmf_preempted_state & ~(1u << act_instance));
  cmr06_04DeallocEntityNr(act_instance);
  return s_cc_Null;
}

bool cc_SpeechChannel() {
  u8 info[CMR_SYNC_INFO_SIZE];
  return cmr09_29ChannelSyncInfo(s_cmr_Sync_Ind_Param, info);
}

// ---- Mobile-originated set-up ---------------------------------------------------------------
namespace {
// Wipes what the previous call left in the context. The last two variables belong to the whole
// process, so a new call resets them for the other instances as well.
void ResetCall() {
  T_cm_based_data& c = cc_Ctx();
  c.flags = 0;
  c.cm_t308_loop_counter = 0;
  c.cm_clearing_msg_nr = 0;
  c.cm_cause_stored = 255;
  c.kept_setup_ptr = nullptr;
  std::memset(c.cm_saved_bearer_capab_ie, 0, sizeof c.cm_saved_bearer_capab_ie);
  cc_InitDtmfBuffer();
  v_cc_progr_indicat_IE_received = 0;
  p_cc_return_state = nullptr;
}

// The refusal goes out first, since cc_Release gives the instance back.
t_RtkState RefuseSetup(u8 vp_Cause) {
  cc_SendCausePair(CAPI_CALL_SETUP_CNF, CMR_CLASS_LOCAL, vp_Cause);
  return cc_Release();
}

// Encodes SETUP and keeps it, since it can only be sent once MM has a connection. The supervisor
// gets its confirmation before MM is asked. T303 starts here and is not restarted when SETUP is
// sent, so its 30 s cover the MM connection and the network's first answer together.
t_RtkState StartSetup(bool vp_Emergency) {
  ResetCall();
  T_cm_based_data& c = cc_Ctx();
  cm_Message& kept = a_cc_KeptMsg[act_instance];
  u8 speech[8];
  u8 n = 0;
  cmr09_LoadCodecPriorities();
  if (vp_Emergency) {
    cmr09_FillBearerIE(speech, v_cm_OpType, 0, false);
    n = cmr09_23BuildEmergencySetup(cc_Ti(), speech, kept.msg, sizeof kept.msg);
    // speech[0] is the length of what follows it, hence one byte more: a length of 4 copies 5
    // bytes.
    std::memcpy(c.cm_saved_bearer_capab_ie, speech, 1u + speech[0]);
  } else {
    T_capi_decode_table& d = s_cm_capi_dcd_table;
    if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &d) == 0)
      return RefuseSetup(CMR_LOCAL_BAD_REQUEST);
    // A non-zero result is itself the local cause that is returned to the supervisor.
    const u8 cug = cmr09_18CheckCugParameter(&d);
    if (cug != 0) return RefuseSetup(cug);
    const u8* line = guf3_3CapiGetParameter(CMR_SETUP_LINE, &d);
    cmr09_FillBearerIE(speech, v_cm_OpType, 0, line != nullptr && *line != 0);
    n = cmr09_buildSetupReq(&d, cc_Ti(), speech, kept.msg, sizeof kept.msg, c.cm_saved_bearer_capab_ie,
                            sizeof c.cm_saved_bearer_capab_ie);
    if (n == 0) return RefuseSetup(CMR_LOCAL_BAD_REQUEST);
    // Must follow cmr09_buildSetupReq, which writes the saved bearer capability used here.
    if (cc_IsDataCall()) dsm1_21ConfigureDsp(c.cm_saved_bearer_capab_ie);
  }
  // Catches the emergency SETUP that could not be built; the normal branch has already returned.
  if (n == 0) return RefuseSetup(CMR_LOCAL_BAD_REQUEST);
  kept.length = n;
  c.kept_setup_ptr = &kept;
  c.flags = static_cast<u16>(c.flags | CM_SAVED_BEARER_FLAG);
  cc_SendCausePair(CAPI_CALL_SETUP_CNF, CMR_CLASS_OK, 0);
  cc24_28TimerStart(T303_DURATION);
  cc_SendMm(vp_Emergency ? MMCM_EST_EM_REQ : MMCM_EST_REQ);
  return s_cc_CnxPend;
}
}  // namespace

// The process information is updated before anything else because the code behind it works on
// globals such as act_instance and v_cm_OpType.
t_RtkState cc19_01CapiCallSetupReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return StartSetup(false);
}

t_RtkState cc19_02CapiCallSetupEmergencyReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return StartSetup(true);
}

// Sends the kept SETUP now that MM can carry it, then drops the pointer so that it cannot go out
// twice. T303 keeps running.
t_RtkState cc13_01MmccEstCnf(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_cm_based_data& c = cc_Ctx();
  if (c.kept_setup_ptr != nullptr) cc_SendL3(c.kept_setup_ptr->msg, c.kept_setup_ptr->length);
  c.kept_setup_ptr = nullptr;
  return s_cc_Initiated;
}

t_RtkState cc13_03T303Expired(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // The timer has already expired, so only its running bit is cleared; no stop is needed.
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags & ~CM_T303_FLAG);
  cc_SendCausePair(CAPI_CALL_DISCONNECT_IND, CMR_CLASS_LOCAL, CMR_LOCAL_FAILURE);
  cc32_06AbortDtmf(197);
  cc_SendMm(MMCM_REL_REQ);
  return cc_Release();
}

// Confirms to the supervisor at once: no SETUP has been sent, so there is no clearing with the
// network to wait for.
t_RtkState cc13_04CapiCallDisconnectReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  cc24_29TimerStop(T303_DURATION);
  cc_SendCausePair(CAPI_CALL_DISCONNECT_CNF, CMR_CLASS_OK, 0);
  cc32_06AbortDtmf(197);
  cc_SendMm(MMCM_REL_REQ);
  return cc_Release();
}

// ---- MM's indications -----------------------------------------------------------------------
namespace {
// The cause is the third byte; a shorter message counts as cause 0.
u8 MmCause() { return act_msg_param_len >= 3 ? act_msg_addr[2] : 0; }
}  // namespace

t_RtkState cc13_02MmccRelInd(t_RtkObject* pp_Obj) { return cc10_12MmccRelInd(pp_Obj); }

t_RtkState cc10_12MmccRelInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const t_RtkState s = p_cmr_FsmState;
  if (s == s_cc_Null) return nullptr;
  T_cm_based_data& c = cc_Ctx();
  cc_StopCallTimers();
  if (s == s_cc_CloseData) {
    // With both flags clear, cc10_31DsmCloseCnf sends neither DISCONNECT nor RELEASE over the lost
    // connection but goes to cc32_15ReleaseConnection.
    c.flags = static_cast<u16>(c.flags & ~(CM_UAF_CLEAR_FLAG | CM_CLEAR_TERM_FLAG));
    return nullptr;
  }
  // The data path must be closed before the instance is released, since the close request carries
  // the transaction identifier. The confirmation then arrives in s_cc_Null, which ignores it.
  if (cc_IsDataCall() && (s == s_cc_OpenData || cc_IsActiveState(s) || s == s_cc_ReestCnf))
    cc_SendDsm(DSM_CC_CLOSE_REQ, 1);
  cc_StopHoldRetrieveTimers();
  cc_SendCallCause(CAPI_CALL_DISCONNECT_IND, 107, MmCause(), true);
  cc32_06AbortDtmf(197);
  return cc_Release();
}

t_RtkState cc11_06MmccErrInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const t_RtkState s = p_cmr_FsmState;
  if (s == s_cc_Null) return nullptr;
  T_cm_based_data& c = cc_Ctx();
  cc_StopCallTimers();
  if (s == s_cc_CloseData) {
    // Dropping the user's flag keeps cc10_31DsmCloseCnf from sending DISCONNECT after the error.
    c.flags = static_cast<u16>(c.flags & ~CM_UAF_CLEAR_FLAG);
    return nullptr;
  }
  if (s == s_cc_OpenData) cc_SendDsm(DSM_CC_CLOSE_REQ, 1);
  cc_SendCallCause(CAPI_CALL_DISCONNECT_IND, 107, MmCause(), true);
  cc32_06AbortDtmf(197);
  // After an error MM is asked to release the connection; cc10_12MmccRelInd has no such request
  // because there MM has released it already.
  cc_SendMm(MMCM_REL_REQ);
  return cc_Release();
}

t_RtkState cc10_07MmccSyncInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  u8 info[CMR_SYNC_INFO_SIZE];
  if (cmr09_29ChannelSyncInfo(s_cmr_Sync_Ind_Param, info)) {
    // The assignment is recorded even when the supervisor has not asked for the indication.
    v_cc_tch_assign_flag = 1;
    if (InfoWanted(119)) cc_InfoInd(119, info, sizeof info);
  }
  return nullptr;
}

t_RtkState cc22_05DoNothing(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return nullptr;
}

// Consumes a request for a call that no longer exists; the supervisor gets no answer.
t_RtkState cc19_20CapiCallReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return nullptr;
}

t_RtkState cc22_07CapiCallDtmfReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return nullptr;
}

// Hold, retrieve and information requests while the call clears: refused at once.
t_RtkState cc22_03CapiCallHoldReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // An information request has no confirmation of its own here, so the refusal goes out as an
  // information indication.
  if (v_cm_OpType == CAPI_CALL_INFO_REQ) {
    u8 info[CMR_INFO_CAUSE_SIZE];
    if (cmr09_26InfoIndCauseInfo(197, info)) cc_InfoInd(197, info, sizeof info);
    return nullptr;
  }
  cc_SendCausePair(v_cm_OpType == CAPI_CALL_HOLD_REQ ? CAPI_CALL_HOLD_CNF : CAPI_CALL_RETRIEVE_CNF, CMR_CLASS_LOCAL,
                   CMR_LOCAL_TIMER);
  return nullptr;
}

t_RtkState cc10_13Otherwise_Event(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // The top bit marks the state byte. Example: s_cc_Active is 10, so the byte is 0x8A and the
  // report is 0x098A0000 combined with the operation.
  const u32 st = static_cast<u32>(cc_CallStateOf(p_cmr_FsmState) | 0x80);
  din3_0GeneralDefense(2, 0x09000000u | (st << 16) | v_cm_OpType);
  return nullptr;
}

// ---- Mobile-terminated set-up ---------------------------------------------------------------
t_RtkState cc19_03MmccEstInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  ResetCall();
  // The indication already carries the network's first message, so it is handled like received
  // data, and the state returned there is the next state. The reset must come before, or it would
  // wipe what the message stores. nullptr is passed because the process information is already
  // updated.
  return cc10_01MmccDataInd(nullptr);
}

t_RtkState cc20_01CapiCallSetupRsp(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_capi_decode_table& d = s_cm_capi_dcd_table;
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &d) == 0) return nullptr;
  const u8* cls = guf3_3CapiGetParameter(1, &d);
  const u8* cause = guf3_3CapiGetParameter(2, &d);
  // A non-zero class refuses the call. The cause is cut to its 7 value bits, and 16 is used when
  // none is given.
  if (cls != nullptr && *cls != 0) {
    cc_SendCause(43, cause != nullptr ? static_cast<u8>(*cause & 0x7F) : 16);
    cc_SendMm(MMCM_REL_REQ);
    return cc_Release();
  }
  // CALL CONFIRMED: the bearer capability the supervisor answers with, if any.
  u8 msg[4 + 20];
  u8 n = 0;
  msg[n++] = static_cast<u8>(((cc_Ti() & 0x0F) << 4) | 3);
  msg[n++] = CC_MT_CALL_CONFIRMED;
  const u8* bc = guf3_3CapiGetParameter(3, &d);
  const u16 bl = guf3_4CapiGetParameterLen(3, &d);
  // The parameter starts with its own length, which must match: 4 bytes need bc[0] = 3. The limit
  // of 16 protects msg: 2 + 1 + 16 = 19 of its 24 bytes, leaving 5 for the cause.
  if (bc != nullptr && bl >= 2 && bl <= 16 && bc[0] + 1u == bl) {
    msg[n++] = 0x04;
    std::memcpy(msg + n, bc, bl);
    n = static_cast<u8>(n + bl);
    std::memcpy(cc_Ctx().cm_saved_bearer_capab_ie, bc, bl);
  }
  // With another call present the user is busy with it: the cause IE with #17, user busy
  // (3GPP TS 24.008 5.2.2.3.1), so that the network knows the call waits.
  if (s_cm_inst_list.act > 1) {
    v_cm_act_diag_counter = 0;
    cmr10_07SetCause(17);
    n = static_cast<u8>(n + cmr10_09CreateIeCause(true, msg + n, static_cast<u8>(sizeof msg - n)));
  }
  cc_SendL3(msg, n);
  if (cc_IsDataCall()) dsm1_21ConfigureDsp(cc_Ctx().cm_saved_bearer_capab_ie);
  v_cc_progr_indicat_IE_received = 0;
  u8 info[CMR_SYNC_INFO_SIZE];
  // With early assignment the channel may have been there before the supervisor accepted, so it is
  // told now from the stored sync parameters.
  if ((cc_Ctx().flags & CM_EARLY_ASSIGNMENT_MODE) != 0 && cmr09_29ChannelSyncInfo(s_cmr_Sync_Ind_Param, info) &&
      InfoWanted(119))
    cc_InfoInd(119, info, sizeof info);
  return s_cc_CallCnf;
}

t_RtkState cc20_02CapiCallDisconnectReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_capi_decode_table& d = s_cm_capi_dcd_table;
  u8 cause = 16;
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &d) != 0) {
    const u8* v = guf3_3CapiGetParameter(CMR_DISC_VALUE, &d);
    const u8* c = guf3_3CapiGetParameter(CMR_DISC_CLASS, &d);
    // A value of the facility class is no call control cause, so 16 stays.
    if (v != nullptr && c != nullptr && *c != CMR_CLASS_FACILITY) cause = *v & 0x7F;
  }
  cc_SendCausePair(CAPI_CALL_DISCONNECT_CNF, CMR_CLASS_OK, 0);
  cc_SendCause(43, cause);
  cc_SendMm(MMCM_REL_REQ);
  return cc_Release();
}

// Returns nullptr; the row in s_cc_CallCnf names s_cc_Received as the next state.
t_RtkState cc11_01CapiCallAlertReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  cc_SendCcMsg(CC_MT_ALERTING);
  return nullptr;
}

t_RtkState cc11_03CapiCallConnectRsp(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_cc_MsgFacts f = Facts();
  T_capi_decode_table& d = s_cm_capi_dcd_table;
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &d) != 0) {
    const u8* sub = guf3_3CapiGetParameter(1, &d);
    const u16 sl = guf3_4CapiGetParameterLen(1, &d);
    // The optional element is used only if its length byte fits: 22 bytes need sub[0] = 21.
    // Otherwise CONNECT goes out without it. f.p_Ie points into the request, so the message must
    // be built within this handler.
    if (sub != nullptr && sl >= 2 && sl <= 22 && sub[0] + 1u == sl) f.p_Ie = sub;
  }
  SendBuilt(CC_MT_CONNECT, f, nullptr, 0);
  cc24_28TimerStart(T313_DURATION);
  return nullptr;
}

// ---- Timers of establishment and clearing ---------------------------------------------------
namespace {
// Sends DISCONNECT and starts T305. Other timers are not stopped here; that is left to the caller.
t_RtkState DisconnectWith(u8 vp_Cause) {
  cc_SendCause(37, vp_Cause);
  cc24_28TimerStart(T305_DURATION);
  return s_cc_DiscReq;
}
t_RtkState ReleaseWith(u8 vp_Cause) {
  cc_SendCause(45, vp_Cause);
  cc24_28TimerStart(T308_DURATION);
  return s_cc_RelReq;
}
// The tone, if one is current, is ended before DISCONNECT, and the return state is cleared so that
// the end of the tone cannot bring the call back into establishment.
t_RtkState EstablishmentTimeout(u16 vp_Flag) {
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags & ~vp_Flag);
  if (cc_IsDtmfState(p_cmr_FsmState)) cc_StopToneAndAbort(197);
  p_cc_return_state = nullptr;
  return DisconnectWith(18);  // no user responding
}
}  // namespace

t_RtkState cc18_03T303Expired(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return EstablishmentTimeout(CM_T303_FLAG);
}

t_RtkState cc12_03T310Expired(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return EstablishmentTimeout(CM_T310_FLAG);
}

t_RtkState cc14_02T313Expired(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags & ~CM_T313_FLAG);
  return DisconnectWith(102);  // recovery on timer expiry
}

t_RtkState cc17_02T305Expired(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags & ~CM_T305_FLAG);
  return ReleaseWith(16);
}

t_RtkState cc17_03T303Expired(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags & ~CM_T303_FLAG);
  // T305 must stop before s_cc_RelReq, which has no row for its expiry.
  cc24_29TimerStop(T305_DURATION);
  return ReleaseWith(102);
}

t_RtkState cc22_02T308Expired(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_cm_based_data& c = cc_Ctx();
  c.flags = static_cast<u16>(c.flags & ~CM_T308_FLAG);
  // First expiry: RELEASE is repeated with cause 102 and T308 runs again, so the network has 2 x
  // 30 s in all before the local release.
  if (c.cm_t308_loop_counter == 0) {
    c.cm_t308_loop_counter = 1;
    return ReleaseWith(102);
  }
  // Second expiry: the call is released locally (GSM 04.08 5.4.4), the
  // supervisor told the recovery cause unless the network gave one.
  if (c.cm_cause_stored == 255) c.cm_cause_stored = 102;
  // If the user asked for the clearing, the supervisor is waiting for a confirmation; otherwise it
  // needs an indication.
  const bool user = (c.flags & CM_UAF_CLEAR_FLAG) != 0;
  cc_SendCallCause(user ? CAPI_CALL_DISCONNECT_CNF : CAPI_CALL_DISCONNECT_IND, 112);
  cc32_06AbortDtmf(197);
  cc_SendMm(MMCM_REL_REQ);
  return cc_Release();
}

// ---- Clearing by the user -------------------------------------------------------------------
namespace {
// Keeps the user's cause while the data path closes, because DISCONNECT is sent only after the
// close is confirmed. 16 is the value until a request sets another.
u8 a_cc_UserCause[CMR_NB_CC] = {16, 16, 16, 16, 16, 16, 16};
}  // namespace
// Non-zero makes cc10_31DsmCloseCnf release the connection instead of sending RELEASE. A user
// disconnect resets it to 0.
u8 a_cc_CloseNext[CMR_NB_CC] = {};

// A speech call sends DISCONNECT at once. A data call that is active or opening closes its data
// path first and sends DISCONNECT from cc10_31DsmCloseCnf, with the cause kept in a_cc_UserCause.
t_RtkState cc_CapiCallDisconnectReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const t_RtkState s = p_cmr_FsmState;
  T_cm_based_data& c = cc_Ctx();
  T_capi_decode_table& d = s_cm_capi_dcd_table;
  u8 ies[64], ies_len = 0, cause = 16;
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &d) == 0 ||
      !cmr09_27DisconnectReq(&d, s == s_cc_CallCnf, ies, sizeof ies, &ies_len, &cause)) {
    // A request that cannot be carried out as asked: refused, the call goes on.
    cc_SendCausePair(CAPI_CALL_DISCONNECT_CNF, CMR_CLASS_LOCAL, CMR_LOCAL_BAD_REQUEST);
    return nullptr;
  }
  a_cc_UserCause[act_instance] = cause;
  if (cc_IsDataCall() && (cc_IsActiveState(s) || s == s_cc_OpenData || s == s_cc_CloseData)) {
    c.flags = static_cast<u16>(c.flags | CM_UAF_CLEAR_FLAG);
    // A close is already under way: the flag alone is enough, and a second close request would
    // bring a second confirmation.
    if (s == s_cc_CloseData) return nullptr;
    a_cc_CloseNext[act_instance] = 0;
    cc_SendDsm(DSM_CC_CLOSE_REQ, s == s_cc_OpenData ? 1 : 0);
    return s_cc_CloseData;
  }
  cc_StopCallTimers();
  if (cc_IsActiveState(s)) {
    // Calls whose tone gave way are told that they may go on, since this call will not take part
    // any longer.
    cc_SendToOthers(CC_DTMF_PREEMPT_END);
    cc_StopToneAndAbort(197);
    cc_StopHoldRetrieveTimers();
  }
  p_cc_return_state = nullptr;
  c.flags = static_cast<u16>(c.flags | CM_UAF_CLEAR_FLAG);
  cmr10_07SetCause(cause);
  T_cc_MsgFacts f = Facts();
  SendBuilt(37, f, ies, ies_len);
  cc24_28TimerStart(T305_DURATION);
  return s_cc_DiscReq;
}

// In DiscInd the network has left in-band information on: the user ends it.
t_RtkState cc16_02CapiCallDisconnectReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_cm_based_data& c = cc_Ctx();
  // T305 has no row in s_cc_RelReq, so it is stopped before T308 takes over.
  cc24_29TimerStop(T305_DURATION);
  c.flags = static_cast<u16>(c.flags | CM_UAF_CLEAR_FLAG);
  cc_SendCause(45, 16);
  cc24_28TimerStart(T308_DURATION);
  return s_cc_RelReq;
}

// ---- Data path ------------------------------------------------------------------------------
t_RtkState cc10_30DsmOpenCnf(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // A message too short to hold a result counts as 0, a failure.
  const u8 result = act_msg_param_len >= 2 ? act_msg_addr[1] : 0;
  if (result == 1) {
    const t_guf_CapiValue v[3] = {{cc_Ti(), nullptr, 0}, {}, {}};
    cc_SendCapi(CAPI_CALL_CONNECT_ACTIVE_IND, v, 3);
    return s_cc_Active;
  }
  // The data path could not be opened: the call is cleared.
  cc_SendCausePair(CAPI_CALL_DISCONNECT_IND, CMR_CLASS_LOCAL, CMR_LOCAL_REEST_RELEASE);
  cc_SendDsm(DSM_CC_CLOSE_REQ, 1);
  // The supervisor already has its indication. With the flag set, a final T308 expiry reports
  // DISCONNECT_CNF and not a second DISCONNECT_IND.
  cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags | CM_UAF_CLEAR_FLAG);
  return DisconnectWith(16);
}

t_RtkState cc10_31DsmCloseCnf(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const T_cm_based_data& c = cc_Ctx();
  // The user's clearing sends DISCONNECT, unless CM_CLEAR_TERM_FLAG says that the call is already
  // being terminated.
  if ((c.flags & CM_UAF_CLEAR_FLAG) != 0 && (c.flags & CM_CLEAR_TERM_FLAG) == 0) {
    cmr10_07SetCause(a_cc_UserCause[act_instance]);
    cc_SendCcMsg(37);
    cc24_28TimerStart(T305_DURATION);
    return s_cc_DiscReq;
  }
  // Without CM_CLEAR_TERM_FLAG nothing is left to tell the network. With it, RELEASE is sent
  // unless a_cc_CloseNext asks for the plain release.
  if ((c.flags & CM_CLEAR_TERM_FLAG) == 0 || a_cc_CloseNext[act_instance] != 0) return cc32_15ReleaseConnection();
  // A received cause value of 0 means none, so 16 is sent in its place.
  return ReleaseWith(v_cm_cause_oct4_cause_value == 0 ? 16 : v_cm_cause_oct4_cause_value);
}
