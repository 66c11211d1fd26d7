// Accessory detection HACD (process 11, task 5): start, charger and ear-jack
// debounce, evaluation of the connector and the reports to the environment manager.
#include "basictypes.h"
#include <cstring>
#include "din3def.h"
#include "hacd_priv.h"
#include "dpcpmu.h"
#include "ha2d.h"
#include "heci.h"
#include "henif.h"
#include "hw.h"
#include "rtkconf.h"

u32 v_hacd_AccState;
u8 v_hacd_AccessoryState;
u8 v_hacd_AccessoryStatus;
u16 v_RequestId;
t_hee_Accessories s_hee_Accessories = {0, 0, 0, 0};

namespace {
constexpr u8 PROCESS_UI = 51;
constexpr u8 HACD_AUDIO_SEMAPHORE = 51, HACD_AUDIO_PROCESS = 13;

void hacd_SendU32(u8 v_To, u16 v_Type, u32 v_Value) { hacd_Send(v_To, v_Type, &v_Value, sizeof(v_Value)); }

// Reports one accessory's change; false when it did not change.
bool hacd_Report(u32 v_Old, u32 v_New, u32 v_Acc, u8 v_DeviceBit) {
  bool v_Was = (v_Old & v_Acc) != 0, v_Is = (v_New & v_Acc) != 0;
  if (v_Was == v_Is) return false;
  hacd_SendU32(PROCESS_ENV_NUMBER, v_Is ? HACD_PLUG_IN_IND : HACD_PLUG_OUT_IND, v_Acc);
  henif_SetDevice(v_DeviceBit, v_Is);
  return true;
}

// hacd1_10AccInOutTreatment: reports the differences, headset first, then jig, then charger.
void hacd1_10AccInOutTreatment(u32 v_New) {
  u32 v_Old = v_hacd_AccState;
  if (hacd_Report(v_Old, v_New, HACD_ACC_HEADSET, ENV_DEVICE_EARJACK) && !(v_New & HACD_ACC_HEADSET))
    hacd_Send(PROCESS_UI, HACD_EAR_JACK_OFF_IND, nullptr, 0);
  hacd_Report(v_Old, v_New, HACD_ACC_JIG, ENV_DEVICE_JIG);
  hacd_Report(v_Old, v_New, HACD_ACC_CHARGER, ENV_DEVICE_CHARGER);
  if (!(v_New & HACD_ACC_CHARGER) && !henif_MobileOn())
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

namespace {
void hacd_Enable(u32 v_Sources) {
  if (v_Sources != 0) heci0_1EnableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, v_Sources);
}
void hacd_EnableRemote() {
  hacd_Enable(s_hacd_IntConfig.v_RemotePressedSource | s_hacd_IntConfig.v_RemoteReleasedSource);
}
void hacd_ReportRemote(u8 v_Event) { hacd_Send(PROCESS_ENV_NUMBER, HACD_REMOTE_HEADSET_IND, &v_Event, 1); }
// The key, held until now, is let go: the held timer stops and the release is reported.
void hacd_RemoteLetGo() {
  if (v_hacd_RemoteActivated == 0) return;
  hacd_StopTimer(HACD_TIM_REMOTE_HELD);
  v_hacd_RemoteActivated = 0;
  hacd_ReportRemote(HACD_REMOTE_EVENT_RELEASED);
}
}  // namespace

// Opening the audio path releases the microphone bias for the detection, arms the accessory's
// plug edges and tests the connector (PMU register 0x04): the remote key down is a remote headset
// whose key was pressed before the opening (its press is taken now, and the recognition follows its
// release); an accessory present without the key waits for the key's release edge, which a remote
// headset gives when its key settles; anything else is measured at once. With the record empty
// (its function not called) neither mask is shown and every opening measures the accessory.
t_RtkState hacd1_13AudioOpen(t_RtkObject*) {
  dpc_54MicBiasOff(HACD_SEMAPHORE, HACD_PROCESS);
  hacd_Enable(s_hacd_IntConfig.v_PlugInSource | s_hacd_IntConfig.v_PlugOutSource);
  const u8 v_Connector = hacd0_18ReadConnector();
  if (hacd0_16Holds(v_Connector, s_hacd_IntConfig.v_RemoteMask)) {
    hacd_EnableRemote();
    v_RemoteAtStartup = 1;
    hacd0_5RemotePressInt();
  } else if (hacd0_16Holds(v_Connector, s_hacd_IntConfig.v_AccessoryMask)) {
    hacd_Enable(s_hacd_IntConfig.v_RemoteReleasedSource);
    v_RemoteInBetween = 1;
  } else {
    hacd0_2AccessoryPlugInInt();
  }
  return nullptr;
}

t_RtkState hacd1_14AudioClose(t_RtkObject*) {
  const u32 v_Sources = s_hacd_IntConfig.v_PlugInSource | s_hacd_IntConfig.v_PlugOutSource;
  if (v_Sources != 0) heci0_2DisableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, v_Sources);
  dpc_54MicBiasOff(HACD_SEMAPHORE, HACD_PROCESS);
  return nullptr;
}

// End of the remote-key debounce: an edge that did not stay is a bounce.
t_RtkState hacd1_21RemoteDebounce(t_RtkObject*) {
  const u8 v_State = v_hacd_StateRemote, v_First = v_hacd_FirstStateRemote;
  v_hacd_FirstStateRemote = 0;
  if (v_State != v_First) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HACD_ERR_REMOTE_BOUNCE);
    return nullptr;
  }
  hacd_Send(HACD_PROCESS, v_State == HACD_REMOTE_PRESSED ? HARI_HACD_REMOTE_PRESS_IND : HARI_HACD_REMOTE_RELEASE_IND,
            nullptr, 0);
  return nullptr;
}

// The key is down: reported at once, and again as held once it stays down 109 ticks.
t_RtkState hacd1_22RemotePress(t_RtkObject*) {
  hacd_StopTimer(HACD_TIM_REMOTE_HELD);
  hacd_StartTimer(HACD_TIM_REMOTE_HELD, 109, 22);
  v_hacd_RemoteActivated = 1;
  hacd_ReportRemote(HACD_REMOTE_EVENT_PRESSED);
  return nullptr;
}

// The key is up: a headset found at the audio opening (or between two openings) is measured now
// that its key settled, and a key that was down is reported released.
t_RtkState hacd1_23RemoteRelease(t_RtkObject*) {
  if (v_RemoteAtStartup != 0 || v_RemoteInBetween != 0) {
    v_RemoteAtStartup = v_RemoteInBetween = 0;
    hacd0_2AccessoryPlugInInt();
  }
  hacd_RemoteLetGo();
  return nullptr;
}

t_RtkState hacd1_24RemoteHeld(t_RtkObject*) {
  v_hacd_RemoteActivated = 0;
  hacd_ReportRemote(HACD_REMOTE_EVENT_HELD);
  return nullptr;
}

// End of the accessory debounce: an edge that did not stay is a bounce.
t_RtkState hacd1_15AccessoryDebounce(t_RtkObject*) {
  const u8 v_State = v_hacd_StateAccessory, v_First = v_hacd_FirstStateAccessory;
  v_hacd_FirstStateAccessory = 0;
  if (v_State != v_First) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HACD_ERR_ACCESSORY_BOUNCE);
    return s_hacd_Idle;
  }
  if (v_State == HACD_ACC_PLUG_IN) {
    hacd_Send(HACD_PROCESS, HARI_HACD_ACCESSORY_DETECT_IND, nullptr, 0);
    return s_hacd_RecognitionInProgress;
  }
  hacd_StopTimer(HACD_TIM_REMOTE);
  hacd_Send(HACD_PROCESS, HARI_HACD_ACCESSORY_REMOVE_IND, nullptr, 0);
  return s_hacd_Idle;
}

// The accessory went: its removal is reported with the status it was recognised with. After a
// remote headset the key's release edge is armed for the next one (noted in between), and a key
// still down is reported released.
t_RtkState hacd1_16AccessoryRemove(t_RtkObject*) {
  hacd_SendU32(PROCESS_ENV_NUMBER, HACD_PLUG_OUT_IND, v_hacd_AccessoryStatus);
  dpc_54MicBiasOff(HACD_SEMAPHORE, HACD_PROCESS);
  if (v_hacd_AccessoryStatus == HACD_ACC_STATUS_REMOTE_HEADSET) {
    hacd_Enable(s_hacd_IntConfig.v_RemoteReleasedSource);
    v_RemoteInBetween = 1;
    hacd_RemoteLetGo();
  }
  v_hacd_AccessoryStatus = 0;
  return nullptr;
}

// Recognition: the microphone bias on, then the accessory input measured once it settled.
t_RtkState hacd1_17RecognitionStart(t_RtkObject*) {
  dpc_53MicBiasOn(HACD_SEMAPHORE, HACD_PROCESS);
  hacd_StartTimer(HACD_TIM_RECOGNITION, 2, 1);
  return nullptr;
}

t_RtkState hacd1_18RecognitionMeasure(t_RtkObject*) {
  const t_ha2d_ReadReq s_Req{HA2D_CH_AUDIO, ++v_RequestId, HACD_PROCESS, 1, 0};
  hacd_Send(PROCESS_HA2D_NUMBER, MOBI_HA2D_READ_REQ, &s_Req, HA2D_READ_REQ_LENGTH);
  return nullptr;
}

// The answer of another request is not this one's: it is reported and the answer awaited.
t_RtkState hacd1_19RecognitionReadCnf(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  t_ha2d_ReadCnf s_Cnf{};
  if (p_Msg == nullptr || p_Msg->v_Length < sizeof(t_MsgHeader) + 10) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HACD_ERR_ADC_REQUEST_ID);
    return nullptr;
  }
  const u8* p = reinterpret_cast<const u8*>(p_Msg + 1);
  std::memcpy(&s_Cnf.v_Channel, p, 4);
  std::memcpy(&s_Cnf.v_Value, p + 4, 4);
  std::memcpy(&s_Cnf.v_RequestId, p + 8, 2);
  if (s_Cnf.v_RequestId != v_RequestId) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HACD_ERR_ADC_REQUEST_ID);
    return nullptr;
  }
  const s64 v = s_Cnf.v_Value;
  if (v > s64{s_hee_Accessories.v_Aud_Reco_Thr2} && v < s64{s_hee_Accessories.v_Aud_Reco_Thr1}) {
    // A remote headset: its key's edges are armed, and a key already down counts as pressed.
    v_hacd_AccessoryStatus = HACD_ACC_STATUS_REMOTE_HEADSET;
    hacd_EnableRemote();
    if (hacd0_16Holds(hacd0_18ReadConnector(), s_hacd_IntConfig.v_RemoteMask)) hacd0_5RemotePressInt();
  }
  hacd_SendU32(PROCESS_ENV_NUMBER, HACD_PLUG_IN_IND, v_hacd_AccessoryStatus);
  return s_hacd_Idle;
}

t_RtkState hacd1_20RecognitionReadErr(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HACD_ERR_ADC_READ);
  return s_hacd_Idle;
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
