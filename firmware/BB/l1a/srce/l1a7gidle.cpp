// L1A's GPRS handlers for packet idle on the 51-multiframe and the MAC's
// single blocks: the packet part of the main context, the idle order built
// from it, and the single blocks held on timers 5 and 6 until shortly before
// their starting time.
#include <cstring>
#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_prim.h"
#include "l1a_task.h"

#include "din3def.h"
#include "rtkgener.h"

namespace {
constexpr u8 L1A_TASK_ID = 1;
constexpr u8 L1A_MODE_PACK_ACCESS = 6, L1A_MODE_DEDICATED = 4;
constexpr u8 L1A_MODE_PACKET_FIRST = 5;  // packet idle and above
constexpr u8 SINGLE_MIN = 6;             // frames before its start a single block must be ordered
constexpr u8 SINGLE_HOLD_FROM = 11;      // from this distance on a single block is held
// A timeslot lasts 156.25 bits, which is 625 quarter bits, so offsets between timeslots are plain
// multiples of this.
constexpr u16 QB_PER_TS = 625;
constexpr u16 QB_3_TS = 3 * QB_PER_TS;  // the uplink block goes three timeslots after the downlink's
// The 51-multiframe idle request takes paging actions 0 to 4; the 52-multiframe one has its own
// narrower check, 0, 2 or 4.
constexpr u8 PAGING_ACTION_MAX = 4;

// One packet part per main-context record, attached on first use.
struct t_PackSlot {
  // The slot's own record of who holds it. Nothing in the pool is given back explicitly;
  // l1a_PacketAttach finds reusable slots by checking this owner.
  const t_l1a_CtxMain* owner;
  t_l1a_CtxMainPacket pack;
};
// When all four slots belong to live contexts, attaching fails and the idle request that needed
// one posts no order.
t_PackSlot a_PackPool[4];

// Parks a request until about ten frames before its block. The timer value is (delay - 10) halved
// and rounded up: 11 frames give 1, 13 give 2, 20 give 5. The delay must be above 10, as a smaller
// one would give zero or a negative value turned into a huge count. The message is linked first
// because the slot keeps the pointer after the handler has returned.
void HoldSingle(t_l1a_TimerCtx& sp_Slot, u8 vp_Timer, Msg_t* pp_Msg, u16 vp_Delay) {
  RtkLinkMemory(pp_Msg);
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, 0), vp_Timer), L1A_TASK_ID, static_cast<u32>((vp_Delay - 10 + 1) / 2), 0,
                0);
  sp_Slot.p_In = pp_Msg;
  sp_Slot.State = 1;
  // Event 0 means still waiting. Reentered accepts the message only once Event has become 1.
  sp_Slot.Event = 0;
}

// Tells a held message coming back after its timer from a new request. It also empties the slot
// when it says yes, so it must be asked once per call and its result kept.
bool Reentered(t_l1a_TimerCtx& sp_Slot, const Msg_t* pp_Msg) {
  // The pointer is compared as well, so a new request that arrives while another one is held is
  // not mistaken for it.
  if (sp_Slot.Event != 1 || sp_Slot.p_In != pp_Msg) return false;
  sp_Slot = t_l1a_TimerCtx{};  // the dispatcher releases the message
  return true;
}

// Tells the MAC that its uplink block will not be sent, with the cause. If no message can be
// built, the rejection is silently dropped.
void SendUlRej(u8 vp_Crt) {
  Msg_t* p = l1a2_41BuildCnfMsg(vp_Crt);
  if (p != nullptr) l1a9_43SendMACMsg(p, MACPH_PACK_UL_SINGLE_BLOCK_REJ);
}

// Frame and quarter bit of a single block on timeslot ts: the frame before
// its start, one more when the timeslot lies before the one the handset is
// aligned on (the offset then wraps into the previous frame).
void SingleTime(u16 vp_Start, u8 vp_Ts, t_exec_time* pp_Exec, u8* pp_AddOneFrame) {
  // With no main context the handset counts as aligned on timeslot 0.
  const u8 cur = p_l1a_MainCtx != nullptr ? p_l1a_MainCtx->TimeSlotNumber : 0;
  // Going from timeslot 5 to timeslot 2 gives 625 * (2 - 5) = -1875. Adding a frame of 5000
  // quarter bits makes it 3125, and the frame becomes two before the start instead of one.
  s32 qb = s32{QB_PER_TS} * (s32{vp_Ts} - s32{cur});
  u16 frame = l1a9_42SubFromExecTime(vp_Start, 1);
  *pp_AddOneFrame = 0;
  if (qb < 0) {
    frame = l1a9_42SubFromExecTime(frame, 1);
    qb += L1_QB_PER_FRAME;
    *pp_AddOneFrame = 1;
  }
  *pp_Exec = {frame, static_cast<u16>(qb)};
}

// The copy of the MA list is sized by the destination, so the source list must be at least that
// long.
void FreqAllocToL1s(const t_l1a_FreqAlloc& sp_From, t_freq_alloc* pp_To) {
  pp_To->maio = sp_From.Maio;
  pp_To->hsn = sp_From.Hsn;
  pp_To->freq_band = sp_From.FreqBand;
  pp_To->nb_freq = sp_From.NbFreq;
  std::memcpy(pp_To->ma, sp_From.MA, sizeof pp_To->ma);
}
}  // namespace

// Gives a main context its packet part, or returns the one it already has, so repeated idle
// requests keep what was stored before. Only a newly given slot is cleared.
t_l1a_CtxMainPacket* l1a_PacketAttach(t_l1a_CtxMain* pp_Ctx) {
  if (pp_Ctx == nullptr) return nullptr;
  if (pp_Ctx->p_Packet != nullptr) return pp_Ctx->p_Packet;
  for (t_PackSlot& s : a_PackPool) {
    // Free: never given, or its main context was freed or carries another one.
    if (s.owner == nullptr || !s.owner->InUse || s.owner->p_Packet != &s.pack) {
      std::memset(&s.pack, 0, sizeof s.pack);
      // These fields do not rest at zero, so they are set after the memset.
      s.pack.FixedConcatParam.FixedUlStartTime = L1A_START_NONE;
      s.pack.DL_TimeSlotFrameAllign = s.pack.UL_TimeSlotFrameAllign = 255;
      // Both links are needed: the search above treats a slot as free if either the owner is
      // missing or the owner does not point back to it.
      s.owner = pp_Ctx;
      pp_Ctx->p_Packet = &s.pack;
      return &s.pack;
    }
  }
  return nullptr;
}

namespace {
// The fields both packet-idle orders share: times, serving carrier, training
// sequence, paging and split-paging parameters, power control and NC
// measurement parameters.
template <class T>
void l1a8_FillPacketIdle(T* m, const t_l1a_CtxMainPacket& vp_Ctx, const t_exec_time& sp_Exec,
                         const t_gsm_time& sp_Gsm) {
  const t_l1a_CtxMainPacket* k = &vp_Ctx;
  m->exec_time = sp_Exec;
  m->gsm_time = sp_Gsm;
  // Without a serving cell the carrier is given as 0; the order is still built.
  m->agc_arfcn = {p_l1a_MainCell != nullptr ? p_l1a_MainCell->BcchFreq : u16{0}, L1_AGC_NONE};
  m->tsc = k->Tsc;
  // The main context is read here without a check, so a caller must have made sure it exists, as
  // both create functions do. BsPaMfrms is already the decoded number at this point.
  m->paging_param = {k->CCCH_Desc.BsPaMfrms,
                     k->PageMode,
                     k->NormalPagingParam.IdxBlocPch,
                     k->NormalPagingParam.NoMulti51Pch,
                     static_cast<u8>(p_l1a_MainCtx->SD4Combined ? 1 : 0),
                     k->CCCH_Desc.BsAgBlkRes};
  std::memcpy(m->split_paging_param.b, k->SplitPagingParam.PagingBitMap, sizeof m->split_paging_param.b);
  m->split_paging_param.split_pg_cycle = k->SplitPagingParam.Split_PG_Cycle;
  const t_l1a_GlobalPowerControlParam& g = k->GlobalPowerControlParam;
  m->global_power_control_param = {g.Alpha, g.T_AVG_W, g.T_AVG_T, g.Pb, g.PC_MeasChan, g.N_AVG_I};
  m->nc_meas_param = {k->NC_MeasParam.NC_Mode, k->NC_MeasParam.NC_ReportingPeriod_I,
                      k->NC_MeasParam.NC_ReportingPeriod_T};
}

// What both packet-idle orders keep of their request: the cell's training sequence, paging,
// CCCH description (BS_PA_MFRMS from its coded form), timeslot, power control and NC parameters.
template <class R>
void l1a8_KeepPacketIdle(t_l1a_CtxMainPacket* k, t_l1a_CtxMain* main, const t_l1a_CtxCell& vp_Cell, const R& r, u8 ts,
                         u8 vp_MultiframeConfig) {
  // The low three bits of the BSIC are the base station colour code, which is also the training
  // sequence of the common channels. A BSIC of 43 (101 011 in binary) gives 3.
  k->Tsc = static_cast<u8>(vp_Cell.Near->BSIC & 7);
  k->PagingAction = r.PagingAction;
  // A page mode left from the previous cell or order would otherwise change the paging action when
  // the new order is built.
  k->PageMode = 0;
  k->MultiframeConfig = vp_MultiframeConfig;
  main->NbSlotSmscb = 0;
  k->CCCH_Desc = r.CCCH_Desc;
  // The field is coded as the number of multiframes less two, so 0 to 7 become 2 to 9.
  k->CCCH_Desc.BsPaMfrms = static_cast<u8>(r.CCCH_Desc.BsPaMfrms + 2);
  // The times of the new order must already have been computed by now, because on the same cell
  // they are measured from the old timeslot that is overwritten here.
  main->TimeSlotNumber = ts;
  k->TimeSlotNumberPacketIdleReestab = ts;
  k->NormalPagingParam = r.NormalPagingParam;
  k->SplitPagingParam = r.SplitPagingParam;
  k->GlobalPowerControlParam = r.GlobalPowerControlParam;
  k->NC_MeasParam = r.NC_MeasParam;
}
}  // namespace

// ---- Packet idle on the 51-multiframe ------------------------------------------------------------

void l1a8_30CreateModeIdle51Req(const t_exec_time& sp_Exec, const t_gsm_time& sp_Gsm) {
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr || p_l1a_MainCtx == nullptr) return;
  auto* m = static_cast<t_pack_mode_idle_51_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_51_req));
  if (m == nullptr) return;
  l1a8_FillPacketIdle(m, *k, sp_Exec, sp_Gsm);
  u8 pa = k->PagingAction;
  // Under paging reorganisation actions 0 and 2 are sent as 2, and 1, 3 and 4 as 3. Only the order
  // carries this; the stored action is unchanged, so it applies again once the page mode returns
  // to normal.
  if (k->PageMode == 2) pa = (pa == 0 || pa == 2) ? 2 : 3;  // paging reorganisation
  m->paging_action = pa;
  m->si_to_decode = {k->SI_Decoding.SI_ToDecode, k->SI_Decoding.SI_DecodingMode};
  // Set only after the allocation succeeded, so the offset belongs to an order that is really
  // posted.
  v_l1a_QbOffset = sp_Exec.qb;
  l1a2_16FifoSend(m);
}

void l1a8_1Idle51Req(Msg_t* pp_Msg) {
  const t_l1a_Ph_PackIdle51Req& r = pp_Msg->Body.Ph_PackIdle51Req;
  if (r.PagingAction > PAGING_ACTION_MAX) {
    // A paging scheme the air interface cannot give: refused, the handset stays as it is.
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_IDLE51_PAGING_ACTION);
    return;
  }
  t_l1a_CtxMain* main = p_l1a_MainCtx;
  if (main == nullptr || p_l1a_MainCell == nullptr) return;
  // Whatever was waiting on a timer belongs to the state being left and is dropped before the idle
  // order is prepared.
  l1a0_4StopTimers();
  l1a7_2StopPackIdle52Timer();
  l1a7_3StopPackTransferTimer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  l1a8_34DeleteRepeatAllocCnf();
  l1a_ForgetReestab();
  v_l1a_CsCallPending = 0;
  // The LLC semaphore is produced only when leaving packet access, or a dedicated channel of type
  // 4 and above. The test reads the mode and channel type as they were before this request.
  if (v_l1a_Mode == L1A_MODE_PACK_ACCESS || (v_l1a_Mode == L1A_MODE_DEDICATED && main->ChanType >= 4))
    l1a9_44ProduceLLCSem();
  // The two low bits choose one of timeslots 0, 2, 4 and 6, and the three high bits tell a
  // combined channel. With 0x22 the timeslot is 4 and SD4Combined, set further down, becomes true.
  const u8 ts = static_cast<u8>(2 * (r.CCCH_Desc.CchCnfGrp & 3));
  t_exec_time exec{};
  t_gsm_time gsm{};
  if (r.Arfcn == p_l1a_MainCell->BcchFreq) {
    l1a9_21ComputeL1sMessageTimeSameCell(&exec, &gsm, p_l1a_MainCell, ts, main->TimeSlotNumber);
  } else {
    t_l1a_CtxCell* c = l1a2_42FindCellNear(&s_l1a_SyncCellList, r.Arfcn);
    if (c == nullptr) {
      // A cell already put aside as deleted can still be chosen. It is moved back to the
      // synchronised list before it becomes the serving cell.
      c = l1a2_42FindCellNear(&s_l1a_DeletedCellList, r.Arfcn);
      if (c != nullptr) {
        l1a_ListRemove(&s_l1a_DeletedCellList, c);
        l1a_ListAppend(&s_l1a_SyncCellList, c);
      }
    }
    if (c == nullptr || c->Near == nullptr) {
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_IDLE51_NO_CELL);
      return;
    }
    p_l1a_MainCell->CellAction = 0;
    // The packet idle state is saved while p_l1a_MainCell still points to the cell being left, so
    // this comes before the switch.
    if (v_l1a_Mode >= L1A_MODE_PACKET_FIRST) l1a_SavePacketIdle(false);
    // A result above 254 is taken as not found, and the old serving cell is then added so that it
    // remains a known neighbour.
    if (l1a2_34FindCellInBaArray(p_l1a_MainCell->BcchFreq) > 254) l1a2_35InsertInBaArray(p_l1a_MainCell->BcchFreq);
    p_l1a_MainCell = c;
    l1a9_20ComputeL1sMessageTimeNewCell(&exec, &gsm, c, ts);
  }
  t_l1a_CtxMainPacket* k = l1a_PacketAttach(main);
  if (k == nullptr) return;
  l1a8_KeepPacketIdle(k, main, *p_l1a_MainCell, r, ts, 0);
  main->SD4Combined = (r.CCCH_Desc.CchCnfGrp >> 5) == 1;
  k->SI_Decoding = r.SI_Decoding;
  // The special paging cases come after the request was copied into the context, since that copy
  // would overwrite them.
  if (r.PagingAction == 0) {
    l1a9_11InsertDummyPaging(k->SplitPagingParam.PagingBitMap);
  } else if (r.PagingAction == 4) {
    k->NormalPagingParam = {0, 0};
    // These values replace what the request carried. BsPaMfrms is written in its decoded form, 9
    // being the longest period, so no 2 is added.
    k->CCCH_Desc.BsAgBlkRes = 1;
    k->CCCH_Desc.BsPaMfrms = 9;
  }
  main->TimingAdvance = 0;
  main->CipheringFlag = 0;
  l1a8_30CreateModeIdle51Req(exec, gsm);
}

// ---- Packet idle on the 52-multiframe ------------------------------------------------------------

void l1a8_31CreateModeIdle52Req(const t_exec_time& sp_Exec, const t_gsm_time& sp_Gsm) {
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr || p_l1a_MainCtx == nullptr) return;
  auto* m = static_cast<t_pack_mode_idle_52_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_52_req));
  if (m == nullptr) return;
  l1a8_FillPacketIdle(m, *k, sp_Exec, sp_Gsm);
  // Reorganisation sends 2 whatever the stored action is, unlike the 51-multiframe order, where
  // some actions become 3.
  m->paging_action = k->PageMode == 2 ? u8{2} : k->PagingAction;
  m->pccch_org = {k->PCCCH_Org.BS_PBCCH_BLKS, k->PCCCH_Org.BS_PAG_BLKS_RES, k->PCCCH_Org.BS_PRACH_BLKS};
  m->psi_param = {k->PSI_Param.PSI1_RepeatPeriod, k->PSI_Param.PSI_Count_HR, k->PSI_Param.PSI_Count_LR};
  m->psi_to_decode.period_start = k->PSI_Decoding.PSI_DecodingMode;
  m->psi_to_decode.psi_to_decode = k->PSI_Decoding.PSI_ToDecode;
  // The first entry holds the high repetition bitmap, and the four low repetition bitmaps follow
  // in entries 1 to 4.
  m->psi_to_decode.hr_lr[0] = k->PSI_Decoding.PSI_HR_BitMap;
  for (u8 i = 0; i < 4; ++i) m->psi_to_decode.hr_lr[1 + i] = k->PSI_Decoding.PSI_LR_BitMap[i];
  m->timeslot_pbcch = k->TimeSlot_PBCCH;
  m->tsc_pbcch = k->Tsc_PBCCH;
  m->timeslot_pccch = k->TimeSlot_PCCCH;
  m->tsc_pccch = k->Tsc_PCCCH;
  FreqAllocToL1s(k->FreqAlloc_PBCCH, &m->freq_alloc_pbcch);
  FreqAllocToL1s(k->FreqAlloc_PCCCH, &m->freq_alloc_pccch);
  v_l1a_QbOffset = sp_Exec.qb;
  l1a2_16FifoSend(m);
}

namespace {
// Looks at the serving cell first, then the synchronised list, then the deleted one. A hit in the
// last is moved to the synchronised list, so a second search for the same carrier finds it there.
t_l1a_CtxCell* FindIdleCell(u16 vp_Arfcn) {
  if (p_l1a_MainCell != nullptr && p_l1a_MainCell->BcchFreq == vp_Arfcn) return p_l1a_MainCell;
  t_l1a_CtxCell* c = l1a2_42FindCellNear(&s_l1a_SyncCellList, vp_Arfcn);
  if (c != nullptr) return c;
  c = l1a2_42FindCellNear(&s_l1a_DeletedCellList, vp_Arfcn);
  if (c != nullptr) {
    l1a_ListRemove(&s_l1a_DeletedCellList, c);
    l1a_ListAppend(&s_l1a_SyncCellList, c);
  }
  return c;
}

// Frames to the PSI1 block of a cell from the reference frame.
u16 Psi1Delay(const t_l1a_Ph_PackIdle52Req& sp_Req, const t_l1a_CtxCell* pp_Cell, t_exec_time* pp_Exec,
              t_gsm_time* pp_Gsm) {
  l1a9_20ComputeL1sMessageTimeNewCell(pp_Exec, pp_Gsm, pp_Cell, sp_Req.TimeSlot_PCCCH);
  // The repeat period arrives as one less than its real value, hence the 1 added here and again
  // when it is stored.
  return l1a9_30ComputeDelayStartPSI1(*pp_Gsm, static_cast<u8>(sp_Req.PSI_Param.PSI1_RepeatPeriod + 1),
                                      sp_Req.TimeSlot_PCCCH, sp_Req.TimeSlot_PBCCH);
}
}  // namespace

// May run twice for one message. The first pass can hold the request until the PSI1 block of a new
// cell is near; the pass after the timer goes straight on to the treatment.
void l1a8_2Idle52Req(Msg_t* pp_Msg) {
  t_l1a_TimerCtx& slot = s_l1a_TimerListCtx.PackIdle52;
  t_l1a_Ph_PackIdle52Req& r = pp_Msg->Body.Ph_PackIdle52Req;
  const bool reentry = Reentered(slot, pp_Msg);
  if (!reentry) l1a7_2StopPackIdle52Timer();
  t_l1a_CtxCell* c = FindIdleCell(r.Arfcn);
  if (c == nullptr || c->Near == nullptr) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_IDLE52_NO_CELL);
    return;
  }
  // On the cell already served there is no PSI1 to wait for. The flag is cleared in the message
  // itself, so the treatment sees it too.
  if (c == p_l1a_MainCell) r.Start_PSI1 = 0;
  if (!reentry && r.Start_PSI1 == 1) {
    t_exec_time exec{};
    t_gsm_time gsm{};
    const u16 d = Psi1Delay(r, c, &exec, &gsm);
    // With 25 frames to go the timer is set to (25 - 10 + 1) / 2 = 8. At 10 frames or fewer the
    // request is treated at once.
    if (d > 10) {
      RtkLinkMemory(pp_Msg);
      RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, 0), L1A_TIMER_PACK_IDLE52), L1A_TASK_ID,
                    static_cast<u32>((d - 10 + 1) / 2), 0, 0);
      slot.p_In = pp_Msg;
      slot.State = 1;
      slot.Event = 0;
      return;
    }
  }
  l1a8_50TreatIdle52Req(pp_Msg);
}

void l1a8_50TreatIdle52Req(Msg_t* pp_Msg) {
  const t_l1a_Ph_PackIdle52Req& r = pp_Msg->Body.Ph_PackIdle52Req;
  // Checked before any timer is stopped, so a refused request leaves the running state alone.
  if (r.PagingAction != 0 && r.PagingAction != 2 && r.PagingAction != 4) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_IDLE52_TREAT);
    return;
  }
  t_l1a_CtxMain* main = p_l1a_MainCtx;
  // The cell is searched again because a held message brings back only its carrier number, and the
  // lists may have changed in the meantime.
  t_l1a_CtxCell* c = FindIdleCell(r.Arfcn);
  if (main == nullptr || p_l1a_MainCell == nullptr || c == nullptr || c->Near == nullptr) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_IDLE52_TREAT);
    return;
  }
  // The packet idle 52 timer is not stopped here, since l1a8_2Idle52Req has already dealt with
  // that slot on either path.
  l1a0_4StopTimers();
  l1a7_3StopPackTransferTimer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  l1a8_34DeleteRepeatAllocCnf();
  l1a_ForgetReestab();
  v_l1a_CsCallPending = 0;
  if (v_l1a_Mode == L1A_MODE_PACK_ACCESS || (v_l1a_Mode == L1A_MODE_DEDICATED && main->ChanType >= 4))
    l1a9_44ProduceLLCSem();
  const u8 ts = r.TimeSlot_PCCCH;
  t_exec_time exec{};
  t_gsm_time gsm{};
  // This minimum stands unless a new cell is entered on its PSI1. In that case the distance is
  // computed afresh, because a held request has used up most of the first one.
  u16 delay = L1_MIN_DELAY;
  if (c == p_l1a_MainCell) {
    l1a9_21ComputeL1sMessageTimeSameCell(&exec, &gsm, c, ts, main->TimeSlotNumber);
  } else {
    p_l1a_MainCell->CellAction = 0;
    if (v_l1a_Mode >= L1A_MODE_PACKET_FIRST) l1a_SavePacketIdle(false);
    if (l1a2_34FindCellInBaArray(p_l1a_MainCell->BcchFreq) > 254) l1a2_35InsertInBaArray(p_l1a_MainCell->BcchFreq);
    if (r.Start_PSI1 == 1)
      delay = Psi1Delay(r, c, &exec, &gsm);
    else
      l1a9_20ComputeL1sMessageTimeNewCell(&exec, &gsm, c, ts);
    p_l1a_MainCell = c;
  }
  // Both times move by the same delay, so the order's execution frame and its GSM time stay in
  // step.
  exec.tdma_frame = l1a9_40AddToExecTime(exec.tdma_frame, delay);
  l1a2_24AddToGsmTime(&gsm, delay);
  t_l1a_CtxMainPacket* k = l1a_PacketAttach(main);
  if (k == nullptr) return;
  l1a8_KeepPacketIdle(k, main, *c, r, ts, 1);
  k->PSI_Param = r.PSI_Param;
  k->PSI_Param.PSI1_RepeatPeriod = static_cast<u8>(r.PSI_Param.PSI1_RepeatPeriod + 1);
  k->PSI_Decoding = r.PSI_Decoding;
  k->PCCCH_Org = r.PCCCH_Org;
  k->TimeSlot_PBCCH = r.TimeSlot_PBCCH;
  k->Tsc_PBCCH = r.Tsc_PBCCH;
  k->TimeSlot_PCCCH = r.TimeSlot_PCCCH;
  k->Tsc_PCCCH = r.Tsc_PCCCH;
  k->FreqAlloc_PBCCH = r.FreqAlloc_PBCCH;
  k->FreqAlloc_PCCCH = r.FreqAlloc_PCCCH;
  if (r.PagingAction == 0) l1a9_11InsertDummyPaging(k->SplitPagingParam.PagingBitMap);
  main->TimingAdvance = 0;
  main->CipheringFlag = 0;
  l1a8_31CreateModeIdle52Req(exec, gsm);
}

// ---- Single blocks --------------------------------------------------------------------------------

void l1a8_10DlSingleBlockReq(Msg_t* pp_Msg) {
  t_l1a_TimerCtx& slot = s_l1a_TimerListCtx.PackDlSingleBlock;
  const t_l1a_Macph_PackDlSingleBlockReq& r = pp_Msg->Body.Macph_PackDlSingleBlockReq;
  if (!Reentered(slot, pp_Msg)) {
    if (r.StartTime == L1A_START_NONE) {
      // A single block needs its start time: refused.
      l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_DL_SINGLE_NO_START);
      return;
    }
    // Stopped only after the start time was accepted, so a refused request does not cancel a block
    // already held.
    l1a7_4StopPackDlSingleBlockTimer();
    // The distance is measured from six frames ahead and the six are added back, so exactly 6
    // means no time is left. A start 9 frames away is ordered at once; one 20 frames away is held
    // with a timer of 5.
    const u16 v = static_cast<u16>(SINGLE_MIN +
                                   l1a9_41CheckStartTime(r.StartTime, l1a9_40AddToExecTime(v_l1a_RefTime, SINGLE_MIN)));
    if (v == SINGLE_MIN) return;  // the block is reached or passed
    if (v >= SINGLE_HOLD_FROM) {
      HoldSingle(slot, L1A_TIMER_PACK_DL_SINGLE, pp_Msg, v);
      return;
    }
  }
  auto* m = static_cast<t_pack_mode_dl_single_block_req*>(l1a2_17FifoAlloc(MP_pack_mode_dl_single_block_req));
  if (m == nullptr) return;
  // The offset uses the timeslot the handset is aligned on now, which may differ from that of the
  // moment the block was held.
  SingleTime(r.StartTime, r.TimeSlot, &m->exec_time, &m->add_one_frame);
  m->tsc = r.Tsc;
  FreqAllocToL1s(r.FreqAlloc, &m->freq_alloc);
  l1a2_16FifoSend(m);
}

// Follows the same steps as the downlink block, except that the MAC is told when the start time is
// absent or too near.
void l1a8_15UlSingleBlockReq(Msg_t* pp_Msg) {
  t_l1a_TimerCtx& slot = s_l1a_TimerListCtx.PackUlSingleBlock;
  const t_l1a_Macph_PackUlSingleBlockReq& r = pp_Msg->Body.Macph_PackUlSingleBlockReq;
  if (!Reentered(slot, pp_Msg)) {
    if (r.StartTime == L1A_START_NONE) {
      l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_UL_SINGLE_NO_START);
      SendUlRej(L1_CRT_REFUSED);
      return;
    }
    l1a7_5StopPackUlSingleBlockTimer();
    const u16 v = static_cast<u16>(SINGLE_MIN +
                                   l1a9_41CheckStartTime(r.StartTime, l1a9_40AddToExecTime(v_l1a_RefTime, SINGLE_MIN)));
    if (v == SINGLE_MIN) {
      SendUlRej(L1_CRT_NOT_IN_TIME);
      return;
    }
    if (v >= SINGLE_HOLD_FROM) {
      HoldSingle(slot, L1A_TIMER_PACK_UL_SINGLE, pp_Msg, v);
      l1a7_StopRandomAccess();
      return;
    }
  }
  // Done only when the block is really being ordered, not while it is held.
  v_l1a_CsCallPending = 0;
  l1a9_44ProduceLLCSem();
  auto* m = static_cast<t_pack_mode_ul_single_block_req*>(l1a2_17FifoAlloc(MP_pack_mode_ul_single_block_req));
  if (m == nullptr) return;
  SingleTime(r.StartTime, r.TimeSlot, &m->exec_time, &m->add_one_frame);
  // For timeslot 6 seen from timeslot 0, 3750 + 1875 = 5625, which becomes 625 in the following
  // frame. One subtraction is enough, as the largest possible sum, 4375 + 1875 = 6250, is less
  // than two frames.
  u32 qb = u32{m->exec_time.qb} + QB_3_TS;
  if (qb >= L1_QB_PER_FRAME) {
    // Kept within the frame: the offset runs into the next one.
    qb -= L1_QB_PER_FRAME;
    m->exec_time.tdma_frame = l1a9_40AddToExecTime(m->exec_time.tdma_frame, 1);
  }
  m->exec_time.qb = static_cast<u16>(qb);
  m->gamma_ts = r.Gamma_TN;
  m->alpha = r.Alpha;
  m->pmax = r.PMAX;
  m->bsic = r.Tsc;
  m->packet_ta = {r.Packet_TA.TA, r.Packet_TA.UL_TA_Index, r.Packet_TA.UL_TA_TN, r.Packet_TA.DL_TA_Index,
                  r.Packet_TA.DL_TA_TN};
  std::memcpy(m->data, r.Data, sizeof m->data);
  FreqAllocToL1s(r.FreqAlloc, &m->freq_alloc);
  l1a2_16FifoSend(m);
}
