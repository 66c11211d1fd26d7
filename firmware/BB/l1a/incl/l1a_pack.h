// L1A in the packet modes: the packet part of the main context, the time
// arithmetic of the GPRS requests (start times, block alignment, the PSI1
// delay, fixed-allocation concatenation), the dummy paging insertion and the
// arbitration of the two neighbour queues between the cells.
#pragma once

#include "basictypes.h"

#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"

// ---- Packet context -----------------------------------------------------------------------------
struct t_l1a_FixedConcatParam {
  u16 FixedUlAllocLength;   // frames
  u16 FixedUlStartTime;     // frame modulo 42432, 0xFFFF none
  u16 OldFixedUlStartTime;  // the start before the last advance
};

// Timeslot bitmaps carry timeslot 0 in bit 7; frame-align values are timeslot
// numbers, 255 none.
struct t_l1a_CtxMainPacket {
  u8 PageMode;          // last page mode given by L1S; 0 after every idle request
  u8 MultiframeConfig;  // 0 packet idle on the 51-multiframe CCCH, 1 on the 52-multiframe PCCCH
  u8 Tsc;
  u8 PagingAction;
  t_l1a_CCCH_Desc CCCH_Desc;
  t_l1a_NormalPagingParam NormalPagingParam;
  t_l1a_SplitPagingParam SplitPagingParam;
  t_l1a_GlobalPowerControlParam GlobalPowerControlParam;
  t_l1a_SI_Decoding SI_Decoding;
  t_l1a_NC_MeasParam NC_MeasParam;
  t_l1a_PCCCH_Org PCCCH_Org;
  t_l1a_PSI_Param PSI_Param;
  t_l1a_PSI_Decoding PSI_Decoding;
  t_l1a_FixedConcatParam FixedConcatParam;
  u8 TimeSlot_PBCCH, Tsc_PBCCH, TimeSlot_PCCCH, Tsc_PCCCH;
  t_l1a_FreqAlloc FreqAlloc_PBCCH;
  t_l1a_FreqAlloc FreqAlloc_PCCCH;
  u8 DL_TimeSlotFrameAllign, UL_TimeSlotAllocation, UL_TimeSlotFrameAllign, DL_TimeSlotAllocation;
  u8 SendRach;
  u8 TimeSlotNumberPacketIdleReestab;
};

// The packet part of the current main context (null outside GPRS control).
t_l1a_CtxMainPacket* l1a_Packet();

// ---- Start times and block alignment -------------------------------------------------------------
inline constexpr u16 L1A_START_NONE = 0xFFFF;
inline constexpr u16 L1A_START_AHEAD_MAX = 31900;  // farther ahead: the start time has passed

u16 l1a9_40AddToExecTime(u16 vp_Frame, u16 vp_N);
u16 l1a9_42SubFromExecTime(u16 vp_Frame, u16 vp_N);
// Frames from the reference to the start, 0 for no start or one that has passed.
u16 l1a9_41CheckStartTime(u16 vp_Start, u16 vp_Ref);
// Frames from a position modulo 13 to the next radio-block boundary (4, 8 or 13).
u8 l1a9_32FirstBurstAlignment(u8 vp_Pos13);
// Frames from now to the frame before the first radio block at or after the
// start (or at least margin + 1 frames ahead).
u16 l1a9_31ComputeDelayStartTime(const t_gsm_time& sp_Gsm, u16 vp_Start, u16 vp_Margin);
// Frames from now to the frame before the next PSI1 block (two before it when
// the PBCCH timeslot comes before the PCCCH's).
u16 l1a9_30ComputeDelayStartPSI1(const t_gsm_time& sp_Gsm, u8 vp_Period, u8 vp_TsPccch, u8 vp_TsPbcch);
// Execution times of a request realigned to another timeslot of the same cell,
// or moved to a new cell's timing on a timeslot.
void l1a9_21ComputeL1sMessageTimeSameCell(t_exec_time* pp_Exec, t_gsm_time* pp_Gsm, const t_l1a_CtxCell* pp_Cell,
                                          u8 vp_NewTs, u8 vp_OldTs);
void l1a9_20ComputeL1sMessageTimeNewCell(t_exec_time* pp_Exec, t_gsm_time* pp_Gsm, const t_l1a_CtxCell* pp_Cell,
                                         u8 vp_Ts);
// The lowest timeslot of a bitmap (timeslot 0 in bit 7), 255 for none.
u8 l1a9_24LowestTimeSlot(u8 vp_Bitmap);
// The alignment timeslot of a transfer request (the lower of its downlink and
// uplink ones) with the two timeslots and bitmaps.
u8 l1a9_23ComputeTimeSlotFrameAllign(const t_l1a_Macph_PackTransferReq* pp_Req, u8* pp_DlTs, u8* pp_UlTs,
                                     u8* pp_DlBitmap, u8* pp_UlBitmap);

// ---- Fixed uplink allocations ------------------------------------------------------------------------
inline constexpr u8 L1A_MAC_MODE_FIXED = 1;
void l1a9_12HandleConcatStartTime(t_l1a_Macph_PackTransferReq* pp_Req);
void l1a9_13ComputeNextAllocStartTime(u16 vp_Frame);
bool l1a9_14UlStartingTimeElapsed(const t_l1a_Macph_PackTransferReq* pp_Req);

// ---- Paging ----------------------------------------------------------------------------------------
// Dummy paging blocks so that no stretch of more than nine 51-multiframes goes
// without a paging block (the frame part then wakes up regularly).
void l1a9_11InsertDummyPaging(u16* pp_PagingBitMap);

// ---- Neighbour-queue arbitration in the packet modes -----------------------------------------------
struct t_l1a_NCellQueueUser {
  t_l1a_CtxCell* p_Cell;  // null = the queue is free
  u16 exec_time;
  u16 stop_time;
  u8 prio;
  u8 v_NbWaitMsg;
};
extern t_l1a_NCellQueueUser s_l1a_NCellQueue;
extern t_l1a_NCellQueueUser s_l1a_PreEmpQueue;

inline constexpr u8 L1A_PACK_ACT_SYNC = 0, L1A_PACK_ACT_BCCH = 1, L1A_PACK_ACT_BSIC = 2, L1A_PACK_ACT_BSIC_BCCH = 3,
                    L1A_PACK_ACT_EM = 4, L1A_PACK_ACT_HIGH_BCCH = 5, L1A_PACK_ACT_SERV_BCCH = 6, L1A_PACK_ACT_POWER = 7,
                    L1A_PACK_ACT_NONE = 8;
inline constexpr u16 L1A_OFFER_WINDOW = 500;  // frames ahead an order may be offered
inline constexpr u16 L1A_ORDER_GAP = 5;       // frames two orders of the two queues keep apart

void l1a10_5InitPrioArray();
void l1a10_6UpdPrioArray(t_l1a_CtxCell* pp_Cell);
bool l1a10_9OrderAllowed(const t_l1a_CtxCell* pp_Cell);
// True when the cell's order and the queue user's do not overlap (5 frames apart).
bool l1a10_19OrderConflictHandle(const t_l1a_CtxCell* pp_Cell, const t_l1a_NCellQueueUser* pp_User);
t_l1a_CtxCell* l1a10_7EvalPreNCellQueuePrioArray();
t_l1a_CtxCell* l1a10_8EvalNCellQueuePrioArray();

// ---- Packet-mode neighbour machinery --------------------------------------------------------------
// The control step after every message in a packet mode: L1S results of the
// neighbour orders, RR's requests that start cell work, the neighbour clock,
// and the grant of the two neighbour queues.
void l1a10_0GPRSCtrl(Msg_t* pp_Msg);
bool l1a10_1RREMsgHandle(Msg_t* pp_Msg);
// 0 handled, 1 the neighbour queues were flushed, 2 nothing for the neighbour machinery.
u8 l1a10_2L1SMsgHandle(Msg_t* pp_Msg);
void l1a10_3NCellQueueResult(t_l1a_CtxCell* pp_Cell);
void l1a10_4PreEmpQueueResult(t_l1a_CtxCell* pp_Cell);
void l1a10_10CellInitialize(t_l1a_CtxCell* pp_Cell);
void l1a10_11EMCellInitialize(t_l1a_CtxCell* pp_Cell);
void l1a10_12SynchroNextCell();
t_l1a_CtxCell* l1a10_13EMNextSynchro();
t_l1a_CtxCell* l1a10_14CreatePowerCell();
void l1a10_15StopPlmnPowerReq(t_l1a_CtxCell* pp_Cell);
t_l1a_CtxCell* l1a10_16FindCellSeq(t_l1a_FctSeq pp_Seq);
void l1a10_17StopReadNearBcch();
void l1a10_18ReschedOutOfDateOrder(t_l1a_CtxCell* pp_Cell);
void l1a10_20InitGprsToGsmMode();
void l1a10_21InitGsmToGprsMode();
void l1a10_22InitMainCellSeq();

// Extended-measurement cells waiting for their synchronisation (PH_PACK_SCH_REQ).
extern t_l1a_CellList s_l1a_EMWaitSyncCellList;

// Cell sequencers of the packet modes; each sets the cell's OrderList.result.
void l1a11_0NCellSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
void l1a11_1EMSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
void l1a11_2HighBCCHSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
void l1a11_3ServSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
void l1a12_0PwrCampSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
// Sequencer return codes between the layers.
inline constexpr u8 L1A_SEQ_PENDING = 0, L1A_SEQ_DONE = 1, L1A_SEQ_MORE = 2, L1A_SEQ_FAILED = 3, L1A_SEQ_REJECTED = 4,
                    L1A_SEQ_NOTHING = 5;
inline constexpr u8 L1A_GST_AGC = 1, L1A_GST_FCH_FIRST = 2, L1A_GST_FCH_LAST = 12, L1A_GST_SCH = 13, L1A_GST_BCCH = 14,
                    L1A_GST_RESCHED = 15;
u8 l1a11_4ActSync51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_5ActSync52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_6ActBcch(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_7ActBsic(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_8ActHighPrioBcch(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_30NoActivity(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a12_1ActPower(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
// Order builders (plan the cell's order) and senders (post it to L1S).
void l1a11_17CreateAgcOrder(t_l1a_CtxCell* pp_Cell);
void l1a11_19CreateFchOrder51(t_l1a_CtxCell* pp_Cell);
void l1a11_20CreateFchOrder52(t_l1a_CtxCell* pp_Cell);
void l1a11_21CreateNextFchOrder52(t_l1a_CtxCell* pp_Cell);
void l1a11_23CreateSchOrder(const t_exec_time& sp_Time, t_l1a_CtxCell* pp_Cell);
void l1a11_24CreateBsicOrder(t_l1a_CtxCell* pp_Cell, bool vp_Retry);
void l1a11_26CreateBcchOrder51(t_l1a_CtxCell* pp_Cell);
void l1a11_28CreateBcchOrder52(t_l1a_CtxCell* pp_Cell);
void l1a12_4CreatePowerOrder51(t_l1a_CtxCell* pp_Cell, u8 vp_Kind);
void l1a12_5CreatePowerOrder52(t_l1a_CtxCell* pp_Cell, u8 vp_Kind);
void l1a11_18SendAgcOrder(t_l1a_CtxCell* pp_Cell);
void l1a11_22SendFchOrder(t_l1a_CtxCell* pp_Cell, u16 vp_Repetitions);
void l1a11_25SendSchOrder(t_l1a_CtxCell* pp_Cell, u16 vp_N);
void l1a11_27SendBcchOrder51(t_l1a_CtxCell* pp_Cell);
void l1a11_29SendBcchOrder52(t_l1a_CtxCell* pp_Cell);
void l1a12_6SendPowerOrder51(t_l1a_CtxCell* pp_Cell);
void l1a12_7SendPowerOrder52(t_l1a_CtxCell* pp_Cell);
u16 l1a12_8FillAgcArfcn(t_agc_arfcn* pp_List, u8 vp_State);
// Result handlers (return codes above).
u8 l1a11_10AgcCnf(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_11FchCnf51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_12FchCnf52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_13SchCnf(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_14BcchCnf51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_15BcchCnf52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a11_16BsicCnf(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a12_2PowerCnf51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
u8 l1a12_3PowerCnf52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell);
void l1a11_31SendCcchInd52(const t_rx_BCCH_ind* pp_Result, const t_l1a_CtxCell* pp_Cell, u8 vp_Bfi);
// Cell-list utilities.
t_l1a_CtxCell* l1a9_8FindCellNear(const t_l1a_CellList* pp_List, u16 vp_Arfcn);
t_l1a_CtxCell* l1a9_9FindCellSchEm(const t_l1a_CellList* pp_List, u16 vp_Arfcn);
void l1a9_7NearToNear(u16 vp_Arfcn, u8 vp_Action);
t_l1a_CtxCell* l1a9_10EMCreation(u16 vp_Arfcn);
void l1a9_1DeleteSchEm();
void l1a9_2DeleteAllCell();
// Places an order of a scheduling kind in a free frame of the packet mode.
void l1a13_0Schedule(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);
void l1a13_1SchedIdle_51(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);
void l1a13_2SchedIdle_52(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);
void l1a13_3SchedTrans(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);

inline constexpr u32 L1A_ERR_PEMP_ID = 0x1B0A0200, L1A_ERR_NCELL_ID = 0x1B0A0201, L1A_ERR_GPRS_L1S_MSG = 0x1B0A0203,
                     L1A_ERR_NCELL_RESULT = 0x1B0A0300, L1A_ERR_PEMP_RESULT = 0x1B0A0400;
inline constexpr u32 L1A_ERR_READ_NEAR_UNKNOWN = 0x1B080600, L1A_ERR_READ_NEAR_SERVING = 0x1B080601;
inline constexpr u32 L1A_ERR_NEAR_TO_NEAR = 0x1B090700;
inline constexpr u32 L1A_ERR_GSCHED_MODE = 0x1B0D0000, L1A_ERR_GSCHED_51_FIRST_BCCH = 0x1B0D0100,
                     L1A_ERR_GSCHED_51_BCCH = 0x1B0D0101, L1A_ERR_GSCHED_51_KIND = 0x1B0D0102,
                     L1A_ERR_GSCHED_51_FULL = 0x1B0D0103, L1A_ERR_GSCHED_52 = 0x1B0D0200,
                     L1A_ERR_GSCHED_TRANSFER = 0x1B0D0300;

// ---- Transfer -------------------------------------------------------------------------------------
// Posts the transfer order: towards the starting time with the new allocation
// (vp_New 1) or at once with the earlier one (0). A request that waited for its
// starting time gets no second execution time.
void l1a8_51TreatTransferReq(Msg_t* pp_Msg, u8 vp_New, bool vp_WasHeld);
// Stops the random access: on the 52-multiframe the PRACH, on the 51-multiframe
// the RACH at the reference frame + 5.
void l1a7_StopRandomAccess();
// The packet control acknowledgement (from the MAC, or for a transfer
// request whose assignment must be acknowledged first).
void l1a8_62CtrlAck(Msg_t* pp_Msg, bool vp_FromTransfer);
// The new frequencies of a held transfer at its starting time.
void l1a8_52TreatFreqRedefReq(Msg_t* pp_Msg);

// ---- Packet idle ---------------------------------------------------------------------------------
// The packet part of a main context, attached on first use (one per record).
t_l1a_CtxMainPacket* l1a_PacketAttach(t_l1a_CtxMain* pp_Ctx);
// Posts MP_pack_mode_idle_51_req built from the packet context at the given
// times; keeps the quarter bit in v_l1a_QbOffset.
void l1a8_30CreateModeIdle51Req(const t_exec_time& sp_Exec, const t_gsm_time& sp_Gsm);
void l1a8_31CreateModeIdle52Req(const t_exec_time& sp_Exec, const t_gsm_time& sp_Gsm);
// Packet idle on the 52-multiframe at once (or on the timer's return).
void l1a8_50TreatIdle52Req(Msg_t* pp_Msg);

// ---- Defence codes --------------------------------------------------------------------------------
inline constexpr u32 L1A_ERR_CONCAT_NO_START = 0x1B090C00, L1A_ERR_CONCAT_NO_TS = 0x1B090C01,
                     L1A_ERR_NEXT_ALLOC = 0x1B090D00;
inline constexpr u32 L1A_ERR_IDLE51_NO_CELL = 0x1B080100;
inline constexpr u32 L1A_ERR_IDLE51_PAGING_ACTION = 0x1B080101;  // non-blocking: refused
inline constexpr u32 L1A_ERR_DL_SINGLE_NO_START = 0x1B080A00;    // non-blocking: refused
inline constexpr u32 L1A_ERR_UL_SINGLE_NO_START = 0x1B080F00;    // non-blocking: refused
inline constexpr u32 L1A_ERR_IDLE52_NO_CELL = 0x1B080200;
inline constexpr u32 L1A_ERR_IDLE52_TREAT = 0x1B083200;  // non-blocking: paging action refused
// Control acknowledgements the multiframe cannot serve (non-blocking: refused).
inline constexpr u32 L1A_ERR_CTRL_ACK_51_NO_LIST = 0x1B083C00, L1A_ERR_CTRL_ACK_51_EXT_BURST = 0x1B083C01,
                     L1A_ERR_CTRL_ACK_52_LIST = 0x1B083C02, L1A_ERR_CTRL_ACK_TRANSFER_51 = 0x1B083C03;
inline constexpr u32 L1A_ERR_PSI_ON_51 = 0x1B080500;  // non-blocking: refused
inline constexpr u32 L1A_ERR_SI_ON_52 = 0x1B080900;   // non-blocking: refused
inline constexpr u32 L1A_ERR_REPEAT_WHILE_HELD = 0x1B080C00;
inline constexpr u32 L1A_ERR_PACK_PRIO = 0x1B0A0600, L1A_ERR_ACTIVITY = 0x1B0A0900, L1A_ERR_ORDER_MODE = 0x1B0A0901;

// ---- Return to the packet-idle cell left -------------------------------------------------------
// The main context and its packet part kept when the handset leaves a cell in a packet mode
// (a new cell by an idle request, or a packet control acknowledgement), for PH_PACK_REESTAB_REQ.
extern t_l1a_Reestab s_ReestabPacketIdle;
// Keeps the current main context and cell; unless `vp_Always`, not when the kept cell is already it.
void l1a_SavePacketIdle(bool vp_Always);
void l1a_ForgetPacketReestab();
// The kept cell was deleted: its context goes with it.
void l1a_ForgetPacketReestabOf(const t_l1a_CtxCell* pp_Cell);
void l1a8_42ReestabReqPacketIdle();
inline constexpr u32 L1A_ERR_REESTAB_PACK_NO_CTX = 0x1B082A00, L1A_ERR_REESTAB_PACK_NO_CELL = 0x1B082A01,
                     L1A_ERR_REESTAB_PACK_PAGING = 0x1B082A02;
