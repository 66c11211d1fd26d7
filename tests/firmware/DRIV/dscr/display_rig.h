// What the display tests share: the board's panel, the team's source pictures
// (the expected images: the panel must show them exactly, in RGB565), and
// comparisons that name the first differing pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/lcd.h"
#include "dsc0low.h"

namespace display_rig {

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint16_t> px;
  std::uint16_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

inline std::filesystem::path SourcePictures() {
  return std::filesystem::path(HANDSET_SOURCE_DIR) / "firmware/DRIV/dscr/pictures";
}

inline Picture Load(const std::string& name) {
  Picture p;
  std::string err;
  EXPECT_TRUE(board::read_png_rgb565((SourcePictures() / name).string(), &p.w, &p.h, &p.px, &err)) << err;
  return p;
}

// The panel shows `expected` (its first 128 rows) pixel for pixel.
inline ::testing::AssertionResult PanelShows(const Picture& expected) {
  const auto& lcd = board::lcd();
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (lcd.pixel(x, y) != expected.at(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << lcd.pixel(x, y)
                                             << ", expected 0x" << expected.at(x, y);
  return ::testing::AssertionSuccess();
}

inline std::uint16_t Screen(int s, int x, int y) { return vScreenMem[s][y * 128 + x]; }

// Writes screen memory s (0 to 4) as a PNG, as the --screenshot writer writes the panel.
inline bool SaveScreenPng(int s, const std::string& path, std::string* err = nullptr) {
  return board::write_png_rgb565(path, 128, 128, vScreenMem[s], err);
}

inline void FillScreen(int s, std::uint16_t v) {
  for (auto& p : vScreenMem[s]) p = v;
}

}  // namespace display_rig
