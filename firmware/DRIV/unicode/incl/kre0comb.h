// Thai text shaping of the engine: character classes, composed cells and the
// rewrite of Thai runs into the presentation forms the fonts carry
// (U+F000-U+F05D), so that stacked vowels and tone marks land at the right
// height and consonants with a tall stroke or a lower tail get their forms.
#pragma once

#include "basictypes.h"

// Thai character classes.
enum : u8 {
  THAI_CHTYPE_NON = 0,
  THAI_CHTYPE_CONS = 1,
  THAI_CHTYPE_LV = 2,
  THAI_CHTYPE_FV1 = 3,
  THAI_CHTYPE_FV2 = 4,
  THAI_CHTYPE_FV3 = 5,
  THAI_CHTYPE_BV1 = 6,
  THAI_CHTYPE_BV2 = 7,
  THAI_CHTYPE_BD = 8,
  THAI_CHTYPE_TONE = 9,
  THAI_CHTYPE_AD1 = 10,
  THAI_CHTYPE_AD2 = 11,
  THAI_CHTYPE_AD3 = 12,
  THAI_CHTYPE_AV1 = 13,
  THAI_CHTYPE_AV2 = 14,
  THAI_CHTYPE_AV3 = 15,
  THAI_CHTYPE_MIX_CONS_BV1 = 16,
  THAI_CHTYPE_MIX_CONS_BV2 = 17,
};
// Properties: a forward character takes its own cell, a dead one joins the cell before it.
enum : u8 { THAI_FORWARD = 0, THAI_DEAD = 1 };

u8 kreGetThaiChType(u16 vp_Code);
u8 kreGetThaiItemProperty(u16 vp_Code);
u8 IsThaiShiftCONSCode(u16 vp_Code);

// 1 when the codes at pp_Codes (c0, c1) start a composed Thai cell.
u8 kreIsThaiCombineChar(const u16* pp_Codes);
// May c1 join the cell of c0?
u8 KreIsThaiCombine2Char(u16 vp_C0, u16 vp_C1);
// Number of codes of the cell at pp_Codes (c0, c1, c2; a 0 code ends the text).
u16 kreGetThaiCombineChar(const u16* pp_Codes);

// Non-zero when a combining character (a Thai dead character) or a composed
// cell starts at pp_Code. Reads the code after it only when pp_Code is a base
// that could start a cell: callers pass a text ended by 0.
u8 kreIsCombineChar(const u16* pp_Code);
// Number of codes of the composed cell at pp_Codes for Thai and presentation-form
// codes, else 0; pp_Work is not used. The text is ended by 0.
u16 kreGetCombinedCode(u16* pp_Work, const u16* pp_Codes);

// Rewrites a Thai run of vp_SrcLength codes into at most vp_Capacity codes;
// a step that does not fit is not taken. *pp_Used (when given) receives the
// source codes consumed. Returns the codes written.
u16 kreThaiGlyphRendering(u16* pp_Dst, u16 vp_Capacity, const u16* pp_Src, u16 vp_SrcLength, u16* pp_Used);
// Shapes the first vp_Length codes of a text and walks the result cell by
// cell: returns the number of shaped codes; *pp_LastCharNb receives the codes
// of the last cell when it is composed, else 0.
u16 kreNbLastThaiCombinedChar(const u16* pp_String, u16 vp_Length, u8* pp_LastCharNb);
