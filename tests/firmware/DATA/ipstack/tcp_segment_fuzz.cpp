// Fuzz target: TCP segments from the network into an established connection. Each input is a
// sequence of segments, each one a steering octet (bit 0: numbers relative to the connection's
// own, bit 1: the checksum made right, bit 2: the application sends, bit 3: it reads), a length
// octet and that many octets from the TCP header on. Every input opens a connection (the
// SYN-ACK scripted), feeds it and aborts it. Nothing restarts (a blocking report traps), every
// segment the stack sends is well formed, and the pools are back where they were after each input.
#include <cstdint>
#include <vector>

#include "fuzz_stack.h"

using namespace fuzz_stack;

namespace {
constexpr IPPort kPeerPort = 80;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  IPSocket h = 0;
  const u16 app = 0;
  Require(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app) == ENIP_OK);
  g_last.clear();
  Require(enip_socket_stream_connect(h, kPeer, kPeerPort, 0) == ENIP_OK);
  Run();
  Require(g_last.size() == 44 && g_last[33] == 0x02);
  TIPSocket* s = nullptr;
  Require(enip_sockh_from_handle(h, &s) == ENIP_OK);
  os_release_mutex(s->itsMutex);
  u8 synack[24] = {0, kPeerPort, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0x12, 0xFF, 0xFF, 0, 0, 0, 0, 2, 4, 0x05, 0xB4};
  enip_ipc_put_u16(synack + 2, s->itsLocalPort);
  enip_ipc_put_u32(synack + 4, 0x40000000);
  enip_ipc_put_u32(synack + 8, s->itsISS + 1);
  std::vector<u8> d = Datagram(ENIP_PROTO_TCP, synack, sizeof synack);
  enip_ipc_put_u16(d.data() + 36, enip_tcph_compute_checksum(d.data(), d.data() + 20, sizeof synack));
  Deliver(d.data(), static_cast<u32>(d.size()));
  Require(s->itsState == TCP_ESTABLISHED);
  std::vector<u8> buf(4096);
  for (std::size_t at = 0; at + 2 <= size;) {
    const u8 steer = data[at], len = data[at + 1];
    at += 2;
    const std::size_t n = len < size - at ? len : size - at;
    d = Datagram(ENIP_PROTO_TCP, data + at, static_cast<u32>(n));
    at += n;
    u8* t = d.data() + 20;
    if (n >= 20) {
      enip_ipc_put_u16(t, kPeerPort);
      enip_ipc_put_u16(t + 2, s->itsLocalPort);
      if (steer & 0x01) {
        enip_ipc_put_u32(t + 4, s->itsRCV_NXT + c_read_u16(t + 4) - 0x100);
        enip_ipc_put_u32(t + 8, s->itsSND_UNA + c_read_u16(t + 8) - 0x100);
      }
      if (steer & 0x02) {
        t[16] = t[17] = 0;
        enip_ipc_put_u16(t + 16, enip_tcph_compute_checksum(d.data(), t, static_cast<u16>(n)));
      }
    }
    Deliver(d.data(), static_cast<u32>(d.size()));
    u32 moved = 0;
    if (steer & 0x04) enip_socket_send(h, buf.data(), steer, &moved);
    if (steer & 0x08) enip_socket_recv(h, buf.data(), static_cast<u32>(buf.size()), &moved);
    Run();
    Require(s->itsInSegCount <= TCP_MAX_OUT_OF_ORDER);
  }
  enip_socket_abort(h);
  Require(enip_socket_destroy(h) == ENIP_OK);
  Run();
  RequireBalanced();
  return 0;
}
