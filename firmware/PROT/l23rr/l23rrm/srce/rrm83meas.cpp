// Network-controlled and extended measurements (GSM 04.60 5.6, 11.2.9b, 11.2.23): the NC
// parameters in force, the PACKET MEASUREMENT ORDER collected over its instances, the
// measurement BA list with the order's frequency list, the NC report and the extended report.
#include "rrm83meas.h"

#include <cstring>

#include "l1a_prim.h"
#include "l23mac.h"
#include "rrm40nbr.h"
#include "rrm57sys.h"
#include "rrm63ctx.h"
#include "rrm81gres.h"
#include "rr04sel.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrml1.h"

t_rrm_PackMeasOrder s_rrm_PackMeasOrder;
// Collects the blocks of one order until each has arrived: PmoBitMap marks the indexes held,
// PmoNumRcv counts them and PmoInst keeps the raw octets. rrm83_06DecodeStorePackMeasOrder empties
// the bitmap and the count once the order is applied.
t_GprsPmoBits s_rrm_PmoInstanceBits;
// The two v_rrm_FirstIns flags are set at instance 0 and cleared by the first instance that really
// carries NC or extended parameters. That instance may come later than index 0, so defaults are
// loaded at that point and not at the start.
u8 v_rrm_PmoRecd = 0, v_rrm_FirstInsForNc = 0, v_rrm_FirstInsForExt = 0, v_rrm_ExtMode = 0;
u16 v_rrm_CellArfcnForPmo = RRM_NO_ARFCN, v_rrm_NextCellArfcnForPmo = RRM_NO_ARFCN;
t_rrm_BaListForMeas s_rrm_BaListForMeas;
u8 v_rrm_UnfilteredBaLength = 0;
// Both arrays run parallel to s_rrm_SyncResult: slot i holds the BSIC and level of the cell whose
// position in the extended frequency list is s_rrm_SyncResult[i]. A BSIC of 255 means none was
// obtained.
u8 a_rrm_SyncBsic[6], a_rrm_SyncRxLev[6];
u8 a_rrm_ExtRxLev[32];
// One interference level for each of the eight timeslots; 255 keeps the timeslot out of the
// extended report.
u8 a_rrm_ExtIntLevel[8];
u8 v_rrm_ExtNbMeas = 0;
u16 a_rrm_UnfilteredExtFreqList[RRM_NC_FREQ];

namespace {

// kBaMeas bounds the measurement list, which holds the BA cells followed by an order's added
// frequencies. kIdleBa bounds how many of its valid entries are copied back to the idle BA list.
constexpr u8 kBaMeas = 64;
constexpr u8 kIdleBa = 32;

void EmptyFreqList(t_rrm_NcFreqList* pp_List) {
  pp_List->NoOfRemovedFreq = 0;
  pp_List->NoOfFreq = 0;
  std::memset(pp_List->RemovedFreqIndex, 0, sizeof pp_List->RemovedFreqIndex);
  // Each slot must be emptied, not just the counter: rrm84_12InitGprsParams finds its append
  // position by looking for the first RRM_NO_ARFCN. Old cell selection parameters may stay behind,
  // because they are read only where CellSelectionParamFlag is set.
  for (u8 i = 0; i < RRM_NC_FREQ; ++i) {
    pp_List->Freq[i] = RRM_NO_ARFCN;
    pp_List->Bsic[i] = 255;
    pp_List->CellSelectionParamFlag[i] = 0;
  }
}

void DefaultExtParams(t_rrm_ExtParamStruct* pp_Ext) {
  pp_Ext->ExtMeasFlag = 1;
  pp_Ext->ExtRepTypeFlag = 1;
  pp_Ext->ExtRepType = 0;
  // This is a code, not a duration: rrm83_20InitExtReportTimer maps 5 to 60 << 5 = 1920. It holds
  // until an instance brings its own period.
  pp_Ext->ExtRepPeriod = 5;
  pp_Ext->NumExtFreq = 0;
  pp_Ext->NccPermitted = 0;
  pp_Ext->IntFreqFlag = 0;
  pp_Ext->IntFreq = 255;
  for (u16& f : pp_Ext->ExtFreqList) f = RRM_NO_ARFCN;
}

// EXT_REPORTING_TYPE, NCC_PERMITTED or INT_FREQUENCY, the period, then the frequency lists of one
// instance appended after the entries already held.
void TakeExtParams(t_rrm_ExtParamStruct* pp_Ext, const t_ExtMeasParamsStructType& vp_In) {
  const t_Em1StructType& e = vp_In.s_Em1Info;
  // NCC_PERMITTED and the interference frequency share one union in the decoded message, so the
  // reporting type decides which member may be read. An instance without the type flag leaves the
  // values of earlier instances in place.
  if (e.ExtRepTypeFlag) {
    pp_Ext->ExtRepType = e.ExtRepType;
    if (e.ExtRepType == 1) pp_Ext->NccPermitted = e.u_NccIntFreq.NccPermitted;
    if (e.ExtRepType == 2) {
      pp_Ext->IntFreqFlag = e.u_NccIntFreq.s_IntFreq.IntFreqFlag;
      pp_Ext->IntFreq = e.u_NccIntFreq.s_IntFreq.IntFreqFlag ? e.u_NccIntFreq.s_IntFreq.IntFreq : 255;
    }
  }
  if (e.ExtRepPeriodFlag) pp_Ext->ExtRepPeriod = e.ExtRepPeriod;
  const u8 lists = e.ExtFreqListLen < RRM_CSN_EXT_LISTS ? e.ExtFreqListLen : RRM_CSN_EXT_LISTS;
  for (u8 l = 0; l < lists; ++l) {
    const t_ExtFreqListType& f = e.s_ExtFreqList[l];
    // Each later frequency is the previous one plus a difference, modulo 1024. A start of 1020
    // with differences 3 and 5 gives 1020, 1023 and 1028 % 1024 = 4.
    u16 arfcn = static_cast<u16>(f.StartFreq & 0x3FF);
    // The PCS 1900 marking is applied to a copy, so the running ARFCN stays a plain 10-bit number
    // for the next addition. Entries beyond RRM_NC_FREQ are dropped.
    auto add = [&](u16 vp_Arfcn) {
      if (pp_Ext->NumExtFreq >= RRM_NC_FREQ) return;
      u16 a = vp_Arfcn;
      rrm51_33SetPCS1900Bit(&a);
      pp_Ext->ExtFreqList[pp_Ext->NumExtFreq++] = a;
    };
    add(arfcn);
    const u8 n = f.NrOfFreq < RRM_CSN_FREQ_DIFF ? f.NrOfFreq : RRM_CSN_FREQ_DIFF;
    for (u8 i = 0; i < n; ++i) {
      arfcn = static_cast<u16>((arfcn + f.FreqDiff[i]) % 1024);
      add(arfcn);
    }
  }
  // The network's indexes count in the list as sent: an unfiltered copy is kept for the reports.
  std::memcpy(a_rrm_UnfilteredExtFreqList, pp_Ext->ExtFreqList, sizeof a_rrm_UnfilteredExtFreqList);
  // The filter shortens the list and returns the new length, so the unfiltered copy has to be
  // taken before it. The next instance then appends behind the supported entries.
  pp_Ext->NumExtFreq = rrm57_53RemoveUnsupportedARFCNs(pp_Ext->ExtFreqList, RRM_NC_FREQ);
}

void ApplyInstance(const t_PakMeasOrdType& vp_In) {
  t_rrm_PackMeasOrder& o = s_rrm_PackMeasOrder;
  // Instance 0 opens a new order and withdraws what the previous one announced. Instances
  // therefore have to be applied in ascending index order; applying 0 late would cancel the flags
  // set by the others.
  if (vp_In.PmoIndex == 0) {
    v_rrm_GprsParamRecdInPmo = 0;
    v_rrm_FirstInsForNc = 1;
    v_rrm_FirstInsForExt = 1;
    o.NcMeasFlag = 0;
    o.ExtMeasFlag = 0;
  }
  if (vp_In.NcMeasFlag) {
    const t_NcMeasParamsStructType& nc = vp_In.s_NcMeasParams;
    o.NcMeasFlag = 1;
    o.s_NcParams.NcOrder = nc.NetworkCtlOrd;
    // The first instance with NC parameters replaces the previous order's values and list; later
    // ones only add to them. Loading the defaults does not touch NcOrder, so the order stored just
    // above survives.
    if (v_rrm_FirstInsForNc) {
      v_rrm_FirstInsForNc = 0;
      v_rrm_PmoValidForNcMeas = 1;
      rrm83_12InitNcParamStructToDefault(&o.s_NcParams);
      EmptyFreqList(&o.s_NcFreqList);
      o.NcFreqListFlag = nc.NcFreqListFlag;
    } else if (o.NcFreqListFlag == 0 && nc.NcFreqListFlag) {
      o.NcFreqListFlag = 1;
    }
    // Periods are overwritten only when they were sent. Otherwise the defaults, or the values of
    // an earlier instance of the same order, remain, and NcRepPerValid is already 1 from the
    // defaults.
    if (nc.DrxFlag) {
      o.s_NcParams.NcNonDrxPeriod = nc.s_NcParamsStruct.NcNonDrxPeriod;
      o.s_NcParams.NcRepPeriodI = nc.s_NcParamsStruct.NcRepPerI;
      o.s_NcParams.NcRepPeriodT = nc.s_NcParamsStruct.NcRepPerT;
    }
    if (nc.NcFreqListFlag) rrm84_12InitGprsParams(&o.s_NcFreqList, &nc.s_NcFreqList);
  }
  if (vp_In.ExtMeasFlag) {
    o.ExtMeasFlag = 1;
    o.s_ExtParams.ExtMeasOrder = vp_In.s_ExtMeasParamsStruct.ExtMeasOrder;
    v_rrm_ExtMode = vp_In.s_ExtMeasParamsStruct.ExtMeasOrder;
    // A new extended order makes earlier results meaningless: the pending report is dropped and
    // the six sync slots are cleared before the new frequency list is built, since those slots
    // hold positions in that list.
    if (v_rrm_FirstInsForExt) {
      v_rrm_FirstInsForExt = 0;
      v_rrm_PmoValidForExtMeas = 1;
      v_rrm_ExtReportPending = 255;
      rrm83_09InitSyncResult();
      DefaultExtParams(&o.s_ExtParams);
    }
    TakeExtParams(&o.s_ExtParams, vp_In.s_ExtMeasParamsStruct);
    v_rrm_PmoExtReportingPeriod = o.s_ExtParams.ExtRepPeriod;
  }
}

// The BA list's first cells valid, the removed indices marked, the order's added frequencies written from
// vp_From on (an ARFCN listed again replaces every earlier entry of it, the entry just before included)
// and the rest of the list emptied.
void ApplyNcFreqList(t_rrm_BaListForMeas& m, const t_rrm_NcFreqList& f, u8 vp_From) {
  for (u8 i = 0; i < v_rrm_BaLength && i < kBaMeas; ++i) m.ValidFreq[i] = 1;
  // Removal only clears the valid mark and keeps the slot, because positions in this list are what
  // the reports send back. Indexes outside the list are ignored.
  for (u8 i = 0; i < f.NoOfRemovedFreq && i < RRM_NC_FREQ; ++i) {
    if (f.RemovedFreqIndex[i] < kBaMeas) m.ValidFreq[f.RemovedFreqIndex[i]] = 0;
  }
  u8 at = vp_From;
  // With 10, 20, 30 held, vp_From 3, index 1 removed and 30 and 40 added, the list becomes 10, 20,
  // 30, 30, 40 with valid marks 1, 0, 0, 1, 1. The older 30 loses its mark and the added one
  // counts.
  for (u8 i = 0; i < f.NoOfFreq && i < RRM_NC_FREQ && at < kBaMeas; ++i, ++at) {
    for (u8 j = 0; j < at; ++j) {
      if (m.Arfcn[j] == f.Freq[i]) m.ValidFreq[j] = 0;
    }
    m.Arfcn[at] = f.Freq[i];
    m.ValidFreq[at] = 1;
  }
  for (; at < kBaMeas; ++at) {
    m.Arfcn[at] = RRM_NO_ARFCN;
    m.ValidFreq[at] = 0;
  }
}

}  // namespace

void rrm83_TakeExtParams(t_rrm_ExtParamStruct* pp_Ext, const t_ExtMeasParamsStructType& vp_In) {
  TakeExtParams(pp_Ext, vp_In);
}

// ---- NC parameters --------------------------------------------------------------------------------
void rrm83_21InitNcParamStructToInvalid(t_rrm_NcParamStruct* pp_Params) {
  // NcOrder is deliberately outside this reset: callers set the order first and then invalidate
  // the periods. With NcRepPerValid at 0, rrm83_01UpdateNcParamStruct substitutes the defaults
  // when the order is NC1 or NC2.
  pp_Params->NcRepPerValid = 0;
  pp_Params->NcRepPeriodT = 255;
  pp_Params->NcRepPeriodI = 255;
  pp_Params->NcNonDrxPeriod = 255;
}
void rrm83_12InitNcParamStructToDefault(t_rrm_NcParamStruct* pp_Params) {
  pp_Params->NcRepPerValid = 1;
  pp_Params->NcNonDrxPeriod = 2;
  pp_Params->NcRepPeriodI = 7;
  pp_Params->NcRepPeriodT = 3;
}
// Puts a set of NC parameters in force. The source is not read-only: for NC1 or NC2 without valid
// periods the defaults are written into the caller's structure too. For other orders the periods
// in force become 255, whatever the source holds.
void rrm83_01UpdateNcParamStruct(t_rrm_NcParamStruct* pp_Source) {
  t_rrm_NcParam& p = s_rrm_NcParamStruct;
  p.NcOrder = pp_Source->NcOrder;
  if (p.NcOrder != RRM_NC1 && p.NcOrder != RRM_NC2) {
    p.NcRepPerI = p.NcRepPerT = p.NcNonDrxPeriod = 255;
    return;
  }
  if (!pp_Source->NcRepPerValid) rrm83_12InitNcParamStructToDefault(pp_Source);
  p.NcNonDrxPeriod = pp_Source->NcNonDrxPeriod;
  p.NcRepPerI = pp_Source->NcRepPeriodI;
  p.NcRepPerT = pp_Source->NcRepPeriodT;
}
const t_rrm_ExtMeasParams* rrm83_PmoExtMeasParams() {
  // The result points into the stored order, not at a copy, so its contents change when the next
  // order is applied. Null means that no measurement order supplies extended parameters.
  return v_rrm_PmoValidForExtMeas == 1 ? &s_rrm_PackMeasOrder.s_ExtParams : nullptr;
}
bool rrm80_11IsNetworkCtrlOrder(u8 vp_Order) { return s_rrm_NcParamStruct.NcOrder == vp_Order; }
u8 rrm83_27GetNcNonDrxValue() {
  const u8 code = s_rrm_NcParamStruct.NcNonDrxPeriod;
  // The bound also catches the invalid code 255, which would otherwise index far outside the timer
  // table; it yields 0.
  return code < 8 ? a_rrm_NcNonDrxTimer[code] : 0;
}

// ---- Packet measurement order -----------------------------------------------------------------------
bool rrm83_06DecodeStorePackMeasOrder(const u8* pp_Block, u16 vp_Length) {
  if (pp_Block == nullptr || vp_Length == 0) return false;
  // Only the index and count are read here, ahead of the full decoding. Reading starts behind the
  // 8 bits of type and page mode; after the one-bit address flag the index lies at bit 42 when the
  // flag is set, otherwise at bit 15.
  u32 cursor = 8;
  const u32 limit = (vp_Length < RRM_PMO_OCTETS ? vp_Length : RRM_PMO_OCTETS) * 8u;
  const u32 tlli = rrm87_51GetBitsAndCheckOverflow(pp_Block, &cursor, 1, limit);
  if (tlli == 0xFFFFFFFFu) return false;
  cursor += tlli ? 33 : 6;
  const u32 index = rrm87_51GetBitsAndCheckOverflow(pp_Block, &cursor, 3, limit);
  const u32 count = rrm87_51GetBitsAndCheckOverflow(pp_Block, &cursor, 3, limit);
  if (index == 0xFFFFFFFFu || count == 0xFFFFFFFFu || index > count) {
    rrm_Report(RRM_ERR_PMO_INDEX + (index & 0xFF));
    return false;
  }
  t_GprsPmoBits& b = s_rrm_PmoInstanceBits;
  // A different count means the blocks held belong to another order, so the partial collection is
  // thrown away and this block starts a new one.
  if (b.PmoNumRcv != 0 && b.PmoCount != count) {
    b.PmoBitMap = 0;
    b.PmoNumRcv = 0;
  }
  b.PmoCount = static_cast<u8>(count);
  // A repeated instance is counted once, yet its octets still replace the earlier ones. With a
  // count of 2, blocks 0, 2, 2, 1 complete the order at the fourth block, when PmoNumRcv reaches
  // 3.
  if ((b.PmoBitMap & (1u << index)) == 0) {
    b.PmoBitMap = static_cast<u8>(b.PmoBitMap | (1u << index));
    ++b.PmoNumRcv;
  }
  // Filling the slot first keeps the tail of an earlier, longer block from being decoded with a
  // short one, as the decoder is given the full RRM_PMO_OCTETS.
  std::memset(b.PmoInst[index], 0x2B, RRM_PMO_OCTETS);
  std::memcpy(b.PmoInst[index], pp_Block, vp_Length < RRM_PMO_OCTETS ? vp_Length : RRM_PMO_OCTETS);
  if (b.PmoNumRcv != count + 1) return false;
  s_rrm_PackMeasOrder.PmoIndex = static_cast<u8>(b.PmoNumRcv - 1);
  s_rrm_PackMeasOrder.PmoCount = static_cast<u8>(count);
  // Decoding waits for the complete set and then runs by index, not by arrival, because instance 0
  // resets the order and the others append. Each pass copies the decoded message out of the shared
  // downlink buffer before the next pass reuses it.
  for (u8 i = 0; i <= count; ++i) {
    rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_PMO, b.PmoInst[i], RRM_PMO_OCTETS);
    t_PakMeasOrdType decoded = s_rrm_PakDLinkMsg.s_PakMeasOrd;
    decoded.PmoIndex = i;
    ApplyInstance(decoded);
  }
  b.PmoBitMap = 0;
  b.PmoNumRcv = 0;
  v_rrm_PmoRecd = 1;
  return true;
}

// Appends one decoded list to the destination, so several instances can build up a single list.
// The destination must have been through EmptyFreqList at the start of the order; entries that no
// longer fit are dropped.
void rrm84_12InitGprsParams(t_rrm_NcFreqList* pp_Dst, const t_NcFreqListType* pp_Src) {
  const u8 removed = pp_Src->NrOfRemFreq < RRM_CSN_REMOVED_FREQ ? pp_Src->NrOfRemFreq : RRM_CSN_REMOVED_FREQ;
  for (u8 i = 0; i < removed && pp_Dst->NoOfRemovedFreq < RRM_NC_FREQ; ++i) {
    pp_Dst->RemovedFreqIndex[pp_Dst->NoOfRemovedFreq++] = pp_Src->RemFreqIndex[i];
  }
  u8 at = 0;
  while (at < RRM_NC_FREQ && pp_Dst->Freq[at] != RRM_NO_ARFCN) ++at;
  const u8 added = pp_Src->AddFreqListLen < RRM_CSN_ADDED_FREQ ? pp_Src->AddFreqListLen : RRM_CSN_ADDED_FREQ;
  for (u8 i = 0; i < added && at < RRM_NC_FREQ; ++i, ++at) {
    const t_AddFreqListType& a = pp_Src->s_AddFreqList[i];
    u16 arfcn = static_cast<u16>(a.Freq & 0x3FF);
    rrm51_33SetPCS1900Bit(&arfcn);
    pp_Dst->Freq[at] = arfcn;
    pp_Dst->Bsic[at] = a.Bsic;
    pp_Dst->CellSelectionParamFlag[at] = a.CellSelFlag;
    if (a.CellSelFlag) {
      // One entry with cell selection parameters is enough to set this for the order as a whole.
      // rrm84_14ModifyBaListDueToPcco reads it to decide whether the cell list is converted to
      // GPRS parameters.
      v_rrm_GprsParamRecdInPmo = 1;
      pp_Dst->s_rrm_CellSelectionParam[at] = a.s_CellSelMeasOrd;
    }
    ++pp_Dst->NoOfFreq;
  }
}

// ---- Measurement BA list ---------------------------------------------------------------------------
u8 rrm83_18SetIndexOfListToInvalid(const u16* pp_List, u8 vp_Capacity) {
  // Nothing is written, the list is only measured: the result is the number of entries before the
  // first RRM_NO_ARFCN, or vp_Capacity when there is none.
  u8 n = 0;
  while (n < vp_Capacity && pp_List[n] != RRM_NO_ARFCN) ++n;
  return n;
}

// Type 3 loads the unfiltered idle list, type 2 refreshes the BA list from system information and
// loads that, and type 1 lays the stored order over the list a previous call left. Other values
// change nothing.
void rrm83_07SetBaList(u8 vp_TypeOfBaList) {
  t_rrm_BaListForMeas& m = s_rrm_BaListForMeas;
  if (vp_TypeOfBaList == 3) {
    // Two lengths are kept because the lists differ: v_rrm_BaLength counts the usable cells, while
    // v_rrm_UnfilteredBaLength is where type 1 later starts writing the order's added frequencies.
    v_rrm_BaLength = rrm83_18SetIndexOfListToInvalid(s_rrm_IdleBaCells.rf_nei_cell_channels, kIdleBa);
    v_rrm_UnfilteredBaLength =
        rrm83_18SetIndexOfListToInvalid(s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels, kIdleBa);
    for (u8 i = 0; i < kBaMeas; ++i) {
      const bool in = i < v_rrm_UnfilteredBaLength;
      m.Arfcn[i] = in ? s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels[i] : RRM_NO_ARFCN;
      m.ValidFreq[i] = in ? 1 : 0;
    }
    return;
  }
  if (vp_TypeOfBaList == 2) {
    if (rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr)) {
      rrm40_53UpdateBalist();
    } else {
      rrm57_10StoreSysinfo2();
      rrm63_04UpdCtxSynchWithBA(&s_rrm_IdleBaCells);
    }
    v_rrm_BaLength = rrm83_18SetIndexOfListToInvalid(s_rrm_IdleBaCells.rf_nei_cell_channels, RRM_BA_CAPACITY);
    for (u8 i = 0; i < kBaMeas; ++i) {
      const bool in = i < v_rrm_BaLength;
      m.Arfcn[i] = in ? s_rrm_IdleBaCells.rf_nei_cell_channels[i] : RRM_NO_ARFCN;
      m.ValidFreq[i] = in ? 1 : 0;
    }
    return;
  }
  if (vp_TypeOfBaList != 1) return;
  const t_rrm_NcFreqList& f = s_rrm_PackMeasOrder.s_NcFreqList;
  ApplyNcFreqList(m, f, v_rrm_UnfilteredBaLength);
  // Frequencies outside the handled bands lose their valid mark but stay in place, so that the
  // positions of the entries behind them do not shift.
  for (u8 i = 0; i < kBaMeas; ++i) {
    if (m.Arfcn[i] != RRM_NO_ARFCN && rrm64_06ArfcnInWhichBand(m.Arfcn[i]) == 0) m.ValidFreq[i] = 0;
  }
  u8 n = 0;
  // The idle BA list receives the valid entries without gaps, at most kIdleBa of them, and the
  // remainder is overwritten with RRM_NO_ARFCN so that no cell of the former list survives behind
  // them.
  for (u8 i = 0; i < kBaMeas && n < kIdleBa && m.Arfcn[i] != RRM_NO_ARFCN; ++i) {
    if (m.ValidFreq[i]) s_rrm_IdleBaCells.rf_nei_cell_channels[n++] = m.Arfcn[i];
  }
  for (; n < RRM_BA_CAPACITY; ++n) s_rrm_IdleBaCells.rf_nei_cell_channels[n] = RRM_NO_ARFCN;
}

u8 rrm83_31ReturnUnfilteredListIndex(u16 vp_Arfcn, u8 vp_List) {
  // The list searched must be the one the network counts in. List 1 is the extended list, from the
  // measurement order if one is valid and from PSI5 otherwise; for other values it is the
  // measurement list once an order changed it, else the unfiltered BA list.
  if (vp_List == 1) {
    const t_rrm_ExtParamStruct& e =
        v_rrm_PmoValidForExtMeas == 1 ? s_rrm_PackMeasOrder.s_ExtParams : s_rrm_Psi5Msg.s_Ext;
    for (u8 i = 0; i < RRM_NC_FREQ && e.ExtFreqList[i] != RRM_NO_ARFCN; ++i) {
      if (e.ExtFreqList[i] == vp_Arfcn) return i;
    }
  } else if (v_rrm_PmoRecd && s_rrm_PackMeasOrder.NcFreqListFlag) {
    for (u8 i = 0; i < kBaMeas && s_rrm_BaListForMeas.Arfcn[i] != RRM_NO_ARFCN; ++i) {
      if (s_rrm_BaListForMeas.Arfcn[i] == vp_Arfcn) return i;
    }
  } else {
    const T_radio_freq_no* l = s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels;
    for (u8 i = 0; i < RRM_BA_CAPACITY && l[i] != RRM_NO_ARFCN; ++i) {
      if (l[i] == vp_Arfcn) return i;
    }
  }
  // An ARFCN that is not found is reported and yields 0, which is also the index of the first
  // entry; the return value alone does not tell the two apart.
  rrm_Report(RRM_ERR_UNFILTERED_INDEX + vp_List);
  return 0;
}

// ---- NC report --------------------------------------------------------------------------------------
bool rrm83_05CrePackNCMeasReport(const u8* pp_Body, u16 vp_Length) {
  // The body must hold a whole indication before it is copied into a local structure; the copy
  // also avoids reading the fields through a pointer of unknown alignment.
  if (pp_Body == nullptr || vp_Length < sizeof(t_l1a_Ph_PackNc12MeasInd)) return false;
  t_l1a_Ph_PackNc12MeasInd ind;
  std::memcpy(&ind, pp_Body, sizeof ind);
  t_NcMeasRepStructType& r = s_rrm_PackNcMeasReport;
  const u8 order = s_rrm_NcParamStruct.NcOrder;
  // Reports exist for NC1 and NC2 only. An indication that arrives under another order is reported
  // as an error and leaves the report structure untouched.
  if (order != RRM_NC1 && order != RRM_NC2) {
    rrm_Report(RRM_ERR_NC_ORDER + order);
    return false;
  }
  r.NcMode = order == RRM_NC1 ? 0 : 1;
  r.RxLevServCell = static_cast<u8>(ind.Serving.RxLev & 0x3F);
  r.InterferenceFlag = ind.IntMeas_NC < 255 ? 1 : 0;
  r.InterferenceServingCell = ind.IntMeas_NC < 255 ? ind.IntMeas_NC : 255;
  r.NoOfNcMeas = 0;
  const bool pbcch = rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr);
  const u8 nb = ind.NbMeasNear < 6 ? ind.NbMeasNear : 6;
  for (u8 k = 0; k < nb && r.NoOfNcMeas < RRM_CSN_NC_ENTRIES; ++k) {
    const u16 arfcn = ind.MeasNear[k].Arfcn;
    const T_cell_info* c = rrm60_FindCell(arfcn);
    // Only a known cell whose stored BSIC is a plain value from 0 to 63 is reported; either of the
    // two upper bits excludes it.
    if (c == nullptr || (c->bsic & 0xC0) != 0) continue;
    for (u8 i = 0; i < kBaMeas && s_rrm_BaListForMeas.Arfcn[i] != RRM_NO_ARFCN; ++i) {
      // Invalidated slots are passed over, so a frequency that an order listed again matches at
      // its newer entry. The break below ensures one report entry for each measured neighbour.
      if (s_rrm_BaListForMeas.Arfcn[i] != arfcn || !s_rrm_BaListForMeas.ValidFreq[i]) continue;
      t_NcMeasListType& e = r.s_NcMeasList[r.NoOfNcMeas++];
      e.Frequency_N = rrm83_31ReturnUnfilteredListIndex(arfcn, 0);
      // The BSIC is sent only in a cell without PBCCH and only for a neighbour from the BA part of
      // the list. With v_rrm_BaLength 3, a match at position 4 is an added frequency and goes
      // without BSIC.
      e.BsicFlag = (!pbcch && i < v_rrm_BaLength) ? 1 : 0;
      e.Bsic_N = e.BsicFlag ? c->bsic : 0;
      e.RxLev_N = static_cast<u8>(ind.MeasNear[k].RxLev & 0x3F);
      break;
    }
  }
  return true;
}

// ---- Extended measurements --------------------------------------------------------------------------
u32 rrm83_20InitExtReportTimer(u8 vp_Code) { return vp_Code <= 7 ? 60u << vp_Code : 0; }
void rrm83_09InitSyncResult() {
  for (u8 i = 0; i < 6; ++i) {
    s_rrm_SyncResult[i] = 0;
    a_rrm_SyncBsic[i] = 255;
    a_rrm_SyncRxLev[i] = 0;
  }
}
void rrm83_08InitExtMeasFreqCounter() { v_rrm_ExtMeasFreqRequested = 0; }

void rrm83_16FindSixStrongestCells(const u8* pp_RxLev, u8 vp_NbMeas) {
  const u8 n = vp_NbMeas < 32 ? vp_NbMeas : 32;
  u8 order[32];
  // Positions are sorted, not levels, since the result has to refer back to the frequency list.
  // Levels 10, 30, 30, 5 give the order 1, 2, 0, 3: the strict comparison leaves the first of two
  // equal levels in front.
  for (u8 i = 0; i < n; ++i) order[i] = i;
  for (u8 i = 0; i + 1 < n; ++i) {
    u8 best = i;
    for (u8 j = static_cast<u8>(i + 1); j < n; ++j) {
      if (pp_RxLev[order[j]] > pp_RxLev[order[best]]) best = j;
    }
    // Move the best forward keeping the others in order (the earliest of equal levels first).
    const u8 b = order[best];
    for (u8 j = best; j > i; --j) order[j] = order[j - 1];
    order[i] = b;
  }
  // Fewer than six measurements give fewer requests, and zero gives none. The slots are cleared
  // before filling, so unused ones hold no BSIC or level of an earlier round.
  v_rrm_ExtMeasFreqRequested = n < 6 ? n : 6;
  rrm83_09InitSyncResult();
  for (u8 i = 0; i < v_rrm_ExtMeasFreqRequested; ++i) {
    s_rrm_SyncResult[i] = order[i];
    a_rrm_SyncRxLev[i] = pp_RxLev[order[i]];
  }
}

void rrm83_15StoreSyncResults(u16 vp_Arfcn, u8 vp_Bsic) {
  const t_rrm_ExtParamStruct& e = v_rrm_PmoValidForExtMeas == 1 ? s_rrm_PackMeasOrder.s_ExtParams : s_rrm_Psi5Msg.s_Ext;
  // The slots hold list positions, so the ARFCN is compared through the extended list in force.
  // 255 is stored unchanged as the mark for no BSIC; masking it would turn it into the ordinary
  // value 63.
  for (u8 i = 0; i < v_rrm_ExtMeasFreqRequested && i < 6; ++i) {
    const u8 idx = s_rrm_SyncResult[i];
    if (idx < RRM_NC_FREQ && e.ExtFreqList[idx] == vp_Arfcn) {
      a_rrm_SyncBsic[i] = vp_Bsic == 255 ? 255 : static_cast<u8>(vp_Bsic & 0x3F);
    }
  }
}

// Takes one answer to the BSIC requests for the strongest cells and sends the extended report
// after the last. Answers count only while a report is pending and only for a requested ARFCN.
void rrm83_28BsicIndForExtMeas(u8 vp_Type) {
  if (v_rrm_ExtReportPending != 1 || v_rrm_ExtMeasFreqRequested == 0 || p_rrm_InFsmMsgPtr == nullptr) return;
  const u16 arfcn = rrm51_16GiveArfcnInMessage(p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType);
  if (arfcn == RRM_NO_ARFCN) return;
  const t_rrm_ExtParamStruct& e = v_rrm_PmoValidForExtMeas == 1 ? s_rrm_PackMeasOrder.s_ExtParams : s_rrm_Psi5Msg.s_Ext;
  bool asked = false;
  for (u8 i = 0; i < v_rrm_ExtMeasFreqRequested && i < 6; ++i) {
    const u8 idx = s_rrm_SyncResult[i];
    if (idx < RRM_NC_FREQ && e.ExtFreqList[idx] == arfcn) asked = true;
  }
  if (!asked) return;
  u8 bsic = 255;
  // A failed reading, a short body or another vp_Type leaves 255 but is still counted below.
  // Otherwise one cell that cannot be decoded would hold back the report for good.
  if (vp_Type == 0 && rrm_BodyLength(p_rrm_InFsmMsgPtr) >= sizeof(Ph_BsicInd_t)) {
    Ph_BsicInd_t ind;
    std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
    if (ind.Bfi == 0) bsic = static_cast<u8>(ind.Bsic & 0x3F);
  }
  rrm83_15StoreSyncResults(arfcn, bsic);
  if (v_rrm_BsicForExtMeasRecd < 255) ++v_rrm_BsicForExtMeasRecd;
  const u8 want = v_rrm_ExtMeasFreqRequested < 6 ? v_rrm_ExtMeasFreqRequested : 6;
  if (v_rrm_BsicForExtMeasRecd < want) return;
  // Pending is cleared before sending, so further BSIC indications are turned away at the top of
  // this method. In the states s_rrm_Psa and s_rrm_Cch the report is not sent.
  v_rrm_ExtReportPending = 255;
  const t_RtkState s = rr_ActiveState();
  if (s != s_rrm_Psa && s != s_rrm_Cch) rrm83_02SendExtMeas();
}

bool rrm83_17NCCPermitted(u8 vp_Index) {
  if (vp_Index >= 6) return false;
  const u8 bsic = a_rrm_SyncBsic[vp_Index];
  if (bsic == 255) return false;
  const t_rrm_ExtParamStruct& e = v_rrm_PmoValidForExtMeas == 1 ? s_rrm_PackMeasOrder.s_ExtParams : s_rrm_Psi5Msg.s_Ext;
  // The upper three bits of the BSIC are the NCC and select one bit of the mask. BSIC 42 is binary
  // 101 010, so its NCC is 5 and the cell passes only if the mask contains 0x20.
  return ((e.NccPermitted >> ((bsic >> 3) & 0x07)) & 0x01) != 0;
}

void rrm83_14InitIntfField() {
  t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
  r.TnFlag = 0;
  for (u8 tn = 0; tn < 8; ++tn) {
    r.TnFlagArray[tn] = 0;
    r.TnILevelArray[tn] = 255;
  }
  // The interference report fills in frequency and level but never the BSIC flag, so flags left
  // from a report of another type have to be cleared here.
  for (t_NcMeasListType& m : r.s_NcMeasList) m.BsicFlag = 0;
}

void rrm83_13FormulateExtReport() {
  rrm83_14InitIntfField();
  t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
  const t_rrm_ExtParamStruct& e = v_rrm_PmoValidForExtMeas == 1 ? s_rrm_PackMeasOrder.s_ExtParams : s_rrm_Psi5Msg.s_Ext;
  r.ExtRepType = e.ExtRepType;
  r.NoOfMeas = 0;
  // Type 2 reports timeslot interference and the measured frequencies in list order, without the
  // choice of the six strongest. TnFlag is raised as soon as one timeslot has a level.
  if (r.ExtRepType == 2) {
    for (u8 tn = 0; tn < 8; ++tn) {
      if (a_rrm_ExtIntLevel[tn] < 255) {
        r.TnFlag = 1;
        r.TnFlagArray[tn] = 1;
        r.TnILevelArray[tn] = a_rrm_ExtIntLevel[tn];
      }
    }
    const u8 n = v_rrm_ExtNbMeas < RRM_CSN_EXT_ENTRIES ? v_rrm_ExtNbMeas : RRM_CSN_EXT_ENTRIES;
    for (u8 i = 0; i < n && i < RRM_NC_FREQ; ++i) {
      t_NcMeasListType& m = r.s_NcMeasList[r.NoOfMeas++];
      m.Frequency_N = rrm83_31ReturnUnfilteredListIndex(e.ExtFreqList[i], 1);
      m.RxLev_N = a_rrm_ExtRxLev[i];
    }
    return;
  }
  for (u8 i = 0; i < v_rrm_ExtMeasFreqRequested && i < 6; ++i) {
    const u8 idx = s_rrm_SyncResult[i], bsic = a_rrm_SyncBsic[i];
    // Type 1 leaves out cells whose NCC is not permitted, which includes those without a BSIC.
    // Type 0 keeps the latter and marks them with BsicFlag 0. Skipped cells leave no gap, as
    // NoOfMeas advances only for stored ones.
    if (r.ExtRepType == 1 && !rrm83_17NCCPermitted(i)) continue;
    t_NcMeasListType& m = r.s_NcMeasList[r.NoOfMeas++];
    m.Frequency_N = idx < RRM_NC_FREQ ? rrm83_31ReturnUnfilteredListIndex(e.ExtFreqList[idx], 1) : 0;
    m.RxLev_N = a_rrm_SyncRxLev[i];
    m.BsicFlag = bsic == 255 ? 0 : 1;
    m.Bsic_N = bsic == 255 ? 0 : bsic;
  }
}

void rrm83_02SendExtMeas() {
  if (v_rrm_ExtMode != 1) return;
  rrm83_13FormulateExtReport();
  v_rrm_Csn1EncodInitFlag = 1;
  if (rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_EXT_REPORT) < 0) {
    rrm_Report(RRM_ERR_EXT_ENCODE);
    return;
  }
  // A control block is requested only while the MAC status call reports true; otherwise the method
  // ends with the report encoded and no request made.
  if (rrm80_04MacStatus()) rrm70_03CreSendCtrlBlockReq();
}

// ---- Packet cell change order ----------------------------------------------------------------------
t_rrm_PackCellChOrder s_rrm_PackCellChOrder;
u8 v_rrm_PccoRecd = 0, v_rrm_CellChangeFailureReportPending = 0;

bool rrm84_10DecodeStorePcco(const u8* pp_Block, u16 vp_Length) {
  // An order that does not decode is ignored: nothing counts as received.
  if (pp_Block == nullptr || vp_Length == 0 ||
      rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_PCCO, pp_Block, vp_Length) != 0) {
    return false;
  }
  // The reader stops at the first field past the end: an order whose mandatory part (type, page
  // mode, the shortest address, IMMEDIATE_REL, ARFCN, BSIC, NETWORK_CONTROL_ORDER: 35 bits) did not
  // fit ended early.
  constexpr u32 kMandatoryBits = 6 + 2 + 7 + 1 + 1 + 10 + 6 + 2;
  if (v_rrm_Offset < kMandatoryBits) return false;
  v_rrm_PccoRecd = 1;
  const t_PakCellChgOrdType& in = s_rrm_PakDLinkMsg.s_PakCellChgOrd;
  t_rrm_PackCellChOrder& o = s_rrm_PackCellChOrder;
  o.PageMode = in.PageMode;
  u16 arfcn = static_cast<u16>(in.s_CellChgParams.Arfcn & 0x3FF);
  rrm51_33SetPCS1900Bit(&arfcn);
  o.ArfcnTargetCell = arfcn;
  o.BsicTargetCell = in.s_CellChgParams.Bsic;
  o.ImmRel = in.s_CellChgParams.ImmediateRel;
  const t_NcMeasParamsStructType& nc = in.s_NcMeasParamsStruct;
  o.NcFreqFlag = nc.NcFreqListFlag;
  o.NcParamStFlag = nc.DrxFlag;
  o.s_NcParams.NcOrder = nc.NetworkCtlOrd;
  // Without periods the order itself is still kept: the invalidation leaves NcOrder alone and
  // marks the periods as absent, so the defaults apply if the order is later put in force as NC1
  // or NC2.
  if (nc.DrxFlag) {
    o.s_NcParams.NcRepPerValid = 1;
    o.s_NcParams.NcNonDrxPeriod = nc.s_NcParamsStruct.NcNonDrxPeriod;
    o.s_NcParams.NcRepPeriodI = nc.s_NcParamsStruct.NcRepPerI;
    o.s_NcParams.NcRepPeriodT = nc.s_NcParamsStruct.NcRepPerT;
  } else {
    rrm83_21InitNcParamStructToInvalid(&o.s_NcParams);
  }
  // A new order replaces the frequency list of the previous one.
  EmptyFreqList(&o.s_NcFreqList);
  if (nc.NcFreqListFlag) rrm84_12InitGprsParams(&o.s_NcFreqList, &nc.s_NcFreqList);
  return true;
}

void rrm84_09SetParamForFailureReport() {
  t_PakCellChgFailType& f = s_rrm_PackCellChFailureRep;
  // The TLLI is assembled with the first octet as the most significant: C0 01 02 03 becomes
  // 0xC0010203. The casts come before the shifts because an octet promoted to int could overflow
  // into the sign bit at 24.
  f.Tlli = static_cast<u32>(a_rrm_Tlli[0]) << 24 | static_cast<u32>(a_rrm_Tlli[1]) << 16 |
           static_cast<u32>(a_rrm_Tlli[2]) << 8 | a_rrm_Tlli[3];
  f.Arfcn = s_rrm_PackCellChOrder.ArfcnTargetCell;
  f.Bsic = s_rrm_PackCellChOrder.BsicTargetCell;
  f.Cause = v_rrm_CauseOfPccoFailure;
}

void rrm84_08SetCause(u8 vp_Cause) {
  v_rrm_CauseOfPccoFailure = vp_Cause;
  v_rrm_CellChangeFailureReportPending = 1;
}

void rrm84_05SendCellChangeFailureReport() {
  rrm84_09SetParamForFailureReport();
  // 1 means the failure report is still owed and 2 that a control block was requested for it. An
  // encoding error or an inactive MAC leaves 1 standing.
  v_rrm_CellChangeFailureReportPending = 1;
  if (rrm86_10Csn1EncodMain(RRM_CSN_ENC_PCCF, 0) < 0) {
    rrm_Report(RRM_ERR_PCCF_ENCODE);
    return;
  }
  if (rrm80_04MacStatus()) {
    rrm70_03CreSendCtrlBlockReq();
    v_rrm_CellChangeFailureReportPending = 2;
  }
}

// True tells the caller that the order is finished, either ignored or refused with a report; false
// means it was stored and remains to be carried out. The band check comes first, so cause 0 wins
// over the GMM causes.
bool rrm84_16RefuseCellChangeOrder(const u8* pp_Block, u16 vp_Length) {
  if (!rrm84_10DecodeStorePcco(pp_Block, vp_Length)) return true;  // ignored, nothing to answer
  u8 cause = 0xFF;
  if (rrm64_06ArfcnInWhichBand(s_rrm_PackCellChOrder.ArfcnTargetCell) == 0) {
    cause = 0;  // target frequency not handled
  } else if (v_rrm_GmmState == 2) {
    cause = 5;  // GMM standby
  } else if (v_rrm_GmmState == 3) {
    cause = 6;  // forced to standby
  }
  if (cause == 0xFF) return false;
  v_rrm_PccoRecd = 0;
  rrm84_08SetCause(cause);
  rrm84_05SendCellChangeFailureReport();
  return true;
}

// ---- Cell selection parameters of an order's added frequencies -------------------------------------
namespace {

// The parameter groups a cell record takes from an order's entry or inherits.
struct GprsParams {
  u8 txpwr, rxlevMin, tempOffset, penaltyTime, reselOffset, prio, hcsThr;
  u8 si3Gprs, si4Gprs, pbcch, si13Known, si13Location, pbcchLocation, psi1Repeat;
};

GprsParams FromCell(const T_cell_info& vp_Cell) {
  // The values are matched to the GprsParams fields by position alone. Reordering the fields
  // without this list would compile and silently mix up the parameters.
  return {vp_Cell.gprs_ms_txpwr_max_cch,
          static_cast<u8>(vp_Cell.rxlev_access_min & 0x3F),
          vp_Cell.temporary_offset,
          vp_Cell.penalty_time,
          vp_Cell.cell_reselect_offset,
          vp_Cell.priority_class,
          vp_Cell.hcs_thr,
          vp_Cell.Si3GprsIndicatorFlag,
          vp_Cell.Si4GprsIndicatorFlag,
          vp_Cell.PbcchPresentFlag,
          vp_Cell.Si13PositionKnownFlag,
          vp_Cell.si13_location,
          vp_Cell.pbcch_location,
          vp_Cell.psi1_repeat_period};
}

// What the first entry with parameters inherits: the camped cell's power and level parameters,
// 0 dB, no HCS, no location.
GprsParams FirstDefaults(const T_cell_info& vp_Cell) {
  // Starting from the cell's own record matters for the fields not replaced below: priority class,
  // the SI3 and SI4 indicators and the PSI1 repeat period keep the cell's own values.
  GprsParams p = FromCell(vp_Cell);
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  if (camped != nullptr) {
    p.txpwr = camped->gprs_ms_txpwr_max_cch;
    p.rxlevMin = static_cast<u8>(camped->rxlev_access_min & 0x3F);
    p.tempOffset = camped->temporary_offset;
    p.penaltyTime = camped->penalty_time;
  }
  p.reselOffset = 16;
  p.hcsThr = 255;
  p.pbcch = 0;
  p.si13Known = 0;
  return p;
}

void Store(T_cell_info* pp_Cell, const GprsParams& vp_P, bool vp_WithPrio) {
  pp_Cell->gprs_ms_txpwr_max_cch = vp_P.txpwr;
  // The power and level bytes carry other bits above the parameter, which must survive. An old
  // 0xE5 with a new power of 7 becomes 0xE7.
  pp_Cell->ms_txpwr_max_cch = static_cast<u8>((pp_Cell->ms_txpwr_max_cch & 0xE0) | (vp_P.txpwr & 0x1F));
  pp_Cell->rxlev_access_min = static_cast<u8>((pp_Cell->rxlev_access_min & 0xC0) | (vp_P.rxlevMin & 0x3F));
  pp_Cell->temporary_offset = vp_P.tempOffset & 0x07;
  pp_Cell->penalty_time = vp_P.penaltyTime & 0x1F;
  pp_Cell->cell_reselect_offset = vp_P.reselOffset & 0x3F;
  if (vp_WithPrio) pp_Cell->priority_class = vp_P.prio;
  pp_Cell->hcs_thr = vp_P.hcsThr;
  pp_Cell->Si3GprsIndicatorFlag = vp_P.si3Gprs & 1;
  pp_Cell->Si4GprsIndicatorFlag = vp_P.si4Gprs & 1;
  pp_Cell->PbcchPresentFlag = vp_P.pbcch & 1;
  pp_Cell->Si13PositionKnownFlag = vp_P.si13Known & 1;
  pp_Cell->si13_location = vp_P.si13Location & 1;
  pp_Cell->pbcch_location = vp_P.pbcchLocation;
  pp_Cell->psi1_repeat_period = vp_P.psi1Repeat;
}

// Runs through the list in order because an entry may inherit from the one before it. If A has all
// parameters, B none and C only an offset, B becomes a copy of A, and C takes B's values with its
// own offset.
void StoreOrderParams(const t_rrm_NcFreqList& vp_List, bool vp_StoreBsic) {
  bool seen = false;  // an entry with parameters was stored
  const T_cell_info* prevCell = nullptr;
  const u8 n = vp_List.NoOfFreq < RRM_NC_FREQ ? vp_List.NoOfFreq : RRM_NC_FREQ;
  for (u8 i = 0; i < n; ++i) {
    T_cell_info* c = rrm60_FindCell(vp_List.Freq[i]);
    if (c == nullptr) {
      // A frequency without a cell record breaks the chain: the next entry falls back to the
      // first-entry defaults and does not reach past the gap to an older cell.
      prevCell = nullptr;
      continue;
    }
    if (vp_StoreBsic) c->bsic_recieved_from_nw = vp_List.Bsic[i];
    const bool with = vp_List.CellSelectionParamFlag[i] != 0;
    c->GprsReselParamRecvFlag = with ? 1 : 0;
    c->GprsReselParamUpdatedI51Flag = with ? 1 : 0;
    // Inherited values: the previous entry's once an entry with parameters was stored, else the
    // first-entry defaults (also when the previous entry's cell is not in the list).
    const GprsParams base = (seen && prevCell != nullptr) ? FromCell(*prevCell) : FirstDefaults(*c);
    if (!with) {
      // Before the first entry with parameters there is nothing to inherit, so such a cell keeps
      // its stored values and only its receive flags are cleared.
      if (seen) {
        c->GprsReselParamRecvFlag = 1;
        c->cell_bar_access_2 = prevCell != nullptr ? prevCell->cell_bar_access_2 : 0;
        c->exc_acc = prevCell != nullptr ? prevCell->exc_acc : 0;
        c->same_ra_as_serving_cell = prevCell != nullptr ? prevCell->same_ra_as_serving_cell : 0;
        Store(c, base, true);
      }
      prevCell = c;
      continue;
    }
    const t_CellSelMeasOrdType& s = vp_List.s_rrm_CellSelectionParam[i];
    c->cell_bar_access_2 = s.CellBarAccess_2;
    c->exc_acc = s.ExcAcc;
    c->same_ra_as_serving_cell = s.SameRaAsServingCell;
    GprsParams p = base;
    if (s.GprsRxFlag) {
      p.txpwr = s.GprsMsTxPwrMaxCch;
      p.rxlevMin = s.GprsRxLevAccMin;
    }
    if (s.GprsPenaltyFlag) {
      p.tempOffset = s.GprsTempOffset;
      p.penaltyTime = s.GprsPenaltyTime;
    }
    if (s.GprsOffsetFlag) p.reselOffset = s.GprsReselOffset;
    // The priority class is written only when this entry brought its own HCS parameters. Otherwise
    // the cell keeps its stored class, although the HCS threshold is still inherited.
    bool withPrio = false;
    if (s.HcsFlag) {
      p.prio = s.GprsPrioClass;
      p.hcsThr = s.GprsHcsThr;
      withPrio = true;
    }
    if (s.Si13PbcchLocFlag) {
      const t_Si13PbcchLocStructType& l = s.s_Si13PbcchLoc;
      // A location for either channel implies GPRS in the cell, so both indicators are set. SI13
      // and PBCCH then exclude each other, and setting one clears a value inherited for the other.
      // The PBCCH location is stored one higher than sent: 0 becomes 1.
      p.si3Gprs = p.si4Gprs = 1;
      if (l.Si13LocPresence) {
        p.si13Known = 1;
        p.pbcch = 0;
        p.si13Location = l.Si13Location;
      } else {
        p.pbcch = 1;
        p.si13Known = 0;
        p.pbcchLocation = static_cast<u8>(l.PbcchLocation + 1);
        p.psi1Repeat = l.Psi1RepeatPeriod;
      }
    }
    Store(c, p, withPrio);
    seen = true;
    prevCell = c;
  }
}

}  // namespace

void rrm83_24InitGprsParamRecdinPmo() { StoreOrderParams(s_rrm_PackMeasOrder.s_NcFreqList, true); }
void rrm84_15InitGprsParamRecdinPcco() { StoreOrderParams(s_rrm_PackCellChOrder.s_NcFreqList, false); }

void rrm80_16ChangeParamsToGprs() {
  v_rrm_C32Qual = 0;
  v_rrm_GprsCellReselectHysteresis = static_cast<u8>(v_rrm_CellReselectHysteresis / 2);
  v_rrm_RaReselHysteresis = static_cast<u8>(v_rrm_CellReselectHysteresis / 2);
  // Neighbour offsets are made relative to the camped cell, modulo 64: 5 against a camped 10 gives
  // -5 & 0x3F = 59. The camped cell is left out, as changing its offset midway would give the
  // later neighbours a different base.
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    c.c31 = 0;
    c.bsic_recieved_from_nw = 255;
    c.priority_class = 0;
    c.exc_acc = 0;
    c.cell_bar_access_2 = ((c.flags & RRM_CELL_BARRED) && c.cell_bar_qualify) ? 1 : 0;
    if (camped != nullptr && &c != camped) {
      c.cell_reselect_offset = static_cast<u8>((c.cell_reselect_offset - camped->cell_reselect_offset) & 0x3F);
    }
  }
}

void rrm84_14ModifyBaListDueToPcco() {
  // The conversion applies only in a cell without PBCCH and only when an order brought cell
  // selection parameters. It comes before the early return, so it also happens when the change
  // order has no frequency list.
  if (!rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr) && v_rrm_GprsParamRecdInPmo == 1) rrm80_16ChangeParamsToGprs();
  const t_rrm_PackCellChOrder& o = s_rrm_PackCellChOrder;
  if (!o.NcFreqFlag) return;
  t_rrm_BaListForMeas& m = s_rrm_BaListForMeas;
  const t_rrm_NcFreqList& f = o.s_NcFreqList;
  // The change order's frequencies go in directly after the v_rrm_BaLength usable cells, and the
  // valid ones are then packed into the idle BA list.
  ApplyNcFreqList(m, f, v_rrm_BaLength);
  u8 n = 0;
  for (u8 i = 0; i < kBaMeas && n < kIdleBa && m.Arfcn[i] != RRM_NO_ARFCN; ++i) {
    if (m.ValidFreq[i]) s_rrm_IdleBaCells.rf_nei_cell_channels[n++] = m.Arfcn[i];
  }
  for (; n < RRM_BA_CAPACITY; ++n) s_rrm_IdleBaCells.rf_nei_cell_channels[n] = RRM_NO_ARFCN;
}

// ---- Extended measurement period ---------------------------------------------------------------------
void rr44_05StartExtMeas(u8) {
  // A period already running is left alone, so repeated calls do not postpone the next extended
  // measurement.
  if (v_rrm_ExtMode == 1 && !rrm51_11TimerRunning(T3178)) rrm51_09StartTimer(T3178);
}

void rr44_06StopExtMeas(u8 vp_Type) {
  if (v_rrm_ExtMode != 1 || v_rrm_L1aNotYetInPtr == 1) return;
  // Type 0 ends the reporting period as well. With other types only the round in progress is
  // discarded and the timer runs on to start the next one.
  if (vp_Type == 0 && rrm51_11TimerRunning(T3178)) rrm51_10StopTimer(T3178);
  rrm83_08InitExtMeasFreqCounter();
  rrm83_09InitSyncResult();
  v_rrm_BsicForExtMeasRecd = 0;
}

// ---- Moving to the order's target and returning to the old cell ------------------------------------
u8 v_rrm_OldCellPsiStored = 0, v_rrm_TscOld = 0, v_rrm_ArfcnFlagOld = 0, v_rrm_MAOI_Old = 0;
u16 v_rrm_ARFCN_Old = RRM_NO_ARFCN;
u8 v_rrm_PsiRcvFlagsOld = 0;
T_cell_channel_data s_rrm_CellChannelDescOld;

namespace {
bool InWae() { return rr_ActiveState() == s_rrm_Wae; }
void ForgetCellNetworkValues() {
  v_rrm_Rac = 255;
  v_rrm_NMO = 255;
  v_rrm_SpgcCcchSup = 255;
}
}  // namespace

void rrm84_07StoreOldCellInfo() {
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  v_rrm_OldCellArfcn = camped != nullptr ? camped->bcch_arfcn : RRM_NO_ARFCN;
  // System information flags and channel description are saved only for a cell with PBCCH.
  // v_rrm_OldCellPsiStored records this, and rrm84_04MacFailureDuringCellChange uses it to choose
  // the way back.
  if (rrm80_02PbcchPresentInCell(camped)) {
    v_rrm_OldCellPsiStored = 1;
    s_rrm_SysInfoBit_old = s_rrm_SysInfoBit;
    s_rrm_CellChannelDescOld = s_rrm_CellChannelDesc;
    v_rrm_PsiRcvFlagsOld = v_rrm_PsiRcvFlags;
  } else {
    v_rrm_OldCellPsiStored = 0;
  }
}

u8 rrm84_06FreqNotHandled(u16 vp_Frequency) {
  T_cell_info* c = rrm60_FindCell(vp_Frequency);
  if (c == nullptr) return 1;
  const u8 bsic = s_rrm_PackCellChOrder.BsicTargetCell;
  if (c->bsic == bsic) return 0;
  // A stored BSIC with bit 0x80 set is accepted while the cell's timer runs and its
  // synchronisation context can be updated. For target 0x15 a stored 0x95 is then changed to 0x15
  // and 0 is returned, meaning the frequency is handled.
  if (c->bsic == (bsic | 0x80) && c->pcco_valid_timer != 0 && rrm63_14UpdCtxSynchCellChangeTargetCell(c) != 0) {
    c->bsic = bsic;
    c->pcco_valid_timer = 0;
    return 0;
  }
  return 1;
}

t_RtkState rrm84_01CampOnNewCell() {
  T_cell_info* target = rrm60_FindCell(s_rrm_PackCellChOrder.ArfcnTargetCell);
  p_rrm_TargetCellPtr = target;
  // The present channel values are saved before the first possible refusal, while they still
  // belong to the old cell.
  v_rrm_TscOld = v_rrm_Tsc;
  v_rrm_ArfcnFlagOld = v_rrm_ArfcnFlag;
  v_rrm_MAOI_Old = v_rrm_MAOI;
  v_rrm_ARFCN_Old = v_rrm_ARFCN;
  const bool near =
      target != nullptr && (rrm60_CellState(target) == RRM_CS_NEAR || rrm60_CellState(target) == RRM_CS_NEAR_PTR);
  // A neighbour in one of the two near states can be used at once. Another record needs a running
  // timer and a successful context update; failing that, cause 0 is reported and nullptr tells the
  // caller that no change was started.
  if (target == nullptr ||
      (!near && (target->pcco_valid_timer == 0 || rrm63_14UpdCtxSynchCellChangeTargetCell(target) == 0))) {
    rrm84_08SetCause(0);
    rrm84_05SendCellChangeFailureReport();
    return nullptr;
  }
  v_rrm_CellChInProgress = 1;
  const bool forget = s_rrm_PackCellChOrder.ImmRel == 1 || target->PbcchPresentFlag;
  if (InWae()) {
    // In s_rrm_Wae an access is under way: T3146 is stopped and the MAC procedure ended before
    // cell reselection begins.
    if (rrm51_11TimerRunning(T3146)) rrm51_10StopTimer(T3146);
    rrm70_04CreStartMacProcedureErr(16);
    rrm71_02CrePackIdle51Req(1);
    if (forget) ForgetCellNetworkValues();
    v_rrm_CellChAfterMacAbort = 0;
    return rr02_03InitCellRes(13);
  }
  if (forget) ForgetCellNetworkValues();
  return rr02_03InitCellRes(13);
}

// Leads back to the old cell after a failed change. With a record still in the list the cell is
// made serving again at once; without one it has to be searched anew on its BCCH.
t_RtkState rrm84_04MacFailureDuringCellChange() {
  if (rrm51_11TimerRunning(T3174)) rrm51_10StopTimer(T3174);
  rrm51_09StartTimer(T3176);
  v_rrm_PccoRecd = 0;
  T_cell_info* camped = p_rrm_CampedCellPtr;
  if (InWae() && v_rrm_OldCellPsiStored) {
    if (rrm80_02PbcchPresentInCell(camped)) {
      rrm71_03CrePackIdle52Req(2, 0);
    } else {
      rrm71_02CrePackIdle51Req(1);
    }
  }
  if (v_rrm_CellChInProgress == 0) {
    if (camped != nullptr &&
        (rrm80_02PbcchPresentInCell(camped) || (rrm80_05GprsSupportedIncell(camped) && v_rrm_NMO != 255))) {
      v_rrm_LastCampedArfcn = v_rrm_OldCellArfcn;
    }
  } else {
    v_rrm_CellChInProgress = 0;
  }
  T_cell_info* old = rrm60_FindCell(v_rrm_OldCellArfcn);
  if (old != nullptr) {
    p_rrm_SearchedCellPtr = old;
    // The cell just tried is demoted before the old one becomes serving, so two records are not
    // left serving. The camped pointer moves before the calls that follow.
    if (camped != nullptr && camped != old) rrm60_SetCellState(camped, RRM_CS_NEAR);
    rrm60_SetCellState(old, RRM_CS_SERVING);
    p_rrm_CampedCellPtr = old;
    rrm80_20NMOChangeIndNeeded(2);
    // With stored PSI data the connection is re-established directly through s_rrm_Psa. Otherwise
    // the path goes through s_rrm_Cch with idle mode requested.
    if (v_rrm_OldCellPsiStored) {
      rrm71_10CrePackReestablishReq();
      ForgetCellNetworkValues();
      return s_rrm_Psa;
    }
    v_rrm_CellReselectReason = 14;
    rrm71_02CrePackIdle51Req(3);
    return s_rrm_Cch;
  }
  // The old cell left the list: a record for it (a victim's when the list is full).
  old = rrm63_67InitCellListPointer(v_rrm_OldCellArfcn);
  if (old == nullptr) return rr02_03InitCellRes(0);
  // The record may still describe another cell, which is wiped before the old ARFCN is entered. If
  // it already carries this ARFCN, its contents are kept.
  if (old->bcch_arfcn != v_rrm_OldCellArfcn) {
    rrm60_23InitCell(old);
    old->bcch_arfcn = v_rrm_OldCellArfcn;
  }
  p_rrm_SearchedCellPtr = old;
  rr09_06StartReSelection();
  v_rrm_CellReselectReason = 0;
  rrm52_13CreIsBcchReq(6);
  return s_rrm_Cch;
}

t_RtkState rrm84_11FindOldState() {
  if (rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr)) {
    rrm71_03CrePackIdle52Req(2, 0);
    rrm70_01CreMacProcedureAllowedReq(1);
    return s_rrm_I52;
  }
  rrm71_02CrePackIdle51Req(1);
  rrm70_01CreMacProcedureAllowedReq(1);
  return s_rrm_I51;
}

// ---- NC measurements started and stopped ------------------------------------------------------------
namespace {

bool NcStates() {
  const t_RtkState s = rr_ActiveState();
  return s == s_rrm_I51 || s == s_rrm_I52 || s == s_rrm_Wae || s == s_rrm_Ptr;
}

bool Psi5Broadcast() { return (v_rrm_PsiRcvFlags & RRM_PSI5_TO_BE_RCV) != 0; }
bool Psi5Received() { return (v_rrm_PsiRcvFlags & RRM_PSI5_RCV) != 0; }

void NcInvalid(u8 vp_Order) {
  s_rrm_NcParamStruct.NcOrder = vp_Order;
  s_rrm_NcParamStruct.NcRepPerI = s_rrm_NcParamStruct.NcRepPerT = s_rrm_NcParamStruct.NcNonDrxPeriod = 255;
}

void Psi5NcInForce() {
  t_rrm_NcParamStruct src{s_rrm_Psi5Msg.NcRepPerValid, s_rrm_Psi5Msg.NcRepPerT, s_rrm_Psi5Msg.NcRepPerI,
                          s_rrm_Psi5Msg.NcOrder, s_rrm_Psi5Msg.NcNonDrxPeriod};
  rrm83_01UpdateNcParamStruct(&src);
}

// SI13's NETWORK_CONTROL_ORDER with the default periods (NC1, NC2) or invalid ones.
void Si13NcInForce() {
  t_rrm_NcParamStruct src{0, 255, 255, v_rrm_NetworkContolOrder, 255};
  rrm83_01UpdateNcParamStruct(&src);
}

void SendNc12(u8 vp_Mode) {
  // The mode is remembered even in states where layer 1 is not told. Later calls use it to see
  // whether a stop request is due.
  v_rrm_SendNcReport = vp_Mode;
  if (NcStates()) rrm71_05CrePackNc12MeasReq();
}

}  // namespace

void rrm83_10StartNcMeas() {
  // If a reset resolves to SI13's order NC2, the first round stores NC2 with the default periods
  // and the second sends the request. If SI13 itself says reset, the second round finds no valid
  // measurement order and returns, so the loop ends.
  for (u8 round = 0; round < 2; ++round) {  // a reset is resolved once, then started
    const u8 order = s_rrm_NcParamStruct.NcOrder;
    if (order == RRM_NC1 || order == RRM_NC2) {
      SendNc12(1);
      return;
    }
    if (order != RRM_NC_RESET) {
      if (order != RRM_NC0 && order != 255) rrm_Report(RRM_ERR_NC_ORDER + order);
      if (v_rrm_SendNcReport == 1) SendNc12(0);
      return;
    }
    const T_cell_info* camped = p_rrm_CampedCellPtr;
    if (rrm80_02PbcchPresentInCell(camped)) {
      const bool pmoNc = v_rrm_PmoValidForNcMeas == 1;
      // A reset cancels the measurement order's parameters. PSI5 takes over if it was received
      // with NC parameters; if it is not broadcast or has none, the order falls to NC0. Clearing
      // the valid flag lets later PSI5 messages apply again.
      if (Psi5Broadcast() && Psi5Received() && s_rrm_Psi5Msg.NcMeasFlag && pmoNc) {
        v_rrm_PmoValidForNcMeas = 0;
        Psi5NcInForce();
      } else if (!Psi5Broadcast() || (Psi5Received() && !s_rrm_Psi5Msg.NcMeasFlag) || (pmoNc && !Psi5Received())) {
        NcInvalid(RRM_NC0);
        v_rrm_PmoValidForNcMeas = 0;
      } else {
        return;  // PSI5's parameters are (or will be) the ones in force
      }
    } else if (rrm80_05GprsSupportedIncell(camped) && v_rrm_NMO != 255) {
      // Without a measurement order to cancel, SI13's parameters are left as they are and nothing
      // is started.
      if (v_rrm_PmoValidForNcMeas != 1) return;
      v_rrm_PmoValidForNcMeas = 0;
      Si13NcInForce();
    } else {
      NcInvalid(RRM_NC0);
      v_rrm_PmoValidForNcMeas = 0;
    }
  }
}

void rr44_03StartNcMeas() {
  if (rrm80_01IsGmmState(RRM_GMM_READY) &&
      (rrm80_11IsNetworkCtrlOrder(RRM_NC1) || rrm80_11IsNetworkCtrlOrder(RRM_NC2))) {
    rrm83_10StartNcMeas();
  }
}

void rr44_04StopNcMeas() {
  // The measurement order is withdrawn first, then the broadcast parameters are restored: PSI5 in
  // a PBCCH cell, SI13 elsewhere. They stay stored although reporting stops, so rr44_03StartNcMeas
  // can resume from them once GMM is READY.
  v_rrm_PmoValidForNcMeas = 0;
  v_rrm_EntireNcReportSent = 255;
  s_rrm_PackCellChOrder.NcParamStFlag = 0;
  s_rrm_PackCellChOrder.s_NcParams.NcOrder = RRM_NC0;
  rrm83_21InitNcParamStructToInvalid(&s_rrm_PackCellChOrder.s_NcParams);
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  if (rrm80_02PbcchPresentInCell(camped)) {
    if (Psi5Broadcast() && Psi5Received() && s_rrm_Psi5Msg.NcMeasFlag) {
      Psi5NcInForce();
    } else {
      NcInvalid(RRM_NC0);
    }
  } else {
    Si13NcInForce();
    if (v_rrm_NetworkContolOrder == RRM_NC1 || v_rrm_NetworkContolOrder == RRM_NC2) s_rrm_PackMeasOrder.NcMeasFlag = 1;
  }
  // NC1 and NC2 apply in READY only: layer 1 stops reporting.
  if (v_rrm_SendNcReport == 1) SendNc12(0);
}

void rr44_01ProcessPSI4() { rrm71_04CrePackIntMeasReq(); }

void rr44_02ProcessPSI5() {
  if (!s_rrm_Psi5Msg.NcMeasFlag && !s_rrm_Psi5Msg.s_Ext.ExtMeasFlag) return;
  // A measurement order takes precedence over broadcast parameters, so PSI5 is applied only while
  // none is valid. Measuring itself waits for READY, but the parameters are stored before that.
  if (rr_ActiveState() != s_rrm_Psa && s_rrm_Psi5Msg.NcMeasFlag && v_rrm_PmoValidForNcMeas != 1) {
    Psi5NcInForce();
    if (rrm80_01IsGmmState(RRM_GMM_READY)) rrm83_10StartNcMeas();
  }
  if (s_rrm_Psi5Msg.s_Ext.ExtMeasFlag && v_rrm_PmoValidForExtMeas != 1) {
    v_rrm_ExtReportPending = 255;
    rrm83_09InitSyncResult();
    v_rrm_ExtMode = s_rrm_Psi5Msg.s_Ext.ExtMeasOrder;
    // The period runs only for extended mode 1 outside s_rrm_Ptr. In all other cases a timer left
    // from earlier parameters is stopped, while one already running under mode 1 is not restarted.
    if (v_rrm_ExtMode == 1 && rr_ActiveState() != s_rrm_Ptr) {
      if (!rrm51_11TimerRunning(T3178)) rrm51_09StartTimer(T3178);
    } else if (rrm51_11TimerRunning(T3178)) {
      rrm51_10StopTimer(T3178);
    }
  }
}
