// The restore procedures of the screen elements (see lk6rest.h): the six slots
// of a machine, registering, storing, restoring and destroying elements, the
// event parsers and the overlap relations of images and display texts, and the
// element procedures of titles, soft keys, confirmations and time-outs.
#include "lk6rest.h"

#include <cstring>
#include "basictypes.h"

#include "din3def.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk4disp.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "tra.h"

namespace {
constexpr u8 LK_REST_TRACE = 56;
constexpr u32 LK_FL_STK_STORED = 1u << 20;  // v_Flag of a machine stored during a SIM-toolkit session
bool v_Restoring;                           // the restore procedures of the current screen are running

bool Used(const t_RestoreProc& p) { return p.v_RestoreType != RESTORE_NONE; }
bool Related(u16 vp_Type) { return vp_Type == RESTORE_IMAGE || vp_Type == RESTORE_DSPTEXT; }

// Copies at most vp_Max bytes of a UTF-8 text and ends it, never cutting a
// character in two (a null text is an empty one).
void CopyText(char* pp_Dst, const char* pp_Src, u16 vp_Max) {
  u16 n = 0;
  if (pp_Src != nullptr)
    while (n < vp_Max && pp_Src[n] != '\0') ++n;
  if (pp_Src != nullptr && pp_Src[n] != '\0')
    while (n > 0 && (static_cast<u8>(pp_Src[n]) & 0xC0) == 0x80) --n;
  if (n != 0) std::memcpy(pp_Dst, pp_Src, n);
  pp_Dst[n] = '\0';
}
const u8* Text(const char* s) { return reinterpret_cast<const u8*>(s); }

// The overlap lists of an image or a display text record.
struct Lists {
  u8 target;
  t_Position_t pos;
  u8* parent;
  u8* child;
};
bool ListsOfRecord(u16 vp_Type, void* pp_Record, Lists& l) {
  if (pp_Record == nullptr) return false;
  if (vp_Type == RESTORE_IMAGE) {
    auto* r = static_cast<t_DspImage*>(pp_Record);
    l = Lists{r->v_Target, r->s_Pos, r->nbParent, r->nbChild};
    return true;
  }
  if (vp_Type == RESTORE_DSPTEXT) {
    auto* r = static_cast<t_DspText*>(pp_Record);
    l = Lists{r->DspTextExtInfo.DspTarget, r->DspTextExtInfo.TotalPos, r->nbParent, r->nbChild};
    return true;
  }
  return false;
}
bool ListsOf(t_RestoreProc& p, Lists& l) { return ListsOfRecord(p.v_RestoreType, &p.s_RestoreData, l); }
// Puts a slot number into the first free entry of a list; false when full.
bool Enter(u8* pp_List, u8 vp_Slot) {
  for (u8 i = 0; i < LK_NB_RESTORE_PROC; ++i)
    if (pp_List[i] == LK_NO_RESTORE_SLOT) {
      pp_List[i] = vp_Slot;
      return true;
    }
  return false;
}
// Draws every slot a list names, in list order.
void DisplayList(const u8* pp_List) {
  t_RestoreProc* a = gs_look.s_me.a_RestoreProc;
  for (u8 i = 0; i < LK_NB_RESTORE_PROC; ++i) {
    const u8 s = pp_List[i];
    if (s < LK_NB_RESTORE_PROC && Related(a[s].v_RestoreType))
      lk6_common_display(a[s].v_RestoreType, &a[s].s_RestoreData);
  }
}

// Destroys a used slot's element and empties the slot.
void Empty(t_RestoreProc& p, u8 vp_Mode, u8 vp_ClearType) {
  if (Used(p) && p.p_DestroyFunc != nullptr) p.p_DestroyFunc(&p.s_RestoreData, vp_Mode, vp_ClearType);
  std::memset(&p, 0, sizeof p);
}

void StartTimerOnce(t_TimerID vp_Id, u32 vp_Ticks, u32 vp_Precision) {
  RtkStartTimer(vp_Id, Rtk06_3DetermineTaskNumber(PROCESS_MMI), vp_Ticks, RTK_TIMER_ONE_SHOT, vp_Precision);
}

// A title kept in a record comes back where it had slid to.
void KeepSlide(t_DspTitle& r) {
  r.Title_SwingCount = Title_SwingCount;
  lk_StopTimer(TIMER_TITLE_SLIDING);
}
void BringBackSlide(const t_DspTitle& r) {
  if (Title_SwingCount != LK_TITLE_SWING_START || r.Title_SwingCount == LK_TITLE_SWING_START) return;
  Title_SwingCount = r.Title_SwingCount;
  const t_Position_t& p = Title_SwingPos;
  lk4_CopyScreen(0, p.x, p.y, p.w, p.h, 1, p.x, Title_SwingCount, p.w, p.h);
}
void FillTitle(t_DspTitle& r, const char* pp_Text, u8 vp_Type) {
  CopyText(r.str_Title, pp_Text, LK_REST_TITLE_MAX);
  r.Title_SwingCount = LK_TITLE_SWING_START;
  r.Type = vp_Type;
}
}  // namespace

// ---- Slots -----------------------------------------------------------------------------------
u8 lk6_GetRestoreProc(u16 vp_Type) {
  const t_RestoreProc* a = gs_look.s_me.a_RestoreProc;
  for (u8 i = 0; i < LK_NB_RESTORE_PROC; ++i) {
    if (!Used(a[i])) return i;
    // A screen has one time-out: a second registration takes its slot.
    if (vp_Type == RESTORE_TIMEOUT && a[i].v_RestoreType == RESTORE_TIMEOUT) return i;
  }
  return LK_NO_RESTORE_SLOT;
}

u16 lk6_GetRestoreDataSize(u16 vp_Type) {
  switch (vp_Type) {
    case RESTORE_NONE:
    case RESTORE_MENU:
    case RESTORE_FILLBOX:
    case RESTORE_GAME:
    case RESTORE_MAGIC4:
      return 0;
    case RESTORE_IMAGE:
      return sizeof(t_DspImage);
    case RESTORE_DSPTEXT:
      return sizeof(t_DspText);
    case RESTORE_CONFIRM:
      return sizeof(t_DspConfirm);
    case RESTORE_TITLE:
      return sizeof(t_DspTitle);
    case RESTORE_SOFTKEY:
      return sizeof(t_DspSoftkey);
    default:
      return sizeof(t_UserData);
  }
}

u8 lk6_RegisterRestoreProcedure(u16 vp_Type, const void* pp_Record, t_RestoreStoreFunc pp_Store,
                                t_RestoreRestoreFunc pp_Restore, t_RestoreParserFunc pp_Parser,
                                t_RestoreDestroyFunc pp_Destroy) {
  if (v_Restoring) {
    // An element drawn again by a restore (a popup's title) is already among the screen's
    // elements: it keeps its slot, so that each restore does not add one more.
    for (u8 i = 0; i < LK_NB_RESTORE_PROC; ++i)
      if (gs_look.s_me.a_RestoreProc[i].v_RestoreType == vp_Type) return i;
  }
  const u8 slot = lk6_GetRestoreProc(vp_Type);
  if (slot == LK_NO_RESTORE_SLOT) {
    // Slot 0 is a valid answer: a full screen answers a slot number no caller can mistake.
    LK_TRACE(LK_REST_TRACE, "RESTORE_PROC_FULL");
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_RESTORE_FULL | (vp_Type & 0xFFu));
    return LK_NO_RESTORE_SLOT;
  }
  t_RestoreProc& p = gs_look.s_me.a_RestoreProc[slot];
  if (p.v_RestoreType == vp_Type) {
    if (p.p_DestroyFunc != nullptr) {
      p.p_DestroyFunc(&p.s_RestoreData, LK_DESTROY_RENEW, LK_CLEAR_TYPE_CURRENT);
      p.p_DestroyFunc = nullptr;
    } else {
      std::memset(&p.s_RestoreData, 0, sizeof p.s_RestoreData);
    }
  }
  p.v_RestoreType = vp_Type;
  p.p_StoreFunc = pp_Store;
  p.p_RestoreFunc = pp_Restore;
  p.p_EventParserFunc = pp_Parser;
  p.p_DestroyFunc = pp_Destroy;
  const u16 size = lk6_GetRestoreDataSize(vp_Type);
  if (pp_Record != nullptr && size != 0) std::memcpy(&p.s_RestoreData, pp_Record, size);
  if (Related(vp_Type)) lk_find_and_make_relation(slot);
  return slot;
}

u8 lk6_RegisterRestoreProc(u16 vp_Type, const void* pp_Record, t_RestoreStoreFunc pp_Store,
                           t_RestoreRestoreFunc pp_Restore, t_RestoreDestroyFunc pp_Destroy) {
  return lk6_RegisterRestoreProcedure(vp_Type, pp_Record, pp_Store, pp_Restore, nullptr, pp_Destroy);
}

void* lk6_GetRestoreData(u16 vp_Type, u8 vp_Slot) {
  t_RestoreProc* a = gs_look.s_me.a_RestoreProc;
  if (vp_Slot == LK_NO_RESTORE_SLOT) {
    for (u8 i = 0; i < LK_NB_RESTORE_PROC; ++i)
      if (a[i].v_RestoreType == vp_Type) return &a[i].s_RestoreData;
    return nullptr;
  }
  if (vp_Slot < LK_NB_RESTORE_PROC && a[vp_Slot].v_RestoreType == vp_Type) return &a[vp_Slot].s_RestoreData;
  return nullptr;
}

void lk6_InitRestoreProc() {
  t_me& me = gs_look.s_me;
  for (t_RestoreProc& p : me.a_RestoreProc) Empty(p, LK_DESTROY_RENEW, LK_CLEAR_TYPE_CURRENT);
  me.s_UserData.v_Word = 0;
  me.s_UserData.p_Pointer = nullptr;
  me.v_SaveCtxKey = 0;
  me.p_JumpMcc = nullptr;
  me.v_Flag = 0;
}

void lk6_ClearRestoreProc(t_me* pp_Me, u8 vp_ClearType) {
  if (pp_Me == nullptr) return;
  if ((pp_Me->v_Flag & LK_FL_STK_STORED) != 0 && vp_ClearType != LK_CLEAR_TYPE_CURRENT) {
    // The toolkit's screen is discarded: its session ends, without disturbing the running machine.
    LK_TRACE(LK_REST_TRACE, "Terminate SIM-AT context");
    static t_me s_Aside;
    s_Aside = gs_look.s_me;
    lk2_12start_menu_edit_fsm(mcc_st_session_terminated, nullptr);
    gs_look.s_me = s_Aside;
  }
  for (t_RestoreProc& p : pp_Me->a_RestoreProc) Empty(p, LK_DESTROY_CLEAR, vp_ClearType);
  // A discarded menu screen gives its saved menu record back before its user data goes.
  if (pp_Me->v_State == MCC_NAVIG_S || pp_Me->v_State == MCC_NAVIGSD_S) lk_menu_api_ReleaseMenuData(pp_Me);
  pp_Me->v_SaveCtxKey = 0;
  pp_Me->p_JumpMcc = nullptr;
  pp_Me->s_UserData.p_Pointer = nullptr;
  pp_Me->s_UserData.v_Word = 0;
  pp_Me->v_Flag = 0;
}

void lk6_RunStoreProc() {
  for (t_RestoreProc& p : gs_look.s_me.a_RestoreProc) {
    if (!Used(p)) return;
    if (p.p_StoreFunc != nullptr) p.p_StoreFunc(&p.s_RestoreData);
  }
}
void lk6_RunRestoreProc() {
  v_Restoring = true;
  for (t_RestoreProc& p : gs_look.s_me.a_RestoreProc) {
    if (!Used(p)) break;
    if (p.p_RestoreFunc != nullptr) p.p_RestoreFunc(&p.s_RestoreData);
  }
  v_Restoring = false;
}

// ---- Event parsing ---------------------------------------------------------------------------
u16 lk6_msg_to_opcode(u32 vp_Op) {
  for (u8 i = 0; i < LK_NB_USER_TIMERS; ++i)
    if (vp_Op == lk_TimerIdentity(static_cast<u8>(TIMER_00 + i))) return static_cast<u16>(EVT_TIMER_0 + i);
  if (vp_Op == APPI_EDP_KEY_INFO_IND) return EVT_KEY_INFO;
  if (vp_Op == APPI_MMI_INTERNAL_IND) return EVT_INTERNAL;
  return EVT_NONE;
}
u16 lk6_get_opcode(const t_mes* pp_Mes) {
  return lk6_msg_to_opcode(pp_Mes->v_IsTimer ? pp_Mes->v_TimerID : static_cast<u32>(pp_Mes->v_OperationType));
}
u32 lk6_opcode_to_msg(u16 vp_Event) {
  if (vp_Event < EVT_TIMER_0 || vp_Event > EVT_TIMER_6) return 0;
  return lk_TimerIdentity(static_cast<u8>(TIMER_00 + vp_Event - EVT_TIMER_0));
}

u16 lk6_common_operation_parser(t_me* pp_Me, u8 vp_Slot, u16 vp_Event, t_mes* pp_Mes) {
  if (pp_Me == nullptr || vp_Slot >= LK_NB_RESTORE_PROC) return 0;
  t_RestoreProc& p = pp_Me->a_RestoreProc[vp_Slot];
  if (!Used(p) || p.p_EventParserFunc == nullptr) return 0;
  return p.p_EventParserFunc(&p.s_RestoreData, vp_Event, pp_Mes);
}

u16 lk6_context_event_parser(t_mes* pp_Mes) {
  const u16 event = lk6_get_opcode(pp_Mes);
  if (event == EVT_NONE) return 0;
  u16 handled = 0;
  for (u8 i = 0; i < LK_NB_RESTORE_PROC; ++i)
    handled = static_cast<u16>(handled + lk6_common_operation_parser(&gs_look.s_me, i, event, pp_Mes));
  return handled;
}

// ---- Images and display texts ----------------------------------------------------------------
bool IsOverrapRect(const t_Position_t* a, const t_Position_t* b) {
  const u32 ax1 = u32{a->x} + a->w, ay1 = u32{a->y} + a->h, bx1 = u32{b->x} + b->w, by1 = u32{b->y} + b->h;
  return !(ax1 < b->x || bx1 < a->x || ay1 < b->y || by1 < a->y);
}

void lk_find_and_make_relation(u8 vp_Slot) {
  if (vp_Slot >= LK_NB_RESTORE_PROC) return;
  t_RestoreProc* a = gs_look.s_me.a_RestoreProc;
  Lists fresh{};
  if (!ListsOf(a[vp_Slot], fresh)) {
    tra1_assert(__FILE__, __LINE__, "Related(type)", "Wrong restore type");
    return;
  }
  std::memset(fresh.parent, LK_NO_RESTORE_SLOT, LK_NB_RESTORE_PROC);
  std::memset(fresh.child, LK_NO_RESTORE_SLOT, LK_NB_RESTORE_PROC);
  if (fresh.target != 0) return;  // not on the shown screen: no relation
  const bool image = a[vp_Slot].v_RestoreType == RESTORE_IMAGE;
  for (u8 i = 0; i < vp_Slot; ++i) {
    Lists old{};
    if (!ListsOf(a[i], old) || old.target != fresh.target || !IsOverrapRect(&old.pos, &fresh.pos)) continue;
    LK_TRACE(LK_REST_TRACE, image ? "_IMAGE:Overraped(%d)" : "_TEXT:Overraped(%d)", i);
    Enter(old.child, vp_Slot);
    Enter(fresh.parent, i);
  }
}

void lk6_common_display(u16 vp_Type, void* pp_Record) {
  if (Related(vp_Type) && pp_Record != nullptr) gs_lk_Stages.p_ElementDisplay(vp_Type, pp_Record);
}
void lk6_common_parent_display(u16 vp_Type, void* pp_Record) {
  Lists l{};
  if (ListsOfRecord(vp_Type, pp_Record, l)) DisplayList(l.parent);
}
void lk6_common_child_display(u16 vp_Type, void* pp_Record) {
  Lists l{};
  if (ListsOfRecord(vp_Type, pp_Record, l)) DisplayList(l.child);
}
void lk6_common_redraw(u8 vp_Slot) {
  if (vp_Slot >= LK_NB_RESTORE_PROC) return;
  t_RestoreProc& p = gs_look.s_me.a_RestoreProc[vp_Slot];
  if (!Related(p.v_RestoreType)) return;
  lk6_common_parent_display(p.v_RestoreType, &p.s_RestoreData);
  lk6_common_display(p.v_RestoreType, &p.s_RestoreData);
  lk6_common_child_display(p.v_RestoreType, &p.s_RestoreData);
}

// ---- Titles ----------------------------------------------------------------------------------
u8 lk6_look_title_register(const char* pp_Text, u8 vp_Type) {
  t_DspTitle r{};
  FillTitle(r, pp_Text, vp_Type);
  return lk6_RegisterRestoreProc(RESTORE_TITLE, &r, lk6_look_title_store, lk6_look_title_restore,
                                 lk6_look_title_destroy);
}
void lk6_look_title_store(void* pp_Data) { KeepSlide(*static_cast<t_DspTitle*>(pp_Data)); }
void lk6_look_title_restore(void* pp_Data) {
  const t_DspTitle& r = *static_cast<const t_DspTitle*>(pp_Data);
  DrawTitle(Text(r.str_Title), r.Type, 0);
  BringBackSlide(r);
}
void lk6_look_title_destroy(void* pp_Data, u8, u8) {
  std::memset(pp_Data, 0, sizeof(t_DspTitle));
  lk_StopTimer(TIMER_TITLE_SLIDING);
}

// ---- Soft keys -------------------------------------------------------------------------------
u8 lk6_look_softkey_register(const char* pp_Left, u8 vp_LeftIcon, const char* pp_Right, u8 vp_RightIcon,
                             const char* pp_Centre, u8 vp_CentreIcon) {
  t_DspSoftkey r{};
  CopyText(r.str_skl, pp_Left, LK_REST_SOFTKEY_MAX);
  CopyText(r.str_skr, pp_Right, LK_REST_SOFTKEY_MAX);
  CopyText(r.str_sketc, pp_Centre, LK_REST_SOFTKEY_MAX);
  r.Icon_skl = vp_LeftIcon;
  r.Icon_skr = vp_RightIcon;
  r.Icon_sketc = vp_CentreIcon;
  return lk6_RegisterRestoreProc(RESTORE_SOFTKEY, &r, nullptr, lk6_look_softkey_restore, nullptr);
}
void lk6_look_softkey_restore(void* pp_Data) {
  const t_DspSoftkey& r = *static_cast<const t_DspSoftkey*>(pp_Data);
  DrawSoftkey(Text(r.str_skl), r.Icon_skl, Text(r.str_skr), r.Icon_skr, Text(r.str_sketc), r.Icon_sketc, 0);
}

// ---- Confirmations ---------------------------------------------------------------------------
u8 lk6_look_confirm_register(u8 vp_ReportType, const char* pp_Title, const char* pp_Left, u8 vp_LeftIcon,
                             const char* pp_Right, u8 vp_RightIcon, const char* pp_Main) {
  static t_DspConfirm s_Rec;  // too large for the look's stack
  s_Rec = t_DspConfirm{};
  s_Rec.ReportType = vp_ReportType;
  FillTitle(s_Rec.s_Popup.s_Title, pp_Title, TITLE_POPUP);
  t_DspSoftkey& k = s_Rec.s_Popup.s_Softkey;
  CopyText(k.str_skl, pp_Left, LK_REST_CONFIRM_KEY_MAX);
  CopyText(k.str_skr, pp_Right, LK_REST_CONFIRM_KEY_MAX);
  k.Icon_skl = vp_LeftIcon;
  k.Icon_skr = vp_RightIcon;
  CopyText(s_Rec.str_Main, pp_Main, LK_REST_CONFIRM_MAIN_MAX);
  return lk6_RegisterRestoreProc(RESTORE_CONFIRM, &s_Rec, lk6_look_confirm_store, lk6_look_confirm_restore,
                                 lk6_look_confirm_destroy);
}
void lk6_look_confirm_store(void* pp_Data) { KeepSlide(static_cast<t_DspConfirm*>(pp_Data)->s_Popup.s_Title); }
void lk6_look_confirm_restore(void* pp_Data) {
  const t_DspConfirm& r = *static_cast<const t_DspConfirm*>(pp_Data);
  const t_DspSoftkey& k = r.s_Popup.s_Softkey;
  DrawConfirm(r.ReportType, Text(r.s_Popup.s_Title.str_Title), Text(k.str_skl), k.Icon_skl, Text(k.str_skr), k.Icon_skr,
              Text(r.str_Main), 0);
  BringBackSlide(r.s_Popup.s_Title);
}
void lk6_look_confirm_destroy(void* pp_Data, u8, u8) {
  std::memset(&static_cast<t_DspConfirm*>(pp_Data)->s_Popup.s_Title, 0, sizeof(t_DspTitle));
  lk_StopTimer(TIMER_TITLE_SLIDING);
}

// ---- Time-outs -------------------------------------------------------------------------------
u8 lk6_look_timeout_register(t_TimerID vp_TimerId, u32 vp_Ms) {
  t_UserData r{};  // a time-out's registration copies the whole data area
  r.s_TimeOut.v_TimerId = vp_TimerId;
  const u8 slot = lk6_RegisterRestoreProc(RESTORE_TIMEOUT, &r, lk6_look_timeout_store, lk6_look_timeout_restore,
                                          lk6_look_timeout_destroy);
  // Without a slot the time-out still runs; it only does not survive a stored screen.
  RtkStopTimer(vp_TimerId);
  StartTimerOnce(vp_TimerId, lk_MsToTicks(vp_Ms), lk_MsToTicks(vp_Ms / 100));
  return slot;
}
void lk6_look_timeout_store(void* pp_Data) {
  t_TimeOut& r = *static_cast<t_TimeOut*>(pp_Data);
  r.v_RemainTick = RtkTimerExtractValue(r.v_TimerId);
  RtkStopTimer(r.v_TimerId);
}
void lk6_look_timeout_restore(void* pp_Data) {
  const t_TimeOut& r = *static_cast<const t_TimeOut*>(pp_Data);
  // A time-out that no longer ran when the screen was stored (ended or
  // stopped) stays stopped: starting it would end a wait that is over.
  if (r.v_RemainTick != 0) StartTimerOnce(r.v_TimerId, r.v_RemainTick, 0);
}
void lk6_look_timeout_destroy(void* pp_Data, u8, u8) {
  t_TimeOut& r = *static_cast<t_TimeOut*>(pp_Data);
  RtkStopTimer(r.v_TimerId);
  r = t_TimeOut{};
}
