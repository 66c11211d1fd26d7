// What the control opcodes and the text drawing use of the editing side of the look.
#pragma once

#include "basictypes.h"

// The keypad configuration of the current screen.
void lk2_set_keyboard(u8 vp_Config);
// Keypad configurations a screen asks for.
inline constexpr u8 KBD_GETKEY_INCALL = 4, KBD_GETKEY_ACCEPT_REJECT = 5;
// 1 when the running wait takes long presses too.
extern u8 gv_accept_long_key;
// The one-character text of a digit value (1-9, 10 '0', 11 '*', 12 '#', 13 'p',
// 14 'w', 15 '+', 16 '?'; other values ""), in a buffer the next call overwrites.
char* lk2_40DigitToString(u8 vp_Digit);
// In a call: sends a DTMF digit that waits in the scratch pad.
void lk2_ChaeckStartDTMF();

// Editor kinds the drawing tells apart (t_EditorTypeIndex).
enum : u8 {
  ED_DIAL_PREP = 12,
  ED_PBSEARCH = 24,
  ED_STK_NUMBER = 37,
  ED_STK_PASSWORD = 38,
  ED_STK_ALPHANUM = 39,
  ED_STK_ALPHANUM2 = 40,
};
// Display format of an editor kind (high nibble of its format code): the dialled number.
inline constexpr u8 ED_FORMAT_DIAL = 1;
// The constant description of an editor kind, as far as the drawing reads it.
typedef struct st_editor_spec {
  u8 v_Format;  // the mask type; its high nibble the display format
} t_editor_spec;
// The input box, as far as the drawing reads it.
typedef struct st_InputBox {
  u16 Pb_search_len;  // characters typed in the phone-book search while its text is under 5 bytes
} InputBox_t;
// The look's editor record: the kind in use (its description null while no editor is open) and its box.
typedef struct st_editor {
  u8 v_Editor;
  u16 v_InputLength;  // bytes of the edited text
  u8 v_Started;       // 1 while the editor is started
  const t_editor_spec* p_EditorSpec;
  InputBox_t s_InputBox;
} t_editor;
extern t_editor gs_Editor;
// Phone-book search by initials switched on (1); the input mode item (2 symbols).
extern u8 gv_Searchbyinitials, gv_CurT9Mode;
// Set while the second typed initial has still to be drawn in the second initials box.
extern u8 gv_InitialSecondBox;
inline constexpr u8 LK_T9MODE_SYMBOLS = 2;
// Whether the initials display of the phone-book search applies: check 0 three
// initials typed, 1 fewer than three, 2 two, 3 search by initials on, 4 at most
// one, 5 one, 6 none; other checks never.
u8 lk_Check_Search_by_initial_On(s32 vp_Check);
// 1 while an editor is started.
u8 lk_GetInputStartState();
// The current editor's display format (high nibble of its mask type); 0 without an editor.
u8 lk2_EditorDisplayFormat();
