// Text measurement and wrapping of the engine: widths of UTF-8 text in the
// display driver's proportional fonts, how much fits in a width, character and
// word wrapping into line tables, and the text objects the windows keep (the
// wrapped lines, the first displayed line, the cursor's line).
//
// Texts are UTF-8 ended by NUL. Measurement reads at most the first 350 bytes.
// The byte 0x81 where a character is expected is the abbreviation mark: as the
// last character it is measured as U+00B7; word breaking stops at 0x81 and 0x82.
#pragma once

#include "basictypes.h"
#include "kre1draw.h"
#include "kre_text.h"

inline constexpr u16 KRE_TEXT_MAX_BYTES = 350;
inline constexpr u8 KRE_ABBREV_MARK = 0x81, KRE_BREAK_MARK = 0x82;
inline constexpr u16 KRE_MIDDLE_DOT = 0x00B7;

enum : u8 {
  KRE_FONTSIZE_8 = 0,
  KRE_FONTSIZE_12 = 1,
  KRE_FONTSIZE_14 = 2,
  KRE_FONTSIZE_16 = 3,
  KRE_FONTSIZE_18 = 4,
  KRE_FONTSIZE_20 = 5,
  KRE_FONTSIZE_24 = 6,
  KRE_FONTSIZE_28 = 7,
  KRE_FONTSIZE_32 = 8,
  KRE_FONTSIZE_HUGE = 9,
  KRE_FONTSIZE_CLOCK = 10,
  KRE_FONTSIZE_DIAL_SMALL = 11,
  KRE_FONTSIZE_DIAL_MEDIUM = 12,
  KRE_FONTSIZE_DIAL_LARGE = 13,
};

enum : u8 { KRE_FONTSTYLE_NORMAL = 0, KRE_FONTSTYLE_BOLD = 1, KRE_FONTSTYLE_ITALIC = 2, KRE_FONTSTYLE_BOLDITALIC = 3 };
// Font modes (bits): lines, reverse, outline; KER_FONTMODE_COLOR draws with the
// colour-font writer in gv_LcdTextColor.
inline constexpr u16 KRE_FONTMODE_UNDERLINE = 1, KRE_FONTMODE_STRIKETHROUGH = 2, KRE_FONTMODE_REVERSE = 16,
                     KRE_FONTMODE_GREY = 32, KRE_FONTMODE_OUTLINE = 256, KRE_FONTMODE_MASKED = 512,
                     KER_FONTMODE_COLOR = 32768;

// Wrap: the low byte the line breaking, the high byte what a text longer than
// its line becomes.
inline constexpr u16 KDX_TEXTWRAP_NONE = 0, KDX_TEXTWRAP_WRAP = 1, KDX_TEXTWRAP_WORDWRAP = 2, KDX_TEXTWRAP_ABBREV = 256,
                     KDX_TEXTWRAP_SHIFT = 512, KDX_TEXTWRAP_TOGGLE = 1024, KDX_TEXTWRAP_SLIDING = 2048;
inline constexpr u16 KDX_TEXTWEIGHT_TOP = 0, KDX_TEXTWEIGHT_BOTTOM = 1;
inline constexpr u16 KDX_ALIGN_CENTER = 1, KDX_ALIGN_FULLRIGHT = 128, KDX_ALIGN_TOP = 256, KDX_ALIGN_MIDDLE = 512,
                     KDX_ALIGN_BOTTOM = 1024, KDX_ALIGN_VERTICAL = 0x0700;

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

u16 kreGetFontHeight(u8 vp_Size);
// Width of the character at pp_Char (0x81 as U+00B7); *pp_Bytes its byte count.
u16 kreGetFontWidth(u8 vp_Size, u8 vp_Style, const u8* pp_Char, u16* pp_Bytes);
// Width of vp_Length bytes from vp_Start (0: to the end); 0 for a null text.
u16 kreGetTextWidth(u8 vp_Size, u8 vp_Style, const u8* pp_Text, u16 vp_Start, u16 vp_Length);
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

// Dial colours: the setting (0 the skin's text colour, 1 the multicoloured
// cycle, 2 to 10 one colour each), the 23 colours, and the index in the whole
// text of the line being drawn.
inline constexpr u8 KRE_NB_DIAL_COLOUR = 23;
extern u8 gv_MonoFontColor;
extern u16 gv_DialFontColor[KRE_NB_DIAL_COLOUR];
extern u16 gv_TextCharOffset;
// Text colour of the current skin: 0 on the light skin, 0xFFFF on the dark one.
u16 mms3_312GetCurrentTextEffectColor();
// Colour of the glyph at vp_Index of the line under the dial setting; the
// multicoloured cycle reads the table modulo its entries (a character at a
// multiple of 13 takes the last one).
u16 kre_DialColour(u16 vp_Index);
// One glyph (DisplayCh) or a composed cell's bitmap (DisplayCh2) at the
// area's top left in screen 0 (another target draws nothing): reverse and
// outline as the glyph's raster operation, bold-italic drawn twice one pixel
// apart, underline and strike-through lines across the glyph, the colour-font
// writer with KER_FONTMODE_COLOR. Return the glyph's width.
u16 DisplayCh(const t_Position_t* sp_Area, u8 vp_Size, u8 vp_Style, u16 vp_Mode, u16 vp_Code, u16 vp_Colour,
              u8 vp_Target);
u16 DisplayCh2(const t_Position_t* sp_Area, u8 vp_Size, u8 vp_Style, u16 vp_Mode, u16 vp_Code, const u8* pp_Comb,
               u16 vp_Colour, u8 vp_Target);
// kdx_DisplayString (kre_text.h) draws one line with these: the horizontal
// alignment when the line fits, one pixel in for size 14 centred vertically
// and in the toolkit editors, the dial colours for the dial sizes, a glyph
// wider than what remains ends the line, a last 0x81 drawn as U+00B7, and in
// the phone-book search by initials the second initial at the second box (x 71).
// One line with vertical alignment in the area; nothing when the font is taller than the area.
u16 kdxDisplayStr(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const u8* pp_Text, u16 vp_Start,
                  u16 vp_Length, u16 vp_Colour, u8 vp_Target);
// The displayed lines of a text object, the block aligned vertically in the
// area; a sliding text being shifted is copied from its strip (16 + screenID)
// at the sliding position instead.
void kdxDisplayText(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const kdxText_t* sp_Text,
                    u16 vp_Colour, u8 vp_Target);
