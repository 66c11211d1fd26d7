// Supervisor traces: formatted text records with the module, a running
// counter, the source file and line in front. Every text is formatted on the
// caller's stack and cut at UPV_TRACE_MAX characters; callers guard with
// IsTraceEnable (upv2_1SpvTrace2 checks it itself).
#pragma once

#include "basictypes.h"

inline constexpr u16 UPV_TRACE_MAX = 1279;
inline constexpr u32 UPV_RAMDUMP_SIZE = 102400;

// The module, file and line that upv2_1SpvTrace puts in front of its text
// (set by the caller just before the call; UPV_TRACE passes them itself).
extern u8 gv_upv_TraceModule;
extern const char* gp_upv_TraceFile;
extern u16 gv_upv_TraceLine;

// "<module counter> file #line text" under the caller's process (77 is traced as 19).
void upv2_1SpvTrace(u8 vp_Process, const char* pp_Format, ...) __attribute__((format(printf, 2, 3)));
// "<0xprocess> text"; does nothing while traces are off.
void upv2_1SpvTrace2(u8 vp_Process, const char* pp_Format, ...) __attribute__((format(printf, 2, 3)));
// upv2_1SpvTrace with the module, file and line given.
void upv2_3SpvTraceAt(u8 vp_Module, const char* pp_File, u16 vp_Line, u8 vp_Process, const char* pp_Format, ...)
    __attribute__((format(printf, 5, 6)));
#define UPV_TRACE(module, process, ...) upv2_3SpvTraceAt((module), __FILE__, __LINE__, (process), __VA_ARGS__)
// A header line and then the buffer in raw records of 512 octets and a last shorter one.
void DumpingBuffer(u8 vp_Process, const u8* pp_Buffer, u16 vp_Size);
// Appends the last vp_Length octets of the latest trace text to the RAM ring
// (a_upv_RamDump), each record ended by 10, 13.
void ramdump_Trace(u16 vp_Length);
extern u8 a_upv_RamDump[UPV_RAMDUMP_SIZE];
extern u32 v_upv_RamDumpIndex;       // where the next record goes
extern u32 v_upv_RamDumpLastRecord;  // where the latest record starts
