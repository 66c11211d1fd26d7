/*
 * Writes RR's globals directly, without sending messages, so that a test starts from a known
 * state; the camped set-up builds on the band set-up.
 */
#include "rrm_task_rig.h"

#include "l23rrm.h"
#include "rrm_celldb.h"

namespace rrm_task_rig {

void InStateOnBands(t_RtkState state) {
  RrInstance()->p_ActiveState = state;
  v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
  v_rrm_FreqBandInUse = 2;
}

void CampedOnGprsCell62(t_RtkState state) {
  InStateOnBands(state);
  // Initialised first, so the values below are the ones that stay.
  rrm60_23InitCell(&a_rrm_CellList[0]);
  a_rrm_CellList[0].bcch_arfcn = 62;
  a_rrm_CellList[0].flags = 0;
  a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
  a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  v_rrm_MsMode = 3;
}

}  // namespace rrm_task_rig
