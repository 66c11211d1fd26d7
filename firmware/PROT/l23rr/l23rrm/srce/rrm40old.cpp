// Back on the old cell after a packet cell change order that failed (GSM 04.60 8.4.2): layer 1
// has re-established the old PBCCH, RR takes back the packet system information it kept of the
// old cell instead of reading it again, rebuilds what derives from it and camps in packet idle.
#include "l23lint.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrm57sys.h"
#include "rrml1.h"
#include "rrmpriv.h"

u8 v_rrm_ReturnToOldCell = 0;

void rrm40_68RestoreOldPsi() {
  s_rrm_SysInfoBit = s_rrm_SysInfoBit_old;
  s_rrm_CellChannelDesc = s_rrm_CellChannelDescOld;
  v_rrm_PsiRcvFlags = v_rrm_PsiRcvFlagsOld;
  if (p_rrm_CampedCellPtr != nullptr) p_rrm_CampedCellPtr->PbcchPresentFlag = 1;
  rrm40_19UpdateGlobalData();
  rrm80_20NMOChangeIndNeeded(1);
  rrm83_04SetMeasModeForNewCell();
  rrm40_ProcessPsi45();
  rrm40_BaListAndNeighbours();
  if (v_rrm_ActReqReceived) {
    rrm54_03CreRrActCnf();
  } else {
    rrm54_04CreRrActInd();
  }
  rrm51_04PutMessageBuffer();
}

t_RtkState rr29_10Psa_PH_PACK_REESTAB_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!v_rrm_OldCellPsiStored) {
    // Nothing kept to return to: the acquisition in Psa reads the cell again.
    rrm_Report(RRM_ERR_REESTAB_WITHOUT_OLD_PSI);
    return nullptr;
  }
  v_rrm_ReturnToOldCell = 1;
  v_rrm_LastCampedArfcn = v_rrm_OldCellArfcn;
  // The old cell's packet channel.
  v_rrm_Tsc = v_rrm_TscOld;
  v_rrm_ArfcnFlag = v_rrm_ArfcnFlagOld;
  v_rrm_MAOI = v_rrm_MAOI_Old;
  v_rrm_ARFCN = v_rrm_ARFCN_Old;
  rrm40_68RestoreOldPsi();
  v_rrm_NonDrxFlags = 0;
  rrm51_10StopTimer(T_NON_DRX);
  lint02_04SetLastServingCell(rrm_CampedCellArfcn());
  rrm71_03CrePackIdle52Req(2, 0);
  return s_rrm_I52;
}

// A return to the old cell after a failed packet cell change order is not followed on the CCCH
// access path: none counts as under way.
bool rrm_PccoReturnOngoing() { return false; }
