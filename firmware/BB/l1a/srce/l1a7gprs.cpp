// L1A's GPRS handlers for the MAC's transfer requests and the packet results
// of L1S: a transfer request far from its starting time is held on timer 4
// and posted 9 or 10 frames before it (a newer request withdraws the held
// one); the results become MACPH_PACK_* answers to the MAC and PH_PACK_*
// indications to RR.
#include <cstring>
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"

#include "din3def.h"
#include "rtkgener.h"

namespace {
constexpr u8 L1A_MODE_PACK_ACCESS = 6, L1A_MODE_TRANSFER = 7;
constexpr u8 TRANSFER_HELD = 3, TRANSFER_FREQ_REDEF = 2;
// The count is the delay d that l1a8_14TransferReq works out, so a request with d of 9 is ordered
// at once and one with d of 10 is the first to be held.
constexpr u16 TRANSFER_NOW_MAX = 9;    // frames to the start block within which a request is posted at once
constexpr u16 TRANSFER_HOLD_BACK = 8;  // the timer brings the request back this many frames before
constexpr u8 NO_FREQ_LIST = 255, CTRL_ACK_FIRST = 254;
constexpr u8 PACK_ERR_DSC = 2, PACK_ERR_BCCH = 6, PACK_ERR_PBCCH = 32;
constexpr u8 TS_NONE = 255;
constexpr u16 EXT_LEVEL_NONE = 0xFFFF;

// Only the body is cleared, so callers fill in the fields that differ from zero; the message
// header keeps whatever the allocator left. Returns null when there is no memory, and the callers
// then send nothing.
template <class B>
Msg_t* NewMsg() {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<B>));
  if (p != nullptr) std::memset(&p->Body, 0, sizeof(B));
  return p;
}

void SendMacCnf(t_OperationType vp_Op) {
  Msg_t* p = l1a2_41BuildCnfMsg(L1_CRT_DONE);
  if (p != nullptr) l1a9_43SendMACMsg(p, vp_Op);
}

// The cause is 4 when the fixed uplink allocation is already over, or the value 1 or 2 that L1S
// gave in its own confirmation.
void SendTransferRej(u8 vp_Cause) {
  Msg_t* p = NewMsg<t_l1a_Macph_PackTransferRej>();
  if (p == nullptr) return;
  p->Body.Macph_PackTransferRej.Cause = vp_Cause;
  l1a9_43SendMACMsg(p, MACPH_PACK_TRANSFER_REJ);
}

// Without a main cell the indications carry ARFCN 0 instead of being dropped.
u16 ServingArfcn() { return p_l1a_MainCell != nullptr ? p_l1a_MainCell->BcchFreq : 0; }
u8 ServingBsic() {
  return p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->BSIC : 0;
}

// The number of frequencies is copied as it is, while the list is copied at its full size whatever
// that number says. The memcpy length comes from the destination, so MA must be at least as long
// as ma.
void FreqAllocToL1s(const t_l1a_FreqAlloc& sp_From, t_freq_alloc* pp_To) {
  pp_To->maio = sp_From.Maio;
  pp_To->hsn = sp_From.Hsn;
  pp_To->freq_band = sp_From.FreqBand;
  pp_To->nb_freq = sp_From.NbFreq;
  std::memcpy(pp_To->ma, sp_From.MA, sizeof pp_To->ma);
}

}  // namespace

// Stops the random access (before a held transfer or single block): on the 52-multiframe the
// PRACH, on the 51-multiframe the RACH at the reference frame + 5.
void l1a7_StopRandomAccess() {
  // Without a packet context the configuration is unknown and the 51-multiframe branch is taken.
  // The PRACH stop carries no execution time, the RACH stop does.
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k != nullptr && k->MultiframeConfig == 1) {
    auto* r = static_cast<t_pack_stop_prach_req*>(l1a2_17FifoAlloc(MP_pack_stop_prach_req));
    if (r != nullptr) l1a2_16FifoSend(r);
  } else {
    auto* r = static_cast<t_stop_rach_req*>(l1a2_17FifoAlloc(MP_stop_rach_req));
    if (r == nullptr) return;
    r->exec_time = {l1a9_40AddToExecTime(v_l1a_RefTime, L1_MIN_DELAY), 0};
    l1a2_16FifoSend(r);
  }
}

// ---- Transfer --------------------------------------------------------------------------------------

void l1a8_14TransferReq(Msg_t* pp_Msg) {
  t_l1a_TimerCtx& slot = s_l1a_TimerListCtx.PackTransfer;
  // A request is put in the slot with Event 0, so Event 1 together with the same message pointer
  // marks its second pass, after the timer. Any other message is a new request and first withdraws
  // what the slot holds.
  const bool reentry = slot.Event == 1 && slot.p_In == pp_Msg;
  // A request still waiting for its starting time is withdrawn (cause 3).
  if (!reentry) l1a7_3StopPackTransferTimer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  if (reentry) {
    // The state is saved before the slot is cleared, because it decides what is still to be
    // ordered. With TRANSFER_FREQ_REDEF the transfer itself went out on the first pass, so just
    // the new frequency list follows; otherwise the whole transfer is still due.
    const u8 v_State = slot.State;
    slot = t_l1a_TimerCtx{};  // the dispatcher releases the message
    if (v_State == TRANSFER_FREQ_REDEF)
      l1a8_52TreatFreqRedefReq(pp_Msg);
    else
      l1a8_51TreatTransferReq(pp_Msg, 1, v_State == TRANSFER_HELD);
    return;
  }
  t_l1a_Macph_PackTransferReq& r = pp_Msg->Body.Macph_PackTransferReq;
  // This has to run before the start time is looked at: it can move r.StartTime behind a running
  // fixed uplink allocation, and it records the start and length that l1a9_14UlStartingTimeElapsed
  // reads below.
  l1a9_12HandleConcatStartTime(&r);
  if (r.StartTime == L1A_START_NONE) {
    l1a8_51TreatTransferReq(pp_Msg, 1, false);
    return;
  }
  if (l1a9_14UlStartingTimeElapsed(&r)) {
    SendTransferRej(4);
    return;
  }
  // The quotient part can stay 0, since the delay is worked out from fn_mod42432 alone.
  const t_gsm_time g{v_l1a_RefTime, 0};
  // With the reference at frame 0 and a start time of 26, d is 25: the order belongs to frame 25,
  // one before the block that starts at 26. A start of 25 gives the same d, because it is moved up
  // to the next block.
  const u16 d = l1a9_31ComputeDelayStartTime(g, r.StartTime, 3);
  if (d <= TRANSFER_NOW_MAX) {
    l1a8_51TreatTransferReq(pp_Msg, 1, false);
    return;
  }
  // The slot goes on using the message after this handler returns, so it takes a link of its own;
  // the second pass leaves the release to the dispatcher.
  RtkLinkMemory(pp_Msg);
  // d is at least 10 here, so the subtraction cannot wrap and the count is at least 1: d of 10
  // gives (10 - 8 + 1) / 2 = 1, d of 25 gives 9.
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, 0), L1A_TIMER_PACK_TRANSFER), 1,
                static_cast<u32>((d - TRANSFER_HOLD_BACK + 1) / 2), 0, 0);
  slot.p_In = pp_Msg;
  slot.Event = 0;
  // NbFreq of the earlier allocation doubles as a selector: 255 means there is nothing to transmit
  // on before the start time, 254 asks for the control acknowledgement first, and other values are
  // a real list to start on now.
  const u8 n = r.FreqAllocBefore.NbFreq;
  if (n == NO_FREQ_LIST) {
    if (v_l1a_Mode == L1A_MODE_PACK_ACCESS) l1a7_StopRandomAccess();
    slot.State = TRANSFER_HELD;
  } else if (n == CTRL_ACK_FIRST) {
    // The control acknowledgement of the assignment goes out now; the
    // transfer follows at its starting time.
    l1a8_62CtrlAck(pp_Msg, true);
    slot.State = TRANSFER_HELD;
  } else {
    // Start on the earlier frequencies now; the new list follows at the start time.
    l1a8_51TreatTransferReq(pp_Msg, 0, false);
    slot.State = TRANSFER_FREQ_REDEF;
  }
}

// vp_New 1 takes the start time and the final frequency list; 0 ignores the start time and takes
// FreqAllocBefore, for a transfer that begins early. vp_WasHeld says the request has already
// waited on the timer, which leaves out the second execution time. Without a main or packet
// context nothing is sent.
void l1a8_51TreatTransferReq(Msg_t* pp_Msg, u8 vp_New, bool vp_WasHeld) {
  const t_l1a_Macph_PackTransferReq& r = pp_Msg->Body.Macph_PackTransferReq;
  t_l1a_CtxMainPacket* k = l1a_Packet();
  t_l1a_CtxMain* main = p_l1a_MainCtx;
  if (k == nullptr || main == nullptr) return;
  l1a7_2StopPackIdle52Timer();
  v_l1a_CsCallPending = 0;
  // The LLC waits until the handset is on a packet channel.
  if (v_l1a_Mode != L1A_MODE_TRANSFER) l1a9_44ProduceLLCSem();
  u8 dl_ts = TS_NONE, ul_ts = TS_NONE, dl_map = 0, ul_map = 0;
  u8 ts = l1a9_23ComputeTimeSlotFrameAllign(&r, &dl_ts, &ul_ts, &dl_map, &ul_map);
  // Neither direction has a timeslot, so the handset stays aligned to the one it has.
  if (ts == TS_NONE) ts = main->TimeSlotNumber;
  // The order is allocated before the contexts are changed, so a full FIFO leaves the timeslots
  // and allocations as they were.
  auto* m = static_cast<t_pack_mode_transfer_req*>(l1a2_17FifoAlloc(MP_pack_mode_transfer_req));
  if (m == nullptr) return;
  // This needs the old TimeSlotNumber for the quarter-bit shift, so it must come before the
  // assignment below.
  l1a9_21ComputeL1sMessageTimeSameCell(&m->exec_time, &m->gsm_time, p_l1a_MainCell, ts, main->TimeSlotNumber);
  main->TimeSlotNumber = ts;
  k->DL_TimeSlotFrameAllign = dl_ts;
  k->UL_TimeSlotFrameAllign = ul_ts;
  k->DL_TimeSlotAllocation = dl_map;
  k->UL_TimeSlotAllocation = ul_map;
  // A copy is taken because gsm_time is moved further down. The delay is computed on the cell's
  // frame number, where the block boundaries lie, and then added to both clocks so that they keep
  // describing the same moment.
  const t_gsm_time now = m->gsm_time;
  const u16 d = l1a9_31ComputeDelayStartTime(now, vp_New == 1 ? r.StartTime : L1A_START_NONE, 3);
  m->exec_time.tdma_frame = l1a9_40AddToExecTime(m->exec_time.tdma_frame, d);
  l1a2_24AddToGsmTime(&m->gsm_time, d);
  // All ones mark the second time as absent for a request that came back from the timer.
  if (vp_WasHeld) {
    m->exec_time_2 = {0xFFFF, 0xFFFF};
    m->gsm_time_2 = {0xFFFF, 0xFFFF};
  } else {
    // The second time is the next block after the first. It lies 4 frames on, or 5 when the first
    // block starts at position 8 of the 13 frames, because frame 12 carries no block.
    const u16 d2 = l1a9_31ComputeDelayStartTime(m->gsm_time, L1A_START_NONE, 3);
    m->exec_time_2 = {l1a9_40AddToExecTime(m->exec_time.tdma_frame, d2), m->exec_time.qb};
    m->gsm_time_2 = m->gsm_time;
    l1a2_24AddToGsmTime(&m->gsm_time_2, d2);
  }
  m->dl_action = r.TBF_Mode.DL_Action;
  m->ul_action = r.TBF_Mode.UL_Action;
  m->mac_mode = r.TBF_Mode.MAC_Mode;
  m->dl_tfi = r.DL_Allocation.DL_TFI;
  m->dl_ts_alloc = r.DL_Allocation.DL_TimeslotAllocation;
  // These braces fill the structure by position, as do those of packet_ta below, so the values
  // must stay in the order of the L1S fields.
  m->dl_meas_param = {r.DL_Allocation.DL_MeasMapping.DL_MeasStartTime, r.DL_Allocation.DL_MeasMapping.DL_MeasBitmap,
                      r.DL_Allocation.DL_MeasMapping.DL_MeasInterval};
  const t_l1a_UL_Allocation& ul = r.UL_Allocation;
  m->ul_downlink_control_ts = ul.UL_FixedAllocation.UL_DownlinkControlTimeslot;
  m->ul_blocks_or_block_periods = ul.UL_FixedAllocation.UL_BlocksOrBlockPeriods;
  m->ul_allocation_bitmap_length = ul.UL_FixedAllocation.UL_AllocationBitmapLength;
  std::memcpy(m->ul_allocation_bitmap, ul.UL_FixedAllocation.UL_AllocationBitmap, sizeof m->ul_allocation_bitmap);
  std::memcpy(m->usf, ul.UL_DynamicAllocation.UL_USF, sizeof m->usf);
  m->usf_granularity = ul.UL_DynamicAllocation.UL_USF_Granularity;
  m->tlli = ul.TLLI;
  m->ul_tfi = ul.UL_TFI;
  m->ul_ts_alloc = ul.UL_TimeslotAllocation;
  m->packet_ta = {r.Packet_TA.TA, r.Packet_TA.UL_TA_Index, r.Packet_TA.UL_TA_TN, r.Packet_TA.DL_TA_Index,
                  r.Packet_TA.DL_TA_TN};
  m->bts_down_pwr_control[0] = r.BTS_DownPwrControl.P0;
  m->bts_down_pwr_control[1] = r.BTS_DownPwrControl.PR_Mode;
  m->bts_down_pwr_control[2] = r.BTS_DownPwrControl.BTS_PWR_CTRL_Mode;
  std::memcpy(m->gamma, r.Gamma, sizeof m->gamma);
  m->alpha = r.Alpha;
  m->pmax = r.PMAX;
  m->access_burst_type = r.AccessBurstType;
  m->bsic = ServingBsic();
  m->tsc = r.Tsc;
  m->int_meas_index = r.IntChanId;
  m->starting_time = r.StartTime;
  // Must agree with the start time chosen above: the early transfer goes with the earlier
  // frequencies, and l1a8_52TreatFreqRedefReq brings r.FreqAlloc later.
  FreqAllocToL1s(vp_New == 1 ? r.FreqAlloc : r.FreqAllocBefore, &m->freq_alloc);
  // Taken from the order before it is handed to the FIFO, while m still belongs to this function.
  v_l1a_QbOffset = m->exec_time.qb;
  l1a2_16FifoSend(m);
}

// Second half of a transfer begun on the earlier frequencies: it gives L1S the final list and the
// frame from which it holds.
void l1a8_52TreatFreqRedefReq(Msg_t* pp_Msg) {
  const t_l1a_Macph_PackTransferReq& r = pp_Msg->Body.Macph_PackTransferReq;
  auto* m = static_cast<t_freq_redef_req*>(l1a2_17FifoAlloc(MP_freq_redef_req));
  if (m == nullptr) return;
  // A result of 0 covers a start time that is absent, reached, past or too far ahead. The change
  // is then ordered L1_MIN_DELAY frames after the reference instead.
  const u16 ahead = l1a9_41CheckStartTime(r.StartTime, v_l1a_RefTime);
  m->gsm_time = {
      ahead != 0 ? r.StartTime : l1a9_40AddToExecTime(v_l1a_RefTime, L1_MIN_DELAY),
      p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->Time.fn_div42432 : u16{0}};
  m->ma.maio = r.FreqAlloc.Maio;
  m->ma.hsn = r.FreqAlloc.Hsn;
  // A count above L1_MA_MAX, which takes in the markers 254 and 255 if they exceed it, gives an
  // empty list and not a shortened one, so the copy stays within ma.
  const u8 n = r.FreqAlloc.NbFreq <= L1_MA_MAX ? r.FreqAlloc.NbFreq : 0;
  m->ma.length = n;
  for (u8 i = 0; i < n; ++i) m->ma.ma[i] = r.FreqAlloc.MA[i];
  m->FreqBand = r.FreqAlloc.FreqBand;
  l1a2_16FifoSend(m);
}

void l1a8_22TransferCnf(Msg_t* pp_Msg) {
  // L1S results arrive through the same pointer type but have their own layout, hence the cast. 0
  // confirms, 1 and 2 pass on as the reject cause, and another value gives the MAC no answer.
  const u16 v = reinterpret_cast<const t_pack_mode_transfer_cnf*>(pp_Msg)->value;
  if (v == 0)
    SendMacCnf(MACPH_PACK_TRANSFER_CNF);
  else if (v == 1 || v == 2)
    SendTransferRej(static_cast<u8>(v));
}

// ---- Results -----------------------------------------------------------------------------------------

void l1a8_20Aloha52Ind(Msg_t* pp_Msg) {
  const auto* i = reinterpret_cast<const t_pack_aloha_52_ind*>(pp_Msg);
  Msg_t* p = NewMsg<t_l1a_Macph_PackAloha52Ind>();
  if (p == nullptr) return;
  p->Body.Macph_PackAloha52Ind.FN_Modulo42432 = i->exec_time.tdma_frame;
  p->Body.Macph_PackAloha52Ind.PRACH_RandomReference = i->random_reference;
  l1a9_43SendMACMsg(p, MACPH_PACK_ALOHA_52_IND);
}

void l1a8_23PbcchInd(Msg_t* pp_Msg) {
  const auto* i = reinterpret_cast<const t_pack_rx_PBCCH_ind*>(pp_Msg);
  Msg_t* p = NewMsg<t_l1a_Ph_PackPbcchInd>();
  if (p == nullptr) return;
  t_l1a_Ph_PackPbcchInd& b = p->Body.Ph_PackPbcchInd;
  std::memcpy(b.Data, i->data, sizeof b.Data);
  // Marks a block that was received. A failed reading reaches RR as the same message from
  // l1a8_27PackErrorInd, with Bfi 1 and the data left at zero.
  b.Bfi = 0;
  b.RateGroup = i->rate_group;
  b.RateGroupIndex = i->rate_group_index;
  b.Arfcn = ServingArfcn();
  l1a2_19SendRRMsg(p, PH_PACK_PBCCH_IND);
}

void l1a8_24ExtMeasInd(Msg_t* pp_Msg) {
  const auto* i = reinterpret_cast<const t_pack_ext_meas_ind*>(pp_Msg);
  Msg_t* p = NewMsg<t_l1a_Ph_PackExtMeasCnf>();
  if (p == nullptr) return;
  t_l1a_Ph_PackExtMeasCnf& b = p->Body.Ph_PackExtMeasCnf;
  // The count is limited to the array size, but the loop below fills all entries, including those
  // beyond the count.
  const u8 n =
      i->ext_meas.nr_neighbour_cells_rxlev <= L1_EXT_MEAS_MAX ? i->ext_meas.nr_neighbour_cells_rxlev : L1_EXT_MEAS_MAX;
  b.NbMeas_EM = n;
  for (u8 k = 0; k < L1_EXT_MEAS_MAX; ++k) {
    const s16 lvl = i->ext_meas.rxlev[k];
    // The test is made on the unsigned value because the "no level" mark reads as -1 in the signed
    // level; it becomes 255 instead of being converted.
    b.RxLev_EM[k] = static_cast<u16>(lvl) == EXT_LEVEL_NONE ? u8{255} : l1a2_38RxLevFromHalfDbm(lvl);
  }
  for (u8 k = 0; k < 8; ++k) {
    const u16 v = i->ext_meas.int_meas[k];
    // Values that do not fit a byte are held at 255, so 300 is reported as 255 and not as 44.
    b.IntMeas_EM[k] = v > 255 ? u8{255} : static_cast<u8>(v);
  }
  l1a2_19SendRRMsg(p, PH_PACK_EXT_MEAS_CNF);
}

void l1a8_25MeasInd(Msg_t* pp_Msg) {
  const auto* i = reinterpret_cast<const t_pack_meas_ind*>(pp_Msg);
  Msg_t* p = NewMsg<t_l1a_Ph_PackMeasInd>();
  if (p == nullptr) return;
  t_l1a_Ph_PackMeasInd& b = p->Body.Ph_PackMeasInd;
  b.Serving = {ServingArfcn(), l1a2_38RxLevFromHalfDbm(i->packet_meas.rxlev_serving_cell)};
  // Limited before the copy, so that a larger count from L1S cannot run past the arrays. Entries
  // of Meas beyond n stay zero from NewMsg.
  const u16 n = i->packet_meas.nr_of_neighbour_cell <= L1_BA_MAX ? i->packet_meas.nr_of_neighbour_cell : L1_BA_MAX;
  for (u16 k = 0; k < n; ++k) b.Meas[k] = {i->packet_meas.arfcn[k], l1a2_38RxLevFromHalfDbm(i->packet_meas.rxlev[k])};
  b.NbMeas = static_cast<u8>(n);
  b.TimeReference = i->time_reference;
  l1a2_19SendRRMsg(p, PH_PACK_MEAS_IND);
}

void l1a8_26Nc12MeasInd(Msg_t* pp_Msg) {
  const auto* i = reinterpret_cast<const t_pack_nc12_meas_ind*>(pp_Msg);
  Msg_t* p = NewMsg<t_l1a_Ph_PackNc12MeasInd>();
  if (p == nullptr) return;
  t_l1a_Ph_PackNc12MeasInd& b = p->Body.Ph_PackNc12MeasInd;
  b.Serving = {ServingArfcn(), l1a2_38RxLevFromHalfDbm(i->nc_meas.rxlev_serving_cell)};
  u8 n = 0;
  // Takes the first six usable neighbours in list order, not the strongest six. Empty entries, the
  // serving cell and cells missing from the synchronised list are skipped without ending the
  // search, so gaps in the list do no harm.
  for (u16 k = 0; k < L1_BA_MAX && n < 6; ++k) {
    const u16 arfcn = i->nc_meas.arfcn[k];
    if (arfcn == L1_ENTRY_NONE || arfcn == ServingArfcn()) continue;
    if (l1a2_42FindCellNear(&s_l1a_SyncCellList, arfcn) == nullptr) continue;
    b.MeasNear[n++] = {arfcn, l1a2_38RxLevFromHalfDbm(i->nc_meas.rxlev[k])};
  }
  b.NbMeasNear = n;
  const s16 il = i->nc_meas.int_level_serving_cell;
  // The level is signed, so a negative value also has to be caught; both it and one above 255 are
  // reported as 255.
  b.IntMeas_NC = il < 0 || il > 255 ? u8{255} : static_cast<u8>(il);
  l1a2_19SendRRMsg(p, PH_PACK_NC12_MEAS_IND);
}

void l1a8_27PackErrorInd(Msg_t* pp_Msg) {
  // Two of the codes become an ordinary block indication with Bfi 1, so RR handles a failed BCCH
  // or PBCCH reading where it handles the good ones. Codes other than these three are dropped.
  const u8 e = reinterpret_cast<const t_pack_error_ind*>(pp_Msg)->gprs_error_code;
  if (e == PACK_ERR_DSC) {
    Msg_t* p = NewMsg<t_l1a_Ph_PackErrorInd>();
    if (p == nullptr) return;
    p->Body.Ph_PackErrorInd.PacketError = PACK_ERR_DSC;
    l1a2_19SendRRMsg(p, PH_PACK_ERROR_IND);
  } else if (e == PACK_ERR_BCCH) {
    Msg_t* p = NewMsg<Ph_CcchInd_t>();
    if (p == nullptr) return;
    p->Body.Ph_CcchInd.ChanType = 2;
    p->Body.Ph_CcchInd.Bfi = 1;
    p->Body.Ph_CcchInd.Arfcn = ServingArfcn();
    l1a2_19SendRRMsg(p, PH_CCCH_IND);
  } else if (e == PACK_ERR_PBCCH) {
    Msg_t* p = NewMsg<t_l1a_Ph_PackPbcchInd>();
    if (p == nullptr) return;
    p->Body.Ph_PackPbcchInd.Bfi = 1;
    p->Body.Ph_PackPbcchInd.Arfcn = ServingArfcn();
    l1a2_19SendRRMsg(p, PH_PACK_PBCCH_IND);
  }
}

void l1a8_32Aloha51Ind(Msg_t* pp_Msg) {
  const auto* i = reinterpret_cast<const t_pack_aloha_51_ind*>(pp_Msg);
  Msg_t* p = NewMsg<Ph_AlohaInd_t>();
  if (p == nullptr) return;
  p->Body.Ph_AlohaInd.FrameNumber = i->fn;
  p->Body.Ph_AlohaInd.AlohaRef = i->random_reference;
  // The 51-multiframe result goes to RR, unlike the 52-multiframe one, which goes to the MAC.
  l1a2_19SendRRMsg(p, PH_ALOHA_IND);
}

void l1a8_59UlSingleBlockCnf(Msg_t* pp_Msg) {
  // A block layer 1 could not send (its frame went to a neighbour reading) is refused, not late.
  const auto* m = reinterpret_cast<const t_default*>(pp_Msg);
  // qb is used here as a flag and not as a time. A null message counts as sent and is confirmed.
  if (m != nullptr && m->exec_time.qb == MP_SINGLE_BLOCK_NOT_SENT) {
    Msg_t* p = l1a2_41BuildCnfMsg(L1_CRT_NOT_IN_TIME);
    if (p != nullptr) l1a9_43SendMACMsg(p, MACPH_PACK_UL_SINGLE_BLOCK_REJ);
    return;
  }
  SendMacCnf(MACPH_PACK_UL_SINGLE_BLOCK_CNF);
}

void l1a8_21StartRepeatAllocInd(Msg_t*) {
  t_l1a_TimerCtx& s = s_l1a_TimerListCtx.PackRepeatAlloc;
  // State 1 means the MAC still waits for an answer. It is cleared before the answer goes out, so
  // the start and the deletion of an allocation cannot both answer the same request: the first one
  // to come wins.
  if (s.State != 1) return;
  s.State = 0;
  SendMacCnf(MACPH_PACK_REPEAT_ALLOC_CNF);
}

void l1a8_34DeleteRepeatAllocCnf() {
  t_l1a_TimerCtx& s = s_l1a_TimerListCtx.PackRepeatAlloc;
  if (s.State != 1) return;
  s.State = 0;
  Msg_t* p = l1a2_41BuildCnfMsg(L1_CRT_REFUSED);
  if (p != nullptr) l1a9_43SendMACMsg(p, MACPH_PACK_REPEAT_ALLOC_REJ);
}

void l1a8_33StopRepeatAllocCnf(Msg_t*) { l1a8_34DeleteRepeatAllocCnf(); }

// ---- Simple requests -----------------------------------------------------------------------------------

void l1a8_13StopPrachReq(Msg_t*) {
  auto* r = static_cast<t_pack_stop_prach_req*>(l1a2_17FifoAlloc(MP_pack_stop_prach_req));
  if (r == nullptr) return;
  l1a2_16FifoSend(r);
}

void l1a8_18PackStopRachReq(Msg_t*) {
  auto* r = static_cast<t_stop_rach_req*>(l1a2_17FifoAlloc(MP_stop_rach_req));
  if (r == nullptr) return;
  r->exec_time = {l1a9_40AddToExecTime(v_l1a_RefTime, L1_MIN_DELAY), 0};
  l1a2_16FifoSend(r);
}

void l1a8_58PackTestModeReq(Msg_t* pp_Msg) {
  auto* r = static_cast<t_pack_test_req*>(l1a2_17FifoAlloc(MP_pack_test_req));
  if (r == nullptr) return;
  r->test_mode = pp_Msg->Body.Macph_PackTestModeReq.Mode;
  l1a2_16FifoSend(r);
}

void l1a8_57TreatPdchReleaseReq(Msg_t* pp_Msg) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  const u8 avail = pp_Msg->Body.Macph_PackPdchReleaseReq.TimeSlots_Available;
  // A bit left set in avail keeps its timeslot, with the top bit for timeslot 0. A downlink map of
  // 0x70 and avail of 0x30 leave 0x30, and the alignment slot moves from 1 to 2; if nothing is
  // left it becomes 255.
  if (k != nullptr) {
    k->DL_TimeSlotAllocation &= avail;
    k->UL_TimeSlotAllocation &= avail;
    k->DL_TimeSlotFrameAllign = l1a9_24LowestTimeSlot(k->DL_TimeSlotAllocation);
    k->UL_TimeSlotFrameAllign = l1a9_24LowestTimeSlot(k->UL_TimeSlotAllocation);
  }
  auto* r = static_cast<t_pack_pdch_release_req*>(l1a2_17FifoAlloc(MP_pack_PDCH_release_req));
  if (r == nullptr) return;
  // The next radio-block boundary at least 4 frames ahead.
  const t_gsm_time g{v_l1a_RefTime, 0};
  // With the reference at frame 5 the delay is 7: the order is for frame 12 and the next block
  // starts at 13.
  r->exec_time = {l1a9_40AddToExecTime(v_l1a_RefTime, l1a9_31ComputeDelayStartTime(g, L1A_START_NONE, 3)), 0};
  r->ts_available = avail;
  l1a2_16FifoSend(r);
}

void l1a8_17UpdateTaTxReq(Msg_t* pp_Msg) {
  const t_l1a_Macph_PackUpdateTaTxReq& q = pp_Msg->Body.Macph_PackUpdateTaTxReq;
  t_l1a_CtxMainPacket* k = l1a_Packet();
  // Kept in the context as well as sent to L1S, and this happens even if no FIFO entry can be had
  // below.
  if (k != nullptr) k->GlobalPowerControlParam = q.GlobalPowerControlParam;
  auto* r = static_cast<t_pack_update_TA_Tx_req*>(l1a2_17FifoAlloc(MP_pack_update_TA_Tx_req));
  if (r == nullptr) return;
  r->packet_ta = {q.Packet_TA.TA, q.Packet_TA.UL_TA_Index, q.Packet_TA.UL_TA_TN, q.Packet_TA.DL_TA_Index,
                  q.Packet_TA.DL_TA_TN};
  const t_l1a_GlobalPowerControlParam& g = q.GlobalPowerControlParam;
  r->global_power_control_param = {g.Alpha, g.T_AVG_W, g.T_AVG_T, g.Pb, g.PC_MeasChan, g.N_AVG_I};
  std::memcpy(r->gamma, q.Gamma, sizeof r->gamma);
  r->pmax = q.PMAX;
  r->ta_tx_update = q.TA_TX_Update;
  l1a2_16FifoSend(r);
}
