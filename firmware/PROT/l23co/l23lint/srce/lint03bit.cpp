// CSN.1 bit codec: fields of 1 to 32 bits, MSB first, L/H bits and the spare
// padding. The caller owns the buffer and the bit cursor.
#include "basictypes.h"
#include "l23lint.h"

const u8 a_lint_LeftMask[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
const u8 a_lint_RightMask[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

namespace {

// The padding bit at bit position p.
u32 padding_bit(u32 vp_Position) { return (LINT_SPARE_PADDING >> (7 - (vp_Position & 7))) & 1u; }

}  // namespace

u32 lint03_01Get1to32Bits(const u8* pp_Buffer, u32* pp_Cursor, u32 vp_NbBits, u32 vp_BufferBits, bool* pp_Overrun) {
  const u32 p = *pp_Cursor;
  if (vp_NbBits == 0 || vp_NbBits > 32) {
    *pp_Overrun = true;
    return 0;
  }
  *pp_Cursor = p + vp_NbBits;
  if (p >= vp_BufferBits || vp_BufferBits - p < vp_NbBits) {
    // Partly or wholly past the end: bit by bit, the padding standing in for
    // every bit the buffer does not hold.
    *pp_Overrun = true;
    u32 v = 0;
    for (u32 i = 0; i < vp_NbBits; ++i) {
      const u32 q = p + i;
      const u32 bit = q < vp_BufferBits ? (pp_Buffer[q >> 3] >> (7 - (q & 7))) & 1u : padding_bit(q);
      v = (v << 1) | bit;
    }
    return v;
  }
  // The field spans octets p div 8 to (p + n - 1) div 8, at most five: gather
  // them, cut the first octet's leading bits and shift the last one's tail away.
  const u32 first = p >> 3;
  const u32 last = (p + vp_NbBits - 1) >> 3;
  u64 acc = pp_Buffer[first] & a_lint_RightMask[p & 7];
  for (u32 o = first + 1; o <= last; ++o) acc = (acc << 8) | pp_Buffer[o];
  const u32 tail = (8 - ((p + vp_NbBits) & 7)) & 7;
  return static_cast<u32>(acc >> tail);
}

bool lint03_02InterperateLHvalue(const u8* pp_Buffer, u32* pp_Cursor, u32 vp_BufferBits, bool* pp_Overrun) {
  const u32 p = (*pp_Cursor)++;
  if (p >= vp_BufferBits) {
    *pp_Overrun = true;
    return false;  // the padding bit itself: L
  }
  const u8 m = static_cast<u8>(0x80u >> (p & 7));
  return (pp_Buffer[p >> 3] & m) != (m & LINT_SPARE_PADDING);
}

s32 lint03_04Put1to32Bits(u8* pp_Buffer, s32 vp_Position, u32 vp_Value, u32 vp_NbBits, u32 vp_MaxOctets) {
  if (vp_Position < 0 || vp_NbBits == 0 || vp_NbBits > 32) return -1;
  const u64 p = static_cast<u64>(vp_Position);
  if (p + vp_NbBits > static_cast<u64>(vp_MaxOctets) * 8) return -1;
  // The field placed in a 40-bit window starting at octet p div 8.
  const u64 value = vp_NbBits == 32 ? vp_Value : (vp_Value & ((1u << vp_NbBits) - 1));
  const u64 window = value << (40 - (p & 7) - vp_NbBits);
  const u32 first = static_cast<u32>(p >> 3);
  pp_Buffer[first] |= static_cast<u8>(window >> 32);
  for (u32 k = 1; k <= 4 && first + k < vp_MaxOctets; ++k)
    pp_Buffer[first + k] = static_cast<u8>(window >> (32 - 8 * k));
  return static_cast<s32>(p + vp_NbBits);
}

void lint03_05PadRemainingBits(s32 vp_Position, u8* pp_Buffer, u32 vp_LengthOctets) {
  if (vp_Position < 0) return;
  const u32 p = static_cast<u32>(vp_Position);
  u32 o = p >> 3;
  if (o >= vp_LengthOctets) return;
  const u32 k = p & 7;
  pp_Buffer[o] = static_cast<u8>((pp_Buffer[o] & a_lint_LeftMask[k]) | (LINT_SPARE_PADDING & a_lint_RightMask[k]));
  for (++o; o < vp_LengthOctets; ++o) pp_Buffer[o] = LINT_SPARE_PADDING;
}

u16 lint03_07AbsoluteFrame(u32 vp_T1, u32 vp_T3, u32 vp_T2) {
  // T3 - T2 may be negative (T3 up to 50, T2 up to 31): taken modulo 26 as a non-negative value.
  const u32 t1 = vp_T1 & 0x1F, t3 = vp_T3 & 0x3F, t2 = vp_T2 & 0x1F;
  const u32 d = (t3 + 2 * 26 - t2) % 26;
  return static_cast<u16>((51 * d + t3 + 1326 * t1) % LINT_FN_MODULO);
}

u16 lint03_06GetStartingTime(const u8* pp_Buffer, u32* pp_Cursor, u32 vp_BufferBits, bool* pp_Overrun,
                             u16 vp_ReferenceFn) {
  if (lint03_01Get1to32Bits(pp_Buffer, pp_Cursor, 1, vp_BufferBits, pp_Overrun) == 0) {
    const u32 t1 = lint03_01Get1to32Bits(pp_Buffer, pp_Cursor, 5, vp_BufferBits, pp_Overrun);
    const u32 t3 = lint03_01Get1to32Bits(pp_Buffer, pp_Cursor, 6, vp_BufferBits, pp_Overrun);
    const u32 t2 = lint03_01Get1to32Bits(pp_Buffer, pp_Cursor, 5, vp_BufferBits, pp_Overrun);
    return lint03_07AbsoluteFrame(t1, t3, t2);
  }
  const u32 k = lint03_01Get1to32Bits(pp_Buffer, pp_Cursor, 13, vp_BufferBits, pp_Overrun);
  if (vp_ReferenceFn == 0xFFFF) return 0xFFFF;
  const u32 q = k / 3;
  u32 fn = static_cast<u32>(vp_ReferenceFn) + 4 * k + q;
  if (k % 3 == 2) {
    fn += 5;
  } else {
    fn += 4;
    if (fn % 13 == 12) ++fn;  // the idle frame of the 52-multiframe carries no block
  }
  // Kept modulo the frame count, so a late reference and a large k never wrap at 16 bits.
  return static_cast<u16>(fn % LINT_FN_MODULO);
}
