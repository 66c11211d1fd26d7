// Decoders of the packet system information (GSM 04.60 PSI1, PSI2, PSI3, PSI13), the SI13 rest
// octets, the GPRS mobile allocation and the packet assignments of the CCCH (IMMEDIATE ASSIGNMENT)
// and of the dedicated channel (PDCH ASSIGNMENT COMMAND) of GSM 04.08.
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l23lint.h"
#include "maccodec.h"
#include "maccodec_int.h"

namespace {

u8 bit(t_mac_CsnReader* r) { return mac08_50Bit(r); }
u8 get8(t_mac_CsnReader* r, u32 n) { return mac08_51Get8(r, n); }
u8 done(const t_mac_CsnReader* r, u8 vp_Result) { return mac08_52Done(r, vp_Result); }
// Presets a record to all ones before parsing. The decoders below rely on this pattern reading
// back as MAC_ABSENT8 and MAC_ABSENT16, so a field the message does not carry is recognisably
// absent and a list entry not yet used can be found by its number.
void fill(void* p, std::size_t n) { std::memset(p, 0xFF, n); }

// The SI13 / PSI13 body after the change fields: { 0 | 1 SI13_CHANGE_MARK, GPRS MA } { 0 cell
// parameters | 1 PBCCH }. False when the PBCCH is present (nothing more is read).
template <typename T>
bool si13_body(t_mac_CsnReader* r, T* out) {
  // The allocation is copied out as raw bits, and the MAC_MA_SI13 number doubles as the mark that
  // one was present: mac08_09 tests it before decoding the contents.
  if (bit(r) != 0) {
    out->v_ChangeMark = get8(r, 2);
    out->s_GprsMa.v_MaNumber = MAC_MA_SI13;
    mac08_24GetGprsMAIe(r, out->s_GprsMa.a_GprsMobileAllocation, sizeof out->s_GprsMa.a_GprsMobileAllocation);
  }
  // With a PBCCH the cell parameters are not in this message, so the timers, the RLC parameters
  // and the power control fields keep the absent pattern set by fill. Both callers ignore the
  // returned flag and rely on that pattern.
  if (bit(r) != 0) return false;
  // The skipped widths are 8 + 1 + 3 + 2 = 14 bits.
  mac08_42Skip(r, 14);  // RAC, SPGC_CCCH_SUP, PRIORITY_ACCESS_THR, NETWORK_CONTROL_ORDER
  mac08_29DecodeGprsCellOptionsIe(r, &out->v_T3168Value, &out->v_T3192Value, &out->v_AccBurstType, &out->v_CtrlAckType,
                                  &out->s_RlcUpParam);
  mac08_26GetGprsPowerCtrlParamStruct(r, &out->s_GlobalPowCtrlParam);
  return true;
}

// A mobile allocation (length and contents) over a cell allocation, decoded into an allocation.
u8 ma_over_cell(const u8* pp_Ma, u8 vp_Len, const u16* pp_CellAlloc, t_mac_MobileAllocation* sp_Ma) {
  return mac08_32DecodeMaFromMaBitmapAndCellAlloc(pp_Ma, vp_Len, pp_CellAlloc, sp_Ma);
}

const u16* cell_allocation(const t_mac_CodecEnv* env) {
  // Stands in for a cell allocation when no cell is known. Its first entry is the end mark, so a
  // reader that stops at MAC_ABSENT16 sees an empty list; the later entries are zero and must not
  // be read as frequencies. Being static, it outlives the call, as the returned pointer requires.
  static const u16 none[MAC_NB_FREQ] = {MAC_ABSENT16};
  return env->p_Cell != nullptr ? env->p_Cell->a_CellAllocation : none;
}

}  // namespace

// ---- Shared helpers ------------------------------------------------------------------------------------------

u16 mac08_43MarkArfcn(u16 vp_Arfcn, const t_mac_CodecEnv* sp_Env) {
  const u16 a = static_cast<u16>(vp_Arfcn & 0x3FF);
  // ARFCNs 512 to 810 are used by both DCS 1800 and PCS 1900, so the number alone does not tell
  // the band. On a 1900 cell, 600 becomes 600 | MAC_PCS_MARK, while 811 stays unmarked. Mark a
  // frequency before mac08_44 runs, since the band is worked out from the stored value.
  if (a >= 512 && a <= 810 && (sp_Env->v_Pcs1900 != 0 || sp_Env->v_CellBand == MAC_BAND_1900)) {
    return static_cast<u16>(a | MAC_PCS_MARK);
  }
  return a;
}

void mac08_45ClearAllocation(t_mac_MobileAllocation* sp_Ma) {
  sp_Ma->v_Maio = sp_Ma->v_Hsn = sp_Ma->v_FreqBand = sp_Ma->v_NbFreq = sp_Ma->v_MaNumber = MAC_ABSENT8;
  for (u32 i = 0; i < MAC_NB_FREQ; ++i) sp_Ma->a_Freq[i] = MAC_ABSENT16;
}

// Last step for an allocation whose a_Freq is filled: counts the entries, takes the band from the
// first and requires the others to share it. An empty list gets v_NbFreq = MAC_ABSENT8 rather than
// 0. A first frequency outside the known bands is MAC_DEC_NOT_DECODABLE; an empty or mixed-band
// list is MAC_DEC_FREQ_UNUSABLE.
u8 mac08_44FinishAllocation(t_mac_MobileAllocation* sp_Ma) {
  mac05_17InitializeNbFreq(sp_Ma);
  if (sp_Ma->v_NbFreq == 0) {
    sp_Ma->v_NbFreq = MAC_ABSENT8;
    return MAC_DEC_FREQ_UNUSABLE;
  }
  sp_Ma->v_FreqBand = mac05_18ArfcnInWhichBand(sp_Ma->a_Freq[0]);
  if (sp_Ma->v_FreqBand == MAC_BAND_NONE) return MAC_DEC_NOT_DECODABLE;
  return mac05_31AllocInOneBand(sp_Ma) ? MAC_DEC_OK : MAC_DEC_FREQ_UNUSABLE;
}

// Runs the decoder supplied through the environment. pp_Out must have room for MAC_NB_FREQ
// entries. It is filled with MAC_ABSENT16 first, because success is judged by whether the first
// entry was overwritten; on failure the caller is left with an empty list, not stale frequencies.
bool mac08_46FreqList(const u8* pp_Ie, u8 vp_Len, u16* pp_Out, const t_mac_CodecEnv* sp_Env) {
  for (u32 i = 0; i < MAC_NB_FREQ; ++i) pp_Out[i] = MAC_ABSENT16;
  if (sp_Env->p_FreqListDecoder == nullptr || vp_Len == 0) return false;
  sp_Env->p_FreqListDecoder(pp_Ie, vp_Len, pp_Out, MAC_NB_FREQ, sp_Env->v_CellBand);
  return pp_Out[0] != MAC_ABSENT16;
}

// Looks up an allocation by number and returns a pointer into the cell's own table, or null; the
// caller copies it before changing anything. MAC_ABSENT8 is refused up front because mac08_45
// gives that number to cleared entries, which would otherwise match. If a number occurs twice, the
// first entry wins.
const t_mac_MobileAllocation* mac08_47StoredAllocation(const t_mac_CodecEnv* sp_Env, u8 vp_Number) {
  if (sp_Env->p_Cell == nullptr || vp_Number == MAC_ABSENT8) return nullptr;
  for (const t_mac_MobileAllocation& m : sp_Env->p_Cell->a_MobileAllocations) {
    if (m.v_MaNumber == vp_Number) return &m;
  }
  return nullptr;
}

// ---- Information elements ---------------------------------------------------------------------------------

void mac08_29DecodeGprsCellOptionsIe(t_mac_CsnReader* sp_R, u8* pp_T3168, u8* pp_T3192, u8* pp_AccBurstType,
                                     u8* pp_CtrlAckType, t_mac_RlcUpParam* sp_RlcUp) {
  // The order and widths of the reads follow the IE, so even unwanted fields have to be skipped to
  // keep the later ones aligned. T3168 is stored as its code plus one (codes 0 to 7 give 1 to 8),
  // whereas T3192 is stored as the bare code.
  mac08_42Skip(sp_R, 2);  // NMO
  *pp_T3168 = static_cast<u8>(get8(sp_R, 3) + 1);
  *pp_T3192 = get8(sp_R, 3);
  mac08_42Skip(sp_R, 3);  // DRX_TIMER_MAX
  *pp_AccBurstType = bit(sp_R);
  *pp_CtrlAckType = bit(sp_R);
  mac08_23GetRlcUpParamFromCtrlBlock(sp_R, sp_RlcUp);
  // The extension length is coded minus one: a code of 0 skips 1 bit and 63 skips 64 bits.
  if (bit(sp_R) != 0) mac08_42Skip(sp_R, get8(sp_R, 6) + 1u);
}

// Reads the whole IE first and resolves it to frequencies afterwards. The set is the union of the
// listed reference frequency lists, or the cell allocation when none is listed; a bitmap then
// selects from it, or an index list removes from it. On an error return the allocation stays
// cleared, since v_Hsn and a_Freq are written at the end.
u8 mac08_25DecodeGprsMAIe(t_mac_CsnReader* sp_R, t_mac_MobileAllocation* sp_Ma, const t_mac_CodecEnv* sp_Env) {
  mac08_45ClearAllocation(sp_Ma);
  const u8 hsn = get8(sp_R, 6);
  u8 rfl[MAC_NB_RFL];
  u8 nbRfl = 0;
  // The overrun test ends the loop on a truncated message. Numbers beyond MAC_NB_RFL are still
  // read, so that the cursor reaches the next field, but are not stored.
  while (!sp_R->v_Overrun && bit(sp_R) != 0) {
    const u8 n = get8(sp_R, 4);
    if (nbRfl < MAC_NB_RFL) rfl[nbRfl++] = n;
  }
  bool withBitmap = false;
  u8 bitmap[8] = {};
  u32 bitmapBits = 0;
  u64 removed = 0;  // positions of the set the index list takes out
  if (bit(sp_R) == 0) {
    withBitmap = true;
    // The six-bit length is coded minus one, giving 1 to 64 bits, which is what the eight octets
    // of bitmap can hold.
    bitmapBits = get8(sp_R, 6) + 1u;
    mac08_48ReadBitmap(sp_R, bitmapBits, bitmap, sizeof bitmap);
  } else {
    u32 count = 0;
    while (!sp_R->v_Overrun && bit(sp_R) != 0) {
      const u8 index = get8(sp_R, 6);
      // Indices are 0 to 63, one bit each in the 64-bit mask, and a repeated index sets the same
      // bit again. Past MAC_NB_FREQ entries they are read but ignored. As count has already been
      // incremented when it is compared, the error is reported for the first dropped index and not
      // repeated for the following ones.
      if (count++ < MAC_NB_FREQ) {
        removed |= u64{1} << index;
      } else if (count == MAC_NB_FREQ + 1) {
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_MA_INDEX_DROPPED);
      }
    }
  }
  // Checked before any list is resolved, so values read past the end never select frequencies.
  if (sp_R->v_Overrun) return MAC_DEC_NOT_DECODABLE;
  u16 set[MAC_NB_FREQ];
  if (nbRfl != 0 && sp_Env->p_Cell != nullptr) {
    mac05_07GetFreqListFromRflNumbers(set, nbRfl, rfl, sp_Env->p_Cell);
  } else {
    std::memcpy(set, cell_allocation(sp_Env), sizeof set);
    // Lists were named but there is no cell to look them up in. Falling back on the cell
    // allocation would give wrong frequencies, so the set is emptied and the test below refuses
    // it.
    if (nbRfl != 0) set[0] = MAC_ABSENT16;
  }
  if (set[0] == MAC_ABSENT16) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_MA_EMPTY_SET);
    return MAC_DEC_FREQ_UNUSABLE;
  }
  if (withBitmap) {
    mac05_05DecodeBitmap(bitmapBits, bitmap, set, sp_Ma->a_Freq, 0);
  } else {
    u32 n = 0;
    // Copies the set without the removed positions and closes the gaps: a set of 10, 20, 30 with
    // index 1 removed gives 10, 30. Positions refer to the set before any removal.
    for (u32 i = 0; i < MAC_NB_FREQ && set[i] != MAC_ABSENT16; ++i) {
      if ((removed & (u64{1} << i)) == 0) sp_Ma->a_Freq[n++] = set[i];
    }
  }
  sp_Ma->v_Hsn = hsn;
  // Counted and banded; whether the band suits is the caller's test of the allocation.
  (void)mac08_44FinishAllocation(sp_Ma);
  return MAC_DEC_OK;
}

// ---- Packet system information ---------------------------------------------------------------------------

u8 mac08_05DecodePacketSystemInformation1(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi1* sp_Out,
                                          const t_mac_CodecEnv* sp_Env) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  fill(sp_Out, sizeof *sp_Out);
  mac08_42Skip(&r, 17);
  if (bit(&r) != 0) mac08_42Skip(&r, 4);  // PSI_COUNT_HR
  mac08_42Skip(&r, 1);                    // MEASUREMENT_ORDER
  mac08_29DecodeGprsCellOptionsIe(&r, &sp_Out->v_T3168Value, &sp_Out->v_T3192Value, &sp_Out->v_AccBurstType,
                                  &sp_Out->v_CtrlAckType, &sp_Out->s_RlcUpParam);
  mac08_42Skip(&r, 32);  // PRACH control parameters
  if (bit(&r) != 0) {
    // All four access classes are read to keep the cursor aligned, but one is kept, that of the
    // mobile's radio priority. If v_RadioPrio is not 0 to 3, or the levels are absent, v_PersLevel
    // keeps the absent pattern.
    for (u32 i = 0; i < 4; ++i) {
      const u8 level = get8(&r, 4);
      if (i == sp_Env->v_RadioPrio) sp_Out->v_PersLevel = level;
    }
  }
  mac08_42Skip(&r, 11);  // PCCCH organisation parameters
  mac08_22GetGlobalPowerCtrlParametersIe(&r, &sp_Out->s_GlobalPowCtrlParam);
  return done(&r, MAC_DEC_OK);
}

u8 mac08_07DecodePacketSystemInformation2(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi2* sp_Out) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  fill(sp_Out, sizeof *sp_Out);
  sp_Out->v_ChangeMark = get8(&r, 2);
  mac08_42Skip(&r, 6);                     // PSI2_INDEX, PSI2_COUNT
  if (bit(&r) != 0) mac08_42Skip(&r, 64);  // Cell Identification
  if (bit(&r) != 0) {                      // Non-GPRS Cell Options
    mac08_42Skip(&r, 1);
    if (bit(&r) != 0) mac08_42Skip(&r, 8);
    mac08_42Skip(&r, 29);
    if (bit(&r) != 0) mac08_42Skip(&r, get8(&r, 6) + 1u);
  }
  u32 n = 0;
  while (!r.v_Overrun && bit(&r) != 0) {
    const u8 number = get8(&r, 4);
    // The length is coded minus three, so 3 to 18 octets follow. MAC_RFL_OCTETS must be at least
    // 18 for the local buffer to hold the longest list.
    const u8 len = static_cast<u8>(get8(&r, 4) + 3);
    u8 contents[MAC_RFL_OCTETS];
    for (u32 i = 0; i < len; ++i) contents[i] = get8(&r, 8);
    // The contents were read into a local buffer first so that a list beyond MAC_NB_RFL is
    // consumed yet dropped; leaving it unread would shift every later field. The two loops below
    // keep to the same scheme. Numbers are four bits wide, 0 to 15, and so cannot be mistaken for
    // MAC_ABSENT8.
    if (n < MAC_NB_RFL) {
      t_mac_RefFreqStruct& s = sp_Out->a_RefFreqList[n++];
      s.v_RflNumber = number;
      s.v_LengthRflContents = len;
      std::memcpy(s.a_RflContents, contents, len);
    }
  }
  n = 0;
  while (!r.v_Overrun && bit(&r) != 0) {
    const u8 number = get8(&r, 4);
    if (n < MAC_NB_RFL) sp_Out->a_CellAllocation[n++] = number;
  }
  n = 0;
  while (!r.v_Overrun && bit(&r) != 0) {
    const u8 number = get8(&r, 4);
    u8 raw[MAC_GPRS_MA_OCTETS];
    mac08_24GetGprsMAIe(&r, raw, sizeof raw);
    if (n < MAC_NB_PSI2_MA) {
      sp_Out->a_MaList[n].v_MaNumber = number;
      std::memcpy(sp_Out->a_MaList[n].a_GprsMobileAllocation, raw, sizeof raw);
      ++n;
    }
  }
  return done(&r, MAC_DEC_OK);
}

// Merges up to eight PSI2 instances into one record. The array ends at its first null pointer, and
// each message must have MAC_CTRL_BLOCK octets. The result is MAC_DEC_OK even if no instance could
// be decoded, in which case the record holds nothing but the absent pattern.
u8 mac08_06DecodeSeveralInstancePsi2(const u8* const pp_Psi2[8], t_mac_DecodedPsi2* sp_Out) {
  fill(sp_Out, sizeof *sp_Out);
  bool cellAllocTaken = false;
  for (u32 k = 0; k < 8 && pp_Psi2[k] != nullptr; ++k) {
    t_mac_DecodedPsi2 one;
    if (mac08_07DecodePacketSystemInformation2(pp_Psi2[k], MAC_CTRL_BLOCK, &one) != MAC_DEC_OK) {
      // A bad instance is reported with its index in the error code and left out; the remaining
      // ones are still merged.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_PSI2_INSTANCE | k);
      continue;
    }
    for (const t_mac_RefFreqStruct& s : one.a_RefFreqList) {
      if (s.v_RflNumber == MAC_ABSENT8) continue;
      // Appends to the first free entry. Lists with the same number are not combined, and an entry
      // that finds no free place is dropped. The allocations below are handled alike.
      for (t_mac_RefFreqStruct& d : sp_Out->a_RefFreqList) {
        if (d.v_RflNumber != MAC_ABSENT8) continue;
        d = s;
        break;
      }
    }
    for (const t_mac_MaStruct& s : one.a_MaList) {
      if (s.v_MaNumber == MAC_ABSENT8) continue;
      for (t_mac_MaStruct& d : sp_Out->a_MaList) {
        if (d.v_MaNumber != MAC_ABSENT8) continue;
        d = s;
        break;
      }
    }
    // The cell allocation comes whole from the first instance that has one, and later ones are
    // ignored. The change mark, in contrast, is that of the last instance decoded.
    if (!cellAllocTaken && one.a_CellAllocation[0] != MAC_ABSENT8) {
      std::memcpy(sp_Out->a_CellAllocation, one.a_CellAllocation, sizeof one.a_CellAllocation);
      cellAllocTaken = true;
    }
    sp_Out->v_ChangeMark = one.v_ChangeMark;
  }
  return MAC_DEC_OK;
}

u8 mac08_08DecodePacketSystemInformation3(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi3* sp_Out) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 22);
  const u8 pmax = get8(&r, 5);
  // Unlike the other decoders here, this one does not preset the record: v_Pmax is the one field
  // it writes, and it is left untouched when the message is too short.
  if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
  sp_Out->v_Pmax = pmax;
  return MAC_DEC_OK;
}

u8 mac08_09DecodePacketSystemInformation13(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi13* sp_Out,
                                           const t_mac_CodecEnv* sp_Env) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 15);
  fill(sp_Out, sizeof *sp_Out);
  mac08_45ClearAllocation(&sp_Out->s_GprsMobileAllocation);
  // Has to be taken before si13_body moves the cursor. One flag bit and two change mark bits
  // precede the allocation, hence 3. A second reader starts there and parses the same bits that
  // si13_body copied raw.
  const u32 maFrom = r.v_Cursor + 3;  // after the flag and SI13_CHANGE_MARK
  si13_body(&r, sp_Out);
  if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
  if (sp_Out->s_GprsMa.v_MaNumber == MAC_MA_SI13) {
    t_mac_CsnReader ma;
    mac08_40InitReader(&ma, pp_Msg, vp_Length, maFrom);
    (void)mac08_25DecodeGprsMAIe(&ma, &sp_Out->s_GprsMobileAllocation, sp_Env);
    // Set after decoding because mac08_25 clears the number. It is set even when decoding fails,
    // so v_NbFreq, not the number, tells whether there are usable frequencies.
    sp_Out->s_GprsMobileAllocation.v_MaNumber = MAC_MA_SI13;
  }
  return MAC_DEC_OK;
}

u8 mac08_13DecodeBcchSystemInformation13(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedSi13* sp_Out) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 24);
  fill(sp_Out, sizeof *sp_Out);
  // Rest octets code this bit relative to the padding pattern: L means that nothing follows. The
  // message then carries no GPRS information, and the record stays all absent.
  if (!lint03_02InterperateLHvalue(r.p_Octets, &r.v_Cursor, r.v_Bits, &r.v_Overrun)) return done(&r, MAC_DEC_OK);
  mac08_42Skip(&r, 7);  // BCCH_CHANGE_MARK, SI_CHANGE_FIELD
  si13_body(&r, sp_Out);
  return done(&r, MAC_DEC_OK);
}

// ---- CCCH assignments ----------------------------------------------------------------------------------------

u8 mac08_32DecodeMaFromMaBitmapAndCellAlloc(const u8* pp_Ie, u8 vp_Len, const u16* pp_CellAlloc,
                                            t_mac_MobileAllocation* sp_Ma) {
  // Clears the frequencies but not v_Maio or v_Hsn, which a caller may have set already. An empty
  // bitmap leaves the list empty, so mac08_44 answers MAC_DEC_FREQ_UNUSABLE.
  for (u32 i = 0; i < MAC_NB_FREQ; ++i) sp_Ma->a_Freq[i] = MAC_ABSENT16;
  if (vp_Len != 0) mac05_05DecodeBitmap(8u * vp_Len, pp_Ie, pp_CellAlloc, sp_Ma->a_Freq, 1);
  return mac08_44FinishAllocation(sp_Ma);
}

u8 mac08_31DecodeMaFromFrequencyList(const u8* pp_Ie, u8 vp_Len, t_mac_MobileAllocation* sp_Ma,
                                     const t_mac_CodecEnv* sp_Env) {
  if (!mac08_46FreqList(pp_Ie, vp_Len, sp_Ma->a_Freq, sp_Env)) return MAC_DEC_FREQ_UNUSABLE;
  return mac08_44FinishAllocation(sp_Ma);
}

u8 mac08_28DecodePacketChannelDescriptionIe(t_mac_CsnReader* sp_R, t_mac_MobileAllocation* sp_Ma,
                                            const t_mac_CodecEnv* sp_Env) {
  // The reader must stand on the TSC, just after the octet with the channel type and timeslot.
  // Each of the three forms below fits in the remaining 16 bits: hopping 3+1+6+6, indirect
  // 3+1+1+1+6+1+1+2 with its change mark, and a single frequency 3+1+1+1+10.
  mac08_42Skip(sp_R, 3);  // TSC
  if (bit(sp_R) != 0) {   // hopping on the allocation given beside it
    sp_Ma->v_Maio = get8(sp_R, 6);
    sp_Ma->v_Hsn = get8(sp_R, 6);
    sp_Ma->v_MaNumber = MAC_MA_DIRECT;
    if (sp_R->v_Overrun) return MAC_DEC_NOT_DECODABLE;
    // This form carries no frequencies of its own, so the caller must have decoded the mobile
    // allocation into sp_Ma beforehand. A count of 0 or MAC_ABSENT8 means there was none.
    if (sp_Ma->v_NbFreq == 0 || sp_Ma->v_NbFreq == MAC_ABSENT8) return MAC_DEC_NOT_DECODABLE;
    return MAC_DEC_OK;
  }
  if (bit(sp_R) != 0) {  // indirect: a stored allocation
    mac08_42Skip(sp_R, 1);
    const u8 maio = get8(sp_R, 6);
    const u8 number = bit(sp_R) != 0 ? MAC_MA_DIRECT : MAC_MA_SI13;
    u8 changeMark = MAC_ABSENT8;
    if (bit(sp_R) != 0) changeMark = get8(sp_R, 2);
    if (sp_R->v_Overrun) return MAC_DEC_NOT_DECODABLE;
    const t_mac_MobileAllocation* m = mac08_47StoredAllocation(sp_Env, number);
    if (m == nullptr) return MAC_DEC_FREQ_UNUSABLE;
    // A change mark that differs from the cell's means the stored SI13 allocation is not the one
    // the network refers to. Without a change mark the stored allocation is accepted as it is.
    if (number == MAC_MA_SI13 && changeMark != MAC_ABSENT8 && sp_Env->p_Cell != nullptr &&
        changeMark != sp_Env->p_Cell->v_ChangeMark) {
      return MAC_DEC_FREQ_UNUSABLE;
    }
    *sp_Ma = *m;
    // The MAIO belongs to this assignment, so it replaces the stored one after the copy; the HSN
    // and frequencies come from the stored allocation.
    sp_Ma->v_Maio = maio;
    return MAC_DEC_OK;
  }
  mac08_42Skip(sp_R, 1);
  const u16 arfcn = static_cast<u16>(mac08_41Get(sp_R, 10));
  if (sp_R->v_Overrun) return MAC_DEC_NOT_DECODABLE;
  // Discards any mobile allocation the caller decoded beside the description, since a single
  // frequency replaces it.
  mac08_45ClearAllocation(sp_Ma);
  sp_Ma->a_Freq[0] = mac08_43MarkArfcn(arfcn, sp_Env);
  sp_Ma->v_MaNumber = MAC_MA_DIRECT;
  return mac08_44FinishAllocation(sp_Ma) == MAC_DEC_OK ? MAC_DEC_OK : MAC_DEC_NOT_DECODABLE;
}

u8 mac08_30DecodeCcchFreqParamsForDw(const u8* pp_Kept, t_mac_MobileAllocation* sp_Ma, const t_mac_CodecEnv* sp_Env) {
  // pp_Kept: packet channel description octets 2 and 3, then the mobile allocation's length and
  // contents (at most 8 octets).
  mac08_45ClearAllocation(sp_Ma);
  const u8 len = pp_Kept[2];
  if (len > 8) return MAC_DEC_NOT_DECODABLE;
  if (len != 0) {
    const u8 result = ma_over_cell(pp_Kept + 3, len, cell_allocation(sp_Env), sp_Ma);
    // An unusable mobile allocation is not yet an error, because the description may name a single
    // frequency or a stored allocation instead. If it does call for hopping, mac08_28 refuses an
    // empty one.
    if (result == MAC_DEC_NOT_DECODABLE) return result;
  }
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Kept, 2, 0);
  return mac08_28DecodePacketChannelDescriptionIe(&r, sp_Ma, sp_Env);
}

namespace {

// Octets of the IMMEDIATE ASSIGNMENT as RR holds it.
constexpr u32 kIaModeOctet = 3, kIaPcd = 4, kIaTa = 10, kIaMaLength = 11;
// Flags of the mode octet. For example, 0x30 is a downlink TBF assigned in one message, and 0x50
// an uplink TBF whose assignment is split over two.
constexpr u8 kIaTbf = 0x10, kIaDownlink = 0x20, kIaTwoMessages = 0x40;
constexpr u8 kPcdHopping = 0x10;

void ia_downlink(t_mac_CsnReader* r, t_mac_ImmediateAssignment* out, u8 tn, u8 ta) {
  t_mac_PacketDownlinkAssignment& d = out->u_IA.s_DwIA;
  d.v_Tlli = mac08_41Get(r, 32);
  // Timeslot 0 is the top bit of the map: timeslot 2 gives 0x20. The caller masks tn to 0 to 7, so
  // exactly one bit is set.
  d.v_TimeslotAllocation = static_cast<u8>(0x80u >> tn);
  d.v_PDAInIdle52 = 0;
  d.s_PacketTimingAdvance.v_Value = ta;
  if (bit(r) != 0) {
    d.v_DwTfi = get8(r, 5);
    d.v_RlcMode = bit(r);
    if (bit(r) != 0) d.v_Alpha = get8(r, 4);
    d.a_Gamma[tn] = get8(r, 5);
    out->v_PollingCcch = bit(r);
    // The timing advance octet was stored in advance; a cleared validity bit withdraws it.
    if (bit(r) == 0) d.s_PacketTimingAdvance.v_Value = MAC_ABSENT8;  // TA_VALID
    d.v_ImmDwSingleBlockAssign = 0;
  } else {
    d.v_ImmDwSingleBlockAssign = 1;
  }
  if (bit(r) != 0) {
    d.s_PacketTimingAdvance.v_Index = get8(r, 4);
    d.s_PacketTimingAdvance.v_TimeslotNumber = tn;
  }
  if (bit(r) != 0) {
    // The starting time is sent as T1', T3, T2 in 5, 6 and 5 bits. The three reads are separate
    // declarators, which are evaluated in order; as arguments of a single call their order would
    // not be fixed.
    const u32 t1 = mac08_41Get(r, 5), t3 = mac08_41Get(r, 6), t2 = mac08_41Get(r, 5);
    d.v_StartingTime = lint03_07AbsoluteFrame(t1, t3, t2);
  } else {
    // Without a starting time the polling bit read above is overridden, so a poll is kept only
    // together with a frame to count from.
    out->v_PollingCcch = 0;
  }
  mac08_20GetBtsDownPowerControlStruct(r, &d.s_BtsDownPowerControl, 1);
}

void ia_uplink(t_mac_CsnReader* r, t_mac_ImmediateAssignment* out, u8 tn, u8 ta) {
  t_mac_PacketUplinkAssignment& u = out->u_IA.s_UpIA;
  u.s_PacketTimingAdvance.v_Value = ta;
  if (bit(r) != 0) {
    const u8 tfi = get8(r, 5);
    out->v_PollingCcch = bit(r);
    if (bit(r) != 0) {
      t_mac_FixedAlloc& f = u.u_UpAlloc.s_FixedAlloc;
      f.v_Tfi = tfi;
      f.v_BitmapLength = get8(r, 5);
      // Zeroed over the absent pattern, so that positions beyond the received length (0 to 31
      // bits) do not read as allocated.
      std::memset(f.a_AllocBitmap, 0, sizeof f.a_AllocBitmap);
      mac08_48ReadBitmap(r, f.v_BitmapLength, f.a_AllocBitmap, sizeof f.a_AllocBitmap);
      mac08_20GetBtsDownPowerControlStruct(r, &u.s_BtsDownPowerControl, 1);
      u.v_AllocType = MAC_ALLOC_FIXED;
      f.v_TimeslotAllocation = static_cast<u8>(0x80u >> tn);
      f.v_DwCtrlTimeslot = tn;
      f.v_BBP = 1;
    } else {
      t_mac_DynAlloc& d = u.u_UpAlloc.s_DynAlloc;
      d.v_Tfi = tfi;
      d.a_Usf[tn] = get8(r, 3);
      d.v_UsfGranularity = bit(r);
      mac08_20GetBtsDownPowerControlStruct(r, &u.s_BtsDownPowerControl, 0);
      u.v_AllocType = MAC_ALLOC_DYNAMIC;
      d.v_TimeslotAllocation = static_cast<u8>(0x80u >> tn);
      d.v_NbBlocksGranted = 0;
    }
    u.v_DataCs = get8(r, 2);
    u.v_TlliCs = bit(r);
    if (bit(r) != 0) u.v_Alpha = get8(r, 4);
    u.a_Gamma[tn] = get8(r, 5);
    if (bit(r) != 0) {
      u.s_PacketTimingAdvance.v_Index = get8(r, 4);
      u.s_PacketTimingAdvance.v_TimeslotNumber = tn;
    }
    if (bit(r) != 0) {
      const u32 t1 = mac08_41Get(r, 5), t3 = mac08_41Get(r, 6), t2 = mac08_41Get(r, 5);
      u.v_StartingTime = lint03_07AbsoluteFrame(t1, t3, t2);
    }
    return;
  }
  // With the leading bit 0 there is no TFI: a single block is granted on tn, and its starting time
  // is mandatory, so it is read without a presence flag.
  u.v_AllocType = MAC_ALLOC_SINGLE;
  u.u_UpAlloc.s_SingleAlloc.v_Timeslot = tn;
  if (bit(r) != 0) u.v_Alpha = get8(r, 4);
  u.a_Gamma[tn] = get8(r, 5);
  mac08_42Skip(r, 2);
  const u32 t1 = mac08_41Get(r, 5), t3 = mac08_41Get(r, 6), t2 = mac08_41Get(r, 5);
  u.v_StartingTime = lint03_07AbsoluteFrame(t1, t3, t2);
  if (lint03_02InterperateLHvalue(r->p_Octets, &r->v_Cursor, r->v_Bits, &r->v_Overrun)) {
    u.s_BtsDownPowerControl.v_P0 = get8(r, 4);
    u.s_BtsDownPowerControl.v_BtsPwrCtrlMode = bit(r);
    u.s_BtsDownPowerControl.v_PrMode = bit(r);
  }
}

}  // namespace

u8 mac08_14DecodeCcchImmediateAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_ImmediateAssignment* sp_Out,
                                         const t_mac_CodecEnv* sp_Env) {
  // Fixed part: up to the mobile allocation, then the optional starting time.
  if (pp_Msg == nullptr || vp_Length <= kIaMaLength) return MAC_DEC_NOT_DECODABLE;
  const u8 maLen = pp_Msg[kIaMaLength];
  // The rest octets begin after the mobile allocation and, if its 0x7C tag is there, the
  // three-octet starting time. With two allocation octets that is octet 14, or 17 with a starting
  // time; the reader below then starts at bit 112 or 136.
  u32 rest = kIaMaLength + 1 + maLen;
  if (maLen > 8 || rest > vp_Length) return MAC_DEC_NOT_DECODABLE;
  if (rest < vp_Length && pp_Msg[rest] == 0x7C) rest += 3;
  if (rest >= vp_Length) return MAC_DEC_NOT_DECODABLE;
  const u8 mode = pp_Msg[kIaModeOctet];

  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, rest * 8);
  const bool h1 = lint03_02InterperateLHvalue(r.p_Octets, &r.v_Cursor, r.v_Bits, &r.v_Overrun);
  const bool h2 = lint03_02InterperateLHvalue(r.p_Octets, &r.v_Cursor, r.v_Bits, &r.v_Overrun);
  // RR hands over only assignments of a TBF: anything else cannot be decoded here.
  if (!h1 || !h2 || (mode & kIaTbf) == 0 || r.v_Overrun) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_IA_REFUSED);
    return MAC_DEC_NOT_DECODABLE;
  }
  const u8 secondPart = bit(&r);
  // The channel description is stored from a lone message or from the second part of a pair. The
  // other message of a pair skips this and uses what sp_Out already holds, so the caller must keep
  // the same record across both calls and have the second part decoded first.
  if (secondPart != 0 || (mode & kIaTwoMessages) == 0) {
    if ((pp_Msg[kIaPcd + 1] & kPcdHopping) != 0 && maLen == 0) return MAC_DEC_NOT_DECODABLE;
    std::memcpy(sp_Out->a_PacketChannelDescription, pp_Msg + kIaPcd, 3);
    std::memset(sp_Out->a_MobileAllocation, 0, sizeof sp_Out->a_MobileAllocation);
    std::memcpy(sp_Out->a_MobileAllocation, pp_Msg + kIaMaLength, 1u + maLen);
    if (secondPart != 0) return MAC_DEC_OK;
  }
  const u8* pcd = sp_Out->a_PacketChannelDescription;
  const u8 tn = pcd[0] & 7;
  const u8 tsc = static_cast<u8>(pcd[1] >> 5);
  const u8 direction = (mode & kIaDownlink) != 0 ? MAC_IA_DOWNLINK : MAC_IA_UPLINK;
  // The two messages of a pair share one record: one assigning the other direction cannot be
  // merged into it.
  if (sp_Out->v_UpOrDw != MAC_ABSENT8 && sp_Out->v_UpOrDw != direction) return MAC_DEC_NOT_DECODABLE;
  sp_Out->v_UpOrDw = direction;
  if (sp_Out->v_UpOrDw == MAC_IA_DOWNLINK) {
    t_mac_PacketDownlinkAssignment& d = sp_Out->u_IA.s_DwIA;
    d.v_Tsc = tsc;
    std::memset(d.a_FrequencyInfoAT, 0, sizeof d.a_FrequencyInfoAT);
    // A downlink assignment keeps its frequencies raw: description octets 2 and 3, then the
    // allocation's length and contents. This is the layout mac08_30 expects in pp_Kept, so the two
    // must change together.
    d.a_FrequencyInfoAT[0] = pcd[1];
    d.a_FrequencyInfoAT[1] = pcd[2];
    std::memcpy(d.a_FrequencyInfoAT + 2, sp_Out->a_MobileAllocation, sizeof sp_Out->a_MobileAllocation);
    d.v_FIType = MAC_FI_CCCH_PCD;
    d.v_Tlli = 0;
    d.v_ImmDwSingleBlockAssign = 0;
  } else {
    t_mac_PacketUplinkAssignment& u = sp_Out->u_IA.s_UpIA;
    u.v_Tsc = tsc;
    mac08_45ClearAllocation(&u.s_MobileAllocationAT);
    const u8 len = sp_Out->a_MobileAllocation[0];
    // Repeated here because the stored length may come from an earlier call rather than from the
    // message just checked.
    if (len > 8) return MAC_DEC_NOT_DECODABLE;
    if (len != 0) {
      const u8 result = mac08_32DecodeMaFromMaBitmapAndCellAlloc(sp_Out->a_MobileAllocation + 1, len,
                                                                 cell_allocation(sp_Env), &u.s_MobileAllocationAT);
      if (result == MAC_DEC_NOT_DECODABLE) return result;
    }
    t_mac_CsnReader p;
    // Starts at bit 8 to pass the octet with the channel type and timeslot; mac08_28 begins at the
    // TSC. The mobile allocation had to be decoded first, as the hopping form tests its count.
    mac08_40InitReader(&p, pcd, 3, 8);
    const u8 result = mac08_28DecodePacketChannelDescriptionIe(&p, &u.s_MobileAllocationAT, sp_Env);
    if (result != MAC_DEC_OK) return result;
  }
  mac08_42Skip(&r, 1);  // the direction, taken from the mode octet
  const u8 ta = pp_Msg[kIaTa];
  if (sp_Out->v_UpOrDw == MAC_IA_DOWNLINK) {
    ia_downlink(&r, sp_Out, tn, ta);
  } else {
    ia_uplink(&r, sp_Out, tn, ta);
  }
  return done(&r, MAC_DEC_OK);
}
