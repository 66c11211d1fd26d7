// L1A's GPRS handlers for the measurement and reading orders of RR and the
// MAC's repeat allocation: each stores its parameters in the packet context
// and posts one order on the mode queue.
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
constexpr u8 L1A_MODE_TRANSFER = 7;
// The same values that the two idle handlers store in MultiframeConfig, 0 for the 51-multiframe
// and 1 for the 52-multiframe.
constexpr u8 MF_51 = 0, MF_52 = 1;
}  // namespace

// Needs no packet context and stores nothing in one; the order carries all the parameters.
void l1a8_0ExtMeasReq(Msg_t* pp_Msg) {
  const t_l1a_ExtMeasParam& p = pp_Msg->Body.Ph_PackExtMeasReq.ExtMeasParam;
  auto* r = static_cast<t_pack_ext_meas_req*>(l1a2_17FifoAlloc(MP_pack_ext_meas_req));
  if (r == nullptr) return;
  // A longer list is cut to what the order can hold, and the carriers beyond the limit are dropped
  // without an error.
  const u8 n = p.NbMeas_EM <= L1_EXT_MEAS_MAX ? p.NbMeas_EM : L1_EXT_MEAS_MAX;
  r->int_arfcn = p.IntArfcn_EM;
  r->nb_meas = n;
  for (u8 i = 0; i < n; ++i) r->arfcn[i] = p.ArfcnList_EM[i];
  l1a2_16FifoSend(r);
}

void l1a8_4NcMeasReq(Msg_t* pp_Msg) {
  const t_l1a_NC_MeasParam& p = pp_Msg->Body.Ph_PackNc12MeasReq.NC_MeasParam;
  t_l1a_CtxMainPacket* k = l1a_Packet();
  // Kept so that every later idle order built from the context carries the same reporting
  // parameters. Without a context the measurement order is still posted.
  if (k != nullptr) k->NC_MeasParam = p;
  auto* r = static_cast<t_pack_nc12_meas_req*>(l1a2_17FifoAlloc(MP_pack_nc12_meas_req));
  if (r == nullptr) return;
  r->nc_meas_param = {p.NC_Mode, p.NC_ReportingPeriod_I, p.NC_ReportingPeriod_T};
  l1a2_16FifoSend(r);
}

void l1a8_5PsiDecodeReq(Msg_t* pp_Msg) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  // A handset with no packet context at all is refused in the same way.
  if (k == nullptr || k->MultiframeConfig != MF_52) {
    // No PBCCH on the 51-multiframe: refused, nothing read.
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_PSI_ON_51);
    return;
  }
  const t_l1a_PSI_Decoding& p = pp_Msg->Body.Ph_PackPsiDecodeReq.PSI_Decoding;
  // Stored before the order is allocated, so a later idle order on the 52-multiframe reads the
  // same blocks even if this one could not be posted.
  k->PSI_Decoding = p;
  auto* r = static_cast<t_pack_psi_decode_req*>(l1a2_17FifoAlloc(MP_pack_psi_decode_req));
  if (r == nullptr) return;
  r->psi_to_decode.period_start = p.PSI_DecodingMode;
  r->psi_to_decode.psi_to_decode = p.PSI_ToDecode;
  r->psi_to_decode.hr_lr[0] = p.PSI_HR_BitMap;
  for (u8 i = 0; i < 4; ++i) r->psi_to_decode.hr_lr[1 + i] = p.PSI_LR_BitMap[i];
  l1a2_16FifoSend(r);
}

// The counterpart of l1a8_5PsiDecodeReq for cells on the 51-multiframe. The choice is stored first
// in every accepted case, then either posted or handed to the serving cell's record.
void l1a8_9SiDecodeReq(Msg_t* pp_Msg) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k == nullptr || k->MultiframeConfig != MF_51) {
    // System information of a PBCCH cell comes in PSI: refused, nothing read.
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_SI_ON_52);
    return;
  }
  const t_l1a_SI_Decoding& p = pp_Msg->Body.Ph_PackSiDecodeReq.SI_Decoding;
  k->SI_Decoding = p;
  if (v_l1a_Mode == L1A_MODE_TRANSFER) {
    // In transfer the serving BCCH is read by the cell sequencer.
    if (p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr) {
      // Writing the map into the cell record is all that is done here; no order goes on the mode
      // queue in transfer.
      p_l1a_MainCell->Near->SIToDecode.SysInfoMap = p.SI_ToDecode;
      p_l1a_MainCell->Near->SIToDecode.SysInfoMode = p.SI_DecodingMode;
    }
    return;
  }
  auto* r = static_cast<t_pack_si_decode_req*>(l1a2_17FifoAlloc(MP_pack_si_decode_req));
  if (r == nullptr) return;
  r->si_to_decode = {p.SI_ToDecode, p.SI_DecodingMode};
  l1a2_16FifoSend(r);
}

// Starts a repeated allocation when a frame number is given, and ends it when the frame number is
// L1A_START_NONE.
void l1a8_12RepeatAllocReq(Msg_t* pp_Msg) {
  const t_l1a_Macph_PackRepeatAllocReq& q = pp_Msg->Body.Macph_PackRepeatAllocReq;
  // A transfer request still waiting on its timer has not taken effect yet, so there is no
  // allocation to repeat and the request is refused.
  if (s_l1a_TimerListCtx.PackTransfer.p_In != nullptr) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_REPEAT_WHILE_HELD);
    return;
  }
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (q.FN_Modulo42432 != L1A_START_NONE) {
    l1a9_13ComputeNextAllocStartTime(q.FN_Modulo42432);
    // Marks the repetition as started; the stop branch below posts its order only when it finds
    // this mark.
    s_l1a_TimerListCtx.PackRepeatAlloc.State = 1;
    auto* r = static_cast<t_pack_start_repeat_alloc_req*>(l1a2_17FifoAlloc(MP_pack_start_repeat_alloc_req));
    if (r == nullptr) return;
    r->packet_ta = {q.Packet_TA.TA, q.Packet_TA.UL_TA_Index, q.Packet_TA.UL_TA_TN, q.Packet_TA.DL_TA_Index,
                    q.Packet_TA.DL_TA_TN};
    std::memcpy(r->gamma, q.Gamma, sizeof r->gamma);
    r->alpha = q.Alpha;
    r->ts_override = q.TsOverride;
    r->fn_modulo42432 = q.FN_Modulo42432;
    l1a2_16FifoSend(r);
    return;
  }
  // The previous uplink start time is put back even if no repetition was running.
  if (k != nullptr) k->FixedConcatParam.FixedUlStartTime = k->FixedConcatParam.OldFixedUlStartTime;
  // A stop without an earlier start ends here, with nothing posted.
  if (s_l1a_TimerListCtx.PackRepeatAlloc.State != 1) return;
  auto* r = static_cast<t_pack_stop_repeat_alloc_req*>(l1a2_17FifoAlloc(MP_pack_stop_repeat_alloc_req));
  if (r == nullptr) return;
  r->fn_modulo42432 = q.FN_Modulo42432;
  l1a2_16FifoSend(r);
}

// ---- Page mode, PCCCH access, transfer updates, interference ----------------------------------------

void l1a8_28PagingModeInd(Msg_t* pp_Msg) {
  // The indication has its own layout, laid over the message buffer, so it is read through its own
  // type and not through Body.
  const auto* i = reinterpret_cast<const t_paging_mode_ind*>(pp_Msg);
  Msg_t* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<t_l1a_Ph_PackPageModeInd>));
  if (p == nullptr) return;
  p->Body.Ph_PackPageModeInd.PageMode = static_cast<u8>(i->mode);
  l1a2_19SendRRMsg(p, PH_PACK_PAGE_MODE_IND);
  t_l1a_CtxMainPacket* k = l1a_Packet();
  // Actions 2 and 3 are what the access handlers in this file store, so during an access RR is
  // informed but the idle order is not repeated. An idle request that chose action 2 behaves the
  // same way.
  if (k == nullptr || k->PagingAction == 2 || k->PagingAction == 3) return;
  // Only the page mode changes, never the stored paging action. On the 51-multiframe, action 1
  // with mode 2 is sent as 3, and the next indication with mode 0 sends 1 again.
  k->PageMode = static_cast<u8>(i->mode);
  // The idle order again with the new page mode, from the indication's frame.
  const u16 div =
      p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->Time.fn_div42432 : 0;
  // The quarter-bit offset is 0 because the timeslot stays the same.
  t_exec_time exec{i->exec_time.tdma_frame, 0};
  t_gsm_time gsm{i->exec_time.tdma_frame, div};
  if (k->MultiframeConfig == MF_52) {
    // On the 52-multiframe the order is set the minimum delay after the indication; on the
    // 51-multiframe the indication's frame is passed on as it is.
    exec.tdma_frame = l1a9_40AddToExecTime(exec.tdma_frame, L1_MIN_DELAY);
    l1a2_24AddToGsmTime(&gsm, L1_MIN_DELAY);
    l1a8_31CreateModeIdle52Req(exec, gsm);
  } else {
    l1a8_30CreateModeIdle51Req(exec, gsm);
  }
}

// Leaves packet idle for access on the PCCCH. Held requests are dropped first, so that none of
// them comes back during the access.
void l1a8_11FullPccchReq(Msg_t* pp_Msg) {
  const t_l1a_Macph_PackFullPccchReq& q = pp_Msg->Body.Macph_PackFullPccchReq;
  l1a7_2StopPackIdle52Timer();
  l1a7_3StopPackTransferTimer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  l1a8_34DeleteRepeatAllocCnf();
  l1a_ForgetReestab();
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (p_l1a_MainCtx == nullptr || k == nullptr) return;
  p_l1a_MainCtx->CipheringFlag = 0;
  p_l1a_MainCtx->TxPower = q.PMAX;
  // From here on a page mode indication no longer posts an idle order over the access.
  k->PagingAction = 2;
  auto* r = static_cast<t_pack_mode_PCCCH_req*>(l1a2_17FifoAlloc(MP_pack_mode_PCCCH_req));
  if (r == nullptr) return;
  // The values are given by position, so their order must match the fields of the structure.
  r->prach_param = {q.PRACH_ControlParam.MaxRetrans,
                    q.PRACH_ControlParam.S,
                    q.PRACH_ControlParam.TxInteger,
                    q.PRACH_ControlParam.PersistenceLevel,
                    q.AccessBurstType,
                    q.PRACH_RandomSize,
                    q.PRACH_Data,
                    q.PMAX};
  r->bsic = p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->BSIC : u8{0};
  r->gsm_time = {v_l1a_RefTime, p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr
                                    ? p_l1a_MainCell->Near->Time.fn_div42432
                                    : u16{0}};
  // The reference time is the present, so the order is dated the minimum delay later.
  l1a2_24AddToGsmTime(&r->gsm_time, L1_MIN_DELAY);
  l1a2_16FifoSend(r);
}

void l1a8_16UpdateFullPccchReq(Msg_t* pp_Msg) {
  auto* r = static_cast<t_pack_update_PCCCH_req*>(l1a2_17FifoAlloc(MP_pack_update_PCCCH_req));
  if (r == nullptr) return;
  // The plain reference time is sent, with no delay added, unlike in the full access request.
  r->gsm_time = {v_l1a_RefTime, p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr
                                    ? p_l1a_MainCell->Near->Time.fn_div42432
                                    : u16{0}};
  r->persistence_level = pp_Msg->Body.Macph_PackUpdateFullPccchReq.PersistenceLevel;
  l1a2_16FifoSend(r);
}

// Changes the broadcast parameters of a running transfer. They go both into the context, for later
// orders, and straight into the update order, which is posted even without a context.
void l1a8_56TreatUpdateTransferReq(Msg_t* pp_Msg) {
  const t_l1a_Ph_PackUpdateTransferReq& q = pp_Msg->Body.Ph_PackUpdateTransferReq;
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k != nullptr) {
    // This also decides which reading requests are accepted afterwards: PSI on the 52-multiframe,
    // system information on the 51.
    k->MultiframeConfig = q.Config51Or52;
    k->PSI_Param = q.PSI_Param;
    k->PSI_Param.PSI1_RepeatPeriod = static_cast<u8>(q.PSI_Param.PSI1_RepeatPeriod + 1);
    k->PCCCH_Org = q.PCCCH_Org;
    k->TimeSlot_PBCCH = q.TimeSlot_PBCCH;
    k->Tsc_PBCCH = q.Tsc_PBCCH;
    k->FreqAlloc_PBCCH = q.FreqAlloc_PBCCH;
  }
  auto* r = static_cast<t_pack_update_transfer_req*>(l1a2_17FifoAlloc(MP_pack_update_transfer_req));
  if (r == nullptr) return;
  r->exec_time = {l1a9_40AddToExecTime(v_l1a_RefTime, L1_MIN_DELAY), 0};
  r->pccch_org = {q.PCCCH_Org.BS_PBCCH_BLKS, q.PCCCH_Org.BS_PAG_BLKS_RES, q.PCCCH_Org.BS_PRACH_BLKS};
  // The order is filled from the request and not from the context, so the 1 must be added to the
  // repeat period a second time.
  r->psi_param = {static_cast<u8>(q.PSI_Param.PSI1_RepeatPeriod + 1), q.PSI_Param.PSI_Count_HR,
                  q.PSI_Param.PSI_Count_LR};
  r->config_51_or_52 = q.Config51Or52;
  r->timeslot_pbcch = q.TimeSlot_PBCCH;
  r->tsc_pbcch = q.Tsc_PBCCH;
  r->freq_alloc_pbcch.maio = q.FreqAlloc_PBCCH.Maio;
  r->freq_alloc_pbcch.hsn = q.FreqAlloc_PBCCH.Hsn;
  r->freq_alloc_pbcch.freq_band = q.FreqAlloc_PBCCH.FreqBand;
  r->freq_alloc_pbcch.nb_freq = q.FreqAlloc_PBCCH.NbFreq;
  std::memcpy(r->freq_alloc_pbcch.ma, q.FreqAlloc_PBCCH.MA, sizeof r->freq_alloc_pbcch.ma);
  l1a2_16FifoSend(r);
}

// Leaves the packet context untouched and posts everything, including the frequency list to
// measure on, in the one order.
void l1a8_3IntMeasReq(Msg_t* pp_Msg) {
  const t_l1a_IntMeasParam& p = pp_Msg->Body.Ph_PackIntMeasReq.IntMeasParam;
  auto* r = static_cast<t_pack_int_meas_req*>(l1a2_17FifoAlloc(MP_pack_int_meas_req));
  if (r == nullptr) return;
  r->mode = p.IntMode;
  r->n_avg_i = p.N_AVG_I;
  r->int_meas_index = p.IntChan.IntChanId;
  r->timeslot_allocation = p.IntChan.TimeslotAllocation;
  const t_l1a_FreqAlloc& f = p.IntChan.FreqAlloc;
  r->freq_alloc.maio = f.Maio;
  r->freq_alloc.hsn = f.Hsn;
  r->freq_alloc.freq_band = f.FreqBand;
  r->freq_alloc.nb_freq = f.NbFreq;
  std::memcpy(r->freq_alloc.ma, f.MA, sizeof r->freq_alloc.ma);
  l1a2_16FifoSend(r);
}

// ---- Packet control acknowledgement -----------------------------------------------------------------

void l1a8_60PackCtrlAckReq(Msg_t* pp_Msg) { l1a8_62CtrlAck(pp_Msg, false); }

// Serves two kinds of message: the MAC's own acknowledgement request and a transfer request that
// calls for one. The flag tells which member of Body is valid, so it must match the message passed
// in.
void l1a8_62CtrlAck(Msg_t* pp_Msg, bool vp_FromTransfer) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  t_l1a_CtxMain* main = p_l1a_MainCtx;
  if (k == nullptr || main == nullptr) return;
  const u8 mf = k->MultiframeConfig;
  // Values from the air that this multiframe cannot serve: refused, nothing posted.
  if (!vp_FromTransfer) {
    const t_l1a_Macph_PackCtrlAckReq& q = pp_Msg->Body.Macph_PackCtrlAckReq;
    u32 v_Err = 0;
    // On the 52-multiframe the request must carry no frequency list, marked by a count of 255. On
    // the 51-multiframe it needs a count of at most 254 and access burst type 0. The checks come
    // before the timers are stopped, so a refusal changes nothing.
    if (mf == MF_52 && q.FreqAlloc.NbFreq != 255)
      v_Err = L1A_ERR_CTRL_ACK_52_LIST;
    else if (mf == MF_51 && q.FreqAlloc.NbFreq > 254)
      v_Err = L1A_ERR_CTRL_ACK_51_NO_LIST;
    else if (mf == MF_51 && q.AccessBurstType != 0)
      v_Err = L1A_ERR_CTRL_ACK_51_EXT_BURST;
    if (v_Err != 0) {
      l1a_Defense(DIN_NON_BLOCKING_ERROR, v_Err);
      return;
    }
  } else if (mf != MF_52) {
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_CTRL_ACK_TRANSFER_51);
    return;
  }
  l1a7_2StopPackIdle52Timer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  // When the acknowledgement comes out of a transfer request, the transfer timer and its slot are
  // left alone.
  if (!vp_FromTransfer) l1a7_3StopPackTransferTimer();
  l1a8_34DeleteRepeatAllocCnf();
  l1a_ForgetReestab();
  main->CipheringFlag = 0;
  auto* r = static_cast<t_pack_mode_ctrl_ack_req*>(l1a2_17FifoAlloc(MP_pack_mode_ctrl_ack_req));
  if (r == nullptr) return;
  const u16 div =
      p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->Time.fn_div42432 : 0;
  r->gsm_time = {v_l1a_RefTime, div};
  r->exec_time = {v_l1a_RefTime, 0};
  r->bsic = p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->BSIC : u8{0};
  if (vp_FromTransfer) {
    const t_l1a_Macph_PackTransferReq& t = pp_Msg->Body.Macph_PackTransferReq;
    // The same mark that a direct request must carry on the 52-multiframe. Timeslot and training
    // sequence then come from the stored PCCCH, not from the request.
    r->freq_alloc.nb_freq = 255;
    r->timeslot = k->TimeSlot_PCCCH;
    r->tsc = k->Tsc_PCCCH;
    r->access_burst_type = t.AccessBurstType;
    r->pmax = t.PMAX;
    main->TxPower = t.PMAX;
    r->ta = t.Packet_TA.TA;
  } else {
    const t_l1a_Macph_PackCtrlAckReq& q = pp_Msg->Body.Macph_PackCtrlAckReq;
    main->TxPower = q.PMAX;
    // Packet idle is saved before the lines below overwrite the timeslot, training sequence and
    // frequencies it was using.
    l1a_SavePacketIdle(true);
    if (mf == MF_52) {
      // The execution offset stays 0 here.
      r->timeslot = k->TimeSlot_PCCCH;
    } else {
      // From timeslot 3 to timeslot 1 the offset is 625 * (1 - 3) = -1250, which becomes 3750 in
      // the next frame. A later timeslot needs no extra frame. The current timeslot is read before
      // it is replaced below.
      s32 qb = 625 * (s32{q.TimeSlot} - s32{main->TimeSlotNumber});
      if (qb < 0) {
        qb += L1_QB_PER_FRAME;
        r->exec_time.tdma_frame = l1a9_40AddToExecTime(r->exec_time.tdma_frame, 1);
        l1a2_24AddToGsmTime(&r->gsm_time, 1);
      }
      r->exec_time.qb = static_cast<u16>(qb);
      main->TimeSlotNumber = q.TimeSlot;
      // On the 51-multiframe the stored PBCCH and PCCCH fields are both made to describe the
      // channel of the acknowledgement.
      k->TimeSlot_PBCCH = k->TimeSlot_PCCCH = q.TimeSlot;
      k->Tsc_PBCCH = k->Tsc_PCCCH = q.Tsc;
      k->FreqAlloc_PBCCH = k->FreqAlloc_PCCCH = q.FreqAlloc;
      r->timeslot = q.TimeSlot;
    }
    r->tsc = q.Tsc;
    r->pmax = q.PMAX;
    r->access_burst_type = q.AccessBurstType;
    r->freq_alloc.maio = q.FreqAlloc.Maio;
    r->freq_alloc.hsn = q.FreqAlloc.Hsn;
    r->freq_alloc.freq_band = q.FreqAlloc.FreqBand;
    r->freq_alloc.nb_freq = q.FreqAlloc.NbFreq;
    std::memcpy(r->freq_alloc.ma, q.FreqAlloc.MA, sizeof r->freq_alloc.ma);
    // A direct request gives no timing advance, so 255 is sent in its place.
    r->ta = 255;
  }
  // The margin is added on top of a frame already gained by a backward timeslot change, so a
  // direct request on the 51-multiframe can lie 5 frames ahead in all.
  const u16 margin = vp_FromTransfer ? 3 : 4;
  r->exec_time.tdma_frame = l1a9_40AddToExecTime(r->exec_time.tdma_frame, margin);
  l1a2_24AddToGsmTime(&r->gsm_time, margin);
  v_l1a_QbOffset = r->exec_time.qb;
  l1a2_16FifoSend(r);
}

// ---- Access on the CCCH from packet idle ----------------------------------------------------------

void l1a8_61SetMultiframeConfig(u8 vp_Config) {
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (k != nullptr) k->MultiframeConfig = vp_Config;
}

// Begins an access on the CCCH, or only listens to it, for a handset in packet idle. With no
// packet context it returns before stopping anything.
void l1a8_29FullCcchReq(Msg_t* pp_Msg) {
  const Ph_FullCcchReq_t& q = pp_Msg->Body.Ph_FullCcchReq;
  t_l1a_CtxMain* main = p_l1a_MainCtx;
  t_l1a_CtxMainPacket* k = l1a_Packet();
  if (main == nullptr || k == nullptr) return;
  l1a_ForgetReestab();
  l1a7_2StopPackIdle52Timer();
  l1a7_3StopPackTransferTimer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  l1a8_34DeleteRepeatAllocCnf();
  // Stays set until an idle request or an uplink single block clears it.
  v_l1a_CsCallPending = 1;
  main->CipheringFlag = 0;
  main->TxPower = q.RachPw;
  // The first access from action 0 stores 2 and from any other action 3, so a repeated access
  // moves 2 to 3 and then stays there. Either value keeps page mode indications from posting the
  // idle order.
  k->PagingAction = k->PagingAction != 0 ? 3 : 2;
  auto* r = static_cast<t_pack_mode_CCCH_req*>(l1a2_17FifoAlloc(MP_pack_mode_CCCH_req));
  if (r == nullptr) return;
  const u8 bsic = p_l1a_MainCell != nullptr && p_l1a_MainCell->Near != nullptr ? p_l1a_MainCell->Near->BSIC : 0;
  if (q.SendRach != 1) {
    // Listen only: no access burst.
    k->SendRach = 0;
  } else {
    k->SendRach = 1;
    r->access_bursts.type = 1;
    r->ta_power.power = main->TxPower;
    // The octet packs the retransmission code in its two high bits and the spreading code in the
    // next four. For 0xB4 these are 2 and 13.
    r->max_retrans = static_cast<u8>(q.RachParam >> 6);
    r->tx_integer = static_cast<u8>((q.RachParam >> 2) & 0x0F);
    r->estabcause = q.EstabCause;
    r->rach_random_size = q.RandSize;
  }
  r->access_bursts.bsic = bsic;
  const u8 ts = static_cast<u8>(2 * (q.CchCnfGrp & 3));
  // The offset is measured from the timeslot in use until now, so TimeSlotNumber is updated only
  // afterwards. A group value of 3 leads to timeslot 6.
  l1a9_21ComputeL1sMessageTimeSameCell(&r->exec_time, &r->gsm_time, p_l1a_MainCell, ts, main->TimeSlotNumber);
  // Both times are moved together so that they keep naming the same instant.
  r->exec_time.tdma_frame = l1a9_40AddToExecTime(r->exec_time.tdma_frame, L1_MIN_DELAY);
  l1a2_24AddToGsmTime(&r->gsm_time, L1_MIN_DELAY);
  main->TimeSlotNumber = ts;
  v_l1a_QbOffset = r->exec_time.qb;
  l1a2_16FifoSend(r);
}
