// The look's picture tables against the pictures tools/artwork/look_art.py draws: every row of the
// icon manifest names a drawing (or is absent), and each table's picture has the size of its row
// and the pixels of its drawing (the PNG source, read back through the board's PNG reader), for
// the icon table, the indicator steps, the animation table, the reports' animated icons and the
// organiser's pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lk7icon.h"
#include "lk8wid.h"
#include "lk9image.h"
#include "lk9ind.h"
#include "lk9org.h"
#include "screen_region.h"

namespace {

// The table's picture (w x h, 16-bit) and the drawn picture `name`: sizes and every pixel.
::testing::AssertionResult SameAsDrawing(const IconTable_t& t, const std::string& name) {
  int w = 0, h = 0;
  const std::vector<u16> art = look_rig::ArtPixels(name, &w, &h);
  if (w != t.width || h != t.height)
    return ::testing::AssertionFailure() << name << " is drawn " << w << " x " << h << ", its row says " << t.width
                                         << " x " << t.height;
  if (t.size != static_cast<u32>(w * h * 2))
    return ::testing::AssertionFailure() << name << ": the row's size " << t.size << " is not " << w * h * 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (look_rig::PicturePixel(t.bitmap, w, x, y) != art[static_cast<std::size_t>(y) * w + x])
        return ::testing::AssertionFailure() << name << ": pixel (" << x << ", " << y << ") differs";
  return ::testing::AssertionSuccess();
}

IconTable_t Row(s16 x, s16 y, s16 w, s16 h, u32 size, const u8* bitmap) {
  return IconTable_t{x, y, w, h, size, 3, 6, bitmap, 0xFFFF};
}

TEST(LookPictures, EveryIconRowIsADrawingOfItsSize) {
  std::ifstream in(std::string(HANDSET_SOURCE_DIR) + "/firmware/MMI/look/data/icons.txt");
  ASSERT_TRUE(in);
  std::string line;
  u16 id = 0;
  int drawn = 0, absent = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string name, src;
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(f >> name >> x >> y >> w >> h >> src) << line;
    ASSERT_LT(id, NB_ICON_INDEX) << line;
    const IconTable_t& e = IconTable[id];
    EXPECT_EQ(e.width, w) << name;
    EXPECT_EQ(e.height, h) << name;
    if (src.rfind("png:", 0) == 0) {
      EXPECT_TRUE(SameAsDrawing(e, src.substr(4, src.size() - 8))) << name;
      ++drawn;
    } else if (src == "absent") {
      EXPECT_EQ(e.size, 1u) << name;
      ++absent;
    } else {
      ASSERT_EQ(src.rfind("same:", 0), 0u) << name << ": " << src << " is no picture";
    }
    ++id;
  }
  EXPECT_EQ(id, NB_ICON_INDEX);
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(absent, 20);  // the pictures this handset never shows (set-01 backgrounds, spin arrows ...)
}

TEST(LookPictures, EveryIndicatorStepIsADrawingOfItsSize) {
  static const char* const kNames[NB_INDICATOR] = {"rssi", "sos",       "offhook", "nocall", "als",   "gprs",   "alarm",
                                                   "sms",  "voicemail", "divert",  "zone",   "alert", "battery"};
  int steps = 0;
  for (u8 id = 0; id < NB_INDICATOR; ++id) {
    const t_IndicatorExtInfo& e = ga_MainIndicatorExtInfo[id];
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.height, LK_IND_BAR_HEIGHT);
    for (u8 step = 0; step < ga_MainIndicatorNbStep[id]; ++step) {
      const u8* b = lk_GetIndicatorBitmap(0, id, step);
      if (id == LK_IND_SOS && step == 0) {  // SOS at step 0 draws nothing
        EXPECT_EQ(b, nullptr);
        continue;
      }
      ASSERT_NE(b, nullptr) << int(id) << " " << int(step);
      EXPECT_TRUE(SameAsDrawing(Row(e.x, e.y, e.width, e.height, e.size, b),
                                std::string("ind_") + kNames[id] + "_" + std::to_string(step)));
      ++steps;
    }
  }
  EXPECT_EQ(steps, 7 + 2 + 2 + 2 + 3 + 4 + 2 + 2 + 5 + 5 + 3 + 5 + 5);
}

TEST(LookPictures, TheAnimationAndOrganiserPicturesAreTheirDrawings) {
  for (u16 k = 0; k < LK_NB_ANIMATION_FRAME; ++k)
    EXPECT_TRUE(SameAsDrawing(AnimationTable[k], "ani_" + std::to_string(k))) << k;
  for (u8 k = 0; k < LK_NB_ORG_PICTURE; ++k)
    EXPECT_TRUE(SameAsDrawing(CalculatorTable[k], "org_" + std::to_string(k))) << int(k);
  for (u16 k = 0; k < LK_ANIM_ICON_FRAMES; ++k) {
    const AnimIconFrame_t& f = AnimIconTable[k];
    EXPECT_TRUE(SameAsDrawing(Row(f.x, f.y, f.width, f.height, static_cast<u32>(f.width * f.height * 2), f.bitmap),
                              "report_icon_" + std::to_string(k)))
        << k;
  }
  for (u8 k = 0; k < LK_ALS_LINES; ++k)
    EXPECT_TRUE(SameAsDrawing(MainAlsIconTable[k], "als_line" + std::to_string(k + 1))) << int(k);
}

}  // namespace
