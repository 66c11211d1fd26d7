// Battery manager: settings, published state, messages and timers, the level
// report, and the measurement answers every state shares.
#include "basictypes.h"
#include <algorithm>
#include <cstring>

#include "hbat_priv.h"
#include "plh.h"
#include "tra.h"

const t_hbat_Settings c_hee_BatParamDefaults = {
    4'200'000,  // suspended above the Li-ion cut-off
    300,        // minutes of one charge
    0,
    45'000'000,  // charging strictly between 0 C and 45 C
    3'000'000,
    42'000'000,  // recharge from suspended between 3 C and 42 C (inclusive)
    {{3'520'000, 3'670'000, 3'780'000, 4'200'000},
     {3'520'000, 3'670'000, 3'780'000, 4'200'000},
     {3'520'000, 3'670'000, 3'780'000, 4'200'000},
     {3'520'000, 3'670'000, 3'780'000, 4'200'000}},
    3'450'000,  // low-battery indication during discharge
    4'100'000,  // recharge after a full charge below this
    7'200,
    4,
    60,
    10,
    30,
    5,
    100,
};
t_hbat_Settings s_hee_BatParam = c_hee_BatParamDefaults;

u8 v_hbat_StateOfChargeLevel = HBAT_LEVEL_UNKNOWN;
u8 v_hbat_StateOfChargeStatus[4] = {HBAT_LEVEL_UNKNOWN, 0, 0, 0};
u32 v_hbat_CurrentVoltage1 = 0;
s32 v_hbat_CurrentTemperature = 25'000'000, v_hbat_Voltage1Average = 0;
s32 v_hbat_TemperatureAverage = 25'000'000;
u8 v_hbat_ChargerConnected = 1;
u8 v_hbat_StartSuspendedDueToTempPb, v_hbat_StartSuspendedDueToVoltPb, v_hbat_StartSuspendedDueToAdcCalPb,
    v_hbat_StartSuspendedDueToSecTimPb;
u8 v_hbat_TemperatureFault;
u8 v_hbat_SecurityExpired;
u32 v_hbat_RemainingTimeForFullCharge;
u16 v_hbat_BatteryType;
u8 v_hbat_Status;
u32 a_hbat_LevelMinutes[5];

t_hbat_Window s_hbat_VoltWindow, s_hbat_ChargeVoltWindow, s_hbat_TempWindow;
u16 v_hbat_BatVoltRequestId, v_hbat_Voltage1MeasureDone, v_hbat_TempMeasRequestId, v_hbat_TemperatureMeasureDone,
    v_hbat_BatTypeRequestId, v_hbat_BatteryTypeMeasureDone, v_hbat_BurstRequestId;
u8 v_hbat_StartType, v_hbat_BatteryTypeKnown, v_hbat_TemperatureKnown, v_hbat_InitConfirmed;
u8 v_hbat_SwitchOffActivated, v_hbat_BatteryLevelAlreadyDetermined, v_hbat_HandsetOn;
u8 v_hbat_AdcRetries;
u16 v_hbat_MissingVoltage;
u8 v_hbt5_TempJumpCount, v_hbt5_VoltUpCount, v_hbt5_VoltDownCount, v_hbt5_VoltageDropCnt, v_hbt5_NewSeriesPending;
u8 v_hbat_PcLevelPending;
u8 v_hbat_ChargeStatusForDebug;

void hbat_Trace(const char* p_Text) { tra1_3trace(0, "%s", p_Text); }

// The charger's end-of-charge interrupt (HECI's task): a message to the process.
void hbat_PostChargeCurrentInt() { hbt5_01Send(HBAT_PROCESS, HBAT_CHARGE_CURRENT_INT, nullptr, 0); }

void t_hbat_Window::add(s32 v) {
  a_Values[v_Next] = v;
  v_Next = static_cast<u8>((v_Next + 1) % v_Size);
  if (v_Count < v_Size) ++v_Count;
  if (full()) {
    s64 v_Sum = 0;
    for (u8 i = 0; i < v_Size; ++i) v_Sum += a_Values[i];
    v_Average = static_cast<s32>(v_Sum / v_Size);
  }
}

void hbt5_01Send(u8 v_To, u16 v_Type, const void* p_Body, u16 v_Length) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + v_Length)));
  if (p_Msg == nullptr) return;
  if (v_Length != 0) std::memcpy(p_Msg + 1, p_Body, v_Length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, HBAT_PROCESS), Rtk_Identity(0, v_To), v_Type, p_Msg);
}

static t_TimerID hbt5_Timer(u16 v_Op) { return Rtk_TimerId(Rtk_Identity(0, HBAT_PROCESS), v_Op); }

void hbt5_02StartTimer(u16 v_Op, u32 v_Ticks, u32 v_Precision) {
  RtkStopTimer(hbt5_Timer(v_Op));
  RtkStartTimer(hbt5_Timer(v_Op), HBAT_TASK, v_Ticks, RTK_TIMER_ONE_SHOT, v_Precision);
}

void hbt5_04StopTimer(u16 v_Op) { RtkStopTimer(hbt5_Timer(v_Op)); }

// The level report: a suspended charge shows as not charging, the low-battery
// byte follows the level.
void hbt5_03InformMMI() {
  u8* s = v_hbat_StateOfChargeStatus;
  v_hbat_ChargeStatusForDebug = s[3] != 0 ? 3 : s[1];
  if (s[1] == 2) s[1] = 0;
  s[2] = s[0] == HBAT_LEVEL_EMPTY ? 1 : 0;
  henif_SetLowBatLcdControl(s[2]);
  tra1_3trace(0, "hbt5_03:v_Battery_at_90_of_charge(%d)v_InCharge(%d)", s[3], s[1]);
  hbt5_01Send(HBAT_PROCESS_ENV, MOBI_HBAT_CHARGE_LEVEL_IND, s, 4);
}

void hbt5_05Report(u8 v_Level, u8 v_InCharge, u8 v_Low, u8 v_Complete) {
  v_hbat_StateOfChargeStatus[0] = v_Level;
  v_hbat_StateOfChargeStatus[1] = v_InCharge;
  v_hbat_StateOfChargeStatus[2] = v_Low;
  v_hbat_StateOfChargeStatus[3] = v_Complete;
  hbt5_03InformMMI();
}

static void hbt5_15Ask(u32 v_Channel, u16 v_Id, u8 v_Conversion, u8 v_Mode) {
  t_ha2d_ReadReq s_Req{v_Channel, v_Id, HBAT_PROCESS, v_Conversion, v_Mode};
  hbt5_01Send(PROCESS_HA2D_NUMBER, MOBI_HA2D_READ_REQ, &s_Req, HA2D_READ_REQ_LENGTH);
}

// A new request goes out only once the previous one was answered.
void hbt5_10AskVoltage() {
  if (v_hbat_BatVoltRequestId != v_hbat_Voltage1MeasureDone) return;
  hbt5_15Ask(HA2D_CH_BATTERY, ++v_hbat_BatVoltRequestId, 1, 1);
}
void hbt5_12AskTemperature() {
  if (v_hbat_TempMeasRequestId != v_hbat_TemperatureMeasureDone) return;
  hbt5_15Ask(HA2D_CH_TEMPERATURE, ++v_hbat_TempMeasRequestId, 1, 0);
}
void hbt5_13AskBatteryType() {
  if (v_hbat_BatTypeRequestId != v_hbat_BatteryTypeMeasureDone) return;
  hbt5_15Ask(HA2D_CH_CURRENT, ++v_hbat_BatTypeRequestId, 0, 0);
}
void hbt5_14AskBurstVoltage() { hbt5_15Ask(HA2D_CH_BATTERY, ++v_hbat_BurstRequestId, 1, 2); }

void hbt5_20ForbidSleep(bool v_Forbid) {
  u32 v_Saved = mc_rtk_save_disable_int();
  if (v_Forbid)
    v_dpw_SleepBitField |= 1u << 8;
  else
    v_dpw_SleepBitField &= ~(1u << 8);
  mc_rtk_restore_int(v_Saved);
}

void hbt5_32StopChargeTimers() {
  for (u16 v_Op : {HBAT_TIM_SECURITY, HBAT_TIM_TEMPERATURE, HBAT_TIM_VOLTAGE, HBAT_TIM_END_CURRENT_CHECK,
                   HBAT_TIM_FULL_CHECK, HBAT_TIM_SUSPENDED_REPORT})
    hbt5_04StopTimer(v_Op);
}

void hbt5_33ResetWindows() {
  s_hbat_VoltWindow.clear(HBAT_VOLT_WINDOW);
  s_hbat_ChargeVoltWindow.clear(HBAT_VOLT_WINDOW);
  s_hbat_TempWindow.clear(HBAT_TEMP_WINDOW);
}

namespace {

// Temperature answer: outside the plausible range (a failed thermistor reads far
// below it) it is refused and the fault noted, so that no charge goes on on an
// old average; a jump away from the average is refused up to six times.
void hbt5_40TreatTemperature(s32 v, bool v_InInit) {
  if (v_InInit) {
    v_hbat_CurrentTemperature = v;
    v_hbat_TemperatureAverage = v;
    v_hbat_TemperatureFault = (v < -40'000'000 || v > 75'000'000) ? 1 : 0;
    return;
  }
  if (v < -40'000'000 || v > 75'000'000) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_TEMP_RANGE);
    u8 v_Reg = 0;
    heci1_5ReadRegister(HBAT_PMU_SEMAPHORE, HBAT_PROCESS, 0x14, &v_Reg, 1);
    v_Reg = 0xF1;
    heci1_6WriteRegister(HBAT_PMU_SEMAPHORE, HBAT_PROCESS, 0x14, &v_Reg, 1);
    // Not asked again at once: a failed thermistor would keep the converter busy
    // for ever; the next periodic measurement asks.
    v_hbat_TemperatureFault = 1;
    return;
  }
  if (s_hbat_TempWindow.full()) {
    const s64 v_Gap = static_cast<s64>(v) - s_hbat_TempWindow.v_Average;
    if ((v_Gap > 10'000'000 || v_Gap < -10'000'000)) {
      if (v_hbt5_TempJumpCount < 6) {
        ++v_hbt5_TempJumpCount;
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_TEMP_JUMP);
        v_hbat_CurrentTemperature = s_hbat_TempWindow.v_Average;
        hbt5_12AskTemperature();
        return;
      }
      v_hbt5_TempJumpCount = 0;
    }
  }
  v_hbat_TemperatureFault = 0;
  v_hbat_CurrentTemperature = v;
}

// A voltage answer: plausibility, then the compensation. The unknown first level reads a
// little high, a low battery outside a call a little low.
void hbt5_41TreatVoltage(s32 v) {
  const t_hbat_VoltageVerdict s = hbt5_41TreatVoltage1OutOfRange(v);
  if (s.v_Error != 0) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, s.v_Error);
  if (s.v_NewSeries) hbt5_43GetNewADCValue();
  if (s.v_AskAgain) hbt5_10AskVoltage();
  v = s.v_Value;
  if (v_hbat_StateOfChargeLevel == HBAT_LEVEL_UNKNOWN && v >= 3'650'000 && v <= 4'200'000) v += 30'000;
  if (v_hbat_StateOfChargeStatus[2] != 0 && (v_hbat_Status & 1) == 0) v -= 40'000;
  v_hbat_CurrentVoltage1 = static_cast<u32>(std::max<s32>(v, 0));
}

}  // namespace

t_hbat_VoltageVerdict hbt5_41TreatVoltage1OutOfRange(s32 v) {
  const s32 a = v_hbat_Voltage1Average;
  t_hbat_VoltageVerdict s{v, 0, false, false};
  // A reading no battery gives (a converter fault) is never used, not even as a new average:
  // it is counted and measured again, the average standing in for it.
  if (v < HBAT_VOLT_MIN_UV || v > HBAT_VOLT_MAX_UV) {
    ++v_hbt5_VoltageDropCnt;
    s.v_Error = HBAT_ERR_VOLT_RANGE;
    s.v_AskAgain = true;
    s.v_Value = a;  // 0 while no average is known: no sampler takes it
    return s;
  }
  if (static_cast<s64>(v) - a > HBAT_VOLT_RESEED_UV || static_cast<s64>(a) - v > HBAT_VOLT_RESEED_UV) {
    v_hbat_Voltage1Average = v;
    return s;
  }
  if (v_hbt5_NewSeriesPending) return s;  // (an average of 0 was replaced above)
  // One band: a jump that way is counted and refused, the 16th starts a new series; a value
  // that is not a jump that way counts one down.
  auto band = [&](bool v_Jump, u8& v_Count, u32 v_Error) {
    if (!v_Jump) {
      if (v_Count != 0) --v_Count;
      return;
    }
    if (++v_Count >= HBAT_VOLT_JUMPS_FOR_NEW_SERIES) {
      s.v_NewSeries = true;
      return;
    }
    s.v_Error = v_Error;
    s.v_AskAgain = true;
    s.v_Value = a;
  };
  band(v > a + HBAT_VOLT_JUMP_UV, v_hbt5_VoltUpCount, HBAT_ERR_VOLT_UP);
  if (!s.v_NewSeries) band(v < a - HBAT_VOLT_JUMP_UV, v_hbt5_VoltDownCount, HBAT_ERR_VOLT_DOWN);
  if (s.v_NewSeries) {
    v_hbt5_VoltUpCount = v_hbt5_VoltDownCount = 0;
    v_hbt5_NewSeriesPending = 1;
  }
  return s;
}

void hbt5_44SetVoltageAverage(s32 v_Average) {
  v_hbat_Voltage1Average = v_Average;
  v_hbt5_NewSeriesPending = 0;
}

// A new series of voltage measurements: the windows are emptied and the periodic voltage
// measurement starts again in 4 ticks (outside the start, which measures on requests only).
void hbt5_43GetNewADCValue() {
  s_hbat_VoltWindow.clear(HBAT_VOLT_WINDOW);
  s_hbat_ChargeVoltWindow.clear(HBAT_VOLT_WINDOW);
  t_RtkState p_State = nullptr;
  Rtk05_9GetActiveProcessState(HBAT_PROCESS, &p_State);
  if (p_State != s_hbat_INIT) hbt5_02StartTimer(HBAT_TIM_VOLTAGE, HBAT_NEW_SERIES_TICKS);
}

u32 hbt5_30TreatReadCnf(t_RtkObject* pp_Obj, bool v_InInit) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  if (p_Msg == nullptr || p_Msg->v_Length < sizeof(t_MsgHeader) + 11) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_UNEXPECTED | 3);
    return 0xFF;
  }
  t_ha2d_ReadCnf s_Cnf{};
  const u8* p = reinterpret_cast<const u8*>(p_Msg + 1);
  std::memcpy(&s_Cnf.v_Channel, p, 4);
  std::memcpy(&s_Cnf.v_Value, p + 4, 4);
  std::memcpy(&s_Cnf.v_RequestId, p + 8, 2);
  s_Cnf.v_Mode = p[10];
  v_hbat_AdcRetries = 0;
  switch (s_Cnf.v_Channel) {
    case HA2D_CH_TEMPERATURE:
      v_hbat_TemperatureMeasureDone = s_Cnf.v_RequestId;
      hbt5_40TreatTemperature(s_Cnf.v_Value, v_InInit);
      return HA2D_CH_TEMPERATURE;
    case HA2D_CH_CURRENT:
      v_hbat_BatteryTypeMeasureDone = s_Cnf.v_RequestId;
      v_hbat_BatteryType = (s_Cnf.v_Value >= -99 && s_Cnf.v_Value <= 99) ? 750 : 0;
      return HA2D_CH_CURRENT;
    case HA2D_CH_BATTERY:
      if (s_Cnf.v_Mode == 2) {  // during a transmit burst: noted, not used
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_BURST);
        return 0xFF;
      }
      v_hbat_Voltage1MeasureDone = s_Cnf.v_RequestId;
      hbt5_41TreatVoltage(s_Cnf.v_Value);
      return HA2D_CH_BATTERY;
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_UNEXPECTED | 3);
      return 0xFF;
  }
}

// A refused conversion (the converter gave no result) is asked again a few
// times, then reported; the periodic measurement asks again later.
u32 hbt5_31TreatReadErr(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  if (p_Msg == nullptr || p_Msg->v_Length < sizeof(t_MsgHeader) + 10) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_UNEXPECTED | 4);
    return 0xFF;
  }
  u32 v_Channel = 0;
  u16 v_Id = 0;
  const u8* p = reinterpret_cast<const u8*>(p_Msg + 1);
  std::memcpy(&v_Channel, p, 4);
  std::memcpy(&v_Id, p + 8, 2);
  // The request counts as answered, so that it can be asked again.
  if (v_Channel == HA2D_CH_BATTERY) v_hbat_Voltage1MeasureDone = v_hbat_BatVoltRequestId;
  if (v_Channel == HA2D_CH_TEMPERATURE) v_hbat_TemperatureMeasureDone = v_hbat_TempMeasRequestId;
  if (v_Channel == HA2D_CH_CURRENT) v_hbat_BatteryTypeMeasureDone = v_hbat_BatTypeRequestId;
  if (v_hbat_AdcRetries < HBAT_ADC_RETRIES) {
    ++v_hbat_AdcRetries;
    if (v_Channel == HA2D_CH_BATTERY) hbt5_10AskVoltage();
    if (v_Channel == HA2D_CH_TEMPERATURE) hbt5_12AskTemperature();
    if (v_Channel == HA2D_CH_CURRENT) hbt5_13AskBatteryType();
    return 0xFF;
  }
  v_hbat_AdcRetries = 0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HBAT_ERR_ADC | (v_Channel & 0xFF));
  return v_Channel;
}
