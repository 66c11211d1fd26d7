// Layer 1 synchronous part: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "dsp.h"
#include "l1a_mp.h"
#include "rtkgener.h"

extern u8 RachFlagCount;
// 1 once layer 1 reports the frequency stable (the sleep clock may then be calibrated).
extern u8 v_l1s_FoiStabilized;
void l1s58_9TdmaInterrupt();
// ARFCN of the current packet data channel (uplink transmissions).
u16 l1s8_20GprsTxFreq();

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

// ---- Global state of L1S ------------------------------------------------------------
// The frame interrupt owns it. The fields here are those the L1A-L1S interface
// (request queues, senders) reads and writes; the control loop and the
// sequencers add theirs.
typedef struct st_seq_global {
  s32 fn;  // full frame number 0 to 2,715,647
  u16 fn_mod42432;
  u16 t1;  // GSM 05.02 T1 (0 to 2047), T2 (0 to 25), T3 (0 to 50) of fn
  u8 t2;
  u8 t3;
  u8 mode;  // L1S mode
  // Timing and power found by the last frequency-correction or synchronisation
  // search; neigh_power 4095 = none pending.
  u16 neigh_fn;
  u16 neigh_qb;
  s16 neigh_power;
  // The neighbour orders in progress, taken from queues 1 and 2 (they stay in
  // the queue's buffer while L1S executes them).
  t_l1s_NcellOrder* ncell_msg;
  t_l1s_NcellOrder* high_prio_ncell_msg;
  u8 queue_idx[L1_NB_QUEUES];  // 1 = the queue's order is ready in this frame
  u8 QueueType;                // DSP result record being handled
  // Frequency-burst search: a burst found later than this (quarter bits) is
  // too late for the synchronisation-burst decode planned behind it.
  u16 FcbToiMax;
  // Expected result codes: 25 slots per queue (queue q owns ret[25q] to
  // ret[25q+24]), with the write and read position of each queue, and the
  // job's procedure identity beside each code (same layout).
  t_expect_code ret[L1S_EXPECT_QUEUES * L1S_EXPECT_SLOTS];
  t_expect_code* wret[L1S_EXPECT_QUEUES];
  t_expect_code* rret[L1S_EXPECT_QUEUES];
  u16 debug[L1S_EXPECT_QUEUES * L1S_EXPECT_SLOTS];
  u16* wdebug[L1S_EXPECT_QUEUES];
  u16* rdebug[L1S_EXPECT_QUEUES];
} t_seq_global;
extern t_seq_global s_l1s_Gl;

// Success and failure counters per channel, the latest burst statistics and
// the handling time of the DSP-result interrupt (frame-timer steps).
typedef struct st_l1s_Dbg {
  u32 Fch_OK, Fch_KO, Freq_OK, Freq_KO, Sch_OK, Sch_KO, Ccch_OK, Ccch_KO, BcchS_OK, BcchS_KO, FullCcch_OK, FullCcch_KO,
      FullBcchS_OK, FullBcchS_KO, BcchN_OK, BcchN_KO, Smscb_OK, Smscb_KO, Facch_OK, Facch_KO, Tch_OK, Tch_KO;
  s16 Toi, Foi, Foi_Im, Foi_Re, Serv_Foi, Serv_Foi_Im, Serv_Foi_Re, MeasuredPower;
  u16 Snr;
  u16 DSP_Result_L1_Entry, DSP_Result_L1_Exit, DSP_Result_L1_Length, DSP_Result_L1_MaxLength, Dbg4;
} t_l1s_Dbg;
extern t_l1s_Dbg s_l1s_Dbg;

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
// Result handlers of the packet modes: idle and access codes; transfer codes;
// codes of 272 and above. Each passes the code to its hook (none: the result
// is consumed).
void l1s17_0HandleResults(u16 code);
void l1s67_1HandleResults(u16 code);
void l1s17_3HandleResults(u16 code);
// The GSM rows handled by the result decoding and the idle, access and
// dedicated sequencers: called after the row's mode check with the code (GSM
// codes 1 to 87 other than those handled here) or the ignored code (184 to
// 271); passes it to its hook (none: the result is consumed).
void l1s60_4GsmResultRow(u16 code);
typedef void (*t_l1s_ResultHook)(u16 code);
extern t_l1s_ResultHook p_l1s_GprsIdleResultHook;      // l1s17_0HandleResults
extern t_l1s_ResultHook p_l1s_GprsTransferResultHook;  // l1s67_1HandleResults
extern t_l1s_ResultHook p_l1s_GprsOtherResultHook;     // l1s17_3HandleResults
extern t_l1s_ResultHook p_l1s_GsmRowResultHook;        // l1s60_4GsmResultRow

// Control-loop entries the interface hands values to: the temperature reading
// (raw, hundred-thousandths of a degree) and a neighbour's gain found by a
// frequency-correction or synchronisation search (kept when the ARFCN is in the BA list).
void l1s6_24TempMeasResult(s32 vp_MeasuredTemp);
void l1s6_12PutAgc(u16 vp_Arfcn, s16 vp_Agc);

// The frame time record L1S hands to the DSP driver (t3, fn / 51, fn_mod42432).
extern t_dsp_Time s_l1s_CtxTime;
