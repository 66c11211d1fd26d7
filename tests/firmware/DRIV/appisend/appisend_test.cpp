// The drivers' send to the applications: the router's send from the program's start (a clock
// confirmation reaches its requester and, as an indication, the other applications registered for
// it), a scratch send getting every argument, and the receiver alone with nothing installed.
#include <gtest/gtest.h>

#include "appisend.h"
#include "rap.h"
#include "router_app.h"
#include "rtkconf.h"

namespace {

constexpr std::uint8_t kClk = 33;
constexpr t_OperationType kClkSetupCnf = 0x2101, kClkSetupInd = 0x2103;

TEST(AppiSend, TheRouterIsInstalledFromTheProgramsStart) {
  u8 sent = 0;
  router_app::run(
      [&] { sent = aps_SendAppiMessage(kClk, 0, PROCESS_MMI, 0, kClkSetupCnf, router_app::appi_message({4})); });
  EXPECT_EQ(sent, 2) << "the requester and the other application the router's table names";
  EXPECT_EQ(router_app::take(PROCESS_MMI, kClkSetupCnf).bytes.at(12), 4);
  EXPECT_EQ(router_app::take(PROCESS_SMO, kClkSetupInd).bytes.at(12), 4);
  EXPECT_TRUE(router_app::pending().empty());
}

struct ScratchCall {
  int calls;
  u8 tx, tx_instance, rx, rx_instance;
  t_OperationType op;
  t_MsgHeader* message;
};
ScratchCall g_scratch;
u8 Scratch(u8 vp_Tx, u8 vp_TxInstance, u8 vp_Rx, u8 vp_RxInstance, t_OperationType vp_Op, t_MsgHeader* pp_Message) {
  g_scratch = {g_scratch.calls + 1, vp_Tx, vp_TxInstance, vp_Rx, vp_RxInstance, vp_Op, pp_Message};
  RtkReleaseMemory(pp_Message);
  return 7;
}

TEST(AppiSend, AnInstalledSendGetsEveryArgumentAndGivesItsResult) {
  g_scratch = {};
  router_app::run([&] {
    aps_InstallSend(Scratch);  // the rig's start installed the router's again
    t_MsgHeader* m = router_app::appi_message({1, 2});
    EXPECT_EQ(aps_SendAppiMessage(kClk, 1, PROCESS_MMI, 2, kClkSetupCnf, m), 7);
    EXPECT_EQ(g_scratch.calls, 1);
    EXPECT_EQ(g_scratch.tx, kClk);
    EXPECT_EQ(g_scratch.tx_instance, 1);
    EXPECT_EQ(g_scratch.rx, PROCESS_MMI);
    EXPECT_EQ(g_scratch.rx_instance, 2);
    EXPECT_EQ(g_scratch.op, kClkSetupCnf);
    EXPECT_EQ(g_scratch.message, m);
    // No message: nothing is sent, not even through the send.
    EXPECT_EQ(aps_SendAppiMessage(kClk, 0, PROCESS_MMI, 0, kClkSetupCnf, nullptr), 0);
    EXPECT_EQ(g_scratch.calls, 1);
  });
  aps_InstallSend(rap1_1SendAppiMessage);
  EXPECT_TRUE(router_app::pending().empty());
}

TEST(AppiSend, WithNothingInstalledTheReceiverAloneGetsTheMessage) {
  u8 sent = 0;
  router_app::run([&] {
    aps_InstallSend(nullptr);  // the rig's start installed the router's
    sent = aps_SendAppiMessage(kClk, 0, PROCESS_MMI, 0, kClkSetupCnf, router_app::appi_message({9}));
  });
  aps_InstallSend(rap1_1SendAppiMessage);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(router_app::take(PROCESS_MMI, kClkSetupCnf).bytes.at(12), 9);
  EXPECT_TRUE(router_app::pending().empty()) << "no copy as an indication";
}

}  // namespace
