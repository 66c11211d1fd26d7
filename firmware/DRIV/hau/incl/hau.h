// Audio path manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_hau_Idle[];  // initial state
void hau0_0InitProcess();                         // creates the process instance
void LM_Init();
bool hau2_20IsThereAnyActiveSession();
void hau2_22LM4946KeytonePath(std::uint8_t vp_Mode, std::uint8_t vp_Semaphore, std::uint8_t vp_Process);
