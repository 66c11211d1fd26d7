// The modules above the data service manager that it calls: the radio link protocol and the
// fax adaptor, each registered at its start, and the router's send, which the router installs
// for the drivers (appisend.h). Until a module has registered, its entries do nothing (the call
// finds no protocol to step, no adaptor takes a channel change, no message goes out): the DSM
// names none of them.
#include "appisend.h"
#include "dsmpriv.h"
#include "rtkconf.h"

namespace {
const t_dsm_RlpEntries* p_dsm_Rlp = nullptr;
const t_dsm_FaxEntries* p_dsm_Fax = nullptr;
}  // namespace

void dsm7_01RegisterRlp(const t_dsm_RlpEntries* pp_Entries) { p_dsm_Rlp = pp_Entries; }
void dsm7_02RegisterFax(const t_dsm_FaxEntries* pp_Entries) { p_dsm_Fax = pp_Entries; }

void dsm7_10RlpXidParameters(const t_dsm_XidParameters* pp_Xid) {
  if (p_dsm_Rlp != nullptr) p_dsm_Rlp->p_XidParameters(pp_Xid);
}
void dsm7_11RlpReadyInd() {
  if (p_dsm_Rlp != nullptr) p_dsm_Rlp->p_ReadyInd();
}
void dsm7_12RlpDownlinkData() {
  if (p_dsm_Rlp != nullptr) p_dsm_Rlp->p_DownlinkData();
}
void dsm7_13RelayUp() {
  if (p_dsm_Rlp != nullptr) p_dsm_Rlp->p_RelayUp();
}
void dsm7_14RlpPauseReq() {
  if (p_dsm_Rlp != nullptr) p_dsm_Rlp->p_PauseReq();
}
void dsm7_15RlpResumeReq() {
  if (p_dsm_Rlp != nullptr) p_dsm_Rlp->p_ResumeReq();
}

void dsm7_20FaxUp() {
  if (p_dsm_Fax != nullptr) p_dsm_Fax->p_Up();
}
void dsm7_21FaxDn() {
  if (p_dsm_Fax != nullptr) p_dsm_Fax->p_Dn();
}
bool dsm7_22FaxModify(u8 vp_ChannelMode) { return p_dsm_Fax != nullptr && p_dsm_Fax->p_Modify(vp_ChannelMode); }

u8 dsm7_30SendAppi(u8 vp_ProcessRx, t_OperationType vp_OpType, const void* pp_Body, u16 vp_Len) {
  return aps_SendAppiBody(PROCESS_DSM, vp_ProcessRx, 0, vp_OpType, pp_Body, vp_Len);
}
