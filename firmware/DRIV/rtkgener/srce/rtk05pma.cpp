// Mailboxes, messages, events, process instances and the dispatch loop.
#include "basictypes.h"
#include "rtkconf.h"
#include "rtkhooks.h"
#include "rtkpriv.h"

const u16 a_ProcessMask[4] = {0x000F, 0x00F0, 0x0F00, 0xF000};
const t_OperationDescriptor a_RtkNextFromHandler[1] = {RTK_DEFAULT_ROW(nullptr, nullptr)};

namespace {

inline u8 MbxOfProcess(u8 vp_Process) {
  return s_ProcessImplementationTable[vp_Process].p_TaskDescriptors->s_TaskMbx_id;
}

void UpdateHighWater(t_RtkTaskDesc* t) {
  u16 n = t->s_MbxQueue.s_MsgQueue.s_NormalQueue.v_NumberMsgInQueue +
          t->s_MbxQueue.s_MsgQueue.s_MemorisedQueue.v_NumberMsgInQueue;
  if (n > t->s_MbxQueue.v_MaxNumberMsgMailbox) t->s_MbxQueue.v_MaxNumberMsgMailbox = n;
}

// Head insertion into a task's normal queue (interrupts masked).
void MbxInsertHead(t_RtkTaskDesc* t, void* el, t_RtkWord kind) {
  t_rtk_CounterQueue& q = t->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  if (q.v_NumberMsgInQueue == 0) {
    RtkI_MbxAppend(t, el, kind);
    return;
  }
  *RtkI_Link(el) = reinterpret_cast<t_RtkWord>(q.p_First) | kind;
  q.p_First = el;
  ++q.v_NumberMsgInQueue;
  UpdateHighWater(t);
}

// Takes the head element of the normal queue into the object (interrupts masked, queue not empty).
void* MbxTakeHead(t_RtkTaskDesc* t, t_RtkObject* obj) {
  t_rtk_CounterQueue& q = t->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  void* el = q.p_First;
  t_RtkWord link = *RtkI_Link(el);
  if (--q.v_NumberMsgInQueue == 0) {
    q.p_First = q.p_Last = nullptr;
    t->v_Set_Event &= ~RTK_EVENT_MAILBOX;
  } else {
    q.p_First = reinterpret_cast<void*>(link & ~t_RtkWord{1});
  }
  if (link & RTK_KIND_TIMER) {
    *RtkI_Link(el) = RTK_KIND_TIMER;
    obj->u_ReceivedObj.v_Word = 0;
    obj->u_ReceivedObj.v_TimerID = static_cast<t_RtkTimer*>(el)->v_TimerID;
    obj->v_TypeOfObj = RTK_OBJ_TIMER;
  } else {
    *RtkI_Link(el) = RTK_FREE_MARKER;
    obj->u_ReceivedObj.p_Message = reinterpret_cast<t_MsgHeader*>(static_cast<u8*>(el) + RTK_CLUSTER_HEADER_SIZE);
    obj->v_TypeOfObj = RTK_OBJ_MESSAGE;
  }
  return el;
}

const t_ProcessDescriptor* DescriptorOf(u8 vp_Process) {
  const t_ProcessTaskSpecification& s = s_ProcessImplementationTable[vp_Process];
  if (!s.p_TaskDescriptors || !s.p_TaskDescriptors->p_AllProcessDescriptors) return nullptr;
  return &s.p_TaskDescriptors->p_AllProcessDescriptors[s.v_ProcessNumberInTask];
}

t_InstanceCtx* FindInstance(t_FsmCtx* fsm, u8 id) {
  for (t_InstanceCtx* i = fsm->p_InstanceCtxTop; i; i = i->p_Next) {
    if (i->v_Instance_id == id) return i;
  }
  return nullptr;
}

bool SaveListHolds(const t_OperationType* list, t_OperationType op) {
  if (!list) return true;
  for (; *list != RTK_SAVE_LIST_END; ++list) {
    if (*list == op) return true;
  }
  return false;
}

}  // namespace

// ---- appending --------------------------------------------------------------

void RtkI_MbxAppend(t_RtkTaskDesc* t, void* el, t_RtkWord kind) {
  t_rtk_CounterQueue& q = t->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  *RtkI_Link(el) = kind;
  if (q.v_NumberMsgInQueue++ == 0) {
    q.p_First = q.p_Last = el;
    t->v_Set_Event |= RTK_EVENT_MAILBOX;
    UpdateHighWater(t);
    RtkI_WakeUp(t);
    return;
  }
  t_RtkWord* last = RtkI_Link(q.p_Last);
  *last = (*last & RTK_KIND_TIMER) | reinterpret_cast<t_RtkWord>(el);
  q.p_Last = el;
  UpdateHighWater(t);
}

u8 RtkSend(u8 vp_TaskId, void* E_pp_Msg) {
  trace_RtkSend(vp_TaskId, E_pp_Msg);
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_SEND_TASK);
    return 0;
  }
  t_RtkCluster* c = Rtk_ClusterOf(E_pp_Msg);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (c->p_PtrNext != RTK_FREE_MARKER) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_SEND_QUEUED);
    return 0;
  }
  RtkI_MbxAppend(&a_TaskDescTable[vp_TaskId], c, RTK_KIND_MESSAGE);
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkSendWithPrio(u8 vp_TaskId, void* E_pp_Msg) {
  trace_RtkSendWithPrio(vp_TaskId, E_pp_Msg);
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_SENDPRIO_TASK);
    return 0;
  }
  t_RtkCluster* c = Rtk_ClusterOf(E_pp_Msg);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (c->p_PtrNext != RTK_FREE_MARKER) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_SENDPRIO_QUEUED);
    return 0;
  }
  MbxInsertHead(&a_TaskDescTable[vp_TaskId], c, RTK_KIND_MESSAGE);
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkTimerSend(u8 vp_TaskId, t_RtkTimer* pp_Timer) {
  trace_RtkTimerSend(vp_TaskId, pp_Timer);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  RtkI_MbxAppend(&a_TaskDescTable[vp_TaskId], pp_Timer, RTK_KIND_TIMER);
  mc_rtk_restore_int(w);
  return RTK_OK;
}

namespace {
u16 SendToProcess(t_ProcessIdentity tx, t_ProcessIdentity rx, t_OperationType op, t_MsgHeader* msg, u32 err,
                  bool prio) {
  msg->s_Transmitter = tx;
  if (Rtk_IdentityProcess(rx) >= v_NbProcessInSys) {
    RtkI_Error(err);
    return 1;
  }
  msg->s_Receiver = rx;
  msg->v_OperationType = op;
  if (p_RtkProcessTracePoint2) p_RtkProcessTracePoint2(msg);
  u8 mbx = MbxOfProcess(Rtk_IdentityProcess(rx));
  // The append's own refusal is reported there; the send still reports done.
  if (prio)
    RtkSendWithPrio(mbx, msg);
  else
    RtkSend(mbx, msg);
  return RTK_OK;
}

u16 SendFilled(t_MsgHeader* msg, u32 err, bool prio) {
  if (Rtk_IdentityProcess(msg->s_Receiver) >= v_NbProcessInSys) {
    RtkI_Error(err);
    return 1;
  }
  if (p_RtkProcessTracePoint2) p_RtkProcessTracePoint2(msg);
  u8 mbx = MbxOfProcess(Rtk_IdentityProcess(msg->s_Receiver));
  if (prio)
    RtkSendWithPrio(mbx, msg);
  else
    RtkSend(mbx, msg);
  return RTK_OK;
}
}  // namespace

u16 Rtk05_2SendMsgToProcess(t_ProcessIdentity sp_Transmitter, t_ProcessIdentity sp_Receiver,
                            t_OperationType sp_OperationType, t_MsgHeader* pp_Message) {
  trace_Rtk05_2SendMsgToProcess(sp_Transmitter, sp_Receiver, sp_OperationType, pp_Message);
  return SendToProcess(sp_Transmitter, sp_Receiver, sp_OperationType, pp_Message, RTK_ERR_SEND_RECEIVER, false);
}

u16 Rtk05_5SendMsgPrioToProcess(t_ProcessIdentity sp_Transmitter, t_ProcessIdentity sp_Receiver,
                                t_OperationType sp_OperationType, t_MsgHeader* pp_Message) {
  trace_Rtk05_5SendMsgPrioToProcess(sp_Transmitter, sp_Receiver, sp_OperationType, pp_Message);
  return SendToProcess(sp_Transmitter, sp_Receiver, sp_OperationType, pp_Message, RTK_ERR_SENDPRIO_RECEIVER, true);
}

u16 Rtk05_10SendFilledMsgToProcess(t_MsgHeader* pp_Message) {
  trace_Rtk05_10SendFilledMsgToProcess(pp_Message);
  return SendFilled(pp_Message, RTK_ERR_SENDFILLED_RECEIVER, false);
}

u16 Rtk05_11SendFilledMsgPrioToProcess(t_MsgHeader* pp_Message) {
  trace_Rtk05_11SendFilledMsgPrioToProcess(pp_Message);
  return SendFilled(pp_Message, RTK_ERR_SENDFILLEDPRIO_RECEIVER, true);
}

// ---- waiting and receiving -------------------------------------------------------

void* RtkWaitEvSysMsg(u8 vp_TaskId, t_RtkObject* pp_Object) {
  trace_RtkWaitEvSysMsg(vp_TaskId, pp_Object);
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_WAIT_TASK);
    return nullptr;
  }
  if (!p_Rtk_PtrCurrentTask || v_Rtk_RegionCount != 0 || RtkI_AtInterruptLevel()) {
    RtkI_Error(RTK_ERR_WAIT_CONTEXT);
    return nullptr;
  }
  t_RtkTaskDesc* t = &a_TaskDescTable[vp_TaskId];
  const u32 mask = pp_Object->v_UserEventMask;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  while (!(t->v_Set_Event & (mask | 0xFFFF0000u))) RtkI_Block(mask | 0xFFFF0000u);
  if (t->v_Set_Event & mask & 0xFFFFu) {
    pp_Object->u_ReceivedObj.v_Word = 0;
    pp_Object->u_ReceivedObj.v_Events = static_cast<u16>(t->v_Set_Event & mask);
    pp_Object->v_TypeOfObj = RTK_OBJ_EVENTS;
    mc_rtk_restore_int(w);
    return nullptr;
  }
  while (t->s_MbxQueue.s_MsgQueue.s_NormalQueue.v_NumberMsgInQueue == 0) RtkI_Block(RTK_EVENT_MAILBOX);
  void* el = MbxTakeHead(t, pp_Object);
  mc_rtk_restore_int(w);
  return el;
}

u8 RtkReceive(u8 vp_TaskId, t_RtkObject* pp_Object) {
  trace_RtkReceive(vp_TaskId, pp_Object);
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_RECEIVE_TASK);
    return 0;
  }
  if (!p_Rtk_PtrCurrentTask || v_Rtk_RegionCount != 0 || RtkI_AtInterruptLevel()) {
    RtkI_Error(RTK_ERR_RECEIVE_CONTEXT);
    return 0;
  }
  t_RtkTaskDesc* t = &a_TaskDescTable[vp_TaskId];
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  while (t->s_MbxQueue.s_MsgQueue.s_NormalQueue.v_NumberMsgInQueue == 0) RtkI_Block(RTK_EVENT_MAILBOX);
  MbxTakeHead(t, pp_Object);
  mc_rtk_restore_int(w);
  if (pp_Object->v_TypeOfObj == RTK_OBJ_TIMER) Rtk8_ClearTimer(pp_Object->u_ReceivedObj.v_TimerID);
  return RTK_OK;
}

void RtkSaveMsgQueue(void* pp_Msg, u8 vp_Type) {
  trace_RtkSaveMsgQueue(pp_Msg, vp_Type);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (vp_Type == RTK_OBJ_MESSAGE && *RtkI_Link(pp_Msg) != RTK_FREE_MARKER) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_SAVE_QUEUED);
    return;
  }
  t_RtkTaskDesc* t = p_Rtk_PtrCurrentTask;
  t_rtk_CounterQueue& q = t->s_MbxQueue.s_MsgQueue.s_MemorisedQueue;
  t_RtkWord kind = vp_Type == RTK_OBJ_TIMER ? RTK_KIND_TIMER : RTK_KIND_MESSAGE;
  *RtkI_Link(pp_Msg) = kind;
  if (q.v_NumberMsgInQueue++ == 0) {
    q.p_First = q.p_Last = pp_Msg;
  } else {
    t_RtkWord* last = RtkI_Link(q.p_Last);
    *last = (*last & RTK_KIND_TIMER) | reinterpret_cast<t_RtkWord>(pp_Msg);
    q.p_Last = pp_Msg;
  }
  UpdateHighWater(t);
  mc_rtk_restore_int(w);
}

void RtkRestoreMsgQueue() {
  trace_RtkRestoreMsgQueue();
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = p_Rtk_PtrCurrentTask;
  t_rtk_CounterQueue& saved = t->s_MbxQueue.s_MsgQueue.s_MemorisedQueue;
  t_rtk_CounterQueue& normal = t->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  if (saved.v_NumberMsgInQueue != 0) {
    if (normal.v_NumberMsgInQueue == 0) {
      normal = saved;
      t->v_Set_Event |= RTK_EVENT_MAILBOX;
    } else {
      t_RtkWord* last = RtkI_Link(saved.p_Last);
      *last = (*last & RTK_KIND_TIMER) | reinterpret_cast<t_RtkWord>(normal.p_First);
      normal.p_First = saved.p_First;
      normal.v_NumberMsgInQueue = static_cast<u16>(normal.v_NumberMsgInQueue + saved.v_NumberMsgInQueue);
    }
    saved = t_rtk_CounterQueue{nullptr, nullptr, 0};
  }
  mc_rtk_restore_int(w);
}

// ---- events -----------------------------------------------------------------------

void RtkSetEvent(u8 vp_TaskID, u8 bit_Number) {
  trace_RtkSetEvent(vp_TaskID, bit_Number);
  if (vp_TaskID >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_EVENT_TASK);
    return;
  }
  if (bit_Number > 31) {
    RtkI_Error(RTK_ERR_EVENT_BIT);
    return;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_TaskDescTable[vp_TaskID];
  t->v_Set_Event |= 1u << bit_Number;
  RtkI_WakeUp(t);
  mc_rtk_restore_int(w);
}

void RtkClearEvents(u16 vp_EventList) {
  trace_RtkClearEvents(vp_EventList);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  p_Rtk_PtrCurrentTask->v_Set_Event &= ~static_cast<u32>(vp_EventList);
  mc_rtk_restore_int(w);
}

// ---- the dispatch loop --------------------------------------------------------------

u16 Rtk05_1RunProcess(const t_TaskDescriptor* pp_TaskDescriptor) {
  trace_Rtk05_1RunProcess(pp_TaskDescriptor);
  const u8 task = pp_TaskDescriptor->s_TaskNumber;
  t_RtkTaskDesc* self = &a_TaskDescTable[task];
  u16 waitMask = 0xFFFF;
  u16 lastGroup = 0;
  for (;;) {
    t_RtkObject obj{};
    obj.v_UserEventMask = waitMask;
    obj.v_TypeOfObj = 2;  // stays unknown if the wait is refused
    void* el = RtkWaitEvSysMsg(task, &obj);

    t_ProcessIdentity receiver = 0;
    t_OperationType op = 0;
    u8 index = 0;
    switch (obj.v_TypeOfObj) {
      case RTK_OBJ_MESSAGE:
        receiver = obj.u_ReceivedObj.p_Message->s_Receiver;
        op = obj.u_ReceivedObj.p_Message->v_OperationType;
        // A block queued with RtkSend may name any receiver: only table rows are looked up.
        index = Rtk_IdentityProcess(receiver) < v_NbProcessInSys
                    ? s_ProcessImplementationTable[Rtk_IdentityProcess(receiver)].v_ProcessNumberInTask
                    : 0xFF;
        break;
      case RTK_OBJ_TIMER:
        receiver = static_cast<t_ProcessIdentity>(obj.u_ReceivedObj.v_TimerID >> 16);
        op = static_cast<t_OperationType>(obj.u_ReceivedObj.v_TimerID & 0xFFFF);
        index = Rtk_IdentityProcess(receiver) < v_NbProcessInSys
                    ? s_ProcessImplementationTable[Rtk_IdentityProcess(receiver)].v_ProcessNumberInTask
                    : 0xFF;
        break;
      case RTK_OBJ_EVENTS: {
        u8 k = 0;
        while (k < 3 && !(obj.u_ReceivedObj.v_Events & a_ProcessMask[k])) ++k;
        u16 delivered = obj.u_ReceivedObj.v_Events & a_ProcessMask[k];
        waitMask &= static_cast<u16>(~a_ProcessMask[k]);
        lastGroup = a_ProcessMask[k];
        obj.u_ReceivedObj.v_Events = delivered;
        t_RtkStatusWord w = mc_rtk_save_disable_int();
        self->v_Set_Event &= ~static_cast<u32>(delivered);
        mc_rtk_restore_int(w);
        index = k;
        op = RTK_OP_EVENTS;
        receiver = Rtk_Identity(0, RTK_NO_PROCESS);
        break;
      }
      default:
        RtkI_Error(RTK_ERR_DISPATCH_OBJECT);
        return 4;
    }

    if (index >= pp_TaskDescriptor->v_NbProcessDescriptors || !pp_TaskDescriptor->p_AllProcessDescriptors) {
      RtkI_Error(RTK_ERR_DISPATCH_KIND);
      return 1;
    }
    const t_ProcessDescriptor& desc = pp_TaskDescriptor->p_AllProcessDescriptors[index];
    if (obj.v_TypeOfObj == RTK_OBJ_EVENTS) receiver = Rtk_Identity(0, desc.v_ProcessName);
    bool saved = false;

    if (desc.v_ProcessType == RTK_PROCESS_PLAIN) {
      if (p_RtkProcessTracePoint1) p_RtkProcessTracePoint1(&obj);
      if (obj.v_TypeOfObj == RTK_OBJ_TIMER) Rtk8_ClearTimer(obj.u_ReceivedObj.v_TimerID);
      self->s_CurrentProcess = {Rtk_IdentityInstance(receiver), desc.v_ProcessName};
      desc.u_PtrProcess.p_Function(&obj);
    } else if (desc.v_ProcessType == RTK_PROCESS_FSM) {
      t_FsmCtx* fsm = desc.u_PtrProcess.p_Fsm;
      t_InstanceCtx* inst = FindInstance(fsm, Rtk_IdentityInstance(receiver));
      if (!inst) {
        RtkI_Error(RTK_ERR_DISPATCH_INSTANCE);
        return 2;
      }
      fsm->p_ActiveState = inst->p_ActiveState;
      fsm->p_PrecedentState = inst->p_PrecedentState;
      fsm->v_RunningInstance_id = inst->v_Instance_id;
      obj.v_UserData = inst->v_InstanceUserData;

      const t_OperationDescriptor* row = inst->p_ActiveState;
      for (;;) {
        if (row->s_OperationType == op) break;
        if (row->s_OperationType == RTK_OP_CONTINUE) {
          row = row->NextState;
          continue;
        }
        if (row->s_OperationType == RTK_OP_SAVE && obj.v_TypeOfObj != RTK_OBJ_EVENTS &&
            SaveListHolds(row->u_FsmPtr.p_SaveList, op)) {
          RtkSaveMsgQueue(el, obj.v_TypeOfObj);
          saved = true;
          break;
        }
        if (row->s_OperationType == RTK_OP_DEFAULT) break;
        ++row;
      }
      if (!saved) {
        if (p_RtkProcessTracePoint1) p_RtkProcessTracePoint1(&obj);
        if (obj.v_TypeOfObj == RTK_OBJ_TIMER) Rtk8_ClearTimer(obj.u_ReceivedObj.v_TimerID);
        t_RtkState candidate = nullptr;
        if (row->u_FsmPtr.p_Handler) {
          self->s_CurrentProcess = {inst->v_Instance_id, desc.v_ProcessName};
          candidate = row->u_FsmPtr.p_Handler(&obj);
        }
        t_RtkState next = row->NextState == RTK_NEXT_FROM_HANDLER ? candidate : row->NextState;
        if (next && next != inst->p_ActiveState) {
          inst->p_PrecedentState = inst->p_ActiveState;
          inst->p_ActiveState = next;
          RtkRestoreMsgQueue();
        }
      }
    } else {
      RtkI_Error(RTK_ERR_DISPATCH_KIND);
      return 1;
    }

    self->s_CurrentProcess = {RTK_NO_PROCESS, RTK_NO_PROCESS};
    if (index < 4) waitMask |= static_cast<u16>(lastGroup & obj.v_UserEventMask);
    if (obj.v_TypeOfObj == RTK_OBJ_MESSAGE && !saved) {
      RtkReleaseMemory(reinterpret_cast<u8*>(el) + RTK_CLUSTER_HEADER_SIZE);
    }
  }
}

// ---- instances and states ------------------------------------------------------------

u16 Rtk05_3CreateProcessInstance(u8 sp_ProcessName, u8* pp_AddressFor_InstanceCreated_id) {
  trace_Rtk05_3CreateProcessInstance(sp_ProcessName, pp_AddressFor_InstanceCreated_id);
  const t_ProcessDescriptor* d = sp_ProcessName < v_NbProcessInSys ? DescriptorOf(sp_ProcessName) : nullptr;
  if (!d || d->v_ProcessType != RTK_PROCESS_FSM) {
    RtkI_Error(RTK_ERR_CREATE_PROCESS);
    return 1;
  }
  t_FsmCtx* fsm = d->u_PtrProcess.p_Fsm;
  t_InstanceCtx* prev = nullptr;
  t_InstanceCtx* cur = fsm->p_InstanceCtxTop;
  u8 id = 0;
  while (cur && cur->v_Instance_id == id) {
    prev = cur;
    cur = cur->p_Next;
    ++id;
  }
  if (id >= RTK_MAX_INSTANCES) {
    if (pp_AddressFor_InstanceCreated_id) *pp_AddressFor_InstanceCreated_id = 0;
    RtkI_Error(RTK_ERR_CREATE_FULL);
    return 3;
  }
  auto* ctx = static_cast<t_InstanceCtx*>(RtkGetMemory(sizeof(t_InstanceCtx)));
  if (!ctx) return 3;
  ctx->v_Instance_id = id;
  ctx->p_ActiveState = d->v_InitialState;
  ctx->p_PrecedentState = d->v_InitialState;
  ctx->v_InstanceUserData = 0;
  ctx->p_Next = cur;
  if (prev)
    prev->p_Next = ctx;
  else
    fsm->p_InstanceCtxTop = ctx;
  if (pp_AddressFor_InstanceCreated_id) *pp_AddressFor_InstanceCreated_id = id;
  return RTK_OK;
}

u16 Rtk05_6SetProcessInstanceUserData(u8 sp_ProcessName, u8 vp_ProcessInstance_id, t_RtkWord vp_InstanceUserData) {
  trace_Rtk05_6SetProcessInstanceUserData(sp_ProcessName, vp_ProcessInstance_id, vp_InstanceUserData);
  const t_ProcessDescriptor* d = DescriptorOf(sp_ProcessName);
  if (d && d->v_ProcessType == RTK_PROCESS_PLAIN) return RTK_OK;
  if (!d || d->v_ProcessType != RTK_PROCESS_FSM) {
    RtkI_Error(RTK_ERR_USERDATA_KIND);
    return 1;
  }
  t_InstanceCtx* i = FindInstance(d->u_PtrProcess.p_Fsm, vp_ProcessInstance_id);
  if (!i) {
    RtkI_Error(RTK_ERR_USERDATA_INSTANCE);
    return 2;
  }
  i->v_InstanceUserData = vp_InstanceUserData;
  return RTK_OK;
}

u16 Rtk05_7GetProcessInstance(u8 sp_ProcessName, u8* pp_AddressFor_Instance_id) {
  trace_Rtk05_7GetProcessInstance(sp_ProcessName, pp_AddressFor_Instance_id);
  const t_ProcessDescriptor* d = DescriptorOf(sp_ProcessName);
  if (d && d->v_ProcessType == RTK_PROCESS_PLAIN) return RTK_OK;
  if (!d || d->v_ProcessType != RTK_PROCESS_FSM) {
    RtkI_Error(RTK_ERR_GETINST_KIND);
    return 1;
  }
  *pp_AddressFor_Instance_id = d->u_PtrProcess.p_Fsm->v_RunningInstance_id;
  return RTK_OK;
}

u16 Rtk05_8GetPrecedentProcessState(u8 sp_ProcessName, t_RtkState* sp_AddressFor_PrecedentState) {
  trace_Rtk05_8GetPrecedentProcessState(sp_ProcessName, sp_AddressFor_PrecedentState);
  const t_ProcessDescriptor* d = DescriptorOf(sp_ProcessName);
  if (d && d->v_ProcessType == RTK_PROCESS_PLAIN) return RTK_OK;
  if (!d || d->v_ProcessType != RTK_PROCESS_FSM) {
    RtkI_Error(RTK_ERR_PRECSTATE_KIND);
    return 1;
  }
  *sp_AddressFor_PrecedentState = d->u_PtrProcess.p_Fsm->p_PrecedentState;
  return RTK_OK;
}

u16 Rtk05_9GetActiveProcessState(u8 sp_ProcessName, t_RtkState* pp_AddressFor_ActiveState) {
  trace_Rtk05_9GetActiveProcessState(sp_ProcessName, pp_AddressFor_ActiveState);
  const t_ProcessDescriptor* d = DescriptorOf(sp_ProcessName);
  if (d && d->v_ProcessType == RTK_PROCESS_PLAIN) return RTK_OK;
  if (!d || d->v_ProcessType != RTK_PROCESS_FSM) {
    RtkI_Error(RTK_ERR_ACTSTATE_KIND);
    return 1;
  }
  *pp_AddressFor_ActiveState = d->u_PtrProcess.p_Fsm->p_ActiveState;
  return RTK_OK;
}

u16 Rtk05_13GetCurrentInstanceState(u8 sp_ProcessName, u8 vp_InstanceId, t_RtkState* sp_AddressFor_CurrentState) {
  trace_Rtk05_13GetCurrentInstanceState(sp_ProcessName, vp_InstanceId, sp_AddressFor_CurrentState);
  const t_ProcessDescriptor* d = DescriptorOf(sp_ProcessName);
  if (d && d->v_ProcessType == RTK_PROCESS_PLAIN) return RTK_OK;
  if (!d || d->v_ProcessType != RTK_PROCESS_FSM) {
    RtkI_Error(RTK_ERR_CURSTATE_KIND);
    return 1;
  }
  t_InstanceCtx* i = FindInstance(d->u_PtrProcess.p_Fsm, vp_InstanceId);
  if (!i) {
    RtkI_Error(RTK_ERR_CURSTATE_INSTANCE);
    return 2;
  }
  *sp_AddressFor_CurrentState = i->p_ActiveState;
  return RTK_OK;
}

u16 Rtk05_12GetCurrentProcessIdentity(t_ProcessIdentityFields* pp_ProcessIdentity) {
  trace_Rtk05_12GetCurrentProcessIdentity(pp_ProcessIdentity);
  if (v_RtkInitFlag) {
    *pp_ProcessIdentity = {RTK_INSTANCE_START, RTK_NO_PROCESS};
  } else if (RtkI_AtInterruptLevel()) {
    *pp_ProcessIdentity = {RTK_INSTANCE_INTERRUPT, RTK_NO_PROCESS};
  } else {
    *pp_ProcessIdentity = p_Rtk_PtrCurrentTask->s_CurrentProcess;
  }
  return RTK_OK;
}

// ---- mailbox maintenance ----------------------------------------------------------------

u16 RtkNumberMsgInMailBox(u8 vp_TaskId, u8 vp_Filter) {
  trace_RtkNumberMsgInMailBox(vp_TaskId, vp_Filter);
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_NBMSG_TASK);
    return 0;
  }
  const t_rtk_AssociatedQueues& q = a_TaskDescTable[vp_TaskId].s_MbxQueue.s_MsgQueue;
  u16 n = 0;
  if (vp_Filter & 1) n = static_cast<u16>(n + q.s_NormalQueue.v_NumberMsgInQueue);
  if (vp_Filter & 2) n = static_cast<u16>(n + q.s_MemorisedQueue.v_NumberMsgInQueue);
  return n;
}

u16 Rtk70_11MaxMsgInMailbox(u8 vp_TaskId) {
  trace_Rtk70_11MaxMsgInMailbox(vp_TaskId);
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_MAXMSG_TASK);
    return 0;
  }
  return a_TaskDescTable[vp_TaskId].s_MbxQueue.v_MaxNumberMsgMailbox;
}

u8 RtkInitMailBox(u8 vp_TaskId) {
  trace_RtkInitMailBox(vp_TaskId);
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_INITMBX_TASK);
    return 0;
  }
  t_RtkTaskDesc* t = &a_TaskDescTable[vp_TaskId];
  t_rtk_CounterQueue* queues[2] = {&t->s_MbxQueue.s_MsgQueue.s_NormalQueue, &t->s_MbxQueue.s_MsgQueue.s_MemorisedQueue};
  for (t_rtk_CounterQueue* q : queues) {
    t_RtkStatusWord w = mc_rtk_save_disable_int();
    u16 n = q->v_NumberMsgInQueue;
    void* el = q->p_First;
    *q = t_rtk_CounterQueue{nullptr, nullptr, 0};
    mc_rtk_restore_int(w);
    while (n-- > 0 && el) {
      t_RtkWord link = *RtkI_Link(el);
      void* next = reinterpret_cast<void*>(link & ~t_RtkWord{1});
      if (link & RTK_KIND_TIMER) {
        *RtkI_Link(el) = RTK_KIND_TIMER;
        Rtk8_ClearTimer(static_cast<t_RtkTimer*>(el)->v_TimerID);
      } else {
        *RtkI_Link(el) = RTK_FREE_MARKER;
        RtkReleaseMemory(static_cast<u8*>(el) + RTK_CLUSTER_HEADER_SIZE);
      }
      el = next;
    }
  }
  t->v_Set_Event &= ~RTK_EVENT_MAILBOX;
  return RTK_OK;
}
