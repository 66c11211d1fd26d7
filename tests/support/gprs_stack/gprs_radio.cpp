#include "gprs_radio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "l1a_cell.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s_pdch.h"
#include "l23mac.h"
#include "rtkconf.h"

namespace gprs_radio {

namespace {

constexpr u16 kHeader = sizeof(t_MsgHeader);
constexpr t_OperationType kEndTimer = 0x7E21, kRetryTimer = 0x7E22;
// RR refused the access for now (cause 16: RR busy, e.g. waiting for its activation's
// answer): asked again this much later while frames wait.
constexpr u32 kRetryAfterMs = 200;
// The control acknowledgement goes in the block 13 frames after the poll (RRBP 0); the TBF
// is left a little after it, once layer 1 has sent it.
constexpr u32 kEndAfterMs = 120;
constexpr std::uint8_t kPacketUplinkAckNack = 0x09;  // 04.60 11.2.0.1 downlink message type
constexpr u8 kL1StateTransfer = 2;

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
  nb.cs = 1;
  std::memcpy(nb.data, b.data(), std::min(sizeof nb.data, b.size()));
  l1s19_0FifoSend(&r);
}

}  // namespace

void Mac::send(const std::vector<std::uint8_t>& frame) {
  waiting_.push_back(frame);
  if (state_ == State::kIdle) ask_access();
}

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
    if (id == kRetryTimer && state_ == State::kIdle && !waiting_.empty()) ask_access();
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
      if (state_ == State::kIdle && !waiting_.empty()) ask_access();
      break;
    case RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ: {
      // The assignment's pool blocks are the MAC's: given back (downlinks come another way here).
      t_mac_RamImmediateAssignForDwReq r{};
      if (m->v_Length >= kHeader + sizeof r) {
        std::memcpy(&r, reinterpret_cast<u8*>(m) + kHeader, sizeof r);
        if (r.p_ImmediateAssignment1 != nullptr) RtkReleaseMemory(r.p_ImmediateAssignment1);
        if (r.p_ImmediateAssignment2 != nullptr) RtkReleaseMemory(r.p_ImmediateAssignment2);
      }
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
      if (state_ == State::kTransferOrdered) transfer_confirmed();
      break;
    case MACPH_PACK_TRANSFER_REJ:
      if (state_ == State::kTransferOrdered) {
        std::printf("mac: layer 1 refused the transfer\n");
        state_ = State::kEnding;
        end_tbf();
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
  // The PDCH on the serving cell's BCCH carrier: no frequency list (layer 1 stays on the
  // carrier); another single carrier as the list's one entry.
  r.FreqAlloc.FreqBand = 2;
  const bool bcch_carrier = p_l1a_MainCell != nullptr && p_l1a_MainCell->BcchFreq == ul_->arfcn;
  r.FreqAlloc.NbFreq = bcch_carrier ? 255 : 1;
  if (!bcch_carrier) r.FreqAlloc.MA[0] = ul_->arfcn;
  // The PDTCH's allocation list (layer 1's list 33), installed with the order as the data path's
  // MAC does: the assigned carrier alone (no hopping).
  static u16 s_list[2];
  s_list[0] = 1;
  s_list[1] = ul_->arfcn;
  l1s16_18HoppingInit(33, 0, s_list);
  r.FreqAllocBefore.NbFreq = 255;
  state_ = State::kTransferOrdered;
  SendFromMac(PROCESS_L1A, MACPH_PACK_TRANSFER_REQ, &r, sizeof r);
}

// Layer 1 is on the PDCH: RR is told and the frames' blocks are queued.
void Mac::transfer_confirmed() {
  state_ = State::kTransfer;
  ++tbfs_;
  const u8 l1_state = kL1StateTransfer;
  SendFromMac(PROCESS_RR, RAM_L1_CHANGE_STATE_IND, &l1_state, 1);
  sending_.assign(waiting_.begin(), waiting_.end());
  waiting_.clear();
  if (sending_.empty()) sending_.push_back({});  // never: an access is asked for with frames only
  for (const gprs_datapath::Block& blk : gprs_datapath::UplinkBlocks(ul_->tfi, tlli_, sending_))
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
    RtkReleaseMemory(p);
    if (state_ != State::kTransfer || !ul_) continue;
    // A control block (payload type 01) with S/P: the final PACKET UPLINK ACK/NACK of this TBF
    // (04.60 11.2.28: message type, page mode; 00, UPLINK_TFI, 0; CHANNEL_CODING_COMMAND,
    // FINAL_ACK_INDICATION).
    if ((b[0] >> 6) != 1 || (b[0] & 0x08) == 0 || (b[1] >> 2) != kPacketUplinkAckNack) continue;
    const std::uint8_t tfi = static_cast<std::uint8_t>((b[2] >> 1) & 0x1F);
    const bool final = (b[3] & 0x20) != 0;
    if (tfi != ul_->tfi || !final) continue;
    const t_exec_time at{static_cast<u16>((frame + 13) % 42432), static_cast<u16>(625 * ul_->tn)};
    QueueBlock(L1_PQ_UL_CTRL_ACK, L1_PQ_BSN_CTRL, gprs_datapath::ControlAckBlock(tlli_), at);
    state_ = State::kEnding;
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_MAC), kEndTimer), TaskOf(PROCESS_MAC),
                  Rtk_MsToTicks(kEndAfterMs) + 1, RTK_TIMER_ONE_SHOT, 0);
  }
}

// The TBF is over: RR back to packet idle, the frames that came meanwhile take the next access.
void Mac::end_tbf() {
  if (state_ != State::kEnding) return;
  const u8 action = 0;
  SendFromMac(PROCESS_RR, RAM_STOP_MAC_PROCEDURE_IND, &action, 1);
  sending_.clear();
  ul_.reset();
  state_ = State::kIdle;
  if (ended_) ended_();
  if (!waiting_.empty()) ask_access();
}

}  // namespace gprs_radio
