// Serial medium switch: indications and confirmations of the link drivers.
#include <cstring>

#include <initializer_list>

#include "mispriv.h"

// One-time flag: 1 until the first DTR on has moved the trace and test-tool ports, then 0 for good
// in this code.
u8 vl_TraChangeUart = 1;
// Last flow state given to the PC side, 1 for allowed and 0 for held off. Starting at 1 makes the
// first hold seen by mis1_10 count as a change.
u8 v_mis_LastCts = 1;
u32 v_mis_RefusedPcMessages;

namespace {
template <typename T>
T* mis_Body(t_RtkObject* o) {
  return reinterpret_cast<T*>(o->u_ReceivedObj.p_Message);
}

// A kernel message from the PC on the test-tool port: the header in wire
// order (big-endian) and the body as it lies in memory. Delivered in the
// test-tool starts; in a normal start only to the test tool itself. Anything
// else is refused with a non-blocking error.
void mis2_20DeliverPcMessage(const u8* d, u16 n) {
  u32 v_Refusal = 0;
  u16 v_Len = 0, v_Tx = 0, v_Rx = 0, v_Op = 0;
  // The size is checked before any header byte is read. The checks form a chain, so the first one
  // that fails sets the code reported.
  if (n < sizeof(t_MsgHeader)) {
    v_Refusal = 0x48020710;
  } else {
    v_Len = static_cast<u16>(d[0] << 8 | d[1]);
    v_Tx = static_cast<u16>(d[2] << 8 | d[3]);
    v_Rx = static_cast<u16>(d[4] << 8 | d[5]);
    v_Op = static_cast<u16>(d[6] << 8 | d[7]);
    // The length written in the header must equal the bytes received: 01 2C is 300 and is accepted
    // only when n is 300. A cut or joined message is refused here.
    if (v_Len != n)
      v_Refusal = 0x48020711;
    else if (Rtk_IdentityInstance(v_Rx) != 0 || Rtk_IdentityProcess(v_Rx) >= RTK_NB_PROCESS)
      v_Refusal = 0x48020712;
    else if (!mis_TestToolStart() && Rtk_IdentityProcess(v_Rx) != PROCESS_TAT)
      v_Refusal = 0x48020713;
  }
  if (v_Refusal) {
    ++v_mis_RefusedPcMessages;
    mis_Report(v_Refusal);
    return;
  }
  t_MsgHeader* m = mis_NewMsg(static_cast<u16>(n - sizeof(t_MsgHeader)));
  std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), d + sizeof(t_MsgHeader), n - sizeof(t_MsgHeader));
  // The raw header bytes are not copied: the fields are set one by one from the decoded values,
  // which gives them the processor's byte order. The transmitter keeps its process number only.
  m->v_Length = n;
  m->s_Transmitter = static_cast<t_ProcessIdentity>(Rtk_IdentityProcess(v_Tx));
  m->s_Receiver = v_Rx;
  m->v_OperationType = v_Op;
  Rtk05_10SendFilledMsgToProcess(m);
}

}  // namespace

// Routes data from a driver by protocol and mode: test-tool messages are unpacked, data-mode bytes
// go into the data manager's uplink buffer, and the rest is forwarded to the port's application
// without a copy.
t_RtkState mis2_7DrivDrvDataInd(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_Data>(o);
  // The inner length comes from the sender and must fit the real message, since the code below
  // reads that many bytes of the stream.
  if (mis_DataMsgLength(r->v_Length) > r->s_Header.v_Length) {
    mis_Report(0x48020701);
    return nullptr;
  }
  u8 p = mis3_1PortOfObject(r->v_Port);
  if (p >= MIS_NB_PORTS || a_PortComEnv[p].v_ConnectionState != MIS_CONNECTION_OPEN) {
    mis_Report(0x48020702);
    return nullptr;
  }
  t_mis_PortCom& e = a_PortComEnv[p];
  if (e.v_Protocol == MIS_SL3) {
    if (e.v_ObjectType == DRV_OBJ_TEST_TOOL) {
      mis2_20DeliverPcMessage(r->v_DataStream, r->v_Length);
      return nullptr;
    }
    if (e.v_AppliProcess >= RTK_NB_PROCESS) return nullptr;
    // The link lets the same message travel on after this handler returns. Its port field, an
    // object type until now, becomes the port index the application expects.
    RtkLinkMemory(r);
    r->v_Port = p;
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, MIS_PROC), Rtk_Identity(e.v_AppliInstance, e.v_AppliProcess),
                            MOBI_MIS_DATA_IND, &r->s_Header);
    return nullptr;
  }
  // DSL: command mode forwards; the data modes look for the escape first.
  if (e.v_AT_Mode != 1) mis4_2MacroEscDetect(r->v_DataStream, r->v_Length);
  if (e.v_AT_Mode == 0) {
    // The PC is held off at the high watermark; what still finds no room is counted, never written.
    const u16 n = dsm3_02WriteData(r->v_DataStream, r->v_Length, DSM_BUFFER_TYPE_UP);
    // The buffer may take less than offered: of 200 bytes with room for 150, the last 50 are added
    // to the counter and are not tried again.
    v_mis_DsmDropped += static_cast<u32>(r->v_Length - n);
    return nullptr;
  }
  if (e.v_AppliProcess >= RTK_NB_PROCESS) return nullptr;
  RtkLinkMemory(r);
  r->v_Port = p;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MIS_PROC), Rtk_Identity(e.v_AppliInstance, e.v_AppliProcess),
                          MOBI_MIS_DATA_IND, &r->s_Header);
  return nullptr;
}

t_RtkState mis2_8DrivDrvStatusInd(t_RtkObject* o) {
  auto* r = mis_Body<t_mis_Status>(o);
  // Handled before the port lookup, so it reaches PROCESS_MMI even when no port is open, with the
  // driver's own port value unchanged.
  if (r->v_StatusSelect == 7) {
    mis_SendStatus(PROCESS_MMI, MOBI_MIS_STATUS_IND, r->v_Port, 7, r->v_StatusValue);
    return nullptr;
  }
  u8 p = mis3_1PortOfObject(r->v_Port);
  if (p >= MIS_NB_PORTS) return nullptr;
  t_mis_PortCom& e = a_PortComEnv[p];
  // These three are not told of an overflow. The switch holds their short data and resumes their
  // long send itself; any other application gets the start and the end as status messages and has
  // to pause by itself.
  const bool v_DataApp =
      e.v_AppliProcess == PROCESS_ATPCTM || e.v_AppliProcess == PROCESS_DSM || e.v_AppliProcess == PROCESS_PPPS;
  if (r->v_StatusValue == MIS_OVERFLOW_START) {
    e.v_Overflow = true;
    if (!v_DataApp && e.v_AppliProcess < RTK_NB_PROCESS)
      mis_SendStatus(e.v_AppliProcess, MOBI_MIS_STATUS_IND, p, 0, MIS_OVERFLOW_START);
  } else if (r->v_StatusValue == MIS_OVERFLOW_END) {
    e.v_Overflow = false;
    // Held short data goes out before the long send is re-posted, so it reaches the driver ahead
    // of the remaining packets.
    mis1_SendHeldData(p);
    if (v_DataApp) {
      // Both fields are left by mis1_8 when a send is interrupted. The request is rebuilt in the
      // application's name, so the final confirmation still goes to that process.
      if (e.v_RemainingLength > 0 && e.ptr_Function) {
        auto* m = reinterpret_cast<t_mis_DataToSendReq*>(mis_NewMsg(sizeof(t_mis_DataToSendReq) - sizeof(t_MsgHeader)));
        m->v_Port = p;
        m->v_Length = e.v_RemainingLength;
        m->p_ReadFunctionToCall = e.ptr_Function;
        Rtk05_2SendMsgToProcess(Rtk_Identity(0, e.v_AppliProcess), Rtk_Identity(0, MIS_PROC), MOBI_MIS_DATA_TO_SEND_REQ,
                                &m->s_Header);
      }
    } else if (e.v_AppliProcess < RTK_NB_PROCESS) {
      mis_SendStatus(e.v_AppliProcess, MOBI_MIS_STATUS_IND, p, 0, MIS_OVERFLOW_END);
    }
  }
  return nullptr;
}

// DTR on: the medium becomes DSL, the AT port opens; the first time the trace
// and test-tool ports leave UART0 for UART1.
t_RtkState mis2_9DrivDrvDtrOn(t_RtkObject*) {
  // A second DTR on, or one that arrives while another medium is active, changes nothing.
  if (v_mis_ActiveMedium != MIS_NO_PROTOCOL) return nullptr;
  v_mis_ActiveMedium = MIS_DSL;
  if (vl_TraChangeUart == 1) {
    for (u8 v_Object : {DRV_OBJ_TRACE, DRV_OBJ_TEST_TOOL}) {
      u8 q = mis3_1PortOfObject(v_Object);
      if (q < MIS_NB_PORTS) mis3_11SwitchUart(q, MIS_UART1);
    }
    v_din_TraceOnUart0 = 0;
    vl_TraChangeUart = 0;
  }
  u8 p = mis3_1PortOfObject(DRV_OBJ_AT);
  if (p >= MIS_NB_PORTS) p = mis3_2OpenPort(DRV_OBJ_AT);
  if (p >= MIS_NB_PORTS) {
    // Puts the medium back to none so that a later DTR on can try again; left at MIS_DSL, it would
    // be ignored by the first test.
    v_mis_ActiveMedium = MIS_NO_PROTOCOL;
    return nullptr;
  }
  t_mis_PortCom& e = a_PortComEnv[p];
  e.v_PacketSize = MIS_PACKET_SIZE_AT;
  e.v_AT_Mode = 1;
  // The application is told before the driver has confirmed, which is why mis2_0 sends no connect
  // confirmation for the AT object.
  mis_SendConnectInd(e.v_AppliProcess, MOBI_MIS_CONNECT_IND, p, DRV_OBJ_AT_MEDIUM, MIS_PACKET_SIZE_AT);
  mis_SendDeviceConnected();
  mis_SendConnectReq(p, 0);
  return nullptr;
}

t_RtkState mis2_10DrivDrvDtrOff(t_RtkObject*) {
  if (v_mis_ActiveMedium != MIS_DSL && v_mis_ActiveMedium != MIS_NO_PROTOCOL) return nullptr;
  u8 p = mis3_1PortOfObject(DRV_OBJ_AT);
  if (p < MIS_NB_PORTS) {
    t_mis_PortCom& e = a_PortComEnv[p];
    e.v_Overflow = false;
    mis1_DropHeldData(p);
    // In data or PPP mode the port belongs to another process. Setting it back first makes the
    // disconnection reach the AT process in each mode.
    e.v_AppliProcess = PROCESS_ATPCTM;
    mis_SendObject(e.v_AppliProcess, MOBI_MIS_DISCONNECT_IND, p);
    mis_SendObject(PROCESS_DSL, MOBI_DRV_DISCONNECT_REQ, e.v_ObjectType);
    mis4_4MacroStopTimer(MIS_TIM_DATA_GUARD);
    mis3_0ClearPort(p);
  }
  v_mis_ActiveMedium = MIS_NO_PROTOCOL;
  v_mis_PlusState = 0;
  return nullptr;
}

// The port may be registered under either AT object, so the second is tried when the first is
// absent. The status always goes to PROCESS_ATPCTM, whichever application has the port now.
t_RtkState mis2_11DrivDrvDtrEsc(t_RtkObject*) {
  u8 p = mis3_1PortOfObject(DRV_OBJ_AT);
  if (p >= MIS_NB_PORTS) p = mis3_1PortOfObject(DRV_OBJ_AT_MEDIUM);
  if (p >= MIS_NB_PORTS) return nullptr;
  mis_SendStatus(PROCESS_ATPCTM, MOBI_MIS_STATUS_IND, p, 1, MIS_ESC_DTR);
  return nullptr;
}

// Ends what mis1_3 or mis2_9 began. On failure the application gets the error under its own object
// name and the port is freed; on success the follow-up depends on the object.
t_RtkState mis2_0DrivDrvConnectCnf(t_RtkObject* o) {
  auto* r = mis_Body<t_drv_ConnectCnf>(o);
  u8 p = mis3_1PortOfObject(r->v_ObjectType);
  if (p >= MIS_NB_PORTS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48020001);
    return nullptr;
  }
  t_mis_PortCom& e = a_PortComEnv[p];
  if (e.v_ConnectionState != MIS_CONNECTION_OPEN) {
    mis_Report(0x48020002);
    return nullptr;
  }
  u8 v_Object = r->v_ObjectType;
  if (r->v_ConnectStatus != 0) {
    mis_SendConnectErr(e.v_AppliProcess, mis3_4ApplicationObject(v_Object), 0, 8);
    mis3_0ClearPort(p);
    return nullptr;
  }
  if (v_Object == DRV_OBJ_AT) {
    e.v_PacketSize = MIS_PACKET_SIZE_AT;
    // mis1_8 refuses long data as long as this is not 0.
    v_mis_MediumInit = 0;
  } else if (v_Object == DRV_OBJ_TRACE && v_mis_ActiveMedium != MIS_NO_PROTOCOL) {
    // With a medium already active, the test-tool port is moved to UART1 as well, as the first DTR
    // on does.
    u8 q = mis3_1PortOfObject(DRV_OBJ_TEST_TOOL);
    if (q < MIS_NB_PORTS) mis3_11SwitchUart(q, MIS_UART1);
  } else if (v_Object == DRV_OBJ_TEST_TOOL && v_mis_ActiveMedium != MIS_NO_PROTOCOL) {
    mis_SendStatus(v_mis_ActiveMedium == MIS_SL3 ? PROCESS_SL3 : PROCESS_DSL, MOBI_DRV_INIT_REQ, v_mis_ActiveMedium, 0,
                   0);
    mis4_3MacroStartTimer(MIS_TIM_MEDIUM, v_mis_RemoteDeviceTimeout, 1);
  } else if (v_Object == DRV_OBJ_AT_MEDIUM || v_Object == DRV_OBJ_DATA_MEDIUM) {
    // For the medium objects the packet size is the one the driver reports, and it is the limit
    // mis1_8 uses to cut long data.
    e.v_PacketSize = r->v_LapPacketSize;
    mis4_4MacroStopTimer(MIS_TIM_MEDIUM);
  }
  if (v_Object != DRV_OBJ_AT && v_Object != DRV_OBJ_TEST_TOOL) {
    mis_SendConnectInd(e.v_AppliProcess, MOBI_MIS_CONNECT_CNF, p, mis3_4ApplicationObject(v_Object), e.v_PacketSize);
    if (v_Object != DRV_OBJ_TRACE) mis_SendDeviceConnected();
  }
  return nullptr;
}

// A connection opened from the far side. The application is told and answers through mis1_4 or
// mis1_5. An object that already has a port is refused at once with status 1, and the existing
// port is left as it was.
t_RtkState mis2_1DrivDrvConnectInd(t_RtkObject* o) {
  auto* r = mis_Body<t_drv_ConnectCnf>(o);
  u8 v_Object = r->v_ObjectType;
  u8 p = mis3_1PortOfObject(v_Object);
  if (p < MIS_NB_PORTS) {
    mis_SendStatus(Rtk_IdentityProcess(r->s_Header.s_Transmitter), MOBI_DRV_CONNECT_RSP, v_Object, 1, 0);
    return nullptr;
  }
  p = mis3_2OpenPort(v_Object);
  if (p >= MIS_NB_PORTS) return nullptr;
  if (v_Object == DRV_OBJ_AT_MEDIUM || v_Object == DRV_OBJ_DATA_MEDIUM)
    a_PortComEnv[p].v_PacketSize = r->v_LapPacketSize;
  mis4_4MacroStopTimer(MIS_TIM_MEDIUM);
  mis_SendConnectInd(a_PortComEnv[p].v_AppliProcess, MOBI_MIS_CONNECT_IND, p, mis3_4ApplicationObject(v_Object),
                     a_PortComEnv[p].v_PacketSize);
  mis_SendDeviceConnected();
  return nullptr;
}

t_RtkState mis2_2DrivDrvDisconnectInd(t_RtkObject* o) {
  u8 v_Object = mis_Body<t_drv_Object>(o)->v_ObjectType;
  mis4_3MacroStartTimer(MIS_TIM_MEDIUM, v_mis_RemoteDeviceTimeout, 1);
  u8 p = mis3_1PortOfObject(v_Object);
  if (p < MIS_NB_PORTS && a_PortComEnv[p].v_ConnectionState == MIS_CONNECTION_OPEN) {
    // The application is read from the entry and told before the port is cleared. The timer above
    // is started even when no port was open.
    if (a_PortComEnv[p].v_AppliProcess < RTK_NB_PROCESS)
      mis_SendObject(a_PortComEnv[p].v_AppliProcess, MOBI_MIS_DISCONNECT_IND, p);
    mis3_0ClearPort(p);
  }
  return nullptr;
}

t_RtkState mis2_12Empty(t_RtkObject*) { return nullptr; }

// Forwards the received message itself under the switch's own operation code. Whatever is not the
// driver's confirmation becomes the error.
t_RtkState mis2_15RelaySecurityMode(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  u16 v_Op = m->v_OperationType == MOBI_DRV_CHANGE_SECURITY_MODE_CNF ? MOBI_MIS_CHANGE_SECURITY_MODE_CNF
                                                                     : MOBI_MIS_CHANGE_SECURITY_MODE_ERR;
  RtkLinkMemory(m);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MIS_PROC), Rtk_Identity(0, PROCESS_MMI), v_Op, m);
  return nullptr;
}

// ---- freeze ----
t_RtkState mis2_13DrivDrvFreezeCnf(t_RtkObject*) {
  v_mis_FreezeStatus &= static_cast<u8>(~1);
  // Confirms only when no bit is left: a status of 1 drops to 0 and is confirmed, a status of 3
  // drops to 2 and is not.
  if (v_mis_FreezeStatus == 0) mis_SendHeader(v_mis_FreezeProcess, MOBI_MIS_FREEZE_CNF);
  return nullptr;
}

t_RtkState mis2_14DrivDrvUnfreezeCnf(t_RtkObject*) {
  v_mis_UnFreezeStatus &= static_cast<u8>(~1);
  if (v_mis_UnFreezeStatus == 0) {
    mis_SendHeader(v_mis_FreezeProcess, MOBI_MIS_UNFREEZE_CNF);
    // The one handler here that returns a state: with the last unfreeze answer in, the switch goes
    // back to s_mis_Init.
    return s_mis_Init;
  }
  return nullptr;
}

// Passes the driver's answer on to PROCESS_MMI and clears bit 1 only, so a bit 0 still waiting for
// mis2_13 is kept.
t_RtkState mis2_41FreezeDrvDeinitCnf(t_RtkObject* o) {
  RtkLinkMemory(o->u_ReceivedObj.p_Message);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MIS_PROC), Rtk_Identity(0, PROCESS_MMI), MOBI_DRV_DEINIT_CNF,
                          o->u_ReceivedObj.p_Message);
  v_mis_FreezeStatus &= static_cast<u8>(~2);
  return nullptr;
}

// The counterpart for the restart of the driver: same forwarding, but bit 1 is cleared in the
// unfreeze status.
t_RtkState mis2_40FreezeDrvInitCnf(t_RtkObject* o) {
  RtkLinkMemory(o->u_ReceivedObj.p_Message);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, MIS_PROC), Rtk_Identity(0, PROCESS_MMI), MOBI_DRV_INIT_CNF,
                          o->u_ReceivedObj.p_Message);
  v_mis_UnFreezeStatus &= static_cast<u8>(~2);
  return nullptr;
}
