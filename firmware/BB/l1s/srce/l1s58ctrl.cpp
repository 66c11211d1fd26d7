// L1S frame interrupt: the timing statistics, the fixed order of the per-frame
// work, the work of each mode, the mode queue and the pre-emptive neighbour queue.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hw.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "rtkgener.h"

u8 v_l1s_FoiStabilized = 0;

// Takes the address of the caller's pointer so it can clear it after the release. A second call on
// the same slot then finds null and returns, which lets the transfer stop walk its whole block
// table without knowing which slots are filled.
void l1s_FreeBlock(void** pp_Block) {
  if (pp_Block == nullptr || *pp_Block == nullptr) return;
  RtkReleaseMemory(*pp_Block);
  *pp_Block = nullptr;
}
// The steps of the control loop pass their results to each other through this structure, not
// through arguments: l1s56_0NewFrame moves the counters, l1s_Execute changes the mode, and
// l1s_ModeWork acts on that mode in the same frame.
t_seq_global s_l1s_Gl;
t_local s_l1s_Lo;
t_l1s_Dbg s_l1s_Dbg;
t_dsp_StartTch s_l1s_InitTch;
t_dsp_StopTch s_l1s_StopTch;
t_dsp_CipherInit s_l1s_CipherInit;
t_dsp_CtrlSetPower s_l1s_SetPwr;
// Filled from the TCH order (config_action 0 or 1) and from the channel mode order. Each copy goes
// with v_l1s_load_amr_config = 0; an order that brings no configuration of its own sets that flag
// to 1 and leaves this array alone.
u16 a_l1s_amr_config[3];
u8 v_l1s_load_amr_config, v_l1s_save_amr_config, v_l1s_current_test_mode;
// Set to 7 when the TCH entry sequence ends in one of the four waiting modes, otherwise to 0.
s16 v_l1s_wait_before_tchloop;
// Quarter-bit window of the continued FCH search: 4 + 5,120 x k.
const u16 a_l1s_TabQbFcbToiMax[12] = {4, 5124, 10244, 15364, 20484, 25604, 30724, 35844, 40964, 46084, 51204, 56324};

namespace {
constexpr u32 L1S_FRAME_TIMER = 0xFFFF9602;  // 0 .. 19,999 within each frame
constexpr u32 L1S_TICKS_PER_FRAME = 20000;
constexpr s16 L1S_NOT_STARTED_ALLOWANCE = 0x7000;  // frames, about 2.2 minutes

u32 l1s_FrameTimer() { return hw_read16(L1S_FRAME_TIMER); }

// Mode queue codes by when they execute.
enum t_l1s_When : u8 { L1S_AT_ONCE, L1S_AT_GSM_TIME, L1S_AT_FRAME, L1S_NOT_A_MODE_ORDER };

// The class decides which time field l1s58_5CheckModeQueue reads from the message: none, gsm_time
// or exec_time. A new code must therefore be listed under the class that fits its message layout;
// a code left out goes to the defence call and never reaches l1s_Execute.
t_l1s_When l1s_When(u16 vp_Code) {
  switch (vp_Code) {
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
      return L1S_AT_ONCE;
    case MP_freq_redef_req:
    case MP_mode_CCCH_req:
    case MP_pack_update_PCCCH_req:
    case MP_pack_mode_PCCCH_req:
      return L1S_AT_GSM_TIME;
    case MP_pack_PDCH_release_req:
    case MP_pack_mode_ul_single_block_req:
    case MP_pack_update_transfer_req:
    case MP_pack_mode_ctrl_ack_req:
    case MP_pack_mode_dl_single_block_req:
    case MP_mode_SDCCH_req:
    case MP_mode_TCH_req:
    case MP_pack_mode_CCCH_req:
    case MP_pack_mode_idle_52_req:
    case MP_pack_mode_transfer_req:
      return L1S_AT_FRAME;
    default:
      return L1S_NOT_A_MODE_ORDER;
  }
}

// The range test depends on the numeric order of the mode values. L1S_MODE_TCH_STOPPED has to be
// excluded by the caller where it matters, as l1s_StopRunningMode does.
bool l1s_InTch(u8 vp_Mode) { return vp_Mode >= L1S_MODE_TCH_FR && vp_Mode <= L1S_MODE_WAIT_HO_FR; }
bool l1s_InTransfer(u8 vp_Mode) { return vp_Mode >= L1S_MODE_TRANSFER && vp_Mode <= L1S_MODE_TRANSFER_STOP; }
// The control loop clears ncell_SCH_active and ncell_BCCH_active after the mode queue check, not
// before. An order checked there therefore sees what was set since the clearing one frame earlier.
bool l1s_NeighbourActivity() {
  return s_l1s_Gl.FCH_search_active || s_l1s_Gl.ncell_BCCH_active || s_l1s_Gl.ncell_SCH_active;
}

// The order's frame has come: this frame, or one a wake-up jumped over.
bool l1s_FrameReached(u16 vp_Frame) {
  // Frames elapsed since the order's frame, modulo 42432; adding the modulus first keeps the
  // unsigned subtraction from going below zero. Example: now 5, ordered 42430 gives 7. In a normal
  // frame v_l1s_WakeUpJump is 0, so only a distance of 0 counts. After a jump of 10 frames,
  // distances 0 to 9 count, so this order is taken. An order missed here would wait a full round
  // of 42432 frames.
  const u32 v_Back = (s_l1s_Gl.fn_mod42432 + L1S_FN_MOD - vp_Frame) % L1S_FN_MOD;
  return v_Back == 0 || v_Back < v_l1s_WakeUpJump;
}
bool l1s_GsmTimeReached(const t_gsm_time& sp_Time) {
  // The absolute frame number within the hyperframe: fn_div42432 = 1 and fn_mod42432 = 10 give
  // 42442. The comparison then works as in l1s_FrameReached, but modulo the hyperframe.
  const u32 v_Target = static_cast<u32>(sp_Time.fn_div42432) * L1S_FN_MOD + sp_Time.fn_mod42432;
  const u32 v_Back = (static_cast<u32>(s_l1s_Gl.fn) + L1S_HYPERFRAME - v_Target) % L1S_HYPERFRAME;
  return v_Back == 0 || v_Back < v_l1s_WakeUpJump;
}
// One frame later, as the request's GSM time travels.
void l1s_GsmTimePlusOne(t_gsm_time& sp_Time) {
  // Needed when a GSM-time order has to be put off. The time test accepts only the exact frame (or
  // one jumped over), so an order left with its old time would no longer match in the next frame.
  // The divider wraps at 64 because 64 x 42432 frames make one hyperframe of 2,715,648.
  if (++sp_Time.fn_mod42432 >= L1S_FN_MOD) {
    sp_Time.fn_mod42432 = 0;
    sp_Time.fn_div42432 = static_cast<u16>((sp_Time.fn_div42432 + 1) % 64);
  }
}

// Must follow a direct change of a Sleep[] entry, because the minimum sleep was worked out from
// the old entries. Modes other than null and the three idle modes are left untouched.
void l1s_RebuildMinSleep() {
  switch (s_l1s_Gl.mode) {
    case L1S_MODE_NULL:
    case L1S_MODE_IDLE:
      l1s1_0IdleBuildMinSleepTime();
      break;
    case L1S_MODE_PACK_IDLE_51:
      l1s11_0IdleBuildMinSleepTime();
      break;
    case L1S_MODE_PACK_IDLE_52:
      l1s12_0IdleBuildMinSleepTime();
      break;
    default:
      break;
  }
}

// A running FCH search stopped at once (idle-52 and transfer entries).
void l1s_StopFchSearchNow() {
  // Clears FCH_search_active itself, so the order that calls it can go on in the same frame. The
  // orders that use l1s_NeighbourActivity instead ask for the stop and wait for a later frame.
  if (!s_l1s_Gl.FCH_search_active) return;
  l1s8_12StopDspFchSearch();
  // The modulo keeps the index inside the twelve windows: NbContSearchFch = 14 picks entry 2,
  // which is 10244.
  s_l1s_Gl.FcbToiMax = a_l1s_TabQbFcbToiMax[s_l1s_Gl.NbContSearchFch % 12];
  s_l1s_Gl.FCH_search_active = 0;
}

// Only the pending flag is cleared. The message lies in the queue's own buffer, so there is
// nothing to release.
void l1s_Consume() { s_l1s_Gl.queue_idx[0] = 0; }

// Handover access over (four access bursts sent): the channel runs normally.
bool l1s_HandoverEnded(bool vp_FullRate) {
  // True means the handover is over and this frame's work has already been done by the normal
  // channel sequence, so the caller must not run the handover sequence as well.
  t_ded_local& ded = s_l1s_Lo.ded;
  if (!(ded.access_bursts.type == 1 && ded.access_bursts_sent == 4)) return false;
  if (vp_FullRate && s_l1s_Gl.chan_desc.mode == 2) dsp7_1CtrlUseDtx(s_l1s_Gl.chan_desc.dtx != 0);
  // Clearing the type makes the test above fail from now on, so the change to the normal channel
  // happens once per handover.
  ded.access_bursts.type = 0;
  if (vp_FullRate) {
    s_l1s_Gl.mode = L1S_MODE_TCH_FR;
    // The structure is shared, so it is zeroed first and then filled for one timeslot with the
    // ordered power. Only the full rate path sends this command.
    std::memset(&s_l1s_SetPwr, 0, sizeof s_l1s_SetPwr);
    s_l1s_SetPwr.PwrInd[0] = ded.txpwr_ordered;
    s_l1s_SetPwr.TS_nb = 1;
    s_l1s_SetPwr.FreqBand = s_l1s_Gl.FreqBand;
    dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
    l1s4_11TchSeq();
  } else {
    s_l1s_Gl.mode = L1S_MODE_TCH_HR;
    l1s4_14HrSeq();
  }
  return true;
}

void l1s_HandoverFr() {
  if (!l1s_HandoverEnded(true)) l1s4_10TchHandoverSeq();
}
void l1s_HandoverHr() {
  if (!l1s_HandoverEnded(false)) l1s4_15HrHandoverSeq();
}

void l1s_TransferConfirm() {
  t_tran_local& tran = s_l1s_Lo.tran;
  // The release flag chooses which of two orders is being confirmed. Without it the transfer order
  // is confirmed, after a timing adjustment when the quarter-bit offset is not zero. With it the
  // flag is used up and the PDCH release is confirmed. Both paths then run the first transfer
  // sequence in this same frame.
  if (tran.ts_attribute.release_flag == 0) {
    if (tran.qb != 0) dsp7_3CtrlAdjustToi(static_cast<s16>(tran.qb));
    l1s9_33SendModeTransferCnf(tran.msclass_result);
  } else {
    tran.ts_attribute.release_flag = 0;
    l1s9_1SendCnfMsg(MP_pack_PDCH_release_cnf);
  }
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  l1s65_10TranSeq();
}

// The work of the active mode (step 9 of the control loop).
void l1s_ModeWork() {
  // Runs after the mode queue check, so a mode set by an order is acted on in the same frame. Each
  // case does one frame's work, and a mode change made here takes effect in the next frame unless
  // the case itself goes on to call the new mode's sequence.
  switch (s_l1s_Gl.mode) {
    case L1S_MODE_NULL:
    case L1S_MODE_IDLE:
      l1s1_7IdleSeq();
      break;
    case L1S_MODE_IDLE_ALL_CCCH:
    case L1S_MODE_ACCESS:
      l1s2_4IdleAllCchSeq();
      break;
    case L1S_MODE_SDCCH:
      l1s3_7SdcchSeq();
      break;
    // Spends one frame between the order and the entry sequence. An order executed in frame N
    // passes through here in N, and l1s3_6SdcchEnterSeq first runs in N + 1. The TCH order works
    // the same way.
    case L1S_MODE_SDCCH_ORDERED:
      s_l1s_Gl.mode = L1S_MODE_SDCCH_ENTRY;
      break;
    case L1S_MODE_SDCCH_ENTRY:
      l1s3_6SdcchEnterSeq();
      break;
    case L1S_MODE_TCH_FR:
      l1s4_11TchSeq();
      break;
    case L1S_MODE_HO_FR:
      l1s_HandoverFr();
      break;
    case L1S_MODE_TCH_ORDERED:
      s_l1s_Gl.mode = L1S_MODE_TCH_ENTRY;
      break;
    case L1S_MODE_TCH_ENTRY:
      l1s4_7TchEnterSeq();
      v_l1s_wait_before_tchloop =
          (s_l1s_Gl.mode >= L1S_MODE_WAIT_HO_HR && s_l1s_Gl.mode <= L1S_MODE_WAIT_HO_FR) ? 7 : 0;
      break;
    case L1S_MODE_TEST_LOOP_END:
      l1s4_19TestModeEnd();
      s_l1s_Gl.mode = L1S_MODE_TCH_STOP;
      break;
    // Reached in the same frame in which l1s_StopRunningMode sets this mode. The mode is STOPPED
    // when the next frame's queue check runs, and the waiting order can then be executed.
    case L1S_MODE_TCH_STOP:
      v_l1s_current_test_mode = 0;
      s_l1s_StopTch.TchType = 0;
      s_l1s_StopTch.SaveConfig = v_l1s_save_amr_config;
      dsp6_1CtrlStopTch(&s_l1s_StopTch);
      s_l1s_Gl.mode = L1S_MODE_TCH_STOPPED;
      break;
    case L1S_MODE_HO_HR:
      l1s_HandoverHr();
      break;
    case L1S_MODE_TCH_HR:
      l1s4_14HrSeq();
      break;
    case L1S_MODE_WAIT_HO_HR:
    case L1S_MODE_WAIT_TCH_HR:
    case L1S_MODE_WAIT_TCH_FR:
    case L1S_MODE_WAIT_HO_FR: {
      static constexpr u8 a_Target[4] = {L1S_MODE_HO_HR, L1S_MODE_TCH_HR, L1S_MODE_TCH_FR, L1S_MODE_HO_FR};
      // The table is indexed by the distance from L1S_MODE_WAIT_HO_HR, so the four waiting modes
      // must stay consecutive and in the table's order.
      const u8 v_Target = a_Target[s_l1s_Gl.mode - L1S_MODE_WAIT_HO_HR];
      // The target's sequence runs in each frame of the wait; only the mode change depends on the
      // countdown. The mode has to be set before that sequence, because l1s_HandoverEnded may move
      // it on to the normal channel and a later assignment would put the handover mode back.
      if (l1s8_7WaitBeforeTchLoop() == 0) s_l1s_Gl.mode = v_Target;
      switch (v_Target) {
        case L1S_MODE_HO_HR:
          l1s_HandoverHr();
          break;
        case L1S_MODE_TCH_HR:
          l1s4_14HrSeq();
          break;
        case L1S_MODE_TCH_FR:
          l1s4_11TchSeq();
          break;
        default:
          l1s_HandoverFr();
          break;
      }
      break;
    }
    case L1S_MODE_PACK_IDLE_51:
      l1s11_7IdleSeq();
      break;
    case L1S_MODE_PACK_IDLE_52:
      l1s12_7IdleSeq();
      break;
    case L1S_MODE_PACK_IDLE_52_STEP1:
      s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52_ENTRY;
      break;
    // Second frame of a two-frame entry: STEP1 only lets a frame pass, then the second part of the
    // initialisation and the first idle sequence run together here. The PCCCH entry follows the
    // same pattern.
    case L1S_MODE_PACK_IDLE_52_ENTRY:
      l1s12_29IdleInitPart2();
      s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
      l1s12_7IdleSeq();
      break;
    case L1S_MODE_PACK_CCCH:
    case L1S_MODE_PACK_CCCH_2:
      l1s14_4PackFullCcchSeq();
      break;
    case L1S_MODE_PACK_PCCCH_STEP1:
      s_l1s_Gl.mode = L1S_MODE_PACK_PCCCH_ENTRY;
      break;
    case L1S_MODE_PACK_PCCCH_ENTRY:
      l1s12_29IdleInitPart2();
      s_l1s_Gl.mode = L1S_MODE_PACK_PCCCH;
      l1s13_1PackFullPccchSeq();
      break;
    case L1S_MODE_PACK_PCCCH:
    case L1S_MODE_PACK_CTRL_ACK:
      l1s13_1PackFullPccchSeq();
      break;
    case L1S_MODE_TRANSFER:
      l1s65_10TranSeq();
      break;
    // The jobs already given to the DSP are disowned before the new initialisation, so their late
    // results are not taken for results of the transfer. The confirmation follows one frame later
    // in L1S_MODE_TRANSFER_CNF.
    case L1S_MODE_TRANSFER_ORDERED:
      l1s8_2ModeIgnDspRead();
      l1s15_0TranInit();
      s_l1s_Gl.mode = L1S_MODE_TRANSFER_CNF;
      break;
    // A running transfer is changed without being stopped: the old configuration serves this
    // frame, and the fast initialisation and the confirmation come in the next one.
    case L1S_MODE_TRANSFER_REORDERED:
      l1s65_10TranSeq();
      s_l1s_Gl.mode = L1S_MODE_TRANSFER_FAST_INIT;
      break;
    case L1S_MODE_TRANSFER_FAST_INIT:
      l1s65_41TranInitFast();
      l1s_TransferConfirm();
      break;
    case L1S_MODE_TRANSFER_CNF:
      l1s_TransferConfirm();
      break;
    case L1S_MODE_TRANSFER_STOP:
      dsp6_7CtrlStopPDTCH(1);
      s_l1s_Gl.mode = L1S_MODE_TRANSFER_STOPPED;
      s_l1s_Gl.TestMode = 0;
      // Downlink blocks still held by the receive table would be lost once the transfer state is
      // set up again, so every filled slot is released and cleared.
      for (t_rx_ptr& rx : s_l1s_Lo.tran.ts_attribute.rx_ptr)
        for (t_pdu_down& d : rx.pdu_down_array) l1s_FreeBlock(&d.pdu_block);
      break;
    case L1S_MODE_NOT_STARTED:
      // No order has started layer 1: no cell to listen to, nothing to do in the
      // coming frames. They may be slept through (the first order posted cancels
      // the allowance, so L1S runs in the frame after it); the counter the sleeps
      // are measured against covers the allowance.
      s_l1s_Gl.SleepCounter = L1S_NOT_STARTED_ALLOWANCE;
      dpw0_1SetSleepTime(L1S_NOT_STARTED_ALLOWANCE);
      break;
    default:  // 5, 10, 16, 17, 40 and above 40: nothing
      break;
  }
}

// ---- Mode queue, step by step ------------------------------------------------------------------

// Step 3: preparation of a mode change.
void l1s_Prepare(u16 vp_Code, bool vp_Early) {
  // Cancels what would disturb the new mode: DSP DRX work, scheduled neighbour BCCH readings and
  // the orders waiting in queues 1 and 2. It runs again in each frame in which the order is tried,
  // so it must stay harmless when repeated. Three of the packet orders do nothing here while they
  // are early and are prepared only when their frame has come.
  switch (vp_Code) {
    case MP_pack_mode_idle_52_req:
    case MP_pack_mode_CCCH_req:
    case MP_pack_mode_transfer_req:
      if (vp_Early) return;
      [[fallthrough]];
    case MP_mode_null_req:
    case MP_mode_SDCCH_req:
    case MP_mode_TCH_req:
    case MP_pack_mode_ul_single_block_req:
    case MP_pack_mode_dl_single_block_req:
    case MP_mode_CCCH_req:
    case MP_mode_idle_req:
    case MP_pack_mode_PCCCH_req:
    case MP_pack_mode_idle_51_req:
    case MP_pack_mode_ctrl_ack_req:
      l1s1_16AbortDspDrxMode();
      // The neighbour readings are taken out of the schedule by setting their slots to L1S_NEVER.
      // Slot 8 is the one l1s58_14CheckHighPrioNcellQueue fills for pre-emptive orders. The
      // rebuild afterwards keeps the sleep time from still counting on the removed slots.
      if (s_l1s_Gl.ncell_BCCH_active) {
        switch (s_l1s_Gl.mode) {
          case L1S_MODE_NULL:
          case L1S_MODE_IDLE:
            s_l1s_Lo.idle.Sleep[3] = L1S_NEVER;
            break;
          case L1S_MODE_PACK_IDLE_51:
            s_l1s_Lo.idle.Sleep[3] = s_l1s_Lo.idle.Sleep[8] = L1S_NEVER;
            s_l1s_Lo.idle.Action = 70;
            break;
          case L1S_MODE_PACK_IDLE_52:
            s_l1s_Lo.pack_idle_52.Sleep[3] = s_l1s_Lo.pack_idle_52.Sleep[8] = L1S_NEVER;
            s_l1s_Lo.pack_idle_52.Action = 70;
            break;
          default:
            break;
        }
        l1s_RebuildMinSleep();
      }
      break;
    // Leaves the DSP and the neighbour schedule alone but still drops the orders in queues 1 and 2
    // below.
    case MP_CBCH_read_req:
      break;
    default:
      return;
  }
  // A transfer order during a running transfer with no quarter-bit offset is only a
  // reconfiguration, so the waiting neighbour orders stay valid and are kept.
  if (vp_Code == MP_pack_mode_transfer_req && s_l1s_Gl.mode == L1S_MODE_TRANSFER &&
      reinterpret_cast<const t_default*>(l1s_ModeQueueMsg())->exec_time.qb == 0)
    return;
  s_l1s_Gl.queue_idx[1] = 0;
  s_l1s_Gl.queue_idx[2] = 0;
}

// Step 4: the running TCH or packet transfer is driven to its stopped mode first.
// Returns true while the request must wait for that.
bool l1s_StopRunningMode(u16 vp_Code) {
  // The order stays in the queue while this returns true. Example for idle 52 during a transfer:
  // frame N sets TRANSFER_STOP, l1s_ModeWork stops the PDTCH in the same frame and sets
  // TRANSFER_STOPPED, and in N + 1 this returns false and the order is executed.
  const u8 v_Mode = s_l1s_Gl.mode;
  switch (vp_Code) {
    case MP_mode_CCCH_req:
    case MP_mode_idle_req:
    case MP_mode_null_req:
    case MP_pack_mode_idle_51_req:
    case MP_pack_mode_idle_52_req:
    case MP_pack_mode_transfer_req:
      if (l1s_InTch(v_Mode) && v_Mode != L1S_MODE_TCH_STOPPED) {
        // The stop is already under way; it must not be started a second time.
        if (v_Mode == L1S_MODE_TCH_STOP) return true;
        l1s8_2ModeIgnDspRead();
        l1s8_12StopDspFchSearch();
        // The entry sequence has not had its turn yet in this frame, so no stop command is sent
        // and the channel counts as stopped at once. The order still waits for the next frame.
        if (v_Mode == L1S_MODE_TCH_ENTRY) {
          s_l1s_Gl.mode = L1S_MODE_TCH_STOPPED;
          v_l1s_current_test_mode = 0;
        } else {
          // With a test loop running, the stop takes one frame more: TEST_LOOP_END in frame N,
          // TCH_STOP in N + 1, and the order is executed in N + 2. The early window of
          // l1s58_5CheckModeQueue allows for this.
          s_l1s_Gl.mode = s_l1s_Gl.TestMode ? L1S_MODE_TEST_LOOP_END : L1S_MODE_TCH_STOP;
        }
        return true;
      }
      break;
    default:
      break;
  }
  switch (vp_Code) {
    case MP_mode_idle_req:
    case MP_mode_null_req:
    case MP_mode_SDCCH_req:
    case MP_mode_TCH_req:
    case MP_pack_mode_idle_51_req:
    case MP_pack_mode_idle_52_req:
    case MP_pack_mode_CCCH_req:
    case MP_pack_mode_PCCCH_req:
      if (l1s_InTransfer(v_Mode)) {
        if (v_Mode == L1S_MODE_TRANSFER_STOP) return true;
        l1s8_2ModeIgnDspRead();
        l1s8_12StopDspFchSearch();
        s_l1s_Gl.mode = L1S_MODE_TRANSFER_STOP;
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

// In L1S_MODE_TCH_STOPPED the pending DSP reads were already disowned when l1s_StopRunningMode
// began the stop, so this is skipped there.
void l1s_IgnoreUnlessStopped() {
  if (s_l1s_Gl.mode != L1S_MODE_TCH_STOPPED) l1s8_2ModeIgnDspRead();
}

// Step 5: execution. Returns false while the request waits.
bool l1s_Execute(t_l1s_Header* m) {
  // The operation type decides how the message is cast, so each case must use the layout that
  // belongs to its code. Returning false leaves the order in the queue to be tried again in the
  // next frame. Returning true consumes it, also after a defence call, so a refused order is not
  // repeated.
  const u16 v_Code = m->s_FsmHeader.v_OperationType;
  const u8 v_Mode = s_l1s_Gl.mode;
  switch (v_Code) {
    case MP_mode_null_req:
      // Neighbour work still running is asked to stop and the order waits. This order carries no
      // time, so it can simply be tried again; orders with a time must also have that time moved
      // on.
      if (l1s_NeighbourActivity()) {
        l1s8_12StopDspFchSearch();
        return false;
      }
      l1s_IgnoreUnlessStopped();
      l1s1_21StopPlmnPowerReq();
      l1s0_1NullInit();
      l1s9_2SendMpModeChgCnf(MP_mode_null_cnf);
      return true;
    case MP_mode_idle_req:
      if (l1s_NeighbourActivity()) {
        l1s8_12StopDspFchSearch();
        return false;
      }
      // Leaving the access or a dedicated mode abandons its jobs: their results
      // still come and are only consumed (the idle rows would take an SDCCH
      // block or a dedicated neighbour sample for their own). Null and idle
      // have no jobs the idle sequencer does not own; mode 16 did it already.
      if (v_Mode != L1S_MODE_NULL && v_Mode != L1S_MODE_IDLE) l1s_IgnoreUnlessStopped();
      l1s1_3IdleInit(reinterpret_cast<const t_mode_idle_req*>(m));
      l1s9_2SendMpModeChgCnf(MP_mode_idle_cnf);
      return true;
    case MP_pack_mode_idle_51_req:
      if (l1s_NeighbourActivity()) {
        l1s8_12StopDspFchSearch();
        return false;
      }
      l1s11_3IdleInit(reinterpret_cast<const t_pack_mode_idle_51_req*>(m));
      l1s9_2SendMpModeChgCnf(MP_pack_mode_idle_51_cnf);
      return true;
    case MP_mode_CCCH_req: {
      auto* r = reinterpret_cast<t_mode_CCCH_req*>(m);
      if (l1s_NeighbourActivity()) {
        l1s8_12StopDspFchSearch();
        // Without this step the order's frame would be past at the next check and the order would
        // not be recognised as due.
        l1s_GsmTimePlusOne(r->gsm_time);
        return false;
      }
      // Coming from the access mode, the running DSP jobs and the power measurement are kept;
      // coming from a stopped TCH, the DSP reads have been disowned already.
      if (v_Mode != L1S_MODE_TCH_STOPPED && v_Mode != L1S_MODE_ACCESS) {
        l1s8_2ModeIgnDspRead();
        l1s1_21StopPlmnPowerReq();
      }
      l1s2_0FullCcchInit(r);
      l1s9_22SendMpModeCcchCnf();
      return true;
    }
    case MP_mode_SDCCH_req:
      l1s8_2ModeIgnDspRead();
      l1s8_1InitDedicated();
      l1s3_5SdcchInit(reinterpret_cast<const t_mode_SDCCH_req*>(m));
      s_l1s_Gl.mode = L1S_MODE_SDCCH_ORDERED;
      return true;
    case MP_mode_TCH_req: {
      auto* r = reinterpret_cast<const t_mode_TCH_req*>(m);
      l1s8_2ModeIgnDspRead();
      switch (r->config_action) {
        // Actions 0 and 1 take the AMR configuration from the order, 2 and 3 reuse the saved one.
        // Action 1 also clears the save flag, while 0 leaves it as it was; 2 sets it and 3 clears
        // it. The save flag is handed to the DSP later, when the TCH is stopped.
        case 0:
        case 1:
          v_l1s_load_amr_config = 0;
          std::memcpy(a_l1s_amr_config, r->amr_config, sizeof a_l1s_amr_config);
          if (r->config_action == 1) v_l1s_save_amr_config = 0;
          break;
        case 2:
          v_l1s_load_amr_config = 1;
          v_l1s_save_amr_config = 1;
          break;
        case 3:
          v_l1s_load_amr_config = 1;
          v_l1s_save_amr_config = 0;
          break;
        default:
          l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0508);
          return true;
      }
      // Taken before l1s4_19TestModeEnd is called, so it holds the test mode that was active when
      // the order arrived.
      v_l1s_current_test_mode = s_l1s_Gl.TestMode;
      if (s_l1s_Gl.TestMode) l1s4_19TestModeEnd();
      l1s8_1InitDedicated();
      l1s4_6TchInit(r);
      s_l1s_Gl.mode = L1S_MODE_TCH_ORDERED;
      return true;
    }
    case MP_HO_end_req:
      if (v_Mode < L1S_MODE_SDCCH) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0501);
        return true;
      }
      // With the type at 0, l1s_HandoverEnded can no longer report the end of the access, so the
      // channel is not switched a second time.
      s_l1s_Lo.ded.access_bursts.type = 0;
      l1s8_11InitHoEnd(reinterpret_cast<const t_HO_end_req*>(m)->ta);
      // On a TCH, bit 1 of channel_type selects half rate: types 2 and 3 give TCH_HR, types 0 and
      // 1 give TCH_FR. Below the TCH modes, on an SDCCH, the mode stays as it is.
      if (s_l1s_Gl.mode >= L1S_MODE_TCH_FR)
        s_l1s_Gl.mode = (s_l1s_Gl.chan_desc.channel_type & 2) ? L1S_MODE_TCH_HR : L1S_MODE_TCH_FR;
      return true;
    case MP_chan_mode_req: {
      if (v_Mode < L1S_MODE_TCH_FR) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0502);
        return true;
      }
      auto* r = reinterpret_cast<const t_chan_mode_req*>(m);
      l1s8_0HoppingInit(&r->ma);
      // Must come before chan_desc is overwritten in the next statement; afterwards the two modes
      // would always be equal and the type would always be 7.
      s_l1s_InitTch.TchType = r->chan_desc.mode == s_l1s_Gl.chan_desc.mode ? 7 : 8;
      s_l1s_Gl.chan_desc = r->chan_desc;
      v_l1s_load_amr_config = 0;
      v_l1s_save_amr_config = 0;
      std::memcpy(a_l1s_amr_config, r->amr_config, sizeof a_l1s_amr_config);
      // Channel mode 0 gives 2, modes 1 to 3 give 0, and modes from 4 upward give 1.
      s_l1s_InitTch.TchMode = s_l1s_Gl.chan_desc.mode >= 4 ? 1 : s_l1s_Gl.chan_desc.mode == 0 ? 2 : 0;
      l1s4_23SetDspSpeechCodec();
      dsp6_2CtrlChangeChannelMode(&s_l1s_InitTch);
      l1s9_1SendCnfMsg(MP_chan_mode_cnf);
      return true;
    }
    case MP_freq_redef_req: {
      if (v_Mode < L1S_MODE_SDCCH) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0503);
        return true;
      }
      auto* r = reinterpret_cast<const t_freq_redef_req*>(m);
      // The dedicated channel takes over the whole channel description; a packet transfer takes
      // only hopping parameters and band. Modes between the two ranges change nothing and are only
      // confirmed.
      if (v_Mode <= L1S_MODE_WAIT_HO_FR) {
        s_l1s_Gl.chan_desc = r->chan_desc;
        s_l1s_Gl.FreqBand = r->FreqBand;
        l1s8_0HoppingInit(&r->ma);
      } else if (v_Mode >= L1S_MODE_TRANSFER) {
        s_l1s_Lo.tran.pdtch_maio = r->ma.maio;
        s_l1s_Lo.tran.pdtch_hsn = r->ma.hsn;
        s_l1s_Gl.FreqBand = r->FreqBand;
        // The packet channel's allocation from a temporary block: the count, then the list.
        const u16 v_Count = r->ma.length <= L1_MA_MAX ? r->ma.length : L1_MA_MAX;
        // One entry more than the list, for the count in front: three frequencies need four u16, 8
        // bytes, with the first holding 3. The count has been limited to L1_MA_MAX, which bounds
        // both this size and the copy.
        auto* p_Block = static_cast<u16*>(RtkGetMemory(static_cast<u16>(sizeof(u16) * (1u + v_Count))));
        if (p_Block != nullptr) {
          p_Block[0] = v_Count;
          std::memcpy(p_Block + 1, r->ma.ma, sizeof(u16) * v_Count);
          l1s16_18HoppingInit(33, 1, p_Block);
          // l1s_FreeBlock needs the address of a void pointer, hence the copy. The block goes back
          // right after the hopping call, so this code relies on that call not keeping the
          // pointer.
          void* p = p_Block;
          l1s_FreeBlock(&p);
        }
      }
      l1s9_1SendCnfMsg(MP_freq_redef_cnf);
      return true;
    }
    case MP_ciphering_req: {
      if (v_Mode < L1S_MODE_SDCCH) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0504);
        return true;
      }
      auto* r = reinterpret_cast<const t_ciphering_req*>(m);
      s_l1s_Gl.ciphering = r->ciphering;
      s_l1s_CipherInit.CipheringFlag = static_cast<u8>(r->ciphering.ciphermode);
      // When ciphering is switched off, the key field of the shared structure is not written and
      // keeps its former bytes; the flag of 0 tells the DSP the mode.
      if (r->ciphering.ciphermode != 0)
        std::memcpy(s_l1s_CipherInit.CipherKey, r->ciphering.cipherkey, sizeof s_l1s_CipherInit.CipherKey);
      // The frame numbers are those of the current frame, because l1s56_0NewFrame has already run
      // in this interrupt.
      s_l1s_CipherInit.T1 = s_l1s_Gl.t1;
      s_l1s_CipherInit.T2 = s_l1s_Gl.t2;
      s_l1s_CipherInit.T3 = s_l1s_Gl.t3;
      dsp7_8CtrlCipherInit(&s_l1s_CipherInit);
      l1s9_1SendCnfMsg(MP_ciphering_cnf);
      return true;
    }
    case MP_mod_sysinfo_req: {
      if (v_Mode < L1S_MODE_SDCCH) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0505);
        return true;
      }
      auto* r = reinterpret_cast<const t_mod_sysinfo_req*>(m);
      // 255 means that the radio link counter is not changed. Any other value sets both the limit
      // and the running counter, so counting starts afresh.
      if (r->rlc != 255) {
        s_l1s_Lo.ded.rlc_act = r->rlc;
        s_l1s_Lo.ded.rlc = r->rlc;
      }
      s_l1s_Gl.chan_desc.pwrc = r->pwrc;
      // The comparison needs the old DTX setting, so the new one is stored only afterwards. The
      // DSP is told only on a TCH and only when the setting really changes.
      if (v_Mode >= L1S_MODE_TCH_FR && r->dtx != s_l1s_Gl.chan_desc.dtx) dsp7_1CtrlUseDtx(r->dtx != 0);
      s_l1s_Gl.chan_desc.dtx = r->dtx;
      l1s9_1SendCnfMsg(MP_mod_sysinfo_cnf);
      return true;
    }
    case MP_test_req: {
      if (v_Mode < L1S_MODE_SDCCH) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0506);
        return true;
      }
      if (v_Mode != L1S_MODE_TCH_FR && v_Mode != L1S_MODE_TCH_HR && v_Mode != L1S_MODE_WAIT_TCH_HR)
        l1s_Defense(DIN_NON_BLOCKING_ERROR, 0x133A0507);
      v_l1s_load_amr_config = 1;
      v_l1s_save_amr_config = 0;
      const u16 v_Test = reinterpret_cast<const t_test_req*>(m)->test_mode;
      if ((v_Mode == L1S_MODE_TCH_FR && v_Test <= 6) || (v_Mode == L1S_MODE_TCH_HR && v_Test <= 9)) {
        if (v_Test == 0) {
          l1s4_19TestModeEnd();
        } else if (s_l1s_Gl.TestMode == 0) {
          s_l1s_Gl.TestMode = static_cast<u8>(v_Test);
          s_l1s_InitTch.TestMode = static_cast<u8>(v_Test);
          dsp6_0CtrlStartTch(&s_l1s_InitTch);
        }
      } else if (v_Mode >= L1S_MODE_TCH_FR) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0508);
        return true;
      }
      l1s9_1SendCnfMsg(MP_test_cnf);
      return true;
    }
    case MP_new_BA_req: {
      auto* r = reinterpret_cast<const t_new_ba_req*>(m);
      // The dedicated range must be tested first, because those modes are not told apart by the
      // lower bound of the packet test alone.
      if (v_Mode >= L1S_MODE_SDCCH && v_Mode <= L1S_MODE_WAIT_HO_FR)
        l1s8_4UpdBaDed(r);
      else if (v_Mode >= L1S_MODE_PACK_IDLE_51)
        l1s8_15GprsUpdBaGprs(r);
      else
        l1s8_3UpdBaIdle(r);
      // An empty list leaves no neighbours to measure, so ba_len = 0 sets the flag to 1 and any
      // other length resets it to 0.
      if (v_Mode >= L1S_MODE_TCH_FR && v_Mode <= L1S_MODE_WAIT_HO_FR)
        s_l1s_Lo.ded.pwr_meas_end_rep_period = r->ba_len == 0 ? 1 : 0;
      l1s9_1SendCnfMsg(MP_new_BA_cnf);
      return true;
    }
    case MP_CBCH_read_req:
      l1s1_21StopPlmnPowerReq();
      if (v_Mode == L1S_MODE_PACK_IDLE_51)
        l1s11_5IdleCbchRead(reinterpret_cast<const t_CBCH_read_req*>(m));
      else
        l1s1_5IdleCbchRead(reinterpret_cast<const t_CBCH_read_req*>(m));
      l1s9_1SendCnfMsg(MP_CBCH_read_cnf);
      return true;
    case MP_CBCH_skip_stop_req:
      if (v_Mode == L1S_MODE_PACK_IDLE_51)
        l1s11_6IdleCbchSkipStop(reinterpret_cast<const t_CBCH_skip_stop_req*>(m));
      else
        l1s1_6IdleCbchSkipStop(reinterpret_cast<const t_CBCH_skip_stop_req*>(m));
      l1s9_1SendCnfMsg(MP_CBCH_skip_stop_cnf);
      return true;
    case MP_stop_rach_req:
      l1s2_7OnStopRachReq();
      return true;
    case MP_sysinfo_dec_req: {
      t_IDLE_local& idle = s_l1s_Lo.idle;
      if (idle.Action >= 27 && idle.Action <= 30) {
        idle.Burst = 0;
        // OldSleepCounter - SleepCounter is the number of frames since the schedule was built.
        // Example: 100 - 60 = 40 elapsed frames reach Sleep[4] = 40, so the measurement report is
        // sent now and its slot moves on by one period. Otherwise the interrupted action could
        // swallow a report that was due.
        if (idle.OldSleepCounter - s_l1s_Gl.SleepCounter >= idle.Sleep[4]) {
          l1s9_11SendMpMeasInd();
          idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
        }
        l1s8_6CheckNcellQueue();
      }
      l1s1_2IdleSetBcch(&reinterpret_cast<const t_sysinfo_dec_req*>(m)->sys_data);
      if (s_l1s_Gl.SleepCounter > 0) l1s1_0IdleBuildMinSleepTime();
      l1s9_1SendCnfMsg(MP_sysinfo_dec_cnf);
      return true;
    }
    case MP_pack_mode_idle_52_req:
      // Unlike the idle 51 order, this one does not wait for neighbour work to end, so the search
      // is stopped and its flag cleared on the spot.
      l1s_StopFchSearchNow();
      l1s8_2ModeIgnDspRead();
      l1s12_21StopPlmnPowerReq();
      l1s12_3IdleInit(reinterpret_cast<const t_pack_mode_idle_52_req*>(m));
      return true;
    case MP_pack_mode_CCCH_req:
    case MP_pack_mode_ctrl_ack_req: {
      if (l1s_NeighbourActivity()) {
        l1s8_12StopDspFchSearch();
        auto* r = reinterpret_cast<t_default*>(m);
        // The order is put off by one frame, so its execution frame has to move with it, from
        // 42431 to 0 at the wrap. The CCCH order also carries a GSM time, which must stay in step.
        r->exec_time.tdma_frame = static_cast<u16>((r->exec_time.tdma_frame + 1) % L1S_FN_MOD);
        if (v_Code == MP_pack_mode_CCCH_req) l1s_GsmTimePlusOne(reinterpret_cast<t_pack_mode_CCCH_req*>(m)->gsm_time);
        return false;
      }
      if (v_Code == MP_pack_mode_CCCH_req) {
        if (v_Mode != L1S_MODE_TCH_STOPPED && v_Mode != L1S_MODE_PACK_CCCH_2) {
          l1s8_2ModeIgnDspRead();
          l1s1_21StopPlmnPowerReq();
        }
        l1s14_0PackFullCcchInit(m);
        l1s9_27SendMpPackModeCcchCnf();
      } else {
        l1s_IgnoreUnlessStopped();
        l1s13_41PackCtrlAckInit(m);
      }
      return true;
    }
    case MP_pack_mode_PCCCH_req:
      if (l1s_NeighbourActivity()) {
        l1s8_12StopDspFchSearch();
        l1s_GsmTimePlusOne(reinterpret_cast<t_def_gsm*>(m)->gsm_time);
        return false;
      }
      l1s_IgnoreUnlessStopped();
      l1s13_0PackFullPccchInit(m);
      return true;
    case MP_pack_mode_transfer_req:
      // Recorded before the mode changes, because the transfer initialisation runs later, when the
      // former mode can no longer be read from s_l1s_Gl.
      s_l1s_Lo.tran.last_mode = v_Mode;
      if (v_Mode == L1S_MODE_TRANSFER && reinterpret_cast<const t_default*>(m)->exec_time.qb == 0) {
        s_l1s_Gl.mode = L1S_MODE_TRANSFER_REORDERED;
      } else {
        s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;
        l1s_StopFchSearchNow();
        for (u32 c = 0x4C; c <= 0x4F; ++c) l1s10_4IgnoreDspRead(c);
        for (u32 c = 0x72; c <= 0x76; ++c) l1s10_4IgnoreDspRead(c);
      }
      return true;
    case MP_pack_test_req: {
      if (v_Mode != L1S_MODE_TRANSFER) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0507);
        return true;
      }
      u16 v_First;
      // The value is the first u16 behind the header. It is copied bytewise, which does not depend
      // on the alignment or type of the message body.
      std::memcpy(&v_First, reinterpret_cast<const u8*>(m) + sizeof(t_l1s_Header), sizeof v_First);
      s_l1s_Gl.TestMode = static_cast<u8>(v_First);
      // The uplink sequence is chosen through this pointer, so the change works on a running
      // transfer without a mode change: test mode 0 brings back the normal sequence.
      pf_transfer_ul = s_l1s_Gl.TestMode != 0 ? l1s15_44DynamicTestSeq : l1s15_5DynamicSeq;
      l1s9_1SendCnfMsg(MP_pack_test_cnf);
      return true;
    }
    default:
      // Takes the codes that l1s_When accepts but that have no case above, such as the PDCH
      // release; they are always consumed.
      l1s8_16GprsModeQueueMessage(m);
      return true;
  }
}
}  // namespace

// The code is split into its four bytes for the trace before the general defence is called, so the
// trace call does not depend on that handler returning: 0x133A0508 is passed on as 0x13, 0x3A,
// 0x05, 0x08.
void l1s_Defense(u8 vp_Type, u32 vp_Code) {
  l1t0_10Defense(static_cast<u8>(vp_Code >> 24), static_cast<u8>(vp_Code >> 16), static_cast<u8>(vp_Code >> 8),
                 static_cast<u8>(vp_Code));
  din3_0GeneralDefense(vp_Type, vp_Code);
}

void l1s58_9TdmaInterrupt() {
  t_l1s_Dbg& d = s_l1s_Dbg;
  // The timer restarts in each frame, so a run over the frame border has to be corrected: entry
  // 19,900 and exit 300 give 300 + 20,000 - 19,900 = 400 ticks. Only one restart can be corrected;
  // a run longer than a frame would read too short.
  d.FI_L1_Entry = l1s_FrameTimer();
  if (d.FI_L1_Entry > d.FI_L1_MaxEntry) {
    d.FI_L1_MaxEntry = d.FI_L1_Entry;
    d.Dbg1 = static_cast<s32>(d.FI_L1_Entry);
  }
  l1s58_8ControlLoop();
  d.FI_L1_Exit = l1s_FrameTimer();
  if (d.FI_L1_Exit > d.FI_L1_MaxExit) {
    d.FI_L1_MaxExit = d.FI_L1_Exit;
    d.Dbg2 = static_cast<s32>(d.FI_L1_Exit);
  }
  // The work takes no time of its own here: equal readings are an empty span, not a whole frame.
  d.FI_L1_Length =
      d.FI_L1_Exit >= d.FI_L1_Entry ? d.FI_L1_Exit - d.FI_L1_Entry : d.FI_L1_Exit + L1S_TICKS_PER_FRAME - d.FI_L1_Entry;
  if (d.FI_L1_Length > d.FI_L1_MaxLength) {
    d.FI_L1_MaxLength = d.FI_L1_Length;
    d.Dbg3 = static_cast<s32>(d.FI_L1_Length);
  }
}

// The order of the steps matters. The frame counters come first because the checks below compare
// against them. The mode queue is checked before the mode work, so that an order takes effect in
// its own frame. dsp0_3Send comes last, after the steps that give commands to the DSP.
void l1s58_8ControlLoop() {
  if (RachFlagCount != 0) --RachFlagCount;
  l1s56_0NewFrame();
  l1t0_1PlayBackFi(static_cast<u32>(s_l1s_Gl.fn));
  l1s9_46CheckTempMeasQueue();
  l1s16_28UpdateMode();
  l1s59_18CheckQueues();
  l1s58_5CheckModeQueue();
  s_l1s_Gl.ncell_SCH_active = 0;
  s_l1s_Gl.ncell_BCCH_active = 0;
  l1s_ModeWork();
  l1s58_10CheckWraparound();
  dsp0_3Send();
}

// At most one order is pending, and it stays in the queue until l1s_Execute reports it done. The
// path is: is it due, preparation, stop of the running mode, execution. An order may leave at any
// of these points and starts again from the top in the next frame.
void l1s58_5CheckModeQueue() {
  if (s_l1s_Gl.queue_idx[0] == 0) return;
  t_l1s_Header* m = l1s_ModeQueueMsg();
  const u16 v_Code = m->s_FsmHeader.v_OperationType;
  const u8 v_Mode = s_l1s_Gl.mode;
  bool v_Exact = true, v_Early = false;
  switch (l1s_When(v_Code)) {
    case L1S_AT_ONCE:
      break;
    case L1S_AT_GSM_TIME:
      v_Exact = l1s_GsmTimeReached(reinterpret_cast<const t_def_gsm*>(m)->gsm_time);
      break;
    case L1S_AT_FRAME: {
      const u16 v_Frame = reinterpret_cast<const t_default*>(m)->exec_time.tdma_frame;
      // Written again in each frame in which the transfer order waits, so the DSP side knows the
      // coming start. During a running transfer the value is left alone.
      if (v_Code == MP_pack_mode_transfer_req && v_Mode != L1S_MODE_TRANSFER) v_dsp_NextPdtchExecTime = v_Frame;
      v_Exact = l1s_FrameReached(v_Frame);
      if (v_Exact) break;
      // Frames still to go, modulo 42432: now 42430, ordered 1 gives 3.
      const u32 v_Ahead = (v_Frame + L1S_FN_MOD - s_l1s_Gl.fn_mod42432) % L1S_FN_MOD;
      const bool v_InTransfer = l1s_InTransfer(v_Mode);
      const bool v_InTch = v_Mode >= L1S_MODE_TCH_FR && v_Mode <= L1S_MODE_TCH_STOPPED;
      // A stop takes one frame, so it is started one frame ahead; the mode is then already stopped
      // when the order's own frame comes.
      if (v_InTransfer && (v_Code == MP_mode_SDCCH_req || v_Code == MP_mode_TCH_req ||
                           v_Code == MP_pack_mode_CCCH_req || v_Code == MP_pack_mode_idle_52_req))
        v_Early = v_Ahead == 1;
      if (v_InTch && (v_Code == MP_pack_mode_CCCH_req || v_Code == MP_pack_mode_idle_52_req ||
                      v_Code == MP_pack_mode_transfer_req))
        v_Early = s_l1s_Gl.TestMode ? v_Ahead <= 2 : v_Ahead == 1;
      break;
    }
    case L1S_NOT_A_MODE_ORDER:
      l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0500);
      return;
  }
  if (!v_Exact) {
    // No sleep until it executes (the GSM-time orders of the other family excepted).
    const bool v_NoAwake = v_Code == MP_freq_redef_req || v_Code == MP_pack_update_PCCCH_req;
    const bool v_Gsm = !v_NoAwake && v_Code != MP_pack_mode_PCCCH_req;
    const bool v_Gprs = !v_NoAwake && v_Code != MP_mode_CCCH_req;
    // Set again in each frame in which the order waits, so the idle sequencer cannot go to sleep
    // past the execution frame. The CCCH order does this only in null and idle, the PCCCH order
    // only in packet idle, and the two excepted codes in none of them.
    if ((v_Mode == L1S_MODE_NULL || v_Mode == L1S_MODE_IDLE) && v_Gsm) s_l1s_Lo.idle.AwakeCounter = 3;
    if (v_Mode == L1S_MODE_PACK_IDLE_51 && v_Gprs) s_l1s_Lo.idle.AwakeCounter = 3;
    if (v_Mode == L1S_MODE_PACK_IDLE_52 && v_Gprs) s_l1s_Lo.pack_idle_52.AwakeCounter = 3;
    if (!v_Early) return;
  }
  l1s_Prepare(v_Code, v_Early);
  if (l1s_StopRunningMode(v_Code)) return;
  if (!v_Exact) return;  // taken early: only the stop was started
  if (l1s_Execute(m)) l1s_Consume();
}

// Returns true only when the order was given slot 8 of an idle schedule. False covers an empty
// queue, a refused order and the transfer mode, where the order is handed over through
// ncell_queue_var instead.
bool l1s58_14CheckHighPrioNcellQueue() {
  if (s_l1s_Gl.queue_idx[2] == 0) return false;
  auto* m = static_cast<t_l1s_Header*>(l1s_HighPrioQueueMsg());
  s_l1s_Gl.high_prio_ncell_msg = reinterpret_cast<t_l1s_NcellOrder*>(m);
  // Cleared before the checks, so a refused order is not looked at again in the next frame.
  s_l1s_Gl.queue_idx[2] = 0;
  const u16 v_Code = m->s_FsmHeader.v_OperationType;
  const t_default* r = reinterpret_cast<const t_default*>(m);
  // Distance to the execution frame, corrected across the wrap: ordered 5, now 42430 gives -42425,
  // plus 42432 makes 7. An order that is already late therefore appears very far ahead; one frame
  // late gives 42431.
  s32 d = static_cast<s32>(r->exec_time.tdma_frame) - s_l1s_Gl.fn_mod42432;
  if (d < 0) d += L1S_FN_MOD;
  const u8 v_Mode = s_l1s_Gl.mode;
  s16* p_Slot;
  if (v_Mode == L1S_MODE_PACK_IDLE_52 || v_Mode == L1S_MODE_PACK_PCCCH || v_Mode == L1S_MODE_PACK_CTRL_ACK) {
    t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
    // Slots count from the moment the schedule was built, so the frames elapsed since then are
    // added: 7 frames ahead with 100 - 60 = 40 elapsed gives slot value 47.
    s32 v_Sleep = d + p.OldSleepCounter - s_l1s_Gl.SleepCounter;
    if (v_Code == MP_pack_power_req) {
      if (v_Mode == L1S_MODE_PACK_CTRL_ACK) {
        l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0E01);
        return false;
      }
      l1s_TakePackPowerReq(m);
      p.HighNeighAction = 57;
    } else if (v_Code == MP_pack_rx_BCCH_req) {
      p.ext_bcch = l1s_PackRxBcchExt(m);
      p.HighNeighAction = 64;
    } else {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0E03);
      return false;
    }
    p_Slot = &p.Sleep[8];
    *p_Slot = static_cast<s16>(v_Sleep);
  } else if (v_Mode == L1S_MODE_TRANSFER) {
    // Also catches late orders, because a missed frame shows up as a distance close to 42432.
    if (d > 510) {
      l1s9_26SendMpPackErrorInd(11);
      return false;
    }
    if (v_Code != MP_pack_rx_BCCH_req) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0E04);
      return false;
    }
    t_ncell_queue_var& q = s_l1s_Lo.tran.ncell_queue_var;
    q.bcch_act_fn = r->exec_time.tdma_frame;
    q.bcch_act_qb = r->exec_time.qb;
    // A reading due in this frame or the next becomes active at once; a later one waits in the due
    // state for the transfer sequence.
    q.bcch_state = d == 0 || d == 1 ? L1S_BCCH_ACT : L1S_BCCH_DUE;
    if (d == 0) q.bcch_frame_cntr = 6;
    l1s_PackRxBcchTarget(m, &q.tsc, &q.agc, &q.arfcn);
    // The band follows from the channel number, with bit 15 deciding first: 0x8258 gives 8, 600
    // gives 4, 200 gives 16, and all others, such as 20 or 975, give 2.
    q.freqband = (q.arfcn & 0x8000)                   ? 8
                 : (q.arfcn >= 512 && q.arfcn <= 885) ? 4
                 : (q.arfcn >= 128 && q.arfcn <= 251) ? 16
                                                      : 2;
    return false;
  } else {
    t_IDLE_local& i = s_l1s_Lo.idle;
    s32 v_Sleep = d;
    // Only the idle 51 schedule adds the elapsed frames here; in the remaining modes the slot
    // takes the plain distance.
    if (v_Mode == L1S_MODE_PACK_IDLE_51) v_Sleep += i.OldSleepCounter - s_l1s_Gl.SleepCounter;
    if (v_Code != MP_pack_rx_BCCH_req) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x133A0E05);
      return false;
    }
    i.ext_bcch = l1s_PackRxBcchExt(m);
    p_Slot = &i.Sleep[8];
    *p_Slot = static_cast<s16>(v_Sleep);
  }
  // Zero means there is no frame left to prepare the reading. Late orders end here too: a distance
  // of 42431 becomes -23105 in the s16 slot. The error is reported and the slot is taken out of
  // the schedule, but the result is still true because the slot was written.
  if (*p_Slot <= 0) {
    l1s9_26SendMpPackErrorInd(11);
    *p_Slot = L1S_NEVER;
  }
  return true;
}

// ---- The queues' orders --------------------------------------------------------------------------
namespace {
// A pre-emptive neighbour BCCH order (queue 2).
struct alignas(4) t_l1s_PackRxBcchReq {
  // The structure is laid over the raw queue buffer, so the order and types of its fields must
  // match what the sender of the order writes.
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_agc_arfcn agc_arfcn;
  u16 tsc;
  u8 ext_bcch;
};
}  // namespace

// Points straight into the queue's buffer and does not tell whether an order is there; the caller
// must test queue_idx[0] first and must not release the pointer.
t_l1s_Header* l1s_ModeQueueMsg() { return reinterpret_cast<t_l1s_Header*>(s_l1s_Fifo[L1_QUEUE_MODE].buf); }
t_l1s_Header* l1s_HighPrioQueueMsg() {
  return reinterpret_cast<t_l1s_Header*>(s_l1s_Fifo[L1_QUEUE_PREEMPTIVE_NCELL].buf);
}

void l1s_TakePackPowerReq(t_l1s_Header* pp_Req) {
  const auto* r = reinterpret_cast<const t_power_req*>(pp_Req);
  s_l1s_Lo.pack_idle_52.p_meas_list = r->agc_arfcn;
  // One confirmation message is obtained and then reused as long as PowerCnfMsgUsed is set. If
  // none can be obtained the flag stays 0, so the next power order tries again.
  if (!s_l1s_Gl.PowerCnfMsgUsed) {
    s_l1s_Gl.PowerCnfMsg = l1s59_0MsgInit(MP_pack_power_cnf);
    if (s_l1s_Gl.PowerCnfMsg != nullptr) s_l1s_Gl.PowerCnfMsgUsed = 1;
  }
  // The confirmation carries the message id of the latest order, also when the message itself was
  // obtained for an earlier one.
  if (s_l1s_Gl.PowerCnfMsg != nullptr)
    static_cast<t_l1s_Header*>(s_l1s_Gl.PowerCnfMsg)->v_message_id = pp_Req->v_message_id;
}

u8 l1s_PackRxBcchExt(const t_l1s_Header* pp_Req) {
  return reinterpret_cast<const t_l1s_PackRxBcchReq*>(pp_Req)->ext_bcch;
}

// Used in transfer mode, where the target goes into ncell_queue_var and no idle schedule slot is
// involved. All three outputs are written without a check, so none of the pointers may be null.
void l1s_PackRxBcchTarget(const t_l1s_Header* pp_Req, u8* pp_Tsc, s16* pp_Agc, u16* pp_Arfcn) {
  const auto* r = reinterpret_cast<const t_l1s_PackRxBcchReq*>(pp_Req);
  *pp_Tsc = static_cast<u8>(r->tsc);
  *pp_Agc = r->agc_arfcn.agc;
  *pp_Arfcn = r->agc_arfcn.arfcn;
}
