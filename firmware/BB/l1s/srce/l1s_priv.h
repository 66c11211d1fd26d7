// L1S internals shared by its sources.
#pragma once

#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s_int.h"

inline constexpr u32 L1S_FN_MOD = 42432;        // frame numbers travel modulo 42,432
inline constexpr u32 L1S_HYPERFRAME = 2715648;  // 2048 x 26 x 51 frames

// The orders at the head of the mode queue (FIFO 0) and of the pre-emptive neighbour queue (FIFO 2).
t_l1s_Header* l1s_ModeQueueMsg();
t_l1s_Header* l1s_HighPrioQueueMsg();
// A pre-emptive power request taken in packet idle on the 52-multiframe.
void l1s_TakePackPowerReq(t_l1s_Header* pp_Req);
// Fields of a pre-emptive neighbour BCCH request.
u8 l1s_PackRxBcchExt(const t_l1s_Header* pp_Req);
void l1s_PackRxBcchTarget(const t_l1s_Header* pp_Req, u8* pp_Tsc, s16* pp_Agc, u16* pp_Arfcn);

// Serving-burst accounting of a block-decode result (frequency and time-offset sums, statistics).
void l1s10_ServingDecode(const t_dsp_Rx_NB_Decode& r);
// A serving burst of the BCCH carrier in idle: its information result
// accounted as the block decodes are, its level into the BCCH-carrier window.
void l1s10_BcchCarrierBurst(const t_dsp_Rx_NB_Info& r);
void l1s10_BcchCarrierSample(s16 vp_Power, s16 vp_Foi);
// The frequency offset of the first three bursts after a wake-up, kept for the debug record.
void l1s10_WakeUpFoi(s16 vp_Foi);

// The CBCH schedule and hopping list of a read order taken into the idle state (the CBCH's training
// sequence and slot set); a refused order raises vp_Refused or vp_EndSlot and gives false.
bool l1s1_CbchScheduleTake(const t_CBCH_read_req* pp_Req, u32 vp_Refused, u32 vp_EndSlot);

// A neighbour frequency-burst search of the idle sequencers (GSM idle and packet idle), each with its own result
// codes: the plain search, and with the synchronisation burst decoded at once its frequency and its
// synchronisation burst.
struct t_l1s_FchCodes {
  u8 search;
  u8 immediate_fch;
  u8 immediate_sch;
};
// The search window of the pending order's carrier opened from quarter bit vp_Start (its gain, or the
// carrier's stored one when the order has none); with vp_Immediate a new search's time-offset bound.
void l1s1_OpenNeighbourFch(s16 vp_Start, bool vp_Immediate);
// The window opened from the middle of the frame with the sequencer's codes, kept open for the order's
// repetitions (next action 51).
void l1s1_StartNeighbourFch(bool vp_Immediate, const t_l1s_FchCodes& vp_Codes);
// One more frame of the open window; false once its frames are used up (the window is then to be closed).
bool l1s1_ContinueNeighbourFch();
// The window closed: the search's time-offset bound taken from the frames it ran, the sequencer kept awake
// three frames.
void l1s1_CloseNeighbourFch(s16* pp_AwakeCounter);

// The running neighbour FCH search stopped in an idle frame (its window moved past the frame) and its
// order taken off queue 1.
void l1s4_StopNeighbourFch();

// The power windows of a packet-idle paging frame (51- and 52-multiframe sequencers and the CCCH access):
// from quarter bit 1144, 708 apart, on the BA list from `ba_index` (none while the list is empty), each
// coded vp_BaCode, +1 when the list wraps after its carrier, +2 for the frame's last window with vp_Last;
// with extended measurements the last window measures the extended list, coded vp_ExtCode (+1 with vp_Last).
void l1s11_BaWindows(u8 vp_N, bool vp_Last, u32 vp_BaCode, u32 vp_ExtCode);

// One step (67 to 70) of a high-priority neighbour's BCCH block; true once the read is to be ended.
bool l1s11_HighPrioBcchStep(u8 vp_Step, u8* pp_Burst, u8* pp_Action, u8* pp_ExtBcch);

// The carrier and gain of the neighbour order in progress (FCH, SCH and
// frequency-estimation requests share the layout).
t_agc_arfcn& l1s1_OrderGain();

// The neighbour window of an AGC acquisition on vp_Arfcn: from quarter bit 0 at the first search gain
// (kept as the acquisition's current gain too).
void l1s1_AgcSearchWindow(u16 vp_Arfcn);

// The measurements of an AGC acquisition in the neighbour window: vp_N windows vp_Step quarter bits apart,
// each coded vp_Code, the gain raised by 48 from one to the next.
void l1s1_AgcWindows(u8 vp_N, s16 vp_Step, u32 vp_Code);

// The prepared power-campaign confirmation sent to L1A (its measurements stored):
// stamped with the current frame, handed over and no longer held.
void l1s1_SendPowerCnf();
// One power-campaign sample: the DSP's power result read (its correction applied), its level
// (quarter dB / 4) stored at `vp_At` in the prepared confirmation, never past its room, and
// `vp_At` moved on unless it is the last sample.
void l1s1_StorePowerSample(t_dsp_PwResult& vp_Power, void*& vp_At, bool vp_Last);

// The slot actions of one frame, run in position order (equal positions in the order given), so
// that the DSP receives the frame's commands chronologically.
class L1sChrono {
 public:
  void Add(u8 vp_Pos, void (*pf_Act)()) {
    if (vp_Pos > 7 || pf_Act == nullptr || n_ >= kMax) return;
    u8 i = n_++;
    while (i > 0 && pos_[i - 1] > vp_Pos) {
      pos_[i] = pos_[i - 1];
      act_[i] = act_[i - 1];
      --i;
    }
    pos_[i] = vp_Pos;
    act_[i] = pf_Act;
  }
  void Run() const {
    for (u8 i = 0; i < n_; ++i) act_[i]();
  }

 private:
  static constexpr u8 kMax = 8;
  u8 n_ = 0;
  u8 pos_[kMax]{};
  void (*act_[kMax])() = {};
};
