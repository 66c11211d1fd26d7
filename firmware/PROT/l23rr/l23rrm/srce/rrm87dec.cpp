// CSN.1 packet message decoders (GSM 04.60 11.2 and 12, GSM 04.18 10.5.2.37b): one reader per
// message and one per structure shared between messages, called in message order. Every field
// is read against the message's bit limit: a field that would end beyond it reads as all ones
// and leaves the cursor. A presence, list or continuation bit beyond the limit ends the part
// (the part is absent, the list complete), so no loop outlives the message; elements beyond a
// record's capacity are read and dropped.
#include "l23rrm.h"
#include "rrm.h"
#include "rrmcsn1.h"

namespace {

// Turns the bits of one packet message into fields of s_rrm_PakDLinkMsg. A message decoder calls
// the structure readers in the order in which the fields are sent; they all advance the one cursor
// v_rrm_Offset, so swapping two reads shifts everything behind them. The octet pointer, cursor,
// limit and a cleared record must be in place beforehand, because absent parts are left unwritten
// and several lengths count up from zero. Where a list outgrows its array, the surplus elements
// are still read, mostly into a scratch record, to keep the cursor aligned.
u32 Get(u32 vp_Bits) {
  return rrm87_51GetBitsAndCheckOverflow(v_rrm_RefId, &v_rrm_Offset, vp_Bits, v_rrm_Csn1BitLimit);
}
// A field past the limit becomes 0xFF whatever its width. For fields narrower than 8 bits that
// lies outside the coded range, which lets callers recognise an overrun; for 8-bit fields it looks
// like a real value.
u8 Get8(u32 vp_Bits) { return static_cast<u8>(Get(vp_Bits)); }
u16 Get16(u32 vp_Bits) { return static_cast<u16>(Get(vp_Bits)); }
// A presence, list or continuation bit: 1 only when read as 1 within the limit.
bool More() { return Get(1) == 1; }
// A choice bit: past the limit it reads as 1, like any field.
u8 Choice() { return static_cast<u8>(Get(1) & 1); }
// Skips n bits as one field: nothing moves when they pass the limit.
void Skip(u32 vp_Bits) {
  // The first comparison protects the unsigned subtraction from wrapping.
  if (v_rrm_Offset <= v_rrm_Csn1BitLimit && v_rrm_Csn1BitLimit - v_rrm_Offset >= vp_Bits) v_rrm_Offset += vp_Bits;
}

// Surplus elements of one list are reported once per list.
void ReportDropped(bool* pp_Reported) {
  if (!*pp_Reported) rrm_Report(RRM_ERR_CSN_LIST);
  *pp_Reported = true;
}

// {0|1 Extension Length (6), skip (Extension Length + 1)}
void ReadExtension() {
  // A coded length of 4 skips 5 bits. If the length itself is past the limit it reads as 255, and
  // the resulting skip of 256 bits moves nothing.
  if (More()) Skip(static_cast<u32>(Get8(6)) + 1);
}

// Shared structure 1: GPRS cell options.
void ReadGprsCellOptions(t_GprsCellOptionsType* pp_O) {
  pp_O->NMO = Get8(2);
  pp_O->T3168 = Get8(3);
  pp_O->T3192 = Get8(3);
  pp_O->DrxTimerMax = Get8(3);
  pp_O->AccessBurstType = Get8(1);
  pp_O->ControlAckType = Get8(1);
  pp_O->BsCvMax = Get8(4);
  // The three PAN values mean something only with this flag at 1; otherwise they keep what the
  // record held.
  pp_O->PanTimerFlag = More() ? 1 : 0;
  if (pp_O->PanTimerFlag) {
    pp_O->PanDec = Get8(3);
    pp_O->PanInc = Get8(3);
    pp_O->PanMax = Get8(3);
  }
  // Skipping the extension keeps the fields behind the cell options aligned when a network sends
  // additions that are not read here.
  ReadExtension();
}

// Shared structure 2: GPRS mobile allocation.
void ReadGprsMobileAllocation(t_GprsMobileAllocationType* pp_Ma) {
  pp_Ma->Hsn = Get8(6);
  bool reported = false;
  if (More()) {
    u8 n = 0;
    do {
      const u8 rfl = Get8(4);
      if (n < RRM_CSN_MA_RFL) {
        pp_Ma->RflNumber[n++] = rfl;
      } else {
        ReportDropped(&reported);
      }
    } while (More());
    pp_Ma->RflNumberLen = n;
  }
  // A 0 bit selects the bitmap, a 1 bit the optional ARFCN index list. Both share the union
  // u_ArfcnIndex, and ArfcnIndexPresentFlag is set for the list alone, so it tells which member
  // may be read.
  if (Choice() == 0) {
    t_MaDescriptionType& d = pp_Ma->u_ArfcnIndex.s_MaDescription;
    u8 len = Get8(6);
    if (len > 63) len = 63;  // read past the limit: the bitmap is bounded by its field's width
    d.MaLength = len;
    // The coded length is one less than the number of bits. A length of 9 means 10 bits: one whole
    // octet in MaBitmap[0] and the 2 remaining bits at the low end of MaBitmap[1]. The largest
    // length, 63, fills exactly 8 octets.
    const u32 bits = static_cast<u32>(len) + 1;
    for (u32 i = 0; i < bits / 8; ++i) d.MaBitmap[i] = Get8(8);
    if (bits % 8 != 0) d.MaBitmap[bits / 8] = Get8(bits % 8);
  } else if (More()) {
    t_ArfcnIndexListType& l = pp_Ma->u_ArfcnIndex.s_ArfcnIndexListType;
    pp_Ma->ArfcnIndexPresentFlag = 1;
    u8 n = 0;
    do {
      const u8 index = Get8(6);
      if (n < RRM_CSN_ARFCN_INDEX) {
        l.ArfcnIndex[n++] = index;
      } else {
        ReportDropped(&reported);
      }
    } while (More());
    l.ArfcnIndexLen = n;
  }
}

// Shared structure 4: SI13/PBCCH location.
void ReadSi13PbcchLocation(t_Si13PbcchLocStructType* pp_L) {
  // A 0 bit announces the SI13 location, a 1 bit the PBCCH location with its PSI1 repeat period;
  // Si13LocPresence records which fields were written.
  if (Choice() == 0) {
    pp_L->Si13LocPresence = 1;
    pp_L->Si13Location = Get8(1);
  } else {
    pp_L->Si13LocPresence = 0;
    pp_L->PbcchLocation = Get8(2);
    pp_L->Psi1RepeatPeriod = Get8(4);
  }
}

// Shared structure 3: the Cell Selection struct.
void ReadCellSelection(t_CellSelMeasOrdType* pp_S) {
  // The masks in this reader cut the all-ones value of an overrun back to the width of the field,
  // so the record holds values in coded range: a 6-bit level past the limit is stored as 63, not
  // 255.
  pp_S->CellBarAccess_2 = Get8(1) & 1;
  pp_S->ExcAcc = Get8(1) & 1;
  pp_S->SameRaAsServingCell = Get8(1) & 1;
  pp_S->GprsRxFlag = More() ? 1 : 0;
  if (pp_S->GprsRxFlag) {
    pp_S->GprsRxLevAccMin = Get8(6) & 0x3F;
    pp_S->GprsMsTxPwrMaxCch = Get8(5) & 0x1F;
  }
  pp_S->GprsPenaltyFlag = More() ? 1 : 0;
  if (pp_S->GprsPenaltyFlag) {
    pp_S->GprsTempOffset = Get8(3) & 0x07;
    pp_S->GprsPenaltyTime = Get8(5) & 0x1F;
  }
  pp_S->GprsOffsetFlag = More() ? 1 : 0;
  if (pp_S->GprsOffsetFlag) pp_S->GprsReselOffset = Get8(5) & 0x1F;
  pp_S->HcsFlag = More() ? 1 : 0;
  if (pp_S->HcsFlag) {
    pp_S->GprsPrioClass = Get8(3) & 0x07;
    pp_S->GprsHcsThr = Get8(5) & 0x1F;
  }
  pp_S->Si13PbcchLocFlag = More() ? 1 : 0;
  if (pp_S->Si13PbcchLocFlag) ReadSi13PbcchLocation(&pp_S->s_Si13PbcchLoc);
}

// Shared structure 5: a {1 neighbour cell group} list into a record list of the given capacity;
// returns the number of entries written.
u8 ReadNeighbourList(t_NeiCellParamStructType* pp_List, u8 vp_Capacity) {
  // rrm87_34GetNeighbourCellStruct increments the index before it writes, hence the start at -1.
  // The flag tells it that a new list begins.
  v_rrm_Csn1NeiCellIndex = -1;
  v_rrm_FirstStartFreqFlag = 1;
  while (More()) rrm87_34GetNeighbourCellStruct(pp_List, vp_Capacity);
  // The index advances only while there is room, so the result never exceeds the capacity. After
  // three stored cells the index is 2 and the length 3.
  return static_cast<u8>(v_rrm_Csn1NeiCellIndex + 1);
}

// Shared structure 6 (PSI5 form): NC measurement parameters without the frequency list.
void ReadNcPeriods(u8* pp_DrxFlag, t_NcParamsStructType* pp_P) {
  *pp_DrxFlag = More() ? 1 : 0;
  // Without the flag the periods are not in the message and the record's values stay as they were.
  if (*pp_DrxFlag) {
    pp_P->NcNonDrxPeriod = Get8(3);
    pp_P->NcRepPerI = Get8(3);
    pp_P->NcRepPerT = Get8(3);
  }
}

// Shared structure 7: NC frequency list.
void ReadNcFrequencyList(t_NcFreqListType* pp_L) {
  bool reported = false;
  if (More()) {
    // The count is coded one lower than meant: 0 removes one frequency, 31 removes 32.
    const u32 removed = static_cast<u32>(Get8(5)) + 1;
    u8 n = 0;
    for (u32 i = 0; i < removed; ++i) {
      const u8 index = Get8(6);
      if (n < RRM_CSN_REMOVED_FREQ) {
        pp_L->RemFreqIndex[n++] = index;
      } else {
        ReportDropped(&reported);
      }
    }
    pp_L->NrOfRemFreq = n;
  }
  t_AddFreqListType scratch;
  while (More()) {
    // One added-frequency group: the start frequency, then NR_OF_FREQUENCIES differences.
    u16 freq = Get16(10);
    u32 entries = 0;
    u32 diff_bits = 0;
    // Round 0 handles the start frequency, and its entry also carries the count and width for the
    // rest of the group. With start 20, count 2 and 4-bit differences 5 and 7, the group yields
    // 20, 25 and 32, as a difference is added to the previous frequency and not to the start.
    for (u32 k = 0;; ++k) {
      if (k > 0) freq = static_cast<u16>(freq + Get16(diff_bits));
      t_AddFreqListType* e = &scratch;
      // The index is global and runs on over all groups of the list. The cell change order and
      // measurement order decoders set it to 0 before they get here.
      if (v_rrm_Csn1AddFreqIndex < RRM_CSN_ADDED_FREQ) {
        e = &pp_L->s_AddFreqList[v_rrm_Csn1AddFreqIndex++];
      } else {
        ReportDropped(&reported);
      }
      *e = t_AddFreqListType{};
      e->Freq = freq;
      e->Bsic = Get8(6);
      // The optional cell selection part stands between BSIC and count, so it must be consumed
      // before the count can be read.
      e->CellSelFlag = More() ? 1 : 0;
      if (e->CellSelFlag) ReadCellSelection(&e->s_CellSelMeasOrd);
      if (k == 0) {
        entries = Get8(5);
        // The width is coded one lower, giving 1 to 8 bits; the mask holds it in that range when
        // the field is past the limit.
        diff_bits = static_cast<u32>(Get8(3) & 0x07) + 1;
        // Without this, an overrun would run 255 further rounds and fill the list with entries
        // that were never sent.
        if (entries == 0xFF) entries = 0;  // the count itself was past the limit
      }
      // A count of 0 ends the group after its start frequency.
      if (k >= entries) break;
    }
  }
  pp_L->AddFreqListLen = v_rrm_Csn1AddFreqIndex;
}

// Shared structures 6 and 7: NC measurement parameters (PCCO, PMO).
void ReadNcMeasParams(t_NcMeasParamsStructType* pp_P) {
  pp_P->NetworkCtlOrd = Get8(2);
  ReadNcPeriods(&pp_P->DrxFlag, &pp_P->s_NcParamsStruct);
  pp_P->NcFreqListFlag = More() ? 1 : 0;
  if (pp_P->NcFreqListFlag) ReadNcFrequencyList(&pp_P->s_NcFreqList);
}

// Shared structure 8: EXT measurement parameters (PSI5, PMO).
void ReadExtMeasParams(t_ExtMeasParamsStructType* pp_P) {
  pp_P->ExtMeasOrder = Get8(2);
  // The parameters are in the message for order 1 alone. Any other value, including the 0xFF of an
  // overrun, leaves the rest of the record untouched.
  if (pp_P->ExtMeasOrder != 1) return;
  t_Em1StructType& em = pp_P->s_Em1Info;
  em.ExtRepTypeFlag = More() ? 1 : 0;
  if (em.ExtRepTypeFlag) {
    em.ExtRepType = Get8(2);
    // The report type decides which union member follows: type 1 brings the permitted NCCs, type 2
    // an optional interference frequency, and other types add no bits.
    if (em.ExtRepType == 1) {
      em.u_NccIntFreq.NccPermitted = Get8(8);
    } else if (em.ExtRepType == 2) {
      em.u_NccIntFreq.s_IntFreq.IntFreqFlag = More() ? 1 : 0;
      if (em.u_NccIntFreq.s_IntFreq.IntFreqFlag) em.u_NccIntFreq.s_IntFreq.IntFreq = Get8(5);
    }
  }
  em.ExtRepPeriodFlag = More() ? 1 : 0;
  if (em.ExtRepPeriodFlag) em.ExtRepPeriod = Get8(3);
  bool reported = false;
  u8 lists = 0;
  t_ExtFreqListType scratch;
  // The first frequency list has no presence bit of its own, so the body runs at least once and
  // the continuation bit is tested after it.
  do {
    t_ExtFreqListType* l = &scratch;
    if (lists < RRM_CSN_EXT_LISTS) {
      l = &em.s_ExtFreqList[lists++];
    } else {
      ReportDropped(&reported);
    }
    *l = t_ExtFreqListType{};
    l->StartFreq = Get16(10);
    const u32 count = Get8(5);
    // The record keeps the raw coded width, while the reads use one more: a stored 2 stands for
    // 3-bit differences.
    l->FreqDiffLen = Get8(3);
    const u32 diff_bits = static_cast<u32>(l->FreqDiffLen & 0x07) + 1;
    u8 n = 0;
    for (u32 i = 0; i < count; ++i) {
      const u8 diff = Get8(diff_bits);
      if (n < RRM_CSN_FREQ_DIFF) {
        // The differences are stored as read, without the running sum that the NC list forms; a
        // user of the record has to add them up from StartFreq.
        l->FreqDiff[n++] = diff;
      } else {
        ReportDropped(&reported);
      }
    }
    l->NrOfFreq = n;
  } while (More());
  em.ExtFreqListLen = lists;
}

// Shared structure 9: global TFI or TLLI; returns TfiFlag.
u8 ReadAddress(t_GlobalTfiType* pp_Tfi, u32* pp_Tlli) {
  // Two bits select the address: 00 uplink TFI, 01 downlink TFI, 10 a 32-bit TLLI, 11 none. Past
  // the limit both bits read as 1, which gives no address. The caller must look at the returned
  // kind before using either output.
  if (Choice() == 0) {
    if (Choice() == 0) {
      pp_Tfi->UpLinkFlag = 1;
      pp_Tfi->UpLinkTfi = Get8(5);
    } else {
      pp_Tfi->UpLinkFlag = 0;
      pp_Tfi->DownLinkTfi = Get8(5);
    }
    return RRM_CSN_GLOBAL_TFI;
  }
  if (Choice() == 0) {
    *pp_Tlli = Get(32);
    return RRM_CSN_TLLI;
  }
  return RRM_CSN_NO_ADDRESS;
}

// Neighbour cell parameters 2 (PSI3bis).
void ReadNeighbourParams2(t_NeiCellParams2Type* pp_N) {
  pp_N->GenerationBit = Get8(2);
  // Any other generation value ends the structure here, with no cells and no parameter sets
  // stored.
  if (pp_N->GenerationBit != 0) return;
  bool reported = false;
  t_MandatoryCellParams scratch;
  u8 n = 0, first_of_group = 0;
  u8 max_pointer = 0;
  bool pointer_read = false;
  while (More()) {
    // The outer loop takes groups of cells that share one parameter set, the inner loop the start
    // frequencies within a group.
    while (More()) {
      u16 arfcn = Get16(10);
      u32 remaining = 0, diff_bits = 0;
      for (u32 k = 0;; ++k) {
        if (k > 0) arfcn = static_cast<u16>(arfcn + Get16(diff_bits));
        t_MandatoryCellParams* e = &scratch;
        if (n < RRM_CSN_NCP2_CELLS) {
          e = &pp_N->s_params[n++];
        } else {
          ReportDropped(&reported);
        }
        *e = t_MandatoryCellParams{};
        e->Arfcn = arfcn;
        e->SameRaAsServingCell = Get8(1);
        e->CellBarAccess_2 = Get8(1);
        e->Bcc = Get8(3);
        if (k == 0) {
          remaining = Get8(4);
          if (remaining == 0xFF) remaining = 0;  // the count itself was past the limit
          // With a count of 0 no difference width is sent, so the loop must be left before those 3
          // bits are read.
          if (remaining == 0) break;
          diff_bits = static_cast<u32>(Get8(3) & 0x07) + 1;
        }
        if (k >= remaining) break;
      }
      // No continuation bit follows a start frequency without differences; testing one here would
      // take a bit of the pointer field.
      if (remaining == 0) break;  // the inner repetition ends at once
    }
    // The pointer comes after the cells it applies to. They are therefore filled in afterwards: if
    // the first group stored 3 cells with pointer 0 and the second 2 cells with pointer 1, entries
    // 0 to 2 get 0 and entries 3 and 4 get 1. The mask keeps the pointer within 0 to 3.
    const u8 pointer = Get8(2) & 0x03;
    pointer_read = true;
    if (pointer > max_pointer) max_pointer = pointer;
    for (u8 i = first_of_group; i < n; ++i) pp_N->s_params[i].CellParamPointer = pointer;
    first_of_group = n;
  }
  pp_N->NumFreq = n;
  // The number of sets isn't sent but follows from the highest pointer: pointers 0 and 2 mean that
  // three sets are read, even though set 1 is not referred to. Without any group one set is still
  // read. The record must have room for four.
  const u8 sets = pointer_read ? static_cast<u8>(max_pointer + 1) : 1;
  for (u8 i = 0; i < sets; ++i) {
    t_NeiParamSetType& p = pp_N->s_NeiParamSet[i];
    p.NccFlag = More() ? 1 : 0;
    if (p.NccFlag) p.Ncc = Get8(3);
    p.ExcAcc = Get8(1);
    p.GprsRxFlag = More() ? 1 : 0;
    if (p.GprsRxFlag) p.GprsRxLevAccMin = Get8(6);
    p.GprsTxFlag = More() ? 1 : 0;
    if (p.GprsTxFlag) p.GprsMsTxPwrMaxCch = Get8(5);
    p.PriorityFlag = More() ? 1 : 0;
    if (p.PriorityFlag) p.PriorityClass = Get8(3);
    p.HcsFlag = More() ? 1 : 0;
    if (p.HcsFlag) p.HcsThr = Get8(5);
    p.Si13PbcchLocFlag = More() ? 1 : 0;
    if (p.Si13PbcchLocFlag) ReadSi13PbcchLocation(&p.s_Si13PbcchLoc);
    // These three fields have no flag and are present in every set.
    p.GprsTempOffset = Get8(3);
    p.GprsPenaltyTime = Get8(5);
    p.GprsReselOffset = Get8(5);
  }
}

// PCCCH description (PSI2).
void ReadPccchDescription(t_PccchDescriptionListType* pp_D) {
  pp_D->Tsc = Get8(3);
  bool reported = false;
  u8 n = 0;
  // A 0 bit selects plain carriers, a 1 bit hopping ones. The two lists share a union, so
  // NonHoppingCarriersFlag has to be checked before reading it.
  if (Choice() == 0) {
    pp_D->NonHoppingCarriersFlag = 1;
    while (More()) {
      const u16 arfcn = Get16(10);
      const u8 ts = Get8(8);
      if (n < RRM_CSN_NONHOP_CARRIERS) {
        pp_D->u_PccchCarrierList.s_NonHoppingCarriersStruct[n].Arfcn = arfcn;
        pp_D->u_PccchCarrierList.s_NonHoppingCarriersStruct[n++].TimeSlotAllocation = ts;
      } else {
        ReportDropped(&reported);
      }
    }
  } else {
    pp_D->NonHoppingCarriersFlag = 0;
    t_HoppingCarriersType& h = pp_D->u_PccchCarrierList.s_HoppingCarriersStruct;
    h.MA_Number = Get8(4);
    while (More()) {
      const u8 maio = Get8(6);
      const u8 ts = Get8(8);
      if (n < RRM_CSN_HOP_CARRIERS) {
        // MAIO and timeslot octet lie side by side in one flat array: carrier 2 occupies elements
        // 4 and 5. The array needs twice RRM_CSN_HOP_CARRIERS elements.
        h.s_HoppingCarrierList[2 * n] = maio;
        h.s_HoppingCarrierList[2 * n + 1] = ts;
        ++n;
      } else {
        ReportDropped(&reported);
      }
    }
  }
  // Counts carriers in both forms, not array elements.
  pp_D->HCarrierLen = n;
}

}  // namespace

// Reads one neighbour group: a start frequency with its cell data, then further cells given by
// differences. It may be called repeatedly for one list, since the write index lives in
// v_rrm_Csn1NeiCellIndex. The caller has to set that to -1 and v_rrm_FirstStartFreqFlag to 1
// before the first group, as ReadNeighbourList does.
void rrm87_34GetNeighbourCellStruct(t_NeiCellParamStructType* pp_List, u8 vp_Capacity) {
  // Static, so that surplus cells are reported once for the whole list although each group is a
  // separate call; the first-group flag clears it.
  static bool s_Reported;
  if (v_rrm_FirstStartFreqFlag) s_Reported = false;
  v_rrm_FirstStartFreqFlag = 0;
  t_NeiCellParamStructType scratch;
  u16 freq = Get16(10);
  // Applied to the start frequency alone; the later ones are sums that begin from the adjusted
  // value.
  rrm51_33SetPCS1900Bit(&freq);
  u32 remaining = 0, diff_bits = 0;
  for (u32 k = 0;; ++k) {
    if (k > 0) freq = static_cast<u16>(freq + Get16(diff_bits));
    t_NeiCellParamStructType* e = &scratch;
    if (v_rrm_Csn1NeiCellIndex + 1 < vp_Capacity) {
      e = &pp_List[++v_rrm_Csn1NeiCellIndex];
    } else {
      ReportDropped(&s_Reported);
    }
    *e = t_NeiCellParamStructType{};
    e->Frequency = freq;
    e->Bsic = Get8(6);
    ReadCellSelection(&e->s_CellSelectParams);
    if (k == 0) {
      remaining = Get8(4);
      // A count above 5 is reported but still read in full, so the cursor stays aligned with the
      // message.
      if (remaining > 5 && remaining != 0xFF) rrm_Report(RRM_ERR_CSN_LIST);
      // The width is read here even for a count of 0, unlike in ReadNeighbourParams2.
      diff_bits = static_cast<u32>(Get8(3) & 0x07) + 1;
      if (remaining == 0xFF) remaining = 0;  // the count itself was past the limit
    }
    if (k >= remaining) break;
  }
}

void rrm87_15GetPrachControlParameters(u8 vp_Mode) {
  t_Psi1MsgType& m = s_rrm_PakDLinkMsg.s_Psi1Msg;
  // Mode 1 is the message of its own, which starts with a page mode. In mode 0 the part is
  // embedded in PSI1, whose decoder has already read that field. Both modes fill the PSI1 record.
  if (vp_Mode == 1) m.PageMode = Get8(2);
  t_PrachControlParamsType& p = m.s_PrachControlParams;
  p.AccControlClass = Get16(16);
  for (u8& r : p.MaxRetrans) r = Get8(2);
  p.S = Get8(4);
  p.TxInt = Get8(4);
  p.PersistenceLevelFlag = More() ? 1 : 0;
  if (p.PersistenceLevelFlag) {
    // One 4-bit level for each element of the array, so the array's size decides how many bits are
    // consumed.
    for (u8& l : p.PersistenceLevel) l = Get8(4);
  }
}

void rrm87_02ManCsn1DecodePsi1() {
  t_Psi1MsgType& m = s_rrm_PakDLinkMsg.s_Psi1Msg;
  m.PageMode = Get8(2);
  m.PbcchChangeMark = Get8(3);
  m.PsiChangeField = Get8(4);
  m.Psi1RepeatPeriod = Get8(4);
  m.PsiCountLr = Get8(6);
  m.PsiCountHrFlag = More() ? 1 : 0;
  if (m.PsiCountHrFlag) m.PsiCountHr = Get8(4);
  m.MeasurementOrder = Get8(1);
  ReadGprsCellOptions(&m.s_GprsCellOptions);
  // Mode 0, since PageMode was taken at the start of this message.
  rrm87_15GetPrachControlParameters(0);
  m.s_PccchOrgParams.BsPccRel = Get8(1);
  m.s_PccchOrgParams.BsPbCchBlks = Get8(2);
  m.s_PccchOrgParams.BsPagBlksRes = Get8(4);
  m.s_PccchOrgParams.BsPrachBlks = Get8(4);
  t_GlobalPowerControlParamsType& g = m.s_GlobalPowerControlParams;
  g.Alpha = Get8(4);
  g.TAvgW = Get8(5);
  g.TAvgT = Get8(5);
  g.Pb = Get8(4);
  g.PcMeasChan = Get8(1);
  g.IntMeasChanListAvail = Get8(1);
  g.NAvgI = Get8(4);
  m.PsiStatusInd = Get8(1);
  if (More()) {
    Skip(2);  // MSCR, SGSNR
    const u32 band = Get(1);
    // An overrun returns a value above 1 and leaves the indicator alone. It is a global outside
    // the message record, so it also survives later decodes that don't carry it.
    if (band <= 1) v_rrm_BandIndicator = static_cast<u8>(band);
  }
}

void rrm87_03ManCsn1DecodePsi2() {
  t_Psi2MsgType& m = s_rrm_PakDLinkMsg.s_Psi2Msg;
  bool reported = false;
  m.PageMode = Get8(2);
  m.Psi2ChangeMark = Get8(2);
  m.Psi2Index = Get8(3);
  m.Psi2Count = Get8(3);
  m.CellIdentificationFlag = More() ? 1 : 0;
  if (m.CellIdentificationFlag) {
    for (u8& o : m.s_CellIdentity.LocAreaIdentity) o = Get8(8);
    m.s_CellIdentity.Rac = Get8(8);
    m.s_CellIdentity.CellIdentity = Get16(16);
  }
  m.NonGprsCellOptionsFlag = More() ? 1 : 0;
  if (m.NonGprsCellOptionsFlag) {
    t_NonGprsCellOptionsType& o = m.s_NonGprsCellOptions;
    o.Att = Get8(1);
    o.T3212Flag = More() ? 1 : 0;
    if (o.T3212Flag) o.T3212 = Get8(8);
    o.Neci = Get8(1);
    o.Pwrc = Get8(1);
    o.Dtx = Get8(2);
    o.RadioLinkTimeout = Get8(4);
    o.BsAgBlksRes = Get8(3);
    o.CcchConf = Get8(3);
    o.BsPaMfrms = Get8(3);
    o.MaxRetrans = Get8(2);
    o.TxInteger = Get8(4);
    o.Ec = Get8(1);
    o.MsTxPwrMaxCcch = Get8(5);
    ReadExtension();
  }
  t_ReferenceFrequencyListType rfl_scratch;
  while (More()) {
    t_ReferenceFrequencyListType* r = &rfl_scratch;
    if (m.RefFreqLen < RRM_CSN_PSI2_RFL) {
      r = &m.s_ReferenceFrequencyList[m.RefFreqLen++];
    } else {
      ReportDropped(&reported);
    }
    *r = t_ReferenceFrequencyListType{};
    r->RflNumber = Get8(4);
    // The length is coded three lower: 0 means 3 octets, 15 means 18.
    const u32 octets = static_cast<u32>(Get8(4)) + 3;
    u8 n = 0;
    for (u32 i = 0; i < octets; ++i) {
      const u8 o = Get8(8);
      // Contents beyond the array are consumed and dropped without a report, unlike surplus list
      // elements.
      if (n < RRM_CSN_RFL_CONTENTS) r->RflContents[n++] = o;
    }
    r->RflContLen = n;
  }
  while (More()) {
    const u8 rfl = Get8(4);
    // The lengths in this record serve as write index and rely on the record having been cleared
    // before the decode.
    if (m.CellAllocLen < RRM_CSN_PSI2_CA) {
      m.CellAllocListRflNumber[m.CellAllocLen++] = rfl;
    } else {
      ReportDropped(&reported);
    }
  }
  // This index is a global and not part of the cleared record, so it needs its own reset before
  // the list.
  v_rrm_MAIndex = 0;
  t_GprsMobileAllocationListType ma_scratch;
  while (More()) {
    t_GprsMobileAllocationListType* a = &ma_scratch;
    if (v_rrm_MAIndex < RRM_CSN_PSI2_MA) {
      a = &m.s_GprsMobileAllocationList[v_rrm_MAIndex++];
    } else {
      ReportDropped(&reported);
    }
    *a = t_GprsMobileAllocationListType{};
    a->MaNumber = Get8(4);
    ReadGprsMobileAllocation(&a->s_GprsMobileAllocation);
  }
  m.GprsMALen = v_rrm_MAIndex;
  t_PccchDescriptionListType pccch_scratch;
  while (More()) {
    t_PccchDescriptionListType* d = &pccch_scratch;
    if (m.PccchDescLen < RRM_CSN_PSI2_PCCCH) {
      d = &m.s_PccchDescriptionList[m.PccchDescLen++];
    } else {
      ReportDropped(&reported);
    }
    *d = t_PccchDescriptionListType{};
    // The element was emptied just before, because the optional parts are not written when absent
    // and the scratch record is reused for each surplus element.
    ReadPccchDescription(d);
  }
}

void rrm87_04ManCsn1DecodePsi3() {
  t_Psi3MsgType& m = s_rrm_PakDLinkMsg.s_Psi3Msg;
  m.PageMode = Get8(2);
  m.Psi3ChangeMark = Get8(2);
  m.Psi3bisCount = Get8(4);
  t_ServingCellParamsType& s = m.s_ServingCellParams;
  s.CellBarAccess_2 = Get8(1);
  s.ExcAcc = Get8(1);
  s.GprsRxlevAccMin = Get8(6);
  s.GprsMsTxpwrMaxCch = Get8(5);
  s.HcsStructFlag = More() ? 1 : 0;
  if (s.HcsStructFlag) {
    s.GprsPrioClass = Get8(3);
    s.GprsHcsThr = Get8(5);
  }
  s.MultiBand = Get8(2);
  t_GenCellSelStructType& g = m.s_GenCellSel;
  g.GprsCellReselHyst = Get8(3);
  g.C31Hyst = Get8(1);
  g.C32Qual = Get8(1);
  g.RandomAccRetry = Get8(1);
  g.TReselFlag = More() ? 1 : 0;
  if (g.TReselFlag) g.TResel = Get8(3);
  g.RaReselHystFlag = More() ? 1 : 0;
  if (g.RaReselHystFlag) g.RaReselHyst = Get8(3);
  // The neighbour list is the last part read; it closes with a 0 bit or at the limit.
  m.NeiCellParamsLen = ReadNeighbourList(m.s_NeiCellParams, RRM_CSN_PSI3_NEIGHBOURS);
}

void rrm87_05ManCsn1DecodePsi3bis() {
  t_Psi3BisMsgType& m = s_rrm_PakDLinkMsg.s_Psi3bisMsg;
  m.PageMode = Get8(2);
  m.Psi3ChangeMark = Get8(2);
  m.Psi3BisIndex = Get8(4);
  m.Psi3BisCount = Get8(4);
  m.NeiCellLen = ReadNeighbourList(m.s_NeiCellParams, RRM_CSN_PSI3BIS_NEIGHBOURS);
  bool reported = false;
  t_NeiCellParams2Type scratch;
  // A second list in the other neighbour format follows; it has its own length and capacity, so
  // the two lists fill independently.
  while (More()) {
    t_NeiCellParams2Type* n = &scratch;
    if (m.NeiCell2Len < RRM_CSN_NCP2) {
      n = &m.s_NeiCellParams2[m.NeiCell2Len++];
    } else {
      ReportDropped(&reported);
    }
    *n = t_NeiCellParams2Type{};
    ReadNeighbourParams2(n);
  }
}

void rrm87_06ManCsn1DecodePsi4() {
  t_Psi4MsgType& m = s_rrm_PakDLinkMsg.s_Psi4Msg;
  m.PageMode = Get8(2);
  m.Psi4ChangeMark = Get8(2);
  m.Psi4Index = Get8(3);
  m.Psi4Count = Get8(3);
  bool reported = false;
  t_ChannelListType scratch;
  // At least one channel is always read, as no presence bit stands before the first.
  do {
    t_ChannelListType* c = &scratch;
    if (m.ChannelListLen < RRM_CSN_PSI4_CHANNELS) {
      c = &m.s_Psi4ChannelList[m.ChannelListLen++];
    } else {
      ReportDropped(&reported);
    }
    *c = t_ChannelListType{};
    // A 0 bit brings a fixed ARFCN, a 1 bit a mobile allocation number with MAIO. ArfcnMaioFlag
    // records which union member was written, and the timeslot octet follows in both cases.
    if (Choice() == 0) {
      c->ArfcnMaioFlag = RRM_CSN_ARFCN;
      c->u_ArfcnMaioDesc.Arfcn = Get16(10);
    } else {
      c->ArfcnMaioFlag = RRM_CSN_MAIO;
      c->u_ArfcnMaioDesc.s_MaioDesc.MaNumber = Get8(4);
      c->u_ArfcnMaioDesc.s_MaioDesc.Maio = Get8(6);
    }
    c->TimeSlotAllocation = Get8(8);
  } while (More());
}

void rrm87_07ManCsn1DecodePsi5() {
  t_Psi5MsgType& m = s_rrm_PakDLinkMsg.s_Psi5Msg;
  m.PageMode = Get8(2);
  m.Psi5ChangeMark = Get8(2);
  m.Psi5Index = Get8(3);
  m.Psi5Count = Get8(3);
  m.NcMeasFlag = More() ? 1 : 0;
  if (m.NcMeasFlag) {
    m.s_NcMeasParams.NetworkCtlOrder = Get8(2);
    ReadNcPeriods(&m.s_NcMeasParams.DrxFlag, &m.s_NcMeasParams.s_NcParamsStruct);
  }
  m.ExtMeasFlag = More() ? 1 : 0;
  // The NC and EXT parts have separate flags, so either can be present without the other.
  if (m.ExtMeasFlag) ReadExtMeasParams(&m.s_ExtMeasParams);
}

void rrm87_08ManCsn1DecodePsi13() {
  t_Psi13MsgType& m = s_rrm_PakDLinkMsg.s_Psi13Msg;
  m.Si13RestOctetsFlag = Get8(2);  // PAGE_MODE in PSI13
  // Mode 1 leaves out the opening presence bit, which PSI13 doesn't have, and selects its own
  // coding of the carrier choice.
  rrm87_09ManCsn1DecodeSi13(&m, 1);
}

void rrm87_09ManCsn1DecodeSi13(t_SI13RestOctetMsgType* pp_Msg, u8 vp_Mode) {
  t_SI13RestOctetMsgType& m = *pp_Msg;
  if (vp_Mode == 0) {
    // The L/H bit opening the rest octets falls where the padding has H: a plain bit.
    m.Si13RestOctetsFlag = More() ? 1 : 0;
    // With a 0 bit the rest octets hold nothing to decode and the remaining fields stay cleared.
    if (!m.Si13RestOctetsFlag) return;
  }
  m.BcchChangeMark = Get8(3);
  m.SiChangeField = Get8(4);
  m.Si13ChangeFlag = More() ? 1 : 0;
  if (m.Si13ChangeFlag) {
    m.s_ChgMarkGprsMAStructType.Si13ChangeMark = Get8(2);
    ReadGprsMobileAllocation(&m.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation);
  }
  m.PbcchPresentFlag = Choice();
  if (m.PbcchPresentFlag == 0) {
    t_PbcchNotPresentType& n = m.u_PbcchPresence.s_PbcchNotPresent;
    n.Rac = Get8(8);
    n.SpgcCcchSup = Get8(1);
    n.PriorityAccessThr = Get8(3);
    n.NetworkControlOrder = Get8(2);
    ReadGprsCellOptions(&n.s_GprsCellOptions);
    t_GprsPowerControlParamsType& p = n.s_GprsPowerControlParams;
    p.Alpha = Get8(4);
    p.TAvgW = Get8(5);
    p.TAvgT = Get8(5);
    p.PcMeasChan = Get8(1);
    p.NAvgI = Get8(4);
    // The two forms exclude each other: without a PBCCH the message ends with the power control
    // parameters, and the description below is not read.
    return;
  }
  t_PbcchPresentType& p = m.u_PbcchPresence.s_PbcchPresent;
  p.PsiRepeatPeriod = Get8(4);
  t_PbcchDescriptionType& d = p.s_PbcchDescription;
  d.Pb = Get8(4);
  d.Tsc = Get8(3);
  d.Tn = Get8(3);
  bool maio = false, arfcn = false;
  if (vp_Mode == 0) {
    // SI13: 1 MAIO, 01 ARFCN, 00 the BCCH carrier.
    maio = Choice() == 1;
    // The short circuit matters: the second bit is consumed only when the first was 0, because a
    // MAIO choice has no second bit.
    arfcn = !maio && Choice() == 1;
  } else if (Choice() == 1) {
    // PSI13: 0 the BCCH carrier, 10 ARFCN, 11 MAIO.
    maio = Choice() == 1;
    arfcn = !maio;
  }
  // If neither was chosen, the PBCCH is on the BCCH carrier; no further bits follow and ArfcnFlag
  // keeps its cleared value.
  if (maio) {
    d.ArfcnFlag = RRM_CSN_MAIO;
    d.u_ArfcnVal.Maio = Get8(6);
  } else if (arfcn) {
    d.ArfcnFlag = RRM_CSN_ARFCN;
    d.u_ArfcnVal.Arfcn = Get16(10);
  }
}

void rrm87_10ManCsn1DecodeCellChgOrd() {
  t_PakCellChgOrdType& m = s_rrm_PakDLinkMsg.s_PakCellChgOrd;
  // ReadNcFrequencyList counts on from this global, so a value left by an earlier order would make
  // the new entries start in the middle of the list.
  v_rrm_Csn1AddFreqIndex = 0;
  m.PageMode = Get8(2);
  m.TfiFlag = ReadAddress(&m.u_TfiTlli.s_GlobalTfi, &m.u_TfiTlli.Tlli);
  // The escape leaves the target cell and measurement fields cleared, although the function itself
  // gives no sign of it.
  if (Choice() == 1) return;  // message escape
  m.s_CellChgParams.ImmediateRel = Get8(1);
  m.s_CellChgParams.Arfcn = Get16(10);
  m.s_CellChgParams.Bsic = Get8(6);
  ReadNcMeasParams(&m.s_NcMeasParamsStruct);
}

void rrm87_11ManCsn1DecodePakMeasOrd() {
  t_PakMeasOrdType& m = s_rrm_PakDLinkMsg.s_PakMeasOrd;
  // Reset even if no NC part follows; the added frequencies are counted from here.
  v_rrm_Csn1AddFreqIndex = 0;
  m.PageMode = Get8(2);
  m.TfiFlag = ReadAddress(&m.s_GlobalTfi, &m.Tlli);
  // Index and count are merely stored; joining the parts of a multi-part order is not done in this
  // decoder.
  m.PmoIndex = Get8(3);
  m.PmoCount = Get8(3);
  m.NcMeasFlag = More() ? 1 : 0;
  if (m.NcMeasFlag) ReadNcMeasParams(&m.s_NcMeasParams);
  m.ExtMeasFlag = More() ? 1 : 0;
  if (m.ExtMeasFlag) ReadExtMeasParams(&m.s_ExtMeasParamsStruct);
}
