// FM radio and audio amplifier: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_hfm_IDLE[];  // initial state
extern const t_OperationDescriptor s_hfm_Idle[];  // initial state
void Dfm0_15CtrlLM4845(std::uint8_t vp_Identity, std::uint8_t vp_Control);
extern std::uint8_t v_LM4845_OnOff_State;
