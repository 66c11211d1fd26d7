// The glyph-box dump of the look's tests: which glyphs a drawing left in
// screen memory and where, so that layout tests compare glyph codes and
// positions instead of pixels. The glyphs are found in the pixels: each
// candidate code is drawn alone by the display driver (its glyph in the font of
// the size and style, black on white) and matched, box for box, against the
// screen; blank glyphs (a space) are never reported.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace look_rig {

struct GlyphBox {
  std::uint16_t code;
  int x, y;
  bool operator==(const GlyphBox&) const = default;
};

// Scans screen 0 (white where nothing was drawn) row of text by row of text,
// the rows starting at `line_tops`, for the glyphs of `candidates` in the font
// of size and style, left to right; a glyph found is reported and skipped.
std::vector<GlyphBox> FindGlyphs(std::uint8_t size, std::uint8_t style, const std::u16string& candidates,
                                 const std::vector<int>& line_tops);
// The same in a font of the display driver (0..27).
std::vector<GlyphBox> FindGlyphsInFont(std::uint8_t font, const std::u16string& candidates,
                                       const std::vector<int>& line_tops);
// The same for glyphs in the colour `ink` on `paper` (the screen's colour where no glyph is).
std::vector<GlyphBox> FindGlyphsInColours(std::uint8_t font, const std::u16string& candidates,
                                          const std::vector<int>& line_tops, std::uint16_t ink, std::uint16_t paper);
// The ink pixels (x, y from the glyph's top left) of a code's glyph in a font of the display driver,
// and its width (the advance to the next glyph).
struct GlyphInk {
  int width = 0;
  std::vector<std::pair<int, int>> ink;
};
GlyphInk InkOf(std::uint8_t font, std::uint16_t code);
// The boxes as text, "a@0,0 b@9,0 ..." (the code as its character when printable, else U+XXXX).
std::string Describe(const std::vector<GlyphBox>& boxes);

}  // namespace look_rig
