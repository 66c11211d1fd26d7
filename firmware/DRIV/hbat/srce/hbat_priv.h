// Battery manager: shared between its state tables and its handlers.
#pragma once

#include "basictypes.h"
#include "dbt.h"
#include "hbat.h"
#include "hbat_sys.h"
#include "heci.h"

// Error codes (0x7001xxxx: the process; 0x7005xxxx: measurements).
inline constexpr u32 HBAT_ERR_UNEXPECTED = 0x70010000, HBAT_ERR_INIT_FLAGS = 0x70010100, HBAT_ERR_ADC = 0x70010100,
                     HBAT_ERR_NO_DETECTION = 0x70010200, HBAT_ERR_CHARGE_ACTIVE = 0x70010700,
                     HBAT_ERR_BURST = 0x70011900, HBAT_ERR_AT_NO_PORT = 0x70016000,
                     HBAT_ERR_AT_LEVEL_STATE = 0x7001621E, HBAT_ERR_TEMP_RANGE = 0x70052C01,
                     HBAT_ERR_TEMP_JUMP = 0x70052C02;

// The voltage size is also the capacity of every t_hbat_Window, so a window size must not exceed
// 16. The temperature window uses 4 of the 16 places.
inline constexpr unsigned HBAT_VOLT_WINDOW = 16, HBAT_TEMP_WINDOW = 4;
inline constexpr u8 HBAT_ADC_RETRIES = 3;  // a refused conversion is asked again this many times

// A sliding window of measurements with its average once full.
struct t_hbat_Window {
  s32 a_Values[HBAT_VOLT_WINDOW];
  u8 v_Size, v_Count, v_Next;
  s32 v_Average;
  // Must run before the window is used: with v_Size and v_Count both 0, full() would already be
  // true. The old values stay in a_Values but no longer count.
  void clear(u8 size) {
    v_Size = size;
    v_Count = v_Next = 0;
    v_Average = 0;
  }
  // For a window of 16, 15 samples give false and the 16th gives true.
  bool full() const { return v_Count >= v_Size; }
  void add(s32 v);
};

// The discharge state fills s_hbat_VoltWindow; the suspended charge uses s_hbat_ChargeVoltWindow
// for its voltage checks. s_hbat_TempWindow serves both.
extern t_hbat_Window s_hbat_VoltWindow, s_hbat_ChargeVoltWindow, s_hbat_TempWindow;
// Each measurement has a request id and a done id. Handlers take the current value as answered
// when the two are equal; while they differ, the answer is still awaited.
extern u16 v_hbat_BatVoltRequestId, v_hbat_Voltage1MeasureDone, v_hbat_TempMeasRequestId, v_hbat_TemperatureMeasureDone,
    v_hbat_BatTypeRequestId, v_hbat_BatteryTypeMeasureDone, v_hbat_BurstRequestId;
// The start is confirmed once the battery type and the temperature are both known, and
// v_hbat_InitConfirmed keeps a later answer from confirming it again.
extern u8 v_hbat_StartType, v_hbat_BatteryTypeKnown, v_hbat_TemperatureKnown, v_hbat_InitConfirmed;
// The level counts as already determined when the start request asks to keep it and the stored
// level is below HBAT_LEVEL_UNKNOWN.
extern u8 v_hbat_SwitchOffActivated, v_hbat_BatteryLevelAlreadyDetermined, v_hbat_HandsetOn;
extern u8 v_hbat_AdcRetries;
// Counts the discharge timer expiries that found the voltage answer still missing.
extern u16 v_hbat_MissingVoltage;
extern u8 v_hbt5_TempJumpCount;
extern u8 v_hbat_PcLevelPending;
extern u8 v_hbat_ChargeStatusForDebug;

// hbt5util: messages, timers, measurements, the report.
void hbt5_01Send(u8 v_To, u16 v_Type, const void* p_Body, u16 v_Length);
// A tick lasts 9.23 ms, so 217 ticks are about 2 s, 326 about 3 s and 6481 about one minute.
void hbt5_02StartTimer(u16 v_Op, u32 v_Ticks, u32 v_Precision = 0);
void hbt5_04StopTimer(u16 v_Op);
void hbt5_03InformMMI();
// The discharge code passes 0 for v_InCharge, the charge request during start passes 1 and the
// suspended charge passes 2.
void hbt5_05Report(u8 v_Level, u8 v_InCharge, u8 v_Low, u8 v_Complete);
void hbt5_10AskVoltage();
void hbt5_12AskTemperature();
void hbt5_13AskBatteryType();
void hbt5_14AskBurstVoltage();
void hbt5_20ForbidSleep(bool v_Forbid);
// A new series of voltage measurements after 16 jumps the same way.
void hbt5_43GetNewADCValue();
// Measurement answers common to every state; returns the channel answered (or 0xFF).
u32 hbt5_30TreatReadCnf(t_RtkObject* pp_Obj, bool v_InInit);
// A refused conversion: asked again, or given up (its channel returned, else 0xFF).
u32 hbt5_31TreatReadErr(t_RtkObject* pp_Obj);
// Called on entering the suspended charge and again on leaving it for discharge, each time before
// new timers are armed.
void hbt5_32StopChargeTimers();
void hbt5_33ResetWindows();

// hbt1com: discharge, suspended charge, calls, AT reports.
void hbt1_11StartDischarge();
void hbt1_50StartSuspendedCharge();
void hbt1_70SendAtText(const char* p_Text);
t_RtkState hbt1_00Error(t_RtkObject* pp_Obj);
// hbt4cccv: the charge.
void hbt4_02StartCharge();

// Handlers by state.
t_RtkState hbt1_01StartInitialisation(t_RtkObject* pp_Obj);
t_RtkState hbt1_03InitReadCnf(t_RtkObject* pp_Obj);
t_RtkState hbt1_06InitReadErr(t_RtkObject* pp_Obj);
t_RtkState hbt1_04InitStartDischarge(t_RtkObject* pp_Obj);
t_RtkState hbt1_05InitStartCharge(t_RtkObject* pp_Obj);
// Its row takes the next state from the returned pointer, so the return value matters here, unlike
// in handlers whose row names the state.
t_RtkState hbt1_02InitCharge(t_RtkObject* pp_Obj);
t_RtkState hbt1_32VoltAndTempTreatment(t_RtkObject* pp_Obj);
t_RtkState hbt1_35CallStart(t_RtkObject* pp_Obj);
t_RtkState hbt1_36CallEnd(t_RtkObject* pp_Obj);
t_RtkState hbt1_37DischargeCallStart(t_RtkObject* pp_Obj);
t_RtkState hbt1_38DischargeCallEnd(t_RtkObject* pp_Obj);
// Serves both the call-start and the call-end timer.
t_RtkState hbt1_39RestartMeasurement(t_RtkObject* pp_Obj);
t_RtkState hbt1_40BacklightOn(t_RtkObject* pp_Obj);
t_RtkState hbt1_41BacklightOff(t_RtkObject* pp_Obj);
t_RtkState hbt1_42ReadCnf(t_RtkObject* pp_Obj);
t_RtkState hbt1_43ReadErr(t_RtkObject* pp_Obj);
t_RtkState hbt1_44LevelMinute(t_RtkObject* pp_Obj);
t_RtkState hbt1_45Ignore(t_RtkObject* pp_Obj);
t_RtkState hbt1_59SuspendedTempTreatement(t_RtkObject* pp_Obj);
t_RtkState hbt1_60SuspendedVoltTreatement(t_RtkObject* pp_Obj);
t_RtkState hbt1_58BatVoltDropInAdcCal(t_RtkObject* pp_Obj);
t_RtkState hbt1_61SuspendedReport(t_RtkObject* pp_Obj);
t_RtkState hbt1_62SuspendedDischarge(t_RtkObject* pp_Obj);
t_RtkState hbt1_80BatTable(t_RtkObject* pp_Obj);
t_RtkState hbt1_81BatUpdate(t_RtkObject* pp_Obj);
t_RtkState hbt1_82BatLevel(t_RtkObject* pp_Obj);
t_RtkState hbt1_83PcLevelTimer(t_RtkObject* pp_Obj);
t_RtkState hbt4_08BatVoltLevelInd(t_RtkObject* pp_Obj);
// Shared by the constant-current charge and both pulsed states, so a change here affects all
// three.
t_RtkState hbt4_15TemperatureTreatment(t_RtkObject* pp_Obj);
t_RtkState hbt4_07BatCurrLevelInd(t_RtkObject* pp_Obj);
t_RtkState hbt4_31BatVoltDropInd(t_RtkObject* pp_Obj);
t_RtkState hbt4_32SecurityTimer(t_RtkObject* pp_Obj);
t_RtkState hbt4_33StartSuspended(t_RtkObject* pp_Obj);
t_RtkState hbt4_34RestartCharge(t_RtkObject* pp_Obj);
t_RtkState hbt4_35SuspendStartRecharge(t_RtkObject* pp_Obj);
t_RtkState hbt4_36StartDischarge(t_RtkObject* pp_Obj);
// hbt3puls: the pulsed charge.
t_RtkState hbt3_10StartPhase(t_RtkObject* pp_Obj);
t_RtkState hbt3_11ContinuousVoltage(t_RtkObject* pp_Obj);
t_RtkState hbt3_12ContinuousTimeOut(t_RtkObject* pp_Obj);
// Runs for phase 2 and phase 4 alike, as do the sample and relaxation handlers below.
t_RtkState hbt3_13Pulse(t_RtkObject* pp_Obj);
t_RtkState hbt3_14PulseEnd(t_RtkObject* pp_Obj);
t_RtkState hbt3_15PulsedSample(t_RtkObject* pp_Obj);
t_RtkState hbt3_16Relaxation(t_RtkObject* pp_Obj);
t_RtkState hbt3_17StartSuspended(t_RtkObject* pp_Obj);
t_RtkState hbt3_18StartDischarge(t_RtkObject* pp_Obj);
t_RtkState hbt3_19SecurityTimer(t_RtkObject* pp_Obj);
