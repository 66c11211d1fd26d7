#pragma once
#include "dbt.h"
#include "dpcpmu.h"
#include "heci.h"
#include "hbat_sys.h"

inline constexpr uint8_t DBT_SEMAPHORE = 50, DBT_PROCESS = 58;

inline void dbt_WriteReg(uint8_t v_Register, uint8_t v_Value) {
  heci1_6WriteRegister(DBT_SEMAPHORE, DBT_PROCESS, v_Register, &v_Value, 1);
}
inline uint8_t dbt_ReadReg(uint8_t v_Register) {
  uint8_t v_Value = 0;
  heci1_5ReadRegister(DBT_SEMAPHORE, DBT_PROCESS, v_Register, &v_Value, 1);
  return v_Value;
}
inline bool dbt_MainCharger(uint8_t v_Path, uint8_t v_SubPath) { return v_Path == 0 && v_SubPath == 0; }
