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
void hacd0_3AccessoryPlugOutInt() { hacd0_4AccessoryEdge(HACD_ACC_PLUG_OUT, HACD_NOTE_PLUG_OUT_EDGE); }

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
