// Orders of the network that the RLC downlink passes to RR in the GPRS states (GSM 04.60 8.4,
// 5.6): the PACKET CELL CHANGE ORDER in packet idle, during a packet access and in transfer,
// the TBF on the new cell that completes a change, and the PACKET MEASUREMENT ORDER with its NC
// and extended parts. The messages arrive from their message type octet; one that does not
// decode is ignored.
#include "l23mac.h"
#include "l23rlcdw.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {
const u8* Body() { return rrm_Body(p_rrm_InFsmMsgPtr); }
u16 BodyLength() { return rrm_BodyLength(p_rrm_InFsmMsgPtr); }
u16 CampedArfcn() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN; }

// During a packet access only an uplink-TBF access or a wait for the second part of a downlink
// assignment may be left for the ordered cell.
bool CircuitAccessInProgress() {
  const bool tbfAccess = (s_rrm_Access.establish_reason & 0xF0) == 0x70;
  return !tbfAccess && !rrm51_11TimerRunning(T_WAIT_2ND_DL_TBF_IA);
}

void Refuse(u8 vp_Cause) {
  v_rrm_PccoRecd = 0;
  rrm84_08SetCause(vp_Cause);
  rrm84_05SendCellChangeFailureReport();
}

void StartCellChange() {
  rrm51_09StartTimer(T3174);
  rrm84_07StoreOldCellInfo();
}
}  // namespace

t_RtkState rr32_04I52_RLM_DW_CELL_CHANGE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // Undecodable (ignored), unsupported frequency (0), GMM standby (5) or forced to standby (6):
  // refused, RR stays.
  if (rrm84_16RefuseCellChangeOrder(Body(), BodyLength())) return nullptr;
  if (rr_ActiveState() == s_rrm_Wae && CircuitAccessInProgress()) {
    Refuse(3);
    return nullptr;
  }
  StartCellChange();
  return rrm84_01CampOnNewCell();
}

t_RtkState rr30_08Ptr_RLM_DW_CELL_CHANGE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm84_10DecodeStorePcco(Body(), BodyLength())) return nullptr;
  if (rrm64_06ArfcnInWhichBand(s_rrm_PackCellChOrder.ArfcnTargetCell) == 0) {
    Refuse(0);
    return nullptr;
  }
  StartCellChange();
  // The move goes through the MAC's abort; RR stays in transfer until it confirms.
  rrm84_01CampOnNewCell();
  return nullptr;
}

t_RtkState rr30_07Ptr_RAM_TBF_ESTABLISHED_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const bool t3174 = rrm51_11TimerRunning(T3174);
  if (t3174 || v_rrm_CauseOfPccoFailure == 10) {
    // A TBF on the ordered cell: the change succeeded.
    rrm54_04CreRrActInd();
    rrm51_04PutMessageBuffer();
    if (t3174) {
      rrm51_10StopTimer(T3174);
    } else {
      v_rrm_CauseOfPccoFailure = 1;
    }
    v_rrm_PmoRecd = 0;
  }
  if (v_rrm_T3134Running) {
    // An RR cell change order from dedicated mode completed: the old link is released locally.
    rrm51_10StopTimer(T3134);
    s_rrm_RrCellChangeOrder.active = 0;
    s_rrm_RrCellChangeOrder.returnToOldCell = 0;
    rrm53_03CreDlReleaseReq(1, 0);
  }
  return nullptr;
}

t_RtkState rr32_07I52_RLM_DW_MEASUREMENT_ORDER_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm83_06DecodeStorePackMeasOrder(Body(), BodyLength())) return nullptr;
  const t_RtkState s = rr_ActiveState();
  v_rrm_CellArfcnForPmo = CampedArfcn();
  v_rrm_NextCellArfcnForPmo = RRM_NO_ARFCN;
  const t_rrm_PackMeasOrder& o = s_rrm_PackMeasOrder;
  if (o.NcMeasFlag) {
    v_rrm_PccoRecd = 0;
    if (s != s_rrm_Psa) {
      if (!o.NcFreqListFlag) {
        for (T_cell_info& c : a_rrm_CellList) c.GprsReselParamUpdatedI51Flag = 0;
        rrm83_07SetBaList(2);
      } else {
        rrm83_07SetBaList(3);
        rrm83_07SetBaList(1);
        rrm83_24InitGprsParamRecdinPmo();
      }
    }
    t_rrm_NcParamStruct src = o.s_NcParams;
    rrm83_01UpdateNcParamStruct(&src);
    if (rrm80_01IsGmmState(RRM_GMM_READY)) rrm83_10StartNcMeas();
  }
  if (o.ExtMeasFlag) {
    v_rrm_ExtMode = o.s_ExtParams.ExtMeasOrder;
    switch (v_rrm_ExtMode) {
      case 0:
        if (rrm51_11TimerRunning(T3178)) rrm51_10StopTimer(T3178);
        v_rrm_PmoValidForExtMeas = 1;
        break;
      case 1:
        v_rrm_PmoValidForExtMeas = 1;
        // In transfer the reporting period starts when the transfer ends; a shorter new period
        // takes over from a running longer one.
        if (s != s_rrm_Ptr) rrm51_StartOrShortenT3178();
        break;
      default:
        v_rrm_PmoValidForExtMeas = 0;
        if (rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr) && (v_rrm_PsiRcvFlags & RRM_PSI5_RCV) &&
            s_rrm_Psi5Msg.s_Ext.ExtMeasFlag) {
          rrm83_03SetExtParamFromPsi5();
        } else {
          v_rrm_ExtMode = 0;
          if (rrm51_11TimerRunning(T3178)) rrm51_10StopTimer(T3178);
          v_rrm_ExtReportPending = 255;
          rrm83_08InitExtMeasFreqCounter();
          rrm83_09InitSyncResult();
        }
        break;
    }
  }
  return nullptr;
}
