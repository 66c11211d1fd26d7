// L1S new frame: the frame counters advance by one frame, or by the frames a
// sleep passed over, and the DSP driver gets the frame's time; the range clamp
// of measured levels.
#include <initializer_list>

#include "basictypes.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "l1s.h"
#include "l1s_priv.h"
#include "l1t.h"

u16 v_l1s_WakeUpJump = 0;
t_dsp_Time s_l1s_CtxTime;

namespace {
// GSM 05.02 3.3.2.2: T1 = FN div (26 x 51), T2 = FN mod 26, T3 = FN mod 51.
void l1s_SetT123FromFn() {
  const u32 fn = static_cast<u32>(s_l1s_Gl.fn);
  s_l1s_Gl.t1 = static_cast<u16>(fn / (26 * 51));
  s_l1s_Gl.t2 = static_cast<u8>(fn % 26);
  s_l1s_Gl.t3 = static_cast<u8>(fn % 51);
}

bool l1s_ActionIn(u8 vp_Action, std::initializer_list<u8> vp_Values) {
  for (u8 v : vp_Values)
    if (v == vp_Action) return true;
  return false;
}

// The next PBCCH reading of packet idle on the 52-multiframe, measured from the
// schedule's OldSleepCounter (one frame less when the PBCCH's timeslot comes first).
void l1s_NextPbcchSleep() {
  t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
  s16 d = l1s16_22IdlePbcchDist();
  if (d != L1S_NEVER) {
    d = static_cast<s16>(d + p.OldSleepCounter - s_l1s_Gl.SleepCounter);
    if (s_l1s_Gl.pbcch_ts < p.pccch_ts) --d;
  }
  p.Sleep[0] = d;
}

// The schedules that count in hyperframes start again at the wrap.
void l1s_HyperframeWrap() {
  const u8 v_Mode = s_l1s_Gl.mode;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (v_Mode < L1S_MODE_PACK_IDLE_51 ||
      (v_Mode == L1S_MODE_PACK_IDLE_51 && (idle.paging_action == 1 || idle.paging_action == 4))) {
    l1s1_19UpdPagingAtWrapAround();
  } else if (v_Mode == L1S_MODE_PACK_IDLE_51) {
    idle.fn51_for_ext_split_pg = static_cast<u8>(s_l1s_Gl.fn_mod42432 % 51);
    idle.Sleep[1] = static_cast<s16>(idle.OldSleepCounter - s_l1s_Gl.SleepCounter);
    l1s11_23CheckNextSplitPaging();
    if (s_l1s_Gl.SleepCounter > 0 || l1s_ActionIn(idle.Action, {0, 4, 18, 22})) l1s11_0IdleBuildMinSleepTime();
  } else if (v_Mode == L1S_MODE_PACK_IDLE_52) {
    t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
    if (p.paging_action == 4) return;
    p.Sleep[1] = static_cast<s16>(p.OldSleepCounter - s_l1s_Gl.SleepCounter);
    p.fn52_for_ext_split_pg = static_cast<u8>(s_l1s_Gl.fn_mod42432 % 52);
    l1s12_23CheckNextSplitPaging();
    l1s_NextPbcchSleep();
    if (s_l1s_Gl.SleepCounter > 0 || l1s_ActionIn(p.Action, {0, 9, 18, 27})) l1s12_0IdleBuildMinSleepTime();
  }
}

// After a wake-up across the wrap the PSI reading is found again.
void l1s_PsiResyncAfterWrap() {
  if (s_l1s_Gl.psi_to_decode.psi_to_decode == 3) return;
  const u8 v_Mode = s_l1s_Gl.mode;
  if (v_Mode == L1S_MODE_PACK_IDLE_52 || v_Mode == L1S_MODE_PACK_PCCCH || v_Mode == L1S_MODE_PACK_CTRL_ACK) {
    l1s_NextPbcchSleep();
  } else if (v_Mode == L1S_MODE_TRANSFER) {
    const s16 d = l1s16_22IdlePbcchDist();
    if (d != L1S_NEVER)
      s_l1s_Lo.tran.scell_queue_var.pbcch_act_fn =
          static_cast<u16>(d - (s_l1s_Gl.pbcch_ts < s_l1s_Gl.first_slot ? 1 : 0));
  }
}
}  // namespace

void l1s56_0NewFrame() {
  t_seq_global& g = s_l1s_Gl;
  const u16 n = v_dpw_FrameInterruptInSleep;
  if (n <= 1) {
    v_l1s_WakeUpJump = 0;
    --g.SleepCounter;
    g.fn_mod42432 = static_cast<u16>(g.fn_mod42432 + 1u >= L1S_FN_MOD ? 0u : g.fn_mod42432 + 1u);
    ++g.fn;
    g.t2 = static_cast<u8>(g.t2 + 1 >= 26 ? 0 : g.t2 + 1);
    g.t3 = static_cast<u8>(g.t3 + 1 >= 51 ? 0 : g.t3 + 1);
    if (g.t3 == 0 && g.t2 == 0) ++g.t1;
    if (g.t1 >= 2048 || g.fn >= static_cast<s32>(L1S_HYPERFRAME)) {
      g.t1 = 0;
      g.fn = 0;
      l1s_HyperframeWrap();
    }
  } else {
    // Woken after sleeping n - 1 frames.
    v_l1s_WakeUpJump = n;
    s_l1s_Dbg.FramesAfterWakeUp = 0;
    u32 v_Mod = g.fn_mod42432 + n;
    g.fn_mod42432 = static_cast<u16>(v_Mod % L1S_FN_MOD);
    g.SleepCounter = static_cast<s16>(g.SleepCounter - n);
    g.fn += n;
    l1t0_3PlaybackSaveNbSleepFrames();
    dpw0_1SetSleepTime(1);
    if (g.fn >= static_cast<s32>(L1S_HYPERFRAME)) {
      g.fn -= static_cast<s32>(L1S_HYPERFRAME);
      l1s_HyperframeWrap();
      l1s_PsiResyncAfterWrap();
    }
    l1s_SetT123FromFn();
    if (g.SleepCounter < 0) l1s_Defense(DIN_BLOCKING_ERROR, 0x13380000);
  }
  s_l1s_CtxTime.Mod51 = static_cast<s8>(g.t3);
  s_l1s_CtxTime.Div51 = static_cast<u16>(g.fn / 51);
  s_l1s_CtxTime.fn_mod42432 = g.fn_mod42432;
  dsp0_1CtxTime(&s_l1s_CtxTime);
}

s16 l1s56_21RestrictHalfDbPower(s32 vp_Power) {
  if (vp_Power <= -220) return -220;
  if (vp_Power >= 100) return 100;
  return static_cast<s16>(vp_Power);
}

s16 l1s55_0AdjustAgc(s16 vp_New, s16 vp_Old, s16 vp_Step) {
  s16 d = static_cast<s16>(vp_New - vp_Old);
  if (d > vp_Step) {
    d = d > 2 * vp_Step ? static_cast<s16>(2 * vp_Step) : vp_Step;
  } else if (d < -vp_Step) {
    d = static_cast<s16>(-vp_Step);
  }
  s16 r = static_cast<s16>(vp_Old + d);
  if (r > 101) r = 101;  // the gain table's last step is 101, one above the level range
  if (r < -220) r = -220;
  return r;
}
