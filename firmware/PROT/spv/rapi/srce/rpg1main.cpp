// Application-interface router: point-to-point delivery, broadcast and chained
// indications, confirmations copied as indications, run-time registration.
#include "basictypes.h"
#include <array>
#include <cstring>

#include "appisend.h"
#include "din3def.h"
#include "dsm.h"
#include "rap.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {

constexpr u8 kKindMask = 0x07;
constexpr u8 kKindCnf = 1;
constexpr u8 kKindInd = 3;

constexpr bool IsKind(t_OperationType vp_Op, u8 vp_Kind) { return (vp_Op & kKindMask) == vp_Kind; }

// Application rows (the bit number of an application in the masks is its row).
enum : u8 {
  kRowWctr = 0,
  kRowWnet = 1,
  kRowAtpctm = 2,
  kRowStk = 3,
  kRowSmo = 4,
  kRowMat = 5,
  kRowMmi = 6,
  kRowSmpb = 9,
  kRowIrmc = 10,
  kRowDcm = 11,
};
constexpr u32 Bit(u8 vp_Row) { return u32{1} << vp_Row; }
constexpr u32 kMmi = Bit(kRowMmi), kAtpctm = Bit(kRowAtpctm), kStk = Bit(kRowStk), kWnet = Bit(kRowWnet),
              kWctr = Bit(kRowWctr), kSmo = Bit(kRowSmo), kSmpb = Bit(kRowSmpb), kIrmc = Bit(kRowIrmc),
              kDcm = Bit(kRowDcm), kMat = Bit(kRowMat);

constexpr t_rap_ProcessToBroadcastTo kEmptyRow = {255, RAP_APPLI_SUSPENDED, 255};
constexpr std::array<t_rap_ProcessToBroadcastTo, RAP_NB_APPLICATIONS> MakeApplications() {
  std::array<t_rap_ProcessToBroadcastTo, RAP_NB_APPLICATIONS> a{};
  for (auto& r : a) r = kEmptyRow;
  a[kRowWctr] = {PROCESS_WCTR, 0, PROCESS_WCTR};
  a[kRowWnet] = {PROCESS_WNET, 0, PROCESS_WNET};
  a[kRowAtpctm] = {PROCESS_ATPCTM, 0, PROCESS_ATPCTM};
  a[kRowStk] = {PROCESS_STK, 0, PROCESS_STK};
  a[kRowSmo] = {PROCESS_SMO, 0, PROCESS_SMO};
  a[kRowMat] = {PROCESS_MAT, RAP_APPLI_SUSPENDED, PROCESS_MAT};
  a[kRowMmi] = {PROCESS_MMI, 0, PROCESS_MMI};
  a[kRowSmpb] = {PROCESS_SMPB, 0, PROCESS_SMPB};
  a[kRowIrmc] = {PROCESS_IRMC, 0, PROCESS_IRMC};
  a[kRowDcm] = {PROCESS_DCM, RAP_APPLI_LAST_ROW, PROCESS_DCM};
  a[12] = {255, RAP_APPLI_SUSPENDED | RAP_APPLI_LAST_ROW, 255};
  a[31] = {0, 0, 0};
  return a;
}
constexpr auto kInitialApplications = MakeApplications();

// The indications with the applications that receive them at start.
constexpr t_rap_BroadcastedMessage kInitialRouting[RAP_NB_BROADCASTED_MESSAGES] = {
    // The user interface alone.
    {kMmi, 0x0D13, RAP_BROADCAST_ALL},  // MOBI_HAU_CHANGE_ORGAN_IND
    {kMmi, 0x211B, RAP_BROADCAST_ALL},  // MOBI_CLK_EVENT_IND
    {kMmi, 0x273B, RAP_BROADCAST_ALL},  // APPI_SMS_WAITING_IND
    {kMmi, 0x2743, RAP_BROADCAST_ALL},  // APPI_SMS_NO_WAITING_IND
    {kMmi, 0x2913, RAP_BROADCAST_ALL},  // APPI_PAP_CONNECTION_STATUS_IND
    {kMmi, 0x2953, RAP_BROADCAST_ALL},  // APPI_PAP_SAVE_PUCT_IND
    {kMmi, 0x2B3B, RAP_BROADCAST_ALL},  // APPI_SS_CHECK_SS_IND
    {kMmi, 0x2B43, RAP_BROADCAST_ALL},  // APPI_SS_UNSTRUCTURED_IND
    {kMmi, 0x2B4B, RAP_BROADCAST_ALL},  // APPI_SS_UNSTRUCTURED_NOTIFY_IND
    {kMmi, 0x2B53, RAP_BROADCAST_ALL},  // APPI_SS_GET_PASSWORD_IND
    {kMmi, 0x2B7B, RAP_BROADCAST_ALL},  // APPI_SS_FEATURE_SS_IND
    {kMmi, 0x2B83, RAP_BROADCAST_ALL},  // APPI_SS_SESSION_COMPLETE_IND
    {kMmi, 0x2C4B, RAP_BROADCAST_ALL},  // APPI_NET_SAVE_PLMN_LIST_IND
    {kMmi, 0x2D23, RAP_BROADCAST_ALL},  // APPI_CALL_COMPLETION_IND
    {kMmi, 0x2D33, RAP_BROADCAST_ALL},  // APPI_CALL_CUG_INFO_IND
    {kMmi, 0x2D5B, RAP_BROADCAST_ALL},  // APPI_CALL_HOLD_IND
    {kMmi, 0x2D63, RAP_BROADCAST_ALL},  // APPI_CALL_MO_ALERT_IND
    {kMmi, 0x2D7B, RAP_BROADCAST_ALL},  // APPI_CALL_MO_PROCEED_IND
    {kMmi, 0x2D8B, RAP_BROADCAST_ALL},  // APPI_CALL_MPTY_IND
    {kMmi, 0x2D93, RAP_BROADCAST_ALL},  // APPI_CALL_NOTIFICATION_IND
    {kMmi, 0x2DA3, RAP_BROADCAST_ALL},  // APPI_CALL_RETRIEVE_IND
    // The user interface and the AT customisation process.
    {kMmi | kAtpctm, 0x2203, RAP_BROADCAST_ALL},  // APPI_ACC_ERROR_IND
    {kMmi | kAtpctm, 0x2223, RAP_BROADCAST_ALL},  // APPI_ACC_PIN_STATUS_IND
    {kMmi | kAtpctm, 0x222B, RAP_BROADCAST_ALL},  // APPI_ACC_SIM_CONFIG_IND
    {kMmi | kAtpctm, 0x2723, RAP_BROADCAST_ALL},  // APPI_SMS_RECEIVE_MSG_IND
    {kMmi | kAtpctm, 0x2733, RAP_BROADCAST_ALL},  // APPI_SMS_RECEIVE_STATUS_REPORT_IND
    {kMmi | kAtpctm, 0x2813, RAP_BROADCAST_ALL},  // APPI_CB_RECEIVE_MSG_IND
    {kMmi | kAtpctm, 0x281B, RAP_BROADCAST_ALL},  // APPI_CB_RECEIVE_MSG_PDU_IND
    {kMmi | kAtpctm, 0x290B, RAP_BROADCAST_ALL},  // APPI_PAP_BAT_FIELD_STATUS_IND
    {kMmi | kAtpctm, 0x2D03, RAP_BROADCAST_ALL},  // APPI_CALL_ANSWER_IND
    {kMmi | kAtpctm, 0x2D0B, RAP_BROADCAST_ALL},  // APPI_CALL_BC_ACCEPT_IND
    {kMmi | kAtpctm, 0x2D13, RAP_BROADCAST_ALL},  // APPI_CALL_BC_REJECT_IND
    {kMmi | kAtpctm, 0x2D2B, RAP_BROADCAST_ALL},  // APPI_CALL_COST_IND
    {kMmi | kAtpctm, 0x2D83, RAP_BROADCAST_ALL},  // APPI_CALL_MO_SETUP_IND
    {kMmi | kAtpctm, 0x2DBB, RAP_BROADCAST_ALL},  // APPI_CALL_SETUP_IND
    {kMmi | kAtpctm, 0x2DDB, RAP_BROADCAST_ALL},  // APPI_CALL_USER_ALERT_IND
    // ... and the SIM toolkit.
    {kMmi | kAtpctm | kStk, 0x2D3B, RAP_BROADCAST_ALL},  // APPI_CALL_DISCONNECT_IND
    {kMmi | kAtpctm | kStk, 0x2D73, RAP_BROADCAST_ALL},  // APPI_CALL_MO_CONNECT_IND
    {kMmi | kAtpctm | kStk, 0x2DF3, RAP_BROADCAST_ALL},  // APPI_CALL_ASYNC_DISCONNECT_IND
    // The AT customisation process alone.
    {kAtpctm, 0x2613, RAP_BROADCAST_ALL},  // APPI_SEC_PIN_VERIFY_IND
    {kAtpctm, 0x261B, RAP_BROADCAST_ALL},  // APPI_SEC_PIN_UNBLOCK_IND
    // The data service manager's two indications.
    {kAtpctm | kDcm, 0x1D3B, RAP_BROADCAST_ALL},
    {kAtpctm | kDcm, 0x1D43, RAP_BROADCAST_ALL},
    {kStk, 0x14E3, RAP_BROADCAST_ALL},                                   // MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND
    {kWnet, 0x27DB, RAP_BROADCAST_ALL},                                  // APPI_SMS_RECEIVE_MSG_WAP_IND
    {kMmi | kSmo, 0x2103, RAP_BROADCAST_ALL},                            // MOBI_CLK_TIME_DATE_SETUP_IND
    {kMmi | kSmo, 0x213B, RAP_BROADCAST_ALL},                            // MOBI_CLK_ALARM_EVENT_IND
    {kMmi | kWctr, 0x293B, RAP_BROADCAST_ALL},                           // APPI_PAP_SAVE_LANGUAGE_IND
    {kMmi | kWnet, 0x2A1B, RAP_BROADCAST_ALL},                           // APPI_DIR_LIST_STATUS_IND
    {kMmi | kWnet | kAtpctm, 0x2213, RAP_BROADCAST_ALL},                 // APPI_ACC_NEW_SIM_CARD_IN_IND
    {kMmi | kAtpctm | kSmo | kSmpb | kIrmc, 0x220B, RAP_BROADCAST_ALL},  // APPI_ACC_SIM_CARD_IN_IND
    {kMmi | kAtpctm | kSmo | kSmpb | kIrmc, 0x221B, RAP_BROADCAST_ALL},  // APPI_ACC_SIM_CARD_OUT_IND
    {kMmi | kWnet | kAtpctm | kDcm, 0x2C0B, RAP_BROADCAST_ALL},          // APPI_NET_REGISTRATION_IND
    {kMmi | kWnet | kAtpctm | kDcm, 0x2C13, RAP_BROADCAST_ALL},          // APPI_NET_NO_REGISTRATION_IND
    {kWnet | kAtpctm | kDcm, 0x2C5B, RAP_BROADCAST_ALL},                 // APPI_NET_GPRS_SWITCH_CLASS_IND
    {kWnet | kAtpctm | kDcm, 0x2C63, RAP_BROADCAST_ALL},                 // APPI_NET_GPRS_AVAILABILITY_IND
    {kMmi | kDcm, 0x2DE3, RAP_BROADCAST_ALL},                            // APPI_CALL_COM_START_IND
    {kMmi | kDcm, 0x2DEB, RAP_BROADCAST_ALL},                            // APPI_CALL_COM_END_IND
    {kMmi | kMat, 0x375B, RAP_BROADCAST_ALL},                            // APPI_EDP_KEY_PRESSED_IND
    {kMmi | kMat, 0x3763, RAP_BROADCAST_ALL},                            // APPI_EDP_KEY_RELEASED_IND
    {kMmi | kMat, 0x3753, RAP_BROADCAST_CHAINED},                        // APPI_EDP_KEY_INFO_IND
    // Nobody at start: filled by registration.
    {0, 0x2933, RAP_BROADCAST_ALL},  // APPI_PAP_READ_LANGUAGE_IND
    {0, 0x7603, RAP_BROADCAST_ALL},  // APPI_CALL_DTMF_SEND_FINISH_IND
    {0, 0x760B, RAP_BROADCAST_ALL},  // APPI_CALL_CONNECT_NOTIFICATION_IND
    {0, 0x7613, RAP_BROADCAST_ALL},  // APPI_CALL_DISCONNECT_NOTIFICATION_IND
    {0, 0x7623, RAP_BROADCAST_ALL},  // APPI_CALL_MT_SETUP_NOTIFICATION_IND
    {0, 0x33CB, RAP_BROADCAST_ALL},  // APPI_STK_USER_ACTIVITY_IND
    {0, 0x6F2B, RAP_BROADCAST_ALL},  // APPI_STK_WAP_BROWSER_DEACTIVATED_IND
    {0, 0x6F33, RAP_BROADCAST_ALL},  // APPI_STK_IDLE_SCREEN_AVAILABLE_IND
    // Two spare rows (a confirmation code: never matched as an indication) and the end.
    {0xFF, 0x0001, RAP_BROADCAST_NONE},
    {0xFF, 0x0001, RAP_BROADCAST_NONE},
    {0, 0xFFFF, RAP_BROADCAST_ALL},
};

// The most messages one send hands to the kernel: the confirmation and one
// copy per application.
constexpr u8 kMaxDeliveries = RAP_NB_APPLICATIONS + 1;

struct Delivery {
  t_ProcessIdentity receiver;
  t_OperationType op;
  t_MsgHeader* message;
};

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }
void Report(u32 vp_Code, u32 vp_Word) {
  Report(vp_Code);
  Report(vp_Word);
}
u32 OpWord(t_OperationType vp_Op, u8 vp_Low) { return (u32{vp_Op} << 16) | vp_Low; }

bool IsLastRow(u8 vp_Row) {
  return (a_rap_ProcessesToBroadcastTo[vp_Row].v_BroadcastActivation & RAP_APPLI_LAST_ROW) != 0;
}
bool IsSuspended(u8 vp_Row) {
  return (a_rap_ProcessesToBroadcastTo[vp_Row].v_BroadcastActivation & RAP_APPLI_SUSPENDED) != 0;
}

// The first row from vp_From on (stopping after the last row) whose bit is
// set in the mask and that is not suspended, or RAP_NOT_FOUND.
u8 NextReceiver(u32 vp_Mask, u8 vp_From) {
  for (u8 row = vp_From; row < RAP_NB_APPLICATIONS; ++row) {
    if ((vp_Mask & Bit(row)) != 0 && !IsSuspended(row)) return row;
    if (IsLastRow(row)) break;
  }
  return RAP_NOT_FOUND;
}

// The identity point-to-point messages for vp_Process go to.
t_ProcessIdentity PointToPoint(u8 vp_Process, u8 vp_Instance) {
  const u8 row = rap1_4SearchProcessApp(vp_Process);
  const u8 to = row == RAP_NOT_FOUND ? vp_Process : a_rap_ProcessesToBroadcastTo[row].v_ProcessStub;
  return Rtk_Identity(vp_Instance, to);
}

// A block of the message's length holding a copy of it.
t_MsgHeader* CopyOf(const t_MsgHeader* pp_Message) {
  u16 length = pp_Message->v_Length;
  if (length < sizeof(t_MsgHeader)) length = sizeof(t_MsgHeader);
  auto* p_Copy = static_cast<t_MsgHeader*>(RtkGetMemory(length));
  if (p_Copy == nullptr) return nullptr;
  std::memcpy(p_Copy, pp_Message, length);
  p_Copy->v_Length = length;
  return p_Copy;
}

}  // namespace

t_rap_BroadcastedMessage a_rap_BroadcastedMessages[RAP_NB_BROADCASTED_MESSAGES];
t_rap_ProcessToBroadcastTo a_rap_ProcessesToBroadcastTo[RAP_NB_APPLICATIONS];
const t_OperationType a_rap_CnfBroadcastedAsInd[RAP_NB_CNF_BROADCASTED_AS_IND] = {
    0x2101,  // MOBI_CLK_TIME_DATE_SETUP_CNF
    0x2611,  // APPI_SEC_PIN_VERIFY_CNF
    0x2619,  // APPI_SEC_PIN_UNBLOCK_CNF
    0x2D81,  // APPI_CALL_MO_SETUP_CNF
    0x2D89,  // APPI_CALL_MPTY_CNF
    0x2D59,  // APPI_CALL_HOLD_CNF
    0x2DA1,  // APPI_CALL_RETRIEVE_CNF
    0x2D01,  // APPI_CALL_ANSWER_CNF
    0x2D39,  // APPI_CALL_DISCONNECT_CNF
    0x2939,  // APPI_PAP_SAVE_LANGUAGE_CNF
    0x2951,  // APPI_PAP_SAVE_PUCT_CNF
    0x2C49,  // APPI_NET_SAVE_PLMN_LIST_CNF
    0x2C09,  // APPI_NET_REGISTRATION_CNF
    0x2C59,  // APPI_NET_GPRS_SWITCH_CLASS_CNF
};
const u8 v_rap_NbBroadcastedMessages = RAP_NB_BROADCASTED_MESSAGES;
const u8 v_rap_NbRegisteredAppli = RAP_NB_APPLICATIONS;
const u8 v_rap_NbBroadcastedCnf = RAP_NB_CNF_BROADCASTED_AS_IND;

namespace {
// The tables hold their start state from the first instant, so that a sender
// before rap1_7Init (or a rig without the start) finds them searchable.
struct StaticInit {
  StaticInit() { rap1_7Init(); }
} s_rap_StaticInit;
}  // namespace

void rap1_8SortRoutingTable(u8 vp_Count) {
  if (vp_Count < 2) return;
  const u8 n = static_cast<u8>(vp_Count - 1);  // the end row stays last
  for (u8 pass = 0; pass + 1 < n; ++pass) {
    bool swapped = false;
    for (u8 i = 0; i + 1 < n - pass; ++i) {
      if (a_rap_BroadcastedMessages[i].v_OpType > a_rap_BroadcastedMessages[i + 1].v_OpType) {
        const t_rap_BroadcastedMessage s = a_rap_BroadcastedMessages[i];
        a_rap_BroadcastedMessages[i] = a_rap_BroadcastedMessages[i + 1];
        a_rap_BroadcastedMessages[i + 1] = s;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

void rap1_7Init() {
  std::memcpy(a_rap_BroadcastedMessages, kInitialRouting, sizeof a_rap_BroadcastedMessages);
  for (u8 i = 0; i < RAP_NB_APPLICATIONS; ++i) a_rap_ProcessesToBroadcastTo[i] = kInitialApplications[i];
  rap1_8SortRoutingTable(v_rap_NbBroadcastedMessages);
  // The drivers that send to the applications (the clock, the audio path manager; the data service
  // manager's messages to the AT side and the user interface) send through the router: they name no
  // supervisor, the router gives them its sends (appisend.h).
  aps_InstallSend(rap1_1SendAppiMessage);
  aps_InstallSendBody(rap1_10SendAppiBody);
}

u8 rap1_4SearchProcessApp(t_ProcessName vp_Process) {
  for (u8 row = 0; row < RAP_NB_APPLICATIONS; ++row) {
    // An empty row names no application, not process 255.
    if (a_rap_ProcessesToBroadcastTo[row].v_ProcessApp == vp_Process && vp_Process != 255) return row;
    if (IsLastRow(row)) break;
  }
  return RAP_NOT_FOUND;
}

u8 rap1_5IsThisCnfToBeBroadcastedAsInd(t_OperationType vp_OpType) {
  for (u8 i = 0; i < v_rap_NbBroadcastedCnf; ++i)
    if (a_rap_CnfBroadcastedAsInd[i] == vp_OpType) return i;
  return RAP_NOT_FOUND;
}

u8 rap1_9FindIndexOfOpTypeInTab(u8 vp_Left, u8 vp_Right, t_OperationType vp_OpType) {
  u8 left = vp_Left, right = vp_Right;
  while (right - left >= 2) {
    const u8 mid = static_cast<u8>((left + right) / 2);
    const t_OperationType op = a_rap_BroadcastedMessages[mid].v_OpType;
    if (op > vp_OpType) {
      right = mid;
    } else if (op < vp_OpType) {
      left = static_cast<u8>(mid + 1);
    } else {
      return mid;
    }
  }
  if (left < RAP_NB_BROADCASTED_MESSAGES && a_rap_BroadcastedMessages[left].v_OpType == vp_OpType) return left;
  return RAP_NOT_FOUND;
}

u8 rap1_6IsThisIndToBeBroadcasted(t_OperationType vp_OpType) {
  return rap1_9FindIndexOfOpTypeInTab(0, static_cast<u8>(v_rap_NbBroadcastedMessages - 1), vp_OpType);
}

u8 rap1_1SendAppiMessage(u8 vp_ProcessTx, u8 vp_InstanceTx, u8 vp_ProcessRx, u8 vp_InstanceRx,
                         t_OperationType vp_OpType, t_MsgHeader* pp_FsmMessage) {
  if (pp_FsmMessage == nullptr) return 0;
  // Every block is prepared before the first is handed over: a receiver of
  // higher priority runs at the send and releases its message, which must not
  // be the source of a later copy.
  Delivery a_Out[kMaxDeliveries];
  u8 v_Count = 0;
  bool v_Given = false;  // the sender's message is one of the deliveries
  u8 v_Skip = RAP_NOT_FOUND;
  t_OperationType op = vp_OpType;
  bool v_Cnf = false;

  if (IsKind(op, kKindCnf) && rap1_5IsThisCnfToBeBroadcastedAsInd(op) != RAP_NOT_FOUND) {
    a_Out[v_Count++] = {PointToPoint(vp_ProcessRx, vp_InstanceRx), op, pp_FsmMessage};
    v_Given = true;
    v_Cnf = true;
    v_Skip = rap1_4SearchProcessApp(vp_ProcessRx);
    op = static_cast<t_OperationType>((op & 0xFFF8) + kKindInd);
  }
  const u8 v_Row = IsKind(op, kKindInd) ? rap1_6IsThisIndToBeBroadcasted(op) : RAP_NOT_FOUND;
  if (v_Row != RAP_NOT_FOUND) {
    const t_rap_BroadcastedMessage& s_Row = a_rap_BroadcastedMessages[v_Row];
    if (s_Row.v_BroadcastType == RAP_BROADCAST_ALL) {
      for (u8 row = NextReceiver(s_Row.v_Registration, 0); row != RAP_NOT_FOUND;
           row = row + 1 < RAP_NB_APPLICATIONS && !IsLastRow(row)
                     ? NextReceiver(s_Row.v_Registration, static_cast<u8>(row + 1))
                     : RAP_NOT_FOUND) {
        if (row == v_Skip) continue;
        t_MsgHeader* p_Msg = v_Given ? CopyOf(pp_FsmMessage) : pp_FsmMessage;
        if (p_Msg == nullptr) break;
        v_Given = true;
        a_Out[v_Count++] = {Rtk_Identity(0, a_rap_ProcessesToBroadcastTo[row].v_ProcessStub), op, p_Msg};
      }
    } else if (s_Row.v_BroadcastType == RAP_BROADCAST_CHAINED && v_Count == 0) {
      const u8 row = NextReceiver(s_Row.v_Registration, 0);
      if (row != RAP_NOT_FOUND) {
        a_Out[v_Count++] = {Rtk_Identity(0, a_rap_ProcessesToBroadcastTo[row].v_ProcessStub), op, pp_FsmMessage};
        v_Given = true;
      }
    }
  } else if (v_Cnf) {
    Report(RAP_ERR_CNF_WITHOUT_IND);
  } else {
    a_Out[v_Count++] = {PointToPoint(vp_ProcessRx, vp_InstanceRx), op, pp_FsmMessage};
    v_Given = true;
  }
  if (!v_Given) RtkReleaseMemory(pp_FsmMessage);
  const t_ProcessIdentity s_Tx = Rtk_Identity(vp_InstanceTx, vp_ProcessTx);
  for (u8 i = 0; i < v_Count; ++i) Rtk05_2SendMsgToProcess(s_Tx, a_Out[i].receiver, a_Out[i].op, a_Out[i].message);
  return v_Count;
}

u8 rap1_2SendAppiMessageToNextProcess(u8 vp_ProcessTx, t_OperationType vp_OpType, t_MsgHeader* pp_FsmMessage) {
  if (!IsKind(vp_OpType, kKindInd)) {
    Report(RAP_ERR_NEXT_NOT_IND, OpWord(vp_OpType, vp_ProcessTx));
    return 0;
  }
  const u8 v_Row = rap1_6IsThisIndToBeBroadcasted(vp_OpType);
  if (v_Row == RAP_NOT_FOUND) {
    Report(RAP_ERR_NEXT_NOT_LISTED, OpWord(vp_OpType, vp_ProcessTx));
    return 0;
  }
  const t_rap_BroadcastedMessage& s_Row = a_rap_BroadcastedMessages[v_Row];
  if (s_Row.v_BroadcastType != RAP_BROADCAST_CHAINED) {
    Report(RAP_ERR_NEXT_NOT_CHAINED, v_Row);
    return 0;
  }
  const u8 v_Caller = rap1_4SearchProcessApp(vp_ProcessTx);
  if (v_Caller == RAP_NOT_FOUND || pp_FsmMessage == nullptr || IsLastRow(v_Caller)) return 0;
  const u8 v_Next = NextReceiver(s_Row.v_Registration, static_cast<u8>(v_Caller + 1));
  if (v_Next == RAP_NOT_FOUND) return 0;
  // The caller's handler still holds the message: the kernel releases it after
  // the handler, so the next application gets a link of its own.
  RtkLinkMemory(pp_FsmMessage);
  Rtk05_2SendMsgToProcess(pp_FsmMessage->s_Transmitter,
                          Rtk_Identity(0, a_rap_ProcessesToBroadcastTo[v_Next].v_ProcessStub), vp_OpType,
                          pp_FsmMessage);
  return 1;
}

bool rap1_3RegisterForMsg(u8 vp_ProcessTx, t_OperationType vp_OpType, const t_Reg_desc* pp_Reg_desc, u8 vp_NbElem,
                          u8 vp_Mode) {
  const u8 v_App = rap1_4SearchProcessApp(vp_ProcessTx);
  if (v_App == RAP_NOT_FOUND) {
    Report(RAP_ERR_REG_NOT_APPLI, OpWord(vp_OpType, vp_ProcessTx));
    return false;
  }
  t_Reg_desc s_One = {vp_OpType, 0};
  const t_Reg_desc* p_List = &s_One;
  u8 v_Nb = 1;
  switch (vp_Mode) {
    case RAP_MODE_SUSPEND:
      a_rap_ProcessesToBroadcastTo[v_App].v_BroadcastActivation |= RAP_APPLI_SUSPENDED;
      return true;
    case RAP_MODE_RESUME:
      a_rap_ProcessesToBroadcastTo[v_App].v_BroadcastActivation &= static_cast<u8>(~RAP_APPLI_SUSPENDED);
      return true;
    case RAP_MODE_UNREGISTER:
    case RAP_MODE_REGISTER:
      s_One.v_RegValue = vp_Mode;
      break;
    case RAP_MODE_LIST:
      if (pp_Reg_desc == nullptr && vp_NbElem != 0) return false;
      p_List = pp_Reg_desc;
      v_Nb = vp_NbElem;
      break;
    default:
      Report(RAP_ERR_REG_MODE, 0xCF000000u | vp_Mode);
      return false;
  }
  for (u8 i = 0; i < v_Nb; ++i) {
    const t_Reg_desc& e = p_List[i];
    if (e.v_RegValue > 1) {
      Report(RAP_ERR_REG_VALUE, RAP_ERR_REG_NOT_APPLI | e.v_RegValue);
      return false;
    }
    if (!IsKind(e.v_OpType, kKindInd)) {
      Report(RAP_ERR_REG_NOT_IND, OpWord(e.v_OpType, i));
      return false;
    }
    const u8 v_Row = rap1_6IsThisIndToBeBroadcasted(e.v_OpType);
    if (v_Row == RAP_NOT_FOUND) {
      Report(RAP_ERR_REG_NOT_LISTED, OpWord(e.v_OpType, i));
      return false;
    }
    RtkSemConsume(RAP_SEMAPHORE);
    if (e.v_RegValue == 1) {
      a_rap_BroadcastedMessages[v_Row].v_Registration |= Bit(v_App);
    } else {
      a_rap_BroadcastedMessages[v_Row].v_Registration &= ~Bit(v_App);
    }
    RtkSemProduce(RAP_SEMAPHORE);
  }
  return true;
}

u8 rap1_10SendAppiBody(u8 vp_ProcessTx, u8 vp_ProcessRx, u8 vp_InstanceRx, t_OperationType vp_OpType,
                       const void* pp_Body, u16 vp_Len) {
  if (vp_Len > 0xFFFF - RAP_APPI_HEADER) return 0;
  const u16 total = static_cast<u16>(RAP_APPI_HEADER + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(total));
  if (m == nullptr) return 0;
  // The header, and the body when none is given, are zeros.
  std::memset(m, 0, pp_Body != nullptr ? RAP_APPI_HEADER : total);
  if (vp_Len != 0 && pp_Body != nullptr) std::memcpy(reinterpret_cast<u8*>(m) + RAP_APPI_HEADER, pp_Body, vp_Len);
  m->v_Length = total;
  return rap1_1SendAppiMessage(vp_ProcessTx, 0, vp_ProcessRx, vp_InstanceRx, vp_OpType, m);
}
