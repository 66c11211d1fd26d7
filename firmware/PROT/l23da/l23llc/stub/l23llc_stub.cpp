// Stand-in for the logical link control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral
// (a frame the RLC uplink sent may be released at once).
#include "l23llc.h"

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
}  // namespace

void llc_stub_SetDataCnfAnswer(bool vp_Release) { v_llc_StubRelease = vp_Release; }
void llc_stub_SetFrameCnfObserver(t_llc_StubFrameCnf pp_Observer) { p_llc_StubObserver = pp_Observer; }

bool llm01_03DataCnf(u8* pp_Frame) {
  if (p_llc_StubObserver != nullptr) p_llc_StubObserver(pp_Frame, true);
  return v_llc_StubRelease;
}
void llm01_27FlushBufferCnf(u8* pp_Frame) {
  if (p_llc_StubObserver != nullptr) p_llc_StubObserver(pp_Frame, false);
}
