// Stand-in for the application modules until each is built: they start with
// nothing to set up, send no request, answer no condition, have nothing to do
// locally and expect no answer; every chain the engine starts ends at once.
#include "lkapps.h"
#include "lkapps_stub.h"

#include "basictypes.h"
#include "lk1mcc.h"

#define LK_APP(prefix, group, requests)                         \
  void prefix##0_0init() {}                                     \
  bool prefix##0_1bs(const t_mcc*) { return false; }            \
  bool prefix##0_2rp(void*, u8, const t_mcc*) { return false; } \
  void prefix##0_3ip(void*, const t_mcc*) {}                    \
  bool prefix##0_4if(void*, const t_mcc*) { return false; }     \
  void prefix##0_5task(const t_mcc*) {}                         \
  const t_ce ga_##prefix##_cnf_err_tab[requests] = {};
#include "lkapps.def"
#undef LK_APP

#define LK_CHAIN(name) const t_mcc name[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
#include "lkchains.def"
#undef LK_CHAIN

#define LK_CHAIN(name) #name,
const char* const k_lk_StubbedChains[] = {
#include "lkchains.def"
    nullptr,
};
#undef LK_CHAIN

u8 gv_AccKeylockEmergency = 0;
u16 gv_StFlag = 0;  // neutral: no toolkit help, no command waiting, no long number
u8 gv_HelpInfo = 0, gv_TypeofCommand = 0, gv_phonenumlong_flag = 0;

namespace {
u16 g_Inbox, g_Outbox;
}  // namespace
u16 sms2_40GetTotalNumMsgInbox() { return g_Inbox; }
u16 sms2_40GetTotalNumMsgOutbox() { return g_Outbox; }
u16 gv_MclCount = 0;
namespace {
u16 g_ToRead = 0, g_Waiting = 0;
}  // namespace
u16 sms2_46GetNumOfToReadMsg() { return g_ToRead; }
u16 sms2_58GetNbMsgWaiting() { return g_Waiting; }
void lkapps_stub_SetIdleCounts(u16 vp_ToRead, u16 vp_Waiting) {
  g_ToRead = vp_ToRead;
  g_Waiting = vp_Waiting;
}
void lkapps_stub_SetMessageCounts(u16 vp_Inbox, u16 vp_Outbox) {
  g_Inbox = vp_Inbox;
  g_Outbox = vp_Outbox;
}
void aoc0_7SetAocShowTimeFlag(u8) {}
char ga_StPromptLabel[73], ga_StSubPromptLabel[73], ga_StPromptText[551], ga_StpopupText[551];
u8 gv_GreetingStep = 3;  // neutral: the stand-in shows no greeting, the start counts as ended
