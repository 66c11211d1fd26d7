// FM radio and audio amplifier: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_hfm_IDLE[];  // initial state
extern const t_OperationDescriptor s_hfm_Idle[];  // initial state
void Dfm0_15CtrlLM4845(u8 vp_Identity, u8 vp_Control);
extern u8 v_LM4845_OnOff_State;
