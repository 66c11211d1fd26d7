// Stand-in for the sim card handler and sim interface driver until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hsmc.h"

#include "dinhw.h"
#include "hw.h"
#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_hsmc_Off)
void hsmc0_00Init() { plh_CreateInstance(PROCESS_HSMC); }
// The card interface also carries the power-management unit's interrupt line.
// Without the driver, every interface event is taken as the unit's and passed
// on as the driver does: the fast interrupt arms compare channel 0 of timer 0
// two steps ahead, and the timer interrupt sets event 0 of the PMU process's
// task 22 (fast interrupts call no kernel service). So the on-key and the
// clock's minute and alarm reach the firmware.
namespace {
constexpr u32 DSMC_TIMER_MASK = 0x1F;  // 8-bit, bit 1: channel 0 event
bool v_dsmc_InterfaceEventPending = false;
}  // namespace
void dsmc0_0SIMStatInterrupt() {
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  v_dsmc_InterfaceEventPending = true;
  hw_write8(DIN_TIMER0 + DSMC_TIMER_MASK, static_cast<u8>(hw_read8(DIN_TIMER0 + DSMC_TIMER_MASK) & ~0x02));
  hw_write16(DIN_TIMER0 + 0x0E, static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CNT) + 2));
  hw_write16(DIN_TIMER0 + DIN_TIMER_CTRL, static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CTRL) | DIN_TIMER_CH0));
  mc_rtk_restore_int(w);
}
void dsmc0_1DMAStatInterrupt() {}
void dsmc0_2TimerInterrupt() {
  hw_write16(DIN_TIMER0 + DIN_TIMER_CTRL, static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CTRL) & ~DIN_TIMER_CH0));
  if (!v_dsmc_InterfaceEventPending) return;
  v_dsmc_InterfaceEventPending = false;
  RtkSetEvent(22, 0);
}
void dsmc1_14InitTaskNumber() {}
void dsmc1_15ExternalSimDeactivation() {}
void hsmc2_20InterfaceMuteError() {}
void hsmc2_21InterfaceEarlyError() {}
void hsmc2_22InterfaceExtractError() {}
void hsmc2_23InterfaceInsertError() {}
void hsmc2_24InterfaceVccerrError() {}
void hsmc2_25InterfaceSimReadyInd() {}
