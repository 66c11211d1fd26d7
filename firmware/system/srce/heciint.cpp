// The PMU's initial interrupt function per source: HECI keeps the table and
// dispatches it (heci0_30SetInterruptFunction fills an empty entry); these first
// entries are the handlers of the modules beside and above the PMU driver (ENV's
// battery and on-key, the clock's RTC, the keypad's on-key, the SIM handler's
// interface events), so the configuration that knows every module gives them to
// HECI at the start (Sys_InstallPmuInterruptFunctions, before any task runs).
#include "dkb.h"
#include "hcl.h"
#include "heci.h"
#include "hen.h"
#include "hsmc.h"
#include "rtktask.h"

namespace {
const t_heci_InterruptFunction k_heci_InitialFunctions[HECI_NB_SOURCES] = {
    hen0_8LowBat_Interrupt,           // 0 low battery
    heci1_98NullProc,                 // 1
    hcl_32RTCMinuteInterrupt,         // 2 clock minute tick
    hcl_31SendRtccAlarmInterruptInd,  // 3 clock alarm
    dkb0_5ReleasedOnkeyInterrupt,     // 4 on-key released
    dkb0_6PressedOnkeyInterrupt,      // 5 on-key pressed
    hen0_5Onkey_1s_Interrupt,         // 6 on-key held 1 s
    heci1_98NullProc,                 // 7
    heci1_98NullProc,                 // 8 charger voltage rise
    heci1_98NullProc,                 // 9 charger voltage fall
    heci1_98NullProc,                 // 10 remote key pressed
    heci1_98NullProc,                 // 11 remote key released
    heci1_98NullProc,                 // 12 accessory plug-in
    heci1_98NullProc,                 // 13 accessory plug-out
    heci1_98NullProc,                 // 14 end-of-charge current
    heci1_98NullProc,                 // 15
    hsmc2_24InterfaceVccerrError,     // 16 SIM supply error
    hsmc2_23InterfaceInsertError,     // 17 SIM insertion error
    hsmc2_22InterfaceExtractError,    // 18 SIM extraction error
    hsmc2_20InterfaceMuteError,       // 19 SIM mute card
    hsmc2_21InterfaceEarlyError,      // 20 SIM early answer
    hsmc2_25InterfaceSimReadyInd,     // 21 SIM ready
    heci1_98NullProc,                 // 22 charger voltage fall
    heci1_98NullProc,                 // 23 charger voltage rise
};
}  // namespace

void Sys_InstallPmuInterruptFunctions() { heci0_40InstallInitialFunctions(k_heci_InitialFunctions); }
