// Layer 1's state that the drivers below it read: L1A's mode and its circuit
// call flag. They stand here (srce/l1if.cpp), below the drivers; L1A writes
// them, the DSP driver (burst timing, traffic channel) and the codec's ADC read
// them without naming L1A.
#pragma once

#include "basictypes.h"

// L1A's mode: 0 null, 1 synchronisation, 2 idle, 3 access, 4 dedicated,
// 5 packet idle, 6 packet access, 7 packet transfer.
extern u8 v_l1a_Mode;
// 1 from a dedicated request met in packet mode until the packet mode ends or
// idle mode is entered (a packet transfer may then not start).
extern u8 v_l1a_CsCallPending;
// L1A's mode, for the drivers below layer 1.
u8 l1if_Mode();
