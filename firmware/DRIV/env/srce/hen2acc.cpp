// ENV: accessories and charger, battery indications, device status.
#include "basictypes.h"
#include "hen_priv.h"

u32 v_hen_AccessoryPlugged;
u8 v_hen_RemoteActivated;

typedef struct st_hen_MobiEnvBatStatusInd {
  u8 v_BatLevel;
  u8 v_InCharge;
  u8 v_LowBattery;
  u8 v_BatType;
  u8 v_90_of_charge_reached;
  u8 v_Plugged_PowerOn;
} t_hen_MobiEnvBatStatusInd;

static u32 hen2_0Bits(t_RtkObject* pp_Obj) { return hen_BodyU32(pp_Obj, 0); }

static void hen2_40SendBatStatus(u8 v_Level, u8 v_InCharge, u8 v_Low, u8 v_90, u8 v_PowerOn) {
  // The battery type is not known here; 0 is sent rather than stale buffer bytes.
  t_hen_MobiEnvBatStatusInd s_Ind = {v_Level, v_InCharge, v_Low, 0, v_90, v_PowerOn};
  hen_Send(HEN_PROC, PROCESS_SPP, MOBI_ENV_BAT_STATUS_IND, &s_Ind, sizeof(s_Ind));
}

void hen2_20InformSPPPlugin(u32 v_Bits) {
  v_hen_AccessoryPlugged |= v_Bits;
  hen_SendU32(HEN_PROC, PROCESS_SPP, MOBI_ENV_PLUG_IN_IND, v_Bits);
}

void hen2_23InformSPPPlugout(u32 v_Bits) {
  v_hen_AccessoryPlugged &= ~v_Bits;
  hen_SendU32(HEN_PROC, PROCESS_SPP, MOBI_ENV_PLUG_OUT_IND, v_Bits);
}

static bool hen2_18ChargerPluginTreatment(u32 v_Bits) {
  if (v_hen_AccessoryPlugged & HEN_ACC_CHARGING_CLASS) hen5_113ErrorAccessories(v_Bits, 1);
  if (hen_ReadBlockByte(0x0F52) == 1) {
    v_hen_CRTPActivated = 1;
    hen_ForbidSleep(0x2000, true);
    return false;
  }
  u8 v_On = hen_IsOn() ? 1 : 0;
  u8 a_Req[2] = {v_On, hen_SetupCopyCat()};
  hen_Trace2("hen2_18:MOBI_HBAT_START_CHARGE_REQ:v_MobileState(%d)v_ChargerDetection(%d)", a_Req[0], a_Req[1]);
  hen_Send(HEN_PROC, PROCESS_HBAT, MOBI_HBAT_START_CHARGE_REQ, a_Req, 2);
  hen_SendU32(HEN_PROC, PROCESS_RR, MOBI_ENV_PLUG_IN_IND, 1);
  hen2_20InformSPPPlugin(v_Bits);
  hen2_40SendBatStatus(v_hbat_StateOfChargeLevel, 1, 0, 0, v_On);
  return true;
}

static bool hen2_22ChargerPlugoutTreatment(u32 v_Bits) {
  if (!(v_hen_AccessoryPlugged & HEN_ACC_CHARGING_CLASS) || v_hen_CRTPActivated) {
    if (v_hen_CRTPActivated) {
      hen_ForbidSleep(0x2000, false);
      v_hen_CRTPActivated = 0;
    }
    return false;
  }
  hen_Send(HEN_PROC, PROCESS_HBAT, MOBI_HBAT_START_DISCHARGE_REQ, nullptr, 0);
  hen2_23InformSPPPlugout(v_Bits);
  u8 v_Level = v_hbat_StateOfChargeLevel;
  hen2_40SendBatStatus(v_Level, 0, v_Level == 0 ? 1 : 0, 0, hen_IsOn() ? 1 : 0);
  hen_SendU32(HEN_PROC, PROCESS_RR, MOBI_ENV_PLUG_OUT_IND, 1);
  return true;
}

static void hen2_41AmplifierOff(u8 v_LastIdentity) {
  Dfm0_15CtrlLM4845(3, 128);
  Dfm0_15CtrlLM4845(0, static_cast<u8>(gv_Lm4946_receiver_ear | 0xC0));
  Dfm0_15CtrlLM4845(0, static_cast<u8>(gv_Lm4946_receiver_ear | 0xE0));
  Dfm0_15CtrlLM4845(v_LastIdentity, 8);
  v_LM4845_OnOff_State = 0;
}

static void hen2_19AudioPluginTreatment(u32 v_Bit, u8 v_Path) {
  hen_Trace2("hen2_19 plug[%d], newpath[%d]", v_Bit, v_Path);
  if (v_hen_AccessoryPlugged & v_Bit) hen5_113ErrorAccessories(v_Bit, 1);
  if (hau2_20IsThereAnyActiveSession()) {
    if (v_LM4845_OnOff_State == 0) {
      Dfm0_15CtrlLM4845(4, 12);
      Dfm0_15CtrlLM4845(4, static_cast<u8>(gv_Lm4946_receiver_ear | 0xC0));
      Dfm0_15CtrlLM4845(4, static_cast<u8>(gv_Lm4946_receiver_ear | 0xE0));
      v_LM4845_OnOff_State = 1;
      hen_Trace2("ENV_ON=== [%d]", v_Path, 0);
    } else {
      hen2_41AmplifierOff(3);
    }
  }
  hen_SendByte(HEN_PROC, PROCESS_HAU, MOBI_HAU_SET_DEFAULT_ORGAN_REQ, v_Path);
}

static void hen2_21AudioPlugoutTreatment(u32 v_Bits) {
  u32 v_Going = v_Bits & HEN_ACC_AUDIO_CLASS & v_hen_AccessoryPlugged;
  if (!v_Going) {
    hen5_113ErrorAccessories(v_Bits, 0);
    return;
  }
  u32 v_Remaining = v_hen_AccessoryPlugged & HEN_ACC_AUDIO_CLASS & ~v_Going;
  u8 v_Path = 2;
  if (v_Remaining & HEN_ACC_HEADSET)
    v_Path = 5;
  else if (v_Remaining & HEN_ACC_CARKIT)
    v_Path = 12;
  if (v_LM4845_OnOff_State) {
    hen2_41AmplifierOff(4);
    hen_Trace2("ENV_OFF===", 0, 0);
  }
  hen_SendByte(HEN_PROC, PROCESS_HAU, MOBI_HAU_SET_DEFAULT_ORGAN_REQ, v_Path);
}

bool hen2_01PlugInMobile(u32 v_Bits) {
  if (v_Bits & HEN_ACC_HEADSET) {
    hen2_19AudioPluginTreatment(HEN_ACC_HEADSET, (v_hen_AccessoryPlugged & HEN_ACC_CARKIT) ? 13 : 5);
    hen2_20InformSPPPlugin(HEN_ACC_HEADSET);
  } else if (v_Bits & HEN_ACC_CARKIT) {
    hen2_19AudioPluginTreatment(HEN_ACC_CARKIT, (v_hen_AccessoryPlugged & HEN_ACC_HEADSET) ? 13 : 12);
  }
  bool v_Charging = false;
  if ((v_Bits & HEN_ACC_CHARGER) && !(v_Bits & HEN_ACC_DATA))
    v_Charging = hen2_18ChargerPluginTreatment(HEN_ACC_CHARGER);
  else if ((v_Bits & HEN_ACC_CHARGER) && (v_Bits & HEN_ACC_DATA) && !(v_Bits & HEN_ACC_CARKIT))
    v_Charging = hen2_18ChargerPluginTreatment(HEN_ACC_CHARGER | HEN_ACC_DATA);
  else if (v_Bits & HEN_ACC_CARKIT)
    v_Charging = hen2_18ChargerPluginTreatment(HEN_ACC_CARKIT);
  if ((v_Bits & HEN_ACC_DATA) && !(v_Bits & HEN_ACC_CHARGER))
    hen2_20InformSPPPlugin(HEN_ACC_DATA);
  else if (v_Bits & HEN_ACC_JIG)
    hen2_20InformSPPPlugin(HEN_ACC_JIG);
  return v_Charging;
}

bool hen2_02PlugOutMobile(u32 v_Bits) {
  if (v_Bits & HEN_ACC_AUDIO_CLASS) {
    hen2_21AudioPlugoutTreatment(v_Bits & HEN_ACC_AUDIO_CLASS);
    if (v_Bits & HEN_ACC_HEADSET) hen2_23InformSPPPlugout(HEN_ACC_HEADSET);
  }
  bool v_Gone = false;
  if ((v_Bits & HEN_ACC_CHARGER) && !(v_Bits & HEN_ACC_DATA))
    v_Gone = hen2_22ChargerPlugoutTreatment(HEN_ACC_CHARGER);
  else if ((v_Bits & HEN_ACC_CHARGER) && (v_Bits & HEN_ACC_DATA) && !(v_Bits & HEN_ACC_CARKIT))
    v_Gone = hen2_22ChargerPlugoutTreatment(HEN_ACC_CHARGER | HEN_ACC_DATA);
  else if (v_Bits & HEN_ACC_CARKIT)
    v_Gone = hen2_22ChargerPlugoutTreatment(HEN_ACC_CARKIT);
  if ((v_Bits & HEN_ACC_DATA) && !(v_Bits & HEN_ACC_CHARGER))
    hen2_23InformSPPPlugout(HEN_ACC_DATA);
  else if (v_Bits & HEN_ACC_JIG)
    hen2_23InformSPPPlugout(HEN_ACC_JIG);
  return v_Gone;
}

// ---- Plug handlers per state --------------------------------------------------------

const t_OperationDescriptor* hen2_03PlugInOnUnplugged(t_RtkObject* pp_Obj) {
  if (!hen2_01PlugInMobile(hen2_0Bits(pp_Obj))) return nullptr;
  hen_SetMobileFlag(ENV_PLUGGED, true);
  return s_env_OnPlugged;
}

const t_OperationDescriptor* hen2_04PlugIn(t_RtkObject* pp_Obj) {
  (void)hen2_01PlugInMobile(hen2_0Bits(pp_Obj));
  return nullptr;
}

const t_OperationDescriptor* hen2_05PlugOut(t_RtkObject* pp_Obj) {
  (void)hen2_02PlugOutMobile(hen2_0Bits(pp_Obj));
  return nullptr;
}

const t_OperationDescriptor* hen2_06PlugOutOnPlugged(t_RtkObject* pp_Obj) {
  if (!hen2_02PlugOutMobile(hen2_0Bits(pp_Obj))) return nullptr;
  hen_SetMobileFlag(ENV_PLUGGED, false);
  return s_env_OnUnplugged;
}

const t_OperationDescriptor* hen2_07PlugOutMobileOffPlugged(t_RtkObject* pp_Obj) {
  if (!hen2_02PlugOutMobile(hen2_0Bits(pp_Obj))) return nullptr;
  dpc_62MainlightFullOff(HEN_SEM, HEN_PROC);
  hen_StartTimer(HEN_PROC, HEN_TIM_UNPLUG_CUT, 33, 6);
  hen_Trace2("hen2_07PlugOutMobileOffPlugged", 0, 0);
  return s_env_Switch_Off;
}

const t_OperationDescriptor* hen2_08PlugInSwitchOff(t_RtkObject* pp_Obj) {
  if (hen2_01PlugInMobile(hen2_0Bits(pp_Obj))) hen3_01EnvSwoffTim();
  return nullptr;
}

// Timer 0x0A2B in s_env_Switch_Off: flush the parameter store, then the power goes.
const t_OperationDescriptor* hen2_071PlugOutMobileOffPlugged(t_RtkObject*) {
  v_env_PhaseSwitchoff = 1;
  hen_StartTimer(HEN_PROC, HEN_TIM_FLUSH_GUARD, HEN_TICKS_60S, 109);
  hen_Send(HEN_PROC, PROCESS_FMM, MOBI_FMM_SWITCH_OFF_REQ, nullptr, 0);
  return nullptr;
}

// ---- Battery indications -----------------------------------------------------------------

const t_OperationDescriptor* hen2_10ChargeLevelInd(t_RtkObject* pp_Obj) {
  const u8* p = reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1);
  hen2_40SendBatStatus(p[0], p[1], p[2], p[3], v_hen_PowerOn_OffPlugged);
  v_hen_PowerOn_OffPlugged = 0;
  v_hen_LowBat_LcdControl = p[2] != 0 ? 1 : 0;
  return nullptr;
}

const t_OperationDescriptor* hen2_11WrongChargerInd(t_RtkObject*) {
  hen2_20InformSPPPlugin(HEN_ACC_VIBRATOR);
  return nullptr;
}

const t_OperationDescriptor* hen2_12BattExistInd(t_RtkObject* pp_Obj) {
  const u8* p = reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1);
  if (p[0] == 0) {
    dpc_62MainlightFullOff(HEN_SEM, HEN_PROC);
    hen_StartTimer(HEN_PROC, HEN_TIM_UNPLUG_CUT, 33, 6);
  }
  return nullptr;
}

const t_OperationDescriptor* hen2_13NoChargerOffPlugged(t_RtkObject*) {
  hen3_01EnvSwoffTim();
  return nullptr;
}

const t_OperationDescriptor* hen2_14RemoteHeadsetInd(t_RtkObject* pp_Obj) {
  const u8* p = reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1);
  if (p[0] == 0) {
    hen_Send(HEN_PROC, PROCESS_MMI, MOBI_ENV_REMOTE_HEADSET_PRESSED_IND, nullptr, 0);
    v_hen_RemoteActivated = 1;
  } else {
    hen_SendByte(HEN_PROC, PROCESS_MMI, MOBI_ENV_REMOTE_HEADSET_INFO_IND, p[0] == 2 ? 1 : 0);
    v_hen_RemoteActivated = 0;
  }
  return nullptr;
}

bool hen2_30GetDeviceStatus(u8 v_type) {
  static constexpr u8 a_Bit[8] = {0, 0x80, 0x40, 0x20, 0x10, 0x08, 0, 0x02};
  if (v_type == 0 || v_type > 7) return false;
  return (s_env_DeviceStatus.v_Flags & a_Bit[v_type]) != 0;
}
