// Battery manager: the bars while charging and the four-phase pulsed charge (its
// timer durations, the relaxation time measured between pulses, the phase rules
// and the handlers of its two states).
#include "basictypes.h"
#include "hbat_priv.h"
#include "tra.h"
#include "rtkgener.h"

u32 hbt3_40SecondsToTicks(u32 v_Seconds) {
  const u64 v_Frames = static_cast<u64>(v_Seconds) * 1'000'000u / 4'615u;
  const u64 v_Ticks = v_Frames / 2 + 1;
  return v_Ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v_Ticks);
}

u32 hbt3_41MeanRelaxation(u32 v_DelaySeconds, u32 v_Pulses, u32 v_PulseMs) {
  if (v_Pulses == 0) return 0;
  const u64 v_Delay = static_cast<u64>(v_DelaySeconds) * 1000u;
  const u64 v_Busy = static_cast<u64>(v_Pulses) * v_PulseMs;
  if (v_Busy >= v_Delay) return 0;
  return static_cast<u32>((v_Delay - v_Busy) / v_Pulses);
}

// Bars while charging: the row of the charge thresholds by temperature range
// (3 below 35 C, else 0); from an unknown level up to five steps, else one.
u8 hbt3_30IndicateChargeLevel(s32 v, s32 v_Temperature) {
  const u8 v_Range = v_Temperature < 35'000'000 ? 3 : 0;
  const s32* p_Row = s_hee_BatParam.a_hee_LiIonChargeLevel[v_Range];
  u8 v_Level = v_hbat_StateOfChargeLevel;
  const u8 v_Previous = v_Level;
  int v_Steps = 1;
  if (v_Level == HBAT_LEVEL_UNKNOWN) {
    v_Level = HBAT_LEVEL_EMPTY;
    v_Steps = 5;
  }
  for (; v_Steps > 0; --v_Steps) {
    if (v_Level == HBAT_LEVEL_EMPTY && v > p_Row[0])
      v_Level = HBAT_LEVEL_ONE;
    else if (v_Level == HBAT_LEVEL_ONE && v > p_Row[1])
      v_Level = HBAT_LEVEL_TWO;
    else if (v_Level == HBAT_LEVEL_TWO && v > p_Row[2])
      v_Level = HBAT_LEVEL_THREE;
    else
      break;
  }
  tra1_3trace(0, "hbt3_30:vl_TempRange(%d)vp_ChargeValue(%d)", v_Range, static_cast<int>(v));
  v_hbat_StateOfChargeLevel = v_Level;
  v_hbat_StateOfChargeStatus[0] = v_Level;
  if (v_Level != v_Previous) hbt5_03InformMMI();
  return v_Level;
}

// ---- Pulsed-charge phases -----------------------------------------------------------------
// The phase sequence of the four-phase Li-ion charge: phases 1 and 3 charge
// continuously, 2 and 4 in pulses; HBAT_PHASE_SUSPENDED ends it for a
// suspension (voltage cause). The rules below decide the phase; the handlers
// after them run the phases in the two pulsed-charge states.

u8 hbt3_42PhaseAtStart(u8 v_Phase, bool v_Comparator) {
  if (v_Phase == 1 && !v_Comparator) return 2;  // already above the comparator: pulses at once
  if (v_Phase == 3 && !v_Comparator) return 4;
  return v_Phase;
}

u8 hbt3_43PhaseAtTimeOut(u8 v_Phase, bool v_Comparator) {
  switch (v_Phase) {
    case 1:
      return v_Comparator ? 1 : HBAT_PHASE_SUSPENDED;
    case 3:
      return v_Comparator ? 2 : 4;
    default:
      return v_Phase;
  }
}

u8 hbt3_44PhaseAfterSampling(u8 v_Phase, s32 v_AverageUv, bool v_Comparator) {
  if (v_AverageUv > s_hee_BatParam.v_hee_VoltageMaxToCharge) return HBAT_PHASE_SUSPENDED;
  if (v_Comparator) return v_Phase == 2 ? 1 : v_Phase == 4 ? 3 : v_Phase;
  return v_Phase;  // the phase starts again
}

bool hbt3_45PhaseForbidsSleep(u8 v_Phase) { return v_Phase == 2 || v_Phase == 4; }

bool hbt3_46RelaxationGoesOn(u8 v_Phase, u32 v_MeanRelaxMs) {
  // Phase 2 leaves for phase 3 once the relaxation between pulses is long
  // enough; phase 4 measures again for ever.
  return v_Phase == 4 || v_MeanRelaxMs < s_hee_BatParam.v_hee_RelaxTimeMaxForPhase2;
}

u32 hbt3_47PhaseTimeOut(u8 v_Phase) {
  switch (v_Phase) {
    case 1:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase1);
    case 2:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase2);
    case 3:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase3);
    case 4:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase4);
    default:
      return 0;
  }
}

// ---- The pulsed charge as a process -------------------------------------------------------
// Selected by v_hbat_PulsedChargeSelected at the start of a charge. Every phase
// starts by a request to the process itself, so the state follows the phase:
// 1 and 3 in s_hbat_CONTINUOUS_CHARGE_LI_ION, 2 and 4 in s_hbat_TRICKLE_CHARGE_LI_ION.

u8 v_hbat_PulsedChargeSelected = 0;
u8 v_hbt3_CurrentPhase = 0;
u16 v_hbt3_NbPulse = 0;
u32 v_hbt3_MoyTimeRelaxTick = 0;
u16 v_hbt3_NbGoToPhase2 = 0, v_hbt3_NbGoToPhase3 = 0, v_hbt3_NbGoToPhase4 = 0;
u16 v_hbt3_NbComeBackPhase1 = 0, v_hbt3_NbComeBackPhase2 = 0, v_hbt3_NbComeBackPhase3 = 0;

namespace {

constexpr u16 a_hbt3_PhaseReq[5] = {0, MOBI_HBAT_START_PHASE1_REQ, MOBI_HBAT_START_PHASE2_REQ,
                                    MOBI_HBAT_START_PHASE3_REQ, MOBI_HBAT_START_PHASE4_REQ};
constexpr u16 a_hbt3_Timers[] = {HBAT_TIM_PHASE1,    HBAT_TIM_PHASE2,  HBAT_TIM_PHASE3, HBAT_TIM_PHASE4,
                                 HBAT_TIM_SAMPLE2,   HBAT_TIM_SAMPLE4, HBAT_TIM_RELAX2, HBAT_TIM_RELAX4,
                                 HBAT_TIM_PULSE_END, HBAT_TIM_VOLTAGE};
constexpr u32 HBAT_PHASE_SAMPLE_TICKS = 6, HBAT_PULSE_SAMPLE_TICKS = 3;

t_hbat_Window s_hbt3_Samples;

void hbt3_StopPhaseTimers() {
  for (u16 v_Op : a_hbt3_Timers) hbt5_04StopTimer(v_Op);
  dbt2_11StopTimer();
}

void hbt3_Suspend() {
  v_hbat_StartSuspendedDueToVoltPb = 1;
  hbt5_01Send(HBAT_PROCESS, HBAT_START_SUSPENDED_CHARGE_IND, nullptr, 0);
}

// Moves to a phase by the process's own request (a suspension ends the charge).
void hbt3_GoTo(u8 v_Phase) {
  if (v_Phase == HBAT_PHASE_SUSPENDED) {
    hbt3_Suspend();
    return;
  }
  if (v_Phase < 1 || v_Phase > 4) return;
  const u8 v_From = v_hbt3_CurrentPhase;
  if (v_Phase == 2 && v_From == 1) ++v_hbt3_NbGoToPhase2;
  if (v_Phase == 3 && v_From == 2) ++v_hbt3_NbGoToPhase3;
  if (v_Phase == 4 && v_From == 3) ++v_hbt3_NbGoToPhase4;
  if (v_Phase == 1 && v_From == 2) ++v_hbt3_NbComeBackPhase1;
  if (v_Phase == 2 && v_From == 3) ++v_hbt3_NbComeBackPhase2;
  if (v_Phase == 3 && v_From == 4) ++v_hbt3_NbComeBackPhase3;
  hbt5_01Send(HBAT_PROCESS, a_hbt3_PhaseReq[v_Phase], nullptr, 0);
}

u8 hbt3_PhaseOfRequest(const t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || pp_Obj->u_ReceivedObj.p_Message == nullptr) return 0;
  const u16 v_Op = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  for (u8 p = 1; p <= 4; ++p)
    if (a_hbt3_PhaseReq[p] == v_Op) return p;
  return 0;
}

// One voltage sample of a window of 16; true once full (its average in v_hbat_Voltage1Average).
bool hbt3_Sample(u16 v_Timer, u32 v_Ticks) {
  if (v_hbat_Voltage1MeasureDone == v_hbat_BatVoltRequestId && v_hbat_CurrentVoltage1 != 0)
    s_hbt3_Samples.add(static_cast<s32>(v_hbat_CurrentVoltage1));
  hbt5_10AskVoltage();
  if (!s_hbt3_Samples.full()) {
    hbt5_02StartTimer(v_Timer, v_Ticks);
    return false;
  }
  hbt5_44SetVoltageAverage(s_hbt3_Samples.v_Average);
  s_hbt3_Samples.clear(HBAT_VOLT_WINDOW);
  return true;
}

void hbt3_ShowFull() {
  if (v_hbat_StateOfChargeLevel == HBAT_LEVEL_THREE) return;
  v_hbat_StateOfChargeLevel = HBAT_LEVEL_THREE;
  v_hbat_StateOfChargeStatus[0] = HBAT_LEVEL_THREE;
  hbt5_03InformMMI();
}

void hbt3_UpdateBars(u8 v_Phase) {
  if (v_Phase >= 3)
    hbt3_ShowFull();
  else if (v_hbat_Voltage1Average != 0)
    hbt3_30IndicateChargeLevel(v_hbat_Voltage1Average, v_hbat_TemperatureAverage);
}

u32 hbt3_RelaxDelay(u8 v_Phase) {
  return v_Phase == 2 ? s_hee_BatParam.v_hee_DelayToCalculateTR2 : s_hee_BatParam.v_hee_DelayToCalculateTR4;
}

}  // namespace

void hbt3_09StartPulsedCharge() {
  hbt5_02StartTimer(HBAT_TIM_TEMPERATURE, 109);
  hbt5_04StopTimer(HBAT_TIM_END_CURRENT_CHECK);
  hbt5_04StopTimer(HBAT_TIM_FULL_CHECK);
  v_hbat_RemainingTimeForFullCharge = (12'960u * s_hee_BatParam.v_hee_SecurityTimerEndCharge / 2u) + 1u;
  hbt5_02StartTimer(HBAT_TIM_SECURITY, v_hbat_RemainingTimeForFullCharge);
  hbt5_33ResetWindows();
  s_hbt3_Samples.clear(HBAT_VOLT_WINDOW);
  v_hbt3_NbPulse = 0;
  v_hbt3_CurrentPhase = 0;
  hbt5_10AskVoltage();
  hbt5_12AskTemperature();
  if (v_hbat_TemperatureFault) {  // a thermistor known to have failed: no charge at all
    v_hbat_StartSuspendedDueToTempPb = 1;
    hbt5_01Send(HBAT_PROCESS, HBAT_START_SUSPENDED_CHARGE_IND, nullptr, 0);
    return;
  }
  hbt5_01Send(HBAT_PROCESS, MOBI_HBAT_START_PHASE1_REQ, nullptr, 0);
}

// A phase request: charge lines, comparator, and the phase's timers.
t_RtkState hbt3_10StartPhase(t_RtkObject* pp_Obj) {
  const u8 v_Phase = hbt3_PhaseOfRequest(pp_Obj);
  if (v_Phase == 0) return nullptr;
  hbt3_StopPhaseTimers();
  v_hbt3_CurrentPhase = v_Phase;
  hbt5_20ForbidSleep(hbt3_45PhaseForbidsSleep(v_Phase));
  s_hbt3_Samples.clear(HBAT_VOLT_WINDOW);
  const bool v_Comparator = dbt0_06ComparatorState();
  tra1_3trace(0, "hbt3_10:phase(%d)comparator(%d)", v_Phase, v_Comparator ? 1 : 0);
  if (v_Phase == 1 || v_Phase == 3) {
    const u8 v_Next = hbt3_42PhaseAtStart(v_Phase, v_Comparator);
    if (v_Next != v_Phase) {
      hbt3_GoTo(v_Next);
      return nullptr;
    }
    if (v_Phase == 3) {
      hbt3_ShowFull();
      dbt0_01SetPreChargeMode();
    } else {
      dbt0_02SetFullChargeMode();
    }
    hbt5_02StartTimer(HBAT_TIM_VOLTAGE, HBAT_PHASE_SAMPLE_TICKS);
    hbt5_02StartTimer(v_Phase == 1 ? HBAT_TIM_PHASE1 : HBAT_TIM_PHASE3, hbt3_47PhaseTimeOut(v_Phase));
    return nullptr;
  }
  if (v_Comparator) {  // below the comparator again: back to the continuous phase
    hbt3_GoTo(static_cast<u8>(v_Phase - 1));
    return nullptr;
  }
  v_hbt3_NbPulse = 0;
  hbt3_UpdateBars(v_Phase);
  dbt0_03SetStopChargeMode();
  hbt5_02StartTimer(v_Phase == 2 ? HBAT_TIM_PHASE2 : HBAT_TIM_PHASE4, hbt3_47PhaseTimeOut(v_Phase));
  hbt5_02StartTimer(v_Phase == 2 ? HBAT_TIM_RELAX2 : HBAT_TIM_RELAX4, hbt3_40SecondsToTicks(hbt3_RelaxDelay(v_Phase)));
  return nullptr;
}

// Continuous phases: voltage samples every 6 ticks; the bars follow them. An average
// above the charge limit suspends the charge (the comparator alone is not trusted with it).
t_RtkState hbt3_11ContinuousVoltage(t_RtkObject*) {
  if (!hbt3_Sample(HBAT_TIM_VOLTAGE, HBAT_PHASE_SAMPLE_TICKS)) return nullptr;
  if (v_hbat_Voltage1Average > s_hee_BatParam.v_hee_VoltageMaxToCharge) {
    hbt3_Suspend();
    return nullptr;
  }
  hbt3_UpdateBars(v_hbt3_CurrentPhase);
  hbt5_02StartTimer(HBAT_TIM_VOLTAGE, HBAT_PHASE_SAMPLE_TICKS);
  return nullptr;
}

t_RtkState hbt3_12ContinuousTimeOut(t_RtkObject*) {
  hbt3_GoTo(hbt3_43PhaseAtTimeOut(v_hbt3_CurrentPhase, dbt0_06ComparatorState()));
  return nullptr;
}

// Pulsed phases: at each period a pulse of v_hee_PulseDuration in full-charge mode.
t_RtkState hbt3_13Pulse(t_RtkObject*) {
  dbt0_02SetFullChargeMode();
  dbt2_10SetTimer();
  ++v_hbt3_NbPulse;
  const u32 v_Ticks = Rtk_MsToTicks(v_hee_PulseDuration);
  hbt5_02StartTimer(HBAT_TIM_PULSE_END, v_Ticks == 0 ? 1 : v_Ticks);
  return nullptr;
}

// End of a pulse: the charge stops and 16 voltages are sampled 3 ticks apart.
t_RtkState hbt3_14PulseEnd(t_RtkObject*) {
  dbt2_11StopTimer();
  dbt0_03SetStopChargeMode();
  s_hbt3_Samples.clear(HBAT_VOLT_WINDOW);
  hbt5_02StartTimer(v_hbt3_CurrentPhase == 2 ? HBAT_TIM_SAMPLE2 : HBAT_TIM_SAMPLE4, HBAT_PULSE_SAMPLE_TICKS);
  return nullptr;
}

t_RtkState hbt3_15PulsedSample(t_RtkObject*) {
  const u8 v_Phase = v_hbt3_CurrentPhase;
  if (!hbt3_Sample(v_Phase == 2 ? HBAT_TIM_SAMPLE2 : HBAT_TIM_SAMPLE4, HBAT_PULSE_SAMPLE_TICKS)) return nullptr;
  const u8 v_Next = hbt3_44PhaseAfterSampling(v_Phase, v_hbat_Voltage1Average, dbt0_06ComparatorState());
  if (v_Next != v_Phase) {
    hbt3_StopPhaseTimers();
    hbt3_GoTo(v_Next);
    return nullptr;
  }
  // The phase goes on: the next pulse after the phase's period.
  hbt5_02StartTimer(v_Phase == 2 ? HBAT_TIM_PHASE2 : HBAT_TIM_PHASE4, hbt3_47PhaseTimeOut(v_Phase));
  return nullptr;
}

// Relaxation delay: the mean time between pulses decides whether phase 2 goes on.
t_RtkState hbt3_16Relaxation(t_RtkObject*) {
  const u8 v_Phase = v_hbt3_CurrentPhase;
  v_hbt3_MoyTimeRelaxTick = hbt3_41MeanRelaxation(hbt3_RelaxDelay(v_Phase), v_hbt3_NbPulse, v_hee_PulseDuration);
  hbt3_UpdateBars(v_Phase);
  if (hbt3_46RelaxationGoesOn(v_Phase, v_hbt3_MoyTimeRelaxTick)) {
    v_hbt3_NbPulse = 0;
    hbt5_02StartTimer(v_Phase == 2 ? HBAT_TIM_RELAX2 : HBAT_TIM_RELAX4,
                      hbt3_40SecondsToTicks(hbt3_RelaxDelay(v_Phase)));
    return nullptr;
  }
  hbt3_StopPhaseTimers();
  dbt0_03SetStopChargeMode();
  hbt3_GoTo(3);
  return nullptr;
}

// Suspension from a pulsed phase: the phase timers and the charge lines stop first.
t_RtkState hbt3_17StartSuspended(t_RtkObject* pp_Obj) {
  hbt3_StopPhaseTimers();
  dbt0_03SetStopChargeMode();
  v_hbt3_CurrentPhase = HBAT_PHASE_SUSPENDED;
  hbt5_20ForbidSleep(false);
  return hbt4_33StartSuspended(pp_Obj);
}

t_RtkState hbt3_19SecurityTimer(t_RtkObject* pp_Obj) {
  hbt3_StopPhaseTimers();
  dbt0_03SetStopChargeMode();
  v_hbt3_CurrentPhase = HBAT_PHASE_SUSPENDED;
  return hbt4_32SecurityTimer(pp_Obj);
}

t_RtkState hbt3_18StartDischarge(t_RtkObject* pp_Obj) {
  hbt5_20ForbidSleep(false);
  hbt3_StopPhaseTimers();
  dbt0_03SetStopChargeMode();
  v_hbt3_CurrentPhase = 0;
  return hbt4_36StartDischarge(pp_Obj);
}
