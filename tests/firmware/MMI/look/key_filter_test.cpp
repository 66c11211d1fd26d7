// The key filter of the script waits: which key events a short-press mask and
// a long-press mask let through (one bit per key or key group; the star and
// hash keys arrive as digit keys with the digit values 11 and 12).
#include <gtest/gtest.h>

#include "lk2key.h"

namespace {

// The same bit positions serve the short mask and the long mask. A bit can stand for several keys:
// bit 0 passes send and ok, bit 8 softkey 1 and the answer key. Star passes by its own bit or by
// the any-digit bit, while digit 5 is refused when just the star and hash bits are set.
constexpr u16 kSend = 1u << 0, kEnd = 1u << 1, kClear = 1u << 2, kCancel = 1u << 3, kUp = 1u << 4, kSoft1 = 1u << 8,
              kStar = 1u << 12, kHash = 1u << 13, kAnyDigit = 1u << 14, kEar = 1u << 15;
// A repeated press (2) is judged by the short mask, like 0. Digit 0 arrives as value 10, just
// below star and hash.
constexpr u8 kShort = 0, kLong = 1, kRepeat = 2, kStarDigit = 11, kHashDigit = 12;

// A short press needs its bit in the short mask; the long mask cannot stand in for it. A long
// cancel or end also passes by the short bit, but clear and hash need the long bit, and star and
// digit 5 are refused whatever the masks hold.
TEST(LookKeyFilter, KeysPassTheirMasks) {
  struct Case {
    const char* what;
    // The digit counts for KBD_KEY_DIGIT rows; the other rows leave it 0.
    u8 key, digit, press;
    u16 mask;
    // Wider than the short mask, yet the low 16 bits decide: kClear << 16 is 0x40000, whose low
    // half is 0, so a long clear is refused.
    u32 long_mask;
    bool pass;
  } cases[] = {
      {"star short with its bit", KBD_KEY_DIGIT, kStarDigit, kShort, kStar, 0, true},
      {"star long never, even with its bit in both masks", KBD_KEY_DIGIT, kStarDigit, kLong, kStar, kStar, false},
      {"star short through the any-digit bit", KBD_KEY_DIGIT, kStarDigit, kShort, kAnyDigit, 0, true},
      {"star long through the any-digit bit: no", KBD_KEY_DIGIT, kStarDigit, kLong, kAnyDigit, kAnyDigit, false},
      {"hash short with its bit", KBD_KEY_DIGIT, kHashDigit, kShort, kHash, 0, true},
      {"hash long with its bit in both masks", KBD_KEY_DIGIT, kHashDigit, kLong, kHash, kHash, true},
      {"hash long without its long bit", KBD_KEY_DIGIT, kHashDigit, kLong, kHash, 0, false},
      {"digit 5 short through the any-digit bit", KBD_KEY_DIGIT, 5, kShort, kAnyDigit, 0, true},
      {"digit 0 (value 10) short", KBD_KEY_DIGIT, 10, kShort, kAnyDigit, 0, true},
      {"digit 5 long never", KBD_KEY_DIGIT, 5, kLong, kAnyDigit, kAnyDigit, false},
      {"digit 5 with only the star and hash bits", KBD_KEY_DIGIT, 5, kShort, kStar | kHash, 0, false},
      {"a repeated press counts as short", KBD_KEY_DIGIT, kStarDigit, kRepeat, kStar, 0, true},
      {"long cancel through its short bit", KBD_KEY_CANCEL, 0, kLong, kCancel, 0, true},
      {"long cancel through its long bit", KBD_KEY_CANCEL, 0, kLong, 0, kCancel, true},
      {"short cancel needs its short bit", KBD_KEY_CANCEL, 0, kShort, 0, kCancel, false},
      {"long end through its short bit", KBD_KEY_END, 0, kLong, kEnd, 0, true},
      {"long clear without its long bit", KBD_KEY_CLEAR, 0, kLong, kClear, 0, false},
      {"long clear through its long bit alone", KBD_KEY_CLEAR, 0, kLong, 0, kClear, true},
      {"long ok with the long ear mask", KBD_KEY_OK, 0, kLong, 0xFFFF, kEar, false},
      {"long ear with the long ear mask", KBD_KEY_EAR, 0, kLong, 0, kEar, true},
      {"send and ok share bit 0", KBD_KEY_OK, 0, kShort, kSend, 0, true},
      {"softkey 1 and the answer key share bit 8", KBD_KEY_INT, 0, kShort, kSoft1, 0, true},
      {"up short", KBD_KEY_UP, 0, kShort, kUp, 0, true},
      {"up short without its bit", KBD_KEY_UP, 0, kShort, 0xFFFF & ~kUp, 0xFFFF, false},
      {"the star key code itself never", KBD_KEY_STAR, 0, kShort, 0xFFFF, 0xFFFF, false},
      {"the hash key code itself never", KBD_KEY_HASH, 0, kShort, 0xFFFF, 0xFFFF, false},
      {"menu never", KBD_KEY_MENU, 0, kShort, 0xFFFF, 0xFFFF, false},
      {"camera never", KBD_KEY_CAMERA, 0, kShort, 0xFFFF, 0xFFFF, false},
      {"flip open never", KBD_FLIP_OPEN, 0, kShort, 0xFFFF, 0xFFFF, false},
      {"no key never", KBD_NO_KEY, 0, kShort, 0xFFFF, 0xFFFF, false},
      {"a code past the keypad's never", 24, 0, kShort, 0xFFFF, 0xFFFF, false},
      {"the long mask's high half is not looked at", KBD_KEY_CLEAR, 0, kLong, 0, u32{kClear} << 16, false},
  };
  // The press goes last in the call, unlike its place in the struct; swapped integer arguments
  // would still compile.
  for (const Case& c : cases)
    EXPECT_EQ(lk2_33key_in_filter(c.key, c.digit, c.mask, c.long_mask, c.press), c.pass) << c.what;
}

}  // namespace
