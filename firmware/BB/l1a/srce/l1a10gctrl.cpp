// L1A's neighbour work while it is in a packet mode: the arbitration of the
// two neighbour queues of L1S between the cells (the priority array, one cell
// per order priority; the orders each packet mode allows; the choice of the
// next order for the normal queue, priorities 0 to 5, and the pre-emptive
// queue, 6 to 9, so that orders of the two queues keep 5 frames apart), the
// control step run after every message (L1S results to the cell whose order
// they answer, RR's requests that start cell work, the neighbour clock on the
// packet measurement period), the cell-context services and the conversion
// of the cells between GSM and GPRS control.
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1s.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_task.h"

#include "din3def.h"

// A queue is free when its p_Cell is null. The other fields are filled by Grant and survive a
// release, which clears p_Cell alone. l1a10_4PreEmpQueueResult depends on that: it hands the
// pre-emptive queue back by restoring p_Cell, with the times, priority and message count still in
// place.
t_l1a_NCellQueueUser s_l1a_NCellQueue;
t_l1a_NCellQueueUser s_l1a_PreEmpQueue;

namespace {
constexpr u8 L1A_MODE_PACK_IDLE = 5, L1A_MODE_PACK_ACCESS = 6, L1A_MODE_TRANSFER = 7;
constexpr u8 PRIO_NORMAL_TOP = 5, PRIO_PREEMPTIVE_TOP = 9, PRIO_PREEMPTIVE_LOW = 6;

// Paging class by PagingAction: 0 split paging, 1 the GSM paging group.
constexpr u8 ar_l1a_PackPagingAction[5] = {0, 0, 1, 1, 0};
// [activity][MultiframeConfig][paging class]: orders allowed in packet idle.
constexpr u8 ar_l1a_PackIdleOrder[9][2][3] = {{{1, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 1, 1}},
                                              {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 1}, {1, 1, 1}},
                                              {{0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {0, 0, 0}}};
// [activity][MultiframeConfig]: packet access and transfer.
constexpr u8 ar_l1a_PackFullOrder[9][2] = {{0, 1}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
// Read as [activity][0 or 1 for MultiframeConfig]. Activity 1, for example, is {1, 0}: allowed in
// transfer while MultiframeConfig is 0, refused once it is set.
constexpr u8 ar_l1a_TransferOrder[9][2] = {{1, 1}, {1, 0}, {1, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 0}};

// Near is dereferenced unchecked, so a caller must know that the cell has its Near context.
// l1a10_6UpdPrioArray tests it before it puts a cell in the priority array.
const t_l1a_Order& Order(const t_l1a_CtxCell* pp_Cell) { return pp_Cell->Near->OrderList; }

bool OwnsAQueue(const t_l1a_CtxCell* pp_Cell) {
  return s_l1a_NCellQueue.p_Cell == pp_Cell || s_l1a_PreEmpQueue.p_Cell == pp_Cell;
}

// The later choice ends more than 5 frames before the current choice starts.
bool EndsBefore(const t_l1a_CtxCell* pp_Later, const t_l1a_CtxCell* pp_Choice) {
  // The comparison is strict. With a gap of 5, a later choice stopping at frame 100 gives 105, so
  // the current choice must start at 106 or after. The frame helpers take care of the wrap at
  // 42432, which a plain < would get wrong.
  return l1a2_27T1LowerT2Mod42432(l1a2_26T1PlusT2Mod42432(Order(pp_Later).stop_time, L1A_ORDER_GAP),
                                  Order(pp_Choice).exec_time.tdma_frame) != 0;
}

// Walks from the highest priority down. The first cell that fits beside the other queue's user
// becomes the choice, and a lower one replaces it only if it is finished before the choice starts.
// With priority 5 at frames 200 to 210 and priority 3 at 100 to 110, 115 lies before 200, so
// priority 3 goes first and fills the idle time. Returns null when no cell fits.
t_l1a_CtxCell* Choose(u8 vp_Top, u8 vp_Low, const t_l1a_NCellQueueUser& sp_Other, bool vp_Preemptive) {
  t_l1a_CtxCell* choice = nullptr;
  for (s32 p = vp_Top; p >= vp_Low; --p) {
    t_l1a_CtxCell* c = p_l1a_PrioArray[p];
    if (c == nullptr) continue;
    bool skip = false;
    if (sp_Other.p_Cell != nullptr) {
      // Priority 6 is exempt from the gap rule in both directions: a pre-emptive candidate of
      // priority 6 is taken whatever the normal queue holds, and normal candidates ignore a
      // pre-emptive user of priority 6. Changing one branch without the other would make the
      // result depend on which order was granted first.
      if (vp_Preemptive)
        skip = p != PRIO_PREEMPTIVE_LOW && !l1a10_19OrderConflictHandle(c, &sp_Other);
      else
        skip = sp_Other.prio != PRIO_PREEMPTIVE_LOW && !l1a10_19OrderConflictHandle(c, &sp_Other);
    }
    if (skip) continue;
    if (choice == nullptr || EndsBefore(c, choice)) choice = c;
  }
  return choice;
}
}  // namespace

void l1a10_5InitPrioArray() {
  for (t_l1a_CtxCell*& c : p_l1a_PrioArray) c = nullptr;
}

bool l1a10_9OrderAllowed(const t_l1a_CtxCell* pp_Cell) {
  const u8 a = Order(pp_Cell).activity;
  // This test also bounds the row index of the three tables below, which have nine rows, so a new
  // activity value needs a new row in each of them.
  if (a > L1A_PACK_ACT_NONE) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_ACTIVITY);
    return false;
  }
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  const u8 mf = k != nullptr && k->MultiframeConfig != 0 ? 1 : 0;
  switch (v_l1a_Mode) {
    case L1A_MODE_PACK_IDLE: {
      // PageMode 2 selects column 2. Otherwise PagingAction selects column 0 or 1, and a missing
      // packet context or an action above 4 falls back to column 0. Example: activity 0 with
      // MultiframeConfig 0 is allowed for PagingAction 1 (column 0) but not for PagingAction 2
      // (column 1).
      u8 cls = 2;
      if (k == nullptr || k->PageMode != 2)
        cls = k != nullptr && k->PagingAction < 5 ? ar_l1a_PackPagingAction[k->PagingAction] : 0;
      return ar_l1a_PackIdleOrder[a][mf][cls] != 0;
    }
    case L1A_MODE_PACK_ACCESS:
      return ar_l1a_PackFullOrder[a][mf] != 0;
    case L1A_MODE_TRANSFER:
      return ar_l1a_TransferOrder[a][mf] != 0;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_ORDER_MODE);
      return false;
  }
}

// Offers the cell's order for the next grant. The call does nothing for a cell without work, a
// cell that already owns a queue, or while v_l1a_WaitMsg is set, so callers may offer a cell
// without testing these first. Offering the same cell twice is harmless.
void l1a10_6UpdPrioArray(t_l1a_CtxCell* pp_Cell) {
  if (pp_Cell == nullptr || pp_Cell->Near == nullptr) return;
  const t_l1a_Order& o = Order(pp_Cell);
  if (o.activity == L1A_PACK_ACT_NONE || OwnsAQueue(pp_Cell) || v_l1a_WaitMsg != 0) return;
  if (!l1a10_9OrderAllowed(pp_Cell)) return;
  if (o.Prio >= L1A_PRIO_SLOTS) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_PACK_PRIO);
    return;
  }
  // An order starting further ahead than the window is not offered yet. It stays in the cell's
  // order list and is offered again on a later message, so a distant order does not occupy a queue
  // early.
  if (l1a2_25T1MinusT2Mod42432(o.exec_time.tdma_frame, v_l1a_RefTime) > L1A_OFFER_WINDOW) return;
  t_l1a_CtxCell*& slot = p_l1a_PrioArray[o.Prio];
  // Two cells of equal priority compete for one slot and the earlier start wins; on a tie the cell
  // already there stays. The loser is not stored anywhere else and has to be offered again on a
  // later message.
  if (slot == nullptr || l1a2_27T1LowerT2Mod42432(o.exec_time.tdma_frame, Order(slot).exec_time.tdma_frame))
    slot = pp_Cell;
}

// Returns true when there is no conflict. With a gap of 5 and a queue user at frames 200 to 210,
// an order fits if it stops by 194 (194 + 5 is below 200) or starts at 216 or later (210 + 5 is
// below 216).
bool l1a10_19OrderConflictHandle(const t_l1a_CtxCell* pp_Cell, const t_l1a_NCellQueueUser* pp_User) {
  const t_l1a_Order& o = Order(pp_Cell);
  if (l1a2_27T1LowerT2Mod42432(l1a2_26T1PlusT2Mod42432(o.stop_time, L1A_ORDER_GAP), pp_User->exec_time)) return true;
  return l1a2_27T1LowerT2Mod42432(l1a2_26T1PlusT2Mod42432(pp_User->stop_time, L1A_ORDER_GAP), o.exec_time.tdma_frame) !=
         0;
}

t_l1a_CtxCell* l1a10_8EvalNCellQueuePrioArray() { return Choose(PRIO_NORMAL_TOP, 0, s_l1a_PreEmpQueue, false); }

t_l1a_CtxCell* l1a10_7EvalPreNCellQueuePrioArray() {
  return Choose(PRIO_PREEMPTIVE_TOP, PRIO_PREEMPTIVE_LOW, s_l1a_NCellQueue, true);
}

// ---- Control step -----------------------------------------------------------------------------------
t_l1a_CellList s_l1a_EMWaitSyncCellList;

namespace {
constexpr u8 CELL_ACTION_NORMAL = 0, CELL_ACTION_BCCH = 3;
// Packet activity -> the GSM sequencer's activity, and the GSM synchronisation state -> packet activity.
constexpr u8 ar_l1a_ConvActGprsToGsm[9] = {128, 131, 129, 130, 134, 134, 134, 134, 134};
// Indexed by Sync.State, not by the GSM activity: states 0 to 14 give activity 0, and 15, 16, 17
// and 18 give 1, 2, 3 and 8. The caller must keep the state at 18 or below.
constexpr u8 ar_l1a_ConvActGsmToGprs[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 8};

// Hands control to the cell's current sequence. A null message means there is no L1S result to
// process: the sequence is being started, granted a queue or told to reschedule, the last marked
// by Sync.State.
void Run(t_l1a_CtxCell* pp_Cell, Msg_t* pp_Msg) {
  if (pp_Cell != nullptr && pp_Cell->Near != nullptr && pp_Cell->Near->FctSeq != nullptr)
    pp_Cell->Near->FctSeq(pp_Msg, pp_Cell);
}

u8 MessageId(const Msg_t* pp_Msg) { return reinterpret_cast<const t_l1s_Header*>(pp_Msg)->v_message_id; }

void FreeQueues() {
  s_l1a_NCellQueue.p_Cell = nullptr;
  s_l1a_PreEmpQueue.p_Cell = nullptr;
}

// The sleep counters and the system information maps are left as they are, so the cell's
// measurement rhythm goes on across the change of sequence. Near must not be null.
void ResetToNCellSeq(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  n->FctSeq = l1a11_0NCellSeq;
  n->OrderList.activity = L1A_PACK_ACT_NONE;
  n->OrderList.MsgId = L1_NONE_U8;
  n->OrderList.result = 0;
  n->Sync.State = 0;
}

// A result for the cell owning the normal queue.
void NCellResult(Msg_t* pp_Msg) {
  // One pass serves the whole list: the owner gets the message, while the other cells have late
  // orders rescheduled and are offered again. The owner is only remembered here, because
  // l1a10_3NCellQueueResult can remove cells from the list being walked.
  t_l1a_CtxCell* taker = nullptr;
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->Near == nullptr) continue;
    if (c == s_l1a_NCellQueue.p_Cell && c->Near->OrderList.MsgId != L1_NONE_U8) {
      // A result with another id leaves the queue with its owner and ends the pass, so the order
      // remains outstanding and the cells further down the list are not offered on this message.
      if (c->Near->OrderList.MsgId != MessageId(pp_Msg)) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_NCELL_ID);
        return;
      }
      // The queue is released before the sequence runs and the cell is offered;
      // l1a10_6UpdPrioArray would otherwise turn the cell's next order away as coming from a queue
      // owner.
      s_l1a_NCellQueue.p_Cell = nullptr;
      Run(c, pp_Msg);
      taker = c;
      l1a10_6UpdPrioArray(c);
      continue;
    }
    if (c == s_l1a_NCellQueue.p_Cell) s_l1a_NCellQueue.p_Cell = nullptr;  // no request outstanding: released
    l1a10_18ReschedOutOfDateOrder(c);
    l1a10_6UpdPrioArray(c);
  }
  if (taker == nullptr) {
    s_l1a_NCellQueue.p_Cell = nullptr;
    return;
  }
  l1a10_3NCellQueueResult(taker);
}

// A result for the cell owning the pre-emptive queue.
void PreEmpResult(Msg_t* pp_Msg) {
  t_l1a_CtxCell* owner = nullptr;
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->Near == nullptr) continue;
    if (c != s_l1a_PreEmpQueue.p_Cell) {
      l1a10_18ReschedOutOfDateOrder(c);
      l1a10_6UpdPrioArray(c);
      continue;
    }
    owner = c;
    t_l1a_Order& o = c->Near->OrderList;
    // With no id to match, messages are only counted. If two were still expected, the first two
    // take the count from 2 to 0 with result 1, which keeps the queue, and the next one releases
    // it.
    if (o.MsgId == L1_NONE_U8) {
      if (s_l1a_PreEmpQueue.v_NbWaitMsg != 0) {
        --s_l1a_PreEmpQueue.v_NbWaitMsg;
        o.result = 1;
      } else {
        // Must come before the reschedule, which skips any cell that still owns a queue.
        s_l1a_PreEmpQueue.p_Cell = nullptr;
        l1a10_18ReschedOutOfDateOrder(c);
      }
    } else {
      if (o.MsgId != MessageId(pp_Msg)) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_PEMP_ID);
        return;
      }
      s_l1a_PreEmpQueue.p_Cell = nullptr;
      if (s_l1a_PreEmpQueue.v_NbWaitMsg != 0) --s_l1a_PreEmpQueue.v_NbWaitMsg;
      Run(c, pp_Msg);
    }
    l1a10_6UpdPrioArray(c);
  }
  if (owner == nullptr) {
    s_l1a_PreEmpQueue.p_Cell = nullptr;
    return;
  }
  l1a10_4PreEmpQueueResult(owner);
}

// The packet measurement period's clock of the neighbour cells.
void NeighbourClock() {
  // The sleep counters are in units of this clock and count down at different rates for each
  // sequence.
  l1a_AgeDeletedCells(1);
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    t_l1a_CtxNear* n = c->Near;
    if (n == nullptr) continue;
    t_l1a_CtxTime& t = n->Time;
    if (n->FctSeq == l1a11_3ServSeq) {
      // Loaded with 30 and lowered by 2, the counter runs out on the 15th period. It is not
      // reloaded here, so the test for no activity is what prevents a read already under way from
      // being started again.
      t.CmptSleepTime2 = static_cast<s16>(t.CmptSleepTime2 - 2);
      if (t.CmptSleepTime2 <= 0 && n->OrderList.activity == L1A_PACK_ACT_NONE) {
        n->SIToDecode.CurSysInfoMap = n->SIToDecode.SysInfoMap;
        n->OrderList.activity = L1A_PACK_ACT_SERV_BCCH;
        Run(c, nullptr);
      }
    } else if (n->FctSeq == l1a11_0NCellSeq) {
      // From 60 in steps of 12 the cell is due on the fifth period. CmptSleepTime2 is lowered by
      // one only on such a due check, so it counts checks rather than periods: starting at 30, the
      // 30th check becomes a combined BSIC and BCCH order.
      t.CmptSleepTime1 = static_cast<s16>(t.CmptSleepTime1 - 12);
      if (t.CmptSleepTime1 <= 0 && n->OrderList.activity == L1A_PACK_ACT_NONE) {
        n->OrderList.activity = L1A_PACK_ACT_BSIC;
        if (c->CellAction == CELL_ACTION_NORMAL || c->CellAction == CELL_ACTION_BCCH) {
          t.CmptSleepTime2 = static_cast<s16>(t.CmptSleepTime2 - 1);
          if (t.CmptSleepTime2 <= 0) n->OrderList.activity = L1A_PACK_ACT_BSIC_BCCH;
        }
        Run(c, nullptr);
      }
    } else if (n->FctSeq == l1a11_2HighBCCHSeq) {
      // The counters keep running during this reading but start nothing. When the cell is put back
      // to l1a11_0NCellSeq, its due times have moved on as if it had never left.
      t.CmptSleepTime1 = static_cast<s16>(t.CmptSleepTime1 - 12);
      if (t.CmptSleepTime1 <= 0 && c->CellAction == CELL_ACTION_NORMAL)
        t.CmptSleepTime2 = static_cast<s16>(t.CmptSleepTime2 - 1);
    }
    l1a10_6UpdPrioArray(c);
  }
}

// The sequence runs first and the queue entry is copied afterwards, so the entry holds the times
// and priority the sequence left in the order. Only the pre-emptive queue takes a message count;
// the normal queue is released by a single result. A null cell leaves the queue free.
void Grant(t_l1a_NCellQueueUser& sp_Queue, t_l1a_CtxCell* pp_Cell, bool vp_Preemptive) {
  if (pp_Cell == nullptr) return;
  Run(pp_Cell, nullptr);
  const t_l1a_Order& o = pp_Cell->Near->OrderList;
  sp_Queue = {pp_Cell, o.exec_time.tdma_frame, o.stop_time, o.Prio, vp_Preemptive ? o.NbCnfMsg : static_cast<u8>(0)};
}
}  // namespace

void l1a10_0GPRSCtrl(Msg_t* pp_Msg) {
  // Set before any handler runs, since l1a10_18ReschedOutOfDateOrder measures lateness against it.
  v_l1a_MinExecTime = l1a2_26T1PlusT2Mod42432(v_l1a_RefTime, L1A_ORDER_GAP);
  const t_OperationType v_Op = pp_Msg != nullptr ? pp_Msg->Header.v_OperationType : 0;
  if ((v_Op >> 8) == L1S_PROCESS) {
    // Cleared before the message is handled, because the result handlers already make offers into
    // the array. Clearing it afterwards would lose them.
    l1a10_5InitPrioArray();
    const u8 r = l1a10_2L1SMsgHandle(pp_Msg);
    // 1 reschedules every cell with work, 2 only those whose start has become too close. 0 means
    // that the handler made its own offers or that nothing changed; the array may then be empty
    // and the grants below do nothing.
    if (r == 1 || r == 2) {
      for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
        t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
        if (c->Near == nullptr || c->Near->OrderList.activity == L1A_PACK_ACT_NONE) continue;
        if (r == 1) {
          c->Near->Sync.State = L1A_GST_RESCHED;
          Run(c, nullptr);
        } else {
          l1a10_18ReschedOutOfDateOrder(c);
        }
        l1a10_6UpdPrioArray(c);
      }
    }
  } else {
    // False means that no cell work was started, and the step ends without a new arbitration.
    if (!l1a10_1RREMsgHandle(pp_Msg)) return;
    l1a10_5InitPrioArray();
    for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) l1a10_6UpdPrioArray(s_l1a_SyncCellList.Cell[i]);
  }
  // The pre-emptive queue is served first, so the choice for the normal queue below is already
  // checked against the order just granted here.
  if (s_l1a_PreEmpQueue.p_Cell == nullptr) Grant(s_l1a_PreEmpQueue, l1a10_7EvalPreNCellQueuePrioArray(), true);
  if (s_l1a_NCellQueue.p_Cell == nullptr) Grant(s_l1a_NCellQueue, l1a10_8EvalNCellQueuePrioArray(), false);
}

bool l1a10_1RREMsgHandle(Msg_t* pp_Msg) {
  if (pp_Msg == nullptr) return false;
  switch (pp_Msg->Header.v_OperationType) {
    case PH_POWER_REQ:
      if (pp_Msg->Body.Ph_PowerReq.KeepSynchro == 0) return false;
      // A campaign already running goes on with the request now kept.
      if (l1a10_16FindCellSeq(l1a12_0PwrCampSeq) == nullptr) l1a10_14CreatePowerCell();
      return true;
    case PH_MULTI_CTX_REQ: {
      // A head cell that already has its Near context counts as being synchronised, so a repeated
      // request does not start it over.
      if (s_l1a_WaitSyncCellList.Count == 0 || s_l1a_WaitSyncCellList.Cell[0]->Near != nullptr) return false;
      t_l1a_CtxCell* c = l1a2_9NextSynchro();
      if (c == nullptr) return false;
      l1a10_10CellInitialize(c);
      Run(c, nullptr);
      return true;
    }
    case PH_PACK_READ_NEAR_BCCH_REQ: {
      t_l1a_CtxCell* c = l1a9_8FindCellNear(&s_l1a_SyncCellList, pp_Msg->Body.Ph_PackReadNearBcchReq.Arfcn);
      if (c == nullptr || c->Near == nullptr) return false;
      // Must run before this cell is given the sequence, as it resets the first cell found in
      // l1a11_2HighBCCHSeq. It also keeps that reading to one cell at a time.
      l1a10_17StopReadNearBcch();
      t_l1a_CtxNear* n = c->Near;
      n->SIToDecode.CurSysInfoMap = n->SIToDecode.SysInfoMap;
      n->FctSeq = l1a11_2HighBCCHSeq;
      n->OrderList.activity = L1A_PACK_ACT_HIGH_BCCH;
      n->OrderList.MsgId = L1_NONE_U8;
      n->Sync.State = 0;
      Run(c, nullptr);
      return true;
    }
    case PH_PACK_SCH_REQ: {
      t_l1a_CtxCell* c = l1a10_13EMNextSynchro();
      if (c == nullptr) return false;
      l1a10_11EMCellInitialize(c);
      Run(c, nullptr);
      return true;
    }
    case PH_PACK_SI_DECODE_REQ: {
      t_l1a_CtxCell* m = p_l1a_MainCell;
      if (v_l1a_Mode != 7 || m == nullptr || m->Near == nullptr) return false;
      t_l1a_CtxNear* n = m->Near;
      if (n->SIToDecode.SysInfoMap == 0) {
        l1a10_22InitMainCellSeq();
        return true;
      }
      n->FctSeq = l1a11_3ServSeq;
      n->OrderList.activity = L1A_PACK_ACT_NONE;
      n->OrderList.MsgId = L1_NONE_U8;
      n->Sync.State = 0;
      // Mode 1 starts reading at once. Any other mode waits for NeighbourClock, which takes 15
      // periods to bring 30 down to zero.
      if (n->SIToDecode.SysInfoMode == 1) {
        n->OrderList.activity = L1A_PACK_ACT_SERV_BCCH;
        n->Time.CmptSleepTime2 = 0;
        n->SIToDecode.CurSysInfoMap = n->SIToDecode.SysInfoMap;
        Run(m, nullptr);
      } else {
        n->Time.CmptSleepTime2 = 30;
      }
      return true;
    }
    default:
      return false;
  }
}

// The return value tells l1a10_0GPRSCtrl how much to reschedule: 1 every cell with work, 2 only
// late orders, 0 none. Cases that return 1 have freed both queues, so no cell is passed over as an
// owner.
u8 l1a10_2L1SMsgHandle(Msg_t* pp_Msg) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  switch (v_Op) {
    case MP_pack_mode_CCCH_cnf:
    case MP_pack_mode_PCCCH_cnf:
      l1a9_1DeleteSchEm();
      [[fallthrough]];
    case MP_pack_mode_idle_51_cnf:
    case MP_pack_mode_idle_52_cnf:
      l1a10_15StopPlmnPowerReq(nullptr);
      l1a10_17StopReadNearBcch();
      l1a10_22InitMainCellSeq();
      FreeQueues();
      return 1;
    case MP_pack_mode_transfer_cnf:
      l1a9_1DeleteSchEm();
      l1a10_15StopPlmnPowerReq(nullptr);
      // Staying in transfer with v_l1a_QbOffset at 0 keeps the queue owners and their outstanding
      // orders. Coming from another mode, or with a nonzero offset, both queues are dropped and
      // every order is timed anew.
      if (v_l1a_OldMode != 7) {
        l1a10_17StopReadNearBcch();
        FreeQueues();
        return 1;
      }
      if (v_l1a_QbOffset != 0) {
        FreeQueues();
        return 1;
      }
      return 2;
    case MP_pack_mode_ul_single_block_cnf:
    case MP_pack_mode_ctrl_ack_cnf:
    case MP_pack_mode_dl_single_block_cnf:
    case MP_CBCH_read_cnf:
      FreeQueues();
      return 1;
    case MP_error_ind: {
      const u16 e = reinterpret_cast<const t_error_ind*>(pp_Msg)->error;
      if (e == 7 || e == 8 || e == 10 || e == 11 || e == 13) NCellResult(pp_Msg);
      return 0;
    }
    case MP_rx_FCH_cnf:
    case MP_rx_SCH_cnf:
    case MP_power_cnf:
    case MP_rx_BCCH_cnf:
    case MP_pack_rx_AGC_cnf:
      NCellResult(pp_Msg);
      return 0;
    case MP_pack_error_ind: {
      const u8 e = reinterpret_cast<const t_pack_error_ind*>(pp_Msg)->gprs_error_code;
      if (e == 10 || e == 11 || e == 13) PreEmpResult(pp_Msg);
      return 0;
    }
    case MP_pack_power_cnf:
    case MP_pack_rx_BCCH_cnf:
      PreEmpResult(pp_Msg);
      return 0;
    case MP_pack_meas_ind:
      if (reinterpret_cast<const t_pack_meas_ind*>(pp_Msg)->time_reference == 1) NeighbourClock();
      return 0;
    case MP_CBCH_skip_stop_cnf:
    case MP_stop_rach_cnf:
    case MP_freq_redef_cnf:
    case MP_new_BA_cnf:
    case MP_pack_update_PCCCH_cnf:
    case MP_pack_update_transfer_cnf:
    case MP_pack_start_repeat_alloc_cnf:
    case MP_pack_stop_repeat_alloc_cnf:
    case MP_pack_PDCH_release_cnf:
    case MP_pack_si_decode_cnf:
    case MP_pack_psi_decode_cnf:
    case MP_pack_update_TA_Tx_cnf:
    case MP_pack_nc12_meas_cnf:
    case MP_pack_int_meas_cnf:
    case MP_pack_ext_meas_cnf:
    case MP_pack_stop_prach_cnf:
    case MP_pack_test_cnf:
      return 2;
    case MP_paging_mode_ind:
    case MP_rx_BCCH_ind:
    case MP_rx_CBCH_ind:
    case MP_rx_PAGCH_ind:
    case MP_pack_start_repeat_alloc_ind:
    case MP_pack_aloha_51_ind:
    case MP_pack_aloha_52_ind:
    case MP_pack_rx_PBCCH_ind:
    case MP_pack_nc12_meas_ind:
    case MP_pack_ext_meas_ind:
    case MP_temp_meas_req:
      return 0;
    default:
      // A GSM result queued before the mode change reaches the packet control
      // afterwards: reported and ignored, never a restart.
      l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_GPRS_L1S_MSG);
      return 0;
  }
}

void l1a10_3NCellQueueResult(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (n == nullptr) return;
  switch (n->OrderList.result) {
    case 0:
      break;
    case 2:  // synchronisation failed: tried again after the other cells
      // The cell leaves both lists and gives up its Near context before it is appended, which puts
      // it at the end of the waiting list exactly once.
      l1a_ListRemove(&s_l1a_SyncCellList, pp_Cell);
      l1a_NearRelease(pp_Cell);
      l1a_ListRemove(&s_l1a_WaitSyncCellList, pp_Cell);
      l1a_ListAppend(&s_l1a_WaitSyncCellList, pp_Cell);
      l1a10_12SynchroNextCell();
      break;
    case 3:
      l1a_ListRemove(&s_l1a_WaitSyncCellList, pp_Cell);
      l1a10_12SynchroNextCell();
      break;
    case 5:
      l1a10_15StopPlmnPowerReq(pp_Cell);
      break;
    case 6:
    case 7: {
      // Both lists hold plain pointers, so the cell is taken out of them before it is freed.
      // Removing it from the waiting list also brings the next cell to the head for
      // l1a10_13EMNextSynchro.
      l1a_ListRemove(&s_l1a_EMWaitSyncCellList, pp_Cell);
      l1a_ListRemove(&s_l1a_SyncCellList, pp_Cell);
      l1a_CellFree(pp_Cell);
      t_l1a_CtxCell* c = l1a10_13EMNextSynchro();
      if (c != nullptr) {
        l1a10_11EMCellInitialize(c);
        Run(c, nullptr);
        l1a10_6UpdPrioArray(c);
      }
      break;
    }
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_NCELL_RESULT);
      break;
  }
}

void l1a10_4PreEmpQueueResult(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (n == nullptr) return;
  switch (n->OrderList.result) {
    case 0:
      break;
    case 1:  // more results of the same order: the queue stays the cell's
      s_l1a_PreEmpQueue.p_Cell = pp_Cell;
      break;
    case 4:
      n->FctSeq = l1a11_0NCellSeq;
      break;
    case 5:
      l1a10_15StopPlmnPowerReq(pp_Cell);
      break;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_PEMP_RESULT);
      break;
  }
}

void l1a10_18ReschedOutOfDateOrder(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (n == nullptr || n->OrderList.activity == L1A_PACK_ACT_NONE) return;
  if (s_l1a_NCellQueue.p_Cell == pp_Cell || s_l1a_PreEmpQueue.p_Cell == pp_Cell) return;
  // An order starting exactly at the minimum time is kept. With a reference frame of 1000 and a
  // gap of 5 the limit is 1005: a start at 1004 is rescheduled, one at 1005 is not. Queue owners
  // were skipped above because their order has already been granted.
  if (l1a2_27T1LowerT2Mod42432(n->OrderList.exec_time.tdma_frame, v_l1a_MinExecTime) == 0) return;
  n->Sync.State = L1A_GST_RESCHED;
  Run(pp_Cell, nullptr);
}

// ---- Cell-context services -------------------------------------------------------------------------
namespace {
void Initialize(t_l1a_CtxCell* pp_Cell, t_l1a_FctSeq pp_Seq, u8 vp_Activity) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (n == nullptr) return;
  n->FctSeq = pp_Seq;
  n->Time.CmptSleepTime1 = 60;
  n->Time.CmptSleepTime2 = 30;
  // Starting at the reference time puts the new order inside the offer window straight away.
  n->OrderList.exec_time.tdma_frame = v_l1a_RefTime;
  n->OrderList.Prio = 1;
  n->OrderList.activity = vp_Activity;
  n->OrderList.MsgId = L1_NONE_U8;
  n->OrderList.result = 0;
  n->Sync.State = 0;
  n->Agc = L1_AGC_NONE;
}
}  // namespace

void l1a10_10CellInitialize(t_l1a_CtxCell* pp_Cell) { Initialize(pp_Cell, l1a11_0NCellSeq, L1A_PACK_ACT_SYNC); }
void l1a10_11EMCellInitialize(t_l1a_CtxCell* pp_Cell) { Initialize(pp_Cell, l1a11_1EMSeq, L1A_PACK_ACT_EM); }

void l1a10_12SynchroNextCell() {
  t_l1a_CtxCell* c = l1a2_9NextSynchro();
  if (c == nullptr) return;
  l1a10_10CellInitialize(c);
  Run(c, nullptr);
  l1a10_6UpdPrioArray(c);
}

// The cell stays at the head of its waiting list while it is worked on and is removed when result
// 6 or 7 arrives. If no Near context can be had, null is returned and the cell keeps its place for
// a later attempt.
t_l1a_CtxCell* l1a10_13EMNextSynchro() {
  if (s_l1a_EMWaitSyncCellList.Count == 0) return nullptr;
  t_l1a_CtxCell* c = s_l1a_EMWaitSyncCellList.Cell[0];
  if (c->Near == nullptr) c->Near = l1a_NearAlloc();
  if (c->Near == nullptr) return nullptr;
  if (!l1a_ListHas(&s_l1a_SyncCellList, c)) l1a_ListAppend(&s_l1a_SyncCellList, c);
  return c;
}

t_l1a_CtxCell* l1a10_14CreatePowerCell() {
  t_l1a_CtxCell* c = l1a_CellAlloc(L1A_POWER_CELL_ARFCN, 0);
  if (c == nullptr) return nullptr;
  c->Near = l1a_NearAlloc();
  if (c->Near == nullptr) {
    l1a_CellFree(c);
    return nullptr;
  }
  t_l1a_CtxNear* n = c->Near;
  n->FctSeq = l1a12_0PwrCampSeq;
  n->OrderList.activity = L1A_PACK_ACT_POWER;
  n->OrderList.MsgId = L1_NONE_U8;
  n->OrderList.exec_time.tdma_frame = v_l1a_RefTime;
  // This pointer marks a campaign as running. l1a10_15StopPlmnPowerReq returns at once while it is
  // null, so without it the cell and the kept request would never be released there.
  p_l1a_PowCamp = &s_l1a_PowCamp;
  l1a_ListAppend(&s_l1a_SyncCellList, c);
  Run(c, nullptr);
  return c;
}

void l1a10_15StopPlmnPowerReq(t_l1a_CtxCell* pp_Cell) {
  if (p_l1a_PowCamp == nullptr) return;
  p_l1a_PowCamp = nullptr;
  void* p = p_l1a_PhPowerReq;
  l1s_FreeBlock(&p);
  p_l1a_PhPowerReq = nullptr;
  // Mode changes pass null and have the cell looked up by its sequence; the result handlers pass
  // the cell itself.
  t_l1a_CtxCell* c = pp_Cell != nullptr ? pp_Cell : l1a10_16FindCellSeq(l1a12_0PwrCampSeq);
  if (c == nullptr) return;
  if (s_l1a_NCellQueue.p_Cell == c) s_l1a_NCellQueue.p_Cell = nullptr;
  if (s_l1a_PreEmpQueue.p_Cell == c) s_l1a_PreEmpQueue.p_Cell = nullptr;
  // The cell may have been offered earlier in the same step, before its result was evaluated. A
  // slot still pointing to it would let the grant run a freed cell.
  for (t_l1a_CtxCell*& s : p_l1a_PrioArray)
    if (s == c) s = nullptr;
  l1a_ListRemove(&s_l1a_SyncCellList, c);
  l1a_CellFree(c);
}

t_l1a_CtxCell* l1a10_16FindCellSeq(t_l1a_FctSeq pp_Seq) {
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->Near != nullptr && c->Near->FctSeq == pp_Seq) return c;
  }
  return nullptr;
}

void l1a10_17StopReadNearBcch() {
  t_l1a_CtxCell* c = l1a10_16FindCellSeq(l1a11_2HighBCCHSeq);
  if (c != nullptr) ResetToNCellSeq(c);
}

void l1a10_22InitMainCellSeq() {
  t_l1a_CtxCell* m = p_l1a_MainCell;
  if (m != nullptr && m->Near != nullptr) ResetToNCellSeq(m);
  // The main cell has been reset by now, so this search can only find a different cell still in
  // the serving sequence. That one restarts its BCCH wait at 30.
  t_l1a_CtxCell* s = l1a10_16FindCellSeq(l1a11_3ServSeq);
  if (s != nullptr) {
    ResetToNCellSeq(s);
    s->Near->Time.CmptSleepTime2 = 30;
  }
}

// ---- Between GSM and GPRS control ----------------------------------------------------------------------
void l1a10_21InitGsmToGprsMode() {
  l1a3_10StopPlmnPowerReq();
  FreeQueues();
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    t_l1a_CtxNear* n = c->Near;
    if (n == nullptr) continue;
    c->CellAction = CELL_ACTION_NORMAL;
    // The GSM activity is read before it is overwritten, and Sync.State is cleared only after it
    // has served as the table index. A state of 16, for example, becomes packet activity 2, while
    // an idle cell or a state above 18 becomes no activity.
    const u8 v_Gsm = n->OrderList.activity;
    n->FctSeq = l1a11_0NCellSeq;
    n->OrderList.MsgId = L1_NONE_U8;
    n->OrderList.result = 0;
    n->OrderList.activity = (v_Gsm == L1A_ACT_NOTHING || v_Gsm > 6 || n->Sync.State > 18)
                                ? L1A_PACK_ACT_NONE
                                : ar_l1a_ConvActGsmToGprs[n->Sync.State];
    n->Sync.State = 0;
    if (n->OrderList.activity != L1A_PACK_ACT_NONE) Run(c, nullptr);
  }
  for (u8 i = 0; i < s_l1a_WaitSyncCellList.Count; ++i) s_l1a_WaitSyncCellList.Cell[i]->CellAction = CELL_ACTION_NORMAL;
}

void l1a10_20InitGprsToGsmMode() {
  l1a9_1DeleteSchEm();
  l1a10_15StopPlmnPowerReq(nullptr);
  FreeQueues();
  p_l1a_UserOfL1s = nullptr;
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    t_l1a_CtxNear* n = c->Near;
    if (n == nullptr) continue;
    c->CellAction = CELL_ACTION_NORMAL;
    n->FctSeq = l1a4_0SeqNcell;
    n->OrderList.MsgId = L1_NONE_U8;
    n->OrderList.result = 0;
    n->Sync.State = 0;
    // The packet activity must be read before the converted value replaces it. Activity 1 becomes
    // 131, and values beyond the table become L1A_ACT_NOTHING. The GSM sequence is already
    // installed at this point, so the run below enters it with state 0.
    const u8 a = n->OrderList.activity;
    n->OrderList.activity = a <= L1A_PACK_ACT_NONE ? ar_l1a_ConvActGprsToGsm[a] : L1A_ACT_NOTHING;
    if (n->OrderList.activity != L1A_ACT_NOTHING) Run(c, nullptr);
  }
  for (u8 i = 0; i < s_l1a_WaitSyncCellList.Count; ++i) s_l1a_WaitSyncCellList.Cell[i]->CellAction = CELL_ACTION_NORMAL;
}
