// The GSM sequencer control run after every message L1A handles: it keeps the
// cells' orders up to date, takes the results of L1S to the cell whose order
// they answer, starts the next synchronisation, and gives L1S the next
// neighbour order chosen through the priority array (one at a time).
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1s.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_task.h"
#include "rtkgener.h"

t_l1a_CtxCell* p_l1a_PrioArray[L1A_PRIO_SLOTS];
t_l1a_CtxCell* p_l1a_UserOfL1s = nullptr;
u16 v_l1a_MinExecTime = 0, v_l1a_OutOfDateExecTime = 0;
u8 v_l1a_SacchIndCnt = 10;
t_l1a_CtxCell *p_l1a_SyncFinished = nullptr, *p_l1a_SyncFailed = nullptr, *p_l1a_PowerReady = nullptr;
s16 v_l1a_Agc = L1_AGC_NONE;
u8 v_l1a_RandomInit = 0;

namespace {

bool OutOfDate(const t_l1a_CtxCell* pp_Cell) {
  return l1a2_27T1LowerT2Mod42432(pp_Cell->Near->OrderList.exec_time.tdma_frame, v_l1a_MinExecTime) != 0;
}

void RunSeq(t_l1a_CtxCell* pp_Cell, Msg_t* pp_Result) {
  if (pp_Cell->Near != nullptr && pp_Cell->Near->FctSeq != nullptr) pp_Cell->Near->FctSeq(pp_Result, pp_Cell);
}

void EnterAll() {
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) l1a3_6UpdPrioArray(s_l1a_SyncCellList.Cell[i]);
}

// Starts the first waiting cell (when it has not started yet).
void StartNext() {
  if (s_l1a_WaitSyncCellList.Count == 0) return;
  t_l1a_CtxCell* c = s_l1a_WaitSyncCellList.Cell[0];
  if (c->Near != nullptr && l1a_ListHas(&s_l1a_SyncCellList, c)) return;
  c = l1a2_9NextSynchro();
  if (c == nullptr) return;
  l1a3_8CellInitialize(c);
  RunSeq(c, nullptr);
  l1a3_6UpdPrioArray(c);
}

void ModeChange(t_OperationType vp_Op) {
  p_l1a_UserOfL1s = nullptr;
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->Near == nullptr) continue;
    if (v_l1a_OldMode == 4 && vp_Op == MP_mode_idle_cnf) {
      c->Near->Time.CmptSleepTime1 = 0;
      c->Near->Time.CmptSleepTime2 = 0;
    }
    if (c->Near->OrderList.activity != L1A_ACT_NOTHING) {
      c->Near->OrderList.activity = L1A_ACT_OUT_OF_DATE;
      RunSeq(c, nullptr);
    }
    l1a3_6UpdPrioArray(c);
  }
}

void ResultStep(Msg_t* pp_Msg) {
  p_l1a_SyncFinished = p_l1a_SyncFailed = p_l1a_PowerReady = nullptr;
  const u8 v_Id = reinterpret_cast<const t_l1s_Header*>(pp_Msg)->v_message_id;
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->Near == nullptr) continue;
    t_l1a_Order& o = c->Near->OrderList;
    if (c == p_l1a_UserOfL1s && o.MsgId < L1_NONE_U8) {
      if (o.MsgId != v_Id) {
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_RESULT_ID);
        return;
      }
      p_l1a_UserOfL1s = nullptr;
      RunSeq(c, pp_Msg);
      if (o.activity == L1A_ACT_SYNC_DONE) {
        p_l1a_SyncFinished = c;
      } else if (o.activity == L1A_ACT_SYNC_FAILED) {
        p_l1a_SyncFailed = c;
      } else if (o.activity == L1A_ACT_POWER_DONE) {
        p_l1a_PowerReady = c;
      }
    } else {
      if (c == p_l1a_UserOfL1s) p_l1a_UserOfL1s = nullptr;
      if (o.activity != L1A_ACT_NOTHING && o.activity != L1A_ACT_AT_L1S && OutOfDate(c)) {
        o.activity = L1A_ACT_OUT_OF_DATE;
        RunSeq(c, nullptr);
      }
    }
  }
  if (p_l1a_SyncFinished != nullptr) l1a3_2CtrlSync(p_l1a_SyncFinished);
  if (p_l1a_SyncFailed != nullptr) {
    t_l1a_CtxCell* f = p_l1a_SyncFailed;
    l1a_ListRemove(&s_l1a_SyncCellList, f);
    l1a_NearRelease(f);
    // Tried again after the others.
    l1a_ListRemove(&s_l1a_WaitSyncCellList, f);
    l1a_ListAppend(&s_l1a_WaitSyncCellList, f);
  }
  if (p_l1a_PowerReady != nullptr) {
    l1a_ListRemove(&s_l1a_SyncCellList, p_l1a_PowerReady);
    l1a_CellFree(p_l1a_PowerReady);
  }
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->Near != nullptr) l1a3_6UpdPrioArray(c);
  }
  if (p_l1a_SyncFinished != nullptr || p_l1a_SyncFailed != nullptr) StartNext();
  p_l1a_UserOfL1s = nullptr;
}

}  // namespace

// ---- Priority array -----------------------------------------------------------------------------------
void l1a3_5InitPrioArray() {
  for (t_l1a_CtxCell*& p : p_l1a_PrioArray) p = nullptr;
}

void l1a3_6UpdPrioArray(t_l1a_CtxCell* pp_Cell) {
  if (pp_Cell == nullptr || pp_Cell->Near == nullptr) return;
  const t_l1a_Order& o = pp_Cell->Near->OrderList;
  if (o.activity == L1A_ACT_NOTHING || pp_Cell == p_l1a_UserOfL1s || v_l1a_WaitMsg != 0 || v_l1a_Mode == 3) return;
  if (v_l1a_Mode == 2 && p_l1a_MainCtx != nullptr && (p_l1a_MainCtx->PagingMode == 2 || p_l1a_MainCtx->PagingMode == 4))
    return;
  if (v_l1a_Mode == 4 && l1a2_25T1MinusT2Mod42432(o.exec_time.tdma_frame, v_l1a_RefTime) > 109) return;
  if (o.Prio > 5) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_PRIO);
    return;
  }
  t_l1a_CtxCell*& s = p_l1a_PrioArray[o.Prio];
  if (s == nullptr || s == pp_Cell ||
      l1a2_27T1LowerT2Mod42432(o.exec_time.tdma_frame, s->Near->OrderList.exec_time.tdma_frame) != 0)
    s = pp_Cell;
}

t_l1a_CtxCell* l1a3_7EvalPrioArray() {
  t_l1a_CtxCell* v_Choice = nullptr;
  for (s32 i = 5; i >= 0; --i) {
    t_l1a_CtxCell* c = p_l1a_PrioArray[i];
    if (c == nullptr || c->Near == nullptr) continue;
    if (v_Choice == nullptr) {
      v_Choice = c;
      continue;
    }
    u16 v_End = static_cast<u16>((static_cast<u32>(c->Near->OrderList.stop_time) + 5u) % L1_FN_MOD);
    if (l1a2_27T1LowerT2Mod42432(v_End, v_Choice->Near->OrderList.exec_time.tdma_frame) != 0) v_Choice = c;
  }
  return v_Choice;
}

// ---- Cells -------------------------------------------------------------------------------------------
void l1a3_8CellInitialize(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (n == nullptr) return;
  n->Time.CmptSleepTime1 = 60;
  n->Time.CmptSleepTime2 = 30;
  n->OrderList.Prio = 1;
  n->FctSeq = l1a4_0SeqNcell;
  n->Sync.State = 0;
  n->OrderList.MsgId = L1_NONE_U8;
  n->OrderList.exec_time.tdma_frame = v_l1a_OutOfDateExecTime;
  n->OrderList.activity = L1A_ACT_INIT;
}

void l1a3_11InitMainCellSeq() {
  if (p_l1a_MainCell == nullptr || p_l1a_MainCell->Near == nullptr) return;
  p_l1a_MainCell->Near->OrderList.activity = L1A_ACT_NOTHING;
  p_l1a_MainCell->Near->OrderList.MsgId = L1_NONE_U8;
}

t_l1a_CtxCell* l1a3_9CreatePowerCell() {
  t_l1a_CtxCell* c = l1a_CellAlloc(L1A_POWER_CELL_ARFCN, 0);
  if (c == nullptr) return nullptr;
  c->Near = l1a_NearAlloc();
  if (c->Near == nullptr) {
    l1a_CellFree(c);
    return nullptr;
  }
  l1a3_8CellInitialize(c);
  c->Near->FctSeq = l1a5_0SeqPower;
  l1a_ListAppend(&s_l1a_SyncCellList, c);
  RunSeq(c, nullptr);
  return c;
}

void l1a3_10StopPlmnPowerReq() {
  if (p_l1a_PowCamp == nullptr) return;
  p_l1a_PowCamp = nullptr;
  void* p = p_l1a_PhPowerReq;
  l1s_FreeBlock(&p);
  p_l1a_PhPowerReq = nullptr;
  for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->BcchFreq == L1A_POWER_CELL_ARFCN) {
      if (p_l1a_UserOfL1s == c) p_l1a_UserOfL1s = nullptr;
      for (t_l1a_CtxCell*& s : p_l1a_PrioArray)
        if (s == c) s = nullptr;
      l1a_ListRemove(&s_l1a_SyncCellList, c);
      l1a_CellFree(c);
      break;
    }
  }
}

void l1a3_2CtrlSync(t_l1a_CtxCell* pp_Cell) {
  l1a_ListRemove(&s_l1a_WaitSyncCellList, pp_Cell);
  pp_Cell->Near->OrderList.activity = L1A_ACT_NOTHING;
  if (pp_Cell != p_l1a_MainCell) {
    pp_Cell->Near->OrderList.activity = L1A_ACT_READ_BCCH;
    RunSeq(pp_Cell, nullptr);
    return;
  }
  if (v_l1a_WaitMsg != 0) {
    pp_Cell->Near->Sync.State = 0;
    pp_Cell->Near->OrderList.activity = L1A_ACT_INIT;
    RunSeq(pp_Cell, nullptr);
    return;
  }
  // The serving cell is synchronised: L1A camps on it in idle mode with L1S's
  // default paging schedule, its BCCH decoded at once.
  if (p_l1a_MainCtx == nullptr) return;
  p_l1a_MainCtx->BsPaMfrms = 0;
  p_l1a_MainCtx->Tsc = pp_Cell->Near->BSIC & 7u;
  p_l1a_MainCtx->SysinfoToDecode = 0x9F;
  const t_l1a_CtxTime& t = pp_Cell->Near->Time;
  t_gsm_time v_Gsm = {v_l1a_RefTime, t.fn_div42432};
  l1a2_24AddToGsmTime(&v_Gsm, t.fn_mod42432);
  l1a1_24CreateModeIdleReq({v_l1a_RefTime, static_cast<u16>(t.Qb)}, v_Gsm, v_l1a_Agc, 1);
}

// ---- Control ---------------------------------------------------------------------------------------------
void l1a3_0SeqCtrl(Msg_t* pp_Msg) {
  if (v_l1a_Mode <= 4) {
    if (v_l1a_PreviousMode == 1) {
      v_l1a_PreviousMode = 0;
      l1a10_20InitGprsToGsmMode();
    }
    l1a3_1GSMCtrl(pp_Msg);
  } else if (v_l1a_Mode <= 7) {
    if (v_l1a_PreviousMode == 0) {
      v_l1a_PreviousMode = 1;
      l1a10_21InitGsmToGprsMode();
    }
    l1a10_0GPRSCtrl(pp_Msg);
  } else {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_CTRL_MODE);
  }
}

void l1a3_1GSMCtrl(Msg_t* pp_Msg) {
  v_l1a_MinExecTime = static_cast<u16>((static_cast<u32>(v_l1a_RefTime) + 5u) % L1_FN_MOD);
  v_l1a_OutOfDateExecTime = v_l1a_RefTime;
  const t_OperationType v_Op = pp_Msg != nullptr ? pp_Msg->Header.v_OperationType : 0;
  if (v_Op == PH_MULTI_CTX_REQ) {
    StartNext();
    l1a3_5InitPrioArray();
    EnterAll();
  } else if ((v_Op >> 8) != L1S_PROCESS) {
    if (v_Op != PH_POWER_REQ || pp_Msg->Body.Ph_PowerReq.KeepSynchro == 0) return;
    l1a3_5InitPrioArray();
    if (p_l1a_PowCamp == nullptr) l1a3_9CreatePowerCell();
    EnterAll();
  } else {
    l1a3_5InitPrioArray();
    switch (v_Op) {
      case MP_mode_CCCH_cnf:
      case MP_mode_idle_cnf:
        l1a3_10StopPlmnPowerReq();
        [[fallthrough]];
      case MP_mode_TCH_cnf:
      case MP_mode_SDCCH_cnf:
        l1a3_11InitMainCellSeq();
        [[fallthrough]];
      case MP_CBCH_read_cnf:
        ModeChange(v_Op);
        break;
      case MP_mode_null_cnf: {
        l1a3_10StopPlmnPowerReq();
        p_l1a_UserOfL1s = nullptr;
        Msg_t* r = p_l1a_RRMessage;
        if (r != nullptr && r->Header.v_OperationType == PH_IS_BCCH_REQ) {
          void* p = r;
          l1s_FreeBlock(&p);
          p_l1a_RRMessage = nullptr;
          StartNext();
        } else if (r != nullptr && r->Header.v_OperationType == PH_POWER_REQ) {
          void* p = r;
          l1s_FreeBlock(&p);
          p_l1a_RRMessage = nullptr;
          l1a3_9CreatePowerCell();
          EnterAll();
        } else if (r != nullptr) {
          l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_NULL_CNF_KEPT);
          return;
        }
        break;
      }
      case MP_CBCH_skip_stop_cnf:
      case MP_stop_rach_cnf:
      case MP_chan_mode_cnf:
      case MP_ciphering_cnf:
      case MP_freq_redef_cnf:
      case MP_HO_end_cnf:
      case MP_mod_sysinfo_cnf:
      case MP_new_BA_cnf:
      case MP_sysinfo_dec_cnf:
      case MP_test_cnf:
        if (p_l1a_UserOfL1s == nullptr) {
          for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
            t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
            if (c->Near == nullptr) continue;
            if (c->Near->OrderList.activity != L1A_ACT_NOTHING && OutOfDate(c)) {
              c->Near->OrderList.activity = L1A_ACT_OUT_OF_DATE;
              RunSeq(c, nullptr);
            }
          }
        }
        EnterAll();
        break;
      case MP_rx_SACCH_ind:
      case MP_meas_ind: {
        if (v_Op == MP_rx_SACCH_ind && --v_l1a_SacchIndCnt == 0) {
          v_l1a_SacchIndCnt = 10;
          l1a_AgeDeletedCells(2);
        }
        const s16 v_Step = v_Op == MP_rx_SACCH_ind ? 3 : 10;
        for (u8 i = 0; i < s_l1a_SyncCellList.Count; ++i) {
          t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
          if (c == p_l1a_MainCell || c->Near == nullptr || c->BcchFreq == L1A_POWER_CELL_ARFCN) continue;
          t_l1a_CtxTime& t = c->Near->Time;
          t.CmptSleepTime1 = static_cast<s16>(t.CmptSleepTime1 - v_Step);
          if (t.CmptSleepTime1 <= 0 && c->Near->OrderList.activity == L1A_ACT_NOTHING) {
            t.CmptSleepTime2 = static_cast<s16>(t.CmptSleepTime2 - 3);
            c->Near->OrderList.activity =
                (t.CmptSleepTime2 <= 0 && v_l1a_Mode != 4) ? L1A_ACT_RESYNC_DUE : L1A_ACT_BSIC_DUE;
            RunSeq(c, nullptr);
          }
        }
        EnterAll();
        break;
      }
      case MP_error_ind: {
        u16 e = reinterpret_cast<const t_error_ind*>(pp_Msg)->error;
        if ((e >= 2 && e <= 6) || e == 12) return;
        ResultStep(pp_Msg);
        break;
      }
      case MP_freq_est_cnf:
      case MP_power_cnf:
      case MP_rx_BCCH_cnf:
      case MP_rx_FCH_cnf:
      case MP_rx_SCH_cnf:
        ResultStep(pp_Msg);
        break;
      default:
        break;
    }
  }
  // 6. Give L1S the next order.
  if (p_l1a_UserOfL1s == nullptr) {
    t_l1a_CtxCell* c = l1a3_7EvalPrioArray();
    if (c != nullptr) {
      RunSeq(c, nullptr);
      p_l1a_UserOfL1s = c;
    }
  }
}
