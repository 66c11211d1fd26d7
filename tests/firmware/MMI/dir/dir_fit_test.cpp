// A name fitted to a line's 121 pixels: kept whole when it fits, else cut and ended by "...", the
// cut never inside a Thai cell (the cells of the peer libthai), the result within the width.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Unicode.h"
#include "dir.h"
#include "dsc0low.h"

namespace {

// Measuring and cutting share this font; with different ones the width checks below would compare
// unrelated pixel counts.
constexpr u8 kListFont = 7;

// The length handed over is in octets, so a Thai letter adds three to it.
u16 Width(const std::string& s) {
  return CountImagLength(reinterpret_cast<const u8*>(s.data()), static_cast<u16>(s.size()), kListFont);
}
// The cut is made in place on a private copy, so the caller's text stays available for comparison.
// The count kept is in characters and excludes the dots.
std::string Fit(const std::string& s, u16 width, u16* kept) {
  std::vector<u8> buf(s.begin(), s.end());
  // One zero octet more than the text, because the result is read back as a terminated string.
  buf.resize(s.size() + 1, 0);
  *kept = CountImagLimitPhb(buf.data(), width, kListFont);
  return reinterpret_cast<const char*>(buf.data());
}

TEST(DirFitName, ShortNamesStayLongOnesEndInDots) {
  u16 kept = 0;
  EXPECT_EQ(Fit("Anna", 121, &kept), "Anna");
  EXPECT_EQ(kept, 4);
  const std::string long_name = "Maximilian Alexander Bartholomew";
  ASSERT_GE(Width(long_name), 121) << "the name is wider than a line";
  const std::string fitted = Fit(long_name, 121, &kept);
  // At least one character beside the dots; it also keeps the subtraction in the next check from
  // wrapping below zero.
  ASSERT_GE(fitted.size(), 4u);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  EXPECT_EQ(long_name.compare(0, kept, fitted, 0, kept), 0) << "a prefix of the name";
  // Characters and octets are the same number here only because the name is ASCII.
  EXPECT_EQ(fitted.size(), kept + 3u);
  EXPECT_LE(Width(fitted), 121);
  // One more character would not have fitted.
  EXPECT_GT(Width(long_name.substr(0, kept + 1) + "..."), 121);
}

// Thai names over many widths: the kept part ends on a cell boundary of the peer's cells.
TEST(DirFitName, NeverSplitsAThaiCell) {
  // Declared by hand to match libthai's own cell type: dlsym returns an untyped address, so the
  // compiler cannot check this layout or the signature below.
  struct thcell_t {
    unsigned char base, hilo, top;
  };
  using next_cell_t = std::size_t (*)(const unsigned char*, std::size_t, thcell_t*, int);
  void* lib = dlopen("libthai.so.0", RTLD_NOW);
  ASSERT_NE(lib, nullptr) << "libthai (the peer) is missing: " << dlerror();
  const auto next_cell = reinterpret_cast<next_cell_t>(dlsym(lib, "th_next_cell"));
  ASSERT_NE(next_cell, nullptr);
  const std::u16string names[] = {
      u"\u0e17\u0e35\u0e48\u0e19\u0e49\u0e33\u0e01\u0e34\u0e19\u0e02\u0e49\u0e32\u0e27\u0e1b\u0e39\u0e48\u0e17\u0e35"
      u"\u0e48\u0e19\u0e49\u0e33\u0e28\u0e31\u0e01\u0e14\u0e34\u0e4c",
      u"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e1b\u0e35\u0e49\u0e0d\u0e35\u0e48\u0e1b\u0e38\u0e48\u0e19\u0e40\u0e01"
      u"\u0e47\u0e1a\u0e1e\u0e35\u0e48\u0e19\u0e49\u0e2d\u0e07\u0e01\u0e35\u0e49",
  };
  int cut = 0;
  for (const auto& once : names) {
    const std::u16string w = once + once;  // wider than a line
    // Cell boundaries as character offsets. The first name opens with a consonant, a vowel and a
    // tone mark in one cell, so 0 and 3 are allowed cuts but 1 and 2 are not.
    std::set<std::size_t> bounds{0};
    std::vector<unsigned char> tis;
    // Unicode's Thai block maps to TIS-620 by a fixed offset, U+0E17 to 0xB7. One octet per
    // character keeps these offsets comparable with the kept count.
    for (char16_t c : w) tis.push_back(static_cast<unsigned char>(c - 0x0E00 + 0xA0));
    for (std::size_t i = 0; i < tis.size();) {
      thcell_t cell{};
      const std::size_t len = next_cell(tis.data() + i, tis.size() - i, &cell, 0);
      // A zero length would leave the loop running forever.
      ASSERT_GT(len, 0u);
      i += len;
      bounds.insert(i);
    }
    std::vector<UCS2> units(w.begin(), w.end());
    // The doubled names have 56 and 60 characters, at three octets each 168 and 180.
    u8 utf8[256] = {};
    const u16 bytes = UCS2toUTF8byLen(units.data(), static_cast<u16>(units.size()), utf8, sizeof utf8 - 1);
    const std::string name(reinterpret_cast<const char*>(utf8), bytes);
    ASSERT_GE(Width(name), 121) << "the name is wider than a line";
    for (u16 width = 20; width <= 121; ++width) {
      u16 kept = 0;
      const std::string fitted = Fit(name, width, &kept);
      EXPECT_TRUE(bounds.count(kept)) << "width " << width << " kept " << kept << " characters";
      EXPECT_LE(Width(fitted), width) << width;
      EXPECT_EQ(fitted.substr(fitted.size() - 3), "...") << width;
      ++cut;
    }
  }
  dlclose(lib);
  // Two names times the 102 widths from 20 to 121, proof that the loops ran in full.
  EXPECT_EQ(cut, 2 * 102);
}

}  // namespace
