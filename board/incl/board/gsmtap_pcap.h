// A pcap file of GSMTAP datagrams as tshark reads them: link type 101 (raw
// IPv4), each record one IPv4/UDP datagram to port 4729 carrying a GSMTAP
// header and its payload, stamped with simulated time. The radio environment
// and the SIM interface each keep one for their captures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace board {

class GsmtapPcap {
 public:
  // The IPv4 header fields a capture chooses (the rest is fixed: no options,
  // protocol UDP, header checksum computed, UDP ports 4729 and no UDP checksum).
  struct Ip {
    std::uint16_t id;
    std::uint16_t flags;  // flags and fragment offset word
    std::uint8_t ttl;
    std::uint32_t src;
    std::uint32_t dst;
  };

  GsmtapPcap() = default;
  GsmtapPcap(const GsmtapPcap&) = delete;
  GsmtapPcap& operator=(const GsmtapPcap&) = delete;
  ~GsmtapPcap() { close(); }

  // Creates (or truncates) the file and writes the pcap header; false when it
  // cannot be opened.
  bool open(const std::filesystem::path& file);
  void close();
  bool is_open() const { return f_ != nullptr; }
  // One record: the GSMTAP bytes (header and payload) in UDP in IPv4, at `us`
  // microseconds of simulated time. Nothing when no file is open.
  void write(const Ip& ip, const std::vector<std::uint8_t>& gsmtap, std::uint64_t us);

 private:
  std::FILE* f_ = nullptr;
};

}  // namespace board
