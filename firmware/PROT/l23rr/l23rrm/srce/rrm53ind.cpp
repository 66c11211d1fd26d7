// RR's tests on LAPDm's indications in hand: which SAPI they concern, and the data-link
// errors that need a release or mean a contention failure.
#include "l23lapdm.h"
#include "rrhdl.h"

namespace {
// The SAPI octet (first body octet) of the indication in hand; false without one.
bool SapiOctet(u8* pp_Sapi) {
  if (p_rrm_InFsmMsgPtr == nullptr || rrm_BodyLength(p_rrm_InFsmMsgPtr) < 1) return false;
  *pp_Sapi = rrm_Body(p_rrm_InFsmMsgPtr)[0];
  return true;
}
bool ForSapi0() {
  u8 sapi = 0xFF;
  return SapiOctet(&sapi) && sapi == 0;
}
bool ForSapi3() {
  u8 sapi = 0;
  return SapiOctet(&sapi) && sapi != 0;
}
// The cause of the MDL_ERROR_IND in hand (0xFF without one).
u8 MdlCause() {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != MDL_ERROR_IND ||
      rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(T_mdl_error_ind)) {
    return 0xFF;
  }
  return reinterpret_cast<const T_mdl_error_ind*>(rrm_Body(p_rrm_InFsmMsgPtr))->cause;
}
}  // namespace

bool rrm53_13RelIndForSapi0() { return ForSapi0(); }
bool rrm53_09ErrorForSapi0() { return ForSapi0(); }
bool rrm53_14RelIndForSapi3() { return ForSapi3(); }
bool rrm53_11EstIndForSapi3() { return ForSapi3(); }

bool rrm53_08DataLinkRelNecessary() {
  const u8 cause = MdlCause();
  return cause == 1 || cause == 5 || cause == 7;
}

bool rrm53_17ContentionError() { return MdlCause() == 16; }

bool rrm53_10EstCnfForSapi0() {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != DL_ESTABLISH_CNF ||
      !ForSapi0()) {
    return false;
  }
  v_rrm_LastChannelTypeConnected = s_rrm_Assign.chan_desc.channel_type;
  v_rrm_LastChannelModeConnected = s_rrm_Assign.channel_mode;
  return true;
}
