// Organiser calendar arithmetic, and the organiser's part in the clock. The organiser's own alarm
// cards are not built yet: after a date change there is nothing to reprogram.
#include "org.h"

#include "hcl.h"

// The weekday is the clock's calendar (hcl.h): the organiser's dates are the clock's.
u8 org_GetWhatDay(u16 vp_Year, u8 vp_Month, u8 vp_Day) { return hclk2_8GetWhatDay(vp_Year, vp_Month, vp_Day); }

void Org_ReloadAlarm() {}

void org0_0Start() { hcl_InstallAlarmReload(Org_ReloadAlarm); }

u8 org_GetDaysOneMonth(u16 vp_Year, u8 vp_Month) {
  static constexpr u8 k_Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (vp_Month < 1 || vp_Month > 12) return 0;
  const bool leap = (vp_Year % 4 == 0 && vp_Year % 100 != 0) || vp_Year % 400 == 0;
  return static_cast<u8>(k_Days[vp_Month - 1] + (vp_Month == 2 && leap ? 1 : 0));
}
