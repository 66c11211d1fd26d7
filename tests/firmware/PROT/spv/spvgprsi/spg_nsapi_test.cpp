// The GPRS context supervisor's NSAPI pool and minimum-QoS check, which session management
// calls from its own task: at most seven contexts, NSAPIs 5-15 in order, and the QoS classes of
// 3GPP TS 24.008 10.5.6.5 (a lower delay, reliability or precedence class is better, a higher
// peak or mean throughput class is more; 0 subscribed; mean throughput 31 best effort).
#include <gtest/gtest.h>

#include <cstring>

#include "spvgprsi.h"

namespace {

void ClearPool() {
  std::memset(a_spg_NsapiInUse, 0, sizeof a_spg_NsapiInUse);
  std::memset(a_spg_MinQos, 0, sizeof a_spg_MinQos);
  v_spg_NbActiveContexts = 0;
}

TEST(SpgNsapi, TheEighthContextIsRefusedWithFourNsapisFree) {
  ClearPool();
  a_spg_NsapiInUse[6] = 1;  // taken before: skipped
  v_spg_NbActiveContexts = 1;
  const u8 want[] = {5, 7, 8, 9, 10, 11};
  for (u8 n : want) {
    u8 got = 0;
    spg1_070AllocateNsapi(&got);
    EXPECT_EQ(got, n);
  }
  EXPECT_EQ(v_spg_NbActiveContexts, 7);
  u8 got = 0;
  spg1_070AllocateNsapi(&got);
  EXPECT_EQ(got, 255);  // NSAPIs 12-15 are still free
  EXPECT_EQ(v_spg_NbActiveContexts, 7);
  for (u8 n = 12; n <= 15; ++n) EXPECT_EQ(a_spg_NsapiInUse[n], 0) << int(n);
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
    a_spg_MinQos[5] = c.min;
    EXPECT_EQ(spg1_120CheckQos(&c.offered, 5), c.ok);
  }
  const t_Qos any{0, 0, 0, 0, 0};
  EXPECT_FALSE(spg1_120CheckQos(&any, 4));
  EXPECT_FALSE(spg1_120CheckQos(&any, 16));
}

}  // namespace
