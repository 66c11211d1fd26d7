// Charger driver: constant-current / constant-voltage charge of the main charger.
#include "basictypes.h"
#include "dbt_priv.h"

// Writes 0x01 first, then builds on the value read back: 0x01 becomes 0x0D, with bit 0x40 forced
// to 0. The end-of-charge interrupt is registered last, when the charge parameter is already
// written.
void dbt3_01SetChargeModeCCCVMain() {
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, 0x01);
  u8 v_Control = static_cast<u8>((dbt_ReadReg(DBT_REG_CHARGE_CONTROL) | 0x0C) & ~0x40);
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, v_Control);
  dbt_WriteReg(DBT_REG_CHARGE_PARAM, 0x52);
  dbt3_14RegisterCCCVInterrupt();
}

// End-of-charge current: runs in HECI's task and only posts to the battery manager.
void hbt4_20CCCVInterruprTreatment() { hbat_PostChargeCurrentInt(); }

// The source is disabled while its function is replaced, so the interrupt is not enabled during
// the change. This lets every charge start repeat the registration.
void dbt3_14RegisterCCCVInterrupt() {
  heci0_2DisableInterrupt(DBT_SEMAPHORE, DBT_PROCESS, DBT_END_OF_CHARGE_SOURCE);
  heci0_30SetInterruptFunction(DBT_SEMAPHORE, DBT_PROCESS, DBT_END_OF_CHARGE_SOURCE, hbt4_20CCCVInterruprTreatment);
  heci0_1EnableInterrupt(DBT_SEMAPHORE, DBT_PROCESS, DBT_END_OF_CHARGE_SOURCE);
}

void dbt3_02SetChargeModeCCCVUSBSingle() {}
void dbt3_03SetChargeModeCCCVUSBDual() {}
void dbt3_04SetCURRAT1Register() {}
void dbt3_05SetCURRAT2Register() {}
void dbt3_09SetStopChargeInDischarge() {}
void dbt3_10DisableVMAXInterrupt() {}
void dbt3_11CheckThermalLimit() {}
void dbt3_12SetTrickleCurrentRate() {}
void dbt3_13ILimitCurrentStatus() {}
