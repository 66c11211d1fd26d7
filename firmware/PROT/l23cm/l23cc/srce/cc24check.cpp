// Check of a received call-control message: the layer-3 decoder with the
// content checks of call control, and the answer GSM 04.08 8.5 asks for when
// a mandatory IE is missing or wrong.
#include "l23cc.h"

namespace {
constexpr u8 MSG_SETUP = 0x05, MSG_DISCONNECT = 0x25, MSG_RELEASE = 0x2D, MSG_RELEASE_COMPLETE = 0x2A,
             MSG_HOLD_REJECT = 0x1A, MSG_RETRIEVE_REJECT = 0x1E;
}  // namespace

u8 cc24_52CheckMsg(u8* pp_Msg, u8* pp_Len) {
  v_cm_return_code = 0;
  v_cc_progr_indicat_IE_received = 0;
  if (pp_Msg == nullptr || pp_Len == nullptr || *pp_Len < 2) return CC_CHECK_STATUS;
  const u8 type = pp_Msg[1] & 0x3F;
  guf2_30DecodeL3Msg(pp_Msg, pp_Len);
  const u8 result = v_guf_CheckMsgResult;
  if (result != GUF_MSG_ERRONEOUS && result != GUF_MSG_IE_REMOVED) {
    v_cm_return_code = CC_CHECK_USABLE;
    return CC_CHECK_USABLE;
  }
  // A mandatory IE missing or wrong.
  cmr10_07SetCause(96);  // invalid mandatory information
  switch (type) {
    case MSG_SETUP:
      return CC_CHECK_REL_COMP;
    case MSG_HOLD_REJECT:
    case MSG_RETRIEVE_REJECT:
    case MSG_RELEASE_COMPLETE:
      v_cm_return_code = CC_CHECK_USABLE;
      return CC_CHECK_USABLE;
    case MSG_DISCONNECT:
    case MSG_RELEASE:
      return CC_CHECK_CAUSE_96;
    default:
      return CC_CHECK_STATUS;
  }
}
