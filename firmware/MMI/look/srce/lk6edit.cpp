// The editor element of a screen (see lk6rest.h): a stored screen suspends its
// editor and gives the look's box back, a restored one resumes it, and a stored
// screen that is thrown away stops its editor, keeping the message and memo
// editors whose text was saved meanwhile.
#include <cstring>

#include "basictypes.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk2edit.h"
#include "lk6rest.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "rtkgener.h"

t_UdbEditor gs_StoreInputBuf[LK_NB_INPUT_STORE];
u8 gv_CheckMg4EditSaved = 0;

namespace {
constexpr u8 LK_EDIT_TRACE = 56;
// The editor process's states of an editor.
constexpr u8 LK_EDITOR_SUSPENDED = 0, LK_EDITOR_ACTIVE = 1;

t_UdbEditor& RecordOf(void* pp_Data) { return *static_cast<t_UdbEditor*>(pp_Data); }

// Stops the editor of a stored screen: the running one when the current screen
// is cleared, else the suspended editor the record names (one that never
// started has nothing to stop).
void StopEditor(t_UdbEditor& r, u8 vp_ClearType) {
  if (vp_ClearType == LK_CLEAR_TYPE_CURRENT) {
    lk2_21_stop_editor();
    gs_Editor.v_Started = 0;
    return;
  }
  if (r.v_Started) lk2_send_stop_editor(r.v_EditorId);
  r.v_Started = false;
}
}  // namespace

static_assert(sizeof(t_UdbEditor) <= sizeof(t_UserData), "an editor's state fits a restore slot's record");

u8 lk6_look_editor_register() {
  const t_UserData r{};
  return lk6_RegisterRestoreProc(RESTORE_EDIT, &r, lk6_look_editor_store, lk6_look_editor_restore,
                                 lk6_look_editor_destroy);
}

void lk6_look_editor_store(void* pp_Data) {
  t_UdbEditor& r = RecordOf(pp_Data);
  const t_editor& e = gs_Editor;
  r.v_Editor = e.v_Editor;
  r.v_EditorId = e.v_EditorId;
  r.v_EditorMode = e.v_EditorMode;
  r.v_EditorState = e.v_EditorState;
  r.v_MinSize = e.v_MinSize;
  r.v_MaxSize = e.v_MaxSize;
  r.v_InputLength = e.v_InputLength;
  r.v_Started = e.v_Started == 1;
  r.v_EdMode = e.v_EdMode;
  r.v_InCtx = 0;
  r.s_Softkey = e.s_Softkey;
  if (r.v_Editor == ED_MG4 && &r != &gs_StoreInputBuf[INPUT_STORE_MG4]) {
    lk_StopTimer(TIMER_MAGIC4);
    gs_StoreInputBuf[INPUT_STORE_MG4] = r;
    LK_TRACE(LK_EDIT_TRACE, "MG4 EDIT STORE");
    fMg4_Invalidate = 0;  // the messaging display keeps nothing to draw again
  } else if (r.v_Editor == ED_NEWMEMO) {
    gs_StoreInputBuf[INPUT_STORE_MEMO] = r;
  }
  lk_StopTimer(TIMER_DISPLAY_CURSOR);
  // Only an editor the editor process runs is suspended there.
  if (r.v_Started) lk2_23_ed_change_state(r.v_EditorId, LK_EDITOR_SUSPENDED);
  lk_destroy_editor();
}

void lk6_look_editor_restore(void* pp_Data) {
  t_UdbEditor& r = RecordOf(pp_Data);
  t_editor& e = gs_Editor;
  e.v_Editor = r.v_Editor;
  e.v_EditorId = r.v_EditorId;
  e.v_EditorMode = r.v_EditorMode;
  e.v_EditorState = r.v_EditorState;
  e.v_MinSize = r.v_MinSize;
  e.v_MaxSize = r.v_MaxSize;
  e.v_InputLength = r.v_InputLength;
  e.v_Started = 0;  // until the editor process confirms the resumption
  e.v_EdMode = r.v_EdMode;
  e.s_Softkey = r.s_Softkey;
  r.v_InCtx = 0;
  if (r.v_Editor == ED_MG4) {
    gs_StoreInputBuf[INPUT_STORE_MG4] = t_UdbEditor{};
    fMg4_Invalidate = 0;
  }
  if (r.v_Editor == ED_NEWMEMO) gs_StoreInputBuf[INPUT_STORE_MEMO] = t_UdbEditor{};
  if (r.v_Started) lk2_23_ed_change_state(r.v_EditorId, LK_EDITOR_ACTIVE);
}

void lk6_look_editor_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType) {
  if (vp_Mode != LK_DESTROY_CLEAR) return;
  t_UdbEditor& r = RecordOf(pp_Data);
  if (r.v_Editor == ED_MG4) {
    t_UdbEditor& kept = gs_StoreInputBuf[INPUT_STORE_MG4];
    if (gv_CheckMg4EditSaved) {
      // The message was saved: the kept editor no longer belongs to a stored screen.
      kept.v_InCtx = 0;
      LK_TRACE(LK_EDIT_TRACE, "<MG4> gv_CheckMg4EditSaved = TRUE");
      if (vp_ClearType == LK_CLEAR_TYPE_CURRENT) StopEditor(r, vp_ClearType);
    } else {
      LK_TRACE(LK_EDIT_TRACE, "<MG4> lk6_look_editor_destroy");
      StopEditor(r, vp_ClearType);
      kept = t_UdbEditor{};
    }
    return;
  }
  if (r.v_Editor == ED_NEWMEMO) {
    t_UdbEditor& kept = gs_StoreInputBuf[INPUT_STORE_MEMO];
    if (gv_CheckMg4EditSaved) {
      kept.v_InCtx = 0;
    } else {
      StopEditor(r, vp_ClearType);
      kept = t_UdbEditor{};
    }
    return;
  }
  StopEditor(r, vp_ClearType);
}
