// The rest of the synchronous part: definitions other modules rely on until
// the frame interrupt, the sequencers, the control loops and the packet
// result handlers are built. Each is neutral: its value means "nothing", its
// function does nothing beyond what is said.
#include "basictypes.h"
#include "l1s.h"

#include "dpw0sleep.h"
#include "dsp.h"
#include "plh.h"
#include "rtkconf.h"

// No access burst sent: a blocking report keeps its own code.
u8 RachFlagCount = 0;
// Frequency not yet reported stable.
u8 v_l1s_FoiStabilized = 0;
namespace {
constexpr u16 L1S_STANDIN_ALLOWANCE = 0xF000;  // frames, about 4.5 minutes
}
// Without the frame work there is no paging to listen to: the frame treatment
// hands the frame's pending DSP commands (codec and ADC) over and grants deep
// sleep for as long as its allowance can say (the other bounds still apply).
void l1s58_9TdmaInterrupt() {
  DSP0_3Send();
  dpw0_1SetSleepTime(L1S_STANDIN_ALLOWANCE);
}
// No packet channel yet: no ARFCN (a value outside every band).
u16 l1s8_20GprsTxFreq() { return 0xFFFF; }
// The L1S global state (the frame interrupt owns it).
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

// Packet-mode result handlers and the GSM rows of the result decoding and the
// sequencers: the hook gets the code; without one the result is consumed.
t_l1s_ResultHook p_l1s_GprsIdleResultHook = nullptr;
t_l1s_ResultHook p_l1s_GprsTransferResultHook = nullptr;
t_l1s_ResultHook p_l1s_GprsOtherResultHook = nullptr;
t_l1s_ResultHook p_l1s_GsmRowResultHook = nullptr;
void l1s17_0HandleResults(u16 code) {
  if (p_l1s_GprsIdleResultHook != nullptr) p_l1s_GprsIdleResultHook(code);
}
void l1s67_1HandleResults(u16 code) {
  if (p_l1s_GprsTransferResultHook != nullptr) p_l1s_GprsTransferResultHook(code);
}
void l1s17_3HandleResults(u16 code) {
  if (p_l1s_GprsOtherResultHook != nullptr) p_l1s_GprsOtherResultHook(code);
}
void l1s60_4GsmResultRow(u16 code) {
  if (p_l1s_GsmRowResultHook != nullptr) p_l1s_GsmRowResultHook(code);
}
