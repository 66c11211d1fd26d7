// The MAC process: its data, constant tables, start and state tables.
//
// Each state table lists the inputs the state serves (specific rows before shared ones: the first
// matching row serves), may keep some inputs for the next state (its save row), then continues into
// the common table s_mac_T3172Expiry, which serves the ten T3172 expiries and hands anything else
// to mac16_02Unserved (dropped, reported or blocking as the state's input lists say).
#include <cstring>

#include "din3def.h"
#include "mac_dwproc.h"
#include "mac_up.h"

// ---- Data ------------------------------------------------------------------------------------
t_mac_CellInfo s_mac_CellInfo;
// Start-up clears this record to 0, unlike most of the MAC's records, which are filled with 0xFF:
// here each field is a bit field where a set bit is a condition, so an 0xFF fill would raise them
// all at once.
t_mac_Flags s_mac_Flags;
// This record and s_mac_DownlinkTbf are not filled directly at start-up. mac00_00Init leaves both
// to mac05_25ResetTbfInfo, so their idle values are kept in one place, shared with later resets.
t_mac_UplinkTbf s_mac_UplinkTbf;
t_mac_DownlinkTbf s_mac_DownlinkTbf;
// Filled with 0xFF at start, which makes v_PollingExecTime equal to MAC_NO_POLL (0xFFFFFFFF). A
// poll time is frame << 16 | quarter bits and frames stay below MAC_FN_MODULO (42432), so a real
// poll can't be mistaken for that value.
t_mac_UpAndDwTbf s_mac_UpAndDwTbf;
t_mac_PacketDownlinkAssignment s_mac_DownAssignment;
t_mac_TestModeParameters s_mac_TestModeParameters;
// The row uses the same type and the same empty values as the T3172 table below: 0xFFFFFFFF when
// no timer runs and 0xFFFF when no carrier is set.
t_mac_Cell s_mac_CurrentCell;
// Cells in which T3172 runs, so that a cell left and entered again can still be recognised as
// barred. It is sized by the same constant as ar_mac_T3172Type, so at most ten cells can be held
// at a time.
t_mac_Cell a_mac_CellWithT3172[MAC_NB_T3172];
u32 v_mac_Tlli;
u8 v_mac_RrmAction;
u8 v_mac_NbNewTransferRequested;
// One RLC/MAC control block of RR, 23 octets long. The size matches the type 0 case of
// mac03_00SendRamStartMacProcedureInd, which asks RR for a block to send.
u8 a_mac_RrmCtrlBlock[23];
// The state to enter once the RLC has answered an abort. mac05_54NextState stores it and the MAC
// stays where it is meanwhile, which is why the abort response rows are present in every state
// table that serves MAC procedures. Null means nothing is stored.
t_RtkState p_mac_AbortTbfNextState;
t_pack_tx_PDCH_req s_mac_MpPackTxPdchReq;

// ---- Constant tables (3GPP TS 04.60 codings, 3GPP TS 05.02 annex B) -----------------------------
const u8 ar_mac_PrachParamMaxRetrans[4] = {1, 2, 4, 7};
// Indexed by the broadcast code, 0 to 15. The value is code + 2 up to code 8 (giving 10), then the
// steps widen: code 9 gives 12 and code 15 gives 50, so the table can't be replaced by a formula.
const u8 ar_mac_PrachParamTxInt[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 25, 32, 50};
// The table has ten entries, while t_mac_PrachParam carries the parameter in a full octet. An
// index of 10 or more reads past the end, so whoever indexes it must have a code from 0 to 9.
const u8 ar_mac_PrachParamS[10] = {12, 15, 20, 30, 41, 55, 76, 109, 163, 217};
// Timeslot number to its bit in an allocation set, with timeslot 0 in the most significant bit.
// Timeslots 2 and 3 together are 0x20 | 0x10 = 0x30. Sets such as v_TimeslotAllocUp and
// v_TimeslotAllocDw are octets of this kind.
const u8 ar_mac_TimeslotAlloc[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
// This table and the four after it are indexed by multislot class minus 1, for classes 1 to 29,
// and must stay aligned. Class 10 is index 9: at most 4 receive timeslots, 2 transmit timeslots
// and 5 in all. Class 0 would index before the start.
const u8 ar_mac_NbMaxRxTimeslot[29] = {1, 2, 2, 3, 2, 3, 3, 4, 3, 4, 4, 4, 3, 4, 5,
                                       6, 7, 8, 6, 6, 6, 6, 6, 8, 8, 8, 8, 8, 8};
// Read together with the receive and sum tables, since the separate maxima can't always be used at
// once. Class 12 (index 11) allows 4 transmit and 4 receive timeslots, yet its sum entry is 5, so
// 4 + 1 fits and 4 + 2 does not.
const u8 ar_mac_NbMaxTxTimeslot[29] = {1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 4, 3, 4, 5,
                                       6, 7, 8, 2, 3, 4, 4, 6, 2, 3, 4, 4, 6, 8};
// The limit on receive plus transmit timeslots. From class 13 on the entry is 0, which stands for
// no limit on the sum, not for an empty allocation: class 13 itself has 3 receive and 3 transmit
// timeslots. Test for 0 before comparing.
const u8 ar_mac_SumTimeslot[29] = {2, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// In spite of the name, the entries are numbers of timeslots, not bitmaps: the gap needed before
// transmitting again. Class 1 needs 2, class 10 needs 1, and from class 13 on the entry is 0.
const u8 ar_mac_TtbValueBitmap[29] = {2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Also a number of timeslots: the gap needed before receiving again when neighbour measurements
// must fit in between. Class 1 needs 4, class 10 needs 2 and class 18 needs 0, so this table does
// not fall to 0 at class 13 as the previous one does.
const u8 ar_mac_TraValueBitmap[29] = {4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 3, 3, 3,
                                      2, 1, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
// The codes can't be computed from the index. They rise by 8 from 0x021E to 0x023E, then jump to
// 0x0256, and the range skipped contains 0x024E, which is MAC_T3162. The same ten codes are
// written out in s_mac_T3172Expiry, so a change here must be made there too.
const u16 ar_mac_T3172Type[MAC_NB_T3172] = {0x021E, 0x0226, 0x022E, 0x0236, 0x023E,
                                            0x0256, 0x025E, 0x0266, 0x026E, 0x0276};

// ---- Start -----------------------------------------------------------------------------------
void mac00_00Init() {
  // The identifier filled in by the kernel is not kept. The rest of the MAC addresses instance 0,
  // through MAC_ID and in mac00_02ActiveState, so the process is meant to have a single instance.
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_MAC, &id);
  // 0xFF in each octet is the MAC's mark for a value not yet received. Zero would not do, because
  // 0 is a valid value for many of these parameters, such as a timeslot, a TFI or a list number.
  std::memset(&s_mac_CellInfo, 0xFF, sizeof s_mac_CellInfo);
  std::memset(&s_mac_Flags, 0, sizeof s_mac_Flags);
  // The fill also sets v_StartingTime and v_ReceivedCtrlBlockFn to 0xFFFF, which no frame number
  // below 42432 can equal, and v_MacMode to 0xFF, which is none of the four MAC_MODE_ values.
  std::memset(&s_mac_UpAndDwTbf, 0xFF, sizeof s_mac_UpAndDwTbf);
  std::memset(&s_mac_DownAssignment, 0xFF, sizeof s_mac_DownAssignment);
  std::memset(&s_mac_TestModeParameters, 0xFF, sizeof s_mac_TestModeParameters);
  // The argument selects which TBF records are reset. The uplink and downlink records are not
  // touched elsewhere in this function, so dropping this call would leave them at the zeros of
  // static storage, where TFI 0 looks like a real one.
  mac05_25ResetTbfInfo(3);
  s_mac_CurrentCell = {0xFFFFFFFF, 0xFFFF};
  // Frees each row before the first T3172 can start. Static storage alone would leave carrier 0 in
  // all ten rows, and 0 is a valid carrier number, so the rows would seem taken.
  for (t_mac_Cell& c : a_mac_CellWithT3172) c = {0xFFFFFFFF, 0xFFFF};
  // All ones serves as "no TLLI"; zero-initialised storage would not tell a missing identity from
  // the value 0.
  v_mac_Tlli = 0xFFFFFFFF;
  v_mac_RrmAction = 0;
  v_mac_NbNewTransferRequested = 0;
  // The block is filled with the octet 0x2B rather than 0xFF, so it holds a defined pattern in all
  // 23 octets before RR supplies a block.
  std::memset(a_mac_RrmCtrlBlock, 0x2B, sizeof a_mac_RrmCtrlBlock);
  // Must be null before the first state change, as a leftover state here would stand for an RLC
  // abort still awaiting its answer.
  p_mac_AbortTbfNextState = nullptr;
  std::memset(&s_mac_MpPackTxPdchReq, 0, sizeof s_mac_MpPackTxPdchReq);
}

// ---- State tables ----------------------------------------------------------------------------
namespace {
// Rows ending in MAC_NEXT take the next state from the handler's return value; rows ending in
// nullptr name none. A handler that changes state therefore needs MAC_NEXT in its row. The
// surrounding namespace does not limit these macros, which stay defined to the end of the file.
#define MAC_NEXT RTK_NEXT_FROM_HANDLER
// The RLC's answers to an abort, served in every state.
#define MAC_ABORT_RSP_ROWS                                           \
  RTK_ROW(RAL_UP_TBF_ABORT_RSP, mac07_24RalUpTbfAbortRsp, MAC_NEXT), \
      RTK_ROW(RAL_DW_TBF_ABORT_RSP, mac07_25RalDwTbfAbortRsp, MAC_NEXT)
// The cell's system information as RR hands it over.
#define MAC_SI_ROWS                                                      \
  RTK_ROW(RAA_UPDATE_PSI1_REQ, mac07_02RaaUpdatePsi1Req, nullptr),       \
      RTK_ROW(RAA_UPDATE_PSI2_REQ, mac07_05RaaUpdatePsi2Req, nullptr),   \
      RTK_ROW(RAA_UPDATE_PSI3_REQ, mac07_03RaaUpdatePsi3Req, nullptr),   \
      RTK_ROW(RAA_UPDATE_PSI13_REQ, mac07_04RaaUpdatePsi13Req, nullptr), \
      RTK_ROW(RAM_UPDATE_SI_REQ, mac07_08RamUpdateSiReq, nullptr)
// Inputs that start a packet-idle procedure: until the TBF procedures serve them they are
// reported (non-blocking) and dropped, their buffers released, a request answered with its
// rejection.
#define MAC_IDLE_PROCEDURE_ROWS                                   \
  RTK_ROW(RAL_UP_MAC_IS_READY_RSP, mac07_29Ignore, nullptr),      \
      RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_29Ignore, nullptr),  \
      RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_29Ignore, nullptr), \
      RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac07_29Ignore, nullptr)
// Downlink assignments in packet idle start the downlink TBF establishment.
#define MAC_IDLE_DW_ROWS                                                                      \
  RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_30RalPeerDwAssignReqBeforeSynchro, MAC_NEXT),         \
      RTK_ROW(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, mac10_02RamImmediateAssignForDwReq, MAC_NEXT), \
      RTK_ROW(RAM_PDCH_ASSIGN_FOR_DW_REQ, mac10_03RamPdchAssignForDwReq, MAC_NEXT)
// Requests the state cannot serve.
#define MAC_NOT_READY_ROWS                                                        \
  RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_10RamSendCtrlBlockRejNotReady, nullptr), \
      RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr)
// Layer 1's answers to control blocks (RR's block is answered, also after the
// procedure that queued it ended).
#define MAC_BLOCK_ANSWER_ROWS                                      \
  RTK_ROW(MP_pack_tx_PDCH_cnf, mac07_22MpPackTxPdchCnf, MAC_NEXT), \
      RTK_ROW(MP_pack_tx_PDCH_rej, mac07_23MpPackTxPdchRej, MAC_NEXT)
// RR's control blocks and layer 1's answers to the queued blocks while a TBF runs.
#define MAC_TRANSFER_ROWS                                                                            \
  RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_06SendCtrlBlockInTransfer, nullptr), MAC_BLOCK_ANSWER_ROWS, \
      RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac07_32MacphPackTransferAnswer, nullptr),                    \
      RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac07_32MacphPackTransferAnswer, nullptr)
// Shared by idle, waiting and control acknowledgement states and by the downlink establishment.
// s_mac_WaitingInfos serves the same input with mac20_00RamMacProcedureAllowedReq instead, because
// there it brings the first permission rather than a change of cell. The states with an
// established TBF don't have this row.
#define MAC_CELL_CHANGE_ROW RTK_ROW(RAM_MAC_PROCEDURE_ALLOWED_REQ, mac07_21RamMacProcedureAllowedReq, MAC_NEXT)
// Has to be the last row of a table: control passes to s_mac_T3172Expiry, whose default row takes
// whatever is left, so a row placed after it would not be reached. This also means a state needs
// no T3172 rows of its own.
#define MAC_END RTK_CONTINUE_ROW(s_mac_T3172Expiry)
// The end of a state that keeps some inputs for the next state.
#define MAC_END_SAVING(saved) RTK_SAVE_ROW(saved), MAC_END
// Layer 1's answers to the control blocks queued during a TBF.
#define MAC_MP_ROWS \
  MAC_BLOCK_ANSWER_ROWS, RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr)
}  // namespace

// The shared end of the state tables. T3172 can expire in any state, since it belongs to a cell
// and not to the procedure in progress, so its ten codes are served here by one handler. The
// default row must stay last, or it would hide the rows below it. The keyword extern gives the
// const table external linkage, as for the other tables.
extern const t_OperationDescriptor s_mac_T3172Expiry[] = {
    RTK_ROW(0x021E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0226, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x022E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0236, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x023E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0256, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x025E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0266, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x026E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0276, mac07_07T3172Expiry, MAC_NEXT),
    RTK_DEFAULT_ROW(mac16_02Unserved, nullptr),
};

// State 20: the MAC has no permission from RR yet, so uplink requests are refused as not ready.
// The start response still has a handler, because it carries assignment buffers that must be
// released. RAM_START_MAC_PROCEDURE_ERR has a row with neither handler nor next state, which keeps
// a late error from reaching mac16_02Unserved.
extern const t_OperationDescriptor s_mac_WaitingInfos[] = {
    RTK_ROW(RAM_MAC_PROCEDURE_ALLOWED_REQ, mac20_00RamMacProcedureAllowedReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac21_01RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAA_START_MAC_PROCEDURE_RSP, mac07_28RaaStartMacProcedureRspInIdle, nullptr),
    RTK_ROW(RAM_START_MAC_PROCEDURE_ERR, nullptr, nullptr),
    MAC_SI_ROWS,
    MAC_NOT_READY_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_BLOCK_ANSWER_ROWS,
    MAC_END_SAVING(a_mac_Saved20),
};

// The uplink requests of packet idle and of the wait for the RLC uplink's ready response.
#define MAC_UP_IDLE_ROWS                                                       \
  RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac10_00RalUpTbfEstablishReq, MAC_NEXT),   \
      RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac10_01RamSendCtrlBlockReq, MAC_NEXT), \
      RTK_ROW(RAL_DW_START_CTRL_ACK_REQ, mac10_09RalDwStartCtrlAckReq, MAC_NEXT)
// The establishment request has its own handler here, while a control block of RR is refused.
// RAL_DW_START_CTRL_ACK_REQ, which packet idle serves, has no row: it is kept if a_mac_Saved11
// lists it and otherwise goes to mac16_02Unserved.
#define MAC_UP_READY_ROWS                                                        \
  RTK_ROW(RAL_UP_MAC_IS_READY_RSP, mac11_00RalUpMacIsReadyRsp, MAC_NEXT),        \
      RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac11_01RalUpTbfEstablishReq, MAC_NEXT), \
      RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_10RamSendCtrlBlockRejNotReady, nullptr)
// State 10. The order matters: MAC_UP_IDLE_ROWS comes before MAC_IDLE_PROCEDURE_ROWS, and both
// name RAL_UP_TBF_ESTABLISH_REQ and RAM_SEND_CTRL_BLOCK_REQ. The first match serves, so these two
// reach mac10_00 and mac10_01, and mac07_29Ignore is left with the ready response and RR's abort.
// With the groups swapped, no uplink procedure would start.
extern const t_OperationDescriptor s_mac_PacketIdle[] = {
    MAC_UP_IDLE_ROWS,        MAC_CELL_CHANGE_ROW, MAC_SI_ROWS,           MAC_IDLE_DW_ROWS,
    MAC_IDLE_PROCEDURE_ROWS, MAC_ABORT_RSP_ROWS,  MAC_BLOCK_ANSWER_ROWS, MAC_END,
};
// State 11. MAC_UP_READY_ROWS hides three of the four rows in MAC_IDLE_PROCEDURE_ROWS, so of that
// group just RAM_ABORT_MAC_PROCEDURE_REQ gets to mac07_29Ignore. There is nothing to abort yet, as
// RR has not been asked to start a procedure.
extern const t_OperationDescriptor s_mac_WaitingForRlcUpReadyRsp[] = {
    MAC_UP_READY_ROWS,     MAC_CELL_CHANGE_ROW,           MAC_SI_ROWS, MAC_IDLE_PROCEDURE_ROWS, MAC_ABORT_RSP_ROWS,
    MAC_BLOCK_ANSWER_ROWS, MAC_END_SAVING(a_mac_Saved11),
};
// State 21: the stop has been indicated and RR's response is awaited. RR may abort instead of
// responding, so both inputs lead out. Answers to control blocks queued earlier are still served,
// since layer 1 can give them after the procedure has ended.
extern const t_OperationDescriptor s_mac_WaitingForReturnToIdle[] = {
    RTK_ROW(RAM_STOP_MAC_PROCEDURE_RSP, mac21_00RamStopMacProcedureRsp, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac21_01RamAbortMacProcedureReq, MAC_NEXT),
    MAC_SI_ROWS,
    RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_10RamSendCtrlBlockRejNotReady, nullptr),
    MAC_ABORT_RSP_ROWS,
    MAC_BLOCK_ANSWER_ROWS,
    MAC_END_SAVING(a_mac_Saved21),
};

// The states waiting for RR's start response, or sending a control acknowledgement in idle: an
// uplink request meanwhile is kept for the next state.
#define MAC_CTRL_ACK_ROWS RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac12_02RamAbortMacProcedureReq, MAC_NEXT)
// The abort row is separate because it is also needed in s_mac_PacketControlAckSending, where RR
// has already responded and the other two rows no longer apply.
#define MAC_CTRL_ACK_SYNCHRO_ROWS                                                  \
  RTK_ROW(RAA_START_MAC_PROCEDURE_RSP, mac12_00RaaStartMacProcedureRsp, MAC_NEXT), \
      RTK_ROW(RAM_START_MAC_PROCEDURE_ERR, mac12_01RamStartMacProcedureErr, MAC_NEXT), MAC_CTRL_ACK_ROWS
// State 12: the RLC downlink wants to send a control acknowledgement and RR's consent is pending.
// A control block of RR is refused at once rather than kept, so RR gets its answer without waiting
// for the acknowledgement to end.
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForControlAckSending[] = {
    MAC_CTRL_ACK_SYNCHRO_ROWS,
    MAC_CELL_CHANGE_ROW,
    MAC_SI_ROWS,
    RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_10RamSendCtrlBlockRejNotReady, nullptr),
    MAC_ABORT_RSP_ROWS,
    MAC_END_SAVING(a_mac_Saved12),
};
// State 14: entered after RR's consent, it ends when the RLC downlink sends
// RAL_DW_END_CTRL_ACK_REQ or when RR aborts. The abort is served by the same handler as in state
// 12.
extern const t_OperationDescriptor s_mac_PacketControlAckSending[] = {
    RTK_ROW(RAL_DW_END_CTRL_ACK_REQ, mac14_00RalDwEndCtrlAckReq, MAC_NEXT),
    MAC_CTRL_ACK_ROWS,
    MAC_CELL_CHANGE_ROW,
    MAC_SI_ROWS,
    RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_10RamSendCtrlBlockRejNotReady, nullptr),
    MAC_ABORT_RSP_ROWS,
    MAC_END_SAVING(a_mac_Saved14),
};
// RR's answers to the start of a control-block sending or an uplink establishment.
#define MAC_CTRL_BLOCK_SYNCHRO_ROWS                                                    \
  RTK_ROW(RAA_START_MAC_PROCEDURE_RSP, mac60_01RaaStartMacProcedureRsp, MAC_NEXT),     \
      RTK_ROW(RAM_START_MAC_PROCEDURE_ERR, mac40_03RamStartMacProcedureErr, MAC_NEXT), \
      RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac60_03RrmAbortCtrlBlockSending, MAC_NEXT)
// Differs from the control-block group in its last row: the RLC owns this request and may withdraw
// it with RAL_UP_TBF_RELEASE_REQ while RR has not yet answered. A start error goes to
// mac40_03RamStartMacProcedureErr in both groups, so that handler must cope with either procedure.
#define MAC_UP_SYNCHRO_ROWS                                                            \
  RTK_ROW(RAA_START_MAC_PROCEDURE_RSP, mac40_00RaaStartMacProcedureRsp, MAC_NEXT),     \
      RTK_ROW(RAM_START_MAC_PROCEDURE_ERR, mac40_03RamStartMacProcedureErr, MAC_NEXT), \
      RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac40_04RamAbortMacProcedureReq, MAC_NEXT), \
      RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac40_07RalUpTbfReleaseReq, MAC_NEXT)
// A downlink assignment while RR's start response is awaited takes precedence (RR's immediate and
// PDCH assignments by their handlers), then what the waiting states share.
#define MAC_SYNCHRO_TAIL(ia, pdch)                                                                                 \
  RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_30RalPeerDwAssignReqBeforeSynchro, MAC_NEXT),                              \
      RTK_ROW(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, ia, MAC_NEXT), RTK_ROW(RAM_PDCH_ASSIGN_FOR_DW_REQ, pdch, MAC_NEXT), \
      MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END
// State 60. The two arguments are the handlers for RR's immediate and PDCH assignments. They
// differ from those of state 40 because the request given up is different: here a control block of
// RR, there an establishment asked by the RLC.
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForCtrlBlockSending[] = {
    MAC_CTRL_BLOCK_SYNCHRO_ROWS,
    MAC_SYNCHRO_TAIL(mac60_04RamImmediateAssignForDwReq, mac60_05RamPdchAssignForDwReq),
};
// State 40. A second establishment request or a control block arriving now is refused by
// MAC_NOT_READY_ROWS in the tail, so one uplink request at a time is pending towards RR.
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForUpEstab[] = {
    MAC_UP_SYNCHRO_ROWS,
    MAC_SYNCHRO_TAIL(mac40_09RamImmediateAssignForDwReq, mac40_10RamPdchAssignForDwReq),
};
// State 31. Layer 1's transfer answers have rows here although RR's response is what the state
// waits for; confirmation and rejection share one handler and name no next state, so they don't
// end the wait. A further assignment from RR is also served, by mac31_02 or mac31_03.
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForDwEstab[] = {
    RTK_ROW(RAA_START_MAC_PROCEDURE_RSP, mac31_00RaaStartMacProcedureRsp, MAC_NEXT),
    RTK_ROW(RAM_START_MAC_PROCEDURE_ERR, mac31_01RamStartMacProcedureErr, MAC_NEXT),
    RTK_ROW(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, mac31_02RamImmediateAssignForDwReq, MAC_NEXT),
    RTK_ROW(RAM_PDCH_ASSIGN_FOR_DW_REQ, mac31_03RamPdchAssignForDwReq, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac31_04MacphPackTransferCnfRej, nullptr),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac31_04MacphPackTransferCnfRej, nullptr),
    RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_30RalPeerDwAssignReqBeforeSynchro, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac21_01RamAbortMacProcedureReq, MAC_NEXT),
    MAC_CELL_CHANGE_ROW,
    MAC_SI_ROWS,
    MAC_NOT_READY_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END,
};

// The uplink procedures' states: their own rows, then what the access, establishment and TBF
// states share.
// Access and single-block states: further access bursts are reported to the RLC downlink; a
// downlink assignment after RR's start response is taken (the single block keeps it instead).
#define MAC_ACCESS_ROWS                                                                                    \
  RTK_ROW(MACPH_PACK_ALOHA_52_IND, mac07_26MacphPackAloha52Ind, nullptr), MAC_SI_ROWS, MAC_NOT_READY_ROWS, \
      MAC_ABORT_RSP_ROWS
// The general MACPH_PACK_ALOHA_52_IND row in MAC_ACCESS_ROWS comes after a state's own rows. In
// the two PRACH states it is hidden by their own row, which leads to the next state; in the states
// after them it serves the bursts that layer 1 still reports.
#define MAC_ACCESS_TAIL                                                                                               \
  RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_32PeerDwAssDuringCtrlBckSendOrUpEstAfterRrmSynch, MAC_NEXT), MAC_ACCESS_ROWS, \
      MAC_END
// Uplink establishment states whose layer-1 order is pending; a downlink immediate assignment
// still takes precedence.
#define MAC_ESTAB_TAIL(saved)                                                                          \
  RTK_ROW(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, mac07_34RamImmediateAssignForDwReq, MAC_NEXT), MAC_SI_ROWS, \
      MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END_SAVING(saved)
// States with a TBF: RR's control blocks go out on the PACCH.
#define MAC_TBF_ROWS                                                                                                 \
  MAC_TRANSFER_ROWS, RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr), MAC_SI_ROWS, \
      MAC_ABORT_RSP_ROWS
// For states that keep nothing for later. A state with a save row must use MAC_TBF_ROWS followed
// by MAC_END_SAVING, because a save row placed after MAC_END would not be reached.
#define MAC_TBF_TAIL MAC_TBF_ROWS, MAC_END
// State 61: access bursts are being sent. The first ALOHA indication moves the procedure on, T3186
// ends a wait without one, and an assignment, a reject, a queuing notification or a polling
// request may already arrive. The last two share a handler because neither grants a block to send.
extern const t_OperationDescriptor s_mac_PrachForCtrlBlockSending[] = {
    RTK_ROW(MACPH_PACK_ALOHA_52_IND, mac61_00MacphPackAloha52Ind, MAC_NEXT),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac61_02RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac61_03RalPeerAccessRejReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_QUEUING_NOTIFICATION_REQ, mac61_04RalPeerQueuingOrPollingReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_POLLING_REQUEST_REQ, mac61_04RalPeerQueuingOrPollingReq, MAC_NEXT),
    RTK_ROW(MAC_T3186, mac61_01T3186Expiry, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac61_06RamAbortMacProcedureReq, MAC_NEXT),
    MAC_ACCESS_TAIL,
};
// State 62: the burst is out and T3170 limits the wait for the network's answer. It takes the same
// network messages as state 61 but with other handlers, since PRACH sending has ended and a
// different timer is running.
extern const t_OperationDescriptor s_mac_WaitingForPccchAssignForCtrlBlockSending[] = {
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac62_00RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac62_01RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_QUEUING_NOTIFICATION_REQ, mac62_02RalPeerQueuingOrPollingReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_POLLING_REQUEST_REQ, mac62_02RalPeerQueuingOrPollingReq, MAC_NEXT),
    RTK_ROW(MAC_T3170, mac62_04T3170Expired, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac62_05RamAbortMacProcedureReq, MAC_NEXT),
    MAC_ACCESS_TAIL,
};
// State 63: after a reject, T3170 keeps running because an assignment may still follow. The
// handlers are those of state 62, so they must work from both states. Queuing and polling messages
// have no row here and fall through to mac16_02Unserved.
extern const t_OperationDescriptor s_mac_AccessRejectedForCtrlBlockSending[] = {
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac62_00RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac62_01RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(MAC_T3170, mac62_04T3170Expired, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac62_05RamAbortMacProcedureReq, MAC_NEXT),
    MAC_ACCESS_TAIL,
};
// State 64: one uplink block has been requested and layer 1's confirmation or rejection decides
// the outcome. It uses MAC_ACCESS_ROWS and not MAC_ACCESS_TAIL: the tail's row would take a
// downlink assignment at once and cut off the block, and its MAC_END would leave no place for the
// save row.
extern const t_OperationDescriptor s_mac_UpSingleBlockRequestedForCtrlBlockSending[] = {
    RTK_ROW(MACPH_PACK_UL_SINGLE_BLOCK_CNF, mac64_00MacphPackUlSingleBlockCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_UL_SINGLE_BLOCK_REJ, mac64_01MacphPackUlSingleBlockRej, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac60_03RrmAbortCtrlBlockSending, MAC_NEXT),
    MAC_ACCESS_ROWS,
    MAC_END_SAVING(a_mac_Saved64),
};
// State 41, the establishment's counterpart of state 61. The RLC may withdraw its request here,
// which has no equivalent when RR's block is sent. A polling request has no row of its own in this
// state and goes to mac16_02Unserved.
extern const t_OperationDescriptor s_mac_PrachForUpEstab[] = {
    RTK_ROW(MACPH_PACK_ALOHA_52_IND, mac41_00MacphPackAloha52Ind, MAC_NEXT),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac41_04RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac41_01RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_QUEUING_NOTIFICATION_REQ, mac41_05RalPeerQueuingNotificationReq, MAC_NEXT),
    RTK_ROW(MAC_T3186, mac41_03T3186Expired, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac40_04RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac40_07RalUpTbfReleaseReq, MAC_NEXT),
    MAC_ACCESS_TAIL,
};
// State 42. T3170 bounds the wait after the access bursts. Abort and release use the same handlers
// as states 40 and 41, so these must clean up whichever timer or PRACH activity is in progress.
extern const t_OperationDescriptor s_mac_WaitingForPccchAssignForUpEstab[] = {
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac42_00RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac42_02RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_QUEUING_NOTIFICATION_REQ, mac42_03RalPeerQueuingNotificationReq, MAC_NEXT),
    RTK_ROW(MAC_T3170, mac42_01T3170Expired, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac40_04RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac40_07RalUpTbfReleaseReq, MAC_NEXT),
    MAC_ACCESS_TAIL,
};
// State 43 serves two cases in one table: after a reject T3170 is the timer that matters, after a
// queuing notification T3162. Both expiry rows are needed, as either may have brought the MAC
// here. A T3170 expiry is treated as in state 42, by mac42_01T3170Expired.
extern const t_OperationDescriptor s_mac_AccessRejectedOrQueuedForUpEstab[] = {
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac43_00RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(MAC_T3162, mac43_01T3162Expired, MAC_NEXT),
    RTK_ROW(MAC_T3170, mac42_01T3170Expired, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac40_04RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac40_07RalUpTbfReleaseReq, MAC_NEXT),
    MAC_ACCESS_TAIL,
};
// State 44: the assignment has been accepted and layer 1 has been ordered to transfer. RR's abort
// goes to mac47_11, the handler of the established TBF, and no longer to mac40_04, as resources
// are already being set up. A new assignment is still taken, by mac44_04.
extern const t_OperationDescriptor s_mac_TransferRequestedForUpEstabInOnePhase[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac44_02MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac44_03MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac44_04RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac40_07RalUpTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac47_11RamAbortMacProcedureReq, MAC_NEXT),
    // The answer to a control acknowledgement queued from the CCCH assignment's poll.
    RTK_ROW(MP_pack_tx_PDCH_cnf, mac07_22MpPackTxPdchCnf, MAC_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_rej, mac07_23MpPackTxPdchRej, MAC_NEXT),
    MAC_ESTAB_TAIL(a_mac_Saved44),
};
// State 46: layer 1 is being moved to the resources of the second assignment. Unlike state 44 it
// serves a PDCH release and power or timing updates, because a block was already sent on the
// PACCH. A release from the RLC has no row: it waits if a_mac_Saved46 lists it, else
// mac16_02Unserved gets it.
extern const t_OperationDescriptor s_mac_TransferRequestedForUpEstabInTwoPhases[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac46_00MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac46_01MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAL_PEER_PDCH_RELEASE_REQ, mac47_14RalPeerPdchReleaseReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac47_11RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr),
    RTK_ROW(MP_pack_tx_PDCH_cnf, mac07_22MpPackTxPdchCnf, MAC_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_rej, mac07_23MpPackTxPdchRej, MAC_NEXT),
    MAC_ESTAB_TAIL(a_mac_Saved46),
};
// The uplink TBF, its modification and release.
#define MAC_UP_TBF_ROWS                                                                \
  RTK_ROW(RAL_UP_UPLINK_ACKNACK_REQ, mac47_05RalUpUplinkAckNackReq, MAC_NEXT),         \
      RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac40_07RalUpTbfReleaseReq, MAC_NEXT),           \
      RTK_ROW(RAL_UP_ALLOC_EXHAUSTED_REQ, mac48_07RalUpAllocExhaustedReq, MAC_NEXT),   \
      RTK_ROW(RAL_PEER_TBF_RELEASE_REQ, mac47_10RalPeerTbfReleaseReq, MAC_NEXT),       \
      RTK_ROW(RAL_PEER_PDCH_RELEASE_REQ, mac47_14RalPeerPdchReleaseReq, MAC_NEXT),     \
      RTK_ROW(MACPH_PACK_REPEAT_ALLOC_CNF, mac47_21MacphPackRepeatAllocCnf, MAC_NEXT), \
      RTK_ROW(MACPH_PACK_REPEAT_ALLOC_REJ, mac47_22MacphPackRepeatAllocRej, MAC_NEXT), \
      RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac47_11RamAbortMacProcedureReq, MAC_NEXT)
// State 45 depends on row order. Its own rows for the transfer and control-block answers stand
// before MAC_TBF_TAIL, which names the same four inputs. A MP_pack_tx_PDCH_cnf thus goes to
// mac45_02, which can advance the two-phase access, and not to the general mac07_22. T3168 bounds
// the wait for the second assignment.
extern const t_OperationDescriptor s_mac_WaitingForPacchAssignForUpEstabInTwoPhases[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac45_00MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac45_01MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_cnf, mac45_02MpPackTxPdchCnf, MAC_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_rej, mac45_03MpPackTxPdchRej, MAC_NEXT),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac45_04RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac45_06RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(MAC_T3168, mac45_05T3168Expired, MAC_NEXT),
    RTK_ROW(RAL_PEER_PDCH_RELEASE_REQ, mac47_14RalPeerPdchReleaseReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac40_04RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac40_07RalUpTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr),
    RTK_ROW(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, mac07_34RamImmediateAssignForDwReq, MAC_NEXT),
    MAC_TBF_TAIL,
};
// State 47. The table has no transfer rows of its own, so layer 1's late transfer answers reach
// mac07_32MacphPackTransferAnswer through the tail. A downlink assignment is served here directly,
// which is how a downlink TBF can be added to a running uplink one.
extern const t_OperationDescriptor s_mac_UpTbfEstablished[] = {
    RTK_ROW(RAL_UP_TBF_MODIFY_REQ, mac47_07RalUpTbfModifyReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac47_09RalUpTbfEstablishReq, MAC_NEXT),
    RTK_ROW(RAL_UP_PACKET_ACCESS_FAILURE_REQ, mac47_08RalUpPacketAccessFailureReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac47_00RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac47_03RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TIMESLOT_RECONF_REQ, mac47_13RalPeerTimeslotReconfReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac47_12RalPeerDwAssignmentReq, MAC_NEXT),
    MAC_UP_TBF_ROWS,
    MAC_TBF_TAIL,
};
// State 48: the TBF goes on sending while a new assignment is awaited, hence MAC_UP_TBF_ROWS is
// included in full. A second establishment is refused. A modify request or a downlink assignment
// has no row, so it is kept when a_mac_Saved48 lists it and is otherwise unserved.
extern const t_OperationDescriptor s_mac_WaitingForPacchAssignForUpModif[] = {
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac48_03RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(MAC_T3168, mac48_02T3168Expired, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac48_05RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TIMESLOT_RECONF_REQ, mac48_06RalPeerTimeslotReconfReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr),
    MAC_UP_TBF_ROWS,
    MAC_TBF_ROWS,
    MAC_END_SAVING(a_mac_Saved48),
};
// State 49: the modified allocation has been ordered from layer 1. The transfer rows must precede
// MAC_TBF_ROWS, which would otherwise give the answer to mac07_32MacphPackTransferAnswer, and that
// row names no next state: the MAC would stay here.
extern const t_OperationDescriptor s_mac_TransferRequestedForUpModif[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac49_00MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac49_01MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac47_00RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(MACPH_PACK_REPEAT_ALLOC_CNF, mac47_21MacphPackRepeatAllocCnf, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac47_11RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr),
    MAC_TBF_ROWS,
    MAC_END_SAVING(a_mac_Saved49),
};
// State 22: the uplink TBF is ending. The RLC's release response and a release request crossing it
// have the same handler, so either completes the release. A downlink assignment can still arrive
// now and has its own handler, as does the release of that downlink TBF.
extern const t_OperationDescriptor s_mac_NormalReleasingUpTbf[] = {
    RTK_ROW(RAL_UP_TBF_RELEASE_RSP, mac22_00RalUpTbfReleaseRsp, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac22_00RalUpTbfReleaseRsp, MAC_NEXT),
    RTK_ROW(RAL_UP_UPLINK_ACKNACK_REQ, mac22_01RalUpUplinkAckNackReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TBF_RELEASE_REQ, mac22_02RalPeerTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac22_03RalPeerDwAssignReq, MAC_NEXT),
    RTK_ROW(RAL_DW_TBF_RELEASE_REQ, mac22_04RalDwTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac22_05RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr),
    MAC_TBF_TAIL,
};

// ---- The downlink TBF states ---------------------------------------------------------------------
extern const t_OperationDescriptor s_mac_TransferRequestedForDwEstab[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac32_00MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac32_01MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_31RalPeerDwAssignReqAfterRrmSynchro, MAC_NEXT),
    RTK_ROW(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, mac32_04RamImmediateAssignForDwReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac32_03RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr),
    RTK_ROW(MP_pack_tx_PDCH_cnf, mac07_22MpPackTxPdchCnf, MAC_NEXT),
    RTK_ROW(MP_pack_tx_PDCH_rej, mac07_23MpPackTxPdchRej, MAC_NEXT),
    MAC_CELL_CHANGE_ROW,
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END_SAVING(a_mac_Saved32),
};
// What the states with a downlink TBF alone share.
#define MAC_DW_ROWS                                                                             \
  RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_33ResourceReassignmentForDownlink, MAC_NEXT),           \
      RTK_ROW(RAL_PEER_TBF_RELEASE_REQ, mac33_01RalPeerTbfReleaseReq, MAC_NEXT),                \
      RTK_ROW(RAL_PEER_PDCH_RELEASE_REQ, mac33_02RalPeerPdchReleaseReq, MAC_NEXT),              \
      RTK_ROW(RAL_DW_TBF_RELEASE_REQ, mac33_03RalDwTbfReleaseReq, MAC_NEXT),                    \
      RTK_ROW(RAL_UP_PACKET_ACCESS_FAILURE_REQ, mac33_06RalUpPacketAccessFailureReq, MAC_NEXT), \
      RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac33_05RamAbortMacProcedureReq, MAC_NEXT)
// State 33, the downlink TBF alone. An uplink request starts the establishment on the running TBF
// instead of going through PRACH. Test mode can be requested in this state and in no other table.
// RAL_DW_TBF_ESTABLISH_RSP names no next state, as the TBF already counts as established.
extern const t_OperationDescriptor s_mac_DwTbfEstablished[] = {
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac33_04RalUpTbfEstablishReq, MAC_NEXT),
    RTK_ROW(RAL_DW_TBF_ESTABLISH_RSP, mac33_07RalDwTbfEstablishRsp, nullptr),
    RTK_ROW(RAG_TEST_MODE_REQ, mac33_08RagTestModeReq, MAC_NEXT),
    MAC_DW_ROWS,
    MAC_TRANSFER_ROWS,
    RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr),
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END,
};
// State 34: a changed downlink allocation is pending in layer 1. Releases and RR's abort use the
// handlers of state 33, which must therefore also work with a transfer order outstanding.
// MAC_MP_ROWS is used in place of MAC_TRANSFER_ROWS, so the transfer answers belong to mac34_00
// and mac34_01.
extern const t_OperationDescriptor s_mac_TransferRequestedForDwModif[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac34_00MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac34_01MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr),
    RTK_ROW(RAL_DW_TBF_RELEASE_REQ, mac33_03RalDwTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_UP_PACKET_ACCESS_FAILURE_REQ, mac33_06RalUpPacketAccessFailureReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac33_05RamAbortMacProcedureReq, MAC_NEXT),
    MAC_MP_ROWS,
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END_SAVING(a_mac_Saved34),
};
// State 35: the downlink TBF runs while T3168 limits the wait for an uplink assignment. The uplink
// may be granted by an uplink assignment or by a timeslot reconfiguration, so both have rows. The
// release rows have their own handlers here, because ending one direction must also settle the
// other one's pending request.
extern const t_OperationDescriptor s_mac_WaitingForPacchAssignForUpEstabDuringDw[] = {
    RTK_ROW(RAL_DW_TBF_CHANNEL_REQUEST_RSP, mac35_00RalDwTbfChannelRequestRsp, nullptr),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac35_03RalPeerUpAssignmentReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac35_06RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TIMESLOT_RECONF_REQ, mac35_04RalPeerTimeslotReconfReq, MAC_NEXT),
    RTK_ROW(MAC_T3168, mac35_02TimerT3168Expired, MAC_NEXT),
    RTK_ROW(RAL_DW_TBF_RELEASE_REQ, mac35_01RalDwTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac35_10RalUpTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TBF_RELEASE_REQ, mac35_07RalPeerTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_PDCH_RELEASE_REQ, mac35_08RalPeerPdchReleaseReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac35_09RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_33ResourceReassignmentForDownlink, MAC_NEXT),
    MAC_TRANSFER_ROWS,
    RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr),
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END_SAVING(a_mac_Saved35),
};
// What the states with both TBFs share.
#define MAC_UP_AND_DW_ROWS                                                               \
  RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_33ResourceReassignmentForDownlink, MAC_NEXT),    \
      RTK_ROW(RAL_PEER_TBF_RELEASE_REQ, mac50_04RalPeerTbfReleaseReq, MAC_NEXT),         \
      RTK_ROW(RAL_PEER_PDCH_RELEASE_REQ, mac50_05RalPeerPdchReleaseReq, MAC_NEXT),       \
      RTK_ROW(RAL_DW_TBF_RELEASE_REQ, mac50_09RalDwTbfReleaseReq, MAC_NEXT),             \
      RTK_ROW(RAL_UP_ALLOC_EXHAUSTED_REQ, mac51_09RalUpAllocExhaustedReq, MAC_NEXT),     \
      RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac50_00RalPeerUpAssignReq, MAC_NEXT),             \
      RTK_ROW(RAL_PEER_TIMESLOT_RECONF_REQ, mac50_02RalPeerTimeslotReconfReq, MAC_NEXT), \
      RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac50_08RalUpTbfReleaseReq, MAC_NEXT),             \
      RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac50_10RamAbortMacProcedureReq, MAC_NEXT)
// Layer 1's answers to a fixed-allocation repeat request while both TBFs run.
#define MAC_UP_AND_DW_REPEAT_ROWS                                                  \
  RTK_ROW(MACPH_PACK_REPEAT_ALLOC_CNF, mac50_30MacphPackRepeatAllocCnf, MAC_NEXT), \
      RTK_ROW(MACPH_PACK_REPEAT_ALLOC_REJ, mac50_31MacphPackRepeatAllocRej, MAC_NEXT)
// State 50. The acknowledgement handler mac47_05 and the access failure handler mac33_06 are
// borrowed from the single-direction states, so a change to either affects this state too. An
// establishment request has no row, as an uplink TBF already exists.
extern const t_OperationDescriptor s_mac_UpAndDwTbfEstablished[] = {
    RTK_ROW(RAL_UP_PACKET_ACCESS_FAILURE_REQ, mac33_06RalUpPacketAccessFailureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_UPLINK_ACKNACK_REQ, mac47_05RalUpUplinkAckNackReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_REQ, mac50_07RalUpTbfModifyReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac50_03RalPeerAccessRejectReq, MAC_NEXT),
    MAC_UP_AND_DW_ROWS,
    MAC_UP_AND_DW_REPEAT_ROWS,
    MAC_TRANSFER_ROWS,
    RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr),
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END,
};
// State 51. An access failure and an exhausted allocation both go to mac51_09, the second through
// MAC_UP_AND_DW_ROWS. A modify request uses mac47_07, the handler of the uplink-only state, and
// not mac50_07 as in state 50. T3168 limits the wait for the assignment.
extern const t_OperationDescriptor s_mac_WaitingForPacchAssignForUpModifDuringDw[] = {
    RTK_ROW(MAC_T3168, mac51_01T3168Expired, MAC_NEXT),
    RTK_ROW(RAL_PEER_ACCESS_REJECT_REQ, mac51_04RalPeerAccessRejectReq, MAC_NEXT),
    RTK_ROW(RAL_UP_PACKET_ACCESS_FAILURE_REQ, mac51_09RalUpAllocExhaustedReq, MAC_NEXT),
    RTK_ROW(RAL_UP_UPLINK_ACKNACK_REQ, mac47_05RalUpUplinkAckNackReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_MODIFY_REQ, mac47_07RalUpTbfModifyReq, MAC_NEXT),
    MAC_UP_AND_DW_ROWS,
    MAC_UP_AND_DW_REPEAT_ROWS,
    MAC_TRANSFER_ROWS,
    RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr),
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END,
};
// State 52: layer 1 has the order for the new uplink allocation. MAC_UP_AND_DW_ROWS is left out,
// so assignments and releases of either TBF are not acted on before the answer; they wait when
// a_mac_Saved52 lists them. Answers to a repeat request sent earlier are still served.
extern const t_OperationDescriptor s_mac_TransferRequestedForUpModifDuringDw[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac52_00MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac52_01MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac52_02RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TIMESLOT_RECONF_REQ, mac52_03RalPeerTimeslotReconfReq, MAC_NEXT),
    MAC_UP_AND_DW_REPEAT_ROWS,
    MAC_MP_ROWS,
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END_SAVING(a_mac_Saved52),
};
// State 53, the downlink counterpart of state 52. An access failure has its own handler here,
// mac53_03, and not mac33_06, because a transfer order is outstanding and both TBFs are concerned.
extern const t_OperationDescriptor s_mac_TransferRequestedForDwModifDuringUp[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac53_00MacphPackTransferCnf, MAC_NEXT),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac53_01MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac53_02RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAL_UP_PACKET_ACCESS_FAILURE_REQ, mac53_03RalUpPacketAccessFailureReq, MAC_NEXT),
    MAC_UP_AND_DW_REPEAT_ROWS,
    MAC_MP_ROWS,
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END_SAVING(a_mac_Saved53),
};
// State 56. RR's control blocks are refused, so MAC_MP_ROWS serves the answers to blocks queued
// before or for acknowledgements. A transfer confirmation names no next state, while a rejection
// can lead out. The abort handler is that of the states with both TBFs, so it must also fit test
// mode.
extern const t_OperationDescriptor s_mac_TestMode[] = {
    RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac56_04MacphPackTransferCnf, nullptr),
    RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac56_08MacphPackTransferRej, MAC_NEXT),
    RTK_ROW(RAL_PEER_DW_ASSIGN_REQ, mac07_33ResourceReassignmentForDownlink, MAC_NEXT),
    RTK_ROW(RAL_PEER_UP_ASSIGN_REQ, mac56_07RalPeerUpAssignReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TIMESLOT_RECONF_REQ, mac56_06RalPeerTimeslotReconfReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_TBF_RELEASE_REQ, mac56_02RalPeerTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_PEER_PDCH_RELEASE_REQ, mac56_03RalPeerPdchReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_DW_TBF_RELEASE_REQ, mac56_01RalDwTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac56_05RalUpTbfEstablishReq, nullptr),
    RTK_ROW(RAL_UP_TBF_RELEASE_REQ, mac56_10RalUpTbfReleaseReq, MAC_NEXT),
    RTK_ROW(RAL_UP_UPLINK_ACKNACK_REQ, mac47_05RalUpUplinkAckNackReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac50_10RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_10RamSendCtrlBlockRejNotReady, nullptr),
    MAC_MP_ROWS,
    MAC_SI_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END,
};

// ---- State numbers ---------------------------------------------------------------------------
extern const t_mac_StateNumber a_mac_StateNumbers[MAC_NB_STATES] = {
    {s_mac_WaitingInfos, 20},
    {s_mac_PacketIdle, 10},
    {s_mac_WaitingForRlcUpReadyRsp, 11},
    {s_mac_WaitingForReturnToIdle, 21},
    {s_mac_WaitingForRrmSynchroForControlAckSending, 12},
    {s_mac_PacketControlAckSending, 14},
    {s_mac_WaitingForRrmSynchroForCtrlBlockSending, 60},
    {s_mac_PrachForCtrlBlockSending, 61},
    {s_mac_WaitingForPccchAssignForCtrlBlockSending, 62},
    {s_mac_AccessRejectedForCtrlBlockSending, 63},
    {s_mac_UpSingleBlockRequestedForCtrlBlockSending, 64},
    {s_mac_WaitingForRrmSynchroForUpEstab, 40},
    {s_mac_PrachForUpEstab, 41},
    {s_mac_WaitingForPccchAssignForUpEstab, 42},
    {s_mac_AccessRejectedOrQueuedForUpEstab, 43},
    {s_mac_TransferRequestedForUpEstabInOnePhase, 44},
    {s_mac_WaitingForPacchAssignForUpEstabInTwoPhases, 45},
    {s_mac_TransferRequestedForUpEstabInTwoPhases, 46},
    {s_mac_WaitingForRrmSynchroForDwEstab, 31},
    {s_mac_TransferRequestedForDwEstab, 32},
    {s_mac_UpTbfEstablished, 47},
    {s_mac_WaitingForPacchAssignForUpModif, 48},
    {s_mac_TransferRequestedForUpModif, 49},
    {s_mac_NormalReleasingUpTbf, 22},
    {s_mac_DwTbfEstablished, 33},
    {s_mac_TransferRequestedForDwModif, 34},
    {s_mac_WaitingForPacchAssignForUpEstabDuringDw, 35},
    {s_mac_UpAndDwTbfEstablished, 50},
    {s_mac_WaitingForPacchAssignForUpModifDuringDw, 51},
    {s_mac_TransferRequestedForUpModifDuringDw, 52},
    {s_mac_TransferRequestedForDwModifDuringUp, 53},
    {s_mac_TestMode, 56},
};

// Gives the address of the active state's table. That address is the state's identity in the MAC,
// so states are compared as pointers.
t_RtkState mac00_02ActiveState() {
  // Starts as null so that the result is defined even if the kernel call leaves it untouched;
  // mac00_01GetMacStateNumber then returns 0.
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_MAC, 0, &s);
  return s;
}

// Looks the active table up in a_mac_StateNumbers: with s_mac_PrachForUpEstab active it returns
// 41. A state added to the MAC needs an entry there, or it is reported as 0.
u8 mac00_01GetMacStateNumber() {
  const t_RtkState s = mac00_02ActiveState();
  for (const t_mac_StateNumber& n : a_mac_StateNumbers)
    if (n.state == s) return n.number;
  // No entry of the table carries the number 0, so callers can tell an unknown or missing state
  // from a real one.
  return 0;
}
