// The parser's seven state tables as the kernel reads them (first match; a save row keeps the
// operation for after the next change of state, the default row releases it): SpvWait keeps
// everything it has no row for, Overflow the reports it prints once the drain is over, Init only
// the PC's data (which its own row drops first); the other states keep nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "atpi.h"
#include "rtkgener.h"

namespace {

enum : std::uint8_t { kInit = 1, kIdle = 2, kSpvWait = 4, kBlocked = 8, kOverflow = 16, kData = 32, kObex = 64 };

struct State {
  std::uint8_t bit;
  const char* name;
  const t_OperationDescriptor* table;
};
const State kStates[] = {{kInit, "Init", a_atp_Init},
                         {kIdle, "Idle", a_atp_Idle},
                         {kSpvWait, "SpvWait", a_atp_SpvWait},
                         {kBlocked, "Blocked", a_atp_Blocked},
                         {kOverflow, "Overflow", a_atp_Overflow},
                         {kData, "Data", a_atp_Data},
                         {kObex, "Obex", a_atp_Obex}};

// What the kernel does with an operation in a table.
struct Found {
  enum Kind { kRow, kSaved, kReleased } kind = kReleased;
  const t_OperationDescriptor* row = nullptr;
};
Found Lookup(const t_OperationDescriptor* t, t_OperationType op) {
  for (int guard = 0; guard < 16; ++guard) {
    for (const t_OperationDescriptor* r = t;; ++r) {
      if (r->s_OperationType == op) return {Found::kRow, r};
      if (r->s_OperationType == RTK_OP_SAVE) {
        const t_OperationType* l = r->u_FsmPtr.p_SaveList;
        if (l == nullptr) return {Found::kSaved, r};
        for (; *l != RTK_SAVE_LIST_END; ++l)
          if (*l == op) return {Found::kSaved, r};
      }
      if (r->s_OperationType == RTK_OP_CONTINUE) {
        t = r->NextState;
        break;
      }
      if (r->s_OperationType == RTK_OP_DEFAULT) return {Found::kReleased, r};
    }
  }
  return {};
}

// Operations the states have no row for: SpvWait keeps them all for after the answer; Overflow
// keeps the reports and the PC's data; Idle, Blocked, Data and Obex release them.
TEST(AtStates, SaveRowsKeepWhatTheirStateCannotTakeYet) {
  const std::uint16_t overflow_kept[] = {0x2733, 0x2723, 0x272B, 0x2813, 0x281B, 0x2C13,
                                         0x2C0B, 0x2C5B, 0x2C63, 0x3113, 0x131B};
  for (std::uint16_t op : overflow_kept) {
    SCOPED_TRACE(op);
    const Found f = Lookup(a_atp_Overflow, op);
    EXPECT_NE(f.kind, Found::kReleased) << "kept (or served) in Overflow";
  }
  constexpr std::uint16_t k_Unknown = 0x7FF8;  // no row anywhere
  EXPECT_EQ(Lookup(a_atp_SpvWait, k_Unknown).kind, Found::kSaved);
  for (const State& s : kStates) {
    if (s.bit == kSpvWait) continue;
    EXPECT_EQ(Lookup(s.table, k_Unknown).kind, Found::kReleased) << s.name;
  }
  // The PC's data in Init: its own row (no handler) comes before the save row and drops it.
  const Found d = Lookup(a_atp_Init, 0x131B);
  ASSERT_EQ(d.kind, Found::kRow);
  EXPECT_EQ(d.row->u_FsmPtr.p_Handler, nullptr);
  // SpvWait releases a call's alerting and notification, it does not keep them.
  for (std::uint16_t op : {0x2D63, 0x2D93}) {
    const Found f = Lookup(a_atp_SpvWait, op);
    ASSERT_EQ(f.kind, Found::kRow) << op;
    EXPECT_EQ(f.row->u_FsmPtr.p_Handler, nullptr) << op;
  }
}

// ---- Every state against every row --------------------------------------------------------------
enum Next : std::uint8_t { kStay, kHandler, kToInit, kToIdle, kToObex };
constexpr std::uint8_t kAll = 0x7F;

// The parser's rows: {operation, name, states where the row exists, next state, no handler}. An
// operation without a row in a state falls to that state's save row or default row.
struct Row {
  std::uint16_t op;
  const char* name;
  std::uint8_t states;
  Next next;
  bool dropped;
};
const Row kRows[] = {
    {0x3518, "MAPI_ATPCTM_QUERY_ATP_STATE_REQ", kAll, kStay, false},
    {0x131B, "MOBI_MIS_DATA_IND", kInit, kStay, true},
    {0x1313, "MOBI_MIS_CONNECT_IND", kInit | kIdle | kSpvWait | kOverflow | kData | kObex, kStay, false},
    {0x1333, "MOBI_MIS_DISCONNECT_IND", kInit, kStay, false},
    {0x3420, "MAPI_ATP_SWITCH_OFF_REQ", kInit, kToInit, false},
    {0x3404, "MAPI_ATP_CONNECT_RSP", kInit | kObex, kHandler, false},
    {0x3405, "MAPI_ATP_CONNECT_RJT", kInit | kObex, kHandler, false},
    {0x340C, "MAPI_ATP_DISCONNECT_RSP", kInit, kStay, false},
    {0x3464, "MAPI_ATP_GET_PERMISSION_RSP", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x3458, "MAPI_ATP_KILL_COM_REQ", kInit | kIdle | kSpvWait | kBlocked | kOverflow | kData, kStay, false},
    {0x3506, "timer: command abort", kAll, kStay, false},
    {0x351E, "timer: connect/disconnect", kInit | kBlocked | kObex, kHandler, false},
    {0x3526, "timer: S1 reset", kInit | kIdle | kBlocked | kData | kObex, kStay, false},
    {0x352E, "timer: byte counter", kAll, kStay, false},
    {0x3149, "MAPI_DCM_READ_COUNTER_CNF", kAll, kStay, false},
    {0x220B, "APPI_ACC_SIM_CARD_IN_IND", kInit | kIdle, kStay, false},
    {0x221B, "APPI_ACC_SIM_CARD_OUT_IND", kInit | kIdle, kStay, false},
    {0x2203, "APPI_ACC_ERROR_IND", kInit, kStay, true},
    {0x2DBB, "APPI_CALL_SETUP_IND", kInit | kIdle | kSpvWait | kBlocked | kData | kObex, kHandler, false},
    {0x2D0B, "APPI_CALL_BC_ACCEPT_IND", kInit | kIdle, kStay, false},
    {0x2D13, "APPI_CALL_BC_REJECT_IND", kInit, kStay, false},
    {0x2DDB, "APPI_CALL_USER_ALERT_IND", kInit, kStay, false},
    {0x2D81, "APPI_CALL_MO_SETUP_CNF", kInit, kStay, false},
    {0x2D39, "APPI_CALL_DISCONNECT_CNF", kInit, kStay, false},
    {0x2DF3, "APPI_CALL_ASYNC_DISCONNECT_IND", kInit, kStay, false},
    {0x2D3B, "APPI_CALL_DISCONNECT_IND", kInit, kStay, false},
    {0x222B, "APPI_ACC_SIM_CONFIG_IND", kInit | kIdle, kStay, false},
    {0x2789, "APPI_SMS_READ_PARAM_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kStay, false},
    {0x2C13, "APPI_NET_NO_REGISTRATION_IND", kInit, kStay, false},
    {0x2C0B, "APPI_NET_REGISTRATION_IND", kInit, kStay, false},
    {0x2C5B, "APPI_NET_GPRS_SWITCH_CLASS_IND", kInit | kIdle | kSpvWait | kBlocked | kData | kObex, kStay, false},
    {0x2C63, "APPI_NET_GPRS_AVAILABILITY_IND", kInit | kIdle | kSpvWait | kBlocked | kData | kObex, kStay, false},
    {0x2C59, "APPI_NET_GPRS_SWITCH_CLASS_CNF", kInit, kStay, false},
    {0x290B, "APPI_PAP_BAT_FIELD_STATUS_IND", kInit | kIdle, kStay, false},
    {0x4109, "PPP_CLOSE_CNF", kInit | kIdle | kSpvWait | kBlocked | kData, kHandler, false},
    {0x410B, "PPP_CLOSE_IND", kInit | kIdle | kSpvWait | kBlocked | kData, kHandler, false},
    {0x4105, "PPP_OPEN_REJ", kInit | kIdle | kSpvWait | kBlocked | kData, kHandler, false},
    {0x3113, "MAPI_DCM_ASYNC_STOP_TRANSACTION_IND", kInit | kIdle | kSpvWait | kBlocked | kData | kObex, kHandler,
     false},
    {0x3481, "APPI_SCH_READ_SCXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x3489, "APPI_SCH_EXEC_SCXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x3491, "APPI_SCH_EXEC_SCXW_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x3499, "APPI_SCH_EXEC_SCXD_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34A1, "APPI_SCH_READ_TOXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34A9, "APPI_SCH_EXEC_TOXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34B1, "APPI_SCH_EXEC_TOXW_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34B9, "APPI_SCH_EXEC_TOXD_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34C1, "APPI_SCH_READ_ANXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34C9, "APPI_SCH_EXEC_ANXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34D1, "APPI_SCH_EXEC_ANXW_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34D9, "APPI_SCH_EXEC_ANXD_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34E1, "APPI_SCH_READ_RCXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x34E9, "APPI_SCH_EXEC_RCXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x78F1, "APPI_SCH_EXEC_RCXW_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x78F9, "APPI_SCH_EXEC_RCXD_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A69, "APPI_PB_READ_LOXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A71, "APPI_PB_EXEC_LOXR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A79, "APPI_PB_EXEC_LOXD_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A81, "APPI_PB_EXEC_LOXE_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A89, "APPI_PB_EXEC_LOXT_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A91, "APPI_PB_EXEC_LOXC_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x5149, "MAPI_SMPB_LIST_STATUS_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x510A, "MAPI_SMPB_READ_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x5109, "MAPI_SMPB_READ_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x5121, "MAPI_SMPB_SAVE_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x5101, "MAPI_SMPB_DELETE_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x5122, "MAPI_SMPB_SAVE_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x5102, "MAPI_SMPB_DELETE_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7559, "APPI_SMS_MESTATUS_MSG_LIST_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7561, "APPI_SMS_MEREAD_MSG_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7571, "APPI_SMS_MEDELETE_MSG_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7569, "APPI_SMS_MESAVE_MSG_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x2769, "APPI_SMS_DELETE_MSG_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x276A, "APPI_SMS_DELETE_MSG_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2781, "APPI_SMS_STATUS_MSG_LIST_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2782, "APPI_SMS_STATUS_MSG_LIST_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2749, "APPI_SMS_READ_MSG_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x274A, "APPI_SMS_READ_MSG_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2761, "APPI_SMS_READ_MSG_PDU_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2762, "APPI_SMS_READ_MSG_PDU_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2709, "APPI_SMS_SEND_MSG_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x270A, "APPI_SMS_SEND_MSG_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x2711, "APPI_SMS_SEND_MSG_PDU_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x2712, "APPI_SMS_SEND_MSG_PDU_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x2771, "APPI_SMS_SAVE_MSG_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x2772, "APPI_SMS_SAVE_MSG_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x2779, "APPI_SMS_SAVE_MSG_PDU_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x277A, "APPI_SMS_SAVE_MSG_PDU_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kToIdle, false},
    {0x27C9, "APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler,
     false},
    {0x27CA, "APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler,
     false},
    {0x2A19, "APPI_DIR_LIST_STATUS_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A1A, "APPI_DIR_LIST_STATUS_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A11, "APPI_DIR_DELETE_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A12, "APPI_DIR_DELETE_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A41, "APPI_DIR_SAVE_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A42, "APPI_DIR_SAVE_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A21, "APPI_DIR_READ_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2A22, "APPI_DIR_READ_ERR", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7509, "APPI_IMGMEL_READ_FSIF_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7511, "APPI_IMGMEL_READ_FSCD_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7519, "APPI_IMGMEL_EXEC_FSCD_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7529, "APPI_IMGMEL_EXEC_FSDI_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7531, "APPI_IMGMEL_EXEC_FSDL_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7539, "APPI_IMGMEL_EXEC_FSFE_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7541, "APPI_IMGMEL_EXEC_FSFR_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7549, "APPI_IMGMEL_EXEC_FSFW_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7551, "APPI_IMGMEL_EXEC_FSSL_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x7521, "APPI_IMGMEL_EXEC_FSCI_CNF", kInit | kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x2613, "APPI_SEC_PIN_VERIFY_IND", kInit | kIdle | kSpvWait | kBlocked | kObex, kStay, false},
    {0x261B, "APPI_SEC_PIN_UNBLOCK_IND", kInit | kIdle | kSpvWait | kBlocked | kObex, kStay, false},
    {0x2223, "APPI_ACC_PIN_STATUS_IND", kInit | kIdle | kSpvWait | kBlocked, kStay, false},
    {0x3520, "MAPI_ATPCTM_CMD_COMPLETE_REQ", kIdle | kSpvWait | kBlocked | kOverflow, kHandler, false},
    {0x3528, "MAPI_ATPCTM_SEND_STRING_REQ", kIdle | kSpvWait | kBlocked, kStay, false},
    {0x2723, "APPI_SMS_RECEIVE_MSG_IND", kIdle | kBlocked, kHandler, false},
    {0x272B, "APPI_SMS_RECEIVE_MSG_PDU_IND", kIdle | kBlocked, kHandler, false},
    {0x2203, "APPI_ACC_ERROR_IND", kIdle | kBlocked | kOverflow | kData | kObex, kToInit, false},
    {0x131B, "MOBI_MIS_DATA_IND", kIdle | kSpvWait | kBlocked, kHandler, false},
    {0x132B, "MOBI_MIS_STATUS_IND", kIdle | kSpvWait | kBlocked | kOverflow | kData | kObex, kHandler, false},
    {0x1333, "MOBI_MIS_DISCONNECT_IND", kIdle | kSpvWait | kBlocked | kOverflow | kData | kObex, kToInit, false},
    {0x3420, "MAPI_ATP_SWITCH_OFF_REQ", kIdle | kBlocked | kOverflow | kData | kObex, kToInit, false},
    {0x3434, "MAPI_ATP_PROT_SWITCH_RSP", kIdle, kToObex, false},
    {0x2DDB, "APPI_CALL_USER_ALERT_IND", kIdle, kHandler, false},
    {0x2D81, "APPI_CALL_MO_SETUP_CNF", kIdle, kHandler, false},
    {0x2D82, "APPI_CALL_MO_SETUP_ERR", kIdle | kSpvWait, kHandler, false},
    {0x2D01, "APPI_CALL_ANSWER_CNF", kIdle, kHandler, false},
    {0x2D39, "APPI_CALL_DISCONNECT_CNF", kIdle | kSpvWait | kData, kHandler, false},
    {0x2D7B, "APPI_CALL_MO_PROCEED_IND", kIdle | kSpvWait, kStay, false},
    {0x2DF3, "APPI_CALL_ASYNC_DISCONNECT_IND", kIdle, kStay, false},
    {0x2D3B, "APPI_CALL_DISCONNECT_IND", kIdle | kSpvWait | kData, kHandler, false},
    {0x2C13, "APPI_NET_NO_REGISTRATION_IND", kIdle | kBlocked | kData, kHandler, false},
    {0x2C0B, "APPI_NET_REGISTRATION_IND", kIdle | kBlocked | kData, kHandler, false},
    {0x2C59, "APPI_NET_GPRS_SWITCH_CLASS_CNF", kIdle, kStay, false},
    {0x2813, "APPI_CB_RECEIVE_MSG_IND", kIdle | kBlocked | kData, kHandler, false},
    {0x281B, "APPI_CB_RECEIVE_MSG_PDU_IND", kIdle | kBlocked | kData, kHandler, false},
    {0x1D3B, "data service manager: connect indication", kIdle | kSpvWait, kHandler, false},
    {0x1D43, "data service manager: disconnect indication", kIdle | kSpvWait | kData, kHandler, false},
    {0x350E, "timer: ring", kIdle, kHandler, false},
    {0x3516, "timer: completion", kIdle, kHandler, false},
    {0x1321, "MOBI_MIS_DATA_TO_SEND_CNF", kIdle | kOverflow, kHandler, false},
    {0x1F0A, "MOBI_HKBD_KEY_PRESSED_TO_ATP_IND", kIdle, kStay, false},
    {0x3AE0, "MOBI_HBAT_SEND_AT_BATTERY_CNF", kSpvWait, kToIdle, false},
    {0x2D81, "APPI_CALL_MO_SETUP_CNF", kSpvWait, kHandler, false},
    {0x2D73, "APPI_CALL_MO_CONNECT_IND", kSpvWait, kHandler, false},
    {0x2D63, "APPI_CALL_MO_ALERT_IND", kSpvWait, kStay, true},
    {0x2D93, "APPI_CALL_NOTIFICATION_IND", kSpvWait, kStay, true},
    {0x2DF3, "APPI_CALL_ASYNC_DISCONNECT_IND", kSpvWait, kToIdle, false},
    {0x2D3A, "APPI_CALL_DISCONNECT_ERR", kSpvWait, kHandler, false},
    {0x2D01, "APPI_CALL_ANSWER_CNF", kSpvWait, kHandler, false},
    {0x2D02, "APPI_CALL_ANSWER_ERR", kSpvWait, kHandler, false},
    {0x6F09, "APPI_CALL_EMERGENCY_NUMBERS_CNF", kSpvWait, kHandler, false},
    {0x2B12, "APPI_SS_ACTIVATION_ERR", kSpvWait, kHandler, false},
    {0x2B11, "APPI_SS_ACTIVATION_CNF", kSpvWait, kHandler, false},
    {0x2B1A, "APPI_SS_DEACTIVATION_ERR", kSpvWait, kHandler, false},
    {0x2B19, "APPI_SS_DEACTIVATION_CNF", kSpvWait, kHandler, false},
    {0x2B0A, "APPI_SS_ERASURE_ERR", kSpvWait, kHandler, false},
    {0x2B09, "APPI_SS_ERASURE_CNF", kSpvWait, kHandler, false},
    {0x2B22, "APPI_SS_INTERROGATION_ERR", kSpvWait, kHandler, false},
    {0x2B21, "APPI_SS_INTERROGATION_CNF", kSpvWait, kHandler, false},
    {0x2B02, "APPI_SS_REGISTRATION_ERR", kSpvWait, kHandler, false},
    {0x2B01, "APPI_SS_REGISTRATION_CNF", kSpvWait, kHandler, false},
    {0x2B2A, "APPI_SS_REGISTER_PASSWORD_ERR", kSpvWait, kHandler, false},
    {0x2B29, "APPI_SS_REGISTER_PASSWORD_CNF", kSpvWait, kHandler, false},
    {0x2B32, "APPI_SS_UNSTRUCTURED_SEND_ERR", kSpvWait, kHandler, false},
    {0x2B31, "APPI_SS_UNSTRUCTURED_SEND_CNF", kSpvWait, kHandler, false},
    {0x2909, "APPI_PAP_BAT_FIELD_STATUS_CNF", kSpvWait, kHandler, false},
    {0x2C39, "APPI_NET_AVAILABLE_PLMN_CNF", kSpvWait, kHandler, false},
    {0x2C3A, "APPI_NET_AVAILABLE_PLMN_ERR", kSpvWait, kHandler, false},
    {0x2C09, "APPI_NET_REGISTRATION_CNF", kSpvWait, kHandler, false},
    {0x2C0A, "APPI_NET_REGISTRATION_ERR", kSpvWait, kHandler, false},
    {0x2C59, "APPI_NET_GPRS_SWITCH_CLASS_CNF", kSpvWait, kHandler, false},
    {0x2101, "MOBI_CLK_TIME_DATE_SETUP_CNF", kSpvWait, kHandler, false},
    {0x2102, "MOBI_CLK_TIME_DATE_SETUP_ERR", kSpvWait, kHandler, false},
    {0x2121, "MOBI_CLK_TIME_DATE_CNF", kSpvWait, kHandler, false},
    {0x3516, "timer: completion", kSpvWait, kStay, false},
    {0x3101, "MAPI_DCM_START_TRANSACTION_CNF", kSpvWait, kHandler, false},
    {0x3102, "MAPI_DCM_START_TRANSACTION_ERR", kSpvWait, kHandler, false},
    {0x3109, "MAPI_DCM_STOP_TRANSACTION_CNF", kSpvWait, kHandler, false},
    {0x310A, "MAPI_DCM_STOP_TRANSACTION_ERR", kSpvWait, kHandler, false},
    {0x312B, "MAPI_DCM_START_COUNTER_IND", kSpvWait | kData, kStay, false},
    {0x2C21, "APPI_NET_RESTART_CNF", kSpvWait, kHandler, false},
    {0x2609, "APPI_SEC_PIN_STATUS_CNF", kSpvWait, kHandler, false},
    {0x2611, "APPI_SEC_PIN_VERIFY_CNF", kSpvWait, kHandler, false},
    {0x2612, "APPI_SEC_PIN_VERIFY_ERR", kSpvWait, kToIdle, false},
    {0x2619, "APPI_SEC_PIN_UNBLOCK_CNF", kSpvWait, kToIdle, false},
    {0x261A, "APPI_SEC_PIN_UNBLOCK_ERR", kSpvWait, kToIdle, false},
    {0x2622, "APPI_SEC_PIN_CHANGE_ERR", kSpvWait, kHandler, false},
    {0x2621, "APPI_SEC_PIN_CHANGE_CNF", kSpvWait, kHandler, false},
    {0x262A, "APPI_SEC_PIN_ENABLE_ERR", kSpvWait, kHandler, false},
    {0x2629, "APPI_SEC_PIN_ENABLE_CNF", kSpvWait, kHandler, false},
    {0x2632, "APPI_SEC_PIN_DISABLE_ERR", kSpvWait, kHandler, false},
    {0x2631, "APPI_SEC_PIN_DISABLE_CNF", kSpvWait, kHandler, false},
    {0x340C, "MAPI_ATP_DISCONNECT_RSP", kBlocked, kStay, false},
    {0x4101, "PPP_OPEN_CNF", kBlocked | kData, kStay, false},
    {0x2DF3, "APPI_CALL_ASYNC_DISCONNECT_IND", kData, kHandler, false},
    {0x2723, "APPI_SMS_RECEIVE_MSG_IND", kData, kStay, false},
    {0x272B, "APPI_SMS_RECEIVE_MSG_PDU_IND", kData, kStay, false},
};

// Where this handset decided otherwise, and why (kind: what the state does with the operation).
struct Decision {
  std::uint16_t op;
  std::uint8_t states;
  Found::Kind kind;
  Next next;
  bool dropped;
  const char* why;
};
const Decision kDecisions[] = {
    {0x3149, kAll, Found::kRow, kStay, true, "the octet counter's value is not used by the parser"},
    {0x2D0B, kInit | kIdle, Found::kRow, kStay, true, "the accepted bearer comes with the call's set-up"},
    {0x2D13, kInit, Found::kRow, kStay, true, "without a link the PC has no call: its end cleared it"},
    {0x2DDB, kInit, Found::kRow, kStay, true, "without a link nothing rings"},
    {0x2C59, kInit | kIdle, Found::kRow, kStay, true,
     "an attach confirmation outside +CGATT: the class reports keep the state"},
    // Answers nobody waits for leave the state alone: Init has no link, Blocked belongs to the
    // handset's call, Overflow still drains; in SpvWait the waiting command decides (the rest of
    // its line goes on, another command's answer leaves it waiting).
    {0x7569, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x2709, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x270A, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x2711, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x2712, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x2771, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x2772, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x2779, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x277A, kInit | kIdle | kSpvWait | kBlocked | kOverflow, Found::kRow, kHandler, false, "answer: state kept"},
    {0x2DF3, kSpvWait, Found::kRow, kHandler, false, "the waiting command decides (a data call's end ends its dial)"},
    {0x2612, kSpvWait, Found::kRow, kHandler, false, "the waiting command decides (the rest of the line goes on)"},
    {0x2619, kSpvWait, Found::kRow, kHandler, false, "the waiting command decides (the rest of the line goes on)"},
    {0x261A, kSpvWait, Found::kRow, kHandler, false, "the waiting command decides (the rest of the line goes on)"},
    {0x3AE0, kSpvWait, Found::kRow, kHandler, false, "the waiting command decides (the rest of the line goes on)"},
    // A session or a data call outlives the link and a waiting command: the PPP server's, the
    // switch's and the data service manager's reports are followed wherever one can exist.
    {0x132B, kInit, Found::kRow, kHandler, false, "a session left by the link is still closed by the line"},
    {0x1D43, kInit | kBlocked, Found::kRow, kHandler, false, "the data service manager's release is followed"},
    {0x4101, kInit | kIdle, Found::kRow, kStay, false, "the PPP server's confirmation is followed"},
    {0x4101, kSpvWait, Found::kRow, kHandler, false, "the PPP server's confirmation ends the waiting command"},
    {0x2D39, kBlocked, Found::kRow, kHandler, false, "the end of the PC's own data call is followed"},
    {0x2DF3, kBlocked, Found::kRow, kHandler, false, "the end of the PC's own data call is followed"},
    {0x2D3B, kBlocked, Found::kRow, kHandler, false, "the end of the PC's own data call is followed"},
    // Reports this parser takes no action on.
    {0x2723, kIdle | kBlocked, Found::kRow, kHandler, true, "the text form: the PDU form carries what is printed"},
    {0x2723, kData, Found::kRow, kStay, true, "the text form: the PDU form carries what is printed"},
    {0x2813, kIdle | kBlocked | kData, Found::kRow, kHandler, true,
     "the text form: the PDU form carries what is printed"},
    {0x272B, kData, Found::kRow, kStay, false, "+CNMI mode 2 keeps the report for the return to command mode"},
    {0x281B, kData, Found::kRow, kHandler, false, "+CNMI mode 2 keeps the report for the return to command mode"},
    {0x3434, kIdle, Found::kRow, kToObex, true, "the change to Obex is all the protocol switch does"},
    {0x2D7B, kIdle | kSpvWait, Found::kRow, kStay, true, "no debug display of the bearer"},
    {0x312B, kSpvWait | kData, Found::kRow, kStay, true, "the session's octet counter is asked when PPP opens"},
    // SpvWait.
    {0x2DDB, kSpvWait, Found::kRow, kStay, true,
     "a call's alerting is released, not saved: replayed it would ring late"},
    {0x2C13, kSpvWait, Found::kRow, kHandler, false, "the registration is kept at once for a later +CREG? of the line"},
    {0x2C0B, kSpvWait, Found::kRow, kHandler, false, "the registration is kept at once for a later +CREG? of the line"},
    {0x2C5B, kSpvWait, Found::kSaved, kStay, false, "saved: a +CGREG report would come before the command's result"},
    {0x2C63, kSpvWait, Found::kSaved, kStay, false, "saved: a +CGREG report would come before the command's result"},
    {0x132B, kSpvWait, Found::kSaved, kStay, false, "an escape or DTR drop is taken once the command's answer is in"},
    {0x3516, kSpvWait, Found::kRow, kHandler, false,
     "the answer limit ends the command: result and state are the handler's"},
    {0x1321, kSpvWait, Found::kRow, kHandler, false, "a listing waiting for the drain goes on at once"},
    // Indicators and codes are kept in every state that can read them.
    {0x290B, kSpvWait | kBlocked | kData, Found::kRow, kStay, false, "the +CIND and +CBC indicators are kept"},
    {0x2613, kData, Found::kRow, kStay, false, "codes given on the keypad are counted"},
    {0x261B, kData, Found::kRow, kStay, false, "codes given on the keypad are counted"},
    {0x2223, kData, Found::kRow, kStay, false, "the card's code states are kept"},
};

struct Expect {
  Found::Kind kind;
  Next next;
  bool dropped;
  const char* why;
};

bool OverflowKeeps(std::uint16_t op) {
  for (std::uint16_t k : {0x2733, 0x2723, 0x272B, 0x2813, 0x281B, 0x2C13, 0x2C0B, 0x2C5B, 0x2C63, 0x3113, 0x131B})
    if (k == op) return true;
  return false;
}

Expect Expected(const State& s, std::uint16_t op) {
  for (const Decision& d : kDecisions)
    if (d.op == op && (d.states & s.bit) != 0) return {d.kind, d.next, d.dropped, d.why};
  for (const Row& r : kRows)
    if (r.op == op && (r.states & s.bit) != 0) return {Found::kRow, r.next, r.dropped, ""};
  // No row of its own: SpvWait keeps everything, Overflow its reports and the PC's data.
  if (s.bit == kSpvWait || (s.bit == kOverflow && OverflowKeeps(op))) return {Found::kSaved, kStay, false, ""};
  return {Found::kReleased, kStay, false, ""};
}

const Row& FirstRowOf(std::uint16_t op) {
  for (const Row& r : kRows)
    if (r.op == op) return r;
  return kRows[0];
}

const char* KindName(Found::Kind k) { return k == Found::kRow ? "row" : k == Found::kSaved ? "saved" : "released"; }

TEST(AtStates, EveryStateTakesEveryOperationAsItsRowsSay) {
  const t_RtkState to[] = {nullptr, RTK_NEXT_FROM_HANDLER, a_atp_Init, a_atp_Idle, a_atp_Obex};
  for (const State& s : kStates) {
    for (const Row& r : kRows) {
      if (&r != &FirstRowOf(r.op)) continue;  // one check per operation
      SCOPED_TRACE(std::string(s.name) + " " + r.name);
      const Expect e = Expected(s, r.op);
      const Found f = Lookup(s.table, r.op);
      EXPECT_EQ(KindName(f.kind), std::string(KindName(e.kind))) << e.why;
      if (f.kind != Found::kRow || e.kind != Found::kRow) continue;
      EXPECT_EQ(f.row->u_FsmPtr.p_Handler == nullptr, e.dropped) << "handler " << e.why;
      EXPECT_EQ(f.row->NextState, to[e.next]) << "next state " << e.why;
    }
  }
}

}  // namespace
