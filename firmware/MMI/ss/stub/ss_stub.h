// Steering of the supplementary-services application's stand-in (tests only).
#pragma once

#include "basictypes.h"

// The dialling code of the last language-reset string (0xFFFF, none, by default).
void ss_stub_SetIntDialCodeForLangReset(u16 vp_Code);
