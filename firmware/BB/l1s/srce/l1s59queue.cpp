// L1S's side of the request queues: once per frame it takes the orders L1A has
// posted and checks each against the current frame; and the messages it sends
// to L1A are taken from the pools here.
#include <cstring>
#include "basictypes.h"
#include "l1s.h"
#include "l1s_int.h"

#include "rtkgener.h"

namespace {
constexpr u32 L1S_ERR_MSG_CODE = 0x133B0000;  // a message code outside the MP_* range

// Orders executed without a time check.
bool l1s59_ReadyAtOnce(t_OperationType c) {
  switch (c) {
    case MP_CBCH_read_req:
    case MP_CBCH_skip_stop_req:
    case MP_stop_rach_req:
    case MP_chan_mode_req:
    case MP_ciphering_req:
    case MP_HO_end_req:
    case MP_mode_idle_req:
    case MP_mode_null_req:
    case MP_mod_sysinfo_req:
    case MP_new_BA_req:
    case MP_sysinfo_dec_req:
    case MP_test_req:
    case MP_tx_DCCH_req:
    case MP_tx_SACCH_req:
    case MP_pack_mode_idle_51_req:
    case MP_pack_start_repeat_alloc_req:
    case MP_pack_stop_repeat_alloc_req:
    case MP_pack_si_decode_req:
    case MP_pack_psi_decode_req:
    case MP_pack_update_TA_Tx_req:
    case MP_pack_nc12_meas_req:
    case MP_pack_int_meas_req:
    case MP_pack_ext_meas_req:
    case MP_pack_stop_prach_req:
    case MP_pack_test_req:
    case MP_pack_update_TLLI_req:
    case MP_temp_meas_cnf:
      return true;
    default:
      return false;
  }
}

// Orders carrying a full GSM time (right after the header) in place of exec_time.
bool l1s59_FullGsmTime(t_OperationType c) {
  return c == MP_freq_redef_req || c == MP_mode_CCCH_req || c == MP_pack_mode_PCCCH_req ||
         c == MP_pack_update_PCCCH_req;
}

bool l1s59_NeighbourOrder(t_OperationType c) {
  return c == MP_freq_est_req || c == MP_power_req || c == MP_rx_BCCH_req || c == MP_rx_FCH_req || c == MP_rx_SCH_req ||
         c == MP_pack_rx_AGC_req;
}

bool l1s59_PreemptiveOrder(t_OperationType c) { return c == MP_pack_power_req || c == MP_pack_rx_BCCH_req; }

// The frame of the previous check; -1 before the first after the initialisation.
s32 v_l1s_LastCheckFn = -1;
// Frames that passed without a check (slept): a target among them was jumped
// over by the sleep, not missed, and runs now.
u32 v_l1s_SkippedFrames = 0;
u32 l1s59_SleptFrames() { return v_l1s_SkippedFrames; }

bool l1s59_InWindow(u32 vp_Ahead, u32 vp_Behind) {
  return vp_Ahead < L1_EXEC_WINDOW || (vp_Behind >= 1 && vp_Behind <= l1s59_SleptFrames());
}

// Readiness of an order stamped with a frame number modulo 42432.
bool l1s59_FrameReady(u16 vp_Frame) {
  u32 f = vp_Frame % L1_FN_MOD;
  u32 now = s_l1s_Gl.fn_mod42432 % L1_FN_MOD;
  return l1s59_InWindow((f + L1_FN_MOD - now) % L1_FN_MOD, (now + L1_FN_MOD - f) % L1_FN_MOD);
}
}  // namespace

void l1s59_ResetQueueCheck() {
  v_l1s_LastCheckFn = -1;
  v_l1s_SkippedFrames = 0;
}

void l1s59_18CheckQueues() {
  s32 v_Now = s_l1s_Gl.fn % L1_HYPERFRAME;
  u32 v_Passed =
      v_l1s_LastCheckFn < 0 ? 0 : static_cast<u32>((v_Now - v_l1s_LastCheckFn + L1_HYPERFRAME) % L1_HYPERFRAME);
  // A sleep is shorter than the execution window; a longer gap is a jump of
  // the frame number (a new serving cell), not a sleep.
  v_l1s_SkippedFrames = v_Passed > 1 && v_Passed <= L1_EXEC_WINDOW ? v_Passed - 1 : 0;
  v_l1s_LastCheckFn = v_Now;
  for (u8 q = 0; q < L1_NB_QUEUES; ++q) {
    if (s_l1s_Fifo[q].count == 0) continue;
    s_l1s_Fifo[q].count = 0;
    u8* m = s_l1s_Fifo[q].buf;
    const auto* h = reinterpret_cast<const t_l1s_Header*>(m);
    t_OperationType c = h->s_FsmHeader.v_OperationType;
    if (l1s59_ReadyAtOnce(c)) {
      s_l1s_Gl.queue_idx[q] = 1;
      continue;
    }
    if (l1s59_FullGsmTime(c)) {
      const auto* g = reinterpret_cast<const t_def_gsm*>(m);
      s32 v_Target = static_cast<s32>(g->gsm_time.fn_div42432 % (L1_FN_DIV_MAX + 1)) * L1_FN_MOD +
                     g->gsm_time.fn_mod42432 % L1_FN_MOD;
      u32 v_Ahead = static_cast<u32>((v_Target - v_Now + L1_HYPERFRAME) % L1_HYPERFRAME);
      u32 v_Behind = static_cast<u32>((v_Now - v_Target + L1_HYPERFRAME) % L1_HYPERFRAME);
      if (l1s59_InWindow(v_Ahead, v_Behind)) {
        s_l1s_Gl.queue_idx[q] = 1;
      } else {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_GSM_TIME_WINDOW);
      }
      continue;
    }
    auto* d = reinterpret_cast<t_default*>(m);
    bool v_Ready = l1s59_FrameReady(d->exec_time.tdma_frame);
    if (!v_Ready && c == MP_pack_mode_transfer_req) {
      // The execution time before the starting time, with its GSM time, replaces the first.
      auto* t = reinterpret_cast<t_pack_mode_transfer_head*>(m);
      if (t->exec_time_2.tdma_frame != L1_NONE_U16 && l1s59_FrameReady(t->exec_time_2.tdma_frame)) {
        t->exec_time = t->exec_time_2;
        t->gsm_time = t->gsm_time_2;
        v_Ready = true;
      }
    }
    if (v_Ready) {
      s_l1s_Gl.queue_idx[q] = 1;
    } else if (l1s59_NeighbourOrder(c)) {
      s_l1s_Gl.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(m);
      l1s9_15SendErrorInd(MP_ERR_NOT_IN_TIME);
    } else if (l1s59_PreemptiveOrder(c)) {
      s_l1s_Gl.high_prio_ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(m);
      l1s9_26SendMpPackErrorInd(MP_PACK_ERR_NOT_IN_TIME);
    } else {
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_NOT_READY);
    }
  }
}

void* l1s59_0MsgInit(t_OperationType vp_Code) {
  if (vp_Code < MP_FIRST || vp_Code > MP_LAST) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_MSG_CODE);
    return nullptr;
  }
  const t_msg_convert& r = a_l1s_MsgConvert[vp_Code & 0x7F];
  auto* p = static_cast<u8*>(RtkGetMemory(r.length));
  if (p == nullptr) return nullptr;  // the kernel has reported the empty pools
  std::memset(p, 0, r.length);
  auto* d = reinterpret_cast<t_default*>(p);
  d->s_MsgHeader.s_FsmHeader.v_Length = r.length;
  d->s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1S_PROCESS);
  d->s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, 0);
  d->s_MsgHeader.s_FsmHeader.v_OperationType = vp_Code;
  d->s_MsgHeader.v_queue_id = L1_QUEUE_MODE;
  d->s_MsgHeader.v_message_id = L1_MSG_ID_MODE_QUEUE;
  d->exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
  return p;
}
