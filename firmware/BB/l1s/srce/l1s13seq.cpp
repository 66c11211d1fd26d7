// Packet access on the PCCCH, frame by frame (modes 31 and 33): every PCCCH
// radio block on the PCCCH timeslot is received (own paging blocks through the
// idle-52 decoder), the PBCCH when it is due or the paging is reorganised, the
// packet channel requests go out on the PRACH conditioned on the uplink state
// flags, control acknowledgements and single blocks are sent, NC reporting is
// counted, neighbour orders take the idle frames, and a nested power campaign
// and the interference measurements fill the free timeslots. The occupation of
// the timeslots around the PCCCH's, this frame and the next, is kept in res_busy.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_int.h"
#include "l1s_pdch.h"
#include "l1s_priv.h"
#include "l1t.h"
#include "rtkgener.h"

// Radio blocks B0 to B11 of the 52-multiframe (GSM 05.02 6.3.2.2), 255 the idle frames 12, 25, 38, 51.
const u8 tab_block_no_52[52] = {0, 0, 0,   0, 1, 1, 1, 1,   2,  2,  2,  2,  255, 3,  3,  3,  3, 4,
                                4, 4, 4,   5, 5, 5, 5, 255, 6,  6,  6,  6,  7,   7,  7,  7,  8, 8,
                                8, 8, 255, 9, 9, 9, 9, 10,  10, 10, 10, 11, 11,  11, 11, 255};
t_dsp_UpdateAllocation par_PCCCH_Alloc{};
t_dsp_TxRachParam s_l1s_SingleAb{};

namespace {

constexpr u32 L1S_CODE_ENTRY_MODE = 0x130D0000;
constexpr u32 L1S_CODE_SEQ_MODE = 0x130D0100;
constexpr u32 L1S_CODE_FRAME = 0x130D1400;
constexpr u32 L1S_CODE_PBCCH_FRAME = 0x130D1500;
constexpr u32 L1S_CODE_PCCCH_FRAME = 0x130D1501;
constexpr u32 L1S_CODE_PSI_BLOCK = 0x130D1B00;  // + 0 to 4
constexpr u32 L1S_CODE_NEIGH_ACTION = 0x130D1D00;
constexpr u32 L1S_CODE_SINGLE_BURST = 0x130D1E03;
constexpr u32 L1S_CODE_UL_SINGLE_MODE = 0x13081004;
constexpr u32 L1S_CODE_UL_SINGLE_MA = 0x13081003;
constexpr s16 L1S_NO_POLL = -1;  // 0xFFFF: no polling position known
constexpr u16 L1S_RACH_QB = 1875;
constexpr s16 L1S_AGC_UNKNOWN = -240;
constexpr u8 L1S_SINGLE_MAC = 0, L1S_SINGLE_AB = 1, L1S_SINGLE_NB = 2;

t_pack_idle_52_local& P() { return s_l1s_Lo.pack_idle_52; }
bool Scheduled(s16 v) { return v != L1S_NEVER; }
// L1S_NEVER has to stay untouched, as one step down would turn it into an ordinary count.
// Scheduled slots run on below zero, and the code uses the negative values as burst positions or
// as overdue.
void CountDown(s16& rp_Slot) {
  if (Scheduled(rp_Slot)) --rp_Slot;
}
// A due order stays due at negative counts, so one that could not start is tried again at the next
// chance, until its slot is set back to L1S_NEVER.
bool NeighDue() { return Scheduled(P().Sleep[3]) && P().Sleep[3] <= 0; }
// The receive frame starts on the PCCCH timeslot, so a PBCCH on a lower timeslot falls into the
// next TDMA frame; the callers then work one frame ahead.
bool PbcchBefore() { return s_l1s_Gl.pbcch_ts < P().pccch_ts; }

// The control message being answered (a copy: the queue's entry may be taken again by its producer).
t_pack_tx_PDCH_req s_MsgIn{};

// First frame of each radio block.
constexpr u8 kBlockStart[12] = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};

void ClearCFilterBlock() {
  t_c_algo& c = s_l1s_Gprs.c_algo;
  c.level_sum = 0;
  c.level_sumpb = 0;
  c.cn_calculation_preempt = 0;
}

// A PCCCH burst at position `vp_Burst` of its block; the last decodes as an own paging block or another block.
void PccchBurst(u8 vp_Burst, u8 vp_Fn52) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u16 v_Arfcn = l1s66_19CalcArfcn(gp.ma_list[34], gp.pccch_maio, gp.pccch_hsn);
  const bool v_C0 = v_Arfcn == g.c0_arfcn;
  t_dsp_RxParam& o = s_l1s_Out;
  o.Freq = v_Arfcn;
  o.FreqBand = gp.pccch_freq_band != 0 ? gp.pccch_freq_band : l1s8_BandOfArfcn(v_Arfcn);
  // C0 and the other carriers keep separate gains, as their levels can differ; l1s13_PccchResult
  // corrects the same one that is chosen here, which it knows from the result code.
  o.Agc = v_C0 ? g.c0_agc : g.cn_agc;
  o.Start = 0;
  o.Tsc = gp.pccch_tsc;
  o.BurstNumber = vp_Burst;
  // Burst 3 leaves the decoder flag set in this shared structure, so burst 0 has to clear it, or
  // the first three bursts of the next block would ask for a decode.
  if (vp_Burst == 0) o.CCH_decoder = o.CCH_compare = o.Copy_CCH_CMI_BUFF = false;
  if (vp_Burst < 3) {
    dsp5_1CtrlRxNormalBurst(&o);
    l1s56_17L1sExpect(v_C0 ? 128 : 127, &o);
  } else {
    o.CCH_decoder = true;
    // The paging masks repeat after 64 multiframes of 52 frames: fn = 3380 is multiframe 65 and
    // uses mask 1.
    if (l1s13_28IsOwnPaging(static_cast<u8>((g.fn / 52) % 64), vp_Fn52)) {
      dsp5_10CtrlRxNormalBurstIdle52(&o);
      l1s56_17L1sExpect(v_C0 ? 181 : 139, &o);
    } else {
      dsp5_1CtrlRxNormalBurst(&o);
      l1s56_17L1sExpect(v_C0 ? 182 : 140, &o);
    }
    burst0_seen = 0;
  }
  res_busy = static_cast<u16>(res_busy | 1u);
}

// A PBCCH burst (the next frame's carrier when its timeslot comes before the PCCCH's).
void PbcchBurst(u8 vp_Burst) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u16 v_Arfcn = PbcchBefore() ? l1s16_29CalcArfcnNextFrame(gp.ma_list[32], gp.pbcch_maio, gp.pbcch_hsn)
                                    : l1s66_19CalcArfcn(gp.ma_list[32], gp.pbcch_maio, gp.pbcch_hsn);
  const bool v_C0 = v_Arfcn == g.c0_arfcn;
  t_dsp_RxParam& o = s_l1s_Out_Pbcch;
  o.Freq = v_Arfcn;
  o.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
  o.Agc = v_C0 ? g.c0_agc : gp.pbcch_agc;
  o.BurstNumber = vp_Burst;
  o.CCH_decoder = vp_Burst == 3;
  dsp5_1CtrlRxNormalBurst(&o);
  l1s56_17L1sExpect(vp_Burst == 3 ? (v_C0 ? 138u : 137u) : (v_C0 ? 136u : 135u), &o);
  // The PBCCH timeslot relative to the PCCCH's (in the next frame when it comes first).
  const s32 d = static_cast<s32>(g.pbcch_ts & 7) - (P().pccch_ts & 7);
  if (d == 0) {
    res_busy = static_cast<u16>(res_busy | 1u);
  } else {
    // The PBCCH right after a PCCCH on timeslot 7 (d = -7) takes the first pair.
    const s32 v_Shift = d - 1 + (d < 0 ? 7 : 0);
    // With the PBCCH two timeslots after the PCCCH, d = 2 gives a shift of 1, and 3 << 1 marks
    // bits 1 and 2.
    res_busy = static_cast<u16>(res_busy | (3u << (v_Shift < 0 ? 0 : v_Shift)));
  }
}

// Frames of the PBCCH blocks (BS_PBCCH_BLKS + 1 of them: blocks B0, B6, B3, B9).
bool InPbcch(u8 vp_Fn52, u8* pp_Pos) {
  // The order follows the growing block count, not the frame number: bs_pbcch_blks = 1 gives n = 2
  // and the frames 0 to 3 and 26 to 29. The mask below keeps n between 1 and 4, within the table.
  static const u8 kPbcchStart[4] = {0, 26, 13, 39};
  const u8 n = static_cast<u8>((s_l1s_Gprs.pccch_org.bs_pbcch_blks & 3) + 1);
  for (u8 k = 0; k < n; ++k) {
    if (vp_Fn52 >= kPbcchStart[k] && vp_Fn52 < kPbcchStart[k] + 4) {
      *pp_Pos = static_cast<u8>(vp_Fn52 - kPbcchStart[k]);
      return true;
    }
  }
  return false;
}

// Gives 0 to 3 inside a block, and 0 also in an idle frame, so callers have to check the frame
// class first. Frame 19 is in block 4, which starts at 17: position 2.
u8 BurstInBlock(u8 vp_Fn52) {
  const u8 b = tab_block_no_52[vp_Fn52 % 52];
  return b == 255 ? 0 : static_cast<u8>(vp_Fn52 - kBlockStart[b]);
}

// The frequency of a single-block burst: the block's own allocation, or the PCCCH's.
u16 SingleFreq() {
  // Called for each burst, since the carrier can hop between the frames of a block. An
  // acknowledgement goes out on the PCCCH itself; an ordered block has its own list, taken one
  // frame on when the order sets single_add_one_frame.
  t_pack_idle_52_local& p = P();
  t_l1s_Gprs& gp = s_l1s_Gprs;
  if (p.Single_UL_action == L1S_SINGLE_MAC) {
    const t_ma_list* ma = gp.ma_list[p.single_idx_ma_list % L1S_MA_LISTS];
    return p.single_add_one_frame ? l1s16_29CalcArfcnNextFrame(ma, p.single_maio, p.single_hsn)
                                  : l1s66_19CalcArfcn(ma, p.single_maio, p.single_hsn);
  }
  return l1s66_19CalcArfcn(gp.ma_list[34], gp.pccch_maio, gp.pccch_hsn);
}

void ReleaseSingleMa() {
  // The reference reaches the array entry itself, so the null written at the end makes the slot
  // free again for FreeMaList; without it the entry would point at released memory.
  t_ma_list*& ma = s_l1s_Gprs.ma_list[P().single_idx_ma_list % L1S_MA_LISTS];
  if (ma != nullptr) RtkReleaseMemory(ma);
  ma = nullptr;
}

// A free MA list for a single block (0 to 34), 255 when every one is taken.
u8 FreeMaList() {
  for (u8 k = 0; k < L1S_MA_LISTS; ++k)
    if (s_l1s_Gprs.ma_list[k] == nullptr) return k;
  return 255;
}

void MeasInd() {
  l1s9_25SendMpPackMeasInd();
  // Adding the period instead of storing it keeps the rhythm: the call comes at -1, so a period of
  // 100 restarts at 99 and the next report comes exactly 100 frames later.
  P().Sleep[4] = static_cast<s16>(P().Sleep[4] + P().Periode[4]);
}

}  // namespace

// ---- Frame classes and paging -------------------------------------------------------------------------------------
u8 l1s13_FrameClass(u32 vp_Fn52) {
  if (vp_Fn52 >= 52) return L1S_F52_NONE;
  const u8 b = tab_block_no_52[vp_Fn52];
  if (b == 255) return L1S_F52_IDLE;
  const u8 pos = static_cast<u8>(vp_Fn52 - kBlockStart[b]);
  return pos == 0 ? L1S_F52_START : (pos == 3 ? L1S_F52_LAST : L1S_F52_MIDDLE);
}

bool l1s13_28IsOwnPaging(u8 vp_Multiframe, u8 vp_Fn52) {
  // Bit b of the word stands for block number b, and bit 15 overrides them: 0x0012 makes B1 and B4
  // own paging blocks.
  const u16 w = s_l1s_Gprs.split_paging_param.b[vp_Multiframe % 64];
  if (w & 0x8000) return false;  // a dummy block
  const u8 b = tab_block_no_52[vp_Fn52 % 52];
  if (b == 255) return false;
  return ((w >> b) & 1u) != 0;
}

void l1s13_26SendNcMeasurementReport(u8 vp_Fn52) {
  if (l1s13_FrameClass(vp_Fn52) != L1S_F52_START) return;
  if (!l1s13_28IsOwnPaging(static_cast<u8>((s_l1s_Gl.fn / 52) % 64), vp_Fn52)) return;
  if (l1s11_NcCounterStep()) l1s9_23SendMpPackNC12MeasInd();
}

void l1s13_7SetNewPageMode(const u8* pp_Block) {
  const u8* b = l1s16_25SkipMacHeader(pp_Block);
  if (b == nullptr) return;
  u8& pm = s_l1s_Gprs.PagingMode52;
  // The low two bits carry the page mode. An indication goes out just on entering or leaving mode
  // 2, in which l1s13_21SeqPagingReorg reads the PBCCH blocks without waiting for Sleep[0]; a
  // change between 0 and 1 is stored silently.
  switch (b[0] & 3) {
    case 0:
      if (pm == 2) l1s9_13SendMpPagingModeInd(0);
      pm = 0;
      break;
    case 1:
      if (pm == 2) l1s9_13SendMpPagingModeInd(1);
      pm = 1;
      break;
    case 2:
      if (pm != 2) l1s9_13SendMpPagingModeInd(2);
      pm = 2;
      break;
    default:
      break;  // the same as before
  }
}

// ---- Entries ----------------------------------------------------------------------------------------------------
void l1s13_25HwlFullPccch() {
  t_dsp_StartPacketTransfer p{};
  p.Ttb = 1;
  p.TransferMode = 2;
  dsp6_8CtrlStartFullPCCCH(&p);
}

void l1s13_0PackFullPccchInit(const void* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_pack_idle_52_local& p = P();
  if (g.mode != L1S_MODE_PACK_IDLE_52 && g.mode != L1S_MODE_PACK_PCCCH) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_ENTRY_MODE);
    return;
  }
  const auto* r = static_cast<const t_pack_mode_PCCCH_req*>(pp_Req);
  // The schedule of packet idle counts from its last rebuild: from here every slot counts frames.
  const s16 e = static_cast<s16>(p.OldSleepCounter - g.SleepCounter);
  // e is the number of frames gone since the last rebuild: with a counter of 10 then and 7 now it
  // is 3, and a slot at 5 becomes 2. OldSleepCounter follows at once, so the same frames are not
  // taken off twice.
  for (s16& s : p.Sleep)
    if (Scheduled(s)) s = static_cast<s16>(s - e);
  p.OldSleepCounter = g.SleepCounter;
  l1s13_35EvalPrachParam(&r->prach_param);
  l1s13_37SetRachPower(r->prach_param.pmax, gp.pccch_freq_band);
  l1s13_25HwlFullPccch();
  l1s9_28SendMpPackModePccchCnf();
  s_l1s_Out.FreqBand = gp.pccch_freq_band;
  s_l1s_Out_Pbcch.FreqBand = gp.pbcch_freq_band;
  s_l1s_Out.CCH_decoder = s_l1s_Out.CCH_compare = s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  s_l1s_Out_Pbcch.CCH_decoder = s_l1s_Out_Pbcch.CCH_compare = s_l1s_Out_Pbcch.Copy_CCH_CMI_BUFF = false;
  par_PCCCH_Alloc = t_dsp_UpdateAllocation{};
  par_PCCCH_Alloc.BitField_Tx[0] = 0x0B00;
  par_PCCCH_Alloc.Tsc = gp.pccch_tsc;
  par_PCCCH_Alloc.Bsic = r->bsic;
  par_RACH = t_dsp_TxRachParam{};
  par_RACH.ChannelMode = 4;
  par_RACH.Bsic = r->bsic;
  // Each attempt overwrites RachData with random bits mixed in, so the plain value is kept apart
  // in prach_data as the base for the next one.
  s_l1s_Prach.prach_data = r->prach_param.prach_data;
  par_RACH.RachData = r->prach_param.prach_data;
  par_RACH.AccessType = r->prach_param.access_burst_type;
  par_RACH.Start = L1S_RACH_QB;
  par_RACH.FreqBand = gp.pccch_freq_band;
  l1s13_6InitPrachTxStateMachine();
  p.Sleep[3] = L1S_NEVER;
  p.Sleep[8] = L1S_NEVER;
  p.Sleep[10] = L1S_NEVER;
  // This value sends the sequencer into l1s13_20SeqFull, the branch that runs the PRACH state
  // machine, and makes it look for polling answers.
  g.mode = L1S_MODE_PACK_CTRL_ACK;
  burst0_seen = 0;
  s_l1s_Lo.idle.TOI_count = 0;
  gp.NbMeasuresLeft52 = 0;
  gp.ext_index = gp.dsp_read_ext_index = 0;
  ClearCFilterBlock();
  // With no timing advance known yet, answers as normal blocks are rejected; those as access
  // bursts still go out.
  s_l1s_Single.Start = L1S_NO_POLL;
  res_busy = 0;
  l1s6_13FoiReset(0);
}

void l1s13_41PackCtrlAckInit(const void* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_pack_idle_52_local& p = P();
  const auto* r = static_cast<const t_pack_mode_ctrl_ack_req*>(pp_Req);
  if (r == nullptr) return;
  l1s6_16SetNewScellTime(r->exec_time, r->gsm_time);
  l1s18_4ContMeasure(g.mode, L1S_MODE_PACK_IDLE_52);
  const s16 e = static_cast<s16>(p.OldSleepCounter - g.SleepCounter);
  for (s16& s : p.Sleep)
    if (Scheduled(s)) s = static_cast<s16>(s - e);
  p.OldSleepCounter = g.SleepCounter;
  if (p.Sleep[4] < 2) p.Sleep[4] = 2;  // the measurement report keeps at least two frames away
  p.Sleep[0] = L1S_NEVER;
  p.Sleep[10] = L1S_NEVER;
  l1s13_25HwlFullPccch();
  u8 band = gp.pccch_freq_band != 0 ? gp.pccch_freq_band : g.FreqBand;
  // An empty list names no channel either: the PCCCH stays as it is.
  if (r->freq_alloc.nb_freq != 255 && r->freq_alloc.nb_freq != 0) {
    // The acknowledgement's own channel (a cell without PBCCH): it stands for both PBCCH and PCCCH.
    gp.pbcch_tsc = gp.pccch_tsc = r->tsc;
    g.pbcch_ts = p.pccch_ts = r->timeslot;
    g.first_slot = r->timeslot;
    // PBCCH and PCCCH bursts compute their carriers from lists 32 and 34, so both need the
    // allocation though it is the same channel.
    l1s12_InstallAllocation(32, r->freq_alloc, g.c0_arfcn);
    l1s12_InstallAllocation(34, r->freq_alloc, g.c0_arfcn);
    gp.pbcch_maio = gp.pccch_maio = r->freq_alloc.maio;
    gp.pbcch_hsn = gp.pccch_hsn = r->freq_alloc.hsn;
    if (r->freq_alloc.freq_band != 0) band = r->freq_alloc.freq_band;
    gp.pbcch_freq_band = gp.pccch_freq_band = band;
    // Cleared masks make l1s13_28IsOwnPaging answer false, so blocks on this channel end in the
    // plain decoder and no NC period is counted.
    std::memset(gp.split_paging_param.b, 0, sizeof gp.split_paging_param.b);
    g.cn_agc = g.c0_agc;
    p.Sleep[6] = L1S_NEVER;
    p.Sleep[7] = L1S_NEVER;
  }
  l1s13_37SetRachPower(r->pmax, band);
  par_RACH.AccessType = r->access_burst_type;
  par_RACH.Bsic = r->bsic;
  par_RACH.Start = L1S_RACH_QB;
  par_RACH.ChannelMode = 4;
  par_RACH.FreqBand = band;
  gp.skip_first_frame52 = 0;
  p.ext_bcch = 0;
  p.Sleep[3] = L1S_NEVER;
  p.Sleep[8] = L1S_NEVER;
  s_l1s_Out.Start = 0;
  s_l1s_Out.Tsc = gp.pccch_tsc;
  s_l1s_Out.CmiBuffId = 1;
  s_l1s_Out.FreqBand = band;
  s_l1s_Out.CCH_decoder = s_l1s_Out.CCH_compare = s_l1s_Out.Copy_CCH_CMI_BUFF = false;
  // Modulo 8 the distance runs forward from the PCCCH: a PBCCH on timeslot 1 and a PCCCH on 6 give
  // (1 - 6) & 7 = 3 and a start of 1875.
  s_l1s_Out_Pbcch.Start = static_cast<s16>(625 * ((g.pbcch_ts - p.pccch_ts) & 7));
  s_l1s_Out_Pbcch.Tsc = gp.pbcch_tsc;
  s_l1s_Out_Pbcch.CmiBuffId = 1;
  s_l1s_Out_Pbcch.CCH_decoder = s_l1s_Out_Pbcch.CCH_compare = s_l1s_Out_Pbcch.Copy_CCH_CMI_BUFF = false;
  // No channel requests: control acknowledgements only.
  s_l1s_Prach.persistence_level = 255;
  s_l1s_Prach.PRACH_state = PRACH_IDLE;
  s_l1s_Single = t_dsp_TxParam{};
  s_l1s_Single.BurstNumber = 0;
  s_l1s_Single.InfoBuffId = true;
  s_l1s_Single.Tsc = r->tsc;
  // The polling answer as a normal block is advanced by the timing advance (4 quarter bits a step).
  s_l1s_Single.Start = r->ta == 255 ? L1S_NO_POLL : static_cast<s16>(L1S_RACH_QB - 4 * r->ta);
  s_l1s_Single.FreqBand = band;
  p.single_freq_band = band;
  g.mode = L1S_MODE_PACK_CTRL_ACK;
  if (r->exec_time.qb != 0) dsp7_3CtrlAdjustToi(static_cast<s16>(r->exec_time.qb));
  burst0_seen = 0;
  s_l1s_Lo.idle.TOI_count = 0;
  gp.NbMeasuresLeft52 = 0;
  ClearCFilterBlock();
  res_busy = 0;
  l1s9_36SendMpPackModeCtrlAckCnf();
}

// Prepares the burst, the power, the hopping list and the encoded data at once, then leaves the
// sending to the sequencer of the current mode through Sleep[10]. Mode and free list slot are
// checked before anything is written, so a refused order changes none of these.
void l1s13_UlSingleBlockReq(const t_pack_mode_ul_single_block_req* pp_Req) {
  t_seq_global& g = s_l1s_Gl;
  const u8 m = g.mode;
  const bool v_Pccch = m == L1S_MODE_PACK_CTRL_ACK;
  const bool v_Ccch = m >= L1S_MODE_PACK_CCCH && m <= L1S_MODE_PACK_CCCH_2;
  if (!v_Pccch && !v_Ccch) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_UL_SINGLE_MODE);
    return;
  }
  const u8 v_Slot = FreeMaList();
  if (v_Slot == 255) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_UL_SINGLE_MA);
    return;
  }
  t_dsp_TxParam& s = s_l1s_Single;
  s.BurstNumber = 0;
  s.InfoBuffId = true;
  s.Tsc = static_cast<u8>(pp_Req->bsic & 7);
  s.Start = static_cast<s16>(pp_Req->exec_time.qb - 4 * pp_Req->packet_ta.ta);
  s_l1s_SetPwr.PwrInd[0] = pp_Req->pmax;
  // The remainder within a timeslot: for qb = 1900 it is (1900 + 5000 - 1875) % 5000 = 25, and 25
  // % 625 = 25. Adding 5000 first keeps the difference positive for a qb below 1875.
  s_l1s_SetPwr.PwrInd[1] = static_cast<u8>(((pp_Req->exec_time.qb + 5000 - L1S_RACH_QB) % 5000) % 625);
  l1s6_26CheckGmskTxPowerRange(&s_l1s_SetPwr.PwrInd[0], pp_Req->freq_alloc.freq_band);
  l1s12_InstallAllocation(v_Slot, pp_Req->freq_alloc, g.c0_arfcn);
  u8 v_Block[24] = {};
  std::memcpy(v_Block, pp_Req->data, sizeof pp_Req->data);
  dsp5_0CtrlEncodeCch(v_Block);
  if (v_Pccch) {
    t_pack_idle_52_local& p = P();
    p.Single_UL_action = L1S_SINGLE_MAC;
    p.single_idx_ma_list = v_Slot;
    p.single_maio = pp_Req->freq_alloc.maio;
    p.single_hsn = pp_Req->freq_alloc.hsn;
    p.single_freq_band = pp_Req->freq_alloc.freq_band;
    p.single_add_one_frame = pp_Req->add_one_frame;
    // A running FCH search would still hold the receiver during the block, so it is stopped in the
    // same way as by action 52, and its slot is cleared so that the stop is not ordered again.
    if (g.FCH_search_active) {
      s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 120);
      dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
      g.FCH_search_active = 0;
      p.Sleep[3] = L1S_NEVER;
    }
    // The sequencer counts down before it tests: its first pass makes 1, its second 0, which sends
    // burst 0.
    p.Sleep[10] = 2;
  } else {
    t_IDLE_local& idle = s_l1s_Lo.idle;
    idle.single_idx_ma_list = v_Slot;
    idle.single_maio = pp_Req->freq_alloc.maio;
    idle.single_hsn = pp_Req->freq_alloc.hsn;
    idle.single_freq_band = pp_Req->freq_alloc.freq_band;
    idle.single_add_one_frame = pp_Req->add_one_frame;
    // The order comes in the frame before the block's starting time and the CCCH sequencer
    // counts down before it sends: two frames put the first burst on the starting time itself,
    // as on the PCCCH. One would send it a frame early, across the block boundary (and after a
    // PTCCH frame into another mobile's PTCCH/U burst).
    idle.Sleep[10] = 2;
    idle.Sleep[5] = L1S_NEVER;
  }
}

// ---- The per-frame sequencer ---------------------------------------------------------------------------------------
void l1s13_1PackFullPccchSeq() {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_pack_idle_52_local& p = P();
  const u8 f = static_cast<u8>(g.fn % 52);
  const u8 t2 = g.t2;
  const u8 m = g.mode;
  // 1: the next frame's occupation becomes this frame's.
  res_busy = static_cast<u16>(res_busy >> 8);
  p.OldSleepCounter = g.SleepCounter;
  // 2: the counting slots.
  if (Scheduled(p.Sleep[4])) {
    --p.Sleep[4];
    if (p.Sleep[4] < 0) MeasInd();
  }
  l1s13_26SendNcMeasurementReport(f);
  CountDown(p.Sleep[6]);
  if (m == L1S_MODE_PACK_PCCCH && gp.PagingMode52 != 2) CountDown(p.Sleep[0]);
  CountDown(p.Sleep[3]);
  CountDown(p.Sleep[8]);
  // Two frames before the idle frames 12 and 25, so that an order found here can start at 11 or 24
  // or in the idle frame itself.
  if (t2 == 10 || t2 == 23) l1s12_CheckNcellQueue52();
  // 3: the single-block slot takes a polling answer.
  if (!Scheduled(p.Sleep[10])) {
    // The queue is looked at just while the slot is free, so an answer cannot displace a block
    // already waiting or being sent. An answer taken here sets the slot to 0 and its first burst
    // goes out in this same frame, in step 6.
    if (m == L1S_MODE_PACK_CTRL_ACK) {
      t_pack_tx_PDCH_req* q = l1s69_1CheckRlcQueues(L1_PQ_DL_CTRL_ACK);
      if (q != nullptr) {
        if (q->pdu_up.pacch_ab.type == 1) {
          s_MsgIn = *q;
          p.p_msg_in = &s_MsgIn;
          p.Single_UL_action = L1S_SINGLE_AB;
          p.Sleep[10] = 0;
        } else if (s_l1s_Single.Start != L1S_NO_POLL) {
          s_MsgIn = *q;
          p.p_msg_in = &s_MsgIn;
          p.Single_UL_action = L1S_SINGLE_NB;
          p.Sleep[10] = 0;
        } else {
          // No timing advance known: a normal block cannot be placed.
          l1s19_8SendMpPackTxPDCHRej(q, 3);
        }
      }
    }
  } else {
    // The slot goes on through 0, -1, -2 and -3 while the four bursts are sent; step 6 negates it
    // to get the burst number, and -4 serves a block that ran over the end of the frame.
    --p.Sleep[10];
  }
  // 4: the loops.
  if (f == 0) l1s6_19ToiHandlingSleepMode();
  if (f == 4) l1s6_23TempMeasOrder();
  if (f == 12) l1s6_4FoiHandling();
  // 5: receptions, accesses and measurements when nothing is sent.
  if (p.Sleep[10] > 0) {
    // The test above relies on L1S_NEVER being greater than 0, as an unscheduled slot has to let
    // reception run. While bursts are being sent, this whole part is skipped.
    if (m == L1S_MODE_PACK_PCCCH) {
      if (t2 == 23) (void)l1s58_14CheckHighPrioNcellQueue();
      if (p.Sleep[8] > 0)
        l1s13_21SeqPagingReorg(f);
      else
        l1s13_3HighPrioNcellHandling();
    } else if (m == L1S_MODE_PACK_CTRL_ACK) {
      l1s13_20SeqFull(f);
    } else {
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_SEQ_MODE);
      return;
    }
    const bool v_Idle = t2 == 12 || t2 == 25;
    if ((res_busy & 0xFF) == 0 && v_Idle && Scheduled(p.Sleep[7]) && p.Sleep[7] <= 0) l1s12_26StartIntMeas(true);
    const bool v_Free17 = (res_busy & 0xFE) == 0;
    // Frames 4 and 5 go to the BA list alone: the campaign waits even when that list is empty. Bit
    // 0 is left out of v_Free17, so the PCCCH reception in the same frame does not block the power
    // measurements.
    if (f == 4 || f == 5) {
      if (g.ba_length != 0 && v_Free17) l1s12_17PowerMeasOnBaList(5);
    } else if (!v_Idle && gp.NbMeasuresLeft52 > 0 && v_Free17) {
      l1s13_31PowerMeasurements();
    }
  }
  // 6: the single block or control acknowledgement being sent.
  if (p.Sleep[10] <= 0) l1s13_30SendSingleUplinkBlock(static_cast<s16>(-p.Sleep[10]));
  // 7: an extended-measurement period overdue.
  if (Scheduled(p.Sleep[6]) && p.Sleep[6] < 0 && gp.nb_ext_meas != 0) p.Sleep[6] = L1S_NEVER;
}

void l1s13_20SeqFull(u8 vp_Fn52) {
  const u8 c = l1s13_FrameClass(vp_Fn52);
  const u8 t2 = s_l1s_Gl.t2;
  switch (c) {
    case L1S_F52_START:
      // Another job already holds the PCCCH timeslot in this frame. The break comes before
      // burst0_seen is set, so the remaining frames do not join a block whose first burst is
      // missing.
      if (res_busy & 1u) break;
      dsp13_1CtrlUpdateTSAllocation(&par_PCCCH_Alloc);
      l1s56_16ExpectOnQueue(179, static_cast<u8>(par_PCCCH_Alloc.QueueType & 0x0F), par_PCCCH_Alloc.ProcId);
      if (s_l1s_Prach.PRACH_state != PRACH_IDLE) s_l1s_Prach.USF_state = USF_AWAITED;
      burst0_seen = 1;
      P().fn52_for_ext_split_pg = vp_Fn52;
      PccchBurst(0, vp_Fn52);
      break;
    case L1S_F52_MIDDLE:
      if (burst0_seen) PccchBurst(BurstInBlock(vp_Fn52), vp_Fn52);
      break;
    case L1S_F52_LAST:
      if (burst0_seen) PccchBurst(3, vp_Fn52);
      break;
    case L1S_F52_IDLE:
      if (NeighDue()) l1s13_29NeighbourCellAction();
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_FRAME);
      return;
  }
  // The machine counts frames of radio blocks, so the idle frames have to be left out. It runs
  // after the reception because PRACH_ALIGN reads the BurstNumber just set.
  if (t2 != 12 && t2 != 25) l1s13_5PrachTxStateMachine();
  // This is the last frame before an idle one, and the block's final burst is already set up. An
  // FCH search started here stays due at -1 and is stopped by action 52 in the idle frame that
  // follows.
  if ((t2 == 11 || t2 == 24) && NeighDue()) l1s13_29NeighbourCellAction();
}

void l1s13_21SeqPagingReorg(u8 vp_Fn52) {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_pack_idle_52_local& p = P();
  const u8 t2 = s_l1s_Gl.t2;
  // fp is the frame in which the PBCCH burst really falls: with the PBCCH on the lower timeslot,
  // frame 51 prepares position 0 of the next multiframe.
  const u8 fp = PbcchBefore() ? static_cast<u8>((vp_Fn52 + 1) % 52) : vp_Fn52;
  u8 pos = 0, pos_f = 0;
  if (InPbcch(fp, &pos)) {
    switch (pos) {
      case 0:
        // Outside page mode 2 a PBCCH block whose turn has not come is passed over, and the frame
        // can go to a due neighbour order.
        if (gp.PagingMode52 != 2 && p.Sleep[0] > 0) {
          if (NeighDue()) l1s13_29NeighbourCellAction();
          break;
        }
        if (NeighDue()) {
          if (gp.NeighAction52 == 45) {
            // An AGC search cannot share the frame with the PBCCH.
            l1s9_15SendErrorInd(11);
            p.Sleep[3] = L1S_NEVER;
          } else if (gp.NeighAction52 == 55) {
            // This has to run before the PBCCH burst is set up, because it clears burst0_seen,
            // which is set again below.
            l1s13_29NeighbourCellAction();
          }
        }
        if (gp.PagingMode52 == 2) l1s13_27CalcPsiRateGroup();
        PbcchBurst(0);
        burst0_seen = 1;
        break;
      case 1:
      case 2:
        if (burst0_seen) PbcchBurst(pos);
        break;
      case 3:
        if (burst0_seen) {
          PbcchBurst(3);
          burst0_seen = 0;
        }
        break;
      default:
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PBCCH_FRAME);
        return;
    }
  } else if (!InPbcch(vp_Fn52, &pos_f)) {
    // Neither fp nor this frame is in a PBCCH block. With the PBCCH on the lower timeslot, frame 3
    // already has fp = 4 but still belongs to B0, so nothing is received in it.
    switch (l1s13_FrameClass(vp_Fn52)) {
      case L1S_F52_START:
        // B0 belongs to the PBCCH for each block count, so a PCCCH burst in frames 0 to 3
        // contradicts the checks above and is reported.
        if (vp_Fn52 < 4) {
          l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PCCCH_FRAME);
          return;
        }
        burst0_seen = 1;
        p.fn52_for_ext_split_pg = vp_Fn52;
        PccchBurst(0, vp_Fn52);
        break;
      case L1S_F52_MIDDLE:
        if (vp_Fn52 < 4) {
          l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PCCCH_FRAME);
          return;
        }
        if (burst0_seen) PccchBurst(BurstInBlock(vp_Fn52), vp_Fn52);
        break;
      case L1S_F52_LAST:
        if (vp_Fn52 < 4) {
          l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PCCCH_FRAME);
          return;
        }
        if (burst0_seen) PccchBurst(3, vp_Fn52);
        break;
      case L1S_F52_IDLE:
        if (NeighDue()) l1s13_29NeighbourCellAction();
        break;
      default:
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_FRAME);
        return;
    }
  }
  if ((t2 == 11 || t2 == 24) && NeighDue()) l1s13_29NeighbourCellAction();
}

void l1s13_27CalcPsiRateGroup() {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  const u32 fn = g.fn + (PbcchBefore() ? 1u : 0u);
  const u8 b = tab_block_no_52[fn % 52];
  const u32 per = gp.psi_param.psi1_repeat_period != 0 ? gp.psi_param.psi1_repeat_period : 1;
  const u32 mf = fn / 52;
  const s32 k = static_cast<s32>(mf % per), q = static_cast<s32>(mf / per);
  const u8 n = static_cast<u8>(gp.pccch_org.bs_pbcch_blks + 1);
  // pos numbers the blocks of a PSI1 cycle that do not carry PSI1, from 0; k is the multiframe
  // within the cycle and q the count of complete cycles before it. With two blocks per multiframe,
  // k = 1 has pos 0 in B0 and 1 in B6.
  s32 pos = 0;
  switch (n) {
    case 1:
      if (b != 0) {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PSI_BLOCK + 0);
        return;
      }
      pos = k - 1;
      break;
    case 2:
      if (b != 0 && b != 6) {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PSI_BLOCK + 1);
        return;
      }
      pos = b == 0 ? 2 * k - 2 : 2 * k - 1;
      break;
    case 3:
      if (b != 0 && b != 3 && b != 6) {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PSI_BLOCK + 2);
        return;
      }
      pos = b == 0 ? 3 * k - 2 : (b == 3 ? 3 * k - 1 : 3 * k);
      break;
    case 4:
      if (b != 0 && b != 3 && b != 6 && b != 9) {
        l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PSI_BLOCK + 3);
        return;
      }
      pos = b == 0 ? 4 * k - 2 : (b == 3 ? 4 * k - 1 : (b == 6 ? 4 * k : 4 * k + 1));
      break;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_PSI_BLOCK + 4);
      return;
  }
  // The formulas above do not hold in multiframe 0 of the cycle, where B0 and B6 carry PSI1; B3
  // and B9 take the first two places there.
  if (k == 0) pos = (b == 0 || b == 6) ? -1 : (b == 3 ? 0 : 1);
  const s32 hr = gp.psi_param.psi_count_hr, lr = gp.psi_param.psi_count_lr;
  if (pos < 0) {
    gp.dsp_rate_group = 2;  // PSI1
  } else if (pos < hr) {
    gp.dsp_rate_group = 0;
    gp.search_hr_cnt = static_cast<u8>(pos + 1);
  } else {
    gp.dsp_rate_group = 1;
    // l is the number of low-rate places in one cycle, without the high-rate ones and the PSI1
    // blocks. For n = 2, per = 4, hr = 2 and lr = 3 it is 8 - 2 - 2 = 4; in multiframe 6, B0 has q
    // = 1, k = 2 and pos = 2, so (4 + 2 - 2) % 3 + 1 gives instance 2.
    const s32 l = n >= 2 ? static_cast<s32>(n) * static_cast<s32>(per) - hr - 2 : static_cast<s32>(per) - hr - 1;
    // PSI_COUNT_LR comes from PSI1: with none the low-rate block carries no known instance.
    gp.search_lr_cnt = lr > 0 ? static_cast<u8>(((((l * q + pos - hr) % lr) + lr) % lr) + 1) : u8{0};
  }
}

// ---- Neighbour orders, high-priority neighbour BCCH and the power campaign ----------------------------------------
void l1s13_29NeighbourCellAction() {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_pack_idle_52_local& p = P();
  if (gp.PagingMode52 == 2) p.Sleep[0] = L1S_NEVER;
  p.Sleep[1] = L1S_NEVER;
  // The action takes the receiver, so a block in progress is given up; its later frames find no
  // first burst.
  burst0_seen = 0;
  switch (gp.NeighAction52) {
    case 45: {
      t_l1s_NcellOrder* o = g.ncell_msg;
      if (o != nullptr) {
        t_agc_arfcn& ag = o->fchreq.agc_arfcn;
        ag.agc = L1S_AGC_UNKNOWN;
        l1s1_AgcSearchWindow(ag.arfcn);
        l1s12_14SynchMeasAgc();
      }
      // The three marks 0x03, 0x1E and 0xF0 together make 0xFF: the AGC search fills the whole
      // frame.
      l1s13_40MarkBusyQb(0);
      l1s13_40MarkBusyQb(1250);
      l1s13_40MarkBusyQb(3125);
      p.Sleep[3] = L1S_NEVER;
      return;
    }
    case 49:
      // An FCH search goes on into the next frame and would run over a PBCCH due there. Page mode
      // 2 is tested on its own because Sleep[0] has just been cleared for it.
      if (g.pbcch_ts != p.pccch_ts && (gp.PagingMode52 == 2 || (Scheduled(p.Sleep[0]) && p.Sleep[0] <= 1))) {
        l1s9_15SendErrorInd(11);
        p.Sleep[3] = L1S_NEVER;
        return;
      }
      l1s12_27StartFchSearch();
      if (g.FCH_search_active) {
        // A negative value keeps the order due, so the next neighbour check comes here again and
        // finds action 52, which stops the search.
        p.Sleep[3] = -1;  // waiting for the stop
        // Bits 4 to 7 of this frame and all eight of the next are closed to other jobs while the
        // search runs.
        res_busy = static_cast<u16>(res_busy | 0xFFF0u);
        gp.NeighAction52 = 52;
      }
      return;
    case 52:
      s_l1s_Neigh.Start = static_cast<s16>(s_l1s_Neigh.Start + 120);
      dsp2_0CtrlStopSearchFch(&s_l1s_Neigh);
      g.FcbToiMax = a_l1s_TabQbFcbToiMax[g.NbContSearchFch % 12];
      g.FCH_search_active = 0;
      p.Sleep[3] = L1S_NEVER;
      return;
    case 55:
      l1s12_28StartSchSearch();
      if (g.ncell_SCH_active) {
        l1s13_40MarkBusyQb(g.neigh_qb);
        gp.NeighAction52 = 254;
      }
      return;
    default:
      l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_NEIGH_ACTION);
      return;
  }
}

void l1s13_StartPowerCampaign() {
  t_seq_global& g = s_l1s_Gl;
  t_pack_idle_52_local& p = P();
  const t_l1s_NcellOrder* o = g.high_prio_ncell_msg;
  const bool v_Power = o != nullptr && o->s_MsgHeader.s_FsmHeader.v_OperationType == MP_pack_power_req;
  const t_power_req* r = v_Power ? &o->powreq : nullptr;
  s_l1s_Gprs.NbMeasuresLeft52 = r != nullptr ? (r->NbFreq <= L1_POWER_REQ_MAX ? r->NbFreq : L1_POWER_REQ_MAX) : 0;
  // The list stays inside the order message, so that message has to live until the last
  // measurement is set up.
  p.p_meas_list = r != nullptr ? r->agc_arfcn : nullptr;
  p.PtrCnfMeasures =
      g.PowerCnfMsgUsed == 1 && g.PowerCnfMsg != nullptr ? static_cast<t_power_cnf*>(g.PowerCnfMsg)->rxlev : nullptr;
}

void l1s13_3HighPrioNcellHandling() {
  t_seq_global& g = s_l1s_Gl;
  t_pack_idle_52_local& p = P();
  // This prepares the campaign and frees the slot; the measurements then run from
  // l1s13_31PowerMeasurements beside the normal reception.
  if (p.HighNeighAction == 57) {
    l1s13_StartPowerCampaign();
    p.Sleep[8] = L1S_NEVER;
    return;
  }
  t_dsp_RxParam& n = s_l1s_Neigh;
  // -3 to -6 are the four bursts of the neighbour's BCCH block, one a frame, and -7 closes it. The
  // carrier and gain are set at -3 and reused for the other three.
  switch (p.Sleep[8]) {
    case -3: {
      u8 v_Tsc = 0;
      s16 v_Agc = 0;
      u16 v_Arfcn = 0;
      if (g.high_prio_ncell_msg != nullptr) {
        l1s_PackRxBcchTarget(&g.high_prio_ncell_msg->s_MsgHeader, &v_Tsc, &v_Agc, &v_Arfcn);
        n.Start = static_cast<s16>(g.high_prio_ncell_msg->def.exec_time.qb);
      }
      n.Tsc = v_Tsc;
      n.Freq = v_Arfcn;
      n.FreqBand = l1s8_BandOfArfcn(v_Arfcn);
      n.Agc = v_Agc == L1_AGC_NONE ? l1s6_11GetAgc(v_Arfcn) : v_Agc;
      n.CCH_decoder = false;
      n.BurstNumber = 0;
      [[fallthrough]];
    }
    case -4:
    case -5:
      g.ncell_BCCH_active = 1;
      dsp5_1CtrlRxNormalBurst(&n);
      l1s56_17L1sExpect(122, &n);
      l1s13_40MarkBusyQb(static_cast<u16>(n.Start));
      ++n.BurstNumber;
      return;
    case -6:
      g.ncell_BCCH_active = 1;
      n.CCH_decoder = true;
      dsp5_1CtrlRxNormalBurst(&n);
      l1s56_17L1sExpect(124, &n);
      l1s13_40MarkBusyQb(static_cast<u16>(n.Start));
      if (p.ext_bcch) {
        p.ext_bcch = 0;
        // The next frame counts this down to -3, so the four bursts of the extended block come
        // directly after this one.
        p.Sleep[8] = -2;  // the extended block follows
      } else {
        p.Burst = 0;
        burst0_seen = 0;
        ClearCFilterBlock();
      }
      return;
    case -7: {
      p.Sleep[8] = L1S_NEVER;
      g.ncell_BCCH_active = 0;
      if (Scheduled(p.Sleep[0]) && p.Sleep[0] <= 0) {
        // A PBCCH that fell due during the neighbour block is missed, so the distance to the next
        // one is fetched. L1S_NEVER has to be kept out of the correction for a PBCCH prepared a
        // frame ahead.
        s16 d = l1s16_22IdlePbcchDist();
        if (d != L1S_NEVER && PbcchBefore()) --d;
        p.Sleep[0] = d;
      }
      return;
    }
    default:
      return;  // -2 to 0: waiting for the block
  }
}

void l1s13_31PowerMeasurements() {
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_pack_idle_52_local& p = P();
  const auto* list = static_cast<const t_agc_arfcn*>(p.p_meas_list);
  if (list == nullptr) {
    gp.NbMeasuresLeft52 = 0;
    return;
  }
  // At most four measurements are set up in a frame: 9 are split into 4, 4 and 1. A count below 5
  // is the last portion, and its final measurement gets code 149 instead of 148.
  const bool v_Last = gp.NbMeasuresLeft52 < 5;
  const u8 n = v_Last ? gp.NbMeasuresLeft52 : u8{4};
  t_dsp_RxParam& o = s_l1s_Neigh;
  // The starts are 1350, 2058, 2766 and 3474, after the PCCCH timeslot and within the 5000 quarter
  // bits of a frame.
  o.Start = 1350;
  for (u8 k = 0; k < n; ++k) {
    o.Freq = list[k].arfcn;
    o.FreqBand = l1s8_BandOfArfcn(list[k].arfcn);  // each carrier in its own band
    o.Agc = list[k].agc;
    dsp1_0CtrlPowerMeasure(&o);
    l1s56_17L1sExpect(v_Last && k + 1 == n ? 149 : 148, &o);
    o.Start = static_cast<s16>(o.Start + 708);
  }
  p.p_meas_list = list + n;
  gp.NbMeasuresLeft52 = static_cast<u8>(gp.NbMeasuresLeft52 - n);
}

// ---- Single blocks and control acknowledgements -----------------------------------------------------------------
void l1s13_30SendSingleUplinkBlock(s16 vp_Burst) {
  t_seq_global& g = s_l1s_Gl;
  t_l1s_Gprs& gp = s_l1s_Gprs;
  t_pack_idle_52_local& p = P();
  if (vp_Burst < 0 || vp_Burst > 4) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_CODE_SINGLE_BURST);
    return;
  }
  if (vp_Burst == 4) {
    // The block reached into this frame: the DSP goes back to reading the PCCCH.
    l1s13_25HwlFullPccch();
    p.Sleep[10] = L1S_NEVER;
    return;
  }
  const u8 a = p.Single_UL_action;
  const auto* msg = static_cast<const t_pack_tx_PDCH_req*>(p.p_msg_in);
  t_dsp_TxParam& s = s_l1s_Single;
  const u16 v_Freq = SingleFreq();
  if (vp_Burst == 0) {
    // A local copy, so the settings in s_l1s_SetPwr stay as they are while an acknowledgement uses
    // the access-burst power.
    t_dsp_CtrlSetPower pw = s_l1s_SetPwr;
    if (a == L1S_SINGLE_AB || a == L1S_SINGLE_NB) {
      pw = t_dsp_CtrlSetPower{};
      pw.PwrInd[0] = par_RACH_power.PwrInd[0];
      pw.PwrInd[1] = 0;
      pw.TS_nb = a == L1S_SINGLE_AB ? 8 : 1;
      pw.FreqBand = a == L1S_SINGLE_AB ? gp.pccch_freq_band : p.single_freq_band;
    }
    if (a == L1S_SINGLE_AB) {
      t_dsp_TxRachParam& ab = s_l1s_SingleAb;
      ab = t_dsp_TxRachParam{};
      if (msg != nullptr) {
        const u8* d = msg->pdu_up.pacch_ab.data;
        // An 11-bit burst takes its low eight bits from the first byte and the upper three from
        // the top of the second: 0x7F and 0xA0 give 0x57F.
        ab.RachData = par_RACH.AccessType == 1 ? static_cast<u16>(d[0] | ((d[1] >> 5) & 7u) << 8) : d[0];
      }
      ab.AccessType = par_RACH.AccessType;
      ab.FreqBand = gp.pccch_freq_band;
      ab.Bsic = par_RACH.Bsic;
      ab.Start = static_cast<s16>(L1S_RACH_QB);
      ab.ChannelMode = 4;
      ab.BurstNumber = 0;
    } else if (a == L1S_SINGLE_MAC) {
      l1s8_2ModeIgnDspRead();
      if (s.Start > 5000) {
        t_dsp_DummyParam dp{};
        dp.Start = 4039;
        dsp1_6CtrlInsertDummyPattern(&dp);
      }
      s.FreqBand = p.single_freq_band;
      pw.TS_nb = 1;
      pw.FreqBand = p.single_freq_band;
      p.Sleep[3] = L1S_NEVER;
      p.Sleep[8] = L1S_NEVER;
    } else {
      u8 v_Block[24] = {};
      if (msg != nullptr) std::memcpy(v_Block, msg->pdu_up.pacch_nb.data, sizeof msg->pdu_up.pacch_nb.data);
      dsp5_0CtrlEncodeCch(v_Block);
    }
    dsp7_2CtrlSetTxPower(&pw);
  }
  if (a == L1S_SINGLE_AB) {
    s_l1s_SingleAb.Freq = v_Freq;
    dsp3_0CtrlTxRach(&s_l1s_SingleAb);
    res_busy = static_cast<u16>(res_busy | 8u);
    ++s_l1s_SingleAb.BurstNumber;
  } else {
    s.Freq = v_Freq;
    s.BurstNumber = static_cast<u8>(vp_Burst);
    dsp5_2CtrlTxNormalBurst(&s);
    l1s13_40MarkBusyQb(static_cast<u16>(s.Start));
  }
  if (vp_Burst < 3) return;
  if (a == L1S_SINGLE_AB || a == L1S_SINGLE_NB) {
    if (msg != nullptr) {
      t_tx_pdch_cnf c{};
      c.exec_time = msg->exec_time;
      c.queue_id = L1_PQ_DL_CTRL_ACK;
      c.receiver = static_cast<u16>(msg->s_MsgHeader.s_FsmHeader.s_Transmitter & 0xFF);
      c.bsn = msg->pdu_up.pacch_nb.bsn;
      c.message_id = msg->s_MsgHeader.v_message_id;
      c.sending = 1;
      l1s19_15PollingMpPackTxPDCHCnf(&c);
    }
    // msg points to the copy in s_MsgIn, so the confirmation above does not depend on the state of
    // the queue entry.
    l1s19_2QueueHandled(L1_PQ_DL_CTRL_ACK);
    p.p_msg_in = nullptr;
    p.Sleep[10] = L1S_NEVER;
  } else {
    l1s9_1SendCnfMsg(MP_pack_mode_ul_single_block_cnf);
    ReleaseSingleMa();
    // A block starting at 3750 or later counts as running into the next frame, so its slot stays
    // scheduled and the next pass comes with burst 4 to restore reception.
    if (s.Start < 3750) p.Sleep[10] = L1S_NEVER;
  }
  if ((g.t2 == 11 || g.t2 == 24) && NeighDue()) l1s13_29NeighbourCellAction();
  // A PCCCH block that began during the sending has no first burst, so it must not be picked up in
  // the middle.
  burst0_seen = 0;
  ClearCFilterBlock();
}

// ---- Results
// ---------------------------------------------------------------------------------------------------------
void l1s13_PccchResult(u16 vp_Code) {
  t_seq_global& g = s_l1s_Gl;
  const u8 m = g.mode;
  if (m != L1S_MODE_PACK_PCCCH && m != L1S_MODE_PACK_CTRL_ACK) {
    l1s_Defense(DIN_BLOCKING_ERROR, vp_Code == 139 || vp_Code == 181 ? 0x13110025u : 0x13110026u);
    return;
  }
  t_dsp_Rx_NB_Decode& r = a_Dsp_JobResult[g.QueueType % 10].rxnbdecode;
  // 139 and 181 come from the idle-52 decoder used for own paging blocks, 140 and 182 from the
  // plain one. Each pair separates C0 from the other carriers, which decides the gain to correct.
  const bool v_C0 = vp_Code == 181 || vp_Code == 182;
  if (vp_Code == 139 || vp_Code == 181) {
    const t_dsp_Rx_NB_Decode& d = l1s17_2RxNbDecodeCcch(v_C0 ? 0 : 1);
    const u16 c0 = g.c0_arfcn;
    l1s16_1AddPowerLevelForCFilter(d.PowerMeasure, v_C0 ? c0 : static_cast<u16>(c0 + 2));
    if (d.Bfi == 0)
      ++s_l1s_Dbg.FullCcch_OK;
    else
      ++s_l1s_Dbg.FullCcch_KO;
    g.bfi = d.Bfi;
    l1s6_7DscHandling();
    if (d.Bfi == 0 && d.CS_info == 0) {
      (void)l1s17_6FilterPaging();
      // The page mode is followed just in L1S_MODE_PACK_PCCCH, since l1s13_20SeqFull makes no use
      // of it.
      if (m == L1S_MODE_PACK_PCCCH) l1s13_7SetNewPageMode(d.Data);
    }
    return;
  }
  dsp5_5ReadRx_NB_Decode(&r);
  ClearCFilterBlock();
  l1s10_ServingDecode(r);
  s16& agc = v_C0 ? g.c0_agc : g.cn_agc;
  agc = l1s55_0AdjustAgc(r.PowerMeasure, agc, 8);
  if (r.Bfi == 0) {
    ++s_l1s_Dbg.FullCcch_OK;
    (void)l1s17_6FilterPaging();
  } else {
    ++s_l1s_Dbg.FullCcch_KO;
  }
}

void l1s13_PowerCampaignResult(bool vp_Last) {
  t_seq_global& g = s_l1s_Gl;
  t_pack_idle_52_local& p = P();
  l1s1_StorePowerSample(a_Dsp_JobResult[g.QueueType % 10].power, p.PtrCnfMeasures, vp_Last);
  if (!vp_Last) return;
  p.Burst = 0;
  if (g.PowerCnfMsgUsed == 1 && g.PowerCnfMsg != nullptr) {
    auto* c = static_cast<t_power_cnf*>(g.PowerCnfMsg);
    c->exec_time.tdma_frame = g.fn_mod42432;
    // The pointer is cleared before the message is sent, because the receiver can take it over at
    // once; c keeps it for the call. A campaign without a confirmation message ends without an
    // answer.
    g.PowerCnfMsg = nullptr;
    g.PowerCnfMsgUsed = 0;
    p.PtrCnfMeasures = nullptr;
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, L1S_PROCESS), Rtk_Identity(0, 0), MP_pack_power_cnf,
                            &c->s_MsgHeader.s_FsmHeader);
  }
  if (g.mode == L1S_MODE_PACK_IDLE_52) l1s12_9DspReadSetSleepTime();
  if (l1s16_37CheckModeNested()) l1s16_27PopMode(false);
}
