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
void l1s60_0HandleResults(u8 vp_Queue);
// ARFCN of the current packet data channel (uplink transmissions).
u16 l1s8_20GprsTxFreq();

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
} t_seq_global;
extern t_seq_global s_l1s_Gl;

// Control-loop entries the interface hands values to: the temperature reading
// (raw, hundred-thousandths of a degree) and a neighbour's gain found by a
// frequency-correction or synchronisation search (kept when the ARFCN is in the BA list).
void l1s6_24TempMeasResult(s32 vp_MeasuredTemp);
void l1s6_12PutAgc(u16 vp_Arfcn, s16 vp_Agc);

// The frame time record L1S hands to the DSP driver (t3, fn / 51, fn_mod42432).
extern t_dsp_Time s_l1s_CtxTime;
