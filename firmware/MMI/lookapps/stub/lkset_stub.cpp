// The settings application's stand-in until the module is built: the display light of a key press
// and the key lock told to the environment manager (lkset.h). Not built: the other requests, the settings screens and
// their stores.
#include <cstring>

#include "basictypes.h"
#include "call.h"
#include "din0init.h"
#include "henif.h"
#include "lk0state.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "lkset.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "settings.h"
#include "sms.h"

namespace {
constexpr u32 k_Always = 0xFFFFFFFF;     // the light stays on
constexpr u32 k_NoDimming = 0xFFFFFC18;  // the dimming never ends (-1,000)
constexpr u8 k_FolderClosed = 1;         // FolderCloseId

void ToProcess(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Length) {
  const u16 size = static_cast<u16>(sizeof(t_MsgHeader) + vp_Length);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  if (m == nullptr) return;
  std::memcpy(m + 1, pp_Body, vp_Length);
  m->v_Length = size;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, vp_To), vp_Op, m);
}
void ToCyclic(t_OperationType vp_Op, const u32* pp_Words, u16 vp_Count) {
  ToProcess(PROCESS_CYC, vp_Op, pp_Words, static_cast<u16>(vp_Count * sizeof(u32)));
}
}  // namespace

t_lkset_Light lkset_KeyPressedLight() {
  // Stored indexes out of range: the defaults first.
  if (gv_backlight >= 5 || gv_dim >= 5) gv_backlight = SET_DEFAULT_LIGHT, gv_dim = SET_DEFAULT_DIM;
  // The folder counts as closed when the engine's mark and the folder detector both say so (a
  // handset without a detector keeps the detector's mark open).
  const bool folder_closed = FolderCloseId == k_FolderClosed && Flip_On_Off_Flag != 1;
  const bool low_battery = hen7_73GetLowBattLevelState() && (s_env_DeviceStatus.v_Flags & ENV_DEVICE_CHARGER) == 0;
  t_lkset_Light l{folder_closed ? SET_FOLDER_CLOSED_LIGHT_MS : SET_LIGHT_MS[gv_backlight], SET_DIM_MS[gv_dim], false};
  if (low_battery) {
    l.v_DimMs = SET_LOW_BATTERY_DIM_MS, l.v_ActiveMs = 0;
    l.v_DimOnly = folder_closed;
  } else if (lk_IsKeyLockedOperational()) {
    // The idle state under the key lock: a short light, then the dimming.
    l.v_ActiveMs = SET_KEYLOCK_LIGHT_MS, l.v_DimMs = SET_KEYLOCK_DIM_MS;
  } else if (cal4_43IsCallInStateLcdOn()) {
    l.v_ActiveMs = k_Always;
  }
  if (gv_SmsSosActivate && gv_SmsSosExecute) l.v_ActiveMs = 0, l.v_DimMs = k_NoDimming;
  return l;
}

void set0_0init() {}

bool set0_1bs(const t_mcc* pp_Mcc) {
  if (pp_Mcc->v_attrib2 == SET_REQ_KEYLOCK_IND) {
    // The environment manager hears whether the keypad is locked (attribute 3 is 1) or not.
    const u8 locked = pp_Mcc->v_attrib3 == 1 ? 1 : 0;
    ToProcess(PROCESS_ENV, MOBI_ENV_KEYLOCK_IND, &locked, sizeof locked);
    return true;
  }
  if (pp_Mcc->v_attrib2 != SET_REQ_KEY_PRESSED_LIGHT) return false;
  const t_lkset_Light l = lkset_KeyPressedLight();
  if (l.v_DimOnly) {
    ToCyclic(MOBI_CYC_ACTIVE_MAINDIMMING_REQ, &l.v_DimMs, 1);
  } else {
    const u32 w[2] = {l.v_ActiveMs, l.v_DimMs};
    ToCyclic(MOBI_CYC_ACTIVE_MAINLIGHT_REQ, w, 2);
  }
  return true;
}
bool set0_2rp(void*, u8, const t_mcc*) { return false; }
void set0_5task(const t_mcc*) {}
const t_ce ga_set_cnf_err_tab[6] = {};

// A key pressed: the display light of the settings again (with the key tones on: the engine plays
// them itself).
const t_mcc lkapp_set_key_pressed_check_backlight_on[] = {
    {MCC_BS, SG_SET, SET_REQ_KEY_PRESSED_LIGHT, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc lkapp_set_key_pressed_check_backlight_keytones_on[] = {
    {MCC_BS, SG_SET, SET_REQ_KEY_PRESSED_LIGHT, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
