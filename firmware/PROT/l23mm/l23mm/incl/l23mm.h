// Mobility management: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_mm_Initial[];  // initial state

// Content checks of received MM IEs (GSM 04.08 10.5.1.3/4, 10.5.3.4, 10.5.1.2),
// called by the layer-3 decoder. 1 = invalid.
u8 mma3_37EvalMobileIdentity(u8* pp_Ie);
u8 mma3_38EvalIdentityType(u8* pp_Ie);
u8 mma3_39EvalCiphKeySequenceNb(u8* pp_Ie);

// The three PLMN octets of the current location area (GSM 04.08 coding), set
// whenever MM takes new system information.
extern u8 v_mcc1vigit, v_mcc2vigit, v_mncvigit;

// Requests to radio resource management built outside MM's own states (the
// hardware module test's sleep step and its wake-up): the build functions fill
// MM's pending message buffer, `mma7_01PmbP0` sends it to the process with the
// operation type given.
inline constexpr u16 MMA_RR_ACT_REQ = 0x7248, MMA_RR_DEACT_REQ = 0x7250;
void mma4_03CreateRrActMsg(u8 vp_Reason);
void mma4_01CreateEmptyMsgBuf();
void mma7_01PmbP0(u8 vp_Process, u16 vp_Type);
