// The look's settings and key tones as the editing engines use them.
#include "edp1look.h"

#include "lk1look.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk9util.h"

bool edp_LookInCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }
bool edp_LookLongKeys() { return gv_accept_long_key != 0; }
u8 edp_LookDateFormat() { return DateFormat; }
u8 edp_LookTimeFormat() { return TimeFormat; }
void edp_LookKeyTone(u8 vp_Tone) { generate_key_tone(vp_Tone); }
bool edp_LookPhonebookSearch() { return gs_Editor.p_EditorSpec != nullptr && gs_Editor.v_Editor == ED_PBSEARCH; }
u8 edp_LookInputFormat() { return lk_GetInpuFormat(); }
bool edp_LookSearchByInitials(s32 vp_Check) { return lk_Check_Search_by_initial_On(vp_Check) != 0; }
// None of the look's display languages (English, Indonesian, Thai, Vietnamese) is written right
// to left.
bool edp_LookRightToLeft() { return false; }
