// The connection-management router's shared data and services: the process
// information that every handler of the router, CC, SS and SMS refreshes
// first, the entity tables (call-control instances with their transaction
// identifiers, the SS and SMS transactions), message buffers, timers, and
// the allocation and look-up of instances.
#include <cstring>

#include "din3def.h"
#include "l23cmr.h"
#include "l23llc.h"
#include "l23mm.h"
#include "rtkconf.h"

// ---- Process information ---------------------------------------------------------------------
namespace {
// Stands in as the body for timer events, so act_msg_addr can be read even when there is no
// message.
u8 a_cmr_DummyMsg[4] = {};
}  // namespace
u8* act_msg_addr = a_cmr_DummyMsg;
t_MsgHeader* p_cm_act_msg = nullptr;
u8 act_msg_param_len = 0;
u16 v_cm_OpType = 0, act_event = 0;
u8 v_cm_Pd = 255, act_pcode = 0, act_instance = 0, v_cmr_TransInstance = 0, act_state = 0;
t_RtkState p_cmr_FsmState = nullptr;
void *p_cc_LocalDataAddress = nullptr, *p_ss_local_data_address = nullptr, *p_sms_local_data_address = nullptr;
u8 v_cm_act_ti = CMR_FREE_TI, v_cm_msg_header_ti_value = 0, v_cm_msg_header_msg_type = 0;
// The instance that the next cmr10_04PrmP0 sends to. Bit 0x80 turns the number into a range: 0x81
// means instances 0 and 1.
u16 v_cm_entity_counter = 0;
u8 v_cm_return_code = 0;

// ---- Entity tables ---------------------------------------------------------------------------
u8 a_cm_process_trans_id[CMR_NB_CC] = {255, 255, 255, 255, 255, 255, 255};
T_inst_list s_cm_inst_list = {};
// In SS and SMS, instance 0 serves the transaction started by the handset (send) and instance 1
// the one started by the network (rec). CMR_FREE_TI marks an idle slot.
u8 v_cm_ss_send_ti = CMR_FREE_TI, v_cm_ss_rec_ti = CMR_FREE_TI, v_cm_sms_send_ti = CMR_FREE_TI,
   v_cm_sms_rec_ti = CMR_FREE_TI, v_cm_sms_send_old_ti = CMR_FREE_TI;
// These defaults are repeated in cmr_init_local_data; a change has to be made in both places.
u8 v_cm_info_mask_1_clr = 0x38, v_cm_info_mask_2_clr = 0xE1, v_cm_cip_mask_1_clr = 0;
u8 s_cmr_Sync_Ind_Param[3] = {255, 255, 255};
u32 v_cmr_dtmf_state = 0;
u8 v_cmr_cce_active_state = 0, v_cmr_cce_dtmf_preempted_state = 0, v_cm_dtmf_preempted_asked = 0;
u8 v_cm_pending_cause = 0;
u8 v_cc_tch_assign_flag = 0;
T_capi_decode_table s_cm_capi_dcd_table = {};
// There is room for one message under construction. It is set by the allocation and cleared when
// cmr10_03PmbP0 has sent it.
t_MsgHeader* alloc_msg_addr = nullptr;
u16 v_cm_sending_msg_length = 0;
u8 v_cm_sms_wait_ack_flag = 0;

void cmr_init_local_data() {
  // memset can write the free marker because each entry is a single byte.
  std::memset(a_cm_process_trans_id, CMR_FREE_TI, sizeof a_cm_process_trans_id);
  s_cm_inst_list = {};
  v_cm_ss_send_ti = v_cm_ss_rec_ti = v_cm_sms_send_ti = v_cm_sms_rec_ti = v_cm_sms_send_old_ti = CMR_FREE_TI;
  v_cm_info_mask_1_clr = 0x38, v_cm_info_mask_2_clr = 0xE1, v_cm_cip_mask_1_clr = 0;
  std::memset(s_cmr_Sync_Ind_Param, 255, sizeof s_cmr_Sync_Ind_Param);
  v_cmr_dtmf_state = 0;
  v_cmr_cce_active_state = v_cmr_cce_dtmf_preempted_state = v_cm_dtmf_preempted_asked = 0;
  v_cc_tch_assign_flag = 0;
  v_cm_sms_wait_ack_flag = 0;
}

// Handlers must call this before they use any act_ or v_cm_ value, since those still describe the
// previous event, possibly one of another process.
void cmr07_08UpdateProcessInfo(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    p_cm_act_msg = nullptr;
    act_msg_addr = a_cmr_DummyMsg;
    act_msg_param_len = 0;
    // The low 16 bits of a timer ID are the operation given to cmr07_06StartTimer, so a timer
    // event is handled by operation just like a message.
    v_cm_OpType = static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    v_cm_Pd = 255;
    v_cmr_TransInstance = 0;
  } else {
    p_cm_act_msg = pp_Obj->u_ReceivedObj.p_Message;
    act_msg_addr = reinterpret_cast<u8*>(p_cm_act_msg + 1);
    const u16 len = p_cm_act_msg->v_Length;
    // v_Length counts the 8-byte header too. A length of 12 gives 4 body bytes, one of 8 or less
    // gives 0, and one of 300 is cut to 255 to fit the byte.
    act_msg_param_len = len > 8 ? static_cast<u8>(len - 8 > 255 ? 255 : len - 8) : 0;
    v_cm_OpType = p_cm_act_msg->v_OperationType;
    // An empty body gives protocol discriminator 0 without reading a byte that is not there.
    v_cm_Pd = act_msg_param_len != 0 ? act_msg_addr[0] & 0x0F : 0;
    v_cmr_TransInstance = Rtk_IdentityInstance(p_cm_act_msg->s_Transmitter);
  }
  act_event = v_cm_OpType;
  t_ProcessIdentityFields id{};
  Rtk05_12GetCurrentProcessIdentity(&id);
  act_pcode = id.v_ProcessName;
  act_instance = id.v_FsmInstance;
  Rtk05_13GetCurrentInstanceState(act_pcode, act_instance, &p_cmr_FsmState);
  guf2_15ResetTheIETable();
  const void* user = reinterpret_cast<void*>(pp_Obj->v_UserData);
  if (act_pcode == PROCESS_CC) p_cc_LocalDataAddress = const_cast<void*>(user);
  if (act_pcode == PROCESS_SS) {
    p_ss_local_data_address = const_cast<void*>(user);
    // The active TI follows from the instance number; cmr10_11CreatePrimHeader later uses it for
    // what this instance sends.
    v_cm_act_ti = act_instance == 0 ? v_cm_ss_send_ti : v_cm_ss_rec_ti;
  }
  if (act_pcode == PROCESS_SMS) {
    p_sms_local_data_address = const_cast<void*>(user);
    v_cm_act_ti = act_instance == 0 ? v_cm_sms_send_ti : v_cm_sms_rec_ti;
  }
  act_state = 0;  // call control reports its call state itself
}

// ---- Messages ----------------------------------------------------------------------------------
t_MsgHeader* cmr07_01AllocMsgBuffer(u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  std::memset(m, 0, sizeof(t_MsgHeader) + vp_Len);
  // Until sending, v_Length holds the body length alone; cmr07_04PutMsgBuf adds the header.
  m->v_Length = vp_Len;
  alloc_msg_addr = m;
  v_cm_sending_msg_length = vp_Len;
  return m;
}

void cmr07_04PutMsgBuf(t_MsgHeader* pp_Msg) {
  // The header size is added in place, so a message may pass through here once only.
  pp_Msg->v_Length = static_cast<u16>(pp_Msg->v_Length + sizeof(t_MsgHeader));
  pp_Msg->s_Transmitter = Rtk_Identity(act_instance, act_pcode);
  Rtk05_10SendFilledMsgToProcess(pp_Msg);
}

void cmr07_05PutReceivedMsg(u8 vp_Process, u8 vp_Instance) {
  // A timer event has no message, so there is nothing to forward.
  if (p_cm_act_msg == nullptr) return;
  const u16 len = p_cm_act_msg->v_Length;
  // A fresh copy goes out each time, which lets cmr10_04PrmP0 send the same message to several
  // instances. Changes made to the body before, such as an inverted TI flag, are part of the copy.
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(len));
  std::memcpy(m, p_cm_act_msg, len);
  // The forwarding process becomes the transmitter, so the receiver does not see who sent the
  // message first.
  m->s_Transmitter = Rtk_Identity(act_instance, act_pcode);
  m->s_Receiver = Rtk_Identity(vp_Instance, vp_Process);
  Rtk05_10SendFilledMsgToProcess(m);
}

void cmr10_04PrmP0(u8 vp_Process) {
  if ((v_cm_entity_counter & 0x80) == 0) {
    cmr07_05PutReceivedMsg(vp_Process, static_cast<u8>(v_cm_entity_counter));
    return;
  }
  // The low seven bits are the last instance, inclusive: 0x81 gives last = 1 and two copies.
  const u8 last = static_cast<u8>(v_cm_entity_counter & 0x7F);
  for (u8 i = 0; i <= last; ++i) cmr07_05PutReceivedMsg(vp_Process, i);
}

void cmr10_03PmbP0(u8 vp_Process, u16 vp_Op) {
  if (alloc_msg_addr == nullptr) return;
  // The length is taken from v_cm_sending_msg_length, so code that shortens a message after
  // allocating it must change that variable, not the header.
  alloc_msg_addr->v_Length = v_cm_sending_msg_length;
  alloc_msg_addr->s_Receiver = Rtk_Identity(0, vp_Process);
  alloc_msg_addr->v_OperationType = vp_Op;
  cmr07_04PutMsgBuf(alloc_msg_addr);
  // Cleared so that a second call without a new allocation does nothing rather than send the same
  // block again.
  alloc_msg_addr = nullptr;
}

void cmr10_11CreatePrimHeader(u16 vp_Op) {
  // The router works with the TI of the message at hand. A CC instance uses its table entry
  // instead, and SS and SMS use their active TI if they have one.
  u8 ti = v_cm_msg_header_ti_value;
  if (act_pcode == PROCESS_CC && act_instance < CMR_NB_CC) ti = a_cm_process_trans_id[act_instance];
  if ((act_pcode == PROCESS_SS || act_pcode == PROCESS_SMS) && v_cm_act_ti != CMR_FREE_TI) ti = v_cm_act_ti;
  u8 filler = 255;
  if (vp_Op == MMCM_REL_REQ && (v_cm_Pd == 9 || v_cm_Pd == 11) && act_pcode == PROCESS_CMR) {
    // While the last report waits for its CP-ACK, the connection to release is that of the old
    // transfer and not that of the message just received.
    if (v_cm_Pd == 9 && v_cm_sms_wait_ack_flag != 0) ti = v_cm_sms_rec_ti;
    filler = 5;
  }
  t_MsgHeader* m = cmr07_01AllocMsgBuffer(2);
  u8* b = reinterpret_cast<u8*>(m + 1);
  // TI 8 with protocol discriminator 3 gives 0x83.
  b[0] = static_cast<u8>(((ti & 0x0F) << 4) | (v_cm_Pd & 0x0F));
  b[1] = filler;
  cmr10_03PmbP0(PROCESS_MM, vp_Op);
}

// Converts to kernel ticks of two TDMA frames, each 4.615 ms. The added 1 makes up for the
// rounding down, so a short time does not become 0: 5 ms gives 1 frame, 0 pairs, 1 tick.
u32 cmr07_10TimerTicks(u8 vp_Unit, u32 vp_Value) {
  switch (vp_Unit) {
    case 0:
      return vp_Value;
    case 1:
      // Unit 1 is milliseconds: 1000 gives 216 frames and 109 ticks.
      return (vp_Value * 1000u / 4615u) / 2u + 1u;
    case 2:
      // Unit 2 is seconds: 30 gives 6500 frames and 3251 ticks. The product needs 64 bits, as it
      // passes 32 bits from 4295 seconds on.
      return static_cast<u32>((static_cast<u64>(vp_Value) * 1000000u / 4615u) / 2u + 1u);
    case 3:
      return vp_Value * 12960u / 2u + 1u;
    default:
      return 0;
  }
}

void cmr07_06StartTimer(u8 vp_Unit, u32 vp_Value, u16 vp_Op) {
  const u32 ticks = cmr07_10TimerTicks(vp_Unit, vp_Value);
  // An unknown unit is reported and starts nothing; a timer already running under this operation
  // goes on.
  if (vp_Unit > 3) {
    din3_0GeneralDefense(1, 0x08070601);
    return;
  }
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(act_instance, act_pcode), vp_Op);
  // Stopping first makes this a restart, so one instance has at most one timer running for an
  // operation.
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(act_pcode), ticks, 0, 0);
}

// The ID is built from the current process and instance, so an instance can stop only its own
// timers.
void cmr07_07StopTimer(u16 vp_Op) { RtkStopTimer(Rtk_TimerId(Rtk_Identity(act_instance, act_pcode), vp_Op)); }

// Just the low byte of the operation fits into the code: 0x1D09 is reported as 0x080A0C09.
void cmr10_12Exception(u16 vp_Op) { din3_0GeneralDefense(2, 0x080A0C00u + (vp_Op & 0xFF)); }

void cmr10_13SetHoldAuxState(u8 vp_Value) {
  if (act_instance < CMR_NB_CC) s_cm_inst_list.hold_aux_state[act_instance] = vp_Value;
}

// Only the low 21 bits count as a running tone; higher bits of the state are ignored.
bool cmr10_20IsDTMFRunning() { return (v_cmr_dtmf_state & 0x1FFFFFu) != 0; }

// ---- Transaction identifiers and instances ----------------------------------------------------
void cmr06_02GetMsgInfo(u8* pp_Body) {
  v_cm_msg_header_msg_type = pp_Body[1] & 0x3F;
  // The body must have two octets. Inverting the flag turns the sender's view of the TI into this
  // side's: 0x03 gives TI 8, and the body becomes 0x83. A second call on the same message would
  // turn it back.
  v_cm_msg_header_ti_value = static_cast<u8>((pp_Body[0] >> 4) ^ 8);
  pp_Body[0] ^= 0x80;
}

u8 cmr10_02MsgType(const u8* pp_Body, u8 vp_Len) {
  if (vp_Len < 2) return 255;
  // CP-DATA shorter than five octets gets a code of its own, so callers can drop it: 09 01 02
  // gives 254. Fewer than two octets give 255.
  if ((pp_Body[0] & 0x0F) == 9 && pp_Body[1] == 1 && vp_Len < 5) return 254;
  return pp_Body[1];
}

bool cmr06_06LookUpEntityNr(u16 vp_Op, const u8* pp_Body) {
  u8 key = pp_Body[0];
  switch (vp_Op) {
    case MMCM_REL_IND:
    case MMCM_DATA_IND:
    case MMCM_ERR_IND:
    case MMCM_SYNC_IND:
    case MMCM_EST_CNF:
    case MMCM_REEST_CNF:
      // MM primitives hold the TI in the high four bits, with the protocol discriminator below.
      // For other operations the first byte is the TI itself: 0x83 from MM and 0x08 from CAPI both
      // search for 8.
      key = static_cast<u8>(pp_Body[0] >> 4);
      break;
    default:
      break;
  }
  for (u8 i = 0; i < CMR_NB_CC; ++i) {
    if (a_cm_process_trans_id[i] == key) {
      // On success the instance is left here for cmr10_04PrmP0; on failure the old number remains,
      // so the result must be tested.
      v_cm_entity_counter = i;
      return true;
    }
  }
  return false;
}

bool cmr06_27AllocMoCall(u16 vp_Op, const T_capi_decode_table* pp_Dcd) {
  bool data = false;
  // An emergency call skips the checks on data calls and needs nothing but a free instance.
  if (vp_Op != CAPI_CALL_SETUP_EMERGENCY_REQ) {
    data = pp_Dcd != nullptr && cmr09_24IsDataCallReq(pp_Dcd);
    // With this bit set, a data call is refused while any call exists, and a voice call is refused
    // while a data call exists. Without it, calls are limited only by the free instances.
    const bool exclusive = (v_cm_cip_mask_1_clr & 0x80) != 0;
    bool refuse = false;
    if (data) {
      refuse = exclusive && s_cm_inst_list.act != 0;
    } else {
      refuse = s_cm_inst_list.act >= CMR_NB_CC;
      for (u8 i = 0; i < CMR_NB_CC && exclusive && !refuse; ++i)
        refuse = a_cm_process_trans_id[i] != CMR_FREE_TI && s_cm_inst_list.bearer_type[i] == 1;
    }
    if (refuse) {
      v_cm_pending_cause = 44;
      return false;
    }
  }
  u8 inst = CMR_NB_CC;
  for (u8 i = 0; i < CMR_NB_CC && inst == CMR_NB_CC; ++i)
    if (a_cm_process_trans_id[i] == CMR_FREE_TI) inst = i;
  if (inst == CMR_NB_CC) {
    v_cm_pending_cause = 44;
    return false;
  }
  // The smallest TI (flag 0) that no instance uses.
  u8 ti = 0;
  // Since one entry is free, at most six TIs are in use, so one from 0 to 6 is found and the
  // reserved value 7 is not reached. With 0, 1 and 8 in use the result is 2; network TIs from 8 up
  // do not get in the way.
  for (bool used = true; used && ti < 7;) {
    used = false;
    for (u8 i = 0; i < CMR_NB_CC; ++i) used = used || a_cm_process_trans_id[i] == ti;
    if (used) ++ti;
  }
  s_cm_inst_list.bearer_type[inst] = data ? 1 : 0;
  // The count and the table must change together, because the checks for a full table and for
  // other calls rely on the count.
  ++s_cm_inst_list.act;
  a_cm_process_trans_id[inst] = ti;
  v_cm_msg_header_ti_value = ti;
  v_cm_entity_counter = inst;
  return true;
}

bool cmr06_25AllocMtCall(u8 vp_Ti) {
  if (s_cm_inst_list.act >= CMR_NB_CC) {
    v_cm_pending_cause = 44;
    return false;
  }
  for (u8 i = 0; i < CMR_NB_CC; ++i) {
    if (a_cm_process_trans_id[i] != CMR_FREE_TI) continue;
    // The TI of a network call is stored with its flag set, 8 to 14, so it cannot collide with one
    // chosen by cmr06_27AllocMoCall.
    a_cm_process_trans_id[i] = vp_Ti;
    s_cm_inst_list.bearer_type[i] = 0;
    ++s_cm_inst_list.act;
    v_cm_entity_counter = i;
    return true;
  }
  v_cm_pending_cause = 44;
  return false;
}

void cmr06_04DeallocEntityNr(u8 vp_Instance) {
  if (vp_Instance >= CMR_NB_CC) return;
  a_cm_process_trans_id[vp_Instance] = CMR_FREE_TI;
  s_cm_inst_list.bearer_type[vp_Instance] = 0;
  s_cm_inst_list.hold_aux_state[vp_Instance] = 0;
  s_cm_inst_list.mpty_aux_state[vp_Instance] = 0;
  // The count drops whatever the entry held before, so this must be called once for each allocated
  // instance.
  if (s_cm_inst_list.act != 0) --s_cm_inst_list.act;
  // When the last call is gone, the channel assignment no longer applies.
  if (s_cm_inst_list.act == 0) v_cc_tch_assign_flag = 0;
}

void cmr06_18AllocSSEntity(u16 vp_Op, const u8* pp_Body) {
  if (vp_Op == MMCM_EST_IND) {
    // From here on received messages are compared with this TI, which allows one network
    // transaction at a time.
    v_cm_ss_rec_ti = static_cast<u8>(pp_Body[0] >> 4);  // flag already inverted in the message
    v_cm_entity_counter = 1;
  } else {
    // The handset has one SS operation at a time, so a fixed TI is enough.
    v_cm_ss_send_ti = 1;
    v_cm_entity_counter = 0;
  }
}

void cmr06_19AllocSMSEntity(u16 vp_Op, const u8* pp_Body) {
  if (vp_Op == MMCM_EST_IND) {
    v_cm_sms_rec_ti = static_cast<u8>(pp_Body[0] >> 4);
    v_cm_entity_counter = 1;
  } else if (vp_Op == CAPI_SMS_TRANSMIT_REQ) {
    // The TI alternates from one transfer to the next: 0, 1, 0 and so on. A late message of the
    // previous transfer therefore does not match the new one.
    v_cm_sms_send_ti = v_cm_sms_send_old_ti == CMR_FREE_TI ? 0 : static_cast<u8>(v_cm_sms_send_old_ti ^ 1);
    v_cm_sms_send_old_ti = v_cm_sms_send_ti;
    v_cm_act_ti = v_cm_sms_send_ti;
    v_cm_entity_counter = 0;
  } else {
    // Other requests use TI 0 and leave v_cm_sms_send_old_ti alone, so the alternation goes on
    // from the last transmit.
    v_cm_sms_send_ti = 0;
    v_cm_entity_counter = 0;
  }
}

namespace {
// The SS or SMS instance of a TI (send 0, receive 1), false for neither.
bool ByTi(u8 ti, u8 send, u8 rec) {
  // The comma stores the instance number before true is returned; if neither slot matches,
  // v_cm_entity_counter is unchanged.
  if (send != CMR_FREE_TI && ti == send) return v_cm_entity_counter = 0, true;
  if (rec != CMR_FREE_TI && ti == rec) return v_cm_entity_counter = 1, true;
  return false;
}
}  // namespace

bool cmr06_16SSInstActive(u16 vp_Op, u8* pp_Body, u8 vp_Len) {
  switch (vp_Op) {
    case MMCM_EST_CNF:
      // A connection is confirmed only to the side that asked for it, so just the send slot can
      // match.
      if (vp_Len < 1 || v_cm_ss_send_ti == CMR_FREE_TI || (pp_Body[0] >> 4) != v_cm_ss_send_ti) return false;
      v_cm_entity_counter = 0;
      return true;
    case MMCM_DATA_IND:
      if (vp_Len < 1) return false;
      // Network data carry the TI with the network's flag, so it is inverted before the
      // comparison, and the instance later sees the inverted form. MMCM_REL_IND and MMCM_ERR_IND
      // below are compared without inversion.
      pp_Body[0] ^= 0x80;
      return ByTi(static_cast<u8>(pp_Body[0] >> 4), v_cm_ss_send_ti, v_cm_ss_rec_ti);
    case MMCM_REL_IND:
    case MMCM_ERR_IND:
      return vp_Len >= 1 && ByTi(static_cast<u8>(pp_Body[0] >> 4), v_cm_ss_send_ti, v_cm_ss_rec_ti);
    case CAPI_SS_FACILITY_RSP:
    case CAPI_SS_CLEAR_REQ:
      // These requests are matched by open slot and not by TI; if both are open, the network's
      // transaction comes first.
      if (v_cm_ss_rec_ti != CMR_FREE_TI) return v_cm_entity_counter = 1, true;
      if (v_cm_ss_send_ti != CMR_FREE_TI) return v_cm_entity_counter = 0, true;
      return false;
    default:
      // An operation the instance choice does not list: reported, not routed.
      din3_0GeneralDefense(2, 0x08061001);
      return false;
  }
}

bool cmr06_17SMSInstActive(u16 vp_Op, u8* pp_Body, u8 vp_Len) {
  switch (vp_Op) {
    case MMCM_EST_CNF:
    case CMR_MMCM_REG_STATE_CNF:
      if (vp_Len < 1 || v_cm_sms_send_ti == CMR_FREE_TI || (pp_Body[0] >> 4) != v_cm_sms_send_ti) return false;
      v_cm_entity_counter = 0;
      return true;
    case MMCM_DATA_IND: {
      const u8 type = cmr10_02MsgType(pp_Body, vp_Len);
      // Messages that are too short are dropped before the body is changed.
      if (type == 254 || type == 255) return false;
      pp_Body[0] ^= 0x80;
      return ByTi(static_cast<u8>(pp_Body[0] >> 4), v_cm_sms_send_ti, v_cm_sms_rec_ti);
    }
    case LLM_UNITDATA_IND: {
      u8 n = 0;
      u8* pdu = cmr10_18LlmPdu(pp_Body, vp_Len, &n);
      if (pdu == nullptr) return false;
      const u8 type = cmr10_02MsgType(pdu, n);
      if (type == 254 || type == 255) return false;
      // The inversion is made in the frame block and not in the message, which holds just a
      // pointer to it.
      pdu[0] ^= 0x80;
      return ByTi(static_cast<u8>(pdu[0] >> 4), v_cm_sms_send_ti, v_cm_sms_rec_ti);
    }
    case MMCM_REL_IND:
    case MMCM_ERR_IND:
      return vp_Len >= 1 && ByTi(static_cast<u8>(pp_Body[0] >> 4), v_cm_sms_send_ti, v_cm_sms_rec_ti);
    case MMCM_EST_IND:
      if (vp_Len < 1 || v_cm_sms_send_ti == CMR_FREE_TI) return false;
      // The running send transfer continues on the connection that the network has opened, so its
      // TI replaces the one chosen at the start.
      v_cm_sms_send_ti = static_cast<u8>(pp_Body[0] >> 4);
      v_cm_entity_counter = 0;
      return true;
    case CAPI_SMS_RECEIVE_RSP:
      if (v_cm_sms_rec_ti == CMR_FREE_TI) return false;
      v_cm_entity_counter = 1;
      return true;
    case CMR_MMCM_RADIO_PRIORITY_IND:
      if (vp_Len < 1 || pp_Body[0] != 0xF9) return false;
      // Both SMS instances get a copy, whether or not they have a transfer running.
      v_cm_entity_counter = 0x81;
      return true;
    case CMR_MMCM_REG_STATE_IND:
      v_cm_entity_counter = 0x81;
      return true;
    default:
      din3_0GeneralDefense(2, 0x08061101);
      return false;
  }
}

// Returns a pointer into the frame block, not a copy: writing through it changes the frame, and it
// may not be used once the block is released. The caller keeps the duty to release it. Null means
// that the descriptor is incomplete or its length is outside the accepted range.
u8* cmr10_18LlmPdu(const u8* pp_Body, u8 vp_Len, u8* pp_PduLen) {
  *pp_PduLen = 0;
  t_llm_UnitDataInd ind{};
  if (pp_Body == nullptr || vp_Len < sizeof ind) return nullptr;
  // The descriptor is copied out of the message bytes, so the body does not have to be aligned for
  // it.
  std::memcpy(&ind, pp_Body, sizeof ind);
  if (ind.p_FramePtr == nullptr || ind.v_L3PDULgth < 2 || ind.v_L3PDULgth > sizeof(T_l3_message::msg)) return nullptr;
  *pp_PduLen = static_cast<u8>(ind.v_L3PDULgth);
  return ind.p_FramePtr + ind.v_PDUOffset;
}

u8 cmr10_19LlmMsgType(const u8* pp_Body, u8 vp_Len) {
  u8 n = 0;
  const u8* pdu = cmr10_18LlmPdu(pp_Body, vp_Len, &n);
  // An unreadable descriptor gives 255, the same code as a PDU that is too short, so callers need
  // one test for both.
  return pdu == nullptr ? 255 : cmr10_02MsgType(pdu, n);
}
