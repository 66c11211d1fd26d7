// Build identity strings, rand/srand and the separate random source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "dinrand.h"
#include "l23rrm.h"
#include "version.h"

namespace {

TEST(BuildIdentity, StringsAndNumbers) {
  EXPECT_EQ(GetSoftwareVersion(), 0x120107A1u);
  EXPECT_STREQ(GetRevisionId(), "05/01/2004");
  EXPECT_EQ(std::strlen(GetTcdNumber()), 4u);
  EXPECT_STREQ(GetDeviceLayerVersionId(), "1.0");
  EXPECT_STREQ(GetManufacturerId(), "QUORVEL");
  EXPECT_STREQ(GetModelId(), "QUORVEL TLM-K204");
  EXPECT_STREQ(GetATModelID(), "TLM-K204");
  EXPECT_EQ(GetATModelID(), GetModelId() + 8) << "the AT model shares the model string's storage";
  EXPECT_STREQ(GetSWVername(), "K204WFPTN5");
  EXPECT_EQ(GetBuildSoftwareVersion(), GetSWVername());
  EXPECT_EQ(GetDSPFWMVersion(), 81);
}

TEST(BuildIdentity, VersionTables) {
  EXPECT_STREQ(a_MAT_Version[0], "S/W Version ");
  EXPECT_STREQ(a_MAT_Version[1], "K204WFPTN5");
  EXPECT_STREQ(a_MAT_Version[2], "D114");
  EXPECT_EQ(std::strlen(a_MAT_Version[3]), 8u);  // hh:mm:ss
  EXPECT_EQ(a_MAT_Version[3][2], ':');
  EXPECT_EQ(std::strlen(a_MAT_Version[4]), 11u);  // "Mmm dd yyyy"
  EXPECT_STREQ(a_MAT_Version[5], "GK204.05");
  EXPECT_STREQ(a_MAT_Version[6], "Dev. Version");
  const char* fta[] = {"S/W Version ", "GK204.05", "H/W Version", "REV 0.6"};
  for (unsigned i = 0; i < MAT_FTA_VERSION_ENTRIES; ++i) EXPECT_STREQ(a_MAT_FTATestApprovalVersion[i], fta[i]);
}

// A seed decides only the first number after it: one step of the radio
// layer's formula, scaled to 0..255; the next comes from the radio layer.
TEST(Rand, SeedAffectsOnlyTheFirstCall) {
  for (unsigned seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
    std::srand(seed);
    EXPECT_EQ(seedValid, 1);
    EXPECT_EQ(seedValue, seed);
    int first = std::rand();
    EXPECT_EQ(seedValid, 0);
    EXPECT_EQ(first, static_cast<int>(((seed * 25173u + 13849u) & 0xFFFFu) >> 8)) << seed;
    int second = std::rand();
    EXPECT_GE(second, 0);
    EXPECT_LE(second, 255);
  }
  // Without a seed every call is the radio layer's number in 0..255, and it varies.
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    int r = std::rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 255);
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 100u);
}

TEST(Rand, RadioGeneratorStaysInItsRange) {
  for (std::uint32_t n : {0u, 1u, 9u, 255u, 65535u}) {
    for (int i = 0; i < 50; ++i) EXPECT_LE(rrm54_30GenerateRandomNumber(n), n);
  }
}

// The separate source does not draw from rand's generator and does not repeat
// what rand gives after the same seed.
TEST(EntropySource, IndependentOfRand) {
  std::srand(7);
  int a = std::rand();
  std::uint32_t e1 = din7_1EntropyRandom32();
  std::srand(7);
  EXPECT_EQ(std::rand(), a) << "drawing from the separate source leaves rand's seeded step alone";
  std::set<std::uint32_t> seen{e1};
  for (int i = 0; i < 64; ++i) seen.insert(din7_1EntropyRandom32());
  EXPECT_EQ(seen.size(), 65u);
  std::uint8_t buf[13] = {};
  din7_3EntropyBytes(buf, sizeof buf);
  std::set<std::uint8_t> bytes(buf, buf + sizeof buf);
  EXPECT_GT(bytes.size(), 6u);
}

TEST(EntropySource, StirChangesTheSequence) {
  std::uint32_t a = din7_1EntropyRandom32();
  din7_2StirEntropy(0x1234);
  std::uint32_t b = din7_1EntropyRandom32();
  EXPECT_NE(a, b);
}

}  // namespace
