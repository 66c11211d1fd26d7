// LAPDm frames, buffers and link queues (GSM 04.06): the instance contexts, the
// analysis of received frames, the uplink builders, the queues that layer 1 reads
// in its frame interrupt, segmentation and reassembly, T200 and the primitives to RR.
#include <cstring>

#include "din3def.h"
#include "dsp.h"
#include "l2m_int.h"
#include "rtkconf.h"
#include "tra.h"

T_l2m_based_data v_l2m_based_data[2];
T_l2m_based_data* v_l2m_BasedInstDataPtr = &v_l2m_based_data[0];
t_MsgHeader* v_l2m_FsmMsgPtr = nullptr;
t_MsgHeader* v_l2m_DownlinkFsmMsgPtr = nullptr;
Ph_DataInd_t* v_l2m_PhDataIndPtr = nullptr;
u8* v_l2m_LAPDmFramePtr = nullptr;
Msg_t *v_l2m_AllocSfPtr = nullptr, *v_l2m_AllocIfPtr = nullptr, *v_l2m_AllocUiPtr = nullptr,
      *v_l2m_AllocMsgPtr = nullptr;
u8* v_l2m_DcchFramePtr = nullptr;
u8 v_l2m_sapi = 0, v_l2m_dest_instance = 0, v_l2m_error_cause = NO_ERROR_CODE_MATCH;
bool vl_l2m_RejSentFb0 = false;
u8 v_l2m_timer_count_occured = 0;
u16 v_l2m_MemResRecReq = 0;
t_RtkQueueEnv l2_fifo_sapi0{}, l2_fifo_sapi3{};
t_RtkQueueEnv *v_l2_save_MainSapi0Queue = nullptr, *v_l2_save_Sapi3Queue = nullptr;
u8 v_l2m_TraceUplinkMsgFifo[L2M_UPLINK_LENGTH];

void l2m_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }
void l2m_Blocking(u32 vp_Code) { din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_Code); }

// ---- Per-channel constants ------------------------------------------------------------

u8 l2m_N201(u8 vp_ChannelType) { return vp_ChannelType == L2M_SACCH ? 18 : 20; }

u8 l2m_N200(u8 vp_ChannelType) {
  switch (vp_ChannelType) {
    case L2M_SDCCH:
      return 23;
    case L2M_FACCH_F:
      return 34;
    case L2M_FACCH_H:
      return 29;
    default:
      return 5;
  }
}

u16 l2m_T200Frames(u8 vp_ChannelType, u8 vp_Sapi) {
  const bool sapi3 = vp_Sapi == 3;
  switch (vp_ChannelType) {
    case L2M_SACCH:
      return sapi3 ? 293 : 215;
    case L2M_SDCCH:
      return sapi3 ? 98 : 48;
    case L2M_FACCH_F:
      return sapi3 ? 48 : 36;
    case L2M_FACCH_H:
      return sapi3 ? 48 : 40;
    default:
      return 48;
  }
}

// ---- Received frames ---------------------------------------------------------------------

u8* l2m_FrameOf(Ph_DataInd_t* pp_Ind) { return pp_Ind->Data + (pp_Ind->DataChanType == L2M_SACCH ? 2 : 0); }

u8 l2m_MapFrameError(u8 vp_Error) {
  switch (vp_Error) {
    case WRONG_CR_BIT:
    case EA_BIT_EQ_0:
    case CONTROL_FIELD_ERROR:
    case EL_BIT_EQ_0:
      return 12;
    case I_FRAME_LENGTH:
      return 11;
    case INCORRECT_M_BIT:
      return 10;
    case S_FRAME_ERROR:
      return 9;
    case U_FRAME_ERROR:
      return 8;
    default:
      return 0;
  }
}

namespace {
t_l2_frame_type l2m_Error(t_l2m_frame_error vp_Error) {
  v_l2m_error_cause = vp_Error;
  return FRAME_ERROR;
}
}  // namespace

t_l2_frame_type l2m09_12FrameType(const Ph_DataInd_t* pp_Ind) {
  const u8* f = pp_Ind->Data + (pp_Ind->DataChanType == L2M_SACCH ? 2 : 0);
  const u8 addr = f[0], ctrl = f[1], len = f[2];
  v_l2m_error_cause = NO_ERROR_CODE_MATCH;
  const u8 sapi = (addr >> 2) & 7;
  if (sapi == 0) {
    v_l2m_sapi = 0;
    v_l2m_dest_instance = 0;
  } else if (sapi == 3) {
    v_l2m_sapi = 3;
    v_l2m_dest_instance = 1;
  } else {
    return IGNORE;
  }
  const bool cr = (addr & 0x02) != 0;
  const u8 l = len >> 2;
  const u8 m = (len >> 1) & 1;
  t_l2_frame_type type;
  if ((ctrl & 0x01) == 0) {
    type = I_COMMAND;
  } else if ((ctrl & 0x03) == 0x01) {
    switch ((ctrl >> 2) & 3) {
      case 0:
        type = cr ? RR_C : RR_R;
        break;
      case 1:
        return IGNORE;  // RNR: not used on LAPDm
      case 2:
        type = cr ? REJ_C : REJ_R;
        break;
      default:
        return l2m_Error(CONTROL_FIELD_ERROR);
    }
  } else {
    switch (ctrl & ~0x10) {
      case 0x03:
        type = UI;
        break;
      case 0x43:
        type = DISC;
        break;
      case 0x63:
        type = UA;
        break;
      case 0x0F:
        type = DM;
        break;
      case 0x2F:
        type = SABM;
        break;
      default:
        return l2m_Error(CONTROL_FIELD_ERROR);
    }
  }
  const u8 n201 = l2m_N201(pp_Ind->DataChanType);
  switch (type) {
    case SABM:
    case UA:
      if (l > L2M_MAX_INFO || m != 0) return l2m_Error(U_FRAME_ERROR);
      break;
    case DISC:
    case DM:
      if (l != 0 || m != 0) return l2m_Error(U_FRAME_ERROR);
      break;
    case RR_C:
    case RR_R:
      if (l != 0 || m != 0) return l2m_Error(S_FRAME_ERROR);
      break;
    case I_COMMAND:
    case UI:
      if (l > n201 || (type == I_COMMAND && l == 0)) return l2m_Error(I_FRAME_LENGTH);
      if (m != 0 && l != n201) return l2m_Error(INCORRECT_M_BIT);
      break;
    default:
      break;
  }
  switch (type) {
    case SABM:
    case DISC:
    case I_COMMAND:
    case UI:
      if (!cr) return l2m_Error(WRONG_CR_BIT);
      break;
    case UA:
    case DM:
      if (cr) return l2m_Error(WRONG_CR_BIT);
      break;
    default:
      break;
  }
  if ((addr & 0x01) == 0) return l2m_Error(EA_BIT_EQ_0);
  if ((len & 0x01) == 0) return l2m_Error(EL_BIT_EQ_0);
  return type;
}

void l2m12_01CheckFrameError() {
  const u8 cause = l2m_MapFrameError(v_l2m_error_cause);
  if (cause != 0) l2m_SendMdlError(cause);
}

// Layer 1's hook, in its own context: which instance gets the block.
u8 l2m09_15CalcInstance(Ph_DataInd_t* pp_DataInd) {
  if (pp_DataInd == nullptr) return 255;
  const u8* f = pp_DataInd->Data + (pp_DataInd->DataChanType == L2M_SACCH ? 2 : 0);
  const u8 sapi = (f[0] >> 2) & 7;
  // An empty UI frame with fill octets: the network's idle filling.
  if (f[1] == 0x03 && f[2] == 0x01 && f[3] == L2M_FILL) return 255;
  if (sapi == 0) return 0;
  if (sapi == 3) return 1;
  return 255;
}

// ---- T200 ------------------------------------------------------------------------------

namespace {
t_TimerID l2m_TimerId(u8 vp_Instance, u8 vp_Gen) {
  return Rtk_TimerId(Rtk_Identity(vp_Instance, L2M_PROCESS), static_cast<t_OperationType>(0x0100 | vp_Gen));
}
u8 l2m_GenIndex(u8 vp_Gen) { return static_cast<u8>((vp_Gen - L2M_GEN_FIRST) & 3); }
}  // namespace

// Called by layer 1 with each frame it takes for transmission.
void l2m08_31StartT200(Ph_DataReq_t* pp_DataReq) {
  if (pp_DataReq == nullptr) return;
  const u8 gen = pp_DataReq->T200Ref & 0xFF;
  const u8 inst = pp_DataReq->T200Ref >> 8;
  if (gen >= L2M_NO_TIMER || gen < L2M_GEN_FIRST || gen > L2M_GEN_FIRST + 3 || inst > 1) return;
  RtkStartTimer(l2m_TimerId(inst, gen), Rtk06_3DetermineTaskNumber(L2M_PROCESS),
                (static_cast<u32>(pp_DataReq->T200Val) + 1) / 2, 0, 0);
}

void l2m_StopT200() { RtkStopTimer(l2m_TimerId(l2m_Instance(), v_l2m_BasedInstDataPtr->l2m_last_timer_count)); }

void l2m_StopAllT200() {
  for (u8 g = 0; g < 4; ++g) RtkStopTimer(l2m_TimerId(l2m_Instance(), static_cast<u8>(L2M_GEN_FIRST + g)));
  v_l2m_BasedInstDataPtr->l2m_t200_started = false;
}

bool l2m_InRecovery() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  return d->l2m_timer_recovery[l2m_GenIndex(d->l2m_last_timer_count)];
}

u8& l2m_RetransCount() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  return d->l2m_retranscount[l2m_GenIndex(d->l2m_last_timer_count)];
}

void l2m_SetRecovery(bool vp_On) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  d->l2m_timer_recovery[l2m_GenIndex(d->l2m_last_timer_count)] = vp_On;
  if (!vp_On) l2m_RetransCount() = 0;
}

// ---- Queues towards layer 1 ------------------------------------------------------------

namespace {
t_RtkQueueEnv* l2m_Queue(u8 vp_Fifo) {
  if (vp_Fifo == L2M_FIFO_MAIN) return &l2_fifo_sapi0;
  if (vp_Fifo == L2M_FIFO_SAPI3) return &l2_fifo_sapi3;
  return nullptr;
}
t_RtkQueueEnv** l2m_L1Pointer(u8 vp_Fifo) {
  if (vp_Fifo == L2M_FIFO_MAIN) return &l1_MainSapi0Queue;
  if (vp_Fifo == L2M_FIFO_SAPI3) return &l1_Sapi3Queue;
  return nullptr;
}
void l2m_Trace(const Msg_t* pp_Msg) {
  std::memcpy(v_l2m_TraceUplinkMsgFifo, pp_Msg, L2M_UPLINK_LENGTH);
  tra1_2TraceApplOutput(L2M_PROCESS, l2m_Instance(), 17, nullptr, L2M_UPLINK_LENGTH, v_l2m_TraceUplinkMsgFifo);
}
void l2m_Free(void* pp_Msg) {
  if (pp_Msg != nullptr) RtkReleaseMemory(pp_Msg);
}
}  // namespace

u8 l2m11_07PutFifo(u8 vp_Fifo, Msg_t* pp_Msg) {
  if (vp_Fifo == L2M_FIFO_SACCH) {
    const t_RtkStatusWord w = mc_rtk_save_disable_int();
    Msg_t* old = l1_AssocSapi0Buffer;
    l1_AssocSapi0Buffer = pp_Msg;
    mc_rtk_restore_int(w);
    l2m_Free(old);
    l2m_Trace(pp_Msg);
    return 10;
  }
  t_RtkQueueEnv* q = l2m_Queue(vp_Fifo);
  if (q == nullptr) return 2;
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  const u8 r = RtkQueueEnv(q, pp_Msg);
  mc_rtk_restore_int(w);
  if (r != RTK_OK) return 12;
  l2m_Trace(pp_Msg);
  return 10;
}

// Puts the new frame in the old one's place (same envelope), frees the old one.
void l2m11_08OverwriteFifo(u8 vp_Fifo, Msg_t* pp_New, Msg_t* pp_Old) {
  t_RtkQueueEnv* q = l2m_Queue(vp_Fifo);
  if (q == nullptr) return;
  bool replaced = false;
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  for (t_RtkEnvelop* e = q->p_First; e != nullptr; e = e->p_PtrNext) {
    if (e->u_obj == pp_Old) {
      e->u_obj = pp_New;
      replaced = true;
      break;
    }
  }
  mc_rtk_restore_int(w);
  if (replaced) {
    l2m_Free(pp_Old);
    l2m_Trace(pp_New);
  } else if (l2m11_07PutFifo(vp_Fifo, pp_New) != 10) {
    l2m_Free(pp_New);
  }
}

void l2m11_06InitFifo(u8 vp_Fifo) {
  if (vp_Fifo == L2M_FIFO_SACCH) {
    const t_RtkStatusWord w = mc_rtk_save_disable_int();
    Msg_t* old = l1_AssocSapi0Buffer;
    l1_AssocSapi0Buffer = nullptr;
    mc_rtk_restore_int(w);
    l2m_Free(old);
    return;
  }
  t_RtkQueueEnv* q = l2m_Queue(vp_Fifo);
  if (q == nullptr) return;
  l2m10_02ClearQueueAndTransBuffer(vp_Fifo);
  t_RtkQueueEnv** l1 = l2m_L1Pointer(vp_Fifo);
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  *l1 = q;
  mc_rtk_restore_int(w);
}

u8 l2m10_02ClearQueueAndTransBuffer(u8 vp_Fifo) {
  t_RtkQueueEnv* q = l2m_Queue(vp_Fifo);
  if (q == nullptr) {
    l2m11_06InitFifo(L2M_FIFO_SACCH);
    return 10;
  }
  t_RtkQueueEnv** l1 = l2m_L1Pointer(vp_Fifo);
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_RtkQueueEnv* saved = *l1;
  *l1 = nullptr;  // layer 1 skips a null queue while it is emptied
  mc_rtk_restore_int(w);
  while (void* m = RtkDeQueueEnv(q)) l2m_Free(m);
  w = mc_rtk_save_disable_int();
  *l1 = saved != nullptr ? saved : q;
  mc_rtk_restore_int(w);
  return 10;
}

void l2m_ClearInstanceQueues() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  l2m10_02ClearQueueAndTransBuffer(d->l2m_fifo_id);
  if (d->l2m_sapi == 0) l2m11_06InitFifo(L2M_FIFO_SACCH);
  d->l2m_rr_piggy = false;
}

// ---- Uplink frames ---------------------------------------------------------------------

namespace {
Msg_t* l2m_NewFrame(u8 vp_Address, u8 vp_Control, u8 vp_Length, u8 vp_DataChanType) {
  auto* m = static_cast<Msg_t*>(RtkGetMemory(L2M_UPLINK_LENGTH));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, L2M_UPLINK_LENGTH - sizeof(t_MsgHeader));
  m->Header.v_Length = L2M_UPLINK_LENGTH;
  m->Header.s_Transmitter = Rtk_Identity(l2m_Instance(), L2M_PROCESS);
  m->Header.s_Receiver = Rtk_Identity(0, L2M_L1S_PROCESS);
  m->Header.v_OperationType = PH_DATA_REQ;
  m->Body.Ph_DataReq.DataChanType = vp_DataChanType;
  u8* data = m->Body.Ph_DataReq.Data;
  std::memset(data, L2M_FILL, L2M_FRAME_LENGTH);
  u8* f = data + (vp_DataChanType == L2M_SACCH ? 2 : 0);
  if (vp_DataChanType == L2M_SACCH) data[0] = data[1] = 0;  // layer 1 fills its header
  f[0] = vp_Address;
  f[1] = vp_Control;
  f[2] = vp_Length;
  v_l2m_DcchFramePtr = f;
  v_l2m_BasedInstDataPtr->LastAllocMsgPtr = m;
  return m;
}
u8 l2m_Addr(bool vp_Response) { return static_cast<u8>(v_l2m_BasedInstDataPtr->l2m_sapi * 4 + (vp_Response ? 3 : 1)); }
u8 l2m_ChanOrDefault(u8 vp_Chan) { return vp_Chan != 0 ? vp_Chan : L2M_SDCCH; }
u8 l2m_InstanceChan() { return l2m_ChanOrDefault(v_l2m_BasedInstDataPtr->channel_type); }
u8 l2m_FifoFor(u8 vp_Chan) {
  const T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (d->l2m_sapi == 0 && vp_Chan == L2M_SACCH) return L2M_FIFO_SACCH;
  return d->l2m_fifo_id;
}
bool l2m_IsLastInQueue(u8 vp_Fifo, const Msg_t* pp_Msg) {
  if (pp_Msg == nullptr) return false;
  if (vp_Fifo == L2M_FIFO_SACCH) return l1_AssocSapi0Buffer == pp_Msg;
  const t_RtkQueueEnv* q = l2m_Queue(vp_Fifo);
  return q != nullptr && q->p_Last != nullptr && q->p_Last->u_obj == pp_Msg;
}
}  // namespace

bool l2m10_28SendUplinkMsg(t_l2_frame_type vp_Kind, Msg_t* pp_Frame, u8 vp_DataChanType) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  Ph_DataReq_t& r = pp_Frame->Body.Ph_DataReq;
  const u8 inst = l2m_Instance();
  switch (vp_Kind) {
    case SABM:
    case DISC:
    case RR_C:
    case I_COMMAND: {
      if (!d->l2m_t200_started) d->l2m_timer_count = L2M_GEN_FIRST;
      const u8 old = l2m_GenIndex(d->l2m_last_timer_count);
      const u8 gen = d->l2m_timer_count;
      // Recovery and its counter go on under the new generation.
      const bool rec = d->l2m_timer_recovery[old];
      const u8 cnt = d->l2m_retranscount[old];
      d->l2m_last_timer_count = gen;
      d->l2m_timer_recovery[l2m_GenIndex(gen)] = rec;
      d->l2m_retranscount[l2m_GenIndex(gen)] = cnt;
      d->l2m_timer_count = static_cast<u8>(gen == L2M_GEN_FIRST + 3 ? L2M_GEN_FIRST : gen + 1);
      r.T200Ref = static_cast<u16>(inst << 8 | gen);
      r.T200Val = l2m_T200Frames(vp_DataChanType, d->l2m_sapi);
      d->l2m_t200_started = true;
      break;
    }
    case SABM_EXP:
    case DISC_EXP:
    case SABM_OR_DISC_EXP:
    case I_COMMAND_EXP:
      r.T200Ref = static_cast<u16>(inst << 8 | d->l2m_last_timer_count);
      r.T200Val = l2m_T200Frames(vp_DataChanType, d->l2m_sapi);
      d->l2m_t200_started = true;
      break;
    default:
      r.T200Ref = static_cast<u16>(inst << 8 | L2M_NO_TIMER);
      r.T200Val = L2M_NO_T200_VAL;
      break;
  }
  const u8 fifo = vp_Kind == UI ? L2M_FIFO_SACCH : l2m_FifoFor(vp_DataChanType);
  u8 result;
  if (vp_Kind == I_COMMAND || vp_Kind == I_COMMAND_EXP) {
    if (d->l2m_rr_piggy && l2m_IsLastInQueue(fifo, v_l2m_AllocMsgPtr)) {
      l2m11_08OverwriteFifo(fifo, pp_Frame, v_l2m_AllocMsgPtr);
      v_l2m_AllocMsgPtr = nullptr;
      result = 10;
    } else {
      result = l2m11_07PutFifo(fifo, pp_Frame);
    }
    d->l2m_rr_piggy = false;
  } else {
    result = l2m11_07PutFifo(fifo, pp_Frame);
    if (vp_Kind == RR_R)
      d->l2m_rr_piggy = (pp_Frame->Body.Ph_DataReq.Data[(vp_DataChanType == L2M_SACCH ? 2 : 0) + 1] & 0x10) == 0;
  }
  if (result != 10) {
    l2m_Free(pp_Frame);
    l2m_ClearInstanceQueues();
    l2m_SendMdlError(5);
    return false;
  }
  return true;
}

void l2m_SendSabm(bool vp_Retrans, bool vp_WithInfo) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const bool info = vp_WithInfo && d->l2m_length != 0;
  const u8 l = info ? d->l2m_length : 0;
  Msg_t* m = l2m_NewFrame(l2m_Addr(false), static_cast<u8>(0x2F | (d->l2m_p_bit << 4)), static_cast<u8>(l * 4 + 1),
                          l2m_InstanceChan());
  if (info) std::memcpy(v_l2m_DcchFramePtr + 3, d->l2m_info, l);
  v_l2m_AllocSfPtr = m;
  l2m10_28SendUplinkMsg(vp_Retrans ? SABM_EXP : SABM, m, l2m_InstanceChan());
}

void l2m_SendDisc(bool vp_Retrans) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  Msg_t* m = l2m_NewFrame(l2m_Addr(false), static_cast<u8>(0x43 | (d->l2m_p_bit << 4)), 0x01, l2m_InstanceChan());
  v_l2m_AllocSfPtr = m;
  l2m10_28SendUplinkMsg(vp_Retrans ? DISC_EXP : DISC, m, l2m_InstanceChan());
}

void l2m_SendUa(u8 vp_F, u8 vp_DataChanType) {
  const u8 chan = l2m_ChanOrDefault(vp_DataChanType);
  Msg_t* m = l2m_NewFrame(l2m_Addr(true), static_cast<u8>(0x63 | (vp_F << 4)), 0x01, chan);
  v_l2m_AllocMsgPtr = m;
  l2m10_28SendUplinkMsg(UA, m, chan);
}

void l2m_SendDm(u8 vp_F, u8 vp_DataChanType) {
  const u8 chan = l2m_ChanOrDefault(vp_DataChanType);
  Msg_t* m = l2m_NewFrame(l2m_Addr(true), static_cast<u8>(0x0F | (vp_F << 4)), 0x01, chan);
  v_l2m_AllocMsgPtr = m;
  l2m10_28SendUplinkMsg(DM, m, chan);
}

void l2m_SendRrResponse(u8 vp_F) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  Msg_t* m = l2m_NewFrame(l2m_Addr(true), static_cast<u8>(d->l2m_vr << 5 | vp_F << 4 | 0x01), 0x01, l2m_InstanceChan());
  v_l2m_AllocMsgPtr = m;
  l2m10_28SendUplinkMsg(RR_R, m, l2m_InstanceChan());
}

void l2m_SendRejResponse(u8 vp_F, u8 vp_DataChanType) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const u8 chan = l2m_ChanOrDefault(vp_DataChanType);
  Msg_t* m = l2m_NewFrame(l2m_Addr(true), static_cast<u8>(d->l2m_vr << 5 | vp_F << 4 | 0x09), 0x01, chan);
  if (vp_F == 0) vl_l2m_RejSentFb0 = true;
  v_l2m_AllocMsgPtr = m;
  l2m10_28SendUplinkMsg(REJ_R, m, chan);
}

void l2m_SendRrCommand() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  Msg_t* m = l2m_NewFrame(l2m_Addr(false), static_cast<u8>(d->l2m_vr << 5 | 0x11), 0x01, l2m_InstanceChan());
  v_l2m_AllocMsgPtr = m;
  l2m10_28SendUplinkMsg(RR_C, m, l2m_InstanceChan());
}

void l2m_SendUi(const T_l3_message* pp_Msg) {
  u8 l = pp_Msg->length;
  if (l > 18) {
    l2m_Report(0x0F0A0E01);  // longer than a SACCH frame holds: cut to 18 octets
    l = 18;
  }
  Msg_t* m = l2m_NewFrame(l2m_Addr(false), 0x03, static_cast<u8>(l * 4 + 1), L2M_SACCH);
  std::memcpy(v_l2m_DcchFramePtr + 3, pp_Msg->msg, l);
  v_l2m_AllocUiPtr = m;
  l2m10_28SendUplinkMsg(UI, m, L2M_SACCH);
}

namespace {
void l2m_SaveForRetransmission(const Msg_t* pp_Frame, u8 vp_Chan) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (d->v_l2m_RetrIfPtr == nullptr) return;
  std::memcpy(d->v_l2m_RetrIfPtr, pp_Frame->Body.Ph_DataReq.Data + (vp_Chan == L2M_SACCH ? 2 : 0),
              L2M_FRAME_LENGTH - (vp_Chan == L2M_SACCH ? 2 : 0));
}
}  // namespace

bool l2m_L3MessageWaiting() { return v_l2m_BasedInstDataPtr->l3_queue.num_of_entries != 0; }

// The next segment of the head message (V(S) = V(A) and no recovery checked by the caller).
bool l2m_SendNextIframe() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  T_l3_queue& q = d->l3_queue;
  if (q.num_of_entries == 0) return false;
  const T_l3_message* msg = q.l3_msg_ptr[q.read_index];
  const u8 total = msg->length > L2M_REASSEMBLY_MAX ? L2M_REASSEMBLY_MAX : msg->length;
  const u16 start = static_cast<u16>(d->l3_segment_index * d->l2m_n201);
  if (total == 0) {
    l2m_Report(0x0F0A1003);  // an empty message: nothing to send
    l2m_FreeHead();
    return false;
  }
  if (start >= total) return false;  // every segment sent, waiting for its acknowledgement
  const u16 rest = static_cast<u16>(total - start);
  const u8 m_bit = rest > d->l2m_n201 ? 1 : 0;
  const u8 l = m_bit ? d->l2m_n201 : static_cast<u8>(rest);
  const u8 chan = l2m_InstanceChan();
  Msg_t* m = l2m_NewFrame(l2m_Addr(false), static_cast<u8>(d->l2m_vr << 5 | d->l2m_vs << 1),
                          static_cast<u8>(l << 2 | m_bit << 1 | 1), chan);
  std::memcpy(v_l2m_DcchFramePtr + 3, msg->msg + start, l);
  d->l2m_m_bit = m_bit;
  l2m_SaveForRetransmission(m, chan);
  ++d->l3_segment_index;
  v_l2m_AllocIfPtr = m;
  if (!l2m10_28SendUplinkMsg(I_COMMAND, m, chan)) return false;
  d->l2m_vs = (d->l2m_vs + 1) & 7;
  return true;
}

void l2m_RetransmitIframe() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (d->v_l2m_RetrIfPtr == nullptr) return;
  const u8 chan = l2m_InstanceChan();
  Msg_t* m = l2m_NewFrame(0, 0, 0, chan);
  std::memcpy(v_l2m_DcchFramePtr, d->v_l2m_RetrIfPtr, L2M_FRAME_LENGTH - (chan == L2M_SACCH ? 2 : 0));
  v_l2m_DcchFramePtr[1] = static_cast<u8>(d->l2m_vr << 5 | (d->l2m_p_bit & 1) << 4 | ((d->l2m_vs - 1) & 7) << 1);
  v_l2m_AllocIfPtr = m;
  l2m10_28SendUplinkMsg(I_COMMAND_EXP, m, chan);
}

void l2m_SendResumeIframe() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const u8 chan = l2m_InstanceChan();
  const u8 l = d->l2m_length;
  Msg_t* m =
      l2m_NewFrame(l2m_Addr(false), static_cast<u8>(d->l2m_vr << 5 | d->l2m_vs << 1), static_cast<u8>(l * 4 + 1), chan);
  std::memcpy(v_l2m_DcchFramePtr + 3, d->l2m_info, l);
  l2m_SaveForRetransmission(m, chan);
  v_l2m_AllocIfPtr = m;
  if (l2m10_28SendUplinkMsg(I_COMMAND, m, chan)) d->l2m_vs = (d->l2m_vs + 1) & 7;
}

void l2m10_31SubstituteIframeForAck() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const u8 chan = l2m_InstanceChan();
  const u8 fifo = l2m_FifoFor(chan);
  bool done = false;
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  if (l2m_IsLastInQueue(fifo, v_l2m_AllocIfPtr)) {
    u8* f = v_l2m_AllocIfPtr->Body.Ph_DataReq.Data + (chan == L2M_SACCH ? 2 : 0);
    f[1] = static_cast<u8>(d->l2m_vr << 5 | (d->l2m_p_bit & 1) << 4 | ((d->l2m_vs - 1) & 7) << 1);
    done = true;
  }
  mc_rtk_restore_int(w);
  if (!done) {
    l2m_SendRrResponse(d->l2m_f_bit);
    vl_l2m_RejSentFb0 = false;
  }
}

// ---- Uplink send queue and reassembly ----------------------------------------------------------

void l2m10_16PutInL3queue(t_MsgHeader* pp_Msg) {
  T_l3_queue& q = v_l2m_BasedInstDataPtr->l3_queue;
  if (q.num_of_entries >= L2M_QUEUE_SIZE) {
    // A 21st waiting message: refused and freed with the request, the link goes on.
    l2m_Report(0x0F0A1004);
    return;
  }
  RtkLinkMemory(pp_Msg);
  q.l3_msg_hdr[q.write_index] = pp_Msg;
  q.l3_msg_ptr[q.write_index] = reinterpret_cast<T_l3_message*>(reinterpret_cast<u8*>(pp_Msg) + sizeof(t_MsgHeader));
  q.write_index = static_cast<u8>((q.write_index + 1) % L2M_QUEUE_SIZE);
  ++q.num_of_entries;
}

void l2m_FreeHead() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  T_l3_queue& q = d->l3_queue;
  if (q.num_of_entries == 0) return;
  l2m_Free(q.l3_msg_hdr[q.read_index]);
  q.l3_msg_hdr[q.read_index] = nullptr;
  q.l3_msg_ptr[q.read_index] = nullptr;
  q.read_index = static_cast<u8>((q.read_index + 1) % L2M_QUEUE_SIZE);
  --q.num_of_entries;
  d->l3_segment_index = 0;
}

// Frees the head message when V(A) = V(S) and its last segment was sent.
void l2m10_17DeallocBuffer() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  T_l3_queue& q = d->l3_queue;
  if (q.num_of_entries == 0 || d->l2m_va != d->l2m_vs || d->l3_segment_index == 0) return;
  const T_l3_message* msg = q.l3_msg_ptr[q.read_index];
  const u8 total = msg->length > L2M_REASSEMBLY_MAX ? L2M_REASSEMBLY_MAX : msg->length;
  if (static_cast<u16>(d->l3_segment_index * d->l2m_n201) >= total) l2m_FreeHead();
}

void l2m_DiscardL3Queue() {
  while (v_l2m_BasedInstDataPtr->l3_queue.num_of_entries != 0) l2m_FreeHead();
  v_l2m_BasedInstDataPtr->l3_queue.read_index = v_l2m_BasedInstDataPtr->l3_queue.write_index = 0;
  v_l2m_BasedInstDataPtr->l3_segment_index = 0;
}

void l2m_ClearReassembly() {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  l2m_Free(d->l2m_l3_msg_ptr);
  d->l2m_l3_msg_ptr = nullptr;
  d->l2m_l3_info_ptr = nullptr;
  d->l2m_reassembly_discard = false;
}

void l2m10_15ConcatenateMsg(const u8* pp_Info, u8 vp_Length, u8 vp_M) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (d->l2m_reassembly_discard) {
    // The rest of a message that grew too long: dropped up to its last segment.
    if (vp_M == 0) d->l2m_reassembly_discard = false;
    return;
  }
  if (d->l2m_l3_msg_ptr == nullptr) {
    d->l2m_l3_msg_ptr = static_cast<t_MsgHeader*>(RtkGetMemory(264));
    d->l2m_l3_info_ptr =
        reinterpret_cast<T_l3_message*>(reinterpret_cast<u8*>(d->l2m_l3_msg_ptr) + sizeof(t_MsgHeader));
    d->l2m_l3_info_ptr->sapi = d->l2m_sapi;
    d->l2m_l3_info_ptr->length = 0;
  }
  T_l3_message* info = d->l2m_l3_info_ptr;
  if (static_cast<u16>(info->length) + vp_Length > L2M_REASSEMBLY_MAX) {
    // A message reaching 252 octets: dropped, the link goes on.
    l2m_Report(0x0F0A0F03);
    l2m_ClearReassembly();
    d->l2m_reassembly_discard = vp_M != 0;
    return;
  }
  std::memcpy(info->msg + info->length, pp_Info, vp_Length);
  info->length = static_cast<u8>(info->length + vp_Length);
  if (vp_M != 0) return;
  v_l2m_DownlinkFsmMsgPtr = d->l2m_l3_msg_ptr;
  v_l2m_DownlinkFsmMsgPtr->v_Length = static_cast<u16>(info->length + 2);
  d->l2m_l3_msg_ptr = nullptr;
  d->l2m_l3_info_ptr = nullptr;
  l2m11_09PutMsgMbxP0(DL_DATA_IND);
}

// ---- N(R) and V(A) ---------------------------------------------------------------------------

bool l2m10_10VaLeNrLeVs(u8 vp_Nr) {
  const T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  const u8 va = d->l2m_va, vs = d->l2m_vs;
  return ((vp_Nr - va) & 7) <= ((vs - va) & 7);
}

// V(A) from a received N(R). The first acknowledgement after a resumption or reconnection
// only sets V(A) (that frame was never queued); when it carried HANDOVER COMPLETE or
// HANDOVER FAILURE on SAPI 0 the DSP control's handover marker becomes 40.
void l2m_SetVa(u8 vp_Nr) {
  T_l2m_based_data* d = v_l2m_BasedInstDataPtr;
  if (d->l2m_iframe_res_rec_just_sent && (vp_Nr & 7) != d->l2m_va) {
    d->l2m_iframe_res_rec_just_sent = false;
    d->l2m_va = vp_Nr & 7;
    if (l2m_Instance() == 0 && d->v_l2m_RetrIfPtr != nullptr) {
      const u8* r = d->v_l2m_RetrIfPtr;
      const u8 pd = r[3] & 0x0F, type = r[4] & 0x3F;
      if (pd == 6 && (type == 0x2C || type == 0x28)) v_dsp_hando_inprogress = 40;
    }
    return;
  }
  d->l2m_va = vp_Nr & 7;
  l2m10_17DeallocBuffer();
}

// ---- To the radio resource management ----------------------------------------------------------

u8* l2m_NewDownlink(u16 vp_BodyLength) {
  v_l2m_DownlinkFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(vp_BodyLength + 8)));
  v_l2m_DownlinkFsmMsgPtr->v_Length = vp_BodyLength;
  return reinterpret_cast<u8*>(v_l2m_DownlinkFsmMsgPtr) + sizeof(t_MsgHeader);
}

void l2m11_09PutMsgMbxP0(u16 vp_Op) {
  t_MsgHeader* m = v_l2m_DownlinkFsmMsgPtr;
  if (m == nullptr) return;
  v_l2m_DownlinkFsmMsgPtr = nullptr;
  m->v_Length = static_cast<u16>(m->v_Length + 8);
  m->s_Transmitter = Rtk_Identity(l2m_Instance(), L2M_PROCESS);
  m->s_Receiver = Rtk_Identity(0, L2M_RR_PROCESS);
  m->v_OperationType = vp_Op;
  if (Rtk05_10SendFilledMsgToProcess(m) != RTK_OK) l2m_Blocking(0x0F0B0901);
}

void l2m_SendSapiOnly(u16 vp_Op) {
  u8* b = l2m_NewDownlink(vp_Op == DL_SUSPEND_CNF ? 0 : 1);
  if (vp_Op != DL_SUSPEND_CNF) b[0] = v_l2m_BasedInstDataPtr->l2m_sapi;
  l2m11_09PutMsgMbxP0(vp_Op);
}

void l2m_SendMdlError(u8 vp_Cause) {
  u8* b = l2m_NewDownlink(2);
  b[0] = v_l2m_BasedInstDataPtr->l2m_sapi;
  b[1] = vp_Cause;
  l2m11_09PutMsgMbxP0(MDL_ERROR_IND);
}
