// The user-interface engine's global tick and the start-up data it shares
// with the system services.
#include "lk4tim.h"

#include "basictypes.h"
#include "lk1appdata.h"
#include "org.h"
#include "dinhw.h"
#include "dintypes.h"
#include "hw.h"
#include "lk0trace.h"
#include "lk4disp.h"
#include "rtkgener.h"

// Counts running time in seconds and microseconds from the compare event of timer channel 0.
// Starting zeroes both counters and arms the first compare; each interrupt adds one tick and arms
// the next. Reads work out other units from the two counters.
DIN_RESET_RAM u8 dbgYear;
DIN_RESET_RAM u8 dbgMonth;
DIN_RESET_RAM u8 dbgDay;
DIN_RESET_RAM u8 dbgHour;
DIN_RESET_RAM u8 dbgMin;
u32 v_Global_sec, v_Global_microsec;

namespace {
constexpr u32 kTickMicroseconds = 4000, kSecond = 1000000;
constexpr u16 kCompareStep = 1000;
constexpr u16 kTickTraceClass = 71;

// The compare event of channel 0: its event byte bit (written 0 clears, the
// others written 1 keep) and its status bit, which holds the interrupt line.
void ClearEvent() {
  hw_write8(DIN_TIMER1 + DIN_TIMER_EVENT, static_cast<u8>(0xFF & ~DIN_TIMER_EVENT_CH0));
  hw_write16(DIN_TIMER1 + DIN_TIMER_STAT, static_cast<u16>(0xFFFF & ~DIN_TIMER_CH0));
}
void AddToCompare(u16 from) {
  const t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  hw_write16(DIN_TIMER1 + a_din_TimerCompare[0], static_cast<u16>(from + kCompareStep));
  mc_rtk_restore_all_int(w);
}
}  // namespace

void lk_StartGlobalTimer() {
  v_Global_sec = v_Global_microsec = 0;
  // An event left from an earlier run is cleared before the channel is enabled, so that it does
  // not count as a tick.
  ClearEvent();
  AddToCompare(hw_read16(DIN_TIMER1 + DIN_TIMER_CNT));
  hw_write16(DIN_TIMER1 + DIN_TIMER_CTRL, static_cast<u16>(hw_read16(DIN_TIMER1 + DIN_TIMER_CTRL) | DIN_TIMER_CH0));
}

void lk_StopGlobalTimer() {
  v_Global_sec = v_Global_microsec = 0;
  ClearEvent();
  hw_write16(DIN_TIMER1 + DIN_TIMER_CTRL, static_cast<u16>(hw_read16(DIN_TIMER1 + DIN_TIMER_CTRL) & ~DIN_TIMER_CH0));
  LK_TRACE(kTickTraceClass, "lk_StopGlobalTimer(STOP)");
}

void lk4_13TimerInterrupt() {
  v_Global_microsec += kTickMicroseconds;
  if (v_Global_microsec >= kSecond) {
    ++v_Global_sec;
    LK_TRACE(kTickTraceClass, "lk4_13TimerInterrupt(Running Timer)");
    // Looked at once a second: with fTimerOn clear, an nbStop of 0 or from 5 up ends the tick. The
    // stop clears the event itself, so returning here leaves none pending.
    if (!fTimerOn && (nbStop == 0 || nbStop >= 5)) {
      lk_StopGlobalTimer();
      return;
    }
    if (v_Global_sec == 0xFFFFFFFF) v_Global_sec = 0;
    v_Global_microsec -= kSecond;
  }
  ClearEvent();
  // Stepping from the previous compare value, not from the counter, keeps interrupt delay from
  // adding up.
  AddToCompare(hw_read16(DIN_TIMER1 + a_din_TimerCompare[0]));
}

// At 2 s and 504000 microseconds the units give 2, 25, 250, 2504 and 2504000. The 32-bit
// microsecond result wraps after about 4294 s.
u32 lk_GetGlobalTickCount(u8 type) {
  switch (type) {
    case GLOBALTICK_SEC:
      return v_Global_sec;
    case GLOBALTICK_100MILISEC:
      return v_Global_sec * 10 + v_Global_microsec / 100000;
    case GLOBALTICK_10MILISEC:
      return v_Global_sec * 100 + v_Global_microsec / 10000;
    case GLOBALTICK_MILISEC:
      return v_Global_sec * 1000 + v_Global_microsec / 1000;
    case GLOBALTICK_MICROSEC:
      return v_Global_sec * 1000000 + v_Global_microsec;
    default:
      return 0;
  }
}
