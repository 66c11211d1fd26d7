// The idle handset from the reset vector sleeps: with nothing to do, task 0
// stops the processor for as many frames as the kernel timers, layer 1's
// allowance and the maximum allow, the clock jumps to the wake-up, and the
// kernel timers catch up so that kernel time keeps pace with real time.
// A forbid bit keeps it awake; a key press ends a sleep at once.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "dpw0sleep.h"
#include "look_watch.h"
#include "plh_stub.h"
#include "rtkgener.h"

namespace {

// The start is over when the access process, which has found no card, has asked the network
// supervisor for limited service: the supervisor tells the applications that the registration
// starts (the user interface is one of them; it runs as itself, watched as the placeholders are).
constexpr std::uint8_t MMI = 51;
constexpr std::uint16_t APPI_NET_REGISTRATION_START_IND = 0x2C1B;
bool g_started = false;
std::uint32_t g_extra_forbid = 0;
board::Cycles g_start_time = 0;
std::uint32_t g_start_ticks = 0;

void on_start(std::uint8_t process, t_RtkObject* obj) {
  if (g_started || process != MMI || obj->v_TypeOfObj != RTK_OBJ_MESSAGE ||
      obj->u_ReceivedObj.p_Message->v_OperationType != APPI_NET_REGISTRATION_START_IND)
    return;
  g_started = true;
  g_start_time = board::the_board().events.now();
  g_start_ticks = v_Rtk_TickCounter;
  v_dpw_SleepBitField |= g_extra_forbid;
}
t_plh_Observer g_start_watch{on_start, nullptr};

// Boots and runs `seconds` of simulated time, with no card in the slot, the start not yet seen
// and no forbid bit of the test's own but `extra_forbid`. Every
// sleep-forbid bit is its owner's (the run clears none): the SIM driver's is
// released once the driver finds no card. (Camped standby with a card, whose
// clock the SIM access process stops, is standby_test.cpp's.)
void boot_and_idle(double seconds, std::uint32_t extra_forbid = 0) {
  g_started = false;
  g_extra_forbid = extra_forbid;
  board::Board& b = board::the_board();
  board::sys().power_on({});
  plh_stub_AddObserver(&g_start_watch);
  look_watch::attach();
  b.cpu.set_run_limit(static_cast<board::Cycles>(seconds * board::kCyclesPerSecond));
  b.frame_timer.start();
  din0_00Startup();
  plh_stub_RemoveObserver(&g_start_watch);
}

TEST(IdleSleep, TheIdleHandsetSleepsAndKernelTimeKeepsPace) {
  boot_and_idle(600);
  ASSERT_TRUE(g_started);
  const board::SleepTimer& st = board::sys().sleep_timer;
  const board::Cycles idle = board::the_board().events.now() - g_start_time;
  // Without a card the handset still looks for a cell for emergency calls (limited service):
  // its searches keep it awake about a tenth of the time.
  EXPECT_GT(static_cast<double>(st.time_asleep()), 0.85 * static_cast<double>(idle)) << "asleep most of the time";
  // The longest sleep is 2,000 frames (9.2 s): at least one wake-up per maximum.
  EXPECT_GE(st.wake_ups(), idle / (2000 * board::kCyclesPerFrame));
  EXPECT_EQ(st.wake_ups(), v_dpw_NumberSleepEntries);
  // The slot is empty: the SIM driver found no card and released its bit itself.
  EXPECT_EQ(board::the_board().sim.card(), nullptr);
  EXPECT_EQ(v_dpw_SleepBitField & DPW_SLEEP_SIM, 0u);
  // Every frame is either signalled or slept: none lost, none counted twice.
  EXPECT_EQ(board::the_board().frame_timer.frames() + v_dpw_SleptTimeNew,
            board::the_board().events.now() / board::kCyclesPerFrame);
  // A kernel tick is two frames: the ticks counted across the sleeps keep pace
  // with the time (the kernel counts one more tick when it expires a timer that
  // fell due during a sleep, at most one per sleep).
  const std::uint32_t frames_at_start = static_cast<std::uint32_t>(g_start_time / board::kCyclesPerFrame);
  const std::uint32_t frames_idle =
      static_cast<std::uint32_t>(board::the_board().events.now() / board::kCyclesPerFrame) - frames_at_start;
  const std::uint32_t ticks = v_Rtk_TickCounter - g_start_ticks;
  EXPECT_GE(ticks + 1, frames_idle / 2);
  EXPECT_LE(ticks, frames_idle / 2 + 1 + st.wake_ups());
}

TEST(IdleSleep, AForbidBitKeepsTheHandsetAwake) {
  boot_and_idle(60, DPW_SLEEP_UART_USED);  // the serial port in use
  ASSERT_TRUE(g_started);
  EXPECT_EQ(board::sys().sleep_timer.wake_ups(), 0u);
  EXPECT_EQ(board::sys().sleep_timer.time_asleep(), 0u);
}

}  // namespace
