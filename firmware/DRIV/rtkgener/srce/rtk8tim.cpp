// Kernel timers: one delta list of running timers ordered by expiry, an expired
// list of entries whose expiry travels through a mailbox, and a free list. The
// entries link by 16-bit byte distances from the table's start.
#include "basictypes.h"
#include "rtkpriv.h"
#include "rtkhooks.h"

t_RtkTimer a_TimDescTable[RTK_NB_TIMER];
u32 v_Rtk_TickCounter = 0;
// Non-zero makes RtkStartTimer return 0 without starting anything.
u8 v_Rtk_EnableTimer = 0;
u16 p_Rtk_PtrFirstFreeTimer = 0xFFFF;
u16 p_Rtk_PtrFirstUsedTimer = 0xFFFF;
u16 p_Rtk_PtrLastUsedTimer = 0xFFFF;
// Sum of the running deltas, which is the time to the last expiry. Expiries at 5, 8 and 12 ticks
// are held as 5, 3 and 4 with 12 here; InsertRunning can then append at the tail without a walk.
u32 v_Rtk_TailTimerCount = 0;
u16 p_Rtk_PtrFirstExpiredTimer = 0xFFFF;
u16 p_Rtk_PtrLastExpiredTimer = 0xFFFF;

namespace {

constexpr u16 kNone = 0xFFFF;

// Distances are 16 bits wide, so entries must start less than 0xFFFF bytes into the table, the
// value that stands for none.
inline t_RtkTimer* At(u16 off) {
  return off == kNone ? nullptr : reinterpret_cast<t_RtkTimer*>(reinterpret_cast<u8*>(a_TimDescTable) + off);
}
inline u16 Off(const t_RtkTimer* t) {
  return t ? static_cast<u16>(reinterpret_cast<const u8*>(t) - reinterpret_cast<const u8*>(a_TimDescTable)) : kNone;
}

void PushFree(t_RtkTimer* t) {
  t->v_NextPtrTimer = p_Rtk_PtrFirstFreeTimer;
  p_Rtk_PtrFirstFreeTimer = Off(t);
}

t_RtkTimer* PopFree() {
  t_RtkTimer* t = At(p_Rtk_PtrFirstFreeTimer);
  if (t) p_Rtk_PtrFirstFreeTimer = t->v_NextPtrTimer;
  return t;
}

// Removes a running entry (its delta goes to its successor).
void UnlinkRunning(t_RtkTimer* t, t_RtkTimer* prev) {
  // The successor takes over the delta so that later expiries stay in place: removing the 3 from
  // 5, 3, 4 leaves 5, 7. Without a successor the total shrinks instead, and prev becomes the tail.
  t_RtkTimer* next = At(t->v_NextPtrTimer);
  if (next) {
    next->v_Counter += t->v_Counter;
  } else {
    p_Rtk_PtrLastUsedTimer = Off(prev);
    v_Rtk_TailTimerCount -= t->v_Counter;
  }
  if (prev)
    prev->v_NextPtrTimer = t->v_NextPtrTimer;
  else
    p_Rtk_PtrFirstUsedTimer = t->v_NextPtrTimer;
  if (p_Rtk_PtrFirstUsedTimer == kNone) {
    p_Rtk_PtrLastUsedTimer = kNone;
    v_Rtk_TailTimerCount = 0;
  }
  t->v_NextPtrTimer = kNone;
}

// Inserts an entry by expiry `count` ticks from now, keeping deltas.
void InsertRunning(t_RtkTimer* t, u32 count) {
  t_RtkTimer* head = At(p_Rtk_PtrFirstUsedTimer);
  if (!head) {
    t->v_Counter = count;
    t->v_NextPtrTimer = kNone;
    p_Rtk_PtrFirstUsedTimer = p_Rtk_PtrLastUsedTimer = Off(t);
    v_Rtk_TailTimerCount = count;
    return;
  }
  if (head->v_Counter > count) {
    t->v_Counter = count;
    // The old head gives up what the new one takes, so the total is unchanged.
    head->v_Counter -= count;
    t->v_NextPtrTimer = Off(head);
    p_Rtk_PtrFirstUsedTimer = Off(t);
    return;
  }
  if (count >= v_Rtk_TailTimerCount) {
    t->v_Counter = count - v_Rtk_TailTimerCount;
    t->v_NextPtrTimer = kNone;
    At(p_Rtk_PtrLastUsedTimer)->v_NextPtrTimer = Off(t);
    p_Rtk_PtrLastUsedTimer = Off(t);
    v_Rtk_TailTimerCount = count;
    return;
  }
  // In the middle: before the first entry (after the head) expiring not before it.
  t_RtkTimer* prev = head;
  u32 sum = head->v_Counter;
  t_RtkTimer* cur = At(head->v_NextPtrTimer);
  // No test for the list's end is needed, because count is below the total here. For 7 ticks in 5,
  // 3, 4 the walk stops at the 3 with sum 5; the new entry gets 2 and the 3 becomes 1.
  while (sum + cur->v_Counter < count) {
    sum += cur->v_Counter;
    prev = cur;
    cur = At(cur->v_NextPtrTimer);
  }
  t->v_Counter = count - sum;
  cur->v_Counter -= t->v_Counter;
  t->v_NextPtrTimer = Off(cur);
  prev->v_NextPtrTimer = Off(t);
}

t_RtkTimer* FindRunning(t_TimerID id, t_RtkTimer** prevOut) {
  t_RtkTimer* prev = nullptr;
  for (t_RtkTimer* t = At(p_Rtk_PtrFirstUsedTimer); t; prev = t, t = At(t->v_NextPtrTimer)) {
    if (t->v_TimerID == id) {
      *prevOut = prev;
      return t;
    }
  }
  return nullptr;
}

// Unlinks the first expired entry with the ID; null when none.
t_RtkTimer* TakeExpired(t_TimerID id) {
  t_RtkTimer* prev = nullptr;
  // A periodic timer can have several expired entries under one ID; the oldest is taken.
  for (t_RtkTimer* t = At(p_Rtk_PtrFirstExpiredTimer); t; prev = t, t = At(t->v_NextPtrTimer)) {
    if (t->v_TimerID != id) continue;
    if (prev)
      prev->v_NextPtrTimer = t->v_NextPtrTimer;
    else
      p_Rtk_PtrFirstExpiredTimer = t->v_NextPtrTimer;
    if (p_Rtk_PtrLastExpiredTimer == Off(t)) p_Rtk_PtrLastExpiredTimer = Off(prev);
    t->v_NextPtrTimer = kNone;
    return t;
  }
  return nullptr;
}

void AppendExpired(t_RtkTimer* t) {
  t->v_NextPtrTimer = kNone;
  if (t_RtkTimer* last = At(p_Rtk_PtrLastExpiredTimer))
    last->v_NextPtrTimer = Off(t);
  else
    p_Rtk_PtrFirstExpiredTimer = Off(t);
  p_Rtk_PtrLastExpiredTimer = Off(t);
}

// Starts a timer (interrupts masked); false when no entry is free.
bool StartLocked(t_TimerID id, u8 task, u32 count, u8 type, u32 precision, u32 initial) {
  t_RtkTimer* t = PopFree();
  if (!t) return false;
  t->v_TimerID = id;
  t->v_TaskId = task;
  t->v_TypeOfTimer = type;
  t->v_Precision = precision;
  t->v_CounterInitial = initial;
  // A link word with just the kind bit: a timer that is in no queue yet.
  t->p_PtrNext = RTK_KIND_TIMER;
  InsertRunning(t, count);
  return true;
}

}  // namespace

void RtkI_InitTimers() {
  p_Rtk_PtrFirstFreeTimer = kNone;
  // Counting down leaves entry 0 at the head of the free list.
  for (int i = v_RtkNbTimer - 1; i >= 0; --i) {
    a_TimDescTable[i] = t_RtkTimer{0, RTK_KIND_TIMER, 0, 0, 0, kNone, 0, 0};
    PushFree(&a_TimDescTable[i]);
  }
  p_Rtk_PtrFirstUsedTimer = p_Rtk_PtrLastUsedTimer = kNone;
  p_Rtk_PtrFirstExpiredTimer = p_Rtk_PtrLastExpiredTimer = kNone;
  v_Rtk_TailTimerCount = 0;
  v_Rtk_TickCounter = 0;
}

u8 RtkStartTimer(t_TimerID vp_TimerID, u8 vp_Task, u32 vp_Count, u8 vp_TypeOfTimer, u32 vp_Precision) {
  trace_RtkStartTimer(vp_TimerID, vp_Task, vp_Count, vp_TypeOfTimer, vp_Precision);
  if (v_Rtk_EnableTimer) return 0;
  if (vp_Task >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_TIMER_TASK);
    return 0;
  }
  if (vp_Precision > vp_Count) {
    RtkI_Error(RTK_ERR_TIMER_PRECISION);  // non-blocking: corrected and started
    vp_Precision = vp_Count;
  }
  // One-shot timers count one tick more (the current tick is partly gone). A
  // periodic timer of 0 ticks would expire for ever within one tick: it runs
  // with a period of 1.
  u32 count = vp_TypeOfTimer == RTK_TIMER_ONE_SHOT ? vp_Count + 1 : (vp_Count ? vp_Count : 1);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTimer* prev = nullptr;
  // A running timer is restarted in its own entry, so this cannot fail for lack of a free one.
  // Expired entries with the same ID are not looked at.
  if (t_RtkTimer* t = FindRunning(vp_TimerID, &prev)) {
    if (t->v_TaskId != vp_Task) {
      mc_rtk_restore_int(w);
      RtkI_Error(RTK_ERR_TIMER_OTHERTASK);
      return 0;
    }
    UnlinkRunning(t, prev);
    t->v_TypeOfTimer = vp_TypeOfTimer;
    t->v_Precision = vp_Precision;
    t->v_CounterInitial = count;
    InsertRunning(t, count);
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  if (!StartLocked(vp_TimerID, vp_Task, count, vp_TypeOfTimer, vp_Precision, count)) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_TIMER_NOFREE);
    return 0;
  }
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 RtkStopTimer(t_TimerID vp_TimerID) {
  trace_RtkStopTimer(vp_TimerID);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTimer* prev = nullptr;
  if (t_RtkTimer* t = FindRunning(vp_TimerID, &prev)) {
    UnlinkRunning(t, prev);
    PushFree(t);
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  if (t_RtkTimer* t = TakeExpired(vp_TimerID)) {
    u8 task = t->v_TaskId;
    PushFree(t);
    // The entry is still linked in the task's mailbox by a separate word, so it must leave that
    // queue before interrupts are restored and it can be reused.
    Rtk8_TimerExtract(task, vp_TimerID);
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  mc_rtk_restore_int(w);
  return RTK_TIMER_NOT_FOUND;
}

u32 RtkTimerExtractValue(t_TimerID vp_TimerID) {
  trace_RtkTimerExtractValue(vp_TimerID);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  u32 sum = 0;
  for (t_RtkTimer* t = At(p_Rtk_PtrFirstUsedTimer); t; t = At(t->v_NextPtrTimer)) {
    sum += t->v_Counter;
    if (t->v_TimerID == vp_TimerID) {
      mc_rtk_restore_int(w);
      return sum;
    }
  }
  mc_rtk_restore_int(w);
  // Reached when no running timer has this ID; an expired one counts as absent.
  return 0;
}

void Rtk8_TimerHandler() {
  ++v_Rtk_TickCounter;
  t_RtkTimer* head = At(p_Rtk_PtrFirstUsedTimer);
  if (!head) return;
  // One decrement ages the whole list, as later entries count from the one before.
  --head->v_Counter;
  --v_Rtk_TailTimerCount;
  // Entries with a delta of 0 behind the head fall due in the same tick. The loop relies on a
  // periodic timer being restarted with at least 1, which RtkStartTimer ensures.
  while ((head = At(p_Rtk_PtrFirstUsedTimer)) && head->v_Counter == 0) {
    p_Rtk_PtrFirstUsedTimer = head->v_NextPtrTimer;
    if (p_Rtk_PtrFirstUsedTimer == kNone) {
      p_Rtk_PtrLastUsedTimer = kNone;
      v_Rtk_TailTimerCount = 0;
    }
    AppendExpired(head);
    RtkTimerSend(head->v_TaskId, head);
    // The expired entry travels to the task, so the next period needs a second entry from the free
    // list; when none is left, the periodic timer ends with the error.
    if (head->v_TypeOfTimer != RTK_TIMER_ONE_SHOT &&
        !StartLocked(head->v_TimerID, head->v_TaskId, head->v_CounterInitial, head->v_TypeOfTimer, head->v_Precision,
                     head->v_CounterInitial)) {
      RtkI_Error(RTK_ERR_TIMER_NOFREE);
    }
  }
}

u8 Rtk8_ClearTimer(t_TimerID vp_TimerID) {
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  // Frees the expired entry without touching a mailbox, unlike RtkStopTimer.
  t_RtkTimer* t = TakeExpired(vp_TimerID);
  if (!t) {
    mc_rtk_restore_int(w);
    RtkI_Error(RTK_ERR_CLEARTIMER_ABSENT);
    return 0;
  }
  PushFree(t);
  mc_rtk_restore_int(w);
  return RTK_OK;
}

u8 Rtk8_ExtractTimerOfQueue(t_rtk_CounterQueue* pp_Queue, t_TimerID vp_TimerID) {
  void* prev = nullptr;
  void* el = pp_Queue->p_First;
  for (u16 n = pp_Queue->v_NumberMsgInQueue; n > 0 && el; --n) {
    t_RtkWord link = *RtkI_Link(el);
    // The low bit of a link word tells whether the element itself is a timer; the rest is the
    // address of the next element.
    void* next = reinterpret_cast<void*>(link & ~t_RtkWord{1});
    if ((link & RTK_KIND_TIMER) && static_cast<t_RtkTimer*>(el)->v_TimerID == vp_TimerID) {
      if (prev) {
        // The predecessor takes over the address but keeps its own kind bit; copying the removed
        // timer's bit would turn a message into a timer.
        t_RtkWord* pl = RtkI_Link(prev);
        *pl = (*pl & RTK_KIND_TIMER) | (link & ~t_RtkWord{1});
      } else {
        pp_Queue->p_First = next;
      }
      if (pp_Queue->p_Last == el) pp_Queue->p_Last = prev;
      if (--pp_Queue->v_NumberMsgInQueue == 0) pp_Queue->p_First = pp_Queue->p_Last = nullptr;
      *RtkI_Link(el) = RTK_KIND_TIMER;
      return RTK_OK;
    }
    prev = el;
    el = next;
  }
  return RTK_TIMER_NOT_FOUND;
}

u8 Rtk8_TimerExtract(u8 vp_TaskId, t_TimerID vp_TimerID) {
  if (vp_TaskId >= v_RtkNbTask) {
    RtkI_Error(RTK_ERR_TIMEXTRACT_TASK);
    return 0;
  }
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_TaskDescTable[vp_TaskId];
  t_rtk_CounterQueue& normal = t->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  if (Rtk8_ExtractTimerOfQueue(&normal, vp_TimerID) == RTK_OK) {
    // With the queue empty the event must go too, or the task would find it set with no message to
    // read.
    if (normal.v_NumberMsgInQueue == 0) t->v_Set_Event &= ~RTK_EVENT_MAILBOX;
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  if (Rtk8_ExtractTimerOfQueue(&t->s_MbxQueue.s_MsgQueue.s_MemorisedQueue, vp_TimerID) == RTK_OK) {
    mc_rtk_restore_int(w);
    return RTK_OK;
  }
  mc_rtk_restore_int(w);
  RtkI_Error(RTK_ERR_TIMEXTRACT_ABSENT);
  return 0;
}

u32 RtkDetermineSleep() {
  trace_RtkDetermineSleep();
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkTimer* t = At(p_Rtk_PtrFirstUsedTimer);
  if (!t) {
    mc_rtk_restore_int(w);
    return 0xFFFFFFFF;
  }
  // Finds the longest sleep that the timers' tolerances allow. With expiry 10 and precision 5 the
  // limit is 15; an entry at 12 with precision 1 lowers it to 13; one at 20 with precision 2 could
  // begin at 18 and ends the search. Signed 64-bit sums allow an expiry below its precision.
  s64 e = t->v_Counter;
  s64 limit = e + t->v_Precision;
  for (t = At(t->v_NextPtrTimer); t; t = At(t->v_NextPtrTimer)) {
    e += t->v_Counter;
    if (e - static_cast<s64>(t->v_Precision) > limit) break;
    if (e + static_cast<s64>(t->v_Precision) < limit) limit = e + t->v_Precision;
  }
  mc_rtk_restore_int(w);
  return static_cast<u32>(limit);
}

u8 RtkUpdateTimerAfterSleep(u32 vp_SleepDuration) {
  trace_RtkUpdateTimerAfterSleep(vp_SleepDuration);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  v_Rtk_TickCounter += vp_SleepDuration;
  v_Rtk_TailTimerCount = vp_SleepDuration >= v_Rtk_TailTimerCount ? 0 : v_Rtk_TailTimerCount - vp_SleepDuration;
  bool due = false;
  bool allDue = true;
  s64 e = 0;
  for (t_RtkTimer* t = At(p_Rtk_PtrFirstUsedTimer); t; t = At(t->v_NextPtrTimer)) {
    e += t->v_Counter;
    if (e - static_cast<s64>(t->v_Precision) <= static_cast<s64>(vp_SleepDuration)) {
      // The first due entry gets 1 and those after it 0, so the one handler call below expires
      // them together. After sleeping 13 with expiries 10, 12 and 20 (precisions 5, 1 and 2) the
      // deltas become 1, 0 and 7.
      t->v_Counter = due ? 0 : 1;
      due = true;
    } else {
      t->v_Counter = static_cast<u32>(e - vp_SleepDuration);
      allDue = false;
      // Later deltas are relative to this entry and need no change.
      break;
    }
  }
  if (due) {
    // The extra 1 matches the delta given to the first due entry and is taken off again by
    // Rtk8_TimerHandler.
    v_Rtk_TailTimerCount = allDue ? 1 : v_Rtk_TailTimerCount + 1;
    // The region holds back task switches until the handler has dealt with the due entries.
    RtkEnterRegion();
    Rtk8_TimerHandler();
    RtkLeaveRegion();
  }
  mc_rtk_restore_int(w);
  return RTK_OK;
}

void Rtk80_13SetTickCounterValue(u32 vp_Value) {
  trace_Rtk80_13SetTickCounterValue(vp_Value);
  // Running timers are unaffected, since they count in deltas and do not read the tick counter.
  v_Rtk_TickCounter = vp_Value;
}
u32 Rtk80_14GetTickCounterValue() {
  trace_Rtk80_14GetTickCounterValue();
  return v_Rtk_TickCounter;
}
