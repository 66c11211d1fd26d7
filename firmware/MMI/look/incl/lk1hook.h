// The application modules' hooks by application number (null where no module
// sits) and their answer tables.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"

extern bs_func bs_func_tab[LK_NB_SERVICE_GROUPS];
extern rp_func rp_func_tab[LK_NB_SERVICE_GROUPS];
extern ip_func ip_func_tab[LK_NB_SERVICE_GROUPS];
extern if_func if_func_tab[LK_NB_SERVICE_GROUPS];
extern task_func task_func_tab[LK_NB_SERVICE_GROUPS];
extern const t_ce* ga_CnfErrTable[LK_NB_SERVICE_GROUPS];
extern u8 ga_CnfErrTableSize[LK_NB_SERVICE_GROUPS];  // requests in each answer table

// What an application module gives the engine: its start function, its five hooks and its answer
// table (v_Requests rows, indexed by the request number of the hook instructions). A null entry is
// a module without it: the engine calls nothing there, a request then names no answer.
typedef struct st_lk_AppRecord {
  void (*p_Init)();
  bs_func p_Bs;
  rp_func p_Rp;
  ip_func p_Ip;
  if_func p_If;
  task_func p_Task;
  const t_ce* p_Answers;
  u8 v_Requests;
} t_lk_AppRecord;
// Registers the record of application number vp_Group (t_LookServiceGroupsId; null takes it away),
// before the engine's start: the engine keeps the pointer. A number past the table is ignored. The
// idle dialler (SG_ED) is the engine's own and is there from the start.
void lk_RegisterApp(u8 vp_Group, const t_lk_AppRecord* pp_Record);
const t_lk_AppRecord* lk_RegisteredApp(u8 vp_Group);
// The dialler's record (ed0if.cpp).
extern const t_lk_AppRecord k_lk_EdRecord;

// Fills the tables from the registered records.
void lk1_InitHooks();
// Calls every registered module's start function, in the engine's order (the order of the
// application numbers in ka_lk_StartOrder, then the other registered numbers).
void lk1_InitApplications();

// Set to 1 when a request wait started by MCC_ICFBSRP is abandoned because a
// call or alarm event came in; the modules read and clear it.
extern u16 ICFBSRP_ID;
void SetAbortedId(u16 vp_Id);
u16 GetAbortedId();
