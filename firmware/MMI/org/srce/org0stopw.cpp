// The stopwatch's state as the rest of the handset reads it; the stopwatch
// screens set it.
#include "org.h"

bool fTimerOn;
u8 nbStop;
u8 gv_alarming;
