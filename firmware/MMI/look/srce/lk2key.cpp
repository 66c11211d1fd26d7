// The key filter of the script waits: which key events a wait takes.
#include "lk2key.h"

#include "basictypes.h"

namespace {
constexpr u8 LK_DIGIT_STAR = 11, LK_DIGIT_HASH = 12;
constexpr u16 LK_BIT_STAR = 1u << 12, LK_BIT_HASH = 1u << 13, LK_BIT_DIGIT = 1u << 14;

// The mask bit of a key that has one of its own (0: none).
u16 BitOf(u8 vp_Key) {
  switch (vp_Key) {
    case KBD_KEY_SEND:
    case KBD_KEY_OK:
      return 1u << 0;
    case KBD_KEY_END:
      return 1u << 1;
    case KBD_KEY_CLEAR:
      return 1u << 2;
    case KBD_KEY_CANCEL:
      return 1u << 3;
    case KBD_KEY_UP:
      return 1u << 4;
    case KBD_KEY_DOWN:
      return 1u << 5;
    case KBD_KEY_LEFT:
      return 1u << 6;
    case KBD_KEY_RIGHT:
      return 1u << 7;
    case KBD_KEY_SOFTKEY1:
    case KBD_KEY_INT:
      return 1u << 8;
    case KBD_KEY_SOFTKEY2:
      return 1u << 9;
    case KBD_KEY_VOLUP:
      return 1u << 10;
    case KBD_KEY_VOLDOWN:
      return 1u << 11;
    case KBD_KEY_EAR:
      return 1u << 15;
    default:
      return 0;
  }
}
}  // namespace

bool lk2_33key_in_filter(u8 v_KeyInfo, u8 v_DigitValue, u16 v_KeyFilter, u32 v_LongKeyFlag, u8 v_TypeOfPress) {
  const bool lng = v_TypeOfPress == EDP_LONG_PRESS;
  if (v_KeyInfo == KBD_KEY_DIGIT) {
    if (v_DigitValue == LK_DIGIT_STAR && (v_KeyFilter & LK_BIT_STAR)) return !lng;
    if (v_DigitValue == LK_DIGIT_HASH && (v_KeyFilter & LK_BIT_HASH)) return !lng || (v_LongKeyFlag & LK_BIT_HASH);
    return (v_KeyFilter & LK_BIT_DIGIT) && !lng;
  }
  const u16 bit = BitOf(v_KeyInfo);
  if (bit == 0) return false;
  const bool shrt = (v_KeyFilter & bit) != 0, lbit = (v_LongKeyFlag & bit) != 0;
  if (!lng) return shrt;
  if (v_KeyInfo == KBD_KEY_CANCEL || v_KeyInfo == KBD_KEY_END) return shrt || lbit;
  return lbit;
}
