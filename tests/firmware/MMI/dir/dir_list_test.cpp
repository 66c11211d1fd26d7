// The merged list of the card's book and the handset's store: random stores walked down and up
// give exactly the alphabetical merge (card entry first on equal names) with wrap-around; find
// name lands on the first entry not below the typed text; the search by initials' request fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dir.h"
#include "dir3list.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "lk1text.h"
#include "lk7draw.h"

namespace {

struct Entry {
  u8 src;
  u16 index;  // 1-based in its store's sorted list
  std::string name;
};

// The order independent of the module: names upper-cased (ASCII), an empty name after all others.
bool Before(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return !a.empty() && b.empty();
  std::string ua = a, ub = b;
  for (char& c : ua) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : ub) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ua < ub;
}
bool NotBelow(const std::string& name, const std::string& typed) { return !Before(name, typed); }

struct Stores {
  std::vector<std::string> sim, phone;
  std::vector<Entry> merged;  // what the list must show, in order
  void Sort() {
    std::stable_sort(sim.begin(), sim.end(), Before);
    std::stable_sort(phone.begin(), phone.end(), Before);
    merged.clear();
    for (std::size_t i = 0; i < sim.size(); ++i) merged.push_back({DIR_SRC_SIM, static_cast<u16>(i + 1), sim[i]});
    for (std::size_t i = 0; i < phone.size(); ++i) merged.push_back({DIR_SRC_PHONE, static_cast<u16>(i + 1), phone[i]});
    // Stable: the card's entries were put first, so they stay first on equal names.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Entry& a, const Entry& b) { return Before(a.name, b.name); });
    gv_NbFullRecords = static_cast<u16>(sim.size());
    gv_SMPBTotalRecord = static_cast<u16>(phone.size());
  }
  // What the two read answers leave for a line: the entries under its cursors.
  void Read(u8 line) const {
    const u16 s = ga_SimIndex[line].Index, p = ga_PhoneIndex[line].Index;
    const std::string sn = s >= 1 && s <= sim.size() ? sim[s - 1] : "";
    const std::string pn = p >= 1 && p <= phone.size() ? phone[p - 1] : "";
    std::snprintf(ga_DirSIMName[line], DIR_SIM_NAME_SIZE, "%s", sn.c_str());
    std::snprintf(ga_DirFLASHName[line], DIR_FLASH_NAME_SIZE, "%s", pn.c_str());
    std::snprintf(ga_DirSIMNb[line], DIR_LINE_NUMBER_SIZE, "1%u", s);
    std::snprintf(ga_DirFLASHNb[line], DIR_LINE_NUMBER_SIZE, "2%u", p);
  }
  void ReadAndChoose() const {
    Read(static_cast<u8>(gv_NbTotalDspIndex));
    CaseTASK_DIR_SIM_SMPB_SELECTION();
  }
  // Fills the window line by line from line 0 on, then highlights line 0.
  void Fill() const {
    ReadAndChoose();
    for (u8 l = 1; l < dir3_Lines(); ++l) {
      TotalNextDownScroll();
      ReadAndChoose();
    }
    gv_NbTotalDspIndex = 0;
  }
};

std::string Shown() {
  const u8 l = static_cast<u8>(gv_NbTotalDspIndex);
  std::string s;
  for (u16 i = 0; ga_DirNameTotal[l][i] != 0; ++i) s += static_cast<char>(ga_DirNameTotal[l][i]);
  return s;
}
void ExpectShows(const Entry& e, const std::string& where) {
  const u8 l = static_cast<u8>(gv_NbTotalDspIndex);
  ASSERT_LT(l, DIR_LINES) << where;
  EXPECT_EQ(ga_SimPhoneId[l] & 0x0F, e.src) << where;
  const t_PhoneBookIndex& c = e.src == DIR_SRC_SIM ? ga_SimIndex[l] : ga_PhoneIndex[l];
  EXPECT_EQ(c.Index, e.index) << where;
  EXPECT_EQ(Shown(), e.name) << where;
  const std::string nb = (e.src == DIR_SRC_SIM ? "1" : "2") + std::to_string(e.index);
  EXPECT_STREQ(ga_DirPhoneNbTotal[l], nb.c_str()) << where;
}

// Random stores: names from a small alphabet with equal names, case pairs and empty names, each
// store empty, of one entry or of many.
Stores RandomStores(std::mt19937& rng) {
  static const char* kNames[] = {"", "a", "A", "ab", "AB", "b", "ba", "Bob", "bob", "c", "zed", "Zed", "anna"};
  std::uniform_int_distribution<int> name(0, sizeof kNames / sizeof kNames[0] - 1), small(0, 3), large(0, 9),
      kind(0, 2);
  Stores s;
  auto size = [&] { return kind(rng) == 0 ? small(rng) : large(rng); };
  const int ns = size(), np = size();
  for (int i = 0; i < ns; ++i) s.sim.push_back(kNames[name(rng)]);
  for (int i = 0; i < np; ++i) s.phone.push_back(kNames[name(rng)]);
  s.Sort();
  return s;
}

// The list's main property: from the top, any walk of single steps down and up shows at each
// step the entry of the merge at the walk's position, wrapping at both ends.
TEST(DirMergedList, AnyWalkShowsTheMergeAtItsPosition) {
  std::mt19937 rng(20261229);
  int walked = 0;
  for (int round = 0; round < 400; ++round) {
    Stores s = RandomStores(rng);
    const int n = static_cast<int>(s.merged.size());
    if (n == 0) continue;
    dir3_StartTop();
    s.Fill();
    ExpectShows(s.merged[0], "top");
    std::uniform_int_distribution<int> coin(0, 3);
    int pos = 0;
    for (int step = 0; step < 3 * n + 8; ++step) {
      const bool down = round % 3 == 0 ? true : round % 3 == 1 ? false : coin(rng) != 0;
      if (down) {
        CaseTASK_DIR_SMPB_SCROLL_DOWN_NEW();
        pos = (pos + 1) % n;
      } else {
        CaseTASK_DIR_SMPB_SCROLL_UP_NEW();
        pos = (pos + n - 1) % n;
      }
      s.ReadAndChoose();
      ExpectShows(s.merged[pos], "round " + std::to_string(round) + " step " + std::to_string(step));
      if (testing::Test::HasFailure()) {
        std::string sim, ph;
        for (auto& x : s.sim) sim += "'" + x + "' ";
        for (auto& x : s.phone) ph += "'" + x + "' ";
        FAIL() << "card: " << sim << " handset: " << ph << (down ? " down" : " up") << " to " << pos;
      }
      ++walked;
    }
  }
  EXPECT_GT(walked, 1000) << "the walks ran";
}

// The cases the list's rules name: equal names in one entry each (the card's first moving down,
// the handset's first moving up), a store of one entry beside a long one, only one store.
TEST(DirMergedList, NamedCases) {
  struct Case {
    std::vector<std::string> sim, phone;
    std::vector<std::string> down;  // the names seen from the top moving down, one pass
  };
  const Case cases[] = {
      {{"Ann"}, {"Ann"}, {"Ann", "Ann"}},
      {{"Kim"}, {"Al", "Bo", "Lu", "Mo", "Zo"}, {"Al", "Bo", "Kim", "Lu", "Mo", "Zo"}},
      {{"Al", "Bo", "Lu", "Mo"}, {"Kim"}, {"Al", "Bo", "Kim", "Lu", "Mo"}},
      {{}, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
      {{"Anna", "anne", "Bob"}, {"Ben"}, {"Anna", "anne", "Ben", "Bob"}},
      {{"", "Al"}, {"", "Bo"}, {"Al", "Bo", "", ""}},
  };
  for (const Case& c : cases) {
    Stores s{c.sim, c.phone, {}};
    s.Sort();
    dir3_StartTop();
    s.Fill();
    std::vector<std::string> seen{Shown()};
    for (std::size_t i = 1; i < 2 * c.down.size(); ++i) {
      CaseTASK_DIR_SMPB_SCROLL_DOWN_NEW();
      s.ReadAndChoose();
      seen.push_back(Shown());
    }
    std::vector<std::string> want = c.down;
    want.insert(want.end(), c.down.begin(), c.down.end());
    EXPECT_EQ(seen, want) << c.down[0];
  }
  // Equal names moving up from the top: the handset's entry comes first (the last one going down).
  Stores s{{"Ann"}, {"Ann"}, {}};
  s.Sort();
  dir3_StartTop();
  s.Fill();
  CaseTASK_DIR_SMPB_SCROLL_UP_NEW();
  s.ReadAndChoose();
  EXPECT_EQ(ga_SimPhoneId[gv_NbTotalDspIndex] & 0x0F, DIR_SRC_PHONE);
}

// An empty window is reported, not served: nothing is scrolled.
TEST(DirMergedList, AnEmptyListStaysEmpty) {
  Stores s;
  s.Sort();
  dir3_StartTop();
  EXPECT_EQ(dir3_Lines(), 0);
  CaseTASK_DIR_SMPB_SCROLL_DOWN_NEW();
  CaseTASK_DIR_SMPB_SCROLL_UP_NEW();
  EXPECT_EQ(gv_NbTotalDspIndex, 0);
}

// Find name: each store answers its first entry not below the typed text (its first entry when
// none is); the list lands on the first merged entry not below it, and the next entries follow.
TEST(DirMergedList, FindNameLandsOnTheFirstEntryNotBelowTheText) {
  std::mt19937 rng(137);
  static const char* kTyped[] = {"a", "A", "ab", "B", "bo", "C", "z", "zz", "0", "anna", "Bob"};
  int found = 0;
  for (int round = 0; round < 300; ++round) {
    Stores s = RandomStores(rng);
    const int n = static_cast<int>(s.merged.size());
    if (n == 0) continue;
    const std::string typed = kTyped[round % (sizeof kTyped / sizeof kTyped[0])];
    dir3_StartTop();
    s.Fill();
    auto answer = [&](const std::vector<std::string>& v) -> u16 {
      for (std::size_t i = 0; i < v.size(); ++i)
        if (NotBelow(v[i], typed)) return static_cast<u16>(i + 1);
      return v.empty() ? 0 : 1;
    };
    ga_SimIndex[DIR_FOUND_SLOT] = {answer(s.sim), 0, 0};
    ga_PhoneIndex[DIR_FOUND_SLOT] = {answer(s.phone), 0, 0};
    s.Read(DIR_FOUND_SLOT);
    CaseTASK_DIR_SIM_SMPB_SELECTION_BY_READ(typed.c_str());
    int pos = 0;
    while (pos < n && !NotBelow(s.merged[pos].name, typed)) ++pos;
    if (pos == n) pos = 0;
    const std::string where = "round " + std::to_string(round) + " typed " + typed;
    ExpectShows(s.merged[pos], where);
    if (gv_InputEditId == 0) {
      // The window restarted on the found entry: the rest of the window and the scroll follow it.
      for (u8 l = 1; l < dir3_Lines(); ++l) {
        TotalNextDownScroll();
        s.ReadAndChoose();
      }
      gv_NbTotalDspIndex = 0;
    }
    for (int step = 1; step <= n + 2; ++step) {
      CaseTASK_DIR_SMPB_SCROLL_DOWN_NEW();
      s.ReadAndChoose();
      ExpectShows(s.merged[(pos + step) % n], where + " then " + std::to_string(step) + " down");
    }
    if (testing::Test::HasFailure()) return;
    ++found;
  }
  EXPECT_GT(found, 100);
}

// The sort key and the comparisons the application shares.
TEST(DirNames, KeysAndComparisons) {
  u8 a[DIR_KEY_SIZE], b[DIR_KEY_SIZE], e[DIR_KEY_SIZE];
  GetPhbCheckSum("anne", a, DIR_KEY_SIZE);
  GetPhbCheckSum("ANNE", b, DIR_KEY_SIZE);
  EXPECT_EQ(PhoneBookCheckSumCmp(a, b, DIR_KEY_SIZE), 0) << "letters compare without case";
  GetPhbCheckSum("Ann", b, DIR_KEY_SIZE);
  EXPECT_EQ(PhoneBookCheckSumCmp(b, a, DIR_KEY_SIZE), -1) << "a prefix first";
  GetPhbCheckSum("", e, DIR_KEY_SIZE);
  GetPhbCheckSum("\xE0\xB8\xAE", a, DIR_KEY_SIZE);  // a Thai letter, high in UCS-2
  EXPECT_EQ(PhoneBookCheckSumCmp(a, e, DIR_KEY_SIZE), -1) << "an empty name after every other";

  const u16 empty[] = {0}, ab[] = {'a', 'b', 0}, a_[] = {'a', 0}, ac[] = {'a', 'c', 0};
  EXPECT_EQ(PhoneBookStrcmpUCS(empty, a_), -1);
  EXPECT_EQ(PhoneBookStrcmpUCS(a_, ab), -1);
  EXPECT_EQ(PhoneBookStrcmpUCS(ac, ab), 1);
  EXPECT_EQ(PhoneBookStrcmpUCS(ab, ab), 0);

  const u8 ff[] = {0xFF, 0xFF, 0xFF, 0}, named[] = {'A', 0xFF, 0};
  EXPECT_TRUE(CheckNoName(ff, sizeof ff));
  EXPECT_FALSE(CheckNoName(named, sizeof named));
  const u16 uff[] = {0xFFFF, 0};
  EXPECT_TRUE(CheckNoNameUcs2(uff, 2));
  EXPECT_FALSE(CheckNoNameUcs2(ab, 3));
}

// Search by initials: the first character stays the search text, the second goes upper-cased into
// the initials field as a card-style UCS-2 record; characters of up to three octets are whole.
TEST(DirNames, SearchByInitialsSplitsTheTypedText) {
  struct Case {
    const char* typed;
    const char* searched;
    std::vector<u8> initials;
  };
  const Case cases[] = {
      {"JS", "J", {0x80, 1, 0x00, 'S'}},
      {"js", "j", {0x80, 1, 0x00, 'S'}},
      {"Jsmith", "J", {0x80, 1, 0x00, 'S'}},
      {"J", "J", {0, 0, 0, 0}},
      {"", "", {0, 0, 0, 0}},
      {"\xC3\xA9"
       "a",
       "\xC3\xA9",
       {0x80, 1, 0x00, 'A'}},
      {"a\xC3\xA9", "a", {0x80, 1, 0x00, 0xC9}},
      {"\xE0\xB8\x81\xE0\xB8\x82", "\xE0\xB8\x81", {0x80, 1, 0x0E, 0x02}},
  };
  for (const Case& c : cases) {
    char text[42] = {};
    std::snprintf(text, sizeof text, "%s", c.typed);
    u8 initials[40];
    std::memset(initials, 0xAA, sizeof initials);
    SearchByInitial_Insert_Initials(text, initials);
    EXPECT_STREQ(text, c.searched) << c.typed;
    EXPECT_EQ(std::vector<u8>(initials, initials + 4), c.initials) << c.typed;
    EXPECT_EQ(std::count(initials + 4, initials + 40, 0), 36) << "the rest cleared";
  }
}

}  // namespace

namespace {

// The rows of the window as drawn: a row band of screen memory (x 0-124, the 18 rows of line l).
std::vector<u16> Band(int l) {
  std::vector<u16> b;
  for (int y = 39 + 18 * l; y < 39 + 18 * l + 17; ++y)
    for (int x = 0; x < 125; ++x) b.push_back(vScreenMem[0][y * 128 + x]);
  return b;
}
int Ink(int l, int x0, int x1) {
  int n = 0;
  const u16 bg = vScreenMem[0][(39 + 18 * l + 16) * 128 + 1];
  for (int y = 39 + 18 * l; y < 39 + 18 * l + 17; ++y)
    for (int x = x0; x < x1; ++x) n += vScreenMem[0][y * 128 + x] != bg;
  return n;
}

// The first page of "Anna", "anne", "Bob" on the card and "Ben" in the handset: the rows show the
// merged order (each band as a row drawn from its name alone), the highlight on the list's active
// colour, "No name" as the text table's, a long name kept inside its 121 pixels.
TEST(DirMergedList, RowsAreDrawnInTheMergedOrder) {
  lk_LoadTextLanguage();
  GetMenuColor();
  LcdPattern = 1;  // the light skin: the list's rows white
  ASSERT_NE(ListActiveColor, ListNormalColor);
  {
    auto page = [](Stores s, u16 highlight) {
      s.Sort();
      dir3_StartTop();
      s.Fill();
      gv_SaveNbTotalDspIndex = highlight;
      CaseTASK_DIR_SMPB_DSP_NAME();
      return std::vector<std::vector<u16>>{Band(0), Band(1), Band(2)};
    };
    const auto merged = page(Stores{{"Anna", "anne", "Bob"}, {"Ben"}, {}}, 1);
    EXPECT_EQ(gv_NbTotalDspIndex, 1);
    EXPECT_EQ(vScreenMem[0][(39 + 18 + 8) * 128 + 1], ListActiveColor) << "the highlighted row";
    EXPECT_NE(vScreenMem[0][(39 + 8) * 128 + 1], ListActiveColor);
    EXPECT_GT(Ink(0, 3, 120), 20) << "a name is drawn";
    // The same page of the names all on the card: the rows do not depend on the store.
    EXPECT_EQ(page(Stores{{"Anna", "anne", "Ben"}, {}, {}}, 1), merged);
    EXPECT_NE(merged[0], merged[2]);
    // "No name": the text table's own text drawn as a name (both rows off the highlight).
    const std::string label = reinterpret_cast<const char*>(lk_get_text(342));
    ASSERT_FALSE(label.empty());
    const auto none = page(Stores{{"", "zz"}, {}, {}}, 0);
    const auto text = page(Stores{{label, "zz"}, {}, {}}, 1);
    EXPECT_EQ(none[1], text[0]);
    // A long name stays inside its 121 pixels.
    page(Stores{{"Maximilian Alexander Bartholomew"}, {}, {}}, 0);
    EXPECT_GT(Ink(0, 3, 121), 50);
    EXPECT_EQ(Ink(0, 124, 125), 0) << "nothing past the name's width";
  }
}

}  // namespace
