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
