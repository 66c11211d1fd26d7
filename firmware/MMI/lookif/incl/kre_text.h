// The user-interface engine's drawing as the display driver and the screen
// process use it: the box fill, the copy of the working screen to the panel,
// the position and style records, the string drawer, and the engine variables
// the display driver's text drawing reads. The engine (look)
// defines them; kre1draw.h includes this header.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// Fills a rectangle of a screen memory (0..4) or a sliding strip (16..19),
// clipped to it; raster operation 1 inverts the pixels instead.
void dsc0_FillBox(s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, u16 vp_Colour, u16 vp_Rop, u8 vp_Screen);
// Copies the rectangle (right and bottom exclusive, clipped to the panel) of
// the calling task's working screen to the panel.
void lcd_InvalidateGraphicSub(s16 vp_Left, s16 vp_Top, s16 vp_Right, s16 vp_Bottom);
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
inline constexpr u16 KDX_ALIGN_LEFT = 0, KDX_ALIGN_CENTRE = 1, KDX_ALIGN_RIGHT = 2;
// Draws `length` bytes of a UTF-8 string from byte `start` in the area with the
// style (font size and style, alignment; wrapped onto the area's lines when
// `wrap` is set), into the calling task's working screen; returns the lines used.
u16 kdx_DisplayString(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const u8* pp_Utf8, u16 vp_Start,
                      u16 vp_Length);

// The engine's colours and font for the text drawing, and its glyph work area.
extern u16 SoftColor;
extern u16 gv_LcdTextColor;
extern u8 f_font;
inline constexpr u32 KRE_TEMP_IMAGE_SIZE = 32769;
extern u8 TempImage[KRE_TEMP_IMAGE_SIZE];
