// The L1A-L1S interface as far as the task and the frame interrupt use it
// here: the four one-slot request queues with their conversion table, the
// posting of an order, the per-frame queue check with its 510-frame window,
// the message allocation and the confirmation senders of L1S, the temperature
// exchange, LAPDm's hooks and the record checks of the primitives.
#include <cstddef>
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "dinhw.h"
#include "dpw0sleep.h"
#include "ha2d.h"
#include "hw.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "l1t.h"
#include "rtkgener.h"

// Carries orders from the layer-1 task to the frame interrupt and answers back. An order is built
// in its queue's fixed buffer by l1a2_17FifoAlloc, filled by the caller and posted by
// l1a2_16FifoSend, which only raises a count. Once per frame l1s59_18CheckQueues clears that
// count, tests the order's execution time and either sets s_l1s_Gl.queue_idx for the queue or
// drops the order with an error. Answers go the other way as kernel messages in pool blocks from
// l1s59_0MsgInit. Both directions take their message lengths from a_l1s_MsgConvert.
t_OperationType v_l1a_WaitMsg = 0;
u16 v_l1a_RefTime = 0;
u16 l1a_MainCellFnDiv42432() { return 0; }  // no main cell context yet
// One counter serves queues 1 to 3 together, so consecutive orders on one queue need not have
// consecutive identities.
u8 v_l1a_MessageId = 0;

// Each buffer must hold the longest row of its queue in a_l1s_MsgConvert, because l1a2_17FifoAlloc
// clears the row's length without comparing it with the buffer: 468 of 472 bytes on the mode
// queue, 760 of 764 on both neighbour queues, 20 of 24 for the temperature. Enlarge the buffer
// when a longer row is added.
alignas(8) u8 a_l1s_BufMode[L1_BUF_MODE_SIZE];
alignas(8) u8 a_l1s_BufNcell[L1_BUF_NCELL_SIZE];
alignas(8) u8 a_l1s_BufPreemptiveNcell[L1_BUF_NCELL_SIZE];
alignas(8) u8 a_l1s_BufTempMeas[L1_BUF_TEMP_SIZE];
// The order of the entries must follow the L1_QUEUE_* numbers, since the queue column of the
// conversion table indexes this array directly.
t_msg_in_fifo s_l1s_Fifo[L1_NB_QUEUES] = {
    {a_l1s_BufMode, 0}, {a_l1s_BufNcell, 0}, {a_l1s_BufPreemptiveNcell, 0}, {a_l1s_BufTempMeas, 0}};

// Rows stand in the order of the MP_* codes, because a row is found by the low 7 bits of the code:
// MP_power_req, 0x552d, gives 0x2d, row 45, which is 760 bytes on queue 1. A row inserted or left
// out would shift the length and queue of every code after it.
const t_msg_convert a_l1s_MsgConvert[L1_MSG_CONVERT_ROWS] = {
    {20, 4},   // MP_error_ind
    {156, 0},  // MP_CBCH_read_req
    {16, 4},   // MP_CBCH_read_cnf
    {16, 0},   // MP_CBCH_skip_stop_req
    {16, 4},   // MP_CBCH_skip_stop_cnf
    {16, 0},   // MP_stop_rach_req
    {16, 4},   // MP_stop_rach_cnf
    {160, 0},  // MP_chan_mode_req
    {16, 4},   // MP_chan_mode_cnf
    {24, 0},   // MP_ciphering_req
    {16, 4},   // MP_ciphering_cnf
    {160, 0},  // MP_freq_redef_req
    {16, 4},   // MP_freq_redef_cnf
    {16, 0},   // MP_HO_end_req
    {16, 4},   // MP_HO_end_cnf
    {28, 0},   // MP_mode_CCCH_req
    {16, 4},   // MP_mode_CCCH_cnf
    {40, 0},   // MP_mode_idle_req
    {16, 4},   // MP_mode_idle_cnf
    {16, 0},   // MP_mode_null_req
    {16, 4},   // MP_mode_null_cnf
    {188, 0},  // MP_mode_SDCCH_req
    {20, 4},   // MP_mode_SDCCH_cnf
    {196, 0},  // MP_mode_TCH_req
    {20, 4},   // MP_mode_TCH_cnf
    {16, 0},   // MP_mod_sysinfo_req
    {16, 4},   // MP_mod_sysinfo_cnf
    {80, 0},   // MP_new_BA_req
    {16, 4},   // MP_new_BA_cnf
    {16, 0},   // MP_sysinfo_dec_req
    {16, 4},   // MP_sysinfo_dec_cnf
    {16, 0},   // MP_test_req
    {16, 4},   // MP_test_cnf
    {20, 4},   // MP_paging_mode_ind
    {40, 4},   // MP_rx_BCCH_ind
    {44, 4},   // MP_rx_CBCH_ind
    {40, 4},   // MP_rx_DCCH_ind
    {40, 4},   // MP_rx_PAGCH_ind
    {36, 5},   // MP_tx_DCCH_req
    {24, 4},   // MP_aloha_51_ind
    {160, 4},  // MP_meas_ind
    {184, 4},  // MP_rx_SACCH_ind
    {36, 5},   // MP_tx_SACCH_req
    {20, 1},   // MP_freq_est_req
    {20, 4},   // MP_freq_est_cnf
    {760, 1},  // MP_power_req
    {388, 4},  // MP_power_cnf
    {24, 1},   // MP_rx_BCCH_req
    {40, 4},   // MP_rx_BCCH_cnf
    {24, 1},   // MP_rx_FCH_req
    {20, 4},   // MP_rx_FCH_cnf
    {24, 1},   // MP_rx_SCH_req
    {28, 4},   // MP_rx_SCH_cnf
    {184, 0},  // MP_pack_mode_idle_51_req
    {16, 4},   // MP_pack_mode_idle_51_cnf
    {468, 0},  // MP_pack_mode_idle_52_req
    {16, 4},   // MP_pack_mode_idle_52_cnf
    {32, 0},   // MP_pack_mode_CCCH_req
    {16, 4},   // MP_pack_mode_CCCH_cnf
    {28, 0},   // MP_pack_mode_PCCCH_req
    {16, 4},   // MP_pack_mode_PCCCH_cnf
    {20, 0},   // MP_pack_update_PCCCH_req
    {16, 4},   // MP_pack_update_PCCCH_cnf
    {240, 0},  // MP_pack_mode_transfer_req
    {20, 4},   // MP_pack_mode_transfer_cnf
    {160, 0},  // MP_pack_update_transfer_req
    {16, 4},   // MP_pack_update_transfer_cnf
    {184, 0},  // MP_pack_mode_ul_single_block_req
    {16, 4},   // MP_pack_mode_ul_single_block_cnf
    {160, 0},  // MP_pack_mode_ctrl_ack_req
    {16, 4},   // MP_pack_mode_ctrl_ack_cnf
    {152, 0},  // MP_pack_mode_dl_single_block_req
    {16, 4},   // MP_pack_mode_dl_single_block_cnf
    {16, 4},   // MP_pack_start_repeat_alloc_ind
    {36, 0},   // MP_pack_start_repeat_alloc_req
    {16, 4},   // MP_pack_start_repeat_alloc_cnf
    {20, 0},   // MP_pack_stop_repeat_alloc_req
    {16, 4},   // MP_pack_stop_repeat_alloc_cnf
    {20, 0},   // MP_pack_PDCH_release_req
    {16, 4},   // MP_pack_PDCH_release_cnf
    {20, 0},   // MP_pack_si_decode_req
    {16, 4},   // MP_pack_si_decode_cnf
    {28, 0},   // MP_pack_psi_decode_req
    {16, 4},   // MP_pack_psi_decode_cnf
    {44, 0},   // MP_pack_update_TA_Tx_req
    {16, 4},   // MP_pack_update_TA_Tx_cnf
    {20, 0},   // MP_pack_nc12_meas_req
    {16, 4},   // MP_pack_nc12_meas_cnf
    {156, 0},  // MP_pack_int_meas_req
    {16, 4},   // MP_pack_int_meas_cnf
    {84, 0},   // MP_pack_ext_meas_req
    {16, 4},   // MP_pack_ext_meas_cnf
    {20, 4},   // MP_pack_error_ind
    {16, 0},   // MP_pack_stop_prach_req
    {16, 4},   // MP_pack_stop_prach_cnf
    {16, 0},   // MP_pack_test_req
    {16, 4},   // MP_pack_test_cnf
    {20, 6},   // MP_pack_update_TLLI_req
    {16, 6},   // MP_pack_update_TLLI_cnf
    {24, 4},   // MP_pack_aloha_51_ind
    {20, 4},   // MP_pack_aloha_52_ind
    {44, 4},   // MP_pack_rx_PBCCH_ind
    {156, 4},  // MP_pack_meas_ind
    {156, 4},  // MP_pack_nc12_meas_ind
    {100, 4},  // MP_pack_ext_meas_ind
    {20, 1},   // MP_pack_rx_AGC_req
    {20, 4},   // MP_pack_rx_AGC_cnf
    {760, 2},  // MP_pack_power_req
    {388, 4},  // MP_pack_power_cnf
    {24, 2},   // MP_pack_rx_BCCH_req
    {40, 4},   // MP_pack_rx_BCCH_cnf
    {52, 6},   // MP_pack_tx_PDCH_req
    {32, 6},   // MP_pack_tx_PDCH_cnf
    {12, 6},   // MP_pack_clr_PDCH_req
    {16, 6},   // MP_pack_clr_PDCH_cnf
    {68, 6},   // MP_pack_rx_PDCH_ind
    {24, 6},   // MP_pack_rx_PCCCH_ind
    {16, 6},   // MP_pack_exhaust_alloc_ind
    {20, 6},   // MP_pack_tx_PDCH_rej
    {16, 6},   // MP_pack_T3180_expiry_ind
    {20, 3},   // MP_temp_meas_cnf
    {16, 4},   // MP_temp_meas_req
};

t_RtkQueueEnv* l1_MainSapi0Queue = nullptr;
t_RtkQueueEnv* l1_Sapi3Queue = nullptr;
Msg_t* l1_AssocSapi0Buffer = nullptr;
t_l1s_StartTimerHook p_l1s_StartTimer = nullptr;
// Preset to a default function, unlike p_l1s_StartTimer, which stays null until it is set.
t_l1s_CalcInstanceHook p_l1s_CalcInstance = l1a2_37NullInit;

namespace {
constexpr u32 L1_INTC_FRAME_LEVEL_REG = 0xFFFF8112;
constexpr u16 L1_TRACE_FIFO = 0x0008;

// Raises the interrupt mask to one above the frame interrupt's level and returns the old mask for
// l1_ReleaseFrameInterrupt. With mask 2 and frame level 5 the mask becomes 6; a mask already above
// the frame level is left alone, so the call never lowers it.
u8 l1_HoldFrameInterrupt() {
  const u8 v_Saved = hw_read8(DIN_INTC_IMR);
  const u8 v_Frame = static_cast<u8>((hw_read16(L1_INTC_FRAME_LEVEL_REG) >> 8) & 0x7);
  if (v_Saved <= v_Frame) {
    // All interrupts are off only around the write to the mask register, not for the whole hold.
    const t_RtkStatusWord s = mc_rtk_save_disable_all_int();
    hw_write8(DIN_INTC_IMR, static_cast<u8>(v_Frame + 1));
    mc_rtk_restore_all_int(s);
  }
  return v_Saved;
}
// Writes the saved mask back even when the hold changed nothing, so holds that nest must be
// released in reverse order, each with its own saved value.
void l1_ReleaseFrameInterrupt(u8 vp_Saved) {
  const t_RtkStatusWord s = mc_rtk_save_disable_all_int();
  hw_write8(DIN_INTC_IMR, vp_Saved);
  mc_rtk_restore_all_int(s);
}

// Traces the code as four bytes, highest first (0x133B1201 goes out as 0x13, 0x3B, 0x12, 0x01),
// and only then reports it: a blocking report does not return on the handset, so a trace placed
// after it would be lost.
void l1s_Report(u8 vp_Type, u32 vp_Code) {
  l1t0_10Defense(static_cast<u8>(vp_Code >> 24), static_cast<u8>(vp_Code >> 16), static_cast<u8>(vp_Code >> 8),
                 static_cast<u8>(vp_Code));
  din3_0GeneralDefense(vp_Type, vp_Code);
}

// Orders accepted without a time check. Several have no time after the header: in MP_ciphering_req
// the cipher mode stands where t_default has its frame number. A new order without an execution
// time must be listed here, or other data would be compared with the current frame.
bool l1s_ReadyAtOnce(t_OperationType c) {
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
// These orders have a t_gsm_time directly after the header instead of a t_exec_time, so the full
// frame number can be checked. MP_pack_mode_CCCH_req is absent because its exec_time comes first.
bool l1s_CarriesGsmTime(t_OperationType c) {
  return c == MP_freq_redef_req || c == MP_mode_CCCH_req || c == MP_pack_mode_PCCCH_req ||
         c == MP_pack_update_PCCCH_req;
}

// Frames from now to the target, modulo `vp_Mod`; a target that a wake-up just
// jumped over counts as now.
u32 l1s_Distance(u32 vp_Target, u32 vp_Now, u32 vp_Mod) {
  // Frames elapsed since the target. With target 100, now 105 and a wake-up jump of 10 this is 5,
  // so the order counts as due; without the jump the distance would be 42427 modulo 42432, far
  // outside the window.
  const u32 v_Back = (vp_Now + vp_Mod - vp_Target) % vp_Mod;
  if (v_Back > 0 && v_Back < v_l1s_WakeUpJump) return 0;
  // Adding the modulus first keeps the unsigned difference from going below zero: target 5 seen
  // from frame 42430 is 7 frames ahead.
  return (vp_Target + vp_Mod - vp_Now) % vp_Mod;
}

// The sender is given as L1S_PROCESS, the virtual process that stands for the frame interrupt.
void l1s_Send(void* pp_Msg, t_OperationType vp_Code) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), Rtk_Identity(0, 0), vp_Code, static_cast<t_MsgHeader*>(pp_Msg));
}
}  // namespace

// Prepares the single slot of the code's queue in place; nothing is allocated, so it never returns
// null. The code's row must name queue 0 to 3. Whatever the slot held is erased, so an earlier
// order on that queue must be finished with first.
void* l1a2_17FifoAlloc(t_OperationType vp_Code) {
  const t_msg_convert& r = a_l1s_MsgConvert[vp_Code & 0x7F];
  const u8 q = static_cast<u8>(r.queue);
  auto* h = reinterpret_cast<t_l1s_Header*>(s_l1s_Fifo[q].buf);
  std::memset(h, 0, r.length);
  h->s_FsmHeader.v_Length = r.length;
  h->s_FsmHeader.s_Transmitter = Rtk_Identity(0, 0);
  h->s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  h->s_FsmHeader.v_OperationType = vp_Code;
  h->v_queue_id = q;
  if (q == L1_QUEUE_MODE) {
    // Relies on each confirmation code following its request: MP_mode_idle_req 0x5511 waits for
    // 0x5512.
    v_l1a_WaitMsg = static_cast<t_OperationType>(vp_Code + 1);
    h->v_message_id = L1_MSG_ID_MODE_QUEUE;
  } else {
    h->v_message_id = v_l1a_MessageId;
    // Wraps from 254 to 0, because 255 marks the mode-queue orders and must not appear on the
    // other queues.
    v_l1a_MessageId = static_cast<u8>(v_l1a_MessageId >= L1_MSG_ID_MAX ? 0 : v_l1a_MessageId + 1);
  }
  return h;
}

// The body must be complete before this call, as the next frame interrupt may take the order.
void l1a2_16FifoSend(void* pp_Request) {
  auto* h = static_cast<t_l1s_Header*>(pp_Request);
  const u8 v_Saved = l1_HoldFrameInterrupt();
  // The increment reads and then writes the count that l1s59_18CheckQueues clears in the frame
  // interrupt. Without the hold, an interrupt in between could have its clearing overwritten and
  // the same order would be taken twice.
  ++s_l1s_Fifo[h->v_queue_id].count;
  // Done under the same hold, so that no frame interrupt falls between the doorbell and the change
  // of the sleep time.
  if (v_dpw_AskedSleepTime != 0xFFFF) dpw0_1SetSleepTime(0);
  l1_ReleaseFrameInterrupt(v_Saved);
  // The trace runs after the release to keep the hold short; the order is still readable because
  // it stays in the queue's fixed buffer.
  if (v_l1t_SetupTrace & L1_TRACE_FIFO) l1t0_0PlayBack(1, h->s_FsmHeader.v_Length, h);
}

// Empties the queues by their counts alone; the bytes in the buffers stay as they are.
void l1s7_0InitGlobal() {
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  for (t_msg_in_fifo& f : s_l1s_Fifo) f.count = 0;
  s_l1s_Gl.mode = 0;
  // Zero would be a valid level here, so the marker 4095 has to be set after the clearing.
  s_l1s_Gl.neigh_power = L1_AGC_NONE;
}

u32 l1s7_1GetFramenum() { return static_cast<u32>(s_l1s_Gl.fn); }

// Handles the queues in ascending order. An order passes when it needs no time check or lies 0 to
// 509 frames ahead; it is then flagged in queue_idx and stays in its buffer. One that fails is
// dropped and not tried again in the next frame.
void l1s59_18CheckQueues() {
  for (u8 q = 0; q < L1_NB_QUEUES; ++q) {
    if (s_l1s_Fifo[q].count == 0) continue;
    // Cleared before the checks, so a rejected order is reported once. A count above 1 still means
    // one order, since the queue has a single slot.
    s_l1s_Fifo[q].count = 0;
    auto* m = reinterpret_cast<t_l1s_Header*>(s_l1s_Fifo[q].buf);
    const t_OperationType c = m->s_FsmHeader.v_OperationType;
    bool v_Ready = l1s_ReadyAtOnce(c);
    if (!v_Ready && l1s_CarriesGsmTime(c)) {
      const t_gsm_time& g = reinterpret_cast<const t_def_gsm*>(m)->gsm_time;
      // Rebuilds the full frame number: fn_div42432 2 and fn_mod42432 100 give 84964. Comparing
      // modulo the hyperframe also catches a start that matches modulo 42432 but lies whole
      // 42432-frame periods away.
      const u32 v_Target = static_cast<u32>(g.fn_div42432) * L1_FN_MOD + g.fn_mod42432;
      if (l1s_Distance(v_Target, static_cast<u32>(s_l1s_Gl.fn), L1_HYPERFRAME) >= L1_EXEC_WINDOW) {
        l1s_Report(DIN_BLOCKING_ERROR, L1S_ERR_GSM_TIME_WINDOW);
        continue;
      }
      v_Ready = true;
    }
    if (!v_Ready) {
      // Only the frame number modulo 42432 is known here, so a target a whole period away cannot
      // be told from a near one.
      const u16 v_Frame = reinterpret_cast<const t_default*>(m)->exec_time.tdma_frame;
      v_Ready = l1s_Distance(v_Frame, s_l1s_Gl.fn_mod42432, L1_FN_MOD) < L1_EXEC_WINDOW;
    }
    if (!v_Ready) {
      switch (c) {
        case MP_freq_est_req:
        case MP_power_req:
        case MP_rx_BCCH_req:
        case MP_rx_FCH_req:
        case MP_rx_SCH_req:
        case MP_pack_rx_AGC_req:
          // Set before the error is sent, because l1s9_15SendErrorInd takes the message identity
          // from this pointer; L1A can then tell which order was too late.
          s_l1s_Gl.ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(m);
          l1s9_15SendErrorInd(MP_ERR_NOT_IN_TIME);
          break;
        case MP_pack_power_req:
        case MP_pack_rx_BCCH_req:
          // Same rule for the preemptive queue: l1s9_26SendMpPackErrorInd reads the identity
          // through this pointer.
          s_l1s_Gl.high_prio_ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(m);
          l1s9_26SendMpPackErrorInd(MP_PACK_ERR_NOT_IN_TIME);
          break;
        default:
          l1s_Report(DIN_BLOCKING_ERROR, L1S_ERR_NOT_READY);
          break;
      }
      continue;
    }
    s_l1s_Gl.queue_idx[q] = 1;
  }
}

void* l1s59_0MsgInit(t_OperationType vp_Code) {
  const u16 v_Length = a_l1s_MsgConvert[vp_Code & 0x7F].length;
  auto* m = static_cast<t_default*>(RtkGetMemory(v_Length));
  if (m == nullptr) return nullptr;
  // Clears everything after the kernel header and leaves that header as the allocator returned it.
  // Fields a sender does not set therefore go out as zero.
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, v_Length - sizeof(t_MsgHeader));
  // The default is the mode-queue identity; the error senders replace it when they answer a
  // neighbour order.
  m->s_MsgHeader.v_message_id = L1_MSG_ID_MODE_QUEUE;
  m->exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
  return m;
}

void l1s9_1SendCnfMsg(t_OperationType vp_Code) {
  void* m = l1s59_0MsgInit(vp_Code);
  if (m != nullptr) l1s_Send(m, vp_Code);
}

// Idle confirmations carry neigh_fn as their frame stamp in place of the current frame. Those for
// SDCCH and TCH have a longer record whose three quality fields are set to 255, since the zeros
// from l1s59_0MsgInit would read as values.
void l1s9_2SendMpModeChgCnf(t_OperationType vp_Code) {
  auto* m = static_cast<t_default*>(l1s59_0MsgInit(vp_Code));
  if (m == nullptr) return;
  if (vp_Code == MP_mode_idle_cnf || vp_Code == MP_pack_mode_idle_51_cnf || vp_Code == MP_pack_mode_idle_52_cnf)
    m->exec_time.tdma_frame = s_l1s_Gl.neigh_fn;
  if (vp_Code == MP_mode_SDCCH_cnf || vp_Code == MP_mode_TCH_cnf) {
    auto* c = reinterpret_cast<t_mode_SDCCH_cnf*>(m);
    c->c_value = c->rxqual = c->sign_var = 255;  // no measurements of a previous channel
  }
  l1s_Send(m, vp_Code);
}

// The mode is checked before a block is taken, so the early return leaves no block behind.
void l1s9_11SendMpMeasInd() {
  if (s_l1s_Gl.mode < 2 || s_l1s_Gl.mode > 4) {
    l1s_Report(DIN_BLOCKING_ERROR, L1S_ERR_MEAS_MODE);
    return;
  }
  auto* m = static_cast<t_meas_ind*>(l1s59_0MsgInit(MP_meas_ind));
  if (m == nullptr) return;
  // Two per carrier plus 5: a list of 6 carriers gives 17.
  m->meas.length = static_cast<u16>(2 * s_l1s_Gl.ba_length + 5);
  l1s_Send(m, MP_meas_ind);
}

// With no neighbour order recorded the identity stays 255. When the pools are empty the error is
// not sent at all.
void l1s9_15SendErrorInd(u16 vp_Error) {
  auto* m = static_cast<t_error_ind*>(l1s59_0MsgInit(MP_error_ind));
  if (m == nullptr) return;
  if (s_l1s_Gl.ncell_msg != nullptr) m->s_MsgHeader.v_message_id = s_l1s_Gl.ncell_msg->s_MsgHeader.v_message_id;
  m->error = vp_Error;
  l1s_Send(m, MP_error_ind);
}

void l1s9_22SendMpModeCcchCnf() { l1s9_1SendCnfMsg(MP_mode_CCCH_cnf); }
void l1s9_26SendMpPackErrorInd(u8 vp_Error) {
  auto* m = static_cast<t_pack_error_ind*>(l1s59_0MsgInit(MP_pack_error_ind));
  if (m == nullptr) return;
  // Error 32 keeps identity 255 even if a preemptive order is recorded; other errors, such as 10
  // for a missed time, take that order's identity.
  if (vp_Error != 32 && s_l1s_Gl.high_prio_ncell_msg != nullptr)
    m->s_MsgHeader.v_message_id = s_l1s_Gl.high_prio_ncell_msg->s_MsgHeader.v_message_id;
  m->gprs_error_code = vp_Error;
  l1s_Send(m, MP_pack_error_ind);
}
void l1s9_27SendMpPackModeCcchCnf() { l1s9_1SendCnfMsg(MP_pack_mode_CCCH_cnf); }
void l1s9_28SendMpPackModePccchCnf() { l1s9_1SendCnfMsg(MP_pack_mode_PCCCH_cnf); }
void l1s9_33SendModeTransferCnf(u16 vp_Value) {
  auto* m = static_cast<t_pack_mode_transfer_cnf*>(l1s59_0MsgInit(MP_pack_mode_transfer_cnf));
  if (m == nullptr) return;
  m->value = vp_Value;
  l1s_Send(m, MP_pack_mode_transfer_cnf);
}
void l1s9_36SendMpPackModeCtrlAckCnf() { l1s9_1SendCnfMsg(MP_pack_mode_ctrl_ack_cnf); }

// Depends on l1s59_18CheckQueues having set the flag, and clears it first so that each answer is
// handled once. Any code other than MP_temp_meas_cnf in this slot is reported as a blocking error.
void l1s9_46CheckTempMeasQueue() {
  if (s_l1s_Gl.queue_idx[L1_QUEUE_TEMP] == 0) return;
  s_l1s_Gl.queue_idx[L1_QUEUE_TEMP] = 0;
  auto* m = reinterpret_cast<const t_l1s_Header*>(s_l1s_Fifo[L1_QUEUE_TEMP].buf);
  if (m->s_FsmHeader.v_OperationType != MP_temp_meas_cnf) l1s_Report(DIN_BLOCKING_ERROR, L1S_ERR_TEMP_QUEUE);
}

// If no memory is available the reading is skipped without an error, and no confirmation follows.
void l1a1_46Ha2dReadReq() {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + HA2D_READ_REQ_LENGTH)));
  if (m == nullptr) return;
  // The temperature input, request 1 of requester 0, in physical units, no burst timing.
  const t_ha2d_ReadReq r{HA2D_CH_TEMPERATURE, 1, 0, 1, 0};
  // The payload starts right behind the kernel header, and HA2D_READ_REQ_LENGTH rather than the
  // size of the structure decides how many bytes go out.
  std::memcpy(m + 1, &r, HA2D_READ_REQ_LENGTH);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, 0), Rtk_Identity(0, PROCESS_HA2D_NUMBER), MOBI_HA2D_READ_REQ, m);
}

void l1a1_47Ha2dReadCnf(const t_MsgHeader* pp_Confirm) {
  s32 v_Value = 0;
  // Copied bytewise, so the value need not be aligned within the payload.
  std::memcpy(&v_Value, reinterpret_cast<const u8*>(pp_Confirm + 1) + offsetof(t_ha2d_ReadCnf, v_Value),
              sizeof v_Value);
  auto* r = static_cast<t_temp_meas_cnf*>(l1a2_17FifoAlloc(MP_temp_meas_cnf));
  // The stamp records when the value was produced; it is not tested, as MP_temp_meas_cnf is
  // accepted at once.
  r->exec_time = {s_l1s_Gl.fn_mod42432, 0};
  r->temperature = v_Value;
  l1a2_16FifoSend(r);
}

// Maps dBm to the 0 to 63 level scale in 1 dB steps: -80 gives 30, and values beyond either end
// are clamped.
u8 l1a2_39RxLevFromDbm(s16 vp_Dbm) {
  // Must come before the upper clamp, which would turn both markers for "no value" into level 63.
  if (vp_Dbm == -1 || vp_Dbm == 255) return L1_RXLEV_NONE;
  if (vp_Dbm <= -110) return 0;
  if (vp_Dbm >= -47) return 63;
  return static_cast<u8>(vp_Dbm + 110);
}

// Returns 0 when the configuration is acceptable, else the defence code. Bit 0 clear means there
// is nothing to check, bit 1 selects half rate and bits 2 to 6 hold the mode. For example, 0x11 is
// mode 4 at full rate and passes, while 0x13 is mode 4 at half rate and gives
// L1A_ERR_MODE_HALF_RATE.
u32 l1a2_40CheckMapConf(u8 vp_MapConf) {
  if (!(vp_MapConf & 1)) return 0;
  const u8 v_Mode = static_cast<u8>((vp_MapConf >> 2) & 0x1F);
  const bool v_Half = vp_MapConf & 2;
  switch (v_Mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 17:
      return 0;
    // Modes 4 and 9 are accepted at full rate only, whereas the group above passes at either rate.
    case 4:
    case 9:
      return v_Half ? L1A_ERR_MODE_HALF_RATE : 0;
    default:
      return v_Half ? L1A_ERR_MODE_HALF_RATE : L1A_ERR_MODE_FULL_RATE;
  }
}

// The band must be exactly one of the five single bits, so 0 and combinations such as 3 are
// refused. It is checked before the count, so a request wrong in both gets the band error. The
// count must be 1 to L1_MA_MAX, the size of the ma arrays.
u32 l1a2_43CheckAllocation(u8 vp_FreqBand, u8 vp_NbFreq) {
  if (vp_FreqBand != 1 && vp_FreqBand != 2 && vp_FreqBand != 4 && vp_FreqBand != 8 && vp_FreqBand != 16)
    return L1A_ERR_ALLOC_BAND;
  if (vp_NbFreq == 0 || vp_NbFreq > L1_MA_MAX) return L1A_ERR_ALLOC_EMPTY;
  return 0;
}
