// Character-set string library: converts strings between character sets and
// transfer encodings one character at a time. Each character passes through
// a 16-bit value: a decoder reads it, a changer maps it between the character
// sets, an encoder writes it. A conversion is a triple of such functions run
// by the generic driver strC0_CnvGenericString.
#pragma once

#include <cstdint>

#include "basictypes.h"

// Character sets.
enum : u8 {
  STR_SET_1 = 1,
  STR_SET_2 = 2,
  STR_SET_3 = 3,
  STR_SET_UCS2 = 4,
  STR_SET_UCS2_WITH_LEN = 5,
  STR_SET_UTF8 = 7,
  STR_SET_ISO88591 = 8,
  STR_SET_11 = 11,
};

// Transfer encodings (bits).
enum : u8 {
  STR_ENC_NONE = 0,
  STR_ENC_MSB = 1,  // length functions: continuation bytes carry the top bit
  STR_ENC_UTF8 = 2,
  STR_ENC_QUOPRINT = 4,
  STR_ENC_VERSIT = 16,
};

// Status values (a string takes the highest of its characters).
enum : u8 {
  STR_OK = 0,
  STR_APPROXIMATED = 1,
  STR_REPLACED = 2,
  STR_ALL_REPLACED = 3,
  STR_OUTPUT_TOO_SMALL = 4,
  STR_BAD_INPUT = 6,
  STR_IN_ENCODING_NOT_SUPPORTED = 7,
  STR_OUT_ENCODING_NOT_SUPPORTED = 8,
  STR_OUT_OF_SET = 9,
  STR_IN_SET_NOT_SUPPORTED = 10,
  STR_OUT_SET_NOT_SUPPORTED = 11,
  STR_NO_INPUT = 14,
  // Decoder result: bytes consumed without a character (soft line break,
  // dropped byte). Never returned by a string function.
  STR_NO_CHAR = 0x80,
};

// Largest number of bytes an encoder writes for one character.
constexpr u16 STR_MAX_ENCODED_CHAR = 16;

// State of one conversion shared by the encoders (quoted-printable line length).
typedef struct st_str_EncodeState {
  u16 v_LineLength;
} t_str_EncodeState;

typedef u8 (*t_str_DecodeChar)(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
typedef u8 (*t_str_ChangeChar)(u16 vp_Char, u16* pp_Out);
typedef u8 (*t_str_EncodeChar)(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);

typedef struct st_str_UsedFunctions {
  t_str_DecodeChar DecodeChar;
  t_str_ChangeChar ChangeChar;
  t_str_EncodeChar EncodeChar;
} t_str_UsedFunctions;

extern const char a_str_encodeUCS2ToPosIX[65];

// Driver and string functions.
u8 strC0_CnvGenericString(const u8* pp_In, u16 vp_InLength, u8* pp_Out, u16* pp_OutLength, u16 vp_OutMax,
                          const t_str_UsedFunctions* pp_Functions);
u8 strA0_CnvGenericChar(const u8* pp_In, u16 vp_InLength, u16* pp_Used, u8* pp_Out, u16* pp_OutLength,
                        t_str_EncodeState* pp_State, const t_str_UsedFunctions* pp_Functions);
u8 strC1_CnvFromAsciiToGsmExt(const u8* pp_In, u16 vp_InLength, u8* pp_Out, u16* pp_OutLength, u16 vp_OutMax);
u8 strC2_CnvFromGsmExtToAscii(const u8* pp_In, u16 vp_InLength, u8* pp_Out, u16* pp_OutLength, u16 vp_OutMax);
u8 strC3_CnvFromGsmToAscii(const u8* pp_In, u16 vp_InLength, u8* pp_Out, u16* pp_OutLength, u16 vp_OutMax);
// Writes a UCS-2 string with length (u16 unit count, then the units, most significant byte first).
u8 strC6_CnvToUcs2WithLen(const u8* pp_In, u16 vp_InLength, u8 vp_InSet, u8 vp_InEncoding, u16 vp_OutMax, u8* pp_Out);
// pp_In is a UCS-2 string with length; its prefix gives its size.
u8 strC7_CnvFromUcs2WithLen(const u8* pp_In, u8 vp_OutSet, u8 vp_OutEncoding, u16 vp_OutMax, u8* pp_Out,
                            u16* pp_OutLength);
u16 str06_ExtractLenFromUcs2WithLen(const u8* pp_Ucs2WithLen);
void str07_AddLenToUcs2WithLen(u8* pp_Ucs2WithLen, u16 vp_Bytes);
u16 str59_LenStringConverted(const u8* pp_In, u16 vp_InLength, u8 vp_InSet, u8 vp_InEncoding, u8 vp_OutSet,
                             u8 vp_OutEncoding, u16 vp_OutMax);
// vp_Available bounds the bytes read at pp_Char.
u16 str82_CvtCharLen(const u8* pp_Char, u16 vp_Available, u8 vp_InSet, u8 vp_InEncoding, u8 vp_OutSet,
                     u8 vp_OutEncoding, u16* pp_InLength);
u8 str57_SearchOptimumCharsetEncoding(const u8* pp_Ucs2WithLen, u8* pp_Set, u8* pp_Encoding);
u16 str09_EncStringLenFromGsmExtToAscii(const u8* pp_In, u16 vp_Length);
u8 str08_Ucs2StringNeedZoom(const u16* pp_Ucs2, u16 vp_ByteLength);
// pp_Ucs2[0] holds the unit count in its low byte. The text is a pool block
// the caller releases (RtkReleaseMemory); false when none could be taken.
bool strCF_CnvUcs2ToPosix(const u16* pp_Ucs2, char** pp_Text);
// The result is a pool block of count + 1 units, the count first.
bool strD0_CnvPosixToUcs2(const char* pp_Text, u16** pp_Ucs2);

// Parameters.
void stp1_00SysError(u8 vp_Type, u32 vp_Code);
void* stp1_01StrGetMemory(u16 vp_Size);

// Decoders.
u8 str10_DecCharFromNone1(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str11_DecCharFromNone2(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str13_DecCharFromUtf8(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str14_DecCharFromQuoPrint(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str16_DecCharFromVersit(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str17_DecCharFromUtf8QuoPrint(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str18_DecCharFromUtf8Versit(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str19_DecCharFromQuoPrintVersit(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);
u8 str1A_DecCharFromUtf8QuoPrintVersit(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used);

// Changers.
u8 strA2_CnvCharUcs2ToUcs2(u16 vp_Char, u16* pp_Out);
u8 strA3_CnvCharUcs2ToIso88591(u16 vp_Char, u16* pp_Out);
u8 strA6_CnvCharAsciiToGsmExt(u16 vp_Char, u16* pp_Out);
u8 strA7_CnvCharGsmExtToAscii(u16 vp_Char, u16* pp_Out);
u8 strA8_CnvCharGsmToAscii(u16 vp_Char, u16* pp_Out);
u8 strA9_CnvCharIso88591ToUcs2(u16 vp_Char, u16* pp_Out);

// Encoders.
u8 str30_EncCharToNone1(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str31_EncCharToNone2(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str33_EncCharToUtf8(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str34_EncCharToQuoPrint(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str36_EncCharToVersit(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str37_EncCharToUtf8QuoPrint(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str38_EncCharToUtf8Versit(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str39_EncCharToQuoPrintVersit(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);
u8 str3A_EncCharToUtf8QuoPrintVersit(u16 vp_Char, u8* pp_Out, u16* pp_OutLength, t_str_EncodeState* pp_State);

// Length functions (vp_Available bounds the bytes read).
u16 str60_EncCharLenFromMsb(const u8* pp_In, u16 vp_Available);
u16 str61_EncCharLenFromUtf8(u8 vp_Lead);
u16 str62_EncCharLenFromQuoPrint(const u8* pp_In, u16 vp_Available);
u16 str63_EncCharLenFromUtf8QuoPrint(const u8* pp_In, u16 vp_Available);
u16 str80_CvtCharLenToUtf8(u16 vp_Char);
u16 str81_CvtCharLenToQuoPrint(u8 vp_Byte);
