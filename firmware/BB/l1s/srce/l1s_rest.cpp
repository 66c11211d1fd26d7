// Parts of L1S that later builds take over, neutral until then.
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s.h"

// Packet-mode result handlers and the GSM rows of the result decoding and the
// sequencers: the hook gets the code; without one the result is consumed.
t_l1s_ResultHook p_l1s_GprsIdleResultHook = nullptr;
t_l1s_ResultHook p_l1s_GprsTransferResultHook = nullptr;
t_l1s_ResultHook p_l1s_GprsOtherResultHook = nullptr;
t_l1s_ResultHook p_l1s_GsmRowResultHook = nullptr;
void l1s60_4GsmResultRow(u16 code) {
  if (p_l1s_GsmRowResultHook != nullptr) p_l1s_GsmRowResultHook(code);
}
