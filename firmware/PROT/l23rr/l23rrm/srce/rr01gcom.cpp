// RR's GPRS handlers shared by every state (rows of s_rrm_Common): the attach's and the NC
// report's non-DRX periods (GSM 04.60 5.5.1.5, 5.6.1), T3134 of an RR cell change order
// (04.18 3.4.13.2.2), the MAC's readiness and its refusal of a control block, the page mode
// layer 1 reports (paging reorganisation, 05.02 6.5.6) and the PRACH values the RLC downlink
// forwards from the PACCH (PACKET PRACH PARAMETERS, 04.60 11.2.12; persistence levels of a
// PACKET UPLINK ACK/NACK or assignment).
#include <cstring>

#include "l23rlcdw.h"
#include "rr22wae.h"
#include "rrhdl.h"
#include "rrm44cb.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"

inline constexpr u32 RRM_ERR_ATTACH_BEGIN_NO_TARGET = 0x0C011601, RRM_ERR_ATTACH_BEGIN_TARGET_NOT_SYNC = 0x0C011602,
                     RRM_ERR_ATTACH_END_TARGET = 0x0C011701, RRM_ERR_MAC_READY_PCCF_ENCODE = 0x0C011400,
                     RRM_ERR_T3134_IN_STATE = 0x0C011900, RRM_ERR_PAGE_MODE_TARGET = 0x0C011D01;

namespace {
constexpr u8 kPageModeReorganisation = 2;
constexpr u8 kForwardedPrachLen = 22;  // the forwarded message from its type octet on

bool InPacketIdle(t_RtkState vp_State) { return vp_State == s_rrm_I51 || vp_State == s_rrm_I52; }

// Layer 1's packet idle ordered again on the camped cell: on the 51-multiframe with cell broadcast,
// or on the PCCCH (during a partial PSI acquisition in its acquisition mode).
void PacketIdleAgain(t_RtkState vp_State) {
  if (vp_State == s_rrm_I51) {
    rrm71_02CrePackIdle51Req(1);
    rr02_10SmscbToListen();
  } else if (vp_State == s_rrm_I52) {
    if (v_rrm_AcqInProgress == 1) {
      rrm40_93UpdateLrHrBitmapWithPartialAcqInfo();
      rrm71_03CrePackIdle52Req(4, 1);
    } else {
      rrm71_03CrePackIdle52Req(2, v_rrm_AcqInProgress != 0 ? 2 : 0);
    }
  }
}

// An attach begins or ends (bit 0 of v_rrm_NonDrxFlags). When the flags become exactly 1 or 0 in
// GPRS idle, layer 1's packet idle is ordered again in the paging mode the flags give.
void AttachFlag(bool vp_Begin) {
  v_rrm_NonDrxFlags = static_cast<u8>(vp_Begin ? (v_rrm_NonDrxFlags | 0x01) : (v_rrm_NonDrxFlags & ~0x01));
  const t_RtkState s = rr_ActiveState();
  if (v_rrm_NonDrxFlags != (vp_Begin ? 1 : 0) || !InPacketIdle(s)) return;
  PacketIdleAgain(s);
  if (vp_Begin) {
    rrm81_ReadAwaitedTargetAgain(RRM_ERR_ATTACH_BEGIN_NO_TARGET, RRM_ERR_ATTACH_BEGIN_TARGET_NOT_SYNC);
  } else {
    rrm81_ReadAwaitedTargetAgain(RRM_ERR_ATTACH_END_TARGET, RRM_ERR_ATTACH_END_TARGET);
  }
}

// The page mode of a PH_PAGE_MODE_IND / PH_PACK_PAGE_MODE_IND (0 normal, 1 extended, 2 paging
// reorganisation): only a move between {0, 1} and 2 counts. Back from reorganisation cell broadcast
// is listened to again (in Idl for the circuit indication, in I51 for the packet one).
void PageMode(bool vp_Packet) {
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < 1) return;
  const u8 mode = rrm_Body(p_rrm_InFsmMsgPtr)[0];
  if (mode > kPageModeReorganisation) return;
  const bool to_reorganisation = mode == kPageModeReorganisation && v_rrm_PageMode != kPageModeReorganisation;
  const bool from_reorganisation = mode != kPageModeReorganisation && v_rrm_PageMode == kPageModeReorganisation;
  if (!to_reorganisation && !from_reorganisation) return;
  const t_RtkState s = rr_ActiveState();
  if (vp_Packet && InPacketIdle(s)) rrm81_ReadAwaitedTargetAgain(RRM_ERR_PAGE_MODE_TARGET, RRM_ERR_PAGE_MODE_TARGET);
  v_rrm_PageMode = mode;
  if (from_reorganisation) {
    if (s == (vp_Packet ? s_rrm_I51 : s_rrm_Idl)) rr02_10SmscbToListen();
    v_rrm_PowerCampaignOccur = 0;
  }
}
}  // namespace

// A new idle request stops layer 1's reading of the reselection target's BCCH from the old cell.
void rrm81_ReadAwaitedTargetAgain(u32 vp_NoTarget, u32 vp_NotSynchronised) {
  if (!v_rrm_ExitCampedCellTimerRunning) return;
  T_cell_info* target = p_rrm_TargetCellPtr;
  if (target == nullptr || target == p_rrm_CampedCellPtr) {
    rrm_Report(vp_NoTarget);
    return;
  }
  if (rrm60_BsicState(target) != RRM_BSIC_SYNC) {
    rrm_Report(vp_NotSynchronised);
    return;
  }
  p_rrm_SearchedCellPtr = target;
  rrm81_26SendReadNearBcchReq();
}

bool rrm81_EndNonDrxPeriod() {
  if (v_rrm_T_NON_DRX_Running) rrm51_10StopTimer(T_NON_DRX);
  v_rrm_T_NON_DRX_Running = 0;
  v_rrm_NonDrxFlags = static_cast<u8>(v_rrm_NonDrxFlags & 0x01);
  return v_rrm_NonDrxFlags == 0;
}

// A waiting PACKET CELL CHANGE FAILURE goes to a ready MAC once RR is back on the old carrier.
void rrm84_SendWaitingFailureReport(u32 vp_EncodeError) {
  if (v_rrm_CellChangeFailureReportPending != 1 || !rrm80_04MacStatus()) return;
  if (p_rrm_CampedCellPtr == nullptr || p_rrm_CampedCellPtr->bcch_arfcn != v_rrm_OldCellArfcn) return;
  // The report names the ordered target and the cause the failure was given (T3174's expiry sets
  // only the cause).
  rrm84_09SetParamForFailureReport();
  if (rrm86_10Csn1EncodMain(RRM_CSN_ENC_PCCF, 0) < 0) {
    rrm_Report(vp_EncodeError);
    return;
  }
  rrm70_03CreSendCtrlBlockReq();
  v_rrm_CellChangeFailureReportPending = 2;
}

t_RtkState rr01_22All_RR_ATTACH_BEGIN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  AttachFlag(true);
  return nullptr;
}

t_RtkState rr01_23All_RR_ATTACH_END_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  AttachFlag(false);
  return nullptr;
}

// The non-DRX period after an NC report (or a transfer) is over: unless an attach keeps the handset
// out of DRX, layer 1 pages in DRX again and the RLC downlink is told.
t_RtkState rr01_21All_T_NON_DRX_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm81_EndNonDrxPeriod()) return nullptr;  // the attach's non-DRX alone
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_I52) {
    rrm71_03CrePackIdle52Req(2, 0);
  } else {
    PacketIdleAgain(s);  // I51
  }
  rrm72_02CreDwUpdateConfigReq();
  return nullptr;
}

// T3134 of an RR cell change order ran out before the new cell was reached: the transfer's MAC lets
// go first (cause 8); in the idle, access and cell change states RR returns to the old cell
// (reason 14). Syn has its own row.
t_RtkState rr01_25All_T3134_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_T3134Running = 0;
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_Ptr) {
    rrm70_05CreAbortMacProcedureReq(8);
    return nullptr;
  }
  if (s == s_rrm_Wae) {
    // The access on the order's target ends: the MAC hears why (cause 16) for its packet access;
    // a circuit access is released to MM (unless it answers a paging).
    rrm22_22StopAccess();
    if ((s_rrm_Access.establish_reason & 0xF0) == 0x70) {
      rrm70_04CreStartMacProcedureErr(16);
    } else {
      rrm_AccessFailed(4);
    }
    return rrm_AccessReselect(14);
  }
  if (s == s_rrm_Idl || s == s_rrm_I51 || s == s_rrm_I52 || s == s_rrm_Cch || s == s_rrm_Psa) {
    return rr02_03InitCellRes(14);
  }
  rrm_Report(RRM_ERR_T3134_IN_STATE + rrm51_26GetDebugCurrentState());
  return nullptr;
}

t_RtkState rr01_20All_RAM_MAC_IS_READY_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_MacIsReady = 1;
  const t_RtkState s = rr_ActiveState();
  if (InPacketIdle(s) || s == s_rrm_Ptr) rrm84_SendWaitingFailureReport(RRM_ERR_MAC_READY_PCCF_ENCODE);
  return nullptr;
}

// The MAC could not send RR's control block. A layer-1 refusal (1) and the access failures
// (0x20-0x23) have the same block sent again; any other cause leaves the MAC not ready: a waiting
// extended report is dropped, the NC report counts as sent and a failure report being sent waits
// again.
t_RtkState rr01_26All_RAM_SEND_CTRL_BLOCK_REJ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 kind = rrm_BodyLength(p_rrm_InFsmMsgPtr) >= 1 ? rrm_Body(p_rrm_InFsmMsgPtr)[0] : 0;
  if (kind == 1 || (kind >= 0x20 && kind <= 0x23)) {
    rrm70_03CreSendCtrlBlockReq();
    return nullptr;
  }
  v_rrm_MacIsReady = 0;
  if (v_rrm_ExtReportPending == 1) v_rrm_ExtReportPending = 255;
  v_rrm_EntireNcReportSent = 255;
  if (v_rrm_CellChangeFailureReportPending == 2) v_rrm_CellChangeFailureReportPending = 1;
  return nullptr;
}

t_RtkState rr01_29All_PH_PACK_PAGE_MODE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  PageMode(true);
  return nullptr;
}

t_RtkState rr01_35All_PH_PAGE_MODE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  PageMode(false);
  return nullptr;
}

// PACKET PRACH PARAMETERS forwarded from the PACCH (in the states a packet access or transfer may
// get them): stored as PSI1's PRACH control parameters; in transfer the MAC gets the old and the new
// persistence levels.
t_RtkState rr01_30All_RLM_DW_FORWARD_PRACH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState s = rr_ActiveState();
  if (s != s_rrm_Ptr && s != s_rrm_I52 && s != s_rrm_Wae && s != s_rrm_Psa && s != s_rrm_Wl0) return nullptr;
  u8 msg[kForwardedPrachLen] = {};
  const u16 n = rrm_BodyLength(p_rrm_InFsmMsgPtr);
  if (n == 0) return nullptr;
  std::memcpy(msg, rrm_Body(p_rrm_InFsmMsgPtr), n < sizeof msg ? n : sizeof msg);
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_PRACH, msg, sizeof msg) != 0) return nullptr;  // not decodable
  u8 old_levels[4];
  std::memcpy(old_levels, v_rrm_PrachPersistenceLevel, sizeof old_levels);
  rrm40_StorePrachControlParams(&s_rrm_PakDLinkMsg.s_Psi1Msg.s_PrachControlParams);
  if (s == s_rrm_Ptr) rrm70_12CreUpdatePersistenceLevelReq(old_levels, v_rrm_PrachPersistenceLevel);
  return nullptr;
}

// Four persistence levels of 4 bits in the indication's 16-bit value, the first in the top nibble.
t_RtkState rr01_31All_RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState s = rr_ActiveState();
  if (s != s_rrm_Ptr && s != s_rrm_Wae && s != s_rrm_Wl0) return nullptr;
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(t_rld_UpdatePersistenceLevelInd)) return nullptr;
  t_rld_UpdatePersistenceLevelInd ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  u8 levels[4];
  for (u8 i = 0; i < 4; ++i) levels[i] = static_cast<u8>((ind.v_PersistenceLevel >> (12 - 4 * i)) & 0x0F);
  if (s == s_rrm_Ptr) rrm70_12CreUpdatePersistenceLevelReq(v_rrm_PrachPersistenceLevel, levels);
  std::memcpy(v_rrm_PrachPersistenceLevel, levels, sizeof levels);
  return nullptr;
}
