// Popups as the look shows them while it handles an event (the rig's root
// machine draws them in the look's task): screenshots of the popup window
// against goldens ImageMagick draws from the popup's geometry, the skin's
// fog and the widget pictures' colours (region compare, tolerance 0), the
// soft keys by glyph-box dump, and what reaches the display and melody
// processes.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "hmel.h"
#include "hsc0msg.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk6rest.h"
#include "lk9dtext.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "kre1text.h"
#include "lk8wid.h"
#include "lkapps.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "screen_region.h"
#include "settings.h"

namespace {

using look_rig::g_stages;
using look_rig::Rect;
constexpr u16 kSomeInd = 0x2C0B;  // an indication the look handles (its root machine draws)
// The widget pictures' colours in RGB565 (tools/artwork/look_art.py).
constexpr u16 kFrameEdge = 0x3186, kFrameBody = 0xE71C, kTitleBand = 0x0294, kSoftBand = 0x8410;
constexpr u16 kFogOfWhite = (0xFFFF >> 2) & 0x39E7;  // the dark fog of a white screen

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

// Draws in the look's task, while it handles an event, on a white screen.
void Show(std::function<void()> draw) {
  for (auto& p : vScreenMem[0]) p = DSC_WHITE;
  g_stages.on_root = std::move(draw);
  look_rig::Post(kSomeInd);
  g_stages.on_root = nullptr;
}

// The popup below its title band: the fog at its sides and under it, the frame, the watermark of
// its kind (the drawn picture wm_KIND at (5, 30), its magenta let through), none when null.
std::string Popup(const char* watermark) {
  std::string s = Rect(3, 9, 122, 105, kFrameEdge) + " " + Rect(5, 11, 118, 101, kFrameBody) + " " +
                  Rect(3, 9, 122, 21, kTitleBand);
  if (watermark != nullptr) s += " " + look_rig::Art(std::string("wm_") + watermark, 5, 30);
  return s;
}

std::string KeyGlyphs() {
  return look_rig::Describe(look_rig::FindGlyphsInColours(4, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.",
                                                          {96}, 0x4A49, kSoftBand));
}
int Width4(const std::string& s) {
  int w = 0;
  for (char c : s) w += GetImageLength(static_cast<u8>(c), 4);
  return w;
}
std::string Boxes4(const std::string& s, int x) {
  std::vector<look_rig::GlyphBox> v;
  for (char c : s) {
    v.push_back({static_cast<u16>(c), x, 96});
    x += GetImageLength(static_cast<u8>(c), 4);
  }
  return look_rig::Describe(v);
}

void ExpectWholeScreenRefresh(const char* what) {
  const auto sent = look_rig::TakeSent();
  ASSERT_EQ(sent.size(), 1u) << what;
  EXPECT_EQ(sent[0].to, PROCESS_HSC) << what;
  EXPECT_EQ(sent[0].op, MOBI_LCD_INVALID_REQ) << what;
  EXPECT_EQ(sent[0].body, (look_rig::V{0, 0, 0, 0, 128, 0, 128, 0, 0, 0, 0, 0})) << what;
}

TEST(Popups, ReportsShowTheirWatermarkOverTheDimmedScreen) {
  look_rig::Run([] {
    GetMenuColor();
    const struct {
      u8 pattern, type;
      const char* watermark;  // the dark skin's watermarks are absent in this build
    } cases[] = {
        {1, REPORTTYPE_ERROR, "error"},   {1, REPORTTYPE_WARNING, "warning"}, {1, REPORTTYPE_LOW_BATTERY, "warning"},
        {1, REPORTTYPE_LOCKED, "locked"}, {1, REPORTTYPE_SAVE, "info"},       {0, REPORTTYPE_ERROR, nullptr},
    };
    for (const auto& c : cases) {
      LcdPattern = c.pattern;
      Show([&c] { DisplayReport(c.type, U(""), SK_EXIT, REPORT_DSP_ALL); });
      EXPECT_EQ(ReportType, c.type);
      // An exit position after no left label stays empty: no soft band.
      EXPECT_TRUE(look_rig::RegionMatches("report_" + std::to_string(c.type) + "_" + std::to_string(c.pattern),
                                          kFogOfWhite, Popup(c.watermark), 0, 30, 128, 98))
          << int(c.type);
      ExpectWholeScreenRefresh("report");
    }
    LcdPattern = 1;
  });
}

TEST(Popups, ConfirmationKeys) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    // "OK" and the exit position: "Back" on the right.
    Show([] { DrawConfirm(REPORTTYPE_CONFIRM, U("Delete?"), U("OK"), 0, nullptr, SK_EXIT, U(""), 1); });
    EXPECT_TRUE(look_rig::RegionMatches("confirm", kFogOfWhite, Popup("question"), 0, 30, 128, 64));
    EXPECT_TRUE(look_rig::RegionMatches("confirm_band", kFogOfWhite,
                                        Popup("question") + " " + Rect(3, 94, 122, 21, kSoftBand), 0, 112, 128, 16));
    EXPECT_EQ(KeyGlyphs(), Boxes4("OK", 10) + Boxes4("Back", 118 - Width4("Back")));
    ExpectWholeScreenRefresh("confirm");
    // "Options" and the exit position: the right key stays empty.
    Show([] { DrawConfirm(REPORTTYPE_CONFIRM, U("Delete?"), U("Options"), 0, nullptr, SK_EXIT, U(""), 0); });
    EXPECT_EQ(KeyGlyphs(), Boxes4("Options", 10));
    EXPECT_TRUE(look_rig::TakeSent().empty());
    // A question of five lines or more is scrolled by the keys (the menu keyboard).
    gs_look.s_me.v_KbdConfig = 0;
    Show([] { DrawConfirm(REPORTTYPE_CONFIRM, U(""), U("Yes"), 0, nullptr, SK_EXIT, U("Sure?"), 0); });
    EXPECT_EQ(gs_look.s_me.v_KbdConfig, 0);
    Show([] {
      DrawConfirm(REPORTTYPE_CONFIRM, U(""), U("Yes"), 0, nullptr, SK_EXIT,
                  U("One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen"), 0);
    });
    EXPECT_EQ(gs_look.s_me.v_KbdConfig, KBD_NORMAL_MENU);
  });
}

// A question too long for the popup is a display text of the screen, laid out in the message area
// over the watermark (the square's colour stays around the glyphs: no background is filled). The
// down key scrolls it a line with the key tone of a move; at its last line the key is refused
// with the tone of a refusal. Its record goes with the screen's restore procedures.
TEST(Popups, ALongQuestionIsADisplayTextTheKeysScroll) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    g_stages.engine_parsers = true;
    static const char kLong[] =
        "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen "
        "eighteen nineteen twenty";
    Show([] { DrawConfirm(REPORTTYPE_CONFIRM, U(""), U("Yes"), 0, nullptr, SK_EXIT, U(kLong), 1); });
    ExpectWholeScreenRefresh("long question");
    auto* dt = static_cast<t_DspText*>(lk6_GetRestoreData(RESTORE_DSPTEXT, LK_NO_RESTORE_SLOT));
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(gs_DspText, dt);
    EXPECT_EQ(dt->State, 1);
    const t_Position_t& at = dt->DspTextExtInfo.TotalPos;
    EXPECT_EQ(std::vector<int>({at.x, at.y, at.w, at.h}), std::vector<int>({6, 34, 116, 64}));
    EXPECT_EQ(dt->DspTextExtInfo.DspTarget, 0);
    EXPECT_EQ(dt->DspTextExtInfo.TXT_Color, 0x0000);  // the light skin's text colour
    const u16 lines = dt->Text.textinfo.nb_lines, page = dt->Text.scrollinfo.lines_per_page;
    ASSERT_GE(lines, 5);
    ASSERT_LT(page, lines);
    EXPECT_EQ(dt->Text.scrollinfo.dsp_line, 0);
    EXPECT_EQ(gs_look.s_me.v_KbdConfig, KBD_NORMAL_MENU);
    // Over the watermark: within its sign (the question mark's disc around (64, 66)) most pixels
    // keep the watermark's colours.
    int sign = 0;
    for (int y = 46; y < 86; ++y)
      for (int x = 44; x < 84; ++x)
        sign += vScreenMem[0][y * 128 + x] == look_rig::ArtPixel("wm_question", x - 5, y - 30);
    EXPECT_GT(sign, 40 * 40 / 2);
    for (u16 k = 0; k + page < lines; ++k) {
      look_rig::PostKey(KBD_KEY_DOWN);
      EXPECT_EQ(dt->Text.scrollinfo.dsp_line, k + 1);
      std::vector<look_rig::Sent> sent = look_rig::TakeSent();
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back().to, PROCESS_HSC);  // the text's area refreshed
    }
    look_rig::TakeTones();
    look_rig::PostKey(KBD_KEY_DOWN);
    EXPECT_EQ(dt->Text.scrollinfo.dsp_line, lines - page);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
    lk6_InitRestoreProc();
    look_rig::TakeSent();
  });
}

TEST(Popups, TheIconModeDrawsNothingButTheToneIsPlayed) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    keytone_volume = 3;
    Show([] { lk_DisplayReport(REPORTTYPE_ERROR, U("No network"), 0, REPORT_DSP_ICON, 1, 0); });
    for (u16 p : vScreenMem[0]) ASSERT_EQ(p, DSC_WHITE);
    const auto sent = look_rig::TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, PROCESS_MEL);
    constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
    ASSERT_GE(sent[0].body.size(), kFile + 2);
    EXPECT_EQ(sent[0].body[kFile] | sent[0].body[kFile + 1] << 8, 134);  // the warning and error tone
    EXPECT_EQ(sent[0].body[2], 3);                                       // at the key-tone level
    // Priority 4 asks for the polyphonic player: the melody driver's polyphonic id with the tone's file.
    EXPECT_EQ(sent[0].body[1], MEL_ID_POLY);
  });
}

TEST(Popups, ReportsWithoutSoftKeys) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    // Three parts and no soft keys: the frame stays below the message.
    Show([] { DisplayReportMore(REPORTTYPE_INFO, U(""), nullptr, U(""), REPORT_DSP_ALL); });
    EXPECT_TRUE(look_rig::RegionMatches("report_more", kFogOfWhite, Popup("info"), 0, 30, 128, 98));
    ExpectWholeScreenRefresh("report more");
    // The supplementary-service report of the status kind: "Next" on its band.
    ReportType = REPORTTYPE_SS_STATUS;
    Show([] { DisplaySSReport(); });
    EXPECT_TRUE(look_rig::RegionMatches("ss_report", kFogOfWhite, Popup("info"), 0, 30, 128, 64));
    EXPECT_TRUE(look_rig::RegionMatches("ss_report_band", kFogOfWhite,
                                        Popup("info") + " " + Rect(3, 94, 122, 21, kSoftBand), 0, 112, 128, 16));
    ExpectWholeScreenRefresh("ss report");
    // The icon mode of the three-part report draws nothing.
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    DisplayReportMore(REPORTTYPE_INFO, U("a"), U("b"), U("c"), REPORT_DSP_ICON);
    for (u16 p : vScreenMem[0]) ASSERT_EQ(p, DSC_WHITE);
    EXPECT_TRUE(look_rig::TakeSent().empty());
  });
}

TEST(Popups, StaticReportsStartTheirIconTimer) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    int icon_expiries = 0;
    g_stages.on_root = [&icon_expiries] {
      if (s_mes.v_IsTimer && s_mes.v_TimerID == lk_TimerIdentity(TIMER_ICON)) ++icon_expiries;
    };
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    StartStaticReport(REPORTTYPE_INFO, U(""));
    ExpectWholeScreenRefresh("static report");
    // The information icon's first frame (frame 7 of the table) at (0, 81), 14 x 15.
    const AnimIconFrame_t& f = AnimIconTable[AnimIconIndex[3]];
    ASSERT_EQ(AnimIconIndex[3], 7);
    ASSERT_EQ(f.width, 14);
    ASSERT_EQ(f.height, 15);
    // (drawn with the set-only operation: its magenta lets the white screen through)
    EXPECT_TRUE(look_rig::ShowsPicture(f.bitmap, 14, 15, 0, 81));
    EXPECT_TRUE(look_rig::ShowsArt("report_icon_7", 0, 81));
    // 700 ms: ((700 x 1000) / 4615) / 2 + 1 = 76 ticks (a wait of the rig lasts its ticks and up to one more).
    look_rig::Wait(74);
    EXPECT_EQ(icon_expiries, 0);
    look_rig::Wait(3);
    EXPECT_EQ(icon_expiries, 1);
    // Stopped, the timer does not expire; a warning has no frames: no icon, no timer.
    StartStaticReport(REPORTTYPE_SAVE, U(""));
    ExpectWholeScreenRefresh("static report");
    StopStaticReport(REPORTTYPE_SAVE);
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    StartStaticReport(REPORTTYPE_WARNING, U(""));
    ExpectWholeScreenRefresh("static report");
    for (u16 p : vScreenMem[0]) ASSERT_EQ(p, DSC_WHITE);
    look_rig::Wait(100);
    EXPECT_EQ(icon_expiries, 1);
    g_stages.on_root = nullptr;
  });
}

// The glyphs found anywhere in the rectangle's rows, in reading order, as "code@x,y".
std::vector<look_rig::GlyphBox> GlyphsIn(u8 font, int y0, int y1, u16 ink, u16 paper) {
  std::vector<int> tops;
  for (int y = y0; y < y1; ++y) tops.push_back(y);
  return look_rig::FindGlyphsInColours(font, u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", tops,
                                       ink, paper);
}
std::string Codes(const std::vector<look_rig::GlyphBox>& v) {
  std::string s;
  for (const auto& g : v) s += static_cast<char>(g.code);
  return s;
}

TEST(Popups, ALongNumberIsShownWhole) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 0;  // the dark skin: white text on the frame, no watermark
    gv_phonenumlong_flag = 1;
    Show([] { DisplayReport(REPORTTYPE_INFO, U("0123456789"), 0, REPORT_DSP_ALL); });
    ExpectWholeScreenRefresh("report");
    EXPECT_EQ(gv_phonenumlong_flag, 0);
    const u8 font = kreFontIdTable[KRE_FONTSIZE_16 * DSC_NB_FONT_STYLE];
    const auto glyphs = GlyphsIn(font, 34, 98, DSC_WHITE, kFrameBody);
    // The number on its line, the limit ("Max", 40 and the unit label) on the next one.
    ASSERT_EQ(Codes(glyphs), std::string("0123456789Max40") + reinterpret_cast<const char*>(lk_get_text(256)));
    EXPECT_GT(glyphs[10].y, glyphs[0].y);
    // Without the mark, one line.
    Show([] { DisplayReport(REPORTTYPE_INFO, U("0123456789"), 0, REPORT_DSP_ALL); });
    ExpectWholeScreenRefresh("report");
    EXPECT_EQ(Codes(GlyphsIn(font, 34, 98, DSC_WHITE, kFrameBody)), "0123456789");
    LcdPattern = 1;
  });
}

TEST(Popups, ThreePartReportKeepsEveryPart) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    const std::string a(600, 'a'), b(600, 'b'), c(600, 'c');
    Show([&] { DisplayReportMore(REPORTTYPE_INFO, U(a.c_str()), U(b.c_str()), U(c.c_str()), REPORT_DSP_ALL); });
    ExpectWholeScreenRefresh("report more");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(DspReportStr)), a + "\n" + b + "\n" + c + "\n");
  });
}

TEST(Popups, TimeReportLinesEndAtBlanks) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    Show([] { DspTimeReport(U("Call me back at six please"), 2, 0); });
    const auto sent = look_rig::TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, (look_rig::V{13, 0, 16, 0, 107, 0, 69, 0, 0, 0, 0, 0}));
    // Lines of at most 17 bytes ending at a blank, centred in 104 pixels from x 13, 16 rows apart.
    constexpr u16 kReportBox = 0xC71F;  // the report picture's body
    auto at = [](const std::string& line, int y) {
      int w = 0;
      for (char ch : line) w += GetImageLength(static_cast<u8>(ch), 7);
      std::vector<look_rig::GlyphBox> v;
      int x = 13 + (104 - w) / 2;
      for (char ch : line) {
        if (ch != ' ') v.push_back({static_cast<u16>(ch), x, y});
        x += GetImageLength(static_cast<u8>(ch), 7);
      }
      return v;
    };
    // The 2-pixel black outline of (13, 16, 104, 66).
    for (int x = 13; x < 13 + 104; ++x) EXPECT_EQ(vScreenMem[0][16 * 128 + x], DSC_BLACK) << x;
    for (int y = 16; y < 16 + 66; ++y) EXPECT_EQ(vScreenMem[0][y * 128 + 13 + 104 - 1], DSC_BLACK) << y;
    // The outline covers the first line's two top rows, blank in this font: given back the box's colour
    // there, the glyphs are found whole.
    for (int y = 16; y < 18; ++y)
      for (int x = 15; x < 13 + 104 - 2; ++x) vScreenMem[0][y * 128 + x] = kReportBox;
    auto want = at("Call me back at ", 16);
    for (const auto& g : at("six please", 32)) want.push_back(g);
    EXPECT_EQ(look_rig::Describe(look_rig::FindGlyphsInColours(7, u"Cabcklmeptsixh", {16, 32}, DSC_BLACK, kReportBox)),
              look_rig::Describe(want));
  });
}

}  // namespace
