// GMM's identities in RR: the routing area, TLLI and P-TMSI of RR_NEW_GPRS_PARAM_REQ, with the
// values they replace kept as the old TLLI and old P-TMSI (a downlink assignment or a packet
// paging may still name them until the network has taken the new ones), and the RLC's word that
// the old TLLI is no longer used.
#include <cstring>

#include "l23rlcdw.h"
#include "rr30gprs.h"
#include "rrm.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"

namespace {
// A new value of one identity: the current one (flag and value) becomes the old one when the
// new one differs from it. Returns true when the identity changed.
bool TakeIdentity(u8 vp_NewFlag, const u8* pp_New, u8* pp_Flag, u8* pp_Value, u8* pp_OldFlag, u8* pp_Old) {
  const u8 flag = vp_NewFlag != 0 ? 1 : 0;
  const bool changed = flag != *pp_Flag || (flag != 0 && std::memcmp(pp_New, pp_Value, 4) != 0);
  if (!changed) return false;
  *pp_OldFlag = *pp_Flag;
  std::memcpy(pp_Old, pp_Value, 4);
  *pp_Flag = flag;
  if (flag != 0) {
    std::memcpy(pp_Value, pp_New, 4);
  } else {
    std::memset(pp_Value, 0xFF, 4);
  }
  return true;
}
}  // namespace

t_RtkState rr01_18All_RR_NEW_GPRS_PARAM_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  // A request shorter than its record is not taken: nothing of it is trusted.
  if (in == nullptr || rrm_BodyLength(in) < sizeof(T_rr_new_gprs_param_req)) return nullptr;
  T_rr_new_gprs_param_req req;
  std::memcpy(&req, rrm_Body(const_cast<T_FsmMsg*>(in)), sizeof req);
  T_rrm_TmsiData& t = s_rrm_TmsiData;
  s_rrm_StoredRai = req.stored_rai;
  const bool tlli_changed = TakeIdentity(req.tlli_flag, req.tlli, &t.tlli_flag, t.tlli, &t.old_tlli_flag, t.old_tlli);
  TakeIdentity(req.ptmsi_flag, req.ptmsi, &t.ptmsi_flag, t.ptmsi, &t.old_ptmsi_flag, t.old_ptmsi);
  std::memcpy(a_rrm_Tlli, t.tlli, 4);
  // This handset supports GPRS: the RLC filters follow unless RR serves circuit mode only.
  if (v_rrm_MsMode != 1) {
    if (tlli_changed) rrm72_01CreUpUpdateConfigReq();
    rrm72_02CreDwUpdateConfigReq();
  }
  return nullptr;
}

// The network has taken the new identities: the old TLLI and old P-TMSI no longer match.
t_RtkState rr32_12I52_RLM_DW_OLD_TLLI_INVALID_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  s_rrm_TmsiData.old_tlli_flag = 0;
  s_rrm_TmsiData.old_ptmsi_flag = 0;
  return nullptr;
}

t_RtkState rr30_17Ptr_RLM_DW_OLD_TLLI_INVALID_IND(t_RtkObject* pp_Obj) {
  return rr32_12I52_RLM_DW_OLD_TLLI_INVALID_IND(pp_Obj);
}
