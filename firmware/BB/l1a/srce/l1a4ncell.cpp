// The neighbour sequencer: FCH search, frequency estimation, SCH read, BCCH
// read and BSIC re-confirmation of one cell, one order at L1S at a time.
#include <cstring>

#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_task.h"
#include "rtkgener.h"

namespace {

// l1a6_0Schedule makes the same test when it picks between its TCH and SDCCH planners. The two
// must agree, because the next-FCH kind is accepted by the TCH planner and rejected by the SDCCH
// one.
bool OnTch() {
  return v_l1a_Mode == 4 && p_l1a_MainCtx != nullptr && p_l1a_MainCtx->ChanType >= 1 && p_l1a_MainCtx->ChanType <= 3;
}

// The previous frame is copied first because the scheduler overwrites exec_time while follow-up
// kinds still count from it. The stop frame wraps with the frame counter: frame 42430 with a
// duration of 4 stops at frame 2.
void Plan(t_l1a_CtxCell* pp_Cell, u8 vp_Kind, u8 vp_Activity, u8 vp_Prio, u16 vp_Duration) {
  t_l1a_Order& o = pp_Cell->Near->OrderList;
  t_exec_time v_Prev = o.exec_time;
  l1a6_0Schedule(&o.exec_time, vp_Kind, pp_Cell, &v_Prev);
  o.activity = vp_Activity;
  o.Prio = vp_Prio;
  o.stop_time = static_cast<u16>((static_cast<u32>(o.exec_time.tdma_frame) + vp_Duration) % L1_FN_MOD);
}

void SendBsicInd(const t_l1a_CtxCell* pp_Cell, u8 vp_Bfi) {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_BsicInd_t>));
  // Without memory the indication is dropped, and the caller carries on with its state change as
  // if it had been sent.
  if (p == nullptr) return;
  p->Body.Ph_BsicInd = {pp_Cell->BcchFreq, pp_Cell->Near->BSIC, vp_Bfi};
  l1a2_19SendRRMsg(p, PH_BSIC_IND);
}

void SendSyncErrorInd(const t_l1a_CtxCell* pp_Cell) {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_SyncErrorInd_t>));
  if (p == nullptr) return;
  p->Body.Ph_SyncErrorInd.Arfcn = pp_Cell->BcchFreq;
  l1a2_19SendRRMsg(p, PH_SYNC_ERROR_IND);
}

// A BCCH block (or a lost one, data null) of the cell to RR.
void SendCcchInd(const t_l1a_CtxCell* pp_Cell, const u8* pp_Data, u8 vp_Scn) {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_CcchInd_t>));
  if (p == nullptr) return;
  Ph_CcchInd_t& c = p->Body.Ph_CcchInd;
  std::memset(&c, 0, sizeof c);
  c.ChanType = 2;
  c.Scn = vp_Scn;
  // A lost block goes out with Bfi 1 and the zeros left by the memset as data. A non-null pp_Data
  // must supply sizeof c.Data bytes.
  c.Bfi = pp_Data == nullptr ? 1 : 0;
  if (pp_Data != nullptr) std::memcpy(c.Data, pp_Data, sizeof c.Data);
  c.Arfcn = pp_Cell->BcchFreq;
  l1a2_19SendRRMsg(p, PH_CCCH_IND);
}

void PlanBcch(t_l1a_CtxCell* pp_Cell) {
  // The two calls differ in the order kind: the one for action 3 lets the scheduler also pick the
  // TC 1 block, bit 0x02.
  if (pp_Cell->CellAction == 3)
    l1a4_13HPLMNBcchSearchOrder(pp_Cell);
  else
    l1a4_5BcchSearchOrder(pp_Cell);
}

void StartBcch(t_l1a_CtxCell* pp_Cell) {
  pp_Cell->Near->Sync.State = L1A_ST_BCCH;
  // The map holds the blocks still wanted, and it must be filled before planning because the idle
  // scheduler picks a block from it and refuses an empty one. 0x32 stands for bits 0x02, 0x10 and
  // 0x20; 0xF0 for 0x10 to 0x80.
  pp_Cell->Near->SIToDecode.CurSysInfoMap = pp_Cell->CellAction == 3 ? 0x32 : 0xF0;
  PlanBcch(pp_Cell);
}

// Builds the part common to the requests: the planned frame and the carrier. T must be the request
// type belonging to vp_Code. The caller fills in the rest and notes the message id before handing
// the request to the FIFO.
template <class T>
T* Order(t_OperationType vp_Code, t_l1a_CtxCell* pp_Cell) {
  auto* r = static_cast<T*>(l1a2_17FifoAlloc(vp_Code));
  r->exec_time = pp_Cell->Near->OrderList.exec_time;
  r->agc_arfcn.arfcn = pp_Cell->BcchFreq;
  return r;
}

}  // namespace

void l1a4_1FchSearchOrder(t_l1a_CtxCell* pp_Cell) {
  u16 d = OnTch() ? 4 : (v_l1a_Mode == 4 ? 21 : 17);
  Plan(pp_Cell, L1A_K_FCH, L1A_ACT_FCH, 1, d);
}
// Counts 26 frames on from the previous attempt, so exec_time must still hold that attempt's
// frame. The TCH planner alone accepts this kind.
void l1a4_2NextFchSearchOrder(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, L1A_K_NEXT_FCH, L1A_ACT_FCH, 1, 4); }
// Placed 10 frames after the previous order by the idle planner; the two planners of mode 4 reject
// this kind.
void l1a4_3FreqEstOrder(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, L1A_K_FREQ_EST, L1A_ACT_FREQ_EST, 1, 3); }
void l1a4_4SchSearchOrder(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, L1A_K_SCH, L1A_ACT_SCH, 4, 3); }
void l1a4_6SchReCnfOrder(t_l1a_CtxCell* pp_Cell, bool vp_Retry) {
  s16 v_Limit = v_l1a_Mode == 4 ? -30 : -10;
  // An SCH result sets the counter to 60, so it has to drop by 70, or by 90 in mode 4, before the
  // order gets priority 3 instead of 0.
  u8 v_Prio = pp_Cell->Near->Time.CmptSleepTime1 <= v_Limit ? 3 : 0;
  // A retry in idle looks for an SCH from 204 frames after the reference time instead of 5. The
  // mode 4 planners know no retry kind, so the plain one is used there.
  u8 v_Kind = (vp_Retry && v_l1a_Mode != 4) ? L1A_K_SCH_RETRY : L1A_K_SCH_RECNF;
  Plan(pp_Cell, v_Kind, L1A_ACT_SCH_RECNF, v_Prio, 3);
}

namespace {
void BcchOrder(t_l1a_CtxCell* pp_Cell, u8 vp_Kind) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  // Mode 4 has no planner for BCCH kinds, so the order is dropped here. Sync.State stays as the
  // caller left it, and l1a4_9ReSched turns a waiting L1A_ST_BCCH into a BSIC re-confirmation.
  if (v_l1a_Mode == 4) {
    n->Time.CmptSleepTime2 = 0;
    n->OrderList.activity = L1A_ACT_NOTHING;
    return;
  }
  Plan(pp_Cell, vp_Kind, L1A_ACT_BCCH, 2, 7);
  if (n->OrderList.exec_time.tdma_frame == L1_NONE_U16) {
    // No block can be read: the cell rests and RR learns of the lost block.
    n->OrderList.activity = L1A_ACT_NOTHING;
    // The "no frame" marker must not stay in the order, since later planning and re-basing
    // calculate from this field.
    n->OrderList.exec_time.tdma_frame = v_l1a_RefTime;
    n->Sync.State = L1A_ST_SYNCED;
    SendCcchInd(pp_Cell, nullptr, 0);
  }
}
}  // namespace

void l1a4_5BcchSearchOrder(t_l1a_CtxCell* pp_Cell) { BcchOrder(pp_Cell, L1A_K_BCCH); }
void l1a4_13HPLMNBcchSearchOrder(t_l1a_CtxCell* pp_Cell) { BcchOrder(pp_Cell, L1A_K_HPLMN_BCCH); }

void l1a4_9ReSched(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  switch (n->Sync.State) {
    case L1A_ST_BCCH:
      if (v_l1a_Mode == 4) {
        // The mode changed while a BCCH read was waiting. No order is planned here; the cell is
        // left in the re-confirmation state.
        n->Sync.State = L1A_ST_BSIC_RECNF;
        n->OrderList.activity = L1A_ACT_NOTHING;
      } else {
        PlanBcch(pp_Cell);
      }
      break;
    case L1A_ST_BSIC_RECNF:
    case L1A_ST_RESYNC:
      l1a4_6SchReCnfOrder(pp_Cell, false);
      break;
    case L1A_ST_SYNCED:
      n->OrderList.activity = L1A_ACT_NOTHING;
      break;
    default:
      // The FCH, frequency and SCH steps each count from the frame of the step before, so an
      // interrupted search starts again from the FCH.
      n->Sync.State = L1A_ST_FCH;
      l1a4_1FchSearchOrder(pp_Cell);
      break;
  }
}

// Runs in two kinds of call. With no result, the activity either plans the next order or sends the
// planned one and marks it as being at L1S. With a result, Sync.State decides the next step: a
// first synchronisation goes FCH, two frequency estimates, SCH, synced; later ones skip the
// estimates.
void l1a4_0SeqNcell(Msg_t* pp_Result, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (n == nullptr) return;
  t_l1a_Order& o = n->OrderList;
  if (pp_Result == nullptr) {
    switch (o.activity) {
      case L1A_ACT_INIT:
        n->Sync.State = L1A_ST_FCH;
        // This gain is shared between cells: the FCH result sets it, and the frequency and first
        // SCH requests use it. It is cleared so that a new search does not start with another
        // cell's gain.
        v_l1a_Agc = L1_AGC_NONE;
        l1a4_1FchSearchOrder(pp_Cell);
        return;
      case L1A_ACT_BSIC_DUE:
        n->Sync.State = L1A_ST_BSIC_RECNF;
        l1a4_6SchReCnfOrder(pp_Cell, false);
        return;
      case L1A_ACT_RESYNC_DUE:
        n->Sync.State = L1A_ST_RESYNC;
        l1a4_6SchReCnfOrder(pp_Cell, false);
        return;
      case L1A_ACT_READ_BCCH:
        StartBcch(pp_Cell);
        return;
      case L1A_ACT_OUT_OF_DATE:
        l1a4_9ReSched(pp_Cell);
        return;
      case L1A_ACT_FCH: {
        auto* r = Order<t_rx_FCH_req>(MP_rx_FCH_req, pp_Cell);
        r->agc_arfcn.agc = v_l1a_Agc;
        r->repetitions = OnTch() ? 1 : (v_l1a_FirstSynchronisation ? 12 : 0x800C);
        o.MsgId = r->s_MsgHeader.v_message_id;
        l1a2_16FifoSend(r);
        break;
      }
      case L1A_ACT_FREQ_EST: {
        auto* r = Order<t_freq_req>(MP_freq_est_req, pp_Cell);
        r->agc_arfcn.agc = v_l1a_Agc;
        o.MsgId = r->s_MsgHeader.v_message_id;
        l1a2_16FifoSend(r);
        break;
      }
      case L1A_ACT_SCH:
      case L1A_ACT_SCH_RECNF: {
        auto* r = Order<t_rx_SCH_req>(MP_rx_SCH_req, pp_Cell);
        if (o.activity == L1A_ACT_SCH) {
          r->repetitions = v_l1a_Mode == 4 ? 1 : 2;
          r->agc_arfcn.agc = v_l1a_Agc;
        } else {
          r->repetitions = 1;
          // v_l1a_Agc belongs to the latest FCH search, which may have been for another cell, so a
          // re-confirmation gives no gain.
          r->agc_arfcn.agc = L1_AGC_NONE;
        }
        o.MsgId = r->s_MsgHeader.v_message_id;
        l1a2_16FifoSend(r);
        break;
      }
      case L1A_ACT_BCCH: {
        auto* r = Order<t_BCCH_req>(MP_rx_BCCH_req, pp_Cell);
        r->agc_arfcn.agc = L1_AGC_NONE;
        // The low three bits of the BSIC are the base station colour code, which is also the
        // training sequence of the BCCH. BSIC 43 gives 3.
        r->tsc = n->BSIC & 7u;
        o.MsgId = r->s_MsgHeader.v_message_id;
        l1a2_16FifoSend(r);
        break;
      }
      case L1A_ACT_AT_L1S:
        // No result came before the sequencer was called again, so the order lapses.
        o.activity = L1A_ACT_NOTHING;
        return;
      default:
        l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SEQ_ACTIVITY);
        return;
    }
    // Reached by the cases that sent a request; those that only planned have already returned.
    o.activity = L1A_ACT_AT_L1S;
    return;
  }

  const t_OperationType v_Op = pp_Result->Header.v_OperationType;
  if ((v_Op >> 8) != L1S_PROCESS) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SEQ_NOT_L1S);
    return;
  }
  o.MsgId = L1_NONE_U8;
  switch (v_Op) {
    case MP_rx_FCH_cnf: {
      const auto* r = reinterpret_cast<const t_FCH_cnf*>(pp_Result);
      n->Time.Qb = static_cast<s16>(r->exec_time.qb);
      if (r->power != L1_AGC_NONE) v_l1a_Agc = r->power < -220 ? -220 : (r->power > 100 ? 100 : r->power);
      if (!v_l1a_FirstSynchronisation) {
        n->Sync.State = L1A_ST_SCH;
        // The next order counts from the frame where the FCH was really found, not from the frame
        // where the search was planned.
        o.exec_time = r->exec_time;
        l1a4_4SchSearchOrder(pp_Cell);
      } else {
        v_l1a_RandomInit = static_cast<u8>(r->exec_time.qb & 0xFFu);
        n->Sync.State = L1A_ST_FREQ_EST1;
        o.exec_time = r->exec_time;
        l1a4_3FreqEstOrder(pp_Cell);
      }
      break;
    }
    case MP_freq_est_cnf:
      if (n->Sync.State == L1A_ST_FREQ_EST1) {
        n->Sync.State = L1A_ST_FREQ_EST2;
        l1a4_3FreqEstOrder(pp_Cell);
      } else {
        n->Sync.State = L1A_ST_SCH;
        l1a4_4SchSearchOrder(pp_Cell);
      }
      break;
    case MP_rx_SCH_cnf: {
      const auto* r = reinterpret_cast<const t_SCH_cnf*>(pp_Result);
      // Must come before the state handling, because StartBcch below plans with the new frame
      // offset.
      l1a6_4CalcOffset(r, &n->Time);
      if (n->Sync.State == L1A_ST_FCH || n->Sync.State == L1A_ST_SCH) {
        n->BSIC = r->data.bsic;
        v_l1a_FirstSynchronisation = 0;
        n->Sync.State = L1A_ST_SYNCED;
        o.activity = L1A_ACT_SYNC_DONE;
      } else if (r->data.bsic != n->BSIC || n->Sync.State == L1A_ST_RESYNC) {
        n->BSIC = r->data.bsic;
        StartBcch(pp_Cell);
      } else {
        n->Sync.State = L1A_ST_SYNCED;
        o.activity = L1A_ACT_NOTHING;
      }
      n->Time.CmptSleepTime1 = 60;
      SendBsicInd(pp_Cell, 0);
      break;
    }
    case MP_rx_BCCH_cnf: {
      const auto* r = reinterpret_cast<const t_rx_BCCH_ind*>(pp_Result);
      u32 v_Fn = static_cast<u32>(o.exec_time.tdma_frame) + n->Time.fn_mod42432;
      // The block number is the TC in the neighbour's own frame count. Planned frame 1000 with
      // offset 300 gives 1300 / 51 = 25, and 25 mod 8 = 1. The sum needs no wrap, as 42432 is a
      // multiple of 408.
      SendCcchInd(pp_Cell, reinterpret_cast<const u8*>(r->data), static_cast<u8>((v_Fn / 51u) % 8u));
      u16& m = n->SIToDecode.CurSysInfoMap;
      m = static_cast<u16>(m ^ n->SIToDecode.SysInfo);
      // Action 3 is finished once 0x02 and one of 0x10 or 0x20 have been read. Otherwise 0x10
      // alone is enough, or 0x20 with 0x40 or 0x80. From 0xF0, reading 0x20 leaves 0xD0 and
      // another block is planned; reading 0x10 leaves 0xE0 and ends.
      bool v_More = pp_Cell->CellAction == 3 ? ((m & 0x12) != 0 && (m & 0x22) != 0)
                                             : ((m & 0x10) != 0 && (m & 0x60) != 0 && (m & 0xA0) != 0);
      if (v_More) {
        PlanBcch(pp_Cell);
      } else {
        n->Sync.State = L1A_ST_SYNCED;
        n->Time.CmptSleepTime2 = 30;
        o.activity = L1A_ACT_NOTHING;
      }
      break;
    }
    case MP_error_ind: {
      const u16 e = reinterpret_cast<const t_error_ind*>(pp_Result)->error;
      switch (e) {
        case 7:
          // On a traffic channel one request makes a single attempt, so Sync.State itself counts
          // the retries. The state values from L1A_ST_FCH to L1A_ST_FCH_RETRY_MAX must therefore
          // stay consecutive.
          if (OnTch() && n->Sync.State < L1A_ST_FCH_RETRY_MAX) {
            ++n->Sync.State;
            l1a4_2NextFchSearchOrder(pp_Cell);
            return;
          }
          SendSyncErrorInd(pp_Cell);
          o.activity = L1A_ACT_SYNC_FAILED;
          return;
        case 8:
          // A cell that was already synchronised keeps its state and timing: RR gets a bad BSIC
          // indication and the read is tried again. During a first search the failure ends the
          // synchronisation.
          if (n->Sync.State != L1A_ST_FCH && n->Sync.State != L1A_ST_SCH) {
            SendBsicInd(pp_Cell, 1);
            l1a4_6SchReCnfOrder(pp_Cell, true);
            return;
          }
          SendSyncErrorInd(pp_Cell);
          o.activity = L1A_ACT_SYNC_FAILED;
          return;
        case 9:
          SendSyncErrorInd(pp_Cell);
          o.activity = L1A_ACT_SYNC_FAILED;
          return;
        case 10:
        case 11:
          l1a4_9ReSched(pp_Cell);
          return;
        case 13:
          // The resync state makes the next SCH result start the BCCH read from a full map.
          n->Sync.State = L1A_ST_RESYNC;
          l1a4_6SchReCnfOrder(pp_Cell, false);
          SendCcchInd(pp_Cell, nullptr, 0);
          return;
        default:
          // Nothing is planned, so the activity stays "at L1S" and the next call without a result
          // clears it.
          return;
      }
    }
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_SEQ_RESULT);
      break;
  }
}

// The neighbour indications to RR, shared with the packet modes' cell sequencers.
void l1a4_10SendSyncErrorInd(const t_l1a_CtxCell* pp_Cell) { SendSyncErrorInd(pp_Cell); }
void l1a4_11SendBsicInd(const t_l1a_CtxCell* pp_Cell, u8 vp_Bfi) { SendBsicInd(pp_Cell, vp_Bfi); }
void l1a4_12SendCcchInd(const t_l1a_CtxCell* pp_Cell, const u8* pp_Data, u8 vp_Scn) {
  SendCcchInd(pp_Cell, pp_Data, vp_Scn);
}
