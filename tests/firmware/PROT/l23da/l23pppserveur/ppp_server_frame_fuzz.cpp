// Fuzz target: the PPP server driven by a sequence of events from the input: the PC's octets
// on the link (in every phase the sequence reaches), downlink N-PDUs with any room in front,
// timer expiries, the data call manager's answers (its PCO taken from the input) and the AT
// side's close. Nothing restarts the handset, nothing is written past a buffer, every piece
// announced to MIS is readable to its end, and once the link is closed every data-pool block
// is back.
#include <cstdint>
#include <vector>

#include "ppp_fuzz.h"

using namespace ppp_fuzz;

namespace {

constexpr t_OperationType k_Timers[] = {PPP_TIMER_LCP, PPP_TIMER_IPCP, PPP_TIMER_PAP, PPP_TIMER_CHAP, PPP_TIMER_OPEN};

void ActivationCnf(const u8* pp_Data, u8 vp_Len) {
  t_dcm_MapiStartTransactionCnf c{};
  c.v_ApplicationId = PROCESS_PPPS;
  c.v_StackMode = DCM_STACK_BEARER_ONLY;
  t_dcm_PdpInfo& i = c.u_TransactionInfo.s_PdpInfo;
  if (vp_Len > 0) {
    i.s_PdPAddressInfo.v_Length = static_cast<u8>(pp_Data[0] % 6);
    i.s_Pco.v_Length = pp_Data[0];  // any length the network gives, the walk stays within the field
    const u8 n = static_cast<u8>(vp_Len - 1 < SM_MAX_PCO ? vp_Len - 1 : SM_MAX_PCO);
    std::memcpy(i.s_Pco.a_PcoValue, pp_Data + 1, n);
  }
  i.v_NSapi = 5;
  SendRecord(MAPI_DCM_START_TRANSACTION_CNF, c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  Open(static_cast<u8>(data[0] % 3 + 1));
  std::size_t at = 1;
  while (at + 2 <= size) {
    const u8 kind = data[at] % 8;
    const u16 len = static_cast<u16>(data[at + 1] < size - at - 2 ? data[at + 1] : size - at - 2);
    const u8* d = data + at + 2;
    at += 2u + len;
    switch (kind) {
      case 0:
      case 1:
        Pc(d, len);
        break;
      case 2:
        Npdu(d, len, len > 0 ? static_cast<u16>(d[0] % 24) : 0);
        break;
      case 3:
        Timer(k_Timers[len % 5]);
        break;
      case 4:
        ActivationCnf(d, static_cast<u8>(len > 255 ? 255 : len));
        break;
      case 5: {
        t_dcm_MapiTransactionErr e{};
        e.v_CauseSelect = 25;
        SendRecord(len % 2 ? MAPI_DCM_START_TRANSACTION_ERR : MAPI_DCM_ASYNC_STOP_TRANSACTION_IND, e);
        break;
      }
      case 6: {
        t_dcm_MapiTransactionInfo s{};
        SendRecord(len % 2 ? MAPI_DCM_STOP_TRANSACTION_CNF : MAPI_DCM_START_COUNTER_IND, s);
        break;
      }
      default: {
        t_ppp_CloseReq c{};
        SendRecord(PPP_CLOSE_REQ, c);
        break;
      }
    }
  }
  Close();
  RequireBalanced();
  return 0;
}
