// The display-text instructions and the display texts' restore element: a
// text shown in its layout at once or in a wait that ends on a key of its
// filter or after its seconds, the notice sounds, the quiet case under the key
// lock, the scrolling by the up and down keys, a sliding text that steps on
// its own user timer and gives its strip and timer back when its screen is
// stored; and the key-lock question's wait.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hmel.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk2stext.h"
#include "lk2utim.h"
#include "lk3ebuf.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk9dtext.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "script_ops.h"
#include "ss.h"

namespace {

using look_rig::g_stages;
using namespace script_ops;

constexpr u16 kLabelError = 686;  // "Unknown error"
constexpr u16 kRefresh = 0x2060;  // the refresh request to the screen process
const char* kLong =
    "The quick brown fox jumps over the lazy dog while the cell broadcast of the area tells of rain in the "
    "afternoon and a clear evening, with wind from the west at twenty kilometres an hour.";

u16 Pixel(int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; }
// Kernel ticks of a user timer of vp_Ms milliseconds (two TDMA frames of 4.615 ms a tick, rounded up).
u32 Ticks(u32 vp_Ms) { return ((vp_Ms * 1000) / 4615) / 2 + 1; }
void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
}
const t_DspText* SlotText(u8 slot) {
  const t_RestoreProc& p = gs_look.s_me.a_RestoreProc[slot];
  return p.v_RestoreType == RESTORE_DSPTEXT ? &p.s_RestoreData.s_DspText : nullptr;
}
int TimersTaken() {
  int n = 0;
  for (u32 t : lk2_TimerList) n += t != 0;
  return n;
}
struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};
// What the look sent since the last call: the melodies it started (key tones
// and notices alike) and the rectangles it asked the screen process to refresh.
struct Out {
  std::vector<int> melodies;
  std::vector<Box> refreshes;
};
Out Take() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  Out o;
  for (const auto& s : look_rig::TakeSent()) {
    if (s.to == PROCESS_HSC && s.op == kRefresh && s.body.size() >= 8)
      o.refreshes.push_back(Box{s.body[0] | s.body[1] << 8, s.body[2] | s.body[3] << 8, s.body[4] | s.body[5] << 8,
                                s.body[6] | s.body[7] << 8});
    if (s.to == PROCESS_MEL && s.body.size() >= kFile + 2 && s.body[0] == 0)
      o.melodies.push_back(s.body[kFile] | s.body[kFile + 1] << 8);
  }
  return o;
}
std::vector<Box> Refreshes() { return Take().refreshes; }
std::vector<int> Melodies() { return Take().melodies; }
bool Has(const std::vector<Box>& v, Box b) {
  for (const Box& x : v)
    if (x == b) return true;
  return false;
}

TEST(LookDisplayText, TheTextInItsLayoutAtOnceAndNoWait) {
  struct Case {
    const char* what;
    u16 text;     // a2: a label, or 0xFFFF the edit buffer
    u16 refresh;  // a3
    const char* shown;
  };
  const Case cases[] = {
      {"a label, its box refreshed", kLabelError, 1, "Unknown error"},
      {"the edit buffer, nothing refreshed", 0xFFFF, 0, "Rain at noon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gv_TextLanguage = 0;
      const u8 skin = LcdPattern;
      LcdPattern = 0;  // the dark skin's row of the layout
      lk3_2WriteEditBuffer("Rain at noon");
      const t_mcc chain[] = {Op(MCC_DISPLAY_TEXT, DT_EXTINFO_CBMSG, c.text, c.refresh), Mark(1), Op(MCC_GETKEY)};
      Start(chain);
      EXPECT_TRUE(Marked(1)) << "no wait";
      const t_DspText* dt = SlotText(0);
      ASSERT_NE(dt, nullptr);
      EXPECT_EQ(dt->State, 1);
      EXPECT_STREQ(dt->SrcData, c.shown);
      EXPECT_EQ(gs_DspText, dt);
      // The cell-broadcast layout: framed box (0, 21, 128, 90) on 0x2965, text in white.
      EXPECT_EQ(Pixel(0, 60), 0x8410) << "the frame";
      EXPECT_EQ(Pixel(110, 100), 0x2965) << "the background";
      int ink = 0;
      for (int y = 23; y < 23 + 86; ++y)
        for (int x = 4; x < 4 + 118; ++x) ink += Pixel(x, y) == 0xFFFF;
      EXPECT_GT(ink, 20);
      EXPECT_EQ(Has(Refreshes(), Box{0, 21, 128, 90}), c.refresh == 1);
      LcdPattern = skin;
    });
  }
}

TEST(LookDisplayText, ACopyKeepsAtMost551BytesAndNeverHalfACharacter) {
  struct Case {
    const char* what;
    std::string text;
    u16 copy;
    std::size_t kept;
  };
  const std::string a600(600, 'a');
  // 550 bytes then two-byte characters: the character at bytes 550-551 would be cut by 551.
  std::string cut(550, 'b');
  for (int i = 0; i < 10; ++i) cut += "\xC3\xA9";
  const Case cases[] = {
      {"copy 1", a600, 1, 551},
      {"copy 2, cut before a character", cut, 2, 550},
      {"no copy: the text whole", a600, 0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      lk3_2WriteEditBuffer(c.text.c_str());
      const t_mcc chain[] = {Op(MCC_DISPLAY_TEXT, DT_EXTINFO_NORMAL, 0xFFFF, 0, c.copy), Op(MCC_GETKEY)};
      Start(chain);
      ASSERT_NE(SlotText(0), nullptr);
      EXPECT_EQ(std::strlen(SlotText(0)->SrcData), c.kept);
      look_rig::TakeSent();
    });
  }
}

TEST(LookScrollText, TheWaitEndsOnAKeyOfItsFilterOrAfterItsSeconds) {
  constexpr u16 kSoftKey1Only = 1u << 8;  // the filter's bit of the left soft key
  look_rig::Run([] {
    lk3_2WriteEditBuffer("Balance 12.50");
    // Two seconds: (2 x 1,000,000) / 9230 + 1 = 217 ticks, precision (2 x 10 x 1000) / 9230 + 1 = 3.
    static const t_mcc timed[] = {Op(MCC_SCROLL_TEXT, DT_EXTINFO_NORMAL, kSoftKey1Only, 2), Mark(1), Op(MCC_GETKEY)};
    Start(timed);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_SCROLL_TEXT_S);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
    EXPECT_TRUE(Has(Refreshes(), Box{0, 0, 128, 128})) << "the whole screen";
    look_rig::Wait(217 - 3 - 1);
    EXPECT_FALSE(Marked(1));
    look_rig::Wait(5);
    EXPECT_TRUE(Marked(1));
    look_rig::TakeSent();

    // No seconds: only a key of the filter ends it.
    static const t_mcc keyed[] = {Op(MCC_SCROLL_TEXT, DT_EXTINFO_NORMAL, kSoftKey1Only, 0), Mark(2), Op(MCC_GETKEY)};
    Start(keyed);
    Melodies();
    look_rig::Wait(3000);
    EXPECT_FALSE(Marked(2));
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_EQ(Melodies(), (std::vector<int>{86}));
    EXPECT_FALSE(Marked(2));
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    EXPECT_EQ(Melodies(), (std::vector<int>{62}));
    EXPECT_TRUE(Marked(2));
    look_rig::TakeSent();
  });
}

TEST(LookScrollText, TheNoticeSoundsOfTheUssdLayouts) {
  struct Case {
    const char* what;
    u8 layout;
    bool incall;
    std::vector<int> melodies;
    const char* shown;
  };
  const Case cases[] = {
      {"USSD text outside a call: 133", DT_EXTINFO_USSD, false, {133}, "Menu 1"},
      {"USSD notification: its own text", DT_EXTINFO_USSD_NOTIFY, false, {133}, "Credit low"},
      {"in a call with no alerts set: silent", DT_EXTINFO_USSD, true, {}, "Menu 1"},
      {"another layout: silent", DT_EXTINFO_NORMAL, false, {}, "Menu 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      std::strcpy(UssdNotify, "Credit low");
      lk3_2WriteEditBuffer("Menu 1");
      if (c.incall) gs_look.v_flag |= FL_INCALL;
      const t_mcc chain[] = {Op(MCC_SCROLL_TEXT, c.layout, 0, 0), Op(MCC_GETKEY)};
      Start(chain);
      EXPECT_EQ(Melodies(), c.melodies);
      ASSERT_NE(SlotText(0), nullptr);
      EXPECT_STREQ(SlotText(0)->SrcData, c.shown);
      gs_look.v_flag &= ~FL_INCALL;
      look_rig::TakeSent();
    });
  }
}

TEST(LookScrollText, UnderTheKeyLockWithAMessageWaitingTheTextOnly) {
  struct Case {
    const char* what;
    u32 flag, flag2;
    bool waits;
  };
  const Case cases[] = {
      {"class-0 message waiting", FL_KEYLOCK | 1u << 22, 0, false},
      {"WAP push waiting", FL_KEYLOCK, 1u << 6, false},
      {"settings message waiting", FL_KEYLOCK, FL_SMS_OTA_SETTING, false},
      {"nothing waiting: the wait", FL_KEYLOCK, 0, true},
      {"no key lock: the wait", 1u << 22, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      lk3_2WriteEditBuffer("Hello");
      gs_look.v_flag |= c.flag;
      gs_look.v_flag2 |= c.flag2;
      static const t_mcc chain[] = {Op(MCC_SCROLL_TEXT, DT_EXTINFO_USSD, 0, 0), Mark(1), Op(MCC_GETKEY)};
      Start(chain);
      EXPECT_EQ(Marked(1), !c.waits);
      EXPECT_EQ(Melodies().empty(), !c.waits) << "the notice sound only with the wait";
      ASSERT_NE(SlotText(0), nullptr);
      EXPECT_STREQ(SlotText(0)->SrcData, "Hello");
      gs_look.v_flag &= ~c.flag;
      gs_look.v_flag2 &= ~c.flag2;
      look_rig::TakeSent();
    });
  }
}

TEST(LookScrollText, IndicationsStoreTheScreenAUssdCallEndForAfterTheCalls) {
  struct Case {
    const char* what;
    u16 op;
    bool ussd;
    const char* stored;
  };
  const Case cases[] = {
      {"another indication: the call state's stack", kSomeInd, true, "store 2 1"},
      {"a call's end with a USSD dialogue: the no-call stack", APPI_CALL_ASYNC_DISCONNECT_IND, true, "store 1 1"},
      {"a call's end without one: the call state's stack", APPI_CALL_ASYNC_DISCONNECT_IND, false, "store 2 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      lk3_2WriteEditBuffer("Menu 1");
      static const t_mcc chain[] = {Op(MCC_SCROLL_TEXT, DT_EXTINFO_NORMAL, 0, 0), Op(MCC_GETKEY)};
      Start(chain);
      if (c.ussd) gs_look.v_flag2 |= 1u << 20;
      g_stages.trace.clear();
      look_rig::Post(c.op, {}, 44);
      bool stored = false;
      for (const auto& t : g_stages.trace) stored |= t == c.stored;
      EXPECT_TRUE(stored);
      EXPECT_EQ(gs_look.v_flag2 & 1u << 20, 0u) << "the dialogue mark cleared";
      EXPECT_NE(gs_look.s_me.v_State, MCC_SCROLL_TEXT_S);
      look_rig::TakeSent();
    });
  }
}

TEST(LookScrollText, UpAndDownScrollALongTextAndKeepTheWait) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    lk3_2WriteEditBuffer(kLong);
    static const t_mcc chain[] = {Op(MCC_SCROLL_TEXT, DT_EXTINFO_NORMAL, 0xFFFF, 0), Mark(1), Op(MCC_GETKEY)};
    Start(chain);
    const t_DspText* dt = SlotText(0);
    ASSERT_NE(dt, nullptr);
    ASSERT_GT(dt->Text.textinfo.nb_lines, dt->Text.scrollinfo.lines_per_page);
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_UP);
    EXPECT_EQ(Melodies(), (std::vector<int>{86})) << "at the first line";
    look_rig::PostKey(KBD_KEY_DOWN);
    const Out o = Take();
    EXPECT_EQ(o.melodies, (std::vector<int>{62}));
    EXPECT_EQ(dt->Text.scrollinfo.dsp_line, 1);
    EXPECT_TRUE(Has(o.refreshes, Box{0, 21, 128, 90})) << "the text's box";
    EXPECT_FALSE(Marked(1)) << "the text took the key";
    EXPECT_EQ(gs_look.s_me.v_State, MCC_SCROLL_TEXT_S);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(1));
    look_rig::TakeSent();
  });
}

TEST(LookDspTextRestore, ASlidingTextStepsOnItsTimerAndComesBackWhereItSlid) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    lk3_2WriteEditBuffer(kLong);
    const int held = look_rig::HeldBlocks();  // the edit buffer's text
    static const t_mcc chain[] = {Op(MCC_DISPLAY_TEXT, DT_EXTINFO_MBOX_SLIDING, 0xFFFF, 0), Op(MCC_GETKEY)};
    Start(chain);
    const t_DspText* dt = SlotText(0);
    ASSERT_NE(dt, nullptr);
    ASSERT_NE(dt->Text.scrollinfo.FlagShift, 0);
    ASSERT_NE(dt->TxtTimerID, 0u);
    EXPECT_EQ(TimersTaken(), 1);
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, 0);
    // It waits 1,000 ms at its start, then steps a pixel every 70 ms.
    look_rig::Wait(Ticks(1000) - 2);
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, 0);
    look_rig::Wait(3);
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, 1);
    look_rig::Wait(3 * Ticks(70) + 2);
    const s16 pos = dt->Text.scrollinfo.slidingpos;
    EXPECT_GE(pos, 3);
    EXPECT_LE(pos, 4);
    look_rig::TakeSent();

    // Stored: the strip and the user timer are given back.
    lk6_RunStoreProc();
    EXPECT_EQ(TimersTaken(), 0);
    for (u8 s : fScreenID) EXPECT_EQ(s, 0);
    EXPECT_EQ(gs_DspText, nullptr);
    look_rig::Wait(10 * Ticks(70));
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, pos) << "stopped while stored";
    // Restored: drawn again where it had slid to, and moving on 100 ms later.
    lk6_RunRestoreProc();
    EXPECT_EQ(gs_DspText, dt);
    EXPECT_EQ(TimersTaken(), 1);
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, pos);
    look_rig::Wait(Ticks(100) + 1);
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, pos + 1);
    look_rig::TakeSent();

    // Cleared: its text, strip and timer go.
    lk6_ClearRestoreProc(&gs_look.s_me, LK_CLEAR_TYPE_CURRENT);
    EXPECT_EQ(TimersTaken(), 0);
    for (u8 s : fScreenID) EXPECT_EQ(s, 0);
    EXPECT_EQ(look_rig::HeldBlocks(), held) << "its copy of the text and its text object given back";
    look_rig::TakeSent();
  });
}

TEST(LookDspTextRestore, TheInternalEventsStopAndRestartItsMoving) {
  look_rig::Run([] {
    g_stages.engine_parsers = true;
    lk3_2WriteEditBuffer(kLong);
    static const t_mcc chain[] = {Op(MCC_DISPLAY_TEXT, DT_EXTINFO_MBOX_SLIDING, 0xFFFF, 0), Op(MCC_GETKEY)};
    Start(chain);
    const t_DspText* dt = SlotText(0);
    ASSERT_NE(dt, nullptr);
    look_rig::Post(APPI_MMI_INTERNAL_IND, {EVT_INTER_STOP_MOVE, 0}, 51);
    EXPECT_EQ(dt->State, 2);
    look_rig::Wait(Ticks(1000) + 20);
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, 0) << "stopped";
    look_rig::Post(APPI_MMI_INTERNAL_IND, {EVT_INTER_RESTART_MOVE, 0}, 51);
    EXPECT_EQ(dt->State, 1);
    look_rig::Wait(Ticks(70) + 1);
    EXPECT_EQ(dt->Text.scrollinfo.slidingpos, 1) << "on again 70 ms later";
    look_rig::TakeSent();
  });
}

TEST(LookDspText, ChangeTextShiftStepsEachWrapMode) {
  look_rig::Run([] {
    // A shifting text moves its first character, with a mark composed on it, to its end.
    kdxText_t t{};
    const char* s = "e\xCC\x81tude";  // e + combining acute, then "tude"
    t.textinfo.data = static_cast<u8*>(RtkGetMemory(16));
    std::strcpy(reinterpret_cast<char*>(t.textinfo.data), s);
    t.scrollinfo.FlagShift = 1;
    ChangeTextShift(KDX_TEXTWRAP_SHIFT, &t);
    EXPECT_STREQ(reinterpret_cast<char*>(t.textinfo.data),
                 "tude"
                 "e\xCC\x81");
    t.scrollinfo.FlagShift = 0;
    ChangeTextShift(KDX_TEXTWRAP_SHIFT, &t);
    EXPECT_STREQ(reinterpret_cast<char*>(t.textinfo.data),
                 "tude"
                 "e\xCC\x81")
        << "a text that fits stays";
    RtkReleaseMemory(t.textinfo.data);
    // Toggling shows the next line, after the last the first.
    kdxText_t g{};
    g.textinfo.nb_lines = 3;
    g.scrollinfo.dsp_line = 2;
    ChangeTextShift(KDX_TEXTWRAP_TOGGLE, &g);
    EXPECT_EQ(g.scrollinfo.dsp_line, 0);
    // Sliding goes one pixel, from its widest position on the way back.
    kdxText_t l{};
    l.scrollinfo.MaxSlidingWidth = 2;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
      ChangeTextShift(KDX_TEXTWRAP_SLIDING, &l);
      seen.push_back(l.scrollinfo.slidingpos);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -2, -1, 0}));
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookKeylockConfirm, TheQuestionsKeys) {
  constexpr u16 kMask = 1u << 8 | 1u << 9;  // the two soft keys
  struct Case {
    const char* what;
    u8 key;
    bool trysos;
    u16 tone;
    bool on;  // the chain went on
    const t_mcc* started;
    bool manual;
  };
  const Case cases[] = {
      {"yes locks the keypad", KBD_KEY_SOFTKEY1, false, 62, true, mcc_lk_Popup_keypad_locked, true},
      {"no goes on", KBD_KEY_SOFTKEY2, false, 62, true, nullptr, false},
      {"a key off the mask is refused", KBD_KEY_SEND, false, 86, false, nullptr, true},
      {"dialling an emergency number: any key ends it", KBD_KEY_SEND, true, 62, true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gv_act_manual_keylock = true;
      gv_KeyLock_TrySos = c.trysos;
      static const t_mcc chain[] = {Op(MCC_CONFIRM, 22, 3224, 44, 3224, nullptr, kMask), Mark(1), Op(MCC_GETKEY)};
      Start(chain);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_CONFIRM_S);
      look_rig::TakeSent();
      look_rig::PostKey(c.key);
      const std::vector<int> tones = Melodies();
      ASSERT_FALSE(tones.empty());
      EXPECT_EQ(tones[0], c.tone);
      if (c.started != nullptr) {
        // The locked chain sets the key lock and shows its report (its fourth instruction).
        EXPECT_EQ(gs_look.s_me.p_mcc, c.started + 3);
        EXPECT_NE(gs_look.v_flag & FL_KEYLOCK, 0u);
      } else {
        EXPECT_EQ(Marked(1), c.on);
      }
      EXPECT_EQ(gv_act_manual_keylock, c.manual);
      gv_KeyLock_TrySos = false;
      gs_look.v_flag &= ~FL_KEYLOCK;
      look_rig::TakeSent();
    });
  }
}

TEST(LookKeylockConfirm, ItsTimeLimitGoesToTheRootAndACallEndsItUnstored) {
  look_rig::Run([] {
    static const t_mcc chain[] = {Op(MCC_CONFIRM, 22, 3224, 44, 3224, nullptr, 0xFFFF), Mark(1), Op(MCC_GETKEY)};
    Start(chain);
    ASSERT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_CONFIRM_S);
    // 217 ticks, precision 3.
    g_stages.trace.clear();
    look_rig::Wait(217 - 3 - 1);
    bool rooted = false;
    for (const auto& t : g_stages.trace) rooted |= t == "root";
    EXPECT_FALSE(rooted);
    look_rig::Wait(5);
    for (const auto& t : g_stages.trace) rooted |= t == "root";
    EXPECT_TRUE(rooted) << "the expiry passed on";
    EXPECT_EQ(gs_look.s_me.v_State, MCC_KEYLOCK_CONFIRM_S);
    look_rig::TakeSent();

    // An incoming call ends the question without storing it.
    g_stages.trace.clear();
    look_rig::Post(APPI_CALL_USER_ALERT_IND, {}, 44);
    for (const auto& t : g_stages.trace) EXPECT_NE(t.rfind("store ", 0), 0u) << t;
    EXPECT_NE(gs_look.s_me.v_State, MCC_KEYLOCK_CONFIRM_S);
    EXPECT_FALSE(Marked(1));
    look_rig::TakeSent();
  });
}

}  // namespace
