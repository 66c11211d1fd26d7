// Battery manager: the values it publishes to the other drivers, and the battery
// level shown as bars, decided from the averaged battery voltage while discharging.
#pragma once

#include "basictypes.h"

// Average battery temperature in millionths of a degree Celsius.
extern s32 v_hbat_TemperatureAverage;

inline constexpr u8 HBAT_LEVEL_UNKNOWN = 255, HBAT_LEVEL_EMPTY = 0, HBAT_LEVEL_ONE = 5, HBAT_LEVEL_TWO = 10,
                    HBAT_LEVEL_THREE = 15, HBAT_LEVEL_FULL = 20;
inline constexpr u32 HBAT_DISCHARGE_L3 = 3'780'000, HBAT_DISCHARGE_L2 = 3'670'000, HBAT_DISCHARGE_L1 = 3'520'000,
                     HBAT_DISCHARGE_L0 = 3'350'000, HBAT_HYSTERESIS_UV = 500'000;

// Discharge thresholds in microvolts (raised by the hysteresis during one discharge).
extern u32 v_hbt1_DischargeLevel0, v_hbt1_DischargeLevel1, v_hbt1_DischargeLevel2, v_hbt1_DischargeLevel3;
extern u8 v_hbat_TransitionChargeDischarge;  // 1 until the first decision after a charge
extern u8 v_hbat_EndCharge;                  // 0 right after a complete charge
extern u8 v_hbat_LowIndSent;                 // the low-battery indication of this discharge went out

typedef struct st_hbat_LevelDecision {
  u8 v_Level;            // 0, 5, 10, 15
  u8 v_LowBattery;       // 1 when the level is 0
  bool v_Report;         // the level changed (or a complete charge ended): report it
  bool v_BatteryLowInd;  // at or below L0: the handset is to switch off
} t_hbat_LevelDecision;

// Loads the four discharge thresholds (start of a discharge).
void hbt1_12LoadDischargeThresholds();
// Level decision for the average battery voltage, from the current level
// `v_hbat_StateOfChargeLevel`, which it updates.
t_hbat_LevelDecision hbt1_33IndicateDischargeLevel(u32 v_AverageUv);

// ---- Pulsed charge helpers ----------------------------------------------------------------
// Kernel ticks of a duration of `v_Seconds` (a tick is two 4.615 ms frames; one more
// tick so the timer never ends early). The one conversion for every pulsed-charge timer.
u32 hbt3_40SecondsToTicks(u32 v_Seconds);
// Mean relaxation time in milliseconds between the pulses of a relaxation delay of
// `v_DelaySeconds`: (delay - pulses x pulse duration) / pulses, 0 without a pulse
// and when the pulses filled the whole delay.
u32 hbt3_41MeanRelaxation(u32 v_DelaySeconds, u32 v_Pulses, u32 v_PulseMs);
