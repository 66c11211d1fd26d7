// RR in packet transfer and the MAC's control blocks: a procedure the MAC asks for while a
// transfer runs, and the MAC's confirmation of a control block RR gave it (PACKET MEASUREMENT
// REPORT segments, extended reports, PACKET CELL CHANGE FAILURE; GSM 04.60 8.4 and 11.2.9).
// The MAC takes one control block at a time: each confirmation lets the next one go.
#include "l23mac.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"

inline constexpr u32 RRM_ERR_PTR_NC_ENCODE = 0x0C1E0600, RRM_ERR_PTR_PCCF_ENCODE = 0x0C1E1900;

namespace {
bool NcReportInProgress() { return v_rrm_EntireNcReportSent != 255; }

// Encodes the next segment of the NC report (or all of it again) and gives it to the MAC.
void SendNcSegment() {
  if (rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_NC_REPORT) < 0) {
    rrm_Report(RRM_ERR_PTR_NC_ENCODE);
    return;
  }
  if (rrm80_04MacStatus()) rrm70_03CreSendCtrlBlockReq();
}

// The whole NC report is delivered: under NC2 the handset stays in non-DRX for the ordered
// NC_NON_DRX_PERIOD (04.60 5.6.1).
void NcReportDelivered() {
  if (!rrm80_11IsNetworkCtrlOrder(RRM_NC2)) return;
  v_rrm_NonDrxFlags = static_cast<u8>(v_rrm_NonDrxFlags | 0x02);
  v_rrm_NonDrxTimerValue = rrm83_27GetNcNonDrxValue();
  if (v_rrm_T_NON_DRX_Running) {
    if (v_rrm_NonDrxTimerValue != 0) rrm51_09StartTimer(T_NON_DRX);
    return;
  }
  rrm51_09StartTimer(T_NON_DRX);
  rrm72_02CreDwUpdateConfigReq();
}
}  // namespace

t_RtkState rr30_19Ptr_RAM_START_MAC_PROCEDURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const bool was_ready = v_rrm_MacIsReady == 1;
  if (v_rrm_MacIsReady != 2) v_rrm_MacIsReady = 1;
  // A failure report that waited for the MAC goes now, once back on the old cell.
  if (!was_ready) rrm84_SendWaitingFailureReport(RRM_ERR_PTR_PCCF_ENCODE);
  rrm80_06StoreMacProcedureMsg();
  if (v_rrm_MacProcedure_Type == 3 && !s_rrm_Flags.rr_act_rsp_awaited) {
    rrm70_10StartMacProcRspAndStopExtMeas(2);
  } else {
    rrm70_04CreStartMacProcedureErr(16);
  }
  return nullptr;
}

t_RtkState rr30_06Ptr_RAM_SEND_CTRL_BLOCK_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_MacIsReady = 1;
  if (v_rrm_T3176Running) {
    // The PACKET CELL CHANGE FAILURE is delivered.
    rrm51_10StopTimer(T3176);
    v_rrm_CellChangeFailureReportPending = 0;
  }
  const bool nc = NcReportInProgress();
  if (nc) {
    if ((v_rrm_EntireNcReportSent & 0x01) == 0) {
      v_rrm_Csn1EncodInitFlag = 0;  // the next entries after those already sent
      SendNcSegment();
    } else {
      const bool pending = (v_rrm_EntireNcReportSent & 0x80) != 0;
      v_rrm_EntireNcReportSent = 255;
      if (pending) {
        v_rrm_Csn1EncodInitFlag = 1;
        SendNcSegment();
        v_rrm_EntireNcReportSent = 255;
      }
      NcReportDelivered();
    }
  }
  const bool ext = v_rrm_ExtMode == 1 && v_rrm_ExtReportPending == 1;
  if (ext && rrm80_04MacStatus()) {
    rrm83_02SendExtMeas();
    v_rrm_ExtReportPending = 255;
  }
  if (!nc && v_rrm_ExtMode != 1) v_rrm_CellChangeFailureReportPending = 0;
  return nullptr;
}
