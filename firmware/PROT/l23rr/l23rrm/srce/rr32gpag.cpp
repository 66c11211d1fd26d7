// Circuit paging received on a packet channel (RLM_DW_CIRCUIT_PAGING_IND, GSM 04.60 7.3.1.1): in
// I52 the handset answers on the CCCH at once; in transfer the MAC is asked to abort first (cause
// 1) and the access starts on its confirmation. Body (the RLC downlink's record): octet 0 NLN,
// octet 1 CHANNEL NEEDED (0-3), octet 2 the mobile identity type (4: TMSI).
#include "rr04sel.h"
#include "rr22wae.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"

inline constexpr u32 RRM_ERR_CHANNEL_NEEDED = 0x0C1E0900;

namespace {
// The paging taken over when it may be answered: channel type, identity and the establishment
// cause with its random bits (GSM 04.08 9.1.8: 0x80 any channel, 0x11 SDCCH, 0x20/0x30 TCH/F or
// TCH/H for a dual-rate handset, else any channel).
bool TakeCircuitPaging() {
  if (v_rrm_MsMode == 2 || v_rrm_AccessAllowed == 0) return false;
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < 3) return false;
  const u8* b = rrm_Body(p_rrm_InFsmMsgPtr);
  const u8 needed = b[1];
  T_access_data& a = s_rrm_Access;
  switch (needed) {
    case 0:
      a.establish_reason = 0x80, a.random_size = 5;
      break;
    case 1:
      a.establish_reason = 0x11, a.random_size = 4;
      break;
    case 2:
    case 3:
      if (rrm_AmrOrHalfRateSupported()) {
        a.establish_reason = needed == 2 ? 0x20 : 0x30, a.random_size = 4;
      } else {
        a.establish_reason = 0x80, a.random_size = 5;
      }
      break;
    default:
      rrm_Report(RRM_ERR_CHANNEL_NEEDED + needed);
      return false;
  }
  s_rrm_Assign.chan_desc.channel_type = static_cast<u8>(needed & 0x03);
  s_rrm_Flags.tmsi_used = b[2] == 4 ? 1 : 0;
  return true;
}
}  // namespace

t_RtkState rr32_05I52_RLM_DW_CIRCUIT_PAGING_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!TakeCircuitPaging()) return nullptr;
  rrm40_25SetAcqFlag(0);
  if (v_rrm_CellReselectReason != RRM_REASON_NONE) rrm81_19StopCellReselection();
  v_rrm_AccessAnswersPaging = 1;
  rrm_DropLayer3Message();
  return rrm_StartAccess(s_rrm_I52);
}

t_RtkState rr30_09Ptr_RLM_DW_CIRCUIT_PAGING_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!TakeCircuitPaging()) return nullptr;
  // The access follows the MAC's confirmation (rrm42_07AccessNetworkAfterMacAbort).
  if (rrm70_05CreAbortMacProcedureReq(1) == 1) {
    v_rrm_AccessAnswersPaging = 1;
    rrm_DropLayer3Message();
  }
  return nullptr;
}
