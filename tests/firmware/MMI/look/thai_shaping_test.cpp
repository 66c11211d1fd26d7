// Thai shaping of the engine: the rewrite of Thai runs into presentation
// forms, composed cells and their lengths. Expected codes follow the Thai
// rewrite rules (presentation form U+F000 + 4i + t for above vowel i with tone
// t, U+F014 + t a tone with the NIKHAHIT of SARA AM, U+F020.. the shifted marks,
// U+F02D + 4i + t the shifted stacks, U+F041 + t, U+F045, U+F050.. the
// consonants without their tail or joined with a below vowel).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsc0low.h"
#include "kre0comb.h"
#include "kre1draw.h"

namespace {

std::vector<u16> Shape(const std::u16string& s, u16 cap = 64) {
  std::vector<u16> src(s.begin(), s.end());
  src.push_back(0);
  std::vector<u16> out(cap + 4, 0xBEEF);
  u16 n = static_cast<u16>(s.size());
  kreGlyphRendering(out.data(), cap, src.data(), &n);
  out.resize(n);
  return out;
}

TEST(ThaiShaping, RunsAreRewrittenIntoPresentationForms) {
  struct Case {
    const char* what;
    std::u16string in;
    std::vector<u16> out;
  } cases[] = {
      {"KO KAI, MAI EK, SARA AM", u"\u0e01\u0e48\u0e33", {0x0E01, 0xF014, 0x0E32}},
      {"KO KAI, SARA AM", u"\u0e01\u0e33", {0x0E01, 0x0E4D, 0x0E32}},
      {"PO PLA, SARA I", u"\u0e1b\u0e34", {0x0E1B, 0xF021}},
      {"KO KAI, SARA II, MAI THO", u"\u0e01\u0e35\u0e49", {0x0E01, 0xF009}},
      {"KO KAI, SARA I, THANTHAKHAT", u"\u0e01\u0e34\u0e4c", {0x0E01, 0xF018}},
      {"PO PLA, SARA AM", u"\u0e1b\u0e33", {0x0E1B, 0xF02B, 0x0E32}},
      {"PO PLA, MAI EK, SARA AM", u"\u0e1b\u0e48\u0e33", {0x0E1B, 0xF041, 0x0E32}},
      {"PO PLA, SARA I, THANTHAKHAT", u"\u0e1b\u0e34\u0e4c", {0x0E1B, 0xF045}},
      {"PO PLA, SARA II, MAI THO", u"\u0e1b\u0e35\u0e49", {0x0E1B, 0xF036}},
      {"PO PLA, MAI EK", u"\u0e1b\u0e48", {0x0E1B, 0xF026}},
      {"PO PLA, SARA U, MAI EK", u"\u0e1b\u0e38\u0e48", {0x0E1B, 0x0E38, 0xF026}},
      {"YO YING, SARA U", u"\u0e0d\u0e38", {0xF050, 0x0E38}},
      {"DO CHADA, SARA UU", u"\u0e0e\u0e39", {0xF056}},
      {"TO PATAK, PHINTHU", u"\u0e0f\u0e3a", {0xF05B}},
      {"THO THAN, SARA U, MAI EK", u"\u0e10\u0e38\u0e48", {0xF051, 0x0E38, 0xF026}},
      {"THO THAN, SARA UU", u"\u0e10\u0e39", {0xF051, 0x0E39}},
      {"KO KAI, MAI EK (no rewrite)", u"\u0e01\u0e48", {0x0E01, 0x0E48}},
      {"Latin around Thai", u"a\u0e01\u0e33b", {'a', 0x0E01, 0x0E4D, 0x0E32, 'b'}},
      {"SARA E before a consonant stays first", u"\u0e40\u0e01", {0x0E40, 0x0E01}},
  };
  for (const auto& c : cases) EXPECT_EQ(Shape(c.in), c.out) << c.what;
}

TEST(ThaiShaping, AStepThatDoesNotFitIsNotTaken) {
  // KO KAI, SARA AM becomes three codes: two places take none of it.
  EXPECT_EQ(Shape(u"\u0e01\u0e33", 2), std::vector<u16>{});
  EXPECT_EQ(Shape(u"\u0e01\u0e33", 3), (std::vector<u16>{0x0E01, 0x0E4D, 0x0E32}));
  EXPECT_EQ(Shape(u"ab\u0e01\u0e33", 4), (std::vector<u16>{'a', 'b'}));
  // A 0 code ends the text.
  const u16 src[] = {'a', 0, 'b'};
  u16 out[4] = {}, n = 3;
  kreGlyphRendering(out, 4, src, &n);
  EXPECT_EQ(n, 1);
}

TEST(ThaiShaping, CellLengths) {
  struct Case {
    std::u16string text;
    u16 cell;
    u8 composed;
  } cases[] = {
      {u"\u0e01\u0e38\u0e48", 3, 1},  // KO KAI, SARA U, MAI EK
      {u"\u0e01\u0e32", 1, 0},        // KO KAI, SARA AA: a following vowel takes its own cell
      {u"\u0e01\u0e31\u0e48", 3, 1},  // AV2 with a tone
      {u"\u0e01\u0e48\u0e38", 3, 1},  // a tone, then SARA U
      {u"\u0e01\u0e35\u0e47", 3, 1},  // AV3 with MAITAIKHU (AD2)
      {u"\u0e01\u0e39\u0e4c", 2, 1},  // BV2 takes a tone only
      {u"\u0e01", 1, 0},
      {u"\uf052\u0e48", 2, 1},  // DO CHADA joined with SARA U, then a tone
      {u"\uf056\u0e4d", 1, 0},  // joined with SARA UU: a tone only
  };
  for (const auto& c : cases) {
    std::vector<u16> t(c.text.begin(), c.text.end());
    t.push_back(0);
    t.push_back(0);
    EXPECT_EQ(kreGetCombinedCode(nullptr, t.data()), c.cell) << std::hex << t[0] << " " << t[1];
    EXPECT_EQ(kreIsThaiCombineChar(t.data()), c.composed) << std::hex << t[0] << " " << t[1];
  }
  const u16 latin[] = {'a', 0x0E34, 0};
  EXPECT_EQ(kreGetCombinedCode(nullptr, latin), 0) << "outside the Thai blocks";
  EXPECT_EQ(kreIsCombineChar(latin), 0);
  const u16 mark[] = {0x0E48, 0};
  EXPECT_EQ(kreIsCombineChar(mark), 1) << "a combining character on its own";
  const u16 cons[] = {0x0E01, 0};
  EXPECT_EQ(kreIsCombineChar(cons), 0);
}

TEST(ThaiShaping, LastComposedCell) {
  const u16 ko_i[] = {0x0E01, 0x0E34, 0};
  u8 last = 0xFF;
  EXPECT_EQ(kreNbLastThaiCombinedChar(ko_i, 2, &last), 2);
  EXPECT_EQ(last, 2);
  const u16 ab[] = {'a', 'b', 0};
  EXPECT_EQ(kreNbLastThaiCombinedChar(ab, 2, &last), 2);
  EXPECT_EQ(last, 0);
  // The rewrite counts: KO KAI, SARA AM is three codes, its last cell SARA AA alone.
  const u16 kam[] = {0x0E01, 0x0E33, 0};
  EXPECT_EQ(kreNbLastThaiCombinedChar(kam, 2, &last), 3);
  EXPECT_EQ(last, 0);
}

TEST(ThaiShaping, ClassesAndShiftConsonants) {
  EXPECT_EQ(kreGetThaiChType(0x0E01), THAI_CHTYPE_CONS);
  EXPECT_EQ(kreGetThaiChType(0x0E24), THAI_CHTYPE_FV3);
  EXPECT_EQ(kreGetThaiChType(0x0E48), THAI_CHTYPE_TONE);
  EXPECT_EQ(kreGetThaiChType(0xF026), THAI_CHTYPE_TONE);
  EXPECT_EQ(kreGetThaiChType(0xF009), THAI_CHTYPE_AD3);
  EXPECT_EQ(kreGetThaiChType(0xF053), THAI_CHTYPE_MIX_CONS_BV1);
  EXPECT_EQ(kreGetThaiChType('A'), THAI_CHTYPE_NON);
  EXPECT_EQ(kreGetThaiItemProperty(0x0E38), THAI_DEAD);
  EXPECT_EQ(kreGetThaiItemProperty(0x0E32), THAI_FORWARD);
  EXPECT_EQ(IsThaiShiftCONSCode(0x0E1B), 1);
  EXPECT_EQ(IsThaiShiftCONSCode(0x0E01), 0);
  EXPECT_EQ(KreIsThaiCombine2Char(0x0E01, 0x0E34), 1);
  EXPECT_EQ(KreIsThaiCombine2Char(0x0E34, 0x0E48), 1);
  EXPECT_EQ(KreIsThaiCombine2Char(0x0E39, 0x0E4C), 0);
}

// Combining marks merge into the letter before them: the Unicode canonical
// composition where there is one (U+0340/U+0341 count as U+0300/U+0301),
// else the mark is dropped; a mark at the start is kept.
TEST(VietnameseComposition, MarksMergeIntoTheLetterBefore) {
  struct Case {
    std::u16string in;
    std::vector<u16> out;
  } cases[] = {
      {u"a\u0309", {0x1EA3}},                               // a with hook above
      {u"A\u0340", {0x00C0}},                               // the grave tone mark as the grave accent
      {u"e\u0308", {'e'}},                                  // no precomposed letter of the table: dropped
      {u"\u00ea\u0301t", {0x1EBF, 't'}},                    // e circumflex with acute
      {u"\u01b0\u0323", {0x1EF1}},                          // u horn with dot below
      {u"x\u0301", {'x'}},                                  // not a base letter
      {u"\u0301a", {0x0301, 'a'}},                          // nothing before the mark
      {u"Vi\u0065\u0323\u0302t", {'V', 'i', 0x1EB9, 't'}},  // one mark merges, the next is dropped
  };
  for (const auto& c : cases) EXPECT_EQ(Shape(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

// Fitting UTF-8 text in a width: Thai marks join their consonant's cell, so
// two cells of KO KAI with SARA I fit where two KO KAI fit, and a cell is not split.
TEST(ThaiShaping, FittingKeepsCellsWhole) {
  const u16 ko = kreGetFontWidthNew(3, 0, 0x0E01);
  ASSERT_GT(ko, 0);
  const u8 text[] = "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x81\xE0\xB8\xB4";
  EXPECT_EQ(kreGetEnableNbChar(static_cast<u16>(2 * ko), 3, 0, text), 12);
  EXPECT_EQ(kreGetEnableNbChar(static_cast<u16>(2 * ko - 1), 3, 0, text), 6);
}

// Cell lengths of well-formed Thai text against libthai's th_next_cell (the
// peer's cells of TIS-620 text, SARA AM not decomposed): the engine's length
// of the cell at each cell start of the peer.
TEST(ThaiShaping, CellLengthsAgreeWithLibthai) {
  struct thcell_t {
    unsigned char base, hilo, top;
  };
  using next_cell_t = std::size_t (*)(const unsigned char*, std::size_t, thcell_t*, int);
  void* lib = dlopen("libthai.so.0", RTLD_NOW);
  ASSERT_NE(lib, nullptr) << "libthai (the peer) is missing: " << dlerror();
  const auto next_cell = reinterpret_cast<next_cell_t>(dlsym(lib, "th_next_cell"));
  ASSERT_NE(next_cell, nullptr);
  const std::u16string words[] = {
      u"\u0e01\u0e34\u0e19\u0e02\u0e49\u0e32\u0e27",              // kin khao
      u"\u0e19\u0e49\u0e33",                                      // nam (tone, SARA AM)
      u"\u0e17\u0e35\u0e48",                                      // thi (above vowel and tone)
      u"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",                    // sawatdi
      u"\u0e1b\u0e39\u0e48",                                      // pu (below vowel and tone)
      u"\u0e0d\u0e35\u0e48\u0e1b\u0e38\u0e48\u0e19",              // yipun
      u"\u0e10\u0e39",                                            // THO THAN with SARA UU
      u"\u0e0e\u0e38",                                            // DO CHADA with SARA U
      u"\u0e40\u0e01\u0e47\u0e1a",                                // kep (leading vowel, MAITAIKHU)
      u"\u0e28\u0e31\u0e01\u0e14\u0e34\u0e4c",                    // sak (THANTHAKHAT after SARA I)
      u"\u0e01\u0e33",                                            // kam
      u"\u0e44\u0e21\u0e49\u0e40\u0e2d\u0e47\u0e21",              // leading vowels, tone
      u"\u0e2d\u0e22\u0e39\u0e48\u0e43\u0e19",                    // yu nai
      u"\u0e1e\u0e35\u0e48\u0e19\u0e49\u0e2d\u0e07\u0e4f\u0e51",  // a sign and a digit
  };
  for (const auto& w : words) {
    std::vector<u16> units(w.begin(), w.end());
    units.push_back(0);
    units.push_back(0);
    std::vector<unsigned char> tis;
    for (char16_t c : w) tis.push_back(static_cast<unsigned char>(c - 0x0E00 + 0xA0));
    for (std::size_t i = 0; i < w.size();) {
      thcell_t cell{};
      const std::size_t peer = next_cell(tis.data() + i, tis.size() - i, &cell, 0);
      ASSERT_GT(peer, 0u);
      u16 mine = kreGetCombinedCode(nullptr, units.data() + i);
      if (mine == 0) mine = 1;
      EXPECT_EQ(mine, peer) << "word " << (&w - words) << " at " << i;
      i += peer;
    }
  }
  dlclose(lib);
}

}  // namespace
