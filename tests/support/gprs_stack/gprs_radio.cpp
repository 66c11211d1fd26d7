#include "gprs_radio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "l1a_cell.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s_pdch.h"
#include "gprs_standins.h"
#include "l23mac.h"
#include "rtkconf.h"

namespace gprs_radio {

namespace {

constexpr u16 kHeader = sizeof(t_MsgHeader);
constexpr t_OperationType kEndTimer = 0x7E21, kRetryTimer = 0x7E22, kT3192 = 0x7E23, kT3182 = 0x7E24;
// T3182 (04.60 13.1): the final PACKET UPLINK ACK/NACK awaited this long after the TBF's blocks
// went (a TBF of a few blocks: from its start); then the TBF is released abnormally and its frames
// take a new access (8.7.2).
constexpr u32 kT3182Ms = 5000;
// RR refused the access for now (cause 16: RR busy, e.g. waiting for its activation's
// answer): asked again this much later while frames wait.
constexpr u32 kRetryAfterMs = 200;
// The control acknowledgement goes in the block 13 frames after the poll (RRBP 0); the TBF
// is left a little after it, once layer 1 has sent it.
constexpr u32 kEndAfterMs = 120;
constexpr std::uint8_t kPacketUplinkAckNack = 0x09;  // 04.60 11.2.0.1 downlink message type
constexpr u8 kL1StateTransfer = 2;
// T3192 (04.60 13.1): how long the handset stays on the PDCH after the final PACKET DOWNLINK
// ACK/NACK; the cell's value (SI13) is 500 ms on the networks this program meets.
constexpr u32 kT3192Ms = 500;
constexpr std::uint16_t kFnMod = 42432;
constexpr unsigned kSns = 128, kWs = 64;  // GPRS RLC sequence number space and window (04.60 9.1)

double Now() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

u8 TaskOf(u8 vp_Process) { return s_ProcessImplementationTable[vp_Process].p_TaskDescriptors->s_TaskNumber; }

// A message from the MAC with `body` of `n` octets.
void SendFromMac(u8 vp_To, t_OperationType vp_Op, const void* body, u16 n) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(kHeader + n)));
  if (m == nullptr) return;
  std::memset(m, 0, kHeader + n);
  m->v_Length = static_cast<u16>(kHeader + n);
  if (n != 0) std::memcpy(reinterpret_cast<u8*>(m) + kHeader, body, n);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MAC), Rtk_Identity(0, vp_To), vp_Op, m);
}

void QueueBlock(u8 vp_Queue, u16 vp_Bsn, const gprs_datapath::Block& b, std::optional<t_exec_time> at) {
  t_req r{};
  r.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  r.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, vp_Queue == L1_PQ_TBF_DATA ? L1_PROC_RLU : L1_PROC_MAC);
  r.tx.s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  r.tx.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
  r.tx.s_MsgHeader.v_queue_id = vp_Queue;
  r.tx.s_MsgHeader.v_message_id = static_cast<u8>(vp_Queue == L1_PQ_TBF_DATA ? vp_Bsn : 1);
  if (at) r.tx.exec_time = *at;
  t_pacch_nb& nb = r.tx.pdu_up.pacch_nb;
  nb.bsn = vp_Bsn;
  nb.cs = 0;  // CS-1 (layer 1 numbers the coding schemes 0-3)
  std::memcpy(nb.data, b.data(), std::min(sizeof nb.data, b.size()));
  l1s19_0FifoSend(&r);
}

// A polled block's answer in the block its RRBP names, on timeslot `tn`.
void AnswerPoll(const gprs_datapath::Block& polled, std::uint16_t frame, std::uint8_t tn,
                const gprs_datapath::Block& answer) {
  QueueBlock(L1_PQ_UL_CTRL_ACK, L1_PQ_BSN_CTRL, answer,
             t_exec_time{Mac::PollAnswerFrame(frame, static_cast<std::uint8_t>((polled[0] >> 4) & 3)),
                         static_cast<u16>(625 * tn)});
}

// The PDCH's carrier in a transfer order. On the serving cell's BCCH carrier no frequency list
// (layer 1 stays on the carrier), another single carrier as the list's one entry; the PDTCH's
// allocation list (layer 1's list 33) is installed with the order as the data path's MAC does:
// the assigned carrier alone (no hopping).
void OnCarrier(t_l1a_Macph_PackTransferReq& r, std::uint16_t arfcn) {
  r.FreqAlloc.FreqBand = 2;
  const bool bcch_carrier = p_l1a_MainCell != nullptr && p_l1a_MainCell->BcchFreq == arfcn;
  r.FreqAlloc.NbFreq = bcch_carrier ? 255 : 1;
  if (!bcch_carrier) r.FreqAlloc.MA[0] = arfcn;
  static u16 s_list[2];
  s_list[0] = 1;
  s_list[1] = arfcn;
  l1s16_18HoppingInit(33, 0, s_list);
  r.FreqAllocBefore.NbFreq = 255;
}

}  // namespace

void Mac::send(const std::vector<std::uint8_t>& frame) {
  waiting_.push_back(frame);
  if (state_ == State::kIdle && down_ == Down::kNone) ask_access();
}

std::uint16_t Mac::PollAnswerFrame(std::uint16_t frame, std::uint8_t rrbp) {
  // The first frames of the twelve radio blocks of the 52-multiframe (05.02 6.3.2.2).
  static constexpr std::uint8_t kStart[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
  const unsigned in = frame % 52u;
  unsigned b = 0;
  while (b < 11 && kStart[b + 1] <= in) ++b;
  const unsigned target = b + 3 + (rrbp & 3u);
  return static_cast<std::uint16_t>((frame - in + 52u * (target / 12) + kStart[target % 12]) % kFnMod);
}

void Mac::to_rr(t_OperationType op, std::uint8_t value) { SendFromMac(PROCESS_RR, op, &value, 1); }

void Mac::ask_access() {
  state_ = State::kAccess;
  ++accesses_;
  std::size_t octets = 0;
  for (const auto& f : waiting_) octets += f.size();
  // A one-phase access for an uplink TBF in RLC unacknowledged mode, radio priority 1 (coded 0).
  t_mac_RamStartMacProcedureInd ind{};
  ind.v_MacProcedureType = 1;
  ind.v_RadioPrio = 0;
  ind.v_RlcMode = 1;
  ind.v_LlPduType = 0;
  ind.v_NbOctetCount = static_cast<u16>(std::min<std::size_t>(octets, 0xFFFF));
  ind.v_PeakThroughput = 0;
  SendFromMac(PROCESS_RR, RAM_START_MAC_PROCEDURE_IND, &ind, sizeof ind);
}

bool Mac::take(std::uint8_t process, t_RtkObject* obj) {
  if (process != PROCESS_MAC && process != PROCESS_RLU && process != PROCESS_RLD) return false;
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    if (process != PROCESS_MAC) return true;
    const u32 id = obj->u_ReceivedObj.v_TimerID & 0xFFFF;
    if (id == kEndTimer) end_tbf();
    if (id == kRetryTimer && state_ == State::kIdle && down_ == Down::kNone && !waiting_.empty()) ask_access();
    if (id == kT3192) end_downlink();
    if (id == kT3182 && state_ == State::kTransfer && t3182_tbf_ == tbfs_) {
      std::printf("mac: no final acknowledgement of the uplink TBF (T3182), %s\n",
                  ul_all_acked_ ? "its blocks were acknowledged" : "its frames go again");
      if (!ul_all_acked_) waiting_.insert(waiting_.begin(), sending_.begin(), sending_.end());
      sending_.clear();
      state_ = State::kEnding;
      end_tbf();
    }
    return true;
  }
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return true;
  t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  switch (m->v_OperationType) {
    case RAA_START_MAC_PROCEDURE_RSP:
      if (state_ == State::kAccess) assignment();
      break;
    case RAM_START_MAC_PROCEDURE_ERR:
      // RR cannot make the access now (another procedure, a cell change): the frames wait for
      // RR's RAM_MAC_PROCEDURE_ALLOWED_REQ.
      if (state_ == State::kAccess) {
        t_mac_RamStartMacProcedureErr e{};
        if (m->v_Length >= kHeader + sizeof e) std::memcpy(&e, reinterpret_cast<u8*>(m) + kHeader, sizeof e);
        std::printf("mac: RR refused the access (cause %u)\n", e.v_ErrCause);
        ++refused_;
        state_ = State::kIdle;
        RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MAC), kRetryTimer), TaskOf(PROCESS_MAC),
                      Rtk_MsToTicks(kRetryAfterMs) + 1, RTK_TIMER_ONE_SHOT, 0);
      }
      break;
    case RAM_MAC_PROCEDURE_ALLOWED_REQ:
      if (state_ == State::kIdle && down_ == Down::kNone && !waiting_.empty()) ask_access();
      break;
    case RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ: {
      // The network's IMMEDIATE ASSIGNMENT for the TLLI as RR read it on the CCCH (the whole
      // 23-octet block); the pool blocks are the MAC's to give back. A two-part assignment is
      // not taken: the network repeats its assignment once the TBF's timer runs out.
      t_mac_RamImmediateAssignForDwReq r{};
      if (m->v_Length < kHeader + sizeof r) break;
      std::memcpy(&r, reinterpret_cast<u8*>(m) + kHeader, sizeof r);
      std::optional<gprs_datapath::DownlinkAssignment> a;
      if (r.p_ImmediateAssignment1 != nullptr && r.p_ImmediateAssignment2 == nullptr) {
        gprs_datapath::Block b;
        std::memcpy(b.data(), r.p_ImmediateAssignment1, b.size());
        a = gprs_datapath::DecodeDownlinkIa(b);
      }
      if (r.p_ImmediateAssignment1 != nullptr) RtkReleaseMemory(r.p_ImmediateAssignment1);
      if (r.p_ImmediateAssignment2 != nullptr) RtkReleaseMemory(r.p_ImmediateAssignment2);
      if (!a || a->tlli != tlli_) {
        std::printf("mac: downlink assignment not taken\n");
        break;
      }
      downlink_assignment(*a);
      break;
    }
    case RAM_PDCH_ASSIGN_FOR_DW_REQ: {
      t_mac_RamPdchAssignReq r{};
      if (m->v_Length >= kHeader + sizeof r) {
        std::memcpy(&r, reinterpret_cast<u8*>(m) + kHeader, sizeof r);
        if (r.p_PdchAssignment != nullptr) RtkReleaseMemory(r.p_PdchAssignment);
      }
      break;
    }
    case MACPH_PACK_TRANSFER_CNF:
      if (state_ == State::kTransferOrdered) {
        transfer_confirmed();
      } else if (down_ == Down::kOrdered) {
        down_ = Down::kRunning;
        ++dl_tbfs_;
        std::printf("mac: downlink TBF (TFI %u) at %.3f s\n", dl_->tfi, Now());
        to_rr(RAM_L1_CHANGE_STATE_IND, kL1StateTransfer);
      }
      break;
    case MACPH_PACK_TRANSFER_REJ:
      if (state_ == State::kTransferOrdered) {
        std::printf("mac: layer 1 refused the transfer\n");
        state_ = State::kEnding;
        end_tbf();
      } else if (down_ == Down::kOrdered) {
        std::printf("mac: layer 1 refused the downlink transfer\n");
        down_ = Down::kEnding;
        end_downlink();
      }
      break;
    case MP_pack_rx_PDCH_ind:
      pdch_blocks(m);
      break;
    default:
      break;
  }
  return true;
}

// RR handed over the network's IMMEDIATE ASSIGNMENT: the uplink TBF goes to layer 1.
void Mac::assignment() {
  gprs_datapath::Block b;
  b.fill(0x2B);
  b[0] = 0x2D;  // L2 pseudo length, then the protocol discriminator: RR hands over from the message type on
  b[1] = 0x06;
  std::memcpy(b.data() + 2, s_mac_LastHandOver.a_Ia1, b.size() - 2);
  ul_ = (s_mac_LastHandOver.v_Present & 0x10) != 0 ? gprs_datapath::DecodeUplinkIa(b) : std::nullopt;
  if (!ul_) {
    std::printf("mac: no uplink assignment in RR's hand-over\n");
    state_ = State::kEnding;
    end_tbf();
    return;
  }
  t_l1a_Macph_PackTransferReq r{};
  r.TBF_Mode = {255, 0, 2};  // no downlink TBF; a new uplink TBF; dynamic allocation
  r.UL_Allocation.UL_TimeslotAllocation = static_cast<u8>(0x80u >> ul_->tn);
  r.UL_Allocation.UL_TFI = ul_->tfi;
  r.UL_Allocation.TLLI = tlli_;
  r.UL_Allocation.UL_DynamicAllocation.UL_USF[ul_->tn] = ul_->usf;
  r.UL_Allocation.UL_DynamicAllocation.UL_USF_Granularity = ul_->granularity4 ? 1 : 0;
  const u8 tai = ul_->tai.value_or(255);
  r.Packet_TA = {ul_->ta, tai, ul_->tn, tai, ul_->tn};
  r.BTS_DownPwrControl.P0 = 255;
  std::fill(std::begin(r.Gamma), std::end(r.Gamma), ul_->gamma);
  r.Alpha = ul_->alpha;
  r.PMAX = s_mac_LastHandOver.v_Pmax;
  r.Tsc = ul_->tsc;
  r.StartTime = 0xFFFF;
  OnCarrier(r, ul_->arfcn);
  state_ = State::kTransferOrdered;
  SendFromMac(PROCESS_L1A, MACPH_PACK_TRANSFER_REQ, &r, sizeof r);
}

// Layer 1 is on the PDCH: RR is told and the frames' blocks are queued.
void Mac::transfer_confirmed() {
  state_ = State::kTransfer;
  ++tbfs_;
  std::printf("mac: uplink TBF (TFI %u) at %.3f s\n", ul_->tfi, Now());
  t3182_tbf_ = tbfs_;
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MAC), kT3182), TaskOf(PROCESS_MAC), Rtk_MsToTicks(kT3182Ms) + 1,
                RTK_TIMER_ONE_SHOT, 0);
  to_rr(RAM_L1_CHANGE_STATE_IND, kL1StateTransfer);
  sending_.assign(waiting_.begin(), waiting_.end());
  waiting_.clear();
  if (sending_.empty()) sending_.push_back({});  // never: an access is asked for with frames only
  const std::vector<gprs_datapath::Block> blocks = gprs_datapath::UplinkBlocks(ul_->tfi, tlli_, sending_);
  ul_blocks_ = blocks.size();
  ul_all_acked_ = false;
  for (const gprs_datapath::Block& blk : blocks)
    QueueBlock(L1_PQ_TBF_DATA, static_cast<u16>(blk[2] >> 1), blk, std::nullopt);
}

// The downlink blocks layer 1 read: buffers given back, the final acknowledgement's poll answered.
void Mac::pdch_blocks(t_MsgHeader* m) {
  t_pack_rx_PDCH_ind ind{};
  std::memcpy(reinterpret_cast<u8*>(&ind) + kHeader, reinterpret_cast<u8*>(m) + kHeader,
              std::min<std::size_t>(sizeof ind - kHeader, m->v_Length > kHeader ? m->v_Length - kHeader : 0));
  for (u16 k = 0; k < ind.pdu_received.length && k < 4; ++k) {
    t_pdu_block* p = ind.pdu_received.pdu_down_array[k].pdu_down.pdu_block;
    if (p == nullptr) continue;
    gprs_datapath::Block b;
    std::memcpy(b.data(), p->data, b.size());
    const u16 frame = ind.pdu_received.pdu_down_array[k].exec_time.tdma_frame;
    const bool bad = (ind.pdu_received.pdu_down_array[k].pdu_down.tfi_bfi & 1) != 0;
    RtkReleaseMemory(p);
    if (bad) continue;
    if (down_ == Down::kRunning || down_ == Down::kEnding) downlink_block(b, frame);
    if (const auto pda = gprs_datapath::DecodePacketDownlinkAssignment(b)) {
      // A PACKET DOWNLINK ASSIGNMENT for this handset (its TLLI, the TFI of its uplink TBF or
      // that of a downlink TBF it has just left: the network's T3193 outlasts the handset's
      // T3192): the poll answered, the downlink TBF entered beside the uplink one.
      const bool mine = (pda->tlli && *pda->tlli == tlli_) || (pda->ul_tfi && ul_ && *pda->ul_tfi == ul_->tfi) ||
                        (pda->dl_tfi && last_dl_tfi_ && *pda->dl_tfi == *last_dl_tfi_);
      if (!mine) continue;
      if ((b[0] & 0x08) != 0)
        AnswerPoll(b, frame, ul_ ? ul_->tn : dl_ ? dl_->tn : pda->a.tn, gprs_datapath::ControlAckBlock(tlli_));
      gprs_datapath::DownlinkAssignment a = pda->a;
      if (pda->a.arfcn == 0 && p_l1a_MainCell != nullptr) a.arfcn = p_l1a_MainCell->BcchFreq;
      if (down_ == Down::kNone) downlink_assignment(a);
      continue;
    }
    if (state_ != State::kTransfer || !ul_) continue;
    // A control block (payload type 01) with S/P: the final PACKET UPLINK ACK/NACK of this TBF
    // (04.60 11.2.28: message type, page mode; 00, UPLINK_TFI, 0; CHANNEL_CODING_COMMAND,
    // FINAL_ACK_INDICATION).
    if ((b[0] >> 6) != 1 || (b[1] >> 2) != kPacketUplinkAckNack) continue;
    const std::uint8_t tfi = static_cast<std::uint8_t>((b[2] >> 1) & 0x1F);
    const bool final = (b[3] & 0x20) != 0;
    if (tfi != ul_->tfi) continue;
    // The Ack/Nack description (12.3): SSN, then the received block bitmap from BB64 to BB1
    // (BB i: BSN SSN - i received). Every block of the TBF acknowledged: its frames went, even
    // should the final acknowledgement never come.
    const unsigned ssn = (b[3] & 0x1Fu) << 2 | b[4] >> 6;
    bool all = true;
    for (unsigned bsn = 0; bsn < ul_blocks_ && all; ++bsn) {
      const unsigned i = (ssn + kSns - bsn) % kSns, at = 34 + (kWs - i);
      all = i >= 1 && i <= kWs && ((b[at / 8] >> (7 - at % 8)) & 1) != 0;
    }
    ul_all_acked_ = ul_all_acked_ || all;
    if ((b[0] & 0x08) == 0 || !final) continue;
    AnswerPoll(b, frame, ul_->tn, gprs_datapath::ControlAckBlock(tlli_));
    state_ = State::kEnding;
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MAC), kEndTimer), TaskOf(PROCESS_MAC),
                  Rtk_MsToTicks(kEndAfterMs) + 1, RTK_TIMER_ONE_SHOT, 0);
  }
}

// The TBF is over: RR back to packet idle, the frames that came meanwhile take the next access.
void Mac::end_tbf() {
  if (state_ != State::kEnding) return;
  std::printf("mac: uplink TBF left at %.3f s\n", Now());
  // A downlink TBF assigned meanwhile keeps layer 1 on the PDCH: RR hears of packet idle at its end.
  if (down_ == Down::kNone) to_rr(RAM_STOP_MAC_PROCEDURE_IND, 0);
  sending_.clear();
  ul_.reset();
  state_ = State::kIdle;
  if (ended_) ended_();
  if (!waiting_.empty() && down_ == Down::kNone) ask_access();
}

// The downlink TBF of the network's assignment: layer 1 onto the PDCH with the TFI, at once (the
// assignment's poll is answered in the block of its starting time) or at the starting time.
void Mac::downlink_assignment(const gprs_datapath::DownlinkAssignment& a) {
  // Beside a running uplink TBF on the same PDCH (04.60 8.1.1.1.3); one downlink TBF at a time.
  const bool keep_uplink = (state_ == State::kTransfer || state_ == State::kEnding) && ul_ && ul_->tn == a.tn;
  if (down_ != Down::kNone || (state_ != State::kIdle && !keep_uplink)) {
    std::printf("mac: downlink assignment during another transfer not taken\n");
    return;
  }
  dl_ = a;
  last_dl_tfi_ = a.tfi;
  dl_blocks_.assign(kSns, std::nullopt);
  dl_vq_ = 0;
  dl_highest_.reset();
  dl_fbi_.reset();
  dl_frames_ = gprs_datapath::DownlinkFrames{};
  dl_poll_at_.reset();
  t_l1a_Macph_PackTransferReq r{};
  // A new downlink TBF; the uplink TBF kept or none; dynamic allocation.
  r.TBF_Mode = {0, static_cast<u8>(keep_uplink ? 2 : 255), 2};
  r.DL_Allocation.DL_TFI = a.tfi;
  r.DL_Allocation.DL_TimeslotAllocation = static_cast<u8>(0x80u >> a.tn);
  r.UL_Allocation.TLLI = tlli_;
  if (keep_uplink) {
    r.UL_Allocation.UL_TimeslotAllocation = static_cast<u8>(0x80u >> ul_->tn);
    r.UL_Allocation.UL_TFI = ul_->tfi;
    r.UL_Allocation.UL_DynamicAllocation.UL_USF[ul_->tn] = ul_->usf;
  }
  const u8 tai = a.tai.value_or(255);
  r.Packet_TA = {a.ta, tai, a.tn, tai, a.tn};
  r.BTS_DownPwrControl.P0 = 255;
  r.PMAX = s_mac_LastHandOver.v_Pmax;
  r.Tsc = a.tsc;
  r.StartTime = 0xFFFF;
  if (a.start_fn) {
    if (a.polling) {
      dl_poll_at_ = *a.start_fn;
    } else {
      r.StartTime = *a.start_fn;
    }
  }
  OnCarrier(r, a.arfcn);
  down_ = Down::kOrdered;
  SendFromMac(PROCESS_L1A, MACPH_PACK_TRANSFER_REQ, &r, sizeof r);
  if (dl_poll_at_)
    QueueBlock(L1_PQ_UL_CTRL_ACK, L1_PQ_BSN_CTRL, gprs_datapath::ControlAckBlock(tlli_),
               t_exec_time{*dl_poll_at_, static_cast<u16>(625 * a.tn)});
}

// A block of the downlink TBF's PDCH: the TBF's data blocks kept by BSN and put together in
// order, a polled one answered with the PACKET DOWNLINK ACK/NACK (control blocks are read by
// pdch_blocks()).
void Mac::downlink_block(const gprs_datapath::Block& b, std::uint16_t frame) {
  if (!dl_ || (b[0] >> 6) != 0 || ((b[1] >> 1) & 0x1F) != dl_->tfi) return;
  const std::uint8_t bsn = static_cast<std::uint8_t>(b[2] >> 1);
  // Within the receive window from V(Q): kept once (a retransmission is dropped).
  if ((bsn + kSns - dl_vq_) % kSns < kWs && !dl_blocks_[bsn]) {
    dl_blocks_[bsn] = b;
    if (!dl_highest_ || (bsn + kSns - *dl_highest_) % kSns < kWs) dl_highest_ = bsn;
    if ((b[1] & 1) != 0) dl_fbi_ = bsn;
    // In BSN order from V(Q): the frames they end go up.
    while (dl_blocks_[dl_vq_]) {
      for (auto& f : dl_frames_.take(*dl_blocks_[dl_vq_]))
        if (frame_) frame_(std::move(f));
      dl_blocks_[dl_vq_].reset();
      dl_vq_ = static_cast<std::uint8_t>((dl_vq_ + 1) % kSns);
    }
  }
  if ((b[0] & 0x08) == 0) return;
  // V(R) one past the highest BSN received; bit i-1 of the bitmap: BSN V(R)-i received (12.3).
  const std::uint8_t ssn = static_cast<std::uint8_t>((dl_highest_.value_or(kSns - 1) + 1) % kSns);
  std::uint64_t rbb = 0;
  for (unsigned i = 1; i <= kWs; ++i) {
    const unsigned at = (ssn + kSns - i) % kSns;
    // Blocks behind V(Q) were all received (they were put together and let go).
    const bool behind_vq = (dl_vq_ + kSns - at) % kSns <= kWs && at != dl_vq_;
    if (behind_vq || dl_blocks_[at]) rbb |= std::uint64_t{1} << (i - 1);
  }
  const bool final = dl_fbi_ && dl_vq_ == (*dl_fbi_ + 1) % kSns;
  AnswerPoll(b, frame, dl_->tn, gprs_datapath::DownlinkAckNackBlock(dl_->tfi, final, ssn, rbb));
  if (final && down_ == Down::kRunning) {
    down_ = Down::kEnding;
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MAC), kT3192), TaskOf(PROCESS_MAC), Rtk_MsToTicks(kT3192Ms) + 1,
                  RTK_TIMER_ONE_SHOT, 0);
  }
}

// T3192 ran out after the final acknowledgement: packet idle again, waiting frames take an access.
void Mac::end_downlink() {
  if (down_ != Down::kEnding) return;
  std::printf("mac: downlink TBF left at %.3f s\n", Now());
  down_ = Down::kNone;
  dl_.reset();
  if (state_ == State::kIdle) to_rr(RAM_STOP_MAC_PROCEDURE_IND, 0);
  if (state_ == State::kIdle && !waiting_.empty()) ask_access();
}

}  // namespace gprs_radio
