// The task bodies of this handset's configuration (rtktask.cpp), named by the task
// table (rtkcfg.cpp); the order in which they were first entered is read by the start's tests.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// Task bodies. Every task but 0 is started at Rtk_TaskBody, which runs the
// task's entry of a_RtkTaskConfig: an entry that returns is entered again for
// the IP stack's task only; for any other task it is the blocking kernel error
// 0x2000D + 0x200 x task. The order in which the bodies were first entered is
// kept for the start's diagnostics (Rtk00Go clears it).
inline constexpr u8 RTK_TASK_IPSTACK = 13;
// Gives the PMU driver this configuration's first interrupt function per source (heciint.cpp).
void Sys_InstallPmuInterruptFunctions();
void Rtk_TaskBody();
void Rtk_ForgetBodies();
extern u8 a_Rtk_BodyOrder[RTK_NB_TASK];
extern u8 v_Rtk_NbBodiesEntered;
void RtkTask1();
void RtkTask2();
void RtkTask3();
void RtkTask4();
void RtkTask5();
void RtkTask6();
void RtkTask7();
void RtkTask8();
void RtkTask9();
void RtkTask10();
void RtkTask11();
void RtkTask12();
void RtkTask14();
void RtkTask15();
void RtkTask16();
void RtkTask17();
void RtkTask18();
void RtkTask19();
void RtkTask20();
void RtkTask21();
void RtkTask22();
void RtkTask23();
void RtkTask25();
void RtkTask26();
void RtkTask27();
void RtkTask28();
void RtkTask29();
