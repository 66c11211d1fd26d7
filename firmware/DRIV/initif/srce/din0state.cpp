// The start-up's state every module reads (din0init.h): the start mode and its
// flags, the power-on cause, the switches the handshake set, the flip and the
// exception information kept through a reset. The start-up writes them; they
// live here so that the modules reading them depend on nothing above.
#include "din0init.h"
#include "din1exce.h"
#include "dintypes.h"

DIN_PROTECTED_RAM u32 s_din_InitStatus;
u8 v_din_InitStatus;
u8 v_din_PowerOnCause;
u8 v_din_InitType;
u8 v_din_InitMode;
bool v_din_TatStatus;
bool v_din_RamTestFailed;
u16 v_din_EnvTypeMsg = HARI_ENV_INIT_ON_REQ;
u8 v_din_TraceOnUart0;
u8 Flip_On_Off_Flag;
u8 v_din_KernelStartMode;
u8 v_din_PmuStatusAtStart;
void (*p_tatmain_BackgroundLoop)() = din0_5NullProcedure;

DIN_PROTECTED_RAM u32 v_din_IllegalExceptionInfo;

void din0_5NullProcedure() {}
