// Stand-in for the layer 1 synchronous part until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "l1s.h"

#include "dpw0sleep.h"
#include "dsp.h"
#include "plh.h"
#include "rtkconf.h"

u8 RachFlagCount = 0;
u8 v_l1s_FoiStabilized = 0;
namespace {
constexpr u16 L1S_STANDIN_ALLOWANCE = 0xF000;  // frames, about 4.5 minutes
}
// Without layer 1 there is no paging to listen to: its frame treatment hands
// the frame's pending DSP commands (codec and ADC) over and grants deep sleep
// for as long as its allowance can say (the other bounds still apply).
void l1s58_9TdmaInterrupt() {
  DSP0_3Send();
  dpw0_1SetSleepTime(L1S_STANDIN_ALLOWANCE);
}
void l1s60_0HandleResults(u8) {}
// No packet channel yet: no ARFCN (a value outside every band).
u16 l1s8_20GprsTxFreq() { return 0xFFFF; }
t_seq_global s_l1s_Gl{};
// The control loops are not built yet: the temperature reading and a
// neighbour's gain are taken and not used.
void l1s6_24TempMeasResult(s32) {}
void l1s6_12PutAgc(u16, s16) {}
t_dsp_Time s_l1s_CtxTime{};
// Senders whose contents come from the measurement treatments, the CBCH
// reader and the PBCCH reader: those are not built yet, so nothing is sent.
void l1s9_6SendMpRxSacchInd() {}
void l1s9_11SendMpMeasInd() {}
void l1s9_14SendMpRxCbchInd() {}
void l1s9_23SendMpPackNC12MeasInd() {}
void l1s9_24SendMpPackExtMeasInd() {}
void l1s9_25SendMpPackMeasInd() {}
void l1s9_30SendMpPackRxPbcchInd() {}
