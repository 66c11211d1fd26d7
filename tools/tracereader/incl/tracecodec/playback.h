// The layer-1 playback trace: a byte ring of records (type byte, payload whose
// length the type gives, for messages their own length field) that the
// handset keeps in RAM and saves to data flash after a blocking error. This
// decodes the area (from a capture of it or from a flash image's crash dump)
// into records and renders them one per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tracecodec {

inline constexpr std::size_t kPlaybackAreaSize = 32768;
inline constexpr std::size_t kPlaybackHeaderSize = 17;  // type 7 and 16 bytes, kept across wraps
// Where a blocking error's dump of the area lies in the flash image.
inline constexpr std::size_t kPlaybackDumpOffset = 0x790000;

struct PlaybackRecord {
  std::size_t offset = 0;  // of the type byte in the area
  std::uint8_t type = 0;
  std::vector<std::uint8_t> payload;
};

enum class PlaybackEnd {
  kTerminator,   // the 0 byte after the newest record
  kCrashMarker,  // the error handler's end marker AA AA BB BB CC CC DD DD
  kAreaEnd,      // the bytes ran out at a record boundary
  kCorrupt,      // an unknown type or a record cut by the end of the bytes
};

struct PlaybackDecode {
  std::vector<PlaybackRecord> records;  // in the order they were written since the last wrap
  PlaybackEnd end = PlaybackEnd::kAreaEnd;
  std::size_t end_offset = 0;  // where decoding stopped
  std::string error;           // for kCorrupt
  bool header = false;         // the area starts with the header record
};

// Payload bytes of a record type (messages excluded: theirs is in the
// message); nullopt for a type the format does not have.
std::optional<std::size_t> playback_payload_size(std::uint8_t type);
// Name of a record type ("frame", "dsp5_1CtrlRxNormalBurst", ...).
std::string playback_type_name(std::uint8_t type);

PlaybackDecode decode_playback(std::span<const std::uint8_t> area);
// One line: offset, type name and the payload decoded.
std::string format_playback_record(const PlaybackRecord& r);
// A line saying how decoding ended.
std::string format_playback_end(const PlaybackDecode& d);

}  // namespace tracecodec
