// The idle screen's text block on the booted handset (the clock read from the
// power-management unit): the lines of each layout at their positions (the
// glyphs found in the idle text layer, screen 3, over its key colour), the
// information lines for missed calls and unread messages, the credit line, no redraw while
// nothing shown changed, the soft keys' choice, the greeting text and
// "Searching" while no network is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "dsc0low.h"
#include "glyph_boxes.h"
#include "hfd2pro.h"
#include "lk1look.h"
#include "lk7draw.h"
#include "lk9idle.h"
#include "lk4disp.h"
#include "lk9image.h"
#include "lk9util.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "net.h"
#include "power_rig.h"
#include "settings.h"
#include "sms.h"
#include "spvmsgi.h"
#include "screen_region.h"

namespace {

constexpr std::uint8_t MMI = 51;
constexpr u32 kMissedCall = 1u << 16, kUnreadSms = 1u << 30;
constexpr u32 kIdleFlags2 = (1u << 2) | (1u << 3) | (1u << 4);  // SIM and message memory full, voice mail

// Seconds of the unit's counter (from 2007-01-01 00:00:00) at a date and time.
std::uint32_t counter_of(int y, int mo, int d, int h, int mi) {
  std::tm t{}, e{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi;
  e.tm_year = 107, e.tm_mday = 1;
  return static_cast<std::uint32_t>(timegm(&t) - timegm(&e));
}

struct IdleRig : power_rig::Rig {
  IdleRig() {
    settle_long();
    pmu().set_rtc_seconds(counter_of(2026, 12, 20, 14, 7));  // Sunday
  }
  // Runs in the look's task.
  void in_ui(std::function<void()> fn) {
    call_in(MMI, std::move(fn));
    run_ticks(3);
  }
  // Draws with the network and messages as given, from a cleared layer.
  void draw(std::function<void()> setup) {
    in_ui([setup] {
      setup();
      gv_idle_inout = 1;
      IdleDisplay();
    });
  }
};

// The texts of the idle layer by line top: the glyphs of font 4 in black over the key colour.
std::map<int, std::string> Lines(const std::vector<int>& tops) {
  std::memcpy(vScreenMem[0], vScreenMem[3], sizeof vScreenMem[0]);
  const auto boxes = look_rig::FindGlyphsInColours(
      4, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:/.", tops, 0x0000, LK_IDLE_KEY_COLOUR);
  std::map<int, std::string> out;
  for (const auto& b : boxes) out[b.y] += static_cast<char>(b.code);
  return out;
}

// Rows holding something else than the key colour.
std::vector<int> InkedRows() {
  std::vector<int> rows;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (vScreenMem[3][y * 128 + x] != LK_IDLE_KEY_COLOUR) {
        rows.push_back(y);
        break;
      }
  return rows;
}

void Neutral() {
  gs_look.v_flag &= ~(kMissedCall | kUnreadSms | FL_KEYLOCK);
  gs_look.v_flag2 &= ~kIdleFlags2;
  gv_MclCount = 0;
  lkapps_stub_SetIdleCounts(0, 0);
  gv_RegState = 2, gv_Count_NoRegi_IND = 0;
  std::strcpy(ga_PLMNString, "Operator");
  ga_PLMNString2[0] = ga_SpName[0] = '\0';
  gv_idletext = IDLE_TEXT_TOP;
  TimeFormat = 0;
}

TEST(IdleScreen, MissedCallsAndUnreadMessagesAtTheLayoutsPositions) {
  IdleRig rig;
  // Registered, no service-provider name (display condition 2), at the top: operator,
  // date, time at 14, 28, 42; the unread messages at 84, the missed calls at 98.
  rig.draw([] {
    Neutral();
    gv_MclCount = 3;
    lkapps_stub_SetIdleCounts(2, 0);
    gs_look.v_flag |= kMissedCall | kUnreadSms;
  });
  const std::vector<int> top{14, 28, 42, 84, 98};
  EXPECT_EQ(Lines(top),
            (std::map<int, std::string>{
                {14, "Operator"}, {28, "Sun20Dec26"}, {42, "14:07"}, {84, "2NewSMS"}, {98, "3Missedcalls"}}));
  for (int y : InkedRows())
    EXPECT_TRUE(std::any_of(top.begin(), top.end(), [y](int t) { return y >= t && y < t + 14; })) << "row " << y;

  // At the bottom: the information lines at 14 and 28 (the first one highest), the
  // main lines at 70, 84, 98.
  rig.draw([] { gv_idletext = IDLE_TEXT_BOTTOM; });
  EXPECT_EQ(Lines({14, 28, 70, 84, 98}),
            (std::map<int, std::string>{
                {14, "3Missedcalls"}, {28, "2NewSMS"}, {70, "Operator"}, {84, "Sun20Dec26"}, {98, "14:07"}}));
  // A service-provider name shown with the operator (condition 3) and a second operator line:
  // five lines at 16-20 of the table (14 ... 70), one missed call at 84.
  rig.draw([] {
    Neutral();
    gv_MclCount = 1;
    gs_look.v_flag |= kMissedCall;
    std::strcpy(ga_SpName, "Provider");
    std::strcpy(ga_PLMNString2, "Second");
    gv_DispCondition = 1;
  });
  EXPECT_EQ(
      Lines({14, 28, 42, 56, 70, 84, 98}),
      (std::map<int, std::string>{
          {14, "Provider"}, {28, "Operator"}, {42, "Second"}, {56, "Sun20Dec26"}, {70, "14:07"}, {84, "1Missedcall"}}));
  // The remaining credit (advice of charge: 120 of 500 units used) as a fourth line at 56, or as
  // the fifth with the service-provider name at 70; with no other information line the FM radio's
  // channel: the band's start with no saved frequency, else the frequency (98.50 MHz).
  rig.draw([] {
    Neutral();
    lkapps_stub_SetAocInSim(true);
    gv_AcmMaxCost = 500, gv_AcmTotalCost = 120;
    gv_FmPower_onoff = 1, gv_FmLastSaveFreq = 0;
  });
  EXPECT_EQ(
      Lines({14, 28, 42, 56, 70, 84, 98}),
      (std::map<int, std::string>{{14, "Operator"}, {28, "Sun20Dec26"}, {42, "14:07"}, {56, "380"}, {84, "87.50MHz"}}));
  rig.draw([] {
    std::strcpy(ga_SpName, "Provider");
    gv_DispCondition = 1;
    gv_FmLastSaveFreq = 9850;
  });
  EXPECT_EQ(Lines({14, 28, 42, 56, 70, 84, 98}),
            (std::map<int, std::string>{
                {14, "Provider"}, {28, "Operator"}, {42, "Sun20Dec26"}, {56, "14:07"}, {70, "380"}, {84, "98.50MHz"}}));
  // The saved frequency is stored channel 4 with a name: the name; a stored channel without one
  // shows the frequency; the name is kept for the idle screen.
  rig.draw([] {
    gv_FmLastSaveIndex = 4;
    ga_fm_channel[4] = 9850;
    std::strcpy(ga_FmChannelName[4], "Radio One");
  });
  EXPECT_EQ(Lines({84}), (std::map<int, std::string>{{84, "RadioOne"}}));
  EXPECT_STREQ(ga_FmChannelNemeIdle, "Radio One");
  rig.draw([] { ga_FmChannelName[4][0] = '\0'; });
  EXPECT_EQ(Lines({84}), (std::map<int, std::string>{{84, "98.50MHz"}}));
  rig.in_ui([] {
    gv_FmLastSaveIndex = 0;
    ga_fm_channel[4] = 0;
  });
  // All units used: no credit line.
  rig.draw([] {
    ga_SpName[0] = '\0';
    gv_AcmTotalCost = 600;
  });
  EXPECT_EQ(Lines({14, 28, 42, 56}), (std::map<int, std::string>{{14, "Operator"}, {28, "Sun20Dec26"}, {42, "14:07"}}));
  rig.in_ui([] {
    lkapps_stub_SetAocInSim(false);
    gv_AcmMaxCost = gv_AcmTotalCost = 0;
    gv_FmLastSaveFreq = 0;
  });
  // The minimal layout: the operator at 16 while not registered, one line at 98.
  rig.draw([] {
    Neutral();
    gv_RegState = 0;
    gv_idletext = IDLE_TEXT_OFF;
    gs_look.v_flag |= kUnreadSms;
    lkapps_stub_SetIdleCounts(1, 0);
  });
  EXPECT_EQ(Lines({16, 98}), (std::map<int, std::string>{{16, "Operator"}, {98, "1NewSMS"}}));
  // Any other layout: no text at all.
  rig.draw([] {
    Neutral();
    gv_idletext = 3;
  });
  EXPECT_TRUE(InkedRows().empty());
  rig.in_ui([] { Neutral(); });
}

// The unread count the idle screen shows: the handset store's messages still to be read (an
// SMS-DELIVER to be read, status 3, and a status report to be read, 27) and those the card keeps;
// read, sent, unsent and read reports (1, 5, 7, 25) do not count.
TEST(IdleScreen, TheUnreadCountIsTheMessagesStillToBeRead) {
  IdleRig rig;
  rig.in_ui([] {
    u8 saved[sizeof ga_sms_MeStatus];
    std::memcpy(saved, ga_sms_MeStatus, sizeof saved);
    std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
    const u8 statuses[] = {1, 3, 5, 7, 25, 27, 3};
    for (std::size_t i = 0; i < sizeof statuses; ++i) ga_sms_MeStatus[10 + i] = statuses[i];
    lkapps_stub_SetIdleCounts(0, 0);
    EXPECT_EQ(sms2_46GetNumOfToReadMsg(), 3);
    lkapps_stub_SetIdleCounts(2, 0);  // two more kept on the card
    EXPECT_EQ(sms2_46GetNumOfToReadMsg(), 5);
    std::memcpy(ga_sms_MeStatus, saved, sizeof saved);
    lkapps_stub_SetIdleCounts(0, 0);
  });
}

// The cell-broadcast text shown on the idle screen takes the credit line's place.
TEST(IdleScreen, TheCellBroadcastTextOnTheIdleScreen) {
  constexpr u32 kCbOnIdle = 1u << 21;
  IdleRig rig;
  // Registered, display condition 2, no second operator: operator, date, time and the
  // cell-broadcast text at 14, 28, 42, 56 (the four-line rows), the missed call at 84.
  rig.draw([] {
    Neutral();
    lkapps_stub_SetReceivedCb("Traffic");
    gs_look.v_flag |= kCbOnIdle | kMissedCall;
    gv_MclCount = 1;
  });
  EXPECT_EQ(Lines({14, 28, 42, 56, 70, 84, 98}),
            (std::map<int, std::string>{
                {14, "Operator"}, {28, "Sun20Dec26"}, {42, "14:07"}, {56, "Traffic"}, {84, "1Missedcall"}}));
  // The minimal layout: the text lowest (98), the information line above it (84).
  rig.draw([] { gv_idletext = IDLE_TEXT_OFF; });
  EXPECT_EQ(Lines({16, 70, 84, 98}), (std::map<int, std::string>{{84, "1Missedcall"}, {98, "Traffic"}}));
  rig.in_ui([] {
    gs_look.v_flag &= ~kCbOnIdle;
    lkapps_stub_SetReceivedCb("");
    Neutral();
  });
}

// The tops of the idle layer's lines of font 4 that hold "Welcome" (its letters found line by line, the
// glyphs of a line left to right).
std::vector<int> WelcomeTops() {
  std::vector<int> all(128 - 14);
  for (int t = 0; t < 128 - 14; ++t) all[t] = t;
  std::vector<int> out;
  for (const auto& [top, line] : Lines(all))
    if (line.find("Welcome") != std::string::npos) out.push_back(top);
  return out;
}

// The SIM toolkit's idle-mode text (flag 16 of the second word) in its window (2, y, 124, 54)
// when neither credit, a cell-broadcast text nor an information line is shown: at the top
// layout below the three main lines (y 64), lower when a service-provider name is there to show
// (80), at the bottom layout above the main lines (16), in the minimal layout at 32. Its line lies
// inside the window, and nowhere else on the layer.
TEST(IdleScreen, TheToolkitIdleTextInItsWindow) {
  constexpr u32 kStkIdleText = 1u << 16;
  IdleRig rig;
  const u8 fm = gv_FmPower_onoff;
  const struct {
    const char* what;
    u8 layout;
    const char* spn;
    int y;
  } rows[] = {
      {"top", IDLE_TEXT_TOP, "", 64},
      {"top with a service-provider name", IDLE_TEXT_TOP, "Provider", 80},
      {"bottom", IDLE_TEXT_BOTTOM, "", 16},
      {"minimal", IDLE_TEXT_OFF, "", 32},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    rig.draw([&row] {
      Neutral();
      gv_idletext = row.layout;
      std::strcpy(ga_SpName, row.spn);
      std::strcpy(ga_StIdleText, "Welcome");
      gs_look.v_flag2 |= kStkIdleText;
      gv_FmPower_onoff = 0;  // the radio's channel would take the information line's place
    });
    const std::vector<int> tops = WelcomeTops();
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_GE(tops[0], row.y);
    EXPECT_LE(tops[0] + 14, row.y + 54);
  }
  // The cell-broadcast text in the credit line's place: no toolkit text.
  rig.draw([] {
    Neutral();
    lkapps_stub_SetReceivedCb("Traffic");
    gs_look.v_flag |= 1u << 21;
  });
  EXPECT_TRUE(WelcomeTops().empty());
  rig.in_ui([fm] {
    gs_look.v_flag &= ~(1u << 21);
    gs_look.v_flag2 &= ~kStkIdleText;
    lkapps_stub_SetReceivedCb("");
    ga_StIdleText[0] = '\0';
    gv_FmPower_onoff = fm;
    Neutral();
  });
}

TEST(IdleScreen, NoRedrawWhileNothingShownChanged) {
  IdleRig rig;
  // One event of the look: no other event (whose ending screen forces a redraw) comes between.
  rig.in_ui([&rig] {
    // Paint the layer: a drawing would clear it to the key colour.
    auto mark = [] { std::fill(std::begin(vScreenMem[3]), std::end(vScreenMem[3]), u16{0x1234}); };
    auto marked = [] { return vScreenMem[3][0] == 0x1234 && vScreenMem[3][127 * 128 + 127] == 0x1234; };
    Neutral();
    gv_idle_inout = 1;
    IdleDisplay();
    EXPECT_EQ(gv_idle_inout, 0);
    mark();
    rig.pmu().set_rtc_seconds(counter_of(2026, 12, 20, 14, 9));  // the clock alone moved on
    IdleDisplay();
    EXPECT_TRUE(marked());
    EXPECT_STREQ(ga_TimeString, "14:09");  // rebuilt, not drawn
    // A missed call is a change; so is the operator's name, and each forced redraw.
    gv_MclCount = 1;
    gs_look.v_flag |= kMissedCall;
    IdleDisplay();
    EXPECT_FALSE(marked());
    mark();
    IdleDisplay();
    EXPECT_TRUE(marked());
    std::strcpy(ga_PLMNString, "Other");
    IdleDisplay();
    EXPECT_FALSE(marked());
    mark();
    gv_idle_cb_update = 1;
    IdleDisplay();
    EXPECT_FALSE(marked());
    EXPECT_EQ(gv_idle_cb_update, 0);
    mark();
    gv_idle_inout = 1;
    IdleDisplay();
    EXPECT_FALSE(marked());
    Neutral();
  });
  EXPECT_EQ(Lines({14, 28, 42, 84})[42], "14:09");
}

TEST(IdleScreen, SearchingWhileNoNetworkIsFound) {
  IdleRig rig;
  rig.draw([] {
    Neutral();
    gv_RegState = 0;
    // The idle animation the idle screen keeps starts again with the search display (its id cleared).
    SaveIdleAnimation = IDLE_ANIMATION;
    AnimationTimerId = IDLE_ANIMATION;
    idle_search_check();
    EXPECT_EQ(idle_search_disp, 1);
    EXPECT_EQ(AnimationTimerId, NO_AINMATION);
  });
  // The drawing asked for starts the search display: 217 ticks of "Searching".
  rig.in_ui([] {
    EXPECT_EQ(idle_search_disp, 2);
    EXPECT_STREQ(ga_PLMNString, "Searching");
    EXPECT_STREQ(ga_PLMNsaver, "Operator");
  });
  EXPECT_EQ(Lines({14})[14], "Searching");
  rig.run_ticks(200);
  rig.in_ui([] { EXPECT_STREQ(ga_PLMNString, "Searching"); });
  rig.run_ticks(30);
  rig.in_ui([] {
    EXPECT_EQ(idle_search_disp, 0);
    EXPECT_STREQ(ga_PLMNString, "Operator");
  });
  // Registered, or after a no-registration indication: no search display.
  rig.in_ui([] {
    gv_RegState = 2;
    idle_search_check();
    EXPECT_EQ(idle_search_disp, 0);
    gv_RegState = 0;
    gv_Count_NoRegi_IND = 1;
    idle_search_check();
    EXPECT_EQ(idle_search_disp, 0);
    Neutral();
  });
}

TEST(IdleScreen, SoftKeysAndTheGreeting) {
  IdleRig rig;
  rig.in_ui([] {
    Neutral();
    const struct {
      u32 flag, flag2;
      u16 right;
    } cases[] = {
        {0, 1u << 4, 95},                 // voice mail: "Connect"
        {1u << 5, 0, 16},                 // a new cell broadcast: "CB"
        {0, 0, 42},                       // nothing: "Phonebook"
        {kUnreadSms, 1u << 4, 95},        // unread and voice mail: "Connect"
        {kUnreadSms | (1u << 5), 0, 50},  // unread and a cell broadcast: "Message"
        {kUnreadSms, 0, 146},             // unread only: "View"
        {kMissedCall, 1u << 4, 146},      // a missed call: "View"
        {kMissedCall | kUnreadSms | (1u << 5), 0, 146},
    };
    for (const auto& c : cases) {
      gs_look.v_flag = (gs_look.v_flag & ~(kMissedCall | kUnreadSms | (1u << 5))) | c.flag;
      gs_look.v_flag2 = (gs_look.v_flag2 & ~kIdleFlags2) | c.flag2;
      EXPECT_EQ(idle_RightSoftKey(), c.right) << std::hex << c.flag << " " << c.flag2;
    }
    Neutral();
    gs_look.v_flag &= ~(1u << 5);
  });
  // The greeting: "Hello" with none set; the phone settings' UCS-2 text otherwise.
  rig.in_ui([] {
    char g[LK_IDLE_TEXT_SIZE];
    u8* b = hfd2_30ReadBlockNameInRamImage(0x0F09);
    ASSERT_NE(b, nullptr);
    std::memset(b, 0, 64);
    lk_GetGreetingText(g);
    EXPECT_STREQ(g, "Hello");
    const u8 hi[] = {0x00, 'H', 0x00, 'i', 0x20, 0xAC};  // "Hi€"
    std::memcpy(b, hi, sizeof hi);
    lk_GetGreetingText(g);
    EXPECT_STREQ(g, "Hi\xE2\x82\xAC");
    std::memset(b, 0, 64);
  });
  // The greeting popup draws the greeting picture at its own place under the text (read at once:
  // the idle screen's animation draws over it afterwards).
  std::vector<u16> shot;
  rig.in_ui([&shot] {
    for (auto& px : vScreenMem[0]) px = 0xFFFF;
    GreetingDisplay(1, 0);
    shot.assign(vScreenMem[0], vScreenMem[0] + 128 * 128);
  });
  const IconTable_t& f = Animation_Table_Binary[GreetingMsgIcon].p_FirstImg[0];
  ASSERT_GT(f.width, 0);
  ASSERT_EQ(shot.size(), 128u * 128u);
  int inked = 0;
  for (int y = f.y; y < f.y + f.height; ++y)
    for (int x = f.x; x < std::min(f.x + f.width, 10); ++x) {
      const u16 want = look_rig::PicturePixel(f.bitmap, f.width, x - f.x, y - f.y);
      if (want == 0xF81F) continue;  // transparent
      EXPECT_EQ(shot[y * 128 + x], want) << x << "," << y;
      inked += want != 0xFFFF;
    }
  EXPECT_GT(inked, 0);
}

}  // namespace
