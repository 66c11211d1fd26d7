// Charger driver: the charge-pulse hardware timer.
#include "dbt_priv.h"

static constexpr uint32_t DBT_TIMER_CONTROL = 0xFFFF971F, DBT_TIMER_COUNTER = 0xFFFF970A,
                          DBT_TIMER_COMPARE = 0xFFFF9712, DBT_TIMER_ENABLE = 0xFFFF9702;

void dbt2_10SetTimer() {
  uint32_t v_Saved = mc_rtk_save_disable_all_int();
  hw_write8(DBT_TIMER_CONTROL, static_cast<uint8_t>((hw_read8(DBT_TIMER_CONTROL) & 0xFB) | 0x0B));
  hw_write16(DBT_TIMER_COMPARE, static_cast<uint16_t>(hw_read16(DBT_TIMER_COUNTER) + v_hee_PulseDuration * 250));
  hw_write16(DBT_TIMER_ENABLE, static_cast<uint16_t>(hw_read16(DBT_TIMER_ENABLE) | 0x0020));
  mc_rtk_restore_all_int(v_Saved);
}

void dbt2_11StopTimer() {
  uint32_t v_Saved = mc_rtk_save_disable_all_int();
  hw_write16(DBT_TIMER_ENABLE, static_cast<uint16_t>(hw_read16(DBT_TIMER_ENABLE) & ~0x0020));
  mc_rtk_restore_all_int(v_Saved);
}
