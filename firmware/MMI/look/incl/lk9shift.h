// Shifting texts: a text object that scrolls along its line when it is wider
// than its place, moved on by the look's text-shift timer.
#pragma once

#include "basictypes.h"
#include "kre1text.h"
#include "kre_text.h"

// The text-shift timer's period (look timer TIMER_TEXT_SHIFT).
inline constexpr u32 LK_SHIFT_TEXT_TICKS = 76;
// Links a pool copy of pp_Src to the object (*pp_Copy; an earlier copy given back first). When the
// text is wider than the place, the object's text is "<text> - ", marked shifting, and the shift
// timer restarts. Without a pool block the object is left without text.
void lk_MakeShiftText(const char* pp_Src, u8** pp_Copy, kdxText_t* sp_Text, const t_Position_t* sp_Pos,
                      const t_kdxTextStyle_t* sp_Style);
// Gives back the copy and the object's line table.
void lk_ReleaseShiftText(u8** pp_Copy, kdxText_t* sp_Text);
