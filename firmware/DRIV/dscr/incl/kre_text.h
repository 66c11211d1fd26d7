// The display driver's drawing as the screen process and the user-interface
// engine use it: the box fill, the copy of the working screen to the panel,
// the string drawer with its fonts, modes and dial colours, text measurement,
// and the colours and glyph work area the text drawing reads. The engine
// registers what the string drawer asks of its editors (kre_SetTextHooks);
// kre1draw.h includes this header.
//
// Texts are UTF-8 ended by NUL. Measurement reads at most the first 350 bytes.
// The byte 0x81 where a character is expected is the abbreviation mark: as the
// last character it is measured and drawn as U+00B7.
#pragma once

#include "basictypes.h"
#include "hsc0msg.h"
#include "rtkgener.h"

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

inline constexpr u16 KDX_ALIGN_CENTER = 1, KDX_ALIGN_FULLRIGHT = 128, KDX_ALIGN_TOP = 256, KDX_ALIGN_MIDDLE = 512,
                     KDX_ALIGN_BOTTOM = 1024, KDX_ALIGN_VERTICAL = 0x0700;

// Fills the rectangle of w x h pixels at (x, y) of target 0..3 (screen
// memory) or 16..19 (the sliding strips) with the colour; raster operation 3
// toggles instead (a pixel equal to the colour becomes white, any other the
// colour). Other targets (4 included) draw nothing; the rectangle is clipped
// to the target.
void dsc0_FillBox(u16 vp_X, u16 vp_Y, u16 vp_W, u16 vp_H, u16 vp_Colour, u16 vp_Rop, u8 vp_Screen);
inline constexpr u16 DSC_FILL_TOGGLE = 3;
// Sends the working screen's pixels inside the rectangle (right and bottom
// exclusive, clipped to the panel) to the LCD: the controller window, then the
// rows from the top, one pixel per data write. A rectangle without pixels
// (left >= right or top >= bottom after the clip) sends nothing.
void lcd_InvalidateGraphicSub(u16 vp_Left, u16 vp_Top, u16 vp_Right, u16 vp_Bottom);
// Unclipped forms of the same transfer (Fast: right - left a positive multiple
// of 4; Slow: right - left at least 1; both within the panel). A rectangle
// outside those bounds sends nothing.
void lcd_InvalidateGraphicSubFast(u16 vp_Left, u16 vp_Top, u16 vp_Right, u16 vp_Bottom);
void lcd_InvalidateGraphicSubSlow(u16 vp_Left, u16 vp_Top, u16 vp_Right, u16 vp_Bottom);
// The position and text style records (t_Position_t, t_kdxTextStyle_t) are the screen
// process's (hsc0msg.h), whose requests carry them.
// Copies the rectangle from screen memory vp_Src to the same place of vp_Dst
// (screens 0..4, clipped to the screen).
void CopyMemToMem(t_Position_t sp_Pos, u8 vp_Src, u8 vp_Dst);
inline constexpr u16 KDX_ALIGN_LEFT = 0, KDX_ALIGN_CENTRE = 1, KDX_ALIGN_RIGHT = 2;

// Line height of a font size (0 past the sizes).
u16 kreGetFontHeight(u8 vp_Size);
// A line break of a text (LF or CR), and a text's length in bytes up to its end (at most 0xFFFF).
bool kre_IsBreak(u8 c);
u16 kre_Len(const u8* s);

// Width of vp_Length bytes from vp_Start (0: to the end); 0 for a null text.
u16 kreGetTextWidth(u8 vp_Size, u8 vp_Style, const u8* pp_Text, u16 vp_Start, u16 vp_Length);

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
// kdx_DisplayString (below) draws one line with these: the horizontal
// alignment when the line fits, one pixel in for size 14 centred vertically
// and in an editor that asks for it (t_kre_TextHooks), the dial colours for the dial sizes, a glyph
// wider than what remains ends the line, a last 0x81 drawn as U+00B7, and in
// the phone-book search by initials the second initial at the second box (x 71).
//
// What the string drawer asks of the user-interface engine above the driver,
// registered by the engine at its start. With nothing registered (or an entry
// left null) no editor asks for the inset and no second initial is placed.
typedef struct st_kre_TextHooks {
  // True while the open editor draws its text one pixel in from the left (the toolkit editors).
  bool (*p_EditorInset)();
  // True once for the glyph that starts the second box of the phone-book search by initials
  // (the engine's mark is used up by the answer).
  bool (*p_TakeSecondInitial)();
} t_kre_TextHooks;
// Registers the engine's record (kept, not copied; nullptr takes it back).
void kre_SetTextHooks(const t_kre_TextHooks* sp_Hooks);
// Draws one line of a UTF-8 string, `length` bytes from byte `start` (0: to
// the end), glyph by glyph in the area with the style (font size, style and
// mode, horizontal alignment) in the colour, into screen memory (target 0; any
// other target draws nothing); returns the width drawn.
u16 kdx_DisplayString(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const u8* pp_Utf8, u16 vp_Start,
                      u16 vp_Length, u16 vp_Colour, u8 vp_Target);

// The colours and font of the text drawing (the engine sets them), and its glyph work area.
extern u16 SoftColor;
extern u16 gv_LcdTextColor;
extern u8 f_font;
inline constexpr u32 KRE_TEMP_IMAGE_SIZE = 32769;
extern u8 TempImage[KRE_TEMP_IMAGE_SIZE];
