// Layer-1 service primitives: level mapping, record checks and the layouts
// the users allocate and read.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "l1a_mp.h"
#include "l1a_prim.h"

namespace {

// Both level tests share this record. The unit of level depends on the table that uses it:
// half-dBm in the first test, whole dBm in the second.
struct LevelCase {
  std::int16_t level;
  std::uint8_t rxlev;
};

// GSM 05.08: RXLEV 0 = -110 dBm or less, n = -111 + n to -110 + n dBm, 63 = above -48 dBm.
TEST(RxLev, HalfDbmLevelsMapToGsm0508Rxlev) {
  // An exact level maps to dBm plus 110: -96 is -48 dBm, so 62. A half step rounds up to the next
  // dBm: -219 is -109.5, taken as -109, so 1, while -221 is -110.5, taken as -110, so 0. Results
  // outside 0 to 63 are clamped, but 510 has to be recognised before the clamp, or it would come
  // out as 63 instead of 255.
  const LevelCase cases[] = {
      {-94, 63},                        // -47 dBm
      {-96, 62},                        // -48 dBm
      {-220, 0},                        // -110 dBm
      {510, 255},                       // no measurement
      {-95, 63},                        // -47.5 dBm: above -48
      {-219, 1},                        // -109.5 dBm: between -110 and -109
      {-221, 0},                        // -110.5 dBm
      {-300, 0},  {0, 63}, {-160, 30},  // -80 dBm
  };
  for (const LevelCase& c : cases) EXPECT_EQ(l1a2_38RxLevFromHalfDbm(c.level), c.rxlev) << c.level;
}

TEST(RxLev, DbmLevelsOfTheTestToolStartMapAlike) {
  // Here the no-measurement marker is -1, not 510. By the plain sum -1 would give 109 and clamp to
  // 63, as -20 does, so it too must be tested first. The -48 and -47 rows sit on either side of
  // the step to 63, and -111 checks the lower clamp.
  const LevelCase cases[] = {{-47, 63}, {-48, 62}, {-110, 0}, {-111, 0}, {-80, 30}, {-1, 255}, {-20, 63}};
  for (const LevelCase& c : cases) EXPECT_EQ(l1a2_39RxLevFromDbm(c.level), c.rxlev) << c.level;
}

// Packs the byte the check reads: bit 0 for a traffic channel, bit 1 for half rate, the mode from
// bit 2 up. MapConf(true, true, 4) is 1 + 2 + 16 = 19. A mode above 63 would lose its top bits in
// the cast.
constexpr std::uint8_t MapConf(bool tch, bool half, std::uint8_t mode) {
  return static_cast<std::uint8_t>((tch ? 1 : 0) | (half ? 2 : 0) | (mode << 2));
}

// A code of 0 means the configuration is accepted; any other value is the exact error code
// expected.
struct MapConfCase {
  std::uint8_t map_conf;
  std::uint32_t code;
};

TEST(MapConf, ChannelModesAllowedPerRate) {
  // Full rate accepts modes 0 to 4, 9 and 17 of those tried, and half rate the same without 4 and
  // 9. The last digit of the error code tells the rates apart: 0 for a mode refused on full rate,
  // 1 on half rate. Without the traffic bit, mode 0 passes whatever the rate bit says.
  const MapConfCase cases[] = {
      {MapConf(true, false, 0), 0},
      {MapConf(true, false, 1), 0},
      {MapConf(true, false, 2), 0},
      {MapConf(true, false, 3), 0},
      {MapConf(true, false, 4), 0},
      {MapConf(true, false, 9), 0},
      {MapConf(true, false, 17), 0},
      {MapConf(true, false, 5), 0x1B020300},
      {MapConf(true, false, 18), 0x1B020300},
      {MapConf(true, false, 31), 0x1B020300},
      {MapConf(true, true, 0), 0},
      {MapConf(true, true, 1), 0},
      {MapConf(true, true, 2), 0},
      {MapConf(true, true, 3), 0},
      {MapConf(true, true, 17), 0},
      {MapConf(true, true, 4), 0x1B020301},
      {MapConf(true, true, 9), 0x1B020301},
      {MapConf(false, false, 0), 0},
      {MapConf(false, true, 0), 0},
  };
  // The cast makes a failure print the byte as a number; streamed as it is, a std::uint8_t would
  // appear as a character.
  for (const MapConfCase& c : cases) EXPECT_EQ(l1a2_40CheckMapConf(c.map_conf), c.code) << int(c.map_conf);
}

// The band is a bit mask, not an index, and count is the number of frequencies in the allocation.
struct AllocCase {
  std::uint8_t band, count;
  std::uint32_t code;
};

TEST(Allocation, OneBandAndOneTo64Frequencies) {
  // Exactly one of the five low band bits may be set: 3 and 6 have two, 0 has none and 32 lies
  // beyond them, so all four give the code ending in 00. With a valid band, a count of 0 or above
  // 64 gives the one ending in 01.
  const AllocCase cases[] = {
      {1, 1, 0},          {2, 1, 0},          {4, 1, 0},           {8, 1, 0},
      {16, 64, 0},        {3, 1, 0x1B020C00}, {0, 1, 0x1B020C00},  {32, 1, 0x1B020C00},
      {6, 4, 0x1B020C00}, {1, 0, 0x1B020C01}, {4, 65, 0x1B020C01}, {4, 255, 0x1B020C01},
  };
  for (const AllocCase& c : cases) EXPECT_EQ(l1a2_43CheckAllocation(c.band, c.count), c.code) << int(c.band);
}

// Sizes a sender allocates, and field positions (records aligned to 4 bytes).
TEST(PrimitiveLayout, LengthsUsersAllocate) {
  // A message length is the 8 bytes before Body plus the body itself. Ph_CcchInd_t ends with a
  // 2-byte Arfcn at offset 26, so 28 + 8 = 36.
  EXPECT_EQ(L1_MSG_LENGTH<Ph_Cnf_t>, 12);
  EXPECT_EQ(L1_MSG_LENGTH<Ph_CcchInd_t>, 36);
  // Room for 548 measurements of 4 bytes, 2192, plus the 8-byte header. That is the full EGSM 900
  // and DCS 1800 carrier list, which leaves no entry for a terminator.
  EXPECT_EQ(L1_MSG_LENGTH<Ph_PowerInd_t>, 2200);
  EXPECT_EQ(offsetof(Msg_t, Body), 8u);
}

TEST(PrimitiveLayout, FieldPositions) {
  // Offsets here count from the start of the body, so add 8 for the place in the message. Data
  // runs from 2 up to Bfi at 25, which makes 23 octets, one layer 2 block.
  EXPECT_EQ(offsetof(Ph_CcchInd_t, Data), 2u);
  EXPECT_EQ(offsetof(Ph_CcchInd_t, Bfi), 25u);
  EXPECT_EQ(offsetof(Ph_CcchInd_t, Arfcn), 26u);
  EXPECT_EQ(offsetof(Ph_DataReq_t, T200Ref), 2u);
  EXPECT_EQ(offsetof(Ph_DataReq_t, T200Val), 4u);
  EXPECT_EQ(offsetof(Ph_DataReq_t, Data), 6u);
  EXPECT_EQ(offsetof(Ph_DataInd_t, Bfi), 24u);
  EXPECT_EQ(offsetof(Ph_AlohaInd_t, AlohaRef), 4u);
  EXPECT_EQ(offsetof(Ph_DedicatedReq_t, Arfcn), 256u);
  EXPECT_EQ(offsetof(Ph_DedicatedReq_t, StartTime), 258u);
  // The key fills bytes 260 to 267, up to TimeSlot at 268. The cipher key test below relies on
  // this offset, so moving the field means changing both.
  EXPECT_EQ(offsetof(Ph_DedicatedReq_t, CiphKey), 260u);
  EXPECT_EQ(offsetof(Ph_DedicatedReq_t, TimeSlot), 268u);
  EXPECT_EQ(offsetof(Ph_DedicatedReq_t, GPRS_Access), 288u);
  EXPECT_EQ(offsetof(Ph_DedicatedReq_t, AMRConf), 290u);
  EXPECT_EQ(offsetof(Ph_DedicatedCnf_t, MobTimeDiff), 4u);
  // With 4-byte entries, entry i of the list starts at body offset 8 + 4 * i, the third one at 16.
  EXPECT_EQ(offsetof(Ph_IdleMeasInd_t, Meas), 8u);
  EXPECT_EQ(offsetof(Ph_MultiCtxReq_t, CtxInfo), 4u);
  EXPECT_EQ(sizeof(Measure_t), 4u);
  EXPECT_EQ(sizeof(t_l1a_FreqAlloc), 132u);
}

// Shared by both conversion table tests; the second leaves size at 0 and does not compare it.
struct MpCase {
  t_OperationType code;
  std::size_t size;      // the body record's size
  std::uint16_t length;  // the message length of the MP_* table
  std::uint16_t queue;   // its request queue (orders from L1A)
};

// Every MP_* record has the message length of the conversion table.
TEST(MpLayout, RecordsHaveTheTableLengths) {
  // These records begin with their own message header, so sizeof is already the whole message
  // length and nothing is added, unlike the Ph_ bodies. Indications and confirmations go to queue
  // 4, except that the temperature pair is reversed: its request is on 4 and its confirmation on
  // 3.
  const MpCase cases[] = {
      {MP_error_ind, sizeof(t_error_ind), 20, 4},
      {MP_CBCH_read_req, sizeof(t_CBCH_read_req), 156, 0},
      {MP_CBCH_skip_stop_req, sizeof(t_CBCH_skip_stop_req), 16, 0},
      {MP_stop_rach_req, sizeof(t_stop_rach_req), 16, 0},
      {MP_chan_mode_req, sizeof(t_chan_mode_req), 160, 0},
      {MP_ciphering_req, sizeof(t_ciphering_req), 24, 0},
      {MP_freq_redef_req, sizeof(t_freq_redef_req), 160, 0},
      {MP_HO_end_req, sizeof(t_HO_end_req), 16, 0},
      {MP_mode_CCCH_req, sizeof(t_mode_CCCH_req), 28, 0},
      {MP_mode_idle_req, sizeof(t_mode_idle_req), 40, 0},
      {MP_mode_idle_cnf, sizeof(t_mode_idle_cnf), 16, 4},
      {MP_mode_null_req, sizeof(t_mode_null_req), 16, 0},
      {MP_mode_SDCCH_req, sizeof(t_mode_SDCCH_req), 188, 0},
      {MP_mode_SDCCH_cnf, sizeof(t_mode_SDCCH_cnf), 20, 4},
      {MP_mode_TCH_req, sizeof(t_mode_TCH_req), 196, 0},
      {MP_mode_TCH_cnf, sizeof(t_mode_TCH_cnf), 20, 4},
      {MP_mod_sysinfo_req, sizeof(t_mod_sysinfo_req), 16, 0},
      {MP_new_BA_req, sizeof(t_new_ba_req), 80, 0},
      {MP_sysinfo_dec_req, sizeof(t_sysinfo_dec_req), 16, 0},
      {MP_test_req, sizeof(t_test_req), 16, 0},
      {MP_paging_mode_ind, sizeof(t_paging_mode_ind), 20, 4},
      {MP_rx_BCCH_ind, sizeof(t_rx_BCCH_ind), 40, 4},
      {MP_rx_CBCH_ind, sizeof(t_CBCH_ind), 44, 4},
      {MP_rx_DCCH_ind, sizeof(t_DCCH_ind), 40, 4},
      {MP_rx_PAGCH_ind, sizeof(t_PAGCH_ind), 40, 4},
      {MP_tx_DCCH_req, sizeof(t_tx_DCCH_req), 36, 5},
      {MP_aloha_51_ind, sizeof(t_aloha_51_ind), 24, 4},
      {MP_meas_ind, sizeof(t_meas_ind), 160, 4},
      {MP_rx_SACCH_ind, sizeof(t_SACCH_ind), 184, 4},
      {MP_tx_SACCH_req, sizeof(t_tx_SACCH_req), 36, 5},
      {MP_freq_est_req, sizeof(t_freq_req), 20, 1},
      {MP_freq_est_cnf, sizeof(t_freq_cnf), 20, 4},
      {MP_power_req, sizeof(t_power_req), 760, 1},
      {MP_power_cnf, sizeof(t_power_cnf), 388, 4},
      {MP_rx_BCCH_req, sizeof(t_BCCH_req), 24, 1},
      {MP_rx_BCCH_cnf, sizeof(t_rx_BCCH_cnf), 40, 4},
      {MP_rx_FCH_req, sizeof(t_rx_FCH_req), 24, 1},
      {MP_rx_FCH_cnf, sizeof(t_FCH_cnf), 20, 4},
      {MP_rx_SCH_req, sizeof(t_rx_SCH_req), 24, 1},
      {MP_rx_SCH_cnf, sizeof(t_SCH_cnf), 28, 4},
      {MP_pack_mode_CCCH_req, sizeof(t_pack_mode_CCCH_req), 32, 0},
      {MP_pack_mode_PCCCH_req, sizeof(t_pack_mode_PCCCH_req), 28, 0},
      {MP_pack_mode_transfer_cnf, sizeof(t_pack_mode_transfer_cnf), 20, 4},
      {MP_pack_error_ind, sizeof(t_pack_error_ind), 20, 4},
      {MP_pack_aloha_51_ind, sizeof(t_pack_aloha_51_ind), 24, 4},
      {MP_pack_aloha_52_ind, sizeof(t_pack_aloha_52_ind), 20, 4},
      {MP_pack_rx_PBCCH_ind, sizeof(t_pack_rx_PBCCH_ind), 44, 4},
      {MP_pack_rx_AGC_cnf, sizeof(t_pack_rx_AGC_cnf), 20, 4},
      {MP_pack_rx_BCCH_cnf, sizeof(t_pack_rx_BCCH_cnf), 40, 4},
      {MP_temp_meas_cnf, sizeof(t_temp_meas_cnf), 20, 3},
      {MP_temp_meas_req, sizeof(t_temp_meas_req), 16, 4},
  };
  for (const MpCase& c : cases) {
    EXPECT_EQ(c.size, c.length) << std::hex << c.code;
    // The low seven bits of the operation code are the row number, so rows must stay in code
    // order, and two codes equal in those bits would share a row.
    const t_msg_convert& row = a_l1s_MsgConvert[c.code & 0x7F];
    EXPECT_EQ(row.length, c.length) << std::hex << c.code;
    EXPECT_EQ(row.queue, c.queue) << std::hex << c.code;
  }
}

// The conversion table's orders and their queues, for the rows without a record here.
TEST(MpLayout, TableRowsOfTheGprsOrders) {
  // The same kind of order can use another queue here: MP_pack_power_req is as long as
  // MP_power_req, 760, but goes to queue 2 instead of 1.
  const MpCase cases[] = {
      {MP_pack_mode_idle_51_req, 0, 184, 0},  {MP_pack_mode_idle_52_req, 0, 468, 0},
      {MP_pack_mode_transfer_req, 0, 240, 0}, {MP_pack_update_PCCCH_req, 0, 20, 0},
      {MP_pack_rx_AGC_req, 0, 20, 1},         {MP_pack_power_req, 0, 760, 2},
      {MP_pack_rx_BCCH_req, 0, 24, 2},        {MP_pack_tx_PDCH_req, 0, 52, 6},
      {MP_pack_clr_PDCH_req, 0, 12, 6},       {MP_pack_rx_PDCH_ind, 0, 68, 6},
      {MP_pack_ext_meas_ind, 0, 100, 4},      {MP_pack_start_repeat_alloc_req, 0, 36, 0},
  };
  for (const MpCase& c : cases) {
    const t_msg_convert& row = a_l1s_MsgConvert[c.code & 0x7F];
    EXPECT_EQ(row.length, c.length) << std::hex << c.code;
    EXPECT_EQ(row.queue, c.queue) << std::hex << c.code;
  }
  EXPECT_EQ(sizeof(t_l1s_Header), 12u);
  // exec_time follows the 12-byte header directly. MP_pack_clr_PDCH_req, 12 bytes long, is
  // therefore a bare header with no execution time.
  EXPECT_EQ(offsetof(t_default, exec_time), 12u);
}

// The cipher key's place in each message that carries one (header of 8 bytes
// for the primitives, 12 for the MP_* messages, fields in their order).
TEST(CipherKey, OffsetsOfTheKeyInEveryMessageCarryingOne) {
  // The result counts from the start of the message, header included: 8 + 260 = 268 here, and 12 +
  // 2 = 14 for MP_ciphering_req.
  EXPECT_EQ(l1a2_44CipherKeyOffset(PH_DEDICATED_REQ), 8 + 260);
  EXPECT_EQ(l1a2_44CipherKeyOffset(PH_CIPHERING_REQ), 8 + 2);
  EXPECT_EQ(l1a2_44CipherKeyOffset(MP_ciphering_req), 12 + 2);
  // In the two mode orders the key lies further in, at byte 34, well past the end of the 12-byte
  // header.
  EXPECT_EQ(l1a2_44CipherKeyOffset(MP_mode_SDCCH_req), 32 + 2);
  EXPECT_EQ(l1a2_44CipherKeyOffset(MP_mode_TCH_req), 32 + 2);
  // An offset of 0 stands for a message without a key. It cannot be mistaken for a real position,
  // since a header always comes first.
  EXPECT_EQ(l1a2_44CipherKeyOffset(PH_IDLE_REQ), 0);
  EXPECT_EQ(l1a2_44CipherKeyOffset(MP_chan_mode_req), 0);
  EXPECT_EQ(L1_KC_SIZE, 8);
}

}  // namespace
