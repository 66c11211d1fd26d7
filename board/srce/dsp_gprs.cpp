// The DSP's packet data channel: the channel start and stop, the allocation of
// each block period and its answer (which receptions run, which transmissions
// go: by the mobile's uplink state flag decoded in the last block, GSM 04.60
// 8.1.1.1, or always for a fixed allocation, a polling answer or an access
// burst), the GPRS bursts received per position with the decoded block written
// to the buffer layer 1 named, and the uplink blocks sent with their numbers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"

namespace board {

namespace {
std::int64_t mod(std::int64_t x, std::int64_t m) { return ((x % m) + m) % m; }
std::int64_t div_floor(std::int64_t x, std::int64_t m) { return (x - mod(x, m)) / m; }
std::int64_t centred(std::int64_t x, std::int64_t m) {
  const std::int64_t r = mod(x, m);
  return r >= m / 2 ? r - m : r;
}
std::uint16_t arfcn_of(std::uint16_t hi, std::uint16_t lo) {
  return static_cast<std::uint16_t>(((static_cast<std::uint32_t>(hi) << 16 | lo) >> 6) & 0x3FF);
}
unsigned lowest_bit(unsigned m) {
  unsigned i = 0;
  while (i < 16 && !(m & (1u << i))) ++i;
  return i;
}
constexpr Cycles kCyclesPerQuarterBit = 12;  // as the radio jobs: 5,000 quarter bits a frame
constexpr unsigned kSlotQb = 625, kFrameQb = 5000;
constexpr std::size_t kBlockOctets = 23;
// Octets of a PDCH block from its MAC header on by coding scheme 0-3 (CS-1 to CS-4, GSM 04.60
// 10.2.1, the spare bits of the last octet included): an uplink block's coding-scheme octet gives
// it, a downlink block's length gives the coding scheme.
constexpr std::array<std::size_t, 4> kUplinkBlockOctets{23, 34, 40, 54};
// Transmit word bits (bits 11..8 of an allocation entry).
constexpr std::uint16_t kTxOnUsf = 0x0200, kTxAlways = 0x0400;
}  // namespace

struct Dsp::GprsBlock {
  std::uint16_t arfcn = 0;
  std::uint16_t rx_mask = 0;  // positions received
  bool full_pccch = false;
  struct Entry {
    std::uint8_t index;
    std::uint16_t word;
    std::uint32_t addr;
  };
  std::vector<Entry> entries;
  bool answered = false;
  std::uint8_t tx_done = 0;  // transmit indexes sent (decided with the answer)
  // Until a position's block is decoded from its four bursts it is bad (BFI 1, RXQUAL 7): a
  // position whose bursts were not all received never reports a good block.
  std::array<std::uint16_t, 8> rxqual{7, 7, 7, 7, 7, 7, 7, 7};
  std::array<std::uint8_t, 8> bfi{1, 1, 1, 1, 1, 1, 1, 1};
  std::array<std::uint8_t, 8> bursts{};    // bursts 0-3 received per position, a bit each
  std::array<std::uint16_t, 8> numbers{};  // number words of the blocks sent, by index
  std::array<std::uint32_t, 8> first_fn{};
  std::array<std::vector<std::uint8_t>, 8> data{};  // the blocks sent, taken with burst 0
};

std::uint8_t Dsp::gprs_cell_ts(std::uint16_t arfcn, unsigned position) const {
  const AirCell* c = air_board().cell(arfcn);
  const std::int64_t off = c != nullptr ? air_board().offset_qb_now(*c) : toi_shift_;
  const std::int64_t in_cell = mod(static_cast<std::int64_t>(position * kSlotQb) - (off - toi_shift_), kFrameQb);
  return static_cast<std::uint8_t>(((in_cell + 312) / kSlotQb) % 8);
}

bool Dsp::gprs_record(const std::uint16_t* r, std::size_t len, Cycles at) {
  const std::uint16_t cls = r[0] >> 8;
  if (len < 3) return false;
  if (cls == 0x31 && r[2] == 0x8018 && len >= 7) {
    // Packet channel start: mode, TTB, 3 x granularity + 1, number of USF pairs, pairs.
    pdch_ = Pdch{};
    pdch_.active = true;
    pdch_.mode = r[3];
    pdch_.usf = (r[3] & 2) != 0;
    pdch_.granularity4 = r[5] >= 4;
    pdch_.own_usf.fill(-1);
    const std::size_t pairs = std::min<std::size_t>(r[6], (len - 7) / 2);
    for (std::size_t k = 0; k < pairs; ++k) {
      const unsigned p = lowest_bit(r[8 + 2 * k]);
      if (p < 8) pdch_.own_usf[p] = static_cast<std::int16_t>(r[7 + 2 * k] & 7);
    }
    usf_grant_.fill(0);
    return true;
  }
  if (cls == 0x31 && r[2] == 0x0018 && len >= 4) {
    // Full PCCCH reception (mode 0x10): nothing of a transfer runs.
    pdch_ = Pdch{};
    pdch_.active = true;
    pdch_.mode = 0x10;
    pdch_.own_usf.fill(-1);
    pccch_usf_ = -1;
    return true;
  }
  if (cls == 0x41 && len >= 4 && r[2] == 0xB444 && r[3] == 0x0002) {
    pdch_.active = false;
    pdch_.mode = 0;
    usf_grant_.fill(0);
    gprs_block_.reset();
    return true;
  }
  const bool packet_job = (cls == 0x31 && r[2] == HW_DSPJOB_PACKET_UPLINK) ||
                          (cls == 0x11 && (r[2] & ~HW_DSPJOB_FLAG_USF) == HW_DSPJOB_PACKET_RX) ||
                          (cls == 0x01 && r[2] == HW_DSPJOB_PACKET_RESULT) ||
                          (cls == 0x11 && (r[2] & ~HW_DSPJOB_FLAG_USF) == HW_DSPJOB_TX_PACKET);
  if (packet_job && !pdch_.active) return true;  // no packet channel runs: the job is not run, nothing answers
  if (cls == 0x31 && r[2] == HW_DSPJOB_PACKET_UPLINK) {
    gprs_allocation(r, len, at);
    return true;
  }
  if (cls == 0x11 && (r[2] & ~HW_DSPJOB_FLAG_USF) == HW_DSPJOB_PACKET_RX) {
    // Receive header of a burst: [position mask << 8 with USF decoding], 0x8000, R05, R21, R22, ...
    const std::size_t o = (r[2] & 0x1000) ? 4 : 3;
    if (len < o + 7 || !gprs_block_) {
      if (len < o + 7) fatal(kFatalProtocol);
      return true;
    }
    gprs_block_->arfcn = arfcn_of(r[o + 3], r[o + 4]);
    take_afc(r[o + 5], r[o + 6]);
    if (o == 4) gprs_block_->rx_mask = static_cast<std::uint16_t>(gprs_block_->rx_mask | (r[3] >> 8));
    return true;
  }
  if (cls == 0x01 && r[2] == HW_DSPJOB_PACKET_RESULT) {
    gprs_rx_slot(r, len, at);
    return true;
  }
  if (cls == 0x11 && (r[2] & ~HW_DSPJOB_FLAG_USF) == HW_DSPJOB_TX_PACKET) {
    gprs_tx(r, len, at);
    return true;
  }
  return false;
}

// 0x31xx id 0x8010 (n | U << 8) then n entries (slot mask | transmit bits, address high, low).
void Dsp::gprs_allocation(const std::uint16_t* r, std::size_t len, Cycles at) {
  if (len < 4 || len != 3 * static_cast<std::size_t>(r[3] & 0xFF) + 4) {
    fatal(kFatalProtocol);
    return;
  }
  const std::size_t n = r[3] & 0xFF;
  auto b = std::make_shared<GprsBlock>();
  b->full_pccch = pdch_.mode == 0x10;
  b->rx_mask = static_cast<std::uint16_t>(r[3] >> 8);  // U: the positions of block reception
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint16_t w = r[4 + 3 * k];
    const unsigned i = lowest_bit(w & 0xFF);
    if (i >= 8) continue;
    b->entries.push_back(
        {static_cast<std::uint8_t>(i), w, static_cast<std::uint32_t>(r[5 + 3 * k]) << 16 | r[6 + 3 * k]});
  }
  gprs_block_ = b;
  const std::uint16_t id = r[1];
  schedule_job(id & 0x0F, at, [this, b, id]() -> std::optional<std::vector<std::uint16_t>> {
    std::uint8_t tx = 0;
    // Full PCCCH reception: the entry goes when the last PCCCH block's USF was USF_FREE (7),
    // which makes the uplink block a PRACH block (GSM 04.60 10.4.1); layer 1 reads the answer
    // to know whether its access burst of the block counts.
    if (b->full_pccch && pccch_usf_ == 7)
      for (const GprsBlock::Entry& e : b->entries) tx = static_cast<std::uint8_t>(tx | (1u << e.index));
    if (!b->full_pccch)
      for (const GprsBlock::Entry& e : b->entries) {
        const bool go = (e.word & kTxOnUsf) ? usf_grant_[e.index] != 0 : (e.word & kTxAlways) != 0;
        if (go) tx = static_cast<std::uint8_t>(tx | (1u << e.index));
      }
    for (std::uint8_t& g : usf_grant_)
      if (g != 0) --g;
    b->tx_done = tx;
    b->answered = true;
    ++pdch_.allocations;
    const std::uint16_t rx = b->full_pccch ? 0 : static_cast<std::uint16_t>(b->rx_mask & 0xFF);
    return std::vector<std::uint16_t>{0x8104, static_cast<std::uint16_t>(id & 0xFF), HW_DSPJOB_PACKET_UPLINK,
                                      static_cast<std::uint16_t>(rx << 8 | tx)};
  });
}

// 0x010B id 0x5050 (mask << 8) Tsc Pref DCI DCQ 0x9E94 0x012A burst [0x010E: address high, low, mask].
void Dsp::gprs_rx_slot(const std::uint16_t* r, std::size_t len, Cycles at) {
  if (len < 11 || (r[0] == 0x010E && len < 14)) {
    fatal(kFatalProtocol);
    return;
  }
  auto b = gprs_block_;
  if (!b) return;  // no allocation: nothing to receive
  const unsigned p = lowest_bit(r[3] >> 8);
  if (p >= 8) return;
  const unsigned burst = r[10] & 3;
  b->rx_mask = static_cast<std::uint16_t>(b->rx_mask | (1u << p));
  const std::uint32_t addr = burst == 3 && len >= 14 ? static_cast<std::uint32_t>(r[11]) << 16 | r[12] : 0;
  const std::uint16_t id = r[1];
  const std::uint64_t gen = generation_;
  const Cycles when = at + static_cast<Cycles>((p + 1) * kSlotQb) * kCyclesPerQuarterBit;
  the_board().events.at(when, [this, gen, b, p, burst, addr, id] {
    if (gen != generation_) return;
    // The last position of the block: every record of the burst was taken before it runs.
    const bool last = burst == 3 && (b->rx_mask >> (p + 1)) == 0;
    Air& air = air_board();
    const std::uint16_t arfcn = b->arfcn;
    const AirCell* c = air.cell(arfcn);
    const std::int64_t off = c != nullptr ? air.offset_qb_now(*c) : 0;
    const std::int64_t in_cell = mod(static_cast<std::int64_t>(p * kSlotQb) - (off - toi_shift_), kFrameQb);
    const std::uint8_t ts = static_cast<std::uint8_t>(((in_cell + 312) / kSlotQb) % 8);
    const std::int64_t dev = -centred(in_cell, kSlotQb);
    std::uint32_t fn = network_frame(arfcn);
    if (c != nullptr) {
      const std::int64_t window = static_cast<std::int64_t>(the_board().events.now() / kCyclesPerQuarterBit) -
                                  static_cast<std::int64_t>(kSlotQb);
      const std::int64_t f = div_floor(window - off - static_cast<std::int64_t>(ts) * kSlotQb + 2500, kFrameQb);
      fn = Air::frame_number(*c, static_cast<std::uint64_t>(f < 0 ? 0 : f));
    }
    const std::uint32_t first = (fn + Air::kHyperframe - burst) % Air::kHyperframe;
    std::uint16_t usf = 0;
    b->bursts[p] = static_cast<std::uint8_t>(b->bursts[p] | (1u << burst));
    if (burst == 3) {
      // A block is decoded only from all four of its bursts in this block period.
      auto block = b->bursts[p] == 0x0F ? air.receive(arfcn, ts, first) : std::nullopt;
      if (block && (c == nullptr || c->level_dbm < sensitivity_dbm || (block_error && block_error(arfcn, ts, first))))
        block.reset();
      b->bfi[p] = block ? 0 : 1;
      b->rxqual[p] = block ? 0 : 7;
      if (block) {
        usf = block->data[0] & 7;
        if (pdch_.usf && pdch_.own_usf[p] == static_cast<std::int16_t>(usf)) usf_grant_[p] = pdch_.granularity4 ? 4 : 1;
        if (addr != 0) {
          // The coding scheme (0 for CS-1 ... 3 for CS-4, as CHANNEL_CODING_COMMAND, 04.60 12.4,
          // and the RLC number them), then the block's octets.
          const std::size_t n = block->pdch.empty() ? kBlockOctets : block->pdch.size();
          const auto cs = std::find(kUplinkBlockOctets.begin(), kUplinkBlockOctets.end(), n);
          std::uint8_t* m = ram(addr, 1 + n);
          if (m == nullptr || cs == kUplinkBlockOctets.end()) {
            fatal(kFatalBadAddress);
            return;
          }
          m[0] = static_cast<std::uint8_t>(cs - kUplinkBlockOctets.begin());
          std::memcpy(m + 1, block->pdch.empty() ? block->data.data() : block->pdch.data(), n);
        }
      }
    }
    const std::int16_t power = measured_level(arfcn);
    const std::int32_t hz = c != nullptr ? heard_offset_hz(arfcn) : 0;
    const std::int32_t foi_re = hz > 27'000 || hz < -27'000 ? 0x0100 : 0x0400;
    const std::int32_t im = static_cast<std::int32_t>(std::lround(static_cast<double>(hz) * foi_re / 869.0));
    std::vector<std::uint16_t> info{0x810A,
                                    static_cast<std::uint16_t>(id & 0xFF),
                                    HW_DSPJOB_PACKET_RESULT,
                                    static_cast<std::uint16_t>(power),
                                    static_cast<std::uint16_t>(c != nullptr ? 0x0400 : 0),
                                    static_cast<std::uint16_t>(c != nullptr ? 12 + dev : 12),
                                    static_cast<std::uint16_t>(foi_re),
                                    static_cast<std::uint16_t>(std::clamp(im, -32768, 32767)),
                                    usf,
                                    0};
    bool drop = false;
    apply_result_knobs(info, drop);
    if (!drop) send(info);
    if (burst != 3) return;
    // The decoded block of the position, then after the last position the block summary.
    send({0x8103, static_cast<std::uint16_t>((id & 0xF0) | 4), HW_DSPJOB_PACKET_RESULT});
    if (!last) return;
    std::vector<std::uint16_t> sum{0x810B, static_cast<std::uint16_t>((id & 0xF0) | 3), HW_DSPJOB_PACKET_RESULT};
    unsigned k = 0;
    for (unsigned q = 0; q < 8 && k < 4; ++q) {
      if (!(b->rx_mask & (1u << q))) continue;
      sum.push_back(b->rxqual[q]);
      sum.push_back(b->bfi[q]);
      ++k;
    }
    for (; k < 4; ++k) {
      // No reception at this entry: no block, reported bad.
      sum.push_back(7);
      sum.push_back(1);
    }
    send(sum);
  });
}

// 0x1119/0x111A id proc [TxAlloc] Tsc 0x2000 burst TA R21 (2) R22 (2) R23 (2) PA words (10) band tail.
void Dsp::gprs_tx(const std::uint16_t* r, std::size_t len, Cycles at) {
  const std::size_t o = (r[2] & 0x1000) ? 4 : 3;
  if (len < o + 6) {
    fatal(kFatalProtocol);
    return;
  }
  auto b = gprs_block_;
  if (!b) return;
  const unsigned burst = r[o + 2] & 3;
  const std::uint8_t ta = static_cast<std::uint8_t>(r[o + 3] & 0x3F);
  const std::uint16_t arfcn = arfcn_of(r[o + 4], r[o + 5]);
  const std::uint16_t id = r[1], proc = r[2];
  const std::uint64_t gen = generation_;
  unsigned lowest = 8;
  for (const GprsBlock::Entry& e : b->entries) lowest = std::min<unsigned>(lowest, e.index);
  if (lowest >= 8) return;
  const Cycles when = at + static_cast<Cycles>((lowest + 3) * kSlotQb) * kCyclesPerQuarterBit;
  the_board().events.at(when, [this, gen, b, burst, ta, arfcn, id, proc, lowest] {
    if (gen != generation_ || !b->answered || b->tx_done == 0) return;
    std::vector<std::uint16_t> numbers;
    for (const GprsBlock::Entry& e : b->entries) {
      if (!(b->tx_done & (1u << e.index))) continue;
      const std::uint8_t ts = gprs_cell_ts(arfcn, e.index);
      // The uplink frame lags its downlink frame by three timeslots and keeps its number
      // (05.10 6.7): the number is that of the cell's frame starting (ts + 3) slots before the
      // burst, not of the frame the burst falls in (the next one from timeslot 5 on).
      std::uint32_t fn = network_frame(arfcn);
      if (const AirCell* c = air_board().cell(arfcn)) {
        const std::int64_t slot = static_cast<std::int64_t>(the_board().events.now() / kCyclesPerQuarterBit) +
                                  (static_cast<std::int64_t>(e.index) - lowest) * kSlotQb;
        const std::int64_t f =
            div_floor(slot - air_board().offset_qb_now(*c) - (ts + 3) * std::int64_t{kSlotQb} + 2500, kFrameQb);
        fn = Air::frame_number(*c, static_cast<std::uint64_t>(f < 0 ? 0 : f));
      }
      auto head = fetch(e.addr, 2);
      if (!head) {
        fatal(kFatalBadAddress);
        return;
      }
      const bool access = (*head)[0] == 0xFFFF;
      tx_.push_back(TxBurst{arfcn, ts, fn, access, static_cast<std::uint8_t>(burst), ramp_peak_,
                            static_cast<std::int16_t>(4 * ta)});
      keep_recent(tx_, kKeepBursts);
      if (access) {
        auto rach = fetch(e.addr, 4);
        if (!rach) {
          fatal(kFatalBadAddress);
          return;
        }
        numbers.push_back(0);
        if (burst == 0) {
          const std::uint16_t info = (*rach)[3];
          std::vector<std::uint8_t> bits{static_cast<std::uint8_t>(info)};
          if ((*rach)[1] & 0x4000) bits = {static_cast<std::uint8_t>(info >> 3), static_cast<std::uint8_t>(info << 5)};
          air_board().transmit(arfcn, ts, fn, AirChannel::kRach, bits);
        }
        continue;
      }
      if (burst == 0) {
        // The block is taken with the first burst: layer 1 reuses its buffer for the next block.
        // Number, coding scheme, then as many octets as the coding scheme carries.
        const std::uint8_t* h = ram(e.addr, 3);
        const std::size_t n = h != nullptr ? kUplinkBlockOctets[h[2] & 3] : 0;
        const std::uint8_t* m = h != nullptr ? ram(e.addr, static_cast<std::uint32_t>(3 + n)) : nullptr;
        if (m == nullptr) {
          fatal(kFatalBadAddress);
          return;
        }
        b->numbers[e.index] = static_cast<std::uint16_t>(m[0] | m[1] << 8);
        b->data[e.index].assign(m + 3, m + 3 + n);
        b->first_fn[e.index] = fn;
      }
      numbers.push_back(b->numbers[e.index]);
      if (burst == 3) {
        PdchSent s{arfcn, ts, b->first_fn[e.index], b->numbers[e.index], b->data[e.index]};
        pdch_sent_.push_back(s);
        keep_recent(pdch_sent_, kKeepBlocks);
        air_board().transmit(arfcn, ts, s.fn, AirChannel::kPdch, s.data);
      }
    }
    if (burst != 0) return;
    std::vector<std::uint16_t> msg{0x8107, static_cast<std::uint16_t>(id & 0xFF), proc};
    numbers.resize(4, 0);
    msg.insert(msg.end(), numbers.begin(), numbers.end());
    bool drop = false;
    apply_result_knobs(msg, drop);
    if (!drop) send(msg);
  });
}

}  // namespace board
