// Serial medium switch: the port table, the binding rules and message helpers.
#include <cstring>

#include "mispriv.h"

t_mis_PortCom a_PortComEnv[MIS_NB_PORTS];
u8 v_mis_ActiveMedium = MIS_NO_PROTOCOL;

namespace {

struct t_mis_ConvRow {
  u8 v_Medium, v_AppObject, v_DrvObject;
};
constexpr t_mis_ConvRow a_mis_ObjectConvList[] = {{MIS_DSL, 9, 7}, {MIS_DSL, 8, 1}, {MIS_NO_PROTOCOL, 0, 0}};

u8 mis_DriverOf(u8 vp_Protocol) {
  if (vp_Protocol == MIS_SL3) return PROCESS_SL3;
  return vp_Protocol == MIS_DSL ? static_cast<u8>(PROCESS_DSL) : MIS_NO_DRIVER;
}

}  // namespace

void mis3_0ClearPort(u8 p) {
  mis1_DropHeldData(p);
  t_mis_PortCom& e = a_PortComEnv[p];
  e = t_mis_PortCom{};
  e.v_ObjectType = DRV_OBJ_FREE;
  e.v_ConnectionState = MIS_CONNECTION_CLOSE;
  e.v_Protocol = MIS_NO_PROTOCOL;
  e.v_Uart = MIS_NO_UART;
  e.v_AppliProcess = MIS_NO_PROCESS;
  e.v_DriverProcess = MIS_NO_PROCESS;
  e.v_AT_Mode = 1;
}

u8 mis3_1PortOfObject(u8 vp_Object) {
  for (u8 p = 0; p < MIS_NB_PORTS; ++p)
    if (a_PortComEnv[p].v_ObjectType == vp_Object) return p;
  return MIS_NB_PORTS;
}

// Binding rules: protocol, UART and application process of an object type.
u8 mis3_2OpenPort(u8 vp_Object) {
  u8 p = mis3_1PortOfObject(DRV_OBJ_FREE);
  if (p == MIS_NB_PORTS) {
    // Every entry in use: the object gets no port (reported, not blocking).
    mis_Report(0x48030200 | vp_Object);
    return MIS_NB_PORTS;
  }
  t_mis_PortCom& e = a_PortComEnv[p];
  mis3_0ClearPort(p);
  e.v_ObjectType = vp_Object;
  e.v_ConnectionState = MIS_CONNECTION_OPEN;
  switch (vp_Object) {
    case 0:
      e.v_Protocol = MIS_SL3, e.v_Uart = MIS_UART1;
      break;
    case 1:
      e.v_Protocol = MIS_DSL, e.v_Uart = MIS_UART0, e.v_AppliProcess = PROCESS_ATPCTM;
      break;
    case 4:
      e.v_Protocol = MIS_SL3, e.v_Uart = MIS_UART0, e.v_AppliProcess = PROCESS_TD_SC;
      break;
    case 6:
      e.v_Protocol = MIS_SL3, e.v_Uart = MIS_UART0, e.v_AppliProcess = PROCESS_TAT;
      break;
    case 7:
      e.v_Protocol = MIS_DSL, e.v_Uart = MIS_UART0;
      break;
    case 8:
    case 9:
      e.v_Protocol = v_mis_ActiveMedium;
      e.v_Uart = v_mis_ActiveMedium <= MIS_DSL ? MIS_UART0 : MIS_NO_UART;
      if (vp_Object == 8) e.v_AppliProcess = PROCESS_ATPCTM;
      break;
    default:
      break;
  }
  e.v_DriverProcess = mis_DriverOf(e.v_Protocol);
  return p;
}

u8 mis3_3DriverObject(u8 vp_Object) {
  for (const auto& r : a_mis_ObjectConvList)
    if (r.v_Medium == v_mis_ActiveMedium && r.v_AppObject == vp_Object) return r.v_DrvObject;
  return vp_Object;
}

u8 mis3_4ApplicationObject(u8 vp_Object) {
  for (const auto& r : a_mis_ObjectConvList)
    if (r.v_Medium == v_mis_ActiveMedium && r.v_DrvObject == vp_Object) return r.v_AppObject;
  return vp_Object;
}

// Moves a port to another UART. Only SL3 can carry the port there if it stays
// on UART0; a port moved away from UART0 leaves SL3 (which closes its queue)
// and the table says so: no driver and closed, so no message is forwarded to
// a queue that no longer exists.
bool mis3_11SwitchUart(u8 vp_Port, u8 vp_Uart) {
  if (vp_Port >= MIS_NB_PORTS || vp_Uart > MIS_UART1) return false;
  t_mis_PortCom& e = a_PortComEnv[vp_Port];
  if (e.v_Uart == vp_Uart) return false;
  if (e.v_DriverProcess != MIS_NO_DRIVER && e.v_DriverProcess != MIS_NO_PROCESS &&
      e.v_ConnectionState == MIS_CONNECTION_OPEN)
    mis_SendObject(e.v_DriverProcess, MOBI_DRV_DISCONNECT_REQ, e.v_ObjectType);
  e.v_Uart = vp_Uart;
  e.v_DriverProcess = MIS_NO_DRIVER;
  e.v_Protocol = MIS_NO_PROTOCOL;
  e.v_ConnectionState = MIS_CONNECTION_CLOSE;
  e.v_Overflow = false;
  mis1_DropHeldData(vp_Port);
  return true;
}

// ---- messages ----
t_MsgHeader* mis_NewMsg(u16 vp_Body) {
  u16 v_Len = static_cast<u16>(sizeof(t_MsgHeader) + vp_Body);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(v_Len));
  std::memset(m, 0, v_Len);
  m->v_Length = v_Len;
  return m;
}

void mis_Send(u8 vp_To, u16 vp_Op, t_MsgHeader* m) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MIS_PROC), Rtk_Identity(0, vp_To), vp_Op, m);
}

void mis_SendHeader(u8 vp_To, u16 vp_Op) { mis_Send(vp_To, vp_Op, mis_NewMsg(0)); }

void mis_SendStatus(u8 vp_To, u16 vp_Op, u8 vp_Port, u8 vp_Select, u32 vp_Value) {
  auto* m = reinterpret_cast<t_mis_Status*>(mis_NewMsg(sizeof(t_mis_Status) - sizeof(t_MsgHeader)));
  m->v_Port = vp_Port;
  m->v_StatusSelect = vp_Select;
  m->v_StatusValue = vp_Value;
  mis_Send(vp_To, vp_Op, &m->s_Header);
}

void mis_SendObject(u8 vp_To, u16 vp_Op, u8 vp_Object) {
  auto* m = reinterpret_cast<t_drv_Object*>(mis_NewMsg(sizeof(t_drv_Object) - sizeof(t_MsgHeader)));
  m->v_ObjectType = vp_Object;
  mis_Send(vp_To, vp_Op, &m->s_Header);
}

void mis_SendConnectReq(u8 vp_Port, u8 vp_ServiceType) {
  const t_mis_PortCom& e = a_PortComEnv[vp_Port];
  auto* m = reinterpret_cast<t_drv_ConnectReq*>(mis_NewMsg(sizeof(t_drv_ConnectReq) - sizeof(t_MsgHeader)));
  m->v_ObjectType = e.v_ObjectType;
  m->v_UartId = e.v_Uart;
  m->v_ServiceType = vp_ServiceType;
  mis_Send(e.v_DriverProcess, MOBI_DRV_CONNECT_REQ, &m->s_Header);
}

void mis_SendConnectInd(u8 vp_To, u16 vp_Op, u8 vp_Port, u8 vp_Object, u16 vp_PacketSize) {
  if (vp_To >= RTK_NB_PROCESS) return;
  auto* m = reinterpret_cast<t_mis_ConnectInd*>(mis_NewMsg(sizeof(t_mis_ConnectInd) - sizeof(t_MsgHeader)));
  m->v_Port = vp_Port;
  m->v_ObjectType = vp_Object;
  m->v_PacketSize = vp_PacketSize;
  mis_Send(vp_To, vp_Op, &m->s_Header);
}

void mis_SendDeviceConnected() {
  auto* m =
      reinterpret_cast<t_mis_DeviceConnectedInd*>(mis_NewMsg(sizeof(t_mis_DeviceConnectedInd) - sizeof(t_MsgHeader)));
  m->v_SelectedMedium = v_mis_ActiveMedium;
  m->v_RemoteService = v_mis_RemoteService;
  mis_Send(PROCESS_MMI, MOBI_MIS_DEVICE_CONNECTED_IND, &m->s_Header);
}

void mis_SendConnectErr(u8 vp_To, u8 vp_Object, u8 vp_Select, u8 vp_Value) {
  if (vp_To >= RTK_NB_PROCESS) return;
  auto* m = reinterpret_cast<t_mis_ConnectErr*>(mis_NewMsg(sizeof(t_mis_ConnectErr) - sizeof(t_MsgHeader)));
  m->v_ObjectType = vp_Object;
  m->v_CauseSelect = vp_Select;
  m->v_CauseValue = vp_Value;
  mis_Send(vp_To, MOBI_MIS_CONNECT_ERR, &m->s_Header);
}

void mis_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

bool mis_TestToolStart() { return v_din_KernelStartMode == DIN_KERNEL_START_TEST; }
