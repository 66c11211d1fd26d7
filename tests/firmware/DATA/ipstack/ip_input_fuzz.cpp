// Fuzz target: datagrams from the network into the IP module (any octets: headers, options,
// fragments, ICMP, UDP and TCP). Each input is a sequence of datagrams, each one a steering
// octet (bit 0: total length and header checksum made right, bit 1: the destination made the
// stack's own), a length octet pair and that many octets. A UDP socket on port 7000 reads what
// arrives. Nothing restarts, every datagram the stack sends (echo replies, resets) is well
// formed, and once the reassembly records are given up the pools are back.
#include <cstdint>
#include <vector>

#include "fuzz_stack.h"

using namespace fuzz_stack;

namespace {
IPSocket g_udp = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start();
  const u16 app = 0;
  Require(enip_socket_create(ENIP_SOCK_DGRAM, 0, &g_udp, &app) == ENIP_OK);
  Require(enip_socket_bind(g_udp, kLocal, 7000) == ENIP_OK);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 20000) return 0;
  std::vector<u8> buf(9000);
  for (std::size_t at = 0; at + 3 <= size;) {
    const u8 steer = data[at];
    const std::size_t want = static_cast<std::size_t>(data[at + 1] << 8 | data[at + 2]) % 1510;
    at += 3;
    const std::size_t n = want < size - at ? want : size - at;
    std::vector<u8> d(data + at, data + at + n);
    at += n;
    if (d.size() >= 20) {
      if (steer & 0x02) enip_ipc_put_u32(d.data() + 16, kLocal);
      if (steer & 0x01) {
        enip_ipc_put_u16(d.data() + 2, static_cast<u16>(d.size()));
        const u16 hl = static_cast<u16>((d[0] & 0x0F) * 4);
        if (hl >= 20 && hl <= d.size()) {
          d[10] = d[11] = 0;
          enip_ipc_put_u16(d.data() + 10, enip_ipc_compute_checksum(0xFFFF, d.data(), hl));
        }
      }
    }
    Deliver(d.data(), static_cast<u32>(d.size()));
    u32 got = 0;
    while (enip_socket_recvfrom(g_udp, nullptr, nullptr, buf.data(), static_cast<u32>(buf.size()), &got) == ENIP_OK)
      Require(got <= 8272);
  }
  enip_ip_drain();
  Run();
  RequireBalanced();
  return 0;
}
