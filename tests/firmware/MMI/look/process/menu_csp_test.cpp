// Main-menu items that the SIM's customer service profile (EF CSP: pairs of a
// service group code and its service bits, as CPHS defines them) hides: the
// moves step over them, a digit cannot choose them, their row is fogged.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "dsc0low.h"
#include "hmel.h"
#include "hsc0msg.h"
#include "lk1look.h"
#include "lk2key.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "key_tones.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "script_ops.h"
#include "spvpapi_steer.h"

namespace {

using namespace script_ops;

void Key(u8 k) { look_rig::PostKey(k); }
void Digit(u8 d) { look_rig::PostKey(KBD_KEY_DIGIT, 0, d); }
int Highlighted() { return MenuId[0][CurrentMenu] + ScrollDspIndex[0][CurrentMenu]; }

std::vector<int> Tones() { return KeyTonesAmongRefreshes(); }

// A level of n items labelled from `label`, item i running links[i].
std::vector<t_mcc> Level(u16 level, u16 label, u16 n, const std::vector<const t_mcc*>& links = {}) {
  std::vector<t_mcc> m{Op(MCC_MENU, SG_SET, label, n, level)};
  for (u16 i = 0; i < n; ++i) {
    const u8 op = i == 0 ? MCC_NAVIGSA : i + 1 == n ? MCC_NAVIGEA : MCC_NAVIGA;
    m.push_back(Op(op, SG_SET, i, 0, 0, i < links.size() ? links[i] : nullptr, static_cast<u16>(label + i)));
  }
  m.push_back(Op(MCC_RETMENU, 1));
  m.push_back(Op(MCC_GETKEY));
  return m;
}

// Main item 2 opens the settings level of five items; its first opens the four divert items.
struct Tree {
  std::vector<t_mcc> diverts = Level(2, 1200, 4);
  std::vector<t_mcc> settings = Level(1, 1100, 5, {diverts.data()});
  std::vector<t_mcc> main = Level(0, 1000, 9, {nullptr, settings.data()});
};

// EF CSP images: every group with all services, then the changes of a case.
std::vector<u8> Csp(u8 barring, u8 diverts) {
  return {0x01, diverts, 0x02, barring, 0x03, 0xFF, 0x04, 0xFF, 0x05, 0xFF, 0x08, 0xFF, 0xC0, 0xFF, 0xFF, 0xFF};
}

struct Case {
  const char* name;
  bool profile;
  u8 barring;  // services of group 2 (call barring)
  int after_down;
  bool digit2_chooses;
};

TEST(LookMenuCsp, ACardWithoutCallBarringHidesItsItem) {
  const Case cases[] = {
      {"no profile: every item shows", false, 0, 1, true},
      {"a profile without call barring hides item 2", true, 0x00, 2, false},
      {"one barring service keeps it", true, 0x08, 1, true},
      {"barring of outgoing calls alone keeps it", true, 0x80, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      const std::vector<u8> csp = Csp(c.barring, 0xFF);
      spvpapi_SetCspFile(c.profile ? csp.data() : nullptr, static_cast<u16>(csp.size()));
      const Tree t;
      look_rig::Arm(t.main.data());
      look_rig::Post(kSomeInd);
      Digit(2);
      Key(KBD_KEY_OK);  // the settings level
      ASSERT_EQ(CurrentMenu, 1);
      EXPECT_EQ(lk2_menu_CSPcheck(2), c.digit2_chooses ? 1 : 0);
      Key(KBD_KEY_DOWN);
      EXPECT_EQ(Highlighted(), c.after_down);
      Key(KBD_KEY_UP);
      EXPECT_EQ(Highlighted(), 0);
      Tones();
      Digit(2);  // a numbered level: digit 2 is item 2
      EXPECT_EQ(Highlighted(), c.digit2_chooses ? 1 : 0);
      EXPECT_EQ(Tones(), (std::vector<int>{c.digit2_chooses ? 62 : 86}));
      spvpapi_SetCspFile(nullptr, 0);
    });
  }
}

TEST(LookMenuCsp, TheDivertItemsFollowTheirServicesUnlessGrouped) {
  look_rig::Run([] {
    const std::vector<u8> csp = Csp(0xFF, 0x80);  // call forwarding unconditional only
    spvpapi_SetCspFile(csp.data(), static_cast<u16>(csp.size()));
    const Tree t;
    look_rig::Arm(t.main.data());
    look_rig::Post(kSomeInd);
    Digit(2);
    Key(KBD_KEY_OK);
    Key(KBD_KEY_OK);  // the divert level under settings item 1
    ASSERT_EQ(CurrentMenu, 2);
    EXPECT_EQ(lk2_menu_CSPcheck(1), 1);
    for (u8 i = 2; i <= 4; ++i) EXPECT_EQ(lk2_menu_CSPcheck(i), 0) << int(i);
    Key(KBD_KEY_DOWN);  // nothing else to go to
    EXPECT_EQ(Highlighted(), 0);
    gv_SsDivertGrouping = 1;
    for (u8 i = 1; i <= 4; ++i) EXPECT_EQ(lk2_menu_CSPcheck(i), 1) << int(i);
    Key(KBD_KEY_DOWN);
    EXPECT_EQ(Highlighted(), 1);
    gv_SsDivertGrouping = 0;
    // In the phone-book menu (type 2) the profile hides nothing.
    gs_look.s_me.s_MenuStack.v_MenuType = MENU_PHONEBOOK;
    EXPECT_EQ(lk2_menu_CSPcheck(3), 1);
    gs_look.s_me.s_MenuStack.v_MenuType = 0;
    spvpapi_SetCspFile(nullptr, 0);
    look_rig::TakeSent();
  });
}

TEST(LookMenuCsp, AHiddenRowIsFogged) {
  look_rig::Run([] {
    const std::vector<u8> csp = Csp(0x00, 0xFF);
    spvpapi_SetCspFile(csp.data(), static_cast<u16>(csp.size()));
    GetMenuColor();
    const Tree t;
    look_rig::Arm(t.main.data());
    look_rig::Post(kSomeInd);
    Digit(2);
    Key(KBD_KEY_OK);
    auto fog = [](int row) {
      int n = 0;
      for (int y = 21 + 18 * row; y < 38 + 18 * row; ++y)
        for (int x = 0; x < 124; ++x) n += vScreenMem[0][y * LCD_WIDTH + x] == 0xE79A;
      return n;
    };
    EXPECT_GT(fog(1), 0);
    EXPECT_EQ(fog(0), 0);
    EXPECT_EQ(fog(2), 0);
    spvpapi_SetCspFile(nullptr, 0);
    look_rig::TakeSent();
  });
}

}  // namespace
