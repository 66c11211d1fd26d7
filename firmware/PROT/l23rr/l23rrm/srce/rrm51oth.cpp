// RR's small helpers: output powers, the state number of error reports, the test
// SIM, the false-near-cell table.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "l1a_prim.h"
#include "rrm.h"
#include "rrhdl.h"
#include "rrm57sys.h"
#include "rrmpriv.h"
#include "rtkconf.h"

// Answers small questions for the rest of RR from its global state: powers for a band, a number
// for the active state, the carrier a layer-1 indication refers to. It also keeps the false-near
// table, where RRM_NO_ARFCN marks a free slot; adding does not look for duplicates, so
// rrm51_30IsArfcnInFalseNearInfo has to be asked first. The neighbour lists use the same value as
// their end mark, which ties the clearing of the idle lists to the lookup in them.
bool rrm51_15SimTestCard() { return v_rrm_SimAdOpMode == 128 || v_rrm_SimAdOpMode == 129 || v_rrm_SimAdOpMode == 4; }

u8 rrm51_24PowerLevelToNominalPower(u8 vp_Level) {
  // GSM 05.05 power-control levels.
  switch (v_rrm_FreqBandInCell) {
    case 1:
    case RRM_BAND_900:
    case RRM_BAND_850:
      if (vp_Level <= 2) return 39;
      // Two dB per level: level 3 gives 37 dBm, 5 gives 33 and 18 gives 7. Higher levels stay at
      // 5.
      if (vp_Level <= 18) return static_cast<u8>(43 - 2 * vp_Level);
      return 5;
    case RRM_BAND_1900:
      // Level 0 gives 30 dBm and 15 gives 0. Levels 16 to 29 are reported here, while the default
      // branch returns 0 for its unused levels without a report.
      if (vp_Level <= 15) return static_cast<u8>(30 - 2 * vp_Level);
      if (vp_Level == 30) return 33;
      if (vp_Level == 31) return 32;
      rrm_Report(0x0C331800);
      return 0;
    default:
      if (vp_Level <= 14) return static_cast<u8>(30 - 2 * vp_Level);
      if (vp_Level == 29) return 36;
      if (vp_Level == 30) return 34;
      if (vp_Level == 31) return 32;
      return 0;
  }
}

u8 rrm51_25MaxOutputRFPower() {
  // Power class 4 on 900 and 850 (33 dBm), class 1 on 1800 and 1900 (30 dBm).
  if (v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) {
    switch (v_rrm_FreqBandInCell) {
      case 1:
      case RRM_BAND_900:
      case RRM_BAND_850:
        return 33;
      case RRM_BAND_1800:
      case RRM_BAND_1900:
        return 30;
      default:
        rrm_Report(0x0C331900);
        return 33;
    }
  }
  if (v_rrm_ConfigFreqBand & (RRM_CFG_900 | RRM_CFG_850)) return 33;
  if (v_rrm_ConfigFreqBand & (RRM_CFG_1800 | RRM_CFG_1900)) return 30;
  rrm_Report(0x0C331901);
  return 33;
}

u8 rrm51_26GetDebugCurrentState() {
  t_RtkState s = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_RR, &s);
  static const struct {
    const t_OperationDescriptor* table;
    u8 number;
  } k_States[] = {{s_rrm_Sel, 1},  {s_rrm_Ass, 2},   {s_rrm_Asf, 3},  {s_rrm_Asy, 4},  {s_rrm_Aht, 5},
                  {s_rrm_Cch, 6},  {s_rrm_Emi, 7},   {s_rrm_Es0, 8},  {s_rrm_Es3, 9},  {s_rrm_Gap, 10},
                  {s_rrm_Hof, 11}, {s_rrm_Idl, 12},  {s_rrm_Lro, 13}, {s_rrm_Lrt, 14}, {s_rrm_Nro, 15},
                  {s_rrm_Nrt, 16}, {s_rrm_Null, 17}, {s_rrm_Syn, 18}, {s_rrm_Wae, 19}, {s_rrm_Wl0, 20},
                  {s_rrm_Wl3, 21}, {s_rrm_I51, 22},  {s_rrm_I52, 23}, {s_rrm_Psa, 24}, {s_rrm_Ptr, 25}};
  // A state is recognised by the address of its operation table. 255 means that the kernel's state
  // matched none of them, which includes a pointer left null.
  for (const auto& e : k_States)
    if (e.table == s) return e.number;
  return 255;
}

bool rrm51_30IsArfcnInFalseNearInfo(u16 vp_Arfcn, u8* pp_Slot) {
  // Asking for RRM_NO_ARFCN would match a free slot. The slot number is written only when the
  // result is true.
  for (u8 i = 0; i < RRM_NB_FALSE_NEAR; ++i) {
    if (a_rrm_FalseNearInfo[i].arfcn == vp_Arfcn) {
      *pp_Slot = i;
      return true;
    }
  }
  return false;
}

bool rrm51_31AddArfcnInFalseNearInfo(u16 vp_Arfcn, u8* pp_Slot) {
  for (u8 i = 0; i < RRM_NB_FALSE_NEAR; ++i) {
    if (a_rrm_FalseNearInfo[i].arfcn == RRM_NO_ARFCN) {
      a_rrm_FalseNearInfo[i].arfcn = vp_Arfcn;
      a_rrm_FalseNearInfo[i].RecvFalseNearSysinfoFlags = 0;
      // The new entry starts with no flags and no message; an old pointer is overwritten, not
      // released. When no slot is free, *pp_Slot is left alone.
      a_rrm_FalseNearInfo[i].msgPtr = nullptr;
      *pp_Slot = i;
      return true;
    }
  }
  rrm_Report(0x0C331F00);
  return false;
}

u16 rrm51_16GiveArfcnInMessage(u16 vp_Op) {
  // The carrier field of the layer-1 indication in hand; a message too short for it gives none.
  std::size_t at;
  if (vp_Op == PH_BSIC_IND || vp_Op == PH_SYNC_ERROR_IND || vp_Op == 0 || vp_Op == 2) {
    at = 0;
  } else if (vp_Op == PH_CCCH_IND || vp_Op == 1) {
    at = offsetof(Ph_CcchInd_t, Arfcn);
  } else if (vp_Op == PH_PACK_PBCCH_IND) {
    at = offsetof(t_l1a_Ph_PackPbcchInd, Arfcn);
  } else if (vp_Op == PH_ERROR_IND || vp_Op == PH_PACK_ERROR_IND) {
    // For error indications the carrier is the camped cell's and the message is not read.
    return rrm_CampedCellArfcn();
  } else {
    rrm_Report(0x0C331000);
    return RRM_NO_ARFCN;
  }
  // Both octets of the field must lie inside the message: at offset 0 it needs at least two octets
  // after the header.
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_Length < RRM_HEADER_LENGTH + at + 2) {
    return RRM_NO_ARFCN;
  }
  u16 arfcn;
  // Copying octets avoids an unaligned read, as the body is addressed by octet offset.
  std::memcpy(&arfcn, rrm_Body(p_rrm_InFsmMsgPtr) + at, sizeof arfcn);
  return arfcn;
}

// ---- The idle BA list as the activation leaves it ---------------------------------------------------
void rrm_ClearIdleBaList() {
  for (T_neighbor_cell_data* l : {&s_rrm_IdleBaCells, &s_rrm_UnfilteredIdleBaCells}) {
    std::memset(l, 0, sizeof *l);
    // Zero is a valid carrier number, so zeroing alone would leave a list full of carrier 0.
    for (T_radio_freq_no& a : l->rf_nei_cell_channels) a = RRM_NO_ARFCN;
  }
}

bool rrm_IsInCampedBaList(u16 vp_Arfcn) {
  // The dedicated list counts only while it is valid; otherwise the idle list is used even in
  // dedicated mode.
  const T_neighbor_cell_data& ba = rrm_IsDedicated(v_rrm_CampedStatus) && s_rrm_DedicatedBaCells.v_Validity
                                       ? s_rrm_DedicatedBaCells
                                       : s_rrm_IdleBaCells;
  if (!ba.v_Validity) return false;
  for (u8 i = 0; i < RRM_BA_CAPACITY && ba.rf_nei_cell_channels[i] != RRM_NO_ARFCN; ++i) {
    if (ba.rf_nei_cell_channels[i] == vp_Arfcn) return true;
  }
  return false;
}
