// The TDMA frame interrupt as the kernel tick needs it: frames are counted,
// layer 1's frame handler runs, and every second frame is a kernel tick
// (din1_1FrameInterrupt of the interrupt routing, source 14).
#pragma once

#include "basictypes.h"

#include "din1exce.h"

typedef t_din_Handler t_din_IntHandler;

// Frames counted by the frame treatment.
extern u32 v_din1_RtkTick;

void din0_5NullProcedure();
// Starts and stops the TDMA frame timer (with its interrupt source).
void din1_StartFrameTimer();
void din1_StopFrameTimer();
// Enables the frame interrupt source at the interrupt controller (the kernel's
// tick), for a frame timer started elsewhere.
void din1_32EnableFrameInterrupt();
