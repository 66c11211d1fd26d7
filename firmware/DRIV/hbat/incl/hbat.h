// Battery manager: the values it publishes to the other drivers, and the battery
// level shown as bars, decided from the averaged battery voltage while discharging.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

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
// The battery is at its lowest level (level 0 of the last discharge decision);
// the PA driver lowers the peak at the band's maximum power while it is set.
extern bool v_hbat_LowBatIndication;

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

// ---- Plausibility of a battery-voltage answer ---------------------------------------------
inline constexpr s32 HBAT_VOLT_MIN_UV = 2'500'000, HBAT_VOLT_MAX_UV = 5'000'000, HBAT_VOLT_RESEED_UV = 2'000'000,
                     HBAT_VOLT_JUMP_UV = 300'000;
inline constexpr u8 HBAT_VOLT_JUMPS_FOR_NEW_SERIES = 16;
inline constexpr u32 HBAT_NEW_SERIES_TICKS = 4;
inline constexpr u32 HBAT_ERR_VOLT_RANGE = 0x70052904, HBAT_ERR_VOLT_UP = 0x700529E1, HBAT_ERR_VOLT_DOWN = 0x700529E0;

typedef struct st_hbat_VoltageVerdict {
  s32 v_Value;       // the value to use: the answer, or the average in place of a refused one
  u32 v_Error;       // the non-blocking error to report, 0 for none
  bool v_AskAgain;   // a new measurement is to be asked
  bool v_NewSeries;  // the 16th jump the same way: the voltage windows start again (4 ticks)
} t_hbat_VoltageVerdict;

// Jumps counted away from the average (above it, below it), readings out of range, and a new
// series of measurements under way (no jump is refused until its average is known).
extern u8 v_hbt5_VoltUpCount, v_hbt5_VoltDownCount, v_hbt5_VoltageDropCnt, v_hbt5_NewSeriesPending;
// One voltage answer `v` against the average `v_hbat_Voltage1Average` (0 while none is known):
// an average more than 2 V away is replaced by the answer; a jump of more than 0.3 V is refused
// (the average used, a new measurement asked) until 16 have come the same way, which starts a new
// series; a jump back the other way counts one down. Updates the counters and the average.
t_hbat_VoltageVerdict hbt5_41TreatVoltage1OutOfRange(s32 v);
// The average of a completed series of voltage measurements; it ends a new series.
void hbt5_44SetVoltageAverage(s32 v_Average);

// ---- Pulsed charge helpers ----------------------------------------------------------------
// Kernel ticks of a duration of `v_Seconds` (a tick is two 4.615 ms frames; one more
// tick so the timer never ends early). The one conversion for every pulsed-charge timer.
u32 hbt3_40SecondsToTicks(u32 v_Seconds);
// Mean relaxation time in milliseconds between the pulses of a relaxation delay of
// `v_DelaySeconds`: (delay - pulses x pulse duration) / pulses, 0 without a pulse
// and when the pulses filled the whole delay.
u32 hbt3_41MeanRelaxation(u32 v_DelaySeconds, u32 v_Pulses, u32 v_PulseMs);

// ---- The battery manager process (process 58, task 17) ------------------------------------
inline constexpr u8 HBAT_PROCESS = 58, HBAT_TASK = 17, HBAT_PMU_SEMAPHORE = 49;
// Messages it handles.
// (The environment manager's header names the ones it exchanges with it.)
inline constexpr u16 HBAT_ENV_COM_IN_PROGRESS_IND = 0x0A09, HBAT_ENV_COM_RELEASED_IND = 0x0A0A,
                     HBAT_CYC_BACKLIGHT_ON_IND = 0x0933, HBAT_CYC_BACKLIGHT_OFF_IND = 0x093B,
                     HBAT_START_SUSPENDED_CHARGE_IND = 0x3A93, MOBI_HBAT_SUSPEND_START_RECHARGE_REQ = 0x3AB8,
                     MOBI_HBAT_SEND_BATTABLE_TO_PC_REQ = 0x3AC8, MOBI_HBAT_SEND_BATLEVEL_TO_PC_REQ = 0x3AD0,
                     MOBI_HBAT_SEND_BATUPDATE_REQ = 0x3AD8, MOBI_HBAT_START_PHASE1_REQ = 0x3A78,
                     MOBI_HBAT_START_PHASE2_REQ = 0x3A68, MOBI_HBAT_START_PHASE3_REQ = 0x3A70,
                     MOBI_HBAT_START_PHASE4_REQ = 0x3A80;
// Messages it sends (besides the ADC requests and the indications to the environment manager).
inline constexpr u16 MOBI_HBAT_SEND_AT_BATTERY_CNF = 0x3AE0, HBAT_MIS_DATA_REQ = 0x1318;
inline constexpr u8 HBAT_PROCESS_ENV = 10, HBAT_PROCESS_MIS = 19, HBAT_PROCESS_AT = 53;
// Timers (operation types under identity 0x003A).
inline constexpr u16 HBAT_TIM_LEVEL_MINUTE = 0x3A06, HBAT_TIM_SUSPENDED_REPORT = 0x3A0E, HBAT_TIM_SECURITY = 0x3A16,
                     HBAT_TIM_TEMPERATURE = 0x3A1E, HBAT_TIM_VOLTAGE = 0x3A26, HBAT_TIM_CALL_END = 0x3A2E,
                     HBAT_TIM_CALL_START = 0x3A36, HBAT_TIM_BURST = 0x3A66, HBAT_TIM_END_CURRENT_CHECK = 0x3ACE,
                     HBAT_TIM_FULL_CHECK = 0x3AD6, HBAT_TIM_PC_LEVEL = 0x3ADE, HBAT_TIM_PHASE1 = 0x3A76,
                     HBAT_TIM_PHASE2 = 0x3A7E, HBAT_TIM_PHASE3 = 0x3A86, HBAT_TIM_PHASE4 = 0x3A8E,
                     HBAT_TIM_SAMPLE2 = 0x3A9E, HBAT_TIM_SAMPLE4 = 0x3AA6, HBAT_TIM_RELAX2 = 0x3AB6,
                     HBAT_TIM_RELAX4 = 0x3ABE, HBAT_TIM_PULSE_END = 0x3AAE;

// Settings of the battery section (microvolts, millionths of a degree Celsius,
// minutes, seconds). The charging limits are safe Li-ion values: no charge at or
// below 0 C nor at or above 45 C, a restart only between 3 C and 42 C, the charge
// suspended above 4.2 V.
typedef struct st_hbat_Settings {
  s32 v_hee_VoltageMaxToCharge;
  u32 v_hee_SecurityTimerEndCharge;
  s32 v_hee_TempMinToCharge, v_hee_TempMaxToCharge;
  s32 v_hee_TempMinToRestartCharge, v_hee_TempMaxToRestartCharge;
  s32 a_hee_LiIonChargeLevel[4][4];
  s32 v_hee_VbatPACompensationTheshold;
  s32 v_hee_BatDropVolt;
  u32 v_hee_TimeOutPhase1, v_hee_TimeOutPhase2, v_hee_TimeOutPhase3, v_hee_TimeOutPhase4;
  u32 v_hee_DelayToCalculateTR2, v_hee_DelayToCalculateTR4, v_hee_RelaxTimeMaxForPhase2;
} t_hbat_Settings;
extern t_hbat_Settings s_hee_BatParam;
extern const t_hbat_Settings c_hee_BatParamDefaults;

// Battery status {level, in-charge (0, 1 charging, 2 suspended), low battery, complete}.
extern u8 v_hbat_StateOfChargeStatus[4];
extern u8 v_hbat_ChargerConnected;  // 1 while discharging, 0 while the charge path is active
extern s32 v_hbat_CurrentTemperature, v_hbat_Voltage1Average;
extern u8 v_hbat_StartSuspendedDueToTempPb, v_hbat_StartSuspendedDueToVoltPb, v_hbat_StartSuspendedDueToAdcCalPb,
    v_hbat_StartSuspendedDueToSecTimPb;
extern u8 v_hbat_TemperatureFault;
extern u8 v_hbat_SecurityExpired;  // the security timer ended the charge: no recharge until a new plug-in  // the last
                                   // temperature reading failed or was implausible
extern u32 v_hbat_RemainingTimeForFullCharge;
extern u16 v_hbat_BatteryType;
extern u8 v_hbat_Status;  // bit 0 call in progress, bit 2 backlight on
extern u32 a_hbat_LevelMinutes[5];

// The four states; pulsed charge has two more (never entered in this system).
extern const t_OperationDescriptor s_hbat_DISCHARGE[], s_hbat_CCCV_CHARGE[], s_hbat_SUSPENDED_CHARGE[],
    s_hbat_CONTINUOUS_CHARGE_LI_ION[], s_hbat_TRICKLE_CHARGE_LI_ION[];

// Bars while charging (average voltage and temperature): one step up per call, up to
// five from an unknown level.
u8 hbt3_30IndicateChargeLevel(s32 v_AverageUv, s32 v_AverageTemp);
// Kernel ticks of the next discharge measurement (below L1 or above, in a call or not).
u32 hbt1_34DischargePeriod(bool v_BelowL1, bool v_InCall);

// ---- Pulsed-charge phases (1, 3 continuous; 2, 4 pulsed) ------------------------------------
inline constexpr u8 HBAT_PHASE_SUSPENDED = 6;
// 1: a charge started from discharge runs the four-phase pulsed charge instead of
// the constant-current / constant-voltage one (0, the default).
extern u8 v_hbat_PulsedChargeSelected;
// The phase (1-4; 6 suspended; 0 none), the pulses of the current relaxation window,
// the mean relaxation time (ms) and the phase changes.
extern u8 v_hbt3_CurrentPhase;
extern u16 v_hbt3_NbPulse;
extern u32 v_hbt3_MoyTimeRelaxTick;
extern u16 v_hbt3_NbGoToPhase2, v_hbt3_NbGoToPhase3, v_hbt3_NbGoToPhase4;
extern u16 v_hbt3_NbComeBackPhase1, v_hbt3_NbComeBackPhase2, v_hbt3_NbComeBackPhase3;
// Starts the pulsed charge (timers of the charge, then phase 1).
void hbt3_09StartPulsedCharge();
// The phase a phase start leads to with the comparator's state (1: below the threshold).
u8 hbt3_42PhaseAtStart(u8 v_Phase, bool v_Comparator);
// The phase after a continuous phase's time-out.
u8 hbt3_43PhaseAtTimeOut(u8 v_Phase, bool v_Comparator);
// The phase after 16 voltage samples of a pulsed phase (their average, the comparator).
u8 hbt3_44PhaseAfterSampling(u8 v_Phase, s32 v_AverageUv, bool v_Comparator);
bool hbt3_45PhaseForbidsSleep(u8 v_Phase);
// Whether the relaxation measurement of a pulsed phase goes on (else phase 2 moves to 3).
bool hbt3_46RelaxationGoesOn(u8 v_Phase, u32 v_MeanRelaxMs);
// Kernel ticks of a phase's time-out, from its setting in seconds.
u32 hbt3_47PhaseTimeOut(u8 v_Phase);
