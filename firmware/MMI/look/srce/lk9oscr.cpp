// The organiser's calculator and converter screens and the organiser's picture
// table (lk9org.h): the editor's input box with the calculator's background and
// answer, the converter's unit rows and result box.
#include <cstdio>
#include <cstring>

#include "dsc0bitmap.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk2pres.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9org.h"
#include "lk9art.h"

namespace {
constexpr u8 LK_ORG_PICTURE_BITS = 3, LK_ORG_PICTURE_RAW16 = 6;
// The picture p at (X, Y); the table's size is checked against the picture's.
template <s16 X, s16 Y, s16 W, s16 H>
constexpr IconTable_t OrgPicture(const lk9_Art<W, H>& p) {
  return IconTable_t{X, Y, W, H, lk9_Art<W, H>::kSize, LK_ORG_PICTURE_BITS, LK_ORG_PICTURE_RAW16, p.b, 0xFFFF};
}
}  // namespace

// The calculator's background, its operator marks and point
// mark beside the expression, the alarm screen's weekday band.
const IconTable_t CalculatorTable[LK_NB_ORG_PICTURE] = {
    OrgPicture<0, 21, 128, 90>(lk9art_org_0),  // 0 the calculator's background
    OrgPicture<116, 24, 9, 9>(lk9art_org_1),   // 1 "+" typed
    OrgPicture<116, 24, 9, 9>(lk9art_org_2),   // 2 "-"
    OrgPicture<116, 24, 9, 9>(lk9art_org_3),   // 3 "x"
    OrgPicture<116, 24, 9, 9>(lk9art_org_4),   // 4 "/"
    OrgPicture<116, 24, 9, 9>(lk9art_org_5),   // 5 "("
    OrgPicture<116, 24, 9, 9>(lk9art_org_6),   // 6 ")"
    OrgPicture<116, 24, 9, 9>(lk9art_org_7),   // 7 "="
    OrgPicture<104, 24, 9, 9>(lk9art_org_8),   // 8 the decimal point
    OrgPicture<0, 60, 128, 51>(lk9art_org_9),  // 9 the alarm screen's weekday band
};

void CalculatorDisplayIcon(u8 vp_Index, u8 vp_Rop) {
  if (vp_Index >= LK_NB_ORG_PICTURE) return;
  const IconTable_t& p = CalculatorTable[vp_Index];
  lk4_8GraphicWindow(0, p.x, p.y, p.width, p.height, p.size, p.bit_size, p.version, p.bitmap, vp_Rop, 0);
}

namespace {
constexpr u16 kTextAnswer = 815, kTextFrom = 881, kTextTo = 882;
constexpr u16 kAnswerGrey = 0x8410;
constexpr u8 kFontAnswer = 7, kFontRow = 4, kRopKeyed = 7;
constexpr u16 kAnswerW = 120;
constexpr u32 kSwingTicks = 11;
constexpr u8 kLeftArrow = 31, kRightArrow = 33;  // +1: focused
constexpr u8 kDotKeyIcon = 96, kSignKeyIcon = 97;

void Write(s16 x, s16 y, s16 w, s16 h, u8 font, const char* text, u16 format) {
  fx_pos = x, fy_pos = y, f_width = w, f_height = h, f_font = font;
  lk4_10WriteWindow(reinterpret_cast<const u8*>(text), static_cast<int>(std::strlen(text)), format, 0, 0, 0, 0);
}
t_Position_t Pos(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t p{};
  p.x = x, p.y = y, p.w = w, p.h = h;
  return p;
}
void Icon(u16 vp_Id, s16 x, s16 y) {
  lk_GetIconInfo(vp_Id);
  Ix_pos = x, Iy_pos = y;
  lk7_DrawCurrentIcon(0);
}
bool IsAnswerLabel(const char* pp_Text) {
  return pp_Text != nullptr && std::strcmp(pp_Text, reinterpret_cast<const char*>(lk_get_text(kTextAnswer))) == 0;
}
const char* Text(u16 vp_Label) { return reinterpret_cast<const char*>(lk_get_text(vp_Label)); }
}  // namespace

void DisplayCalculator(const char* /*pp_Expression: the editor's own box*/, const char* pp_Answer) {
  const LkDrawGuard guard;
  InputBox_Display(&gs_Editor.s_InputBox);
  t_Position_t band = Pos(0, 60, 128, 20);
  ClearScreen(&band);
  CalculatorDisplayIcon(0, kRopKeyed);
  const char* answer = pp_Answer != nullptr ? pp_Answer : "";
  const t_Position_t win = Pos(5, 61, kAnswerW, 16);
  lk_StopTimer(TIMER_DISP);
  const u16 width =
      CountImagLength(reinterpret_cast<const u8*>(answer), static_cast<u16>(std::strlen(answer)), kFontAnswer);
  if (width > kAnswerW) {
    // A long answer swings in its window.
    D_SwingPos = win;
    D_SwingWidth = static_cast<u16>(width - kAnswerW);
    D_SwingDirection = 0, D_SwingCount = 0;
    SaveCurListTextImage(answer, kFontAnswer, 6);
    lk_StartTimer(TIMER_DISP, kSwingTicks, 1);
  }
  Write(static_cast<s16>(win.x), static_cast<s16>(win.y), static_cast<s16>(win.w), static_cast<s16>(win.h), kFontAnswer,
        answer, 0x81);
  if (IsAnswerLabel(answer)) ChangeColor(&win, DSC_BLACK, kAnswerGrey);  // the placeholder greyed
  if (DspCalculator.fPoint) CalculatorDisplayIcon(8, 0);
  if (DspCalculator.fOperator && DspCalculator.CurOp < 7)
    CalculatorDisplayIcon(static_cast<u8>(DspCalculator.CurOp + 1), 0);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

void DisplayConversion(const char* /*pp_Amount: the editor's own box*/, const char* pp_Result) {
  const LkDrawGuard guard;
  const DspConversion_t& c = DspConversion;
  const bool light = LcdPattern != 0;
  const u16 row_fmt = light ? 0x85 : 0x1005, focus_fmt = light ? 0x85 : 0x95;
  DisplayTitle(18, static_cast<u16>(LK_TEXT_FIRST_CONVERSION + c.ConversionType), 0, 0);
  InputBox_Display(&gs_Editor.s_InputBox);
  DrawHLine(0, 37, 128, 1, ListOneLineColor, 0);
  // The "From" and "To" rows: band, name, arrows and the unit.
  struct Row {
    u8 focus;
    u16 band_y, text_y, arrow_y, label, unit;
  };
  const Row rows[2] = {{1, 38, 38, 41, kTextFrom, lk_ConversionUnitText(c.ConversionType, c.CurSpin1)},
                       {2, 54, 56, 59, kTextTo, lk_ConversionUnitText(c.ConversionType, c.CurSpin2)}};
  for (const Row& r : rows) {
    const bool focused = c.CurFocus == r.focus;
    FillBoxColorInvalid(0, static_cast<s16>(r.band_y), 128, 16, focused ? OrgColor8 : ListNormalColor);
    const u16 fmt = focused ? focus_fmt : row_fmt;
    Write(0, static_cast<s16>(r.text_y), 50, 14, kFontRow, Text(r.label), fmt);
    Icon(static_cast<u16>(kLeftArrow + (focused ? 1 : 0)), 50, static_cast<s16>(r.arrow_y));
    Icon(static_cast<u16>(kRightArrow + (focused ? 1 : 0)), 112, static_cast<s16>(r.arrow_y));
    Write(56, static_cast<s16>(r.text_y), 56, 14, kFontRow, r.unit != 0 ? Text(r.unit) : "", fmt);
  }
  if (pp_Result != nullptr) {
    t_Position_t box = Pos(0, 70, 128, 22);
    ClearScreen(&box);
    Draw_Box(&box, 1, OrgColor8, 0, 1, 1, 1, 1);
    t_Position_t inner = Pos(1, 71, 126, 20);
    Draw_Box(&inner, 1, ListOneLineColor, 0, 1, 1, 1, 1);
    Write(5, 74, 118, 16, kFontRow, pp_Result, 0x181);
    if (IsAnswerLabel(pp_Result)) ChangeColor(&inner, DSC_BLACK, kAnswerGrey);
    // The key band: the point key, and for temperature the sign key.
    FillBoxColorInvalid(0, 92, 128, 19, ListNormalColor);
    Icon(kDotKeyIcon, 0, 94);
    t_Position_t dot = Pos(23, 94, 16, 16);
    ClearScreen(&dot);
    Draw_Box(&dot, 1, light ? DSC_BLACK : OrgColor9, 0, 1, 1, 1, 1);
    Write(23, 94, 16, 16, kFontAnswer, ".", 0x85);
    if (c.ConversionType == LK_CONVERSION_TEMPERATURE) {
      Icon(kSignKeyIcon, 64, 94);
      t_Position_t sign = Pos(87, 94, 16, 16);
      ClearScreen(&sign);
      Draw_Box(&sign, 1, DSC_BLACK, 0, 1, 1, 1, 1);
      Write(87, 94, 16, 16, kFontAnswer, "\xC2\xB1", 0x85);
    }
  }
  DrawHLine(0, 111, 128, 1, ListOneLineColor, 0);
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}
