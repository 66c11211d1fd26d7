// A 1 MB download by a TCP connection of the stack: the peer sits in the driver and answers
// every segment the stack sends at once (the SYN with its SYN-ACK, every acknowledgement with as
// many 1,460-octet segments as the advertised window takes), the application reads the octets
// as they come. Against the same download by the host kernel's own TCP over its loop-back
// interface in the same run. Prints the ratio.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_stack.h"
#include "dmm.h"
#include "enip.h"
#include "ipstack.h"
#include "kernel_harness.h"
#include "ratio_reporter.h"

namespace {

// 1,048,576 octets at 1,460 a segment make 718 full segments and a last one of 296.
constexpr std::uint32_t kTotal = 1u << 20, kMss = 1460;
constexpr std::uint32_t kLocal = 0x0A000002, kPeer = 0x0A000001;
constexpr std::uint16_t kPeerPort = 80;
// Set by the peer or the application and not cleared again, so one failed download marks the whole
// benchmark as failed.
bool g_failed = false;
TModule g_loop;
TPort g_port;
TIPDriverInfo g_info;

// The peer: its next sequence number, what it has sent, and the stack's numbers.
std::uint32_t g_seq = 0, g_sent = 0, g_port_local = 0;

// Builds a whole IP datagram in one of the stack's own packets and puts it on the stack's input
// port, which owns the packet from then on.
void Segment(std::uint8_t flags, std::uint32_t seq, std::uint32_t ack, std::uint32_t len, bool mss) {
  const std::uint32_t thl = mss ? 24 : 20;
  TPacket* p = enip_packet_allocate(&g_loop, 20 + thl + len, ENIP_PKT_PPP_RX);
  if (!p) {
    g_failed = true;
    return;
  }
  std::uint8_t* d = p->itsData;
  std::memset(d, 0, 20 + thl);
  d[0] = 0x45;
  enip_ipc_put_u16(d + 2, static_cast<u16>(20 + thl + len));
  d[8] = 64;
  d[9] = ENIP_PROTO_TCP;
  enip_ipc_put_u32(d + 12, kPeer);
  enip_ipc_put_u32(d + 16, kLocal);
  // The sum comes after the other header fields are written and while its own field is still zero
  // from the memset.
  enip_ipc_put_u16(d + 10, enip_ipc_compute_checksum(0xFFFF, d, 20));
  std::uint8_t* t = d + 20;
  enip_ipc_put_u16(t, kPeerPort);
  enip_ipc_put_u16(t + 2, static_cast<u16>(g_port_local));
  enip_ipc_put_u32(t + 4, seq);
  enip_ipc_put_u32(t + 8, ack);
  // The header length in 32-bit words sits in the upper four bits: 20 octets give 0x50, 24 with
  // the MSS option give 0x60.
  t[12] = static_cast<std::uint8_t>((thl / 4) << 4);
  t[13] = flags;
  enip_ipc_put_u16(t + 14, 65535);
  if (mss) {
    t[20] = 2;
    t[21] = 4;
    enip_ipc_put_u16(t + 22, kMss);
  }
  std::memset(t + thl, 0x5A, len);
  // Covers the payload too, so it has to follow the fill.
  enip_ipc_put_u16(t + 16, enip_tcph_compute_checksum(d, t, static_cast<u16>(thl + len)));
  p->itsDataLen = 20 + thl + len;
  enip_port_send(&gIP.itsInPort, p);
}

// Called with each packet the stack transmits. It keeps no copy of what it sent and repeats
// nothing: g_seq only moves forward within a connection.
void Peer(TPort*, TPacket* p) {
  const std::uint8_t* t = p->itsData + 20;
  const std::uint8_t flags = t[13];
  const std::uint32_t seq = c_read_u32(t + 4), ack = c_read_u32(t + 8), wnd = c_read_u16(t + 14);
  g_port_local = c_read_u16(t);
  // The fields needed are copied out by now; p must not be read after this.
  enip_packet_release(p);
  if (flags & 0x04) return;
  if (flags & 0x02) {
    // Each SYN starts the count afresh, so every download gets the full 1 MB.
    g_seq = 1000;
    g_sent = 0;
    Segment(0x12, g_seq, seq + 1, 0, true);
    // The SYN takes one sequence number, so the data starts at 1001.
    ++g_seq;
    return;
  }
  if (!(flags & 0x10)) return;
  while (g_sent < kTotal) {
    const std::uint32_t len = kTotal - g_sent < kMss ? kTotal - g_sent : kMss;
    // The signed difference holds across a wrap of the sequence numbers. With ack 1001 and a
    // window of 7,300 the right edge is 8301: five segments fit, the sixth would end at 9761 and
    // waits for the next acknowledgement.
    if (static_cast<std::int32_t>(g_seq + len - (ack + wnd)) > 0) break;
    Segment(0x10, g_seq, seq, len, false);
    g_seq += len;
    g_sent += len;
  }
}

void Body() {
  if (!bench_stack::Start(&g_loop, &g_port, &g_info, Peer, kLocal)) g_failed = true;
  static std::vector<std::uint8_t> in(16384);
  for (;;) {
    kh::finish();  // back to the host until the next download
    IPSocket h = 0;
    if (enip_socket_create(ENIP_SOCK_STREAM, 0, &h, nullptr) != ENIP_OK ||
        enip_socket_stream_connect(h, kPeer, kPeerPort, 0) != ENIP_OK) {
      g_failed = true;
      continue;
    }
    std::uint32_t got = 0;
    // The bound on passes hands control back to the host even when the octets stop coming.
    for (std::uint32_t spins = 0; got < kTotal && spins < 1000000u; ++spins) {
      std::uint32_t n = 0;
      if (enip_socket_recv(h, in.data(), static_cast<std::uint32_t>(in.size()), &n) == ENIP_OK) {
        got += n;
      } else {
        // Nothing yet: a tick passes (the stack's timers run on the simulated clock).
        RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, 122), 0x0001), 14, 2, RTK_TIMER_ONE_SHOT, 0);
        t_RtkObject obj{};
        RtkReceive(14, &obj);
      }
    }
    if (got != kTotal) g_failed = true;
    // Aborted, not shut down: Peer sends nothing in answer to a FIN once all octets are out.
    enip_socket_abort(h);
    enip_socket_destroy(h);
  }
}

void Boot() { bench_stack::Boot(Body); }

void BM_StackTcpDownload(benchmark::State& state) {
  Boot();
  // One resume runs Body from one kh::finish() to the next, which is one download with its connect
  // and abort.
  for (auto _ : state) board::the_board().cpu.resume();
  if (g_failed) state.SkipWithError("the download did not complete");
  state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_HostTcpLoopback(benchmark::State& state) {
  const int l = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // Port 0 lets the kernel choose a free one; getsockname writes it into addr for the connects
  // below.
  if (bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(l, 1) != 0 ||
      getsockname(l, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    state.SkipWithError("no loop-back socket");
    close(l);
    return;
  }
  static std::vector<std::uint8_t> out(kTotal, 0x5A), in(16384);
  for (auto _ : state) {
    const int c = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      state.SkipWithError("no connection");
      close(c);
      break;
    }
    const int s = accept(l, nullptr, nullptr);
    // Sending needs its own thread: 1 MB may not fit the socket buffers, and send would then block
    // with nobody reading.
    std::thread writer([s] {
      for (std::size_t at = 0; at < kTotal;) {
        const ssize_t n = send(s, out.data() + at, kTotal - at, 0);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      // Closing gives the reader its end of data; without it the recv loop below would not end.
      close(s);
    });
    std::uint32_t got = 0;
    for (ssize_t n = 1; n > 0;) {
      n = recv(c, in.data(), in.size(), 0);
      if (n > 0) got += static_cast<std::uint32_t>(n);
    }
    writer.join();
    close(c);
    if (got != kTotal) {
      state.SkipWithError("the download was cut short");
      break;
    }
  }
  close(l);
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_StackTcpDownload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostTcpLoopback)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered functions, and the text below relies on both being
  // registered in milliseconds.
  const double stack = reporter.get("BM_StackTcpDownload"), host = reporter.get("BM_HostTcpLoopback");
  if (stack > 0 && host > 0)
    std::printf("1 MB TCP download: stack %.2f ms, host loop-back %.2f ms: ratio %.2f\n", stack, host, stack / host);
  if (!kh::errors().empty())
    std::printf("kernel errors during the run: %zu (first 0x%X)\n", kh::errors().size(), kh::errors()[0].word);
  benchmark::Shutdown();
  return 0;
}
