// Radio resource management: network-controlled (NC) and extended (EXT) measurements of
// GSM 04.60 5.6 and the PACKET CELL CHANGE ORDER. The NC parameters in force, the PACKET
// MEASUREMENT ORDER collected over its instances, the measurement BA list with the order's
// frequency list, the NC and EXT reports, and the order to change cell with its PACKET CELL
// CHANGE FAILURE. RR's task only.
#pragma once

#include "basictypes.h"
#include "rrm.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"  // the NC order in force, PSI5's parameters, the synchronisation indexes

// ---- NC parameters --------------------------------------------------------------------------------
// NC parameters as an order carries them; the ones in force are s_rrm_NcParamStruct (rrmgprs.h,
// periods 255 when invalid).
typedef struct {
  u8 NcRepPerValid, NcRepPeriodT, NcRepPeriodI, NcOrder, NcNonDrxPeriod;
} t_rrm_NcParamStruct;
inline constexpr u8 RRM_NC0 = 0, RRM_NC1 = 1, RRM_NC2 = 2, RRM_NC_RESET = 3;
void rrm83_21InitNcParamStructToInvalid(t_rrm_NcParamStruct* pp_Params);
void rrm83_12InitNcParamStructToDefault(t_rrm_NcParamStruct* pp_Params);
// Puts the source's order in force, with its periods (or, without valid ones, the defaults for
// both); orders other than NC1 and NC2 leave the parameters invalid.
void rrm83_01UpdateNcParamStruct(t_rrm_NcParamStruct* pp_Source);
bool rrm80_11IsNetworkCtrlOrder(u8 vp_Order);
// NC_NON_DRX_PERIOD of the parameters in force in hundredths of a second (0 for codes 8 and up).
u8 rrm83_27GetNcNonDrxValue();

// ---- Frequency lists of an order -------------------------------------------------------------------
inline constexpr u8 RRM_NC_FREQ = 32;
typedef struct {
  u8 NoOfRemovedFreq, NoOfFreq;
  u8 RemovedFreqIndex[RRM_NC_FREQ];
  u16 Freq[RRM_NC_FREQ];
  u8 Bsic[RRM_NC_FREQ];
  u8 CellSelectionParamFlag[RRM_NC_FREQ];
  t_CellSelMeasOrdType s_rrm_CellSelectionParam[RRM_NC_FREQ];
} t_rrm_NcFreqList;
typedef t_rrm_ExtMeasParams t_rrm_ExtParamStruct;
typedef struct {
  u8 PageMode : 2, PmoIndex : 3, PmoCount : 3;
  u8 NcMeasFlag, NcFreqListFlag, ExtMeasFlag;
  t_rrm_NcParamStruct s_NcParams;
  t_rrm_NcFreqList s_NcFreqList;
  t_rrm_ExtParamStruct s_ExtParams;
} t_rrm_PackMeasOrder;
inline constexpr u8 RRM_PMO_INSTANCES = 8, RRM_PMO_OCTETS = 44;
typedef struct {
  u8 PmoInst[RRM_PMO_INSTANCES][RRM_PMO_OCTETS];
  u8 PmoCount, PmoNumRcv, PmoBitMap;
} t_GprsPmoBits;
extern t_rrm_PackMeasOrder s_rrm_PackMeasOrder;
extern t_GprsPmoBits s_rrm_PmoInstanceBits;
extern u8 v_rrm_PmoRecd, v_rrm_FirstInsForNc, v_rrm_FirstInsForExt, v_rrm_ExtMode;
extern u16 v_rrm_CellArfcnForPmo, v_rrm_NextCellArfcnForPmo;

// Merges an order's frequency list (removed indexes, added frequencies with their cell
// selection parameters) into a kept list.
void rrm84_12InitGprsParams(t_rrm_NcFreqList* pp_Dst, const t_NcFreqListType* pp_Src);
// One PACKET MEASUREMENT ORDER block (octets from the message type); true when the whole order
// is in and applied. Instances out of range are ignored with a report.
bool rrm83_06DecodeStorePackMeasOrder(const u8* pp_Block, u16 vp_Length);
inline constexpr u32 RRM_ERR_PMO_INDEX = 0x0C530600, RRM_ERR_UNFILTERED_INDEX = 0x0C531F00,
                     RRM_ERR_NC_ORDER = 0x0C530A00, RRM_ERR_EXT_ENCODE = 0x0C530200, RRM_ERR_PCCF_ENCODE = 0x0C540500;

// ---- Measurement BA list ---------------------------------------------------------------------------
typedef struct {
  u16 Arfcn[64];
  u8 ValidFreq[64];
} t_rrm_BaListForMeas;
extern t_rrm_BaListForMeas s_rrm_BaListForMeas;
extern u8 v_rrm_UnfilteredBaLength;
// 1 apply the order's frequency list, 2 rebuild from the cell's own lists (SI2 or PSI3/PSI3bis),
// 3 reset from the idle BA lists.
void rrm83_07SetBaList(u8 vp_TypeOfBaList);
// Index of an ARFCN in the unfiltered list (0 idle BA or the order's, 1 EXT list); 0 with a report.
u8 rrm83_31ReturnUnfilteredListIndex(u16 vp_Arfcn, u8 vp_List);
u8 rrm83_18SetIndexOfListToInvalid(const u16* pp_List, u8 vp_Capacity);

// ---- NC report --------------------------------------------------------------------------------------
// From a PH_PACK_NC12_MEAS_IND body; false when the order in force is neither NC1 nor NC2.
bool rrm83_05CrePackNCMeasReport(const u8* pp_Body, u16 vp_Length);

// ---- Extended measurements --------------------------------------------------------------------------
// The synchronisation results beside their EXT list indexes (s_rrm_SyncResult, rrmgprs.h): the
// BSIC read (255 none) and the level of each.
extern u8 a_rrm_SyncBsic[6], a_rrm_SyncRxLev[6];
extern u8 a_rrm_ExtRxLev[32];  // levels of the last extended measurement, by EXT frequency index
extern u8 a_rrm_ExtIntLevel[8];
extern u8 v_rrm_ExtNbMeas;
extern u16 a_rrm_UnfilteredExtFreqList[RRM_NC_FREQ];  // the EXT list as the network sent it
// EXT_REPORTING_PERIOD in seconds: 60 x 2^code for codes 0-7, else 0.
u32 rrm83_20InitExtReportTimer(u8 vp_Code);
void rrm83_09InitSyncResult();
void rrm83_08InitExtMeasFreqCounter();
// The six strongest measured EXT frequencies (levels by index) into the synchronisation results.
void rrm83_16FindSixStrongestCells(const u8* pp_RxLev, u8 vp_NbMeas);
// BSIC (or 255 on a synchronisation error) of an EXT frequency into every matching result.
void rrm83_15StoreSyncResults(u16 vp_Arfcn, u8 vp_Bsic);
// A BSIC indication (type 0, the BSIC read; with the bad-frame flag as an error) or a
// synchronisation error (type 2) of the indication in hand for a carrier the extended
// measurement asked for: counted and stored; when every carrier has answered the pending mark is
// cleared and, outside Psa and Cch, the report is sent. Other carriers are ignored.
void rrm83_28BsicIndForExtMeas(u8 vp_Type);
bool rrm83_17NCCPermitted(u8 vp_Index);
void rrm83_14InitIntfField();
void rrm83_13FormulateExtReport();
// The extended reporting period T3178: started when reporting is ordered; stopped (type 0) with
// the synchronisation results reset (type 1: a MAC procedure starts, the period runs on).
void rr44_05StartExtMeas(u8 vp_Type);
// Builds, encodes and hands the extended report to the MAC when it is ready.
void rrm83_02SendExtMeas();

// ---- Packet cell change order ----------------------------------------------------------------------
typedef struct {
  u8 PageMode, ImmRel;
  u16 ArfcnTargetCell;
  u8 BsicTargetCell, NcParamStFlag, NcFreqFlag;
  t_rrm_NcParamStruct s_NcParams;
  t_rrm_NcFreqList s_NcFreqList;
} t_rrm_PackCellChOrder;
extern t_rrm_PackCellChOrder s_rrm_PackCellChOrder;
extern u8 v_rrm_PccoRecd, v_rrm_CellChangeFailureReportPending;
// A waiting PACKET CELL CHANGE FAILURE (pending 1) given to a ready MAC once the camped cell is the
// old cell again (then 2); an encoding failure is reported with the code given.
void rrm84_SendWaitingFailureReport(u32 vp_EncodeError);
// Decodes and stores a PACKET CELL CHANGE ORDER (octets from the message type); false (nothing
// stored, no order received) when it does not decode.
bool rrm84_10DecodeStorePcco(const u8* pp_Block, u16 vp_Length);
void rrm84_08SetCause(u8 vp_Cause);
void rrm84_09SetParamForFailureReport();
void rrm84_05SendCellChangeFailureReport();
// The checks of a received order before any move (04.60 8.4.1): a target frequency the handset
// does not support (cause 0), GMM in standby (state 2: cause 5) or forced to standby (state 3:
// cause 6) answer it with PACKET CELL CHANGE FAILURE; true when refused so (or when it does not
// decode: ignored).
bool rrm84_16RefuseCellChangeOrder(const u8* pp_Block, u16 vp_Length);

// ---- Cell selection parameters of an order's added frequencies into the cell list -------------------
// Each added frequency whose cell is in the list takes the order's GPRS cell selection parameters;
// absent optional groups come from the camped cell for the first entry with parameters and from
// the previous entry afterwards (04.60 11.2.9b, the same rule for both orders). A measurement
// order also stores the BSIC the network gives.
void rrm83_24InitGprsParamRecdinPmo();
void rrm84_15InitGprsParamRecdinPcco();
// The cell change order's frequency list applied to the measurement BA list and the idle BA list.
void rrm84_14ModifyBaListDueToPcco();
// GPRS reselection parameters brought to a cell without PBCCH convert the cell list (C32_QUAL 0,
// hystereses from CELL_RESELECT_HYSTERESIS, offsets relative to the camped cell).
void rrm80_16ChangeParamsToGprs();

// ---- Moving to the order's target and returning to the old cell ------------------------------------
extern u8 v_rrm_OldCellPsiStored, v_rrm_TscOld, v_rrm_ArfcnFlagOld, v_rrm_MAOI_Old;
extern u16 v_rrm_ARFCN_Old;
extern u8 v_rrm_CellChAfterMacAbort;
// The old cell's PSI flags and cell channel description kept beside s_rrm_SysInfoBit_old.
extern u8 v_rrm_PsiRcvFlagsOld;
extern T_cell_channel_data s_rrm_CellChannelDescOld;
void rrm84_07StoreOldCellInfo();
// 1 when the target cannot be used, 0 when it can (a not-yet-verified BSIC is verified when the
// cell's PCCO validity runs and its measurement context can be synchronised).
u8 rrm84_06FreqNotHandled(u16 vp_Frequency);
// Starts the move (reselection reason 13); with an unusable target: cause 0 and the failure report.
t_RtkState rrm84_01CampOnNewCell();
// Access on the target failed: T3176 and the return to the old cell.
t_RtkState rrm84_04MacFailureDuringCellChange();
// Back to packet idle on the camped cell after the MAC aborted.
t_RtkState rrm84_11FindOldState();

// ---- NC measurements started and stopped ------------------------------------------------------------
// Layer-1 NC measurements by the order in force (NC0 stops, NC1/NC2 start; a reset returns to the
// broadcast order); sent in I51, I52, Wae and Ptr.
void rrm83_10StartNcMeas();
// GMM entered READY / left it (RR_GPRS_STATE_REQ).
void rr44_03StartNcMeas();
void rr44_04StopNcMeas();
// A complete PSI4 (interference measurements) and PSI5 (its NC and EXT parameters when no
// measurement order overrides them).
void rr44_01ProcessPSI4();
void rr44_02ProcessPSI5();

// ---- Orders in force ----------------------------------------------------------------------------------
// EXT_REPORTING_TYPE, NCC_PERMITTED or INT_FREQUENCY, the period and the EXT frequency lists of one
// decoded instance (PSI5 or a measurement order) appended to kept extended parameters.
void rrm83_TakeExtParams(t_rrm_ExtParamStruct* pp_Ext, const t_ExtMeasParamsStructType& vp_In);
// PSI5's extended parameters in force (T3178 started outside Ptr for order 1, stopped otherwise).
void rrm83_03SetExtParamFromPsi5();
// The NC and EXT orders in force after camping on a cell: a cell change order for it, an RR cell
// change order, a measurement order, PSI5, or SI13's NETWORK_CONTROL_ORDER.
void rrm83_04SetMeasModeForNewCell();
// The broadcast order changed (SI13 NETWORK_CONTROL_ORDER or PSI1 MEASUREMENT_ORDER): taken over
// unless a cell change order or a measurement order decides.
void rrm83_26CheckMeasurementOrder();
// After the cell's BA list changed (SI2, PSI3): the list filtered, the measurement list reset and
// the frequency list of a cell change or measurement order applied again; the measurement
// contexts follow.
void rrm83_29UpdateBaListPmoPcco();
// The cell selection parameters of a cell change or measurement order applied to the cell list again.
void rrm83_30UpdateCellListPmoPcco();
