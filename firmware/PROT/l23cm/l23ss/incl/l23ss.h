// Supplementary services: the call-independent supplementary-services entity
// (process 23, task 9) of GSM 04.80 over an MM connection. Instance 0 runs
// the handset's own operation, instance 1 the network's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "l23cc.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_ss_Idle[];  // initial state
extern const t_OperationDescriptor s_ss_Conn[], s_ss_Data[];
void ss03_1InitTask();  // creates the two instances

// Per-instance context.
typedef struct st_sse_ld {
  cm_Message* out_msg_ptr;     // the message being handed to MM
  cm_Message* saved_msg_ptr;   // the REGISTER waiting for the MM connection
  u8 sse_response_timer_flag;  // 1 while the response timer runs
  u8 v_operation;              // the operation in hand (the timer's duration)
  u8 v_net_invoke_id;          // the network's invoke being answered (255 none)
  u8 v_net_operation;          // its operation code
} T_sse_ld;
extern T_sse_ld v_ss_based_data[2];

// Response timer: 60 s for the unstructured operations (59, 60, 61), 30 s else.
inline constexpr u16 SS_RESPONSE_TIMER_EXP = 0x171E;
u8 ss03_09TimerSeconds(u8 vp_Operation);

// GSM 04.80 messages (protocol discriminator 11).
inline constexpr u8 SS_PD = 11, SS_MT_RELEASE_COMPLETE = 0x2A, SS_MT_FACILITY = 0x3A, SS_MT_REGISTER = 0x3B;

// A received SS message, read within its length: its kind (1 REGISTER, 2
// FACILITY, 0 RELEASE COMPLETE, 3 body under 2 octets, 255 other), the value
// of its facility IE and the cause value of its cause IE (255 none).
typedef struct st_ss_RcvMsg {
  u8 v_Kind;
  const u8* p_Facility;  // the facility's value (the components), null when absent
  u8 v_FacilityLen;
  u8 v_Cause;
} T_ss_RcvMsg;
inline constexpr u8 SS_KIND_RELEASE_COMPLETE = 0, SS_KIND_REGISTER = 1, SS_KIND_FACILITY = 2, SS_KIND_SHORT = 3,
                    SS_KIND_OTHER = 255;
u8 ss03_05GetSsMsg(const u8* pp_Msg, u8 vp_Len, T_ss_RcvMsg* pp_Out);

// Scans the first component of a facility (value and length) for a message
// of kind vp_Kind and classifies it: 16 an unstructured SS request or notify
// invoke, 165 a getPassword invoke in a FACILITY, 162 another accepted invoke
// (forwardCheckSS-Indication in a REGISTER), 152 an accepted return result,
// 158 an accepted return error (or a reject in a RELEASE COMPLETE), 154 and
// 155 a return result or error that cannot be taken (or arrives in a
// REGISTER), 183 and 184 the same for another invoke ID than vp_OwnInvokeId,
// 156 a reject, 157 an invoke not taken (or in a RELEASE COMPLETE), 159 a
// component that is not well formed. The component's layout for the
// supervisor is left in a_cm_formatbuf from octet 0 (v_cm_facility_length).
u8 cmr08_03AnalyseFacility(const u8* pp_Facility, u8 vp_Len, u8 vp_Kind, u8 vp_OwnInvokeId);
