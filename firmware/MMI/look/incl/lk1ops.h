// Operation types of the messages that the look's request waits, stored
// messages and screen contexts tell apart by number.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

inline constexpr t_OperationType APPI_EDP_INIT_EDITOR_CNF = 0x3719, APPI_EDP_INIT_EDITOR_ERR = 0x371A,
                                 APPI_EDP_KEY_RELEASED_IND = 0x3763;
inline constexpr t_OperationType APPI_CALL_USER_ALERT_IND = 0x2DDB, APPI_CALL_MO_SETUP_IND = 0x2D83,
                                 APPI_CALL_DISCONNECT_IND = 0x2D3B, APPI_CALL_ASYNC_DISCONNECT_IND = 0x2DF3,
                                 APPI_CALL_DISCONNECT_CNF = 0x2D39, APPI_CALL_SERVICES_IND = 0x2DB3;
inline constexpr t_OperationType APPI_CALL_NOTIFICATION_IND = 0x2D93, APPI_CALL_MO_ALERT_IND = 0x2D63,
                                 APPI_CALL_MO_CONNECT_IND = 0x2D73, MAPI_ATP_BYTE_COUNT_IND = 0x346B;
inline constexpr t_OperationType APPI_NET_REGISTRATION_IND = 0x2C0B, MAPI_ATP_COM_START_IND = 0x344B;
inline constexpr t_OperationType MOBI_CLK_EVENT_IND = 0x211B, MOBI_CLK_ALARM_EVENT_IND = 0x213B;
inline constexpr t_OperationType APPI_STK_NOTIFICATION_IND = 0x3613, APPI_STK_CONTROL_BY_SIM_IND = 0x3623;
inline constexpr t_OperationType MAPI_WCTR_PUSH_MSG_NOTIFY_IND = 0x386B;
inline constexpr t_OperationType APPI_PAP_BAT_FIELD_STATUS_IND = 0x290B, APPI_PAP_SERVICES_IND = 0x2943;
inline constexpr t_OperationType APPI_NET_NO_REGISTRATION_IND = 0x2C13, APPI_NET_SERVICES_IND = 0x2C6B;
inline constexpr t_OperationType APPI_SS_UNSTRUCTURED_IND = 0x2B43, APPI_SS_GET_PASSWORD_IND = 0x2B53;
inline constexpr t_OperationType APPI_DIR_LIST_STATUS_IND = 0x2A1B;
inline constexpr t_OperationType APPI_CALL_ANSWER_IND = 0x2D03, APPI_CALL_DISCONNECT_ERR = 0x2D3A;
inline constexpr t_OperationType MAPI_ATP_CONNECT_IND = 0x3403, MAPI_ATP_COM_INFO_IND = 0x343B;
inline constexpr t_OperationType MAPI_IRMC_INBOX_OBJECT_IND = 0x4F13;
