// Start-up of the store over damaged section copies: the status each damage
// gives, the report that names it, and whether the saved value or the
// defaults come out; the section defaults of the built sections 5 and 6; a
// whole-section save's header; the watchdog during the section checks.
#include <gtest/gtest.h>

#include <cstring>

#include "board/sysdev.h"
#include "din3def.h"
#include "store_rig.h"

namespace {

using namespace rig;

enum class Value { kSaved, kDefault };

struct DamageCase {
  const char* name;
  std::uint8_t section;  // the section whose only copy is damaged
  std::uint32_t offset;  // byte of the copy's header or data changed
  std::uint16_t xor16;   // applied to the halfword holding that byte
  std::uint8_t status;   // section status after the start
  std::uint32_t report;  // the non-blocking report naming it (0: none)
  std::uint8_t watched;  // the section whose value is looked at
  Value value;
};

// A telling byte of each watched section, saved with a value other than its default.
struct Watched {
  std::uint16_t block;
  std::uint8_t index, saved, deflt;
};
Watched watched_of(std::uint8_t s) {
  if (s == 22) return {0x1608, 0, 7, 63};
  return {0x1505, 3, 9, 2};  // section 21: v_hee_DetachTimer
}

class StartupDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StartupDamage, StatusReportAndValue) {
  const DamageCase& c = GetParam();
  boot();
  // One copy per section, holding saved (non-default) values.
  for (std::uint8_t s : {21, 22}) {
    Watched w = watched_of(s);
    std::uint8_t v[256];
    std::memcpy(v, hfd2_30ReadBlockNameInRamImage(w.block), hee_Block(w.block)->v_BlockLength);
    v[w.index] = w.saved;
    save(w.block, v);
  }
  flush();
  ASSERT_TRUE(hfd2_13CleanUpInitSector(2));
  boot();
  ASSERT_EQ(hfd2_30ReadBlockNameInRamImage(watched_of(21).block)[watched_of(21).index], watched_of(21).saved);
  // The damage.
  std::uint32_t at = (a_AddressValidSection[c.section] + c.offset) & ~1u;
  if (c.xor16) flash().poke16(at, flash().peek16(at) ^ c.xor16);
  din3ErrorCode = 0;
  clear_errors();
  boot();
  EXPECT_EQ(hee0_43ReadStatus(c.section), c.status);
  if (c.report)
    EXPECT_TRUE(reported(c.report)) << std::hex << c.report;
  else
    EXPECT_FALSE(reported(0x41020100 + c.section) || reported(0x41020200 + c.section));
  Watched w = watched_of(c.watched);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(w.block)[w.index], c.value == Value::kSaved ? w.saved : w.deflt);
  // Whatever was replaced by defaults is sound at the next start.
  boot();
  EXPECT_EQ(hee0_43ReadStatus(c.section), HEE_STATUS_VALID);
  EXPECT_EQ(hee0_43ReadStatus(c.watched), HEE_STATUS_VALID);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(w.block)[w.index], c.value == Value::kSaved ? w.saved : w.deflt);
}

// Header: byte 0 checksum, 1 version, 2-3 size (big-endian), 4-7 "1234".
// Section 22 is the last of its flash sector, 21 the one before it; 22 is 48
// bytes, 21 is 36.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupDamage,
    ::testing::Values(
        DamageCase{"None", 22, 0, 0, HEE_STATUS_VALID, 0, 22, Value::kSaved},
        DamageCase{"DataByte", 22, 20, 0x0100, HEE_STATUS_CHECKSUM, 0x41020200 + 22, 22, Value::kDefault},
        DamageCase{"Checksum", 22, 0, 0x0100, HEE_STATUS_CHECKSUM, 0x41020200 + 22, 22, Value::kDefault},
        DamageCase{"Version", 22, 0, 0x0001, HEE_STATUS_VERSION_OR_SIZE, 0, 22, Value::kDefault},
        DamageCase{"Signature", 22, 4, 0x0100, HEE_STATUS_ABSENT, 0, 22, Value::kDefault},
        // 48 -> 52: a multiple of 4, the copy ends inside the sector.
        DamageCase{"SizeMultipleOf4", 22, 2, 0x0004, HEE_STATUS_VERSION_OR_SIZE, 0x41020100 + 22, 22, Value::kDefault},
        // 48 -> 50: not a multiple of 4.
        DamageCase{"SizeOdd", 22, 2, 0x0002, HEE_STATUS_VERSION_OR_SIZE, 0x41020100 + 22, 22, Value::kDefault},
        // 36 -> 38 on the copy before 22's: 21 gets defaults, and 22's base copy is
        // still found at the block-table position, its saved value kept.
        DamageCase{"SizeOddBeforeTheNextSection", 21, 2, 0x0002, HEE_STATUS_VERSION_OR_SIZE, 0x41020100 + 21, 22,
                   Value::kSaved},
        DamageCase{"SizeOddLooksAtTheSectionItself", 21, 2, 0x0002, HEE_STATUS_VERSION_OR_SIZE, 0x41020100 + 21, 21,
                   Value::kDefault}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// A base copy of another layout (a larger record, its size field a multiple of
// 4): the reader finds its link word and the next base copy behind it by its
// own size field, not by the block table's.
TEST(StartupDamage, ChainIsFollowedByTheCopysOwnSize) {
  boot();
  std::uint8_t v[256];
  std::memcpy(v, hfd2_30ReadBlockNameInRamImage(0x1608), hee_Block(0x1608)->v_BlockLength);
  v[0] = 7;
  save(0x1608, v);
  flush();
  ASSERT_TRUE(hfd2_13CleanUpInitSector(2));
  boot();
  // Section 22's base copy claims 52 bytes: its link word is read at +52, so a
  // newer copy linked from there is the valid one.
  std::uint32_t base = a_AddressValidSection[22];
  flash().poke16(base + 2, 52);
  std::uint32_t newer = a_DefineSector[2].v_AddressFreeSector + 8;  // behind the 4 bytes the old size implies
  std::uint8_t rec[48];
  std::memcpy(rec, a_hee_RamSection[22], 48);
  rec[hee_Block(0x1608)->v_BlockOffset] = 5;
  hee_SetChecksum(rec, 48);
  for (int i = 0; i < 48; i += 2) flash().poke16(newer + i, static_cast<std::uint16_t>(rec[i] << 8 | rec[i + 1]));
  flash().poke16(base + 52, static_cast<std::uint16_t>(newer >> 16));
  flash().poke16(base + 54, static_cast<std::uint16_t>(newer));
  clear_errors();
  boot();
  EXPECT_EQ(a_AddressValidSection[22], newer);
  EXPECT_EQ(hee0_43ReadStatus(22), HEE_STATUS_VALID);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1608)[0], 5);
  EXPECT_EQ(a_DefineSector[2].v_AddressFreeSector, newer + 48 + 4);
}

// Sections 5 and 6 have no constant default: the RAM default is built (section
// 5: header {version 4, size 120, "1234"}, bytes 8-99 zero, bytes 100-119 kept;
// section 6: 0xFF), and the flash default is the RAM image byte for byte,
// checksum included, so the next start finds it valid.
TEST(BuiltDefaults, FlashDefaultEqualsTheRamDefaultAndKeepsSection5Bytes100To119) {
  boot();
  for (std::uint8_t s : {5, 6}) {
    std::uint32_t v = a_AddressValidSection[s];
    for (std::uint32_t o = 100; o < 120; o += 2) flash().poke16(v + o, 0x1122);
    flash().poke16(v + 50, flash().peek16(v + 50) ^ 0x0100);  // checksum now wrong
  }
  boot();
  for (std::uint8_t s : {5, 6}) {
    EXPECT_EQ(hee0_43ReadStatus(s), HEE_STATUS_CHECKSUM) << int(s);
    auto r = ram(s);
    unsigned sum = 0;
    for (int i = 1; i < 120; ++i) sum += r[i];
    EXPECT_EQ(r[0], sum & 0xFF) << int(s);  // the header's checksum holds for the record
    EXPECT_EQ(r[1], s == 5 ? 4 : 5);
    EXPECT_EQ(r[2] << 8 | r[3], 120);
    EXPECT_EQ(std::memcmp(r.data() + 4, "1234", 4), 0);
    for (int i = 8; i < 100; ++i) EXPECT_EQ(r[i], s == 5 ? 0 : 0xFF) << int(s) << " byte " << i;
    for (int i = 100; i < 120; ++i) EXPECT_EQ(r[i], s == 5 ? (i % 2 ? 0x22 : 0x11) : 0xFF) << int(s) << " byte " << i;
    std::uint32_t v = a_AddressValidSection[s];
    for (int i = 0; i < 120; ++i) EXPECT_EQ(dfd0_ReadByte(v + i), r[i]) << int(s) << " byte " << i;
  }
  // With bytes 100-119 zero the checksum is the one of the fixed header, 0x46; section 6's is 0xD7.
  EXPECT_EQ(ram(6)[0], 0xD7);
  boot();
  EXPECT_EQ(hee0_43ReadStatus(5), HEE_STATUS_VALID);
  EXPECT_EQ(hee0_43ReadStatus(6), HEE_STATUS_VALID);
  EXPECT_EQ(ram(5)[100], 0x11);
}

TEST(BuiltDefaults, Section5OfAVirginFlashHasTheFixedHeader) {
  boot();
  auto r = ram(5);
  const std::uint8_t header[8] = {0x46, 4, 0, 120, '1', '2', '3', '4'};
  EXPECT_EQ(std::memcmp(r.data(), header, 8), 0);
}

// A whole-section save repairs the size field of the working copy (reported)
// but keeps the version and signature it carries: a record of another layout
// is found out by the next start, which does not take it.
TEST(WholeSectionSave, RepairsOnlyTheSizeField) {
  boot();
  std::uint8_t rec[36];
  std::memcpy(rec, a_hee_RamSection[21], sizeof rec);
  rec[1] = 9;                       // another version
  rec[2] = 0x12, rec[3] = 0x34;     // a wrong size
  std::memcpy(rec + 4, "ABCD", 4);  // a wrong signature
  rec[8 + 3] = 0x5A;
  clear_errors();
  save(0x1500, rec);
  EXPECT_TRUE(reported(HFD_ERR_SAVE_RAM_SIZE));
  const std::uint8_t* w = a_ConvertRamFmmTable[21];
  EXPECT_EQ(w[1], 9);
  EXPECT_EQ(w[2] << 8 | w[3], 36);
  EXPECT_EQ(std::memcmp(w + 4, "ABCD", 4), 0);
  const std::uint32_t before = a_AddressValidSection[21];
  flush();
  EXPECT_NE(a_AddressValidSection[21], before);  // written as it was saved
  boot();
  // A copy without "1234" is not followed from the chain: the start keeps the
  // copy before it, the defaults here.
  EXPECT_EQ(a_AddressValidSection[21], before);
  EXPECT_EQ(hee0_43ReadStatus(21), HEE_STATUS_VALID);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1505)[3], 2);
}

TEST(SectionCheck, RestartsTheWatchdogForEverySection) {
  boot();
  auto& wd = board::sys().reset_power;
  wd.enable(true);
  const auto kicks = wd.kicks();
  for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s) hfd2_0CheckValidityData(s);
  EXPECT_GE(wd.kicks() - kicks, HEE_NB_SECTIONS);
  wd.enable(false);
}

}  // namespace
