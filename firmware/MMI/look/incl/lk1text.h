// The texts the look's own widgets show: soft-key labels by soft-key number
// and labels by label number. Until the language tables come, these are the
// English texts of the numbers the widgets themselves use (the soft-key bar,
// titles, popups and reports); every other number gives "".
#pragma once

#include "basictypes.h"

inline constexpr u16 LK_SOFK_OPTIONS = 5, LK_SOFK_BACK = 14, LK_SOFK_SELECT = 45, LK_SOFK_OPTIONS2 = 48,
                     LK_SOFK_NEXT = 51, LK_SOFK_SPKR_ON = 178, LK_SOFK_SPKR_OFF = 179, LK_SOFK_OPT = 181;
inline constexpr u16 LK_LABEL_LONG_NUMBER_UNIT = 256, LK_LABEL_MAX = 2584, LK_LABEL_RECHARGE_BATTERY = 735,
                     LK_LABEL_INFORMATION = 819, LK_LABEL_ERROR = 820, LK_LABEL_WARNING = 821;

// The soft-key text of number `id` (never null).
const u8* lk_get_sofk(u16 id);
// The label text of number `id` (never null).
const u8* lk_get_text(u16 id);
// The label of `index`; sg is not used.
const u8* GetString(u16 sg, u16 index);
// True when soft-key number `id` is one of the "Exit" labels the bar shows as the exit position.
bool lk_IsExitSofk(u16 id);
