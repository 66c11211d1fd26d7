// System information read on a reselection target while RR is still camped elsewhere: kept as the
// layer-1 indications it came in, and applied to the camped-cell store when the target becomes the
// camped cell, so that the new cell is served at once without reading its BCCH again.
#include <cstring>
#include <initializer_list>

#include "l1a_prim.h"
#include "l23rrm.h"
#include "rrm57sys.h"
#include "rrmgprs.h"

u8 a_rrm_TargetSysinfoInCcchInd[RRM_TARGET_SI_SLOTS][RRM_TARGET_IND_LEN];
u8 a_rrm_TargetSI13InCchInd[RRM_TARGET_IND_LEN];
u16 v_rrm_TargetSysinfoFlags;

static_assert(sizeof(Ph_CcchInd_t) == RRM_TARGET_IND_LEN, "a kept indication is one PH_CCCH_IND body");

namespace {

constexpr u8 kPd = 0x06;                      // radio resources management
constexpr u8 kNcdOctet = 3;                   // neighbour cell description of SI2
constexpr u8 kExtInd = 0x20;                  // SI2bis broadcast
constexpr u32 kErrForeignBlock = 0x0C394900;  // a kept block of another carrier or type (low octet: type)

// The kept indication of a message type and its bit in v_rrm_TargetSysinfoFlags.
u8* SlotOf(u8 vp_MsgType, u16* pp_Bit) {
  switch (vp_MsgType) {
    case RRM_MT_SI1:
      *pp_Bit = RRM_SI1_SETTLED;
      return a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI1];
    case RRM_MT_SI2:
      *pp_Bit = RRM_SI2_RECEIVED;
      return a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI2];
    case RRM_MT_SI3:
      *pp_Bit = RRM_SI3_RECEIVED;
      return a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI3];
    case RRM_MT_SI4:
      *pp_Bit = RRM_SI4_RECEIVED;
      return a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI4];
    case RRM_MT_SI2BIS:
      *pp_Bit = RRM_SI2BIS_RECEIVED;
      return a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI2BIS];
    case RRM_MT_SI2TER:
      *pp_Bit = RRM_SI2TER_RECEIVED;
      return a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI2TER];
    case RRM_MT_SI13:
      *pp_Bit = RRM_SI13_RECEIVED;
      return a_rrm_TargetSI13InCchInd;
    default:
      *pp_Bit = 0;
      return nullptr;
  }
}

bool Kept(u16 vp_Bit) { return (v_rrm_TargetSysinfoFlags & vp_Bit) != 0; }

}  // namespace

void rrm57_49StoreTargetSysinfo(u8 vp_MsgType) {
  u16 bit = 0;
  const u8* slot = SlotOf(vp_MsgType, &bit);
  T_cell_info* cell = p_rrm_CampedCellPtr;
  if (slot == nullptr || !Kept(bit) || cell == nullptr) return;
  Ph_CcchInd_t ind;
  std::memcpy(&ind, slot, sizeof ind);
  const u8* d = ind.Data;
  if (vp_MsgType == RRM_MT_SI1 && d[0] == 0) {
    // SI1 settled without being broadcast (a block of its position was another message).
    std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI1], 0, RRM_SI_ROW_LEN);
    v_rrm_BandIndicator = 0;
    v_rrm_ReceivedSysinfoFlags |= RRM_SI1_SETTLED;
    return;
  }
  // Only a block of this cell, of the type its slot stands for, is taken.
  if (ind.Arfcn != cell->bcch_arfcn || ind.Bfi != 0 || d[1] != kPd || d[2] != vp_MsgType) {
    rrm_Report(kErrForeignBlock + vp_MsgType);
    return;
  }
  if (vp_MsgType == RRM_MT_SI1) v_rrm_ReceivedSysinfoFlags |= RRM_SI1_SETTLED;
  rrm57_ApplyCampedSysinfo(cell, d);
}

void rrm57_48UpdateCampedSysinfo() {
  T_cell_info* cell = p_rrm_CampedCellPtr;
  const bool bis = rrm60_53IsSysInfoBisSupported();
  const bool ter = rrm60_54IsSysInfoTerSupported();
  v_rrm_ReceivedSysinfoFlags = 0;
  // Rows of messages the target did not give hold the previous cell's: they must not take part in
  // the new cell's lists.
  if (!Kept(RRM_SI1_SETTLED)) {
    std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI1], 0, RRM_SI_ROW_LEN);
    v_rrm_BandIndicator = 0;
  }
  if (bis && !Kept(RRM_SI2BIS_RECEIVED)) std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2BIS], 0, RRM_SI_ROW_LEN);
  if (ter && !Kept(RRM_SI2TER_RECEIVED)) std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2TER], 0, RRM_SI_ROW_LEN);
  // The idle BA list is the new cell's alone: until its parts are complete it is empty.
  for (T_neighbor_cell_data* ba : {&s_rrm_IdleBaCells, &s_rrm_UnfilteredIdleBaCells}) {
    *ba = T_neighbor_cell_data{};
    for (auto& a : ba->rf_nei_cell_channels) a = RRM_NO_ARFCN;
  }

  for (u8 type : {RRM_MT_SI1, RRM_MT_SI2, RRM_MT_SI2BIS, RRM_MT_SI3, RRM_MT_SI2TER, RRM_MT_SI4, RRM_MT_SI13}) {
    rrm57_49StoreTargetSysinfo(type);
  }

  // A part that did not come: given up when the cell says it is not broadcast, else awaited.
  T_neighbor_cell_data& ba = s_rrm_IdleBaCells;
  if (bis && !Kept(RRM_SI2BIS_RECEIVED)) {
    const u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
    ba.v_StateSIBis = (si2[0] != 0 && !(si2[kNcdOctet] & kExtInd)) ? 2 : 0;
  }
  if (ter && !Kept(RRM_SI2TER_RECEIVED)) ba.v_StateSITer = (cell != nullptr && cell->si2terind) ? 0 : 2;
  if (ba.v_StateSI && !(bis && ba.v_StateSIBis == 0) && !(ter && ba.v_StateSITer == 0)) {
    rrm57_10StoreSysinfo2();
  } else {
    ba.v_Validity = 0;
  }
  v_rrm_TargetSysinfoFlags = 0;
}
