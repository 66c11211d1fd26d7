// Fuzz target: the network's protocol configuration options in the activation's confirmation.
// A PC has negotiated LCP, logged in with PAP and sent its first IPCP request; the input is
// the PDP address length and the PCO the data call manager hands back. The walk stays within
// the PCO, the IPCP packets found are read within their containers, the link then either comes
// up (the PC's next request answered) or terminates, and nothing restarts.
#include <cstdint>
#include <vector>

#include "ppp_fuzz.h"

using namespace ppp_fuzz;

namespace {

std::vector<u8> Frame(u16 vp_Proto, const std::vector<u8>& pp_Packet) {
  std::vector<u8> raw = {0xFF, 0x03, static_cast<u8>(vp_Proto >> 8), static_cast<u8>(vp_Proto)};
  raw.insert(raw.end(), pp_Packet.begin(), pp_Packet.end());
  const u16 f = static_cast<u16>(~ppp14_04MacroComputeFCS16(PPP_INIT_FCS, raw.data(), raw.size()));
  raw.push_back(static_cast<u8>(f));
  raw.push_back(static_cast<u8>(f >> 8));
  std::vector<u8> out = {0x7E};
  for (u8 c : raw) {
    if (c < 0x20 || c == 0x7D || c == 0x7E) {
      out.push_back(0x7D);
      out.push_back(static_cast<u8>(c ^ 0x20));
    } else {
      out.push_back(c);
    }
  }
  out.push_back(0x7E);
  return out;
}
void PcFrame(u16 vp_Proto, const std::vector<u8>& pp_Packet) {
  const std::vector<u8> f = Frame(vp_Proto, pp_Packet);
  Pc(f.data(), static_cast<u16>(f.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1 + SM_MAX_PCO) return 0;
  Open(TYPE_IP);
  PcFrame(PPP_LCP, {1, 1, 0, 10, 2, 6, 0, 0, 0, 0});
  PcFrame(PPP_LCP, {2, lcp_fsm.reqid, 0, 14, 2, 6, 0x00, 0x0A, 0x00, 0x00, 3, 4, 0xC0, 0x23});
  Require(g_state == s_ppp_Authenticate);
  PcFrame(PPP_PAP, {1, 7, 0, 8, 1, 'x', 1, 'y'});
  const std::vector<u8> ipcp = {1, 1, 0, 22, 3, 6, 0, 0, 0, 0, 129, 6, 0, 0, 0, 0, 131, 6, 0, 0, 0, 0};
  PcFrame(PPP_IPCP, ipcp);
  Require(g_state == s_ppp_PdpActivation);
  t_dcm_MapiStartTransactionCnf c{};
  c.v_ApplicationId = PROCESS_PPPS;
  c.v_StackMode = DCM_STACK_BEARER_ONLY;
  t_dcm_PdpInfo& i = c.u_TransactionInfo.s_PdpInfo;
  i.s_PdPAddressInfo.v_Length = static_cast<u8>(data[0] & 7);
  i.s_PdPAddressInfo.a_AddressInfo[0] = 10;
  i.s_PdPAddressInfo.a_AddressInfo[3] = 7;
  i.s_Pco.v_Length = static_cast<u8>(data[0] >> 3 == 0x1F ? 255 : size - 1);
  std::memcpy(i.s_Pco.a_PcoValue, data + 1, size - 1);
  i.v_NSapi = 5;
  SendRecord(MAPI_DCM_START_TRANSACTION_CNF, c);
  if (g_state == s_ppp_Network) {
    std::vector<u8> again = ipcp;
    again[1] = 2;
    PcFrame(PPP_IPCP, again);
    Require(ipcp_fsm.state == PPP_REQSENT || ipcp_fsm.state == PPP_ACKSENT);
  }
  Close();
  RequireBalanced();
  return 0;
}
