// The input popups of the date, time, frequency and add-word entries (lk9input.h):
// the popup with its title and soft keys, the editor's box moved up into it and
// framed, and the hints under the box.
#include "lk9input.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kre1text.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk8wid.h"
#include "lk9util.h"

u8 DateTimeInputTitle = 0;

namespace {
constexpr u16 kFrameLight = 0xAD55, kFrameShadow = 0x9CD3;
constexpr u16 kTextYearFirstHint = 873, kTextDayFirstHint = 872, kTextTimeHint = 986;
constexpr u16 kText12HourHint = 871, kText24HourHint = 870, kTextFrequencyUnit = 3211, kTextAddWord = 585;
constexpr u16 kSkipSoftkey = 136, kSaveSoftkey = 67, kExitSoftkey = 68, kOkSoftkey = 72, kFrequencySoftkey = 23;
constexpr u8 kValueFont = 7, kHintFont = 1;  // 16 and 12 rows high
constexpr u16 kHintFormat = 0x85;

const char* Text(u16 vp_Label) { return reinterpret_cast<const char*>(lk_get_text(vp_Label)); }

void Write(s16 x, s16 y, s16 w, s16 h, const char* pp_Text, u8 vp_Font) {
  fx_pos = x, fy_pos = y, f_width = w, f_height = h, f_font = vp_Font;
  lk4_10WriteWindow(reinterpret_cast<const u8*>(pp_Text), static_cast<int>(std::strlen(pp_Text)), kHintFormat, 0, 0, 0,
                    0);
}
void Clear(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t p{};
  p.x = x, p.y = y, p.w = w, p.h = h;
  ClearScreen(&p);
}

// The editor's box moved vp_Dy pixels up into the popup, every element marked for redrawing.
void MoveBoxUp(u16 vp_Dy) {
  InputBox_t& b = gs_Editor.s_InputBox;
  for (t_Position_t* p : {&b.ClearPos, &b.TotalPos, &b.TextPos, &b.ScrollbarPos})
    p->y = p->y >= vp_Dy ? static_cast<u16>(p->y - vp_Dy) : 0;
  for (u8& o : b.stObj) o = 1;
}

// A bevelled frame: the top and left lines light, the bottom and right ones in shadow.
void Frame(u16 x0, u16 y0, u16 x1, u16 y1) {
  DrawHLine(x0, y0, static_cast<u16>(x1 - x0 + 1), 1, kFrameLight, 0);
  FillBoxColorInvalid(static_cast<s16>(x0), static_cast<s16>(y0), 1, static_cast<s16>(y1 - y0 + 1), kFrameLight);
  DrawHLine(x0, y1, static_cast<u16>(x1 - x0 + 1), 1, kFrameShadow, 0);
  FillBoxColorInvalid(static_cast<s16>(x1), static_cast<s16>(y0), 1, static_cast<s16>(y1 - y0 + 1), kFrameShadow);
}

u16 DateTimeTitle(u8 vp_Title) {
  switch (vp_Title) {
    case 1:
      return 823;
    case 2:
      return 940;
    case 3:
      return 824;
    case 4:
    case 7:
      return 831;
    case 5:
      return 955;
    default:  // 0 and 6
      return 830;
  }
}
}  // namespace

void DisplayDateTimeInput(const char* /*InputStr: the editor's own box*/, u8 type, u8 DspMode) {
  const LkDrawGuard guard;
  if (DspMode == 0) {
    const bool skip = DateTimeInputTitle == 6 || DateTimeInputTitle == 7;
    lk_DrawPopup(lk_get_text(DateTimeTitle(DateTimeInputTitle)), lk_get_sofk(skip ? kSkipSoftkey : kExitSoftkey), 0,
                 lk_get_sofk(skip ? kSaveSoftkey : kOkSoftkey), 0);
    MoveBoxUp(LK_INPUT_POPUP_DATE_LIFT);
    Frame(15, 33, 113, 61);
  }
  InputBox_Display(&gs_Editor.s_InputBox);
  Clear(16, 65, 96, 16);
  Clear(16, 81, 96, 12);
  char now[LK_DATE_STRING_SIZE] = "", hint[LK_DATE_STRING_SIZE] = "";
  if (type == LK_INPUT_DATE) {
    lk_GetDateString(now, nullptr, 2, D_TYPE_YMD_SLASH);
    std::snprintf(hint, sizeof hint, "(%s)", Text(DateFormat == 1 ? kTextYearFirstHint : kTextDayFirstHint));
  } else {
    lk_GetTimeString(now, nullptr, 2, 0);
    if (DateTimeInputTitle == 6)
      std::snprintf(hint, sizeof hint, "(%s)", Text(TimeFormat == 1 ? kText12HourHint : kText24HourHint));
    else
      std::snprintf(hint, sizeof hint, "%s", Text(kTextTimeHint));
  }
  Write(16, 65, 96, 16, now, kValueFont);
  Write(16, 81, 96, 12, hint, kHintFont);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

void DisplayFMFreqInput(const char* /*InputStr*/, u8 /*type*/, u8 DspMode) {
  const LkDrawGuard guard;
  if (DspMode == 0) {
    // The title is the running edit instruction's.
    const t_mcc* m = gs_look.s_me.p_mcc;
    lk_DrawPopup(lk_get_text(m != nullptr ? m->v_attrib4 : 0), nullptr, 0, lk_get_sofk(kFrequencySoftkey), 0);
    MoveBoxUp(LK_INPUT_POPUP_FREQ_LIFT);
    Frame(15, 44, 113, 44 + 34 - 1);
  }
  InputBox_Display(&gs_Editor.s_InputBox);
  Clear(16, 81, 96, 16);
  Write(16, 81, 96, 16, Text(kTextFrequencyUnit), kValueFont);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

void DisplayPopupInput(u8 /*type*/, u8 DspMode) {
  const LkDrawGuard guard;
  InputBox_t& b = gs_Editor.s_InputBox;
  if (DspMode == 0) {
    const t_mcc* m = gs_look.s_me.p_mcc;
    const u16 title = gs_Editor.v_Editor == ED_ADDWORD ? kTextAddWord : (m != nullptr ? m->v_attrib4 : 0);
    lk_DrawPopup(lk_get_text(title), nullptr, 0, nullptr, 0);
    MoveBoxUp(LK_INPUT_POPUP_DATE_LIFT);
    const t_Position_t& t = b.TotalPos;
    if (t.w > 0 && t.h > 0 && t.x > 0 && t.y > 0)
      Frame(static_cast<u16>(t.x - 1), static_cast<u16>(t.y - 1), static_cast<u16>(t.x + t.w),
            static_cast<u16>(t.y + t.h));
  }
  InputSoftkey_Display(&gs_Editor, 1);
  InputBox_Display(&b);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}
