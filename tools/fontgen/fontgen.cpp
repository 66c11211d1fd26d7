// fontgen: writes the handset's glyph fonts as C++ tables.
//
//   fontgen CONSOLEFONTS_DIR UNIFONT_HEX OUT_FONTS_CPP OUT_DINFONT_CPP   (- skips an output)
//
// Sources: the Terminus and VGA console fonts (PSF, gzip-compressed) for the
// Latin, Greek and Cyrillic sizes, GNU Unifont (.hex) for every other script
// and every code the console fonts lack, scaled to the line height. Glyphs are
// proportional: blank columns are trimmed and one column of spacing kept.
// Styles: 0 regular, 1 bold (the bold console font, else the regular one
// emboldened), 2 slanted. Output layout: one width byte, then bands of 8 rows,
// each band one byte per column (bit k = row 8b + k); 2-bit glyphs two bytes
// per column (core plane, then core plus edge).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Bitmap {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // w*h, 0/1
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && px[y * w + x]; }
};

using Font = std::map<std::uint32_t, Bitmap>;

std::vector<std::uint8_t> read_gz(const std::string& path) {
  std::vector<std::uint8_t> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  std::uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return out;
}

std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// PSF1 and PSF2 with their Unicode tables.
Font read_psf(const std::string& path) {
  Font font;
  auto d = read_gz(path);
  if (d.size() < 4) return font;
  std::size_t count, charsize, height, width, glyphs_at, table_at;
  bool unicode;
  bool psf2 = d.size() >= 32 && le32(d.data()) == 0x864ab572;
  if (psf2) {
    std::size_t hs = le32(&d[8]);
    unicode = le32(&d[12]) & 1;
    count = le32(&d[16]);
    charsize = le32(&d[20]);
    height = le32(&d[24]);
    width = le32(&d[28]);
    glyphs_at = hs;
  } else if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = (d[2] & 1) ? 512 : 256;
    unicode = d[2] & 2;
    charsize = height = d[3];
    width = 8;
    glyphs_at = 4;
  } else {
    return font;
  }
  table_at = glyphs_at + count * charsize;
  if (width == 0 || height == 0 || charsize < height * ((width + 7) / 8) || table_at > d.size()) return font;
  auto glyph = [&](std::size_t i) {
    Bitmap b;
    b.w = static_cast<int>(width);
    b.h = static_cast<int>(height);
    b.px.assign(b.w * b.h, 0);
    std::size_t row = (width + 7) / 8;
    for (std::size_t y = 0; y < height; ++y)
      for (std::size_t x = 0; x < width; ++x)
        b.px[y * width + x] = (d[glyphs_at + i * charsize + y * row + x / 8] >> (7 - x % 8)) & 1;
    return b;
  };
  if (!unicode) {
    for (std::size_t i = 0; i < count; ++i) font[i] = glyph(i);
    return font;
  }
  std::size_t p = table_at;
  for (std::size_t i = 0; i < count && p < d.size(); ++i) {
    bool seq = false;
    while (p < d.size()) {
      std::uint32_t cp;
      if (psf2) {
        std::uint8_t c = d[p];
        if (c == 0xFF) {
          ++p;
          break;
        }
        if (c == 0xFE) {
          seq = true;
          ++p;
          continue;
        }
        int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && p + k < d.size(); ++k) cp = cp << 6 | (d[p + k] & 0x3F);
        p += n;
      } else {
        if (p + 1 >= d.size()) break;
        std::uint16_t v = static_cast<std::uint16_t>(d[p] | d[p + 1] << 8);
        p += 2;
        if (v == 0xFFFF) break;
        if (v == 0xFFFE) {
          seq = true;
          continue;
        }
        cp = v;
      }
      if (!seq && !font.count(cp)) font[cp] = glyph(i);
    }
  }
  return font;
}

Font read_hex(const std::string& path) {
  Font font;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::uint32_t cp = std::stoul(line.substr(0, colon), nullptr, 16);
    if (cp > 0xFFFF) continue;
    std::string hex = line.substr(colon + 1);
    int w = hex.size() == 32 ? 8 : hex.size() == 64 ? 16 : 0;
    if (!w) continue;
    Bitmap b;
    b.w = w;
    b.h = 16;
    b.px.assign(w * 16, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < w; ++x) {
        int nib = std::stoi(hex.substr((y * w + x) / 4, 1), nullptr, 16);
        b.px[y * w + x] = (nib >> (3 - x % 4)) & 1;
      }
    font[cp] = b;
  }
  return font;
}

Bitmap scale_to(const Bitmap& s, int h) {
  // Unifont's 16 rows: down-scaled below 16, doubled from 32, centred between.
  int factor_num = h < 16 ? h : (h >= 32 ? 32 : 16), factor_den = 16;
  Bitmap b;
  b.h = h;
  b.w = std::max(1, s.w * factor_num / factor_den);
  int rows = s.h * factor_num / factor_den, top = (h - rows) / 2;
  b.px.assign(b.w * b.h, 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < b.w; ++x)
      b.px[(top + y) * b.w + x] = s.at(x * factor_den / factor_num, y * factor_den / factor_num);
  return b;
}

Bitmap fit_height(const Bitmap& s, int h) {
  if (s.h == h) return s;
  Bitmap b;
  b.w = s.w;
  b.h = h;
  b.px.assign(b.w * h, 0);
  int top = (h - s.h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < s.w; ++x) b.px[y * b.w + x] = s.at(x, y - top);
  return b;
}

Bitmap embolden(const Bitmap& s) {
  Bitmap b = s;
  b.w = s.w + 1;
  b.px.assign(b.w * b.h, 0);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < b.w; ++x) b.px[y * b.w + x] = s.at(x, y) || s.at(x - 1, y);
  return b;
}

Bitmap slant(const Bitmap& s) {
  int maxs = std::max(1, s.h / 6);
  Bitmap b = s;
  b.w = s.w + maxs;
  b.px.assign(b.w * b.h, 0);
  for (int y = 0; y < s.h; ++y) {
    int sh = (s.h - 1 - y) * maxs / s.h;
    for (int x = 0; x < s.w; ++x) b.px[y * b.w + x + sh] = s.at(x, y);
  }
  return b;
}

struct Glyph {
  int width;
  std::vector<std::uint8_t> bytes;
};

// Trim blank columns (keeping one of spacing); a blank glyph keeps half its cell.
Bitmap trim(const Bitmap& s, bool spacing_mark) {
  int lo = s.w, hi = -1;
  for (int x = 0; x < s.w; ++x)
    for (int y = 0; y < s.h; ++y)
      if (s.at(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
  Bitmap b;
  b.h = s.h;
  if (hi < 0) {
    b.w = std::max(2, s.w / 2);
    b.px.assign(b.w * b.h, 0);
    return b;
  }
  // Marks keep their whole cell and no spacing column: the cell's right end is
  // where the base's glyph (with its spacing column) ends, and the combined
  // glyph sets marks against the base's right edge.
  if (spacing_mark) lo = 0, hi = s.w - 1;
  b.w = hi - lo + (spacing_mark ? 1 : 2);
  b.px.assign(b.w * b.h, 0);
  for (int y = 0; y < s.h; ++y)
    for (int x = lo; x <= hi; ++x) b.px[y * b.w + x - lo] = s.at(x, y);
  return b;
}

Glyph encode(const Bitmap& b, const Bitmap* edge) {
  Glyph g;
  g.width = std::min(b.w, 127);
  int bands = (b.h + 7) / 8;
  g.bytes.push_back(static_cast<std::uint8_t>(g.width));
  for (int band = 0; band < bands; ++band)
    for (int x = 0; x < g.width; ++x) {
      std::uint8_t v = 0, e = 0;
      for (int k = 0; k < 8; ++k) {
        if (b.at(x, band * 8 + k)) v |= 1 << k;
        if (edge && edge->at(x, band * 8 + k)) e |= 1 << k;
      }
      g.bytes.push_back(v);
      if (edge) g.bytes.push_back(static_cast<std::uint8_t>(e | v));
    }
  return g;
}

bool thai_mark(std::uint32_t c) { return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E); }

struct Sources {
  Font unifont;
  std::map<std::string, Font> psf;
  std::string dir;
  const Font* get(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = psf.find(name);
    if (it == psf.end()) it = psf.emplace(name, read_psf(dir + "/" + name + ".psf.gz")).first;
    return it->second.empty() ? nullptr : &it->second;
  }
};

struct SizeSpec {
  int height;
  std::string regular, bold;  // console font names ("" none)
};

const SizeSpec kSizes[14] = {
    {8, "Uni1-VGA8", ""},
    {12, "Uni2-Terminus12x6", ""},
    {14, "Uni2-Terminus14", "Uni2-TerminusBold14"},
    {16, "Uni2-Terminus16", "Uni2-TerminusBold16"},
    {18, "Uni2-Terminus18x10", "Uni2-TerminusBold18x10"},
    {20, "Uni2-Terminus20x10", "Uni2-TerminusBold20x10"},
    {24, "Uni2-Terminus24x12", ""},
    {28, "", ""},
    {32, "", ""},
    {32, "Uni2-Terminus32x16", ""},
    {26, "", ""},
    {22, "Uni2-Terminus22x11", ""},
    {30, "Uni2-Terminus28x14", ""},
    {42, "Uni2-Terminus32x16", ""},
};

// Where the glyph of a private code is taken from.
std::uint32_t private_source(std::uint32_t c) {
  if (c >= 0xE810 && c <= 0xE81F) return 0x2460 + (c - 0xE810);  // circled numbers
  if (c >= 0xE820 && c <= 0xE82F) return 0x2776 + (c - 0xE820);  // negative circled numbers
  if (c >= 0xE8E0 && c <= 0xE8EF) return 0x2190 + (c - 0xE8E0);  // arrows
  if (c >= 0xE970 && c <= 0xE97F) return 0x25A0 + (c - 0xE970);  // geometric shapes
  return c;
}

// ---- Thai presentation forms (U+F000-U+F05F) ----------------------------------------
// Built from Unifont's Thai glyphs (8 x 16 cells, marks drawn where they sit
// over or under a consonant): an above vowel with a tone stacked over it, a
// tone with the NIKHAHIT of SARA AM, the marks shifted left (for consonants
// with a tall right stroke), consonants without their lower tail, and
// consonants joined with a below vowel.
constexpr std::uint32_t kAboveVowels[5] = {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37};
constexpr std::uint32_t kShiftable[13] = {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E47, 0x0E48,
                                          0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D, 0x0E4E};
constexpr int kThaiShift = 2;  // columns the shifted marks move left

Bitmap thai_or(const Bitmap& a, const Bitmap& b) {
  Bitmap r = a;
  r.w = std::max(a.w, b.w);
  r.px.assign(r.w * r.h, 0);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) r.px[y * r.w + x] = a.at(x, y) || b.at(x, y);
  return r;
}

// A mark moved up so that its lowest row ends above `under`'s top row.
Bitmap thai_over(const Bitmap& mark, const Bitmap& under) {
  int mark_bottom = -1, under_top = under.h;
  for (int y = 0; y < mark.h; ++y)
    for (int x = 0; x < mark.w; ++x)
      if (mark.at(x, y)) mark_bottom = std::max(mark_bottom, y);
  for (int y = under.h - 1; y >= 0; --y)
    for (int x = 0; x < under.w; ++x)
      if (under.at(x, y)) under_top = std::min(under_top, y);
  const int up = std::max(0, mark_bottom - (under_top - 1));
  Bitmap r = mark;
  r.px.assign(r.w * r.h, 0);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) r.px[y * r.w + x] = mark.at(x, y + up);
  return r;
}

Bitmap thai_down(const Bitmap& s, int rows) {
  Bitmap r = s;
  r.px.assign(r.w * r.h, 0);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) r.px[y * r.w + x] = s.at(x, y - rows);
  return r;
}

// Moved left by kThaiShift columns, or less when the mark would leave its cell.
Bitmap thai_shift_left(const Bitmap& s) {
  int first = s.w;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      if (s.at(x, y)) first = std::min(first, x);
  const int by = std::min(kThaiShift, first);
  Bitmap r = s;
  r.px.assign(r.w * r.h, 0);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) r.px[y * r.w + x] = s.at(x + by, y);
  return r;
}

Bitmap thai_cut_bottom(const Bitmap& s, int from_row) {
  Bitmap r = s;
  for (int y = from_row; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) r.px[y * r.w + x] = 0;
  return r;
}

// The consonant's own rows end before the vowel below it: the rows from the
// vowel's top are cleared, then the vowel set under the consonant's right side.
Bitmap thai_join_below(const Bitmap& cons, const Bitmap& vowel) {
  int top = vowel.h;
  for (int y = 0; y < vowel.h; ++y)
    for (int x = 0; x < vowel.w; ++x)
      if (vowel.at(x, y)) top = std::min(top, y);
  return thai_or(thai_cut_bottom(cons, top), vowel);
}

// The 16-row source of a presentation form; none for the codes without a glyph.
std::optional<Bitmap> thai_form(const Font& u, std::uint32_t c) {
  auto g = [&](std::uint32_t k) { return u.count(k) ? u.at(k) : Bitmap{}; };
  // The NIKHAHIT of SARA AM sits at the height of an above vowel under the tone.
  auto stacked = [&](std::uint32_t vowel, std::uint32_t tone) {
    const Bitmap v = vowel == 0x0E4D ? thai_down(g(vowel), 2) : g(vowel);
    return thai_or(v, thai_over(g(tone), v));
  };
  if (!u.count(0x0E01)) return std::nullopt;
  if (c >= 0xF000 && c <= 0xF013) return stacked(kAboveVowels[(c - 0xF000) / 4], 0x0E48 + (c - 0xF000) % 4);
  if (c >= 0xF014 && c <= 0xF017) return stacked(0x0E4D, 0x0E48 + (c - 0xF014));
  if (c == 0xF018) return stacked(0x0E34, 0x0E4C);
  if (c >= 0xF020 && c <= 0xF02C) return thai_shift_left(g(kShiftable[c - 0xF020]));
  if (c >= 0xF02D && c <= 0xF040)
    return thai_shift_left(stacked(kAboveVowels[(c - 0xF02D) / 4], 0x0E48 + (c - 0xF02D) % 4));
  if (c >= 0xF041 && c <= 0xF044) return thai_shift_left(stacked(0x0E4D, 0x0E48 + (c - 0xF041)));
  if (c == 0xF045) return thai_shift_left(stacked(0x0E34, 0x0E4C));
  if (c == 0xF050) return thai_cut_bottom(g(0x0E0D), 14);
  if (c == 0xF051) return thai_cut_bottom(g(0x0E10), 14);
  const std::uint32_t below[3] = {0x0E38, 0x0E39, 0x0E3A};
  for (int k = 0; k < 3; ++k) {
    if (c == 0xF052 + 4u * k) return thai_join_below(g(0x0E0E), g(below[k]));
    if (c == 0xF053 + 4u * k) return thai_join_below(g(0x0E0F), g(below[k]));
  }
  return std::nullopt;
}

bool thai_form_is_mark(std::uint32_t c) { return c >= 0xF000 && c <= 0xF045; }

std::optional<Bitmap> source_glyph(Sources& src, int size, int style, std::uint32_t code) {
  const SizeSpec& s = kSizes[size];
  if (code >= 0xF000 && code <= 0xF05F) {
    auto form = thai_form(src.unifont, code);
    if (!form) return form;
    Bitmap b = scale_to(*form, s.height);
    if (style == 1) b = embolden(b);
    if (style == 2) b = slant(b);
    return trim(b, thai_form_is_mark(code));
  }
  std::uint32_t c = private_source(code);
  std::optional<Bitmap> b;
  const Font* bold = style == 1 ? src.get(s.bold) : nullptr;
  const Font* reg = src.get(s.regular);
  if (bold && bold->count(c)) {
    b = fit_height(bold->at(c), s.height);
  } else if (reg && reg->count(c) && reg->at(c).h <= s.height) {
    b = fit_height(reg->at(c), s.height);
    if (style == 1) b = embolden(*b);
  } else if (src.unifont.count(c)) {
    b = scale_to(src.unifont.at(c), s.height);
    if (style == 1) b = embolden(*b);
  }
  if (!b) return b;
  if (style == 2) b = slant(*b);
  return trim(*b, thai_mark(c));
}

struct Range {
  std::uint32_t first, last;
  int bpp = 1;
};

std::vector<Range> ranges_for(int size, int style) {
  const std::vector<Range> common = {{0x20, 0x7F},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x180, 0x23F},
                                     {0x374, 0x3F5},   {0x400, 0x47F},   {0x480, 0x4FF},   {0xE00, 0xE5F},
                                     {0xF000, 0xF05F}, {0x1E00, 0x1E7F}, {0x1E80, 0x1EFF}, {0x20AC, 0x20AC},
                                     {0x2026, 0x2026}};
  std::vector<Range> r;
  switch (size) {
    case 0:
      if (style == 0) r = {{0x00, 0xFF}};
      break;
    case 1:
    case 2:
    case 3:
    case 5:
      for (auto x : common)
        if (style != 2 || (x.first != 0xE00 && x.first != 0xF000)) r.push_back(x);
      if (size == 3 && style <= 1) {
        r.push_back({0xE810, 0xE81F, 2});
        r.push_back({0xE820, 0xE82F, 2});
        r.push_back({0xE8E0, 0xE8EF, 2});
      }
      if (size == 3 && style == 0) r.push_back({0xE970, 0xE97F});
      break;
    case 4:
      if (style == 0)
        r = {{0x20, 0x7F},   {0xA0, 0xFF},   {0x100, 0x17F},   {0x180, 0x23F},  {0x374, 0x3F5},
             {0x400, 0x47F}, {0x480, 0x4FF}, {0x1E00, 0x1E7F}, {0x1E80, 0x1EFF}};
      break;
    case 6:
      if (style == 0) r = {{0x20, 0x7F}};
      break;
    case 9:
    case 11:
    case 12:
    case 13:
      if (style == 0) r = {{0x20, 0x5F}};
      break;
    default:
      break;
  }
  return r;
}

void bytes_out(std::ostream& o, const std::vector<std::uint8_t>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    o << (i % 24 ? " " : "\n    ") << static_cast<unsigned>(v[i]) << ",";
  }
}

// Column-byte cells of the fixed-cell fonts: `cols` columns of `rows` rows,
// upper band first (8 x 16: eight column bytes for the upper half, eight for the lower).
std::vector<std::uint8_t> cell(const Font& f, std::uint32_t c, int cols, int rows) {
  std::vector<std::uint8_t> out;
  const Bitmap* b = f.count(c) ? &f.at(c) : (f.count('?') ? &f.at('?') : nullptr);
  for (int band = 0; band < (rows + 7) / 8; ++band)
    for (int x = 0; x < cols; ++x) {
      std::uint8_t v = 0;
      for (int k = 0; k < 8 && band * 8 + k < rows; ++k)
        if (b && b->at(x, band * 8 + k)) v |= 1 << k;
      out.push_back(v);
    }
  return out;
}

// GSM 03.38 default alphabet as Unicode, then the display folding of the
// extension characters (0x80..0x88).
const std::uint16_t kGsm[137] = {
    '@',   0xA3, '$',   0xA5,  0xE8,  0xE9,  0xF9,  0xEC,  0xF2,  0xC7,  '\n',  0xD8, 0xF8, '\r', 0xC5, 0xE5,
    0x394, '_',  0x3A6, 0x393, 0x39B, 0x3A9, 0x3A0, 0x3A8, 0x3A3, 0x398, 0x39E, '?',  0xC6, 0xE6, 0xDF, 0xC9,
    ' ',   '!',  '"',   '#',   0xA4,  '%',   '&',   '\'',  '(',   ')',   '*',   '+',  ',',  '-',  '.',  '/',
    '0',   '1',  '2',   '3',   '4',   '5',   '6',   '7',   '8',   '9',   ':',   ';',  '<',  '=',  '>',  '?',
    0xA1,  'A',  'B',   'C',   'D',   'E',   'F',   'G',   'H',   'I',   'J',   'K',  'L',  'M',  'N',  'O',
    'P',   'Q',  'R',   'S',   'T',   'U',   'V',   'W',   'X',   'Y',   'Z',   0xC4, 0xD6, 0xD1, 0xDC, 0xA7,
    0xBF,  'a',  'b',   'c',   'd',   'e',   'f',   'g',   'h',   'i',   'j',   'k',  'l',  'm',  'n',  'o',
    'p',   'q',  'r',   's',   't',   'u',   'v',   'w',   'x',   'y',   'z',   0xE4, 0xF6, 0xF1, 0xFC, 0xE0,
    '@',   '~',  '[',   '\\',  ']',   '^',   '{',   '|',   '}'};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: fontgen CONSOLEFONTS_DIR UNIFONT_HEX OUT_FONTS_CPP OUT_DINFONT_CPP\n");
    return 2;
  }
  Sources src;
  src.dir = argv[1];
  src.unifont = read_hex(argv[2]);
  if (src.unifont.empty() || !src.get("Uni2-Terminus16") || !src.get("Uni1-VGA8")) {
    std::fprintf(stderr, "fontgen: fonts not found (Debian packages unifont and console-setup-linux)\n");
    return 1;
  }
  std::ostringstream o;
  o << "// Generated by tools/fontgen from the Terminus and VGA console fonts and GNU Unifont.\n"
       "#include \"dsc0low.h\"\n\nnamespace {\n";
  std::string table[14][4];
  for (int size = 0; size < 14; ++size)
    for (int style = 0; style < 4; ++style) {
      auto ranges = style < 3 ? ranges_for(size, style) : std::vector<Range>{};
      if (ranges.empty()) {
        table[size][style] = "nullptr";
        continue;
      }
      std::string list = "r_" + std::to_string(size) + "_" + std::to_string(style);
      std::ostringstream entries;
      for (std::size_t ri = 0; ri < ranges.size(); ++ri) {
        const Range& r = ranges[ri];
        std::string id = std::to_string(size) + "_" + std::to_string(style) + "_" + std::to_string(ri);
        std::vector<std::uint8_t> bytes;
        std::vector<unsigned> offsets;
        for (std::uint32_t c = r.first; c <= r.last; ++c) {
          auto b = source_glyph(src, size, style, c);
          if (!b || (size == 0 && c < 0x20)) {
            offsets.push_back(0xFFFF);
            continue;
          }
          Bitmap edge;
          if (r.bpp == 2) edge = embolden(*b), edge.w = b->w;  // the light edge right of each stroke
          Glyph g = encode(*b, r.bpp == 2 ? &edge : nullptr);
          offsets.push_back(static_cast<unsigned>(bytes.size()));
          bytes.insert(bytes.end(), g.bytes.begin(), g.bytes.end());
        }
        if (bytes.size() >= 0xFFFF) {
          std::fprintf(stderr, "fontgen: range %s too large\n", id.c_str());
          return 1;
        }
        o << "const u8 g_" << id << "[] = {";
        bytes_out(o, bytes);
        o << "};\nconst u16 o_" << id << "[] = {";
        for (std::size_t i = 0; i < offsets.size(); ++i) o << (i % 16 ? " " : "\n    ") << offsets[i] << ",";
        o << "};\n";
        entries << "    {0x" << std::hex << r.first << ", 0x" << r.last << std::dec << ", g_" << id << ", o_" << id
                << ", " << r.bpp << ", " << (style == 1 ? 1 : 0) << "},\n";
      }
      o << "const kreFontIndex_t " << list << "[] = {\n" << entries.str() << "    {0, 0, nullptr, nullptr, 0, 0}};\n";
      table[size][style] = list;
    }
  // Fixed-cell fonts of the area model.
  const Font& vga8 = *src.get("Uni1-VGA8");
  const Font& t16 = *src.get("Uni2-Terminus16");
  std::vector<std::uint8_t> gsm, ascii, f816, icons;
  for (int i = 0; i < 137; ++i) {
    auto c = cell(vga8, kGsm[i], 7, 8);
    gsm.insert(gsm.end(), c.begin(), c.end());
    auto d = cell(t16, kGsm[i], 8, 16);
    f816.insert(f816.end(), d.begin(), d.end());
  }
  for (int i = 0; i < 129; ++i) {
    auto c = cell(vga8, i < 128 ? static_cast<std::uint32_t>(i) : 0xA3, 7, 8);
    ascii.insert(ascii.end(), c.begin(), c.end());
  }
  for (int i = 0; i < 30; ++i) {
    Bitmap b = scale_to(src.unifont.count(0x2600 + i) ? src.unifont.at(0x2600 + i) : src.unifont.at('?'), 8);
    Font one{{0u, b}};
    auto c = cell(one, 0, 7, 8);
    icons.insert(icons.end(), c.begin(), c.end() - 0);
  }
  o << "const u8 BMP_GSM0[] = {";
  bytes_out(o, gsm);
  o << "};\nconst u8 BMP_ASCII[] = {";
  bytes_out(o, ascii);
  o << "};\nconst u8 BMP_FONT8X16[] = {";
  bytes_out(o, f816);
  o << "};\nconst u8 BMP_ICON8x7[] = {";
  bytes_out(o, icons);
  o << "};\n}  // namespace\n\n";
  o << "const kreFontIndex_t* const kreFontTable[DSC_NB_FONT_SIZE][DSC_NB_FONT_STYLE] = {\n";
  for (int size = 0; size < 14; ++size) {
    o << "    {";
    for (int style = 0; style < 4; ++style) o << (style ? ", " : "") << table[size][style];
    o << "},\n";
  }
  o << "};\n\nconst FontDescriptor GSM0_Font = {BMP_GSM0, 0, 1, 7};\n"
       "const FontDescriptor ASCII_Font = {BMP_ASCII, 0, 3, 7};\n"
       "const FontDescriptor FONT_8X16 = {BMP_FONT8X16, 0, 3, 16};\n"
       "const GraphicDescriptor Icon8x7 = {0, BMP_ICON8x7};\n";
  if (std::string(argv[3]) != "-") std::ofstream(argv[3]) << o.str();

  // The error handler's hexadecimal digits, 8 x 16.
  std::ostringstream d;
  d << "// Generated by tools/fontgen from the Terminus console font.\n#include \"din3def.h\"\n\n"
       "const u8 dinFont[16][16] = {\n";
  for (char c : std::string("0123456789ABCDEF")) {
    auto cellb = cell(t16, static_cast<std::uint32_t>(c), 8, 16);
    d << "    {";
    for (std::size_t i = 0; i < cellb.size(); ++i) d << (i ? ", " : "") << static_cast<unsigned>(cellb[i]);
    d << "},\n";
  }
  d << "};\n";
  if (std::string(argv[4]) != "-") std::ofstream(argv[4]) << d.str();
  return 0;
}
