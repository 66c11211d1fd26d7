// Stand-in for the logical link control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23llc.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_ll_TLLIUnassigned)
void ll00_01InitProcess() { plh_CreateInstance(PROCESS_LL); }
PLH_STATE(s_llm_TLLIUnassigned)
void llm00_01InitProcess() { plh_CreateInstance(PROCESS_LLM); }

// The RLC downlink's PDUs: shown to the observer a test installed (l23llc_stub.h), then released.
#include "dmm.h"
#include "l23llc_stub.h"

namespace {
t_llm_StubPduObserver p_llm_StubPdu = nullptr;
void Take(u8 vp_Ack, u32 vp_Tlli, u8* pp_Pdu, u16 vp_Length, u8 vp_Offset) {
  if (p_llm_StubPdu != nullptr) p_llm_StubPdu(vp_Ack, vp_Tlli, pp_Pdu, vp_Length, vp_Offset);
  if (pp_Pdu != nullptr) dmm0_5ReleaseMemory(pp_Pdu);
}
}  // namespace
void llm_stub_SetPduObserver(t_llm_StubPduObserver pp_Observer) { p_llm_StubPdu = pp_Observer; }
void llm01_01DataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  Take(1, vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}
void llm01_02UnitDataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  Take(0, vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}
