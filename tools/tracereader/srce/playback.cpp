// Decoder of the layer-1 playback trace.
#include "tracecodec/playback.h"

#include <algorithm>
#include <cstdio>

namespace tracecodec {

namespace {

// One fixed-size record type. `bytes` counts the payload without the leading type byte, so type 3
// with 4 bytes takes 5 in the area.
struct TypeInfo {
  std::uint8_t type;
  std::uint16_t bytes;
  const char* name;
};

// Record types: the trace's own records, then the DSP command and read
// wrappers with the bytes each records.
constexpr TypeInfo kTypes[] = {
    {2, 6, "frame after sleep"},
    {3, 4, "frame"},
    {4, 1, "result"},
    {5, 1, "timer"},
    {6, 4, "defence"},
    {7, 16, "header"},
    {16, 24, "dsp1_0CtrlPowerMeasure"},
    {17, 24, "dsp1_3CtrlOptionalPowerMeasure"},
    {18, 16, "dsp1_4CtrlInterferenceMeasure"},
    {19, 4, "dsp1_6CtrlInsertDummyPattern"},
    {20, 24, "dsp2_0CtrlStopSearchFch"},
    {21, 24, "dsp2_1CtrlStartSearchFch"},
    {22, 24, "dsp2_2CtrlContSearchFch"},
    {23, 24, "dsp2_4CtrlMeasureFreq"},
    {24, 24, "dsp2_6CtrlRxSch"},
    {26, 12, "dsp3_0CtrlTxRach"},
    {27, 24, "dsp5_0CtrlEncodeCch"},
    {28, 24, "dsp5_1CtrlRxNormalBurst"},
    {29, 16, "dsp5_2CtrlTxNormalBurst"},
    {30, 4, "dsp5_3CtrlAllowDRX"},
    {31, 1, "dsp5_7CtrlTrigDecodeRxBlock"},
    {32, 0, "dsp5_9CtrlResetCchBuff"},
    {33, 24, "dsp5_10CtrlRxNormalBurstIdle52"},
    {34, 20, "dsp6_0CtrlStartTch"},
    {35, 4, "dsp6_1CtrlStopTch"},
    {36, 20, "dsp6_2CtrlChangeChannelMode"},
    {37, 24, "dsp6_4CtrlEncodeFacch"},
    {38, 16, "dsp6_6CtrlStartPDTCH"},
    {39, 1, "dsp6_7CtrlStopPDTCH"},
    {40, 16, "dsp6_8CtrlStartFullPCCCH"},
    {41, 1, "dsp7_0InitAll"},
    {42, 1, "dsp7_1CtrlUseDtx"},
    {43, 12, "dsp7_2CtrlSetTxPower"},
    {44, 2, "dsp7_3CtrlAdjustToi"},
    {45, 4, "dsp7_4CtrlAdjustFoi"},
    {46, 8, "dsp7_5CtrlDcOffsetMeasure"},
    {47, 16, "dsp7_8CtrlCipherInit"},
    {49, 64, "dsp13_1CtrlUpdateTSAllocation"},
    {50, 28, "dsp13_3CtrlRxGPRSNormalBurst"},
    {51, 24, "dsp13_6CtrlRxSignaling"},
    {52, 12, "dsp13_7CtrlTxGPRSNormalBurst"},
    {64, 4, "dsp1_1ReadPowerMeasure"},
    {65, 16, "dsp1_5ReadInterferenceMeasure"},
    {66, 4, "dsp2_3ReadSearchFch"},
    {67, 16, "dsp2_5ReadRxSchImmediate"},
    {68, 24, "dsp2_7ReadRxSch"},
    {70, 4, "dsp2_10ReadMeasureFreq"},
    {72, 12, "dsp5_4ReadRx_NB_Info"},
    {73, 40, "dsp5_5ReadRx_NB_Decode"},
    {74, 1, "dsp5_6ReadDtxUsed"},
    {75, 88, "dsp6_5ReadDecodeTch"},
    {76, 8, "dsp7_6ReadDcOffsetMeasure"},
    {78, 16, "dsp13_2ReadTSAllocation"},
    {79, 16, "dsp13_4ReadRx_NB_InfoGPRS"},
    {80, 16, "dsp13_4bisReadRx_NB_InfoGPRS"},
    {81, 0, "dsp13_5ReadDMA"},
    {82, 8, "dsp13_8ReadTx"},
};

// Type 1 has no row in kTypes because its length travels in the record itself; decode_playback and
// playback_type_name test for it before they search the table.
constexpr std::uint8_t kMessage = 1;
// Smallest valid message length: length, transmitter, receiver and op take two bytes each, and the
// length field counts itself.
constexpr std::size_t kMessageHeader = 8;
// The first byte, 170, is no record type in kTypes, so the marker can't be mistaken for the start
// of a known record.
constexpr std::uint8_t kCrashMarker[8] = {0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC, 0xDD, 0xDD};

const TypeInfo* find(std::uint8_t type) {
  for (const TypeInfo& t : kTypes)
    if (t.type == type) return &t;
  return nullptr;
}

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  // Widened before the shift, since a byte of 0x80 or more shifted by 24 as int would run into the
  // sign bit.
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::string hex(const std::vector<std::uint8_t>& b, std::size_t from = 0) {
  std::string s;
  char buf[4];
  for (std::size_t i = from; i < b.size(); ++i) {
    // The separator hangs on `s` being empty, not on `i`, because a message body starts at index
    // 8.
    std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b[i]);
    s += buf;
  }
  return s;
}

}  // namespace

// An empty optional means unknown and differs from 0: types 32 and 81 are known records without
// payload. Type 1 gives an empty optional too.
std::optional<std::size_t> playback_payload_size(std::uint8_t type) {
  if (const TypeInfo* t = find(type)) return t->bytes;
  return std::nullopt;
}

std::string playback_type_name(std::uint8_t type) {
  if (type == kMessage) return "message";
  if (const TypeInfo* t = find(type)) return t->name;
  return "type " + std::to_string(type);
}

// Walks the area from offset 0, where the size of one record gives the start of the next. There is
// no resynchronisation, so an unknown type or a cut record ends the walk; the records decoded
// before it are still returned.
PlaybackDecode decode_playback(std::span<const std::uint8_t> area) {
  PlaybackDecode d;
  d.header = area.size() >= kPlaybackHeaderSize && area[0] == 7;
  std::size_t at = 0;
  // `at` moves on after a record is stored, so here it still points at the type byte of the record
  // that failed.
  auto corrupt = [&](const std::string& why) {
    d.end = PlaybackEnd::kCorrupt;
    d.end_offset = at;
    d.error = why;
    return d;
  };
  while (at < area.size()) {
    std::uint8_t type = area[at];
    if (type == 0) {
      d.end = PlaybackEnd::kTerminator;
      d.end_offset = at;
      return d;
    }
    // The size is tested before std::equal so that the comparison stays inside the area. A 0xAA
    // with fewer than 8 bytes left is reported as unknown type 170.
    if (type == kCrashMarker[0] && area.size() - at >= sizeof kCrashMarker &&
        std::equal(kCrashMarker, kCrashMarker + sizeof kCrashMarker, area.begin() + static_cast<std::ptrdiff_t>(at))) {
      d.end = PlaybackEnd::kCrashMarker;
      d.end_offset = at;
      return d;
    }
    std::size_t bytes = 0;
    if (type == kMessage) {
      if (area.size() - at < 1 + 2) return corrupt("message record cut by the end of the area");
      bytes = be16(&area[at + 1]);
      // format_playback_record reads the first 8 payload bytes of a message unchecked, so a
      // shorter length must be refused here.
      if (bytes < kMessageHeader) return corrupt("message length " + std::to_string(bytes) + " below its header");
    } else if (auto n = playback_payload_size(type)) {
      bytes = *n;
    } else {
      return corrupt("unknown record type " + std::to_string(type));
    }
    // Written as a subtraction from the size, which can't wrap because at < area.size(). With 5
    // bytes left, a type 3 record just fits: 5 - 1 = 4.
    if (area.size() - at - 1 < bytes) return corrupt(playback_type_name(type) + " record cut by the end of the area");
    PlaybackRecord r;
    r.offset = at;
    r.type = type;
    // The type byte is left out; a message keeps its length field, as payload bytes 0 and 1.
    r.payload.assign(area.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     area.begin() + static_cast<std::ptrdiff_t>(at + 1 + bytes));
    d.records.push_back(std::move(r));
    at += 1 + bytes;
  }
  // Reached when the records fill the area exactly, or at once with offset 0 when the area is
  // empty.
  d.end = PlaybackEnd::kAreaEnd;
  d.end_offset = at;
  return d;
}

// Needs the payload size that decode_playback assigns for the type, since the fixed offsets below
// are read unchecked.
std::string format_playback_record(const PlaybackRecord& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%5zu  ", r.offset);
  std::string s = buf;
  const auto& p = r.payload;
  switch (r.type) {
    case 1:
      std::snprintf(buf, sizeof buf, "message op 0x%04X from 0x%04X to 0x%04X, %u bytes", be16(&p[6]), be16(&p[2]),
                    be16(&p[4]), be16(&p[0]));
      s += buf;
      if (p.size() > kMessageHeader) s += ": " + hex(p, kMessageHeader);
      return s;
    case 2:
      std::snprintf(buf, sizeof buf, "frame %u after %u frames", be32(&p[0]), be16(&p[4]));
      return s + buf;
    case 3:
      std::snprintf(buf, sizeof buf, "frame %u", be32(&p[0]));
      return s + buf;
    case 4:
      std::snprintf(buf, sizeof buf, "result queue %u", p[0]);
      return s + buf;
    case 5:
      std::snprintf(buf, sizeof buf, "timer %u expired", p[0]);
      return s + buf;
    case 6:
      std::snprintf(buf, sizeof buf, "defence 0x%08X", be32(&p[0]));
      return s + buf;
    case 7:
      std::snprintf(buf, sizeof buf, "header l1a %u l1s %u l2m %u rr %u env %u rlu %u rld %u mac %u", be16(&p[0]),
                    be16(&p[2]), be16(&p[4]), be16(&p[6]), be16(&p[8]), be16(&p[10]), be16(&p[12]), be16(&p[14]));
      return s + buf;
    case 44:
      // Signed: FF FE becomes -2, where be16 alone would give 65534.
      std::snprintf(buf, sizeof buf, "dsp7_3CtrlAdjustToi %d qb", static_cast<std::int16_t>(be16(&p[0])));
      return s + buf;
    default:
      s += playback_type_name(r.type);
      if (!p.empty()) s += ": " + hex(p);
      return s;
  }
}

std::string format_playback_end(const PlaybackDecode& d) {
  char buf[200];
  switch (d.end) {
    case PlaybackEnd::kTerminator:
      // The terminator sits right behind the last record, so its offset is also where that record
      // ends.
      std::snprintf(buf, sizeof buf, "%zu records; newest ends at %zu", d.records.size(), d.end_offset);
      break;
    case PlaybackEnd::kCrashMarker:
      std::snprintf(buf, sizeof buf, "%zu records; end marker of a blocking error at %zu", d.records.size(),
                    d.end_offset);
      break;
    case PlaybackEnd::kAreaEnd:
      std::snprintf(buf, sizeof buf, "%zu records; no end found (%zu bytes)", d.records.size(), d.end_offset);
      break;
    case PlaybackEnd::kCorrupt:
      std::snprintf(buf, sizeof buf, "%zu records; stopped at %zu: %s", d.records.size(), d.end_offset,
                    d.error.c_str());
      break;
  }
  return buf;
}

}  // namespace tracecodec
