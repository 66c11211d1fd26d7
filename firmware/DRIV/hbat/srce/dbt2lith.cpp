// Charger driver: the charge-pulse hardware timer.
#include "basictypes.h"
#include "dbt_priv.h"

static constexpr u32 DBT_TIMER_CONTROL = 0xFFFF971F, DBT_TIMER_COUNTER = 0xFFFF970A, DBT_TIMER_COMPARE = 0xFFFF9712,
                     DBT_TIMER_ENABLE = 0xFFFF9702;

void dbt2_10SetTimer() {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  hw_write8(DBT_TIMER_CONTROL, static_cast<u8>((hw_read8(DBT_TIMER_CONTROL) & 0xFB) | 0x0B));
  // The deadline is relative to the running counter and wraps at 16 bits: counter 0xFF00 with a
  // pulse duration of 2 adds 500 and gives 0x00F4.
  hw_write16(DBT_TIMER_COMPARE, static_cast<u16>(hw_read16(DBT_TIMER_COUNTER) + v_hee_PulseDuration * 250));
  // Enabled last, once the compare value holds the new deadline.
  hw_write16(DBT_TIMER_ENABLE, static_cast<u16>(hw_read16(DBT_TIMER_ENABLE) | 0x0020));
  mc_rtk_restore_all_int(v_Saved);
}

// Drops just the enable bit; the control and compare registers keep their values.
void dbt2_11StopTimer() {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  hw_write16(DBT_TIMER_ENABLE, static_cast<u16>(hw_read16(DBT_TIMER_ENABLE) & ~0x0020));
  mc_rtk_restore_all_int(v_Saved);
}
