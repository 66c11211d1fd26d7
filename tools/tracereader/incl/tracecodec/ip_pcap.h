// IP datagrams out of the IP stack's frame records (application traces of process 37 with code
// 84: type 1 sent, 2 received, the full length, the first 64 octets), written as a pcap file of
// raw IPv4 (LINKTYPE_RAW) that tshark reads. A frame of the PPP client carries the PPP header
// (address and control optional, protocol 0x0021 or 0x21 compressed) in front of the datagram,
// which is taken off; frames of other protocols (LCP, IPCP, authentication) are no datagrams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "tracecodec/record.h"

namespace tracecodec {

inline constexpr std::uint8_t kIpStackProcess = 37, kIpFrameCode = 84;
inline constexpr std::uint32_t kPcapLinkRaw = 101;

struct IpDatagram {
  bool sent = false;                // type 1; else received (type 2)
  std::uint32_t frame_number = 0;   // of the trace record
  std::uint32_t length = 0;         // of the whole datagram
  std::vector<std::uint8_t> bytes;  // its first octets (at most what the record kept)
};

// The datagram a frame record carries, or nothing for another record or frame.
std::optional<IpDatagram> ip_datagram(const Record& r);
// The same from the 72 octets of a frame record as they lay in the handset's memory.
std::optional<IpDatagram> ip_datagram_of_frame(std::span<const std::uint8_t> record, std::uint32_t frame_number);

// A pcap file of raw IP: the file header, then one record per datagram (time from the TDMA
// frame number, 60/13 ms a frame).
class IpPcapWriter {
 public:
  explicit IpPcapWriter(std::FILE* f);
  void write(const IpDatagram& d);
  std::size_t written() const { return written_; }

 private:
  std::FILE* f_;
  std::size_t written_ = 0;
};

}  // namespace tracecodec
