// Parts of L1S that later builds take over, neutral until then.
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s.h"

// Senders whose contents come from the packet measurement treatments and
// the PBCCH reader: those are not built yet, so nothing is sent.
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
void l1s60_4GsmResultRow(u16 code) {
  if (p_l1s_GsmRowResultHook != nullptr) p_l1s_GsmRowResultHook(code);
}
