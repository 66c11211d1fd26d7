// Radio resource management: measurement contexts. Layer 1 keeps a synchronisation context
// for each neighbour it watches; RR decides which listed cells are near cells (synchronised,
// BSIC decoded) and which are far cells (level only), collects the changes of one event in a
// context record and sends them as one PH_MULTI_CTX_REQ. RR's task only.
#pragma once

#include "basictypes.h"
#include "l1a_prim.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"

// ---- Cell-record fields the contexts use -------------------------------------------------------------
// The contexts' names for the fields the cell list defines (rrm_celldb.h).
// Cell state in bits 7-5 of `flags`.
inline constexpr u8 RRM_STATE_NONE = RRM_CS_NONE, RRM_STATE_SERVING = RRM_CS_SERVING, RRM_STATE_NEAR = RRM_CS_NEAR,
                    RRM_STATE_NEAR_PACKET = RRM_CS_NEAR_PTR, RRM_STATE_FAR = RRM_CS_FAR;
inline constexpr u16 RRM_FLAG_FAR_CANDIDATE = RRM_CELL_FAR_CANDIDATE;
// BSIC state in the top two bits of `bsic` (RRM_BSIC_SYNC_FAILED is the cell list's own).
inline constexpr u8 RRM_BSIC_SYNCHRONISED = RRM_BSIC_SYNC, RRM_BSIC_DROPPED = RRM_BSIC_FAILED,
                    RRM_BSIC_NEVER_SYNCHRONISED = RRM_BSIC_NEVER;
// Marks in `rxlev_access_min`.
inline constexpr u8 RRM_PLMN_SEARCH_CELL = RRM_RXMIN_PLMN_SEARCH, RRM_EVALUATED_CELL = RRM_RXMIN_EVALUATED;

u8 rrm_CellState(const T_cell_info* pp_Cell);
void rrm_SetCellState(T_cell_info* pp_Cell, u8 vp_State);
u8 rrm_BsicState(const T_cell_info* pp_Cell);
void rrm_SetBsicState(T_cell_info* pp_Cell, u8 vp_State);

// ---- The request under construction -----------------------------------------------------------------
inline constexpr u8 RRM_CTX_NEAR_MAX = 6, RRM_CTX_FAR_MAX = 33, RRM_CTX_DELETE_MAX = 33, RRM_CTX_REQ_MAX = 64;
typedef struct {
  u8 NearCellCount, FarCellCount, DeleteCellCount;
  CtxInfo_t NearCells[RRM_CTX_NEAR_MAX];
  CtxInfo_t FarCells[RRM_CTX_FAR_MAX];
  CtxInfo_t DeleteCells[RRM_CTX_DELETE_MAX];
} t_rrm_Context;
// CtxParam values.
enum : u8 {
  RRM_CTX_NEW_NEAR = 1,
  RRM_CTX_NEW_FAR = 2,
  RRM_CTX_FAR_TO_NEAR = 3,
  RRM_CTX_NEAR_TO_FAR = 4,
  RRM_CTX_DELETED = 5,
  RRM_CTX_NEW_NEAR_PACKET = 6,
  RRM_CTX_PACKET_TO_IDLE = 7,
  RRM_CTX_IDLE_TO_PACKET = 8,
  RRM_CTX_FAR_TO_PACKET = 9,
  RRM_CTX_PLMN_SEARCH_NEAR = 10,
};
// Context types of rrm63_38GetContextCellType.
enum : u8 {
  RRM_CTX_TYPE_FAR = 0,
  RRM_CTX_TYPE_NEAR = 1,
  RRM_CTX_TYPE_NEAR_PACKET = 2,
  RRM_CTX_TYPE_PLMN = 3,
  RRM_CTX_TYPE_NONE = 4
};

// Near cells of the current PLMN: 6, fewer during a PLMN search.
extern u8 v_rrm_MaxNearCellsCurrentPlmn;
// Near creations counted for the field-test screen.
extern u16 v_rrm_ftm_NearCtxCounter;

void rrm63_65InitContext(t_rrm_Context* pp_Ctx);
u8 rrm63_38GetContextCellType(const T_cell_info* pp_Cell);
bool rrm63_39IsNearCell(const T_cell_info* pp_Cell);
bool rrm63_40IsFarCell(const T_cell_info* pp_Cell);
bool rrm63_41IsPlmnSearchCell(const T_cell_info* pp_Cell);
void rrm63_33SetContextFlag(T_cell_info* pp_Cell, u8 vp_Flag);
// Purpose 1 idle, 2 packet transfer, 3 PLMN search (without defaults). False when refused.
bool rrm63_34CreateNearCell(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell, u8 vp_Purpose);
bool rrm63_35CreateFarCell(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell, u8 vp_Defaults);
bool rrm63_36RemoveFromContext(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell);
void rrm60_44SetDefaultNearCellInfo(T_cell_info* pp_Cell);
void rrm60_45SetDefaultFarCellInfo(T_cell_info* pp_Cell);
// Band mode: 0 another band than the camped cell's, 1 the same band, 2 any. Null when none.
T_cell_info* rrm60_09FindHighestLevelFarCell(u8 vp_BandMode);
T_cell_info* rrm60_50FindLowestLevelNearCell(u8 vp_BandMode);

// Counts: near cells in list order up to the current maximum, all near cells, listed cells,
// near plus far cells.
u8 rrm63_70CountNearCells();
u8 rrm63_70NoOfNearCells();
u8 rrm63_44GetCellListSize();
u8 rrm63_52GetContextSize();
bool rrm63_71IsCellInContext(const t_rrm_Context* pp_Ctx, u16 vp_Arfcn);
// Near entries strongest first; the request's entries in their order (deletions, near cells made
// far, near cells, new far cells); returns the count.
void rrm63_68SortContextCategory(t_rrm_Context* pp_Ctx);
u8 rrm63_64SortMultiContext(const t_rrm_Context* pp_Ctx, CtxInfo_t* pp_Out);
// Sends the request to layer 1 (nothing when it holds no change).
void rrm63_30CreMultiCtxReq(t_rrm_Context* pp_Ctx);

// Measurement updates (mode 0 dedicated, 1 idle, 2 packet, 3 limited service); one request.
void rrm63_13UpdCtxMeasureInd(u8 vp_Mode);
u8 rrm63_59SynchNearCtxWithUpdCellList(t_rrm_Context* pp_Ctx, u8 vp_Mode);
void rrm63_61SwapCells(t_rrm_Context* pp_Ctx, u8 vp_Mode);

// Limited service: near cells that count (2); C1 of the n-th synchronised near cell in list order
// (-100 when fewer); the delays of the best cells outside the near set reset; the strongest cells
// made near and the near set trimmed to cells of a known PLMN beyond the first two.
inline u8 rrm63_37GetSizeTrueNearContext() { return 2; }
s16 rrm63_48GetMinC1(u8 vp_N);
// Dedicated mode on a multiband handset: the near cells of the bands other than the serving one are
// brought to MULTIBAND_REPORTING (SI2ter/SI5ter); returns the near cells added.
u8 rrm63_62EnsureMultibandReporting(t_rrm_Context* pp_Ctx);
// Returns the carrier of the first cell freed (0xFFFF none).
u16 rrm63_60ResetDelaysOnBestNonCtxCells(u8 vp_N);
// Limited service, a near cell's PLMN became known (the indication's carrier): the two best
// synchronised near cells are kept; a cell that is not among them, or is barred, gives way.
void rrm63_12UpdCtxEmiChangeNearCell(u16 vp_Arfcn);
// A near cell of limited service gives way (far or deleted, delayed) to pp_Given or another cell.
void rrm63_58UpdateEmiFalseNearContext(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell, T_cell_info* pp_Given);
void rrm63_45EnsureStrongestLevCellsInNearCtx(t_rrm_Context* pp_Ctx);

// Single events: a near cell found bad (synchronisation or BCCH failure) in normal, packet-51 or
// packet-52 camping; a handover to a new serving cell; the target of a cell change (1 when it is or
// becomes a near cell). Each sends at most one request.
void rrm63_07UpdCtxBadNearCell(u16 vp_Arfcn);
void rrm63_03UpdCtxHandoOnNewServCell(T_cell_info* pp_NewCell);
u8 rrm63_14UpdCtxSynchCellChangeTargetCell(T_cell_info* pp_Target);

// ---- Events ------------------------------------------------------------------------------------------
// The context request of one RR event (0/15 bad near cell, 1/2 selection ended in idle/limited
// service, 3/4/7 reselection ended, 5/11/12 new idle BA list, 6/13/19 measurements, 8 power scan in
// limited service, 9 handover, 10 near-cell change in limited service, 14 PLMN search starts (1
// when PLMN-search cells were taken), 16/17/18 PLMN search ends (all search cells dropped / those of
// the BA list kept near / the indication's cell dropped)). Other events are reported.
u8 rrm63_02CreMultiCtxReq(u8 vp_Event);
void rrm63_01UpdCtxSelToIdle();
void rrm63_02UpdCtxSelToEmi();
void rrm63_31CreateIdleContext(t_rrm_Context* pp_Ctx);
void rrm63_32CreateEmIdleContext(t_rrm_Context* pp_Ctx);
void rrm63_09UpdCtxReselectToIdle();
void rrm63_10UpdCtxReselectToGap();
void rrm63_08UpdCtxReselectToEmi();
void rrm63_57UpdExistingCtxAfterReselect(t_rrm_Context* pp_Ctx);
void rrm63_11UpdCtxEmiPowerInd();
bool rrm63_05UpdCtxStartPlmnSearch();
void rrm63_06UpdCtxStopPlmnSearch(u8 vp_Mode);
// Keeps the cell list in step with a BA list (keep: a PLMN search's cells stay; create far: new
// and uncontexted BA cells become far cells).
void rrm63_50SynchCellListWithBA(t_rrm_Context* pp_Ctx, const T_neighbor_cell_data* pp_Ba, u8 vp_Keep, u8 vp_CreateFar);
void rrm63_04UpdCtxSynchWithBA(const T_neighbor_cell_data* pp_Ba);
void rrm63_53RemoveExcessFarCells(t_rrm_Context* pp_Ctx, u8 vp_Keep);
// A record for a new carrier: the listed one, the next free one, or a victim's when the list is
// full (null when none may be taken).
T_cell_info* rrm63_67InitCellListPointer(u16 vp_Arfcn);
// The strongest unsearched carrier of the power-level list of at least the level, made near
// (purpose 3: as a PLMN-search cell) in the given record or a new one; false when none.
bool rrm63_66GetNearCellFromPowerLevelList(t_rrm_Context* pp_Ctx, u8 vp_MinLevel, u8 vp_Purpose,
                                           T_cell_info* pp_Record);
