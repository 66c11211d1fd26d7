// Layer 1 synchronous part (L1S): the frame interrupt, its control loop, the
// mode queue and the state every sequencer shares. What other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "dsp.h"
#include "l1a_mp.h"
#include "l1s_tran.h"
#include "rtkgener.h"

// RachFlagCount (3 after an access burst, counted down per frame): dsp.h.
// When the pointer at pp_Block is not null, gives its block back to the kernel's
// pools and sets the pointer to null (layer 1's messages and received blocks).
void l1s_FreeBlock(void** pp_Block);
// 1 once layer 1 reports the frequency stable (the sleep clock may then be calibrated).
extern u8 v_l1s_FoiStabilized;

// ---- L1S modes (s_l1s_Gl.mode) ------------------------------------------------------------
inline constexpr u8 L1S_MODE_NOT_STARTED = 0;
inline constexpr u8 L1S_MODE_NULL = 1;            // no serving cell: measurements, neighbour orders
inline constexpr u8 L1S_MODE_IDLE = 2;            // GSM idle, normal or extended paging
inline constexpr u8 L1S_MODE_IDLE_ALL_CCCH = 3;   // GSM idle reading every CCCH block
inline constexpr u8 L1S_MODE_ACCESS = 4;          // random access on the CCCH
inline constexpr u8 L1S_MODE_SDCCH = 6;           // SDCCH running
inline constexpr u8 L1S_MODE_SDCCH_ORDERED = 7;   // becomes 8
inline constexpr u8 L1S_MODE_SDCCH_ENTRY = 8;     // the SDCCH entry step sets 6
inline constexpr u8 L1S_MODE_TCH_FR = 9;          // full-rate TCH running
inline constexpr u8 L1S_MODE_HO_FR = 11;          // full-rate handover access
inline constexpr u8 L1S_MODE_TCH_ORDERED = 12;    // becomes 13
inline constexpr u8 L1S_MODE_TCH_ENTRY = 13;      // TCH entry step
inline constexpr u8 L1S_MODE_TEST_LOOP_END = 14;  // test-loop end, becomes 15
inline constexpr u8 L1S_MODE_TCH_STOP = 15;       // DSP stop-TCH, becomes 16
inline constexpr u8 L1S_MODE_TCH_STOPPED = 16;    // the next mode request may execute
inline constexpr u8 L1S_MODE_HO_HR = 18;          // half-rate handover access
inline constexpr u8 L1S_MODE_TCH_HR = 19;         // half-rate TCH running
inline constexpr u8 L1S_MODE_WAIT_HO_HR = 20;     // 20..23: waiting before the TCH test loop,
inline constexpr u8 L1S_MODE_WAIT_TCH_HR = 21;    // then 18, 19, 9, 11
inline constexpr u8 L1S_MODE_WAIT_TCH_FR = 22;
inline constexpr u8 L1S_MODE_WAIT_HO_FR = 23;
inline constexpr u8 L1S_MODE_PACK_IDLE_51 = 24;        // GPRS idle on the 51-multiframe
inline constexpr u8 L1S_MODE_PACK_IDLE_52 = 25;        // GPRS idle on the 52-multiframe
inline constexpr u8 L1S_MODE_PACK_IDLE_52_STEP1 = 26;  // becomes 27
inline constexpr u8 L1S_MODE_PACK_IDLE_52_ENTRY = 27;  // second part of the entry, becomes 25
inline constexpr u8 L1S_MODE_PACK_CCCH = 28;           // packet access on the CCCH (also 32)
inline constexpr u8 L1S_MODE_PACK_PCCCH_STEP1 = 29;    // becomes 30
inline constexpr u8 L1S_MODE_PACK_PCCCH_ENTRY = 30;    // becomes 31
inline constexpr u8 L1S_MODE_PACK_PCCCH = 31;          // packet access on the PCCCH
inline constexpr u8 L1S_MODE_PACK_CCCH_2 = 32;         // packet access on the CCCH
inline constexpr u8 L1S_MODE_PACK_CTRL_ACK = 33;       // PCCCH, control acknowledgement
inline constexpr u8 L1S_MODE_TRANSFER = 34;            // packet transfer
inline constexpr u8 L1S_MODE_TRANSFER_ORDERED = 35;    // becomes 38
inline constexpr u8 L1S_MODE_TRANSFER_REORDERED = 36;  // becomes 37
inline constexpr u8 L1S_MODE_TRANSFER_FAST_INIT = 37;  // then as 38
inline constexpr u8 L1S_MODE_TRANSFER_CNF = 38;        // becomes 34
inline constexpr u8 L1S_MODE_TRANSFER_STOP = 39;       // becomes 40
inline constexpr u8 L1S_MODE_TRANSFER_STOPPED = 40;    // the next mode request may execute

// ---- DSP-result expectations ------------------------------------------------------------------
// Every DSP job whose result layer 1 awaits announces an expected code in the
// queue of its result (one of ten, the DSP's result queues); results are taken
// back strictly in the order of their queue and dispatched by that code.
//
// Code ranges: 0 is never expected (0 in a slot marks the end of the ring);
// GSM codes below 89; GPRS idle and access codes 89 to 149 and 178 to 182,
// transfer codes 150 to 177; 183 marks a cancelled expectation and a code plus
// 183 an ignored one (the result is consumed by the ignore branch).
typedef u16 t_expect_code;
inline constexpr std::size_t L1S_EXPECT_QUEUES = 10;
inline constexpr std::size_t L1S_EXPECT_SLOTS = 25;  // per queue
inline constexpr t_expect_code L1S_EXPECT_CANCELLED = 183;
inline constexpr t_expect_code L1S_EXPECT_IGNORED = 183;  // added to a code to ignore it
// Returned by l1s60_1GetExpectCode when the queue holds nothing (after the defence).
inline constexpr t_expect_code L1S_EXPECT_NONE = 0xFFFF;

// t_psi_to_decode (PSI reading set-up): l1a_mp.h.

// Hopping table: N (at most 64) plus the largest M' + T' + MAIO offset of GSM 05.02,
// the MA list repeated so that the permutation index needs no modulo.
inline constexpr std::size_t L1S_MA_TABLE = 266;
inline constexpr std::size_t L1S_MA_TABLE_SIZE = L1S_MA_TABLE;
inline constexpr std::size_t L1S_BA_SIZE = L1_BA_MAX;

// ---- Global state ------------------------------------------------------------------------------
typedef struct st_seq_global {
  s32 fn;                                 // full frame number, 0 .. 2,715,647
  u16 fn_mod42432;                        // 0 .. 42,431
  u16 t1;                                 // 0 .. 2047
  u8 t2;                                  // 0 .. 25
  u8 t3;                                  // 0 .. 50
  u8 mode;                                // L1S mode (above)
  u8 FreqBand;                            // band of the serving channel
  u8 queue_idx[L1_NB_QUEUES];             // order ready in this frame, per request queue
  t_l1s_NcellOrder* ncell_msg;            // neighbour order in progress (queue 1)
  t_l1s_NcellOrder* high_prio_ncell_msg;  // pre-emptive neighbour order in progress (queue 2)
  u16 neigh_fn, neigh_qb;                 // timing found by the last FCH/SCH search
  s16 neigh_power;                        // its power; 4095 = none pending
  u8 QueueType;                           // index of the DSP result record being handled
  t_chan_desc chan_desc;
  t_ciphering ciphering;
  u8 TestMode;       // TCH test loop or GPRS test mode, with its sub-mode
  s16 SleepCounter;  // frame down-counter the idle sequencers measure sleeps against
  u8 FCH_search_active, ncell_BCCH_active, ncell_SCH_active;
  u8 NbContSearchFch;
  u16 FcbToiMax;
  u8 ba_length;
  u8 PowerCnfMsgUsed;
  void* PowerCnfMsg;  // confirmation of a running power-measurement request
  s16 c_value;        // C-algorithm value of the serving cell
  u8 pbcch_ts;        // timeslot of the PBCCH (255: none)
  u8 first_slot;      // first timeslot of the packet channel's allocation
  t_psi_to_decode psi_to_decode;
  u8 InitialSynchroFlag;  // 1: the first try of a synchronisation burst failed in null mode
  // Expected result codes: 25 slots per queue (queue q owns ret[25q] to
  // ret[25q+24]), with the write and read position of each queue, and the
  // job's procedure identity beside each code (same layout).
  t_expect_code ret[L1S_EXPECT_QUEUES * L1S_EXPECT_SLOTS];
  t_expect_code* wret[L1S_EXPECT_QUEUES];
  t_expect_code* rret[L1S_EXPECT_QUEUES];
  u16 debug[L1S_EXPECT_QUEUES * L1S_EXPECT_SLOTS];
  u16* wdebug[L1S_EXPECT_QUEUES];
  u16* rdebug[L1S_EXPECT_QUEUES];
  // Serving carrier, hopping and BA list (idle entry, dedicated entry, BA updates).
  u16 c0_arfcn;
  s16 c0_agc, cn_agc;  // gains of the serving carrier C0 and of a dedicated carrier not C0
  u8 maio, hsn, ma_length, cyc_hop_idx;
  u16 twoNbinLessOne;  // smallest power of two above the MA length, minus 1 (2^NBIN - 1)
  u16 (*calc_freq)();  // ARFCN of the current frame: no hopping, cyclic or permutation
  u16 ma[L1S_MA_TABLE];
  u16 BaFreq[L1_BA_MAX];  // 0xFFFF: empty slot
  s16 BaAgc[L1_BA_MAX];
  u8 ba_index, ba_indexMax;
  u16 dsc, dsc_act;  // downlink signalling counter (GSM 05.08): its ceiling and current value
  t_paging_param paging_param;
  u16 change_sync;         // quarter-bit shift of a dedicated entry's execution time
  u8 tch_transition_mode;  // DSP transition between the old and the new speech channel
  // Serving-carrier bookkeeping of the result decoding, consumed by the control loops.
  u16 toi_count;  // bursts with a usable time offset since the last correction
  s16 toi_sum;    // their time offsets, quarter bits
  u8 bfi;         // bad-frame flag of the last block
} t_seq_global;
extern t_seq_global s_l1s_Gl;

// ---- Per-mode local state -------------------------------------------------------------------------
inline constexpr s16 L1S_NEVER = 32767;  // an activity slot with nothing scheduled
typedef struct st_IDLE_local {
  u8 Action;
  u8 Burst;
  s16 OldSleepCounter;  // SleepCounter at the last rebuild of the schedule
  s16 Sleep[11];        // frames until each activity, measured from OldSleepCounter
  s16 Periode[11];
  s16 AwakeCounter;  // frames during which sleep is forbidden
  u8 paging_action;
  u8 fn51_for_ext_split_pg;
  u8 ext_bcch;
  // GSM idle schedule (null and idle modes).
  u8 NeighAction;  // first step of the pending neighbour order
  u8 PagingAction, PagingExpectCode, PagingMode;
  u16 SysInfo;           // one-hot position of the next BCCH block among ten
  u16 SysInfoMap;        // set bit: position not read; bit 15 set: read once
  u16 CurSysInfoMap;     // SysInfoMap with the positions read in this cycle
  u16 CurSysInfoMapOld;  // its value before the last block
  s16 BcchPower[5];      // serving level samples (half dB), 2048: empty
  u8 NbBcchPower, IndexBcchPower;
  s16 NeighPower[5 * L1_BA_MAX];  // five samples per BA slot, 2048: empty
  u8 NbNeighPower[L1_BA_MAX];
  s16* PtrNeighPower;
  u8 NeighPowerFieldIndex, dsp_read_ba_index;
  u8 NbMeasuresLeft;  // power campaign
  const t_agc_arfcn* PtrMeasuresLeft;
  void* PtrCnfMeasures;
  u16 cbch_slot0_48[4];  // 49-bit map of the 8-multiframe CBCH slots to read
  u8 cbch_index, cbch_block, cbch_last_slot, cbch_end_slot;
  s16 dist_ext_to_normpag;  // frames from the normal to the extended paging block
  u16 TOI_count;
  u8 Tsc;
  u8 check_for_si2ter_tc4, si2ter_tc4_not_found;
  u8 nb_freq_estim_ok;
  u8 split_pg_cycle;  // split paging cycle (GPRS idle on the 51-multiframe)
  // Random access on the CCCH (Sleep[5] counts RACH slots to the next burst).
  u8 tx_integer;           // T of GSM 04.08 (slots)
  u8 s;                    // S + 1
  u8 estabcause;           // the establishment cause bits of the channel request
  u8 rach_random_size;     // bits of the random reference
  s16 max_retrans;         // bursts still allowed
  u16 MAX_retrans;         // M + 1 of the current access
  u8 power;                // TX power level of the access bursts
  u8 ab_bsic;              // BSIC coded into the access bursts
  s16 dsp_read_synch_agc;  // gain of the next AGC-acquisition measurement (steps of 48)
  // Packet access on the CCCH: the extended BCCH block of a neighbour order is being read,
  // and the uplink single block's hopping (the frame after, MAIO, HSN, mobile allocation).
  u8 ext_bcch_reading_in_progress;
  u8 single_add_one_frame, single_maio, single_hsn, single_idx_ma_list;
  u8 single_freq_band;  // band of the single block's allocation
} t_IDLE_local;
typedef struct st_ded_local {
  t_access_bursts access_bursts;
  u8 access_bursts_sent;
  u8 txpwr_ordered;
  u8 rlc_act;
  u16 rlc;
  u8 pwr_meas_end_rep_period;
  u8 fch_frame;  // frame of the frequency-burst search window in SDCCH mode (21: found)
  // Timing advance and power ordered by the SACCH header and in force.
  u8 ta_ordered, ta_act;
  u16 ta_qb;  // timing advance in quarter bits (4 x ta_act)
  u8 txpwr_previous, txpwr_act;
  u8 gprs_access;
  u32 old_cell_fn;  // fn_mod42432 of the cell left
  u8 SACCH_received;
  // Reporting-period accumulators: FULL and SUB level and quality sums with their counts.
  s16 rxlev_serv, rxlev_sub, rxlev_sub_no_dtx_dl;
  u16 rxqual_serv, rxqual_sub, rxqual_sub_no_dtx_dl;
  u8 nr_rxlev, nr_rxlev_sub, nr_rxlev_sub_no_dtx_dl;
  u8 nr_rxqual, nr_rxqual_sub, nr_rxqual_sub_no_dtx_dl;
  s16 rxlev_full_average, rxlev_sub_average;
  u8 rxqual_full_average, rxqual_sub_average;
  // Per BA entry: level sum and count of the period, then the compacted report.
  s16 rxlev_n[L1S_BA_SIZE];
  u8 nr_meas[L1S_BA_SIZE];
  s16 rxlev_n_average[L1S_BA_SIZE];
  u16 freq_neighb[L1S_BA_SIZE];
  // The last SACCH block accepted in the second half of a period (bfi_SACCH 0: valid).
  u8 in_SACCH[23];
  u8 bfi_SACCH, SACCH_toggle, report_period_over_2;
  u8 decode_tch_end_rep_period;  // traffic decodes that closed a reporting period
  // SDCCH sequencer: position in the own SDCCH cycle (0: first downlink burst of
  // the own block) and in the 102-frame SACCH cycle, which 51-multiframe of it runs.
  u8 fn_sdcch, fn_sacch, fn_102_toggle;
  u8 no_sdcch_activity, no_sacch_activity;  // set: the frame carries no own burst
  u8 acquire_agc;                           // the FCH order measures the neighbour's gain first
  u8 sd_tx_pwr_suspended;                   // a power change waits for the end of an uplink block
  u8 report_period_over_1;                  // a whole reporting period has run since the entry
  u8 out_SACCH[23];                         // uplink SACCH block: ordered power, TA, the layer-2 frame
  // Traffic channel: position in the 26-frame cycle counted from the channel's
  // SACCH-multiframe start (12 the own SACCH frame, 25 the idle frame), the
  // 26-frame cycle of the 104-frame SACCH multiframe, and (fn div 13) mod 8.
  u8 fn_sh_mod26, fn_sh_div26_mod4, fn_div13_mod8;
  u8 foi_toi_counter;    // SACCH multiframes to the next time-offset step (from 6; steps at 3 and 0)
  const u8* facch_data;  // the LAPDm frame taken for the FACCH (null: none)
  u16 DecodeTchId;       // job id of the channel's start (& 0xF800): older decodes are dropped
  u8 dtx_used;           // the DSP reported an uplink frame not sent (DTX)
} t_ded_local;
typedef struct st_pack_idle_52_local {
  u8 Action;
  u8 Burst;
  s16 OldSleepCounter;
  s16 Sleep[11];
  s16 Periode[11];
  s16 AwakeCounter;
  u8 paging_action;
  u8 fn52_for_ext_split_pg;
  u8 HighNeighAction;
  u8 ext_bcch;
  u8 pccch_ts;              // timeslot of the PCCCH
  const void* p_meas_list;  // frequency list of a pre-emptive power request
  u8 split_pg_cycle;        // split paging cycle
  // Packet access on the PCCCH (modes 31 and 33): what slot 10 sends (0 the MAC's single block, 1 a
  // control acknowledgement as four access bursts, 2 one as a normal block), the message taken from the
  // polling queue, the single block's allocation, and the power campaign's confirmation cursor.
  u8 Single_UL_action;
  const void* p_msg_in;
  u8 single_idx_ma_list, single_maio, single_hsn, single_freq_band, single_add_one_frame;
  void* PtrCnfMeasures;
} t_pack_idle_52_local;
typedef struct st_pdu_down {
  void* pdu_block;  // a received downlink block (kernel pool 20)
} t_pdu_down;
typedef struct st_rx_ptr {
  t_pdu_down pdu_down_array[4];
} t_rx_ptr;
typedef struct st_ts_attribute {
  u8 release_flag;
  t_rx_ptr rx_ptr[2];
} t_ts_attribute;
inline constexpr u8 L1S_BCCH_DUE = 1, L1S_BCCH_ACT = 2;
typedef struct st_ncell_queue_var {
  u16 bcch_act_fn, bcch_act_qb;
  u8 bcch_state;
  u8 bcch_frame_cntr;
  u8 tsc;
  s16 agc;
  u16 arfcn;
  u8 freqband;
} t_ncell_queue_var;
typedef struct st_scell_queue_var {
  u16 pbcch_act_fn;  // when the serving PBCCH is next read (32,767: not planned)
  u8 pbcch_action;
  u8 pbcch_act_ts;     // PBCCH position relative to first_slot (255: not yet known)
  u8 pbcch_supressed;  // the last PBCCH block gave way to a BCCH reading
} t_scell_queue_var;
typedef struct st_tran_local {
  t_ts_attribute ts_attribute;
  u16 qb;              // execution quarter bit of the transfer order (0 in transfer: fast re-initialisation)
  u16 msclass_result;  // multislot result confirmed to L1A
  u8 last_mode;
  u8 pdtch_maio, pdtch_hsn;
  t_ncell_queue_var ncell_queue_var;
  t_scell_queue_var scell_queue_var;
  u32 tlli;          // TLLI last given by the MAC (uplink dummy control block)
  t_tran_plan plan;  // block plan, allocations and result bookkeeping (l1s_tran.h)
  s8 SleepMeas;      // PTCCH frames to the next packet measurement indication (26 frames each)
} t_tran_local;
typedef struct st_local {
  t_IDLE_local idle;
  t_ded_local ded;
  t_pack_idle_52_local pack_idle_52;
  t_tran_local tran;
} t_local;
extern t_local s_l1s_Lo;

// ---- Statistics for the error handler's dumps and the field test ------------------------------------
typedef struct st_l1s_Dbg {
  u32 FI_L1_Entry, FI_L1_Exit, FI_L1_Length;  // frame-timer ticks (1/16 bit)
  u32 FI_L1_MaxEntry, FI_L1_MaxExit, FI_L1_MaxLength;
  s32 Dbg1, Dbg2, Dbg3;  // the last new maximum of entry, exit and length
  u8 FramesAfterWakeUp;
  u16 NbPowerReq, NbIsBcchReq;
  u16 NbReselection;
  // Success and failure counters per channel of the result handlers, the latest
  // burst statistics and the handling time of the DSP-result interrupt
  // (frame-timer steps).
  u32 Fch_OK, Fch_KO, Freq_OK, Freq_KO, Sch_OK, Sch_KO, Ccch_OK, Ccch_KO, BcchS_OK, BcchS_KO, FullCcch_OK, FullCcch_KO,
      FullBcchS_OK, FullBcchS_KO, BcchN_OK, BcchN_KO, Smscb_OK, Smscb_KO, Facch_OK, Facch_KO, Tch_OK, Tch_KO;
  s16 Toi, Foi, Foi_Im, Foi_Re, Serv_Foi, Serv_Foi_Im, Serv_Foi_Re, MeasuredPower;
  u16 Snr;
  u16 DSP_Result_L1_Entry, DSP_Result_L1_Exit, DSP_Result_L1_Length, DSP_Result_L1_MaxLength, Dbg4;
  s16 Foi_B0, Foi_B1, Foi_B2;  // frequency offsets of the first three results after a wake-up
  u32 Sacch_OK, Sacch_KO, Sdcch_OK, Sdcch_KO;
  u32 Rach;  // access bursts sent on the CCCH
  // Dedicated requests of L1A: all, on a TCH, on an SDCCH; synchronised and
  // non-synchronised handovers, failed handovers (returns to the old channel).
  u16 NbDedicated, NbTch, NbSdcch, SHO, AHO, HO_Fail;
  // Packet transfer: decoded PDTCH and PTCCH blocks, T3180 expiries, dummy blocks sent.
  u32 Pdtch_OK, Pdtch_KO, Ptcch_OK, Ptcch_KO, NbT3180, NbUlDummyBlock;
} t_l1s_Dbg;
extern t_l1s_Dbg s_l1s_Dbg;

// ---- Other L1S globals ----------------------------------------------------------------------------
extern t_dsp_Time s_l1s_CtxTime;
extern t_dsp_StartTch s_l1s_InitTch;
extern t_dsp_StopTch s_l1s_StopTch;
extern t_dsp_CipherInit s_l1s_CipherInit;
extern t_dsp_CtrlSetPower s_l1s_SetPwr;
extern u16 a_l1s_amr_config[3];
extern u8 v_l1s_load_amr_config, v_l1s_save_amr_config, v_l1s_current_test_mode;
extern s16 v_l1s_wait_before_tchloop;
extern const u16 a_l1s_TabQbFcbToiMax[12];
// First frame of each CCCH block in the 51-multiframe (GSM 05.02).
extern const u8 a_l1s_CcchIndex[9];
// DSP orders of the GSM idle schedule: serving bursts, CBCH bursts, neighbour jobs.
extern t_dsp_RxParam s_l1s_Out, s_l1s_Cbch, s_l1s_Neigh;
extern t_dsp_AllowDRX s_l1s_AllowDRX;
extern u8 v_l1s_FirstSynchro;
// Frames a wake-up jumped over in this frame (0 when the frame interrupt came without a sleep):
// an order whose frame lies in the jump runs now.
extern u16 v_l1s_WakeUpJump;

// ---- The frame interrupt and its control loop ------------------------------------------------------
// Installed as the frame treatment; its measured length stays in s_l1s_Dbg.FI_L1_Length.
void l1s58_9TdmaInterrupt();
void l1s58_8ControlLoop();
void l1s56_0NewFrame();
void l1s58_5CheckModeQueue();
bool l1s58_14CheckHighPrioNcellQueue();
s16 l1s56_21RestrictHalfDbPower(s32 vp_Power);
s16 l1s55_0AdjustAgc(s16 vp_New, s16 vp_Old, s16 vp_Step);

// ---- DSP results (expectation queues and dispatch) ----------------------------------------------
// Sets every queue empty: positions at the start of their region, every slot 0xFFFF
// (no stale end marker before the first wrap). Part of the L1S globals' initialisation.
void l1s6_19InitExpectQueues();
// Appends `code` to `queue` (low four bits) with the job's procedure identity.
// A queue whose ring has no room left before its last slot (kept for the end
// marker of the frame check) is not written: blocking defence 0x133A0A01.
void l1s56_16ExpectOnQueue(u32 code, u8 queue, u16 procId);
// The same for a job descriptor the DSP command filled: the queue is the low four
// bits of its QueueType, the procedure identity its ProcId. One call per result
// the job will deliver, in the order they will come.
void l1s56_17L1sExpect(u32 code, t_dsp_RxParam* job);
// For descriptors carrying one queue per burst: the queue is the n-th group of
// four bits of QueueType (bits 4n to 4n+3).
void l1s66_14L1sExpect_N(u32 code, t_dsp_RxParam* job, u32 n);
// Once per frame, before the frame's commands are sent: wraps each queue
// written beyond slot 18 (an end marker, then back to the region start).
void l1s58_10CheckWraparound();
// Removes and returns the next live code of queue QueueType (cancelled ones are skipped).
t_expect_code l1s60_1GetExpectCode();
// True when no queue holds a live (not cancelled) expectation.
bool l1s6_18CheckExpectedCodeArray();
// In queue QueueType: every slot whose code lies in low..high becomes cancelled.
void l1s10_3CancelDspRead(u32 low, u32 high);
// In queue QueueType: every slot holding `code` becomes its ignored form.
void l1s10_4IgnoreDspRead(u32 code);
// The DSP-result handler: called once per result message with its queue.
void l1s60_0HandleResults(u8 vp_Queue);
// Result handlers of the packet modes: idle and access codes (89 to 149, 178
// to 182); transfer codes (150 to 177); codes of 272 and above.
void l1s17_0HandleResults(u16 code);
void l1s67_1HandleResults(u16 code);
void l1s17_3HandleResults(u16 code);

// ARFCN of the current packet data channel (uplink transmissions).
u16 l1s8_20GprsTxFreq();

// ---- Entries of the sequencers and mode changes ----------------------------------------------------
// Called by the control loop and the mode queue. Until each sequencer is built its
// entry only sets the L1S mode the entry leads to (and sends the confirmation the
// entry owns), so L1A's mode follows.
void l1s0_1NullInit();
void l1s8_1InitDedicated();
void l1s8_2ModeIgnDspRead();
void l1s8_12StopDspFchSearch();
void l1s8_3UpdBaIdle(const t_new_ba_req* pp_Req);
void l1s8_4UpdBaDed(const t_new_ba_req* pp_Req);
void l1s8_15GprsUpdBaGprs(const t_new_ba_req* pp_Req);
void l1s8_6CheckNcellQueue();
s16 l1s8_7WaitBeforeTchLoop();
void l1s8_0HoppingInit(const t_ma* pp_Ma);
void l1s8_11InitHoEnd(u8 vp_Ta);
void l1s8_16GprsModeQueueMessage(t_l1s_Header* pp_Msg);
void l1s1_3IdleInit(const t_mode_idle_req* pp_Req);
void l1s1_7IdleSeq();
void l1s1_0IdleBuildMinSleepTime();
// The sleep time after a DSP result of the idle schedule.
void l1s1_9DspReadSetSleepTime();
void l1s1_16AbortDspDrxMode();
void l1s1_21StopPlmnPowerReq();
void l1s1_2IdleSetBcch(const t_sysinfo_data* pp_Sys);
void l1s1_5IdleCbchRead(const t_CBCH_read_req* pp_Req);
void l1s1_6IdleCbchSkipStop(const t_CBCH_skip_stop_req* pp_Req);
void l1s1_19UpdPagingAtWrapAround();
void l1s2_0FullCcchInit(const t_mode_CCCH_req* pp_Req);
void l1s2_4IdleAllCchSeq();
void l1s2_7OnStopRachReq();
void l1s2_1FullCcchAccessBurst();
void l1s2_2RxCcchInFullCcch();
void l1s2_3RxDecCcchInFullCcch();
void l1s2_5IdleFrameInAllCch();
void l1s2_6PowerMeasOnBaList();
// Random value in 0 .. range - 1 from an 8-bit Galois LFSR (x^8 + x^4 + x^3 +
// x^2 + 1); the second generator serves the packet access. A range of 256 is
// taken whole (0 .. 255).
u8 l1s2_8GenRandom(u16 vp_Range);
u8 l1s2_9GenRandomExtra(u16 vp_Range);
// Seed of both generators: the low byte of the quarter-bit position of the
// first frequency burst found after a null start. A seed of 0 would keep the
// generators at 0 for ever: a fixed non-zero seed replaces it.
extern u8 v_l1s_RandInit, v_l1s_SeqRand, v_l1s_SeqRandExtra;
inline constexpr u8 L1S_RAND_SEED_FALLBACK = 0x5B;
// The access-burst order of the random access (and its power order).
extern t_dsp_TxRachParam s_l1s_RachOrder;
// GSM 04.08 random-access tables: T by Tx-integer code, S by code (mod 5) +
// 5 x combined CCCH, M by max-retrans code; burst index of a CCCH block by t3 mod 10.
extern const u8 tab_tx_integer_51[16], tab_s_51[10], tab_max_retrans[4], a_l1s_InitBurst[10];
void l1s3_5SdcchInit(const t_mode_SDCCH_req* pp_Req);
void l1s3_6SdcchEnterSeq();
void l1s3_7SdcchSeq();
void l1s3_0SdcchIncFrameNr();
void l1s3_1SdcchReportingPeriod();
void l1s3_2UpdCycHopIdx();
void l1s3_3RxCch();
void l1s3_4TxCch();
// The SDCCH's uplink fill frame (LAPDm has nothing) and the SACCH report sent
// until LAPDm gives one (a measurement report marked not valid).
extern const u8 a_l1s_FillFrame[23], a_l1s_EmptyMeasRep[21];
void l1s4_6TchInit(const t_mode_TCH_req* pp_Req);
void l1s4_7TchEnterSeq();
void l1s4_11TchSeq();
void l1s4_14HrSeq();
void l1s4_10TchHandoverSeq();
void l1s4_15HrHandoverSeq();
void l1s4_19TestModeEnd();
void l1s4_23SetDspSpeechCodec();
// Traffic-channel steps (full and half rate): frame counters, cipher times,
// one receive, transmit or handover access burst, FACCH encoding, the frame's
// power measurement (also the SDCCH's), the SACCH frame, the neighbour work
// around the idle frame, the SID/TAF positions of GSM 05.08 and the check of
// a neighbour order's execution time.
void l1s4_4TchIncFrameNr();
// The counters of the current frame (fn_mod42432) for the channel in chan_desc, before any advance.
void l1s4_24SetTchCounters();
void l1s4_5SetDspInit();
void l1s4_0TxRach();
void l1s4_1TxNormalBurst();
void l1s4_2RxNormalBurst();
void l1s4_3Measurements(bool vp_Neighbour);
void l1s4_13EncodeFacch();
void l1s4_21SacchFrameHandling();
void l1s4_22HoSacchFrameHandling();
void l1s4_18TchPreIdleFrame();
void l1s4_9TchIdleFrame();
bool l1s4_12ExecTimeValid(u16 vp_TdmaFrame);
bool l1s4_16FirstBurstTxSIDFrame();
bool l1s4_17LastBurstRxSIDFrame();
bool l1s4_20RxSIDFrame();
// Traffic-channel results: transmit burst 0 (code 23) and the frame decode (code 28).
void l1s10_12TxBurst0Result();
void l1s10_13RxTchDecode();
// Handover access-burst order, and the SACCH block sent on the traffic channel (layer-1 header first).
extern t_dsp_TxRachParam s_l1s_Ra;
extern u8 a_l1s_TchOutSacch[23];
void l1s11_22GeneralIdleInit(const void* pp_Req);
void l1s11_7IdleSeq();
void l1s11_0IdleBuildMinSleepTime();
void l1s11_23CheckNextSplitPaging();
void l1s11_5IdleCbchRead(const t_CBCH_read_req* pp_Req);
void l1s11_6IdleCbchSkipStop(const t_CBCH_skip_stop_req* pp_Req);
void l1s12_22GeneralIdleInit(const void* pp_Req);
void l1s12_29IdleInitPart2();
void l1s12_7IdleSeq();
void l1s12_0IdleBuildMinSleepTime();
void l1s12_21StopPlmnPowerReq();
void l1s12_23CheckNextSplitPaging();
void l1s13_0PackFullPccchInit(const void* pp_Req);
void l1s13_1PackFullPccchSeq();
void l1s13_41PackCtrlAckInit(const void* pp_Req);
void l1s14_0PackFullCcchInit(const void* pp_Req);
void l1s14_4PackFullCcchSeq();
void l1s15_0TranInit();
// The uplink sequencer of packet transfer in use, and two of its kinds.
extern void (*pf_transfer_ul)();
void l1s15_5DynamicSeq();
void l1s15_44DynamicTestSeq();
void l1s65_41TranInitFast();
void l1s65_10TranSeq();
void l1s16_28UpdateMode();
// Installs mobile allocation `index` (33: the packet data channel's) from a frequency
// count and list (u16 each); mode 0 allocation only, 1 with the hopping sequence, 2 always reinstalled.
void l1s16_18HoppingInit(u8 vp_Index, u8 vp_Mode, const u16* pp_CountAndList);
// The same from an order's allocation: no list (0 or 255 frequencies) is the BCCH carrier alone.
void l1s16_19HoppingInitFromAlloc(u8 vp_Index, u8 vp_Mode, const t_freq_alloc& sp_Alloc);
// Frames to the next PBCCH block worth reading; 32,767 when there is none.
s16 l1s16_22IdlePbcchDist();

// ---- Mode changes and the GSM idle schedule ---------------------------------------------------------
// Band code of an ARFCN: 8 PCS 1900 (bit 15), 4 DCS 1800, 16 GSM 850, 2 GSM 900.
u8 l1s8_BandOfArfcn(u16 vp_Arfcn);
// Common idle reset and paging schedule (pp_Req may be null: null-mode defaults).
void l1s0_0IdleInit(const t_mode_idle_req* pp_Req);
// Marks every pending result whose code lies in low..high as ignored (all queues).
void l1s8_13SelectIgnDspRead(u16 vp_Low, u16 vp_High);
// The next non-empty BA slot from `vp_From` (wrapping at ba_indexMax, each wrap
// counted in *pp_Wraps); 0xFF when the list holds no frequency.
u8 l1s8_NextBaSlot(u8 vp_From, u8* pp_Wraps);
s16 l1s1_1IdleBcchDist();
u8 l1s1_4IdleSmscbSlotDist();
void l1s1_8SeqSetSleepTime();
void l1s1_12MeasPowerCampaign(u8 vp_N);
void l1s1_13LastMeasPowerCampaign(u8 vp_N);
void l1s1_14SynchMeasAgc();
void l1s1_15DspAllowDrx(u8 vp_Mode);
void l1s1_17PowerMeasOnBaList(u8 vp_N);
void l1s1_18LastPowerMeasOnBaList(u8 vp_N);
void l1s5_1TreatIdleMeasures(t_meas* pp_Meas);
// Serving level from the five samples and the count of new ones (510: none).
s16 l1s5_ServingLevel(const s16* pp_Samples, u8 vp_Count);
// Neighbour level from its five samples and the count of new ones (510: none).
s16 l1s5_NeighLevel(const s16* pp_Samples, u8 vp_Count);

// ---- Result decoding (DSP-result interrupt) ------------------------------------------------------
// Block decodes of the CCCH and BCCH: reads the result, serving-burst accounting,
// the BCCH-carrier level window and the serving gain.
void l1s10_2RxNbDecodeCcch();
// True for a decoded CCCH block that carries nothing for this handset (GSM 04.08 layout).
bool l1s10_5DetectEmptyPaging();
// Forwards a non-empty block to L1A (returns 0); an empty one is dropped (returns 1).
u8 l1s10_6FilterPaging();
void l1s10_7RxNbInfo();
void l1s10_8RxNbDecodeSacch();
void l1s10_9RxNbDecodeSdcch();
// End of a reporting period: the serving-cell averages and the neighbours' (compacted).
void l1s10_10ServCellMeas();
void l1s10_11NeighCellMeas();
// Level average of a sum over n samples (n > 0), rounding a remainder of -n or
// lower downward; that lowering is written back into the accumulator *pp_Sum.
s16 l1s10_Avg(s16* pp_Sum, u16 n);
// Level samples of an adaptive-multi-rate channel held until the traffic decode tells the frame type.
extern s16 v_l1s_tmp_rxlev_undefined;
// The first of the two frequency measurements of an estimate: found, and its offset (Hz).
typedef struct st_l1s_FreqOk {
  u8 ok;
  s16 foi;
} t_l1s_FreqOk;
extern t_l1s_FreqOk v_l1s_freqOK;
extern u8 v_l1s_tmp_nb_rxlev_undefined;

// ---- Control loops --------------------------------------------------------------------------------
// Frequency control: measured frequency-error sums (written by the result
// decoding) and the bookkeeping of the measured estimate.
typedef struct st_l1s_Afc {
  u16 FoiNb;
  s32 SumFoiRe, SumFoiIm;
  s32 DeltaFoi, NewFoi, OldFoi;  // ppb
  u16 DeltaFn;
  s32 NewFn, OldFn, LastFn;
  s32 PpmFoi, HzFoi;
  s16 FoiCorrection;  // last correction commanded, Hz
  s16 FoiSlope;
  u8 FoiMode;  // 0 idle family and packet access, 1 dedicated and transfer
  u8 FirstFoiComputation;
  u8 IntTarget;
  u8 ShortPeriodCount, ShortPeriodDuration;
  u8 NbCtrlCycles;
  u16 NbAfcCorr;
} t_l1s_Afc;
extern t_l1s_Afc s_l1s_Afc;
// Crystal drift predicted from the calibrated temperature curve.
typedef struct st_l1s_Xtal {
  s32 NewFoi, OldFoi, DeltaFoi;  // ppb
  s32 CurrentFoi, ResidualFoi;   // Hz
  u16 DeltaFn;
  s32 NewFn, OldFn;
  u32 StartFn;      // frame of the last reset; 0xFFFFFFFF once the loop runs
  s16 Temperature;  // tenths of a degree
  s16 FoiSlope;
  u8 IntTarget, IntPeriod, IntCount;
  u8 TempInfoAvailable, FirstFoiEstimation, DriftCompensation;
  u8 EstimationDone[2];
  u8 EstimationWrToggle, EstimationRdToggle;
} t_l1s_Xtal;
extern t_l1s_Xtal s_l1s_Xtal;
// What the last control cycle did (binary trace), 0x7FFF for nothing.
typedef struct st_l1s_AfcTrace {
  s16 DeltaF, FoiCorrection, XtalDeltaF, XtalFoiCor, ResidualFoi, Temperature;
  u8 EstimationDone[2], EstimationWrToggle, EstimationRdToggle;
} t_l1s_AfcTrace;
extern t_l1s_AfcTrace s_l1s_AfcTrace;
typedef struct st_l1s_AfcDisplay {
  s32 CumFoi;
  s16 DeltaF, AdjustFoi;  // DeltaF 30000: no value
  u16 NbAfcCorr;          // corrections made
} t_l1s_AfcDisplay;
extern t_l1s_AfcDisplay s_l1s_AfcDisplay;
extern t_dsp_CtrlAdjustFoi s_l1s_Foi;
typedef struct st_l1s_ToiTrace {
  s8 ToiCorrection;
  u8 NbToiP, NbToiN;
  s8 ToiGap;
} t_l1s_ToiTrace;
extern t_l1s_ToiTrace s_l1s_ToiTrace;
// Field-test statistics of the loops.
typedef struct st_l1s_Ftm {
  u16 RLTC_DBG;
  u8 TxPower_DBG;
  u16 NbRlt, NbDsc;
  u8 ChannelMode_DBG, ChannelType_DBG, SdcchCombined_DBG;  // the dedicated channel L1A set last
  u8 OrderedTa_DBG;                                        // the timing advance ordered last
  u16 TchFreq_DBG;                                         // carrier of the last traffic-channel burst
} t_l1s_Ftm;
extern t_l1s_Ftm s_l1s_Ftm;
extern u8 v_l1s_Nb_MonitoringB0, v_l1s_Nb_MonitoringB1;

void l1s6_1TaHandling();
void l1s6_2TxPwrHandling();
void l1s6_3ToiHandling();
void l1s6_19ToiHandlingSleepMode();
void l1s6_4FoiHandling();
void l1s6_13FoiReset(u8 vp_FoiMode);
void l1s6_23TempMeasOrder();
// The temperature reading, raw in hundred-thousandths of a degree.
void l1s6_24TempMeasResult(s32 vp_MeasuredTemp);
void l1s6_45XtalDriftEstimation();
u8 l1s6_46ComputeXtalIntPeriod(s16 vp_Slope);
s16 l1s6_47DacAfcCorrection(s16 vp_Foi, u8 vp_FreqBand);
s16 l1s6_48CapBankResolution(u8 vp_FreqBand);
u8 l1s6_49ComputeShortPeriodDuration();
// Radio link counter and downlink signalling counter (GSM 05.08), result interrupt.
void l1s6_6RlcHandling();
void l1s6_7DscHandling();
// ARFCN of the current frame: no hopping, cyclic and pseudo-random hopping (GSM 05.02).
u16 l1s6_8CalcNormal();
u16 l1s6_9CalcCycHop();
u16 l1s6_10CalcPermHop();
// Stored gain of a BA entry (-180: none) and its update (ignored outside the list).
s16 l1s6_11GetAgc(u16 vp_Arfcn);
void l1s6_12PutAgc(u16 vp_Arfcn, s16 vp_Agc);
void l1s6_14SetT123();
// Takes over a new serving cell's time, valid at exec_time of the current timing.
void l1s6_16SetNewScellTime(const t_exec_time& rp_Exec, const t_gsm_time& rp_Time);
void l1s6_15CalcExtPag(const t_paging_param* pp_Param);
u8 l1s6_22CalcBer2Rxqual(u16 vp_Ber, u8 vp_NbOfMeas);
void l1s6_26CheckGmskTxPowerRange(u8* pp_TxPower, u8 vp_FreqBand);
void l1s6_27ComputeNbMonitoring();
// RxQual from a bit-error sum over n blocks; 255 for counts with no mapping.
u8 l1s5_2BerToRxQual(u16 vp_Ber, u8 vp_Nb);
// Page mode (low two bits of the fourth octet of a decoded own paging block:
// 0 normal, 1 extended, 2 reorganisation, 3 same as before).
void l1s1_20SetNewPageMode();
