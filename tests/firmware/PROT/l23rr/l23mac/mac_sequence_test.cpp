// Random sequences of what reaches the MAC from outside and from its partners (decoded network
// messages through the RLC downlink, layer 1's answers, timers running out, the RLC's and RR's
// requests and answers), from every state: the handset never restarts (a blocking report fails
// the rig), and no uplink request or control block RR wants sent gets more than one answer.
// Fixed seeds: the same sequences on every run.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "l1a_mp.h"
#include "l1a_prim.h"
#include "mac_dw_vectors.h"
#include "mac_dwproc.h"
#include "mac_rig.h"

namespace {

using mac_rig::bytes_of;
using mac_rig::kL1;
using mac_rig::kRld;
using mac_rig::kRlu;
using mac_rig::kRr;
using mac_rig::Rig;

struct Count {
  unsigned upRequests = 0, upAnswers = 0, blockRequests = 0, blockAnswers = 0;
};

void Tally(Rig& rig, Count& n) {
  for (std::uint16_t op : rig.take_all(kRlu))
    if (op == RAL_UP_TBF_ESTABLISH_CNF || op == RAL_UP_TBF_ESTABLISH_REJ) ++n.upAnswers;
  for (std::uint16_t op : rig.take_all(kRr))
    if (op == RAM_SEND_CTRL_BLOCK_CNF || op == RAM_SEND_CTRL_BLOCK_REJ) ++n.blockAnswers;
  rig.take_all(kRld);
  rig.take_all(kL1);
}

void OneStep(Rig& rig, std::mt19937& g, Count& n) {
  const std::vector<std::uint8_t> small(8, 0);
  switch (g() % 16) {
    case 0:
      rig.from_rld(RAL_PEER_DW_ASSIGN_REQ,
                   mac_dw_vectors::Pda(static_cast<int>(g() % 33) - 1, static_cast<int>(g() % 9) - 1,
                                       static_cast<u8>(g()), g() % 2, g() % 2));
      break;
    case 1:
      rig.from_rld(RAL_PEER_UP_ASSIGN_REQ, mac_dw_vectors::Pua());
      break;
    case 2:
      rig.from_rld(RAL_PEER_TIMESLOT_RECONF_REQ, mac_dw_vectors::Ptr());
      break;
    case 3:
      rig.from_rld(RAL_PEER_TBF_RELEASE_REQ, mac_dw_vectors::TbfRelease(g() % 2, g() % 2, g() % 3));
      break;
    case 4:
      rig.from_rld(RAL_PEER_PDCH_RELEASE_REQ, mac_dw_vectors::PdchRelease(static_cast<u8>(g())));
      break;
    case 5:
      rig.from_l1(g() % 2 ? MACPH_PACK_TRANSFER_CNF : MACPH_PACK_TRANSFER_REJ, small);
      break;
    case 6: {
      static const std::uint16_t kL1Answers[] = {MACPH_PACK_ALOHA_52_IND,        MACPH_PACK_UL_SINGLE_BLOCK_CNF,
                                                 MACPH_PACK_UL_SINGLE_BLOCK_REJ, MACPH_PACK_REPEAT_ALLOC_CNF,
                                                 MACPH_PACK_REPEAT_ALLOC_REJ,    MACPH_PACK_TEST_MODE_CNF};
      rig.from_l1(kL1Answers[g() % 6], small);
      break;
    }
    case 7:
      rig.run_ticks(g() % 400);  // T3168, T3172 and the access timers may run out
      break;
    case 8:
      ++n.upRequests;
      rig.from_rlu(RAL_UP_TBF_ESTABLISH_REQ,
                   bytes_of(t_mac_RalUpTbfEstablishReq{static_cast<u8>(g() % 4), 0, 1, 2, mac_dw_vectors::kTlli,
                                                       static_cast<u16>(g() % 400), 0, 0}));
      break;
    case 9:
      rig.from_rld(RAL_DW_TBF_RELEASE_REQ, bytes_of(t_mac_Release{static_cast<u8>(g() % 5)}));
      break;
    case 10:
      rig.from_rlu(RAL_UP_TBF_RELEASE_REQ, bytes_of(t_mac_Release{static_cast<u8>(g() % 6)}));
      break;
    case 11:
      if (g() % 2)
        rig.from_rlu(RAL_UP_TBF_ABORT_RSP);
      else
        rig.from_rld(RAL_DW_TBF_ABORT_RSP);
      break;
    case 12:
      ++n.blockRequests;
      rig.from_rr(RAM_SEND_CTRL_BLOCK_REQ, std::vector<std::uint8_t>(23, 0x2B));
      break;
    case 13:
      rig.from_rr(RAA_START_MAC_PROCEDURE_RSP, mac_dw_vectors::StartRsp());
      break;
    case 14:
      rig.from_rr(RAM_MAC_PROCEDURE_ALLOWED_REQ,
                  bytes_of(t_mac_RamMacProcedureAllowedReq{static_cast<u16>(g() % 2 ? 62 : 70), 0}));
      break;
    default:
      rig.from_rld(RAL_DW_TBF_CHANNEL_REQUEST_RSP);
      break;
  }
  Tally(rig, n);
}

TEST(MacSequences, RandomInputsFromEveryStateNeverRestartAndAnswerEachRequestOnce) {
  for (const t_mac_StateNumber& st : a_mac_StateNumbers) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << "state " << int(st.number) << " seed " << seed);
      Rig rig;
      rig.free_run();
      rig.in_rr([] {
        s_mac_CurrentCell = {0xFFFFFFFF, 62};
        s_mac_CellInfo.v_T3168Value = 4;
      });
      rig.set_state(st.state);
      std::mt19937 g(seed * 131 + st.number);
      Count n;
      // A state of an access holds the request that started it.
      if (st.number >= 60) n.blockRequests = 1;
      if ((st.number >= 40 && st.number <= 46) || st.number == 35) n.upRequests = 1;
      for (int step = 0; step < 60; ++step) OneStep(rig, g, n);
      EXPECT_LE(n.upAnswers, n.upRequests);
      EXPECT_LE(n.blockAnswers, n.blockRequests);
    }
  }
}

}  // namespace
