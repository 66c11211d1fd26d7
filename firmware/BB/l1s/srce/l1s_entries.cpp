// Entries of the sequencers and mode changes the control loop and the mode
// queue call. Until each is built, its entry only sets the L1S mode the entry
// leads to and sends the confirmation it owns, so that L1A's mode follows the
// orders; the sequencers' own frame work is empty (nothing is programmed in the
// DSP for them).
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s.h"

void l1s15_44DynamicTestSeq() {}
