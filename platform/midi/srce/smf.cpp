// Standard MIDI File checking: every length is compared with what is left
// before it is used, so no file makes the reader leave its buffer.
#include <cstring>

#include "midi_synth.h"

namespace midi {

// The views refer to string literals, so they stay valid for good. A value outside the enumeration
// falls through the switch to "unknown".
std::string_view describe(SmfError e) {
  switch (e) {
    case SmfError::kOk:
      return "valid";
    case SmfError::kTooSmall:
      return "too small for a MIDI file";
    case SmfError::kTooLarge:
      return "larger than the melody buffer";
    case SmfError::kNoHeader:
      return "no MThd header";
    case SmfError::kBadHeaderLength:
      return "bad header length";
    case SmfError::kBadFormat:
      return "bad format";
    case SmfError::kNoTracks:
      return "no tracks";
    case SmfError::kBadDivision:
      return "division 0";
    case SmfError::kTruncatedChunk:
      return "chunk runs past the data";
    case SmfError::kMissingTrack:
      return "fewer tracks than counted";
    case SmfError::kBadEvent:
      return "bad event";
    case SmfError::kNoEndOfTrack:
      return "track without end-of-track";
  }
  return "unknown";
}

namespace {

// Reads big-endian bytes one at a time, so neither alignment nor the host's byte order matters.
// The casts keep a first byte of 0x80 or more from being shifted into the sign bit of an int.
std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Reads a variable-length quantity of at most four bytes inside [pos, end).
bool read_vlq(const std::uint8_t* data, std::size_t& pos, std::size_t end, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= end) return false;
    const std::uint8_t b = data[pos++];
    // Seven bits per byte, highest first: 0x81 0x48 gives 1, then 128 + 72 = 200. Four bytes make
    // 28 bits, so value cannot overflow; a fourth byte that still has its top bit set is refused.
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Data bytes of a channel message by its status high nibble.
int channel_data_bytes(std::uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    default:
      return 2;
  }
}

// Walks the events of one track body in [pos, end). Success is possible only through an
// end-of-track event that finishes exactly at end, so an empty body yields kNoEndOfTrack.
SmfError check_track(const std::uint8_t* data, std::size_t pos, std::size_t end) {
  std::uint8_t running = 0;
  while (pos < end) {
    std::uint32_t delta;
    if (!read_vlq(data, pos, end, delta)) return SmfError::kBadEvent;
    if (pos >= end) return SmfError::kBadEvent;
    std::uint8_t status = data[pos];
    if (status & 0x80) {
      ++pos;
    } else {
      if (running == 0) return SmfError::kBadEvent;  // data byte with no status before it
      // pos stays on the data byte here. In 00 90 3C 40 10 3C 00 the second event has no status
      // byte and reuses 0x90, with 3C and 00 as its data.
      status = running;
    }
    if (status == 0xFF) {
      if (pos >= end) return SmfError::kBadEvent;
      const std::uint8_t type = data[pos++];
      std::uint32_t len;
      // Comparing with end - pos instead of adding len to pos keeps the test free of overflow.
      if (!read_vlq(data, pos, end, len) || len > end - pos) return SmfError::kBadEvent;
      pos += len;
      if (type == 0x2F) return pos == end ? SmfError::kOk : SmfError::kBadEvent;  // nothing after the end
      // Meta and system exclusive events cancel running status, so the next event must bring its
      // own status byte.
      running = 0;
    } else if (status == 0xF0 || status == 0xF7) {
      std::uint32_t len;
      if (!read_vlq(data, pos, end, len) || len > end - pos) return SmfError::kBadEvent;
      pos += len;
      running = 0;
    } else if (status >= 0xF1) {
      return SmfError::kBadEvent;  // system common and real-time messages have no place in a file
    } else {
      const int n = channel_data_bytes(status);
      if (static_cast<std::size_t>(n) > end - pos) return SmfError::kBadEvent;
      for (int i = 0; i < n; ++i)
        if (data[pos + i] & 0x80) return SmfError::kBadEvent;
      pos += n;
      running = status;
    }
  }
  return SmfError::kNoEndOfTrack;
}

}  // namespace

SmfError check_smf(std::span<const std::uint8_t> file, SmfInfo* info) {
  const std::uint8_t* data = file.data();
  const std::size_t size = file.size();
  if (size > kMelodyBufferSize) return SmfError::kTooLarge;
  // 14 bytes of header chunk and 8 of a track header. This also keeps size - 8 below from wrapping
  // around.
  if (size < 14 + 8) return SmfError::kTooSmall;
  if (std::memcmp(data, "MThd", 4) != 0) return SmfError::kNoHeader;
  const std::uint32_t header_len = be32(data + 4);
  if (header_len < 6 || header_len > size - 8) return SmfError::kBadHeaderLength;
  const std::uint16_t format = be16(data + 8);
  const std::uint16_t tracks = be16(data + 10);
  const std::uint16_t division = be16(data + 12);
  if (format > 2) return SmfError::kBadFormat;
  // Tested before the format 0 rule, so a format 0 file with no tracks reports kNoTracks.
  if (tracks == 0) return SmfError::kNoTracks;
  if (format == 0 && tracks != 1) return SmfError::kBadFormat;
  if (division == 0) return SmfError::kBadDivision;
  // A header longer than 6 bytes is accepted and its extra bytes are skipped. From here on pos
  // never exceeds size, which the subtractions in the loop rely on.
  std::size_t pos = 8 + header_len;
  std::uint16_t found = 0;
  while (found < tracks) {
    // Ending exactly on a chunk boundary means a track is missing; 1 to 7 bytes left over mean a
    // cut chunk header.
    if (pos == size) return SmfError::kMissingTrack;
    if (size - pos < 8) return SmfError::kTruncatedChunk;
    const std::uint32_t len = be32(data + pos + 4);
    if (len > size - pos - 8) return SmfError::kTruncatedChunk;
    if (std::memcmp(data + pos, "MTrk", 4) == 0) {
      const SmfError e = check_track(data, pos + 8, pos + 8 + len);
      if (e != SmfError::kOk) return e;
      ++found;
    }  // chunks of other types are skipped, as the format asks of readers
    pos += 8 + len;
  }
  // Filled in only on success. Bytes after the last counted track are not examined, and pos leaves
  // them out of the reported size.
  if (info != nullptr) *info = SmfInfo{format, tracks, division, pos};
  return SmfError::kOk;
}

}  // namespace midi
