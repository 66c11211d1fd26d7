// The whole handset from the reset vector with the PC on UART0: in a
// test-tool start the PC's kernel message for the switch comes back to it in
// a test-tool frame (messages no row handles go to the PC there).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "din_harness.h"
#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "sl3.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes frame(std::uint8_t type, const Bytes& payload) {
  Bytes f{0xAA, type, static_cast<std::uint8_t>(payload.size() >> 8), static_cast<std::uint8_t>(payload.size())};
  for (std::uint8_t b : payload) f.push_back(b);
  f.push_back(sl305_02ComputeChecksum(f.data() + 1, static_cast<std::uint16_t>(f.size() - 1)));
  return f;
}

TEST(TestToolLink, MessageForTheSwitchComesBackToThePcInATestToolStart) {
  auto dir = din_test::fresh_dir("serial");
  din_test::power_on(dir);
  din_test::answer_handshake({'O'});
  static Bytes pc;
  pc.clear();
  board::Board& b = board::the_board();
  b.system.uart0.add_tx_listener([](std::uint8_t c) { pc.push_back(c); });
  b.events.at(board::from_ms(1500), [&b] {
    b.system.uart0.feed(frame(0x03, Bytes{0x00, 10, 0x00, 87, 0x00, 19, 0x13, 0x99, 0x01, 0x02}));
  });
  b.cpu.set_run_limit(board::from_ms(2000));
  b.frame_timer.start();
  din0_00Startup();
  EXPECT_EQ(v_din_ErrorCode, 0u);
  // The answer frame: type 3, the same message, its transmitter the PC's process.
  const Bytes want = frame(0x03, Bytes{0x00, 10, 0x00, 87, 0x00, 19, 0x13, 0x99, 0x01, 0x02});
  bool found = false;
  for (std::size_t i = 0; i + want.size() <= pc.size() && !found; ++i)
    found = std::equal(want.begin(), want.end(), pc.begin() + static_cast<long>(i));
  EXPECT_TRUE(found) << pc.size() << " bytes to the PC";
}

}  // namespace

namespace {

// DCD signalled on UART1's transmit line (parameter block 0x0F71 set): when
// the data link connects, UART1 runs at 1200 baud and carries eight zero
// bytes, each a character time of 10 bits at 1200 baud (8.33 ms).
TEST(DataLink, DcdOnUart1IsEightZeroBytesAt1200Baud) {
  auto dir = din_test::fresh_dir("serial");
  din_test::power_on(dir);
  struct Char {
    std::uint8_t byte;
    board::Cycles at;
  };
  static std::vector<Char> uart1;
  uart1.clear();
  board::Board& b = board::the_board();
  b.events.at(board::from_ms(1000), [&b] {
    hfd2_30ReadBlockNameInRamImage(0x0F71)[0] = 1;
    b.uart1.add_tx_listener([&b](std::uint8_t c) { uart1.push_back({c, b.events.now()}); });
    b.system.set_dtr(true);
  });
  b.cpu.set_run_limit(board::from_ms(1500));
  b.frame_timer.start();
  din0_00Startup();
  EXPECT_EQ(v_din_ErrorCode, 0u);
  EXPECT_NEAR(b.uart1.baud(), 1200, 1);  // the baud table's reload 0xFAB6 with prescaler 3: 1199.98
  ASSERT_EQ(uart1.size(), 8u);
  for (const Char& c : uart1) EXPECT_EQ(c.byte, 0);
  const double char_ms = 10.0 / 1200 * 1000;
  for (std::size_t i = 1; i < uart1.size(); ++i)
    EXPECT_NEAR(static_cast<double>(uart1[i].at - uart1[i - 1].at) / board::kCyclesPerSecond * 1000, char_ms, 0.05);
  EXPECT_TRUE(b.system.uart0.dcd());
}

}  // namespace
