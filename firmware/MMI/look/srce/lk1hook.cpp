// The hook tables of the application modules, by application number, and the
// table of their answer tables; the request-answer test of the replay.
#include "lk1hook.h"

#include "basictypes.h"
#include "lk1look.h"
#include "lk1mcc.h"
#include "lk1stage.h"

bs_func bs_func_tab[LK_NB_SERVICE_GROUPS];
rp_func rp_func_tab[LK_NB_SERVICE_GROUPS];
ip_func ip_func_tab[LK_NB_SERVICE_GROUPS];
if_func if_func_tab[LK_NB_SERVICE_GROUPS];
task_func task_func_tab[LK_NB_SERVICE_GROUPS];
const t_ce* ga_CnfErrTable[LK_NB_SERVICE_GROUPS];
u8 ga_CnfErrTableSize[LK_NB_SERVICE_GROUPS];

namespace {
const t_lk_AppRecord* ga_Apps[LK_NB_SERVICE_GROUPS] = {};
// The order in which the engine starts the modules.
constexpr u8 ka_lk_StartOrder[] = {SG_ACC, SG_AOC, SG_CALL, SG_CB, SG_DIR, SG_ED, SG_NET,  SG_PAP, SG_SEC, SG_SET,
                                   SG_ORG, SG_SMS, SG_SS,   SG_ST, SG_WAP, SG_AT, SG_SMTP, SG_INT, SG_FM};
bool InStartOrder(u8 vp_Group) {
  for (u8 g : ka_lk_StartOrder)
    if (g == vp_Group) return true;
  return false;
}
const t_lk_AppRecord* App(u8 vp_Group) {
  if (vp_Group == SG_ED && ga_Apps[SG_ED] == nullptr) return &k_lk_EdRecord;
  return ga_Apps[vp_Group];
}
void Start(u8 vp_Group) {
  const t_lk_AppRecord* r = App(vp_Group);
  if (r != nullptr && r->p_Init != nullptr) r->p_Init();
}
}  // namespace

void lk_RegisterApp(u8 vp_Group, const t_lk_AppRecord* pp_Record) {
  if (vp_Group < LK_NB_SERVICE_GROUPS) ga_Apps[vp_Group] = pp_Record;
}
const t_lk_AppRecord* lk_RegisteredApp(u8 vp_Group) {
  return vp_Group < LK_NB_SERVICE_GROUPS ? App(vp_Group) : nullptr;
}

void lk1_InitHooks() {
  for (u8 g = 0; g < LK_NB_SERVICE_GROUPS; ++g) {
    const t_lk_AppRecord* r = App(g);
    bs_func_tab[g] = r != nullptr ? r->p_Bs : nullptr;
    rp_func_tab[g] = r != nullptr ? r->p_Rp : nullptr;
    ip_func_tab[g] = r != nullptr ? r->p_Ip : nullptr;
    if_func_tab[g] = r != nullptr ? r->p_If : nullptr;
    task_func_tab[g] = r != nullptr ? r->p_Task : nullptr;
    ga_CnfErrTable[g] = r != nullptr ? r->p_Answers : nullptr;
    ga_CnfErrTableSize[g] = r != nullptr && r->p_Answers != nullptr ? r->v_Requests : 0;
  }
}

void lk1_InitApplications() {
  for (u8 g : ka_lk_StartOrder) Start(g);
  for (u8 g = 0; g < LK_NB_SERVICE_GROUPS; ++g)
    if (!InStartOrder(g)) Start(g);
}

bool lk_CheckBsrpMsg(const t_mes* pMsg, const t_mcc* pMcc) {
  if (pMsg == nullptr || pMcc == nullptr || pMcc->v_attrib1 >= LK_NB_SERVICE_GROUPS) return false;
  const t_ce* table = ga_CnfErrTable[pMcc->v_attrib1];
  // A request number beyond the module's table names no answer.
  if (table == nullptr || pMcc->v_attrib2 >= ga_CnfErrTableSize[pMcc->v_attrib1]) return false;
  const t_ce& ce = table[pMcc->v_attrib2];
  return pMsg->v_OperationType == ce.v_Cnf || pMsg->v_OperationType == ce.v_Err;
}
