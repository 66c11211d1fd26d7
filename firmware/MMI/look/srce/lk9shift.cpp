// Shifting texts (see lk9shift.h).
#include "lk9shift.h"

#include <cstring>

#include "lk1look.h"
#include "lk9mcfn.h"
#include "rtkgener.h"

namespace {
constexpr char kShiftTail[] = " - ";
constexpr u16 kShiftTailLength = sizeof kShiftTail - 1;
}  // namespace

void lk_ReleaseShiftText(u8** pp_Copy, kdxText_t* sp_Text) {
  if (sp_Text != nullptr) {
    // The text belongs to the copy: the object gives back only its line table.
    if (pp_Copy != nullptr && sp_Text->textinfo.data == *pp_Copy) sp_Text->textinfo.data = nullptr;
    kcp_ReleaseTextObj(sp_Text);
  }
  if (pp_Copy != nullptr && *pp_Copy != nullptr) {
    RtkReleaseMemory(*pp_Copy);
    *pp_Copy = nullptr;
  }
}

void lk_MakeShiftText(const char* pp_Src, u8** pp_Copy, kdxText_t* sp_Text, const t_Position_t* sp_Pos,
                      const t_kdxTextStyle_t* sp_Style) {
  if (pp_Copy == nullptr || sp_Text == nullptr) return;
  lk_ReleaseShiftText(pp_Copy, sp_Text);
  const char* src = pp_Src != nullptr ? pp_Src : "";
  const std::size_t n = std::strlen(src);
  // Room for the tail; a text longer than a pool block can hold is not shown.
  if (n > 0xFFFF - kShiftTailLength - 1u) return;
  auto* copy = static_cast<u8*>(RtkGetMemory(static_cast<u16>(n + kShiftTailLength + 1)));
  if (copy == nullptr) return;
  std::memcpy(copy, src, n + 1);
  *pp_Copy = copy;
  sp_Text->textinfo.data = copy;
  if (sp_Pos == nullptr || sp_Style == nullptr) return;
  const u16 width = kreGetTextWidth(static_cast<u8>(sp_Style->fontsize), static_cast<u8>(sp_Style->fontstyle), copy, 0,
                                    static_cast<u16>(n));
  if (width <= sp_Pos->w) return;
  std::memcpy(copy + n, kShiftTail, kShiftTailLength + 1);
  sp_Text->scrollinfo.FlagShift = 1;
  lk_StopTimer(TIMER_TEXT_SHIFT);
  lk_StartTimer(TIMER_TEXT_SHIFT, LK_SHIFT_TEXT_TICKS, 0);
}
