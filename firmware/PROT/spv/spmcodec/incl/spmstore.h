// The message records the SMS supervisor's clients and the handset's message store share: the
// list counts, the received-message indication the supervisor hands to the user interface, and
// the requests of the handset's message store (process 51), which the AT parser sends for the
// "ME" storage. Every record follows the 12-octet APPI header.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"
#include "spmcodec.h"
#include "upv0fct.h"

typedef struct st_spm_AppiStatusMsgListReq {
  u8 v_ListId, v_ListStatus;  // 0x1F: every status
} t_spm_AppiStatusMsgListReq;
typedef struct st_spm_AppiStatusMsgListCnf {
  u8 v_ListId, v_ListStatus, v_NbMsgInList;
} t_spm_AppiStatusMsgListCnf;
// A received message (or an unsent one) marked read (sent) on the card: the record, the box (0
// the inbox, 1 the outbox) and its entry, an address for an outbox entry, and the entry's other
// records (0xFFFF the unused).
inline constexpr t_OperationType APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ = 0x27C8,
                                 APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_CNF = 0x27C9,
                                 APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_ERR = 0x27CA;
typedef struct st_spm_AppiSetNewMsgToStatusReadReq {
  u8 v_PosInSim, v_MenuId;
  u16 v_MenuIndex;
  t_upv_ShortPhoneNumber s_DestAdd;
  u16 a_PosList[12];
} t_spm_AppiSetNewMsgToStatusReadReq;
// Where a received message went (v_ExtendedMsg): the card, the handset's store, a class-2
// message with no free record, no room anywhere.
inline constexpr u8 SPM_EXT_SIM = 0, SPM_EXT_HANDSET = 1, SPM_EXT_CLASS2_SIM_FULL = 2, SPM_EXT_NO_ROOM = 3;
typedef struct st_spm_AppiReceiveMsgInd {
  u8 v_BearerType, v_ExtendedMsg, v_PosInSim, v_MessageStatus, v_ReplacedATypeReplace;
  u16 v_PortAddressSource, v_PortAddressDestination;
  u8 v_PortAddressPresent;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_MessageTPDU u_MsgTPDU;
} t_spm_AppiReceiveMsgInd;

// ---- The handset's message store (the user interface, process 51) ---------------------------
inline constexpr t_OperationType APPI_SMS_MESTATUS_MSG_LIST_REQ = 0x7558, APPI_SMS_MESTATUS_MSG_LIST_CNF = 0x7559,
                                 APPI_SMS_MEREAD_MSG_REQ = 0x7560, APPI_SMS_MEREAD_MSG_CNF = 0x7561,
                                 APPI_SMS_MESAVE_MSG_REQ = 0x7568, APPI_SMS_MESAVE_MSG_CNF = 0x7569,
                                 APPI_SMS_MEDELETE_MSG_REQ = 0x7570, APPI_SMS_MEDELETE_MSG_CNF = 0x7571;
// The store's capacity and the list statuses of the count request: 31 the capacity, 15 the
// messages stored.
inline constexpr u8 SMS_ME_RECORDS = 100, SMS_ME_COUNT_TOTAL = 31, SMS_ME_COUNT_USED = 15;
// The fixed parts the user interface copies from each request (shorter requests are refused):
// counted from the end of the kernel header, so the APPI header's last 4 octets come first
// (SMS_ME_COPY_HEADER), then the request's record.
inline constexpr u16 SMS_ME_COPY_HEADER = 4, SMS_ME_STATUS_REQ_SIZE = 16 - SMS_ME_COPY_HEADER,
                     SMS_ME_READ_REQ_SIZE = 20 - SMS_ME_COPY_HEADER, SMS_ME_SAVE_REQ_SIZE = 276 - SMS_ME_COPY_HEADER,
                     SMS_ME_DELETE_REQ_SIZE = 16 - SMS_ME_COPY_HEADER;

// APPI_SMS_MESTATUS_MSG_LIST_REQ: t_spm_AppiStatusMsgListReq in a 12-octet body; the answer
// t_spm_AppiStatusMsgListCnf echoes list and status with the count (none for another status).
typedef struct st_spm_AppiMeStatusReq {
  t_spm_AppiStatusMsgListReq s_Req;
  u8 a_Spare[SMS_ME_STATUS_REQ_SIZE - sizeof(t_spm_AppiStatusMsgListReq)];
} t_spm_AppiMeStatusReq;

// APPI_SMS_MEREAD_MSG_REQ: the message at index v_MsgId (1 to 100). A message still to be read
// is marked read when v_ListStatus takes unread messages (bit 0).
typedef struct st_spm_AppiMeReadReq {
  u8 v_MsgId, v_ListId, v_ListStatus;
  u8 a_Spare[SMS_ME_READ_REQ_SIZE - 3];
} t_spm_AppiMeReadReq;
// APPI_SMS_MEREAD_MSG_CNF: the request's index, list and status, the slot (0-based) and the
// message as a card record holds it: status (0: no message), the centre's field, the TPDU.
typedef struct st_spm_AppiMeReadCnf {
  u8 v_MsgId, v_ListId, v_ListStatus, v_Slot;
  u8 a_StatusAndMessagePdu[SPM_PDU_SIZE];
} t_spm_AppiMeReadCnf;

// APPI_SMS_MESAVE_MSG_REQ: the message (status 1, 3, 5 or 7, the centre's field, the TPDU) at
// index v_MsgId, or in the first free slot when v_MsgId is 0.
typedef struct st_spm_AppiMeSaveReq {
  u8 v_MsgId;
  u8 a_StatusAndMessagePdu[SPM_PDU_SIZE];
  u8 a_Spare[SMS_ME_SAVE_REQ_SIZE - 1 - SPM_PDU_SIZE];
} t_spm_AppiMeSaveReq;
// APPI_SMS_MESAVE_MSG_CNF: the index written (1 to 100), 0 when nothing was (store full, a
// status or message that cannot be stored).
typedef struct st_spm_AppiMeSaveCnf {
  u8 v_MsgId;
} t_spm_AppiMeSaveCnf;

// APPI_SMS_MEDELETE_MSG_REQ / _CNF: the index; the answer says whether a message was there.
typedef struct st_spm_AppiMeDeleteReq {
  u8 v_MsgId;
  u8 a_Spare[SMS_ME_DELETE_REQ_SIZE - 1];
} t_spm_AppiMeDeleteReq;
typedef struct st_spm_AppiMeDeleteCnf {
  u8 v_MsgId, v_Deleted;
} t_spm_AppiMeDeleteCnf;

// ---- What the handset's store tells the SMS supervisor ---------------------------------------
// APPI_SMS_MESTORED_MSG_IND: the answer to every received-message indication the supervisor
// handed to the handset's store (v_ExtendedMsg SPM_EXT_HANDSET, not on the card), in their order:
// the index it is kept at (1 to 100), 0 when it was not kept, and then why (v_NotKept: no free
// slot, or the file could not be written). Only then does the supervisor answer the network for
// a message it gave the store to keep (RP-ACK once it is kept, else RP-ERROR so that the network
// sends it again), and tell the AT side, which reports the index as +CMTI: "ME",<index>.
// APPI_SMS_MEROOM_IND (no record): a deletion freed a slot; when the network was told that the
// memory is exceeded, the supervisor tells it that memory is available again (RP-SMMA).
inline constexpr t_OperationType APPI_SMS_MESTORED_MSG_IND = 0x7578, APPI_SMS_MEROOM_IND = 0x7580;
inline constexpr u8 SPM_ME_KEPT = 0, SPM_ME_NOT_KEPT_FULL = 1, SPM_ME_NOT_KEPT_FAILED = 2;
typedef struct st_spm_AppiMeStoredInd {
  u8 v_MsgId;
  u8 v_NotKept;  // SPM_ME_KEPT with an index, else SPM_ME_NOT_KEPT_FULL or SPM_ME_NOT_KEPT_FAILED
} t_spm_AppiMeStoredInd;
