// The settings store on the whole handset: a setting written into a kept flash image before a
// run is what the run's menus show, and the run leaves the rest of its block as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dsc0low.h"
#include "handset_run.h"
#include "param_image.h"

namespace {

constexpr std::uint16_t kPhoneBlock = 0x0F09;
constexpr std::size_t kInputLanguage = 68;      // setting 18, the predictive-text language
constexpr std::uint16_t kValueBubble = 0xFCE7;  // the value bubble's colour in the light skin
// From the idle screen: the main menu, its ninth entry (the phone settings), the third entry
// there (the languages), and in it the predictive text's language, whose value the bubble shows.
const std::string kToPredictiveLanguage =
    "--register --pin 1234 --for 25s --keys \"wait:15s UP SOFT1 wait:1s 9 wait:1s SOFT1 wait:1s DOWN DOWN wait:1s "
    "SOFT1 wait:1s DOWN wait:2s\"";
const std::u16string kLetters = u"EnglishIndonesaThภาษาไทย";

// The texts of the value bubble on screen 0 (glyphs of the list's font on the bubble's colour).
// Each line found is UTF-8 (the Thai name's characters are beyond one byte).
std::set<std::string> BubbleTexts() {
  std::set<std::string> out;
  for (int top = 18; top < 112; ++top) {
    std::string line;
    for (const auto& b : look_rig::FindGlyphsInColours(7, kLetters, {top}, DSC_BLACK, kValueBubble)) {
      if (b.code < 0x80) {
        line += static_cast<char>(b.code);
      } else {
        line += static_cast<char>(0xE0 | b.code >> 12);
        line += static_cast<char>(0x80 | ((b.code >> 6) & 0x3F));
        line += static_cast<char>(0x80 | (b.code & 0x3F));
      }
    }
    if (!line.empty()) out.insert(line);
  }
  return out;
}
int BubblePixels(const std::vector<std::uint16_t>& px) {
  int n = 0;
  for (std::uint16_t c : px) n += c == kValueBubble;
  return n;
}

// The title band (rows 0 to 17): which menu is shown.
std::vector<std::uint16_t> Title(const std::vector<std::uint16_t>& px) {
  return std::vector<std::uint16_t>(px.begin(), px.begin() + 18 * 128);
}

TEST(SettingsStoreHandset, ThePredictiveLanguageWrittenIntoTheImageIsWhatItsMenuShows) {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("settings-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto image = dir / "flash.img";
  // A first run lays the store in the image as the handset does, and shows the value stored.
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(Screenshot(kToPredictiveLanguage, &px, nullptr, dir));
  EXPECT_EQ(BubbleTexts(), (std::set<std::string>{"English"}));
  ASSERT_GT(BubblePixels(px), 0) << "the bubble is drawn in its colour";
  const std::vector<std::uint16_t> menu_title = Title(px);

  struct Case {
    const char* name;
    std::uint8_t value;
    std::set<std::string> shown;
  } cases[] = {
      {"2: Thai, by its own name",
       2,
       {"\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"}},
      {"7: no predictive-text language, no bubble", 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> written;
    {
      param_image::ParamImage store(image);
      ASSERT_TRUE(store.ok());
      written = store.Read(kPhoneBlock);
      ASSERT_EQ(written.size(), 78u);
      written[kInputLanguage] = c.value;
      store.Write(kPhoneBlock, written);
    }
    HandsetRun run{};
    ASSERT_TRUE(Screenshot(kToPredictiveLanguage, &px, &run, dir)) << run.all;
    // The same menu and row, with the value the image holds.
    EXPECT_EQ(Title(px), menu_title);
    EXPECT_EQ(BubbleTexts(), c.shown);
    if (c.shown.empty()) {
      EXPECT_EQ(BubblePixels(px), 0);
    }
    param_image::ParamImage after(image);
    ASSERT_TRUE(after.ok());
    // The run kept every other bit of the block as it was written.
    EXPECT_EQ(after.Read(kPhoneBlock), written);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
