// The modules above the data service manager reach it through its registrations: the radio link
// protocol's and the fax adaptor's entries and the router's send. A registered scratch entry is
// called with what the DSM passes; with none registered the DSM's calls reach nothing (no
// adaptor takes a channel change, no message is sent).
#include <gtest/gtest.h>

#include <vector>

#include "../../../../firmware/DATA/dsm/srce/dsmpriv.h"
#include "appisend.h"
#include "rtkconf.h"

namespace {

std::vector<int> g_calls;
const t_dsm_XidParameters* g_xid = nullptr;
void Xid(const t_dsm_XidParameters* p) {
  g_calls.push_back(1);
  g_xid = p;
}
void Ready() { g_calls.push_back(2); }
void Down() { g_calls.push_back(3); }
void Relay() { g_calls.push_back(4); }
void Pause() { g_calls.push_back(5); }
void Resume() { g_calls.push_back(6); }
const t_dsm_RlpEntries kRlp = {Xid, Ready, Down, Relay, Pause, Resume};

void Up() { g_calls.push_back(10); }
void Dn() { g_calls.push_back(11); }
u8 g_mode = 0;
bool Modify(u8 m) {
  g_calls.push_back(12);
  g_mode = m;
  return true;
}
const t_dsm_FaxEntries kFax = {Up, Dn, Modify};

struct Sent {
  u8 tx, rx, instance;
  t_OperationType op;
  u16 len;
};
std::vector<Sent> g_sent;
u8 Send(u8 tx, u8 rx, u8 instance, t_OperationType op, const void*, u16 len) {
  g_sent.push_back({tx, rx, instance, op, len});
  return 1;
}

void CallEveryEntry(const t_dsm_XidParameters* xid) {
  dsm7_10RlpXidParameters(xid);
  dsm7_11RlpReadyInd();
  dsm7_12RlpDownlinkData();
  dsm7_13RelayUp();
  dsm7_14RlpPauseReq();
  dsm7_15RlpResumeReq();
  dsm7_20FaxUp();
  dsm7_21FaxDn();
}

TEST(DsmRegistration, RegisteredEntriesAreCalledInTheirPlaces) {
  g_calls.clear();
  g_sent.clear();
  dsm7_01RegisterRlp(&kRlp);
  dsm7_02RegisterFax(&kFax);
  aps_InstallSendBody(Send);
  const t_dsm_XidParameters xid{};
  CallEveryEntry(&xid);
  EXPECT_TRUE(dsm7_22FaxModify(DSM_CHANNEL_MODE_4800));
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 3, 4, 5, 6, 10, 11, 12}));
  EXPECT_EQ(g_xid, &xid);
  EXPECT_EQ(g_mode, DSM_CHANNEL_MODE_4800);
  EXPECT_EQ(dsm7_30SendAppi(PROCESS_ATPCTM, DSM_CONNECT_IND, nullptr, 0), 1);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].tx, PROCESS_DSM);
  EXPECT_EQ(g_sent[0].rx, PROCESS_ATPCTM);
  EXPECT_EQ(g_sent[0].instance, 0);
  EXPECT_EQ(g_sent[0].op, DSM_CONNECT_IND);
  dsm7_01RegisterRlp(nullptr);
  dsm7_02RegisterFax(nullptr);
  aps_InstallSendBody(nullptr);
}

TEST(DsmRegistration, WithNothingRegisteredTheCallsReachNothing) {
  g_calls.clear();
  g_sent.clear();
  // The scratch entries are reached while registered...
  dsm7_01RegisterRlp(&kRlp);
  dsm7_02RegisterFax(&kFax);
  aps_InstallSendBody(Send);
  dsm7_11RlpReadyInd();
  dsm7_20FaxUp();
  ASSERT_EQ(dsm7_30SendAppi(PROCESS_MMI, DSM_MODIFY_IND, nullptr, 0), 1);
  ASSERT_EQ(g_calls, (std::vector<int>{2, 10}));
  ASSERT_EQ(g_sent.size(), 1u);
  // ...and nothing is once the slots are empty.
  dsm7_01RegisterRlp(nullptr);
  dsm7_02RegisterFax(nullptr);
  aps_InstallSendBody(nullptr);
  const t_dsm_XidParameters xid{};
  CallEveryEntry(&xid);
  EXPECT_FALSE(dsm7_22FaxModify(DSM_CHANNEL_MODE_9600)) << "no adaptor takes the change";
  EXPECT_EQ(dsm7_30SendAppi(PROCESS_MMI, DSM_MODIFY_IND, nullptr, 0), 0) << "no message is sent";
  EXPECT_EQ(g_calls, (std::vector<int>{2, 10}));
  EXPECT_EQ(g_sent.size(), 1u);
}

}  // namespace
