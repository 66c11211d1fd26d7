// Traffic and packet channel commands of the DSP driver: the records word for
// word (speech, data, test loops, audio interface test, mode change, stop,
// FACCH, packet channel and full PCCCH), the job ids the traffic decode is
// matched against, the refusals, the decode read's post-processing, and the
// records run by the DSP model without a fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bai.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dsp.h"
#include "error_probe.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hw.h"
#include "l1a.h"
#include "l1a_task.h"

namespace {

using Words = std::vector<std::uint16_t>;

board::Dsp& model() { return board::dsp_board(); }
void ignore_results(std::uint8_t) {}

// Each test begins with a fully started driver whose start-up commands have already gone out and
// been answered. SetUp then gives the driver's global state fixed values, so job ids, feature bits
// and record words can be written as constants. The tests call a driver function and read what it
// appended to the command buffer through records().
class DspTch : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    v_l1a_Mode = 0;
    // The handler is replaced before the start because SetUp itself calls DSP0_4ResultTreatment,
    // and the tests here look at records and globals, not at dispatched results.
    p_din_AddressDspResultInt = ignore_results;
    DSP7_0InitAll(0);
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    // The flush, one frame of simulated time and the result reading clear the start's own commands
    // and its replies away. The counters and the mark are set after this, so they count from the
    // first thing a test does.
    DSP0_3Send();
    board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
    DSP0_4ResultTreatment();
    // The control counter steps by 0x100 before it is used, so the first id with low byte 0xA7 is
    // 0x13A7 and the second is 0x14A7. Tests that want k(1, ...) again later put this value back
    // themselves.
    v_dsp_CtrlxCounter = 0x1200;  // K = 0x1300 for the first record
    // The traffic channel counter steps by 0x800, separately from the control counter. From 0 the
    // first start gets 0x0800, and the low 11 bits carry a pattern that depends on the codec or
    // data service.
    v_dsp_TchIdCounter = 0x0000;
    v_dsp_tch_control = {};
    v_dsp_tch_control_bis = {};
    v_dsp_TchActive = v_dsp_TchData = 0;
    v_dsp_SpeechCodecInit_HF_Flag = 0;
    v_dsp_LastStartTchJobId = 0;
    v_dsp_DSPFeaturesConfig = 0;
    v_dsp_AudioFeature_control = 0x0300;
    v_dsp_Data_Config = 0;
    v_dsp_LlcTiming = 0;
    v_dsp_PdchDes = {0, 0, 0};
    v_dsp_NextPdtchExecTime = 0xFFFF;
    v_dsp_PdtchExecTimer = 0;
    v_l1a_CsCallPending = 0;
    smafplaying2 = 0;
    v_bai_AudioMode = 0;
    // Taken last, so that nothing queued during SetUp shows up in the first call of records().
    mark_ = p_dsp_TxBuffPtr;
  }
  // These are globals of the driver and outlive the fixture object. An active channel, a pending
  // call or a running LLC job left set here would be seen by whichever test runs next in the same
  // process.
  void TearDown() override {
    v_dsp_TchActive = v_dsp_TchData = 0;
    v_dsp_DSPFeaturesConfig = 0;
    v_dsp_PdchDes = {0, 0, 0};
    v_dsp_tch_control = {};
    v_dsp_tch_control_bis = {};
    v_l1a_CsCallPending = 0;
    v_dsp_LlcTiming = 0;
  }
  // Records appended since the last call, split by their length words.
  std::vector<Words> records() {
    // The low byte of a record's first word is its length in words, that word included: 0x0107
    // starts a record of 7 words and 0x410B one of 11. Walking by that length splits the buffer,
    // so a wrong length word in one record also shifts all that follow it.
    std::vector<Words> out;
    const std::uint16_t* p = mark_;
    while (p < p_dsp_TxBuffPtr) {
      const std::size_t n = *p & 0xFF;
      // A zero length would leave p where it is and the loop would not end.
      if (n == 0) break;
      out.emplace_back(p, p + n);
      p += n;
    }
    // Moving the mark makes the next call return new records only, and several tests call
    // records() just to discard what a start has queued. The mark and the write pointer must lie
    // in the same buffer, so no test calls this after a flush of its own.
    mark_ = p_dsp_TxBuffPtr;
    return out;
  }
  // The result matches the driver only while n counts from a control counter of 0x1200. For
  // example k(2, 0xA7) is 0x1200 + 0x200 with 0xA7 in the low byte, 0x14A7.
  static std::uint16_t k(unsigned n, std::uint16_t low) {  // the n-th new job id (from 1)
    return static_cast<std::uint16_t>((0x1200 + 0x100 * n) | low);
  }
  // Type 9 is the default because it is the plain start of a new channel, while 7 and 8 select the
  // channel change variants. The three AMR words differ from one another so that a swap in the
  // record would show.
  static t_dsp_StartTch speech(std::uint8_t codec, std::uint8_t type = 9) {
    t_dsp_StartTch t{};
    t.TchMode = 0;
    t.Speech_codec = codec;
    t.TchType = type;
    t.AMRConfigParams[0] = 0x1111;
    t.AMRConfigParams[1] = 0x2222;
    t.AMRConfigParams[2] = 0x3333;
    return t;
  }
  std::uint16_t* mark_ = nullptr;
  ErrorProbe probe_;
};

// W1 of a speech channel: codec in bits 4..0, the TCH mode's bit 0 in bit 5.
std::uint16_t w1(std::uint8_t codec, std::uint8_t mode = 0) {
  // Only bit 0 of the mode survives: data (mode 1) with codec 0 gives 0x0020, while signalling
  // (mode 2) with codec 2 gives 0x0002, the same as speech.
  return static_cast<std::uint16_t>((mode & 1) << 5 | codec);
}

TEST_F(DspTch, SpeechStartRecordsJobIdAndFeatures) {
  struct Row {
    std::uint8_t codec;
    std::uint16_t low;
    std::uint32_t feature;
  };
  // Codecs 3 and 4 share one feature bit but have different id patterns. Codecs 1 and 5 are
  // missing because the driver refuses them, which a later test covers.
  const Row rows[] = {{0, 0x0003, 0x08}, {2, 0x0103, 0x04}, {3, 0x030F, 0x02}, {4, 0x040F, 0x02}};
  std::uint16_t counter = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.codec);
    // The pass before left a feature bit, an advanced control counter and a changed audio control
    // word. Without these resets the k() ids and the exact feature comparison would fail from the
    // second row on; the expected 0x0308 is 0x0300 with bit 3 added by the start.
    v_dsp_DSPFeaturesConfig = 0;
    v_dsp_CtrlxCounter = 0x1200;
    v_dsp_AudioFeature_control = 0x0300;
    t_dsp_StartTch t = speech(r.codec);
    DSP6_0CtrlStartTch(&t);
    // The channel counter is deliberately left running over the rows, so the ids are 0x0803,
    // 0x1103, 0x1B0F and 0x240F, and the test's own counter has to step with the driver's.
    counter = static_cast<std::uint16_t>(counter + 0x800);
    const std::uint16_t id = static_cast<std::uint16_t>(counter | r.low);
    // HandoverBS_Flag (W2 bit 14) for a type other than 7; init 0 for a new channel.
    const std::vector<Words> want = {
        {0x0107, k(1, 0xA7), 0x00BC, 0xB44B, 0x002E, 0x0001, 0x0001},
        {0x410B, id, 0xB440, 0x0004, 0xFFF6, w1(r.codec), 0x4000, 0x0000, 0x1111, 0x2222, 0x3333},
        {0x0106, k(2, 0xA7), 0x00A4, 0xF26C, 0x0308, 0x0040},
    };
    EXPECT_EQ(records(), want);
    // The driver writes its results back into the caller's order. DecodeTchId is the job id
    // without its low 11 bits, the same form that DSP6_5ReadDecodeTch produces from a message id,
    // which is what lets a decode be matched to its start.
    EXPECT_EQ(t.ProcId, 0x1003);
    EXPECT_EQ(t.QueueType, 3);
    EXPECT_EQ(t.DecodeTchId, counter);
    EXPECT_EQ(v_dsp_LastStartTchJobId, id);
    EXPECT_EQ(v_dsp_TchActive, 1);
    EXPECT_EQ(v_dsp_DSPFeaturesConfig, r.feature | (1u << 20));
    EXPECT_EQ(v_bai_AudioMode, 10);
  }
}

// 0xF800 + 0x800 is 0x10000, which leaves 0 in 16 bits. Zero is therefore a valid channel number,
// and the job id is the bare codec pattern 0x0003.
TEST_F(DspTch, JobIdCounterWrapsIn16Bits) {
  v_dsp_TchIdCounter = 0xF800;
  t_dsp_StartTch t = speech(0);
  DSP6_0CtrlStartTch(&t);
  EXPECT_EQ(v_dsp_LastStartTchJobId, 0x0003);
  EXPECT_EQ(t.DecodeTchId, 0x0000);
}

// Word 7 of the channel record is the init value. For type 7 it is 1 when the hands-free flag is
// set and 3 when it is not; type 8 gives 1 with the flag clear. The flag is used up by the first
// start, so the second identical order already gets 3.
TEST_F(DspTch, SameTypeHandoverTakesInitFromTheHandsFreeFlag) {
  v_dsp_SpeechCodecInit_HF_Flag = 1;
  // Both pending marks are set beforehand to show that a start cancels them. A stop of type 7 sets
  // them, as the stop test shows.
  v_dsp_StopMwPending = v_dsp_StopMelPending = true;
  t_dsp_StartTch t = speech(2, 7);
  DSP6_0CtrlStartTch(&t);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);         // no audio-feature record for a channel change
  EXPECT_EQ(r[1][7], 1);           // init
  EXPECT_EQ(r[1][6] & 0x4000, 0);  // HandoverBS_Flag clear for type 7
  EXPECT_EQ(v_dsp_SpeechCodecInit_HF_Flag, 0);
  EXPECT_FALSE(v_dsp_StopMwPending);
  EXPECT_FALSE(v_dsp_StopMelPending);
  t = speech(2, 7);
  DSP6_0CtrlStartTch(&t);
  EXPECT_EQ(records()[1][7], 3);
  t = speech(2, 8);
  DSP6_0CtrlStartTch(&t);
  r = records();
  EXPECT_EQ(r[1][7], 1);
  EXPECT_EQ(r[1][6] & 0x4000, 0x4000);
}

// With a melody playing, a type 9 start queues two records instead of three: the audio feature
// record is left out and the audio mode stays at 0 rather than going to 10.
TEST_F(DspTch, MelodyPlayingKeepsTheAudioPath) {
  smafplaying2 = 1;
  t_dsp_StartTch t = speech(0);
  DSP6_0CtrlStartTch(&t);
  EXPECT_EQ(records().size(), 2u);
  EXPECT_EQ(v_bai_AudioMode, 0);
  // TearDown does not touch this flag, so it is cleared here for the tests of other fixtures.
  smafplaying2 = 0;
}

TEST_F(DspTch, RefusedStartsAreBlockingAndLeaveTheChannelIdle) {
  struct Row {
    const char* what;
    t_dsp_StartTch t;
    std::uint16_t data_config;
    std::int8_t llc;
    std::uint32_t code;
  };
  t_dsp_StartTch data7{};
  data7.TchMode = 1;
  data7.TchType = 7;
  // The two data orders differ in the channel type alone, yet are refused with different codes,
  // because type 7 takes the direct record path and type 9 the download path. In both, 0x60 sets
  // bits 6 and 5, which is selector 3.
  t_dsp_StartTch data9 = data7;
  data9.TchType = 9;
  t_dsp_StartTch loop1 = speech(0);
  loop1.TestMode = 1;
  t_dsp_StartTch loop2 = speech(0);
  loop2.TestMode = 2;
  t_dsp_StartTch loop10 = speech(0);
  loop10.TestMode = 10;
  const Row rows[] = {
      {"codec 1", speech(1), 0, 0, 0x19060004},
      {"codec 5", speech(5), 0, 0, 0x19060004},
      {"data type 7, selector 3", data7, 0x60, 0, 0x19060001},
      {"data, selector 3 (no service writes both bits)", data9, 0x60, 0, 0x19060003},
      {"test mode 1", loop1, 0, 0, 0x19060006},
      {"test mode 2", loop2, 0, 0, 0x19060006},
      {"test mode 10", loop10, 0, 0, 0x19060002},
      {"LLC job pending", speech(0), 0, 1, 0x19060005},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ErrorProbe probe;
    v_dsp_Data_Config = r.data_config;
    v_dsp_LlcTiming = r.llc;
    // The driver writes into the order it is given, so a copy is passed and the table row stays
    // constant.
    t_dsp_StartTch t = r.t;
    DSP6_0CtrlStartTch(&t);
    EXPECT_TRUE(probe.Blocking(r.code));
    EXPECT_EQ(v_dsp_TchActive, 0);
    EXPECT_EQ(v_dsp_DSPFeaturesConfig & (1u << 20), 0u);
    v_dsp_LlcTiming = 0;
    // Drops whatever the refused start may have queued before it was refused. The test makes no
    // claim about those words, only about the code, the active mark and feature bit 20.
    records();
  }
}

// A data start of type 9 downloads a feature instead of sending the channel record directly. The
// configuration splits into selector and service: 0x5A gives selector 2 and configuration 0x1A,
// which picks download type 2, feature bit 6 and list argument 0x0701.
TEST_F(DspTch, DataStartDownloadsTheRlpOrFaxFeature) {
  struct Row {
    std::uint16_t config;
    std::uint16_t low;
    std::uint16_t type;
    std::uint32_t feature;
    std::uint16_t list_arg;
  };
  // Rate selector in bits 6..5, the data configuration in bits 4..0.
  // Transparent data (selector 0) runs on the transparent feature as fax does.
  const Row rows[] = {{0x20 | 0x05, 0x0603, 1, 1u << 5, 0x0601},
                      {0x40 | 0x1A, 0x0703, 2, 1u << 6, 0x0701},
                      {0x00 | 0x05, 0x0703, 0, 1u << 6, 0x0701}};
  std::uint16_t counter = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    // Bit 10 is the test loop bit. It is set beforehand so that the exact comparison below also
    // proves that the start removes it.
    v_dsp_DSPFeaturesConfig = 1u << 10;
    v_dsp_Data_Config = r.config;
    t_dsp_StartTch t{};
    t.TchMode = 1;
    t.TchType = 9;
    DSP6_0CtrlStartTch(&t);
    counter = static_cast<std::uint16_t>(counter + 0x800);
    const std::uint16_t id = static_cast<std::uint16_t>(counter | r.low);
    EXPECT_EQ(t.DecodeTchId, counter);
    EXPECT_EQ(t.ProcId, 0x1003);
    EXPECT_EQ(v_dsp_Download_Type, r.type);
    EXPECT_EQ(v_dsp_TchData, 1);
    EXPECT_EQ(v_dsp_DSPFeaturesConfig, r.feature | (1u << 20));  // the loop bit cleared
    const auto recs = records();
    // There is no audio feature record here, unlike a speech start of the same type. The control
    // counter is not reset between rows, so the records are checked by selected words that do not
    // depend on it.
    ASSERT_EQ(recs.size(), 3u);  // table write, feature list, feature start
    EXPECT_EQ(recs[1][0], 0x410A);
    EXPECT_EQ(recs[1][1], id);
    EXPECT_EQ(recs[1][2], 0xB43E);
    EXPECT_EQ(recs[1][4], r.list_arg);
    // The eight parameters: id, W1, TX buffer, RX buffer, selector, configuration.
    std::uint16_t txh = 0, txl = 0, rxh = 0, rxl = 0;
    // The DSP is given its own 32-bit address of the host buffer, obtained by binding it. The
    // address travels as two words, high half first, so the test binds the same buffers and splits
    // the result in the same way.
    const std::uint32_t tx = hw_dsp_bind(DSM_DATA_TX_BUFFER, sizeof DSM_DATA_TX_BUFFER);
    const std::uint32_t rx = hw_dsp_bind(DSM_DATA_RX_BUFFER, sizeof DSM_DATA_RX_BUFFER);
    txh = static_cast<std::uint16_t>(tx >> 16);
    txl = static_cast<std::uint16_t>(tx);
    rxh = static_cast<std::uint16_t>(rx >> 16);
    rxl = static_cast<std::uint16_t>(rx);
    const Words params(a_dsp_download_parameters, a_dsp_download_parameters + 8);
    EXPECT_EQ(params, (Words{id, w1(0, 1), txh, txl, rxh, rxl, static_cast<std::uint16_t>(r.config >> 5),
                             static_cast<std::uint16_t>(r.config & 0x1F)}));
  }
}

// A type 7 change sends one 11-word record holding the same buffer addresses, selector and
// configuration that a type 9 start passes as download parameters. The id 0x0E03 is channel number
// 0x0800 combined with the pattern 0x0603 of selector 1.
TEST_F(DspTch, DataChannelChangeOfType7UsesTheDirectRecord) {
  v_dsp_Data_Config = 0x20 | 0x03;
  t_dsp_StartTch t{};
  t.TchMode = 1;
  t.TchType = 7;
  DSP6_0CtrlStartTch(&t);
  const auto recs = records();
  ASSERT_EQ(recs.size(), 2u);
  const std::uint32_t tx = hw_dsp_bind(DSM_DATA_TX_BUFFER, sizeof DSM_DATA_TX_BUFFER);
  const std::uint32_t rx = hw_dsp_bind(DSM_DATA_RX_BUFFER, sizeof DSM_DATA_RX_BUFFER);
  EXPECT_EQ(recs[1], (Words{0x410B, 0x0E03, 0xB441, 0x0004, w1(0, 1), static_cast<std::uint16_t>(tx >> 16),
                            static_cast<std::uint16_t>(tx), static_cast<std::uint16_t>(rx >> 16),
                            static_cast<std::uint16_t>(rx), 0x0001, 0x0003}));
  EXPECT_EQ(v_dsp_TchData, 0);  // no feature downloaded
}

// A loop runs on a speech channel that already exists, so the download must carry the id of the
// last speech start and not a new one. The id is planted here as 0x5803 and has to come back
// unchanged in the parameters.
TEST_F(DspTch, TestLoopReusesTheSpeechJobAndDownloadsTheLoop) {
  struct Row {
    std::uint8_t mode;
    std::uint16_t type;
    Words params;
  };
  v_dsp_LastStartTchJobId = 0x5803;
  // Five of the modes share download type 7 and are told apart by the first parameter, which does
  // not follow the mode number: 4 gives 1 and 5 gives 0. Mode 6 uses type 9, whose single
  // parameter is the id.
  const Row rows[] = {{4, 7, {1, 0x5803}}, {5, 7, {0, 0x5803}}, {7, 7, {2, 0x5803}},
                      {8, 7, {3, 0x5803}}, {9, 7, {4, 0x5803}}, {6, 9, {0x5803}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.mode));
    v_dsp_CtrlxCounter = 0x1200;
    v_dsp_AudioFeature_control = 0x0308;
    t_dsp_StartTch t = speech(0);
    t.TestMode = r.mode;
    DSP6_0CtrlStartTch(&t);
    const auto recs = records();
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs[1], (Words{0x4106, k(2, 0xA7), 0xB43F, 0x0020, 0x0008, 0x0000}));
    EXPECT_EQ(recs[2][1], 0x5803);  // the download runs under the speech channel's job
    EXPECT_EQ(v_dsp_Download_Type, r.type);
    EXPECT_EQ(Words(a_dsp_download_parameters, a_dsp_download_parameters + r.params.size()), r.params);
    EXPECT_NE(v_dsp_DSPFeaturesConfig & (1u << 10), 0u);
    EXPECT_EQ(v_dsp_WaitForAECAudioInit, 2);
    EXPECT_EQ(t.ProcId, 0x1003);
  }
}

TEST_F(DspTch, AudioInterfaceTestRoutesAndSetsTheCodec) {
  // Bit 0 is set before the start to show that the driver changes only its own bits: the start
  // turns 0x0001 into 0x00C1, and the stop has to give back 0x0001.
  hw_write16(0xFFFF8002, 0x0001);
  // The same entry is used in two ways. The serial word takes 0x05, without bit 6, giving
  // 0x0CA405B9, while the table write after the stop takes the whole 0x45 shifted left by 9 with 2
  // added, 0x8A02.
  s_hee_AudioParam.a_Body[7 + 32] = 0x45;  // level 7, audio mode other than 5
  v_bai_level = 7;
  v_bai_AudioMode = 1;
  t_dsp_StartTch t = speech(0);
  t.TestMode = 3;
  // Codec words go to the serial buffer, which records() does not read, so its write pointer is
  // saved before the call to find the six new words.
  std::uint16_t* serial = p_dsp_SciBuffPtr;
  DSP6_0CtrlStartTch(&t);
  EXPECT_EQ(hw_read16(0xFFFF8002), 0x00C1);
  EXPECT_EQ(v_dsp_DAI, 1);
  const std::uint32_t word = 0x0CA000B9u | ((0x05u + 0x400u) << 8);
  EXPECT_EQ(Words(serial, serial + 6),
            (Words{0x0206, k(2, 0xA7), 0x0003, 0x0001, static_cast<std::uint16_t>(word >> 16),
                   static_cast<std::uint16_t>(word)}));
  t_dsp_StopTch s{3, 0};
  records();
  serial = p_dsp_SciBuffPtr;
  DSP6_1CtrlStopTch(&s);
  EXPECT_EQ(hw_read16(0xFFFF8002), 0x0001);
  EXPECT_EQ(v_dsp_DAI, 0);
  EXPECT_EQ(records(), (std::vector<Words>{{0x0107, k(3, 0xA7), 0x00BC, 0xB121, 0x0000, 0x0001,
                                            static_cast<std::uint16_t>((0x45 << 9) | 2)}}));
  // The first four words of the serial record are its header, so the codec word starts at index 4.
  EXPECT_EQ(serial[4], 0x0CA4);
  EXPECT_EQ(serial[5], 0x20B9);
  s_hee_AudioParam.a_Body[7 + 32] = 0;
}

// The stop sends three records under three new ids: the channel command, the audio command and a
// table write. The table write has the form of the one that opens a start, with 3 as its value
// instead of 1. The features end at 0, so both the codec bit and bit 20 are gone.
TEST_F(DspTch, StopOfSpeechReleasesTheChannel) {
  t_dsp_StartTch t = speech(2);
  DSP6_0CtrlStartTch(&t);
  records();
  // The start has already used up ids, so the counter is put back for the stop's records to begin
  // at k(1, ...).
  v_dsp_CtrlxCounter = 0x1200;
  v_dsp_tch_control_bis.ConfigType = 0;
  t_dsp_StopTch s{0, 1};
  DSP6_1CtrlStopTch(&s);
  // W2: HandoverBS_Flag from the start, ConfigType = SaveConfig (bit 11).
  const std::vector<Words> want = {
      {0x4106, k(1, 0x07), 0xB440, 0x0002, 0x0000, 0x4800},
      {0x4107, k(2, 0xA7), 0xB443, 0x0002, 0xF26C, 0x0000, 0x0000},
      {0x0107, k(3, 0xA7), 0x00BC, 0xB44B, 0x002E, 0x0001, 0x0003},
  };
  EXPECT_EQ(records(), want);
  EXPECT_EQ(v_dsp_TchActive, 0);
  EXPECT_EQ(v_dsp_DSPFeaturesConfig, 0u);
}

TEST_F(DspTch, StopKindsAndTheirRecords) {
  // Type 7 and 8: the fifth word tells the DSP the channel is handed on; no audio record.
  for (std::uint8_t type : {7, 8}) {
    SCOPED_TRACE(static_cast<int>(type));
    t_dsp_StartTch t = speech(0);
    DSP6_0CtrlStartTch(&t);
    records();
    // The start clears these marks itself, and clearing them again makes plain that the stop sets
    // them. Both types set the first mark, but only type 7 sets the melody mark.
    v_dsp_StopMwPending = v_dsp_StopMelPending = false;
    t_dsp_StopTch s{type, 0};
    DSP6_1CtrlStopTch(&s);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0][4], type == 7 ? 3 : 1);
    EXPECT_TRUE(v_dsp_StopMwPending);
    EXPECT_EQ(v_dsp_StopMelPending, type == 7);
    EXPECT_EQ(v_dsp_TchActive, 0);
  }
  // Loop end: the channel stays active; the loop bit goes.
  {
    t_dsp_StartTch t = speech(0);
    DSP6_0CtrlStartTch(&t);
    // The loop bit is set by hand on a plain speech channel, which is enough because a stop of
    // type 1 acts on that bit and leaves the speech channel active.
    v_dsp_DSPFeaturesConfig |= 1u << 10;
    records();
    v_dsp_CtrlxCounter = 0x1200;
    t_dsp_StopTch s{1, 0};
    DSP6_1CtrlStopTch(&s);
    // 0x14A7 lies two steps after 0x1200, so ending the loop uses up two control ids although one
    // record is queued in this buffer.
    EXPECT_EQ(records(), (std::vector<Words>{{0x4104, 0x14A7, 0xB441, 0x0008}}));
    EXPECT_EQ(v_dsp_TchActive, 1);
    EXPECT_EQ(v_dsp_DSPFeaturesConfig & (1u << 10), 0u);
  }
  // Data: the data stop record, the data bit.
  {
    // 0x40 is selector 2, whose feature is bit 6. The stop has to remove that bit together with
    // bit 20.
    v_dsp_Data_Config = 0x40;
    t_dsp_StartTch t{};
    t.TchMode = 1;
    t.TchType = 9;
    DSP6_0CtrlStartTch(&t);
    records();
    v_dsp_CtrlxCounter = 0x1200;
    t_dsp_StopTch s{6, 0};
    DSP6_1CtrlStopTch(&s);
    EXPECT_EQ(records(), (std::vector<Words>{{0x4104, k(1, 0xA7), 0xB441, 0x0002}}));
    EXPECT_EQ(v_dsp_TchData, 0);
    EXPECT_EQ(v_dsp_DSPFeaturesConfig & ((1u << 6) | (1u << 20)), 0u);
  }
}

// A stop of type 0 needs an active channel; without one it reports and queues nothing. Type 2 ends
// a test and skips that condition, so its record still goes out.
TEST_F(DspTch, StopWithoutChannelIsBlockingExceptTestEnds) {
  t_dsp_StopTch s{0, 0};
  DSP6_1CtrlStopTch(&s);
  EXPECT_TRUE(probe_.Blocking(0x19060101));
  EXPECT_TRUE(records().empty());
  t_dsp_StopTch loop{2, 0};
  DSP6_1CtrlStopTch(&loop);
  EXPECT_EQ(records().size(), 1u);
}

TEST_F(DspTch, ChannelModeChangeSpeechToSignallingAndBack) {
  t_dsp_StartTch t = speech(0);
  DSP6_0CtrlStartTch(&t);
  // A mode change keeps the channel number, the top five bits of the last start's id, and replaces
  // the rest with the pattern of the new codec: 0x0803 becomes 0x0903 for codec 2. The decode
  // matching therefore still finds the channel.
  const std::uint16_t base = v_dsp_LastStartTchJobId & 0xF800;
  records();
  v_dsp_CtrlxCounter = 0x1200;
  v_dsp_AudioFeature_control = 0x0308;
  t_dsp_StartTch sig = speech(2, 8);
  sig.TchMode = 2;
  DSP6_2CtrlChangeChannelMode(&sig);
  const std::uint16_t id = static_cast<std::uint16_t>(base | 0x0103);
  const std::vector<Words> want = {
      {0x410C, id, 0xB440, 0x0020, 0x0001, 0x0001, w1(2, 2), 0x4000, 0x1111, 0x2222, 0x3333, id},
      {0x4107, k(1, 0xA7), 0xB443, 0x0002, 0xF26C, 0x0008, 0x0000},
  };
  EXPECT_EQ(records(), want);
  EXPECT_NE(v_dsp_DSPFeaturesConfig & (1u << 21), 0u);
  // Cleared so that the 10 expected below can come only from the change back to speech.
  v_bai_AudioMode = 0;
  t_dsp_StartTch back = speech(3, 8);
  DSP6_2CtrlChangeChannelMode(&back);
  EXPECT_EQ(records().size(), 1u);
  EXPECT_EQ(v_bai_AudioMode, 10);
  // Mask 0x1E covers bits 1 to 4, where the codec features lie. Exactly one may remain after the
  // change, here 0x02 for codec 3.
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & 0x1Eu, 0x02u);
  t_dsp_StartTch bad = speech(1, 8);
  DSP6_2CtrlChangeChannelMode(&bad);
  EXPECT_TRUE(probe_.Blocking(0x19060201));
  // The refusal must come before the new order is stored, otherwise the driver would describe a
  // channel that the DSP is not running.
  EXPECT_EQ(v_dsp_tch_control.Speech_codec, 3);  // unchanged
}

TEST_F(DspTch, FacchBlockIsAWordPackedTableWrite) {
  std::uint8_t block[24];
  for (std::uint8_t i = 0; i < 24; ++i) block[i] = static_cast<std::uint8_t>(0x10 + i);
  DSP6_4CtrlEncodeFacch(block);
  // The length 0x13 is 19: seven words in front and twelve of FACCH data. The count 0x000D is 13,
  // because the leading 0x0001 belongs to the written data too.
  Words want{0x0113, k(1, 0xA7), 0x00BC, 0xB0CF, 0x0005, 0x000D, 0x0001};
  // The even octet goes into the low byte, so the first word holds 0x10 and 0x11 as 0x1110.
  for (unsigned i = 0; i < 12; ++i) want.push_back(static_cast<std::uint16_t>(block[2 * i] | block[2 * i + 1] << 8));
  EXPECT_EQ(records(), std::vector<Words>{want});
}

TEST_F(DspTch, DecodeReadPostProcessing) {
  // A FACCH decoded: its words' bytes exchanged; flags from RxQual's top bits.
  t_dsp_DecodeTch r{};
  // Bit 15 becomes Taf and bit 14 becomes EndReportingPeriod, and both are removed from the
  // quality value. Here both are set; the second half of the test uses 0x4005, which sets bit 14
  // alone.
  r.RxQual = 0xC000 | 0x0123;
  r.FacchFlag = 1;
  for (std::uint8_t i = 0; i < 24; ++i) r.FacchData[i] = i;
  v_dsp_MsgId = 0x2803;
  DSP6_5ReadDecodeTch(&r);
  EXPECT_EQ(r.FacchData[0], 1);
  EXPECT_EQ(r.FacchData[1], 0);
  EXPECT_EQ(r.FacchData[23], 22);
  EXPECT_EQ(r.RxQual, 0x0123);
  EXPECT_EQ(r.Taf, 1);
  EXPECT_EQ(r.EndReportingPeriod, 1);
  // The low 11 bits of the message id are masked off, so 0x2803 gives 0x2800, comparable with the
  // DecodeTchId that a start returned.
  EXPECT_EQ(r.DecodeTchId, 0x2800);

  // No FACCH: the short layout's header fields move into place, the FACCH octets are fill.
  t_dsp_DecodeTch s{};
  t_dsp_DecodeWithoutFA w{};
  w.RxQual = 0x4005;
  w.FrameType = 6;
  w.RX_Flag = 1;
  w.DLCodecModeIndic = 0xAAAA;
  w.ULCodecModeCom = 0xBBBB;
  w.RATSCCH_ReqType = 2;
  w.RATSCCH_ReqMsg[2] = 0xCCCC;
  // Lays the short result over the full structure, the way it would arrive in the result buffer.
  // The driver has to move the fields within this same memory before it fills the FACCH octets, or
  // the fill would overwrite fields not yet moved.
  std::memcpy(&s, &w, sizeof w);
  v_dsp_MsgId = 0x1003;
  DSP6_5ReadDecodeTch(&s);
  EXPECT_EQ(s.FrameType, 6);
  EXPECT_EQ(s.RX_Flag, 1);
  EXPECT_EQ(s.DLCodecModeIndic, 0xAAAA);
  EXPECT_EQ(s.ULCodecModeCom, 0xBBBB);
  EXPECT_EQ(s.RATSCCH_ReqType, 2);
  EXPECT_EQ(s.RATSCCH_ReqMsg[2], 0xCCCC);
  for (std::uint8_t o : s.FacchData) EXPECT_EQ(o, 0x2B);
  EXPECT_EQ(s.Taf, 0);
  EXPECT_EQ(s.EndReportingPeriod, 1);
  EXPECT_EQ(s.RxQual, 5);
  EXPECT_EQ(s.DecodeTchId, 0x1000);
}

TEST_F(DspTch, PacketChannelStartRecords) {
  a_dsp_PoolParameter[0] = 0;
  t_dsp_StartPacketTransfer p{};
  p.Ttb = 0x0123;
  p.TransferMode = 0x03;
  p.USF_granularity = 1;
  p.TS_USFNb = 3;
  // Read as pairs of USF value and timeslot: 5 on slot 2, 6 on slot 3 and 7 on slot 32. The masks
  // are 1 << 2 = 4 and 1 << 3 = 8; a shift by 32 would be undefined for a 32-bit value, and the
  // record has to hold 0 there.
  const std::uint8_t usf[8] = {5, 2, 6, 3, 7, 32, 0, 0};
  std::memcpy(p.USF, usf, 8);
  v_dsp_NextPdtchExecTime = 100;
  DSP6_6CtrlStartPDTCH(&p);
  const auto recs = records();
  ASSERT_EQ(recs.size(), 5u);  // table write, feature list, feature start, pool, allocation
  EXPECT_EQ(recs[0], (Words{0x0107, k(1, 0xA7), 0x00BC, 0xB44B, 0x002E, 0x0001, 0x0001}));
  EXPECT_EQ(recs[1][0], 0x410A);
  EXPECT_EQ(a_dsp_download_parameters[0], k(2, 0x03));
  EXPECT_EQ(v_dsp_Download_Type, 10);
  const std::uint32_t pool = hw_dsp_bind(a_dsp_PoolParameter, sizeof a_dsp_PoolParameter);
  EXPECT_EQ(recs[3], (Words{0x4109, k(3, 0x03), 0xB445, 0x0040, static_cast<std::uint16_t>(pool >> 16),
                            static_cast<std::uint16_t>(pool), 0, 0, 0x0032}));
  // Pairs: USF value and timeslot mask; a timeslot of 32 or more gives 0.
  EXPECT_EQ(recs[4], (Words{0x310D, k(4, 0xA7), 0x8018, 0x0003, 0x0123, 4, 3, 5, 0x0004, 6, 0x0008, 7, 0x0000}));
  EXPECT_EQ(v_dsp_PdtchExecTimer, 2);
  EXPECT_EQ(v_dsp_PdchDes.Mode, 3);
  EXPECT_EQ(v_dsp_PdchDes.USF, 1);
  EXPECT_EQ(v_dsp_PdchDes.TS_USFNb, 3);
  EXPECT_NE(v_dsp_DSPFeaturesConfig & (1u << 13), 0u);
  EXPECT_EQ(v_dsp_GprsTxRamping, 1);

  // A second start on the running channel downloads nothing; without pairs the record has 7 words.
  p.TS_USFNb = 0;
  DSP6_6CtrlStartPDTCH(&p);
  EXPECT_EQ(records(), (std::vector<Words>{{0x3107, k(5, 0xA7), 0x8018, 0x0003, 0x0123, 4, 0}}));
}

TEST_F(DspTch, PacketChannelPairsBeyondFourAreNotRead) {
  t_dsp_StartPacketTransfer p{};
  p.TransferMode = 0x02;
  p.TS_USFNb = 9;  // more pairs than the order holds
  // A mode other than 0 makes the channel count as running, so nothing is downloaded and one
  // record is left to check. The count 9 is cut to 4, giving 7 + 2 x 4 = 15 words, and the cut
  // value is also the one stored in the descriptor.
  v_dsp_PdchDes.Mode = 2;
  DSP6_6CtrlStartPDTCH(&p);
  const auto recs = records();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].size(), 15u);
  EXPECT_EQ(recs[0][6], 4);
  EXPECT_EQ(v_dsp_PdchDes.TS_USFNb, 4);
}

// The refusal comes before anything is changed: no record is queued and the stored mode stays 0,
// so a later start still does its download.
TEST_F(DspTch, PacketChannelStartDuringACallIsBlocking) {
  v_l1a_CsCallPending = 1;
  t_dsp_StartPacketTransfer p{};
  p.TransferMode = 1;
  DSP6_6CtrlStartPDTCH(&p);
  EXPECT_TRUE(probe_.Blocking(0x19060601));
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(v_dsp_PdchDes.Mode, 0);
}

TEST_F(DspTch, PacketChannelStopAndFullPccch) {
  t_dsp_StartPacketTransfer p{};
  p.TransferMode = 0x10;
  p.Ttb = 0x0200;
  p.USF_granularity = 0;
  DSP6_8CtrlStartFullPCCCH(&p);
  auto recs = records();
  ASSERT_EQ(recs.size(), 2u);  // the feature list only, then the PCCCH record
  EXPECT_EQ(recs[0][0], 0x410A);
  EXPECT_EQ(recs[0][1], k(1, 0x03));
  EXPECT_EQ(a_dsp_download_parameters[0], k(1, 0x03));
  EXPECT_EQ(recs[1], (Words{0x3109, k(2, 0xA7), 0x0018, 0x0010, 0x0200, 1, 1, 7, 1}));
  EXPECT_TRUE(v_dsp_Full_PCCCH_Download);
  EXPECT_EQ(v_dsp_PdchDes.Mode, 0x10);
  EXPECT_NE(v_dsp_DSPFeaturesConfig & (1u << 18), 0u);
  // The control counter runs on from the start, which used two ids, so the stop's records carry
  // the third and fourth. One stop serves both kinds of packet channel and clears feature bits 13
  // and 18.
  DSP6_7CtrlStopPDTCH(0);
  recs = records();
  EXPECT_EQ(recs, (std::vector<Words>{{0x4104, k(3, 0x03), 0xB444, 0x0002},
                                      {0x0107, k(4, 0xA7), 0x00BC, 0xB44B, 0x002E, 0x0001, 0x0003}}));
  EXPECT_EQ(v_dsp_PdchDes.Mode, 0);
  EXPECT_EQ(v_dsp_DSPFeaturesConfig & ((1u << 13) | (1u << 18)), 0u);
}

// The other tests compare words; this one lets the DSP model run a data start and a FACCH block
// together. A malformed record or an unreachable address would take the model out of its running
// phase. The last check reads back the table write of the start, value 1 at offset 0x2E.
TEST_F(DspTch, TheDspRunsTheRecordsAndTakesTheFeatures) {
  v_dsp_Data_Config = 0x20;
  t_dsp_StartTch t{};
  t.TchMode = 1;
  t.TchType = 9;
  DSP6_0CtrlStartTch(&t);
  std::uint8_t block[24] = {0x01, 0x03, 0x01};
  DSP6_4CtrlEncodeFacch(block);
  DSP0_3Send();
  board::the_board().events.run_until(board::the_board().events.now() + 2 * board::kCyclesPerFrame);
  EXPECT_EQ(model().phase(), board::Dsp::Phase::kRunning);
  EXPECT_TRUE(model().feature_loaded());
  EXPECT_EQ(model().memory(0xB44B + 0x2E), 1);  // the channel started
}

}  // namespace
