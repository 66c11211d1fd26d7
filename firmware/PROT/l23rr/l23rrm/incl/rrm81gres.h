// Radio resource management: GPRS cell reselection (GSM 05.08 10.1): C1 with the GPRS access
// parameters, the hierarchical threshold criterion C31 and the ranking criterion C32 with
// priority classes, offsets, penalties and hystereses; the decision that a reselection is
// needed on cells with and without PBCCH; the ranking of the cell list; and the small GPRS
// tests (GMM state, PBCCH, BSIC checks, SPLIT_PG_CYCLE) other RR parts use.
// Everything runs in RR's task on RR's globals.
#pragma once

#include "basictypes.h"
#include "rrm.h"
#include "rrm57sys.h"
#include "rrmgprs.h"  // SPLIT_PG_CYCLE and the paging arithmetic

// ---- Values from the camped cell's packet system information (PSI3) ---------------------------------
extern u8 v_rrm_GprsCellReselectHysteresis;  // GPRS_CELL_RESELECT_HYSTERESIS code (0-7, 2 dB steps)
extern u8 v_rrm_RaReselHysteresis;           // RA_RESELECT_HYSTERESIS code (0-7, 2 dB steps)
extern u8 v_rrm_C31Hyst;                     // C31_HYST (0/1)
extern u8 v_rrm_C32Qual;                     // C32_QUAL (0/1)
extern u8 v_rrm_NearCellSI13e;               // 1: the candidate's SI13 is read at its extended position

inline constexpr u8 RRM_GMM_READY = 4;
inline constexpr u8 RRM_HCS_NOT_USED = 255;
inline constexpr s8 RRM_C31_NONE = -125;
inline constexpr s16 RRM_C32_INFINITY = -1000;
inline constexpr u8 RRM_REASON_GPRS_BETTER = 11, RRM_REASON_C2_BETTER = 1, RRM_REASON_UNSUITABLE = 0,
                    RRM_REASON_LAST_CAMPED_FIRST = 4, RRM_REASON_ACCESS_FAILED = 10;
inline constexpr u32 RRM_ERR_RESEL_OFFSET = 0x0C511100, RRM_ERR_GPRS_NO_CAMPED = 0x0C510700;

// Tables of GSM 05.02 / 04.60.
extern const u16 a_rrm_TResel[8];        // T_RESEL codes 0-7 in seconds
extern const u8 a_rrm_NcNonDrxTimer[8];  // NC_NON_DRX_PERIOD codes 0-7 in hundredths of a second

// ---- Small tests -------------------------------------------------------------------------------------
bool rrm80_01IsGmmState(u8 vp_State);
bool rrm80_02PbcchPresentInCell(const T_cell_info* pp_Cell);
bool rrm80_03Psi13LocationKnown(const T_cell_info* pp_Cell);
bool rrm80_04MacStatus();
bool rrm80_05GprsSupportedIncell(const T_cell_info* pp_Cell);
bool rrm80_12IsNormalNonBarredCellGprsPbcch(const T_cell_info* pp_Cell);
bool rrm81_10IsCellSuitable(const T_cell_info* pp_Cell);
// A decoded BSIC that equals the one the network announced, or (none announced) whose NCC is
// permitted by NCC_PERMITTED.
bool rrm80_14BsicAllowed(const T_cell_info* pp_Cell);
// C31 - H > 0 with H = 2 x GPRS_CELL_RESELECT_HYSTERESIS when C31_HYST is 1 in GMM READY.
bool rrm80_22IsC31Greaterthan0(s16 vp_C31);
// The network mode shown to the user interface: mode 3, and 1 with a known mode, show a changed
// mode; mode 2, and 1 with the mode unknown, show "being acquired" (254) once.
void rrm80_20NMOChangeIndNeeded(u8 vp_Mode);
// Called when a transfer ends: the handset's DRX parameter announces non-DRX timer 0, so there
// is no non-DRX period to run.
void rrm80_24CalculateAndStartNonDrxTimer();

// ---- Criteria ----------------------------------------------------------------------------------------
// GPRS_RESELECT_OFFSET in dB of a 5-bit code (04.60 12.24); other codes are reported and give +48.
s16 rrm81_17GetGprsReselectOffset(u8 vp_Code);
// C1 with the GPRS access parameters into `c1`, with the unsuitability mark (tolerance -5, 0
// with a test SIM).
void rrm81_04CalculateC1Only(T_cell_info* pp_Cell);
void rrm81_05CalculateC31AndC32(T_cell_info* pp_Cell);
T_cell_info* rrm81_11FindSuitablecellWithHighestLevel();
// Whether a reselection is needed: on a cell without PBCCH (C2 rules with the READY hysteresis
// rule) and on a PBCCH cell (C31/C32). Sets v_rrm_CellReselectReason when needed.
bool rrm81_07CellChangeNeededGprs(u8 vp_TimeReference);
bool rrm81_01CellChangeNeededGprsPbcch();
// Ranking: C31 >= 0 first, by priority class then C32; the rest by C32.
void rrm81_09SortCellListByPriorityClassC32andC31BetterThan0();
void rrm81_12SortByC32(u8 vp_First, u8 vp_Last);
// Packet-idle measurements (PH_PACK_MEAS_IND body): levels, per-second counters and criteria.
void rrm81_02StoreI51Measure(const u8* pp_Body, u16 vp_Length);
// The next candidate of a GPRS reselection: true with p_rrm_SearchedCellPtr set.
bool rrm81_15ReselectCellLeftGprs();

// ---- Acting on the candidate ---------------------------------------------------------------------
// Chooses the next candidate and camps on it: its BCCH read from the old cell (T_RRM_EXIT_CAMPED_CELL),
// its PSI acquired (Psa), the circuit idle path (Cch), an abort of the MAC's procedure in Ptr, or a
// new selection when no cell is left. Returns the next state (null: the state stays).
t_RtkState rrm81_24SelectCellAndStartSiOrPsiAcq();
// PH_PACK_READ_NEAR_BCCH_REQ for the candidate (SI1-4, SI13 at its position, SI2bis/ter).
void rrm81_26SendReadNearBcchReq();
// While the reselection target is awaited (T_RRM_EXIT_CAMPED_CELL) after a new idle request: its
// BCCH asked for again when it is synchronised; otherwise the code given (no target, or a target
// not synchronised) is reported.
void rrm81_ReadAwaitedTargetAgain(u32 vp_NoTarget, u32 vp_NotSynchronised);
// Ends the non-DRX period after a transfer or an NC report (T_NON_DRX stopped; an attach keeps its
// own bit). True when the handset is in DRX again.
bool rrm81_EndNonDrxPeriod();
// T_RRM_EXIT_CAMPED_CELL expiry: the handset moves to the candidate.
t_RtkState rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY();
void rr81_16StartAbnormalReselection();
inline constexpr u32 RRM_ERR_RESEL_ACTION = 0x0C511800;
