// A UDP datagram of 1,400 octets sent by a socket of the stack and received by it again through a
// loop-back driver (which turns the datagram round: addresses and ports exchanged, checksums
// unchanged), against the host's own loop-back UDP (a datagram from one socket to another on
// 127.0.0.1) in the same run. Prints the ratio.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench_stack.h"
#include "dmm.h"
#include "enip.h"
#include "ipstack.h"
#include "kernel_harness.h"
#include "ratio_reporter.h"

namespace {

constexpr int kBatch = 100;
constexpr std::uint32_t kSize = 1400;
constexpr std::uint32_t kLocal = 0x0A000002, kPeer = 0x0A000001;
bool g_failed = false;
TModule g_loop;
TPort g_port;
TIPDriverInfo g_info;

void Swap(std::uint8_t* a, std::uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) std::swap(a[i], b[i]);
}
// The loop-back driver: the datagram comes back as if the peer had answered it.
void Loop(TPort*, TPacket* p) {
  std::uint8_t* d = p->itsData;
  Swap(d + 12, d + 16, 4);
  Swap(d + 20, d + 22, 2);
  enip_port_send(&gIP.itsInPort, p);
}

void Body() {
  if (!bench_stack::Start(&g_loop, &g_port, &g_info, Loop, kLocal)) g_failed = true;
  IPSocket h = 0;
  if (enip_socket_create(ENIP_SOCK_DGRAM, 0, &h, nullptr) != ENIP_OK || enip_socket_bind(h, kLocal, 7000) != ENIP_OK)
    g_failed = true;
  static std::uint8_t out[kSize], in[kSize];
  for (std::uint32_t i = 0; i < kSize; ++i) out[i] = static_cast<std::uint8_t>(i);
  for (;;) {
    kh::finish();  // back to the host until the next batch
    for (int i = 0; i < kBatch; ++i) {
      std::uint32_t n = 0;
      if (enip_socket_sendto(h, kPeer, 7000, out, kSize) != ENIP_OK ||
          enip_socket_recvfrom(h, nullptr, nullptr, in, kSize, &n) != ENIP_OK || n != kSize)
        g_failed = true;
    }
  }
}

void Boot() { bench_stack::Boot(Body); }

void BM_StackUdpLoop(benchmark::State& state) {
  Boot();
  for (auto _ : state) board::the_board().cpu.resume();
  if (g_failed) state.SkipWithError("a datagram did not come back");
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_HostUdpLoopback(benchmark::State& state) {
  const int a = socket(AF_INET, SOCK_DGRAM, 0), b = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(b, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(b, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    state.SkipWithError("no loop-back socket");
    return;
  }
  static std::uint8_t out[kSize], in[kSize];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      if (sendto(a, out, kSize, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != kSize ||
          recv(b, in, sizeof in, 0) != kSize) {
        state.SkipWithError("a datagram was lost");
        break;
      }
    }
  }
  close(a);
  close(b);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_StackUdpLoop);
BENCHMARK(BM_HostUdpLoopback);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double stack = reporter.get("BM_StackUdpLoop"), host = reporter.get("BM_HostUdpLoopback");
  if (stack > 0 && host > 0)
    std::printf("UDP 1,400 octets out and in: stack %.1f ns, host loop-back %.1f ns: ratio %.2f\n", stack / kBatch,
                host / kBatch, stack / host);
  if (!kh::errors().empty())
    std::printf("kernel errors during the run: %zu (first 0x%X)\n", kh::errors().size(), kh::errors()[0].word);
  benchmark::Shutdown();
  return 0;
}
