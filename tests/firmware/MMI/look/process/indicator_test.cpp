// The status-indicator bar: application events set an indicator's state,
// step and flash cycle (RSSI and the battery never go off, GPRS toggles its
// active pictures and stays shown while available), the shared flash timer
// runs exactly while something flashes, and the bar is drawn with its hiding
// rules, refreshed, and copied to screen 4.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hsc0msg.h"
#include "lk1look.h"
#include "lk9ind.h"
#include "look_rig.h"
#include "screen_region.h"
#include "net.h"
#include "rtkconf.h"
#include "settings.h"
#include "ss.h"

namespace {

using look_rig::V;

u16 Pixel(int screen, int x, int y) { return vScreenMem[screen][y * LCD_WIDTH + x]; }
// The bar shows indicator id's drawn picture of that step (tools/artwork/look_art.py's
// ind_NAME_STEP) at the indicator's place, its magenta letting the bar through.
::testing::AssertionResult Shows(u8 id, u8 step) {
  static const char* const kNames[NB_INDICATOR] = {"rssi", "sos",       "offhook", "nocall", "als",   "gprs",   "alarm",
                                                   "sms",  "voicemail", "divert",  "zone",   "alert", "battery"};
  return look_rig::ShowsArt(std::string("ind_") + kNames[id] + "_" + std::to_string(step),
                            ga_MainIndicatorExtInfo[id].x, 0);
}
struct Ind {
  u8 state, step, flash;
  bool operator==(const Ind&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Ind& i) {
  return o << "{" << int(i.state) << ", " << int(i.step) << ", " << int(i.flash) << "}";
}
Ind Of(u8 id) { return Ind{ga_MainIndicator[id].State, ga_MainIndicator[id].CurStep, ga_MainIndicator[id].FlashStep}; }
// The refresh request of the bar (0, 0, 128, 14) to the display process.
V BarRefresh() {
  V v;
  for (int f : {0, 0, 128, 14, 0}) {
    v.push_back(static_cast<u8>(f));
    v.push_back(static_cast<u8>(f >> 8));
  }
  v.push_back(0);
  v.push_back(0);
  return v;
}

TEST(LookIndicator, EventsSetStateStepAndFlash) {
  look_rig::Run([] {
    // Each row acts on the state the rows before it left.
    const struct {
      const char* what;
      u8 event, state;
      u8 id;
      Ind expected;
    } cases[] = {
        {"battery level 3 shown", 2, 1, LK_IND_BATTERY, {1, 3, 5}},
        {"charging flashes from step 2 over 3 steps", 1, 2, LK_IND_BATTERY, {2, 2, 3}},
        {"full battery: the flash ends", 4, 1, LK_IND_BATTERY, {1, 4, 5}},
        {"the battery is never switched off", 3, 0, LK_IND_BATTERY, {1, 4, 5}},
        {"RSSI 6", 11, 1, LK_IND_RSSI, {1, 6, 7}},
        {"no signal: step 0, on", 5, 1, LK_IND_RSSI, {1, 0, 7}},
        {"RSSI is never switched off", 9, 0, LK_IND_RSSI, {1, 0, 7}},
        {"event 27 and above name RSSI 0", 40, 1, LK_IND_RSSI, {1, 0, 7}},
        {"GPRS active", 19, 1, LK_IND_GPRS, {1, 2, 4}},
        {"GPRS attached does not undo active", 18, 1, LK_IND_GPRS, {1, 2, 4}},
        {"an SOS flash takes step 1", 12, 2, LK_IND_SOS, {2, 1, 2}},
        {"SOS on takes step 2", 12, 1, LK_IND_SOS, {1, 2, 3}},
        {"an unknown state switches off keeping the step", 13, 7, LK_IND_OFFHOOK, {0, 1, 2}},
        {"ALS line 2", 25, 1, LK_IND_ALS, {1, 2, 3}},
    };
    for (const auto& c : cases) {
      lk_ConvertIndicator(c.event, c.state);
      EXPECT_EQ(Of(c.id), c.expected) << c.what;
    }
    // A step beyond the count shows the last one.
    lk_SetIndicator(LK_IND_RSSI, 1, 9, 0);
    EXPECT_EQ(Of(LK_IND_RSSI), (Ind{1, 6, 7}));
    // GPRS switched off while GPRS is available stays on at step 1; once it is not, it goes.
    gv_GprsAvailability = 2;
    lk_ConvertIndicator(19, 0);
    EXPECT_EQ(Of(LK_IND_GPRS), (Ind{1, 1, 4}));
    gv_GprsAvailability = 0;
    lk_ConvertIndicator(19, 0);
    EXPECT_EQ(Of(LK_IND_GPRS), (Ind{0, 0, 4}));
    // The divert icon stays while a divert is active.
    gv_DivertIconFlag = 3;
    lk_ConvertIndicator(23, 1);
    lk_ConvertIndicator(23, 0);
    EXPECT_EQ(Of(LK_IND_DIVERT), (Ind{1, 3, 5}));
    // The alert indicator by the alert type and the quiet mode's choice.
    const struct {
      u8 event, alert, quiet, step;
    } alerts[] = {{21, 1, 0, 1}, {21, 2, 0, 3}, {21, 3, 0, 3}, {21, 4, 0, 0},
                  {22, 0, 1, 4}, {22, 0, 0, 2}, {22, 0, 5, 0}};
    for (const auto& a : alerts) {
      gv_alert_type = a.alert, gv_quiet_mode_vib_mute = a.quiet;
      lk_ConvertIndicator(a.event, 1);
      EXPECT_EQ(ga_MainIndicator[LK_IND_ALERT].CurStep, a.step) << int(a.event) << " " << int(a.alert);
    }
    look_rig::TakeSent();
  });
}

TEST(LookIndicator, TheFlashTimerRunsWhileSomethingFlashes) {
  look_rig::Run([] {
    gs_look.s_me.v_IndicatorMainDisplay = 1;
    lk_ConvertIndicator(1, 2);  // charging: battery steps 2, 1, 2, 1 (the empty picture skipped)
    std::vector<int> steps;
    for (int i = 0; i < 4; ++i) {
      look_rig::Wait(LK_IND_FLASH_TICKS + 1);
      steps.push_back(ga_MainIndicator[LK_IND_BATTERY].CurStep);
      EXPECT_TRUE(Shows(LK_IND_BATTERY, ga_MainIndicator[LK_IND_BATTERY].CurStep));
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 1, 2}));
    // GPRS flashing toggles between its two active pictures.
    lk_ConvertIndicator(19, 2);
    EXPECT_EQ(Of(LK_IND_GPRS), (Ind{2, 2, 3}));
    look_rig::Wait(LK_IND_FLASH_TICKS + 1);
    EXPECT_EQ(ga_MainIndicator[LK_IND_GPRS].CurStep, 3);
    look_rig::Wait(LK_IND_FLASH_TICKS + 1);
    EXPECT_EQ(ga_MainIndicator[LK_IND_GPRS].CurStep, 2);
    // Both stop flashing: the timer stops, nothing moves any more.
    lk_ConvertIndicator(4, 1);
    EXPECT_TRUE(lk_GetIndicatorFlashState());
    lk_ConvertIndicator(19, 1);
    EXPECT_FALSE(lk_GetIndicatorFlashState());
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_INDICATOR_FLASH)), 0u);
    look_rig::Wait(3 * LK_IND_FLASH_TICKS);
    EXPECT_EQ(Of(LK_IND_BATTERY), (Ind{1, 4, 5}));
    look_rig::TakeSent();
  });
}

TEST(LookIndicator, TheBarHidesWhatOffHookAndNoCallCoverAndCopiesToScreen4) {
  look_rig::Run([] {
    LcdPattern = 0;  // the dark skin: a black bar
    gs_look.s_me.v_IndicatorMainDisplay = 1;
    lk_ConvertIndicator(8, 1);   // RSSI 3
    lk_ConvertIndicator(26, 1);  // no call
    EXPECT_TRUE(Shows(LK_IND_NOCALL, 1));
    lk_ConvertIndicator(13, 1);  // off hook: covers no call at x 21
    EXPECT_TRUE(Shows(LK_IND_OFFHOOK, 1));
    EXPECT_TRUE(Shows(LK_IND_OFFHOOK, 1));
    lk_ConvertIndicator(12, 1);  // SOS is hidden too
    EXPECT_TRUE(Shows(LK_IND_OFFHOOK, 1));
    EXPECT_TRUE(Shows(LK_IND_RSSI, 3));
    EXPECT_EQ(Pixel(0, 90, 5), 0x0000) << "background";
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 128; ++x) ASSERT_EQ(Pixel(4, x, y), Pixel(0, x, y)) << x << "," << y;
    // Both off: the SOS picture comes out; ALS stays hidden under SOS.
    lk_ConvertIndicator(25, 1);
    lk_ConvertIndicator(13, 0);
    lk_ConvertIndicator(26, 0);
    EXPECT_TRUE(Shows(LK_IND_SOS, 2));
    lk_ConvertIndicator(12, 0);
    EXPECT_TRUE(Shows(LK_IND_ALS, 2));
    // Each change asked for the bar's refresh.
    const auto sent = look_rig::TakeSent();
    ASSERT_FALSE(sent.empty());
    for (const auto& m : sent) {
      EXPECT_EQ(m.to, PROCESS_HSC);
      EXPECT_EQ(m.op, MOBI_LCD_INVALID_REQ);
      EXPECT_EQ(m.body, BarRefresh());
    }
    // With the bar not shown (the display field 0) nothing is drawn or refreshed.
    lk_SetIndicatorFlag(nullptr, 2);
    lk_ConvertIndicator(16, 1);
    EXPECT_EQ(Pixel(0, 60, 5), 0x0000);
    EXPECT_TRUE(look_rig::TakeSent().empty());
  });
}

}  // namespace

namespace {

// The bar on the light skin as the applications leave it on a registered handset with a message
// waiting: the five bars of the strongest signal (event 11: step 6), the full battery (event 4:
// step 4) and the message (event 16: step 1), each drawn at its place of the bar's table (signal at
// x 0, message at 56, battery at 113) over the idle screen's wallpaper (screen 1, the default
// wallpaper's colour, copied under the bar), their magenta letting it through; then the message
// read (event 16 off) leaves its place bare. Golden crops of the bar's regions.
TEST(LookIndicator, TheBarOfARegisteredHandsetWithAMessageWaiting) {
  look_rig::Run([] {
    LcdPattern = 1;
    const u16 back = look_rig::ArtPixel("ani_40", 0, 0);
    for (auto& p : vScreenMem[1]) p = back;
    gs_look.s_me.v_IndicatorMainDisplay = 1;
    lk_ConvertIndicator(11, 1);
    lk_ConvertIndicator(4, 1);
    lk_ConvertIndicator(16, 1);
    const std::string bar = look_rig::Art("ind_rssi_6", 0, 0) + " " + look_rig::Art("ind_battery_4", 113, 0);
    const std::string envelope = look_rig::Art("ind_sms_1", 56, 0);
    EXPECT_TRUE(look_rig::RegionMatches("bar_signal", back, bar, 0, 0, 21, 14));
    EXPECT_TRUE(look_rig::RegionMatches("bar_message", back, envelope, 56, 0, 14, 14));
    EXPECT_TRUE(look_rig::RegionMatches("bar_battery", back, bar, 113, 0, 15, 14));
    EXPECT_TRUE(look_rig::RegionMatches("bar_whole", back, bar + " " + envelope, 0, 0, 128, 14));
    // The envelope is a drawing: more than one colour in its place.
    std::set<u16> colours;
    for (int y = 0; y < 14; ++y)
      for (int x = 56; x < 70; ++x) colours.insert(Pixel(0, x, y));
    EXPECT_GE(colours.size(), 3u);
    lk_ConvertIndicator(16, 0);
    EXPECT_TRUE(look_rig::RegionMatches("bar_read", back, bar, 0, 0, 128, 14));
    look_rig::TakeSent();
  });
}

}  // namespace
