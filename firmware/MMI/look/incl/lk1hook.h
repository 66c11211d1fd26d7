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

// Fills the tables from the modules.
void lk1_InitHooks();
// Calls every module's start function, in the engine's order.
void lk1_InitApplications();

// Set to 1 when a request wait started by MCC_ICFBSRP is abandoned because a
// call or alarm event came in; the modules read and clear it.
extern u16 ICFBSRP_ID;
void SetAbortedId(u16 vp_Id);
u16 GetAbortedId();
