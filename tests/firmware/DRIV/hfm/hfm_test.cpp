// FM radio handler on the booted kernel with the FM receiver model on the I2C
// bus: frequency arithmetic, power and tune, seek, the full search (more
// stations than the list holds, a few, none, a stop), tune completion on the
// last read, the default organ handed back at switch-off, the output path and
// volume through the amplifier, and the radio yielding to a polyphonic melody.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hau.h"
#include "hen.h"
#include "hfm.h"
#include "hmel.h"
#include "power_rig.h"
#include "settings.h"

namespace {

using power_rig::Rig;
constexpr std::uint8_t HFM = 83, HAU = 13, UI = 51, SMO = 80;  // SMO: a placeholder in HFM's task

std::vector<std::uint8_t> control(std::uint8_t on, std::uint16_t freq, std::uint8_t mode, std::uint8_t dir) {
  t_hfm_Control_Req r{};
  r.v_OnOffMode = on;
  r.v_TunnedFreq = freq;
  r.v_TunningMode = mode;
  r.v_TunningDirection = dir;
  auto* b = reinterpret_cast<const std::uint8_t*>(&r) + sizeof(t_MsgHeader);
  return std::vector<std::uint8_t>(b, b + sizeof(r) - sizeof(t_MsgHeader));
}

struct FmRig : Rig {
  FmRig() {
    gv_FmRadioStatus = 0;
    gv_FmTempOff = 0;
    gv_AtRadioTest = 0;
    gv_FmPower_onoff = 1;
    gv_FmVolumeLevel_Cont = 0;
    smafplaying2 = 0;
    v_SearchingStop = 0;
    s_env_DeviceStatus.v_Flags = 0;
    tuner().stations.clear();
    tuner().reads_to_complete = 3;
  }
  board::FmRadioTuner& tuner() { return i2c().fm_radio; }
  std::uint16_t tuner_freq() { return static_cast<std::uint16_t>(8750 + 5 * tuner().channel()); }
  void power_on(std::uint16_t freq = 9000) {
    send(UI, HFM, HFM_CONTROL_REQ, control(1, freq, 0, 0));
    run_ticks(5);
  }
  struct Search {
    std::uint16_t count, failed;
    std::vector<std::uint16_t> list;
  };
  // The full-search answer; fails the test when there is none.
  Search search_answer() {
    Search s{0, 0, {}};
    const power_rig::Received* r = last_to(UI, HFM_FULLSEARCH_CNF);
    EXPECT_NE(r, nullptr) << "no full-search answer";
    if (r == nullptr) return s;
    EXPECT_GE(r->full.size(), 4u + 2 * HFM_MAX_STATIONS);
    if (r->full.size() < 4u + 2 * HFM_MAX_STATIONS) return s;
    std::memcpy(&s.count, r->full.data(), 2);
    std::memcpy(&s.failed, r->full.data() + 2, 2);
    for (std::uint16_t i = 0; i < s.count && i < HFM_MAX_STATIONS; ++i) {
      std::uint16_t f;
      std::memcpy(&f, r->full.data() + 4 + 2 * i, 2);
      s.list.push_back(f);
    }
    return s;
  }
  std::vector<std::uint8_t> default_organs() const {
    std::vector<std::uint8_t> out;
    for (const auto& r : received_by(HAU))
      if (r.type == MOBI_HAU_SET_DEFAULT_ORGAN_REQ && r.from == HFM) out.push_back(r.body[0]);
    return out;
  }
};

TEST(FmArithmetic, ChannelsAndBandLimits) {
  EXPECT_EQ(dfm1_01ConvertFreqToDec(8750, 0), 0);
  EXPECT_EQ(dfm1_01ConvertFreqToDec(10800, 0), 410);
  EXPECT_EQ(dfm1_01ConvertFreqToDec(9810, 0), 212);
  EXPECT_EQ(dfm1_01ConvertFreqToDec(8700, 0), 410) << "below the band counts as its top";
  EXPECT_EQ(dfm1_01ConvertFreqToDec(10805, 0), 0) << "above the band counts as its start";
  EXPECT_EQ(dfm1_02ConvertDecToFreq(0, 0), 8750);
  EXPECT_EQ(dfm1_02ConvertDecToFreq(410, 0), 10800);
  std::uint16_t f = 8700;
  EXPECT_FALSE(dfm1_03CheckBandLimit(&f));
  EXPECT_EQ(f, 10800);
  f = 10900;
  EXPECT_FALSE(dfm1_03CheckBandLimit(&f));
  EXPECT_EQ(f, 8750);
  f = 9000;
  EXPECT_TRUE(dfm1_03CheckBandLimit(&f));
  EXPECT_EQ(f, 9000);
}

TEST(FmControl, PowerOnAndTuneOutsideTheBandTakesTheBandStart) {
  FmRig rig;
  rig.send(UI, HFM, HFM_CONTROL_REQ, control(1, 8700, 0, 0));
  rig.run_ticks(5);
  EXPECT_TRUE(rig.tuner().enabled());
  EXPECT_GE(rig.tuner().tunes(), 1);
  EXPECT_EQ(rig.tuner_freq(), 8750) << "8700 is outside the band: 87.50 MHz";
  EXPECT_EQ(gv_LockedFreq, 8750);
  EXPECT_EQ(rig.tuner().image()[7], 0x2F) << "band, spacing and volume";
  rig.send(UI, HFM, HFM_CONTROL_REQ, control(1, 9810, 0, 0));
  rig.run_ticks(5);
  EXPECT_EQ(rig.tuner_freq(), 9810);
  EXPECT_FALSE(rig.tuner().audio_on()) << "volume control 0: stays muted";
  gv_FmVolumeLevel_Cont = 5;
  rig.send(UI, HFM, HFM_CONTROL_REQ, control(1, 10000, 0, 0));
  rig.run_ticks(5);
  EXPECT_TRUE(rig.tuner().audio_on());
}

TEST(FmControl, PowerRefusedWhileTheApplicationForbidsIt) {
  FmRig rig;
  rig.call_in(SMO, [] { Hfm_FM_Radio_PowerOnOffReq(0); });
  rig.run_ticks(5);
  rig.send(UI, HFM, HFM_CONTROL_REQ, control(1, 9000, 0, 0));
  rig.run_ticks(5);
  EXPECT_FALSE(rig.tuner().enabled());
  EXPECT_EQ(gv_dfm_SkipRadioOn, 1);
}

TEST(FmControl, SeekFromTheTunedStationUpDownAndRoundTheBand) {
  FmRig rig;
  rig.tuner().stations = {9000, 9500};
  rig.power_on(8800);
  struct Step {
    std::uint8_t dir;
    std::uint16_t found;
  };
  // From 88.00 MHz up; up again; up wraps round to the first; down wraps round to the last.
  for (Step s : {Step{1, 9000}, Step{1, 9500}, Step{1, 9000}, Step{0, 9500}}) {
    const std::uint16_t at = rig.tuner_freq();
    rig.send(UI, HFM, HFM_CONTROL_REQ, control(1, at, 1, s.dir));
    rig.run_ticks(10);
    EXPECT_EQ(power_rig::u16_at(rig.last_to(UI, HFM_FREQTUNNING_CNF), 0), s.found) << "from " << at;
    EXPECT_EQ(rig.tuner_freq(), s.found);
    EXPECT_EQ(gv_LockedFreq, s.found);
  }
}

TEST(FmControl, TuneCompletingOnTheEighthReadCountsAsDone) {
  struct Case {
    int reads;
    bool done;
  };
  for (Case c : {Case{1, true}, Case{7, true}, Case{8, true}, Case{9, false}}) {
    SCOPED_TRACE(c.reads);
    FmRig rig;
    rig.power_on();
    rig.tuner().reads_to_complete = c.reads;
    bool done = !c.done;
    rig.call_in(SMO, [&] { done = Dfm0_17SetTune(9200); });
    rig.run_ticks(5);
    EXPECT_EQ(done, c.done);
  }
}

TEST(FmSearch, ThirtyFiveStationsGiveTheFirstThirtyAscending) {
  FmRig rig;
  for (int k = 0; k < 35; ++k) rig.tuner().stations.push_back(static_cast<std::uint16_t>(10500 - 50 * k));
  rig.power_on(9990);
  rig.send(UI, HFM, HFM_FULLSEARCH_REQ);
  rig.run_ticks(600);
  FmRig::Search s = rig.search_answer();
  EXPECT_EQ(s.count, 30);
  EXPECT_EQ(s.failed, 0);
  std::vector<std::uint16_t> expected;
  for (int k = 0; k < 30; ++k) expected.push_back(static_cast<std::uint16_t>(8800 + 50 * k));
  EXPECT_EQ(s.list, expected);
}

TEST(FmSearch, FewStationsEndAtTheBandLimit) {
  FmRig rig;
  rig.tuner().stations = {10100, 8900, 9720};
  rig.power_on();
  rig.send(UI, HFM, HFM_FULLSEARCH_REQ);
  rig.run_ticks(200);
  FmRig::Search s = rig.search_answer();
  EXPECT_EQ(s.failed, 0);
  EXPECT_EQ(s.list, (std::vector<std::uint16_t>{8900, 9720, 10100}));
}

TEST(FmSearch, NoStationAnswersFailed) {
  FmRig rig;
  rig.power_on();
  rig.send(UI, HFM, HFM_FULLSEARCH_REQ);
  rig.run_ticks(200);
  FmRig::Search s = rig.search_answer();
  EXPECT_EQ(s.failed, 1);
  EXPECT_EQ(s.count, 0);
}

TEST(FmSearch, StopTunesBackAndStillAnswers) {
  FmRig rig;
  for (int k = 0; k < 20; ++k) rig.tuner().stations.push_back(static_cast<std::uint16_t>(8800 + 100 * k));
  rig.power_on(9310);
  rig.send(UI, HFM, HFM_FULLSEARCH_REQ);
  rig.run_ticks(30);
  EXPECT_EQ(rig.last_to(UI, HFM_FULLSEARCH_CNF), nullptr) << "still searching";
  v_SearchingStop = 1;
  rig.run_ticks(10);
  EXPECT_EQ(rig.tuner_freq(), 9310) << "back on the frequency before the search";
  EXPECT_EQ(v_SearchingStop, 0);
  FmRig::Search s = rig.search_answer();
  EXPECT_EQ(s.failed, 1) << "the requester learns that the search did not complete";
  rig.run_ticks(100);
  std::size_t answers = 0;
  for (const auto& r : rig.received_by(UI)) answers += r.type == HFM_FULLSEARCH_CNF;
  EXPECT_EQ(answers, 1u);
}

TEST(FmSearch, AbsentTunerAnswersFailed) {
  FmRig rig;
  rig.power_on();
  rig.tuner().present = false;
  rig.send(UI, HFM, HFM_FULLSEARCH_REQ);
  rig.run_ticks(200);
  EXPECT_EQ(rig.search_answer().failed, 1);
  rig.tuner().present = true;
}

TEST(FmPower, SwitchOffHandsTheDefaultOrganBack) {
  struct Case {
    bool headset, radio_test;
    std::uint8_t organ;
  };
  for (Case c : {Case{false, false, 2}, Case{true, false, 5}, Case{false, true, 5}}) {
    SCOPED_TRACE(testing::Message() << c.headset << c.radio_test);
    FmRig rig;
    rig.power_on();
    if (c.headset) s_env_DeviceStatus.v_Flags = ENV_DEVICE_EARJACK;
    gv_AtRadioTest = c.radio_test;
    rig.send(UI, HFM, HFM_CONTROL_REQ, control(0, 9000, 0, 0));
    rig.run_ticks(5);
    EXPECT_FALSE(rig.tuner().enabled());
    EXPECT_EQ(rig.default_organs(), std::vector<std::uint8_t>{c.organ});
    EXPECT_EQ(gv_AtRadioTest, 0);
    EXPECT_EQ(gv_radio_volume, 31);
    EXPECT_EQ(FMRadioMode, 0u);
  }
}

TEST(FmOutput, LoudspeakerAndHeadsetPathsAndVolume) {
  FmRig rig;
  rig.power_on();
  rig.i2c().amplifier.received.clear();
  gv_FmRadioStatus = 4;
  rig.send(UI, HFM, HFM_SETTING_REQ, {7, 1, 0});
  rig.run_ticks(5);
  EXPECT_EQ(FMRadioMode, 2u);
  EXPECT_EQ(rig.default_organs(), std::vector<std::uint8_t>{2});
  auto& amp = rig.i2c().amplifier.received;
  ASSERT_GE(amp.size(), 3u);
  EXPECT_EQ(amp[amp.size() - 2], 7 | 0xC0);
  EXPECT_EQ(amp.back(), 7 | 0xE0);
  EXPECT_NE(std::find(amp.begin(), amp.end(), 11), amp.end()) << "FM to the loudspeaker";
  EXPECT_TRUE(rig.tuner().audio_on());
  amp.clear();
  gv_FmRadioStatus = 3;
  rig.send(UI, HFM, HFM_SETTING_REQ, {0, 0, 0});
  rig.run_ticks(5);
  EXPECT_EQ(FMRadioMode, 1u);
  EXPECT_NE(std::find(amp.begin(), amp.end(), 12), amp.end()) << "FM to the ear";
  EXPECT_FALSE(rig.tuner().audio_on()) << "volume 0 mutes";
  EXPECT_EQ(rig.default_organs(), (std::vector<std::uint8_t>{2, 5}));
  gv_FmRadioStatus = 0;
}

TEST(FmMelody, RadioYieldsToAPolyphonicMelody) {
  FmRig rig;
  smafplaying2 = 1;
  rig.send(UI, HFM, HFM_CONTROL_REQ, control(1, 9000, 0, 0));
  rig.run_ticks(5);
  EXPECT_FALSE(rig.tuner().enabled());
  EXPECT_EQ(gv_FmTempOff, 3) << "marked to come back at the melody's end";
  rig.i2c().amplifier.received.clear();
  rig.send(UI, HFM, HFM_SETTING_REQ, {7, 1, 0});
  rig.run_ticks(5);
  EXPECT_TRUE(rig.i2c().amplifier.received.empty()) << "settings wait for the melody's end";
  // The melody ends and switches the radio back on.
  smafplaying2 = 0;
  gv_FmTempOff = 0;
  rig.call_in(SMO, [] { Hfm_FM_Radio_PowerOnOffReq(1); });
  rig.run_ticks(5);
  EXPECT_TRUE(rig.tuner().enabled());
}

TEST(FmAmplifier, CallerOutsideTheTableIsReported) {
  FmRig rig;
  // The melody process is built: the test tool's placeholder (its task has no pair of its own) calls.
  std::uint8_t task = 0;
  rig.call_in(60, [&] {
    task = RtkCurrentTask();
    Dfm0_15CtrlLM4845(7, 9);
  });
  rig.run_ticks(3);
  EXPECT_TRUE(rig.has_report(0x7B000F00u | task));
  EXPECT_EQ(rig.i2c().amplifier.received.back(), 9) << "written all the same";
  EXPECT_EQ(v_LM4946CtrlMode, 1);
}

TEST(FmProcess, UnknownMessageIsReported) {
  FmRig rig;
  rig.send(UI, HFM, 0x53F0);
  rig.run_ticks(2);
  EXPECT_TRUE(rig.has_report(0x7A016363));
}

TEST(FmRequests, ApplicationSwitchesAtOnceInItsOwnTask) {
  FmRig rig;
  gv_FmLastSaveFreq = 10300;
  gv_FmPower_onoff = 0;
  rig.call_in(UI, [] { Hfm_MMI_FM_Radio_PowerOnOffReq(); });  // off: no change from the start
  rig.run_ticks(3);
  EXPECT_FALSE(rig.tuner().enabled());
  gv_FmPower_onoff = 1;
  rig.call_in(UI, [] { Hfm_MMI_FM_Radio_PowerOnOffReq(); });
  rig.run_ticks(3);
  EXPECT_TRUE(rig.tuner().enabled());
  EXPECT_EQ(rig.tuner().image()[3], (10300 - 8750) / 5 & 0xFF) << "the last saved frequency's channel";
  gv_FmPower_onoff = 0;
  rig.call_in(UI, [] { Hfm_MMI_FM_Radio_PowerOnOffReq(); });
  rig.run_ticks(3);
  EXPECT_FALSE(rig.tuner().enabled());
  gv_FmLastSaveFreq = 8750;
  gv_FmPower_onoff = 1;
}

TEST(FmRequests, SettingRequestCarriesTheApplicationsVolume) {
  FmRig rig;
  rig.power_on();
  v_Current_Volume = 6;
  gv_FmRadioStatus = 4;  // the application plays the radio on the loudspeaker
  rig.i2c().amplifier.received.clear();
  rig.call_in(UI, [] { Hfm_SettingReq(1); });
  rig.run_ticks(5);
  EXPECT_EQ(FMRadioMode, 2u);
  ASSERT_GE(rig.i2c().amplifier.received.size(), 2u);
  EXPECT_EQ(rig.i2c().amplifier.received.back(), 6 | 0xE0);
  v_Current_Volume = 0;
  gv_FmRadioStatus = 0;
}

}  // namespace
