// Layer-3 common utilities: downlink message and information-element decoding,
// the CAPI message format with the GSM 04.80 facility scanner, and the
// handset's identities, classmarks and PLMN rules. Library code: every function
// runs in its caller's task.
#pragma once

#include <cstddef>

#include "basictypes.h"

// ---- Shared layer-3 types ---------------------------------------------------------

// A layer-3 message in transit: octets used, then the message from the
// protocol-discriminator octet on.
typedef struct st_l3_message {
  u8 sapi;
  u8 length;
  u8 msg[251];
} T_l3_message, t_l3_message;

// The same with the first octet split into channel type and SAPI.
typedef struct st_l3_chn_msg {
  u8 sapi : 4;
  u8 channel_type : 4;
  u8 length;
  u8 msg[251];
} T_l3_chn_msg;

typedef T_l3_message T_dl_data_req, T_dl_data_ind, T_dl_unit_data_req, T_dl_unit_data_ind, T_rr_data_req, T_rr_data_ind;

// A PLMN in the GSM 04.08 coding: mcc[0] = MCC2|MCC1, mcc[1] = MNC3|MCC3,
// mnc = MNC2|MNC1 (high|low nibble). 0xFF octets: no PLMN.
typedef struct st_plmn_selected {
  u8 mcc[2];
  u8 mnc;
} T_plmn_selected;

// Band of the camped cell or channel in use: 1 or 2 GSM 900, 4 DCS 1800,
// 8 PCS 1900, 16 GSM 850; 0 before the first camping. RR sets it; the
// classmarks here and the GPRS capabilities of the L2/3 interface library read it.
extern u8 v_rrm_FreqBandInUse;
// The band indicator broadcast in SI1 and PSI1: 1 when ARFCNs 512-810 are PCS 1900.
extern u8 v_rrm_BandIndicator;

// The mobile identity IE value with its length.
typedef struct st_mob_ident {
  u8 len;
  u8 iden1_typ;
  u8 ident3_ident2;
  u8 ident5_ident4;
  u8 ident7_ident6;
  u8 ident9_ident8;
  u8 ident11_ident10;
  u8 ident13_ident12;
  u8 ident15_ident14;
} T_mob_ident, t_mob_ident;

// ---- Layer-3 message decoding (call control, MM, SS) ------------------------------

inline constexpr u8 GUF_NB_IE_SLOTS = 23;
inline constexpr u8 GUF_ABSENT = 255;

// Result of a decode.
inline constexpr u8 GUF_MSG_OK = 0;
inline constexpr u8 GUF_MSG_OPTIONAL_IE_IGNORED = 1;
inline constexpr u8 GUF_MSG_ERRONEOUS = 2;
inline constexpr u8 GUF_MSG_IE_REMOVED = 3;

// Content checks of received IEs, by their index in a_guf_CheckIeFunc.
enum {
  F_NO_CHECK = 0,
  F_CC_BC,
  F_CC_CAUSE,
  F_CC_CSTATE,
  F_CC_CDNBR,
  F_CC_CGNBR,
  F_CC_SUBADD,
  F_CC_LLC,
  F_CC_KEYFAC,
  F_CC_HLC,
  F_CC_NOTIF,
  F_CC_PROGR,
  F_CC_SIGNAL,
  F_CC_UUS,
  F_CC_REPIND,
  F_CC_CONLEV,
  F_MM_MIDENT,
  F_MM_ITYPE,
  F_MM_CKSN,
  GUF_NB_CHECKS
};
// A check gets a pointer into the message and returns 1 when the content is invalid.
typedef u8 (*t_guf_CheckIe)(u8* pp_Ie);
// The checks in use; call control's and MM's own, entry 0 accepting everything.
// The decoder declares what it takes from the protocols above it: call control
// defines the table (with MM's checks) and the sink of the diagnostic that a
// removed IE of a call-control message goes to (`cmr10_01CreDiagnosticField`),
// so the decoder names neither module.
extern t_guf_CheckIe a_guf_CheckIeFunc[GUF_NB_CHECKS];
typedef void (*t_guf_Diagnostic)(u8 vp_Value);
extern const t_guf_Diagnostic p_guf_CcDiagnostic;

typedef struct st_guf_IeOffsetRep {
  u8 v_IE_repeat_ind;  // offset of the repeat indicator preceding the IE
  u8 v_IE_offset;      // first occurrence
  u8 v_IE_repeat;      // second occurrence
} st_guf_IeOffsetRep;

// The decoder's state, one set per calling task so that a task pre-empting
// another's decode leaves it intact.
typedef struct st_guf_DecoderState {
  u8 v_BaseOffset;  // sdl_base_offset
  u8 v_guf_actual_octet;
  u8 v_guf_element_error_flag;
  u8 v_guf_unrec_inf_elem_flag;
  u8 v_guf_comprehension_ie_found;
  u8 v_guf_MsgLength;
  u8 v_guf_Pd;
  u8 v_guf_MsgTypeTableStart;
  u8 v_guf_MsgTypeTableEnd;
  u8 v_guf_StartParam;
  u8 v_guf_EndParam;
  u8 v_guf_IE_found;
  u8 v_Result;         // v_guf_CheckMsgResult
  u16 v_guf_ie_start;  // read position in half-octets
  const u8* p_guf_SlotList;
  u8 v_guf_SlotListLen;
  st_guf_IeOffsetRep a_Slots[GUF_NB_IE_SLOTS];  // a_guf_IEI_offset_table
} t_guf_DecoderState;

// The state of the running task.
t_guf_DecoderState* guf2_31DecoderState();
#define v_guf_CheckMsgResult (guf2_31DecoderState()->v_Result)
#define sdl_base_offset (guf2_31DecoderState()->v_BaseOffset)
#define a_guf_IEI_offset_table (guf2_31DecoderState()->a_Slots)

void guf2_30DecodeL3Msg(u8* pp_Msg, u8* pp_Length);
bool guf2_6IEPosition(u8 vp_Slot);
bool guf2_8RepeatIndPosition(u8 vp_Slot);
bool guf2_9RepeatIEPosition(u8 vp_Slot);
void guf2_15ResetTheIETable();
// True when, among IE rows vp_Start..vp_End, the first naming either IEI names
// vp_IEITable and a later one vp_IEIMessage (the IE met belongs further down).
bool guf2_20InTheIETable(const u8* pp_Msg, u8 vp_IEITable, u8 vp_IEIMessage, u8 vp_Start, u8 vp_End);
u8 guf2_03SearchLookup(u8 vp_Byte, const u8* pp_List, u8 vp_Length);
u8 guf2_04SearchMsgType(u8 vp_Type, u8 vp_Start, u8 vp_End);

// ---- CAPI message format ------------------------------------------------------------

inline constexpr u8 GUF_CAPI_MAX_PARAMS = 15;
inline constexpr u16 GUF_CAPI_HEADER = 8;

typedef struct st_capi_decode_table {
  u8* a_ParamLocateTable[GUF_CAPI_MAX_PARAMS];
  u16 v_MsgDecodeLen;
} T_capi_decode_table;

enum { CAPI_CALL = 0, CAPI_REG, CAPI_SMS, CAPI_SS, CAPI_RMI, CAPI_NB_INTERFACES };
inline constexpr u16 CAPI_SS_FACILITY_COMPLETE_IND = 0x1713;

bool guf3_2CapiGetEvent(u16 vp_OpEvent, u8* pp_Event, u8* pp_Interface);
// Finds the parameters of a received CAPI message (header first, its v_Length
// the whole message's size). False for an operation type no interface lists.
u8 guf3_1CapiDecodeMsg(u16 vp_Event, u8* pp_Message, T_capi_decode_table* pp_Dcd_Ptr);
u8* guf3_3CapiGetParameter(u8 vp_ParameterId, const T_capi_decode_table* pp_Dcd_Ptr);
u16 guf3_4CapiGetParameterLen(u8 vp_ParameterId, const T_capi_decode_table* pp_Dcd_Ptr);
// A length-prefixed parameter's contents and their length (null and 0 when absent or empty).
const u8* guf3_6CapiParameterValue(u8 vp_ParameterId, const T_capi_decode_table* pp_Dcd_Ptr, u16* pp_Len);

// Builder: parameter values in order (fixed ones as numbers, length-prefixed
// ones as bytes, null or empty = absent) written behind the header of a
// message of vp_Size octets. Returns the message length, 0 when the
// operation is unknown, a value does not fit its size or the message is full.
typedef struct st_guf_CapiValue {
  u32 v_Number;
  const u8* p_Data;
  u16 v_Length;
} t_guf_CapiValue;
u16 guf3_5CapiBuildMsg(u16 vp_Event, u8* pp_Message, u16 vp_Size, const t_guf_CapiValue* pp_Values, u8 vp_NbValues);

// ---- Facility component scanner (GSM 04.80) -------------------------------------------

inline constexpr u16 GUF_FORMATBUF_SIZE = 248;
inline constexpr u8 GUF_ASN1_MAX_NEST = 9;
extern u8 a_cm_formatbuf[GUF_FORMATBUF_SIZE];
extern u8 v_cm_facility_length;
extern u8 v_uaf_component_type;
extern u8 v_uaf_network_invoke_id;
extern u8 v_uaf_ss_operation_id;
extern u8 ss_operation_or_error_value;
extern u8* p_cm_facility_params_ptr;
extern u8 v_cm_facility_params_length;
extern u8 v_cm_facility_seq_length_undefined_flag;
extern u8 a_cm_facilitybuf[4];

inline constexpr u8 GUF_FAC_GRAMMAR_ERROR = 0x9F;
// vp_msg_type: the message that carried the component.
inline constexpr u8 GUF_FAC_IN_SS_OTHER = 0, GUF_FAC_IN_SS_REGISTER = 1, GUF_FAC_IN_CC = 2;
// Parameters laid out behind the component tag in a supplementary-services
// message: the code and 4 for an invoke (CAPI_SS_FACILITY_IND: two octets then
// 5 L), the code and 12 for the other kinds (CAPI_SS_FACILITY_CNF: two octets
// then 13 L). In a call-control message the list is not completed.
inline constexpr u8 GUF_FAC_IND_PARAMS = 4, GUF_FAC_CNF_PARAMS = 12;

// Scans one component into a_cm_formatbuf from v_cm_facility_length on, every
// parameter length-prefixed (0 = absent): the component tag (01 A1..A4: the two
// leading one-octet parameters of the indication and confirmation), the code
// as tag and value (02 02 op, 02 02 error, 02 8x problem; absent in a return
// result without result), then the positions of the code's parameters below.
// A constructed element is a nested list of its own positions (three lists
// deep at most, deeper ones go as their contents received), a sequence-of a
// nested list of its items; integers and strings go as their contents octets;
// a basic service as its type (0 teleservice, 1 bearer service) and code,
// as the facility request carries it; "tag" marks an alternative or a NULL
// indicator written as its tag octet followed by its contents.
//   invoke unstructuredSS-Request (60), -Notify (61): data coding scheme,
//     USSD string, alerting pattern, MSISDN
//   invoke getPassword (18): guidance info; forwardCheckSS-Indication (38): none
//   invoke notifySS (16): ss-Code, ss-Status, notification (tag: ss-Notification
//     85, call waiting 8E, call on hold 8F, MPTY 90, CLIR suppression rejected 92),
//     CUG index
//   invoke forwardChargeAdvice (125): ss-Code, charging information {e1 .. e7}
//   invoke forwardCUG-Info (120): CUG index, suppress preferential CUG (tag 81),
//     suppress outgoing access (tag 82)
//   result registerSS, eraseSS, activateSS, deactivateSS (10-13): forwarding info
//     {ss-Code, [features]}, call barring info {ss-Code, [features]}, SS data
//     {ss-Code, ss-Status, subscription option (tag), [basic services], default
//     priority, number of users}; a forwarding feature {basic service, ss-Status,
//     forwarded-to number, forwarded-to subaddress, forwarding options,
//     no-reply condition time, long forwarded-to number}; a barring feature
//     {basic service, ss-Status}
//   result interrogateSS (14): ss-Status, [basic services], [forwarding
//     features], generic service info {ss-Status, CLIR option, maximum priority}
//   result registerPassword (17): password; processUnstructuredSS-Data (19):
//     user data; processUnstructuredSS-Request (59): data coding scheme, USSD
//     string; eraseCC-Entry (77): ss-Code, ss-Status; accessRegisterCCEntry
//     (119): the result element as received; callDeflection (117): none
//   error callBarred (13): barring cause; ss-ErrorStatus (17): ss-Status;
//     ss-SubscriptionViolation (19): subscription option (tag);
//     ss-Incompatibility (20): ss-Code, basic service, ss-Status; systemFailure
//     (34): network resource; pw-RegistrationFailure (37): cause; the other
//     listed errors: their parameter element as received
//   reject: none
// An operation or error outside the lists (0x9D, 0x9A, 0x9B) gives the tag and
// the code only.
u8 guf1_6Asn1ScanFacilityComponent(u8* fac_param, u8* vp_overall_len_ptr, u8 vp_msg_type, u8 vp_TypeCheck);

// ---- Identities, classmarks, band and codec settings, PLMN rules ----------------------

extern T_plmn_selected s_guf_HomePlmn;
extern T_plmn_selected s_guf_ActingHplmn;

void guf5_1ReadImei(u8* pp_Out, u8 vp_Type);
void guf5_2ReadClassmark1(u8* pp_Out, u8 vp_Band);
void guf5_3ReadClassmark2(u8* pp_Out, u8 vp_Band);
void guf5_6ReadClassmark3(u8* pp_Out);
u8 guf5_7ReadBandCapability();
u8 guf5_10GetCurrentFreqBand();
u8 guf5_8GetEfrState();
u8 guf5_9GetHrState();
u8 guf5_10GetHrPriority();
u8 guf5_11GetPlmnSlowDisplay();
u8 guf5_12GetAmrState();
// The four codec priorities of the set-up block (octets 24-27 of block 0x0700), the first in the
// most significant octet; 0x00090909 (full rate version 1 alone) while the store holds no set-up record.
u32 guf5_21ReadCodecPriorities();
void guf5_5StHomePlmn(const u8* pp_In_Imsi, T_plmn_selected* pp_Out_HomePlmn);
void guf5_19SetActingHplmn(const T_plmn_selected* pp_ActingHplmn);
bool guf5_4HomePlmn(const T_plmn_selected* pp_BCCH_Plmn);
bool guf5_20IsSamePlmn(const T_plmn_selected* pp_PlmnFromNetwork, const T_plmn_selected* pp_PlmnToCompare);
bool guf5_13CmpPlmn(const T_plmn_selected* pp_PlmnFromNetwork, const T_plmn_selected* pp_PlmnToCompare,
                    const T_plmn_selected* pp_Unused);

// Band capability bits (guf5_7ReadBandCapability).
inline constexpr u8 GUF_BAND_DCS = 0x01, GUF_BAND_GSM900 = 0x02, GUF_BAND_EGSM = 0x04, GUF_BAND_PCS = 0x08,
                    GUF_BAND_850 = 0x10;

// ORs the low vp_ElementLength (1 to 32) bits of vp_ElementValue, MSB first, at
// bit vp_PosOfInsertion of a zeroed buffer of vp_MaxBytesInMsg octets; returns
// the new bit position. A field that would pass the buffer's end (or a width
// outside 1 to 32) is not written and 0 is returned.
u32 guf5_12Put1to32Bits(u8* pp_O_Destination, u32 vp_PosOfInsertion, u32 vp_ElementValue, u32 vp_ElementLength,
                        u32 vp_MaxBytesInMsg);
