// The symbol choice of the letter editors: the editor's text over a grid of the
// nine symbols of the current page (the selected one highlighted), the pages'
// bar and the soft keys; and the input screen that shows either it or the box.
#include <cstdio>
#include <cstring>

#include "edptypes.h"
#include "kre1draw.h"
#include "lk1text.h"
#include "lk2ibox.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "lk8wid.h"

InputSym_t gs_SymInput;

namespace {
t_lk_EditorSymbols gs_EditorSymbols;

constexpr u16 SK_BACK = 14, SK_OK = 23;
constexpr u8 LK_T9_SYMBOL_MODE = 4;

u8 SymIndex() { return gs_EditorSymbols.p_GetIndex != nullptr ? gs_EditorSymbols.p_GetIndex() : 255; }
u8 SymPage() { return gs_EditorSymbols.p_GetCurPage != nullptr ? gs_EditorSymbols.p_GetCurPage() : 0; }
u8 SymPages() { return gs_EditorSymbols.p_GetTotalPage != nullptr ? gs_EditorSymbols.p_GetTotalPage() : 0; }
// Symbol vp_Index of the page as UTF-8 (empty when there is none).
void Sym(u8 vp_Index, u8 (&pp_Out)[8]) {
  std::memset(pp_Out, 0, sizeof pp_Out);
  if (gs_EditorSymbols.p_GetSym != nullptr) gs_EditorSymbols.p_GetSym(vp_Index, pp_Out);
  pp_Out[sizeof pp_Out - 1] = 0;
}
void Write(s16 x, s16 y, s16 w, s16 h, u8 font, const u8* text, u16 fmt) {
  if (text == nullptr) return;
  lk4_10WriteWindow1(x, y, w, h, font, text, static_cast<int>(std::strlen(reinterpret_cast<const char*>(text))), fmt, 0,
                     0, 0, 0);
}
t_Position_t Pos(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t p{};
  p.x = x, p.y = y, p.w = w, p.h = h;
  return p;
}

// The grid, its symbols, the pages' bar and the soft keys.
void DrawSymbolBox(const t_editor& e) {
  lk_GetIconInfo(ICON_T9_SYMBOX_02);
  Ix_pos = 2, Iy_pos = 37, Irop = 0;
  lk7_DrawCurrentIcon(0);
  const u8 selected = SymIndex();
  for (u8 i = 0; i < 9; ++i) {
    u8 s[8];
    Sym(i, s);
    const s16 x = static_cast<s16>(LK_SYM_CELL_X[i % 3]), y = static_cast<s16>(LK_SYM_CELL_Y[i / 3]);
    const t_Position_t cell = Pos(static_cast<u16>(x), static_cast<u16>(y), LK_SYM_CELL_W, LK_SYM_CELL_H);
    ClearScreen_bw(&cell);  // the page's symbol replaces the last one's
    if (i == selected) {
      FillBoxColorInvalid(x, y, LK_SYM_CELL_W, LK_SYM_CELL_H, ListActiveColor);
      Write(x, y, LK_SYM_CELL_W, LK_SYM_CELL_H, 7, s, 0x95);
    } else {
      Write(x, y, LK_SYM_CELL_W, LK_SYM_CELL_H, 7, s, 0x1015);
    }
  }
  kdxScrollbar_t pages{};
  pages.Type = KDX_SCROLLBAR_BAR_SYM;
  pages.Total = SymPages();
  pages.nbDsp = 1;
  pages.Cur = pages.FirstDsp = SymPage();
  const t_Position_t bar = Pos(115, 46, 5, 54);
  DisplayScrollbar(&bar, &pages);
  const u8* ok = lk_get_sofk(SK_OK);
  const u8* back = lk_get_sofk(SK_BACK);
  Write(7, 108, 60, 16, 7, ok, 0x81);
  const u16 bw = back != nullptr ? kreGetTextWidth(KRE_FONTSIZE_16, 0, back, 0, 0) : 0;
  Write(static_cast<s16>(119 - bw), 108, static_cast<s16>(bw + 1), 16, 7, back, 0x81);
  if (e.v_Editor != ED_MG4) {
    char left[8];
    std::snprintf(left, sizeof left, "%d", e.v_nbRemain);
    const u8* l = reinterpret_cast<const u8*>(left);
    const u16 cw = kreGetTextWidth(KRE_FONTSIZE_12, 0, l, 0, 0);
    Write(static_cast<s16>(119 - bw - 21 - cw), 110, static_cast<s16>(cw + 1), 12, 1, l, 0x81);
  }
}
}  // namespace

void lk2_SetEditorSymbolCalls(t_lk_EditorSymbols vp_Calls) { gs_EditorSymbols = vp_Calls; }

void lk2_LanguageShortName(u8* pp_Out) {
  pp_Out[0] = 0;
  if (gs_EditorSymbols.p_LanguageShortName != nullptr) gs_EditorSymbols.p_LanguageShortName(pp_Out);
}

bool InputSym_Exists(const InputSym_t* s) { return s->TotalPos.w != 0; }

void kcp_MakeSymInputBoxTextObj(InputSym_t* s, t_editor* e) {
  kcp_ReleaseTextObj(&s->DspData);
  e->v_EditedString[ED_TEXT_SIZE - 1] = '\0';
  kcp_ChangeDisplayData(&s->DspData, e->v_EditedString, static_cast<u16>(std::strlen(e->v_EditedString)), 0);
  if (s->DspData.textinfo.data == nullptr) return;
  kcp_MakeTextObj(&s->TextPos, &s->TextStyle, &s->DspData);
  kcp_SetScrollbarWithText(&s->DspData, &s->Scrollbar);
}

void InputSym_LoadData(InputSym_t* s) {
  t_editor& e = gs_Editor;
  s->TextStyle = e.v_ExtInfo.TextStyle;
  s->TextStyle.fontsize = KRE_FONTSIZE_16;
  s->TextStyle.align = KDX_ALIGN_TOP;
  kcp_MakeSymInputBoxTextObj(s, &e);
  s->Cursor = e.s_InputBox.cursor;
  s->Cursor.style = KDX_CURSORSTYLE_BAR;
  s->Cursor.state = KDX_CURSORSTATE_HIDE;
  s->Cursor.Op = KDX_CURSOROP_SHOW;
  s->Cursor.wordlength = 0;
  kdxGetDisplayStartLine(&s->DspData, s->Cursor.index);
  kdxGetTextCursorPos(&s->TextPos, &s->TextStyle, &s->DspData, &s->Cursor);
}

void InputSym_Create(InputSym_t* s) {
  InputSym_Destroy(s);
  s->ClearPos = Pos(0, 21, 128, 45);
  s->TotalPos = Pos(2, 21, 122, 25);
  s->Scrollbar = gs_Editor.s_InputBox.Scrollbar;
  s->Scrollbar.Type = KDX_SCROLLBAR_NONE;
  s->ScrollbarPos = t_Position_t{};
  s->TextPos = s->TotalPos;
  s->TextPos.w = static_cast<u16>(s->TotalPos.w - s->ScrollbarPos.w);
  s->SymbolboxPos = Pos(0, 65, 126, 63);
  InputSym_LoadData(s);
}

void InputSym_Destroy(InputSym_t* s) {
  lk_StopTimer(TIMER_DISPLAY_CURSOR);
  kcp_ReleaseTextObj(&s->DspData);
  *s = InputSym_t{};
}

void InputSym_Display(InputSym_t* s, u32 vp_Title) {
  const t_editor& e = gs_Editor;
  if (e.s_InputBox.T9Mode == LK_T9_SYMBOL_MODE) lk_StopTimer(TIMER_MAGIC4);
  const t_Position_t strip = Pos(124, 21, 4, 90);
  ClearScreen_bw(&strip);
  if (s->stObj[INPUTSYM_TEXT_OBJ]) {
    const t_Position_t top = Pos(0, 21, 126, 45);
    ClearScreen_bw(&top);
    ClearScreen_bw(&s->SymbolboxPos);
    kdxDisplayText(&s->TextPos, &s->TextStyle, &s->DspData, mms3_312GetCurrentTextEffectColor(), 0);
    s->Cursor.state = KDX_CURSORSTATE_HIDE;
    s->stObj[INPUTSYM_TEXT_OBJ] = 0;
  }
  if (s->stObj[INPUTSYM_SCROLLBAR_OBJ]) {
    if (s->ScrollbarPos.w != 0) {
      ClearScreen(&s->ScrollbarPos);
      DisplayScrollbar(&s->ScrollbarPos, &s->Scrollbar);
    }
    s->stObj[INPUTSYM_SCROLLBAR_OBJ] = 0;
  }
  if (s->stObj[INPUTSYM_CURSOR_OBJ]) {
    kdxDisplayCursor(&s->TextPos, &s->Cursor, &s->TextStyle);
    s->stObj[INPUTSYM_CURSOR_OBJ] = 0;
  }
  if (s->stObj[INPUTSYM_SYMBOLBOX_OBJ]) {
    DrawSymbolBox(e);
    s->stObj[INPUTSYM_SYMBOLBOX_OBJ] = 0;
  }
  if (e.v_Editor == ED_MG4 && vp_Title == 0) DisplayTitle(0, LK_LABEL_SYMBOLIC, 9, 0);
}

void DisplayInput(u8 vp_Type) {
  t_editor& e = gs_Editor;
  InputBox_t& b = e.s_InputBox;
  if (vp_Type > INPUT_DISPLAY_INPUTBOX) vp_Type = INPUT_DISPLAY_ALL;
  if (b.T9Mode == LK_T9_SYMBOL_MODE) {
    // The symbol choice replaces the box and its band.
    if (!InputSym_Exists(&gs_SymInput)) {
      InputSym_Create(&gs_SymInput);
      for (u8& o : gs_SymInput.stObj) o = 1;
    } else if (vp_Type == INPUT_DISPLAY_ALL) {
      InputSym_LoadData(&gs_SymInput);
      for (u8& o : gs_SymInput.stObj) o = 1;
    } else if (vp_Type == INPUT_DISPLAY_SOFTKEY) {
      gs_SymInput.stObj[INPUTSYM_SYMBOLBOX_OBJ] = 1;
    }
    InputSym_Display(&gs_SymInput, 1);
    lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
    return;
  }
  if (InputSym_Exists(&gs_SymInput)) {
    // Back from the symbol choice: the box is drawn whole again.
    InputSym_Destroy(&gs_SymInput);
    for (u8& o : b.stObj) o = 1;
    vp_Type = INPUT_DISPLAY_ALL;
  }
  if (vp_Type != INPUT_DISPLAY_INPUTBOX) InputSoftkey_Display(&e, 0);
  if (vp_Type != INPUT_DISPLAY_SOFTKEY) InputBox_Display(&b);
  if (vp_Type == INPUT_DISPLAY_SOFTKEY)
    lk4_9LcdInvalidate(0, 111, 128, 17, 0, 0);
  else
    lk4_9LcdInvalidate(0, 0, 128, 128, 0, 0);
}
