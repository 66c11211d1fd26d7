// The look's settings and key tones as the editing engines use them: asked through the record
// the look registers at its start (edp.h), the look's state before it runs while none is.
#include "edp1look.h"

#include "edplook.h"

namespace {
const t_edp_LookQueries* p_edp_Look = nullptr;
}  // namespace

void edp_SetLookQueries(const t_edp_LookQueries* sp_Queries) { p_edp_Look = sp_Queries; }

bool edp_LookInCall() { return p_edp_Look != nullptr && p_edp_Look->p_InCall != nullptr && p_edp_Look->p_InCall(); }
bool edp_LookLongKeys() {
  return p_edp_Look != nullptr && p_edp_Look->p_LongKeys != nullptr && p_edp_Look->p_LongKeys();
}
u8 edp_LookDateFormat() {
  return p_edp_Look != nullptr && p_edp_Look->p_DateFormat != nullptr ? p_edp_Look->p_DateFormat() : 0;
}
u8 edp_LookTimeFormat() {
  return p_edp_Look != nullptr && p_edp_Look->p_TimeFormat != nullptr ? p_edp_Look->p_TimeFormat() : 0;
}
void edp_LookKeyTone(u8 vp_Tone) {
  if (p_edp_Look != nullptr && p_edp_Look->p_KeyTone != nullptr) p_edp_Look->p_KeyTone(vp_Tone);
}
bool edp_LookPhonebookSearch() {
  return p_edp_Look != nullptr && p_edp_Look->p_PhonebookSearch != nullptr && p_edp_Look->p_PhonebookSearch();
}
u8 edp_LookInputFormat() {
  return p_edp_Look != nullptr && p_edp_Look->p_InputFormat != nullptr ? p_edp_Look->p_InputFormat() : 0;
}
bool edp_LookSearchByInitials(s32 vp_Check) {
  return p_edp_Look != nullptr && p_edp_Look->p_SearchByInitials != nullptr && p_edp_Look->p_SearchByInitials(vp_Check);
}
void edp_LookTakeEditorCalls(t_lk_EditorCursor vp_Cursor, t_lk_EditorSymbols vp_Symbols, s32 (*pp_T9Module)(),
                             u8 (*pp_Calculator)(u8)) {
  if (p_edp_Look != nullptr && p_edp_Look->p_TakeEditorCalls != nullptr)
    p_edp_Look->p_TakeEditorCalls(vp_Cursor, vp_Symbols, pp_T9Module, pp_Calculator);
}
// None of the look's display languages (English, Indonesian, Thai, Vietnamese) is written right
// to left.
bool edp_LookRightToLeft() { return false; }
