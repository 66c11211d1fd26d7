// Charger driver: mode selection by charger path (only the main charger acts).
#include "dbt_priv.h"

void dbt1_01SetChargeMode(uint8_t v_Path, uint8_t v_SubPath) {
  if (dbt_MainCharger(v_Path, v_SubPath)) dbt3_01SetChargeModeCCCVMain();
}

void dbt1_04StopChargeInCharge(uint8_t v_Path, uint8_t v_SubPath) {
  if (!dbt_MainCharger(v_Path, v_SubPath)) return;
  hbat_Trace("dbt3_06StopChargeInChargeDualMain");
  heci1_9ModifyBitRegister(DBT_SEMAPHORE, DBT_PROCESS, DBT_REG_CHARGE_CONTROL, 0x01, 0);
}

void dbt1_06SetTrickleChargeMode(uint8_t v_Path, uint8_t v_SubPath) {
  if (!dbt_MainCharger(v_Path, v_SubPath)) return;
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, 0x01);
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, static_cast<uint8_t>(dbt_ReadReg(DBT_REG_CHARGE_CONTROL) | 0x08));
  dbt_WriteReg(DBT_REG_CHARGE_PARAM, 0x5E);
}

void dbt1_16GetIntRawDataInCharge(uint8_t v_Path, uint8_t v_SubPath) {
  if (!dbt_MainCharger(v_Path, v_SubPath)) return;
  dbt_WriteReg(DBT_REG_CHARGE_CONTROL, 0x01);
  uint8_t v_Control = static_cast<uint8_t>((dbt_ReadReg(DBT_REG_CHARGE_CONTROL) | 0x04) & ~0x60);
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
