// What the look asks of the display process and the environment manager.
#pragma once

#include "basictypes.h"
#include "kre_text.h"

// Has the display process initialise the display.
void lk4_0InitLCD();
// Tells the environment manager whether the key lock is on (1) or off.
void lk4_KeylockInd(u8 v_status);
// Copies a rectangle between screens (and from a sliding strip) through the display driver.
void lk4_CopyScreen(u8 DstScreenId, u16 DstPos_x, u16 DstPos_y, u16 DstPos_w, u16 DstPos_h, u8 SrcScreenId,
                    u16 SrcPos_x, u16 SrcPos_y, u16 SrcPos_w, u16 SrcPos_h);
// Fills the rectangle on a screen (0..3) or sliding strip (16..19) through the box fill.
void lk4_20DrawFillBox(t_Position_t Pos, u16 color, u16 rop, u8 ScreenId);
// Draws a picture on the area's screen; with `invalid` the rectangle is then
// refreshed. A null picture draws nothing.
void lk4_8GraphicWindow(u8 v_AreaId, s16 x_pos, s16 y_pos, s16 width, s16 height, u32 size, u8 bit_size, u8 version,
                        const u8* Graphic, u8 rop, u8 invalid);
// The refresh request from the background screen's choice with mainsub 0.
void lk4_14BackLcdInvalidate(s16 x_pos, s16 y_pos, s16 width, s16 height, u8 v_back);
// The display control: nothing to do in this one-display handset.
void lk4_LcdCtrlReq(u16 ctrl, u16 temp);
// kdx_DisplayString without a result.
void kdxDisplayString(const t_Position_t* area, const t_kdxTextStyle_t* style, const u8* str, u16 startpos, u16 length,
                      u16 v_FontColor, u8 Target);
// Renders at most StrLength bytes (never more than 152) of a text into a sliding strip.
inline constexpr u16 LK_SLIDING_TEXT_MAX = 152;
void lk4_SlidingText(const u8* p_Text, u16 StrLength, u8 FontStyle, u8 ScreenId, u16 BackColor, u16 TextColor);
