/*
 * Writes the look's editor globals directly and finds kinds by scanning its spec table.
 */
#include "look_editor.h"

#include "lk2edit.h"

namespace look_editor {

void Set(u8 kind) {
  // Kind 0 and kNone both store 0 here; only the spec pointer can tell them apart.
  gs_Editor.v_Editor = kind == kNone ? u8{0} : kind;
  gs_Editor.p_EditorSpec = kind == kNone || kind >= ED_NB_KINDS ? nullptr : ga_EditorSpecTable[kind];
}
u8 PhoneBookSearch() { return ga_EditorSpecTable[ED_PBSEARCH] != nullptr ? u8{ED_PBSEARCH} : kNone; }
u8 KindWithFormat(u8 format) {
  // Table entries may be null, so each is checked before its format is read.
  for (u8 k = 0; k < ED_NB_KINDS; ++k)
    if (ga_EditorSpecTable[k] != nullptr && ga_EditorSpecTable[k]->v_Format == format) return k;
  return kNone;
}

void SetInitials(bool on, u16 typed, u16 length) {
  gv_Searchbyinitials = on ? 1 : 0;
  gv_CurT9Mode = 0;
  gs_Editor.s_InputBox.Pb_search_len = typed;
  gs_Editor.v_InputLength = length;
}

}  // namespace look_editor
