// Accessory access: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "upvsap.h"

extern const t_OperationDescriptor ar_acc_FirstState[];  // initial state
void acc1_100InitInstance();                             // creates the process instance

// The SIM access family (MOBI_SAP_*, served by the SIM access process) and the card type it
// recorded are the SIM file table's (upvsap.h, below the layers that send the requests).

// ---- The access process's own interface (operation types 0x22xx) -------------------------------
// Messages of this family that go to different receivers share values; each
// receiver reads the value within its own interface.
// Towards the user interface, through the router (APPI_ACC_*).
inline constexpr u16 APPI_ACC_ERROR_IND = 0x2203, APPI_ACC_SIM_CARD_IN_IND = 0x220B,
                     APPI_ACC_NEW_SIM_CARD_IN_IND = 0x2213, APPI_ACC_SIM_CARD_OUT_IND = 0x221B,
                     APPI_ACC_PIN_STATUS_IND = 0x2223, APPI_ACC_SIM_CONFIG_IND = 0x222B,
                     APPI_ACC_SERVICES_READY_IND = 0x2233, APPI_ACC_SWITCH_OFF_REQ = 0x2238,
                     APPI_ACC_SWITCH_OFF_CNF = 0x2239, APPI_ACC_REFRESH_REQ = 0x2240, APPI_ACC_REFRESH_CNF = 0x2241,
                     APPI_ACC_REFRESH_ERR = 0x2242, APPI_ACC_RESET_REQ = 0x2248, APPI_ACC_RESET_CNF = 0x2249,
                     APPI_ACC_RESET_ERR = 0x224A, APPI_ACC_CTRL_BY_SIM_IND = 0x2253, APPI_ACC_CTRL_BY_SIM_RSP = 0x2254,
                     APPI_ACC_CTRL_BY_SIM_RJT = 0x2255, APPI_ACC_DEACTIVATE_CARD_IND = 0x225B,
                     APPI_ACC_DEACTIVATE_CARD_RSP = 0x225C, APPI_ACC_FINISH_INIT_IND = 0x2263,
                     APPI_ACC_SPV_INIT_INFO_IND = 0x2273;
// Between the access process and the supervisor processes (SPV_*).
inline constexpr u16 SPV_SEC_RECONFIGURATION_REQ = 0x2200, SPV_SEC_RECONFIGURATION_CNF = 0x2201,
                     SPV_SEC_RECONFIGURATION_ERR = 0x2202, SPV_LIST_INFO_IND = 0x224B, SPV_NEW_STATUS_IND = 0x225B,
                     SPV_CHECK_RESTRICTION_REQ = 0x2260, SPV_CHECK_RESTRICTION_CNF = 0x2261,
                     SPV_CHECK_RESTRICTION_ERR = 0x2262, SPV_CALL_DISCONNECT_IND = 0x226B,
                     SPV_CALL_DISCONNECT_RSP = 0x226C, SPV_GCALL_DISCONNECT_IND = 0x2273,
                     SPV_GCALL_DISCONNECT_RSP = 0x2274, SPV_NET_REGISTRATION_REQ = 0x2278,
                     SPV_NET_REGISTRATION_CNF = 0x2279, SPV_NET_DEREGISTRATION_REQ = 0x2280,
                     SPV_NET_DEREGISTRATION_CNF = 0x2281, SPV_NET_REGISTRATION_START_IND = 0x228B,
                     SPV_NET_ERROR_IND = 0x2293, SPV_NET_LISTEN_FILTER_REQ = 0x2298, SPV_NET_SMSCB_DATA_IND = 0x22A3,
                     SPV_DIR_CHECK_PHONE_NUMBER_REQ = 0x22C0, SPV_DIR_CHECK_PHONE_NUMBER_CNF = 0x22C1,
                     SPV_DIR_CHECK_PHONE_NUMBER_ERR = 0x22C2, SPV_DIR_RESTRICT_MODE_CHG_IND = 0x22BB,
                     SPV_SEC_PIN_STATUS_REQ = 0x22D0, SPV_SEC_PIN_STATUS_CNF = 0x22D1, SPV_SEC_SIM_PHASE_IND = 0x22DB,
                     SPV_SEC_PIN_VERIFY_IND = 0x22E3, SPV_SEC_PIN1_VERIFY_IND = 0x22EB,
                     SPV_SEC_PIN_BLOCKED_IND = 0x22F3, SPV_SEC_PIN1_BLOCKED_IND = 0x22FB,
                     SPV_CB_LISTEN_FILTER_REQ = 0x2228, SPV_CB_SMSCB_DATA_IND = 0x2233, SPV_SMS_STORED_IND = 0x2218;
// SPV_SIM_ERROR_IND 0x2243 and SPV_NEW_SIM_CARD_IN_IND 0x226B are in smmi.h.
// Mode octet of the registration requests (body: mode, card type, SIM phase,
// startup cause, refreshed-files flags).
inline constexpr u8 ACC_MODE_OFF = 0, ACC_MODE_LIMITED = 1, ACC_MODE_FULL = 2, ACC_MODE_GPRS_ONLY = 3,
                    ACC_MODE_FULL_GPRS = 4;
// Card types (v_acc_SimCardType): present but not yet known, absent, and the
// production test cards on which no network operation is made.
inline constexpr u8 ACC_CARD_PRESENT = 255, ACC_CARD_NONE = 252, ACC_CARD_TEST_A = 253, ACC_CARD_TEST_B = 251,
                    ACC_CARD_TEST_C = 249;
// The card type the access process recorded (read by the editor process for its test codes).
extern u8 v_acc_SimCardType;

// ---- The start-init protocol (interface 0x5E, served by every supervisor process) --------------
// Request 0x5E00 + ((init id mod 32) << 3), body {init id, flag: 255 answer wanted, 0 none};
// CNF {init id, next id (255 none)}, ERR {cause select, cause, init id, next id}.
inline constexpr u16 SPV_START_INIT_BASE = 0x5E00, SPV_START_INIT_CNF = 0x5E01, SPV_START_INIT_ERR = 0x5E02;
inline constexpr u8 SPV_START_INIT_ANSWER = 255, SPV_NO_NEXT_INIT = 255;
inline constexpr u16 SpvStartInitRequest(u8 vp_InitId) { return static_cast<u16>(0x5E00 + ((vp_InitId % 32) << 3)); }
inline constexpr bool SpvIsStartInitRequest(u16 vp_Op) { return (vp_Op & 0xFF07) == 0x5E00; }
// Every start-init message carries the application-interface header (body at octet 12).
// A supervisor process vp_Process answers ACC's request pp_Request with these: the end of its
// init, CNF {init id, vp_NextId}, sent only when the request's flag asks for an answer; and an
// init that failed on the card, SPV_SIM_ERROR_IND {cause select, cause} to ACC and, when an
// answer is asked, ERR {cause select, cause, init id, vp_NextId}. A request too short to hold
// its init id is not answered.
void acc3_130EndOfSpvInit(u8 vp_Process, const t_MsgHeader* pp_Request, u8 vp_NextId = SPV_NO_NEXT_INIT);
void acc3_131IncorrectInitPhase(u8 vp_Process, const t_MsgHeader* pp_Request, u8 vp_CauseSelect, u8 vp_Cause,
                                u8 vp_NextId = SPV_NO_NEXT_INIT);

// The handset-lock mask kept at start-up (bit 14: the lock code is asked), 0 after an error restart.
extern u32 gv_RemainLockLevel;
// The startup cause of the last MOBI_ENV_START_IND (0x80 added after an error restart).
u8 acc1_200StartupCause();
// The network supervisor's registration state as the access process knows it (2, 3: registered);
// the network supervisor sets it.
extern u8 v_acc_RegistrationState;
// Restriction command bit of a call, string or short message the SIM toolkit itself asked for
// (set by the call, SS and SMS supervisors for their requester 54): fixed dialling does not
// apply to it (GSM 11.14 6.4.13), the SIM's control still does.
inline constexpr u8 ACC_RESTRICTION_TOOLKIT = 0x10;

// ---- Card contents as the access process reads them (outside input) ------------------------
// EF IMSI (GSM 11.11 10.3.2) of vp_Length octets: the 8 IMSI octets after the length octet,
// padded with 0xFF; a card without digits (all 0 or F) gets the test IMSI (a_acc_TestImsi,
// a setting, 001 01 0123456789 by default). False for an IMSI of another length.
bool acc1_31ImsiValue(const u8* pp_Data, u16 vp_Length, u8* pp_Value);
extern u8 a_acc_TestImsi[9];
// 1 when the card's IMSI (once read) has the country code vp_Mcc (BCD as in a network code: 0x05F5 for 505) and the
// network code vp_Mnc (the IMSI's own octet: 0x20 for network 02), else 0.
u8 acc3_102CheckOperatorSimCard(u16 vp_Mcc, u16 vp_Mnc);
// A REFRESH request's body {type (GSM 11.14 6.4.7 qualifier), count, file indexes[61]} of
// vp_Length octets: the type and the listed indexes within the body (unknown ones dropped)
// into pp_Files (61 octets); the number of indexes.
u8 acc5_2ParseRefresh(const u8* pp_Body, u16 vp_Length, u8* pp_Type, u8* pp_Files);
