// Environment manager: the start sequence of each power-on mode, message by
// message, with the placeholders answering the confirmations.
#include <gtest/gtest.h>

#include "bai.h"
#include "call.h"
#include "dbt.h"
#include "din0init.h"
#include "din1exce.h"
#include "din2func.h"
#include "din3def.h"
#include "meai.h"
#include "mis.h"
#include "dkb.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "duart.h"
#include "hacd.h"
#include "hau.h"
#include "hcl.h"
#include "hee.h"
#include "hen.h"
#include "hfm.h"
#include "hkbd.h"
#include "hscr.h"
#include "hsmc.h"
#include "kidtra.h"
#include "l1s.h"
#include "lk4tim.h"
#include "mis.h"
#include "rf.h"
#include "settings.h"
#include "tatman.h"
#include "wctr.h"
#include "hen.h"
#include "plh.h"

#include <cstddef>
#include <cstring>
#include "power_rig.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_env_Init[], s_env_OnUnplugged[], s_env_OffPlugged[], s_env_Wake_Up[],
    s_env_Switch_Off[], s_env_MobileTAT[], s_env_MobileSSITT[], s_env_OnPlugged[];

namespace {

using power_rig::Rig;
using V = std::vector<std::uint16_t>;
using B = std::vector<std::uint8_t>;

constexpr std::uint8_t FMM = 35, MIS = 19, MEA = 71, HBAT = 58, ACC = 34, CLK = 33, HACD = 11, SPP = 41, EDP = 55,
                       TAT = 60;

// What ENV sent to a process (the parameter store also sends itself messages).
std::vector<power_rig::Received> from_env(const Rig& rig, std::uint8_t to) {
  std::vector<power_rig::Received> out;
  for (auto& r : rig.received_by(to))
    if (r.from == 10) out.push_back(r);
  return out;
}
V types_from_env(const Rig& rig, std::uint8_t to) {
  V out;
  for (auto& r : from_env(rig, to)) out.push_back(r.type);
  return out;
}

using power_rig::body;

void start(Rig& rig, std::uint16_t request = HARI_ENV_INIT_ON_REQ) {
  rig.send(0, 10, request);
  rig.settle_long();
}

TEST(EnvStart, OnKeyStartRunsTheWholeSequence) {
  Rig rig;
  v_din_PowerOnCause = 1;
  start(rig);
  EXPECT_EQ(types_from_env(rig, FMM), (V{MOBI_FMM_INIT_START_MODE_IND, MOBI_FMM_INIT_PARAM_REQ, MOBI_FMM_INIT_PARAM_REQ,
                                         MOBI_FMM_READ_BLOCKNAME_REQ}));
  auto fmm = from_env(rig, FMM);
  EXPECT_EQ(body(&fmm[0], 1), B{0});
  EXPECT_EQ(power_rig::u32_at(&fmm[1], 0), 0x00008000u);
  EXPECT_EQ(power_rig::u32_at(&fmm[2], 0), 0x1FFF7FFFu);
  EXPECT_EQ(power_rig::u16_at(&fmm[3], 0), 0x0E01);
  // The switch opens the test-tool port on SL3, whose confirmation ends its start.
  EXPECT_EQ(rig.types_to(MIS), (V{MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, MOBI_DRV_CONNECT_CNF}));
  // The volume manager answers and sends itself its own start request.
  EXPECT_EQ(rig.types_to(MEA), (V{MOBI_ENV_MEA_INIT_IND, MEA_INIT_REQ}));
  EXPECT_EQ(types_from_env(rig, HBAT), (V{MOBI_HBAT_INIT_REQ, MOBI_HBAT_START_DISCHARGE_REQ}));
  EXPECT_EQ(body(rig.last_to(HBAT, MOBI_HBAT_INIT_REQ), 2), (B{0, 1}));
  EXPECT_EQ(body(rig.last_to(CLK, CLK_INIT_REQ), 1), B{1});
  EXPECT_EQ(rig.types_to(HACD), (V{MOBI_HACD_INIT_REQ, 0x0BAB}));  // the detection's own start indication
  EXPECT_EQ(power_rig::u32_at(rig.last_to(SPP, MOBI_ENV_PLUG_IN_IND), 0), 0x00080000u);
  EXPECT_EQ(body(rig.last_to(ACC, MOBI_ENV_START_IND), 1), B{0});
  ASSERT_NE(rig.last_to(EDP, MAT_ACCESS_STATE_IND), nullptr);
  EXPECT_EQ(rig.last_to(EDP, MAT_ACCESS_STATE_IND)->from, 61);
  EXPECT_EQ(body(rig.last_to(EDP, MAT_ACCESS_STATE_IND), 1), B{2});
  EXPECT_EQ(rig.env_state(), s_env_OnUnplugged);
  EXPECT_EQ(s_env_MobileState.v_Flags & 0xE0, 0x80);
  // Layer 1's frame treatment, or the one it installs while it grants deep sleep.
  EXPECT_TRUE(p_din_AddressFrameInt == l1s58_9TdmaInterrupt || p_din_AddressFrameInt == dpw0_3L1SleepMode);
  // The power-management unit as the start leaves it.
  EXPECT_EQ(rig.pmu().reg(0x2B), 1);
  EXPECT_EQ(rig.pmu().reg(0x03) & 0x02, 0x02);
  EXPECT_EQ(rig.pmu().reg(0x0F), 0x8A) << "on-key, low-battery and clock minute sources enabled";
  EXPECT_EQ(rig.pmu().reg(0x12), 0x29);
  EXPECT_TRUE(rig.pmu().powered());
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(EnvStart, ChargerStartChargesWhileOff) {
  Rig rig;
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  v_din_PowerOnCause = 4;
  start(rig);
  EXPECT_EQ(body(rig.last_to(FMM, MOBI_FMM_INIT_START_MODE_IND), 1), B{0});
  EXPECT_EQ(body(rig.last_to(HBAT, MOBI_HBAT_INIT_REQ), 2), (B{0, 4}));
  EXPECT_EQ(body(rig.last_to(ACC, MOBI_ENV_START_IND), 1), B{66});
  EXPECT_EQ(rig.env_state(), s_env_OffPlugged);
  EXPECT_EQ(s_env_MobileState.v_Flags & 0xE0, 0x40);
  EXPECT_EQ(p_din_AddressFrameInt, DSP0_3Send);
  EXPECT_EQ(rig.pmu().reg(0x0F), 0x8B) << "charging: on-key pressed, released and held, clock minute";
  EXPECT_TRUE(rig.pmu().powered());
}

TEST(EnvStart, AlarmStartWakesUpWithThePlainDspSend) {
  Rig rig;
  v_din_PowerOnCause = 2;
  start(rig);
  EXPECT_EQ(body(rig.last_to(ACC, MOBI_ENV_START_IND), 1), B{65});
  EXPECT_EQ(rig.env_state(), s_env_Wake_Up);
  EXPECT_EQ(s_env_MobileState.v_Flags & 0xE0, 0xA0);
  EXPECT_EQ(p_din_AddressFrameInt, DSP0_3Send);
}

struct RestartCase {
  std::uint8_t flags;
  std::uint8_t cause;
  bool on;
};

class EnvWatchdogRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(EnvWatchdogRestart, CauseFollowsTheKeptMobileState) {
  Rig rig;
  // Nothing measures the charger yet (the accessory detection's stand-in finds
  // one only after a charger power-on): a handset restarted while off on charge
  // finds none and switches itself off.
  if (!GetParam().on) rig.expect_power_off();
  v_din_PowerOnCause = 3;
  s_env_MobileState.v_Flags = GetParam().flags;
  start(rig);
  EXPECT_EQ(body(rig.last_to(HBAT, MOBI_HBAT_INIT_REQ), 2), (B{0x80, 3}));
  EXPECT_EQ(body(rig.last_to(ACC, MOBI_ENV_START_IND), 1), B{GetParam().cause});
  EXPECT_EQ(rig.env_state(), GetParam().on ? s_env_OnUnplugged : s_env_OffPlugged);
}

INSTANTIATE_TEST_SUITE_P(Causes, EnvWatchdogRestart,
                         ::testing::Values(RestartCase{0x80, 0x80, true}, RestartCase{0x40, 0xC2, false},
                                           RestartCase{0xA0, 0xC1, true}));

TEST(EnvStart, TwoBlockingRestartsStartNormallyAndTheCountClearsAfterAMinute) {
  Rig rig;
  v_din_NbGeneralDefense = 2;
  s_env_MobileState.v_Flags = 0x80;
  start(rig, HARI_ENV_INIT_ERROR_REQ);
  EXPECT_EQ(body(rig.last_to(HBAT, MOBI_HBAT_INIT_REQ), 2), (B{0x80, 15}));
  EXPECT_EQ(body(rig.last_to(ACC, MOBI_ENV_START_IND), 1), B{0x80});
  EXPECT_EQ(rig.env_state(), s_env_OnUnplugged);
  EXPECT_EQ(rig.pmu().reg(0x0F), 0x8A) << "with the clock minute source";
  rig.run_for(board::from_s(56));  // 58 s after the start
  EXPECT_EQ(v_din_NbGeneralDefense, 2);
  rig.run_for(board::from_s(4));
  EXPECT_EQ(v_din_NbGeneralDefense, 0);
  EXPECT_TRUE(rig.pmu().powered());
}

TEST(EnvStart, ThirdBlockingRestartWithinAMinuteSwitchesOff) {
  Rig rig;
  rig.expect_power_off();  // the scenario ends with the supply cut
  v_din_NbGeneralDefense = 3;
  s_env_MobileState.v_Flags = 0x80;
  start(rig, HARI_ENV_INIT_ERROR_REQ);
  EXPECT_TRUE(rig.has_report(HEN_ERR_TOO_MANY_RESTARTS));
  EXPECT_EQ(rig.env_state(), s_env_Switch_Off);
  EXPECT_EQ(rig.last_to(HBAT, MOBI_HBAT_INIT_REQ), nullptr);
  EXPECT_EQ(rig.last_to(ACC, MOBI_ENV_START_IND), nullptr);
  rig.run_ticks(30);
  EXPECT_FALSE(rig.pmu().powered());
  EXPECT_EQ(rig.pmu().power_offs(), 1u);
}

TEST(EnvStart, UnknownPowerOnCauseSetsThePowerOffBit) {
  Rig rig;
  rig.expect_power_off();  // the scenario ends with the supply cut
  v_din_PowerOnCause = 9;
  start(rig);
  EXPECT_TRUE(rig.has_report(HEN_ERR_UNKNOWN_CAUSE));
  EXPECT_FALSE(rig.pmu().powered());
}

TEST(EnvStart, TestToolStart) {
  Rig rig;
  start(rig, HARI_ENV_INIT_TAT_REQ);
  EXPECT_EQ(rig.env_state(), s_env_MobileTAT);
  auto fmm = from_env(rig, FMM);
  ASSERT_GE(fmm.size(), 2u);
  EXPECT_EQ(body(&fmm[0], 1), B{1});
  EXPECT_EQ(power_rig::u32_at(&fmm[1], 0), 0x1FFFFFFFu);
  // The switch opens the test-tool port on SL3, whose confirmation ends its start.
  EXPECT_EQ(rig.types_to(MIS), (V{MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, MOBI_DRV_CONNECT_CNF}));
  // The volume manager answers and sends itself its own start request.
  EXPECT_EQ(rig.types_to(MEA), (V{MOBI_ENV_MEA_INIT_IND, MEA_INIT_REQ}));
  EXPECT_EQ(body(rig.last_to(ACC, MOBI_ENV_START_IND), 1), B{3});
  // The test tool reads a u16 (the answer it must send, 0x3C11) and a u8 1.
  const power_rig::Received* act = rig.last_to(TAT, TAT_ENV_ACTIVATION_REQ);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(power_rig::u16_at(act, 0), 0x3C11);
  EXPECT_EQ(body(act, 3)[2], 1);
  // An accessory indication in the test-tool state changes nothing.
  rig.clear();
  rig.send(HACD, 10, HACD_PLUG_IN_IND, power_rig::u32s({1}));
  rig.settle();
  EXPECT_TRUE(rig.reports.empty());
  EXPECT_TRUE(rig.received_by(HBAT).empty());
  EXPECT_EQ(rig.env_state(), s_env_MobileTAT);
}

// The test tool's functions the start calls are those its manager installed: its configuration
// once, its background loop with the tool's arguments 10 and 19. (TestToolStart runs the same
// start with the stand-in's functions, which do nothing.)
struct ToolCalls {
  int configuration, mode_display, loop, idle;
  std::uint8_t loop_a, loop_b;
};
ToolCalls g_tool;
const t_hen_TestTool k_ScratchTool = {[] { ++g_tool.configuration; }, [] { ++g_tool.mode_display; },
                                      [](u8 a, u8 b) {
                                        ++g_tool.loop;
                                        g_tool.loop_a = a, g_tool.loop_b = b;
                                      },
                                      [] { ++g_tool.idle; }, nullptr};

TEST(EnvStart, TestToolStartCallsTheInstalledTestTool) {
  g_tool = {};
  {
    Rig rig;  // its boot ran the test tool's task, which installed the stand-in's functions
    hen3_32InstallTestTool(&k_ScratchTool);
    start(rig, HARI_ENV_INIT_TAT_REQ);
    EXPECT_EQ(rig.env_state(), s_env_MobileTAT);
  }
  tat0_00Start();  // the stand-in's functions again, as the test tool's task installs them
  EXPECT_EQ(g_tool.configuration, 1);
  EXPECT_EQ(g_tool.loop, 1);
  EXPECT_EQ(g_tool.loop_a, 10);
  EXPECT_EQ(g_tool.loop_b, 19);
}

TEST(EnvStart, SerialTestStartEndsWithoutStartIndication) {
  Rig rig;
  start(rig, HARI_ENV_INIT_SSITT_REQ);
  EXPECT_EQ(rig.env_state(), s_env_MobileSSITT);
  // The switch opens the test-tool port on SL3, whose confirmation ends its start.
  EXPECT_EQ(rig.types_to(MIS), (V{MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, MOBI_DRV_CONNECT_CNF}));
  // The volume manager answers and sends itself its own start request.
  EXPECT_EQ(rig.types_to(MEA), (V{MOBI_ENV_MEA_INIT_IND, MEA_INIT_REQ}));
  EXPECT_EQ(rig.last_to(ACC, MOBI_ENV_START_IND), nullptr);
  EXPECT_TRUE(rig.reports.empty());
}

TEST(EnvStart, SequenceWaitsForEachConfirmation) {
  Rig rig;
  rig.lose(MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);  // the switch never starts
  start(rig);
  EXPECT_EQ(rig.types_to(MIS), V{MOBI_MIS_MEDIUM_MANAGER_INIT_REQ});
  EXPECT_TRUE(rig.has_report(0x48060400)) << "the switch got what was lost as a message it does not expect";
  EXPECT_TRUE(rig.types_to(MEA).empty());
  EXPECT_EQ(rig.env_state(), s_env_Init);
  rig.run_for(board::from_s(5));
  EXPECT_TRUE(rig.types_to(MEA).empty());
  rig.send(MIS, 10, MOBI_MIS_MEDIUM_MANAGER_INIT_CNF);
  rig.settle();
  EXPECT_EQ(rig.env_state(), s_env_OnUnplugged);
}

TEST(EnvStart, ErrorLogCountersAreBounded) {
  Rig rig;
  rig.lose(10, MOBI_FMM_READ_BLOCKNAME_CNF);
  start(rig);
  ASSERT_NE(rig.last_to(FMM, MOBI_FMM_READ_BLOCKNAME_REQ), nullptr);
  EXPECT_EQ(rig.env_state(), s_env_Init) << "waits for the error-log counters";
  rig.clear();
  // The counters read as 20 and 15 become 15 and 0; one buffered error then
  // goes to entry 0 and moves the index to 1.
  hen5_3SaveDBGErrorInParam(2, 0, 0x11223344);
  B cnf(sizeof(t_fmm_ReadBlockNameCnf) - sizeof(t_MsgHeader), 0);
  const std::uint16_t name = 0x0E01;
  std::memcpy(cnf.data(), &name, 2);
  // The block's bytes start at the fifth body byte, behind the name and two bytes.
  cnf[4] = 20;
  cnf[5] = 15;
  rig.send(FMM, 10, MOBI_FMM_READ_BLOCKNAME_CNF, cnf);
  rig.settle();
  std::vector<power_rig::Received> saves;
  for (auto& r : rig.received_by(FMM))
    if (r.type == MOBI_FMM_SAVE_BLOCKNAME_REQ) saves.push_back(r);
  ASSERT_GE(saves.size(), 2u);
  // Save request: block name (native u16), a u8 0, a reserved byte, then the block's bytes.
  EXPECT_EQ(power_rig::u16_at(&saves[0], 0), 0x0E01);
  EXPECT_EQ(B(saves[0].body.begin() + 2, saves[0].body.begin() + 6), (B{0, 0, 15, 1}));
  EXPECT_EQ(power_rig::u16_at(&saves[1], 0), 0x0E02);
  EXPECT_EQ(B(saves[1].body.begin() + 2, saves[1].body.begin() + 8), (B{0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(rig.env_state(), s_env_OnUnplugged);
}

}  // namespace

namespace {

TEST(EnvErrorLog, RingKeepsTheLastFiveErrorsBeforeTheCountersAreRead) {
  Rig rig;
  for (std::uint32_t i = 1; i <= 6; ++i) hen5_3SaveDBGErrorInParam(2, 0, 0xE0000000 | i);
  start(rig);
  std::vector<std::uint32_t> codes;
  std::vector<std::uint16_t> blocks;
  for (const auto& r : rig.received_by(FMM)) {
    if (r.type != MOBI_FMM_SAVE_BLOCKNAME_REQ) continue;
    std::uint16_t block = power_rig::u16_at(&r, 0);
    if (block == 0x0E01) continue;
    blocks.push_back(block);
    // The stored record: type, three reserved bytes, code (big-endian).
    codes.push_back(static_cast<std::uint32_t>(r.body[8]) << 24 | r.body[9] << 16 | r.body[10] << 8 | r.body[11]);
  }
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0xE0000002, 0xE0000003, 0xE0000004, 0xE0000005, 0xE0000006}));
  EXPECT_EQ(blocks, (std::vector<std::uint16_t>{0x0E02, 0x0E03, 0x0E04, 0x0E05, 0x0E06}));
  // Once the counters are read, an error goes to the log at once.
  rig.clear();
  rig.at_interrupt([] { hen5_3SaveDBGErrorInParam(1, 0, 0xE0000007); });
  rig.settle();
  const auto* counters = rig.last_to(FMM, MOBI_FMM_SAVE_BLOCKNAME_REQ);
  ASSERT_NE(counters, nullptr);
  EXPECT_EQ(power_rig::u16_at(counters, 0), 0x0E07);
}

TEST(EnvErrorLog, IndexWrapsAfterFifteenEntries) {
  Rig rig;
  start(rig);
  rig.at_interrupt([] {
    for (std::uint32_t i = 0; i < 16; ++i) hen5_3SaveDBGErrorInParam(1, 0, i);
  });
  rig.settle();
  std::vector<std::uint16_t> blocks;
  B last_counters;
  for (const auto& r : rig.received_by(FMM)) {
    if (r.type != MOBI_FMM_SAVE_BLOCKNAME_REQ) continue;
    std::uint16_t block = power_rig::u16_at(&r, 0);
    if (block == 0x0E01)
      last_counters = B(r.body.begin() + 4, r.body.begin() + 6);
    else
      blocks.push_back(block);
  }
  ASSERT_EQ(blocks.size(), 16u);
  EXPECT_EQ(blocks[14], 0x0E10);
  EXPECT_EQ(blocks[15], 0x0E02);
  EXPECT_EQ(last_counters, (B{15, 1}));
}

}  // namespace
