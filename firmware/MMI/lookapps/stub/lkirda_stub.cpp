// Stand-in for the infrared exchange (see lkirda.h): the state is the
// exchange's state variable of the routing's stand-ins, the screens are the
// framed box, the waits for an object and a confirmation are what a test sets.
#include "basictypes.h"
#include "kre_text.h"
#include "lkapps_stub.h"
#include "lkirda.h"
#include "lkroutapp.h"

namespace {
constexpr u16 kFrame = 0x0000, kBody = 0xFFFF;
u8 v_WaitsForObject, v_InConfirm;
int v_Stops, v_ServerScreens, v_ClientScreens;

void DrawBox() {
  dsc0_FillBox(IRDA_BOX_X, IRDA_BOX_Y, IRDA_BOX_W, IRDA_BOX_H, kFrame, 0, 0);
  dsc0_FillBox(IRDA_BOX_X + 1, IRDA_BOX_Y + 1, IRDA_BOX_W - 2, IRDA_BOX_H - 2, kBody, 0, 0);
}
}  // namespace

bool smtp0_IsIrdaState(u16 vp_State) { return gv_IrmcState == vp_State; }
void smtp0_IrdaStateSet(u16 vp_State) { gv_IrmcState = vp_State; }
void smtp0_Disp_Irda_Server() {
  DrawBox();
  ++v_ServerScreens;
}
void smtp0_Disp_Irda_Client() {
  DrawBox();
  ++v_ClientScreens;
}
u8 smtp0_CheckInboxObjectTypeForWaitState() { return v_WaitsForObject; }
u8 smtp0_IsIrdaInConfirmState() { return v_InConfirm; }
void smtp0_StopIrda() {
  ++v_Stops;
  gv_IrmcState = 0;
  v_WaitsForObject = 0;
  v_InConfirm = 0;
}

void lkapps_stub_SetIrda(u16 vp_State, u8 vp_WaitsForObject, u8 vp_InConfirm) {
  gv_IrmcState = vp_State;
  v_WaitsForObject = vp_WaitsForObject;
  v_InConfirm = vp_InConfirm;
  v_Stops = v_ServerScreens = v_ClientScreens = 0;
}
int lkapps_stub_TakeIrdaStops() {
  const int n = v_Stops;
  v_Stops = 0;
  return n;
}
std::pair<int, int> lkapps_stub_TakeIrdaScreens() {
  const std::pair<int, int> n{v_ServerScreens, v_ClientScreens};
  v_ServerScreens = v_ClientScreens = 0;
  return n;
}
