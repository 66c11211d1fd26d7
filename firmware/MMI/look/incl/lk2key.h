// The logical key codes of the editor process's key reports and the key
// filter that the waits of the scripts apply to them.
#pragma once

#include "basictypes.h"
#include "edp.h"

enum t_KbdKey : u8 {
  KBD_NO_KEY = 0,
  KBD_KEY_CANCEL = 1,
  KBD_KEY_CLEAR = 2,
  KBD_KEY_DIGIT = 3,
  KBD_KEY_UP = 4,
  KBD_KEY_DOWN = 5,
  KBD_KEY_LEFT = 6,
  KBD_KEY_RIGHT = 7,
  KBD_KEY_SEND = 8,
  KBD_KEY_END = 9,
  KBD_KEY_MENU = 10,
  KBD_KEY_STAR = 11,
  KBD_KEY_HASH = 12,
  KBD_KEY_OK = 13,
  KBD_KEY_SOFTKEY1 = 14,
  KBD_KEY_SOFTKEY2 = 15,
  KBD_KEY_VOLUP = 16,
  KBD_KEY_EAR = 17,
  KBD_KEY_INT = 18,
  KBD_KEY_VOLDOWN = 19,
  KBD_KEY_CAMERA = 20,
  KBD_KEY_EXTRA = 21,
  KBD_FLIP_OPEN = 22,
  KBD_FLIP_CLOSE = 23,
};
// EDP_LONG_PRESS, the type of press of a key held, is the editor's (edp.h).

// True when the key event passes the short-press mask vp_KeyFilter and the
// long-press mask vp_LongKeyFlag (one bit per key or key group).
bool lk2_33key_in_filter(u8 v_KeyInfo, u8 v_DigitValue, u16 v_KeyFilter, u32 v_LongKeyFlag, u8 v_TypeOfPress);
