// Continuity of the serving-cell measurement schedule across the GPRS modes:
// the countdown to the next packet measurement report of the mode being left
// is carried into the frame structure of the mode being entered (51- or
// 52-multiframe, or the 26-frame blocks of packet transfer).
#include "basictypes.h"
#include "l1s.h"
#include "l1s16gprs.h"

namespace {

bool From51(u8 m) { return m == L1S_MODE_PACK_IDLE_51 || m == L1S_MODE_PACK_CCCH || m == L1S_MODE_PACK_CCCH_2; }
bool From52(u8 m) {
  return (m >= L1S_MODE_PACK_IDLE_52 && m <= L1S_MODE_PACK_IDLE_52_ENTRY) || m == L1S_MODE_PACK_PCCCH_STEP1 ||
         m == L1S_MODE_PACK_PCCCH || m == L1S_MODE_PACK_CTRL_ACK;
}
bool FromTransfer(u8 m) { return m >= L1S_MODE_TRANSFER && m <= L1S_MODE_TRANSFER_STOPPED; }

// Frames left to the report of the mode being left; false when it has none to carry.
bool Remaining(u8 vp_Old, s32* pp_R) {
  t_seq_global& g = s_l1s_Gl;
  if (From51(vp_Old)) {
    t_IDLE_local& idle = s_l1s_Lo.idle;
    if (vp_Old != L1S_MODE_PACK_IDLE_51) g.SleepCounter = idle.OldSleepCounter = 0;
    *pp_R = idle.Sleep[4] - static_cast<s16>(idle.OldSleepCounter - g.SleepCounter);
    return true;
  }
  if (From52(vp_Old)) {
    t_pack_idle_52_local& p = s_l1s_Lo.pack_idle_52;
    if (vp_Old != L1S_MODE_PACK_IDLE_52 && vp_Old != L1S_MODE_PACK_IDLE_52_STEP1 &&
        vp_Old != L1S_MODE_PACK_IDLE_52_ENTRY)
      g.SleepCounter = p.OldSleepCounter = 0;
    *pp_R = p.Sleep[4] - static_cast<s16>(p.OldSleepCounter - g.SleepCounter);
    return true;
  }
  if (FromTransfer(vp_Old)) {
    *pp_R = 26 * static_cast<s32>(s_l1s_Lo.tran.SleepMeas);
    return true;
  }
  return false;
}

}  // namespace

void l1s18_4ContMeasure(u8 vp_Old, u8 vp_New) {
  const s32 F = s_l1s_Gl.fn_mod42432;
  s32 r = 0;
  if (vp_New == L1S_MODE_PACK_IDLE_51 || vp_New == L1S_MODE_PACK_IDLE_52) {
    if (!Remaining(vp_Old, &r)) return;
    if (r < 0) r = 0;
    if (vp_New == L1S_MODE_PACK_IDLE_51)
      s_l1s_Lo.idle.Sleep[4] = static_cast<s16>(53 - (F + r) % 51 + r);
    else
      s_l1s_Lo.pack_idle_52.Sleep[4] = static_cast<s16>(53 - (F + r) % 52 + r);
  } else if (vp_New == L1S_MODE_TRANSFER) {
    if (FromTransfer(vp_Old)) return;
    if (From51(vp_Old) || From52(vp_Old)) {
      (void)Remaining(vp_Old, &r);
      if (r < 0) r = 0;
      s_l1s_Lo.tran.SleepMeas = static_cast<s8>(r / 26 + 1);
    } else {
      s_l1s_Lo.tran.SleepMeas = 8;
      return;
    }
  } else {
    return;
  }
  // Carried from the long report periods: the C filter settles again.
  if ((From51(vp_Old) && s_l1s_Lo.idle.Periode[4] == 408) ||
      (From52(vp_Old) && s_l1s_Lo.pack_idle_52.Periode[4] == 416))
    s_l1s_Gprs.c_algo.iteration_index = 1;
}
