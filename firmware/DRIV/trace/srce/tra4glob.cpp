// Trace service: module-wide data.
#include "basictypes.h"
#include "dintypes.h"
#include "tra.h"

t_TCTEntry a_tra0_TCTList[TRA_NB_TCT];

// The message history lies in the RAM kept through a watchdog reset, so the
// start after a crash can still save it.
DIN_RESET_RAM u32 v_HistoryMsgIdx;
DIN_RESET_RAM u8 v_HistoryFrame[4 * TRA_HISTORY_ENTRIES];
DIN_RESET_RAM u8 v_HistoryTxRx[4 * TRA_HISTORY_ENTRIES];
DIN_RESET_RAM u8 v_HistoryTypeLen[4 * TRA_HISTORY_ENTRIES];
DIN_RESET_RAM u8 v_HistoryMsgPtr[4 * TRA_HISTORY_ENTRIES];

u8 v_tra_AutomaticStart = 0;
char szTheTargetSWVersion[] = "@(#) |  |  |  | F840000000118000 | HW1.0 | dspVxxxx";
char tra1_trace_buffer[1000];
