// The editing side of the look as far as it is built: the screen's keypad
// configuration is kept with the machine (the requests to the keypad driver
// come with the editor control), no DTMF digit waits in a scratch pad yet, and
// the editor record holds what the text drawing reads of the editor in use.
#include "lk2edit.h"

#include "basictypes.h"
#include "lk1look.h"

t_editor gs_Editor;
u8 gv_Searchbyinitials, gv_CurT9Mode, gv_InitialSecondBox;

u8 gv_accept_long_key;

char* lk2_40DigitToString(u8 vp_Digit) {
  static constexpr char k_Chars[] = " 1234567890*#pw+?";
  static char s_Text[2];
  s_Text[0] = vp_Digit >= 1 && vp_Digit < sizeof k_Chars - 1 ? k_Chars[vp_Digit] : '\0';
  s_Text[1] = '\0';
  return s_Text;
}

void lk2_set_keyboard(u8 vp_Config) { gs_look.s_me.v_KbdConfig = vp_Config; }
void lk2_ChaeckStartDTMF() {}

u8 lk_Check_Search_by_initial_On(s32 check) {
  if (!gs_Editor.p_EditorSpec || gv_CurT9Mode == LK_T9MODE_SYMBOLS || gs_Editor.v_Editor != ED_PBSEARCH) return 0;
  if (check == 3) return gv_Searchbyinitials == 1;
  if (gv_Searchbyinitials != 1 || gs_Editor.v_InputLength >= 5) return 0;
  const u16 n = gs_Editor.s_InputBox.Pb_search_len;
  switch (check) {
    case 0:
      return n == 3;
    case 1:
      return n < 3;
    case 2:
      return n == 2;
    case 4:
      return n <= 1;
    case 5:
      return n == 1;
    case 6:
      return n == 0;
    default:
      return 0;
  }
}

u8 lk_GetInputStartState() { return gs_Editor.v_Started == 1 ? 1 : 0; }

u8 lk2_EditorDisplayFormat() {
  return gs_Editor.p_EditorSpec ? static_cast<u8>(gs_Editor.p_EditorSpec->v_Format >> 4) : 0;
}
