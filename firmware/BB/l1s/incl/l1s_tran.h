// Packet transfer mode of the frame part: the per-block plan of the PDCH
// timeslots (receptions, uplink transmissions by USF, by fixed bitmap or as a
// single block, polling answers), the uplink power per slot (GSM 05.08
// open-loop control), and the result bookkeeping of the transfer's DSP jobs.
//
// The slot line: a receive timeslot TS has position TS - first_slot, a
// transmit timeslot TS position TS - first_slot + 3 (uplink timeslot n lies
// three timeslots after downlink timeslot n). Every position carries a usage
// code (L1S_TS_*) rebuilt at each block start.
#pragma once

#include "basictypes.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s_pdch.h"

// ---- Slot-usage codes -----------------------------------------------------------------------------
inline constexpr u8 L1S_TS_BCCH = 0;        // BCCH block read (serving or neighbour)
inline constexpr u8 L1S_TS_PBCCH = 1;       // PBCCH block read
inline constexpr u8 L1S_TS_POLL = 3;        // polling answer
inline constexpr u8 L1S_TS_FIXED = 4;       // fixed allocation (also a single block)
inline constexpr u8 L1S_TS_CTRL = 5;        // RLC/MAC control block
inline constexpr u8 L1S_TS_DYNAMIC = 6;     // dynamic allocation
inline constexpr u8 L1S_TS_PACCH = 7;       // downlink control timeslot of a fixed allocation
inline constexpr u8 L1S_TS_DL_TBF = 8;      // downlink TBF
inline constexpr u8 L1S_TS_USF = 9;         // USF monitoring
inline constexpr u8 L1S_TS_MAND_MEAS = 10;  // mandatory measurement slot
inline constexpr u8 L1S_TS_FREE = 12;

// Application trace code of each received downlink block (frame number low, high, slot, BFI,
// the block's first three octets).
inline constexpr u8 L1S_TRACE_RX_BLOCK = 0x0C;
// Transmit words of the allocation command.
inline constexpr u16 L1S_TX_NONE = 0x0000, L1S_TX_NB = 0x0400, L1S_TX_NB_DYN = 0x0B00, L1S_TX_NB_TEST = 0x0A00,
                     L1S_TX_AB8 = 0x8400, L1S_TX_AB11 = 0xC400, L1S_TX_USF_ONLY = 0x0800;

// Causes of MP_pack_tx_PDCH_rej from the transfer sequencer.
inline constexpr u8 L1S_TREJ_POLL_SLOT = 1, L1S_TREJ_NO_TA = 3, L1S_TREJ_NEXT_TO_BCCH = 4, L1S_TREJ_COUNTDOWN = 6;
inline constexpr u8 L1S_TREJ_START_PASSED = 2;

// Result codes of the transfer jobs.
inline constexpr u16 L1S_RES_ALLOC_FIXED = 150, L1S_RES_ALLOC_DYN = 170, L1S_RES_RX_NEXT_CN = 151,
                     L1S_RES_RX_NEXT_C0 = 152, L1S_RES_RX_BLOCK = 153, L1S_RES_TX0 = 154, L1S_RES_RX_SUMMARY = 161,
                     L1S_RES_RX_FIRST_CN = 162, L1S_RES_RX_FIRST_C0 = 163;

inline constexpr u8 L1S_MAX_RX_SLOTS = 4;  // receive buffers per block descriptor
inline constexpr s16 L1S_T3180_BLOCKS = 250;

// ---- Transfer state --------------------------------------------------------------------------------
typedef struct st_tran_tbf_mode {
  u8 downlink_action, uplink_action, mac_mode;
} t_tran_tbf_mode;
typedef struct st_tran_ts_alloc {
  u8 tfi;
  u8 ts;  // bit 7 = timeslot 0
} t_tran_ts_alloc;
typedef struct st_ul_fixed_alloc {
  u8 dl_control_timeslot;
  u8 ul_blockperiod;
  u8 ul_allocation_bitmap_length;
  u8 a[16];
} t_ul_fixed_alloc;
typedef struct st_ul_dynamic_alloc {
  u8 usf_ts[8];
  u8 uplink_granularity;
} t_ul_dynamic_alloc;
typedef struct st_fixed_alloc_var {
  u16 remaining_alloc;
  u8 mask, bitmap_index;
  u8 pre_ts_override, ts_override;
  u8 rep_flag, rep_start_flag, ul_tbf_switch_on;
  u16 fn_rep_start, fn_rep_stop;
  u16 passed_frames_cntr;
  u16 last_alloc_fn, first_alloc_fn;
  u16 alloc_length;
  u8 alloc_boundary_cntr;
} t_fixed_alloc_var;
typedef struct st_dyn_alloc_var {
  u8 blocks_granted;
  u8 ts_first_usf_match;
  u8 rx_to_skip, skipped_rx;
  u8 dma_to_skip[2];
  u16 tx_dma_proc_id;
} t_dyn_alloc_var;
typedef struct st_polling_attribute {
  t_pack_tx_PDCH_req pol_msg;
  u8 polling_queue_id;
  u8 polling_ts;  // position, 255: none
} t_polling_attribute;
// One uplink block ready for the DSP: block sequence number, coding scheme,
// then the RLC/MAC block, as many octets as its coding scheme carries (a control
// block 23; a data block stays in its queue: p_data points at the record).
typedef struct st_tx_block {
  u16 bsn;
  u8 cs;
  u8 data[L1_PDTCH_BLOCK_OCTETS];
  const void* p_data;
} t_tx_block;

// A received block kept for the loop-back of GPRS test mode, laid out as an uplink
// block for the DSP (the number 0xFF00 marks it as no RLC data block of this handset).
typedef struct st_tbf_loop {
  u16 dummy_bsn;
  u8 cs;
  u8 data[23];
} t_tbf_loop;
inline constexpr u16 L1S_LOOP_BSN = 0xFF00;

// Everything of transfer mode beyond what t_tran_local of l1s.h already held.
typedef struct st_tran_plan {
  u8 fn_mod416_div26;
  u8 burst_number;
  t_tran_tbf_mode tbf_mode;
  t_tran_ts_alloc dl_ts_alloc, ul_ts_alloc;
  t_ul_fixed_alloc ul_fixed_alloc;
  t_ul_dynamic_alloc ul_dynamic_alloc;
  u8 gamma_ts[8];
  u8 alpha, pmax, access_burst_type, tsc, bsic;
  u8 pdtch_freq_band;
  u16 starting_time;
  u8 tfi;
  u8 last_dl_TBF_queue;
  u8 dl_ack_nack_cntr;
  s16 t3180;
  u16 exp_code_upd_alloc;  // 150 fixed / no uplink, 170 dynamic
  t_fixed_alloc_var fixed_alloc_var;
  t_dyn_alloc_var dyn_alloc_var;
  t_tx_pdch_cnf tx_pdch_cnf[3];
  u8 PwrInd_old[8];
  u8 TS_nb_old;
  u8 nbr_scell_meas;
  u8 meas_possible_in_frame;
  u16 meas_start;
  s16 cn_multi_agc[8];
  s16 cr_agc;
  // The block plan.
  u8 nbr_tx_ts, nbr_rx_ts;
  u8 low_tx, high_tx, low_rx, high_rx;
  u8 basis_low_tx, basis_high_tx, basis_mand_meas_ts;
  u8 polling_cntr;
  u8 pbcch_ts, bcch_low_ts, bcch_high_ts, sch_ts;
  u8 ts_usage[16];
  u8 basis_rx[8];
  u8 rx_ts_granted[2], tx_ts_granted;
  u8 rx_dsp_events[2];
  u8 widx, ridx;
  // Per receive descriptor the take number of the block whose results are still due (0: none),
  // and the last take number given: an ignored result gives back its own block's buffers only.
  u8 rx_due[2];
  u8 rx_take;
  // Per receive descriptor the receptions of that block the DSP did not perform (their block
  // results never come), kept from its take on: a later plan's allocation answer leaves it.
  u8 rx_due_skip[2];
  u8 RetRxBitField[2][8];
  t_polling_attribute poll_att[2];
  t_tx_block tx_ptr[8];
  u16 rx_fn[2];
  u8 rx_first_slot[2];
  u8 rx_length[2];   // blocks of each receive descriptor
  u8 tfi_bfi[2][4];  // per received slot: the DSP's bad-frame flag
  u8 ts_available;
  u8 a_l1s_data[4];  // per performed transmit slot: 1 data or control block, 0 polling answer
  u8 idx_rx_slot;    // next receive position a burst result belongs to
  u8 bl_var_done;    // the block variance was computed in this block
  u8 cn_agc_idx;     // next cn_multi_agc entry
  // PTCCH and idle-frame activity.
  u8 PTCCHD_active, PTCCHU_active;  // a PTCCH/D reading, a PTCCH/U burst planned in this frame
  u8 ncell_SCH_pre_idle;            // the neighbour SCH was taken before the idle frame
  u8 dummy_ts, insert_dummy_flag;   // dummy pattern of the idle frame
  // Test mode 1: the blocks of receive descriptor d, slot n, at 4d + n (sent back in their order).
  t_tbf_loop tbf_loop[8];
} t_tran_plan;

// ---- Globals -----------------------------------------------------------------------------------
extern void (*pf_transfer_ul)();
extern t_dsp_UpdateAllocation s_l1s_Update;
extern t_dsp_RxGPRSParam s_l1s_RxGprs;
extern t_dsp_TxGPRSParam s_l1s_OutGprs;
extern t_dsp_StartPacketTransfer s_l1s_StartPdtch;
extern t_dsp_CtrlSetPower s_l1s_TxPower;
extern t_dsp_RxParam s_l1s_RxPtcch;
extern const u8 a_l1s_TsBitmap[8];
extern const u32 alpha_table[11];

// ---- Functions -------------------------------------------------------------------------------------
u8 l1s15_11CalcTs(u16 vp_Qb);
void l1s15_13ComputeMultislotRxTx(u8 vp_FirstSlot);
void l1s15_14CalcReducedAgc();
u8 l1s15_38PmaxToHalfdBm();
u8 l1s15_39CnToLevel(s16 vp_Dbm);
void l1s65_18TxPowerCoefficients();
// Fixed allocation start (entry and reconfiguration): bitmap position and the bits already due.
void l1s15_FixedAllocStart();
// Blocks elapsed in e frames of the 52-multiframe (48 per 208, ..., 3 per 13, then per 4).
u16 l1s15_BlocksElapsed(u16 vp_Frames);
// Block start steps.
void l1s65_9PollingSeq();
void l1s15_19SchedulePollingQueue(u8 vp_Queue, t_pack_tx_PDCH_req* pp_Msg);
void l1s15_43SelectPollingQueue(u8 vp_Queue, u8 vp_Position, t_pack_tx_PDCH_req* pp_Msg);
void l1s15_42SendPollingQueue();
void l1s15_16PurgeTxTimeslots();
void l1s65_6UpdateDspAllocation();
void l1s15_40SelectQueueForTbf(u8 vp_Position);
void l1s15_1FixedBlockSeq();
void l1s15_2FixedBlockPeriodSeq();
void l1s15_3FixedBlockCtrl();
void l1s15_4FixedBlockPeriodCtrl();
void l1s15_5DynamicSeq();
void l1s65_BlockStart();
// Last burst of a block: the receive buffers of the block (pool 20, at most four), on a
// descriptor no earlier block's results are due on; with none free the block is received
// without buffers (the DSP writes nothing, nothing is delivered).
void l1s65_TakeRxBuffers();
// Transfer results.
u8 l1s15_12TfiFilter(u8 vp_Slot);
void l1s69_4SendMpPackRxPDCHInd();
// Neighbour BCCH reading in transfer: the countdown of every frame and the slots it takes.
inline constexpr u8 L1S_BCCH_NONE = 0, L1S_BCCH_DELAY = 3;  // with L1S_BCCH_DUE, L1S_BCCH_ACT of l1s.h
void l1s65_BcchCountdown();
void l1s15_26SetPbcchBcchAttributes();
extern t_dsp_RxParam s_l1s_RxSignal;
// Burst and block bookkeeping of the result handling.
void l1s17_13FoiToiHandling(const t_dsp_Rx_NB_Info& r);
void l1s17_14DecodeFoiToiHandling(const t_dsp_Rx_NB_Decode& r);
// The gain of a PDCH burst's carrier (vp_C0: the BCCH carrier's, else the cell's PDCH gain) after its level.
void l1s15_AdjustPdchAgc(bool vp_C0, s16 vp_Power);
// A decoded PDCH block read from the DSP, its frequency and time offsets and its carrier's gain taken.
t_dsp_Rx_NB_Decode l1s15_ReadPdchBlock(bool vp_C0);
void l1s66_8AddPowerLevelForBlVar(s16 vp_Level, u8 vp_NotC0, u8 vp_Slot);
void l1s66_9CalculateBlVar(u8 vp_Slot);
// The ignored FCH search result of the 51-multiframe packet modes (code 116 + 183).
void l1s17_IgnoredFch116();
// Gives back every receive buffer of both descriptors (a second call is harmless).
void l1s15_FreeRxBuffers();
// Gives back the buffers of the block an ignored block or summary result belongs to (the oldest
// whose results are due), and with the summary ends that block's due results.
void l1s15_IgnoredRxResult(bool vp_Summary);
// The descriptor of the oldest block whose results are due (255: none).
u8 l1s15_OldestDueRx();

// ---- PTCCH, idle-frame and measurement activity -------------------------------------------------------
// Result codes of the measurement and neighbour jobs of transfer.
inline constexpr u16 L1S_RES_BA_MEAS = 157, L1S_RES_SERV_MEAS = 159, L1S_RES_BA_MEAS_LAST = 160,
                     L1S_RES_NCELL_SCH = 168, L1S_RES_NCELL_FCH = 169, L1S_RES_INTERF = 171, L1S_RES_PBCCH_C0 = 172,
                     L1S_RES_PBCCH_C0_LAST = 173, L1S_RES_PBCCH_CN = 174, L1S_RES_PBCCH_CN_LAST = 175;
inline constexpr u8 L1S_PBCCH_COUNTING = 5, L1S_PBCCH_READING = 6, L1S_PBCCH_READ = 7, L1S_PBCCH_IDLE = 254;
extern t_dsp_RxParam s_l1s_RxPower;
// Serving PBCCH countdown (second step of every frame).
void l1s65_PbcchCountdown();
// A PTCCH job may use position s (no BCCH or PBCCH reading beside it).
bool l1s15_37ActionOn(u8 vp_Pos);
// Slot actions of the PTCCH and idle frames.
void l1s15_20RxBcch();
void l1s15_27RxPbcch();
void l1s15_34RxSch();
void l1s15_35RxPtcch();
void l1s15_36TxPtcch();
void l1s15_46DummyPattern();
void l1s15_33ChronologicalHWLCallsPtcch();
void l1s15_32ChronologicalHWLCallsIdle();
// Neighbour FCH/SCH requests of queue 1 around the idle frame.
void l1s15_22NcellQueuePreIdleFrame();
void l1s15_31NcellQueuePreIdleHWLCalls();
void l1s15_23NcellQueueIdleFrame();
// Measurement jobs: the interference of the PDCH, the power of the BA list or the serving carrier.
void l1s15_24IntMeas();
void l1s65_15PowerMeasOnBaList();
// The PTCCH frame (t2 = 12) and the idle frame (t2 = 25).
void l1s65_PtcchFrame();
void l1s65_IdleFrame();
// Data blocks sent and not yet confirmed go to the RLC.
void l1s65_ConfirmTransmitted();
// Measurement state at the entry: NC counter, neighbour averaging from a GSM mode, the PBCCH reading.
void l1s15_MeasEntry(bool vp_FromTransfer);
// Results of the measurement, neighbour and PBCCH jobs of transfer (157 to 175); ignored 340 and 343.
void l1s67_MeasResult(u16 vp_Code);
void l1s67_IgnoredMeasResult(u16 vp_Code);
// A neighbour FCH/SCH prepared for the idle frame (the last transmit slots of frame 24 may give way).
bool l1s65_NcellPreparedForIdle();

// ---- GPRS test mode -----------------------------------------------------------------------------------
// The dynamic sequencer of test mode (0x0A00 in test mode 2) and its block choice.
void l1s15_45SelectQueueForTbfTest(u8 vp_Position);
// Shared with the block choice of normal transfer.
bool l1s15_CanTransmit(u8 vp_Position);
// A queue-6 data block into the transmit block: number and coding scheme from the record, the
// octets from the producer's whole block (t_pdtch_block) when the record names one.
void l1s15_TakeDataBlock(t_tx_block& sp_Block, const t_pack_tx_PDCH_req* pp_Msg);
void l1s15_SendControl(u8 vp_Position, t_pack_tx_PDCH_req* pp_Msg);
void l1s15_SendDummy(u8 vp_Position);
// The TBF data queue per uplink position in test mode: the block queued for the position's
// timeslot (not advancing the queue), and its release once sent.
t_pack_tx_PDCH_req* l1s19_17ReadTbfDataQueueForTest(u8 vp_Position);
void l1s19_19HandleDataQueueForTest(u8 vp_Position);
inline constexpr u32 L1S_ERR_TEST_NO_BLOCK = 0x13131300;

// Defence codes.
inline constexpr u32 L1S_ERR_TRAN_RX_SLOTS = 0x13410F01;    // a plan receiving on more than four slots
inline constexpr u32 L1S_ERR_TRAN_POOL_EMPTY = 0x13410F02;  // no pool-20 buffer: that slot is not received
// Both descriptors still wait for results at a block's take: that block is not received.
inline constexpr u32 L1S_ERR_TRAN_RX_BUSY = 0x13410F03;
inline constexpr u32 L1S_ERR_TRAN_QUEUE4 = 0x130F0000, L1S_ERR_TRAN_QUEUE3 = 0x130F0001,
                     L1S_ERR_TRAN_NO_SINGLE_BLOCK = 0x130F0003;
inline constexpr u32 L1S_ERR_TRAN_CODE = 0x13430102;
inline constexpr u32 L1S_ERR_TRAN_BCCH_STATE = 0x13410A00;
inline constexpr u32 L1S_ERR_TRAN_PBCCH_ACTION = 0x13410A01;
inline constexpr u32 L1S_ERR_TRAN_BA_INDEX = 0x13430101;
