// Fuzz target: the uplink the scripted network's packet side takes from the
// handset (access bursts, RLC data and control blocks on the PDCH, PTCCH
// bursts, downlink ACK/NACKs ending a TBF assigned on the CCCH or moving the
// window of an acknowledged one in CS-4 with faults); a block is taken or
// ignored, nothing is read past its end, and the downlink it answers with stays
// a block of one coding scheme's length.
#include <cstdint>
#include <cstdlib>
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
  // Lengths 2 and 3 modulo 4: an acknowledged downlink of 300 blocks in CS-4, polled every
  // fourth block, with lost, doubled and reordered blocks.
  if (size % 4 >= 2) {
    dl.acknowledged = true;
    dl.payload.assign(300 * 50, 0x66);
    dl.poll_every = 4;
    board::NetPacket::Radio r;
    r.cs_down = 3;
    r.cs_up = 3;
    r.down_loss = r.down_duplicate = r.down_reorder = 100;
    r.up_loss = 50;
    pkt.set_radio(r);
  }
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
      const auto b = air.receive(40, c.gprs.pdch_tn, f);
      if (b && !b->pdch.empty() && b->pdch.size() != 34 && b->pdch.size() != 40 && b->pdch.size() != 54) std::abort();
    }
    fn += 4;
  }
  return 0;
}
