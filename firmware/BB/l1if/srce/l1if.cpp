// Layer 1's state read below it: L1A sets its mode and the circuit call flag as
// it moves between its modes; the DSP driver and the codec's ADC read them here.
#include "l1if.h"

u8 v_l1a_Mode = 0;
u8 v_l1a_CsCallPending = 0;

u8 l1if_Mode() { return v_l1a_Mode; }
