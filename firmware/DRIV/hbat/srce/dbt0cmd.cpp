// Charger driver: PMU charge enable, baseband charge lines, comparator, burst monitor.
#include "basictypes.h"
#include "dbt_priv.h"

// Raised to 1 by dbt0_11SetBVMCRegister just before it writes the BVMC register.
u8 v_hbat_DeactivateSwitchOffinBurst;

void dbt0_04SetPMUStopCharge() { heci1_9ModifyBitRegister(DBT_SEMAPHORE, DBT_PROCESS, DBT_REG_CHARGE_PARAM, 0x80, 0); }

void dbt0_05SetPMUCharge() {
  hbat_Trace("dbt0_05SetPMUCharge");
  heci1_9ModifyBitRegister(DBT_SEMAPHORE, DBT_PROCESS, DBT_REG_CHARGE_PARAM, 0x80, 1);
}

// Interrupts stay masked from the read to the write, so a change made to the port by an interrupt
// routine is not overwritten with the old value. Clearing comes after setting: a bit present in
// both masks ends at 0.
static void dbt0_20ChargeLines(u16 v_Set, u16 v_Clear) {
  u32 v_Saved = mc_rtk_save_disable_int();
  u16 v_Port = hw_read16(DBT_CHARGE_PORT);
  hw_write16(DBT_CHARGE_PORT, static_cast<u16>((v_Port | v_Set) & ~v_Clear));
  mc_rtk_restore_int(v_Saved);
}

void dbt0_01SetPreChargeMode() { dbt0_20ChargeLines(0x0010, 0x0002); }
void dbt0_02SetFullChargeMode() { dbt0_20ChargeLines(0x0010, 0x0002); }
// Keeps 0x0010 set like the two charge modes, but raises 0x0002, the bit they clear.
void dbt0_03SetStopChargeMode() { dbt0_20ChargeLines(0x0012, 0); }

bool dbt0_06ComparatorState() {
  hw_write16(DBT_COMPARATOR_ENABLE, static_cast<u16>(hw_read16(DBT_COMPARATOR_ENABLE) & ~0x0400));
  return (hw_read16(DBT_COMPARATOR_PORT) & 0x0400) != 0;
}

// The three bits kept are not shifted down: a raw 0xFF gives 0x0E.
u8 dbt0_10ReadBVMCRegister() { return static_cast<u8>(dbt_ReadReg(DBT_REG_BVMC) & 0x0E); }

void dbt0_11SetBVMCRegister() {
  v_hbat_DeactivateSwitchOffinBurst = 1;
  dbt_WriteReg(DBT_REG_BVMC, 0x02);
}

void dbt0_00SetStopInDisChargeMode() {}
void dbt0_07SetPMUParameter() {}
