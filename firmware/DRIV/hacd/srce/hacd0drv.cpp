// Accessory detection, interrupt side: the charger-voltage edges (run in the
// PMU process's task), the ear-jack line and the presence queries of other modules.
#include "basictypes.h"
#include "din3def.h"
#include "hacd_priv.h"
#include "heci.h"
#include "henif.h"
#include "hw.h"

u8 v_hacd_StateVChg, v_hacd_FirstStateCh, v_hacd_StateEarJack;
u8 v_hacd_StateAccessory, v_hacd_FirstStateAccessory;
u8 v_hacd_StateRemote, v_hacd_FirstStateRemote;
u8 v_RemoteAtStartup, v_RemoteInBetween, v_hacd_RemoteActivated;
t_hacd_IntConfig s_hacd_IntConfig;

namespace {
constexpr u8 HACD_JIG_SEMAPHORE = 49, HACD_JIG_PROCESS = 58;
}  // namespace

namespace {
// Both charger edges only note the edge and (re)start the debounce.
void hacd0_12ChargerEdge(u8 v_State, u8 v_First) {
  v_hacd_StateVChg = v_State;
  if (v_hacd_FirstStateCh == 0) v_hacd_FirstStateCh = v_First;
  hacd_StopTimer(HACD_TIM_CHARGER);
  hacd_StartTimer(HACD_TIM_CHARGER, 11, 3);
}
}  // namespace

namespace {
// Both accessory edges note the edge and (re)start the debounce.
void hacd0_4AccessoryEdge(u8 v_State, u32 v_Note) {
  v_hacd_StateAccessory = v_State;
  if (v_hacd_FirstStateAccessory == 0) v_hacd_FirstStateAccessory = v_State;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, v_Note | v_hacd_FirstStateAccessory);
  hacd_StopTimer(HACD_TIM_ACCESSORY);
  hacd_StartTimer(HACD_TIM_ACCESSORY, 8, 1);
}
}  // namespace

void hacd0_2AccessoryPlugInInt() { hacd0_4AccessoryEdge(HACD_ACC_PLUG_IN, HACD_NOTE_PLUG_IN_EDGE); }
// While a remote headset found at the audio opening waits for its key's release, a plug-out
// edge is the key's doing, not the accessory's: it is ignored.
void hacd0_3AccessoryPlugOutInt() {
  if (v_RemoteAtStartup != 0 && v_RemoteInBetween != 0) return;
  hacd0_4AccessoryEdge(HACD_ACC_PLUG_OUT, HACD_NOTE_PLUG_OUT_EDGE);
}

namespace {
// Both remote-key edges note the edge and (re)start the debounce.
void hacd0_7RemoteEdge(u8 v_State) {
  v_hacd_StateRemote = v_State;
  if (v_hacd_FirstStateRemote == 0) v_hacd_FirstStateRemote = v_State;
  hacd_StopTimer(HACD_TIM_REMOTE);
  hacd_StartTimer(HACD_TIM_REMOTE, 22, 3);
}
}  // namespace

void hacd0_5RemotePressInt() { hacd0_7RemoteEdge(HACD_REMOTE_PRESSED); }
void hacd0_6RemoteReleaseInt() { hacd0_7RemoteEdge(HACD_REMOTE_RELEASED); }

void hacd0_17InitAccessoryInterrupts() {
  s_hacd_IntConfig = {0x1000, 0x2000, 0x0400, 0x0800, 0x80, 0x04};
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, s_hacd_IntConfig.v_PlugInSource,
                               hacd0_2AccessoryPlugInInt);
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, s_hacd_IntConfig.v_PlugOutSource,
                               hacd0_3AccessoryPlugOutInt);
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, s_hacd_IntConfig.v_RemotePressedSource,
                               hacd0_5RemotePressInt);
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, s_hacd_IntConfig.v_RemoteReleasedSource,
                               hacd0_6RemoteReleaseInt);
}

void hacd0_01MaskRemoteInt() {
  const u32 v_Sources = s_hacd_IntConfig.v_RemotePressedSource | s_hacd_IntConfig.v_RemoteReleasedSource;
  if (v_Sources != 0) heci0_2DisableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, v_Sources);
}

// The comparator of the accessory input: the high level in bits 7-4, the low one in bits 3-0. A
// pair the comparator cannot take (the high level not 7 steps above the low one, or beyond the
// four bits' range of either) is a configuration fault.
void hacd0_15SetComparatorLevel() {
  const u8 v_High = s_hee_Accessories.v_Rec2H_Thr, v_Low = s_hee_Accessories.v_Rec2L_Thr;
  if (v_High + 7 <= v_Low || v_High > 11 || v_Low > 10) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HACD_ERR_COMPARATOR_LEVEL);
    return;
  }
  u8 v_Level = static_cast<u8>(v_High << 4 | v_Low);
  heci1_6WriteRegister(HACD_SEMAPHORE, HACD_PROCESS, HACD_PMU_COMPARATOR, &v_Level, 1);
}

bool hacd0_14JigState() {
  u8 v_Acc = 0;
  heci1_5ReadRegister(HACD_JIG_SEMAPHORE, HACD_JIG_PROCESS, HACD_PMU_ACCESSORY, &v_Acc, 1);
  return (v_Acc & 0x02) == 0 && (hw_read16(HACD_PORT) & HACD_PORT_ACCESSORY) == 0;
}

bool hacd0_16Holds(u8 v_Register, u8 v_Mask) { return v_Mask != 0 && (v_Register & v_Mask) == v_Mask; }

u8 hacd0_18ReadConnector() {
  u8 v_Acc = 0;
  heci1_5ReadRegister(HACD_SEMAPHORE, HACD_PROCESS, HACD_PMU_ACCESSORY, &v_Acc, 1);
  return v_Acc;
}

void hacd0_10ChargerFallInt() { hacd0_12ChargerEdge(1, HACD_FIRST_FALL); }
void hacd0_11ChargerRiseInt() { hacd0_12ChargerEdge(0, HACD_FIRST_RISE); }

void hacd0_23EarJackInterruptDetect() {
  v_hacd_StateEarJack = (hw_read16(HACD_PORT) & HACD_PORT_EAR_JACK_OUT) == 0 ? 1 : 0;
  hacd_StopTimer(HACD_TIM_EAR_JACK);
  hacd_StartTimer(HACD_TIM_EAR_JACK, 8, 1);
}

// The charger is present when bits 4-3 of the PMU's charger state are not zero.
bool hacd0_13ChargerState() {
  u8 v_State = 0;
  heci1_5ReadRegister(HACD_SEMAPHORE, HACD_PROCESS, HACD_PMU_CHARGER, &v_State, 1);
  return (v_State & 0x18) != 0;
}

bool hacd0_20HeadSetState() { return henif_Device(ENV_DEVICE_EARJACK); }
