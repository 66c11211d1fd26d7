// Call supervisor (process 45, SPC): what other modules call. The APPI call family the
// applications exchange with it (operation types, causes, bodies) is spvgcallif.h's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "spvgcallif.h"
#include "upv3bcd.h"

extern const t_OperationDescriptor a_spc_Init[];  // initial state
void spc0_0Init();                                // creates the process instance

// The access process's start-inits of SPC (ids 16 and 17).
inline constexpr u16 SPV_CALL_START_INIT_ECC_REQ = 0x5E80, SPV_CALL_START_INIT_AOC_REQ = 0x5E88;
inline constexpr u8 SPC_INIT_ECC = 16, SPC_INIT_AOC = 17;

// ---- Services for other tasks and the tests ----------------------------------------------------
// The 7-octet call-id status list (octet n-1: call id n): 0 none or in set-up (states 1-8), 1
// alerting or answered (9, 10), 2 active, 4 held, +8 multiparty member, 16 hold or retrieve
// pending or releasing; bit 7 the second line. Copied from SPC's current list under a kernel
// region, so that a task of another priority never reads it half-written.
void spc2_93SetCallIdListStatus(u8* pp_List);
// The calls an application's APPI_CALL_DISCONNECT_REQ can end, read the same way: bit n-1 for
// call id n (every call but an incoming one still offered, states 7 and 8, which the list above
// leaves at 0 while it is being set up), and SPC_PRESENT_MO_SETUP for an outgoing set-up that has
// no call id yet (states 1 and 2), which is cancelled with call id 0.
inline constexpr u8 SPC_PRESENT_MO_SETUP = 0x80;
static_assert(SPC_NB_CALLS <= 7, "a call id per bit below SPC_PRESENT_MO_SETUP");
u8 spc2_94CallsToRelease();
// Whether the digit string is an emergency number for the requesting process and
// restriction command (the card's codes, the built-in list, the serving country).
bool spc3_09CheckEmergencyNumber(u8 vp_Sender, const char* pp_Digits, u8 vp_RestrictionCmd);
// The CAPI_CALL_SETUP_REQ for a kept set-up request with the call's line type (0 speech, 1
// data, 2 second line), built into pp_Msg (vp_Size octets, header first). Returns the
// message length, 0 when it does not fit.
u16 spc1_01BuildCallSetupReq(const t_spc_AppiMoSetupReq* pp_Req, u8 vp_LineType, u8* pp_Msg, u16 vp_Size);
// The line type of a bearer-capability list and the ALS line (see above).
u8 spc3_04GetLineAndBcListType(const t_upv_BcList* pp_List, u8 vp_AlsLine);
// Kernel ticks for a time in tenths of a second (a tick is 120/13 ms).
u32 spc3_TicksOf(u32 vp_Tenths);
