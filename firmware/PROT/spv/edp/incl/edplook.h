// What the editor process and the look share without the editor process naming the look: the
// input mode the look's input box shows, and the record of what the editing engines ask of the
// look, which the look fills at its start. (The look's own headers name some of the editor
// process's messages themselves, so it includes this header rather than edp.h.)
#pragma once

#include "basictypes.h"
#include "edptypes.h"

// The letter editors' input mode as the look's input box shows it (0 to 3; 2 symbols): the
// editor process moves it, the look resets it when it starts.
extern u8 gv_CurT9Mode;

// ---- What the editing engines ask of the look ------------------------------------------------
// The look above the editor process registers its answers at its start. With nothing registered
// (or an entry left null): no call, no long keys taken by the look, day first and 24-hour
// formats, no key tone, no phone-book search editor, input format 0, no search by initials (the
// look's state before it runs).
typedef struct st_edp_LookQueries {
  bool (*p_InCall)();                        // a call is in progress
  bool (*p_LongKeys)();                      // the look takes long keys of the idle dialler itself
  u8 (*p_DateFormat)();                      // 0 day first, other year first
  u8 (*p_TimeFormat)();                      // 0 24-hour, 1 12-hour
  void (*p_KeyTone)(u8 vp_Tone);             // plays a key tone
  bool (*p_PhonebookSearch)();               // the look's open editor is the phone-book search
  u8 (*p_InputFormat)();                     // the mask type of the open editor's kind (0 without an editor)
  bool (*p_SearchByInitials)(s32 vp_Check);  // the look's test of the search by initials
  // Takes the editor process's own calls for the look (edptypes.h): its cursor, its symbol
  // choice, its predictive-text module and its calculator state. The editor process hands them
  // over at its start.
  void (*p_TakeEditorCalls)(t_lk_EditorCursor vp_Cursor, t_lk_EditorSymbols vp_Symbols, s32 (*pp_T9Module)(),
                            u8 (*pp_Calculator)(u8 vp_Kind));
} t_edp_LookQueries;
// Registers the look's record (kept, not copied; nullptr takes it back).
void edp_SetLookQueries(const t_edp_LookQueries* sp_Queries);
