// The call-control process (process 22, task 9): seven instances, one per
// call, created in s_cc_Null with their contexts; the state tables of GSM
// 04.08 call control (5.1 - 5.5), each ending with the default row that
// reports an event the state does not expect.
#include "cc_priv.h"
#include "din3def.h"
#include "dsm.h"
#include "l23mm.h"
#include "rtkconf.h"

// One context per process instance, indexed by the instance number that cc_InitTask gets from the
// kernel. The handlers reach their own entry through act_instance, so a call's flags, saved bearer
// capability and stored cause never mix with another call's.
T_cm_based_data v_cc_based_data[CMR_NB_CC] = {};

namespace {
// Rows marked OWN take the next state from the handler's return value, needed where one event can
// end in different states. Example: cc_CapiCallDisconnectReq returns s_cc_DiscReq, s_cc_CloseData,
// or nullptr when the call stays where it is.
constexpr t_RtkState OWN = RTK_NEXT_FROM_HANDLER;

// Operations saved while a state cannot take them.
constexpr t_OperationType a_cc_SaveDtmfMsgs[] = {CC_DTMF_PLAY, CC_DTMF_PREEMPTED, CC_DTMF_PREEMPT_END,
                                                 RTK_SAVE_LIST_END};
// Used while a tone is current: the supervisor's hold, retrieve and information requests wait, and
// so do the expiries of the supplementary service, hold and retrieve timers.
constexpr t_OperationType a_cc_SaveActiveReqs[] = {
    CAPI_CALL_HOLD_REQ, CAPI_CALL_RETRIEVE_REQ, CAPI_CALL_INFO_REQ, CC_SS_EXP,
    CC_HOLD_EXP,        CC_RETRIEVE_EXP,        RTK_SAVE_LIST_END};
// The shorter list is for the tables that have rows of their own for CC_SS_EXP, CC_HOLD_EXP and
// CC_RETRIEVE_EXP; only the supervisor's requests still wait there.
constexpr t_OperationType a_cc_SavePreempted[] = {CAPI_CALL_HOLD_REQ, CAPI_CALL_RETRIEVE_REQ, CAPI_CALL_INFO_REQ,
                                                  RTK_SAVE_LIST_END};
// During re-establishment even the user's disconnect waits, as do the data service manager's
// confirmations. MMCM_REEST_CNF and MMCM_REL_IND must stay out of this list, since they are the
// events that end the wait.
constexpr t_OperationType a_cc_SaveReest[] = {CAPI_CALL_DTMF_START_REQ, CAPI_CALL_DTMF_STOP_REQ,
                                              CAPI_CALL_HOLD_REQ,       CAPI_CALL_RETRIEVE_REQ,
                                              CAPI_CALL_DISCONNECT_REQ, CAPI_CALL_INFO_REQ,
                                              DSM_CC_OPEN_CNF,          DSM_CC_CLOSE_CNF,
                                              CAPI_CALL_DTMF_SEND_REQ,  CC_DTMF_PLAY,
                                              CC_DTMF_PREEMPT_END,      CC_DTMF_PREEMPTED,
                                              RTK_SAVE_LIST_END};
}  // namespace

// Closes each table. The handler reports the event together with the state value, and the call
// stays in its state.
#define CC_DEFAULT RTK_DEFAULT_ROW(cc10_13Otherwise_Event, nullptr)
// Consumes an operation without handler or state change. Without such a row a harmless late
// message would reach CC_DEFAULT and be reported as a defect.
#define CC_IGNORE(op) RTK_ROW(op, nullptr, nullptr)

// Idle. The two set-up requests and MMCM_EST_IND start a call; their handlers choose the state.
// The remaining rows absorb what may still arrive after a release, such as a disconnect request
// that crossed the network's clearing. The MMCM_ERR_IND and MMCM_REL_IND handlers test for this
// state and return at once, so they do not release the instance twice.
extern const t_OperationDescriptor s_cc_Null[] = {
    RTK_ROW(CAPI_CALL_SETUP_REQ, cc19_01CapiCallSetupReq, OWN),
    RTK_ROW(CAPI_CALL_SETUP_EMERGENCY_REQ, cc19_02CapiCallSetupEmergencyReq, OWN),
    RTK_ROW(MMCM_EST_IND, cc19_03MmccEstInd, OWN),
    RTK_ROW(MMCM_ERR_IND, cc11_06MmccErrInd, nullptr),
    RTK_ROW(MMCM_REL_IND, cc10_12MmccRelInd, nullptr),
    RTK_ROW(MMCM_EST_CNF, cc22_05DoNothing, nullptr),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_START_REQ, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_HOLD_REQ, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_RETRIEVE_REQ, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_INFO_REQ, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_CONNECT_RSP, cc19_20CapiCallReq, nullptr),
    RTK_ROW(CAPI_CALL_ALERT_REQ, cc19_20CapiCallReq, nullptr),
    CC_IGNORE(CC_DTMF_PLAY),
    CC_IGNORE(CC_DTMF_PREEMPTED),
    CC_IGNORE(CC_DTMF_PREEMPT_END),
    CC_IGNORE(DSM_CC_CLOSE_CNF),
    CC_DEFAULT,
};

// The MM connection is requested and the SETUP message is kept, not yet sent. The network
// therefore knows no call, and a T303 expiry or a disconnect request releases MM and returns to
// s_cc_Null without any DISCONNECT message. T303 has been running since the request and goes on
// into s_cc_Initiated.
extern const t_OperationDescriptor s_cc_CnxPend[] = {
    RTK_ROW(MMCM_EST_CNF, cc13_01MmccEstCnf, OWN),
    RTK_ROW(CC_T303_EXP, cc13_03T303Expired, s_cc_Null),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc13_04CapiCallDisconnectReq, s_cc_Null),
    RTK_ROW(MMCM_REL_IND, cc13_02MmccRelInd, s_cc_Null),
    RTK_ROW(MMCM_ERR_IND, cc11_06MmccErrInd, OWN),
    RTK_ROW(MMCM_SYNC_IND, cc10_07MmccSyncInd, nullptr),
    CC_DEFAULT,
};

// Rows common to the establishment states after the MM connection.
#define CC_ESTABLISHMENT_ROWS                                                                             \
  RTK_ROW(MMCM_DATA_IND, cc10_01MmccDataInd, OWN), RTK_ROW(MMCM_SYNC_IND, cc10_07MmccSyncInd, nullptr),   \
      RTK_ROW(MMCM_ERR_IND, cc11_06MmccErrInd, OWN), RTK_ROW(MMCM_REL_IND, cc10_12MmccRelInd, s_cc_Null), \
      RTK_ROW(CAPI_CALL_DTMF_START_REQ, cc10_19CapiCallDtmfStartInEstablishment, OWN),                    \
      RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cc10_19CapiCallDtmfStartInEstablishment, OWN),                     \
      CC_IGNORE(CAPI_CALL_DTMF_STOP_REQ), RTK_ROW(CC_DTMF_PLAY, cc10_41DtmfOn, OWN)

// SETUP is sent and the network's first answer is awaited. From here a T303 expiry must clear
// towards the network: cc18_03T303Expired sends DISCONNECT and goes to s_cc_DiscReq, unlike
// cc13_03T303Expired in the state before.
extern const t_OperationDescriptor s_cc_Initiated[] = {
    CC_ESTABLISHMENT_ROWS,
    RTK_ROW(CC_T303_EXP, cc18_03T303Expired, OWN),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN),
    CC_DEFAULT,
};

// Same rows as s_cc_Initiated, but the supervised timer is T310. Both expiries end in
// EstablishmentTimeout, which clears the call with cause 18.
extern const t_OperationDescriptor s_cc_CallProc[] = {
    CC_ESTABLISHMENT_ROWS,
    RTK_ROW(CC_T310_EXP, cc12_03T310Expired, OWN),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN),
    CC_DEFAULT,
};

// No row for T303 or T310: an expiry of either in this state would only be reported by the default
// row and would not clear the call.
extern const t_OperationDescriptor s_cc_Deliver[] = {
    CC_ESTABLISHMENT_ROWS,
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN),
    CC_DEFAULT,
};

// Rows of the states where the network's messages, MM and the supervisor's
// disconnect are taken and DTMF requests are ignored.
#define CC_MT_ROWS                                                                                        \
  RTK_ROW(MMCM_DATA_IND, cc10_01MmccDataInd, OWN), RTK_ROW(MMCM_SYNC_IND, cc10_07MmccSyncInd, nullptr),   \
      RTK_ROW(MMCM_ERR_IND, cc11_06MmccErrInd, OWN), RTK_ROW(MMCM_REL_IND, cc10_12MmccRelInd, s_cc_Null), \
      RTK_ROW(CAPI_CALL_DTMF_START_REQ, cc22_07CapiCallDtmfReq, nullptr),                                 \
      RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cc22_07CapiCallDtmfReq, nullptr),                                  \
      RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cc22_07CapiCallDtmfReq, nullptr)

// An incoming call waits for the supervisor to accept or refuse it. Disconnect has its own handler
// here because the call is released at once, without the T305 and T308 sequence of the later
// states.
extern const t_OperationDescriptor s_cc_Present[] = {
    RTK_ROW(CAPI_CALL_SETUP_RSP, cc20_01CapiCallSetupRsp, OWN),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc20_02CapiCallDisconnectReq, OWN),
    CC_MT_ROWS,
    CC_DEFAULT,
};

// CALL CONFIRMED is sent. The supervisor may alert first or connect directly, so the connect row
// appears here and in s_cc_Received. Both handlers return nullptr; the next state is the one
// written in the row.
extern const t_OperationDescriptor s_cc_CallCnf[] = {
    RTK_ROW(CAPI_CALL_ALERT_REQ, cc11_01CapiCallAlertReq, s_cc_Received),
    RTK_ROW(CAPI_CALL_CONNECT_RSP, cc11_03CapiCallConnectRsp, s_cc_CnxReq),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN),
    CC_MT_ROWS,
    RTK_SAVE_ROW(a_cc_SaveDtmfMsgs),
    CC_DEFAULT,
};

// Entered once ALERTING is sent. A second alert request has no row and is reported by the default
// row.
extern const t_OperationDescriptor s_cc_Received[] = {
    RTK_ROW(CAPI_CALL_CONNECT_RSP, cc11_03CapiCallConnectRsp, s_cc_CnxReq),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN),
    CC_MT_ROWS,
    CC_DEFAULT,
};

// CONNECT is sent and T313 runs, started by cc11_03CapiCallConnectRsp. If it expires,
// cc14_02T313Expired clears the call with cause 102.
extern const t_OperationDescriptor s_cc_CnxReq[] = {
    RTK_ROW(CC_T313_EXP, cc14_02T313Expired, OWN),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN),
    CC_MT_ROWS,
    RTK_SAVE_ROW(a_cc_SaveDtmfMsgs),
    CC_DEFAULT,
};

// Rows shared by the active states.
#define CC_ACTIVE_COMMON_ROWS                                                                                       \
  RTK_ROW(MMCM_DATA_IND, cc10_01MmccDataInd, OWN), RTK_ROW(MMCM_SYNC_IND, cc10_07MmccSyncInd, nullptr),             \
      RTK_ROW(MMCM_ERR_IND, cc10_09MmccErrInd, s_cc_ReestCnf), RTK_ROW(MMCM_REL_IND, cc10_12MmccRelInd, s_cc_Null), \
      RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN)

// The conversation state. An MM error does not clear the call here: through CC_ACTIVE_COMMON_ROWS
// it leads to s_cc_ReestCnf, while the establishment and clearing states use cc11_06MmccErrInd and
// release. DTMF requests may move the call to the tone states; hold, retrieve and information
// requests leave it in place.
extern const t_OperationDescriptor s_cc_Active[] = {
    CC_ACTIVE_COMMON_ROWS,
    RTK_ROW(CC_DTMF_PLAY, cc10_41DtmfOn, OWN),
    RTK_ROW(CC_DTMF_PREEMPTED, cc10_42DtmfPreempted, s_cc_ActiveDTMFPreempted),
    RTK_ROW(CC_DTMF_PREEMPT_END, cc10_43DtmfPreemptedOff, s_cc_Active),
    RTK_ROW(CAPI_CALL_DTMF_START_REQ, cc10_02CapiCallDtmfStartReq, OWN),
    RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cc10_18CapiCallDtmfSendReq, OWN),
    RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cc10_03CapiCallDtmfStopReq, nullptr),
    RTK_ROW(CAPI_CALL_HOLD_REQ, cc10_05CapiCallHoldReq, nullptr),
    RTK_ROW(CAPI_CALL_RETRIEVE_REQ, cc10_06CapiCallRetrieveReq, nullptr),
    RTK_ROW(CAPI_CALL_INFO_REQ, cc10_04CapiCallInfoReq, nullptr),
    RTK_ROW(CC_SS_EXP, cc10_14CallRelatedSSTimeout, nullptr),
    RTK_ROW(CC_HOLD_EXP, cc10_16HoldTimeout, nullptr),
    RTK_ROW(CC_RETRIEVE_EXP, cc10_17RetrieveTimeout, nullptr),
    CC_DEFAULT,
};

// T303 and T310 have rows here because the establishment states also accept DTMF operations, so a
// tone can be current before the call is answered. EstablishmentTimeout checks for that case and
// stops the tone before it sends DISCONNECT.
#define CC_DTMF_CURRENT_ROWS                                                                                     \
  CC_ACTIVE_COMMON_ROWS, RTK_ROW(CAPI_CALL_DTMF_START_REQ, cc10_02CapiCallDtmfStartReq, nullptr),                \
      RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cc10_18CapiCallDtmfSendReq, nullptr),                                     \
      RTK_ROW(CC_DTMF_PERIOD_EXP, cc10_10DtmfPeriodTimeout, OWN),                                                \
      RTK_ROW(CC_DTMF_PAUSE_EXP, cc10_11DtmfPauseTimeout, OWN),                                                  \
      RTK_ROW(CC_DTMF_ACTION_EXP, cc10_15DtmfActionTimeout, OWN), RTK_ROW(CC_T303_EXP, cc18_03T303Expired, OWN), \
      RTK_ROW(CC_T310_EXP, cc12_03T310Expired, OWN)

// A tone is current. Hold, retrieve and service timer expiries are saved, not handled, so they
// take effect only after the call has left this state.
extern const t_OperationDescriptor s_cc_ActiveDTMFCurrent[] = {
    CC_DTMF_CURRENT_ROWS,
    RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cc10_03CapiCallDtmfStopReq, OWN),
    RTK_SAVE_ROW(a_cc_SaveActiveReqs),
    CC_DEFAULT,
};

// Differs from s_cc_ActiveDTMFCurrent in that the supplementary service, hold and retrieve
// expiries are handled at once and leave the state unchanged; the supervisor's requests are still
// saved.
extern const t_OperationDescriptor s_cc_ActiveDTMFCurrentEnd[] = {
    CC_DTMF_CURRENT_ROWS,
    RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cc10_03CapiCallDtmfStopReq, OWN),
    RTK_ROW(CC_SS_EXP, cc10_14CallRelatedSSTimeout, nullptr),
    RTK_ROW(CC_HOLD_EXP, cc10_16HoldTimeout, nullptr),
    RTK_ROW(CC_RETRIEVE_EXP, cc10_17RetrieveTimeout, nullptr),
    RTK_SAVE_ROW(a_cc_SavePreempted),
    CC_DEFAULT,
};

// The call's tone has given way to another operation. The end of that operation, whether
// CC_DTMF_PREEMPT_END or the expiry of a service, hold or retrieve timer, brings the call back to
// s_cc_Active. A clearing active call also sends CC_DTMF_PREEMPT_END to the others, so that they
// are not left here.
extern const t_OperationDescriptor s_cc_ActiveDTMFPreempted[] = {
    CC_ACTIVE_COMMON_ROWS,
    RTK_ROW(CC_SS_EXP, cc10_14CallRelatedSSTimeout, s_cc_Active),
    RTK_ROW(CC_HOLD_EXP, cc10_16HoldTimeout, s_cc_Active),
    RTK_ROW(CC_RETRIEVE_EXP, cc10_17RetrieveTimeout, s_cc_Active),
    RTK_ROW(CC_DTMF_PREEMPT_END, cc10_43DtmfPreemptedOff, s_cc_Active),
    RTK_ROW(CAPI_CALL_DTMF_START_REQ, cc10_02CapiCallDtmfStartReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cc10_18CapiCallDtmfSendReq, nullptr),
    RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cc10_03CapiCallDtmfStopReq, OWN),
    RTK_SAVE_ROW(a_cc_SavePreempted),
    CC_DEFAULT,
};

// MMCM_REL_IND is an OWN row because cc10_12MmccRelInd behaves differently in the two data states:
// it returns s_cc_Null from s_cc_OpenData, but nullptr from s_cc_CloseData, where the call must
// still wait for DSM_CC_CLOSE_CNF.
#define CC_DATA_ROWS                                                                                                 \
  RTK_ROW(MMCM_DATA_IND, cc10_01MmccDataInd, OWN), RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc_CapiCallDisconnectReq, OWN), \
      RTK_ROW(MMCM_SYNC_IND, cc10_07MmccSyncInd, nullptr), RTK_ROW(MMCM_ERR_IND, cc11_06MmccErrInd, OWN),            \
      RTK_ROW(MMCM_REL_IND, cc10_12MmccRelInd, OWN), RTK_SAVE_ROW(a_cc_SaveDtmfMsgs)

// A data call waits for its data path. Result 1 in the confirmation leads to s_cc_Active; another
// result clears the call.
extern const t_OperationDescriptor s_cc_OpenData[] = {
    RTK_ROW(DSM_CC_OPEN_CNF, cc10_30DsmOpenCnf, OWN),
    CC_DATA_ROWS,
    CC_DEFAULT,
};

// The data path closes before the call is cleared. What follows the confirmation is read by
// cc10_31DsmCloseCnf from the context flags, which events arriving in this state may change.
extern const t_OperationDescriptor s_cc_CloseData[] = {
    RTK_ROW(DSM_CC_CLOSE_CNF, cc10_31DsmCloseCnf, OWN),
    CC_DATA_ROWS,
    CC_DEFAULT,
};

// Rows of the clearing states.
#define CC_CLEARING_ROWS                                                                                             \
  RTK_ROW(MMCM_DATA_IND, cc10_01MmccDataInd, OWN), RTK_ROW(MMCM_ERR_IND, cc11_06MmccErrInd, OWN),                    \
      RTK_ROW(MMCM_REL_IND, cc10_12MmccRelInd, s_cc_Null), RTK_ROW(CC_SS_EXP, cc10_14CallRelatedSSTimeout, nullptr), \
      RTK_ROW(CAPI_CALL_HOLD_REQ, cc22_03CapiCallHoldReq, nullptr),                                                  \
      RTK_ROW(CAPI_CALL_RETRIEVE_REQ, cc22_03CapiCallHoldReq, nullptr),                                              \
      RTK_ROW(CAPI_CALL_INFO_REQ, cc22_03CapiCallHoldReq, nullptr),                                                  \
      RTK_ROW(CAPI_CALL_DTMF_START_REQ, cc22_07CapiCallDtmfReq, nullptr),                                            \
      RTK_ROW(CAPI_CALL_DTMF_SEND_REQ, cc22_07CapiCallDtmfReq, nullptr),                                             \
      RTK_ROW(CAPI_CALL_DTMF_STOP_REQ, cc22_07CapiCallDtmfReq, nullptr),                                             \
      RTK_ROW(MMCM_SYNC_IND, cc10_07MmccSyncInd, nullptr), CC_IGNORE(CC_DTMF_PLAY), CC_IGNORE(CC_DTMF_PREEMPTED),    \
      CC_IGNORE(CC_DTMF_PREEMPT_END), CC_IGNORE(DSM_CC_CLOSE_CNF)

// The network has started clearing. A user disconnect and a T305 expiry both send RELEASE with
// cause 16, start T308 and go to s_cc_RelReq.
extern const t_OperationDescriptor s_cc_DiscInd[] = {
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc16_02CapiCallDisconnectReq, s_cc_RelReq),
    RTK_ROW(CC_T305_EXP, cc17_02T305Expired, s_cc_RelReq),
    CC_CLEARING_ROWS,
    CC_DEFAULT,
};

// DISCONNECT is sent and T305 guards the answer. A repeated disconnect request is absorbed so that
// no second DISCONNECT goes out.
extern const t_OperationDescriptor s_cc_DiscReq[] = {
    RTK_ROW(CC_T305_EXP, cc17_02T305Expired, s_cc_RelReq),
    RTK_ROW(CC_T303_EXP, cc17_03T303Expired, s_cc_RelReq),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc22_05DoNothing, nullptr),
    CC_CLEARING_ROWS,
    CC_DEFAULT,
};

// RELEASE is sent. T308 needs an OWN row: the first expiry repeats RELEASE and stays in this
// state, the second releases the call locally to s_cc_Null. Alert and connect answers that crossed
// the clearing are absorbed.
extern const t_OperationDescriptor s_cc_RelReq[] = {
    RTK_ROW(CC_T308_EXP, cc22_02T308Expired, OWN),
    RTK_ROW(CAPI_CALL_DISCONNECT_REQ, cc22_05DoNothing, nullptr),
    RTK_ROW(CAPI_CALL_CONNECT_RSP, cc22_05DoNothing, nullptr),
    RTK_ROW(CAPI_CALL_ALERT_REQ, cc22_05DoNothing, nullptr),
    CC_CLEARING_ROWS,
    CC_DEFAULT,
};

// After a lost connection only MM's confirmation or release moves the call on. Supervisor requests
// are kept meanwhile, so a disconnect asked for now is handled only after this state is left.
extern const t_OperationDescriptor s_cc_ReestCnf[] = {
    RTK_ROW(MMCM_REEST_CNF, cc10_25MmccReestCnf, OWN),
    RTK_ROW(MMCM_REL_IND, cc10_12MmccRelInd, s_cc_Null),
    RTK_SAVE_ROW(a_cc_SaveReest),
    CC_DEFAULT,
};

// Creates the instances and binds each to its context. If a creation fails the loop ends:
// instances already made stay, the later ones do not exist.
void cc_InitTask() {
  for (u8 i = 0; i < CMR_NB_CC; ++i) {
    u8 inst = 0;
    if (Rtk05_3CreateProcessInstance(PROCESS_CC, &inst) != RTK_OK) {
      din3_0GeneralDefense(1, 0x09180101);
      return;
    }
    // Indexed with inst, the number the kernel returned, not with i; the two need not be equal.
    v_cc_based_data[inst] = T_cm_based_data{};
    // 255 means no cause stored, since 0 alone could not be told from a value; cc_Release and
    // ResetCall restore it.
    v_cc_based_data[inst].cm_cause_stored = 255;
    // The kernel keeps the address as a plain word. This is sound because the array is static and
    // never moves.
    Rtk05_6SetProcessInstanceUserData(PROCESS_CC, inst, reinterpret_cast<t_RtkWord>(&v_cc_based_data[inst]));
  }
}

// A state is the address of its table, so states are compared as pointers and a switch is not
// possible. The three DTMF states share one value. s_cc_CnxPend, s_cc_ReestCnf and nullptr give
// CC_IS_OTHER.
u8 cc_InternalState(t_RtkState s) {
  if (s == s_cc_Active) return CC_IS_ACTIVE;
  if (s == s_cc_CallCnf) return CC_IS_CALLCNF;
  if (s == s_cc_CallProc) return CC_IS_CALLPROC;
  if (s == s_cc_CnxReq) return CC_IS_CNXREQ;
  if (s == s_cc_Deliver) return CC_IS_DELIVER;
  if (s == s_cc_DiscInd) return CC_IS_DISCIND;
  if (s == s_cc_DiscReq) return CC_IS_DISCREQ;
  if (s == s_cc_Initiated) return CC_IS_INITIATED;
  if (s == s_cc_Present) return CC_IS_PRESENT;
  if (s == s_cc_Received) return CC_IS_RECEIVED;
  if (s == s_cc_RelReq) return CC_IS_RELREQ;
  if (s == s_cc_ActiveDTMFCurrent || s == s_cc_ActiveDTMFCurrentEnd || s == s_cc_ActiveDTMFPreempted) return CC_IS_DTMF;
  if (s == s_cc_Null) return CC_IS_NULL;
  if (s == s_cc_OpenData) return CC_IS_OPENDATA;
  if (s == s_cc_CloseData) return CC_IS_CLOSEDATA;
  return CC_IS_OTHER;
}

// Gives the value put into messages to the network and into defect reports. Example:
// s_cc_ActiveDTMFCurrentEnd gives CC_IS_DTMF and so 10, because tones and data path states are
// still the active state for the network.
u8 cc_CallStateOf(t_RtkState s) {
  // GSM 04.08 10.5.4.6 call state values.
  switch (cc_InternalState(s)) {
    case CC_IS_INITIATED:
      return 1;
    case CC_IS_CALLPROC:
      return 3;
    case CC_IS_DELIVER:
      return 4;
    case CC_IS_PRESENT:
      return 6;
    case CC_IS_RECEIVED:
      return 7;
    case CC_IS_CNXREQ:
      return 8;
    case CC_IS_CALLCNF:
      return 9;
    case CC_IS_ACTIVE:
    case CC_IS_DTMF:
    case CC_IS_OPENDATA:
    case CC_IS_CLOSEDATA:
      return 10;
    case CC_IS_DISCREQ:
      return 11;
    case CC_IS_DISCIND:
      return 12;
    case CC_IS_RELREQ:
      return 19;
    default:
      // s_cc_CnxPend and s_cc_ReestCnf arrive here as CC_IS_OTHER and are told apart by address: 2
      // and 10. s_cc_Null and an unknown state give 0.
      return s == s_cc_CnxPend ? 2 : (s == s_cc_ReestCnf ? 10 : 0);
  }
}

// Narrower than call state 10: s_cc_OpenData, s_cc_CloseData and s_cc_ReestCnf are left out, so
// callers that mean them too must name them.
bool cc_IsActiveState(t_RtkState s) {
  return s == s_cc_Active || s == s_cc_ActiveDTMFCurrent || s == s_cc_ActiveDTMFCurrentEnd ||
         s == s_cc_ActiveDTMFPreempted;
}
// s_cc_ActiveDTMFPreempted is left out on purpose of the test: EstablishmentTimeout uses it to
// decide whether a tone must be stopped.
bool cc_IsDtmfState(t_RtkState s) { return s == s_cc_ActiveDTMFCurrent || s == s_cc_ActiveDTMFCurrentEnd; }
