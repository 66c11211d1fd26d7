// The GPRS context supervisor's NSAPI pool and minimum-QoS check, which session management
// calls from its own task: at most seven contexts, NSAPIs 5-15 in order, and the QoS classes of
// 3GPP TS 24.008 10.5.6.5 (a lower delay, reliability or precedence class is better, a higher
// peak or mean throughput class is more; 0 subscribed; mean throughput 31 best effort).
#include <gtest/gtest.h>

#include "spvgprsi.h"

namespace {

void ClearPool() { spg1_001InitGlobalDatas(); }
t_spg_Nsapi_Context& Row(u8 nsapi) { return a_NsapiList[nsapi - SPG_FIRST_NSAPI]; }

TEST(SpgNsapi, TheEighthContextIsRefusedWithFourNsapisFree) {
  ClearPool();
  u8 first = 0;
  spg1_070AllocateNsapi(&first);
  EXPECT_EQ(first, 5);
  spg1_075DeallocateNsapi(5);                 // freed again: taken first
  Row(6).v_NsapiState = SPG_NSAPI_ACTIVATED;  // taken before: skipped
  v_Nb_PdpContextActivated = 1;
  const u8 want[] = {5, 7, 8, 9, 10, 11};
  for (u8 n : want) {
    u8 got = 0;
    spg1_070AllocateNsapi(&got);
    EXPECT_EQ(got, n);
  }
  EXPECT_EQ(v_Nb_PdpContextActivated, 7);
  u8 got = 0;
  spg1_070AllocateNsapi(&got);
  EXPECT_EQ(got, 255);  // NSAPIs 12-15 are still free
  EXPECT_EQ(v_Nb_PdpContextActivated, 7);
  for (u8 n = 12; n <= 15; ++n) EXPECT_EQ(spg1_110CheckNSapi(n), SPG_NSAPI_FREE) << int(n);
  EXPECT_EQ(spg1_110CheckNSapi(4), 0);
  EXPECT_EQ(spg1_110CheckNSapi(16), 0);
}

struct QosCase {
  const char* name;
  t_Qos min, offered;
  bool ok;
};

TEST(SpgNsapi, OfferedQosIsCheckedAgainstTheMinimum) {
  const QosCase cases[] = {
      {"all subscribed", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, true},
      {"delay class worse", {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, false},
      {"delay class better", {2, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, true},
      {"reliability class worse", {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}, false},
      {"precedence class worse", {0, 0, 0, 1, 0}, {0, 0, 0, 2, 0}, false},
      {"offered class subscribed", {0, 2, 0, 0, 0}, {0, 0, 0, 0, 0}, true},
      {"peak throughput lower", {0, 0, 5, 0, 0}, {0, 0, 4, 0, 0}, false},
      {"peak throughput higher", {0, 0, 5, 0, 0}, {0, 0, 6, 0, 0}, true},
      {"mean minimum 31 takes anything", {0, 0, 0, 0, 31}, {0, 0, 0, 0, 1}, true},
      {"mean offered 31 fails a minimum", {0, 0, 0, 0, 9}, {0, 0, 0, 0, 31}, false},
      {"mean offered below the minimum", {0, 0, 0, 0, 9}, {0, 0, 0, 0, 8}, false},
      {"mean offered at the minimum", {0, 0, 0, 0, 9}, {0, 0, 0, 0, 9}, true},
      {"mean offered subscribed", {0, 0, 0, 0, 9}, {0, 0, 0, 0, 0}, true},
  };
  for (const QosCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPool();
    Row(5).s_QosMin = c.min;
    EXPECT_EQ(spg1_120CheckQos(&c.offered, 5), c.ok);
  }
  const t_Qos any{0, 0, 0, 0, 0};
  EXPECT_FALSE(spg1_120CheckQos(&any, 4));
  EXPECT_FALSE(spg1_120CheckQos(&any, 16));
}

}  // namespace
