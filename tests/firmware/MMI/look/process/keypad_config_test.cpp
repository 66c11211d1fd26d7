// The keypad configurations the screens ask for: each is one or more key-mode messages to the
// editor process (key mode, number of keys, the keys), which hands them on to the keypad driver;
// a request for the configuration in force, and a return to the normal keys while the in-call keys
// or the message viewer's keys must stay, send nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "lk1look.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "look_rig.h"
#include "mg4_steer.h"
#include "rtkconf.h"

namespace {

using Modes = std::vector<look_rig::V>;

// The key-mode messages asked for since the last call, as (mode, count, keys...) after the
// application-interface header (12 octets, the kernel's 8 of them not in the body).
constexpr std::size_t kHeaderRest = 4;
Modes TakeModes() {
  Modes out;
  for (const auto& m : look_rig::TakeKbdConfigs()) {
    EXPECT_EQ(m.to, PROCESS_EDP);
    EXPECT_GE(m.body.size(), kHeaderRest + 2);
    if (m.body.size() >= kHeaderRest) out.emplace_back(m.body.begin() + kHeaderRest, m.body.end());
  }
  return out;
}

constexpr u8 SK1 = KBD_KEY_SOFTKEY1, SK2 = KBD_KEY_SOFTKEY2, L = KBD_KEY_LEFT, R = KBD_KEY_RIGHT, U = KBD_KEY_UP,
             D = KBD_KEY_DOWN, DIG = KBD_KEY_DIGIT, STAR = KBD_KEY_STAR, HASH = KBD_KEY_HASH, CLR = KBD_KEY_CLEAR,
             SEND = KBD_KEY_SEND, VUP = KBD_KEY_VOLUP, VDN = KBD_KEY_VOLDOWN;

TEST(LookKeypadConfig, EachConfigurationSendsItsKeyModes) {
  const struct {
    const char* name;
    u8 type, recorded;
    Modes modes;
  } cases[] = {
      {"normal", KBD_NORMAL, KBD_NORMAL, {{0, 9, SK1, SK2, L, R, U, D, DIG, STAR, HASH}}},
      {"normal menu",
       KBD_NORMAL_MENU,
       KBD_NORMAL_MENU,
       {{0, 7, SK1, SK2, L, R, DIG, STAR, HASH}, {2, 2, U, D}, {3, 1, CLR}}},
      {"main menu", KBD_MAIN_MENU, KBD_MAIN_MENU, {{0, 5, SK1, SK2, DIG, STAR, HASH}, {2, 4, U, D, L, R}, {3, 1, CLR}}},
      {"in call", KBD_GETKEY_INCALL, KBD_GETKEY_INCALL, {{1, 3, DIG, STAR, HASH}, {0, 2, VUP, VDN}}},
      {"accept or reject",
       KBD_GETKEY_ACCEPT_REJECT,
       KBD_GETKEY_ACCEPT_REJECT,
       {{1, 3, DIG, STAR, HASH}, {3, 2, VUP, VDN}}},
      {"phonebook search", KBD_PB_SEARCH, KBD_PB_SEARCH, {{2, 2, U, D}}},
      {"message viewer",
       KBD_MG4_VIEW,
       KBD_MG4_VIEW,
       {{0, 8, SK1, SK2, L, R, DIG, STAR, HASH, SEND}, {2, 4, U, D, VUP, VDN}, {3, 1, CLR}}},
      {"left and right repeat",
       KBD_LR_REPEAT,
       KBD_LR_REPEAT,
       {{0, 7, SK1, SK2, U, D, DIG, STAR, HASH}, {2, 2, L, R}, {3, 1, CLR}}},
      {"calendar", KBD_CALENDAR, KBD_CALENDAR, {{0, 5, SK1, SK2, DIG, STAR, HASH}, {3, 5, U, D, L, R, CLR}}},
      {"radio tuning",
       KBD_FM_MAIN_TUNING,
       KBD_FM_MAIN_TUNING,
       {{0, 7, SK1, SK2, VUP, VDN, DIG, STAR, HASH}, {2, 2, U, D}, {3, 3, L, R, CLR}}},
      {"a type not listed is the normal one", 40, KBD_NORMAL, {{0, 9, SK1, SK2, L, R, U, D, DIG, STAR, HASH}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      gv_KbdConfig = KBD_NONE;
      lk2_set_keyboard(c.type);
      EXPECT_EQ(TakeModes(), c.modes);
      EXPECT_EQ(gv_KbdConfig, c.recorded);
      EXPECT_EQ(gs_look.s_me.v_KbdConfig, c.recorded);
      lk2_set_keyboard(c.recorded);  // already in force: nothing sent
      EXPECT_EQ(TakeModes(), Modes{});
    });
  }
}

TEST(LookKeypadConfig, TheInputConfigurationOnlyForTheScratchPads) {
  const struct {
    const char* name;
    u8 editor;
    Modes modes;
    u8 recorded;
  } cases[] = {
      {"in-call scratch pad", ED_SCRATCHPAD_1, {{1, 3, DIG, STAR, HASH}}, KBD_GETKEY_INCALL},
      {"in-call service string", ED_SS_INCALL, {{1, 3, DIG, STAR, HASH}}, KBD_GETKEY_INCALL},
      {"a letter editor sends its own", ED_T9, {}, KBD_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      gv_KbdConfig = KBD_NONE;
      gs_Editor.v_Editor = c.editor;
      lk2_set_keyboard(KBD_INPUT);
      EXPECT_EQ(TakeModes(), c.modes);
      EXPECT_EQ(gv_KbdConfig, c.recorded);
    });
  }
}

// The normal keys do not come back over the in-call keys during a call, nor over the message
// viewer's while the messaging client's session lasts.
TEST(LookKeypadConfig, TheNormalKeysWaitForTheCallAndTheMessagingSession) {
  const struct {
    const char* name;
    u8 current;
    bool in_call, session;
    bool sent;
  } cases[] = {
      {"in-call keys in a call", KBD_GETKEY_INCALL, true, false, false},
      {"in-call keys after the call", KBD_GETKEY_INCALL, false, false, true},
      {"message viewer in a session", KBD_MG4_VIEW, false, true, false},
      {"message viewer after the session", KBD_MG4_VIEW, false, false, true},
      {"the main menu's keys", KBD_MAIN_MENU, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      gv_KbdConfig = c.current;
      if (c.in_call) gs_look.v_flag |= FL_INCALL;
      mg4_steer_SetClientActive(c.session);
      lk2_set_keyboard(KBD_NORMAL);
      EXPECT_EQ(TakeModes().size(), c.sent ? 1u : 0u);
      EXPECT_EQ(gv_KbdConfig, c.sent ? u8{KBD_NORMAL} : c.current);
      gs_look.v_flag &= ~FL_INCALL;
    });
  }
}

}  // namespace
