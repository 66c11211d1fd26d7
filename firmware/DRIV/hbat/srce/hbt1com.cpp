// Battery manager: start, discharge measurement and level, calls and backlight,
// suspended charge, the PC's reports, unexpected messages.
#include "basictypes.h"
#include <cstdio>
#include <cstring>

#include "hbat_priv.h"

namespace {

// Ticks of a duration given in milliseconds (a tick is two 4.615 ms frames).
u32 hbt1_Ms(u32 v_Ms) { return (v_Ms * 1000u / 4615u) / 2u + 1u; }

// States are compared by the address of their table. The pointer starts as nullptr, so if no state
// is stored it matches no table and callers take their last branch.
t_RtkState hbt1_State() {
  t_RtkState p_State = nullptr;
  Rtk05_9GetActiveProcessState(HBAT_PROCESS, &p_State);
  return p_State;
}

// Stops every timer that can start a discharge measurement, including the two armed by calls.
void hbt1_StopDischargeTimers() {
  for (u16 v_Op : {HBAT_TIM_VOLTAGE, HBAT_TIM_CALL_END, HBAT_TIM_CALL_START}) hbt5_04StopTimer(v_Op);
}

// Empties the windows and asks voltage and temperature; the next measurement
// comes after `v_Ticks`.
void hbt1_RestartMeasurement(u32 v_Ticks, u32 v_Precision) {
  // Emptied before the new requests, so samples from before the restart do not enter the next
  // average.
  hbt5_33ResetWindows();
  hbt5_10AskVoltage();
  hbt5_12AskTemperature();
  hbt5_02StartTimer(HBAT_TIM_VOLTAGE, v_Ticks, v_Precision);
}

// Called after each answer or failure during the start, and does nothing until both facts are
// known. The flag is set before sending, so a later answer cannot confirm twice. For start types 3
// and 6 the battery type is preset and the temperature alone completes the pair.
void hbt1_InitConfirm() {
  if (v_hbat_InitConfirmed || !v_hbat_BatteryTypeKnown || !v_hbat_TemperatureKnown) return;
  v_hbat_InitConfirmed = 1;
  const u8 a_Cnf[3] = {0, 0, 0};
  hbt5_01Send(HBAT_PROCESS_ENV, MOBI_HBAT_INIT_CNF, a_Cnf, sizeof(a_Cnf));
  v_hbat_EndCharge = 1;
}

// Turns a level into the bar count sent to the PC; a level with no case here is sent as 255.
u8 hbt1_Bars(u8 v_Level) {
  switch (v_Level) {
    case HBAT_LEVEL_THREE:
      return 3;
    case HBAT_LEVEL_TWO:
      return 2;
    case HBAT_LEVEL_ONE:
      return 1;
    case HBAT_LEVEL_EMPTY:
      return 0;
    default:
      return 255;
  }
}

void hbt1_SendLevelText() {
  char a_Text[40];
  // The average is in microvolts: 3700000 prints as 3700mV. Even with 255 as level, the text is
  // then 29 characters, within the 40 that hbt1_70SendAtText sends.
  std::snprintf(a_Text, sizeof(a_Text), "BATGETLEVEL=%d VOLT=%4ldmV\r\n", hbt1_Bars(v_hbat_StateOfChargeLevel),
                static_cast<long>(v_hbat_Voltage1Average / 1000));
  hbt1_70SendAtText(a_Text);
}

}  // namespace

// An empty battery is measured less often: every 100 s instead of 60 s, or every 15 s instead of
// 10 s during a call.
u32 hbt1_34DischargePeriod(bool v_BelowL1, bool v_InCall) {
  if (v_InCall) return hbt3_40SecondsToTicks(v_BelowL1 ? 15 : 10);
  return hbt3_40SecondsToTicks(v_BelowL1 ? 100 : 60);
}

// ---- Start ---------------------------------------------------------------------------------

t_RtkState hbt1_01StartInitialisation(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  u8 v_Flags = 0, v_Type = 0;
  // The message length includes the header. A body shorter than two bytes leaves flags and type at
  // 0, which means an unknown level and a battery type measurement.
  if (p_Msg->v_Length >= sizeof(t_MsgHeader) + 2) {
    const u8* p = reinterpret_cast<const u8*>(p_Msg + 1);
    v_Flags = p[0];
    v_Type = p[1];
  }
  v_hbat_SwitchOffActivated = 0;
  if (v_Flags & 0x10) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_INIT_FLAGS);
  // Bit 0x80 keeps the stored level, and a valid one is marked as determined. Without the bit the
  // level becomes unknown, which later makes the discharge start measure almost at once.
  if (v_Flags & 0x80) {
    v_hbat_BatteryLevelAlreadyDetermined = v_hbat_StateOfChargeLevel < HBAT_LEVEL_UNKNOWN ? 1 : 0;
  } else {
    v_hbat_StateOfChargeLevel = HBAT_LEVEL_UNKNOWN;
    v_hbat_BatteryLevelAlreadyDetermined = 0;
  }
  v_hbat_StateOfChargeStatus[0] = v_hbat_StateOfChargeLevel;
  v_hbat_StartType = v_Type;
  v_hbat_InitConfirmed = 0;
  v_hbat_TemperatureKnown = 0;
  // Request and done ids are zeroed together, so no measurement looks pending before the first
  // request.
  v_hbat_BatVoltRequestId = v_hbat_Voltage1MeasureDone = 0;
  v_hbat_TempMeasRequestId = v_hbat_TemperatureMeasureDone = 0;
  v_hbat_BatTypeRequestId = v_hbat_BatteryTypeMeasureDone = 0;
  hbt5_33ResetWindows();
  // Start types 3 and 6 skip the battery type measurement and count it as known; for the others
  // the confirmation waits for the current channel.
  if (v_Type != 3 && v_Type != 6) {
    v_hbat_BatteryTypeKnown = 0;
    hbt5_13AskBatteryType();
  } else {
    v_hbat_BatteryTypeKnown = 1;
  }
  // Asked for every start type, since its answer or failure is what completes the confirmation
  // when the battery type is preset.
  hbt5_12AskTemperature();
  hbt5_02StartTimer(HBAT_TIM_LEVEL_MINUTE, 6481);
  return nullptr;
}

// The battery type arrives on the current channel. Any other channel, or 0xFF, marks nothing as
// known, and hbt1_InitConfirm then decides from the flags alone.
t_RtkState hbt1_03InitReadCnf(t_RtkObject* pp_Obj) {
  const u32 v_Channel = hbt5_30TreatReadCnf(pp_Obj, true);
  if (v_Channel == HA2D_CH_TEMPERATURE) v_hbat_TemperatureKnown = 1;
  if (v_Channel == HA2D_CH_CURRENT) v_hbat_BatteryTypeKnown = 1;
  hbt1_InitConfirm();
  return nullptr;
}

// A measurement the converter never gives does not hold the start: the type is
// taken as unknown, the temperature as failed (no charge until it reads).
t_RtkState hbt1_06InitReadErr(t_RtkObject* pp_Obj) {
  const u32 v_Channel = hbt5_31TreatReadErr(pp_Obj);
  if (v_Channel == HA2D_CH_TEMPERATURE) {
    v_hbat_TemperatureFault = 1;
    v_hbat_TemperatureKnown = 1;
  }
  if (v_Channel == HA2D_CH_CURRENT) {
    v_hbat_BatteryType = 0;
    v_hbat_BatteryTypeKnown = 1;
  }
  hbt1_InitConfirm();
  return nullptr;
}

t_RtkState hbt1_04InitStartDischarge(t_RtkObject*) {
  hbt1_11StartDischarge();
  return nullptr;
}

t_RtkState hbt1_05InitStartCharge(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  // With no body byte, v_hbat_HandsetOn keeps its earlier value.
  if (p_Msg->v_Length >= sizeof(t_MsgHeader) + 1) v_hbat_HandsetOn = reinterpret_cast<const u8*>(p_Msg + 1)[0];
  hbt5_05Report(v_hbat_StateOfChargeLevel, 1, 0, 0);
  hbt5_10AskVoltage();
  return nullptr;
}

// ---- Discharge -----------------------------------------------------------------------------

void hbt1_11StartDischarge() {
  // The discharge thresholds are loaded before the measurement that will be judged by them is
  // started.
  hbt1_12LoadDischargeThresholds();
  dbt1_04StopChargeInCharge(0, 0);
  hbt5_20ForbidSleep(false);
  v_hbat_TransitionChargeDischarge = 1;
  // All four reasons for suspending are dropped, so none of them carries over into the next
  // charge.
  v_hbat_StartSuspendedDueToTempPb = v_hbat_StartSuspendedDueToVoltPb = v_hbat_StartSuspendedDueToAdcCalPb =
      v_hbat_StartSuspendedDueToSecTimPb = 0;
  v_hbat_ChargerConnected = 1;
  v_hbat_SecurityExpired = 0;
  // A known level is reported at once and the next measurement waits 3251 ticks, about 30 s. An
  // unknown one has nothing to report, so the timer is set to 4 ticks, about 37 ms.
  if (v_hbat_StateOfChargeLevel != HBAT_LEVEL_UNKNOWN) {
    hbt5_05Report(v_hbat_StateOfChargeLevel, 0, 0, 0);
    hbt1_RestartMeasurement(3251, 326);
  } else {
    hbt1_RestartMeasurement(4, 0);
  }
}

t_RtkState hbt1_32VoltAndTempTreatment(t_RtkObject*) {
  // The answer is not there yet, so the handler looks again in 3 ticks, about 28 ms, without a new
  // request: that would move the request id on and prolong the wait.
  if (v_hbat_Voltage1MeasureDone != v_hbat_BatVoltRequestId) {
    ++v_hbat_MissingVoltage;
    hbt5_02StartTimer(HBAT_TIM_VOLTAGE, 3);
    return nullptr;
  }
  if (v_hbat_TemperatureMeasureDone != v_hbat_TempMeasRequestId) {
    hbt5_02StartTimer(HBAT_TIM_VOLTAGE, 3);
    return nullptr;
  }
  // Copied before the next request is made, so the sample belongs to the answer just checked.
  const s32 v_Voltage = static_cast<s32>(v_hbat_CurrentVoltage1);
  hbt5_10AskVoltage();
  hbt5_12AskTemperature();
  // Compares this single sample, not the average, with the threshold.
  v_hbat_StateOfChargeStatus[2] = s_hee_BatParam.v_hee_VbatPACompensationTheshold > v_Voltage ? 1 : 0;
  s_hbat_VoltWindow.add(v_Voltage);
  // A failed reading is kept out of the temperature average; the test below then lets the voltage
  // window decide alone.
  if (!v_hbat_TemperatureFault) s_hbat_TempWindow.add(v_hbat_CurrentTemperature);
  if (s_hbat_TempWindow.full()) v_hbat_TemperatureAverage = s_hbat_TempWindow.v_Average;
  // A failed thermistor does not hold the level back: the bars need the voltage only.
  if (!s_hbat_VoltWindow.full() || (!s_hbat_TempWindow.full() && !v_hbat_TemperatureFault)) {
    // Filling the 16 voltage samples at 3 ticks apart takes at least 0.4 s. The windows are not
    // emptied afterwards, so each later expiry slides in one new sample.
    hbt5_02StartTimer(HBAT_TIM_VOLTAGE, 3);
    return nullptr;
  }
  hbt5_44SetVoltageAverage(s_hbat_VoltWindow.v_Average);
  // Kept before the level is decided, so that a changed level is reported even when the decision
  // itself does not ask for a report.
  const u8 v_Previous = v_hbat_StateOfChargeLevel;
  // The average is signed and the parameter unsigned: without the floor at 0, an average of -1
  // would become 4294967295 and look like a very high voltage.
  const t_hbat_LevelDecision s =
      hbt1_33IndicateDischargeLevel(static_cast<u32>(std::max<s32>(0, v_hbat_Voltage1Average)));
  v_hbat_StateOfChargeStatus[1] = 0;
  // Returns without arming the voltage timer, so periodic measurement ends here. The call handlers
  // or a PC update request can start it again.
  if (s.v_BatteryLowInd) {
    hbat_Trace("hbt1_33:MOBI_HBAT_BATTERY_LOW_IND");
    hbt5_05Report(HBAT_LEVEL_EMPTY, 0, 1, 0);
    hbt5_01Send(HBAT_PROCESS_ENV, MOBI_HBAT_BATTERY_LOW_IND, nullptr, 0);
    hbt1_StopDischargeTimers();
    return nullptr;
  }
  if (s.v_Report || s.v_Level != v_Previous) hbt5_05Report(s.v_Level, 0, s.v_LowBattery, 0);
  const bool v_BelowL1 = s.v_Level == HBAT_LEVEL_EMPTY;
  const bool v_InCall = (v_hbat_Status & 1) != 0;
  // The precision is 55 ticks for an empty battery in a call and 131 otherwise: 1200 ms is 260
  // frames, halved to 130, plus 1.
  const u32 v_Precision = v_BelowL1 && v_InCall ? hbt1_Ms(500) : hbt1_Ms(1200);
  hbt5_02StartTimer(HBAT_TIM_VOLTAGE, hbt1_34DischargePeriod(v_BelowL1, v_InCall), v_Precision);
  return nullptr;
}

// Bit 0 of v_hbat_Status marks a call and selects the shorter discharge periods. The burst timer
// runs 6501 ticks, about 60 s.
t_RtkState hbt1_35CallStart(t_RtkObject*) {
  v_hbat_Status |= 1;
  hbt5_14AskBurstVoltage();
  hbt5_02StartTimer(HBAT_TIM_BURST, 6501, 542);
  return nullptr;
}

t_RtkState hbt1_36CallEnd(t_RtkObject*) {
  // Clears the call bit alone: a status of 5, call and backlight, becomes 4.
  v_hbat_Status &= static_cast<u8>(~1u);
  hbt5_04StopTimer(HBAT_TIM_BURST);
  return nullptr;
}

// Does the common call-start work, then replaces the pending measurement: after 4 ticks
// HBAT_TIM_CALL_START restarts it, so samples from before and during the call are not averaged
// together.
t_RtkState hbt1_37DischargeCallStart(t_RtkObject* pp_Obj) {
  hbt1_35CallStart(pp_Obj);
  hbt5_04StopTimer(HBAT_TIM_VOLTAGE);
  hbt5_02StartTimer(HBAT_TIM_CALL_START, 4);
  return nullptr;
}

t_RtkState hbt1_38DischargeCallEnd(t_RtkObject* pp_Obj) {
  hbt1_36CallEnd(pp_Obj);
  hbt5_04StopTimer(HBAT_TIM_VOLTAGE);
  // Waits 8 ticks, about 74 ms, before measuring again, twice the delay used at the start of a
  // call.
  hbt5_02StartTimer(HBAT_TIM_CALL_END, 8);
  return nullptr;
}

t_RtkState hbt1_39RestartMeasurement(t_RtkObject*) {
  hbt1_RestartMeasurement(3, 0);
  return nullptr;
}

t_RtkState hbt1_40BacklightOn(t_RtkObject*) {
  // Bit 2, independent of the call bit, so either can change without disturbing the other.
  v_hbat_Status |= 4;
  return nullptr;
}
t_RtkState hbt1_41BacklightOff(t_RtkObject*) {
  v_hbat_Status &= static_cast<u8>(~4u);
  return nullptr;
}

// The returned channel is ignored: outside the start, no confirmation depends on it.
t_RtkState hbt1_42ReadCnf(t_RtkObject* pp_Obj) {
  hbt5_30TreatReadCnf(pp_Obj, false);
  return nullptr;
}

t_RtkState hbt1_43ReadErr(t_RtkObject* pp_Obj) {
  hbt5_31TreatReadErr(pp_Obj);
  return nullptr;
}

t_RtkState hbt1_44LevelMinute(t_RtkObject*) {
  const u8 v_Level = v_hbat_StateOfChargeLevel;
  // Levels are steps of 5, so level 10 adds a minute to entry 2. Levels above HBAT_LEVEL_FULL or
  // between steps are not counted, which also bounds the index.
  if (v_Level <= HBAT_LEVEL_FULL && v_Level % 5 == 0) ++a_hbat_LevelMinutes[v_Level / 5];
  // Armed again even when nothing was counted, otherwise the minute count would stop for good.
  hbt5_02StartTimer(HBAT_TIM_LEVEL_MINUTE, 6481);
  return nullptr;
}

// Gives the burst timer a row of its own, so its expiry is not reported as unexpected by
// hbt1_00Error.
t_RtkState hbt1_45Ignore(t_RtkObject*) { return nullptr; }

// ---- Suspended charge ------------------------------------------------------------------------

void hbt1_50StartSuspendedCharge() {
  // Has to come before the timers armed below, as stopping the charge timers later could cancel
  // them.
  hbt5_32StopChargeTimers();
  hbt5_20ForbidSleep(false);
  v_hbat_StateOfChargeStatus[1] = 2;
  hbt5_03InformMMI();
  dbt1_04StopChargeInCharge(0, 0);
  hbt5_33ResetWindows();
  // The reason for suspending chooses which timer watches for a recharge: voltage after about 3 s,
  // temperature after 6 ticks, about 55 ms, and the full check after about 2 s.
  if (v_hbat_StartSuspendedDueToVoltPb) {
    v_hbat_StateOfChargeLevel = HBAT_LEVEL_THREE;
    hbt5_05Report(HBAT_LEVEL_THREE, 2, 0, 1);
    hbt5_02StartTimer(HBAT_TIM_VOLTAGE, 326);
  } else if (v_hbat_StartSuspendedDueToTempPb) {
    hbt5_05Report(v_hbat_StateOfChargeLevel, 2, 0, 0);
    hbt5_02StartTimer(HBAT_TIM_TEMPERATURE, 6);
  } else {
    // Any other reason, the security timer included, is treated as a full battery. Both flags can
    // be dropped because hbt1_58BatVoltDropInAdcCal relies on v_hbat_SecurityExpired to refuse a
    // recharge.
    v_hbat_StartSuspendedDueToAdcCalPb = v_hbat_StartSuspendedDueToSecTimPb = 0;
    v_hbat_StateOfChargeLevel = HBAT_LEVEL_FULL;
    hbt5_05Report(HBAT_LEVEL_FULL, 2, 0, 1);
    hbt5_02StartTimer(HBAT_TIM_FULL_CHECK, 217);
  }
  hbt5_02StartTimer(HBAT_TIM_SUSPENDED_REPORT, 326);
  // Requested now so that the answers can be ready when the timers above expire.
  hbt5_13AskBatteryType();
  hbt5_10AskVoltage();
  hbt5_12AskTemperature();
}

namespace {
// Back to charging from suspended: the request goes to the process itself,
// which handles it in the charge state.
t_RtkState hbt1_Recharge() {
  // The charge table has no row for this timer; left running, it would expire there as an
  // unexpected one.
  hbt5_04StopTimer(HBAT_TIM_SUSPENDED_REPORT);
  hbt5_01Send(HBAT_PROCESS, MOBI_HBAT_SUSPEND_START_RECHARGE_REQ, nullptr, 0);
  return s_hbat_CCCV_CHARGE;
}

// One sample of 16 taken 6 ticks apart; true once the window is full.
bool hbt1_VoltSample(u16 v_Timer) {
  // An unanswered request or a zero voltage adds no sample; the window then simply takes longer to
  // fill.
  if (v_hbat_Voltage1MeasureDone == v_hbat_BatVoltRequestId && v_hbat_CurrentVoltage1 != 0)
    s_hbat_ChargeVoltWindow.add(static_cast<s32>(v_hbat_CurrentVoltage1));
  hbt5_10AskVoltage();
  if (!s_hbat_ChargeVoltWindow.full()) {
    hbt5_02StartTimer(v_Timer, 6);
    return false;
  }
  hbt5_44SetVoltageAverage(s_hbat_ChargeVoltWindow.v_Average);
  // Emptied after its average is stored, so the next check needs 16 new samples, taken over at
  // least 0.8 s.
  s_hbat_ChargeVoltWindow.clear(HBAT_VOLT_WINDOW);
  return true;
}
}  // namespace

t_RtkState hbt1_59SuspendedTempTreatement(t_RtkObject*) {
  // A reading enters the window only once its request is answered; otherwise this expiry just asks
  // again.
  if (v_hbat_TemperatureMeasureDone == v_hbat_TempMeasRequestId) {
    if (v_hbat_TemperatureFault)
      s_hbat_TempWindow.clear(HBAT_TEMP_WINDOW);  // a failed reading restarts the count
    else
      s_hbat_TempWindow.add(v_hbat_CurrentTemperature);
  }
  hbt5_12AskTemperature();
  if (s_hbat_TempWindow.full()) {
    const s32 t = s_hbat_TempWindow.v_Average;
    v_hbat_TemperatureAverage = t;
    // Both limits are inside the range that allows charging again.
    if (t >= s_hee_BatParam.v_hee_TempMinToRestartCharge && t <= s_hee_BatParam.v_hee_TempMaxToRestartCharge) {
      v_hbat_StartSuspendedDueToTempPb = 0;
      // The temperature is cured, but a voltage reason still pending keeps the charge suspended.
      if (!v_hbat_StartSuspendedDueToVoltPb) return hbt1_Recharge();
    }
  }
  // Samples come every 6 ticks until the window is full, then about every 2 s, each replacing the
  // oldest.
  hbt5_02StartTimer(HBAT_TIM_TEMPERATURE, s_hbat_TempWindow.full() ? 217 : 6);
  return nullptr;
}

t_RtkState hbt1_60SuspendedVoltTreatement(t_RtkObject*) {
  // While the window fills, hbt1_VoltSample has already armed the timer again.
  if (!hbt1_VoltSample(HBAT_TIM_VOLTAGE)) return nullptr;
  // The limit is 4.08 V in microvolts; exactly 4080000 does not restart the charge.
  if (v_hbat_Voltage1Average < 4'080'000) {
    v_hbat_StartSuspendedDueToVoltPb = 0;
    if (!v_hbat_StartSuspendedDueToTempPb) return hbt1_Recharge();
  }
  hbt5_02StartTimer(HBAT_TIM_VOLTAGE, 326);
  return nullptr;
}

t_RtkState hbt1_58BatVoltDropInAdcCal(t_RtkObject*) {
  if (!hbt1_VoltSample(HBAT_TIM_FULL_CHECK)) return nullptr;
  // After the security timer the charge does not start again by itself (a
  // battery that never completes would be charged for ever): only a new
  // plug-in does.
  if (v_hbat_Voltage1Average < s_hee_BatParam.v_hee_BatDropVolt && !v_hbat_StartSuspendedDueToVoltPb &&
      !v_hbat_SecurityExpired)
    return hbt1_Recharge();
  // With no recharge, the averages still update the reported level, and the next check starts
  // about 2 s later.
  hbt3_30IndicateChargeLevel(v_hbat_Voltage1Average, v_hbat_TemperatureAverage);
  hbt5_02StartTimer(HBAT_TIM_FULL_CHECK, 217);
  return nullptr;
}

// Repeats the suspended status about every 3 s by arming its own timer, until hbt1_Recharge stops
// it or the state is left.
t_RtkState hbt1_61SuspendedReport(t_RtkObject*) {
  v_hbat_StateOfChargeStatus[1] = 2;
  hbt5_03InformMMI();
  hbt5_02StartTimer(HBAT_TIM_SUSPENDED_REPORT, 326);
  return nullptr;
}

t_RtkState hbt1_62SuspendedDischarge(t_RtkObject*) {
  // Comes first because hbt1_11StartDischarge arms the voltage timer that discharge needs.
  hbt5_32StopChargeTimers();
  hbt1_11StartDischarge();
  return nullptr;
}

// ---- The PC's reports (AT commands) -----------------------------------------------------------

// The text goes to the port the AT command interpreter is connected to; without
// one it is reported (a request from the PC never stops the handset).
void hbt1_70SendAtText(const char* p_Text) {
  const u8 v_Port = mis1_40PortOfApplication(HBAT_PROCESS_AT);
  const std::size_t v_Len = std::strlen(p_Text);
  if (v_Port == MIS_NO_PORT) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_AT_NO_PORT);
  } else {
    // The body is the port, a zero byte, a 16-bit length and the text.
    u8 a_Body[4 + 40] = {};
    a_Body[0] = v_Port;
    a_Body[1] = 0;
    // Text beyond 40 characters is cut to fit the body; the 35 characters of the table report fit
    // whole.
    const u16 v_Length = static_cast<u16>(v_Len > 40 ? 40 : v_Len);
    std::memcpy(a_Body + 2, &v_Length, 2);
    std::memcpy(a_Body + 4, p_Text, v_Length);
    hbt5_01Send(HBAT_PROCESS_MIS, HBAT_MIS_DATA_REQ, a_Body, static_cast<u16>(4 + v_Length));
  }
  // The confirmation is sent with or without a port, so the requester gets its answer either way.
  hbt5_01Send(HBAT_PROCESS_AT, MOBI_HBAT_SEND_AT_BATTERY_CNF, nullptr, 0);
}

t_RtkState hbt1_80BatTable(t_RtkObject*) {
  char a_Text[40];
  // The four voltages are constants, so the report is the same in every state and for every
  // battery.
  std::snprintf(a_Text, sizeof(a_Text), "TABLE=2:%4d,1:%4d,0:%4d,P:%4d\r\n", 3780, 3670, 3520, 3350);
  hbt1_70SendAtText(a_Text);
  return nullptr;
}

t_RtkState hbt1_81BatUpdate(t_RtkObject*) {
  // In suspended charge the process asks itself to go to discharge, whose start arms a new
  // measurement. If already discharging, it empties the windows and measures again within 3 ticks.
  const t_RtkState p_State = hbt1_State();
  if (p_State == s_hbat_SUSPENDED_CHARGE)
    hbt5_01Send(HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ, nullptr, 0);
  else if (p_State == s_hbat_DISCHARGE)
    hbt1_RestartMeasurement(3, 0);
  else
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_AT_NO_PORT);
  hbt1_70SendAtText("UPDATE OK\r\n");
  return nullptr;
}

t_RtkState hbt1_82BatLevel(t_RtkObject*) {
  const t_RtkState p_State = hbt1_State();
  if (p_State == s_hbat_DISCHARGE) {
    hbt5_03InformMMI();
    hbt1_SendLevelText();
  } else if (p_State == s_hbat_SUSPENDED_CHARGE) {
    // The change to discharge is only queued here, so the level text is left to the timer, about 2
    // s later. Its row is in the shared table and therefore still applies after the change of
    // state.
    hbt5_01Send(HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ, nullptr, 0);
    hbt5_02StartTimer(HBAT_TIM_PC_LEVEL, 217);
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_AT_LEVEL_STATE);
  }
  return nullptr;
}

t_RtkState hbt1_83PcLevelTimer(t_RtkObject*) {
  hbt1_SendLevelText();
  return nullptr;
}

// ---- Unexpected messages and timers -----------------------------------------------------------

t_RtkState hbt1_00Error(t_RtkObject* pp_Obj) {
  struct Code {
    u16 v_Op;
    u8 v_N;
  };
  static const Code a_Messages[] = {{0x3A08, 1},  {0x3A10, 2},  {0x0809, 3},  {0x0812, 4},  {0x0A09, 15},
                                    {0x0A0A, 16}, {0x0933, 17}, {0x093B, 18}, {0x3A78, 21}, {0x3A70, 22},
                                    {0x3A68, 23}, {0x3A80, 24}, {0x3A50, 33}, {0x3A63, 36}, {0x3A00, 0}};
  static const Code a_Timers[] = {{0x3A5E, 5},  {0x3A66, 6},  {0x3A6E, 7},  {0x3A06, 8},  {0x3A16, 9},
                                  {0x3A3E, 10}, {0x3A1E, 11}, {0x3A26, 12}, {0x3A2E, 13}, {0x3A36, 14},
                                  {0x3A9E, 19}, {0x3AA6, 20}, {0x3AC6, 25}, {0x3A76, 26}, {0x3A7E, 27},
                                  {0x3A86, 28}, {0x3A8E, 29}, {0x3AAE, 31}, {0x3A0E, 32}};
  // Stays 255 when the object is neither message nor timer, the message is null or the operation
  // is not listed; the report is then 0x700100FF.
  u8 v_N = 255;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && pp_Obj->u_ReceivedObj.p_Message != nullptr) {
    const u16 v_Op = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
    // The number found goes into the low byte of the error code: operation 0x3A08 is reported as
    // 0x70010001.
    for (const Code& c : a_Messages)
      if (c.v_Op == v_Op) v_N = c.v_N;
  } else if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    // The low 16 bits of the timer identifier hold the operation, which is what the timer table
    // lists.
    const u16 v_Op = static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    for (const Code& c : a_Timers)
      if (c.v_Op == v_Op) v_N = c.v_N;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_UNEXPECTED | v_N);
  const t_RtkState p_State = hbt1_State();
  // A second report tells the state the object arrived in: 0x70010004 is the pulsed phase state.
  // The start and the constant-current charge both give 0.
  const u8 v_State = p_State == s_hbat_DISCHARGE                  ? 1
                     : p_State == s_hbat_SUSPENDED_CHARGE         ? 2
                     : p_State == s_hbat_CONTINUOUS_CHARGE_LI_ION ? 3
                     : p_State == s_hbat_TRICKLE_CHARGE_LI_ION    ? 4
                                                                  : 0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_UNEXPECTED | v_State);
  return nullptr;
}
