// L1A's GSM handlers for the serving cell outside a dedicated channel: null
// mode, camping in idle mode, random access, cell-broadcast (CBCH) reading,
// immediate system-information reading and the test loop. Each request updates
// the main context and posts exactly one order on the mode queue of L1S; L1A's
// mode follows only L1S's confirmation. The result half turns L1S's idle-mode
// results into the indications RR expects.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "l1t.h"
#include "rtkgener.h"

namespace {
constexpr u8 L1A_LLC_SEMAPHORE = 64;      // the LLC task waits on it until a packet channel starts
constexpr u16 L1A_BLOCK_BYTES = 23;       // a signalling block (GSM 04.06)
constexpr u16 L1A_FRAMES_PER_51MF = 51;   // GSM 05.02 51-multiframe
constexpr u16 L1A_QB_PER_TIMESLOT = 625;  // 156.25 bits x 4
constexpr u8 L1A_PAGING_UNKNOWN = 254;    // NoMulti51Pch / IdxBlocPch: paging group unknown
constexpr u8 L1A_PAGING_NONE = 255;       // NoMulti51Pch: no paging schedule given
constexpr u8 L1A_PAGE_MODE_ALL_CCCH = 4;  // read every CCCH block
constexpr u8 L1A_SMSCB_ALL = 255;

// A consistency error of layer 1: its trace record, then the system defence.
void Defense(u8 vp_Type, u32 vp_Code) { l1t0_13Defense(vp_Type, vp_Code); }

// The CCCH timeslot of a CCCH group (GSM 05.02: groups on timeslots 0, 2, 4, 6).
u8 CcchTimeslot(u8 vp_CchCnfGrp) { return static_cast<u8>(2u * (vp_CchCnfGrp & 3u)); }

// The BCCH TC of a frame: (FN div 51) mod 8 (GSM 05.02). 42432 is a multiple of
// 8 x 51, so the frame number modulo 42432 gives the same value.
u8 BcchTc(u16 vp_Frame) { return static_cast<u8>((vp_Frame / L1A_FRAMES_PER_51MF) & 7u); }

// A primitive for RR from the pools with its body cleared; null when the pools are empty.
template <class B>
Msg_t* NewPrimitive() {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<B>));
  if (p != nullptr) std::memset(&p->Body, 0, sizeof(B));
  return p;
}

u16 MainArfcn() { return p_l1a_MainCell != nullptr ? p_l1a_MainCell->BcchFreq : L1_NONE_U16; }
u8 MainBsic() {
  return (p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr) ? p_l1a_MainCell->Near->BSIC : 0;
}

// Empties the list of deleted neighbours: each cell is freed with its near record.
void EmptyDeletedCells() {
  while (s_l1a_DeletedCellList.Count > 0) {
    t_l1a_CtxCell* c = s_l1a_DeletedCellList.Cell[0];
    l1a_ListRemove(&s_l1a_DeletedCellList, c);
    if (c != p_l1a_MainCell) l1a_CellFree(c);
  }
}
}  // namespace

void l1a9_44ProduceLLCSem() {
  if (RtkSemTest(L1A_LLC_SEMAPHORE) == RTK_SEM_WAITERS) RtkSemProduce(L1A_LLC_SEMAPHORE);
}

// ---- Requests -------------------------------------------------------------------------------------

void l1a1_0InitReq() {
  l1a9_44ProduceLLCSem();
  v_l1a_CsCallPending = 0;
  // L1S executes the null order at once; its execution time is not used.
  auto* r = static_cast<t_mode_null_req*>(l1a2_17FifoAlloc(MP_mode_null_req));
  if (r == nullptr) return;
  r->exec_time = {0, 0};
  l1a2_16FifoSend(r);
}

void l1a1_1IdleReq(Msg_t* pp_Msg) {
  const Ph_IdleReq_t& r = pp_Msg->Body.Ph_IdleReq;
  EmptyDeletedCells();
  l1a_ForgetReestab();
  v_l1a_CsCallPending = 0;
  const bool v_Sdcch = v_l1a_Mode == 4 && p_l1a_MainCtx != nullptr && p_l1a_MainCtx->ChanType >= 4;
  if (v_l1a_Mode == 3 || v_l1a_Mode == 6 || v_Sdcch) l1a9_44ProduceLLCSem();

  t_gsm_time v_Gsm{};
  s32 v_Qb;
  const bool v_SameCell =
      p_l1a_MainCell != nullptr && r.Arfcn == p_l1a_MainCell->BcchFreq && v_l1a_Mode != 0 && v_l1a_Mode != 1;
  if (v_SameCell && p_l1a_MainCtx != nullptr) {
    // The frame boundary moves from the old timeslot (a dedicated channel's,
    // or the old CCCH group's) to the new CCCH timeslot.
    v_Gsm = {v_l1a_RefTime, l1a_MainCellFnDiv42432()};
    v_Qb = (static_cast<s32>(CcchTimeslot(r.CchCnfGrp)) - p_l1a_MainCtx->TimeSlotNumber) * L1A_QB_PER_TIMESLOT;
    if (v_Qb < 0) {
      v_Qb += L1_QB_PER_FRAME;
      l1a2_24AddToGsmTime(&v_Gsm, 1);
    }
  } else {
    // Another cell (or the first camping after synchronisation): the old
    // serving cell stays monitored as a neighbour.
    if (p_l1a_MainCell != nullptr && l1a2_34FindCellInBaArray(p_l1a_MainCell->BcchFreq) == L1_NONE_U8)
      l1a2_35InsertInBaArray(p_l1a_MainCell->BcchFreq);
    t_l1a_CtxCell* c = l1a2_42FindCellNear(&s_l1a_SyncCellList, r.Arfcn);
    if (c == nullptr || c->Near == nullptr || p_l1a_MainCtx == nullptr) {
      Defense(DIN_BLOCKING_ERROR, L1A_ERR_IDLE_UNKNOWN_CELL);
      return;
    }
    p_l1a_MainCell = c;
    const t_l1a_CtxTime& t = c->Near->Time;
    v_Gsm = {v_l1a_RefTime, t.fn_div42432};
    l1a2_24AddToGsmTime(&v_Gsm, t.fn_mod42432);
    v_Qb = static_cast<s32>(r.CchCnfGrp & 3u) * 1250 + t.Qb;
    if (v_Qb >= L1_QB_PER_FRAME) {
      v_Qb -= L1_QB_PER_FRAME;
      l1a2_23SubFromGsmTime(&v_Gsm, 1);
    } else if (v_Qb < 0) {
      v_Qb += L1_QB_PER_FRAME;
      l1a2_24AddToGsmTime(&v_Gsm, 1);
    }
    ++s_l1s_Dbg.NbReselection;
  }
  const t_exec_time v_Exec = {v_l1a_RefTime, static_cast<u16>(v_Qb)};

  t_l1a_CtxMain& x = *p_l1a_MainCtx;
  x.TimeSlotNumber = CcchTimeslot(r.CchCnfGrp);
  x.TimingAdvance = 0;
  x.Tsc = static_cast<u16>(MainBsic() & 7u);  // the BCC
  if (r.NoMulti51Pch != L1A_PAGING_UNKNOWN && r.IdxBlocPch != L1A_PAGING_UNKNOWN) {
    x.BsAgBlkRes = r.BsAgBlkRes;
    x.BsPaMfrms = static_cast<u8>(r.BsPaMfrms + 2u);  // coded on the air as BS_PA_MFRMS - 2
    x.NoMulti51PCH = r.NoMulti51Pch;
    x.Scn = r.IdxBlocPch;
    x.PagingMode = 0;
  } else {
    // Paging group unknown: every CCCH block is read, with the widest
    // paging schedule when none is known yet.
    if (x.BsPaMfrms == 0) {
      x.BsAgBlkRes = 1;
      x.BsPaMfrms = 9;
      x.NoMulti51PCH = 0;
      x.Scn = 0;
    }
    x.PagingMode = L1A_PAGE_MODE_ALL_CCCH;
  }
  if (r.NoMulti51Pch == L1A_PAGING_NONE) x.BsPaMfrms = 0;  // L1S's default paging schedule
  x.SysinfoToDecode = r.SysinfoToDecode;
  x.CipheringFlag = 0;
  x.NbSlotSmscb = 0;
  x.SD4Combined = (r.CchCnfGrp >> 5) == 1;
  l1a1_24CreateModeIdleReq(v_Exec, v_Gsm, L1_AGC_NONE, r.SysReq);
}

void l1a1_24CreateModeIdleReq(t_exec_time vp_Exec, t_gsm_time vp_Gsm, s16 vp_Agc, u8 vp_DecodeNow) {
  if (p_l1a_MainCtx == nullptr || p_l1a_MainCell == nullptr) {
    Defense(DIN_BLOCKING_ERROR, L1A_ERR_IDLE_NO_CONTEXT);
    return;
  }
  const t_l1a_CtxMain& x = *p_l1a_MainCtx;
  auto* o = static_cast<t_mode_idle_req*>(l1a2_17FifoAlloc(MP_mode_idle_req));
  if (o == nullptr) return;
  o->exec_time = vp_Exec;
  o->gsm_time = vp_Gsm;
  o->paging_param.bs_pa_frms = x.BsPaMfrms;
  o->paging_param.paging_mode = x.PagingMode;
  o->paging_param.paging_index = x.Scn;
  o->paging_param.paging_mfrm_index = x.NoMulti51PCH;
  o->paging_param.comb = x.SD4Combined ? 1 : 0;
  o->paging_param.bs_ag_blk_res = x.BsAgBlkRes;
  o->agc_arfcn = {p_l1a_MainCell->BcchFreq, vp_Agc};
  o->sys_data = {vp_DecodeNow, x.SysinfoToDecode};
  o->tsc = x.Tsc;
  v_l1a_QbOffset = vp_Exec.qb;
  l1a2_16FifoSend(o);
}

void l1a1_6FullCcchReq(Msg_t* pp_Msg) {
  const Ph_FullCcchReq_t& r = pp_Msg->Body.Ph_FullCcchReq;
  if (p_l1a_MainCtx == nullptr || p_l1a_MainCell == nullptr) {
    Defense(DIN_BLOCKING_ERROR, L1A_ERR_ACCESS_NO_CONTEXT);
    return;
  }
  t_l1a_CtxMain& x = *p_l1a_MainCtx;
  v_l1a_CsCallPending = 1;
  x.CipheringFlag = 0;
  x.TxPower = r.RachPw;
  x.PagingMode = L1A_PAGE_MODE_ALL_CCCH;
  auto* o = static_cast<t_mode_CCCH_req*>(l1a2_17FifoAlloc(MP_mode_CCCH_req));
  if (o == nullptr) return;
  l1a2_22SetGsmTime(&o->gsm_time);
  o->access_bursts = {0, MainBsic(), 1};
  o->ta_power = {0, x.TxPower};
  // RACH control parameters (GSM 04.08 10.5.2.29): max retrans in bits 8-7, Tx-integer in bits 6-3.
  o->max_retrans = static_cast<u8>(r.RachParam >> 6);
  o->tx_integer = static_cast<u8>((r.RachParam >> 2) & 15u);
  o->estabcause = r.EstabCause;
  o->rach_random_size = r.RandSize;
  x.TimeSlotNumber = CcchTimeslot(r.CchCnfGrp);
  l1a2_16FifoSend(o);
}

void l1a1_7StopRachReq(Msg_t*) {
  auto* o = static_cast<t_stop_rach_req*>(l1a2_17FifoAlloc(MP_stop_rach_req));
  if (o == nullptr) return;
  o->exec_time = {static_cast<u16>((static_cast<u32>(v_l1a_RefTime) + L1_MIN_DELAY) % L1_FN_MOD), 0};
  l1a2_16FifoSend(o);
}

void l1a2_12DecodeMobAlloc(u8 vp_Count, const u16* pp_List, u8 vp_Band, u16* pp_Dest, u8* pp_OutCount) {
  const u32 v_Err = l1a2_43CheckAllocation(vp_Band, vp_Count);
  if (v_Err != 0) {
    // The door refuses such values from the air: reaching here is an inconsistency.
    Defense(DIN_BLOCKING_ERROR, v_Err);
    *pp_OutCount = 0;
    return;
  }
  std::memcpy(pp_Dest, pp_List, sizeof(u16) * vp_Count);
  *pp_OutCount = vp_Count;
}

void l1a1_3SmscbReadReq(Msg_t* pp_Msg) {
  const Ph_SmscbReadReq_t& r = pp_Msg->Body.Ph_SmscbReadReq;
  if (p_l1a_MainCtx == nullptr) {
    Defense(DIN_BLOCKING_ERROR, L1A_ERR_CBCH_NO_CONTEXT);
    return;
  }
  auto* o = static_cast<t_CBCH_read_req*>(l1a2_17FifoAlloc(MP_CBCH_read_req));
  if (o == nullptr) return;
  t_CBCH_params& c = o->CBCH_params;
  c.slot0_15 = c.slot16_31 = c.slot32_47 = 0;
  c.slot48 = 0;
  p_l1a_MainCtx->NbSlotSmscb = r.NbSmscbSlot;
  if (r.NbSmscbSlot != L1A_SMSCB_ALL) {
    const u8 v_Count = r.NbSmscbSlot <= L1A_SMSCB_SLOTS ? r.NbSmscbSlot : L1A_SMSCB_SLOTS;
    for (u8 i = 0; i < v_Count; ++i) {
      const u8 n = r.SmscbSlotTable[i];
      if (n == 0 || n > L1A_SMSCB_SLOTS) {
        Defense(DIN_BLOCKING_ERROR, L1A_ERR_CBCH_SLOT);
        continue;
      }
      const u8 v_Bit = static_cast<u8>((n - 1u) % 16u);
      switch ((n - 1u) / 16u) {
        case 0:
          c.slot0_15 = static_cast<u16>(c.slot0_15 | (1u << v_Bit));
          break;
        case 1:
          c.slot16_31 = static_cast<u16>(c.slot16_31 | (1u << v_Bit));
          break;
        case 2:
          c.slot32_47 = static_cast<u16>(c.slot32_47 | (1u << v_Bit));
          break;
        default:
          c.slot48 = static_cast<u8>(c.slot48 | (1u << v_Bit));
          break;
      }
    }
  } else {
    c.slot0_15 = c.slot16_31 = c.slot32_47 = 0xFFFF;
    c.slot48 = 1;
  }
  c.channel_type = static_cast<u8>(r.Scn + ((r.MapConf & 0x02) ? 4u : 8u));  // SDCCH/4 or SDCCH/8 + subchannel
  c.timeslot = r.TimeSlot;
  c.tsc = r.Tsc;
  c.index = (r.SmscbNextSlotIndex >= 1 && r.SmscbNextSlotIndex <= L1A_SMSCB_SLOTS)
                ? static_cast<u8>(r.SmscbNextSlotIndex - 1u)
                : 0;
  c.fif = 0;
  o->ma.maio = r.Maio;
  o->ma.hsn = r.Hsn;
  o->ma.length = r.NbFreq;
  u8 v_Copied = 0;
  l1a2_12DecodeMobAlloc(r.NbFreq, r.Ma, r.FreqBand, o->ma.ma, &v_Copied);
  l1a2_16FifoSend(o);
}

u32 l1a1_CheckSmscbRead(const Ph_SmscbReadReq_t& sp_Req) {
  if (sp_Req.NbSmscbSlot != L1A_SMSCB_ALL) {
    if (sp_Req.NbSmscbSlot > L1A_SMSCB_SLOTS) return L1A_ERR_CBCH_SLOT_COUNT;
    for (u8 i = 0; i < sp_Req.NbSmscbSlot; ++i)
      if (sp_Req.SmscbSlotTable[i] == 0 || sp_Req.SmscbSlotTable[i] > L1A_SMSCB_SLOTS) return L1A_ERR_CBCH_SLOT;
  }
  const u8 v_Subchannels = (sp_Req.MapConf & 0x02) ? 4 : 8;
  if (sp_Req.Scn >= v_Subchannels || sp_Req.TimeSlot > 7) return L1A_ERR_CBCH_CHANNEL;
  return 0;
}

namespace {
void SmscbSkipStop(u8 vp_Skip, u8 vp_Stop) {
  auto* o = static_cast<t_CBCH_skip_stop_req*>(l1a2_17FifoAlloc(MP_CBCH_skip_stop_req));
  if (o == nullptr) return;
  o->skip = vp_Skip;
  o->stop = vp_Stop;
  l1a2_16FifoSend(o);
}
}  // namespace

void l1a1_4SmscbSkipReq(Msg_t*) { SmscbSkipStop(1, 0); }

void l1a1_5SmscbStopReq(Msg_t*) {
  SmscbSkipStop(0, 1);
  if (p_l1a_MainCtx != nullptr) p_l1a_MainCtx->NbSlotSmscb = 0;
}

void l1a1_16SysDecodeReq(Msg_t* pp_Msg) {
  auto* o = static_cast<t_sysinfo_dec_req*>(l1a2_17FifoAlloc(MP_sysinfo_dec_req));
  if (o == nullptr) return;
  o->sys_data = {1, pp_Msg->Body.Ph_SysDecodeReq.SysinfoToDecode};
  l1a2_16FifoSend(o);
}

void l1a1_15TestModeReq(Msg_t* pp_Msg) {
  auto* o = static_cast<t_test_req*>(l1a2_17FifoAlloc(MP_test_req));
  if (o == nullptr) return;
  o->test_mode = pp_Msg->Body.Ph_TestModeReq.Mode;
  l1a2_16FifoSend(o);
}

// ---- Results ----------------------------------------------------------------------------------------

void l1a1_18Aloha51Ind(Msg_t* pp_Msg) {
  const auto* m = reinterpret_cast<const t_aloha_51_ind*>(pp_Msg);
  Msg_t* p = NewPrimitive<Ph_AlohaInd_t>();
  if (p == nullptr) return;
  p->Body.Ph_AlohaInd.FrameNumber = m->fn;
  p->Body.Ph_AlohaInd.AlohaRef = m->random_reference;
  l1a2_19SendRRMsg(p, PH_ALOHA_IND);
}

void l1a1_20IdleMeasInd(Msg_t* pp_Msg) {
  const t_meas& m = reinterpret_cast<const t_meas_ind*>(pp_Msg)->meas;
  Msg_t* p = NewPrimitive<Ph_IdleMeasInd_t>();
  if (p == nullptr) return;
  Ph_IdleMeasInd_t& d = p->Body.Ph_IdleMeasInd;
  d.Serving = {MainArfcn(), l1a2_38RxLevFromHalfDbm(m.rxlev_full)};
  s_l1a_Dbg.RxLev = d.Serving.RxLev;
  // length = 2 x carriers + 5; the lists hold 33 carriers.
  u16 v_Count = m.length > 5 ? static_cast<u16>((m.length - 5u) / 2u) : 0;
  if (v_Count > L1_BA_MAX) v_Count = L1_BA_MAX;
  d.NbMeas = static_cast<u8>(v_Count);
  for (u16 i = 0; i < v_Count; ++i) d.Meas[i] = {m.freq_neighb[i], l1a2_38RxLevFromHalfDbm(m.rxlev_neighb[i])};
  l1a2_19SendRRMsg(p, PH_IDLE_MEASURE_IND);
}

void l1a1_21CcchInd(Msg_t* pp_Msg) {
  const auto* m = reinterpret_cast<const t_rx_BCCH_ind*>(pp_Msg);
  Msg_t* p = NewPrimitive<Ph_CcchInd_t>();
  if (p == nullptr) return;
  Ph_CcchInd_t& d = p->Body.Ph_CcchInd;
  if (pp_Msg->Header.v_OperationType == MP_rx_BCCH_ind) {
    d.ChanType = 2;
    d.Scn = BcchTc(m->exec_time.tdma_frame);
  } else {
    d.ChanType = 1;
    d.Scn = 0;
  }
  std::memcpy(d.Data, m->data, L1A_BLOCK_BYTES);
  d.Bfi = 0;
  d.Arfcn = MainArfcn();
  l1a2_19SendRRMsg(p, PH_CCCH_IND);
}

void l1a1_23RxCbchInd(Msg_t* pp_Msg) {
  const auto* m = reinterpret_cast<const t_CBCH_ind*>(pp_Msg);
  Msg_t* p = NewPrimitive<Ph_SmscbDataInd_t>();
  if (p == nullptr) return;
  Ph_SmscbDataInd_t& d = p->Body.Ph_SmscbDataInd;
  if (m->bfi == 0) {
    std::memcpy(d.Data, m->data, L1A_BLOCK_BYTES);
    d.Bfi = 0;
  } else {
    d.Bfi = 1;
  }
  d.Arfcn = MainArfcn();
  d.SmscbSlotNumber = static_cast<u8>(m->slot + 1u);
  d.Scn = BcchTc(m->exec_time.tdma_frame);
  l1a2_19SendRRMsg(p, PH_SMSCB_DATA_IND);
}

void l1a1_27PagingModeInd() {
  Msg_t* p = NewPrimitive<Ph_PageModeInd_t>();
  if (p == nullptr) return;
  p->Body.Ph_PageModeInd.PageMode = p_l1a_MainCtx != nullptr ? p_l1a_MainCtx->PagingMode : 0;
  l1a2_19SendRRMsg(p, PH_PAGE_MODE_IND);
}
