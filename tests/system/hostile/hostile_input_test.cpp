// Hostile input on the handset's outside ports, each case against the whole
// handset from the reset vector in simulated time: command frames on the
// trace port and stray bytes on UART0 before the start-mode prompt. None may
// restart the handset or select a start the PC did not ask for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din1exce.h"
#include "din3def.h"
#include "henif.h"
#include "kidtra.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "tra.h"
#include "tracecodec/command.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint32_t> g_reports;  // non-blocking codes, in order

// A blocking error would restart the handset: the case fails at once, naming it.
void no_blocking_error(std::uint32_t code) {
  std::fprintf(stderr, "blocking error 0x%08X: the handset would restart\n", static_cast<unsigned>(code));
  std::fflush(nullptr);
  std::_Exit(1);
}

void record(std::uint8_t type, std::uint32_t code) {
  if (type != DIN_BLOCKING_ERROR) g_reports.push_back(code);
}

// A powered board whose handset may not stop on a blocking error; no report heard yet.
board::Board& guarded_board() {
  g_reports.clear();
  board::sys().power_on({});
  p_din3_BlockingStop = no_blocking_error;
  return board::the_board();
}

// A trace command frame whose kernel message names `receiver` (instance byte
// high, process byte low, as the wire carries it), from a PC tool (0x003F).
Bytes frame_to(std::uint16_t receiver, std::uint16_t op) {
  return tracecodec::command_frame(tracecodec::kernel_message(op, {}, receiver));
}

// The frame of the report, byte for byte: aa 02 00 08 | 00 08 00 3f 01 3b 3b 90 | a8.
const Bytes kReportedFrame = {0xAA, 0x02, 0x00, 0x08, 0x00, 0x08, 0x00, 0x3F, 0x01, 0x3B, 0x3B, 0x90, 0xA8};

struct Hostile {
  const char* name;
  std::function<void(board::Board&)> inject;  // scheduled before the run
  std::vector<std::uint32_t> reports;         // non-blocking codes expected, in order
};
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

void trace_at(board::Board& b, unsigned ms, Bytes bytes) {
  b.events.at(board::from_ms(ms), [&b, bytes] { b.uart1.feed(bytes); });
}
void uart0_now(const Bytes& bytes) { board::sys().uart0.feed(bytes); }

std::vector<std::uint32_t> times(std::size_t n, std::uint32_t code) { return std::vector<std::uint32_t>(n, code); }

const Hostile kCases[] = {
    // Trace port: the receiver word is checked whole.
    {"trace_reported_frame", [](board::Board& b) { trace_at(b, 300, kReportedFrame); }, {KIDTRA_ERR_UNKNOWN_PROCESS}},
    {"trace_instance_01",
     [](board::Board& b) { trace_at(b, 300, frame_to(0x013B, 0x3B90)); },
     {KIDTRA_ERR_UNKNOWN_PROCESS}},
    {"trace_instance_ff",
     [](board::Board& b) { trace_at(b, 300, frame_to(0xFF3B, 0x3B90)); },
     {KIDTRA_ERR_UNKNOWN_PROCESS}},
    {"trace_instance_80",
     [](board::Board& b) { trace_at(b, 300, frame_to(0x803B, 0x3B90)); },
     {KIDTRA_ERR_UNKNOWN_PROCESS}},
    {"trace_instance_on_other_process",
     [](board::Board& b) { trace_at(b, 300, frame_to(0x010A, 0x1234)); },
     {KIDTRA_ERR_UNKNOWN_PROCESS}},
    // 21 frames were 21 watchdog resets: the end of a run.
    {"trace_21_frames",
     [](board::Board& b) {
       for (unsigned i = 0; i < 21; ++i) trace_at(b, 300 + 10 * i, frame_to(0xFF3B, 0x3B90));
     },
     times(21, KIDTRA_ERR_UNKNOWN_PROCESS)},
    // UART0 before the first prompt: no answer, whatever the bytes.
    {"uart0_customer_byte_stream", [](board::Board&) { uart0_now(Bytes(8, 0xB0)); }, {}},
    {"uart0_long_garbage", [](board::Board&) { uart0_now(Bytes(40, 'O')); }, {}},
    {"uart0_mixed_start_bytes",
     [](board::Board&) {
       uart0_now({'O', 'X', 'Y', 'Z', 0xCB, 0xB0, 'O', 'X', 'Y', 0xB0});
     },
     {}},
};

void link_on_at_start_end(std::uint8_t process, t_RtkObject* obj) {
  if (process == PROCESS_ACC && obj->v_TypeOfObj == RTK_OBJ_MESSAGE &&
      obj->u_ReceivedObj.p_Message->v_OperationType == MOBI_ENV_START_IND)
    kidTra00_ParameterStoreRead(0);
}
t_plh_Observer g_link_on{link_on_at_start_end, nullptr};

class HostileInput : public testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, NeitherRestartsNorChangesTheStart) {
  const Hostile& c = GetParam();
  board::Board& b = guarded_board();
  p_din3_ReportHook = record;
  // A blank flash holds the trace switch off: the link is turned on when the
  // start sequence ends at the access process, as a stored switch would.
  plh_stub_AddObserver(&g_link_on);
  c.inject(b);
  // A good command after it all: the link still serves the PC.
  std::string err;
  auto good = tracecodec::build_command("sys-on MMI 1 0", &err);
  ASSERT_TRUE(good) << err;
  trace_at(b, 750, tracecodec::command_frame(*good));
  b.cpu.set_run_limit(b.events.now() + board::from_ms(1000));
  b.frame_timer.start();
  din0_00Startup();  // returns when the run limit halts the processor

  std::vector<std::uint32_t> refusals;
  for (std::uint32_t code : g_reports)
    if ((code >> 8) == 0x010707) refusals.push_back(code);
  EXPECT_EQ(refusals, c.reports);
  EXPECT_FALSE(v_din3_Stopped);
  // The normal start: no test-tool flag, the normal start message, no customer loop.
  EXPECT_EQ(v_din_InitStatus, 0);
  EXPECT_EQ(s_din_InitStatus & (DIN_TAT_IN_PROGRESS | DIN_SSITT_IN_PROGRESS), 0u);
  EXPECT_EQ(v_din_KernelStartMode, DIN_KERNEL_START_NORMAL);
  EXPECT_EQ(p_tatmain_BackgroundLoop, din0_5NullProcedure);
  EXPECT_EQ(a_tra0_TCTList[51].v_Flags, 0x81) << "the good command was served";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

// Bytes on the trace port while the handset sleeps deeply (a PC tool sending
// at its own pace, long after the start): each burst wakes the processor
// through the receive DMA's interrupt, and the background task restarts the
// watchdog on its way back to sleep. None of it may end in a watchdog reset
// (the board's default reset action would end this program with code 3).
struct Asleep {
  const char* name;
  board::Cycles every;  // one burst each period, from 2 s on
  Bytes (*burst)(std::mt19937&);
};
void PrintTo(const Asleep& c, std::ostream* os) { *os << c.name; }

const Asleep kAsleep[] = {
    {"version_command_each_4s", board::from_s(4),
     [](std::mt19937&) { return Bytes{0xAA, 0x02, 0x00, 0x08, 0x00, 0x08, 0x00, 0x3F, 0x00, 0x3B, 0x3B, 0x90, 0xA9}; }},
    {"64_zero_bytes_each_second", board::from_s(1), [](std::mt19937&) { return Bytes(64, 0); }},
    {"512_random_bytes_each_100ms", board::from_ms(100),
     [](std::mt19937& g) {
       Bytes b(512);
       for (auto& x : b) x = static_cast<std::uint8_t>(g());
       return b;
     }},
};

class TraceWhileAsleep : public testing::TestWithParam<Asleep> {};

TEST_P(TraceWhileAsleep, NoWatchdogReset) {
  const Asleep& c = GetParam();
  board::Board& b = guarded_board();
  constexpr board::Cycles kRun = board::from_s(20);
  static std::mt19937 rng(96);
  static const Asleep* current = nullptr;
  current = &c;
  static std::function<void()> next;
  next = [&b] {
    b.uart1.feed(current->burst(rng));
    b.events.after(current->every, next);
  };
  b.events.at(board::from_s(2), next);
  b.cpu.set_run_limit(b.events.now() + kRun);
  b.frame_timer.start();
  din0_00Startup();  // returns when the run limit halts the processor
  EXPECT_GE(b.events.now(), kRun);
  EXPECT_FALSE(v_din3_Stopped);
  EXPECT_GT(board::sys().sleep_timer.wake_ups(), 1u) << "the handset slept and the bursts woke it";
  EXPECT_GT(board::sys().reset_power.kicks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, TraceWhileAsleep, testing::ValuesIn(kAsleep),
                         [](const testing::TestParamInfo<Asleep>& i) { return std::string(i.param.name); });

}  // namespace
