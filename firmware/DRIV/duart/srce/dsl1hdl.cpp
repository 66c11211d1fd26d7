// Serial data link process (66): connection, the transmit queue, DCD and the
// reception pauses.
#include <cstring>

#include "duart.h"
#include "dslpriv.h"
#include "hfd2pro.h"

// Runs the connection of the AT object to UART0: it opens the port, sends MIS data by DMA one
// request at a time, and sets DCD and the reception pause from each request's control byte. A
// request is written at once when the UART is free, otherwise it is queued; the
// end-of-transmission event then writes the next one. A non-null pDslQueueObj marks the link as
// connected, and the handlers check it before they use the queue or the services. dsl1_0Init must
// run first to set the idle state.
t_dslQueueObj* pDslQueueObj;
u8 v_DslEmptyQueue = 1;
u8 v_dsl_Uart0Available = 1;
u8* p_dsl_Data;
u8 v_dsl_ObjType;
u8 v_DslTaskNumber = DUART_TASK;
u8 v_dsl_RTS_status = 1;
u8 v_dsl_DCD_status = DSL_DCD_OFF;
u8 v_dsl_DcdOnTxUart1;
u8 v_dsl_RxPollOn;

namespace {
constexpr u8 DSL_PROC = PROCESS_DSL;
t_dslQueueObj s_dsl_QueueStorage;

void dsl_SendToMis(u16 vp_Op, t_MsgHeader* m) { duart_Send(DSL_PROC, PROCESS_MIS, vp_Op, m); }

void dsl_Status(u32 vp_Value) {
  // MIS uses no reply here: the message only tells it that the queue crossed a limit.
  auto* m = reinterpret_cast<t_mis_Status*>(duart_NewMsg(sizeof(t_mis_Status) - sizeof(t_MsgHeader)));
  m->v_Port = v_dsl_ObjType;
  m->v_StatusSelect = 0;
  m->v_StatusValue = vp_Value;
  dsl_SendToMis(MOBI_DRV_STATUS_IND, &m->s_Header);
}

// Copies the request's data into a pool block and writes it by DMA.
void dsl_Write(const t_mis_Data* r) {
  // Stays 0 until dsl1_7FrameSentInd finds the queue empty, so at most one block is in
  // transmission and p_dsl_Data is never overwritten while in use.
  v_dsl_Uart0Available = 0;
  // The DMA reads this copy rather than the message, so the message may be released as soon as
  // this returns. dsl0_4TxUart0DmaInterrupt frees the copy.
  p_dsl_Data = static_cast<u8*>(RtkGetMemory(r->v_Length));
  std::memcpy(p_dsl_Data, r->v_DataStream, r->v_Length);
  dua3Tx_1Write(p_dsl_duart_services, r->v_Length, p_dsl_Data);
}

void dsl_QueueRequest(t_mis_Data* r, bool vp_Head) {
  // This link keeps the message alive after the handler returns; dsl1_7FrameSentInd or
  // dsl1_3DisconnectReq releases it.
  RtkLinkMemory(r);
  if (vp_Head)
    RtkQueueFirst(&pDslQueueObj->p_RtkQueue, r);
  else
    RtkQueue(&pDslQueueObj->p_RtkQueue, r);
  ++pDslQueueObj->v_Count;
  v_DslEmptyQueue = 0;
  // The start and end limits differ so that MIS is not notified on every request: the fifth queued
  // request raises the overflow, and it ends only when the count is back to 2.
  if (pDslQueueObj->v_Count >= DSL_OVERFLOW_START && !pDslQueueObj->v_Overflow) {
    pDslQueueObj->v_Overflow = true;
    dsl_Status(MIS_OVERFLOW_START);
  }
}

void dsl_SetDcd(u8 vp_Status) {
  v_dsl_DCD_status = vp_Status;
  // DSL_DCD_OFF is 2, not 0, so the status is mapped to a level and not passed on directly. The
  // port must be open.
  dua4Misc_4OutputSet(p_dsl_duart_services, t_duart_IO_Identifier::DCD, vp_Status == DSL_DCD_ON ? 1 : 0);
}

// Checks the claimed data length against the real message length, so the copy in dsl_Write cannot
// read past the message.
bool dsl_ValidLength(const t_mis_Data* r) { return mis_DataMsgLength(r->v_Length) <= r->s_Header.v_Length; }

}  // namespace

t_RtkState dsl1_1ConnectReq(t_RtkObject* o) {
  auto* r = reinterpret_cast<t_drv_ConnectReq*>(o->u_ReceivedObj.p_Message);
  if (r->v_ObjectType != DRV_OBJ_AT) {
    duart_Report(DSL_ERR_CONNECT_OBJECT);
    return nullptr;
  }
  if (pDslQueueObj) {
    duart_Report(DSL_ERR_CONNECT_TWICE);
    return nullptr;
  }
  t_duart_configuration c;
  dsl0_5SetDuartParameters(&c);
  p_dsl_duart_services = dua1Init_1Open(&c);
  if (p_dsl_duart_services == nullptr) {
    // UART0 is still held by another user: no connection (reported, the switch hears nothing).
    duart_Report(DSL_ERR_CONNECT_TWICE | 0x10);
    return nullptr;
  }
  pDslQueueObj = &s_dsl_QueueStorage;
  *pDslQueueObj = t_dslQueueObj{};
  RtkInitQueue(&pDslQueueObj->p_RtkQueue);
  v_DslEmptyQueue = 1;
  v_dsl_ObjType = r->v_ObjectType;
  dsl0_12InstallRxPoll();
  duart_SleepForbid(DPW_SLEEP_UART_USED, true);
  v_dsl_Uart0Available = 1;
  v_dsl_RTS_status = 1;
  const u8* v_Switch = hfd2_30ReadBlockNameInRamImage(DSL_BLOCK_TRACE_SWITCH);
  // Without the stored block the switch counts as 0, and DCD is not repeated on UART1.
  v_dsl_DcdOnTxUart1 = v_Switch ? v_Switch[0] : 0;
  if (v_dsl_DcdOnTxUart1) {
    dsl1_12SetUart1Speed(11);
    if (v_dsl_DCD_status != DSL_DCD_ON) {
      dsl_SetDcd(DSL_DCD_ON);
      duart_Report(DSL_ERR_DCD_ON_AT_CONNECT);
    }
    dsl1_9SendDataOnUart1();
  }
  v_dsl_RxTimerPeriod = DSL_RX_TIMER_PERIOD;
  auto* cnf = reinterpret_cast<t_drv_ConnectCnf*>(duart_NewMsg(sizeof(t_drv_ConnectCnf) - sizeof(t_MsgHeader)));
  cnf->v_ObjectType = v_dsl_ObjType;
  cnf->v_ConnectStatus = 0;
  dsl_SendToMis(MOBI_DRV_CONNECT_CNF, &cnf->s_Header);
  // Armed last, so the confirmation is sent to MIS before the first received data.
  dsl0_10ArmRxPoll();
  return nullptr;
}

t_RtkState dsl1_3DisconnectReq(t_RtkObject* o) {
  auto* r = reinterpret_cast<t_drv_Object*>(o->u_ReceivedObj.p_Message);
  if (r->v_ObjectType != DRV_OBJ_AT) {
    duart_Report(DSL_ERR_DISCONNECT_OBJECT);
    return nullptr;
  }
  if (pDslQueueObj == nullptr) {
    duart_Report(DSL_ERR_DISCONNECT_CLOSED);
    return nullptr;
  }
  while (void* m = RtkDeQueue(&pDslQueueObj->p_RtkQueue)) RtkReleaseMemory(m);
  pDslQueueObj = nullptr;
  v_DslEmptyQueue = 1;
  // The poll is removed before the port is closed, so no timer shot reads through a closed service
  // table.
  dsl0_13RemoveRxPoll();
  // DCD is dropped while the services are still open, since dsl_SetDcd works through them.
  if (v_dsl_DCD_status == DSL_DCD_ON) {
    duart_Report(DSL_ERR_DISCONNECT_DCD);
    dsl_SetDcd(DSL_DCD_OFF);
    dua4Misc_9OutputSetUart0(t_duart_IO_Identifier::RTS, 0);
  }
  dua1Init_2Close(p_dsl_duart_services);
  p_dsl_duart_services = nullptr;
  // Still set when a transmission was cut short. It is freed only after the close, because the DMA
  // may read it until then.
  if (p_dsl_Data) {
    RtkReleaseMemory(p_dsl_Data);
    p_dsl_Data = nullptr;
  }
  duart_SleepForbid(DPW_SLEEP_UART_USED, false);
  v_dsl_Uart0Available = 1;
  return nullptr;
}

t_RtkState dsl1_4DataReq(t_RtkObject* o) {
  auto* r = reinterpret_cast<t_mis_Data*>(o->u_ReceivedObj.p_Message);
  // Only a report, with the DCD status in the low bits (0x75010401 while DCD is on); the request
  // is still handled.
  if (!(r->v_ControlByte & MIS_CTRL_DCD)) duart_Report(DSL_ERR_SEND_NO_DCD | v_dsl_DCD_status);
  if (r->v_Port != DRV_OBJ_AT || !dsl_ValidLength(r)) {
    duart_Report(DSL_ERR_SEND_OBJECT);
    return nullptr;
  }
  if (pDslQueueObj == nullptr) {
    // Not connected (the switch raced a disconnection): nothing to send on.
    duart_Report(DSL_ERR_SEND_CLOSED);
    return nullptr;
  }
  const bool v_Urgent = r->v_ControlByte & MIS_CTRL_URGENT;
  // 1. Data.
  if (r->v_Length > 0) {
    // While requests wait, a normal one joins the tail even if the UART has just become free,
    // which keeps the byte stream in order. An urgent one skips this branch and is written at once
    // or put at the head.
    if (!v_Urgent && !v_DslEmptyQueue) {
      if (pDslQueueObj->v_Count < DSL_QUEUE_MAX)
        dsl_QueueRequest(r, false);
      else
        duart_Report(DSL_ERR_SEND_DROPPED);
    } else if (!v_dsl_Uart0Available) {
      // Normal requests stop at 10, so an eleventh place remains for an urgent one; a further
      // urgent request raises the blocking error.
      if (pDslQueueObj->v_Count >= 11) {
        din3_0GeneralDefense(DIN_BLOCKING_ERROR, DSL_ERR_SEND_QUEUE);
        return nullptr;
      }
      dsl_QueueRequest(r, v_Urgent);
    } else {
      dsl_Write(r);
    }
  }
  // 2. DCD.
  if ((r->v_ControlByte & MIS_CTRL_DCD) && v_dsl_DCD_status != DSL_DCD_ON) {
    // Data comes first and the line changes after it, without waiting for queued or running
    // transmissions to end. A dropped request still has its DCD and pause bits applied.
    dsl_SetDcd(DSL_DCD_ON);
    duart_Report(DSL_ERR_DCD_ON);
  } else if (!(r->v_ControlByte & MIS_CTRL_DCD) && v_dsl_DCD_status == DSL_DCD_ON) {
    dsl_SetDcd(DSL_DCD_OFF);
    duart_Report(DSL_ERR_DCD_OFF);
    if (v_dsl_DcdOnTxUart1) dsl1_9SendDataOnUart1();
  }
  // 3. Reception pause.
  if ((r->v_ControlByte & MIS_CTRL_RX_ALLOWED) && v_dsl_RTS_status == 0) {
    v_dsl_RTS_status = 1;
    dsl0_10ArmRxPoll();
  } else if (!(r->v_ControlByte & MIS_CTRL_RX_ALLOWED) && v_dsl_RTS_status == 1) {
    // The pause only stops the poll; arriving bytes collect in the ring until a request allows
    // reception again.
    v_dsl_RTS_status = 0;
    dsl0_11DisableRxPoll();
  }
  return nullptr;
}

// Frame sent (event bit 0): the next queued request, if any.
void dsl1_7FrameSentInd() {
  // An event set just before a disconnection can still arrive after it, when there is no queue
  // left.
  if (pDslQueueObj == nullptr) return;
  auto* r = static_cast<t_mis_Data*>(RtkDeQueue(&pDslQueueObj->p_RtkQueue));
  if (r == nullptr) {
    v_dsl_Uart0Available = 1;
    pDslQueueObj->v_Count = 0;
    v_DslEmptyQueue = 1;
    return;
  }
  dsl_Write(r);
  if (pDslQueueObj->v_Count > 0) --pDslQueueObj->v_Count;
  // The queue can be empty while the UART is busy with this last request; the next request is then
  // queued through the busy test in dsl1_4DataReq.
  if (pDslQueueObj->v_Count == 0) v_DslEmptyQueue = 1;
  if (pDslQueueObj->v_Overflow && pDslQueueObj->v_Count <= DSL_OVERFLOW_END) {
    pDslQueueObj->v_Overflow = false;
    dsl_Status(MIS_OVERFLOW_END);
  }
  RtkReleaseMemory(r);
}

t_RtkState dsl1_6UserEventTreatment(t_RtkObject* o) {
  if (o->u_ReceivedObj.v_Events & 0x0001) dsl1_7FrameSentInd();
  return nullptr;
}

t_RtkState dsl3_0errorEvent(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    // The low half of the code carries the operation type of the unexpected message.
    duart_Report(0x75030000 | o->u_ReceivedObj.p_Message->v_OperationType);
    duart_Report(DSL_ERR_EVENT);
  } else if (o->v_TypeOfObj == RTK_OBJ_TIMER) {
    duart_Report(0x75030000 | (o->u_ReceivedObj.v_TimerID & 0xFFFF));
    duart_Report(DSL_ERR_EVENT | 1);
  }
  return nullptr;
}

void dsl1_10EnableDcdOnTx1() {
  v_dsl_DcdOnTxUart1 = 1;
  duart_Report(DSL_ERR_DCD_TX1_ON);
  dsl1_12SetUart1Speed(11);
}

void dsl1_11DisableDcdOnTx1() {
  v_dsl_DcdOnTxUart1 = 0;
  duart_Report(DSL_ERR_DCD_TX1_OFF);
  dsl1_12SetUart1Speed(3);
}

extern const t_OperationDescriptor s_dsl_Idle[] = {
    RTK_ROW(MOBI_DRV_CONNECT_REQ, dsl1_1ConnectReq, nullptr),
    RTK_ROW(MOBI_DRV_DISCONNECT_REQ, dsl1_3DisconnectReq, nullptr),
    RTK_ROW(MOBI_DRV_DATA_REQ, dsl1_4DataReq, nullptr),
    RTK_ROW(RTK_OP_EVENTS, dsl1_6UserEventTreatment, nullptr),
    RTK_ROW(DSL_TIM_DTR, dsl0_7DtrTimerExpired, nullptr),
    RTK_DEFAULT_ROW(dsl3_0errorEvent, nullptr),
};

void dsl1_0Init() {
  pDslQueueObj = nullptr;
  p_dsl_duart_services = nullptr;
  p_dsl_Data = nullptr;
  v_dsl_Uart0Available = 1;
  v_DslEmptyQueue = 1;
  v_dsl_RTS_status = 1;
  v_dsl_DCD_status = DSL_DCD_OFF;
  v_dsl_DtrState = DSL_DTR_OFF;
  v_DslTaskNumber = DUART_TASK;
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(PROCESS_DSL, &v_Instance);
}
