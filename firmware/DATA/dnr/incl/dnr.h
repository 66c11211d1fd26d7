// Domain name resolver: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void dnr0_1TreatEvent(t_RtkObject* pp_Obj);  // process function
void dnr0_0Init();
