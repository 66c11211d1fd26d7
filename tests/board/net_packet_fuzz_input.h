// The input of the packet side's fuzz target (net_packet_fuzz.cpp) and its run, shared with the
// test that checks which of the packet side's flows the inputs reach: the board is built without
// the fuzzers' coverage feedback (board/CMakeLists.txt), so the harness itself has to lead each
// kind of input into its flow.
//
// The length picks the flow: odd, downlinks of the idle handset on the CCCH; 2 or 3 modulo 4, an
// acknowledged downlink of 300 blocks in CS-4 with faults; 4 to 7 modulo 8, concurrent TBFs
// (the PCU's default, class 12, four PDCHs): the harness makes the one-phase access and sends the
// uplink TBF's first block with its TLLI, so the downlink goes on the uplink's PACCH at once
// (44.060 8.1.2.5) and runs beside it; 0 to 3 modulo 8, one TBF at a time (`pcu concurrent=0`).
// Then pieces: a control octet (bits 7-6 the channel: access burst on TS 0, PDCH block, PTCCH
// burst; bits 5-0 the length), then the piece. Frames advance by four a piece; the downlink is
// read on every PDCH.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/air.h"
#include "board/net_cell.h"
#include "board/net_packet.h"

namespace net_packet_fuzz {

struct Outcome {
  bool blocks_whole = true;  // every downlink PDCH block of one coding scheme's length
  bool concurrent = false;
  unsigned downlinks_beside_uplink = 0, uplinks_beside_downlink = 0;
};

inline Outcome Run(const std::uint8_t* data, std::size_t size) {
  Outcome out;
  board::Air air;
  board::NetCell net(air);
  board::NetCell::Cell c;
  c.air.arfcn = 40;
  c.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
  out.concurrent = size % 8 >= 4;
  if (out.concurrent) c.gprs.pdch_more = 0x38;  // timeslots 3, 4, 5 beside the PDCH's 2
  if (!net.add(c)) return out;
  board::NetPacket pkt(air, net, 40);
  if (size % 2 == 1) {
    pkt.set_downlink_on_ccch(true);
    pkt.set_listening({1, 300});  // its paging group 1, non-DRX
  }
  board::NetPacket::Uplink ul;
  ul.ack_every = 2;
  pkt.assign_uplink_on_access(ul);
  board::NetPacket::Downlink dl;
  dl.payload.assign(30, 0x55);
  dl.gap_blocks = 1;
  board::NetPacket::Radio r;
  if (size % 4 >= 2) {
    dl.acknowledged = true;
    dl.payload.assign(300 * 50, 0x66);
    dl.poll_every = 4;
    r.cs_down = 3;
    r.cs_up = 3;
    r.down_loss = r.down_duplicate = r.down_reorder = 100;
    r.up_loss = 50;
  }
  if (out.concurrent)
    r.multislot_class = 12;
  else
    r.concurrent = false;
  pkt.set_radio(r);
  pkt.downlink_after_uplink(dl);
  std::uint32_t fn = 100;
  const auto frames = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t f = from; f < to; ++f) {
      (void)air.receive(40, 0, f);
      for (std::uint8_t ts = 1; ts < 8; ++ts) {
        const auto b = air.receive(40, ts, f);
        // A CS-2 to CS-4 block whole (a 23-octet one has none).
        if (b && !b->pdch.empty() && b->pdch.size() != 34 && b->pdch.size() != 40 && b->pdch.size() != 54)
          out.blocks_whole = false;
      }
    }
  };
  if (out.concurrent) {
    // One-phase access (RA 01111000), then the uplink TBF's first block: CV 15, TFI 0 with its
    // TLLI (TI 1), BSN 0 and no length indicator (E 1), the rest data.
    air.transmit(40, 0, fn, board::AirChannel::kRach, {0x78});
    frames(fn, fn + 4);
    fn += 4;
    std::vector<std::uint8_t> first(23, 0x2B);
    first[0] = 15 << 2;
    first[1] = static_cast<std::uint8_t>(ul.tfi << 1 | 1);
    first[2] = 0x01;
    first[3] = 0xC0;
    first[4] = 0x01;
    first[5] = 0x02;
    first[6] = 0x03;
    air.transmit(40, c.gprs.pdch_tn, fn, board::AirChannel::kPdch, first);
    frames(fn, fn + 4);
    fn += 4;
  }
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
    frames(fn, fn + 4);
    fn += 4;
  }
  out.downlinks_beside_uplink = pkt.downlinks_beside_uplink();
  out.uplinks_beside_downlink = pkt.uplinks_beside_downlink();
  return out;
}

}  // namespace net_packet_fuzz
