// The block catalogue against the layout the modules rely on.
#include <gtest/gtest.h>

#include <string>

#include "hfd2pro.h"

namespace {

// Pins the block catalogue to fixed numbers, so a shifted block shows up as a test failure or a
// stopped build. Literal rows are looked up through the same calls the store uses, then each
// listed section's table is walked against its record size and the constant defaults are checked
// for header and chosen bytes. The later tests compare the named catalogue and its compile-time
// accessors with those same tables. They only read constant tables and need no flash start-up or
// order among themselves.
struct Row {
  // The high byte is the section and the low byte the entry in its table: 0x0F5D is entry 93 of
  // section 15.
  std::uint16_t block;
  // Counted from the start of the section record, header included, so a first block usually sits
  // at 8.
  std::uint16_t offset;
  std::uint16_t length;
};

// Rows taken from the catalogue, every section and every run's first and last element.
constexpr Row kRows[] = {
    {0x0001, 8, 2},      {0x001D, 64, 2},     {0x001E, 66, 2},     {0x0501, 86, 1},     {0x0701, 12, 4},
    {0x0702, 28, 12},    {0x0703, 40, 8},     {0x0704, 0, 0},      {0x0901, 12, 4},     {0x0904, 84, 96},
    {0x090F, 1140, 96},  {0x0910, 1236, 152}, {0x091A, 2756, 100}, {0x092E, 4756, 96},  {0x092F, 4852, 4},
    {0x0A01, 8, 100},    {0x0A06, 255, 1},    {0x0A0B, 264, 2},    {0x0A0C, 496, 40},   {0x0A0D, 536, 8},
    {0x0B01, 8, 7840},   {0x0C01, 8, 240},    {0x0C02, 248, 40},   {0x0C3D, 2608, 40},  {0x0E01, 8, 4},
    {0x0E02, 12, 8},     {0x0E10, 124, 8},    {0x0E11, 132, 4},    {0x0E12, 136, 4},    {0x0E13, 140, 40},
    {0x0F01, 8, 92},     {0x0F09, 136, 78},   {0x0F1E, 296, 8},    {0x0F23, 360, 14},   {0x0F2A, 458, 14},
    {0x0F2B, 472, 13},   {0x0F32, 563, 13},   {0x0F33, 576, 28},   {0x0F39, 636, 192},  {0x0F4A, 923, 73},
    {0x0F51, 1011, 24},  {0x0F5D, 1092, 4},   {0x0F5F, 1100, 142}, {0x0F68, 2378, 142}, {0x0F6B, 2536, 300},
    {0x0F70, 3136, 82},  {0x0F74, 3224, 45},  {0x0F75, 3269, 1},   {0x0F76, 4260, 4},   {0x0F7B, 4536, 68},
    {0x0F82, 4768, 8},   {0x0F83, 5188, 6},   {0x0F88, 5200, 4},   {0x0F8A, 5468, 264}, {0x0F8B, 4776, 20},
    {0x0F9E, 5156, 20},  {0x0F9F, 3272, 88},  {0x0FA0, 3360, 30},  {0x0FBD, 4230, 30},  {0x0FBE, 5176, 10},
    {0x0FBF, 5186, 1},   {0x1101, 8, 4},      {0x110C, 30, 3},     {0x110D, 36, 4},     {0x1115, 47, 1},
    {0x111C, 192, 208},  {0x1301, 8, 4},      {0x1306, 20, 2},     {0x130B, 160, 1800}, {0x130D, 2124, 164},
    {0x1313, 2315, 1},   {0x1314, 0, 0},      {0x1402, 12, 800},   {0x1406, 3212, 800}, {0x140C, 4012, 1},
    {0x140E, 4024, 129}, {0x1507, 32, 2},     {0x1605, 27, 14},    {0x1609, 44, 2},     {0x1701, 240, 8},
    {0x1801, 84, 104},   {0x1905, 78, 24},    {0x196D, 2574, 24},  {0x196E, 2600, 4},   {0x1972, 3204, 1024},
    {0x1A01, 8, 320},    {0x1A19, 7688, 320}, {0x1B15, 1048, 52},  {0x1B3C, 3076, 52},  {0x1C01, 8, 54},
    {0x1C29, 2168, 54},  {0x1C3C, 3194, 54},
};

TEST(Catalogue, RowsMatch) {
  for (const Row& r : kRows) {
    const t_hee_BlockName* b = hee_Block(r.block);
    // Must be an ASSERT: the next lines dereference the pointer, and an unknown block gives null.
    ASSERT_NE(b, nullptr) << std::hex << r.block;
    EXPECT_EQ(b->v_BlockOffset, r.offset) << std::hex << r.block;
    EXPECT_EQ(b->v_BlockLength, r.length) << std::hex << r.block;
    EXPECT_EQ(hfd2_29BlockNameOffset(r.block), r.offset);
  }
}

TEST(Catalogue, CountsSizesAndBounds) {
  struct Sec {
    std::uint8_t n;
    std::uint16_t size;
    // Counts entry 0 too, so a section with 1 here has no numbered blocks and the inner loop below
    // does not run for it.
    std::uint8_t blocks;
  };
  const Sec secs[] = {{0, 68, 32},     {1, 24, 1},     {2, 4528, 1},    {3, 320, 1},   {4, 568, 1},   {5, 120, 2},
                      {6, 120, 1},     {7, 56, 6},     {9, 4856, 48},   {10, 544, 14}, {11, 7848, 2}, {12, 2648, 62},
                      {13, 104, 1},    {14, 180, 20},  {15, 5732, 192}, {16, 40, 1},   {17, 400, 29}, {18, 124, 1},
                      {19, 2316, 21},  {20, 4156, 15}, {21, 36, 8},     {22, 48, 10},  {23, 248, 2},  {24, 188, 2},
                      {25, 4228, 115}, {26, 8008, 26}, {27, 3128, 61},  {28, 3248, 61}};
  for (const Sec& s : secs) {
    const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[s.n];
    // The cast to int matters for the message: a std::uint8_t would be printed as a character.
    EXPECT_EQ(t.v_NbBlocks, s.blocks) << int(s.n);
    EXPECT_EQ(hee_SectionSize(s.n), s.size) << int(s.n);
    // Every block lies in its record behind the header, except the entries the
    // catalogue itself marks as running past the end (refused on use).
    for (std::uint8_t i = 1; i < t.v_NbBlocks; ++i) {
      // Rebuilds the block name from section and index: section 20, entry 7 gives 0x1407.
      std::uint16_t bn = static_cast<std::uint16_t>(s.n << 8 | i);
      bool past_end = bn == 0x001F || (bn >= 0x1407 && bn <= 0x140B);
      const t_hee_BlockName& b = t.p_Blocks[i];
      // Entries without bytes, such as 0x0704 and 0x1314, have offset 0 and would fail the header
      // check below.
      if (b.v_BlockLength == 0) continue;
      EXPECT_GE(b.v_BlockOffset, 8) << std::hex << bn;
      // Compares in both directions: a normal block must fit, and a listed exception must really
      // overrun. Ending exactly at the record's end counts as fitting: 0x001E gives 66 + 2 = 68,
      // the size of section 0. The sum is computed as int, so it cannot wrap at 16 bits.
      EXPECT_EQ(b.v_BlockOffset + b.v_BlockLength > s.size, past_end) << std::hex << bn;
    }
  }
  EXPECT_EQ(a_hee_BlockNameSectionsTables[8].p_Blocks, nullptr);
  // Defaults carry a good header.
  for (std::uint8_t s = 0; s < HEE_NB_SECTIONS; ++s) {
    const std::uint8_t* d = v_hee_SectionInformation[s].p_DefaultSectionAddress;
    // Sections 5 and 6, for example, have no constant default; theirs is built at run time.
    if (!d) continue;
    std::uint16_t size = hee_SectionSize(s);
    EXPECT_EQ(d[1], a_hee_SectionVersion[s]) << int(s);
    // The size is stored high byte first: 5732 is 0x16, 0x64.
    EXPECT_EQ(d[2] << 8 | d[3], size) << int(s);
    // The sum starts at byte 1 and covers size - 1 bytes, because byte 0 holds the result.
    // Changing any default byte therefore usually means updating byte 0 as well.
    EXPECT_EQ(hfd2_5ComputesChecksum(d + 1, static_cast<std::uint16_t>(size - 1)), d[0]) << int(s);
  }
}

TEST(Catalogue, TellingDefaults) {
  // Indices here are offsets in the whole record, not in a block; moving a block means moving
  // these numbers too.
  const std::uint8_t* s15 = v_hee_SectionInformation[15].p_DefaultSectionAddress;
  EXPECT_EQ(s15[902], 0xFF);
  EXPECT_EQ(s15[907], 50);
  EXPECT_EQ(s15[908], 0x55);
  EXPECT_EQ(s15[1005], 0x11);
  EXPECT_EQ(s15[1006], 0xF2);
  EXPECT_EQ(s15[1010], 1);
  EXPECT_EQ(s15[1088], 36);
  // The organiser's formats (block 0x0F5D at 1092): the light skin, 24 hours, day first, no
  // automatic power-on.
  EXPECT_EQ(s15[1092], 1);
  EXPECT_EQ(s15[1093], 0);
  EXPECT_EQ(s15[1094], 0);
  EXPECT_EQ(s15[1095], 0);
  const std::uint8_t* s17 = v_hee_SectionInformation[17].p_DefaultSectionAddress;
  EXPECT_EQ(s17[24], 61);
  EXPECT_EQ(s17[30], 'S');
  EXPECT_EQ(s17[47], 14);
  const std::uint8_t* s19 = v_hee_SectionInformation[19].p_DefaultSectionAddress;
  EXPECT_EQ(s19[12] << 8 | s19[13], 106);
  // High byte first again: 2000 is 0x07D0, so bytes 14 and 15 are 0x07 and 0xD0.
  EXPECT_EQ(s19[14] << 8 | s19[15], 2000);
  const std::uint8_t* s22 = v_hee_SectionInformation[22].p_DefaultSectionAddress;
  EXPECT_EQ(s22[26], 0x07);
  EXPECT_EQ(s22[38], 0xFE);
  EXPECT_EQ(s22[42], 189);
  // With only bits 14 and 15 set, the features word is 0x0000C000: byte 14 is 0xC0 and bytes 12,
  // 13 and 15 are zero.
  const std::uint8_t* s7 = v_hee_SectionInformation[7].p_DefaultSectionAddress;
  EXPECT_EQ(s7[28], 'A');
  EXPECT_EQ(s7[30], 0);
  // s_hee_Features: the board's bands, E-GSM 900 (bit 14) and DCS 1800 (bit 15); no other switch.
  EXPECT_EQ(s7[12] << 24 | s7[13] << 16 | s7[14] << 8 | s7[15], (1 << 15) | (1 << 14));
}

// A fresh image's IMEI record (section 1) holds a valid IMEI (3GPP TS 23.003 6.2.1): TAC, FAC
// and SNR as 14 BCD digits, the first digit in the high half of each octet, and v_hee_CheckDigit
// their Luhn check digit (Annex B); the production record names the test handset at octet 30.
TEST(Catalogue, AFreshImageCarriesAValidTestImei) {
  const std::uint8_t* s1 = v_hee_SectionInformation[1].p_DefaultSectionAddress;
  unsigned sum = 0;
  for (unsigned i = 0; i < 14; ++i) {
    // Two digits per octet: i = 0 and 1 come from octet 8, i = 13 from the low half of octet 14.
    const unsigned d = i % 2 == 0 ? s1[8 + i / 2] >> 4 : s1[8 + i / 2] & 0x0F;
    ASSERT_LE(d, 9u) << i;
    const unsigned v = i % 2 == 1 ? 2 * d : d;
    // Subtracting 9 adds the two digits of a doubled value: 7 doubles to 14, which counts as 1 + 4
    // = 5.
    sum += v > 9 ? v - 9 : v;
  }
  // The outer remainder turns 10 into 0 when the sum is already a multiple of ten; a sum of 52
  // gives 8.
  EXPECT_EQ(s1[15], (10 - sum % 10) % 10);
  EXPECT_EQ(s1[1], 1) << "the record's version";
  const std::uint8_t* s23 = v_hee_SectionInformation[23].p_DefaultSectionAddress;
  // The explicit length of 9 means the name needs no terminator in the record.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s23 + 30), 9), "TEST00001");
}

}  // namespace

// Every block of the catalogue by name: its identity, offset and length are the
// ones the store's block tables hold, and the typed accessors reach them.
#include "hfd2blk.h"

namespace {

TEST(CatalogueNames, EveryNamedBlockMatchesTheBlockTables) {
  for (const t_hee_CatalogueEntry& e : a_hee_BlockCatalogue) {
    const t_hee_BlockName* b = hee_Block(e.v_BlockName);
    ASSERT_NE(b, nullptr) << std::hex << e.v_BlockName << " " << e.p_Field;
    EXPECT_EQ(b->v_BlockOffset, e.v_Offset) << std::hex << e.v_BlockName << " " << e.p_Field;
    EXPECT_EQ(b->v_BlockLength, e.v_Length) << std::hex << e.v_BlockName << " " << e.p_Field;
  }
}

// These are compile-time checks, so a mismatch stops the build instead of failing at run time.
TEST(CatalogueNames, NamesCarryTheCataloguePositions) {
  static_assert(hee_SettingParam::v_hee_TotalIcomTimerL1::name == 0x0F0D);
  static_assert(hee_SettingParam::v_hee_TotalIcomTimerL1::offset == 228);
  static_assert(std::is_same_v<hee_SettingParam::v_hee_TotalIcomTimerL1::value_type, std::uint32_t>);
  static_assert(hee_SettingParam::s_hee_ExtE_a_hee_Record8::length == 13);
  static_assert(hee_SettingParam::s_hee_CcpE_a_hee_Record1::length == 14);
  static_assert(hee_CALLListParam::a_hee_NumberList::name(59) == 0x0C3D);
  // Array accessors count from 0. With 40-byte records starting at 248 (block 0x0C02), element 59
  // lies at 248 + 59 * 40 = 2608.
  static_assert(hee_CALLListParam::a_hee_NumberList::offset(59) == 2608);
  static_assert(hee_HotKeyParam::a_hee_SpeedDial::name(3) == 0x0907);
  static_assert(hee_SetupParam::no_bytes_0704::length == 0);
  static_assert(hee_WapEncryptedDataParam::a_hee_UAProfURL::offset == 4024);
  static_assert(hee_ProductionParam::v_hee_phone_BdAddr::name == 0x1701);
  static_assert(hee_SysErrorRecord::s_hee_GSMstring::name == 0x0E13);
  SUCCEED();
}

}  // namespace

namespace {
TEST(CatalogueNames, CallListAndDebugConstants) {
  static_assert(HEE_CALLLIST_RECORD(60) == HEE_CALLLIST_RECORD_60);
  // The macro counts records from 1 while the accessor counts from 0, so record 1 is element 0.
  static_assert(HEE_CALLLIST_RECORD(1) == hee_CALLListParam::a_hee_NumberList::name(0));
  static_assert(HEE_CALLLIST_END == HEE_CALLLIST_RECORD_60 + 1);
  static_assert(HEE_DEBUG_ERROR(15) == HEE_DEBUG_ERROR_15);
  static_assert(HEE_DEBUG_ERROR(1) == hee_SysErrorRecord::a_hee_Errors::name(0));
  static_assert(HEE_DEBUG_GSM_STRING == hee_SysErrorRecord::s_hee_GSMstring::name);
  // The end names lie outside the tables, so a loop can use them as an exclusive bound, but a
  // lookup must give null.
  EXPECT_EQ(hee_Block(HEE_DEBUG_END), nullptr);
  EXPECT_EQ(hee_Block(HEE_CALLLIST_END), nullptr);
}
}  // namespace
