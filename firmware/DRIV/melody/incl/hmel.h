// Melody process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_mel_INIT[];  // initial state
void hmel1_22InstanceMelody();                    // creates the process instance
