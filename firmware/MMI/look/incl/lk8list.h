// Lists held in memory (List_t): items with a text, an optional value text,
// a mark (radio or check) and an index icon; five 18-pixel rows of a page, the
// current item, the moves that wrap at both ends, the choice by digit and the
// toggles of the check, check-all and alarm-day lists.
#pragma once

#include "basictypes.h"
#include "kre1text.h"
#include "kre_text.h"

// Index types (low 4 bits of ListType and above: the whole octet is the type).
enum : u8 {
  KCP_LISTINDEX_NONE = 0,
  KCP_LISTINDEX_NUMBER = 1,
  KCP_LISTINDEX_USER_IMAGE = 2,
  KCP_LISTINDEX_RADIO = 3,
  KCP_LISTINDEX_AMPM_RADIO = 4,
  KCP_LISTINDEX_CHECK = 5,
  KCP_LISTINDEX_ALARMDAY = 6,
  KCP_LISTINDEX_MAINMENU = 7,
  KCP_LISTINDEX_RINGTONE = 8,
  KCP_LISTINDEX_MELODY = 9,
  KCP_LISTINDEX_EMS_USER_MELODY = 10,
  KCP_LISTINDEX_EMS_MELODY = 11,
  KCP_LISTINDEX_MMS_MMSSOUND = 12,
  KCP_LISTINDEX_T9MENU = 13,
  KCP_LISTINDEX_FM_RADIO = 14,
  KCP_LISTINDEX_CHECK_ALL = 15,
  KCP_LISTINDEX_PRE_READ_CHECK = 16,
  KCP_EXTRA_SET_CHECK = 17,
  KCP_EXTRA_TONE_SET_CHECK = 18,
  KCP_LISTINDEX_SET_TONE = 19,
  KCP_LISTINDEX_SET_SOS_TONE = 20
};
typedef u8 kcp_ListIndexType_t;

// List events: moves and the choices.
inline constexpr u16 LK_LIST_EVENT_DIGIT = 3, LK_LIST_EVENT_UP = 4, LK_LIST_EVENT_DOWN = 5;
inline constexpr u16 LK_LIST_EVENT_SELECT_A = 8, LK_LIST_EVENT_SELECT_B = 14, LK_LIST_EVENT_SELECT_C = 18;
// AddList item kinds.
inline constexpr u8 LK_LIST_ADD_TEXT = 2, LK_LIST_ADD_VALUE = 3, LK_LIST_ADD_ICON = 4;
// The parts of a list to redraw (stObj).
inline constexpr u8 LK_LIST_DRAW_LIST = 0x01, LK_LIST_DRAW_ACTIVE = 0x02, LK_LIST_DRAW_SCROLL = 0x04,
                    LK_LIST_DRAW_FRAME = 0x08;
inline constexpr u16 LK_LIST_ROW_HEIGHT = 18, LK_LIST_NO_POSITION = 0xFFFF;

typedef struct st_List_data {
  char* pText;   // UTF-8 item text: the caller's (NoRelease) or a pool copy
  char* pValue;  // value text (a pool copy) or null
  u8 state;      // radio or check mark
  u8 nbTextLines;
  u16 h;       // row height
  u8 ExtItem;  // icon of a user-image index
} List_data_t;

typedef struct st_List {
  t_Position_t TotalPos;
  u8 FrameStyle;
  kcp_ListIndexType_t ListType;
  u8 NoRelease;  // 1: the item texts stay the caller's
  u8 stObj;      // LK_LIST_DRAW_*
  u16 NumberOfList, FirstDspList, CurList, nbDspList;
  List_data_t* pList;
  kdxScrollbar_t Scrollbar;
  t_Position_t IndexPos, ListPos, ValuePos, ScrollbarPos;
  // The current item's text sliding in its row when wider than ListPos: the
  // strip's offset, its step (+1, -1, 0 before the first pause), the width
  // to slide and where the row's text window lies.
  s16 TextSlidingCount, TempTextCount;
  u16 TextSlidingWidth;
  t_Position_t TextSlidingPos;
  // The current item's value sliding the same way in its bubble's text window.
  s16 ValueSlidingCount, TempValueCount;
  u16 ValueSlidingWidth;
  t_Position_t ValueSlidingPos;
  u8 ActiveIconCount;
} List_t;

// A current item's value slides through at most this many pixels of it.
inline constexpr u16 LK_VALUE_SLIDE_MAX = 256;

// The one list of the running screen (the list instructions build and show it).
extern List_t DspList;

// The positions plain lists open on (kept across screens) and the radio item marked.
extern u16 CurrentList, CurrentFirstDspList, gv_RadioOn;

// Takes nbList zeroed items from the kernel pools (nothing for 0).
void CreateList(List_t* CList, u8 Type, u8 nbList, u8 Release);
// Sets item Index's text (kind 2), value (3, always copied) or icon (4).
void AddList(List_t* CList, u16 Index, u8 Type, const void* Item, u8 IconIdx);
// AddList on a shown list: a new text of the current item slides again when wider than its row.
void ChangeList(List_t* CList, u16 Index, u8 Type, const void* Item, u8 IconIdx);
// Lays the list out in TotalPos and puts the current item and the page.
void SetListComponent(List_t* CList);
// The first item of a page of `height` pixels that shows CurMenu.
u16 GetListOffset(u16 height, const List_data_t* items, u16 nbTotal, u16 CurMenu);
// Up and down (wrapping); the event, or 0 for another one.
u16 ListMove(List_t* CList, u16 Event, u16 index);
// A digit or a choice of the current item, with the check lists' toggles; 1 when an item was chosen.
u16 ListSelect(List_t* CList, u16 Event, u8 DigitValue);
// Gives the items and their copies back.
void List_ListDestroy(List_t* CList);
// List_ListDestroy, then the whole list cleared.
void List_Destroy(List_t* CList);
// The current item of the lists to come and of the shown list.
void SetCurList(u16 ListNumber);
// The same with the radio item marked.
void SetCurListRadio(u16 v_ActiveLine, u16 v_RadioOn);
// The current item's text slide: stopped and cleared, then, when the text is
// wider than its window, rendered into the sliding strip and started (11 ticks).
void lk8_StartListSlide(List_t* CList);

// One row at pos (its top-left; the row is 18 pixels): the highlight of an
// active row, the index icon of the type, the text at ListPos's x, and for an
// active row with a value (ValueType 1 under the row, 2 above it) the value
// bubble. The row's height, or 0xFFFF for no item.
u16 libListDisplay(List_t* CList, t_Position_t pos, const List_data_t* item, kcp_ListIndexType_t Type, u16 index,
                   u8 isActive, u8 ValueType);
// Draws the parts flagged in stObj (list, active item, scroll bar, frame), refreshes them and clears the flags.
void DisplayList(List_t* CList);
