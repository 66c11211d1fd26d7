// Serial medium switch: what its source files share.
#pragma once

#include "din0init.h"
#include "din3def.h"
#include "dsm.h"
#include "mis.h"
#include "rtkconf.h"
#include "rtkgener.h"

inline constexpr u8 MIS_PROC = PROCESS_MIS;
inline constexpr u8 MIS_NO_DRIVER = 123, MIS_NO_PROCESS = 255;
inline constexpr u16 MIS_PACKET_SIZE_AT = 170;
// Short application data kept while a port's driver is in overflow: sent at its end, released
// when the port is cleared or closed, forgotten (without release) at the module's start.
void mis1_SendHeldData(u8 p);
void mis1_DropHeldData(u8 p);
void mis1_ForgetHeldData();

extern u8 v_mis_MediumInit, v_mis_StateAutobaud, v_mis_RemoteService, v_mis_FreezeStatus, v_mis_UnFreezeStatus,
    v_mis_FreezeProcess, v_mis_LastCts;
// Octets from the PC in circuit-switched data mode that the data service manager had no room for.
extern u32 v_mis_DsmDropped;
extern u32 v_mis_RemoteDeviceTimeout;

// Port table.
void mis3_0ClearPort(u8 vp_Port);
u8 mis3_1PortOfObject(u8 vp_ObjectType);         // MIS_NB_PORTS when none
u8 mis3_2OpenPort(u8 vp_ObjectType);             // MIS_NB_PORTS when the table is full
u8 mis3_3DriverObject(u8 vp_ApplicationObject);  // conversion while the medium is DSL
u8 mis3_4ApplicationObject(u8 vp_DriverObject);
bool mis3_11SwitchUart(u8 vp_Port, u8 vp_Uart);
// Messages.
t_MsgHeader* mis_NewMsg(u16 vp_Body);
void mis_Send(u8 vp_To, u16 vp_Op, t_MsgHeader* pp_Msg);
void mis_SendHeader(u8 vp_To, u16 vp_Op);
void mis_SendStatus(u8 vp_To, u16 vp_Op, u8 vp_Port, u8 vp_Select, u32 vp_Value);
void mis_SendObject(u8 vp_To, u16 vp_Op, u8 vp_Object);
void mis_SendConnectReq(u8 vp_Port, u8 vp_ServiceType);
void mis_SendConnectInd(u8 vp_To, u16 vp_Op, u8 vp_Port, u8 vp_Object, u16 vp_PacketSize);
void mis_SendDeviceConnected();
void mis_SendConnectErr(u8 vp_To, u8 vp_Object, u8 vp_Select, u8 vp_Value);
void mis_Report(u32 vp_Code);
// Timers and macros.
void mis4_3MacroStartTimer(u16 vp_Op, u32 vp_Seconds, u32 vp_PrecisionMs);
void mis4_4MacroStopTimer(u16 vp_Op);
void mis4_2MacroEscDetect(const u8* pp_Data, u16 vp_Length);
void mis4_11SendData(u8 vp_Port, u8 vp_Control, const u8* pp_Data, u16 vp_Length);
bool mis_TestToolStart();
// State-table entries: messages from the applications (mis1appl).
t_RtkState mis1_0ApplActivateReq(t_RtkObject* pp_Obj);
t_RtkState mis1_1ApplDesactivateReq(t_RtkObject* pp_Obj);
t_RtkState mis1_3ApplConnectReq(t_RtkObject* pp_Obj);
t_RtkState mis1_4ApplConnectRsp(t_RtkObject* pp_Obj);
t_RtkState mis1_5ApplConnectRjt(t_RtkObject* pp_Obj);
t_RtkState mis1_6ApplDisconnectReq(t_RtkObject* pp_Obj);
t_RtkState mis1_7ApplDataReq(t_RtkObject* pp_Obj);
t_RtkState mis1_8ApplDataReqToSend(t_RtkObject* pp_Obj);
t_RtkState mis1_9ApplStatusReq(t_RtkObject* pp_Obj);
t_RtkState mis1_10ApplDsmEvent(t_RtkObject* pp_Obj);
t_RtkState mis1_11ApplAllOthersMessages(t_RtkObject* pp_Obj);
t_RtkState mis1_12ApplFreezeReq(t_RtkObject* pp_Obj);
t_RtkState mis1_13ApplUnfreezeReq(t_RtkObject* pp_Obj);
t_RtkState mis1_14ApplConfigReq(t_RtkObject* pp_Obj);
t_RtkState mis1_15ApplSwitchUartReq(t_RtkObject* pp_Obj);
t_RtkState mis1_30ApplChangeSecurityModeReq(t_RtkObject* pp_Obj);
t_RtkState mis1_32ApplGetCurrentMediumReq(t_RtkObject* pp_Obj);
// From the serial drivers (mis2drv).
t_RtkState mis2_0DrivDrvConnectCnf(t_RtkObject* pp_Obj);
t_RtkState mis2_1DrivDrvConnectInd(t_RtkObject* pp_Obj);
t_RtkState mis2_2DrivDrvDisconnectInd(t_RtkObject* pp_Obj);
t_RtkState mis2_7DrivDrvDataInd(t_RtkObject* pp_Obj);
t_RtkState mis2_8DrivDrvStatusInd(t_RtkObject* pp_Obj);
t_RtkState mis2_9DrivDrvDtrOn(t_RtkObject* pp_Obj);
t_RtkState mis2_10DrivDrvDtrOff(t_RtkObject* pp_Obj);
t_RtkState mis2_11DrivDrvDtrEsc(t_RtkObject* pp_Obj);
t_RtkState mis2_12Empty(t_RtkObject* pp_Obj);
t_RtkState mis2_13DrivDrvFreezeCnf(t_RtkObject* pp_Obj);
t_RtkState mis2_14DrivDrvUnfreezeCnf(t_RtkObject* pp_Obj);
t_RtkState mis2_15RelaySecurityMode(t_RtkObject* pp_Obj);
t_RtkState mis2_40FreezeDrvInitCnf(t_RtkObject* pp_Obj);
t_RtkState mis2_41FreezeDrvDeinitCnf(t_RtkObject* pp_Obj);
// Timer expiries (mis4mac).
t_RtkState mis4_0MacroTimerDataExpire(t_RtkObject* pp_Obj);
t_RtkState mis4_1MacroTimerMediumExpire(t_RtkObject* pp_Obj);
