// Data call manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "spvgprsi.h"
#include "upv3bcd.h"

extern const t_OperationDescriptor a_dcm_Controller[];  // initial state
void dcm0_0InitProcess();                               // creates the process instance
// The data call manager's view of the packet network: 2 when packet service is available.
inline constexpr u8 DCM_GPRS_AVAILABLE = 2;
u8 dcm2_5GetGprsNetworkAvailability();
// Whether it is: what the SMS supervisor asks for a message to go on GPRS (registered with it
// at the manager's start).
bool dcm2_6GprsAvailableForSms();

// ---- Transactions (operation types 0x31xx, all behind a t_MsgHeader) -----------------------------
inline constexpr t_OperationType MAPI_DCM_START_TRANSACTION_REQ = 0x3100, MAPI_DCM_START_TRANSACTION_CNF = 0x3101,
                                 MAPI_DCM_START_TRANSACTION_ERR = 0x3102, MAPI_DCM_STOP_TRANSACTION_REQ = 0x3108,
                                 MAPI_DCM_STOP_TRANSACTION_CNF = 0x3109, MAPI_DCM_STOP_TRANSACTION_ERR = 0x310A,
                                 MAPI_DCM_ASYNC_STOP_TRANSACTION_IND = 0x3113,
                                 MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP = 0x3114, MAPI_DCM_START_COUNTER_IND = 0x312B,
                                 MAPI_DCM_STOP_COUNTER_IND = 0x3133;
// The octet counters of an open context {application id}; answered {octets sent u32, received u32}.
inline constexpr t_OperationType MAPI_DCM_READ_COUNTER_REQ = 0x3148, MAPI_DCM_READ_COUNTER_CNF = 0x3149;
inline constexpr t_OperationType MAPI_DCM_BEARER_STATUS_IND = 0x311B, MAPI_DCM_STOP_ALL_TRANSACTIONS_REQ = 0x3140,
                                 MAPI_DCM_STOP_ALL_TRANSACTIONS_CNF = 0x3141;
// Internal: the controller starts the transaction instances; a transaction has ended.
inline constexpr t_OperationType DCM_INIT_INSTANCE_REQ = 0x3150, DCM_END_COMMUNICATION_IND = 0x315B;
// Instance 0 is the controller, 1 to 7 the transactions.
inline constexpr u8 DCM_NB_INSTANCES = 8, DCM_NB_TRANSACTIONS = 7, DCM_MAX_APPLICATIONS = 3;
// Causes: selector 25 the data call manager's own, 26 the IP stack's.
inline constexpr u8 DCM_CAUSE_SELECT = 25, DCM_CAUSE_SELECT_IP = 26;
inline constexpr u8 DCM_CAUSE_REFUSED = 0, DCM_CAUSE_NO_RESOURCE = 1, DCM_CAUSE_BAD_PARAMETERS = 2,
                    DCM_CAUSE_STOPPED = 3, DCM_CAUSE_BEARER_NOT_AVAILABLE = 4, DCM_CAUSE_PCO = 226;
inline constexpr u8 DCM_BEARER_CSD = 0, DCM_BEARER_GPRS = 2;
// Stack modes: 0 the handset's IP stack over the bearer, 2 the bearer alone (the PPP server);
// 1 is accepted at the start but no bearer serves it.
inline constexpr u8 DCM_STACK_IP = 0, DCM_STACK_OTHER = 1, DCM_STACK_BEARER_ONLY = 2;

typedef struct st_dcm_LoginPassword {
  char a_UserName[33];
  char a_Password[33];
} t_dcm_LoginPassword;
typedef union un_dcm_IdOrPco {
  t_dcm_LoginPassword s_LoginPassword;
  t_spg_Pco s_Pco;
} t_dcm_IdOrPco;

// A circuit-switched bearer profile (152 octets).
typedef struct st_dcm_CsdBearerProfile {
  t_upv_PhoneNumber s_CalledNumber;  // 44
  t_upv_BcList s_BcList;             // 30
  u8 a_Pad0[6];
  t_dcm_LoginPassword s_LoginPassword;
  u8 a_Pad1[2];
  u16 v_CsdBearerProfileMask;  // bit 0 number, 1 bearer capabilities, 2 user name, 3 password given
  u8 a_Pad2[2];
} t_dcm_CsdBearerProfile;
static_assert(sizeof(t_dcm_CsdBearerProfile) == 152);
inline constexpr u16 DCM_CSD_MASK_NUMBER = 0x01, DCM_CSD_MASK_BC = 0x02, DCM_CSD_MASK_USER = 0x04,
                     DCM_CSD_MASK_PASSWORD = 0x08;
inline constexpr u16 DCM_GPRS_MASK_QOS = 0x01, DCM_GPRS_MASK_QOS_MIN = 0x02, DCM_GPRS_MASK_ADDRESS = 0x04,
                     DCM_GPRS_MASK_TYPE = 0x08, DCM_GPRS_MASK_APN = 0x10, DCM_GPRS_MASK_USER = 0x20,
                     DCM_GPRS_MASK_PASSWORD = 0x40, DCM_GPRS_MASK_HCOMP = 0x80, DCM_GPRS_MASK_DCOMP = 0x100;

// A GPRS bearer profile (404 octets; the fields at octets 0, 8, 16, 36, 40, 144, 396-401).
typedef struct st_dcm_GprsBearerProfile {
  t_spg_Qos s_QoS;  // requested
  u8 a_Pad0[3];
  t_spg_Qos s_QoSMin;
  u8 a_Pad1[3];
  t_spg_PdpAddressInfo s_PdPAddressInfo;
  u8 a_Pad2[1];
  t_spg_PdpType s_PdPType;
  u8 a_Pad3[2];
  t_Apn s_Apn;
  u8 a_Pad4[3];
  t_dcm_IdOrPco u_IdOrPco;
  u8 v_IdOrPcoType;  // 0 login and password, otherwise a ready PCO
  u8 v_HComp;
  u8 v_DComp;
  u8 a_Pad5[1];
  u16 v_GprsBearerProfileMask;  // bit 0 QoS, 1 minimum QoS, 2 PDP address, 3 PDP type, 4 APN, 5 user, 6 password
  u8 a_Pad6[2];
} t_dcm_GprsBearerProfile;
static_assert(sizeof(t_dcm_GprsBearerProfile) == 404);
static_assert(offsetof(t_dcm_GprsBearerProfile, s_Apn) == 40 &&
              offsetof(t_dcm_GprsBearerProfile, v_IdOrPcoType) == 396);

// The body of a start request (408 octets).
typedef struct st_dcm_Profile {
  u8 v_BearerType;  // DCM_BEARER_*
  u8 v_StackMode;   // DCM_STACK_*
  u16 v_NetworkType;
  union {
    t_dcm_GprsBearerProfile s_GprsBearerProfile;
    t_dcm_CsdBearerProfile s_CsdBearerProfile;
  };
} t_dcm_Profile;
static_assert(sizeof(t_dcm_Profile) == 408);

typedef struct st_dcm_MapiStartTransactionReq {
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u8 v_TransactionProfileNb;  // 1
  u8 a_Pad[2];
  t_dcm_Profile a_ProfileList[1];
} t_dcm_MapiStartTransactionReq;

// MAPI_DCM_START_TRANSACTION_CNF: for stack mode 2, what the network granted.
typedef struct st_dcm_PdpInfo {
  t_spg_PdpAddressInfo s_PdPAddressInfo;
  u8 a_Pad0[1];
  t_spg_Pco s_Pco;
  t_spg_Qos s_Qos;
  u8 a_Pad1[3];
  u8 v_NSapi;
  u8 a_Pad2[3];
} t_dcm_PdpInfo;
typedef struct st_dcm_MapiStartTransactionCnf {
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u8 v_ProfileIndex;
  u8 v_StackMode;
  u8 a_Pad[1];
  union {
    u32 v_PppInstance;        // stack mode 0
    t_dcm_PdpInfo s_PdpInfo;  // stack mode 2
  } u_TransactionInfo;
} t_dcm_MapiStartTransactionCnf;

// START_TRANSACTION_ERR, STOP_TRANSACTION_ERR, ASYNC_STOP_TRANSACTION_IND.
typedef struct st_dcm_MapiTransactionErr {
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 a_Pad[1];
} t_dcm_MapiTransactionErr;
// STOP_TRANSACTION_REQ/CNF, ASYNC_STOP_TRANSACTION_RSP, START_COUNTER_IND.
typedef struct st_dcm_MapiTransactionInfo {
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u8 a_Pad[3];
} t_dcm_MapiTransactionInfo;
// STOP_COUNTER_IND, READ_COUNTER_CNF.
typedef struct st_dcm_MapiCounterTransactionInfo {
  t_MsgHeader s_Header;
  u32 v_TxNbBytes;
  u32 v_RxNbBytes;
  u8 v_ApplicationId;
  u8 a_Pad[3];
} t_dcm_MapiCounterTransactionInfo;
