// The whole handset from the reset vector across a switch-off: an alarm set in
// the first life stays in the parameter store and in the unit's alarm counter;
// the unit switches the handset on when the alarm is reached, the start cause
// is the alarm's and the alarm event reaches the user interface at the first
// check.
#include <gtest/gtest.h>

#include <cstring>

#include "acc_start_watch.h"
#include "din_harness.h"
#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din1frame.h"
#include "hcl.h"
#include "look_watch.h"
#include "plh.h"
#include "plh_stub.h"
#include "acc_start_watch.h"

namespace {

constexpr std::uint8_t MMI = 51, CLK = 33;
constexpr std::uint16_t MOBI_ENV_START_IND = 0x0A0D;
constexpr int kExitNoAlarm = 50;

void send(std::uint8_t from, std::uint8_t to, std::uint16_t type, const void* body, std::uint16_t len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<std::uint16_t>(sizeof(t_MsgHeader) + len)));
  if (len) std::memcpy(m + 1, body, len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, to), type, m);
}

// Runs `action` once at interrupt level in the first frame interrupt from time `ms` on. Layer 1
// installs its own frame handler when the handset looks for a cell, so the wrapper is put back
// every millisecond until it has run.
t_din_Handler g_saved_frame = nullptr;
void (*g_once)() = nullptr;
void once_in_frame() {
  p_din_AddressFrameInt = g_saved_frame;
  void (*action)() = g_once;
  g_once = nullptr;
  action();
  if (g_saved_frame) g_saved_frame();
}
void arm_frame() {
  if (g_once == nullptr) return;
  if (p_din_AddressFrameInt != once_in_frame) {
    g_saved_frame = p_din_AddressFrameInt;
    p_din_AddressFrameInt = once_in_frame;
  }
  board::the_board().events.at(board::the_board().events.now() + board::from_ms(1), arm_frame);
}
void at_interrupt(unsigned ms, void (*action)()) {
  board::the_board().events.at(board::from_ms(ms), [action] {
    g_once = action;
    arm_frame();
  });
}

void run(unsigned ms) {
  acc_watch::install();
  board::Board& b = board::the_board();
  look_watch::attach();  // what the user interface receives, in the placeholders' record
  b.cpu.set_run_limit(b.events.now() + board::from_ms(ms));
  b.frame_timer.start();
  din0_00Startup();
}

std::size_t received(std::uint8_t process, std::uint16_t type) {
  std::size_t n = 0;
  std::uint32_t first = v_plh_LogCount > PLH_LOG_SIZE ? v_plh_LogCount - PLH_LOG_SIZE : 0;
  for (std::uint32_t i = first; i < v_plh_LogCount; ++i) {
    const t_plh_Record& r = a_plh_Log[i % PLH_LOG_SIZE];
    n += r.v_Process == process && r.v_Kind == RTK_OBJ_MESSAGE && r.v_OperationType == type;
  }
  return n;
}

// First life: the user sets the date and an alarm for five minutes later (in
// the user interface's task, as the organiser does), then the handset is off.
void organiser(std::uint8_t process, t_RtkObject* obj) {
  if (process != MMI || obj->v_TypeOfObj != RTK_OBJ_MESSAGE ||
      obj->u_ReceivedObj.p_Message->v_OperationType != MOBI_CLK_TIME_DATE_SETUP_CNF)
    return;
  RTC_Alarm_t a{};
  a.date = {{}, 2026, 12, 17, 4, 0, 0};
  a.time.hrs = 22;
  a.time.mins = 5;
  a.enable = 1;
  a.mode = 3;
  RTC_AddAlarm(&a);
  send(MMI, CLK, RTC_CURCLK_REQ, nullptr, 0);
}

TEST(AlarmPowerOn, AlarmSetBeforeTheSwitchOffStartsTheHandsetAndArrives) {
  auto dir = din_test::fresh_dir("alarm");
  int code = din_test::in_child([&] {
    din_test::power_on(dir);
    static t_plh_Observer observer{organiser, nullptr};
    plh_stub_AddObserver(&observer);
    at_interrupt(1500, [] {
      t_clk_TimeDateSetupReq r{gda_MakeDate(2026, 12, 17, 22, 0), {}};
      send(MMI, CLK, MOBI_CLK_TIME_DATE_SETUP_REQ, &r, sizeof(r));
      send(MMI, CLK, RTC_INIT_REQ, nullptr, 0);
    });
    // Switched off once the parameter store has written the alarm.
    board::the_board().events.at(board::from_ms(4000), [] {
      board::Pmu& pmu = board::sys().pmu;
      // 2026-12-17 22:05:00 must be in the alarm counter; otherwise the child says so by its code.
      if (pmu.alarm_seconds() != 629'935'500u) std::_Exit(kExitNoAlarm);
      pmu.on_start(false);
      pmu.on_write(0x03);
      pmu.on_write(0x11);
    });
    run(6000);
  });
  ASSERT_EQ(code, din_test::kExitPowerOff);

  // Second life: the unit switched the handset on at the alarm.
  din_test::power_on(dir, board::PowerOnOptions::Cause::kWakeUp);
  EXPECT_EQ(board::sys().pmu.rtc_seconds(), 629'935'500u);
  at_interrupt(1500, [] { send(MMI, CLK, RTC_INIT_REQ, nullptr, 0); });  // the organiser's start
  run(2500);
  EXPECT_EQ(v_din_PowerOnCause, DIN_CAUSE_WAKEUP);
  const auto starts = acc_watch::received(MOBI_ENV_START_IND);
  ASSERT_FALSE(starts.empty());
  for (const auto& r : starts) EXPECT_EQ(r.a_Body[0], 0x41) << "alarm start cause";
  EXPECT_EQ(received(MMI, MOBI_CLK_ALARM_EVENT_IND), 1u) << "the alarm event at the first check";
  std::filesystem::remove_all(dir);
}

}  // namespace
