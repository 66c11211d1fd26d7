// Stand-in for the melody process until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hmel.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_mel_INIT)
void hmel1_22InstanceMelody() { plh_CreateInstance(PROCESS_MEL); }
