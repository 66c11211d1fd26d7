// Application-interface router: the library through which the supervisor
// processes (and a few driver and data processes) deliver their messages to
// the applications. It is no process: it runs in the sender's task.
//
// Requests, confirmations and errors go point to point to the named receiver;
// the indications of the routing table go to every application registered for
// them (or, for a chained indication, to the first one, which may pass it on);
// fourteen confirmations reach their requester and are then broadcast as the
// indication of the same primitive to the other applications.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// A process number (the low octet of a t_ProcessIdentity).
typedef u8 t_ProcessName;

// ---- Tables ----------------------------------------------------------------------------------
inline constexpr u8 RAP_NB_BROADCASTED_MESSAGES = 72;
inline constexpr u8 RAP_NB_APPLICATIONS = 32;
inline constexpr u8 RAP_NB_CNF_BROADCASTED_AS_IND = 14;
// Returned by the look-ups for "not in the table".
inline constexpr u8 RAP_NOT_FOUND = 255;
// The kernel semaphore that guards the registration masks.
inline constexpr u8 RAP_SEMAPHORE = 25;

// v_BroadcastType of a routing row.
inline constexpr u8 RAP_BROADCAST_ALL = 0;      // every registered application
inline constexpr u8 RAP_BROADCAST_CHAINED = 1;  // the first registered one, which may pass it on
inline constexpr u8 RAP_BROADCAST_NONE = 255;   // no delivery

// v_BroadcastActivation of an application row.
inline constexpr u8 RAP_APPLI_SUSPENDED = 0x01;  // no broadcast copy, skipped in chains
inline constexpr u8 RAP_APPLI_LAST_ROW = 0x04;   // every walk of the table stops after this row

// Modes of rap1_3RegisterForMsg.
inline constexpr u8 RAP_MODE_UNREGISTER = 0;
inline constexpr u8 RAP_MODE_REGISTER = 1;
inline constexpr u8 RAP_MODE_LIST = 2;
inline constexpr u8 RAP_MODE_SUSPEND = 3;
inline constexpr u8 RAP_MODE_RESUME = 4;

// One indication of the routing table: bit k of v_Registration set = the
// application in row k of a_rap_ProcessesToBroadcastTo receives it.
typedef struct st_rap_BroadcastedMessage {
  u32 v_Registration;
  t_OperationType v_OpType;
  u8 v_BroadcastType;
} t_rap_BroadcastedMessage;

// One application: the process number senders name it by, its activation
// bits, and the process the messages for it are actually sent to.
typedef struct st_rap_ProcessToBroadcastTo {
  t_ProcessName v_ProcessApp;
  u8 v_BroadcastActivation;
  t_ProcessName v_ProcessStub;
} t_rap_ProcessToBroadcastTo;

// One element of a registration list (mode 2): 1 register, 0 unregister.
typedef struct st_Reg_desc {
  t_OperationType v_OpType;
  u8 v_RegValue;
} t_Reg_desc;

extern t_rap_BroadcastedMessage a_rap_BroadcastedMessages[RAP_NB_BROADCASTED_MESSAGES];
extern t_rap_ProcessToBroadcastTo a_rap_ProcessesToBroadcastTo[RAP_NB_APPLICATIONS];
extern const t_OperationType a_rap_CnfBroadcastedAsInd[RAP_NB_CNF_BROADCASTED_AS_IND];
extern const u8 v_rap_NbBroadcastedMessages;
extern const u8 v_rap_NbRegisteredAppli;
extern const u8 v_rap_NbBroadcastedCnf;

// ---- Interfaces ------------------------------------------------------------------------------
// Puts the tables in their start state (every initial registration, the
// routing rows sorted by operation type) and installs the router's send for the
// drivers that send to the applications (appisend.h: the clock, the audio path manager);
// called once by task 0 as it leaves the start region, before any application
// traffic.
void rap1_7Init();
// Bubble sort of the first vp_Count - 1 routing rows by operation type (the
// last row, 0xFFFF, stays last).
void rap1_8SortRoutingTable(u8 vp_Count);

// Delivers a message the sender built (normally with upv0_2BuildSpvMessage)
// and gives away: the router sends it, copies it, or frees it. Returns the
// number of messages handed to the kernel.
u8 rap1_1SendAppiMessage(u8 vp_ProcessTx, u8 vp_InstanceTx, u8 vp_ProcessRx, u8 vp_InstanceRx,
                         t_OperationType vp_OpType, t_MsgHeader* pp_FsmMessage);
// Builds the application-interface message (its 12-octet header zeroed, the body of vp_Len
// octets after it) from process vp_ProcessTx, instance 0, and delivers it as
// rap1_1SendAppiMessage does; 0 when the kernel has no block for it.
inline constexpr u16 RAP_APPI_HEADER = 12;
u8 rap1_10SendAppiBody(u8 vp_ProcessTx, u8 vp_ProcessRx, u8 vp_InstanceRx, t_OperationType vp_OpType,
                       const void* pp_Body, u16 vp_Len);
// Called by an application that received a chained indication and does not
// consume it: the same message goes on to the next registered application.
// Returns 1 when it was passed on, 0 when the caller was the last one.
u8 rap1_2SendAppiMessageToNextProcess(u8 vp_ProcessTx, t_OperationType vp_OpType, t_MsgHeader* pp_FsmMessage);
// Changes the calling application's registrations (modes above; vp_OpType for
// modes 0 and 1, the vp_NbElem elements of pp_Reg_desc for mode 2). True on
// success; elements before a faulty one stay applied.
bool rap1_3RegisterForMsg(u8 vp_ProcessTx, t_OperationType vp_OpType, const t_Reg_desc* pp_Reg_desc, u8 vp_NbElem,
                          u8 vp_Mode);

// Look-ups: the application row of a process (255 none); the index of a
// confirmation in a_rap_CnfBroadcastedAsInd (255 none); the routing row of an
// indication (255 none); the binary search over rows [left, right).
u8 rap1_4SearchProcessApp(t_ProcessName vp_Process);
u8 rap1_5IsThisCnfToBeBroadcastedAsInd(t_OperationType vp_OpType);
u8 rap1_6IsThisIndToBeBroadcasted(t_OperationType vp_OpType);
u8 rap1_9FindIndexOfOpTypeInTab(u8 vp_Left, u8 vp_Right, t_OperationType vp_OpType);

// ---- Error codes (all non-blocking) ------------------------------------------------------------
inline constexpr u32 RAP_ERR_CNF_WITHOUT_IND = 0xCF010101;   // a broadcast confirmation has no indication row
inline constexpr u32 RAP_ERR_NEXT_NOT_CHAINED = 0xCF010200;  // then the row index
inline constexpr u32 RAP_ERR_NEXT_NOT_LISTED = 0xCF010201;   // then op << 16 | transmitter
inline constexpr u32 RAP_ERR_NEXT_NOT_IND = 0xCF010202;      // then op << 16 | transmitter
inline constexpr u32 RAP_ERR_REG_NOT_APPLI = 0xCF010300;     // then op << 16 | transmitter
inline constexpr u32 RAP_ERR_REG_VALUE = 0xCF010301;         // then 0xCF010300 | value
inline constexpr u32 RAP_ERR_REG_NOT_LISTED = 0xCF010302;    // then op << 16 | element index
inline constexpr u32 RAP_ERR_REG_NOT_IND = 0xCF010303;       // then op << 16 | element index
inline constexpr u32 RAP_ERR_REG_MODE = 0xCF010304;          // then 0xCF000000 | mode
