// Accessory detection HACD (process 11, task 5): start, charger and ear-jack
// debounce, evaluation of the connector and the reports to the environment manager.
#include "basictypes.h"
#include "din3def.h"
#include "hacd_priv.h"
#include "dpcpmu.h"
#include "heci.h"
#include "henif.h"
#include "hw.h"
#include "rtkconf.h"

u32 v_hacd_AccState;
u8 v_hacd_AccessoryState;

namespace {
constexpr u8 PROCESS_UI = 51;
constexpr u8 HACD_AUDIO_SEMAPHORE = 51, HACD_AUDIO_PROCESS = 13;

void hacd_SendU32(u8 v_To, u16 v_Type, u32 v_Value) { hacd_Send(v_To, v_Type, &v_Value, sizeof(v_Value)); }

void hacd_SetDevice(u8 v_Bit, bool v_On) {
  if (v_On)
    s_env_DeviceStatus.v_Flags = static_cast<u8>(s_env_DeviceStatus.v_Flags | v_Bit);
  else
    s_env_DeviceStatus.v_Flags = static_cast<u8>(s_env_DeviceStatus.v_Flags & ~v_Bit);
}

// Reports one accessory's change; false when it did not change.
bool hacd_Report(u32 v_Old, u32 v_New, u32 v_Acc, u8 v_DeviceBit) {
  bool v_Was = (v_Old & v_Acc) != 0, v_Is = (v_New & v_Acc) != 0;
  if (v_Was == v_Is) return false;
  hacd_SendU32(PROCESS_ENV_NUMBER, v_Is ? HACD_PLUG_IN_IND : HACD_PLUG_OUT_IND, v_Acc);
  hacd_SetDevice(v_DeviceBit, v_Is);
  return true;
}

// hacd1_10AccInOutTreatment: reports the differences, headset first, then jig, then charger.
void hacd1_10AccInOutTreatment(u32 v_New) {
  u32 v_Old = v_hacd_AccState;
  if (hacd_Report(v_Old, v_New, HACD_ACC_HEADSET, ENV_DEVICE_EARJACK) && !(v_New & HACD_ACC_HEADSET))
    hacd_Send(PROCESS_UI, HACD_EAR_JACK_OFF_IND, nullptr, 0);
  hacd_Report(v_Old, v_New, HACD_ACC_JIG, ENV_DEVICE_JIG);
  hacd_Report(v_Old, v_New, HACD_ACC_CHARGER, ENV_DEVICE_CHARGER);
  if (!(v_New & HACD_ACC_CHARGER) && !(s_env_MobileState.v_Flags & ENV_MOBILE_ON))
    hacd_Send(PROCESS_ENV_NUMBER, HACD_OFFPLUGGED_NO_CHARGER_IND, nullptr, 0);
  v_hacd_AccState = v_New;
}
}  // namespace

void hacd_Send(u8 v_To, u16 v_Type, const void* p_Body, u16 v_Length) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + v_Length)));
  if (p_Msg == nullptr) return;
  auto* p_Dst = reinterpret_cast<u8*>(p_Msg + 1);
  for (u16 i = 0; i < v_Length; ++i) p_Dst[i] = static_cast<const u8*>(p_Body)[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, HACD_PROCESS), Rtk_Identity(0, v_To), v_Type, p_Msg);
}

void hacd_StartTimer(u16 v_Type, u32 v_Ticks, u32 v_Precision) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, HACD_PROCESS), v_Type), HACD_TASK, v_Ticks, RTK_TIMER_ONE_SHOT,
                v_Precision);
}

void hacd_StopTimer(u16 v_Type) { RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, HACD_PROCESS), v_Type)); }

u32 hacd1_45GetAccState(u8 v_RawCode) {
  switch (v_RawCode) {
    case 0:
      return HACD_ACC_JIG;
    case 2:
      return HACD_ACC_JIG | HACD_ACC_HEADSET;
    case 6:
    case 7:
      return HACD_ACC_HEADSET;
    case 12:
    case 13:
      return HACD_ACC_CHARGER;
    case 15:
      return HACD_ACC_CHARGER | HACD_ACC_HEADSET;
    default:
      return 0;
  }
}

u8 hacd1_42ReadJigRec() {
  u8 v_Acc = 0;
  heci1_5ReadRegister(HACD_SEMAPHORE, HACD_PROCESS, HACD_PMU_ACCESSORY, &v_Acc, 1);
  u16 v_Port = hw_read16(HACD_PORT);
  u8 v_Code = 0;
  if (v_Acc & 0x02) v_Code |= 4;
  if (v_Port & HACD_PORT_ACCESSORY) v_Code |= 1;
  if (!(v_Port & HACD_PORT_EAR_JACK_OUT)) v_Code |= 2;
  if (hacd0_13ChargerState()) v_Code |= 8;
  return v_Code;
}

void hacd1_00Init() {
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(HACD_PROCESS, &v_Instance);
  v_hacd_AccState = 0;
  v_hacd_FirstStateCh = 0;
}

t_RtkState hacd1_01InitReq(t_RtkObject*) {
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, 0x400000, hacd0_10ChargerFallInt);
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, 0x000200, hacd0_10ChargerFallInt);
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, 0x800000, hacd0_11ChargerRiseInt);
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, 0x000100, hacd0_11ChargerRiseInt);
  heci0_1EnableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, 0xC00300);
  heci1_9ModifyBitRegister(HACD_SEMAPHORE, HACD_PROCESS, HECI_REG_CONTROL, 0x20, 0);
  heci1_9ModifyBitRegister(HACD_AUDIO_SEMAPHORE, HACD_AUDIO_PROCESS, HECI_REG_CONTROL, 0x04, 0);
  v_hacd_AccessoryState = hacd1_42ReadJigRec();
  hacd_Send(HACD_PROCESS, HARI_HACD_ACC_DETECT_IND, nullptr, 0);
  return nullptr;
}

// Every accessory present at start is reported as plugged in.
t_RtkState hacd1_02AccDetect(t_RtkObject*) {
  v_hacd_AccState = 0;
  hacd1_10AccInOutTreatment(hacd1_45GetAccState(v_hacd_AccessoryState));
  return nullptr;
}

t_RtkState hacd1_09CheckAccState(t_RtkObject*) {
  hacd1_10AccInOutTreatment(hacd1_45GetAccState(hacd1_42ReadJigRec()));
  return nullptr;
}

// End of the charger debounce: a line that ended where it started bounced.
t_RtkState hacd1_11ChargerDebounce(t_RtkObject*) {
  if (v_hacd_FirstStateCh == HACD_FIRST_FALL && v_hacd_StateVChg == 1)
    hacd_Send(HACD_PROCESS, HARI_HACD_CHARGER_PLUG_IND, nullptr, 0);
  else if (v_hacd_FirstStateCh == HACD_FIRST_RISE && v_hacd_StateVChg == 0)
    hacd_Send(HACD_PROCESS, HARI_HACD_CHARGER_UNPLUG_IND, nullptr, 0);
  else
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HACD_ERR_CHARGER_BOUNCE);
  v_hacd_FirstStateCh = 0;
  return nullptr;
}

// End of the ear-jack debounce: the whole connector is evaluated again.
t_RtkState hacd1_12EarJackDebounce(t_RtkObject*) {
  bool v_Out = (hw_read16(HACD_PORT) & HACD_PORT_EAR_JACK_OUT) != 0;
  hacd_Send(HACD_PROCESS, v_Out ? HARI_HACD_CHARGER_UNPLUG_IND : HARI_HACD_CHARGER_PLUG_IND, nullptr, 0);
  return nullptr;
}

// The accessory-interrupt record is never filled (no remote-key headset
// recognition on this handset): opening the audio path only releases the
// microphone bias the detection would hold, closing it releases it too.
t_RtkState hacd1_13AudioOpen(t_RtkObject*) {
  dpc_54MicBiasOff(HACD_SEMAPHORE, HACD_PROCESS);
  return nullptr;
}

t_RtkState hacd1_14AudioClose(t_RtkObject*) {
  dpc_54MicBiasOff(HACD_SEMAPHORE, HACD_PROCESS);
  return nullptr;
}

t_RtkState hacd1_99Unexpected(t_RtkObject* pp_Obj) {
  u16 v_Type = 0;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER)
    v_Type = static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  else if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && pp_Obj->u_ReceivedObj.p_Message != nullptr)
    v_Type = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HACD_ERR_UNEXPECTED | v_Type);
  return nullptr;
}
