// The user-interface engine's drawing as the display driver and the screen
// process use it: the box fill, the copy of the working screen to the panel,
// the position and style records, the string drawer, and the engine variables
// the display driver's text drawing reads. The engine (look)
// defines them; kre1draw.h includes this header.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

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
// Position and text style of the engine's display records (each declared with a
// message header in front of its fields, as the screen process's request carries them).
typedef struct st_Position {
  t_MsgHeader s_Header;
  u16 x, y, w, h;
} t_Position_t;
typedef struct st_kdxTextStyle {
  t_MsgHeader s_Header;
  u16 fontsize, fontstyle, fontmode, align, wrap, Weight;
} t_kdxTextStyle_t;
// Copies the rectangle from screen memory vp_Src to the same place of vp_Dst
// (screens 0..4, clipped to the screen).
void CopyMemToMem(t_Position_t sp_Pos, u8 vp_Src, u8 vp_Dst);
inline constexpr u16 KDX_ALIGN_LEFT = 0, KDX_ALIGN_CENTRE = 1, KDX_ALIGN_RIGHT = 2;
// Draws one line of a UTF-8 string, `length` bytes from byte `start` (0: to
// the end), glyph by glyph in the area with the style (font size, style and
// mode, horizontal alignment) in the colour, into screen memory (target 0; any
// other target draws nothing); returns the width drawn.
u16 kdx_DisplayString(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const u8* pp_Utf8, u16 vp_Start,
                      u16 vp_Length, u16 vp_Colour, u8 vp_Target);

// The engine's colours and font for the text drawing, and its glyph work area.
extern u16 SoftColor;
extern u16 gv_LcdTextColor;
extern u8 f_font;
inline constexpr u32 KRE_TEMP_IMAGE_SIZE = 32769;
extern u8 TempImage[KRE_TEMP_IMAGE_SIZE];
