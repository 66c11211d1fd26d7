// What the waits of the screen scripts share: the tests of the event in
// s_mes, moving on, keeping a message for later and the two resets.
#pragma once

#include "basictypes.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk2key.h"
#include "lk4disp.h"
#include "lk6ctx.h"

namespace lk2w {
inline bool Is(t_OperationType vp_Op) { return !s_mes.v_IsTimer && s_mes.v_OperationType == vp_Op; }
inline bool IsInd() { return !s_mes.v_IsTimer && s_mes.v_MessageType == LK_MSG_IND; }
inline bool IsKey() { return Is(APPI_EDP_KEY_INFO_IND); }
inline bool IsTimer(u8 vp_Timer) { return s_mes.v_IsTimer && s_mes.v_TimerID == lk_TimerIdentity(vp_Timer); }
inline u16 Next(t_me* pp_Me) {
  ++pp_Me->p_mcc;
  return LK_GO_ON;
}
inline u16 KeepForLater() { return lk6_RunUserOperation(MSG_STORE_CONSUME, &s_mes); }
// The screen stored as a context of the call state, the machine reset, the event passed on.
inline u16 ResetStoring() { return lk6_RunUserOperation(MSG_SAVE_CURCTX_PASS, &s_mes); }
inline u16 ResetWithoutStore() { return lk6_RunUserOperation(MSG_RESET_PASS, &s_mes); }
// Whether the key report passes the wait's key filter.
inline bool KeyPasses(const t_me* pp_Me) {
  return lk2_33key_in_filter(s_mes.v_KeyInfo, s_mes.v_DigitValue, pp_Me->v_KeyFilter, 0, s_mes.v_TypeOfPress);
}
// A key of the wait's filter ends it (tone 62); another is refused (tone 86) and the wait goes on.
inline u16 KeyOfFilter(t_me* pp_Me) {
  if (KeyPasses(pp_Me)) {
    generate_key_tone(LK_TONE_ACCEPT);
    return Next(pp_Me);
  }
  generate_key_tone(LK_TONE_REJECT);
  return LK_CONSUMED;
}
}  // namespace lk2w
