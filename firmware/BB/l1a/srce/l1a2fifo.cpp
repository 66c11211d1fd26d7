// The four single-slot request queues from L1A to L1S: the conversion table of
// the MP_* codes, the fixed message buffers, and their allocation and posting
// by the task.
#include <cstring>
#include "basictypes.h"
#include "l1a.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1s_pdch.h"
#include "l1t.h"

#include "dpw0sleep.h"
#include "hw.h"
#include "rtkgener.h"

namespace {
// Interrupt controller: current level (u8) and the level register of the TDMA
// frame interrupt (bits 10-8).
constexpr u32 INTC_LEVEL = 0xFFFF8117;
constexpr u32 INTC_FRAME_LEVEL = 0xFFFF8112;
constexpr u16 NO_SLEEP_ASKED = 0xFFFF;
// A code that is no L1A-to-L1S order (a table row without a request queue).
constexpr u32 L1A_ERR_FIFO_CODE = 0x1B021100;
constexpr u32 L1A_ERR_FIFO_QUEUE = 0x1B021000;
}  // namespace

u8 v_l1a_MessageId = 0;

void* l1a2_17FifoAlloc(t_OperationType vp_Code) {
  if (vp_Code < MP_FIRST || vp_Code > MP_LAST) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_FIFO_CODE);
    return nullptr;
  }
  const t_msg_convert& r = a_l1s_MsgConvert[vp_Code & 0x7F];
  if (r.queue >= L1_NB_QUEUES) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_FIFO_CODE);
    return nullptr;
  }
  u8 q = static_cast<u8>(r.queue);
  u8* p = s_l1s_Fifo[q].buf;
  // The buffer is written in place: start from a clean message.
  std::memset(p, 0, r.length);
  auto* h = reinterpret_cast<t_l1s_Header*>(p);
  h->s_FsmHeader.v_Length = r.length;
  h->s_FsmHeader.s_Transmitter = Rtk_Identity(0, 0);
  h->s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  h->s_FsmHeader.v_OperationType = vp_Code;
  h->v_queue_id = q;
  if (q == L1_QUEUE_MODE) {
    // The confirmation code follows the request code.
    v_l1a_WaitMsg = static_cast<t_OperationType>(vp_Code + 1);
    h->v_message_id = L1_MSG_ID_MODE_QUEUE;
  } else {
    h->v_message_id = v_l1a_MessageId;
    v_l1a_MessageId = v_l1a_MessageId >= L1_MSG_ID_MAX ? 0 : static_cast<u8>(v_l1a_MessageId + 1);
  }
  return p;
}

namespace {
void l1a2_SetLevel(u8 vp_Level) {
  t_RtkStatusWord v_Status = mc_rtk_save_disable_all_int();
  hw_write8(INTC_LEVEL, vp_Level);
  mc_rtk_restore_all_int(v_Status);
}
}  // namespace

void l1a2_16FifoSend(void* pp_Request) {
  auto* h = static_cast<t_l1s_Header*>(pp_Request);
  if (h == nullptr || h->v_queue_id >= L1_NB_QUEUES || s_l1s_Fifo[h->v_queue_id].buf != pp_Request) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_FIFO_QUEUE);
    return;
  }
  tra0_6TraceSysP2(&h->s_FsmHeader);
  // Hold the frame interrupt off while the doorbell rings.
  u8 v_Saved = hw_read8(INTC_LEVEL);
  u8 v_Frame = static_cast<u8>((hw_read16(INTC_FRAME_LEVEL) >> 8) & 7);
  if (v_Saved <= v_Frame) l1a2_SetLevel(static_cast<u8>(v_Frame + 1));
  ++s_l1s_Fifo[h->v_queue_id].count;
  // L1S must not sleep through the order.
  if (v_dpw_AskedSleepTime != NO_SLEEP_ASKED) dpw0_1SetSleepTime(0);
  l1a2_SetLevel(v_Saved);
  // The order as L1S got it, for trace playback (a key it carries is written as zeros).
  if (v_l1t_SetupTrace & L1T_CLASS_MSG_FIFO) l1t0_12PlayBackMessage(&h->s_FsmHeader);
}
