// Popups, reports and confirmations (lk8wid.h).
#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "lk1appvar.h"
#include "dpcpmu.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hmelif.h"
#include "kre1text.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk9art.h"
#include "lk9dtext.h"
#include "lk9image.h"
#include "lk9mcfn.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

// Draws message windows over a darkened screen and, for static reports, a small animated icon with
// text. A popup is built in layers: the surroundings are dimmed, then come the window picture,
// title, soft keys, watermark and text, and last the display is invalidated, so a later layer may
// cover an earlier one. The entry points hold LkDrawGuard while the helpers draw. ReportType
// carries the type of the last report over to DisplaySSReport, DspReportStr holds the text being
// shown, and AnimIconId ties a static report to TIMER_ICON until StopStaticReport clears it.
// LcdPattern selects the colours, 0 being the dark skin.
u8 ReportType;
// The numbered strings take the lines DisplaySSReport reads from the edit buffers, with one byte
// extra for the terminator; DspReportStr receives the composed text that is drawn.
u8 DspReportStr1[LK_REPORT_TEXT_MAX + 1], DspReportStr2[LK_REPORT_TEXT_MAX + 1], DspReportStr3[LK_REPORT_TEXT_MAX + 1],
    DspReportStr[2032];

namespace {
// The part of the screen Dim leaves bright: columns 8 to 119 and rows 14 to 108.
constexpr s16 kWinX = 8, kWinY = 14, kWinW = 112, kWinH = 95;
constexpr u8 kRopPopup = KRE_ROP_COPY2;
constexpr u8 kFontKeys = 4;
constexpr u16 kKeyColour = 0x4A49;
constexpr u16 kConfirmScrollLines = 5;  // a question of this many lines scrolls

u16 Len(const u8* s) { return s ? static_cast<u16>(std::strlen(reinterpret_cast<const char*>(s))) : 0; }
bool Empty(const u8* s) { return !s || !s[0]; }
// A null on either side counts as different, so a missing label never matches.
bool Same(const u8* a, const u8* b) {
  return a && b && std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0;
}
// Writes up to n + 1 bytes, terminator included, so dst must be one byte larger than n. A null
// source gives an empty string.
void Copy(u8* dst, const u8* src, u16 n) {
  u16 i = 0;
  for (; src && i < n && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}
// Appends at most n bytes of src to the text of dst (of `cap` bytes in all).
void Append(u8* dst, u16 cap, const u8* src, u16 n) {
  // Starts at the terminator already in dst, which must therefore hold a valid string. With cap 8
  // and "abcde" in dst, two more bytes fit at 5 and 6 and the terminator goes to 7.
  u16 at = Len(dst);
  for (u16 i = 0; src && i < n && src[i] && at + 1 < cap; ++i) dst[at++] = src[i];
  dst[at] = 0;
}

// The picture at its table position.
void Picture(u16 id) {
  lk_GetIconInfo(id);
  // Set after lk_GetIconInfo, which loads the shared icon variables, so that this raster operation
  // is the one used for the drawing.
  Irop = kRopPopup;
  lk7_DrawCurrentIcon(0);
}

// The soft-key labels after which an exit position reads "Back": "OK", "Yes", "Save", "Set", "Dial".
bool Confirms(const u8* label) {
  // The texts are compared, not the ids, because the callers hand over finished strings.
  static constexpr u16 kIds[] = {17, 24, 12, 69, 128};
  for (u16 id : kIds)
    if (Same(label, lk_get_sofk(id))) return true;
  return false;
}

t_kdxTextStyle_t MessageStyle() {
  t_kdxTextStyle_t s{};
  s.fontsize = KRE_FONTSIZE_16;
  s.align = KDX_ALIGN_CENTER | KDX_ALIGN_MIDDLE;
  s.wrap = KDX_TEXTWRAP_WORDWRAP;
  return s;
}

t_Position_t Area(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t p{};
  p.x = x, p.y = y, p.w = w, p.h = h;
  return p;
}

void Message(const u8* text, const t_kdxTextStyle_t& style, t_Position_t area) {
  // The text colour goes through the global f_color and so has to be set before lk_DisplayText:
  // black on the light skin, white on the dark one.
  f_color = LcdPattern ? 0x0000 : 0xFFFF;
  lk_DisplayText(&area, &style, text);
}

void Dim() {
  const t_Position_t win = Area(kWinX, kWinY, kWinW, kWinH);
  kdxFoggy(&win, POS_OUTSIDE, FOGGYTYPE_DARK);
}

// The result indexes kLabels in TitleText, so the two must keep the same order. Types without a
// case of their own, such as save or delete, are headed as information.
u8 ReportTitle(u8 type) {
  switch (type) {
    case REPORTTYPE_WARNING:
    case REPORTTYPE_LOW_BATTERY:
      return 0;
    case REPORTTYPE_ERROR:
      return 1;
    default:
      return 2;
  }
}
const u8* TitleText(u8 type) {
  static constexpr u16 kLabels[] = {LK_LABEL_WARNING, LK_LABEL_ERROR, LK_LABEL_INFORMATION};
  return lk_get_text(kLabels[ReportTitle(type)]);
}

// The current screen instruction's third attribute (the label of the report text).
constexpr u16 kLongNumberLabel = 3248;
u16 CurrentTextLabel() {
  const t_mcc* mcc = gs_look.s_me.p_mcc;
  // Without a current instruction the result is 0, which does not match kLongNumberLabel, so the
  // report keeps its normal style.
  return mcc ? mcc->v_attrib3 : 0;
}
}  // namespace

void lk_DrawWatermark_Popup(u8 id) {
  // Report and DrawConfirm call this with their own guard already held, so LkDrawGuard has to
  // allow nesting.
  const LkDrawGuard lock;
  Picture(id);
}

u8 lk8_ReportWatermark(u8 type) {
  u8 base = ICON_POPUP_BACKGROUND_INFO;
  switch (type) {
    case REPORTTYPE_WARNING:
    case REPORTTYPE_LOW_BATTERY:
      base = ICON_POPUP_BACKGROUND_WARNING;
      break;
    case REPORTTYPE_ERROR:
      base = ICON_POPUP_BACKGROUND_ERROR;
      break;
    case REPORTTYPE_LOCKED:
      base = ICON_POPUP_BACKGROUND_LOCKED;
      break;
    case REPORTTYPE_UNLOCKED:
      base = ICON_POPUP_BACKGROUND_UNLOCKED;
      break;
    case REPORTTYPE_CHANGE:
      base = ICON_POPUP_BACKGROUND_CHANGE;
      break;
    default:
      break;
  }
  // The skin type is added to the base id, so the skin variants of a picture must follow its base
  // directly in the icon numbering.
  return static_cast<u8>(base + Get_Skin_type(0));
}

u8 lk8_ConfirmWatermark(u8 type) {
  // Confirm, warning and error have pictures of their own here; any other type takes the
  // information one.
  const u8 base = type == REPORTTYPE_CONFIRM   ? ICON_POPUP_BACKGROUND_QUESTION
                  : type == REPORTTYPE_WARNING ? ICON_POPUP_BACKGROUND_WARNING
                  : type == REPORTTYPE_ERROR   ? ICON_POPUP_BACKGROUND_ERROR
                                               : ICON_POPUP_BACKGROUND_INFO;
  return static_cast<u8>(base + Get_Skin_type(0));
}

void lk_DrawPopup(const u8* p_Title, const u8* pskl, u8 Icon_skl, const u8* pskr, u8 Icon_skr) {
  const LkDrawGuard lock;
  // An exit position has no icon in a popup: on the left it is dropped, on the right it may become
  // a "Back" label.
  if (Icon_skl == SK_EXIT) Icon_skl = 0;
  if (Icon_skr == SK_EXIT) {
    Icon_skr = 0;
    // The left label decides: beside "OK" an exit on the right reads "Back", beside a label that
    // confirms nothing the right text stays as passed, which may be null.
    if (Confirms(pskl)) pskr = lk_get_sofk(LK_SOFK_BACK);
  }
  // The two extra bytes are for the terminator and for the "." that a shortened label gets.
  u8 L[LK_SOFTKEY_LABEL_MAX + 2], R[LK_SOFTKEY_LABEL_MAX + 2];
  Copy(L, pskl, LK_SOFTKEY_LABEL_MAX);
  Copy(R, pskr, LK_SOFTKEY_LABEL_MAX);
  lk_StopTimer(TIMER_ANIMATION);
  gv_idle_inout = 1;
  Dim();
  Picture(PopupIcon);
  if (!Empty(p_Title)) {
    Picture(PopupTitleIcon);
    // Drawn without invalidating, as the callers do that once for the complete popup.
    // Reg_Draw_Title also registers the title, so a restore of the screen can bring it back.
    Reg_Draw_Title(p_Title, TITLE_POPUP, 0);
  }
  // Without keys the strip picture is left out too, and the popup consists of window and title.
  if (!L[0] && !Icon_skl && !R[0] && !Icon_skr) return;
  Picture(PopupSoftIcon);
  const u16 wl = L[0] ? CountImagLength(L, Len(L), 7) : 0, wr = R[0] ? CountImagLength(R, Len(R), 7) : 0;
  // Labels are cut when together they exceed 100 pixels, and then just those wider than 50. With
  // 70 and 40 the sum is 110: the left one is packed to less than 45 pixels plus ".", the right
  // one stays whole. With 60 and 40 neither is touched.
  if (wl + wr > 100) {
    for (u8* s : {L, R}) {
      if (!s[0] || CountImagLength(s, Len(s), 7) <= 50) continue;
      lk_PackedString(s, 45, 7);
      const u16 n = Len(s);
      s[n] = '.', s[n + 1] = 0;
    }
  }
  const bool dark = LcdPattern == 0;
  if (L[0]) {
    lk4_10WriteWindow1(10, 96, 120, 16, kFontKeys, L, Len(L), dark ? 0x91 : 0x01, 0, 0, dark ? 0 : kKeyColour, 0);
  } else if (Icon_skl) {
    lk_GetIconInfo(Icon_skl);
    // Placed after lk_GetIconInfo because the centring needs Iheight: an icon 11 high goes to 96 +
    // 3 = 99.
    Ix_pos = 10, Iy_pos = static_cast<s16>(96 + (17 - Iheight) / 2), Irop = KRE_ROP_INK_WHITE;
    lk7_DrawCurrentIcon(0);
  }
  if (R[0]) {
    // This window ends at column 118 (10 + 108), the same edge the right icon below is aligned to
    // through its width.
    lk4_10WriteWindow1(10, 96, 108, 16, kFontKeys, R, Len(R), dark ? 0x191 : 0x101, 0, 0, dark ? 0 : kKeyColour, 0);
  } else if (Icon_skr) {
    lk_GetIconInfo(Icon_skr);
    Ix_pos = static_cast<s16>(118 - Iwidth), Iy_pos = static_cast<s16>(96 + (17 - Iheight) / 2);
    Irop = KRE_ROP_INK_WHITE;
    lk7_DrawCurrentIcon(0);
  }
}

namespace {
// The report's popup, watermark and text (DisplayReport and DisplayReportMore).
void Report(u8 type, const u8* text, u16 limit, u8 Icon_skr, bool keys) {
  // Kept for DisplaySSReport, which reads it to decide on a "Next" key. The caller must hold the
  // draw guard, since none is taken here.
  ReportType = type;
  lk_DrawPopup(TitleText(type), nullptr, 0, nullptr, keys ? Icon_skr : 0);
  lk_DrawWatermark_Popup(lk8_ReportWatermark(type));
  if (!Empty(text)) {
    // Copy adds a terminator after limit bytes, so limit may be at most sizeof DspReportStr - 1.
    Copy(DspReportStr, text, limit);
    t_kdxTextStyle_t style = MessageStyle();
    // Under this label the text is set in the smaller font and aligned left instead of centred.
    if (CurrentTextLabel() == kLongNumberLabel) {
      style.fontsize = KRE_FONTSIZE_14;
      style.align = KDX_ALIGN_LEFT | KDX_ALIGN_MIDDLE;
    }
    // A number too long for the phonebook: the limit on a second line (label 2584, 40, label 256).
    if (gv_phonenumlong_flag) {
      Append(DspReportStr, sizeof DspReportStr, reinterpret_cast<const u8*>("\n"), 1);
      Append(DspReportStr, sizeof DspReportStr, lk_get_text(LK_LABEL_MAX), LK_REPORT_TEXT_MAX);
      Append(DspReportStr, sizeof DspReportStr, reinterpret_cast<const u8*>(" 40 "), 4);
      Append(DspReportStr, sizeof DspReportStr, lk_get_text(LK_LABEL_LONG_NUMBER_UNIT), LK_REPORT_TEXT_MAX);
      // The flag is used up here, so that the next report does not show the limit line again.
      gv_phonenumlong_flag = 0;
    }
    Message(DspReportStr, style, Area(6, 34, 116, 64));
  }
  lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
}
}  // namespace

void DisplayReport(u8 type, const u8* Str, u8 Icon_skr, u8 dspmode) {
  // Other display modes draw nothing and leave ReportType as it was; lk_DisplayReport still goes
  // on to its sound and backlight in that case.
  if (dspmode != REPORT_DSP_ALL) return;
  const LkDrawGuard lock;
  Report(type, Str, LK_REPORT_TEXT_MAX, Icon_skr, true);
}

void DisplayNotice(u8 /*type*/, const u8* Str) {
  // The type is ignored and ReportType is not changed, so a notice does not affect a later
  // DisplaySSReport.
  const LkDrawGuard lock;
  // A popup without title or keys: the notice picture of the skin and the text below it.
  lk_DrawPopup(nullptr, nullptr, 0, nullptr, 0);
  Reg_Draw_Image(nullptr, LK_NOTICE_STORE, LcdPattern != 0 ? LK_NOTICE_IMAGE_LIGHT : LK_NOTICE_IMAGE_DARK, 0xFFFF, 0,
                 LK_NOTICE_IMAGE_MODE);
  if (!Empty(Str)) {
    Copy(DspReportStr, Str, LK_REPORT_TEXT_MAX);
    // The text area starts at row 73 and is 35 high, which ends it at the lower edge of the bright
    // window.
    Message(DspReportStr, MessageStyle(), Area(10, 73, 108, 35));
  }
  lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
}

void lk_DisplayReport(u8 type, const u8* Str, u8 Icon_skr, u8 dspmode, u8 Melody, u8 BackLight) {
  DisplayReport(type, Str, Icon_skr, dspmode);
  // During a call these tones are suppressed. Low battery is handled separately further down,
  // because it sounds in a call as well, with a message of its own.
  if (Melody == 1 && !(gs_look.v_flag & FL_INCALL)) {
    switch (type) {
      case REPORTTYPE_INFO:
      case REPORTTYPE_SAVE:
      case REPORTTYPE_DELETE:
      case REPORTTYPE_LOCKED:
      case REPORTTYPE_UNLOCKED:
      case REPORTTYPE_CHANGE: {
        u8 level = lkv_keytone_volume();
        // A set gv_call_on_rec lowers this one tone to level 1 and is cleared at once, so the
        // following tone has the normal key volume again.
        if (lkv_gv_call_on_rec()) level = 1, lkv_gv_call_on_rec() = 0;
        hmel1_20SendStartMessageExt(133, level, 4, 0, 0, 1, nullptr);
        break;
      }
      case REPORTTYPE_WARNING:
      case REPORTTYPE_ERROR:
        hmel1_20SendStartMessageExt(134, lkv_keytone_volume(), 4, 0, 0, 1, nullptr);
        break;
      default:
        break;
    }
  }
  if (Melody == 1 && type == REPORTTYPE_LOW_BATTERY) {
    if (gs_look.v_flag & FL_INCALL)
      hmel1_20SendStartMessageExt(90, 2, 2, 0, 0, 1, nullptr);
    else
      hmel1_20SendStartMessageExt(135, lkv_keytone_volume(), 4, 0, 0, 1, nullptr);
  }
  // Comes after the drawing, and a nonzero FolderCloseId prevents it whatever the display state
  // is.
  if (BackLight == 1 && (v_din_LcdState == 0 || v_din_LcdlightOn == 2) && FolderCloseId == 0) lk4_BackLight(0, 0, true);
}

void DisplayReportMore(u8 type, const u8* Str1, const u8* Str2, const u8* Str3, u8 dspmode) {
  if (dspmode != REPORT_DSP_ALL) return;
  const LkDrawGuard lock;
  // Sized for three full texts with a newline each plus one terminator. It has to start zeroed,
  // because Append looks for the end of the existing text.
  u8 text[3 * (LK_REPORT_TEXT_MAX + 1) + 1] = {};
  for (const u8* s : {Str1, Str2, Str3})
    if (!Empty(s)) {
      // Empty or null strings are skipped along with their newline: "A", null, "B" gives "A",
      // newline, "B", newline, without a blank line between.
      Append(text, sizeof text, s, LK_REPORT_TEXT_MAX);
      Append(text, sizeof text, reinterpret_cast<const u8*>("\n"), 1);
    }
  // The joined text may be longer than a single report's maximum, so the limit passed is the
  // capacity of DspReportStr.
  Report(type, text, sizeof DspReportStr - 1, 0, false);
}

void DrawConfirm(u8 reporttype, const u8* str_title, const u8* str_skl, u8 icon_skl, const u8* str_skr, u8 icon_skr,
                 const u8* str_main, u8 invalid) {
  const LkDrawGuard lock;
  lk_DrawPopup(str_title, str_skl, icon_skl, str_skr, icon_skr);
  lk_DrawWatermark_Popup(lk8_ConfirmWatermark(reporttype));
  const t_kdxTextStyle_t style = MessageStyle();
  if (!Empty(str_main)) {
    // Four lines of 16 pixels fill the 64 rows of the text area exactly; from the fifth on the
    // question must scroll.
    if (lk_GetNbTextLines(112, &style, str_main) < kConfirmScrollLines) {
      Message(str_main, style, Area(6, 34, 116, 64));
    } else {
      // A long question is a display text of the screen, over the watermark: the up and down keys
      // scroll it and it comes back with the screen.
      t_DspText* dt = lk6_look_dsptext_register();
      // The registered record is made the current display text and is related to the screen once
      // lk_TextDisplay2 has filled it in. The keyboard is switched last, so that the scroll keys
      // find a text in place.
      gs_DspText = dt;
      lk_TextDisplay2(6, 34, 116, 64, 0, dt, LcdPattern != 0 ? DT_EXTINFO_POPUP_SCROLL2 : DT_EXTINFO_POPUP_SCROLL,
                      reinterpret_cast<const char*>(str_main), 0);
      lk6_dsptext_relate(dt);
      lk2_set_keyboard(KBD_NORMAL_MENU);
    }
  }
  // With invalid 0 the drawing is complete but not yet shown, and the caller has to invalidate.
  if (invalid) lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
}

void Reg_Draw_Confirm(u8 reporttype, const u8* str_title, const u8* str_skl, u8 icon_skl, const u8* str_skr,
                      u8 icon_skr, const u8* str_main, u8 invalid) {
  // Adds nothing of its own: the title is registered inside lk_DrawPopup, and a long question
  // inside DrawConfirm.
  DrawConfirm(reporttype, str_title, str_skl, icon_skl, str_skr, icon_skr, str_main, invalid);
}

void DisplaySSReport() {
  const LkDrawGuard lock;
  Dim();
  // The edit buffers are read by position, three text lines and then the title. The order of these
  // steps decides which string lands where, and the position is left on the fourth buffer.
  lk3_1SetEditBufferPosition(LK3_FIRST);
  Copy(DspReportStr1, reinterpret_cast<const u8*>(lk3_3ReadEditBuffer()), LK_REPORT_TEXT_MAX);
  lk3_1SetEditBufferPosition(LK3_NEXT);
  Copy(DspReportStr2, reinterpret_cast<const u8*>(lk3_3ReadEditBuffer()), LK_REPORT_TEXT_MAX);
  lk3_1SetEditBufferPosition(LK3_NEXT);
  Copy(DspReportStr3, reinterpret_cast<const u8*>(lk3_3ReadEditBuffer()), LK_REPORT_TEXT_MAX);
  lk3_1SetEditBufferPosition(LK3_NEXT);
  u8 title[LK_TITLE_MAX + 1];
  Copy(title, reinterpret_cast<const u8*>(lk3_3ReadEditBuffer()), LK_TITLE_MAX);
  Picture(PopupIcon);
  if (title[0]) {
    Picture(PopupTitleIcon);
    Reg_Draw_Title(title, TITLE_POPUP, 0);
  }
  // Unlike in lk_DrawPopup the key strip is drawn even when no key label follows.
  Picture(PopupSoftIcon);
  lk_DrawWatermark_Popup(static_cast<u8>(ICON_POPUP_BACKGROUND_INFO + Get_Skin_type(0)));
  // ReportType is whatever Report stored last, so "Next" depends on the report shown before this
  // one.
  if (ReportType == REPORTTYPE_SS_STATUS) {
    const u8* next = lk_get_sofk(LK_SOFK_NEXT);
    lk4_10WriteWindow1(10, 96, 108, 16, 7, next, Len(next), 0x1011, 0, 0, 0, 0);
  }
  // Append continues an existing text, so the previous report's text has to be emptied first.
  DspReportStr[0] = 0;
  for (const u8* s : {DspReportStr1, DspReportStr2, DspReportStr3})
    if (s[0]) {
      Append(DspReportStr, sizeof DspReportStr, s, LK_REPORT_TEXT_MAX);
      Append(DspReportStr, sizeof DspReportStr, reinterpret_cast<const u8*>("\n"), 1);
    }
  Message(DspReportStr, MessageStyle(), Area(6, 34, 116, 64));
  lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
}

// ---- Static reports ----------------------------------------------------------------------
u8 AnimIconId;
// The current frame's place, size and bitmap, filled by DisplayAnimIcon and then read by the code
// that draws the frame.
s16 AnimIx_pos, AnimIy_pos, AnimIwidth, AnimIheight;
u16 AnimIsize;
u8 AnimIbit_size, AnimIversion, AnimIrop;
u16 AnimIduration;
const u8* AnimIGraphic;

namespace {
constexpr s16 kFrameW = 14, kFrameH = 15;
// The frames are the drawings of tools/artwork/look_art.py (lk9art.h): a turning wheel, an
// hourglass, then the information, saving and deleting reports' icons.
template <int W, int H>
constexpr const u8* Frame(const lk9_Art<W, H>& p) {
  // The table below gives one size for all frames, so a drawing of another size has to fail at
  // compile time, not be read with the wrong width.
  static_assert(W == kFrameW && H == kFrameH, "a report icon frame is 14 x 15");
  return p.b;
}
const u8* const kFrames[LK_ANIM_ICON_FRAMES] = {
    Frame(lk9art_report_icon_0), Frame(lk9art_report_icon_1),  Frame(lk9art_report_icon_2),
    Frame(lk9art_report_icon_3), Frame(lk9art_report_icon_4),  Frame(lk9art_report_icon_5),
    Frame(lk9art_report_icon_6), Frame(lk9art_report_icon_7),  Frame(lk9art_report_icon_8),
    Frame(lk9art_report_icon_9), Frame(lk9art_report_icon_10), Frame(lk9art_report_icon_11),
    Frame(lk9art_report_icon_12)};
// How long a frame stays, in milliseconds; it is converted to ticks when TIMER_ICON is started.
constexpr u16 kFrameMs = 700;
}  // namespace

// The first frame of each icon id in AnimIconTable: id 3 starts at 7, id 4 at 9 and id 5 at 11.
const u8 AnimIconIndex[LK_ANIM_ICON_IDS] = {0, 0, 5, 7, 9, 11};
#define LK_FRAME(k) \
  { 0, 81, kFrameW, kFrameH, kFrameMs, kFrames[k] }
const AnimIconFrame_t AnimIconTable[LK_ANIM_ICON_FRAMES] = {
    LK_FRAME(0), LK_FRAME(1), LK_FRAME(2), LK_FRAME(3),  LK_FRAME(4),  LK_FRAME(5), LK_FRAME(6),
    LK_FRAME(7), LK_FRAME(8), LK_FRAME(9), LK_FRAME(10), LK_FRAME(11), LK_FRAME(12)};
#undef LK_FRAME

bool DisplayAnimIcon(u8 frame) {
  // The sum is checked against the whole table, not against the end of one icon: id 3 with frame 2
  // would reach entry 9, the first of id 4. The caller has to keep frame within the icon's own
  // range.
  if (AnimIconId >= LK_ANIM_ICON_IDS || AnimIconIndex[AnimIconId] + frame >= LK_ANIM_ICON_FRAMES) return false;
  const AnimIconFrame_t& f = AnimIconTable[AnimIconIndex[AnimIconId] + frame];
  AnimIx_pos = f.x, AnimIy_pos = f.y, AnimIwidth = f.width, AnimIheight = f.height;
  // The size in bytes at two bytes a pixel: 14 x 15 x 2 = 420.
  AnimIsize = static_cast<u16>(f.width * f.height * 2);
  AnimIbit_size = 3, AnimIversion = BITMAP_16BIT_COLOR;
  AnimIrop = AnimIconId >= 3 && AnimIconId <= 6 ? KRE_ROP_SET_ONLY : KRE_ROP_COPY;
  AnimIduration = f.duration;
  AnimIGraphic = f.bitmap;
  // This duration marks a frame without a successor: the timer is stopped, and false tells
  // DisplayStaticReport not to draw.
  if (AnimIduration == 0xFFFF) {
    lk_StopTimer(TIMER_ICON);
    return false;
  }
  return true;
}

void DisplayStaticReport(u8 type, const u8* string) {
  const LkDrawGuard lock;
  // A type without a case keeps the icon id that is already set.
  switch (type) {
    case REPORTTYPE_NONE:
    case REPORTTYPE_INFO:
      AnimIconId = 3;
      break;
    case REPORTTYPE_SAVE:
      AnimIconId = 4;
      break;
    case REPORTTYPE_DELETE:
      AnimIconId = 5;
      break;
    case REPORTTYPE_WARNING:
      AnimIconId = 6;
      break;
    default:
      break;
  }
  // The report's icon starts afresh: no instruction started it, its frames count from 0.
  lk9_ClearAnimIconRecord(AnimIconId);
  AnimIconTimerV = 0;
  s16 height = 0;
  if (DisplayAnimIcon(0)) {
    lk4_8GraphicWindow(0, AnimIx_pos, AnimIy_pos, AnimIwidth, AnimIheight, AnimIsize, AnimIbit_size, AnimIversion,
                       AnimIGraphic, AnimIrop, 0);
    // Started only after a frame has been drawn, for that frame's own duration.
    lk_StartTimer(TIMER_ICON, lk_MsToTicks(AnimIduration), 0);
    height = AnimIheight;
  }
  // The text moves down by the icon's height while its lower edge stays at row 98: with an icon it
  // begins at 54 and is 44 high, without one at 39 and 59 high.
  if (!Empty(string))
    Message(string, MessageStyle(), Area(6, static_cast<u16>(39 + height), 116, static_cast<u16>(59 - height)));
  lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
}

void StartStaticReport(u8 type, const u8* string) {
  // DisplayStaticReport starts the timer only if it has a frame to draw, so a timer left from the
  // previous report must be stopped here.
  lk_StopTimer(TIMER_ICON);
  DisplayStaticReport(type, string);
}

void StopStaticReport(u8) {
  // Needs the id of the running icon and therefore comes before AnimIconId is zeroed.
  lk9_ClearAnimIconRecord(AnimIconId);
  lk_StopTimer(TIMER_ICON);
  AnimIconId = 0;
}

void DspTimeReport(const u8* v_String, u8 v_Format, u8 v_LcdId) {
  const LkDrawGuard lock;
  constexpr u16 kLine = 17;
  constexpr int kLines = 4;
  // Zeroed, so that unused lines stay empty and are skipped when drawing. Text beyond four lines
  // of 17 bytes is dropped.
  u8 lines[kLines][kLine + 1] = {};
  const u16 n = Len(v_String);
  u16 at = 0;
  for (int l = 0; l < kLines && at < n; ++l) {
    if (v_Format == 2)
      while (at < n && v_String[at] == ' ') ++at;  // no blank at a line start
    // In format 2 "Call duration 00:12:34" breaks after "Call duration " and continues with
    // "00:12:34". In another format the first line is simply the first 17 bytes, "Call duration
    // 00:".
    u16 take = static_cast<u16>(n - at < kLine ? n - at : kLine);
    if (v_Format == 2 && at + take < n) {
      // The line ends at the last blank that fits.
      u16 cut = take;
      while (cut > 0 && v_String[at + cut] != ' ' && v_String[at + cut - 1] != ' ') --cut;
      // A cut of 0 means no blank was found, so a word longer than the line is split at 17 bytes.
      if (cut > 0) take = cut;
    }
    std::memcpy(lines[l], v_String + at, take);
    lines[l][take] = 0;
    at = static_cast<u16>(at + take);
  }
  lk_GetIconInfo(ICON_REPORT);
  // Overrides the position lk_GetIconInfo loaded, so the picture shares its corner with the text
  // lines and the frame.
  Ix_pos = 13, Iy_pos = 16;
  lk7_DrawCurrentIcon(0);
  for (int l = 0; l < kLines; ++l)
    if (lines[l][0])
      lk4_10WriteWindow1(13, static_cast<s16>(16 + 16 * l), 104, 16, 7, lines[l], Len(lines[l]), 0x85, 0, 0, 0,
                         v_LcdId);
  // The frame is 66 high and encloses the four text lines, which take 64 rows from row 16.
  DrawBoxInvalidColor(13, 16, 104, 66, 2, DSC_BLACK);
  lk4_9LcdInvalidate(13, 16, 107, 69, 0, 0);
}
