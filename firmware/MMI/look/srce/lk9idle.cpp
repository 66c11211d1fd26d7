// The idle screen: the text block in the idle text layer, its soft keys, the
// start-up popups and the network-search display.
#include "lk1appvar.h"
#include "lk9idle.h"

#include <cstdio>
#include <cstring>

#include "dpcpmu.h"
#include "dsc0low.h"
#include "hfd2pro.h"
#include "lk0state.h"
#include "lk9image.h"
#include "kre1draw.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1root.h"
#include "lk1text.h"
#include "lk4disp.h"
#include "lk2edit.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9ind.h"
#include "lk9mcfn.h"
#include "lk9util.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "hfm.h"

const u8 IDLE_TEXT_TOP_POS[23] = {0, 14, 28, 42, 0,  84, 98, 0,  14, 28, 42, 56,
                                  0, 84, 98, 0,  14, 28, 42, 56, 70, 84, 98};
const u8 IDLE_TEXT_BOTTOM_POS[23] = {0, 70, 84, 98, 0,  14, 28, 0,  56, 70, 84, 98,
                                     0, 14, 28, 0,  42, 56, 70, 84, 98, 14, 28};

char ga_TimeString[LK_IDLE_TEXT_SIZE], ga_DateString[LK_IDLE_TEXT_SIZE], ga_PLMNsaver[LK_IDLE_TEXT_SIZE];
u8 BackupSmsCount = 0, BackupMclCount = 0;
u32 IdleScreenFlag = 0, IdleScreenFlag2 = 0;
char Backup_PLMNString[LK_IDLE_TEXT_SIZE];
char ga_FmChannelNemeIdle[LK_FM_NAME_SIZE];
u8 gv_idle_cb_update = 0, MustUpdate_Idle = 0, idle_search_disp = 0;
char ga_ClockDate[LK_CLOCK_DATE_SIZE], ga_ClockDateShort[LK_CLOCK_DATE_SHORT_SIZE];
char ga_ClockTime[2][LK_CLOCK_TIME_SIZE];

namespace {
// Bits of the look's flag words the idle screen reads (lk1root.h).
constexpr u32 FL_IDLE_NEW_CB = FL_CB_NEW, FL_IDLE_MISSED_CALL = FL_MISSED_CALL, FL_IDLE_UNREAD_SMS = FL_NEW_SMS;
constexpr u32 FL2_SIM_MEMORY_FULL = FL2_SIM_FULL, FL2_SMS_MEMORY_FULL = FL2_SMS_FULL;
constexpr u32 FL2_STK_IDLE_TEXT = 1u << 16;  // the toolkit's idle-mode text is present
constexpr u32 kWatchedFlags = FL_IDLE_MISSED_CALL | FL_IDLE_UNREAD_SMS;
constexpr u32 kWatchedFlags2 = FL2_SIM_MEMORY_FULL | FL2_SMS_MEMORY_FULL | FL2_VOICE_MAIL;
constexpr u16 kTextSearching = 744, kIdleSearchTicks = 217, kIdleWakeTicks = 217, kWakeTicks = 163,
              kClosedWakeTicks = 326;
constexpr u8 kSleepWaking = 44;
constexpr u8 kIdleTextLayer = 3, kInfoLineSize = 110;
constexpr u16 kGreetingBlock = 0x0F09, kGreetingChars = 32;

const char* Text(u16 vp_Label) { return reinterpret_cast<const char*>(lk_get_text(vp_Label)); }

// The unread messages; a flag whose count fell to 0 is cleared.
u16 get_sms_total_toread() {
  const u16 n = lka_sms2_46GetNumOfToReadMsg();
  if (n == 0) gs_look.v_flag &= ~FL_IDLE_UNREAD_SMS;
  if (gv_MclCount == 0) gs_look.v_flag &= ~FL_IDLE_MISSED_CALL;
  return n;
}

struct InfoLines {
  char line[2][kInfoLineSize];
  u8 count = 0;
  bool Full() const { return count >= 2; }
  void Add(const char* pp_Text) {
    if (Full()) return;
    lk_CopyTextCut(line[count++], pp_Text, kInfoLineSize);
  }
};

InfoLines BuildInfoLines(u16 vp_ToRead, u16 vp_Waiting) {
  InfoLines l{};
  char b[kInfoLineSize];
  if ((gs_look.v_flag & FL_IDLE_MISSED_CALL) != 0) {
    std::snprintf(b, sizeof b, "%u %s", unsigned{gv_MclCount}, Text(gv_MclCount == 1 ? 691 : 692));
    l.Add(b);
  }
  if ((gs_look.v_flag2 & FL2_VOICE_MAIL) != 0) {
    if (vp_Waiting != 0)
      std::snprintf(b, sizeof b, "%u %s", unsigned{vp_Waiting}, Text(1436));
    else
      std::snprintf(b, sizeof b, "%s", Text(1436));
    l.Add(b);
  }
  if ((gs_look.v_flag2 & FL2_SMS_MEMORY_FULL) != 0) l.Add(Text(1295));
  if ((gs_look.v_flag2 & FL2_SIM_MEMORY_FULL) != 0) l.Add(Text(2561));
  if ((gs_look.v_flag & FL_IDLE_UNREAD_SMS) != 0) {
    std::snprintf(b, sizeof b, "%u %s", unsigned{vp_ToRead}, Text(vp_ToRead == 1 ? 696 : 697));
    l.Add(b);
  }
  if (l.count == 0 && gv_FmPower_onoff == 1) {
    // The radio's channel: the stored channel's name (a stored channel without a name shows its
    // frequency), else the saved frequency, or the band's start with none.
    const u8 k = gv_FmLastSaveIndex;
    const bool stored = k < LK_FM_CHANNELS && ga_fm_channel[k] != 0;
    const char* name = k < LK_FM_CHANNELS ? ga_FmChannelName[k] : "";
    const u8 name_len = k < LK_FM_CHANNELS ? static_cast<u8>(strnlen(name, LK_FM_NAME_SIZE - 1)) : 0;
    if (name_len != 0) {
      std::memcpy(ga_FmChannelNemeIdle, name, name_len);
      ga_FmChannelNemeIdle[name_len] = '\0';
    }
    if (gv_FmLastSaveFreq != 0 && stored && name_len != 0) {
      lk_CopyTextCut(b, ga_FmChannelNemeIdle, sizeof b);
    } else if (gv_FmLastSaveFreq != 0) {
      std::snprintf(b, sizeof b, "%.2fMHz", gv_FmLastSaveFreq / 100.0);
    } else {
      std::snprintf(b, sizeof b, "87.50MHz");
    }
    l.Add(b);
  }
  return l;
}

// Main lines from position `first` of the table, then the information lines at info1 and info2.
void DrawBlock(const u8* pp_T, const char* const* pp_Lines, u8 vp_Count, u8 vp_First, u8 vp_Info,
               const InfoLines& sp_Info) {
  for (u8 i = 0; i < vp_Count; ++i)
    IdleDisplayOneLine(pp_T[vp_First + i], lkv_gv_text_style(), pp_Lines[i], LK_IDLE_TEXT_FONT);
  if (sp_Info.count == 1) {
    IdleDisplayOneLine(pp_T[vp_Info], lkv_gv_text_style(), sp_Info.line[0], LK_IDLE_TEXT_FONT);
  } else if (sp_Info.count == 2) {
    // At the top the first line is the lowest, at the bottom the highest.
    const bool top = pp_T == IDLE_TEXT_TOP_POS;
    IdleDisplayOneLine(pp_T[vp_Info], lkv_gv_text_style(), sp_Info.line[top ? 1 : 0], LK_IDLE_TEXT_FONT);
    IdleDisplayOneLine(pp_T[vp_Info + 1], lkv_gv_text_style(), sp_Info.line[top ? 0 : 1], LK_IDLE_TEXT_FONT);
  }
}

// The remaining call credit, when the SIM has advice of charge and the maximum is not passed.
bool CreditLine(char* pp_Out, u16 vp_Size) {
  pp_Out[0] = '\0';
  if (!lka_aoc1_20AocAvailableInSim() || gv_AcmMaxCost < gv_AcmTotalCost) return false;
  const u32 left = gv_AcmMaxCost - gv_AcmTotalCost;
  char b[LK_IDLE_TEXT_SIZE] = "";
  if (!(lka_aoc1_21PuctValid() && lka_aoc1_19ConvCostToStrWithUnit(left, b)))
    std::snprintf(b, sizeof b, "%lu", static_cast<unsigned long>(left));
  lk_CopyTextCut(pp_Out, b, vp_Size);
  return true;
}

// The SIM toolkit's idle-mode text in its window (2, y, 124, 54) of the idle text layer.
void DrawStkIdleText(s16 vp_Y) {
  if ((gs_look.v_flag2 & FL2_STK_IDLE_TEXT) == 0) return;
  fx_pos = 2, fy_pos = vp_Y, f_width = 124, f_height = 54, f_font = LK_IDLE_TEXT_FONT;
  const u16 n = static_cast<u16>(strnlen(ga_StIdleText, sizeof ga_StIdleText - 1));
  lk4_10WriteWindow(reinterpret_cast<const u8*>(ga_StIdleText), n, static_cast<u16>(lkv_gv_text_style() | 6), 0, 0, 0,
                    kIdleTextLayer);
}

// The cell-broadcast text shown on the idle screen (flag bit 21), cut at a character into the buffer.
bool CbLine(char* pp_Out, u16 vp_Size) {
  pp_Out[0] = '\0';
  if ((gs_look.v_flag & FL_CB_IDLE) == 0) return false;
  const char* cb = lka_cb1_GetReceivedCbMsg();
  lk_CopyTextCut(pp_Out, cb != nullptr ? cb : "", vp_Size);
  return true;
}

void DrawLayout(const u8* pp_T, const InfoLines& sp_Info) {
  const char* op = lkv_ga_PLMNString();
  const char* op2 = lkv_ga_PLMNString2();
  const char* spn = lkv_ga_SpName();
  const char* date = ga_DateString;
  const char* time = ga_TimeString;
  char credit[LK_IDLE_TEXT_SIZE], cb[LK_IDLE_TEXT_SIZE];
  const bool has_credit = CreditLine(credit, sizeof credit);
  // The extra line: the cell-broadcast text in the credit line's place.
  const bool has_cb = CbLine(cb, sizeof cb);
  const bool extra = has_credit || has_cb;
  const char* ex = has_cb ? cb : credit;
  if (!extra && sp_Info.count == 0) {
    const bool top = pp_T == IDLE_TEXT_TOP_POS;
    DrawStkIdleText(top ? (lka_net1_11SpnAvailable() ? 80 : 64) : 16);
  }
  if (gv_RegState != 2) {
    if (has_credit) {
      const char* l[] = {op, date, time, credit};
      DrawBlock(pp_T, l, 4, 8, 13, sp_Info);
    } else {
      const char* l[] = {op, date, time};
      DrawBlock(pp_T, l, 3, 1, 13, sp_Info);
    }
    return;
  }
  switch (lka_net1_12CheckSpnDisplayCondition()) {
    case 3:
      if (extra) {
        const char* l[] = {spn, op, date, time, ex};
        DrawBlock(pp_T, l, 5, 16, 21, sp_Info);
      } else if (op2[0] != '\0') {
        const char* l[] = {spn, op, op2, date, time};
        DrawBlock(pp_T, l, 5, 16, 21, sp_Info);
      } else {
        const char* l[] = {spn, op, date, time};
        DrawBlock(pp_T, l, 4, 8, 13, sp_Info);
      }
      break;
    case 2:
      if (extra && op2[0] != '\0') {
        const char* l[] = {op, op2, date, time, ex};
        DrawBlock(pp_T, l, 5, 16, 21, sp_Info);
      } else if (extra) {
        const char* l[] = {op, date, time, ex};
        DrawBlock(pp_T, l, 4, 8, 13, sp_Info);
      } else if (op2[0] != '\0') {
        const char* l[] = {op, op2, date, time};
        DrawBlock(pp_T, l, 4, 8, 13, sp_Info);
      } else {
        const char* l[] = {op, date, time};
        DrawBlock(pp_T, l, 3, 1, 5, sp_Info);
      }
      break;
    default:
      if (extra) {
        const char* l[] = {spn, date, time, ex};
        DrawBlock(pp_T, l, 4, 8, 13, sp_Info);
      } else {
        const char* l[] = {spn, date, time};
        DrawBlock(pp_T, l, 3, 1, 5, sp_Info);
      }
      break;
  }
}

void DrawMinimal(const InfoLines& sp_Info) {
  const bool named = gv_RegState == 0 || gv_RegState == 1 || gv_RegState == 3;
  IdleDisplayOneLine(16, lkv_gv_text_style(), named ? lkv_ga_PLMNString() : "", LK_IDLE_TEXT_FONT);
  char cb[LK_IDLE_TEXT_SIZE];
  if (CbLine(cb, sizeof cb)) {
    // The cell-broadcast text lowest, the information lines above it.
    IdleDisplayOneLine(98, lkv_gv_text_style(), cb, LK_IDLE_TEXT_FONT);
    if (sp_Info.count == 1) {
      IdleDisplayOneLine(84, lkv_gv_text_style(), sp_Info.line[0], LK_IDLE_TEXT_FONT);
    } else if (sp_Info.count == 2) {
      IdleDisplayOneLine(70, lkv_gv_text_style(), sp_Info.line[0], LK_IDLE_TEXT_FONT);
      IdleDisplayOneLine(84, lkv_gv_text_style(), sp_Info.line[1], LK_IDLE_TEXT_FONT);
    }
    return;
  }
  if (sp_Info.count == 0) {
    char credit[LK_IDLE_TEXT_SIZE];
    if (!CreditLine(credit, sizeof credit)) DrawStkIdleText(32);
  } else if (sp_Info.count == 1) {
    IdleDisplayOneLine(98, lkv_gv_text_style(), sp_Info.line[0], LK_IDLE_TEXT_FONT);
  } else {
    IdleDisplayOneLine(84, lkv_gv_text_style(), sp_Info.line[0], LK_IDLE_TEXT_FONT);
    IdleDisplayOneLine(98, lkv_gv_text_style(), sp_Info.line[1], LK_IDLE_TEXT_FONT);
  }
}
}  // namespace

bool check_low_info() {
  if ((gs_look.v_flag & FL_LOW_BATTERY_REPORTED) == 0) return false;
  if (gv_LowBattery != 0 && gv_BatLevel == 0) return true;
  gs_look.v_flag &= ~FL_LOW_BATTERY_REPORTED;
  gv_LowBattery = 0;
  return false;
}

void lk9_ClockTickTexts() {
  constexpr u8 kStoredFormat = 2;
  char b[LK_DATE_STRING_SIZE];
  lk_GetDateString(b, nullptr, kStoredFormat, D_TYPE_YMDW_02);
  lk_CopyTextCut(ga_ClockDate, b, sizeof ga_ClockDate);
  lk_GetDateString(b, nullptr, kStoredFormat, D_TYPE_MDW);
  lk_CopyTextCut(ga_ClockDateShort, b, sizeof ga_ClockDateShort);
  for (u8 form = 0; form < 2; ++form) {
    char t[LK_TIME_STRING_SIZE];
    lk_GetTimeString(t, nullptr, kStoredFormat, form);
    lk_CopyTextCut(ga_ClockTime[form], t, sizeof ga_ClockTime[form]);
  }
}

void IdleDisplayOneLine(s16 yPos, u16 textStyle, const char* textString, u8 textFont) {
  if (textString == nullptr) return;
  fx_pos = 0, fy_pos = yPos, f_width = 128, f_height = LK_IDLE_LINE_HEIGHT, f_font = textFont;
  lk4_10WriteWindow(reinterpret_cast<const u8*>(textString), static_cast<int>(std::strlen(textString)),
                    static_cast<u16>(textStyle | 5), 0, 0, 0, kIdleTextLayer);
}

void IdleDisplay() {
  const u16 n = (gs_look.v_flag & kWatchedFlags) != 0 ? get_sms_total_toread() : 0;
  const u16 v = (gs_look.v_flag2 & FL2_VOICE_MAIL) != 0 ? lka_sms2_58GetNbMsgWaiting() : 0;
  lk_GetTimeString(ga_TimeString, nullptr, 2, 0);
  lk_GetDateString(ga_DateString, nullptr, 0, 2);

  if (gv_idle_cb_update != 0) {
    gv_idle_cb_update = 0;
  } else if (gv_idle_inout == 0 && idle_search_disp != 1 && (gs_look.v_flag & kWatchedFlags) == IdleScreenFlag &&
             (gs_look.v_flag2 & kWatchedFlags2) == IdleScreenFlag2 && u8(n) == BackupSmsCount &&
             u8(gv_MclCount) == BackupMclCount && PhoneBookStrcmp(lkv_ga_PLMNString(), Backup_PLMNString) == 0) {
    return;  // nothing it shows changed (the clock alone does not redraw)
  }
  if (idle_search_disp == 1) idle_search_start();
  IdleScreenFlag = gs_look.v_flag & kWatchedFlags;
  IdleScreenFlag2 = gs_look.v_flag2 & kWatchedFlags2;
  BackupSmsCount = static_cast<u8>(n);
  BackupMclCount = static_cast<u8>(gv_MclCount);
  lk_CopyTextCut(Backup_PLMNString, lkv_ga_PLMNString(), sizeof Backup_PLMNString);

  FillBoxColorInvalidArea(kIdleTextLayer, 0, 0, 128, 128, LK_IDLE_KEY_COLOUR);
  const InfoLines info = BuildInfoLines(n, v);
  if (lkv_gv_idletext() == IDLE_TEXT_TOP)
    DrawLayout(IDLE_TEXT_TOP_POS, info);
  else if (lkv_gv_idletext() == IDLE_TEXT_BOTTOM)
    DrawLayout(IDLE_TEXT_BOTTOM_POS, info);
  else if (lkv_gv_idletext() == IDLE_TEXT_OFF)
    DrawMinimal(info);
  gv_idle_inout = 0;
  MustUpdate_Idle = 0;
}

u16 idle_RightSoftKey() {
  const bool missed = (gs_look.v_flag & FL_IDLE_MISSED_CALL) != 0;
  const bool unread = (gs_look.v_flag & FL_IDLE_UNREAD_SMS) != 0;
  const bool voice = (gs_look.v_flag2 & FL2_VOICE_MAIL) != 0;
  const bool cb = (gs_look.v_flag & FL_IDLE_NEW_CB) != 0;
  if (missed) return 146;  // "View"
  if (voice) return 95;    // "Connect"
  if (unread) return cb ? 50 : 146;
  return cb ? 16 : 42;
}

void idle_SK_part() {
  if ((gs_look.v_flag & FL_KEYLOCK) != 0)
    SoftkeyDisplayInvalid(22, 46, 685);  // "Unlock" and nothing
  else
    SoftkeyDisplayInvalid(22, 41, idle_RightSoftKey());
}

// ---- Start-up popups ------------------------------------------------------------------------
void Init_popup_draw(const char* pp_Text) {
  constexpr u8 kBinaryStore = 3;
  constexpr u16 kRefreshMode = 32;
  Reg_Draw_Image(nullptr, kBinaryStore, GreetingMsgIcon, 0, 0, kRefreshMode);  // the greeting picture
  if (pp_Text != nullptr && pp_Text[0] != '\0') {
    char b[LK_IDLE_TEXT_SIZE];
    lk_CopyTextCut(b, pp_Text, sizeof b);
    f_color = 0;
    t_Position_t pos{};
    pos.x = 10, pos.y = 0, pos.w = 108, pos.h = 128;
    t_kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_16;
    style.align = KDX_ALIGN_CENTER | KDX_ALIGN_MIDDLE;
    style.wrap = KDX_TEXTWRAP_WORDWRAP;
    style.Weight = KDX_TEXTWEIGHT_TOP;
    lk_DisplayText(&pos, &style, reinterpret_cast<const u8*>(b));
  }
  lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}

void lk_GetGreetingText(char* pp_Out) {
  if (pp_Out == nullptr) return;
  pp_Out[0] = '\0';
  // 32 UCS-2 characters, high byte first; a 0 or an erased (0xFFFF) character ends it.
  u8 b[LK_IDLE_TEXT_SIZE] = {};
  u16 len = 0;
  if (const u8* p = hfd2_30ReadBlockNameInRamImage(kGreetingBlock)) {
    for (u16 i = 0; i < kGreetingChars; ++i) {
      const u8 hi = p[2 * i], lo = p[2 * i + 1];
      if ((hi == 0 && lo == 0) || (hi == 0xFF && lo == 0xFF)) break;
      b[len++] = hi;
      b[len++] = lo;
    }
  }
  if (len > 0) ConvUCS2UTF8(b, len, sizeof b);
  if (b[0] == 0)
    std::snprintf(pp_Out, LK_IDLE_TEXT_SIZE, "Hello");
  else
    lk_CopyTextCut(pp_Out, reinterpret_cast<const char*>(b), LK_IDLE_TEXT_SIZE);
}

void GreetingDisplay(u8 vp_Show, u8 /*vp_Unused*/) {
  char text[LK_IDLE_TEXT_SIZE];
  lk_GetGreetingText(text);
  if (vp_Show != 0) Init_popup_draw(text);
}
void SPN_Display() { Init_popup_draw(lkv_ga_SpName()); }
void ONS_Display() {
  char b[LK_IDLE_TEXT_SIZE + 12];  // the popup cuts it to its buffer
  std::snprintf(b, sizeof b, "Welcome to\n%s", lkv_ga_OnsName());
  Init_popup_draw(b);
}

// ---- Network search ---------------------------------------------------------------------------
void idle_search_check() {
  if (gv_RegState != 2 && lkv_gv_Count_NoRegi_IND() != 1 && lkv_gv_AutomaticSelectStatus() != 2) {
    idle_search_disp = 1;
    // The idle animation starts again (not only its text block): "Searching" comes with a whole screen.
    if (SaveIdleAnimation == IDLE_ANIMATION) AnimationTimerId = NO_AINMATION;
  }
}

void idle_search_start() {
  const char* searching = Text(kTextSearching);
  if (gv_RegState != 2 && lkv_gv_Count_NoRegi_IND() != 1 && std::strcmp(lkv_ga_PLMNString(), searching) != 0) {
    lk_CopyTextCut(ga_PLMNsaver, lkv_ga_PLMNString(), sizeof ga_PLMNsaver);
    lk_CopyTextCut(lkv_ga_PLMNString(), searching, sizeof lkv_ga_PLMNString());
    lk_StartTimer(TIMER_IDLE_SEARCH, kIdleSearchTicks, 3);
    idle_search_disp = 2;
  } else {
    idle_search_disp = 0;
  }
}

void idle_search_stop() {
  if (idle_search_disp == 2) {
    lk_StopTimer(TIMER_IDLE_SEARCH);
    if (std::strcmp(lkv_ga_PLMNString(), Text(kTextSearching)) == 0)
      lk_CopyTextCut(lkv_ga_PLMNString(), ga_PLMNsaver, sizeof lkv_ga_PLMNString());
  }
  idle_search_disp = 0;
}

// ---- Display wake-up ----------------------------------------------------------------------------
u8 v_LcdUpdate_InLcdOffMode = 0;

bool Check_Now_InLcdOffMode() {
  if (v_din_LcdState != 0 || FolderCloseId != 0) return false;  // the display on, or the folder closed
  v_LcdUpdate_InLcdOffMode = 1;
  lcd_wake_from_lcdoff_to_wakeupsub();
  return true;
}

void lcd_wake_from_lcdoff_to_wakeupsub() {
  if (v_din_LcdState == 0 && FolderCloseId == 0 && v_LcdUpdate_InLcdOffMode != 0) {
    gv_SleepState = kSleepWaking;
    gv_IdleCheck = 0;
    gv_idle_inout = 1;
    lk_StartTimer(TIMER_IDLE, kWakeTicks, 2);  // its expiry switches the display on
  } else if (FolderCloseId != 0 && gv_SleepState != 1 && gv_IdleCheck == 0 && !lka_CheckInCallState() &&
             !CheckInAtCallState()) {
    lk_StartTimer(TIMER_IDLE, kClosedWakeTicks, 4);
  }
  v_LcdUpdate_InLcdOffMode = 0;
}

u8 gv_IdleDrawnAsleep = 0;

void lk9_BeginIdleDrawing() {
  // The clock's minute only: the redraw of any other event (the key that wakes the display among
  // them) goes to the panel as drawn.
  if (s_mes.v_IsTimer || s_mes.v_OperationType != MOBI_CLK_EVENT_IND) return;
  // With the folder open the wake-up's marks are taken; a closed folder hides the display as well.
  const bool open_asleep = Check_Now_InLcdOffMode();
  if (!open_asleep && v_din_LcdState != 0) return;
  lk4_HoldRefresh(true);
  gv_IdleDrawnAsleep = 1;
}
void lk9_EndIdleDrawing() { lk4_HoldRefresh(false); }

void lk9_ShowIdleDrawnAsleep(bool vp_IdleShown) {
  if (gv_IdleDrawnAsleep != 0 && vp_IdleShown) lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
  gv_IdleDrawnAsleep = 0;
}

bool chk_wap_state() { return gs_look.v_State == MMI_STATE_WAP; }
bool chk_oneline_plmn_display(const char* pp_Text) {
  if (pp_Text == nullptr) return true;
  return CountImagLength(reinterpret_cast<const u8*>(pp_Text), static_cast<u16>(std::strlen(pp_Text)),
                         LK_IDLE_TEXT_FONT) <= 128;
}

void LCD_wakeup_folder_closed() {
  if (gv_SleepState != 1) return;
  gv_SleepState = 0;
  gv_IdleCheck = 0;
  lk_StartTimer(TIMER_IDLE, kIdleWakeTicks, 3);
}

// ---- The idle screen's answers to the widgets -----------------------------------------------------
namespace {
// gv_wallpaper: below 8 a picture lies under the bars, 8 none, above 8 an animation; an animation
// this tall reaches under the bars too.
constexpr u8 kWallpaperNone = 8;
constexpr s16 kTallAnimation = 98;
constexpr u8 kEditorNoBars = 26;
// The idle screen is the one shown: no screen script waits (the machine idle, or the idle chain
// drawing the screen; while a routed event runs, the interrupted screen's state counts). The idle
// animation's id alone does not tell it: a screen opened over the idle screen may leave it as it was.
bool IdleScreenShown() {
  if (gs_look.v_InRout) return Vstate_of_SavedContext == MCC_ZERO_S;
  if (gs_look.s_me.v_State == MCC_ZERO_S) return true;
  const t_mcc* p = gs_look.s_me.p_mcc;
  return p >= mcc_lk_idle_screen && p < mcc_lk_idle_screen + LK_IDLE_CHAIN_LENGTH;
}
bool InCallOrAtCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }
}  // namespace

bool Chk_IndicatorBack_state_on() { return gv_fullsize_wallpaper == 1 || lka_Acc_CheckFailureStatus() != 0; }

bool Chk_IndicatorBack_state_off() {
  if (FolderCloseId != 0 && !InCallOrAtCall() && AnimationTimerId != IDLE_ANIMATION_CALENDAR &&
      (gv_wallpaper < kWallpaperNone || (gv_wallpaper > kWallpaperNone && aheight >= kTallAnimation)))
    return true;
  if (CurrentMenu != LK_NO_MENU || AnimIconId != 0 || lk_GetMenuType() != MENU_NONE ||
      Is_callanimation(AnimationTimerId) || InCallOrAtCall() || lka_cal4_4AreAnyCallsPresent() ||
      gs_look.v_State != MMI_STATE_OPERATIONAL || gs_Editor.v_Editor == kEditorNoBars ||
      SaveIdleAnimation != IDLE_ANIMATION || AnimationTimerId == IDLE_ANIMATION_CALENDAR)
    return false;
  if (gv_wallpaper == kWallpaperNone) return false;
  return gv_wallpaper < kWallpaperNone || aheight >= kTallAnimation;
}

bool Chk_SoftBack_state() {
  return gv_wallpaper >= kWallpaperNone && (aheight < kTallAnimation || gv_wallpaper == kWallpaperNone);
}

bool Chk_Idle_state() {
  return CurrentMenu == LK_NO_MENU && AnimationTimerId == IDLE_ANIMATION && IdleScreenShown() &&
         (gv_wallpaper < kWallpaperNone || aheight >= kTallAnimation);
}
