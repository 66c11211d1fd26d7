// Measurements in the GPRS states (GSM 05.08 10.1, 04.60 5.6): packet-idle measurements that
// rank the cells by the GPRS criteria and start a reselection (left to the network under NC2 in
// READY), and the NC and extended measurement reports handed to the MAC.
#include "l1a_prim.h"
#include "l23mac.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm63ctx.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"

inline constexpr u32 RRM_ERR_NC_ENCODE = 0x0C531000;

namespace {
constexpr u8 kCtxPacket = 2;

// The measurement of the PH_PACK_MEAS_IND in hand (null when too short).
const t_l1a_Ph_PackMeasInd* MeasInd() {
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(t_l1a_Ph_PackMeasInd)) return nullptr;
  return reinterpret_cast<const t_l1a_Ph_PackMeasInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
}

// After the criteria said a change is needed: reason 0 at once; under NC2 in READY the network
// decides (reason 19, the contexts follow); otherwise the reselection with vp_Reason.
t_RtkState ChangeNeeded(u8 vp_Reason) {
  if (v_rrm_CellReselectReason == RRM_REASON_UNSUITABLE) return rr02_03InitCellRes(RRM_REASON_UNSUITABLE);
  if (rrm80_01IsGmmState(RRM_GMM_READY) && rrm80_11IsNetworkCtrlOrder(RRM_NC2)) {
    v_rrm_CellReselectReason = RRM_REASON_NONE;
    rrm63_13UpdCtxMeasureInd(kCtxPacket);
    return nullptr;
  }
  return rr02_03InitCellRes(vp_Reason);
}

t_RtkState PacketMeasure(bool vp_Pbcch) {
  const t_l1a_Ph_PackMeasInd* m = MeasInd();
  if (m == nullptr) return nullptr;
  rrm81_02StoreI51Measure(rrm_Body(p_rrm_InFsmMsgPtr), rrm_BodyLength(p_rrm_InFsmMsgPtr));
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  const bool needed = vp_Pbcch ? rrm81_01CellChangeNeededGprsPbcch() : rrm81_07CellChangeNeededGprs(m->TimeReference);
  if (needed) return ChangeNeeded(vp_Pbcch ? RRM_REASON_GPRS_BETTER : v_rrm_CellReselectReason);
  if (v_rrm_CellReselectReason == RRM_REASON_NONE) rrm63_13UpdCtxMeasureInd(kCtxPacket);
  return nullptr;
}
}  // namespace

t_RtkState rr31_03I51_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return PacketMeasure(false);
}

t_RtkState rr32_01I52_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return PacketMeasure(true);
}

t_RtkState rr30_03Ptr_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // With PBCCH, or GPRS parameters from a measurement order, C31/C32 decide.
  return PacketMeasure(rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr) || v_rrm_GprsParamRecdInPmo == 1);
}

t_RtkState rr31_04I51_PH_PACK_NC12_MEAS_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_SendNcReport != 1 || !rrm80_01IsGmmState(RRM_GMM_READY)) return nullptr;
  if (!rrm80_11IsNetworkCtrlOrder(RRM_NC1) && !rrm80_11IsNetworkCtrlOrder(RRM_NC2)) return nullptr;
  if (!rrm83_05CrePackNCMeasReport(rrm_Body(p_rrm_InFsmMsgPtr), rrm_BodyLength(p_rrm_InFsmMsgPtr))) return nullptr;
  if (rrm51_11TimerRunning(T3142) || rrm51_11TimerRunning(T3146)) {
    v_rrm_EntireNcReportSent = static_cast<u8>(v_rrm_EntireNcReportSent | 0x80);  // sent later
    return nullptr;
  }
  v_rrm_Csn1EncodInitFlag = 1;
  if (rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT) < 0) {
    rrm_Report(RRM_ERR_NC_ENCODE);
    return nullptr;
  }
  if (rrm80_04MacStatus()) {
    rrm70_03CreSendCtrlBlockReq();
  } else {
    v_rrm_EntireNcReportSent = static_cast<u8>(v_rrm_EntireNcReportSent | 0x80);
  }
  return nullptr;
}

t_RtkState rr31_12I51_T3178_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_ExtMode != 1) return nullptr;
  rrm51_09StartTimer(T3178);
  if (rrm51_11TimerRunning(T3142) || rrm51_11TimerRunning(T3146) || v_rrm_ExtReportPending == 1) return nullptr;
  v_rrm_ExtReportPending = 1;
  rrm71_01CrePackExtMeasReq();
  return nullptr;
}

t_RtkState rr31_02I51_PH_PACK_EXT_MEAS_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_ExtMode != 1 || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(t_l1a_Ph_PackExtMeasCnf)) return nullptr;
  const auto* c = reinterpret_cast<const t_l1a_Ph_PackExtMeasCnf*>(rrm_Body(p_rrm_InFsmMsgPtr));
  v_rrm_ExtNbMeas = c->NbMeas_EM < 32 ? c->NbMeas_EM : 32;
  for (u8 i = 0; i < 32; ++i) a_rrm_ExtRxLev[i] = c->RxLev_EM[i];
  for (u8 i = 0; i < 8; ++i) a_rrm_ExtIntLevel[i] = c->IntMeas_EM[i];
  const t_rrm_ExtMeasParams* pmo = rrm83_PmoExtMeasParams();
  const u8 type = pmo != nullptr ? pmo->ExtRepType : s_rrm_Psi5Msg.s_Ext.ExtRepType;
  if (type == 2) {
    // Interference report: sent as measured.
    rrm83_02SendExtMeas();
    v_rrm_ExtReportPending = 255;
    return nullptr;
  }
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_Ptr || s == s_rrm_Wae) {
    v_rrm_ExtReportPending = 255;  // no BSIC reading during an access or a transfer
    return nullptr;
  }
  // The BSICs of the six strongest carriers are read before the report.
  rrm83_16FindSixStrongestCells(a_rrm_ExtRxLev, v_rrm_ExtNbMeas);
  v_rrm_BsicForExtMeasRecd = 0;
  rrm71_08CrePackSchReq();
  return nullptr;
}
