// LCD driver: the first picture by power-on cause, the controller protocol of
// the start, standby and wake-up, contrast with temperature compensation, the
// self-test lock, refresh of the working screen, copies between screens and
// status icons.
#include <gtest/gtest.h>

#include "display_rig.h"
#include "dsc0low.h"
#include "error_probe.h"
#include "hbat.h"
#include "hen.h"
#include "kre1draw.h"
#include "lcd.h"
#include "net.h"

using namespace display_rig;

namespace {

// Runs the LCD driver against the board's model of the panel and checks pixels, contrast, display
// state and protocol errors. Drawing goes into vScreenMem, read here through Screen, and a refresh
// carries the working screen on to the panel, read through PanelShows or pixel. SetUp resets the
// panel, the self-test switch, the temperature and the working screen, but not the screen
// memories, so a test fills those it depends on. Tests that look at the panel call lcd_MainInit
// first.
class LcdDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    board::lcd().reset();
    MainLcdDisp_sema1_test_sw = 0;
    // In millionths of a degree: 25 degrees, where the temperature adds nothing to the contrast.
    v_hbat_TemperatureAverage = 25000000;
    lcd_SetWorkingScreen(0);
  }
};

TEST_F(LcdDriver, FirstPictureFollowsThePowerOnCause) {
  const Picture start = Load("start.png"), charging = Load("charging.png"), test = Load("test.png");
  Picture black{128, 128, std::vector<std::uint16_t>(128 * 128, 0)};
  struct Case {
    std::uint8_t cause;
    const Picture* shown;
  } cases[] = {{0, &start}, {1, &start}, {2, &black}, {4, &charging}, {7, &test}};
  for (const auto& c : cases) {
    // Without a reset for each case, the picture or the display-on state of the previous start
    // could satisfy the checks.
    board::lcd().reset();
    v_MMI_InitCause = c.cause;
    lcd_MainInit();
    lcd_InitScreen();
    EXPECT_TRUE(board::lcd().display_on());
    EXPECT_TRUE(PanelShows(*c.shown)) << "cause " << int(c.cause);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(board::lcd().protocol_errors().empty()) << board::lcd().protocol_errors().front();
  }
}

TEST_F(LcdDriver, StandbyAndWakeUpFollowTheControllerRules) {
  lcd_MainInit();
  lcd_StandbyModeEnter();
  EXPECT_FALSE(board::lcd().display_on());
  lcd_StandbyWakeUp();
  EXPECT_TRUE(board::lcd().display_on());
  EXPECT_TRUE(board::lcd().protocol_errors().empty()) << board::lcd().protocol_errors().front();
  // The control through the screen process acts only while the handset is on.
  s_env_MobileState.v_Flags = 0;
  // Request 1 switches the panel off and 2 switches it on; with the flags cleared this one is
  // ignored, and the panel stays on from the wake-up above.
  dsc0_LcdCtrl(1, 0);
  EXPECT_TRUE(board::lcd().display_on());
  s_env_MobileState.v_Flags = ENV_MOBILE_ON;
  dsc0_LcdCtrl(1, 0);
  EXPECT_FALSE(board::lcd().display_on());
  EXPECT_EQ(v_dsc0_LcdCtrlStateMain, 1);
  // The second argument chooses which state variable records the request, main for 0 and sub for
  // 1; the panel itself is switched in both cases.
  dsc0_LcdCtrl(2, 1);
  EXPECT_EQ(v_dsc0_LcdCtrlStateSub, 2);
  EXPECT_TRUE(board::lcd().display_on());
}

TEST_F(LcdDriver, ContrastIsCompensatedForTheBatteryTemperature) {
  // Base 73; +3 at 49 degrees and up, +2 at 45..48; then by level.
  struct Case {
    int degrees;
    // Levels 1 to 5 add -6, -3, 0, +3 and +7; 0 and 6 act like 3. At 50 degrees and level 1 the
    // value is 73 + 3 - 6 = 70. Cold has no correction: -10 degrees at level 5 gives 73 + 7 = 80.
    std::uint8_t level;
    std::uint8_t value;
  } cases[] = {{25, 3, 73}, {46, 3, 75}, {50, 3, 76}, {49, 3, 76}, {45, 3, 75}, {44, 3, 73}, {25, 0, 73},
               {25, 1, 67}, {25, 2, 70}, {25, 4, 76}, {25, 5, 80}, {25, 6, 73}, {50, 1, 70}, {-10, 5, 80}};
  lcd_MainInit();
  for (const auto& c : cases) {
    v_hbat_TemperatureAverage = c.degrees * 1000000;
    lcd_Cont_Control(c.level);
    EXPECT_EQ(board::lcd().contrast(), c.value) << c.degrees << " degrees, level " << int(c.level);
    EXPECT_EQ(lcd_Temp_Compensation(c.level, 73), c.value);
  }
  // Modulo 256.
  v_hbat_TemperatureAverage = 50000000;
  EXPECT_EQ(lcd_Temp_Compensation(5, 250), static_cast<std::uint8_t>(250 + 3 + 7));
  EXPECT_EQ(lcd_Temp_Compensation(1, 2), static_cast<std::uint8_t>(2 + 3 - 6));
}

TEST_F(LcdDriver, RefreshCopiesTheWorkingScreenRectangle) {
  lcd_MainInit();
  FillScreen(2, 0x07E0);
  lcd_SetWorkingScreen(2);
  lcd_InvalidateGraphic(10, 20, 30, 25);  // right and bottom exclusive
  EXPECT_EQ(board::lcd().pixel(10, 20), 0x07E0);
  EXPECT_EQ(board::lcd().pixel(29, 24), 0x07E0);
  EXPECT_EQ(board::lcd().pixel(30, 24), 0);
  EXPECT_EQ(board::lcd().pixel(29, 25), 0);
  // Counting written pixels shows that the empty rectangle sends nothing, and that the second is
  // cut to 128 - 120 = 8 columns and 8 rows.
  const auto before = board::lcd().pixels_written();
  lcd_InvalidateGraphic(50, 50, 50, 60);      // empty
  lcd_InvalidateGraphic(120, 120, 400, 400);  // clipped to the panel
  EXPECT_EQ(board::lcd().pixels_written() - before, 8u * 8u);
  EXPECT_TRUE(board::lcd().protocol_errors().empty());
}

TEST_F(LcdDriver, SelfTestHoldsThePanelUntilAborted) {
  lcd_MainInit();
  MainLcdDisplayTest_DispColor(0xF800);
  Picture red{128, 128, std::vector<std::uint16_t>(128 * 128, 0xF800)};
  EXPECT_TRUE(PanelShows(red));
  FillScreen(0, 0x001F);
  lcd_SetWorkingScreen(0);
  // While the self-test holds the panel, neither this refresh nor the icon or contrast call below
  // may disturb the red picture.
  lcd_InvalidateGraphic(0, 0, 128, 128);
  lcd_SetFixedIcon(LCD_ICON_BATTERY, 4, LCD_ICON_FLAG_NO_REFRESH);
  lcd_Cont_Control(5);
  EXPECT_TRUE(PanelShows(red));
  EXPECT_EQ(Screen(0, 110, 5), 0x001F);  // the icon was not drawn either
  // The value 1 is not used as a colour here: it brings back the start picture.
  MainLcdDisplayTest_DispColor(1);
  EXPECT_TRUE(PanelShows(Load("start.png")));
  LcdDisplayTest_Disp_abort();
  // Screen 0 still holds the 0x001F filled in during the self-test, so a refresh after the abort
  // brings it to the panel.
  lcd_InvalidateGraphic(0, 0, 128, 128);
  EXPECT_EQ(board::lcd().pixel(64, 64), 0x001F);
}

TEST_F(LcdDriver, CopyBetweenScreensAndTheMagentaRule) {
  FillScreen(0, 0x1111);
  FillScreen(1, 0x2222);
  vScreenMem[0][5 * 128 + 1] = 0x7777;  // the destination row's pixel at dx = 1
  vScreenMem[1][5 * 128 + 2] = DSC_MAGENTA;
  vScreenMem[1][5 * 128 + 3] = 0x3333;
  vScreenMem[1][5 * 128 + 1] = DSC_MAGENTA;  // column 1: outside 2..126, left as it is
  // Copies columns 1 to 10 of row 5 from screen 1 to the same place on screen 0.
  dsc0_CopyScreen(0, 1, 5, 10, 1, 1, 1, 5, 10, 1);
  EXPECT_EQ(Screen(0, 1, 5), 0x7777);
  // Magenta in column 2 takes the pixel from the left edge, 0x7777, and not the 0x1111 that column
  // 2 held before.
  EXPECT_EQ(Screen(0, 2, 5), 0x7777);
  EXPECT_EQ(Screen(0, 3, 5), 0x3333);
  EXPECT_EQ(Screen(0, 4, 5), 0x2222);
  // The first column past the copy, 1 + 10 = 11, keeps its old value.
  EXPECT_EQ(Screen(0, 11, 5), 0x1111);
  // Sizes that differ copy nothing and report nothing.
  ErrorProbe probe;
  FillScreen(3, 0x4444);
  dsc0_CopyScreen(3, 0, 0, 10, 10, 1, 0, 0, 10, 9);
  EXPECT_EQ(Screen(3, 0, 0), 0x4444);
  EXPECT_FALSE(probe.Reported());
}

TEST_F(LcdDriver, InvalidCopyArgumentsAreABlockingError) {
  struct Case {
    std::uint8_t dst, src;
    std::uint16_t dx, dy, w, h;
  } cases[] = {{5, 0, 0, 0, 1, 1}, {0, 20, 0, 0, 1, 1}, {0, 7, 0, 0, 1, 1}, {0, 1, 120, 0, 9, 1}, {0, 1, 0, 120, 1, 9}};
  // The cases are a bad destination screen (5), bad source screens (20 and 7), and rectangles
  // ending at 120 + 9 = 129, one past the edge, across and down.
  for (const auto& c : cases) {
    // A new probe for each case, so that an error from an earlier one cannot count for this one.
    ErrorProbe probe;
    dsc0_CopyScreen(c.dst, c.dx, c.dy, c.w, c.h, c.src, 0, 0, c.w, c.h);
    EXPECT_TRUE(probe.Blocking(DSC_ERR_COPY_ARGUMENTS)) << int(c.dst) << " " << int(c.src);
  }
}

TEST_F(LcdDriver, StatusIconsShowTheTeamsIconsOnScreensZeroAndFour) {
  struct Case {
    // The state need not match the number in the file name: message state 1 shows sms0.png and
    // state 0 shows sms1.png, while battery and divert use the same number for both.
    std::uint8_t id, state;
    const char* png;
    int x;
  } cases[] = {{LCD_ICON_BATTERY, 3, "batt3.png", 110},        {LCD_ICON_MESSAGE, 1, "sms0.png", 40},
               {LCD_ICON_MESSAGE, 0, "sms1.png", 40},          {LCD_ICON_DIVERT, 2, "divert2.png", 66},
               {LCD_ICON_GPRS_AREA, 0, "gprs1.png", 81},       {LCD_ICON_GPRS_AREA, 1, "gprsarea0.png", 81},
               {LCD_ICON_INFRARED, 2, "irda1.png", 66},        {LCD_ICON_ALARM, 1, "alarm0.png", 55},
               {LCD_ICON_VIBRATION, 0, "vib1.png", 96},        {LCD_ICON_SILENT, 1, "quiet0.png", 96},
               {LCD_ICON_MISSED_CALL, 1, "nocall0.png", 28},   {LCD_ICON_OFF_HOOK, 0, "offhook1.png", 28},
               {LCD_ICON_VOICE_MAIL, 3, "voicemail3.png", 40}, {LCD_ICON_GPRS, 1, "gprs0.png", 81},
               {LCD_ICON_BATTERY, 0, "batt0.png", 110},        {LCD_ICON_DIVERT, 4, "divert4.png", 66}};
  for (const auto& c : cases) {
    // This grey is neither black, white nor magenta, so places the icon leaves alone can be told
    // from drawn ones.
    FillScreen(0, 0x8410);
    FillScreen(4, 0x8410);
    // Screen 2 is selected although the icons go to screens 0 and 4, so a driver that did not
    // restore the selection would be noticed.
    lcd_SetWorkingScreen(2);
    lcd_SetFixedIcon(c.id, c.state, LCD_ICON_FLAG_NO_REFRESH);
    EXPECT_EQ(lcd_GetWorkingScreen(), 2) << "the caller's selection is kept";
    const Picture icon = Load(c.png);
    const bool one_bit = c.id <= LCD_ICON_BATTERY;
    for (int s : {0, 4})
      for (int y = 0; y < icon.h; ++y)
        for (int x = 0; x < icon.w; ++x) {
          const std::uint16_t p = icon.at(x, y);
          // 1-bit icons: black where the picture is dark on a white place;
          // 16-bit icons: magenta leaves what was there.
          const std::uint16_t want = one_bit ? (p == 0 ? DSC_BLACK : DSC_WHITE) : p == DSC_MAGENTA ? 0x8410 : p;
          ASSERT_EQ(Screen(s, c.x + x, y), want) << c.png << " screen " << s << " at " << x << "," << y;
        }
    // The column just right of the icon must keep the background, so the cleared place is no wider
    // than the picture.
    EXPECT_EQ(Screen(0, c.x + icon.w, 3), 0x8410);
  }
}

TEST_F(LcdDriver, SignalIconShowsLevelZeroWhileNotRegistered) {
  const Picture level0 = Load("rssi0.png"), level5 = Load("rssi5.png");
  auto shows = [](const Picture& p) {
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 25; ++x)
        if (Screen(0, 1 + x, y) != (p.at(x, y) == 0 ? DSC_BLACK : DSC_WHITE)) return false;
    return true;
  };
  // While not registered, the requested level 5 is replaced by level 0.
  gv_RegState = 0;
  lcd_SetFixedIcon(LCD_ICON_SIGNAL, 5, LCD_ICON_FLAG_NO_REFRESH);
  EXPECT_TRUE(shows(level0));
  gv_RegState = 1;
  lcd_SetFixedIcon(LCD_ICON_SIGNAL, 5, LCD_ICON_FLAG_NO_REFRESH);
  EXPECT_TRUE(shows(level5));
  // SetUp does not reset the registration state, so it is put back here for the tests that follow.
  gv_RegState = 0;
}

TEST_F(LcdDriver, InfraredStateZeroOnlyClearsItsPlace) {
  FillScreen(0, 0x1234);
  lcd_SetFixedIcon(LCD_ICON_INFRARED, 0, LCD_ICON_FLAG_NO_REFRESH);
  for (int y = 0; y < 14; ++y)
    for (int x = 66; x < 80; ++x) ASSERT_EQ(Screen(0, x, y), DSC_WHITE);
  // The cleared place is columns 66 to 79; the neighbours on both sides keep their old colour.
  EXPECT_EQ(Screen(0, 65, 0), 0x1234);
  EXPECT_EQ(Screen(0, 80, 0), 0x1234);
}

}  // namespace
