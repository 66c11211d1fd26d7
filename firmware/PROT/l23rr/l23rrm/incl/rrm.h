// Radio resource management: the process's data and its common library (message
// buffers, numbered timers, the power-level list, band and level helpers).
// Everything here runs in RR's task (task 3) and touches RR's globals only.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "l23guf.h"
#include "l23mac.h"
#include "l23rrm.h"
#include "rtkgener.h"

// ---- Messages ---------------------------------------------------------------------------------------
// A message as RR handles it: the kernel header, then the body (offsets count from v_MsgData).
typedef struct t_FsmMsg {
  t_MsgHeader s_MsgHeader;
  u8 v_MsgData;  // first body octet
} T_FsmMsg;
inline constexpr u16 RRM_HEADER_LENGTH = sizeof(t_MsgHeader);
static_assert(RRM_HEADER_LENGTH == 8);
// Body length of a message whose header holds its whole length (0 for a header alone or less).
inline u16 rrm_BodyLength(const T_FsmMsg* pp_Msg) {
  return pp_Msg->s_MsgHeader.v_Length > RRM_HEADER_LENGTH
             ? static_cast<u16>(pp_Msg->s_MsgHeader.v_Length - RRM_HEADER_LENGTH)
             : 0;
}
inline u8* rrm_Body(T_FsmMsg* pp_Msg) { return reinterpret_cast<u8*>(pp_Msg) + RRM_HEADER_LENGTH; }

extern T_FsmMsg* p_rrm_InFsmMsgPtr;   // the message being handled
extern T_FsmMsg* p_rrm_OutFsmMsgPtr;  // the message being built
// Receiver of the message being built: bits 7-0 process, 14-8 instance, 15 head of the mailbox.
extern u16 v_rrm_DestProcess;
extern u16 v_rrm_OpType;
inline constexpr u16 RRM_DEST_AT_HEAD = 0x8000;
inline constexpr u16 RRM_DEST_LAPDM_SAPI0 = 0x0001, RRM_DEST_LAPDM_SAPI3 = 0x0101, RRM_DEST_RR = 3, RRM_DEST_MM = 16,
                     RRM_DEST_MM_HEAD = 0x8010, RRM_DEST_GMM = 17, RRM_DEST_PHONE_PARAM = 41, RRM_DEST_NETWORK = 44,
                     RRM_DEST_CB = 40;

// Kept messages (null when empty); RR owns each from the moment its pointer is stored.
extern T_FsmMsg* p_rrm_Layer3MessagePtr;     // RR_ESTABLISH_REQ whose layer-3 message goes into the SABM
extern T_FsmMsg* p_rrm_RrDataPtr;            // RR_DATA_REQ / RR_ESTABLISH_REQ held for the SAPI 3 link
extern T_FsmMsg* p_rrm_KeptEstabMessagePtr;  // RR_ESTABLISH_REQ put aside
extern T_FsmMsg* p_rrm_KeptPagMessagePtr;    // PH_CCCH_IND carrying a paging put aside
extern T_FsmMsg* p_rrm_PdchAssignMsgPtr;     // a saved packet assignment

void rrm50_01AllocMsgBuffer(u16 vp_Len);
void rrm50_02AllocMsgBufferNoExtraHeader(u16 vp_Len);
void rrm51_04PutMessageBuffer();
void rrm51_05PutReceivedMessage(u16 vp_Dest, u16 vp_Op);
void rrm51_02DeallocStoredMessage();
void rrm51_13SendKeptMessage(u16 vp_Op);
void rrm51_29PutReceivedEstablishReqToL2();

// ---- Timers -----------------------------------------------------------------------------------------
typedef enum {
  T_RRM_POWER_REQ_GUARD = 0,  // started under T_RRM_POWER_REQ's identity
  T3110 = 1,
  T3122 = 2,
  T3124 = 3,
  T3126 = 4,
  T_RRM_UNUSED_5 = 5,
  T_RRM_CELL_RES = 6,
  T_RRM_EXIT_REEST = 7,
  T_RRM_CELL_REEST = 8,
  T_RRM_POWER_REQ = 9,
  T_RRM_CR_CAMP_ALLOW = 10,
  T_RRM_FORBIDDEN_LAI = 11,
  T_RRM_PLMN_REQ = 12,
  T_RRM_DECODE_FULL_BCCH = 13,
  T_RRM_TIME_TO_READ_BCCH = 14,
  T3134 = 15,
  T_NON_DRX = 16,
  T3142 = 17,
  T3146 = 18,
  T3174 = 19,
  T3176 = 20,
  T3178 = 21,
  T_PSI_1_13 = 22,
  T_WAIT_2ND_DL_TBF_IA = 23,
  T_WAIT_2ND_UL_TBF_IA = 24,
  T_RRM_ABNORMAL_RESEL = 25,
  T_RRM_EXIT_CAMPED_CELL = 26,
  T_RRM_PSI_1_13_TO_BE_DECODED = 27,
  T_RRM_WAITING_FOR_SI13 = 28,
  T_RRM_MAC_ABORT_GUARD = 29,  // guards the wait for the MAC's abort confirmation (5 s)
} t_rrm_timer_event;
inline constexpr u8 RRM_NB_TIMERS = 30;
// Expiry operation type of timer index i (kind 6): 0x0306 + 8 x i; index 0 expires as index 9.
inline constexpr u16 rrm_TimerOp(u8 vp_Index) {
  const u8 index = vp_Index == static_cast<u8>(T_RRM_POWER_REQ_GUARD) ? static_cast<u8>(T_RRM_POWER_REQ) : vp_Index;
  return static_cast<u16>(0x0306 + 8 * index);
}
inline constexpr t_TimerID rrm_TimerId(u8 vp_Index) {
  return (static_cast<t_TimerID>(3) << 16) | rrm_TimerOp(vp_Index);
}

// Units of the timer table; a value and its precision share one unit.
typedef enum { RRM_UNIT_MS = 0, RRM_UNIT_S = 1, RRM_UNIT_MIN = 2, RRM_UNIT_TICKS = 3 } t_rrm_TimeUnit;
// Kernel ticks (two TDMA frames of 4,615 us) of a value in a unit.
u32 rrm51_ToTicks(u32 vp_Value, t_rrm_TimeUnit vp_Unit);

void rrm51_09StartTimer(t_rrm_timer_event vp_Index);
void rrm51_10StopTimer(t_rrm_timer_event vp_Index);
bool rrm51_11TimerRunning(t_rrm_timer_event vp_Index);
// Kernel ticks left on a running RR timer (0 when it does not run).
u32 rrm51_RemainingTicks(t_rrm_timer_event vp_Index);
// T3178 started when it does not run, or started again when the time it has left exceeds its
// period as now in force.
void rrm51_StartOrShortenT3178();
u32 rrm51_22PowerReqAlgorythm(u16 vp_Min_Int, u16 vp_Low_Int, u16 vp_Med_Int, u16 vp_Min_Tim, u16 vp_Low_Tim,
                              u16 vp_Med_Tim, u16 vp_Max_Tim);

// Running flags (1 while the timer runs).
extern u8 v_rrm_EmiGuardPowerReqRunning, v_rrm_TimerPowerReqRunning, v_rrm_T3110Running, v_rrm_T3122Running,
    v_rrm_T3124Running, v_rrm_T3126Running, v_rrm_TimerCellReselectRunning, v_rrm_TimmerReestabRunning,
    v_rrm_TimerCellResOnCampedAllowed, v_rrm_TimerTimeToReadBcch, v_rrm_T3134Running, v_rrm_T_NON_DRX_Running,
    v_rrm_T3142Running, v_rrm_T3146Running, v_rrm_T3174Running, v_rrm_T3176Running, v_rrm_T3178Running,
    v_rrm_TWait2ndDlTbfIaRunning, v_rrm_TWait2ndUlTbfIaRunning, v_rrm_TimerAbnormalReselRunning,
    v_rrm_ExitCampedCellTimerRunning, v_rrm_MacAbortGuardRunning;
extern u8 v_rrm_TimeToWaitForSi13Expired;  // 0 while T_RRM_WAITING_FOR_SI13 runs
extern u8 v_rrm_PSI_1_13_RECEIPT;          // set by the callers that start T_RRM_PSI_1_13_TO_BE_DECODED
// Values some timers take.
extern u8 v_rrm_WaitIndicationTime;  // seconds (T3122, T3142)
extern u8 v_rrm_NonDrxTimerValue;    // hundredths of a second (T_NON_DRX, NC_NON_DRX_PERIOD)
// Extended-measurement reporting period codes (GSM 04.60 EXT_REPORTING_PERIOD, 0-7; 0xFF none)
// of the packet measurement order and of PSI5, for T3178.
extern u8 v_rrm_PmoValidForExtMeas;
extern u8 v_rrm_PmoExtReportingPeriod;
extern u8 v_rrm_Psi5ExtReportingPeriod;
extern u16 v_rrm_PowerReqIntervall;  // power-request intervals handed out since the last reset

// ---- Process-wide flags and values ----------------------------------------------------------------------
typedef struct {
  // octet 0
  u8 low_priority_suitable : 1, ciph_cmd_received : 1, assign_rej_received : 1, emergency_call_allowed : 1,
      all_plmns_search : 1, hplmn_search : 1, imm_ass_repeated : 1, decode_full_bcch : 1;
  // octet 1
  u8 tmsi_used : 1, first_camped_c1_below_tolerance : 1, first_camped_c1_below_0 : 1, T3122_has_expired : 1,
      ms_class_not_allowed : 1, reconf : 1, plmn_found : 1, dtx_on_tch_f : 1;
  // octet 2
  u8 dtx_on_tch_h : 1, power_ind_received : 1, handover_occured : 1, rr_act_rsp_awaited : 1, tch_hr : 1, tch_fr : 1,
      mode_first_chan_present : 1, mode_first_chan_indicates_amr : 1;
  // octet 3
  u8 valid_amr_config : 1, emi_guard_timer_running : 1, : 6;
} T_rrm_flags;
extern T_rrm_flags s_rrm_Flags;

// Camping status, one meaning for every handler: 0 not camped, 1 camped normally (also while a
// first camping reads system information), 2 limited service, 3 dedicated channel ordered,
// 4 packet idle on the 51-multiframe, 5 packet idle on the PBCCH or packet transfer,
// 6 dedicated channel confirmed.
enum : u8 {
  RRM_NOT_CAMPED = 0,
  RRM_CAMPED_NORMAL = 1,
  RRM_CAMPED_LIMITED = 2,
  RRM_DEDICATED_ORDERED = 3,
  RRM_CAMPED_PACKET_51 = 4,
  RRM_CAMPED_PACKET_52 = 5,
  RRM_DEDICATED_CONFIRMED = 6,
};
extern u8 v_rrm_CampedStatus;
// The one "on a dedicated channel" test: ordered or confirmed.
inline bool rrm_IsDedicated(u8 vp_Status) {
  return vp_Status == RRM_DEDICATED_ORDERED || vp_Status == RRM_DEDICATED_CONFIRMED;
}

extern u8 v_rrm_MsMode;  // 1 circuit only, 2 packet only, 3 both
extern u8 v_rrm_CellReselectReason;
extern u8 v_rrm_ReestabOngoing;
extern u8 v_rrm_L1OnNewChannel;
extern u8 v_rrm_Abort;
extern u8 v_rrm_PageMode;
extern u8 v_rrm_NonDrxFlags;
extern u8 v_rrm_GmmState;
extern u8 v_rrm_MacIsReady;
extern u8 v_rrm_ExternalPowerAttached;  // 1 while a charger is plugged
extern u8 v_rrm_AccessAllowed;
extern u8 v_rrm_SimAdOpMode;  // the SIM's administrative operation mode

// The channel description of the assignment in hand (channel_type 1 TCH/F, 2 TCH/H, 3 SDCCH/4, 4 SDCCH/8).
typedef struct {
  u8 hopping_chan;
  u16 chan_sel;
  u8 channel_type;
  u8 subchannel;
  u8 timeslot_no;
  u8 tsc;
} T_channel_desc;
// A mobile allocation: the channels in ascending order with ARFCN 0 last.
typedef struct {
  u8 rf_chan_cnt;
  u16 rf_chan_no[64];
  u8 frequency_band;
} T_mobile_alloc;
// A starting time (GSM 04.08 10.5.2.38): T1' (n32), T3 (n51), T2 (n26).
typedef struct {
  u8 start_time_present;
  u8 n32;
  u8 n51;
  u8 n26;
} T_starting_time;
// For a hopping channel chan_sel holds MAIO (bits 11-6) and HSN (bits 5-0), else the ARFCN.
typedef struct {
  T_channel_desc chan_desc;
  u8 channel_mode;  // 0x00 signalling only, 0x01/0x21/0x41 speech versions 1-3, 0x03/0x0B/0x13 data
  T_channel_desc before_chan_desc;
  u8 txpwr;
  u8 timing_advance;
  u8 ho_access;
  u8 sync_ind;  // 0 non-synchronised, 1 synchronised, 2 pre-synchronised, 3 pseudo-synchronised
  u8 ciph_algo;
  u8 ciph_mode;  // 0 off, 1 start, 2 keep
  u8 before_channel_present;
  u8 nci;
  u8 atc;
  u8 rot;
  s8 time_difference;
  T_starting_time starting_time;
  T_mobile_alloc ma;
  T_mobile_alloc before_ma;
  u8 pdch_type;
  u16 amr_configuration[3];
} T_assign_data;
extern T_assign_data s_rrm_Assign;

// ---- Keypad flag (bit 0 of the keypad handler's flag octet) --------------------------------------------
// Set and cleared with interrupts masked: the keypad handler changes its other bits from its own task.
void rrm51_SetKeypadFlag();
void rrm51_ClearKeypadFlag();

// ---- Bands and the power-level list ----------------------------------------------------------------
// Configured bands: bit 0 more than one band, bits 1-2 the 900 band, bit 3 1800, bit 4 1900, bit 5 850.
extern u8 v_rrm_ConfigFreqBand;
inline constexpr u8 RRM_CFG_MULTIBAND = 0x01, RRM_CFG_900 = 0x06, RRM_CFG_1800 = 0x08, RRM_CFG_1900 = 0x10,
                    RRM_CFG_850 = 0x20;
// Per-cell band codes.
inline constexpr u8 RRM_BAND_NONE = 0, RRM_BAND_900 = 2, RRM_BAND_1800 = 4, RRM_BAND_1900 = 8, RRM_BAND_850 = 16;
extern u8 v_rrm_FreqBandInCell;
inline constexpr u16 RRM_PCS_BIT = 0x8000;
inline constexpr u16 RRM_NO_ARFCN = 0xFFFF;

// One octet per carrier: level 0-63 in bits 5-0, search status in bits 7-6.
typedef struct {
  u8 rxlev_GSM850[124];   // ARFCN 128-251
  u8 rxlev_GSM900[174];   // ARFCN 0-124, then 975-1023 at 125-173
  u8 rxlev_GSM1800[374];  // ARFCN 512-885
  u8 rxlev_GSM1900[299];  // ARFCN 512-810 (bit 15 set)
  u8 v_Spare;             // keeps the list at 972 octets
} T_PowerLevelList;
static_assert(sizeof(T_PowerLevelList) == 972);
extern T_PowerLevelList a_rrm_PowerLevelList;
inline constexpr u8 RRM_ST_NOT_SEARCHED = 0, RRM_ST_NOT_GSM = 1, RRM_ST_SEARCHED = 2, RRM_ST_KNOWN_PLMN = 3;
extern u16 v_rrm_searched_cells_850, v_rrm_searched_cells_900, v_rrm_searched_cells_1800, v_rrm_searched_cells_1900;
extern u16 v_rrm_LastIdleCampedArfcn;

u8 rrm51_38ValidateArfcn(u16* pp_Arfcn);
void rrm51_33SetPCS1900Bit(u16* pp_Arfcn);
void rrm51_34PutRxlevInLevelList(u16 vp_Arfcn, u8 vp_RxLev, u8 vp_Type);
u8 rrm51_35GetRxLevFromLevelList(u16 vp_Arfcn);
void rrm51_36SetPowerLevListSearchStatus(u16 vp_Arfcn, u8 vp_What);
bool rrm51_37IsAlreadySearched(u16 vp_Arfcn);
void rrm51_39ResetAlreadySearched(u16 vp_Arfcn);
void rrm51_41ResetAllPowerLevListSearchStatus(u8 vp_Mask);
bool rrm51_42IsKnownPlmnCell(u16 vp_Arfcn);
void rrm51_43UpdateNonGsmCellReattemptDelay();
bool rrm51_44IsNonGsmCell(u16 vp_Arfcn);
u16 rrm51_32GetNextHighestCell(u8 vp_Mode, u8 vp_MinRxLev, u8* pp_Level, u8 vp_NoMark);

// ---- Other helpers ----------------------------------------------------------------------------------
// The carrier of the layer-1 indication in hand (by operation type; 0xFFFF none).
u16 rrm51_16GiveArfcnInMessage(u16 vp_Op);
u8 rrm51_24PowerLevelToNominalPower(u8 vp_Level);
u8 rrm51_25MaxOutputRFPower();
extern const u8 a_rrm_NomMaxOutputPower_900_850_400[5];
extern const u8 a_rrm_NomMaxOutputPower_1800[3];
extern const u8 a_rrm_NomMaxOutputPower_1900[3];

typedef struct {
  u16 arfcn;  // 0xFFFF free slot
  u16 RecvFalseNearSysinfoFlags;
  T_FsmMsg* msgPtr;
} T_rrm_FalseNearInfo;
inline constexpr u8 RRM_NB_FALSE_NEAR = 4;
extern T_rrm_FalseNearInfo a_rrm_FalseNearInfo[RRM_NB_FALSE_NEAR];
bool rrm51_30IsArfcnInFalseNearInfo(u16 vp_Arfcn, u8* pp_Slot);
bool rrm51_31AddArfcnInFalseNearInfo(u16 vp_Arfcn, u8* pp_Slot);

// Near-cell display values of the field-test screen.
typedef struct {
  u16 arfcn;
  u8 level;
  s16 c1;
  s16 c32;
  s8 c31;
} T_cell_trace;
extern T_cell_trace a_rrm_NearCellList[6];
extern u16 v_rrm_CampedCellArfcn;
extern u8 v_rrm_CampedCellRx;
extern s16 v_rrm_CampedCellC1;

// ---- PLMN and random numbers --------------------------------------------------------------------
extern T_plmn_selected s_rrm_SelectedPlmn;  // all zero: MM asked for no PLMN (limited service)
bool rrm54_19NoPlmnReq();
// Seeds the generator with the camped carrier times its level plus the board's free-running timer.
void rrm54_33SeedRandomNumber(u16 vp_Arfcn, u8 vp_RxLev);

// The BCCH list of the activation with the last serving cell (0xFFFF none).
inline constexpr u8 RRM_SAVED_BA_CARRIERS = 33;  // as the idle BA list, terminator included
typedef struct {
  u8 ba[16];  // neighbour cell description, bit map 0 coding
  u16 camped_arfcn;
  // The idle BA list's carriers when the record was last refreshed (0xFFFF ends the list); the
  // first power scan after a new activation measures them once the registration was accepted.
  u16 carriers[RRM_SAVED_BA_CARRIERS];
} T_rrm_SaveBaList;
// Keeps the idle BA list's carriers in s_rrm_SaveBaList.
void rrm54_SaveIdleBaCarriers();
extern T_rrm_SaveBaList s_rrm_SaveBaList;
extern u8 v_rrm_FastPwr;          // the first campaign measures the stored carriers only
extern u8 v_rrm_BaListNoService;  // the stored list is tried first; without service scan everything
extern u16 v_rrm_LastReqArfcn;    // the carrier of the last BCCH reading request, 0xFFFF none

// ---- Service primitives towards MM, GMM, LAPDm and the supervisor ------------------------------------
typedef struct {
  T_plmn_cellinfo_selected Plmn[11];
  u8 Rxlevel[11];
  u8 Number;
  u16 arfcn[11];
  u8 info[11];
  u16 lac[11];
} T_rrm_PlmnList;
extern T_rrm_PlmnList s_rrm_PlmnList, s_rrm_VisiblePlmnList;
inline constexpr u8 RRM_MAX_PLMNS = 10;
extern T_plmn_selected s_rrm_HomePlmn;
extern T_imsi v_rrm_MsIdentity;
extern u8 v_rrm_SendStateVariable;  // V(SD), 0 or 1
extern u8 v_rrm_LastEstabChannelType, v_rrm_LastChannelTypeConnected, v_rrm_LastChannelModeConnected;
extern u8 v_rrm_CampedFieldStrength;   // 255 no service
extern u8 v_rrm_NMO, v_rrm_OldNMO;     // network mode of operation; 254 changing, 255 unknown
extern u8 v_rrm_GprsResumptionStatus;  // 255 none
extern u8 v_rrm_RegistrationAccepted;
extern u8 v_rrm_SyncIndType;
extern u8 v_rrm_ReduceDelayCounter;
extern u8 v_rrm_ActReqReceived;
extern u8 v_rrm_OwnMsAccessControlClass[2];
extern u8 v_rrm_EncryptKeyLength;
extern u8 v_rrm_RrCause;

u8 rrm54_18NewPlmn();
void rrm54_02CreRrAbortInd(u8 vp_Cause);
void rrm54_06CreRrEstCnf(u8 vp_Sapi);
void rrm54_07CreRrEstInd(u8 vp_Sapi, u8 vp_Cause);
void rrm54_09CreRrGetPlmnRej();
void rrm54_10CreRrRelInd(u8 vp_Sapi, u8 vp_Reason);
void rrm54_11CreRrSyncInd(u8 vp_SyncId);
void rrm54_24CreRrCiphInd();
void rrm54_26CreRrGetHplmnRej();
void rrm54_29CreRrAbortCnf();
void rrm54_31CrePacketPagingInd(u8 vp_IdentityType);
void rrm54_08CreRrGetPlmnCnf();
bool rrm54_13DataForSapi3();
bool rrm54_16EstReqForSapi3();
bool rrm54_15EmergencyCall();
void rrm54_14DallocEstMsg();
void rrm54_20PreRrDataInd();
void rrm54_21PreRrEstInd();
void rrm54_22StoreRrData();
bool rrm54_23SyncIndNeeded(u8 vp_Kind);
// Randomised PLMN lists (GSM 03.22): the strong PLMNs (level >= 26) in random order, then the others by level.
void rrm54_27RandomPlmnList(T_plmn_cellinfo_selected* pp_Out);
void rrm54_32RandomPlmnList(T_plmn_cellinfo_selected_with_lac* pp_Out);

// The access in hand (the CHANNEL REQUEST's establishment cause octet, 0x7F none; the last three bursts).
typedef struct {
  u8 establish_reason;
  u8 random_size;
  u8 ra_retrans_counter;
  u8 request_reference[3][3];
} T_access_data;
extern T_access_data s_rrm_Access;
// GPRS values the GPRS messages carry: the TLLI and routing area last given by GMM, the ciphering key
// sequence number last given by MM, the MAC's pending procedure, the measurement results of the
// dedicated channel's confirmation.
extern u8 a_rrm_Tlli[4];
extern T_rai s_rrm_StoredRai;
extern u8 v_rrm_EncryptKeySeq;
extern t_mac_RamStartMacProcedureInd s_rrm_MacProcedureReq;
extern u8 v_rrm_C_Value, v_rrm_RxQual, v_rrm_SignVar;

void rrm52_07CreConnectReq(u16 vp_Dest);
void rrm53_18CreDlEstabInitialisationReq();
void rrm53_19CreGprsSuspensionReq();
void rrm53_01CreDlEstablishReq(u8 vp_Sapi3);
void rrm53_02CreDlReconnectReq(u8 vp_MsgType, u8 vp_Cause);
void rrm53_03CreDlReleaseReq(u8 vp_Mode, u8 vp_Sapi3);
void rrm53_04CreDlResumeReq(u8 vp_MsgType);
void rrm53_05CreDlSuspendReq();
void rrm53_06CreMdlReleaseReq(u8 vp_Sapi3);
void rrm53_07CreStoredDlDataReq();
u16 rrm53_12PreDlDataReq();
// Channel-type half of the first octet of a frame for a channel type (1 TCH/F, 2 TCH/H, 3-4 SDCCH).
u8 rrm53_ChannelTypeHalf(u8 vp_ChannelType);

void rrm55_01CreFieldStrengthInd(u8 vp_Kind);
void rrm55_02HandleBatteryInfoInd();
void rrm55_03sendFieldBarInfoToMMI(u8 vp_Kind);
void rrm55_04SendCiphIndToMMI(u8 vp_State);
void rrm55_06SendNMOChangeIndToMMI();

// Answers to the activation (rrm54act.cpp): RR_ACT_CNF / RR_ACT_IND / RR_GET_HPLMN_CNF describe the
// camped cell (filled, the caller sends); a camped cell outside the selected PLMN is reported
// (non-blocking, the code ORed with the state number) and answered with RR_ACT_REJ instead.
inline constexpr u32 RRM_ERR_ACT_CNF_PLMN = 0x0C360300, RRM_ERR_ACT_IND_PLMN = 0x0C360400;
inline constexpr u16 RRM_CELL_NOT_VALID = 0x0008;  // cell-list flag: the cell is not valid yet
extern u8 v_rrm_ModeChangeInActReq;                // 1: the RR_ACT_REQ changed the MS mode
extern u8 v_rrm_CellChInProgress;                  // 1 while a packet cell change order is carried out
extern u8 v_rrm_CauseOfPccoFailure;                // 10: the last packet cell change failed
extern u8 v_rrm_PriorityAccessThr;                 // the camped cell's priority access threshold
extern u8 v_rrm_GprsParamRecdInPmo;                // GPRS reselection parameters came in a measurement order
extern u8 v_rrm_MaxRetransLevel;                   // camped level when access last failed after all retries, 255 none
void rrm54_03CreRrActCnf();
void rrm54_04CreRrActInd();
void rrm54_25CreRrGetHplmnCnf();
void rrm54_05CreRrActRej(u32 vp_WithPlmns);
bool rrm54_28MaxRetransAndBetterLevel();
bool rrm_CampedPsi2Received();
bool rrm_LaiForbidden(const u8* pp_Lai);
// The SIM's BCCH list (16 octets of neighbour cell description) as the idle BA list: a plain bit
// map with one 900 variant configured, else a GSM 04.08 frequency list for 1800, 1900 or 900.
void rrm54_SimBaListToIdleBaList(const u8* pp_Ncd);
// Tests on LAPDm's indication in hand (rrm53ind.cpp): the SAPI it concerns (a non-zero SAPI
// octet counts as SAPI 3); MDL_ERROR_IND causes 1, 5, 7 need a release, 16 is a contention
// failure; a DL_ESTABLISH_CNF on SAPI 0 records the channel type and mode as the last connected.
bool rrm53_13RelIndForSapi0();
bool rrm53_09ErrorForSapi0();
bool rrm53_14RelIndForSapi3();
bool rrm53_11EstIndForSapi3();
bool rrm53_08DataLinkRelNecessary();
bool rrm53_17ContentionError();
bool rrm53_10EstCnfForSapi0();
// Field-test display (rrm52cel.cpp): the serving values and the first six near cells of the
// cell list; in dedicated mode only those whose BSIC octet has bits 7-6 clear, C1 shown as -100.
void rrm51_17DisplayIdleCells();
void rrm51_18DisplayDedicatedInfo();

// ---- Error reports ------------------------------------------------------------------------------------
// Non-blocking report of RR (module octet 0x0C).
void rrm_Report(u32 vp_Code);
