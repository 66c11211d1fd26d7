// The data service manager in the whole handset (process 29 in task 11 as the start-up makes it),
// call control's router and the radio link protocol played by the test (both recorded): a
// non-transparent call opens with the link's answers of a peer agreeing to everything.
#include <gtest/gtest.h>

#include <vector>

#include "dsm.h"
#include "l23rlp.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

TEST(DsmHandset, ANonTransparentCallOpensAndClosesAgainstARecordedLink) {
  power_rig::Rig rig;
  rig.settle();
  power_rig::record_process(PROCESS_CMR);
  power_rig::record_process(PROCESS_RLP);
  rig.clear();
  // TI 3; 9,600 bit/s, 8N1, non-transparent (GSM 04.08 10.5.4.5).
  rig.send(PROCESS_CMR, PROCESS_DSM, DSM_OPEN_REQ, {3, 9, 1, 7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0});
  rig.run_for(board::from_ms(50));
  rig.send(PROCESS_RLP, PROCESS_DSM, RLP_OPEN_CNF, {});
  rig.run_for(board::from_ms(200));
  // The link answers the XID command with the parameters proposed (the defaults).
  rig.send(PROCESS_RLP, PROCESS_DSM, RLP_XID_IND, {DSM_XID_RSP, 0, 61, 61, 48, 6, 8, 0});
  rig.run_for(board::from_ms(50));
  rig.send(PROCESS_RLP, PROCESS_DSM, RLP_CONNECT_CNF, {1});
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(rig.types_to(PROCESS_RLP),
            (std::vector<u16>{RLP_OPEN_REQ, RLP_ACTIVATE_REQ, RLP_XID_REQ, RLP_CONNECT_REQ}));
  const power_rig::Received* cnf = rig.last_to(PROCESS_CMR, DSM_OPEN_CNF);
  EXPECT_EQ(power_rig::body(cnf, 2), (std::vector<u8>{3, DSM_RESULT_OK}));
  rig.clear();
  rig.send(PROCESS_CMR, PROCESS_DSM, DSM_CLOSE_REQ, {3, DSM_CLOSE_ALL});
  rig.settle();
  EXPECT_EQ(rig.types_to(PROCESS_RLP), (std::vector<u16>{RLP_CLOSE_REQ}));
  EXPECT_EQ(power_rig::body(rig.last_to(PROCESS_CMR, DSM_CLOSE_CNF), 2), (std::vector<u8>{3, DSM_RESULT_OK}));
}

}  // namespace
