// RR's private helpers shared by its sources.
#pragma once

#include "rrm.h"

// Whether a carrier has a record in RR's cell list, and whether it belongs to the BA list of
// the current camping (the dedicated list on a dedicated channel, else the idle list).
bool rrm_IsInCellList(u16 vp_Arfcn);
bool rrm_IsInCampedBaList(u16 vp_Arfcn);
