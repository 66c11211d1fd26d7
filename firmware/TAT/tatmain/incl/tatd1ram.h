// What the start-up uses of the factory test tool: the RAM test, the display
// hooks of the manual test and the customer-mode background loop.
#pragma once

#include "basictypes.h"

void tatd1_00RamTest();
bool tatd1_03RamTestChecking();
void mat73_03InitLCD();
void tat10_12BackGroundLoopInCustomerMode();
// Display hooks of the manual test (write, zone clear), set by mat73_03InitLCD.
extern void (*p_mat_DisplayWrite)(const char* text);
extern void (*p_mat_DisplayClearZone)(u8 zone);
