// Continuations: a handler that has to let about 0.12 s or 0.3 s pass before its last
// steps (after a reject, so that MM and the SIM handle the first answers before GMM goes
// on) does not hold the task. It starts GMM's continuation timer and GMM waits in
// s_gmm_ContinuationWait, whose save row keeps everything else in the mailbox; the
// timer's expiry runs the rest of the handler, and the change of state hands the saved
// messages back in their order.
#include "gmm_hdl.h"

namespace {

t_gmm_Continuation p_gmm_Rest = nullptr;
t_RtkState p_gmm_StateBeforePause = nullptr;

// The pause the extinction timer would give: started with 1000 ms, left to run down until
// at most this many ticks remain.
u32 PauseDownTo(u32 vp_Remaining) {
  const u32 full = gmm41_08ExtinctionInTick(1000);
  return full > vp_Remaining ? full - vp_Remaining : 1;
}

}  // namespace

extern const t_OperationDescriptor s_gmm_ContinuationWait[] = {
    RTK_ROW(GMM_TCONTINUATION, gmm40_04ContinuationExpiry, RTK_NEXT_FROM_HANDLER), RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(gmm42_01Unexpected, nullptr)};

u32 gmm40_02ShortPauseTicks() { return PauseDownTo(96); }
u32 gmm40_03LongPauseTicks() { return PauseDownTo(76); }

t_RtkState gmm40_01Continue(u32 vp_Ticks, t_gmm_Continuation vp_Rest, t_RtkState vp_State) {
  p_gmm_Rest = vp_Rest;
  p_gmm_StateBeforePause = vp_State;
  v_gmm_TContinuationTicks = vp_Ticks != 0 ? vp_Ticks : 1;
  gmm41_01StartTimer(GMM_TCONTINUATION);
  return s_gmm_ContinuationWait;
}

t_RtkState gmm40_04ContinuationExpiry(t_RtkObject*) {
  gmm41_11Expired(GMM_TCONTINUATION);
  const t_gmm_Continuation rest = p_gmm_Rest;
  const t_RtkState before = p_gmm_StateBeforePause;
  p_gmm_Rest = nullptr;
  p_gmm_StateBeforePause = nullptr;
  const t_RtkState next = rest != nullptr ? rest() : nullptr;
  return next != nullptr ? next : before;
}
