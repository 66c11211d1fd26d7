// The settings application's stand-in (stub/lkset_stub.cpp): the display light of a key press. The
// chains mcc_set_key_pressed_check_backlight_on and mcc_set_key_pressed_check_backlight_keytones_on,
// which the engine starts on every key with the folder open, in an editor, in the browser and on the
// folder's opening, ask for the light of the stored settings again (request case 1), so that the
// light's time runs from the last key.
#pragma once

#include "basictypes.h"

// Request cases: the key-press light; the key lock's state to the environment manager
// (MOBI_ENV_KEYLOCK_IND, 1 when attribute 3 is 1, else 0), which the key lock's chains send.
inline constexpr u16 SET_REQ_KEY_PRESSED_LIGHT = 1, SET_REQ_KEYLOCK_IND = 14;
// The light's and the dimming's times by setting index (gv_backlight, gv_dim 0 to 4), the time
// while the folder is closed, and the defaults that replace a stored index out of range.
inline constexpr u32 SET_LIGHT_MS[5] = {10000, 30000, 60000, 180000, 600000};
inline constexpr u32 SET_DIM_MS[5] = {0, 5000, 30000, 60000, 180000};
inline constexpr u32 SET_FOLDER_CLOSED_LIGHT_MS = 5000, SET_LOW_BATTERY_DIM_MS = 5000;
// The light and dimming under the key lock in the operational state.
inline constexpr u32 SET_KEYLOCK_LIGHT_MS = 3000, SET_KEYLOCK_DIM_MS = 5000;
inline constexpr u8 SET_DEFAULT_LIGHT = 0, SET_DEFAULT_DIM = 1;
// The times of one key press: what the display-light request carries (active, dim) and whether
// the dimming request alone goes instead (the folder closed on a low battery without charger).
typedef struct st_lkset_Light {
  u32 v_ActiveMs, v_DimMs;
  bool v_DimOnly;
} t_lkset_Light;
t_lkset_Light lkset_KeyPressedLight();
