// RR camped: idle mode on a suitable cell of the selected PLMN (Idl) and limited service on an
// acceptable cell (Emi). The serving cell's BCCH is followed, pagings answered or handed to GMM,
// measurements stored and evaluated, PLMN searches started for MM; reselections leave through
// the shared reselection procedure.
#include <cstring>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rrhdl.h"
#include "rr22wae.h"
#include "rrm44cb.h"
#include "rrm45nmi.h"
#include "rrm56msg.h"
#include "rrm63ctx.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {
// Non-blocking reports of the camped states.
constexpr u32 kErrUnexpectedCcchMsg = 0x0C0F0100;  // + message type: an RR message idle mode does not take
constexpr u32 kErrGprsCamping = 0x0C0F0200;        // GPRS camping asked for during a non-DRX period (not built)
constexpr u8 kRachControlAt = 16;                  // SI3: RACH control parameters (23-octet block)

// The SI3 of the block in hand changed the stored one (set by the PH_CCCH_IND handlers).
bool v_Si3Changed = false;

const Ph_CcchInd_t* CcchInd() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_CCCH_IND || rrm_BodyLength(in) < sizeof(Ph_CcchInd_t)) {
    return nullptr;
  }
  return reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
}

const Ph_IdleMeasInd_t* MeasInd(std::size_t* pp_Count) {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  *pp_Count = 0;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_IDLE_MEASURE_IND ||
      rrm_BodyLength(in) < offsetof(Ph_IdleMeasInd_t, Meas)) {
    return nullptr;
  }
  const auto* m = reinterpret_cast<const Ph_IdleMeasInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
  const std::size_t room = (rrm_BodyLength(in) - offsetof(Ph_IdleMeasInd_t, Meas)) / sizeof(Measure_t);
  *pp_Count = m->NbMeas < room ? m->NbMeas : room;
  if (*pp_Count > L1_BA_MAX) *pp_Count = L1_BA_MAX;
  return m;
}

u16 CampedArfcn() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN; }

// Stores the serving cell's block; notes whether its SI3 changed the stored one.
void StoreServingSysinfo(u8 vp_Type) {
  u8 before[RRM_SI_ROW_LEN];
  std::memcpy(before, a_rrm_CampedSysinfo[RRM_ROW_SI3], sizeof before);
  rrm57_09StoreSysinfo(1, 0);
  v_Si3Changed = vp_Type == RRM_MT_SI3 && std::memcmp(before, a_rrm_CampedSysinfo[RRM_ROW_SI3], sizeof before) != 0;
}

bool CellSupportsGprs() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->Si3GprsIndicatorFlag; }
bool CampedHasPbcch() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag; }
bool Si13Received() { return (v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED) != 0; }

// C1 and C2 of every cell whose PLMN is known, after new measurements.
void EvaluateCells() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (&c == p_rrm_CampedCellPtr || !rr62_05NoPlmnDecoded(c.lai)) rrm58_07CalculateC1(&c);
  }
}

void UpdateBars() {
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
}

void SendActCnfOrInd() {
  if (v_rrm_ActReqReceived) {
    rrm54_03CreRrActCnf();
  } else {
    rrm54_04CreRrActInd();
  }
  rrm51_04PutMessageBuffer();
}

// A GPRS cell in circuit idle: layer 1 reads SI13 on the 51-multiframe as it pages there.
void AskForSi13() {
  rrm71_02CrePackIdle51Req(2);
  rrm80_20NMOChangeIndNeeded(2);
  SendActCnfOrInd();
  rr02_10SmscbToListen();
}

// A PBCCH cell: its packet system information is acquired from the start.
t_RtkState StartPsiAcquisition() {
  v_rrm_LastCampedArfcn = CampedArfcn();
  rrm40_18ResetPsiRcvFlags();
  rrm40_62InitPartialAck();
  rrm40_25SetAcqFlag(2);
  rrm71_03CrePackIdle52Req(3, 1);
  return s_rrm_Psa;
}

// A cell of the cell list in the selected PLMN, of normal priority and with a good C1 (no side effect).
bool SelectedPlmnCellKnown() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_31SelectedPlmn(c.lai) && rrm64_04CrNormalPriorityCell(&c) && !rrm60_C1Bad(&c)) return true;
  }
  return false;
}

void ClearSearchLists() {
  std::memset(&s_rrm_VisiblePlmnList, 0, sizeof s_rrm_VisiblePlmnList);
  std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
}

u8 ActReqMsMode() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) <= offsetof(T_rr_act_req, ms_mode)) return v_rrm_MsMode;
  return rrm_Body(const_cast<T_FsmMsg*>(in))[offsetof(T_rr_act_req, ms_mode)];
}

// A PAGING REQUEST for this handset in Idl: packet pagings go to GMM, circuit pagings start the
// paging access.
t_RtkState IdlPaging() {
  if (!rrm56_30OurPaging()) return nullptr;
  if (v_rrm_PagingForPacket) {
    if (v_rrm_MsMode != 1) rrm54_31CrePacketPagingInd(v_rrm_PagingByPtmsi ? 4 : 1);
    return nullptr;
  }
  if (v_rrm_MsMode == 2 || !v_rrm_AccessAllowed) return nullptr;
  if (rr_ActiveState() == s_rrm_Gap) rr13_EndSearchForPaging();  // the paging goes first
  return rrm_StartPagingAccess(s_rrm_Idl);
}

}  // namespace

// A changed CBCH description while cell broadcast is wanted restarts the reading.
void rr15_Si4CbchCheck() {
  if (!rrm61_01SmscbReqToListen() || !rrm61_16CbchChanged()) return;
  if (s_rrm_CbchChDesc.channel_type != 0) {
    rrm61_03CreSmscbReadReq(3);
  } else {
    rrm61_14CreSmscbStopReq();
  }
  rrm61_10ResetSmscbFlags(2);
  rrm61_10ResetSmscbFlags(1);
}

void rr15_StoreServingSysinfo(u8 vp_Type) { StoreServingSysinfo(vp_Type); }

// ---- A changed SI3 of the camped cell ---------------------------------------------------------------------
t_RtkState rrm51_27SysInfo3InMphCcchInd() {
  const t_RtkState here = rr_ActiveState();
  if (!v_Si3Changed) return here;
  v_Si3Changed = false;
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  const bool barred = (si3[kRachControlAt] & 0x02) != 0 && !(camped != nullptr && camped->cell_bar_qualify);
  const bool ac15_exception =
      v_rrm_SimAdOpMode == 4 && camped != nullptr && rrm58_38HomePlmn(camped) && (si3[kRachControlAt + 1] & 0x80) != 0;
  if (barred && !ac15_exception) return rr02_03InitCellRes(5);
  if (!rrm57_08SelectedPlmn()) return rr02_03InitCellRes(2);
  if (Si13Received() && v_rrm_MsMode != 1 && CampedHasPbcch()) return StartPsiAcquisition();
  if (!v_rrm_StateIdlReqSi13 && CellSupportsGprs() && v_rrm_MsMode != 1) {
    rrm71_02CrePackIdle51Req(2);
    rrm80_20NMOChangeIndNeeded(2);
    SendActCnfOrInd();
    rr02_10SmscbToListen();
    v_rrm_CcchConfChanged = v_rrm_PagingParamChanged = 0;  // the request carries the new values
  }
  if (rrm57_03IdleReqParamChanged(1)) {
    if (v_rrm_StateIdlReqSi13) {
      // Layer 1 reads SI13 on the 51-multiframe: the packet-idle request carries the new values.
      if (here == s_rrm_I51) {
        rrm71_02CrePackIdle51Req(1);
      } else {
        rrm71_02CrePackIdle51Req(2);
        rrm80_20NMOChangeIndNeeded(2);
      }
    } else {
      rrm52_11CreIdleReq(here == s_rrm_Emi ? 0 : 1);
      rrm80_20NMOChangeIndNeeded(3);
    }
    rr02_10SmscbToListen();
    v_rrm_CcchConfChanged = v_rrm_PagingParamChanged = 0;
  }
  if (v_rrm_LaParamChanged || (s_rrm_Flags.ms_class_not_allowed && v_rrm_AccessAllowed)) {
    v_rrm_LaParamChanged = 0;
    rrm54_04CreRrActInd();
    rrm51_04PutMessageBuffer();
  }
  return here;
}

// ---- Idl ------------------------------------------------------------------------------------------------
t_RtkState rr15_01Idl_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  // Bad blocks of the serving cell are not counted here: a failing cell is left on PH_ERROR_IND.
  // A BCCH block is checked as it is stored; a CCCH message by its minimum length.
  bool bcch = false;
  u8 type = 0;
  if (!rrm52_43TakeCcchMessage(pp_Obj, &bcch, &type)) return nullptr;
  const Ph_CcchInd_t* ind = CcchInd();
  if (bcch && !rrm57_IsBcchSysinfo(type)) return nullptr;
  if (ind->Arfcn != CampedArfcn()) {
    if (rrm57_IsBcchSysinfo(type)) rrm57_09StoreSysinfo(0, 0);  // a neighbour's system information
    return nullptr;
  }
  switch (type) {
    case RRM_MT_PAGING_REQUEST_1:
    case RRM_MT_PAGING_REQUEST_2:
    case RRM_MT_PAGING_REQUEST_3:
      return IdlPaging();
    case RRM_MT_HANDOVER_COMMAND:
    case RRM_MT_IMM_ASSIGNMENT:
    case RRM_MT_IMM_ASSIGNMENT_EXTENDED:
    case RRM_MT_IMM_ASSIGNMENT_REJECT:
      return nullptr;
    default:
      break;
  }
  if (!rrm57_IsBcchSysinfo(type)) {
    rrm_Report(kErrUnexpectedCcchMsg + type);
    return nullptr;
  }
  if (type == RRM_MT_SI13) {
    if (v_rrm_MsMode == 1) return nullptr;
    // Only an SI13 that decodes takes RR into packet idle; a bad one leaves everything as it was.
    const u16 had = static_cast<u16>(v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED);
    v_rrm_ReceivedSysinfoFlags = static_cast<u16>(v_rrm_ReceivedSysinfoFlags & ~RRM_SI13_RECEIVED);
    StoreServingSysinfo(type);
    if (!Si13Received()) {
      v_rrm_ReceivedSysinfoFlags = static_cast<u16>(v_rrm_ReceivedSysinfoFlags | had);
      return nullptr;
    }
    return rrm15_21EnterNextState();
  }
  StoreServingSysinfo(type);
  if (type == RRM_MT_SI3) {
    const t_RtkState next = rrm51_27SysInfo3InMphCcchInd();
    if (next != s_rrm_Idl) return next;
  } else if (type == RRM_MT_SI4) {
    rr15_Si4CbchCheck();
  }
  if (v_rrm_MsMode != 1 && CellSupportsGprs() && !v_rrm_StateIdlReqSi13) AskForSi13();
  return nullptr;
}

t_RtkState rrm15_21EnterNextState() {
  const bool pbcch = CampedHasPbcch();
  rrm80_20NMOChangeIndNeeded(pbcch ? 2 : 1);
  if (pbcch) return StartPsiAcquisition();
  rrm71_02CrePackIdle51Req(1);
  v_rrm_LastCampedArfcn = CampedArfcn();
  rrm54_04CreRrActInd();
  rrm51_04PutMessageBuffer();
  rr02_10SmscbToListen();
  return s_rrm_I51;
}

t_RtkState rr15_02Idl_MPH_IDLE_MEASURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  std::size_t n = 0;
  const Ph_IdleMeasInd_t* m = MeasInd(&n);
  if (m == nullptr) return nullptr;
  rrm52_28StoreIdleMeasure();
  EvaluateCells();
  UpdateBars();
  if (rrm58_18CellChangeNeeded()) return rr02_03InitCellRes(v_rrm_CellReselectReason);
  if (rrm54_28MaxRetransAndBetterLevel()) {
    rrm54_03CreRrActCnf();
    v_rrm_OpType = RR_ACT_IND;
    rrm51_04PutMessageBuffer();
  }
  rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, m->Serving.RxLev, 0, 0);
  rrm63_13UpdCtxMeasureInd(1);
  return nullptr;
}

t_RtkState rr15_04Idl_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_TimerCellReselectRunning) {
    rrm54_09CreRrGetPlmnRej();
    return nullptr;
  }
  return rr15_20StartPlmnListSearch();
}

t_RtkState rr15_20StartPlmnListSearch() {
  s_rrm_Flags.all_plmns_search = 1;
  s_rrm_Flags.power_ind_received = 0;
  if (v_rrm_NonDrxFlags != 0 && v_rrm_MsMode != 1 && CellSupportsGprs()) rrm_Report(kErrGprsCamping);
  ClearSearchLists();
  rrm51_09StartTimer(T_RRM_PLMN_REQ);
  rrm52_18CrePowerReq(2);
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return s_rrm_Gap;
}

t_RtkState rr15_05Idl_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_NonDrxFlags != 0 || v_rrm_PageMode == 2) {
    rrm54_26CreRrGetHplmnRej();
    return nullptr;
  }
  s_rrm_Flags.hplmn_search = 1;
  s_rrm_Flags.power_ind_received = 0;
  ClearSearchLists();
  rrm52_18CrePowerReq(2);
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return s_rrm_Gap;
}

t_RtkState rr15_06Idl_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u8 mode = ActReqMsMode();
  if (rrm54_18NewPlmn() != 0) {
    if (!SelectedPlmnCellKnown() && !rrm54_19NoPlmnReq()) {
      v_rrm_MsMode = mode;
      rrm60_19DeleteCellDataBases(0);
      rrm55_03sendFieldBarInfoToMMI(1);
      rrm80_20NMOChangeIndNeeded(3);
      rrm54_01BaListFound();
      rrm52_18CrePowerReq(0);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Sel;
    }
    return rr02_03InitCellRes(8);
  }
  if (p_rrm_CampedCellPtr != nullptr && rr62_01LaiInForbidenList(p_rrm_CampedCellPtr->lai)) {
    v_rrm_MsMode = mode;
    return rr02_03InitCellRes(0);
  }
  if (mode != v_rrm_MsMode) {
    const bool si13_asked = v_rrm_StateIdlReqSi13 != 0;
    v_rrm_MsMode = mode;
    v_rrm_ModeChangeInActReq = 1;
    if (mode == 1 && si13_asked) {
      rrm52_11CreIdleReq(1);
      rr02_10SmscbToListen();
    } else if (mode != 1 && !si13_asked && CellSupportsGprs()) {
      rrm71_02CrePackIdle51Req(2);
      rr02_10SmscbToListen();
    }
  }
  rrm54_03CreRrActCnf();
  rrm51_04PutMessageBuffer();
  return nullptr;
}

// ---- Emi ------------------------------------------------------------------------------------------------
t_RtkState rr10_01Emi_MPH_IDLE_MEASURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  std::size_t n = 0;
  const Ph_IdleMeasInd_t* m = MeasInd(&n);
  if (m == nullptr) return nullptr;
  rrm52_28StoreIdleMeasure();
  EvaluateCells();
  rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, m->Serving.RxLev, 0, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const Measure_t& x = m->Meas[i];
    if (x.RxLev == L1_RXLEV_NONE) continue;
    for (u8 k = 0; k < s_rrm_PlmnList.Number && k < 11; ++k)
      if (s_rrm_PlmnList.arfcn[k] == x.Arfcn) s_rrm_PlmnList.Rxlevel[k] = x.RxLev;
    rrm51_34PutRxlevInLevelList(x.Arfcn, x.RxLev, 4);
  }
  // Every 13th report (about a minute) the re-attempt delays of non-GSM carriers run down.
  if (++v_rrm_ReattemptDelaySubTick >= 13) {
    v_rrm_ReattemptDelaySubTick = 0;
    rrm51_43UpdateNonGsmCellReattemptDelay();
  }
  if (!s_rrm_Flags.all_plmns_search && rrm58_21CellSelecPlmnAvailable()) return rr02_03InitCellRes(9);
  if (rrm58_18CellChangeNeeded()) return rr02_03InitCellRes(v_rrm_CellReselectReason);
  rrm63_13UpdCtxMeasureInd(3);
  UpdateBars();
  return nullptr;
}

t_RtkState rr10_02Emi_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const Ph_CcchInd_t* ind = CcchInd();
  if (ind == nullptr) return nullptr;
  const bool serving = ind->Arfcn == CampedArfcn();
  if (rrm52_03BadFrameCcchInd()) {
    if (serving && rrm60_27MaxValueReached(5)) return rr02_03InitCellRes(6);
    return nullptr;
  }
  if (!rrm56_73IsMsgBcch()) return nullptr;  // pagings and assignments are ignored
  const u8 type = rrm56_29MessageType();
  if (!rrm57_IsBcchSysinfo(type) || type == RRM_MT_SI13) return nullptr;
  if (!serving) {
    rrm57_09StoreSysinfo(0, 0);
    if (s_rrm_Flags.all_plmns_search) return nullptr;
    const T_cell_info* c = rrm60_FindCell(ind->Arfcn);
    if (c != nullptr && rrm60_31SelectedPlmn(c->lai) && !(c->flags & RRM_CELL_BARRED)) return rr02_03InitCellRes(9);
    if (c != nullptr && (type == RRM_MT_SI3 || type == RRM_MT_SI4) && !rr62_05NoPlmnDecoded(c->lai)) {
      const T_plmn_selected plmn{{c->lai[0], c->lai[1]}, c->lai[2]};
      if (rrm64_02SearchPlmnInPlmnList(s_rrm_PlmnList.Number, &plmn) == 0xFF) {
        rrm64_03AddPlmnInPlmnList(c, &plmn);
        rrm54_05CreRrActRej(1);
        // The near cells are looked at again now that this one's PLMN is known.
        rrm63_02CreMultiCtxReq(10);
        const u8 others = static_cast<u8>(rrm60_NumberOfCells() - (p_rrm_CampedCellPtr != nullptr ? 1 : 0));
        if (others == 2 && rrm58_21CellSelecPlmnAvailable()) return rr02_03InitCellRes(9);
      }
    }
    return nullptr;
  }
  StoreServingSysinfo(type);
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  const bool barred = camped != nullptr && (camped->flags & RRM_CELL_BARRED) && !camped->cell_bar_qualify;
  const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  const bool si3_barred =
      type == RRM_MT_SI3 && (si3[kRachControlAt] & 0x02) != 0 && !(camped != nullptr && camped->cell_bar_qualify);
  if (barred || si3_barred) return rr02_03InitCellRes(5);
  if (type == RRM_MT_SI3 && v_Si3Changed) {
    v_Si3Changed = false;
    if (s_rrm_Flags.all_plmns_search) {
      s_rrm_Flags.plmn_found = 1;  // noted for the list search
      return nullptr;
    }
    if (rrm57_08SelectedPlmn()) {
      // The serving cell turns out suitable: normal service on it.
      rrm51_10StopTimer(T_RRM_POWER_REQ);
      rrm60_07CreateServCellData();
      v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
      SendActCnfOrInd();
      if (CellSupportsGprs() && v_rrm_MsMode != 1) {
        rrm71_02CrePackIdle51Req(2);
        rrm80_20NMOChangeIndNeeded(2);
      } else {
        rrm52_11CreIdleReq(1);
      }
      rr02_10SmscbToListen();
      return s_rrm_Idl;
    }
    if (rrm57_03IdleReqParamChanged(0)) {
      rrm52_11CreIdleReq(0);
      v_rrm_CcchConfChanged = v_rrm_PagingParamChanged = 0;
    }
  }
  return nullptr;
}

t_RtkState rr10_03Emi_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (s_rrm_Flags.all_plmns_search) rr02_11RejectPlmnSearch(0);
  const bool had_no_request = rrm54_19NoPlmnReq();
  v_rrm_MsMode = ActReqMsMode();
  const bool fresh = rrm54_18NewPlmn() != 0;
  if (fresh && had_no_request) rrm51_41ResetAllPowerLevListSearchStatus(4);
  const bool known = SelectedPlmnCellKnown();
  if (fresh && known) {
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    return rr02_03InitCellRes(8);
  }
  if (known) return rr02_03InitCellRes(9);
  if (fresh) {
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    rrm60_19DeleteCellDataBases(0);
    rrm55_03sendFieldBarInfoToMMI(1);
    rrm54_01BaListFound();
    rrm52_18CrePowerReq(0);
    return s_rrm_Sel;
  }
  rrm54_05CreRrActRej(1);
  return nullptr;
}

t_RtkState rr10_05Emi_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  s_rrm_Flags.all_plmns_search = 1;
  std::memset(&s_rrm_VisiblePlmnList, 0, sizeof s_rrm_VisiblePlmnList);
  rrm51_41ResetAllPowerLevListSearchStatus(6);
  rrm60_43ResetEmIdleDelays();
  rrm51_10StopTimer(T_RRM_POWER_REQ);
  rrm52_18CrePowerReq(2);
  rrm51_09StartTimer(T_RRM_PLMN_REQ);
  return nullptr;
}

t_RtkState rr10_06Emi_T_RRM_PLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm60_49CrePlmnList();
  s_rrm_Flags.all_plmns_search = 0;
  rrm54_08CreRrGetPlmnCnf();
  if (rrm58_21CellSelecPlmnAvailable()) return rr02_03InitCellRes(9);
  return nullptr;
}

t_RtkState rr10_09Emi_T_RRM_POWER_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm52_18CrePowerReq(2);
  rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
  v_rrm_BaListNoService = 0;
  return nullptr;
}
