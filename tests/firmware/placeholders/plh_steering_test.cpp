// The placeholders' steering: the observers that see what a placeholder receives, in the order
// they were added, and the placeholders made silent one by one.
#include <gtest/gtest.h>

#include <string>

#include "plh.h"
#include "plh_stub.h"
#include "rtkconf.h"

namespace {

std::string g_calls;  // one letter per observer call, with the process after it

void Note(char who, u8 process) { g_calls += who + std::to_string(process) + " "; }
void A(u8 p, t_RtkObject*) { Note('a', p); }
void B(u8 p, t_RtkObject*) { Note('b', p); }
t_plh_Observer g_a{A, nullptr};
t_plh_Observer g_b{B, nullptr};
// Removes itself on its first call.
t_plh_Observer g_once{nullptr, nullptr};
void Once(u8 p, t_RtkObject*) {
  Note('o', p);
  plh_stub_RemoveObserver(&g_once);
}

// An events object received by process `p`'s placeholder.
void Receive(u8 p) {
  t_RtkObject obj{};
  obj.v_TypeOfObj = RTK_OBJ_EVENTS;
  obj.u_ReceivedObj.v_Events = 1;
  plh_Record(p, &obj);
}

struct PlhSteering : testing::Test {
  void SetUp() override {
    plh_stub_Reset();
    g_calls.clear();
    g_once.p_Notify = Once;
  }
  void TearDown() override { plh_stub_Reset(); }
};

TEST_F(PlhSteering, ObserversSeeEveryObjectInTheOrderTheyWereAdded) {
  plh_stub_AddObserver(&g_b);
  plh_stub_AddObserver(&g_a);
  plh_stub_AddObserver(&g_b);  // already there: still called once, still first
  const u32 before = v_plh_LogCount;
  Receive(PROCESS_MMI);
  Receive(PROCESS_ACC);
  EXPECT_EQ(g_calls, "b51 a51 b34 a34 ");
  EXPECT_EQ(v_plh_LogCount, before + 2);  // recorded as without observers
  EXPECT_EQ(a_plh_Log[(before + 1) % PLH_LOG_SIZE].v_Process, PROCESS_ACC);
}

TEST_F(PlhSteering, RemovedObserversAreNotCalledAndTheOthersKeepTheirOrder) {
  const struct {
    const char* name;
    t_plh_Observer* removed;
    const char* calls;
  } cases[] = {
      {"first", &g_a, "b51 "},
      {"last", &g_b, "a51 "},
      {"not registered", &g_once, "a51 b51 "},
  };
  for (const auto& c : cases) {
    plh_stub_Reset();
    g_calls.clear();
    plh_stub_AddObserver(&g_a);
    plh_stub_AddObserver(&g_b);
    plh_stub_RemoveObserver(c.removed);
    Receive(PROCESS_MMI);
    EXPECT_EQ(g_calls, c.calls) << c.name;
  }
  plh_stub_Reset();
  g_calls.clear();
  Receive(PROCESS_MMI);
  EXPECT_EQ(g_calls, "") << "after the reset";
}

TEST_F(PlhSteering, AnObserverMayRemoveItselfWhileCalled) {
  plh_stub_AddObserver(&g_a);
  plh_stub_AddObserver(&g_once);
  plh_stub_AddObserver(&g_b);
  Receive(PROCESS_MMI);
  Receive(PROCESS_ACC);
  EXPECT_EQ(g_calls, "a51 o51 b51 a34 b34 ");
  // Removed, it can be added again: at the end.
  plh_stub_AddObserver(&g_once);
  g_calls.clear();
  Receive(PROCESS_MMI);
  EXPECT_EQ(g_calls, "a51 b51 o51 ");
}

TEST_F(PlhSteering, SilenceIsPerProcessAndAProcessBeyondTheTableIsNeverSilent) {
  plh_stub_SetSilent(PROCESS_IRMC, true);
  plh_stub_SetSilent(RTK_NB_PROCESS, true);  // no such process: nothing changes
  for (u8 p = 0; p < RTK_NB_PROCESS; ++p) EXPECT_EQ(plh_IsSilent(p), p == PROCESS_IRMC) << int(p);
  EXPECT_FALSE(plh_IsSilent(RTK_NB_PROCESS));
  EXPECT_FALSE(plh_IsSilent(255));
  plh_stub_SetSilent(PROCESS_IRMC, false);
  EXPECT_FALSE(plh_IsSilent(PROCESS_IRMC));
  plh_stub_SetSilent(PROCESS_MMI, true);
  plh_stub_Reset();
  EXPECT_FALSE(plh_IsSilent(PROCESS_MMI));
}

}  // namespace
