// Entries of the sequencers and mode changes the control loop and the mode
// queue call. Until each is built, its entry only sets the L1S mode the entry
// leads to and sends the confirmation it owns, so that L1A's mode follows the
// orders; the sequencers' own frame work is empty (nothing is programmed in the
// DSP for them).
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s.h"

void l1s11_5IdleCbchRead(const t_CBCH_read_req*) {}
void l1s11_6IdleCbchSkipStop(const t_CBCH_skip_stop_req*) {}
void l1s13_0PackFullPccchInit(const void*) {
  s_l1s_Gl.mode = L1S_MODE_PACK_PCCCH_STEP1;
  l1s9_28SendMpPackModePccchCnf();
}
void l1s13_1PackFullPccchSeq() {}
