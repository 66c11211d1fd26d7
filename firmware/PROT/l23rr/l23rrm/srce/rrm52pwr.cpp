// Power-scan results: layer 1's PH_POWER_IND puts each carrier's level into the power-level
// list and the campaign goes on with the next band group of the request; the dedicated BA
// list's carriers are marked searched.
#include "l1a_prim.h"
#include "rr04sel.h"
#include "rrhdl.h"
#include "rrm57sys.h"
#include "rrml1.h"

void rrm52_26SortPowerCnf() {
  for (u8 i = 0; i + 1 < RRM_BA_CAPACITY; ++i) {
    const u16 arfcn = s_rrm_DedicatedBaCells.rf_nei_cell_channels[i];
    if (arfcn == RRM_NO_ARFCN) break;
    rrm51_39ResetAlreadySearched(arfcn);
    rrm51_36SetPowerLevListSearchStatus(arfcn, 1);
  }
}

t_RtkState rr01_13All_MPH_POWER_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);  // the list is checked to end within its entries
  // The pairs (carrier, level) up to the first carrier 0xFFFF, within the block received.
  std::size_t entries = rrm_BodyLength(p_rrm_InFsmMsgPtr) / sizeof(Measure_t);
  if (entries > L1_POWER_IND_ENTRIES) entries = L1_POWER_IND_ENTRIES;
  const Measure_t* m = reinterpret_cast<const Ph_PowerInd_t*>(rrm_Body(p_rrm_InFsmMsgPtr))->Meas;
  for (std::size_t i = 0; i < entries && m[i].Arfcn != L1_NONE_U16; ++i) {
    rrm51_34PutRxlevInLevelList(m[i].Arfcn, m[i].RxLev, 0);
  }
  // The next band group of a full scan.
  const u8 next = static_cast<u8>(v_rrm_FreqBandReq.index + 1);
  if (v_rrm_FastPwr == 0 && next < sizeof v_rrm_FreqBandReq.List && v_rrm_FreqBandReq.List[next] != 0) {
    v_rrm_FreqBandReq.index = next;
    rrm52_42CreNextPowerReq(v_rrm_FreqBandReq.synchro_type);
    return nullptr;
  }
  // The campaign is over. After a scan of the stored carriers only, the selection looks at the
  // stored list's cells and the strongest ones before cells of another PLMN are considered.
  const bool fast = v_rrm_FastPwr != 0;
  v_rrm_FastPwr = 0;
  v_rrm_PowerCampaignOccur = 0;
  s_rrm_Flags.power_ind_received = 1;
  const t_RtkState state = rr_ActiveState();
  if (state == s_rrm_Psa) {
    s_rrm_Flags.power_ind_received = 0;
  } else if (state == s_rrm_Sel) {
    if (fast) v_rrm_BaOrHighRxLvlCellCheck = 1;
    rrm52_26SortPowerCnf();
    rr02_04SearchCell();
  } else if (state == s_rrm_Gap && v_rrm_CampedStatus == RRM_NOT_CAMPED) {
    rrm52_26SortPowerCnf();
    return rr02_05SearchNextPlmnCell();
  } else if (state == s_rrm_Gap) {
    return rr13_CampedScanDone();
  } else if (state == s_rrm_Emi) {
    rrm63_02CreMultiCtxReq(8);
  }
  return nullptr;
}
