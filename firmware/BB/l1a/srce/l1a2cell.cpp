// Cell records of L1A: the serving (main) cell, the neighbours RR names in
// PH_MULTI_CTX_REQ and the power-campaign pseudo-cell; their lists, the
// monitored-carrier (BA) array sent to L1S, and the context operations.
#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_task.h"
#include "rtkgener.h"

t_l1a_CtxMain* p_l1a_MainCtx = nullptr;
t_l1a_CtxMain* p_l1a_NewMainCtx = nullptr;
t_l1a_CtxCell* p_l1a_MainCell = nullptr;
u16 a_l1a_MonCellArray[L1_BA_MAX];
bool v_l1a_NewBaList = false;
t_l1a_Reestab s_Reestab = {nullptr, nullptr};
t_l1a_CellList s_l1a_WaitSyncCellList, s_l1a_SyncCellList, s_l1a_DeletedCellList;

namespace {
// Fixed pools of the records (a cell, a near record and a main context each
// have their own; the lists never hold more cells than the pool).
t_l1a_CtxCell a_CellPool[L1A_MAX_CELLS];
t_l1a_CtxNear a_NearPool[L1A_MAX_CELLS];
bool a_NearUsed[L1A_MAX_CELLS];
// Main contexts: the current one, a dedicated request's new one, the one a
// confirmed dedicated channel replaced (kept for the return after a failed
// handover) and the copy kept when a packet mode leaves the cell.
t_l1a_CtxMain a_MainPool[4];

void NearFree(t_l1a_CtxNear* pp_Near) {
  if (pp_Near == nullptr) return;
  a_NearUsed[pp_Near - a_NearPool] = false;
}

t_l1a_CtxMain* MainAlloc() {
  for (t_l1a_CtxMain& m : a_MainPool) {
    if (!m.InUse) {
      std::memset(&m, 0, sizeof m);
      m.InUse = true;
      return &m;
    }
  }
  return nullptr;
}

void MainFree(t_l1a_CtxMain* pp_Ctx) {
  if (pp_Ctx != nullptr) pp_Ctx->InUse = false;
}

// Forgets the re-establishment context that refers to the cell.
void ForgetReestab(const t_l1a_CtxCell* pp_Cell) {
  if (s_Reestab.Cell == pp_Cell) {
    s_Reestab.Cell = nullptr;
    MainFree(s_Reestab.Ctx);
    s_Reestab.Ctx = nullptr;
  }
}

// Removes the cell from every list and frees it.
void DeleteCellContext(t_l1a_CtxCell* pp_Cell) {
  l1a_ListRemove(&s_l1a_WaitSyncCellList, pp_Cell);
  l1a_ListRemove(&s_l1a_SyncCellList, pp_Cell);
  l1a_ListRemove(&s_l1a_DeletedCellList, pp_Cell);
  if (p_l1a_UserOfL1s == pp_Cell) p_l1a_UserOfL1s = nullptr;
  for (t_l1a_CtxCell*& p : p_l1a_PrioArray)
    if (p == pp_Cell) p = nullptr;
  l1a_CellFree(pp_Cell);
}

// A cell of the list with that carrier (whatever its kind), or none.
t_l1a_CtxCell* FindAny(const t_l1a_CellList* pp_List, u16 vp_Arfcn) {
  for (u8 i = 0; i < pp_List->Count; ++i)
    if (pp_List->Cell[i]->BcchFreq == vp_Arfcn) return pp_List->Cell[i];
  return nullptr;
}
}  // namespace

// ---- Lists ---------------------------------------------------------------------------------------------
bool l1a_ListHas(const t_l1a_CellList* pp_List, const t_l1a_CtxCell* pp_Cell) {
  for (u8 i = 0; i < pp_List->Count; ++i)
    if (pp_List->Cell[i] == pp_Cell) return true;
  return false;
}
void l1a_ListAppend(t_l1a_CellList* pp_List, t_l1a_CtxCell* pp_Cell) {
  if (pp_Cell == nullptr || l1a_ListHas(pp_List, pp_Cell) || pp_List->Count >= L1A_MAX_CELLS) return;
  pp_List->Cell[pp_List->Count++] = pp_Cell;
}
bool l1a_ListRemove(t_l1a_CellList* pp_List, t_l1a_CtxCell* pp_Cell) {
  for (u8 i = 0; i < pp_List->Count; ++i) {
    if (pp_List->Cell[i] == pp_Cell) {
      for (u8 j = i; j + 1 < pp_List->Count; ++j) pp_List->Cell[j] = pp_List->Cell[j + 1];
      --pp_List->Count;
      return true;
    }
  }
  return false;
}

// ---- Records ---------------------------------------------------------------------------------------------
t_l1a_CtxCell* l1a_CellAlloc(u16 vp_Arfcn, u8 vp_Kind) {
  for (t_l1a_CtxCell& c : a_CellPool) {
    if (!c.InUse) {
      c = {vp_Arfcn, vp_Kind, nullptr, true};
      return &c;
    }
  }
  l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_BA_FULL);  // more cells than the pool holds
  return nullptr;
}

t_l1a_CtxNear* l1a_NearAlloc() {
  for (u8 i = 0; i < L1A_MAX_CELLS; ++i) {
    if (!a_NearUsed[i]) {
      a_NearUsed[i] = true;
      std::memset(&a_NearPool[i], 0, sizeof a_NearPool[i]);
      a_NearPool[i].OrderList.MsgId = L1_NONE_U8;
      return &a_NearPool[i];
    }
  }
  l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_BA_FULL);
  return nullptr;
}

void l1a_NearRelease(t_l1a_CtxCell* pp_Cell) {
  NearFree(pp_Cell->Near);
  pp_Cell->Near = nullptr;
}

void l1a_CellFree(t_l1a_CtxCell* pp_Cell) {
  if (pp_Cell == nullptr) return;
  l1a_ForgetPacketReestabOf(pp_Cell);
  NearFree(pp_Cell->Near);
  pp_Cell->Near = nullptr;
  pp_Cell->InUse = false;
}

void l1a_AgeDeletedCells(s16 vp_Step) {
  for (u8 i = 0; i < s_l1a_DeletedCellList.Count;) {
    t_l1a_CtxCell* c = s_l1a_DeletedCellList.Cell[i];
    if (c->Near != nullptr) c->Near->Time.CmptSleepTime1 = static_cast<s16>(c->Near->Time.CmptSleepTime1 - vp_Step);
    if (c->Near == nullptr || c->Near->Time.CmptSleepTime1 <= 0) {
      l1a_ListRemove(&s_l1a_DeletedCellList, c);
      l1a_CellFree(c);
    } else {
      ++i;
    }
  }
}

void l1a2_0Init() {
  l1a2_4DeleteNeighb();
  if (p_l1a_MainCell != nullptr) {
    DeleteCellContext(p_l1a_MainCell);
    p_l1a_MainCell = nullptr;
  }
  for (u8 i = 0; i < s_l1a_SyncCellList.Count;) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->BcchFreq == L1A_POWER_CELL_ARFCN) {
      ++i;  // the campaign ends on its own
      continue;
    }
    DeleteCellContext(c);
  }
  l1a_ForgetReestab();
  l1a_ForgetPacketReestab();
  MainFree(p_l1a_MainCtx);
  MainFree(p_l1a_NewMainCtx);
  p_l1a_MainCtx = p_l1a_NewMainCtx = nullptr;
  p_l1a_UserOfL1s = nullptr;
  s_l1a_NCellQueue.p_Cell = nullptr;  // the packet modes' queue users went with the cells
  s_l1a_PreEmpQueue.p_Cell = nullptr;
  l1a3_5InitPrioArray();
}

t_l1a_CtxMain* l1a_MainAlloc() { return MainAlloc(); }
void l1a_MainFree(t_l1a_CtxMain* pp_Ctx) { MainFree(pp_Ctx); }

void l1a_ForgetReestab() {
  s_Reestab.Cell = nullptr;
  MainFree(s_Reestab.Ctx);
  s_Reestab.Ctx = nullptr;
}

void l1a2_1InitMainCell(u16 vp_Arfcn) {
  p_l1a_MainCell = l1a_CellAlloc(vp_Arfcn, 0);
  p_l1a_MainCtx = MainAlloc();
  l1a_ListAppend(&s_l1a_WaitSyncCellList, p_l1a_MainCell);
}

bool l1a_MainCellArfcn(u16* pp_Arfcn) {
  if (p_l1a_MainCell == nullptr) return false;
  *pp_Arfcn = p_l1a_MainCell->BcchFreq;
  return true;
}

u16 l1a_MainCellFnDiv42432() {
  return (p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr) ? p_l1a_MainCell->Near->Time.fn_div42432 : 0;
}

// ---- BA array ---------------------------------------------------------------------------------------------
u8 l1a2_34FindCellInBaArray(u16 vp_Arfcn) {
  for (u8 i = 0; i < L1_BA_MAX; ++i)
    if (a_l1a_MonCellArray[i] == vp_Arfcn) return i;
  return L1_NONE_U8;
}

// Outside input decides how full the array gets: a full array refuses the
// carrier with a report and L1A carries on.
namespace {
// Set while a PH_MULTI_CTX_REQ names more carriers than the BA array holds:
// the entries beyond its room are refused as a list longer than 33.
bool v_ListTooLong = false;
}  // namespace

bool l1a2_35InsertInBaArray(u16 vp_Arfcn) {
  u8 i = l1a2_34FindCellInBaArray(L1_NONE_U16);
  if (i == L1_NONE_U8) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, v_ListTooLong ? L1A_ERR_BA_TOO_LONG : L1A_ERR_BA_FULL);
    return false;
  }
  a_l1a_MonCellArray[i] = vp_Arfcn;
  v_l1a_NewBaList = true;
  return true;
}

t_l1a_CtxCell* l1a2_42FindCellNear(const t_l1a_CellList* pp_List, u16 vp_Arfcn) {
  for (u8 i = 0; i < pp_List->Count; ++i) {
    t_l1a_CtxCell* c = pp_List->Cell[i];
    if (c->BcchFreq == vp_Arfcn && c->CellAction != 2) return c;
  }
  return nullptr;
}

// ---- Context operations of PH_MULTI_CTX_REQ ---------------------------------------------------------------
// RR's lists are outside input to L1A's bookkeeping: an entry that contradicts
// the contexts is refused with a report, the other entries still apply.
void l1a2_5NearCreation(u16 vp_Arfcn, u8 vp_Kind) {
  if (l1a2_42FindCellNear(&s_l1a_SyncCellList, vp_Arfcn) != nullptr) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_NEAR_SYNCED);
    return;
  }
  if (l1a2_42FindCellNear(&s_l1a_WaitSyncCellList, vp_Arfcn) != nullptr) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_NEAR_WAITING);
    return;
  }
  if (l1a2_34FindCellInBaArray(vp_Arfcn) != L1_NONE_U8) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_NEAR_IN_BA);
    return;
  }
  if (!l1a2_35InsertInBaArray(vp_Arfcn)) return;
  t_l1a_CtxCell* c = l1a_CellAlloc(vp_Arfcn, vp_Kind);
  if (c != nullptr) l1a_ListAppend(&s_l1a_WaitSyncCellList, c);
}

void l1a2_36FarCreation(u16 vp_Arfcn) {
  if (l1a2_34FindCellInBaArray(vp_Arfcn) == L1_NONE_U8) {
    l1a2_35InsertInBaArray(vp_Arfcn);
    return;
  }
  l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_FAR_KNOWN);
  t_l1a_CtxCell* c = FindAny(&s_l1a_SyncCellList, vp_Arfcn);
  if (c == nullptr) c = FindAny(&s_l1a_WaitSyncCellList, vp_Arfcn);
  if (c == nullptr) c = FindAny(&s_l1a_DeletedCellList, vp_Arfcn);
  if (c == nullptr || c == p_l1a_MainCell) return;
  ForgetReestab(c);
  DeleteCellContext(c);
}

void l1a2_6FarToNear(u16 vp_Arfcn, u8 vp_Kind) {
  if (l1a2_34FindCellInBaArray(vp_Arfcn) == L1_NONE_U8 ||
      l1a2_42FindCellNear(&s_l1a_WaitSyncCellList, vp_Arfcn) != nullptr ||
      l1a2_42FindCellNear(&s_l1a_SyncCellList, vp_Arfcn) != nullptr) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_FAR_TO_NEAR);
    return;
  }
  if (t_l1a_CtxCell* d = FindAny(&s_l1a_DeletedCellList, vp_Arfcn); d != nullptr) {
    ForgetReestab(d);
    DeleteCellContext(d);
  }
  t_l1a_CtxCell* c = l1a_CellAlloc(vp_Arfcn, vp_Kind);
  if (c != nullptr) l1a_ListAppend(&s_l1a_WaitSyncCellList, c);
}

void l1a2_7NearToFar(u16 vp_Arfcn) {
  t_l1a_CtxCell* s = l1a2_42FindCellNear(&s_l1a_SyncCellList, vp_Arfcn);
  if (s != nullptr && s != p_l1a_MainCell) {
    l1a_ListRemove(&s_l1a_WaitSyncCellList, s);
    l1a_ListRemove(&s_l1a_SyncCellList, s);
    if (p_l1a_UserOfL1s == s) p_l1a_UserOfL1s = nullptr;
    for (t_l1a_CtxCell*& p : p_l1a_PrioArray)
      if (p == s) p = nullptr;
    if (v_l1a_Mode >= 4) {
      if (s->Near != nullptr) s->Near->Time.CmptSleepTime1 = 6;
      ForgetReestab(s);
      l1a_ListAppend(&s_l1a_DeletedCellList, s);
    } else {
      l1a_CellFree(s);
    }
    return;
  }
  t_l1a_CtxCell* w = l1a2_42FindCellNear(&s_l1a_WaitSyncCellList, vp_Arfcn);
  if (w != nullptr && w != p_l1a_MainCell) {
    DeleteCellContext(w);
    return;
  }
  l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_NEAR_TO_FAR);
}

void l1a2_8CellDeletion(u16 vp_Arfcn) {
  u8 i = l1a2_34FindCellInBaArray(vp_Arfcn);
  if (i == L1_NONE_U8) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_DELETION);
    return;
  }
  a_l1a_MonCellArray[i] = L1_NONE_U16;
  v_l1a_NewBaList = true;
  t_l1a_CtxCell* c = FindAny(&s_l1a_SyncCellList, vp_Arfcn);
  if (c == nullptr) c = FindAny(&s_l1a_WaitSyncCellList, vp_Arfcn);
  if (c == nullptr) c = FindAny(&s_l1a_DeletedCellList, vp_Arfcn);
  if (c == nullptr || c == p_l1a_MainCell) return;
  ForgetReestab(c);
  DeleteCellContext(c);
}

t_l1a_CtxCell* l1a2_9NextSynchro() {
  if (s_l1a_WaitSyncCellList.Count == 0) return nullptr;
  t_l1a_CtxCell* c = s_l1a_WaitSyncCellList.Cell[0];
  if (c->Near == nullptr)
    c->Near = l1a_NearAlloc();
  else
    std::memset(c->Near, 0, sizeof *c->Near);
  if (c->Near == nullptr) return nullptr;
  c->Near->OrderList.MsgId = L1_NONE_U8;
  l1a_ListAppend(&s_l1a_SyncCellList, c);
  return c;
}

void l1a2_4DeleteNeighb() {
  for (t_l1a_CellList* l : {&s_l1a_SyncCellList, &s_l1a_WaitSyncCellList, &s_l1a_DeletedCellList}) {
    for (u8 i = 0; i < l->Count;) {
      t_l1a_CtxCell* c = l->Cell[i];
      if (c == p_l1a_MainCell || c->CellAction == 2 || c->BcchFreq == L1A_POWER_CELL_ARFCN) {
        ++i;
        continue;
      }
      DeleteCellContext(c);
    }
  }
  // What stays listed is the main cell (still waiting or being synchronised)
  // and the cells the lookups skip.
  for (u16& a : a_l1a_MonCellArray) a = L1_NONE_U16;
}

void l1a1_29CreateNewBaReq() {
  auto* r = static_cast<t_new_ba_req*>(l1a2_17FifoAlloc(MP_new_BA_req));
  u8 n = 0;
  for (u8 i = 0; i < L1_BA_MAX; ++i) {
    r->ba[i] = a_l1a_MonCellArray[i];
    if (a_l1a_MonCellArray[i] != L1_NONE_U16) ++n;
  }
  r->ba_len = n;
  l1a2_16FifoSend(r);
  v_l1a_NewBaList = false;
}

void l1a1_2MultiCtxReq(Msg_t* pp_Msg) {
  const Ph_MultiCtxReq_t& r = pp_Msg->Body.Ph_MultiCtxReq;
  if (r.NewCtx != 0) {
    l1a2_4DeleteNeighb();
    v_l1a_NewBaList = true;
  }
  u8 n = r.NbOfCtx <= L1_CTX_MAX ? r.NbOfCtx : static_cast<u8>(L1_CTX_MAX);
  u8 v_Adding = 0;
  for (u8 i = 0; i < n; ++i) {
    const u8 p = r.CtxInfo[i].CtxParam;
    if (p == 1 || p == 2 || p == 6 || p == 10) ++v_Adding;
  }
  v_ListTooLong = v_Adding > L1_BA_MAX;
  for (u8 i = 0; i < n; ++i) {
    const CtxInfo_t& e = r.CtxInfo[i];
    switch (e.CtxParam) {
      case 1:
        l1a2_5NearCreation(e.Arfcn, 0);
        break;
      case 2:
        l1a2_36FarCreation(e.Arfcn);
        break;
      case 3:
        l1a2_6FarToNear(e.Arfcn, 0);
        break;
      case 4:
        l1a2_7NearToFar(e.Arfcn);
        break;
      case 5:
        l1a2_8CellDeletion(e.Arfcn);
        break;
      case 6:
        l1a2_5NearCreation(e.Arfcn, 1);
        break;
      case 7:
      case 8: {
        // Change of kind of a known neighbour.
        t_l1a_CtxCell* c = l1a2_42FindCellNear(&s_l1a_SyncCellList, e.Arfcn);
        if (c == nullptr) c = l1a2_42FindCellNear(&s_l1a_WaitSyncCellList, e.Arfcn);
        if (c != nullptr) c->CellAction = static_cast<u8>(e.CtxParam - 7);
        break;
      }
      case 9:
        l1a2_6FarToNear(e.Arfcn, 1);
        break;
      case 10:
        l1a2_5NearCreation(e.Arfcn, 3);
        break;
      default:
        l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_CTX_PARAM);
        break;
    }
  }
  v_ListTooLong = false;
  if (v_l1a_NewBaList) l1a1_29CreateNewBaReq();
}
