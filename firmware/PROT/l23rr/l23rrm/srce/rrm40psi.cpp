// GPRS system information acquisition on a PBCCH cell: the PSI instances stored raw with their
// change marks, counts and rate positions, the complete acquisition after camping (Psa), PSI1's
// change marks in packet idle with the partial re-acquisition, the derived data rebuilt from the
// raw instances (PSI1, PSI2 with the GPRS mobile allocation table, PSI3), and the test whether
// MM's parameters changed. Blocks that fail decoding or carry header values out of range are
// ignored. GSM 04.60 5.5.2 and 11.2.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rrhdl.h"
#include "rrm40nbr.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"

u8 v_rrm_PsiRcvFlags_old = 0;
// Bits of the messages still being read again, in the same positions as the received bits of
// v_rrm_PsiRcvFlags. ReAcquire sets them and rrm40_60ProcessPartialAcq clears them set by set.
u8 v_rrm_PartialAcq = 0;
// Both come from the PSI1 last taken into use. rrm40_03I52HandlePSI compares a new PSI1 with the
// stored mark, so the comparison has to come before rrm40_30StorePsi1 overwrites it.
u8 v_rrm_PbcchChangeMark = 0, v_rrm_PartialChangeField = 0;

namespace {
// The six-bit values that rrm40_56GetMessageType returns: an octet of 0xC4 shifted right by two
// gives 49, a PSI1.
constexpr u8 kMtPsi1 = 49, kMtPsi2 = 50, kMtPsi3 = 51, kMtPsi3bis = 52, kMtPsi4 = 53, kMtPsi5 = 54;

// n bits of a message from bit position p (most significant first).
u8 BitsAt(const u8* pp_Msg, u16 vp_Pos, u8 vp_N) {
  u8 v = 0;
  for (u8 i = 0; i < vp_N; ++i) {
    const u16 p = static_cast<u16>(vp_Pos + i);
    // Position 10, for example, is octet 1 shifted right by 5. A field may cross an octet
    // boundary, but more than 8 bits would lose the leading ones in the u8 result.
    v = static_cast<u8>((v << 1) | ((pp_Msg[p / 8] >> (7 - p % 8)) & 1));
  }
  return v;
}

// Decodes a stored instance (22 octets from the message type); false when it does not decode.
bool Decode(u32 vp_Kind, const u8* pp_Msg) { return rrm85_02Csn1InitMsgDecodeLength(vp_Kind, pp_Msg, 22) == 0; }

// Runs for a PSI1 that shows the PBCCH is staying. The receipt mark is also read in packet
// transfer, where it decides which decode request follows a finished acquisition.
void StartPsi1Supervision() {
  rrm51_09StartTimer(T_PSI_1_13);
  rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
  v_rrm_PSI_1_13_RECEIPT = 1;
}
void StopPsi1Supervision() {
  rrm51_10StopTimer(T_PSI_1_13);
  rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
}

// A PSI4 or PSI5 that PSI1 did not announce counts as done, so the answer means something only
// after a PSI1 has set the TO_BE_RCV bits.
bool Psi45Done() {
  const u8 f = v_rrm_PsiRcvFlags;
  return (!(f & RRM_PSI4_TO_BE_RCV) || (f & RRM_PSI4_RCV)) && (!(f & RRM_PSI5_TO_BE_RCV) || (f & RRM_PSI5_RCV));
}
// Returns received bits, not TO_BE_RCV bits, so that the result can be merged straight into
// v_rrm_PartialAcq.
u8 MissingPsi45() {
  u8 m = 0;
  if ((v_rrm_PsiRcvFlags & RRM_PSI4_TO_BE_RCV) && !(v_rrm_PsiRcvFlags & RRM_PSI4_RCV)) m |= RRM_PSI4_RCV;
  if ((v_rrm_PsiRcvFlags & RRM_PSI5_TO_BE_RCV) && !(v_rrm_PsiRcvFlags & RRM_PSI5_RCV)) m |= RRM_PSI5_RCV;
  return m;
}

// One multi-instance message (PSI2, PSI4, PSI5): its header checked and counted.
bool CountInstance(u8 vp_Mark, u8 vp_Index, u8 vp_Count, u8* pp_BitMap, u8* pp_Mark, u8* pp_Count, u8* pp_NumRcv,
                   u8 vp_Flag) {
  // The count field is the highest index, not the number of instances: count 2 means instances 0,
  // 1 and 2. rrm40_15SavePsi passes three-bit values, so an accepted index is at most 7 and fits
  // the eight-bit map.
  if (vp_Count > 8 || vp_Index > 8 || vp_Index > vp_Count) return false;
  // With nothing counted yet there is no set to contradict, so the first instance after a reset
  // just sets the mark and count. Otherwise instances of two different broadcasts would be mixed
  // in one set.
  if (*pp_NumRcv != 0 && (vp_Mark != *pp_Mark || vp_Count != *pp_Count)) {
    *pp_BitMap = 0;  // a new set: what was counted under the old mark is forgotten
    *pp_NumRcv = 0;
    v_rrm_PsiRcvFlags = static_cast<u8>(v_rrm_PsiRcvFlags & ~vp_Flag);
  }
  *pp_Mark = vp_Mark;
  *pp_Count = vp_Count;
  // A repeated instance is not counted twice, which keeps the number equal to the bits set in the
  // map.
  if (!(*pp_BitMap & (1u << vp_Index))) {
    *pp_BitMap = static_cast<u8>(*pp_BitMap | (1u << vp_Index));
    ++*pp_NumRcv;
  }
  // With count 2, instances arriving as 0, 2, 2, 1 bring the number to 1, 2, 2 and 3, and the last
  // one completes the set.
  if (*pp_NumRcv == vp_Count + 1) v_rrm_PsiRcvFlags = static_cast<u8>(v_rrm_PsiRcvFlags | vp_Flag);
  // A repeat is accepted too, so the caller overwrites the slot with the newer copy.
  return true;
}

// Where one multi-instance message (PSI2, PSI4, PSI5) is counted and kept.
struct PsiInstances {
  // The pointers lead into s_rrm_SysInfoBit, so counting through this struct changes the stored
  // state directly. BitMap, Mark, Count, NumRcv and Flag must belong to the same message as Slots.
  u8 *BitMap, *Mark, *Count, *NumRcv;
  u8 Flag;
  u8 (*Slots)[RRM_PSI_LEN];
  u8 *RateGroup, *RateIndex;
};

// The slot starts at the message type octet with the block header stripped, the layout that Decode
// expects. Clearing it first keeps the tail of an earlier, longer copy out; vp_Len may not exceed
// RRM_PSI_LEN.
void CopyInstance(u8* pp_Slot, const u8* pp_Msg, u8 vp_Len) {
  std::memset(pp_Slot, 0, RRM_PSI_LEN);
  std::memcpy(pp_Slot, pp_Msg, vp_Len);
}
}  // namespace

// ---- Change marks and small tests ------------------------------------------------------------------------

bool rrm40_MarkIncreasedByOne(u8 vp_Stored, u8 vp_Received) { return ((vp_Stored + 1) & 7) == (vp_Received & 7); }
// Marks count modulo 8: stored 7 and received 0 is one step, stored 7 and received 1 is two. A
// mark that seems to go back, 3 to 2, gives 7 and counts as more, so whatever is neither equal nor
// one step ahead lands here.
bool rrm40_MarkIncreasedByMore(u8 vp_Stored, u8 vp_Received) { return ((vp_Received - vp_Stored) & 7) >= 2; }

// Finds the message behind a header of one, two or three octets, depending on the top two bits of
// the first octet and, for the longer form, the lowest bit of the second. Other blocks return 255,
// which no six-bit type can equal, and leave *pp_Offset untouched; callers therefore preset it.
u8 rrm40_56GetMessageType(const u8* pp_Block, u8* pp_Offset) {
  u8 offset;
  switch (pp_Block[0] >> 6) {
    case 1:
      offset = 1;
      break;
    case 2:
      offset = (pp_Block[1] & 0x01) ? 3 : 2;
      break;
    default:
      return 255;
  }
  if (pp_Offset != nullptr) *pp_Offset = offset;
  return static_cast<u8>(pp_Block[offset] >> 2);
}

// Groups 0 and 2 share the 16-position map and group 1 has the 64-position map. Index 13 in group
// 0 sets bit 5 of octet 1. Another group or an index out of range is dropped, which protects the
// arrays.
void rrm40_24UpdateLrHrBitMap(u8 vp_Index, u8 vp_Group) {
  if ((vp_Group == 0 || vp_Group == 2) && vp_Index < 16) {
    a_rrm_HrBitMap[vp_Index / 8] = static_cast<u8>(a_rrm_HrBitMap[vp_Index / 8] | (1u << (vp_Index % 8)));
  } else if (vp_Group == 1 && vp_Index < 64) {
    a_rrm_LrBitMap[vp_Index / 8] = static_cast<u8>(a_rrm_LrBitMap[vp_Index / 8] | (1u << (vp_Index % 8)));
  }
}

bool rrm40_20Psi1Rcv() { return (v_rrm_PsiRcvFlags & RRM_PSI1_RCV) != 0; }
bool rrm40_29Psi2Psi3Rcv() {
  return (v_rrm_PsiRcvFlags & (RRM_PSI2_RCV | RRM_PSI3_RCV)) == (RRM_PSI2_RCV | RRM_PSI3_RCV);
}
// PSI1 is part of the test because it also announces whether PSI4 and PSI5 have to be waited for.
bool rrm40_17PsiCompleteAcqFinished() {
  return (v_rrm_PsiRcvFlags & (RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV)) ==
             (RRM_PSI1_RCV | RRM_PSI2_RCV | RRM_PSI3_RCV) &&
         Psi45Done();
}

void rrm40_62InitPartialAck() { v_rrm_PartialAcq = static_cast<u8>(v_rrm_PartialAcq & 0x95); }

// ---- Storing one instance ------------------------------------------------------------------------------------

u8 rrm40_15SavePsi(const u8* pp_Block, u8 vp_Group, u8 vp_RateIndex) {
  // Returns 1 when the instance was kept and 0 when the block was ignored. Below, m points at the
  // message type octet, so the bit positions given to BitsAt do not depend on the header length.
  u8 offset = 0;
  const u8 type = rrm40_56GetMessageType(pp_Block, &offset);
  const u8* m = pp_Block + offset;
  const u8 len = static_cast<u8>(RRM_PSI_LEN - offset);
  t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  switch (type) {
    case kMtPsi1: {
      if (!Decode(RRM_CSN_PSI1, m)) return 0;
      // The decoder writes into one shared buffer, hence the copy. rrm40_04PsaHandlePSI still
      // reads this PSI1 from that buffer after the return, so a further decode added to this case
      // would change what it sees.
      const t_Psi1MsgType p = s_rrm_PakDLinkMsg.s_Psi1Msg;
      // The two announcement bits are replaced, not added to: a PSI1 that no longer announces PSI4
      // or PSI5 ends the waiting for it. The received bits stay as they are.
      v_rrm_PsiRcvFlags = static_cast<u8>((v_rrm_PsiRcvFlags & ~(RRM_PSI4_TO_BE_RCV | RRM_PSI5_TO_BE_RCV)) |
                                          (p.s_GlobalPowerControlParams.IntMeasChanListAvail ? RRM_PSI4_TO_BE_RCV : 0) |
                                          (p.MeasurementOrder ? RRM_PSI5_TO_BE_RCV : 0));
      CopyInstance(s.a_Psi1, m, len);
      // The first PSI1 since the flags were reset also marks reception and issues the packet idle
      // request; later ones just refresh the derived values. A PSI1 with BsPccRel set is kept raw
      // but changes neither the received bit nor the derived data.
      if (!rrm40_20Psi1Rcv() && p.s_PccchOrgParams.BsPccRel == 0) {
        v_rrm_PsiRcvFlags |= RRM_PSI1_RCV;
        rrm40_30StorePsi1(&p);
        rrm80_20NMOChangeIndNeeded(1);
        rrm71_03CrePackIdle52Req(1, 0);
      } else if (p.s_PccchOrgParams.BsPccRel == 0) {
        rrm40_30StorePsi1(&p);
      }
      // PSI1 leaves here directly, so its rate position is not entered in the bitmaps.
      return 1;
    }
    case kMtPsi2:
    case kMtPsi4:
    case kMtPsi5: {
      // The three fields fill the octet after the message type. An octet of 0x4A, binary 01 001
      // 010, gives mark 1, index 1 and count 2.
      const u8 mark = BitsAt(m, 8, 2), index = BitsAt(m, 10, 3), count = BitsAt(m, 13, 3);
      const PsiInstances in =
          type == kMtPsi2   ? PsiInstances{&s.Psi2BitMap, &s.Psi2ChangeMark, &s.Psi2Count,     &s.Psi2NumRcv,
                                         RRM_PSI2_RCV,  s.a_Psi2,          s.PSI2_RateGroup, s.PSI2_RateIndex}
          : type == kMtPsi4 ? PsiInstances{&s.Psi4BitMap, &s.Psi4ChangeMark, &s.Psi4Count,     &s.Psi4NumRcv,
                                           RRM_PSI4_RCV,  s.a_Psi4,          s.PSI4_RateGroup, s.PSI4_RateIndex}
                            : PsiInstances{&s.Psi5BitMap, &s.Psi5ChangeMark, &s.Psi5Count,     &s.Psi5NumRcv,
                                           RRM_PSI5_RCV,  s.a_Psi5,          s.PSI5_RateGroup, s.PSI5_RateIndex};
      // The check has to come before the copy, because it is what keeps the index used for the
      // slot and rate arrays in range.
      if (!CountInstance(mark, index, count, in.BitMap, in.Mark, in.Count, in.NumRcv, in.Flag)) return 0;
      CopyInstance(in.Slots[index], m, len);
      // The rate position is remembered per instance so that
      // rrm40_93UpdateLrHrBitmapWithPartialAcqInfo can ask for this one instance again later.
      in.RateGroup[index] = vp_Group;
      in.RateIndex[index] = vp_RateIndex;
      break;
    }
    case kMtPsi3: {
      const u8 mark = BitsAt(m, 8, 2), bis_count = BitsAt(m, 10, 4);
      // PSI3 names the highest PSI3bis index. If its mark or that index differs from what is held,
      // the PSI3bis instances counted so far belong to another broadcast and are forgotten.
      if ((s.Psi3Rcv || s.Psi3bisNumRcv != 0) && (mark != s.Psi3ChangeMark || bis_count != s.Psi3bisCount)) {
        s.Psi3bisBitMap = 0;
        s.Psi3bisNumRcv = 0;
        v_rrm_PsiRcvFlags = static_cast<u8>(v_rrm_PsiRcvFlags & ~RRM_PSI3_RCV);
      }
      s.Psi3ChangeMark = mark;
      s.Psi3bisCount = bis_count;
      s.Psi3Rcv = 1;
      // PSI3 counts as received once PSI3bis 0 to bis_count are in as well, so a count of 0 still
      // needs one PSI3bis. This test covers a PSI3 that arrives last; the PSI3bis case has the
      // matching one for the other order.
      if (s.Psi3bisNumRcv == bis_count + 1) v_rrm_PsiRcvFlags |= RRM_PSI3_RCV;
      CopyInstance(s.a_Psi3, m, len);
      s.PSI3_RateGroup = vp_Group;
      s.PSI3_RateIndex = vp_RateIndex;
      break;
    }
    case kMtPsi3bis: {
      // The count spans two octets: bits 14 and 15 end one and bits 16 and 17 start the next. A
      // count of 5, binary 0101, is split as 01 and 01.
      const u8 mark = BitsAt(m, 8, 2), index = BitsAt(m, 10, 4), count = BitsAt(m, 14, 4);
      if (index > count) return 0;  // both 4-bit: never above 15
      if (s.Psi3bisNumRcv != 0 && (mark != s.Psi3ChangeMark || count != s.Psi3bisCount)) {
        // PSI3 and its PSI3bis instances form one set, so a PSI3bis of a new set makes the PSI3 in
        // hand outdated too.
        s.Psi3Rcv = 0;
        s.Psi3bisBitMap = 0;
        s.Psi3bisNumRcv = 0;
        v_rrm_PsiRcvFlags = static_cast<u8>(v_rrm_PsiRcvFlags & ~RRM_PSI3_RCV);
        s.Psi3ChangeMark = mark;
        s.Psi3bisCount = count;
      } else if (s.Psi3bisNumRcv == 0) {
        s.Psi3ChangeMark = mark;
        if (!s.Psi3Rcv) s.Psi3bisCount = count;
      }
      if (!(s.Psi3bisBitMap & (1u << index))) {
        // Indexes run to 15 here, so this map has 16 bits where the other messages have 8.
        s.Psi3bisBitMap = static_cast<u16>(s.Psi3bisBitMap | (1u << index));
        ++s.Psi3bisNumRcv;
      }
      if (s.Psi3bisNumRcv == count + 1 && s.Psi3Rcv) v_rrm_PsiRcvFlags |= RRM_PSI3_RCV;
      CopyInstance(s.a_Psi3bis[index], m, len);
      s.PSI3bis_RateGroup[index] = vp_Group;
      s.PSI3bis_RateIndex[index] = vp_RateIndex;
      break;
    }
    default:
      return 0;
  }
  rrm40_24UpdateLrHrBitMap(vp_RateIndex, vp_Group);
  return 1;
}

// ---- Derived data --------------------------------------------------------------------------------------------

void rrm40_StorePrachControlParams(const t_PrachControlParamsType* pp_R) {
  const t_PrachControlParamsType& r = *pp_R;
  // The high octet goes first: a field of 0x0401 is stored as 0x04, 0x01.
  v_rrm_AccessControlClass[0] = static_cast<u8>(r.AccControlClass >> 8);
  v_rrm_AccessControlClass[1] = static_cast<u8>(r.AccControlClass);
  if (p_rrm_CampedCellPtr != nullptr) {
    u16& f = p_rrm_CampedCellPtr->flags;
    // The flag follows bit 10 of the access class field in both directions, so it is also cleared
    // when the cell lifts the bar.
    f = static_cast<u16>((r.AccControlClass & 0x0400) ? (f | RRM_CELL_EC_BARRED) : (f & ~RRM_CELL_EC_BARRED));
  }
  v_rrm_PrachS = r.S;
  v_rrm_PrachTxInt = r.TxInt;
  std::memcpy(v_rrm_PrachMaxRetrans, r.MaxRetrans, 4);
  // The persistence levels are optional; without them the values stored earlier stay in force.
  if (r.PersistenceLevelFlag) std::memcpy(v_rrm_PrachPersistenceLevel, r.PersistenceLevel, 4);
}

void rrm40_30StorePsi1(const t_Psi1MsgType* pp_P) {
  const t_Psi1MsgType& p = *pp_P;
  // From here on a PSI1 with this mark compares as unchanged. A caller that needs to know what
  // changed has to compare the mark and the NMO before calling.
  v_rrm_PbcchChangeMark = p.PbcchChangeMark;
  v_rrm_PartialChangeField = p.PsiChangeField;
  v_rrm_Psi1RepeatPeriod = p.Psi1RepeatPeriod;
  if (p_rrm_CampedCellPtr != nullptr) p_rrm_CampedCellPtr->psi1_repeat_period = p.Psi1RepeatPeriod;
  v_rrm_PsiCountLr = p.PsiCountLr;
  // The field is coded as the count minus one, so a decoded 0 with the flag set means 1. A stored
  // 0 is thus free to say that there is none.
  v_rrm_PsiCountHr = p.PsiCountHrFlag ? static_cast<u8>(p.PsiCountHr + 1) : 0;
  // v_rrm_OldNMO stays the mode last shown (rrm80_20NMOChangeIndNeeded).
  rrm57_54StoreCellOptionValues(&p.s_GprsCellOptions);
  rrm40_StorePrachControlParams(&p.s_PrachControlParams);
  // Each value within its field's width: a field the decoder read past the block's end reads all ones.
  v_rrm_BsPbcchBlks = static_cast<u8>((p.s_PccchOrgParams.BsPbCchBlks & 0x03) + 1);
  v_rrm_BsPagBlksRes = static_cast<u8>(p.s_PccchOrgParams.BsPagBlksRes & 0x0F);
  v_rrm_BsPrachBlks = static_cast<u8>(p.s_PccchOrgParams.BsPrachBlks & 0x0F);
  const t_GlobalPowerControlParamsType& g = p.s_GlobalPowerControlParams;
  v_rrm_Alpha = g.Alpha;
  v_rrm_TavgW = g.TAvgW;
  v_rrm_TavgT = g.TAvgT;
  v_rrm_Pb = g.Pb;
  v_rrm_PcMeasChan = g.PcMeasChan;
  v_rrm_NavgI = g.NAvgI;
}

namespace {
// Work lists of the PSI2 instances in hand.
struct Psi2Work {
  // The lists are gathered over the whole PSI2 set first, because an allocation in one instance
  // can name a frequency list supplied in another.
  u8 nrfl = 0;
  t_ReferenceFrequencyListType rfl[4];
  u8 nca = 0;
  u8 ca[4];
  u8 nma = 0;
  t_GprsMobileAllocationListType ma[RRM_MA_ENTRIES];
};

// Decodes each reference frequency list named into one frequency list, appended list after list.
u8 CollectRfls(const Psi2Work& w, const u8* pp_Numbers, u8 vp_N, u16* pp_Out) {
  u8 n = 0;
  for (u8 k = 0; k < vp_N; ++k) {
    const t_ReferenceFrequencyListType* rfl = nullptr;
    // The search does not stop at the first match, so of two lists with the same number the later
    // one is used.
    for (u8 j = 0; j < w.nrfl; ++j)
      if (w.rfl[j].RflNumber == pp_Numbers[k]) rfl = &w.rfl[j];
    if (rfl == nullptr) continue;  // an RFL named but never supplied is skipped
    // One element more than RRM_MA_FREQ, preset to RRM_NO_ARFCN, so the copying below finds the
    // end of a short list.
    T_radio_freq_no list[RRM_MA_FREQ + 1];
    std::fill(std::begin(list), std::end(list), RRM_NO_ARFCN);
    rrm57_47DecodeFreqListOnly(rfl->RflContents, std::min<u8>(rfl->RflContLen, RRM_CSN_RFL_CONTENTS), list,
                               RRM_MA_FREQ + 1, 0, v_rrm_FreqBandInUse);
    // The limit on n applies to the lists together, not to one list: pp_Out needs room for
    // RRM_MA_FREQ entries and frequencies beyond that are dropped.
    for (u8 i = 0; i < RRM_MA_FREQ && list[i] != RRM_NO_ARFCN && n < RRM_MA_FREQ; ++i) pp_Out[n++] = list[i];
  }
  return n;
}

// One MA table entry from a GPRS mobile allocation (GSM 04.60 12.10a).
void BuildEntry(const Psi2Work& w, const t_GprsMobileAllocationListType& a, t_Ma* pp_Entry) {
  const t_GprsMobileAllocationType& g = a.s_GprsMobileAllocation;
  u16 freq[RRM_MA_FREQ];
  // An allocation that names no frequency list of its own uses the whole cell allocation.
  u8 n = g.RflNumberLen != 0 ? CollectRfls(w, g.RflNumber, std::min<u8>(g.RflNumberLen, RRM_CSN_MA_RFL), freq)
                             : CollectRfls(w, w.ca, w.nca, freq);
  // Sorting comes first because std::unique removes adjacent duplicates only. The resulting order
  // matters, as the bitmap and the index list below address frequencies by position.
  std::sort(freq, freq + n);
  n = static_cast<u8>(std::unique(freq, freq + n) - freq);
  // For example {0, 5, 9} becomes {5, 9, 0}, so 5 is at position 0 for the selection that follows.
  if (n > 0 && freq[0] == 0) {  // ARFCN 0 goes last
    std::rotate(freq, freq + 1, freq + n);
  }
  u16 out[RRM_MA_FREQ];
  u8 k = 0;
  if (!g.ArfcnIndexPresentFlag) {
    // The last bit of MA_BITMAP keeps position 0; the bits that do not fill an octet are kept
    // right-aligned by the decoder, as in SI13's allocation.
    const t_MaDescriptionType& d = g.u_ArfcnIndex.s_MaDescription;
    for (u8 pos = 0; pos < n; ++pos)
      if (rrm57_MaBitmapKeeps(&d, pos)) out[k++] = freq[pos];
  } else {
    const t_ArfcnIndexListType& x = g.u_ArfcnIndex.s_ArfcnIndexListType;
    const u8 nx = std::min<u8>(x.ArfcnIndexLen, RRM_CSN_ARFCN_INDEX);
    for (u8 pos = 0; pos < n; ++pos) {
      // The index list names the positions to leave out: with {5, 9, 0} and index 1 the result is
      // {5, 0}. An empty list keeps them all.
      if (std::find(x.ArfcnIndex, x.ArfcnIndex + nx, pos) == x.ArfcnIndex + nx) out[k++] = freq[pos];
    }
  }
  pp_Entry->MaNumber = a.MaNumber;
  pp_Entry->HSN = g.Hsn;
  std::fill(std::begin(pp_Entry->FreqList), std::end(pp_Entry->FreqList), RRM_NO_ARFCN);
  std::copy(out, out + k, pp_Entry->FreqList);
  // Unsupported frequencies are removed only after the positions have been resolved; removing them
  // earlier would shift the positions and select the wrong frequencies. The entry's count comes
  // from this call and not from k.
  pp_Entry->NbFreq = rrm57_53RemoveUnsupportedARFCNs(pp_Entry->FreqList, RRM_MA_FREQ);
}
}  // namespace

void rrm40_28UpdateMa() {
  // Rebuilt from scratch from the PSI2 instances in hand on every change: entry 0 with
  // MA_NUMBER 14 (the SI13/PSI13 allocation) is kept, the PSI2 allocations follow, at most 7.
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  static Psi2Work w;
  // The work area is static and keeps its contents between calls. Without this reset the lists of
  // the previous PSI2 set would still be found; for the same reason the function is not
  // re-entrant.
  w = Psi2Work{};
  // Psi2Count is the highest index, hence the comparison with <=. Instances that are missing or do
  // not decode are passed over, so the table can be built from an incomplete set.
  for (u8 i = 0; i <= s.Psi2Count && i < 8; ++i) {
    if (!(s.Psi2BitMap & (1u << i)) || !Decode(RRM_CSN_PSI2, s.a_Psi2[i])) continue;
    // p refers to the shared decode buffer and is overwritten by the next pass, which is why the
    // entries are copied into w. The message's own lengths are capped as well as the totals in w.
    const t_Psi2MsgType& p = s_rrm_PakDLinkMsg.s_Psi2Msg;
    for (u8 j = 0; j < std::min<u8>(p.RefFreqLen, RRM_CSN_PSI2_RFL) && w.nrfl < 4; ++j)
      w.rfl[w.nrfl++] = p.s_ReferenceFrequencyList[j];
    for (u8 j = 0; j < std::min<u8>(p.CellAllocLen, RRM_CSN_PSI2_CA) && w.nca < 4; ++j)
      w.ca[w.nca++] = p.CellAllocListRflNumber[j];
    for (u8 j = 0; j < std::min<u8>(p.GprsMALen, RRM_CSN_PSI2_MA) && w.nma < RRM_MA_ENTRIES; ++j)
      w.ma[w.nma++] = p.s_GprsMobileAllocationList[j];
  }
  t_GprsMATable& t = s_rrm_GprsMATable;
  const bool keep0 = t.NumEntries > 0 && t.Entry[0].MaNumber == RRM_MA_NUMBER_SI13;
  t.NumEntries = keep0 ? 1 : 0;
  // Runs after the loop over all instances, when the frequency lists are gathered. Allocations
  // that no longer fit into the table are dropped.
  for (u8 j = 0; j < w.nma && t.NumEntries < RRM_MA_ENTRIES; ++j) BuildEntry(w, w.ma[j], &t.Entry[t.NumEntries++]);
}

void rrm40_31StorePsi2() {
  // The cell identification and non-GPRS options of the instances in index order, and the PCCCH.
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  // The PCCCH list starts empty at each rebuild; otherwise a repeated call would append the same
  // carriers again. The scalar values below are overwritten instead, so the highest index that
  // carries them wins.
  s_rrm_PccchDesc.NumDesc = 0;
  for (u8 i = 0; i <= s.Psi2Count && i < 8; ++i) {
    if (!(s.Psi2BitMap & (1u << i)) || !Decode(RRM_CSN_PSI2, s.a_Psi2[i])) continue;
    const t_Psi2MsgType& p = s_rrm_PakDLinkMsg.s_Psi2Msg;
    if (p.CellIdentificationFlag) {
      if (p_rrm_CampedCellPtr != nullptr) std::memcpy(p_rrm_CampedCellPtr->lai, p.s_CellIdentity.LocAreaIdentity, 5);
      v_rrm_Rac = p.s_CellIdentity.Rac;
      // The identity is passed on with its high octet first: 0x1234 becomes 0x12, 0x34.
      const u8 ci[2] = {static_cast<u8>(p.s_CellIdentity.CellIdentity >> 8),
                        static_cast<u8>(p.s_CellIdentity.CellIdentity)};
      rrm57_TakeCellIdentity(ci);
    }
    if (p.NonGprsCellOptionsFlag) {
      const t_NonGprsCellOptionsType& o = p.s_NonGprsCellOptions;
      v_rrm_Attach = o.Att;
      v_rrm_Neci = o.Neci;
      v_rrm_Dtx = o.Dtx;
      // Without a T3212 in the message the previous value is kept.
      if (o.T3212Flag) v_rrm_T3212Value = o.T3212;
      v_rrm_PowerControl = o.Pwrc;
      v_rrm_BsAgBlksRes = o.BsAgBlksRes;
      v_rrm_CcchConf = o.CcchConf;
      v_rrm_BaPaMfrms = o.BsPaMfrms;
      v_rrm_TxInteger = o.TxInteger;
      v_rrm_MaxRetrans = o.MaxRetrans;
    }
    for (u8 j = 0; j < std::min<u8>(p.PccchDescLen, RRM_CSN_PSI2_PCCCH); ++j) {
      const t_PccchDescriptionListType& d = p.s_PccchDescriptionList[j];
      // The carrier list is a union, so this flag has to choose the member. Fixed carriers have an
      // ARFCN of their own; hopping ones refer to a mobile allocation by its number and carry
      // RRM_NO_ARFCN.
      if (d.NonHoppingCarriersFlag) {
        for (u8 c = 0;
             c < std::min<u8>(d.HCarrierLen, RRM_CSN_NONHOP_CARRIERS) && s_rrm_PccchDesc.NumDesc < RRM_PCCCH_DESC;
             ++c) {
          t_PccchDesc& o = s_rrm_PccchDesc.Desc[s_rrm_PccchDesc.NumDesc++];
          o = t_PccchDesc{0,
                          d.Tsc,
                          d.u_PccchCarrierList.s_NonHoppingCarriersStruct[c].TimeSlotAllocation,
                          d.u_PccchCarrierList.s_NonHoppingCarriersStruct[c].Arfcn,
                          0,
                          0};
          rrm51_33SetPCS1900Bit(&o.Arfcn);
        }
      } else {
        const t_HoppingCarriersType& h = d.u_PccchCarrierList.s_HoppingCarriersStruct;
        for (u8 c = 0;
             c < std::min<u8>(d.HCarrierLen, RRM_CSN_HOP_CARRIERS) && s_rrm_PccchDesc.NumDesc < RRM_PCCCH_DESC; ++c) {
          // The hopping carriers come as a flat list of pairs, and HCarrierLen counts pairs.
          // Carrier 1 uses elements 2 and 3, where the odd element is its timeslot allocation.
          s_rrm_PccchDesc.Desc[s_rrm_PccchDesc.NumDesc++] = t_PccchDesc{
              1, d.Tsc, h.s_HoppingCarrierList[2 * c + 1], RRM_NO_ARFCN, h.MA_Number, h.s_HoppingCarrierList[2 * c]};
        }
      }
    }
  }
  // Has to stay behind the loop: it decodes the PSI2 instances again and overwrites the buffer
  // that p refers to.
  rrm40_28UpdateMa();
}

void rrm40_32StorePsi3() {
  // Works on the raw copy, so it can be repeated at will. Without a decodable PSI3 the camped cell
  // keeps its former values.
  if (!(s_rrm_SysInfoBit.Psi3Rcv) || !Decode(RRM_CSN_PSI3, s_rrm_SysInfoBit.a_Psi3)) return;
  const t_Psi3MsgType& p = s_rrm_PakDLinkMsg.s_Psi3Msg;
  rrm40_StorePsi3Globals(p);
  if (p_rrm_CampedCellPtr != nullptr) {
    T_cell_info& c = *p_rrm_CampedCellPtr;
    c.cell_bar_access_2 = p.s_ServingCellParams.CellBarAccess_2;
    c.exc_acc = p.s_ServingCellParams.ExcAcc;
    // Six bits are replaced and the upper two kept: 0xC5 with a new value of 0x0A becomes 0xCA.
    c.rxlev_access_min = static_cast<u8>((c.rxlev_access_min & 0xC0) | (p.s_ServingCellParams.GprsRxlevAccMin & 0x3F));
    c.gprs_ms_txpwr_max_cch = p.s_ServingCellParams.GprsMsTxpwrMaxCch;
    // 255 in the priority class and the threshold marks a cell without an HCS structure.
    c.priority_class = p.s_ServingCellParams.HcsStructFlag ? p.s_ServingCellParams.GprsPrioClass : 255;
    c.hcs_thr = p.s_ServingCellParams.HcsStructFlag ? p.s_ServingCellParams.GprsHcsThr : 255;
  }
}

// Rebuilds the derived values from the raw instances alone. It therefore serves both the end of an
// acquisition and the return to an old cell, where the raw data has just been put back. PSI4 and
// PSI5 are used only as complete sets.
void rrm40_19UpdateGlobalData() {
  if (Decode(RRM_CSN_PSI1, s_rrm_SysInfoBit.a_Psi1)) {
    const t_Psi1MsgType p = s_rrm_PakDLinkMsg.s_Psi1Msg;
    rrm40_30StorePsi1(&p);
  }
  rrm40_31StorePsi2();
  rrm40_32StorePsi3();
  if (v_rrm_PsiRcvFlags & RRM_PSI4_RCV) rrm40_RebuildPsi4();
  if (v_rrm_PsiRcvFlags & RRM_PSI5_RCV) rrm40_RebuildPsi5();
}

void rrm40_BaListAndNeighbours() {
  rrm40_53UpdateBalist();
  rrm40_54UpdateCellInfo();
}

// In both callers this follows rrm40_19UpdateGlobalData, which has rebuilt the PSI4 and PSI5 data
// by then.
void rrm40_ProcessPsi45() {
  if (v_rrm_PsiRcvFlags & RRM_PSI4_RCV) rr44_01ProcessPSI4();
  if (v_rrm_PsiRcvFlags & RRM_PSI5_RCV) rr44_02ProcessPSI5();
}

// ---- MM's parameters -----------------------------------------------------------------------------------------

bool rrm40_92MmParametersChanged(u8 vp_Type, const void* pp_Decoded) {
  // vp_Type also decides what pp_Decoded points to: a PSI1 for 49, otherwise SI13 rest octets. The
  // comparison is with the stored globals, so it has to run before the new message is stored.
  if (vp_Type == kMtPsi1) return static_cast<const t_Psi1MsgType*>(pp_Decoded)->s_GprsCellOptions.NMO != v_rrm_NMO;
  const auto* m = static_cast<const t_SI13RestOctetMsgType*>(pp_Decoded);
  if (m->PbcchPresentFlag) {
    if (vp_Type == 0) return false;  // SI13 pointing at the PBCCH: PSI carries the parameters
    // A PSI13 with a PBCCH carries no RAC, SPGC or NMO of its own: nothing of MM's changed.
    return false;
  }
  const t_PbcchNotPresentType& n = m->u_PbcchPresence.s_PbcchNotPresent;
  // What counts for the threshold is which side of the limit it lies on: a change from 1 to 2 is
  // none, a change from 2 to 3 is one.
  const bool thr_low = n.PriorityAccessThr <= 2, was_low = v_rrm_PriorityAccessThr <= 2;
  // SPGC_CCCH_SUP is kept as 0 once known (the handset pages in its GSM paging group): only an
  // unknown one (255) counts.
  return n.Rac != v_rrm_Rac || v_rrm_SpgcCcchSup != 0 || n.s_GprsCellOptions.NMO != v_rrm_NMO || thr_low != was_low;
}

// ---- Acquisition in Psa --------------------------------------------------------------------------------------

u8 rrm40_26CellSuitable() {
  // Returns 43 for a suitable cell. The other results are handed on by rrm40_04PsaHandlePSI as the
  // argument of a new cell selection. The test also writes the location area and the PSI3 values
  // into the camped cell.
  T_cell_info* c = p_rrm_CampedCellPtr;
  if (c == nullptr) return 255;
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  bool lai = false;
  for (u8 i = 0; i <= s.Psi2Count && i < 8 && !lai; ++i) {
    if (!(s.Psi2BitMap & (1u << i)) || !Decode(RRM_CSN_PSI2, s.a_Psi2[i])) continue;
    if (s_rrm_PakDLinkMsg.s_Psi2Msg.CellIdentificationFlag) {
      std::memcpy(c->lai, s_rrm_PakDLinkMsg.s_Psi2Msg.s_CellIdentity.LocAreaIdentity, 5);
      lai = true;
    }
  }
  // Without a cell identification the old location area must not stay, or the PLMN test below
  // would judge the cell by data it did not send.
  if (!lai) std::memset(c->lai, 0xFF, 5);
  // The bar and the exclusive access flag tested next are written by this call, so it has to come
  // first.
  rrm40_32StorePsi3();
  const bool barred = c->cell_bar_access_2 || c->exc_acc;
  const bool plmn = rrm60_31SelectedPlmn(c->lai);
  const bool forbidden = (c->flags & 0x0008) != 0;
  if (!forbidden && plmn && !barred) return 43;
  // When several reasons apply, the bar is reported before the wrong PLMN, and that before the
  // forbidden flag.
  if (barred) return 5;
  if (!plmn) return 2;
  if (forbidden) return 0;
  return 255;
}

t_RtkState rrm40_04PsaHandlePSI() {
  // The body length is not checked here; the caller must know that a whole t_l1a_Ph_PackPbcchInd
  // is in hand.
  const auto* ind = reinterpret_cast<const t_l1a_Ph_PackPbcchInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
  if (!rrm40_15SavePsi(ind->Data, ind->RateGroup, ind->RateGroupIndex)) return nullptr;
  u8 offset = 0;
  if (rrm40_56GetMessageType(ind->Data, &offset) == kMtPsi1) {
    // The buffer still holds the PSI1 that rrm40_15SavePsi has just decoded.
    if (s_rrm_PakDLinkMsg.s_Psi1Msg.s_PccchOrgParams.BsPccRel) {
      // The PBCCH is being released: the cell is left.
      StopPsi1Supervision();
      rrm40_25SetAcqFlag(0);
      rrm40_18ResetPsiRcvFlags();
      v_rrm_ReceivedSysinfoFlags = static_cast<u16>(v_rrm_ReceivedSysinfoFlags & ~RRM_SI13_RECEIVED);
      return rr02_03InitCellRes(16);
    }
    StartPsi1Supervision();
  }
  // PSI2 and PSI3 are enough to judge the cell, so an unsuitable one is left without waiting for
  // PSI1.
  if (rrm40_29Psi2Psi3Rcv()) {
    const u8 result = rrm40_26CellSuitable();
    if (result != 43) {
      if (p_rrm_CampedCellPtr != nullptr) p_rrm_CampedCellPtr->PbcchPresentFlag = 0;
      rrm40_25SetAcqFlag(0);
      // Outside a reselection the search starts anew with the reason found; within one it goes on
      // to the next candidate.
      if (v_rrm_CellReselectReason == RRM_REASON_NONE) return rr02_03InitCellRes(result);
      return rr02_02ContinueCellRes();
    }
  }
  if (!rrm40_20Psi1Rcv() || !rrm40_29Psi2Psi3Rcv()) return nullptr;
  // The cell is accepted from here on, so a reselection under way has reached its goal and its two
  // timers must not expire any more.
  if (v_rrm_CellReselectReason != RRM_REASON_NONE) {
    v_rrm_CellReselectReason = RRM_REASON_NONE;
    rrm51_10StopTimer(T_RRM_CELL_RES);
    rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
  }
  rrm40_19UpdateGlobalData();
  rrm80_20NMOChangeIndNeeded(1);
  rrm83_04SetMeasModeForNewCell();
  // A missing PSI4 or PSI5 does not delay camping: it is handed to the partial acquisition (value
  // 1) and completed by rrm40_03I52HandlePSI in packet idle.
  const bool awaited = !Psi45Done();
  if (!awaited) {
    rrm40_25SetAcqFlag(0);
    rrm40_62InitPartialAck();
    rrm71_03CrePackIdle52Req(2, 1);
  } else {
    rrm40_25SetAcqFlag(1);
    v_rrm_PartialAcq = static_cast<u8>(v_rrm_PartialAcq | MissingPsi45());
    rrm71_03CrePackIdle52Req(2, 2);
  }
  rrm58_44UpdateLaChangeCounter();
  rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
  rrm40_ProcessPsi45();
  rrm40_BaListAndNeighbours();
  // Has to run before v_rrm_LastCampedArfcn is updated further down, because afterwards the two
  // would be equal and the counters would carry over to another cell.
  if (rrm_CampedCellArfcn() != v_rrm_LastCampedArfcn && v_rrm_CellReselectReason != 16) {
    v_rrm_C1BelowThresholdCounter = 0;
    for (T_cell_info& c : a_rrm_CellList) c.better_c2_counter = 0;
  }
  // A pending activation request is answered with a confirmation; otherwise the change of cell is
  // reported as an indication.
  if (v_rrm_ActReqReceived) {
    rrm54_03CreRrActCnf();
    rrm51_04PutMessageBuffer();
    if (awaited) {
      // The MAC permission is postponed while PSI4 or PSI5 is awaited; rrm40_03I52HandlePSI sends
      // it when the partial acquisition ends.
      v_rrm_SendMacProcedureAllowed = 1;
    } else {
      rrm70_01CreMacProcedureAllowedReq(0);
    }
  } else {
    rrm54_04CreRrActInd();
    rrm51_04PutMessageBuffer();
  }
  v_rrm_LastCampedArfcn = rrm_CampedCellArfcn();
  // A PLMN search that is under way continues in Gap instead of packet idle.
  if (s_rrm_Flags.hplmn_search || s_rrm_Flags.all_plmns_search) {
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    return s_rrm_Gap;
  }
  return s_rrm_I52;
}

// ---- PSI1 in packet idle -------------------------------------------------------------------------------------

t_RtkState rrm40_03I52HandlePSI() {
  const auto* ind = reinterpret_cast<const t_l1a_Ph_PackPbcchInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
  u8 offset = 0;
  const u8 type = rrm40_56GetMessageType(ind->Data, &offset);
  const u8* m = ind->Data + offset;
  if (type != kMtPsi1) {
    // Other messages count only while a partial acquisition re-reads them.
    if (v_rrm_AcqInProgress != 1) return nullptr;
    if (!rrm40_60ProcessPartialAcq(ind->Data, ind->RateGroup, ind->RateGroupIndex)) return nullptr;
    rrm40_25SetAcqFlag(0);
    rrm40_62InitPartialAck();
    rrm71_03CrePackIdle52Req(2, 1);
    // Makes up for the permission that rrm40_04PsaHandlePSI held back. Clearing the mark first
    // ensures it is sent once.
    if (v_rrm_SendMacProcedureAllowed) {
      v_rrm_SendMacProcedureAllowed = 0;
      rrm70_01CreMacProcedureAllowedReq(v_rrm_T3174Running ? 1 : 0);
    }
    return nullptr;
  }
  if (!Decode(RRM_CSN_PSI1, m)) return nullptr;
  // A copy, because the calls below may decode other messages into the shared buffer.
  const t_Psi1MsgType p = s_rrm_PakDLinkMsg.s_Psi1Msg;
  if (p.s_PccchOrgParams.BsPccRel) {
    rrm40_30StorePsi1(&p);
    rrm80_20NMOChangeIndNeeded(1);
    CopyInstance(s_rrm_SysInfoBit.a_Psi1, m, static_cast<u8>(RRM_PSI_LEN - offset));
    StopPsi1Supervision();
    rrm40_25SetAcqFlag(0);
    v_rrm_ReceivedSysinfoFlags = static_cast<u16>(v_rrm_ReceivedSysinfoFlags & ~RRM_SI13_RECEIVED);
    return rr02_03InitCellRes(16);
  }
  // Two or more steps, such as 2 to 5, mean that a change was missed, so PSI_CHANGE_FIELD no
  // longer tells all that is outdated. The received flags are dropped and the cell is read again
  // completely.
  if (rrm40_MarkIncreasedByMore(v_rrm_PbcchChangeMark, p.PbcchChangeMark)) {
    rrm40_30StorePsi1(&p);
    rrm80_20NMOChangeIndNeeded(1);
    CopyInstance(s_rrm_SysInfoBit.a_Psi1, m, static_cast<u8>(RRM_PSI_LEN - offset));
    rrm40_18ResetPsiRcvFlags();
    rrm40_25SetAcqFlag(2);
    return rr02_03InitCellRes(16);
  }
  // Reached only when the cell is kept; the two branches above leave it without restarting the
  // supervision.
  StartPsi1Supervision();
  if (rrm40_MarkIncreasedByOne(v_rrm_PbcchChangeMark, p.PbcchChangeMark)) {
    // Must come before rrm40_30StorePsi1, since the test compares the new PSI1 with the values
    // still stored.
    if (rrm40_92MmParametersChanged(kMtPsi1, &p)) {
      rrm54_04CreRrActInd();
      rrm51_04PutMessageBuffer();
    }
    rrm40_30StorePsi1(&p);
    rrm80_20NMOChangeIndNeeded(1);
    CopyInstance(s_rrm_SysInfoBit.a_Psi1, m, static_cast<u8>(RRM_PSI_LEN - offset));
    rrm40_59PrepareforPartialAcq(p.PsiChangeField);
    return nullptr;
  }
  rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
  // The mark is unchanged, but the content may still differ. Only the octets received are
  // compared, as the rest of the slot is zero filling.
  if (std::memcmp(s_rrm_SysInfoBit.a_Psi1, m, RRM_PSI_LEN - offset) != 0) {
    CopyInstance(s_rrm_SysInfoBit.a_Psi1, m, static_cast<u8>(RRM_PSI_LEN - offset));
    rrm40_30StorePsi1(&p);
    rrm80_20NMOChangeIndNeeded(1);
    rrm71_03CrePackIdle52Req(2, 1);
  }
  return nullptr;
}

// ---- Re-acquisition ------------------------------------------------------------------------------------------

namespace {
// Marks messages (flags of v_rrm_PsiRcvFlags) for re-acquisition: their instances forgotten.
void ReAcquire(u8 vp_What) {
  // Just the counting is reset. The raw slots stay until they are overwritten, and the rate
  // positions stay because they tell where to read again.
  t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  if (vp_What & RRM_PSI2_RCV) s.Psi2BitMap = s.Psi2NumRcv = 0;
  if (vp_What & RRM_PSI3_RCV) {
    s.Psi3Rcv = 0;
    s.Psi3bisBitMap = 0;
    s.Psi3bisNumRcv = 0;
  }
  if (vp_What & RRM_PSI4_RCV) s.Psi4BitMap = s.Psi4NumRcv = 0;
  if (vp_What & RRM_PSI5_RCV) s.Psi5BitMap = s.Psi5NumRcv = 0;
  v_rrm_PsiRcvFlags = static_cast<u8>(v_rrm_PsiRcvFlags & ~vp_What);
  // Merged with what is already outstanding, so a second change extends a re-acquisition under way
  // instead of replacing it.
  v_rrm_PartialAcq = static_cast<u8>(v_rrm_PartialAcq | vp_What);
  rrm40_25SetAcqFlag(1);
}
void ClearRateBitmaps() {
  std::memset(a_rrm_HrBitMap, 0, sizeof a_rrm_HrBitMap);
  std::memset(a_rrm_LrBitMap, 0, sizeof a_rrm_LrBitMap);
}
}  // namespace

void rrm40_59PrepareforPartialAcq(u8 vp_ChangeField) {
  // Re-read what PSI_CHANGE_FIELD names (0: everything but PSI1).
  u8 what = 0;
  switch (vp_ChangeField) {
    case 0:
      what = RRM_PSI2_RCV | RRM_PSI3_RCV | RRM_PSI4_RCV | RRM_PSI5_RCV;
      break;
    case 2:
      what = RRM_PSI2_RCV;
      break;
    case 3:
      what = RRM_PSI3_RCV;
      break;
    case 4:
      what = RRM_PSI4_RCV;
      break;
    case 5:
      what = RRM_PSI5_RCV;
      break;
    default:
      break;
  }
  // A message that PSI1 did not announce is taken out; waiting for it would keep the partial
  // acquisition open.
  if (!(v_rrm_PsiRcvFlags & RRM_PSI4_TO_BE_RCV)) what = static_cast<u8>(what & ~RRM_PSI4_RCV);
  if (!(v_rrm_PsiRcvFlags & RRM_PSI5_TO_BE_RCV)) what = static_cast<u8>(what & ~RRM_PSI5_RCV);
  // Also reached for change field values not listed above: nothing is re-read and no request goes
  // out.
  if (what == 0) return;
  ReAcquire(what);
  ClearRateBitmaps();
  rrm71_06CrePackPsiDecodeReq(3, 0);
  v_rrm_PsiOnPbcch = 3;
}

void rrm40_93UpdateLrHrBitmapWithPartialAcqInfo() {
  // Each instance still missing of a message being re-acquired is read again at the rate position
  // it was broadcast at (255: never seen, nothing to ask for).
  ClearRateBitmaps();
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  const auto missing = [](u32 vp_Received, const u8* pp_Group, const u8* pp_Index, u8 vp_Slots) {
    for (u8 i = 0; i < vp_Slots; ++i) {
      // An instance already received again is skipped, so the bitmaps shrink to what is still
      // missing each time they are rebuilt.
      if ((vp_Received & (1u << i)) || pp_Group[i] == 255) continue;
      rrm40_24UpdateLrHrBitMap(pp_Index[i], pp_Group[i]);
    }
  };
  if (v_rrm_PartialAcq & RRM_PSI2_RCV) missing(s.Psi2BitMap, s.PSI2_RateGroup, s.PSI2_RateIndex, 8);
  if (v_rrm_PartialAcq & RRM_PSI3_RCV) {
    if (!s.Psi3Rcv && s.PSI3_RateGroup != 255) rrm40_24UpdateLrHrBitMap(s.PSI3_RateIndex, s.PSI3_RateGroup);
    missing(s.Psi3bisBitMap, s.PSI3bis_RateGroup, s.PSI3bis_RateIndex, 16);
  }
  if (v_rrm_PartialAcq & RRM_PSI4_RCV) missing(s.Psi4BitMap, s.PSI4_RateGroup, s.PSI4_RateIndex, 8);
  if (v_rrm_PartialAcq & RRM_PSI5_RCV) missing(s.Psi5BitMap, s.PSI5_RateGroup, s.PSI5_RateIndex, 8);
}

void rrm40_77PrepareforCompleteAcq() {
  ClearRateBitmaps();
  // PSI2 and PSI3 are always read again, PSI4 and PSI5 only if announced. The PSI1 in hand stays
  // valid.
  u8 what = RRM_PSI2_RCV | RRM_PSI3_RCV;
  if (v_rrm_PsiRcvFlags & RRM_PSI4_TO_BE_RCV) what |= RRM_PSI4_RCV;
  if (v_rrm_PsiRcvFlags & RRM_PSI5_TO_BE_RCV) what |= RRM_PSI5_RCV;
  ReAcquire(what);
  rrm71_06CrePackPsiDecodeReq(3, 1);
  v_rrm_PsiOnPbcch = 3;
}

bool rrm40_60ProcessPartialAcq(const u8* pp_Block, u8 vp_Group, u8 vp_RateIndex) {
  u8 offset = 0;
  const u8 type = rrm40_56GetMessageType(pp_Block, &offset);
  // Only the messages being re-acquired count.
  const u8 flag = type == kMtPsi2                           ? RRM_PSI2_RCV
                  : (type == kMtPsi3 || type == kMtPsi3bis) ? RRM_PSI3_RCV
                  : type == kMtPsi4                         ? RRM_PSI4_RCV
                  : type == kMtPsi5                         ? RRM_PSI5_RCV
                                                            : 0;
  // Returning false here keeps a block nobody waits for from touching the stored instances.
  if (flag == 0 || !(v_rrm_PartialAcq & flag)) return false;
  const u8 before = v_rrm_PsiRcvFlags;
  if (!rrm40_15SavePsi(pp_Block, vp_Group, vp_RateIndex)) return false;
  // Picks the sets that this very block completed: not received before, received now, and asked
  // for. A block that is only part of a set gives 0 and the derived data stays untouched.
  const u8 done = static_cast<u8>(v_rrm_PsiRcvFlags & ~before & v_rrm_PartialAcq);
  if (done & RRM_PSI2_RCV) {
    // Kept for the comparison after rrm40_31StorePsi2 has overwritten them; a new routing area or
    // attach setting is reported upwards.
    const u8 old_rac = v_rrm_Rac, old_att = v_rrm_Attach;
    rrm40_31StorePsi2();
    if (v_rrm_Rac != old_rac || v_rrm_Attach != old_att) {
      rrm54_04CreRrActInd();
      rrm51_04PutMessageBuffer();
    }
  }
  if (done & RRM_PSI3_RCV) {
    rrm40_32StorePsi3();
    // Run again after a new PSI3, following the update of the serving cell's values.
    rrm40_BaListAndNeighbours();
  }
  if (done & RRM_PSI4_RCV) {
    rrm40_RebuildPsi4();
    rr44_01ProcessPSI4();
  }
  if (done & RRM_PSI5_RCV) {
    rrm40_RebuildPsi5();
    rr44_02ProcessPSI5();
  }
  v_rrm_PartialAcq = static_cast<u8>(v_rrm_PartialAcq & ~done);
  // With PSI2 and PSI3 outstanding, completing PSI2 returns false and completing PSI3 afterwards
  // returns true. The caller then ends the acquisition, so true must mean that none of the four is
  // left.
  return (v_rrm_PartialAcq & (RRM_PSI2_RCV | RRM_PSI3_RCV | RRM_PSI4_RCV | RRM_PSI5_RCV)) == 0;
}
