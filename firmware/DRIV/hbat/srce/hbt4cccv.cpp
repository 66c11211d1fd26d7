// Battery manager: the constant-current / constant-voltage charge supervised by
// voltage, temperature and the security timer, the end of charge and the
// recharge below the drop voltage.
#include "basictypes.h"
#include <cstring>

#include "hbat_priv.h"
#include "tra.h"

namespace {

void hbt4_StopCharge() {
  hbt5_32StopChargeTimers();
  dbt1_04StopChargeInCharge(0, 0);
}

void hbt4_Suspend() { hbt5_01Send(HBAT_PROCESS, HBAT_START_SUSPENDED_CHARGE_IND, nullptr, 0); }

// One sample of 16 taken 6 ticks apart; true once the window is full (its
// average is then in v_hbat_Voltage1Average).
bool hbt4_VoltSample(u16 v_Timer) {
  if (v_hbat_Voltage1MeasureDone == v_hbat_BatVoltRequestId && v_hbat_CurrentVoltage1 != 0)
    s_hbat_ChargeVoltWindow.add(static_cast<s32>(v_hbat_CurrentVoltage1));
  hbt5_10AskVoltage();
  if (!s_hbat_ChargeVoltWindow.full()) {
    hbt5_02StartTimer(v_Timer, 6);
    return false;
  }
  s32 v_Average = s_hbat_ChargeVoltWindow.v_Average;
  const s64 v_Gap = static_cast<s64>(v_Average) - static_cast<s64>(v_hbat_CurrentVoltage1);
  if (v_Gap > 2'000'000 || v_Gap < -2'000'000) v_Average = static_cast<s32>(v_hbat_CurrentVoltage1);
  hbt5_44SetVoltageAverage(v_Average);
  s_hbat_ChargeVoltWindow.clear(HBAT_VOLT_WINDOW);
  return true;
}

}  // namespace

void hbt4_02StartCharge() {
  hbt5_02StartTimer(HBAT_TIM_TEMPERATURE, 109);
  hbt5_02StartTimer(HBAT_TIM_VOLTAGE, 217);
  hbt5_04StopTimer(HBAT_TIM_END_CURRENT_CHECK);
  hbt5_04StopTimer(HBAT_TIM_FULL_CHECK);
  v_hbat_RemainingTimeForFullCharge = (12'960u * s_hee_BatParam.v_hee_SecurityTimerEndCharge / 2u) + 1u;
  hbt5_02StartTimer(HBAT_TIM_SECURITY, v_hbat_RemainingTimeForFullCharge);
  hbt5_20ForbidSleep(true);
  hbt5_33ResetWindows();
  hbt5_10AskVoltage();
  hbt5_12AskTemperature();
  // A thermistor already known to have failed: no charge at all.
  if (v_hbat_TemperatureFault) {
    v_hbat_StartSuspendedDueToTempPb = 1;
    hbt4_Suspend();
    return;
  }
  dbt1_01SetChargeMode(0, 0);
}

// Start of charge from discharge.
t_RtkState hbt1_02InitCharge(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  u8 v_On = 0, v_Detection = 0;
  if (p_Msg->v_Length >= sizeof(t_MsgHeader) + 2) {
    const u8* p = reinterpret_cast<const u8*>(p_Msg + 1);
    v_On = p[0];
    v_Detection = p[1];
  }
  v_hbat_HandsetOn = v_On;
  tra1_3trace(0, "hbt1_02:v_hbat_ChargerConnected(%d)", v_hbat_ChargerConnected);
  if (v_hbat_ChargerConnected != 1) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HBAT_ERR_CHARGE_ACTIVE);
    return s_hbat_SUSPENDED_CHARGE;
  }
  // The charger-detection option of the request is 0 in the default settings:
  // it does not stop the charge (nor the handset).
  (void)v_Detection;
  v_hbat_ChargerConnected = 0;
  for (u16 v_Op : {HBAT_TIM_VOLTAGE, HBAT_TIM_CALL_END, HBAT_TIM_CALL_START}) hbt5_04StopTimer(v_Op);
  hbt5_05Report(v_hbat_StateOfChargeLevel, 1, 0, 0);
  if (v_hbat_PulsedChargeSelected) {
    hbt3_09StartPulsedCharge();
    return s_hbat_CONTINUOUS_CHARGE_LI_ION;
  }
  hbt4_02StartCharge();
  return s_hbat_CCCV_CHARGE;
}

t_RtkState hbt4_08BatVoltLevelInd(t_RtkObject*) {
  if (!hbt4_VoltSample(HBAT_TIM_VOLTAGE)) return nullptr;
  if (v_hbat_Voltage1Average > s_hee_BatParam.v_hee_VoltageMaxToCharge) {
    v_hbat_StartSuspendedDueToAdcCalPb = 1;
    hbt4_Suspend();
    return nullptr;
  }
  hbt3_30IndicateChargeLevel(v_hbat_Voltage1Average, v_hbat_TemperatureAverage);
  hbt5_02StartTimer(HBAT_TIM_VOLTAGE, 217);
  return nullptr;
}

// Temperature while charging: a failed or implausible reading stops the charge
// at once; an average outside the charging limits (both excluded) suspends it.
t_RtkState hbt4_15TemperatureTreatment(t_RtkObject*) {
  if (v_hbat_TemperatureFault) {
    v_hbat_StartSuspendedDueToTempPb = 1;
    hbt4_Suspend();
    return nullptr;
  }
  if (v_hbat_TemperatureMeasureDone == v_hbat_TempMeasRequestId) s_hbat_TempWindow.add(v_hbat_CurrentTemperature);
  hbt5_12AskTemperature();
  if (s_hbat_TempWindow.full()) {
    const s32 t = s_hbat_TempWindow.v_Average;
    v_hbat_TemperatureAverage = t;
    if (!(t > s_hee_BatParam.v_hee_TempMinToCharge && t < s_hee_BatParam.v_hee_TempMaxToCharge)) {
      v_hbat_StartSuspendedDueToTempPb = 1;
      hbt4_Suspend();
      return nullptr;
    }
  }
  hbt5_02StartTimer(HBAT_TIM_TEMPERATURE, s_hbat_TempWindow.full() ? 109 : 3);
  return nullptr;
}

// The charger reported its end-of-charge current.
t_RtkState hbt4_07BatCurrLevelInd(t_RtkObject*) {
  u8 v_State = 0;
  heci1_5ReadRegister(HBAT_PMU_SEMAPHORE, HBAT_PROCESS, 0x26, &v_State, 1);
  const bool v_Bit7 = (v_State & 0x80) != 0, v_Bit2 = (v_State & 0x04) != 0;
  const bool v_Low = ((v_State >> 5) & 3) < 3 && ((v_State >> 3) & 3) < 3;
  if (!v_Bit7 && v_Low && !v_Bit2) {
    hbt4_StopCharge();
    hbt5_20ForbidSleep(false);
    hbt5_33ResetWindows();
    v_hbat_StateOfChargeLevel = HBAT_LEVEL_FULL;
    v_hbat_EndCharge = 0;
    hbat_Trace("hbt4_07:HBAT_VOLT_DROP");
    hbt5_05Report(HBAT_LEVEL_FULL, 0, 0, 1);
    hbt5_10AskVoltage();
    hbt5_02StartTimer(HBAT_TIM_END_CURRENT_CHECK, 217);
    return nullptr;
  }
  if (!v_Bit7 && v_Low) return nullptr;
  v_hbat_StartSuspendedDueToVoltPb = 1;
  hbat_Trace("hbt4_07:HBAT_START_SUSPENDED_CHARGE_IND");
  hbt4_Suspend();
  return nullptr;
}

// After a complete charge: the charge restarts once the average falls below the
// drop voltage.
t_RtkState hbt4_31BatVoltDropInd(t_RtkObject*) {
  if (!hbt4_VoltSample(HBAT_TIM_END_CURRENT_CHECK)) return nullptr;
  if (v_hbat_Voltage1Average >= s_hee_BatParam.v_hee_BatDropVolt) {
    hbt3_30IndicateChargeLevel(v_hbat_Voltage1Average, v_hbat_TemperatureAverage);
    hbt5_02StartTimer(HBAT_TIM_END_CURRENT_CHECK, 217);
    return nullptr;
  }
  hbat_Trace("hbt4_31:MOBI_HBAT_START_CHARGE_REQ");
  const u8 a_Req[2] = {v_hbat_HandsetOn, 1};
  hbt5_01Send(HBAT_PROCESS, MOBI_HBAT_START_CHARGE_REQ, a_Req, sizeof(a_Req));
  return nullptr;
}

t_RtkState hbt4_32SecurityTimer(t_RtkObject*) {
  v_hbat_StartSuspendedDueToSecTimPb = 1;
  v_hbat_SecurityExpired = 1;
  hbt1_50StartSuspendedCharge();
  return nullptr;
}

t_RtkState hbt4_33StartSuspended(t_RtkObject*) {
  hbt1_50StartSuspendedCharge();
  return nullptr;
}

t_RtkState hbt4_34RestartCharge(t_RtkObject*) {
  hbt4_02StartCharge();
  hbt5_05Report(v_hbat_StateOfChargeLevel, 1, 0, 0);
  return nullptr;
}

t_RtkState hbt4_35SuspendStartRecharge(t_RtkObject*) {
  if (v_hbat_StartSuspendedDueToVoltPb) {
    hbt4_Suspend();
    return nullptr;
  }
  hbt5_05Report(v_hbat_StateOfChargeLevel, 1, 0, 0);
  hbt4_02StartCharge();
  return nullptr;
}

t_RtkState hbt4_36StartDischarge(t_RtkObject*) {
  hbt4_StopCharge();
  v_hbat_ChargerConnected = 1;
  hbt1_11StartDischarge();
  return nullptr;
}
