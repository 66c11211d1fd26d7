// Charger driver: mode selection by charger path (only the main charger acts).
#include "basictypes.h"
#include "dbt_priv.h"

// A pair other than path 0, sub-path 0 returns with the registers untouched.
void dbt1_01SetChargeMode(u8 v_Path, u8 v_SubPath) {
  if (dbt_MainCharger(v_Path, v_SubPath)) dbt3_01SetChargeModeCCCVMain();
}

void dbt1_04StopChargeInCharge(u8 v_Path, u8 v_SubPath) {
  if (!dbt_MainCharger(v_Path, v_SubPath)) return;
  // The traced name differs from the function's own, so look for this text when following a charge
  // stop in the traces.
  hbat_Trace("dbt3_06StopChargeInChargeDualMain");
  heci1_9ModifyBitRegister(DBT_SEMAPHORE, DBT_PROCESS, DBT_REG_CHARGE_CONTROL, 0x01, 0);
}

void dbt1_06SetTrickleChargeMode(u8 v_Path, u8 v_SubPath) {
  if (!dbt_MainCharger(v_Path, v_SubPath)) return;
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, 0x01);
  // Adds to the 0x01 just written by reading the register back: if it reads 0x01, 0x09 is written.
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, static_cast<u8>(dbt_ReadReg(DBT_REG_CHARGE_CONTROL) | 0x08));
  dbt_WriteReg(DBT_REG_CHARGE_PARAM, 0x5E);
}

void dbt1_16GetIntRawDataInCharge(u8 v_Path, u8 v_SubPath) {
  if (!dbt_MainCharger(v_Path, v_SubPath)) return;
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, 0x01);
  // Bit 0x04 is added and bits 0x60 are dropped from what the register reads back: 0x01 becomes
  // 0x05, and 0x61 also becomes 0x05.
  u8 v_Control = static_cast<u8>((dbt_ReadReg(DBT_REG_CHARGE_CONTROL) | 0x04) & ~0x60);
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, v_Control);
  dbt_WriteReg(DBT_REG_CHARGE_PARAM, 0x72);
}

void dbt1_02SetChargeHighCurrent() {}
void dbt1_03SetChargeLowCurrent() {}
void dbt1_05StopChargeInDischarge() {}
void dbt1_10ReadBVMCRegister() {}
void dbt1_11SetBVMCRegister() {}
void dbt1_12ReadChargeCNFState() {}
void dbt1_13WriteChargeCNF() {}
void dbt1_14ResetChargeCNF() {}
