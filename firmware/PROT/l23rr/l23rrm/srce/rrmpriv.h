// RR's private helpers shared by its sources.
#pragma once

#include "rrm.h"

// Whether a carrier has a record in RR's cell list, and whether it belongs to the BA list of
// the current camping (the dedicated list on a dedicated channel, else the idle list).
bool rrm_IsInCellList(u16 vp_Arfcn);
bool rrm_IsInCampedBaList(u16 vp_Arfcn);
// Whether the mobile supports AMR or half-rate speech; whether the camped cell has a PBCCH;
// the camped cell's PLMN (false when not camped).
bool rrm_AmrOrHalfRateSupported();
bool rrm_CampedCellHasPbcch();
bool rrm_CampedCellPlmn(T_plmn_selected* pp_Plmn);
// The camped cell's carrier (0xFFFF none).
u16 rrm_CampedCellArfcn();
// Whether the camped cell's SI2 neighbour description has its extension bit set; whether the
// camped cell announces SI2ter (and the mobile supports it).
bool rrm_CampedSi2Extension();
bool rrm_CampedSi2ter();
// Whether a return to the old cell after a failed cell change order is under way.
bool rrm_PccoReturnOngoing();
