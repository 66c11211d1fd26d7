// Random access on the CCCH (mode 4) and the all-CCCH idle reading (mode 3):
// every CCCH block of the serving cell is read while access bursts go out on
// the RACH with the spacing of GSM 04.08 3.3.1.1.2 (Tx-integer T, spread S,
// maximum retransmissions M), until RR stops the access or the bursts allowed
// are used up. Also the two 8-bit pseudo-random generators of the access
// spacing and the random references.
#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1s_priv.h"
#include "l1t.h"

const u8 tab_tx_integer_51[16] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 20, 25, 32, 50};
const u8 tab_s_51[10] = {55, 76, 109, 163, 217, 41, 52, 58, 86, 115};
const u8 tab_max_retrans[4] = {1, 2, 4, 7};
const u8 a_l1s_InitBurst[10] = {0, 0, 0, 1, 2, 3, 0, 1, 2, 3};

u8 v_l1s_RandInit = 0, v_l1s_SeqRand = 0, v_l1s_SeqRandExtra = 0;
t_dsp_TxRachParam s_l1s_RachOrder{};

namespace {
constexpr s16 L1S_RACH_START_QB = 1875;
constexpr s16 L1S_BA_START_1 = 1875, L1S_BA_START_2 = 3437;
constexpr u32 L1S_TOI_PERIOD = 200;  // frames between two TOI corrections in the all-CCCH modes

// One step of x^8 + x^4 + x^3 + x^2 + 1 on `state` and the value in 0 .. range - 1.
u8 l1s2_Step(u8* pp_State, u16 vp_Range) {
  if (*pp_State == 0) *pp_State = v_l1s_RandInit != 0 ? v_l1s_RandInit : L1S_RAND_SEED_FALLBACK;
  const bool v_Out = (*pp_State & 0x80) != 0;
  u8 s = static_cast<u8>(*pp_State << 1);
  if (v_Out) s = static_cast<u8>(s ^ 0x1D);
  *pp_State = s;
  return static_cast<u8>((static_cast<u32>(vp_Range) * s) >> 8);
}

bool l1s2_Combined() { return s_l1s_Gl.paging_param.comb != 0; }

// A RACH slot of the serving cell's timeslot 0 (GSM 05.02 clause 7 table 5):
// every frame on a non-combined CCCH; on a combined one (combination V) the
// uplink frames left free by the SDCCH/4 and SACCH/4 sub-channels.
bool l1s2_RachSlot(u8 t3) {
  if (!l1s2_Combined()) return true;
  return t3 == 4 || t3 == 5 || (t3 >= 14 && t3 <= 36) || t3 == 45 || t3 == 46;
}

// The frame's place in the 51-multiframe of a CCCH: 0 none (FCCH, SCH, idle
// frame, or a block slot of the SDCCH/4 on a combined CCCH), 1 BCCH block, 2 CCCH block.
u8 l1s2_Block(u8 t3) {
  if (t3 >= 2 && t3 <= 5) return 1;
  const u8 r = t3 % 10;
  if (t3 == 50 || r == 0 || r == 1) return 0;
  if (t3 >= 6 && t3 <= 19) return 2;
  return l1s2_Combined() ? 0 : 2;
}

// Position within a CCCH block: 0 first frame .. 3 last frame.
u8 l1s2_PosInBlock(u8 t3) {
  if (t3 >= 2 && t3 <= 5) return static_cast<u8>(t3 - 2);
  for (u8 k = 0; k < 9; ++k) {
    const u8 first = a_l1s_CcchIndex[k];
    if (t3 >= first && t3 < first + 4) return static_cast<u8>(t3 - first);
  }
  return 0;
}

void l1s2_Burst(u32 vp_Code, bool vp_Decode) {
  s_l1s_Out.Freq = s_l1s_Gl.c0_arfcn;
  s_l1s_Out.FreqBand = s_l1s_Gl.FreqBand;
  s_l1s_Out.BurstNumber = s_l1s_Lo.idle.Burst;
  s_l1s_Out.Agc = s_l1s_Gl.c0_agc;
  s_l1s_Out.Start = 0;
  s_l1s_Out.CCH_decoder = vp_Decode;
  dsp5_1CtrlRxNormalBurst(&s_l1s_Out);
  l1s56_17L1sExpect(vp_Code, &s_l1s_Out);
}
}  // namespace

u8 l1s2_8GenRandom(u16 vp_Range) { return l1s2_Step(&v_l1s_SeqRand, vp_Range); }
u8 l1s2_9GenRandomExtra(u16 vp_Range) { return l1s2_Step(&v_l1s_SeqRandExtra, vp_Range); }

void l1s2_0FullCcchInit(const t_mode_CCCH_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  const u8 v_From = g.mode;
  idle.Action = 254;
  if (v_From == L1S_MODE_IDLE) {
    // The frames already run since the idle schedule was built count now.
    const s16 v_Run = static_cast<s16>(idle.OldSleepCounter - g.SleepCounter);
    idle.Sleep[4] = static_cast<s16>(g.t3 - v_Run + idle.Sleep[4]);
    if (idle.Sleep[1] != L1S_NEVER) idle.Sleep[1] = static_cast<s16>(idle.Sleep[1] - v_Run);
  }
  idle.Burst = (l1s2_Combined() && g.t3 >= 20) ? 0 : a_l1s_InitBurst[g.t3 % 10];
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Out.CCH_compare = false;
  s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  if (v_From != L1S_MODE_ACCESS) {
    idle.max_retrans = 0;
    idle.MAX_retrans = 0;
  }
  if (v_From == L1S_MODE_IDLE) dsp5_9CtrlResetCchBuff();
  g.mode = L1S_MODE_ACCESS;
  if (pp_Req->access_bursts.type != 0) {
    u8 v_Power = pp_Req->ta_power.power;
    l1s6_26CheckGmskTxPowerRange(&v_Power, g.FreqBand);
    idle.power = v_Power;
    idle.ab_bsic = pp_Req->access_bursts.bsic;
    idle.tx_integer = tab_tx_integer_51[pp_Req->tx_integer & 15u];
    idle.s = static_cast<u8>(tab_s_51[(pp_Req->tx_integer & 15u) % 5u + (l1s2_Combined() ? 5u : 0u)] + 1u);
    const s16 M = tab_max_retrans[pp_Req->max_retrans & 3u];
    // Bursts already sent in this access count against the new limit.
    s16 v_Left = static_cast<s16>(M - (static_cast<s16>(idle.MAX_retrans) - idle.max_retrans) + 1);
    idle.max_retrans = v_Left < 0 ? 0 : v_Left;
    idle.MAX_retrans = static_cast<u16>(M + 1);
    idle.estabcause = pp_Req->estabcause;
    idle.rach_random_size = pp_Req->rach_random_size;
    const u8 T = idle.tx_integer;
    idle.Sleep[5] =
        idle.max_retrans > 0 ? static_cast<s16>(l1s2_8GenRandom(T > 8 ? T : 8) + 1) : static_cast<s16>(L1S_NEVER);
  } else {
    idle.Sleep[5] = L1S_NEVER;
  }
  s_l1s_RachOrder.ChannelMode = 0;
  s_l1s_Xtal.IntPeriod = l1s6_46ComputeXtalIntPeriod(44);
  s_l1s_Xtal.IntTarget = s_l1s_Xtal.IntPeriod;
}

void l1s2_1FullCcchAccessBurst() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  s_l1s_SetPwr = t_dsp_CtrlSetPower{};
  s_l1s_SetPwr.PwrInd[0] = idle.power;
  s_l1s_SetPwr.TS_nb = 8;
  s_l1s_SetPwr.FreqBand = s_l1s_Gl.FreqBand;
  dsp7_2CtrlSetTxPower(&s_l1s_SetPwr);
  t_dsp_TxRachParam& r = s_l1s_RachOrder;
  r.Start = L1S_RACH_START_QB;
  r.Freq = s_l1s_Gl.c0_arfcn;
  r.FreqBand = s_l1s_Gl.FreqBand;
  r.BurstNumber = s_l1s_Out.BurstNumber;
  // The random part of the channel-request reference: 0 .. 2^size - 1, the
  // range computed wide (a size of 8 gives 0 .. 255).
  const u8 v_Size = idle.rach_random_size > 8 ? 8 : idle.rach_random_size;
  const u16 v_Range = static_cast<u16>(1u << v_Size);
  r.RachData = static_cast<u8>(idle.estabcause + l1s2_8GenRandom(v_Range));
  r.Bsic = idle.ab_bsic;
  r.AccessType = 0;
  dsp3_0CtrlTxRach(&r);
  l1s9_35SendMpAloha51Ind(static_cast<u8>(r.RachData & 0xFF));
  --idle.max_retrans;
  ++s_l1s_Dbg.Rach;
}

void l1s2_2RxCcchInFullCcch() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (l1s2_PosInBlock(s_l1s_Gl.t3) == 0) {
    s_l1s_Out.CCH_compare = false;
    s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  }
  l1s2_Burst(idle.Sleep[1] > 0 ? 13u : 1u, false);
  ++idle.Burst;
}

void l1s2_3RxDecCcchInFullCcch() {
  t_IDLE_local& idle = s_l1s_Lo.idle;
  if (idle.Sleep[1] < 1) {
    l1s2_Burst(11, true);
    idle.Sleep[1] = static_cast<s16>(idle.Periode[1] - 3);
  } else {
    l1s2_Burst(12, true);
  }
  idle.Burst = 0;
}

void l1s2_5IdleFrameInAllCch() {}

void l1s2_6PowerMeasOnBaList() {
  t_seq_global& g = s_l1s_Gl;
  const s16 a_Start[2] = {L1S_BA_START_1, L1S_BA_START_2};
  for (s16 v_Start : a_Start) {
    const u8 v_Slot = l1s8_NextBaSlot(g.ba_index, nullptr);
    if (v_Slot == 0xFF) return;
    // Code 20 marks the list's last carrier (the index wraps after it): its result
    // closes the list and the next sample goes to the first carrier's next field.
    u8 v_Wraps = 0;
    (void)l1s8_NextBaSlot(static_cast<u8>(v_Slot + 1), &v_Wraps);
    s_l1s_Neigh.Start = v_Start;
    s_l1s_Neigh.Freq = g.BaFreq[v_Slot];
    s_l1s_Neigh.FreqBand = l1s8_BandOfArfcn(g.BaFreq[v_Slot]);
    s_l1s_Neigh.Agc = g.BaAgc[v_Slot];
    dsp1_0CtrlPowerMeasure(&s_l1s_Neigh);
    l1s56_17L1sExpect(v_Wraps ? 20u : 19u, &s_l1s_Neigh);
    g.ba_index = v_Wraps ? 0 : static_cast<u8>(v_Slot + 1);
  }
}

void l1s2_4IdleAllCchSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_IDLE_local& idle = s_l1s_Lo.idle;
  idle.OldSleepCounter = g.SleepCounter;
  const u8 t3 = g.t3;
  switch (l1s2_Block(t3)) {
    case 1:  // serving BCCH block
      if (t3 == 2) {
        idle.TOI_count = static_cast<u16>(idle.TOI_count + 51);
        if (idle.TOI_count > L1S_TOI_PERIOD) {
          l1s6_3ToiHandling();
          idle.TOI_count = 0;
        }
        l1s6_23TempMeasOrder();
        idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] - 51);
        if (idle.Sleep[4] < 1) {
          l1s9_11SendMpMeasInd();
          idle.Sleep[4] = static_cast<s16>(idle.Sleep[4] + idle.Periode[4]);
        }
        s_l1s_Out.CCH_compare = false;
        s_l1s_Out.Copy_CCH_CMI_BUFF = false;
      }
      if (t3 < 5) {
        l1s2_Burst(1, false);
        ++idle.Burst;
      } else {
        l1s2_Burst(10, true);
        idle.Burst = 0;
      }
      break;
    case 2:  // CCCH block
      if (t3 == 12) l1s6_4FoiHandling();
      if (l1s2_PosInBlock(t3) < 3)
        l1s2_2RxCcchInFullCcch();
      else
        l1s2_3RxDecCcchInFullCcch();
      break;
    default:
      l1s2_5IdleFrameInAllCch();
      break;
  }
  // Access bursts: Sleep[5] counts the RACH slots to the next one.
  if (idle.Sleep[5] != L1S_NEVER) {
    if (l1s2_RachSlot(t3)) --idle.Sleep[5];
    if (idle.Sleep[5] <= 0) {
      l1s2_1FullCcchAccessBurst();
      if (idle.max_retrans < 1) {
        idle.MAX_retrans = 0;
        idle.Sleep[5] = L1S_NEVER;
      } else {
        // S to S + T - 1 RACH slots between two bursts (GSM 04.08 3.3.1.1.2).
        idle.Sleep[5] = static_cast<s16>(idle.s + l1s2_8GenRandom(idle.tx_integer));
      }
    }
  } else if (t3 >= 6 && t3 <= 8 && g.ba_length != 0) {
    l1s2_6PowerMeasOnBaList();
  }
  if (idle.Sleep[1] != L1S_NEVER) --idle.Sleep[1];
}

void l1s2_7OnStopRachReq() {
  l1s9_1SendCnfMsg(MP_stop_rach_cnf);
  t_IDLE_local& idle = s_l1s_Lo.idle;
  idle.Sleep[5] = L1S_NEVER;
  idle.max_retrans = 0;
  idle.MAX_retrans = 0;
}
