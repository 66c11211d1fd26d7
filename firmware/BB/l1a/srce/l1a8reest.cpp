// Return to the packet-idle cell the handset left: when it leaves a cell in a
// packet mode (a new cell by a packet-idle request, or a packet control
// acknowledgement ordered by the MAC) the main context and its packet part are
// copied aside; PH_PACK_REESTAB_REQ puts the copy back and orders packet idle
// on that cell again, on its 51- or 52-multiframe.
#include "basictypes.h"
#include "din3def.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_pack.h"
#include "l1a_task.h"

t_l1a_Reestab s_ReestabPacketIdle = {nullptr, nullptr};

namespace {
constexpr u8 MF_52 = 1;
constexpr u16 kIdle52Delay = 5;  // frames: the 52-multiframe order goes five frames ahead

bool InList(const t_l1a_CellList& rp_List, const t_l1a_CtxCell* pp_Cell) { return l1a_ListHas(&rp_List, pp_Cell); }
}  // namespace

void l1a_ForgetPacketReestab() {
  l1a_MainFree(s_ReestabPacketIdle.Ctx);
  s_ReestabPacketIdle = {nullptr, nullptr};
}

void l1a_ForgetPacketReestabOf(const t_l1a_CtxCell* pp_Cell) {
  if (pp_Cell != nullptr && s_ReestabPacketIdle.Cell == pp_Cell) l1a_ForgetPacketReestab();
}

void l1a_SavePacketIdle(bool vp_Always) {
  t_l1a_CtxMain* main = p_l1a_MainCtx;
  t_l1a_CtxCell* cell = p_l1a_MainCell;
  if (main == nullptr || cell == nullptr || main->p_Packet == nullptr) return;
  if (!vp_Always && s_ReestabPacketIdle.Cell == cell) return;
  l1a_ForgetPacketReestab();
  t_l1a_CtxMain* n = l1a_MainAlloc();
  if (n == nullptr) return;  // no context left: nothing to return to later
  *n = *main;
  n->p_Packet = nullptr;
  t_l1a_CtxMainPacket* k = l1a_PacketAttach(n);
  if (k == nullptr) {
    l1a_MainFree(n);
    return;
  }
  *k = *main->p_Packet;
  n->TimeSlotNumber = k->TimeSlotNumberPacketIdleReestab;
  s_ReestabPacketIdle = {cell, n};
}

void l1a8_7ReestabReq(Msg_t*) { l1a8_42ReestabReqPacketIdle(); }

void l1a8_42ReestabReqPacketIdle() {
  l1a7_2StopPackIdle52Timer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  t_l1a_CtxMain* n = s_ReestabPacketIdle.Ctx;
  t_l1a_CtxCell* c = s_ReestabPacketIdle.Cell;
  if (n == nullptr || n->p_Packet == nullptr) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_REESTAB_PACK_NO_CTX);
    return;
  }
  if (c == nullptr || c->Near == nullptr || (!InList(s_l1a_SyncCellList, c) && !InList(s_l1a_DeletedCellList, c))) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_REESTAB_PACK_NO_CELL);
    return;
  }
  t_l1a_CtxMainPacket* k = n->p_Packet;
  switch (k->PagingAction) {
    case 0:
      k->PagingAction = 2;  // paging reorganisation: every paging block is read
      break;
    case 1:
      k->PagingAction = 3;
      break;
    case 2:
    case 3:
    case 4:
      break;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_REESTAB_PACK_PAGING);
      return;
  }
  n->TimingAdvance = 0;
  n->CipheringFlag = 0;
  n->NbSlotSmscb = 0;
  k->PageMode = 0;
  if (p_l1a_MainCell != nullptr && l1a2_34FindCellInBaArray(p_l1a_MainCell->BcchFreq) > 254)
    l1a2_35InsertInBaArray(p_l1a_MainCell->BcchFreq);
  const bool v_52 = k->MultiframeConfig == MF_52;
  t_exec_time exec{};
  t_gsm_time gsm{};
  l1a9_20ComputeL1sMessageTimeNewCell(&exec, &gsm, c, v_52 ? k->TimeSlot_PCCCH : n->TimeSlotNumber);
  if (v_52) {
    exec.tdma_frame = l1a9_40AddToExecTime(exec.tdma_frame, kIdle52Delay);
    l1a2_24AddToGsmTime(&gsm, kIdle52Delay);
  }
  const t_l1a_CtxMainPacket* old = p_l1a_MainCtx != nullptr ? p_l1a_MainCtx->p_Packet : nullptr;
  const u8 v_OldConfig = old != nullptr ? old->MultiframeConfig : k->MultiframeConfig;
  if (p_l1a_MainCtx != n) l1a_MainFree(p_l1a_MainCtx);
  if (InList(s_l1a_DeletedCellList, c)) {
    l1a_ListRemove(&s_l1a_DeletedCellList, c);
    l1a_ListAppend(&s_l1a_SyncCellList, c);
  }
  p_l1a_MainCtx = n;
  p_l1a_MainCell = c;
  s_ReestabPacketIdle = {nullptr, nullptr};
  if (v_52)
    l1a8_31CreateModeIdle52Req(exec, gsm);
  else
    l1a8_30CreateModeIdle51Req(exec, gsm);
  k->MultiframeConfig = v_OldConfig;
}
