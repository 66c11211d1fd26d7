// Accessory and charger detection: the raw connector codes, the accessories
// present at start, the charger debounce and its bounce, the ear jack, and the
// recognition of the accessory when the audio path opens.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "board/board.h"
#include "board/sysdev.h"
#include "ha2d.h"
#include "din0init.h"
#include "hacd.h"
#include "hen.h"
#include "power_rig.h"
#include "rtkgener.h"

namespace {

using power_rig::Rig;
constexpr std::uint8_t ENV = 10, HACD = 11, UI = 51;

TEST(AccessoryCodes, RawCodeTable) {
  struct Case {
    std::uint8_t raw;
    std::uint32_t bits;
  };
  // Jig 0x20, headset 0x02, charger 0x01; every other code is no accessory.
  const Case cases[] = {{0, 0x20}, {1, 0},     {2, 0x22}, {3, 0},    {4, 0},   {5, 0},  {6, 0x02},
                        {7, 0x02}, {8, 0},     {9, 0},    {10, 0},   {11, 0},  {12, 1}, {13, 1},
                        {14, 0},   {15, 0x03}, {16, 0},   {0x2A, 0}, {0xFF, 0}};
  for (const Case& c : cases) EXPECT_EQ(hacd1_45GetAccState(c.raw), c.bits) << "raw code " << int(c.raw);
}

// Starts the handset by the on-key; ENV asks HACD to start.
void started(Rig& rig) {
  v_din_PowerOnCause = DIN_CAUSE_ONKEY;
  rig.send(0, ENV, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
}

std::vector<std::uint32_t> reports_to_env(Rig& rig, std::uint16_t type) {
  std::vector<std::uint32_t> out;
  for (auto& r : rig.received_by(ENV))
    if (r.type == type && r.from == HACD) out.push_back(power_rig::u32_at(&r, 0));
  return out;
}

TEST(AccessoryDetection, NothingPluggedReportsNothingAtStart) {
  Rig rig;
  started(rig);
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_EQ(s_env_DeviceStatus.v_Flags & (ENV_DEVICE_CHARGER | ENV_DEVICE_EARJACK | ENV_DEVICE_JIG), 0);
  EXPECT_FALSE(hacd0_20HeadSetState());
}

TEST(AccessoryDetection, ChargerPresentAtStartIsReportedOnce) {
  Rig rig;
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  started(rig);
  rig.run_for(board::from_s(1));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  EXPECT_NE(s_env_DeviceStatus.v_Flags & ENV_DEVICE_CHARGER, 0);
}

TEST(AccessoryDetection, ChargerPlugAndUnplugAfterDebounce) {
  Rig rig;
  started(rig);
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_ms(50));
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty()) << "still debouncing (11 ticks)";
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(false); });
  rig.run_for(board::from_ms(250));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  EXPECT_EQ(s_env_DeviceStatus.v_Flags & ENV_DEVICE_CHARGER, 0);
}

TEST(AccessoryDetection, BouncingChargerLineEndingWhereItStartedIsAnErrorAndNoReport) {
  Rig rig;
  started(rig);
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_ms(30));
  rig.at_interrupt([&] { rig.pmu().plug_charger(false); });
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(rig.count_report(HACD_ERR_CHARGER_BOUNCE), 1u);
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_OUT_IND).empty());
}

TEST(AccessoryDetection, EarJackPlugAndRemoval) {
  Rig rig;
  started(rig);
  rig.clear();
  board::sys().set_gpio_input(0x0000);  // plug in: bit 7 low
  rig.at_interrupt([] { hacd0_23EarJackInterruptDetect(); });
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_HEADSET});
  EXPECT_TRUE(hacd0_20HeadSetState());
  rig.clear();
  board::sys().set_gpio_input(0x0080);
  rig.at_interrupt([] { hacd0_23EarJackInterruptDetect(); });
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_HEADSET});
  EXPECT_FALSE(hacd0_20HeadSetState());
  EXPECT_NE(rig.last_to(UI, HACD_EAR_JACK_OFF_IND), nullptr);
}

TEST(AccessoryDetection, AccessoryLineWithJackInsertedIsNoHeadset) {
  Rig rig;
  started(rig);
  rig.clear();
  board::sys().set_gpio_input(0x0020);  // accessory line high, jack inserted, no PMU bit: raw code 3
  rig.pmu().set_reg(0x04, 0);
  rig.at_interrupt([] { hacd0_23EarJackInterruptDetect(); });
  rig.run_for(board::from_ms(200));
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_FALSE(hacd0_20HeadSetState());
}

TEST(AccessoryDetection, ChargerRemovedWhileOffReportsThePlugOutAndNoCharger) {
  Rig rig;
  rig.expect_power_off();               // the environment manager then cuts the supply
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  v_din_PowerOnCause = DIN_CAUSE_CHARGER;
  rig.send(0, ENV, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  EXPECT_EQ(s_env_MobileState.v_Flags & ENV_MOBILE_ON, 0) << "charging while off";
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(false); });
  rig.run_for(board::from_ms(250));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  std::size_t no_charger = 0;
  for (auto& r : rig.received_by(ENV)) no_charger += r.type == HACD_OFFPLUGGED_NO_CHARGER_IND && r.from == HACD;
  EXPECT_EQ(no_charger, 1u);
  rig.run_for(board::from_s(2));
  EXPECT_FALSE(rig.pmu().powered());
}

// ---- Recognition when the audio path opens --------------------------------------------------

constexpr std::uint8_t HAU = 13, HA2D = 8;
constexpr std::uint16_t kInput1V = 1000;  // ADC code of 1 V on the accessory input (1 mV a code)

t_RtkState hacd_state() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(HACD, 0, &s);
  return s;
}

// The accessory input reads `code`; the battery's channels stay the board's.
struct AccessoryInput {
  explicit AccessoryInput(std::uint16_t code) : prev(board::the_board().dsp.adc_source) {
    board::the_board().dsp.adc_source = [this, code](unsigned ch) { return ch == 1 ? code : prev(ch); };
  }
  ~AccessoryInput() { board::the_board().dsp.adc_source = prev; }
  std::function<std::uint16_t(unsigned)> prev;
};

std::vector<power_rig::Received> adc_requests(Rig& rig) {
  std::vector<power_rig::Received> out;
  for (auto& r : rig.received_by(HA2D))
    if (r.type == MOBI_HA2D_READ_REQ && r.from == HACD) out.push_back(r);
  return out;
}

// Runs until HACD measures an accessory (at most 200 ms).
void until_recognition(Rig& rig) {
  for (int i = 0; i < 200 && hacd_state() != s_hacd_RecognitionInProgress; ++i) rig.run_for(board::from_ms(1));
  ASSERT_EQ(hacd_state(), s_hacd_RecognitionInProgress);
}

struct Recognition {
  const char* name;
  std::uint32_t upper, lower;  // v_Aud_Reco_Thr1, v_Aud_Reco_Thr2 (microvolts)
  std::uint32_t status;        // of HACD_PLUG_IN_IND
};
class AccessoryRecognition : public ::testing::TestWithParam<Recognition> {};

// The audio path opens: a plug-in edge (noted 0x4B000801), 8 ticks of debounce, the microphone
// bias, 2 ticks for it to settle, ADC channel 1 converted for process 11 in mode 0; a value
// strictly between the limits is a headset with a remote key (2).
TEST_P(AccessoryRecognition, OpeningTheAudioPathMeasuresTheAccessoryInput) {
  const Recognition& c = GetParam();
  Rig rig;
  started(rig);
  v_hacd_AccessoryStatus = 0;  // nothing recognised yet, as at a power-on
  s_hee_Accessories = {c.upper, c.lower, 0, 0};
  AccessoryInput input(kInput1V);
  rig.clear();
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);
  rig.run_for(board::from_ms(60));
  EXPECT_TRUE(adc_requests(rig).empty()) << "still debouncing (8 ticks)";
  rig.run_for(board::from_ms(300));
  const auto asked = adc_requests(rig);
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_GE(asked[0].body.size(), 9u);
  EXPECT_EQ(power_rig::u32_at(&asked[0], 0), HA2D_CH_AUDIO);
  EXPECT_EQ(asked[0].body[6], HACD) << "requester";
  EXPECT_EQ(asked[0].body[7], 1) << "converted";
  EXPECT_EQ(asked[0].body[8], 0) << "mode";
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{c.status});
  EXPECT_EQ(v_hacd_AccessoryStatus, c.status);
  EXPECT_EQ(hacd_state(), s_hacd_Idle);
  EXPECT_EQ(rig.count_report(HACD_NOTE_PLUG_IN_EDGE | 1), 1u);
  s_hee_Accessories = {0, 0, 0, 0};
}
INSTANTIATE_TEST_SUITE_P(Limits, AccessoryRecognition,
                         ::testing::Values(Recognition{"this handset's limits: none", 0, 0, 0},
                                           Recognition{"1 V between the limits", 1'000'001, 999'999,
                                                       HACD_ACC_STATUS_REMOTE_HEADSET},
                                           Recognition{"1 V at the upper limit", 1'000'000, 0, 0},
                                           Recognition{"1 V at the lower limit", 2'000'000, 1'000'000, 0}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A recognised accessory that goes is reported with the status it was recognised with.
TEST(AccessoryRecognition, ARemovalReportsTheRecognisedStatus) {
  Rig rig;
  started(rig);
  s_hee_Accessories = {1'000'001, 999'999, 0, 0};
  AccessoryInput input(kInput1V);
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);
  rig.run_for(board::from_ms(300));
  ASSERT_EQ(v_hacd_AccessoryStatus, HACD_ACC_STATUS_REMOTE_HEADSET);
  rig.clear();
  rig.at_interrupt([] { hacd0_3AccessoryPlugOutInt(); });
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_STATUS_REMOTE_HEADSET});
  EXPECT_EQ(v_hacd_AccessoryStatus, 0);
  EXPECT_EQ(hacd_state(), s_hacd_Idle);
  s_hee_Accessories = {0, 0, 0, 0};
}

TEST(AccessoryRecognition, AnEdgeThatDoesNotStayIsABounce) {
  Rig rig;
  started(rig);
  rig.clear();
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);
  rig.run_for(board::from_ms(20));
  rig.at_interrupt([] { hacd0_3AccessoryPlugOutInt(); });  // the plug goes again within the debounce
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(rig.count_report(HACD_ERR_ACCESSORY_BOUNCE), 1u);
  EXPECT_EQ(rig.count_report(HACD_NOTE_PLUG_OUT_EDGE | 1), 1u) << "noted with the first state";
  EXPECT_TRUE(adc_requests(rig).empty());
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_EQ(hacd_state(), s_hacd_Idle);
}

// While the accessory is measured, what else arrives waits (MemoTable); an answer to another
// request is reported (0x4B010F02) and the own one still awaited.
TEST(AccessoryRecognition, OtherMessagesWaitAndAForeignAnswerIsReported) {
  Rig rig;
  started(rig);
  AccessoryInput input(kInput1V);
  rig.clear();
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);
  until_recognition(rig);
  t_ha2d_ReadCnf foreign{HA2D_CH_AUDIO, 1'000'000, static_cast<u16>(v_RequestId + 7), 0};
  std::vector<std::uint8_t> body(11);
  std::memcpy(body.data(), &foreign, 11);
  rig.send(HA2D, HACD, MOBI_HA2D_READ_CNF, body);
  rig.send(HAU, HACD, MOBI_AUDIO_CLOSE_REQ);  // waits for the end of the measurement
  rig.run_for(board::from_ms(2));
  EXPECT_EQ(rig.count_report(HACD_ERR_ADC_REQUEST_ID), 1u);
  EXPECT_EQ(hacd_state(), s_hacd_RecognitionInProgress);
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{0});
  EXPECT_EQ(hacd_state(), s_hacd_Idle);
  EXPECT_FALSE(rig.has_report(HACD_ERR_UNEXPECTED | MOBI_AUDIO_CLOSE_REQ)) << "the close was kept, then served";
}

TEST(AccessoryRecognition, AnAdcErrorEndsTheRecognitionWithoutAReport) {
  Rig rig;
  started(rig);
  rig.clear();
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);
  until_recognition(rig);
  std::vector<std::uint8_t> err(10, 0);
  err[0] = HA2D_CH_AUDIO;
  err[4] = HA2D_CAUSE_NO_RESULT;
  rig.send(HA2D, HACD, MOBI_HA2D_READ_ERR, err);
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(rig.count_report(HACD_ERR_ADC_READ), 1u);
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_EQ(hacd_state(), s_hacd_Idle);
  // The settling delay still ran out after the error: in the idle state it is unexpected.
  EXPECT_EQ(rig.count_report(HACD_ERR_UNEXPECTED | HACD_TIM_RECOGNITION), 1u);
}

TEST(AccessoryDetection, UnexpectedMessageIsReported) {
  Rig rig;
  started(rig);
  rig.send(ENV, HACD, 0x0B99);
  rig.settle();
  EXPECT_TRUE(rig.has_report(HACD_ERR_UNEXPECTED | 0x0B99));
}

// ---- The remote headset and its key ----------------------------------------------------------

// The remote-key events HACD reported to ENV (HACD_REMOTE_HEADSET_IND: 0 pressed, 1 released,
// 2 held).
std::vector<std::uint8_t> remote_events(Rig& rig) {
  std::vector<std::uint8_t> out;
  for (auto& r : rig.received_by(ENV))
    if (r.type == HACD_REMOTE_HEADSET_IND && r.from == HACD) out.push_back(r.body.at(0));
  return out;
}
// Runs `ms` in steps of 5 ms; the times (ms from the start of the run) at which remote events
// came, to within a step.
std::vector<std::uint32_t> run_watching(Rig& rig, std::uint32_t ms) {
  std::vector<std::uint32_t> at;
  std::size_t seen = remote_events(rig).size();
  for (std::uint32_t t = 5; t <= ms; t += 5) {
    rig.run_for(board::from_ms(5));
    for (const std::size_t n = remote_events(rig).size(); seen < n; ++seen) at.push_back(t);
  }
  return at;
}
// A process of the rig whose task makes the synchronous calls of the functions without a caller.
constexpr std::uint8_t kCaller = 60;

// A rig whose accessory-interrupt record is filled, with limits around 1 V on the accessory input
// (a remote headset) and the board's connector as `connector` (PMU register 0x04) before the
// audio path opens.
struct RemoteRig {
  explicit RemoteRig(std::uint8_t connector) : input(kInput1V) {
    started(rig);
    rig.call_in(kCaller, [] { hacd0_17InitAccessoryInterrupts(); });
    rig.settle();
    s_hee_Accessories = {1'000'001, 999'999, 0, 0};
    rig.pmu().set_reg(board::Pmu::kRegAccessory,
                      static_cast<std::uint8_t>(rig.pmu().reg(board::Pmu::kRegAccessory) | connector));
    rig.clear();
  }
  ~RemoteRig() {
    s_hee_Accessories = {0, 0, 0, 0};
    s_hacd_IntConfig = {};
    v_RemoteAtStartup = v_RemoteInBetween = v_hacd_RemoteActivated = 0;
    v_hacd_AccessoryStatus = 0;  // the recognised remote headset
  }
  Rig rig;
  AccessoryInput input;
};

TEST(RemoteHeadset, TheRecordNamesTheFourSourcesAndTheTwoMasks) {
  Rig rig;
  started(rig);
  EXPECT_EQ(s_hacd_IntConfig.v_AccessoryMask, 0) << "empty until filled";
  rig.call_in(kCaller, [] { hacd0_17InitAccessoryInterrupts(); });
  rig.settle();
  EXPECT_EQ(s_hacd_IntConfig.v_PlugInSource, 0x1000u);
  EXPECT_EQ(s_hacd_IntConfig.v_PlugOutSource, 0x2000u);
  EXPECT_EQ(s_hacd_IntConfig.v_RemotePressedSource, 0x0400u);
  EXPECT_EQ(s_hacd_IntConfig.v_RemoteReleasedSource, 0x0800u);
  EXPECT_EQ(s_hacd_IntConfig.v_AccessoryMask, 0x80);
  EXPECT_EQ(s_hacd_IntConfig.v_RemoteMask, 0x04);
  // The PMU's sources 12, 13, 10 and 11 are the board's accessory in/out and remote key press/release.
  EXPECT_EQ(s_hacd_IntConfig.v_PlugInSource, 1u << board::Pmu::kAccessoryIn);
  EXPECT_EQ(s_hacd_IntConfig.v_PlugOutSource, 1u << board::Pmu::kAccessoryOut);
  EXPECT_EQ(s_hacd_IntConfig.v_RemotePressedSource, 1u << board::Pmu::kRemotePressed);
  EXPECT_EQ(s_hacd_IntConfig.v_RemoteReleasedSource, 1u << board::Pmu::kRemoteReleased);
  s_hacd_IntConfig = {};
}

// A remote headset with its key down when the audio path opens (PMU register 0x04 shows the
// remote-key mask): the press is taken at once (22 ticks of debounce, about 203 ms: event 0), and
// its release (event 1) lets the headset be measured: 1 V between the limits, status 2.
TEST(RemoteHeadset, PresentWithItsKeyDownAtTheAudioOpening) {
  RemoteRig r(board::Pmu::kAccessoryPresent | board::Pmu::kAccessoryRemoteKey);
  Rig& rig = r.rig;
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);
  std::vector<std::uint32_t> at = run_watching(rig, 300);
  EXPECT_EQ(v_RemoteAtStartup, 1);
  ASSERT_EQ(remote_events(rig), std::vector<std::uint8_t>{HACD_REMOTE_EVENT_PRESSED});
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GE(at[0], 175u) << "22 ticks of debounce";
  EXPECT_LE(at[0], 235u);
  EXPECT_EQ(v_hacd_RemoteActivated, 1);
  EXPECT_TRUE(adc_requests(rig).empty()) << "not measured while the key is down";
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().remote_key(false); });
  at = run_watching(rig, 600);
  ASSERT_EQ(remote_events(rig), std::vector<std::uint8_t>{HACD_REMOTE_EVENT_RELEASED});
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GE(at[0], 175u);
  EXPECT_LE(at[0], 235u);
  EXPECT_EQ(adc_requests(rig).size(), 1u) << "measured once the key is up";
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_STATUS_REMOTE_HEADSET});
  EXPECT_EQ(v_hacd_AccessoryStatus, HACD_ACC_STATUS_REMOTE_HEADSET);
  EXPECT_EQ(v_RemoteAtStartup, 0);
  EXPECT_EQ(v_hacd_RemoteActivated, 0);
  EXPECT_EQ(hacd_state(), s_hacd_Idle);
}

// An accessory present without the key at the audio opening (the accessory-present mask alone):
// nothing is measured until the key's release edge, which a remote headset gives as its line
// settles; then it is recognised (status 2). Its key then: a press (event 0 after the debounce), a
// release (event 1), a press that bounces back within the debounce (0x4B000605, nothing
// reported), a press held 109 ticks (event 2, about 1 s after its report) whose release reports
// nothing more. The headset then goes (plug-out, status 2) and another one is plugged in between
// two calls' audio: its plug-in edge is debounced and it is recognised again.
TEST(RemoteHeadset, PresentAtTheOpeningItsKeyAndOnePluggedInBetween) {
  RemoteRig r(board::Pmu::kAccessoryPresent);
  Rig& rig = r.rig;
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);
  rig.run_for(board::from_ms(400));
  EXPECT_EQ(v_RemoteInBetween, 1);
  EXPECT_TRUE(adc_requests(rig).empty()) << "waiting for the key's release edge";
  rig.at_interrupt([&] { rig.pmu().remote_key(false); });
  rig.run_for(board::from_ms(600));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_STATUS_REMOTE_HEADSET});
  EXPECT_EQ(v_RemoteInBetween, 0);
  EXPECT_TRUE(remote_events(rig).empty()) << "no key was down";

  // A press and a release, each debounced.
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().remote_key(true); });
  rig.run_for(board::from_ms(150));
  EXPECT_TRUE(remote_events(rig).empty()) << "debouncing";
  rig.run_for(board::from_ms(150));
  rig.at_interrupt([&] { rig.pmu().remote_key(false); });
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(remote_events(rig), (std::vector<std::uint8_t>{HACD_REMOTE_EVENT_PRESSED, HACD_REMOTE_EVENT_RELEASED}));
  EXPECT_TRUE(adc_requests(rig).empty()) << "a key of a recognised headset measures nothing";

  // A press that does not stay.
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().remote_key(true); });
  rig.run_for(board::from_ms(50));
  rig.at_interrupt([&] { rig.pmu().remote_key(false); });
  rig.run_for(board::from_ms(400));
  EXPECT_EQ(rig.count_report(HACD_ERR_REMOTE_BOUNCE), 1u);
  EXPECT_TRUE(remote_events(rig).empty());

  // A press held: pressed, then held 109 ticks (about 1,006 ms) after; its release adds nothing.
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().remote_key(true); });
  const std::vector<std::uint32_t> at = run_watching(rig, 1500);
  EXPECT_EQ(remote_events(rig), (std::vector<std::uint8_t>{HACD_REMOTE_EVENT_PRESSED, HACD_REMOTE_EVENT_HELD}));
  ASSERT_EQ(at.size(), 2u);
  EXPECT_GE(at[1] - at[0], 800u) << "109 ticks";
  EXPECT_LE(at[1] - at[0], 1100u);
  rig.at_interrupt([&] { rig.pmu().remote_key(false); });
  rig.run_for(board::from_ms(400));
  EXPECT_EQ(remote_events(rig).size(), 2u) << "the key was no longer active";

  // The headset goes: reported with its status; the next one plugged is recognised.
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_accessory(board::Pmu::kAccessoryPresent, false); });
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_STATUS_REMOTE_HEADSET});
  EXPECT_EQ(v_hacd_AccessoryStatus, 0);
  EXPECT_EQ(v_RemoteInBetween, 1);
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_accessory(board::Pmu::kAccessoryPresent, true); });
  rig.run_for(board::from_ms(50));
  EXPECT_TRUE(adc_requests(rig).empty()) << "debouncing (8 ticks)";
  rig.run_for(board::from_ms(400));
  EXPECT_EQ(adc_requests(rig).size(), 1u);
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_STATUS_REMOTE_HEADSET});
  EXPECT_EQ(rig.count_report(HACD_NOTE_PLUG_IN_EDGE | 1), 1u);
  EXPECT_EQ(hacd_state(), s_hacd_Idle);
}

// A remote headset recognised while its key is already down counts it pressed at once.
TEST(RemoteHeadset, RecognisedWithTheKeyDownCountsAPress) {
  RemoteRig r(0);
  Rig& rig = r.rig;
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);  // nothing shown: measured at once
  until_recognition(rig);
  rig.pmu().set_reg(board::Pmu::kRegAccessory, static_cast<std::uint8_t>(rig.pmu().reg(board::Pmu::kRegAccessory) |
                                                                         board::Pmu::kAccessoryRemoteKey));
  rig.run_for(board::from_ms(400));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_STATUS_REMOTE_HEADSET});
  EXPECT_EQ(remote_events(rig), std::vector<std::uint8_t>{HACD_REMOTE_EVENT_PRESSED});
}

// The comparator levels go to PMU register 0x0E (high level in the top four bits); masking the
// remote interrupts disables both key sources (PMU sources 10 and 11); the jig state reads PMU
// 0x04 bit 1 and port bit 5. The three have no caller in the handset: the test calls them from
// a task, as a synchronous caller of the PMU process would.
TEST(RemoteHeadset, ComparatorLevelsMaskAndJigState) {
  RemoteRig r(board::Pmu::kAccessoryPresent | board::Pmu::kAccessoryRemoteKey);
  Rig& rig = r.rig;
  s_hee_Accessories.v_Rec2H_Thr = 9;
  s_hee_Accessories.v_Rec2L_Thr = 3;
  rig.call_in(kCaller, [] { hacd0_15SetComparatorLevel(); });
  rig.run_for(board::from_ms(20));
  EXPECT_EQ(rig.pmu().reg(board::Pmu::kRegComparator), 0x93);
  EXPECT_EQ(rig.pmu().comparator_levels(), (std::pair<std::uint8_t, std::uint8_t>{9, 3}));
  rig.send(HAU, HACD, MOBI_AUDIO_OPEN_REQ);  // the key's sources are enabled
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(rig.pmu().reg(board::Pmu::kRegMask0 + 1) & 0x0C, 0x00) << "sources 10 and 11 enabled";
  rig.call_in(kCaller, [] { hacd0_01MaskRemoteInt(); });
  rig.run_for(board::from_ms(20));
  EXPECT_EQ(rig.pmu().reg(board::Pmu::kRegMask0 + 1) & 0x0C, 0x0C) << "both masked";
  bool jig = true;
  rig.call_in(kCaller, [&] { jig = hacd0_14JigState(); });
  rig.run_for(board::from_ms(20));
  EXPECT_FALSE(jig) << "bit 1 of PMU 0x04 is set while no jig pulls it low";
  rig.pmu().set_reg(board::Pmu::kRegAccessory, 0x00);
  board::sys().set_gpio_input(0x0000);
  rig.call_in(kCaller, [&] { jig = hacd0_14JigState(); });
  rig.run_for(board::from_ms(20));
  EXPECT_TRUE(jig) << "both low: a jig";
}

}  // namespace
