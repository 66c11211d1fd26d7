// What the display tests share: the board's panel, the team's source pictures
// (the expected images: the panel must show them exactly, in RGB565), and
// comparisons that name the first differing pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// ImageMagick, the peer that makes reference pictures: its command (IM7's
// `magick` or Debian's IM6 `convert-im6.q16`), empty when it is not installed.
inline std::string MagickCommand() {
  for (const char* c : {"magick", "convert-im6.q16", "convert-im6"}) {
    const std::string probe = std::string("command -v ") + c + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return c;
  }
  return {};
}

// The picture ImageMagick makes from `args` (its input and operators), written
// by it as a 16-bit RGB565 BMP and read back; the test fails when ImageMagick
// is missing or the file is not that format.
inline Picture Magick(const std::string& args) {
  Picture p;
  const std::string im = MagickCommand();
  EXPECT_FALSE(im.empty()) << "ImageMagick (the reference) is not installed";
  if (im.empty()) return p;
  const auto path = std::filesystem::temp_directory_path() /
                    ("handset_magick_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(&p)) + ".bmp");
  const std::string cmd =
      im + " " + args + " -alpha off -type TrueColor -define bmp:subtype=RGB565 BMP:" + path.string() + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  auto le = [&](std::size_t o, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | b[o + k];
    return v;
  };
  if (b.size() < 0x46 || b[0] != 'B' || b[1] != 'M' || le(28, 2) != 16 || le(30, 4) != 3 || le(54, 4) != 0xF800 ||
      le(58, 4) != 0x07E0 || le(62, 4) != 0x001F) {
    ADD_FAILURE() << "ImageMagick did not write a 16-bit RGB565 BMP: " << cmd;
    return p;
  }
  const std::uint32_t data = le(10, 4);
  const int w = static_cast<int>(le(18, 4)), h = static_cast<std::int32_t>(le(22, 4));
  const int rows = h < 0 ? -h : h;
  const std::size_t stride = (static_cast<std::size_t>(w) * 2 + 3) / 4 * 4;
  if (data + stride * rows > b.size()) {
    ADD_FAILURE() << "short BMP from " << cmd;
    return p;
  }
  p.w = w, p.h = rows;
  p.px.resize(static_cast<std::size_t>(w) * rows);
  for (int y = 0; y < rows; ++y) {
    const std::size_t row = data + stride * (h < 0 ? y : rows - 1 - y);  // bottom-up unless the height is negative
    for (int x = 0; x < w; ++x)
      p.px[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint16_t>(le(row + 2 * x, 2));
  }
  return p;
}

}  // namespace display_rig
