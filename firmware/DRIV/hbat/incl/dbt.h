// Charger driver: programs the PMU's charger and the baseband charge lines.
// Runs in the battery manager's task (PMU pair 50 / 58).
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

// Initial state of the battery manager process.
extern const t_OperationDescriptor s_hbat_INIT[];

inline constexpr u16 HBAT_CHARGE_CURRENT_INT = 0x3AAB;
inline constexpr u8 DBT_REG_CHARGE_CONTROL = 0x24, DBT_REG_CHARGE_PARAM = 0x25, DBT_REG_BVMC = 0x1B;
inline constexpr u32 DBT_CHARGE_PORT = 0xFFFF9502;        // bit 4 charge path, bit 1 stop
inline constexpr u32 DBT_COMPARATOR_PORT = 0xFFFF840A;    // bit 10 comparator input
inline constexpr u32 DBT_COMPARATOR_ENABLE = 0xFFFF8406;  // bit 10 its interrupt enable
inline constexpr u32 DBT_END_OF_CHARGE_SOURCE = 0x4000;

extern u8 v_hbat_DeactivateSwitchOffinBurst;
// Battery state read by the environment manager.
extern u8 v_hbat_StateOfChargeLevel;
extern u32 v_hbat_CurrentVoltage1;
void hbat_PostChargeCurrentInt();
// The battery manager's application traces.
void hbat_Trace(const char* p_Text);

void dbt1_01SetChargeMode(u8 v_Path, u8 v_SubPath);
void dbt3_01SetChargeModeCCCVMain();
void dbt3_14RegisterCCCVInterrupt();
void hbt4_20CCCVInterruprTreatment();
void dbt1_04StopChargeInCharge(u8 v_Path, u8 v_SubPath);
void dbt1_06SetTrickleChargeMode(u8 v_Path, u8 v_SubPath);
void dbt1_16GetIntRawDataInCharge(u8 v_Path, u8 v_SubPath);
void dbt0_04SetPMUStopCharge();
void dbt0_05SetPMUCharge();
void dbt0_01SetPreChargeMode();
void dbt0_02SetFullChargeMode();
void dbt0_03SetStopChargeMode();
bool dbt0_06ComparatorState();
u8 dbt0_10ReadBVMCRegister();
void dbt0_11SetBVMCRegister();
void dbt2_10SetTimer();
void dbt2_11StopTimer();

// Operations that do nothing on this hardware.
void dbt0_00SetStopInDisChargeMode();
void dbt0_07SetPMUParameter();
void dbt1_02SetChargeHighCurrent();
void dbt1_03SetChargeLowCurrent();
void dbt1_05StopChargeInDischarge();
void dbt1_10ReadBVMCRegister();
void dbt1_11SetBVMCRegister();
void dbt1_12ReadChargeCNFState();
void dbt1_13WriteChargeCNF();
void dbt1_14ResetChargeCNF();
void dbt3_02SetChargeModeCCCVUSBSingle();
void dbt3_03SetChargeModeCCCVUSBDual();
void dbt3_04SetCURRAT1Register();
void dbt3_05SetCURRAT2Register();
void dbt3_09SetStopChargeInDischarge();
void dbt3_10DisableVMAXInterrupt();
void dbt3_11CheckThermalLimit();
void dbt3_12SetTrickleCurrentRate();
void dbt3_13ILimitCurrentStatus();
