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
//     the next access.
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
  // Called in the MAC's task when a TBF has ended (its frames went).
  using Ended = std::function<void()>;

  void set_ended(Ended e) { ended_ = std::move(e); }
  void set_tlli(std::uint32_t tlli) { tlli_ = tlli; }
  // An LLC frame to send (from any task): an access is asked for when no TBF runs.
  void send(const std::vector<std::uint8_t>& frame);
  // An object a placeholder process took (the MAC's, RLC's processes): true when it was the MAC's.
  bool take(std::uint8_t process, t_RtkObject* obj);
  State state() const { return state_; }
  unsigned accesses() const { return accesses_; }
  unsigned tbfs() const { return tbfs_; }
  unsigned refused() const { return refused_; }

 private:
  void ask_access();
  void assignment();
  void transfer_confirmed();
  void pdch_blocks(t_MsgHeader* m);
  void end_tbf();
  State state_ = State::kIdle;
  std::uint32_t tlli_ = 0xFFFFFFFF;
  std::deque<std::vector<std::uint8_t>> waiting_;
  std::vector<std::vector<std::uint8_t>> sending_;
  std::optional<gprs_datapath::UplinkAssignment> ul_;
  Ended ended_;
  unsigned accesses_ = 0, tbfs_ = 0, refused_ = 0;
};

}  // namespace gprs_radio
