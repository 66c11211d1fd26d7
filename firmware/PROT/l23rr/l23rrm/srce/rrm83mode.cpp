// Which NC and extended measurement orders are in force (GSM 04.60 5.6.1, 5.6.3): after camping
// on a cell, after the broadcast order changes (SI13 NETWORK_CONTROL_ORDER, PSI1
// MEASUREMENT_ORDER), and the frequency lists of a measurement or cell change order applied
// again to the BA list and the cell list after the cell's own lists changed.
#include <cstring>

#include "rrhdl.h"
#include "rrm57sys.h"
#include "rrm63ctx.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {
u16 CampedArfcn() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN; }
bool PbcchCell() { return rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr); }
bool Psi5Broadcast() { return (v_rrm_PsiRcvFlags & RRM_PSI5_TO_BE_RCV) != 0; }
bool Psi5Received() { return (v_rrm_PsiRcvFlags & RRM_PSI5_RCV) != 0; }
bool Psi5WithNc() { return Psi5Broadcast() && Psi5Received() && s_rrm_Psi5Msg.NcMeasFlag; }
bool Psi5WithExt() { return Psi5Broadcast() && Psi5Received() && s_rrm_Psi5Msg.s_Ext.ExtMeasFlag; }
bool PccoForThisCell() { return v_rrm_PccoRecd == 1 && s_rrm_PackCellChOrder.ArfcnTargetCell == CampedArfcn(); }
bool PmoWithFreqList() { return v_rrm_PmoRecd == 1 && s_rrm_PackMeasOrder.NcFreqListFlag; }

void StopT3178() {
  if (rrm51_11TimerRunning(T3178)) rrm51_10StopTimer(T3178);
}

// An order without parameters of its own (NC0, or a reset) in force with invalid parameters.
void InForceInvalid(u8 vp_Order) {
  t_rrm_NcParamStruct src{};
  src.NcOrder = vp_Order;
  rrm83_21InitNcParamStructToInvalid(&src);
  rrm83_01UpdateNcParamStruct(&src);
}
// An order in force with the default periods.
void InForceDefault(u8 vp_Order) {
  t_rrm_NcParamStruct src{};
  src.NcOrder = vp_Order;
  rrm83_12InitNcParamStructToDefault(&src);
  rrm83_01UpdateNcParamStruct(&src);
}
void InForcePsi5() {
  t_rrm_NcParamStruct src{s_rrm_Psi5Msg.NcRepPerValid, s_rrm_Psi5Msg.NcRepPerT, s_rrm_Psi5Msg.NcRepPerI,
                          s_rrm_Psi5Msg.NcOrder, s_rrm_Psi5Msg.NcNonDrxPeriod};
  rrm83_01UpdateNcParamStruct(&src);
}
void StartInReady() {
  if (rrm80_01IsGmmState(RRM_GMM_READY)) rrm83_10StartNcMeas();
}
}  // namespace

void rrm83_03SetExtParamFromPsi5() {
  v_rrm_ExtReportPending = 255;
  rrm83_08InitExtMeasFreqCounter();
  rrm83_09InitSyncResult();
  v_rrm_ExtMode = s_rrm_Psi5Msg.s_Ext.ExtMeasOrder;
  v_rrm_Psi5ExtReportingPeriod = s_rrm_Psi5Msg.s_Ext.ExtRepPeriod;
  if (v_rrm_ExtMode == 1) {
    if (rr_ActiveState() != s_rrm_Ptr) rrm51_StartOrShortenT3178();
  } else {
    StopT3178();
  }
}

void rrm83_04SetMeasModeForNewCell() {
  const u16 camped = CampedArfcn();
  // 1. Nothing ordered until a source applies.
  InForceInvalid(RRM_NC0);
  v_rrm_EntireNcReportSent = 255;
  v_rrm_ExtReportPending = 255;
  rrm83_08InitExtMeasFreqCounter();
  rrm83_09InitSyncResult();
  v_rrm_BsicForExtMeasRecd = 0;
  if (v_rrm_PccoRecd == 1 && s_rrm_PackCellChOrder.ArfcnTargetCell != camped) v_rrm_PccoRecd = 0;

  // 2. Does the measurement order still apply here?
  if (v_rrm_PmoRecd == 0) {
    if (v_rrm_PmoValidForNcMeas == 1) {
      v_rrm_PmoValidForNcMeas = 0;
    } else {
      v_rrm_PmoValidForExtMeas = 0;
    }
  } else if (v_rrm_CellArfcnForPmo != RRM_NO_ARFCN && v_rrm_CellArfcnForPmo != camped) {
    // An order of another cell: its NC part is carried over once, its frequency list and EXT part not.
    if (v_rrm_NextCellArfcnForPmo == RRM_NO_ARFCN && !PccoForThisCell()) {
      v_rrm_CellArfcnForPmo = RRM_NO_ARFCN;
      v_rrm_NextCellArfcnForPmo = camped;
    }
    s_rrm_PackMeasOrder.NcFreqListFlag = 0;
    v_rrm_GprsParamRecdInPmo = 0;
    v_rrm_PmoValidForExtMeas = 0;
    if (v_rrm_PmoValidForNcMeas != 1) {
      v_rrm_PmoRecd = 0;
      v_rrm_CellArfcnForPmo = v_rrm_NextCellArfcnForPmo = RRM_NO_ARFCN;
    }
  }
  if (v_rrm_NextCellArfcnForPmo != RRM_NO_ARFCN && v_rrm_NextCellArfcnForPmo != camped) {
    v_rrm_NextCellArfcnForPmo = RRM_NO_ARFCN;
    v_rrm_PmoRecd = 0;
    v_rrm_PmoValidForNcMeas = 0;
  }

  // 3. Extended measurements.
  if (v_rrm_CellArfcnForPmo == camped && v_rrm_PmoValidForExtMeas == 1) {
    if (v_rrm_ExtMode == 1 && !rrm51_11TimerRunning(T3178)) rrm51_09StartTimer(T3178);
  } else if (camped == v_rrm_LastCampedArfcn && v_rrm_PmoValidForExtMeas == 1) {
    v_rrm_ExtMode = 0;
    StopT3178();
  } else if (PbcchCell() && Psi5WithExt()) {
    rrm83_03SetExtParamFromPsi5();
  } else {
    v_rrm_ExtMode = 0;
    StopT3178();
  }

  // 4. The NC order in force: the first source that applies.
  bool applied = false;
  if (PccoForThisCell()) {
    rrm83_01UpdateNcParamStruct(&s_rrm_PackCellChOrder.s_NcParams);
    applied = true;
  } else if (rrm59_14IsRrCcoActive() && s_rrm_RrCellChangeOrder.arfcn == camped) {
    const u8 order = s_rrm_RrCellChangeOrder.ncMode;
    if (order == RRM_NC1 || order == RRM_NC2) {
      InForceDefault(order);
    } else {
      InForceInvalid(order);
    }
    applied = true;
  } else if (v_rrm_PmoRecd == 1 && s_rrm_PackMeasOrder.NcMeasFlag && v_rrm_PmoValidForNcMeas == 1) {
    rrm83_01UpdateNcParamStruct(&s_rrm_PackMeasOrder.s_NcParams);
    applied = true;
  } else if (PbcchCell()) {
    // PSI5 is broadcast exactly when PSI1's MEASUREMENT_ORDER is 1.
    if ((v_rrm_PsiRcvFlags & RRM_PSI1_RCV) && Psi5WithNc()) {
      InForcePsi5();
      applied = true;
    }
  } else if (rrm80_05GprsSupportedIncell(p_rrm_CampedCellPtr)) {
    s_rrm_NcParamStruct.NcOrder = v_rrm_NetworkContolOrder;
    if (v_rrm_NetworkContolOrder == RRM_NC1 || v_rrm_NetworkContolOrder == RRM_NC2) {
      s_rrm_PackMeasOrder.NcMeasFlag = 1;
      InForceDefault(v_rrm_NetworkContolOrder);
      applied = true;
    }
  }
  // 5.
  if (applied) {
    rrm83_07SetBaList(3);
    StartInReady();
  }
}

void rrm83_26CheckMeasurementOrder() {
  if (v_rrm_PccoRecd == 1) return;  // the cell change order's parameters stay in force
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  const u8 now = s_rrm_NcParamStruct.NcOrder;
  if (!PbcchCell()) {
    if (!rrm80_05GprsSupportedIncell(camped)) {
      InForceInvalid(RRM_NC0);
      v_rrm_ExtMode = 0;
      StopT3178();
      return;
    }
    if (v_rrm_PmoValidForNcMeas == 1) return;  // the measurement order decides
    const u8 si13 = v_rrm_NetworkContolOrder;
    const bool si13Nc12 = si13 == RRM_NC1 || si13 == RRM_NC2;
    if ((now == RRM_NC0 || now == RRM_NC_RESET) && si13Nc12) {
      InForceDefault(si13);
      StartInReady();
    } else if ((now == RRM_NC1 || now == RRM_NC2) && !si13Nc12) {
      InForceInvalid(RRM_NC0);
      StartInReady();
    } else {
      s_rrm_NcParamStruct.NcOrder = si13 == RRM_NC_RESET ? RRM_NC0 : si13;
    }
    return;
  }
  if (!Psi5Broadcast()) {
    // MEASUREMENT_ORDER 0: nothing broadcast to measure by.
    if (v_rrm_PmoValidForNcMeas != 1) {
      InForceInvalid(RRM_NC0);
      StartInReady();
    }
    if (v_rrm_PmoValidForExtMeas != 1) {
      v_rrm_ExtMode = 0;
      StopT3178();
    }
    return;
  }
  if (!Psi5Received()) return;
  if (s_rrm_Psi5Msg.NcMeasFlag && v_rrm_PmoValidForNcMeas != 1) {
    InForcePsi5();
    rrm83_07SetBaList(3);
    StartInReady();
  }
  if (s_rrm_Psi5Msg.s_Ext.ExtMeasFlag && v_rrm_PmoValidForExtMeas != 1) rrm83_03SetExtParamFromPsi5();
}

void rrm83_29UpdateBaListPmoPcco() {
  v_rrm_BaLength = rrm57_53RemoveUnsupportedARFCNs(s_rrm_IdleBaCells.rf_nei_cell_channels, RRM_BA_CAPACITY);
  rrm83_07SetBaList(3);
  if (PccoForThisCell() && s_rrm_PackCellChOrder.NcFreqFlag) {
    rrm84_14ModifyBaListDueToPcco();
  } else if (PmoWithFreqList()) {
    rrm83_07SetBaList(3);
    rrm83_07SetBaList(1);
  }
  rrm63_04UpdCtxSynchWithBA(&s_rrm_IdleBaCells);
}

void rrm83_30UpdateCellListPmoPcco() {
  if (PccoForThisCell() && s_rrm_PackCellChOrder.NcFreqFlag) {
    rrm84_15InitGprsParamRecdinPcco();
  } else if (PmoWithFreqList()) {
    rrm83_24InitGprsParamRecdinPmo();
  }
}
