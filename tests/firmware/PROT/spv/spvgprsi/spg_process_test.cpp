// The GPRS context supervisor between the data call manager and session management: NSAPI
// allocation, SNDCP registration, activation, deactivation (the application's and the
// network's), modification, network-requested activation, release and the fixed-dialling check
// of "*99#". Causes are 3GPP TS 24.008 SM causes (10.5.6.6) with cause select 73.
#include <gtest/gtest.h>

#include "accessi.h"
#include "l23sndcp.h"
#include "rtkconf.h"
#include "spg_rig.h"

namespace {

using spg_rig::Bytes;
using spg_rig::record;
using spg_rig::Rig;

constexpr u8 kSel = SPG_CAUSE_SELECT;

Bytes Two(u8 a, u8 b) { return {a, b}; }
Bytes Head(const Bytes& b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size())));
}
// What the supervisor sent, its operation types in order.
std::vector<std::uint16_t> FromSpg(Rig& r) {
  std::vector<std::uint16_t> out;
  for (const auto& m : r.rig.received())
    if (m.from == PROCESS_SPG) out.push_back(m.type);
  return out;
}
t_spg_PdpActivateCnf AppCnf(const Bytes& b) {
  t_spg_PdpActivateCnf c{};
  std::memcpy(reinterpret_cast<u8*>(&c) + UPV_APPI_HEADER_SIZE, b.data(),
              std::min(b.size(), sizeof c - UPV_APPI_HEADER_SIZE));
  return c;
}

// An IPv4 profile with a 4-octet static address: SM gets the address with its two type octets
// (length 6), and the application gets SM's granted address back without them (length 4); the
// NSAPI's user is registered with SNDCP before SM is asked.
TEST(SpgActivation, RegistersTheUserAndCarriesIpv4AddressLengthsSixAndFour) {
  Rig r;
  t_spg_GprsBearerProfile p = spg_rig::profile("internet", t_Qos{0, 3, 0, 0, 0});
  p.s_PdpAddressInfo.v_Length = 4;
  std::memcpy(p.s_PdpAddressInfo.a_AddressInfo, "\xC0\x00\x02\x09", 4);
  p.v_HComp = 1;
  r.activate(p);
  const auto reg = r.got(PROCESS_SN, SN_REGISTER_REQ);
  ASSERT_EQ(reg.size(), 1u);
  const auto g = record<t_sn_RegisterReq>(reg[0]);
  EXPECT_EQ(g.v_Nsapi, 5);
  EXPECT_EQ(g.s_NsapiCompDesc.v_Process, PROCESS_DCM);
  EXPECT_EQ(g.s_NsapiCompDesc.v_UseRfc1144Comp, 1);
  EXPECT_EQ(g.s_NsapiCompDesc.v_UseV42BisComp, 0);
  EXPECT_EQ(g.s_NsapiCompDesc.v_UseDefaultParameter, 1);
  EXPECT_EQ(g.s_NsapiCompDesc.v_UpperLayerAcknowledge, 0);
  const auto req = r.got(PROCESS_SMR, CAPI_SM_PDP_ACT_REQ);
  ASSERT_EQ(req.size(), 1u);
  const auto a = record<t_sm_CapiSmPdpActReq>(req[0]);
  EXPECT_EQ(a.v_Nsapi, 5);
  EXPECT_EQ(a.s_PdpAddress.v_Length, 6);
  EXPECT_EQ(a.s_PdpAddress.v_PdpTypeOrg, 1);
  EXPECT_EQ(a.s_PdpAddress.v_PdpAddressType, 0x21);
  EXPECT_EQ(Bytes(a.s_PdpAddress.a_AddressInfo, a.s_PdpAddress.a_AddressInfo + 4), (Bytes{192, 0, 2, 9}));
  EXPECT_EQ(a.s_Qos.v_ReliabilityClass, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.s_Apn.a_ApnValue), a.s_Apn.v_Length), "internet");
  // The SNDCP registration goes before SM's request.
  EXPECT_EQ(FromSpg(r), (std::vector<std::uint16_t>{SN_REGISTER_REQ, CAPI_SM_PDP_ACT_REQ}));

  r.from_sm(CAPI_SM_PDP_ACT_CNF, spg_rig::act_cnf(5, {10, 1, 2, 3}, t_Qos{1, 3, 4, 1, 31}));
  const auto cnf = r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  const auto c = AppCnf(cnf[0]);
  EXPECT_EQ(c.s_PdpAddressInfo.v_Length, 4);
  EXPECT_EQ(Bytes(c.s_PdpAddressInfo.a_AddressInfo, c.s_PdpAddressInfo.a_AddressInfo + 4), (Bytes{10, 1, 2, 3}));
  EXPECT_EQ(c.s_PdpType.v_PdpAddressType, 0x21);
  EXPECT_EQ(c.s_Qos.v_PeakThroughput, 4);
  EXPECT_EQ(c.s_Qos.v_MeanThroughput, 31);
  EXPECT_EQ(c.v_Nsapi, 5);
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_ACTIVATED);
  EXPECT_EQ(r.app_ops(), (std::vector<std::uint16_t>{APPI_GCALL_PDP_ACTIVATE_CNF}));
}

// Seven contexts at most: the eighth is refused with cause 26 while NSAPIs 12 to 15 are free.
TEST(SpgActivation, TheEighthIsRefusedWithNoNsapiWhileFourAreFree) {
  Rig r;
  for (u8 n = 5; n <= 11; ++n) r.active_context(n);
  r.clear();
  r.activate(spg_rig::profile("eighth"));
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR), (std::vector<Bytes>{Two(kSel, SPG_CAUSE_NO_NSAPI)}));
  EXPECT_TRUE(r.got(PROCESS_SMR, CAPI_SM_PDP_ACT_REQ).empty());
  EXPECT_TRUE(r.got(PROCESS_SN, SN_REGISTER_REQ).empty());
  for (u8 n = 12; n <= 15; ++n) EXPECT_EQ(spg1_110CheckNSapi(n), SPG_NSAPI_FREE) << int(n);
  EXPECT_EQ(v_Nb_PdpContextActivated, 7);
}

// The QoS the application asks must meet its own minimum (else 37 at once, nothing to SM); the
// QoS SM grants is checked too: below the minimum the context is deactivated with 37 and the
// application gets the activation error when SM confirms.
TEST(SpgActivation, AskedQosBelowTheMinimumIsRefusedWith37) {
  Rig r;
  r.activate(spg_rig::profile("a", t_Qos{0, 0, 0, 0, 9}, t_Qos{0, 0, 0, 0, 10}));
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR),
            (std::vector<Bytes>{Two(kSel, SPG_CAUSE_QOS_NOT_ACCEPTED)}));
  EXPECT_TRUE(r.sm_ops().empty());
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
  EXPECT_EQ(v_Nb_PdpContextActivated, 0);
}

TEST(SpgActivation, GrantedQosBelowTheMinimumDeactivatesWith37) {
  Rig r;
  r.activate(spg_rig::profile("a", t_Qos{}, t_Qos{2, 0, 0, 0, 0}));
  r.from_sm(CAPI_SM_PDP_ACT_CNF, spg_rig::act_cnf(5, {10, 0, 0, 1}, t_Qos{3, 0, 0, 0, 0}));
  const auto deact = r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_REQ);
  ASSERT_EQ(deact.size(), 1u);
  EXPECT_EQ(Head(deact[0], 3), (Bytes{5, kSel, SPG_CAUSE_QOS_NOT_ACCEPTED}));
  EXPECT_TRUE(r.app_ops().empty());
  r.nsapi(CAPI_SM_PDP_DEACT_CNF, 5);
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR),
            (std::vector<Bytes>{Two(kSel, SPG_CAUSE_QOS_NOT_ACCEPTED)}));
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
  // Back in the idle state: a new activation goes to SM at once.
  r.activate(spg_rig::profile("b"));
  EXPECT_EQ(r.got(PROCESS_SMR, CAPI_SM_PDP_ACT_REQ).size(), 2u);
}

// The application withdraws a context SM is still activating: it gets the activation error 38
// and a deactivation error at once; SM gets the deactivation only after its own answer, and the
// application hears nothing more.
TEST(SpgDeactivation, DuringActivationAnswers38AndDeactivatesAfterSmAnswers) {
  Rig r;
  r.activate(spg_rig::profile());
  r.deactivate(5);
  EXPECT_EQ(r.app_ops(), (std::vector<std::uint16_t>{APPI_GCALL_PDP_ACTIVATE_ERR, APPI_GCALL_PDP_DEACTIVATE_ERR}));
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR)[0], Two(kSel, SPG_CAUSE_ABANDONED));
  EXPECT_EQ(Head(r.got(PROCESS_DCM, APPI_GCALL_PDP_DEACTIVATE_ERR)[0], 2), Two(SPG_CAUSE_REGULAR_DEACTIVATION, kSel));
  EXPECT_TRUE(r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_REQ).empty());
  r.from_sm(CAPI_SM_PDP_ACT_CNF, spg_rig::act_cnf(5));
  const auto deact = r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_REQ);
  ASSERT_EQ(deact.size(), 1u);
  EXPECT_EQ(Head(deact[0], 3), (Bytes{5, kSel, SPG_CAUSE_REGULAR_DEACTIVATION}));
  r.nsapi(CAPI_SM_PDP_DEACT_CNF, 5);
  EXPECT_EQ(r.app_ops().size(), 2u);
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
}

// SM's rejection reaches the application with SM's cause select and cause, and frees the row.
TEST(SpgActivation, SmRejectionGivesItsCauseAndFreesTheRow) {
  Rig r;
  r.activate(spg_rig::profile());
  t_sm_CapiSmPdpActRej rej{};
  rej.v_Nsapi = 5;
  rej.v_CauseSelect = kSel;
  rej.v_Cause = 33;  // requested service option not subscribed
  r.from_sm(CAPI_SM_PDP_ACT_REJ, rej);
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR), (std::vector<Bytes>{Two(kSel, 33)}));
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
  EXPECT_EQ(v_Nb_PdpContextActivated, 0);
  r.activate(spg_rig::profile("again"));
  EXPECT_EQ(r.got(PROCESS_SMR, CAPI_SM_PDP_ACT_REQ).size(), 2u);
}

// A deactivation request naming NSAPI 0 means the context of the requester's instance.
TEST(SpgDeactivation, NsapiZeroNamesTheRequestersContext) {
  Rig r;
  r.active_context(5);
  r.clear();
  r.deactivate(0);
  const auto cnf = r.got(PROCESS_DCM, APPI_GCALL_PDP_DEACTIVATE_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(Head(cnf[0], 1), Bytes{5});
  EXPECT_EQ(Head(r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_REQ)[0], 3), (Bytes{5, kSel, SPG_CAUSE_REGULAR_DEACTIVATION}));
}

// SM's relay (task 9) takes rows while the supervisor's task (14) takes and frees them: SM
// pre-empts between every two steps, and once inside the supervisor's kernel region, where its
// allocation waits for the region's end. No row is taken twice and the count stays exact.
TEST(SpgNsapiTable, SmPreemptingTheSupervisorsTaskTakesNoRowTwice) {
  Rig r;
  std::vector<u8> spg, sm;
  bool sm_inside_region = false;
  r.rig.call_in(PROCESS_DCM, [&] {
    const auto sm_takes = [&] {
      r.rig.call_in_now(PROCESS_SMR, [&] {
        u8 n = 0;
        spg1_070AllocateNsapi(&n);
        sm.push_back(n);
      });
    };
    u8 n = 0;
    spg1_070AllocateNsapi(&n);
    spg.push_back(n);
    sm_takes();
    spg1_075DeallocateNsapi(spg[0]);
    sm_takes();
    spg1_070AllocateNsapi(&n);
    spg.push_back(n);
    RtkEnterRegion();
    sm_takes();
    sm_inside_region = sm.size() == 3;
    RtkLeaveRegion();
    spg1_070AllocateNsapi(&n);
    spg.push_back(n);
  });
  r.run();
  EXPECT_EQ(spg, (std::vector<u8>{5, 7, 9}));
  EXPECT_EQ(sm, (std::vector<u8>{6, 5, 8}));
  EXPECT_FALSE(sm_inside_region) << "SM ran inside the supervisor's region";
  EXPECT_EQ(v_Nb_PdpContextActivated, 5);
  for (u8 n : {5, 6, 7, 8, 9}) EXPECT_EQ(spg1_110CheckNSapi(n), SPG_NSAPI_ALLOCATED) << int(n);
}

// The application's deactivation of an active context is confirmed at once, before SM's
// deactivation; SM's confirmation frees the row. An NSAPI without a context is answered with the
// deactivation error, always cause 36 with cause select 73.
TEST(SpgDeactivation, ConfirmedBeforeSmAndAnUnknownNsapiIsRefusedWith36) {
  Rig r;
  r.active_context(5);
  r.clear();
  r.deactivate(5);
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_DEACTIVATE_CNF).size(), 1u);
  EXPECT_EQ(FromSpg(r), (std::vector<std::uint16_t>{APPI_GCALL_PDP_DEACTIVATE_CNF, CAPI_SM_PDP_DEACT_REQ}));
  EXPECT_EQ(Head(r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_REQ)[0], 3), (Bytes{5, kSel, SPG_CAUSE_REGULAR_DEACTIVATION}));
  r.nsapi(CAPI_SM_PDP_DEACT_CNF, 5);
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
  r.clear();
  for (u8 n : {u8{5}, u8{3}, u8{16}}) r.deactivate(n);
  const auto errs = r.got(PROCESS_DCM, APPI_GCALL_PDP_DEACTIVATE_ERR);
  ASSERT_EQ(errs.size(), 3u);
  for (const Bytes& e : errs) EXPECT_EQ(Head(e, 2), Two(SPG_CAUSE_REGULAR_DEACTIVATION, kSel));
  EXPECT_TRUE(r.sm_ops().empty());
}

// The network deactivates: SM's indication is answered, and its completion reaches the
// application with the network's cause.
TEST(SpgDeactivation, ByTheNetworkReachesTheApplicationWithItsCause) {
  Rig r;
  r.active_context(5);
  r.clear();
  r.from_sm(CAPI_SM_PDP_DEACT_IND, t_sm_CapiSmPdpDeactInd{{}, 5, kSel, 39});
  EXPECT_EQ(r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_RSP).size(), 1u);
  EXPECT_TRUE(r.app_ops().empty());
  r.nsapi(CAPI_SM_PDP_DEACT_COMPLETE_IND, 5);
  const auto ind = r.got(PROCESS_DCM, APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(Head(ind[0], 3), (Bytes{5, 39, kSel}));
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
}

// The network modifies the QoS: one that meets the minimum is accepted and reported to the
// application; one below it deactivates the context with 37.
struct ModCase {
  const char* name;
  t_Qos offered;
  bool ok;
};
class SpgModification : public ::testing::TestWithParam<ModCase> {};

TEST_P(SpgModification, AcceptedWhenTheMinimumHoldsElseDeactivatedWith37) {
  const ModCase& c = GetParam();
  Rig r;
  r.active_context(5, spg_rig::profile("a", t_Qos{}, t_Qos{0, 0, 5, 0, 0}));
  r.clear();
  r.from_sm(CAPI_SM_PDP_MOD_IND, t_sm_CapiSmPdpModInd{{}, c.offered, 5});
  if (c.ok) {
    EXPECT_EQ(r.sm_ops(), (std::vector<std::uint16_t>{CAPI_SM_PDP_MOD_RSP}));
    r.nsapi(CAPI_SM_PDP_MOD_COMPLETE_IND, 5);
    const auto ind = r.got(PROCESS_DCM, APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND);
    ASSERT_EQ(ind.size(), 1u);
    ASSERT_GT(ind[0].size(), SPG_MOD_COMPLETE_NSAPI);
    EXPECT_EQ(ind[0][2], c.offered.v_PeakThroughput);
    EXPECT_EQ(ind[0][SPG_MOD_COMPLETE_NSAPI], 5);
    EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_ACTIVATED);
  } else {
    EXPECT_EQ(r.sm_ops(), (std::vector<std::uint16_t>{CAPI_SM_PDP_DEACT_REQ}));
    EXPECT_EQ(Head(r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_REQ)[0], 3), (Bytes{5, kSel, SPG_CAUSE_QOS_NOT_ACCEPTED}));
    r.nsapi(CAPI_SM_PDP_DEACT_CNF, 5);
    const auto ind = r.got(PROCESS_DCM, APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND);
    ASSERT_EQ(ind.size(), 1u);
    EXPECT_EQ(Head(ind[0], 3), (Bytes{5, SPG_CAUSE_QOS_NOT_ACCEPTED, kSel}));
    EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
  }
}
INSTANTIATE_TEST_SUITE_P(Qos, SpgModification,
                         ::testing::Values(ModCase{"PeakHigher", t_Qos{0, 0, 6, 0, 0}, true},
                                           ModCase{"PeakLower", t_Qos{0, 0, 3, 0, 0}, false}),
                         [](const ::testing::TestParamInfo<ModCase>& i) { return std::string(i.param.name); });

// A network-requested activation (SM took the NSAPI from the table in its own task) is refused
// with 40 and the row freed; one for a row not in use is only reported.
TEST(SpgNetworkActivation, IsRefusedWith40AndTheNsapiFreed) {
  Rig r;
  u8 n = 0;
  r.rig.call_in(PROCESS_SMR, [&n] { spg1_070AllocateNsapi(&n); });
  r.run();
  ASSERT_EQ(n, 5);
  EXPECT_EQ(v_Nb_PdpContextActivated, 1);
  t_sm_CapiSmPdpActInd ind{};
  ind.v_Nsapi = 5;
  r.from_sm(CAPI_SM_PDP_ACT_IND, ind);
  const auto err = r.got(PROCESS_SMR, CAPI_SM_PDP_ACT_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(Head(err[0], 3), (Bytes{5, kSel, SPG_CAUSE_NETWORK_ACTIVATION}));
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
  EXPECT_EQ(v_Nb_PdpContextActivated, 0);
  EXPECT_TRUE(r.app_ops().empty());
  r.from_sm(CAPI_SM_PDP_ACT_IND, ind);
  EXPECT_TRUE(r.rig.has_report(0xE4010A00));
  EXPECT_EQ(r.got(PROCESS_SMR, CAPI_SM_PDP_ACT_ERR).size(), 1u);
}

// SM releases every context: each application hears of its context, except one whose
// deactivation it had already asked for; every row is freed.
TEST(SpgRelease, ClearsEveryRowAndAnswersNoContextAlreadyBeingDeactivated) {
  Rig r;
  r.active_context(5);
  r.active_context(6);
  r.deactivate(5);  // confirmed at once, SM busy with it
  r.clear();
  r.from_sm(CAPI_SM_REL_IND, t_sm_CapiSmRelInd{{}, kSel, 38});
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_RELEASE_IND), (std::vector<Bytes>{Two(kSel, 38)}));
  EXPECT_EQ(r.app_ops().size(), 1u);
  for (u8 n = 5; n <= 15; ++n) EXPECT_EQ(spg1_110CheckNSapi(n), SPG_NSAPI_FREE) << int(n);
  EXPECT_EQ(v_Nb_PdpContextActivated, 0);
  // Idle again: SM's late confirmation of the deactivation is unexpected there.
  r.nsapi(CAPI_SM_PDP_DEACT_CNF, 5);
  EXPECT_TRUE(r.rig.has_report(0xE4000000u | (CAPI_SM_PDP_DEACT_CNF & 0xFF)));
}

// While SM works on one activation another is refused with 41; the same activation asked again
// after its withdrawal is taken over by the running one, whose confirmation answers it.
TEST(SpgActivation, WhileBusyIsRefusedWith41OrJoinsTheSameRunningOne) {
  Rig r;
  r.activate(spg_rig::profile("first"));
  r.activate(spg_rig::profile("second"));
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR),
            (std::vector<Bytes>{Two(kSel, SPG_CAUSE_ALREADY_RUNNING)}));
  EXPECT_TRUE(r.rig.has_report(0xE401061F));
  r.deactivate(5);
  r.clear();
  r.activate(spg_rig::profile("first"));
  EXPECT_TRUE(r.app_ops().empty());
  EXPECT_TRUE(r.rig.has_report(0xE40106FE));
  EXPECT_TRUE(r.rig.has_report(0xE40106FF));
  r.from_sm(CAPI_SM_PDP_ACT_CNF, spg_rig::act_cnf(5));
  EXPECT_EQ(r.app_ops(), (std::vector<std::uint16_t>{APPI_GCALL_PDP_ACTIVATE_CNF}));
  EXPECT_TRUE(r.got(PROCESS_SMR, CAPI_SM_PDP_DEACT_REQ).empty());
}

// SM's answers for rows not in use are reported without stopping the handset, and the
// supervisor goes on.
TEST(SpgActivation, SmAnswersForRowsNotInUseAreReported) {
  Rig r;
  r.activate(spg_rig::profile());
  r.nsapi(CAPI_SM_PDP_DEACT_CNF, 9);
  EXPECT_TRUE(r.rig.has_report(0xE4012F24));
  r.activate(spg_rig::profile("again"));  // the idle state again: the new one goes to SM
  r.from_sm(CAPI_SM_PDP_ACT_CNF, spg_rig::act_cnf(6));
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_CNF).size(), 1u);
  r.activate(spg_rig::profile("third"));
  r.from_sm(CAPI_SM_PDP_ACT_CNF, spg_rig::act_cnf(12));
  EXPECT_TRUE(r.rig.has_report(0xE4011400));
  r.activate(spg_rig::profile("fourth"));
  EXPECT_EQ(r.got(PROCESS_SMR, CAPI_SM_PDP_ACT_REQ).size(), 4u);
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_CNF).size(), 1u);
}

// With the fixed-dialling check for GPRS configured, "*99#" is checked by the access process
// before SM is asked; an application that withdraws meanwhile gets the activation error 38 and a
// deactivation error when the check answers, and SM hears nothing.
void CheckDialString(bool withdraw) {
  Rig r;
  r.save_block(0x0F5C, {1});
  r.activate(spg_rig::profile());
  const auto chk = r.got(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ);
  ASSERT_EQ(chk.size(), 1u);
  ASSERT_GE(chk[0].size(), 10u);
  EXPECT_EQ(Head(chk[0], 2), Two(0, 2));  // a call, the fixed-dialling check only
  EXPECT_EQ(chk[0][4], 0x80);
  EXPECT_EQ(chk[0][5], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&chk[0][6])), "*99#");
  EXPECT_TRUE(r.sm_ops().empty());
  if (withdraw) r.deactivate(5);
  EXPECT_TRUE(r.app_ops().empty());
  r.from_acc(SPV_CHECK_RESTRICTION_CNF, Bytes(chk[0].begin(), chk[0].end()));
  if (withdraw) {
    EXPECT_EQ(r.app_ops(), (std::vector<std::uint16_t>{APPI_GCALL_PDP_ACTIVATE_ERR, APPI_GCALL_PDP_DEACTIVATE_ERR}));
    EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR)[0], Two(kSel, SPG_CAUSE_ABANDONED));
    EXPECT_TRUE(r.sm_ops().empty());
    EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
  } else {
    EXPECT_EQ(r.sm_ops(), (std::vector<std::uint16_t>{CAPI_SM_PDP_ACT_REQ}));
  }
}
TEST(SpgFixedDialling, TheDialStringIsCheckedBeforeSm) { CheckDialString(false); }
TEST(SpgFixedDialling, AWithdrawalDuringTheCheckAbandonsWith38) { CheckDialString(true); }

// The check refused: the application gets the access process's cause.
TEST(SpgFixedDialling, ARefusedCheckGivesItsCause) {
  Rig r;
  r.save_block(0x0F5C, {1});
  r.activate(spg_rig::profile());
  r.from_acc(SPV_CHECK_RESTRICTION_ERR, {16, 8});
  EXPECT_EQ(r.got(PROCESS_DCM, APPI_GCALL_PDP_ACTIVATE_ERR), (std::vector<Bytes>{Two(16, 8)}));
  EXPECT_TRUE(r.sm_ops().empty());
  EXPECT_EQ(spg1_110CheckNSapi(5), SPG_NSAPI_FREE);
}

// The access process's disconnection is answered.
TEST(SpgDisconnect, IsAnswered) {
  Rig r;
  r.from_acc(SPV_GCALL_DISCONNECT_IND, {255});
  EXPECT_EQ(r.got(PROCESS_ACC, SPV_GCALL_DISCONNECT_RSP).size(), 1u);
}

}  // namespace
