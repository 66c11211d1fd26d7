// The MAC process: its data, constant tables, start and state tables.
//
// Each state table lists the inputs the state serves, then continues into the common table
// s_mac_T3172Expiry, which serves the ten T3172 expiries and reports anything else as a blocking
// unexpected event. The TBF procedure states (access, establishment, transfer, release) carry
// only the handlers they share with the other states; their own rows come with the TBF
// procedures.
#include <cstring>

#include "din3def.h"
#include "mac_proc.h"

// ---- Data ------------------------------------------------------------------------------------
t_mac_CellInfo s_mac_CellInfo;
t_mac_Flags s_mac_Flags;
t_mac_UplinkTbf s_mac_UplinkTbf;
t_mac_DownlinkTbf s_mac_DownlinkTbf;
t_mac_UpAndDwTbf s_mac_UpAndDwTbf;
t_mac_PacketDownlinkAssignment s_mac_DownAssignment;
t_mac_TestModeParameters s_mac_TestModeParameters;
t_mac_Cell s_mac_CurrentCell;
t_mac_Cell a_mac_CellWithT3172[MAC_NB_T3172];
u32 v_mac_Tlli;
u8 v_mac_RrmAction;
u8 v_mac_NbNewTransferRequested;
u8 a_mac_RrmCtrlBlock[23];
t_RtkState p_mac_AbortTbfNextState;
t_pack_tx_PDCH_req s_mac_MpPackTxPdchReq;

// ---- Constant tables (3GPP TS 04.60 codings, 3GPP TS 05.02 annex B) -----------------------------
const u8 ar_mac_PrachParamMaxRetrans[4] = {1, 2, 4, 7};
const u8 ar_mac_PrachParamTxInt[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 25, 32, 50};
const u8 ar_mac_PrachParamS[10] = {12, 15, 20, 30, 41, 55, 76, 109, 163, 217};
const u8 ar_mac_TimeslotAlloc[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const u8 ar_mac_NbMaxRxTimeslot[29] = {1, 2, 2, 3, 2, 3, 3, 4, 3, 4, 4, 4, 3, 4, 5,
                                       6, 7, 8, 6, 6, 6, 6, 6, 8, 8, 8, 8, 8, 8};
const u8 ar_mac_NbMaxTxTimeslot[29] = {1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 4, 3, 4, 5,
                                       6, 7, 8, 2, 3, 4, 4, 6, 2, 3, 4, 4, 6, 8};
const u8 ar_mac_SumTimeslot[29] = {2, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const u8 ar_mac_TtbValueBitmap[29] = {2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const u8 ar_mac_TraValueBitmap[29] = {4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 3, 3, 3,
                                      2, 1, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
const u16 ar_mac_T3172Type[MAC_NB_T3172] = {0x021E, 0x0226, 0x022E, 0x0236, 0x023E,
                                            0x0256, 0x025E, 0x0266, 0x026E, 0x0276};

// ---- Start -----------------------------------------------------------------------------------
void mac00_00Init() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_MAC, &id);
  std::memset(&s_mac_CellInfo, 0xFF, sizeof s_mac_CellInfo);
  std::memset(&s_mac_Flags, 0, sizeof s_mac_Flags);
  std::memset(&s_mac_UpAndDwTbf, 0xFF, sizeof s_mac_UpAndDwTbf);
  std::memset(&s_mac_DownAssignment, 0xFF, sizeof s_mac_DownAssignment);
  std::memset(&s_mac_TestModeParameters, 0xFF, sizeof s_mac_TestModeParameters);
  mac05_25ResetTbfInfo(3);
  s_mac_CurrentCell = {0xFFFFFFFF, 0xFFFF};
  for (t_mac_Cell& c : a_mac_CellWithT3172) c = {0xFFFFFFFF, 0xFFFF};
  v_mac_Tlli = 0xFFFFFFFF;
  v_mac_RrmAction = 0;
  v_mac_NbNewTransferRequested = 0;
  std::memset(a_mac_RrmCtrlBlock, 0x2B, sizeof a_mac_RrmCtrlBlock);
  p_mac_AbortTbfNextState = nullptr;
  std::memset(&s_mac_MpPackTxPdchReq, 0, sizeof s_mac_MpPackTxPdchReq);
}

// ---- State tables ----------------------------------------------------------------------------
namespace {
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
// rejection. The first group is dropped so in every idle state, the second where MAC is ready.
#define MAC_IDLE_DROP_ROWS                                           \
  RTK_ROW(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, mac07_29Ignore, nullptr), \
      RTK_ROW(RAM_PDCH_ASSIGN_FOR_DW_REQ, mac07_29Ignore, nullptr),  \
      RTK_ROW(RAL_DW_START_CTRL_ACK_REQ, mac07_29Ignore, nullptr),   \
      RTK_ROW(RAG_TEST_MODE_REQ, mac07_29Ignore, nullptr), RTK_ROW(RAL_UP_MAC_IS_READY_RSP, mac07_29Ignore, nullptr)
#define MAC_IDLE_PROCEDURE_ROWS                                                  \
  MAC_IDLE_DROP_ROWS, RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_29Ignore, nullptr), \
      RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_29Ignore, nullptr),                \
      RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac07_29Ignore, nullptr)
// Requests the state cannot serve.
#define MAC_NOT_READY_ROWS                                                        \
  RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_10RamSendCtrlBlockRejNotReady, nullptr), \
      RTK_ROW(RAL_UP_TBF_ESTABLISH_REQ, mac07_11RalUpTbfEstablishRejNotReady, nullptr)
// RR's control blocks and layer 1's answers to the queued blocks while a TBF runs.
#define MAC_TRANSFER_ROWS                                                         \
  RTK_ROW(RAM_SEND_CTRL_BLOCK_REQ, mac07_06SendCtrlBlockInTransfer, nullptr),     \
      RTK_ROW(MP_pack_tx_PDCH_cnf, mac07_22MpPackTxPdchCnf, MAC_NEXT),            \
      RTK_ROW(MP_pack_tx_PDCH_rej, mac07_23MpPackTxPdchRej, MAC_NEXT),            \
      RTK_ROW(MACPH_PACK_TRANSFER_CNF, mac07_32MacphPackTransferAnswer, nullptr), \
      RTK_ROW(MACPH_PACK_TRANSFER_REJ, mac07_32MacphPackTransferAnswer, nullptr)
#define MAC_CELL_CHANGE_ROW RTK_ROW(RAM_MAC_PROCEDURE_ALLOWED_REQ, mac07_21RamMacProcedureAllowedReq, MAC_NEXT)
#define MAC_END RTK_CONTINUE_ROW(s_mac_T3172Expiry)
}  // namespace

extern const t_OperationDescriptor s_mac_T3172Expiry[] = {
    RTK_ROW(0x021E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0226, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x022E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0236, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x023E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0256, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x025E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0266, mac07_07T3172Expiry, MAC_NEXT),
    RTK_ROW(0x026E, mac07_07T3172Expiry, MAC_NEXT), RTK_ROW(0x0276, mac07_07T3172Expiry, MAC_NEXT),
    RTK_DEFAULT_ROW(mac07_31Blocking, nullptr),
};

extern const t_OperationDescriptor s_mac_WaitingInfos[] = {
    RTK_ROW(RAM_MAC_PROCEDURE_ALLOWED_REQ, mac20_00RamMacProcedureAllowedReq, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac21_01RamAbortMacProcedureReq, MAC_NEXT),
    RTK_ROW(RAA_START_MAC_PROCEDURE_RSP, mac07_28RaaStartMacProcedureRspInIdle, nullptr),
    RTK_ROW(RAM_START_MAC_PROCEDURE_ERR, nullptr, nullptr),
    MAC_IDLE_DROP_ROWS,
    MAC_SI_ROWS,
    MAC_NOT_READY_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END,
};

extern const t_OperationDescriptor s_mac_PacketIdle[] = {
    MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_IDLE_PROCEDURE_ROWS, MAC_ABORT_RSP_ROWS, MAC_END,
};
extern const t_OperationDescriptor s_mac_WaitingForRlcUpReadyRsp[] = {
    MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_IDLE_PROCEDURE_ROWS, MAC_ABORT_RSP_ROWS, MAC_END,
};
extern const t_OperationDescriptor s_mac_WaitingForReturnToIdle[] = {
    RTK_ROW(RAM_STOP_MAC_PROCEDURE_RSP, mac21_00RamStopMacProcedureRsp, MAC_NEXT),
    RTK_ROW(RAM_ABORT_MAC_PROCEDURE_REQ, mac21_01RamAbortMacProcedureReq, MAC_NEXT),
    MAC_IDLE_DROP_ROWS,
    MAC_SI_ROWS,
    MAC_NOT_READY_ROWS,
    MAC_ABORT_RSP_ROWS,
    MAC_END,
};

// The states waiting for RR's start response, or sending a control acknowledgement in idle.
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForControlAckSending[] = {
    MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END,
};
extern const t_OperationDescriptor s_mac_PacketControlAckSending[] = {
    MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END,
};
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForCtrlBlockSending[] = {
    MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END,
};
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForUpEstab[] = {
    MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END,
};
extern const t_OperationDescriptor s_mac_WaitingForRrmSynchroForDwEstab[] = {
    MAC_CELL_CHANGE_ROW, MAC_SI_ROWS, MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END,
};

// Access and single-block states: further access bursts are reported to the RLC downlink.
#define MAC_ACCESS_STATE(name)                                                \
  extern const t_OperationDescriptor name[] = {                               \
      RTK_ROW(MACPH_PACK_ALOHA_52_IND, mac07_26MacphPackAloha52Ind, nullptr), \
      MAC_SI_ROWS,                                                            \
      MAC_NOT_READY_ROWS,                                                     \
      MAC_ABORT_RSP_ROWS,                                                     \
      MAC_END,                                                                \
  };
MAC_ACCESS_STATE(s_mac_PrachForCtrlBlockSending)
MAC_ACCESS_STATE(s_mac_WaitingForPccchAssignForCtrlBlockSending)
MAC_ACCESS_STATE(s_mac_AccessRejectedForCtrlBlockSending)
MAC_ACCESS_STATE(s_mac_UpSingleBlockRequestedForCtrlBlockSending)
MAC_ACCESS_STATE(s_mac_PrachForUpEstab)
MAC_ACCESS_STATE(s_mac_WaitingForPccchAssignForUpEstab)
MAC_ACCESS_STATE(s_mac_AccessRejectedOrQueuedForUpEstab)

// Establishment states whose layer-1 order is pending.
#define MAC_ESTAB_STATE(name) \
  extern const t_OperationDescriptor name[] = {MAC_SI_ROWS, MAC_NOT_READY_ROWS, MAC_ABORT_RSP_ROWS, MAC_END};
MAC_ESTAB_STATE(s_mac_TransferRequestedForUpEstabInOnePhase)
MAC_ESTAB_STATE(s_mac_TransferRequestedForUpEstabInTwoPhases)
MAC_ESTAB_STATE(s_mac_TransferRequestedForDwEstab)
MAC_ESTAB_STATE(s_mac_TestMode)

// States with a TBF: RR's control blocks go out on the PACCH.
#define MAC_TBF_STATE(name)                                                                                 \
  extern const t_OperationDescriptor name[] = {                                                             \
      MAC_TRANSFER_ROWS, RTK_ROW(RAL_PEER_PWRCTRL_TIMINGADV_REQ, mac07_20RalPeerPwrctrlTimingAdv, nullptr), \
      MAC_SI_ROWS, MAC_ABORT_RSP_ROWS, MAC_END};
MAC_TBF_STATE(s_mac_WaitingForPacchAssignForUpEstabInTwoPhases)
MAC_TBF_STATE(s_mac_UpTbfEstablished)
MAC_TBF_STATE(s_mac_WaitingForPacchAssignForUpModif)
MAC_TBF_STATE(s_mac_TransferRequestedForUpModif)
MAC_TBF_STATE(s_mac_NormalReleasingUpTbf)
MAC_TBF_STATE(s_mac_DwTbfEstablished)
MAC_TBF_STATE(s_mac_TransferRequestedForDwModif)
MAC_TBF_STATE(s_mac_WaitingForPacchAssignForUpEstabDuringDw)
MAC_TBF_STATE(s_mac_UpAndDwTbfEstablished)
MAC_TBF_STATE(s_mac_WaitingForPacchAssignForUpModifDuringDw)
MAC_TBF_STATE(s_mac_TransferRequestedForUpModifDuringDw)
MAC_TBF_STATE(s_mac_TransferRequestedForDwModifDuringUp)

// ---- State numbers ---------------------------------------------------------------------------
namespace {
struct StateNumber {
  t_RtkState state;
  u8 number;
};
const StateNumber a_mac_StateNumbers[] = {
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
}  // namespace

t_RtkState mac00_02ActiveState() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_MAC, 0, &s);
  return s;
}

u8 mac00_01GetMacStateNumber() {
  const t_RtkState s = mac00_02ActiveState();
  for (const StateNumber& n : a_mac_StateNumbers)
    if (n.state == s) return n.number;
  return 0;
}
