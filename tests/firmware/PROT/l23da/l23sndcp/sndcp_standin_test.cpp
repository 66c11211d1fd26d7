// SNDCP's stand-in on the booted handset: session management's indications get the answer
// SNDCP gives when it has nothing to negotiate, to the session-management router, for the NSAPI
// the indication carries (behind the QoS in an activation or a modification, first in a
// deactivation).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "l23sm.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

// The body of a record (what follows the kernel header).
template <class T>
std::vector<std::uint8_t> BodyOf(const T& r) {
  std::vector<std::uint8_t> b(sizeof r - sizeof(t_MsgHeader));
  std::memcpy(b.data(), reinterpret_cast<const std::uint8_t*>(&r) + sizeof(t_MsgHeader), b.size());
  return b;
}

TEST(SndcpStandIn, AnswersEachIndicationForTheNsapiItCarries) {
  t_snsm_ActInd act{};
  act.s_Qos = {3, 3, 7, 1, 31};  // delay class 3 first: never to be read as the NSAPI
  act.v_Nsapi = 6;
  act.v_LlcSapi = 3;
  act.v_Rp = 2;
  t_snsm_ModInd mod = act;
  mod.v_Nsapi = 7;
  t_snsm_DeactInd deact{};
  deact.v_Nsapi = 8;
  struct Row {
    u16 ind, rsp;
    std::vector<std::uint8_t> body;
    u8 nsapi;
  };
  const Row rows[] = {{SNSM_ACT_IND, SNSM_ACT_RSP, BodyOf(act), 6},
                      {SNSM_MOD_IND, SNSM_MOD_RSP, BodyOf(mod), 7},
                      {SNSM_DEACT_IND, SNSM_DEACT_RSP, BodyOf(deact), 8}};
  power_rig::Rig rig;
  rig.settle();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ind);
    rig.send(PROCESS_SM, PROCESS_SN, r.ind, r.body);
    rig.settle();
    const power_rig::Received* answer = rig.last_to(PROCESS_SMR, r.rsp);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->from, PROCESS_SN);
    EXPECT_EQ(power_rig::body(answer, 1), std::vector<std::uint8_t>{r.nsapi});
  }
}

// An activation too short to reach its NSAPI is not answered.
TEST(SndcpStandIn, AShortActivationIsNotAnswered) {
  power_rig::Rig rig;
  rig.settle();
  rig.send(PROCESS_SM, PROCESS_SN, SNSM_ACT_IND, {3, 3, 7});
  rig.settle();
  EXPECT_EQ(rig.last_to(PROCESS_SMR, SNSM_ACT_RSP), nullptr);
}

}  // namespace
