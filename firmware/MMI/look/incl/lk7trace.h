// The look's trace hooks and the screen that shows a failed assertion.
#pragma once

#include "basictypes.h"

inline constexpr u16 LK_TRACE_DUMP_SIZE = 1000;
extern u8 BuffDump[LK_TRACE_DUMP_SIZE];

// Trace hooks kept for the trace tools: they do nothing, except that the dump
// clears BuffDump and answers its address.
void lk7_0trace_erase();
void lk7_1trace_write(u8 vp_Type, u8* pp_Data);
void lk7_2trace_read();
void lk7_3Reload_Watchdog();
void* lk7_4trace_dump(void* pp_Data, s32 vp_Size);

// Shows an assertion text over the whole screen. In the look's own task it then
// takes the task's messages and timer expiries (and drops them, kicking the
// watchdog each time) until a key report of the editor process arrives; in any
// other task it writes the text to the trace and returns at once, so that the
// task's protocol traffic is not lost.
void lk_assert_display(const char* pp_Text);
