// GSM 04.08 frequency lists (10.5.2.13, cell channel description 10.5.2.1b, neighbour cell
// descriptions 10.5.2.22/22a): bit map 0, range 1024/512/256/128 (Annex J) and variable bit
// map, with sorting, duplicate removal, PCS 1900 marking and the band filter of BA lists.
// Every read stays inside the IE and every write inside the output's capacity.
#include <cstring>

#include "rrm57sys.h"

namespace {

constexpr u8 kFmtRange512 = 0x88, kFmtRange256 = 0x8A, kFmtRange128 = 0x8C, kFmtVarBitMap = 0x8E;

// Sorting key: the channel number without the PCS bit; ARFCN 0 after every other channel when
// the E-GSM band (whose top it is) can be in use.
u16 SortKey(T_radio_freq_no vp_Arfcn) {
  const u16 a = static_cast<u16>(vp_Arfcn & 0x7FFF);
  if (a == 0 && (v_rrm_ConfigFreqBand & (RRM_CFG_MULTIBAND | 0x02))) return 1024;
  return a;
}

// Number of entries before the terminator (at most vp_Capacity).
u8 Count(const T_radio_freq_no* pp_List, u8 vp_Capacity) {
  u8 n = 0;
  while (n < vp_Capacity && pp_List[n] != RRM_NO_ARFCN) ++n;
  return n;
}

// MSB-first bit reader over the IE.
struct BitReader {
  const u8* data;
  u16 octets;
  u32 pos;  // bits consumed from data[0]'s bit 8
  u32 Left() const { return static_cast<u32>(octets) * 8u > pos ? static_cast<u32>(octets) * 8u - pos : 0; }
  u16 Read(u8 vp_Bits) {
    u16 v = 0;
    for (u8 i = 0; i < vp_Bits; ++i) {
      const u8 bit = static_cast<u8>((data[pos >> 3] >> (7 - (pos & 7))) & 1);
      v = static_cast<u16>((v << 1) | bit);
      ++pos;
    }
    return v;
  }
};

// W list (rrm57_25): W(1) vp_Width bits wide, one bit less from each power-of-two index on; ends
// at the first W equal to 0 or when too few bits are left. Returns the number of W values.
u16 rrm57_25DecodeFormatInWList(BitReader* pp_Bits, u8 vp_Width, u16* pp_W) {
  u16 n = 0;
  u8 width = vp_Width;
  for (u16 k = 1; k <= RRM_MAX_W; ++k) {
    if (k > 1 && (k & (k - 1)) == 0) --width;  // indexes 2, 4, 8, ...
    if (width == 0 || pp_Bits->Left() < width) break;
    const u16 w = pp_Bits->Read(width);
    if (w == 0) break;
    pp_W[k - 1] = w;
    n = k;
  }
  return n;
}

// ARFCNs from the W list (rrm57_24, GSM 04.08 Annex J): F(K) for K = 1 .. while W(K) != 0; a
// left-child step adds (M - 1) / 2 instead of subtracting range / 2J, so nothing goes negative.
u8 rrm57_24BuildArfcnList(const u16* pp_W, u16 vp_NbW, u16 vp_Range, T_radio_freq_no* pp_Out, u8 vp_Capacity) {
  u8 n = 0;
  for (u16 k = 1; k <= vp_NbW && k <= RRM_MAX_W && k < vp_Capacity; ++k) {
    u16 index = k;
    u32 m = vp_Range / rrm57_23GreatestPowerOf2LessOrEqual(k);
    u32 v = static_cast<u32>(pp_W[k - 1]) - 1;
    while (index > 1) {
      m = 2 * m + 1;
      const u16 j = rrm57_23GreatestPowerOf2LessOrEqual(index);
      if (2u * index < 3u * j) {
        index = static_cast<u16>(index - j / 2);
        v = (v + pp_W[index - 1] + (m - 1) / 2) % m;
      } else {
        index = static_cast<u16>(index - j);
        v = (v + pp_W[index - 1]) % m;
      }
    }
    pp_Out[n++] = static_cast<T_radio_freq_no>(v + 1);
  }
  pp_Out[n] = RRM_NO_ARFCN;
  return n;
}

// ORIG-ARFCN of the range 512/256/128 and variable bit map formats: bit 1 of the first octet,
// the second octet, bit 8 of the third.
u16 OrigArfcn(const u8* pp_Ie) {
  return static_cast<u16>(((pp_Ie[0] & 0x01) << 9) | (pp_Ie[1] << 1) | (pp_Ie[2] >> 7));
}

// Origin and F0 (rrm57_26): offsets of the range 512/256/128 formats moved to the origin, which
// is appended itself; ARFCN 0 of a range 1024 list with F0 on an E-GSM handset.
void rrm57_26CorrectArfcnList(const u8* pp_Ie, u8 vp_Format, T_radio_freq_no* pp_Out, u8 vp_Count, u8 vp_Capacity) {
  u8 n = vp_Count;
  if (vp_Format == kFmtRange512 || vp_Format == kFmtRange256 || vp_Format == kFmtRange128) {
    const u16 orig = OrigArfcn(pp_Ie);
    for (u8 i = 0; i < n; ++i) pp_Out[i] = static_cast<T_radio_freq_no>((pp_Out[i] + orig) % 1024);
    if (n + 1 < vp_Capacity) {
      pp_Out[n++] = orig;
      pp_Out[n] = RRM_NO_ARFCN;
    }
    return;
  }
  if ((pp_Ie[0] & 0x04) && (v_rrm_ConfigFreqBand & 0x02)) {
    if (n + 1 < vp_Capacity) {
      pp_Out[n++] = 0;
      pp_Out[n] = RRM_NO_ARFCN;
    } else {
      rrm_Report(0x0C391A00);  // no room for ARFCN 0: dropped
    }
  }
}

// Variable bit map (rrm57_27): the origin, then one bit per following channel (mod 1024).
void rrm57_27DecodeVariableBitMap(const u8* pp_Ie, u8 vp_Len, T_radio_freq_no* pp_Out, u8 vp_Capacity) {
  const u16 orig = OrigArfcn(pp_Ie);
  u8 n = 0;
  if (vp_Capacity >= 2) pp_Out[n++] = orig;  // else only the terminator fits
  BitReader bits{pp_Ie, vp_Len, 17};         // bit 7 of the third octet
  u16 rel = 1;
  while (bits.Left() > 0 && n + 1 < vp_Capacity) {
    if (bits.Read(1)) pp_Out[n++] = static_cast<T_radio_freq_no>((orig + rel) % 1024);
    ++rel;
  }
  pp_Out[n] = RRM_NO_ARFCN;
}

bool AnyBandConfigured() { return (v_rrm_ConfigFreqBand & 0x3E) != 0; }

}  // namespace

u16 rrm57_23GreatestPowerOf2LessOrEqual(u16 vp_X) {
  u16 p = 1;
  while (vp_X >= 2 * p && p < 0x8000) p = static_cast<u16>(p * 2);
  return vp_X == 0 ? 0 : p;
}

void rrm57_02CnvFreqBitPattToFreqList(const u8* pp_BitMap, T_radio_freq_no* pp_Out, u8 vp_Capacity) {
  if (vp_Capacity == 0) return;
  u8 n = 0;
  for (u16 a = 1; a <= 124 && n + 1 < vp_Capacity; ++a) {
    const u8 octet = pp_BitMap[15 - (a - 1) / 8];
    if ((octet >> ((a - 1) % 8)) & 1) pp_Out[n++] = a;
  }
  pp_Out[n] = RRM_NO_ARFCN;
}

void rrm57_34SortListByIncreasingArfcnOrder(T_radio_freq_no* pp_List, u8 vp_Capacity, u8 vp_Start) {
  if (vp_Start >= vp_Capacity) return;
  const u8 end = static_cast<u8>(vp_Start + Count(pp_List + vp_Start, static_cast<u8>(vp_Capacity - vp_Start)));
  for (u8 pass = 0; pass < vp_Capacity; ++pass) {
    bool swapped = false;
    for (u8 i = vp_Start; i + 1 < end; ++i) {
      if (SortKey(pp_List[i]) > SortKey(pp_List[i + 1])) {
        const T_radio_freq_no t = pp_List[i];
        pp_List[i] = pp_List[i + 1];
        pp_List[i + 1] = t;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

void rrm57_39RemoveDuplicatesFromBaList(T_radio_freq_no* pp_List) {
  u8 out = 0;
  for (u8 i = 0; i < RRM_BA_CAPACITY && pp_List[i] != RRM_NO_ARFCN; ++i) {
    if (out > 0 && pp_List[out - 1] == pp_List[i]) continue;
    pp_List[out++] = pp_List[i];
  }
  for (u8 i = out; i < RRM_BA_CAPACITY && pp_List[i] != RRM_NO_ARFCN; ++i) pp_List[i] = RRM_NO_ARFCN;
  if (out < RRM_BA_CAPACITY) pp_List[out] = RRM_NO_ARFCN;
}

void rrm57_51Handle1900Freqs(T_radio_freq_no* pp_List, u8 vp_Capacity, u8 vp_Band, u8 vp_BandIndicator) {
  if (vp_Band == 0) return;
  const bool pcs = vp_Band == RRM_BAND_1900 || (vp_Band != RRM_BAND_1800 && vp_BandIndicator == 1);
  if (!pcs) return;
  for (u8 i = 0; i < vp_Capacity && pp_List[i] != RRM_NO_ARFCN; ++i) {
    const u16 a = static_cast<u16>(pp_List[i] & 0x7FFF);
    if (a >= 512 && a <= 810) pp_List[i] = static_cast<T_radio_freq_no>(a | RRM_PCS_BIT);
  }
}

void rrm57_22DecodeFreqList(const u8* pp_Ie, u8 vp_Len, T_radio_freq_no* pp_Out, u8 vp_Capacity, u8 vp_Ncd2, u8 vp_Band,
                            u8 vp_BandIndicator) {
  if (pp_Out == nullptr || vp_Capacity == 0) return;
  if (pp_Ie != nullptr && vp_Len > 0) {
    const u8 first = pp_Ie[0];
    const u8 format = static_cast<u8>(first & (vp_Ncd2 ? 0x8E : 0xCE));
    const bool ranged = format == kFmtRange512 || format == kFmtRange256 || format == kFmtRange128;
    if (ranged || format == kFmtVarBitMap) {
      if (vp_Len >= 3) {  // a shorter IE lacks its ORIG-ARFCN: left as it was
        if (format == kFmtVarBitMap) {
          rrm57_27DecodeVariableBitMap(pp_Ie, vp_Len, pp_Out, vp_Capacity);
        } else {
          auto* w = static_cast<u16*>(RtkGetFittingMemoryNoTrap(RRM_W_AREA_OCTETS));
          if (w == nullptr) {
            rrm_Report(0x0C391600);  // no work area: the previous list stays
          } else {
            const u8 width = format == kFmtRange512 ? 9 : format == kFmtRange256 ? 8 : 7;
            const u16 range = format == kFmtRange512 ? 511 : format == kFmtRange256 ? 255 : 127;
            BitReader bits{pp_Ie, vp_Len, 17};
            const u16 nw = rrm57_25DecodeFormatInWList(&bits, width, w);
            const u8 n = rrm57_24BuildArfcnList(w, nw, range, pp_Out, vp_Capacity);
            RtkReleaseMemory(w);
            rrm57_26CorrectArfcnList(pp_Ie, format, pp_Out, n, vp_Capacity);
          }
        }
      }
    } else if ((format & 0xC0) == 0x80) {  // range 1024
      auto* w = static_cast<u16*>(RtkGetFittingMemoryNoTrap(RRM_W_AREA_OCTETS));
      if (w == nullptr) {
        rrm_Report(0x0C391600);
      } else {
        BitReader bits{pp_Ie, vp_Len, 6};  // bits 2-1 of the first octet
        const u16 nw = rrm57_25DecodeFormatInWList(&bits, 10, w);
        const u8 n = rrm57_24BuildArfcnList(w, nw, 1023, pp_Out, vp_Capacity);
        RtkReleaseMemory(w);
        rrm57_26CorrectArfcnList(pp_Ie, format, pp_Out, n, vp_Capacity);
      }
    } else if ((format & 0xC0) == 0x00) {  // bit map 0
      if (vp_Len >= 16 && AnyBandConfigured()) rrm57_02CnvFreqBitPattToFreqList(pp_Ie, pp_Out, vp_Capacity);
    }
  }
  rrm57_34SortListByIncreasingArfcnOrder(pp_Out, vp_Capacity, 0);
  rrm57_51Handle1900Freqs(pp_Out, vp_Capacity, vp_Band, vp_BandIndicator);
}

void rrm57_47DecodeFreqListOnly(const u8* pp_Ie, u8 vp_Len, T_radio_freq_no* pp_Out, u8 vp_Capacity, u8 vp_Ncd2,
                                u8 vp_Band) {
  rrm57_22DecodeFreqList(pp_Ie, vp_Len, pp_Out, vp_Capacity, vp_Ncd2, vp_Band, v_rrm_BandIndicator);
}

void rrm57_28DecodeAndAddFreqList(const u8* pp_Ie, u8 vp_Len, T_radio_freq_no* pp_List, u8 vp_Capacity, u8 vp_Ncd2) {
  const u8 have = Count(pp_List, vp_Capacity);
  if (have + 2 > vp_Capacity) return;  // no free place before the terminator's
  T_radio_freq_no* tail = pp_List + have;
  const u8 room = static_cast<u8>(vp_Capacity - have - 1);  // the list's own terminator place kept
  tail[0] = RRM_NO_ARFCN;
  rrm57_22DecodeFreqList(pp_Ie, vp_Len, tail, room, vp_Ncd2, v_rrm_FreqBandInUse, v_rrm_BandIndicator);
  if ((v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) && vp_Ncd2 == 1) {
    rrm57_34SortListByIncreasingArfcnOrder(pp_List, vp_Capacity, have);
  } else {
    rrm57_34SortListByIncreasingArfcnOrder(pp_List, vp_Capacity, 0);
  }
  rrm57_39RemoveDuplicatesFromBaList(pp_List);
}

u8 rrm57_53RemoveUnsupportedARFCNs(T_radio_freq_no* pp_List, u8 vp_Capacity) {
  T_neighbor_cell_data* twin = nullptr;
  if (pp_List == s_rrm_IdleBaCells.rf_nei_cell_channels) twin = &s_rrm_UnfilteredIdleBaCells;
  if (pp_List == s_rrm_DedicatedBaCells.rf_nei_cell_channels) twin = &s_rrm_UnfilteredDedicatedBaCells;
  if (twin != nullptr) {
    const u8 n = vp_Capacity < RRM_BA_CAPACITY ? vp_Capacity : RRM_BA_CAPACITY;
    std::memcpy(twin->rf_nei_cell_channels, pp_List, n * sizeof(T_radio_freq_no));
  }
  u8 kept = 0;
  for (u8 i = 0; i < vp_Capacity && pp_List[i] != RRM_NO_ARFCN; ++i) {
    if (rrm64_06ArfcnInWhichBand(pp_List[i]) != 0) pp_List[kept++] = pp_List[i];
  }
  for (u8 i = kept; i < vp_Capacity; ++i) {
    if (pp_List[i] == RRM_NO_ARFCN) break;
    pp_List[i] = RRM_NO_ARFCN;
  }
  return kept;
}

// ---- Band helpers -------------------------------------------------------------------------------
u8 rrm64_06ArfcnInWhichBand(T_radio_freq_no vp_Arfcn) {
  const u8 cfg = v_rrm_ConfigFreqBand;
  if (!(cfg & RRM_CFG_MULTIBAND)) {
    if (cfg & RRM_CFG_1800) return 4;
    if (cfg & RRM_CFG_1900) return 8;
    if (cfg & RRM_CFG_850) return 16;
    if (cfg & 0x04) return 1;
    if (cfg & 0x02) return 2;
    rrm_Report(0x0C400602);
    return 0;
  }
  const u16 a = static_cast<u16>(vp_Arfcn & 0x7FFF);
  if ((cfg & RRM_CFG_1900) && (vp_Arfcn & RRM_PCS_BIT) && a >= 512 && a <= 810) return 8;
  const u16 r = vp_Arfcn;  // the other bands: a channel without the PCS bit
  if ((cfg & RRM_CFG_850) && r >= 128 && r <= 251) return 16;
  if ((cfg & 0x02) && (r <= 124 || (r >= 975 && r <= 1023))) return 2;
  if ((cfg & RRM_CFG_1800) && r >= 512 && r <= 885) return 4;
  if ((cfg & 0x04) && r >= 1 && r <= 124) return 1;
  rrm_Report(0x0C400603);
  return 0;
}

bool rrm60_53IsSysInfoBisSupported() { return (v_rrm_ConfigFreqBand & 0x3E) != 0x04; }
bool rrm60_54IsSysInfoTerSupported() { return (v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) != 0; }
