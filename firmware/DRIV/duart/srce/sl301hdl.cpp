// SL3 process (67): opens and closes objects for the serial medium switch,
// queues and sends their frames one at a time, checks received frames and
// hands their payload to the switch.
#include <cstring>

#include "duart.h"
#include "duartpriv.h"

// Runs the treatments of the SL3 process, which share UART0 among several objects, each with its
// own row and queue. A data request goes out at once when the transmitter is free and is queued
// otherwise; the frame-sent event then releases the sent block, applies a waiting speed change and
// takes the next queued request. The SL3_TX_FREE flag, the block in flight and the pending speed
// tie these steps together. The first object opened opens the UART and the last one closed closes
// it.
t_Sl3QueueObj* a_sl3_pSl3QueueObjList[SL3_NB_QUEUES];
u8 s_sl3_CtrlFlags = 0x80;  // bit 7: UART0 transmitter free
// Block being transmitted, owned here until the frame-sent event or the closing of the last object
// releases it.
u8* p_sl3_MessageToSendOnUart0;
// Speed waiting for the current frame to end; 0 means none, so a speed of 0 cannot be requested.
u32 v_sl3_ChangeUartSpeedRequired;
// Select and object to name in the confirmation once the waiting speed is applied.
u8 v_sl3_DrvStatusSelect, v_sl3_DrvObjectType;
u8 v_sl3_TimerAccMsgStarted;

namespace {

constexpr u8 SL3_TX_FREE = 0x80;
constexpr u8 SL3_PROC = PROCESS_SL3, MIS_PROC = PROCESS_MIS;
t_Sl3QueueObj a_sl3_QueueStorage[SL3_NB_QUEUES];
u32 v_sl3_Uart0Speed = 115200;

t_mis_Data* sl3_AsData(t_RtkObject* o) { return reinterpret_cast<t_mis_Data*>(o->u_ReceivedObj.p_Message); }

// Passing SL3_NO_QUEUE as vp_Except leaves no row out of the search.
bool sl3_UartInUse(u8 vp_Uart, u8 vp_Except) {
  for (u8 q = 0; q < SL3_NB_QUEUES; ++q)
    if (q != vp_Except && a_sl3_pSl3QueueObjList[q] && a_sl3_pSl3QueueObjList[q]->v_UartId == vp_Uart) return true;
  return false;
}

void sl3_SendStatus(u8 vp_Object, u8 vp_Select, u32 vp_Value, u16 vp_Op = MOBI_DRV_STATUS_IND) {
  // duart_NewMsg adds the header length itself, so only the body size is passed.
  auto* m = reinterpret_cast<t_mis_Status*>(duart_NewMsg(sizeof(t_mis_Status) - sizeof(t_MsgHeader)));
  m->v_Port = vp_Object;
  m->v_StatusSelect = vp_Select;
  m->v_StatusValue = vp_Value;
  duart_Send(SL3_PROC, MIS_PROC, vp_Op, &m->s_Header);
}

// Frame writer: 0xAA, type, L, payload, checksum in a pool block, sent by DMA.
void sl305_00SendMessageOnUart(t_mis_Data* pp_Req, bool vp_Poll) {
  u8 q = sl3_QueueOfObject(pp_Req->v_Port);
  if (q == SL3_NO_QUEUE || a_sl3_pSl3QueueObjList[q] == nullptr || a_sl3_pSl3QueueObjList[q]->v_UartId > 1) {
    duart_Report(SL3_ERR_WRITER);
    return;
  }
  u16 v_L = pp_Req->v_Length;
  // The second test makes sure the payload length claimed in the request lies within the message
  // received, so the copy below does not read past it.
  if (v_L > SL3_MAX_PAYLOAD || mis_DataMsgLength(v_L) > pp_Req->s_Header.v_Length) {
    duart_Report(SL3_ERR_WRITER_TOO_LONG);
    return;
  }
  // The five extra bytes are the start byte, the type, two length bytes and the checksum.
  auto* f = static_cast<u8*>(RtkGetMemory(static_cast<u16>(v_L + 5)));
  f[0] = SL3_BEGIN_OF_FRAME;
  f[1] = static_cast<u8>(a_sl3_Sl3QueueParam[q].v_ApType | (vp_Poll ? 0x80 : 0));
  // The length is sent high byte first: 300 gives 0x01 then 0x2C.
  f[2] = static_cast<u8>(v_L >> 8);
  f[3] = static_cast<u8>(v_L);
  std::memcpy(f + 4, pp_Req->v_DataStream, v_L);
  // The start byte is left out of the sum. The checksum brings the total to 0 modulo 256: bytes 02
  // 00 01 10 add up to 0x13, so 0xED follows.
  f[4 + v_L] = sl305_02ComputeChecksum(f + 1, static_cast<u16>(v_L + 3));
  // Flag, block pointer and sleep bit are all set before the transfer starts, so its end finds
  // them in place.
  s_sl3_CtrlFlags &= static_cast<u8>(~SL3_TX_FREE);
  p_sl3_MessageToSendOnUart0 = f;
  duart_SleepForbid(DPW_SLEEP_UART_TX, true);
  sl304_03WriteFrame(f, static_cast<u16>(v_L + 5));
}

void sl3_ReopenAtSpeed(u32 vp_Speed) {
  // Stored before the reopening, because sl304_01OpenUart0 reads the speed through
  // sl304_Uart0Speed.
  v_sl3_Uart0Speed = vp_Speed;
  sl304_02CloseUart0();
  sl304_01OpenUart0();
}

}  // namespace

u32 sl304_Uart0Speed() { return v_sl3_Uart0Speed; }

t_RtkState sl301_01SemAll_OpenReq(t_RtkObject* o) {
  auto* r = reinterpret_cast<t_drv_ConnectReq*>(o->u_ReceivedObj.p_Message);
  u8 q = sl3_QueueOfObject(r->v_ObjectType);
  if (q == SL3_NO_QUEUE) {
    duart_Report(SL3_ERR_OPEN_NO_ROW);
    return nullptr;
  }
  if (a_sl3_pSl3QueueObjList[q]) {
    duart_Report(SL3_ERR_OPEN_TWICE);
    return nullptr;
  }
  if (r->v_UartId != UART0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, SL3_ERR_OPEN_UART1);
    return nullptr;
  }
  // Only the first object opens the UART, at 115200 again whatever speed was used before. Later
  // objects share it at its current speed.
  if (!sl3_UartInUse(UART0, q)) {
    v_sl3_Uart0Speed = 115200;
    sl304_01OpenUart0();
    // The row stays closed and no confirmation is sent.
    if (p_sl3_Uart0ConnexionId == nullptr) return nullptr;  // UART0 is held by another user
    s_sl3_CtrlFlags |= SL3_TX_FREE;
  }
  t_Sl3QueueObj* obj = &a_sl3_QueueStorage[q];
  *obj = t_Sl3QueueObj{};
  RtkInitQueue(&obj->p_RtkQueue);
  obj->v_UartId = UART0;
  // The row is published only after its queue is initialised, since a non-null entry means open to
  // the other treatments.
  a_sl3_pSl3QueueObjList[q] = obj;
  auto* c = reinterpret_cast<t_drv_ConnectCnf*>(duart_NewMsg(sizeof(t_drv_ConnectCnf) - sizeof(t_MsgHeader)));
  c->v_ObjectType = r->v_ObjectType;
  c->v_ConnectStatus = 0;
  duart_Send(SL3_PROC, MIS_PROC, MOBI_DRV_CONNECT_CNF, &c->s_Header);
  return nullptr;
}

t_RtkState sl301_02SemAll_CloseReq(t_RtkObject* o) {
  auto* r = reinterpret_cast<t_drv_Object*>(o->u_ReceivedObj.p_Message);
  u8 q = sl3_QueueOfObject(r->v_ObjectType);
  if (q == SL3_NO_QUEUE) {
    duart_Report(SL3_ERR_CLOSE_NO_ROW);
    return nullptr;
  }
  t_Sl3QueueObj* obj = a_sl3_pSl3QueueObjList[q];
  if (obj == nullptr) {
    duart_Report(SL3_ERR_CLOSE_CLOSED);
    return nullptr;
  }
  while (void* m = RtkDeQueue(&obj->p_RtkQueue)) RtkReleaseMemory(m);
  // Cleared before the test below, so the object being closed no longer counts as a user of the
  // UART.
  a_sl3_pSl3QueueObjList[q] = nullptr;
  if (!sl3_UartInUse(UART0, SL3_NO_QUEUE)) {
    // The UART is closed before the frame block is released, because the driver was given that
    // block to send from. While other objects remain open, a frame in flight is left to the
    // frame-sent event.
    sl304_02CloseUart0();
    if (p_sl3_MessageToSendOnUart0) {
      RtkReleaseMemory(p_sl3_MessageToSendOnUart0);
      p_sl3_MessageToSendOnUart0 = nullptr;
    }
    duart_SleepForbid(DPW_SLEEP_UART_TX, false);
    s_sl3_CtrlFlags |= SL3_TX_FREE;
    // A speed change still waiting is dropped without a confirmation.
    v_sl3_ChangeUartSpeedRequired = 0;
  }
  return nullptr;
}

t_RtkState sl301_03SemAll_DataReq(t_RtkObject* o) {
  t_mis_Data* r = sl3_AsData(o);
  u8 q = sl3_QueueOfObject(r->v_Port);
  if (q == SL3_NO_QUEUE) {
    duart_Report(SL3_ERR_SEND_NO_ROW);
    return nullptr;
  }
  t_Sl3QueueObj* obj = a_sl3_pSl3QueueObjList[q];
  if (obj == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, SL3_ERR_SEND_CLOSED);
    return nullptr;
  }
  if (!(s_sl3_CtrlFlags & SL3_TX_FREE)) {
    // Overflow is a warning to the sender: the request is still queued.
    if (obj->v_Overflow) duart_Report(SL3_ERR_SEND_IN_OVERFLOW);
    // The link keeps the message alive for the queue after the treatment returns. It is released
    // once sent, or when the object is closed.
    RtkLinkMemory(r);
    RtkQueue(&obj->p_RtkQueue, r);
    ++obj->v_Count;
    // The flag lets the status go out once per overflow. With a start of 20 and an end of 10, the
    // twentieth waiting request sends MIS_OVERFLOW_START, and MIS_OVERFLOW_END follows when ten
    // are left.
    if (!obj->v_Overflow && obj->v_Count >= a_sl3_Sl3QueueParam[q].v_OverflowStart) {
      obj->v_Overflow = true;
      sl3_SendStatus(r->v_Port, 0, MIS_OVERFLOW_START);
    }
    return nullptr;
  }
  if (obj->v_Overflow) duart_Report(SL3_ERR_SEND_OVERFLOW_SET);
  duart_SleepForbid(DPW_SLEEP_UART1_USED, true);
  v_sl3_TimerAccMsgStarted = 1;
  // Its expiry runs sl301_07SemEnableSleepAfterTim, which lifts the sleep bit set above. Requests
  // sent later from a queue do not start the timer.
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, SL3_PROC), SL3_TIM_DATA_FRAME), DUART_TASK, 44, RTK_TIMER_ONE_SHOT, 5);
  // No link is needed here, as the writer copies the payload into its own block.
  sl305_00SendMessageOnUart(r, false);
  return nullptr;
}

t_RtkState sl301_04SemAll_DataInd(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  const u8* f = reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader);
  u16 v_Len = static_cast<u16>(m->v_Length - sizeof(t_MsgHeader));
  u8 v_Result = sl305_01CheckIncomingFrame(f, v_Len);
  // 1 is a wrong checksum; 3 is a frame that is too short, lacks the start byte or disagrees with
  // its length field. Both share one counter.
  if (v_Result == 1 || v_Result == 3) {
    ++s_sl3_RxStats.v_BadChecksum;
    duart_Report(SL3_ERR_RX_CHECKSUM);
    return nullptr;
  }
  if (v_Result == 2) {
    ++s_sl3_RxStats.v_BadType;
    duart_Report(SL3_ERR_RX_TYPE);
    return nullptr;
  }
  // A type accepted by the frame check may still have no row.
  u8 q = sl3_QueueOfApType(f[1]);
  if (q == SL3_NO_QUEUE) {
    ++s_sl3_RxStats.v_BadType;
    duart_Report(SL3_ERR_RX_NO_QUEUE | f[1]);
    return nullptr;
  }
  if (a_sl3_pSl3QueueObjList[q] == nullptr) {
    ++s_sl3_RxStats.v_BadType;
    duart_Report(SL3_ERR_RX_CLOSED);
    return nullptr;
  }
  u16 v_L = static_cast<u16>(f[2] << 8 | f[3]);
  // An empty frame is dropped silently and is not counted in v_Frames.
  if (v_L == 0) return nullptr;
  auto* d = reinterpret_cast<t_mis_Data*>(duart_NewMsg(static_cast<u16>(mis_DataMsgLength(v_L) - sizeof(t_MsgHeader))));
  d->v_Port = a_sl3_Sl3QueueParam[q].v_ObjectType;
  d->v_ControlByte = 0;
  d->v_Length = v_L;
  std::memcpy(d->v_DataStream, f + 4, v_L);
  ++s_sl3_RxStats.v_Frames;
  duart_Send(SL3_PROC, MIS_PROC, MOBI_DRV_DATA_IND, &d->s_Header);
  return nullptr;
}

t_RtkState sl301_13SemAll_ConfigReq(t_RtkObject* o) {
  auto* r = reinterpret_cast<t_mis_Status*>(o->u_ReceivedObj.p_Message);
  u8 q = sl3_QueueOfObject(r->v_Port);
  if (q == SL3_NO_QUEUE) {
    duart_Report(SL3_ERR_CONFIG);
    return nullptr;
  }
  if (a_sl3_pSl3QueueObjList[q] == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, SL3_ERR_CONFIG_CLOSED);
    return nullptr;
  }
  // Select 9 with a non-zero value is a speed change; anything else is answered with
  // MOBI_DRV_CONFIG_ERR.
  if (r->v_StatusSelect == 9 && r->v_StatusValue != 0) {
    if (s_sl3_CtrlFlags & SL3_TX_FREE) {
      sl3_ReopenAtSpeed(r->v_StatusValue);
      sl3_SendStatus(r->v_Port, 9, r->v_StatusValue, MOBI_DRV_CONFIG_CNF);
    } else {
      // Reopening would close the UART under the frame in flight, so the change waits for
      // sl301_05SemAll_FrameSentInd, which applies and confirms it.
      v_sl3_ChangeUartSpeedRequired = r->v_StatusValue;
      v_sl3_DrvStatusSelect = 9;
      v_sl3_DrvObjectType = r->v_Port;
    }
    return nullptr;
  }
  sl3_SendStatus(r->v_Port, 6, 0, MOBI_DRV_CONFIG_ERR);
  duart_Report(SL3_ERR_CONFIG);
  return nullptr;
}

t_RtkState sl301_07SemEnableSleepAfterTim(t_RtkObject*) {
  v_sl3_TimerAccMsgStarted = 0;
  duart_SleepForbid(DPW_SLEEP_UART1_USED, false);
  return nullptr;
}

// Frame sent on UART0 (event bit 5): the block released, a pending speed
// change applied, then the next queued request of UART0 sent.
void sl301_05SemAll_FrameSentInd(u8 vp_Uart) {
  // The pointer is already null if the last object was closed before the event was treated.
  if (p_sl3_MessageToSendOnUart0) {
    RtkReleaseMemory(p_sl3_MessageToSendOnUart0);
    p_sl3_MessageToSendOnUart0 = nullptr;
  }
  duart_SleepForbid(DPW_SLEEP_UART_TX, false);
  if (p_sl3_Uart0ConnexionId == nullptr) return;  // closed meanwhile
  // Applied before the queues are served, so the next frame already goes out at the new speed.
  if (v_sl3_ChangeUartSpeedRequired) {
    u32 v_Speed = v_sl3_ChangeUartSpeedRequired;
    v_sl3_ChangeUartSpeedRequired = 0;
    sl3_ReopenAtSpeed(v_Speed);
    sl3_SendStatus(v_sl3_DrvObjectType, v_sl3_DrvStatusSelect, v_Speed, MOBI_DRV_CONFIG_CNF);
  }
  // The scan starts at row 0 after each frame, so lower rows go first and a higher row waits until
  // they are empty.
  for (u8 q = 0; q < SL3_NB_QUEUES; ++q) {
    t_Sl3QueueObj* obj = a_sl3_pSl3QueueObjList[q];
    if (obj == nullptr || obj->v_UartId != vp_Uart || obj->v_Count == 0) continue;
    auto* r = static_cast<t_mis_Data*>(RtkDeQueue(&obj->p_RtkQueue));
    if (r == nullptr) {
      // An empty queue with a non-zero count is brought back in step.
      obj->v_Count = 0;
      continue;
    }
    --obj->v_Count;
    if (obj->v_Overflow && obj->v_Count <= a_sl3_Sl3QueueParam[q].v_OverflowEnd) {
      obj->v_Overflow = false;
      sl3_SendStatus(a_sl3_Sl3QueueParam[q].v_ObjectType, 0, MIS_OVERFLOW_END);
    }
    sl305_00SendMessageOnUart(r, false);
    // Gives up the link taken when the request was queued; the frame was built in a separate
    // block.
    RtkReleaseMemory(r);
    if (!(s_sl3_CtrlFlags & SL3_TX_FREE)) return;
  }
  // Reached when no open row of the UART had a request to send. From here the next data request is
  // sent directly.
  s_sl3_CtrlFlags |= SL3_TX_FREE;
}

t_RtkState sl301_11SemAll_UserEvt(t_RtkObject* o) {
  u16 v_Events = o->u_ReceivedObj.v_Events;
  if (v_Events & (1u << SL3_EVENT_FRAME_SENT)) sl301_05SemAll_FrameSentInd(UART0);
  // Trace dump (bit 7): the circular trace buffer holds no block in this configuration.
  return nullptr;
}

t_RtkState sl301_00SemAll_Default(t_RtkObject* o) {
  u16 v_Low = 0;
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE) v_Low = o->u_ReceivedObj.p_Message->v_OperationType & 0xFF;
  // The low byte of the operation is merged into the error code, so operation 0x1234 adds 0x34; an
  // object that is not a message adds 0.
  duart_Report(SL3_ERR_DEFAULT | v_Low);
  return nullptr;
}

extern const t_OperationDescriptor s_sl3_IDLE[] = {
    RTK_ROW(MOBI_DRV_CONNECT_REQ, sl301_01SemAll_OpenReq, nullptr),
    RTK_ROW(MOBI_DRV_DISCONNECT_REQ, sl301_02SemAll_CloseReq, nullptr),
    RTK_ROW(MOBI_DRV_DATA_REQ, sl301_03SemAll_DataReq, nullptr),
    RTK_ROW(SL3_DATA_IND, sl301_04SemAll_DataInd, nullptr),
    RTK_ROW(MOBI_DRV_CONFIG_REQ, sl301_13SemAll_ConfigReq, nullptr),
    RTK_ROW(SL3_TIM_DATA_FRAME, sl301_07SemEnableSleepAfterTim, nullptr),
    RTK_ROW(RTK_OP_EVENTS, sl301_11SemAll_UserEvt, nullptr),
    RTK_DEFAULT_ROW(sl301_00SemAll_Default, nullptr),
};

void sl300_00InitSl3Process() {
  // All shared state is reset before the process instance is created, so its first treatment does
  // not meet old values.
  for (auto& p : a_sl3_pSl3QueueObjList) p = nullptr;
  s_sl3_CtrlFlags = SL3_TX_FREE;
  p_sl3_MessageToSendOnUart0 = nullptr;
  p_sl3_Uart0ConnexionId = nullptr;
  v_sl3_ChangeUartSpeedRequired = 0;
  v_sl3_TimerAccMsgStarted = 0;
  s_sl3_RxStats = t_sl3_RxStats{};
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(PROCESS_SL3, &v_Instance);
}

// Circular trace buffer: empty in this configuration (the error handler's
// post-mortem dump finds no block in it).
void* sl303_00GetMemory(u16) { return nullptr; }
// The output pointer is not written, so a caller must check the length before using it.
u16 sl303_01GetBlock(u8**) { return 0; }
void sl303_02ReleaseMemory(void*) {}
void sl303_03SetEndBufferFlag() {}
u16 sl303_04GetContiguousBlock(u8**) { return 0; }
void sl303_05WriteSaturationMsgInBuffer() {}
void sl303_06WriteDataInBuffer(const u8*, u16) {}
void sl303_07InitCircularBuffer() {}
u16 sl303_08GetFlashBufferLength() { return 0; }
