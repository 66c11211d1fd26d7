// Serial medium switch (MIS, process 19): what other modules call, and the
// primitives between the switch, its applications and the link drivers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_mis_Init[];  // initial state
extern const t_OperationDescriptor s_mis_Idle[];
extern const t_OperationDescriptor s_mis_Freeze[];
void mis6_0MisModuleInit();  // creates the process instance
// The port of the port table an application process (the AT command
// interpreter, 53) is connected to; MIS_NO_PORT when none is open for it.
inline constexpr u8 MIS_NO_PORT = 0xFF;
u8 mis1_40PortOfApplication(u8 vp_Process);

// ---- Application side (MOBI_MIS_*) ----
inline constexpr u16 MOBI_MIS_ACTIVATE_REQ = 0x1300, MOBI_MIS_ACTIVATE_CNF = 0x1301, MOBI_MIS_ACTIVATE_ERR = 0x1302;
inline constexpr u16 MOBI_MIS_DESACTIVATE_REQ = 0x1308, MOBI_MIS_DESACTIVATE_CNF = 0x1309,
                     MOBI_MIS_DESACTIVATE_ERR = 0x130A;
inline constexpr u16 MOBI_MIS_CONNECT_REQ = 0x1310, MOBI_MIS_CONNECT_CNF = 0x1311, MOBI_MIS_CONNECT_ERR = 0x1312,
                     MOBI_MIS_CONNECT_IND = 0x1313, MOBI_MIS_CONNECT_RSP = 0x1314, MOBI_MIS_CONNECT_RJT = 0x1315;
inline constexpr u16 MOBI_MIS_DATA_REQ = 0x1318, MOBI_MIS_DATA_IND = 0x131B;
inline constexpr u16 MOBI_MIS_DATA_TO_SEND_REQ = 0x1320, MOBI_MIS_DATA_TO_SEND_CNF = 0x1321;
inline constexpr u16 MOBI_MIS_STATUS_REQ = 0x1328, MOBI_MIS_STATUS_IND = 0x132B;
inline constexpr u16 MOBI_MIS_DISCONNECT_REQ = 0x1330, MOBI_MIS_DISCONNECT_CNF = 0x1331,
                     MOBI_MIS_DISCONNECT_IND = 0x1333;
inline constexpr u16 MOBI_MIS_DEVICE_CONNECTED_IND = 0x133B;
// The infrared medium released on its inactivity timer (the deactivation group's indication):
// the user interface's infrared screens take it; this switch's media have no such timer, so it
// never sends one.
inline constexpr u16 MOBI_MIS_DESACTIVATE_IND = 0x130B;
inline constexpr u16 MOBI_MIS_FREEZE_REQ = 0x1340, MOBI_MIS_FREEZE_CNF = 0x1341;
inline constexpr u16 MOBI_MIS_UNFREEZE_REQ = 0x1348, MOBI_MIS_UNFREEZE_CNF = 0x1349;
inline constexpr u16 MOBI_MIS_CONFIG_REQ = 0x1350;
inline constexpr u16 MOBI_MIS_SWITCH_UART_REQ = 0x1358, MOBI_MIS_SWITCH_UART_CNF = 0x1359,
                     MOBI_MIS_SWITCH_UART_ERR = 0x135A;
inline constexpr u16 MOBI_MIS_CHANGE_SECURITY_MODE_REQ = 0x1360, MOBI_MIS_CHANGE_SECURITY_MODE_CNF = 0x1361,
                     MOBI_MIS_CHANGE_SECURITY_MODE_ERR = 0x1362;
inline constexpr u16 MOBI_MIS_GET_CURRENT_MEDIUM_REQ = 0x1368, MOBI_MIS_GET_CURRENT_MEDIUM_CNF = 0x1369;

// ---- Driver side (MOBI_DRV_*) ----
inline constexpr u16 MOBI_DRV_CONNECT_REQ = 0x6000, MOBI_DRV_CONNECT_CNF = 0x6001, MOBI_DRV_CONNECT_IND = 0x6003,
                     MOBI_DRV_CONNECT_RSP = 0x6004;
inline constexpr u16 MOBI_DRV_DISCONNECT_REQ = 0x6008, MOBI_DRV_DISCONNECT_IND = 0x600B;
inline constexpr u16 MOBI_DRV_DATA_REQ = 0x6010, MOBI_DRV_DATA_IND = 0x6013;
inline constexpr u16 MOBI_DRV_STATUS_IND = 0x601B;
inline constexpr u16 MOBI_DRV_CONFIG_REQ = 0x6020, MOBI_DRV_CONFIG_CNF = 0x6021, MOBI_DRV_CONFIG_ERR = 0x6022,
                     MOBI_DRV_CONFIG_IND = 0x6023;
inline constexpr u16 MOBI_DRV_DTR_ACTIVE_IND = 0x602B, MOBI_DRV_DTR_DESACTIVE_IND = 0x6033,
                     MOBI_DRV_DTR_ESC_IND = 0x603B;
inline constexpr u16 MOBI_DRV_FREEZE_REQ = 0x6040, MOBI_DRV_FREEZE_CNF = 0x6041;
inline constexpr u16 MOBI_DRV_UNFREEZE_REQ = 0x6048, MOBI_DRV_UNFREEZE_CNF = 0x6049;
inline constexpr u16 MOBI_DRV_CHANGE_SECURITY_MODE_CNF = 0x6079, MOBI_DRV_CHANGE_SECURITY_MODE_ERR = 0x607A;
inline constexpr u16 MOBI_DRV_INIT_REQ = 0x13A0, MOBI_DRV_INIT_CNF = 0x13A1;
inline constexpr u16 MOBI_DRV_DEINIT_REQ = 0x13A8, MOBI_DRV_DEINIT_CNF = 0x13A9;
// Timers of MIS (identity 0x0013 in the high half).
inline constexpr u16 MIS_TIM_DATA_GUARD = 0x6086, MIS_TIM_MEDIUM = 0x608E, MIS_TIM_INIT_GUARD = 0x6096;

// Object types (t_drv_ObjectType).
inline constexpr u8 DRV_OBJ_SL3_UART1 = 0, DRV_OBJ_AT = 1, DRV_OBJ_TRACE = 4, DRV_OBJ_TEST_TOOL = 6,
                    DRV_OBJ_DSL_DATA = 7, DRV_OBJ_AT_MEDIUM = 8, DRV_OBJ_DATA_MEDIUM = 9, DRV_OBJ_FREE = 254;
// Media and UARTs of the port table.
enum t_mis_SelectedMedium : u8 { MIS_SL3 = 0, MIS_DSL = 1, MIS_NO_PROTOCOL = 2 };
enum t_mis_Uart : u8 { MIS_UART0 = 0, MIS_UART1 = 1, MIS_NO_UART = 2 };
enum t_mis_ConnectionState : u8 { MIS_CONNECTION_OPEN = 0, MIS_CONNECTION_CLOSE = 1 };
// Control byte of data requests: bit 0 DCD, bit 1 reception allowed, bit 2 urgent.
inline constexpr u8 MIS_CTRL_DCD = 0x01, MIS_CTRL_RX_ALLOWED = 0x02, MIS_CTRL_URGENT = 0x04;
// Status values.
inline constexpr u8 MIS_OVERFLOW_START = 20, MIS_OVERFLOW_END = 21, MIS_ESC_DTR = 22, MIS_ESC_PLUS = 23;
inline constexpr u8 MIS_STATUS_SELECT_MODE = 2, MIS_MODE_COMMAND = 10, MIS_MODE_CSD = 11, MIS_MODE_PPP = 12;

// ---- Bodies (host-native records behind t_MsgHeader) ----
// MOBI_MIS_DATA_REQ / _IND (port) and MOBI_DRV_DATA_REQ / _IND (object).
typedef struct st_mis_Data {
  t_MsgHeader s_Header;
  u8 v_Port;  // port identifier (application side) or object type (driver side)
  u8 v_ControlByte;
  u16 v_Length;
  u8 v_DataStream[4];  // v_Length bytes
} t_mis_Data;
inline constexpr u16 MIS_DATA_HEADER = offsetof(t_mis_Data, v_DataStream);
inline constexpr u16 mis_DataMsgLength(u16 vp_Length) { return static_cast<u16>(MIS_DATA_HEADER + vp_Length); }

// A producer of data for a long send: fills up to vp_Length bytes and the
// control byte, answers the bytes produced.
// A data user holds the PC off (the line's receive flow stopped) and lets it go again.
void mis4_9MacroOverflowStart(u8 vp_Port);
void mis4_10MacroOverflowEnd(u8 vp_Port);

typedef u16 (*t_mis_CallBack)(u16 vp_Length, u8* pp_ControlByte, u8* pp_Buffer);
typedef struct st_mis_DataToSendReq {
  t_MsgHeader s_Header;
  u8 v_Port;
  u16 v_Length;
  t_mis_CallBack p_ReadFunctionToCall;
} t_mis_DataToSendReq;

typedef struct st_mis_Status {  // MOBI_MIS_STATUS_REQ / _IND, MOBI_DRV_STATUS_IND, MOBI_DRV_CONFIG_*
  t_MsgHeader s_Header;
  u8 v_Port;  // port or object
  u8 v_StatusSelect;
  u32 v_StatusValue;
} t_mis_Status;

typedef struct st_drv_DeviceInfo {
  u32 v_DeviceAddr;
  u8 s_HintBytes[4];
  u8 a_NickName[42];
  u8 a_ExtDeviceAddress[6];
  u8 v_CharSet;
  u8 a_Pad[3];
} t_drv_DeviceInfo;
static_assert(sizeof(t_drv_DeviceInfo) == 60);

typedef struct st_drv_ConnectReq {  // 24 bytes: object at byte 12, UART at byte 13
  t_MsgHeader s_Header;
  u32 v_DeviceAddr;
  u8 v_ObjectType;
  u8 v_UartId;
  u8 v_ServiceType;
  u8 a_ExtDeviceAddress[6];
  u8 a_Pad[3];
} t_drv_ConnectReq;
static_assert(offsetof(t_drv_ConnectReq, v_ObjectType) == 12 && sizeof(t_drv_ConnectReq) == 24);

typedef struct st_drv_ConnectCnf {  // 72 bytes
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_ConnectStatus;
  u16 v_LapPacketSize;
  t_drv_DeviceInfo s_DeviceInfo;
} t_drv_ConnectCnf;
static_assert(sizeof(t_drv_ConnectCnf) == 72);

typedef struct st_drv_Object {  // MOBI_DRV_DISCONNECT_REQ / _IND: object at byte 8; MIS_DISCONNECT_*: port
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 a_Pad[3];
} t_drv_Object;

typedef struct st_mis_ConnectInd {  // MOBI_MIS_CONNECT_IND / _CNF
  t_MsgHeader s_Header;
  u8 v_Port;
  u8 v_ObjectType;
  u16 v_PacketSize;
  t_drv_DeviceInfo s_DeviceInfo;
} t_mis_ConnectInd;

typedef struct st_mis_ConnectErr {
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_CauseSelect;
  u8 v_CauseValue;
  u8 v_Pad;
} t_mis_ConnectErr;

typedef struct st_mis_DeviceConnectedInd {
  t_MsgHeader s_Header;
  u8 v_SelectedMedium;
  u8 v_RemoteService;
  u8 a_Pad[2];
  t_drv_DeviceInfo s_DeviceInfo;
} t_mis_DeviceConnectedInd;

typedef struct st_mis_SwitchUartReq {
  t_MsgHeader s_Header;
  u8 v_UartId;
  u8 v_ObjectType;
} t_mis_SwitchUartReq;

typedef struct st_mis_ActivateReq {
  t_MsgHeader s_Header;
  u8 v_SelectedMedium;
  u8 v_RemoteService;
  u8 a_Pad[2];
  u32 v_RemoteDeviceTimeout;
} t_mis_ActivateReq;

// ---- State visible to tests ----
typedef struct st_mis_PortCom {
  t_mis_CallBack ptr_Function;
  u16 v_RemainingLength;
  u16 v_PacketSize;
  u8 v_ConnectionState;
  u8 v_ObjectType;
  u8 v_Protocol;
  u8 v_Uart;
  u8 v_AppliProcess;
  u8 v_DriverProcess;
  u8 v_AppliInstance;
  u8 v_DriverInstance;
  bool v_Overflow;
  u8 v_AT_Mode;  // 0 data mode through the data manager, 1 command mode, 2 data mode with escape detection
  bool v_DsmRegistered;
} t_mis_PortCom;
inline constexpr u8 MIS_NB_PORTS = 6;
extern t_mis_PortCom a_PortComEnv[MIS_NB_PORTS];
extern u8 v_mis_ActiveMedium;
extern u8 v_mis_PlusState;
extern u8 vl_TraChangeUart;
// Messages from the PC that the test-tool object refused (normal start, bad header).
extern u32 v_mis_RefusedPcMessages;
// Messages for the switch that no row handles and that did not go to the PC.
extern u32 v_mis_DroppedMessages;
// Event bit the data manager sets in MIS's task when it has data or its flow changed.
inline constexpr u8 MIS_TASK = 8, MIS_DSM_EVENT_BIT = 4;
