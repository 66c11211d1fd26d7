// The golden screenshots' region compare (screen_region.h).
#include "screen_region.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/lcd.h"
#include "dsc0low.h"
#include "glyph_boxes.h"

namespace look_rig {

namespace {

// Returns the first name in the null-terminated list that the shell can find, so the order of the
// list is the order of preference. An empty string means that none was found, which the caller has
// to test for.
std::string Tool(const char* const* names) {
  for (const char* const* c = names; *c; ++c) {
    const std::string probe = std::string("command -v ") + *c + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return *c;
  }
  return {};
}

// Runs a command; its output (stdout and stderr) and exit status.
int Shell(const std::string& cmd, std::string* out) {
  out->clear();
  // Standard error is folded into the output because ImageMagick's compare prints its metric
  // there, not on standard output.
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) *out += buf;
  // This is the wait status from pclose, not the bare exit code; here it is only tested against
  // zero or printed.
  return pclose(p);
}

// Builds a parenthesised image operand, escaped for the shell. The +repage drops the offset that
// the crop leaves on the image, so two crops are compared as plain w x h pictures.
std::string Crop(const std::string& file, int x, int y, int w, int h) {
  return "\\( " + file + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
         std::to_string(y) + " +repage \\)";
}

}  // namespace

// Widens RGB565 to eight bits a channel by repeating each channel's top bits in its low ones, so
// full scale stays full: 31 becomes 0xFF and a red of 16 becomes 0x84. 0xF81F gives #FF00FF, the
// colour the art functions treat as transparent.
std::string Colour(std::uint16_t c) {
  const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", (r << 3 | r >> 2) & 0xFF, (g << 2 | g >> 4) & 0xFF,
                (b << 3 | b >> 2) & 0xFF);
  return s;
}

// ImageMagick's rectangle includes both corners, hence the minus one: x = 10 and w = 5 cover
// columns 10 to 14.
std::string Rect(int x, int y, int w, int h, std::uint16_t c) {
  return "-fill '" + Colour(c) + "' -draw 'rectangle " + std::to_string(x) + "," + std::to_string(y) + " " +
         std::to_string(x + w - 1) + "," + std::to_string(y + h - 1) + "'";
}

// Draws text as single points taken from the display driver's own glyphs, so no ImageMagick font
// is involved. Each glyph starts where the last one's advance ended: from x = 5, widths 6 and 7
// put the second glyph at 11 and set *width to 13. Text without ink, such as spaces, yields an
// empty string but still sets the width.
std::string TextPoints(std::uint8_t font, const std::u16string& text, int x, int y, std::uint16_t ink, int* width) {
  std::string points;
  int at = x;
  for (char16_t c : text) {
    const GlyphInk g = InkOf(font, c);
    for (const auto& [gx, gy] : g.ink) points += " point " + std::to_string(at + gx) + "," + std::to_string(y + gy);
    at += g.width;
  }
  if (width != nullptr) *width = at - x;
  return points.empty() ? std::string() : "-fill '" + Colour(ink) + "' -draw '" + points + "'";
}

int TextWidth(std::uint8_t font, const std::u16string& text) {
  int w = 0;
  for (char16_t c : text) w += InkOf(font, c).width;
  return w;
}

namespace {
std::string ArtDir(const std::string& build_dir) { return build_dir + "/firmware/MMI/look/generated/art"; }
}  // namespace

// The piece ends in -composite, so it is merged into the canvas at once and covers whatever
// earlier pieces of the draw string put there.
std::string ArtIn(const std::string& build_dir, const std::string& name, int x, int y, bool transparent) {
  return "\\( " + ArtDir(build_dir) + "/" + name + ".png" + (transparent ? " -transparent '#FF00FF'" : "") +
         " \\) -geometry +" + std::to_string(x) + "+" + std::to_string(y) + " -composite";
}

// Uses the art only as a shape: once the key colour is transparent, -colorize 100 turns every
// remaining pixel into the ink.
std::string ArtInkIn(const std::string& build_dir, const std::string& name, int x, int y, std::uint16_t ink) {
  return "\\( " + ArtDir(build_dir) + "/" + name + ".png -transparent '#FF00FF' -fill '" + Colour(ink) +
         "' -colorize 100 \\) -geometry +" + std::to_string(x) + "+" + std::to_string(y) + " -composite";
}

std::vector<std::uint16_t> ArtPixelsIn(const std::string& build_dir, const std::string& name, int* w, int* h) {
  std::vector<std::uint16_t> px;
  std::string err;
  const std::string file = ArtDir(build_dir) + "/" + name + ".png";
  *w = *h = 0;
  // A failed read is recorded without ending the test, so the caller carries on with the returned
  // vector.
  if (!board::read_png_rgb565(file, w, h, &px, &err)) ADD_FAILURE() << "cannot read " << file << ": " << err;
  return px;
}

std::uint16_t ArtPixelIn(const std::string& build_dir, const std::string& name, int x, int y) {
  int w = 0, h = 0;
  std::vector<std::uint16_t> px;
  std::string err;
  const std::string file = ArtDir(build_dir) + "/" + name + ".png";
  // The read has to come first, since w and h are zero until it fills them in.
  if (!board::read_png_rgb565(file, &w, &h, &px, &err) || x < 0 || y < 0 || x >= w || y >= h) {
    ADD_FAILURE() << "no pixel (" << x << ", " << y << ") in " << file << " " << err;
    return 0;
  }
  return px[static_cast<std::size_t>(y) * w + x];
}

// Pixels lie row by row without padding, two bytes each, low byte first: the bytes 0x1F 0xF8 read
// as 0xF81F. With w = 10, pixel (3, 2) starts at byte 46.
std::uint16_t PicturePixel(const std::uint8_t* bitmap, int w, int x, int y) {
  const std::size_t k = (static_cast<std::size_t>(y) * w + x) * 2;
  return static_cast<std::uint16_t>(bitmap[k] | bitmap[k + 1] << 8);
}

::testing::AssertionResult ShowsPicture(const std::uint8_t* bitmap, int w, int h, int x, int y) {
  int differ = 0;
  for (int py = 0; py < h; ++py)
    for (int qx = 0; qx < w; ++qx) {
      const std::uint16_t c = PicturePixel(bitmap, w, qx, py);
      const int sx = x + qx, sy = y + py;
      // Key-coloured pixels and those beyond the screen's edge are not compared, so a partly
      // visible picture is judged by its visible part.
      if (c == 0xF81F || sx < 0 || sy < 0 || sx >= LCD_WIDTH || sy >= LCD_HEIGHT) continue;
      differ += vScreenMem[0][sy * LCD_WIDTH + sx] != c;
    }
  if (differ != 0)
    return ::testing::AssertionFailure() << differ << " pixels of the " << w << " x " << h << " picture at (" << x
                                         << ", " << y << ") differ on the screen";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsArtIn(const std::string& build_dir, const std::string& name, int x, int y,
                                      bool transparent) {
  int w = 0, h = 0;
  std::vector<std::uint16_t> px;
  std::string err;
  const std::string file = ArtDir(build_dir) + "/" + name + ".png";
  if (!board::read_png_rgb565(file, &w, &h, &px, &err))
    return ::testing::AssertionFailure() << "cannot read " << file << ": " << err;
  int differ = 0, first_x = -1, first_y = -1;
  for (int py = 0; py < h; ++py)
    for (int qx = 0; qx < w; ++qx) {
      const std::uint16_t c = px[static_cast<std::size_t>(py) * w + qx];
      const int sx = x + qx, sy = y + py;
      // Unlike ShowsPicture, the key colour is skipped only on request; otherwise it must be on
      // the screen like any other colour.
      if ((transparent && c == 0xF81F) || sx < 0 || sy < 0 || sx >= LCD_WIDTH || sy >= LCD_HEIGHT) continue;
      // The count rises only on a mismatch, and the old value is zero just once, which keeps the
      // first differing position in row order.
      if (vScreenMem[0][sy * LCD_WIDTH + sx] != c && differ++ == 0) first_x = sx, first_y = sy;
    }
  if (differ != 0)
    return ::testing::AssertionFailure() << differ << " pixels of " << name << " at (" << x << ", " << y
                                         << ") differ on the screen, the first at (" << first_x << ", " << first_y
                                         << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RegionMatchesIn(const std::string& dir, const std::string& name, std::uint16_t back,
                                           const std::string& draw, int x, int y, int w, int h) {
  static const char* const kConvert[] = {"convert-im6.q16", "convert-im6", "convert", nullptr};
  static const char* const kCompare[] = {"compare-im6.q16", "compare-im6", "compare", nullptr};
  const std::string convert = Tool(kConvert), compare = Tool(kCompare);
  if (convert.empty() || compare.empty())
    return ::testing::AssertionFailure() << "ImageMagick (the golden pictures' renderer) is not installed";
  const std::string base = dir + "/look_" + name;
  // Both pictures stay in the directory after the compare, so a failure can be looked at.
  const std::string actual = base + "_actual.png", golden = base + "_golden.png";
  std::string err, out;
  if (!board::write_png_rgb565(actual, LCD_WIDTH, LCD_HEIGHT, vScreenMem[0], &err))
    return ::testing::AssertionFailure() << "cannot write " << actual << ": " << err;
  // Smoothing is switched off before the draw pieces, so shapes have hard edges and can match the
  // screen exactly.
  const std::string make =
      convert + " -size 128x128 xc:'" + Colour(back) + "' +antialias " + draw + " -depth 8 PNG24:" + golden;
  if (Shell(make, &out) != 0) return ::testing::AssertionFailure() << make << ": " << out;
  // The AE metric is the number of differing pixels; null: discards the difference picture.
  const std::string cmp =
      compare + " -metric AE " + Crop(actual, x, y, w, h) + " " + Crop(golden, x, y, w, h) + " null:";
  const int status = Shell(cmp, &out);
  // The verdict rests on the printed count, not the status, because compare also exits non-zero
  // when the pictures merely differ. Empty output or anything but digits is taken as a failed
  // command.
  if (out.empty() || out.find_first_not_of("0123456789\n") != std::string::npos)
    return ::testing::AssertionFailure() << cmp << " (status " << status << "): " << out;
  if (std::atol(out.c_str()) != 0)
    return ::testing::AssertionFailure() << out.substr(0, out.find('\n')) << " pixels of " << name << " in (" << x
                                         << ", " << y << ", " << w << ", " << h << ") differ: compare " << actual
                                         << " with " << golden;
  return ::testing::AssertionSuccess();
}

}  // namespace look_rig
