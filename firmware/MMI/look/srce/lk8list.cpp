// Lists held in memory: the items from the kernel pools, their texts (the
// caller's or pool copies), the layout of the page, the moves and the choices
// with the marks of the radio, check, check-all and alarm-day lists.
#include "lk8list.h"

#include <algorithm>
#include <cstring>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "rtkgener.h"

// Builds short lists in one pool block, lays them out in a given area, moves and marks their items
// on key events and paints them. The calls run CreateList, AddList for the items, SetListComponent
// for positions and start item, then ListMove or ListSelect followed by DisplayList, and at the
// end List_ListDestroy or List_Destroy. Changes are noted as bits in stObj; DisplayList paints the
// parts those bits ask for and clears them. CurrentList, CurrentFirstDspList and gv_RadioOn carry
// the start position and the marked radio item into the next list that is set up.
u16 CurrentList = LK_LIST_NO_POSITION, CurrentFirstDspList, gv_RadioOn;
List_t DspList;

namespace {
constexpr u8 kFrameMargin = 2, kIndexWidth = 18;
constexpr u16 kPageRows = 5;

char* PoolCopy(const char* pp_Text) {
  if (pp_Text == nullptr) return nullptr;
  const std::size_t n = std::strlen(pp_Text);
  // The pool takes a u16 size and the terminator needs one byte more, so 0xFFFE characters are the
  // longest text that can be copied. A longer one gives null, as does an empty pool.
  if (n >= 0xFFFF) return nullptr;
  auto* p = static_cast<char*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (p != nullptr) std::memcpy(p, pp_Text, n + 1);
  return p;
}
// Takes the pointer by reference and nulls it, so a second call on the same field releases
// nothing.
void Release(char*& pp_Text) {
  if (pp_Text != nullptr) RtkReleaseMemory(pp_Text);
  pp_Text = nullptr;
}

// The kinds whose mark SetListComponent places from gv_RadioOn. KCP_LISTINDEX_AMPM_RADIO is not
// among them because it marks its current item instead.
bool RadioLike(u8 t) {
  return t == KCP_LISTINDEX_RADIO || t == KCP_LISTINDEX_RINGTONE || t == KCP_LISTINDEX_MELODY ||
         t == KCP_LISTINDEX_MMS_MMSSOUND || t == KCP_LISTINDEX_SET_TONE || t == KCP_LISTINDEX_SET_SOS_TONE;
}
bool Digits(u8 t) { return t == KCP_LISTINDEX_NUMBER || t == KCP_LISTINDEX_FM_RADIO || t == KCP_LISTINDEX_T9MENU; }

// The page of the current item: kept when it still shows it with a full page, else the offset.
void FollowPage(List_t* l) {
  const u16 n = l->NumberOfList;
  // The old page survives for 6 to 16 items if it holds the current item and five items from its
  // start still exist. With 8 items and current item 6, a page from 2 stays (2 to 6), but one from
  // 4 would need item 8, so the offset is worked out again.
  const bool keep = n >= 6 && n <= 16 && l->FirstDspList <= l->CurList && l->CurList < l->FirstDspList + kPageRows &&
                    l->FirstDspList + kPageRows <= n;
  if (!keep) l->FirstDspList = GetListOffset(l->ListPos.h, l->pList, n, l->CurList);
}

void SetAll(List_t* l, u8 v) {
  for (u16 i = 0; i < l->NumberOfList; ++i) l->pList[i].state = v;
}
// Gives true when there is no item from first onwards.
bool AllFrom(const List_t* l, u16 first) {
  for (u16 i = first; i < l->NumberOfList; ++i)
    if (l->pList[i].state == 0) return false;
  return true;
}

// Changes the marks for a selection of item i, which ListSelect has checked against NumberOfList.
// Radio and plain lists reach the default and keep their marks, so there the caller acts on
// CurList itself.
void Toggle(List_t* l, u16 i) {
  List_data_t* it = l->pList;
  switch (l->ListType) {
    case KCP_LISTINDEX_CHECK:
    case KCP_EXTRA_SET_CHECK:
    case KCP_EXTRA_TONE_SET_CHECK:
      it[i].state = it[i].state != 0 ? 0 : 1;
      break;
    case KCP_LISTINDEX_CHECK_ALL:
    case KCP_LISTINDEX_PRE_READ_CHECK:
      // Item 0 stands for all items.
      if (i == 0) {
        // The new value is worked out from item 0 before SetAll overwrites it, and item 0 gets
        // that value with the rest.
        SetAll(l, it[0].state != 0 ? 0 : 1);
      } else {
        it[i].state = it[i].state != 0 ? 0 : 1;
        // Item 0 follows the others: with 4 items, marking the last open one of 1 to 3 marks item
        // 0 too, and clearing one of them clears it.
        it[0].state = AllFrom(l, 1) ? 1 : 0;
      }
      break;
    case KCP_LISTINDEX_ALARMDAY:
      // Item 0 every day, item 1 once, items 2 onwards the days.
      if (i == 0) {
        SetAll(l, it[0].state != 0 ? 0 : 1);
        // SetAll has just marked item 1 along with the days, and "once" must not stand beside
        // "every day".
        if (l->NumberOfList > 1) it[1].state = 0;
      } else if (i == 1) {
        // Kept because SetAll wipes it on the next step. Selecting a marked item 1 again therefore
        // leaves nothing marked.
        const u8 was = it[1].state;
        SetAll(l, 0);
        it[1].state = was != 0 ? 0 : 1;
      } else {
        it[i].state = it[i].state != 0 ? 0 : 1;
        // Counting starts at 2 so that an unmarked item 1 does not keep "every day" from being
        // marked once the days are complete.
        it[0].state = AllFrom(l, 2) ? 1 : 0;
        bool any = false;
        for (u16 k = 2; k < l->NumberOfList; ++k) any = any || it[k].state != 0;
        // A marked day rules out "once". Clearing the last marked day does not bring item 1 back.
        if (any && l->NumberOfList > 1) it[1].state = 0;
      }
      break;
    default:
      break;
  }
}
}  // namespace

// The list is filled in after the allocation has succeeded, so on a failure it keeps its old
// contents. An earlier pList is overwritten without being released; destroy the old items first.
void CreateList(List_t* CList, u8 Type, u8 nbList, u8 Release) {
  if (CList == nullptr || nbList == 0) return;
  const u16 size = static_cast<u16>(nbList * sizeof(List_data_t) + 1);
  auto* items = static_cast<List_data_t*>(RtkGetMemory(size));
  if (items == nullptr) return;
  // Zeroed items have null texts, which lets AddList call Release on a first fill, and a height of
  // 0, which counts as LK_LIST_ROW_HEIGHT.
  std::memset(items, 0, size);
  CList->ListType = Type;
  CList->NumberOfList = nbList;
  CList->NoRelease = Release;
  CList->pList = items;
  CList->FirstDspList = CurrentFirstDspList;
  CList->CurList = CurrentList;
  // The mark starts on the current item. Call SetCurListRadio after this function when the two
  // differ, or its second argument is lost here.
  gv_RadioOn = CurrentList;
}

// Fills one field of one item, chosen by Type. An Index beyond the list or an unknown Type changes
// nothing.
void AddList(List_t* CList, u16 Index, u8 Type, const void* Item, u8 IconIdx) {
  if (CList == nullptr || CList->pList == nullptr || Index >= CList->NumberOfList) return;
  List_data_t& it = CList->pList[Index];
  const char* text = static_cast<const char*>(Item);
  switch (Type) {
    case LK_LIST_ADD_TEXT:
      // NoRelease decides who owns the texts. Nonzero borrows the caller's pointer, which must
      // stay valid as long as the list does; zero makes a pool copy that List_ListDestroy gives
      // back.
      if (CList->NoRelease != 0) {
        it.pText = const_cast<char*>(text);  // the caller's text, kept as it is
      } else {
        // The old copy goes before the new one is made, so Item must not point into the text it
        // replaces.
        Release(it.pText);
        it.pText = PoolCopy(text);
      }
      break;
    case LK_LIST_ADD_VALUE:
      // Values are pool copies whatever NoRelease says, and List_ListDestroy releases them on the
      // same terms.
      Release(it.pValue);
      it.pValue = PoolCopy(text);
      break;
    case LK_LIST_ADD_ICON:
      it.ExtItem = IconIdx;
      break;
    default:
      break;
  }
}

void ChangeList(List_t* CList, u16 Index, u8 Type, const void* Item, u8 IconIdx) {
  AddList(CList, Index, Type, Item, IconIdx);
  // The saved slide image and widths belong to the old text, so a new text or value on the current
  // item starts the slide afresh. No stObj bit is set here; the redraw has to be asked for
  // separately.
  if (CList != nullptr && (Type == LK_LIST_ADD_TEXT || Type == LK_LIST_ADD_VALUE) && Index == CList->CurList)
    lk8_StartListSlide(CList);
}

// Finds the smallest first item whose page still shows CurMenu, by packing whole rows from each
// candidate f until height is used up. With room for five equal rows and CurMenu 7, starts 0 to 2
// end too early and 3 covers items 3 to 7, so 3 is returned. The result is 0 when no start before
// CurMenu shows it.
u16 GetListOffset(u16 height, const List_data_t* items, u16 nbTotal, u16 CurMenu) {
  if (items == nullptr) return 0;
  for (u16 f = 0; f < CurMenu && f < nbTotal; ++f) {
    u32 sum = 0;
    u16 k = f;
    while (k < nbTotal && sum + (items[k].h != 0 ? items[k].h : LK_LIST_ROW_HEIGHT) <= height) {
      sum += items[k].h != 0 ? items[k].h : LK_LIST_ROW_HEIGHT;
      ++k;
    }
    if (k > CurMenu) return f;
  }
  return 0;
}

// Derives the sub-areas from TotalPos, chooses the start item and page and requests a full first
// draw. TotalPos, FrameStyle and the items must be set before it.
void SetListComponent(List_t* CList) {
  if (CList == nullptr) return;
  List_t& l = *CList;
  const t_Position_t& t = l.TotalPos;
  const u16 m = l.FrameStyle == KCP_FRAMESTYLE_BOX ? kFrameMargin : 0;
  const u16 iw = l.ListType <= KCP_LISTINDEX_SET_SOS_TONE && l.ListType != KCP_LISTINDEX_EMS_MELODY ? kIndexWidth : 0;
  l.IndexPos = t;
  l.IndexPos.x = static_cast<u16>(t.x + m);
  l.IndexPos.y = static_cast<u16>(t.y + m);
  l.IndexPos.w = iw;
  l.IndexPos.h = LK_LIST_ROW_HEIGHT;
  l.ListPos = l.IndexPos;
  l.ListPos.x = static_cast<u16>(t.x + m + iw);
  // Leaves out the index column, both margins and 4 pixels for the scroll bar. A boxed list 128
  // wide with an index column gets 128 - (18 + 4 + 4) = 102. The test keeps a narrow area from
  // wrapping the unsigned result.
  l.ListPos.w = static_cast<u16>(t.w > iw + 2 * m + 4 ? t.w - (iw + 2 * m + 4) : 0);
  l.ListPos.h = static_cast<u16>(t.h > 2 * m ? t.h - 2 * m : 0);
  l.ScrollbarPos = l.ListPos;
  l.ScrollbarPos.x = static_cast<u16>(l.ListPos.x + l.ListPos.w);
  l.ScrollbarPos.w = 4;
  l.ValuePos = l.ListPos;
  l.ValuePos.w = static_cast<u16>(l.ListPos.w > 20 ? l.ListPos.w - 20 : 0);
  l.ValuePos.h = LK_LIST_ROW_HEIGHT;
  const u16 n = l.NumberOfList;
  // A position left over from a longer list, or LK_LIST_NO_POSITION, falls back to the first item.
  if (CurrentList != LK_LIST_NO_POSITION && CurrentList < n) {
    l.CurList = CurrentList;
    l.FirstDspList = CurrentFirstDspList;
  } else {
    l.CurList = 0;
    l.FirstDspList = 0;
  }
  if (l.pList == nullptr || n == 0) return;
  if (RadioLike(l.ListType)) {
    if (CurrentList != LK_LIST_NO_POSITION && CurrentList < n && gv_RadioOn < n) l.pList[gv_RadioOn].state = 1;
    const bool others = l.ListType != KCP_LISTINDEX_RINGTONE && l.ListType != KCP_LISTINDEX_MELODY &&
                        l.ListType != KCP_LISTINDEX_MMS_MMSSOUND;
    // In a two-item list of these kinds the cursor starts on the other choice: with CurrentList
    // and gv_RadioOn at 0, item 0 is marked and item 1 is current.
    if (n == 2 && others) l.CurList = static_cast<u16>(1 - l.CurList);
  } else if (l.ListType == KCP_LISTINDEX_AMPM_RADIO) {
    l.pList[l.CurList].state = 1;
  }
  for (u16 i = 0; i < n; ++i) l.pList[i].h = LK_LIST_ROW_HEIGHT;
  // Has to follow the swap above, since the page is chosen around the final CurList.
  FollowPage(&l);
  l.Scrollbar.Type = KDX_SCROLLBAR_BAR;
  l.Scrollbar.Total = n;
  l.Scrollbar.Cur = l.CurList;
  l.Scrollbar.FirstDsp = l.FirstDspList;
  l.stObj = LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL | LK_LIST_DRAW_FRAME;
  // Comes last because it compares the current item's texts with ListPos.w and ValuePos.w.
  lk8_StartListSlide(&l);
}

// Moves one item with wrap-around at both ends and returns the event when it was a move, else 0.
// The third argument is not used.
u16 ListMove(List_t* CList, u16 Event, u16) {
  if (CList == nullptr || CList->NumberOfList == 0) return 0;
  List_t& l = *CList;
  const u16 n = l.NumberOfList;
  const u16 rows = l.ListPos.h / LK_LIST_ROW_HEIGHT != 0 ? l.ListPos.h / LK_LIST_ROW_HEIGHT : 1;
  if (Event == LK_LIST_EVENT_UP) {
    if (l.CurList == 0 || l.CurList >= n) {
      l.CurList = static_cast<u16>(n - 1);
      // Wrapping to the last item puts it on the bottom row of the page.
      l.FirstDspList = GetListOffset(l.ListPos.h, l.pList, n, l.CurList);
    } else {
      --l.CurList;
      // Going up past the top scrolls by one, with the current item as the new first row.
      if (l.CurList < l.FirstDspList) l.FirstDspList = l.CurList;
    }
  } else if (Event == LK_LIST_EVENT_DOWN) {
    if (l.CurList + 1 >= n) {
      l.CurList = 0;
      l.FirstDspList = 0;
    } else {
      ++l.CurList;
      // With 5 rows and a page from 0, moving from item 4 to 5 leaves the page and the offset
      // becomes 1.
      if (l.CurList >= l.FirstDspList + rows) l.FirstDspList = GetListOffset(l.ListPos.h, l.pList, n, l.CurList);
    }
  } else {
    return 0;
  }
  l.Scrollbar.Cur = l.CurList;
  l.Scrollbar.FirstDsp = l.FirstDspList;
  // The bits are added to those pending, so a frame requested by SetListComponent and not yet
  // painted is kept.
  l.stObj = static_cast<u8>(l.stObj | LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL);
  lk8_StartListSlide(&l);  // the new current item's text
  return Event;
}

// Returns 1 when an item was chosen, by the select events or by a digit, and 0 otherwise. The
// choice is left in CurList.
u16 ListSelect(List_t* CList, u16 Event, u8 DigitValue) {
  if (CList == nullptr || CList->pList == nullptr || CList->NumberOfList == 0) return 0;
  List_t& l = *CList;
  u16 chosen;
  if (Event == LK_LIST_EVENT_DIGIT) {
    if (!Digits(l.ListType) || DigitValue == 0 || DigitValue >= 13) return 0;
    chosen = static_cast<u16>(DigitValue - 1);  // 1 to 9, then 10 to 12 (keys *, 0, #) the items 9 to 11
    if (chosen >= l.NumberOfList) return 0;
    l.CurList = chosen;
    // A digit may jump off the page, so the page is brought to the new item before drawing.
    FollowPage(&l);
  } else if (Event == LK_LIST_EVENT_SELECT_A || Event == LK_LIST_EVENT_SELECT_B || Event == LK_LIST_EVENT_SELECT_C) {
    if (l.CurList >= l.NumberOfList) return 0;
    chosen = l.CurList;
  } else {
    return 0;
  }
  // The kinds that accept digits have no case in Toggle, so for them a digit moves the cursor and
  // changes no mark.
  Toggle(&l, chosen);
  l.Scrollbar.Cur = l.CurList;
  l.Scrollbar.FirstDsp = l.FirstDspList;
  l.stObj = static_cast<u8>(l.stObj | LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL);
  return 1;
}

// Gives back the items but leaves the position and layout fields alone. The null pList it leaves
// behind makes a repeated call return at once.
void List_ListDestroy(List_t* CList) {
  if (CList == nullptr || CList->pList == nullptr) return;
  for (u16 i = 0; i < CList->NumberOfList; ++i) {
    List_data_t& it = CList->pList[i];
    it.ExtItem = 0;
    // Borrowed texts are just forgotten. NoRelease must therefore keep the value it had when
    // AddList stored them.
    if (CList->NoRelease == 0) Release(it.pText);
    it.pText = nullptr;
    Release(it.pValue);
  }
  CList->ListType = static_cast<u8>(CList->ListType & 0x0F);
  RtkReleaseMemory(CList->pList);
  CList->pList = nullptr;
}

void List_Destroy(List_t* CList) {
  if (CList == nullptr) return;
  // Must run before the reset below, which would lose the pointer to the pool block.
  List_ListDestroy(CList);
  *CList = List_t{};
}

// Sets the start item for the next list and moves the displayed list's cursor at once. The page is
// not adjusted here; SetListComponent does that.
void SetCurList(u16 ListNumber) {
  CurrentList = ListNumber;
  DspList.CurList = ListNumber;
}

// Separates cursor and mark: with 2 and 0, SetListComponent puts the cursor on item 2 and marks
// item 0 of a longer radio list.
void SetCurListRadio(u16 v_ActiveLine, u16 v_RadioOn) {
  SetCurList(v_ActiveLine);
  gv_RadioOn = v_RadioOn;
}

namespace {
u16 SlideWidth(const char* s) {
  if (s == nullptr) return 0;
  const u16 n = static_cast<u16>(strnlen(s, LK_SLIDING_TEXT_MAX));
  return n == 0 ? 0 : CountImagLength(reinterpret_cast<const u8*>(s), n, 7);
}
}  // namespace

void lk8_StartListSlide(List_t* CList) {
  if (CList == nullptr) return;
  List_t& l = *CList;
  // Both slides are stopped and zeroed before any check, so a list without a valid current item
  // does not go on sliding the previous one.
  lk_StopTimer(TIMER_LIST_TEXT_SLIDING);
  lk_StopTimer(TIMER_LIST_VALUE_SLIDING);
  l.TextSlidingCount = l.TempTextCount = 0;
  l.TextSlidingWidth = 0;
  l.ValueSlidingCount = l.TempValueCount = 0;
  l.ValueSlidingWidth = 0;
  if (l.pList == nullptr || l.CurList >= l.NumberOfList) return;
  const List_data_t& it = l.pList[l.CurList];
  const u16 width = SlideWidth(it.pText);
  // A text that fits needs no timer. One 130 wide in a column of 102 slides over 130 - 102 + 2 =
  // 30 pixels.
  if (width > l.ListPos.w) {
    SaveCurListTextImage(it.pText, 7, 2);
    l.TextSlidingWidth = static_cast<u16>(width - l.ListPos.w + 2);
    lk_StartTimer(TIMER_LIST_TEXT_SLIDING, 11, 1);
  }
  // The value slides in its bubble, at most 256 pixels of it.
  const u16 value = std::min<u16>(SlideWidth(it.pValue), LK_VALUE_SLIDE_MAX);
  if (value > l.ValuePos.w) {
    SaveCurListTextImage(it.pValue, 7, 3);
    l.ValueSlidingWidth = static_cast<u16>(value - l.ValuePos.w + 2);
    lk_StartTimer(TIMER_LIST_VALUE_SLIDING, 11, 1);
  }
}

// ---- Drawing ---------------------------------------------------------------------------
namespace {
constexpr u8 kFont = 7;
constexpr u16 kFmtActive = 0x91, kFmtNormal = 0x1001;
constexpr u8 kRopSetOnly = 7, kRopFirstKey = 6;
constexpr u16 kFmRadioBox = 0xA534, kFmRadioMain = 0xDEDB, kFmRadioShadow = 0xBDD7;

// Position and raster operation go to lk7_DrawCurrentIcon through globals, set after
// lk_GetIconInfo has picked the icon. Id 0 or one past the table draws nothing.
void Icon(u16 id, s16 x, s16 y, u8 rop) {
  if (id == 0 || id >= NB_ICON_INDEX) return;
  lk_GetIconInfo(id);
  Ix_pos = x;
  Iy_pos = y;
  Irop = rop;
  lk7_DrawCurrentIcon(0);
}
bool Numbered(u8 t) {
  return t == KCP_LISTINDEX_NUMBER || t == KCP_LISTINDEX_MAINMENU || t == KCP_LISTINDEX_T9MENU ||
         t == KCP_LISTINDEX_FM_RADIO;
}
bool RadioMarks(u8 t) { return RadioLike(t) || t == KCP_LISTINDEX_AMPM_RADIO || t == KCP_LISTINDEX_EMS_USER_MELODY; }
// The same kinds that Toggle changes; a kind added to one needs its place in the other.
bool CheckMarks(u8 t) {
  return t == KCP_LISTINDEX_CHECK || t == KCP_LISTINDEX_ALARMDAY || t == KCP_LISTINDEX_CHECK_ALL ||
         t == KCP_LISTINDEX_PRE_READ_CHECK || t == KCP_EXTRA_SET_CHECK || t == KCP_EXTRA_TONE_SET_CHECK;
}
// Uses the same rule for height 0 as GetListOffset, so the page worked out there matches the rows
// drawn.
u16 Height(const List_data_t& it) { return it.h != 0 ? it.h : LK_LIST_ROW_HEIGHT; }
}  // namespace

// Paints one row and returns its height, or 0xFFFF on a null argument, which stops DisplayList's
// loop. The icon is placed by pos, while the text takes its x and width from ListPos.
u16 libListDisplay(List_t* CList, t_Position_t pos, const List_data_t* item, kcp_ListIndexType_t Type, u16 index,
                   u8 isActive, u8 ValueType) {
  if (CList == nullptr || item == nullptr) return 0xFFFF;
  const s16 x = static_cast<s16>(pos.x), top = static_cast<s16>(pos.y), y = static_cast<s16>(top + 1);
  if (isActive != 0) {
    FillBoxColorInvalid(x, top, LCD_WIDTH, 17, ListActiveColor);
    FillBoxColorInvalid(x, static_cast<s16>(top + 17), LCD_WIDTH, 1, ListActiveBottomColor);
  }
  if (Numbered(Type)) {
    // The number's background goes down first and the digit over it. Items past
    // LK_NUMBERED_ITEMS_MAX get a plain icon in place of a digit.
    Icon(isActive != 0 ? ListNumBackActiveIcon : ListNumBackIcon, static_cast<s16>(x + 1), y,
         isActive != 0 ? kRopFirstKey : kRopSetOnly);
    if (index < LK_NUMBERED_ITEMS_MAX) {
      Icon(static_cast<u16>(ICON_LISTINDEX_NUMBER_01 + index), static_cast<s16>(x + 1), y, kRopSetOnly);
    } else {
      Icon(ICON_LISTINDEX_NONE_16, x, y, kRopSetOnly);
    }
  } else if (Type == KCP_LISTINDEX_NONE) {
    Icon(ICON_LISTINDEX_NONE_16, x, y, kRopSetOnly);
  } else if (Type == KCP_LISTINDEX_USER_IMAGE) {
    Icon(item->ExtItem, x, y, kRopSetOnly);
  } else if (RadioMarks(Type)) {
    Icon(item->state != 0 ? ICON_LISTINDEX_RADIO_ON_16 : ICON_LISTINDEX_RADIO_OFF_16, x, y, kRopSetOnly);
  } else if (CheckMarks(Type)) {
    Icon(item->state != 0 ? ICON_LISTINDEX_CHECK_ON_16 : ICON_LISTINDEX_CHECK_OFF_16, x, y, kRopSetOnly);
  }
  if (item->pText != nullptr) {
    const auto* t = reinterpret_cast<const u8*>(item->pText);
    lk4_10WriteWindow1(static_cast<s16>(CList->ListPos.x), y, static_cast<s16>(CList->ListPos.w), 16, kFont, t,
                       static_cast<int>(std::strlen(item->pText)), isActive != 0 ? kFmtActive : kFmtNormal, 0, 0, 0, 0);
  }
  if (isActive != 0 && item->pValue != nullptr && (ValueType == 1 || ValueType == 2)) {
    // The menus' value bubble, under the row or above it.
    std::strncpy(v_DefaultDispText, item->pValue, LK_VALUE_TEXT_SIZE - 1);
    // strncpy writes no terminator when the value fills the buffer.
    v_DefaultDispText[LK_VALUE_TEXT_SIZE - 1] = '\0';
    const s16 cap = static_cast<s16>(CList->ListPos.w > 20 ? CList->ListPos.w - 20 : 0);
    lk8_DrawValueBubble(static_cast<s16>(ValueType == 1 ? y + 19 : y - 18), cap, &CList->ValueSlidingPos);
  }
  return Height(*item);
}

// Rows are painted first and the current one after them, because its value bubble covers a
// neighbouring row. With no bit set in stObj nothing is painted.
void DisplayList(List_t* CList) {
  if (CList == nullptr || CList->pList == nullptr) return;
  List_t& l = *CList;
  const u16 n = l.NumberOfList;
  const s16 ix = static_cast<s16>(l.IndexPos.x), ly = static_cast<s16>(l.ListPos.y);
  const u16 bottom = static_cast<u16>(l.ListPos.y + l.ListPos.h);
  bool whole = false;
  if ((l.stObj & LK_LIST_DRAW_LIST) != 0) {
    whole = true;
    FillBoxColorInvalid(ix, ly, static_cast<s16>(l.IndexPos.w + l.ListPos.w), static_cast<s16>(l.ListPos.h),
                        ListNormalColor);
    for (s16 k = 1; k <= 5; ++k)
      FillBoxColorInvalid(0, static_cast<s16>(ly + LK_LIST_ROW_HEIGHT * k - 1), LCD_WIDTH, 1, ListOneLineColor);
    u16 y = l.ListPos.y, rows = 0;
    for (u16 i = l.FirstDspList; i < n && y + Height(l.pList[i]) <= bottom; ++i, ++rows) {
      // The current row is left for later, yet its height and place in the count still apply.
      if (i != l.CurList) {
        t_Position_t row = lk8_Pos(ix, static_cast<s16>(y), LCD_WIDTH, static_cast<s16>(Height(l.pList[i])));
        if (libListDisplay(&l, row, &l.pList[i], l.ListType, i, 0, 0) == 0xFFFF) break;
      }
      y = static_cast<u16>(y + Height(l.pList[i]));
    }
    // The scroll bar below takes its page size from this count; a draw without the list bit uses
    // the earlier one.
    l.nbDspList = rows;
  }
  u16 active_y = l.ListPos.y;
  u8 mode = 1;
  if ((l.stObj & LK_LIST_DRAW_ACTIVE) != 0 && l.CurList < n && l.CurList >= l.FirstDspList) {
    for (u16 i = l.FirstDspList; i < l.CurList; ++i) active_y = static_cast<u16>(active_y + Height(l.pList[i]));
    const List_data_t& it = l.pList[l.CurList];
    // The bubble needs 20 pixels under the row. With bottom at 92, a row of 18 at y 56 would need
    // 94, so the bubble goes above it.
    mode = it.pValue != nullptr && active_y + Height(it) + 20 > bottom ? 2 : 1;
    l.TextSlidingPos =
        lk8_Pos(static_cast<s16>(l.ListPos.x), static_cast<s16>(active_y + 1), static_cast<s16>(l.ListPos.w), 16);
    libListDisplay(&l, lk8_Pos(ix, static_cast<s16>(active_y), LCD_WIDTH, static_cast<s16>(Height(it))), &it,
                   l.ListType, l.CurList, 1, mode);
  }
  if ((l.stObj & LK_LIST_DRAW_SCROLL) != 0) {
    l.Scrollbar.nbDsp = l.nbDspList;
    l.Scrollbar.Cur = l.CurList;
    l.Scrollbar.FirstDsp = l.FirstDspList;
    const t_Position_t pos = lk8_Pos(124, static_cast<s16>(l.ScrollbarPos.y), 4, static_cast<s16>(l.ScrollbarPos.h));
    if (l.ListType == KCP_LISTINDEX_FM_RADIO) {
      // The FM radio's long bar in its own colours, for this draw only.
      const u16 box = ScrollBarBoxColor, main = ScrollBarMainColor, shadow = ScrollBarShadowColor;
      ScrollBarBoxColor = kFmRadioBox;
      ScrollBarMainColor = kFmRadioMain;
      ScrollBarShadowColor = kFmRadioShadow;
      l.Scrollbar.Type = KDX_SCROLLBAR_BAR_LONG;
      DisplayScrollbar(&pos, &l.Scrollbar);
      // These colours are shared globals, so the saved ones must return before another bar is
      // drawn.
      ScrollBarBoxColor = box;
      ScrollBarMainColor = main;
      ScrollBarShadowColor = shadow;
    } else {
      DisplayScrollbar(&pos, &l.Scrollbar);
    }
  }
  if ((l.stObj & LK_LIST_DRAW_FRAME) != 0) DspFrame(l.TotalPos, l.FrameStyle);
  if (whole) {
    lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
  } else if ((l.stObj & LK_LIST_DRAW_ACTIVE) != 0) {
    // The refreshed strip is one row plus 23 pixels for the bubble. When the bubble is above, the
    // strip starts 23 higher: from 37 for a row at 60.
    const s16 top = static_cast<s16>(mode == 2 ? active_y - 23 : active_y);
    lk4_9LcdInvalidate(ix, top, LCD_WIDTH, static_cast<s16>(LK_LIST_ROW_HEIGHT + 23), 0, 0);
  }
  l.stObj = 0;
}
