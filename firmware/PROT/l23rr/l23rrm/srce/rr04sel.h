// Cell selection (state Sel) and the shared procedures that enter idle after it.
#pragma once

#include "rrm.h"
#include "rrm57sys.h"
#include "rtkgener.h"

// ---- Data of the selection ----------------------------------------------------------------------
extern u8 v_rrm_BaList;                   // 1 while the BA list of a cell read is tried first
extern u8 v_rrm_Before_Gap_State;         // 1 a PLMN search started from I51, 2 from I52, else 0
extern u8 v_rrm_C1BelowThresholdCounter;  // evaluations of the camped cell with C1 below its threshold
extern u8 v_rrm_MaxNearCellsCurrentPlmn;  // near cells of the current PLMN (6 outside a PLMN search)

// Non-blocking reports: an idle kind that is none of 0, 1, 5, 6, 7 (+ kind); an RR message
// that has no business on a BCCH being read in Sel (+ message type).
inline constexpr u32 RR_ERR_IDLE_KIND = 0x0C021400, RR_ERR_SEL_UNEXPECTED_MSG = 0x0C040300;

// ---- Shared procedures ---------------------------------------------------------------------------
// Idle after a selection with an idle kind (0 limited service, 1 normal; 5, 6, 7 packet idle).
void rr02_20ProcessIdleMode(u8 vp_Kind);
// Starts reading the cell broadcast channel when camped and the supervisor asked for it.
void rr02_10SmscbToListen();
// A new selection: cell databases cleared, no service shown, a power scan of every band.
void rr02_01StartCellSelection();
// The strongest carrier of the scan not searched yet (level 2 or more) gets a cell record and
// its BCCH is read (PH_IS_BCCH_REQ kind 1); false when none is left.
bool rr04_ReadNextUnsearchedCarrier();
// The next step of a selection: the next carrier to read, a cell to camp on, or the end.
void rr02_04SearchCell();
void rr02_13SearchNextCell();
void rr02_12SearchEmCell();
// Entering idle from Sel with a kind; the next state.
t_RtkState rr02_18Sel_IdleMode(u8 vp_Kind);
// Camping on the accepted cell of the selected PLMN (p_rrm_CampedCellPtr); the next state.
t_RtkState rrm04_20EnterNextState();
// Whether the carriers to search are exhausted: 40 carriers searched in each configured 900,
// 1800 and 1900 band and 30 in GSM 850, or no unsearched carrier of level 2 or more left.
bool rrm58_1130Searched();
// The strongest carrier of the idle BA list not searched yet with a level above 2 gets a cell
// record, becomes the level-step cell and is marked searched; false when none is left.
bool rrm58_15BaCellLeft();
// The strongest unsearched carrier of the scan (level 2 or more) gets a cell record and becomes
// the level-step cell; false when none is left.
bool rrm58_19CellLeft(u8 vp_Mode);
// Looking for the stored or the strongest cell: the next carrier of the idle BA list (kind 3)
// or else the strongest one left (kind 1) is read; false (and the look ends) when none is left.
bool rrm51_46GetBaOrMaxRxLvlCell();
// A new scan searches every carrier again: the search marks and levels of the last one go.
void rr_ForgetSearchMarks();
// A system information block of the carrier being read, in hand: stored in the cell's own record
// (PLMN, selection parameters, barring) and in the rows read; SI2bis and SI2ter are no longer
// awaited when layer 1 is not decoding them.
void rr04_StoreReadSysinfo();

// ---- Neighbours of other subjects used here ----------------------------------------------------------
// The neighbour list for layer 1 after an event of the measurement contexts (rrm63ctx.h).
u8 rrm63_02CreMultiCtxReq(u8 vp_Event);

// ---- Handlers of Sel ------------------------------------------------------------------------------
t_RtkState rr04_03Sel_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr04_04Sel_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr04_06Sel_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr04_08Sel_T_RRM_POWER_REQ(t_RtkObject* pp_Obj);
t_RtkState rr04_11Sel_T_RRM_TIME_TO_READ_BCCH(t_RtkObject* pp_Obj);
// The synchronisation and BSIC results of the carrier read in Sel (the common handlers' Sel part).
void rr04_SelSyncResult(bool vp_Bsic);
// PH_BSIC_IND (true) or PH_SYNC_ERROR_IND in hand, by the active state; the next state or null.
t_RtkState rr02_SyncResult(bool vp_Bsic);

// ---- Reselection (Cch) ------------------------------------------------------------------------------
// No cell found within the reselection's 10 s (+ the received system-information flags).
inline constexpr u32 RR_ERR_NO_CELL_IN_RESELECTION = 0x0C090300;
// A reselection back to the camped cell (circuit mode only on a PBCCH cell) with no camped cell.
inline constexpr u32 RRM_ERR_NO_CAMPED_CELL_TARGET = 0x0C090400;
// Leaves the camped cell for a reselection with a reason (Part of the cell criteria's reasons);
// the next state (null: the state is kept).
t_RtkState rr02_03InitCellRes(u8 vp_Reason);
// The candidate failed: the next one is tried (or a new selection); the next state.
t_RtkState rr02_02ContinueCellRes();
// Starts the reselection's supervision (10 s) and camping guard (3 s).
void rr09_06StartReSelection();
// Ends a reselection: its timers stopped, no reason, no target.
void rrm81_19StopCellReselection();
// Gives up the camped cell and starts a cell selection from a full scan: MM gets RR_ACT_REJ
// without a list; returns Sel.
t_RtkState rrm41_06StartSelection();
// Camping on the accepted candidate; the next state.
t_RtkState rrm09_07EnterNextState();
t_RtkState rr09_01Cch_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr09_03Cch_T_RRM_CELL_RES(t_RtkObject* pp_Obj);
t_RtkState rr09_04Cch_T_RRM_CR_CAMP_ALLOW(t_RtkObject* pp_Obj);
t_RtkState rr09_05Cch_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr09_08Cch_RR_ABORT_REQ(t_RtkObject* pp_Obj);

// ---- PLMN search for MM (Gap) -------------------------------------------------------------------------
// RR_GET_PLMN_ABORT_REQ without a list search running (+ the state's number).
inline constexpr u32 RR_ERR_NO_PLMN_LIST_SEARCH = 0x0C0D0800;
// A PLMN search while camped meets a camping status it cannot return to (+ the status).
inline constexpr u32 RR_ERR_GAP_NOT_CAMPED = 0x0C010D00;
// RR_ESTABLISH_REQ in Gap with such a status (+ the status).
inline constexpr u32 RR_ERR_GAP_ESTABLISH = 0x0C0D1000;
// The search for MM while camped: whether PLMN-search cells are left for layer 1 to measure.
bool rrm_PlmnSearchCandidatesLeft();
// Ends the search while camped: MM's answer (list: RR_GET_PLMN_CNF; home PLMN not found:
// RR_GET_HPLMN_REJ), the neighbour list again; the camped state to return to.
t_RtkState rr13_EndCampedSearch();
// The scan of a search while camped is done; the next state (null: stay).
t_RtkState rr13_CampedScanDone();
// A circuit paging for this handset cuts the search (list: RR_GET_PLMN_REJ).
void rr13_EndSearchForPaging();
t_RtkState rr13_01GapCamped_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr13_03Gap_MPH_IDLE_MEASURE_IND(t_RtkObject* pp_Obj);
// Packet-idle measurements during a search begun in I51 or I52 (the GPRS criteria).
t_RtkState rr13_11Gap_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj);
t_RtkState rr13_05Gap_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr13_06Gap_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr13_07Gap_RR_ACT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr13_16Gap_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj);
// The next carrier of a search while not camped (its BCCH read), or the end of the search: MM
// gets the list and a selection starts (the next state; null: stay).
t_RtkState rr02_05SearchNextPlmnCell();
// Camps on the cell of the home PLMN found by a home-PLMN search (its system information complete
// and the cell accepted): idle mode of the cell's kind (GSM, SI13 to read, packet idle on the
// 51-multiframe or the PBCCH's acquisition), MM answered with RR_GET_HPLMN_CNF; the next state.
t_RtkState rr02_17Gap_IdleMode();
t_RtkState rr04_05Sel_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj);
t_RtkState rr13_01Gap_MPH_CCCH_IND(t_RtkObject* pp_Obj);
t_RtkState rr13_08Gap_RR_GET_PLMN_ABORT_REQ(t_RtkObject* pp_Obj);
t_RtkState rr13_10Gap_T_RRM_PLMN_REQ(t_RtkObject* pp_Obj);
// A synchronisation failure of the carrier read in a search while not camped; the next state.
t_RtkState rr13_SyncFailure();
