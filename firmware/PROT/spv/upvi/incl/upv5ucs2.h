// Supervisor library: the UCS-2 codings of SIM alpha identifiers (GSM 11.11
// annex B: 0x80 plain big-endian UCS-2; 0x81 length, half-page base octet,
// characters; 0x82 length, 16-bit base, characters) to and from the
// application form, and the alphabetical weights of UCS-2 characters.
//
// Application form: octet 0 the coding; for 0x80 octet 1 the number of
// characters, then two octets each; for 0x81 and 0x82 the record's octets
// after its coding octet.
//
// A coding octet that is none of the three reads as the GSM default alphabet
// (a corrupt SIM record is reported, never a restart).
#pragma once

#include "basictypes.h"

inline constexpr u8 UPV_UCS2_80 = 0x80;
inline constexpr u8 UPV_UCS2_81 = 0x81;
inline constexpr u8 UPV_UCS2_82 = 0x82;
inline constexpr u16 UPV_NO_WEIGHT = 65534;

typedef struct st_upv_CharUcs2 {
  u8 v_Char;
  u16 v_Ucs2;
} t_upv_CharUcs2;
typedef struct st_upv_AlphaUcs2Range {
  u16 v_First;
  u16 v_Last;
  u16 v_Class;
  u16 v_Spare;
} t_upv_AlphaUcs2Range;
typedef struct st_upv_AlphaUcs2Char {
  u16 v_Ucs2;
  u16 v_Weight;
} t_upv_AlphaUcs2Char;
typedef struct st_upv_HashUcs2 {
  u16 v_Ucs2;
  u16 v_Index;
} t_upv_HashUcs2;

extern const t_upv_CharUcs2 ar_upv_SpecifCharUcs2[];  // GSM default alphabet where it is not ASCII
extern const t_upv_CharUcs2 a_upv_PccToUcs2Table[];   // the handset's 8-bit characters
extern const t_upv_AlphaUcs2Range ar_upv_AlphaUCS2Ranges[7];
extern const t_upv_AlphaUcs2Char ar_upv_AlphaUCS2Chars[];
extern const u16 v_upv_NbAlphaUCS2Chars;
extern t_upv_HashUcs2 a_upv_HashTableUCS2[11];

// One character to UCS-2 (big-endian in out[0..1]).
void upv5_10GsmRecChrToUcs2RecChr(u8 vp_Char, u8* pp_Out);
void upv5_14GsmAppiChrToUcs2RecChr(u8 vp_Char, u8* pp_Out);
// A 0x81 / 0x82 record of vp_RecLength octets to a 0x80 record of vp_OutLength octets.
void upv5_0Type81ToType80(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_RecLength);
void upv5_1Type82ToType80(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_RecLength);
// Any alpha record to a 0x80 record; returns its number of characters.
u16 upv5_2AllUcs2RecStrToUcs2RecStrType80(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_RecLength);
// Characters of a record of at most vp_Max octets.
u16 upv5_5GetLengthUcs2RecStrInChar(const u8* pp_Record, u16 vp_Max);
// The record's octets after its coding octet to the application form.
void upv5_3Ucs2RecStrToUcs2AppiStr(u8* pp_Out, const u8* pp_Record, u16 vp_OutLength, u16 vp_InLength, u8 vp_Coding);
// The application form to the record's octets without the coding octet.
void upv5_4AppiToUcs2WithoutTypeByte(u8* pp_Out, const u8* pp_Appi, u16 vp_OutLength, u16 vp_Max);
// The application form to the count-prefixed 0x80 form (count, UCS-2 characters).
void upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(u8* pp_Out, const u8* pp_Appi, u16 vp_OutLength, u16 vp_Max);
void upv5_7AppiToUcs2Type80ForGUI(u8* pp_Out, const u8* pp_Appi);
// An ASCII text to a 0x80 record of vp_Max octets; 0 when it all fit, else the
// position of the first character above 0x7F.
u16 upv5_9AsciiRecStrToUcs2RecStr(const char* pp_Text, u8* pp_Out, u16 vp_Max);
void upv5_11InitUCSHashTable();
// The class of the last range holding the character, UPV_NO_WEIGHT when none.
u16 upv5_12IsUCS2CharInRange(u16 vp_Char);
// The alphabetical weight of a character, UPV_NO_WEIGHT when it has none.
u16 upv5_13GetPCCAlphabeticalWeight(u16 vp_Char);

inline constexpr u32 UPV_ERR_UCS2_TO_80 = 0x66050200;
inline constexpr u32 UPV_ERR_UCS2_TO_APPI = 0x66050300;
inline constexpr u32 UPV_ERR_UCS2_LENGTH = 0x66050500;
inline constexpr u32 UPV_ERR_UCS2_WITH_LENGTH = 0x66050600;
