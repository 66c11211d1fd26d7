// Screen process under the kernel: refresh requests, the standby control,
// unexpected messages, and drawing from several tasks under pre-emption (a
// status icon and a refresh arrive while the user interface draws).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "board/lcd.h"
#include "dsc0low.h"
#include "hen.h"
#include "hsc1fsm.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

template <typename T>
std::vector<std::uint8_t> BodyOf(const T& m) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&m) + sizeof(t_MsgHeader);
  return std::vector<std::uint8_t>(p, p + sizeof(T) - sizeof(t_MsgHeader));
}

void Fill(int s, std::uint16_t v) {
  for (auto& p : vScreenMem[s]) p = v;
}

class ScreenProcess : public ::testing::Test {
 protected:
  power_rig::Rig rig;
  void SetUp() override {
    // The user interface's task is the tests' own: the look does not draw its idle screen meanwhile.
    power_rig::record_process(PROCESS_MMI);
    board::lcd().reset();
    rig.call_in(PROCESS_MMI, [] { lcd_MainInit(); });
    // The start sequence's waits (booster steps, display on) take their board time.
    rig.settle_long();
    ASSERT_TRUE(board::lcd().display_on());
  }
  void invalidate(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::uint8_t back,
                  std::uint8_t mainsub) {
    t_LcdInvalid m{};
    m.v_x_pos = x, m.v_y_pos = y, m.v_width = w, m.v_height = h, m.v_back = back, m.v_mainsub = mainsub;
    rig.send(PROCESS_MMI, PROCESS_HSC, MOBI_LCD_INVALID_REQ, BodyOf(m));
  }
};

TEST_F(ScreenProcess, RefreshCopiesTheNamedScreenAndLeavesItSelected) {
  Fill(1, 0x07E0);
  Fill(0, 0xF800);
  invalidate(8, 16, 20, 10, 0, 1);
  rig.settle();
  EXPECT_EQ(board::lcd().pixel(8, 16), 0x07E0);
  EXPECT_EQ(board::lcd().pixel(27, 25), 0x07E0);
  EXPECT_EQ(board::lcd().pixel(28, 25), 0);
  EXPECT_EQ(CurWorkingScreen, 1);
  // With back set, the screen last selected by a drawing task is refreshed.
  rig.call_in(PROCESS_MMI, [] { lcd_SetWorkingScreen(0); });
  rig.settle();
  invalidate(0, 0, 4, 4, 1, 1);
  rig.settle();
  EXPECT_EQ(board::lcd().pixel(0, 0), 0xF800);
  EXPECT_EQ(rig.blocking, 0u);
  EXPECT_TRUE(board::lcd().protocol_errors().empty());
}

TEST_F(ScreenProcess, ContrastRequestChangesNothing) {
  board::lcd().clear_log();
  t_LcdContrast m{};
  m.v_Level = 5;
  rig.send(PROCESS_MMI, PROCESS_HSC, MOBI_LCD_CONTRAST_REQ, BodyOf(m));
  rig.settle();
  EXPECT_TRUE(board::lcd().command_log().empty());
  EXPECT_EQ(rig.blocking, 0u);
}

TEST_F(ScreenProcess, StandbyControlRunsInTheScreenTaskWhileTheHandsetIsOn) {
  s_env_MobileState.v_Flags = ENV_MOBILE_ON;
  rig.call_in(PROCESS_SPE, [] { dsc0_LcdCtrlReq(1, 0); });
  rig.settle();
  EXPECT_FALSE(board::lcd().display_on());
  EXPECT_EQ(v_dsc0_LcdCtrlStateMain, 1);
  rig.call_in(PROCESS_SPE, [] { dsc0_LcdCtrlReq(2, 0); });
  rig.settle_long();  // the wake-up sequence waits for the booster
  EXPECT_TRUE(board::lcd().display_on());
  EXPECT_TRUE(board::lcd().protocol_errors().empty()) << board::lcd().protocol_errors().front();
}

TEST_F(ScreenProcess, InitialisationResetsTheAreaModel) {
  rig.send(PROCESS_MMI, PROCESS_HSC, MOBI_LCD_INIT_REQ);
  rig.settle();
  EXPECT_EQ(ScrnObj[3].top, 48);
  EXPECT_EQ(ScrnObj[3].numOfChar, 16u);  // (127 + 7) / 8
  EXPECT_EQ(ScrnObj[10].numOfChar, 1u);  // (6 + 6) / 7
  EXPECT_EQ(ScrnObj[28].left, 72);
  EXPECT_EQ(shadowRAM[5].HeaderI2C[5], 0xB5);
  for (const auto& r : shadowRAM) EXPECT_EQ(r.dirtyFlag, 0);  // all passed to the (empty) panel output
  t_LcdClrScrn c{};
  c.v_Style = 0xFF;
  rig.send(PROCESS_MMI, PROCESS_HSC, MOBI_LCD_CLEAR_REQ, BodyOf(c));
  rig.settle();
  EXPECT_EQ(shadowRAM[15].pixelInfo[127], 0xFF);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST_F(ScreenProcess, UnexpectedMessageIsABlockingError) {
  rig.expect_blocking(HSC_ERR_UNEXPECTED | 0x20F8);
  rig.send(PROCESS_MMI, PROCESS_HSC, 0x20F8);
  rig.settle();
  EXPECT_EQ(rig.blocking, HSC_ERR_UNEXPECTED | 0x20F8);
}

TEST_F(ScreenProcess, IconAndRefreshUnderPreemptionLeaveTheUserInterfaceDrawingOnItsScreen) {
  Fill(0, DSC_WHITE);
  Fill(2, DSC_GREY);
  Fill(4, DSC_WHITE);
  rig.call_in(PROCESS_MMI, [this] {
    lcd_SetWorkingScreen(2);
    lcd_SetFont(DSC_DEFAULT_FONT, 0xFF);
    dsc0_DrawChar(20, 40, 'A', DSC_BLACK, 0, 2);
    // The supervisor (task 14, higher) draws the battery icon: it pre-empts here.
    rig.call_in_now(PROCESS_SPE, [] { lcd_SetFixedIcon(LCD_ICON_BATTERY, 4, 0); });
    // A refresh of screen 4 (task 11, higher) pre-empts here as well.
    auto* m = static_cast<t_LcdInvalid*>(RtkGetMemory(sizeof(t_LcdInvalid)));
    *m = t_LcdInvalid{};
    m->v_width = 128, m->v_height = 14, m->v_back = 0, m->v_mainsub = 4;
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_HSC), MOBI_LCD_INVALID_REQ,
                            &m->s_Header);
    EXPECT_EQ(lcd_GetWorkingScreen(), 2);
    dsc0_DrawChar(40, 40, 'B', DSC_BLACK, 0, 2);
  });
  rig.settle();
  EXPECT_EQ(rig.blocking, 0u);
  auto has_ink = [](int s, int x0, int x1) {
    for (int y = 40; y < 56; ++y)
      for (int x = x0; x < x1; ++x)
        if (vScreenMem[s][y * 128 + x] == DSC_BLACK) return true;
    return false;
  };
  EXPECT_TRUE(has_ink(2, 20, 40)) << "A on the user interface's screen";
  EXPECT_TRUE(has_ink(2, 40, 60)) << "B on the user interface's screen after the pre-emptions";
  EXPECT_FALSE(has_ink(4, 0, 128));
  EXPECT_FALSE(has_ink(0, 0, 128));
  // The icon is on screens 0 and 4 and on the panel (refreshed from screen 0, then screen 4).
  auto icon_ink = [](auto px) {
    int n = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 110; x < 126; ++x) n += px(x, y) == DSC_BLACK;
    return n;
  };
  const int on0 = icon_ink([](int x, int y) { return vScreenMem[0][y * 128 + x]; });
  EXPECT_GT(on0, 20);
  EXPECT_EQ(icon_ink([](int x, int y) { return vScreenMem[4][y * 128 + x]; }), on0);
  EXPECT_EQ(icon_ink([](int x, int y) { return board::lcd().pixel(x, y); }), on0);
}

}  // namespace

namespace {

// The screen process's icon numbers drive the fixed status icons: what lands on
// screen 0 equals what the driver draws for the mapped icon and state.
TEST(IconDisplay, IconNumbersMapToTheFixedIcons) {
  struct Case {
    std::uint8_t icon, mode, fixed, state;
  } cases[] = {{0, 1, LCD_ICON_BATTERY, 1},    {3, 1, LCD_ICON_BATTERY, 4},   {2, 0, LCD_ICON_BATTERY, 0},
               {5, 1, LCD_ICON_SIGNAL, 0},     {6, 1, LCD_ICON_SIGNAL, 1},    {11, 1, LCD_ICON_SIGNAL, 6},
               {9, 0, LCD_ICON_SIGNAL, 0},     {13, 1, LCD_ICON_OFF_HOOK, 1}, {16, 0, LCD_ICON_MESSAGE, 0},
               {18, 1, LCD_ICON_GPRS_AREA, 1}, {19, 1, LCD_ICON_GPRS, 1},     {20, 1, LCD_ICON_ALARM, 1},
               {21, 1, LCD_ICON_VIBRATION, 1}, {22, 0, LCD_ICON_SILENT, 0},   {26, 1, LCD_ICON_MISSED_CALL, 1}};
  for (const auto& c : cases) {
    Fill(0, 0x1234);
    lcd_SetFixedIcon(c.fixed, c.state, LCD_ICON_FLAG_NO_REFRESH);
    std::vector<std::uint16_t> want(vScreenMem[0], vScreenMem[0] + 128 * 128);
    Fill(0, 0x1234);
    hsc1_07SemDisplay(c.icon, static_cast<std::uint8_t>(c.mode | LCD_ICON_FLAG_NO_REFRESH));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), vScreenMem[0])) << "icon " << int(c.icon);
  }
  // Icons without a fixed icon draw nothing.
  Fill(0, 0x1234);
  for (std::uint8_t i : {4, 12, 14, 15, 24, 25, 30}) hsc1_07SemDisplay(i, 1 | LCD_ICON_FLAG_NO_REFRESH);
  EXPECT_TRUE(std::all_of(vScreenMem[0], vScreenMem[0] + 128 * 128, [](std::uint16_t v) { return v == 0x1234; }));
}

}  // namespace

namespace {

// Which battery image (0..4) screen 0 shows, by comparing with the source PNGs.
int BatteryShown() {
  for (int level = 0; level < 5; ++level) {
    int w = 0, h = 0;
    std::vector<std::uint16_t> px;
    const auto path = std::filesystem::path(HANDSET_SOURCE_DIR) / "firmware/DRIV/dscr/pictures" /
                      ("batt" + std::to_string(level) + ".png");
    if (!board::read_png_rgb565(path.string(), &w, &h, &px)) return -2;
    bool same = true;
    for (int y = 0; y < h && same; ++y)
      for (int x = 0; x < w && same; ++x)
        same = vScreenMem[0][y * 128 + 110 + x] == (px[y * w + x] == 0 ? DSC_BLACK : DSC_WHITE);
    if (same) return level;
  }
  return -1;
}

TEST_F(ScreenProcess, ChargingAnimationCyclesTheBatteryLevels) {
  std::vector<int> shown;
  rig.call_in(PROCESS_MMI, [&] {
    for (std::uint8_t icon : {0, 1, 2, 3, 0, 1}) {
      hsc1_04SemStaticIconDisplayNoMsg(icon, 2);
      shown.push_back(BatteryShown());
    }
    // Icon 4 (the animation's own entry) does not advance it.
    hsc1_04SemStaticIconDisplayNoMsg(4, 2);
    shown.push_back(BatteryShown());
    // Another mode stops the animation and shows the icon as asked.
    hsc1_04SemStaticIconDisplayNoMsg(1, 1);
    shown.push_back(BatteryShown());
  });
  rig.settle();
  EXPECT_EQ(shown, (std::vector<int>{4, 2, 3, 4, 1, 2, 2, 2}));
  EXPECT_EQ(a_FlashIconId[4], 0);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST_F(ScreenProcess, FlashingIconsAreCountedAndAnIconPast36IsReported) {
  rig.call_in(PROCESS_MMI, [] {
    hsc1_04SemStaticIconDisplayNoMsg(16, 2);
    hsc1_04SemStaticIconDisplayNoMsg(16, 2);  // once only
    hsc1_04SemStaticIconDisplayNoMsg(20, 2);
    hsc1_04SemStaticIconDisplayNoMsg(16, 1);  // steady again
    hsc1_04SemStaticIconDisplayNoMsg(37, 1);
  });
  rig.settle();
  EXPECT_EQ(a_FlashIconId[16], 2);
  EXPECT_EQ(a_FlashIconId[20], 1);
  EXPECT_TRUE(rig.has_report(HSC_ERR_ICON));
  EXPECT_EQ(rig.blocking, 0u);
}

}  // namespace
