// Operation types of the messages that the look's request waits, stored
// messages and screen contexts tell apart by number. Each family is defined
// once, in the interface header of the module that sends it: the supervisors'
// application-interface families and the clock's, included here.
#pragma once

#include "basictypes.h"
#include "edp.h"
#include "hcl.h"
#include "rtkgener.h"
#include "spvcomi.h"
#include "spvdiri.h"
#include "spvgcallif.h"
#include "spvneti.h"
#include "spvssi.h"
#include "stki.h"

// The applications' messages to the look (MAPI_*). Their senders stand above
// the engine, so the look cannot include their headers; these copies go when
// each family moves into an interface module the sender and the look share
// (firmware/messages-pending.txt lists them).
inline constexpr t_OperationType MAPI_ATP_BYTE_COUNT_IND = 0x346B, MAPI_ATP_COM_START_IND = 0x344B;
inline constexpr t_OperationType MAPI_WCTR_PUSH_MSG_NOTIFY_IND = 0x386B, MAPI_WCTR_ACTIVATE_UI_MENU_IND = 0x790B;
inline constexpr t_OperationType MAPI_ATP_CONNECT_IND = 0x3403, MAPI_ATP_DISCONNECT_IND = 0x340B,
                                 MAPI_ATP_COM_INFO_IND = 0x343B;
inline constexpr t_OperationType MAPI_ATP_COM_NOINFO_IND = 0x3443, MAPI_ATP_COM_STOP_IND = 0x3453,
                                 MAPI_ATP_GET_PERMISSION_IND = 0x3463, MAPI_ATP_PDP_ACT_ICON_ON_IND = 0x3473,
                                 MAPI_ATP_PDP_ACT_ICON_OFF_IND = 0x347B;
inline constexpr t_OperationType MAPI_IRMC_INBOX_OBJECT_IND = 0x4F13, MAPI_IRMC_INBOX_CONNECT_IND = 0x4F43;
