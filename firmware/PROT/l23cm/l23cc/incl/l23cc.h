// Call control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "l23cmr.h"
#include "l23guf.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_cc_Null[];  // initial state
void cc_InitTask();                              // creates the process instance

// Content checks of received call-control IEs (GSM 04.08 10.5.4), called by the
// layer-3 decoder with a pointer to the IE (type 1: the identifier octet; others:
// the length octet or the value). 1 = invalid.
u8 cc24_02EvalBearerCapab(u8* pp_Ie);
u8 cc24_03EvalCause(u8* pp_Ie);
u8 cc24_04EvalCallState(u8* pp_Ie);
u8 cc24_05EvalCdPtyBcdNbr(u8* pp_Ie);
u8 cc24_06EvalCgPtyBcdNbr(u8* pp_Ie);
u8 cc24_07EvalPtySubadd(u8* pp_Ie);
u8 cc24_08EvalRepeatInd(u8* pp_Ie);
u8 cc24_09EvalLowLayerComp(u8* pp_Ie);
u8 cc24_10EvalKeypadFacility(u8* pp_Ie);
u8 cc24_11EvalHighLayerComp(u8* pp_Ie);
u8 cc24_12EvalNotifIndicat(u8* pp_Ie);
u8 cc24_13EvalProgIndicat(u8* pp_Ie);
u8 cc24_14EvalSignal(u8* pp_Ie);
u8 cc24_15EvalUserUser(u8* pp_Ie);
u8 cc24_62EvalCongestionLevel(u8* pp_Ie);
// Appends one octet to the diagnostic of the next cause IE (at most 28 kept).
void cmr10_01CreDiagnosticField(u8 vp_Value);

// ---- Pending cause of the next cause IE -------------------------------------------------
inline constexpr u8 CC_DIAG_MAX = 28;
extern u8 v_cm_cause_oct4_cause_value;
extern u8 a_cm_cause_oct5_diag[CC_DIAG_MAX];
extern u8 v_cm_act_diag_counter;
void cmr10_07SetCause(u8 vp_Cause);
// Writes the cause IE ([0x08 with vp_WithIdentifier], length, 0xE0, 0x80 | the
// pending cause, the diagnostic) at pp_Out (vp_Size octets) and clears the
// diagnostic. Returns the octets written, 0 when they do not fit.
u8 cmr10_09CreateIeCause(bool vp_WithIdentifier, u8* pp_Out, u8 vp_Size);

// ---- Received-IE state filled by the content checks ------------------------------------
extern u8 v_cc_bear_cap_oct3_ext, v_cc_bear_cap_oct3_transfer_mode, v_cc_bear_cap_oct3_info_tra_cap;
extern u8 v_cc_call_state_call_state_value, v_cc_cause_oct4_cause_value;
extern u8 v_cc_progr_indicat_oct3_ext, v_cc_progr_indicat_oct3_location, v_cc_progr_indicat_oct3_cod_std;
extern u8 v_cc_progr_indicat_oct4_ext, v_cc_progr_indicat_oct4_progr_descr, v_cc_progr_indicat_IE_received;

// ---- Speech bearer capability --------------------------------------------------------------
// The codec priorities of the set-up parameters (GSM 04.08 speech version
// codes: 0 full rate v1, 1 half rate v1, 2 enhanced full rate, 4 full rate
// AMR, 5 half rate AMR; 9 ends the list).
typedef struct st_hee_CodecPriorityStr {
  u8 v_hee_FirstCodecPriority;
  u8 v_hee_SecondCodecPriority;
  u8 v_hee_ThirdCodecPriority;
  u8 v_hee_FourthCodecPriority;
} T_hee_CodecPriorityStr;
extern T_hee_CodecPriorityStr s_hee_CodecPriorityStr;
inline constexpr u8 CC_CODEC_END = 9;
// Writes the handset's speech bearer capability value with its length octet
// at pp_Dest (at most 6 octets): octet 3 (radio channel requirement from the
// codec list, information transfer capability 6 for line 2) and one octet 3a
// per codec. vp_Op and vp_Unused have no effect. Returns the octets written.
u8 cmr09_FillBearerIE(u8* pp_Dest, u16 vp_Op, u8 vp_Unused, bool vp_Line2);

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

// ---- Building of call-control messages ---------------------------------------------------
// What the message of a code needs of its call (the current instance).
typedef struct st_cc_MsgFacts {
  u8 v_Ti;                  // the instance's TI (flag in bit 3)
  u8 v_CallState;           // reported call state (STATUS)
  u8 v_HoldAux, v_MptyAux;  // auxiliary states (STATUS)
  const u8* p_SavedBearer;  // length and octets (MODIFY REJECT, MODIFY COMPLETE)
  const u8* p_Ie;           // length and value: connected subaddress (7)
  u8 v_Digit;               // START DTMF
  bool v_Facility;          // append the built facility (37, 58)
  bool v_SsVersion;         // then the SS version indicator (37, 58)
} T_cc_MsgFacts;
// Writes the message of vp_Code into pp_Msg (vp_Size octets): octet 0 TI << 4
// | 3, the message type (code 43 sends RELEASE COMPLETE), then the IEs of the
// code. Returns the length, 0 when it does not fit. Codes 5 and 8 (the kept
// SETUP, CALL CONFIRMED) are call control's.
u8 cmr10_BuildCcMsg(u8 vp_Code, const T_cc_MsgFacts* pp_Facts, u8* pp_Msg, u8 vp_Size);

// Compatibility of a received MODIFY (pp_Bc: its bearer capability at the
// length octet): true for speech; otherwise the pending cause becomes 58 with
// diagnostic 4. pp_Saved (at least 2 octets) becomes length 1, octet 3 0xA0.
bool cmr08_25CheckCompModify(const u8* pp_Bc, u8* pp_Saved);
// Compatibility of a bearer capability of a received SETUP (at its length
// octet): false with the pending cause 88 for coding standard or transfer
// mode set, or facsimile group 3 (information transfer capability 3).
bool cmr08_02CheckBearer(const u8* pp_Bc);

// ---- Check of a received call-control message ------------------------------------------------
// What the check asks of call control after a received message.
inline constexpr u8 CC_CHECK_USABLE = 2;     // return code 2: the message may be used
inline constexpr u8 CC_CHECK_STATUS = 61;    // answer STATUS with the pending cause 96
inline constexpr u8 CC_CHECK_REL_COMP = 42;  // answer RELEASE COMPLETE with the pending cause 96
inline constexpr u8 CC_CHECK_CAUSE_96 = 96;  // DISCONNECT or RELEASE: pending cause 96, the caller clears
// Decodes the message (pp_Msg from the protocol discriminator octet, *pp_Len
// octets, never lengthened) with the layer-3 decoder, whose content checks are
// the cc24_* above, and returns the action: a mandatory IE missing or wrong
// (GSM 04.08 8.5) makes a SETUP RELEASE COMPLETE 96, a DISCONNECT or RELEASE
// the pending cause 96, HOLD REJECT, RETRIEVE REJECT and RELEASE COMPLETE
// usable all the same, any other message STATUS 96.
u8 cc24_52CheckMsg(u8* pp_Msg, u8* pp_Len);
