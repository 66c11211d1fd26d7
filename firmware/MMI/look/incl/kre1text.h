// Text wrapping of the engine: character and word wrapping into line tables,
// and the text objects the windows keep (the wrapped lines, the first
// displayed line, the cursor's line). The measurement and the string drawing
// they stand on are the display driver's (kre_text.h, kre1draw.h).
//
// Texts are UTF-8 ended by NUL; word breaking stops at the marks 0x81 and 0x82.
#pragma once

#include "basictypes.h"
#include "kre1draw.h"
#include "kre_text.h"

// Wrap: the low byte the line breaking, the high byte what a text longer than
// its line becomes.
inline constexpr u16 KDX_TEXTWRAP_NONE = 0, KDX_TEXTWRAP_WRAP = 1, KDX_TEXTWRAP_WORDWRAP = 2, KDX_TEXTWRAP_ABBREV = 256,
                     KDX_TEXTWRAP_SHIFT = 512, KDX_TEXTWRAP_TOGGLE = 1024, KDX_TEXTWRAP_SLIDING = 2048;
inline constexpr u16 KDX_TEXTWEIGHT_TOP = 0, KDX_TEXTWEIGHT_BOTTOM = 1;

typedef struct st_kdxTextLineInfo {
  u16 offset;  // bytes from the text's start (characters for bottom-weighted character wrap)
  u16 length;
} kdxTextLineInfo_t;
typedef struct st_kdxTextInfo {
  u16 nb_lines;
  kdxTextLineInfo_t* lines;  // pool block owned by the object
  u8* data;                  // pool block owned by the object
} kdxTextInfo_t;
typedef struct st_kdxTextScrollInfo {
  u8 FlagScroll;
  u8 FlagShift;
  u16 dsp_line;  // first displayed line
  u16 cur_line;  // the cursor's line
  u16 lines_per_page;
  u8 screenID;  // sliding strip 0..3
  s16 slidingpos;
  s16 MaxSlidingWidth;
} kdxTextScrollInfo_t;
typedef struct st_kdxText {
  kdxTextInfo_t textinfo;
  kdxTextScrollInfo_t scrollinfo;
} kdxText_t;

// Lines the wrapping writes at most (the work table of kcp_MakeTextObj).
inline constexpr u16 KRE_MAX_LINES = 4096;

// Width of the character at pp_Char (0x81 as U+00B7); *pp_Bytes its byte count.
u16 kreGetFontWidth(u8 vp_Size, u8 vp_Style, const u8* pp_Char, u16* pp_Bytes);
// Byte length of the word at pp_Text (a space is a word of one byte) and its width.
u16 kreGetWordLength(u8 vp_Size, u8 vp_Style, const u8* pp_Text, u16* pp_Width);
// Character wrap into at most vp_MaxLines lines; the number of lines.
u16 kcp_libTextWrap(u16 vp_W, u8 vp_Size, u8 vp_Style, const u8* pp_Text, kdxTextLineInfo_t* pp_Lines, u16 vp_MaxLines,
                    u16 vp_Weight);
// Word wrap into at most vp_MaxLines lines; the number of lines.
u16 kcp_libTextWordWrap(u16 vp_W, u8 vp_Size, u8 vp_Style, const u8* pp_Text, kdxTextLineInfo_t* pp_Lines,
                        u16 vp_MaxLines);
// Wrap by the style's wrap and weight.
u16 kcp_Wrap(u16 vp_W, const t_kdxTextStyle_t* sp_Style, const u8* pp_Text, kdxTextLineInfo_t* pp_Lines,
             u16 vp_MaxLines);
// Wraps the object's text (textinfo.data, a pool block the object owns) for the
// area and style; returns 0 or the abbreviation applied (256, 512, 1024, 2048).
u16 kcp_MakeTextObj(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, kdxText_t* sp_Text);
// Releases the object's text and lines and zeroes it.
void kcp_ReleaseTextObj(kdxText_t* sp_Text);
// Puts the cursor (byte index) on its line and moves the first displayed line
// by the least amount that shows it; returns the cursor's line. In the
// dialled-number display a cursor on a line start belongs to the line before,
// and a text of more than 33 bytes scrolled down shows '.' as the first
// character of its first displayed line.
u16 kdxGetDisplayStartLine(kdxText_t* sp_Text, u16 vp_Cursor);

// Scroll bar of a text (type, total lines, lines per page, the cursor's line, the first displayed line).
inline constexpr u8 KDX_SCROLLBAR_NONE = 0, KDX_SCROLLBAR_BAR = 1, KDX_SCROLLBAR_BAR_LONG = 2,
                    KDX_SCROLLBAR_BAR_SYM = 5;
typedef struct st_kdxScrollbar {
  u8 Type;
  u16 Total;
  u16 nbDsp;
  u16 Cur;
  u16 FirstDsp;
} kdxScrollbar_t;
// Copies the text object's position into the scroll bar unless it has none.
void kcp_SetScrollbarWithText(const kdxText_t* sp_Text, kdxScrollbar_t* sp_Scrollbar);

// One line with vertical alignment in the area; nothing when the font is taller than the area.
u16 kdxDisplayStr(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const u8* pp_Text, u16 vp_Start,
                  u16 vp_Length, u16 vp_Colour, u8 vp_Target);
// The displayed lines of a text object, the block aligned vertically in the
// area; a sliding text being shifted is copied from its strip (16 + screenID)
// at the sliding position instead.
void kdxDisplayText(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const kdxText_t* sp_Text,
                    u16 vp_Colour, u8 vp_Target);

// Registers with the display driver's string drawer what it asks of the engine's editors (the
// toolkit editors' inset, the second box of the search by initials): the engine's start does it.
void kre_RegisterTextHooks();
