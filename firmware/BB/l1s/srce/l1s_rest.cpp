// Parts of L1S that later builds take over, neutral until then.
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s.h"

// DSP-result expectation and dispatch: no result is awaited, so every result
// is left unread by layer 1 and nothing is ignored.
void l1s60_0HandleResults(u8) {}
void l1s58_10CheckWraparound() {}
void l1s10_4IgnoreDspRead(u32) {}
// No packet channel yet: no ARFCN (a value outside every band).
u16 l1s8_20GprsTxFreq() { return 0xFFFF; }
// The control loops are not built yet: the temperature reading and a
// neighbour's gain are taken and not used.
void l1s6_24TempMeasResult(s32) {}
void l1s6_12PutAgc(u16, s16) {}
// Senders whose contents come from the measurement treatments, the CBCH
// reader and the PBCCH reader: those are not built yet, so nothing is sent.
void l1s9_6SendMpRxSacchInd() {}
void l1s9_11SendMpMeasInd() {}
void l1s9_14SendMpRxCbchInd() {}
void l1s9_23SendMpPackNC12MeasInd() {}
void l1s9_24SendMpPackExtMeasInd() {}
void l1s9_25SendMpPackMeasInd() {}
void l1s9_30SendMpPackRxPbcchInd() {}
