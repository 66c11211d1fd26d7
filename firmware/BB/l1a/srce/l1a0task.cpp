// The layer-1 task L1A: its start, the receive loop with the request ring, the
// acceptance checks, the dispatch of the GSM and GPRS primitives, the held
// requests on timers 1 to 6 and the senders towards RR, LAPDm, the MAC and the
// environment manager.
#include <cstring>

#include "bai.h"
#include "basictypes.h"
#include "din0init.h"
#include "din3def.h"
#include "dinhw.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "ha2d.h"
#include "hw.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "l1t.h"
#include "rtkgener.h"

// Runs layer 1's task as an endless loop in which a turn either takes one parked request or
// receives one object from the kernel. Requests of other processes and expired holds go through a
// ring and are handled while no confirmation is awaited (v_l1a_WaitMsg at 0); messages of L1S
// bypass the ring and are handled on arrival. Handling means a check against the mode, the GSM
// dispatch, the GPRS dispatch, the sequencer control and the release of the message. Confirmations
// from L1S set the mode and clear the wait, which opens the ring again. A handler that needs a
// message after its turn must take its own link on it.
t_OperationType v_l1a_WaitMsg = 0;
u16 v_l1a_RefTime = 0;
u8 v_l1a_OldMode = 0, v_l1a_PreviousMode = 0;
u16 v_l1a_LastRRMsg = 0;
// Equal read and write indices mean an empty ring, so one slot stays unused and at most nine
// requests wait.
Msg_t* pl_l1a_SavedMsg[L1A_RING_SIZE];
u8 vl_l1a_ReadRRMIdx = 0, vl_l1a_WriteRRMIdx = 0;
// This pointer, p_l1a_HoMsg and the p_In of the timer slots stand for one link each on a held
// message; whoever withdraws the hold frees that link and clears the pointer.
Msg_t* p_l1a_FreqRedef = nullptr;
Msg_t* p_l1a_HoMsg = nullptr;
bool v_l1a_HoStartTimeExpired = false;
// This and p_l1a_RRMessage each hold a link of their own, even when both point to the same power
// request.
Msg_t* p_l1a_PhPowerReq = nullptr;
Msg_t* p_l1a_RRMessage = nullptr;
u8 v_l1a_NbPowerReq, v_l1a_FirstSynchronisation, v_l1a_FreqRedefAndReestab, v_l1a_SecondChanDesc;
u16 v_l1a_QbOffset;
t_l1a_TimerListCtx s_l1a_TimerListCtx;
t_l1a_Dbg s_l1a_Dbg;
t_l1a_FastPwrReq s_l1a_FastPwrReq;

namespace {
constexpr u8 L1A_TASK = 1;
constexpr u8 L1A_PROCESS = 0, L1A_RR = 3, L1A_LAPDM = 1, L1A_MAC = 2, L1A_ENV = 10;
constexpr u16 L1A_TRACE_FROM_L1S = 0x0004, L1A_TRACE_OTHER_IN = 0x0010, L1A_TRACE_OUT = 0x0020,
              L1A_TRACE_TIMER = 0x0200;
constexpr u8 L1A_REC_TIMER = 5;
constexpr u32 L1A_INTC_FRAME_LEVEL_REG = 0xFFFF8112;  // bits 10-8: the frame interrupt's level

// The high byte of an operation type tells the process that a primitive belongs to, so one
// comparison separates results of L1S from requests.
bool l1a_FromL1s(t_OperationType vp_Op) { return (vp_Op >> 8) == L1S_PROCESS; }
// The confirmations handled below set the modes: 0 null, 1 after PH_IS_BCCH_REQ, 2 idle, 3 CCCH, 4
// dedicated, 5 packet idle, 6 packet access, 7 transfer. From 5 up the GPRS handlers take the
// primitives that both families share.
bool l1a_GprsMode() { return v_l1a_Mode >= 5; }

// Splits the code into its four bytes for the trace: 0x1B000202 is traced as 0x1B, 0x00, 0x02,
// 0x02. The trace comes before the general defence, so the code is recorded whatever the defence
// does next.
void l1a_Defense(u8 vp_Type, u32 vp_Code) {
  l1t0_10Defense(static_cast<u8>(vp_Code >> 24), static_cast<u8>(vp_Code >> 16), static_cast<u8>(vp_Code >> 8),
                 static_cast<u8>(vp_Code));
  din3_0GeneralDefense(vp_Type, vp_Code);
}

void l1a_Record(const Msg_t* pp_Msg) { l1t0_12PlayBackMessage(&pp_Msg->Header); }

// Gives up one link. The release gets the address of a local copy, so the caller's own pointer is
// unchanged and a slot that held the message must be cleared separately.
void l1a_Free(Msg_t* pp_Msg) {
  void* p = pp_Msg;
  l1s_FreeBlock(&p);
}

// Holds the frame interrupt off: the controller's level raised above the
// frame interrupt's (all interrupts masked for the write). Returns the saved level.
u8 l1a_HoldFrameInterrupt() {
  // The level found here must go back through l1a_ReleaseFrameInterrupt, or the frame interrupt
  // stays held off.
  const u8 v_Saved = hw_read8(DIN_INTC_IMR);
  const u8 v_Frame = static_cast<u8>((hw_read16(L1A_INTC_FRAME_LEVEL_REG) >> 8) & 0x7);
  // The level is only ever raised: with the frame interrupt at 5, a mask of 0 becomes 6, while a
  // mask of 7 already holds it off and stays.
  if (v_Saved <= v_Frame) {
    const t_RtkStatusWord s = mc_rtk_save_disable_all_int();
    hw_write8(DIN_INTC_IMR, static_cast<u8>(v_Frame + 1));
    mc_rtk_restore_all_int(s);
  }
  return v_Saved;
}
void l1a_ReleaseFrameInterrupt(u8 vp_Saved) {
  const t_RtkStatusWord s = mc_rtk_save_disable_all_int();
  hw_write8(DIN_INTC_IMR, vp_Saved);
  mc_rtk_restore_all_int(s);
}

// The serving-cell time from L1S's frame counter (with the frames a sleep passed over).
void l1a_RefreshServCellTime() {
  // The frame counter and the count of slept frames belong together; a frame interrupt between the
  // two reads could change one of them and give a wrong time.
  const u8 v_Saved = l1a_HoldFrameInterrupt();
  u32 v_Frame = s_l1s_Gl.fn_mod42432;
  // A count of 1 is not added, any other is. The sum can pass the end of the cycle, hence the
  // modulo on the next line: 42430 plus 5 gives 42435, which is frame 3 of a cycle of 42432.
  if (v_dpw_FrameInterruptInSleep != 1) v_Frame += v_dpw_FrameInterruptInSleep;
  l1a6_5NewServCellTime(static_cast<u16>(v_Frame % L1_FN_MOD), 0);
  l1a_ReleaseFrameInterrupt(v_Saved);
}

// Called on the confirmations that change the mode. Clearing the wait here lets the next turn take
// the ring's oldest request, which is then checked against the new mode.
void l1a_SetMode(u8 vp_Mode) {
  v_l1a_OldMode = v_l1a_Mode;
  v_l1a_Mode = vp_Mode;
  v_l1a_WaitMsg = 0;
  // Out of the dedicated mode no traffic channel takes a melody's audio path over any more:
  // the pending hand-over is given up, so a tone stop waiting for it goes on.
  if (vp_Mode != 4) DSP6_10AbandonMelodyHandover();
}

// Gives up the packet requests held on timers 3 to 6 and the repeat allocation. A held transfer or
// uplink single block is also answered to the MAC with a rejection; the other two timer holds end
// silently.
void l1a_StopGprsHolds() {
  l1a7_2StopPackIdle52Timer();
  l1a7_3StopPackTransferTimer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  l1a8_34DeleteRepeatAllocCnf();
}

// A link on the message kept in `pp_Slot` (a link kept there before is given up).
void l1a_KeepLink(Msg_t** pp_Slot, Msg_t* pp_Msg) {
  // The earlier link is given up before the new one is taken. The added link keeps the message
  // alive when l1a_Handle frees its own at the end of the turn.
  void* p = *pp_Slot;
  l1s_FreeBlock(&p);
  RtkLinkMemory(pp_Msg);
  *pp_Slot = pp_Msg;
}
void l1a_DropLink(Msg_t** pp_Slot) {
  void* p = *pp_Slot;
  l1s_FreeBlock(&p);
  *pp_Slot = nullptr;
}

void l1a_NextEvent() {
  s_l1a_Dbg.EventCounter = static_cast<u8>(s_l1a_Dbg.EventCounter >= 9 ? 0 : s_l1a_Dbg.EventCounter + 1);
}

// Called at the end of both dispatchers. Results of L1S leave the value alone, so a confirmation
// can still be matched with the request that led to it; PH_PACK_REESTAB_REQ relies on this.
void l1a_RecordLastRRMsg(t_OperationType vp_Op) {
  if (!l1a_FromL1s(vp_Op)) v_l1a_LastRRMsg = vp_Op;
}

// ---- Acceptance tables -------------------------------------------------------------------------
constexpr u8 M(u8 m) { return static_cast<u8>(1u << m); }
// The eight modes 0 to 7 fill the byte: ALL_BUT(3) is 0xF7.
constexpr u8 ALL_BUT(u8 m) { return static_cast<u8>(0xFF & ~M(m)); }
// An error indication is looked up by this base plus its error number instead of its operation
// type, so each error can have its own modes: error 9 has the key 0x7B09.
constexpr u16 L1A_ERR_KEY = 0x7B00;  // MP_error_ind / MP_pack_error_ind keyed by their error

// One row of an acceptance table. Modes are bits, so M(2) | M(5) is 0x24. A primitive without a
// row is accepted by that table in every mode, so a new primitive bound to certain modes needs a
// row.
struct t_l1a_Rule {
  u16 v_Code;
  u8 v_Modes;  // bit m set: allowed in mode m
  u32 v_Error;
};

// Rows that share a mode condition mostly share an error code. For example PH_HO_END_REQ has the
// mask 0x10, so in mode 2 (bit 0x04) it is refused with 0x1B000006.
constexpr t_l1a_Rule a_l1a_GsmRules[] = {
    {L1A_ERR_KEY + 9, M(0) | M(1), 0x1B000001},
    {PH_SMSCB_READ_REQ, M(2) | M(5), 0x1B000002},
    {PH_SMSCB_STOP_REQ, M(2) | M(5), 0x1B000002},
    {PH_SMSCB_SKIP_REQ, M(2) | M(5), 0x1B000002},
    {MP_CBCH_read_cnf, M(2) | M(5), 0x1B000002},
    {MP_CBCH_skip_stop_cnf, M(2) | M(5), 0x1B000002},
    {MP_rx_CBCH_ind, M(2) | M(5), 0x1B000002},
    {PH_SYS_DECODE_REQ, M(2), 0x1B000003},
    {MP_paging_mode_ind, M(2) | M(5), 0x1B000004},
    {PH_STOP_RACH_REQ, M(3) | M(6), 0x1B000005},
    {MP_stop_rach_cnf, M(3) | M(6), 0x1B000005},
    {PH_HO_END_REQ, M(4), 0x1B000006},
    {PH_REESTAB_REQ, M(4), 0x1B000006},
    {PH_MOD_SYSINFO_REQ, M(4), 0x1B000006},
    {PH_MOD_CHANNEL_REQ, M(4), 0x1B000006},
    {PH_MOD_ALLOC_REQ, M(4), 0x1B000006},
    {PH_CIPHERING_REQ, M(4), 0x1B000006},
    {PH_TEST_MODE_REQ, M(4), 0x1B000006},
    {MP_chan_mode_cnf, M(4), 0x1B000006},
    {MP_ciphering_cnf, M(4), 0x1B000006},
    {MP_HO_end_cnf, M(4), 0x1B000006},
    {MP_mod_sysinfo_cnf, M(4), 0x1B000006},
    {MP_test_cnf, M(4), 0x1B000006},
    {MP_rx_DCCH_ind, M(4), 0x1B000006},
    {MP_rx_SACCH_ind, M(4), 0x1B000006},
    {L1A_ERR_KEY + 3, M(4), 0x1B000006},
    {L1A_ERR_KEY + 12, M(4), 0x1B000006},
    {PH_FULL_CCCH_REQ, M(2) | M(3) | M(5) | M(6), 0x1B000007},
    {MP_mode_CCCH_cnf, M(2) | M(3) | M(5) | M(6), 0x1B000007},
    {MP_rx_BCCH_ind, M(2) | M(3) | M(5) | M(6), 0x1B000007},
    {MP_rx_PAGCH_ind, M(2) | M(3) | M(5) | M(6), 0x1B000007},
    {MP_meas_ind, M(2) | M(3) | M(5) | M(6), 0x1B000008},
    {L1A_ERR_KEY + 2, M(2) | M(3) | M(5) | M(6), 0x1B000008},
    {L1A_ERR_KEY + 13, M(2) | M(3) | M(5) | M(6), 0x1B000008},
    {PH_DEDICATED_REQ, M(3) | M(4) | M(6), 0x1B000009},
    {MP_mode_SDCCH_cnf, M(3) | M(4) | M(6), 0x1B000009},
    {MP_mode_TCH_cnf, M(3) | M(4) | M(6), 0x1B000009},
    {MP_freq_redef_cnf, ALL_BUT(3), 0x1B00000A},
    {MP_power_cnf, ALL_BUT(3), 0x1B00000A},
    {MP_rx_BCCH_cnf, ALL_BUT(4), 0x1B00000B},
};

constexpr u8 M567 = M(5) | M(6) | M(7);
// Checked after the GSM table for the same message. The error keys 2 and 13 occur in both tables
// without clashing: there they come from MP_error_ind, here from MP_pack_error_ind, and each check
// builds the key for its own indication only.
constexpr t_l1a_Rule a_l1a_GprsRules[] = {
    {MACPH_PACK_DL_SINGLE_BLOCK_REQ, M(5), 0x1B070000},
    {MACPH_PACK_FULL_PCCCH_REQ, M(5), 0x1B070000},
    {MACPH_PACK_CTRL_ACK_REQ, M(5), 0x1B070000},
    {PH_PACK_SCH_REQ, M(5), 0x1B070000},
    {MP_pack_mode_PCCCH_cnf, M(5), 0x1B070000},
    {MP_pack_mode_ctrl_ack_cnf, M(5), 0x1B070000},
    {MP_pack_mode_dl_single_block_cnf, M(5), 0x1B070000},
    {MP_pack_si_decode_cnf, M(5), 0x1B070000},
    {MP_pack_power_cnf, M(5), 0x1B070000},
    {MACPH_PACK_UPDATE_FULL_PCCCH_REQ, M(6), 0x1B070001},
    {MACPH_PACK_STOP_PRACH_REQ, M(6), 0x1B070001},
    {MACPH_PACK_UL_SINGLE_BLOCK_REQ, M(6), 0x1B070001},
    {MP_pack_update_PCCCH_cnf, M(6), 0x1B070001},
    {MP_pack_stop_prach_cnf, M(6), 0x1B070001},
    {MP_pack_mode_ul_single_block_cnf, M(6), 0x1B070001},
    {MACPH_PACK_REPEAT_ALLOC_REQ, M(7), 0x1B070002},
    {MP_pack_start_repeat_alloc_cnf, M(7), 0x1B070002},
    {MP_pack_stop_repeat_alloc_cnf, M(7), 0x1B070002},
    {PH_PACK_EXT_MEAS_REQ, M(5) | M(6), 0x1B070003},
    {MP_pack_mode_CCCH_cnf, M(5) | M(6), 0x1B070003},
    {MP_pack_ext_meas_cnf, M(5) | M(6), 0x1B070003},
    {MP_pack_ext_meas_ind, M(5) | M(6), 0x1B070003},
    {L1A_ERR_KEY + 2, M(5) | M(6), 0x1B070003},
    {MACPH_PACK_UPDATE_TA_TX_REQ, M(6) | M(7), 0x1B070004},
    {MP_pack_update_TA_Tx_cnf, M(6) | M(7), 0x1B070004},
    {MP_pack_rx_BCCH_cnf, M(5) | M(7), 0x1B070004},
    {PH_PACK_PSI_DECODE_REQ, M(5) | M(7), 0x1B070005},
    {PH_PACK_SI_DECODE_REQ, M(5) | M(7), 0x1B070005},
    {PH_PACK_READ_NEAR_BCCH_REQ, M(5) | M(7), 0x1B070005},
    {MP_pack_psi_decode_cnf, M(5) | M(7), 0x1B070005},
    {PH_PACK_ERROR_IND, M567, 0x1B070006},
    {PH_PACK_INT_MEAS_REQ, M567, 0x1B070006},
    {PH_PACK_NC12_MEAS_REQ, M567, 0x1B070006},
    {PH_PACK_REESTAB_REQ, M567, 0x1B070006},
    {MP_pack_rx_PBCCH_ind, M567, 0x1B070006},
    {MP_pack_meas_ind, M567, 0x1B070006},
    {MP_pack_nc12_meas_ind, M567, 0x1B070006},
    {MP_pack_nc12_meas_cnf, M567, 0x1B070006},
    {MP_pack_int_meas_cnf, M567, 0x1B070006},
    {MP_pack_rx_AGC_cnf, M567, 0x1B070006},
    {L1A_ERR_KEY + 13, M567, 0x1B070006},
    {L1A_ERR_KEY + 32, M567, 0x1B070006},
    {L1A_ERR_KEY + 33, M567, 0x1B070006},
    {PH_PACK_IDLE_51_REQ, ALL_BUT(0), 0x1B070007},
    {PH_PACK_IDLE_52_REQ, ALL_BUT(0), 0x1B070007},
    {MP_pack_mode_idle_51_cnf, ALL_BUT(0), 0x1B070007},
    {MP_pack_mode_idle_52_cnf, ALL_BUT(0), 0x1B070007},
    {MACPH_PACK_TRANSFER_REQ, M567, 0x1B070008},
    {MP_pack_mode_transfer_cnf, M567, 0x1B070008},
    {PH_PACK_UPDATE_TRANSFER_REQ, M(7), 0x1B070009},
    {MACPH_PACK_PDCH_RELEASE_REQ, M(7), 0x1B070009},
    {MP_pack_update_transfer_cnf, M(7), 0x1B070009},
    {MP_pack_PDCH_release_cnf, M(7), 0x1B070009},
    {MACPH_PACK_TEST_MODE_REQ, M(7), 0x1B07000A},
    {MP_pack_test_cnf, M(7), 0x1B07000A},
};

// Takes the table by reference so that its length comes from the type. The first matching row
// decides; null means that the table has no rule for the key.
template <std::size_t N>
const t_l1a_Rule* l1a_FindRule(const t_l1a_Rule (&a)[N], u16 vp_Key) {
  for (const t_l1a_Rule& r : a)
    if (r.v_Code == vp_Key) return &r;
  return nullptr;
}

// A refusal: blocking for a result of L1S (an inconsistency inside layer 1),
// reported and refused for a request of another process (mode races are normal).
bool l1a_Refuse(const Msg_t* pp_Msg, u32 vp_Code) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  // A block of the dedicated channel decoded while the release went through
  // (its last burst ran before L1S left the channel) arrives after L1A has left
  // the mode: a late result, dropped, not an inconsistency.
  const bool v_Late = v_Op == MP_rx_DCCH_ind || v_Op == MP_rx_SACCH_ind;
  // In mode 2 a MP_ciphering_cnf is thus a blocking error, while PH_CIPHERING_REQ and a late
  // MP_rx_SACCH_ind are reported without blocking.
  l1a_Defense(l1a_FromL1s(v_Op) && !v_Late ? DIN_BLOCKING_ERROR : DIN_NON_BLOCKING_ERROR, vp_Code);
  // The result is constant so that a check can return the refusal directly.
  return false;
}

bool l1a_CheckRule(const Msg_t* pp_Msg, const t_l1a_Rule* pp_Rule) {
  // The test for modes above 7 must come before the mask: M(8) is 0 in eight bits, so such a mode
  // would otherwise have every message with a rule refused.
  if (pp_Rule == nullptr || v_l1a_Mode > 7 || (pp_Rule->v_Modes & M(v_l1a_Mode))) return true;
  return l1a_Refuse(pp_Msg, pp_Rule->v_Error);
}

// Values from the air that RR passes on (channel mode, band, frequency count)
// are checked at the door: 0 when usable, else the code of the first fault.
u32 l1a_CheckAirValues(const Msg_t* pp_Msg) {
  const Body_t& b = pp_Msg->Body;
  u32 v_Err = 0;
  switch (pp_Msg->Header.v_OperationType) {
    case PH_DEDICATED_REQ:
      v_Err = l1a2_40CheckMapConf(b.Ph_DedicatedReq.MapConf);
      // Each further check runs only while no fault is found, so the code returned is that of the
      // first one.
      if (!v_Err) v_Err = l1a2_43CheckAllocation(b.Ph_DedicatedReq.FreqBand, b.Ph_DedicatedReq.NbFreq);
      // The allocation used before the starting time is checked only when MaioBefore is given;
      // with L1_NONE_U8 its band and count are not looked at.
      if (!v_Err && b.Ph_DedicatedReq.MaioBefore != L1_NONE_U8)
        v_Err = l1a2_43CheckAllocation(b.Ph_DedicatedReq.FreqBandBefore, b.Ph_DedicatedReq.NbFreqBefore);
      break;
    case PH_MOD_CHANNEL_REQ:
      v_Err = l1a2_40CheckMapConf(b.Ph_ModChannelReq.MapConf);
      break;
    case PH_SMSCB_READ_REQ:
      v_Err = l1a2_40CheckMapConf(b.Ph_SmscbReadReq.MapConf);
      if (!v_Err) v_Err = l1a2_43CheckAllocation(b.Ph_SmscbReadReq.FreqBand, b.Ph_SmscbReadReq.NbFreq);
      if (!v_Err) v_Err = l1a1_CheckSmscbRead(b.Ph_SmscbReadReq);
      break;
    case PH_MOD_ALLOC_REQ:
      // Without a MAIO the band and the frequency count are not checked, so a request of that kind
      // passes.
      if (b.Ph_ModAllocReq.Maio != L1_NONE_U8)
        v_Err = l1a2_43CheckAllocation(b.Ph_ModAllocReq.FreqBand, b.Ph_ModAllocReq.NbFreq);
      break;
    default:
      break;
  }
  return v_Err;
}

// Any receiver other than L1A_MAC means RR. When no memory is left the answer is dropped without a
// report.
void l1a_SendCnf(t_OperationType vp_Op, u8 vp_Crt, u8 vp_To) {
  Msg_t* p = l1a2_41BuildCnfMsg(vp_Crt);
  if (p == nullptr) return;
  if (vp_To == L1A_MAC)
    l1a9_43SendMACMsg(p, vp_Op);
  else
    l1a2_19SendRRMsg(p, vp_Op);
}

// ---- Timer expiries ---------------------------------------------------------------------------------
Msg_t* l1a_ReleaseSlot(t_l1a_TimerCtx& sp_Slot, u32 vp_ErrorIfEmpty) {
  // Event tells the request's handler that the message comes back from its timer and is not a new
  // one. The pointer stays in the slot here, unlike the handover's below.
  sp_Slot.Event = 1;
  if (sp_Slot.p_In == nullptr) l1a_Defense(DIN_BLOCKING_ERROR, vp_ErrorIfEmpty);
  return sp_Slot.p_In;
}

// Returns the held message for the ring, or null. An expiry with nothing held is a blocking error;
// l1a_Turn still tests for null before it parks the result.
Msg_t* l1a_TimerMessage(u8 vp_Timer) {
  switch (vp_Timer) {
    case L1A_TIMER_FREQ_REDEF:
      if (p_l1a_FreqRedef == nullptr) l1a_Defense(DIN_BLOCKING_ERROR, 0x1B000200);
      return p_l1a_FreqRedef;
    case L1A_TIMER_HO: {
      Msg_t* m = p_l1a_HoMsg;
      // The flag must be set before the request is handled again, since the message itself does
      // not show that its starting time has come. With the slot cleared, l1a0_5StopHoTimer finds
      // nothing left to free and leaves the flag set.
      v_l1a_HoStartTimeExpired = true;
      p_l1a_HoMsg = nullptr;
      if (m == nullptr) l1a_Defense(DIN_BLOCKING_ERROR, 0x1B000201);
      return m;
    }
    case L1A_TIMER_PACK_IDLE52:
      return l1a_ReleaseSlot(s_l1a_TimerListCtx.PackIdle52, 0x1B000203);
    case L1A_TIMER_PACK_TRANSFER:
      return l1a_ReleaseSlot(s_l1a_TimerListCtx.PackTransfer, 0x1B000204);
    case L1A_TIMER_PACK_DL_SINGLE:
      return l1a_ReleaseSlot(s_l1a_TimerListCtx.PackDlSingleBlock, 0x1B000205);
    case L1A_TIMER_PACK_UL_SINGLE:
      return l1a_ReleaseSlot(s_l1a_TimerListCtx.PackUlSingleBlock, 0x1B000206);
    default:
      return nullptr;  // no timer of L1A's: nothing to release
  }
}

// Withdraws a hold: its link is freed, the timer stopped and State set back to 0, while Event
// keeps its value. On an empty slot nothing is touched, so it may be called without knowing
// whether a request is held.
void l1a_StopSlot(t_l1a_TimerCtx& sp_Slot, u8 vp_Timer) {
  if (sp_Slot.p_In == nullptr) return;
  l1a_Free(sp_Slot.p_In);
  sp_Slot.p_In = nullptr;
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, L1A_PROCESS), vp_Timer));
  sp_Slot.State = 0;
}

// ---- The loop ------------------------------------------------------------------------------------
// Step 5: parks a message in the ring. A full ring refuses it.
void l1a_Park(Msg_t* pp_Msg) {
  // The time is refreshed only when the request can be handled next. While a confirmation is
  // awaited, the confirmation brings the time itself.
  if (v_l1a_WaitMsg == 0) l1a_RefreshServCellTime();
  // With the read index at 0 and the write index at 9 the next index is 0: the ring counts as full
  // with nine requests in it. Filling the tenth slot would make the indices equal, which means
  // empty.
  const u8 v_Next = static_cast<u8>((vl_l1a_WriteRRMIdx + 1) % L1A_RING_SIZE);
  if (v_Next == vl_l1a_ReadRRMIdx) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, 0x1B000202);
    // A request that finds the ring full is reported and freed, and its sender gets no answer from
    // here.
    l1a_Free(pp_Msg);
    return;
  }
  pl_l1a_SavedMsg[vl_l1a_WriteRRMIdx] = pp_Msg;
  vl_l1a_WriteRRMIdx = v_Next;
}

// Step 6: checks (unless a confirmation is awaited), dispatch, sequencer control, release.
void l1a_Handle(Msg_t* pp_Msg) {
  bool v_Accepted = true;
  // The ring is closed during a wait, so only L1S messages other than the awaited one skip the
  // checks. The awaited confirmation is checked, because l1a_Turn clears the wait before calling
  // this. A refusal by the first table skips the second, so a message is reported once.
  if (v_l1a_WaitMsg == 0) v_Accepted = l1a0_0CheckMsg(pp_Msg) && l1a7_0CheckGPRSMsg(pp_Msg);
  if (v_Accepted) {
    // Both dispatchers see each accepted message and ignore what is not theirs. The sequencer
    // control comes last, when the mode and the contexts already reflect the message.
    l1a0_1Protocol(pp_Msg);
    l1a7_1Protocol(pp_Msg);
    l1a3_0SeqCtrl(pp_Msg);
  }
  // Frees the turn's own link, also after a refusal. Handlers must not free the message; those
  // that keep it have taken another link.
  l1a_Free(pp_Msg);
}

void l1a_Turn() {
  // The ring goes before new objects, and one request is taken per turn. If its handler starts a
  // wait, the next turn leaves the rest of the ring alone and receives instead, so that the
  // confirmation can come in.
  if (v_l1a_WaitMsg == 0 && vl_l1a_ReadRRMIdx != vl_l1a_WriteRRMIdx) {
    Msg_t* m = pl_l1a_SavedMsg[vl_l1a_ReadRRMIdx];
    // The slot is emptied and the index moved on before the handling, so the ring is consistent
    // whatever the handler does.
    pl_l1a_SavedMsg[vl_l1a_ReadRRMIdx] = nullptr;
    vl_l1a_ReadRRMIdx = static_cast<u8>((vl_l1a_ReadRRMIdx + 1) % L1A_RING_SIZE);
    l1a_Handle(m);
    return;
  }
  t_RtkObject s_Obj;
  RtkReceive(L1A_TASK, &s_Obj);
  if (p_RtkProcessTracePoint1) p_RtkProcessTracePoint1(&s_Obj);
  if (s_Obj.v_TypeOfObj == RTK_OBJ_TIMER) {
    // The low byte of the timer identity is the timer number given to Rtk_TimerId.
    const u8 v_Timer = static_cast<u8>(s_Obj.u_ReceivedObj.v_TimerID & 0xFF);
    if (v_l1t_SetupTrace & L1A_TRACE_TIMER) l1t0_8PlayBackShort1(L1A_REC_TIMER, v_Timer);
    Msg_t* m = l1a_TimerMessage(v_Timer);
    // A released request queues behind those already parked and passes the acceptance checks
    // again, because the mode may have changed while it was held.
    if (m != nullptr) l1a_Park(m);
    return;
  }
  // Objects that are neither timers nor messages are ignored.
  if (s_Obj.v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  Msg_t* m = reinterpret_cast<Msg_t*>(s_Obj.u_ReceivedObj.p_Message);
  const t_OperationType v_Op = m->Header.v_OperationType;
  if (l1a_FromL1s(v_Op)) {
    if (v_l1t_SetupTrace & L1A_TRACE_FROM_L1S) l1a_Record(m);
    // Messages of L1S can be read as t_default for their execution time; requests of other
    // processes have no such field and must not reach this line.
    const u16 v_Frame = reinterpret_cast<const t_default*>(m)->exec_time.tdma_frame;
    // During a wait only the awaited confirmation sets the serving-cell time. Other results still
    // get handled but leave the time as it was.
    if (v_l1a_WaitMsg != 0) {
      if (v_Op == v_l1a_WaitMsg) {
        v_l1a_WaitMsg = 0;
        l1a6_5NewServCellTime(v_Frame, 0);
      }
    } else {
      // FCH and SCH confirmations are dated one frame later than their execution time: frame 100
      // gives 101.
      l1a6_5NewServCellTime(v_Frame, (v_Op == MP_rx_FCH_cnf || v_Op == MP_rx_SCH_cnf) ? 1 : 0);
    }
    l1a_Handle(m);
    return;
  }
  // Messages whose operation type has the high byte 0x08 are left out of this trace.
  if ((v_l1t_SetupTrace & L1A_TRACE_OTHER_IN) && (v_Op >> 8) != 0x08) l1a_Record(m);
  // These messages are consumed before the ring, so they are served even during a wait and pass
  // neither the checks nor the dispatch.
  if (l1a0_3HandleSpecialMsg(m)) {
    l1a_Free(m);
    return;
  }
  l1a_Park(m);
}
}  // namespace

// Entry of the task, which does not return. The state is set before the first receive, so a start
// finds no wait, an empty ring and no held request.
void l1a0_2AsynchTask() {
  l1s7_0InitGlobal();
  l1a2_28InitBestPoolNumbers();
  v_l1a_Mode = v_l1a_OldMode = v_l1a_PreviousMode = 0;
  std::memset(&s_l1a_TimerListCtx, 0, sizeof s_l1a_TimerListCtx);
  v_l1a_CsCallPending = 0;
  v_l1a_WaitMsg = 0;
  v_l1a_LastRRMsg = 0;
  v_l1a_QbOffset = 0;
  v_l1a_NbPowerReq = 0;
  v_l1a_FirstSynchronisation = 1;
  v_l1a_RefTime = 0;
  v_l1a_FreqRedefAndReestab = 0;
  p_l1a_FreqRedef = nullptr;
  p_l1a_HoMsg = nullptr;
  v_l1a_HoStartTimeExpired = false;
  v_l1a_SecondChanDesc = 0;
  p_l1a_PhPowerReq = p_l1a_RRMessage = nullptr;
  // Equal indices are enough to empty the ring; the stale pointers in it are not read.
  vl_l1a_ReadRRMIdx = vl_l1a_WriteRRMIdx = 0;
  s_l1a_Dbg = {255, 0, 255, 255};
  l1a2_0Init();
  l1t0_4InitTrace();
  for (;;) l1a_Turn();
}

bool l1a0_0CheckMsg(Msg_t* pp_Msg) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  // From 114 up only the L1S range and the two test-tool primitives are known. Another value is
  // refused with its number in the code: 200 gives 0x1B0000C8. Lower values go on to the table.
  if (v_Op != L1C_INIT_TAT_REQ && v_Op != L1C_INIT_TAT_CNF && v_Op >= 114 && !(v_Op >= MP_FIRST && v_Op <= MP_LAST))
    return l1a_Refuse(pp_Msg, 0x1B000000u + v_Op);
  u16 v_Key = v_Op;
  if (v_Op == MP_error_ind) v_Key = static_cast<u16>(L1A_ERR_KEY + reinterpret_cast<const t_error_ind*>(pp_Msg)->error);
  if (!l1a_CheckRule(pp_Msg, l1a_FindRule(a_l1a_GsmRules, v_Key))) return false;
  // Only requests carry values from the air; a result of L1S is done once its mode is right.
  if (l1a_FromL1s(v_Op)) return true;
  const u32 v_Air = l1a_CheckAirValues(pp_Msg);
  if (v_Air == 0) return true;
  l1a_Defense(DIN_NON_BLOCKING_ERROR, v_Air);
  // Of the requests refused for their air values, only the dedicated one is answered. The others
  // end with the report.
  if (v_Op == PH_DEDICATED_REQ) {
    auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DedicatedCnf_t>));
    if (p != nullptr) {
      // Only Crt is filled in, so the rest of the answer is cleared first; fresh memory would
      // otherwise go out to RR.
      std::memset(&p->Body.Ph_DedicatedCnf, 0, sizeof(Ph_DedicatedCnf_t));
      p->Body.Ph_DedicatedCnf.Crt = L1_CRT_REFUSED;
      l1a2_19SendRRMsg(p, PH_DEDICATED_CNF);
    }
  }
  return false;
}

// Uses the GPRS table and needs no pass over air values. Its key for a packet error comes from
// gprs_error_code in place of the operation type.
bool l1a7_0CheckGPRSMsg(Msg_t* pp_Msg) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  u16 v_Key = v_Op;
  if (v_Op == MP_pack_error_ind)
    v_Key = static_cast<u16>(L1A_ERR_KEY + reinterpret_cast<const t_pack_error_ind*>(pp_Msg)->gprs_error_code);
  return l1a_CheckRule(pp_Msg, l1a_FindRule(a_l1a_GprsRules, v_Key));
}

// Acts on the GSM primitives and on the results of L1S that belong to them. Requests mostly go to
// a handler that posts an order; the mode changes later, on the confirmation. Cases leave by break
// and not by return, so that the last request is recorded at the end.
void l1a0_1Protocol(Msg_t* pp_Msg) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  if (v_Op >= PH_SYS_DECODE_REQ && v_Op <= PH_STOP_RACH_REQ) l1a_NextEvent();
  switch (v_Op) {
    case PH_SYS_DECODE_REQ:
      l1a1_16SysDecodeReq(pp_Msg);
      break;
    case PH_POWER_REQ: {
      s_l1a_Dbg.LastEvent = 10;
      l1a0_4StopTimers();
      // During a test-tool start with a kept cell, the answer is built at once without measuring;
      // the request is not kept and the mode does not change.
      if ((s_din_InitStatus & DIN_TAT_IN_PROGRESS) && s_l1a_FastPwrReq.v_CellArfcn != 0) {
        l1a1_28ProdFastPowerReq();
        break;
      }
      const Ph_PowerReq_t& r = pp_Msg->Body.Ph_PowerReq;
      l1a_KeepLink(&p_l1a_PhPowerReq, pp_Msg);
      // Keeping the synchronisation excludes a number of measurements; the combination is a
      // blocking error and starts nothing here.
      if (r.KeepSynchro != 0 && r.NbPwrMeas != 0) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_POWER_REQ_KEEP_SYNCHRO);
        break;
      }
      // With KeepSynchro set, the request is only kept here: the mode, the packet holds and the
      // request to resume stay as they are.
      if (r.KeepSynchro == 0) {
        l1a_StopGprsHolds();
        // The null confirmation looks at this pointer to know what to do next, so it must be set
        // before l1a1_0InitReq starts the return to the null mode.
        l1a_KeepLink(&p_l1a_RRMessage, pp_Msg);
        // Counts the campaigns since the last idle confirmation or PH_INIT_REQ. The first four
        // only count; the fifth resets the AFC and starts again from 0.
        if (++v_l1a_NbPowerReq >= 5) {
          BAI3_2ResetAFC();
          v_l1a_NbPowerReq = 0;
        }
        ++s_l1s_Dbg.NbPowerReq;
        l1a1_0InitReq();
      }
      break;
    }
    case PH_INIT_REQ:
      l1a0_4StopTimers();
      v_l1a_NbPowerReq = 0;
      l1a_StopGprsHolds();
      // With no request to resume, the null confirmation only initialises and leaves the task in
      // mode 0.
      l1a_DropLink(&p_l1a_RRMessage);
      l1a1_0InitReq();
      break;
    case PH_IS_BCCH_REQ:
      l1a0_4StopTimers();
      l1a_StopGprsHolds();
      ++s_l1s_Dbg.NbIsBcchReq;
      v_l1a_FirstSynchronisation = 1;
      // The request is needed again at the null confirmation, which takes the ARFCN of the main
      // cell from it.
      l1a_KeepLink(&p_l1a_RRMessage, pp_Msg);
      l1a1_0InitReq();
      break;
    case PH_IDLE_REQ:
      l1a0_4StopTimers();
      l1a_StopGprsHolds();
      l1a1_1IdleReq(pp_Msg);
      break;
    case PH_FULL_CCCH_REQ:
      // One primitive serves both families and the current mode picks the handler;
      // PH_STOP_RACH_REQ does the same.
      if (l1a_GprsMode())
        l1a8_29FullCcchReq(pp_Msg);
      else
        l1a1_6FullCcchReq(pp_Msg);
      break;
    case PH_DEDICATED_REQ:
      l1a1_8DedicatedReq(pp_Msg);
      break;
    case PH_HO_END_REQ:
      l1a1_10HoEndReq(pp_Msg);
      break;
    case PH_REESTAB_REQ:
      s_l1a_Dbg.LastEvent = 8;
      l1a1_9ReestabReq(pp_Msg);
      break;
    case PH_MOD_SYSINFO_REQ:
      s_l1a_Dbg.LastEvent = 5;
      l1a1_14ModSysinfoReq(pp_Msg);
      break;
    case PH_MOD_CHANNEL_REQ:
      s_l1a_Dbg.LastEvent = 6;
      l1a1_11ModChannelReq(pp_Msg);
      break;
    case PH_MOD_ALLOC_REQ:
      s_l1a_Dbg.LastEvent = 7;
      l1a1_12ModAllocReq(pp_Msg);
      break;
    case PH_MULTI_CTX_REQ:
      l1a1_2MultiCtxReq(pp_Msg);
      break;
    case PH_CIPHERING_REQ:
      l1a1_13CipheringReq(pp_Msg);
      break;
    case PH_SMSCB_READ_REQ:
      l1a1_3SmscbReadReq(pp_Msg);
      break;
    case PH_SMSCB_STOP_REQ:
      l1a1_5SmscbStopReq(pp_Msg);
      break;
    case PH_SMSCB_SKIP_REQ:
      l1a1_4SmscbSkipReq(pp_Msg);
      break;
    case PH_TEST_MODE_REQ:
      s_l1a_Dbg.LastEvent = 9;
      l1a1_15TestModeReq(pp_Msg);
      break;
    case PH_STOP_RACH_REQ:
      if (l1a_GprsMode())
        l1a8_18PackStopRachReq(pp_Msg);
      else
        l1a1_7StopRachReq(pp_Msg);
      break;
    case MP_error_ind: {
      const u16 v_Error = reinterpret_cast<const t_error_ind*>(pp_Msg)->error;
      if (v_Error == MP_ERR_DSC_EXPIRED || v_Error == MP_ERR_RLT_EXPIRED) {
        auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_ErrorInd_t>));
        if (p == nullptr) break;
        p->Body.Ph_ErrorInd.ErrorType = v_Error == MP_ERR_DSC_EXPIRED ? L1_ERROR_DSC : L1_ERROR_RADIO_LINK;
        l1a2_19SendRRMsg(p, PH_ERROR_IND);
      } else if (v_Error == MP_ERR_BCCH_LOST) {
        u16 v_Arfcn;
        // The loss of the BCCH is reported for the main cell's carrier; without a main cell there
        // is nothing to name and RR is told nothing.
        if (!l1a_MainCellArfcn(&v_Arfcn)) break;
        auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_CcchInd_t>));
        if (p == nullptr) break;
        std::memset(&p->Body.Ph_CcchInd, 0, sizeof(Ph_CcchInd_t));
        p->Body.Ph_CcchInd.ChanType = 2;
        // The loss reaches RR as a CCCH block marked bad, with its other fields zero.
        p->Body.Ph_CcchInd.Bfi = 1;
        p->Body.Ph_CcchInd.Arfcn = v_Arfcn;
        l1a2_19SendRRMsg(p, PH_CCCH_IND);
      }
      break;
    }
    case MP_mode_CCCH_cnf:
      l1a_SetMode(3);
      break;
    case MP_mode_idle_cnf:
      l1a_SetMode(2);
      // Reaching idle ends a run of power campaigns, so the count towards the AFC reset starts
      // again.
      v_l1a_NbPowerReq = 0;
      l1a1_31ChangeModeCnf();
      break;
    case MP_mode_null_cnf: {
      l1a_SetMode(0);
      // The mode is already 0 here. A missing request or a power request leads to an
      // initialisation; PH_IS_BCCH_REQ goes on to mode 1; for any other kept request nothing more
      // is done.
      const Msg_t* r = p_l1a_RRMessage;
      if (r == nullptr || r->Header.v_OperationType == PH_POWER_REQ) {
        l1a2_0Init();
      } else if (r->Header.v_OperationType == PH_IS_BCCH_REQ) {
        l1a2_0Init();
        // l1a_SetMode stored the mode before the null mode here. It is overwritten so that the
        // change reads as one from 0 to 1.
        v_l1a_OldMode = 0;
        v_l1a_Mode = 1;
        l1a2_1InitMainCell(r->Body.Ph_IsBcchReq.Arfcn);
      }
      break;
    }
    case MP_mode_SDCCH_cnf:
    case MP_mode_TCH_cnf:
      l1a_SetMode(4);
      l1a1_19ModeTchCnf(pp_Msg);
      break;
    case MP_test_cnf:
      l1a_SendCnf(PH_TEST_MODE_CNF, L1_CRT_DONE, L1A_RR);
      break;
    case MP_paging_mode_ind:
      // The packet handler takes the indication outside mode 2. In mode 2 it needs a main context,
      // and the new mode must be stored before l1a1_27PagingModeInd, which passes on the value in
      // the context.
      if (v_l1a_Mode != 2) {
        l1a8_28PagingModeInd(pp_Msg);
      } else if (p_l1a_MainCtx != nullptr && p_l1a_MainCtx->PagingMode != 4) {
        // Reading every CCCH block (4) ignores the page mode of the own paging block.
        const auto* m = reinterpret_cast<const t_paging_mode_ind*>(pp_Msg);
        p_l1a_MainCtx->PagingMode = static_cast<u8>(m->mode);
        l1a1_27PagingModeInd();
        // The idle order is posted again so that L1S follows the new paging mode. It carries the
        // frame of the indication, no gain, and no immediate decoding of the system information.
        l1a1_24CreateModeIdleReq({m->exec_time.tdma_frame, 0}, {m->exec_time.tdma_frame, l1a_MainCellFnDiv42432()},
                                 L1_AGC_NONE, 0);
      }
      break;
    case MP_rx_BCCH_ind:
    case MP_rx_PAGCH_ind:
      l1a1_21CcchInd(pp_Msg);
      break;
    case MP_rx_CBCH_ind:
      l1a1_23RxCbchInd(pp_Msg);
      break;
    case MP_rx_DCCH_ind: {
      auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DataInd_t>));
      if (p == nullptr) break;
      Ph_DataInd_t& d = p->Body.Ph_DataInd;
      const u8 v_Type = s_l1s_Gl.chan_desc.channel_type;
      // Types 4 and above give 2. Below that, bit 1 decides: types 2 and 3 give 4, types 0 and 1
      // give 3.
      d.DataChanType = v_Type >= 4 ? 2 : (v_Type & 2) ? 4 : 3;
      std::memcpy(d.Data, reinterpret_cast<const t_DCCH_ind*>(pp_Msg)->data, sizeof d.Data);
      d.Bfi = 0;
      // The sender takes over the message, also when no LAPDm instance wants it.
      l1a2_21SendL2Msg(p, PH_DATA_IND);
      break;
    }
    case MP_aloha_51_ind:
      l1a1_18Aloha51Ind(pp_Msg);
      break;
    case MP_meas_ind:
      l1a1_20IdleMeasInd(pp_Msg);
      break;
    case MP_rx_SACCH_ind:
      l1a1_22RxSacchInd(pp_Msg);
      break;
    case MP_temp_meas_req:
      l1a1_46Ha2dReadReq();
      break;
    default:
      break;
  }
  // Recorded after the switch, so the handlers above still find the request before theirs. The
  // GPRS dispatch, which runs next, already finds the current one.
  l1a_RecordLastRRMsg(v_Op);
}

// Acts on the packet primitives. Confirmations that enter a mode set the multiframe configuration
// where it may change, then the mode, then run the follow-up work that builds on both.
void l1a7_1Protocol(Msg_t* pp_Msg) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  if (v_Op >= PH_PACK_EXT_MEAS_REQ && v_Op <= PH_PACK_UPDATE_TRANSFER_REQ) l1a_NextEvent();
  switch (v_Op) {
    case MP_pack_mode_idle_51_cnf:
    case MP_pack_mode_idle_52_cnf:
      l1a8_61SetMultiframeConfig(v_Op == MP_pack_mode_idle_51_cnf ? 0 : 1);
      l1a_SetMode(5);
      l1a1_31ChangeModeCnf();
      // The packet idle confirmations also end a re-establishment. The last request tells the two
      // apart, and RR is answered only for PH_PACK_REESTAB_REQ.
      if (v_l1a_LastRRMsg == PH_PACK_REESTAB_REQ) l1a_SendCnf(PH_PACK_REESTAB_CNF, L1_CRT_DONE, L1A_RR);
      break;
    case MP_pack_mode_CCCH_cnf:
      l1a8_61SetMultiframeConfig(0);
      l1a_SetMode(6);
      l1a1_31ChangeModeCnf();
      break;
    // The multiframe configuration is left as it is here, in contrast with the CCCH and control
    // acknowledgement confirmations around it.
    case MP_pack_mode_PCCCH_cnf:
      l1a_SetMode(6);
      break;
    case MP_pack_mode_ctrl_ack_cnf:
      l1a8_61SetMultiframeConfig(1);
      l1a_SetMode(6);
      l1a1_31ChangeModeCnf();
      break;
    case MP_pack_mode_transfer_cnf:
      l1a_SetMode(7);
      l1a1_31ChangeModeCnf();
      l1a8_22TransferCnf(pp_Msg);
      break;
    case MP_pack_update_transfer_cnf:
    case MP_pack_mode_dl_single_block_cnf:
    case MP_pack_PDCH_release_cnf:
      // These confirmations do not change the mode, so l1a_SetMode is not called and the wait is
      // cleared here.
      v_l1a_WaitMsg = 0;
      break;
    case MP_pack_mode_ul_single_block_cnf:
      v_l1a_WaitMsg = 0;
      l1a8_59UlSingleBlockCnf(pp_Msg);
      break;
    case MP_pack_start_repeat_alloc_ind:
      l1a8_21StartRepeatAllocInd(pp_Msg);
      break;
    case MP_pack_stop_repeat_alloc_cnf:
      l1a8_33StopRepeatAllocCnf(pp_Msg);
      break;
    case MP_pack_error_ind:
      l1a8_27PackErrorInd(pp_Msg);
      break;
    case MP_pack_test_cnf:
      l1a_SendCnf(MACPH_PACK_TEST_MODE_CNF, L1_CRT_DONE, L1A_MAC);
      break;
    case MP_pack_aloha_51_ind:
      l1a8_32Aloha51Ind(pp_Msg);
      break;
    case MP_pack_aloha_52_ind:
      l1a8_20Aloha52Ind(pp_Msg);
      break;
    case MP_pack_rx_PBCCH_ind:
      l1a8_23PbcchInd(pp_Msg);
      break;
    case MP_pack_meas_ind:
      l1a8_25MeasInd(pp_Msg);
      break;
    case MP_pack_nc12_meas_ind:
      l1a8_26Nc12MeasInd(pp_Msg);
      break;
    case MP_pack_ext_meas_ind:
      l1a8_24ExtMeasInd(pp_Msg);
      break;
    case PH_PACK_EXT_MEAS_REQ:
      l1a8_0ExtMeasReq(pp_Msg);
      break;
    case PH_PACK_IDLE_51_REQ:
      l1a8_1Idle51Req(pp_Msg);
      break;
    case PH_PACK_IDLE_52_REQ:
      l1a8_2Idle52Req(pp_Msg);
      break;
    case PH_PACK_INT_MEAS_REQ:
      l1a8_3IntMeasReq(pp_Msg);
      break;
    case PH_PACK_NC12_MEAS_REQ:
      l1a8_4NcMeasReq(pp_Msg);
      break;
    case PH_PACK_PSI_DECODE_REQ:
      l1a8_5PsiDecodeReq(pp_Msg);
      break;
    case PH_PACK_READ_NEAR_BCCH_REQ:
      l1a8_6ReadNearBcchReq(pp_Msg);
      break;
    case PH_PACK_REESTAB_REQ:
      l1a8_7ReestabReq(pp_Msg);
      break;
    case PH_PACK_SCH_REQ:
      l1a8_8SchReq(pp_Msg);
      break;
    case PH_PACK_SI_DECODE_REQ:
      l1a8_9SiDecodeReq(pp_Msg);
      break;
    case PH_PACK_UPDATE_TRANSFER_REQ:
      l1a8_56TreatUpdateTransferReq(pp_Msg);
      break;
    case MACPH_PACK_CTRL_ACK_REQ:
      l1a8_60PackCtrlAckReq(pp_Msg);
      break;
    case MACPH_PACK_DL_SINGLE_BLOCK_REQ:
      l1a8_10DlSingleBlockReq(pp_Msg);
      break;
    case MACPH_PACK_FULL_PCCCH_REQ:
      l1a8_11FullPccchReq(pp_Msg);
      break;
    case MACPH_PACK_PDCH_RELEASE_REQ:
      l1a8_57TreatPdchReleaseReq(pp_Msg);
      break;
    case MACPH_PACK_REPEAT_ALLOC_REQ:
      l1a8_12RepeatAllocReq(pp_Msg);
      break;
    case MACPH_PACK_STOP_PRACH_REQ:
      l1a8_13StopPrachReq(pp_Msg);
      break;
    case MACPH_PACK_TRANSFER_REQ:
      l1a8_14TransferReq(pp_Msg);
      break;
    case MACPH_PACK_UL_SINGLE_BLOCK_REQ:
      l1a8_15UlSingleBlockReq(pp_Msg);
      break;
    case MACPH_PACK_UPDATE_FULL_PCCCH_REQ:
      l1a8_16UpdateFullPccchReq(pp_Msg);
      break;
    case MACPH_PACK_UPDATE_TA_TX_REQ:
      l1a8_17UpdateTaTxReq(pp_Msg);
      break;
    case MACPH_PACK_TEST_MODE_REQ:
      l1a8_58PackTestModeReq(pp_Msg);
      break;
    default:
      break;
  }
  l1a_RecordLastRRMsg(v_Op);
}

u8 l1a0_3HandleSpecialMsg(Msg_t* pp_Msg) {
  switch (pp_Msg->Header.v_OperationType) {
    case L1C_INIT_TAT_REQ: {
      // The cell is kept until the next PH_POWER_REQ of the test-tool start. An ARFCN of 0 means
      // none, so such a request leaves nothing to answer with.
      s_l1a_FastPwrReq.v_CellArfcn = pp_Msg->Body.L1cInitTatReq.v_CellArfcn;
      s_l1a_FastPwrReq.v_CellPower = pp_Msg->Body.L1cInitTatReq.v_CellPower;
      auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<t_L1cInitTatCnf>));
      if (p != nullptr) {
        p->Body.L1cInitTatCnf.v_Cnf = 0;
        Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1A_PROCESS), Rtk_Identity(0, L1A_ENV), L1C_INIT_TAT_CNF, &p->Header);
      }
      return 1;
    }
    case MOBI_HA2D_READ_CNF:
      l1a1_47Ha2dReadCnf(&pp_Msg->Header);
      return 1;
    default:
      return 0;
  }
}

// Withdraws the frequency redefinition and the handover held on timers 1 and 2. Requests that
// leave the current cell or mode call it first, so that no old request comes back into the new
// situation.
void l1a0_4StopTimers() {
  if (p_l1a_FreqRedef != nullptr) {
    l1a_Free(p_l1a_FreqRedef);
    p_l1a_FreqRedef = nullptr;
    RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, L1A_PROCESS), L1A_TIMER_FREQ_REDEF));
  }
  l1a0_5StopHoTimer();
}

void l1a0_5StopHoTimer() {
  if (p_l1a_HoMsg == nullptr) return;
  l1a_Free(p_l1a_HoMsg);
  p_l1a_HoMsg = nullptr;
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, L1A_PROCESS), L1A_TIMER_HO));
  // Cleared only when a request was really held; after an expiry the slot is empty and the early
  // return keeps the flag.
  v_l1a_HoStartTimeExpired = false;
}

void l1a7_2StopPackIdle52Timer() { l1a_StopSlot(s_l1a_TimerListCtx.PackIdle52, L1A_TIMER_PACK_IDLE52); }

void l1a7_3StopPackTransferTimer() {
  // Tested before the slot is stopped, because afterwards it is empty in any case: the MAC must
  // get a rejection only for a transfer that was really held.
  if (s_l1a_TimerListCtx.PackTransfer.p_In == nullptr) return;
  l1a_StopSlot(s_l1a_TimerListCtx.PackTransfer, L1A_TIMER_PACK_TRANSFER);
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<t_l1a_Macph_PackTransferRej>));
  if (p == nullptr) return;
  p->Body.Macph_PackTransferRej.Cause = 3;
  l1a9_43SendMACMsg(p, MACPH_PACK_TRANSFER_REJ);
}

void l1a7_4StopPackDlSingleBlockTimer() {
  l1a_StopSlot(s_l1a_TimerListCtx.PackDlSingleBlock, L1A_TIMER_PACK_DL_SINGLE);
}

void l1a7_5StopPackUlSingleBlockTimer() {
  // As for the transfer, the slot is tested first so that only a withdrawn request is answered
  // with the rejection.
  if (s_l1a_TimerListCtx.PackUlSingleBlock.p_In == nullptr) return;
  l1a_StopSlot(s_l1a_TimerListCtx.PackUlSingleBlock, L1A_TIMER_PACK_UL_SINGLE);
  l1a_SendCnf(MACPH_PACK_UL_SINGLE_BLOCK_REJ, L1_CRT_WITHDRAWN, L1A_MAC);
}

void l1a0_6HoldRequest(u8 vp_Timer, Msg_t* pp_Msg, u16 vp_Delay) {
  // The link outlives the release at the end of the turn and is the one the ring later hands to
  // l1a_Handle.
  RtkLinkMemory(pp_Msg);
  // With ticks of two frames, a delay of 30 gives 10 ticks, or 20 frames, and leaves 10; a delay
  // of 31 gives 11 ticks, or 22 frames, and leaves 9. Delays up to 10 give 0 ticks.
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, L1A_PROCESS), vp_Timer), L1A_TASK, l1a0_HoldTicks(vp_Delay), 0, 0);
}

void l1a2_19SendRRMsg(Msg_t* pp_Msg, t_OperationType vp_Op) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1A_PROCESS), Rtk_Identity(0, L1A_RR), vp_Op, &pp_Msg->Header);
  if (v_l1t_SetupTrace & L1A_TRACE_OUT) l1a_Record(pp_Msg);
}

void l1a2_21SendL2Msg(Msg_t* pp_Msg, t_OperationType vp_Op) {
  // The body must be a Ph_DataInd_t, since the hook picks the LAPDm instance from it. Without an
  // installed hook the default reports an error and gives 255.
  const u8 v_Instance = p_l1s_CalcInstance != nullptr ? p_l1s_CalcInstance(&pp_Msg->Body.Ph_DataInd)
                                                      : l1a2_37NullInit(&pp_Msg->Body.Ph_DataInd);
  // No instance takes the data. The message was given up by the caller, so it has to be freed
  // here.
  if (v_Instance == 255) {
    l1a_Free(pp_Msg);
    return;
  }
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1A_PROCESS), Rtk_Identity(v_Instance, L1A_LAPDM), vp_Op, &pp_Msg->Header);
  if (v_l1t_SetupTrace & L1A_TRACE_OUT) l1a_Record(pp_Msg);
}

void l1a9_43SendMACMsg(Msg_t* pp_Msg, t_OperationType vp_Op) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1A_PROCESS), Rtk_Identity(0, L1A_MAC), vp_Op, &pp_Msg->Header);
  if (v_l1t_SetupTrace & L1A_TRACE_OUT) l1a_Record(pp_Msg);
}

u8 l1a2_37NullInit(Ph_DataInd_t*) {
  l1a_Defense(DIN_BLOCKING_ERROR, 0x1B022500);
  return 255;
}

// Returns null when no memory is left, so callers must test the result before sending it. Only Crt
// is set.
Msg_t* l1a2_41BuildCnfMsg(u8 vp_Crt) {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_Cnf_t>));
  if (p != nullptr) p->Body.Ph_Cnf.Crt = vp_Crt;
  return p;
}

void l1a1_28ProdFastPowerReq() {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_PowerInd_t>));
  if (p == nullptr) return;
  Measure_t* a = p->Body.Ph_PowerInd.Meas;
  // Lists the ARFCNs from 1 upward with level 0; entry 0 is left for the test cell, which so
  // stands first and can carry a level above the rest.
  for (u16 i = 1; i < L1_POWER_IND_ENTRIES; ++i) a[i] = Measure_t{i, 0};
  const u16 v_Arfcn = s_l1a_FastPwrReq.v_CellArfcn;
  a[0].Arfcn = v_Arfcn;
  a[0].RxLev = l1a2_39RxLevFromDbm(s_l1a_FastPwrReq.v_CellPower);
  // The test cell would otherwise be listed twice. For ARFCN 20, entry 0 holds 20 with its level
  // and entry 20 changes its number to 549. An ARFCN outside the list has no second entry to
  // change.
  if (v_Arfcn >= 1 && v_Arfcn < L1_POWER_IND_ENTRIES) a[v_Arfcn].Arfcn = 549;
  // The kept cell serves one request; the next PH_POWER_REQ goes the normal way through L1S.
  s_l1a_FastPwrReq.v_CellArfcn = 0;
  l1a2_19SendRRMsg(p, PH_POWER_IND);
}
