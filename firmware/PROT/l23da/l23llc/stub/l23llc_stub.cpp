// Stand-in for the logical link control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral
// (a frame the RLC uplink sent may be released at once; a PDU of the RLC downlink
// is released).
#include "l23llc.h"

#include "dmm.h"
#include "l23llc_stub.h"
#include "llcif.h"
#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_ll_TLLIUnassigned)
void ll00_01InitProcess() { plh_CreateInstance(PROCESS_LL); }
PLH_STATE(s_llm_TLLIUnassigned)
void llm00_01InitProcess() { plh_CreateInstance(PROCESS_LLM); }

namespace {
bool v_llc_StubRelease = true;
t_llc_StubFrameCnf p_llc_StubObserver = nullptr;
t_llm_StubPduObserver p_llm_StubPdu = nullptr;

void Take(u8 vp_Ack, u32 vp_Tlli, u8* pp_Pdu, u16 vp_Length, u8 vp_Offset) {
  if (p_llm_StubPdu != nullptr) p_llm_StubPdu(vp_Ack, vp_Tlli, pp_Pdu, vp_Length, vp_Offset);
  if (pp_Pdu != nullptr) dmm0_5ReleaseMemory(pp_Pdu);
}
}  // namespace

void llc_stub_SetDataCnfAnswer(bool vp_Release) { v_llc_StubRelease = vp_Release; }
void llc_stub_SetFrameCnfObserver(t_llc_StubFrameCnf pp_Observer) { p_llc_StubObserver = pp_Observer; }
void llm_stub_SetPduObserver(t_llm_StubPduObserver pp_Observer) { p_llm_StubPdu = pp_Observer; }

bool llm01_03DataCnf(u8* pp_Frame) {
  if (p_llc_StubObserver != nullptr) p_llc_StubObserver(pp_Frame, true);
  return v_llc_StubRelease;
}
void llm01_27FlushBufferCnf(u8* pp_Frame) {
  if (p_llc_StubObserver != nullptr) p_llc_StubObserver(pp_Frame, false);
}
void llm01_01DataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  Take(1, vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}
void llm01_02UnitDataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  Take(0, vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}
