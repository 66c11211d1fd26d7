// How the drivers send their messages to the applications. The application router (rapi, a
// library of the supervisors) decides who gets an application-interface message: the receiver,
// every application registered for an indication, the requester and the others for a
// confirmation copied as an indication. The drivers do not name it: the router installs its send
// here at its start, and the drivers send through aps_SendAppiMessage.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// The router's send: takes the message the sender built and gives it away; the result is the
// number of messages handed to the kernel.
typedef u8 (*t_aps_Send)(u8 vp_ProcessTx, u8 vp_InstanceTx, u8 vp_ProcessRx, u8 vp_InstanceRx,
                         t_OperationType vp_OpType, t_MsgHeader* pp_Message);
void aps_InstallSend(t_aps_Send pp_Send);
// Sends the message through the installed send; with none installed it goes to the receiver alone,
// as a plain kernel message (1).
u8 aps_SendAppiMessage(u8 vp_ProcessTx, u8 vp_InstanceTx, u8 vp_ProcessRx, u8 vp_InstanceRx, t_OperationType vp_OpType,
                       t_MsgHeader* pp_Message);

// The router's send of a message it builds from a body (the data service manager's
// DSM_CONNECT_IND, DSM_DISCONNECT_IND and DSM_MODIFY_IND): the result is the number of messages
// handed to the kernel; with none installed nothing goes out (0).
typedef u8 (*t_aps_SendBody)(u8 vp_ProcessTx, u8 vp_ProcessRx, u8 vp_InstanceRx, t_OperationType vp_OpType,
                             const void* pp_Body, u16 vp_Len);
void aps_InstallSendBody(t_aps_SendBody pp_Send);
u8 aps_SendAppiBody(u8 vp_ProcessTx, u8 vp_ProcessRx, u8 vp_InstanceRx, t_OperationType vp_OpType, const void* pp_Body,
                    u16 vp_Len);
