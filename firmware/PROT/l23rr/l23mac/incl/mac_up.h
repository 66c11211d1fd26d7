// The uplink procedures of the MAC: packet idle requests, control acknowledgement and control
// blocks sent by packet access, uplink TBF establishment, transfer, modification and release.
// Shared by their files and the state tables.
#pragma once

#include "mac_proc.h"

// ---- Timers of the access procedures (process 2's interface) ----------------------------------
inline constexpr u16 MAC_T3186 = 0x020E;
inline constexpr u16 MAC_T3170 = 0x0216;
inline constexpr u16 MAC_T3162 = 0x024E;
inline constexpr u32 MAC_T3186_TICKS = 542;  // 5 s in ticks of two TDMA frames
inline constexpr u32 MAC_T3162_TICKS = 542;

// Reject causes of the uplink procedures.
inline constexpr u8 MAC_CAUSE_QUEUED_OR_POLLED = 22;
inline constexpr u8 MAC_CAUSE_T3162 = 64;
inline constexpr u8 MAC_CAUSE_T3170 = 65;
inline constexpr u8 MAC_CAUSE_T3186 = 66;

// Reports of the uplink procedures.
inline constexpr u32 MAC_ERR_UNACK_ONE_PHASE = 0xD0280200;
inline constexpr u32 MAC_ERR_START_ERR_CAUSE = 0xD0280300;
inline constexpr u32 MAC_ERR_TWO_PHASE_TRANSFER_REJ = 0xD02D0100;
inline constexpr u32 MAC_ERR_TWO_PHASE_BLOCK_CNF = 0xD02D0200;
inline constexpr u32 MAC_ERR_ACKNACK_INFO = 0xD02F0500;
inline constexpr u32 MAC_ERR_NOT_REESTAB = 0xD02F0901;
inline constexpr u32 MAC_ERR_REPEAT_ALLOC_REJ = 0xD02F1602;
inline constexpr u32 MAC_ERR_LATE_ASSIGN = 0xD03D0200;
inline constexpr u32 MAC_ERR_LATE_REJECT = 0xD03D0301;
inline constexpr u32 MAC_ERR_LATE_QUEUING = 0xD03D0402;

// ---- Timers --------------------------------------------------------------------------------
void mac05_70StartTimer(u16 vp_Type, u32 vp_Ticks, u32 vp_Precision);
void mac05_71StopTimer(u16 vp_Type);
bool mac05_72TimerRuns(u16 vp_Type);
// T3170 from the cell's PRACH parameters: half the frames, rounded up, in ticks.
void mac05_73StartT3170();
// T3172 in the current cell.
bool mac05_74T3172RunsHere();
// Both TBF records reset, the state after a stop or abort: `WaitingInfos` when RR must act.
t_RtkState mac05_75ResetAndLeave();
void mac05_76SendStopPrach();
// A decoded PACKET UPLINK ASSIGNMENT of the RLC downlink's message (frame and poll time stored):
// the decoding result.
u8 mac05_77DecodeUpAssign(t_RtkObject* pp_Obj, t_mac_PacketUplinkAssignment* pp_Out);
// A PACKET RESOURCE REQUEST of the stored request into a control block: the bits before the
// padding, where layer 1 inserts its measurements.
u32 mac05_78EncodeResourceRequest(u8 vp_AccessType, u8 vp_Estab, u8* pp_Block);
// RAL_REF_TO_FILTER_IND: the uplink TFI on the uplink set (under fixed allocation the downlink
// control timeslot), or the downlink TFI on the downlink set.
void mac05_79SendUpTfiFilter();
void mac05_80SendDwTfiFilter();
// Processing a PACKET ACCESS REJECT: T3172 with its wait indication, else RR action 1.
void mac41_02ProcessAccessReject(t_RtkObject* pp_Obj);

// ---- Packet idle and the control procedures (mac10) ---------------------------------------------
t_RtkState mac10_00RalUpTbfEstablishReq(t_RtkObject* pp_Obj);
t_RtkState mac10_01RamSendCtrlBlockReq(t_RtkObject* pp_Obj);
t_RtkState mac11_00RalUpMacIsReadyRsp(t_RtkObject* pp_Obj);
t_RtkState mac11_01RalUpTbfEstablishReq(t_RtkObject* pp_Obj);
t_RtkState mac10_09RalDwStartCtrlAckReq(t_RtkObject* pp_Obj);
t_RtkState mac12_00RaaStartMacProcedureRsp(t_RtkObject* pp_Obj);
t_RtkState mac12_01RamStartMacProcedureErr(t_RtkObject* pp_Obj);
t_RtkState mac12_02RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac14_00RalDwEndCtrlAckReq(t_RtkObject* pp_Obj);
t_RtkState mac60_01RaaStartMacProcedureRsp(t_RtkObject* pp_Obj);
t_RtkState mac60_03RrmAbortCtrlBlockSending(t_RtkObject* pp_Obj);
t_RtkState mac61_00MacphPackAloha52Ind(t_RtkObject* pp_Obj);
t_RtkState mac61_01T3186Expiry(t_RtkObject* pp_Obj);
t_RtkState mac61_02RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac61_03RalPeerAccessRejReq(t_RtkObject* pp_Obj);
t_RtkState mac61_04RalPeerQueuingOrPollingReq(t_RtkObject* pp_Obj);
t_RtkState mac61_06RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac62_00RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac62_01RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac62_02RalPeerQueuingOrPollingReq(t_RtkObject* pp_Obj);
t_RtkState mac62_04T3170Expired(t_RtkObject* pp_Obj);
t_RtkState mac62_05RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac64_00MacphPackUlSingleBlockCnf(t_RtkObject* pp_Obj);
t_RtkState mac64_01MacphPackUlSingleBlockRej(t_RtkObject* pp_Obj);

// ---- Uplink TBF establishment (mac11) --------------------------------------------------------
t_RtkState mac40_00RaaStartMacProcedureRsp(t_RtkObject* pp_Obj);
t_RtkState mac40_03RamStartMacProcedureErr(t_RtkObject* pp_Obj);
t_RtkState mac40_04RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac40_07RalUpTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac41_00MacphPackAloha52Ind(t_RtkObject* pp_Obj);
t_RtkState mac41_01RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac41_03T3186Expired(t_RtkObject* pp_Obj);
t_RtkState mac41_04RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac41_05RalPeerQueuingNotificationReq(t_RtkObject* pp_Obj);
t_RtkState mac42_00RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac42_01T3170Expired(t_RtkObject* pp_Obj);
t_RtkState mac42_02RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac42_03RalPeerQueuingNotificationReq(t_RtkObject* pp_Obj);
t_RtkState mac43_00RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac43_01T3162Expired(t_RtkObject* pp_Obj);
t_RtkState mac44_02MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac44_03MacphPackTransferRej(t_RtkObject* pp_Obj);
t_RtkState mac44_04RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac45_00MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac45_01MacphPackTransferRej(t_RtkObject* pp_Obj);
t_RtkState mac45_02MpPackTxPdchCnf(t_RtkObject* pp_Obj);
t_RtkState mac45_03MpPackTxPdchRej(t_RtkObject* pp_Obj);
t_RtkState mac45_04RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac45_05T3168Expired(t_RtkObject* pp_Obj);
t_RtkState mac45_06RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac46_00MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac46_01MacphPackTransferRej(t_RtkObject* pp_Obj);
// Common steps.
t_RtkState mac40_01AbortUpTbfEstab(u8 vp_Cause);
t_RtkState mac44_05AbortUpTbfEstab(u8 vp_Cause);
t_RtkState mac40_02UpAssignForUpTbfEstab(const t_mac_PacketUplinkAssignment* pp_Assign, u8 vp_Ccch);
t_RtkState mac44_01EndUpEstabOk();
t_RtkState mac47_04NormalUpRel(u8 vp_RelCause);

// ---- Uplink TBF transfer, modification and release (mac13) ---------------------------------------
t_RtkState mac47_02AbnormalUpRel();
t_RtkState mac47_00RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac47_03RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac47_05RalUpUplinkAckNackReq(t_RtkObject* pp_Obj);
t_RtkState mac47_07RalUpTbfModifyReq(t_RtkObject* pp_Obj);
t_RtkState mac47_08RalUpPacketAccessFailureReq(t_RtkObject* pp_Obj);
t_RtkState mac47_09RalUpTbfEstablishReq(t_RtkObject* pp_Obj);
t_RtkState mac47_10RalPeerTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac47_11RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac47_14RalPeerPdchReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac47_21MacphPackRepeatAllocCnf(t_RtkObject* pp_Obj);
// Layer 1 repeated the fixed allocation: the RLC uplink told (its own request answered).
void mac05_81RepeatAllocDone();
// Layer 1 refused a repeat request: true when it was one a newer allocation replaced (absorbed),
// else reported with the code and both repeat flags cleared (the TBF cannot go on).
bool mac05_82RepeatAllocRejAbsorbed(u32 vp_Report);
t_RtkState mac47_22MacphPackRepeatAllocRej(t_RtkObject* pp_Obj);
t_RtkState mac48_02T3168Expired(t_RtkObject* pp_Obj);
t_RtkState mac48_03RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac48_05RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac48_07RalUpAllocExhaustedReq(t_RtkObject* pp_Obj);
t_RtkState mac49_00MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac49_01MacphPackTransferRej(t_RtkObject* pp_Obj);
t_RtkState mac22_00RalUpTbfReleaseRsp(t_RtkObject* pp_Obj);
t_RtkState mac22_01RalUpUplinkAckNackReq(t_RtkObject* pp_Obj);
t_RtkState mac22_02RalPeerTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac22_03RalPeerDwAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac47_12RalPeerDwAssignmentReq(t_RtkObject* pp_Obj);
t_RtkState mac47_13RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj);
t_RtkState mac48_06RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj);
