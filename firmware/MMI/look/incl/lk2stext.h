// The display-text instructions of the screen scripts. MCC_DISPLAY_TEXT shows
// a label or the edit buffer's text in the display-text layout a1 (a4 1 or 2:
// drawn from a copy of at most 551 bytes; a3 1 refreshes its box) and goes on.
// MCC_SCROLL_TEXT shows the edit buffer's first text (layout 4: the USSD
// notification) with the notice sound of layouts 3 and 4, and waits in
// MCC_SCROLL_TEXT_S for a key of the filter a2 or a3 seconds; the text scrolls
// by the up and down keys through its restore element. With the keypad locked
// and a class-0, WAP-push or settings message waiting it only shows the text.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

// The largest copy MCC_DISPLAY_TEXT draws from (with its end).
inline constexpr u16 LK_DISPLAY_TEXT_COPY = 552;

u16 MCFN_MCC_DISPLAY_TEXT(t_me* pp_Me);
u16 MCFN_MCC_SCROLL_TEXT(t_me* pp_Me);
u16 MCFN_MCC_SCROLL_TEXT_S(t_me* pp_Me);
