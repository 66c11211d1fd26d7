// The kernel services the start-up, interrupt and error code use, gathered in
// one place (the error handler runs before, inside and after the kernel).
#pragma once

#include "din0init.h"
#include "dintypes.h"

// The parameter block of the RAM-dump setting (v_hee_RamDumpOn).
constexpr u16 DIN_BLOCK_RAM_DUMP_ON = 0x0F73;

void din_kern_MaskAll();
void din_kern_EnableInt();
void din_kern_DisableInt();
u32 din_kern_SaveDisableInt();
void din_kern_RestoreInt(u32 vp_Previous);
void din_kern_EnterRegion();
bool din_kern_AtInterruptLevel();
bool din_kern_AtFiqLevel();  // an FIQ handler runs (innermost or not)
// FIQ unmasked / masked at the processor (the FIQ first-level handlers nest by level with it).
void din_kern_EnableFiq();
void din_kern_DisableFiq();
u8 din_kern_CurrentTaskNumber();
u32 din_kern_TickCounter();
void din_kern_SetTaskEvent(u8 vp_Task, u16 vp_EventBit);
u32 din_kern_InterruptedLR();
u32 din_kern_StoredProgCounter(u8 vp_Which);
u16 din_kern_LastRequestedLength();
u32 din_kern_NonEmptyPoolMask();
void din_kern_SendErrorToTestTool(u32 vp_FrameNumber, u32 vp_Code);
// Sends the test-tool copies kept while no message could be sent (called from
// task level; does nothing at interrupt level or before the kernel runs).
void din_kern_SendPendingErrorsToTestTool();
void din_kern_TakeResetSnapshot(t_din_ResetSnapshot* pp_Snapshot);
bool din_kern_TakeVectorEntry();
void din_kern_Start();
