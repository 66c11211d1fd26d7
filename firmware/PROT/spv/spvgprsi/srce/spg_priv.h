// GPRS context supervisor: what its source files share.
#pragma once

#include "spvgprsi.h"

// The NSAPIs whose deactivation the application asked for while SM was busy with them, in
// arrival order, no duplicates: a count octet, then the NSAPIs.
extern u8 v_spg_AbortingNsapi[1 + SPG_NB_NSAPI];
bool spg2_180NsapiIsAborting(u8 vp_Nsapi);
void spg2_190AddAbortingNsapi(u8 vp_Nsapi);
void spg2_200RemoveAbortingNsapi(u8 vp_Nsapi);

// Row of an NSAPI (null outside 5-15).
t_spg_Nsapi_Context* spg1_RowOf(u8 vp_Nsapi);
// A row allocated or activated.
bool spg1_InUse(u8 vp_Nsapi);
