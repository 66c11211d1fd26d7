// The layer-1 task L1A (process 0, task 1): its state, the acceptance checks,
// the dispatch of the primitives, the request ring, the held requests and the
// senders towards RR, LAPDm, the MAC and the environment manager.
#pragma once

#include "basictypes.h"
#include "l1if.h"

#include "l1a_mp.h"
#include "l1a_prim.h"
#include "rtkgener.h"

// ---- Task state ------------------------------------------------------------------------------
extern u8 v_l1a_OldMode;       // mode before the last mode change
extern u8 v_l1a_PreviousMode;  // family the sequencer control last ran in: 0 GSM, 1 GPRS
extern u16 v_l1a_LastRRMsg;    // last primitive handled that did not come from L1S
inline constexpr u8 L1A_RING_SIZE = 10;
extern Msg_t* pl_l1a_SavedMsg[L1A_RING_SIZE];  // requests parked while a confirmation is awaited
extern u8 vl_l1a_ReadRRMIdx, vl_l1a_WriteRRMIdx;
extern Msg_t* p_l1a_FreqRedef;  // PH_MOD_ALLOC_REQ held on timer 1
extern Msg_t* p_l1a_HoMsg;      // PH_DEDICATED_REQ held on timer 2
extern bool v_l1a_HoStartTimeExpired;
extern Msg_t* p_l1a_PhPowerReq;  // the power request being carried out
extern Msg_t* p_l1a_RRMessage;   // the request to resume after the null confirmation
// v_l1a_CsCallPending: l1if.h.
extern u8 v_l1a_NbPowerReq, v_l1a_FirstSynchronisation, v_l1a_FreqRedefAndReestab, v_l1a_SecondChanDesc;
extern u16 v_l1a_QbOffset;

typedef struct st_l1a_TimerCtx {
  u8 State;
  u8 Event;  // 1 once the timer released the held request
  Msg_t* p_In;
} t_l1a_TimerCtx;
typedef struct st_l1a_TimerListCtx {
  t_l1a_TimerCtx PackIdle52, PackTransfer, PackDlSingleBlock, PackUlSingleBlock, PackRepeatAlloc;
} t_l1a_TimerListCtx;
extern t_l1a_TimerListCtx s_l1a_TimerListCtx;

typedef struct st_l1a_Dbg {
  u8 LastEvent;
  u8 EventCounter;  // 0 to 9
  u8 RxLev;
  u8 RxQual;
} t_l1a_Dbg;
extern t_l1a_Dbg s_l1a_Dbg;

// The test cell of a test-tool start (L1C_INIT_TAT_REQ), answered at the next power request.
typedef struct st_l1a_FastPwrReq {
  u16 v_CellArfcn;  // 0 = none kept
  s8 v_CellPower;   // dBm, -1 unknown
} t_l1a_FastPwrReq;
extern t_l1a_FastPwrReq s_l1a_FastPwrReq;

// Timers of task 1: the identity is the timer number (L1A is process 0, instance 0).
inline constexpr u8 L1A_TIMER_FREQ_REDEF = 1, L1A_TIMER_HO = 2, L1A_TIMER_PACK_IDLE52 = 3, L1A_TIMER_PACK_TRANSFER = 4,
                    L1A_TIMER_PACK_DL_SINGLE = 5, L1A_TIMER_PACK_UL_SINGLE = 6;

// ---- The task ------------------------------------------------------------------------------------
// Acceptance of a primitive in the current mode. A request of RR, the MAC or the
// environment manager that the mode cannot take, or whose air values are
// unusable, is refused with a non-blocking report (and answered Crt 1 where the
// primitive has an answer); a result of L1S that the mode cannot take is a
// blocking error. Returns whether the message may be handled.
bool l1a0_0CheckMsg(Msg_t* pp_Msg);
bool l1a7_0CheckGPRSMsg(Msg_t* pp_Msg);
void l1a0_1Protocol(Msg_t* pp_Msg);
void l1a7_1Protocol(Msg_t* pp_Msg);
// 1 when the message was consumed outside the normal path (L1C_INIT_TAT_REQ, the ADC answer).
u8 l1a0_3HandleSpecialMsg(Msg_t* pp_Msg);
void l1a0_4StopTimers();
void l1a0_5StopHoTimer();
void l1a7_2StopPackIdle52Timer();
void l1a7_3StopPackTransferTimer();
void l1a7_4StopPackDlSingleBlockTimer();
void l1a7_5StopPackUlSingleBlockTimer();
// Holds a request whose starting time is d frames ahead on the given timer: a
// link on the message and ceil((d - 10) / 2) ticks, so that it comes back
// through the ring 9 or 10 frames before its starting time. The caller stores
// the message in the timer's slot.
void l1a0_6HoldRequest(u8 vp_Timer, Msg_t* pp_Msg, u16 vp_Delay);
// Ticks a hold of d frames lasts.
inline constexpr u32 l1a0_HoldTicks(u16 vp_Delay) { return vp_Delay > 10 ? (vp_Delay - 10u + 1u) / 2u : 0u; }

// Senders (transmitter 0). The message is given up.
void l1a2_19SendRRMsg(Msg_t* pp_Msg, t_OperationType vp_Op);
void l1a2_21SendL2Msg(Msg_t* pp_Msg, t_OperationType vp_Op);
void l1a9_43SendMACMsg(Msg_t* pp_Msg, t_OperationType vp_Op);
// LAPDm's instance hook until LAPDm installs its own: a blocking error, 255.
u8 l1a2_37NullInit(Ph_DataInd_t* pp_DataInd);
// A 12-byte answer with its Crt; the caller sends it.
Msg_t* l1a2_41BuildCnfMsg(u8 vp_Crt);
// The answer to PH_POWER_REQ while a test cell of a test-tool start is kept.
void l1a1_28ProdFastPowerReq();

// ---- Handlers of the GSM and GPRS primitives and the sequencer control -------------------------------
// (cell management, power campaign, scheduling, idle and dedicated handlers,
// GPRS handlers). Until each is built its entry consumes the message; the null
// request posts the null-mode order so that the mode queue runs.
void l1a1_0InitReq();
void l1a1_1IdleReq(Msg_t* pp_Msg);
void l1a1_2MultiCtxReq(Msg_t* pp_Msg);
void l1a1_3SmscbReadReq(Msg_t* pp_Msg);
void l1a1_4SmscbSkipReq(Msg_t* pp_Msg);
void l1a1_5SmscbStopReq(Msg_t* pp_Msg);
void l1a1_6FullCcchReq(Msg_t* pp_Msg);
void l1a1_7StopRachReq(Msg_t* pp_Msg);
void l1a1_8DedicatedReq(Msg_t* pp_Msg);
void l1a1_9ReestabReq(Msg_t* pp_Msg);
void l1a1_10HoEndReq(Msg_t* pp_Msg);
void l1a1_11ModChannelReq(Msg_t* pp_Msg);
void l1a1_12ModAllocReq(Msg_t* pp_Msg);
void l1a1_13CipheringReq(Msg_t* pp_Msg);
void l1a1_14ModSysinfoReq(Msg_t* pp_Msg);
void l1a1_15TestModeReq(Msg_t* pp_Msg);
void l1a1_16SysDecodeReq(Msg_t* pp_Msg);
void l1a1_18Aloha51Ind(Msg_t* pp_Msg);
void l1a1_19ModeTchCnf(Msg_t* pp_Msg);
void l1a1_20IdleMeasInd(Msg_t* pp_Msg);
void l1a1_21CcchInd(Msg_t* pp_Msg);
void l1a1_22RxSacchInd(Msg_t* pp_Msg);
void l1a1_23RxCbchInd(Msg_t* pp_Msg);
// PH_PAGE_MODE_IND with the main context's PagingMode (the dispatch stored the new one).
void l1a1_27PagingModeInd();
void l1a1_31ChangeModeCnf();
// Posts MP_mode_idle_req built from the main context and the main cell: the
// execution time, the serving cell's GSM time, the gain and whether the
// system information is decoded at once; keeps the quarter bit in v_l1a_QbOffset.
void l1a1_24CreateModeIdleReq(t_exec_time vp_Exec, t_gsm_time vp_Gsm, s16 vp_Agc, u8 vp_DecodeNow);
// Copies a mobile allocation given as an ARFCN list (count, list, band) to
// `pp_Dest` and sets the out count. The band must be one of 1, 2, 4, 8, 16 and
// the count 1 to 64: otherwise a blocking error and nothing is copied (the
// acceptance check refuses such values from the air before).
void l1a2_12DecodeMobAlloc(u8 vp_Count, const u16* pp_List, u8 vp_Band, u16* pp_Dest, u8* pp_OutCount);
// Releases the LLC task when it waits on its semaphore (64).
void l1a9_44ProduceLLCSem();
// CBCH slots of a 51-multiframe cycle of eight (GSM 05.02): numbered 1 to 49 in PH_SMSCB_READ_REQ.
inline constexpr u8 L1A_SMSCB_SLOTS = 49;
inline constexpr u32 L1A_ERR_IDLE_UNKNOWN_CELL = 0x1B010100;  // new serving cell not synchronised
inline constexpr u32 L1A_ERR_CBCH_SLOT = 0x1B010300;          // CBCH slot number 0 or above 49
inline constexpr u32 L1A_ERR_CBCH_SLOT_COUNT = 0x1B010301;    // NbSmscbSlot 50 to 254
inline constexpr u32 L1A_ERR_CBCH_NO_CONTEXT = 0x1B010302;
inline constexpr u32 L1A_ERR_CBCH_CHANNEL = 0x1B010303;  // subchannel or timeslot beyond its channel
inline constexpr u32 L1A_ERR_ACCESS_NO_CONTEXT = 0x1B010600;
inline constexpr u32 L1A_ERR_IDLE_NO_CONTEXT = 0x1B011800;
// Whether the CBCH part of a PH_SMSCB_READ_REQ is usable: 0, or the code of its
// first fault (slot count 50 to 254, a slot number 0 or above 49, a subchannel
// beyond SDCCH/4's 4 or SDCCH/8's 8, a timeslot above 7). Only reports.
u32 l1a1_CheckSmscbRead(const Ph_SmscbReadReq_t& sp_Req);
void l1a2_0Init();
void l1a2_1InitMainCell(u16 vp_Arfcn);
void l1a2_28InitBestPoolNumbers();
// The main cell's BCCH carrier; false when there is no main cell.
bool l1a_MainCellArfcn(u16* pp_Arfcn);
void l1a3_0SeqCtrl(Msg_t* pp_Msg);
// The serving cell's time: frame number modulo 42432 plus the offset.
void l1a6_5NewServCellTime(u16 vp_Frame, u16 vp_Offset);
void l1a8_0ExtMeasReq(Msg_t* pp_Msg);
void l1a8_1Idle51Req(Msg_t* pp_Msg);
void l1a8_2Idle52Req(Msg_t* pp_Msg);
void l1a8_3IntMeasReq(Msg_t* pp_Msg);
void l1a8_4NcMeasReq(Msg_t* pp_Msg);
void l1a8_5PsiDecodeReq(Msg_t* pp_Msg);
void l1a8_6ReadNearBcchReq(Msg_t* pp_Msg);
void l1a8_7ReestabReq(Msg_t* pp_Msg);
void l1a8_8SchReq(Msg_t* pp_Msg);
void l1a8_9SiDecodeReq(Msg_t* pp_Msg);
void l1a8_10DlSingleBlockReq(Msg_t* pp_Msg);
void l1a8_11FullPccchReq(Msg_t* pp_Msg);
void l1a8_12RepeatAllocReq(Msg_t* pp_Msg);
void l1a8_13StopPrachReq(Msg_t* pp_Msg);
void l1a8_14TransferReq(Msg_t* pp_Msg);
void l1a8_15UlSingleBlockReq(Msg_t* pp_Msg);
void l1a8_16UpdateFullPccchReq(Msg_t* pp_Msg);
void l1a8_17UpdateTaTxReq(Msg_t* pp_Msg);
void l1a8_18PackStopRachReq(Msg_t* pp_Msg);
void l1a8_20Aloha52Ind(Msg_t* pp_Msg);
void l1a8_21StartRepeatAllocInd(Msg_t* pp_Msg);
void l1a8_22TransferCnf(Msg_t* pp_Msg);
void l1a8_23PbcchInd(Msg_t* pp_Msg);
void l1a8_24ExtMeasInd(Msg_t* pp_Msg);
void l1a8_25MeasInd(Msg_t* pp_Msg);
void l1a8_26Nc12MeasInd(Msg_t* pp_Msg);
void l1a8_27PackErrorInd(Msg_t* pp_Msg);
void l1a8_28PagingModeInd(Msg_t* pp_Msg);
void l1a8_29FullCcchReq(Msg_t* pp_Msg);
void l1a8_32Aloha51Ind(Msg_t* pp_Msg);
void l1a8_33StopRepeatAllocCnf(Msg_t* pp_Msg);
void l1a8_34DeleteRepeatAllocCnf();
void l1a8_56TreatUpdateTransferReq(Msg_t* pp_Msg);
void l1a8_57TreatPdchReleaseReq(Msg_t* pp_Msg);
void l1a8_58PackTestModeReq(Msg_t* pp_Msg);
void l1a8_59UlSingleBlockCnf(Msg_t* pp_Msg);
void l1a8_60PackCtrlAckReq(Msg_t* pp_Msg);
// The packet context's multiframe configuration: 0 51-multiframe, 1 52-multiframe.
void l1a8_61SetMultiframeConfig(u8 vp_Config);
