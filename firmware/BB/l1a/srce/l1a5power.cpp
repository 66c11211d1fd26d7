// The power campaign: the level of every carrier of the requested bands (or of
// a given list), measured through the power pseudo-cell in chunks of at most
// 185 carriers per MP_power_req: a gain (AGC) search first, then one or five
// measurement passes, averaged into one PH_POWER_IND per band group.
#include <cstring>

#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1s.h"
#include "l1a_mp.h"
#include "l1a_task.h"
#include "rtkgener.h"

power_campaign_t s_l1a_PowCamp;
// Set when a campaign starts and null again when it ends; the send and result steps work through
// it.
power_campaign_t* p_l1a_PowCamp = nullptr;
band_feature_t s_band_feature;
// A second band group is stored behind the first, so both tables need room for the two together:
// 124 + 299 and 174 + 374 carriers when every band is asked for.
t_agc_arfcn s_l1a_TabAgcArfcn[L1A_POW_TAB_SIZE];
// During the gain search zero means "not found yet". Afterwards the entry holds the sum of the
// found level and the levels of the passes.
s16 a_l1a_TabPower[L1A_POW_TAB_SIZE];
u16 v_l1a_LockedCell = 0;

namespace {

constexpr s16 LEVEL_MIN = -220, LEVEL_MAX = 100;
constexpr s16 GAIN_START = -192;
constexpr u16 CHUNK_MAX = L1_POWER_REQ_MAX;
constexpr u16 AGC_DURATION = 44;
// The state moves from first to gain search once the first request is sent, then through passes 2
// to 6. A single-pass campaign enters directly at 6.
constexpr u8 ST_FIRST = 0, ST_AGC = 1, ST_PASS_FIRST = 2, ST_PASS_LAST = 6;
// Carriers of each band (GSM 05.05).
constexpr u16 N_GSM850 = 124, N_PCS1900 = 299, N_EGSM = 174, N_GSM900 = 124, N_DCS = 374;

s16 Clamp(s16 x) { return x < LEVEL_MIN ? LEVEL_MIN : (x > LEVEL_MAX ? LEVEL_MAX : x); }
// The gain for the next measurement of a carrier measured at x.
s16 NextGain(s16 x) {
  // The gain is set 28 above the level so that the carrier lies in the middle of the 56-wide
  // window tested in l1a5_9AgcSearchCnf. A level of -160 gives -132, whose window runs from -188
  // to -132. The upper limit of 101 stays just above the highest clamped level, 100.
  s32 g = static_cast<s32>(x) + 28;
  if (g > 101) g = 101;
  if (g < -219) g = LEVEL_MIN;
  return static_cast<s16>(g);
}
u16 Cap(u32 n) { return static_cast<u16>(n > CHUNK_MAX ? CHUNK_MAX : n); }

const Ph_PowerReq_t* Request() { return p_l1a_PhPowerReq != nullptr ? &p_l1a_PhPowerReq->Body.Ph_PowerReq : nullptr; }

u16 NotFound() {
  u16 n = 0;
  for (u16 i = 0; i < s_band_feature.NbFreqAllBand; ++i)
    if (p_l1a_PowCamp->TabPower[i] == 0) ++n;
  return n;
}

// RXLEV (GSM 05.08) of a level in dBm; 255 stays "no measurement".
u8 RxLevOfDbm(s32 vp_Dbm) {
  if (vp_Dbm == 255) return L1_RXLEV_NONE;
  if (vp_Dbm <= -110) return 0;
  if (vp_Dbm >= -47) return 63;
  // -100 dBm gives RXLEV 10.
  return static_cast<u8>(vp_Dbm + 110);
}

}  // namespace

// vp_Last is included, so 0 to 124 fills 125 entries. A list is read from its own start, whatever
// vp_First is.
void l1a5_7CreateFreqTab(t_agc_arfcn* pp_Tab, s16* pp_Power, u16 vp_First, u16 vp_Last, const u16* pp_List) {
  for (u32 i = 0; i + vp_First <= vp_Last; ++i) {
    pp_Tab[i].arfcn = pp_List != nullptr ? pp_List[i] : static_cast<u16>(vp_First + i);
    pp_Tab[i].agc = GAIN_START;
    pp_Power[i] = 0;
  }
}

// Prepares the tables for one band group. NrPwrLastBand must be set beforehand: 0 for the first
// group, the size of the first group for the second. It returns false without a request, or when
// the group would not fit one indication.
bool l1a5_1InitSeqPow() {
  band_feature_t& b = s_band_feature;
  power_campaign_t& c = s_l1a_PowCamp;
  c.TabAgcArfcn = s_l1a_TabAgcArfcn + b.NrPwrLastBand;
  c.TabPower = a_l1a_TabPower + b.NrPwrLastBand;
  b.FreqBand = 0;
  b.TabOffset = 0;
  b.NbAgc = 0;
  const Ph_PowerReq_t* r = Request();
  if (r == nullptr) return false;
  if (r->NbPwrMeas != 0) {
    // A list longer than the request's room is cut to that room.
    u16 n = r->NbPwrMeas <= L1_BA_MAX ? r->NbPwrMeas : L1_BA_MAX;
    l1a5_7CreateFreqTab(c.TabAgcArfcn, c.TabPower, 0, static_cast<u16>(n - 1), r->BaArfcn);
    b.NbFreqAllBand = n;
    // Marks a campaign over a given list, for which l1a5_3SeqPowTreat looks for no further band
    // group.
    b.FreqBand = L1_NONE_U8;
    b.MaxAgcAttempts = 5;
    b.Schedule = 13;
  } else {
    const u8 f = r->FreqBand;
    u16 n = 0;
    bool v_Low = false, v_High = false;
    // Appends one carrier range behind those already added and notes its band and whether it is
    // low or high. These marks later choose the attempts and the spacing.
    auto add = [&](u16 first, u16 last, u8 band, bool high) {
      l1a5_7CreateFreqTab(c.TabAgcArfcn + n, c.TabPower + n, first, last, nullptr);
      n = static_cast<u16>(n + (last - first + 1));
      b.FreqBand = static_cast<u8>(b.FreqBand | band);
      (high ? v_High : v_Low) = true;
    };
    u32 v_Total = 0;
    // GSM 850 and PCS 1900 form one group and are measured first; the 900 and 1800 bands wait for
    // a second run. The size is checked before any table entry is written.
    if (f & (L1_BAND_GSM850 | L1_BAND_PCS1900)) {
      if (f & L1_BAND_GSM850) v_Total += N_GSM850;
      if (f & L1_BAND_PCS1900) v_Total += N_PCS1900;
    } else {
      if (f & L1_BAND_EGSM900)
        v_Total += N_EGSM;
      else if (f & L1_BAND_GSM900)
        v_Total += N_GSM900;
      if (f & L1_BAND_DCS1800) v_Total += N_DCS;
    }
    if (v_Total > L1_POWER_IND_ENTRIES) {
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_POW_TOO_MANY);
      return false;
    }
    if (f & (L1_BAND_GSM850 | L1_BAND_PCS1900)) {
      if (f & L1_BAND_GSM850) add(128, 251, L1_BAND_GSM850, false);
      // PCS 1900 and DCS 1800 reuse the same channel numbers from 512 on, so the top bit tells
      // them apart.
      if (f & L1_BAND_PCS1900) add(0x8000 | 512, 0x8000 | 810, L1_BAND_PCS1900, true);
    } else {
      if (f & L1_BAND_EGSM900) {
        add(0, 124, L1_BAND_EGSM900, false);
        add(975, 1023, L1_BAND_EGSM900, false);
      } else if (f & L1_BAND_GSM900) {
        add(1, 124, L1_BAND_GSM900, false);
      }
      if (f & L1_BAND_DCS1800) add(512, 885, L1_BAND_DCS1800, true);
    }
    b.NbFreqAllBand = n;
    b.MaxAgcAttempts = v_Low && v_High ? 15 : (v_High ? 10 : 5);
    // The idle scheduler turns 11, 12 and 13 into 52, 103 and 154 frames between passes.
    b.Schedule = v_Low && v_High ? 11 : (v_High ? 12 : 13);
  }
  b.NbFreq = Cap(b.NbFreqAllBand);
  return true;
}

// Priority is left alone, so a caller that wants another one sets it itself. The old frame is
// copied because the scheduler writes to exec_time while counting from it.
void l1a5_11CreatePowerOrder(t_l1a_CtxCell* pp_Cell, u8 vp_Kind, u16 vp_Duration) {
  t_l1a_Order& o = pp_Cell->Near->OrderList;
  t_exec_time v_Prev = o.exec_time;
  l1a6_0Schedule(&o.exec_time, vp_Kind, pp_Cell, &v_Prev);
  o.stop_time = static_cast<u16>((static_cast<u32>(o.exec_time.tdma_frame) + vp_Duration) % L1_FN_MOD);
  o.activity = L1A_ACT_POWER;
}

void l1a5_4ReSchedOrder(t_l1a_CtxCell* pp_Cell) {
  t_l1a_Order& o = pp_Cell->Near->OrderList;
  // The window length is recovered from the old order and must be taken before both of its fields
  // are overwritten. The modulo difference stays right when the window crosses the frame wrap.
  u16 v_Duration = l1a2_25T1MinusT2Mod42432(o.stop_time, o.exec_time.tdma_frame);
  l1a5_11CreatePowerOrder(pp_Cell, L1A_K_POWER_FIRST, v_Duration);
}

// The confirmation carries levels without carrier numbers, so the result handlers rebuild this
// selection by the same rule. TabPower, NbFreq and TabOffset must not change between request and
// result.
u8 l1a5_2SeqPowSend(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  const u8 v_State = n->Sync.State;
  if (v_State > ST_PASS_LAST) l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_POW_SEND_STATE);
  auto* r = static_cast<t_power_req*>(l1a2_17FifoAlloc(MP_power_req));
  r->exec_time = {n->OrderList.exec_time.tdma_frame, 0};
  const band_feature_t& b = s_band_feature;
  u16 k = 0;
  if (v_State == ST_AGC) {
    for (u16 i = 0; i < b.NbFreqAllBand && k < b.NbFreq; ++i)
      if (p_l1a_PowCamp->TabPower[i] == 0) r->agc_arfcn[k++] = p_l1a_PowCamp->TabAgcArfcn[i];
  } else {
    for (; k < b.NbFreq && b.TabOffset + k < b.NbFreqAllBand; ++k)
      r->agc_arfcn[k] = p_l1a_PowCamp->TabAgcArfcn[b.TabOffset + k];
  }
  r->NbFreq = static_cast<u8>(k);
  n->OrderList.MsgId = r->s_MsgHeader.v_message_id;
  l1a2_16FifoSend(r);
  return r->NbFreq;
}

bool l1a5_9AgcSearchCnf(const s16* pp_Levels) {
  band_feature_t& b = s_band_feature;
  power_campaign_t& c = *p_l1a_PowCamp;
  // The chunk: the first NbFreq carriers not yet found, in table order.
  u16 v_Idx[CHUNK_MAX];
  u16 k = 0;
  // The indices are collected before any entry is marked as found, because marking one would shift
  // the selection.
  for (u16 i = 0; i < b.NbFreqAllBand && k < b.NbFreq; ++i)
    if (c.TabPower[i] == 0) v_Idx[k++] = i;
  for (u16 j = 0; j < k; ++j) {
    const s16 x = pp_Levels[j];
    const s16 y = Clamp(x);
    t_agc_arfcn& e = c.TabAgcArfcn[v_Idx[j]];
    // With gain -132 the level -160 is accepted, being above -188 and below -132. The level -120
    // is refused, and the next attempt uses gain -92.
    if (e.agc - 56 < x && e.agc > y) c.TabPower[v_Idx[j]] = x;  // inside the gain's window: found
    e.agc = NextGain(x);
  }
  const u16 v_Left = NotFound();
  b.NbFreq = Cap(v_Left);
  if (v_Left != 0) {
    ++b.NbAgc;
    // The search ends when no carrier is left or the attempts are used up. Carriers still not
    // found then enter the passes with the gain from their latest measurement.
    if (b.NbAgc < b.MaxAgcAttempts) return false;
  }
  b.NbFreq = Cap(b.NbFreqAllBand);
  b.TabOffset = 0;
  return true;
}

// Adds one chunk to the sums and returns true when the pass has covered the whole table. With 548
// carriers the chunks are 185, 185 and 178. Six levels of -220 add up to -1320, which fits the s16
// entry.
bool l1a5_10PwrMeasCnf(const s16* pp_Levels) {
  band_feature_t& b = s_band_feature;
  power_campaign_t& c = *p_l1a_PowCamp;
  for (u16 j = 0; j < b.NbFreq && b.TabOffset + j < b.NbFreqAllBand; ++j) {
    const s16 x = Clamp(pp_Levels[j]);
    c.TabPower[b.TabOffset + j] = static_cast<s16>(c.TabPower[b.TabOffset + j] + x);
    // The gain follows the carrier from pass to pass, so a changing level stays inside the window.
    c.TabAgcArfcn[b.TabOffset + j].agc = NextGain(pp_Levels[j]);
  }
  b.TabOffset = static_cast<u16>(b.TabOffset + b.NbFreq);
  if (b.TabOffset >= b.NbFreqAllBand) {
    b.TabOffset = 0;
    b.NbFreq = Cap(b.NbFreqAllBand);
    return true;
  }
  b.NbFreq = Cap(b.NbFreqAllBand - b.TabOffset);
  return false;
}

void l1a5_6SendPowerInd() {
  const band_feature_t& b = s_band_feature;
  u16 n = b.NbFreqAllBand <= L1_POWER_IND_ENTRIES ? b.NbFreqAllBand : L1_POWER_IND_ENTRIES;
  auto* p = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_PowerInd_t>));
  if (p == nullptr) return;
  s_l1a_PowCamp.PtrIndMsg = p;
  s_l1a_PowCamp.PtrPowerInd = &p->Body.Ph_PowerInd;
  Measure_t* m = p->Body.Ph_PowerInd.Meas;
  std::memset(m, 0, sizeof p->Body.Ph_PowerInd);
  // A report that is not full ends with this marker; a full one has no end entry.
  if (n < L1_POWER_IND_ENTRIES) m[n].Arfcn = L1_NONE_U16;
  const u8 v_Keep = Request() != nullptr ? Request()->KeepSynchro : 0;
  // Number of levels in each sum: the one from the gain search plus one pass, or plus five.
  const s32 N = v_Keep == 2 ? 2 : 6;
  if (v_l1a_LockedCell != 0) {
    if (n > 0) m[0] = {v_l1a_LockedCell, 60};
    // The locked cell already stands in entry 0, so its own place in the numbering is filled with
    // 0 to avoid listing it twice.
    for (u16 i = 1; i < n; ++i) m[i] = {static_cast<u16>(i == v_l1a_LockedCell ? 0 : i), 0};
  } else {
    for (u16 i = 0; i < n; ++i) {
      // Levels are in half dB, so dividing by 2N gives the average in dBm. A sum of -1200 over six
      // levels gives -1206 / 12, cut to -100, which is reported as RXLEV 10.
      s32 v_Dbm = (static_cast<s32>(s_l1a_PowCamp.TabPower[i]) - N) / (2 * N);
      m[i] = {s_l1a_PowCamp.TabAgcArfcn[i].arfcn, RxLevOfDbm(v_Dbm)};
    }
  }
  l1a2_19SendRRMsg(p, PH_POWER_IND);
  s_l1a_PowCamp.PtrIndMsg = nullptr;
  s_l1a_PowCamp.PtrPowerInd = nullptr;
}

// Must follow the last indication, which still reads KeepSynchro from the request. Clearing the
// pointer makes Request() return null from here on.
void l1a5_8EndPowCamp() {
  void* p = p_l1a_PhPowerReq;
  l1s_FreeBlock(&p);
  p_l1a_PhPowerReq = nullptr;
  p_l1a_PowCamp = nullptr;
}

namespace {
void StartGroup(t_l1a_CtxCell* pp_Cell) {
  l1a5_1InitSeqPow();
  pp_Cell->Near->Sync.State = ST_FIRST;
  l1a5_11CreatePowerOrder(pp_Cell, L1A_K_POWER_FIRST, AGC_DURATION);
}
}  // namespace

// Takes one result and plans what follows: another gain attempt, the next chunk, the next pass or
// the next band group. It returns 1 when the campaign moved on and 0 after an error.
u8 l1a5_3SeqPowTreat(Msg_t* pp_Result, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  const t_OperationType v_Op = pp_Result->Header.v_OperationType;
  if (v_Op != MP_power_cnf && v_Op != MP_error_ind) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_POW_RESULT);
    return 0;
  }
  n->OrderList.MsgId = L1_NONE_U8;
  if (v_Op == MP_error_ind) {
    u16 e = reinterpret_cast<const t_error_ind*>(pp_Result)->error;
    // State and offsets are untouched, so the same chunk is requested again in a new frame.
    if (e == 10 || e == 11) l1a5_4ReSchedOrder(pp_Cell);
    return 0;
  }
  const s16* v_Lev = reinterpret_cast<const t_power_cnf*>(pp_Result)->rxlev;
  band_feature_t& b = s_band_feature;
  u8& st = n->Sync.State;
  if (st == ST_AGC) {
    if (l1a5_9AgcSearchCnf(v_Lev)) {
      const Ph_PowerReq_t* r = Request();
      st = (r != nullptr && r->KeepSynchro == 2) ? ST_PASS_LAST : ST_PASS_FIRST;
    }
    n->OrderList.Prio = 5;
    l1a5_11CreatePowerOrder(pp_Cell, L1A_K_POWER_FIRST, AGC_DURATION);
    return 1;
  }
  if (st < ST_PASS_FIRST || st > ST_PASS_LAST) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_POW_RESULT_STATE);
    return 0;
  }
  // Runs before the state is tested, so that the last chunk is in the sums when the report is
  // built.
  const bool v_Pass = l1a5_10PwrMeasCnf(v_Lev);
  if (v_Pass && st == ST_PASS_LAST) {
    // This band group is measured: report it, then the other group if asked.
    l1a5_6SendPowerInd();
    Msg_t* m = p_l1a_PhPowerReq;
    bool v_More = false;
    if (m != nullptr && b.FreqBand != L1_NONE_U8) {
      u8& f = m->Body.Ph_PowerReq.FreqBand;
      // The finished bands are cleared in the request itself, so the next l1a5_1InitSeqPow finds
      // just the remaining ones.
      f = static_cast<u8>(f & ~b.FreqBand);
      // The EGSM range already contains the GSM 900 carriers; with this bit left set they would be
      // measured a second time.
      if (b.FreqBand & L1_BAND_EGSM900) f = static_cast<u8>(f & ~L1_BAND_GSM900);
      v_More = (f & (L1_BAND_GSM900 | L1_BAND_EGSM900 | L1_BAND_DCS1800 | L1_BAND_PCS1900 | L1_BAND_GSM850)) != 0;
    }
    if (v_More) {
      b.NrPwrLastBand = b.NbFreqAllBand;
      StartGroup(pp_Cell);
      return 1;
    }
    l1a5_8EndPowCamp();
    n->OrderList.activity = L1A_ACT_POWER_DONE;
    return 1;
  }
  // Chunks of one pass share a state; it advances once the table is complete.
  if (v_Pass) ++st;
  n->OrderList.Prio = 5;
  // Kind 8 puts the next chunk 51 frames after the last one in idle, while a new pass uses the
  // group's own spacing. The window grows with the chunk: 185 carriers give 191 / 3 = 63 frames.
  l1a5_11CreatePowerOrder(pp_Cell, v_Pass ? b.Schedule : 8, static_cast<u16>((b.NbFreq + 6u) / 3u));
  return 1;
}

void l1a5_0SeqPower(Msg_t* pp_Result, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (pp_Result != nullptr) {
    l1a5_3SeqPowTreat(pp_Result, pp_Cell);
    return;
  }
  switch (n->OrderList.activity) {
    case L1A_ACT_INIT:
      p_l1a_PowCamp = &s_l1a_PowCamp;
      s_band_feature.NrPwrLastBand = 0;
      StartGroup(pp_Cell);
      break;
    case L1A_ACT_OUT_OF_DATE:
      l1a5_4ReSchedOrder(pp_Cell);
      n->OrderList.Prio = 5;
      break;
    case L1A_ACT_POWER:
      l1a5_2SeqPowSend(pp_Cell);
      // The first request is already a gain measurement, so its result must find the gain search
      // state.
      if (n->Sync.State == ST_FIRST) n->Sync.State = ST_AGC;
      break;
    default:
      l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_POW_ACTIVITY);
      break;
  }
}
