// The data call manager (process 49) on the booted handset against scripted supervisors: the
// GPRS, network and call supervisors are recorded and their answers played by the test; two
// placeholder processes (WCTR, WNET) are the applications. Causes are the manager's own
// (selector 25) and the supervisors'.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/power_rig.h"
#include "dcmi.h"
#include "ipstack.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvgcalli.h"
#include "spvgprsi.h"
#include "spvneti.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Recorded bodies start behind this header, so an offset in a message struct is the offset in a
// recorded body plus kKernel; the copies in and out of structs below all shift by it.
constexpr std::size_t kKernel = sizeof(t_MsgHeader);
// Message structs that declare the kernel header also hold these octets; record structs without
// it, such as t_spn_AppiRegistrationCnf, get them from Appi().
constexpr std::size_t kAppi = 4;  // the application header's octets beyond the kernel's
constexpr std::uint8_t kApp1 = PROCESS_WCTR, kApp2 = PROCESS_WNET;

// Builds a profile with an access point name and a login. The struct starts zeroed, so two calls
// with the same arguments give equal fields, which the sharing tests rely on. No PDP type is set
// and the mask names just the name and the user, so the manager has to fill in the type itself.
t_dcm_Profile GprsProfile(const std::string& apn, std::uint8_t stack_mode = DCM_STACK_BEARER_ONLY) {
  t_dcm_Profile p{};
  p.v_BearerType = DCM_BEARER_GPRS;
  p.v_StackMode = stack_mode;
  t_dcm_GprsBearerProfile& g = p.s_GprsBearerProfile;
  g.s_Apn.v_Length = static_cast<std::uint8_t>(apn.size());
  // The name goes in without a terminator; its length octet alone marks the end. The caller must
  // keep it within the array.
  std::memcpy(g.s_Apn.a_ApnValue, apn.data(), apn.size());
  std::strcpy(g.u_IdOrPco.s_LoginPassword.a_UserName, "web");
  g.v_IdOrPcoType = 0;
  g.v_GprsBearerProfileMask = DCM_GPRS_MASK_APN | DCM_GPRS_MASK_USER;
  return p;
}

// Builds a circuit-switched profile. The octets of bc are laid raw over the start of s_BcList, so
// they must follow that struct's layout and not exceed its size. With an empty bc the list stays
// zeroed while the mask still declares it present.
t_dcm_Profile CsdProfile(const Bytes& bc) {
  t_dcm_Profile p{};
  p.v_BearerType = DCM_BEARER_CSD;
  p.v_StackMode = DCM_STACK_IP;
  t_dcm_CsdBearerProfile& c = p.s_CsdBearerProfile;
  std::strcpy(c.s_CalledNumber.a_PhoneNumber, "0123456789");
  if (!bc.empty()) std::memcpy(&c.s_BcList, bc.data(), bc.size());
  c.v_CsdBearerProfileMask = DCM_CSD_MASK_NUMBER | DCM_CSD_MASK_BC;
  return p;
}

// Fills the first list slot whatever count is passed, so profiles = 2 sends a request that claims
// two profiles with the second one zeroed. The kernel header is cut off because the senders take a
// body alone.
Bytes StartBody(std::uint8_t app_id, const t_dcm_Profile& p, std::uint8_t profiles = 1) {
  t_dcm_MapiStartTransactionReq r{};
  r.v_ApplicationId = app_id;
  r.v_TransactionProfileNb = profiles;
  r.a_ProfileList[0] = p;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
  return Bytes(b + kKernel, b + sizeof r);
}

// A supervisor message body: the application header's 4 octets, then the body.
Bytes Appi(Bytes body) {
  // For example {5, 0, 0, 0} becomes {0, 0, 0, 0, 5, 0, 0, 0}: the value of interest lands at
  // index kAppi.
  body.insert(body.begin(), kAppi, 0);
  return body;
}

// The handset with the supervisors the manager talks to recorded.
struct Dcm {
  power_rig::Rig rig;
  Dcm() {
    // Recording starts before the rig settles, and the clear comes last, so that traffic from the
    // start-up does not enter the counts the tests make.
    for (std::uint8_t p : {PROCESS_SPG, PROCESS_SPN, PROCESS_SPC}) power_rig::record_process(p);
    rig.settle();
    rig.clear();
  }
  // Simulated time, not wall time. The sending helpers end with it, so a test can check the
  // manager's reaction on the next line.
  void run() { rig.run_for(board::from_ms(100)); }
  // The network supervisor's view of the bearers.
  void gprs(std::uint8_t state) {
    rig.send(PROCESS_SPN, PROCESS_DCM, APPI_NET_GPRS_AVAILABILITY_IND, Appi({state, 0, 0, 0}));
    run();
  }
  // The network supervisor's registration record (MCC 001, MNC 01, state 2 "registered"); the
  // MCC's first octet is no state.
  void registered(std::uint8_t state = 2) {
    t_spn_AppiRegistrationCnf r{};
    r.v_MccValue = 0x0001;
    r.v_MncValue = 0x0001;
    r.v_LacIdentity = 1;
    r.v_RegState = state;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    // The whole struct is sent, with nothing cut off, because this record carries no kernel header
    // of its own.
    rig.send(PROCESS_SPN, PROCESS_DCM, APPI_NET_REGISTRATION_IND, Appi(Bytes(b, b + sizeof r)));
    run();
  }
  // app is the sending process and id the application id inside the body. The manager tells
  // applications apart by both: kApp1 and kApp2 can each use id 1 at the same time.
  void start(std::uint8_t app, std::uint8_t id, const t_dcm_Profile& p, std::uint8_t profiles = 1) {
    rig.send(app, PROCESS_DCM, MAPI_DCM_START_TRANSACTION_REQ, StartBody(id, p, profiles));
    run();
  }
  // Reaches the manager's controller, not a transaction instance; use answer() for the latter.
  void to_dcm(std::uint8_t app, std::uint16_t op, Bytes body) {
    rig.send(app, PROCESS_DCM, op, std::move(body));
    run();
  }
  // A supervisor's answer to a transaction instance.
  void answer(std::uint8_t from, std::uint8_t instance, std::uint16_t op, Bytes body) {
    // The message is built and sent from interrupt context with the kernel's own calls, which lets
    // the test choose both the sender and the receiving instance. The lambda captures by value, so
    // body and the other arguments stay valid whenever it runs. Once sent, the buffer is no longer
    // the test's to touch.
    rig.at_interrupt([=] {
      const std::uint16_t size = static_cast<std::uint16_t>(kKernel + body.size());
      auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
      std::memcpy(m + 1, body.data(), body.size());
      Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(instance, PROCESS_DCM), op, m);
    });
    run();
  }
  std::size_t count(std::uint8_t to, std::uint16_t op) {
    std::size_t n = 0;
    // Counts everything recorded since the last rig.clear(), so totals grow through a test. The
    // comparison adds 1 for a match and 0 otherwise.
    for (const auto& r : rig.received_by(to)) n += r.type == op;
    return n;
  }
  // {application id, selector, cause} of the last error of that type to the application.
  Bytes err(std::uint8_t to, std::uint16_t op) { return power_rig::body(rig.last_to(to, op), 3); }
};

// The confirmation struct includes the kernel and application headers. Its body therefore already
// has the four application octets, zeroed, and must not be wrapped in Appi() again.
Bytes ActivateCnf(std::uint8_t nsapi, Bytes address) {
  t_spg_PdpActivateCnf c{};
  c.s_PdpAddressInfo.v_Length = static_cast<std::uint8_t>(address.size());
  std::memcpy(c.s_PdpAddressInfo.a_AddressInfo, address.data(), address.size());
  c.s_PdpType = {1, 0x21};
  c.v_Nsapi = nsapi;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&c);
  return Bytes(b + kKernel, b + sizeof c);
}

// Copies a recorded request back into its struct, with the kernel header left zero. A missing or
// short message is reported as a failure and gives a zeroed struct, so callers can go on reading
// fields without a null check.
t_spg_PdpActivateReq ActivateReq(const power_rig::Received* r) {
  t_spg_PdpActivateReq q{};
  if (r == nullptr || r->full.size() < sizeof q - kKernel) {
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // struct.
    ADD_FAILURE() << "no whole activation request";
    return q;
  }
  std::memcpy(reinterpret_cast<std::uint8_t*>(&q) + kKernel, r->full.data(), sizeof q - kKernel);
  return q;
}

TEST(DcmTransactions, IdenticalProfilesShareAContextAndOneDifferingOctetOpensAnother) {
  Dcm d;
  d.gprs(DCM_GPRS_AVAILABLE);
  d.start(kApp1, 1, GprsProfile("internet"));
  // Sent before the network has answered the first start: the second application joins a context
  // that is still being activated.
  d.start(kApp2, 1, GprsProfile("internet"));
  ASSERT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 1u) << "the second application shares";
  const t_spg_PdpActivateReq q = ActivateReq(d.rig.last_to(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ));
  EXPECT_EQ(q.v_Process, PROCESS_PPPS) << "bearer only: the context's data goes to the PPP server";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.s_GprsBearerProfile.s_Apn.a_ApnValue), 8), "internet");
  EXPECT_EQ((Bytes{q.s_GprsBearerProfile.s_PdpType.v_PdpTypeOrg, q.s_GprsBearerProfile.s_PdpType.v_PdpAddressType}),
            (Bytes{1, 0x21}))
      << "no PDP type given: IETF IPv4";
  // The login's PCO: PAP with the user name, then IPCP asking for both name servers.
  const t_spg_Pco& pco = q.s_GprsBearerProfile.s_Pco;
  // The lengths nest. The PAP packet is 9 octets: 4 of header, 1 + 3 for "web" and 1 for the empty
  // password. The IPCP packet is 16: 4 of header and two options of 6. With 1 leading octet and 3
  // octets before each packet, the total is 1 + 3 + 9 + 3 + 16 = 32.
  EXPECT_EQ(Bytes(pco.a_PcoValue, pco.a_PcoValue + pco.v_Length),
            (Bytes{0x80, 0xC0, 0x23, 9,  1,    0x5F, 0, 9, 3, 'w', 'e',  'b', 0, 0x80, 0x21, 16,
                   1,    0x60, 0,    16, 0x81, 6,    0, 0, 0, 0,   0x83, 6,   0, 0,    0,    0}));

  t_dcm_Profile other = GprsProfile("internet");
  other.s_GprsBearerProfile.v_HComp = 1;  // one octet apart
  other.s_GprsBearerProfile.v_GprsBearerProfileMask |= DCM_GPRS_MASK_HCOMP;
  // Application id 2, because id 1 of kApp2 is already in use on the shared context.
  d.start(kApp2, 2, other);
  EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 2u) << "a second transaction";

  // The first context stands: both of its applications are told, with what the network granted.
  d.answer(PROCESS_SPG, 1, APPI_GCALL_PDP_ACTIVATE_CNF, ActivateCnf(5, {10, 0, 0, 7}));
  for (std::uint8_t app : {kApp1, kApp2}) {
    SCOPED_TRACE(int(app));
    const power_rig::Received* c = d.rig.last_to(app, MAPI_DCM_START_TRANSACTION_CNF);
    ASSERT_NE(c, nullptr);
    t_dcm_MapiStartTransactionCnf cnf{};
    // Copies no more than was received. A confirmation that is too short leaves zeros in the
    // struct and fails the checks below instead of reading past the buffer.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&cnf) + kKernel, c->full.data(),
                std::min(c->full.size(), sizeof cnf - kKernel));
    EXPECT_EQ(cnf.v_ApplicationId, 1);
    EXPECT_EQ(cnf.v_StackMode, DCM_STACK_BEARER_ONLY);
    EXPECT_EQ(cnf.u_TransactionInfo.s_PdpInfo.v_NSapi, 5);
    EXPECT_EQ(Bytes(cnf.u_TransactionInfo.s_PdpInfo.s_PdPAddressInfo.a_AddressInfo,
                    cnf.u_TransactionInfo.s_PdpInfo.s_PdPAddressInfo.a_AddressInfo + 4),
              (Bytes{10, 0, 0, 7}));
    EXPECT_EQ(d.count(app, MAPI_DCM_START_COUNTER_IND), 1u);
  }

  // One leaving keeps the context; the last one's stop deactivates it.
  d.to_dcm(kApp1, MAPI_DCM_STOP_TRANSACTION_REQ, {1, 0, 0, 0});
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_STOP_TRANSACTION_CNF), 1u);
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_STOP_COUNTER_IND), 1u);
  // kApp1 has its confirmation already: leaving a context others still use needs no exchange with
  // the network.
  EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_DEACTIVATE_REQ), 0u);
  d.to_dcm(kApp2, MAPI_DCM_STOP_TRANSACTION_REQ, {1, 0, 0, 0});
  const power_rig::Received* deact = d.rig.last_to(PROCESS_SPG, APPI_GCALL_PDP_DEACTIVATE_REQ);
  ASSERT_NE(deact, nullptr);
  // Asks for five octets and reads index 4, the first one behind the application header.
  EXPECT_EQ(power_rig::body(deact, kAppi + 1)[kAppi], 5) << "the context's NSAPI";
  EXPECT_EQ(d.count(kApp2, MAPI_DCM_STOP_TRANSACTION_CNF), 0u) << "not before the network's answer";
  d.answer(PROCESS_SPG, 1, APPI_GCALL_PDP_DEACTIVATE_CNF, Appi({5, 0, 0, 0}));
  EXPECT_EQ(d.err(kApp2, MAPI_DCM_STOP_TRANSACTION_CNF), (Bytes{1, 0, 0}));
  EXPECT_EQ(d.count(kApp2, MAPI_DCM_STOP_COUNTER_IND), 1u);
  // The same application may start again: the transaction is over.
  d.start(kApp1, 1, GprsProfile("internet"));
  // Nothing was cleared since the beginning, so this is the two earlier activations plus the new
  // one.
  EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 3u);
  EXPECT_TRUE(d.rig.reports.empty() || !d.rig.has_report(0x6F011500));
}

TEST(DcmTransactions, RefusedStartsCarryTheirCauses) {
  struct Case {
    const char* what;
    bool gprs_attached, registered, call;
    // With 7, seven names apn0 to apn6 are opened first and apn7 is the eighth. With -3, three
    // applications join "internet" and the case's own start is the fourth. With 0 neither set-up
    // loop runs.
    int existing;  // transactions (different APNs) or, when negative, applications on one
    t_dcm_Profile profile;
    std::uint8_t profiles;
    std::uint8_t cause;
  };
  t_dcm_Profile mode3 = GprsProfile("internet");
  mode3.v_StackMode = 3;
  t_dcm_Profile no_number = CsdProfile({});
  // The number's text stays in the profile and only its mask bit is missing, so the case shows
  // that the mask decides whether a field counts as given.
  no_number.s_CsdBearerProfile.v_CsdBearerProfileMask = DCM_CSD_MASK_BC;
  const Case cases[] = {
      {"two profiles", true, false, false, 0, GprsProfile("internet"), 2, DCM_CAUSE_BAD_PARAMETERS},
      {"stack mode 3", true, false, false, 0, mode3, 1, DCM_CAUSE_BAD_PARAMETERS},
      {"a CSD profile without a number", false, true, false, 0, no_number, 1, DCM_CAUSE_BAD_PARAMETERS},
      {"GPRS without the packet service", false, true, false, 0, GprsProfile("internet"), 1, DCM_CAUSE_REFUSED},
      {"CSD without registration", false, false, false, 0, CsdProfile({}), 1, DCM_CAUSE_REFUSED},
      {"CSD during a voice call", false, true, true, 0, CsdProfile({}), 1, DCM_CAUSE_BEARER_NOT_AVAILABLE},
      {"a fourth application on a transaction", true, false, false, -3, GprsProfile("internet"), 1,
       DCM_CAUSE_NO_RESOURCE},
      {"an eighth transaction", true, false, false, 7, GprsProfile("apn7"), 1, DCM_CAUSE_NO_RESOURCE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh handset for each case, so that bearers, calls and transactions of one case cannot
    // decide the next.
    Dcm d;
    if (c.gprs_attached) d.gprs(DCM_GPRS_AVAILABLE);
    if (c.registered) d.registered();
    if (c.call) {
      d.rig.send(PROCESS_SPC, PROCESS_DCM, APPI_CALL_COM_START_IND, Appi({1, 0, 0, 0}));
      d.run();
    }
    for (int i = 0; i < c.existing; ++i)
      d.start(kApp2, static_cast<std::uint8_t>(10 + i), GprsProfile("apn" + std::to_string(i)));
    // For -3 the ids 10 and 11 come from kApp2 and 12 from kApp1; none equals the id 1 used by the
    // start under test, which would be refused for another reason.
    for (int i = 0; i < -c.existing; ++i)
      d.start(i < 2 ? kApp2 : kApp1, static_cast<std::uint8_t>(10 + i), GprsProfile("internet"));
    d.start(kApp1, 1, c.profile, c.profiles);
    EXPECT_EQ(d.err(kApp1, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, DCM_CAUSE_SELECT, c.cause}));
    EXPECT_EQ(d.count(kApp2, MAPI_DCM_START_TRANSACTION_ERR), 0u) << "the others keep their transactions";
  }
}

TEST(DcmTransactions, AnAlreadyKnownApplicationAndUnknownOnesAreAnsweredWithBadParameters) {
  Dcm d;
  d.gprs(DCM_GPRS_AVAILABLE);
  d.start(kApp1, 1, GprsProfile("internet"));
  // The access point differs, so a new context would be possible; the refusal comes from process
  // and id being in use already.
  d.start(kApp1, 1, GprsProfile("other"));
  EXPECT_EQ(d.err(kApp1, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS}));
  // Stops, answers and counters for applications the manager does not know, at the controller
  // and at a transaction instance: answered, never a restart.
  d.to_dcm(kApp2, MAPI_DCM_STOP_TRANSACTION_REQ, {9, 0, 0, 0});
  // Each request in this test uses its own id (9, 8, 7, 6). As err() reads the latest error, the
  // id proves that it belongs to the request just sent and is not an earlier one.
  EXPECT_EQ(d.err(kApp2, MAPI_DCM_STOP_TRANSACTION_ERR), (Bytes{9, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS}));
  // answer() serves here to address instance 1 directly, with an application as the sender.
  d.answer(kApp2, 1, MAPI_DCM_STOP_TRANSACTION_REQ, {8, 0, 0, 0});
  EXPECT_EQ(d.err(kApp2, MAPI_DCM_STOP_TRANSACTION_ERR), (Bytes{8, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS}));
  d.to_dcm(kApp2, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, {7, 0, 0, 0});
  // An unexpected response is answered with the stop's error type; it has none of its own here.
  EXPECT_EQ(d.err(kApp2, MAPI_DCM_STOP_TRANSACTION_ERR), (Bytes{7, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS}));
  d.to_dcm(kApp2, MAPI_DCM_READ_COUNTER_REQ, {6, 0, 0, 0});
  const power_rig::Received* rc = d.rig.last_to(kApp2, MAPI_DCM_READ_COUNTER_CNF);
  ASSERT_NE(rc, nullptr) << "the counters are answered to their requester";
  // Eight zero octets of counters, then the application id: this reply carries the id behind the
  // counters, not in front.
  EXPECT_EQ(power_rig::body(rc, 9), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 6}));
  // A message too short to name an application.
  d.to_dcm(kApp2, MAPI_DCM_START_TRANSACTION_REQ, {1});
  // The single octet sent is still echoed as the application id.
  EXPECT_EQ(d.err(kApp2, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, DCM_CAUSE_SELECT, DCM_CAUSE_BAD_PARAMETERS}));
  EXPECT_EQ(d.rig.blocking, 0u);
}

TEST(DcmTransactions, StopAllWithoutCircuitSwitchedCallIsConfirmedAtOnceToTheRequester) {
  Dcm d;
  d.gprs(DCM_GPRS_AVAILABLE);
  d.start(kApp1, 1, GprsProfile("internet"));
  // kApp1's activation is still unanswered at this point, and that does not delay the
  // confirmation.
  d.to_dcm(kApp2, MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ, {});
  EXPECT_EQ(d.count(kApp2, MAPI_DCM_STOP_ALL_TRANSACTIONS_CNF), 1u);
  // The confirmation follows the sender of the request; the MMI process did not ask and hears
  // nothing.
  EXPECT_EQ(d.count(PROCESS_MMI, MAPI_DCM_STOP_ALL_TRANSACTIONS_CNF), 0u);
}

TEST(DcmGprs, DetachedStartAsksTheClassChangeFirst) {
  // 2 lets the start go on, 0 refuses it.
  for (const std::uint8_t answer : {std::uint8_t{2}, std::uint8_t{0}}) {
    SCOPED_TRACE(int(answer));
    Dcm d;
    d.gprs(1);  // available, not attached
    d.start(kApp1, 1, GprsProfile("internet"));
    const power_rig::Received* sw = d.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(power_rig::body(sw, kAppi + 2), (Bytes{0, 0, 0, 0, 2, 1}));
    EXPECT_EQ(sw->from, PROCESS_DCM);
    EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 0u);
    // The class change is answered to the controller, unlike the call supervisors' answers, which
    // go to an instance.
    d.rig.send(PROCESS_SPN, PROCESS_DCM, APPI_NET_GPRS_SWITCH_CLASS_CNF, Appi({answer, 0, 0, 0}));
    d.run();
    if (answer == 2) {
      EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 1u);
    } else {
      EXPECT_EQ(d.err(kApp1, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, DCM_CAUSE_SELECT, DCM_CAUSE_REFUSED}));
      EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 0u);
    }
  }
}

// The network supervisor's error for the attach (a cell without GPRS, no room behind a pending
// change, no answer in the change's time) ends the start as a refused class change does: the
// application gets its error, nothing is activated, and a later start asks again.
TEST(DcmGprs, TheSupervisorsErrorForTheAttachEndsTheStart) {
  Dcm d;
  d.gprs(1);  // available, not attached
  d.start(kApp1, 1, GprsProfile("internet"));
  ASSERT_NE(d.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr);
  d.rig.send(PROCESS_SPN, PROCESS_DCM, APPI_NET_GPRS_SWITCH_CLASS_ERR, Appi({16, 50, 0, 0}));
  d.run();
  // The supervisor's 16 and 50 are not passed on: the application sees the manager's own selector
  // and refusal. An activation error, by contrast, is forwarded with its cause.
  EXPECT_EQ(d.err(kApp1, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, DCM_CAUSE_SELECT, DCM_CAUSE_REFUSED}));
  EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 0u);
  // Without this clear, the check at the end would find the first request again and pass even if
  // no second one was sent.
  d.rig.clear();
  d.start(kApp1, 1, GprsProfile("internet"));
  EXPECT_NE(d.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr) << "the transaction was freed";
}

TEST(DcmGprs, NetworkEndsTheContextAndTheApplicationAnswers) {
  Dcm d;
  d.gprs(DCM_GPRS_AVAILABLE);
  d.start(kApp1, 1, GprsProfile("internet"));
  d.answer(PROCESS_SPG, 1, APPI_GCALL_PDP_ACTIVATE_CNF, ActivateCnf(6, {10, 0, 0, 9}));
  // The order is NSAPI, cause, selector, whereas the application is told selector first: {6, 36,
  // 73} arrives as {1, 73, 36}.
  d.answer(PROCESS_SPG, 1, APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND, Appi({6, 36, 73, 0}));
  EXPECT_EQ(d.err(kApp1, MAPI_DCM_ASYNC_STOP_TRANSACTION_IND), (Bytes{1, 73, 36}));
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_STOP_COUNTER_IND), 1u);
  // The application's response ends the transaction. Its id is reused right after, and a start
  // under an id still known is refused.
  d.to_dcm(kApp1, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, {1, 0, 0, 0});
  // Over: the application can start again on a new transaction.
  d.start(kApp1, 1, GprsProfile("internet"));
  EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ), 2u);
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_START_TRANSACTION_ERR), 0u);
}

TEST(DcmGprs, RefusedActivationReachesEveryApplicationWithTheSupervisorsCause) {
  Dcm d;
  d.gprs(DCM_GPRS_AVAILABLE);
  d.start(kApp1, 1, GprsProfile("internet"));
  d.start(kApp2, 1, GprsProfile("internet"));
  // Here the selector comes before the cause, the reverse of the network's deactivation
  // indication, and both reach the applications in the same order.
  d.answer(PROCESS_SPG, 1, APPI_GCALL_PDP_ACTIVATE_ERR, Appi({73, 33, 0, 0}));
  for (std::uint8_t app : {kApp1, kApp2}) EXPECT_EQ(d.err(app, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, 73, 33}));
}

TEST(DcmCsd, LowLayerCompatibilityOnlyForTheModemBearer) {
  struct Case {
    const char* what;
    Bytes bc;  // the bearer-capability list's first octets
    Bytes llc;
  };
  // The octet numbers in the names are indices into bc, counted from 0: bc[5] = 0xA1, bc[7] =
  // 0x89, bc[11] = 0xA0. The second case changes bc[11] alone, which is enough to lose the list.
  const Case cases[] = {
      {"octets 5, 7, 11 = 0xA1, 0x89, 0xA0",
       {0, 0, 7, 0xA2, 0x88, 0xA1, 0x20, 0x89, 0x61, 0x00, 0x00, 0xA0},
       {0x88, 0x90, 0x21, 0x48, 0x40, 0xBB}},
      {"octet 11 differs", {0, 0, 7, 0xA2, 0x88, 0xA1, 0x20, 0x89, 0x61, 0x00, 0x00, 0xA1}, {}},
      {"an empty list", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dcm d;
    d.registered();
    d.start(kApp1, 1, CsdProfile(c.bc));
    const power_rig::Received* r = d.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ);
    ASSERT_NE(r, nullptr);
    t_spc_AppiMoSetupReq q{};
    ASSERT_GE(r->full.size(), kAppi + sizeof q);
    // The set-up struct has no headers of its own, so it is copied from behind the application
    // header.
    std::memcpy(&q, &r->full[kAppi], sizeof q);
    EXPECT_EQ(q.v_RestrictionCmd, 3);
    EXPECT_EQ(q.v_CugIndex, 0xFFFF);
    EXPECT_EQ(q.v_ALSLineId, 255);
    EXPECT_STREQ(q.s_CalledNumber.a_PhoneNumber, "0123456789");
    // Compares as many octets as the length field states; for the cases without a list this
    // requires a length of 0.
    EXPECT_EQ(Bytes(q.s_LlcList.a_Llc1Contents, q.s_LlcList.a_Llc1Contents + q.s_LlcList.v_Llc1Length), c.llc);
  }
}

// The registration indication's state decides (3GPP: "registered" only), whatever its MCC.
TEST(DcmCsd, OnlyARegisteredStateMakesTheBearerAvailable) {
  struct Case {
    std::uint8_t state;
    bool dialled;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(int(c.state));
    Dcm d;
    d.registered(c.state);
    d.start(kApp1, 1, CsdProfile({}));
    EXPECT_EQ(d.count(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ), c.dialled ? 1u : 0u);
    // Checked beside the dial count so that a start is either dialled or refused, never both and
    // never silently dropped.
    EXPECT_EQ(d.count(kApp1, MAPI_DCM_START_TRANSACTION_ERR), c.dialled ? 0u : 1u);
    if (!c.dialled) {
      EXPECT_EQ(d.err(kApp1, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, DCM_CAUSE_SELECT, DCM_CAUSE_REFUSED}));
    }
  }
}

TEST(DcmCsd, SetupErrorEndsTheStartWithItsCause) {
  Dcm d;
  d.registered();
  d.start(kApp1, 1, CsdProfile({}));
  // Selector 16 and cause 17 reach the application unchanged behind its id.
  d.answer(PROCESS_SPC, 1, APPI_CALL_MO_SETUP_ERR, Appi({16, 17, 0, 0}));
  EXPECT_EQ(d.err(kApp1, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{1, 16, 17}));
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_STOP_COUNTER_IND), 0u) << "no call was connected";
}

}  // namespace

namespace {

// The handset's own IP stack over the context: the activation names the IP stack as the N-PDUs'
// user, the confirmed context's NSAPI and address become the stack's GPRS interface (MTU 1,500)
// and the start is confirmed once that link is up; the stop takes the link down before the
// context goes.
TEST(DcmGprs, StackModeZeroBringsTheIpStackUpOverTheContext) {
  Dcm d;
  d.gprs(DCM_GPRS_AVAILABLE);
  d.start(kApp1, 1, GprsProfile("internet", DCM_STACK_IP));
  EXPECT_EQ(ActivateReq(d.rig.last_to(PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ)).v_Process, PROCESS_PPP);
  d.answer(PROCESS_SPG, 1, APPI_GCALL_PDP_ACTIVATE_CNF, ActivateCnf(5, {10, 0, 0, 7}));
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_START_COUNTER_IND), 1u);
  const power_rig::Received* cnf = d.rig.last_to(kApp1, MAPI_DCM_START_TRANSACTION_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(power_rig::body(cnf, 3), (Bytes{1, 0, DCM_STACK_IP}));
  const TIPInterface* itf = enip_iph_find_IF(0x0A000007);
  ASSERT_NE(itf, nullptr) << "the context's address is the interface's";
  EXPECT_EQ(itf->itsDriverInfo.itsMTU, 1500u);
  EXPECT_EQ(itf->itsDriverInfo.its_nsapi, 5u);
  t_enip_SndcpStats st{};
  EXPECT_TRUE(enip_sndcp_stats(5, &st));
  // The neighbouring NSAPI has no entry, so the lookup above succeeded for this context and not
  // for any number given.
  EXPECT_FALSE(enip_sndcp_stats(6, &st));
  EXPECT_EQ(d.count(PROCESS_SPG, APPI_GCALL_PDP_DEACTIVATE_REQ), 0u);

  d.to_dcm(kApp1, MAPI_DCM_STOP_TRANSACTION_REQ, {1, 0, 0, 0});
  // Checked before the network has confirmed the deactivation: the interface does not wait for it.
  EXPECT_EQ(enip_iph_find_IF(0x0A000007), nullptr) << "the link is down";
  EXPECT_FALSE(enip_sndcp_stats(5, &st));
  ASSERT_NE(d.rig.last_to(PROCESS_SPG, APPI_GCALL_PDP_DEACTIVATE_REQ), nullptr) << "nobody left on the context";
  d.answer(PROCESS_SPG, 1, APPI_GCALL_PDP_DEACTIVATE_CNF, Appi({5, 0, 0, 0}));
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_STOP_TRANSACTION_CNF), 1u);
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_START_TRANSACTION_ERR), 0u);
  EXPECT_EQ(d.rig.blocking, 0u);
}

// The stack has two driver slots: a third context's link cannot come up, which ends that start
// with the stack's cause once its context is gone; the first two stay up.
TEST(DcmGprs, ALinkThatCannotComeUpEndsTheStart) {
  Dcm d;
  d.gprs(DCM_GPRS_AVAILABLE);
  const char* apns[] = {"internet", "wap", "mms"};
  for (std::uint8_t k = 0; k < 2; ++k) {
    d.start(k == 0 ? kApp1 : kApp2, 1, GprsProfile(apns[k], DCM_STACK_IP));
    d.answer(PROCESS_SPG, static_cast<std::uint8_t>(k + 1), APPI_GCALL_PDP_ACTIVATE_CNF,
             ActivateCnf(static_cast<std::uint8_t>(5 + k), {10, 0, 0, static_cast<std::uint8_t>(7 + k)}));
  }
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_START_TRANSACTION_CNF), 1u);
  EXPECT_EQ(d.count(kApp2, MAPI_DCM_START_TRANSACTION_CNF), 1u);
  d.start(kApp1, 2, GprsProfile(apns[2], DCM_STACK_IP));
  d.answer(PROCESS_SPG, 3, APPI_GCALL_PDP_ACTIVATE_CNF, ActivateCnf(7, {10, 0, 0, 9}));
  // Still the confirmation from the loop; the third start got none although the network granted
  // its context.
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_START_TRANSACTION_CNF), 1u);
  ASSERT_NE(d.rig.last_to(PROCESS_SPG, APPI_GCALL_PDP_DEACTIVATE_REQ), nullptr) << "nobody left on the context";
  EXPECT_EQ(d.count(kApp1, MAPI_DCM_START_TRANSACTION_ERR), 0u) << "answered once the context is gone";
  d.answer(PROCESS_SPG, 3, APPI_GCALL_PDP_DEACTIVATE_CNF, Appi({7, 0, 0, 0}));
  // The id 2 shows that the error belongs to the third start and not to kApp1's first transaction,
  // which stays up.
  EXPECT_EQ(d.err(kApp1, MAPI_DCM_START_TRANSACTION_ERR), (Bytes{2, DCM_CAUSE_SELECT_IP, 3}));
  EXPECT_NE(enip_iph_find_IF(0x0A000007), nullptr);
  EXPECT_NE(enip_iph_find_IF(0x0A000008), nullptr);
  EXPECT_EQ(d.rig.blocking, 0u);
}

}  // namespace
