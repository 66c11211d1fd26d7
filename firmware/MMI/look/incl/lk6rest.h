// The restore procedures of a screen's elements: up to six per script machine,
// each the element's record kept in the machine with its store, restore,
// destroy and event-parser functions. A stored screen context keeps the
// machine, and these procedures bring back what the screen showed; the event
// parsers let an element take user timers, keys and internal events before the
// script machine sees them. Images and display texts that overlap are related
// so that redrawing one redraws the others in the order they were drawn.
#pragma once

#include "basictypes.h"
#include "kre_text.h"
#include "lk1look.h"
#include "lk6recs.h"

// ---- Registration and the slots ------------------------------------------------------------
typedef void (*t_RestoreStoreFunc)(void* pp_Data);
typedef void (*t_RestoreRestoreFunc)(void* pp_Data);
typedef void (*t_RestoreDestroyFunc)(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
typedef u16 (*t_RestoreParserFunc)(void* pp_Data, u16 vp_Event, t_mes* pp_Mes);
// Destroy modes: the slot is emptied for a new screen or re-registered (0),
// a context is being cleared (1).
inline constexpr u8 LK_DESTROY_RENEW = 0, LK_DESTROY_CLEAR = 1, LK_CLEAR_TYPE_CURRENT = 3;

// Registers an element on the current machine; its slot, LK_NO_RESTORE_SLOT
// when all six are taken. The record (may be null) is copied by the type's
// size (lk6_GetRestoreDataSize): the list, long-list, time-out and unknown
// types copy a whole t_UserData, so their record must be one.
u8 lk6_RegisterRestoreProcedure(u16 vp_Type, const void* pp_Record, t_RestoreStoreFunc pp_Store,
                                t_RestoreRestoreFunc pp_Restore, t_RestoreParserFunc pp_Parser,
                                t_RestoreDestroyFunc pp_Destroy);
u8 lk6_RegisterRestoreProc(u16 vp_Type, const void* pp_Record, t_RestoreStoreFunc pp_Store,
                           t_RestoreRestoreFunc pp_Restore, t_RestoreDestroyFunc pp_Destroy);
// The slot a registration of the type would take; LK_NO_RESTORE_SLOT when none is free.
u8 lk6_GetRestoreProc(u16 vp_Type);
// The size of what a registration copies for the type (0: nothing).
u16 lk6_GetRestoreDataSize(u16 vp_Type);
// Slot LK_NO_RESTORE_SLOT: the data of the first slot holding the type; another
// slot: its data when it holds the type; else null.
void* lk6_GetRestoreData(u16 vp_Type, u8 vp_Slot);
// Empties the current machine's slots (destroy mode 0) and clears its user data,
// context key, jump and flags.
void lk6_InitRestoreProc();
// Empties a machine's slots (destroy mode 1 with the clear type); a machine
// stored during a SIM-toolkit session ends the session first unless the
// current screen is being cleared.
void lk6_ClearRestoreProc(t_me* pp_Me, u8 vp_ClearType);
void lk6_RunStoreProc();
void lk6_RunRestoreProc();

// ---- Event parsing -------------------------------------------------------------------------
// Offers the event to the parsers of the current machine's slots; the sum of their answers.
u16 lk6_context_event_parser(t_mes* pp_Mes);
u16 lk6_common_operation_parser(t_me* pp_Me, u8 vp_Slot, u16 vp_Event, t_mes* pp_Mes);
u16 lk6_msg_to_opcode(u32 vp_Op);
u16 lk6_get_opcode(const t_mes* pp_Mes);
u32 lk6_opcode_to_msg(u16 vp_Event);

// ---- Images and display texts --------------------------------------------------------------
// Draws an image or a display text (the image contexts and display texts fill
// the stage slot that does it); other types draw nothing.
void lk6_common_display(u16 vp_Type, void* pp_Record);
void lk6_common_parent_display(u16 vp_Type, void* pp_Record);
void lk6_common_child_display(u16 vp_Type, void* pp_Record);
// Redraws the element of a slot with its relations: parents, itself, children.
void lk6_common_redraw(u8 vp_Slot);
// Whether the rectangles, both corners inclusive, share a point.
bool IsOverrapRect(const t_Position_t* a, const t_Position_t* b);
void lk_find_and_make_relation(u8 vp_Slot);

// ---- Element procedures --------------------------------------------------------------------
// Each registers its element on the current screen and answers the slot
// (LK_NO_RESTORE_SLOT: none free, the element is drawn without restore support).
u8 lk6_look_title_register(const char* pp_Text, u8 vp_Type);
void lk6_look_title_store(void* pp_Data);
void lk6_look_title_restore(void* pp_Data);
void lk6_look_title_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
u8 lk6_look_softkey_register(const char* pp_Left, u8 vp_LeftIcon, const char* pp_Right, u8 vp_RightIcon,
                             const char* pp_Centre, u8 vp_CentreIcon);
void lk6_look_softkey_restore(void* pp_Data);
u8 lk6_look_confirm_register(u8 vp_ReportType, const char* pp_Title, const char* pp_Left, u8 vp_LeftIcon,
                             const char* pp_Right, u8 vp_RightIcon, const char* pp_Main);
void lk6_look_confirm_store(void* pp_Data);
void lk6_look_confirm_restore(void* pp_Data);
void lk6_look_confirm_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
// Registers the screen's time-out (one per screen: a second registration takes
// the same slot and its duration) and starts the timer once for vp_Ms.
u8 lk6_look_timeout_register(t_TimerID vp_TimerId, u32 vp_Ms);
void lk6_look_timeout_store(void* pp_Data);
void lk6_look_timeout_restore(void* pp_Data);
void lk6_look_timeout_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);

// The display text whose procedures ran last (null when none).
extern t_DspText* gs_DspText;
// Registers a display text on the current screen and answers its record
// (State 1) for the caller to lay out; with no slot free the text is drawn
// from a record of its own without restore support. Once laid out,
// lk6_dsptext_relate relates it to the images and texts it overlaps.
t_DspText* lk6_look_dsptext_register();
void lk6_dsptext_relate(t_DspText* pp_Dt);
void lk6_look_dsptext_store(void* pp_Data);
void lk6_look_dsptext_restore(void* pp_Data);
void lk6_look_dsptext_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
// Its own user timer steps a moving text; the up and down keys scroll a text
// with a scroll bar; the internal events stop and restart its moving.
u16 lk6_look_dsptext_parser(void* pp_Data, u16 vp_Event, t_mes* pp_Mes);

// ---- The editor element (lk6edit.cpp) --------------------------------------------------------
// What a stored screen keeps of its editor: the state of the look's editor record
// (lk2edit.h) without its text, which the editor process keeps and echoes back on
// the resumption.
typedef struct st_UdbEditor {
  u8 v_Editor, v_EditorId, v_EditorMode, v_EditorState;
  u16 v_MinSize, v_MaxSize, v_InputLength;
  bool v_Started;
  u8 v_EdMode;
  u8 v_InCtx;  // the no-call context stored for the editor (0: none)
  t_Softkey s_Softkey;
} t_UdbEditor;
// The interrupted editors kept aside; entries 3 and 4 hold the message and memo
// editors' state.
enum : u8 {
  INPUT_STORE_BUFFER1 = 0,
  INPUT_STORE_BUFFER2 = 1,
  INPUT_STORE_BUFFER3 = 2,
  INPUT_STORE_MG4 = 3,
  INPUT_STORE_MEMO = 4,
  LK_NB_INPUT_STORE = 5,
};
extern t_UdbEditor gs_StoreInputBuf[LK_NB_INPUT_STORE];
// Set by the messaging application when the message being edited has been saved.
extern u8 gv_CheckMg4EditSaved;
// Registers the current screen's editor: storing the screen suspends it (the
// editor process told, the look's box given back), restoring resumes it, and
// clearing a stored screen stops it unless its message or memo was saved.
u8 lk6_look_editor_register();
void lk6_look_editor_store(void* pp_Data);
void lk6_look_editor_restore(void* pp_Data);
void lk6_look_editor_destroy(void* pp_Data, u8 vp_Mode, u8 vp_ClearType);
