// Character-set conversions of the user interface.
// GSM tables follow 3GPP TS 23.038 (0x09 is Ç) with the user interface's own
// choices listed beside each table.
#include "Unicode.h"

#include <cstring>

#include "kre0comb.h"
#include "rtk05pma.h"

// GSM default alphabet to UCS-2; the escape 0x1B shows as a space.
const std::array<u16, 128> ui_GsmToUnicodeTab = {
    0x0040, 0x00A3, 0x0024, 0x00A5, 0x00E8, 0x00E9, 0x00F9, 0x00EC, 0x00F2, 0x00C7, 0x000A, 0x00D8, 0x00F8,
    0x000D, 0x00C5, 0x00E5, 0x0394, 0x005F, 0x03A6, 0x0393, 0x039B, 0x03A9, 0x03A0, 0x03A8, 0x03A3, 0x0398,
    0x039E, 0x0020, 0x00C6, 0x00E6, 0x00DF, 0x00C9, 0x0020, 0x0021, 0x0022, 0x0023, 0x00A4, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x00A1,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x00C4, 0x00D6, 0x00D1, 0x00DC, 0x00A7, 0x00BF, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x00E4, 0x00F6, 0x00F1, 0x00FC, 0x00E0,
};

namespace {

// Builds the extension table: the characters after an escape. A page break
// (0x0A) shows as a line feed, a second escape as a space.
constexpr std::array<u16, 128> ui_MakeExtTable() {
  // Entries left at 0 mean "no extension character"; ui_GsmCharToUnicode tests for that 0 and
  // falls back to the default table.
  std::array<u16, 128> a{};
  a[0x0A] = 0x000A;
  a[0x14] = 0x005E;
  a[0x1B] = 0x0020;
  a[0x28] = 0x007B;
  a[0x29] = 0x007D;
  a[0x2F] = 0x005C;
  a[0x3C] = 0x005B;
  a[0x3D] = 0x007E;
  a[0x3E] = 0x005D;
  a[0x40] = 0x007C;
  // The euro sign lies above U+00FF, so the inverse table below cannot hold it;
  // UI_IsGsmChar_Dalcor gives it its code in a branch of its own.
  a[0x65] = 0x20AC;
  return a;
}

// Inverse for characters below U+0100: the GSM code, 0x80 | the extension
// code, or 0x8A. Control characters other than LF and CR, and U+0080-U+00A0,
// become a space; 'ø' has no code here.
constexpr std::array<u8, 256> ui_MakeUnicodeToGsm() {
  std::array<u8, 256> a{};
  // Start with "no code" everywhere, so that a character not set by the loops below is reported as
  // outside the alphabet.
  for (auto& v : a) {
    v = UI_GSM_NO_CODE_MARK;
  }
  // The same list as ui_GsmToUnicodeTab except for 0xFFFF at 0x1B: the escape fails the test below
  // and is never given out as the code of a character. A change to one list has to be made in the
  // other.
  constexpr u16 v_Gsm[128] = {
      0x0040, 0x00A3, 0x0024, 0x00A5, 0x00E8, 0x00E9, 0x00F9, 0x00EC, 0x00F2, 0x00C7, 0x000A, 0x00D8, 0x00F8,
      0x000D, 0x00C5, 0x00E5, 0x0394, 0x005F, 0x03A6, 0x0393, 0x039B, 0x03A9, 0x03A0, 0x03A8, 0x03A3, 0x0398,
      0x039E, 0xFFFF, 0x00C6, 0x00E6, 0x00DF, 0x00C9, 0x0020, 0x0021, 0x0022, 0x0023, 0x00A4, 0x0025, 0x0026,
      0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
      0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x00A1,
      0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
      0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
      0x00C4, 0x00D6, 0x00D1, 0x00DC, 0x00A7, 0x00BF, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
      0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
      0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x00E4, 0x00F6, 0x00F1, 0x00FC, 0x00E0,
  };
  for (u16 c = 0; c < 128; ++c) {
    // The Greek capitals do not fit this 256-entry table and are skipped; ui_GreekCapitalToGsm
    // maps them. '@' gets code 0 here, the same value as a string end, which the Dalcor tests have
    // to work around.
    if (v_Gsm[c] < 0x100) {
      a[v_Gsm[c]] = static_cast<u8>(c);
    }
  }
  const std::array<u16, 128> v_Ext = ui_MakeExtTable();
  for (u16 c = 0; c < 128; ++c) {
    // The lower bound drops the empty entries and the page break, and 0x1B is left out so that the
    // space keeps its plain code 0x20. Example: '[' (U+005B) at 0x3C is stored as 0x80 | 0x3C =
    // 0xBC.
    if (v_Ext[c] >= 0x20 && v_Ext[c] < 0x100 && c != 0x1B) {
      a[v_Ext[c]] = static_cast<u8>(0x80 | c);
    }
  }
  for (u16 c = 0; c < 0x20; ++c) {
    if (c != 0x0A && c != 0x0D) {
      a[c] = 0x20;
    }
  }
  for (u16 c = 0x80; c <= 0xA0; ++c) {
    a[c] = 0x20;
  }
  // Has to come after the loop over v_Gsm, which has just given this character code 0x0C. Decoding
  // is not affected: 0x0C still reads as U+00F8.
  a[0x00F8] = UI_GSM_NO_CODE_MARK;
  return a;
}

}  // namespace

const std::array<u16, 128> ui_EXT_GsmToUnicodeTab = ui_MakeExtTable();
const std::array<u8, 256> ui_UnicodeToGsmTab = ui_MakeUnicodeToGsm();

namespace {

constexpr UCS2 UI_QUESTION = 0x003F;

// Greek capitals of the GSM default alphabet (above U+00FF).
u16 ui_GreekCapitalToGsm(UCS2 vp_Char) {
  // Each code returned is the index of the same character in ui_GsmToUnicodeTab, for example
  // ui_GsmToUnicodeTab[0x13] is 0x0393. Keep the two in step.
  switch (vp_Char) {
    case 0x0393:
      return 0x13;
    case 0x0394:
      return 0x10;
    case 0x0398:
      return 0x19;
    case 0x039B:
      return 0x14;
    case 0x039E:
      return 0x1A;
    case 0x03A0:
      return 0x16;
    case 0x03A3:
      return 0x18;
    case 0x03A6:
      return 0x12;
    case 0x03A8:
      return 0x17;
    case 0x03A9:
      return 0x15;
    default:
      return UI_NO_GSM_CODE;
  }
}

// Length of a UCS-2 string, at most vp_Max units (0: no limit but the NUL).
u16 ui_StrLen(const UCS2* pp_String, u16 vp_Max) {
  u16 n = 0;
  if (pp_String == nullptr) {
    return 0;
  }
  // The limit is tested before the unit is read, so a string that fills its buffer without a NUL
  // is not overrun. Callers may pass a result of 0 on as a limit: it arises when the first unit is
  // NUL, so "no limit" still stops at once.
  while ((vp_Max == 0 || n < vp_Max) && pp_String[n] != 0) {
    ++n;
  }
  return n;
}

// One unpacked GSM byte (and the one after an escape) to UCS-2. Returns the
// bytes used; an escape as the last byte shows as a space.
u16 ui_GsmCharToUnicode(const u8* pp_Src, u16 vp_Remaining, UCS2* pp_Char) {
  const u8 v_Byte = pp_Src[0];
  // The second byte is read when the caller says it exists and is below 0x80. Otherwise the escape
  // falls through to the default table, where it is a space, and the byte after it is left for the
  // next call.
  if (v_Byte == UI_GSM_ESCAPE && vp_Remaining >= 2 && pp_Src[1] < 0x80) {
    // Example: 0x1B 0x65 gives U+20AC from the extension table; 0x1B 0x41 finds 0 there and gives
    // 'A' from the default table. Both use two bytes.
    const u16 v_Ext = ui_EXT_GsmToUnicodeTab[pp_Src[1]];
    // An escape followed by a code without an extension character shows
    // the default character of that code (3GPP TS 23.038).
    *pp_Char = v_Ext != 0 ? v_Ext : ui_GsmToUnicodeTab[pp_Src[1]];
    return 2;
  }
  *pp_Char = ui_GsmToUnicodeTab[v_Byte & 0x7F];
  return 1;
}

bool ui_IsSurrogate(UCS2 c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one UTF-8 character from at most vp_Remaining bytes. Returns the
// bytes used (at least 1); *pp_Bad is set for a malformed sequence, whose
// character is then '?'. Characters beyond the Basic Multilingual Plane,
// overlong forms and encoded surrogates become '?' as well.
u16 ui_DecodeUtf8(const u8* pp_Src, u16 vp_Remaining, UCS2* pp_Char, bool* pp_Bad) {
  const u8 v_Lead = pp_Src[0];
  *pp_Bad = false;
  if (v_Lead < 0x80) {
    *pp_Char = v_Lead;
    return 1;
  }
  if (v_Lead < 0xC0) {
    // A stray continuation byte stands for itself (U+0080-U+00BF).
    *pp_Char = v_Lead;
    return 1;
  }
  u16 v_Trail;
  u32 v_Code;
  // Smallest code that needs the sequence length found below. A smaller result is an overlong
  // form: 0xC1 0x81 decodes to 0x41, below 0x80, and is refused.
  u32 v_Min;
  if (v_Lead < 0xE0) {
    v_Trail = 1;
    v_Code = v_Lead & 0x1F;
    v_Min = 0x80;
  } else if (v_Lead < 0xF0) {
    v_Trail = 2;
    v_Code = v_Lead & 0x0F;
    v_Min = 0x800;
  } else if (v_Lead < 0xF8) {
    v_Trail = 3;
    v_Code = v_Lead & 0x07;
    v_Min = 0x10000;
  } else {
    *pp_Char = UI_QUESTION;
    *pp_Bad = true;
    return 1;
  }
  u16 i = 1;
  for (; i <= v_Trail; ++i) {
    // The index is checked before the byte is read. A byte that is no continuation is not
    // consumed: for 0xE2 0x82 0x41 the result is 2, and the next call decodes the 'A'.
    if (i >= vp_Remaining || (pp_Src[i] & 0xC0) != 0x80) {
      // Truncated or broken: '?' after what was read.
      *pp_Char = UI_QUESTION;
      *pp_Bad = true;
      return i;
    }
    // Each continuation byte adds six bits. 0xE2 0x82 0xAC goes 0x2, 0x82, 0x20AC.
    v_Code = (v_Code << 6) | (pp_Src[i] & 0x3F);
  }
  // The test against 0xFFFF must stand before the surrogate test, because the cast drops the upper
  // bits: 0x1D800 would look like the surrogate 0xD800. A well-formed character beyond 0xFFFF
  // leaves *pp_Bad false, so callers that replace broken sequences by the lead byte still show '?'
  // for it.
  if (v_Code < v_Min || v_Code > 0xFFFF || ui_IsSurrogate(static_cast<UCS2>(v_Code))) {
    *pp_Char = UI_QUESTION;
    *pp_Bad = v_Code < v_Min || (v_Code <= 0xFFFF);
    return i;
  }
  *pp_Char = static_cast<UCS2>(v_Code);
  return i;
}

// UTF-8 length of one code unit (surrogates are written as '?').
u16 ui_Utf8Length(UCS2 c) {
  // Must agree with ui_EncodeUtf8 for every unit: UCS2toUTF8byLen reserves room by this length and
  // then lets the encoder write. A surrogate pair counts as two characters of one byte each.
  if (c < 0x80 || ui_IsSurrogate(c)) {
    return 1;
  }
  return c < 0x800 ? 2 : 3;
}

u16 ui_EncodeUtf8(UCS2 c, u8* pp_Dst) {
  // The replacement comes before the range tests, so a surrogate takes the one-byte path and never
  // yields three bytes.
  if (ui_IsSurrogate(c)) {
    c = UI_QUESTION;
  }
  if (c < 0x80) {
    pp_Dst[0] = static_cast<u8>(c);
    return 1;
  }
  if (c < 0x800) {
    // Example: U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    pp_Dst[0] = static_cast<u8>(0xC0 | (c >> 6));
    pp_Dst[1] = static_cast<u8>(0x80 | (c & 0x3F));
    return 2;
  }
  pp_Dst[0] = static_cast<u8>(0xE0 | (c >> 12));
  pp_Dst[1] = static_cast<u8>(0x80 | ((c >> 6) & 0x3F));
  pp_Dst[2] = static_cast<u8>(0x80 | (c & 0x3F));
  return 3;
}

// Shared buffer of the UTF-8 alpha-identifier functions.
UCS2 ui_SharedBuffer[UI_SHARED_BUFFER_CHARS + 1];

// Septet i of a packed string.
u8 ui_GetSeptet(const u8* pp_Src, u32 vp_Index) {
  // Septets are packed from the low bits up: septet i starts at bit i * 7. Index 1 starts at bit
  // 7, so its lowest bit is the top bit of byte 0 and its other six bits are the low bits of byte
  // 1.
  const u32 v_Bit = vp_Index * 7;
  const u32 v_Byte = v_Bit / 8;
  const u32 v_Shift = v_Bit % 8;
  u32 v_Value = pp_Src[v_Byte] >> v_Shift;
  // With a shift of 0 or 1 the septet lies wholly in this byte. The next byte must not be read
  // then: the eighth septet (index 7, byte 6, shift 1) ends exactly at the end of a 7-byte source.
  if (v_Shift > 1) {
    v_Value |= static_cast<u32>(pp_Src[v_Byte + 1]) << (8 - v_Shift);
  }
  return static_cast<u8>(v_Value & 0x7F);
}

// Septets must be written in rising order from index 0. A new byte is assigned whole and not
// merged, which clears old buffer contents but would also wipe a septet written there earlier.
// vp_Septet must be below 0x80.
void ui_PutSeptet(u8* pp_Dst, u32 vp_Index, u8 vp_Septet) {
  const u32 v_Bit = vp_Index * 7;
  const u32 v_Byte = v_Bit / 8;
  const u32 v_Shift = v_Bit % 8;
  if (v_Shift == 0) {
    pp_Dst[v_Byte] = vp_Septet & 0x7F;
  } else {
    // Keeps the low bits that belong to the previous septet and puts the new one above them.
    // Example: 0x68 then 0x65 gives 0x68 | 0x80 = 0xE8 here, and the line below stores the
    // remaining 0x65 >> 1 = 0x32 in the next byte.
    pp_Dst[v_Byte] = static_cast<u8>((pp_Dst[v_Byte] & ((1u << v_Shift) - 1)) | (vp_Septet << v_Shift));
  }
  if (v_Shift > 1) {
    pp_Dst[v_Byte + 1] = static_cast<u8>((vp_Septet & 0x7F) >> (8 - v_Shift));
  }
}

// Bytes needed for n septets.
u32 ui_SeptetBytes(u32 n) { return (n * 7 + 7) / 8; }

// Number of septets in a packed source of vp_Length septets (flag) or bytes;
// the last septet must lie wholly inside the bytes.
u32 ui_PackedSeptets(u16 vp_Length, u8 vp_SeptetFlag) {
  // Seven bytes count as 8 septets, although 7 septets also take 7 bytes when packed. A length in
  // bytes therefore gives the most septets that fit, and a length in septets gives the exact
  // number.
  return vp_SeptetFlag ? vp_Length : (static_cast<u32>(vp_Length) * 8) / 7;
}

// Unpacks up to vp_MaxOut septets into bytes; a source byte 0xFF (SIM padding) ends.
u16 ui_Unpack(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxOut, u16 vp_Length, u8 vp_SeptetFlag) {
  const u32 v_Septets = ui_PackedSeptets(vp_Length, vp_SeptetFlag);
  u16 n = 0;
  for (u32 i = 0; i < v_Septets && n < vp_MaxOut; ++i) {
    // The byte tested is the one in which septet i starts. The output gets no end mark here; the
    // callers add their own after the count returned.
    if (pp_Src[(i * 7) / 8] == 0xFF) {
      break;
    }
    pp_Dst[n++] = ui_GetSeptet(pp_Src, i);
  }
  return n;
}

// The UCS-2 coding choice of the SIM writers.
u16 ui_WriteUcs2(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_Mode) {
  if (pp_Dst == nullptr || pp_Src == nullptr || vp_MaxBytes == 0) {
    return 0;
  }
  // From here on v_Length is the real length up to the NUL, so the loops below need no NUL test.
  const u16 v_Length = ui_StrLen(pp_Src, vp_Length);
  u16 v_Base = 0;
  u8 v_Mode = vp_Mode;
  if (v_Mode == UI_UCS2_MODE_AUTO) {
    v_Mode = UI_FindUCS2Mode(pp_Src, v_Length, &v_Base);
    // An empty string has no mode of its own; it is written as a 0x80 record with count 0, which
    // is 2 bytes.
    if (v_Mode == UI_UCS2_MODE_NONE) {
      v_Mode = UI_UCS2_MODE_80;
    }
  } else if (v_Mode == UI_UCS2_MODE_81 || v_Mode == UI_UCS2_MODE_82) {
    // The mode was forced by the caller, so just the base is taken from the search. If the
    // characters share no window the base stays 0, and those that are neither GSM nor inside the
    // window from 0 become '?' below.
    UI_FindUCS2Mode(pp_Src, v_Length, &v_Base);
  }
  u16 n = 0;
  switch (v_Mode) {
    case UI_UCS2_MODE_BARE: {
      u16 i = 0;
      // At least one byte of vp_MaxBytes stays free: 5 bytes take two characters, 4 bytes take
      // one. This form has no coding byte and no count.
      for (; i < v_Length && n + 2u <= vp_MaxBytes - 1u; ++i) {
        pp_Dst[n++] = static_cast<u8>(pp_Src[i] >> 8);
        pp_Dst[n++] = static_cast<u8>(pp_Src[i]);
      }
      return n;
    }
    case UI_UCS2_MODE_81:
    case UI_UCS2_MODE_82: {
      const bool v_Is81 = v_Mode == UI_UCS2_MODE_81;
      // Coding byte and count, then one base byte for 0x81 or two for 0x82.
      const u16 v_Header = v_Is81 ? 3 : 4;
      if (vp_MaxBytes < v_Header) {
        return 0;
      }
      if (v_Is81) {
        // The 0x81 base byte holds bits 14 to 7, so the window must start on a multiple of 0x80.
        // Example: a lowest character U+0410 gives base 0x0400 and base byte 0x08, and U+0410
        // itself is written as 0x80 + 0x10 = 0x90.
        v_Base &= 0x7F80;
      }
      pp_Dst[n++] = v_Is81 ? UI_ALPHA_UCS2_81 : UI_ALPHA_UCS2_82;
      n++;  // count, written at the end
      if (v_Is81) {
        pp_Dst[n++] = static_cast<u8>(v_Base >> 7);
      } else {
        pp_Dst[n++] = static_cast<u8>(v_Base >> 8);
        pp_Dst[n++] = static_cast<u8>(v_Base);
      }
      u16 v_Count = 0;
      // Every character takes one byte, so the count is also the number of bytes after the header.
      // It stops at 0xFF because the record keeps it in a single byte.
      for (u16 i = 0; i < v_Length && n < vp_MaxBytes && v_Count < 0xFF; ++i) {
        const u16 v_Gsm = UI_IsGsmChar(pp_Src[i]);
        // GSM characters go first, even when they also lie in the window. They are written below
        // 0x80 and window characters from 0x80 up, which is how ui_ReadUcs2Window tells them
        // apart. Code 0 is valid here: it is '@'.
        if (v_Gsm != UI_NO_GSM_CODE && pp_Src[i] != 0) {
          pp_Dst[n++] = static_cast<u8>(v_Gsm);
        } else if (pp_Src[i] >= v_Base && pp_Src[i] - v_Base < 0x80) {
          pp_Dst[n++] = static_cast<u8>(0x80 + (pp_Src[i] - v_Base));
        } else {
          // Outside the window of a forced mode: a visible '?'.
          pp_Dst[n++] = 0x3F;
        }
        ++v_Count;
      }
      pp_Dst[1] = static_cast<u8>(v_Count);
      return n;
    }
    default: {
      // 0x80: the coding byte, the character count, then the characters.
      if (vp_MaxBytes < 2) {
        return 0;
      }
      pp_Dst[n++] = UI_ALPHA_UCS2_80;
      n++;
      u16 v_Count = 0;
      // A character is written as a whole pair or not at all, so an odd capacity leaves its last
      // byte unused.
      for (u16 i = 0; i < v_Length && n + 2u <= vp_MaxBytes && v_Count < 0xFF; ++i) {
        pp_Dst[n++] = static_cast<u8>(pp_Src[i] >> 8);
        pp_Dst[n++] = static_cast<u8>(pp_Src[i]);
        ++v_Count;
      }
      // Filled in last because the number that fitted is known only now.
      // UI_ConvertUCS2ToUnicodeDalcor reads this layout, with the count after the coding byte.
      pp_Dst[1] = static_cast<u8>(v_Count);
      return n;
    }
  }
}

// Reads a 0x81 or 0x82 record: count, base, then bytes. The count never
// carries the reader past the record's given length.
u16 ui_ReadUcs2Window(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen) {
  const bool v_Is81 = pp_Src[0] == UI_ALPHA_UCS2_81;
  const u16 v_Header = v_Is81 ? 3 : 4;
  u16 n = 0;
  if (vp_SrcLen >= v_Header) {
    // Undoes the writer's shift: base byte 0x08 gives 0x0400, and a byte 0x90 is then read as
    // 0x0400 + 0x10 = U+0410.
    const u16 v_Base = v_Is81 ? static_cast<u16>(pp_Src[2] << 7) : static_cast<u16>((pp_Src[2] << 8) | pp_Src[3]);
    u16 v_End = static_cast<u16>(v_Header + pp_Src[1]);
    if (v_End > vp_SrcLen) {
      v_End = vp_SrcLen;
    }
    u16 i = v_Header;
    while (i < v_End && n < vp_MaxChars) {
      if (pp_Src[i] < 0x80) {
        UCS2 c;
        // The decoder gets the bytes left up to v_End, so an escape in the last place cannot take
        // a byte from behind the record.
        i += ui_GsmCharToUnicode(pp_Src + i, static_cast<u16>(v_End - i), &c);
        pp_Dst[n++] = c;
      } else {
        pp_Dst[n++] = static_cast<UCS2>(v_Base + (pp_Src[i] - 0x80));
        ++i;
      }
    }
  }
  // n can equal vp_MaxChars here, so the destination needs vp_MaxChars + 1 units.
  pp_Dst[n] = 0;
  return n;
}

// Reads big-endian UCS-2 pairs until 0xFFFF (or 0x0000) or the end.
u16 ui_ReadUcs2Pairs(UCS2* pp_Dst, const u8* pp_Src, u16 vp_Bytes, u16 vp_MaxChars) {
  u16 n = 0;
  // An odd last byte is ignored. As in the window reader, the closing 0 needs one unit more than
  // vp_MaxChars.
  for (u16 i = 0; i + 2u <= vp_Bytes && n < vp_MaxChars; i += 2) {
    const UCS2 c = static_cast<UCS2>((pp_Src[i] << 8) | pp_Src[i + 1]);
    if (c == 0xFFFF || c == 0) {
      break;
    }
    pp_Dst[n++] = c;
  }
  pp_Dst[n] = 0;
  return n;
}

u16 ui_UnicodeToAlphaID(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, bool vp_Dalcor) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  const u16 v_Length = ui_StrLen(pp_Src, vp_Length);
  // An empty string keeps this true and is written as GSM text holding just the end mark.
  // Extension characters such as '[' have no code in UI_IsGsmChar, so they send the whole string
  // to the UCS-2 coding.
  bool v_AllGsm = true;
  for (u16 i = 0; i < v_Length; ++i) {
    if (UI_IsGsmChar(pp_Src[i]) == UI_NO_GSM_CODE) {
      v_AllGsm = false;
      break;
    }
  }
  if (v_AllGsm) {
    UI_UnicodeToGsm(pp_Dst, pp_Src, vp_MaxBytes, v_Length);
    // UI_NO_GSM_CODE tells the caller that GSM coding was used, not that something failed; the
    // number of bytes written is not returned. UI_ConvertUTF8ToAlphaID turns it back into a count.
    return UI_NO_GSM_CODE;
  }
  return vp_Dalcor ? UI_ConvertUnicodeToUCS2Dalcor(pp_Dst, pp_Src, vp_MaxBytes, v_Length, UI_UCS2_MODE_AUTO)
                   : UI_ConvertUnicodeToUCS2(pp_Dst, pp_Src, vp_MaxBytes, v_Length, UI_UCS2_MODE_AUTO);
}

}  // namespace

// ---------------------------------------------------------------- tests

u16 UI_IsGsmChar(UCS2 vp_Char) {
  if (vp_Char == 0) {
    return 0;
  }
  if (vp_Char < 0x100) {
    const u8 v_Code = ui_UnicodeToGsmTab[vp_Char];
    // Codes from 0x80 up are extension characters or the "no code" mark; both need more than one
    // plain septet and are refused. A result of 0 can mean NUL or '@', so callers that care must
    // look at the character.
    return v_Code < 0x80 ? v_Code : UI_NO_GSM_CODE;
  }
  return ui_GreekCapitalToGsm(vp_Char);
}

u16 UI_IsGsmChar_Dalcor(UCS2 vp_Char) {
  if (vp_Char == 0) {
    return 0;
  }
  u16 v_Code;
  if (vp_Char < 0x100) {
    v_Code = ui_UnicodeToGsmTab[vp_Char];
    // The mark cannot be mistaken for an extension code, since the page break at 0x0A is never
    // entered in the inverse table.
    if (v_Code == UI_GSM_NO_CODE_MARK) {
      v_Code = UI_NO_GSM_CODE;
    }
  } else if (vp_Char == 0x20AC) {
    v_Code = 0x80 | 0x65;
  } else {
    v_Code = ui_GreekCapitalToGsm(vp_Char);
  }
  // '@' has code 0 and is returned as 0x80, so that 0 stands for NUL alone. A result above 0x80
  // other than UI_NO_GSM_CODE is an extension character that takes an escape and a code.
  return v_Code == 0 ? 0x80 : v_Code;
}

u16 UI_IsGsm7BitChar_Dalcor(UCS2 vp_Char) {
  if (vp_Char == 0) {
    return 0;
  }
  u16 v_Code;
  if (vp_Char < 0x100) {
    v_Code = ui_UnicodeToGsmTab[vp_Char];
    // Differs from UI_IsGsmChar_Dalcor in refusing the extension characters; '@' is still returned
    // as 0x80.
    if (v_Code >= 0x80) {
      v_Code = UI_NO_GSM_CODE;
    }
  } else {
    v_Code = ui_GreekCapitalToGsm(vp_Char);
  }
  return v_Code == 0 ? 0x80 : v_Code;
}

u16 UI_IsGsmString(const UCS2* pp_String, u16 vp_Length) {
  u16 v_Code = 0;
  const u16 v_Length = ui_StrLen(pp_String, vp_Length);
  for (u16 i = 0; i < v_Length; ++i) {
    v_Code = UI_IsGsmChar_Dalcor(pp_String[i]);
    if (v_Code == UI_NO_GSM_CODE) {
      return UI_NO_GSM_CODE;
    }
  }
  // On success this is the code of the last character, or 0 for an empty or null string. Compare
  // with UI_NO_GSM_CODE and do not treat it as a flag.
  return v_Code;
}

// Accepts a first byte that is a GSM code (below 0x80) or one of the coding bytes 0x80 to 0x82. An
// unused record that starts with 0xFF is refused.
bool UI_IsAlphaID(const u8* pp_Data) { return pp_Data != nullptr && pp_Data[0] < 0x83; }

u8 UI_FindUCS2Mode(const UCS2* pp_String, u16 vp_Length, u16* pp_Base) {
  const u16 v_Length = ui_StrLen(pp_String, vp_Length);
  if (pp_Base != nullptr) {
    *pp_Base = 0;
  }
  if (v_Length == 0) {
    return UI_UCS2_MODE_NONE;
  }
  bool v_Any = false;
  UCS2 v_Min = 0xFFFF;
  UCS2 v_Max = 0;
  for (u16 i = 0; i < v_Length; ++i) {
    const UCS2 c = pp_String[i];
    // GSM characters are stored as their own codes in the 0x81 and 0x82 forms and need no place in
    // the window, so they do not widen the range.
    if (UI_IsGsmChar(c) != UI_NO_GSM_CODE) {
      continue;
    }
    v_Any = true;
    v_Min = c < v_Min ? c : v_Min;
    v_Max = c > v_Max ? c : v_Max;
  }
  if (!v_Any) {
    return UI_UCS2_MODE_80;
  }
  // 0x81 carries bits 14-7 of its base only: characters from U+8000 on
  // need the 16-bit base of 0x82.
  if ((v_Min >> 7) == (v_Max >> 7) && v_Max < 0x8000) {
    // The base is the lowest character as found, not rounded down; ui_WriteUcs2 masks it for the
    // 0x81 form.
    if (pp_Base != nullptr) {
      *pp_Base = v_Min;
    }
    return UI_UCS2_MODE_81;
  }
  // The range fits in 0x80 characters but crosses a multiple of 0x80, or lies from U+8000 up.
  // Example: U+03F0 with U+0410 has different upper bits (7 and 8) but a distance of 0x20, so 0x82
  // with base 0x03F0 holds both.
  if (v_Max - v_Min < 0x80) {
    if (pp_Base != nullptr) {
      *pp_Base = v_Min;
    }
    return UI_UCS2_MODE_82;
  }
  return UI_UCS2_MODE_80;
}

// ---------------------------------------------------------------- unpacked GSM

namespace {
// Decodes unpacked GSM text (escapes included) up to its end, the first byte
// from 0x80 or `vp_MaxChars` characters (0: no limit), storing each character
// through `store`; the output is NUL-terminated. Returns the characters written.
template <typename Out, typename Store>
u16 ui_GsmDecode(Out* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen, Store store) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  // Each character uses at least one source byte, so the source length is a sufficient limit when
  // none is given. The destination needs one element more for the end.
  const u16 v_Max = vp_MaxChars == 0 ? vp_SrcLen : vp_MaxChars;
  u16 n = 0;
  u16 i = 0;
  while (pp_Src != nullptr && i < vp_SrcLen && n < v_Max && pp_Src[i] < 0x80) {
    UCS2 c;
    // The decoder says how far to step: an escape and its code are two bytes but one character in
    // the output.
    i += ui_GsmCharToUnicode(pp_Src + i, static_cast<u16>(vp_SrcLen - i), &c);
    pp_Dst[n++] = store(c);
  }
  pp_Dst[n] = 0;
  return n;
}
}  // namespace

u16 UI_GsmToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen) {
  return ui_GsmDecode(pp_Dst, pp_Src, vp_MaxChars, vp_SrcLen, [](UCS2 c) { return c; });
}

u16 UI_GsmToAscii(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen) {
  // A character beyond Latin-1 has no byte of its own: it becomes a space.
  return ui_GsmDecode(pp_Dst, pp_Src, vp_MaxChars, vp_SrcLen,
                      [](UCS2 c) { return c > 0xFF ? static_cast<u8>(' ') : static_cast<u8>(c); });
}

u16 UI_UnicodeToGsm(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_MaxChars) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  const u16 v_Length = ui_StrLen(pp_Src, vp_MaxChars);
  // The whole string is checked before the first byte is written, so a refused string leaves the
  // destination as it was.
  for (u16 i = 0; i < v_Length; ++i) {
    if (UI_IsGsmChar(pp_Src[i]) == UI_NO_GSM_CODE) {
      return UI_NO_GSM_CODE;
    }
  }
  u16 n = 0;
  for (; n < v_Length && n < vp_MaxBytes; ++n) {
    pp_Dst[n] = static_cast<u8>(UI_IsGsmChar(pp_Src[n]));
  }
  // The end mark is written only if there is room; a text that fills vp_MaxBytes has none, and the
  // reader must rely on the count.
  if (n < vp_MaxBytes) {
    pp_Dst[n] = UI_GSM_END;
  }
  return n;
}

u16 UI_UnicodeToGsm_Dalcor(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_MaxChars) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  const u16 v_Length = ui_StrLen(pp_Src, vp_MaxChars);
  u16 n = 0;
  for (; n < v_Length && n < vp_MaxBytes; ++n) {
    // An extension character becomes the single byte 0x80 | code, without an escape, and '@'
    // becomes 0x80. No character is therefore stored as 0, and 0 can end the text.
    const u16 v_Code = UI_IsGsmChar_Dalcor(pp_Src[n]);
    pp_Dst[n] = v_Code == UI_NO_GSM_CODE ? ' ' : static_cast<u8>(v_Code);
  }
  if (n < vp_MaxBytes) {
    pp_Dst[n] = 0;
  }
  return n;
}

u16 UI_AsciiToGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_MaxChars) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  u16 n = 0;
  for (; (vp_MaxChars == 0 || n < vp_MaxChars) && n < vp_MaxBytes && pp_Src[n] != 0; ++n) {
    // The source byte is taken as Latin-1, whose values equal U+0000 to U+00FF. Unlike
    // UI_UnicodeToGsm this does not fail: a character without a plain code becomes '.'.
    const u16 v_Code = UI_IsGsmChar(pp_Src[n]);
    pp_Dst[n] = v_Code == UI_NO_GSM_CODE ? '.' : static_cast<u8>(v_Code);
  }
  if (n < vp_MaxBytes) {
    pp_Dst[n] = UI_GSM_END;
  }
  return n;
}

// ---------------------------------------------------------------- SIM alpha identifiers

u16 UI_ConvertUnicodeToUCS2(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_Mode) {
  return ui_WriteUcs2(pp_Dst, pp_Src, vp_MaxBytes, vp_Length, vp_Mode);
}

u16 UI_ConvertUnicodeToUCS2Dalcor(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_Mode) {
  return ui_WriteUcs2(pp_Dst, pp_Src, vp_MaxBytes, vp_Length, vp_Mode);
}

u16 UI_ConvertUCS2ToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  if (pp_Src == nullptr || vp_SrcLen == 0) {
    pp_Dst[0] = 0;
    return 0;
  }
  if (pp_Src[0] == UI_ALPHA_UCS2_81 || pp_Src[0] == UI_ALPHA_UCS2_82) {
    return ui_ReadUcs2Window(pp_Dst, pp_Src, vp_MaxChars, vp_SrcLen);
  }
  if (pp_Src[0] == UI_ALPHA_UCS2_80) {
    // Here the pairs start right after the coding byte; no count byte is expected, unlike in
    // UI_ConvertUCS2ToUnicodeDalcor.
    return ui_ReadUcs2Pairs(pp_Dst, pp_Src + 1, static_cast<u16>(vp_SrcLen - 1), vp_MaxChars);
  }
  pp_Dst[0] = 0;
  return 0;
}

u16 UI_ConvertUCS2ToUnicodeDalcor(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  if (pp_Src == nullptr || vp_SrcLen == 0) {
    pp_Dst[0] = 0;
    return 0;
  }
  if (pp_Src[0] == UI_ALPHA_UCS2_81 || pp_Src[0] == UI_ALPHA_UCS2_82) {
    return ui_ReadUcs2Window(pp_Dst, pp_Src, vp_MaxChars, vp_SrcLen);
  }
  if (pp_Src[0] == UI_ALPHA_UCS2_80) {
    if (vp_SrcLen < 2) {
      pp_Dst[0] = 0;
      return 0;
    }
    // The count byte bounds the characters, and the record its count.
    u16 v_Bytes = static_cast<u16>(pp_Src[1] * 2);
    // A count larger than the record is cut to the bytes that are there: count 10 in a record of
    // 12 bytes gives 10 bytes, which is five characters.
    if (v_Bytes > vp_SrcLen - 2) {
      v_Bytes = static_cast<u16>(vp_SrcLen - 2);
    }
    return ui_ReadUcs2Pairs(pp_Dst, pp_Src + 2, v_Bytes, vp_MaxChars);
  }
  // No coding byte: the first byte is already the high byte of a character, as UI_UCS2_MODE_BARE
  // writes it. This can hold characters below U+8000 in first place; higher ones would look like a
  // coding byte.
  if (pp_Src[0] < 0x80) {
    return ui_ReadUcs2Pairs(pp_Dst, pp_Src, vp_SrcLen, vp_MaxChars);
  }
  pp_Dst[0] = 0;
  return 0;
}

u16 UI_ConvertUnicodeToAlphaID(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length) {
  return ui_UnicodeToAlphaID(pp_Dst, pp_Src, vp_MaxBytes, vp_Length, false);
}

u16 UI_ConvertUnicodeToAlphaIDDalcor(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length) {
  return ui_UnicodeToAlphaID(pp_Dst, pp_Src, vp_MaxBytes, vp_Length, true);
}

u16 UI_ConvertUTF8ToAlphaID(u8* pp_Dst, const u8* pp_Utf8, u16 vp_MaxBytes, u16 vp_Length) {
  if (pp_Dst == nullptr || pp_Utf8 == nullptr) {
    return 0;
  }
  u16 v_Length = vp_Length;
  if (v_Length == 0) {
    while (v_Length < UI_SHARED_BUFFER_CHARS && pp_Utf8[v_Length] != 0) {
      ++v_Length;
    }
  }
  // The limit is in bytes. Each character uses at least one, so the decoded text and its closing 0
  // fit in the shared buffer. A character cut by the limit becomes '?'.
  if (v_Length > UI_SHARED_BUFFER_CHARS) {
    v_Length = UI_SHARED_BUFFER_CHARS;
  }
  // The alpha-identifier functions for UTF-8 and UI_ConvertAlphaIDToAscii overwrite the same
  // buffer, so two of them must not run at once and nothing may be kept in it between calls.
  const u16 v_Chars = UTF8toUCS2(pp_Utf8, v_Length, ui_SharedBuffer);
  const u16 v_Result = ui_UnicodeToAlphaID(pp_Dst, ui_SharedBuffer, vp_MaxBytes, v_Chars, false);
  // The text went out as GSM, one byte per character, so the length is the character count cut to
  // the capacity.
  if (v_Result == UI_NO_GSM_CODE) {
    return v_Chars < vp_MaxBytes ? v_Chars : vp_MaxBytes;
  }
  return v_Result;
}

u16 UI_ConvertAsciiToAlphaID(u8* pp_Dst, const u8* pp_Text, u16 vp_MaxBytes, u16 vp_Length) {
  if (pp_Dst == nullptr || vp_MaxBytes == 0) {
    return 0;
  }
  u16 v_Length = 0;
  while (pp_Text != nullptr && (vp_Length == 0 || v_Length < vp_Length) && pp_Text[v_Length] != 0) {
    ++v_Length;
  }
  if (v_Length == 0) {
    pp_Dst[0] = UI_GSM_END;
    return 0;
  }
  // Alpha identifiers are short: the text is taken up to the size of the
  // shared buffer, so the pool block always exists in the pools.
  if (v_Length > UI_SHARED_BUFFER_CHARS) {
    v_Length = UI_SHARED_BUFFER_CHARS;
  }
  auto* p_Wide = static_cast<UCS2*>(RtkGetMemory(static_cast<u16>((v_Length + 1u) * sizeof(UCS2))));
  // A failed allocation returns 0 like an empty text, but leaves the destination unwritten,
  // whereas an empty text writes the end mark.
  if (p_Wide == nullptr) {
    return 0;
  }
  for (u16 i = 0; i < v_Length; ++i) {
    p_Wide[i] = pp_Text[i];
  }
  p_Wide[v_Length] = 0;
  // The result is passed on as it comes: UI_NO_GSM_CODE for a text written as GSM, else the bytes
  // of the UCS-2 record. The block is no longer needed after this and is released whatever the
  // result.
  const u16 v_Result = ui_UnicodeToAlphaID(pp_Dst, p_Wide, vp_MaxBytes, v_Length, false);
  RtkReleaseMemory(p_Wide);
  return v_Result;
}

u16 UI_ConvertAlphaIDToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  if (pp_Src != nullptr && vp_SrcLen > 0 && pp_Src[0] >= UI_ALPHA_UCS2_80 && pp_Src[0] <= UI_ALPHA_UCS2_82) {
    return UI_ConvertUCS2ToUnicode(pp_Dst, pp_Src, vp_MaxChars, vp_SrcLen);
  }
  // Whatever has no coding byte is read as GSM text up to the first byte from 0x80 on, so a record
  // filled with 0xFF gives an empty string.
  return UI_GsmToUnicode(pp_Dst, pp_Src, vp_MaxChars == 0 ? vp_SrcLen : vp_MaxChars, vp_SrcLen);
}

u16 UI_ConvertAlphaIDToUTF8(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_SrcLen) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  const u16 v_Chars = UI_ConvertAlphaIDToUnicode(ui_SharedBuffer, pp_Src, UI_SHARED_BUFFER_CHARS, vp_SrcLen);
  // With v_Chars 0 the length means "no limit", but the buffer then starts with the closing 0 and
  // nothing is converted.
  return UCS2toUTF8byLen(ui_SharedBuffer, v_Chars, pp_Dst, vp_MaxBytes);
}

u16 UI_ConvertAlphaIDToAscii(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  const u16 v_Max = vp_MaxChars < UI_SHARED_BUFFER_CHARS ? vp_MaxChars : UI_SHARED_BUFFER_CHARS;
  // Must be caught here: passed on, a limit of 0 would mean the whole source length to
  // UI_ConvertAlphaIDToUnicode.
  if (v_Max == 0) {
    pp_Dst[0] = 0;
    return 0;
  }
  const u16 v_Chars = UI_ConvertAlphaIDToUnicode(ui_SharedBuffer, pp_Src, v_Max, vp_SrcLen);
  for (u16 i = 0; i < v_Chars; ++i) {
    pp_Dst[i] = static_cast<u8>(ui_SharedBuffer[i]);
  }
  pp_Dst[v_Chars] = 0;
  return v_Chars;
}

// ---------------------------------------------------------------- packed GSM

u16 UI_PackedGsmToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_Length, u8 vp_SeptetFlag) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  u16 n = 0;
  if (pp_Src != nullptr) {
    const u32 v_Septets = ui_PackedSeptets(vp_Length, vp_SeptetFlag);
    if (!vp_SeptetFlag || ui_SeptetBytes(v_Septets) <= 0xFFFF) {
      u32 i = 0;
      while (i < v_Septets && n < vp_MaxChars && pp_Src[(i * 7) / 8] != 0xFF) {
        // Two septets are unpacked into a small array, so that an escape and its code can go
        // through the same decoder as unpacked text.
        u8 a_Pair[2] = {ui_GetSeptet(pp_Src, i), 0};
        u16 v_Remaining = 1;
        // The second septet is offered only if it exists and is not padding. Otherwise the decoder
        // is told of one byte and shows a closing escape as a space.
        if (i + 1 < v_Septets && pp_Src[((i + 1) * 7) / 8] != 0xFF) {
          a_Pair[1] = ui_GetSeptet(pp_Src, i + 1);
          v_Remaining = 2;
        }
        UCS2 c;
        // Steps in septets: 1 for a plain character, 2 for an escape pair. The second septet is
        // unpacked again in the next round when it was not used.
        i += ui_GsmCharToUnicode(a_Pair, v_Remaining, &c);
        pp_Dst[n++] = c;
      }
    }
  }
  pp_Dst[n] = 0;
  return n;
}

u16 UI_UnicodeToPackedGsm(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_SeptetFlag) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  const u16 v_Length = ui_StrLen(pp_Src, vp_Length);
  u16 n = 0;
  // Checks every character first, so that UI_NO_GSM_CODE is returned before a byte of the
  // destination has changed.
  for (; n < v_Length; ++n) {
    const u16 v_Code = UI_IsGsmChar(pp_Src[n]);
    if (v_Code == UI_NO_GSM_CODE) {
      return UI_NO_GSM_CODE;
    }
  }
  u16 v_Septets = 0;
  // Stops before the septet whose last bit would fall outside vp_MaxBytes: 7 bytes take 8 septets,
  // and a ninth would need 8 bytes.
  for (; v_Septets < v_Length && ui_SeptetBytes(v_Septets + 1u) <= vp_MaxBytes; ++v_Septets) {
    ui_PutSeptet(pp_Dst, v_Septets, static_cast<u8>(UI_IsGsmChar(pp_Src[v_Septets])));
  }
  // The flag selects the unit of the result as well: septets when set, otherwise the bytes they
  // occupy.
  return vp_SeptetFlag ? v_Septets : static_cast<u16>(ui_SeptetBytes(v_Septets));
}

u16 UI_PackedGsmToAscii(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_Length, u8 vp_SeptetFlag) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  u16 n = 0;
  if (pp_Src != nullptr) {
    // vp_MaxChars limits the septets unpacked, so an escape pair uses up two of them while giving
    // one character. The closing 0 below needs one byte more.
    n = ui_Unpack(pp_Dst, pp_Src, vp_MaxChars, vp_Length, vp_SeptetFlag);
    // Unpacked codes to 8-bit text in place (one byte in, at most one out).
    const u16 v_Septets = n;
    n = 0;
    for (u16 i = 0; i < v_Septets;) {
      UCS2 c;
      i += ui_GsmCharToUnicode(pp_Dst + i, static_cast<u16>(v_Septets - i), &c);
      pp_Dst[n++] = c > 0xFF ? ' ' : static_cast<u8>(c);
    }
  }
  pp_Dst[n] = 0;
  return n;
}

u16 UI_AsciiToPackedGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_SeptetFlag) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  u16 v_Septets = 0;
  for (; (vp_Length == 0 || v_Septets < vp_Length) && pp_Src[v_Septets] != 0 &&
         ui_SeptetBytes(v_Septets + 1u) <= vp_MaxBytes;
       ++v_Septets) {
    const u16 v_Code = UI_IsGsmChar(pp_Src[v_Septets]);
    ui_PutSeptet(pp_Dst, v_Septets, v_Code == UI_NO_GSM_CODE ? '.' : static_cast<u8>(v_Code));
  }
  return vp_SeptetFlag ? v_Septets : static_cast<u16>(ui_SeptetBytes(v_Septets));
}

u16 UI_GsmToPackedGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_SeptetFlag) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  u16 v_Count = 0;
  while ((vp_Length == 0 || v_Count < vp_Length) && pp_Src[v_Count] != UI_GSM_END) {
    ++v_Count;
    // Without a length the count could wrap to 0 on a source without an end mark; the search stops
    // at the largest value the counter can hold.
    if (vp_Length == 0 && v_Count == 0xFFFF) {
      break;
    }
  }
  u8 a_Septets[1];
  u16 v_Septets = 0;
  for (; v_Septets < v_Count && ui_SeptetBytes(v_Septets + 1u) <= vp_MaxBytes; ++v_Septets) {
    // The mask keeps each code to seven bits, as ui_PutSeptet requires. Escapes in the source are
    // packed like other codes, so an extension character takes two septets.
    a_Septets[0] = pp_Src[v_Septets] & 0x7F;
    ui_PutSeptet(pp_Dst, v_Septets, a_Septets[0]);
  }
  return vp_SeptetFlag ? v_Septets : static_cast<u16>(ui_SeptetBytes(v_Septets));
}

u16 UI_PackedGsmToGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_Length, u8 vp_SeptetFlag) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  const u16 n = pp_Src == nullptr ? 0 : ui_Unpack(pp_Dst, pp_Src, vp_MaxChars, vp_Length, vp_SeptetFlag);
  // Escapes are left unconverted. The end mark comes after up to vp_MaxChars codes, so the
  // destination needs one byte more.
  pp_Dst[n] = UI_GSM_END;
  return n;
}

// ---------------------------------------------------------------- UTF-8

u16 UCS2toUTF8(const UCS2* pp_Src, u16 vp_Length, u8* pp_Dst) {
  // The capacity given is the largest possible, so the caller must provide the room: up to 3 bytes
  // for each unit and one for the closing 0.
  return UCS2toUTF8byLen(pp_Src, vp_Length, pp_Dst, 0xFFFF);
}

u16 UCS2toUTF8byLen(const UCS2* pp_Src, u16 vp_Length, u8* pp_Dst, u16 vp_MaxBytes) {
  if (pp_Src == nullptr) {
    return 0;
  }
  u16 n = 0;
  for (u16 i = 0; (vp_Length == 0 || i < vp_Length) && pp_Src[i] != 0; ++i) {
    const u16 v_Len = ui_Utf8Length(pp_Src[i]);
    // The sum is formed in 32 bits so that it cannot wrap near 0xFFFF. A character that does not
    // fit ends the text, so none is written in part.
    if (static_cast<u32>(n) + v_Len > vp_MaxBytes) {
      break;
    }
    // With a null destination nothing is stored and the result is the length the text would take.
    if (pp_Dst != nullptr) {
      ui_EncodeUtf8(pp_Src[i], pp_Dst + n);
    }
    n += v_Len;
  }
  if (pp_Dst != nullptr && n < vp_MaxBytes) {
    pp_Dst[n] = 0;
  }
  return n;
}

u16 UTF8toUCS2(const u8* pp_Src, u16 vp_Length, UCS2* pp_Dst) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  u16 n = 0;
  u16 i = 0;
  // There is no capacity argument: each character uses at least one byte, so vp_Length + 1 units
  // are enough. Malformed sequences appear as '?', unlike in UTF8toUCS2byLen.
  while (pp_Src != nullptr && i < vp_Length && pp_Src[i] != 0) {
    bool v_Bad;
    UCS2 c;
    i += ui_DecodeUtf8(pp_Src + i, static_cast<u16>(vp_Length - i), &c, &v_Bad);
    pp_Dst[n++] = c;
  }
  pp_Dst[n] = 0;
  return n;
}

u16 UTF8toUCS2byLen(const u8* pp_Src, u16 vp_Length, UCS2* pp_Dst, u16 vp_MaxChars) {
  if (pp_Dst == nullptr) {
    return 0;
  }
  u16 n = 0;
  u16 i = 0;
  while (pp_Src != nullptr && i < vp_Length && pp_Src[i] != 0 && n < vp_MaxChars) {
    bool v_Bad;
    UCS2 c;
    // Kept before the index moves on, as the replacement for a broken sequence is its first byte.
    const u8 v_Lead = pp_Src[i];
    i += ui_DecodeUtf8(pp_Src + i, static_cast<u16>(vp_Length - i), &c, &v_Bad);
    // A broken sequence shows its lead byte.
    pp_Dst[n++] = v_Bad ? v_Lead : c;
  }
  pp_Dst[n] = 0;
  return n;
}

u16 UTF8toUCS2_char(UCS2* pp_Dst, const u8* pp_Src) {
  if (pp_Dst == nullptr || pp_Src == nullptr) {
    return 0;
  }
  // The sequence ends at a NUL, so reading never passes a terminated string.
  u16 v_Available = 1;
  // Counts the bytes that may be read, at most 4, and stops at the NUL. An empty text leaves 1,
  // and the decoder then returns the NUL itself as one byte.
  while (v_Available < 4 && pp_Src[v_Available - 1] != 0 && pp_Src[v_Available] != 0) {
    ++v_Available;
  }
  bool v_Bad;
  UCS2 c;
  const u16 v_Used = ui_DecodeUtf8(pp_Src, v_Available, &c, &v_Bad);
  // One byte is used here, however many the decoder had accepted, so the following bytes are each
  // decoded afresh by the next calls.
  if (v_Bad) {
    *pp_Dst = pp_Src[0];
    return 1;
  }
  *pp_Dst = c;
  return v_Used;
}

namespace {

// Bytes of the character at pp_Text by its lead byte, not stepping over a NUL;
// 0 for a lead of five or more bytes.
u16 ui_Utf8Step(const u8* pp_Text) {
  const u8 v_Lead = pp_Text[0];
  u16 v_Len;
  if (v_Lead < 0xC0) {
    v_Len = 1;
  } else if (v_Lead < 0xE0) {
    v_Len = 2;
  } else if (v_Lead < 0xF0) {
    v_Len = 3;
  } else if (v_Lead < 0xF8) {
    v_Len = 4;
  } else {
    return 0;
  }
  // A sequence cut by the end of the text steps just up to the NUL, so walking code finds the NUL
  // there. The bytes are not checked for being continuation bytes.
  for (u16 i = 1; i < v_Len; ++i) {
    if (pp_Text[i] == 0) {
      return i;
    }
  }
  return v_Len;
}

}  // namespace

const u8* FindNextUTF8(const u8* pp_Text, u16* pp_Length) {
  if (pp_Text == nullptr) {
    return nullptr;
  }
  // At the end of the text, and at a lead byte from 0xF8 up, the length is 0 and the pointer
  // returned is the one passed in. Loops over the text must test for that length or they would not
  // end.
  const u16 v_Len = pp_Text[0] == 0 ? 0 : ui_Utf8Step(pp_Text);
  if (pp_Length != nullptr) {
    *pp_Length = v_Len;
  }
  return pp_Text + v_Len;
}

const u8* FindNextUTF8Combined(const u8* pp_Text, u16* pp_Length) {
  u16 v_Total = 0;
  // Must start at 0: FindNextUTF8 returns without writing the length when the text is null.
  u16 v_Len = 0;
  const u8* p = FindNextUTF8(pp_Text, &v_Len);
  v_Total = v_Len;
  // After the base character, each combining character that follows is added to the same step. The
  // length test ends the loop on a lead byte that cannot be stepped over.
  while (p != nullptr && v_Len != 0 && *p != 0) {
    UCS2 c;
    const u16 v_Used = UTF8toUCS2_char(&c, p);
    // The test reads the code after a base: give it the one code, ended.
    const UCS2 a_One[2] = {c, 0};
    if (kreIsCombineChar(a_One) == 0) {
      break;
    }
    p = FindNextUTF8(p, &v_Len);
    (void)v_Used;
    v_Total = static_cast<u16>(v_Total + v_Len);
  }
  if (pp_Length != nullptr) {
    *pp_Length = v_Total;
  }
  return p;
}

u16 GetNbUTF8Char(const u8* pp_Text, u16 vp_MaxBytes) {
  u16 v_Chars = 0;
  u16 v_Bytes = 0;
  // A character counts if it starts before vp_MaxBytes, even when it ends later: the three bytes
  // of U+20AC with a limit of 1 give 1. The step looks ahead for a NUL, so the text must have one.
  while (pp_Text != nullptr && v_Bytes < vp_MaxBytes && pp_Text[v_Bytes] != 0) {
    const u16 v_Len = ui_Utf8Step(pp_Text + v_Bytes);
    if (v_Len == 0) {
      break;
    }
    v_Bytes = static_cast<u16>(v_Bytes + v_Len);
    ++v_Chars;
  }
  return v_Chars;
}

u16 GetNbUTF8Byte(const u8* pp_Text, u16 vp_MaxChars) {
  u16 v_Bytes = 0;
  // The counterpart of GetNbUTF8Char: the bytes taken by the first vp_MaxChars characters, or by
  // the whole text if it is shorter.
  for (u16 i = 0; pp_Text != nullptr && i < vp_MaxChars && pp_Text[v_Bytes] != 0; ++i) {
    const u16 v_Len = ui_Utf8Step(pp_Text + v_Bytes);
    if (v_Len == 0) {
      break;
    }
    v_Bytes = static_cast<u16>(v_Bytes + v_Len);
  }
  return v_Bytes;
}

u16 strncpy_ua(u8* pp_Dst, const UCS2* pp_Src, u16 vp_Count) {
  u16 i = 0;
  for (; pp_Dst != nullptr && pp_Src != nullptr && i < vp_Count; ++i) {
    pp_Dst[i] = static_cast<u8>(pp_Src[i]);
    // The NUL is copied but not counted. If the source has none within vp_Count, the destination
    // is left without an end.
    if (pp_Src[i] == 0) {
      return i;
    }
  }
  return i;
}

u16 strncpy_au(UCS2* pp_Dst, const u8* pp_Src, u16 vp_Count) {
  u16 i = 0;
  for (; pp_Dst != nullptr && pp_Src != nullptr && i < vp_Count; ++i) {
    pp_Dst[i] = pp_Src[i];
    if (pp_Src[i] == 0) {
      return i;
    }
  }
  return i;
}

// ---------------------------------------------------------------- BCD

namespace {

// Indexed by the nibble. The last entry is never put out, because ui_BcdToText stops at 0xF before
// the lookup.
constexpr char ui_BcdDigits[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '#', 'P', '?', '/', 0};

u8 ui_CharToBcd(UCS2 c) {
  if (c >= '0' && c <= '9') {
    return static_cast<u8>(c - '0');
  }
  switch (c) {
    case '*':
      return 10;
    case '#':
      return 11;
    case 'P':
    case 'p':
      return 12;
    case '?':
      return 13;
    case '/':
      return 14;
    default:
      return 0xF;
  }
}

template <typename T>
u16 ui_BcdToText(T* pp_Dst, const u8* pp_Bcd, u16 vp_SemiOctets) {
  u16 n = 0;
  for (u16 i = 0; pp_Bcd != nullptr && i < vp_SemiOctets; ++i) {
    // The low nibble holds the first digit of each pair: byte 0x21 reads as "12".
    const u8 v_Nibble = (i & 1) ? (pp_Bcd[i / 2] >> 4) : (pp_Bcd[i / 2] & 0x0F);
    if (v_Nibble == 0xF) {
      break;
    }
    pp_Dst[n++] = static_cast<T>(ui_BcdDigits[v_Nibble]);
  }
  pp_Dst[n] = 0;
  return n;
}

template <typename T>
u16 ui_TextToBcd(const T* pp_Src, u8* pp_Bcd, u16 vp_MaxDigits) {
  u16 n = 0;
  for (u16 i = 0; pp_Src[i] != 0 && n < vp_MaxDigits; ++i) {
    const u8 v_Digit = ui_CharToBcd(pp_Src[i]);
    // Characters that cannot be dialled, such as spaces, are skipped and use no digit position, so
    // "12 3" and "123" give the same bytes.
    if (v_Digit == 0xF) {
      continue;
    }
    if (n & 1) {
      pp_Bcd[n / 2] = static_cast<u8>((pp_Bcd[n / 2] & 0x0F) | (v_Digit << 4));
    } else {
      // The first digit of a pair fills the upper nibble with 0xF, which a second digit then
      // replaces. An odd number thus ends with the filler by itself: "123" gives 0x21 0xF3.
      pp_Bcd[n / 2] = static_cast<u8>(0xF0 | v_Digit);
    }
    ++n;
  }
  return n;
}

}  // namespace

u16 UI_BcdToUcs(UCS2* pp_Dst, const u8* pp_Bcd, u16 vp_SemiOctets) {
  return pp_Dst == nullptr ? 0 : ui_BcdToText(pp_Dst, pp_Bcd, vp_SemiOctets);
}

u16 UI_BcdToAscii(u8* pp_Dst, const u8* pp_Bcd, u16 vp_SemiOctets) {
  return pp_Dst == nullptr ? 0 : ui_BcdToText(pp_Dst, pp_Bcd, vp_SemiOctets);
}

u16 UI_AsciiToBcd(const u8* pp_Src, u8* pp_Bcd) {
  if (pp_Src == nullptr || pp_Bcd == nullptr) {
    return 0;
  }
  // Turns digits into bytes, rounding up: 3 digits take 2 bytes. No capacity is given, so the
  // caller must provide one byte for every two digits.
  return static_cast<u16>((ui_TextToBcd(pp_Src, pp_Bcd, 0xFFFE) + 1) / 2);
}

u16 UI_UcsToBcd(const UCS2* pp_Src, u8* pp_Bcd) {
  if (pp_Src == nullptr || pp_Bcd == nullptr) {
    return 0;
  }
  return static_cast<u16>((ui_TextToBcd(pp_Src, pp_Bcd, 0xFFFE) + 1) / 2);
}

u8 ui_Ucs2SmsAddressString(const UCS2* pp_String, u8* pp_Out) {
  if (pp_String == nullptr || pp_Out == nullptr) {
    return 0;
  }
  const UCS2* p = pp_String;
  pp_Out[0] = 0x81;
  // A leading '+' is expressed by the first byte alone and stored as no digit. Example: "+336"
  // gives 0x91 0x33 0xF6 and the result 3.
  if (*p == '+') {
    pp_Out[0] = 0x91;
    ++p;
  }
  // The result is the number of digits, not of bytes, and leaves out the first byte.
  return static_cast<u8>(ui_TextToBcd(p, pp_Out + 1, UI_SMS_ADDRESS_MAX_DIGITS));
}

// ---------------------------------------------------------------- counts

u16 UI_GetNbUseByte(const UCS2* pp_String, u16 vp_MaxChars, u16* pp_Used) {
  const u16 v_Length = ui_StrLen(pp_String, vp_MaxChars);
  u16 v_Used = 0;
  for (u16 i = 0; i < v_Length; ++i) {
    const u16 v_Code = UI_IsGsmChar_Dalcor(pp_String[i]);
    if (v_Code == UI_NO_GSM_CODE) {
      // *pp_Used is left untouched on failure; ui_RemainChar relies on its own starting value of 0
      // in that case.
      return UI_NO_GSM_CODE;
    }
    // Above 0x80 is an extension character with its escape; exactly 0x80 is '@' and takes one.
    // Example: "a[@" counts 1 + 2 + 1 = 4.
    v_Used = static_cast<u16>(v_Used + ((v_Code > 0x80) ? 2 : 1));
  }
  if (pp_Used != nullptr) {
    *pp_Used = v_Used;
  }
  return 0;
}

u16 UI_GetNbUseByteForGSMAlphabet(const UCS2* pp_String, u16 vp_MaxChars, u16* pp_Used) {
  const u16 v_Length = ui_StrLen(pp_String, vp_MaxChars);
  u16 v_Used = 0;
  for (u16 i = 0; i < v_Length; ++i) {
    const u16 v_Code = UI_IsGsmChar_Dalcor(pp_String[i]);
    // A character without a GSM code counts as one instead of ending the count, so this function
    // always returns 0.
    v_Used = static_cast<u16>(v_Used + ((v_Code != UI_NO_GSM_CODE && v_Code > 0x80) ? 2 : 1));
  }
  if (pp_Used != nullptr) {
    *pp_Used = v_Used;
  }
  return 0;
}

namespace {

s16 ui_RemainChar(const UCS2* pp_String, u16 vp_Length, u16 vp_MaxBytes, u8 vp_Kind, bool vp_Dalcor) {
  const s32 v_Length = ui_StrLen(pp_String, vp_Length);
  const s32 v_Max = vp_MaxBytes;
  u16 v_Used = 0;
  // Text that has GSM codes throughout is measured by its septets; any other text is measured by
  // the UCS-2 form it would need.
  const bool v_Gsm = UI_GetNbUseByte(pp_String, static_cast<u16>(v_Length), &v_Used) == 0;
  s32 v_Remain;
  switch (vp_Kind) {
    case UI_REMAIN_ALPHA_ID:
      if (v_Gsm) {
        v_Remain = v_Max - v_Used;
      } else {
        // Subtracts the header of the form that UI_FindUCS2Mode picks; the characters themselves
        // take one byte each in the 0x81 and 0x82 forms.
        switch (UI_FindUCS2Mode(pp_String, static_cast<u16>(v_Length), nullptr)) {
          case UI_UCS2_MODE_81:
            v_Remain = v_Max - (v_Length + 3);
            break;
          case UI_UCS2_MODE_82:
            v_Remain = v_Max - (v_Length + 4);
            break;
          default:
            // Room left in whole two-byte characters. Example with 20 bytes and 5 characters: (20
            // - 12) / 2 = 4 with the count byte and (20 - 11) / 2 = 4 without it.
            v_Remain = (v_Max - (2 * v_Length + (vp_Dalcor ? 2 : 1))) / 2;
            break;
        }
      }
      break;
    case UI_REMAIN_SMS_7BIT:
      // With 140 bytes and 10 septets used, (1120 - 70) / 7 = 150 remain; with 10 UCS-2
      // characters, (140 - 20) / 2 = 60 remain.
      v_Remain = v_Gsm ? (8 * v_Max - 7 * v_Used) / 7 : (v_Max - 2 * v_Length) / 2;
      break;
    case UI_REMAIN_GSM_ALPHABET:
      if (vp_Dalcor) {
        v_Remain = v_Gsm ? v_Max - v_Used : 0;
      } else {
        UI_GetNbUseByteForGSMAlphabet(pp_String, static_cast<u16>(v_Length), &v_Used);
        v_Remain = v_Max - v_Used;
      }
      break;
    default:
      v_Remain = (v_Max - 2 * v_Length) / 2;
      break;
  }
  // Negative when the text is already longer than the space.
  return static_cast<s16>(v_Remain);
}

}  // namespace

s16 UI_GetRemainChar(const UCS2* pp_String, u16 vp_Length, u16 vp_MaxBytes, u8 vp_Kind) {
  return ui_RemainChar(pp_String, vp_Length, vp_MaxBytes, vp_Kind, false);
}

s16 UI_GetRemainCharDalcor(const UCS2* pp_String, u16 vp_Length, u16 vp_MaxBytes, u8 vp_Kind) {
  return ui_RemainChar(pp_String, vp_Length, vp_MaxBytes, vp_Kind, true);
}

// ---------------------------------------------------------------- masking

namespace {

struct st_ui_GsmString {
  const char* p_Prefix;
  const char* p_Pattern;  // field letters between '*' and '#': H hidden, C clear
};

// Each prefix includes the '*' that closes the service code, so "*33*" does not match "*331*". No
// prefix is the start of another, so the order of the rows does not matter.
const st_ui_GsmString ui_util_GsmStrings[] = {
    {"**04*", "H*H*H#"}, {"**042*", "H*H*H#"}, {"**05*", "H*H*H#"},  {"**052*", "H*H*H#"},  {"*33*", "H*C#"},
    {"#33*", "H*C#"},    {"*331*", "H*C#"},    {"#331*", "H*C#"},    {"*332*", "H*C#"},     {"#332*", "H*C#"},
    {"*35*", "H*C#"},    {"#35*", "H*C#"},     {"*351*", "H*C#"},    {"#351*", "H*C#"},     {"#330*", "H*C#"},
    {"#333*", "H*C#"},   {"#353*", "H*C#"},    {"*03*", "C*H*H*H#"}, {"**03*", "C*H*H*H#"},
};

bool ui_HasPrefix(const UCS2* pp_Text, u16 vp_Length, const char* pp_Prefix, u16* pp_PrefixLength) {
  u16 i = 0;
  for (; pp_Prefix[i] != 0; ++i) {
    // The length is tested first, so an entry shorter than the prefix is refused without reading
    // past it.
    if (i >= vp_Length || pp_Text[i] != static_cast<u8>(pp_Prefix[i])) {
      return false;
    }
  }
  *pp_PrefixLength = i;
  return true;
}

}  // namespace

void ui_AnalyseEntry(UCS2* pp_Dst, const UCS2* pp_Entry, u16 vp_Length) {
  if (pp_Dst == nullptr) {
    return;
  }
  const u16 v_Length = pp_Entry == nullptr ? 0 : ui_StrLen(pp_Entry, vp_Length);
  for (u16 i = 0; i < v_Length; ++i) {
    // The entry is copied whole first and the hiding is then done on the copy, so the digits typed
    // stay available to the caller. The destination needs the length + 1 units.
    pp_Dst[i] = pp_Entry[i];
  }
  pp_Dst[v_Length] = 0;
  if (v_Length == 0 || (pp_Dst[0] != '*' && pp_Dst[0] != '#')) {
    return;
  }
  for (const st_ui_GsmString& s_Row : ui_util_GsmStrings) {
    u16 v_Start;
    if (!ui_HasPrefix(pp_Dst, v_Length, s_Row.p_Prefix, &v_Start)) {
      continue;
    }
    const char* p_Field = s_Row.p_Pattern;
    // p_Field points at the letter of the field that the walk is in. Example: "*33*1234*11#" with
    // "H*C#" starts behind the second '*', hides 1234, moves to 'C' at the next '*' and leaves 11
    // clear: "*33*----*11#".
    for (u16 i = v_Start; i < v_Length && *p_Field != 0; ++i) {
      const UCS2 c = pp_Dst[i];
      // Spaces are kept as typed and do not end a field.
      if (c == ' ') {
        continue;
      }
      if (c == '*' || c == '#') {
        // Next field: past the pattern's next separator.
        while (*p_Field != 0 && *p_Field != '*' && *p_Field != '#') {
          ++p_Field;
        }
        // The pointer stays on the pattern's closing 0 if there is no further separator. Once it
        // stands there the walk ends, and the rest of the entry is left as typed.
        if (*p_Field != 0) {
          ++p_Field;
        }
        continue;
      }
      if (*p_Field == 'H') {
        pp_Dst[i] = '-';
      }
    }
    // One row at most applies to an entry.
    return;
  }
}
