// The radio part of `gprs_stack`'s data-path stand-in: a MAC in the MAC's process (2) that
// carries the LLC frames over the air of the real layer 1, as the handset's MAC would.
//   - Frames to send while no TBF runs: RAM_START_MAC_PROCEDURE_IND to RR (a one-phase access,
//     GSM 04.18 3.5.2.1.2); RR makes the packet access on the CCCH, reads the network's
//     IMMEDIATE ASSIGNMENT and hands it over (mac06_00, RAA_START_MAC_PROCEDURE_RSP).
//   - The uplink TBF: the assignment's PDCH, TFI, USF, timing advance and its index
//     (`gprs_datapath::DecodeUplinkIa`) go to layer 1 as MACPH_PACK_TRANSFER_REQ; once layer 1
//     confirms, RR is told (RAM_L1_CHANGE_STATE_IND, packet transfer) and the frames' CS-1
//     RLC data blocks with the TLLI go into layer 1's uplink data queue.
//   - Downlink blocks layer 1 hands up (MP_pack_rx_PDCH_ind) are read and their buffers given
//     back; the final PACKET UPLINK ACK/NACK's poll is answered with the PACKET CONTROL
//     ACKNOWLEDGEMENT (04.60 9.3.2.4), and a little later the TBF ends:
//     RAM_STOP_MAC_PROCEDURE_IND (0: back to packet idle) to RR. Frames queued meanwhile take
//     the next access. Without the final acknowledgement within T3182 the TBF is released and
//     its frames take a new access, unless an earlier PACKET UPLINK ACK/NACK acknowledged each
//     of its blocks.
//   - A downlink TBF the network assigns on the CCCH (RR hands over the IMMEDIATE ASSIGNMENT
//     for the TLLI, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ): layer 1 is ordered onto the PDCH with the
//     TFI, the assignment's poll is answered with the control acknowledgement, the TBF's data
//     blocks are put together into LLC frames (retransmissions taken once, in BSN order) and
//     each polled data block is answered with the PACKET DOWNLINK ACK/NACK (04.60 11.2.6: SSN
//     and the received block bitmap, final once every block up to the one with FBI came);
//     T3192 after the final one, packet idle again. Polls are answered in the block RRBP names
//     (04.60 10.4.5).
// Every message the MAC reads is outside input: short or unexpected ones are ignored.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "gprs_datapath.h"
#include "rtkgener.h"

namespace gprs_radio {

class Mac {
 public:
  enum class State { kIdle, kAccess, kTransferOrdered, kTransfer, kEnding };
  enum class Down { kNone, kOrdered, kRunning, kEnding };
  // Called in the MAC's task when a TBF has ended (its frames went).
  using Ended = std::function<void()>;
  // Called in the MAC's task with each LLC frame a downlink TBF brought (FCS not yet checked).
  using Frame = std::function<void(std::vector<std::uint8_t>)>;

  void set_ended(Ended e) { ended_ = std::move(e); }
  void set_downlink(Frame f) { frame_ = std::move(f); }
  void set_tlli(std::uint32_t tlli) { tlli_ = tlli; }
  // An LLC frame to send (from any task): an access is asked for when no TBF runs.
  void send(const std::vector<std::uint8_t>& frame);
  // An object a placeholder process took (the MAC's, RLC's processes): true when it was the MAC's.
  bool take(std::uint8_t process, t_RtkObject* obj);
  State state() const { return state_; }
  unsigned accesses() const { return accesses_; }
  unsigned tbfs() const { return tbfs_; }
  unsigned refused() const { return refused_; }
  unsigned downlink_tbfs() const { return dl_tbfs_; }
  // The first frame of the block in which a poll of the block starting at `frame` is answered
  // (04.60 10.4.5: RRBP 0 to 3, the third to sixth block after it on the 52-multiframe).
  static std::uint16_t PollAnswerFrame(std::uint16_t frame, std::uint8_t rrbp);

 private:
  void ask_access();
  void assignment();
  void transfer_confirmed();
  void pdch_blocks(t_MsgHeader* m);
  void end_tbf();
  void downlink_assignment(const gprs_datapath::DownlinkAssignment& a);
  void downlink_block(const gprs_datapath::Block& b, std::uint16_t frame);
  void end_downlink();
  void to_rr(t_OperationType op, std::uint8_t value);
  State state_ = State::kIdle;
  Down down_ = Down::kNone;
  std::optional<gprs_datapath::DownlinkAssignment> dl_;
  std::optional<std::uint8_t> last_dl_tfi_;                     // of the latest downlink TBF, running or left
  std::optional<std::uint16_t> dl_poll_at_;                     // the assignment's poll: answered at the TBF's start
  std::vector<std::optional<gprs_datapath::Block>> dl_blocks_;  // by BSN (128)
  std::uint8_t dl_vq_ = 0;                                      // the next BSN to put together
  std::optional<std::uint8_t> dl_highest_, dl_fbi_;
  gprs_datapath::DownlinkFrames dl_frames_;
  Frame frame_;
  unsigned dl_tbfs_ = 0;
  unsigned t3182_tbf_ = 0;     // the uplink TBF whose T3182 runs
  std::size_t ul_blocks_ = 0;  // RLC blocks of the running uplink TBF
  bool ul_all_acked_ = false;  // each of them acknowledged by a PACKET UPLINK ACK/NACK
  std::uint32_t tlli_ = 0xFFFFFFFF;
  std::deque<std::vector<std::uint8_t>> waiting_;
  std::vector<std::vector<std::uint8_t>> sending_;
  std::optional<gprs_datapath::UplinkAssignment> ul_;
  Ended ended_;
  unsigned accesses_ = 0, tbfs_ = 0, refused_ = 0;
};

}  // namespace gprs_radio
