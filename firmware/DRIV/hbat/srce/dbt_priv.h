/*
 * Wraps one-byte HECI register reads and writes under a fixed semaphore and process pair, and
 * recognises the main charger as path 0, sub-path 0.
 */
#pragma once
#include "basictypes.h"
#include "dbt.h"
#include "heci.h"
#include "hbat_sys.h"

inline constexpr u8 DBT_SEMAPHORE = 50, DBT_PROCESS = 58;

inline void dbt_WriteReg(u8 v_Register, u8 v_Value) {
  heci1_6WriteRegister(DBT_SEMAPHORE, DBT_PROCESS, v_Register, &v_Value, 1);
}
inline u8 dbt_ReadReg(u8 v_Register) {
  u8 v_Value = 0;
  heci1_5ReadRegister(DBT_SEMAPHORE, DBT_PROCESS, v_Register, &v_Value, 1);
  return v_Value;
}
inline bool dbt_MainCharger(u8 v_Path, u8 v_SubPath) { return v_Path == 0 && v_SubPath == 0; }
