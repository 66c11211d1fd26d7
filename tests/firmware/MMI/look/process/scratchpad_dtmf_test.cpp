// The DTMF digits of the in-call scratch pad: which digit key events belong to a DTMF tone in the
// machine's wait, and the tone of a digit still pending when the scratch pad's editor stops, ended
// through the call module's DTMF table (stop operations 12 '0', 13-21 '1'-'9', 22 '*', 23 '#').
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "call_rig.h"
#include "spvgcallif.h"
#include "ed0if.h"
#include "lk1look.h"
#include "lk1mcc.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "look_rig.h"

namespace {

// The DTMF requests the call application sent the call supervisor since the last look: transmit
// type (1 start, 0 stop) and digit.
std::vector<std::pair<int, char>> DtmfRequests() {
  std::vector<std::pair<int, char>> out;
  for (const look_rig::Sent& m : look_rig::TakeCallRequests())
    // Behind the rest of the application-interface header: transmit type, digit.
    if (m.op == APPI_CALL_DTMF_REQ && m.body.size() >= 6) out.emplace_back(m.body[4], static_cast<char>(m.body[5]));
  return out;
}

// A started editor of the kind, with that much text of its maximum.
void Started(u8 kind, u16 length, u16 max) {
  gs_Editor = t_editor{};
  gs_Editor.v_Editor = kind;
  gs_Editor.v_Started = 1;
  gs_Editor.v_InputLength = length;
  gs_Editor.v_MaxSize = max;
}
t_me Machine(u8 state) {
  t_me m{};
  m.v_State = state;
  return m;
}

TEST(LookScratchPadDtmf, DigitKeyEventsThatBelongToATone) {
  look_rig::Run([] {
    const struct {
      const char* what;
      u8 state, kind, key, pressed;
      u16 length, max;
      bool waiting_call, tone, pending;
    } cases[] = {
        {"the in-call key wait", MCC_GETKEY_INCALL_S, ED_SCRATCHPAD_1, KBD_KEY_DIGIT, 1, 0, 40, false, true, false},
        {"accept/reject while a call waits", MCC_GETKEY_ACCEPT_REJECT_S, 0, KBD_KEY_DIGIT, 1, 0, 40, true, true, false},
        {"accept/reject, no waiting call", MCC_GETKEY_ACCEPT_REJECT_S, 0, KBD_KEY_DIGIT, 1, 0, 40, false, false, false},
        {"scratch pad, a press", MCC_EDIT_S, ED_SCRATCHPAD_1, KBD_KEY_DIGIT, 1, 3, 40, false, true, true},
        {"in-call service string, a press", MCC_EDIT_S, ED_SS_INCALL, KBD_KEY_DIGIT, 1, 0, 40, false, true, true},
        {"scratch pad full", MCC_EDIT_S, ED_SCRATCHPAD_1, KBD_KEY_DIGIT, 1, 40, 40, false, false, false},
        {"another editor", MCC_EDIT_S, ED_PHONE_NUMBER, KBD_KEY_DIGIT, 1, 0, 40, false, false, false},
        {"not a digit", MCC_EDIT_S, ED_SCRATCHPAD_1, KBD_KEY_UP, 1, 0, 40, false, false, false},
        {"a release without a pending digit", MCC_EDIT_S, ED_SCRATCHPAD_1, KBD_KEY_DIGIT, 0, 0, 40, false, false,
         false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      Started(c.kind, c.length, c.max);
      call_rig::Clear();
      if (c.waiting_call) call_rig::PutCalls(1u << CALL_WAITING_STATE);
      IsStartDTMF = 0;
      gv_KeyInfo = c.key;
      gv_DigitValue = 5;
      const t_me m = Machine(c.state);
      EXPECT_EQ(lk2_102IsCurrentState_EDIT_X_S(&m, c.pressed), c.tone);
      EXPECT_EQ(IsStartDTMF, c.pending ? 1 : 0);
    }
    // A pending digit's release belongs to its tone and ends the pending mark.
    Started(ED_SCRATCHPAD_1, 0, 40);
    const t_me m = Machine(MCC_EDIT_S);
    gv_KeyInfo = KBD_KEY_DIGIT;
    ASSERT_TRUE(lk2_102IsCurrentState_EDIT_X_S(&m, 1));
    EXPECT_TRUE(lk2_102IsCurrentState_EDIT_X_S(&m, 0));
    EXPECT_EQ(IsStartDTMF, 0);
    call_rig::Clear();
    EXPECT_TRUE(DtmfRequests().empty());
  });
}

TEST(LookScratchPadDtmf, APendingDigitsToneEndsWhenTheScratchPadStopsInACall) {
  look_rig::Run([] {
    // The tone's end (transmit type 0) of the digit, as 3GPP TS 24.008 5.5.7 names it.
    const struct {
      u8 digit;
      char tone;
    } cases[] = {{1, '1'}, {5, '5'}, {9, '9'}, {10, '0'}, {11, '*'}, {12, '#'}};
    for (const auto& c : cases) {
      SCOPED_TRACE(int(c.digit));
      Started(ED_SCRATCHPAD_1, 0, 40);
      gs_look.v_flag |= FL_INCALL;
      IsStartDTMF = 1;
      DigitType = c.digit;
      lk2_21_stop_editor();
      EXPECT_EQ(DtmfRequests(), (std::vector<std::pair<int, char>>{{0, c.tone}}));
      EXPECT_EQ(IsStartDTMF, 0);
      look_rig::TakeSent();
    }
    // Outside a call, or with nothing pending, no DTMF request.
    Started(ED_SCRATCHPAD_1, 0, 40);
    gs_look.v_flag &= ~FL_INCALL;
    IsStartDTMF = 1;
    DigitType = 5;
    lk2_21_stop_editor();
    Started(ED_SCRATCHPAD_1, 0, 40);
    gs_look.v_flag |= FL_INCALL;
    IsStartDTMF = 0;
    lk2_21_stop_editor();
    EXPECT_TRUE(DtmfRequests().empty());
    gs_look.v_flag &= ~FL_INCALL;
    IsStartDTMF = 0;
    look_rig::TakeSent();
  });
}

}  // namespace
