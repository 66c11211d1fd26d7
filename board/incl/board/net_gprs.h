// The built-in network's GPRS core: the SGSN and GGSN (board::NetSgsn) behind the packet side
// (board::NetPacket) of the network's first GPRS cell, as a BSS and its core network join them
// over Gb.
//   - Uplink: a one-phase packet access gets an uplink TBF on the cell's PDCH; its RLC data
//     blocks go to the SGSN, each BSN once and in order (the RLC of the BSS), which takes the LLC
//     frames they make.
//   - Downlink: the SGSN's frames wait in one queue (BSSGP's flow to the cell); each joins the
//     downlink TBF while it is open, or begins the next one, assigned on the CCCH or on the PACCH.
//     GMM and SM signalling and user data alike go in RLC acknowledged mode.
//   - Every 20 ms of simulated time the core looks at its side: the routing area of the cell the
//     handset's frames come from (BSSGP's cell identifier, 3GPP TS 48.018 10.2.2) given to the
//     SGSN, the SGSN's LLC timers, the network's own deactivation of a context when the script
//     asks for one, what an outside network routed to the handset (the pump), and where the
//     idle handset listens (its IMSI's paging group and non-DRX time, from its ATTACH REQUEST).
// Made by board::NetNetwork for a script whose first cell carries GPRS (`gprs=si13`).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/net_cell.h"
#include "board/net_packet.h"
#include "board/net_sgsn.h"

namespace board {

class NetGprs {
 public:
  // `packet` and `cells` outlive the core (the network owns all three).
  NetGprs(NetPacket& packet, NetCell& cells, const NetSgsn::Script& script);
  ~NetGprs();
  NetGprs(const NetGprs&) = delete;
  NetGprs& operator=(const NetGprs&) = delete;

  NetSgsn& sgsn() { return sgsn_; }
  const NetSgsn& sgsn() const { return sgsn_; }
  NetPacket& packet() { return packet_; }

  // The GGSN as a router to an outside network (a host's tun device): the handset's N-PDUs go to
  // `forward` whole; `pump` runs at each look and gives the outside network's packets with
  // to_handset().
  void set_ip_forward(std::function<void(const std::vector<std::uint8_t>&)> forward);
  void set_pump(std::function<void(NetGprs&)> pump) { pump_ = std::move(pump); }
  // A packet of the outside network for the handset, on the context its last N-PDU came on
  // (acknowledged or not, as the context is); false before its first N-PDU or for a packet the
  // context cannot carry.
  bool to_handset(const std::vector<std::uint8_t>& packet);

  // When the GGSN last took an N-PDU of the handset (simulated seconds), 0 before the first.
  double last_npdu_up() const { return last_npdu_up_; }
  // The lines of the network's report: what the SGSN took, the GGSN's and the links' counters,
  // the packet side's TBFs.
  std::vector<std::string> report() const;

 private:
  void look();
  void take_block(const NetPacket::DataUp& d);
  void tell_cell();
  NetPacket& packet_;
  NetCell& cells_;
  NetSgsn sgsn_;
  std::optional<std::uint8_t> deactivate_cause_;
  double deactivate_after_ = 0;
  double activated_at_ = 0;  // when the SGSN took the ACTIVATE PDP CONTEXT REQUEST, 0 not yet
  bool deactivate_sent_ = false;
  std::deque<std::vector<std::uint8_t>> down_;  // the SGSN's frames waiting for a downlink TBF
  unsigned ul_tbf_ = 0;                         // the uplink TBF whose blocks the SGSN takes
  std::optional<std::uint8_t> next_bsn_;        // of that TBF, the block the SGSN takes next
  // Of that TBF, blocks that came before the one the SGSN takes next (a block lost on the way and
  // sent again after later ones), by BSN: taken once the gap is filled.
  std::map<std::uint8_t, NetPacket::DataUp> ahead_;
  unsigned out_of_order_ = 0;  // blocks kept so
  std::size_t seen_ = 0;       // SGSN records already looked at
  unsigned npdus_up_seen_ = 0;
  double last_npdu_up_ = 0;
  std::function<void(NetGprs&)> pump_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace board
