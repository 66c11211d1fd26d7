// Long lists (LongList_t): lists whose items stay in the owning application
// (message lists, media box, downloaded media, cell-broadcast channels) and
// are fetched one at a time from its item providers; five 18-pixel rows, the
// current item with its value bubble and sliding text, the scroll bar, the
// positions each kind of list remembers, and the page windows of the message
// lists whose names are looked up in the phonebooks.
#pragma once

#include "basictypes.h"
#include "kre1text.h"
#include "kre_text.h"

enum : u8 {
  LONGLIST_SMS_INBOX = 0,
  LONGLIST_SMS_OUTBOX = 1,
  LONGLIST_MBOX_IMAGE = 2,
  LONGLIST_MBOX_MELODY = 3,
  LONGLIST_MBOX_VOICE = 4,
  LONGLIST_MMS_IMAGE = 5,
  LONGLIST_MMS_MELODY = 6,
  LONGLIST_DIR_MELODY = 7,
  LONGLIST_DIR_MGN_MELODY = 8,
  LONGLIST_MMS_VOICE = 9,
  LONGLIST_NORMAL_POINTER = 10,
  LONGLIST_CB_CHANNEL = 11,
  NB_LONGLIST_TYPE = 12
};
typedef u8 LongList_type_t;

typedef struct st_LongList {
  u8 stObj;  // LK_LIST_DRAW_* (lk8list.h)
  u8 FrameStyle;
  LongList_type_t LongListType;
  u8 ValueFlag;  // the media box's melody list shows values
  u16 nbList, FirstDspList, CurList, nbDspList, MoveEvent;
  void* ListData;   // the application's, handed to its providers
  char* DspData;    // the current item's text (a pool block) or null
  char* ValueData;  // its value (a pool block) or null
  s16 TextSlidingCount, TempTextCount;
  u16 TextSlidingWidth;
  s16 ValueSlidingCount, TempValueCount;  // the current item's value sliding in its bubble
  u16 ValueSlidingWidth;
  kdxScrollbar_t Scrollbar;
  t_Position_t TotalPos, ListPos, ValuePos, IndexPos, ScrollbarPos, TextSlidingPos, ValueSlidingPos;
} LongList_t;

// The long list of the running screen.
extern LongList_t DspLongList;
// The remembered positions of the lists (kept across screens).
extern u16 InboxCurrentList, InboxFirstDspList, OutboxCurrentList, OutboxFirstDspList;
extern u16 gv_ImageListIndex, MboxImageFirstDspList, gv_MboxMelIndex, MboxMelodyFirstDspList;
extern u16 CurrentLongList, MboxVoiceFirstDspList, MMSImageFirstDspList, MMSMelodyFirstDspList, DirMelodyFirstDspList,
    DirMGNMelodyFirstDspList, MMSVoiceFirstDspList, CBFirstDspList;

// Puts the application's list (the previous one destroyed first): type, data, count, the
// current and first items capped at count - 1.
void lk_PutLongList(LongList_t* l, u8 ListType, void* Data, u16 nbList, u16 CurList, u16 FirstDspList);
void lk_SetLongListExtInfo(LongList_t* l, const t_Position_t* TotalPos, u8 FrameStyle, u8 ScrollbarType);
// Lays the list out, puts the page and prepares the current item.
void lk_SetLongList(LongList_t* l);
// The current item's text and value from the providers, and their slide.
void lk_SetDspLonglistItem(LongList_t* l);
void lk_SetActiveLongList(LongList_t* l);
// The same with the current text's slide rendered in the given style of
// SaveCurListTextImage: white on the active band, or green for a protected
// object.
inline constexpr u8 LK_SLIDE_TEXT_NORMAL = 2, LK_SLIDE_TEXT_PROTECTED = 5;
void lk_SetActiveLongListStyle(LongList_t* l, u8 vp_TextType);
// Draws the rows, the current one with its value, the scroll bar and frame; the whole screen refreshed.
void lk_DisplayLongList(LongList_t* l);
// Up (4) and down (5) with wrap; the event, 0 for another one.
u16 lk_LongListMove(LongList_t* l, u16 Event);
void lk_DestroyLongList(LongList_t* l);

// The two remembered variables of a list type; setting both to n; the shown list's current item.
void lk_GetLongListPtr(u8 type, u16** p_CurList, u16** p_FirstList);
void lk_SetCurLongList(u8 type, u16 n);
u16 lk_GetCurLongList(u8 type);
const char* lk_GetCurLongListString();
const char* lk_GetCurLongListValue();

// The providers: a pool copy of the item's name (at most LK_LONGLIST_TEXT_MAX bytes, cut before
// a character that does not fit), null when the application has none; the caller releases it.
inline constexpr u16 LK_LONGLIST_TEXT_MAX = 242;
char* lk_GetSmsListStr(void* p_Data, u16 Index);
char* lk_GetMboxImageListStr(void* p_Data, u16 Index);
char* lk_GetMboxMelodyListStr(void* p_Data, u16 Index);
char* lk_GetMboxVoiceListStr(void* p_Data, u16 Index);
char* lk_GetDirMelodyListStr(void* p_Data, u16 Index);
char* lk_GetDirMGNMelodyListStr(void* p_Data, u16 Index);
char* lk_GetCBListStr(void* p_Data, u16 Index);
char* lk_GetLongListStrItem(const LongList_t* l, u16 Index);
char* lk_GetLongListValueItem(const LongList_t* l, u16 Index);
u16 lk_GetLongListIndexItem(const LongList_t* l, u16 Index);

// The rows of a message list's page (at most 6): false when the arguments allow none.
bool lk_GetSmsListSearchIndex(u16 v_nbTotal, u16 v_Cur, u16 v_nbDsp, u16* p_StartIndex, u16* p_EndIndex);
// Whether moving the message list by Event shows a new page, and its rows.
bool SmsListUpDown(const LongList_t* l, u16 Event, u16* p_StartIndex, u16* p_EndIndex);
u16 GetSmsCurrentList();
void SetSmsCurrentList(u16 v);
