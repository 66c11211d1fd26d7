// Data call manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_dcm_Controller[];  // initial state
void dcm0_0InitProcess();                               // creates the process instance
// The data call manager's view of the packet network: 2 when packet service is available.
inline constexpr u8 DCM_GPRS_AVAILABLE = 2;
u8 dcm2_5GetGprsNetworkAvailability();

// ---- Packet sessions of the AT parser (bodies behind the 12-octet application header) -------
// Requests: start (activate) and stop (deactivate) the transaction of a context; the answers
// name the context in their first octet.
inline constexpr u16 MAPI_DCM_START_TRANSACTION_REQ = 0x3100, MAPI_DCM_START_TRANSACTION_CNF = 0x3101,
                     MAPI_DCM_START_TRANSACTION_ERR = 0x3102, MAPI_DCM_STOP_TRANSACTION_REQ = 0x3108,
                     MAPI_DCM_STOP_TRANSACTION_CNF = 0x3109, MAPI_DCM_STOP_TRANSACTION_ERR = 0x310A;
// The network ended a context on its own {cid}; answered {cid} once the context is closed.
inline constexpr u16 MAPI_DCM_ASYNC_STOP_TRANSACTION_IND = 0x3113, MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP = 0x3114;
inline constexpr u16 MAPI_DCM_START_COUNTER_IND = 0x312B;
// The octet counters of an open context {cid}; answered {octets sent u32, octets received u32}.
inline constexpr u16 MAPI_DCM_READ_COUNTER_REQ = 0x3148, MAPI_DCM_READ_COUNTER_CNF = 0x3149;

// The bearer profile of a context: the quality of service (delay, reliability, peak,
// precedence, mean; 3 octets spare), the requested address, the PDP type (1 with
// organisation 0x21: IP), the APN, the compressions, and which of these are given.
inline constexpr u16 DCM_PROFILE_QOS_REQ = 1, DCM_PROFILE_QOS_MIN = 2, DCM_PROFILE_ADDRESS = 4, DCM_PROFILE_TYPE = 8,
                     DCM_PROFILE_APN = 16, DCM_PROFILE_DCOMP = 128, DCM_PROFILE_HCOMP = 256;
inline constexpr u8 DCM_APN_SIZE = 100;
typedef struct st_dcm_BearerProfile {
  u8 a_QosReq[8];
  u8 a_QosMin[8];
  u8 v_AddressLength;
  u8 a_Address[4];
  u8 v_PdpType;
  u8 v_PdpOrganisation;
  u8 v_ApnLength;
  u8 a_Apn[DCM_APN_SIZE];
  u8 v_HComp;
  u8 v_DComp;
  u16 v_Flags;
} t_dcm_BearerProfile;

// MAPI_DCM_START_TRANSACTION_REQ.
typedef struct st_dcm_StartTransactionReq {
  u8 v_Cid;
  u8 a_Kind[4];  // 1, 2, 2, 0: a packet context for the PC
  t_dcm_BearerProfile s_Profile;
} t_dcm_StartTransactionReq;
// MAPI_DCM_START_TRANSACTION_CNF: the context, the address the network gave it, its NSAPI.
typedef struct st_dcm_StartTransactionCnf {
  u8 v_Cid;
  u8 a_Address[4];
  u8 v_Nsapi;
} t_dcm_StartTransactionCnf;
// MAPI_DCM_START_TRANSACTION_ERR / _STOP_TRANSACTION_ERR: the context and the cause.
typedef struct st_dcm_TransactionErr {
  u8 v_Cid;
  u8 v_CauseSelect;
  u8 v_Cause;
} t_dcm_TransactionErr;
