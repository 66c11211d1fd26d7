// The application-interface router on its start table: point-to-point
// requests and answers, broadcast and chained indications, confirmations also
// broadcast as indications without a second copy to the requester, and
// registration in each mode. The router test application records what every
// application receives; expected receivers are the router table's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rap.h"
#include "router_app.h"
#include "rtkconf.h"
#include "upvi.h"

namespace {

using router_app::Received;

// Operation types of the router's table.
constexpr t_OperationType kNetRegistrationReq = 0x2C08;
constexpr t_OperationType kNetRegistrationCnf = 0x2C09;
// The two low bits tell the kind of message throughout this file: 0 a request (0x2C08), 1 a
// confirmation (0x2C09), 2 an error (0x2C0A), 3 an indication (0x2C0B). A confirmation's broadcast
// twin is therefore its own code plus 2, as here and with 0x2101 and 0x2103 below.
constexpr t_OperationType kNetRegistrationInd = 0x2C0B;
constexpr t_OperationType kClkSetupCnf = 0x2101;
constexpr t_OperationType kClkSetupInd = 0x2103;
constexpr t_OperationType kSmsReceiveInd = 0x2723;
constexpr t_OperationType kPapReadLanguageInd = 0x2933;
constexpr t_OperationType kEdpKeyInfoInd = 0x3753;
constexpr t_OperationType kEdpKeyPressedInd = 0x375B;
constexpr t_OperationType kCallDisconnectInd = 0x2D3B;
constexpr t_OperationType kSimCardInInd = 0x220B;

// One expected message. Its operation type can differ from the one sent, because a confirmation
// reaches the other applications as an indication.
struct Delivery {
  std::uint8_t process;
  t_OperationType op;
};

// One send and its whole outcome. The number of deliveries is also the return value expected from
// the send, so an empty list means both that 0 is returned and that the block is released.
struct SendCase {
  const char* what;
  std::uint8_t tx;
  std::uint8_t rx;
  t_OperationType op;
  std::vector<Delivery> deliveries;  // every message handed to the kernel
};

// The block is free again: the router gave it back to its pool.
bool Freed(const void* p) { return Rtk_ClusterOf(p)->v_Linkcounter == 0; }

// Takes every expected message out of the record and then requires the record to be empty, so a
// missing receiver, a surplus one and a wrong count each show up separately.
void ExpectDeliveries(const SendCase& c, const std::vector<std::uint8_t>& body, u8 sent) {
  EXPECT_EQ(sent, c.deliveries.size()) << "messages handed to the kernel";
  for (const Delivery& d : c.deliveries) {
    const Received r = router_app::take(d.process, d.op);
    // The header has to be complete before octet 8 is read and before the body's start is computed
    // from its size.
    if (r.bytes.size() < UPV_APPI_HEADER_SIZE) continue;
    EXPECT_EQ(r.transmitter, Rtk_Identity(0, c.tx)) << int(d.process);
    // The transmitter stays the original sender, while the receiver must be the process that got
    // this copy, not the one named in the send: a confirmation addressed to MMI arrives at WNET
    // with WNET as receiver.
    EXPECT_EQ(r.receiver, Rtk_Identity(0, d.process));
    EXPECT_EQ(r.bytes[8], 0) << "broadcast flag left as built";
    EXPECT_EQ(std::vector<std::uint8_t>(r.bytes.begin() + UPV_APPI_HEADER_SIZE, r.bytes.end()), body)
        << "process " << int(d.process) << " got the sender's body";
  }
  EXPECT_TRUE(router_app::pending().empty()) << "nobody else received anything";
}

TEST(RapSend, RoutesEachKindAsTheTableSays) {
  const std::vector<SendCase> cases = {
      {"registration confirmation to MMI: MMI the confirmation, the others the indication",
       PROCESS_SPN,
       PROCESS_MMI,
       kNetRegistrationCnf,
       {{PROCESS_MMI, kNetRegistrationCnf},
        {PROCESS_WNET, kNetRegistrationInd},
        {PROCESS_ATPCTM, kNetRegistrationInd},
        {PROCESS_DCM, kNetRegistrationInd}}},
      {"registration confirmation to a process that is no application: nobody skipped",
       PROCESS_SPN,
       PROCESS_SPN,
       kNetRegistrationCnf,
       {{PROCESS_SPN, kNetRegistrationCnf},
        {PROCESS_MMI, kNetRegistrationInd},
        {PROCESS_WNET, kNetRegistrationInd},
        {PROCESS_ATPCTM, kNetRegistrationInd},
        {PROCESS_DCM, kNetRegistrationInd}}},
      {"clock set-up confirmation to the AT customisation process",
       PROCESS_CLK,
       PROCESS_ATPCTM,
       kClkSetupCnf,
       {{PROCESS_ATPCTM, kClkSetupCnf}, {PROCESS_SMO, kClkSetupInd}, {PROCESS_MMI, kClkSetupInd}}},
      {"SIM card in: five applications",
       PROCESS_ACC,
       PROCESS_MMI,
       kSimCardInInd,
       {{PROCESS_ATPCTM, kSimCardInInd},
        {PROCESS_SMO, kSimCardInInd},
        {PROCESS_MMI, kSimCardInInd},
        {PROCESS_SMPB, kSimCardInInd},
        {PROCESS_IRMC, kSimCardInInd}}},
      {"an indication nobody registered for is freed", PROCESS_SPP, PROCESS_MMI, kPapReadLanguageInd, {}},
      {"a request to a supervisor goes to it unchanged",
       PROCESS_MMI,
       PROCESS_SPN,
       kNetRegistrationReq,
       {{PROCESS_SPN, kNetRegistrationReq}}},
      {"an error goes to its requester only", PROCESS_SPN, PROCESS_DCM, 0x2C0A, {{PROCESS_DCM, 0x2C0A}}},
      {"an indication not in the table goes to the named receiver",
       PROCESS_SPN,
       PROCESS_WNET,
       0x2C23,
       {{PROCESS_WNET, 0x2C23}}},
      {"a confirmation not broadcast goes to its requester only",
       PROCESS_SPN,
       PROCESS_MMI,
       0x2C41,
       {{PROCESS_MMI, 0x2C41}}},
  };
  // Each case runs in both priority orders. With the applications above the sender, a message is
  // received during the router's own send, before it turns to the next receiver; with the sender
  // above, the messages wait until the router is done. The result must be the same.
  for (bool above : {true, false}) {
    for (const SendCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (above ? " (applications above the sender)" : " (sender above)"));
      // These octets repeat the ones given to the message built inside the run; the two lists have
      // to be changed together.
      const std::vector<std::uint8_t> body = {0x62, 0xF2, 0x00, 0x70, 0x12, 0x34};
      u8 sent = 0;
      const void* block = nullptr;
      router_app::run({.applications_above_sender = above}, [&] {
        t_MsgHeader* m = router_app::appi_message({0x62, 0xF2, 0x00, 0x70, 0x12, 0x34});
        block = m;
        sent = rap1_1SendAppiMessage(c.tx, 0, c.rx, 0, c.op, m);
        // Only an undelivered message can be checked here, since a delivered block belongs to its
        // receiver. The check comes straight after the send, before another allocation could take
        // the block again.
        if (c.deliveries.empty()) {
          EXPECT_TRUE(Freed(block)) << "the router released the message";
        }
      });
      ExpectDeliveries(c, body, sent);
    }
  }
}

TEST(RapSend, EveryReceiverHasABlockOfItsOwn) {
  std::vector<Received> got;
  router_app::run([&] {
    rap1_1SendAppiMessage(PROCESS_SPN, 0, PROCESS_MMI, 0, kNetRegistrationCnf, router_app::appi_message({1, 2, 3}));
  });
  for (std::uint8_t p : {PROCESS_WNET, PROCESS_ATPCTM, PROCESS_DCM})
    got.push_back(router_app::take(p, kNetRegistrationInd));
  got.push_back(router_app::take(PROCESS_MMI, kNetRegistrationCnf));
  // Compares every pair once: three indications and one confirmation make four blocks and six
  // comparisons.
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t j = i + 1; j < got.size(); ++j) EXPECT_NE(got[i].block, got[j].block);
}

TEST(RapSend, SuspendedApplicationsGetNoBroadcast) {
  // MAT is suspended at start: with MMI unregistered, MAT alone is left and the key is freed.
  router_app::run([&] {
    // Only MAT and MMI are in play for this key. Once MMI is unregistered and MAT is still
    // suspended, the send finds no receiver, returns 0 and frees the block.
    EXPECT_TRUE(rap1_3RegisterForMsg(PROCESS_MMI, kEdpKeyPressedInd, nullptr, 0, RAP_MODE_UNREGISTER));
    t_MsgHeader* m = router_app::appi_message({5});
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_EDP, 0, PROCESS_MMI, 0, kEdpKeyPressedInd, m), 0);
    EXPECT_TRUE(Freed(m));
  });
  // Suspending MMI takes it out of broadcasts, not out of point-to-point answers.
  router_app::run([&] {
    // Suspending and resuming act on the application as a whole, so the operation type is passed
    // as 0. The registrations themselves survive: after the resume below, MMI gets the SMS
    // indication again without registering anew, and the count goes from 1 to 2.
    EXPECT_TRUE(rap1_3RegisterForMsg(PROCESS_MMI, 0, nullptr, 0, RAP_MODE_SUSPEND));
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_SPM, 0, PROCESS_MMI, 0, kSmsReceiveInd, router_app::appi_message({7})), 1);
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_SPN, 0, PROCESS_MMI, 0, 0x2C41, router_app::appi_message({8})), 1);
    EXPECT_TRUE(rap1_3RegisterForMsg(PROCESS_MMI, 0, nullptr, 0, RAP_MODE_RESUME));
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_SPM, 0, PROCESS_MMI, 0, kSmsReceiveInd, router_app::appi_message({9})), 2);
  });
  // Octet 12 is the first of the body, right behind the header. The values 7, 8 and 9 tell the
  // sends apart: ATPCTM gets 7 and 9 in that order, whereas MMI gets 9 but never 7, which was
  // broadcast while it was suspended.
  EXPECT_EQ(router_app::take(PROCESS_ATPCTM, kSmsReceiveInd).bytes.at(12), 7);
  EXPECT_EQ(router_app::take(PROCESS_MMI, 0x2C41).bytes.at(12), 8);
  EXPECT_EQ(router_app::take(PROCESS_ATPCTM, kSmsReceiveInd).bytes.at(12), 9);
  EXPECT_EQ(router_app::take(PROCESS_MMI, kSmsReceiveInd).bytes.at(12), 9);
}

TEST(RapChain, KeyInfoGoesToTheFirstActiveApplicationAndOn) {
  // MAT suspended: MMI gets the key and is the last one interested.
  router_app::run({.pass_on = {PROCESS_MMI, PROCESS_MAT}}, [&] {
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_EDP, 0, PROCESS_MMI, 0, kEdpKeyInfoInd, router_app::appi_message({1})), 1);
  });
  EXPECT_EQ(router_app::take(PROCESS_MMI, kEdpKeyInfoInd).next, 0);
  // MAT resumed: it comes first in the table; its pass-on hands the same block to MMI.
  router_app::run({.pass_on = {PROCESS_MMI, PROCESS_MAT}}, [&] {
    EXPECT_TRUE(rap1_3RegisterForMsg(PROCESS_MAT, 0, nullptr, 0, RAP_MODE_RESUME));
    // The router counts only its own hand-over, so the result is 1 although two applications see
    // the key: the second gets it from MAT's pass-on, not from this send.
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_EDP, 0, PROCESS_MMI, 0, kEdpKeyInfoInd, router_app::appi_message({2})), 1);
  });
  const Received mat = router_app::take(PROCESS_MAT, kEdpKeyInfoInd);
  const Received mmi = router_app::take(PROCESS_MMI, kEdpKeyInfoInd);
  EXPECT_EQ(mat.next, 1);
  EXPECT_EQ(mmi.next, 0);
  EXPECT_EQ(mat.block, mmi.block) << "the same message passed on";
  EXPECT_EQ(mmi.transmitter, Rtk_Identity(0, PROCESS_EDP)) << "the transmitter kept";
  EXPECT_EQ(mmi.bytes.at(12), 2);
}

// Three refusals, each with its own code: an indication missing from the table, a message that is
// no indication, and a listed indication that is broadcast and not chained.
TEST(RapChain, PassOnOfAnythingButAChainedIndicationIsRefused) {
  struct Case {
    t_OperationType op;
    std::uint32_t code;
    // The operation type in the upper half and the passing process in the lower.
    std::uint32_t word;
  };
  // The index of the key-pressed row in the sorted table is the router's own: only the code is checked.
  const std::vector<Case> cases = {
      {0x2C23, RAP_ERR_NEXT_NOT_LISTED, 0x2C230000u | PROCESS_MMI},
      {0x2C09, RAP_ERR_NEXT_NOT_IND, 0x2C090000u | PROCESS_MMI},
  };
  for (const Case& c : cases) {
    router_app::run([&] {
      t_MsgHeader* m = router_app::appi_message({1});
      EXPECT_EQ(rap1_2SendAppiMessageToNextProcess(PROCESS_MMI, c.op, m), 0);
      // A refused pass-on returns 0 and leaves the block with the caller, who has to release it.
      RtkReleaseMemory(m);
    });
    EXPECT_EQ(router_app::reports(), (std::vector<std::uint32_t>{c.code, c.word})) << std::hex << c.op;
  }
  router_app::run([&] {
    t_MsgHeader* m = router_app::appi_message({1});
    EXPECT_EQ(rap1_2SendAppiMessageToNextProcess(PROCESS_MMI, kEdpKeyPressedInd, m), 0);
    RtkReleaseMemory(m);
  });
  const std::vector<std::uint32_t> r = router_app::reports();
  // Stops the test here if the report is not a code and one word, because both are indexed next.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], RAP_ERR_NEXT_NOT_CHAINED);
  EXPECT_LT(r[1], RAP_NB_BROADCASTED_MESSAGES) << "then the row index";
}

TEST(RapRegister, ModesChangeTheMasks) {
  router_app::run([&] {
    // Mode 1: WCTR joins the registration indication.
    EXPECT_TRUE(rap1_3RegisterForMsg(PROCESS_WCTR, kNetRegistrationInd, nullptr, 0, RAP_MODE_REGISTER));
    // The four applications of the start table (MMI, WNET, ATPCTM and DCM) and now WCTR make five.
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_SPN, 0, PROCESS_MMI, 0, kNetRegistrationInd, router_app::appi_message({1})),
              5);
    // Mode 2: STK leaves call disconnection and joins language reading.
    const t_Reg_desc list[] = {{kCallDisconnectInd, 0}, {kPapReadLanguageInd, 1}};
    // In list mode each element carries its own operation type, with 0 to leave and 1 to join, so
    // the operation type argument is passed as 0.
    EXPECT_TRUE(rap1_3RegisterForMsg(PROCESS_STK, 0, list, 2, RAP_MODE_LIST));
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_SPC, 0, PROCESS_MMI, 0, kCallDisconnectInd, router_app::appi_message({2})),
              2);
    // Nobody is registered for language reading at the start, so STK is the only receiver.
    EXPECT_EQ(rap1_1SendAppiMessage(PROCESS_SPP, 0, PROCESS_MMI, 0, kPapReadLanguageInd, router_app::appi_message({3})),
              1);
  });
  for (std::uint8_t p : {PROCESS_WCTR, PROCESS_WNET, PROCESS_ATPCTM, PROCESS_MMI, PROCESS_DCM})
    router_app::take(p, kNetRegistrationInd);
  router_app::take(PROCESS_MMI, kCallDisconnectInd);
  router_app::take(PROCESS_ATPCTM, kCallDisconnectInd);
  router_app::take(PROCESS_STK, kPapReadLanguageInd);
}

TEST(RapRegister, FaultsAreReportedAndChangeNothingForTheFaultyElement) {
  struct Case {
    const char* what;
    std::uint8_t tx;
    std::uint8_t mode;
    std::vector<t_Reg_desc> list;  // the element for modes 0 and 1
    // The error code, then a word with the operation type in its upper half for the faults tied to
    // one. For a bad list element the lower half is its index from 0: 0x2C090002 is the third
    // element, 0x2C09.
    std::vector<std::uint32_t> reports;
  };
  const std::vector<Case> cases = {
      {"a confirmation is no indication",
       PROCESS_MMI,
       RAP_MODE_REGISTER,
       {{kNetRegistrationCnf, 1}},
       {RAP_ERR_REG_NOT_IND, 0x2C090000u}},
      {"the spare rows' code is no indication",
       PROCESS_MMI,
       RAP_MODE_REGISTER,
       {{0x0001, 1}},
       {RAP_ERR_REG_NOT_IND, 0x00010000u}},
      {"an indication not in the table",
       PROCESS_MMI,
       RAP_MODE_REGISTER,
       {{0x2C23, 1}},
       {RAP_ERR_REG_NOT_LISTED, 0x2C230000u}},
      {"a process that is no application",
       PROCESS_SPN,
       RAP_MODE_REGISTER,
       {{kPapReadLanguageInd, 1}},
       {RAP_ERR_REG_NOT_APPLI, 0x29330000u | PROCESS_SPN}},
      {"an unknown mode", PROCESS_MMI, 7, {{kPapReadLanguageInd, 1}}, {RAP_ERR_REG_MODE, 0xCF000007u}},
      {"a list whose third element is a confirmation keeps the first two",
       PROCESS_MMI,
       RAP_MODE_LIST,
       {{kPapReadLanguageInd, 1}, {kSmsReceiveInd, 0}, {kNetRegistrationCnf, 1}},
       {RAP_ERR_REG_NOT_IND, 0x2C090002u}},
      {"a registration value other than 0 and 1",
       PROCESS_MMI,
       RAP_MODE_LIST,
       {{kPapReadLanguageInd, 2}},
       {RAP_ERR_REG_VALUE, 0xCF010302u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router_app::run([&] {
      const bool ok = c.mode == RAP_MODE_LIST
                          ? rap1_3RegisterForMsg(c.tx, 0, c.list.data(), static_cast<u8>(c.list.size()), c.mode)
                          : rap1_3RegisterForMsg(c.tx, c.list[0].v_OpType, nullptr, 0, c.mode);
      EXPECT_FALSE(ok);
      // What the registrations are now: language reading and SMS reception.
      rap1_1SendAppiMessage(PROCESS_SPP, 0, PROCESS_MMI, 0, kPapReadLanguageInd, router_app::appi_message({1}));
      rap1_1SendAppiMessage(PROCESS_SPM, 0, PROCESS_MMI, 0, kSmsReceiveInd, router_app::appi_message({2}));
    });
    EXPECT_EQ(router_app::reports(), c.reports);
    // Three elements mark the one case whose first elements take effect before the fault: MMI has
    // then joined language reading and left SMS reception. In the others MMI keeps its start
    // registrations and gets the SMS alone. A new case with three elements has to behave like the
    // first, or this test of the size no longer fits.
    const bool list_applied = c.list.size() == 3;
    if (list_applied) router_app::take(PROCESS_MMI, kPapReadLanguageInd);
    if (!list_applied) router_app::take(PROCESS_MMI, kSmsReceiveInd);
    router_app::take(PROCESS_ATPCTM, kSmsReceiveInd);
  }
}

}  // namespace
