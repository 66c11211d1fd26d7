// Radio resource management: the cell databases (the 38-record cell list with its four
// cursors, per-cell delays, failure counters, black and white lists), the GSM 05.08 / 03.22
// cell selection and reselection criteria (C1, C2, hysteresis, access classes, the choice of
// the next cell) and the PLMN lists, band-indicator ring and forbidden location areas.
// Everything runs in RR's task and works on RR's globals without locks.
#pragma once

#include "basictypes.h"
#include "rrm.h"
#include "rrm57sys.h"

// ---- Cell record flags and states ----------------------------------------------------------------
// `flags`: 0x0001 barred and 0x0002 emergency calls barred (rrm57sys.h), then:
inline constexpr u16 RRM_CELL_EXCLUDED = 0x0004;  // excluded from the current search
inline constexpr u16 RRM_CELL_C1_BAD = 0x0008;
inline constexpr u16 RRM_CELL_FAR_CANDIDATE = 0x0010;  // level at least reference level + 4
inline constexpr u16 RRM_CELL_STATE_MASK = 0x00E0;     // bits 7-5
inline constexpr u16 RRM_CELL_BETTER = 0x0100;         // better than the serving cell
// Cell states (bits 7-5 of `flags`).
enum : u8 { RRM_CS_NONE = 0, RRM_CS_SERVING = 1, RRM_CS_NEAR = 2, RRM_CS_NEAR_PTR = 3, RRM_CS_FAR = 4 };
// BSIC states (bits 7-6 of `bsic`).
enum : u8 { RRM_BSIC_SYNC = 0, RRM_BSIC_SYNC_FAILED = 1, RRM_BSIC_FAILED = 2, RRM_BSIC_NEVER = 3 };
// `rxlev_access_min` bits above RXLEV_ACCESS_MIN.
inline constexpr u8 RRM_RXMIN_PLMN_SEARCH = 0x40, RRM_RXMIN_EVALUATED = 0x80;
inline constexpr s16 RRM_C1_UNKNOWN = -100;

inline u8 rrm60_CellState(const T_cell_info* pp_Cell) { return static_cast<u8>((pp_Cell->flags >> 5) & 0x07); }
inline void rrm60_SetCellState(T_cell_info* pp_Cell, u8 vp_State) {
  pp_Cell->flags = static_cast<u16>((pp_Cell->flags & ~RRM_CELL_STATE_MASK) | ((vp_State & 0x07) << 5));
}
inline u8 rrm60_BsicState(const T_cell_info* pp_Cell) { return static_cast<u8>(pp_Cell->bsic >> 6); }
inline void rrm60_SetBsicState(T_cell_info* pp_Cell, u8 vp_State) {
  pp_Cell->bsic = static_cast<u8>((pp_Cell->bsic & 0x3F) | (vp_State << 6));
}
// Delay level (bits 7-5 of `ms_txpwr_max_cch`); a cell is delayed while its counter is 5 or more.
inline u8 rrm60_DelayLevel(const T_cell_info* pp_Cell) { return static_cast<u8>(pp_Cell->ms_txpwr_max_cch >> 5); }
inline void rrm60_SetDelayLevel(T_cell_info* pp_Cell, u8 vp_Level) {
  pp_Cell->ms_txpwr_max_cch = static_cast<u8>((pp_Cell->ms_txpwr_max_cch & 0x1F) | ((vp_Level & 0x07) << 5));
}
inline bool rrm60_Delayed(const T_cell_info* pp_Cell) { return pp_Cell->timer_counters / 5 != 0; }
inline bool rrm60_C1Bad(const T_cell_info* pp_Cell) { return (pp_Cell->flags & RRM_CELL_C1_BAD) != 0; }
inline bool rrm60_Excluded(const T_cell_info* pp_Cell) { return (pp_Cell->flags & RRM_CELL_EXCLUDED) != 0; }

// ---- Cell list -------------------------------------------------------------------------------------
// a_rrm_CellList and p_rrm_CampedCellPtr are declared in rrm57sys.h.
extern T_cell_info* p_rrm_SearchedCellPtr;  // cell being selected or searched
extern T_cell_info* p_rrm_TargetCellPtr;    // target of a reselection, handover or cell change order
extern T_cell_info* p_rrm_ActLevPtr;        // cell at the current level step of a scan
extern u8 v_rrm_MaxNumberOfNeighbors;       // 37
extern u8 v_rrm_MaxNumberSearchedArfcn;     // 120
extern u16 v_rrm_MaxNumberOfBaRfCh;
extern u8 v_rrm_MaxNeighCountExceeded;

// Non-blocking reports of the cell databases.
inline constexpr u32 RRM_ERR_CELL_SEARCH_BEYOND = 0x0C3C1E00, RRM_ERR_WHITE_CELL_MISSING = 0x0C3C0D00,
                     RRM_ERR_C1_CELL_MISSING = 0x0C3C0E00, RRM_ERR_COUNTER_KIND = 0x0C3C1B00,
                     RRM_ERR_SETFLAG_CELL_MISSING = 0x0C3C2300, RRM_ERR_HO_CELL_MISSING = 0x0C3B0300,
                     RRM_ERR_CCO_CELL_MISSING = 0x0C3B0D00;

// The record with the ARFCN, else the first free record (ARFCN 0xFFFF); a full list answers its
// last record marked 0xFFFF and sets v_rrm_MaxNeighCountExceeded.
T_cell_info* rrm60_30SearchCellInList(u16 vp_Arfcn);
// The used record with exactly this ARFCN (null when none).
T_cell_info* rrm60_FindCell(u16 vp_Arfcn);
// Number of used records.
u8 rrm60_NumberOfCells();
void rrm60_23InitCell(T_cell_info* pp_Cell);
void rrm60_04CopyCellInfo(T_cell_info* pp_Dst, const T_cell_info* pp_Src);
void rrm60_10RemoveCell(T_cell_info* pp_Cell);
void rrm60_38SortCellListByLevel();
void rrm60_37SortCellListByC1();
void rrm60_33SetCellDelay(T_cell_info* pp_Cell);
// Synchronisation and BCCH failures: kinds 0-3 on the indication's carrier, 4 on the camped cell.
void rrm60_40UpdateCellList(u8 vp_Kind);
void rrm60_41UpdateCellMeasures();
u8 rrm60_27MaxValueReached(u8 vp_Kind);
void rrm60_16CampedCellL1StatusChgd();
bool rrm60_14C1Positive();
void rrm60_12AddCellInBlackList();
void rrm60_12AddACellInBlackList(T_cell_info* pp_Cell);
void rrm60_13AddCellInWhiteList();
void rrm60_35SetFlag(u8 vp_Kind);
void rrm60_19DeleteCellDataBases(u8 vp_Mode);
void rrm60_24InitRandomAccessData();
void rrm60_25InitReestablishment();
void rrm60_43ResetEmIdleDelays();
void rrm60_34SetEstPaging();
void rrm60_55UpdateSupportedBands();
void rrm60_56InitPlmnBandIndList();
void rrm60_57ResetGprsReselParamUpdatedI51Flags();
// Temporary identities for paging (the IMSI is v_rrm_MsIdentity): TMSI from MM, P-TMSI and TLLI
// from GMM.
typedef struct {
  u8 tmsi_valid;
  u8 tmsi[4];
  u8 ptmsi_flag;
  u8 ptmsi[4];
  u8 tlli_flag;
  u8 tlli[4];
  u8 old_ptmsi_flag;
  u8 old_ptmsi[4];
  u8 old_tlli_flag;
  u8 old_tlli[4];
} T_rrm_TmsiData;
extern T_rrm_TmsiData s_rrm_TmsiData;
// MM's new location-area parameters (RR_NEW_LA_PARAM_REQ in hand).
void rrm60_42UpdateLaParam();
// A paging's mobile identity (pp_Ie: length octet then the IE value): TMSI/P-TMSI right-aligned,
// any other identity against the IMSI. *pp_Ptmsi 1 when a P-TMSI matched.
bool rrm60_01CompareImsi(const u8* pp_Ie, u8* pp_Ptmsi);
bool rrm60_02CompareTmsi(const u8* pp_Tmsi);
// Serving-cell data from the stored system information (on camping).
void rrm60_07CreateServCellData();
// LAI and barring of the camped cell from an SI3 or SI4 block (23 octets, L2 pseudo length first).
void rrm60_05CreateNeiCellData(const u8* pp_Si);
void rrm60_36SetupGlobalData();
// Handover completed: the searched cell becomes the camped cell.
void rrm59_09SetCellChanged();
// Re-points the four cursors at the records of these ARFCNs (0xFFFF clears a cursor).
void rrm51_21RestorePointer(u16 vp_Camped, u16 vp_Searched, u16 vp_ActLev, u16 vp_Target);

// RR cell change order.
typedef struct {
  u16 arfcn;
  u8 active;
  u8 returnToOldCell;
  u8 ncMode;
} t_rrm_RrCellChangeOrder;
extern t_rrm_RrCellChangeOrder s_rrm_RrCellChangeOrder;
u8 rrm59_01CheckComplete();
bool rrm59_02CompareReqReference(const u8* pp_Ref);
void rrm59_03CheckHandoverCellExists();
bool rrm59_07PagingPerformed();
bool rrm59_08PlmnPermitted();
void rrm59_11RachData(const u8* pp_Rach);
bool rrm59_12IsBsicIndOnRrCcoTargetCell();
bool rrm59_13IsRrCcoTargetCellSynchronised();
bool rrm59_14IsRrCcoActive();
void rrm59_15ResetRrCcoData();
bool rrm59_16IsRrCcoReturnToOldCell();

// ---- Criteria ----------------------------------------------------------------------------------------
extern u8 v_rrm_ReselectionType;  // 2 GSM (C2), 3 GPRS
extern u8 v_rrm_LaChangeCounter;  // seconds since the last ordinary reselection, counted down from 15
extern u8 v_rrm_MaxRetransLevel;
extern u16 v_rrm_OldCellArfcn;
extern u8 v_rrm_GprsParamRecdInPmo;
// CELL_RESELECT_HYSTERESIS of the camped cell in dB (v_rrm_CellReselectHysteresis, rrm57sys.h).

inline constexpr u32 RRM_ERR_NO_CAMPED_CELL = 0x0C3A1200, RRM_ERR_RESEL_REASON = 0x0C3A1900;
inline constexpr u8 RRM_REASON_NONE = 19;

void rrm58_07CalculateC1(T_cell_info* pp_Cell);
s16 rrm81_25C1Calculation(T_cell_info* pp_Cell);
void rrm58_36OverwriteC1ByC2(T_cell_info* pp_Cell);
void rrm58_25InitCellRes(u8 vp_Reason);
bool rrm58_18CellChangeNeeded();
bool rrm58_09CrAcceptableCell(const T_cell_info* pp_Cell);
u8 rrm64_05GetIntroducedHysteresis();
bool rrm64_04CrNormalPriorityCell(const T_cell_info* pp_Cell);
bool rrm58_34CellLowPriority(const T_cell_info* pp_Cell);
bool rrm58_37CellTestMode();
bool rrm58_38HomePlmn(const T_cell_info* pp_Cell);
bool rrm58_01AccessAllowed();
bool rrm58_10EmergencyCallAllowed(const T_cell_info* pp_Cell);
bool rrm58_26NormalOrECAllowed(const T_cell_info* pp_Cell);
// vp_Kind 1: classes 12-14 in the home country; 2: classes 11 and 15 in the HPLMN (camped cell).
bool rrm58_42Acc11To15Allowed(u8 vp_Kind);
bool rrm58_46IsHPLMNCountry(const u8* pp_Lai);
bool rrm58_39Acc15Barred();
void rrm58_44UpdateLaChangeCounter();
void rrm58_14AllowCampedCell();
void rrm58_33UpdateCellDelay();
bool rrm58_24FieldStrengthIndNeeded();
// Signal level 0-6 of an RXLEV.
u8 rrm58_SignalLevel(u8 vp_RxLev);
bool rrm58_08CampedLai(const u8* pp_Lai1, const u8* pp_Lai2);
bool rrm58_40PlmnSearchCellInProgress();
bool rrm58_12AcceptableCellFound(u8 vp_SelectedOnly);
bool rrm58_31SixStrongestSearched();
bool rrm58_29ReselectCellLeft();
bool rrm58_16CellAccepted();
// The newly read cell of a reselection (p_rrm_SearchedCellPtr, its BCCH stored) is taken.
bool rrm58_17CellChangeAccepted();
// Whether the SI1, SI2, SI2bis, SI3 or SI4 in hand (PH_CCCH_IND) leaves its cell unbarred.
bool rrm58_20CellNotBarred();
bool rrm58_21CellSelecPlmnAvailable();
// On SI1-SI4 of a cell (PH_CCCH_IND in hand): that cell becomes the searched cell; true when usable.
bool rrm58_22CellSelecPlmnNotBarred();
bool rrm57_07ReestPossible(u8 vp_Mode);
bool rrm58_32ThisIsBestEmCell();

// ---- PLMN lists, band indicators, forbidden location areas ----------------------------------------------
typedef struct {
  T_plmn_selected plmn[20];
  u8 bandInd[20];
  u8 next;
} T_rrm_PlmnBandIndList;
extern T_rrm_PlmnBandIndList s_rrm_PlmnBandIndList;
typedef T_rrm_PlmnList T_rrm_VisiblePlmnList;
inline constexpr u8 RRM_NB_FORBIDDEN_LAI = 15;
extern u8 a_rrm_ForbidenLaiList[RRM_NB_FORBIDDEN_LAI][5];

inline constexpr u32 RRM_ERR_PLMN_CELL_MISSING = 0x0C390600, RRM_ERR_NO_SI3_SI4 = 0x0C390800;

bool rr62_05NoPlmnDecoded(const u8* pp_Lai);
bool rr62_04ValidLai(const u8* pp_Lai);
bool rr62_01LaiInForbidenList(const u8* pp_Lai);
void rr62_02AddForbLaiList(const u8* pp_Lai);
// Clears the forbidden list, marks every listed PLMN usable again and restarts the 12-hour timer.
void rr62_03ResetForbidenLaiList();
bool rrm60_31SelectedPlmn(const u8* pp_Lai);
bool rrm57_08SelectedPlmn();
u8 rrm64_02SearchPlmnInPlmnList(u8 vp_Count, const T_plmn_selected* pp_Plmn);
u8 rrm64_02SearchPlmnInVisiblePlmnList(u8 vp_Count, const T_plmn_selected* pp_Plmn);
void rrm64_03AddPlmnInPlmnList(const T_cell_info* pp_Cell, const T_plmn_selected* pp_Plmn);
void rrm64_12AddVisiblePlmnInPlmnList(const T_cell_info* pp_Cell, const T_plmn_selected* pp_Plmn);
// A cell found in a PLMN search (mode 0/1 list search, 2 HPLMN search) on the SI3 or SI4 of the
// PH_CCCH_IND in hand; the second form takes the carrier and the 23-octet block (L2 pseudo length first).
u8 rrm57_06PlmnFound(u8 vp_Mode);
u8 rrm57_06PlmnFoundInBlock(u8 vp_Mode, u16 vp_Arfcn, const u8* pp_Si);
void rrm60_49CrePlmnList();
void rrm60_29SaveCampedCellData();
void rrm64_09UpdatePlmnBandIndList(const T_plmn_selected* pp_Plmn, u8 vp_BandInd);
bool rrm64_10SearchPlmnInPlmnBandIndList(const T_plmn_selected* pp_Plmn, u8* pp_BandInd);
// The SI2 kept for a false near cell (slot of a_rrm_FalseNearInfo): its neighbours are marked searched
// in the power-level list; the kept message is released.
void rrm64_11ProcessNearCellBaList(u8 vp_Slot);
u8 rrm64_01SearchArfcnInBa(u16 vp_Arfcn, const T_radio_freq_no* pp_Ba);
