/*
 * Frames and unframes kernel messages for a byte link. Sending goes from encode_message to
 * encode_frame; receiving goes through feed, then next until it returns nothing, then
 * decode_message. The parser keeps unfinished input in buf_ between calls, so a frame may arrive
 * in pieces of any size.
 */
#include "sl3link/sl3link.h"

#include <cstdio>

namespace sl3link {

Bytes encode_frame(std::uint8_t type, const Bytes& payload) {
  Bytes f;
  f.reserve(payload.size() + 5);
  f.push_back(kStart);
  f.push_back(type);
  f.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  f.push_back(static_cast<std::uint8_t>(payload.size()));
  // The start byte stays out of the sum. Type 3 with payload 01 sums to 3 + 0 + 1 + 1 = 5, so the
  // checksum is 0xFB.
  std::uint8_t sum = static_cast<std::uint8_t>(type + f[2] + f[3]);
  for (std::uint8_t b : payload) {
    f.push_back(b);
    sum = static_cast<std::uint8_t>(sum + b);
  }
  f.push_back(static_cast<std::uint8_t>(0x100 - sum));
  return f;
}

void Parser::feed(const std::uint8_t* data, std::size_t n) { buf_.insert(buf_.end(), data, data + n); }

std::optional<Frame> Parser::next() {
  for (;;) {
    std::size_t i = 0;
    while (i < buf_.size() && buf_[i] != kStart) ++i;
    skipped_ += i;
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(i));
    // Five bytes are the smallest frame, one with an empty payload; nothing is consumed while a
    // frame is incomplete.
    if (buf_.size() < 5) return std::nullopt;
    std::size_t len = static_cast<std::size_t>(buf_[2] << 8 | buf_[3]);
    if (buf_.size() < len + 5) return std::nullopt;
    std::uint8_t sum = 0;
    for (std::size_t k = 1; k < len + 5; ++k) sum = static_cast<std::uint8_t>(sum + buf_[k]);
    if (sum != 0) {
      ++bad_;
      // Dropping just the start byte lets a real frame inside the rejected bytes still be found.
      buf_.erase(buf_.begin());  // look for the next start byte
      continue;
    }
    Frame f{buf_[1], Bytes(buf_.begin() + 4, buf_.begin() + 4 + static_cast<long>(len))};
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(len + 5));
    return f;
  }
}

Bytes encode_message(const Message& m) {
  // The length counts the 8 header bytes: a 3-byte body gives 11.
  const std::size_t len = 8 + m.body.size();
  Bytes b;
  for (std::uint16_t v : {static_cast<std::uint16_t>(len), m.transmitter, m.receiver, m.operation}) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
  }
  b.insert(b.end(), m.body.begin(), m.body.end());
  return b;
}

std::optional<Message> decode_message(const Bytes& p) {
  if (p.size() < 8) return std::nullopt;
  auto u16 = [&p](std::size_t i) { return static_cast<std::uint16_t>(p[i] << 8 | p[i + 1]); };
  // The length field must match the payload exactly, so trailing bytes are refused too.
  if (u16(0) != p.size()) return std::nullopt;
  return Message{u16(2), u16(4), u16(6), Bytes(p.begin() + 8, p.end())};
}

std::string describe(const Message& m) {
  char head[96];
  std::snprintf(head, sizeof head, "op 0x%04X from %u to %u:", m.operation, m.transmitter & 0xFF, m.receiver & 0xFF);
  std::string s = head;
  for (std::uint8_t b : m.body) {
    char h[4];
    std::snprintf(h, sizeof h, " %02x", b);
    s += h;
  }
  return s;
}

}  // namespace sl3link
