// An interface for IP stack tests: a driver in one of the stack's slots whose outgoing datagrams
// are recorded, an application attached over it, and received datagrams put into the IP
// module's input queue as a driver delivers them. Datagrams are built octet by octet after
// RFC 791 (IP), RFC 768 (UDP) and RFC 792 (ICMP), with the RFC 1071 checksum.
#pragma once

#include <cstdint>
#include <vector>

#include "ip_rig.h"

namespace ip_link {

using Bytes = std::vector<std::uint8_t>;

struct Options {
  std::uint32_t local = 0x0A000002;  // 10.0.0.2
  std::uint32_t mtu = 1500;
  std::uint32_t dns1 = 0, dns2 = 0;
  std::uint8_t front = 0, back = 0;
  std::uint8_t app = ip_rig::kApp1;
};
struct Link {
  std::uint8_t slot = ENIP_NO_SLOT;
  std::uint8_t instance = ENIP_NO_SLOT;  // the application entry
  TIPInterface* itf = nullptr;
};
// Attaches the driver and the application and brings the driver up (its interface registered).
Link open(const Options& o = {});
// The datagrams the stack gave the driver since the last take, oldest first.
std::vector<Bytes> take_sent();
// Delivers a received datagram to the IP module (a packet of data pool 25).
void deliver(const Bytes& datagram);
// The same in two steps: the datagram in a received packet of the link, then handed to the stack
// (a test may take the pools' other packets in between).
TPacket* received_packet(const Bytes& datagram);
void deliver(TPacket* packet);

// The body of the resolver's task (DNR_TASK) for a test's Setup::more_tasks: process 50 run as
// its task runs it.
void resolver_task();

// ---- Builders ----
std::uint16_t checksum(const std::uint8_t* p, std::size_t n, std::uint32_t sum = 0);
struct Ip {
  std::uint32_t src = 0x0A000001, dst = 0x0A000002;
  std::uint8_t proto = 17, ttl = 64;
  std::uint16_t id = 0x1234, frag = 0;  // flags and offset field
  std::int32_t total = -1;              // -1: the real length
  bool bad_checksum = false;
};
Bytes ip(const Ip& h, const Bytes& payload);
Bytes udp(std::uint32_t src, std::uint32_t dst, std::uint16_t sport, std::uint16_t dport, const Bytes& data,
          bool zero_checksum = false);
Bytes icmp(std::uint8_t type, std::uint8_t code, const Bytes& rest);  // rest: from octet 4 on
Bytes pattern(std::size_t n, std::uint8_t seed = 0);

}  // namespace ip_link
