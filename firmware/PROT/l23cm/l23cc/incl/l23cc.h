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
// cmr10_07SetCause, cmr10_09CreateIeCause (the router uses them too): l23cmr.h.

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
// Takes the codec priorities from the set-up block (before each speech bearer capability the
// handset offers, so that a change of the block counts from the next call).
void cmr09_LoadCodecPriorities();
// Writes the handset's speech bearer capability value with its length octet
// at pp_Dest (at most 6 octets): octet 3 (radio channel requirement from the
// codec list, information transfer capability 6 for line 2) and one octet 3a
// per codec. vp_Op and vp_Unused have no effect. Returns the octets written.
u8 cmr09_FillBearerIE(u8* pp_Dest, u16 vp_Op, u8 vp_Unused, bool vp_Line2);

// ---- Facility components (GSM 04.80): cmr08_17FillFacGsm ... in l23cmr.h --------------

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

// ---- Call-control entity (process 22, seven instances, task 9) ---------------------------------
// A call's message waiting for its MM connection (SETUP or EMERGENCY SETUP).
typedef struct st_cm_Message {
  u8 length;
  u8 msg[251];
} cm_Message;

// Flag word bits, from the most significant.
inline constexpr u16 CM_EARLY_ASSIGNMENT_MODE = 0x8000;
inline constexpr u16 CM_DISCONNECT_FLAG = 0x4000;    // condition 0
inline constexpr u16 CM_CLEAR_TERM_FLAG = 0x2000;    // condition 1: the network clears
inline constexpr u16 CM_UAF_CLEAR_FLAG = 0x1000;     // condition 2: the user clears
inline constexpr u16 CM_STATUS_NR97_FLAG = 0x0800;   // condition 3: STATUS cause 97 received
inline constexpr u16 CM_SAVED_BEARER_FLAG = 0x0400;  // the saved bearer capability is valid
inline constexpr u16 CM_T303_FLAG = 0x0200, CM_T305_FLAG = 0x0100, CM_T308_FLAG = 0x0080, CM_T310_FLAG = 0x0040,
                     CM_T313_FLAG = 0x0020;

inline constexpr u8 CC_DTMF_BUFFER_SIZE = 42;
typedef struct st_cm_based_data {
  u16 flags;
  u8 cm_t308_loop_counter;
  u8 cm_clearing_msg_nr;
  u8 cm_cause_stored;  // 255 none
  u8 v_dtmf_buffer_first_index, v_dtmf_buffer_last_index;
  u8 cm_saved_bearer_capab_ie[20];  // length octet, then the octets
  cm_Message* kept_setup_ptr;
  u8* p_dtmf_buffer;  // digits (IA5), bit 7 the stop mark
} T_cm_based_data;
extern T_cm_based_data v_cc_based_data[CMR_NB_CC];

// Timers (indices of t_TimerType) and the operation types of their expiries.
typedef enum {
  T303_DURATION = 0,
  T305_DURATION,
  T308_DURATION,
  T310_DURATION,
  T313_DURATION,
  T322_DURATION,
  T323_DURATION,
  CCE_DTMF_PERIOD,
  CCE_DTMF_PAUSE,
  CCE_DTMF_ACTION,
  CALL_RELATED_SS_DURATION,
  CCE_HOLD_ACTION,
  CCE_RETRIEVE_ACTION,
  CC_NB_TIMERS
} t_TimerType;
inline constexpr u16 CC_T303_EXP = 0x169E, CC_T305_EXP = 0x16A6, CC_T308_EXP = 0x16AE, CC_T310_EXP = 0x16B6,
                     CC_T313_EXP = 0x16BE, CC_DTMF_PERIOD_EXP = 0x16C6, CC_DTMF_PAUSE_EXP = 0x16CE,
                     CC_DTMF_ACTION_EXP = 0x16D6, CC_SS_EXP = 0x16DE, CC_HOLD_EXP = 0x16E6, CC_RETRIEVE_EXP = 0x16EE;
void cc24_28TimerStart(u8 vp_Timer);
void cc24_29TimerStop(u8 vp_Timer);

// Messages between the call instances (header only).
inline constexpr u16 CC_DTMF_PLAY = 0x6300, CC_DTMF_PREEMPT_END = 0x6308, CC_DTMF_PREEMPTED = 0x6310;

// DTMF states of a call (3 bits of v_cmr_dtmf_state per instance).
inline constexpr u8 CC_DTMF_IDLE = 0, CC_DTMF_START_SENT = 1, CC_DTMF_TONE_ON = 2, CC_DTMF_STOP_SENT = 3,
                    CC_DTMF_TONE_OFF = 4, CC_DTMF_PAUSE = 5;
u8 cc_DtmfState(u8 vp_Instance);

// The states.
extern const t_OperationDescriptor s_cc_CnxPend[], s_cc_Initiated[], s_cc_CallProc[], s_cc_Deliver[], s_cc_Present[],
    s_cc_CallCnf[], s_cc_Received[], s_cc_CnxReq[], s_cc_Active[], s_cc_ActiveDTMFCurrent[],
    s_cc_ActiveDTMFCurrentEnd[], s_cc_ActiveDTMFPreempted[], s_cc_OpenData[], s_cc_CloseData[], s_cc_DiscInd[],
    s_cc_DiscReq[], s_cc_RelReq[], s_cc_ReestCnf[];
extern t_RtkState p_cc_return_state;  // state after a DTMF sequence started during establishment (null: Active)
extern u32 a_cc_SuspTimer[6];         // DTMF period, pause, action, hold, retrieve, call-related SS
extern u8 lv_dtmfFinishState;         // 1 while a DTMF outcome is owed to the supervisor
// The GSM 04.08 call state a state reports (STATUS).
u8 cc_CallStateOf(t_RtkState vp_State);
