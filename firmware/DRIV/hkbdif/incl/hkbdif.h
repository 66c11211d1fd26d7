// What the keypad driver (dkbd) uses of the key handler HKBD above it: the key
// handler's process number, to which it sends the physical key indications,
// the used codes of the keypad record and the default record's mapping of a
// physical code to its used code. hkbd.h includes this header.
#pragma once

#include "basictypes.h"
#include "hfd2pro.h"

inline constexpr u8 PROCESS_HKBD_NUMBER = 31;

// ---- Used codes (a_hee_KbdConf values) ----------------------------------------
enum : u8 {
  HKBD_MMI_USED_DIGIT_1 = 0,
  HKBD_MMI_USED_DIGIT_0 = 9,
  HKBD_MMI_USED_UP = 10,
  HKBD_MMI_USED_DOWN = 11,
  HKBD_MMI_USED_LEFT = 12,
  HKBD_MMI_USED_RIGHT = 13,
  HKBD_MMI_USED_OK = 14,
  HKBD_MMI_USED_SEND = 15,
  HKBD_MMI_USED_END = 16,
  HKBD_MMI_USED_MENU = 17,
  HKBD_MMI_USED_STAR = 18,
  HKBD_MMI_USED_HASH = 19,
  HKBD_MMI_USED_SOFTKEY1 = 20,
  HKBD_MMI_USED_SOFTKEY2 = 21,
  HKBD_MMI_USED_VOLUP = 22,
  HKBD_MMI_USED_EAR = 23,
  HKBD_MMI_USED_INT = 24,
  HKBD_MMI_USED_VOLDOWN = 25,
  HKBD_MMI_USED_SOFTKEY3 = 26,
  HKBD_MMI_USED_EXTRA = 27,
  HKBD_MMI_USED_CLEAR = 28,
  HKBD_MAX_KEY_USED_NBER = 29,  // no key
};

// Used code of a physical code by the default keypad record (29 beyond it).
inline u8 hkbd_DefaultUsedCode(u8 vp_PhyCode) {
  return vp_PhyCode < 28 ? s_hee_DefaultKbdParam[HEE_KBD_CONF_OFFSET + vp_PhyCode] : u8{HKBD_MAX_KEY_USED_NBER};
}
