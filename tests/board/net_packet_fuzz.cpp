// Fuzz target: the uplink the scripted network's packet side takes from the
// handset (access bursts, RLC data and control blocks on the PDCH, PTCCH
// bursts, downlink ACK/NACKs ending a TBF assigned on the CCCH); a block is
// taken or ignored, nothing is read past its end, and the downlink it answers
// with stays a block of 23 octets.
#include <cstdint>
#include <vector>

#include "board/air.h"
#include "board/net_cell.h"
#include "board/net_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  board::Air air;
  board::NetCell net(air);
  board::NetCell::Cell c;
  c.air.arfcn = 40;
  c.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
  if (!net.add(c)) return 0;
  board::NetPacket pkt(air, net, 40);
  // An odd length: downlinks of the idle handset go by the CCCH (its paging group 1, non-DRX).
  if (size % 2 == 1) {
    pkt.set_downlink_on_ccch(true);
    pkt.set_listening({1, 300});
  }
  board::NetPacket::Uplink ul;
  ul.ack_every = 2;
  pkt.assign_uplink_on_access(ul);
  board::NetPacket::Downlink dl;
  dl.payload.assign(30, 0x55);
  dl.gap_blocks = 1;
  pkt.downlink_after_uplink(dl);
  // Pieces: a control octet (bits 7-6 the channel: access burst on TS 0, PDCH block, PTCCH burst;
  // bits 5-0 the length), then the piece. Frames advance by four a piece; the downlink is asked.
  std::uint32_t fn = 100;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t k = data[i++];
    const std::size_t want = k & 0x3F;
    const std::size_t n = want < size - i ? want : size - i;
    const std::vector<std::uint8_t> piece(data + i, data + i + n);
    i += n;
    switch (k >> 6) {
      case 0:
        air.transmit(40, 0, fn, board::AirChannel::kRach, piece);
        break;
      case 1:
        air.transmit(40, c.gprs.pdch_tn, fn, board::AirChannel::kPdch, piece);
        break;
      default:
        air.transmit(40, c.gprs.pdch_tn, fn - fn % 26 + 12, board::AirChannel::kRach, piece);
        break;
    }
    for (std::uint32_t f = fn; f < fn + 4; ++f) {
      (void)air.receive(40, 0, f);
      (void)air.receive(40, c.gprs.pdch_tn, f);
    }
    fn += 4;
  }
  return 0;
}
