// Arbitration of the two neighbour queues of L1S between the cells while L1A
// is in a packet mode: the priority array (one cell per order priority), the
// orders each packet mode allows, and the choice of the next order for the
// normal queue (priorities 0 to 5) and the pre-emptive queue (6 to 9) so that
// orders of the two queues keep 5 frames apart.
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"

#include "din3def.h"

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
constexpr u8 ar_l1a_TransferOrder[9][2] = {{1, 1}, {1, 0}, {1, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 0}};

const t_l1a_Order& Order(const t_l1a_CtxCell* pp_Cell) { return pp_Cell->Near->OrderList; }

bool OwnsAQueue(const t_l1a_CtxCell* pp_Cell) {
  return s_l1a_NCellQueue.p_Cell == pp_Cell || s_l1a_PreEmpQueue.p_Cell == pp_Cell;
}

// The later choice ends more than 5 frames before the current choice starts.
bool EndsBefore(const t_l1a_CtxCell* pp_Later, const t_l1a_CtxCell* pp_Choice) {
  return l1a2_27T1LowerT2Mod42432(l1a2_26T1PlusT2Mod42432(Order(pp_Later).stop_time, L1A_ORDER_GAP),
                                  Order(pp_Choice).exec_time.tdma_frame) != 0;
}

t_l1a_CtxCell* Choose(u8 vp_Top, u8 vp_Low, const t_l1a_NCellQueueUser& sp_Other, bool vp_Preemptive) {
  t_l1a_CtxCell* choice = nullptr;
  for (s32 p = vp_Top; p >= vp_Low; --p) {
    t_l1a_CtxCell* c = p_l1a_PrioArray[p];
    if (c == nullptr) continue;
    bool skip = false;
    if (sp_Other.p_Cell != nullptr) {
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
  if (a > L1A_PACK_ACT_NONE) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_ACTIVITY);
    return false;
  }
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  const u8 mf = k != nullptr && k->MultiframeConfig != 0 ? 1 : 0;
  switch (v_l1a_Mode) {
    case L1A_MODE_PACK_IDLE: {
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

void l1a10_6UpdPrioArray(t_l1a_CtxCell* pp_Cell) {
  if (pp_Cell == nullptr || pp_Cell->Near == nullptr) return;
  const t_l1a_Order& o = Order(pp_Cell);
  if (o.activity == L1A_PACK_ACT_NONE || OwnsAQueue(pp_Cell) || v_l1a_WaitMsg != 0) return;
  if (!l1a10_9OrderAllowed(pp_Cell)) return;
  if (o.Prio >= L1A_PRIO_SLOTS) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_PACK_PRIO);
    return;
  }
  if (l1a2_25T1MinusT2Mod42432(o.exec_time.tdma_frame, v_l1a_RefTime) > L1A_OFFER_WINDOW) return;
  t_l1a_CtxCell*& slot = p_l1a_PrioArray[o.Prio];
  if (slot == nullptr || l1a2_27T1LowerT2Mod42432(o.exec_time.tdma_frame, Order(slot).exec_time.tdma_frame))
    slot = pp_Cell;
}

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
