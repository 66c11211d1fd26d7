// The start-mode handshake on UART0 and the start each answer selects.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "din_harness.h"

extern std::uint32_t v_dpw_SleepBitField;

namespace {

using namespace din_test;

struct HandshakeCase {
  const char* name;
  std::vector<std::uint8_t> reply;  // empty: no answer
  int nth;                          // answered after this 'I'
  std::uint8_t status;              // v_din_InitStatus
  std::uint32_t flags;              // start-mode flags of s_din_InitStatus
  std::uint16_t env_msg;
  bool tat_status;
  std::uint8_t kernel_mode;
};

const std::uint32_t kTat = DIN_TAT_IN_PROGRESS;
const HandshakeCase kCases[] = {
    {"tat", {'O'}, 1, 'O', kTat, HARI_ENV_INIT_TAT_REQ, true, DIN_KERNEL_START_TEST},
    {"ssitt", {'X'}, 1, 'X', DIN_SSITT_IN_PROGRESS, HARI_ENV_INIT_SSITT_REQ, false, DIN_KERNEL_START_TEST},
    {"ccenter", {'Y'}, 1, 'Y', kTat | DIN_CCENTER_IN_PROGRESS, HARI_ENV_INIT_TAT_REQ, true, DIN_KERNEL_START_TEST},
    {"mtx", {'Z'}, 1, 'Z', kTat | DIN_MTX_IN_PROGRESS, HARI_ENV_INIT_TAT_REQ, true, DIN_KERNEL_START_TEST},
    {"tat_flow", {0xCB}, 1, 0xCB, kTat | DIN_TAT_FLOW_CONTROL, HARI_ENV_INIT_TAT_REQ, true, DIN_KERNEL_START_TEST},
    {"customer", {0xB0}, 1, 0xB0, kTat, HARI_ENV_INIT_ON_REQ, false, DIN_KERNEL_START_NORMAL},
    {"unknown_byte", {'A'}, 1, 'A', 0, HARI_ENV_INIT_ON_REQ, false, DIN_KERNEL_START_NORMAL},
    {"no_answer", {}, 0, 0, 0, HARI_ENV_INIT_ON_REQ, false, DIN_KERNEL_START_NORMAL},
    {"fourth_prompt", {'X'}, 4, 'X', DIN_SSITT_IN_PROGRESS, HARI_ENV_INIT_SSITT_REQ, false, DIN_KERNEL_START_TEST},
    {"first_byte_counts",
     {'Z', 'O', 'X'},
     2,
     'Z',
     kTat | DIN_MTX_IN_PROGRESS,
     HARI_ENV_INIT_TAT_REQ,
     true,
     DIN_KERNEL_START_TEST},
};

void PrintTo(const HandshakeCase& c, std::ostream* os) { *os << c.name; }

class Handshake : public testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, SelectsTheStartAndEchoes) {
  const HandshakeCase& c = GetParam();
  auto dir = fresh_dir("handshake");
  power_on(dir);
  std::vector<std::uint8_t> sent;
  board::sys().uart0.add_tx_listener([&](std::uint8_t b) { sent.push_back(b); });
  if (!c.reply.empty()) answer_handshake(c.reply, c.nth);
  start_up_without_kernel();
  // Let the last transmitted byte leave the line.
  board::sys().busy_wait(10000);

  EXPECT_EQ(v_din_InitStatus, c.status);
  EXPECT_EQ(s_din_InitStatus & 0x2000001F, c.flags);
  EXPECT_EQ(v_din_EnvTypeMsg, c.env_msg);
  EXPECT_EQ(v_din_TatStatus, c.tat_status);
  EXPECT_EQ(v_din_KernelStartMode, c.kernel_mode);
  EXPECT_EQ(v_din_InitMode, 1);
  std::vector<std::uint8_t> expect(c.reply.empty() ? 4 : c.nth, DIN_HANDSHAKE_PROMPT);
  if (!c.reply.empty()) expect.push_back(c.reply[0]);  // the echo
  EXPECT_EQ(sent, expect);
  if (c.status == 0xB0) {
    EXPECT_EQ(v_dpw_SleepBitField, 0xFFFFFFFFu);
    EXPECT_NE(p_tatmain_BackgroundLoop, din0_5NullProcedure);
  } else {
    EXPECT_EQ(p_tatmain_BackgroundLoop, din0_5NullProcedure);
  }
}

INSTANTIATE_TEST_SUITE_P(ByteTable, Handshake, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HandshakeCase>& i) { return std::string(i.param.name); });

// Garbage on the line at power-on, before the first prompt, is no answer.
TEST(HandshakeGarbage, BytesBeforeThePromptAreDropped) {
  auto dir = fresh_dir("garbage");
  power_on(dir);
  const std::vector<std::uint8_t> garbage = {'O', 'O', 0xCB, 0x00, 0xFF, 'X'};
  board::sys().uart0.feed(std::span<const std::uint8_t>(garbage.data(), garbage.size()));
  start_up_without_kernel();
  EXPECT_EQ(v_din_InitStatus, 0);
  EXPECT_EQ(s_din_InitStatus & 0x1F, 0u);
  EXPECT_EQ(v_din_EnvTypeMsg, HARI_ENV_INIT_ON_REQ);
}

// Bytes sent before the prompt but still on the line when it goes out (more
// than the settling time holds) are no answer either: one of them would select
// the customer start.
TEST(HandshakeGarbage, BytesStillArrivingAtThePromptAreDropped) {
  for (std::size_t n : {8u, 9u, 20u, 63u}) {
    auto dir = fresh_dir("garbage-" + std::to_string(n));
    power_on(dir);
    const std::vector<std::uint8_t> garbage(n, 0xB0);
    board::sys().uart0.feed(std::span<const std::uint8_t>(garbage.data(), garbage.size()));
    start_up_without_kernel();
    EXPECT_EQ(v_din_InitStatus, 0) << n;
    EXPECT_EQ(s_din_InitStatus & 0x1F, 0u) << n;
    EXPECT_EQ(p_tatmain_BackgroundLoop, din0_5NullProcedure) << n;
  }
}

// An answer right behind the garbage still counts.
TEST(HandshakeGarbage, AnswerAfterLongGarbageStillCounts) {
  auto dir = fresh_dir("garbage3");
  power_on(dir);
  const std::vector<std::uint8_t> garbage(20, 0x55);
  board::sys().uart0.feed(std::span<const std::uint8_t>(garbage.data(), garbage.size()));
  answer_handshake({'X'}, 1);
  start_up_without_kernel();
  EXPECT_EQ(v_din_InitStatus, 'X');
  EXPECT_TRUE(s_din_InitStatus & DIN_SSITT_IN_PROGRESS);
}

TEST(HandshakeGarbage, AnswerAfterGarbageStillCounts) {
  auto dir = fresh_dir("garbage2");
  power_on(dir);
  const std::vector<std::uint8_t> garbage(6, 0x55);
  board::sys().uart0.feed(std::span<const std::uint8_t>(garbage.data(), garbage.size()));
  answer_handshake({'X'}, 3);
  start_up_without_kernel();
  EXPECT_EQ(v_din_InitStatus, 'X');
  EXPECT_TRUE(s_din_InitStatus & DIN_SSITT_IN_PROGRESS);
}

// The handshake runs after a blocking error too, and can select a test start.
TEST(HandshakeAfterReset, RunsAfterABlockingError) {
  auto dir = fresh_dir("after-reset");
  ASSERT_EQ(blocking_error_in_child(dir, 0x11223344), kExitWatchdog);
  power_on(dir);
  std::vector<std::uint8_t> sent;
  board::sys().uart0.add_tx_listener([&](std::uint8_t b) { sent.push_back(b); });
  start_up_without_kernel();
  EXPECT_EQ(sent, std::vector<std::uint8_t>(4, DIN_HANDSHAKE_PROMPT));
  // Normal start message with the watchdog cause.
  EXPECT_EQ(v_din_EnvTypeMsg, HARI_ENV_INIT_ON_REQ);
  EXPECT_EQ(v_din_PowerOnCause, DIN_CAUSE_WATCHDOG);
  EXPECT_EQ(v_din_InitType, 2);
}

}  // namespace
