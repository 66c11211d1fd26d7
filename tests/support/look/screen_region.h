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
#include <vector>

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

// The pictures that tools/artwork/look_art.py draws at build time (the sources of the look's
// picture tables), by name (ind_sms_1, menu_background, ani_16 ...). `Art` gives ImageMagick
// operators that lay the picture with its top left at (x, y) over what is drawn before
// (magenta 0xF81F let through when `transparent`); `ArtPixel` is one pixel of it in RGB565.
std::string ArtIn(const std::string& build_dir, const std::string& name, int x, int y, bool transparent);
// The same with every pixel but the magenta ones painted in one colour (a picture drawn as an ink).
std::string ArtInkIn(const std::string& build_dir, const std::string& name, int x, int y, std::uint16_t ink);
std::uint16_t ArtPixelIn(const std::string& build_dir, const std::string& name, int x, int y);
// All its pixels, row by row (w x h), RGB565.
std::vector<std::uint16_t> ArtPixelsIn(const std::string& build_dir, const std::string& name, int* w, int* h);
// A 16-bit picture of a look table (w x h pixels, low byte first): its pixel (x, y), and whether
// screen 0 shows it with its top left at (x, y), magenta 0xF81F pixels left out of the comparison.
std::uint16_t PicturePixel(const std::uint8_t* bitmap, int w, int x, int y);
::testing::AssertionResult ShowsPicture(const std::uint8_t* bitmap, int w, int h, int x, int y);

// Screen 0 shows the drawn picture `name` with its top left at (x, y): every pixel of it but the
// magenta ones (or every one, when not `transparent`) is on the screen (the part inside the screen).
::testing::AssertionResult ShowsArtIn(const std::string& build_dir, const std::string& name, int x, int y,
                                      bool transparent);
#ifdef HANDSET_BINARY_DIR
inline ::testing::AssertionResult ShowsArt(const std::string& name, int x, int y, bool transparent = true) {
  return ShowsArtIn(HANDSET_BINARY_DIR, name, x, y, transparent);
}
inline std::string Art(const std::string& name, int x, int y, bool transparent = true) {
  return ArtIn(HANDSET_BINARY_DIR, name, x, y, transparent);
}
inline std::string ArtInk(const std::string& name, int x, int y, std::uint16_t ink) {
  return ArtInkIn(HANDSET_BINARY_DIR, name, x, y, ink);
}
inline std::vector<std::uint16_t> ArtPixels(const std::string& name, int* w, int* h) {
  return ArtPixelsIn(HANDSET_BINARY_DIR, name, w, h);
}
inline std::uint16_t ArtPixel(const std::string& name, int x, int y) {
  return ArtPixelIn(HANDSET_BINARY_DIR, name, x, y);
}
#endif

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
