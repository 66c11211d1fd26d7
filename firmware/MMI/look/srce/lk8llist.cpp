// Long lists: the application keeps the items and its providers hand out pool
// copies of their names one at a time; the list keeps the page, the current
// item's text and value (with their slide) and the positions each kind of list
// remembers across screens; the message lists' page windows for the phonebook
// look-ups of their names.
#include "lk8llist.h"

#include <algorithm>
#include <cstring>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "lcd.h"
#include "lk1look.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8list.h"
#include "lk8menu.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "rtkgener.h"

// Shows a page of at most five rows over items that stay with the application. lk_PutLongList
// attaches the data and position, lk_SetLongListExtInfo gives the area, lk_SetLongList works out
// the layout, and then lk_LongListMove and lk_DisplayLongList alternate until lk_DestroyLongList.
// LongListType selects the source of names, values and icons and the pair of globals where a move
// stores its position. The current item's text and value are held as pool copies in the list,
// while the other rows' names are fetched during the draw and released at once.
LongList_t DspLongList;
u16 InboxCurrentList, InboxFirstDspList, OutboxCurrentList, OutboxFirstDspList;
u16 gv_ImageListIndex, MboxImageFirstDspList, gv_MboxMelIndex, MboxMelodyFirstDspList;
// CurrentLongList serves the kinds that have no current-item variable of their own, though most of
// those kinds still have a separate first item. lk_GetLongListPtr holds the pairing.
u16 CurrentLongList, MboxVoiceFirstDspList, MMSImageFirstDspList, MMSMelodyFirstDspList, DirMelodyFirstDspList,
    DirMGNMelodyFirstDspList, MMSVoiceFirstDspList, CBFirstDspList;

namespace {
constexpr u8 kFont = 7, kFrameMargin = 2, kIndexWidth = 16;
constexpr u16 kRows = 5, kRowHeight = LK_LIST_ROW_HEIGHT, kValueWidthMax = 256;
constexpr u16 kFmtActive = 0x91, kFmtNormal = 0x1001;
constexpr u8 kRopSetOnly = 7;
constexpr u16 kNoIcon = ICON_LISTINDEX_NONE_16;

// A pool copy of an application's text, at most LK_LONGLIST_TEXT_MAX bytes of it, cut before
// a character that does not fit whole.
char* PoolCopy(const char* pp_Text, std::size_t vp_Max = LK_LONGLIST_TEXT_MAX) {
  if (pp_Text == nullptr || pp_Text[0] == '\0') return nullptr;
  // The byte limit is the smaller of the two maxima, and lk8_CharCut may shorten it further to end
  // on a whole character.
  const std::size_t n = lk8_CharCut(pp_Text, static_cast<u16>(std::min<std::size_t>(vp_Max, LK_LONGLIST_TEXT_MAX)));
  if (n == 0) return nullptr;
  auto* p = static_cast<char*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (p == nullptr) return nullptr;
  std::memcpy(p, pp_Text, n);
  // Just the n text bytes were copied, so the terminator is written separately.
  p[n] = '\0';
  return p;
}
void Release(char*& pp_Text) {
  if (pp_Text != nullptr) RtkReleaseMemory(pp_Text);
  pp_Text = nullptr;
}
u16 Width(const char* s) {
  if (s == nullptr) return 0;
  // Measures at most LK_SLIDING_TEXT_MAX bytes, so the result is the width of what can slide and
  // not of a longer text.
  const u16 n = static_cast<u16>(strnlen(s, LK_SLIDING_TEXT_MAX));
  return n == 0 ? 0 : CountImagLength(reinterpret_cast<const u8*>(s), n, kFont);
}
void Write(s16 x, s16 y, s16 w, const char* s, u16 fmt) {
  if (s == nullptr) return;
  lk4_10WriteWindow1(x, y, w, 16, kFont, reinterpret_cast<const u8*>(s), static_cast<int>(std::strlen(s)), fmt, 0, 0, 0,
                     0);
}
void Icon(u16 id, s16 x, s16 y) {
  // Providers' 0 for "no icon" ends here without drawing.
  if (id == 0 || id >= NB_ICON_INDEX) return;
  lk_GetIconInfo(id);
  Ix_pos = x;
  Iy_pos = y;
  Irop = kRopSetOnly;
  lk7_DrawCurrentIcon(0);
}

// The first item of the page (the current one on it, the page full when the list allows).
void FollowPage(LongList_t& l) {
  const u16 n = l.nbList;
  if (n <= l.nbDspList) {
    l.FirstDspList = 0;
    return;
  }
  if (l.CurList < l.FirstDspList) {
    l.FirstDspList = l.CurList;
  } else if (l.CurList >= l.FirstDspList + l.nbDspList) {
    l.FirstDspList = static_cast<u16>(l.CurList - (l.nbDspList - 1));
  }
  // Pulls back a page that runs past the end: 8 items with a page from 6 become a page from 3,
  // showing 3 to 7.
  if (l.FirstDspList + l.nbDspList > n) l.FirstDspList = static_cast<u16>(n - l.nbDspList);
}
}  // namespace

// ---- The list ----------------------------------------------------------------------------------------

void lk_PutLongList(LongList_t* l, u8 ListType, void* Data, u16 nbList, u16 CurList, u16 FirstDspList) {
  if (l == nullptr) return;
  // Must come before the new type is stored, because the old type decides whether the old data is
  // released. For a LONGLIST_NORMAL_POINTER list, Data must not be the block already held.
  if (l->ListData != nullptr) lk_DestroyLongList(l);
  l->LongListType = ListType;
  l->ListData = Data;
  l->nbList = nbList;
  // An empty list uses 0 here, since nbList - 1 would wrap. For 3 items a CurList of 9 becomes 2.
  const u16 last = nbList == 0 ? 0 : static_cast<u16>(nbList - 1);
  l->CurList = CurList > last ? last : CurList;
  l->FirstDspList = FirstDspList > last ? last : FirstDspList;
}

// Stores the area and styles without laying anything out; lk_SetLongList must follow for them to
// take effect.
void lk_SetLongListExtInfo(LongList_t* l, const t_Position_t* TotalPos, u8 FrameStyle, u8 ScrollbarType) {
  if (l == nullptr || TotalPos == nullptr) return;
  l->TotalPos = *TotalPos;
  l->FrameStyle = FrameStyle;
  l->Scrollbar.Type = ScrollbarType;
}

// Turns TotalPos into the sub-areas, fits the page and loads the current item. Needs the data and
// the area to be in place.
void lk_SetLongList(LongList_t* l) {
  if (l == nullptr) return;
  const t_Position_t& t = l->TotalPos;
  const u16 m = l->FrameStyle == KCP_FRAMESTYLE_BOX ? kFrameMargin : 0;
  l->IndexPos = lk8_Pos(static_cast<s16>(t.x + m), static_cast<s16>(t.y + m), kIndexWidth, kRowHeight);
  // The 20 pixels are the 16 of the index column and 4 for the scroll bar. A boxed area 128 wide
  // leaves 128 - 24 = 104 for the text.
  const u16 w = static_cast<u16>(t.w > 2 * m + 20 ? t.w - (2 * m + 20) : 0);
  const u16 h = static_cast<u16>(t.h > 2 * m ? t.h - 2 * m : 0);
  l->ListPos = lk8_Pos(static_cast<s16>(t.x + m + kIndexWidth), static_cast<s16>(t.y + m), static_cast<s16>(w),
                       static_cast<s16>(h));
  l->ValuePos = lk8_Pos(static_cast<s16>(l->ListPos.x), static_cast<s16>(l->ListPos.y),
                        static_cast<s16>(w > 60 ? w - 20 : (w > 10 ? w - 10 : 0)), kRowHeight);
  l->ScrollbarPos = lk8_Pos(static_cast<s16>(l->ListPos.x + w), static_cast<s16>(t.y + m), 4, static_cast<s16>(h));
  // Set before FollowPage, which measures the page by it.
  l->nbDspList = l->nbList < kRows ? l->nbList : kRows;
  if (l->nbList < kRows) l->FirstDspList = 0;
  FollowPage(*l);
  // Follows the layout because the slide check inside compares the texts with ListPos.w and
  // ValuePos.w.
  lk_SetDspLonglistItem(l);
  l->Scrollbar.Total = l->nbList;
  l->Scrollbar.Cur = l->CurList;
  l->Scrollbar.FirstDsp = l->FirstDspList;
  l->Scrollbar.nbDsp = l->nbDspList;
  l->stObj = LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL | LK_LIST_DRAW_FRAME;
}

// Replaces the two held copies with those of CurList. Pointers obtained earlier from
// lk_GetCurLongListString or lk_GetCurLongListValue are no longer valid after it.
void lk_SetDspLonglistItem(LongList_t* l) {
  if (l == nullptr) return;
  Release(l->DspData);
  Release(l->ValueData);
  l->DspData = lk_GetLongListStrItem(l, l->CurList);
  l->ValueData = lk_GetLongListValueItem(l, l->CurList);
  if (l->DspData != nullptr || l->ValueData != nullptr) lk_SetActiveLongList(l);
}

void lk_SetActiveLongList(LongList_t* l) { lk_SetActiveLongListStyle(l, LK_SLIDE_TEXT_NORMAL); }

// Restarts the slide of the held text and value. vp_TextType affects how the text's image is saved
// and has no part in the value's.
void lk_SetActiveLongListStyle(LongList_t* l, u8 vp_TextType) {
  if (l == nullptr) return;
  // Both timers stop before the counters and images change, so no slide of the former item carries
  // on with the new data.
  lk_StopTimer(TIMER_LIST_TEXT_SLIDING);
  lk_StopTimer(TIMER_LIST_VALUE_SLIDING);
  l->TextSlidingCount = l->TempTextCount = 0;
  l->TextSlidingWidth = 0;
  l->ValueSlidingCount = l->TempValueCount = 0;
  l->ValueSlidingWidth = 0;
  const u16 width = Width(l->DspData);
  if (width > l->ListPos.w) {
    SaveCurListTextImage(l->DspData, kFont, vp_TextType);
    // The distance is the hidden part plus 2 pixels: 150 wide in 104 gives 48.
    l->TextSlidingWidth = static_cast<u16>(width - l->ListPos.w + 2);
    lk_StartTimer(TIMER_LIST_TEXT_SLIDING, 11, 1);
  }
  // A value 300 wide counts as 256, and with ValuePos.w at 84 it slides 256 - 84 + 2 = 174 pixels.
  const u16 value = std::min(Width(l->ValueData), kValueWidthMax);
  if (value > l->ValuePos.w) {
    SaveCurListTextImage(l->ValueData, kFont, 3);
    l->ValueSlidingWidth = static_cast<u16>(value - l->ValuePos.w + 2);
    lk_StartTimer(TIMER_LIST_VALUE_SLIDING, 11, 1);
  }
}

// Repaints the whole list on each call without looking at the bits in stObj, unlike DisplayList,
// and clears them at the end. lk_SetLongList must have set the positions.
void lk_DisplayLongList(LongList_t* l) {
  if (l == nullptr) return;
  const s16 ix = static_cast<s16>(l->IndexPos.x), ly = static_cast<s16>(l->ListPos.y);
  FillBoxColorInvalid(ix, ly, static_cast<s16>(l->IndexPos.w + l->ListPos.w), static_cast<s16>(l->ListPos.h),
                      ListNormalColor);
  for (u16 k = 1; k <= l->ListPos.h / kRowHeight; ++k)
    FillBoxColorInvalid(ix, static_cast<s16>(ly + kRowHeight * k - 1), static_cast<s16>(l->IndexPos.w + l->ListPos.w),
                        1, ListOneLineColor);
  u8 mode = 1;
  for (u16 r = 0; r < l->nbDspList; ++r) {
    const u16 i = static_cast<u16>(l->FirstDspList + r);
    // Ends the page early if fewer items remain than nbDspList promises.
    if (i >= l->nbList) break;
    const s16 y = static_cast<s16>(ly + r * kRowHeight);
    const bool active = i == l->CurList;
    if (active) {
      FillBoxColorInvalid(ix, y, LCD_WIDTH, 17, ListActiveColor);
      FillBoxColorInvalid(ix, static_cast<s16>(y + 17), LCD_WIDTH, 1, ListActiveBottomColor);
      // Remembered for the bubble, which is drawn after the loop so that later rows do not paint
      // over it.
      l->ValuePos.y = static_cast<u16>(y);
      l->TextSlidingPos =
          lk8_Pos(static_cast<s16>(l->ListPos.x), static_cast<s16>(y + 1), static_cast<s16>(l->ListPos.w), 16);
      // The current row uses the copy already held, so no provider is asked for its name.
      Write(static_cast<s16>(l->ListPos.x), static_cast<s16>(y + 1), static_cast<s16>(l->ListPos.w), l->DspData,
            kFmtActive);
    } else {
      char* text = lk_GetLongListStrItem(l, i);
      Write(static_cast<s16>(l->ListPos.x), static_cast<s16>(y + 1), static_cast<s16>(l->ListPos.w), text, kFmtNormal);
      // The copy is ours to release, and doing it per row keeps no more than one such name in the
      // pool at a time.
      Release(text);
    }
    // Drawn after the highlight bar, which starts at the same x and would cover the icon.
    Icon(lk_GetLongListIndexItem(l, i), ix, static_cast<s16>(y + 1));
  }
  if (l->ValueData != nullptr) {
    // The value bubble under the current row, or above it near the list's bottom.
    mode = l->ValuePos.y + l->ValuePos.h + 18 > l->ListPos.y + l->ListPos.h ? 2 : 1;
    std::strncpy(v_DefaultDispText, l->ValueData, LK_VALUE_TEXT_SIZE - 1);
    v_DefaultDispText[LK_VALUE_TEXT_SIZE - 1] = '\0';
    // The bubble is as wide as its text until that reaches ValuePos.w; beyond that the text slides
    // inside it.
    const u16 shown = Width(l->ValueData) < l->ValuePos.w ? Width(l->ValueData) : l->ValuePos.w;
    lk8_DrawValueBubble(static_cast<s16>(mode == 1 ? l->ValuePos.y + l->ValuePos.h - 2 + 1 : l->ValuePos.y - 18),
                        static_cast<s16>(shown < kValueWidthMax ? shown : kValueWidthMax), &l->ValueSlidingPos);
  }
  // Refreshed here because lk_LongListMove changes the position without touching Scrollbar.
  l->Scrollbar.Total = l->nbList;
  l->Scrollbar.nbDsp = l->nbDspList;
  l->Scrollbar.Cur = l->CurList;
  l->Scrollbar.FirstDsp = l->FirstDspList;
  const t_Position_t bar = lk8_Pos(124, static_cast<s16>(l->ScrollbarPos.y), 4, static_cast<s16>(l->ScrollbarPos.h));
  DisplayScrollbar(&bar, &l->Scrollbar);
  DspFrame(l->TotalPos, l->FrameStyle);
  lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
  l->stObj = 0;
}

// Moves one item with wrap-around, reloads the current texts and stores the new position for the
// list's kind. Returns the event, or 0 for an empty list or another event.
u16 lk_LongListMove(LongList_t* l, u16 Event) {
  if (l == nullptr || l->nbList == 0) return 0;
  const u16 n = l->nbList, old = l->CurList;
  if (Event == LK_LIST_EVENT_DOWN) {
    if (l->CurList + 1 >= n) {
      l->CurList = 0;
      l->FirstDspList = 0;
    } else {
      ++l->CurList;
      // The new item becomes the bottom row: with 5 rows, reaching item 5 starts the page at 1.
      if (l->CurList >= l->FirstDspList + l->nbDspList)
        l->FirstDspList = static_cast<u16>(l->CurList - (l->nbDspList - 1));
    }
  } else if (Event == LK_LIST_EVENT_UP) {
    if (l->CurList == 0) {
      l->CurList = static_cast<u16>(n - 1);
      // Wrapping up from the first item of 12 with 5 rows gives a page from 7. A list that fits
      // starts at 0.
      l->FirstDspList = static_cast<u16>(n > l->nbDspList ? n - l->nbDspList : 0);
    } else {
      --l->CurList;
      if (l->CurList < l->FirstDspList) l->FirstDspList = l->CurList;
    }
  } else {
    return 0;
  }
  // A list with one item wraps onto itself, and then neither the texts nor the slide need to start
  // again.
  if (l->CurList != old) {
    lk_SetDspLonglistItem(l);
    u16 *cur = nullptr, *first = nullptr;
    lk_GetLongListPtr(l->LongListType, &cur, &first);
    *cur = l->CurList;
    *first = l->FirstDspList;
  }
  l->stObj = static_cast<u8>(l->stObj | LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL);
  return Event;
}

// The remembered positions stay, so the same kind of list can be reopened where it was left.
void lk_DestroyLongList(LongList_t* l) {
  if (l == nullptr) return;
  Release(l->DspData);
  Release(l->ValueData);
  // The list owns ListData for this one type; for the others it belongs to the application and is
  // just dropped.
  if (l->LongListType == LONGLIST_NORMAL_POINTER && l->ListData != nullptr) RtkReleaseMemory(l->ListData);
  l->ListData = nullptr;
}

// ---- Remembered positions ------------------------------------------------------------------------------

void lk_GetLongListPtr(u8 type, u16** p_CurList, u16** p_FirstList) {
  u16* cur = &CurrentLongList;
  u16* first = &DspLongList.FirstDspList;
  switch (type) {
    case LONGLIST_SMS_INBOX:
    case LONGLIST_SMS_OUTBOX:
      // gv_SmsListType picks the pair, not the type passed in, so it must be set before an SMS
      // list's position is read or stored.
      cur = gv_SmsListType == 0 ? &InboxCurrentList : &OutboxCurrentList;
      first = gv_SmsListType == 0 ? &InboxFirstDspList : &OutboxFirstDspList;
      break;
    case LONGLIST_MBOX_IMAGE:
      cur = &gv_ImageListIndex, first = &MboxImageFirstDspList;
      break;
    case LONGLIST_MBOX_MELODY:
      cur = &gv_MboxMelIndex, first = &MboxMelodyFirstDspList;
      break;
    case LONGLIST_MBOX_VOICE:
      first = &MboxVoiceFirstDspList;
      break;
    case LONGLIST_MMS_IMAGE:
      first = &MMSImageFirstDspList;
      break;
    case LONGLIST_MMS_MELODY:
      first = &MMSMelodyFirstDspList;
      break;
    case LONGLIST_DIR_MELODY:
      first = &DirMelodyFirstDspList;
      break;
    case LONGLIST_DIR_MGN_MELODY:
      first = &DirMGNMelodyFirstDspList;
      break;
    case LONGLIST_MMS_VOICE:
      first = &MMSVoiceFirstDspList;
      break;
    case LONGLIST_CB_CHANNEL:
      first = &CBFirstDspList;
      break;
    default:
      break;
  }
  if (p_CurList != nullptr) *p_CurList = cur;
  if (p_FirstList != nullptr) *p_FirstList = first;
}

// Stores n as both current and first item, so the page may at first run past the end;
// lk_SetLongList then corrects it. With 12 items and n = 10 the page ends up starting at 7.
void lk_SetCurLongList(u8 type, u16 n) {
  if (type >= NB_LONGLIST_TYPE || type == LONGLIST_NORMAL_POINTER) {
    // These types leave the displayed list's page alone.
    CurrentLongList = n;
    return;
  }
  u16 *cur = nullptr, *first = nullptr;
  lk_GetLongListPtr(type, &cur, &first);
  *cur = n;
  *first = n;
}

// The type is ignored: this and the two functions below answer for DspLongList.
u16 lk_GetCurLongList(u8) { return DspLongList.CurList; }
// The string still belongs to the list, so callers must not release it. It is null when the item
// has no text.
const char* lk_GetCurLongListString() { return DspLongList.DspData; }
const char* lk_GetCurLongListValue() { return DspLongList.ValueData; }

// ---- Providers -----------------------------------------------------------------------------------------

char* lk_GetSmsListStr(void* p_Data, u16 Index) { return PoolCopy(lka_sms3_86GetListName(p_Data, Index)); }
char* lk_GetMboxImageListStr(void*, u16 Index) { return PoolCopy(lka_Mbox_GetImageListName(Index)); }
char* lk_GetMboxMelodyListStr(void*, u16 Index) { return PoolCopy(lka_Mbox_GetMelodyListName(Index)); }
char* lk_GetMboxVoiceListStr(void*, u16 Index) { return PoolCopy(lka_Mbox_GetVoiceListName(Index)); }
char* lk_GetDirMelodyListStr(void*, u16 Index) { return PoolCopy(lka_Mbox_GetDirMelodyListName(Index)); }
char* lk_GetDirMGNMelodyListStr(void*, u16 Index) { return PoolCopy(lka_Mbox_GetDirMelodyListName(Index)); }
// A channel's name fills at most its slot of the channel table.
char* lk_GetCBListStr(void*, u16 Index) {
  // The index is checked against the table because a list may be given more entries than there are
  // channels.
  return Index < LK_CB_CHANNELS ? PoolCopy(ga_StrMsgId[Index], LK_CB_CHANNEL_NAME_SIZE) : nullptr;
}

// Fetches the name of one item through the provider for the list's kind. The result belongs to the
// caller; null means no name.
char* lk_GetLongListStrItem(const LongList_t* l, u16 Index) {
  if (l == nullptr || Index >= l->nbList) return nullptr;
  switch (l->LongListType) {
    case LONGLIST_SMS_INBOX:
      return lk_GetSmsListStr(l->ListData, Index);
    case LONGLIST_SMS_OUTBOX:
      // The outbox is shown in reverse: with 6 entries, row 0 reads entry 5 and row 5 reads entry
      // 0. The test stops the subtraction from wrapping when the list is longer than the outbox.
      return gv_NbOutboxList > Index ? lk_GetSmsListStr(l->ListData, static_cast<u16>(gv_NbOutboxList - 1 - Index))
                                     : nullptr;
    case LONGLIST_MMS_IMAGE:
    case LONGLIST_MMS_MELODY:
    case LONGLIST_MMS_VOICE:
      // The MMS lists hand their own data as the item's text.
      return PoolCopy(static_cast<const char*>(l->ListData));
    case LONGLIST_MBOX_IMAGE:
      return lk_GetMboxImageListStr(l->ListData, Index);
    case LONGLIST_MBOX_MELODY:
      return lk_GetMboxMelodyListStr(l->ListData, Index);
    case LONGLIST_MBOX_VOICE:
      return lk_GetMboxVoiceListStr(l->ListData, Index);
    case LONGLIST_DIR_MELODY:
      return lk_GetDirMelodyListStr(l->ListData, Index);
    case LONGLIST_DIR_MGN_MELODY:
      return lk_GetDirMGNMelodyListStr(l->ListData, Index);
    case LONGLIST_CB_CHANNEL:
      return lk_GetCBListStr(l->ListData, Index);
    default:
      return nullptr;  // the plain pointer list has no names
  }
}

// Just the MMS kinds have a value, copied from the same data as their text. For the others the
// null result means no bubble is drawn.
char* lk_GetLongListValueItem(const LongList_t* l, u16 Index) {
  if (l == nullptr || Index >= l->nbList) return nullptr;
  switch (l->LongListType) {
    case LONGLIST_MMS_IMAGE:
    case LONGLIST_MMS_MELODY:
    case LONGLIST_MMS_VOICE:
      return PoolCopy(static_cast<const char*>(l->ListData));
    default:
      return nullptr;
  }
}

// Returns the icon number for a row, drawn to the left of its text; 0 draws none.
u16 lk_GetLongListIndexItem(const LongList_t* l, u16 Index) {
  if (l == nullptr || Index >= l->nbList) return 0;
  switch (l->LongListType) {
    case LONGLIST_SMS_INBOX:
      return lka_sms3_87GetListIndex(0, Index);
    case LONGLIST_SMS_OUTBOX:
      // Reversed in the same way as the names, so that the icon belongs to the message beside it.
      return gv_NbOutboxList > Index ? lka_sms3_87GetListIndex(1, static_cast<u16>(gv_NbOutboxList - 1 - Index)) : 0;
    case LONGLIST_MBOX_IMAGE:
      return lka_Mbox_GetImageListIndex(Index);
    case LONGLIST_MBOX_MELODY:
    case LONGLIST_DIR_MELODY:
      return lka_Mbox_GetMelodyListIndex(Index);
    case LONGLIST_MBOX_VOICE:
      return lka_Mbox_GetVoiceListIndex(Index);
    case LONGLIST_MMS_IMAGE:
    case LONGLIST_CB_CHANNEL:
      return lka_cb2_108CbMsgList_GetListIndex(Index);
    default:
      return kNoIcon;
  }
}

// ---- Message-list pages --------------------------------------------------------------------------------

bool lk_GetSmsListSearchIndex(u16 v_nbTotal, u16 v_Cur, u16 v_nbDsp, u16* p_StartIndex, u16* p_EndIndex) {
  if (v_Cur >= v_nbTotal || p_StartIndex == nullptr || p_EndIndex == nullptr || v_nbDsp > 6) return false;
  // Of 20 messages with 5 rows, item 3 gives 0 to 4, item 17 gives 15 to 19, and item 9 gives 5 to
  // 9 with the current one last. A list shorter than the page gives all its items.
  if (v_nbTotal < v_nbDsp) {
    *p_StartIndex = 0;
    *p_EndIndex = static_cast<u16>(v_nbTotal - 1);
  } else if (v_Cur < v_nbDsp) {
    *p_StartIndex = 0;
    *p_EndIndex = static_cast<u16>(v_nbDsp - 1);
  } else if (v_Cur >= v_nbTotal - v_nbDsp) {
    *p_StartIndex = static_cast<u16>(v_nbTotal - v_nbDsp);
    *p_EndIndex = static_cast<u16>(v_nbTotal - 1);
  } else {
    *p_StartIndex = static_cast<u16>(v_Cur - (v_nbDsp - 1));
    *p_EndIndex = v_Cur;
  }
  return true;
}

// Tells which page a move would lead to, and returns true only when that page differs from the
// present one. The list is not changed, so call it before lk_LongListMove with the same event.
bool SmsListUpDown(const LongList_t* l, u16 Event, u16* p_StartIndex, u16* p_EndIndex) {
  if (l == nullptr || p_StartIndex == nullptr || p_EndIndex == nullptr || l->nbList <= l->nbDspList) return false;
  if (Event != LK_LIST_EVENT_UP && Event != LK_LIST_EVENT_DOWN) return false;
  LongList_t after = *l;  // the move on a copy: only the page is wanted
  // The copy shares the list's pool pointers, which still belong to l, so they are cleared in it.
  after.DspData = after.ValueData = nullptr;
  const u16 n = after.nbList;
  if (Event == LK_LIST_EVENT_DOWN) {
    after.CurList = after.CurList + 1 >= n ? 0 : static_cast<u16>(after.CurList + 1);
  } else {
    after.CurList = after.CurList == 0 ? static_cast<u16>(n - 1) : static_cast<u16>(after.CurList - 1);
  }
  // The two wraps set the page directly, as lk_LongListMove does: with 12 items and 5 rows, down
  // from 11 gives 0 to 4 and up from 0 gives 7 to 11.
  if (Event == LK_LIST_EVENT_DOWN && after.CurList == 0) {
    after.FirstDspList = 0;
  } else if (Event == LK_LIST_EVENT_UP && after.CurList == n - 1) {
    after.FirstDspList = static_cast<u16>(n - after.nbDspList);
  } else {
    FollowPage(after);
  }
  // A move inside the page shows the same names, so no new range is reported. Down from item 4 on
  // page 0 to 4 reports 1 to 5.
  if (after.FirstDspList == l->FirstDspList) return false;
  *p_StartIndex = after.FirstDspList;
  *p_EndIndex = static_cast<u16>(after.FirstDspList + after.nbDspList - 1);
  return true;
}

u16 GetSmsCurrentList() { return gv_SmsListType == 0 ? InboxCurrentList : OutboxCurrentList; }
// Changes the remembered item of the box chosen by gv_SmsListType, and neither its first item nor
// the list on display.
void SetSmsCurrentList(u16 v) { (gv_SmsListType == 0 ? InboxCurrentList : OutboxCurrentList) = v; }
