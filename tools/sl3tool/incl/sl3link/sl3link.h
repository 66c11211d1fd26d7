// The PC side of the SL3 link: frames (0xAA, type, u16 length high byte
// first, payload, checksum making every byte after 0xAA sum to 0) and the
// kernel messages the test-tool object carries in them (header of four u16
// fields big-endian: length, transmitter, receiver, operation; body as is).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sl3link {

using Bytes = std::vector<std::uint8_t>;
inline constexpr std::uint8_t kStart = 0xAA, kTestToolType = 0x03, kTraceType = 0x02;

Bytes encode_frame(std::uint8_t type, const Bytes& payload);

struct Frame {
  std::uint8_t type = 0;
  Bytes payload;
};

// Splits a byte stream into frames: bytes before a start byte and frames with
// a wrong checksum are skipped and counted.
class Parser {
 public:
  void feed(const std::uint8_t* data, std::size_t n);
  std::optional<Frame> next();
  std::uint64_t skipped() const { return skipped_; }
  std::uint64_t bad_checksums() const { return bad_; }

 private:
  Bytes buf_;
  std::uint64_t skipped_ = 0, bad_ = 0;
};

struct Message {
  std::uint16_t transmitter = 0, receiver = 0, operation = 0;
  Bytes body;
};
Bytes encode_message(const Message& m);
std::optional<Message> decode_message(const Bytes& payload);
// "op 0x3C07 from 60 to 87: 11 3c 01"
std::string describe(const Message& m);

}  // namespace sl3link
