// The downlink TBF procedures of the MAC: establishment from packet idle (PACKET DOWNLINK
// ASSIGNMENT, IMMEDIATE ASSIGNMENT, PDCH ASSIGNMENT), the downlink TBF alone and beside an uplink
// TBF, GPRS test mode (3GPP TS 04.14), and what every state does with the inputs it does not
// serve (saved, dropped, reported).
#pragma once

#include "mac_proc.h"

// ---- Error codes -------------------------------------------------------------------------------
inline constexpr u32 MAC_ERR_IA_NO_FIRST_IDLE = 0xD00A0200;
inline constexpr u32 MAC_ERR_IA_NO_FIRST_31 = 0xD01F0200;
inline constexpr u32 MAC_ERR_IA_NO_FIRST_32 = 0xD0200400;
inline constexpr u32 MAC_ERR_IA_NO_FIRST_UP = 0xD0072200;
inline constexpr u32 MAC_ERR_PDA_BEFORE_SYNCHRO = 0xD0071E02;
inline constexpr u32 MAC_ERR_PDA_AFTER_SYNCHRO = 0xD0071F03;
inline constexpr u32 MAC_ERR_DW_REASSIGN = 0xD0072100;
inline constexpr u32 MAC_ERR_PDA_DURING_ACCESS = 0xD0072004;
inline constexpr u32 MAC_ERR_PEER_TBF_RELEASE_35 = 0xD0230700;
inline constexpr u32 MAC_ERR_NO_RELEASE_50 = 0xD0321A00;
inline constexpr u32 MAC_ERR_REPEAT_ALLOC_REJ_50 = 0xD0321F01;
inline constexpr u32 MAC_ERR_SIGNAL_52 = 0xD0340000;
inline constexpr u32 MAC_ERR_SIGNAL_52_UP = 0xD0340001;
inline constexpr u32 MAC_ERR_TEST_MODE_TYPE = 0xD0340002;
inline constexpr u32 MAC_ERR_SIGNAL_52_REJ = 0xD0340100;
inline constexpr u32 MAC_ERR_SIGNAL_53 = 0xD0350000;
inline constexpr u32 MAC_ERR_SIGNAL_53_OTHER = 0xD0350001;
inline constexpr u32 MAC_ERR_TEST_PDCH_RELEASE = 0xD0380301;
inline constexpr u32 MAC_ERR_TEST_MODE_NO_CARD = 0xD0380800;

// Signal types kept for the layer-1 confirmation.
inline constexpr u8 MAC_SIGNAL_MODIFY_IND = 0, MAC_SIGNAL_MODIFY_CNF = 1, MAC_SIGNAL_NONE = 2, MAC_SIGNAL_INVALID = 4,
                    MAC_SIGNAL_UP_NEW = 5, MAC_SIGNAL_DW_NEW = 6, MAC_SIGNAL_TEST_MODE = 8;

// ---- Downlink establishment (mac12dwest.cpp) ---------------------------------------------------------
// The frequencies of the stored downlink assignment by how they were given: 0, 35 (unusable) or
// 67 (not decodable: an after-time bitmap that fails beside a before-time one that succeeds).
u8 mac12_00DecodeDwFrequencies();
void mac10_08StartRrmSynchroForDwEstabWithPDA();
t_RtkState mac07_30RalPeerDwAssignReqBeforeSynchro(t_RtkObject* pp_Obj);
t_RtkState mac10_02RamImmediateAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac10_03RamPdchAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac31_00RaaStartMacProcedureRsp(t_RtkObject* pp_Obj);
t_RtkState mac31_01RamStartMacProcedureErr(t_RtkObject* pp_Obj);
t_RtkState mac31_02RamImmediateAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac31_03RamPdchAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac31_04MacphPackTransferCnfRej(t_RtkObject* pp_Obj);
t_RtkState mac32_00MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac32_01MacphPackTransferRej(t_RtkObject* pp_Obj);
t_RtkState mac32_03RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac32_04RamImmediateAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac07_31RalPeerDwAssignReqAfterRrmSynchro(t_RtkObject* pp_Obj);
t_RtkState mac07_32PeerDwAssDuringCtrlBckSendOrUpEstAfterRrmSynch(t_RtkObject* pp_Obj);
t_RtkState mac07_34RamImmediateAssignForDwReq(t_RtkObject* pp_Obj);
// RR's downlink assignments while an uplink establishment (40) or a control block (60) waits for
// RR's start response.
t_RtkState mac40_09RamImmediateAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac40_10RamPdchAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac60_04RamImmediateAssignForDwReq(t_RtkObject* pp_Obj);
t_RtkState mac60_05RamPdchAssignForDwReq(t_RtkObject* pp_Obj);

// ---- Downlink transfer and concurrent TBFs (mac14dwtr.cpp) ----------------------------------------------
t_RtkState mac33_20AbnormalDwRelease();
t_RtkState mac33_22AbortDwTbf();
t_RtkState mac50_20AbnormalUpAndDwRel();
t_RtkState mac50_24AbortUpAndDwTbf();
t_RtkState mac50_25AbnormalUpRelDuringDw();
t_RtkState mac50_28AbnormalDwRelDuringUp();
t_RtkState mac33_21NormalDwRelease(u8 vp_Cause);
t_RtkState mac07_33ResourceReassignmentForDownlink(t_RtkObject* pp_Obj);
t_RtkState mac33_01RalPeerTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac33_02RalPeerPdchReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac33_03RalDwTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac33_04RalUpTbfEstablishReq(t_RtkObject* pp_Obj);
t_RtkState mac33_05RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac33_06RalUpPacketAccessFailureReq(t_RtkObject* pp_Obj);
t_RtkState mac33_07RalDwTbfEstablishRsp(t_RtkObject* pp_Obj);
t_RtkState mac34_00MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac34_01MacphPackTransferRej(t_RtkObject* pp_Obj);
t_RtkState mac35_00RalDwTbfChannelRequestRsp(t_RtkObject* pp_Obj);
t_RtkState mac35_01RalDwTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac35_02TimerT3168Expired(t_RtkObject* pp_Obj);
t_RtkState mac35_03RalPeerUpAssignmentReq(t_RtkObject* pp_Obj);
t_RtkState mac35_04RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj);
t_RtkState mac35_06RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac35_07RalPeerTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac35_08RalPeerPdchReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac35_09RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac35_10RalUpTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac50_00RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac50_02RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj);
t_RtkState mac50_04RalPeerTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac50_05RalPeerPdchReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac50_09RalDwTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac50_08RalUpTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac50_10RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac50_03RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac50_07RalUpTbfModifyReq(t_RtkObject* pp_Obj);
t_RtkState mac50_30MacphPackRepeatAllocCnf(t_RtkObject* pp_Obj);
t_RtkState mac50_31MacphPackRepeatAllocRej(t_RtkObject* pp_Obj);
t_RtkState mac22_04RalDwTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac22_05RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac51_01T3168Expired(t_RtkObject* pp_Obj);
t_RtkState mac51_04RalPeerAccessRejectReq(t_RtkObject* pp_Obj);
t_RtkState mac51_09RalUpAllocExhaustedReq(t_RtkObject* pp_Obj);
t_RtkState mac52_00MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac52_01MacphPackTransferRej(t_RtkObject* pp_Obj);
t_RtkState mac52_02RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac52_03RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj);
t_RtkState mac53_00MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac53_01MacphPackTransferRej(t_RtkObject* pp_Obj);
t_RtkState mac53_02RamAbortMacProcedureReq(t_RtkObject* pp_Obj);
t_RtkState mac53_03RalUpPacketAccessFailureReq(t_RtkObject* pp_Obj);

// ---- Test mode (mac15test.cpp) ---------------------------------------------------------------------
// The first timeslot at or after `offset` (cyclically over 0-7, from the most significant bit)
// that the set holds; the offset itself for an empty set.
u8 mac15_00NextTimeslotOfSet(u8 vp_Offset, u8 vp_Set);
// The test-mode parameters noted when the uplink TBF is taken (first uplink timeslot, number of
// uplink timeslots; the offset moved onto the downlink set when `move`).
void mac15_01NoteUplinkForTestMode(bool vp_Move);
t_RtkState mac33_08RagTestModeReq(t_RtkObject* pp_Obj);
t_RtkState mac56_01RalDwTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac56_02RalPeerTbfReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac56_03RalPeerPdchReleaseReq(t_RtkObject* pp_Obj);
t_RtkState mac56_04MacphPackTransferCnf(t_RtkObject* pp_Obj);
t_RtkState mac56_05RalUpTbfEstablishReq(t_RtkObject* pp_Obj);
t_RtkState mac56_06RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj);
t_RtkState mac56_07RalPeerUpAssignReq(t_RtkObject* pp_Obj);
t_RtkState mac56_08MacphPackTransferRej(t_RtkObject* pp_Obj);
void mac56_09ConfigureRld();
t_RtkState mac56_10RalUpTbfReleaseReq(t_RtkObject* pp_Obj);

// ---- The states and their numbers (mac00tab.cpp) -----------------------------------------------------
inline constexpr u8 MAC_NB_STATES = 32;
typedef struct {
  t_RtkState state;
  u8 number;
} t_mac_StateNumber;
extern const t_mac_StateNumber a_mac_StateNumbers[MAC_NB_STATES];

// ---- Inputs a state does not serve (mac16inputs.cpp: the table as data) ---------------------------------
typedef struct {
  u8 v_StateNumber;
  const t_OperationType* p_Saved;     // kept for the next state (ended by RTK_SAVE_LIST_END)
  const t_OperationType* p_Ignored;   // dropped silently
  const t_OperationType* p_Reported;  // reported as a non-blocking unexpected event and dropped
} t_mac_StateInputs;
extern const t_mac_StateInputs a_mac_StateInputs[MAC_NB_STATES];
// The policy row of a state number (null for none).
const t_mac_StateInputs* mac16_00StateInputs(u8 vp_StateNumber);
bool mac16_01ListHolds(const t_OperationType* pp_List, t_OperationType vp_Op);
// The default of every state: an input no row of the state served.
t_RtkState mac16_02Unserved(t_RtkObject* pp_Obj);
// Releases the pool blocks a message hands over (immediate and PDCH assignments, start responses).
void mac16_03ReleaseHandedBuffers(const t_RtkObject* pp_Obj);
// The save lists of the state tables, by state number.
extern const t_OperationType a_mac_Saved11[], a_mac_Saved12[], a_mac_Saved14[], a_mac_Saved20[], a_mac_Saved21[],
    a_mac_Saved32[], a_mac_Saved34[], a_mac_Saved35[], a_mac_Saved44[], a_mac_Saved46[], a_mac_Saved48[],
    a_mac_Saved49[], a_mac_Saved52[], a_mac_Saved53[], a_mac_Saved64[];
