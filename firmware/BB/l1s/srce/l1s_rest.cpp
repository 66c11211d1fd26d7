// DSP-result expectation and dispatch, neutral until they are built: no result
// is awaited, so every result is left unread by layer 1 and nothing is ignored.
#include "basictypes.h"
#include "l1s.h"

void l1s60_0HandleResults(u8) {}
void l1s58_10CheckWraparound() {}
void l1s10_4IgnoreDspRead(u32) {}
// No packet channel yet: no ARFCN (a value outside every band).
u16 l1s8_20GprsTxFreq() { return 0xFFFF; }
