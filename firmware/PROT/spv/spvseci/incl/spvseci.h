// Security supervisor SPE (process 38): the card's secret codes. What other modules call and send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor ar_spe_Init[];  // initial state
// Waiting for the card's answer to a code, and for the status that follows it.
extern const t_OperationDescriptor ar_spe_WaitSimAnswer[], ar_spe_StatusUpdate[];
void spe1_100InitInstance();  // creates the process instance

// Code identifiers.
inline constexpr u8 SPE_CHV1 = 1, SPE_CHV2 = 2, SPE_LOCK = 3, SPE_UNBLOCK_CHV1 = 17, SPE_UNBLOCK_CHV2 = 18;
// Code statuses.
inline constexpr u8 SPE_NOT_AVAILABLE = 1, SPE_ENABLED = 2, SPE_DISABLED = 3, SPE_NOT_INITIALISED = 4, SPE_BLOCKED = 5;
// Causes of a code check (cause select 16).
inline constexpr u8 SPE_CAUSE_NOT_AVAILABLE = 1, SPE_CAUSE_OK = 2, SPE_CAUSE_BLOCKED = 5, SPE_CAUSE_LENGTH = 10,
                    SPE_CAUSE_NEW_CODES = 11, SPE_CAUSE_FORMAT = 13, SPE_CAUSE_COPIES = 14, SPE_CAUSE_NO_CHANGE = 15;

typedef struct st_spe_PinStatus {
  u8 v_PinId;
  u8 v_PinStatus;  // SPE_NOT_AVAILABLE ... SPE_BLOCKED
  u8 v_PinTries;   // attempts left, 255 unknown
  u8 v_MinLength;
  u8 v_MaxLength;
  u8 v_UnbckSimAttempt;
} t_spe_PinStatus;
inline constexpr u8 SPE_MAX_PINS = 6;

// APPI requests (body after the 12-octet APPI header) and their answers.
// Status: {v_NbPin, a_PinIdList[6]} → {v_NbPin, spare, t_spe_PinStatus[6]}.
// Verify, enable, disable: {v_PinId, a_PinCode char[9]}; unblock, change: {id, code[9], new[9], new again[9]}.
// CNF {id, status, tries, unblock tries}; ERR {cause select, cause, id, status, tries, unblock tries}.
// Services: none → {6, availability[6]} of verify CHV1, change CHV1, verify CHV2, change CHV2,
// enable CHV1, disable CHV1 (0 not known yet, 1 not available, 2 available).
inline constexpr u16 APPI_SEC_SERVICES_REQ = 0x2600, APPI_SEC_SERVICES_CNF = 0x2601, APPI_SEC_SERVICES_IND = 0x2603,
                     APPI_SEC_PIN_STATUS_REQ = 0x2608, APPI_SEC_PIN_STATUS_CNF = 0x2609,
                     APPI_SEC_PIN_VERIFY_REQ = 0x2610, APPI_SEC_PIN_VERIFY_CNF = 0x2611,
                     APPI_SEC_PIN_VERIFY_ERR = 0x2612, APPI_SEC_PIN_UNBLOCK_REQ = 0x2618,
                     APPI_SEC_PIN_UNBLOCK_CNF = 0x2619, APPI_SEC_PIN_UNBLOCK_ERR = 0x261A,
                     APPI_SEC_PIN_CHANGE_REQ = 0x2620, APPI_SEC_PIN_CHANGE_CNF = 0x2621,
                     APPI_SEC_PIN_CHANGE_ERR = 0x2622, APPI_SEC_PIN_ENABLE_REQ = 0x2628,
                     APPI_SEC_PIN_ENABLE_CNF = 0x2629, APPI_SEC_PIN_ENABLE_ERR = 0x262A,
                     APPI_SEC_PIN_DISABLE_REQ = 0x2630, APPI_SEC_PIN_DISABLE_CNF = 0x2631,
                     APPI_SEC_PIN_DISABLE_ERR = 0x2632;
// The CHV1 init of the start-up walk (init id 33).
inline constexpr u16 SPV_SEC_START_INIT_CHV1_REQ = 0x5E08;
inline constexpr u8 SPE_CHV1_INIT_ID = 33;

// The three copies of the CHV1 the card last accepted, kept for an error restart in RAM that
// survives a reset; cleared at switch-off, on a new card and when the card refuses them.
inline constexpr u8 SPE_CODE_SIZE = 9;
extern u8 a_spe_Chv1ReconfValue[3][SPE_CODE_SIZE];
