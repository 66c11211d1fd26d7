// The WAP interface state: one word that tells every module, in any task,
// whether the browser exists, is starting, runs, is stopping or is stopped and
// whether its screen is in front, and the cause of the last change. Plain calls
// from tasks 15 and 16 on one record; each field update is one 16-bit store.
#pragma once

#include "basictypes.h"

// Fields of the state word (MBLC_WS_t).
enum MBLC_WS_t : u16 {
  WS_NOTHING = 0,
  WS_BR_NOT_INITIALIZED = 0x0001,
  WS_BR_ACTIVATED = 0x0002,
  WS_BR_ACTIVATING = 0x0003,
  WS_BR_DEACTIVATING = 0x0004,
  WS_BR_DEACTIVATED = 0x0005,
  WS_BR_MASK = 0x000F,
  WS_BR = 0x000F,
  WS_COMM_GP_CONNECTING = 0x0010,
  WS_COMM_GP_CONNECTED = 0x0020,
  WS_COMM_GP_DISCONNECTING = 0x0030,
  WS_COMM_GP_DISCONNECTED = 0x0040,
  WS_COMM_CSD_CONNECTING = 0x0050,
  WS_COMM_CSD_CONNECTED = 0x0060,
  WS_COMM_CSD_DISCONNECTING = 0x0070,
  WS_COMM_CSD_DISCONNECTED = 0x0080,
  WS_COMM_MASK = 0x00F0,
  WS_COMM = 0x00F0,
  WS_UI_HIDE = 0x0100,
  WS_UI_SHOW = 0x0200,
  WS_UI_MASK = 0x0F00,
  WS_UI = 0x0F00,
  WS_NONE = 0x1000,  // argument only: leave every field
};

// Causes of a change (MBLC_WSC_t).
enum MBLC_WSC_t : u16 {
  WSC_NORMAL = 0,
  WSC_NONE = 1,
  WSC_WAP_PUSH = 2,
  WSC_I_KEY = 3,
  WSC_MENU = 4,
  WSC_END_BY_FOLDER_OFF = 5,
  WSC_END_BY_UNKNOWN = 6,
  WSC_END_BY_DEVCALL = 7,
  WSC_END_BY_END_KEY = 8,
  WSC_END_BY_2ND_CALL = 9,
  WSC_ERR = 10,
};

typedef struct st_MBL_WapState {
  u16 v_state;
  u16 v_cause;
} MBL_WapState_t;
extern MBL_WapState_t mbl_wap_state;  // zero at power-on

// Each non-zero field of vp_State (browser, user interface, communication)
// replaces the stored one (WS_NONE changes none); the cause is taken unless
// vp_State is exactly WS_BR_NOT_INITIALIZED.
void wpi_SetState(u16 vp_State, u16 vp_Cause);
// 1 when vp_State has a non-zero field and each of its non-zero fields equals
// the stored one; 0 otherwise (0 and WS_NONE always 0).
u16 wpi_IsState(u16 vp_State);
u16 wpi_GetState();
u16 wpi_GetCause();

// Convenience operations (one or two wpi_SetState calls); the message-taking
// ones read the cause from the first body byte behind the 8-byte header.
u16 wpi_StartUpReq(u16 vp_Cause, const u8* pp_HomeUrl);
void wpi_StartUpRes(const void* pp_Msg);
u16 wpi_EndReq(u16 vp_Cause);
void wpi_EndRes(const void* pp_Msg);
void wpi_ui_Hide(u16 vp_Cause);
void wpi_ui_Show(u16 vp_Cause);
