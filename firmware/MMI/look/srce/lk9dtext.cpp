// Display texts and the variable colours (see lk9dtext.h).
#include "lk9dtext.h"

#include <cstring>
#include "basictypes.h"

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk2edit.h"
#include "lk2utim.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "rtkgener.h"

u16 ScrollBackBoxColor = 0x8410, ScrollBackMainColor = 0xE71C, ScrollBackShadowColor = 0xC618;
u8 fScreenID[LK_NB_SLIDING_STRIP];

namespace {

constexpr u16 K_TEXT_MAX = 0xFFFE;  // the longest text a pool copy holds
constexpr u32 K_USER_TIMER_LIMIT = 0x01000000;

// A layout row: area, text and background colours (variable codes or RGB565),
// frame, scroll type, font size code, alignment and wrap.
constexpr t_DspTextExtInfo Row(u16 x, u16 y, u16 w, u16 h, u16 txt, u16 bg, u8 frame, u8 scroll, u16 font, u16 align,
                               u16 wrap) {
  t_DspTextExtInfo r{};
  r.TotalPos.x = x, r.TotalPos.y = y, r.TotalPos.w = w, r.TotalPos.h = h;
  r.DspTarget = 0;
  r.TXT_Color = txt, r.BG_Color = bg;
  r.FrameStyle = frame, r.ScrollType = scroll;
  r.TextStyle.fontsize = font, r.TextStyle.align = align, r.TextStyle.wrap = wrap;
  return r;
}
constexpr u16 TBW = VAR_COLOR_TEXT_BLACK_WHITE, REP = VAR_COLOR_REPORT, PBM = VAR_COLOR_PB_MAIN,
              LA = VAR_COLOR_LIST_ACTIVE, MTC = VAR_COLOR_MENU_TEXT_COLOR, OC12 = VAR_COLOR_ORG_COLOR12,
              RVB = VAR_COLOR_PB_RECORD_VIEW_BG;

// The layouts that on the light skin take the row after theirs, ended by 40.
constexpr u8 PatternDspTextExtInfo[] = {28, 34, 5, 1, 37, DT_EXTINFO_MAX};

// The scroll bar: the back box in the scroll-back colours, the thumb over the
// displayed lines' share of the text.
void DrawScrollbar(const t_Position_t& p, const kdxScrollbar_t& sb) {
  if (p.w == 0 || p.h == 0) return;
  FillBoxColorInvalid(static_cast<s16>(p.x), static_cast<s16>(p.y), static_cast<s16>(p.w), static_cast<s16>(p.h),
                      ScrollBackMainColor);
  u16 th = p.h, ty = p.y;
  if (sb.Total > sb.nbDsp && sb.Total != 0) {
    th = static_cast<u16>(u32{p.h} * sb.nbDsp / sb.Total);
    if (th < 4) th = p.h < 4 ? p.h : 4;
    const u16 first = sb.FirstDsp < sb.Total - sb.nbDsp ? sb.FirstDsp : static_cast<u16>(sb.Total - sb.nbDsp);
    ty = static_cast<u16>(p.y + static_cast<u32>(p.h - th) * first / (sb.Total - sb.nbDsp));
  }
  FillBoxColorInvalid(static_cast<s16>(p.x), static_cast<s16>(ty), static_cast<s16>(p.w), static_cast<s16>(th),
                      ScrollBarMainColor);
}

void Fill(const t_Position_t& p, u16 c) {
  FillBoxColorInvalid(static_cast<s16>(p.x), static_cast<s16>(p.y), static_cast<s16>(p.w), static_cast<s16>(p.h), c);
}

void Display(t_DspText* dt, bool fills) {
  if (dt == nullptr) return;
  t_DspTextExtInfo& e = dt->DspTextExtInfo;
  const bool shown = e.DspTarget == 0;
  if (dt->stObj[2] != 0) {
    if (shown) {
      if (fills) Fill(e.TotalPos, e.BG_Color);
      DspFrame(e.TotalPos, e.FrameStyle);
    }
    dt->stObj[2] = 0;
  }
  if (dt->stObj[0] != 0) {
    if (shown) {
      if (fills) Fill(dt->TextPos, e.BG_Color);
      kdxDisplayText(&dt->TextPos, &e.TextStyle, &dt->Text, e.TXT_Color, 0);
    }
    dt->stObj[0] = 0;
  }
  if (dt->stObj[1] != 0) {
    if (shown && dt->Scrollbar.Type != 0) DrawScrollbar(dt->ScrollbarPos, dt->Scrollbar);
    dt->stObj[1] = 0;
  }
}

void StopMoveTimer(t_DspText* dt) {
  if (dt->TxtTimerID == 0 || dt->TxtTimerID >= K_USER_TIMER_LIMIT) return;
  lk2_StopTimer(dt->TxtTimerID);
  lk2_EndTimer(dt->TxtTimerID);
  dt->TxtTimerID = 0;
}

void TextDisplay(u16 x, u16 y, u16 w, u16 h, u8 target, t_DspText* dt, u8 index, const char* text, u8 invalid,
                 bool fills) {
  if (dt == nullptr) return;
  lk_SetDspText(dt, index, text);
  t_DspTextExtInfo& e = dt->DspTextExtInfo;
  e.TotalPos.x = x, e.TotalPos.y = y, e.TotalPos.w = w, e.TotalPos.h = h;
  e.DspTarget = target;
  MakeDspTextComData(dt);
  dt->stObj[0] = dt->stObj[1] = dt->stObj[2] = 1;
  Display(dt, fills);
  if (invalid != 0 && target == 0)
    lk4_9LcdInvalidate(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h), 0, 0);
}
}  // namespace

t_DspTextExtInfo ga_DspTextExtInfoTable[DT_EXTINFO_MAX] = {
    Row(0, 21, 128, 90, TBW, REP, 0, 1, 3, 0x100, 2),                                          // 0 NORMAL
    Row(0, 38, 128, 73, 0xFFFF, 0x0000, 1, 1, 3, 0x100, 2),                                    // 1 CLASS0
    Row(0, 38, 128, 73, 0x0000, 0xFFFF, 1, 1, 3, 0x100, 2),                                    // 2 CLASS0_2
    Row(0, 20, 128, 90, 0x0000, PBM, 1, 2, 3, 0x100, 2),                                       // 3 USSD
    Row(0, 20, 128, 90, 0x0000, PBM, 1, 2, 3, 0x100, 2),                                       // 4 USSD_NOTIFY
    Row(0, 21, 128, 90, 0xFFFF, 0x2965, 1, 1, 3, 0x100, 2),                                    // 5 CBMSG
    Row(0, 21, 128, 90, 0x0000, 0xFFFF, 1, 1, 3, 0x100, 2),                                    // 6 CBMSG_WHITE
    Row(0, 34, 128, 106, 0xFFFF, 0x2965, 1, 1, 3, 0x100, 2),                                   // 7 two-line title
    Row(0, 0, 128, 111, 0x0000, PBM, 1, 1, 3, 0x100, 2),                                       // 8 SAT_DISP_TXT
    Row(0, 0, 128, 140, 0x0000, PBM, 1, 1, 3, 0x100, 2),                                       // 9 SAT_INPUT_TXT
    Row(0, 0, 128, 128, 0x0000, PBM, 1, 1, 3, 0x201, 2),                                       // 10 SAT_NOTIF_TXT
    Row(4, 67, 120, 64, 0x0000, PBM, 0, 1, 3, 0x100, 1),                                       // 11 EMAIL
    Row(0, 0, 0, 0, VAR_COLOR_LIST_ACTIVE_FONT, LA, 0, 0, 3, 0x200, 0x801),                    // 12 PBNAME_SEARCH
    Row(0, 0, 0, 0, VAR_COLOR_LIST_NORMAL_FONT, VAR_COLOR_PB_NUMDISP, 0, 0, 3, 0x201, 0x801),  // 13
    Row(5, 93, 118, 14, 0x0000, RVB, 0, 0, 2, 0x101, 0x801),                                   // 14 ALERT
    Row(5, 77, 118, 16, 0x0000, VAR_COLOR_ORG_MEMO_MAIN, 0, 0, 3, 0x101, 0x801),               // 15 PB_TEXT
    Row(5, 77, 118, 16, 0x0000, VAR_COLOR_PB_VIEW_TYPE_NAME, 0, 0, 3, 0x101, 0x801),           // 16 PB_TEXT2
    Row(5, 29, 118, 16, 0x0000, PBM, 0, 0, 3, 0x101, 0x801),                                   // 17 GROUP_VIEW
    Row(23, 22, 96, 16, TBW, LA, 0, 0, 3, 0x100, 0x801),                                       // 18 PB_ME_TYPE1
    Row(23, 42, 96, 16, TBW, LA, 0, 0, 3, 0x100, 0x801),                                       // 19 PB_ME_TYPE2
    Row(23, 62, 96, 16, TBW, LA, 0, 0, 3, 0x100, 0x801),                                       // 20 PB_ME_TYPE3
    Row(23, 82, 96, 16, TBW, LA, 0, 0, 3, 0x100, 0x801),                                       // 21 PB_ME_TYPE4
    Row(23, 102, 96, 16, TBW, LA, 0, 0, 3, 0x100, 0x801),                                      // 22 PB_ME_TYPE5
    Row(5, 90, 96, 16, TBW, LA, 0, 0, 3, 0x100, 0x801),                                        // 23 PB_ME_TYPE6
    Row(4, 22, 120, 16, 0x0000, 0xFFFF, 0, 0, 3, 0x101, 0x801),                                // 24 TYPE_PAGE_VIEW
    Row(0, 0, 0, 0, 0x0000, 0xFFFF, 0, 0, 3, 0x201, 0x801),                                    // 25 SMS_SENDING_NAME
    Row(0, 0, 0, 0, 0x8410, OC12, 0, 0, 1, 0x201, 0x801),                                      // 26 ORG_MEMO_SLIDING
    Row(0, 0, 0, 0, 0x8410, OC12, 0, 1, 3, 0x200, 2),                                          // 27 ORG_MEMO
    Row(0, 0, 0, 0, 0x8410, 0x2965, 0, 1, 3, 0x200, 2),                                        // 28 ORG_MEMO_PATTERN1
    Row(0, 0, 0, 0, 0x0000, 0xFDEA, 0, 1, 3, 0x200, 2),                                        // 29 ORG_MEMO_PATTERN2
    Row(0, 21, 128, 120, 0x0000, 0xFFFF, 0, 0, 3, 0x201, 2),                                   // 30 MIDDLE_CENTER
    Row(5, 110, 118, 16, MTC, VAR_COLOR_LIST_NORMAL, 0, 0, 2, 0x102, 0x801),                   // 31 MBOX_SLIDING
    Row(0, 0, 0, 0, 0xFFFF, LA, 0, 0, 3, 0x100, 0x801),                                        // 32 MBOX_SLIDING2
    Row(5, 110, 118, 16, MTC, VAR_COLOR_LIST_NORMAL, 0, 0, 2, 0x102, 0x801),                   // 33 MBOX_SLIDING3
    Row(0, 0, 0, 0, 0xFFFF, REP, 0, 1, 3, 0x201, 2),                                           // 34 POPUP_SCROLL
    Row(0, 0, 0, 0, 0x0000, REP, 0, 1, 3, 0x201, 2),                                           // 35 POPUP_SCROLL2
    Row(5, 65, 116, 39, 0x0000, RVB, 0, 1, 3, 0x100, 1),                                       // 36 PB_EMAIL_MEMO_TEXT
    Row(0, 21, 128, 90, 0xFFFF, 0x0000, 1, 1, 3, 0x100, 2),                                    // 37 MOBILE_TRACKER
    Row(0, 21, 128, 90, 0x0000, 0xFFFF, 1, 1, 3, 0x100, 2),                                    // 38 MOBILE_TRACKER2
    Row(0, 0, 0, 0, MTC, REP, 0, 0, 1, 0x100, 0x801),                                          // 39 ONE_LINE_SLIDE
};

u16 lk_GetGlobalColor(u16 vp_Code) {
  switch (vp_Code) {
    case VAR_COLOR_TITLE:
      return TitleColor;
    case VAR_COLOR_TITLE_BOTTOM_LINE:
      return TitleBottomLineColor;
    case VAR_COLOR_SOFTKEY:
      return SoftColor;
    case VAR_COLOR_LIST_NORMAL:
      return ListNormalColor;
    case VAR_COLOR_LIST_ACTIVE:
      return ListActiveColor;
    case VAR_COLOR_LIST_ONELINE:
      return ListOneLineColor;
    case VAR_COLOR_LIST_ACTIVE_FONT:
      return 0xFFFF;
    case VAR_COLOR_LIST_NORMAL_FONT:
      return 0x0000;
    case VAR_COLOR_VALUE_LINE:
      return ValueLineColor;
    case VAR_COLOR_VALUE_MAIN:
      return ValueMainColor;
    case VAR_COLOR_VALUE_SHADOW:
      return ValueShadowColor;
    case VAR_COLOR_SCROLLBACK_BOX:
      return ScrollBackBoxColor;
    case VAR_COLOR_SCROLLBACK_MAIN:
      return ScrollBackMainColor;
    case VAR_COLOR_SCROLLBACK_SHADOW:
      return ScrollBackShadowColor;
    case VAR_COLOR_SCROLLBAR_BOX:
      return ScrollBarBoxColor;
    case VAR_COLOR_SCROLLBAR_MAIN:
      return ScrollBarMainColor;
    case VAR_COLOR_SCROLLBAR_SHADOW:
      return ScrollBarShadowColor;
    case VAR_COLOR_REPORT:
      return ReportColor;
    case VAR_COLOR_REPORT_TITLE:
      return ReportTitleColor;
    case VAR_COLOR_PB_MAIN:
    case VAR_COLOR_PB_NUMDISP:
      return PB_NumDispColor;
    case VAR_COLOR_PB_SHADOW1:
      return PB_Shadow1Color;
    case VAR_COLOR_PB_SHADOW2:
      return PB_Shadow2Color;
    case VAR_COLOR_PB_HIGHLIGHT:
      return PB_HighlightColor;
    case VAR_COLOR_ORG_MEMO_MAIN:
      return OrgMemoMainColor;
    case VAR_COLOR_ORG_MEMO_LINE:
      return OrgMemoLineColor;
    case VAR_COLOR_ORG_COLOR12:
      return MainBackgroundColor;
    case VAR_COLOR_ORG_MEMO_MLINE:
      return OrgMemoMlineColor;
    case VAR_COLOR_PB_VIEW_TYPE_NAME:
      return 0xFE09;
    case VAR_COLOR_MENU_TEXT_COLOR:
      return 0x8410;
    case VAR_COLOR_MENU_TEXT_COLOR2:
      return 0x6B4D;
    case VAR_COLOR_TEXT_BLACK_WHITE:
      return TextBlackWhite;
    case VAR_COLOR_PB_RECORD_VIEW_BG:
      return LcdPattern != 0 ? 0xFFFF : 0x2965;
    default:
      return OrgColor12;
  }
}

bool IsPatternDspTextExtInfo(u8 vp_Index) {
  for (u8 i : PatternDspTextExtInfo) {
    if (i == DT_EXTINFO_MAX) break;
    if (i == vp_Index) return true;
  }
  return false;
}

void lk_GetDspTextExtInfo(t_DspTextExtInfo* pp_Info, u8 vp_Index) {
  if (pp_Info == nullptr) return;
  if (vp_Index < DT_EXTINFO_MAX) {
    const u8 row = LcdPattern == 1 && IsPatternDspTextExtInfo(vp_Index) ? static_cast<u8>(vp_Index + 1) : vp_Index;
    *pp_Info = ga_DspTextExtInfoTable[row];
  }
  if (pp_Info->BG_Color >= VAR_COLOR_TITLE && pp_Info->BG_Color <= VAR_COLOR_LAST)
    pp_Info->BG_Color = lk_GetGlobalColor(pp_Info->BG_Color);
  if (pp_Info->TXT_Color >= VAR_COLOR_TITLE && pp_Info->TXT_Color <= VAR_COLOR_LAST)
    pp_Info->TXT_Color = lk_GetGlobalColor(pp_Info->TXT_Color);
}

void lk_SetDspText(t_DspText* pp_Dt, u8 vp_Index, const char* pp_Text) {
  if (pp_Dt == nullptr) return;
  if (vp_Index != DT_EXTINFO_USERSETTING) lk_GetDspTextExtInfo(&pp_Dt->DspTextExtInfo, vp_Index);
  if (vp_Index == DT_EXTINFO_USSD) pp_Dt->DspTextExtInfo.ScrollType = 1;
  // The text may come from the network or the SIM: a copy of at most what a
  // pool block holds, never cutting a character in two.
  u32 n = 0;
  if (pp_Text != nullptr)
    while (n < K_TEXT_MAX && pp_Text[n] != '\0') ++n;
  if (pp_Text != nullptr && pp_Text[n] != '\0')
    while (n > 0 && (static_cast<u8>(pp_Text[n]) & 0xC0) == 0x80) --n;
  pp_Dt->SrcData = static_cast<char*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (pp_Dt->SrcData == nullptr) return;
  std::memset(pp_Dt->SrcData, 0, n + 1);
  if (n != 0) std::memcpy(pp_Dt->SrcData, pp_Text, n);
}

u16 kcp_MakeTextObjWithTimer(const t_Position_t* pp_Pos, const t_kdxTextStyle_t* pp_Style, kdxText_t* pp_Text,
                             u16 vp_Back, u16 vp_Colour) {
  if (pp_Text == nullptr || pp_Style == nullptr) return 0;
  const u16 r = kcp_MakeTextObj(pp_Pos, pp_Style, pp_Text);
  if (r == KDX_TEXTWRAP_SHIFT) return r;
  if (r != KDX_TEXTWRAP_SLIDING) return 0;
  for (u8 strip = 0; strip < LK_NB_SLIDING_STRIP; ++strip) {
    if (fScreenID[strip] != 0) continue;
    const u32 f = u32{pp_Style->fontsize} * 4 + pp_Style->fontstyle;
    const u8 font = f < DSC_NB_FONT_ID ? kreFontIdTable[f] : kreFontIdTable[0];
    const u8* s = pp_Text->textinfo.data;
    const u16 len = static_cast<u16>(s != nullptr ? std::strlen(reinterpret_cast<const char*>(s)) : 0);
    lk4_SlidingText(s, len, font, strip, vp_Back, vp_Colour);
    fScreenID[strip] = 1;
    pp_Text->scrollinfo.screenID = strip;
    return r;
  }
  return 0;  // every strip taken: the text stays as it is
}

void MakeDspTextComData(t_DspText* pp_Dt) {
  if (pp_Dt == nullptr) return;
  t_DspText& dt = *pp_Dt;
  const t_DspTextExtInfo& e = dt.DspTextExtInfo;
  const t_Position_t& tp = e.TotalPos;
  const u16 i = e.FrameStyle == 1 ? 2 : 0;
  dt.ScrollbarPos = t_Position_t{};
  if ((e.ScrollType == 1 || e.ScrollType == 2) && tp.w >= 4 + i && tp.h >= 2 * i) {
    dt.ScrollbarPos.x = static_cast<u16>(tp.x + tp.w - 4 - i);
    dt.ScrollbarPos.y = static_cast<u16>(tp.y + i);
    dt.ScrollbarPos.w = 4;
    dt.ScrollbarPos.h = static_cast<u16>(tp.h - 2 * i);
  }
  dt.TextPos = t_Position_t{};
  const u32 inset = u32{dt.ScrollbarPos.w} + 2u * i + 2u;
  dt.TextPos.x = static_cast<u16>(tp.x + i + 2);
  dt.TextPos.y = static_cast<u16>(tp.y + i);
  dt.TextPos.w = static_cast<u16>(tp.w > inset ? tp.w - inset : 0);
  dt.TextPos.h = static_cast<u16>(tp.h > 2 * i ? tp.h - 2 * i : 0);
  // The displayed form of the text (format 0: the text as it is) in a new text object.
  if (dt.Text.textinfo.data != nullptr || dt.Text.textinfo.lines != nullptr) kcp_ReleaseTextObj(&dt.Text);
  const u32 n = dt.SrcData != nullptr ? std::strlen(dt.SrcData) : 0;
  dt.Text.textinfo.data = static_cast<u8*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (dt.Text.textinfo.data != nullptr) {
    if (n != 0) std::memcpy(dt.Text.textinfo.data, dt.SrcData, n);
    dt.Text.textinfo.data[n] = 0;
  }
  const u16 r = kcp_MakeTextObjWithTimer(&dt.TextPos, &e.TextStyle, &dt.Text, e.BG_Color, e.TXT_Color);
  StopMoveTimer(&dt);
  if ((r == KDX_TEXTWRAP_SLIDING || r == KDX_TEXTWRAP_SHIFT) && lk2_IsTimerFree()) {
    dt.TxtTimerID = lk2_GetTimer();
    lk2_StartTimer(dt.TxtTimerID, LK_DSPTEXT_MOVE_MS);
  }
  dt.Scrollbar = kdxScrollbar_t{};
  dt.Scrollbar.Type = e.ScrollType;
  if (e.ScrollType == 1 || e.ScrollType == 2) {
    const kdxTextScrollInfo_t& sc = dt.Text.scrollinfo;
    dt.Scrollbar.Total = dt.Text.textinfo.nb_lines;
    dt.Scrollbar.nbDsp = sc.lines_per_page;
    dt.Scrollbar.Cur = sc.cur_line;
    dt.Scrollbar.FirstDsp = sc.dsp_line;
    if (gs_look.s_me.v_KbdConfig == KBD_NORMAL) lk2_set_keyboard(KBD_DSP_TEXT);
  }
}

void DspText_Display(t_DspText* pp_Dt) { Display(pp_Dt, true); }
void DspText_Display2(t_DspText* pp_Dt) { Display(pp_Dt, false); }

void lk_TextDisplay(u16 x, u16 y, u16 w, u16 h, u8 vp_Target, t_DspText* pp_Dt, u8 vp_Index, const char* pp_Text,
                    u8 vp_Invalid) {
  TextDisplay(x, y, w, h, vp_Target, pp_Dt, vp_Index, pp_Text, vp_Invalid, true);
}
void lk_TextDisplay2(u16 x, u16 y, u16 w, u16 h, u8 vp_Target, t_DspText* pp_Dt, u8 vp_Index, const char* pp_Text,
                     u8 vp_Invalid) {
  TextDisplay(x, y, w, h, vp_Target, pp_Dt, vp_Index, pp_Text, vp_Invalid, false);
}

u16 lk_MoveText(t_DspText* pp_Dt, u8 vp_Key) {
  if (pp_Dt == nullptr) return 0;
  kdxTextScrollInfo_t& sc = pp_Dt->Text.scrollinfo;
  const u16 lines = pp_Dt->Text.textinfo.nb_lines;
  if (vp_Key == LK_KEY_UP && sc.dsp_line > 0) {
    --sc.dsp_line;
  } else if (vp_Key == LK_KEY_DOWN && u32{sc.dsp_line} + sc.lines_per_page < lines) {
    ++sc.dsp_line;
  } else {
    return 0;
  }
  sc.cur_line = sc.dsp_line;
  pp_Dt->Scrollbar.Cur = sc.dsp_line;
  pp_Dt->Scrollbar.FirstDsp = sc.dsp_line;
  return vp_Key;
}

namespace {
// The marks that compose on the character before them (combining diacritics, Thai vowels and tones).
bool ComposesOnBefore(u16 c) {
  return (c >= 0x0300 && c <= 0x036F) || c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}
// The bytes of the character at the text's start with the marks composed on it.
u16 FirstCellBytes(const u8* s, u16 len) {
  u16 code = 0;
  u16 n = static_cast<u16>(UTF8DecodeOneChar(s, &code, len));
  while (n < len) {
    const int k = UTF8DecodeOneChar(s + n, &code, static_cast<u16>(len - n));
    if (!ComposesOnBefore(code)) break;
    n = static_cast<u16>(n + k);
  }
  return n;
}
}  // namespace

void ChangeTextShift(u16 vp_Wrap, kdxText_t* pp_Text) {
  if (pp_Text == nullptr) return;
  kdxTextScrollInfo_t& sc = pp_Text->scrollinfo;
  kdxTextInfo_t& ti = pp_Text->textinfo;
  switch (vp_Wrap & 0xFF00) {
    case KDX_TEXTWRAP_SHIFT: {
      // Only a text its line does not hold moves (the object marks it).
      if (sc.FlagShift == 0 || ti.data == nullptr) return;
      const u16 len = static_cast<u16>(std::strlen(reinterpret_cast<const char*>(ti.data)));
      if (len < 2) return;
      const u16 n = FirstCellBytes(ti.data, len);
      if (n == 0 || n >= len) return;
      u8 first[8];
      if (n > sizeof first) return;
      std::memcpy(first, ti.data, n);
      std::memmove(ti.data, ti.data + n, len - n);
      std::memcpy(ti.data + len - n, first, n);
      return;
    }
    case KDX_TEXTWRAP_TOGGLE:
      if (ti.nb_lines != 0) sc.dsp_line = static_cast<u16>((sc.dsp_line + 1u) % ti.nb_lines);
      return;
    case KDX_TEXTWRAP_SLIDING:
      if (sc.slidingpos >= sc.MaxSlidingWidth)
        sc.slidingpos = static_cast<s16>(-sc.MaxSlidingWidth);
      else
        ++sc.slidingpos;
      return;
    default:
      return;
  }
}

void lk_DspText_TextDestroy(t_DspText* pp_Dt) {
  if (pp_Dt == nullptr) return;
  // A sliding text gives its strip back with the text: otherwise four texts
  // would leave no strip for any later one.
  const kdxTextScrollInfo_t& sc = pp_Dt->Text.scrollinfo;
  if (sc.FlagShift != 0 && (pp_Dt->DspTextExtInfo.TextStyle.wrap & 0xFF00) == KDX_TEXTWRAP_SLIDING &&
      sc.screenID < LK_NB_SLIDING_STRIP)
    fScreenID[sc.screenID] = 0;
  kcp_ReleaseTextObj(&pp_Dt->Text);
  if (pp_Dt->SrcData != nullptr) RtkReleaseMemory(pp_Dt->SrcData);
  pp_Dt->SrcData = nullptr;
  StopMoveTimer(pp_Dt);
}
