// The WAP interface state word and its cause.
#include "wpi.h"

MBL_WapState_t mbl_wap_state = {0, 0};

namespace {
constexpr u16 kFields[] = {WS_BR_MASK, WS_UI_MASK, WS_COMM_MASK};  // in the order they are replaced
}

void wpi_SetState(u16 vp_State, u16 vp_Cause) {
  if (vp_State != WS_NONE) {
    u16 s = mbl_wap_state.v_state;
    for (u16 mask : kFields) {
      if ((vp_State & mask) != 0) s = static_cast<u16>((s & ~mask) | (vp_State & mask));
    }
    mbl_wap_state.v_state = s;  // one store: a reader in the other task sees the old or the new word
  }
  if (vp_State != WS_BR_NOT_INITIALIZED) mbl_wap_state.v_cause = vp_Cause;
}

u16 wpi_IsState(u16 vp_State) {
  const u16 s = mbl_wap_state.v_state;
  bool any = false;
  for (u16 mask : kFields) {
    if ((vp_State & mask) == 0) continue;
    any = true;
    if ((vp_State & mask) != (s & mask)) return 0;
  }
  return any ? 1 : 0;
}

u16 wpi_GetState() { return mbl_wap_state.v_state; }
u16 wpi_GetCause() { return mbl_wap_state.v_cause; }

u16 wpi_StartUpReq(u16 vp_Cause, const u8*) {
  wpi_SetState(WS_BR_ACTIVATING, vp_Cause);
  return 1;
}

void wpi_StartUpRes(const void*) { wpi_SetState(WS_BR_ACTIVATED, WSC_NONE); }

u16 wpi_EndReq(u16 vp_Cause) {
  wpi_SetState(WS_BR_DEACTIVATING, vp_Cause);
  return 1;
}

void wpi_EndRes(const void* pp_Msg) {
  constexpr unsigned kHeader = 8;  // t_MsgHeader
  const u16 cause = pp_Msg != nullptr ? static_cast<const u8*>(pp_Msg)[kHeader] : u16{WSC_NONE};
  wpi_SetState(WS_BR_DEACTIVATED, cause);
  wpi_SetState(WS_UI_HIDE, WSC_NONE);
}

void wpi_ui_Hide(u16 vp_Cause) { wpi_SetState(WS_UI_HIDE, vp_Cause); }
void wpi_ui_Show(u16 vp_Cause) { wpi_SetState(WS_UI_SHOW, vp_Cause); }
