// The access process and the security supervisor on the booted handset with
// the SIM access process and the board's card model: the start from the
// environment manager's indication to the end of the start-inits, the PIN
// codes, restriction checks, the switch-off and the toolkit's REFRESH. The
// test plays the user interface (process 51) where the start waits for a PIN.
// The card's commands are captured as GSMTAP SIM records and decoded by tshark.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <functional>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessi.h"
#include "acc_boot.h"
#include "hfd2pro.h"
#include "plh_stub.h"
#include "upvsap.h"

namespace {

using namespace acc_test;

// ---- The boot table ---------------------------------------------------------------------------

// The card does not answer the first TERMINAL PROFILE (GSM 11.14 6.6): the card handler's time-out
// fails the download; the access process deactivates the card, activates it again and downloads
// the profile anew, whole (16 octets), and the start goes on with the toolkit card. A card that
// fails the second download too is activated anew once more and used as a phase-2 card.
TEST(AccBoot, AProfileDownloadThatFailsIsTriedAgainOnTheCardActivatedAnew) {
  struct Case {
    const char* what;
    unsigned silent;  // commands of the instruction the card does not answer (the card handler tries 3 times)
    std::vector<std::string> answered;
    std::uint8_t phase;
    std::size_t activations;
  } cases[] = {
      {"the second download answered", 3, {"a010000010"}, 3, 1},
      {"both downloads fail", 6, {}, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned silent = c.silent;
    Boot b(pin_off(), 0, "", [silent] {
      board::SimCardFaults& f = board::sim_board().card()->faults;
      f.silent_ins = 0x10;
      f.silent_ins_count = silent;
    });
    // The card handler's waits for the card lengthen the start.
    for (int i = 0; i < 60 && !b.ended(); ++i) b.rig().run_for(board::from_s(1));
    ASSERT_TRUE(b.ended());
    EXPECT_EQ(b.to(SAP, MOBI_SAP_TERMINAL_PROFILE_REQ).size(), 2u);
    EXPECT_EQ(b.to(SAP, MOBI_SAP_DEACTIVATE_CARD_REQ).size(), c.activations);
    EXPECT_EQ(b.to(SAP, MOBI_SAP_ACTIVATE_CARD_REQ).size(), c.activations);
    std::vector<std::string> profiles;
    for (const std::string& a : b.card->apdus)
      if (a.rfind("a0100000", 0) == 0) profiles.push_back(a.substr(0, 10));
    EXPECT_EQ(profiles, c.answered);
    EXPECT_EQ(v_upv_SimPhase, c.phase);
  }
}

TEST(AccBoot, PinOffRunsTheWholeStartAndAsksForFullService) {
  const std::string pcap = (din_test::fresh_dir("acc") / "sim.pcap").string();
  Boot b(pin_off(), 0, pcap);
  const V got = b.to_mmi();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), APPI_ACC_SIM_CARD_IN_IND);
  EXPECT_EQ(got.back(), APPI_ACC_SPV_INIT_INFO_IND);
  auto pos = [&](std::uint16_t t) { return std::find(got.begin(), got.end(), t) - got.begin(); };
  EXPECT_LT(pos(APPI_ACC_SIM_CARD_IN_IND), pos(APPI_ACC_PIN_STATUS_IND));
  EXPECT_LT(pos(APPI_ACC_PIN_STATUS_IND), pos(APPI_ACC_SIM_CONFIG_IND));
  EXPECT_LT(pos(APPI_ACC_SIM_CONFIG_IND), pos(APPI_ACC_SPV_INIT_INFO_IND));
  EXPECT_EQ(b.modes(), (Bytes{ACC_MODE_FULL})) << "one registration, full service, no limited service first";
  // CHV1 disabled on the card: status 3; the unblock code 2; the lock code disabled (3).
  const auto pin = b.to(MMI, APPI_ACC_PIN_STATUS_IND);
  ASSERT_EQ(pin.size(), 1u);
  EXPECT_EQ(appi(pin[0], 1), Bytes{3});
  EXPECT_EQ(pin[0].full[4 + 2 + 1], SPE_DISABLED);
  EXPECT_EQ(pin[0].full[4 + 8 + 1], SPE_ENABLED);
  EXPECT_EQ(pin[0].full[4 + 14 + 1], SPE_DISABLED);
  // Phase 3: the terminal profile goes to the card before the administrative data is read.
  EXPECT_FALSE(b.to(SAP, MOBI_SAP_TERMINAL_PROFILE_REQ).empty());
  // Every start-init row ran once; those the start does not wait for have flag 0: the network
  // data init (35) that opens it, the field-level (22) and language (18) inits of the phone
  // parameters and the emergency numbers (16) sent when the card is in.
  std::vector<std::uint8_t> ids;
  for (const auto& r : b.rig().received())
    if (r.from == ACC && SpvIsStartInitRequest(r.type)) {
      ids.push_back(spv_at(r, 0));
      const std::uint8_t id = spv_at(r, 0);
      EXPECT_EQ(spv_at(r, 1), id == 35 || id == 22 || id == 18 || id == 16 ? 0 : SPV_START_INIT_ANSWER) << int(id);
    }
  // The order of the start: the network data init at the start, the phone parameters' field
  // level and languages and the emergency numbers when the card is in, the CHV1 init after the
  // service table, the rows from the acting HPLMN to the zonal indication once the IMSI and
  // location rows are complete, then every other row in the list's order.
  EXPECT_EQ(
      ids, (std::vector<std::uint8_t>{35, 22, 18, 16, 33, 40, 20, 36, 37, 42, 43, 39, 17, 41, 24, 23, 26, 25, 30, 34,
                                      19, 28, 29, 27, 44, 8,  10, 11, 12, 13, 2,  0,  1,  4,  5,  6,  3,  7,  9,  14}));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.size(), 40u);
  EXPECT_EQ(std::unique(ids.begin(), ids.end()) - ids.begin(), 40);
  const auto end = b.to(MMI, APPI_ACC_SPV_INIT_INFO_IND);
  ASSERT_EQ(end.size(), 1u);
  std::size_t apdus = 0;
  if (b.card) apdus = b.card->apdus.size();
  // The start files are read once, by the access process: READ BINARY of EF phase, SST, AD and
  // IMSI, each counted under the file the last SELECT named (GSM 11.11 9.2.1, 9.2.3).
  ASSERT_TRUE(b.card);
  std::map<std::string, int> reads;
  std::string selected;
  for (const std::string& a : b.card->apdus) {
    if (a.rfind("a0a4000002", 0) == 0 && a.size() >= 14) selected = a.substr(10, 4);
    if (a.rfind("a0b0", 0) == 0) ++reads[selected];
  }
  for (const char* file : {"6fae", "6f38", "6fad", "6f07"}) EXPECT_EQ(reads[file], 1) << file;
  EXPECT_GT(b.start_time, 0u);
  std::printf("[ boot ] %zu APDUs, start to the end of the start-inits within %.0f ms of simulated time\n", apdus,
              static_cast<double>(b.start_time) / 13e3);
  expect_apdus_well_formed(pcap);
}

TEST(AccBoot, NoCardAnnouncesCardOutAndAsksForLimitedServiceOnly) {
  Boot b(std::nullopt);
  const V got = b.to_mmi();
  EXPECT_NE(std::find(got.begin(), got.end(), APPI_ACC_SIM_CARD_OUT_IND), got.end());
  EXPECT_FALSE(b.ended());
  EXPECT_EQ(b.modes(), (Bytes{ACC_MODE_LIMITED}));
}

// The production test start (cause 3): the card's result and the environment manager's
// auto-hang-on indication are both awaited before the start goes on; the registration's answer
// goes to the environment manager as the auto-hang-on response (its cause select and cause).
TEST(AccBoot, TheTestStartWaitsForTheAutoHangOnAndAnswersItWithTheRegistration) {
  Boot b(pin_off(), 3);
  EXPECT_FALSE(b.ended());
  EXPECT_TRUE(b.modes().empty()) << "nothing before the auto-hang-on";
  EXPECT_TRUE(b.to(MMI, APPI_ACC_SIM_CARD_IN_IND).empty());
  b.rig().send(ENV, ACC, MOBI_ENV_START_AUTO_HANG_ON_IND, {});
  for (int i = 0; i < 400 && !b.ended(); ++i) b.rig().run_for(board::from_ms(50));
  EXPECT_TRUE(b.ended());
  EXPECT_EQ(b.modes(), Bytes{ACC_MODE_FULL});
  EXPECT_TRUE(b.to(ENV, MOBI_ENV_START_AUTO_HANG_ON_RSP).empty()) << "not before the registration's answer";
  // No cell here: the network supervisor's answer is played (registration failed, 0x41/0x11).
  b.appi_send(SPN, ACC, SPV_NET_REGISTRATION_CNF, {0x41, 0x11, 0});
  b.rig().run_for(board::from_ms(200));
  const auto rsp = b.to(ENV, MOBI_ENV_START_AUTO_HANG_ON_RSP);
  ASSERT_EQ(rsp.size(), 1u);
  EXPECT_EQ((Bytes{rsp[0].body[0], rsp[0].body[1]}), (Bytes{0x41, 0x11}));
  // Answered once.
  b.appi_send(SPN, ACC, SPV_NET_REGISTRATION_CNF, {0, 0, 2});
  b.rig().run_for(board::from_ms(200));
  EXPECT_EQ(b.to(ENV, MOBI_ENV_START_AUTO_HANG_ON_RSP).size(), 1u);
}

TEST(AccBoot, ChargingWhileOffMakesNoNetworkOperation) {
  Boot b(pin_off(), 66);
  EXPECT_TRUE(b.modes().empty());
  EXPECT_FALSE(b.ended());
}

TEST(AccBoot, PinOnWaitsInLimitedServiceUntilTheUserEntersIt) {
  Boot b(pin_on());
  EXPECT_FALSE(b.ended());
  EXPECT_EQ(b.modes(), (Bytes{ACC_MODE_LIMITED}));
  const auto pin = b.to(MMI, APPI_ACC_PIN_STATUS_IND);
  ASSERT_EQ(pin.size(), 1u);
  EXPECT_EQ(pin[0].full[4 + 2 + 1], SPE_ENABLED);
  EXPECT_EQ(pin[0].full[4 + 2 + 2], 3) << "three attempts left";
  b.ui(APPI_SEC_PIN_VERIFY_REQ, verify(SPE_CHV1, "1234"));
  b.rig().run_for(board::from_s(20));
  const auto cnf = b.to(MMI, APPI_SEC_PIN_VERIFY_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_TRUE(b.ended());
  EXPECT_EQ(b.modes(), (Bytes{ACC_MODE_LIMITED, ACC_MODE_FULL}));
}

TEST(AccBoot, ThreeWrongPinsBlockCodeOneAndThePukUnblocksIt) {
  Boot b(pin_on());
  for (int i = 0; i < 3; ++i) b.ui(APPI_SEC_PIN_VERIFY_REQ, verify(SPE_CHV1, "4321"));
  const auto errs = b.to(MMI, APPI_SEC_PIN_VERIFY_ERR);
  ASSERT_EQ(errs.size(), 3u);
  // {cause select, cause, id, status, tries, unblock tries}
  EXPECT_EQ(appi(errs[0], 6)[4], 2) << "two attempts left";
  EXPECT_EQ(appi(errs[2], 6)[3], SPE_BLOCKED);
  EXPECT_EQ(appi(errs[2], 6)[4], 0);
  EXPECT_EQ(b.to(ACC, SPV_SEC_PIN1_BLOCKED_IND).size(), 1u);
  EXPECT_FALSE(b.ended());
  b.ui(APPI_SEC_PIN_UNBLOCK_REQ, two_codes(SPE_UNBLOCK_CHV1, "12345678", "2468", "2468"));
  b.rig().run_for(board::from_s(20));
  ASSERT_EQ(b.to(MMI, APPI_SEC_PIN_UNBLOCK_CNF).size(), 1u);
  EXPECT_EQ(appi(b.to(MMI, APPI_SEC_PIN_UNBLOCK_CNF)[0], 2), (Bytes{SPE_UNBLOCK_CHV1, SPE_ENABLED}));
  EXPECT_TRUE(b.ended());
  EXPECT_EQ(b.card->card->files().chv(1).code.substr(0, 4), "2468");
}

TEST(AccBoot, APhaseOneCardGetsNoTerminalProfileAndNoChv2Functions) {
  Boot b(with_data(pin_off(), "6fae", "01"));
  EXPECT_TRUE(b.ended());
  EXPECT_TRUE(b.to(SAP, MOBI_SAP_TERMINAL_PROFILE_REQ).empty());
  b.ui(APPI_SEC_PIN_VERIFY_REQ, verify(SPE_CHV2, "5678"));
  const auto err = b.to(MMI, APPI_SEC_PIN_VERIFY_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(appi(err[0], 2), (Bytes{16, SPE_CAUSE_NOT_AVAILABLE}));
}

TEST(AccBoot, TheSameCardAgainIsNotNewAnotherImsiIsAnnouncedOnce) {
  std::vector<std::uint8_t> gkc;
  {
    Boot first(pin_off());
    ASSERT_TRUE(first.ended());
  }
  // The kept IMSI is the card's; the same card is not new.
  {
    Boot same(pin_off());
    EXPECT_TRUE(same.to(MMI, APPI_ACC_NEW_SIM_CARD_IN_IND).empty());
    EXPECT_TRUE(same.to(PROCESS_SPD, 0x226B).empty());
  }
  const std::string other = with_data(pin_off(), "6f07", "082926054000000010");
  Boot b(other);
  EXPECT_EQ(b.to(MMI, APPI_ACC_NEW_SIM_CARD_IN_IND).size(), 1u);
  EXPECT_EQ(b.to(PROCESS_SPD, 0x226B).size(), 1u);
  EXPECT_EQ(b.to(PROCESS_SMM, 0x226B).size(), 1u);
  const u8* imsi = hfd2_30ReadBlockNameInRamImage(0x0F4C);
  ASSERT_NE(imsi, nullptr);
  EXPECT_EQ(Bytes(imsi, imsi + 8), (Bytes{0x29, 0x26, 0x05, 0x40, 0x00, 0x00, 0x00, 0x10}));
  // The length is kept beside the octets: the network supervisor registers with both.
  const u8* imsi_len = hfd2_30ReadBlockNameInRamImage(0x0F4B);
  ASSERT_NE(imsi_len, nullptr);
  EXPECT_EQ(imsi_len[0], 8);
  const u8* loci = hfd2_30ReadBlockNameInRamImage(0x1605);
  ASSERT_NE(loci, nullptr);
  EXPECT_EQ(loci[13], 0x01) << "GPRS location of the other card reset: not updated";
}

// The GPRS class of the settings (block 0x1500 octet 2 bit 0: set; block 0x0700 octet 11: the
// class) gives the registration mode: none set 2, class A or B (1, 2) 4, class C (3, GPRS alone) 3.
TEST(AccBoot, TheGprsClassOfTheSettingsGivesTheRegistrationMode) {
  struct Case {
    bool set;
    std::uint8_t cls;
    std::uint8_t mode;
  };
  for (const Case c : {Case{false, 2, ACC_MODE_FULL}, Case{true, 1, ACC_MODE_FULL_GPRS},
                       Case{true, 2, ACC_MODE_FULL_GPRS}, Case{true, 3, ACC_MODE_GPRS_ONLY}}) {
    SCOPED_TRACE(int(c.cls) + (c.set ? 0 : 100));
    ASSERT_TRUE(hee_InRamImage(0x15) && hee_InRamImage(0x07));
    Boot b(pin_off(), 0, "", [&] {
      u8* set = hfd2_30ReadBlockNameInRamImage(0x1500);
      u8* conf = hfd2_30ReadBlockNameInRamImage(0x0700);
      ASSERT_TRUE(set != nullptr && conf != nullptr);
      set[2] = static_cast<u8>(c.set ? set[2] | 1 : set[2] & ~1);
      conf[11] = static_cast<u8>((conf[11] & ~7) | c.cls);
    });
    EXPECT_EQ(b.modes(), Bytes{c.mode});
  }
}

TEST(AccBoot, TestCardPatternsGiveTheTestCardTypesAndNoRegistration) {
  struct Case {
    std::uint8_t pattern;
    std::uint8_t type;
  };
  for (const Case c : {Case{0, ACC_CARD_TEST_A}, Case{1, ACC_CARD_TEST_B}, Case{2, ACC_CARD_TEST_C}}) {
    SCOPED_TRACE(c.pattern);
    // Administrative data 0x80 0x11 0x2N: matched against the pattern block's N-th entry.
    const std::string ad = "8011" + std::string(1, static_cast<char>('2')) + std::to_string(c.pattern) + "02";
    // The four three-octet patterns of the production test cards (block 0x0702).
    const u8 patterns[12] = {0x80, 0x11, 0x20, 0x80, 0x11, 0x21, 0x80, 0x11, 0x22, 0x80, 0x11, 0x23};
    ASSERT_TRUE(hee_InRamImage(0x07));
    Boot b(with_data(pin_off(), "6fad", ad), 0, "", [&] { hfd2_31SaveBlockNameInRamImage(0x0702, patterns); });
    const auto cfg = b.to(MMI, APPI_ACC_SIM_CONFIG_IND);
    ASSERT_EQ(cfg.size(), 1u);
    EXPECT_EQ(appi(cfg[0], 1), Bytes{c.type});
    EXPECT_FALSE(b.ended());
  }
}

TEST(AccBoot, AServiceTableWithoutAdnStillRunsTheAdnInitButAnnouncesNoAdnList) {
  // Service 2 (ADN) not allocated: the first octet's bits 3-2 clear.
  Boot b(with_data(pin_off(), "6f38", "f33fff0c3f0003f0300c0000f0"));
  ASSERT_TRUE(b.ended());
  bool adn_init = false, adn_list = false;
  for (const auto& r : b.rig().received()) {
    if (r.process == PROCESS_SPD && r.from == ACC && r.type == SpvStartInitRequest(0) && spv_at(r, 0) == 0)
      adn_init = true;
    if (r.process == PROCESS_SPD && r.type == SPV_LIST_INFO_IND && r.body[5] == UPV_EF_ADN) adn_list = true;
  }
  EXPECT_TRUE(adn_init);
  EXPECT_FALSE(adn_list);
}

TEST(AccBoot, ANextIdFromASupervisorRunsThatInitBeforeTheRestOfTheList) {
  // The SMS supervisor (put in a silent recording state here) answers its SMSS init (24) with
  // next id 26 (SMSR): ACC then runs SMSR before the SMS init (23), which comes first in the list.
  std::optional<sim_rig::CardRig> card;
  card.emplace(pin_off(), SAP, "", false);
  power_rig::Rig& rig = card->rig;
  power_rig::record_process(PROCESS_SPM);
  plh_stub_SetSilent(PROCESS_SPM, true);
  rig.send(ENV, PROCESS_FMM, MOBI_FMM_INIT_START_MODE_IND, {0});  // the parameter store runs
  rig.run_for(board::from_ms(100));
  rig.send(ENV, ACC, MOBI_ENV_START_IND, {0});
  std::vector<std::uint8_t> order;
  std::size_t seen = rig.log_end();
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    rig.run_for(board::from_ms(50));
    std::vector<std::uint8_t> asked;
    for (const auto& r : rig.log_since(seen)) {
      if (r.process == PROCESS_SPM && r.from == ACC && SpvIsStartInitRequest(r.type)) asked.push_back(spv_at(r, 0));
      if (r.process == MMI && r.type == APPI_ACC_SPV_INIT_INFO_IND) ended = true;
    }
    seen = rig.log_end();
    for (std::uint8_t id : asked) {
      order.push_back(id);
      rig.send(PROCESS_SPM, ACC, SPV_START_INIT_CNF, {0, 0, 0, 0, id, static_cast<std::uint8_t>(id == 24 ? 26 : 255)});
    }
  }
  plh_stub_SetSilent(PROCESS_SPM, false);
  EXPECT_TRUE(ended);
  // List order: 24 (SMSS), 23 (SMS), 26 (SMSR), 25 (SMSP), then 27 (VMWI) after the CB rows.
  EXPECT_EQ(order, (std::vector<std::uint8_t>{24, 26, 23, 25, 27}));
}

}  // namespace
