// Accessory access: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor ar_acc_FirstState[];  // initial state
void acc1_100InitInstance();                             // creates the process instance

// The SIM card type recorded by the SIM access process (128: the value that
// makes the CM router map MM causes 0, 14 and 15 of a call to 44, not 43).
u8 acc3_20GetSimConfig();

// ---- SIM access (process 20): binary reads and updates by file index, GSM algorithm ----
// Requests go to the head of the process's mailbox. Bodies: READ_REQ the file
// index; UPDATE_REQ the index, the data length (two octets, high first) and the
// data; every answer the index first, a READ_CNF followed by the length (two
// octets, high first) and the data. RUN_GSM_ALGO_REQ: index 3, RAND (16); its
// CNF: index, SRES (4), Kc (8), then what followed RAND in the request.
inline constexpr u16 MOBI_SAP_RUN_GSM_ALGO_REQ = 0x14C0, MOBI_SAP_RUN_GSM_ALGO_CNF = 0x14C1,
                     MOBI_SAP_RUN_GSM_ALGO_ERR = 0x14C2, MOBI_SAP_BINARY_READ_REQ = 0x14C8,
                     MOBI_SAP_BINARY_READ_CNF = 0x14C9, MOBI_SAP_BINARY_READ_ERR = 0x14CA,
                     MOBI_SAP_BINARY_UPDATE_REQ = 0x14D0, MOBI_SAP_BINARY_UPDATE_CNF = 0x14D1,
                     MOBI_SAP_BINARY_UPDATE_ERR = 0x14D2;
// CHV verification: `v_PinId` u8 (1 CHV1, 2 CHV2), `a_PinCode` u8[8] (digits, 0xFF padded);
// confirmed with `v_PinId`, refused with `v_PinId`, SW1, SW2 (0, 0 when the card was not asked).
inline constexpr u16 MOBI_SAP_PIN_VERIFY_REQ = 0x1428, MOBI_SAP_PIN_VERIFY_CNF = 0x1429,
                     MOBI_SAP_PIN_VERIFY_ERR = 0x142A;
// Body sizes of MM's requests (whole messages of 28, 12 and 268 octets with the header).
inline constexpr u16 MOBI_SAP_RUN_GSM_ALGO_REQ_BODY = 20, MOBI_SAP_BINARY_READ_REQ_BODY = 4,
                     MOBI_SAP_BINARY_UPDATE_REQ_BODY = 260;
inline constexpr u8 MOBI_SAP_GSM_ALGO_INDEX = 3;

// ---- The whole SIM access request family (process 20) ------------------------------------------
// A confirmation is the request's type + 1, an error + 2 with a t_sap_MobiErr body.
// Bodies (after the header): see the SIM access process's README.
inline constexpr u16 MOBI_SAP_SIM_CARD_IN_IND = 0x1403, MOBI_SAP_SIM_CARD_OUT_IND = 0x140B, MOBI_SAP_ERROR_IND = 0x1413,
                     MOBI_SAP_ACTIVATE_CARD_REQ = 0x1418, MOBI_SAP_DEACTIVATE_CARD_REQ = 0x1420,
                     MOBI_SAP_PIN_UNBLOCK_REQ = 0x1430, MOBI_SAP_PIN_CHANGE_REQ = 0x1438,
                     MOBI_SAP_PIN_ENABLE_REQ = 0x1440, MOBI_SAP_PIN_DISABLE_REQ = 0x1448,
                     MOBI_SAP_FILE_INVALIDATE_REQ = 0x1450, MOBI_SAP_FILE_REHABILITATE_REQ = 0x1458,
                     MOBI_SAP_SIM_SESSION_REQ = 0x1468, MOBI_SAP_ENVELOPE_REQ = 0x1478,
                     MOBI_SAP_TERMINAL_PROFILE_REQ = 0x1480, MOBI_SAP_TERMINAL_RESPONSE_REQ = 0x1488,
                     MOBI_SAP_SIM_TOOLKIT_IND = 0x1493, MOBI_SAP_PROACTIVE_POLLING_REQ = 0x1498,
                     MOBI_SAP_FILE_ENQUIRE_REQ = 0x14A0, MOBI_SAP_RECORD_INCREASE_REQ = 0x14A8,
                     MOBI_SAP_RECORD_READ_REQ = 0x14B0, MOBI_SAP_RECORD_UPDATE_REQ = 0x14B8,
                     MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ = 0x14E0, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND = 0x14E3;
// MOBI_SAP_SIM_PRESENCE_DETECTION_REQ 0x1470 is in henif.h (the environment manager sends it).
inline constexpr u16 MOBI_SAP_CNF = 1, MOBI_SAP_ERR = 2;  // added to a request's type
// Body of every SIM access error: the file index, the cause select (0x47 'G': SW1 and SW2
// are the card's status words; 0x46 'F' the card failed or is gone, SW1 the driver's error
// type or 0; 0x49 'I' the request was refused, SW1 the reason: 1 malformed, 2 no such file,
// 3 not a digit in a code), SW1, SW2.
// The error's layout, the kernel header then these four octets, is the supervisor library's
// t_sap_MobiErr (upv0fct.h); it is defined there once.
inline constexpr u8 SAP_CAUSE_CARD = 0x47, SAP_CAUSE_FAILURE = 0x46, SAP_CAUSE_INVALID = 0x49, SAP_CAUSE_HARD = 0x48;
