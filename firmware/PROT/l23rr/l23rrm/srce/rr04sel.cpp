// Cell selection (Sel): after a power scan the carriers are read one by one, strongest first
// (PH_IS_BCCH_REQ); barred cells, cells of another PLMN and cells with C1 <= 0 are passed
// over, and the first suitable cell of the selected PLMN is camped on (PH_IDLE_REQ, RR_ACT_CNF).
// When the carriers are exhausted a cell of any PLMN serves in limited service, else the
// periodic search (timer 9) takes over and MM gets RR_ACT_REJ.
#include <cstring>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

u8 v_rrm_BaList = 0;
u8 v_rrm_Before_Gap_State = 0;
u8 v_rrm_C1BelowThresholdCounter = 0;

namespace {
constexpr u8 kPdRr = 0x06;
// GSM 04.08 10.4 message types read on a CCCH or BCCH that Sel passes over.
constexpr u8 kPagingRequest1 = 0x21, kPagingRequest2 = 0x22, kPagingRequest3 = 0x24, kImmediateAssignment = 0x3F,
             kImmediateAssignmentExt = 0x39, kImmediateAssignmentRej = 0x3A, kHandoverCommand = 0x2B;
constexpr u8 kMinLevel = 2;

// A fresh cell-list record for a carrier found by the scan (the level of the scan).
T_cell_info* NewRecord(u16 vp_Arfcn, u8 vp_Level) {
  T_cell_info* c = rrm60_30SearchCellInList(vp_Arfcn);
  if (c == nullptr) return nullptr;
  if (c->bcch_arfcn != vp_Arfcn) {
    const bool last = c == &a_rrm_CellList[RRM_CELL_LIST_SIZE - 1];
    rrm60_23InitCell(c);
    c->bcch_arfcn = vp_Arfcn;
    if (!last) (c + 1)->bcch_arfcn = RRM_NO_ARFCN;
  }
  c->rx_level = vp_Level;
  return c;
}

// Forgets the rows of the cell read before: each carrier's system information is its own.
void ForgetReadRows() { std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo); }

// Asks layer 1 for the BCCH of a cell of the list (kind 0 or 2: the searched cell; 1 or 3: the
// cell at the current level step).
void ReadBcch(T_cell_info* pp_Cell, u8 vp_Kind) {
  ForgetReadRows();
  p_rrm_SearchedCellPtr = pp_Cell;
  if (vp_Kind == 1 || vp_Kind == 3) {
    p_rrm_ActLevPtr = pp_Cell;
    v_rrm_ActLevArfcn = pp_Cell->bcch_arfcn;
  } else {
    v_rrm_SearchedArfcn = pp_Cell->bcch_arfcn;
  }
  rrm52_13CreIsBcchReq(vp_Kind);
}

// No carrier is left: layer 1 reset; a stored-list scan is followed by a full scan, otherwise
// the periodic search starts and MM learns that no cell was found.
void NothingLeft() {
  rrm52_12CreInitReq();
  v_rrm_FastPwr = 0;
  if (v_rrm_BaListNoService) {
    v_rrm_BaListNoService = 0;
    rrm60_19DeleteCellDataBases(0);
    rrm52_18CrePowerReq(0);
    return;
  }
  rrm51_09StartTimer(T_RRM_POWER_REQ);
  rrm54_05CreRrActRej(0);
}

// The carrier being read failed (bad blocks, synchronisation or BSIC at their limit): after an
// activation on the last serving cell a full scan follows, else the carrier is black-listed
// and the search goes on.
void CarrierFailed(T_cell_info* pp_Cell) {
  rrm51_10StopTimer(T_RRM_TIME_TO_READ_BCCH);
  if (s_rrm_Flags.reconf) {
    s_rrm_Flags.reconf = 0;
    rrm60_19DeleteCellDataBases(0);
    rrm52_18CrePowerReq(0);
    return;
  }
  rrm60_12AddACellInBlackList(pp_Cell);
  rr02_04SearchCell();
}

// A cell that is not suitable is passed over for the rest of this selection.
void PassOver(T_cell_info* pp_Cell) {
  pp_Cell->flags |= RRM_CELL_C1_BAD;
  rr02_04SearchCell();
}

// Barred for the selection: CELL_BAR_ACCESS in the block (a test-mode cell of the home PLMN
// with class 15 barred still counts), or a low-priority cell while normal ones may be left.
bool SkippedForBarring(const T_cell_info* pp_Cell) {
  const bool barred = !rrm58_20CellNotBarred() && !rrm64_04CrNormalPriorityCell(pp_Cell);
  const bool lowPriority = rrm58_34CellLowPriority(pp_Cell) && !s_rrm_Flags.low_priority_suitable;
  return barred || lowPriority;
}

// A cell of another PLMN: limited service on it when the search allows it, else the next carrier.
t_RtkState OtherPlmnCell(T_cell_info* pp_Cell, bool vp_Complete) {
  // While the stored list's carriers or the strongest ones are looked at, that goes on first.
  if (v_rrm_BaOrHighRxLvlCellCheck && rrm51_46GetBaOrMaxRxLvlCell()) return nullptr;
  if (s_rrm_Flags.low_priority_suitable) {  // the carriers are exhausted
    v_rrm_FastPwr = 0;
    if (rrm58_12AcceptableCellFound(1)) {
      ReadBcch(p_rrm_SearchedCellPtr, 0);
      return nullptr;
    }
    if (!vp_Complete) return nullptr;
    if (pp_Cell->c1 > 0 && rrm58_32ThisIsBestEmCell()) {
      p_rrm_SearchedCellPtr = pp_Cell;
      if (rrm58_16CellAccepted()) return rr02_18Sel_IdleMode(0);
      PassOver(pp_Cell);
      return nullptr;
    }
    if (pp_Cell->c1 <= 0) pp_Cell->flags |= RRM_CELL_C1_BAD;
    rr02_12SearchEmCell();
    return nullptr;
  }
  if (rrm54_19NoPlmnReq() && pp_Cell->c1 > 0) {
    if (!vp_Complete) return nullptr;
    p_rrm_SearchedCellPtr = pp_Cell;
    if (rrm58_16CellAccepted()) return rr02_18Sel_IdleMode(0);
  }
  rr02_04SearchCell();
  return nullptr;
}

// A cell of the selected PLMN whose information is complete: camped on when accepted.
t_RtkState SelectedPlmnCell(T_cell_info* pp_Cell) {
  p_rrm_SearchedCellPtr = pp_Cell;
  if (pp_Cell->c1 > 0 && rrm58_16CellAccepted()) return rrm04_20EnterNextState();
  PassOver(pp_Cell);
  return nullptr;
}
}  // namespace

// ---- Search procedures -----------------------------------------------------------------------------
void rr_ForgetSearchMarks() { std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList); }

void rr04_StoreReadSysinfo() {
  rrm57_09StoreSysinfo(0, 0);
  rrm57_09StoreSysinfo(1, 0);
  if (!(v_rrm_SysinfoL1IsDecoding & 0x20)) v_rrm_ReceivedSysinfoFlags &= static_cast<u16>(~RRM_SI2BIS_EXPECTED);
  if (!(v_rrm_SysinfoL1IsDecoding & 0x80)) v_rrm_ReceivedSysinfoFlags &= static_cast<u16>(~RRM_SI2TER_EXPECTED);
}

bool rrm58_1130Searched() {
  const struct {
    u8 cfg;
    u16 count;
    u16 need;
  } bands[] = {{RRM_CFG_900, v_rrm_searched_cells_900, 40},
               {RRM_CFG_1800, v_rrm_searched_cells_1800, 40},
               {RRM_CFG_1900, v_rrm_searched_cells_1900, 40},
               {RRM_CFG_850, v_rrm_searched_cells_850, 30}};
  bool all = true;
  for (const auto& b : bands) {
    if ((v_rrm_ConfigFreqBand & b.cfg) != 0 && b.count < b.need) all = false;
  }
  if (!all) {
    u8 level = 0;
    all = rrm51_32GetNextHighestCell(0, kMinLevel, &level, 1) == RRM_NO_ARFCN;
  }
  if (!all) return false;
  // Carriers kept aside from the last selection are searched again once the rest is done.
  bool again = false;
  for (u8 i = 0; i + 1 < RRM_BA_CAPACITY; ++i) {
    const u16 a = s_rrm_DedicatedBaCells.rf_nei_cell_channels[i];
    if (a == RRM_NO_ARFCN) break;
    if (rrm51_35GetRxLevFromLevelList(a) >= kMinLevel) {
      rrm51_39ResetAlreadySearched(a);
      again = true;
    }
  }
  s_rrm_DedicatedBaCells.rf_nei_cell_channels[0] = RRM_NO_ARFCN;
  return !again;
}

void rr02_01StartCellSelection() {
  rrm60_19DeleteCellDataBases(2);
  v_rrm_PowerReqIntervall = 0;
  rrm55_03sendFieldBarInfoToMMI(1);
  rrm54_01BaListFound();
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  rrm51_10StopTimer(T_RRM_CELL_RES);
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  if (!s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
  rrm52_18CrePowerReq(0);
}

bool rrm58_19CellLeft(u8 vp_Mode) {
  u8 level = 0;
  const u16 arfcn = rrm51_32GetNextHighestCell(vp_Mode, kMinLevel, &level, 0);
  T_cell_info* c = arfcn == RRM_NO_ARFCN ? nullptr : NewRecord(arfcn, level);
  if (c == nullptr) return false;
  p_rrm_ActLevPtr = c;
  v_rrm_ActLevArfcn = arfcn;
  return true;
}

bool rrm58_15BaCellLeft() {
  u16 best = RRM_NO_ARFCN;
  u8 bestLevel = 0;
  for (u8 i = 0; i + 1 < RRM_BA_CAPACITY; ++i) {
    const u16 a = s_rrm_IdleBaCells.rf_nei_cell_channels[i];
    if (a == RRM_NO_ARFCN) break;
    if (rrm51_37IsAlreadySearched(a)) continue;
    const u8 level = rrm51_35GetRxLevFromLevelList(a);
    if (level > kMinLevel && level > bestLevel) {  // the first of equal levels in BA order wins
      best = a;
      bestLevel = level;
    }
  }
  T_cell_info* c = best == RRM_NO_ARFCN ? nullptr : NewRecord(best, bestLevel);
  if (c == nullptr) return false;
  p_rrm_ActLevPtr = c;
  v_rrm_ActLevArfcn = best;
  rrm51_36SetPowerLevListSearchStatus(best, 1);
  return true;
}

bool rrm51_46GetBaOrMaxRxLvlCell() {
  v_rrm_BaList = rrm54_01BaListFound() ? 1 : 0;
  if (v_rrm_BaList && rrm58_15BaCellLeft()) {
    ReadBcch(p_rrm_ActLevPtr, 3);
    return true;
  }
  if (rrm58_19CellLeft(0)) {
    v_rrm_BaList = 0;
    ReadBcch(p_rrm_ActLevPtr, 1);
    return true;
  }
  v_rrm_BaOrHighRxLvlCellCheck = 0;
  return false;
}

void rr02_04SearchCell() {
  if (v_rrm_BaList) {
    // The stored list first: its next carrier, strongest first.
    if (rrm58_15BaCellLeft()) {
      ReadBcch(p_rrm_ActLevPtr, 3);
      return;
    }
    v_rrm_BaList = 0;
    if (v_rrm_BaListNoService) {
      v_rrm_BaListNoService = 0;
      rrm60_19DeleteCellDataBases(0);
      rrm52_18CrePowerReq(0);
      return;
    }
  }
  if (!rrm58_1130Searched()) {
    rr02_13SearchNextCell();
    return;
  }
  v_rrm_FastPwr = 0;
  s_rrm_Flags.low_priority_suitable = 1;
  if (rrm58_12AcceptableCellFound(1)) {
    ReadBcch(p_rrm_SearchedCellPtr, 0);
    return;
  }
  rr02_12SearchEmCell();
}

void rr02_13SearchNextCell() {
  if (!rr04_ReadNextUnsearchedCarrier()) NothingLeft();
}

bool rr04_ReadNextUnsearchedCarrier() {
  u8 level = 0;
  const u16 arfcn = rrm51_32GetNextHighestCell(0, kMinLevel, &level, 0);
  T_cell_info* c = arfcn == RRM_NO_ARFCN ? nullptr : NewRecord(arfcn, level);
  if (c == nullptr) return false;
  ReadBcch(c, 1);
  return true;
}

void rr02_12SearchEmCell() {
  v_rrm_FastPwr = 0;
  if (rrm58_12AcceptableCellFound(0)) {
    ReadBcch(p_rrm_SearchedCellPtr, 0);
    return;
  }
  u8 level = 0;
  const u16 arfcn = rrm51_32GetNextHighestCell(1, kMinLevel, &level, 0);
  T_cell_info* c = arfcn == RRM_NO_ARFCN ? nullptr : NewRecord(arfcn, level);
  if (c != nullptr) {
    ReadBcch(c, 1);
    return;
  }
  NothingLeft();
}

t_RtkState rrm04_20EnterNextState() {
  // A GPRS cell for a mobile using GPRS: SI13 still to be read (kind 5), packet idle on the
  // 51-multiframe (kind 6) or the PBCCH's packet system information to acquire (kind 7).
  const T_cell_info* c = p_rrm_CampedCellPtr;
  if (c != nullptr && c->Si3GprsIndicatorFlag && v_rrm_MsMode != 1) {
    if (!(v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED)) {
      rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
      return rr02_18Sel_IdleMode(5);
    }
    if (!c->PbcchPresentFlag) {
      rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
      return rr02_18Sel_IdleMode(6);
    }
    return rr02_18Sel_IdleMode(7);
  }
  rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
  return rr02_18Sel_IdleMode(1);
}

t_RtkState rr02_18Sel_IdleMode(u8 vp_Kind) {
  v_rrm_BaOrHighRxLvlCellCheck = 0;
  v_rrm_FastPwr = 0;
  if (s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
  if (vp_Kind != 0) std::memset(&s_rrm_PlmnList, 0, sizeof s_rrm_PlmnList);
  rr02_20ProcessIdleMode(vp_Kind);
  // The bars once camped (the idle request sets the camping status).
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  const u16 camped = rrm_CampedCellArfcn();
  if (vp_Kind == 7) return s_rrm_Psa;
  if (vp_Kind == 1 || vp_Kind == 5 || vp_Kind == 6) {
    rrm63_02CreMultiCtxReq(1);
    if (v_rrm_ActReqReceived) {
      rrm54_03CreRrActCnf();
    } else {
      rrm54_04CreRrActInd();
    }
    rrm51_04PutMessageBuffer();
    rr02_10SmscbToListen();
    v_rrm_LastCampedArfcn = camped;
    if (vp_Kind != 6) return s_rrm_Idl;
    if (v_rrm_MsMode != 1) rrm70_01CreMacProcedureAllowedReq(0);
    return s_rrm_I51;
  }
  if (vp_Kind == 0) {
    rrm63_02CreMultiCtxReq(2);
    const u8 others = static_cast<u8>(rrm60_NumberOfCells() - (p_rrm_CampedCellPtr != nullptr ? 1 : 0));
    if (others == 0) {
      rrm60_43ResetEmIdleDelays();
      rrm51_10StopTimer(T_RRM_POWER_REQ);
      v_rrm_PowerReqIntervall = 0;
      rrm52_18CrePowerReq(2);
      s_rrm_Flags.emi_guard_timer_running = 0;
    } else {
      s_rrm_Flags.emi_guard_timer_running = others <= 2 ? 1 : 0;
    }
    rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
    rrm54_05CreRrActRej(1);
    return s_rrm_Emi;
  }
  return nullptr;
}

// ---- Handlers -----------------------------------------------------------------------------------
t_RtkState rr04_03Sel_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm51_11TimerRunning(T_RRM_POWER_REQ) || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) return nullptr;
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  if (ind.Arfcn != v_rrm_LastReqArfcn) return nullptr;
  T_cell_info* cell = rrm60_FindCell(ind.Arfcn);
  if (cell == nullptr) return nullptr;
  p_rrm_SearchedCellPtr = cell;
  if (ind.Bfi != 0) {
    if (rrm60_27MaxValueReached(0)) CarrierFailed(cell);
    return nullptr;
  }
  const u8 type = ind.Data[2];
  if (ind.Data[1] != kPdRr) return nullptr;  // not a radio-resource message: nothing to read
  switch (type) {
    case RRM_MT_SI1:
    case RRM_MT_SI2:
    case RRM_MT_SI2BIS:
    case RRM_MT_SI2TER:
    case RRM_MT_SI3:
    case RRM_MT_SI4:
      break;
    case RRM_MT_SI13:
    case RRM_MT_SI7:
    case RRM_MT_SI8:
    case kPagingRequest1:
    case kPagingRequest2:
    case kPagingRequest3:
    case kHandoverCommand:
    case kImmediateAssignment:
    case kImmediateAssignmentExt:
    case kImmediateAssignmentRej:
      return nullptr;
    default:
      rrm_Report(RR_ERR_SEL_UNEXPECTED_MSG + type);
      return nullptr;
  }
  rr04_StoreReadSysinfo();

  if (type == RRM_MT_SI3 || type == RRM_MT_SI4) {
    rrm58_07CalculateC1(cell);
    if (SkippedForBarring(cell)) {
      rr02_04SearchCell();
      return nullptr;
    }
    const T_plmn_selected plmn{{cell->lai[0], cell->lai[1]}, cell->lai[2]};
    if (rrm64_02SearchPlmnInPlmnList(s_rrm_PlmnList.Number, &plmn) >= s_rrm_PlmnList.Number) {
      rrm64_03AddPlmnInPlmnList(cell, &plmn);
    }
    const bool complete = rrm57_17SysinfoCompleted();
    if (rrm60_31SelectedPlmn(cell->lai)) {
      if (cell->c1 <= 0) {
        PassOver(cell);
        return nullptr;
      }
      return complete ? SelectedPlmnCell(cell) : nullptr;
    }
    return OtherPlmnCell(cell, complete);
  }
  // SI1, SI2, SI2bis, SI2ter: the cell is decided once its information is complete.
  if (!rrm57_17SysinfoCompleted() || rr62_05NoPlmnDecoded(cell->lai)) return nullptr;
  if (cell->flags & RRM_CELL_BARRED) return nullptr;  // passed over on its SI3
  if (rrm60_31SelectedPlmn(cell->lai)) return SelectedPlmnCell(cell);
  return OtherPlmnCell(cell, true);
}

t_RtkState rr04_04Sel_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  T_rr_act_req req;
  std::memset(&req, 0, sizeof req);
  const u16 body = rrm_BodyLength(p_rrm_InFsmMsgPtr);
  std::memcpy(&req, rrm_Body(p_rrm_InFsmMsgPtr), body < sizeof req ? body : sizeof req);
  v_rrm_PowerReqIntervall = 0;
  v_rrm_MsMode = req.ms_mode;
  const u8 newPlmn = rrm54_18NewPlmn();
  rrm54_01BaListFound();
  if (rrm51_11TimerRunning(T_RRM_POWER_REQ)) {
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    rr02_01StartCellSelection();
    return nullptr;
  }
  if (newPlmn != 1) return nullptr;
  // A new PLMN of which exactly one cell is known: that cell is read first.
  T_cell_info* only = nullptr;
  u8 n = 0;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_31SelectedPlmn(c.lai) && rrm64_04CrNormalPriorityCell(&c) && c.rx_level >= kMinLevel) {
      only = &c;
      ++n;
    }
  }
  if (n == 1) ReadBcch(only, 2);
  return nullptr;
}

t_RtkState rr04_06Sel_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm54_26CreRrGetHplmnRej();
  return nullptr;
}

t_RtkState rr04_08Sel_T_RRM_POWER_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm51_10StopTimer(T_RRM_POWER_REQ);  // clears the power-request flags and the keypad bit
  rrm54_01BaListFound();
  v_rrm_BaListNoService = 0;
  rrm60_19DeleteCellDataBases(0);
  rr_ForgetSearchMarks();
  rrm52_18CrePowerReq(0);
  return nullptr;
}

t_RtkState rr04_11Sel_T_RRM_TIME_TO_READ_BCCH(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_TimerTimeToReadBcch = 0;
  if (rrm51_11TimerRunning(T_RRM_POWER_REQ)) return nullptr;
  T_cell_info* cell = rrm60_FindCell(v_rrm_LastReqArfcn);
  if (cell == nullptr) return nullptr;
  CarrierFailed(cell);
  return nullptr;
}

void rr04_SelSyncResult(bool vp_Bsic) {
  if (rrm51_11TimerRunning(T_RRM_POWER_REQ) ||
      !rrm52_24IndMessageValid(3, p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType)) {
    return;
  }
  T_cell_info* cell = rrm60_FindCell(v_rrm_LastReqArfcn);
  if (cell == nullptr) return;
  bool failed;
  if (vp_Bsic) {
    rrm51_09StartTimer(T_RRM_TIME_TO_READ_BCCH);
    if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_BsicInd_t)) return;
    Ph_BsicInd_t ind;
    std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
    if (ind.Bfi == 0) {
      rrm60_13AddCellInWhiteList();
      return;
    }
    failed = rrm60_27MaxValueReached(1) != 0;
  } else {
    failed = rrm60_27MaxValueReached(2) != 0;
  }
  if (failed) CarrierFailed(cell);
}
