// Stand-in for the rlc uplink until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23rlcup.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_rlu_UplinkIdle)
void rlu00_00Init() { plh_CreateInstance(PROCESS_RLU); }

// Called by the RLC downlink: handed to the observer a test installed (l23rlcup_stub.h), else
// dropped; contention counts as resolved.
#include "l23rlcup_stub.h"

namespace {
t_rlu_StubPuanObserver p_rlu_StubPuan = nullptr;
}
void rlu_stub_SetPuanObserver(t_rlu_StubPuanObserver pp_Observer) { p_rlu_StubPuan = pp_Observer; }
void rlu26_00AnalysePacketUplinkAckNack(const u8* pp_Message, u32 vp_Frame, u16 vp_Length) {
  if (p_rlu_StubPuan != nullptr) p_rlu_StubPuan(pp_Message, vp_Frame, vp_Length);
}
u8 rlu26_08TlliContentionSolved(const u8*) { return 1; }
void rlu01_03AddPduForTestModeA() {}
