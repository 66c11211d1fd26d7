// The MAC's messages to the two RLC processes, its rejections and empty messages, the report of
// unexpected inputs and the wait for the RLC's abort responses.
#include <cstring>

#include "din3def.h"
#include "mac_proc.h"

// ---- Messages --------------------------------------------------------------------------------
void* mac05_51NewBody(u16 vp_Size) {
  // Header and body share one block. Callers get the address just past the header, and
  // mac05_52Send steps back over it to recover the message.
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Size)));
  if (m == nullptr) return nullptr;
  // The stored length covers header plus body, the same total that mac05_53Body computes for its
  // check on received messages.
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Size);
  // Presetting the body to ones makes a field that a sender leaves unset read as 0xFF in a u8 or
  // 0xFFFF in a u16. The fill starts after the header, so v_Length survives it.
  std::memset(m + 1, 0xFF, vp_Size);
  return m + 1;
}

void mac05_52Send(u8 vp_Process, u16 vp_Op, void* pp_Body) {
  // A null body means the allocation failed. The message is then dropped without a report, which
  // lets mac05_10SendEmptyMsg pass the allocation result straight in.
  if (pp_Body == nullptr) return;
  // The step back works only for the exact pointer returned by mac05_51NewBody, since any other
  // address would give a wrong header.
  t_MsgHeader* m = static_cast<t_MsgHeader*>(pp_Body) - 1;
  Rtk05_2SendMsgToProcess(MAC_ID, Rtk_Identity(0, vp_Process), vp_Op, m);
}

const void* mac05_53Body(const t_RtkObject* pp_Obj, u16 vp_Size) {
  // Timers and other objects give null without an error report, because p_Message is meaningful
  // only for a message object.
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  // Only a message that is too short is refused; a longer one passes. With vp_Size 4, v_Length
  // must be at least the header size plus 4. Callers have to test for null before reading fields.
  if (m->v_Length < sizeof(t_MsgHeader) + vp_Size) {
    // Just the low byte of the operation goes into the code, so two operations that differ only in
    // the high byte are reported alike.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_SHORT | (m->v_OperationType & 0xFF));
    return nullptr;
  }
  return m + 1;
}

// With size 0 the returned pointer is the end of the header. It is not null, so the message still
// goes out, with v_Length equal to the header size.
void mac05_10SendEmptyMsg(u16 vp_Op, u8 vp_Process) { mac05_52Send(vp_Process, vp_Op, mac05_51NewBody(0)); }

// ---- To the RLC uplink -----------------------------------------------------------------------
void mac01_00SendRalUpTbfEstablishCnf(u8 vp_ContentionStatus) {
  auto* b = static_cast<t_mac_RalUpTbfEstablishCnf*>(mac05_51NewBody(sizeof(t_mac_RalUpTbfEstablishCnf)));
  if (b == nullptr) return;
  const t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  const u8 mode = s_mac_UpAndDwTbf.v_MacMode;
  b->s_RlcUpParam = s_mac_CellInfo.s_RlcUpParam;
  b->v_DataCs = up.v_DataCs;
  b->v_TlliCs = up.v_TlliCs;
  b->v_UpTfi = up.v_UpTfi;
  b->v_ContentionStatus = vp_ContentionStatus;
  b->v_RetryBit = static_cast<u8>(s_mac_Flags.v_RetryBit);
  b->v_MacMode = mode;
  b->v_UpEstabType = up.v_UpPdchAssign ? 1 : 0;
  b->v_StartingTime = s_mac_UpAndDwTbf.v_StartingTime;
  b->v_NbBlockGranted = up.v_NbBlocksGranted;
  b->v_TimeslotAllocUp = up.v_TimeslotAllocUp;
  // A fixed allocation is close-ended only once contention is resolved and octets were asked
  // for; the other modes are close-ended when blocks were granted.
  u8 type;
  // In fixed mode, contention status 1 with 500 octets gives type 1, while status 0 with the same
  // 500 gives 0. In the other modes 20 granted blocks give 1. Counts of 0 and 0xFFFF both give 0
  // in either branch.
  if (mode == MAC_MODE_FIXED)
    type = (vp_ContentionStatus == 1 && up.s_ChannelReqDesc.v_NbOctetCount != 0 &&
            up.s_ChannelReqDesc.v_NbOctetCount != 0xFFFF)
               ? 1
               : 0;
  else
    type = (up.v_NbBlocksGranted != 0 && up.v_NbBlocksGranted != 0xFFFF) ? 1 : 0;
  b->v_TbfType = type;
  // The type is kept because mac01_02SendRalUpTbfModifyCnfInd reports it again later. When the
  // allocation above fails, this line is not reached and the earlier type stays.
  s_mac_UplinkTbf.v_TbfType = type;
  mac05_52Send(PROCESS_RLU, RAL_UP_TBF_ESTABLISH_CNF, b);
}

void mac01_01SendRalUpMacIsReadyInd(u8 vp_CellChange, u8 vp_RespStatus) {
  auto* b = static_cast<t_mac_RalUpMacIsReadyInd*>(mac05_51NewBody(sizeof(t_mac_RalUpMacIsReadyInd)));
  if (b == nullptr) return;
  b->v_RespStatus = vp_RespStatus;
  b->v_CellChange = vp_CellChange;
  mac05_52Send(PROCESS_RLU, RAL_UP_MAC_IS_READY_IND, b);
}

void mac01_02SendRalUpTbfModifyCnfInd(u16 vp_Op) {
  auto* b = static_cast<t_mac_RalUpTbfModifyCnfInd*>(mac05_51NewBody(sizeof(t_mac_RalUpTbfModifyCnfInd)));
  if (b == nullptr) return;
  const t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  b->v_DataCs = up.v_DataCs;
  b->v_UpTfi = up.v_UpTfi;
  const bool fixed = s_mac_UpAndDwTbf.v_MacMode == MAC_MODE_FIXED;
  // In fixed mode either flag forces type 0, whatever was stored. Otherwise the stored type is
  // repeated, so a modification leaves it unchanged.
  b->v_TbfType =
      (fixed && (s_mac_Flags.v_SignalTypeForRlcUp == 1 || s_mac_Flags.v_MSRequestedModification)) ? 0 : up.v_TbfType;
  b->v_TimeslotAllocUp = up.v_TimeslotAllocUp;
  b->v_StartingTime = s_mac_UpAndDwTbf.v_StartingTime;
  b->v_NbBlockGranted = up.v_NbBlocksGranted;
  // The operation comes from the caller, so the same body layout serves more than one message.
  mac05_52Send(PROCESS_RLU, vp_Op, b);
}

void mac01_04SendRalUpUpdateConfigInd() {
  auto* b = static_cast<t_mac_RalUpUpdateConfigInd*>(mac05_51NewBody(sizeof(t_mac_RalUpUpdateConfigInd)));
  if (b == nullptr) return;
  b->s_RlcUpParam = s_mac_CellInfo.s_RlcUpParam;
  mac05_52Send(PROCESS_RLU, RAL_UP_UPDATE_CONFIG_IND, b);
}

void mac01_05SendRalUpPdchReleaseInd() {
  auto* b = static_cast<t_mac_RalUpPdchReleaseInd*>(mac05_51NewBody(sizeof(t_mac_RalUpPdchReleaseInd)));
  if (b == nullptr) return;
  // The allocation is read at the moment of the call, so changing v_TimeslotAllocUp before or
  // after it decides what the RLC is told.
  b->v_TimeslotAllocUp = s_mac_UplinkTbf.v_TimeslotAllocUp;
  mac05_52Send(PROCESS_RLU, RAL_UP_PDCH_RELEASE_IND, b);
}

void mac01_06SendRalUpTbfAbortInd(u8 vp_Cause) {
  auto* b = static_cast<t_mac_RalUpTbfAbortInd*>(mac05_51NewBody(sizeof(t_mac_RalUpTbfAbortInd)));
  if (b == nullptr) return;
  b->v_AbortCause = vp_Cause;
  mac05_52Send(PROCESS_RLU, RAL_UP_TBF_ABORT_IND, b);
}

void mac01_09SendRalUpTestModeInd(u16 vp_NbPdu) {
  auto* b = static_cast<t_mac_RalUpTestModeInd*>(mac05_51NewBody(sizeof(t_mac_RalUpTestModeInd)));
  if (b == nullptr) return;
  b->v_NbPdu = vp_NbPdu;
  mac05_52Send(PROCESS_RLU, RAL_UP_TEST_MODE_IND, b);
}

// ---- To the RLC downlink ---------------------------------------------------------------------
void mac02_01SendRalDwTbfChannelRequestInd() {
  auto* b = static_cast<t_mac_RalDwTbfChannelRequestInd*>(mac05_51NewBody(sizeof(t_mac_RalDwTbfChannelRequestInd)));
  if (b == nullptr) return;
  // The descriptor belongs to the uplink TBF, although the message goes to the downlink process.
  const t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  b->v_RlcMode = d.v_RlcMode;
  b->v_RadioPrio = d.v_RadioPrio;
  b->v_PeakThroughput = d.v_PeakThroughput;
  b->v_LlPduType = d.v_LlPduType;
  b->v_NbOctetCount = d.v_NbOctetCount;
  mac05_52Send(PROCESS_RLD, RAL_DW_TBF_CHANNEL_REQUEST_IND, b);
}

void mac02_02SendRalDwTbfEstablishInd(u8 vp_RespStatus) {
  auto* b = static_cast<t_mac_RalDwTbfEstablishInd*>(mac05_51NewBody(sizeof(t_mac_RalDwTbfEstablishInd)));
  if (b == nullptr) return;
  b->v_T3192Value = s_mac_CellInfo.v_T3192Value;
  b->v_DwTfi = s_mac_DownlinkTbf.v_DwTfi;
  b->v_RlcMode = s_mac_DownlinkTbf.v_RlcMode;
  b->v_RespStatus = vp_RespStatus;
  b->v_Tlli = s_mac_DownlinkTbf.v_Tlli;
  mac05_52Send(PROCESS_RLD, RAL_DW_TBF_ESTABLISH_IND, b);
}

void mac02_03SendRalDwTbfModifyInd() {
  auto* b = static_cast<t_mac_RalDwTbfModifyInd*>(mac05_51NewBody(sizeof(t_mac_RalDwTbfModifyInd)));
  if (b == nullptr) return;
  b->v_DwTfi = s_mac_DownlinkTbf.v_DwTfi;
  b->v_RlcMode = s_mac_DownlinkTbf.v_RlcMode;
  mac05_52Send(PROCESS_RLD, RAL_DW_TBF_MODIFY_IND, b);
}

void mac02_06SendRalDwUpdateConfigInd(u8 vp_T3192Value) {
  auto* b = static_cast<t_mac_RalDwUpdateConfigInd*>(mac05_51NewBody(sizeof(t_mac_RalDwUpdateConfigInd)));
  if (b == nullptr) return;
  // The timer value comes from the caller here, whereas mac02_02SendRalDwTbfEstablishInd takes it
  // from the cell information.
  b->v_T3192Value = vp_T3192Value;
  mac05_52Send(PROCESS_RLD, RAL_DW_UPDATE_CONFIG_IND, b);
}

void mac02_07SendRalRefToFilterInd(u8 vp_Paging, u8 vp_FilterType, u16 vp_Tqi, u16 vp_Fn, u16 vp_Ra, u8 vp_RetryBit) {
  auto* b = static_cast<t_mac_RalRefToFilterInd*>(mac05_51NewBody(sizeof(t_mac_RalRefToFilterInd)));
  if (b == nullptr) return;
  b->v_Paging = vp_Paging;
  b->v_FilterType = vp_FilterType;
  b->v_Tqi = vp_Tqi;
  b->s_PacketReqRef.v_FrameNumber = vp_Fn;
  b->s_PacketReqRef.v_RandomAccessInfo = vp_Ra;
  b->v_DwTfi = s_mac_DownlinkTbf.v_DwTfi;
  b->v_TimeslotAllocDw = s_mac_DownlinkTbf.v_TimeslotAllocDw;
  b->v_UpTfi = s_mac_UplinkTbf.v_UpTfi;
  // In fixed allocation the uplink TFI is looked for on the downlink control timeslot.
  b->v_TimeslotAllocUp = (s_mac_UpAndDwTbf.v_MacMode == MAC_MODE_FIXED && s_mac_UplinkTbf.v_DwCtrlTimeslot < 8)
                             ? ar_mac_TimeslotAlloc[s_mac_UplinkTbf.v_DwCtrlTimeslot]
                             : s_mac_UplinkTbf.v_TimeslotAllocUp;
  b->v_RetryBit = vp_RetryBit;
  mac05_52Send(PROCESS_RLD, RAL_REF_TO_FILTER_IND, b);
}

void mac02_08SendRalDwTestModeInd() {
  auto* b = static_cast<t_mac_RalDwTestModeInd*>(mac05_51NewBody(sizeof(t_mac_RalDwTestModeInd)));
  if (b == nullptr) return;
  const t_mac_TestModeParameters& t = s_mac_TestModeParameters;
  b->v_NbUplinkTimeslot = t.v_NbUplinkTimeslot;
  b->v_TimeslotAllocDw = t.v_TimeslotAllocDw;
  b->v_DwTimeslotOffset = t.v_DwTimeslotOffset;
  b->v_FirstUplinkTimeslot = t.v_FirstUplinkTimeslot;
  mac05_52Send(PROCESS_RLD, RAL_DW_TEST_MODE_IND, b);
}

// ---- Rejections ------------------------------------------------------------------------------
void mac05_00SendReject(u16 vp_Op, u8 vp_Cause) {
  u8 to;
  switch (vp_Op) {
    case RAL_UP_TBF_ESTABLISH_REJ:
      to = PROCESS_RLU;
      break;
    case RAL_UP_TBF_MODIFY_REJ:
      to = PROCESS_RLU;
      // The flag is cleared before the allocation, so the request stops counting as pending even
      // if the rejection cannot be sent. From then on it no longer forces type 0 in
      // mac01_02SendRalUpTbfModifyCnfInd.
      s_mac_Flags.v_MSRequestedModification = 0;
      break;
    case RAM_SEND_CTRL_BLOCK_REJ:
      to = PROCESS_RR;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_SEND_REJECT);
      // Leaving here is required, since no destination has been chosen and nothing has been
      // allocated yet.
      return;
  }
  auto* b = static_cast<t_mac_Reject*>(mac05_51NewBody(sizeof(t_mac_Reject)));
  if (b == nullptr) return;
  b->v_RejCause = vp_Cause;
  mac05_52Send(to, vp_Op, b);
}

// ---- Unexpected inputs -----------------------------------------------------------------------
namespace {
u32 UnexpectedCode(const t_RtkObject* pp_Obj) {
  // Timer identifiers are cut to 16 bits so they cannot spill into the state number placed above
  // them. An object that is neither timer nor message contributes 0.
  const u16 op = pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER     ? static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF)
                 : pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE ? pp_Obj->u_ReceivedObj.p_Message->v_OperationType
                                                          : 0;
  // The MAC state sits from bit 16 upwards and the input below it: state 3 with operation 0x0102
  // adds 0x00030102 to the base code.
  return MAC_ERR_UNEXPECTED | (static_cast<u32>(mac00_01GetMacStateNumber()) << 16) | op;
}
}  // namespace

void mac07_00BlockingUnexpectedEvent(const t_RtkObject* pp_Obj) {
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, UnexpectedCode(pp_Obj));
}

void mac07_01NoBlockingUnexpectedEvent(const t_RtkObject* pp_Obj) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, UnexpectedCode(pp_Obj));
}

t_RtkState mac07_31Blocking(t_RtkObject* pp_Obj) {
  mac07_00BlockingUnexpectedEvent(pp_Obj);
  // Null names no next state, the same meaning it has in mac05_54NextState.
  return nullptr;
}

// ---- Waiting for the RLC's abort responses -----------------------------------------------------
t_RtkState mac05_54NextState(t_RtkState vp_Next) {
  // The abort flags must be set before this call. With neither set, the requested state is
  // returned at once and nothing is parked.
  if (s_mac_Flags.v_AbortUpTbf || s_mac_Flags.v_AbortDwTbf) {
    // There is one slot, so a second call during the wait replaces the state parked by the first.
    p_mac_AbortTbfNextState = vp_Next;
    return nullptr;
  }
  return vp_Next;
}

namespace {
t_RtkState AbortAnswered() {
  // Both answers are needed when both aborts are pending. If the uplink one arrives first, the
  // downlink flag is still set and null is returned; the downlink answer then releases the parked
  // state. The order of arrival does not matter.
  if (p_mac_AbortTbfNextState == nullptr || s_mac_Flags.v_AbortUpTbf || s_mac_Flags.v_AbortDwTbf) return nullptr;
  const t_RtkState next = p_mac_AbortTbfNextState;
  // Emptying the slot makes the transition happen once, so a repeated response finds nothing
  // parked and returns null.
  p_mac_AbortTbfNextState = nullptr;
  return next;
}
}  // namespace

t_RtkState mac07_24RalUpTbfAbortRsp(t_RtkObject*) {
  // The flag has to be cleared before AbortAnswered tests it, or this response would still count
  // as outstanding and the parked state would not be released.
  s_mac_Flags.v_AbortUpTbf = 0;
  return AbortAnswered();
}

t_RtkState mac07_25RalDwTbfAbortRsp(t_RtkObject*) {
  s_mac_Flags.v_AbortDwTbf = 0;
  return AbortAnswered();
}
