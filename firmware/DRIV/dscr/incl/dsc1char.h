// Display character coding: converts characters and strings between the
// character sets the browser's display layer meets, measures conversions,
// classifies characters, steps backwards through encoded text, finds line
// breaks and changes letter case, one character at a time (decode, change
// character set, encode).
#pragma once

#include <cstdint>

#include "basictypes.h"

// Character sets (IANA numbers, 1 for the display GSM coding).
enum : u8 {
  // GSM default alphabet, one byte per character, with the extension-table
  // characters folded into 0x80-0x88 and '@' written as 0x80 (the display
  // driver's own folding, distinct from the user interface's Dalcor codes
  // and the string library's GSM-extended code).
  DSC_CHARSET_GSM_DISPLAY = 1,
  DSC_CHARSET_US_ASCII = 3,
  DSC_CHARSET_ISO_8859_1 = 4,
  DSC_CHARSET_ISO_8859_2 = 5,
  DSC_CHARSET_UTF8 = 106,
};

// Results.
enum : u8 {
  DSC_OK = 0,
  DSC_NOT_REPRESENTABLE = 5,
  DSC_UNKNOWN_SOURCE_SET = 6,
  DSC_UNKNOWN_TARGET_SET = 7,
  DSC_BAD_ARGUMENT = 10,
};

enum : s16 {
  DSC_TYPE_OTHER = -1,
  DSC_TYPE_BLANK = 0,
  DSC_TYPE_LETTER = 1,
  DSC_TYPE_DIGIT = 2,
};

extern const u8 a_Trans_GSM0toASCII[256];
extern const u8 a_Trans_ASCIItoGSM0[256];
extern const u16 a_Trans_ISO_8859_2toUniCode[96];
extern const u8 a_BreakChars[14];

// pp_Src is read up to the character's length, never past a NUL byte.
u8 dsc1_06DecodeChar(const u8* pp_Src, u8 vp_Charset, u16* pp_Code, u16* pp_Length);
u8 dsc1_07ChangeCharsetChar(u16 vp_Code, u8 vp_From, u16* pp_Out, u8 vp_To);
// pp_Dst holds 3 bytes.
u8 dsc1_08EncodeChar(u16 vp_Code, u8 vp_Charset, u8* pp_Dst, u16* pp_Length);
u8 dsc1_05ConvertChar(const u8* pp_Src, u8 vp_From, u8* pp_Dst, u16* pp_DstLength, u8 vp_To, u16* pp_SrcLength);
// pp_Dst must hold dsc1_01GetConvLength(...) + 1 bytes.
u8 dsc1_04Convert_String(const u8* pp_Src, u16 vp_SrcLength, u8 vp_From, u8* pp_Dst, u16* pp_DstLength, u8 vp_To);
u16 dsc1_03EncodedCharLen(const u8* pp_Src, u8 vp_Charset);
u16 dsc1_02ConvCharLen(const u8* pp_Src, u8 vp_From, u8 vp_To, u16* pp_SrcLength);
u32 dsc1_01GetConvLength(const u8* pp_Src, u16 vp_Length, u8 vp_From, u8 vp_To);
u8 dsc1_09GetTypeOfChar(const u8* pp_Src, u8 vp_Charset, s16* pp_Type);
const u8* dsc1_10SrchPrevEncodedChar(const u8* pp_Ptr, const u8* pp_Start, u8 vp_Charset);
// The next break character, or the address just before pp_Src when there is none.
const u8* dsc1_11SearchNextBreak(const u8* pp_Src, u16 vp_MaxBytes, u8 vp_Charset);
u8 dsc1_12ConvertCase(const u8* pp_Src, u8* pp_Dst, u16* pp_DstLength, u8 vp_Charset, u8 vp_ToLower);
