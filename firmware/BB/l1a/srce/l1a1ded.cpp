// L1A's handlers of a dedicated channel: channel assignment and handover
// (PH_DEDICATED_REQ), return to the old channel, end of handover, channel-mode
// modify, frequency redefinition, ciphering and the SACCH parameters. Each
// builds a new or changed main context and posts one order on L1S's mode
// queue; starting times more than 10 frames ahead are held on the task's
// timers 1 and 2. The result half confirms a new channel and turns the SACCH
// results into LAPDm frames and measurement reports for RR.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "l1t.h"
#include "rtkgener.h"

// Cell that goes with p_l1a_NewMainCtx while a channel order waits for its confirmation.
// l1a1_19ModeTchCnf makes the pair the main one; until then p_l1a_MainCell still names the old
// cell.
t_l1a_CtxCell* p_l1a_NewMainCell = nullptr;
// Time difference found by the last request towards another cell, in units of two quarter bits. An
// assignment inside the serving cell resets it to 0. PH_DEDICATED_CNF carries it to RR.
s32 vl_l1a_MobileTimeDiff = 0;

namespace {
constexpr u16 L1A_QB_PER_TIMESLOT = 625;
constexpr u32 L1A_HO_QB_UNITS = 2500;  // timing-advance units (bit periods of the round trip) per frame
constexpr u8 L1A_TA_MAX = 63;
// In a request this value means the field is absent; in an order to L1S it tells it to keep what
// it has.
constexpr u8 L1A_UNCHANGED = 255;
constexpr u8 L1A_SACCH_TA_UNCHANGED = 0x7F;  // GSM 04.04: timing advance field all ones
constexpr u8 L1A_MEAS_NEAR_MAX = 6;

void Defense(u8 vp_Type, u32 vp_Code) { l1t0_13Defense(vp_Type, vp_Code); }

// Gets a message sized for body type B and clears the body alone, not the header. Returns null
// when no memory is left, so callers must test it.
template <class B>
Msg_t* NewPrimitive() {
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<B>));
  if (p != nullptr) std::memset(&p->Body, 0, sizeof(B));
  return p;
}

// Types 1 to 3 are traffic channels: 1 full rate, 2 and 3 the two half-rate subchannels. IsSdcch
// is the plain complement, so it also holds for 0.
bool IsTch(u8 vp_ChanType) { return vp_ChanType >= 1 && vp_ChanType <= 3; }
bool IsSdcch(u8 vp_ChanType) { return !IsTch(vp_ChanType); }

// Gives callers something to dereference even without a cell or a synchronisation record: the
// shared zero record then makes the cell's frame count equal to the local one.
const t_l1a_CtxTime* TimeOf(const t_l1a_CtxCell* pp_Cell) {
  static const t_l1a_CtxTime s_Zero{};
  return (pp_Cell != nullptr && pp_Cell->Near != nullptr) ? &pp_Cell->Near->Time : &s_Zero;
}

// Serves refusals as well as success; a refusal passes zeros for the measured values. Without
// memory no confirmation is sent.
void SendDedicatedCnf(u8 vp_Crt, u8 vp_CValue, u8 vp_RxQual, u8 vp_SignVar) {
  Msg_t* p = NewPrimitive<Ph_DedicatedCnf_t>();
  if (p == nullptr) return;
  Ph_DedicatedCnf_t& c = p->Body.Ph_DedicatedCnf;
  c.Crt = vp_Crt;
  c.C_Value = vp_CValue;
  c.RxQual = vp_RxQual;
  c.SignVar = vp_SignVar;
  c.MobTimeDiff = vl_l1a_MobileTimeDiff;
  l1a2_19SendRRMsg(p, PH_DEDICATED_CNF);
}

void FreeCtx(t_l1a_CtxMain* pp_Ctx) { l1a_MainFree(pp_Ctx); }

// The allocation of a context from a request's list (count, band).
void UpdateAllocation(t_l1a_CtxMain* pp_Ctx, const Ph_ModAllocReq_t& r) {
  pp_Ctx->Tsc = r.Tsc;
  pp_Ctx->Maio = r.Maio;
  pp_Ctx->Hsn = r.Hsn;
  pp_Ctx->FreqBand = r.FreqBand;
  l1a2_12DecodeMobAlloc(r.NbFreq, r.Ma, r.FreqBand, pp_Ctx->Ma, &pp_Ctx->NbAlloc);
}

// Bits 7 and 6 of ActMode hold the DTX and power-control flags; l1a1_14ModSysinfoReq replaces just
// these two in a running context.
void FillChanDesc(t_chan_desc* pp_Desc, const t_l1a_CtxMain& c) {
  pp_Desc->channel_type = c.ChanType;
  pp_Desc->timeslot = c.TimeSlotNumber;
  pp_Desc->mode = c.ChanMode;
  pp_Desc->dtx = static_cast<u8>((c.ActMode >> 7) & 1u);
  pp_Desc->pwrc = static_cast<u8>((c.ActMode >> 6) & 1u);
  pp_Desc->tsc = static_cast<u8>(c.Tsc);
}

void FillMa(t_ma* pp_Ma, u8 vp_Maio, u8 vp_Hsn, u8 vp_Count, const u16* pp_List) {
  pp_Ma->maio = vp_Maio;
  pp_Ma->hsn = vp_Hsn;
  pp_Ma->length = vp_Count;
  const u8 n = vp_Count <= L1_MA_MAX ? vp_Count : static_cast<u8>(L1_MA_MAX);
  if (n != 0) std::memcpy(pp_Ma->ma, pp_List, sizeof(u16) * n);
}

// RXLEV of a dedicated report: half dBm halved downward, then GSM 05.08's scale.
u8 DediRxLev(s16 vp_HalfDbm) {
  // 510 is 255 in half dBm, the mark for an unknown level, and must not be scaled as a real one.
  if (vp_HalfDbm == 510) return 255;
  // Plain division would round negative values towards zero. -111 half dBm gives -(112 / 2) = -56,
  // while -110 gives -(111 / 2) = -55.
  const s16 v_Dbm = static_cast<s16>(vp_HalfDbm >= 0 ? vp_HalfDbm / 2 : -((1 - vp_HalfDbm) / 2));
  if (v_Dbm == 255) return 255;
  // The scale runs from 0 at -110 dBm to 63 at -47 dBm, one step per dB: -109 gives 1, -48 gives
  // 62.
  if (v_Dbm <= -110) return 0;
  if (v_Dbm >= -47) return 63;
  return static_cast<u8>(v_Dbm + 110);
}

// Signed frame difference of two 42432-counts, in -21216 .. 21215.
s32 FrameDiff(u16 vp_A, u16 vp_B) {
  // The remainder keeps the sign of the difference, so both folds below are needed. Frames 10 and
  // 42430 give -42420, which becomes 12: the first is 12 frames later, across the wrap.
  s32 d = (static_cast<s32>(vp_A) - static_cast<s32>(vp_B)) % static_cast<s32>(L1_FN_MOD);
  if (d >= static_cast<s32>(L1_FN_HALF_CIRCLE)) d -= L1_FN_MOD;
  if (d < -static_cast<s32>(L1_FN_HALF_CIRCLE)) d += L1_FN_MOD;
  return d;
}
}  // namespace

// ---- Context ---------------------------------------------------------------------------------------

void l1a2_3SetChannel(t_l1a_CtxMain* pp_Ctx, u8 vp_MapConf, u8 vp_Sub, const u16* pp_AmrConf) {
  // Bit 0 of vp_MapConf separates traffic channels from SDCCH, bit 1 selects half rate or the
  // combined SDCCH/4, and bits 2 to 6 hold the mode. 0x25 is full rate with mode 9, so ChanType 1
  // and ChanMode 2 (EFR). An unknown mode returns early: ChanType is already changed, ChanMode and
  // the field-test values are not.
  t_l1a_CtxMain& c = *pp_Ctx;
  const u8 v_Mode = static_cast<u8>((vp_MapConf >> 2) & 0x1F);
  if (vp_MapConf & 0x01) {
    if (vp_MapConf & 0x02) {  // TCH/H
      c.ChanType = static_cast<u8>(2 + (vp_Sub & 1u));
      switch (v_Mode) {
        case 0:
          // ChanMode has its own numbering, shared by both rates: 0 signalling only, 1 speech, 2
          // EFR, 3 AMR, 4 and up data. Other code relies on this order, testing for data with
          // ChanMode >= 4.
          c.ChanMode = 0;
          break;
        case 1:
          c.ChanMode = 1;
          break;
        case 2:
          c.ChanMode = 4;
          break;
        case 3:
          c.ChanMode = 5;
          break;
        case 17:
          c.ChanMode = 3;
          break;
        default:
          Defense(DIN_BLOCKING_ERROR, L1A_ERR_TCHH_MODE);
          return;
      }
    } else {  // TCH/F
      c.ChanType = 1;
      switch (v_Mode) {
        case 0:
          c.ChanMode = 0;
          break;
        case 1:
          c.ChanMode = 1;
          break;
        case 2:
          c.ChanMode = 4;
          break;
        case 3:
          c.ChanMode = 5;
          break;
        case 4:
          c.ChanMode = 6;
          break;
        case 9:
          c.ChanMode = 2;
          break;
        case 17:
          c.ChanMode = 3;
          break;
        default:
          Defense(DIN_BLOCKING_ERROR, L1A_ERR_TCHF_MODE);
          return;
      }
    }
    // Other modes leave the stored AMR configuration as it was.
    if (v_Mode == 17 && pp_AmrConf != nullptr) std::memcpy(c.AMRConf, pp_AmrConf, sizeof c.AMRConf);
  } else {  // SDCCH/4 on a combined CCCH, or SDCCH/8
    c.SD4Combined = (vp_MapConf & 0x02) != 0;
    // Codes 4 to 7 are SDCCH/4 and 8 to 15 SDCCH/8, so bit 3 tells the kind and the low bits give
    // the subchannel back: subchannel 5 of an SDCCH/8 is 13. l1a1_ModeTchTiming takes the code
    // apart this way.
    c.ChanType = static_cast<u8>(c.SD4Combined ? 4 + (vp_Sub & 3u) : 8 + (vp_Sub & 7u));
    c.ChanMode = 0;
  }
  // The field-test getters read these copies, which change with the request and not with its
  // confirmation.
  s_l1s_Ftm.ChannelMode_DBG = c.ChanMode;
  s_l1s_Ftm.ChannelType_DBG = c.ChanType;
  s_l1s_Ftm.SdcchCombined_DBG = c.SD4Combined ? 1 : 0;
}

void l1a2_2MainCtxSet(t_l1a_CtxMain* pp_New, const Ph_DedicatedReq_t& r) {
  // Fills a new context from the request and takes from the running one what the request leaves
  // open. The running context is not changed, so it can still serve for a return to the old
  // channel.
  t_l1a_CtxMain& n = *pp_New;
  const t_l1a_CtxMain* o = p_l1a_MainCtx;
  // The paging layout belongs to a cell, so it is carried over only when the request stays on the
  // serving carrier and a context is running.
  if (p_l1a_MainCell == nullptr || r.Arfcn != p_l1a_MainCell->BcchFreq || o == nullptr) {
    n.BsAgBlkRes = 1;
    n.BsPaMfrms = 9;
    n.NoMulti51PCH = 0;
  } else {
    n.BsAgBlkRes = o->BsAgBlkRes;
    n.BsPaMfrms = o->BsPaMfrms;
    n.NoMulti51PCH = o->NoMulti51PCH;
  }
  n.GPRS_Access = r.GPRS_Access;
  if (o != nullptr && o->p_Packet != nullptr) l1a8_61SetMultiframeConfig(1);
  n.HandoRef = r.HandoRef;
  n.TxPower = r.TxPower;
  n.Tsc = r.Tsc;
  // The radio-link timeout is coded in steps of four: code 0 means 4, code 4 means 20, code 15
  // means 64.
  n.Rlt = static_cast<s8>((r.Rlt + 1) * 4);
  n.Maio = r.Maio;
  n.Hsn = r.Hsn;
  n.ActMode = r.ActMode;
  n.Scn = r.Scn;
  n.TimeSlotNumber = r.TimeSlot;
  n.StartTime = r.StartTime;
  n.FreqBand = r.FreqBand;
  l1a2_3SetChannel(&n, r.MapConf, r.Scn, r.AMRConf);
  // Ciphering: 2 keeps the running one; 1 starts A5/1 with the given key. A5/2
  // is not supported (the classmark announces none): the order is reported and
  // the running ciphering kept.
  const bool v_Keep = r.CiphMode == 2 || (r.CiphMode == 1 && r.CiphAlgo != 0);
  if (r.CiphMode == 1 && r.CiphAlgo != 0) Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_A5_2);
  if (v_Keep) {
    // With no running context there is nothing to keep, and ciphering starts switched off.
    n.CipheringFlag = o != nullptr ? o->CipheringFlag : 0;
    if (o != nullptr) std::memcpy(n.CipherKey, o->CipherKey, sizeof n.CipherKey);
  } else {
    // An algorithm other than 0 with mode 1 has been sorted out above, so starting gives flag 1
    // and the remaining modes give 0.
    n.CipheringFlag = r.CiphMode == 1 ? static_cast<u8>(r.CiphAlgo + 1) : 0;
    std::memcpy(n.CipherKey, r.CiphKey, sizeof n.CipherKey);
  }
  n.MapConf = r.MapConf;
  n.MaioBefore = r.MaioBefore;
  n.HsnBefore = r.HsnBefore;
  n.NbFreqBefore = r.NbFreqBefore;
  n.FreqBandBefore = r.FreqBandBefore;
  l1a2_12DecodeMobAlloc(r.NbFreq, r.Ma, r.FreqBand, n.Ma, &n.NbAlloc);
  // The list for the time before the start is decoded only when there is both a starting time and
  // such a description. The decoder then replaces the raw count stored above with the number of
  // carriers it found.
  if (r.StartTime != L1_NONE_U16 && r.MaioBefore != L1_NONE_U8)
    l1a2_12DecodeMobAlloc(r.NbFreqBefore, r.MaBefore, r.FreqBandBefore, n.MaBefore, &n.NbFreqBefore);
}

// ---- Orders ------------------------------------------------------------------------------------------

bool l1a1_ModeTchTiming(const t_l1a_CtxMain* pp_Ctx, const t_l1a_CtxCell* pp_Cell, u16 vp_Delay, t_exec_time* pp_Exec,
                        t_gsm_time* pp_Gsm) {
  // Works on one instant in two counts: e is the frame in the local count, g the same frame in the
  // cell's own count, which decides the multiframe position. Both must move together during
  // alignment. Returns false, with the outputs untouched, when the starting time is too near.
  const t_l1a_CtxMain& c = *pp_Ctx;
  const t_l1a_CtxTime& tn = *TimeOf(pp_Cell);
  const bool v_Tch = IsTch(c.ChanType);
  const bool v_HasStart = c.StartTime != L1_NONE_U16;
  u32 d = vp_Delay;
  // An order with a starting time is placed two frames before it, so a delay of 7 puts the order 5
  // frames after the reference. With less than 2 the subtraction would wrap.
  if (v_HasStart) {
    if (d < 2) {
      Defense(DIN_BLOCKING_ERROR, L1A_ERR_START_TOO_CLOSE);
      return false;
    }
    d -= 2;
  }
  u32 e = static_cast<u32>(v_l1a_RefTime) + d;
  u32 g = e + tn.fn_mod42432;
  // A change on a running traffic channel (mode modify) keeps its own timing.
  const bool v_RunningTch = p_l1a_MainCtx != nullptr && IsTch(p_l1a_MainCtx->ChanType) && v_l1a_Mode == 4;
  if (!v_HasStart && !v_Tch) {
    // The SDCCH starts two frames after the order; its first frame is outside
    // the own SDCCH and SACCH blocks' first frames.
    const bool v8 = (c.ChanType & 8) != 0;
    // The shift tables turn the frame number into a position relative to the subchannel's own
    // blocks, so one window test serves all subchannels.
    const u8 sub = static_cast<u8>(c.ChanType & (v8 ? 7u : 3u));
    const u32 x = (g + 2) % 102;
    u32 p = ((x % 51) + (v8 ? a_l1s_Sdcch8Shift[sub] : a_l1s_Sdcch4Shift[sub])) % 51;
    u32 q = (x + (v8 ? a_l1s_Sacch8Shift[sub] : a_l1s_Sacch4Shift[sub])) % 102;
    auto busy = [](u32 v) { return v <= 3 || (v >= 15 && v <= 18); };
    // The pattern repeats after 102 frames, so one round tries every position and the bound keeps
    // the loop finite. With p at 15 and q free, four steps lead to 19, the first frame past the
    // window.
    for (int k = 0; k < 102 && (busy(p) || busy(q)); ++k) {
      ++e;
      ++g;
      p = (p + 1) % 51;
      q = (q + 1) % 102;
    }
  }
  // A newly opened traffic channel is moved to a block boundary. Skipped are orders with a
  // starting time, whose frame is fixed, and AMR or data modes on a running traffic channel.
  if (!v_HasStart && v_Tch && !(c.ChanMode > 2 && v_RunningTch)) {
    u32 v_Add;
    if (c.ChanType & 2) {
      // Half rate goes on to position 4, 13 or 21 of the 26-multiframe. Position 15 adds 6 and
      // reaches 21; position 22 adds 8 and reaches 30, which is 4 of the next multiframe.
      const u32 r = g % 26;
      v_Add = r <= 4 ? 4 - r : r <= 13 ? 13 - r : r <= 21 ? 21 - r : 30 - r;
    } else {
      // Full rate goes on to position 0, 4 or 8 of 13, where the blocks of four frames begin.
      // Position 9 adds 4 because frame 12 carries no traffic block and must be stepped over.
      static const u8 a_Full[13] = {0, 3, 2, 1, 0, 3, 2, 1, 0, 4, 3, 2, 1};
      v_Add = a_Full[g % 13];
    }
    e += v_Add;
    g += v_Add;
  }
  // The timeslot shifts the start within the frame. An offset of 3000 with timeslot 5 gives 3000 +
  // 3125 = 6125, so 1125 in the next local frame. g stays, as it counts the cell's frames and the
  // slot lies in the same one.
  u32 qb = static_cast<u32>(tn.Qb) + L1A_QB_PER_TIMESLOT * c.TimeSlotNumber;
  if (qb >= L1_QB_PER_FRAME) {
    qb -= L1_QB_PER_FRAME;
    ++e;
  }
  // Data on a running traffic channel is aligned here instead, after the carry from the quarter
  // bits. Remainders 0 to 3 go on to 4, 5 to 7 to 8, and 9 to 11 to 12; 4, 8 and 12 stay.
  if (!v_HasStart && v_RunningTch && v_Tch && c.ChanMode >= 4) {
    const u32 r = e % 13;
    if (r < 12) {
      const u32 v_Next = r < 4 ? 4 : r < 8 ? 8 : 12;
      const u32 v_Add = (r == 4 || r == 8) ? 0 : (r == 0 ? 4 : v_Next - r);
      e += v_Add;
      g += v_Add;
    }
  }
  u16 v_Div = tn.fn_div42432;
  // The full GSM frame number is 42432 times the upper part plus g. The upper part runs from 0 to
  // 63, since 64 such rounds make one hyperframe, so it wraps together with g.
  while (g >= L1_FN_MOD) {
    g -= L1_FN_MOD;
    v_Div = static_cast<u16>(v_Div >= 63 ? 0 : v_Div + 1);
  }
  if (e >= L1_FN_MOD) e -= L1_FN_MOD;

  *pp_Exec = {static_cast<u16>(e), static_cast<u16>(qb)};
  *pp_Gsm = {static_cast<u16>(g), v_Div};
  return true;
}

// Turns a filled context into one mode order for L1S. vp_Code names the request behind it and
// decides which fields are real and which are marked unchanged. Nothing is posted when the context
// or cell is missing, the timing is refused or the queue has no room.
void l1a1_25CreateModeTchReq(t_l1a_CtxMain* pp_Ctx, t_l1a_CtxCell* pp_Cell, u16 vp_Delay, u16 vp_Code) {
  if (pp_Ctx == nullptr || pp_Cell == nullptr) {
    Defense(DIN_BLOCKING_ERROR, L1A_ERR_DEDI_NO_CONTEXT);
    return;
  }
  const t_l1a_CtxMain& c = *pp_Ctx;
  const bool v_Tch = IsTch(c.ChanType);
  t_exec_time v_Exec{};
  t_gsm_time v_Gsm{};
  if (!l1a1_ModeTchTiming(pp_Ctx, pp_Cell, vp_Delay, &v_Exec, &v_Gsm)) return;
  // The queue entry is taken only after the timing is accepted, so a refused order leaves no
  // half-filled entry behind.
  void* p = l1a2_17FifoAlloc(v_Tch ? MP_mode_TCH_req : MP_mode_SDCCH_req);
  if (p == nullptr) return;
  // The TCH order begins with the SDCCH order's fields.
  auto* o = static_cast<t_mode_SDCCH_req*>(p);
  o->exec_time = v_Exec;
  o->gsm_time = v_Gsm;
  o->access_bursts.random_ref = c.HandoRef;
  o->access_bursts.bsic = pp_Cell->Near != nullptr ? pp_Cell->Near->BSIC : 0;
  u8 v_Type = 0;
  if (vp_Code != PH_MOD_CHANNEL_REQ) {
    // The low three bits of ActMode give the kind of change: 0 is the non-synchronised handover, 1
    // to 3 the synchronised kinds, where bit 5 chooses between types 1 and 0. Assignment and
    // return to the old channel carry 4 and get type 0.
    switch (c.ActMode & 7u) {
      case 0:
        v_Type = 3;
        break;
      case 1:
      case 2:
      case 3:
        v_Type = (c.ActMode & 0x20) ? 1 : 0;
        break;
      default:
        v_Type = 0;
        break;
    }
  }
  o->access_bursts.type = v_Type;
  if (vp_Code == PH_MOD_CHANNEL_REQ) {
    // A mode modify stays on the same radio link, so the link counter, timing advance and power
    // must go on undisturbed.
    o->rlc = L1A_UNCHANGED;
    o->ta_power = {L1A_UNCHANGED, L1A_UNCHANGED};
  } else {
    o->rlc = static_cast<u8>(c.Rlt);
    o->ta_power = {c.TimingAdvance, c.TxPower};
  }
  FillChanDesc(&o->chan_desc, c);
  o->ciphering.ciphermode = c.CipheringFlag;
  std::memcpy(o->ciphering.cipherkey, c.CipherKey, sizeof c.CipherKey);
  o->c0_arfcn = pp_Cell->BcchFreq;
  o->agc = L1_AGC_NONE;
  o->gprs_access = c.GPRS_Access;
  // Until the starting time the channel hops on the earlier description; l1a1_26CreateFreqRedefReq
  // later brings the final one. Callers that want the final allocation at once clear MaioBefore
  // first.
  if (c.StartTime != L1_NONE_U16 && c.MaioBefore != L1_NONE_U8) {
    FillMa(&o->ma, c.MaioBefore, c.HsnBefore, c.NbFreqBefore, c.MaBefore);
    o->FreqBand = c.FreqBandBefore;
  } else {
    FillMa(&o->ma, c.Maio, c.Hsn, c.NbAlloc, c.Ma);
    o->FreqBand = c.FreqBand;
  }
  v_l1a_QbOffset = v_Exec.qb;
  if (v_Tch) {
    auto* t = static_cast<t_mode_TCH_req*>(p);
    // These three words stand for no AMR configuration.
    const bool v_NoAmr = c.AMRConf[0] == 0 && c.AMRConf[1] == 0xFFFF && c.AMRConf[2] == 0xFFFF;
    if (vp_Code == PH_REESTAB_REQ) {
      // A return to the old channel sends no configuration, only action 2. Action 1 is the one
      // that comes with amr_config filled in.
      t->config_action = 2;
    } else if (vp_Code == PH_MOD_CHANNEL_REQ) {
      t->config_action = 1;
      std::memcpy(t->amr_config, c.AMRConf, sizeof t->amr_config);
    } else if (v_NoAmr) {
      t->config_action = 3;
    } else {
      t->config_action = 1;
      std::memcpy(t->amr_config, c.AMRConf, sizeof t->amr_config);
    }
  }
  l1a2_16FifoSend(p);
}

// Orders the context's present allocation from frame vp_Start on. The caller must pass an existing
// context and have updated its allocation before the call.
void l1a1_26CreateFreqRedefReq(t_l1a_CtxMain* pp_Ctx, t_l1a_CtxCell* pp_Cell, u16 vp_Start) {
  auto* o = static_cast<t_freq_redef_req*>(l1a2_17FifoAlloc(MP_freq_redef_req));
  if (o == nullptr) return;
  const t_l1a_CtxMain& c = *pp_Ctx;
  u16 v_Div = TimeOf(pp_Cell)->fn_div42432;
  // A start below the reference time is taken to lie past the wrap of the count, so the upper part
  // goes up by one. With reference 42430 and start 5, an upper part of 10 becomes 11.
  if (vp_Start < v_l1a_RefTime) v_Div = static_cast<u16>(v_Div >= 63 ? 0 : v_Div + 1);
  o->gsm_time = {static_cast<u16>(vp_Start % L1_FN_MOD), v_Div};
  FillChanDesc(&o->chan_desc, c);
  FillMa(&o->ma, c.Maio, c.Hsn, c.NbAlloc, c.Ma);
  o->FreqBand = c.FreqBand;
  l1a2_16FifoSend(o);
}

// The light form of a mode change: it carries no execution time, access bursts or ciphering.
// l1a1_11ModChannelReq uses it when the channel stays on the same side of the line between speech
// or signalling and data.
void l1a1_30CreateChanModeReq() {
  if (p_l1a_MainCtx == nullptr) return;
  auto* o = static_cast<t_chan_mode_req*>(l1a2_17FifoAlloc(MP_chan_mode_req));
  if (o == nullptr) return;
  const t_l1a_CtxMain& c = *p_l1a_MainCtx;
  FillChanDesc(&o->chan_desc, c);
  FillMa(&o->ma, c.Maio, c.Hsn, c.NbAlloc, c.Ma);
  std::memcpy(o->amr_config, c.AMRConf, sizeof o->amr_config);
  l1a2_16FifoSend(o);
}

// ---- Requests ----------------------------------------------------------------------------------------

void l1a1_8DedicatedReq(Msg_t* pp_Msg) {
  // Can run twice for one request. The first pass builds the new context and either orders the
  // channel or holds the message until its starting time; the second, marked by
  // v_l1a_HoStartTimeExpired, finishes from the stored context. The old context stays the main one
  // until L1S confirms.
  const Ph_DedicatedReq_t& r = pp_Msg->Body.Ph_DedicatedReq;
  l1a7_3StopPackTransferTimer();
  l1a7_4StopPackDlSingleBlockTimer();
  l1a7_5StopPackUlSingleBlockTimer();
  if (v_l1a_HoStartTimeExpired) {
    // The held request at its starting time.
    t_l1a_CtxMain* n = p_l1a_NewMainCtx;
    if (n == nullptr || p_l1a_NewMainCell == nullptr) {
      Defense(DIN_BLOCKING_ERROR, L1A_ERR_DEDI_NO_CONTEXT);
      v_l1a_HoStartTimeExpired = false;
      return;
    }
    // Starting times are given in the new cell's count, so the local reference is converted first:
    // 42000 with an offset of 1000 is frame 568.
    const u16 ref = static_cast<u16>((v_l1a_RefTime + TimeOf(p_l1a_NewMainCell)->fn_mod42432) % L1_FN_MOD);
    const u16 d = l1a2_15CalcDelay(n->StartTime, ref, &n->StartTime);
    // Without an earlier description no channel order has gone out yet, so it goes now. Otherwise
    // that order was posted when the request was held, and only the allocation has to change.
    if (n->MaioBefore == L1_NONE_U8) {
      l1a1_25CreateModeTchReq(n, p_l1a_NewMainCell, d, PH_DEDICATED_REQ);
    } else {
      n->MaioBefore = L1_NONE_U8;
      // While this is set, l1a1_19ModeTchCnf does not exchange the contexts for a dedicated
      // request.
      v_l1a_SecondChanDesc = 1;
      l1a1_26CreateFreqRedefReq(n, p_l1a_NewMainCell, r.StartTime);
    }
    // Cleared only after the order is built, because the timing depends on whether a starting time
    // is present.
    n->StartTime = L1_NONE_U16;
    v_l1a_LastRRMsg = PH_DEDICATED_REQ;
    v_l1a_HoStartTimeExpired = false;
    p_l1a_HoMsg = nullptr;
    return;
  }
  ++s_l1s_Dbg.NbDedicated;
  v_l1a_SecondChanDesc = 0;
  // A context left from an earlier request that never became the main one is released here, unless
  // it is in use as the running context or the one kept for a return.
  if (p_l1a_NewMainCtx != nullptr && p_l1a_NewMainCtx != p_l1a_MainCtx && p_l1a_NewMainCtx != s_Reestab.Ctx)
    FreeCtx(p_l1a_NewMainCtx);
  t_l1a_CtxMain* n = l1a_MainAlloc();
  p_l1a_NewMainCtx = n;
  if (n == nullptr) {
    Defense(DIN_BLOCKING_ERROR, L1A_ERR_DEDI_NO_CONTEXT);
    return;
  }
  l1a2_2MainCtxSet(n, r);
  // Maps the kind of change to the event texts of the field test: 0 to NSH, 1 to SH, 2 to PSH, 3
  // to SSH and the rest to AS.
  static const u8 a_Event[8] = {1, 3, 2, 4, 0, 0, 0, 0};
  s_l1a_Dbg.LastEvent = a_Event[r.ActMode & 7u];
  const u8 v_Act = static_cast<u8>(r.ActMode & 7u);
  const bool v_OtherCell = p_l1a_MainCell == nullptr || r.Arfcn != p_l1a_MainCell->BcchFreq;
  if (v_OtherCell) {
    // The target must be a cell whose timing is known. One already moved to the deleted list still
    // has its record, so it is brought back instead of being refused.
    t_l1a_CtxCell* t = l1a2_42FindCellNear(&s_l1a_SyncCellList, r.Arfcn);
    if (t == nullptr) {
      t = l1a2_42FindCellNear(&s_l1a_DeletedCellList, r.Arfcn);
      if (t != nullptr) {
        l1a_ListRemove(&s_l1a_DeletedCellList, t);
        l1a_ListAppend(&s_l1a_SyncCellList, t);
      }
    }
    // Without timing neither the advance nor the start can be worked out, so the new context is
    // released and RR is told at once; the old channel goes on.
    if (t == nullptr || t->Near == nullptr) {
      FreeCtx(n);
      p_l1a_NewMainCtx = nullptr;
      SendDedicatedCnf(L1_CRT_DEDI_NO_CELL, 0, 0, 0);
      return;
    }
    // The old serving carrier becomes a neighbour; the search first avoids a second entry for it.
    if (p_l1a_MainCell != nullptr && l1a2_34FindCellInBaArray(p_l1a_MainCell->BcchFreq) == L1_NONE_U8)
      l1a2_35InsertInBaArray(p_l1a_MainCell->BcchFreq);
    // Remembers where to go back to. Null, as set for an assignment in the same cell, means that a
    // return stays in the present cell.
    s_Reestab.Cell = p_l1a_MainCell;
    const t_l1a_CtxTime& tt = *TimeOf(t);
    const t_l1a_CtxTime& to = *TimeOf(p_l1a_MainCell);
    const s32 v_OldTa = p_l1a_MainCtx != nullptr ? p_l1a_MainCtx->TimingAdvance : 0;
    // Signed: a target cell whose frames begin earlier gives a negative difference.
    vl_l1a_MobileTimeDiff = v_OldTa + static_cast<s32>(L1A_HO_QB_UNITS) * FrameDiff(tt.fn_mod42432, to.fn_mod42432) +
                            (static_cast<s32>(tt.Qb) - static_cast<s32>(to.Qb)) / 2;
    s32 v_Ta = 0;
    switch (v_Act) {
      case 0:
        v_Ta = 0;
        break;
      case 1:
        // Synchronised cells differ by whole frames, so the remainder is the advance itself: 7510
        // gives 10.
        v_Ta = vl_l1a_MobileTimeDiff % static_cast<s32>(L1A_HO_QB_UNITS);
        break;
      case 2:
        v_Ta = r.TimAdv == L1A_UNCHANGED ? 1 : r.TimAdv;
        break;
      case 3:
        // Here the network has told the real difference between the cells; what is left of the
        // measured one is the advance.
        v_Ta = vl_l1a_MobileTimeDiff - r.RealTimeDiff;
        break;
      default:
        v_Ta = r.TimAdv == L1A_UNCHANGED ? 0 : r.TimAdv;
        break;
    }
    // Small timing errors can push the result below zero, which the unsigned field could not hold.
    if (v_Ta < 0) v_Ta = 0;
    if (v_Ta > L1A_TA_MAX) {
      // Bit 3 of ActMode asks for a refusal when the advance is out of range; without it the value
      // is limited to 63 and the handover goes ahead.
      if (r.ActMode & 0x08) {
        FreeCtx(n);
        p_l1a_NewMainCtx = nullptr;
        SendDedicatedCnf(L1_CRT_DEDI_TA_RANGE, 0, 0, 0);
        return;
      }
      v_Ta = L1A_TA_MAX;
    }
    n->TimingAdvance = static_cast<u8>(v_Ta);
    if (v_Act == 0)
      ++s_l1s_Dbg.AHO;
    else
      ++s_l1s_Dbg.SHO;
    p_l1a_NewMainCell = t;
  } else {
    p_l1a_NewMainCell = p_l1a_MainCell;
    s_Reestab.Cell = nullptr;
    vl_l1a_MobileTimeDiff = 0;
    // Within the cell the distance does not change, so an absent value falls back to the running
    // advance.
    n->TimingAdvance =
        r.TimAdv != L1A_UNCHANGED ? r.TimAdv : (p_l1a_MainCtx != nullptr ? p_l1a_MainCtx->TimingAdvance : 0);
    if (IsSdcch(n->ChanType))
      ++s_l1s_Dbg.NbSdcch;
    else
      ++s_l1s_Dbg.NbTch;
  }
  const u16 ref = static_cast<u16>((v_l1a_RefTime + TimeOf(p_l1a_NewMainCell)->fn_mod42432) % L1_FN_MOD);
  const u16 d = l1a2_15CalcDelay(n->StartTime, ref, &n->StartTime);
  // Starts up to 10 frames ahead are ordered directly. For later ones the message is held and
  // comes back through this handler, so it has to remain valid; with an earlier description the
  // channel is opened now and used until then.
  if (d > 10) {
    p_l1a_HoMsg = pp_Msg;
    l1a0_6HoldRequest(L1A_TIMER_HO, pp_Msg, d);
    if (n->MaioBefore != L1_NONE_U8) {
      ++v_l1a_FreqRedefAndReestab;
      l1a1_25CreateModeTchReq(n, p_l1a_NewMainCell, L1_MIN_DELAY, PH_DEDICATED_REQ);
    }
    return;
  }
  // Counts channel changes made while a frequency redefinition is held, so that l1a1_12ModAllocReq
  // can tell which context the redefinition was meant for.
  ++v_l1a_FreqRedefAndReestab;
  // The start is so near that the earlier description is dropped; this must precede the order,
  // which would otherwise pick it.
  n->MaioBefore = L1_NONE_U8;
  l1a1_25CreateModeTchReq(n, p_l1a_NewMainCell, d, PH_DEDICATED_REQ);
}

void l1a1_9ReestabReq(Msg_t*) {
  // Goes back to the context that l1a1_19ModeTchCnf put aside when the new channel was confirmed.
  // If none was kept, an error is reported and nothing is ordered.
  t_l1a_CtxMain* n = s_Reestab.Ctx;
  if (n == nullptr) {
    Defense(DIN_BLOCKING_ERROR, L1A_ERR_REESTAB_NO_CONTEXT);
    return;
  }
  // Kind 4 keeps the order from being treated as a handover: its access-burst type becomes 0.
  n->ActMode = static_cast<u8>((n->ActMode & ~0x07u) | 0x04u);
  t_l1a_CtxCell* c = p_l1a_MainCell;
  // A kept cell means the failed attempt was in another one. That cell goes back among the
  // neighbours and the order is for the old cell.
  if (s_Reestab.Cell != nullptr) {
    if (p_l1a_NewMainCell != nullptr && l1a2_34FindCellInBaArray(p_l1a_NewMainCell->BcchFreq) == L1_NONE_U8)
      l1a2_35InsertInBaArray(p_l1a_NewMainCell->BcchFreq);
    c = s_Reestab.Cell;
  }
  if (p_l1a_NewMainCtx != nullptr && p_l1a_NewMainCtx != p_l1a_MainCtx && p_l1a_NewMainCtx != n)
    FreeCtx(p_l1a_NewMainCtx);
  p_l1a_NewMainCtx = n;
  p_l1a_NewMainCell = c;
  // A request still held for its starting time must not open the abandoned channel later.
  l1a0_5StopHoTimer();
  // Takes back the count of the failed change, so a held redefinition again applies to the running
  // context.
  if (v_l1a_FreqRedefAndReestab > 0) --v_l1a_FreqRedefAndReestab;
  l1a1_25CreateModeTchReq(n, c, L1_MIN_DELAY, PH_REESTAB_REQ);
  ++s_l1s_Dbg.HO_Fail;
}

void l1a1_10HoEndReq(Msg_t* pp_Msg) {
  const u8 ta = pp_Msg->Body.Ph_HoEndReq.TimAdv;
  if (p_l1a_MainCtx != nullptr) {
    p_l1a_MainCtx->TimingAdvance = ta;
    // Keeps the DTX and power-control bits and sets kind 4, so later orders from this context are
    // no longer handover orders.
    p_l1a_MainCtx->ActMode = static_cast<u8>((p_l1a_MainCtx->ActMode & 0xC0u) | 0x04u);
  }
  auto* o = static_cast<t_HO_end_req*>(l1a2_17FifoAlloc(MP_HO_end_req));
  if (o == nullptr) return;
  o->ta = ta;
  l1a2_16FifoSend(o);
}

void l1a1_11ModChannelReq(Msg_t* pp_Msg) {
  const Ph_ModChannelReq_t& r = pp_Msg->Body.Ph_ModChannelReq;
  t_l1a_CtxMain* c = p_l1a_MainCtx;
  if (c == nullptr) return;
  // Must be read before l1a2_3SetChannel overwrites it, as the choice below compares the old mode
  // with the new.
  const u8 v_OldMode = c->ChanMode;
  c->Tsc = r.Tsc;
  c->Maio = r.Maio;
  c->Hsn = r.Hsn;
  l1a2_3SetChannel(c, r.MapConf, c->Scn, r.AMRConf);
  const u8 m = static_cast<u8>((r.MapConf >> 2) & 0x1F);
  // Mode codes 0, 1, 9 and 17 are signalling or speech, the rest data. Going from 9.6 data to code
  // 1 crosses the line and needs a full mode order; going from code 1 to 9 needs only the
  // channel-mode order.
  const bool v_NewData = !(m == 0 || m == 1 || m == 9 || m == 17);
  const bool v_OldData = v_OldMode >= 4;
  if (v_NewData == v_OldData)
    l1a1_30CreateChanModeReq();
  else
    l1a1_25CreateModeTchReq(c, p_l1a_MainCell, L1_MIN_DELAY, PH_MOD_CHANNEL_REQ);
}

void l1a1_12ModAllocReq(Msg_t* pp_Msg) {
  const Ph_ModAllocReq_t& r = pp_Msg->Body.Ph_ModAllocReq;
  t_l1a_CtxMain* c = p_l1a_MainCtx;
  if (c == nullptr) return;
  if (r.Maio == L1_NONE_U8) {
    // A question only: is the starting time still ahead?
    c->StartTime = r.StartTime;
    (void)l1a2_15CalcDelay(c->StartTime, v_l1a_RefTime, &c->StartTime);
    // The context's starting time serves as scratch here: if the delay calculation has cleared it,
    // the time is past and the answer is 4, otherwise 0. It is reset afterwards so that no later
    // order takes it for a real start.
    Msg_t* p = l1a2_41BuildCnfMsg(c->StartTime == L1_NONE_U16 ? 4 : 0);
    c->StartTime = L1_NONE_U16;
    if (p != nullptr) l1a2_19SendRRMsg(p, PH_MOD_ALLOC_CNF);
    return;
  }
  if (r.StartTime == L1_NONE_U16) {
    Defense(DIN_BLOCKING_ERROR, L1A_ERR_REDEF_NO_START);
    return;
  }
  const u16 d = l1a2_15CalcDelay(r.StartTime, v_l1a_RefTime, nullptr);
  // The running allocation stays untouched while the request is held, and the count restarts so
  // that it covers only changes made in the meantime.
  if (d > 10) {
    p_l1a_FreqRedef = pp_Msg;
    v_l1a_FreqRedefAndReestab = 0;
    l1a0_6HoldRequest(L1A_TIMER_FREQ_REDEF, pp_Msg, d);
    return;
  }
  // A pending redefinition means that this call is the held request coming back at its time.
  if (p_l1a_FreqRedef != nullptr) {
    p_l1a_FreqRedef = nullptr;
    // With no channel change since, the running context is the right one. After one change the old
    // channel is the one kept for a return, so its allocation is updated without an order to L1S.
    // After more changes the redefinition is dropped.
    if (v_l1a_FreqRedefAndReestab == 0) {
      UpdateAllocation(c, r);
      l1a1_26CreateFreqRedefReq(c, p_l1a_MainCell, r.StartTime);
    } else if (v_l1a_FreqRedefAndReestab == 1 && s_Reestab.Ctx != nullptr) {
      UpdateAllocation(s_Reestab.Ctx, r);
    }
    return;
  }
  UpdateAllocation(c, r);
  // The sum is folded into the count; if it wraps, l1a1_26CreateFreqRedefReq sees a start below
  // the reference and raises the upper part.
  l1a1_26CreateFreqRedefReq(c, p_l1a_MainCell, static_cast<u16>((v_l1a_RefTime + L1_MIN_DELAY) % L1_FN_MOD));
}

void l1a1_13CipheringReq(Msg_t* pp_Msg) {
  const Ph_CipheringReq_t& r = pp_Msg->Body.Ph_CipheringReq;
  t_l1a_CtxMain* c = p_l1a_MainCtx;
  if (c == nullptr) return;
  // Tested before the key is copied, so the running key survives.
  if (r.CiphMode == 1 && r.CiphAlgo != 0) {
    // A5/2 is not supported: reported, the running ciphering stays.
    Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_A5_2);
    return;
  }
  std::memcpy(c->CipherKey, r.CiphKey, sizeof c->CipherKey);
  // Mode 1 with algorithm 0 gives flag 1, mode 2 leaves the flag, and other values switch
  // ciphering off. The order is posted in each case, with the key from this request.
  if (r.CiphMode == 1)
    c->CipheringFlag = static_cast<u8>(r.CiphAlgo + 1);
  else if (r.CiphMode != 2)
    c->CipheringFlag = 0;
  auto* o = static_cast<t_ciphering_req*>(l1a2_17FifoAlloc(MP_ciphering_req));
  if (o == nullptr) return;
  o->ciphering.ciphermode = c->CipheringFlag;
  std::memcpy(o->ciphering.cipherkey, c->CipherKey, sizeof c->CipherKey);
  l1a2_16FifoSend(o);
}

void l1a1_14ModSysinfoReq(Msg_t* pp_Msg) {
  const Ph_ModSysinfoReq_t& r = pp_Msg->Body.Ph_ModSysinfoReq;
  t_l1a_CtxMain* c = p_l1a_MainCtx;
  if (c == nullptr) return;
  u8 v_Rlc = L1A_UNCHANGED;
  // An absent timeout leaves the context alone and is passed on as 255; otherwise the same coding
  // as in l1a2_2MainCtxSet applies.
  if (r.Rlt != L1A_UNCHANGED) {
    c->Rlt = static_cast<s8>((r.Rlt + 1) * 4);
    v_Rlc = static_cast<u8>(c->Rlt);
  }
  // Only bits 7 and 6 are taken over; the kind of change in the low bits must survive.
  c->ActMode = static_cast<u8>((c->ActMode & 0x3Fu) | (r.ActMode & 0xC0u));
  auto* o = static_cast<t_mod_sysinfo_req*>(l1a2_17FifoAlloc(MP_mod_sysinfo_req));
  if (o == nullptr) return;
  o->rlc = v_Rlc;
  o->dtx = static_cast<u8>((r.ActMode >> 7) & 1u);
  o->pwrc = static_cast<u8>((r.ActMode >> 6) & 1u);
  l1a2_16FifoSend(o);
}

// ---- Results -----------------------------------------------------------------------------------------

void l1a1_19ModeTchCnf(Msg_t* pp_Msg) {
  t_l1a_CtxMain* n = p_l1a_NewMainCtx;
  t_l1a_CtxCell* nc = p_l1a_NewMainCell;
  if (n == nullptr || nc == nullptr) return;  // a channel L1A did not ask for: nothing to swap
  const auto* m = reinterpret_cast<const t_mode_SDCCH_cnf*>(pp_Msg);
  // The reference time follows the new channel's cell and timeslot.
  t_l1a_CtxMain* v_OldCtx = p_l1a_MainCtx;
  t_l1a_CtxCell* v_OldCell = p_l1a_MainCell;
  // l1a1_31ChangeModeCnf works on the main pointers, so the new pair is put in for the call and
  // taken out again. The cases below still need the old pair to decide what to keep and what to
  // release.
  p_l1a_MainCtx = n;
  p_l1a_MainCell = nc;
  l1a1_31ChangeModeCnf();
  p_l1a_MainCtx = v_OldCtx;
  p_l1a_MainCell = v_OldCell;
  switch (v_l1a_LastRRMsg) {
    case PH_DEDICATED_REQ:
      if (v_l1a_SecondChanDesc) break;
      p_l1a_MainCell = nc;
      // Only one context is kept for a return. The earlier one is released before the running one
      // takes its place, unless it is one of the two in use.
      if (s_Reestab.Ctx != nullptr && s_Reestab.Ctx != v_OldCtx && s_Reestab.Ctx != n) FreeCtx(s_Reestab.Ctx);
      s_Reestab.Ctx = v_OldCtx;
      p_l1a_MainCtx = n;
      p_l1a_NewMainCtx = nullptr;
      SendDedicatedCnf(L1_CRT_DONE, m->c_value, m->rxqual, m->sign_var);
      break;
    case PH_REESTAB_REQ: {
      p_l1a_MainCell = nc;
      // The abandoned channel's context is released and the way back is closed: the context
      // restored is now the main one and must not also stay registered for a return.
      if (v_OldCtx != n) FreeCtx(v_OldCtx);
      p_l1a_MainCtx = n;
      p_l1a_NewMainCtx = nullptr;
      s_Reestab.Ctx = nullptr;
      s_Reestab.Cell = nullptr;
      Msg_t* p = l1a2_41BuildCnfMsg(L1_CRT_DONE);
      if (p != nullptr) l1a2_19SendRRMsg(p, PH_REESTAB_CNF);
      break;
    }
    default:
      break;
  }
}

void l1a1_22RxSacchInd(Msg_t* pp_Msg) {
  const auto* m = reinterpret_cast<const t_SACCH_ind*>(pp_Msg);
  // A block received with errors is neither read for orders nor passed on, but the measurements
  // further down are still reported.
  if (m->bfi == 0) {
    u8 v_Block[23];
    std::memcpy(v_Block, m->data, 22);
    v_Block[22] = m->data23;
    // SACCH layer-1 header (GSM 04.04): ordered MS power level in octet 0
    // (bits 5-1), ordered timing advance in octet 1 (bits 7-1; all ones: none).
    if (p_l1a_MainCtx != nullptr) {
      const u8 ta = static_cast<u8>(v_Block[1] & 0x7F);
      // The ordered value is limited to 63, so 70 is stored as 63, while 127 leaves the running
      // advance as it is.
      if (ta != L1A_SACCH_TA_UNCHANGED) p_l1a_MainCtx->TimingAdvance = ta > L1A_TA_MAX ? L1A_TA_MAX : ta;
      p_l1a_MainCtx->TxPower = static_cast<u8>(v_Block[0] & 0x1F);
    }
    Msg_t* p = NewPrimitive<Ph_DataInd_t>();
    if (p != nullptr) {
      Ph_DataInd_t& d = p->Body.Ph_DataInd;
      d.DataChanType = 1;
      std::memcpy(d.Data, v_Block, sizeof d.Data);
      d.Bfi = 0;
      l1a2_21SendL2Msg(p, PH_DATA_IND);
    }
  }
  if (m->meas.meas_valid == 0) return;
  Msg_t* p = NewPrimitive<Ph_DediMeasInd_t>();
  if (p == nullptr) return;
  Ph_DediMeasInd_t& d = p->Body.Ph_DediMeasInd;
  d.Arfcn = p_l1a_MainCell != nullptr ? p_l1a_MainCell->BcchFreq : L1_NONE_U16;
  d.RxLevFull = DediRxLev(m->meas.rxlev_full);
  d.RxLevSub = DediRxLev(m->meas.rxlev_sub);
  d.RxQualFull = m->meas.rxqual_full;
  d.RxQualSub = m->meas.rxqual_sub;
  d.DtxUsed = m->meas.dtx;
  // Kept for the field-test getters of received level and quality.
  s_l1a_Dbg.RxLev = d.RxLevFull;
  s_l1a_Dbg.RxQual = d.RxQualFull;
  // The length counts five leading units and then two per neighbour: 17 gives 6 neighbours, and 5
  // or less gives none. With a locked cell no neighbours are reported.
  u32 v_Count = (v_l1a_LockedCell == 0 && m->meas.length > 5) ? (m->meas.length - 5u) / 2u : 0;
  if (v_Count > L1_BA_MAX) v_Count = L1_BA_MAX;
  const u16 v_Main = d.Arfcn;
  // Carriers with a synchronised cell (not the serving one) are near
  // candidates; MeasNear has room for six: the strongest six stay near, the
  // others are reported as far. Both lists keep the report's order.
  Measure_t a_All[L1_BA_MAX];
  bool a_Synced[L1_BA_MAX];
  u32 v_Candidates = 0;
  for (u32 i = 0; i < v_Count; ++i) {
    const u16 f = m->meas.freq_neighb[i];
    a_All[i] = {f, l1a2_38RxLevFromHalfDbm(m->meas.rxlev_neighb[i])};
    a_Synced[i] = f != v_Main && l1a2_42FindCellNear(&s_l1a_SyncCellList, f) != nullptr;
    if (a_Synced[i]) ++v_Candidates;
  }
  while (v_Candidates > L1A_MEAS_NEAR_MAX) {
    // Drop the weakest candidate (an unknown level, 255, counts as the weakest; the later one on a tie).
    u32 w = v_Count;
    for (u32 i = 0; i < v_Count; ++i) {
      if (!a_Synced[i]) continue;
      const u8 li = a_All[i].RxLev, lw = w < v_Count ? a_All[w].RxLev : 0;
      // The start value 1000 lets the first candidate win, and the <= prefers the later one. With
      // levels 20, 255, 15 and 15 the order of removal is the 255, then the last 15.
      const int ki = li == 255 ? -1 : li, kw = w < v_Count ? (lw == 255 ? -1 : lw) : 1000;
      if (ki <= kw) w = i;
    }
    a_Synced[w] = false;
    --v_Candidates;
  }
  // The counters start at 0 because NewPrimitive cleared the body.
  for (u32 i = 0; i < v_Count; ++i) {
    if (a_Synced[i])
      d.MeasNear[d.NbMeasNear++] = a_All[i];
    else
      d.MeasFar[d.NbMeasFar++] = a_All[i];
  }
  l1a2_19SendRRMsg(p, PH_DEDI_MEASURE_IND);
}
