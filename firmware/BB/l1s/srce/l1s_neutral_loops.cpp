// Idle-sequencer functions the result decoding and the control loops call,
// until the idle sequencer provides them.
#include "basictypes.h"
#include "l1s.h"

// RxQual from a bit-error sum over n blocks: adaptive multi-rate maps 1 to 25
// blocks; other channels 1, 2, 3 and 25, and 13 to 24 off a full-rate TCH;
// any other count has no value (255).
u8 l1s5_2BerToRxQual(u16 vp_Ber, u8 vp_Nb) {
  const t_chan_desc& ch = s_l1s_Gl.chan_desc;
  bool v_Mapped;
  if (ch.mode == 3)
    v_Mapped = vp_Nb >= 1 && vp_Nb <= 25;
  else
    v_Mapped = (vp_Nb >= 1 && vp_Nb <= 3) || vp_Nb == 25 || (vp_Nb >= 13 && vp_Nb <= 24 && ch.channel_type != 1);
  return v_Mapped ? l1s6_22CalcBer2Rxqual(vp_Ber, vp_Nb) : 255;
}

// Page mode changes are followed by the idle sequencer: nothing until it exists.
void l1s1_20SetNewPageMode() {}
