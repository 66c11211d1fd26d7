// GPRS services of the frame part shared by the packet idle, access and
// transfer sequencers: the C and interference filters of GSM 05.08, signal
// variance and the channel quality report of GSM 04.60, the timing-offset and
// timing-advance bookkeeping of packet transfer, PSI reading on the PBCCH, the
// one-level mode stack, BA-list monitoring counts, the split-paging schedule
// of the 51-multiframe and the GPRS measurement reports.
#pragma once

#include "basictypes.h"
#include "dsp.h"
#include "l1a_mp.h"

// ---- C filter (received level of the serving cell) ------------------------------------------
// Levels enter scaled: 10000 x (L + 220) for a level L in half dB clamped to -220..100.
typedef struct st_c_algo {
  u32 cn_calculation_preempt;  // the current block lost a burst: average over 3
  u32 inv_forget_factor;       // N of the running average once settled
  u32 c_value;                 // filtered level, scaled
  u32 cn;                      // c_value / 10000 (level + 220, half dB)
  u32 level_sum;               // scaled burst levels of the current block
  u16 level_sumpb;             // Pb compensations of the current block
  u16 level_sump0;             // 2 x P0 compensations in transfer
  u16 pb_value;                // Pb x 4
  u16 iteration_index;         // 1 restarts the filter
  u16 settling_iterations;
} t_c_algo;

// ---- Interference (gamma) filter ---------------------------------------------------------------
inline constexpr u8 L1S_INTF_RECORDS = 35;  // 0 PDTCH, 1 PCCCH, 2 extended carrier, 3.. neighbours
typedef struct st_interf_info {
  u8 int_meas_idx;  // mobile allocation index
  u8 maio, hsn;
  u8 first_meas_done, first_meas_idle;
  u16 iteration_index;
  u8 nr_timeslots;
  u8 nr_c0_measurement;
  u16 measurement[8];  // level + 220 per timeslot
  u32 meas_scaled[8];
  u32 g_CH[8];   // filter state, scaled
  u32 gamma[8];  // g_CH / 10000
  u32 suspend_fn;
} t_interf_info;
typedef struct st_interf_meas {
  u32 n_avg_i;                // two_power_n_div_2[N_AVG_I]
  u32 inv_forgetting_factor;  // two_power_n_div_2[N_AVG_I + 2]
  u8 transfer_index, idle_index;
  u8 nr_of_ncell_int;
  u8 last_timeslot;
  u8 int_mode;
  u8 nr_int_meas;
  u8 TS_Inter;  // timeslots measured per interference window
  t_interf_info intf[L1S_INTF_RECORDS];
} t_interf_meas;

// ---- Signal variance and the channel quality report -------------------------------------------------
typedef struct st_sign_var {
  u32 block_var_sum;
  u32 c0_power_square_sum[4], cn_power_square_sum[4];
  s16 c0_power_sum[4], cn_power_sum[4];
  u16 c0_count, block_count;
  u8 sign_var;
} t_sign_var;
// The I_LEVEL field of the quality report is laid out from bit 39 of a 64-bit
// word downwards: eight timeslots of at most five bits each fit.
inline constexpr u8 L1S_I_WORD_TOP = 39;
typedef struct st_quality_rep {
  u8 bit_shift[8];  // position of each downlink timeslot's I_LEVEL, 255: none
  u64 i_word_def;   // the field with its presence bits preset
  u32 word_1, word_2;
  u8 q_bits;  // length of the stored report (0: none stored)
  u8 i_word_length;
} t_quality_rep;
// Uplink control block under construction (the quality report goes at byte_offset / bit_offset, MSB first).
typedef struct st_PACCH_NB {
  u8 priority;
  u8 type;
  u8 byte_offset, bit_offset;
  u8 sign_var_insert, i_level_insert;
  u8 bsn, cs;
  u8 data[23];
} t_PACCH_NB;
// Report kinds of l1s16_12FormatQualityReport: 2 the PACKET DOWNLINK ACK/NACK
// layout (C_VALUE, RXQUAL, SIGN_VAR), 5 a report kept for re-sending.
inline constexpr u8 L1S_QREP_DL_ACK = 2, L1S_QREP_STORED = 5;

// ---- Timing advance in transfer ------------------------------------------------------------------
typedef struct st_tbf_mode {
  u8 downlink_action, uplink_action;
} t_tbf_mode;

// ---- Measurement reports (bodies t_nc_meas, t_packet_meas, t_ext_meas) --------------------------------
inline constexpr s16 L1S_NO_LEVEL = 510;     // a missing level
inline constexpr s16 L1S_NO_ILEVEL = 32767;  // a missing interference level

// ---- Mobile allocations of the packet channels ------------------------------------------------------
// Taken from the kernel's pools: 4 + 2 x nb_freq octets (only nb_freq entries of arfcn exist).
typedef struct st_ma_list {
  u16 nb_freq;
  u16 twoNbinLessOne;  // 2^NBIN - 1, the smallest power of two above nb_freq, minus 1
  u16 arfcn[64];
} t_ma_list;
inline constexpr u8 L1S_MA_LISTS = 35;  // 32 the PBCCH, 33 the PDTCH, 34 the PCCCH

// ---- GPRS state of the frame part outside s_l1s_Gl's GSM part ----------------------------------
typedef struct st_l1s_Gprs {
  t_c_algo c_algo;
  t_global_power_control_param global_power_control_param;
  t_interf_meas int_meas;
  t_sign_var sv;
  u16 rxqual, nr_rxqual;  // bit errors and blocks for RXQUAL
  // Timing offsets per downlink timeslot in transfer and the hypothesis taken.
  u8 toi_ms_mode;  // 0 undecided, 1 equal spacing, 2 grouped
  u8 dl_ts_alloc[8];
  s16 toi_ms_sum[8];
  u16 toi_ms_count[8];
  u16 toi_c0_arfcn;  // carrier the hypothesis was taken on
  // PSI reading.
  t_pccch_org pccch_org;
  u8 a_avail_pbcch_blks[4];
  u8 cur_pbcch_idx;
  t_psi_param psi_param;
  u16 decod_hr_lr[5];
  u8 avail_hr_pbcch_in_per, avail_lr_pbcch_in_per;
  u8 cnt_hr_pbcch_in_per, cnt_lr_pbcch_in_per;
  u8 search_hr_cnt, search_lr_cnt;
  u8 decoded_hr_pbcch_idx, decoded_lr_pbcch_idx;
  u8 dsp_rate_group;  // 0 high rate, 1 low rate, 2 PSI1
  u8 psi1_decoded;
  u8 psi_30_sec_mfrm, psi_30_sec_mfrm_cnt;
  // Measurements of the GPRS modes.
  s32 GprsNeighPower[5 * 33];  // five samples per BA carrier, 2048: empty
  s32* PtrGprsNeighPower;
  u8 GprsNeighPowerFieldIndex;
  u8 GprsNbNeighPower[33];
  u32 NcPower[33];
  u16 NbNcPower[33];
  u8 nb_ext_meas, ext_index, dsp_read_ext_index;
  u16 ext_meas_list[32];
  s16 ext_agc[32];
  s32 ext_rxlev[32];
  u16 nr_ext_rxlev[32];
  u16 ext_int_arfcn;  // 0xFFFF: no extended interference measurement
  u8 time_reference;
  // NC measurement reporting.
  u8 nc_mode;
  u8 nc_reporting_period_i, nc_reporting_period_t;            // exponents of 2 (x 102 frames in idle)
  u16 nc_reporting_period_cnt, nc_reporting_cnt, nc_rep_cnt;  // 65535: off
  // Transfer.
  u8 tai, ta_ts, dl_ptcch_blk, ptcch_burst_number, current_ta;
  u8 int_meas_index;  // interference record of the transfer (254, 255: the PDTCH)
  u8 p0_dB;
  t_packet_ta packet_ta;  // as ordered: index and timeslot of the uplink and the downlink
  t_tbf_mode tbf_mode;
  t_quality_rep quality_rep;
  u16 ptcch_start_qb;   // start of the PTCCH access burst (the burst order's first field)
  u16 c0_arfcn_filter;  // carrier the C and gamma filters were started on
  t_split_paging_param split_paging_param;
  t_ma_list* ma_list[L1S_MA_LISTS];
  // Packet idle on the 52-multiframe: paging state beside its schedule record, the PBCCH and the PCCCH.
  u8 PagingAction52, PagingExpectCode52, PagingMode52;
  u8 bs_pag_blks_res, bs_prach_blks;
  u8 pbcch_maio, pbcch_hsn, pbcch_freq_band, pbcch_tsc;
  u8 pccch_maio, pccch_hsn, pccch_freq_band, pccch_tsc;
  s16 pbcch_agc;
  // The first burst of the next serving-cell block is not ordered (a reception runs into its frame).
  u8 skip_first_frame51, skip_first_frame52;
  // System information read at TC 4 on the 51-multiframe (SI13, SI2ter) and its outcome.
  u8 check_for_si13, si13_is_requested, si13_not_found, si13_decoded;
  u8 si2ter_tc4_is_requested, si2ter_tc4_decoded;
  // Packet idle on the 52-multiframe: first action of the neighbour order, the power campaign left.
  u8 NeighAction52;
  u8 NbMeasuresLeft52;
} t_l1s_Gprs;
extern t_l1s_Gprs s_l1s_Gprs;

// Mode stack: one level.
extern u8 old_mode, new_mode, mode_nesting;
extern s8 mode_action;  // -1 push pending, 1 pop pending, 0 none
extern u8 burst0_seen;

extern const u16 two_power_n_div_2[26];
extern const u32 a_l1s_t_agv_t[32];
extern const u16 a_l1s_TStoQB[8];
extern u8 v_l1s_tmp_cval_cnt;  // bursts of a paging block decoded early
extern u8 v_l1s_Nb_MonitoringTotal, v_l1s_Nb_MonitoringLeft, v_l1s_Nb_Ext_MonitoringLeft;

// Initial GPRS state of the frame part (with the other L1S globals at the start of L1A's task).
void l1s16_InitGprsGlobals();

// ---- Filters and auxiliaries ------------------------------------------------------------------------
void l1s16_0InitCFilter(u16 vp_Arfcn);
void l1s16_1AddPowerLevelForCFilter(s16 vp_Level, u16 vp_Arfcn);
void l1s16_2ComputeCFilter();
void l1s16_46ComputeCFilterEarDec();
void l1s16_38ComputeCFilterTrans();
void l1s16_35Update_N_AVG_I(u8 vp_NAvgI);
void l1s16_4InitGammaFilter(u16 vp_Arfcn);
// An interference order: mode 0 only the averaging constants, 1 adds a carrier, others replace
// the set. Index 254 takes the first free allocation of 16 to 31; false when refused.
bool l1s16_3HandleIntMeasReq(const t_pack_int_meas_req* pp_Req);
// The next interference record measured in packet idle on the 52-multiframe (1 PCCCH carrier,
// 2 the extended carrier, 3.. the ordered neighbours), and the end of one kind (1, 2 or 3).
void l1s16_40SelectNextInterfCarrier();
void l1s16_39CheckStopInterfIdle52(u8 vp_Kind);
void l1s16_5AddPowerLevelForGammaFilter(s16 vp_Level, u8 vp_Ts, u8 vp_Record);
void l1s16_6ComputeGammaFilter(u8 vp_Ts, u8 vp_Record);
void l1s16_7InitSignVar();
void l1s16_10CalculateSignVar();
void l1s16_11InitQualityReport();
void l1s16_12FormatQualityReport(u8 vp_Kind, t_PACCH_NB* pp_Block);
u8 l1s16_13Ber2RxQual();
// C_VALUE of GSM 04.60 from the filtered level (cn, level + 220 in half dB).
u8 l1s16_CValue(u32 vp_Cn);
void l1s16_15InitToi(u16 vp_Arfcn);
void l1s16_16ToiHandling();
void l1s16_8UpdateTaParameters();
void l1s16_21TaHandling(u8 vp_Ta);

// Hopping frequency of the current frame for an allocation (GSM 05.02 6.2.3), and of the next frame.
u16 l1s66_19CalcArfcn(const t_ma_list* pp_Ma, u8 vp_Maio, u8 vp_Hsn);
u16 l1s16_29CalcArfcnNextFrame(const t_ma_list* pp_Ma, u8 vp_Maio, u8 vp_Hsn);

// ---- Packet access on the CCCH and the PCCCH ----------------------------------------------------------
extern t_dsp_TxRachParam par_RACH;  // the packet access burst
extern t_dsp_TxParam s_l1s_Single;  // uplink single block
extern t_dsp_DummyParam s_l1s_Dummy;
void l1s14_1PackFullCcchAccessBurst();
void l1s14_2RxCcchInPackFullCcch(u8 vp_Skip);
void l1s14_3RxDecCcchInPackFullCcch(u8 vp_Skip);
void l1s14_5TxSingleUlBlock();
// The idle single block's carrier from its mobile allocation (next frame's if so ordered); false, with
// pp_Freq unchanged, while the block has no allocation.
bool l1s14_SingleBlockArfcn(u16* pp_Freq);
// The single block's mobile allocation goes back to its pool and leaves the list.
void l1s14_ReleaseSingleMa();
void l1s14_6ReadNeighBCCH();
// Access-burst power: PMAX limited to the band's GMSK range, ordered for the access bursts.
void l1s13_37SetRachPower(u8 vp_Pmax, u8 vp_FreqBand);
extern t_dsp_CtrlSetPower par_RACH_power;
// PRACH (GSM 04.60): tables by the coded values of PRACH CONTROL PARAMETERS.
extern const u8 tab_s_52[10], tab_tx_integer_52[16], tab_persistence_level[16];
enum : u8 { PRACH_IDLE = 0, PRACH_ALIGN = 1, PRACH_LATE = 2, PRACH_SOON = 3, PRACH_NOW = 4 };
enum : u8 { USF_NOT_AWAITED = 0, USF_AWAITED = 1, USF_NOT_MATCHED = 2, USF_MATCHED = 3 };
typedef struct st_l1s_Prach {
  u8 max_retrans;        // attempts allowed
  u8 v_l1s_s;            // S
  u8 tx_integer;         // TX_INT
  u8 persistence_level;  // P (16: never sends); 255: no PRACH allowed
  u8 prach_random_size;  // random bits of the access burst
  u16 prach_data;        // the fixed part of the access burst
  u8 n_attempts;
  u8 PRACH_state, USF_state;
  u8 USF_result_delay;   // frames from a conditional burst to its uplink-state result; 255: none pending
  u8 pers_lvl_criteria;  // the persistence test of the current opportunity passed
  s16 retry_distance, remaining_distance;
} t_l1s_Prach;
extern t_l1s_Prach s_l1s_Prach;
// Timeslots taken relative to the PCCCH timeslot: bits 0-7 this frame, 8-15 the next.
extern u16 res_busy;
// Reserved values take the table's last entry, reported (0x130D2300, non-blocking).
void l1s13_35EvalPrachParam(const t_prach_param* pp_Param);
void l1s13_38SetPersistenceLevel(u8 vp_Level);
void l1s13_6InitPrachTxStateMachine();
void l1s13_5PrachTxStateMachine();
bool l1s13_23TryPrach();
s16 l1s13_34NextPrachAttempt();
void l1s13_33ReqCondPrach();
void l1s13_40MarkBusyQb(u16 vp_Qb);
// The uplink-state result of the block's allocation (code 179).
void l1s13_2OnReadUpdateAllocation();
void l1s13_8OnStopPrachReq();

// ---- The PCCCH sequencer (modes 31 and 33) -----------------------------------------------------------------
// Radio block of each frame of the 52-multiframe (255: idle frame).
extern const u8 tab_block_no_52[52];
extern t_dsp_UpdateAllocation par_PCCCH_Alloc;
// The normal-block record of a control acknowledgement or single block, and the access-burst one.
extern t_dsp_TxRachParam s_l1s_SingleAb;
// Frame classes of the access reading: 0 block start, 1 middle, 2 last burst, 3 idle frame, 255 none.
enum : u8 { L1S_F52_START = 0, L1S_F52_MIDDLE = 1, L1S_F52_LAST = 2, L1S_F52_IDLE = 3, L1S_F52_NONE = 255 };
u8 l1s13_FrameClass(u32 vp_Fn52);
void l1s13_25HwlFullPccch();
void l1s13_20SeqFull(u8 vp_Fn52);
void l1s13_21SeqPagingReorg(u8 vp_Fn52);
void l1s13_26SendNcMeasurementReport(u8 vp_Fn52);
bool l1s13_28IsOwnPaging(u8 vp_Multiframe, u8 vp_Fn52);
void l1s13_27CalcPsiRateGroup();
void l1s13_29NeighbourCellAction();
void l1s13_3HighPrioNcellHandling();
void l1s13_30SendSingleUplinkBlock(s16 vp_Burst);
void l1s13_31PowerMeasurements();
// The power campaign of the high-priority order (MP_pack_power_req) starts: its carriers and count, the
// confirmation's first level.
void l1s13_StartPowerCampaign();
// Page mode of a decoded PCCCH block in mode 31.
void l1s13_7SetNewPageMode(const u8* pp_Block);
// The MAC's uplink single block (modes 28 to 33) and the PRACH persistence update.
void l1s13_UlSingleBlockReq(const t_pack_mode_ul_single_block_req* pp_Req);
// Results of the PCCCH blocks (139, 140, 181, 182) and of the power campaign of the 52-multiframe (148, 149).
void l1s13_PccchResult(u16 vp_Code);
void l1s13_PowerCampaignResult(bool vp_Last);
// The neighbour queue's order planned in slot 3 of the 52-multiframe record.
void l1s12_CheckNcellQueue52();

// ---- PBCCH reading, mode stack and monitoring -------------------------------------------------------
// First frames of the PBCCH blocks in the 52-multiframe from BS_PBCCH_BLKS - 1
// (255: one block); false for a count the field cannot carry.
bool l1s16_SetAvailPbcchBlocks(u8 vp_BsPbcchBlks);
void l1s16_24InitPsiData(const t_psi_to_decode* pp_Psi);
s16 l1s16_20IdleSetPbcch(const t_psi_to_decode* pp_Psi);
s16 l1s16_23SynchronizeHrLrPsi(s32 vp_Fn);
const u8* l1s16_25SkipMacHeader(const u8* pp_Block);
void l1s16_26PushAndSetMode(u8 vp_Mode);
void l1s16_27PopMode(bool vp_Keep);
bool l1s16_37CheckModeNested();
void l1s16_30ResetBcchPower51();
void l1s16_31ResetNcellPower51();
void l1s16_32ResetExtPower51();
void l1s16_33ResetBcchPower52();
u8 l1s16_41ComputeNbMonitoring(u8 vp_Default);
// After a reception that started late in the frame (`vp_Start` quarter bits): a serving block due in
// the next frame starts at its second burst.
void l1s16_34CheckRxOverlap(u16 vp_Start);

// A decoded paging block that carries nothing for this handset (always on the PCCCH, where the MAC judges).
bool l1s17_5DetectEmptyPaging();
// The PSI just decoded on the PBCCH leaves the set still to read.
void l1s17_12MarkDecodedPsi();
// A decoded PBCCH block (vp_Bfi: its bad-frame flag) counted and sent on to L1A, or reported lost.
void l1s17_PbcchBlockDone(u8 vp_Bfi);
// Reads the decoded serving block (frequency and time loops; the gain: 0 BCCH carrier, 1 other, 2 PBCCH).
const t_dsp_Rx_NB_Decode& l1s17_2RxNbDecodeCcch(u8 vp_Agc);
// A decoded paging block to the MAC (52-multiframe modes) or to L1A unless empty (1: empty, not sent).
u8 l1s17_6FilterPaging();
// Results of the serving bursts and paging blocks of packet idle (codes 92 to 98 and 127 to 136).
void l1s17_PagingResult(u16 vp_Code);

// ---- Split paging and the GPRS idle schedule on the 51-multiframe -----------------------------------
// Entry into packet idle on the 51-multiframe (mode 24, or 28 for paging reorganisation).
void l1s11_3IdleInit(const t_pack_mode_idle_51_req* pp_Req);
extern u8 v_l1s__ncmeas_init;  // NC measurements restart from zero
// Downlink signalling counter at entry: split paging (paging_action 0, 2) or the GSM paging group.
u16 l1s11_InitialDsc(u8 vp_PagingAction, u8 vp_SplitPgCycle, u8 vp_BsPaMfrms);
// Paging period (Periode[1]) of split paging.
s16 l1s11_SplitPagingPeriod(u8 vp_SplitPgCycle);
// Packet measurement report period on the 51-multiframe (204 or 408 frames).
s16 l1s11_MeasReportPeriod(u8 vp_PagingAction, u8 vp_SplitPgCycle, u8 vp_BsPaMfrms);
// The same on the 52-multiframe (208 or 416 frames).
s16 l1s12_MeasReportPeriod(u8 vp_SplitPgCycle);
// Entry into packet idle on the 52-multiframe (its first frame; mode 26, or 29 for paging reorganisation).
void l1s12_3IdleInit(const t_pack_mode_idle_52_req* pp_Req);
// Gains of the entry: the BCCH carrier's, and Pb lower for the PBCCH and other carriers (at least -220).
void l1s12_SetGains(u16 vp_Arfcn, s16 vp_Agc);
// Frames to the first PBCCH reading (one less when the PBCCH timeslot comes before the PCCCH's).
s16 l1s12_FirstPbcchSleep(const t_psi_to_decode* pp_Psi);
// Initial DSC on the 52-multiframe: split paging as on the 51, 1080 for paging reorganisation.
u16 l1s12_InitialDsc(u8 vp_PagingAction, u8 vp_SplitPgCycle, u16 vp_Current);
// NC reporting counters from NC_REPORTING_PERIOD_I (an exponent) and the paging period.
void l1s11_24StartNc12Idle51Meas(bool vp_Init);
// A paging block starts: the NC counter steps and, at 0, the NC report goes out (true).
bool l1s11_NcCounterStep();
// The first sequencer action and the expected result code of the paging block kind (PagingAction
// 0 to 5: own, dummy, extended, each plain or comparing); false for another value.
bool l1s11_PagingActionOrder(u8 vp_PagingAction, u8* pp_FirstAction, u8* pp_ExpectCode);
// The first frame of a paging block with sequencer action `vp_Action`: own blocks (0, 4) step the
// NC counter; true when the NC report is due.
bool l1s11_NcStepAtBlockStart(u8 vp_Action);

// ---- GPRS measurement reports -------------------------------------------------------------------------
s16 l1s18_3CalcILevel(s16 vp_Gamma, s16 vp_C);
// Serving level of a report from the five BCCH samples and the count taken (510: none).
s16 l1s18_ServingLevel(s16* pp_Samples, u8* pp_Count);
// Level of a BA carrier from its five samples and count (510: none).
s16 l1s18_NeighLevel(s32* pp_Samples, u8* pp_Count);
void l1s18_0TreatPackNc12Measures(t_nc_meas* pp_Body);
// The report's time_reference goes to *pp_TimeReference.
void l1s18_2TreatPackMeasures(t_packet_meas* pp_Body, u8* pp_TimeReference);

void l1s18_1TreatPackExtMeasures(t_ext_meas* pp_Body);

// NC measurement mode ordered through the mode queue.
void l1s8_17HandleNc12Req(const t_nc_meas_param& rp_Param);

// Continuity of the report schedule when L1S changes between the GPRS modes.
void l1s18_4ContMeasure(u8 vp_Old, u8 vp_New);

// ---- Monitoring during the paging blocks ------------------------------------------------------------
// n BA windows from ba_index (from s_l1s_Neigh.Start, 708 quarter bits apart); the number ordered.
u8 l1s16_43ProgramMonitoring(u8 vp_N);
// One window on the next carrier of the extended list.
void l1s16_44ProgramExtendedMonitoring();
// From quarter bit 1144: BA windows first (at most 5, 4 while extended ones remain), then extended
// ones up to five windows; both counters lose what was ordered.
void l1s16_45PwrMeasOnBaandExtListOptim(u8* pp_Left, u8* pp_ExtLeft);
void l1s16_42PowerMeasOnBaListOptimized(u8 vp_Left);
extern u8 v_l1s_pagdec_monitleft;       // the paging block decoded early, monitoring frames remain
extern u8 v_l1s_pagblock_already_calc;  // the next paging block was scheduled by the page mode
extern u8 v_l1s_redpag_skip_first_frame;

// ---- The packet-idle sequencers -----------------------------------------------------------------------
void l1s11_2IdleSetBcch(const t_si_to_decode* pp_Si);
s16 l1s11_1IdleBcchDist();
// Page mode of a decoded paging block (its two low bits).
void l1s11_20SetNewPageMode(u8 vp_PageMode);
void l1s11_25CalcExtSplitPaging();
void l1s11_9DspReadSetSleepTime();
void l1s11_12MeasPowerCampaign(u8 vp_N);
void l1s11_13LastMeasPowerCampaign(u8 vp_N);
void l1s11_14SynchMeasAgc();
void l1s11_17PowerMeasOnBaList(u8 vp_N);
void l1s11_18LastPowerMeasOnBaList(u8 vp_N);
void l1s12_8SeqSetSleepTime();
void l1s12_9DspReadSetSleepTime();
void l1s12_20SetNewPageMode(const u8* pp_Block);
void l1s12_24StartNc12Idle52Meas(bool vp_Init);
void l1s12_25CalcExtSplitPaging();
void l1s12_26StartIntMeas(bool vp_NextIsPbcch);
void l1s12_27StartFchSearch();
void l1s12_28StartSchSearch();
void l1s12_14SynchMeasAgc();
void l1s12_17PowerMeasOnBaList(u8 vp_N);
void l1s12_18LastPowerMeasOnBaList(u8 vp_N);
extern t_dsp_InterfParam s_l1s_Int;
// Installs a packet channel's allocation in MA list `vp_Index`; "no list" is the BCCH carrier alone.
void l1s12_InstallAllocation(u8 vp_Index, const t_freq_alloc& rp_Alloc, u16 vp_Bcch);

// ---- CBCH and the downlink single block on the 51-multiframe --------------------------------------------
extern t_dsp_RxParam s_l1s_SingleDl;  // the downlink single block's bursts
extern u16 v_fn0_mod42432;            // frame of the single block's first burst
// The MAC's downlink single block (mode 24): its allocation installed, action 58 due now.
void l1s11_DlSingleBlockReq(const t_pack_mode_dl_single_block_req* pp_Req);
// Sequencer actions 32 to 36 (CBCH block) and 58 to 63 (downlink single block).
void l1s11_CbchStep(u8 vp_Action);
void l1s11_SingleBlockStep(u8 vp_Action);
// A CBCH block that came due unread: reported as failed, the next one planned.
void l1s11_CbchLost();
extern s16 v_l1s_QbOffset_52;  // timing adjustment ordered by the entry, applied in its third frame
extern u8 v_l1s_last_mode;     // the mode before packet idle on the 52-multiframe
extern t_dsp_RxParam s_l1s_Out_Pbcch;
