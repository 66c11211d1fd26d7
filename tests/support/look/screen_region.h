// Golden screenshots of the look's widgets: screen memory 0 written as a PNG
// (as the --screenshot writer writes the panel) is compared, on a crop, with
// a golden PNG that ImageMagick draws from the widgets' geometry and colours
// (`compare -metric AE`, tolerance 0: the count of differing pixels must be
// 0). The golden is drawn from the test's own drawing commands, never taken
// from the code's output. Both files stay in the build folder
// (look_NAME_actual.png, look_NAME_golden.png) for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace look_rig {

// The ImageMagick colour "#rrggbb" of an RGB565 value as the screenshot writes it (each field widened
// by repeating its high bits).
std::string Colour(std::uint16_t rgb565);
// An ImageMagick rectangle "-fill C -draw 'rectangle x0,y0 x1,y1'" of w x h pixels at (x, y).
std::string Rect(int x, int y, int w, int h, std::uint16_t rgb565);

// ImageMagick points that draw a line of text in a font of the display driver in one colour, its
// glyphs one after the other from (x, y) (each glyph's pixels as the font holds them); `width` gets
// the line's width.
std::string TextPoints(std::uint8_t font, const std::u16string& text, int x, int y, std::uint16_t ink,
                       int* width = nullptr);
// The width of that line.
int TextWidth(std::uint8_t font, const std::u16string& text);

// Screen 0 against the golden that ImageMagick draws with `draw` (operators over a 128 x 128 canvas
// of `back`), on the crop (x, y, w, h); the files go to folder `dir`.
::testing::AssertionResult RegionMatchesIn(const std::string& dir, const std::string& name, std::uint16_t back,
                                           const std::string& draw, int x, int y, int w, int h);
#ifdef HANDSET_BINARY_DIR
inline ::testing::AssertionResult RegionMatches(const std::string& name, std::uint16_t back, const std::string& draw,
                                                int x, int y, int w, int h) {
  return RegionMatchesIn(HANDSET_BINARY_DIR, name, back, draw, x, y, w, h);
}
#endif

}  // namespace look_rig
