// Temperature exchange between L1S and the ADC handler, relayed by the task:
// L1S asks with MP_temp_meas_req; the task asks the ADC handler for the
// temperature input and posts its reading back to L1S on the temperature queue.
#include <cstring>
#include "basictypes.h"
#include "l1a.h"
#include "l1a_int.h"
#include "l1a_mp.h"

#include "ha2d.h"
#include "rtkgener.h"

namespace {
constexpr u16 L1A_ADC_REQUEST_ID = 1;
constexpr u8 L1A_PROCESS = 0;
// The confirmation's value field: after the channel word.
constexpr std::size_t CNF_VALUE_OFFSET = 4;
}  // namespace

void l1a1_46Ha2dReadReq() {
  auto* p = static_cast<u8*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + HA2D_READ_REQ_LENGTH)));
  if (p == nullptr) return;  // the kernel has reported the empty pools
  // Input 2 (temperature), request 1, requester L1A, in physical units, measured at once.
  t_ha2d_ReadReq s_Req{};
  s_Req.v_Channel = HA2D_CH_TEMPERATURE;
  s_Req.v_RequestId = L1A_ADC_REQUEST_ID;
  s_Req.v_Requester = L1A_PROCESS;
  s_Req.v_Conversion = 1;
  s_Req.v_Mode = 0;
  u8* b = p + sizeof(t_MsgHeader);
  std::memcpy(b, &s_Req.v_Channel, 4);
  std::memcpy(b + 4, &s_Req.v_RequestId, 2);
  b[6] = s_Req.v_Requester;
  b[7] = s_Req.v_Conversion;
  b[8] = s_Req.v_Mode;
  auto* h = reinterpret_cast<t_MsgHeader*>(p);
  h->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + HA2D_READ_REQ_LENGTH);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1A_PROCESS), Rtk_Identity(0, PROCESS_HA2D_NUMBER), MOBI_HA2D_READ_REQ, h);
}

void l1a1_47Ha2dReadCnf(const t_MsgHeader* pp_Confirm) {
  // Only the value is used; a confirmation too short to carry one is ignored.
  if (pp_Confirm == nullptr || pp_Confirm->v_Length < sizeof(t_MsgHeader) + CNF_VALUE_OFFSET + sizeof(s32)) return;
  s32 v_Value = 0;
  std::memcpy(&v_Value, reinterpret_cast<const u8*>(pp_Confirm) + sizeof(t_MsgHeader) + CNF_VALUE_OFFSET,
              sizeof v_Value);
  auto* r = static_cast<t_temp_meas_cnf*>(l1a2_17FifoAlloc(MP_temp_meas_cnf));
  if (r == nullptr) return;
  r->exec_time.tdma_frame = v_l1a_RefTime;
  r->temperature = v_Value;
  l1a2_16FifoSend(r);
}
