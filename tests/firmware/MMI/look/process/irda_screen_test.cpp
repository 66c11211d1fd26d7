// The infrared exchange's screens: the receive screen's keys by whether the
// server runs, the events that end it or leave the server running without its
// screen; the send screen's request, its answers (the error on at p_link), its
// keys and the calls that stop the exchange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsc0low.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk2key.h"
#include "lkapps_stub.h"
#include "lkirda.h"
#include "lk9idle.h"
#include "lkapps.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using look_rig::g_stages;
using namespace script_ops;

// The tests post these codes to the look as events. The last two are also the confirmation and
// error codes that the fake module is set up with, so the request and its answer agree on the same
// pair.
constexpr u16 kAbortInd = 0x4F3B, kInboxDisconnectInd = 0x4F4B, kDiscoveryFailInd = 0x4F53;
constexpr u16 kPushObjectCnf = 0x4F21, kPushObjectErr = 0x4F22;

// A point off the screen records a failure and yields 0, so the screen memory is never read out of
// bounds. Since 0 also differs from 0x1234, an EXPECT_NE on such a point would pass by value; only
// the range check reports it.
u16 Pixel(int x, int y) {
  EXPECT_TRUE(x >= 0 && x < LCD_WIDTH && y >= 0 && y < LCD_HEIGHT) << x << "," << y;
  return x >= 0 && x < LCD_WIDTH && y >= 0 && y < LCD_HEIGHT ? vScreenMem[0][y * LCD_WIDTH + x] : 0;
}
// The posted event makes the armed chain run its first instruction, which draws the screen and
// waits. The trace is not cleared here: the request test reads "bs 19 1" from it, and tests that
// count stores clear it themselves.
void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
}
bool Traced(const std::string& s) {
  for (const auto& t : g_stages.trace)
    if (t == s) return true;
  return false;
}
// Counts trace lines that begin with "store "; the space in the prefix keeps out lines such as
// "stored 0x204". Each comparison adds 0 or 1.
int StoresTraced() {
  int n = 0;
  for (const auto& t : g_stages.trace) n += t.rfind("store ", 0) == 0;
  return n;
}

TEST(LookIrdaServer, TheReceiveScreenAndItsKeys) {
  struct Case {
    const char* what;
    u16 state;
    u8 key;
    int tone;
    bool on;
  };
  // Tone 62 goes with a key that moves the chain on, 86 with a refused one. The left soft key
  // appears twice because its result depends on the exchange's state, not on the key alone.
  const Case cases[] = {
      {"Clear goes on", IRDA_ALL_SERVER, KBD_KEY_CLEAR, 62, true},
      {"the right soft key goes on", IRDA_ALL_SERVER, KBD_KEY_SOFTKEY2, 62, true},
      {"the left soft key is refused while the server runs", IRDA_ALL_SERVER, KBD_KEY_SOFTKEY1, 86, false},
      {"the left soft key goes on when it does not", IRDA_ALL_RX_WAIT, KBD_KEY_SOFTKEY1, 62, true},
      {"a digit is refused", IRDA_ALL_RX_WAIT, KBD_KEY_DIGIT, 86, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      lkapps_stub_SetIrda(c.state, 0, 0);
      // Every pixel gets a known value before the screen is drawn, so a pixel still at 0x1234
      // afterwards was not touched by the drawing.
      for (auto& p : vScreenMem[0]) p = 0x1234;
      // Mark(1) is reached only when the wait lets the chain on, so Marked(1) tells whether the
      // key was accepted. The chain is static because the look keeps a pointer into it while it
      // waits.
      static const t_mcc chain[] = {Op(MCC_DISP_IRDA_SERVER), Mark(1), Op(MCC_GETKEY)};
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_DISP_IRDA_SERVER_S);
      EXPECT_EQ(gs_look.s_me.v_DisableNoActionTimeout, 2) << "no time-out ends it";
      EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
      // The first count is for the receive screen, the second for the send screen, whose test
      // expects {0, 1}.
      EXPECT_EQ(lkapps_stub_TakeIrdaScreens(), (std::pair<int, int>{1, 0}));
      // The exchange's box (3, 70, 122, 67) is drawn, nothing outside it; it runs past the screen's
      // last row (70 + 67 > 128) and is cut there.
      EXPECT_NE(Pixel(3, 70), 0x1234);
      // The box starts at column 3 and is 122 wide, so its last column is 3 + 122 - 1 = 124, and
      // column 125 must keep the fill value.
      EXPECT_NE(Pixel(124, LCD_HEIGHT - 1), 0x1234);
      EXPECT_EQ(Pixel(125, LCD_HEIGHT - 1), 0x1234);
      EXPECT_EQ(Pixel(2, 70), 0x1234);
      EXPECT_EQ(Pixel(3, 69), 0x1234);
      // Takes away what the drawing sent, so that the tones read below come from the key.
      look_rig::TakeSent();
      look_rig::PostKey(c.key);
      EXPECT_EQ(look_rig::TakeTones(), (std::vector<int>{c.tone}));
      EXPECT_EQ(Marked(1), c.on);
      // Puts the stub's state back to zero, so that the next case does not start with this one's
      // exchange.
      lkapps_stub_SetIrda(0, 0, 0);
    });
  }
}

TEST(LookIrdaServer, EventsEndItOrLeaveTheServerWithoutItsScreen) {
  struct Case {
    const char* what;
    u16 state;
    u16 op;
    bool on;     // the chain went on
    bool reset;  // the screen ended
    u16 state_after;
    int stored;  // contexts stored
    u8 low = 0;  // the battery: 0 not low, 1 low (reported, mark 99, level 0, no alert yet)
  };
  // Where the server goes on unseen, the state changes to IRDA_ALL_SERVER_NO_DISPLAY and no
  // context is stored; where the screen is stored, the state stays and one store is traced. Rows
  // without a last value have the battery not low.
  const Case cases[] = {
      {"the server's end goes on", IRDA_ALL_SERVER, kInboxDisconnectInd, true, false, IRDA_ALL_SERVER, 0},
      {"its abort resets", IRDA_ALL_SERVER, kAbortInd, false, true, IRDA_ALL_SERVER, 0},
      {"a call alert: the server goes on unseen", IRDA_ALL_SERVER, APPI_CALL_USER_ALERT_IND, false, true,
       IRDA_ALL_SERVER_NO_DISPLAY, 0},
      {"an alarm: the same", IRDA_ALL_SERVER, MOBI_CLK_ALARM_EVENT_IND, false, true, IRDA_ALL_SERVER_NO_DISPLAY, 0},
      {"a discovery failure is dropped", IRDA_ALL_SERVER, kDiscoveryFailInd, false, false, IRDA_ALL_SERVER, 0},
      {"a call's end without the server: kept for after the calls", IRDA_ALL_RX_WAIT, APPI_CALL_ASYNC_DISCONNECT_IND,
       false, true, IRDA_ALL_RX_WAIT, 1},
      {"another indication: the screen stored", IRDA_ALL_SERVER, kSomeInd, false, true, IRDA_ALL_SERVER, 1},
      {"the battery field: dropped", IRDA_ALL_SERVER, APPI_PAP_BAT_FIELD_STATUS_IND, false, false, IRDA_ALL_SERVER, 0},
      {"the battery field near the battery's end: the server goes on unseen", IRDA_ALL_SERVER,
       APPI_PAP_BAT_FIELD_STATUS_IND, false, true, IRDA_ALL_SERVER_NO_DISPLAY, 0, 1},
      {"the minute: dropped", IRDA_ALL_SERVER, MOBI_CLK_EVENT_IND, false, false, IRDA_ALL_SERVER, 0},
      {"the minute with the battery low: the same", IRDA_ALL_SERVER, MOBI_CLK_EVENT_IND, false, true,
       IRDA_ALL_SERVER_NO_DISPLAY, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      lkapps_stub_SetIrda(c.state, 0, 0);
      static const t_mcc chain[] = {Op(MCC_DISP_IRDA_SERVER), Mark(1), Op(MCC_GETKEY)};
      Start(chain);
      look_rig::TakeSent();
      // Only stores caused by the event under test may count, so the trace of the start is
      // dropped.
      g_stages.trace.clear();
      // The commas make one statement, so all three assignments depend on c.low. They come after
      // Start, so the screen is set up with the battery not low.
      if (c.low) gs_look.v_flag |= FL_LOW_BATTERY_REPORTED, gv_LowBattery = 99, gv_BatLevel = 0;
      look_rig::Post(c.op, {}, 79);
      gs_look.v_flag &= ~FL_LOW_BATTERY_REPORTED, gv_LowBattery = 0;
      EXPECT_EQ(Marked(1), c.on);
      // Leaving the server state is not enough to prove a reset, because a chain that went on now
      // waits in its next instruction. The server's end, for example, changes the state with on
      // true, which gives reset false.
      EXPECT_EQ(gs_look.s_me.v_State != MCC_DISP_IRDA_SERVER_S && !c.on, c.reset);
      EXPECT_TRUE(smtp0_IsIrdaState(c.state_after));
      EXPECT_EQ(StoresTraced(), c.stored);
      look_rig::TakeSent();
      lkapps_stub_SetIrda(0, 0, 0);
    });
  }
}

// The battery check: not reported, not low; reported with the mark set at level 0, low; reported
// at another level, not low and the report and the mark cleared.
TEST(LookIdleBattery, TheLowBatteryCheck) {
  look_rig::Run([] {
    const struct {
      bool reported;
      u8 mark, level;
      bool low, reported_after;
      u8 mark_after;
    } cases[] = {{false, 99, 0, false, false, 99}, {true, 99, 0, true, true, 99}, {true, 99, 2, false, false, 0}};
    for (const auto& c : cases) {
      // Assigns the whole flag word, so each row begins with the report bit alone or with nothing
      // set.
      gs_look.v_flag = c.reported ? FL_LOW_BATTERY_REPORTED : 0;
      gv_LowBattery = c.mark, gv_BatLevel = c.level;
      // The check itself may clear the report and the mark, so it is called once per row and
      // before both are read.
      EXPECT_EQ(check_low_info(), c.low);
      EXPECT_EQ((gs_look.v_flag & FL_LOW_BATTERY_REPORTED) != 0, c.reported_after);
      EXPECT_EQ(gv_LowBattery, c.mark_after);
    }
    gs_look.v_flag = 0, gv_LowBattery = gv_BatLevel = 0;
  });
}

TEST(LookIrdaClient, TheRequestAndItsAnswers) {
  struct Case {
    const char* what;
    u16 state;
    u8 waits_for_object;
    u16 answer;
    bool link;
    bool on;       // on after the instruction
    bool at_link;  // on at the error's chain
    bool handed;   // the answer handed to the module
  };
  // A confirmation is accepted in the send wait only with waits_for_object set. An error without a
  // chain is still handed to the module, though neither mark is reached.
  const Case cases[] = {
      {"the confirmation goes on", IRDA_ALL_SERVER, 0, kPushObjectCnf, false, true, false, true},
      {"a confirmation not waited for resets", IRDA_ALL_TX_WAIT, 0, kPushObjectCnf, false, false, false, false},
      {"one waited for in the send wait goes on", IRDA_ALL_TX_WAIT, 1, kPushObjectCnf, false, true, false, true},
      {"the error goes on at the chain", IRDA_ALL_SERVER, 0, kPushObjectErr, true, false, true, true},
      {"the error without a chain resets", IRDA_ALL_SERVER, 0, kPushObjectErr, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      // The instruction below sends request 1 of module 19, so the code pair is the second entry;
      // {0, 0} only fills the place of request 0.
      look_rig::FakeModule(19, {{0, 0}, {kPushObjectCnf, kPushObjectErr}});
      lkapps_stub_SetIrda(c.state, c.waits_for_object, 0);
      static const t_mcc on_error[] = {Mark(2), Op(MCC_GETKEY)};
      // Not static, unlike the other chains, because its link differs by case: with a null link
      // the error has nowhere to go on.
      const t_mcc chain[] = {Op(MCC_DISP_IRDA_CLIENT, 19, 1, 0, 0, c.link ? on_error : nullptr), Mark(1),
                             Op(MCC_GETKEY)};
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_DISP_IRDA_CLIENT_S);
      EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 63);
      EXPECT_TRUE(Traced("bs 19 1")) << "the request sent";
      EXPECT_EQ(lkapps_stub_TakeIrdaScreens(), (std::pair<int, int>{0, 1}));
      look_rig::TakeSent();
      look_rig::Post(c.answer, {}, 79);
      EXPECT_EQ(Marked(1), c.on);
      EXPECT_EQ(Marked(2), c.at_link);
      bool handed = false;
      // Matched by its beginning, so whatever the trace line holds after the request number does
      // not matter.
      for (const auto& t : g_stages.trace) handed |= t.rfind("rp 19 1", 0) == 0;
      EXPECT_EQ(handed, c.handed);
      // When either chain went on, its closing key wait sets the state, so the state is checked
      // only for a reset.
      if (!c.on && !c.at_link) {
        EXPECT_NE(gs_look.s_me.v_State, MCC_DISP_IRDA_CLIENT_S);
      }
      look_rig::TakeSent();
      lkapps_stub_SetIrda(0, 0, 0);
    });
  }
}

TEST(LookIrdaClient, KeysAndACallThatStopsTheExchange) {
  // As a key mask this is 0x200, so of the two keys pressed below the right soft key passes and
  // the send key is refused with tone 86.
  constexpr u16 kSoftKey2Only = 1u << 9;
  look_rig::Run([] {
    look_rig::FakeModule(19, {{kPushObjectCnf, kPushObjectErr}});
    lkapps_stub_SetIrda(IRDA_ALL_TX_WAIT, 1, 0);
    static const t_mcc chain[] = {Op(MCC_DISP_IRDA_CLIENT, 19, 0, 0, kSoftKey2Only), Mark(1), Op(MCC_GETKEY)};
    Start(chain);
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_EQ(look_rig::TakeTones(), (std::vector<int>{86}));
    look_rig::Post(APPI_EDP_INIT_EDITOR_CNF);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_DISP_IRDA_CLIENT_S) << "an editor's answer is dropped";
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_EQ(look_rig::TakeTones(), (std::vector<int>{62}));
    EXPECT_TRUE(Marked(1));

    // A call on the send screen stops the exchange and ends the screen unstored.
    gs_look.v_flag2 &= ~(1u << 1);
    // The accepted key above had set bit 1 of v_flag2. It is cleared before this second start, or
    // the later check that the call did not move the chain on would see the old mark.
    Start(chain);
    look_rig::TakeSent();
    g_stages.trace.clear();
    look_rig::Post(APPI_CALL_MO_SETUP_IND, {}, 44);
    // The look must stop the exchange exactly once for the call; ending the screen alone would not
    // satisfy this.
    EXPECT_EQ(lkapps_stub_TakeIrdaStops(), 1);
    EXPECT_EQ(StoresTraced(), 0);
    EXPECT_FALSE(Marked(1));
    EXPECT_NE(gs_look.s_me.v_State, MCC_DISP_IRDA_CLIENT_S);
    look_rig::TakeSent();
    lkapps_stub_SetIrda(0, 0, 0);
  });
}

}  // namespace
