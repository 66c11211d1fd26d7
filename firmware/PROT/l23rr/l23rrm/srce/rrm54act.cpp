// RR's answers to MM's activation: RR_ACT_CNF, RR_ACT_IND and RR_GET_HPLMN_CNF describe the
// camped cell (routing area, cell identity, BA list for the SIM, whether the cell is new, the
// GPRS network mode); RR_ACT_REJ lists the PLMNs found. Also the maximum-retransmission level
// test of random access.
#include <cstring>

#include "l23lint.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrm57sys.h"
#include "rrml1.h"

u8 v_rrm_ModeChangeInActReq = 0;
u8 v_rrm_CellChInProgress = 0;
u8 v_rrm_CauseOfPccoFailure = 0;
u8 v_rrm_PriorityAccessThr = 0;
u8 v_rrm_GprsParamRecdInPmo = 0;
u8 v_rrm_MaxRetransLevel = 255;

namespace {
enum class Kind { Cnf, Ind, Hplmn };

bool CampedCellHasPbcch() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag; }

// The PLMN of a LAI (its first three octets).
T_plmn_selected LaiPlmn(const u8* pp_Lai) { return T_plmn_selected{{pp_Lai[0], pp_Lai[1]}, pp_Lai[2]}; }

// Whether the camped cell belongs to the selected PLMN.
bool CampedInSelectedPlmn() {
  if (p_rrm_CampedCellPtr == nullptr) return false;
  T_plmn_selected cell = LaiPlmn(p_rrm_CampedCellPtr->lai);
  return std::memcmp(&cell, &s_rrm_SelectedPlmn, sizeof cell) == 0 || guf5_20IsSamePlmn(&cell, &s_rrm_SelectedPlmn);
}

// The wait for SI13 ran out: a mobile using GPRS on a cell that announces it, SI13 not come.
bool Si13WaitExpired() {
  return v_rrm_MsMode != 1 && v_rrm_TimeToWaitForSi13Expired == 1 && p_rrm_CampedCellPtr != nullptr &&
         p_rrm_CampedCellPtr->Si3GprsIndicatorFlag && (v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED) == 0;
}

bool CellSupportsGprs() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->Si3GprsIndicatorFlag; }

// The neighbour description of the camped cell's SI2 (16 octets; zero without SI2) with the
// camped carrier added to a bit-map-0 list, kept for the SIM and as the last serving cell.
void RefreshSaveBaList(u8* pp_Out, u16 vp_Camped) {
  const u8* row = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  if (row[0] != 0) {
    std::memcpy(s_rrm_SaveBaList.ba, row + 3, sizeof s_rrm_SaveBaList.ba);
  } else {
    std::memset(s_rrm_SaveBaList.ba, 0, sizeof s_rrm_SaveBaList.ba);
  }
  s_rrm_SaveBaList.camped_arfcn = vp_Camped;
  rrm54_SaveIdleBaCarriers();
  lint02_04SetLastServingCell(vp_Camped);
  std::memcpy(pp_Out, s_rrm_SaveBaList.ba, sizeof s_rrm_SaveBaList.ba);
  if ((pp_Out[0] & 0xC0) == 0 && vp_Camped >= 1 && vp_Camped <= 124) {
    const u16 n = static_cast<u16>(vp_Camped - 1);
    pp_Out[15 - n / 8] = static_cast<u8>(pp_Out[15 - n / 8] | (1u << (n % 8)));
  }
}

// new_camped_cell of RR_ACT_CNF / RR_GET_HPLMN_CNF and of RR_ACT_IND.
u8 NewCampedCell(Kind vp_Kind, u16 vp_Camped) {
  const bool class_allowed_now = s_rrm_Flags.ms_class_not_allowed && v_rrm_AccessAllowed == 1;
  const bool handover = s_rrm_Flags.handover_occured;
  u8 v = 0;
  if (vp_Camped != v_rrm_LastCampedArfcn || class_allowed_now || s_rrm_Flags.T3122_has_expired || handover) {
    v = 1;
    s_rrm_Flags.ms_class_not_allowed = 0;
    s_rrm_Flags.T3122_has_expired = 0;
    s_rrm_Flags.handover_occured = 0;
  }
  const bool gprs_mobile = v_rrm_MsMode != 1;
  const bool pbcch = CampedCellHasPbcch();
  if (vp_Kind != Kind::Ind) {
    if (v == 1 && v_rrm_ModeChangeInActReq == 1) v = 0;
    v_rrm_ModeChangeInActReq = 0;
    if (gprs_mobile) {
      if (CellSupportsGprs() && v_rrm_NMO == 255) v = v == 1 ? 5 : 3;
      if (v_rrm_MsMode == 2 && !CellSupportsGprs()) v = 4;
      if (Si13WaitExpired()) v = 4;
    }
    return v;
  }
  if (v_rrm_CellChInProgress == 1 && (pbcch || v_rrm_NMO != 255)) {
    v = 2;  // the packet cell change order completed
    v_rrm_CellChInProgress = 0;
  } else if (v_rrm_CellChInProgress == 0 && (v_rrm_CauseOfPccoFailure == 10 || rrm51_11TimerRunning(T3174))) {
    v = 1;
  } else if (CellSupportsGprs() && v_rrm_NMO == 255 && gprs_mobile) {
    const bool other_cell = v_rrm_LastCampedArfcn != RRM_NO_ARFCN && vp_Camped != v_rrm_LastCampedArfcn;
    v = (other_cell || class_allowed_now) ? 5 : (!handover ? 3 : 5);
  }
  if (Si13WaitExpired()) v = 4;
  if ((v == 1 || v == 5) && v_rrm_CellChInProgress == 0) {
    // A new cell: GPRS reselection parameters received in idle or in an order no longer apply.
    for (T_cell_info& c : a_rrm_CellList) {
      if (c.bcch_arfcn == RRM_NO_ARFCN) break;
      c.GprsReselParamUpdatedI51Flag = 0;
    }
    v_rrm_GprsParamRecdInPmo = 0;
  }
  return v;
}

// Fills the body of RR_ACT_CNF / RR_ACT_IND / RR_GET_HPLMN_CNF (the buffer is allocated).
void FillActCnf(Kind vp_Kind, T_rr_act_cnf* pp_Cnf) {
  const T_cell_info& cell = *p_rrm_CampedCellPtr;
  const u16 camped = cell.bcch_arfcn;
  if (vp_Kind != Kind::Ind) s_rrm_Flags.reconf = 0;
  // 3. Routing area and GPRS values (left 0xFF on a PBCCH cell before PSI2 for RR_ACT_IND).
  std::memcpy(pp_Cnf->rai.lai, cell.lai, sizeof pp_Cnf->rai.lai);
  const bool pbcch = CampedCellHasPbcch();
  if (!pbcch) {
    pp_Cnf->rai.rac = v_rrm_Rac;
    pp_Cnf->network_mode = v_rrm_NMO == 2 ? 1 : v_rrm_NMO;  // mode III without PBCCH is mode II
    pp_Cnf->split_pg_cycle = v_rrm_SpgcCcchSup;
  } else if (vp_Kind != Kind::Ind || rrm_CampedPsi2Received()) {
    pp_Cnf->rai.rac = v_rrm_Rac;
    pp_Cnf->network_mode = v_rrm_NMO;
    pp_Cnf->split_pg_cycle = 1;
  }
  // 4. Cell values.
  pp_Cnf->att = v_rrm_Attach != 0;
  std::memcpy(&pp_Cnf->cell_identity, v_rrm_CellIdentity, sizeof pp_Cnf->cell_identity);
  pp_Cnf->t3212 = v_rrm_T3212Value;
  // 5. The BA list for the SIM (RR_ACT_IND only once registered).
  if (vp_Kind != Kind::Ind || v_rrm_RegistrationAccepted == 1) RefreshSaveBaList(pp_Cnf->neighbor_cell, camped);
  // 6, 7. New cell, band in use.
  pp_Cnf->new_camped_cell = NewCampedCell(vp_Kind, camped);
  v_rrm_FreqBandInUse = rrm64_06ArfcnInWhichBand(camped);
  // 8.
  if (vp_Kind == Kind::Ind) {
    s_rrm_Flags.handover_occured = 0;
    s_rrm_Flags.rr_act_rsp_awaited = 1;
  } else {
    s_rrm_Flags.ms_class_not_allowed = 0;
    v_rrm_ActReqReceived = 0;
  }
  // 9. No packet access on a cell without PBCCH whose priority access threshold is below 3.
  if (!pbcch && v_rrm_PriorityAccessThr < 3) pp_Cnf->network_mode = 255;
}

// Fills RR_ACT_REJ into the buffer in hand.
void FillActRej(u32 vp_WithPlmns) {
  rrm51_10StopTimer(T_RRM_TIME_TO_READ_BCCH);
  rrm50_01AllocMsgBuffer(sizeof(T_rr_act_rej));
  auto* rej = reinterpret_cast<T_rr_act_rej*>(rrm_Body(p_rrm_OutFsmMsgPtr));
  std::memset(rej->possible_plmn, 0, sizeof rej->possible_plmn);
  rej->previous_selected_plmn[0] = s_rrm_SelectedPlmn.mcc[0];
  rej->previous_selected_plmn[1] = s_rrm_SelectedPlmn.mcc[1];
  rej->previous_selected_plmn[2] = s_rrm_SelectedPlmn.mnc;
  if (vp_WithPlmns == 1) {
    // 2. The PLMNs of the usable cells of the cell list.
    for (const T_cell_info& c : a_rrm_CellList) {
      if (c.bcch_arfcn == RRM_NO_ARFCN) break;
      if ((c.flags & RRM_CELL_BARRED) != 0 && !c.cell_bar_qualify) continue;
      if ((c.flags & RRM_CELL_NOT_VALID) != 0) continue;
      if (c.lai[0] == 0 && c.lai[1] == 0 && c.lai[2] == 0) continue;
      const T_plmn_selected p = LaiPlmn(c.lai);
      const bool allowed = !rrm_LaiForbidden(c.lai);
      u8 k = 0;
      const u8 n = s_rrm_PlmnList.Number > RRM_MAX_PLMNS ? RRM_MAX_PLMNS : s_rrm_PlmnList.Number;
      while (k < n &&
             !(std::memcmp(s_rrm_PlmnList.Plmn[k].mcc, p.mcc, 2) == 0 && s_rrm_PlmnList.Plmn[k].mnc == p.mnc)) {
        ++k;
      }
      if (k < n) {
        if (allowed) s_rrm_PlmnList.Plmn[k].CellInfo = 1;
      } else if (n < RRM_MAX_PLMNS) {
        s_rrm_PlmnList.Plmn[n] =
            T_plmn_cellinfo_selected{{p.mcc[0], p.mcc[1]}, p.mnc, static_cast<u8>(allowed ? 1 : 0)};
        s_rrm_PlmnList.Rxlevel[n] = c.rx_level;
        s_rrm_PlmnList.arfcn[n] = c.bcch_arfcn;
        s_rrm_PlmnList.info[n] = c.cell_bar_qualify;  // low priority
        s_rrm_PlmnList.lac[n] = static_cast<u16>((c.lai[3] << 8) | c.lai[4]);
        s_rrm_PlmnList.Number = static_cast<u8>(n + 1);
      }
    }
    // 3. The list in the order of GSM 03.22, the camped cell's identity.
    rrm54_27RandomPlmnList(rej->possible_plmn);
    if (p_rrm_CampedCellPtr != nullptr) std::memcpy(rej->lai, p_rrm_CampedCellPtr->lai, sizeof rej->lai);
    std::memcpy(rej->cell_identity, v_rrm_CellIdentity, sizeof rej->cell_identity);
  }
  // 4.
  if (p_rrm_CampedCellPtr != nullptr) v_rrm_FreqBandInUse = rrm64_06ArfcnInWhichBand(p_rrm_CampedCellPtr->bcch_arfcn);
  v_rrm_DestProcess = RRM_DEST_MM;
  v_rrm_OpType = RR_ACT_REJ;
}

// RR_ACT_CNF / IND / GET_HPLMN_CNF; a camped cell outside the selected PLMN (reachable in
// limited service and on shared networks) is reported and answered with RR_ACT_REJ and the
// PLMNs found. The caller sends the message either way.
void CreActCnf(Kind vp_Kind, u16 vp_Op, u32 vp_Error) {
  if (vp_Kind != Kind::Hplmn && !CampedInSelectedPlmn()) {
    rrm_Report(vp_Error | rrm51_26GetDebugCurrentState());
    FillActRej(1);
    return;
  }
  if (p_rrm_CampedCellPtr == nullptr) {  // no cell to describe: the home-PLMN search found nothing usable
    rrm_Report(vp_Error | rrm51_26GetDebugCurrentState());
    rrm50_01AllocMsgBuffer(0);
    v_rrm_DestProcess = RRM_DEST_MM;
    v_rrm_OpType = RR_GET_HPLMN_REJ;
    return;
  }
  rrm50_01AllocMsgBuffer(sizeof(T_rr_act_cnf));
  FillActCnf(vp_Kind, reinterpret_cast<T_rr_act_cnf*>(rrm_Body(p_rrm_OutFsmMsgPtr)));
  v_rrm_DestProcess = vp_Kind == Kind::Hplmn ? RRM_DEST_MM_HEAD : RRM_DEST_MM;
  v_rrm_OpType = vp_Op;
}
}  // namespace

void rrm54_03CreRrActCnf() { CreActCnf(Kind::Cnf, RR_ACT_CNF, RRM_ERR_ACT_CNF_PLMN); }

void rrm54_04CreRrActInd() { CreActCnf(Kind::Ind, RR_ACT_IND, RRM_ERR_ACT_IND_PLMN); }

void rrm54_25CreRrGetHplmnCnf() { CreActCnf(Kind::Hplmn, RR_GET_HPLMN_CNF, RRM_ERR_ACT_CNF_PLMN); }

void rrm54_05CreRrActRej(u32 vp_WithPlmns) {
  FillActRej(vp_WithPlmns);
  rrm51_04PutMessageBuffer();
}

void rrm54_SimBaListToIdleBaList(const u8* pp_Ncd) {
  T_radio_freq_no* out = s_rrm_IdleBaCells.rf_nei_cell_channels;
  out[0] = RRM_NO_ARFCN;  // a list that does not decode leaves nothing behind
  const u8 bands = static_cast<u8>(v_rrm_ConfigFreqBand & 0x3E);
  if (bands == 0x02 || bands == 0x04) {
    rrm57_02CnvFreqBitPattToFreqList(pp_Ncd, out, RRM_BA_CAPACITY);  // one 900 variant: a plain bit map
  } else if (v_rrm_ConfigFreqBand & RRM_CFG_1800) {
    rrm57_22DecodeFreqList(pp_Ncd, 16, out, RRM_BA_CAPACITY, 0, RRM_BAND_1800, v_rrm_BandIndicator);
  } else if (v_rrm_ConfigFreqBand & RRM_CFG_1900) {
    rrm57_22DecodeFreqList(pp_Ncd, 16, out, RRM_BA_CAPACITY, 0, RRM_BAND_1900, 1);
  } else {
    rrm57_22DecodeFreqList(pp_Ncd, 16, out, RRM_BA_CAPACITY, 0, RRM_BAND_900, 0);
  }
}

void rrm54_SaveIdleBaCarriers() {
  static_assert(RRM_SAVED_BA_CARRIERS == RRM_BA_CAPACITY, "the saved list is the idle BA list");
  std::memcpy(s_rrm_SaveBaList.carriers, s_rrm_IdleBaCells.rf_nei_cell_channels, sizeof s_rrm_SaveBaList.carriers);
  s_rrm_SaveBaList.carriers[RRM_SAVED_BA_CARRIERS - 1] = RRM_NO_ARFCN;
}

bool rrm54_01BaListFound() {
  if (s_rrm_IdleBaCells.rf_nei_cell_channels[0] == RRM_NO_ARFCN) return false;
  s_rrm_DedicatedBaCells.rf_nei_cell_channels[0] = RRM_NO_ARFCN;
  return true;
}

bool rrm_LaiForbidden(const u8* pp_Lai) { return rr62_01LaiInForbidenList(pp_Lai); }

bool rrm54_28MaxRetransAndBetterLevel() {
  if (rrm51_15SimTestCard() || v_rrm_MaxRetransLevel == 255 || p_rrm_CampedCellPtr == nullptr) return false;
  return p_rrm_CampedCellPtr->rx_level >= v_rrm_MaxRetransLevel + 6;
}
