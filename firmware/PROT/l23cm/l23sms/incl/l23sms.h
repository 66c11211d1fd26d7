// Short messages: the short-message transfer entity (process 24, task 9) of
// GSM 04.11, connection-management sublayer (CP-DATA, CP-ACK, CP-ERROR) and
// relay layer (RP-DATA, RP-ACK, RP-ERROR, RP-SMMA), over an MM connection or
// over GPRS (LLC SAPI 7). Instance 0 sends, instance 1 receives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "l23cc.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_sms_idle[];  // initial state
extern const t_OperationDescriptor s_sms_conpend[], s_sms_conest[], s_sms_mtend[];
void sms_InitTask();                               // creates the two instances
extern const t_OperationDescriptor s_gsms_Idle[];  // initial state
void gsms0_00Init();                               // creates the process instance

// Per-instance context.
typedef struct st_smse_ld {
  cm_Message* out_msg_ptr;    // the message being handed to MM or GMM
  cm_Message* saved_msg_ptr;  // the last CP-DATA sent, kept for retransmission
  u8 smse_msg_reference;      // RP message reference of the transfer
  u8 smse_smma_retrans_flag;  // 1 when the RP-SMMA retry has been used
  u8 smse_smma_req_rec_flag;  // 1 when the transfer is a memory-available notification
  u8 smse_flag_repeat;        // 1 when the CP-DATA has been retransmitted
  u8 smse_bearer_type;        // 0 circuit-switched, 1 GPRS, 2 none
  u8 smse_radio_priority;     // from MMCM_RADIO_PRIORITY_IND
  u8 smse_rad_prio_rec_flag;  // 1 when a radio priority has been received
  u8 fill1;
} T_smse_ld;
extern T_smse_ld v_sms_based_data[2];
// 1 while instance 1 waits for the CP-ACK of its last CP-DATA (the router's
// flag of the same meaning).
extern u8& v_sms_mtwtack_flag;

inline constexpr u8 SMS_BEARER_CS = 0, SMS_BEARER_GPRS = 1, SMS_BEARER_NONE = 2;

// Timers (seconds): the relay layer's TR1M and TR2M, the CP layer's TC1M and
// the delay before the one retry of an RP-SMMA.
inline constexpr u16 SMS_TR1M_EXP = 0x181E, SMS_TR2M_EXP = 0x1826, SMS_TC1M_EXP = 0x182E, SMS_SMMA_RETRY_EXP = 0x1836;
inline constexpr u8 SMS_TR1M_S = 42, SMS_TR2M_S = 60, SMS_TC1M_S = 20, SMS_SMMA_RETRY_S = 32;

// GSM 04.11 message types: CP (octet 1) and RP (the RP message type indicator).
inline constexpr u8 SMS_PD = 9, SMS_CP_DATA = 0x01, SMS_CP_ACK = 0x04, SMS_CP_ERROR = 0x10;
inline constexpr u8 SMS_RP_DATA_MS = 0, SMS_RP_DATA_N = 1, SMS_RP_ACK_MS = 2, SMS_RP_ACK_N = 3, SMS_RP_ERROR_MS = 4,
                    SMS_RP_ERROR_N = 5, SMS_RP_SMMA = 6;
// The longest CP message (a layer-3 message).
inline constexpr u8 SMS_PDU_MAX = 251;

// A received CP message read within its length (GSM 04.11 7.2, 7.3, 8.1, 8.2).
typedef struct st_sms_RcvPdu {
  u8 v_CpType;     // 1 CP-DATA, 4 CP-ACK, 16 CP-ERROR, other values as received
  u8 v_CpCause;    // CP-ERROR: the CP cause (0 when missing)
  u8 v_CpUdLen;    // CP-DATA: the CP user-data length
  bool v_CpOk;     // CP-DATA: user data present and within the message and 251 octets
  u8 v_RpMti;      // CP-DATA: RP message type (low three bits)
  u8 v_RpRef;      // CP-DATA: RP message reference
  bool v_RpOk;     // CP-DATA: every RP element within the RP user data's length
  u8 v_RpCause;    // RP-ERROR: the RP cause value
  bool v_RpHasUd;  // RP-DATA: originator address and non-empty, fitting user data
} T_sms_RcvPdu;
// Reads pp_Pdu (vp_Len octets, from the TI/PD octet). False when it is not a
// short-message PDU at all (under 2 octets or another protocol).
bool sm03_20ReadPdu(const u8* pp_Pdu, u16 vp_Len, T_sms_RcvPdu* pp_Out);

// The RP-ERROR causes for which an RP-SMMA is tried once more (GSM 04.11 8.2.5.4).
bool sm03_21SmmaRetryCause(u8 vp_Cause);
