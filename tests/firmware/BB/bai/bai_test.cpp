// Baseband audio codec interface: the control words each call leaves in the
// DSP's serial-control buffer (header, job, word count, words as two halves),
// the DSP memory writes of the receive volume and feature level, the deferred
// output-switch writes, the compressor table by level, closings and the ADC
// requests. Expected words are built from the control-word format (byte 3
// 0x0C, bits 23..8 0xA000 | register << 9 | data, byte 0 the bank), checked
// against the fixed words the codec uses at the end of a closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bai.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "error_probe.h"
#include "hau.h"
#include "l1a.h"

namespace {

using Words = std::vector<std::uint32_t>;

// The format, written out independently of the code under test.
constexpr std::uint32_t W(std::uint8_t bank, unsigned reg, unsigned data) {
  return 0x0C000000u | ((0xA000u | (reg << 9) | data) << 8) | bank;
}
static_assert(W(0x09, 0, 0xC5) == 0x0CA0C509, "the closing's fixed ADC word has the same format");

struct Cmd {
  std::uint16_t job;
  std::uint16_t count;
  Words words;
};

class Bai : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameters of the audio section chosen for the test.
    v_bai_Gains_normal = {0x18, 0x10, 0x54};
    v_bai_Gains_headset = {0x1C, 0x0C, 0x43};
    v_bai_Gains_loudspk = {0x12, 0x14, 0x76};
    v_bai_TxBoost_normal = 1;
    v_bai_TxBoost_headset = 0;
    v_bai_TxBoost_loudspk = 1;
    v_bai_equaliser_normal = 1;
    v_bai_equaliser_headset = 2;
    v_bai_equaliser_loudspk = 3;
    v_bai_SIDEPGA = 0x6A;  // the side-tone word carries it & 63 = 0x2A
    v_bai_FoiInit = 0x0E10;
    v_pa_TxBIEN0_Default = 0x0A5C;
    for (std::uint8_t i = 0; i < BAI_RXVOL_LEVELS; ++i) {
      a_bai_RXVOL_level_normal[i] = static_cast<std::uint8_t>(40 - 2 * i);
      a_bai_RXVOL_level_headset[i] = static_cast<std::uint8_t>(50 - 2 * i);
      a_bai_RXVOL_level_loudspk[i] = static_cast<std::uint8_t>(30 - i);
    }
    v_hau_Call_Active = 1;
    v_Hau_Wisper_OnOff = 0;
    v_dsp_DAI = 0;
    v_dsp_Forbid_All_ADC = 0;
    v_dsp_waitframe = 0;
    v_dsp_compression_OnOff = 0;
    // The DSP's receive-volume feature counts as programmed: the DSP driver's own
    // feature records (tested with the driver) stay out of this buffer.
    v_dsp_AudioFeature_control = 0x0400;
    v_dsp_JobId = 0x12A7;
    v_l1a_Mode = 2;
    Rewind();
    BAI0_0InitCodecRegisters();
  }

  void Rewind() {
    p_dsp_SciBuffPtr = sci_;
    v_dsp_DownBuffer = 0;
    p_dsp_TxBuffPtr = tx_;
    v_dsp_update_compression = 0;
    v_dsp_stop_compression = 0;
    p_dsp_tab_compression = nullptr;
    v_bai_nb_sci_later = 0;  // the DSP driver has sent the deferred writes
  }

  // Parses the serial-control buffer into commands, checking each header.
  std::vector<Cmd> Commands() {
    std::vector<Cmd> out;
    std::uint16_t* p = sci_;
    while (p < p_dsp_SciBuffPtr) {
      const std::uint16_t halves = static_cast<std::uint16_t>((p[0] & 0xFF) - 4);
      EXPECT_EQ(p[0] & 0xFF00, 0x200);
      EXPECT_EQ(halves % 2, 0);
      Cmd c{p[1], p[3], {}};
      EXPECT_EQ(p[2], 3 * (halves / 2));
      for (std::uint16_t i = 0; i < halves; i += 2)
        c.words.push_back(static_cast<std::uint32_t>(p[4 + i]) << 16 | p[5 + i]);
      if (c.count != 0x8002) {
        EXPECT_EQ(c.count, halves / 2);
      }
      p += 4 + halves;
      out.push_back(c);
    }
    EXPECT_EQ(p, p_dsp_SciBuffPtr);
    return out;
  }

  std::vector<std::uint16_t> TxRecords() { return {tx_, p_dsp_TxBuffPtr}; }

  Words Later() {
    Words w;
    for (std::uint8_t i = 0; i + 1 < v_bai_nb_sci_later; i += 2)
      w.push_back(static_cast<std::uint32_t>(a_bai_later_tab[i]) << 16 | a_bai_later_tab[i + 1]);
    return w;
  }

  std::uint16_t sci_[1024] = {};
  // The DSP driver's own records (muting) go through its checked append: the
  // command buffer's first half, past its reserved head.
  std::uint16_t* const tx_ = a_dsp_TxBuffer + 10;
};

TEST_F(Bai, StartUpWritesTwelveWordsAndSetsModeNone) {
  const auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].job, 0x12A7);
  const Words expected = {W(0xE9, 4, 8), W(0xA9, 1, 0), W(0x39, 3, 0x5C), W(0x39, 3, 0x10A),
                          0x0C0E1029,    W(0xA9, 6, 1), W(0xA9, 4, 2),    W(0xA9, 5, 2),
                          W(0xE9, 0, 2), W(0xD9, 6, 1), W(0xB9, 3, 0x2A), W(0xB9, 2, 0x20)};
  EXPECT_EQ(cmds[0].words, expected);
  EXPECT_EQ(v_bai_AudioMode, 10);
  EXPECT_EQ(v_bai_AudioManage_state, 1 * 512 + 0x182);
  EXPECT_EQ(s_bai_QMB4425Reg.DAC2, 0x0E10);
}

// Golden sequences per (mode, direction, level) from the start-up state
// (state 0x382: boost, closing step, side tone, equaliser 1).
struct OpenCase {
  const char* name;
  std::uint8_t mode, dir, level;
  Words words;
  Words later;
  std::uint16_t volume;  // DSP receive-volume value
  std::uint16_t state;
};

class BaiOpen : public Bai, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(BaiOpen, WritesTheChangedBitsInTableOrder) {
  const OpenCase& c = GetParam();
  Rewind();
  BAI1_0CtrlSetAudioOnMode(c.mode, c.dir, c.level);
  const auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].words, c.words);
  EXPECT_EQ(Later(), c.later);
  const std::vector<std::uint16_t> vol = {0x107, 0x12A7, 0xBC, 0xB121, 0, 1, c.volume};
  EXPECT_EQ(TxRecords(), vol);
  EXPECT_EQ(v_bai_AudioManage_state, c.state);
  EXPECT_EQ(v_bai_AudioMode, c.mode);
  EXPECT_EQ(v_bai_level, c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Golden, BaiOpen,
    ::testing::Values(
        // Normal, both ways, level 2: gains (analog low nibble), microphone switch once
        // after the reset start, paths on; output switch 3 a frame later.
        OpenCase{"normal_both_l2",
                 0,
                 3,
                 2,
                 {W(0xB9, 0, 0x18), W(0xB9, 1, 0x10), W(0xB9, 6, 4), W(0xA9, 0, 0), W(0xC9, 2, 0x101), W(0xC9, 2, 1)},
                 {W(0xA9, 1, 3)},
                 (36 << 9) | 2,
                 0xC38E},
        // Normal, downlink only, level 7: analog high nibble 5; no microphone word (request 1).
        OpenCase{"normal_down_l7",
                 0,
                 1,
                 7,
                 {W(0xB9, 0, 0x18), W(0xB9, 1, 0x10), W(0xB9, 6, 5), W(0xC9, 2, 0x101)},
                 {W(0xA9, 1, 3)},
                 (26 << 9) | 2,
                 0x438E},
        // Headset, both ways: microphone switch on, boost off, equaliser 2; mode 1 skips the reset word.
        OpenCase{"headset_both_l4",
                 1,
                 3,
                 4,
                 {W(0xB9, 0, 0x1C), W(0xB9, 1, 0x0C), W(0xB9, 6, 3), W(0xA9, 0, 1), W(0xA9, 7, 0), W(0xD9, 6, 2),
                  W(0xC9, 2, 0x101), W(0xC9, 2, 1)},
                 {W(0xA9, 1, 3)},
                 (42 << 9) | 2,
                 0xC58D},
        // Loudspeaker, uplink only: the output switch keeps its old value (0), side tone off,
        // equaliser 3.
        OpenCase{"loudspeaker_up_l3",
                 11,
                 2,
                 3,
                 {W(0xB9, 0, 0x12), W(0xB9, 1, 0x14), W(0xB9, 6, 6), W(0xA9, 0, 0), W(0xB9, 3, 0), W(0xD9, 6, 3),
                  W(0xC9, 2, 1)},
                 {},
                 (27 << 9) | 2,
                 0x8682}),
    [](const ::testing::TestParamInfo<OpenCase>& i) { return std::string(i.param.name); });

TEST_F(Bai, OutsideACallTheNormalModeTransmitsWithGain63) {
  v_hau_Call_Active = 0;
  Rewind();
  BAI1_0CtrlSetAudioOnMode(0, 3, 2);
  const auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].words.at(0), W(0xB9, 0, 63));
}

TEST_F(Bai, WhisperGainReplacesTheModesTransmitGain) {
  v_Hau_Wisper_OnOff = 1;
  v_Hau_Wisper_TxPGA = 0x21;
  Rewind();
  BAI1_0CtrlSetAudioOnMode(11, 3, 2);
  EXPECT_EQ(Commands().at(0).words.at(0), W(0xB9, 0, 0x21));
}

TEST_F(Bai, SameModeAndLevelTwiceWritesNoGainVolumeOrCompressor) {
  BAI1_0CtrlSetAudioOnMode(0, 3, 2);
  Rewind();
  BAI1_0CtrlSetAudioOnMode(0, 3, 2);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(TxRecords().empty());
  EXPECT_EQ(v_dsp_update_compression, 0);
  EXPECT_EQ(p_dsp_tab_compression, nullptr);
}

TEST_F(Bai, DownlinkOnlyKeepsTheMicrophoneSwitchAndUplinkOnlyTheOutputSwitch) {
  BAI1_0CtrlSetAudioOnMode(1, 3, 4);  // headset: microphone switch 1, output 3
  Rewind();
  BAI1_0CtrlSetAudioOnMode(5, 1, 4);  // handsfree sets no microphone switch, but direction 1 keeps it
  EXPECT_EQ(v_bai_AudioManage_state & BAI_MIC_SWITCH, BAI_MIC_SWITCH);
  EXPECT_EQ(Later(), Words{W(0xA9, 1, 8)});  // handsfree output bit 5
  Rewind();
  BAI1_0CtrlSetAudioOnMode(2, 2, 4);  // car kit uplink: output bits stay those of handsfree
  EXPECT_EQ(v_bai_AudioManage_state & BAI_OUT_SWITCH, 0x20);
}

struct CompCase {
  std::uint8_t mode, level;
  const std::uint16_t* table;  // nullptr: compression stopped
};

TEST_F(Bai, CompressorByLevelModuloFive) {
  const CompCase cases[] = {
      {11, 3, a_bai_comp_ac2_LD_2},
      {11, 12, a_bai_comp_ac2_0606C},
      {11, 4, a_bai_comp_ac2_LD_1},
      {5, 2, a_bai_comp_ac2_0606C},
      {11, 5, nullptr},
      {11, 10, nullptr},
      {11, 1, nullptr},
      {1, 1, a_bai_ac2_WN_55},
      {1, 4, a_bai_ac2_HS_01},
      {1, 7, a_bai_ac2_WN_52},
      {0, 3, a_bai_ac2_WN_49},
      {0, 4, a_bai_ac2_WN_46},
      {9, 9, a_bai_ac2_WN_46},
      {15, 6, a_bai_ac2_WN_55},
  };
  for (const CompCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " level " << int(c.level));
    BAI1_0CtrlSetAudioOnMode(c.mode == 0 ? 1 : 0, 3, 0);  // another kind of mode, level 0
    Rewind();
    v_dsp_compression_OnOff = 1;
    BAI1_0CtrlSetAudioOnMode(c.mode, 3, c.level);
    EXPECT_EQ(p_dsp_tab_compression, c.table);
    EXPECT_EQ(v_dsp_update_compression, c.table != nullptr ? 1 : 0);
    EXPECT_EQ(v_dsp_stop_compression, c.table == nullptr ? 1 : 0);
  }
}

TEST_F(Bai, CompressorTablesHaveTheirShapes) {
  const std::uint16_t wn55[] = {519, 569, 691, 891, 1122, 1378, 1653, 1877, 2015};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(a_bai_ac2_WN_55[i], wn55[i]) << i;
  for (std::size_t i = 9; i < BAI_COMP_TABLE_SIZE; ++i) EXPECT_EQ(a_bai_ac2_WN_55[i], 2048) << i;
  EXPECT_EQ(a_bai_comp_ac2_LD_1[0], 497);
  std::uint16_t peak = 0;
  for (std::uint16_t v : a_bai_comp_ac2_LD_1) peak = std::max(peak, v);
  EXPECT_EQ(peak, 3642);
  EXPECT_LT(a_bai_comp_ac2_LD_1[BAI_COMP_TABLE_SIZE - 1], peak);
}

TEST_F(Bai, DaiTestInterfaceTakesTheVolumeAsACodecWord) {
  v_dsp_DAI = 1;
  Rewind();
  BAI1_0CtrlSetAudioOnMode(0, 3, 2);
  const Words w = Commands().at(0).words;
  EXPECT_NE(std::find(w.begin(), w.end(), W(0xB9, 2, 36)), w.end());
  EXPECT_TRUE(TxRecords().empty());
  Rewind();
  BAI1_1CtrlSetAudioLevel(0, 3);
  const auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_TRUE(cmds[0].words.empty());  // the empty header first
  EXPECT_EQ(cmds[1].words, Words{W(0xB9, 2, 34)});
}

TEST_F(Bai, LevelChangeSendsVolumeAndFeatureLevel) {
  v_dsp_AudioFeature_control = 0x0500;
  a_bai_VCGain_headset[3] = 0x0D00;
  BAI1_0CtrlSetAudioOnMode(1, 3, 1);
  Rewind();
  BAI1_1CtrlSetAudioLevel(1, 8);
  const std::vector<std::uint16_t> expected = {0x108, 0x12A7, 0xBC, 0xB097, 0, 2, 0x0D00,       6,
                                               0x107, 0x12A7, 0xBC, 0xB121, 0, 1, (34 << 9) | 2};
  EXPECT_EQ(TxRecords(), expected);
  EXPECT_EQ(p_dsp_tab_compression, a_bai_ac2_WN_49);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Bai, FeatureLevelOfAModeWithoutTableIsBlocking) {
  v_dsp_AudioFeature_control = 0x0500;
  ErrorProbe probe;
  BAI1_1CtrlSetAudioLevel(11, 3);
  EXPECT_TRUE(probe.Blocking(0x36010103));
}

TEST_F(Bai, LevelBeyondTheTableTakesItsLastEntry) {
  Rewind();
  BAI1_0CtrlSetAudioOnMode(0, 3, 200);
  const std::vector<std::uint16_t> vol = {0x107, 0x12A7, 0xBC, 0xB121, 0, 1, (10 << 9) | 2};
  EXPECT_EQ(TxRecords(), vol);
}

TEST_F(Bai, UnknownModesAndRequestsAreBlockingAndWriteNothing) {
  const struct {
    std::uint8_t mode, request;
    std::uint32_t code;
  } cases[] = {{7, 3, 0x36010001}, {10, 3, 0x36010001}, {12, 1, 0x36010001}, {0, 0, 0x36010002}, {0, 4, 0x36010002}};
  for (const auto& c : cases) {
    ErrorProbe probe;
    Rewind();
    BAI1_0CtrlSetAudioOnMode(c.mode, c.request, 2);
    EXPECT_TRUE(probe.Blocking(c.code));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(TxRecords().empty());
    EXPECT_EQ(v_bai_AudioMode, 10);
  }
}

TEST_F(Bai, CloseRequestDropsDeferredWritesAndForbidsAdc) {
  BAI1_0CtrlSetAudioOnMode(0, 3, 2);
  ASSERT_EQ(v_bai_nb_sci_later, 2);
  v_dpw_SleepBitField = 0;
  BAI1_2CtrlSetAudioOFF(3);
  EXPECT_EQ(v_bai_nb_sci_later, 0);
  EXPECT_EQ(a_bai_later_tab[0], 0);
  EXPECT_EQ(v_bai_nb_wait_frame, 2);
  EXPECT_EQ(v_bai_AudioClosingRequest, 2);
  EXPECT_EQ(v_bai_save_AudioRequested, 3);
  EXPECT_EQ(v_dsp_Forbid_All_ADC, 1);
  EXPECT_EQ(v_dpw_SleepBitField, 0x04000000u);
}

TEST_F(Bai, ClosingWordsPerDirection) {
  const Words tail = {0x0CA0C509, 0x0EA00009};
  // Downlink with the closing step already done (bit 7 set by the normal mode).
  BAI1_0CtrlSetAudioOnMode(0, 3, 2);
  Rewind();
  BAI1_2CtrlSetAudioOFFBis(1);
  auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].words, (Words{W(0xC9, 2, 0x100), W(0xA9, 1, 0)}));
  EXPECT_EQ(cmds[1].job, 5);
  EXPECT_EQ(cmds[1].count, 0x8002);
  EXPECT_EQ(cmds[1].words, tail);
  EXPECT_EQ(v_bai_AudioManage_state & (BAI_DOWNLINK | BAI_OUT_SWITCH), 0);
  EXPECT_NE(v_bai_AudioManage_state & BAI_UPLINK, 0);
  // Uplink.
  Rewind();
  BAI1_2CtrlSetAudioOFFBis(2);
  EXPECT_EQ(Commands().at(0).words, Words{W(0xC9, 2, 0)});
  EXPECT_EQ(v_bai_AudioManage_state & BAI_UPLINK, 0);
  // Both, from a mode without the closing step (handsfree): the step's word comes first.
  BAI1_0CtrlSetAudioOnMode(5, 3, 2);
  Rewind();
  BAI1_2CtrlSetAudioOFFBis(3);
  cmds = Commands();
  EXPECT_EQ(cmds.at(0).words, (Words{W(0xA9, 3, 1), W(0xC9, 2, 0x100), W(0xA9, 1, 0), W(0xC9, 2, 0)}));
  EXPECT_EQ(cmds.at(1).words, tail);
  EXPECT_EQ(v_bai_AudioManage_state & (BAI_DOWNLINK | BAI_UPLINK | BAI_OUT_SWITCH), 0);
  ErrorProbe probe;
  Rewind();
  BAI1_2CtrlSetAudioOFFBis(4);
  EXPECT_TRUE(probe.Blocking(0x36010201));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Bai, ChannelTransmitGainAndTestToolWords) {
  Rewind();
  BAI1_4CtrlSetAudioChannel(0x5A);
  BAI1_9CtrlSetTxPGA(14, 1);
  BAI1_9CtrlSetTxPGA(5, 0);
  BAI1_10TATSwitchAmpCtrl(true);
  BAI1_11TATAccessExperimentBits(0xFF);
  const auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[0].words, (Words{W(0xA9, 4, 0xA), W(0xA9, 5, 5)}));
  EXPECT_EQ(cmds[1].words, Words{W(0xB9, 0, 0x12)});
  EXPECT_EQ(cmds[2].words, Words{W(0xB9, 0, 63)});
  EXPECT_EQ(v_Hau_Wisper_TxPGA, 63u);
  EXPECT_EQ(cmds[3].words, Words{W(0xA9, 3, 1)});
  EXPECT_EQ(cmds[4].words, Words{W(0xB9, 5, 63)});
}

TEST_F(Bai, TestToolAudioOnAndOff) {
  const t_bai_TATAudioParam p = {0x08, 3, 1, 1, 0x18, 0x10, 0x54, 0x2A, 0, 1};
  Rewind();
  BAI1_6TATSetAudioON(&p);
  BAI1_7TATSetAudioOFF();
  const auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 2u);
  const Words on = {W(0xA9, 0, 1),    W(0xA9, 1, 3),     W(0xA9, 2, 1),     W(0xA9, 7, 1),
                    W(0xB9, 0, 0x18), W(0xB9, 1, 0x10),  W(0xB9, 6, 0x14),  W(0xB9, 3, 0x2A),
                    W(0xB9, 2, 0),    W(0xC9, 2, 0x101), W(0xC9, 2, 0x181), W(0xD9, 6, 1)};
  EXPECT_EQ(cmds[0].words, on);
  EXPECT_EQ(cmds[1].words, (Words{W(0xC9, 2, 0), W(0xC9, 2, 0x100), W(0xD9, 4, 0)}));
}

TEST_F(Bai, AdcConversionStartsAtOnceOrIsQueued) {
  v_bai_ADCState = 0;
  v_dpw_SleepBitField = 0;
  Rewind();
  BAI2_0ReadADCLevel(2, 0);
  auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].job, 3);
  EXPECT_EQ(cmds[0].count, 0x8002);
  EXPECT_EQ(cmds[0].words, (Words{0x0CA08009, 0x0EA00009}));
  EXPECT_EQ(v_dpw_SleepBitField, 0x10u);
  EXPECT_EQ(v_bai_ADCasked_idle, 1);

  // Forbidden (an audio closing runs): queued, then sent before the next allowed one.
  v_dsp_Forbid_All_ADC = 1;
  Rewind();
  BAI2_0ReadADCLevel(1, 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(v_bai_ADC_nb2send, 1);
  v_dsp_Forbid_All_ADC = 0;
  BAI2_0ReadADCLevel(3, 0);
  cmds = Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].job, 2);  // channel 1, the older request
  EXPECT_EQ(cmds[0].words.at(0), 0x0CA07009u);
  EXPECT_EQ(v_bai_ADC_nb2send, 1);
  EXPECT_EQ(v_bai_ADC_fifo2send & 7u, 3u);

  // Layer 1 in a mode without conversions, and the burst channel: nothing sent.
  v_l1a_Mode = 3;
  Rewind();
  BAI2_0ReadADCLevel(0, 0);
  BAI2_0ReadADCLevel(4, 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(v_bai_ADC_In_Burst_Asked, 1);
}

TEST_F(Bai, AdcQueueKeepsItsOldestSevenRequests) {
  v_bai_ADCState = 0;
  v_bai_ADC_nb2send = 0;
  v_bai_ADC_fifo2send = 0;
  v_dsp_Forbid_All_ADC = 1;
  const std::uint8_t channels[] = {0, 1, 2, 3, 0, 1, 2, 3};
  for (std::uint8_t c : channels) BAI2_0ReadADCLevel(c, 0);
  EXPECT_EQ(v_bai_ADC_nb2send, 7);
  // 3-bit entries, first in the low bits: 0 1 2 3 0 1 2; the eighth is not kept.
  EXPECT_EQ(v_bai_ADC_fifo2send, 0u | 1u << 3 | 2u << 6 | 3u << 9 | 0u << 12 | 1u << 15 | 2u << 18);
}

TEST_F(Bai, AdcChannelOutOfRangeIsRefused) {
  ErrorProbe probe;
  Rewind();
  BAI2_0ReadADCLevel(7, 0);
  EXPECT_TRUE(probe.Blocking(0x36020001));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Bai, AfcResetAndUnsupportedAdjustment) {
  v_dsp_CAFC_value = 0;
  BAI3_2ResetAFC();
  EXPECT_EQ(v_dsp_CAFC_value, 0x0E10);
  ErrorProbe probe;
  BAI3_0CtrlAdjustAFC(12);
  EXPECT_TRUE(probe.Blocking(0x36030001));
}

}  // namespace

namespace {

std::vector<std::uint32_t> g_reports;
void record_report(std::uint8_t, std::uint32_t code) { g_reports.push_back(code); }

// The driver's buffer half that nothing handed over is full: the codec's
// command is dropped and reported, nothing is written past the half.
TEST(BaiBuffers, FullDriverHalfDropsTheCommandInsteadOfWritingPastIt) {
  g_reports.clear();
  auto previous = p_din3_ReportHook;
  p_din3_ReportHook = record_report;
  v_hau_Call_Active = 1;
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + 10;
  p_dsp_SciBuffPtr = a_dsp_SciBuffer;
  BAI0_0InitCodecRegisters();
  for (std::uint16_t& w : a_dsp_SciBuffer) w = 0xA5A5;
  u16* const near_end = a_dsp_SciBuffer + DSP_SCI_HALF - 3;
  p_dsp_SciBuffPtr = near_end;
  BAI1_0CtrlSetAudioOnMode(0, 3, 3);
  EXPECT_EQ(p_dsp_SciBuffPtr, near_end);
  for (std::size_t i = DSP_SCI_HALF - 3; i < 2 * DSP_SCI_HALF; ++i) EXPECT_EQ(a_dsp_SciBuffer[i], 0xA5A5) << i;
  EXPECT_NE(std::find(g_reports.begin(), g_reports.end(), BAI_ERR_BUFFER_FULL), g_reports.end());
  // The same near the end of the DSP command buffer's second half.
  g_reports.clear();
  u16* const tx_end = a_dsp_TxBuffer + 2 * DSP_TX_HALF - 5;
  p_dsp_TxBuffPtr = tx_end;
  p_dsp_SciBuffPtr = a_dsp_SciBuffer;
  BAI1_1CtrlSetAudioLevel(0, 7);
  EXPECT_EQ(p_dsp_TxBuffPtr, tx_end);
  EXPECT_NE(std::find(g_reports.begin(), g_reports.end(), BAI_ERR_BUFFER_FULL), g_reports.end());
  p_din3_ReportHook = previous;
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + 10;
  p_dsp_SciBuffPtr = a_dsp_SciBuffer;
}

}  // namespace
