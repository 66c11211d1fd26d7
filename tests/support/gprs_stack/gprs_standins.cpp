// The gprs_stack program's stand-ins of the MAC, the RLC, LLC and the GPRS context supervisor
// (gprs_standins.h): their processes. The MAC's direct hand-over functions and the supervisor's
// NSAPI pool are the stubs' own (l23mac_handover.cpp, spvgprsi_nsapi.cpp), compiled into this
// program: their RAA_* messages reach the MAC process here, which gives them to the stand-in
// MAC of gprs_radio.h.
#include "gprs_standins.h"

#include "l23llc.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "plh.h"
#include "rtkconf.h"
#include "spvgprsi.h"

namespace {

u8 Running() {
  t_ProcessIdentityFields id;
  Rtk05_12GetCurrentProcessIdentity(&id);
  return id.v_ProcessName;
}

// The placeholder's record (and the handset program's own stand-ins, which see every object a
// placeholder takes) first, then the data path: the order the objects always took.
t_RtkState Take(t_RtkObject* pp_Obj) {
  const t_RtkState next = plh_Consume(pp_Obj);
  gprs_stack::Take(Running(), pp_Obj);
  return next;
}

}  // namespace

// ---- Processes ---------------------------------------------------------------------------------
extern const t_OperationDescriptor s_mac_WaitingInfos[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void mac00_00Init() { plh_CreateInstance(PROCESS_MAC); }
extern const t_OperationDescriptor s_rlu_UplinkIdle[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void rlu00_00Init() { plh_CreateInstance(PROCESS_RLU); }
extern const t_OperationDescriptor s_rld_Idle[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void rld1_24InitRLCDown() { plh_CreateInstance(PROCESS_RLD); }
extern const t_OperationDescriptor s_ll_TLLIUnassigned[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void ll00_01InitProcess() { plh_CreateInstance(PROCESS_LL); }
// SNDCP sets a SAPI's QoS for the frames LLC builds itself: the stand-in builds none.
void ll01_24SetQualityOfService(u8, u8, u8) {}
extern const t_OperationDescriptor s_llm_TLLIUnassigned[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void llm00_01InitProcess() {
  plh_CreateInstance(PROCESS_LLM);
  gprs_stack::Start();
}
extern const t_OperationDescriptor a_spg_Init[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void spg0_01InitInstance() { plh_CreateInstance(PROCESS_SPG); }
