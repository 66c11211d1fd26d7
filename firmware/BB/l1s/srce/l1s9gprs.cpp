// Senders of the packet-idle reports and of the PBCCH block: each message
// comes from l1s59_0MsgInit (stamped with the current frame), its body is
// filled by the measurement treatments (the accumulators restart) and it goes
// to L1A under L1S's identity.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "rtkgener.h"

namespace {
constexpr std::size_t kDataWord = 7;  // first data word of a block-decode result
constexpr std::size_t kBlockWords = 12;

void Send(void* pp_Msg) {
  auto* h = static_cast<t_MsgHeader*>(pp_Msg);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), Rtk_Identity(0, 0), h->v_OperationType, h);
}
}  // namespace

void l1s9_23SendMpPackNC12MeasInd() {
  auto* m = static_cast<t_pack_nc12_meas_ind*>(l1s59_0MsgInit(MP_pack_nc12_meas_ind));
  if (m == nullptr) return;
  l1s18_0TreatPackNc12Measures(&m->nc_meas);
  Send(m);
}

void l1s9_24SendMpPackExtMeasInd() {
  auto* m = static_cast<t_pack_ext_meas_ind*>(l1s59_0MsgInit(MP_pack_ext_meas_ind));
  if (m == nullptr) return;
  l1s18_1TreatPackExtMeasures(&m->ext_meas);
  Send(m);
}

void l1s9_25SendMpPackMeasInd() {
  auto* m = static_cast<t_pack_meas_ind*>(l1s59_0MsgInit(MP_pack_meas_ind));
  if (m == nullptr) return;
  l1s18_2TreatPackMeasures(&m->packet_meas, &m->time_reference);
  Send(m);
}

void l1s9_30SendMpPackRxPbcchInd() {
  if (s_l1s_Gl.QueueType >= 10) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13090000);
    return;
  }
  const t_l1s_Gprs& gp = s_l1s_Gprs;
  u8 v_Group = gp.dsp_rate_group;
  u8 v_Index = 255;
  if (v_Group == 0 || v_Group == 1) {
    const u8 v_Count = v_Group == 0 ? gp.search_hr_cnt : gp.search_lr_cnt;
    // The schedule may read a high-rate block before its count has stepped
    // (the first block of a period): reported, and sent as message 0.
    if (v_Count == 0) l1s_Defense(DIN_NON_BLOCKING_ERROR, v_Group == 0 ? 0x13091E00 : 0x13091E01);
    v_Index = v_Count == 0 ? 0 : static_cast<u8>(v_Count - 1);
  } else {
    v_Group = 2;
  }
  auto* m = static_cast<t_pack_rx_PBCCH_ind*>(l1s59_0MsgInit(MP_pack_rx_PBCCH_ind));
  if (m == nullptr) return;
  // The DSP keeps the block's octets two to a word, the first in the high octet (as the CCCH
  // decode read gives them back in order).
  const u16* w = a_Dsp_JobResult[s_l1s_Gl.QueueType].words + kDataWord;
  u8 v_Block[kBlockWords * 2];
  for (std::size_t k = 0; k < kBlockWords; ++k) {
    v_Block[2 * k] = static_cast<u8>(w[k] >> 8);
    v_Block[2 * k + 1] = static_cast<u8>(w[k]);
  }
  std::memcpy(m->data, v_Block, sizeof v_Block);
  m->rate_group = v_Group;
  m->rate_group_index = v_Index;
  Send(m);
}
