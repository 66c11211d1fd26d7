#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "board/serial_endpoint.h"
#include "board/uart.h"

namespace {

using namespace board;

struct Rig {
  EventQueue events;
  Bus bus;
  DmaUnit dma{bus, 0x1000};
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
    DmaChannel c;
    c.set_address(p);
    std::uint32_t b = 0x1000 + ch * dma::kChannelStride;
    bus.write(b + dma::kDmcount, n, 2);
    bus.write(b + dma::kDmadrpLS16, c.adr[0], 2);
    bus.write(b + dma::kDmadrpMS16, c.adr[1], 2);
    bus.write(b + dma::kDmadrpX0, c.adr[2], 2);
    bus.write(b + dma::kDmadrpX1, c.adr[3], 2);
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

TEST(SerialEndpoint, TcpClientTalksToTheUart) {
  Rig r;
  std::string err;
  auto ep = SerialEndpoint::open("tcp:0", r.uart, &err);
  ASSERT_TRUE(ep) << err;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(ep->port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::uint8_t hello[3] = {1, 2, 3};
  ASSERT_EQ(::write(fd, hello, 3), 3);
  ASSERT_TRUE(ep->wait_input(5000));
  for (int i = 0; i < 100 && !ep->connected(); ++i) ::poll(nullptr, 0, 5);
  std::vector<std::uint8_t> got;
  while (got.size() < 3) {
    ep->pump();
    r.events.run_until(r.events.now() + 1130);
    if (r.bus.read(0x2000 + uart::kUscon1, 1) & uart::kRxReady)
      got.push_back(static_cast<std::uint8_t>(r.bus.read(0x2000 + uart::kUsbuf, 1)));
    if (r.events.now() > 1'000'000) break;
    if (got.size() < 3 && r.uart.rx_idle()) ep->wait_input(20);
  }
  EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3}));
  r.bus.write(0x2000 + uart::kUsbuf, 0x42, 1);
  r.events.run_until(r.events.now() + 2000);
  std::uint8_t b = 0;
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  ASSERT_EQ(::read(fd, &b, 1), 1);
  EXPECT_EQ(b, 0x42);
  ::close(fd);
}

}  // namespace
