// Radio resource management: system information of the camped cell and of the cells
// being examined, the GSM 04.08 frequency-list decoders (10.5.2.13 and Annex J), the
// BCCH allocation lists built from SI2/SI2bis/SI2ter and SI5/SI5bis/SI5ter, the cell
// allocation of SI1 and the rest octets of SI1, SI3, SI4, SI6, SI7 and SI8.
// Everything runs in RR's task (the GPRS MAC, which also decodes frequency lists, runs
// in the same task).
#pragma once

#include "basictypes.h"
#include "rrm.h"

// ---- ARFCN lists -------------------------------------------------------------------------------
// Channel number in bits 9-0; bit 15 marks a PCS 1900 channel. 0xFFFF ends every list; a list of
// capacity n holds at most n entries including the terminator.
typedef u16 T_radio_freq_no;
inline constexpr u8 RRM_BA_CAPACITY = 33;      // BA lists, terminator included
inline constexpr u8 RRM_CA_CAPACITY = 65;      // cell allocation of SI1 (64 used)
inline constexpr u16 RRM_W_AREA_OCTETS = 448;  // Annex J work area: up to 224 W values
inline constexpr u16 RRM_MAX_W = 224;

// BA list: one status octet (fields most significant first: validity, BA-IND, SI2/SI5 taken,
// bis status, ter status, spare) then the ARFCNs. Bis/ter status: 0 awaited, 1 received and
// consistent, 2 not broadcast (or ignored).
typedef struct {
  u8 v_NotUsed : 1, v_StateSITer : 2, v_StateSIBis : 2, v_StateSI : 1, ba_ind : 1, v_Validity : 1;
  T_radio_freq_no rf_nei_cell_channels[RRM_BA_CAPACITY];
} T_neighbor_cell_data;
typedef struct {
  T_radio_freq_no rf_cell_channels[RRM_CA_CAPACITY];
} T_cell_channel_data;

extern T_neighbor_cell_data s_rrm_IdleBaCells, s_rrm_DedicatedBaCells;
extern T_neighbor_cell_data s_rrm_UnfilteredIdleBaCells, s_rrm_UnfilteredDedicatedBaCells;
// MULTIBAND_REPORTING (0-3) of the stored SI2ter or SI5ter when the BA list it belongs to is
// valid with that part received; else 0.
u8 rrm57_MultibandReporting();
extern u8 v_rrm_BaLength;  // supported entries of the last filtered BA list
extern T_cell_channel_data s_rrm_CellChannelDesc;

// ---- Cell record --------------------------------------------------------------------------------
// The fields of a cell-list record that system information writes (the record of the cell
// databases; the list and its cursors are kept there).
typedef struct t_cell_info {
  T_radio_freq_no bcch_arfcn;
  u8 rx_level;
  u8 ecsc : 1, si2terind : 1, : 6;
  s16 c1;
  u8 bsic;
  u8 ms_txpwr_max_cch;  // bits 4-0 MS_TXPWR_MAX_CCH
  u16 penalty_time_timer;
  u8 rxlev_access_min;  // bits 5-0 RXLEV_ACCESS_MIN
  u8 counters;
  u8 cell_bar_qualify : 1, acc15_barred : 1, cell_reselect_offset : 6;
  u8 temporary_offset : 3, penalty_time : 5;
  u8 lai[5];
  u8 sync_errs;
  u8 Si3GprsIndicatorFlag : 1, Si4GprsIndicatorFlag : 1, Si7GprsIndicatorFlag : 1, Si8GprsIndicatorFlag : 1,
      PbcchPresentFlag : 1, GprsReselParamRecvFlag : 1, Si13PositionKnownFlag : 1, cell_bar_access_2 : 1;
  u8 exc_acc : 1, same_ra_as_serving_cell : 1, si13_location : 1, GprsReselParamUpdatedI51Flag : 1, : 4;
  u8 ra_colour;
  u8 priority_class;
  u16 flags;
  u16 timer_counters;
  u8 hcs_thr;
  u8 pbcch_location;
  u8 psi1_repeat_period;
  u8 better_c2_counter;
  u8 t_resel;
  u8 pcco_valid_timer;
  s8 c31;
  u8 bsic_recieved_from_nw;
  s16 c32;
  u8 gprs_ms_txpwr_max_cch;
  s16 FtmC1, FtmC2;
} T_cell_info;
inline constexpr u16 RRM_CELL_BARRED = 0x0001, RRM_CELL_EC_BARRED = 0x0002;

// ---- Stored system information ------------------------------------------------------------------
// Six rows of one message each as broadcast (L2 pseudo length, PD, type, body); a zero first
// octet marks an absent row.
inline constexpr u8 RRM_SI_ROW_LEN = 23;
enum : u8 {
  RRM_ROW_SI1 = 0,
  RRM_ROW_SI2 = 1,
  RRM_ROW_SI3 = 2,
  RRM_ROW_SI4 = 3,
  RRM_ROW_SI2BIS = 4,
  RRM_ROW_SI2TER = 5
};
extern u8 a_rrm_CampedSysinfo[6][RRM_SI_ROW_LEN];
// A block of the camped cell (23 octets, L2 pseudo length first) applied by its type as the
// camped cell's handlers do: the rows, BA lists, change detection and reception flags.
void rrm57_ApplyCampedSysinfo(T_cell_info* pp_Cell, const u8* pp_Msg);

// ---- System information read on a reselection target before it is camped on ------------------------
// Whole PH_CCCH_IND bodies (28 octets) by slot: SI1, SI2, SI3, SI4, SI2bis, SI2ter, and SI13 on its
// own; v_rrm_TargetSysinfoFlags marks the kept ones with the reception-flag bits (0x0001 SI1,
// 0x0002 SI2, 0x0004 SI3, 0x0008 SI4, 0x0010 SI2bis, 0x0040 SI2ter, 0x0100 SI13).
inline constexpr u8 RRM_TARGET_SI_SLOTS = 6, RRM_TARGET_IND_LEN = 28;
enum : u8 {
  RRM_TGT_SI1 = 0,
  RRM_TGT_SI2 = 1,
  RRM_TGT_SI3 = 2,
  RRM_TGT_SI4 = 3,
  RRM_TGT_SI2BIS = 4,
  RRM_TGT_SI2TER = 5
};
extern u8 a_rrm_TargetSysinfoInCcchInd[RRM_TARGET_SI_SLOTS][RRM_TARGET_IND_LEN];
extern u8 a_rrm_TargetSI13InCchInd[RRM_TARGET_IND_LEN];
extern u16 v_rrm_TargetSysinfoFlags;
// Camping on the target whose system information was kept: the reception flags start afresh and
// every kept message is applied (SI1, SI2, SI2bis, SI3, SI2ter, SI4, SI13); then the store is empty.
void rrm57_48UpdateCampedSysinfo();
// One kept message of the given type applied to the camped cell.
void rrm57_49StoreTargetSysinfo(u8 vp_MsgType);
// Message types (GSM 04.08 10.4).
enum : u8 {
  RRM_MT_SI8 = 0x18,
  RRM_MT_SI1 = 0x19,
  RRM_MT_SI2 = 0x1A,
  RRM_MT_SI3 = 0x1B,
  RRM_MT_SI4 = 0x1C,
  RRM_MT_SI5 = 0x1D,
  RRM_MT_SI6 = 0x1E,
  RRM_MT_SI7 = 0x1F,
  RRM_MT_SI2BIS = 0x02,
  RRM_MT_SI2TER = 0x03,
  RRM_MT_SI5BIS = 0x05,
  RRM_MT_SI5TER = 0x06,
  RRM_MT_SI13 = 0x00,
};
// Reception flags.
extern u16 v_rrm_ReceivedSysinfoFlags;
inline constexpr u16 RRM_SI1_SETTLED = 0x001, RRM_SI2_RECEIVED = 0x002, RRM_SI3_RECEIVED = 0x004,
                     RRM_SI4_RECEIVED = 0x008, RRM_SI2BIS_RECEIVED = 0x010, RRM_SI2BIS_EXPECTED = 0x020,
                     RRM_SI2TER_RECEIVED = 0x040, RRM_SI2TER_EXPECTED = 0x080, RRM_SI13_RECEIVED = 0x100;

// Cell-wide values of the camped cell.
extern u8 v_rrm_CellIdentity[2];
// The carrier of the cell whose identity v_rrm_CellIdentity is (0xFFFF none): the LAI and identity
// are given out as a pair only for that cell.
extern u16 v_rrm_CellIdentityArfcn;
// The camped cell's identity (2 octets, high first), from its SI3 or PSI2.
void rrm57_TakeCellIdentity(const u8* pp_Ci);
extern u8 v_rrm_Attach, v_rrm_BsAgBlksRes, v_rrm_CcchConf, v_rrm_BaPaMfrms, v_rrm_T3212Value, v_rrm_PowerControl,
    v_rrm_Dtx, v_rrm_RadioLinkTimeOut, v_rrm_Neci, v_rrm_PlmnsPermitted, v_rrm_CellReselectHysteresis, v_rrm_MaxRetrans,
    v_rrm_TxInteger;
extern u8 v_rrm_AccessControlClass[2];
extern u8 v_rrm_LaParamChanged, v_rrm_PagingParamChanged, v_rrm_CcchConfChanged;
extern u8 v_rrm_SysInfo5RecCounter;
extern T_cell_info* p_rrm_CampedCellPtr;  // null while no cell is camped on

// Cell list of the cell databases (38 records, the one after the last used has ARFCN 0xFFFF);
// system information finds a block's cell in it by carrier.
inline constexpr u8 RRM_CELL_LIST_SIZE = 38;
extern T_cell_info a_rrm_CellList[RRM_CELL_LIST_SIZE];

// ---- Cell-list trace ---------------------------------------------------------------------------------
// One listed cell: delay counter with the delay level in its top three bits, C1 cut to 8 bits.
typedef struct {
  u16 arfcn;
  u8 level;
  u8 rxlev_access_min;
  u16 flags;
  u16 delay;
  u8 bsic;
  s8 c1;
} T_nei_ctx;
inline constexpr u8 RRM_TRACE_CLASS_CELL_LIST = 30;
typedef struct {
  u8 state;           // RR's state number
  u8 count;           // listed cells
  u16 serving_arfcn;  // 0xFFFF when not camped
  u16 serving_delay;
  s16 serving_c1;                       // 0x8000 when not camped
  u8 flags[4];                          // s_rrm_Flags
  T_nei_ctx cells[RRM_CELL_LIST_SIZE];  // unused entries 0xFF
} T_CellList_trace;
static_assert(sizeof(T_CellList_trace) == 392, "the cell-list trace is 392 octets");
extern T_CellList_trace v_rrm_CellListTrace;
// Fills v_rrm_CellListTrace from the cell list and writes it as trace class 30.
void rrm63_CellListTrace();
// The camped cell's C1 and LAI when it was left (kept by rrm57_09StoreSysinfo's keep-last flag).
extern s16 v_rrm_LastCampedC1;
extern u8 v_rrm_LastCampedLai[5];

// ---- Frequency lists ------------------------------------------------------------------------------
// Decodes one frequency list, cell channel description or neighbour cell description (pp_Ie at
// the octet with the format identifier) into pp_Out; vp_Ncd2 1 for the SI2ter/SI5ter description
// whose bit 8 is not part of the format. Band code of the serving cell (0: no PCS marking).
void rrm57_22DecodeFreqList(const u8* pp_Ie, u8 vp_Len, T_radio_freq_no* pp_Out, u8 vp_Capacity, u8 vp_Ncd2, u8 vp_Band,
                            u8 vp_BandIndicator);
// The same with the band indicator of the camped cell (`v_rrm_BandIndicator`).
void rrm57_47DecodeFreqListOnly(const u8* pp_Ie, u8 vp_Len, T_radio_freq_no* pp_Out, u8 vp_Capacity, u8 vp_Ncd2,
                                u8 vp_Band);
// Bit map 0 (ARFCN 1..124) into an increasing list.
void rrm57_02CnvFreqBitPattToFreqList(const u8* pp_BitMap, T_radio_freq_no* pp_Out, u8 vp_Capacity);
u16 rrm57_23GreatestPowerOf2LessOrEqual(u16 vp_X);
// Decodes into the free tail of a list, then sorts and removes duplicates.
void rrm57_28DecodeAndAddFreqList(const u8* pp_Ie, u8 vp_Len, T_radio_freq_no* pp_List, u8 vp_Capacity, u8 vp_Ncd2);
void rrm57_34SortListByIncreasingArfcnOrder(T_radio_freq_no* pp_List, u8 vp_Capacity, u8 vp_Start);
void rrm57_39RemoveDuplicatesFromBaList(T_radio_freq_no* pp_List);
// Keeps an unfiltered copy (idle or dedicated BA list), drops unsupported ARFCNs; returns the count kept.
u8 rrm57_53RemoveUnsupportedARFCNs(T_radio_freq_no* pp_List, u8 vp_Capacity);
void rrm57_51Handle1900Freqs(T_radio_freq_no* pp_List, u8 vp_Capacity, u8 vp_Band, u8 vp_BandIndicator);

// ---- System information ----------------------------------------------------------------------------
// Whether a message type is one of the system information read on a BCCH in idle: SI1, SI2,
// SI2bis, SI2ter, SI3, SI4, SI7, SI8 and SI13.
bool rrm57_IsBcchSysinfo(u8 vp_MsgType);
// Forgets the camped cell's system information: rows, reception flags, BA lists (empty,
// every part awaited), cell allocation and change flags (on a change of camped cell).
void rrm57_ClearCampedSysinfo();
// Stores the BCCH block of the layer-1 indication in hand (PH_CCCH_IND) for the cell of its
// carrier; vp_Camped 1 when it is the camped cell, vp_KeepLast 1 to keep the camped cell's C1 and
// LAI as the last camped values. A lost block, a block of another protocol or a carrier without a
// cell record is ignored.
void rrm57_09StoreSysinfo(u8 vp_Camped, u8 vp_KeepLast);
// Whether the stored rows hold SI2, SI3, SI4 (and SI1 or nothing in row 0).
bool rrm57_01CheckBcchData();
void rrm57_10StoreSysinfo2();
// BA status on reception: 0 unchanged, 1 changed but incomplete, 2 list rebuilt.
u8 rrm57_33ProcessBaListInfo(u8* pp_Row, const u8* pp_New, u8 vp_Len, T_neighbor_cell_data* pp_Ba, u8 vp_MsgType);
void rrm57_35UpdateBisStatusOnSIReception(T_neighbor_cell_data* pp_Ba);
void rrm57_36UpdateTerStatusOnSIReceptionIfTerAlreadyRec(T_neighbor_cell_data* pp_Ba);
void rrm57_37UpdateBisStatusOnBisReception(T_neighbor_cell_data* pp_Ba);
void rrm57_38UpdateTerStatusOnTerReception(T_neighbor_cell_data* pp_Ba);
// SACCH system information in dedicated mode (pp_Msg: the 23-octet block, L2 length first).
bool rrm57_15Sysinfo5Changed(const u8* pp_Msg);
bool rrm57_16Sysinfo6Changed(const u8* pp_Msg);
// Camped-cell SI3 and SI4 (pp_Msg: the 23-octet block); true when anything changed.
bool rrm57_13Sysinfo3Changed(const u8* pp_Msg);
bool rrm57_14Sysinfo4Changed(const u8* pp_Msg);
bool rrm57_12Sysinfo2Changed(const u8* pp_Msg, u8 vp_MsgType);
// Camped-cell SI1 (pp_Msg: the 23-octet block): RACH parameters, row, rest octets, cell allocation.
bool rrm57_11Sysinfo1Changed(const u8* pp_Msg);
void rrm57_18UpdateSysinfo1(const u8* pp_Msg);
// Camped-cell SI7/SI8 (23-octet block): their rest octets only.
void rrm57_31UpdateSysinfo7_8(const u8* pp_Msg);
bool rrm57_17SysinfoCompleted();
bool rrm57_03IdleReqParamChanged(u8 vp_Kind);
void rrm57_52DecodeSi1CellChanDesc();
// Rest octets (pp_Rest at the first rest octet, vp_Len octets); true when selection parameters applied.
bool rrm57_32DecodeSiRestOctets(const u8* pp_Rest, u8 vp_Len, T_cell_info* pp_Cell, u8 vp_MsgType);
// Bit readers: L/H bit against the padding 0x2B, n-bit value; both advance the position and
// read 0 (L) past vp_Len octets.
u8 rrm57_41InterperateLHvalue(u8* pp_Octet, u8* pp_Bit, const u8* pp_Data, u8 vp_Len);
u16 rrm57_42DecodeCSN1Param(u8* pp_Octet, u8* pp_Bit, const u8* pp_Data, u8 vp_Len, u8 vp_Bits);

// ---- Band helpers of the cell databases and PLMN lists ---------------------------------------------
// Band code of an ARFCN: 1 P-GSM, 2 E-GSM, 4 DCS 1800, 8 PCS 1900, 16 GSM 850, 0 unsupported.
u8 rrm64_06ArfcnInWhichBand(T_radio_freq_no vp_Arfcn);
bool rrm60_53IsSysInfoBisSupported();
bool rrm60_54IsSysInfoTerSupported();
