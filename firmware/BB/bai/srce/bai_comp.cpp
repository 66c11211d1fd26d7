// Compressor curves: 63 gains in Q11 (2,048 = unity), one per input-level step.
#include "basictypes.h"
#include <array>

#include "bai.h"

namespace {

using Table = std::array<u16, BAI_COMP_TABLE_SIZE>;

// Rises through the given points, then holds the last one.
template <std::size_t N>
constexpr Table Rising(const u16 (&points)[N]) {
  Table t{};
  // Ten points fill entries 0 to 9, and entries 10 to 62 repeat the tenth.
  for (std::size_t i = 0; i < BAI_COMP_TABLE_SIZE; ++i) t[i] = points[i < N ? i : N - 1];
  return t;
}

// Rises linearly from `low` to `high` over `rise` steps, holds until `fall`, then
// falls linearly back to `end` at the last step (loud inputs are limited).
constexpr Table RiseFall(u16 low, u16 high, std::size_t rise, std::size_t fall, u16 end) {
  Table t{};
  for (std::size_t i = 0; i < BAI_COMP_TABLE_SIZE; ++i) {
    // Dividing by rise - 1 makes the last rising step land exactly on high, so rise must be at
    // least 2. The product is unsigned, so high must not be below low, nor below end in the fall.
    // For kTab0606C, entry 0 is 640, entry 1 is 790 and entry 15 is 2900; entry 48 is 2844 and
    // entry 62 is 2048.
    if (i < rise)
      t[i] = static_cast<u16>(low + (high - low) * i / (rise - 1));
    else if (i < fall)
      t[i] = high;
    else
      t[i] = static_cast<u16>(high - (high - end) * (i - fall + 1) / (BAI_COMP_TABLE_SIZE - fall));
  }
  return t;
}

// These curves hold quiet inputs below unity and end at 2,048. From kWN55 to kWN46 the start drops
// from 519 to 338 and unity comes later, at entry 12 instead of 9.
constexpr u16 kWN55[] = {519, 569, 691, 891, 1122, 1378, 1653, 1877, 2015, 2048};
constexpr u16 kWN52[] = {450, 498, 610, 796, 1012, 1255, 1516, 1739, 1902, 2000, 2048};
constexpr u16 kWN49[] = {390, 432, 540, 712, 914, 1144, 1393, 1616, 1790, 1922, 2010, 2048};
constexpr u16 kWN46[] = {338, 377, 476, 636, 826, 1043, 1281, 1500, 1684, 1840, 1960, 2030, 2048};
constexpr u16 kHS01[] = {600, 660, 790, 990, 1210, 1440, 1680, 1870, 1990, 2048};

constexpr Table kTabWN55 = Rising(kWN55);
constexpr Table kTabWN52 = Rising(kWN52);
constexpr Table kTabWN49 = Rising(kWN49);
constexpr Table kTabWN46 = Rising(kWN46);
constexpr Table kTabHS01 = Rising(kHS01);
// Unlike the curves above, these go over unity: 2900 is a gain of about 1.42.
constexpr Table kTab0606C = RiseFall(640, 2900, 16, 48, 2048);
constexpr Table kTabLD1 = RiseFall(497, 3642, 20, 44, 1800);
constexpr Table kTabLD2 = RiseFall(560, 3200, 18, 46, 1900);

}  // namespace

// A plain array cannot be initialised from a std::array, so each entry is listed. The list is
// fixed at 63: a larger BAI_COMP_TABLE_SIZE would leave zero gains at the end, and a smaller one
// would not compile.
#define BAI_TABLE(name, src)                                                                             \
  const u16 name[BAI_COMP_TABLE_SIZE] = {                                                                \
      src[0],  src[1],  src[2],  src[3],  src[4],  src[5],  src[6],  src[7],  src[8],  src[9],  src[10], \
      src[11], src[12], src[13], src[14], src[15], src[16], src[17], src[18], src[19], src[20], src[21], \
      src[22], src[23], src[24], src[25], src[26], src[27], src[28], src[29], src[30], src[31], src[32], \
      src[33], src[34], src[35], src[36], src[37], src[38], src[39], src[40], src[41], src[42], src[43], \
      src[44], src[45], src[46], src[47], src[48], src[49], src[50], src[51], src[52], src[53], src[54], \
      src[55], src[56], src[57], src[58], src[59], src[60], src[61], src[62]}

BAI_TABLE(a_bai_ac2_WN_55, kTabWN55);
BAI_TABLE(a_bai_ac2_WN_52, kTabWN52);
BAI_TABLE(a_bai_ac2_WN_49, kTabWN49);
BAI_TABLE(a_bai_ac2_WN_46, kTabWN46);
BAI_TABLE(a_bai_ac2_HS_01, kTabHS01);
BAI_TABLE(a_bai_comp_ac2_0606C, kTab0606C);
BAI_TABLE(a_bai_comp_ac2_LD_1, kTabLD1);
BAI_TABLE(a_bai_comp_ac2_LD_2, kTabLD2);
