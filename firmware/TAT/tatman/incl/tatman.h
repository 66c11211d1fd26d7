// Test-tool manager: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_tat_INIT[];  // initial state
extern const t_OperationDescriptor s_mat_INIT[];  // initial state
extern const t_OperationDescriptor s_mat_OFF[];   // initial state
// Installs the test tool's functions at the environment manager, which calls them in the test-tool
// mode (called once by the body of the task that runs the test tool's processes).
void tat0_00Start();
void tat0_05TatConfiguration();
void tat0_07TatModeDisplay();
void tat1_02BackGroundLoop(u8 vp_A, u8 vp_B);
void tat1_06Idle();
void tat_AbortDisplayTest(u16 vp_Text);

// The manual test tool's command table, which the tool writes and the editor process reads, is the
// editor's (a_MAT_ManFunc, edp.h).
