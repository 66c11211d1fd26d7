// What the editing engines read of the look, behind calls of their own: each asks the record the
// look registers (edp_SetLookQueries, edp.h) and answers the look's state before it runs while
// none is registered.
#pragma once

#include "basictypes.h"
#include "edptypes.h"

bool edp_LookInCall();    // a call is in progress
bool edp_LookLongKeys();  // the look takes long keys of the idle dialler itself
u8 edp_LookDateFormat();  // 0 day first, other year first
u8 edp_LookTimeFormat();  // 0 24-hour, 1 12-hour
void edp_LookKeyTone(u8 vp_Tone);
// The look's open editor: whether it is the phone-book search, and its input format (the mask
// type of its kind's row; 0 without an editor).
bool edp_LookPhonebookSearch();
u8 edp_LookInputFormat();
// Whether the look's phone-book search by initials applies with the check of the look's own
// test (2: two initials typed, 3: the search by initials switched on).
bool edp_LookSearchByInitials(s32 vp_Check);
// Whether the look writes right to left (its cursor moves back with RIGHT).
bool edp_LookRightToLeft();
// Hands the look the editor process's own calls (nothing while the look has registered none).
void edp_LookTakeEditorCalls(t_lk_EditorCursor vp_Cursor, t_lk_EditorSymbols vp_Symbols, s32 (*pp_T9Module)(),
                             u8 (*pp_Calculator)(u8 vp_Kind));
