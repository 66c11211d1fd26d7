// ENV's interrupt functions: run in the PMU process's task, so they reach the
// PMU on the direct path (a synchronous request would block HECI on itself).
#include "basictypes.h"
#include "dinhw.h"
#include "hen_priv.h"

static void hen0_1ClearAlarmWakeUpAndTell() {
  u32 v_Saved = mc_rtk_save_disable_int();
  s_env_MobileState.v_Flags = static_cast<u8>(s_env_MobileState.v_Flags & ~ENV_ALARM_WAKEUP);
  mc_rtk_restore_int(v_Saved);
  hen_Send(HEN_PROC, HEN_PROC, HARI_ENV_ONKEY_IND, nullptr, 0);
}

void hen0_3IndicateOnkeyPressed() { hen0_1ClearAlarmWakeUpAndTell(); }

void hen0_5Onkey_1s_Interrupt() { hen0_1ClearAlarmWakeUpAndTell(); }

void hen0_8LowBat_Interrupt() {
  u8 v_Control = 0;
  (void)heci1_2ReadAccess(HECI_REG_CONTROL, &v_Control, 1);
  u8 v_Value = static_cast<u8>(v_Control | 0x02);
  (void)heci1_3WriteAccess(HECI_REG_CONTROL, &v_Value, 1);
  v_Value = static_cast<u8>(v_Control & ~0x02);
  (void)heci1_3WriteAccess(HECI_REG_CONTROL, &v_Value, 1);
  hw_write8(DIN_PMU_LINE_ACK, DIN_PMU_LINE_ACK_VALUE);
  din3_0GeneralDefense(DIN_NON_BLOCKING, HEN_ERR_LOW_BATTERY | ((v_hbat_CurrentVoltage1 + 81) & 0xFF));
}
