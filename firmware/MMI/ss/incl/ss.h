// Supplementary-services application: state that other modules read.
#pragma once

#include "basictypes.h"

// Image of the call-divert status icon (0..4).
extern u8 gv_DivertIconFlag;
