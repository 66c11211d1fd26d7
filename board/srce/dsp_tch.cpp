// The DSP model's traffic channel: start and stop records, the decode results
// of traffic blocks (FACCH from the air, else an opaque speech or data frame),
// the uplink FACCH, the record of every cipher initialisation, and a data
// channel's 20 ms blocks through the data service's exchange areas.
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
// Words of a data feature's list holding the transmit area (high, low), then the receive area,
// the rate selector and the character format; the list's length that holds them all.
constexpr std::size_t kDataParamTx = 6, kDataParamEnd = 12;
// The data events of a block: the receive area is filled, the transmit area is wanted.
constexpr std::uint16_t kEventDataDown = 0x01C0, kEventDataUp = 0x01E0;

std::int64_t mod(std::int64_t x, std::int64_t m) { return ((x % m) + m) % m; }
}  // namespace

bool Dsp::traffic_record(const std::uint16_t* r, std::size_t len) {
  const std::uint16_t cls = r[0] >> 8;
  if (cls == 0x01 && len >= 10 && r[2] == 0x00BC && r[3] == 0xB44B && r[4] == 0 && r[5] >= 4) {
    // A cipher initialisation: recorded, then written as any table write.
    cipher_inits_.push_back({frame(), r[6], r[7], r[8], r[9]});
    keep_recent(cipher_inits_, kKeepBlocks);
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
    if (data) {
      data_start(static_cast<std::uint32_t>(r[5]) << 16 | r[6], static_cast<std::uint32_t>(r[7]) << 16 | r[8], r[9],
                 r[10]);
    } else {
      data_.running = false;
    }
    return true;
  }
  if (cls == 0x41 && len >= 7 && r[2] == 0xB441 && r[3] == 0x0010) {
    // A data channel's mode change: the new selector and character format.
    data_.selector = r[5];
    data_.config = r[6];
    return false;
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
    // The feature's parameters lie in its list from word 4: job id, W1, the transmit and receive
    // areas, the rate selector and the character format.
    data_.running = false;
    const auto list = fetch(static_cast<std::uint32_t>(r[5]) << 16 | r[6], r[7]);
    if (list && list->size() >= kDataParamEnd) {
      const auto& p = *list;
      data_start(static_cast<std::uint32_t>(p[kDataParamTx]) << 16 | p[kDataParamTx + 1],
                 static_cast<std::uint32_t>(p[kDataParamTx + 2]) << 16 | p[kDataParamTx + 3], p[kDataParamTx + 4],
                 p[kDataParamTx + 5]);
    }
    return false;  // the list is fetched as any feature's
  }
  if ((cls == 0x41 && len >= 6 && r[2] == 0xB440 && r[3] == 0x0002) ||
      (cls == 0x41 && len == 4 && r[2] == 0xB441 && (r[3] == 0x0002 || r[3] == 0x0080))) {
    traffic_.active = false;
    data_.running = false;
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

void Dsp::data_start(std::uint32_t tx, std::uint32_t rx, std::uint16_t selector, std::uint16_t config) {
  data_ = DataChannel{true, tx, rx, selector, config, 0};
  const std::uint64_t serial = ++data_serial_;
  const std::uint64_t gen = generation_;
  the_board().events.at(the_board().events.now() + kDataBlockCycles, [this, serial, gen] {
    if (gen == generation_) data_block(serial);
  });
}

void Dsp::data_block(std::uint64_t serial) {
  if (serial != data_serial_ || !data_.running || !traffic_.active || !traffic_.data) return;
  std::uint8_t* tx = ram(data_.tx, sizeof(DataArea));
  std::uint8_t* rx = ram(data_.rx, sizeof(DataArea));
  if (tx == nullptr || rx == nullptr) {
    // Areas outside every binding: the DSP's own fault report, never a host access.
    data_.running = false;
    fatal(kFatalBadAddress);
    return;
  }
  if (data_.blocks > 0 && data_uplink) {
    DataArea up{};
    std::copy(tx, tx + up.size(), up.begin());
    data_uplink(up);
  }
  DataArea down{};
  if (data_downlink) data_downlink(down);
  std::copy(down.begin(), down.end(), rx);
  ++data_.blocks;
  send({0xA002, kEventDataDown});
  send({0xA002, kEventDataUp});
  const std::uint64_t gen = generation_;
  the_board().events.at(the_board().events.now() + kDataBlockCycles, [this, serial, gen] {
    if (gen == generation_) data_block(serial);
  });
}

void Dsp::traffic_transmit(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, unsigned burst, bool half) {
  if (!traffic_.active || burst != (half ? 1u : 3u) || !facch_up_ok_) return;
  // The channel began within this block: its FACCH goes in the first whole block.
  if (fn == kNoTxBlock) return;
  facch_up_ok_ = false;
  std::vector<std::uint8_t> b(facch_up_.begin(), facch_up_.begin() + 23);
  facch_sent_.push_back(b);
  keep_recent(facch_sent_, kKeepBlocks);
  air_board().transmit(arfcn, ts, fn, AirChannel::kTchF, b);
}

}  // namespace board
