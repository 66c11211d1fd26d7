// The gprs_fullstack program's stand-ins of LLC and the GPRS context supervisor (fullstack_standins.h):
// their processes and LLC management's entry functions for the RLC. The supervisor's NSAPI pool
// is the stub's own (spvgprsi_nsapi.cpp), compiled into this program.
#include "fullstack_standins.h"

#include "dmm.h"
#include "l23llc.h"
#include "llcif.h"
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
  gprs_fullstack::Take(Running(), pp_Obj);
  return next;
}

// A PDU of the RLC downlink: its octets to the program, the pool buffer released here.
void Pdu(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  if (pp_Pdu == nullptr) return;
  gprs_fullstack::Received(vp_Tlli, pp_Pdu + vp_PduOffset, vp_PduLength);
  dmm0_5ReleaseMemory(pp_Pdu);
}

}  // namespace

// ---- Processes ---------------------------------------------------------------------------------
extern const t_OperationDescriptor s_ll_TLLIUnassigned[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void ll00_01InitProcess() { plh_CreateInstance(PROCESS_LL); }
// SNDCP sets a SAPI's QoS for the frames LLC builds itself: the stand-in builds none.
void ll01_24SetQualityOfService(u8, u8, u8) {}
extern const t_OperationDescriptor s_llm_TLLIUnassigned[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void llm00_01InitProcess() {
  plh_CreateInstance(PROCESS_LLM);
  gprs_fullstack::Start();
}
extern const t_OperationDescriptor a_spg_Init[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void spg0_01InitInstance() { plh_CreateInstance(PROCESS_SPG); }

// ---- LLC management's entries for the RLC (llcif.h) -----------------------------------------------
// Every frame is a UI frame kept nowhere else: the RLC uplink releases it once sent.
bool llm01_03DataCnf(u8* /*pp_Frame*/) { return true; }
void llm01_27FlushBufferCnf(u8* /*pp_Frame*/) {}
void llm01_01DataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  Pdu(vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}
void llm01_02UnitDataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset) {
  Pdu(vp_Tlli, pp_Pdu, vp_PduLength, vp_PduOffset);
}
