// Lists held in memory: the items from the kernel pools, their texts (the
// caller's or pool copies), the layout of the page, the moves and the choices
// with the marks of the radio, check, check-all and alarm-day lists.
#include "lk8list.h"

#include <cstring>

#include "lk7draw.h"
#include "rtkgener.h"

u16 CurrentList = LK_LIST_NO_POSITION, CurrentFirstDspList, gv_RadioOn;

namespace {
constexpr u8 kFrameMargin = 2, kIndexWidth = 18;
constexpr u16 kPageRows = 5;

char* PoolCopy(const char* pp_Text) {
  if (pp_Text == nullptr) return nullptr;
  const std::size_t n = std::strlen(pp_Text);
  if (n >= 0xFFFF) return nullptr;
  auto* p = static_cast<char*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (p != nullptr) std::memcpy(p, pp_Text, n + 1);
  return p;
}
void Release(char*& pp_Text) {
  if (pp_Text != nullptr) RtkReleaseMemory(pp_Text);
  pp_Text = nullptr;
}

bool RadioLike(u8 t) {
  return t == KCP_LISTINDEX_RADIO || t == KCP_LISTINDEX_RINGTONE || t == KCP_LISTINDEX_MELODY ||
         t == KCP_LISTINDEX_MMS_MMSSOUND || t == KCP_LISTINDEX_SET_TONE || t == KCP_LISTINDEX_SET_SOS_TONE;
}
bool Digits(u8 t) { return t == KCP_LISTINDEX_NUMBER || t == KCP_LISTINDEX_FM_RADIO || t == KCP_LISTINDEX_T9MENU; }

// The page of the current item: kept when it still shows it with a full page, else the offset.
void FollowPage(List_t* l) {
  const u16 n = l->NumberOfList;
  const bool keep = n >= 6 && n <= 16 && l->FirstDspList <= l->CurList && l->CurList < l->FirstDspList + kPageRows &&
                    l->FirstDspList + kPageRows <= n;
  if (!keep) l->FirstDspList = GetListOffset(l->ListPos.h, l->pList, n, l->CurList);
}

void SetAll(List_t* l, u8 v) {
  for (u16 i = 0; i < l->NumberOfList; ++i) l->pList[i].state = v;
}
bool AllFrom(const List_t* l, u16 first) {
  for (u16 i = first; i < l->NumberOfList; ++i)
    if (l->pList[i].state == 0) return false;
  return true;
}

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
        SetAll(l, it[0].state != 0 ? 0 : 1);
      } else {
        it[i].state = it[i].state != 0 ? 0 : 1;
        it[0].state = AllFrom(l, 1) ? 1 : 0;
      }
      break;
    case KCP_LISTINDEX_ALARMDAY:
      // Item 0 every day, item 1 once, items 2 onwards the days.
      if (i == 0) {
        SetAll(l, it[0].state != 0 ? 0 : 1);
        if (l->NumberOfList > 1) it[1].state = 0;
      } else if (i == 1) {
        const u8 was = it[1].state;
        SetAll(l, 0);
        it[1].state = was != 0 ? 0 : 1;
      } else {
        it[i].state = it[i].state != 0 ? 0 : 1;
        it[0].state = AllFrom(l, 2) ? 1 : 0;
        bool any = false;
        for (u16 k = 2; k < l->NumberOfList; ++k) any = any || it[k].state != 0;
        if (any && l->NumberOfList > 1) it[1].state = 0;
      }
      break;
    default:
      break;
  }
}
}  // namespace

void CreateList(List_t* CList, u8 Type, u8 nbList, u8 Release) {
  if (CList == nullptr || nbList == 0) return;
  const u16 size = static_cast<u16>(nbList * sizeof(List_data_t) + 1);
  auto* items = static_cast<List_data_t*>(RtkGetMemory(size));
  if (items == nullptr) return;
  std::memset(items, 0, size);
  CList->ListType = Type;
  CList->NumberOfList = nbList;
  CList->NoRelease = Release;
  CList->pList = items;
  CList->FirstDspList = CurrentFirstDspList;
  CList->CurList = CurrentList;
  gv_RadioOn = CurrentList;
}

void AddList(List_t* CList, u16 Index, u8 Type, const void* Item, u8 IconIdx) {
  if (CList == nullptr || CList->pList == nullptr || Index >= CList->NumberOfList) return;
  List_data_t& it = CList->pList[Index];
  const char* text = static_cast<const char*>(Item);
  switch (Type) {
    case LK_LIST_ADD_TEXT:
      if (CList->NoRelease != 0) {
        it.pText = const_cast<char*>(text);  // the caller's text, kept as it is
      } else {
        Release(it.pText);
        it.pText = PoolCopy(text);
      }
      break;
    case LK_LIST_ADD_VALUE:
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
  l.ListPos.w = static_cast<u16>(t.w > iw + 2 * m + 4 ? t.w - (iw + 2 * m + 4) : 0);
  l.ListPos.h = static_cast<u16>(t.h > 2 * m ? t.h - 2 * m : 0);
  l.ScrollbarPos = l.ListPos;
  l.ScrollbarPos.x = static_cast<u16>(l.ListPos.x + l.ListPos.w);
  l.ScrollbarPos.w = 4;
  l.ValuePos = l.ListPos;
  l.ValuePos.w = static_cast<u16>(l.ListPos.w > 20 ? l.ListPos.w - 20 : 0);
  l.ValuePos.h = LK_LIST_ROW_HEIGHT;
  const u16 n = l.NumberOfList;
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
    if (n == 2 && others) l.CurList = static_cast<u16>(1 - l.CurList);
  } else if (l.ListType == KCP_LISTINDEX_AMPM_RADIO) {
    l.pList[l.CurList].state = 1;
  }
  for (u16 i = 0; i < n; ++i) l.pList[i].h = LK_LIST_ROW_HEIGHT;
  FollowPage(&l);
  l.Scrollbar.Type = KDX_SCROLLBAR_BAR;
  l.Scrollbar.Total = n;
  l.Scrollbar.Cur = l.CurList;
  l.Scrollbar.FirstDsp = l.FirstDspList;
  l.stObj = LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL | LK_LIST_DRAW_FRAME;
}

u16 ListMove(List_t* CList, u16 Event, u16) {
  if (CList == nullptr || CList->NumberOfList == 0) return 0;
  List_t& l = *CList;
  const u16 n = l.NumberOfList;
  const u16 rows = l.ListPos.h / LK_LIST_ROW_HEIGHT != 0 ? l.ListPos.h / LK_LIST_ROW_HEIGHT : 1;
  if (Event == LK_LIST_EVENT_UP) {
    if (l.CurList == 0 || l.CurList >= n) {
      l.CurList = static_cast<u16>(n - 1);
      l.FirstDspList = GetListOffset(l.ListPos.h, l.pList, n, l.CurList);
    } else {
      --l.CurList;
      if (l.CurList < l.FirstDspList) l.FirstDspList = l.CurList;
    }
  } else if (Event == LK_LIST_EVENT_DOWN) {
    if (l.CurList + 1 >= n) {
      l.CurList = 0;
      l.FirstDspList = 0;
    } else {
      ++l.CurList;
      if (l.CurList >= l.FirstDspList + rows) l.FirstDspList = GetListOffset(l.ListPos.h, l.pList, n, l.CurList);
    }
  } else {
    return 0;
  }
  l.Scrollbar.Cur = l.CurList;
  l.Scrollbar.FirstDsp = l.FirstDspList;
  l.stObj = static_cast<u8>(l.stObj | LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL);
  return Event;
}

u16 ListSelect(List_t* CList, u16 Event, u8 DigitValue) {
  if (CList == nullptr || CList->pList == nullptr || CList->NumberOfList == 0) return 0;
  List_t& l = *CList;
  u16 chosen;
  if (Event == LK_LIST_EVENT_DIGIT) {
    if (!Digits(l.ListType) || DigitValue == 0 || DigitValue >= 13) return 0;
    chosen = static_cast<u16>(DigitValue - 1);  // 1 to 9, then 10 to 12 (keys *, 0, #) the items 9 to 11
    if (chosen >= l.NumberOfList) return 0;
    l.CurList = chosen;
    FollowPage(&l);
  } else if (Event == LK_LIST_EVENT_SELECT_A || Event == LK_LIST_EVENT_SELECT_B || Event == LK_LIST_EVENT_SELECT_C) {
    if (l.CurList >= l.NumberOfList) return 0;
    chosen = l.CurList;
  } else {
    return 0;
  }
  Toggle(&l, chosen);
  l.Scrollbar.Cur = l.CurList;
  l.Scrollbar.FirstDsp = l.FirstDspList;
  l.stObj = static_cast<u8>(l.stObj | LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL);
  return 1;
}

void List_ListDestroy(List_t* CList) {
  if (CList == nullptr || CList->pList == nullptr) return;
  for (u16 i = 0; i < CList->NumberOfList; ++i) {
    List_data_t& it = CList->pList[i];
    it.ExtItem = 0;
    if (CList->NoRelease == 0) Release(it.pText);
    it.pText = nullptr;
    Release(it.pValue);
  }
  CList->ListType = static_cast<u8>(CList->ListType & 0x0F);
  RtkReleaseMemory(CList->pList);
  CList->pList = nullptr;
}
