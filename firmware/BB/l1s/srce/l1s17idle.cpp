// Result helpers of packet idle: the empty-paging test of a decoded block and
// the marking of the PSI just decoded on the PBCCH in the reading cycle.
#include "basictypes.h"
#include "din3def.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"

bool l1s17_5DetectEmptyPaging() {
  // On the PCCCH every block goes to the MAC, which judges it.
  if (s_l1s_Gl.mode == L1S_MODE_PACK_IDLE_52) return true;
  return l1s10_5DetectEmptyPaging();
}

void l1s17_12MarkDecodedPsi() {
  t_l1s_Gprs& g = s_l1s_Gprs;
  if (g.dsp_rate_group == 0) {
    const u8 b = g.search_hr_cnt ? static_cast<u8>(g.search_hr_cnt - 1) : 0;
    if (b < 16) g.decod_hr_lr[0] = static_cast<u16>(g.decod_hr_lr[0] & ~(1u << b));
  } else if (g.dsp_rate_group == 2) {
    g.psi1_decoded = 1;
    g.psi_30_sec_mfrm_cnt = 0;
  } else {
    const u8 b = g.search_lr_cnt ? static_cast<u8>(g.search_lr_cnt - 1) : 0;
    if (b / 16 > 3) {
      l1s_Defense(DIN_BLOCKING_ERROR, 0x13110C01);
      return;
    }
    g.decod_hr_lr[1 + b / 16] = static_cast<u16>(g.decod_hr_lr[1 + b / 16] & ~(1u << (b & 15)));
  }
}
