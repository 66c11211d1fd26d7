// Keypad driver: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void dkb0_3TreatKeyAction(t_RtkObject* pp_Obj);  // process function
void dkb0_1InitKBD();
void dkb0_0Interrupt();
void dkb0_2ConfigKBD();
void dkb0_5ReleasedOnkeyInterrupt();
void dkb0_6PressedOnkeyInterrupt();
