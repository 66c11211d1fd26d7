// The application modules register with the engine: an application's record (start function,
// five hooks, answer table) under its number, its chains in the engine's slots, its functions in
// the engine's record of them. A scratch application registered on a free number is started and
// reached through the engine; a slot, a number or a function no module fills behaves as the
// engine's neutral stand-in (the chain ends, returns or changes the root state; no hook is called;
// the function answers its neutral value); the stand-ins' list of the chains they do not fill
// is the list of the slots left empty.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cal6chain.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "lk1hook.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lkapps.h"
#include "look_rig.h"

namespace app_registration_test {

using look_rig::g_stages;
constexpr u8 kScratch = SG_CAMERA;  // an application number no module takes
constexpr u16 kScratchCnf = 0x7F01, kScratchErr = 0x7F02, kSomeInd = 0x2C0B;

constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0, const void* link = nullptr) {
  return t_mcc{op, a1, a2, a3, a4, link, 0};
}
constexpr t_mcc Mark(int n) { return Op(MCC_2ND_FLAG, 0, 1, 0, static_cast<u16>(1u << n)); }
bool Marked(int n) { return (gs_look.v_flag2 >> n) & 1u; }

// The scratch application: each hook notes its call and the instruction's case.
std::vector<std::string> g_Calls;
void Note(const char* vp_What, const t_mcc* pp_Mcc) {
  g_Calls.push_back(std::string(vp_What) + " " + std::to_string(pp_Mcc != nullptr ? pp_Mcc->v_attrib2 : 0));
}
void ScratchInit() { g_Calls.push_back("init"); }
bool ScratchBs(const t_mcc* m) {
  Note("bs", m);
  return true;
}
bool ScratchRp(void*, u8, const t_mcc* m) {
  Note("rp", m);
  return true;
}
void ScratchIp(void*, const t_mcc* m) { Note("ip", m); }
bool ScratchIf(void*, const t_mcc* m) {
  Note("if", m);
  return false;  // the condition does not hold: the chain goes on past the instruction
}
void ScratchTask(const t_mcc* m) { Note("task", m); }
const t_ce ka_ScratchAnswers[1] = {{kScratchCnf, kScratchErr}};
const t_lk_AppRecord k_Scratch = {ScratchInit, ScratchBs,   ScratchRp,         ScratchIp,
                                  ScratchIf,   ScratchTask, ka_ScratchAnswers, 1};

// The scratch application's chain: local step, task, condition, request and its answer, exit.
const t_mcc ka_ScratchChain[] = {
    Op(MCC_IP, kScratch, 1),
    Op(MCC_TASK, kScratch, 2),
    Op(MCC_IF, kScratch, 3, 0, 0, nullptr),
    Mark(1),
    Op(MCC_BSRP, kScratch, 0),
    Mark(2),
    Op(MCC_EXIT),
};

// The root machine starts the chain, as an indication's table row would.
void StartFromRoot(const t_mcc* chain) {
  g_stages.on_root = [chain] { lk2_12start_menu_edit_fsm(chain, nullptr); };
}

TEST(LookApps, AScratchApplicationIsStartedAndItsHooksAndChainAreReachedThroughTheEngine) {
  look_rig::Run([] {
    g_Calls.clear();
    lk_RegisterApp(kScratch, &k_Scratch);
    lk_RegisterChain(LKC_mcc_fm_main_menu, ka_ScratchChain);
    lk1_InitHooks();
    ASSERT_EQ(lk_RegisteredApp(kScratch), &k_Scratch);
    ASSERT_EQ(lk_RegisteredChain(LKC_mcc_fm_main_menu), ka_ScratchChain);
    // The engine starts every registered application, the scratch one once.
    lk1_InitApplications();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"init"});
    g_Calls.clear();
    // The engine starts its chain by the slot's name: the slot hands over to the scratch chain,
    // whose hooks run up to its request, which waits for its answer.
    StartFromRoot(mcc_fm_main_menu);
    look_rig::Post(kSomeInd);
    g_stages.on_root = nullptr;
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"ip 1", "task 2", "if 3", "bs 0"}));
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(Marked(2));
    EXPECT_EQ(gs_look.s_me.p_mcc, &ka_ScratchChain[4]) << "the request waits in the scratch chain";
    // Its answer table names the confirmation: the answer goes to its hook, the chain ends.
    g_Calls.clear();
    look_rig::Post(kScratchCnf);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"rp 0"});
    EXPECT_TRUE(Marked(2));
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    // Taken away again, the slot and the number are the engine's neutral ones.
    lk_RegisterChain(LKC_mcc_fm_main_menu, nullptr);
    lk_RegisterApp(kScratch, nullptr);
    lk1_InitHooks();
    EXPECT_EQ(lk_RegisteredChain(LKC_mcc_fm_main_menu), nullptr);
    EXPECT_EQ(bs_func_tab[kScratch], nullptr);
    EXPECT_EQ(ga_CnfErrTable[kScratch], nullptr);
  });
}

TEST(LookApps, AnEmptySlotEndsReturnsOrChangesTheRootStateAsItsRowSays) {
  look_rig::Run([] {
    ASSERT_EQ(lk_RegisteredChain(LKC_mcc_fm_main_menu), nullptr) << "no module fills this slot";
    ASSERT_EQ(lk_RegisteredChain(LKC_mcc_net_disp_plmn), nullptr);
    ASSERT_EQ(lk_RegisteredChain(LKC_mcc_wap_suspend_browser), nullptr);
    // An empty exit slot: the chain ends at once, nothing waits.
    gs_look.v_flag2 = 0;
    StartFromRoot(mcc_fm_main_menu);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    EXPECT_EQ(gs_look.s_me.p_mcc, mcc_fm_main_menu) << "the machine stopped at the slot's own exit";
    // An empty called slot returns: the calling chain goes on.
    static const t_mcc caller[] = {Op(MCC_CALL, 0, 0, 0, 0, mcc_net_disp_plmn), Mark(3), Op(MCC_EXIT)};
    StartFromRoot(caller);
    look_rig::Post(kSomeInd);
    EXPECT_TRUE(Marked(3)) << "the caller went on after the empty called slot";
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    // An empty state slot moves the root state on, then ends.
    gs_look.v_State = MMI_STATE_WAP;
    StartFromRoot(mcc_wap_suspend_browser);
    look_rig::Post(kSomeInd);
    g_stages.on_root = nullptr;
    EXPECT_EQ(gs_look.v_State, MMI_STATE_OPERATIONAL);
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    // A number no module registers has no hooks: a condition on it does not hold, a local step
    // and a task do nothing, and the chain goes on.
    ASSERT_EQ(lk_RegisteredApp(kScratch), nullptr);
    static const t_mcc onEmpty[] = {Op(MCC_IP, kScratch, 1), Op(MCC_TASK, kScratch, 2),
                                    Op(MCC_IF, kScratch, 3, 0, 0, nullptr), Mark(4), Op(MCC_EXIT)};
    StartFromRoot(onEmpty);
    look_rig::Post(kSomeInd);
    g_stages.on_root = nullptr;
    EXPECT_TRUE(Marked(4));
  });
}

TEST(LookApps, AFunctionNoModuleGivesAnswersItsNeutralValue) {
  // The stand-ins give their functions: the engine's call reaches them.
  lk_ClearFunctions();
  EXPECT_EQ(gs_lk_AppFunctions.sms2_40GetTotalNumMsgInbox, nullptr);
  EXPECT_EQ(lka_sms2_40GetTotalNumMsgInbox(), 0u);
  EXPECT_TRUE(lka_wap_CheckPushValidation()) << "a push with no browser to ask counts as valid";
  EXPECT_EQ(lka_sms3_86GetListName(nullptr, 0), nullptr);
  lka_sms1_20Abort();  // nothing to call: nothing happens
  t_lk_AppFunctions scratch{};
  scratch.sms2_40GetTotalNumMsgInbox = [] { return static_cast<u16>(7); };
  lk_RegisterFunctions(&scratch);
  EXPECT_EQ(lka_sms2_40GetTotalNumMsgInbox(), 7u);
  // Another module's record leaves the entries it does not give as they are.
  t_lk_AppFunctions other{};
  other.Sec_GetLockLevel = [] { return static_cast<u8>(2); };
  lk_RegisterFunctions(&other);
  EXPECT_EQ(lka_sms2_40GetTotalNumMsgInbox(), 7u);
  EXPECT_EQ(lka_Sec_GetLockLevel(), 2u);
  lk_ClearFunctions();
}

TEST(LookApps, TheStandInsListTheSlotsTheyLeaveEmpty) {
  lk_ClearChains();
  lkapps_Register();
  std::set<std::string> stubbed;
  for (const char* const* s = k_lk_StubbedChains; *s != nullptr; ++s) stubbed.insert(*s);
  ASSERT_FALSE(stubbed.empty());
  ASSERT_EQ(stubbed.count("mcc_net_disp_plmn"), 1u);
  std::set<std::string> slots;
  for (u16 i = 0; i < LK_NB_CHAIN_SLOTS; ++i) {
    const t_lk_ChainId id = static_cast<t_lk_ChainId>(i);
    const std::string name = lk_ChainSlotName(id);
    slots.insert(name);
    EXPECT_EQ(lk_RegisteredChain(id) == nullptr, stubbed.count(name) == 1) << name;
  }
  for (const std::string& s : stubbed) EXPECT_EQ(slots.count(s), 1u) << s << " is no slot of the engine";
  EXPECT_EQ(lk_RegisteredChain(LKC_mcc_call_setup_ind), cal6::mcc_call_setup_ind);
  lk_ClearChains();
}

}  // namespace app_registration_test
