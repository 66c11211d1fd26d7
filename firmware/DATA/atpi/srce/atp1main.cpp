// AT parser process: settings, sending through the customisation process, the
// link life cycle with the user interface, timers and the state tables.
#include <cstring>

#include "accessi.h"
#include "atppriv.h"
#include "dcmi.h"
#include "din3def.h"
#include "dsm.h"
#include "hcl.h"
#include "hfd2pro.h"
#include "mis.h"
#include "pppsi.h"
#include "rtkconf.h"
#include "spvcomi.h"
#include "spvdiri.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "spvseci.h"
#include "upv0fct.h"

u8 gv_atp_SIMCheckFlag = 0;
u8 v_atp_ManTransactionId = 0xFF;
u16 v_atp_RemotePacketSize = 0;
u8 v_atp_SCurrentRegister = 0;
bool v_atp_CallOfPc = false;
t_RtkState p_atp_StateAfterOverflow = nullptr;

namespace {

constexpr u16 k_Kernel = sizeof(t_MsgHeader);
constexpr u16 k_Appi = UPV_APPI_HEADER_SIZE;
constexpr u32 k_ConnectTicks = 542;  // 5.0 s
constexpr u32 k_AbortTicks = 14;

u8 v_atp_ObjectType = 0;            // the link's object, as the switch named it
bool v_atp_Disconnecting = false;   // a disconnection is being announced to the user interface
bool v_atp_ConnectPending = false;  // the user interface has not answered the connection
u8 v_atp_InhibitAbort = 0;

// The default settings of section 17, block by block.
struct t_atp_Default {
  u16 v_Block;
  u8 v_Length;
  u8 a_Value[12];
};
constexpr t_atp_Default s_hee_DefaultDataParam[] = {
    {0x110D, 4, {0xB1, 0x90, 0x00, 0x00}},
    {0x110E, 1, {0}},
    {0x110F, 1, {0}},
    {0x1110, 1, {13}},
    {0x1111, 1, {10}},
    {0x1112, 1, {8}},
    {0x1113, 1, {50}},
    {0x1114, 1, {2}},
    {0x1115, 1, {14}},
    {0x1101, 4, {0x40, 0xAD, 0x50, 0x00}},
    {0x1102, 6, {0x02, 0x00, 0, 0, 0, 0}},
    {0x1103, 4, {0, 0, 0, 0}},
    {0x1104, 1, {0}},
    {0x1105, 1, {7}},
    {0x1106, 1, {61}},
    {0x1107, 1, {61}},
    {0x1108, 1, {48}},
    {0x1109, 1, {6}},
    {0x110A, 1, {0}},
    {0x110B, 1, {0}},
    {0x110C, 3, {'S', 'M', 0}},
};
constexpr u8 k_ServiceCentre[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Block 0x1119: first octet 17, a relative validity of 24 hours (the hours field).
constexpr u8 k_SmsTextModeDefault[28] = {0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0,
                                         0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0};

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

void SendToMis(u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, PROCESS_MIS, 0, vp_Op, atp_NewMsg(k_Kernel, pp_Body, vp_Len));
}

void SendConnectInd() {
  const u8 v_Medium = 0;
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_CONNECT_IND, &v_Medium, 1);
}
void SendDisconnectInd() {
  const u8 b[3] = {ATP_DISCONNECT_CAUSE_SELECT, ATP_DISCONNECT_CAUSE, 0};
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_DISCONNECT_IND, b, sizeof b);
}

// The link's end in any state: everything of it is released.
void EndLink(bool vp_Announce) {
  // The PC's sessions end with its line; its call is the handset's.
  atp5_133CloseAllContexts(0);
  atp12_LinkEnded();
  atp_StopTimer(MAPI_ATPCTM_RING_TIMER);
  atp_StopTimer(MAPI_ATPCTM_COMPLETION_TIMER);
  atp_StopTimer(MAPI_ATPCTM_CMD_ABORT_TIMER);
  atp_StopTimer(MAPI_ATPCTM_BYTE_COUNT_TIMER);
  atp_StopTimer(MAPI_ATPCTM_CONNECT_TIMER);
  v_atp_CallOfPc = false;
  v_atp_ConnectPending = false;
  atp14_Abort();
  if (vp_Announce) {
    v_atp_Disconnecting = true;
    SendDisconnectInd();
    atp_StartTimer(MAPI_ATPCTM_CONNECT_TIMER, k_ConnectTicks);
  }
  atp1_103ResetLine();
  v_atp_ManTransactionId = 0xFF;
  atp5_350SendMapiAtpctmConfigAtpInd();
}

// ---- Link ------------------------------------------------------------------------------------
// atp1_29MisConnectInd: a PC link is up.
t_RtkState atp1_29MisConnectInd(t_RtkObject* o) {
  const auto* r = reinterpret_cast<const t_mis_ConnectInd*>(Msg(o));
  if (Msg(o)->v_Length < offsetof(t_mis_ConnectInd, s_DeviceInfo)) return nullptr;
  v_atp_ManTransactionId = r->v_Port;
  v_atp_ObjectType = r->v_ObjectType;
  atp5_350SendMapiAtpctmConfigAtpInd();
  v_atp_RemotePacketSize = r->v_PacketSize;
  t_drv_Object rsp{};
  rsp.v_ObjectType = v_atp_ObjectType;
  SendToMis(MOBI_MIS_CONNECT_RSP, reinterpret_cast<const u8*>(&rsp) + k_Kernel, sizeof rsp - k_Kernel);
  atp1_103ResetLine();
  v_atp_Disconnecting = false;
  v_atp_ConnectPending = true;
  SendConnectInd();
  atp_StartTimer(MAPI_ATPCTM_CONNECT_TIMER, k_ConnectTicks);
  return nullptr;
}

// atp1_30MisDisconnectInd: the PC link went.
t_RtkState atp1_30MisDisconnectInd(t_RtkObject*) {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  EndLink(s != a_atp_Blocked);
  return nullptr;
}

// atp1_10AccessError: the access process failed: the link is closed too.
t_RtkState atp1_10AccessError(t_RtkObject* o) {
  const u8 v_Port = v_atp_ManTransactionId;
  atp1_30MisDisconnectInd(o);
  t_drv_Object req{};
  req.v_ObjectType = v_Port;
  SendToMis(MOBI_MIS_DISCONNECT_REQ, reinterpret_cast<const u8*>(&req) + k_Kernel, sizeof req - k_Kernel);
  return nullptr;
}

// atp1_96SwitchOffReqNoDataCall / atp1_62MisCloseReq: the handset switches off.
t_RtkState atp1_96SwitchOffReqNoDataCall(t_RtkObject*) {
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_SWITCH_OFF_CNF, nullptr, 0);
  return nullptr;
}
t_RtkState atp1_62MisCloseReq(t_RtkObject*) {
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_SWITCH_OFF_CNF, nullptr, 0);
  if (v_atp_CallOfPc) atp1_102SendResult(ATP_NO_CARRIER, ATP_RSP_PLAIN);
  t_drv_Object req{};
  req.v_ObjectType = v_atp_ManTransactionId;
  SendToMis(MOBI_MIS_DISCONNECT_REQ, reinterpret_cast<const u8*>(&req) + k_Kernel, sizeof req - k_Kernel);
  EndLink(false);
  return nullptr;
}

// atp1_31MapiConnectRsp: the user interface accepted the link.
t_RtkState atp1_31MapiConnectRsp(t_RtkObject*) {
  if (v_atp_Disconnecting) return a_atp_Init;
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  atp_StopTimer(MAPI_ATPCTM_CONNECT_TIMER);
  v_atp_ConnectPending = false;
  atp11_LoadContexts();
  if (s == a_atp_Obex) atp1_102SendResult(ATP_OK, ATP_RSP_PLAIN);
  return a_atp_Idle;
}
// atp1_45MapiConnectRjt: the user interface keeps the link for itself.
t_RtkState atp1_45MapiConnectRjt(t_RtkObject*) {
  if (v_atp_Disconnecting) return a_atp_Init;
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  atp_StartTimer(MAPI_ATPCTM_CONNECT_TIMER, k_ConnectTicks);
  if (s == a_atp_Obex) atp1_102SendResult(ATP_OK, ATP_RSP_PLAIN);
  return a_atp_Blocked;
}
// atp1_64StopConnectDisconnectTimer (Init) / atp1_63MapiDisconnectRsp (Blocked).
t_RtkState atp1_64StopConnectDisconnectTimer(t_RtkObject*) {
  atp_StopTimer(MAPI_ATPCTM_CONNECT_TIMER);
  v_atp_Disconnecting = false;
  return nullptr;
}
t_RtkState atp1_63MapiDisconnectRsp(t_RtkObject*) {
  v_atp_Disconnecting = false;
  atp_StartTimer(MAPI_ATPCTM_CONNECT_TIMER, k_ConnectTicks);
  return nullptr;
}
// atp1_46MapiConnectDisconnectTimer: the user interface has not answered: ask again.
t_RtkState atp1_46MapiConnectDisconnectTimer(t_RtkObject*) {
  if (v_atp_ManTransactionId == 0xFF) {
    atp_StopTimer(MAPI_ATPCTM_RING_TIMER);
    atp_StopTimer(MAPI_ATPCTM_S1_RESET_TIMER);
  }
  if (v_atp_Disconnecting) {
    SendDisconnectInd();
    atp_StartTimer(MAPI_ATPCTM_CONNECT_TIMER, k_ConnectTicks);
    return nullptr;
  }
  if (v_atp_ManTransactionId == 0xFF) return nullptr;
  SendConnectInd();
  atp_StartTimer(MAPI_ATPCTM_CONNECT_TIMER, k_ConnectTicks);
  return a_atp_Init;
}

t_RtkState atp1_18CmdAbortTimer(t_RtkObject*) {
  v_atp_InhibitAbort = 0;
  return nullptr;
}
t_RtkState atp1_60ResetS1Register(t_RtkObject*) {
  atp_Set8(ATP_BLK_S1, 0);
  return nullptr;
}

// atp1_301QueryAtpState.
t_RtkState atp1_301QueryAtpState(t_RtkObject*) {
  const u8 v_State = atp1_302CurrentState();
  t_MsgHeader* m = atp_NewMsg(k_Appi, &v_State, 1);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ATP_PS), Rtk_Identity(0, PROCESS_ATPCTM),
                          MAPI_ATPCTM_QUERY_ATP_STATE_CNF, m);
  return nullptr;
}

// atp1_40ResetEepromValue: the card in or out.
t_RtkState atp1_40ResetEepromValue(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (m->v_OperationType == APPI_ACC_SIM_CARD_IN_IND) {
    gv_atp_SIMCheckFlag = 0;
    const u8 b[2] = {0, 1};
    atp_SendAppi(PROCESS_SPM, 0x2788, b, sizeof b);  // APPI_SMS_READ_PARAM_REQ
    return nullptr;
  }
  gv_atp_SIMCheckFlag = 1;
  const bool v_SameCard = upv_BodyLen(m) > 0 && upv_Body(m)[0] == 128;
  if (!v_SameCard) atp1_101SetDefaultRegistersValue(1);
  return nullptr;
}

// atp1_48SetDsmSimCard: the card's type from the access process. A type-approval card (the
// conformance test card, 128) is the data service manager's test card, which relaxes its link
// checks; any other type clears the mark.
t_RtkState atp1_48SetDsmSimCard(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) < 1) return nullptr;
  v_dsm_TestSimCard = upv_Body(m)[0] == 128;
  return nullptr;
}

// atp1_300SendAtpctmString: the customisation process has text or an error for the PC.
t_RtkState atp1_300SendAtpctmString(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  if (n < 3) return nullptr;
  u16 v_Len;
  std::memcpy(&v_Len, b, 2);
  if (b[2] == ATPCTM_STRING_ERROR || b[2] == ATPCTM_STRING_LINE_TOO_LONG) {
    atp1_102SendResult(ATP_ERROR, ATP_RSP_PLAIN);
    return nullptr;
  }
  if (v_Len > n - 3) v_Len = static_cast<u16>(n - 3);
  if (v_Len > ATP_RESULT_SIZE) v_Len = ATP_RESULT_SIZE;
  std::memcpy(a_atp_Result, b + 3, v_Len);
  atp3_200SendDataReq(v_Len);
  return nullptr;
}

t_RtkState atp1_1Data(t_RtkObject* o) { return atp1_1ReceivedData(o); }
t_RtkState atp1_97Permission(t_RtkObject* o) { return atp1_97MapiAtpGetPermissionRsp(o); }
t_RtkState atp1_65Drained(t_RtkObject* o) { return atp1_65MisDataToSendCnf(o); }

// What Overflow keeps until the transmit buffer has drained.
constexpr t_OperationType a_atp_OverflowSaved[] = {0x2733,  // APPI_SMS_RECEIVE_STATUS_REPORT_IND
                                                   0x2723,  // APPI_SMS_RECEIVE_MSG_IND
                                                   0x272B,  // APPI_SMS_RECEIVE_MSG_PDU_IND
                                                   0x27F3,  // APPI_SMS_RECEIVE_MSG_ME_PDU_IND
                                                   ATP_HELD_REPORTS_IND,
                                                   0x2813,  // APPI_CB_RECEIVE_MSG_IND
                                                   0x281B,  // APPI_CB_RECEIVE_MSG_PDU_IND
                                                   0x2C13,  // APPI_NET_NO_REGISTRATION_IND
                                                   0x2C0B,  // APPI_NET_REGISTRATION_IND
                                                   0x2C5B,  // APPI_NET_GPRS_SWITCH_CLASS_IND
                                                   0x2C63,  // APPI_NET_GPRS_AVAILABILITY_IND
                                                   0x3113,  // MAPI_DCM_ASYNC_STOP_TRANSACTION_IND
                                                   MOBI_MIS_DATA_IND,
                                                   RTK_SAVE_LIST_END};
constexpr t_OperationType a_atp_InitSaved[] = {MOBI_MIS_DATA_IND, RTK_SAVE_LIST_END};

#define ATP_ROW(op, fn) RTK_ROW(op, fn, RTK_NEXT_FROM_HANDLER)
#define ATP_STAY(op, fn) RTK_ROW(op, fn, nullptr)
// The reports that keep the network, battery and code states, in the states that serve them.
#define ATP_REPORT_ROWS                                                                                              \
  ATP_ROW(APPI_NET_REGISTRATION_IND, atp1_27RegisterInd), ATP_ROW(APPI_NET_NO_REGISTRATION_IND, atp1_27RegisterInd), \
      ATP_STAY(APPI_PAP_BAT_FIELD_STATUS_IND, atp6_PapStatusInd),                                                    \
      ATP_STAY(APPI_ACC_PIN_STATUS_IND, atp6_PinStatusInd), ATP_PIN_ROWS
// Codes verified or unblocked by another application (the router's indications).
#define ATP_PIN_ROWS                                                 \
  ATP_STAY(0x2613 /* APPI_SEC_PIN_VERIFY_IND */, atp6_PinVerifyInd), \
      ATP_STAY(0x261B /* APPI_SEC_PIN_UNBLOCK_IND */, atp6_PinVerifyInd)
// The packet-domain attach reports (the network supervisor's class and availability).
#define ATP_GPRS_REPORT_ROWS                                      \
  ATP_STAY(APPI_NET_GPRS_SWITCH_CLASS_IND, atp11_SwitchClassInd), \
      ATP_STAY(APPI_NET_GPRS_AVAILABILITY_IND, atp11_SwitchClassInd)
// The PC's packet sessions: the PPP server's answers, the network's end of a context, the
// octet counter.
#define ATP_SESSION_ROWS                                                                                              \
  ATP_STAY(PPP_OPEN_CNF, atp11_PppOpenCnf), ATP_ROW(PPP_OPEN_REJ, atp11_PppClosed),                                   \
      ATP_ROW(PPP_CLOSE_CNF, atp11_PppClosed), ATP_ROW(PPP_CLOSE_IND, atp11_PppClosed),                               \
      ATP_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, atp11_DcmAsyncStopInd),                                            \
      ATP_STAY(MAPI_ATPCTM_BYTE_COUNT_TIMER, atp11_ByteCountTimer), ATP_ROW(MOBI_MIS_STATUS_IND, atp1_6MisStatusInd), \
      ATP_ROW(APPI_CALL_ASYNC_DISCONNECT_IND, atp12_CallEndedInd),                                                    \
      ATP_ROW(APPI_CALL_DISCONNECT_IND, atp12_CallEndedInd), ATP_ROW(APPI_CALL_DISCONNECT_CNF, atp12_CallEndedInd),   \
      ATP_ROW(DSM_DISCONNECT_IND, atp12_DsmDisconnectInd), ATP_ROW(APPI_CALL_SETUP_IND, atp12_IncomingCall),          \
      ATP_STAY(MAPI_ATP_KILL_COM_REQ, atp12_KillComReq)
// The calls offered to the PC ring in command mode.
#define ATP_RING_ROWS \
  ATP_ROW(APPI_CALL_USER_ALERT_IND, atp12_AlertInd), ATP_ROW(MAPI_ATPCTM_RING_TIMER, atp12_RingTimer)
// The answers of a waiting command on the sessions (the others go through atp6_SpvAnswer too,
// which keeps the contexts up to date).
#define ATP_SESSION_ANSWER_ROWS                                                                                       \
  ATP_ROW(MAPI_DCM_START_TRANSACTION_CNF, atp6_SpvAnswer), ATP_ROW(MAPI_DCM_START_TRANSACTION_ERR, atp6_SpvAnswer),   \
      ATP_ROW(MAPI_DCM_STOP_TRANSACTION_CNF, atp6_SpvAnswer), ATP_ROW(MAPI_DCM_STOP_TRANSACTION_ERR, atp6_SpvAnswer), \
      ATP_ROW(PPP_OPEN_CNF, atp6_SpvAnswer), ATP_ROW(PPP_OPEN_REJ, atp6_SpvAnswer),                                   \
      ATP_ROW(PPP_CLOSE_CNF, atp6_SpvAnswer), ATP_ROW(PPP_CLOSE_IND, atp6_SpvAnswer),                                 \
      ATP_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, atp6_SpvAnswer),                                                   \
      ATP_STAY(MAPI_ATPCTM_BYTE_COUNT_TIMER, atp11_ByteCountTimer), ATP_ROW(APPI_CALL_MO_SETUP_CNF, atp6_SpvAnswer),  \
      ATP_ROW(APPI_CALL_MO_SETUP_ERR, atp6_SpvAnswer), ATP_ROW(DSM_CONNECT_IND, atp6_SpvAnswer),                      \
      ATP_ROW(APPI_CALL_ANSWER_CNF, atp6_SpvAnswer), ATP_ROW(APPI_CALL_ANSWER_ERR, atp6_SpvAnswer),                   \
      ATP_ROW(APPI_CALL_SETUP_IND, atp12_IncomingCall), ATP_STAY(MAPI_ATP_KILL_COM_REQ, atp12_KillComReq),            \
      ATP_ROW(APPI_CALL_MO_CONNECT_IND, atp6_SpvAnswer), ATP_ROW(APPI_CALL_ASYNC_DISCONNECT_IND, atp6_SpvAnswer),     \
      ATP_ROW(APPI_CALL_DISCONNECT_IND, atp6_SpvAnswer), ATP_ROW(DSM_DISCONNECT_IND, atp12_DsmDisconnectInd)
// The network supervisor's class-switch answers (+CGATT).
#define ATP_GPRS_ANSWER_ROWS \
  ATP_ROW(APPI_NET_GPRS_SWITCH_CLASS_CNF, atp6_SpvAnswer), ATP_ROW(APPI_NET_GPRS_SWITCH_CLASS_ERR, atp6_SpvAnswer)
// The answers a waiting command takes (atp6_SpvAnswer releases the others).
#define ATP_ANSWER_ROWS                                                                                             \
  ATP_ROW(APPI_SEC_PIN_STATUS_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SEC_PIN_VERIFY_CNF, atp6_SpvAnswer),               \
      ATP_ROW(APPI_SEC_PIN_VERIFY_ERR, atp6_SpvAnswer), ATP_ROW(APPI_SEC_PIN_UNBLOCK_CNF, atp6_SpvAnswer),          \
      ATP_ROW(APPI_SEC_PIN_UNBLOCK_ERR, atp6_SpvAnswer), ATP_ROW(APPI_NET_REGISTRATION_CNF, atp6_SpvAnswer),        \
      ATP_ROW(APPI_NET_REGISTRATION_ERR, atp6_SpvAnswer), ATP_ROW(APPI_NET_AVAILABLE_PLMN_CNF, atp6_SpvAnswer),     \
      ATP_ROW(APPI_NET_AVAILABLE_PLMN_ERR, atp6_SpvAnswer), ATP_ROW(APPI_NET_RESTART_CNF, atp6_SpvAnswer),          \
      ATP_ROW(APPI_PAP_BAT_FIELD_STATUS_CNF, atp6_SpvAnswer), ATP_ROW(MOBI_CLK_TIME_DATE_CNF, atp6_SpvAnswer),      \
      ATP_ROW(MOBI_CLK_TIME_DATE_SETUP_CNF, atp6_SpvAnswer), ATP_ROW(MOBI_CLK_TIME_DATE_SETUP_ERR, atp6_SpvAnswer), \
      ATP_ROW(APPI_NET_REGISTRATION_IND, atp6_SpvAnswer), ATP_ROW(APPI_NET_NO_REGISTRATION_IND, atp6_SpvAnswer),    \
      ATP_ROW(APPI_CALL_DISCONNECT_CNF, atp6_SpvAnswer), ATP_ROW(APPI_CALL_DISCONNECT_ERR, atp6_SpvAnswer),         \
      ATP_ROW(APPI_SMS_STATUS_MSG_LIST_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_STATUS_MSG_LIST_ERR, atp6_SpvAnswer), \
      ATP_ROW(APPI_SMS_DELETE_MSG_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_DELETE_MSG_ERR, atp6_SpvAnswer),           \
      ATP_ROW(APPI_SMS_READ_MSG_PDU_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_READ_MSG_PDU_ERR, atp6_SpvAnswer),       \
      ATP_ROW(APPI_DIR_LIST_STATUS_CNF, atp6_SpvAnswer), ATP_ROW(APPI_DIR_LIST_STATUS_ERR, atp6_SpvAnswer),         \
      ATP_ROW(APPI_DIR_READ_CNF, atp6_SpvAnswer), ATP_ROW(APPI_DIR_READ_ERR, atp6_SpvAnswer),                       \
      ATP_ROW(APPI_DIR_SAVE_CNF, atp6_SpvAnswer), ATP_ROW(APPI_DIR_SAVE_ERR, atp6_SpvAnswer),                       \
      ATP_ROW(APPI_DIR_DELETE_CNF, atp6_SpvAnswer), ATP_ROW(APPI_DIR_DELETE_ERR, atp6_SpvAnswer),                   \
      ATP_ROW(APPI_SMS_SEND_MSG_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_SEND_MSG_ERR, atp6_SpvAnswer),               \
      ATP_ROW(APPI_SMS_SEND_MSG_PDU_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_SEND_MSG_PDU_ERR, atp6_SpvAnswer),       \
      ATP_ROW(APPI_SMS_SAVE_MSG_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_SAVE_MSG_ERR, atp6_SpvAnswer),               \
      ATP_ROW(APPI_SMS_SAVE_MSG_PDU_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_SAVE_MSG_PDU_ERR, atp6_SpvAnswer),       \
      ATP_ROW(APPI_SMS_READ_MSG_CNF, atp6_SpvAnswer), ATP_ROW(APPI_SMS_READ_MSG_ERR, atp6_SpvAnswer),               \
      ATP_ROW(0x6F09 /* APPI_CALL_EMERGENCY_NUMBERS_CNF */, atp6_SpvAnswer),                                        \
      ATP_ROW(0x5149 /* MAPI_SMPB_LIST_STATUS_CNF */, atp6_SpvAnswer),                                              \
      ATP_ROW(APPI_SMS_MESTATUS_MSG_LIST_CNF, atp6_SpvAnswer), /* the organiser and call-log answers */             \
      ATP_ROW(0x3481, atp6_SpvAnswer), ATP_ROW(0x3489, atp6_SpvAnswer), ATP_ROW(0x3491, atp6_SpvAnswer),            \
      ATP_ROW(0x3499, atp6_SpvAnswer), ATP_ROW(0x34A1, atp6_SpvAnswer), ATP_ROW(0x34A9, atp6_SpvAnswer),            \
      ATP_ROW(0x34B1, atp6_SpvAnswer), ATP_ROW(0x34B9, atp6_SpvAnswer), ATP_ROW(0x34C1, atp6_SpvAnswer),            \
      ATP_ROW(0x34C9, atp6_SpvAnswer), ATP_ROW(0x34D1, atp6_SpvAnswer), ATP_ROW(0x34D9, atp6_SpvAnswer),            \
      ATP_ROW(0x34E1, atp6_SpvAnswer), ATP_ROW(0x34E9, atp6_SpvAnswer), ATP_ROW(0x78F1, atp6_SpvAnswer),            \
      ATP_ROW(0x78F9, atp6_SpvAnswer), ATP_ROW(0x2A69, atp6_SpvAnswer), ATP_ROW(0x2A71, atp6_SpvAnswer),            \
      ATP_ROW(0x2A79, atp6_SpvAnswer), ATP_ROW(0x2A81, atp6_SpvAnswer), ATP_ROW(0x2A89, atp6_SpvAnswer),            \
      ATP_ROW(0x2A91, atp6_SpvAnswer), ATP_ROW(0x5109 /* MAPI_SMPB_READ_CNF */, atp6_SpvAnswer),                    \
      ATP_ROW(0x510A /* MAPI_SMPB_READ_ERR */, atp6_SpvAnswer),                                                     \
      ATP_ROW(0x5121 /* MAPI_SMPB_SAVE_CNF */, atp6_SpvAnswer),                                                     \
      ATP_ROW(0x5122 /* MAPI_SMPB_SAVE_ERR */, atp6_SpvAnswer),                                                     \
      ATP_ROW(0x5101 /* MAPI_SMPB_DELETE_CNF */, atp6_SpvAnswer),                                                   \
      ATP_ROW(0x5102 /* MAPI_SMPB_DELETE_ERR */, atp6_SpvAnswer), /* the media files' answers */                    \
      ATP_ROW(0x7509, atp6_SpvAnswer), ATP_ROW(0x7511, atp6_SpvAnswer), ATP_ROW(0x7519, atp6_SpvAnswer),            \
      ATP_ROW(0x7521, atp6_SpvAnswer), ATP_ROW(0x7529, atp6_SpvAnswer), ATP_ROW(0x7531, atp6_SpvAnswer),            \
      ATP_ROW(0x7539, atp6_SpvAnswer), ATP_ROW(0x7541, atp6_SpvAnswer), ATP_ROW(0x7549, atp6_SpvAnswer),            \
      ATP_ROW(0x7551, atp6_SpvAnswer), ATP_ROW(0x3AE0 /* MOBI_HBAT_SEND_AT_BATTERY_CNF */, atp6_SpvAnswer)
// The new-message indication of the SMS supervisor and the cell-broadcast page (both to the
// customisation process).
#define ATP_SMS_REPORT_ROWS                                                         \
  ATP_ROW(APPI_SMS_RECEIVE_MSG_PDU_IND, atp1_50SmsReceiveMsgInd),                   \
      ATP_ROW(APPI_SMS_RECEIVE_MSG_ME_PDU_IND, atp1_50SmsReceiveMsgInd),            \
      ATP_ROW(0x281B /* APPI_CB_RECEIVE_MSG_PDU_IND */, atp1_51SmsCbReceiveMsgInd), \
      ATP_STAY(APPI_SMS_RECEIVE_STATUS_REPORT_IND, atp12_StatusReportInd),          \
      ATP_STAY(ATP_HELD_REPORTS_IND, atp12_HeldReportsInd)

// The octet counter's value (asked each second of a session) is not used by the parser.
#define ATP_COUNTER_ROWS ATP_STAY(MAPI_DCM_READ_COUNTER_CNF, nullptr)
// Indications this parser takes no action on (rows without a handler here and in the tables):
// the accepted and refused bearers of a call offered to the PC (its set-up indication carries
// them), the proceeding of a dial, the text forms of the message and cell-broadcast reports (the
// PDU forms carry what the reports print), the attach confirmation outside +CGATT, the data call
// manager's counter start (the session's counter is asked when PPP opens) and the keypad trace of
// the factory commands (not carried out). The PDU reports in online data are kept for the return to
// command mode or dropped, as +CNMI's mode says (atp12_DataModeReport).
#define ATP_IGNORED_CALL_ROWS ATP_STAY(APPI_CALL_BC_ACCEPT_IND, nullptr), ATP_STAY(APPI_CALL_MO_PROCEED_IND, nullptr)
#define ATP_IGNORED_TEXT_REPORT_ROWS \
  ATP_ROW(APPI_SMS_RECEIVE_MSG_IND, nullptr), ATP_ROW(0x2813 /* APPI_CB_RECEIVE_MSG_IND */, nullptr)
// The answers a waiting command may take besides ATP_ANSWER_ROWS (atp6_SpvAnswer releases those it
// does not wait for): the supplementary services, the other code operations, the handset's message
// store, the read marks, the file store and the battery driver.
#define ATP_MORE_ANSWER_ROWS                                                                             \
  ATP_ROW(0x2B12, atp6_SpvAnswer), ATP_ROW(0x2B11, atp6_SpvAnswer), ATP_ROW(0x2B1A, atp6_SpvAnswer),     \
      ATP_ROW(0x2B19, atp6_SpvAnswer), ATP_ROW(0x2B0A, atp6_SpvAnswer), ATP_ROW(0x2B09, atp6_SpvAnswer), \
      ATP_ROW(0x2B22, atp6_SpvAnswer), ATP_ROW(0x2B21, atp6_SpvAnswer), ATP_ROW(0x2B02, atp6_SpvAnswer), \
      ATP_ROW(0x2B01, atp6_SpvAnswer), ATP_ROW(0x2B2A, atp6_SpvAnswer), ATP_ROW(0x2B29, atp6_SpvAnswer), \
      ATP_ROW(0x2B32, atp6_SpvAnswer), ATP_ROW(0x2B31, atp6_SpvAnswer), ATP_ROW(0x2622, atp6_SpvAnswer), \
      ATP_ROW(0x2621, atp6_SpvAnswer), ATP_ROW(0x262A, atp6_SpvAnswer), ATP_ROW(0x2629, atp6_SpvAnswer), \
      ATP_ROW(0x2632, atp6_SpvAnswer), ATP_ROW(0x2631, atp6_SpvAnswer), ATP_ROW(0x7561, atp6_SpvAnswer), \
      ATP_ROW(0x7571, atp6_SpvAnswer), ATP_ROW(0x7569, atp6_SpvAnswer), ATP_ROW(0x27C9, atp6_SpvAnswer), \
      ATP_ROW(0x27CA, atp6_SpvAnswer), ATP_ROW(0x7509, atp6_SpvAnswer), ATP_ROW(0x7511, atp6_SpvAnswer), \
      ATP_ROW(0x7519, atp6_SpvAnswer), ATP_ROW(0x7529, atp6_SpvAnswer), ATP_ROW(0x7531, atp6_SpvAnswer), \
      ATP_ROW(0x7539, atp6_SpvAnswer), ATP_ROW(0x7541, atp6_SpvAnswer), ATP_ROW(0x7549, atp6_SpvAnswer), \
      ATP_ROW(0x7551, atp6_SpvAnswer), ATP_ROW(0x7521, atp6_SpvAnswer), ATP_ROW(0x3AE0, atp6_SpvAnswer)
// The answers of the supervisors, the organiser, the phonebook store and the file store where
// no command waits (atp6_LateAnswer): the organiser and call-log modules (0x34xx, 0x78xx, 0x2Axx
// of the call log), the handset's phonebook and message stores, the SMS and directory
// supervisors, the file store (0x75xx). The card's message parameters come with them.
#define ATP_LATE_ANSWER_ROWS                                                                                \
  ATP_ROW(0x3481, atp6_LateAnswer), ATP_ROW(0x3489, atp6_LateAnswer), ATP_ROW(0x3491, atp6_LateAnswer),     \
      ATP_ROW(0x3499, atp6_LateAnswer), ATP_ROW(0x34A1, atp6_LateAnswer), ATP_ROW(0x34A9, atp6_LateAnswer), \
      ATP_ROW(0x34B1, atp6_LateAnswer), ATP_ROW(0x34B9, atp6_LateAnswer), ATP_ROW(0x34C1, atp6_LateAnswer), \
      ATP_ROW(0x34C9, atp6_LateAnswer), ATP_ROW(0x34D1, atp6_LateAnswer), ATP_ROW(0x34D9, atp6_LateAnswer), \
      ATP_ROW(0x34E1, atp6_LateAnswer), ATP_ROW(0x34E9, atp6_LateAnswer), ATP_ROW(0x78F1, atp6_LateAnswer), \
      ATP_ROW(0x78F9, atp6_LateAnswer), ATP_ROW(0x2A69, atp6_LateAnswer), ATP_ROW(0x2A71, atp6_LateAnswer), \
      ATP_ROW(0x2A79, atp6_LateAnswer), ATP_ROW(0x2A81, atp6_LateAnswer), ATP_ROW(0x2A89, atp6_LateAnswer), \
      ATP_ROW(0x2A91, atp6_LateAnswer), ATP_ROW(0x5149, atp6_LateAnswer), ATP_ROW(0x510A, atp6_LateAnswer), \
      ATP_ROW(0x5109, atp6_LateAnswer), ATP_ROW(0x5121, atp6_LateAnswer), ATP_ROW(0x5101, atp6_LateAnswer), \
      ATP_ROW(0x5122, atp6_LateAnswer), ATP_ROW(0x5102, atp6_LateAnswer), ATP_ROW(0x7559, atp6_LateAnswer), \
      ATP_ROW(0x7561, atp6_LateAnswer), ATP_ROW(0x7571, atp6_LateAnswer), ATP_ROW(0x7569, atp6_LateAnswer), \
      ATP_ROW(0x2769, atp6_LateAnswer), ATP_ROW(0x276A, atp6_LateAnswer), ATP_ROW(0x2781, atp6_LateAnswer), \
      ATP_ROW(0x2782, atp6_LateAnswer), ATP_ROW(0x2749, atp6_LateAnswer), ATP_ROW(0x274A, atp6_LateAnswer), \
      ATP_ROW(0x2761, atp6_LateAnswer), ATP_ROW(0x2762, atp6_LateAnswer), ATP_ROW(0x2709, atp6_LateAnswer), \
      ATP_ROW(0x270A, atp6_LateAnswer), ATP_ROW(0x2711, atp6_LateAnswer), ATP_ROW(0x2712, atp6_LateAnswer), \
      ATP_ROW(0x2771, atp6_LateAnswer), ATP_ROW(0x2772, atp6_LateAnswer), ATP_ROW(0x2779, atp6_LateAnswer), \
      ATP_ROW(0x277A, atp6_LateAnswer), ATP_ROW(0x27C9, atp6_LateAnswer), ATP_ROW(0x27CA, atp6_LateAnswer), \
      ATP_ROW(0x2A19, atp6_LateAnswer), ATP_ROW(0x2A1A, atp6_LateAnswer), ATP_ROW(0x2A11, atp6_LateAnswer), \
      ATP_ROW(0x2A12, atp6_LateAnswer), ATP_ROW(0x2A41, atp6_LateAnswer), ATP_ROW(0x2A42, atp6_LateAnswer), \
      ATP_ROW(0x2A21, atp6_LateAnswer), ATP_ROW(0x2A22, atp6_LateAnswer), ATP_ROW(0x7509, atp6_LateAnswer), \
      ATP_ROW(0x7511, atp6_LateAnswer), ATP_ROW(0x7519, atp6_LateAnswer), ATP_ROW(0x7529, atp6_LateAnswer), \
      ATP_ROW(0x7531, atp6_LateAnswer), ATP_ROW(0x7539, atp6_LateAnswer), ATP_ROW(0x7541, atp6_LateAnswer), \
      ATP_ROW(0x7549, atp6_LateAnswer), ATP_ROW(0x7551, atp6_LateAnswer), ATP_ROW(0x7521, atp6_LateAnswer), \
      ATP_STAY(APPI_SMS_READ_PARAM_CNF, atp1_95SmsReadParamCnf)

}  // namespace

// ---- Settings ----------------------------------------------------------------------------
u32 atp_Get32(u16 vp_Block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (p == nullptr) return 0;
  return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}
// Saves write flash: a setting given its present value again is left alone.
void atp_Set32(u16 vp_Block, u32 vp_Value) {
  if (atp_Get32(vp_Block) == vp_Value && hfd2_30ReadBlockNameInRamImage(vp_Block) != nullptr) return;
  const u8 b[4] = {static_cast<u8>(vp_Value >> 24), static_cast<u8>(vp_Value >> 16), static_cast<u8>(vp_Value >> 8),
                   static_cast<u8>(vp_Value)};
  hfd2_31SaveBlockNameInRamImage(vp_Block, b);
}
u8 atp_Get8(u16 vp_Block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
  return p != nullptr ? p[0] : 0;
}
void atp_Set8(u16 vp_Block, u8 vp_Value) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (p != nullptr && *p == vp_Value) return;
  hfd2_31SaveBlockNameInRamImage(vp_Block, &vp_Value);
}
u32 atp_Field(u16 vp_Block, u8 vp_High, u8 vp_Width) {
  u32 v;
  if (vp_Block == ATP_BLK_BITFIELDS2) {  // its first u16 holds the fields
    const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
    v = p != nullptr ? static_cast<u32>(p[0] << 8 | p[1]) : 0;
  } else {
    v = atp_Get32(vp_Block);
  }
  return (v >> (vp_High + 1 - vp_Width)) & ((1u << vp_Width) - 1);
}
void atp_SetField(u16 vp_Block, u8 vp_High, u8 vp_Width, u32 vp_Value) {
  const u8 v_Shift = static_cast<u8>(vp_High + 1 - vp_Width);
  const u32 v_Mask = ((1u << vp_Width) - 1) << v_Shift;
  if (vp_Block == ATP_BLK_BITFIELDS2) {
    const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
    if (p == nullptr) return;
    u8 b[6];
    std::memcpy(b, p, 6);
    u32 v = static_cast<u32>(b[0] << 8 | b[1]);
    const u32 v_Old = v;
    v = (v & ~v_Mask) | ((vp_Value << v_Shift) & v_Mask);
    if (v == v_Old) return;
    b[0] = static_cast<u8>(v >> 8);
    b[1] = static_cast<u8>(v);
    hfd2_31SaveBlockNameInRamImage(vp_Block, b);
    return;
  }
  const u32 v = atp_Get32(vp_Block);
  atp_Set32(vp_Block, (v & ~v_Mask) | ((vp_Value << v_Shift) & v_Mask));
}

void atp1_101SetDefaultRegistersValue(u8 vp_WithServiceCentre) {
  for (const t_atp_Default& d : s_hee_DefaultDataParam) hfd2_31SaveBlockNameInRamImage(d.v_Block, d.a_Value);
  if (vp_WithServiceCentre == 1) hfd2_31SaveBlockNameInRamImage(0x1118, k_ServiceCentre);
  hfd2_31SaveBlockNameInRamImage(0x1119, k_SmsTextModeDefault);
  atp5_350SendMapiAtpctmConfigAtpInd();
}

// ---- Sending ------------------------------------------------------------------------------
t_MsgHeader* atp_NewMsg(u16 vp_Header, const void* pp_Body, u16 vp_Len) {
  const u16 n = static_cast<u16>(vp_Header + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memset(m, 0, n);
  if (vp_Len > 0 && pp_Body != nullptr) std::memcpy(reinterpret_cast<u8*>(m) + vp_Header, pp_Body, vp_Len);
  m->v_Length = n;
  return m;
}

void atp5_351SendOutgoingMsg(u8 vp_TxProcess, u8 vp_TxInstance, u8 vp_RxProcess, u8 vp_RxInstance, u16 vp_Op,
                             t_MsgHeader* pp_Msg) {
  const u16 v_Inner = pp_Msg->v_Length;
  const u16 n = static_cast<u16>(k_Appi + ATPCTM_OUTGOING_FIELDS + v_Inner);
  auto* w = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memset(w, 0, k_Appi);
  w->v_Length = n;
  u8* b = reinterpret_cast<u8*>(w) + k_Appi;
  b[0] = vp_TxProcess;
  b[1] = vp_TxInstance;
  b[2] = vp_RxProcess;
  b[3] = vp_RxInstance;
  std::memcpy(&b[4], &vp_Op, 2);
  pp_Msg->v_OperationType = vp_Op;
  std::memcpy(b + ATPCTM_OUTGOING_FIELDS, pp_Msg, v_Inner);
  RtkReleaseMemory(pp_Msg);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ATP_PS), Rtk_Identity(0, PROCESS_ATPCTM),
                          MAPI_ATPCTM_OUTGOING_MESSAGE_IND, w);
}

void atp_SendAppi(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, vp_To, 0, vp_Op, atp_NewMsg(k_Appi, pp_Body, vp_Len));
}

void atp1_350SendMapiAtpctmCommandEnd(u8 vp_Code) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ATP_PS), Rtk_Identity(0, PROCESS_ATPCTM), MAPI_ATPCTM_COMMAND_END_IND,
                          atp_NewMsg(k_Appi, &vp_Code, 1));
}

void atp5_350SendMapiAtpctmConfigAtpInd() {
  const u8 v_Edit = v_atp_GetSMSMsg != 0 ? v_atp_GetSMSMsg : (atp14_Transferring() ? ATPCTM_EDIT_TRANSFER : 0);
  const t_atpctm_ConfigAtpInd c{atp_S5(), atp_S4(), atp_S3(), v_atp_ManTransactionId, v_Edit};
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ATP_PS), Rtk_Identity(0, PROCESS_ATPCTM), MAPI_ATPCTM_CONFIG_ATP_IND,
                          atp_NewMsg(k_Appi, &c, sizeof c));
}

void atp_StartTimer(u16 vp_Op, u32 vp_Ticks) {
  const t_TimerID v_Id = Rtk_TimerId(Rtk_Identity(0, PROCESS_ATPCTM), vp_Op);
  RtkStopTimer(v_Id);
  RtkStartTimer(v_Id, Rtk06_3DetermineTaskNumber(PROCESS_ATPCTM), vp_Ticks, RTK_TIMER_ONE_SHOT, 0);
}
void atp_StopTimer(u16 vp_Op) { RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_ATPCTM), vp_Op)); }

void atp1_168SendMapiAtpGetPermissionInd(u8 vp_Event) {
  atp_StartTimer(MAPI_ATPCTM_CMD_ABORT_TIMER, k_AbortTicks);
  v_atp_InhibitAbort = 1;
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_GET_PERMISSION_IND, &vp_Event, 1);
}

u8 atp1_302CurrentState() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  if (s == a_atp_Idle) return ATP_STATE_IDLE;
  if (s == a_atp_SpvWait) return ATP_STATE_SPV_WAIT;
  if (s == a_atp_Blocked) return ATP_STATE_BLOCKED;
  if (s == a_atp_Overflow) return ATP_STATE_OVERFLOW;
  if (s == a_atp_Data) return ATP_STATE_DATA;
  if (s == a_atp_Obex) return ATP_STATE_OBEX;
  return ATP_STATE_INIT;
}

// ---- State tables --------------------------------------------------------------------------
extern const t_OperationDescriptor a_atp_Init[] = {
    ATP_STAY(MAPI_ATPCTM_QUERY_ATP_STATE_REQ, atp1_301QueryAtpState),
    ATP_COUNTER_ROWS,
    ATP_STAY(APPI_CALL_BC_ACCEPT_IND, nullptr),
    ATP_STAY(APPI_CALL_BC_REJECT_IND, nullptr),
    ATP_STAY(APPI_CALL_USER_ALERT_IND, nullptr),
    ATP_STAY(APPI_CALL_MO_SETUP_CNF, atp12_AbortMoCall),
    ATP_STAY(APPI_CALL_DISCONNECT_CNF, atp12_CallEndedInd),
    ATP_STAY(APPI_CALL_ASYNC_DISCONNECT_IND, atp12_CallEndedInd),
    ATP_STAY(APPI_CALL_DISCONNECT_IND, atp12_CallEndedInd),
    ATP_STAY(APPI_NET_REGISTRATION_IND, atp1_27RegisterInd),
    ATP_STAY(APPI_NET_NO_REGISTRATION_IND, atp1_27RegisterInd),
    ATP_STAY(APPI_NET_GPRS_SWITCH_CLASS_CNF, nullptr),
    ATP_STAY(APPI_PAP_BAT_FIELD_STATUS_IND, atp6_PapStatusInd),
    ATP_GPRS_REPORT_ROWS,
    ATP_STAY(MOBI_MIS_DATA_IND, nullptr),
    ATP_STAY(MOBI_MIS_CONNECT_IND, atp1_29MisConnectInd),
    ATP_STAY(MOBI_MIS_DISCONNECT_IND, atp1_30MisDisconnectInd),
    RTK_ROW(MAPI_ATP_SWITCH_OFF_REQ, atp1_96SwitchOffReqNoDataCall, a_atp_Init),
    ATP_ROW(MAPI_ATP_CONNECT_RSP, atp1_31MapiConnectRsp),
    ATP_ROW(MAPI_ATP_CONNECT_RJT, atp1_45MapiConnectRjt),
    ATP_STAY(MAPI_ATP_DISCONNECT_RSP, atp1_64StopConnectDisconnectTimer),
    ATP_ROW(MAPI_ATP_GET_PERMISSION_RSP, atp1_97Permission),
    ATP_STAY(MAPI_ATPCTM_CMD_ABORT_TIMER, atp1_18CmdAbortTimer),
    ATP_ROW(MAPI_ATPCTM_CONNECT_TIMER, atp1_46MapiConnectDisconnectTimer),
    ATP_STAY(MAPI_ATPCTM_S1_RESET_TIMER, atp1_60ResetS1Register),
    ATP_STAY(APPI_ACC_SIM_CARD_IN_IND, atp1_40ResetEepromValue),
    ATP_STAY(APPI_ACC_SIM_CARD_OUT_IND, atp1_40ResetEepromValue),
    ATP_STAY(APPI_ACC_SIM_CONFIG_IND, atp1_48SetDsmSimCard),
    ATP_STAY(APPI_ACC_ERROR_IND, nullptr),
    ATP_STAY(APPI_ACC_PIN_STATUS_IND, atp6_PinStatusInd),
    ATP_SESSION_ROWS,
    ATP_PIN_ROWS,
    ATP_LATE_ANSWER_ROWS,
    ATP_STAY(ATP_HELD_REPORTS_IND, atp12_DropHeldReports),  // the link ended: nobody to tell
    RTK_SAVE_ROW(a_atp_InitSaved),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

extern const t_OperationDescriptor a_atp_Idle[] = {
    ATP_STAY(MAPI_ATPCTM_QUERY_ATP_STATE_REQ, atp1_301QueryAtpState),
    ATP_COUNTER_ROWS,
    ATP_IGNORED_CALL_ROWS,
    ATP_IGNORED_TEXT_REPORT_ROWS,
    ATP_ROW(APPI_CALL_MO_SETUP_CNF, atp12_AbortMoCall),
    ATP_ROW(APPI_CALL_MO_SETUP_ERR, atp6_LateAnswer),
    ATP_ROW(APPI_CALL_ANSWER_CNF, atp6_LateAnswer),
    ATP_ROW(DSM_CONNECT_IND, atp6_LateAnswer),
    ATP_STAY(APPI_CALL_ASYNC_DISCONNECT_IND, atp12_CallEndedInd),
    ATP_STAY(APPI_NET_GPRS_SWITCH_CLASS_CNF, nullptr),
    ATP_ROW(MAPI_ATPCTM_COMPLETION_TIMER, atp6_SpvTimeout),
    ATP_STAY(MOBI_MIS_CONNECT_IND, atp1_29MisConnectInd),
    ATP_ROW(MAPI_ATP_GET_PERMISSION_RSP, atp1_97Permission),
    ATP_STAY(MAPI_ATPCTM_CMD_ABORT_TIMER, atp1_18CmdAbortTimer),
    ATP_STAY(MAPI_ATPCTM_S1_RESET_TIMER, atp1_60ResetS1Register),
    ATP_STAY(0x1F0A /* MOBI_HKBD_KEY_PRESSED_TO_ATP_IND */, atp15_KeyTrace),
    ATP_STAY(APPI_ACC_SIM_CARD_IN_IND, atp1_40ResetEepromValue),
    ATP_STAY(APPI_ACC_SIM_CARD_OUT_IND, atp1_40ResetEepromValue),
    ATP_STAY(APPI_ACC_SIM_CONFIG_IND, atp1_48SetDsmSimCard),
    ATP_ROW(MAPI_ATPCTM_CMD_COMPLETE_REQ, atp1_1Data),
    ATP_STAY(MAPI_ATPCTM_SEND_STRING_REQ, atp1_300SendAtpctmString),
    RTK_ROW(APPI_ACC_ERROR_IND, atp1_10AccessError, a_atp_Init),
    ATP_ROW(MOBI_MIS_DATA_IND, atp1_1Data),
    RTK_ROW(MOBI_MIS_DISCONNECT_IND, atp1_30MisDisconnectInd, a_atp_Init),
    RTK_ROW(MAPI_ATP_SWITCH_OFF_REQ, atp1_62MisCloseReq, a_atp_Init),
    RTK_ROW(MAPI_ATP_PROT_SWITCH_RSP, nullptr, a_atp_Obex),
    ATP_ROW(MOBI_MIS_DATA_TO_SEND_CNF, atp1_65Drained),
    ATP_REPORT_ROWS,
    ATP_GPRS_REPORT_ROWS,
    ATP_SESSION_ROWS,
    ATP_RING_ROWS,
    ATP_SMS_REPORT_ROWS,
    ATP_LATE_ANSWER_ROWS,
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

extern const t_OperationDescriptor a_atp_SpvWait[] = {
    ATP_STAY(MAPI_ATPCTM_QUERY_ATP_STATE_REQ, atp1_301QueryAtpState),
    ATP_COUNTER_ROWS,
    ATP_STAY(APPI_CALL_MO_PROCEED_IND, nullptr),
    ATP_STAY(APPI_SMS_READ_PARAM_CNF, atp1_95SmsReadParamCnf),
    ATP_STAY(0x312B /* MAPI_DCM_START_COUNTER_IND */, nullptr),
    ATP_MORE_ANSWER_ROWS,
    ATP_STAY(MOBI_MIS_CONNECT_IND, atp1_29MisConnectInd),
    ATP_ROW(MAPI_ATP_GET_PERMISSION_RSP, atp1_97Permission),
    ATP_STAY(MAPI_ATPCTM_CMD_ABORT_TIMER, atp1_18CmdAbortTimer),
    ATP_ROW(MAPI_ATPCTM_CMD_COMPLETE_REQ, atp1_1Data),
    ATP_STAY(MAPI_ATPCTM_SEND_STRING_REQ, atp1_300SendAtpctmString),
    ATP_ROW(MOBI_MIS_DATA_IND, atp1_1Data),
    RTK_ROW(MOBI_MIS_DISCONNECT_IND, atp1_30MisDisconnectInd, a_atp_Init),
    RTK_ROW(0x2DDB, nullptr, nullptr),  // APPI_CALL_USER_ALERT_IND: released, not saved
    RTK_ROW(0x2D63, nullptr, nullptr),  // APPI_CALL_MO_ALERT_IND
    RTK_ROW(0x2D93, nullptr, nullptr),  // APPI_CALL_NOTIFICATION_IND
    ATP_ANSWER_ROWS,
    ATP_GPRS_ANSWER_ROWS,
    ATP_SESSION_ANSWER_ROWS,
    ATP_ROW(MAPI_ATPCTM_COMPLETION_TIMER, atp6_SpvTimeout),
    ATP_ROW(MOBI_MIS_DATA_TO_SEND_CNF, atp6_SpvDrained),
    ATP_STAY(APPI_PAP_BAT_FIELD_STATUS_IND, atp6_PapStatusInd),
    ATP_STAY(APPI_ACC_PIN_STATUS_IND, atp6_PinStatusInd),
    ATP_PIN_ROWS,
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

extern const t_OperationDescriptor a_atp_Blocked[] = {
    ATP_STAY(MAPI_ATPCTM_QUERY_ATP_STATE_REQ, atp1_301QueryAtpState),
    ATP_COUNTER_ROWS,
    ATP_IGNORED_TEXT_REPORT_ROWS,
    ATP_ROW(MAPI_ATP_GET_PERMISSION_RSP, atp1_97Permission),
    ATP_STAY(MAPI_ATPCTM_CMD_ABORT_TIMER, atp1_18CmdAbortTimer),
    ATP_ROW(MAPI_ATPCTM_CONNECT_TIMER, atp1_46MapiConnectDisconnectTimer),
    ATP_STAY(MAPI_ATPCTM_S1_RESET_TIMER, atp1_60ResetS1Register),
    ATP_ROW(MAPI_ATPCTM_CMD_COMPLETE_REQ, atp1_1Data),
    ATP_STAY(MAPI_ATPCTM_SEND_STRING_REQ, atp1_300SendAtpctmString),
    RTK_ROW(APPI_ACC_ERROR_IND, atp1_10AccessError, a_atp_Init),
    ATP_ROW(MOBI_MIS_DATA_IND, atp1_1Data),
    RTK_ROW(MOBI_MIS_DISCONNECT_IND, atp1_30MisDisconnectInd, a_atp_Init),
    RTK_ROW(MAPI_ATP_SWITCH_OFF_REQ, atp1_62MisCloseReq, a_atp_Init),
    ATP_STAY(MAPI_ATP_DISCONNECT_RSP, atp1_63MapiDisconnectRsp),
    ATP_REPORT_ROWS,
    ATP_GPRS_REPORT_ROWS,
    ATP_SESSION_ROWS,
    ATP_SMS_REPORT_ROWS,
    ATP_LATE_ANSWER_ROWS,
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

extern const t_OperationDescriptor a_atp_Overflow[] = {
    ATP_STAY(MAPI_ATPCTM_QUERY_ATP_STATE_REQ, atp1_301QueryAtpState),
    ATP_COUNTER_ROWS,
    ATP_STAY(MAPI_ATP_KILL_COM_REQ, atp12_KillComReq),
    ATP_STAY(MAPI_ATPCTM_BYTE_COUNT_TIMER, atp11_ByteCountTimer),
    ATP_ROW(MOBI_MIS_STATUS_IND, atp1_6MisStatusInd),
    ATP_STAY(MOBI_MIS_CONNECT_IND, atp1_29MisConnectInd),
    ATP_ROW(MAPI_ATP_GET_PERMISSION_RSP, atp1_97Permission),
    ATP_STAY(MAPI_ATPCTM_CMD_ABORT_TIMER, atp1_18CmdAbortTimer),
    ATP_ROW(MAPI_ATPCTM_CMD_COMPLETE_REQ, atp1_1Data),
    RTK_ROW(APPI_ACC_ERROR_IND, atp1_10AccessError, a_atp_Init),
    RTK_ROW(MOBI_MIS_DISCONNECT_IND, atp1_30MisDisconnectInd, a_atp_Init),
    RTK_ROW(MAPI_ATP_SWITCH_OFF_REQ, atp1_62MisCloseReq, a_atp_Init),
    ATP_ROW(MOBI_MIS_DATA_TO_SEND_CNF, atp1_65Drained),
    ATP_LATE_ANSWER_ROWS,
    RTK_SAVE_ROW(a_atp_OverflowSaved),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

extern const t_OperationDescriptor a_atp_Data[] = {
    ATP_STAY(MAPI_ATPCTM_QUERY_ATP_STATE_REQ, atp1_301QueryAtpState),
    ATP_COUNTER_ROWS,
    ATP_STAY(APPI_SMS_RECEIVE_MSG_IND, nullptr),
    ATP_STAY(APPI_SMS_RECEIVE_MSG_PDU_IND, atp12_DataModeReport),
    ATP_STAY(APPI_SMS_RECEIVE_MSG_ME_PDU_IND, atp12_DataModeReport),
    ATP_STAY(APPI_SMS_RECEIVE_STATUS_REPORT_IND, atp12_DataModeReport),
    ATP_ROW(0x2813 /* APPI_CB_RECEIVE_MSG_IND */, nullptr),
    ATP_ROW(0x281B /* APPI_CB_RECEIVE_MSG_PDU_IND */, atp12_DataModeReport),
    ATP_STAY(ATP_HELD_REPORTS_IND, nullptr),  // online data again before it was served: kept
    ATP_STAY(0x312B /* MAPI_DCM_START_COUNTER_IND */, nullptr),
    ATP_STAY(MOBI_MIS_CONNECT_IND, atp1_29MisConnectInd),
    ATP_STAY(MAPI_ATPCTM_CMD_ABORT_TIMER, atp1_18CmdAbortTimer),
    ATP_STAY(MAPI_ATPCTM_S1_RESET_TIMER, atp1_60ResetS1Register),
    RTK_ROW(APPI_ACC_ERROR_IND, atp1_10AccessError, a_atp_Init),
    RTK_ROW(MOBI_MIS_DISCONNECT_IND, atp1_30MisDisconnectInd, a_atp_Init),
    RTK_ROW(MAPI_ATP_SWITCH_OFF_REQ, atp1_62MisCloseReq, a_atp_Init),
    ATP_REPORT_ROWS,
    ATP_GPRS_REPORT_ROWS,
    ATP_SESSION_ROWS,
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

extern const t_OperationDescriptor a_atp_Obex[] = {
    ATP_STAY(MAPI_ATPCTM_QUERY_ATP_STATE_REQ, atp1_301QueryAtpState),
    ATP_COUNTER_ROWS,
    ATP_STAY(MAPI_ATPCTM_BYTE_COUNT_TIMER, atp11_ByteCountTimer),
    ATP_ROW(APPI_CALL_SETUP_IND, atp12_IncomingCall),
    ATP_ROW(MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, atp11_DcmAsyncStopInd),
    ATP_ROW(MOBI_MIS_STATUS_IND, atp1_6MisStatusInd),
    ATP_GPRS_REPORT_ROWS,
    ATP_PIN_ROWS,
    ATP_STAY(MOBI_MIS_CONNECT_IND, atp1_29MisConnectInd),
    ATP_ROW(MAPI_ATP_CONNECT_RSP, atp1_31MapiConnectRsp),
    ATP_ROW(MAPI_ATP_CONNECT_RJT, atp1_45MapiConnectRjt),
    ATP_STAY(MAPI_ATPCTM_CMD_ABORT_TIMER, atp1_18CmdAbortTimer),
    ATP_ROW(MAPI_ATPCTM_CONNECT_TIMER, atp1_46MapiConnectDisconnectTimer),
    ATP_STAY(MAPI_ATPCTM_S1_RESET_TIMER, atp1_60ResetS1Register),
    RTK_ROW(APPI_ACC_ERROR_IND, atp1_10AccessError, a_atp_Init),
    RTK_ROW(MOBI_MIS_DISCONNECT_IND, atp1_30MisDisconnectInd, a_atp_Init),
    RTK_ROW(MAPI_ATP_SWITCH_OFF_REQ, atp1_62MisCloseReq, a_atp_Init),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

void atp1_124MapiDisconnectInd() {
  v_atp_Disconnecting = true;
  SendDisconnectInd();
  atp_StartTimer(MAPI_ATPCTM_CONNECT_TIMER, k_ConnectTicks);
}

void atp1_100InitInstance() {
  upv0_4CreateInstance(PROCESS_ATP_PS);
  v_atp_ManTransactionId = 0xFF;
  v_atp_CallOfPc = false;
  v_atp_Disconnecting = false;
  v_atp_ConnectPending = false;
  gv_atp_SIMCheckFlag = 0;
  atp6_Forget();
  atp7_Forget();
  atp11_ForgetAttach();
  atp9_Forget();
  atp12_Forget();
  atp14_Forget();
  atp15_Forget();
  v_upv_ConfigMmi |= 2;
  atp1_103ResetLine();
}
