#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/serial_endpoint.h"
#include "board/uart.h"
#include "loopback_client.h"

namespace {

using namespace board;

struct Rig {
  EventQueue events;
  Bus bus;
  DmaMemory memory;
  DmaUnit dma{bus, 0x1000, memory};
  Uart uart{bus, events, dma, UartConfig{"u", 0x2000, 26'000'000, 3, 2, 5, 6, 7, 22, 23}};
  std::vector<unsigned> irqs;
  std::vector<std::uint8_t> line;

  Rig() {
    uart.set_irq_sink([this](unsigned s) { irqs.push_back(s); });
    uart.add_tx_listener([this](std::uint8_t b) { line.push_back(b); });
    // 115200 baud: reload 0xFFF2, prescaler 2, generator on; 8N1 with receive enabled.
    bus.write(0x2000 + uart::kUbregh, 0xFF, 1);
    bus.write(0x2000 + uart::kUbregl, 0xF2, 1);
    bus.write(0x2000 + uart::kUbcon, 0x22, 1);
    bus.write(0x2000 + uart::kUscon1, 0x50, 1);
  }
  void start(unsigned ch, std::uint8_t* p, std::uint16_t n, std::uint16_t con) {
    std::uint32_t a = memory.bind(p, (con & dma::kRing) ? 16u << (2 * ((con >> 5) & 3)) : n);
    std::uint32_t b = 0x1000 + ch * dma::kChannelStride;
    bus.write(b + dma::kDmcount, n, 2);
    bus.write(b + dma::kDmadrpLS16, a & 0xFFFF, 2);
    bus.write(b + dma::kDmadrpMS16, a >> 16, 2);
    bus.write(b + dma::kDmcon, con, 2);
  }
  std::uint16_t dmcon(unsigned ch) { return static_cast<std::uint16_t>(bus.read(0x1000 + ch * 16, 2)); }
};

TEST(Uart, RateFromReloadAndPrescaler) {
  Rig r;
  EXPECT_EQ(r.uart.baud(), 115044u);     // 26 MHz / (16 * 14 + 2)
  EXPECT_EQ(r.uart.char_time(), 1130u);  // 10 bits of 226/26 us in 13 MHz cycles
  EXPECT_EQ(byte_time(115200), 1129u);
}

TEST(Uart, LinearTransmitCompletesOnceAfterLastCharacter) {
  Rig r;
  std::array<std::uint8_t, 5> data{1, 2, 3, 4, 5};
  r.start(2, data.data(), 5, dma::kEnable | dma::kTransmit);
  r.events.run_until(5 * 1130 - 1);
  EXPECT_EQ(r.line.size(), 4u);
  EXPECT_TRUE(r.irqs.empty());
  r.events.run_until(5 * 1130);
  EXPECT_EQ(r.line, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.irqs, (std::vector<unsigned>{22}));
  EXPECT_EQ(r.dmcon(2), dma::kTransmit | dma::kFlagEnd | dma::kFlagTxDone);
  // Writing 0 to the set flags clears them.
  r.bus.write(0x1000 + 2 * 16, 0, 2);
  EXPECT_EQ(r.dmcon(2), 0);
}

TEST(Uart, LinearReceiveThenHoldingRegisterAndOverrun) {
  Rig r;
  std::array<std::uint8_t, 3> buf{};
  r.start(3, buf.data(), 3, dma::kEnable);
  std::array<std::uint8_t, 5> in{0xAA, 2, 0, 7, 9};
  r.uart.feed(in);
  r.events.run_until(3 * 1130);
  EXPECT_EQ(buf, (std::array<std::uint8_t, 3>{0xAA, 2, 0}));
  EXPECT_EQ(r.irqs, (std::vector<unsigned>{23}));
  EXPECT_EQ(r.dmcon(3) & dma::kFlags, dma::kFlagEnd);
  r.events.run_until(5 * 1130);
  // The fourth byte waits in the data register, the fifth overruns it.
  EXPECT_EQ(r.bus.read(0x2000 + uart::kUscon2, 1) & uart::kErrOverrun, uart::kErrOverrun);
  EXPECT_EQ(r.bus.read(0x2000 + uart::kUsbuf, 1), 7u);
  EXPECT_EQ(r.bus.read(0x2000 + uart::kUscon1, 1) & uart::kRxReady, 0u);
}

TEST(Uart, RingReceiveRaisesHalfAndEndAndWraps) {
  Rig r;
  alignas(16) std::array<std::uint8_t, 16> ring{};
  r.start(3, ring.data(), 0, dma::kEnable | dma::kRing);  // size code 0: 16 bytes
  std::vector<std::uint8_t> in(20);
  for (unsigned i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i);
  r.uart.feed(in);
  r.events.run_until(8 * 1130);
  EXPECT_EQ(r.dmcon(3) & dma::kFlags, dma::kFlagHalf);
  r.bus.write(0x1000 + 3 * 16, dma::kEnable | dma::kRing, 2);  // acknowledge
  r.events.run_until(20 * 1130);
  EXPECT_EQ(r.dmcon(3) & dma::kFlags, dma::kFlagEnd);
  EXPECT_EQ(r.irqs, (std::vector<unsigned>{23, 23}));
  EXPECT_EQ(ring[0], 16);
  EXPECT_EQ(ring[3], 19);
  EXPECT_EQ(ring[4], 4);
  EXPECT_TRUE(r.dma.channel(3).running());
}

TEST(Uart, LineErrorFlagsTheChannelAndStatus) {
  Rig r;
  std::array<std::uint8_t, 4> buf{};
  r.start(3, buf.data(), 4, dma::kEnable);
  r.uart.inject_error(uart::kErrFraming);
  std::array<std::uint8_t, 1> in{0x55};
  r.uart.feed(in);
  r.events.run_until(1130);
  EXPECT_EQ(r.dmcon(3) & dma::kFlags, dma::kFlagError);
  EXPECT_EQ(r.irqs, (std::vector<unsigned>{23, 5}));
  EXPECT_EQ(r.bus.read(0x2000 + uart::kUscon2, 1), uart::kErrFraming);
}

TEST(Uart, HardwareFlowControlHoldsTransmissionWhileCtsIsOff) {
  Rig r;
  r.bus.write(0x2000 + uart::kUscon3, uart::kHwFlow, 1);
  r.uart.set_cts(false);
  std::array<std::uint8_t, 2> data{7, 8};
  r.start(2, data.data(), 2, dma::kEnable | dma::kTransmit);
  r.events.run_until(10'000);
  EXPECT_TRUE(r.line.empty());
  EXPECT_EQ(r.bus.read(0x2000 + uart::kUbcon, 1) & uart::kCtsLevel, 0u);
  r.uart.set_cts(true);
  r.events.run_until(20'000);
  EXPECT_EQ(r.line, (std::vector<std::uint8_t>{7, 8}));
  // RTS: asserted unless software raises the RTS-off flag.
  EXPECT_TRUE(r.uart.rts());
  r.bus.write(0x2000 + uart::kUbcon, 0x22 | uart::kRtsOff, 1);
  EXPECT_FALSE(r.uart.rts());
}

TEST(Uart, PolledByteLeavesWithoutWaiting) {
  Rig r;
  r.bus.write(0x2000 + uart::kUsbuf, 'I', 1);
  EXPECT_NE(r.bus.read(0x2000 + uart::kUscon1, 1) & uart::kTxReady, 0u);
  r.events.run_until(1130);
  EXPECT_EQ(r.line, (std::vector<std::uint8_t>{'I'}));
}

// DMA goes through checked handles: an address that is no binding stops the
// channel with its error flag and interrupt, and a count raised while the
// channel runs never carries it past the span it resolved at its start.
TEST(Uart, DmaAddressesAreCheckedHandlesNeverHostPointers) {
  Rig r;
  std::uint32_t b = 0x1000 + 3 * dma::kChannelStride;
  r.bus.write(b + dma::kDmcount, 4, 2);
  r.bus.write(b + dma::kDmadrpLS16, 0x5678, 2);
  r.bus.write(b + dma::kDmadrpMS16, 0x1234, 2);
  r.bus.write(b + dma::kDmcon, dma::kEnable, 2);
  EXPECT_EQ(r.dmcon(3) & (dma::kEnable | dma::kFlagError), dma::kFlagError);
  EXPECT_EQ(r.irqs, (std::vector<unsigned>{23}));
  // A linear receive of 2 bytes whose count is raised to 6 on the way stops at 2.
  std::array<std::uint8_t, 4> guard{0, 0, 0xEE, 0xEE};
  r.irqs.clear();
  r.start(3, guard.data(), 2, dma::kEnable);
  r.bus.write(b + dma::kDmcount, 6, 2);
  std::array<std::uint8_t, 6> in{1, 2, 3, 4, 5, 6};
  r.uart.feed(in);
  r.events.run_until(r.events.now() + 8 * 1130);
  EXPECT_EQ(guard, (std::array<std::uint8_t, 4>{1, 2, 0xEE, 0xEE}));
}

// Polled output: the transmit buffer holds one byte in front of the shift
// register. A write that fills it drops the ready flag until the byte moves on;
// a byte written while it is full is lost.
TEST(Uart, PolledTransmitBufferIsFiniteAndItsReadyFlagDrops) {
  Rig r;
  auto ready = [&] { return (r.bus.read(0x2000 + uart::kUscon1, 1) & uart::kTxReady) != 0; };
  r.bus.write(0x2000 + uart::kUsbuf, 'a', 1);  // straight into the shift register
  EXPECT_TRUE(ready());
  r.bus.write(0x2000 + uart::kUsbuf, 'b', 1);  // waits in the buffer
  EXPECT_FALSE(ready());
  r.bus.write(0x2000 + uart::kUsbuf, 'c', 1);  // buffer full: lost
  EXPECT_EQ(r.uart.tx_lost(), 1u);
  r.events.run_until(1129);
  EXPECT_FALSE(ready());
  r.events.run_until(1130);  // 'a' has left, 'b' moves on
  EXPECT_TRUE(ready());
  r.events.run_until(2 * 1130);
  EXPECT_EQ(r.line, (std::vector<std::uint8_t>{'a', 'b'}));
}

// ---- Host endpoint ------------------------------------------------------------
// Every case runs in simulated time: the endpoint's socket work happens on the
// board's side (pump() and the line's requests), and loopback connections and
// writes are complete when the client's calls return, so nothing waits on the
// wall clock.

int connect_to(std::uint16_t port, int rcvbuf = 0) { return connect_loopback(port, rcvbuf); }

// What the client has been sent so far (without waiting).
std::vector<std::uint8_t> drain(int fd) {
  std::vector<std::uint8_t> got;
  std::uint8_t buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  return got;
}

struct EndpointRig : Rig {
  std::unique_ptr<SerialEndpoint> ep;
  std::vector<std::string> rx;  // what the receiver saw, in order: bytes and "break"
  EndpointRig() {
    std::string err;
    ep = SerialEndpoint::open("tcp:0", uart, &err);
    EXPECT_TRUE(ep) << err;
  }
  // Runs `chars` character times, pumping the endpoint (as its I/O thread has
  // the board do when the client's descriptor is ready) and reading the
  // receiver as a polled driver does.
  void run_chars(unsigned chars, bool pump = true) {
    for (unsigned i = 0; i < chars; ++i) {
      if (pump) ep->pump();
      events.run_until(events.now() + 1130);
      std::uint8_t st = static_cast<std::uint8_t>(bus.read(0x2000 + uart::kUscon2, 1));
      if (st & uart::kErrFraming) {
        rx.push_back("break");
        bus.write(0x2000 + uart::kUscon2, st & ~uart::kErrors, 1);
      }
      if (bus.read(0x2000 + uart::kUscon1, 1) & uart::kRxReady)
        rx.push_back(std::string(1, static_cast<char>(bus.read(0x2000 + uart::kUsbuf, 1))));
    }
  }
};

TEST(SerialEndpoint, TcpClientTalksToTheUart) {
  EndpointRig r;
  int fd = connect_to(r.ep->port());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "abc", 3), 3);
  r.run_chars(5);
  EXPECT_TRUE(r.ep->connected());
  EXPECT_EQ(r.rx, (std::vector<std::string>{"a", "b", "c"}));
  r.bus.write(0x2000 + uart::kUsbuf, 0x42, 1);
  r.run_chars(2);
  EXPECT_EQ(drain(fd), (std::vector<std::uint8_t>{0x42}));
  ::close(fd);
}

// A flood is taken at the line's pace: the endpoint holds at most its small
// read-ahead, the rest stays with the sender, whose writes stop once the
// socket buffers are full. The UART that nobody reads reports the overrun.
TEST(SerialEndpoint, FloodIsTakenAtTheLinesPaceWithBoundedMemory) {
  EndpointRig r;
  int fd = connect_to(r.ep->port());
  ASSERT_GE(fd, 0);
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  std::vector<std::uint8_t> chunk(64 * 1024, 'x');
  std::size_t written = 0, max_buffered = 0;
  const Cycles t0 = r.events.now();
  for (int round = 0; round < 20 && written < (64u << 20); ++round) {
    for (;;) {
      ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
      if (written >= (64u << 20)) break;
    }
    for (int i = 0; i < 1000; ++i) {
      r.ep->pump();
      r.events.run_until(r.events.now() + 1130);
      max_buffered = std::max(max_buffered, r.ep->buffered_in());
    }
  }
  EXPECT_LT(written, 32u << 20) << "the sender was never held back";
  EXPECT_LE(max_buffered, SerialEndpoint::kInCapacity);
  // Nobody read the receiver: one character stays, the others overran it.
  EXPECT_NE(r.bus.read(0x2000 + uart::kUscon2, 1) & uart::kErrOverrun, 0u);
  EXPECT_LE(r.events.now() - t0, Cycles{20 * 1000 * 1130});
  ::close(fd);
}

// A client that does not read never holds the transmitter: polled output goes
// on at the line's pace, the endpoint keeps at most kOutCapacity bytes for it
// and drops and counts the rest, as a cable nobody reads would. What the
// client gets is the start of the stream, in order, without a gap.
TEST(SerialEndpoint, SlowClientNeverHoldsTheTransmitterAndDropsWhatItCannotTake) {
  EndpointRig r;
  int fd = connect_to(r.ep->port(), 4096);
  ASSERT_GE(fd, 0);
  r.ep->pump();
  ASSERT_TRUE(r.ep->connected());
  constexpr std::size_t kTotal = 300'000;
  std::size_t sent = 0, max_buffered = 0;
  for (std::size_t i = 0; i < 2 * kTotal && sent < kTotal; ++i) {
    // As the polled driver: the first byte goes at once, each next one once
    // the ready flag is up (cleared before writing).
    if (sent == 0 || (r.bus.read(0x2000 + uart::kUscon1, 1) & uart::kTxReady)) {
      std::uint8_t v = r.bus.read(0x2000 + uart::kUscon1, 1) & ~uart::kTxReady;
      r.bus.write(0x2000 + uart::kUscon1, v, 1);
      r.bus.write(0x2000 + uart::kUsbuf, static_cast<std::uint8_t>(sent * 7), 1);
      ++sent;
    }
    r.ep->pump();
    r.events.run_until(r.events.now() + 1130);
    max_buffered = std::max(max_buffered, r.ep->buffered_out());
  }
  EXPECT_EQ(sent, kTotal) << "the transmitter waited for the client";
  EXPECT_EQ(r.uart.tx_lost(), 0u) << "the firmware's own writes followed the ready flag";
  EXPECT_LE(max_buffered, SerialEndpoint::kOutCapacity);
  std::vector<std::uint8_t> got;
  for (int round = 0; round < 1000; ++round) {
    auto part = drain(fd);
    got.insert(got.end(), part.begin(), part.end());
    r.ep->pump();
    r.events.run_until(r.events.now() + 1130);
  }
  ASSERT_LT(got.size(), kTotal) << "the socket took everything: nothing was left to drop";
  EXPECT_EQ(got.size() + r.ep->dropped_out(), kTotal) << "every byte was delivered or counted";
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<std::uint8_t>(i * 7)) << i;
  ::close(fd);
}

// One client at a time: a second one is told so and closed; the first goes on.
TEST(SerialEndpoint, SecondClientIsRefusedWithAMessage) {
  EndpointRig r;
  int a = connect_to(r.ep->port());
  r.ep->pump();
  int b = connect_to(r.ep->port());
  ASSERT_GE(b, 0);
  r.ep->pump();
  EXPECT_EQ(r.ep->refused(), 1u);
  auto msg = drain(b);
  EXPECT_EQ(std::string(msg.begin(), msg.end()),
            "handset: 127.0.0.1:" + std::to_string(r.ep->port()) + " already has a client; connection refused\n");
  char c;
  EXPECT_EQ(::recv(b, &c, 1, MSG_DONTWAIT), 0) << "closed";
  r.bus.write(0x2000 + uart::kUsbuf, 'k', 1);
  r.run_chars(2);
  EXPECT_EQ(drain(a), (std::vector<std::uint8_t>{'k'}));
  ::close(a);
  ::close(b);
}

// Framing across clients and silences: a new client after characters, and a
// silence of the idle time after characters, put a break on the line; a quiet
// line gets none.
TEST(SerialEndpoint, NewClientAndSilenceEndTheBurstWithABreak) {
  EndpointRig r;
  int a = connect_to(r.ep->port());
  r.run_chars(100);
  EXPECT_TRUE(r.rx.empty()) << "no break on a line that carried nothing";
  ASSERT_EQ(::write(a, "ab", 2), 2);
  r.run_chars(4);
  ::close(a);
  int b = connect_to(r.ep->port());
  ASSERT_EQ(::write(b, "c", 1), 1);
  r.run_chars(4);
  EXPECT_EQ(r.rx, (std::vector<std::string>{"a", "b", "break", "c"}));
  // Silence: one break once the idle time has passed, then nothing more.
  const unsigned idle_chars = static_cast<unsigned>(SerialEndpoint::kIdleBreak / 1130);
  r.run_chars(idle_chars - 3);
  EXPECT_EQ(r.rx.size(), 4u);
  r.run_chars(5);
  r.run_chars(3 * idle_chars);
  EXPECT_EQ(r.rx, (std::vector<std::string>{"a", "b", "break", "c", "break"}));
  ::close(b);
}

// Characters that wait in the client's descriptor when the idle time ends (a
// client that closed and one that opened the line at once, no pump between)
// are taken by the line then, and the break comes only after a silence.
TEST(SerialEndpoint, CharactersWaitingWhenTheIdleTimeEndsAreTaken) {
  EndpointRig r;
  int a = connect_to(r.ep->port());
  ASSERT_EQ(::write(a, "ab", 2), 2);
  r.run_chars(4);
  ASSERT_EQ(::write(a, "c", 1), 1);
  const unsigned idle_chars = static_cast<unsigned>(SerialEndpoint::kIdleBreak / 1130);
  r.run_chars(idle_chars + 5, false);
  EXPECT_EQ(r.rx, (std::vector<std::string>{"a", "b", "c"}));
  r.run_chars(2 * idle_chars, false);
  EXPECT_EQ(r.rx, (std::vector<std::string>{"a", "b", "c", "break"}));
  ::close(a);
}

// A client whose connection is reset (a killed tool) takes what waits in its
// socket with it, instead of leaving it in front of the next client; at most
// the endpoint's read-ahead was already on its way to the line.
TEST(SerialEndpoint, ResetClientTakesItsBacklogWithIt) {
  EndpointRig r;
  int a = connect_to(r.ep->port());
  std::vector<std::uint8_t> flood(100'000, 'a');
  ASSERT_EQ(::send(a, flood.data(), flood.size(), MSG_NOSIGNAL), static_cast<ssize_t>(flood.size()));
  r.run_chars(2);
  linger l{1, 0};
  ::setsockopt(a, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(a);
  int b = connect_to(r.ep->port());
  ASSERT_EQ(::write(b, "z", 1), 1);
  r.run_chars(SerialEndpoint::kInCapacity + 10);
  ASSERT_GE(r.rx.size(), 2u);
  EXPECT_LE(r.rx.size(), SerialEndpoint::kInCapacity + 4);  // read ahead, the first two, break, z
  EXPECT_EQ(r.rx[r.rx.size() - 2], "break");
  EXPECT_EQ(r.rx.back(), "z");
  ::close(b);
}

// Bytes sent after a client went away reach nobody: the endpoint closes the
// descriptor itself, on the board's side, and a descriptor that reuses its
// number is never written; the next client gets only what is sent to it.
TEST(SerialEndpoint, ClosedClientDescriptorIsNeverWrittenAgain) {
  EndpointRig r;
  int a = connect_to(r.ep->port());
  r.ep->pump();
  ASSERT_TRUE(r.ep->connected());
  ::close(a);
  r.bus.write(0x2000 + uart::kUsbuf, 'x', 1);
  r.run_chars(2);
  EXPECT_FALSE(r.ep->connected());
  int p[2];
  ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);  // may take the closed descriptor's number
  r.bus.write(0x2000 + uart::kUsbuf, 'y', 1);
  r.run_chars(2);
  EXPECT_TRUE(drain(p[0]).empty());
  int b = connect_to(r.ep->port());
  r.ep->pump();
  r.bus.write(0x2000 + uart::kUsbuf, 'z', 1);
  r.run_chars(2);
  EXPECT_EQ(drain(b), (std::vector<std::uint8_t>{'z'}));
  EXPECT_TRUE(drain(p[0]).empty());
  ::close(p[0]);
  ::close(p[1]);
  ::close(b);
}

}  // namespace
