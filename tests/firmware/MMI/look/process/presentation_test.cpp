// The text presentation instructions: the word layout of 18-character lines,
// the key-paged presentation's steps, the automatic presentation's and the
// timed report's ticks, the position window, the whole-screen capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsc0low.h"
#include "kre_text.h"
#include "lcd.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk2key.h"
#include "lk2pres.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lkapps_stub.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using look_rig::g_stages;
using namespace script_ops;

// A look timer of `count` ticks and precision `precision` may expire up to
// `precision` ticks early: it has not expired after count - precision - 1
// ticks, and has after count.
template <class Done>
void ExpectExpiry(u32 count, u32 precision, Done done) {
  look_rig::Wait(count - precision - 1);
  EXPECT_FALSE(done());
  look_rig::Wait(precision + 1);
  EXPECT_TRUE(done());
}

constexpr u16 kAll = 0xFFFF, kSoft2 = 1u << 9;

void Start(const t_mcc* chain, const std::string& text) {
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(text.c_str());
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
  g_stages.trace.clear();
}
// Characters from the start of the text to the page shown.
long Shown() { return gs_look.s_me.p_String - gs_look.s_me.p_BeginOfString; }

std::string Text(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(LookPresentation, WordLayoutMakesLinesOfEighteen) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const std::string pad13(13, ' ');
  const Case cases[] = {
      {"a word longer than a line is cut at 18", "abcdefghijklmnopqrst",
       "abcdefghijklmnopqr"
       "st"},
      {"a short text is its last line, unpadded", "hello", "hello"},
      {"a line break ends a padded line; the breaks after it are skipped", "hello\r\n\nworld",
       "hello" + pad13 + "world"},
      {"the cut is at the last blank of the first 19", "twelve chars and more words",
       "twelve chars and  "
       "more words"},
      {"a blank at place 19 ends a full line", "abcdefghijklmnopqr stu",
       "abcdefghijklmnopqr"
       "stu"},
      {"the blanks after a cut are skipped", "abcdefghij   klmnopqrstuvwxyz", "abcdefghij        klmnopqrstuvwxyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char out[LK_CONV_BUFFER_SIZE];
    lk2_41ConvertToWordBuffer(c.in.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.out);
  }
  // The output stays within its capacity and never ends in a cut character.
  char small[6];
  lk2_41ConvertToWordBuffer("abcd\xC3\xA9xyz", small, sizeof small);
  EXPECT_EQ(std::string(small), "abcd");
  lk2_41ConvertToWordBuffer("abc\xC3\xA9xyz", small, sizeof small);
  EXPECT_EQ(std::string(small), "abc\xC3\xA9");
}

TEST(LookPresentation, KeyPagedTextStepsByTheWindowsRows) {
  // Window 0x13 (three rows): steps of 3 x 18 = 54 characters on a 100-character text.
  struct Case {
    const char* what;
    u16 a3;
    std::vector<u8> keys;
    long shown;     // the page shown after the keys
    bool moved_on;  // the chain went on after the presentation
    int views;      // class-0 message views drawn over the pages
  };
  const Case cases[] = {
      {"Down shows from character 54", 0, {KBD_KEY_DOWN}, 54, false, 0},
      {"a second Down goes to the filter and passes", 0, {KBD_KEY_DOWN, KBD_KEY_DOWN}, 54, true, 0},
      {"Up goes back a step", 0, {KBD_KEY_DOWN, KBD_KEY_UP}, 0, false, 0},
      {"Up on the first page goes to the filter", 0, {KBD_KEY_UP}, 0, true, 0},
      {"wrap-around: a second Down goes back to the first page", 8, {KBD_KEY_DOWN, KBD_KEY_DOWN}, 0, false, 0},
      {"wrap-around: Up on the first page shows the last", 8, {KBD_KEY_UP}, 54, false, 0},
      {"a class-0 message: its view over each page drawn", 64, {KBD_KEY_DOWN}, 54, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static t_mcc chain[3];
    chain[0] = Op(MCC_NPRESENT, 0x13, 0, c.a3, kAll);
    chain[1] = Mark(1);
    chain[2] = Op(MCC_GETKEY);
    look_rig::Run([&c] {
      Start(chain, Text(100));
      EXPECT_EQ(gs_look.s_me.v_State, MCC_NPRESENT_S);
      EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 4);
      for (u8 k : c.keys) look_rig::PostKey(k);
      EXPECT_EQ(Marked(1), c.moved_on);
      EXPECT_EQ(lkapps_stub_TakeClass0Views(), c.views);
      if (!c.moved_on) {
        EXPECT_EQ(Shown(), c.shown);
      }
      look_rig::TakeSent();
    });
  }
}

TEST(LookPresentation, KeyPagedTextKeepsKeysOutsideItsMaskAndIgnoresTimers) {
  static const t_mcc chain[] = {Op(MCC_NPRESENT, 0x11, 0, 0, kSoft2), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain, Text(10));
    look_rig::PostKey(KBD_KEY_SEND);  // not in the mask: consumed
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NPRESENT_S);
    lk_StartTimer(TIMER_DISPLAY, 1, 0);
    look_rig::Wait(1);  // a timer is no event of this wait
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NPRESENT_S);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(1));
    look_rig::TakeSent();
  });
}

TEST(LookPresentation, WordLayoutIsHeldWhileShownAndGivenBack) {
  static const t_mcc chain[] = {Op(MCC_NPRESENT, 0x11, 2, 0, kSoft2), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain, "two words");
    ASSERT_NE(p_ConvBuffer, nullptr);
    const int held = look_rig::HeldBlocks();
    EXPECT_EQ(gs_look.s_me.p_BeginOfString, p_ConvBuffer);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(p_ConvBuffer, nullptr);
    EXPECT_EQ(look_rig::HeldBlocks(), held - 1);
    look_rig::TakeSent();
  });
}

TEST(LookPresentation, AutomaticPresentationTicks) {
  // A 10-character text in window 0x11 for a3 = 3 s: a 2-tick timer, then the
  // last page's one-shot of 3000 - 10 = 2990 ms: 2990 x 1000 / 9230 + 1 = 324 ticks.
  static const t_mcc chain[] = {Op(MCC_ASTPRESENT, 0x11, 0, 3, kSoft2), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain, Text(10));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ASTPRESENT_S);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 128);
    look_rig::Wait(2);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ASTPRESENT_ENDTIMER_S);
    EXPECT_EQ(v_Duration, 2990u);
    // Precision ((2990 / 100) x 1000) / 9230 + 1 = 4.
    ExpectExpiry(324, 4, [] { return Marked(1); });
    look_rig::TakeSent();
  });
}

TEST(LookPresentation, AutomaticPresentationPagesEvery217Ticks) {
  // 40 characters in a one-row window: pages at 0, 18 and 36, 217 ticks apart; no time after.
  static const t_mcc chain[] = {Op(MCC_ASTPRESENT, 0x11, 0, 0, kSoft2), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain, Text(40));
    EXPECT_EQ(Shown(), 0);
    ExpectExpiry(217, 1, [] { return Shown() == 18; });
    look_rig::Wait(217);
    EXPECT_EQ(Shown(), 36);
    EXPECT_FALSE(Marked(1));
    look_rig::Wait(217);
    EXPECT_TRUE(Marked(1));
    look_rig::TakeSent();
  });
}

TEST(LookPresentation, AutomaticPresentationUntilAKey) {
  static const t_mcc chain[] = {Op(MCC_ASTPRESENT, 0x11, 0, 0xFFFE, kSoft2), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain, Text(10));
    look_rig::Wait(2);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ASTPRESENT_ENDKEY_S);
    lk_StartTimer(TIMER_DISPLAY, 1, 0);
    look_rig::Wait(1);  // a timer is no event of this wait
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ASTPRESENT_ENDKEY_S);
    look_rig::PostKey(KBD_KEY_SEND);  // outside the mask
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ASTPRESENT_ENDKEY_S);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(1));
    look_rig::TakeSent();
  });
}

TEST(LookPresentation, AnIncomingCallEndsTheAutomaticPresentationStoringTheScreen) {
  static const t_mcc chain[] = {Op(MCC_ASTPRESENT, 0x11, 0, 5, kSoft2), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain, Text(40));
    look_rig::Post(kSomeInd);  // another indication: ignored
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ASTPRESENT_S);
    look_rig::Post(APPI_CALL_USER_ALERT_IND);
    EXPECT_NE(std::find(g_stages.trace.begin(), g_stages.trace.end(), "root"), g_stages.trace.end());
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    look_rig::Wait(3 * 217);  // the page timer was stopped
    EXPECT_FALSE(Marked(1));
    look_rig::TakeSent();
  });
}

TEST(LookPresentation, TimedReportLastsItsSecondsAndIgnoresKeys) {
  // 2 s: 2 x 1,000,000 / 9230 + 1 = 217 ticks.
  static const t_mcc chain[] = {Op(MCC_TDISPLAY, 0, 2, 1, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_TDISPLAY_S);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 128);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);  // every key is ignored
    // Precision ((2 x 1000 / 100) x 1000) / 9230 + 1 = 3.
    ExpectExpiry(217, 3, [] { return Marked(1); });
    look_rig::TakeSent();
  });
}

// The leftmost column of the band with a pixel drawn over the white screen (-1: none).
int FirstInk(int y, int h) {
  for (int x = 0; x < LCD_WIDTH; ++x)
    for (int r = y; r < y + h; ++r)
      if (vScreenMem[0][r * LCD_WIDTH + x] != 0xFFFF) return x;
  return -1;
}

TEST(LookPresentation, PositionWindowNarrowsByTheOffsetAndDropsCentringForAWideText) {
  struct Case {
    const char* what;
    std::string text;
    bool centred;  // the ink starts beyond the window's left edge
  };
  const Case cases[] = {
      {"a short text is centred", "ab", true},
      {"a text wider than 108 pixels is drawn from the left", Text(40), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_PRESENTPOS, 10, 30, 0x04, 0, nullptr, 3), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      std::fill(std::begin(vScreenMem[0]), std::end(vScreenMem[0]), u16{0xFFFF});
      Start(chain, c.text);
      EXPECT_EQ(fx_pos, 10);
      EXPECT_EQ(fy_pos, 30 + aFontHeight[3]);  // the line drawn moved the window down
      EXPECT_EQ(f_width, 108);
      const int x = FirstInk(30, aFontHeight[3]);
      ASSERT_GE(x, 10);
      EXPECT_EQ(x > 30, c.centred) << x;
      look_rig::TakeSent();
    });
  }
  // From 64 on only the right side is taken off.
  static const t_mcc chain[] = {Op(MCC_PRESENTPOS, 70, 0, 0, 0, nullptr, 3), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain, "x");
    EXPECT_EQ(f_width, 58);
    look_rig::TakeSent();
  });
}

TEST(LookPresentation, TheCapturedScreenComesBack) {
  static const t_mcc chain[] = {Op(MCC_STORE_CURSCREEN), Op(MCC_GETKEY, 0, 0, kSoft2), Op(MCC_RESTORE_CURSCREEN, 1),
                                Op(MCC_GETKEY)};
  look_rig::Run([] {
    for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; ++i) vScreenMem[0][i] = static_cast<u16>(i * 7);
    Start(chain, "");
    std::fill(std::begin(vScreenMem[0]), std::end(vScreenMem[0]), u16{0});
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; i += 997) EXPECT_EQ(vScreenMem[0][i], static_cast<u16>(i * 7)) << i;
    EXPECT_EQ(vScreenMem[0][LCD_WIDTH * LCD_HEIGHT - 1], static_cast<u16>((LCD_WIDTH * LCD_HEIGHT - 1) * 7));
    look_rig::TakeSent();
    look_rig::TakeSent();
  });
}

}  // namespace
