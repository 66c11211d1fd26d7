// UTF-8 both ways and the Vietnamese composition. Valid sequences are checked
// against iconv (UTF-8 <-> UCS-2BE), the compositions against Python's
// unicodedata.normalize('NFC'); invalid and cut sequences follow the decoding
// rules (one character: U+0020 and one byte; a string: the lead byte's value).
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kre1draw.h"

namespace {

// Runs a command with `in` on its standard input; its standard output, or
// nullopt-like empty with ok = false when it fails.
std::string RunTool(const std::string& cmd, const std::string& in, bool* ok) {
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_utf8_in.bin";
  std::ofstream(path, std::ios::binary) << in;
  FILE* p = popen((cmd + " < " + path + " 2>/dev/null").c_str(), "r");
  std::string out;
  if (!p) {
    *ok = false;
    return out;
  }
  char b[4096];
  std::size_t n;
  while ((n = fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
  *ok = pclose(p) == 0;
  return out;
}

std::vector<u16> IconvToUcs2(const std::string& utf8) {
  bool ok = false;
  const std::string be = RunTool("iconv -f UTF-8 -t UCS-2BE", utf8, &ok);
  EXPECT_TRUE(ok) << "iconv refused the sequence";
  std::vector<u16> v;
  for (std::size_t i = 0; i + 1 < be.size(); i += 2)
    v.push_back(static_cast<u16>(static_cast<u8>(be[i]) << 8 | static_cast<u8>(be[i + 1])));
  return v;
}

std::string IconvToUtf8(const std::vector<u16>& units) {
  std::string be;
  for (u16 u : units) {
    be.push_back(static_cast<char>(u >> 8));
    be.push_back(static_cast<char>(u & 0xFF));
  }
  bool ok = false;
  std::string out = RunTool("iconv -f UCS-2BE -t UTF-8", be, &ok);
  EXPECT_TRUE(ok);
  return out;
}

TEST(Utf8, OneCharacterAgainstIconvAndTheInvalidRule) {
  const struct {
    const char* what;
    std::string bytes;
    bool valid;
    u16 unit;  // for invalid sequences
  } cases[] = {
      {"ASCII", "A", true, 0},
      {"two bytes", "\xC3\xA9", true, 0},
      {"three bytes", "\xE0\xA4\xA4", true, 0},
      {"euro", "\xE2\x82\xAC", true, 0},
      {"highest UCS-2", "\xEF\xBF\xBD", true, 0},
      {"lone continuation", "\x80", false, 0x20},
      {"4-byte lead", "\xF0\x9F\x98\x80", false, 0x20},
      {"cut E2 82", "\xE2\x82", false, 0x20},
      {"missing continuation",
       "\xC3"
       "A",
       false, 0x20},
      {"lead 0xFF", "\xFF", false, 0x20},
  };
  for (const auto& c : cases) {
    u16 out = 0xBEEF;
    const int used =
        UTF8DecodeOneChar(reinterpret_cast<const u8*>(c.bytes.data()), &out, static_cast<u16>(c.bytes.size()));
    if (c.valid) {
      const auto want = IconvToUcs2(c.bytes);
      ASSERT_EQ(want.size(), 1u) << c.what;
      EXPECT_EQ(out, want[0]) << c.what;
      EXPECT_EQ(used, static_cast<int>(c.bytes.size())) << c.what;
    } else {
      EXPECT_EQ(out, c.unit) << c.what;
      EXPECT_EQ(used, 1) << c.what;
    }
  }
  // A sequence cut by the length given, though the bytes behind it are there.
  const u8 euro[] = {0xE2, 0x82, 0xAC};
  u16 out = 0;
  EXPECT_EQ(UTF8DecodeOneChar(euro, &out, 2), 1);
  EXPECT_EQ(out, 0x20);
}

TEST(Utf8, StringsAgainstIconv) {
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC \xE0\xB8\x81\xE0\xB9\x88 \xE4\xB8\xAD\xE6\x96\x87";
  u16 out[161];
  const u16 n = UTF8Decode(reinterpret_cast<const u8*>(text.data()), out, static_cast<u16>(text.size()), 161);
  const auto want = IconvToUcs2(text);
  EXPECT_EQ(std::vector<u16>(out, out + n), want);
  EXPECT_EQ(out[n], 0);
  // An invalid byte in a string shows its own value.
  const u8 bad[] = {'a', 0x80, 0xE2, 0x82};
  EXPECT_EQ(UTF8Decode(bad, out, sizeof bad, 161), 4);
  EXPECT_EQ(std::vector<u16>(out, out + 4), (std::vector<u16>{'a', 0x80, 0xE2, 0x82}));
  // 200 ASCII bytes: 160 units and the 0 unit.
  const std::string many(200, 'x');
  std::vector<u16> big(200, 0xBEEF);
  EXPECT_EQ(UTF8Decode(reinterpret_cast<const u8*>(many.data()), big.data(), 200, 200), 160);
  EXPECT_EQ(big[160], 0);
  EXPECT_EQ(big[161], 0xBEEF);
  // The capacity bounds the output, the 0 unit included; length 0 writes nothing.
  u16 small[4] = {9, 9, 9, 9};
  EXPECT_EQ(UTF8Decode(reinterpret_cast<const u8*>("abcdef"), small, 6, 3), 2);
  EXPECT_EQ(small[2], 0);
  EXPECT_EQ(small[3], 9);
  EXPECT_EQ(UTF8Decode(reinterpret_cast<const u8*>("a"), small, 0, 4), 0);
  EXPECT_EQ(small[0], 'a');
  // Counting: "a" then C3 A9 is two characters.
  EXPECT_EQ(strlenutf8(reinterpret_cast<const u8*>("a\xC3\xA9"), 3), 2);
  EXPECT_EQ(strlenutf8(reinterpret_cast<const u8*>(many.data()), 200), 160);
}

TEST(Utf8, EncodingInPlaceAgainstIconv) {
  const std::vector<u16> units = {0x0041, 0x00E9, 0x20AC, 0x0E01, 0x07FF, 0x0800, 0x007F};
  std::vector<u8> buf(64, 0xEE);
  for (std::size_t k = 0; k < units.size(); ++k) {
    buf[2 * k] = static_cast<u8>(units[k] >> 8);
    buf[2 * k + 1] = static_cast<u8>(units[k]);
  }
  const std::string want = IconvToUtf8(units);
  const u16 n = ConvUCS2UTF8(buf.data(), static_cast<u16>(2 * units.size()), static_cast<u16>(buf.size()));
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), want);
  EXPECT_EQ(buf[n], 0);
  // "Aé€" gives 41 C3 A9 E2 82 AC 00, in 7 bytes exactly.
  u8 t[7] = {0x00, 0x41, 0x00, 0xE9, 0x20, 0xAC, 0xEE};
  EXPECT_EQ(ConvUCS2UTF8(t, 6, 7), 6);
  EXPECT_EQ(std::vector<u8>(t, t + 7), (std::vector<u8>{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00}));
  // With room for 5 bytes the euro does not fit: the conversion stops before it.
  u8 u[8] = {0x00, 0x41, 0x00, 0xE9, 0x20, 0xAC, 0xEE, 0xEE};
  EXPECT_EQ(ConvUCS2UTF8(u, 6, 5), 3);
  EXPECT_EQ(std::vector<u8>(u, u + 5), (std::vector<u8>{0x41, 0xC3, 0xA9, 0x00, 0x20}));
  // UTF8Encode: the same conversion; length 1 is one Latin-1 byte.
  u8 e[4] = {0xE9, 0xEE, 0xEE, 0xEE};
  UTF8Encode(e, 1, 4);
  EXPECT_EQ(std::vector<u8>(e, e + 4), (std::vector<u8>{0xC3, 0xA9, 0x00, 0xEE}));
  u8 f[6] = {0x20, 0xAC, 0xEE, 0xEE, 0xEE, 0xEE};
  UTF8Encode(f, 2, 6);
  EXPECT_EQ(std::vector<u8>(f, f + 4), (std::vector<u8>{0xE2, 0x82, 0xAC, 0x00}));
}

// Every base letter with every mark against NFC: the precomposed letter, or
// the base alone when Unicode has no single letter for the pair (the mark is dropped).
TEST(Utf8, VietnameseCompositionAgainstNfc) {
  const u16 bases[24] = {0x0041, 0x0045, 0x0049, 0x004F, 0x0055, 0x0059, 0x0061, 0x0065,
                         0x0069, 0x006F, 0x0075, 0x0079, 0x00C2, 0x00CA, 0x00D4, 0x00E2,
                         0x00EA, 0x00F4, 0x0102, 0x0103, 0x01A0, 0x01AF, 0x01A1, 0x01B0};
  const u16 marks[8] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0306, 0x0309, 0x031B, 0x0323};
  std::ostringstream prog;
  prog << "import unicodedata\n"
       << "for b in [";
  for (u16 b : bases) prog << b << ",";
  prog << "]:\n  for m in [";
  for (u16 m : marks) prog << m << ",";
  prog << "]:\n    s = unicodedata.normalize('NFC', chr(b) + chr(m))\n"
       << "    print(ord(s) if len(s) == 1 else 0)\n";
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_nfc.py";
  std::ofstream(path) << prog.str();
  bool ok = false;
  std::istringstream nfc(RunTool("python3 " + path, "", &ok));
  ASSERT_TRUE(ok) << "python3 did not run";
  int checked = 0;
  for (u16 b : bases)
    for (u16 m : marks) {
      int want = -1;
      ASSERT_TRUE(nfc >> want);
      const u16 src[3] = {b, m, 0};
      u16 dst[4] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
      u16 len = 2;
      kreGlyphRendering(dst, 4, src, &len);
      ASSERT_EQ(len, 1) << std::hex << b << "+" << m;
      EXPECT_EQ(dst[0], want ? want : b) << std::hex << b << "+" << m;
      ++checked;
    }
  EXPECT_EQ(checked, 192);
  // U+0340 and U+0341 count as U+0300 and U+0301; a mark with no letter before it is kept.
  const struct {
    std::vector<u16> in, out;
  } more[] = {
      {{'A', 0x0340}, {0x00C0}},
      {{'a', 0x0341}, {0x00E1}},
      {{'e', 0x0308}, {'e'}},
      {{0x0301, 'a'}, {0x0301, 'a'}},
  };
  for (const auto& c : more) {
    std::vector<u16> src = c.in;
    src.push_back(0);
    u16 dst[8];
    u16 len = static_cast<u16>(c.in.size());
    kreGlyphRendering(dst, 8, src.data(), &len);
    EXPECT_EQ(std::vector<u16>(dst, dst + len), c.out);
  }
}

}  // namespace
