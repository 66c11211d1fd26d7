// The editing instructions of the screen scripts and their two waits: the
// editor being opened (MCC_EDIT_START_S: digits typed on the idle screen
// meanwhile are collected) and the person typing (MCC_EDIT_S: echoes redraw
// the box, the idle dialler's long presses start their chains, an accepted key
// ends the entry, a stored screen gets its editor back through the restore
// element of the editor).
#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "dpcpmu.h"
#include "edptypes.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1mcfn.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk8wid.h"
#include "lk9idle.h"
#include "lk9input.h"
#include "lk9util.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "ed0if.h"
#include "mg4if.h"
#include "edpt9h.h"

namespace {
// The editor process's messages this file tells apart or sends come from the
// editor's headers (edp.h, edpt9h.h); the toolkit's short-message answers,
// which end an add-word entry as the indications do, from stki.h.
// The activation codes a password editor does not take as the validation of its entry.
constexpr u8 LK_CODE_NOT_VALIDATING_1 = 11, LK_CODE_NOT_VALIDATING_2 = 12;
// Look flag: a supplementary-service password is being entered (its errors go on without a reset).
constexpr u32 FL_SS_PASSWORD_ENTRY = 1u << 18;
// Menu types of APPI_EDP_T9_ENTERMENU_IND and types of APPI_EDP_T9_MODECHANGE_IND.
constexpr u8 EDP_T9_MENU_TOO_LONG = 4, EDP_T9_MODE_CHANGE = 0, EDP_T9_SYMBOL_MOVE = 2, LK_SYMBOL_MODE = 4;
// Screen buffer 2 keeps the screen under the symbol choice.
constexpr u8 LK_SCREEN_SHOWN = 0, LK_SCREEN_UNDER_SYMBOLS = 2;
constexpr u8 LK_ED_PRESETMSG = 60;
constexpr u8 EDP_LONG = 1;
constexpr u16 LK_EDIT_REPLAY = 4;
constexpr u8 LK_ATTR_LONG_KEYS = 0x80;

bool IsTimer(u8 vp_Timer) { return s_mes.v_IsTimer && s_mes.v_TimerID == lk_TimerIdentity(vp_Timer); }
bool Is(t_OperationType vp_Op) { return !s_mes.v_IsTimer && s_mes.v_OperationType == vp_Op; }
bool IsInd() { return !s_mes.v_IsTimer && s_mes.v_MessageType == LK_MSG_IND; }
u16 Advance(t_me* pp_Me) {
  ++pp_Me->p_mcc;
  return LK_GO_ON;
}
u16 KeepForLater() { return lk6_RunUserOperation(MSG_STORE_CONSUME, &s_mes); }
u16 InterruptingReset() { return lk6_RunUserOperation(MSG_SAVE_CURCTX_PASS, &s_mes); }
// The screen stored as a context of a kind and the machine reset, the event passed on; the
// phone-book search keeps the current screen's context and the edit buffer (its text) through it.
u16 StoreAndReset(u8 vp_Kind) {
  if (gs_Editor.v_Editor != ED_PBSEARCH)
    return lk6_RunUserOperation(vp_Kind == LK_CTX_NOCALL ? MSG_SAVE_NOCALL_PASS : MSG_SAVE_CURCTX_PASS, &s_mes);
  lk6_0StoreContext(vp_Kind, 1);
  lk2_11init_menu_edit_fsm();
  gs_look.s_me.v_MsgToBeRestored = LK_REPLAY_ALL;
  gs_look.s_me.v_OpenedWithEditStart = false;
  return LK_PASSED;
}
bool InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }

// The body of the event in hand (past the 12-octet application header) and its length.
const u8* Body(u16* pp_Len) {
  *pp_Len = 0;
  if (s_mes.v_IsTimer || s_mes.v_Inparam == nullptr) return nullptr;
  const auto* h = static_cast<const t_MsgHeader*>(s_mes.v_Inparam);
  *pp_Len = h->v_Length > 12 ? static_cast<u16>(h->v_Length - 12) : 0;
  return reinterpret_cast<const u8*>(h) + 12;
}
// A zero-terminated copy of at most vp_Size - 1 bytes of a text.
void CopyText(char* pp_Out, const char* pp_In, std::size_t vp_Size) {
  const std::size_t n = strnlen(pp_In, vp_Size - 1);
  std::memcpy(pp_Out, pp_In, n);
  pp_Out[n] = '\0';
}
u8 At(const u8* b, u16 n, u16 i) { return i < n ? b[i] : 0; }
u16 At16(const u8* b, u16 n, u16 i) { return static_cast<u16>(At(b, n, i) | (At(b, n, static_cast<u16>(i + 1)) << 8)); }
// The text field of an editor message from octet vp_At, into the record (bounded by both).
void TakeText(const u8* b, u16 n, u16 vp_At) {
  std::memset(gs_Editor.v_EditedString, 0, ED_TEXT_SIZE);
  u16 k = 0;
  while (vp_At + k < n && k < ED_TEXT_SIZE - 1 && b[vp_At + k] != 0) {
    gs_Editor.v_EditedString[k] = static_cast<char>(b[vp_At + k]);
    ++k;
  }
}

// The kinds that ask for long presses and count as the idle dialler.
bool IsDialler(u8 vp_Kind) { return vp_Kind == ED_DIAL_PREP || vp_Kind == ED_SCRATCHPAD_1; }

// The screen's editor element (lk6edit.cpp): a stored screen suspends its editor and resumes it.
void RegisterEditor() {
  if (lk6_GetRestoreData(RESTORE_EDIT, LK_NO_RESTORE_SLOT) != nullptr) return;
  lk6_look_editor_register();
}

// The phone-book search runs again on its text: the editor counts as not started while the current
// screen's context is thrown away (its editor stays open), its restore element is registered again,
// the text (when given) goes to the edit buffer and the script goes on to look it up.
u16 RerunSearch(t_me* pp_Me, const char* pp_Text) {
  gs_Editor.v_Started = 0;
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  gs_Editor.v_Started = 1;
  RegisterEditor();
  if (pp_Text != nullptr) lk3_2WriteEditBuffer(pp_Text);
  ++pp_Me->p_mcc;
  return LK_GO_ON;
}
// Whether the search's text is what it last looked up (an empty text counts as the same).
bool SearchedAlready(const char* pp_Text) { return pp_Text[0] == '\0' || PhoneBookStrcmp(pp_Text, v_EditSaving) == 0; }

// Box state from the state octets of a confirmation or echo (mode, shift, predictive state).
void TakeState(const u8* b, u16 n, u16 vp_At) {
  InputBox_t& x = gs_Editor.s_InputBox;
  x.T9Mode = At(b, n, vp_At);
  x.fShift = At(b, n, static_cast<u16>(vp_At + 1));
  x.T9State = At16(b, n, static_cast<u16>(vp_At + 2));
}
void MarkBox() {
  for (u8& o : gs_Editor.s_InputBox.stObj) o = 1;
}

// An accepted key or a validation ends the entry (the editor stays for MCC_EDIT_END after MCC_EDIT_START).
u16 EndEntry(t_me* pp_Me) {
  lk_StopTimer(TIMER_STK_NO_RESP);
  if (!pp_Me->v_OpenedWithEditStart) lk2_21_stop_editor();
  return Advance(pp_Me);
}
// The editor stops and a chain of the applications starts in its place.
u16 StartChain(t_me* pp_Me, const t_mcc* pp_Chain, const char* pp_Text) {
  lk2_21_stop_editor();
  gv_accept_long_key = 0;
  pp_Me->v_OpenedWithEditStart = false;
  lk2_12start_menu_edit_fsm(pp_Chain, pp_Text);
  return LK_CONSUMED;
}

// The idle dialler's long presses; true when one took the echo.
bool DiallerShortcut(t_me* pp_Me, u8 vp_Press, u16 vp_Cursor, const char* pp_Echo, u16* pp_Answer) {
  if ((gs_look.v_flag & FL_KEYLOCK) != 0 || vp_Press != EDP_LONG || gv_accept_long_key != 1) return false;
  const u8 kind = gs_Editor.v_Editor;
  const std::size_t len = strnlen(ga_EditedString, LK_EDITED_STRING_SIZE);
  if (IsDialler(kind) && len == 1) {
    const char c = ga_EditedString[0];
    if (c == '1') {
      *pp_Answer = StartChain(pp_Me, mcc_dir_check_vms_dial, "");
      return true;
    }
    if (c >= '2' && c <= '9') {
      Digit_Value = static_cast<u8>(c - '0');
      *pp_Answer = StartChain(pp_Me, mcc_dir_check_speed_dial, "");
      return true;
    }
    if (c == '/' && !lka_CheckInCallState()) {
      *pp_Answer = StartChain(pp_Me, mcc_set_quiet_mode_onoff, "");
      return true;
    }
    if (c == 'P' && (gs_look.v_flag & (FL_CALL_ENDED | FL_INCALL | FL_AT_CALL)) == 0) {
      *pp_Answer = StartChain(pp_Me, mcc_lk_Popup_keypad_locked_confirm, nullptr);
      return true;
    }
    return false;
  }
  // A long press on the last digit of a number of at least four digits calls it.
  if (InCall() || kind != ED_DIAL_PREP || len < 4 || std::strpbrk(pp_Echo, "P*#") != nullptr || vp_Cursor != len)
    return false;
  static char s_Number[LK_EDITED_STRING_SIZE];
  std::memcpy(s_Number, ga_EditedString, len);
  s_Number[len] = '\0';
  if (s_Number[len - 1] == '+') s_Number[len - 1] = '0';
  *pp_Answer = StartChain(pp_Me, mcc_ed_idle_call, s_Number);
  return true;
}

// The echo: the box follows the editor's text, cursor and mode.
u16 OnEcho(t_me* pp_Me) {
  if (gs_Editor.v_Started != 1) return LK_CONSUMED;
  u16 n = 0;
  const u8* b = Body(&n);
  const u16 cursor = At16(b, n, 0);
  char echo[ED_TEXT_SIZE] = {};
  for (u16 k = 0; 18u + k < n && k < ED_TEXT_SIZE - 1 && b[18 + k] != 0; ++k) echo[k] = static_cast<char>(b[18 + k]);
  // The dialler's own copy of its text follows the echo.
  if (IsDialler(gs_Editor.v_Editor)) {
    CopyText(ga_EditedString, echo, LK_EDITED_STRING_SIZE);
  }
  u16 answer = LK_CONSUMED;
  if (DiallerShortcut(pp_Me, At(b, n, 6), cursor, echo, &answer)) return answer;
  InputBox_t& x = gs_Editor.s_InputBox;
  TakeState(b, n, 12);
  if (gs_Editor.v_Editor == ED_MG4 && x.T9Mode != 4) {
    gs_Editor.v_EditedString[0] = '\0';
  } else {
    gs_Editor.v_InputLength = At16(b, n, 8);
    gs_Editor.v_nbRemain = static_cast<s16>(At16(b, n, 10));
    if (At(b, n, 2) != 0xFF) {
      x.cursor.style = At(b, n, 2);
      x.cursor.wordlength = At(b, n, 3);
      x.WordLength = At(b, n, 3);
    }
    std::memcpy(gs_Editor.v_EditedString, echo, ED_TEXT_SIZE);
    if (gs_Editor.v_Editor != ED_PBSEARCH) lk3_2WriteEditBuffer(gs_Editor.v_EditedString);
    kcp_MakeInputBoxTextObj(&x, &gs_Editor);
    lk_StopTimer(TIMER_DISPLAY_CURSOR);
    if (cursor == 0xFFFF) {
      x.cursor.Op = KDX_CURSOROP_HIDE;
    } else {
      x.cursor.index = cursor;
      kdxGetDisplayStartLine(&x.DspData, cursor);
      kdxGetTextCursorPos(&x.TextPos, &x.TextStyle, &x.DspData, &x.cursor);
      kcp_SetScrollbarWithText(&x.DspData, &x.Scrollbar);
      x.cursor.Op = KDX_CURSOROP_SHOW;
    }
    MarkBox();
  }
  lk_DisplayEditor(&s_mes);
  if (gs_Editor.v_Editor != ED_PBSEARCH) return LK_CONSUMED;
  // Search as you type: in the symbols the text is only kept; a text already looked up goes to the
  // edit buffer (unless two initials were looked up), a new one runs the search again.
  if (x.T9Mode == LK_SYMBOL_MODE) {
    if (echo[0] != '\0') CopyText(v_EditSaving, echo, sizeof v_EditSaving);
    return LK_CONSUMED;
  }
  const bool two_initials = gv_Searchbyinitials == 1 && lk_Search_by_Initial_strlen(v_EditSaving) == 2;
  answer = LK_CONSUMED;
  if (SearchedAlready(echo) && !two_initials)
    lk3_2WriteEditBuffer(echo);
  else
    answer = RerunSearch(pp_Me, echo);
  CopyText(v_EditSaving, echo, sizeof v_EditSaving);
  return answer;
}

// Tells the screen's elements (a moving text) to stop or to move again: the internal event goes
// straight to their parsers, in the look's own task (as a message it would reach this wait as an
// indication and store the screen).
void SendInternal(u16 vp_Event) {
  alignas(t_MsgHeader) u8 m[sizeof(t_MsgHeader) + sizeof(u16)] = {};
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  h->v_Length = sizeof m;
  h->v_OperationType = APPI_MMI_INTERNAL_IND;
  std::memcpy(m + sizeof(t_MsgHeader), &vp_Event, sizeof vp_Event);
  t_mes e = s_mes;
  e.v_IsTimer = false;
  e.v_OperationType = APPI_MMI_INTERNAL_IND;
  e.v_Inparam = h;
  lk6_context_event_parser(&e);
}
void CopyWholeScreen(u8 vp_To, u8 vp_From) { lk4_CopyScreen(vp_To, 0, 0, 128, 128, vp_From, 0, 0, 128, 128); }

// The input mode, shift, predictive state or symbol page changed: entering the symbol choice keeps
// the screen under it and builds the choice; leaving it puts that screen back and the box is drawn
// whole again.
u16 OnModeChange(t_me* pp_Me) {
  if (gs_Editor.v_Started != 1) return LK_CONSUMED;
  u16 n = 0;
  const u8* b = Body(&n);
  InputBox_t& x = gs_Editor.s_InputBox;
  const u8 type = At(b, n, 0), old_mode = x.T9Mode;
  TakeState(b, n, 2);
  gs_Editor.v_nbRemain = static_cast<s16>(At16(b, n, 6));
  const u8 kind = gs_Editor.v_Editor;
  if (type == EDP_T9_MODE_CHANGE) {
    if (old_mode == LK_SYMBOL_MODE && x.T9Mode != LK_SYMBOL_MODE) {
      // The screen kept under the choice comes back (a sliding title stops: it slid meanwhile).
      if (kind != LK_ED_PRESETMSG) lk_StopTimer(TIMER_TITLE_SLIDING);
      CopyWholeScreen(LK_SCREEN_SHOWN, LK_SCREEN_UNDER_SYMBOLS);
      InputSym_Destroy(&gs_SymInput);
      if (kind != ED_MG4) MarkBox();
      if (kind == ED_PBSEARCH) {
        lk3_2WriteEditBuffer(v_EditSaving);
        return Advance(pp_Me);
      }
      SendInternal(EVT_INTER_RESTART_MOVE);
    } else if (old_mode != LK_SYMBOL_MODE && x.T9Mode == LK_SYMBOL_MODE) {
      CopyWholeScreen(LK_SCREEN_UNDER_SYMBOLS, LK_SCREEN_SHOWN);
      if (kind == ED_MG4) gs_Editor.v_EditedString[0] = '\0';
      InputSym_Create(&gs_SymInput);
      for (u8& o : gs_SymInput.stObj) o = 1;
      if (kind != ED_MG4)
        for (u8& o : x.stObj) o = 0;
      if (kind == ED_STK_ALPHANUM || kind == ED_STK_ALPHANUM2) Reg_Draw_Title(lk_get_text(LK_LABEL_SYMBOLIC), 0, 0);
      SendInternal(EVT_INTER_STOP_MOVE);
    } else {
      for (u8& o : x.stObj) o = 0;
      for (u8& o : gs_SymInput.stObj) o = 0;
    }
  } else if (type == EDP_T9_SYMBOL_MOVE) {
    gs_SymInput.stObj[INPUTSYM_SYMBOLBOX_OBJ] = 1;
  }
  lk_DisplayEditor(&s_mes);
  return LK_CONSUMED;
}

// The editor process asks for its menu: "too long" starts its report; the options menu is opened by
// the root machine and the application (answered through lk2_20_t9menu_rsp).
u16 OnEnterMenu() {
  u16 n = 0;
  const u8* b = Body(&n);
  const u8 menu = At(b, n, 0);
  if (menu == EDP_T9_MENU_TOO_LONG) {
    InterruptingReset();
    lk2_12start_menu_edit_fsm(mcc_ed_msg_too_long, nullptr);
    return LK_CONSUMED;
  }
  gs_Editor.v_EditorState = menu;
  return InterruptingReset();
}

// A key the editor did not take.
u16 OnKey(t_me* pp_Me) {
  if (gs_Editor.v_Started != 1) return LK_CONSUMED;
  const u8 key = s_mes.v_KeyInfo;
  const bool accepted = key != KBD_KEY_CLEAR && lk2_33key_in_filter(key, s_mes.v_DigitValue, pp_Me->v_KeyFilter,
                                                                    pp_Me->v_LongKeyFlag, s_mes.v_TypeOfPress);
  if (!accepted) {
    if (key == KBD_KEY_UP || key == KBD_KEY_DOWN || gs_Editor.v_Editor == ED_CALCULATOR ||
        gs_Editor.v_Editor == ED_CONVERSION)
      lk_DisplayEditor(&s_mes);
    else if (!(key == KBD_KEY_DIGIT && s_mes.v_DigitValue == 12 && gs_Editor.v_Editor == ED_ADDWORD))
      generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  if (key != KBD_KEY_VOLUP && key != KBD_KEY_VOLDOWN) generate_key_tone(LK_TONE_ACCEPT);
  const bool validate = key == KBD_KEY_SOFTKEY1 || key == KBD_KEY_SEND || key == KBD_KEY_INT;
  if (gs_Editor.v_Editor == ED_MG4 && (validate || key == KBD_KEY_END)) {
    // The messaging editor's screen is kept for the messaging application, which goes on from the
    // script's next instruction on a screen of its own.
    lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
    fMg4_Invalidate = 1;
    lk6_InitRestoreProc();
    lk6_InitRestoreScrMem();
    lk6_RegisterRestoreScrMem();
    return Advance(pp_Me);
  }
  const u16 min = gs_Editor.v_MinSize;
  const char* cur = lk3_3ReadEditBuffer();
  const std::size_t have = cur != nullptr ? std::strlen(cur) : 0;
  if (validate && min != ED_NO_MIN && have < min) {
    const u8 kind = gs_Editor.v_Editor;
    if (kind >= ED_STK_NUMBER && kind <= ED_STK_ALPHANUM2) {
      lk_StopTimer(TIMER_STK_NO_RESP);
      if (key == KBD_KEY_INT && gv_HelpInfo == 1) {
        if (!pp_Me->v_OpenedWithEditStart) lk2_21_stop_editor();
        return Advance(pp_Me);
      }
      lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
      lk2_11init_menu_edit_fsm();
      lk2_12start_menu_edit_fsm(mcc_st_input_display_popup, nullptr);
    }
    return LK_CONSUMED;
  }
  if ((key == KBD_KEY_VOLUP || key == KBD_KEY_VOLDOWN) && gs_Editor.v_Editor == ED_DIAL_PREP)
    return InterruptingReset();
  if ((key == KBD_KEY_VOLUP || key == KBD_KEY_VOLDOWN || key == KBD_KEY_UP || key == KBD_KEY_DOWN) &&
      gs_Editor.v_Editor == ED_PBSEARCH)
    return RerunSearch(pp_Me, nullptr);
  if (gs_Editor.v_nbRemain < 0 && gs_Editor.v_EditorMode >= EDP_T9_MODE_START &&
      gs_Editor.v_EditorMode <= EDP_T9_MODE_END && validate) {
    lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
    lk2_11init_menu_edit_fsm();
    lk2_12start_menu_edit_fsm(mcc_ed_text_too_long, nullptr);
    return LK_CONSUMED;
  }
  return EndEntry(pp_Me);
}

// The digits typed while the dialler opened follow the editor's text in EditString; the entry ends
// there and the script goes on with them.
u16 JoinTypedDigits(t_me* pp_Me) {
  char text[LK_EDIT_STRING_SIZE] = {};
  CopyText(text, gs_Editor.v_EditedString, sizeof text);
  const std::size_t used = std::strlen(text);
  CopyText(text + used, EditString, sizeof text - used);
  std::memcpy(EditString, text, sizeof EditString);
  SavedPhoneNumLnegth = 0;
  lk2_21_stop_editor();
  lk_StopTimer(TIMER_STK_NO_RESP);
  return Advance(pp_Me);
}

// The resumption of a stored screen's editor.
u16 OnResumed(t_me* pp_Me) {
  u16 n = 0;
  const u8* b = Body(&n);
  gv_accept_long_key = (pp_Me->p_mcc->v_attrib2 & LK_ATTR_LONG_KEYS) != 0 ? 1 : 0;
  pp_Me->v_backUpActSg = pp_Me->p_mcc->v_attrib1;
  pp_Me->v_KeyFilter = pp_Me->p_mcc->v_attrib3;
  lk2_PutEditorParam(&gs_Editor);
  gs_Editor.v_Started = 1;
  TakeState(b, n, 10);
  InputBox_t& x = gs_Editor.s_InputBox;
  if (gs_Editor.v_Editor == ED_MG4 && gv_Mg4InitBuffer != 0) {
    // A text the messaging application gave the kit meanwhile: the kit's field starts anew.
    ClientT9BuffInit();
    gv_Mg4InitBuffer = 0;
  }
  if (gs_Editor.v_Editor == ED_MG4 && x.T9Mode != LK_SYMBOL_MODE) {
    // The messaging kit draws the message itself.
    gs_Editor.v_EditedString[0] = '\0';
    for (u8& o : x.stObj) o = 0;
  } else {
    gs_Editor.v_EditorId = At(b, n, 6);
    x.cursor.index = At(b, n, 1);
    x.CursorType = At(b, n, 2);
    x.WordLength = At(b, n, 3);
    gs_Editor.v_InputLength = At(b, n, 4);
    gs_Editor.v_nbRemain = static_cast<s16>(At16(b, n, 8));
    TakeText(b, n, 16);
    lk_InitInputBox(&x, &gs_Editor);
    if (x.T9Mode == LK_SYMBOL_MODE) {
      InputSym_Create(&gs_SymInput);
      for (u8& o : gs_SymInput.stObj) o = 1;
    } else {
      MarkBox();
    }
  }
  lk_DisplayEditor(&s_mes);
  if (gs_Editor.v_Editor == ED_PBSEARCH) {
    if (!SearchedAlready(gs_Editor.v_EditedString)) return RerunSearch(pp_Me, gs_Editor.v_EditedString);
    lk3_2WriteEditBuffer(gs_Editor.v_EditedString);
    return LK_CONSUMED;
  }
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(gs_Editor.v_EditedString);
  return LK_CONSUMED;
}

// A code of the editor's text reported (an activation or a test code): the editor stops and the
// event goes on to the root machine and the dialler application; with the screen stored first for
// a test code's error.
u16 StopOnCode(t_me* pp_Me, bool vp_Store) {
  lk_StopTimer(TIMER_STK_NO_RESP);
  if (vp_Store) lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
  lk2_21_stop_editor();
  lk2_11init_menu_edit_fsm();
  pp_Me->v_OpenedWithEditStart = false;
  return LK_PASSED;
}

// Whether an indication ends an add-word entry: a call alerting or being set up, an alarm, a call's
// end, the network lost while that counts.
bool EndsAddWord() {
  return Is(APPI_CALL_USER_ALERT_IND) || Is(APPI_CALL_MO_SETUP_IND) || Is(MOBI_CLK_ALARM_EVENT_IND) ||
         Is(APPI_CALL_DISCONNECT_IND) || Is(APPI_CALL_ASYNC_DISCONNECT_IND) ||
         (Is(APPI_NET_NO_REGISTRATION_IND) && lkv_gv_Count_NoRegi_IND() == 1);
}

// An indication over the editor: the screen is stored (an add-word entry ends instead on the
// indications above) and the machine reset. A call's asynchronous end over the in-call scratch pad
// or a USSD answer first drops the stored in-call screen that opened a dialler or scratch pad, and
// the screen goes to the screens outside calls.
u16 OnIndication() {
  const u8 kind = gs_Editor.v_Editor;
  if (kind == ED_ADDWORD && EndsAddWord()) {
    lk2_21_stop_editor();
    lk2_20_t9menu_rsp(0, 0);
    lk_SetInputState(0);
    lk2_11init_menu_edit_fsm();
    return LK_PASSED;
  }
  if ((kind == ED_SCRATCHPAD_1 || kind == ED_USSD_INPUT) && Is(APPI_CALL_ASYNC_DISCONNECT_IND)) {
    for (u8 i = gv_IndexContextInCall; i > 0; --i) {
      const t_mcc* m = lk6_GetMccPtr(LK_CTX_INCALL, i);
      if (m != nullptr && m->v_ctrl_code == MCC_EDIT &&
          (m->v_attrib2 == ED_DIAL_PREP || m->v_attrib2 == ED_SCRATCHPAD_1)) {
        lk6_ClearOneContext(LK_CTX_INCALL, i);
        break;
      }
    }
    return StoreAndReset(LK_CTX_NOCALL);
  }
  return StoreAndReset(LK_CTX_CALL_STATE);
}
}  // namespace

namespace {
// The message or memo editor kept aside while its screen was left: a kept editor of no stored
// screen comes back on this screen (the editor process resumes it), one that a stored screen
// holds comes back with that screen.
bool ResumeKeptEditor(t_me* pp_Me, u8 vp_Kind) {
  t_UdbEditor* kept = nullptr;
  if (vp_Kind == ED_MG4) kept = &gs_StoreInputBuf[INPUT_STORE_MG4];
  if (vp_Kind == ED_NEWMEMO) kept = &gs_StoreInputBuf[INPUT_STORE_MEMO];
  if (kept == nullptr || !kept->v_Started) return false;
  if (kept->v_InCtx != 0) {
    lk6_1RestoreContext(LK_CTX_NOCALL, kept->v_InCtx);
    return true;
  }
  t_UdbEditor r = *kept;
  *kept = t_UdbEditor{};
  lk6_look_editor_restore(&r);
  lk6_look_editor_register();
  lk2_set_keyboard(KBD_INPUT);
  pp_Me->v_State = MCC_EDIT_S;
  pp_Me->v_MsgToBeRestored = LK_EDIT_REPLAY;
  return true;
}
}  // namespace

// ---- The instructions -----------------------------------------------------------------------
u16 MCFN_MCC_EBUF(t_me* pp_Me) {
  switch (pp_Me->p_mcc->v_attrib1) {
    case 0:
      lk3_0InitEditBuffer();
      break;
    case 1:
      lk3_1SetEditBufferPosition(0);
      break;
    case 2:
      lk3_1SetEditBufferPosition(-1);
      break;
    default:
      break;
  }
  return Advance(pp_Me);
}

u16 MCFN_MCC_SET_EDIT_PARAM(t_me* pp_Me) {
  gs_Softkey.v_ext_left = pp_Me->p_mcc->v_attrib2;
  return Advance(pp_Me);
}

u16 MCFN_MCC_T9PARAM(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  T9pos.xpos = static_cast<s16>(m->v_attrib1);
  T9pos.ypos = static_cast<s16>(m->v_attrib2);
  T9pos.width = static_cast<s16>(m->v_attrib3);
  T9pos.height = static_cast<s16>(m->v_attrib4);
  T9pos.maxlength = m->v_attrib5 & 0x0FFF;
  T9pos.type = m->v_attrib5 & 0xF000;
  return Advance(pp_Me);
}

u16 MCFN_MCC_EDIT(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  SavedPhoneNumLnegth = 0;
  std::memset(EditString, 0, sizeof EditString);
  gv_accept_long_key = (m->v_attrib2 & LK_ATTR_LONG_KEYS) != 0 ? 1 : 0;
  pp_Me->v_backUpActSg = m->v_attrib1;
  const u8 kind = static_cast<u8>(m->v_attrib2 & 0x7F);
  pp_Me->v_KeyFilter = m->v_attrib3;
  if (ResumeKeptEditor(pp_Me, kind)) return LK_CONSUMED;
  if (!lk2_20_init_editor(kind, static_cast<u8>(m->v_attrib5))) {
    // A kind without an editor in this handset: scripts are firmware data.
    LK_TRACE(92, "MCC_EDIT: no editor kind");
    return Advance(pp_Me);
  }
  const auto Title = [m] { Reg_Draw_Title(lk_get_text(m->v_attrib4), 0, 0); };
  const char* cur = lk3_3ReadEditBuffer();
  const auto Dialler = [cur] { CopyText(ga_EditedString, cur != nullptr ? cur : "", LK_EDITED_STRING_SIZE); };
  switch (kind) {
    case ED_SS_INCALL:
      Dialler();
      lk2_set_keyboard(KBD_GETKEY_INCALL);
      break;
    case ED_PWD_PIN1:
    case ED_PWD_PIN2:
    case ED_PWD_PUK1:
    case ED_PWD_PUK2:
    case ED_PHONE_LOCK:
    case ED_SS_PWD:
    case ED_DATE:
    case ED_MANUAL_TIME:
    case ED_ADDWORD:
    case ED_SMS_PHONE_NUMBER:
    case ED_CALL_PHONE_NUMBER:
    case ED_STK_NUMBER:
    case ED_STK_PASSWORD:
    case ED_STK_ALPHANUM:
    case ED_STK_ALPHANUM2:
    case ED_CONVERSION:
    case ED_MG4:
    case ED_ORGANIZER_TIMER:
      lk2_set_keyboard(KBD_INPUT);
      break;
    case ED_DIAL_PREP:
    case ED_SCRATCHPAD_1:
      Dialler();
      Title();
      lk2_set_keyboard(kind == ED_DIAL_PREP ? KBD_INPUT : KBD_GETKEY_INCALL);
      break;
    case ED_PBSEARCH:
      lk2_set_keyboard(KBD_PB_SEARCH);
      std::memset(v_EditSaving, 0, sizeof v_EditSaving);
      break;
    case ED_FREQ:
      lk2_set_keyboard(KBD_NORMAL);
      Dialler();
      lk2_set_keyboard(KBD_GETKEY_INCALL);
      break;
    default:
      Title();
      lk2_set_keyboard(KBD_INPUT);
      break;
  }
  pp_Me->v_State = MCC_EDIT_START_S;
  pp_Me->v_MsgToBeRestored = 0;
  return LK_CONSUMED;
}

u16 MCFN_MCC_EDIT_START(t_me* pp_Me) {
  pp_Me->v_backUpActSg = pp_Me->p_mcc->v_attrib1;
  pp_Me->v_OpenedWithEditStart = true;
  GetMenuColor();
  return MCFN_MCC_EDIT_START_S(pp_Me);
}

u16 MCFN_MCC_EDIT_START_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  if (Is(APPI_EDP_INIT_EDITOR_CNF)) {
    u16 n = 0;
    const u8* b = Body(&n);
    gs_Editor.v_Started = 1;
    gs_Editor.v_EditorId = At(b, n, 5);
    TakeState(b, n, 8);
    InputBox_t& x = gs_Editor.s_InputBox;
    if (gs_Editor.v_Editor == ED_MG4) {
      gv_Mg4InitBuffer = 0;
      gs_Editor.v_InputLength = 0;
      x.cursor.index = 0;
      for (u8& o : x.stObj) o = 0;
    } else {
      TakeText(b, n, 14);
      gs_Editor.v_InputLength = At(b, n, 3);
      gs_Editor.v_nbRemain = static_cast<s16>(At16(b, n, 6));
      x.cursor.index = At(b, n, 0);
      x.CursorType = At(b, n, 1);
      x.WordLength = At(b, n, 2);
      x.cursor.Op = KDX_CURSOROP_SHOW;
      lk_InitInputBox(&x, &gs_Editor);
      if (pp_Me->p_mcc->v_attrib5 != 1)
        lk3_2WriteEditBuffer(gs_Editor.v_EditedString);
      else
        lk2_PutBackRestoreStrings(gs_Editor.v_EditedString);  // the entries behind the text go back
      MarkBox();
    }
    if (SavedPhoneNumLnegth != 0 && gs_Editor.v_Editor == ED_DIAL_PREP) return JoinTypedDigits(pp_Me);
    RegisterEditor();
    lk_DisplayEditor(&s_mes);
    pp_Me->v_State = MCC_EDIT_S;
    pp_Me->v_MsgToBeRestored = LK_EDIT_REPLAY;
    return LK_CONSUMED;
  }
  if (Is(APPI_EDP_INIT_EDITOR_ERR)) {
    lk_stop_all_editor();
    lk2_ReleaseRestoreStrings();  // a refused multi-entry open keeps no copies
    lk6_2ClearContext(LK_CTX_NOCALL);
    lk6_2ClearContext(LK_CTX_INCALL);
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
    lk3_0InitEditBuffer();
    lk2_11init_menu_edit_fsm();
    pp_Me->v_OpenedWithEditStart = false;
    return LK_PASSED;
  }
  if (Is(APPI_EDP_KEY_INFO_IND)) {
    if (gs_Editor.v_Editor != ED_DIAL_PREP || s_mes.v_KeyInfo != KBD_KEY_DIGIT) return LK_CONSUMED;
    // Digits typed before the dialler is drawn are collected in order, up to the editor's maximum;
    // one more is refused with the reject tone. They join the editor's text when it confirms (not
    // through the stored-message queue, which holds far fewer than a dialler's digits).
    const std::size_t have = strnlen(gs_Editor.v_EditedString, ED_TEXT_SIZE);
    if (have + SavedPhoneNumLnegth >= gs_Editor.v_MaxSize || SavedPhoneNumLnegth == 0xFF ||
        have + SavedPhoneNumLnegth >= LK_EDIT_STRING_SIZE - 1) {
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    generate_key_tone(LK_TONE_ACCEPT);
    EditString[SavedPhoneNumLnegth++] = lk2_40DigitToString(s_mes.v_DigitValue)[0];
    return LK_CONSUMED;
  }
  return KeepForLater();
}

u16 MCFN_MCC_EDIT_S(t_me* pp_Me) {
  gs_Editor.v_EditorState = 0;
  if (s_mes.v_IsTimer) {
    if (IsTimer(TIMER_DISPLAY_CURSOR)) {
      if (v_din_LcdlightOn == 4)
        lk_StartTimer(TIMER_DISPLAY_CURSOR, LK_CURSOR_BLINK_TICKS, 1);
      else
        lk_DisplayEditor(&s_mes);
      return LK_CONSUMED;
    }
    if (IsTimer(TIMER_STK_NO_RESP)) return Advance(pp_Me);
    return LK_CONSUMED;
  }
  if (Is(APPI_EDP_EDITOR_ECHO_IND)) return OnEcho(pp_Me);
  if (Is(APPI_EDP_CHANGE_EDITOR_STATE_CNF)) return OnResumed(pp_Me);
  if (Is(APPI_EDP_T9_MODECHANGE_IND)) return OnModeChange(pp_Me);
  if (Is(APPI_EDP_T9_ENTERMENU_IND)) return OnEnterMenu();
  if (Is(APPI_EDP_MG4_DISPLAY_PACKEDSIZE_IND)) {
    if (gs_Editor.v_Editor == ED_MG4) lka_mg4_DisplayMsgSize(1);
    return LK_CONSUMED;
  }
  if (Is(APPI_EDP_KEY_INFO_IND)) {
    return OnKey(pp_Me);
  }
  if (Is(APPI_EDP_DBG_STR_ERR)) return StopOnCode(pp_Me, true);
  if (Is(APPI_EDP_ACTIVATION_DBG_STR_IND)) return StopOnCode(pp_Me, false);
  if (Is(APPI_EDP_ACTIVATION_INT_IND)) {
    // In a password editor a code other than 11 and 12 validates the entry.
    u16 n = 0;
    const u8* b = Body(&n);
    const u8 code = At(b, n, 0);
    if (gs_Editor.v_EditorMode == EDP_PASSWORD_EDIT && code != LK_CODE_NOT_VALIDATING_1 &&
        code != LK_CODE_NOT_VALIDATING_2) {
      lk_StopTimer(TIMER_STK_NO_RESP);
      return Advance(pp_Me);
    }
    return StopOnCode(pp_Me, false);
  }
  if (Is(MOBI_CLK_EVENT_IND)) {
    // The minute: the date and time entries show the new date or time under their box; a low
    // battery without charger stores the editor's screen for its warning.
    if (gs_Editor.v_Editor == ED_DATE || gs_Editor.v_Editor == ED_MANUAL_TIME) {
      lk3_1SetEditBufferPosition(LK3_FIRST);
      DisplayDateTimeInput(lk3_3ReadEditBuffer(), gs_Editor.v_Editor == ED_DATE ? LK_INPUT_DATE : LK_INPUT_TIME, 1);
    }
    return check_low_info() ? StoreAndReset(LK_CTX_CALL_STATE) : LK_CONSUMED;
  }
  if (Is(MAPI_ATP_CONNECT_IND) || Is(MAPI_ATP_DISCONNECT_IND) || Is(MAPI_ATP_BYTE_COUNT_IND)) {
    if (!Is(MAPI_ATP_BYTE_COUNT_IND)) lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
    lk2_11init_menu_edit_fsm();
    pp_Me->v_OpenedWithEditStart = false;
    return LK_PASSED;
  }
  if (IsInd() || Is(APPI_STK_SEND_SM_CNF) || Is(APPI_STK_SEND_SM_ERR)) return OnIndication();
  if (!s_mes.v_IsTimer && s_mes.v_MessageType == LK_MSG_ERR && (gs_look.v_flag & FL_SS_PASSWORD_ENTRY) != 0)
    return LK_PASSED;
  return KeepForLater();
}

u16 MCFN_MCC_EDIT_CURRENT(t_me* pp_Me) {
  InputBox_t& x = gs_Editor.s_InputBox;
  if (x.T9Mode == LK_SYMBOL_MODE) {
    for (u8& o : gs_SymInput.stObj) o = 1;
    if (InputSym_Exists(&gs_SymInput)) InputSym_LoadData(&gs_SymInput);
  } else {
    MarkBox();
    x.cursor.Op = KDX_CURSOROP_SHOW;
  }
  DisplayInput(INPUT_DISPLAY_ALL);
  pp_Me->v_State = MCC_EDIT_S;
  pp_Me->v_MsgToBeRestored = LK_EDIT_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_EDIT_END(t_me* pp_Me) {
  lk2_21_stop_editor();
  pp_Me->v_OpenedWithEditStart = false;
  return Advance(pp_Me);
}
