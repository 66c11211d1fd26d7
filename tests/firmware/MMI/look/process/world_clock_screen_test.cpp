// The world clock screen: the shown city's date and time from the clock (the
// glyphs of its line), the arrows stepping through the 30 cities with wrap, the
// map kept under the meridian, the ending keys and long presses; the alarm
// setting screen's time and keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "hcl.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2key.h"
#include "lk7draw.h"
#include "lk9org.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using namespace script_ops;
constexpr u8 kLondon = 1, kNewDelhi = 9;
const t_mcc kWorld[] = {Op(MCC_DISP_WORLDTIME), Mark(1), Op(MCC_GETKEY)};

// The glyphs of font 4 on the line at y in the grey of format 0x1000 over the band (the dark skin
// paints the background colour black).
std::string LineAt(int y, u16 ink) {
  std::string s;
  for (const auto& b : look_rig::FindGlyphsInColours(
           4, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:,.-", {y}, ink, 0x0000))
    s += static_cast<char>(b.code);
  return s;
}

TEST(LookWorldClockScreen, TheShownCitysTimeAndTheArrows) {
  look_rig::Run([] {
    gv_TextLanguage = 0;  // English names
    LcdPattern = 0;       // the dark skin
    GetMenuColor();
    // 22:00 on Wednesday 31 December 2025 in London; New Delhi shown.
    s_RTC_Date.year = 2025, s_RTC_Date.month = 12, s_RTC_Date.day = 31, s_RTC_Date.weekday = 3;
    s_RTC_Time.hrs = 22, s_RTC_Time.mins = 0;
    DspWorldTime = DspWorldTime_t{};
    DspWorldTime.WTime.Local = kLondon;
    DspWorldTime.Local = kNewDelhi;
    look_rig::Arm(kWorld);
    look_rig::Post(kSomeInd);
    ASSERT_EQ(gs_look.s_me.v_State, MCC_NAVIG_WORLDTIME);
    EXPECT_EQ(DspWorldTime.Worldtime_Date.year, 2026);
    EXPECT_EQ(DspWorldTime.Worldtime_Date.month, 1);
    EXPECT_EQ(DspWorldTime.Worldtime_Date.day, 1);
    EXPECT_EQ(DspWorldTime.Worldtime_Time.hrs, 3);
    EXPECT_EQ(DspWorldTime.Worldtime_Time.mins, 30);
    EXPECT_EQ(LineAt(92, 0x8410), "Thu01Jan03:30");
    // The meridian of New Delhi in red at x 46 from y 21, 53 rows.
    EXPECT_EQ(vScreenMem[0][21 * 128 + 46], 0xF800);
    EXPECT_EQ(vScreenMem[0][73 * 128 + 46], 0xF800);
    // Right: Kathmandu (10); the old meridian's pixels are the map's again.
    look_rig::PostKey(KBD_KEY_RIGHT);
    EXPECT_EQ(DspWorldTime.Local, kNewDelhi + 1);
    EXPECT_NE(vScreenMem[0][30 * 128 + 46], 0xF800);
    EXPECT_EQ(vScreenMem[0][30 * 128 + 48], 0xF800);
    // From the last city on to the first, and back.
    DspWorldTime.Local = 29;
    look_rig::PostKey(KBD_KEY_UP);
    EXPECT_EQ(DspWorldTime.Local, 0);
    look_rig::PostKey(KBD_KEY_LEFT);
    EXPECT_EQ(DspWorldTime.Local, 29);
    look_rig::PostKey(KBD_KEY_DOWN);
    EXPECT_EQ(DspWorldTime.Local, 28);
    // A long press of Clear does nothing; a digit is refused; a long press of Cancel leaves.
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_CLEAR, 1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_WORLDTIME);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{});
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 1);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
    look_rig::PostKey(KBD_KEY_CANCEL, 1);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{62});
  });
}

TEST(LookAlarmSetting, TheScreenWaitsForAnEndingKey) {
  static const t_mcc chain[] = {Op(MCC_DISP_ALARM), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    gv_TextLanguage = 0;
    LcdPattern = 0;
    GetMenuColor();
    DspAlarm = DspAlarm_t{};
    DspAlarm.NumOfAlarm = 1, DspAlarm.FlagOfAlarm = 1, DspAlarm.ModeOfAlarm = 2;
    DspAlarm.TimeOfAlarm.hrs = 6, DspAlarm.TimeOfAlarm.mins = 45;
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    ASSERT_EQ(gs_look.s_me.v_State, MCC_NAVIG_ALARM);
    // The alarm's time in font 7 in the grey of format 0x1000 on the list band.
    std::string t;
    for (const auto& b : look_rig::FindGlyphsInColours(7, u"0123456789:", {30}, 0x8410, vScreenMem[0][21 * 128 + 127]))
      t += static_cast<char>(b.code);
    EXPECT_EQ(t, "06:45");
    look_rig::TakeSent();
    look_rig::PostKey(KBD_KEY_LEFT);
    look_rig::PostKey(KBD_KEY_SEND, 1);  // a long press: nothing
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_ALARM);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{62});
  });
}

}  // namespace
