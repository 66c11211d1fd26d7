// The hook tables of the application modules, by application number, and the
// table of their answer tables; the request-answer test of the replay.
#include "lk1hook.h"

#include "basictypes.h"
#include "lk1look.h"
#include "lk1mcc.h"
#include "lk1stage.h"
#include "lkapps.h"

bs_func bs_func_tab[LK_NB_SERVICE_GROUPS];
rp_func rp_func_tab[LK_NB_SERVICE_GROUPS];
ip_func ip_func_tab[LK_NB_SERVICE_GROUPS];
if_func if_func_tab[LK_NB_SERVICE_GROUPS];
task_func task_func_tab[LK_NB_SERVICE_GROUPS];
const t_ce* ga_CnfErrTable[LK_NB_SERVICE_GROUPS];
u8 ga_CnfErrTableSize[LK_NB_SERVICE_GROUPS];

void lk1_InitHooks() {
#define LK_APP(prefix, group, requests)              \
  bs_func_tab[group] = prefix##0_1bs;                \
  rp_func_tab[group] = prefix##0_2rp;                \
  ip_func_tab[group] = prefix##0_3ip;                \
  if_func_tab[group] = prefix##0_4if;                \
  task_func_tab[group] = prefix##0_5task;            \
  ga_CnfErrTable[group] = ga_##prefix##_cnf_err_tab; \
  ga_CnfErrTableSize[group] = requests;
#define LK_APP_BUILT LK_APP
#include "lkapps.def"
#undef LK_APP_BUILT
#undef LK_APP
}

void lk1_InitApplications() {
#define LK_APP(prefix, group, requests) prefix##0_0init();
#define LK_APP_BUILT LK_APP
#include "lkapps.def"
#undef LK_APP_BUILT
#undef LK_APP
}

bool lk_CheckBsrpMsg(const t_mes* pMsg, const t_mcc* pMcc) {
  if (pMsg == nullptr || pMcc == nullptr || pMcc->v_attrib1 >= LK_NB_SERVICE_GROUPS) return false;
  const t_ce* table = ga_CnfErrTable[pMcc->v_attrib1];
  // A request number beyond the module's table names no answer.
  if (table == nullptr || pMcc->v_attrib2 >= ga_CnfErrTableSize[pMcc->v_attrib1]) return false;
  const t_ce& ce = table[pMcc->v_attrib2];
  return pMsg->v_OperationType == ce.v_Cnf || pMsg->v_OperationType == ce.v_Err;
}
