// The call supervisor's application-interface family (process 45, SPC), as the applications and the
// supervisor share it: the APPI_CALL_* operation types, the causes and the message bodies. Every
// APPI_CALL_* message carries the 12-octet application-interface header; the records below are the
// bodies (from octet 12). Requests go to process 45; confirmations and errors come back to the
// requester; indications go through the APPI router. Header only: an application below the
// supervisor in the module graph (the call application) uses it without using the supervisor.
#pragma once

#include <cstddef>

#include "basictypes.h"
#include "upv3bcd.h"

// ---- Operation types ----------------------------------------------------------------------
inline constexpr u16 APPI_CALL_ANSWER_REQ = 0x2D00, APPI_CALL_ANSWER_CNF = 0x2D01, APPI_CALL_ANSWER_ERR = 0x2D02,
                     APPI_CALL_ANSWER_IND = 0x2D03, APPI_CALL_BC_ACCEPT_IND = 0x2D0B, APPI_CALL_BC_REJECT_IND = 0x2D13,
                     APPI_CALL_COMPLETION_IND = 0x2D23, APPI_CALL_COMPLETION_RSP = 0x2D24,
                     APPI_CALL_COMPLETION_RJT = 0x2D25, APPI_CALL_COST_IND = 0x2D2B, APPI_CALL_CUG_INFO_IND = 0x2D33,
                     APPI_CALL_DISCONNECT_REQ = 0x2D38, APPI_CALL_DISCONNECT_CNF = 0x2D39,
                     APPI_CALL_DISCONNECT_ERR = 0x2D3A, APPI_CALL_DISCONNECT_IND = 0x2D3B, APPI_CALL_DTMF_REQ = 0x2D40,
                     APPI_CALL_ECT_REQ = 0x2D48, APPI_CALL_ECT_CNF = 0x2D49, APPI_CALL_ECT_ERR = 0x2D4A,
                     APPI_CALL_ECT_IND = 0x2D4B, APPI_CALL_HOLD_REQ = 0x2D58, APPI_CALL_HOLD_CNF = 0x2D59,
                     APPI_CALL_HOLD_ERR = 0x2D5A, APPI_CALL_HOLD_IND = 0x2D5B, APPI_CALL_MO_ALERT_IND = 0x2D63,
                     APPI_CALL_MO_PROGRESS_IND = 0x2D6B, APPI_CALL_MO_CONNECT_IND = 0x2D73,
                     APPI_CALL_MO_PROCEED_IND = 0x2D7B, APPI_CALL_MO_SETUP_REQ = 0x2D80,
                     APPI_CALL_MO_SETUP_CNF = 0x2D81, APPI_CALL_MO_SETUP_ERR = 0x2D82, APPI_CALL_MO_SETUP_IND = 0x2D83,
                     APPI_CALL_MPTY_REQ = 0x2D88, APPI_CALL_MPTY_CNF = 0x2D89, APPI_CALL_MPTY_ERR = 0x2D8A,
                     APPI_CALL_MPTY_IND = 0x2D8B, APPI_CALL_NOTIFICATION_IND = 0x2D93, APPI_CALL_READ_REQ = 0x2D98,
                     APPI_CALL_READ_CNF = 0x2D99, APPI_CALL_READ_ERR = 0x2D9A, APPI_CALL_RETRIEVE_REQ = 0x2DA0,
                     APPI_CALL_RETRIEVE_CNF = 0x2DA1, APPI_CALL_RETRIEVE_ERR = 0x2DA2, APPI_CALL_RETRIEVE_IND = 0x2DA3,
                     APPI_CALL_SAVE_REQ = 0x2DA8, APPI_CALL_SAVE_CNF = 0x2DA9, APPI_CALL_SAVE_ERR = 0x2DAA,
                     APPI_CALL_SERVICES_REQ = 0x2DB0, APPI_CALL_SERVICES_CNF = 0x2DB1, APPI_CALL_SERVICES_IND = 0x2DB3,
                     APPI_CALL_SETUP_IND = 0x2DBB, APPI_CALL_SETUP_RSP = 0x2DBC, APPI_CALL_SETUP_RJT = 0x2DBD,
                     APPI_CALL_STATUS_REQ = 0x2DC0, APPI_CALL_STATUS_CNF = 0x2DC1, APPI_CALL_SWAP_REQ = 0x2DC8,
                     APPI_CALL_SWAP_CNF = 0x2DC9, APPI_CALL_SWAP_ERR = 0x2DCA, APPI_CALL_SWAP_IND = 0x2DCB,
                     APPI_CALL_TEXT_INFO_IND = 0x2DD3, APPI_CALL_USER_ALERT_IND = 0x2DDB,
                     APPI_CALL_COM_START_IND = 0x2DE3, APPI_CALL_COM_END_IND = 0x2DEB,
                     APPI_CALL_ASYNC_DISCONNECT_IND = 0x2DF3, APPI_CALL_CHECK_EMERGENCY_REQ = 0x6F00,
                     APPI_CALL_CHECK_EMERGENCY_CNF = 0x6F01, APPI_CALL_EMERGENCY_NUMBERS_REQ = 0x6F08,
                     APPI_CALL_EMERGENCY_NUMBERS_CNF = 0x6F09, APPI_CALL_COST_ALERT_IND = 0x6F13,
                     APPI_CALL_DTMF_SEND_FINISH_IND = 0x7603, APPI_CALL_CONNECT_NOTIFICATION_IND = 0x760B,
                     APPI_CALL_DISCONNECT_NOTIFICATION_IND = 0x7613, APPI_CALL_DTMF_SEND_REQ = 0x7618,
                     APPI_CALL_MT_SETUP_NOTIFICATION_IND = 0x7623;
// Cause selections and the supervisor's causes (selection 16).
inline constexpr u8 SPC_SELECT_NONE = 0, SPC_SELECT_SPV = 16, SPC_SELECT_CC = 67, SPC_SELECT_SIM = 71;
// A cause number has meaning only next to its selection, so test v_CauseSelect before v_Cause in
// the bodies below: 6 is SPC_CAUSE_STATE under selection 16, but need not be so under
// SPC_SELECT_CC or SPC_SELECT_SIM.
inline constexpr u8 SPC_CAUSE_STATE = 6, SPC_CAUSE_NO_NETWORK = 9, SPC_CAUSE_NO_SLOT = 20, SPC_CAUSE_ACM_MAX = 21,
                    SPC_CAUSE_ACM_UNKNOWN = 22, SPC_CAUSE_SIM_COUNT = 23, SPC_CAUSE_SWITCH_OFF = 24,
                    SPC_CAUSE_UNKNOWN_ID = 25, SPC_CAUSE_BUSY = 33;
// Multiparty operations (and explicit call transfer), as sent to the network.
inline constexpr u8 SPC_MPTY_SPLIT = 121, SPC_MPTY_RETRIEVE = 122, SPC_MPTY_HOLD = 123, SPC_MPTY_BUILD = 124,
                    SPC_ECT = 126;
// Sizes the supervisor's call table and the status lists inside the bodies below. Changing it
// moves the fields that follow a list, such as v_CallId at octet 7 of t_spc_AppiCallCnf, so the
// applications and the supervisor must be rebuilt together.
inline constexpr u8 SPC_NB_CALLS = 7;

// ---- Records --------------------------------------------------------------------------------
inline constexpr u8 SPC_DTMF_SIZE = 43;
// Two fixed slots of 13 octets, each with its own length in front, so the second length is at
// octet 15 whatever the first slot holds. A length above 13 would run into the next field. With
// v_Gap the record takes 30 octets.
typedef struct st_spc_LlcList {
  u8 v_RepeatIndicator;
  u8 v_Llc1Length;
  u8 a_Llc1Contents[13];
  u8 v_Llc2Length;
  u8 a_Llc2Contents[13];
  u8 v_Gap;
} t_spc_LlcList;
// Same arrangement as t_spc_LlcList with 3-octet slots: the second length is at octet 5 and v_Gap
// brings the record to 10 octets.
typedef struct st_spc_HlcList {
  u8 v_RepeatIndicator;
  u8 v_Hlc1Length;
  u8 a_Hlc1Contents[3];
  u8 v_Hlc2Length;
  u8 a_Hlc2Contents[3];
  u8 v_Gap;
} t_spc_HlcList;
// v_PresentationIndicator 255: not given.
typedef struct st_spc_PresentationPhoneNumber {
  // Must be set explicitly to 255 when there is no number, since a zero-filled record does not say
  // "not given".
  u8 v_PresentationIndicator;
  u8 v_Gap;
  t_upv_PhoneNumber s_PhoneNumber;
} t_spc_PresentationPhoneNumber;
// Differs from t_spc_PresentationPhoneNumber in the type of the number, so the two cannot be
// copied onto each other as blocks.
typedef struct st_spc_LongPresentationPhoneNumber {
  u8 v_PresentationIndicator;
  u8 v_Gap;
  t_upv_LongPhoneNumber s_PhoneNumber;
} t_spc_LongPresentationPhoneNumber;
// Takes 256 octets and has no length field, so the extent of the text has to come from a_Text
// itself.
typedef struct st_spc_AlphaId {
  u8 v_Alphabet;
  u8 a_Text[255];
} t_spc_AlphaId;

// A called party subaddress as 3GPP TS 24.008 10.5.4.8 codes it from octet 3 (type of
// subaddress, then the subaddress information), kept as given: a user-specified subaddress is
// binary. v_Length 0: none (the IE is left out of the SETUP).
inline constexpr u8 SPC_SUBADDRESS_SIZE = 21;
// The contents may include zero octets, so v_Length alone delimits them: 3 means the type octet
// and two octets of information. It must not exceed SPC_SUBADDRESS_SIZE, or a reader would run
// past the array.
typedef struct st_spc_SubAddress {
  u8 v_Length;
  u8 a_Contents[SPC_SUBADDRESS_SIZE];
} t_spc_SubAddress;

// The called number starts at octet 47, after four single octets and the 43 of a_DtmfBuffer.
// Further on, v_CugIndex may be preceded by an alignment octet, so reach the later fields through
// the record and not by adding up sizes.
typedef struct st_spc_AppiMoSetupReq {
  u8 v_RepeatCallAttemptNumber;
  u8 v_RestrictionCmd;
  u8 v_CallType;
  u8 v_ClirSelect;
  char a_DtmfBuffer[SPC_DTMF_SIZE];
  t_upv_PhoneNumber s_CalledNumber;
  t_upv_BcList s_BcList;
  t_spc_LlcList s_LlcList;
  t_spc_HlcList s_HlcList;
  // Zero is an index like another here: a requester that only zero-fills the body asks for group
  // 0, so 0xFFFF has to be stored for a call without a group. A zero-filled s_CalledSubAddress, by
  // contrast, already means none.
  u16 v_CugIndex;  // 0xFFFF none
  u8 v_CugSuppressIndication;
  u8 v_ALSLineId;  // 1: the second line
  t_spc_SubAddress s_CalledSubAddress;
} t_spc_AppiMoSetupReq;
// Repeats part of the request but not at the same octets: three octets precede the digits here
// against four there, which puts the number at 46 and not 47. Copy field by field.
typedef struct st_spc_AppiMoSetupCnf {
  u8 v_CallId;
  u8 v_CallType;
  u8 v_EmergencyStatus;
  char a_DtmfBuffer[SPC_DTMF_SIZE];
  t_upv_PhoneNumber s_CalledNumber;
  t_upv_BcList s_BcList;
  u8 v_ALSLineId;
} t_spc_AppiMoSetupCnf;
typedef struct st_spc_AppiMoSetupErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_CallId;
  u8 v_CallType;
  u8 v_RestrictionType;
  // A struct in spite of its u_ prefix, so its members coexist and do not overlay one another. The
  // order also differs from the request: the number comes first and the digits last.
  struct {
    t_upv_PhoneNumber s_CalledNumber;
    u8 v_ClirSelect;
    char a_DtmfBuffer[SPC_DTMF_SIZE];
    t_upv_BcList s_BcList;
  } u_RestrictionData;
  t_spc_AlphaId s_AlphaId;
} t_spc_AppiMoSetupErr;
typedef struct st_spc_AppiSetupInd {
  u8 v_CallId;
  u8 v_CallType;
  u8 v_LineId;
  u8 v_Gap;
  t_upv_BcList s_BcList;
  t_spc_PresentationPhoneNumber s_CallingNumber;
  t_upv_PhoneNumber s_CalledNumber;
  t_upv_PhoneNumber s_RedirectingNumber;
  t_spc_LlcList s_LlcList;
  t_spc_HlcList s_HlcList;
  u8 v_ALSLineId;
} t_spc_AppiSetupInd;
// The bearer capabilities sit at octet 4, as in t_spc_AppiSetupInd and t_spc_AppiBcAcceptInd;
// a_Gap fills the two octets before them.
typedef struct st_spc_AppiSetupRsp {
  u8 v_CallId;
  u8 v_CallType;
  u8 a_Gap[2];
  t_upv_BcList s_BcList;
  u8 v_ALSLineId;
} t_spc_AppiSetupRsp;
typedef struct st_spc_AppiSetupRjt {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_CallId;
  u8 v_CallType;
} t_spc_AppiSetupRjt;
typedef struct st_spc_AppiBcAcceptInd {
  u8 v_CallId;
  u8 v_CallType;
  u8 a_Gap[2];
  t_upv_BcList s_BcList;
} t_spc_AppiBcAcceptInd;
typedef struct st_spc_AppiUserAlertInd {
  u8 v_CallId;
  u8 v_CallType;
} t_spc_AppiUserAlertInd;
// Answer, hold and retrieve requests: the call id.
typedef struct st_spc_AppiCallIdReq {
  u8 v_CallId;
} t_spc_AppiCallIdReq;
// An alias, not a new type: the answer and hold names denote the same record, so overloads cannot
// tell them apart and only the operation type of the message does.
typedef t_spc_AppiCallIdReq t_spc_AppiAnswerReq;
typedef t_spc_AppiCallIdReq t_spc_AppiHoldReq;
// The whole status list travels with the confirmation, so a requester can refresh its view of the
// other calls too without a separate APPI_CALL_STATUS_REQ.
typedef struct st_spc_AppiCallCnf {
  u8 a_CallIdListStatus[SPC_NB_CALLS];
  u8 v_CallId;
} t_spc_AppiCallCnf;
// The two cause octets in front shift the rest: the list starts at octet 2 and v_CallId is at 9,
// against 0 and 7 in t_spc_AppiCallCnf. Choose the record by the operation type before reading
// either.
typedef struct st_spc_AppiCallErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_NB_CALLS];
  u8 v_CallId;
} t_spc_AppiCallErr;
typedef struct st_spc_AppiDisconnectReq {
  u8 v_CallId;
  u8 v_DisconnectType;
  t_upv_PhoneNumber s_DeflectedToNumber;
} t_spc_AppiDisconnectReq;
// The first eight octets match t_spc_AppiCallCnf; the outcome of a deflection follows them as its
// own selection and cause pair.
typedef struct st_spc_AppiCallDisconnectCnf {
  u8 a_CallIdListStatus[SPC_NB_CALLS];
  u8 v_CallId;
  u8 v_CallDeflectionCauseSelect;
  u8 v_CallDeflectionCause;
} t_spc_AppiCallDisconnectCnf;
// Matches t_spc_AppiCallErr up to v_CallId at octet 9, then adds the limits for repeating the
// call. The attempt itself is numbered by v_RepeatCallAttemptNumber in the set-up request.
typedef struct st_spc_AppiAsyncDisconnectInd {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_NB_CALLS];
  u8 v_CallId;
  u8 v_MaxNumberOfCallRepeatAttempts;
  u8 v_RepeatCallAttemptWaitingTime;  // seconds
} t_spc_AppiAsyncDisconnectInd;
// The call id comes after the bearer capabilities here, whereas t_spc_AppiBcAcceptInd has it
// first.
typedef struct st_spc_AppiMoProceedInd {
  t_upv_BcList s_BcList;
  u8 v_CallId;
} t_spc_AppiMoProceedInd;
// Here the call id precedes the status list, the reverse of t_spc_AppiCallCnf, so the list is at
// octet 1 and the connected number's presentation at 8.
typedef struct st_spc_AppiMoConnectInd {
  u8 v_CallId;
  u8 a_CallIdListStatus[SPC_NB_CALLS];
  t_spc_PresentationPhoneNumber s_ConnectedNumber;
} t_spc_AppiMoConnectInd;
typedef struct st_spc_AppiNotification {
  u8 v_CallId;
  u8 v_NotificationId;
} t_spc_AppiNotification;
typedef struct st_spc_AppiCugInfoInd {
  u16 v_CugIndex;
  u8 v_CallId;
} t_spc_AppiCugInfoInd;
// A transfer's information: the other party's call state (0 alerting, 1 active) and number
// (presentation 0 with the number, 32 restricted, 64 not available, 96 restricted number
// withheld; 255 and no number when the network gave none).
typedef struct st_spc_AppiEctInd {
  u8 v_CallId;
  u8 v_PartyState;
  t_spc_LongPresentationPhoneNumber s_PartyNumber;
} t_spc_AppiEctInd;
// Names no call, since a swap exchanges two of them; the status list shows where the calls stand.
typedef struct st_spc_AppiSwapErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_NB_CALLS];
} t_spc_AppiSwapErr;
// v_MptyOperation takes one of the SPC_MPTY_ values, for example 124 to build. Transfer has its
// own APPI_CALL_ECT_REQ.
typedef struct st_spc_AppiMptyReq {
  u8 v_CallId;
  u8 v_MptyOperation;
} t_spc_AppiMptyReq;
// Returns the operation where t_spc_AppiCallCnf has the call id, at octet 7, so the two records
// have the same size but must not be confused.
typedef struct st_spc_AppiMptyCnf {
  u8 a_CallIdListStatus[SPC_NB_CALLS];
  u8 v_MptyOperation;
} t_spc_AppiMptyCnf;
typedef struct st_spc_AppiMptyErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CallIdListStatus[SPC_NB_CALLS];
  u8 v_MptyOperation;
} t_spc_AppiMptyErr;
typedef struct st_spc_AppiDtmfReq {
  u8 v_TransmitType;  // 0 stop, 1 start, 2 start and stop
  char v_Digit;
} t_spc_AppiDtmfReq;
typedef struct st_spc_AppiDtmfSendReq {
  char a_DtmfBuffer[SPC_DTMF_SIZE];
} t_spc_AppiDtmfSendReq;
typedef struct st_spc_AppiDtmfSendFinishInd {
  u8 v_TransactionId;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_spc_AppiDtmfSendFinishInd;
typedef struct st_spc_AppiDisconnectNotificationInd {
  u8 v_TransactionId;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_DisconnectionSource;  // 0 handset, 1 network
} t_spc_AppiDisconnectNotificationInd;
typedef struct st_spc_AppiMtSetupNotificationInd {
  u8 v_TransactionId;
  u8 v_Gap;
  t_spc_PresentationPhoneNumber s_CallingNumber;
} t_spc_AppiMtSetupNotificationInd;
// The three 32-bit values come first so that they are aligned without gaps; v_CallId follows at
// octet 12. With the usual 4-octet alignment sizeof gives 16, not 13, because of the padding at
// the end.
typedef struct st_spc_AppiCostInd {
  u32 v_CallCost;
  u32 v_AccumulatedCallMeter;
  u32 v_AccumulatedCallMeterMax;
  u8 v_CallId;
} t_spc_AppiCostInd;
typedef struct st_spc_AppiCostAlertInd {
  // The unit differs from the seconds of v_RepeatCallAttemptWaitingTime: 300 here is 30 seconds.
  u32 v_RemainingTime;  // tenths of a second
} t_spc_AppiCostAlertInd;
// Element ids of the read and save requests.
inline constexpr u8 SPC_ELEMENT_ACM = 0, SPC_ELEMENT_ACMMAX = 1;
typedef struct st_spc_AppiReadReq {
  u8 v_ElementId;
} t_spc_AppiReadReq;
// Serves both directions, as read or save confirmation and, through the alias below, as save
// request, so a change here alters both. v_ElementId, after the value at octet 4, tells whether
// the value is the meter or its maximum.
typedef struct st_spc_AppiAccessCnf {
  u32 v_ElementValue;
  u8 v_ElementId;
} t_spc_AppiAccessCnf;
typedef t_spc_AppiAccessCnf t_spc_AppiSaveReq;
typedef struct st_spc_AppiAccessErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_ElementId;
} t_spc_AppiAccessErr;
typedef struct st_spc_AppiServicesCnf {
  u8 v_ServiceBloc;
  u8 v_AocAvailableInSim;
  u8 a_AccConditions[4];
} t_spc_AppiServicesCnf;
typedef struct st_spc_AppiStatusCnf {
  u8 a_CallIdListStatus[SPC_NB_CALLS];
} t_spc_AppiStatusCnf;
typedef struct st_spc_AppiCheckEmergencyReq {
  t_upv_PhoneNumber s_CalledNumber;
  u8 v_RestrictionCmd;
} t_spc_AppiCheckEmergencyReq;
// Carries the number that was checked along with the result, so a requester can match the answer
// to its question.
typedef struct st_spc_AppiCheckEmergencyCnf {
  t_upv_PhoneNumber s_CalledNumber;
  u8 v_EmergencyStatus;
} t_spc_AppiCheckEmergencyCnf;
// Leaves room for six characters and a terminator; the supervisor's own table keeps three octets
// per number.
typedef struct st_spc_EmergencyNumber {
  char a_Number[7];
} t_spc_EmergencyNumber;
// Has a fixed six entries, 42 octets, and no count, so an empty entry can be recognised only by
// its contents.
typedef struct st_spc_AppiEmergencyNumbersCnf {
  t_spc_EmergencyNumber a_EmergencyNumbersList[6];
} t_spc_AppiEmergencyNumbersCnf;

// Fixes 4 + SPC_DTMF_SIZE = 47 at compile time: a buffer of 44 would move the number to 48 and
// stop the build. The odd offset also shows that the phone number record needs no alignment.
static_assert(offsetof(t_spc_AppiMoSetupReq, s_CalledNumber) == 47, "called number after the DTMF digits");
static_assert(offsetof(t_upv_BcList, s_BcList1) == 2 && sizeof(t_upv_Bc) == 14, "bearer capability list layout");
// The offset of 2 depends on v_Gap: as the number has octet alignment, it would slide to 1 without
// that field.
static_assert(offsetof(t_spc_PresentationPhoneNumber, s_PhoneNumber) == 2, "number after the presentation");
