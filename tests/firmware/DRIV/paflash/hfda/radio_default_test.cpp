// The radio section's flash default on a blank store: assembled from the
// built-in default of both amplifier variants (the fitted variant's transmit
// tables and ramp shapes), the crystal curve left erased, the whole record
// written with its checksum; the RAM image stays marked for the RF driver's
// load at the DSP start.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "dfd0nor.h"
#include "hen.h"
#include "hfd2bb.h"
#include "store_rig.h"

namespace {

using namespace rig;

std::vector<std::uint8_t> expected_record(bool second) {
  const t_hee_DefaultEepromBaseBand& d = s_hee_DefaultEepromBaseBand;
  std::vector<std::uint8_t> r(4528, 0xFF);
  std::memcpy(r.data(), d.bytes(), 280);  // header, receive records, s_Rx_Generic
  std::memcpy(r.data() + 280, second ? &d.s_pa2_Tx : &d.s_pa1_Tx, 904);
  std::memcpy(r.data() + 1184, &d.s_Generic, 56);
  std::memcpy(r.data() + 1240, &d.s_TransceiverParam, 16);
  std::memcpy(r.data() + 3760, second ? &d.s_pa2_Hamming_Parameters : &d.s_pa1_Hamming_Parameters, 768);
  unsigned sum = 0;
  for (std::size_t i = 1; i < r.size(); ++i) sum += r[i];
  r[0] = static_cast<std::uint8_t>(sum);
  return r;
}

class RadioDefault : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { v_hen_PA_TypeSource2 = 0; }
};

TEST_P(RadioDefault, BlankStoreWritesTheAssembledRecordOfTheFittedVariant) {
  v_hen_PA_TypeSource2 = GetParam() ? 1 : 0;
  boot();
  // Not valid in this start: the DSP start loads the defaults into RAM.
  EXPECT_NE(hee0_43ReadStatus(HEE_RADIO_SECTION), HEE_STATUS_VALID);
  const std::uint32_t v = a_AddressValidSection[HEE_RADIO_SECTION];
  const std::vector<std::uint8_t> want = expected_record(GetParam());
  std::vector<std::uint8_t> got(want.size());
  for (std::size_t i = 0; i < got.size(); ++i) got[i] = dfd0_ReadByte(v + static_cast<std::uint32_t>(i));
  EXPECT_EQ(got, want);
  // The next start finds the written record valid and takes it into RAM.
  boot();
  EXPECT_EQ(hee0_43ReadStatus(HEE_RADIO_SECTION), HEE_STATUS_VALID);
  EXPECT_EQ(ram(HEE_RADIO_SECTION), want);
  EXPECT_EQ(s_hee_EepromBaseBand.s_Rx_GSM.v_rf_Pant1, -111);
  EXPECT_EQ(s_hee_EepromBaseBand.s_TransceiverParam.v_rf_Config05h.get(), 0x0A8D);
  clear_errors();
}

INSTANTIATE_TEST_SUITE_P(Variants, RadioDefault, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("second") : std::string("first"); });

// The default crystal curve is what the frequency control reads: ppb for every
// tenth of a degree from -30.0 C (entry 0) to 95.0 C (entry 1,250). It matches
// the board's crystal, whose error the DSP model adds to every burst.
TEST(RadioDefaults, CrystalCurveIsInPpbFromMinus30Degrees) {
  board::the_board().reset();
  const auto& curve = s_hee_DefaultEepromBaseBand.s_Dcxo_Afc_Param.a_rf_XtalEstimation;
  for (int tenths : {-300, -100, 0, 250, 251, 400, 600, 950}) {
    SCOPED_TRACE(tenths);
    const double ppb = board::dsp_board().crystal_ppb(tenths / 10.0);
    EXPECT_NEAR(curve[tenths + 300].get(), ppb, 1.0);
  }
  EXPECT_EQ(curve[550].get(), 0) << "no error at 25 C";
}

}  // namespace
