// Mobile allocations of the packet channels and their hopping frequency
// (GSM 05.02 6.2.3): the allocations live in kernel pool blocks, one list per
// index (32 PBCCH, 33 PDTCH, 34 PCCCH, the others interference carriers).
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "rtkgener.h"

namespace {

// Keeps one frequency list per index in a pool block and turns the frame clock, MAIO and HSN into
// one carrier of that list. The set-up routines keep an unchanged block unless mode 2 forces a new
// one, and the calculation reads the list together with t1, t2 and t3 of s_l1s_Gl, which must
// already match the frame number. The next-frame variant moves that shared clock on, calculates
// and puts it back.
constexpr s32 kHyperframe = 2715648;

// Gives the all-ones mask that covers n: for n = 5, m grows 1, 2, 4, 8 and the result is 7; n = 4
// also gives 7, and n = 0 gives 0.
u16 MaskAbove(u16 n) {
  u16 m = 1;
  while (m <= n && m < 0x8000) m = static_cast<u16>(m << 1);
  return static_cast<u16>(m - 1);
}

}  // namespace

void l1s16_18HoppingInit(u8 vp_Index, u8 vp_Mode, const u16* pp_CountAndList) {
  if (vp_Index >= L1S_MA_LISTS || pp_CountAndList == nullptr) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13101200);
    return;
  }
  const u16 n = pp_CountAndList[0] <= L1_MA_MAX ? pp_CountAndList[0] : L1_MA_MAX;
  t_ma_list*& slot = s_l1s_Gprs.ma_list[vp_Index];
  if (slot != nullptr && vp_Mode != 2 && slot->nb_freq == n &&
      (n == 0 || std::memcmp(slot->arfcn, pp_CountAndList + 1, sizeof(u16) * n) == 0))
    return;  // the same allocation: keep the block
  if (slot != nullptr) {
    RtkReleaseMemory(slot);
    slot = nullptr;
  }
  auto* p = static_cast<t_ma_list*>(RtkGetMemory(static_cast<u16>(4 + 2 * n)));
  if (p == nullptr) {
    l1s_Defense(DIN_BLOCKING_ERROR, 0x13101201);
    return;
  }
  p->nb_freq = n;
  p->twoNbinLessOne = MaskAbove(n);
  if (n != 0) std::memcpy(p->arfcn, pp_CountAndList + 1, sizeof(u16) * n);
  slot = p;
}

void l1s16_19HoppingInitFromAlloc(u8 vp_Index, u8 vp_Mode, const t_freq_alloc& sp_Alloc) {
  u16 list[1 + L1_MA_MAX];
  if (sp_Alloc.nb_freq == 255 || sp_Alloc.nb_freq == 0) {
    list[0] = 1;
    list[1] = s_l1s_Gl.c0_arfcn;
  } else {
    const u16 n = sp_Alloc.nb_freq <= L1_MA_MAX ? sp_Alloc.nb_freq : L1_MA_MAX;
    list[0] = n;
    for (u16 i = 0; i < n; ++i) list[1 + i] = sp_Alloc.ma[i];
  }
  l1s16_18HoppingInit(vp_Index, vp_Mode, list);
}

u16 l1s66_19CalcArfcn(const t_ma_list* pp_Ma, u8 vp_Maio, u8 vp_Hsn) {
  if (pp_Ma == nullptr || pp_Ma->nb_freq == 0) return 0xFFFF;
  const u32 n = pp_Ma->nb_freq;
  if (n == 1) return pp_Ma->arfcn[0];
  const t_seq_global& g = s_l1s_Gl;
  u32 mai;
  if (vp_Hsn == 0) {
    mai = (static_cast<u32>(g.fn) + vp_Maio) % n;
  } else {
    const u32 m = g.t2 + a_l1s_RnTable[((vp_Hsn & 63u) ^ (g.t1 % 64u)) + g.t3];
    // Example with n = 5, mask 7: mp = 6 lies outside the list, so with t3 = 10 tp is 2 and s = (6
    // + 2) % 5 = 3; MAIO 4 then selects entry 7 % 5 = 2.
    const u32 mp = m & pp_Ma->twoNbinLessOne;
    const u32 tp = g.t3 & pp_Ma->twoNbinLessOne;
    const u32 s = mp < n ? mp : (mp + tp) % n;
    mai = (s + vp_Maio) % n;
  }
  return pp_Ma->arfcn[mai];
}

u16 l1s16_29CalcArfcnNextFrame(const t_ma_list* pp_Ma, u8 vp_Maio, u8 vp_Hsn) {
  t_seq_global& g = s_l1s_Gl;
  const s32 fn = g.fn;
  const u16 fn42 = g.fn_mod42432;
  const u16 t1 = g.t1;
  const u8 t2 = g.t2, t3 = g.t3;
  // The hyperframe is 64 times 42432 frames, so both counters reach 0 together after its last
  // frame.
  g.fn = fn + 1 >= kHyperframe ? 0 : fn + 1;
  g.fn_mod42432 = static_cast<u16>(g.fn % 42432);
  l1s6_14SetT123();
  const u16 a = l1s66_19CalcArfcn(pp_Ma, vp_Maio, vp_Hsn);
  g.fn = fn;
  g.fn_mod42432 = fn42;
  g.t1 = t1;
  g.t2 = t2;
  g.t3 = t3;
  return a;
}

// Without a packet data channel's allocation: 0xFFFF, a value outside every band.
u16 l1s8_20GprsTxFreq() {
  return l1s66_19CalcArfcn(s_l1s_Gprs.ma_list[33], s_l1s_Lo.tran.pdtch_maio, s_l1s_Lo.tran.pdtch_hsn);
}
const t_dsp_GprsTxFreq p_dsp_GprsTxFreq = l1s8_20GprsTxFreq;
