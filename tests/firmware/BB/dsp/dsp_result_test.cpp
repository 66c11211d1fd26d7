// Result reading of the messages that reach owners other than layer 1: tone
// and melody ends, the speech codec's quality report, the end of the codec's
// switching sequence and the fatal report's record in the exchange log.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "l1a.h"
#include "version.h"

namespace {

using Words = std::vector<std::uint16_t>;

board::Dsp& model() { return board::dsp_board(); }

void no_handler(std::uint8_t) {}

// The fixture brings the modelled DSP up and runs one flush, one frame and one result read, so
// start-up traffic is dealt with before a test sends its own message. The empty handler takes
// layer 1's place for results that are handed on.
class DspResult : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    p_din_AddressDspResultInt = no_handler;
    DSP7_0InitAll(0);
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    auto& ev = board::the_board().events;
    ev.run_until(ev.now() + board::kCyclesPerFrame);
    DSP0_4ResultTreatment();
  }
  // These globals outlive the fixture; the test of a tone end with no tone counted relies on
  // finding the counter at 0.
  void TearDown() override {
    v_dsp_ToneCounter = 0;
    v_dsp_ToneActive = 0;
  }
  ErrorProbe probe_;
};

TEST_F(DspResult, ToneEndCountsDownAndAllowsSleep) {
  v_dsp_ToneCounter = 1;
  v_dsp_ToneActive = 1;
  v_dsp_DSPFeaturesConfig |= 1u << 16;
  v_dpw_SleepBitField |= 0x20u;
  // The low byte of the first word is the message length in words, here 4.
  model().send({0xC004, 0x0000, 0x1001, 0x0000});
  DSP0_4ResultTreatment();
  EXPECT_EQ(v_dsp_ToneCounter, 0);
  EXPECT_EQ(v_dsp_ToneActive, 0);
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & (1u << 16), 0u);
  EXPECT_EQ(v_dpw_SleepBitField & 0x20u, 0u);
  EXPECT_EQ(model().pending_words(), 0u);
}

TEST_F(DspResult, ToneEndWithNoToneCountedIsBlocking) {
  model().send({0xC004, 0x0000, 0x1001, 0x0000});
  DSP0_4ResultTreatment();
  EXPECT_TRUE(probe_.Blocking(0x190004F7));
}

TEST_F(DspResult, SpeechQualityReportFillsItsThirteenWords) {
  // 0x10 is 16 words: three in front and the 13 that are kept.
  Words m{0x8310, 0x0000, 0xAAAA};  // length, identifier, one word not kept, 13 words
  for (std::uint16_t i = 1; i <= 13; ++i) m.push_back(i);
  model().send(m);
  DSP0_4ResultTreatment();
  EXPECT_EQ(s_dsp_c_i_amr.t2, 1);
  EXPECT_EQ(s_dsp_c_i_amr.Unused3, 13);
  // Taken after the good report, so the difference of one belongs to the oversized one.
  const unsigned fatal = v_dsp_MpFatalCount;
  m[0] = 0x8311;  // one word more than the record holds: drained, never copied
  m.push_back(14);
  // This is the word that landed in t2 the first time; t2 still being 1 shows that nothing was
  // copied.
  m[3] = 0x7777;
  model().send(m);
  DSP0_4ResultTreatment();
  EXPECT_EQ(s_dsp_c_i_amr.t2, 1);
  EXPECT_EQ(v_dsp_MpFatalCount, fatal + 1);
  EXPECT_EQ(model().pending_words(), 0u);
}

TEST_F(DspResult, EndOfTheCodecSwitchingAllowsSleepAndAdcReadings) {
  v_dsp_Forbid_All_ADC = 1;
  v_dpw_SleepBitField |= 0x04000000u;
  model().send({0x8204, 5, 0x0000, 0x0159});
  DSP0_4ResultTreatment();
  EXPECT_EQ(v_dsp_Forbid_All_ADC, 0);
  EXPECT_EQ(v_dpw_SleepBitField & 0x04000000u, 0u);
}

TEST_F(DspResult, FatalReportLogsTheSoftwareVersionBeforeStopping) {
  model().send({0xFF03, 0x0000, 0x0042});
  DSP0_4ResultTreatment();
  EXPECT_TRUE(probe_.Blocking(0x19000442));
  EXPECT_EQ(v_dsp_blocking, 0x0042);
  // The record is read backwards from the write pointer, so this stops the test before it could
  // index below the buffer's base.
  ASSERT_GE(p_TRA_BuffPtr - RAM_HWL_Base, 2);
  EXPECT_EQ(p_TRA_BuffPtr[-2], 0xA202);
  EXPECT_EQ(p_TRA_BuffPtr[-1], static_cast<std::uint16_t>(GetSoftwareVersion()));
}

}  // namespace
