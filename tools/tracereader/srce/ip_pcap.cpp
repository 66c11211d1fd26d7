#include "tracecodec/ip_pcap.h"

#include <algorithm>

namespace tracecodec {
namespace {

constexpr std::size_t kRecordSize = 72, kBufAt = 8, kBufLen = 64;

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {  // pcap's own order: little-endian here
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

// Octets in front of the datagram, or nothing when the frame is no IP datagram.
std::optional<std::size_t> ip_offset(std::span<const std::uint8_t> b) {
  if (b.empty()) return std::nullopt;
  if ((b[0] >> 4) == 4) return 0;  // a datagram as it is (SNDCP)
  std::size_t at = 0;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0x03) at = 2;
  if (at < b.size() && (b[at] & 1)) return b[at] == 0x21 ? std::optional<std::size_t>(at + 1) : std::nullopt;
  if (at + 1 < b.size() && b[at] == 0x00 && b[at + 1] == 0x21) return at + 2;
  return std::nullopt;
}

}  // namespace

std::optional<IpDatagram> ip_datagram_of_frame(std::span<const std::uint8_t> rec, std::uint32_t frame_number) {
  if (rec.size() < kRecordSize) return std::nullopt;
  const std::uint8_t type = rec[0];
  if (type != 1 && type != 2) return std::nullopt;
  const std::uint32_t full = body_u32(rec, 4);
  const std::size_t kept = std::min<std::size_t>(full, kBufLen);
  const auto buf = rec.subspan(kBufAt, kept);
  const auto off = ip_offset(buf);
  if (!off || *off >= kept || full <= *off) return std::nullopt;
  IpDatagram d;
  d.sent = type == 1;
  d.frame_number = frame_number;
  d.length = full - static_cast<std::uint32_t>(*off);
  d.bytes.assign(buf.begin() + static_cast<long>(*off), buf.end());
  return d;
}

std::optional<IpDatagram> ip_datagram(const Record& r) {
  if (r.kind != Kind::Appl || r.appl_process != kIpStackProcess || r.code != kIpFrameCode) return std::nullopt;
  return ip_datagram_of_frame(r.data, r.frame_number);
}

IpPcapWriter::IpPcapWriter(std::FILE* f) : f_(f) {
  std::vector<std::uint8_t> h;
  put32(h, 0xA1B2C3D4);  // microsecond timestamps
  put16(h, 2);
  put16(h, 4);
  put32(h, 0);
  put32(h, 0);
  put32(h, 65535);
  put32(h, kPcapLinkRaw);
  std::fwrite(h.data(), 1, h.size(), f_);
  std::fflush(f_);
}

void IpPcapWriter::write(const IpDatagram& d) {
  const std::uint64_t us = static_cast<std::uint64_t>(d.frame_number) * 60000 / 13;
  std::vector<std::uint8_t> h;
  put32(h, static_cast<std::uint32_t>(us / 1000000));
  put32(h, static_cast<std::uint32_t>(us % 1000000));
  put32(h, static_cast<std::uint32_t>(d.bytes.size()));
  put32(h, d.length);
  std::fwrite(h.data(), 1, h.size(), f_);
  std::fwrite(d.bytes.data(), 1, d.bytes.size(), f_);
  std::fflush(f_);
  ++written_;
}

}  // namespace tracecodec
