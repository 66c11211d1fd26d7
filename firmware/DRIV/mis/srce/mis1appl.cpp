// Serial medium switch: requests of the applications.
#include <cstring>

#include "mispriv.h"

// The two status bytes are bit masks of outstanding answers: mis1_12 sets bit 0 in both, mis2_13
// and mis2_14 clear it when the driver confirms, and mis2_41 and mis2_40 clear bit 1. The process
// kept in v_mis_FreezeProcess gets its confirmation only once the whole byte is zero.
u8 v_mis_RemoteService, v_mis_FreezeStatus, v_mis_UnFreezeStatus, v_mis_FreezeProcess;
u32 v_mis_RemoteDeviceTimeout;
u32 v_mis_DroppedMessages;

namespace {
// The result points into the received message, nothing is copied. T must match the operation being
// handled, and a handler that keeps or forwards the message takes a link with RtkLinkMemory first.
template <typename T>
T* mis_Body(t_RtkObject* o) {
  return reinterpret_cast<T*>(o->u_ReceivedObj.p_Message);
}
u8 mis_Sender(t_RtkObject* o) { return Rtk_IdentityProcess(o->u_ReceivedObj.p_Message->s_Transmitter); }
// Both tests are needed: a port can be open and still have no driver process, the case mis1_3
// finds just after opening one. A process number of RTK_NB_PROCESS or more means no process.
bool mis_PortDriven(const t_mis_PortCom& e) {
  return e.v_ConnectionState == MIS_CONNECTION_OPEN && e.v_DriverProcess < RTK_NB_PROCESS;
}

// Short data a data application (the AT customisation process, the data service manager, the PPP
// server: the switch does not tell them of an overflow) gives while its port's driver is in
// overflow: kept, a few messages a port, and handed to the driver in order when the overflow ends,
// so that a result or a report written just after a long answer is not lost. More than that, and
// the data of the applications that are told of the overflow, is dropped (reported).
constexpr u8 k_HeldMax = 4;
// Slots below a_mis_HeldCount[p] each own one link on their message, and each must end in exactly
// one send or one release. Slots from the count up are stale and must not be read.
t_mis_Data* a_mis_Held[MIS_NB_PORTS][k_HeldMax];
u8 a_mis_HeldCount[MIS_NB_PORTS];

// The application's data to the port's driver (the message already linked for the send).
void mis_ToDriver(const t_mis_PortCom& e, t_mis_Data* r) {
  // Applications name a port by its index, drivers by the object type, so the field is rewritten
  // here; mis2_7 does the reverse on the way up. Once rewritten, the message can no longer be used
  // to look up the port.
  r->v_Port = e.v_ObjectType;
  if (e.v_AT_Mode == 1) r->v_ControlByte |= MIS_CTRL_RX_ALLOWED;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MIS_PROC), Rtk_Identity(e.v_DriverInstance, e.v_DriverProcess),
                          MOBI_DRV_DATA_REQ, &r->s_Header);
}
}  // namespace

// mis2_8 calls this when the driver's overflow ends. Walking from slot 0 up keeps the order in
// which the application wrote. A port that has lost its driver meanwhile has its messages released
// instead, so the links are given back either way before the count returns to 0.
void mis1_SendHeldData(u8 p) {
  if (p >= MIS_NB_PORTS) return;
  const t_mis_PortCom& e = a_PortComEnv[p];
  for (u8 i = 0; i < a_mis_HeldCount[p]; ++i) {
    if (mis_PortDriven(e))
      mis_ToDriver(e, a_mis_Held[p][i]);
    else
      RtkReleaseMemory(a_mis_Held[p][i]);
  }
  a_mis_HeldCount[p] = 0;
}
// For a link that has gone down, as in mis2_10: the data has no receiver left, so the links are
// released without a send.
void mis1_DropHeldData(u8 p) {
  if (p >= MIS_NB_PORTS) return;
  for (u8 i = 0; i < a_mis_HeldCount[p]; ++i) RtkReleaseMemory(a_mis_Held[p][i]);
  a_mis_HeldCount[p] = 0;
}
// Only the counts are reset and nothing is released, so this is for a caller whose held pointers
// are no longer valid. With live messages in the slots their links would be lost;
// mis1_DropHeldData is the one to use then.
void mis1_ForgetHeldData() {
  for (u8& n : a_mis_HeldCount) n = 0;
}

// Neither branch touches a port: a medium number up to MIS_DSL goes to the error handler, a higher
// one is answered with an error status that carries the refused number back.
t_RtkState mis1_0ApplActivateReq(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_ActivateReq>(o);
  if (r->v_SelectedMedium <= MIS_DSL) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48010001);
    return nullptr;
  }
  mis_SendStatus(mis_Sender(o), MOBI_MIS_ACTIVATE_ERR, 4, 15, r->v_SelectedMedium);
  return nullptr;
}

t_RtkState mis1_1ApplDesactivateReq(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_ActivateReq>(o);
  if (r->v_SelectedMedium <= MIS_DSL) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48010100);
    return nullptr;
  }
  mis_SendStatus(mis_Sender(o), MOBI_MIS_DESACTIVATE_ERR, 4, 15, r->v_SelectedMedium);
  return nullptr;
}

// Opens a port and asks its driver to connect; the outcome comes later, in mis2_0. Refusals carry
// the pair 4, 15 when the object cannot be connected this way or has no driver, and 0, 2 when it
// already has a port or no port is free.
t_RtkState mis1_3ApplConnectReq(t_RtkObject* o) {
  u8 v_Object = mis_Body<t_drv_Object>(o)->v_ObjectType;
  u8 v_From = mis_Sender(o);
  if (v_Object == DRV_OBJ_AT || v_Object == DRV_OBJ_DSL_DATA) {
    mis_SendConnectErr(v_From, v_Object, 4, 15);
    return nullptr;
  }
  if (v_Object == DRV_OBJ_TEST_TOOL) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48010301);
    return nullptr;
  }
  // The port table holds driver objects, so the application's object is translated before the
  // lookup. Searching with the untranslated one could miss a port that is already open.
  u8 v_Drv = mis3_3DriverObject(v_Object);
  if (mis3_1PortOfObject(v_Drv) < MIS_NB_PORTS) {
    mis_SendConnectErr(v_From, v_Object, 0, 2);
    return nullptr;
  }
  u8 p = mis3_2OpenPort(v_Drv);
  if (p >= MIS_NB_PORTS) {
    mis_SendConnectErr(v_From, v_Object, 0, 2);
    return nullptr;
  }
  // The port has just been taken by mis3_2OpenPort, so it is given back before the refusal;
  // otherwise the entry would stay occupied with no driver behind it.
  if (a_PortComEnv[p].v_DriverProcess >= RTK_NB_PROCESS) {
    mis3_0ClearPort(p);
    mis_SendConnectErr(v_From, v_Object, 4, 15);
    return nullptr;
  }
  // Moves single bits to the driver's positions: 1 becomes 8, 2 becomes 4, 8 becomes 32. A
  // v_mis_RemoteService of 11 (1 + 2 + 8) gives 8 + 4 + 32 = 44; its bit of value 4 is ignored.
  u8 v_Service = static_cast<u8>(((v_mis_RemoteService & 1) ? 8 : 0) | ((v_mis_RemoteService & 2) ? 4 : 0) |
                                 ((v_mis_RemoteService & 8) ? 32 : 0));
  mis_SendConnectReq(p, v_Service);
  return nullptr;
}

// Answers the connection that mis2_1 announced. Acceptance and refusal use the same driver
// message, with 0 here and 1 in mis1_5, and only the refusal frees the port.
t_RtkState mis1_4ApplConnectRsp(t_RtkObject* o) {
  u8 v_Object = mis3_3DriverObject(mis_Body<t_drv_Object>(o)->v_ObjectType);
  u8 p = mis3_1PortOfObject(v_Object);
  if (p >= MIS_NB_PORTS || !mis_PortDriven(a_PortComEnv[p])) {
    mis_SendConnectErr(mis_Sender(o), v_Object, 0, 3);
    return nullptr;
  }
  mis_SendStatus(a_PortComEnv[p].v_DriverProcess, MOBI_DRV_CONNECT_RSP, v_Object, 0, 0);
  return nullptr;
}

t_RtkState mis1_5ApplConnectRjt(t_RtkObject* o) {
  u8 v_Object = mis3_3DriverObject(mis_Body<t_drv_Object>(o)->v_ObjectType);
  u8 p = mis3_1PortOfObject(v_Object);
  if (p >= MIS_NB_PORTS || !mis_PortDriven(a_PortComEnv[p])) {
    mis_SendConnectErr(mis_Sender(o), v_Object, 0, 3);
    return nullptr;
  }
  mis_SendStatus(a_PortComEnv[p].v_DriverProcess, MOBI_DRV_CONNECT_RSP, v_Object, 1, 0);
  // Comes after the send, which still reads the driver process from the entry.
  mis3_0ClearPort(p);
  return nullptr;
}

t_RtkState mis1_6ApplDisconnectReq(t_RtkObject* o) {
  u8 p = mis_Body<t_drv_Object>(o)->v_ObjectType;  // the port
  // The timer is started and the confirmation sent before the port is checked, so the application
  // gets its answer even for a port that is out of range or already closed, and does not wait for
  // the driver.
  mis4_3MacroStartTimer(MIS_TIM_MEDIUM, v_mis_RemoteDeviceTimeout, 1);
  mis_SendObject(mis_Sender(o), MOBI_MIS_DISCONNECT_CNF, p);
  if (p < MIS_NB_PORTS && mis_PortDriven(a_PortComEnv[p])) {
    // Process and object type are read from the entry, so the port is cleared only after this
    // send.
    mis_SendObject(a_PortComEnv[p].v_DriverProcess, MOBI_DRV_DISCONNECT_REQ, a_PortComEnv[p].v_ObjectType);
    mis3_0ClearPort(p);
  }
  return nullptr;
}

// Application data down to the port's driver.
t_RtkState mis1_7ApplDataReq(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_Data>(o);
  u8 p = r->v_Port;
  if (p >= MIS_NB_PORTS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48010701);
    return nullptr;
  }
  t_mis_PortCom& e = a_PortComEnv[p];
  if (!mis_PortDriven(e)) {
    mis_Report(0x48010702);
    return nullptr;
  }
  if (e.v_Overflow) {
    // The applications told of the overflow hold their data themselves.
    const bool v_Told =
        e.v_AppliProcess != PROCESS_ATPCTM && e.v_AppliProcess != PROCESS_DSM && e.v_AppliProcess != PROCESS_PPPS;
    // With k_HeldMax at 4, the fifth message of one overflow is reported and dropped, while the
    // four already held stay in place.
    if (v_Told || a_mis_HeldCount[p] >= k_HeldMax) {
      mis_Report(0x48010704);
      return nullptr;
    }
    // The link keeps the message alive after this handler returns; mis1_SendHeldData or
    // mis1_DropHeldData uses it up later.
    RtkLinkMemory(r);
    a_mis_Held[p][a_mis_HeldCount[p]++] = r;
    return nullptr;
  }
  RtkLinkMemory(r);
  mis_ToDriver(e, r);
  return nullptr;
}

// Long data: one packet per turn, the request re-posted until all is sent.
t_RtkState mis1_8ApplDataReqToSend(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_DataToSendReq>(o);
  u8 p = r->v_Port;
  if (v_mis_MediumInit != 0) {
    mis_Report(0x48010800);
    return nullptr;
  }
  if (p >= MIS_NB_PORTS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48010701);
    return nullptr;
  }
  t_mis_PortCom& e = a_PortComEnv[p];
  // The application is the process that asked (or whose name a resumed send carries).
  u8 v_App = mis_Sender(o);
  // Nothing can be sent without a driver or a read function, yet the confirmation still goes out
  // so that the application does not wait for it.
  if (!mis_PortDriven(e) || r->p_ReadFunctionToCall == nullptr) {
    mis_SendObject(v_App, MOBI_MIS_DATA_TO_SEND_CNF, p);
    return nullptr;
  }
  // Length and function are stored before the overflow test because mis2_8 rebuilds the request
  // from these two fields when the overflow ends.
  e.v_RemainingLength = r->v_Length;
  e.ptr_Function = r->p_ReadFunctionToCall;
  if (e.v_Overflow) return nullptr;  // resumed at the overflow end
  // The smaller of what remains and the packet size, where a packet size of 0 means no limit. With
  // a packet size of 512 and a full producer, a length of 1200 goes out as 512, 512 and 176.
  u16 v_Ask = e.v_RemainingLength < e.v_PacketSize || e.v_PacketSize == 0 ? e.v_RemainingLength : e.v_PacketSize;
  if (v_Ask > 0) {
    // mis_DataMsgLength counts the header and mis_NewMsg takes the body length only, hence the
    // subtraction.
    auto* d =
        reinterpret_cast<t_mis_Data*>(mis_NewMsg(static_cast<u16>(mis_DataMsgLength(v_Ask) - sizeof(t_MsgHeader))));
    u8 v_Control = MIS_CTRL_DCD | MIS_CTRL_RX_ALLOWED;
    u16 v_Made = e.ptr_Function(v_Ask, &v_Control, d->v_DataStream);
    // The buffer was sized for v_Ask bytes, so a larger count is a blocking error. The message has
    // not been sent yet and is released here.
    if (v_Made > v_Ask) {
      RtkReleaseMemory(d);
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48010801);
      return nullptr;
    }
    d->v_Port = e.v_ObjectType;
    d->v_ControlByte = v_Control;
    d->v_Length = v_Made;
    mis_Send(e.v_DriverProcess, MOBI_DRV_DATA_REQ, &d->s_Header);
    e.v_RemainingLength = static_cast<u16>(e.v_RemainingLength - v_Made);
    // Without this, a producer returning 0 would have the same remainder re-posted for ever. The
    // empty packet has already gone to the driver by now.
    if (v_Made == 0) e.v_RemainingLength = 0;  // a producer with nothing more ends the send
  }
  if (e.v_RemainingLength > 0) {
    auto* m = reinterpret_cast<t_mis_DataToSendReq*>(mis_NewMsg(sizeof(t_mis_DataToSendReq) - sizeof(t_MsgHeader)));
    m->v_Port = p;
    m->v_Length = e.v_RemainingLength;
    m->p_ReadFunctionToCall = e.ptr_Function;
    // Posted in the application's name and not the switch's own, so that mis_Sender finds the
    // process to confirm to on the next turn.
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, v_App), Rtk_Identity(0, MIS_PROC), MOBI_MIS_DATA_TO_SEND_REQ, &m->s_Header);
  } else {
    e.ptr_Function = nullptr;
    mis_SendObject(v_App, MOBI_MIS_DATA_TO_SEND_CNF, p);
  }
  return nullptr;
}

t_RtkState mis1_9ApplStatusReq(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_Status>(o);
  u8 p = r->v_Port;
  if (p >= MIS_NB_PORTS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48010901);
    return nullptr;
  }
  // v_AT_Mode set here decides the path of the port's data: 1 is command mode, 0 passes through
  // the data manager's buffers, 2 goes to the PPP server. mis2_7 and mis1_10 both branch on it.
  t_mis_PortCom& e = a_PortComEnv[p];
  if (r->v_StatusSelect == MIS_STATUS_SELECT_MODE) {
    switch (r->v_StatusValue) {
      case MIS_MODE_PPP:
        e.v_AppliProcess = PROCESS_PPPS;
        e.v_AT_Mode = 2;
        mis4_3MacroStartTimer(MIS_TIM_DATA_GUARD, 1, 100);
        break;
      case MIS_MODE_CSD: {
        if (e.v_Protocol == MIS_DSL) v_mis_StateAutobaud = 2;
        const t_dsm_StatusParam on{0, 0, 0, 0};  // the PC's lines on as the link enters data mode
        dsm5_02WriteFlow(&on);
        e.v_AT_Mode = 0;
        e.v_AppliProcess = PROCESS_DSM;
        mis4_3MacroStartTimer(MIS_TIM_DATA_GUARD, 1, 100);
        // Registers once per stay in data mode: a repeated CSD request finds the flag set, and the
        // return to command mode clears it so that the next entry registers again.
        if (!e.v_DsmRegistered) {
          e.v_DsmRegistered = true;
          t_MsgHeader* m = mis_NewMsg(5);
          u8* b = reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader);
          const u16 v_Hundred = 100;
          std::memcpy(b, &v_Hundred, 2);
          b[2] = 0;
          b[3] = MIS_PROC;
          b[4] = 4;
          mis_Send(PROCESS_DSM, DSM_REGISTER_REQ, m);
        }
        break;
      }
      case MIS_MODE_COMMAND:
        if (e.v_Protocol == MIS_DSL) v_mis_StateAutobaud = 0;
        e.v_AT_Mode = 1;
        e.v_ConnectionState = MIS_CONNECTION_OPEN;
        e.v_DsmRegistered = false;
        // Starts from no process, so that only the two AT objects get an application back in
        // command mode.
        e.v_AppliProcess = MIS_NO_PROCESS;
        if (e.v_ObjectType == DRV_OBJ_AT || e.v_ObjectType == DRV_OBJ_AT_MEDIUM) e.v_AppliProcess = PROCESS_ATPCTM;
        break;
      default:
        break;
    }
    return nullptr;
  }
  // These two selections are passed on for the AT object whatever object the given port carries;
  // other selections are ignored without an answer.
  if (r->v_StatusSelect == 4 || r->v_StatusSelect == 5)
    mis_SendStatus(PROCESS_DSL, MOBI_DRV_CONFIG_REQ, DRV_OBJ_AT, r->v_StatusSelect, r->v_StatusValue);
  return nullptr;
}

// The data manager has data or its flow changed (task event bit 4).
t_RtkState mis1_10ApplDsmEvent(t_RtkObject* o) {
  // Serves the first open port in data mode. One event does two jobs: it passes a change of flow
  // on to the PC side, then moves at most one packet from the data manager to the driver.
  u16 v_Events = o->u_ReceivedObj.v_Events;
  u8 p = 0;
  while (p < MIS_NB_PORTS && !(a_PortComEnv[p].v_ConnectionState == MIS_CONNECTION_OPEN &&
                               a_PortComEnv[p].v_ObjectType != DRV_OBJ_FREE && a_PortComEnv[p].v_AT_Mode == 0))
    ++p;
  if (p >= MIS_NB_PORTS || !(v_Events & (1u << MIS_DSM_EVENT_BIT))) return nullptr;
  t_mis_PortCom& e = a_PortComEnv[p];
  // X = 1: the data path asks to hold the PC off (its uplink buffer passed the high watermark).
  const t_dsm_StatusParam* v_Flow = dsm5_01ReadFlow();
  const bool v_Hold = v_Flow != nullptr && v_Flow->v_X == 1;
  u8 v_Control = v_Hold ? MIS_CTRL_DCD : MIS_CTRL_DCD | MIS_CTRL_RX_ALLOWED;
  u8 v_Cts = v_Hold ? 0 : 1;
  // Acts on changes only: v_mis_LastCts remembers the last state signalled, so repeated events
  // with the same flow do not start or end the overflow again.
  if (v_Cts != v_mis_LastCts) {
    if (v_Cts == 0)
      mis4_9MacroOverflowStart(p);
    else
      mis4_10MacroOverflowEnd(p);
    v_mis_LastCts = v_Cts;
  }
  // Tested before the read, so that during an overflow the data stays in the data manager instead
  // of being taken out with nowhere to go.
  if (e.v_Overflow || e.v_DriverProcess >= RTK_NB_PROCESS) return nullptr;
  u16 v_Size = e.v_PacketSize ? e.v_PacketSize : MIS_PACKET_SIZE_AT;
  auto* d =
      reinterpret_cast<t_mis_Data*>(mis_NewMsg(static_cast<u16>(mis_DataMsgLength(v_Size) - sizeof(t_MsgHeader))));
  u16 n = dsm3_01ReadData(d->v_DataStream, v_Size, 1);
  if (n == 0 || n > v_Size) {
    RtkReleaseMemory(d);
    return nullptr;
  }
  d->v_Port = e.v_ObjectType;
  d->v_ControlByte = v_Control;
  d->v_Length = n;
  mis_Send(e.v_DriverProcess, MOBI_DRV_DATA_REQ, &d->s_Header);
  return nullptr;
}

// Messages no row handles: in the test-tool starts they go to the PC through
// the test-tool port (header in wire order, big-endian); in a normal start
// they are not echoed to the PC. A dropped one is only counted: a report would
// come back here as the error handler's copy for the test tool, for ever.
t_RtkState mis1_11ApplAllOthersMessages(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  u8 p = mis3_1PortOfObject(DRV_OBJ_TEST_TOOL);
  if (!mis_TestToolStart() || p >= MIS_NB_PORTS || !mis_PortDriven(a_PortComEnv[p]) || a_PortComEnv[p].v_Overflow) {
    ++v_mis_DroppedMessages;
    return nullptr;
  }
  // The length counts the header. Raising it to at least the header size keeps the subtraction in
  // the copy below from going under zero, and the cap cuts a 2000-byte message to 1019.
  u16 v_Len = m->v_Length < sizeof(t_MsgHeader) ? sizeof(t_MsgHeader) : m->v_Length;
  if (v_Len > 1019) v_Len = 1019;
  auto* d = reinterpret_cast<t_mis_Data*>(mis_NewMsg(static_cast<u16>(mis_DataMsgLength(v_Len) - sizeof(t_MsgHeader))));
  d->v_Port = DRV_OBJ_TEST_TOOL;
  d->v_Length = v_Len;
  u8* w = d->v_DataStream;
  auto put16 = [&w](u16 v) {
    *w++ = static_cast<u8>(v >> 8);
    *w++ = static_cast<u8>(v);
  };
  // The four fields take the place of the header, high byte first: a length of 300 goes out as 01
  // 2C. The capped length is written, so it matches the bytes that follow.
  put16(v_Len);
  put16(Rtk_IdentityProcess(m->s_Transmitter));
  put16(m->s_Receiver);
  put16(m->v_OperationType);
  std::memcpy(w, reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), v_Len - sizeof(t_MsgHeader));
  mis_Send(a_PortComEnv[p].v_DriverProcess, MOBI_DRV_DATA_REQ, &d->s_Header);
  return nullptr;
}

t_RtkState mis1_12ApplFreezeReq(t_RtkObject* o) {
  v_mis_FreezeStatus = v_mis_UnFreezeStatus = 1;
  v_mis_FreezeProcess = mis_Sender(o);
  mis_SendHeader(PROCESS_SL3, MOBI_DRV_FREEZE_REQ);
  return nullptr;
}

t_RtkState mis1_13ApplUnfreezeReq(t_RtkObject*) {
  // Bit 0 stays set from the freeze request until the driver confirms the unfreeze, so a request
  // with no freeze before it sends nothing.
  if (v_mis_UnFreezeStatus & 1) mis_SendHeader(PROCESS_SL3, MOBI_DRV_UNFREEZE_REQ);
  return nullptr;
}

t_RtkState mis1_14ApplConfigReq(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_Status>(o);
  // Only ports driven by PROCESS_SL3 can be configured here. The range test comes first because
  // the later ones index the table with the port.
  if (r->v_Port >= MIS_NB_PORTS || !mis_PortDriven(a_PortComEnv[r->v_Port]) ||
      a_PortComEnv[r->v_Port].v_DriverProcess != PROCESS_SL3) {
    mis_Report(0x48011400);
    return nullptr;
  }
  mis_SendStatus(PROCESS_SL3, MOBI_DRV_CONFIG_REQ, a_PortComEnv[r->v_Port].v_ObjectType, r->v_StatusSelect,
                 r->v_StatusValue);
  return nullptr;
}

t_RtkState mis1_15ApplSwitchUartReq(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_SwitchUartReq>(o);
  u8 v_From = mis_Sender(o);
  // Only the trace and test-tool objects may change UART. A wrong object or UART gets 4, 15, while
  // a valid object without an open port gets 0, 3.
  if ((r->v_ObjectType != DRV_OBJ_TRACE && r->v_ObjectType != DRV_OBJ_TEST_TOOL) || r->v_UartId > MIS_UART1) {
    mis_SendStatus(v_From, MOBI_MIS_SWITCH_UART_ERR, 4, 15, 0);
    return nullptr;
  }
  u8 p = mis3_1PortOfObject(r->v_ObjectType);
  if (p >= MIS_NB_PORTS) {
    mis_SendStatus(v_From, MOBI_MIS_SWITCH_UART_ERR, 0, 3, 0);
    return nullptr;
  }
  mis3_11SwitchUart(p, r->v_UartId);
  mis_SendObject(v_From, MOBI_MIS_SWITCH_UART_CNF, p);
  return nullptr;
}

t_RtkState mis1_30ApplChangeSecurityModeReq(t_RtkObject* o) {
  const u8* b = reinterpret_cast<const u8*>(o->u_ReceivedObj.p_Message) + sizeof(t_MsgHeader);
  if (b[1] >= 2) mis_SendStatus(mis_Sender(o), MOBI_MIS_CHANGE_SECURITY_MODE_ERR, 4, 15, 0);
  return nullptr;
}

t_RtkState mis1_32ApplGetCurrentMediumReq(t_RtkObject* o) {
  bool v_Connected = false;
  for (const auto& e : a_PortComEnv)
    if (e.v_ConnectionState == MIS_CONNECTION_OPEN && e.v_Protocol == v_mis_ActiveMedium &&
        v_mis_ActiveMedium != MIS_NO_PROTOCOL)
      v_Connected = true;
  t_MsgHeader* m = mis_NewMsg(2);
  u8* b = reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader);
  b[0] = v_mis_ActiveMedium;
  b[1] = v_Connected ? 1 : 0;
  mis_Send(mis_Sender(o), MOBI_MIS_GET_CURRENT_MEDIUM_CNF, m);
  return nullptr;
}

// Returns the lowest open port of the process, or MIS_NO_PORT, so a process serving several ports
// is found on the first one only.
u8 mis1_40PortOfApplication(u8 vp_Process) {
  for (u8 p = 0; p < MIS_NB_PORTS; ++p) {
    const t_mis_PortCom& e = a_PortComEnv[p];
    if (e.v_ConnectionState == MIS_CONNECTION_OPEN && e.v_AppliProcess == vp_Process) return p;
  }
  return MIS_NO_PORT;
}
