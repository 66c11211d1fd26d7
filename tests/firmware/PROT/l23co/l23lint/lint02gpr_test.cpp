// GPRS settings in the parameter store on a booted handset: the multislot
// class permutation of the factory tool, the last serving cell and the
// routing-area-update option, each saved to flash (read back from flash into
// the RAM image after the RAM copy was spoiled).
#include <gtest/gtest.h>

#include <cstdint>

#include "hen.h"
#include "hfd2pro.h"
#include "l23lint.h"
#include "power_rig.h"

namespace {

using power_rig::Rig;

constexpr std::uint8_t kTestTool = 60;

std::uint32_t word_at(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Boots, loads the parameter store's RAM image and returns the set-up block.
std::uint8_t* boot(Rig& rig) {
  rig.send(0, 10, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(2));
  std::uint8_t* setup = hfd2_30ReadBlockNameInRamImage(0x0700);
  EXPECT_NE(setup, nullptr);
  return setup;
}

// Spoils the RAM copy of a section and reads the section back from flash.
void reload(Rig& rig, std::uint8_t section, std::uint8_t* ram, std::size_t from, std::size_t n) {
  rig.settle_long();  // the parameter-store process writes the section
  for (std::size_t i = 0; i < n; ++i) ram[from + i] ^= 0xFF;
  rig.call_in(kTestTool, [section] { hfd2_0CheckValidityData(section); });
  rig.settle();
}

TEST(MultislotClass, PermutationStepsThroughFourEightNineTenAndKeepsTheOtherBits) {
  Rig rig;
  std::uint8_t* setup = boot(rig);
  ASSERT_NE(setup, nullptr);
  // Word 5 with every bit set except the class field, class 12 stored.
  const std::uint32_t others = ~(0x1Fu << 9);
  const std::uint32_t w = others | (12u << 9);
  for (int i = 0; i < 4; ++i) setup[20 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
  const std::uint8_t steps[] = {4, 8, 9, 10, 4};  // 12 is outside the cycle: 4 first
  for (std::uint8_t expected : steps) {
    std::uint8_t got = 0;
    rig.call_in(kTestTool, [&] { got = lint02_03PermutMultislotClass(); });
    rig.settle();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(word_at(setup + 20), others | (static_cast<std::uint32_t>(expected) << 9));
    EXPECT_EQ(lint02_01GetMultislotClass(), expected);
  }
  rig.call_in(kTestTool, [] { lint02_02SetMultislotClass(9); });
  rig.settle();
  reload(rig, 7, setup, 20, 4);
  EXPECT_EQ(word_at(setup + 20), others | (9u << 9)) << "the class reached flash";
}

TEST(MultislotClass, ClassesOutsideTheStandardAreRefused) {
  Rig rig;
  std::uint8_t* setup = boot(rig);
  ASSERT_NE(setup, nullptr);
  rig.call_in(kTestTool, [] { lint02_02SetMultislotClass(8); });
  rig.settle();
  const std::uint32_t before = word_at(setup + 20);
  for (std::uint8_t c : {0, 30, 200}) {
    rig.call_in(kTestTool, [c] { lint02_02SetMultislotClass(c); });
    rig.settle();
    EXPECT_EQ(word_at(setup + 20), before) << int(c);
    EXPECT_EQ(lint02_01GetMultislotClass(), 8) << int(c);
    EXPECT_TRUE(rig.has_report(LINT_ERR_MULTISLOT_CLASS | (static_cast<std::uint32_t>(c) << 16))) << int(c);
  }
}

TEST(GprsBlock, LastServingCellIsSavedAndTheSwitchOffOptionRead) {
  Rig rig;
  ASSERT_NE(boot(rig), nullptr);
  std::uint8_t* gprs = hfd2_30ReadBlockNameInRamImage(0x1600);
  ASSERT_NE(gprs, nullptr);
  // RR stores it from its own task; GMM's placeholder task stands in for it (RR is a built process).
  rig.call_in(17, [] { lint02_04SetLastServingCell(0x8000 | 600); });  // a PCS 1900 cell
  rig.settle();
  EXPECT_EQ(gprs[44], 0x82);
  EXPECT_EQ(gprs[45], 0x58);
  reload(rig, 22, gprs, 44, 2);
  EXPECT_EQ(lint02_05ReadLastServingCell(), 0x8000 | 600);
  gprs[11] |= 0x04;  // word 2 bit 2
  EXPECT_TRUE(lint02_06ReadRauAtSwitchOff());
  gprs[11] &= static_cast<std::uint8_t>(~0x04);
  gprs[8] = gprs[9] = gprs[10] = 0xFF;
  gprs[11] |= 0xFB;
  EXPECT_FALSE(lint02_06ReadRauAtSwitchOff());
}

TEST(SimMode, AdministrativeCodesMapToOneBit) {
  const struct {
    std::uint8_t code;
    std::uint8_t mode;
  } rows[] = {{0, 1}, {1, 1}, {2, 4}, {4, 8}, {128, 2}, {129, 2}, {3, 2}, {5, 2}, {1, 1}, {130, 1}};
  EXPECT_FALSE(lint04_02IsSimMode(0xFF)) << "no mode before MM sets it";
  for (const auto& r : rows) {
    lint04_01SetSimMode(r.code);
    EXPECT_EQ(vl_lint04_SimConfig, r.mode) << int(r.code);
    EXPECT_TRUE(lint04_02IsSimMode(r.mode));
    EXPECT_FALSE(lint04_02IsSimMode(static_cast<std::uint8_t>(~r.mode)));
  }
  EXPECT_TRUE(lint01_04Trace());
}

}  // namespace
