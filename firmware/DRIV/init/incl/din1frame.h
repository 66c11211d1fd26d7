// The TDMA frame interrupt's treatment as the kernel tick needs it: frames are
// counted, layer 1's frame handler runs, and every second frame is a kernel
// tick. (Interim until the interrupt routing takes the frame source over.)
#pragma once

#include <cstdint>

typedef void (*t_din_IntHandler)();

// Layer 1's frame handler slot (the empty routine until layer 1 installs its own).
extern t_din_IntHandler p_din_AddressFrameInt;
// Frames counted by the frame treatment.
extern std::uint32_t v_din1_RtkTick;

void din0_5NullProcedure();
// Interim: called at the end of every IRQ for sources the interim path does not
// route yet (tests hook the I2C controller and the PMU line here).
extern t_din_IntHandler p_din_InterimExtraIrq;
void din1_1FrameInterrupt();
// Starts and stops the TDMA frame timer.
void din1_StartFrameTimer();
void din1_StopFrameTimer();
