#include "board/gsmtap_pcap.h"

#include "board/host_file.h"

namespace board {

namespace {
void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(static_cast<std::uint8_t>(x >> 8));
  v.push_back(static_cast<std::uint8_t>(x));
}
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, static_cast<std::uint16_t>(x >> 16));
  put16(v, static_cast<std::uint16_t>(x));
}
void le32(std::FILE* f, std::uint32_t x) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                             static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 24)};
  std::fwrite(b, 1, 4, f);
}
}  // namespace

bool GsmtapPcap::open(const std::filesystem::path& file) {
  close();
  // A FIFO or device is refused rather than waited on.
  std::string why;
  f_ = open_host_output(file, false, &why);
  if (f_ == nullptr) return false;
  // pcap header (little-endian fields), version 2.4, link type 101: raw IPv4.
  le32(f_, 0xA1B2C3D4);
  const std::uint8_t ver[4] = {2, 0, 4, 0};
  std::fwrite(ver, 1, 4, f_);
  le32(f_, 0);
  le32(f_, 0);
  le32(f_, 65535);
  le32(f_, 101);
  std::fflush(f_);
  return true;
}

void GsmtapPcap::close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
}

void GsmtapPcap::write(const Ip& ip, const std::vector<std::uint8_t>& gsmtap, std::uint64_t us) {
  if (f_ == nullptr) return;
  const std::uint16_t udp_len = static_cast<std::uint16_t>(8 + gsmtap.size());
  std::vector<std::uint8_t> p = {0x45, 0x00};
  put16(p, static_cast<std::uint16_t>(20 + udp_len));
  put16(p, ip.id);
  put16(p, ip.flags);
  p.push_back(ip.ttl);
  p.push_back(17);  // UDP
  put16(p, 0);      // checksum below
  put32(p, ip.src);
  put32(p, ip.dst);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  p[10] = static_cast<std::uint8_t>(~sum >> 8);
  p[11] = static_cast<std::uint8_t>(~sum);
  put16(p, 4729);
  put16(p, 4729);
  put16(p, udp_len);
  put16(p, 0);  // no UDP checksum
  p.insert(p.end(), gsmtap.begin(), gsmtap.end());
  le32(f_, static_cast<std::uint32_t>(us / 1'000'000));
  le32(f_, static_cast<std::uint32_t>(us % 1'000'000));
  le32(f_, static_cast<std::uint32_t>(p.size()));
  le32(f_, static_cast<std::uint32_t>(p.size()));
  std::fwrite(p.data(), 1, p.size(), f_);
  std::fflush(f_);
}

}  // namespace board
