// SIM alpha identifiers in the three UCS-2 codings of GSM 11.11 annex B, with
// iconv (UCS-2BE) as the independent encoder of the names, and the
// alphabetical weights names are sorted by.
#include <iconv.h>

#include <string>
#include <vector>

#include "upv_reports.h"
#include "upvi.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class UpvAlpha : public UpvTest {};

// A UTF-8 text as big-endian UCS-2, by iconv.
Bytes Ucs2Be(const std::string& utf8) {
  iconv_t cd = iconv_open("UCS-2BE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no UCS-2BE";
    return {};
  }
  std::string in = utf8;
  Bytes out(in.size() * 2 + 2);
  char* ip = in.data();
  char* op = reinterpret_cast<char*>(out.data());
  std::size_t il = in.size(), ol = out.size();
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) ADD_FAILURE() << "iconv refused " << utf8;
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

TEST_F(UpvAlpha, HalfPageCodingsConvertToPlainUcs2) {
  struct Case {
    const char* what;
    Bytes record;
    Bytes type80;
  };
  const std::vector<Case> cases = {
      {"0x81: base 0x08 << 7, GSM A, then base + 2 and + 0x45",
       {0x81, 0x03, 0x08, 0x41, 0x82, 0xC5},
       {0x80, 0x00, 0x41, 0x04, 0x02, 0x04, 0x45}},
      {"0x82: base 0x0400, then a GSM a", {0x82, 0x02, 0x04, 0x00, 0x80, 0x61}, {0x80, 0x04, 0x00, 0x00, 0x61}},
      {"0x81: GSM characters that are not ASCII", {0x81, 0x02, 0x08, 0x00, 0x10}, {0x80, 0x00, 0x40, 0x03, 0x94}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out(c.type80.size() + 4, 0);
    const u16 chars = upv5_2AllUcs2RecStrToUcs2RecStrType80(out.data(), c.record.data(), static_cast<u16>(out.size()),
                                                            static_cast<u16>(c.record.size()));
    EXPECT_EQ(chars, (c.type80.size() - 1) / 2);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.type80.size()), c.type80);
    for (std::size_t i = c.type80.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0xFF);
  }
  // A count beyond the record reads only the record's characters.
  const Bytes cut = {0x81, 0x7F, 0x08, 0x41};
  Bytes out(32, 0);
  EXPECT_EQ(upv5_2AllUcs2RecStrToUcs2RecStrType80(out.data(), cut.data(), 32, 4), 1);
}

TEST_F(UpvAlpha, NamesEncodedByIconvComeBackWhole) {
  for (const std::string name : {"Zoë", "Ελλάδα", "Пётр Ильич", "東京", "€ 5"}) {
    SCOPED_TRACE(name);
    const Bytes ucs = Ucs2Be(name);
    const u16 count = static_cast<u16>(ucs.size() / 2);
    // The SIM record: 0x80, the characters, 0xFF to the record's end.
    Bytes record = {0x80};
    record.insert(record.end(), ucs.begin(), ucs.end());
    record.resize(record.size() + 5, 0xFF);
    EXPECT_EQ(upv5_5GetLengthUcs2RecStrInChar(record.data(), static_cast<u16>(record.size())), count);
    Bytes type80(record.size(), 0);
    EXPECT_EQ(upv5_2AllUcs2RecStrToUcs2RecStrType80(type80.data(), record.data(), static_cast<u16>(type80.size()),
                                                    static_cast<u16>(record.size())),
              count);
    // The application form: coding, count, characters.
    Bytes appi(2 + ucs.size() + 4, 0);
    upv5_3Ucs2RecStrToUcs2AppiStr(appi.data(), record.data() + 1, static_cast<u16>(appi.size()),
                                  static_cast<u16>(record.size() - 1), 0x80);
    EXPECT_EQ(appi[0], 0x80);
    EXPECT_EQ(appi[1], count);
    EXPECT_EQ(Bytes(appi.begin() + 2, appi.begin() + 2 + ucs.size()), ucs);
    // And back to the record's octets, and to the count-prefixed form the display takes.
    Bytes rec(ucs.size() + 3, 0);
    upv5_4AppiToUcs2WithoutTypeByte(rec.data(), appi.data(), static_cast<u16>(rec.size()),
                                    static_cast<u16>(appi.size()));
    EXPECT_EQ(Bytes(rec.begin(), rec.begin() + ucs.size()), ucs);
    EXPECT_EQ(rec.back(), 0xFF);
    Bytes gui(2 * count + 1, 0);
    upv5_7AppiToUcs2Type80ForGUI(gui.data(), appi.data());
    EXPECT_EQ(gui[0], count);
    EXPECT_EQ(Bytes(gui.begin() + 1, gui.end()), ucs);
  }
  // A Cyrillic name coded 0x81 on the half page of U+0400 gives iconv's UCS-2.
  const Bytes ucs = Ucs2Be("Пётр");
  Bytes rec81 = {0x81, 4, 0x08};
  for (std::size_t i = 0; i < ucs.size(); i += 2) rec81.push_back(static_cast<u8>(0x80 | (ucs[i + 1] & 0x7F)));
  Bytes type80(1 + ucs.size(), 0);
  upv5_0Type81ToType80(type80.data(), rec81.data(), static_cast<u16>(type80.size()), static_cast<u16>(rec81.size()));
  EXPECT_EQ(Bytes(type80.begin() + 1, type80.end()), ucs);
}

TEST_F(UpvAlpha, EmptyAndAsciiRecords) {
  const Bytes blank(12, 0xFF);
  Bytes rec = blank;
  rec[0] = 0x80;
  EXPECT_EQ(upv5_5GetLengthUcs2RecStrInChar(rec.data(), static_cast<u16>(rec.size())), 0);
  u8 out[5];
  EXPECT_EQ(upv5_9AsciiRecStrToUcs2RecStr("AB", out, sizeof out), 0);
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x80, 0x00, 0x41, 0x00, 0x42}));
  EXPECT_EQ(upv5_9AsciiRecStrToUcs2RecStr("A\xC3", out, sizeof out), 2) << "the position of the first non-ASCII";
  u8 two[2];
  upv5_10GsmRecChrToUcs2RecChr(0x01, two);
  EXPECT_EQ(Bytes(two, two + 2), (Bytes{0x00, 0xA3})) << "GSM 0x01 is the pound sign";
  upv5_10GsmRecChrToUcs2RecChr(0x1B, two);
  EXPECT_EQ(Bytes(two, two + 2), (Bytes{0x00, 0x20}));
  upv5_14GsmAppiChrToUcs2RecChr(0xF0, two);
  EXPECT_EQ(Bytes(two, two + 2), (Bytes{0x20, 0xAC})) << "the handset's euro sign";
  upv5_14GsmAppiChrToUcs2RecChr(0x41, two);
  EXPECT_EQ(Bytes(two, two + 2), (Bytes{0x00, 0x41}));
}

TEST_F(UpvAlpha, UnknownCodingOctetReadsAsGsm) {
  // 0x90 is no UCS-2 coding: the record is read as GSM default alphabet (its seven bits:
  // 0x10 is the capital delta), reported, no restart.
  const Bytes rec = {0x90, 0x41, 0xFF, 0xFF};
  Bytes out(8, 0);
  EXPECT_EQ(upv5_2AllUcs2RecStrToUcs2RecStrType80(out.data(), rec.data(), 8, 4), 2);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0x80, 0x03, 0x94, 0x00, 0x41}));
  EXPECT_EQ(upv5_5GetLengthUcs2RecStrInChar(rec.data(), 4), 2);
  Bytes appi(8, 0);
  upv5_3Ucs2RecStrToUcs2AppiStr(appi.data(), rec.data(), 8, 4, 0x90);
  EXPECT_EQ(Bytes(appi.begin(), appi.begin() + 6), (Bytes{0x80, 0x02, 0x03, 0x94, 0x00, 0x41}));
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{UPV_ERR_UCS2_TO_80, UPV_ERR_UCS2_LENGTH, UPV_ERR_UCS2_TO_APPI}));
}

TEST_F(UpvAlpha, AlphabeticalWeights) {
  upv5_11InitUCSHashTable();
  EXPECT_EQ(upv5_13GetPCCAlphabeticalWeight(0x0458), UPV_NO_WEIGHT);
  EXPECT_EQ(upv5_13GetPCCAlphabeticalWeight(0x0009), UPV_NO_WEIGHT);
  EXPECT_NE(upv5_13GetPCCAlphabeticalWeight(0x000A), UPV_NO_WEIGHT);
  const auto w = [](u16 c) { return upv5_13GetPCCAlphabeticalWeight(c); };
  // The rank (low 12 bits) orders; the top four bits are the keypad key.
  const auto r = [&](u16 c) { return w(c) & 0x0FFF; };
  // Case does not count; an accented letter follows its plain one and comes before the next letter.
  EXPECT_EQ(w('a'), w('A'));
  EXPECT_LT(r('a'), r('b'));
  EXPECT_LT(r('e'), r(0x00E9));
  EXPECT_LT(r(0x00E9), r('f'));
  EXPECT_EQ(w(0x00E9), w(0x00C9));
  EXPECT_LT(r('9'), r('a')) << "digits before letters";
  EXPECT_LT(r(' '), r('0'));
  EXPECT_LT(r('9'), r(0x0430)) << "digits before Cyrillic";
  EXPECT_LT(r(0x044F), r(0x03B1)) << "Cyrillic before Greek";
  EXPECT_LT(r(0x03C9), r('a')) << "Greek before Latin";
  EXPECT_EQ(w(0x0416), w(0x0436));
  EXPECT_LT(r(0x0435), r(0x0451)) << "ё follows е";
  EXPECT_LT(r(0x0451), r(0x0436));
  // The weights named for the sort keys: rank and keypad key.
  const struct {
    u16 c, weight;
  } k_Rows[] = {{'A', 0x2800}, {'a', 0x2800},    {'B', 0x2822},   {'C', 0x2825}, {'D', 0x3831},
                {'Z', 0x9920}, {'0', 0x0200},    {'1', 0x1201},   {'2', 0x2202}, {'9', 0x9209},
                {' ', 0x01FE}, {0x0391, 0x2400}, {0x0410, 0xF300}};
  for (const auto& row : k_Rows) EXPECT_EQ(w(row.c), row.weight) << std::hex << row.c;
  for (u16 c = 'a'; c <= 'z'; ++c) {
    static const char k_Keys[] = "22233344455566677778889999";
    EXPECT_EQ(w(c) >> 12, k_Keys[c - 'a'] - '0') << static_cast<char>(c);
  }
  // Every character of the table is found through the hash rows.
  for (u16 i = 0; i < v_upv_NbAlphaUCS2Chars; ++i)
    EXPECT_EQ(w(ar_upv_AlphaUCS2Chars[i].v_Ucs2), ar_upv_AlphaUCS2Chars[i].v_Weight) << i;
  EXPECT_EQ(upv5_12IsUCS2CharInRange(0x05D0), 0x110);
  EXPECT_EQ(upv5_12IsUCS2CharInRange(0x4E2D), 0);
  EXPECT_EQ(upv5_12IsUCS2CharInRange(0x0041), UPV_NO_WEIGHT);
}

}  // namespace
