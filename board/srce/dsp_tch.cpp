// The DSP model's traffic channel: start and stop records, the decode results
// of traffic blocks (FACCH from the air, else an opaque speech or data frame),
// the uplink FACCH, and the record of every cipher initialisation.
#include <algorithm>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"

namespace board {

namespace {
constexpr Cycles kCyclesPerQuarterBit = 12;  // as the radio jobs: 5,000 quarter bits a frame
constexpr std::uint16_t kTchProc = 0x1003;
constexpr std::size_t kDecodeWords = 44;
// List arguments of the data features' tables (RLP, fax) in a feature download record.
constexpr std::uint16_t kListRlp = 0x0601, kListFax = 0x0701;

std::int64_t mod(std::int64_t x, std::int64_t m) { return ((x % m) + m) % m; }
}  // namespace

bool Dsp::traffic_record(const std::uint16_t* r, std::size_t len) {
  const std::uint16_t cls = r[0] >> 8;
  if (cls == 0x01 && len >= 10 && r[2] == 0x00BC && r[3] == 0xB44B && r[4] == 0 && r[5] >= 4) {
    // A cipher initialisation: recorded, then written as any table write.
    cipher_inits_.push_back({frame(), r[6], r[7], r[8], r[9]});
    return false;
  }
  if (cls == 0x01 && len == 19 && r[2] == 0x00BC && r[3] == 0xB0CF) {
    for (std::size_t k = 0; k < 24; ++k)
      facch_up_[k] = static_cast<std::uint8_t>(k % 2 ? r[7 + k / 2] >> 8 : r[7 + k / 2]);
    facch_up_ok_ = true;
    return true;
  }
  if (cls == 0x41 && len >= 11 && r[3] == 0x0004 && (r[2] == 0xB440 || r[2] == 0xB441)) {
    const bool data = r[2] == 0xB441;
    traffic_.active = true;
    traffic_.data = data;
    traffic_.id = r[1];
    traffic_.codec = static_cast<std::uint16_t>((data ? r[4] : r[5]) & 0x1F);
    facch_up_ok_ = false;  // a block encoded for an earlier channel is not sent on this one
    tx_block_fn_ = kNoTxBlock;
    for (std::size_t k = 0; k < 4; ++k) traffic_.cipher[k] = memory(static_cast<std::uint16_t>(0xB44B + k));
    return true;
  }
  if (cls == 0x41 && len >= 10 && r[2] == 0xB43E && r[3] == 0x0002 && (r[4] == kListRlp || r[4] == kListFax)) {
    // A data channel starts with the download of its RLP or fax feature, told by the list
    // argument of the feature's table. The job id says nothing: a data channel's carries the
    // channel counter in its top bits, and the other downloads (the packet channel's, a MIDI
    // synthesis) take ids of the job counter, which come to any value.
    traffic_.active = true;
    traffic_.data = true;
    traffic_.id = r[1];
    tx_block_fn_ = kNoTxBlock;
    for (std::size_t k = 0; k < 4; ++k) traffic_.cipher[k] = memory(static_cast<std::uint16_t>(0xB44B + k));
    return false;  // the list is fetched as any feature's
  }
  if ((cls == 0x41 && len >= 6 && r[2] == 0xB440 && r[3] == 0x0002) ||
      (cls == 0x41 && len == 4 && r[2] == 0xB441 && (r[3] == 0x0002 || r[3] == 0x0080))) {
    traffic_.active = false;
    facch_up_ok_ = false;
    return true;
  }
  return false;
}

void Dsp::traffic_decode(std::uint16_t arfcn, unsigned start, std::uint16_t cm, Cycles at) {
  if (!traffic_.active) return;
  const unsigned burst = (cm >> 3) & 3, mode = (cm >> 10) & 7;
  const bool half = mode == 2 || mode == 5;
  if (mode == 0 || burst != (half ? 1u : 3u)) return;
  const bool taf = (cm >> 9) & 1, erp = (cm >> 14) & 1;
  const std::uint16_t id = static_cast<std::uint16_t>((traffic_.id & 0xF800) | 0x0003);
  // Frames from the block's first burst to the decoding one: three (full rate), two (half rate:
  // the sub-channel's bursts lie in every other frame, never across its SACCH frame).
  const unsigned span = half ? 2 : 3;
  schedule_job(3, at + static_cast<Cycles>(start % 5000) * kCyclesPerQuarterBit,
               [this, arfcn, start, taf, erp, id, span]() -> std::optional<std::vector<std::uint16_t>> {
                 if (!traffic_.active) return std::nullopt;
                 Air& air = air_board();
                 const AirCell* c = air.cell(arfcn);
                 std::uint8_t ts = 0;
                 std::uint32_t fn = network_frame(arfcn);
                 if (c != nullptr) {
                   const std::int64_t off = air.offset_qb_now(*c);
                   const std::int64_t in_cell = mod(static_cast<std::int64_t>(start % 5000) - (off - toi_shift_), 5000);
                   ts = static_cast<std::uint8_t>(((in_cell + 312) / 625) % 8);
                   const std::int64_t window =
                       static_cast<std::int64_t>(the_board().events.now() / kCyclesPerQuarterBit);
                   const std::int64_t f = (window - off - static_cast<std::int64_t>(ts) * 625 + 2500);
                   const std::int64_t frame_no = (f - mod(f, 5000)) / 5000;
                   fn = Air::frame_number(*c, static_cast<std::uint64_t>(frame_no < 0 ? 0 : frame_no));
                 }
                 const std::uint32_t first = (fn + Air::kHyperframe - span) % Air::kHyperframe;
                 std::optional<AirBlock> block;
                 if (c != nullptr && c->level_dbm >= sensitivity_dbm) block = air.receive(arfcn, ts, first);
                 const std::uint16_t flags = static_cast<std::uint16_t>((taf ? 0x8000 : 0) | (erp ? 0x4000 : 0));
                 std::vector<std::uint16_t> m{0, id, kTchProc};
                 if (block) {
                   m.push_back(flags);   // RxQual 0
                   m.push_back(0x0000);  // UnUsed1, Bfi 0
                   m.push_back(0x0001);  // UnUsed2, FACCH flag 1
                   for (std::size_t i = 0; i < 12; ++i) {
                     const std::uint16_t a = block->data[2 * i];
                     const std::uint16_t b = 2 * i + 1 < block->data.size() ? block->data[2 * i + 1] : 0x2B;
                     m.push_back(static_cast<std::uint16_t>(a << 8 | b));
                   }
                 } else {
                   m.push_back(flags);
                   m.push_back(0x0000);  // Bfi 0
                   m.push_back(0x0000);  // no FACCH
                   m.push_back(0x0001);  // frame type 0, RX flag 1 (a frame was received)
                   for (std::size_t i = 0; i < 6; ++i) m.push_back(0);  // codec and RATSCCH words
                   std::vector<std::uint16_t> payload;
                   if (speech_payload) payload = speech_payload(first);
                   payload.resize(20, 0);
                   m.insert(m.end(), payload.begin(), payload.end());
                 }
                 m.resize(3 + kDecodeWords, 0);
                 m[0] = static_cast<std::uint16_t>(0x8100 | m.size());
                 ++traffic_.decodes;
                 return m;
               });
}

void Dsp::traffic_transmit(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, unsigned burst, bool half) {
  if (!traffic_.active || burst != (half ? 1u : 3u) || !facch_up_ok_) return;
  // The channel began within this block: its FACCH goes in the first whole block.
  if (fn == kNoTxBlock) return;
  facch_up_ok_ = false;
  std::vector<std::uint8_t> b(facch_up_.begin(), facch_up_.begin() + 23);
  facch_sent_.push_back(b);
  air_board().transmit(arfcn, ts, fn, AirChannel::kTchF, b);
}

}  // namespace board
