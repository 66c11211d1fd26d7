// Supervision of PSI1 / SI13 reading (GSM 04.60 5.5.1.1: the handset reads PSI1 or SI13 at
// least every 30 s and considers the cell's packet system information lost after 60 s).
// T_RRM_PSI_1_13_TO_BE_DECODED asks layer 1 again for the message in transfer, where layer 1
// reads it only on request; T_PSI_1_13 leaves the cell. A layer 1 that has just entered
// transfer is given the decoding request it could not take before.
#include "rr04sel.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {
bool CampedPbcch() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag; }

bool PacketAccessForUplinkTbf() { return (s_rrm_Access.establish_reason & 0xF0) == 0x70; }
}  // namespace

void rrm40_83PtrTPsiToBeDecodedExpiry() {
  if (!CampedPbcch()) {
    rrm71_09CrePackSiDecodeReq(1, static_cast<u16>(rrm40_Si13PositionBits() | v_rrm_sysinfo_Flags));
    v_rrm_PsiOnPbcch = 2;
    return;
  }
  // PSI1 (and what the acquisition still lacks) in acquisition mode, else PSI1 alone.
  if (v_rrm_AcqInProgress == 1 || v_rrm_AcqInProgress == 2) {
    rrm71_06CrePackPsiDecodeReq(3, 1);
  } else {
    rrm71_06CrePackPsiDecodeReq(1, 2);
  }
  v_rrm_PsiOnPbcch = 3;
}

void rrm40_90ActOnL1StateChange() {
  switch (v_rrm_AcqInProgress) {
    case 0:
      if (!v_rrm_PSI_1_13_RECEIPT) rrm40_83PtrTPsiToBeDecodedExpiry();
      break;
    case 1:
      rrm71_06CrePackPsiDecodeReq(3, 1);
      break;
    case 2:
      break;  // the complete acquisition asks for itself
    default: {
      // An SI acquisition: what is still awaited, and SI13 until it has been read.
      u16 mask = v_rrm_sysinfo_Flags;
      if (!v_rrm_PSI_1_13_RECEIPT) mask = static_cast<u16>(mask | rrm40_Si13PositionBits());
      rrm71_09CrePackSiDecodeReq(1, mask);
      break;
    }
  }
}

t_RtkState rr01_28All_T_PSI_1_13_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_I51 || s == s_rrm_I52 || s == s_rrm_Ptr) {
    // Neither PSI1 nor SI13 for 60 s: the cell's packet system information is lost.
    return rr02_03InitCellRes(12);
  }
  if (s == s_rrm_Wae && PacketAccessForUplinkTbf()) rrm51_09StartTimer(T_PSI_1_13);
  return nullptr;
}

t_RtkState rr01_33All_T_RRM_PSI_1_13_TO_BE_DECODED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_PSI_1_13_RECEIPT = 0;
  if (v_rrm_CampedStatus != RRM_CAMPED_LIMITED) rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
  if (rr_ActiveState() == s_rrm_Ptr && rrm40_91CanL1HandleDecodeReq()) rrm40_83PtrTPsiToBeDecodedExpiry();
  return nullptr;
}
