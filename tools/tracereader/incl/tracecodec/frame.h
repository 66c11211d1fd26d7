// The link frame of the trace port: start byte 0xAA, a type byte, the payload
// length (u16, high byte first), the payload and a checksum byte that makes the
// 8-bit sum of every byte after the start byte zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tracecodec {

inline constexpr std::uint8_t kStartByte = 0xAA;
inline constexpr std::uint8_t kTraceType = 2;
inline constexpr std::size_t kFrameOverhead = 5;
// Longest payload accepted before a frame is declared corrupt: the handset's
// command limit (9,000 bytes) with room for the trace records.
inline constexpr std::size_t kMaxPayload = 9008;

// Two's complement of the 8-bit sum of `bytes`.
std::uint8_t checksum(std::span<const std::uint8_t> bytes);
// A complete frame around `payload`.
std::vector<std::uint8_t> encode_frame(std::uint8_t type, std::span<const std::uint8_t> payload);

// The sequence number as records carry it: s / 255 and s % 255 in two bytes.
inline void encode_seq(std::uint16_t s, std::uint8_t out[2]) {
  out[0] = static_cast<std::uint8_t>(s / 255);
  out[1] = static_cast<std::uint8_t>(s % 255);
}
inline std::uint32_t decode_seq(std::uint8_t hi, std::uint8_t lo) { return hi * 255u + lo; }

struct Frame {
  std::uint64_t offset = 0;  // stream offset of the start byte
  std::uint8_t type = 0;
  std::vector<std::uint8_t> payload;
  // The producer filled fewer bytes than it reserved: the checksum was made with
  // the fill count taken as 0 and the count (payload bytes 0-1) is below the length.
  bool short_fill = false;
};

struct Corruption {
  std::uint64_t offset = 0;  // where the discarded bytes begin
  std::size_t skipped = 0;   // bytes discarded before the next start byte
  std::string reason;
};

// Splits a byte stream into frames. Damaged frames are reported and the parser
// resynchronises on the next start byte.
class FrameParser {
 public:
  struct Event {
    std::optional<Frame> frame;
    std::optional<Corruption> corruption;
  };

  void feed(std::span<const std::uint8_t> bytes);
  // Next frame or corruption report; nullopt when more bytes are needed.
  std::optional<Event> next();
  // End of the stream (or a long silence): a frame that cannot complete is
  // given up, so next() resynchronises on a later start byte; call next()
  // until it returns nullopt, then finish() for what remains.
  void end_of_stream() { eof_ = true; }
  // After end_of_stream() and next(): bytes still skipped are reported.
  std::optional<Corruption> finish();
  // Input continues after a silence.
  void resume() { eof_ = false; }
  bool pending() const { return pos_ < buf_.size() || garbage_ != 0; }
  std::uint64_t offset() const { return base_; }

 private:
  void drop(std::size_t n);
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0;      // first unconsumed byte in buf_
  std::uint64_t base_ = 0;   // stream offset of buf_[pos_]
  std::size_t garbage_ = 0;  // bytes skipped so far in the current resync
  std::uint64_t garbage_at_ = 0;
  std::string garbage_reason_;
  bool eof_ = false;
};

}  // namespace tracecodec
