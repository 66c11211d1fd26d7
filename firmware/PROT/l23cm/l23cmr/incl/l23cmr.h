// Connection management router: what other modules call, and the CAPI call,
// supplementary-services and short-message families it exchanges with the
// supervisor (operation types, parameter positions, cause pairs, records).
// Parameters are those of the CAPI message format (l23guf.h): one-octet ones
// and length-prefixed ones (L; 0 = absent, 255 escapes to a two-octet length).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "l23gmm.h"  // GMM's primitives with the router
#include "l23guf.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_cmr_Idle[];  // initial state
void cmr_InitTask();                              // creates the process instance

// ---- Call family (0x16): supervisor process 45 --------------------------------------
inline constexpr u16 CAPI_CALL_ALERT_REQ = 0x1600;            // TI
inline constexpr u16 CAPI_CALL_SETUP_REQ = 0x1610;            // 11 L (CMR_SETUP_*)
inline constexpr u16 CAPI_CALL_SETUP_EMERGENCY_REQ = 0x1618;  // none
inline constexpr u16 CAPI_CALL_SETUP_CNF = 0x1611;            // TI, class, value
inline constexpr u16 CAPI_CALL_SETUP_IND = 0x1613;            // TI, 11 L (CMR_SETUP_IND_*)
inline constexpr u16 CAPI_CALL_SETUP_RSP = 0x1614;            // TI, class, cause, bearer (L), 1
inline constexpr u16 CAPI_CALL_CONNECT_RSP = 0x1634;          // TI, connected subaddress (L)
inline constexpr u16 CAPI_CALL_CONNECT_ACTIVE_IND = 0x163B;   // TI, number (L), subaddress (L)
inline constexpr u16 CAPI_CALL_DISCONNECT_REQ = 0x1640;       // TI, class, value, flag, number (L), subaddr (L)
inline constexpr u16 CAPI_CALL_DISCONNECT_CNF = 0x1641;       // TI, class, value
inline constexpr u16 CAPI_CALL_DISCONNECT_IND = 0x1643;       // TI, class, value
inline constexpr u16 CAPI_CALL_DTMF_START_REQ = 0x1648;       // TI, IA5 digit
inline constexpr u16 CAPI_CALL_DTMF_STOP_REQ = 0x1650;        // TI
inline constexpr u16 CAPI_CALL_DTMF_SEND_REQ = 0x1658;        // TI, digits (L)
inline constexpr u16 CAPI_CALL_DTMF_FINISH_IND = 0x1663;      // TI, class, value
inline constexpr u16 CAPI_CALL_HOLD_REQ = 0x1668;             // TI
inline constexpr u16 CAPI_CALL_HOLD_CNF = 0x1669;             // TI, class, value
inline constexpr u16 CAPI_CALL_INFO_REQ = 0x1670;             // TI, 2 unread octets, SS operation (L)
inline constexpr u16 CAPI_CALL_INFO_IND = 0x1673;             // TI, class, option, information (L)
inline constexpr u16 CAPI_CALL_LISTEN_REQ = 0x1678;           // mask 1, mask 2, exclusion mask, 3 unread
inline constexpr u16 CAPI_CALL_RETRIEVE_REQ = 0x1680;         // TI
inline constexpr u16 CAPI_CALL_RETRIEVE_CNF = 0x1681;         // TI, class, value
inline constexpr u16 CAPI_CALL_CDUR_SUSPEND_IND = 0x168B;     // TI
inline constexpr u16 CAPI_CALL_CDUR_RESUME_IND = 0x1693;      // TI

// CAPI_CALL_SETUP_REQ parameters (7 and 8 are not read by the stack).
enum {
  CMR_SETUP_BEARER = 0,  // count (1 or 2), [repeat indicator], bearer capability IE values with their lengths
  CMR_SETUP_CUG,         // flags (bit 0 suppress preferential CUG, bit 1 suppress OA), CUG index
  CMR_SETUP_CALLING_SUBADDRESS,
  CMR_SETUP_CALLED_NUMBER,
  CMR_SETUP_CALLED_SUBADDRESS,
  CMR_SETUP_LLC,  // count, [repeat indicator], IE values
  CMR_SETUP_HLC,
  CMR_SETUP_UNREAD_7,
  CMR_SETUP_UNREAD_8,
  CMR_SETUP_CLIR,  // one-octet IE: 0xA1 suppression, 0xA2 invocation
  CMR_SETUP_LINE,  // non-zero: line 2
};
// CAPI_CALL_SETUP_IND parameters behind the TI (positions in the message: + 1).
enum {
  CMR_SETUP_IND_BEARER = 0,
  CMR_SETUP_IND_SIGNAL,
  CMR_SETUP_IND_CALLING_NUMBER,
  CMR_SETUP_IND_CALLING_SUBADDRESS,
  CMR_SETUP_IND_CALLED_NUMBER,
  CMR_SETUP_IND_CALLED_SUBADDRESS,
  CMR_SETUP_IND_REDIRECTING_NUMBER,
  CMR_SETUP_IND_REDIRECTING_SUBADDRESS,
  CMR_SETUP_IND_LLC,
  CMR_SETUP_IND_HLC,
  CMR_SETUP_IND_LINE,
};

// CAPI_CALL_DISCONNECT_REQ parameters.
enum {
  CMR_DISC_TI = 0,
  CMR_DISC_CLASS,  // CMR_CLASS_FACILITY: the value is an SS operation code
  CMR_DISC_VALUE,  // cause value or SS operation code
  CMR_DISC_DEFLECTION_FLAG,
  CMR_DISC_DEFLECTED_NUMBER,
  CMR_DISC_DEFLECTED_SUBADDRESS,
};
inline constexpr u8 CMR_OP_CALL_DEFLECTION = 117, CMR_OP_FORWARD_CUG_INFO = 120;

// ---- Supplementary-services family (0x17): supervisor process 43 -----------------------
// CAPI_SS_FACILITY_COMPLETE_IND (0x1713, none) is the layer-3 utilities' (l23guf.h).
inline constexpr u16 CAPI_SS_CLEAR_REQ = 0x1708;     // none
inline constexpr u16 CAPI_SS_FACILITY_REQ = 0x1700;  // 1 unread, operation, 7 L (CMR_SSREQ_*)
inline constexpr u16 CAPI_SS_FACILITY_CNF = 0x1701;  // two octets, 13 L
inline constexpr u16 CAPI_SS_FACILITY_IND = 0x1703;  // two octets, 5 L
inline constexpr u16 CAPI_SS_FACILITY_RSP = 0x1704;  // component, code, dcs (L), string (L), password (L)

enum {
  CMR_SSREQ_UNREAD = 0,
  CMR_SSREQ_OPERATION,
  CMR_SSREQ_SS_CODE,
  CMR_SSREQ_BASIC_SERVICE,  // type (0 teleservice, otherwise bearer service), code
  CMR_SSREQ_FWD_NUMBER,
  CMR_SSREQ_FWD_SUBADDRESS,
  CMR_SSREQ_NO_REPLY_TIME,
  CMR_SSREQ_USSD_DCS,
  CMR_SSREQ_USSD_STRING,
};
enum {
  CMR_SSRSP_COMPONENT = 0,  // 0xA2 return result, otherwise return error
  CMR_SSRSP_CODE,           // operation code (result) or error code (error)
  CMR_SSRSP_USSD_DCS,
  CMR_SSRSP_USSD_STRING,
  CMR_SSRSP_PASSWORD,
};
// CAPI_SS_FACILITY_IND and CAPI_SS_FACILITY_CNF carry either a cause pair in
// their two octets (the other parameters absent) or the network's component as
// the facility scanner lays it out (l23guf.h): octets 01 and the component tag,
// then the code (tag, value) and the operation's positions.
enum {
  CMR_SSFAC_CLASS = 0,  // cause class, or 1 ahead of a component
  CMR_SSFAC_VALUE,      // cause value, or the component tag
  CMR_SSFAC_CODE,       // code as tag and value
  CMR_SSFAC_PARAM0,     // the code's first position
};
inline constexpr u8 CMR_SSFAC_COMPONENT = 1;

// The limits of GSM 04.80 that a facility request's strings must keep to.
inline constexpr u8 CMR_MAX_USSD_STRING = 160;
inline constexpr u8 CMR_MAX_FWD_NUMBER = 20;
inline constexpr u8 CMR_MAX_FWD_SUBADDRESS = 21;
inline constexpr u8 CMR_PASSWORD_DIGITS = 4;
inline constexpr u16 CMR_MAX_CUG_INDEX = 32767;

// ---- Short-message family (0x18): supervisor process 39 ---------------------------------
inline constexpr u16 CAPI_SMS_TRANSMIT_REQ = 0x1800;
inline constexpr u16 CAPI_SMS_TRANSMIT_CNF = 0x1801;
inline constexpr u16 CAPI_SMS_RECEIVE_IND = 0x180B;
inline constexpr u16 CAPI_SMS_RECEIVE_RSP = 0x180C;
inline constexpr u16 CAPI_SMS_MEMORY_AVAIL_REQ = 0x1810;
inline constexpr u16 CAPI_SMS_MEMORY_AVAIL_CNF = 0x1811;

inline constexpr u8 CMR_SMS_BEARER_CS = 0, CMR_SMS_BEARER_GPRS = 1;
// A length-prefixed message: its length octet, then at most 250 octets (no
// RP message comes near the 255 escape).
inline constexpr u16 CMR_SMS_CM_MESSAGE_SIZE = 251;

// The family's records: header, then the parameters packed as they travel.
typedef struct st_capi_sms_TransmitReq {
  t_MsgHeader s_Header;
  u8 v_BearerService;
  u8 a_CmMessage[CMR_SMS_CM_MESSAGE_SIZE];  // service-centre address (with its length octet), TPDU
} T_capi_sms_TransmitReq;
typedef struct st_capi_sms_TransmitCnf {
  t_MsgHeader s_Header;
  u8 v_BearerService;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_CmMessage[CMR_SMS_CM_MESSAGE_SIZE];  // listed by the format, not sent: the message ends at the cause
} T_capi_sms_TransmitCnf;
typedef struct st_capi_sms_MemoryAvailReq {
  t_MsgHeader s_Header;
  u8 v_BearerService;
} T_capi_sms_MemoryAvailReq;
typedef struct st_capi_sms_MemoryAvailCnf {
  t_MsgHeader s_Header;
  u8 v_BearerService;
  u8 v_CauseSelect;
  u8 v_Cause;
} T_capi_sms_MemoryAvailCnf;
typedef struct st_capi_sms_ReceiveInd {
  t_MsgHeader s_Header;
  u8 v_BearerService;
  u8 a_CmMessage[CMR_SMS_CM_MESSAGE_SIZE];  // RP originator address (length octet, value), then the TPDU
} T_capi_sms_ReceiveInd;
typedef struct st_capi_sms_ReceiveRsp {
  t_MsgHeader s_Header;
  u8 v_CauseSelect;  // 0 acknowledges
  u8 v_Cause;
  u8 a_CmMessage[CMR_SMS_CM_MESSAGE_SIZE];  // RP user data of the report
} T_capi_sms_ReceiveRsp;

// CAPI_SMS_RECEIVE_IND for a received RP-DATA (network to MS, GSM 04.11): the
// bearer service, then one parameter of the RP originator address (length
// octet and value) followed directly by the TPDU of the RP user data. Returns
// the CAPI message length; 0 when the RP-DATA is inconsistent (an address or
// the user data passing the message, an address longer than 11 octets, user
// data absent or longer than 233 octets), which the SMS entity answers with
// RP-ERROR 96.
inline constexpr u8 CMR_RP_DATA_N_MS = 1, CMR_RP_ADDRESS_MAX = 11, CMR_RP_USER_DATA_MAX = 233;
u16 cmr09_28BldSmsReceiveInd(u8 vp_Bearer, const u8* pp_Rp, u16 vp_RpLen, t_ProcessIdentity vp_Transmitter, u8* pp_Capi,
                             u16 vp_Size);

// ---- Cause pairs --------------------------------------------------------------------------
inline constexpr u8 CMR_CLASS_OK = 0;           // success, value 0
inline constexpr u8 CMR_CLASS_LOCAL = 0x41;     // the handset's own cause (below)
inline constexpr u8 CMR_CLASS_CC = 0x43;        // GSM 04.08 cause value of a received cause IE
inline constexpr u8 CMR_CLASS_RP = 0x45;        // RP cause of an RP-ERROR (GSM 04.11)
inline constexpr u8 CMR_CLASS_CP = 0x46;        // CP cause of a CP-ERROR (GSM 04.11)
inline constexpr u8 CMR_CLASS_SS = 0x49;        // cause of a supplementary-services RELEASE COMPLETE
inline constexpr u8 CMR_CLASS_FACILITY = 0xA1;  // disconnect request: the value is an SS operation

// Local cause values (class 0x41).
inline constexpr u8 CMR_LOCAL_SS_REJECTED = 1;        // the network's component rejected by the handset
inline constexpr u8 CMR_LOCAL_SETUP_REFUSED = 2;      // no free instance, or call exclusion
inline constexpr u8 CMR_LOCAL_NO_CALL = 3;            // no call with this TI; hold or retrieve refused
inline constexpr u8 CMR_LOCAL_SMS_BUSY = 4;           // an SMS transfer is running
inline constexpr u8 CMR_LOCAL_SS_BUSY = 5;            // an SS transaction is running
inline constexpr u8 CMR_LOCAL_DTMF_REFUSED = 6;       // tone refused locally
inline constexpr u8 CMR_LOCAL_TIMER = 7;              // hold, retrieve or call-related SS supervision expired
inline constexpr u8 CMR_LOCAL_SS_NO_RESULT = 19;      // transaction ended without a result
inline constexpr u8 CMR_LOCAL_SS_BAD_COMPONENT = 20;  // badly structured or unexpected network component
inline constexpr u8 CMR_LOCAL_FAILURE = 32;           // SMS and MM failures without a more precise value
inline constexpr u8 CMR_LOCAL_TIMEOUT = 38;           // SS call-related timer, DTMF, SMS
inline constexpr u8 CMR_LOCAL_REEST_RELEASE = 40;     // released during re-establishment
inline constexpr u8 CMR_LOCAL_MM_RELEASE = 41;        // released by an MM release or error indication
// A request whose parameter does not fit what GSM 04.80 allows (the value of
// GSM 04.08's "invalid mandatory information"): refused before anything is built.
inline constexpr u8 CMR_LOCAL_BAD_REQUEST = 96;

// Local cause (33 to 45, 32) of an MM error cause (octet 2 of an MM release or
// error indication), for a call (vp_ForSs false) or an SS transaction; for a
// call 0, 14, 15 and 17 depend on the SIM card type (upv1_21GetSimConfig, upvsap.h).
u8 cmr09_10FillWithLocalCause(u8 vp_MmCause, bool vp_ForSs);

// Cause pair of a call confirmation or indication (CAPI_CALL_DISCONNECT_CNF,
// _DISCONNECT_IND, _HOLD_CNF, _RETRIEVE_CNF, _DTMF_FINISH_IND) by the builder's
// internal code. The received facts: the MM error cause of the indication in
// hand, the value of a received cause IE (255 none), the call's stored cause
// (255 none) and whether an MM release or error indication ended the call.
typedef struct st_cmr_CauseFacts {
  u8 v_MmCause;
  u8 v_CauseIe;
  u8 v_StoredCause;
  bool v_MmReleased;
} T_cmr_CauseFacts;
void cmr09_11CallCausePair(u16 vp_Op, u8 vp_Code, const T_cmr_CauseFacts* pp_Facts, u8* pp_Class, u8* pp_Value);

// Cause pair of CAPI_SS_FACILITY_CNF by code; false for the codes that carry
// the network's component instead (152, 158). vp_ReleaseCause: the cause of the
// received RELEASE COMPLETE (255 none) for code 170.
bool cmr09_12SsCausePair(u8 vp_Code, u8 vp_MmCause, u8 vp_ReleaseCause, u8* pp_Class, u8* pp_Value);

// CAPI_SS_FACILITY_CNF or CAPI_SS_FACILITY_IND into pp_Capi: for a
// confirmation code with a cause pair (cmr09_12SsCausePair) the pair and 13
// absent parameters; otherwise (an indication, codes 152 and 158) the
// network's component as the facility scanner laid it out for a
// supplementary-services message (pp_Formatted, vp_FormattedLen octets of
// a_cm_formatbuf), which must be exactly the member's parameters. Returns the
// message length, 0 when it does not fit or the layout is not the member's.
u16 cmr09_30BldSsFacilityMsg(u16 vp_Op, u8 vp_Code, u8 vp_MmCause, u8 vp_ReleaseCause, const u8* pp_Formatted,
                             u8 vp_FormattedLen, t_ProcessIdentity vp_Transmitter, u8* pp_Capi, u16 vp_Size);

// Cause pair of the short-message confirmations by outcome: 0, 0 on success;
// 0x45 and the RP cause of an RP-ERROR; 0x46 and the CP cause of a CP-ERROR;
// 0x41, 38 when the entity's timers expired; 0x41, 4 when the router refuses
// a request while a transfer runs; 0x41, 32 for any other failure.
enum { CMR_SMS_OK = 0, CMR_SMS_RP_ERROR, CMR_SMS_CP_ERROR, CMR_SMS_TIMEOUT, CMR_SMS_BUSY, CMR_SMS_FAILURE };
void cmr09_31SmsCausePair(u8 vp_Outcome, u8 vp_Cause, u8* pp_Class, u8* pp_Value);
// CAPI_SMS_TRANSMIT_CNF or CAPI_SMS_MEMORY_AVAIL_CNF into pp_Capi: bearer
// service and cause pair, the message ending there. Returns its length (11),
// 0 for another operation or a buffer too small.
inline constexpr u16 CMR_SMS_CNF_LEN = GUF_CAPI_HEADER + 3;
u16 cmr09_33BldSmsCnf(u16 vp_Op, u8 vp_Bearer, u8 vp_Class, u8 vp_Value, t_ProcessIdentity vp_Transmitter, u8* pp_Capi,
                      u16 vp_Size);

// Cause value of a received cause IE (pp_Ie at its length octet): octet 4, or
// octet 3 when octet 3 lacks its extension bit; 0 when the IE is too short.
u8 cmr09_14CauseIeValue(const u8* pp_Ie);

// Class and option octets of CAPI_CALL_INFO_IND by internal code, from the
// listen request's masks; false for a code the table does not list.
bool cmr09_15InfoIndHead(u8 vp_Code, u8 vp_Mask1, u8 vp_Mask2, u8* pp_Class, u8* pp_Option);

// The information of CAPI_CALL_INFO_IND for the local-cause codes (4 and 5:
// the router, no call; 197 and 174: supervision timers): 8 octets, class 0x41,
// the local cause, six zero octets. False for any other code.
inline constexpr u8 CMR_INFO_CAUSE_SIZE = 8;
bool cmr09_26InfoIndCauseInfo(u8 vp_Code, u8* pp_Info);

// The information of CAPI_CALL_INFO_IND from a received IE (pp_Ie at its
// length octet): 99 the notification description, 108 the progress
// description (its extension bit cleared, 0x80 when it came in a DISCONNECT),
// 130 the user-user value with its length octet. Returns the information's
// length, 0 for another code or an IE too short or too long for pp_Info.
u8 cmr09_32InfoIndValue(u8 vp_Code, const u8* pp_Ie, bool vp_InDisconnect, u8* pp_Info, u8 vp_Size);

// The information of the channel-synchronisation indication (code 119): body
// octets 1 to 3 of the last MMCM_SYNC_IND as the router saved them (channel
// mode first; 255 after a channel release). False, nothing to send, unless
// the channel mode is a speech one (1 or 2).
inline constexpr u8 CMR_SYNC_INFO_SIZE = 3;
bool cmr09_29ChannelSyncInfo(const u8* pp_SyncParams, u8* pp_Info);

// What a decoded CAPI_CALL_DISCONNECT_REQ asks of the DISCONNECT: the cause
// value (the request's, or 16 with class 0xA1) and, with class 0xA1, the IEs
// after the cause: a facility IE with the invoke of the SS operation (invoke ID
// 1; callDeflection only in the call-confirmed state, its argument the
// deflected-to number [0] and subaddress [1] when the deflection flag is set)
// and the SS version indicator. False when the request is malformed or a
// deflected-to number or subaddress passes GSM 04.80's limits.
bool cmr09_27DisconnectReq(const T_capi_decode_table* pp_Dcd, bool vp_CallConfirmed, u8* pp_Ies, u8 vp_Size,
                           u8* pp_IesLen, u8* pp_Cause);

// The supervisor process of a family's operation type (45, 43, 39), 0 for
// any other.
u8 cmr09_16SupervisorOf(u16 vp_Op);

// Checks a decoded CAPI_SS_FACILITY_REQ (or CAPI_SS_FACILITY_RSP) against the
// limits of GSM 04.80 before any facility is built: USSD string, forwarded-to
// number and subaddress, password of four digits. 0 when it fits, otherwise
// the local cause to refuse it with (class 0x41).
u8 cmr09_17CheckSsRequest(u16 vp_Op, const T_capi_decode_table* pp_Dcd);
// The same for the closed-user-group parameter of CAPI_CALL_SETUP_REQ (flags,
// CUG index of at most two octets, 0 to 32767).
u8 cmr09_18CheckCugParameter(const T_capi_decode_table* pp_Dcd);

// Builds a family member into pp_Message (vp_Size octets) with the values in
// order (see guf3_5CapiBuildMsg), addressed from vp_Transmitter to instance 0
// of the family's supervisor. Returns the message length, 0 when the values do
// not fit or the operation is not one of the three families.
u16 cmr09_19FillCapiMsg(u16 vp_Op, t_ProcessIdentity vp_Transmitter, u8* pp_Message, u16 vp_Size,
                        const t_guf_CapiValue* pp_Values, u8 vp_NbValues);

// ---- Call set-up ---------------------------------------------------------------------------
// True when the decoded CAPI_CALL_SETUP_REQ asks for a data call: its bearer
// capabilities all have an information transfer capability other than 0
// (speech) and 6 (line 2).
bool cmr09_24IsDataCallReq(const T_capi_decode_table* pp_Dcd);
// The SETUP for a decoded CAPI_CALL_SETUP_REQ (octet 0 = TI << 4 | 3): bearer
// capabilities (the request's, with a repeat indicator 0xD0 + its value when
// two, their information transfer capability set to 6 or 0 when the line
// parameter is given; else pp_SpeechBearer, the handset's speech bearer as
// length and value), a forwardCUG-Info invoke in a facility IE for the closed
// user group, the subaddresses and called number, low and high layer
// compatibilities, the SS version indicator after a facility, CLIR. The first
// bearer capability (length, value) goes to pp_SavedBearer. Returns the
// message length, 0 when a parameter is malformed or the message does not fit.
u8 cmr09_buildSetupReq(const T_capi_decode_table* pp_Dcd, u8 vp_Ti, const u8* pp_SpeechBearer, u8* pp_Msg, u8 vp_Size,
                       u8* pp_SavedBearer, u8 vp_SavedSize);
// EMERGENCY SETUP with the speech bearer capability only.
u8 cmr09_23BuildEmergencySetup(u8 vp_Ti, const u8* pp_SpeechBearer, u8* pp_Msg, u8 vp_Size);
// CAPI_CALL_SETUP_IND for a received SETUP that the layer-3 decoder has just
// checked (its IE positions are read): TI, the vp_BearerCount bearer
// capabilities the compatibility check reports (count, repeat indicator when
// two, values with their lengths), signal, calling, called and redirecting
// numbers and subaddresses (values with their lengths), low and high layer
// compatibilities, and the line (1 for capability 6, 0 for speech or none,
// absent for a data call). *pp_NoSignal tells whether the SETUP had no signal
// IE. Returns the CAPI message length, 0 when it does not fit.
u16 cmr09_25BldSetupInd(const u8* pp_Msg, u8 vp_Len, u8 vp_Ti, u8 vp_BearerCount, bool vp_DataCall,
                        t_ProcessIdentity vp_Transmitter, u8* pp_Capi, u16 vp_Size, bool* pp_NoSignal);

// Requests to the data service manager built for a call (first body octet the TI).
inline constexpr u16 CMR_DSM_BODY_MAX = 2 + 2 + 16;
// Body of a DSM request: open (TI, bearer length + 2, 1, the bearer capability
// IE value with its length octet) or close, pause, resume (TI, value). Returns
// the body length, 0 for any other operation (reported non-blocking 0x08091401)
// or a bearer capability that does not fit.
u8 cmr09_20BldDsmBody(u16 vp_Op, u8 vp_Ti, u8 vp_Value, const u8* pp_BearerCap, u8* pp_Body, u8 vp_Size);

// ---- Process information shared by the router, CC, SS and SMS (task 9) -----------------------
// Rewritten by cmr07_08UpdateProcessInfo at the start of every handler of
// processes 21 to 24.
extern u8* act_msg_addr;           // the message's body (a dummy empty one for a timer)
extern t_MsgHeader* p_cm_act_msg;  // the message in hand (null for a timer)
extern u8 act_msg_param_len;
extern u16 v_cm_OpType, act_event;
extern u8 v_cm_Pd, act_pcode, act_instance, v_cmr_TransInstance, act_state;
extern t_RtkState p_cmr_FsmState;
extern void *p_cc_LocalDataAddress, *p_ss_local_data_address, *p_sms_local_data_address;
extern u8 v_cm_act_ti, v_cm_msg_header_ti_value, v_cm_msg_header_msg_type;
extern u16 v_cm_entity_counter;
extern u8 v_cm_return_code;
void cmr07_08UpdateProcessInfo(t_RtkObject* pp_Obj);

// ---- Entity tables -------------------------------------------------------------------------
inline constexpr u8 CMR_NB_CC = 7;
inline constexpr u8 CMR_FREE_TI = 255;
extern u8 a_cm_process_trans_id[CMR_NB_CC];
typedef struct st_inst_list {
  u8 act;
  u8 bearer_type[CMR_NB_CC];
  u8 hold_aux_state[CMR_NB_CC];
  u8 mpty_aux_state[CMR_NB_CC];
} T_inst_list;
extern T_inst_list s_cm_inst_list;
extern u8 v_cm_ss_send_ti, v_cm_ss_rec_ti, v_cm_sms_send_ti, v_cm_sms_rec_ti, v_cm_sms_send_old_ti;
extern u8 v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, v_cm_cip_mask_1_clr;
extern u8 s_cmr_Sync_Ind_Param[3];
extern u32 v_cmr_dtmf_state;
extern u8 v_cmr_cce_active_state, v_cmr_cce_dtmf_preempted_state, v_cm_dtmf_preempted_asked;
extern u8 v_cm_pending_cause;  // cause of a refused call (44)
extern u8 v_cc_tch_assign_flag;
extern T_capi_decode_table s_cm_capi_dcd_table;
extern t_MsgHeader* alloc_msg_addr;
extern u16 v_cm_sending_msg_length;
// Set by the SMS entity while it waits for the acknowledgement of a received
// message (0 until it is built).
extern u8 v_cm_sms_wait_ack_flag;
void cmr_init_local_data();

// GMM's GPRS-side primitives with the router (CMR_MMCM_*, t_mmcm_*): l23gmm.h.

// ---- Builders the router shares with call control (CC defines them) ----------------------
// The pending cause (cause value, diagnostic) of the next cause IE: CC's l23cc.h.
void cmr10_07SetCause(u8 vp_Cause);
// Writes the cause IE ([0x08 with vp_WithIdentifier], length, 0xE0, 0x80 | the
// pending cause, the diagnostic) at pp_Out (vp_Size octets) and clears the
// diagnostic. Returns the octets written, 0 when they do not fit.
u8 cmr10_09CreateIeCause(bool vp_WithIdentifier, u8* pp_Out, u8 vp_Size);

// ---- Facility components (GSM 04.80), built backwards into a_cm_formatbuf ----------------
// Each builder ends the component at a_cm_formatbuf[247] and sets
// v_cm_facility_length to its size; the component is
// a_cm_formatbuf + GUF_FORMATBUF_SIZE - v_cm_facility_length. They return 0
// when the component is built, otherwise the local cause (class 0x41) the
// request is refused with: nothing is written then.
//
// Invoke (invoke ID 1) of operation vp_Op with its argument from the decoded
// request: CAPI_SS_FACILITY_REQ for the SS operations, CAPI_CALL_SETUP_REQ for
// forwardCUG-Info (120), CAPI_CALL_DISCONNECT_REQ for callDeflection (117),
// none for the call-related operations (121 to 126). Without a request
// (pp_Dcd null) the invoke has no argument.
u8 cmr08_17FillFacGsm(u8 vp_Op, const T_capi_decode_table* pp_Dcd);
// Return result to the network's invoke vp_InvokeId from a decoded
// CAPI_SS_FACILITY_RSP (getPassword 18: the password; forwardChargeAdvice 125:
// the invoke ID only; others: the USSD string when given).
u8 cmr08_18FillFacRsp(u8 vp_Op, u8 vp_InvokeId, const T_capi_decode_table* pp_Dcd);
// Return error or reject by code: 153 ussd-Busy, 172 the error code
// vp_ErrorCode, 154 to 157, 159, 183, 184 the rejects. Any other code is a
// blocking error 0x08081301.
u8 cmr08_19FillFacEnd(u8 vp_Code, u8 vp_InvokeId, u8 vp_ErrorCode);

// ---- Router service functions ------------------------------------------------------------
t_MsgHeader* cmr07_01AllocMsgBuffer(u16 vp_Len);
void cmr07_04PutMsgBuf(t_MsgHeader* pp_Msg);
void cmr07_05PutReceivedMsg(u8 vp_Process, u8 vp_Instance);
void cmr10_04PrmP0(u8 vp_Process);
void cmr10_03PmbP0(u8 vp_Process, u16 vp_Op);
void cmr10_11CreatePrimHeader(u16 vp_Op);
void cmr07_06StartTimer(u8 vp_Unit, u32 vp_Value, u16 vp_Op);
void cmr07_07StopTimer(u16 vp_Op);
u32 cmr07_10TimerTicks(u8 vp_Unit, u32 vp_Value);  // 0 for an unknown unit
void cmr10_12Exception(u16 vp_Op);
void cmr10_13SetHoldAuxState(u8 vp_Value);
bool cmr10_20IsDTMFRunning();

// ---- Instances and transaction identifiers ----------------------------------------------
void cmr06_02GetMsgInfo(u8* pp_Body);
u8 cmr10_02MsgType(const u8* pp_Body, u8 vp_Len);
bool cmr06_06LookUpEntityNr(u16 vp_Op, const u8* pp_Body);
bool cmr06_22MsgHeaderCheck(u8* pp_Body, u8 vp_Len);
// Test 27 (mobile-originated call) and test 25 (mobile-terminated call): true
// when an instance is allocated (v_cm_entity_counter); a refusal sets the
// pending cause 44.
bool cmr06_27AllocMoCall(u16 vp_Op, const T_capi_decode_table* pp_Dcd);
bool cmr06_25AllocMtCall(u8 vp_Ti);
void cmr06_04DeallocEntityNr(u8 vp_Instance);
void cmr06_18AllocSSEntity(u16 vp_Op, const u8* pp_Body);
void cmr06_19AllocSMSEntity(u16 vp_Op, const u8* pp_Body);
bool cmr06_16SSInstActive(u16 vp_Op, u8* pp_Body, u8 vp_Len);
bool cmr06_17SMSInstActive(u16 vp_Op, u8* pp_Body, u8 vp_Len);
// The layer-3 message inside an LLM_UNITDATA_IND body (null when the frame
// fields do not describe one of 2 to 251 octets) and its message type as
// cmr10_02MsgType gives it.
u8* cmr10_18LlmPdu(const u8* pp_Body, u8 vp_Len, u8* pp_PduLen);
u8 cmr10_19LlmMsgType(const u8* pp_Body, u8 vp_Len);

// ---- Router state handlers -------------------------------------------------------------------
t_RtkState cmr01_01CapiCallListenReq(t_RtkObject* pp_Obj);
t_RtkState cmr01_02CapiCallSetupReq(t_RtkObject* pp_Obj);
t_RtkState cmr01_03CapiCallReq(t_RtkObject* pp_Obj);
t_RtkState cmr01_04MmCmEstInd(t_RtkObject* pp_Obj);
t_RtkState cmr01_06RouteCmMsg(t_RtkObject* pp_Obj);
t_RtkState cmr01_12CapiSsFacilityReq(t_RtkObject* pp_Obj);
t_RtkState cmr01_13CapiSmsTransmitReq(t_RtkObject* pp_Obj);
t_RtkState cmr01_14CapiSmsMemAvailReq(t_RtkObject* pp_Obj);
t_RtkState cmr01_16MmCmCsConnectionRelInd(t_RtkObject* pp_Obj);
t_RtkState cmr01_17LlmDataInd(t_RtkObject* pp_Obj);
t_RtkState cmr01_20OtherwiseEvent(t_RtkObject* pp_Obj);
