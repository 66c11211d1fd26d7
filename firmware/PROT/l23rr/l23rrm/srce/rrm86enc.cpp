// CSN.1 encoders of the two uplink RLC/MAC control messages RR writes (GSM 04.60 11.2.3 PACKET
// CELL CHANGE FAILURE, 11.2.9 PACKET MEASUREMENT REPORT) into the 23-octet control block the MAC
// sends. The first octet is left 0 for the MAC's header; a measurement report that does not fit
// one block is spread over several, each carrying the entries that fit.
#include <cstring>

#include "l23lint.h"
#include "rrm.h"
#include "rrmcsn1.h"

// Builds an uplink control message in one shared block and returns its length in bits.
// rrm86_10Csn1EncodMain clears the block, lets the encoder of the kind write header and fields,
// then pads the rest. The write position is handed from one Put to the next, and a failed field
// makes it -1 for the remainder of the message. For a measurement report, v_rrm_Csn1EncodInitFlag
// must be 1 for the first block and another value for the following ones, which resume from
// s_rrm_NcExtMeasTrack and the last-encoded index.
u8 a_rrm_CtrlBlockArray[RRM_CTRL_BLOCK_OCTETS];
u8 v_rrm_Csn1EncodInitFlag = 1;
t_NcExtMeasTrack s_rrm_NcExtMeasTrack;
u8 v_rrm_LastNCMeas = 0, v_rrm_LastExtMeas = 0;
t_NcMeasRepStructType s_rrm_PackNcMeasReport;
t_ExtMeasRepStructType s_rrm_PackExtMeasReport;
t_PakCellChgFailType s_rrm_PackCellChFailureRep;
u8 v_rrm_EntireNcReportSent = 255;
u8 v_rrm_ExtReportPending = 0;
u8 v_rrm_PsiRcvFlags = 0;
u8 v_rrm_Psi5ChangeMark = 0;
u8 v_rrm_PmoValidForNcMeas = 0;

namespace {

constexpr u32 kBlockBits = RRM_CTRL_BLOCK_OCTETS * 8;
// Frequency 6, BSIC flag 1, BSIC 6 and RXLEV 6 bits make 19; without the BSIC it is 13. These must
// match what PutEntries writes.
constexpr u32 kEntryBitsWithBsic = 19, kEntryBitsWithoutBsic = 13;

// One field; -1 stays -1, and a field passing the block gives -1.
s32 Put(s32 vp_Position, u32 vp_Value, u32 vp_Bits) {
  if (vp_Position < 0) return -1;
  return lint03_04Put1to32Bits(a_rrm_CtrlBlockArray, vp_Position, vp_Value, vp_Bits, RRM_CTRL_BLOCK_OCTETS);
}

// The header common to both messages: the MAC header's octet, MESSAGE_TYPE and the TLLI.
s32 PutHeader(u8 vp_MessageType) {
  s32 p = Put(0, 0, 8);
  p = Put(p, vp_MessageType, 6);
  for (u8 o : a_rrm_Tlli) p = Put(p, o, 8);
  return p;
}

// Entries of one report block: the count field, then as many entries from vp_First as fit.
s32 PutEntries(s32 vp_Position, const t_NcMeasListType* pp_List, u8 vp_First, u8 vp_Remaining, u32 vp_CountBits,
               u8* pp_Taken) {
  if (vp_Position < 0) return -1;
  u32 end = static_cast<u32>(vp_Position) + vp_CountBits;
  u8 taken = 0;
  // The count field stands before the entries, so a first pass measures how many fit and a second
  // one writes them.
  while (taken < vp_Remaining) {
    const u32 len = pp_List[vp_First + taken].BsicFlag == 1 ? kEntryBitsWithBsic : kEntryBitsWithoutBsic;
    // An entry that would end exactly on the block's last bit is left for the next block: with 184
    // bits, a 19-bit entry at bit 165 is not taken.
    if (end + len >= kBlockBits) break;
    end += len;
    ++taken;
  }
  *pp_Taken = taken;
  s32 p = Put(vp_Position, taken, vp_CountBits);
  for (u8 i = 0; i < taken; ++i) {
    const t_NcMeasListType& e = pp_List[vp_First + i];
    p = Put(p, e.Frequency_N, 6);
    p = Put(p, e.BsicFlag == 1 ? 1 : 0, 1);
    if (e.BsicFlag == 1) p = Put(p, e.Bsic_N, 6);
    p = Put(p, e.RxLev_N, 6);
  }
  return p;
}

// Where this block's entries start and how many remain; records the total in a first block.
void BlockEntries(u8 vp_Count, u8 vp_LastEncoded, u8* pp_First, u8* pp_Remaining) {
  if (v_rrm_Csn1EncodInitFlag == 1) {
    s_rrm_NcExtMeasTrack.TotNoOfNcExtMeas = vp_Count;
    *pp_First = 0;
    *pp_Remaining = vp_Count;
    return;
  }
  // A later block uses the smaller of the recorded total and the present count, so a list that
  // shrank between blocks is not read past its end. With a total of 6, 4 sent and 4 last encoded,
  // it starts at entry 4 with 2 remaining.
  const t_NcExtMeasTrack& t = s_rrm_NcExtMeasTrack;
  const u8 total = t.TotNoOfNcExtMeas < vp_Count ? t.TotNoOfNcExtMeas : vp_Count;
  *pp_First = vp_LastEncoded < total ? vp_LastEncoded : total;
  const u8 unsent = t.NoOfNcExtMeasSent < total ? static_cast<u8>(total - t.NoOfNcExtMeasSent) : 0;
  const u8 left = static_cast<u8>(total - *pp_First);
  *pp_Remaining = unsent < left ? unsent : left;
}

void Account(u8 vp_Taken) {
  // The first field holds this block's entries alone, while the second adds up over the blocks of
  // the report.
  s_rrm_NcExtMeasTrack.NoOfNcExtMeasToBeSent = vp_Taken;
  s_rrm_NcExtMeasTrack.NoOfNcExtMeasSent = static_cast<u8>(s_rrm_NcExtMeasTrack.NoOfNcExtMeasSent + vp_Taken);
}

}  // namespace

// Must run before a first block is encoded, since Account adds to the sent count and would
// otherwise continue from the previous report.
void rr86_05Csn1EncodInit() {
  s_rrm_NcExtMeasTrack = t_NcExtMeasTrack{};
  v_rrm_LastNCMeas = 0;
  v_rrm_LastExtMeas = 0;
}

s32 rrm86_08Csn1EncodPmoNcMeasRep(s32 vp_Position) {
  const t_NcMeasRepStructType& r = s_rrm_PackNcMeasReport;
  s32 p = Put(vp_Position, r.NcMode, 1);
  p = Put(p, r.RxLevServCell, 6);
  // Interference is written in the first block alone; later blocks carry a 0 bit and leave the
  // room to entries.
  if (v_rrm_Csn1EncodInitFlag == 1 && r.InterferenceFlag == 1) {
    p = Put(p, 1, 1);
    p = Put(p, r.InterferenceServingCell, 6);
  } else {
    p = Put(p, 0, 1);
  }
  const u8 count = r.NoOfNcMeas < RRM_CSN_NC_ENTRIES ? r.NoOfNcMeas : RRM_CSN_NC_ENTRIES;
  u8 first = 0, remaining = 0, taken = 0;
  BlockEntries(count, v_rrm_LastNCMeas, &first, &remaining);
  p = PutEntries(p, r.s_NcMeasList, first, remaining, 3, &taken);
  Account(taken);
  v_rrm_LastNCMeas = static_cast<u8>(first + taken);
  // An empty report counts as entirely sent after its first block, because 0 >= 0.
  v_rrm_EntireNcReportSent = s_rrm_NcExtMeasTrack.NoOfNcExtMeasSent >= count ? 1 : 0;
  return p;
}

s32 rrm86_09Csn1EncodPmoExtMeasRep(s32 vp_Position) {
  const t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
  s32 p = Put(vp_Position, r.ExtRepType, 2);
  if (v_rrm_Csn1EncodInitFlag == 1 && r.TnFlag == 1) {
    p = Put(p, 1, 1);
    // All eight timeslots get a flag bit, and a 6-bit level follows just for the flagged ones: two
    // flagged slots cost 8 + 12 = 20 bits.
    for (u8 tn = 0; tn < 8; ++tn) {
      p = Put(p, r.TnFlagArray[tn] == 1 ? 1 : 0, 1);
      if (r.TnFlagArray[tn] == 1) p = Put(p, r.TnILevelArray[tn], 6);
    }
  } else {
    p = Put(p, 0, 1);
  }
  const u8 count = r.NoOfMeas < RRM_CSN_EXT_ENTRIES ? r.NoOfMeas : RRM_CSN_EXT_ENTRIES;
  u8 first = 0, remaining = 0, taken = 0;
  BlockEntries(count, v_rrm_LastExtMeas, &first, &remaining);
  // The count field has 5 bits here against 3 in the NC report, so it can express up to 31 entries
  // instead of 7.
  p = PutEntries(p, r.s_NcMeasList, first, remaining, 5, &taken);
  Account(taken);
  v_rrm_LastExtMeas = static_cast<u8>(first + taken);
  // The sense is the reverse of v_rrm_EntireNcReportSent: 0 means that nothing is left to send.
  v_rrm_ExtReportPending = s_rrm_NcExtMeasTrack.NoOfNcExtMeasSent >= count ? 0 : 1;
  return p;
}

s32 rrm86_07Csn1EncodPakMeasRep(u32 vp_Report) {
  s32 p = PutHeader(RRM_MT_PACKET_MEASUREMENT_REPORT);
  // An unknown report kind is reported and leaves a message that consists of the header alone,
  // which the caller still pads.
  if (vp_Report != RRM_CSN_NC_REPORT && vp_Report != RRM_CSN_EXT_REPORT) {
    rrm_Report(RRM_ERR_CSN_REPORT_KIND);
    return p;
  }
  const u8 pmo_valid = vp_Report == RRM_CSN_NC_REPORT ? v_rrm_PmoValidForNcMeas : v_rrm_PmoValidForExtMeas;
  const u8 psi5 = RRM_PSI5_TO_BE_RCV | RRM_PSI5_RCV;
  // The PSI5 change mark is written when the measurement order does not govern this kind of report
  // and PSI5 is both broadcast and received; comparing with the whole mask demands both bits.
  if (pmo_valid != 1 && (v_rrm_PsiRcvFlags & psi5) == psi5) {
    p = Put(p, 1, 1);
    p = Put(p, v_rrm_Psi5ChangeMark, 2);
  } else {
    p = Put(p, 0, 1);
  }
  // The kind's own value goes out as the one-bit report type, so the constants double as coded
  // values.
  p = Put(p, vp_Report, 1);
  return vp_Report == RRM_CSN_NC_REPORT ? rrm86_08Csn1EncodPmoNcMeasRep(p) : rrm86_09Csn1EncodPmoExtMeasRep(p);
}

s32 rrm86_06Csn1EncodPakCellChgFail() {
  const t_PakCellChgFailType& f = s_rrm_PackCellChFailureRep;
  s32 p = PutHeader(RRM_MT_PACKET_CELL_CHANGE_FAILURE);
  // Bits above the 10-bit ARFCN field are removed before writing.
  p = Put(p, f.Arfcn & 0x3FFu, 10);
  p = Put(p, f.Bsic, 6);
  return Put(p, f.Cause, 4);
}

s32 rrm86_10Csn1EncodMain(u32 vp_Kind, u32 vp_Report) {
  // An unknown kind leaves before the memset, so the block keeps its former content and the result
  // is 0.
  if (vp_Kind != RRM_CSN_ENC_PMR && vp_Kind != RRM_CSN_ENC_PCCF) return 0;
  std::memset(a_rrm_CtrlBlockArray, 0, sizeof a_rrm_CtrlBlockArray);
  s32 bits = 0;
  if (vp_Kind == RRM_CSN_ENC_PMR) {
    if (v_rrm_Csn1EncodInitFlag == 1) rr86_05Csn1EncodInit();
    bits = rrm86_07Csn1EncodPakMeasRep(vp_Report);
  } else {
    bits = rrm86_06Csn1EncodPakCellChgFail();
  }
  lint03_05PadRemainingBits(bits, a_rrm_CtrlBlockArray, RRM_CTRL_BLOCK_OCTETS);
  return bits;
}
