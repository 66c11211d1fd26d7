// The TBF parameter library: bands, the multislot and band compliance test, starting times,
// resetting the TBF records, and the frequency data (reference frequency lists, the cell
// allocation, mobile allocations). The frequency helpers the decoders share (bands, bitmaps,
// merged reference lists) are the control codec's.
#include <cstring>

#include "din3def.h"
#include "l23guf.h"
#include "l23lint.h"
#include "mac_proc.h"
#include "rrm57sys.h"

// ---- Timeslot sets ---------------------------------------------------------------------------
u8 mac05_27ComputeNbOfTimeslot(u8 vp_Set) {
  // Each pass clears the lowest set bit, so the loop runs once per timeslot: 0x58 becomes 0x50,
  // 0x40, then 0, giving 3. An empty set gives 0.
  u8 n = 0;
  for (u8 s = vp_Set; s != 0; s = static_cast<u8>(s & (s - 1))) ++n;
  return n;
}

// Gives the lowest-numbered timeslot whose mask is in the set. An empty set gives 0xFF, which
// callers must rule out before using the result as an index.
u8 mac05_30TimeslotBitmapToTimeslotNumber(u8 vp_Set) {
  for (u8 tn = 0; tn < 8; ++tn)
    if (vp_Set & ar_mac_TimeslotAlloc[tn]) return tn;
  return 0xFF;
}

// ---- Compliance ------------------------------------------------------------------------------
namespace {
// Position 0 is the top bit and position 15 the lowest, so rising positions run forward in time
// over two frames of eight timeslots.
inline bool Bit(u16 vp_Set, u8 vp_Pos) { return (vp_Set & (0x8000u >> vp_Pos)) != 0; }

// The list ends at the first 0xFFFF or when the array is full. An invalidated allocation, filled
// with 0xFF, therefore counts 0.
u8 Count(const t_mac_MobileAllocation& sp_Ma) {
  u8 n = 0;
  while (n < MAC_NB_FREQ && sp_Ma.a_Freq[n] != 0xFFFF) ++n;
  return n;
}

// Compares the frequencies in order, not as sets; the allocation number and the MAIO play no part.
bool SameAllocation(const t_mac_MobileAllocation& sp_A, const t_mac_MobileAllocation& sp_B) {
  const u8 a = Count(sp_A), b = Count(sp_B);
  // Running to the longer count makes a shorter list fail: its 0xFFFF end mark meets a real
  // frequency of the other. Two empty lists are equal.
  const u8 n = a > b ? a : b;
  for (u8 i = 0; i < n; ++i)
    if (sp_A.a_Freq[i] != sp_B.a_Freq[i]) return false;
  return true;
}

// Each timeslot of the set has a gamma (all of them, or at least one).
bool HasGamma(u8 vp_Set, const u8* ap_Gamma, bool vp_All) {
  // A caller without gammas of its own has the stored ones tested instead.
  const u8* g = ap_Gamma != nullptr ? ap_Gamma : s_mac_UpAndDwTbf.a_Gamma;
  bool any = false;
  for (u8 tn = 0; tn < 8; ++tn) {
    if (!(vp_Set & ar_mac_TimeslotAlloc[tn])) continue;
    if (g[tn] == 0xFF) {
      if (vp_All) return false;
    } else {
      any = true;
    }
  }
  // An empty set passes when all timeslots must have a gamma, and fails when at least one must.
  return vp_All || any;
}

// Repeats the frame's timeslots in both octets, so 0x18 becomes 0x1818 and a gap that crosses the
// frame boundary can be measured.
u16 Doubled(u8 vp_Set) { return static_cast<u16>((vp_Set << 8) | vp_Set); }
}  // namespace

// Measures the gap after the first run of vp_First, up to the next timeslot used by either set.
// With 0x1818 and 0x0303 the run is positions 3 and 4, position 5 is free and position 6 is taken,
// so the gap is 1 and passes only if vp_Needed is at most 1.
bool mac05_29TestIfEnoughtFreeTimeslot(u16 vp_First, u16 vp_Second, u8 vp_Needed) {
  u8 pos = 0;
  while (pos < 16 && !Bit(vp_First, pos)) ++pos;
  if (pos == 16) return true;  // the first set is empty
  while (pos < 16 && Bit(vp_First, pos)) ++pos;
  if (pos == 16) return true;  // its run reaches the end
  u8 free = 0;
  while (pos < 16 && !Bit(vp_First, pos) && !Bit(vp_Second, pos)) {
    ++free;
    ++pos;
  }
  // A gap still open at the end of the two frames passes whatever its length, as nothing in the
  // window closes it.
  return pos == 16 || free >= vp_Needed;
}

// Each bit of vp_ListOfTest asks for one test, and the result holds the bits that failed, 0
// meaning compliant. Bits 0x200, 0x400 and 0x800 are not asked for: they come out of the combined
// check that 0x01 or 0x02 brings with it.
u16 mac05_08TestIfAllocIsCompliant(u16 vp_ListOfTest, u8 vp_TxTimeslot, u8 vp_RxTimeslot,
                                   const t_mac_MobileAllocation* pp_Ma, u8 vp_DwRlcMode, u8 vp_MacMode,
                                   u8 vp_DwCtrlTimeslot, const u8* ap_Gamma) {
  u8 cls = lint02_01GetMultislotClass();
  // A class outside 1 to 29 is handled as class 1, which also keeps the table index k within 0 to
  // 28.
  if (cls < 1 || cls > 29) cls = 1;
  const u8 k = static_cast<u8>(cls - 1);
  u16 failed = 0;
  // Without an allocation to test, this check and the 0x04 check below are skipped and count as
  // passed.
  if ((vp_ListOfTest & 0x20) && pp_Ma != nullptr && !mac05_31AllocInOneBand(pp_Ma)) failed |= 0x20;
  if (vp_ListOfTest & 0x01) {
    const u8 n = mac05_27ComputeNbOfTimeslot(vp_TxTimeslot);
    if (n < 1 || n > ar_mac_NbMaxTxTimeslot[k]) failed |= 0x01;
    // 0xFF means no downlink control timeslot. The range test must come before the mask lookup,
    // which has entries for timeslots 0 to 7.
    if (vp_DwCtrlTimeslot != 0xFF &&
        (vp_DwCtrlTimeslot > 7 || !(vp_TxTimeslot & ar_mac_TimeslotAlloc[vp_DwCtrlTimeslot])))
      failed |= 0x01;
  }
  if (vp_ListOfTest & 0x02) {
    const u8 n = mac05_27ComputeNbOfTimeslot(vp_RxTimeslot);
    if (n < 1 || n > ar_mac_NbMaxRxTimeslot[k]) failed |= 0x02;
  }
  if ((vp_ListOfTest & 0x04) && pp_Ma != nullptr && !SameAllocation(*pp_Ma, s_mac_UpAndDwTbf.s_CurrentMa))
    failed |= 0x04;
  if ((vp_ListOfTest & 0x08) && vp_DwRlcMode != s_mac_DownlinkTbf.v_RlcMode) failed |= 0x08;
  // A stored mode of 0xFF means that none is in force yet, so any mode is accepted.
  if ((vp_ListOfTest & 0x10) && s_mac_UpAndDwTbf.v_MacMode != 0xFF && vp_MacMode != s_mac_UpAndDwTbf.v_MacMode)
    failed |= 0x10;
  // The transmit side needs a gamma on every timeslot of its set, the receive side below on just
  // one of them.
  if ((vp_ListOfTest & 0x80) && !HasGamma(vp_TxTimeslot, ap_Gamma, true)) failed |= 0x80;
  if ((vp_ListOfTest & 0x100) && !HasGamma(vp_RxTimeslot, ap_Gamma, false)) failed |= 0x100;
  if (vp_ListOfTest & 0x03) {
    // A direction that is not under test contributes its stored allocation, so a new uplink is
    // checked against the running downlink and the other way round.
    const u8 tx = (vp_ListOfTest & 0x01) ? vp_TxTimeslot : s_mac_UplinkTbf.v_TimeslotAllocUp;
    const u8 rx = (vp_ListOfTest & 0x02) ? vp_RxTimeslot : s_mac_DownlinkTbf.v_TimeslotAllocDw;
    const u8 ntx = mac05_27ComputeNbOfTimeslot(tx), nrx = mac05_27ComputeNbOfTimeslot(rx);
    // A Sum overrun is charged only to the directions asked for: with 0x01 alone, 3 transmit and 2
    // receive timeslots against a Sum of 4 fail as 0x01.
    const u16 tested = vp_ListOfTest & 0x03;
    // A class whose Sum is not applicable (0) has no Sum limit.
    if (ar_mac_SumTimeslot[k] != 0 && ntx + nrx > ar_mac_SumTimeslot[k]) failed |= tested;
    // The smaller set must lie wholly inside the larger one. With rx 0x18 and tx 0x0C one timeslot
    // is common while the smaller set has two, so 0x800 is raised.
    const u8 common = mac05_27ComputeNbOfTimeslot(static_cast<u8>(tx & rx));
    if (common < (ntx < nrx ? ntx : nrx)) failed |= 0x800;
    // Two consecutive frames: the uplink runs three timeslots after the downlink.
    const u16 dl = Doubled(rx);
    const u16 d = Doubled(tx);
    // Rotates the uplink three positions later; the three that leave the window come back at its
    // start. 0x1818 becomes 0x0303, and 0x0101 becomes 0x2020.
    const u16 ul = static_cast<u16>((d >> 3) | (d << 13));
    // An overlap means sending and receiving at the same moment. There is no gap to measure then,
    // so both gap tests fail together.
    if (dl & ul) {
      failed |= 0x600;
    } else {
      // The gap from the end of reception to the next transmission is judged first, then the one
      // from transmission back to reception, each against its own table for the class.
      if (!mac05_29TestIfEnoughtFreeTimeslot(dl, ul, ar_mac_TtbValueBitmap[k])) failed |= 0x200;
      if (!mac05_29TestIfEnoughtFreeTimeslot(ul, dl, ar_mac_TraValueBitmap[k])) failed |= 0x400;
    }
  }
  if (failed != 0) {
    // The mask is wider than the octet added to the error code, so it is reported in two halves:
    // 0x201 gives 0x02 here and 0x01 in the next call.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_COMPLIANCE | (failed >> 8));
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_COMPLIANCE | (failed & 0xFF));
  }
  return failed;
}

// ---- Starting time ---------------------------------------------------------------------------
u16 mac05_26ComputeStartingTime(u16 vp_StartingTime, u32 vp_PollTime) {
  // With no poll pending the starting time passes through unchanged, including 0xFFFF for none.
  if (vp_PollTime == MAC_NO_POLL) return vp_StartingTime;
  // The upper 16 bits of the poll time hold its frame number; the lower half is not used here.
  const u16 poll = static_cast<u16>((vp_PollTime >> 16) % MAC_FN_MODULO);
  if (vp_StartingTime != 0xFFFF && poll < vp_StartingTime) return vp_StartingTime;
  // Without a starting time, or with one that is not after the poll, the change is put 8 frames
  // after the poll. For a poll at 100, a starting time of 120 stays, while 50 or 0xFFFF gives 108.
  return static_cast<u16>((poll + 8) % MAC_FN_MODULO);
}

// ---- Resetting the TBF records -----------------------------------------------------------------
void mac05_60InvalidateMa(t_mac_MobileAllocation* pp_Ma) { std::memset(pp_Ma, 0xFF, sizeof *pp_Ma); }

// Bit 0 of vp_Which resets the uplink and bit 1 the downlink; 3 also resets what both directions
// share. The allocation before the starting time is dropped for any value.
void mac05_25ResetTbfInfo(u8 vp_Which) {
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  mac05_60InvalidateMa(&both.s_MaBeforeTime);
  if (vp_Which & 1) {
    std::memset(&s_mac_UplinkTbf, 0xFF, sizeof s_mac_UplinkTbf);
    // Zeroed after the fill, because 0xFF here would read as all eight timeslots in use and as
    // flags that are set. The downlink part below follows the same order.
    s_mac_UplinkTbf.v_TimeslotAllocUp = 0;
    s_mac_UplinkTbf.v_UpTfiChangeFlag = 0;
    s_mac_UplinkTbf.v_UpTimeslotAllocChangeFlag = 0;
    s_mac_UplinkTbf.v_UpPdchAssign = 0;
    s_mac_Flags.v_UpReleasing = 0;
    s_mac_Flags.v_RepeatAllocReqSent = 0;
    s_mac_Flags.v_MSRequestedModification = 0;
  }
  if (vp_Which & 2) {
    std::memset(&s_mac_DownlinkTbf, 0xFF, sizeof s_mac_DownlinkTbf);
    s_mac_DownlinkTbf.v_TimeslotAllocDw = 0;
    s_mac_DownlinkTbf.v_DwTfiChangeFlag = 0;
    s_mac_DownlinkTbf.v_DwReleasingFlag = 0;
    s_mac_DownlinkTbf.v_DwNewEstabFlag = 0;
    s_mac_DownlinkTbf.v_DwTimeslotAllocChangeFlag = 0;
    s_mac_DownlinkTbf.v_DwPdchAssign = 0;
    s_mac_Flags.v_DwOngoing = 0;
  }
  // Power control, gammas, starting time and MAC mode serve both directions, so they survive as
  // long as one TBF remains. The current mobile allocation, the timing advance and the training
  // sequence code are not reset even here.
  if (vp_Which == 3) {
    std::memset(&both.s_BtsDownPowerControl, 0xFF, sizeof both.s_BtsDownPowerControl);
    std::memset(both.a_Gamma, 0xFF, sizeof both.a_Gamma);
    std::memset(&both.s_GlobalPowCtrlParam, 0xFF, sizeof both.s_GlobalPowCtrlParam);
    both.v_ReceivedCtrlBlockFn = 0xFFFF;
    both.v_StartingTime = 0xFFFF;
    both.v_MacMode = 0xFF;
    both.v_ReceivedCtrlBlockTn = 0xFF;
    s_mac_Flags.v_L1State = 0;
    s_mac_Flags.v_RepeatAllocReqSent = 0;
    s_mac_Flags.v_MSRequestedModification = 0;
  }
}

// ---- Frequency data --------------------------------------------------------------------------

void mac05_15ResetFreqParam() {
  t_mac_CellInfo& c = s_mac_CellInfo;
  std::memset(c.a_RefFreqLists, 0xFF, sizeof c.a_RefFreqLists);
  std::memset(c.a_CellAllocation, 0xFF, sizeof c.a_CellAllocation);
  // The slot at MAC_MA_SLOT_DIRECT lies outside this loop and keeps its allocation.
  for (u8 i = 0; i < MAC_MA_SLOT_DIRECT; ++i) mac05_60InvalidateMa(&c.a_MobileAllocations[i]);
}

namespace {
// 0xFFFF means that no serving cell is known; the band is then given as 0.
u8 CurrentBand() {
  return s_mac_CurrentCell.v_Arfcn == 0xFFFF ? 0 : mac05_18ArfcnInWhichBand(s_mac_CurrentCell.v_Arfcn);
}
}  // namespace

void mac05_61DecodeCellChannelDesc(const u8* ap_CellChannelDesc) {
  u16* out = s_mac_CellInfo.a_CellAllocation;
  // Cleared before decoding, so that entries past the decoded list read as 0xFFFF, the end mark
  // that the list readers look for.
  std::memset(out, 0xFF, MAC_NB_FREQ * sizeof(u16));
  rrm57_47DecodeFreqListOnly(ap_CellChannelDesc, 16, out, MAC_NB_FREQ, 0, CurrentBand());
}

// The order matters: the reference lists come first, the cell allocation is merged from them, and
// the mobile allocations are decoded last, against the cell information just stored.
void mac05_16SaveFreqParam(const t_mac_RefFreqStruct* ap_Rfl, const u8* ap_CellAllocNumbers,
                           const t_mac_MaStruct* ap_Ma) {
  t_mac_CellInfo& c = s_mac_CellInfo;
  u8 slot = 0;
  for (u8 i = 0; i < 4; ++i) {
    // Unused entries are skipped and the rest are packed from slot 0: numbers 0xFF, 2, 0xFF, 5
    // fill slots 0 and 1. Slots not reached keep their old lists, which is why mac05_20 resets the
    // frequency data first.
    if (ap_Rfl[i].v_RflNumber == 0xFF) continue;
    t_mac_RefFreqList& l = c.a_RefFreqLists[slot++];
    l.v_RflNumber = ap_Rfl[i].v_RflNumber;
    std::memset(l.a_Freq, 0xFF, sizeof l.a_Freq);
    // The length comes from the message, so it is capped to the array to keep the decoder from
    // reading past it.
    const u8 len = ap_Rfl[i].v_LengthRflContents > sizeof ap_Rfl[i].a_RflContents
                       ? static_cast<u8>(sizeof ap_Rfl[i].a_RflContents)
                       : ap_Rfl[i].v_LengthRflContents;
    rrm57_47DecodeFreqListOnly(ap_Rfl[i].a_RflContents, len, l.a_Freq, MAC_NB_FREQ, 0, CurrentBand());
  }
  u8 numbers[4];
  u8 count = 0;
  for (u8 i = 0; i < 4; ++i)
    if (ap_CellAllocNumbers[i] != 0xFF) numbers[count++] = ap_CellAllocNumbers[i];
  // With no reference list number given, the cell allocation stays as it was.
  if (count != 0) mac05_07GetFreqListFromRflNumbers(c.a_CellAllocation, count, numbers, &c);
  // The first unused entry ends the list, and so does the first one that fails to decode; those
  // after it are not stored.
  for (u8 i = 0; i < 7 && ap_Ma[i].v_MaNumber != 0xFF; ++i) {
    t_mac_MobileAllocation ma;
    if (mac05_62DecodeGprsMa(&ap_Ma[i], &ma) != 0) break;
    ma.v_MaNumber = ap_Ma[i].v_MaNumber;
    mac05_13AddNewMaInMaArray(&ma);
  }
}

void mac05_13AddNewMaInMaArray(const t_mac_MobileAllocation* pp_Ma) {
  // An allocation spanning several bands is reported and refused before any slot is touched.
  if (!mac05_31AllocInOneBand(pp_Ma)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_ADD_MA);
    return;
  }
  t_mac_MobileAllocation* slots = s_mac_CellInfo.a_MobileAllocations;
  // Direct and SI13 allocations share one slot, so storing either replaces the other.
  if (pp_Ma->v_MaNumber == MAC_MA_DIRECT || pp_Ma->v_MaNumber == MAC_MA_SI13) {
    slots[MAC_MA_SLOT_DIRECT] = *pp_Ma;
    return;
  }
  for (u8 i = 0; i < MAC_MA_SLOT_DIRECT; ++i) {
    // Slots fill from the front and are emptied all together, so the first free slot comes after
    // all the used ones. A number already held is thus met before a free slot and replaced in
    // place, never stored twice.
    if (slots[i].v_MaNumber == 0xFF || slots[i].v_MaNumber == pp_Ma->v_MaNumber) {
      slots[i] = *pp_Ma;
      return;
    }
  }
  // Seven numbers are held: all are dropped and the new one starts again at slot 0.
  for (u8 i = 0; i < MAC_MA_SLOT_DIRECT; ++i) mac05_60InvalidateMa(&slots[i]);
  slots[0] = *pp_Ma;
}

// The result points into the table itself, so a later addition can change what it refers to; pass
// pp_Dst to get a copy that stays. pp_Dst is left untouched when nothing is found.
t_mac_MobileAllocation* mac05_12GetMobileAllocFromMaNumber(t_mac_MobileAllocation* pp_Dst, u8 vp_Number) {
  // 0xFF marks a free slot, so searching for it would return an empty entry as a match.
  if (vp_Number == 0xFF) return nullptr;
  for (t_mac_MobileAllocation& m : s_mac_CellInfo.a_MobileAllocations) {
    if (m.v_MaNumber != vp_Number) continue;
    if (pp_Dst != nullptr) *pp_Dst = m;
    return &m;
  }
  return nullptr;
}

// Takes the first free entry of four. A list that finds no room is dropped without a report, and
// an equal number already present is not looked for.
void mac05_01AddNewRefFreqList(t_mac_RefFreqStruct* ap_Lists, const t_mac_RefFreqStruct* pp_List) {
  if (pp_List->v_RflNumber == 0xFF) return;
  for (u8 i = 0; i < 4; ++i) {
    if (ap_Lists[i].v_RflNumber == 0xFF) {
      ap_Lists[i] = *pp_List;
      return;
    }
  }
}

// Filling from the front leaves no hole before a used entry, which mac05_16 relies on when it
// stops at the first 0xFF. With seven entries in use the new one is dropped.
void mac05_06AddNewGprsMa(t_mac_MaStruct* ap_Mas, const t_mac_MaStruct* pp_Ma) {
  if (pp_Ma->v_MaNumber == 0xFF) return;
  for (u8 i = 0; i < 7; ++i) {
    if (ap_Mas[i].v_MaNumber == 0xFF) {
      ap_Mas[i] = *pp_Ma;
      return;
    }
  }
}

// ---- What the codec reads of the MAC ----------------------------------------------------------------
namespace {
// Supplies the fixed 0 argument, so that the decoder fits the five-parameter pointer kept in the
// codec environment.
void FreqListDecoder(const u8* pp_Ie, u8 vp_Len, u16* pp_Out, u8 vp_Capacity, u8 vp_Band) {
  rrm57_47DecodeFreqListOnly(pp_Ie, vp_Len, pp_Out, vp_Capacity, 0, vp_Band);
}
}  // namespace

// The frame number, timeslot, band and priority are copied as they stand at the call, while p_Cell
// points to the live cell record. Build a new environment after changing the copied values.
t_mac_CodecEnv mac05_63CodecEnv() {
  t_mac_CodecEnv e;
  e.p_Cell = &s_mac_CellInfo;
  e.v_ReceivedCtrlBlockFn = s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn;
  e.v_ReceivedCtrlBlockTn = s_mac_UpAndDwTbf.v_ReceivedCtrlBlockTn;
  e.v_CellBand = CurrentBand();
  // ARFCNs 512 to 810 exist in both the 1800 and 1900 bands, so the band indicator also counts and
  // not just the band found from the ARFCN.
  e.v_Pcs1900 = (e.v_CellBand == MAC_BAND_1900 || v_rrm_BandIndicator == 1) ? 1 : 0;
  e.v_RadioPrio = s_mac_UplinkTbf.s_ChannelReqDesc.v_RadioPrio;
  e.p_FreqListDecoder = FreqListDecoder;
  return e;
}

u8 mac05_62DecodeGprsMa(const t_mac_MaStruct* pp_Ma, t_mac_MobileAllocation* pp_Out) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Ma->a_GprsMobileAllocation, sizeof pp_Ma->a_GprsMobileAllocation, 0);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  std::memset(pp_Out, 0xFF, sizeof *pp_Out);
  const u8 result = mac08_25DecodeGprsMAIe(&r, pp_Out, &env);
  // The number is set after decoding and even when decoding failed, so a caller must go by the
  // result and not by the number.
  pp_Out->v_MaNumber = pp_Ma->v_MaNumber;
  return result;
}
