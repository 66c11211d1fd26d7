// The restore types of a screen's elements and the element records their
// restore procedures keep in a script machine's slots (the machine's data
// area is the union of them).
#pragma once

#include "basictypes.h"
#include "kre1text.h"
#include "kre_text.h"
#include "rtkgener.h"

inline constexpr u8 LK_NB_RESTORE_PROC = 6;

// ---- Restore types ------------------------------------------------------------------------
enum : u16 {
  RESTORE_NONE = 0,
  RESTORE_IMAGE = 0x1000,
  COMMON_RESTORE_TYPE = RESTORE_IMAGE,
  RESTORE_DSPTEXT = 0x1001,
  RESTORE_MENU = 0x8000,
  USER_DEFINED_RESTORE_TYPE = RESTORE_MENU,
  RESTORE_CONFIRM = 0x8001,
  RESTORE_TITLE = 0x8002,
  RESTORE_SOFTKEY = 0x8003,
  RESTORE_FILLBOX = 0x8004,
  RESTORE_EDIT = 0x8005,
  RESTORE_GAME = 0x8006,
  RESTORE_MAGIC4 = 0x8007,
  RESTORE_LIST = 0x8008,
  RESTORE_TIMEOUT = 0x8009,
  RESTORE_LONGLIST = 0x800A,
  NB_RESTORE_TYPE = 0x800B,
};
// The answer of a registration that found no slot, and the slot of an
// element that has none (also the empty entry of the overlap lists).
inline constexpr u8 LK_NO_RESTORE_SLOT = 0xFF;
// Every slot of the screen was taken: the element is drawn without restore
// support (non-blocking, the low octet the low octet of the refused type).
inline constexpr u32 LK_ERR_RESTORE_FULL = 0x86010D00;

// ---- Event codes given to the parsers ------------------------------------------------------
enum : u16 {
  EVT_NONE = 0,
  EVT_TIMER_0 = 1,  // EVT_TIMER_0 .. EVT_TIMER_6: expiries of the look timers TIMER_00 .. TIMER_06
  EVT_TIMER_6 = 7,
  EVT_KEY_INFO = 8,
  EVT_INTERNAL = 9,
};
enum : u16 { EVT_INTER_NONE = 0, EVT_INTER_STOP_MOVE = 1, EVT_INTER_RESTART_MOVE = 2 };
// The look's user timers TIMER_00 .. TIMER_06 (look timers 45 to 51).
inline constexpr u8 TIMER_00 = 45, LK_NB_USER_TIMERS = 7;
inline constexpr t_OperationType APPI_MMI_INTERNAL_IND = 0x331B;

// ---- Element records -----------------------------------------------------------------------
inline constexpr u16 LK_REST_TITLE_MAX = 270, LK_REST_SOFTKEY_MAX = 48, LK_REST_CONFIRM_KEY_MAX = 18,
                     LK_REST_CONFIRM_MAIN_MAX = 108;
inline constexpr u16 LK_TITLE_SWING_START = 17;  // Title_SwingCount of a title just drawn

typedef struct st_DspTitle {
  char str_Title[271];
  u16 Title_SwingCount;
  u8 Type;
} t_DspTitle;
typedef struct st_DspSoftkey {
  char str_skl[55];
  u8 Icon_skl;
  char str_skr[55];
  u8 Icon_skr;
  char str_sketc[55];
  u8 Icon_sketc;
} t_DspSoftkey;
typedef struct st_DrawPopup {
  t_DspTitle s_Title;
  t_DspSoftkey s_Softkey;
} t_DrawPopup;
typedef struct st_DspConfirm {
  t_DrawPopup s_Popup;
  char str_Main[325];
  u8 ReportType;
} t_DspConfirm;
typedef struct st_TimeOut {
  t_TimerID v_TimerId;
  u32 v_RemainTick;
} t_TimeOut;

// One frame of a picture (the icon and animation tables' record).
struct IconTable_t {
  s16 x, y;           // default position
  s16 width, height;  // pixels
  u32 size;           // bytes of bitmap data
  u8 bit_size;        // 3 for every picture
  u8 version;         // bitmap format
  const u8* bitmap;
  u16 duration;  // milliseconds the frame stays; 0 and 0xFFFF: a still frame
};

// A picture or animation placed on the screen (lk9image.h). The overlap
// relation reads v_Target, s_Pos and the two lists.
typedef struct st_DspImage {
  u8 v_Type;
  u8 v_StoreType;  // LK_IMG_STORE_*
  u8 v_Target;     // 0: drawn on the shown screen
  u16 v_mode;      // LK_IMG_MODE_* bits
  u8 v_rop;
  u16 v_AniId;  // the image id in its store
  u16 v_BkColor;
  u16 v_CurFrame;
  u16 v_nbFrame;
  u16 v_TimerId;  // the user timer stepping the frames (EVT_TIMER_0 ..), 0 none
  t_Position_t s_Pos;
  IconTable_t s_CurrentFrameImage;
  u8 nbParent[LK_NB_RESTORE_PROC];  // earlier image or text slots it overlaps
  u8 nbChild[LK_NB_RESTORE_PROC];   // later slots that overlap it
} t_DspImage;
// A display text's layout (lk9dtext.h).
typedef struct st_DspTextExtInfo {
  t_Position_t TotalPos;
  u8 DspTarget;  // 0: drawn on the shown screen
  u16 TXT_Color;
  u16 BG_Color;
  u8 FrameStyle;  // 1: framed, 2-pixel inset
  u8 ScrollType;  // 1 and 2: a scroll bar
  t_kdxTextStyle_t TextStyle;
} t_DspTextExtInfo;
// A boxed, possibly scrolling or sliding text placed on the screen; it owns
// SrcData (a pool copy of the text), its text object, and while it moves a
// sliding strip and a user timer.
typedef struct st_DspText {
  u8 State;  // 1 shown and moving, 2 stopped, 0 gone
  u32 TxtTimerID;
  t_DspTextExtInfo DspTextExtInfo;
  t_Position_t TextPos;
  t_Position_t ScrollbarPos;
  char* SrcData;
  kdxText_t Text;
  kdxScrollbar_t Scrollbar;
  u8 stObj[3];  // redraw the text, the scroll bar, the background and frame
  u8 nbParent[LK_NB_RESTORE_PROC];
  u8 nbChild[LK_NB_RESTORE_PROC];
} t_DspText;

// The data area of a restore slot: room for every element record.
typedef union un_UserData {
  t_DspTitle s_Title;
  t_DspSoftkey s_Softkey;
  t_DspConfirm s_Confirm;
  t_TimeOut s_TimeOut;
  t_DspImage s_Image;
  t_DspText s_DspText;
  u32 a_Words[16];
} t_UserData;
