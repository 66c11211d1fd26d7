// RLC downlink process: data, start, state tables, configuration from RR, LLC and the MAC, and
// the life cycle of the downlink TBF with its timers T3190 and T3192.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "l23mac.h"
#include "rld_int.h"
#include "rtkconf.h"

// ---- Data ---------------------------------------------------------------------------------------------------
const u16 a_rld_T3192Table[8] = {500, 1000, 1500, 0, 80, 120, 160, 200};
const u16 a_rld_T3200OperationType[RLD_NB_T3200] = {0x0716, 0x071E, 0x0726, 0x072E, 0x0736, 0x073E, 0x0746, 0x074E};
const u8 a_rld_TabCs[4] = {20, 30, 36, 50};
const u8 a_rld_TabRrbp[4] = {13, 17, 21, 26};

u16 v_rld_ExpNbT3190;
t_FilterFromRRM s_rld_FilterFromRRM;
t_FilterFromMac s_rld_FilterFromMac;
u8 v_rld_Mode, v_rld_RetryBit;
u16 v_rld_T3192Value;
u8 v_rld_OneDataBlockReceived, v_rld_SendEstablishRsp, v_rld_WaitReleaseCnf;
u32 v_rld_CurrentTlliForDwTBF, v_rld_TlliToSend;
u8 v_rld_DwTfi;

// ---- Messages -----------------------------------------------------------------------------------------------
t_MsgHeader* rld0_10NewMsg(u8 vp_Receiver, u16 vp_Op, u16 vp_Size) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Size)));
  if (m == nullptr) return nullptr;
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Size);
  m->s_Transmitter = RLD_ID;
  m->s_Receiver = Rtk_Identity(0, vp_Receiver);
  m->v_OperationType = vp_Op;
  std::memset(m + 1, 0, vp_Size);
  return m;
}

void rld0_11SendEmpty(u8 vp_Receiver, u16 vp_Op) {
  if (t_MsgHeader* m = rld0_10NewMsg(vp_Receiver, vp_Op, 0)) Rtk05_10SendFilledMsgToProcess(m);
}

void rld0_12SendRelease(u8 vp_Cause) {
  t_MsgHeader* m = rld0_10NewMsg(PROCESS_MAC, RAL_DW_TBF_RELEASE_REQ, sizeof(t_mac_Release));
  if (m == nullptr) return;
  static_cast<t_mac_Release*>(rld0_Body(m))->v_RelCause = vp_Cause;
  Rtk05_10SendFilledMsgToProcess(m);
}

void rld0_20Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

namespace {

// The body of the message in hand when it holds at least vp_Size octets, else a report and null.
const void* Body(const t_RtkObject* pp_Obj, u16 vp_Size) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_Length < sizeof(t_MsgHeader) + vp_Size) {
    rld0_20Report(RLD_ERR_SHORT | (m->v_OperationType & 0xFF));
    return nullptr;
  }
  return m + 1;
}

u32 Be32(const u8* p) {
  return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}

}  // namespace

// ---- Timers -------------------------------------------------------------------------------------------------
void rld0_30StartTimer(u16 vp_Op, u32 vp_Ticks) {
  const t_TimerID id = Rtk_TimerId(RLD_ID, vp_Op);
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_RLD), vp_Ticks, RTK_TIMER_ONE_SHOT, 0);
}

void rld0_31StopTimer(u16 vp_Op) { RtkStopTimer(Rtk_TimerId(RLD_ID, vp_Op)); }

namespace {

// T3192 in ticks of two frames: the milliseconds as frames, halved, plus one tick.
u32 T3192Ticks() { return (static_cast<u32>(v_rld_T3192Value) * 1000u / 4615u) / 2u + 1u; }

// Layer 1's records begin with the message header itself.
template <class T>
const T* L1Record(t_RtkObject* pp_Obj) {
  if (Body(pp_Obj, sizeof(T) - sizeof(t_MsgHeader)) == nullptr) return nullptr;
  return reinterpret_cast<const T*>(pp_Obj->u_ReceivedObj.p_Message);
}
const t_pack_rx_PDCH_ind* PdchBody(t_RtkObject* pp_Obj) { return L1Record<t_pack_rx_PDCH_ind>(pp_Obj); }

// ---- Handlers of every state ----------------------------------------------------------------------------------
t_RtkState PccchInd(t_RtkObject* pp_Obj) {
  const auto* ind = L1Record<t_pack_rx_PCCCH_ind>(pp_Obj);
  if (ind == nullptr) return nullptr;
  rld1_20StartIndication();
  t_pdu_down_entry e;
  e.exec_time = ind->exec_time;
  e.pdu_down = ind->pdu_down;
  rld1_30TraceIndication(RLD_TRACE_PCCCH_IND, &e, 1);
  t_pdu_block* b = e.pdu_down.pdu_block;
  if (b != nullptr) {
    const u8 pt = static_cast<u8>(b->data[0] >> 6);
    if (e.pdu_down.tfi_bfi == 0 && (pt == 1 || pt == 2)) rld1_25ReceiveCtrlBlock(&e, RLD_CHANNEL_PCCCH);
    RtkReleaseMemory(b);
  }
  rld1_21EndIndication();
  return nullptr;
}

t_RtkState RefToFilterInd(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalRefToFilterInd*>(Body(pp_Obj, sizeof(t_mac_RalRefToFilterInd)));
  if (b == nullptr) return nullptr;
  t_FilterFromMac& f = s_rld_FilterFromMac;
  if (b->v_Paging != 2) f.v_Paging = b->v_Paging;
  if (b->v_RetryBit != 255) v_rld_RetryBit = b->v_RetryBit;
  auto clear_refs = [] {
    t_FilterFromMac& g = s_rld_FilterFromMac;
    g.s_PacketReqRef1.v_ReqRefValid = g.s_PacketReqRef2.v_ReqRefValid = g.s_PacketReqRef3.v_ReqRefValid = 0;
  };
  switch (b->v_FilterType) {
    case 0:
      clear_refs();
      break;
    case 1: {
      const t_PacketReqRef r{b->s_PacketReqRef.v_RandomAccessInfo, b->s_PacketReqRef.v_FrameNumber, 1};
      if (!f.s_PacketReqRef1.v_ReqRefValid) {
        f.s_PacketReqRef1 = r;
      } else if (!f.s_PacketReqRef2.v_ReqRefValid) {
        f.s_PacketReqRef2 = r;
      } else if (!f.s_PacketReqRef3.v_ReqRefValid) {
        f.s_PacketReqRef3 = r;
      } else {  // the oldest makes room
        f.s_PacketReqRef1 = f.s_PacketReqRef2;
        f.s_PacketReqRef2 = f.s_PacketReqRef3;
        f.s_PacketReqRef3 = r;
      }
      break;
    }
    case 2:
      f.v_Tqi = b->v_Tqi;
      clear_refs();
      break;
    case 3:
      f.v_DwTfi = b->v_DwTfi, f.v_TimeslotAllocDw = b->v_TimeslotAllocDw;
      clear_refs();
      break;
    case 4:
      f.v_UpTfi = b->v_UpTfi, f.v_TimeslotAllocUp = b->v_TimeslotAllocUp;
      clear_refs();
      break;
    case 5:
      f.v_DwTfi = b->v_DwTfi, f.v_TimeslotAllocDw = b->v_TimeslotAllocDw;
      f.v_UpTfi = b->v_UpTfi, f.v_TimeslotAllocUp = b->v_TimeslotAllocUp;
      clear_refs();
      break;
    default:
      return nullptr;  // 6: the filter stays as it is
  }
  f.v_FilterType = b->v_FilterType;
  return nullptr;
}

t_RtkState UpdateConfigReq(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_rld_RlmDwUpdateConfigReq*>(Body(pp_Obj, sizeof(t_rld_RlmDwUpdateConfigReq)));
  if (b == nullptr) return nullptr;
  t_FilterFromRRM& r = s_rld_FilterFromRRM;
  const u32 tlli = Be32(b->a_Tlli), ptmsi = Be32(b->a_Ptmsi);
  if (tlli != 0) {
    if (tlli != r.v_NewTlli) r.v_OldTlli = r.v_NewTlli, r.v_NewTlli = tlli;
    if (ptmsi != r.v_NewPtmsi) r.v_OldPtmsi = r.v_NewPtmsi, r.v_NewPtmsi = ptmsi;
    if (v_rld_CurrentTlliForDwTBF == 0) v_rld_CurrentTlliForDwTBF = r.v_NewTlli;
  } else {
    r.v_OldTlli = r.v_NewTlli = r.v_OldPtmsi = r.v_NewPtmsi = 0;
    v_rld_CurrentTlliForDwTBF = 0;
  }
  r.v_Tmsi = Be32(b->a_Tmsi);
  std::memcpy(r.a_Imsi, b->a_Imsi, sizeof r.a_Imsi);
  r.v_BsCvMax = b->v_BsCvMax;
  r.v_CtrlAck = b->v_CtrlAck;
  r.v_DrxMode = b->v_DrxMode;
  r.v_DrxPeriod = b->v_DrxPeriod;
  return nullptr;
}

t_RtkState GrrConfigReq(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_rld_GrrConfigReq*>(Body(pp_Obj, sizeof(t_rld_GrrConfigReq)));
  if (b == nullptr) return nullptr;
  if (b->v_PduLengthMax > RLD_PDU_LENGTH_MAX) {
    // LLC management is inside the handset: a larger frame size is its fault, not the network's.
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, RLD_ERR_PDU_MAX);
    return nullptr;
  }
  v_rld_PduLengthMax = b->v_PduLengthMax;
  v_rld_PduOffset = b->v_PduOffset;
  return nullptr;
}

t_RtkState UpdateTxTlliReq(t_RtkObject* pp_Obj) {
  if (const auto* b = static_cast<const t_rld_RllUpdateTxTlliReq*>(Body(pp_Obj, sizeof(t_rld_RllUpdateTxTlliReq))))
    v_rld_TlliToSend = b->v_Tlli;
  return nullptr;
}

t_RtkState UpdateRetryBitReq(t_RtkObject* pp_Obj) {
  if (const auto* b = static_cast<const t_rld_RlmUpdateRetryBit*>(Body(pp_Obj, sizeof(t_rld_RlmUpdateRetryBit))))
    v_rld_RetryBit = b->v_RetryBit;
  return nullptr;
}

t_RtkState T3200Expiry(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) rld1_36T3200Expiry(static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID));
  return nullptr;
}

// Layer 1's answers: what RLD reads of them (message identifier and exec time).
constexpr u16 kTxAnswerSize = offsetof(t_pack_tx_PDCH_rej, pdu_rejected) - sizeof(t_MsgHeader);

t_RtkState TxPdchCnf(t_RtkObject* pp_Obj) {
  if (Body(pp_Obj, kTxAnswerSize) != nullptr) rld1_40TxAnswer(pp_Obj->u_ReceivedObj.p_Message, 1);
  return nullptr;
}

t_RtkState TxPdchRej(t_RtkObject* pp_Obj) {
  if (Body(pp_Obj, kTxAnswerSize) != nullptr) rld1_40TxAnswer(pp_Obj->u_ReceivedObj.p_Message, 0);
  return nullptr;
}

t_RtkState Unexpected(t_RtkObject* pp_Obj) {
  (void)pp_Obj;
  rld0_20Report(RLD_ERR_UNEXPECTED);
  return nullptr;
}

// ---- Idle ------------------------------------------------------------------------------------------------------
t_RtkState PdchIndIdle(t_RtkObject* pp_Obj) {
  if (const t_pack_rx_PDCH_ind* ind = PdchBody(pp_Obj)) rld1_00PdchInd(ind, 0);
  return nullptr;
}

t_RtkState EstablishInd(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalDwTbfEstablishInd*>(Body(pp_Obj, sizeof(t_mac_RalDwTbfEstablishInd)));
  if (b == nullptr) return s_rld_Idle;
  t_FilterFromRRM& r = s_rld_FilterFromRRM;
  if (b->v_Tlli == 0) {
    v_rld_CurrentTlliForDwTBF = r.v_NewTlli;
  } else if (b->v_Tlli == r.v_NewTlli) {
    v_rld_CurrentTlliForDwTBF = b->v_Tlli;
    r.v_OldTlli = r.v_OldPtmsi = 0;
  } else if (b->v_Tlli == r.v_OldTlli) {
    v_rld_CurrentTlliForDwTBF = b->v_Tlli;
  } else {
    rld0_12SendRelease(0);  // not this handset's TLLI: the TBF is refused
    return s_rld_Idle;
  }
  v_rld_SendEstablishRsp = b->v_RespStatus;
  rld1_06ResetTransferData();
  v_rld_T3192Value = a_rld_T3192Table[b->v_T3192Value & 7];
  v_rld_Mode = b->v_RlcMode == 1 ? 1 : 0;
  v_rld_DwTfi = b->v_DwTfi;
  rld0_30StartTimer(RLD_T3190, RLD_T3190_TICKS);
  return s_rld_Transfer;
}

t_RtkState AbortIndIdle(t_RtkObject*) {
  rld0_11SendEmpty(PROCESS_MAC, RAL_DW_TBF_ABORT_RSP);
  return nullptr;
}

// ---- Transfer and test mode ------------------------------------------------------------------------------------
t_RtkState PdchIndTransfer(t_RtkObject* pp_Obj) {
  if (const t_pack_rx_PDCH_ind* ind = PdchBody(pp_Obj)) rld1_00PdchInd(ind, 1);
  return nullptr;
}

t_RtkState PdchIndTestMode(t_RtkObject* pp_Obj) {
  if (const t_pack_rx_PDCH_ind* ind = PdchBody(pp_Obj)) rld5_01LoopBack(ind);
  return nullptr;
}

t_RtkState ChannelRequestInd(t_RtkObject* pp_Obj) {
  const auto* b =
      static_cast<const t_mac_RalDwTbfChannelRequestInd*>(Body(pp_Obj, sizeof(t_mac_RalDwTbfChannelRequestInd)));
  if (b == nullptr) return nullptr;
  s_rld_ChannelRequest = {b->v_RlcMode, b->v_RadioPrio, b->v_PeakThroughput, b->v_LlPduType, b->v_NbOctetCount};
  v_rld_ChannelDescriptionToBeSend = 1;
  // Into the PDAN layer 1 sends next: the final one again, or one waiting in its place; else the
  // next poll's.
  if (s_rld_ExecTimeRelease.v_TdmaFrame != RLD_UNSET)
    rld1_09ResendFinalPdanWithChannelRequest();
  else
    (void)rld1_12ReplaceWaitingPdan();
  return nullptr;
}

t_RtkState ModifyInd(t_RtkObject* pp_Obj) {
  const auto* b = static_cast<const t_mac_RalDwTbfModifyInd*>(Body(pp_Obj, sizeof(t_mac_RalDwTbfModifyInd)));
  if (b == nullptr) return nullptr;
  v_rld_DwTfi = b->v_DwTfi;
  v_rld_Mode = b->v_RlcMode == 1 ? 1 : 0;
  if (v_rld_WaitReleaseCnf == 1) {  // a new assignment while T3192 runs: a new TBF
    rld1_06ResetTransferData();
    rld0_31StopTimer(RLD_T3192);
    rld0_30StartTimer(RLD_T3190, RLD_T3190_TICKS);
  }
  return nullptr;
}

t_RtkState UpdateConfigInd(t_RtkObject* pp_Obj) {
  if (const auto* b = static_cast<const t_mac_RalDwUpdateConfigInd*>(Body(pp_Obj, sizeof(t_mac_RalDwUpdateConfigInd))))
    v_rld_T3192Value = a_rld_T3192Table[b->v_T3192Value & 7];
  return nullptr;
}

t_RtkState T3190Expiry(t_RtkObject*) {
  rld0_12SendRelease(v_rld_OneDataBlockReceived ? 2 : 1);
  rld1_06ResetTransferData();
  ++v_rld_ExpNbT3190;
  return nullptr;
}

t_RtkState T3190ExpiryTestMode(t_RtkObject*) {
  rld0_12SendRelease(2);
  rld1_06ResetTransferData();
  v_rld_DataBlockReceived = 0;
  return nullptr;
}

t_RtkState T3192Expiry(t_RtkObject*) {
  rld0_12SendRelease(0);
  return nullptr;
}

t_RtkState ReleaseCnf(t_RtkObject*) {
  rld1_06ResetTransferData();
  rld0_31StopTimer(RLD_T3190);
  rld0_31StopTimer(RLD_T3192);
  v_rld_DataBlockReceived = 0;
  return nullptr;
}

t_RtkState TestModeInd(t_RtkObject* pp_Obj) {
  if (const void* b = Body(pp_Obj, sizeof(t_mac_RalDwTestModeInd))) rld5_00EnterTestMode(b);
  return nullptr;
}

t_RtkState AbortInd(t_RtkObject*) {
  rld0_31StopTimer(RLD_T3192);
  rld0_31StopTimer(RLD_T3190);
  rld1_06ResetTransferData();
  v_rld_DataBlockReceived = 0;
  rld0_11SendEmpty(PROCESS_MAC, RAL_DW_TBF_ABORT_RSP);
  return nullptr;
}

}  // namespace

// The final acknowledgement went out at its release time.
void rld0_40FinalAckTransmitted() {
  if (v_rld_WaitReleaseCnf == 0) {
    rld0_31StopTimer(RLD_T3190);
    rld0_12SendRelease(3);
    if (v_rld_T3192Value == 0) rld0_12SendRelease(0);
    v_rld_WaitReleaseCnf = 1;
  }
  if (v_rld_T3192Value != 0) rld0_30StartTimer(RLD_T3192, T3192Ticks());
}

// ---- State tables ---------------------------------------------------------------------------------------------
#define RLD_T3200_ROWS                                                                                                 \
  RTK_ROW(0x0716, T3200Expiry, nullptr), RTK_ROW(0x071E, T3200Expiry, nullptr), RTK_ROW(0x0726, T3200Expiry, nullptr), \
      RTK_ROW(0x072E, T3200Expiry, nullptr), RTK_ROW(0x0736, T3200Expiry, nullptr),                                    \
      RTK_ROW(0x073E, T3200Expiry, nullptr), RTK_ROW(0x0746, T3200Expiry, nullptr),                                    \
      RTK_ROW(0x074E, T3200Expiry, nullptr)

// Every state continues here. Each T3200 has its row in every state: a segment kept in packet
// idle may outlive the idle state, and its expiry then only discards it.
extern const t_OperationDescriptor s_rld_Common[] = {
    RTK_ROW(MP_pack_rx_PCCCH_ind, PccchInd, nullptr),
    RTK_ROW(RAL_REF_TO_FILTER_IND, RefToFilterInd, nullptr),
    RTK_ROW(RLM_DW_UPDATE_CONFIG_REQ, UpdateConfigReq, nullptr),
    RTK_ROW(GRR_CONFIG_REQ, GrrConfigReq, nullptr),
    RTK_ROW(RLL_UPDATE_TX_TLLI_REQ, UpdateTxTlliReq, nullptr),
    RTK_ROW(RLM_UPDATE_RETRY_BIT_REQ, UpdateRetryBitReq, nullptr),
    RLD_T3200_ROWS,
    RTK_ROW(MP_pack_tx_PDCH_cnf, TxPdchCnf, nullptr),
    RTK_ROW(MP_pack_tx_PDCH_rej, TxPdchRej, nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

extern const t_OperationDescriptor s_rld_Idle[] = {
    RTK_ROW(MP_pack_rx_PDCH_ind, PdchIndIdle, nullptr),
    RTK_ROW(RAL_DW_TBF_ESTABLISH_IND, EstablishInd, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(RAL_DW_TBF_ABORT_IND, AbortIndIdle, nullptr),
    RTK_CONTINUE_ROW(s_rld_Common),
};

extern const t_OperationDescriptor s_rld_Transfer[] = {
    RTK_ROW(MP_pack_rx_PDCH_ind, PdchIndTransfer, nullptr),
    RTK_ROW(RAL_DW_TBF_CHANNEL_REQUEST_IND, ChannelRequestInd, nullptr),
    RTK_ROW(RAL_DW_TBF_MODIFY_IND, ModifyInd, nullptr),
    RTK_ROW(RAL_DW_UPDATE_CONFIG_IND, UpdateConfigInd, nullptr),
    RTK_ROW(RLD_T3190, T3190Expiry, s_rld_Idle),
    RTK_ROW(RLD_T3192, T3192Expiry, nullptr),
    RTK_ROW(RAL_DW_TBF_RELEASE_CNF, ReleaseCnf, s_rld_Idle),
    RTK_ROW(RAL_DW_TEST_MODE_IND, TestModeInd, s_rld_TestMode),
    RTK_ROW(RAL_DW_TBF_ABORT_IND, AbortInd, s_rld_Idle),
    RTK_CONTINUE_ROW(s_rld_Common),
};

extern const t_OperationDescriptor s_rld_TestMode[] = {
    RTK_ROW(MP_pack_rx_PDCH_ind, PdchIndTestMode, nullptr),
    RTK_ROW(RAL_DW_TBF_CHANNEL_REQUEST_IND, ChannelRequestInd, nullptr),
    RTK_ROW(RAL_DW_TBF_MODIFY_IND, ModifyInd, nullptr),
    RTK_ROW(RAL_DW_UPDATE_CONFIG_IND, UpdateConfigInd, nullptr),
    RTK_ROW(RAL_DW_TEST_MODE_IND, TestModeInd, nullptr),
    RTK_ROW(RAL_DW_TBF_RELEASE_CNF, ReleaseCnf, s_rld_Idle),
    RTK_ROW(RAL_DW_TBF_ABORT_IND, AbortInd, s_rld_Idle),
    RTK_ROW(RLD_T3190, T3190ExpiryTestMode, s_rld_Idle),
    RTK_CONTINUE_ROW(s_rld_Common),
};

bool rld1_41InIdle() {
  t_RtkState s = nullptr;
  Rtk05_9GetActiveProcessState(PROCESS_RLD, &s);
  return s == s_rld_Idle;
}

// ---- Start -----------------------------------------------------------------------------------------------------
void rld1_24InitRLCDown() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_RLD, &id);
  v_rld_PduLengthMax = RLD_PDU_LENGTH_MAX;
  v_rld_PduOffset = 0;
  rld1_06ResetTransferData();
  v_rld_ExpNbT3190 = 0;
  for (t_rld_DataBlock& r : a_rld_DataBlockTab) r.v_CS = 255;
  s_rld_ControlBlock.s_BlockInfo.v_CS = 255;
  s_rld_FilterFromMac = {};
  s_rld_FilterFromRRM = {};
  std::memset(s_rld_FilterFromRRM.a_Imsi, 0xFF, sizeof s_rld_FilterFromRRM.a_Imsi);
  for (t_ExecTime* t : {&s_rld_ExecTimeFAI, &s_rld_ExecTimePacketTbfRelease, &s_rld_ExecTimePacketTbfRelease2,
                        &s_rld_ExecTimePacketCellChangeOrder, &s_rld_ExecTimeRelease, &s_rld_ExecTimeChannelDesc})
    *t = {RLD_UNSET, RLD_UNSET};
  v_rld_CurrentTlliForDwTBF = 0;
  v_rld_TlliToSend = 0;
  v_rld_AckQueue = L1_PQ_DL_CTRL_ACK;
}
