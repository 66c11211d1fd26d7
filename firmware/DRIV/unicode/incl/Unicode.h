// Character-set conversions of the user interface. Texts are UCS-2 strings
// (UCS2 code units, NUL-terminated); this library converts them to and from
// the GSM default alphabet (unpacked or packed), its extension table, the SIM
// alpha-identifier codings 0x80/0x81/0x82, UTF-8, 8-bit text and BCD digits,
// and counts how many characters still fit into a field.
//
// Buffer contract: a destination counted in characters (maxChars) holds
// maxChars + 1 units (the terminator included); one counted in bytes
// (maxBytes) holds maxBytes bytes. Sources are read only up to their given
// length; no conversion reads or writes outside these bounds.
#pragma once

#include <array>
#include <cstdint>

#include "basictypes.h"

typedef u16 UCS2;

constexpr u16 UI_NO_GSM_CODE = 0xFFFF;  // strict functions: character without code
constexpr u8 UI_GSM_ESCAPE = 0x1B;
constexpr u8 UI_GSM_NO_CODE_MARK = 0x8A;  // ui_UnicodeToGsmTab: no GSM code
constexpr u8 UI_GSM_END = 0xFF;           // end mark of unpacked GSM strings
constexpr u16 UI_SHARED_BUFFER_CHARS = 1024;

// SIM alpha-identifier codings (first byte).
enum : u8 {
  UI_ALPHA_UCS2_80 = 0x80,
  UI_ALPHA_UCS2_81 = 0x81,
  UI_ALPHA_UCS2_82 = 0x82,
};

// Modes of UI_ConvertUnicodeToUCS2 and results of UI_FindUCS2Mode.
enum : u8 {
  UI_UCS2_MODE_80 = 0,
  UI_UCS2_MODE_81 = 1,
  UI_UCS2_MODE_82 = 2,
  UI_UCS2_MODE_AUTO = 3,
  UI_UCS2_MODE_BARE = 16,
  UI_UCS2_MODE_NONE = 255,
};

// Field kinds of UI_GetRemainChar.
enum : u8 {
  UI_REMAIN_ALPHA_ID = 1,
  UI_REMAIN_SMS_7BIT = 2,
  UI_REMAIN_GSM_ALPHABET = 3,
};

extern const std::array<u16, 128> ui_GsmToUnicodeTab;
extern const std::array<u16, 128> ui_EXT_GsmToUnicodeTab;
extern const std::array<u8, 256> ui_UnicodeToGsmTab;

// Character tests.
u16 UI_IsGsmChar(UCS2 vp_Char);
u16 UI_IsGsmChar_Dalcor(UCS2 vp_Char);
u16 UI_IsGsm7BitChar_Dalcor(UCS2 vp_Char);
u16 UI_IsGsmString(const UCS2* pp_String, u16 vp_Length);
bool UI_IsAlphaID(const u8* pp_Data);
u8 UI_FindUCS2Mode(const UCS2* pp_String, u16 vp_Length, u16* pp_Base);

// Unpacked GSM.
u16 UI_GsmToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen);
u16 UI_GsmToAscii(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen);
u16 UI_UnicodeToGsm(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_MaxChars);
u16 UI_UnicodeToGsm_Dalcor(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_MaxChars);
u16 UI_AsciiToGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_MaxChars);

// SIM alpha identifiers.
u16 UI_ConvertUnicodeToUCS2(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_Mode);
u16 UI_ConvertUnicodeToUCS2Dalcor(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_Mode);
u16 UI_ConvertUCS2ToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen);
u16 UI_ConvertUCS2ToUnicodeDalcor(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen);
u16 UI_ConvertUnicodeToAlphaID(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length);
u16 UI_ConvertUnicodeToAlphaIDDalcor(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length);
u16 UI_ConvertUTF8ToAlphaID(u8* pp_Dst, const u8* pp_Utf8, u16 vp_MaxBytes, u16 vp_Length);
u16 UI_ConvertAsciiToAlphaID(u8* pp_Dst, const u8* pp_Text, u16 vp_MaxBytes, u16 vp_Length);
u16 UI_ConvertAlphaIDToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen);
u16 UI_ConvertAlphaIDToUTF8(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_SrcLen);
u16 UI_ConvertAlphaIDToAscii(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_SrcLen);

// Packed GSM (GSM 03.38 / 3GPP TS 23.038 packing, least significant bit first).
u16 UI_PackedGsmToUnicode(UCS2* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_Length, u8 vp_SeptetFlag);
u16 UI_UnicodeToPackedGsm(u8* pp_Dst, const UCS2* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_SeptetFlag);
u16 UI_PackedGsmToAscii(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_Length, u8 vp_SeptetFlag);
u16 UI_AsciiToPackedGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_SeptetFlag);
u16 UI_GsmToPackedGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxBytes, u16 vp_Length, u8 vp_SeptetFlag);
u16 UI_PackedGsmToGsm(u8* pp_Dst, const u8* pp_Src, u16 vp_MaxChars, u16 vp_Length, u8 vp_SeptetFlag);

// UTF-8 (Basic Multilingual Plane only: a character beyond it becomes '?').
u16 UCS2toUTF8(const UCS2* pp_Src, u16 vp_Length, u8* pp_Dst);
u16 UCS2toUTF8byLen(const UCS2* pp_Src, u16 vp_Length, u8* pp_Dst, u16 vp_MaxBytes);
u16 UTF8toUCS2(const u8* pp_Src, u16 vp_Length, UCS2* pp_Dst);
u16 UTF8toUCS2byLen(const u8* pp_Src, u16 vp_Length, UCS2* pp_Dst, u16 vp_MaxChars);
u16 UTF8toUCS2_char(UCS2* pp_Dst, const u8* pp_Src);
const u8* FindNextUTF8(const u8* pp_Text, u16* pp_Length);
const u8* FindNextUTF8Combined(const u8* pp_Text, u16* pp_Length);
u16 GetNbUTF8Char(const u8* pp_Text, u16 vp_MaxBytes);
u16 GetNbUTF8Byte(const u8* pp_Text, u16 vp_MaxChars);
u16 strncpy_ua(u8* pp_Dst, const UCS2* pp_Src, u16 vp_Count);
u16 strncpy_au(UCS2* pp_Dst, const u8* pp_Src, u16 vp_Count);

// BCD digit strings (semi-octets, low nibble first).
u16 UI_BcdToUcs(UCS2* pp_Dst, const u8* pp_Bcd, u16 vp_SemiOctets);
u16 UI_BcdToAscii(u8* pp_Dst, const u8* pp_Bcd, u16 vp_SemiOctets);
u16 UI_AsciiToBcd(const u8* pp_Src, u8* pp_Bcd);
u16 UI_UcsToBcd(const UCS2* pp_Src, u8* pp_Bcd);
constexpr u8 UI_SMS_ADDRESS_MAX_DIGITS = 20;
// pp_Out holds 1 + UI_SMS_ADDRESS_MAX_DIGITS / 2 bytes.
u8 ui_Ucs2SmsAddressString(const UCS2* pp_String, u8* pp_Out);

// Counts.
u16 UI_GetNbUseByte(const UCS2* pp_String, u16 vp_MaxChars, u16* pp_Used);
u16 UI_GetNbUseByteForGSMAlphabet(const UCS2* pp_String, u16 vp_MaxChars, u16* pp_Used);
s16 UI_GetRemainChar(const UCS2* pp_String, u16 vp_Length, u16 vp_MaxBytes, u8 vp_Kind);
s16 UI_GetRemainCharDalcor(const UCS2* pp_String, u16 vp_Length, u16 vp_MaxBytes, u8 vp_Kind);

// Masks the secret fields of an entered supplementary-service string
// (pp_Dst holds vp_Length + 1 units).
void ui_AnalyseEntry(UCS2* pp_Dst, const UCS2* pp_Entry, u16 vp_Length);

// ---- The user interface's 8-bit GSM strings and the display (in place) --------------
// An 8-bit GSM string ("@" written as 128, an extension character as 128 +
// its code) to UTF-8 in its buffer of vp_Capacity bytes, zero-terminated and
// cut before a character that does not fit; returns the UTF-8 length.
u16 GsmToLcd(u8* InString, u16 length, u16 vp_Capacity);
// Each octet (a Latin-1 character) to its GSM code, "@" as 128; zero-terminated after length.
void LcdToGsm(u8* InString, u16 length);
// The same for a string of 16-bit GSM codes, two octets each, high octet first (length in octets; a
// code above 255 stays the character it is).
u16 GsmToLcdUcs2(u8* InString, u16 length, u16 vp_Capacity);
// Each 16-bit character below 129 to its GSM code, "@" as 128, the others kept; zero-terminated
// after length (characters).
void LcdToGsmUcs2(u16* InString, u16 length);
// True when every character of the zero-terminated 16-bit string is of the GSM basic alphabet.
bool ChkAllASCII(const u16* Ptr);
