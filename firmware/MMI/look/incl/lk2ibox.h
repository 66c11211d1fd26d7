// The input box of the open editor: the text in the form its kind asks for
// (plain, masked, a dialled number in the dial fonts), the cursor with its
// position, drawing, blink and vertical movement, the scroll bar, the frame and
// the soft-key band of the input screens.
#pragma once

#include "basictypes.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk2edit.h"

// Cursor blink: one-shot look timer TIMER_DISPLAY_CURSOR of 55 ticks.
inline constexpr u32 LK_CURSOR_BLINK_TICKS = 55;
// Set to 1 when a PUK entry holds a service string ("**05*", "**052*").
extern u8 gv_USSD_Check;

// The masked forms: one '*' per UTF-8 character; the letter mask keeps the
// character that starts at byte vp_Cursor - 1 (the one just typed) in clear.
// Each writes at most vp_Length bytes and a zero; returns the bytes written.
u16 kcp_MakePasswordFormat(char* pp_Out, const char* pp_Src, u16 vp_Length);
u16 kcp_MakeAbcPasswordFormat(char* pp_Out, const char* pp_Src, u16 vp_Length, u16 vp_Cursor);
// Replaces the object's text by the displayed form of vp_Length bytes of pp_Src under the format
// (low nibble 10 masked, 11 a phone number, other values plain), followed by a space (the cursor
// cell after the last character) and a zero.
void kcp_ChangeDisplayData(kdxText_t* sp_Obj, const char* pp_Src, u16 vp_Length, u8 vp_Format);
void kcp_ChangeDisplayDataPassword(kdxText_t* sp_Obj, const char* pp_Src, u16 vp_Length);
// Display formats (high nibble of the kind's format, as the value & 0xF0): 16 the dial fonts.
inline constexpr u8 LK_DISPLAY_FORMAT_DIAL = 16;
void lk_ChangeDisplayFormat(InputBox_t* sp_Box, u8 vp_Format);
// The dial font by the length of the displayed text: up to 8 large, 9 to 18 medium, 19 on small.
void lk_ChangeVariousDialFont(InputBox_t* sp_Box);
// Rebuilds the displayed text object of the editor's text.
void kcp_MakeInputBoxTextObj(InputBox_t* sp_Box, t_editor* sp_Editor);
// Builds the box from the kind's layout and the editor's text (opening and resuming an editor).
void lk_InitInputBox(InputBox_t* sp_Box, t_editor* sp_Editor);
// Releases the text object, stops the blink and zeroes the box.
void InputBox_Destroy(InputBox_t* sp_Box);

// The cursor's rectangle within one line (text pp_Line of vp_Length bytes, index vp_K in it).
void kdxGetCursorPos(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const u8* pp_Line, u16 vp_Length,
                     kdxCursor_t* sp_Cursor, u16 vp_K, t_Position_t* sp_Out);
// The cursor's rectangle (and word start) over the displayed lines of the object.
void kdxGetTextCursorPos(const t_Position_t* sp_Area, const t_kdxTextStyle_t* sp_Style, const kdxText_t* sp_Text,
                         kdxCursor_t* sp_Cursor);
// Draws or erases the cursor (toggled pixels), restarting the blink for a shown bar.
void kdxDisplayCursor(const t_Position_t* sp_Area, kdxCursor_t* sp_Cursor, const t_kdxTextStyle_t* sp_Style);
// Starts the blink: the first expiry shows the bar.
void kcp_MakeCursorObjWithTimer(kdxCursor_t* sp_Cursor);
// Moves the cursor a line up (KBD_KEY_UP) or down (KBD_KEY_DOWN) keeping its column in characters;
// 1 when it moved. vp_Cursor is the editor's cursor position; the new one is in the cursor's index.
u8 kcp_CursorMoveAt(InputBox_t* sp_Box, u8 vp_Key, u16 vp_Cursor);
// The same on the editor process's cursor, which it then sets.
u8 kcp_CursorMove(InputBox_t* sp_Box, u8 vp_Key);

// Draws the marked elements of the box.
void InputBox_Display(InputBox_t* sp_Box);
// The phone-book search by initials: the prompts under its two boxes ("First" on the left while
// nothing is typed, "Last" on the right until a second initial is typed).
inline constexpr u16 LK_LABEL_INITIAL_FIRST = 3267, LK_LABEL_INITIAL_LAST = 3268;
void lk_edit_display_initial();
// The soft-key band of an input screen (mode 1: the popup band).
void InputSoftkey_Display(t_editor* sp_Editor, u32 vp_Mode);
// The cursor placed again after it moved (start line, position, scroll bar; shown unless its index is
// 255) and every element of the box marked for redrawing; the blink stops.
void lk_PlaceEditorCursor(InputBox_t* sp_Box);
// kcp_CursorMove, then the cursor placed again when it moved; true when it moved.
bool lk_EditorCursorMove(InputBox_t* sp_Box, u8 vp_Key);
// Redraws the editor after an event (a blink expiry, an echo, a key the editor did not take, a start).
void lk_DisplayEditor(t_mes* sp_Mes);

// ---- The symbol choice of the letter editors (input mode 4) ----------------------------------
// The editor's text in a box above a grid of the nine symbols of the current page, the selected
// one highlighted, the pages' scroll bar and the soft keys "OK" and "Back". The symbols come from
// the editor process through the calls it installs (lookif's edptypes.h).
enum : u8 {
  INPUTSYM_TEXT_OBJ = 0,
  INPUTSYM_CURSOR_OBJ = 1,
  INPUTSYM_SCROLLBAR_OBJ = 2,
  INPUTSYM_SYMBOLBOX_OBJ = 3,
  NB_INPUTSYM_OBJ = 4
};
typedef struct st_InputSym {
  u8 stObj[NB_INPUTSYM_OBJ];
  u16 CurKey, nbMaxChar, nbMaxByte;
  s16 nbRemain;
  t_Position_t ClearPos, TotalPos, TextPos, IndexPos, ScrollbarPos, SymbolboxPos;
  kdxScrollbar_t Scrollbar;
  t_kdxTextStyle_t TextStyle;
  kdxText_t DspData;
  kdxCursor_t Cursor;
} InputSym_t;
extern InputSym_t gs_SymInput;
// The symbol grid: nine cells of 20 x 16 at these columns and rows, the pages' bar, the title.
inline constexpr u16 LK_SYM_CELL_W = 20, LK_SYM_CELL_H = 16;
inline constexpr u16 LK_SYM_CELL_X[3] = {20, 54, 88}, LK_SYM_CELL_Y[3] = {41, 64, 88};
inline constexpr u16 LK_LABEL_SYMBOLIC = 583;
// Builds the choice from the editor's box and text (an old one destroyed first).
void InputSym_Create(InputSym_t* sp_Sym);
// Its text (plain) and cursor (a bar) again from the editor.
void InputSym_LoadData(InputSym_t* sp_Sym);
void kcp_MakeSymInputBoxTextObj(InputSym_t* sp_Sym, t_editor* sp_Editor);
// Stops the blink, releases the text and zeroes the record.
void InputSym_Destroy(InputSym_t* sp_Sym);
// Draws the marked elements; vp_Title 0 draws the title "Symbolic" in the messaging editor.
void InputSym_Display(InputSym_t* sp_Sym, u32 vp_Title);
// Whether the symbol choice is built (between InputSym_Create and InputSym_Destroy).
bool InputSym_Exists(const InputSym_t* sp_Sym);

// The input screen: the box (or the symbol choice in the symbol mode) and the soft-key band.
enum : u8 { INPUT_DISPLAY_ALL = 0, INPUT_DISPLAY_SOFTKEY = 1, INPUT_DISPLAY_INPUTBOX = 2, INPUT_DISPLAY_CURSOR = 3 };
void DisplayInput(u8 vp_Type);
// The input language's short name (zero-terminated UTF-8, 16 octets of room) from the editor
// process; empty before it installed its calls.
void lk2_LanguageShortName(u8* pp_Out);
