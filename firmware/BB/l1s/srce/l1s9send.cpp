// Senders of L1S: confirmations, indications and errors to L1A (process 0),
// sent from interrupt level under the identity of L1S (0x55). Each takes its
// message from l1s59_0MsgInit, which stamps it with the current frame.
#include <cstring>
#include "basictypes.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s_int.h"

#include "dsp.h"
#include "rtkgener.h"

namespace {
// Word positions in the DSP's result records (the DSP's order of words; the
// first byte of a byte pair is the high byte of its word).
[[maybe_unused]] constexpr std::size_t NB_BFI_WORD = 6;  // normal-burst block decoding: CS_info | Bfi
constexpr std::size_t NB_DATA_WORD = 7;                  // its 24 data bytes (12 words)
constexpr std::size_t SCH_TOI_WORD = 2;                  // synchronisation burst: time offset
constexpr std::size_t SCH_BSIC_WORD = 9;                 // Bsic | spare
constexpr std::size_t SCH_T1_WORD = 11;
constexpr std::size_t SCH_T2_T3P_WORD = 12;
constexpr std::size_t SCHIM_TOI_WORD = 1;  // the same read during idle frames
constexpr std::size_t SCHIM_BSIC_WORD = 5;
constexpr std::size_t SCHIM_T1_WORD = 6;
constexpr std::size_t SCHIM_T2_T3P_WORD = 7;
constexpr std::size_t BLOCK_WORDS = 12;
constexpr u8 PACK_ERR_NO_ORDER = 32;              // a GPRS error that answers no neighbour order
constexpr u32 L1S_ERR_RESULT_QUEUE = 0x13090000;  // the result queue being handled is out of range

void l1s9_Send(void* pp_Msg) {
  auto* h = static_cast<t_MsgHeader*>(pp_Msg);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), Rtk_Identity(0, 0), h->v_OperationType, h);
}

// Marks a message as the answer to a queued order (its queue and identity).
void l1s9_AnswerTo(t_l1s_Header& h, const t_l1s_NcellOrder* pp_Order) {
  if (pp_Order == nullptr) return;
  h.v_queue_id = pp_Order->s_MsgHeader.v_queue_id;
  h.v_message_id = pp_Order->s_MsgHeader.v_message_id;
}

// The result record being handled, or null (reported) when its queue is out of range.
const u16* l1s9_Result() {
  if (s_l1s_Gl.QueueType >= 10) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_RESULT_QUEUE);
    return nullptr;
  }
  return a_Dsp_JobResult[s_l1s_Gl.QueueType].words;
}

// A block indication carrying the 24 data bytes of the current result.
void l1s9_SendBlock(t_OperationType vp_Code, const t_l1s_NcellOrder* pp_Order) {
  const u16* w = l1s9_Result();
  if (w == nullptr) return;
  auto* m = static_cast<t_rx_BCCH_ind*>(l1s59_0MsgInit(vp_Code));
  if (m == nullptr) return;
  l1s9_AnswerTo(m->s_MsgHeader, pp_Order);
  std::memcpy(m->data, w + NB_DATA_WORD, BLOCK_WORDS * sizeof(u16));
  l1s9_Send(m);
}

// A neighbour's gain found by a search is kept for its carrier.
void l1s9_StorePendingGain() {
  if (s_l1s_Gl.neigh_power == L1_AGC_NONE) return;
  if (s_l1s_Gl.ncell_msg != nullptr) l1s6_12PutAgc(s_l1s_Gl.ncell_msg->fchreq.agc_arfcn.arfcn, s_l1s_Gl.neigh_power);
  s_l1s_Gl.neigh_power = L1_AGC_NONE;
}

// SCH confirmation from the given word positions of the result.
void l1s9_SendSch(std::size_t vp_Toi, std::size_t vp_Bsic, std::size_t vp_T1, std::size_t vp_T2T3p) {
  const u16* w = l1s9_Result();
  if (w == nullptr) return;
  auto* m = static_cast<t_SCH_cnf*>(l1s59_0MsgInit(MP_rx_SCH_cnf));
  if (m == nullptr) return;
  l1s9_AnswerTo(m->s_MsgHeader, s_l1s_Gl.ncell_msg);
  // The cell's timing: the search's frame and quarter bit moved by the burst's
  // time offset, the quarter bit kept within the frame.
  s32 v_Qb = static_cast<s32>(s_l1s_Gl.neigh_qb) + static_cast<s16>(w[vp_Toi]);
  s32 v_Fn = s_l1s_Gl.neigh_fn;
  if (v_Qb < 0) {
    v_Qb += L1_QB_PER_FRAME;
    v_Fn -= 1;
  } else if (v_Qb >= L1_QB_PER_FRAME) {
    v_Qb -= L1_QB_PER_FRAME;
    v_Fn += 1;
  }
  m->exec_time.tdma_frame = static_cast<u16>((v_Fn % L1_FN_MOD + L1_FN_MOD) % L1_FN_MOD);
  m->exec_time.qb = static_cast<u16>(v_Qb);
  m->data.t1 = w[vp_T1];
  m->data.t2 = static_cast<u8>(w[vp_T2T3p] >> 8);
  m->data.t3p = static_cast<u8>(w[vp_T2T3p] & 0xFF);
  m->data.bsic = static_cast<u8>(w[vp_Bsic] >> 8);
  m->power = L1_AGC_NONE;
  l1s9_Send(m);
}

void l1s9_SendStamped(t_OperationType vp_Code) {
  void* m = l1s59_0MsgInit(vp_Code);
  if (m != nullptr) l1s9_Send(m);
}
}  // namespace

void l1s9_1SendCnfMsg(t_OperationType vp_Code) { l1s9_SendStamped(vp_Code); }

void l1s9_2SendMpModeChgCnf(t_OperationType vp_Code) {
  if (vp_Code == MP_mode_idle_cnf || vp_Code == MP_pack_mode_idle_51_cnf || vp_Code == MP_pack_mode_idle_52_cnf) {
    auto* m = static_cast<t_default*>(l1s59_0MsgInit(vp_Code));
    if (m == nullptr) return;
    m->exec_time.tdma_frame = s_l1s_Gl.neigh_fn;  // the frame of the cell just entered
    l1s9_Send(m);
    return;
  }
  if (vp_Code == MP_mode_SDCCH_cnf || vp_Code == MP_mode_TCH_cnf) {
    auto* m = static_cast<t_mode_SDCCH_cnf*>(l1s59_0MsgInit(vp_Code));
    if (m == nullptr) return;
    // The new channel starts in this frame. The previous channel's C value,
    // RXQUAL and signal variance come from the control loops; until they
    // report valid measurements the three values are "none".
    m->c_value = L1_RXLEV_NONE;
    m->rxqual = L1_NONE_U8;
    m->sign_var = L1_NONE_U8;
    l1s9_Send(m);
    return;
  }
  l1s9_SendStamped(vp_Code);
}

void l1s9_3SendMpRxSchCnf() { l1s9_SendSch(SCH_TOI_WORD, SCH_BSIC_WORD, SCH_T1_WORD, SCH_T2_T3P_WORD); }

void l1s9_19SendMpRxSchImCnf() {
  l1s9_StorePendingGain();
  l1s9_SendSch(SCHIM_TOI_WORD, SCHIM_BSIC_WORD, SCHIM_T1_WORD, SCHIM_T2_T3P_WORD);
}

void l1s9_4SendMpRxFchCnf() {
  auto* m = static_cast<t_FCH_cnf*>(l1s59_0MsgInit(MP_rx_FCH_cnf));
  if (m == nullptr) return;
  l1s9_AnswerTo(m->s_MsgHeader, s_l1s_Gl.ncell_msg);
  m->exec_time.tdma_frame = static_cast<u16>(s_l1s_Gl.neigh_fn % L1_FN_MOD);
  m->exec_time.qb = s_l1s_Gl.neigh_qb;
  m->power = s_l1s_Gl.neigh_power;
  l1s9_StorePendingGain();
  l1s9_Send(m);
}

void l1s9_5SendMpFreqEstCnf() {
  auto* m = static_cast<t_freq_cnf*>(l1s59_0MsgInit(MP_freq_est_cnf));
  if (m == nullptr) return;
  l1s9_AnswerTo(m->s_MsgHeader, s_l1s_Gl.ncell_msg);
  m->power = s_l1s_Gl.neigh_power;
  s_l1s_Gl.neigh_power = L1_AGC_NONE;
  l1s9_Send(m);
}

void l1s9_7SendMpRxBcchInd() { l1s9_SendBlock(MP_rx_BCCH_ind, nullptr); }
void l1s9_8SendMpRxBcchCnf() { l1s9_SendBlock(MP_rx_BCCH_cnf, s_l1s_Gl.ncell_msg); }
void l1s9_9SendMpRxPagchInd() { l1s9_SendBlock(MP_rx_PAGCH_ind, nullptr); }

// A cell-broadcast block: its 24 octets, the result's bad-frame flag and the
// slot of the schedule just read. A block that was not read at all is sent
// with the flag set by the caller in the result record.
void l1s9_14SendMpRxCbchInd() {
  if (l1s9_Result() == nullptr) return;
  const t_dsp_Rx_NB_Decode& r = a_Dsp_JobResult[s_l1s_Gl.QueueType].rxnbdecode;
  auto* m = static_cast<t_CBCH_ind*>(l1s59_0MsgInit(MP_rx_CBCH_ind));
  if (m == nullptr) return;
  static_assert(sizeof m->data == sizeof r.Data, "a block of 24 octets");
  std::memcpy(m->data, r.Data, sizeof m->data);
  m->bfi = r.Bfi != 0 ? 1 : 0;
  m->slot = s_l1s_Lo.idle.cbch_last_slot;
  l1s9_Send(m);
}
void l1s9_32SendMpPackRxBcchCnf() { l1s9_SendBlock(MP_pack_rx_BCCH_cnf, s_l1s_Gl.high_prio_ncell_msg); }

// The idle measurement report: the serving level and the BA list's levels of
// the period, averaged by the idle measurement treatment (which restarts them).
void l1s9_11SendMpMeasInd() {
  const u8 v_Mode = s_l1s_Gl.mode;
  if (v_Mode != L1S_MODE_IDLE && v_Mode != L1S_MODE_IDLE_ALL_CCCH && v_Mode != L1S_MODE_ACCESS) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_MEAS_MODE);
    return;
  }
  auto* m = static_cast<t_meas_ind*>(l1s59_0MsgInit(MP_meas_ind));
  if (m == nullptr) return;
  l1s5_1TreatIdleMeasures(&m->meas);
  l1s9_Send(m);
}

void l1s9_10SendMpRxDcchInd(const u8* pp_Frame) {
  auto* m = static_cast<t_DCCH_ind*>(l1s59_0MsgInit(MP_rx_DCCH_ind));
  if (m == nullptr) return;
  if (pp_Frame != nullptr) std::memcpy(m->data, pp_Frame, sizeof m->data);
  l1s9_Send(m);
}

void l1s9_13SendMpPagingModeInd(u16 vp_Mode) {
  auto* m = static_cast<t_paging_mode_ind*>(l1s59_0MsgInit(MP_paging_mode_ind));
  if (m == nullptr) return;
  m->mode = vp_Mode;
  l1s9_Send(m);
}

void l1s9_15SendErrorInd(u16 vp_Error) {
  auto* m = static_cast<t_error_ind*>(l1s59_0MsgInit(MP_error_ind));
  if (m == nullptr) return;
  l1s9_AnswerTo(m->s_MsgHeader, s_l1s_Gl.ncell_msg);
  m->error = vp_Error;
  l1s9_Send(m);
}

void l1s9_26SendMpPackErrorInd(u8 vp_Error) {
  auto* m = static_cast<t_pack_error_ind*>(l1s59_0MsgInit(MP_pack_error_ind));
  if (m == nullptr) return;
  if (vp_Error != PACK_ERR_NO_ORDER) l1s9_AnswerTo(m->s_MsgHeader, s_l1s_Gl.high_prio_ncell_msg);
  m->gprs_error_code = vp_Error;
  l1s9_Send(m);
}

void l1s9_22SendMpModeCcchCnf() { l1s9_SendStamped(MP_mode_CCCH_cnf); }
void l1s9_27SendMpPackModeCcchCnf() { l1s9_SendStamped(MP_pack_mode_CCCH_cnf); }
void l1s9_28SendMpPackModePccchCnf() { l1s9_SendStamped(MP_pack_mode_PCCCH_cnf); }
void l1s9_36SendMpPackModeCtrlAckCnf() { l1s9_SendStamped(MP_pack_mode_ctrl_ack_cnf); }
void l1s9_47SendMpTempMeasReq() { l1s9_SendStamped(MP_temp_meas_req); }

void l1s9_29SendMpPackAloha52Ind(u16 vp_Reference, u16 vp_Age, u8 vp_Type) {
  // A 20-byte block taken directly (not through the conversion table's length).
  auto* m = static_cast<t_pack_aloha_52_ind*>(RtkGetMemory(sizeof(t_pack_aloha_52_ind)));
  if (m == nullptr) return;
  std::memset(m, 0, sizeof *m);
  m->s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_aloha_52_ind);
  m->s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_aloha_52_ind;
  m->s_MsgHeader.v_message_id = L1_MSG_ID_MODE_QUEUE;
  // The frame of the burst, vp_Age frames ago.
  m->exec_time.tdma_frame =
      static_cast<u16>((s_l1s_Gl.fn_mod42432 % L1_FN_MOD + L1_FN_MOD - vp_Age % L1_FN_MOD) % L1_FN_MOD);
  if (vp_Type == 1) {
    // 11-bit access burst: the DSP's order of the reference's bits is turned
    // into the air order (bits 10-8 to 2-0, bits 7-0 to 10-3).
    m->random_reference = static_cast<u16>(((vp_Reference >> 8) & 0x0007) + ((vp_Reference << 3) & 0x07F8));
  } else {
    m->random_reference = vp_Reference;
  }
  l1s9_Send(m);
}

void l1s9_31SendMpPackRxAgcCnf(s16 vp_Value) {
  auto* m = static_cast<t_pack_rx_AGC_cnf*>(l1s59_0MsgInit(MP_pack_rx_AGC_cnf));
  if (m == nullptr) return;
  l1s9_AnswerTo(m->s_MsgHeader, s_l1s_Gl.ncell_msg);
  m->exec_time.qb = 0;
  m->value = vp_Value;
  l1s9_StorePendingGain();
  l1s9_Send(m);
}

void l1s9_33SendModeTransferCnf(u16 vp_Value) {
  auto* m = static_cast<t_pack_mode_transfer_cnf*>(l1s59_0MsgInit(MP_pack_mode_transfer_cnf));
  if (m == nullptr) return;
  m->value = vp_Value;
  l1s9_Send(m);
}

namespace {
void l1s9_SendAloha51(t_OperationType vp_Code, u8 vp_Reference) {
  auto* m = static_cast<t_aloha_51_ind*>(l1s59_0MsgInit(vp_Code));
  if (m == nullptr) return;
  m->fn = static_cast<u32>(s_l1s_Gl.fn);
  m->random_reference = vp_Reference;
  l1s9_Send(m);
}
}  // namespace

void l1s9_37SendMpPackUlSingleBlockNotSent() {
  auto* m = static_cast<t_default*>(l1s59_0MsgInit(MP_pack_mode_ul_single_block_cnf));
  if (m == nullptr) return;
  m->exec_time.qb = MP_SINGLE_BLOCK_NOT_SENT;
  l1s9_Send(m);
}

void l1s9_34SendMpPackAloha51Ind(u8 vp_Reference) { l1s9_SendAloha51(MP_pack_aloha_51_ind, vp_Reference); }
void l1s9_35SendMpAloha51Ind(u8 vp_Reference) { l1s9_SendAloha51(MP_aloha_51_ind, vp_Reference); }
