// Call control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_cc_Null[];  // initial state
void cc_InitTask();                              // creates the process instance

// Content checks of received call-control IEs (GSM 04.08 10.5.4), called by the
// layer-3 decoder with a pointer to the IE (type 1: the identifier octet; others:
// the length octet or the value). 1 = invalid.
u8 cc24_02EvalBearerCapab(u8* pp_Ie);
u8 cc24_03EvalCause(u8* pp_Ie);
u8 cc24_04EvalCallState(u8* pp_Ie);
u8 cc24_05EvalCdPtyBcdNbr(u8* pp_Ie);
u8 cc24_06EvalCgPtyBcdNbr(u8* pp_Ie);
u8 cc24_07EvalPtySubadd(u8* pp_Ie);
u8 cc24_08EvalRepeatInd(u8* pp_Ie);
u8 cc24_09EvalLowLayerComp(u8* pp_Ie);
u8 cc24_10EvalKeypadFacility(u8* pp_Ie);
u8 cc24_11EvalHighLayerComp(u8* pp_Ie);
u8 cc24_12EvalNotifIndicat(u8* pp_Ie);
u8 cc24_13EvalProgIndicat(u8* pp_Ie);
u8 cc24_14EvalSignal(u8* pp_Ie);
u8 cc24_15EvalUserUser(u8* pp_Ie);
u8 cc24_62EvalCongestionLevel(u8* pp_Ie);
// Appends one octet to the diagnostic of the next cause IE (at most 28 kept).
void cmr10_01CreDiagnosticField(u8 vp_Value);
