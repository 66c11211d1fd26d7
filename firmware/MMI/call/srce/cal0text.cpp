// The texts of the call screens: the call labels (with the held call's id beside the active one,
// "Multiparty"), the cut of a long label at a character, the line marker of the alternate line
// service, the scrolling of lines wider than their place, the caller lines and the in-call option
// menu built from callMenuTable.
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "cal0if.h"
#include "cal_priv.h"
#include "call.h"
#include "din3def.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "Unicode.h"

char ga_Call_ShiftName[CAL_SHIFT_SIZE], ga_Call_ShiftNumber[CAL_SHIFT_SIZE];
char ga_Call_SubName[CAL_SUB_SIZE], ga_Call_SubNumber[CAL_SUB_SIZE], ga_Call_SubShiftName[CAL_SUB_SIZE],
    ga_Call_SubShiftNumber[CAL_SUB_SIZE], ga_Call_SubShiftNumber_Temp[CAL_SUB_SIZE];
t_LookList* gp_CalOptionMenu = nullptr;

// The in-call option menu of each call-present code (the remaining positions 0).
const u8 callMenuTable[CAL_MENU_ROWS][CAL_MENU_ITEMS] = {
    // 0 an active call
    {CAL_HOLD_MENU, CAL_WHISPER_MENU, CAL_MUTE_MENU, CAL_NEW_CALL_MENU, CAL_PHONEBOOK_MENU, CAL_MESSAGE_MENU,
     CAL_MUTEKEYS_MENU, CAL_SENDDTMF_MENU, CAL_SIMAT_MENU},
    // 1 a held call
    {CAL_PHONEBOOK_MENU, CAL_MESSAGE_MENU, CAL_END_HELD_MENU, CAL_SIMAT_MENU},
    // 2 an active and a held call
    {CAL_SWAP_MENU, CAL_JOIN_MENU, CAL_WHISPER_MENU, CAL_MUTE_MENU, CAL_MUTEKEYS_MENU, CAL_PHONEBOOK_MENU,
     CAL_SENDDTMF_MENU, CAL_MESSAGE_MENU, CAL_TRANSFER_MENU, CAL_END_HELD_MENU, CAL_SIMAT_MENU},
    // 3, 4 a waiting call beside an active or a held one
    {},
    {},
    // 5 an active, a held and a waiting call
    {CAL_END_ACTIVE_MENU, CAL_END_HELD_MENU},
    // 6 an active multiparty call
    {CAL_HOLD_MENU, CAL_WHISPER_MENU, CAL_MUTE_MENU, CAL_SPLITE_MENU, CAL_NEW_CALL_MENU, CAL_PHONEBOOK_MENU,
     CAL_MESSAGE_MENU, CAL_MUTEKEYS_MENU, CAL_REMOVE_MENU, CAL_SIMAT_MENU},
    // 7 a held multiparty call
    {CAL_PHONEBOOK_MENU, CAL_MESSAGE_MENU, CAL_REMOVE_MENU, CAL_SIMAT_MENU},
    // 8 an active multiparty and a held call
    {CAL_SWAP_MENU, CAL_JOIN_MENU, CAL_WHISPER_MENU, CAL_MUTE_MENU, CAL_MUTEKEYS_MENU, CAL_PHONEBOOK_MENU,
     CAL_SENDDTMF_MENU, CAL_MESSAGE_MENU, CAL_REMOVE_MENU, CAL_END_HELD_MENU, CAL_SIMAT_MENU},
    // 9 an active call and a held multiparty
    {CAL_SWAP_MENU, CAL_JOIN_MENU, CAL_WHISPER_MENU, CAL_MUTE_MENU, CAL_MUTEKEYS_MENU, CAL_PHONEBOOK_MENU,
     CAL_SENDDTMF_MENU, CAL_MESSAGE_MENU, CAL_REMOVE_MENU, CAL_END_MPTY_MENU, CAL_SIMAT_MENU},
    // 10, 11 a waiting call beside a multiparty
    {},
    {},
    // 12 an active multiparty, a held and a waiting call
    {CAL_END_MPTY_MENU, CAL_END_HELD_MENU},
    // 13 an active call, a held multiparty and a waiting call
    {CAL_END_ACTIVE_MENU, CAL_END_MPTY_MENU},
    // 14
    {},
};

namespace {
// The call screens' fonts: labels measured in the 16-point font, lines drawn in font 7.
constexpr u8 kLabelFont = 3, kLineFont = 7;
constexpr u16 kLabelWidth = 120, kCutWidth = 128, kLineWidth = 120, kSubWidth = 96;
constexpr u16 kWhite = 0xFFFF, kBlack = 0x0000;
// The caller lines' places: with a name the name at y 76 and the number at y 94, without one the
// number at y 85; each line a white box 128 by 16 at x 0, its text at x 4, 120 wide.
constexpr s16 kNameY = 76, kNumberY = 94, kAloneY = 85, kLineH = 16, kTextX = 4, kScreenW = 128;
// The text formats of a line: centred when it fits, from its start when it is wider.
constexpr u16 kFormatFits = 4101, kFormatWide = 4097;

// The line markers of the alternate line service, private-use glyphs of the handset's font:
// U+E970 line 1, U+E971 line 2.
constexpr char kMarkLine1[] = "\xEE\xA5\xB0", kMarkLine2[] = "\xEE\xA5\xB1";

const char* Text(u16 vp_Label) { return reinterpret_cast<const char*>(lk_get_text(vp_Label)); }

// The bytes of the first character cell (a base with the marks that join it) of a text.
u16 CellBytes(const char* pp_Text) {
  u16 n = 0;
  FindNextUTF8Combined(reinterpret_cast<const u8*>(pp_Text), &n);
  return n;
}
u16 CellWidth(const char* pp_Cell, u8 vp_Font) {
  UCS2 c = 0;
  UTF8toUCS2_char(&c, reinterpret_cast<const u8*>(pp_Cell));
  return GetImageLength(c, vp_Font);
}

u8 FirstInState(u8 vp_State) {
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id)
    if (ga_CallTrack[id].v_State == vp_State && vp_State != CALL_IDLE_STATE) return id;
  return CALL_NB_RECORDS;
}

// A multiparty's label: "Multiparty" with more than one member, else the single member's.
void MptyLabel(char* pp_Out, std::size_t vp_Size, u8 vp_State) {
  u8 n = 0, one = 0;
  for (u8 id = 1; id < CALL_NB_RECORDS; ++id)
    if (ga_CallTrack[id].v_State == vp_State) {
      ++n;
      one = id;
    }
  if (n > 1) {
    cal_CopyText(pp_Out, vp_Size, Text(CAL_LABEL_MULTIPARTY));
  } else {
    gv_OperCallId = one;
    cal_CopyText(pp_Out, vp_Size, cal_NameOrNumber(one));
  }
}

// The label of the call in a state (Algorithms of the call label).
void Label(char* pp_Out, std::size_t vp_Size, u8 vp_State) {
  pp_Out[0] = '\0';
  if (vp_State == CALL_ONHOLD_STATE) {
    const u8 held = FirstInState(CALL_ONHOLD_STATE);
    if (held < CALL_NB_RECORDS) {
      gv_OperCallId = held;
      cal_CopyText(pp_Out, vp_Size, cal_NameOrNumber(held));
    } else if (cal4_3IsCallInState(CALL_MPTYONHOLD_STATE)) {
      MptyLabel(pp_Out, vp_Size, CALL_MPTYONHOLD_STATE);
    }
    return;
  }
  if (vp_State == CALL_ACTIVE_STATE) {
    if (cal4_3IsCallInState(CALL_MPTYACTIVE_STATE)) {
      MptyLabel(pp_Out, vp_Size, CALL_MPTYACTIVE_STATE);
      return;
    }
    const u8 active = FirstInState(CALL_ACTIVE_STATE);
    if (active >= CALL_NB_RECORDS) return;
    gv_OperCallId = active;
    if (cal4_3IsCallInState(CALL_ONHOLD_STATE) || cal4_3IsCallInState(CALL_MPTYONHOLD_STATE))
      std::snprintf(pp_Out, vp_Size, "%d> %s", active, cal_NameOrNumber(active));
    else
      cal_CopyText(pp_Out, vp_Size, cal_NameOrNumber(active));
    // A name cut by the size must not end inside a character.
    pp_Out[lk8_CharCut(pp_Out, static_cast<u16>(vp_Size - 1))] = '\0';
    return;
  }
  const u8 id = FirstInState(vp_State);
  if (id >= CALL_NB_RECORDS) return;
  gv_OperCallId = id;
  cal_CopyText(pp_Out, vp_Size, cal_NameOrNumber(id));
}

// The rotation needs a line wider than its place; a line with one cell stays.
bool RotateIfWide(char* pp_Line, u16 vp_Width) {
  if (pp_Line[0] == '\0' || cal_TextWidth(pp_Line, kLineFont) <= vp_Width) return false;
  cal_RotateText(pp_Line);
  return true;
}

// One caller line: a white box 128 by 16 at (0, y), the text at x 4, 120 wide, in font 7.
void DrawLine(s16 vp_Y, const char* pp_Text, bool vp_Refresh) {
  FillBoxColor(0, vp_Y, kScreenW, kLineH, kWhite);
  const int len = static_cast<int>(strnlen(pp_Text, CAL_SUB_SIZE));
  const u16 format = cal_TextWidth(pp_Text, kLineFont) <= kLineWidth ? kFormatFits : kFormatWide;
  lk4_10WriteWindow1(kTextX, vp_Y, kLineWidth, kLineH, kLineFont, reinterpret_cast<const u8*>(pp_Text), len, format, 0,
                     0, kBlack, 0);
  if (vp_Refresh) lk4_9LcdInvalidate(0, vp_Y, kScreenW, kLineH, 0, 0);
}

// With two trailing blanks when wider than its place: the scrolled text shows a gap between its
// end and its start.
void WithGap(char* pp_Out, std::size_t vp_Size, const char* pp_Text, u16 vp_Width) {
  cal_CopyText(pp_Out, vp_Size, pp_Text);
  pp_Out[lk8_CharCut(pp_Out, static_cast<u16>(vp_Size - 3))] = '\0';
  if (cal_TextWidth(pp_Out, kLineFont) > vp_Width) std::strcat(pp_Out, "  ");
}
}  // namespace

u16 cal_TextWidth(const char* pp_Text, u8 vp_Font) {
  if (pp_Text == nullptr) return 0;
  u32 w = 0;
  for (const char* p = pp_Text; *p != '\0';) {
    const u16 n = CellBytes(p);
    if (n == 0) break;
    w += CellWidth(p, vp_Font);
    p += n;
  }
  return w > 0xFFFF ? 0xFFFF : static_cast<u16>(w);
}

void cal_RotateText(char* pp_Text) {
  const std::size_t len = std::strlen(pp_Text);
  const u16 n = CellBytes(pp_Text);
  if (n == 0 || n >= len) return;
  char first[CAL_SUB_SIZE];
  if (n > sizeof first) return;
  std::memcpy(first, pp_Text, n);
  std::memmove(pp_Text, pp_Text + n, len - n);
  std::memcpy(pp_Text + len - n, first, n);
}

void cal0_utilCallerNamelongCut(char* pp_Out, std::size_t vp_Size, const char* pp_Text, u16 vp_Width) {
  if (vp_Size == 0) return;
  pp_Out[0] = '\0';
  if (pp_Text == nullptr) return;
  u32 w = 0;
  std::size_t at = 0;
  for (const char* p = pp_Text; *p != '\0';) {
    const u16 n = CellBytes(p);
    if (n == 0) break;
    w += CellWidth(p, kLineFont);
    if (w > vp_Width || at + n >= vp_Size) break;
    std::memcpy(pp_Out + at, p, n);
    at += n;
    p += n;
  }
  pp_Out[at] = '\0';
}

void cal0_8utilDspwithAlsLineInfo(char* pp_Dst, std::size_t vp_Size, const char* pp_Text) {
  if (vp_Size == 0) return;
  pp_Dst[0] = '\0';
  if (pp_Text == nullptr || pp_Text[0] == '\0') return;
  const char* mark = gv_AlsLine_info == 1 ? kMarkLine1 : kMarkLine2;
  const std::size_t m = sizeof kMarkLine1 - 1;
  if (vp_Size <= m) return;
  cal_CopyText(pp_Dst, vp_Size - m, pp_Text);
  pp_Dst[lk8_CharCut(pp_Dst, static_cast<u16>(vp_Size - m - 1))] = '\0';
  std::strcat(pp_Dst, mark);
}

void cal0_6taskCalSetCallDisplay(u8 vp_State) {
  char label[CAL_TEXT_SIZE + 8];
  Label(label, sizeof label, vp_State);
  cal_WriteText(label);
}

void cal0_6taskCalSetCallDisplayLongCut(u8 vp_State) {
  char label[CAL_TEXT_SIZE + 8];
  Label(label, sizeof label, vp_State);
  if (cal_TextWidth(label, kLabelFont) > kLabelWidth) {
    char cut[sizeof label];
    cal0_utilCallerNamelongCut(cut, sizeof cut, label, kCutWidth);
    cal_WriteText(cut);
    return;
  }
  cal_WriteText(label);
}

// The call whose lines the call screen shows: the first in gv_Call_TextShiftCallState.
u8 cal_TextShiftCall() {
  const u8 id = FirstInState(gv_Call_TextShiftCallState);
  return id < CALL_NB_RECORDS ? id : CALL_NB_RECORDS;
}

void cal_BackupBuffers() {
  ga_Call_ShiftName[0] = ga_Call_ShiftNumber[0] = ga_Call_SubName[0] = ga_Call_SubNumber[0] = '\0';
  ga_Call_SubShiftName[0] = ga_Call_SubShiftNumber[0] = ga_Call_SubShiftNumber_Temp[0] = '\0';
  const u8 id = cal_TextShiftCall();
  if (id >= CALL_NB_RECORDS) return;
  const t_CallTrackElement& c = ga_CallTrack[id];
  WithGap(ga_Call_ShiftName, sizeof ga_Call_ShiftName, c.a_CallerName, kLineWidth);
  WithGap(ga_Call_ShiftNumber, sizeof ga_Call_ShiftNumber, c.a_PhoneNumber, kLineWidth);
  cal_CopyText(ga_Call_SubName, c.a_CallerName);
  cal_CopyText(ga_Call_SubNumber, c.a_PhoneNumber);
  if (gv_AlsLine_info != 0) {
    cal0_8utilDspwithAlsLineInfo(ga_Call_SubShiftName, sizeof ga_Call_SubShiftName, c.a_CallerName);
    cal0_8utilDspwithAlsLineInfo(ga_Call_SubShiftNumber_Temp, sizeof ga_Call_SubShiftNumber_Temp, c.a_PhoneNumber);
  } else {
    cal_CopyText(ga_Call_SubShiftName, c.a_CallerName);
    cal_CopyText(ga_Call_SubShiftNumber_Temp, c.a_PhoneNumber);
  }
  WithGap(ga_Call_SubShiftNumber, sizeof ga_Call_SubShiftNumber, ga_Call_SubShiftNumber_Temp, kSubWidth);
}

void cal_DisplayCli() {
  FillBoxColor(0, 74, kScreenW, 37, kWhite);
  if (ga_Call_ShiftName[0] != '\0') {
    DrawLine(kNameY, ga_Call_ShiftName, false);
    DrawLine(kNumberY, ga_Call_ShiftNumber, false);
  } else {
    DrawLine(kAloneY, ga_Call_ShiftNumber, false);
  }
  // The caller lines end the drawing of a call screen: the screen is shown whole.
  lk4_9LcdInvalidate(0, 0, kScreenW, kScreenW, 0, 0);
}

void cal0_7TaskCalShiftText(u8 vp_Flags) {
  if (gv_CallTextShiftTimerStarted == 0) return;
  const u8 s = gv_Call_TextShiftCallState;
  if (s != CALL_MO_SETUP_STATE && s != CALL_MT_ALERT_STATE && s != CALL_WAITING_STATE) return;
  // 1. The sub line: the sub name when there is one, else the sub number.
  bool rotated =
      RotateIfWide(ga_Call_SubShiftName[0] != '\0' ? ga_Call_SubShiftName : ga_Call_SubShiftNumber, kSubWidth);
  // 2. The main lines.
  const bool name = RotateIfWide(ga_Call_ShiftName, kLineWidth);
  const bool number = RotateIfWide(ga_Call_ShiftNumber, kLineWidth);
  rotated = rotated || name || number;
  // 3. The rotated lines drawn again.
  if ((vp_Flags & 1) != 0) {
    const u8 id = cal_TextShiftCall();
    const bool sosBySoftkey =
        id < CALL_NB_RECORDS && s == CALL_MO_SETUP_STATE && ga_CallTrack[id].v_EmergStatus && gv_SOSEntryBySoftkey == 1;
    if (ga_Call_ShiftName[0] != '\0') {
      if (name) DrawLine(sosBySoftkey ? kAloneY : kNameY, ga_Call_ShiftName, true);
      if (number && !sosBySoftkey) DrawLine(kNumberY, ga_Call_ShiftNumber, true);
    } else if (number) {
      DrawLine(kAloneY, ga_Call_ShiftNumber, true);
    }
  }
  // 4. Scrolling goes on while a line still is wider than its place.
  if (rotated)
    lk_StartTimer(TIMER_CALL_TEXT_SHIFT, CAL_SHIFT_TICKS, 0);
  else
    lk_StopTimer(TIMER_CALL_TEXT_SHIFT);
}

// The in-call option menu (a3 the first text label, a4 the items before the toolkit's).
void cal_BuildOptionMenu(u16 vp_FirstLabel, u16 vp_Items) {
  if (gp_CalOptionMenu != nullptr) {
    RtkReleaseMemory(gp_CalOptionMenu);
    gp_CalOptionMenu = nullptr;
  }
  const u8 code = gv_CallPresentCondition;
  if (code >= CAL_MENU_ROWS) return;
  const u8* row = callMenuTable[code];
  u16 n = vp_Items < CAL_MENU_ITEMS ? vp_Items : CAL_MENU_ITEMS;
  const char* title = gs_cal_Neighbours.p_StkMenuTitle;
  const bool withTitle = title != nullptr && title[0] != '\0' && code != 5 && code != 12 && code != 13;
  const char* texts[CAL_MENU_ITEMS + 1];
  for (u16 i = 0; i < n; ++i) {
    switch (row[i]) {
      case CAL_MUTE_MENU:
        texts[i] = Text(gv_Mute != 0 ? CAL_LABEL_UNMUTE : CAL_LABEL_MUTE);
        break;
      case CAL_MUTEKEYS_MENU:
        texts[i] = Text(gv_DtmfSet != 0 ? CAL_LABEL_MUTE_KEYS : CAL_LABEL_SEND_KEYS);
        break;
      case CAL_WHISPER_MENU:
        texts[i] = Text(gv_Whisper != 0 ? CAL_LABEL_WHISPER_OFF : CAL_LABEL_WHISPER_ON);
        break;
      default:
        texts[i] = Text(static_cast<u16>(vp_FirstLabel + i));
        break;
    }
  }
  if (withTitle) texts[n++] = title;
  // One block: the list, its items, then each item's text (a menu text's size at most).
  std::size_t size = sizeof(t_LookList) + n * sizeof(t_LookListItem);
  for (u16 i = 0; i < n; ++i) size += strnlen(texts[i], LK_MENU_TEXT_SIZE - 1) + 1;
  void* block = size <= 0xFFFF ? RtkGetFittingMemoryNoTrap(static_cast<u16>(size)) : nullptr;
  if (block == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, CAL_ERR(0, 38, 1));
    return;
  }
  auto* list = static_cast<t_LookList*>(block);
  auto* items = reinterpret_cast<t_LookListItem*>(list + 1);
  char* text = reinterpret_cast<char*>(items + n);
  for (u16 i = 0; i < n; ++i) {
    const std::size_t k = strnlen(texts[i], LK_MENU_TEXT_SIZE - 1);
    std::memcpy(text, texts[i], k);
    text[lk8_CharCut(text, static_cast<u16>(k))] = '\0';
    items[i] = {0, text};
    text += k + 1;
  }
  *list = {n, 0, items};
  gp_CalOptionMenu = list;
  lk3_9WritePointer(list);
}
