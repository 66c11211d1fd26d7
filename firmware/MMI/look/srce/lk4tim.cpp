// The user-interface engine's running-timer tick and the start-up data it
// shares with the system services.
#include "basictypes.h"
#include "lk4tim.h"

#include "dinhw.h"
#include "dintypes.h"
#include "rtkgener.h"
#include "hw.h"

u8 v_MMI_InitCause;
DIN_RESET_RAM u8 dbgYear;
DIN_RESET_RAM u8 dbgMonth;
DIN_RESET_RAM u8 dbgDay;
DIN_RESET_RAM u8 dbgHour;
DIN_RESET_RAM u8 dbgMin;
u32 v_lk4_TimerAccumulator;
u32 v_lk4_RunningTimerUnits;
bool v_lk4_TimedApplicationActive;

namespace {
constexpr u32 LK4_TICK_STEP = 4000;
constexpr u32 LK4_UNIT = 1000000;
constexpr u16 LK4_COMPARE_STEP = 1000;
}  // namespace

void lk4_13TimerInterrupt() {
  v_lk4_TimerAccumulator += LK4_TICK_STEP;
  if (v_lk4_TimerAccumulator >= LK4_UNIT) {
    v_lk4_TimerAccumulator -= LK4_UNIT;
    if (v_lk4_TimedApplicationActive) {
      ++v_lk4_RunningTimerUnits;
    } else {
      // No timed application: the global timer stops (channel interrupt off).
      u16 ctrl = hw_read16(DIN_TIMER1 + DIN_TIMER_CTRL);
      hw_write16(DIN_TIMER1 + DIN_TIMER_CTRL, static_cast<u16>(ctrl & ~DIN_TIMER_CH0));
    }
  }
  t_RtkStatusWord v_Saved = mc_rtk_save_disable_int();
  hw_write16(DIN_TIMER1 + DIN_TIMER_STAT, static_cast<u16>(0xFFFF & ~DIN_TIMER_CH0));
  u16 v_Compare = hw_read16(DIN_TIMER1 + a_din_TimerCompare[0]);
  hw_write16(DIN_TIMER1 + a_din_TimerCompare[0], static_cast<u16>(v_Compare + LK4_COMPARE_STEP));
  mc_rtk_restore_int(v_Saved);
}
