// Table-driven string conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dmn2conv.h"
#include "error_probe.h"

namespace {

// Checks string conversion between UCS-2, the GSM default alphabet and ASCII IRV, comparing both
// the bytes and the status that says how faithful they are. The kernel pools are set up before the
// first test runs. Each test then goes through Convert, which calls the converter, copies the
// result into a plain Result and releases the original, so that expectations never touch converter
// memory. UCS-2 travels as bytes, high byte first.
class PoolEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InitKernelPoolsForTest(); }
};
// Registered during static initialisation, because googletest must know an environment before
// RUN_ALL_TESTS; googletest then owns and deletes it.
const ::testing::Environment* const kPools = ::testing::AddGlobalTestEnvironment(new PoolEnvironment);

struct Result {
  std::vector<u8> bytes;
  u16 length;
  u8 status;
  bool hasString;
};

// The caller states outBytes because the length counts characters: 128 characters in UCS-2 fill
// 256 bytes. It must not exceed what the converter produced, and is ignored when no string comes
// back.
Result Convert(const std::vector<u8>& in, u16 chars, u8 from, u8 to, u8 origin, size_t outBytes) {
  const t_dmn_String s = {in.data(), chars, from};
  t_dmn_ConvertedString* r = dmn2_00ConvertString(&s, to, origin);
  EXPECT_NE(r, nullptr);
  // Everything needed is copied before the release below, including whether there was a string at
  // all.
  Result out{{}, r->v_Length, r->v_Status, r->p_String != nullptr};
  EXPECT_EQ(r->v_Format, to);
  if (r->p_String != nullptr) {
    out.bytes.assign(r->p_String, r->p_String + outBytes);
  }
  dmn2_01DesallocConvertString(r);
  return out;
}

std::vector<u8> Ucs(std::initializer_list<u16> units) {
  std::vector<u8> v;
  for (u16 u : units) {
    v.push_back(static_cast<u8>(u >> 8));
    v.push_back(static_cast<u8>(u));
  }
  return v;
}

// 3GPP TS 23.038 default alphabet, codes 0x00-0x7F, as published (0x1B listed as the escape).
const u16 kTs23038[128] = {
    0x0040, 0x00A3, 0x0024, 0x00A5, 0x00E8, 0x00E9, 0x00F9, 0x00EC, 0x00F2, 0x00C7, 0x000A, 0x00D8, 0x00F8,
    0x000D, 0x00C5, 0x00E5, 0x0394, 0x005F, 0x03A6, 0x0393, 0x039B, 0x03A9, 0x03A0, 0x03A8, 0x03A3, 0x0398,
    0x039E, 0x001B, 0x00C6, 0x00E6, 0x00DF, 0x00C9, 0x0020, 0x0021, 0x0022, 0x0023, 0x00A4, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x00A1,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x00C4, 0x00D6, 0x00D1, 0x00DC, 0x00A7, 0x00BF, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x00E4, 0x00F6, 0x00F1, 0x00FC, 0x00E0,
};

}  // namespace

TEST(Dmn2Conv, GsmAlphabetRoundTripsAgainstTs23038) {
  std::vector<u8> gsm(128);
  for (int i = 0; i < 128; ++i) {
    gsm[i] = static_cast<u8>(i);
  }
  const Result ucs = Convert(gsm, 128, DMN_FORMAT_GSM, DMN_FORMAT_UCS2, DMN_ORIGIN_PLAIN, 256);
  EXPECT_EQ(ucs.status, DMN_STATUS_EXACT);
  EXPECT_EQ(ucs.length, 128);
  for (int i = 0; i < 128; ++i) {
    // Joins two bytes high first: for i = 2, bytes 4 and 5 must give 0x0024, the dollar sign.
    EXPECT_EQ((ucs.bytes[2 * i] << 8) | ucs.bytes[2 * i + 1], kTs23038[i]) << i;
  }
  const Result back = Convert(ucs.bytes, 128, DMN_FORMAT_UCS2, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 128);
  EXPECT_EQ(back.status, DMN_STATUS_EXACT);
  // Getting all 128 codes back requires that no two of them share a UCS-2 value.
  EXPECT_EQ(back.bytes, gsm);
}

TEST(Dmn2Conv, EdgeCases) {
  Result r = Convert(Ucs({0x00C4}), 1, DMN_FORMAT_UCS2, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 1);
  EXPECT_EQ(r.bytes[0], 0x5B);
  EXPECT_EQ(r.status, DMN_STATUS_EXACT);
  r = Convert(Ucs({0x0100}), 1, DMN_FORMAT_UCS2, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 1);
  EXPECT_EQ(r.bytes[0], 'A');
  EXPECT_EQ(r.status, DMN_STATUS_APPROXIMATED);
  r = Convert(Ucs({0x20AC}), 1, DMN_FORMAT_UCS2, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 1);
  EXPECT_EQ(r.bytes[0], '?');
  EXPECT_EQ(r.status, DMN_STATUS_REPLACED);
  r = Convert({'^'}, 1, DMN_FORMAT_ASCII_IRV, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 1);
  EXPECT_EQ(r.bytes[0], '?');
  EXPECT_EQ(r.status, DMN_STATUS_REPLACED);
  r = Convert({'['}, 1, DMN_FORMAT_ASCII_IRV, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 1);
  EXPECT_EQ(r.bytes[0], '(');
  EXPECT_EQ(r.status, DMN_STATUS_APPROXIMATED);
  // GSM 0x5F is the section sign, which ASCII lacks, while 0x00 is '@'. One replaced character
  // sets the status of the whole string, even though the other converts.
  r = Convert({0x5F, 0x00}, 2, DMN_FORMAT_GSM, DMN_FORMAT_ASCII_IRV, DMN_ORIGIN_PLAIN, 2);
  EXPECT_EQ(r.bytes, (std::vector<u8>{'?', '@'}));
  EXPECT_EQ(r.status, DMN_STATUS_REPLACED);
  // Two passes through GSM.
  r = Convert(Ucs({0x00E9}), 1, DMN_FORMAT_UCS2, DMN_FORMAT_ASCII_IRV, DMN_ORIGIN_PLAIN, 1);
  // GSM has this letter at 0x05, so the first pass is exact and the loss arises in the second; the
  // final status must still show it.
  EXPECT_EQ(r.bytes[0], 'e');
  EXPECT_EQ(r.status, DMN_STATUS_APPROXIMATED);
  r = Convert({'a', '{'}, 2, DMN_FORMAT_ASCII_IRV, DMN_FORMAT_UCS2, DMN_ORIGIN_PLAIN, 4);
  EXPECT_EQ(r.bytes, Ucs({'a', '('}));
  // Counted strings.
  r = Convert({}, 0, DMN_FORMAT_GSM, DMN_FORMAT_UCS2, DMN_ORIGIN_COUNTED, 2);
  // An empty counted string still gets its two-byte count of zero, which the length leaves out.
  EXPECT_EQ(r.bytes, (std::vector<u8>{0, 0}));
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(r.status, DMN_STATUS_EXACT);
  r = Convert({'a', 'b', 'c'}, 3, DMN_FORMAT_GSM, DMN_FORMAT_UCS2, DMN_ORIGIN_COUNTED, 8);
  // The GSM input has no count of its own; the output starts with 3, high byte first, then three
  // two-byte characters, 8 bytes in all.
  EXPECT_EQ(r.bytes, (std::vector<u8>{0, 3, 0, 'a', 0, 'b', 0, 'c'}));
  // Counted UCS-2 input does carry its count in front, and the character count passed to Convert
  // leaves those two bytes out.
  std::vector<u8> counted = {0, 2};
  for (u8 b : Ucs({0x00C7, 0x00E7})) {
    counted.push_back(b);
  }
  r = Convert(counted, 2, DMN_FORMAT_UCS2, DMN_FORMAT_GSM, DMN_ORIGIN_COUNTED, 3);
  // 'Ç' exact at 0x09 (3GPP TS 23.038); 'ç' its look-alike; a terminator last.
  EXPECT_EQ(r.bytes, (std::vector<u8>{0x09, 0x09, 0x00}));
  EXPECT_EQ(r.status, DMN_STATUS_APPROXIMATED);
  r = Convert({0x09}, 1, DMN_FORMAT_GSM, DMN_FORMAT_ASCII_IRV, DMN_ORIGIN_PLAIN, 1);
  EXPECT_EQ(r.bytes[0], 'C');
  // No path.
  r = Convert(Ucs({'a'}), 1, DMN_FORMAT_UCS2, 9, DMN_ORIGIN_PLAIN, 0);
  // Even without a path the converter returns a result object, which Convert reads and releases as
  // usual.
  EXPECT_EQ(r.status, DMN_STATUS_NO_CONVERSION);
  EXPECT_FALSE(r.hasString);
  EXPECT_EQ(r.length, 0);
  // Same format: a copy.
  r = Convert({'x', 'y'}, 2, DMN_FORMAT_GSM, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 2);
  EXPECT_EQ(r.bytes, (std::vector<u8>{'x', 'y'}));
  dmn2_01DesallocConvertString(nullptr);
}

TEST(Dmn2Conv, ApproximationTableCoversItsCharacters) {
  // The loop below walks exactly this many rows of three bytes: UCS-2 high, UCS-2 low, GSM code.
  EXPECT_EQ(s_dmn_UCS2ToApproximateGsmConversion.v_NumberOfElements, 348);
  // Rows sorted by UCS-2 and every GSM code in the default alphabet.
  const u8* p = s_dmn_UCS2ToApproximateGsmConversion.p_Table;
  for (int i = 0; i < 348; ++i) {
    EXPECT_LT(p[3 * i + 2], 0x80);
    if (i > 0) {
      // Strictly less, so a duplicate UCS-2 value fails as well as a misplaced row.
      EXPECT_LT((p[3 * i - 3] << 8) | p[3 * i - 2], (p[3 * i] << 8) | p[3 * i + 1]);
    }
  }
  struct {
    u16 ucs;
    u8 gsm;
  } cases[] = {{0x01D5, 0x5E}, {0x03C9, 0x15}, {0x03B1, 'A'}, {0x0149, 'n'},  {0x00AB, '"'},
               {0x037E, ';'},  {0x01FF, 0x0C}, {0x0110, 'D'}, {0x00E7, 0x09}, {0x038F, 0x15}};
  for (const auto& c : cases) {
    const Result r = Convert(Ucs({c.ucs}), 1, DMN_FORMAT_UCS2, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 1);
    EXPECT_EQ(r.bytes[0], c.gsm) << std::hex << c.ucs;
    EXPECT_EQ(r.status, DMN_STATUS_APPROXIMATED) << std::hex << c.ucs;
  }
}

TEST(Dmn2Conv, OverlongStringIsRefused) {
  ErrorProbe probe;
  // In UCS-2 these characters would need 8000 bytes; the same-format copy below, at 4000 bytes,
  // must be refused too.
  const std::vector<u8> in(4000, 'a');
  const Result r = Convert(in, 4000, DMN_FORMAT_ASCII_IRV, DMN_FORMAT_UCS2, DMN_ORIGIN_PLAIN, 0);
  EXPECT_EQ(r.status, DMN_STATUS_NO_CONVERSION);
  EXPECT_FALSE(r.hasString);
  const Result copy = Convert(in, 4000, DMN_FORMAT_GSM, DMN_FORMAT_GSM, DMN_ORIGIN_PLAIN, 0);
  EXPECT_EQ(copy.status, DMN_STATUS_NO_CONVERSION);
  // Refusal is told through the status alone, with nothing reaching the probe, which has to exist
  // before the first conversion.
  EXPECT_FALSE(probe.Reported());
}
