// The network supervisor's registration with MM, the PLMN selector, the radio mode
// and the delayed GPRS detach, on the booted handset with the card model; the test
// plays the access process and MM.
#include <gtest/gtest.h>

#include <cstring>

#include "l23mm.h"
#include "osmo_numbers.h"
#include "rtkconf.h"
#include "spn_rig.h"
#include "spvneti.h"
#include "upvi.h"

namespace {

using spn_rig::Bytes;

const Bytes k00101 = {0x00, 0xF1, 0x10};  // 001/01 (GSM 04.08 10.5.1.3)
const Bytes k26207 = {0x62, 0xF2, 0x70};  // 262/07

std::uint16_t u16at(const Bytes& b, std::size_t at) {
  std::uint16_t v = 0;
  if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
  return v;
}

// MM's state indications while the access process's registration runs and after it:
// what the access process and the applications are told.
TEST(SpnRegistration, StateIndicationsOfMmReachTheAccessProcessAndTheApplications) {
  struct Row {
    const char* what;
    std::uint8_t select, cause, state;
    Bytes plmn;
    Bytes acc_cnf;         // SPV_NET_REGISTRATION_CNF to the access process (empty: none)
    std::uint16_t app_op;  // what the AT customisation process receives (0 none)
    std::uint8_t roaming;  // in the registration indication
  };
  const Row rows[] = {
      {"full service at home", 0, 0, 2, k00101, {0, 0, 2}, APPI_NET_REGISTRATION_IND, 0},
      {"full service abroad", 0, 0, 2, k26207, {0, 0, 2}, APPI_NET_REGISTRATION_IND, 1},
      {"limited service", 0, 0, 1, k00101, {0, 0, 1}, APPI_NET_REGISTRATION_IND, 0},
      {"location area not allowed", 66, 12, 1, k00101, {66, 12, 1}, APPI_NET_NO_REGISTRATION_IND, 0},
      {"registered, not updated: no indication", 0, 0, 3, k00101, {0, 0, 3}, 0, 0},
      {"GPRS attached: availability, no answer yet", 0, 0, 4, k00101, {}, APPI_NET_GPRS_AVAILABILITY_IND, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    spn_rig::Rig rig(spn_rig::profile());
    rig.start(4, {});
    ASSERT_EQ(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).size(), 1u);
    rig.clear();
    rig.mm_state(r.select, r.cause, r.state, r.plmn);
    rig.run();
    if (r.acc_cnf.empty()) {
      EXPECT_EQ(rig.count(PROCESS_ACC, SPV_NET_REGISTRATION_CNF), 0u);
    } else {
      const Bytes cnf = rig.appi(PROCESS_ACC, SPV_NET_REGISTRATION_CNF);
      EXPECT_EQ(Bytes(cnf.begin(), cnf.begin() + 3), r.acc_cnf);
    }
    for (std::uint16_t op : {APPI_NET_REGISTRATION_IND, APPI_NET_NO_REGISTRATION_IND}) {
      if (op != r.app_op) {
        EXPECT_EQ(rig.count(PROCESS_ATPCTM, op), 0u) << std::hex << op;
      }
    }
    if (r.app_op == APPI_NET_REGISTRATION_IND) {
      const t_spn_AppiRegistrationCnf ind = spn_rig::registration(rig.appi(PROCESS_ATPCTM, r.app_op));
      std::uint16_t mcc = 0, mnc = 0;
      upv3_50GetPlmnElements(3, r.plmn.data(), &mcc, &mnc);
      EXPECT_EQ(ind.v_MccValue, mcc);
      EXPECT_EQ(ind.v_MncValue, mnc);
      EXPECT_EQ(ind.v_LacIdentity, 1);
      EXPECT_EQ(ind.v_RegState, r.state);
      EXPECT_EQ(ind.v_RoamingValue, r.roaming);
      // The toolkit and the access process get the local information.
      EXPECT_EQ(u16at(rig.appi(PROCESS_STK, APPI_NET_LOCAL_INFO_IND), 0), mcc);
      EXPECT_EQ(u16at(rig.appi(PROCESS_ACC, SPV_NET_LOCAL_INFO_IND), 4), 1);
    } else if (r.app_op == APPI_NET_NO_REGISTRATION_IND) {
      const Bytes b = rig.appi(PROCESS_ATPCTM, r.app_op);
      EXPECT_EQ(Bytes(b.begin(), b.begin() + 3), (Bytes{r.select, r.cause, r.state}));
    } else if (r.app_op == APPI_NET_GPRS_AVAILABILITY_IND) {
      EXPECT_EQ(rig.appi(PROCESS_WNET, r.app_op).at(0), 2) << "GPRS attached";
    }
  }
}

// The registration request: MM's requested registration for each mode and the IMSI kept
// by the access process; an application's registration while one runs is refused (16, 51).
TEST(SpnRegistration, RequestCarriesTheModeAndTheImsiAndASecondOneWhileRunningIsRefused) {
  spn_rig::Rig rig(spn_rig::profile());
  rig.start(2, {});
  const auto req = rig.mm_requests(CAPI_REG_REGISTRATION_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].fixed, (std::vector<std::uint32_t>{1, 0, 2, 0, 0})) << "mode 2 is MM's registration 1";
  const Bytes imsi = spn_rig::imsi_file("001010000000001");
  EXPECT_EQ(req[0].lv.at(0), Bytes(imsi.begin() + 1, imsi.end()));
  EXPECT_TRUE(req[0].lv.size() < 2 || req[0].lv[1].empty()) << "automatic selection: no PLMN";
  rig.clear();
  rig.from_acc(SPV_NET_REGISTRATION_REQ, {4, 0, 2, 0, 0});
  rig.run();
  const Bytes cnf = rig.appi(PROCESS_ACC, SPV_NET_REGISTRATION_CNF);
  EXPECT_EQ(Bytes(cnf.begin(), cnf.begin() + 3), (Bytes{16, 51, 2}));
  EXPECT_TRUE(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).empty());
  EXPECT_TRUE(rig.mm_requests(CAPI_REG_SIM_REFRESH_REQ).empty());
}

// The card waited for its PIN: the access process asked for emergency calls alone (mode 1, MM's
// registration 0), and full service once the code was verified. MM serves no registration after
// one for emergency calls, so it is reset first (requested registration 2, the card present) and
// the registration (MM's 1, with the IMSI) follows the reset's confirmation.
TEST(SpnRegistration, FullServiceAfterEmergencyCallsOnlyResetsMmFirst) {
  spn_rig::Rig rig(spn_rig::profile());
  rig.start(1, {});
  auto req = rig.mm_requests(CAPI_REG_REGISTRATION_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].fixed.at(0), 0u) << "mode 1 is MM's registration 0";
  rig.clear();
  rig.from_acc(SPV_NET_REGISTRATION_REQ, {2, 0, 2, 0, 0});
  rig.run();
  const auto reset = rig.mm_requests(CAPI_REG_DEREGISTRATION_REQ);
  ASSERT_EQ(reset.size(), 1u);
  EXPECT_EQ(reset[0].fixed, (std::vector<std::uint32_t>{2, 1})) << "a reset, the card present";
  EXPECT_TRUE(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).empty()) << "not before the reset is confirmed";
  rig.from_mm(CAPI_REG_DEREGISTRATION_CNF, {});
  rig.run();
  req = rig.mm_requests(CAPI_REG_REGISTRATION_REQ);
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].fixed.at(0), 1u) << "mode 2 is MM's registration 1";
  const Bytes imsi = spn_rig::imsi_file("001010000000001");
  EXPECT_EQ(req[0].lv.at(0), Bytes(imsi.begin() + 1, imsi.end()));
  EXPECT_EQ(rig.count(PROCESS_MMI, APPI_NET_NO_REGISTRATION_IND), 0u) << "the reset is not a deregistration";
}

// The network to be tried when MM starts the registration: the home PLMN of the IMSI,
// with three-digit MNCs for 310-316, 302 and 001 with MNC 001 (3GPP TS 23.122 annex A).
TEST(SpnRegistration, RegistrationStartNamesTheHomePlmnOfTheImsi) {
  struct Row {
    const char* imsi;
    const char* mcc;
    const char* mnc;
  };
  const Row rows[] = {{"310150123456789", "310", "150"}, {"316010123456789", "316", "010"},
                      {"302720123456789", "302", "720"}, {"311480123456789", "311", "480"},
                      {"317010123456789", "317", "01"},  {"001010000000001", "001", "01"},
                      {"001001000000001", "001", "001"}, {"262071234567890", "262", "07"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.imsi);
    spn_rig::Rig rig(spn_rig::profile("", r.imsi));
    rig.start(2, {});
    rig.clear();
    rig.from_mm(CAPI_REG_START_REGISTRATION_IND, {{0, nullptr, 0}, {0, nullptr, 0}});
    rig.run();
    const Bytes ind = rig.appi(PROCESS_ATPCTM, APPI_NET_REGISTRATION_START_IND);
    const spn_rig::Plmn want = spn_rig::plmn_words(r.mcc, r.mnc);
    EXPECT_EQ(u16at(ind, 0), want.mcc);
    EXPECT_EQ(u16at(ind, 2), want.mnc);
    EXPECT_EQ(ind.at(4), 2) << "state: the mode asked, at most 2";
    EXPECT_EQ(rig.count(PROCESS_ACC, SPV_NET_REGISTRATION_START_IND), 1u);
  }
}

// Radio off (network settings block): the access process's mode 4 reaches no MM; the
// start indication says 254 and the access process is answered at once.
TEST(SpnRegistration, WithTheRadioOffNoRequestReachesMmAndTheStateIs254) {
  spn_rig::Rig rig(spn_rig::profile());
  Bytes settings(12, 0);
  settings[1] = 0x08;  // bit 19 of the settings word
  rig.save_block(0x0F05, settings);
  rig.start(4, {});
  EXPECT_TRUE(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).empty());
  const Bytes ind = rig.appi(PROCESS_ATPCTM, APPI_NET_REGISTRATION_START_IND);
  EXPECT_EQ(ind.at(4), SPN_STATE_RADIO_OFF);
  const Bytes cnf = rig.appi(PROCESS_ACC, SPV_NET_REGISTRATION_CNF);
  EXPECT_EQ(Bytes(cnf.begin(), cnf.begin() + 3), (Bytes{0, 0, 4}));
}

const std::string kPlmnSelLine =
    "ef 3f00/7f20/6f30 transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=";

// A PLMN selector of 0 octets: the list request is refused with verdict 1.
TEST(SpnPlmnList, EmptySelectorIsRefusedWithVerdictOne) {
  spn_rig::Rig rig(spn_rig::profile(kPlmnSelLine + "\n"));
  rig.start(2, {SPN_INIT_PLMNLIST});
  rig.clear();
  rig.from_app(PROCESS_MMI, APPI_NET_GET_PLMN_LIST_REQ, {});
  rig.run();
  const Bytes err = rig.appi(PROCESS_MMI, APPI_NET_GET_PLMN_LIST_ERR);
  EXPECT_EQ(Bytes(err.begin(), err.begin() + 2), (Bytes{16, 1}));
}

// Saving 3 entries in a 16-entry selector writes 48 octets, the last 39 0xFF; MM gets the
// new list; reading it back marks the entry EF FPLMN names forbidden.
TEST(SpnPlmnList, SavingThreeOfSixteenWritesTheWholeFileAndFplmnMarksForbidden) {
  const Bytes fplmn = osmo_numbers::plmn_to_bcd(208, 10, false);
  const std::string fplmn_line =
      "ef 3f00/7f20/6f7b transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=" +
      sim_rig::str(fplmn) + std::string(18, 'f') + "\n";
  spn_rig::Rig rig(spn_rig::profile(kPlmnSelLine + std::string(96, 'f') + "\n" + fplmn_line));
  rig.start(2, {SPN_INIT_PLMNLIST});
  const auto first = rig.mm_requests(CAPI_REG_UPD_SEL_PLMN_REQ);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].lv.at(0), Bytes(48, 0xFF)) << "the init passes the whole selector to MM";
  rig.clear();
  t_spn_AppiSavePlmnListReq save = {};
  const std::pair<int, int> plmns[] = {{262, 7}, {208, 10}, {310, 150}};
  save.v_NbPlmn = 3;
  for (int i = 0; i < 3; ++i) {
    const spn_rig::Plmn w =
        spn_rig::plmn_words(std::to_string(plmns[i].first),
                            i == 2 ? "150" : (plmns[i].second < 10 ? "0" : "") + std::to_string(plmns[i].second));
    save.a_Plmn[i].v_Mcc = w.mcc;
    save.a_Plmn[i].v_Mnc = w.mnc;
  }
  Bytes body(sizeof save);
  std::memcpy(body.data(), &save, sizeof save);
  rig.from_app(PROCESS_MMI, APPI_NET_SAVE_PLMN_LIST_REQ, body);
  rig.run();
  EXPECT_EQ(rig.count(PROCESS_MMI, APPI_NET_SAVE_PLMN_LIST_CNF), 1u);
  Bytes want;
  for (const auto& [mcc, mnc] : plmns) {
    const Bytes b =
        osmo_numbers::plmn_to_bcd(static_cast<std::uint16_t>(mcc), static_cast<std::uint16_t>(mnc), mcc == 310);
    want.insert(want.end(), b.begin(), b.end());
  }
  Bytes file = want;
  file.resize(48, 0xFF);
  EXPECT_EQ(rig.card.card->files().ef(0x7F20, 0x6F30)->data, file);
  const auto sent = rig.mm_requests(CAPI_REG_UPD_SEL_PLMN_REQ);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].lv.at(0), want);

  rig.clear();
  rig.from_app(PROCESS_MMI, APPI_NET_GET_PLMN_LIST_REQ, {});
  rig.run();
  t_spn_AppiGetPlmnListCnf list = {};
  const Bytes got = rig.appi(PROCESS_MMI, APPI_NET_GET_PLMN_LIST_CNF);
  ASSERT_GE(got.size(), sizeof list);
  std::memcpy(&list, got.data(), sizeof list);
  EXPECT_EQ(list.v_MaxNbPlmn, 16);
  ASSERT_EQ(list.v_NbPlmn, 3);
  EXPECT_EQ(list.a_Plmn[0].v_Allowed, 255);
  EXPECT_EQ(list.a_Plmn[1].v_Allowed, 0) << "208/10 is in EF FPLMN";
  EXPECT_EQ(list.a_Plmn[2].v_Allowed, 255);
}

// The delayed detach: d s are d * 1,000,000 / 4,615 TDMA frames, two a tick; 64-bit.
TEST(SpnDetach, DelayInTicksHasNoWrap) {
  EXPECT_EQ(spn1_139DetachTicks(30), 3251u);
  EXPECT_EQ(spn1_139DetachTicks(5000), 541712u) << "5,000,000,000 does not fit 32 bits";
  EXPECT_EQ(spn1_139DetachTicks(0), 0u);
  EXPECT_EQ(spn1_139DetachTicks(0xFFFFFFFF), 0u) << "no detach";
}

// After the last context with delay 30: the registration with the previous mode is asked
// again 3,251 ticks later, not before.
TEST(SpnDetach, DetachFollowsTheDelayAfterTheLastContext) {
  spn_rig::Rig rig(spn_rig::profile());
  rig.save_block(0x1505, {0, 0, 0, 30});
  rig.start(2, {});
  rig.mm_state(0, 0, 2, k00101);
  rig.run();
  rig.clear();
  rig.card.rig.send(PROCESS_SM, PROCESS_SPN, 0x1A33, {});
  rig.card.rig.run_ticks(3240);
  EXPECT_TRUE(rig.mm_requests(CAPI_REG_SIM_REFRESH_REQ).empty() && rig.mm_requests(CAPI_REG_REGISTRATION_REQ).empty());
  rig.card.rig.run_ticks(20);
  EXPECT_EQ(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).size(), 1u) << "the previous mode again, a plain request";
}

}  // namespace

namespace {

const Bytes kClassB = {2, 1};  // a GPRS class (2), attached at once (24.008 class B)

// Registered for circuit-switched service on 001/01; RR's network mode of operation
// (octet 8: 255 no GPRS, else the NMO).
void RegisteredOn(spn_rig::Rig& rig, int nmo) {
  rig.start(2, {});
  rig.mm_state(0, 0, 2, k00101);
  if (nmo >= 0) rig.card.rig.send(PROCESS_RR, PROCESS_SPN, 0x033B, Bytes{static_cast<std::uint8_t>(nmo)});
  rig.run();
  rig.clear();
}

}  // namespace

// A class change the network supervisor cannot serve is refused at once with its error, never
// kept: a GPRS class on a cell without GPRS asks MM for nothing. RR gives such a cell no network
// mode of operation at all (or 255), and the availability SPN reports is 0.
TEST(SpnGprsClass, AGprsClassOnACellWithoutGprsIsRefusedAtOnce) {
  for (const int nmo : {-1, 255}) {
    SCOPED_TRACE(nmo);
    spn_rig::Rig rig(spn_rig::profile());
    RegisteredOn(rig, nmo);
    rig.from_app(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_REQ, kClassB);
    rig.run();
    EXPECT_EQ(rig.appi(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_ERR),
              (Bytes{SPN_CAUSE_SELECT_SPV, SPN_CAUSE_NOT_REGISTRABLE}));
    EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_CNF), 0u);
    EXPECT_TRUE(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).empty());
    EXPECT_TRUE(rig.mm_requests(CAPI_REG_SIM_REFRESH_REQ).empty());
    // Nothing is left pending: the next request is refused the same way, and a detach (the
    // circuit-switched class) is still served.
    rig.clear();
    rig.from_app(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_REQ, kClassB);
    rig.from_app(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_REQ, {0, 0});
    rig.run();
    EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_ERR), 1u);
    EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_CNF), 1u);
  }
}

// On a GPRS cell the change goes to MM; when no GPRS state comes back, the change's limit (90 s:
// T3310's 15 s five times, 24.008 4.7.3.1.5, and one period more) answers every requester with
// the error. A seventh requester behind a pending change finds no room and is refused at once.
TEST(SpnGprsClass, AChangeWithoutAnAnswerEndsAtItsLimitAndNoRequesterIsLeftWaiting) {
  spn_rig::Rig rig(spn_rig::profile());
  RegisteredOn(rig, 1);
  rig.from_app(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_REQ, kClassB);
  rig.run();
  ASSERT_EQ(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).size() + rig.mm_requests(CAPI_REG_SIM_REFRESH_REQ).size(), 1u);
  for (int i = 0; i < 7; ++i) rig.from_app(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_REQ, kClassB);
  rig.run();
  EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_ERR), 1u) << "the seventh, at once";
  EXPECT_EQ(rig.appi(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_ERR), (Bytes{SPN_CAUSE_SELECT_SPV, SPN_CAUSE_BUSY}));
  EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_CNF), 0u);
  rig.clear();
  rig.run(board::from_s(84));  // 88 s after the request
  EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_ERR), 0u);
  rig.run(board::from_s(3));
  EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_ERR), 7u) << "the change and its six queued";
  EXPECT_EQ(rig.appi(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_ERR), (Bytes{SPN_CAUSE_SELECT_SPV, SPN_CAUSE_NO_ANSWER}));
  // MM's GPRS state afterwards answers nobody, and a new change is sent again.
  rig.clear();
  rig.mm_state(65, 54, 5, k00101);
  rig.run();
  EXPECT_EQ(rig.count(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_CNF), 0u);
  rig.from_app(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_REQ, kClassB);
  rig.run();
  EXPECT_EQ(rig.mm_requests(CAPI_REG_REGISTRATION_REQ).size() + rig.mm_requests(CAPI_REG_SIM_REFRESH_REQ).size(), 1u);
  // GMM's first attempt state answers it (attempting to attach: the cell's availability).
  rig.mm_state(65, 54, 5, k00101);
  rig.run();
  EXPECT_EQ(rig.appi(PROCESS_WNET, APPI_NET_GPRS_SWITCH_CLASS_CNF), (Bytes{1}));
}
