// The power-level list of the power campaigns (one octet per carrier, level and
// search status) and the ARFCN and band helpers that address it.
#include "rrm.h"
#include "rrmpriv.h"
#include "rtkconf.h"
#include "tra.h"

namespace {
// An entry keeps its status in the top two bits and a level of 0 to 63 in the low six. Under
// RRM_ST_NOT_GSM the low six bits hold a reattempt countdown instead, so code must look at the
// status before it treats them as a level.
inline u8 Status(u8 vp_Entry) { return static_cast<u8>(vp_Entry >> 6); }
inline u8 Level(u8 vp_Entry) { return static_cast<u8>(vp_Entry & 0x3F); }
inline u8 Entry(u8 vp_Status, u8 vp_Level) { return static_cast<u8>((vp_Status << 6) | (vp_Level & 0x3F)); }

// Validation that also tells an invalid ARFCN (reported) from a band that is not configured.
u8 Validate(u16* pp_Arfcn, bool* pp_Invalid) {
  *pp_Invalid = false;
  // On success the ARFCN is replaced by its index in the band's array; with RRM_BAND_NONE it stays
  // as it was. An index must not be validated again, since it would be taken for another carrier.
  const u16 a = *pp_Arfcn;
  if (a == RRM_NO_ARFCN) {
    rrm_Report(0x0C332603);
    *pp_Invalid = true;
    return RRM_BAND_NONE;
  }
  if (a <= 124 || (a >= 975 && a <= 1023)) {
    if (!(v_rrm_ConfigFreqBand & RRM_CFG_900)) return RRM_BAND_NONE;
    // The 900 array holds carriers 0 to 124 first and the extended ones behind them: 975 becomes
    // index 125 and 1023 becomes 173.
    if (a >= 975) *pp_Arfcn = static_cast<u16>(a - 975 + 125);
    return RRM_BAND_900;
  }
  if (a >= 512 && a <= 885) {
    if (!(v_rrm_ConfigFreqBand & RRM_CFG_1800)) return RRM_BAND_NONE;
    *pp_Arfcn = static_cast<u16>(a - 512);
    return RRM_BAND_1800;
  }
  if (a < RRM_PCS_BIT) {
    // What reaches this point below RRM_PCS_BIT and outside 128 to 251 belongs to no band, for
    // instance 126, 300 or 900, and is reported whatever bands are configured.
    if (a < 128 || a > 251) {
      rrm_Report(0x0C332602);
      *pp_Invalid = true;
      return RRM_BAND_NONE;
    }
    if (!(v_rrm_ConfigFreqBand & RRM_CFG_850)) return RRM_BAND_NONE;
    *pp_Arfcn = static_cast<u16>(a - 128);
    return RRM_BAND_850;
  }
  if (!(v_rrm_ConfigFreqBand & RRM_CFG_1900)) return RRM_BAND_NONE;
  const u16 idx = static_cast<u16>((a & 0x7FFF) - 512);
  // The subtraction wraps for numbers below 512, so the number itself is tested too. Carriers 512
  // to 810 give indexes 0 to 298. The configuration was tested first, so without 1900 a bad number
  // with the PCS bit is not reported.
  if ((a & 0x7FFF) < 512 || idx >= 299) {
    rrm_Report(0x0C332601);
    *pp_Invalid = true;
    return RRM_BAND_NONE;
  }
  *pp_Arfcn = idx;
  return RRM_BAND_1900;
}

u8* BandArray(u8 vp_Band) {
  switch (vp_Band) {
    case RRM_BAND_900:
      return a_rrm_PowerLevelList.rxlev_GSM900;
    case RRM_BAND_1800:
      return a_rrm_PowerLevelList.rxlev_GSM1800;
    case RRM_BAND_1900:
      return a_rrm_PowerLevelList.rxlev_GSM1900;
    case RRM_BAND_850:
      return a_rrm_PowerLevelList.rxlev_GSM850;
    default:
      return nullptr;
  }
}

// An entry is one octet, so sizeof gives the number of carriers directly.
u16 BandSize(u8 vp_Band) {
  switch (vp_Band) {
    case RRM_BAND_900:
      return sizeof a_rrm_PowerLevelList.rxlev_GSM900;
    case RRM_BAND_1800:
      return sizeof a_rrm_PowerLevelList.rxlev_GSM1800;
    case RRM_BAND_1900:
      return sizeof a_rrm_PowerLevelList.rxlev_GSM1900;
    case RRM_BAND_850:
      return sizeof a_rrm_PowerLevelList.rxlev_GSM850;
    default:
      return 0;
  }
}

// Unlike BandArray, which returns null for an unknown band, this falls back to the 850 counter;
// callers pass a validated band.
u16* BandCounter(u8 vp_Band) {
  switch (vp_Band) {
    case RRM_BAND_900:
      return &v_rrm_searched_cells_900;
    case RRM_BAND_1800:
      return &v_rrm_searched_cells_1800;
    case RRM_BAND_1900:
      return &v_rrm_searched_cells_1900;
    default:
      return &v_rrm_searched_cells_850;
  }
}

bool BandConfigured(u8 vp_Band) {
  switch (vp_Band) {
    case RRM_BAND_900:
      return (v_rrm_ConfigFreqBand & RRM_CFG_900) != 0;
    case RRM_BAND_1800:
      return (v_rrm_ConfigFreqBand & RRM_CFG_1800) != 0;
    case RRM_BAND_1900:
      return (v_rrm_ConfigFreqBand & RRM_CFG_1900) != 0;
    case RRM_BAND_850:
      return (v_rrm_ConfigFreqBand & RRM_CFG_850) != 0;
    default:
      return false;
  }
}

// The entry of a carrier, or null (band not configured, or an invalid ARFCN reported with vp_Code).
u8* EntryOf(u16 vp_Arfcn, u32 vp_Code) {
  bool invalid = false;
  // The ARFCN is a copy, so the caller's own variable keeps the carrier number and can still be
  // used for list lookups. An invalid one produces two reports: Validate gives the reason, and
  // vp_Code tells which function was asked.
  const u8 band = Validate(&vp_Arfcn, &invalid);
  if (band == RRM_BAND_NONE) {
    if (invalid) rrm_Report(vp_Code);
    return nullptr;
  }
  return &BandArray(band)[vp_Arfcn];
}

// The ARFCN of an array index in RR's form.
u16 ArfcnOf(u8 vp_Band, u16 vp_Index) {
  // Reverses the mapping of Validate: index 125 in the 900 band gives 975 again, and index 298 in
  // the 1900 band gives 810 with the PCS bit set.
  switch (vp_Band) {
    case RRM_BAND_900:
      return vp_Index > 124 ? static_cast<u16>(vp_Index + 850) : vp_Index;
    case RRM_BAND_1800:
      return static_cast<u16>(vp_Index + 512);
    case RRM_BAND_1900:
      return static_cast<u16>((vp_Index + 512) | RRM_PCS_BIT);
    default:
      return static_cast<u16>(vp_Index + 128);
  }
}

constexpr u8 kBandOrder[4] = {RRM_BAND_900, RRM_BAND_1800, RRM_BAND_1900, RRM_BAND_850};
}  // namespace

// The argument comes back as an array index, not an ARFCN. The result does not tell an invalid
// carrier from an unconfigured band, as both give RRM_BAND_NONE.
u8 rrm51_38ValidateArfcn(u16* pp_Arfcn) {
  bool invalid = false;
  return Validate(pp_Arfcn, &invalid);
}

void rrm51_33SetPCS1900Bit(u16* pp_Arfcn) {
  if (!(v_rrm_ConfigFreqBand & RRM_CFG_1900)) return;
  const u16 a = static_cast<u16>(*pp_Arfcn & 0x7FFF);
  // Only 512 to 810 is numbered in both the 1800 and the 1900 band, so only there is the bit
  // needed to tell them apart. With 1800 in use the number stays plain; with any other band except
  // 1900 the band indicator decides.
  if (a < 512 || a > 810) return;
  if (v_rrm_FreqBandInUse == RRM_BAND_1900) {
    *pp_Arfcn = static_cast<u16>(a | RRM_PCS_BIT);
  } else if (v_rrm_FreqBandInUse != RRM_BAND_1800 && v_rrm_BandIndicator != 0) {
    *pp_Arfcn = static_cast<u16>(a | RRM_PCS_BIT);
  }
}

void rrm51_34PutRxlevInLevelList(u16 vp_Arfcn, u8 vp_RxLev, u8 vp_Type) {
  u8* e = EntryOf(vp_Arfcn, 0x0C332200);
  if (e == nullptr) return;
  // 255, 0 and 1 count as too weak to be worth a search.
  const bool weak = vp_RxLev == 255 || vp_RxLev < 2;
  u8 status = Status(*e);
  if (status != RRM_ST_NOT_GSM) {
    // The level must fit in six bits: 64 to 254 are cut to 63, and 255 is stored as 0.
    const u8 level = vp_RxLev > 63 ? (vp_RxLev == 255 ? 0 : 63) : vp_RxLev;
    // A weak carrier is marked searched whatever its status was, including a known PLMN, so
    // rrm51_32GetNextHighestCell passes over it.
    if (weak) {
      status = RRM_ST_SEARCHED;
    } else if (vp_Type == 3 && status <= RRM_ST_SEARCHED && !rrm_IsInCellList(vp_Arfcn)) {
      status = RRM_ST_NOT_SEARCHED;  // to be searched again
    }
    *e = Entry(status, level);
    return;
  }
  // For a non-GSM carrier the new level is not stored, because the low bits are its countdown.
  // Only type 3 changes the entry: while not camped, a count of 3 becomes 2 and a count of 1 ends
  // in searched with level 0. While camped the count stays, unless the carrier is weak.
  if (vp_Type != 3) return;
  u8 count = Level(*e);
  if (v_rrm_CampedStatus == RRM_NOT_CAMPED && count > 0) --count;
  *e = (count == 0 || weak) ? Entry(RRM_ST_SEARCHED, 0) : Entry(RRM_ST_NOT_GSM, count);
}

u8 rrm51_35GetRxLevFromLevelList(u16 vp_Arfcn) {
  u8* e = EntryOf(vp_Arfcn, 0x0C332300);
  if (e == nullptr) return 0;
  // The low bits are a countdown here, not a level; this is reported but the value is still
  // returned.
  if (Status(*e) == RRM_ST_NOT_GSM) rrm_Report(0x0C332301);
  return Level(*e);
}

void rrm51_36SetPowerLevListSearchStatus(u16 vp_Arfcn, u8 vp_What) {
  u8* e = EntryOf(vp_Arfcn, 0x0C332400);
  if (e == nullptr) return;
  const u8 status = Status(*e);
  switch (vp_What) {
    case 1:
      // Leaving the non-GSM status also drops the countdown, which would otherwise be read as a
      // level.
      if (status == RRM_ST_NOT_GSM || status == RRM_ST_KNOWN_PLMN) rrm_Report(0x0C332401);
      *e = Entry(RRM_ST_SEARCHED, status == RRM_ST_NOT_GSM ? 0 : Level(*e));
      break;
    case 2:
      if (status == RRM_ST_NOT_GSM && !rrm_IsInCampedBaList(vp_Arfcn)) rrm_Report(0x0C332402);
      *e = Entry(RRM_ST_KNOWN_PLMN, status == RRM_ST_NOT_GSM ? 0 : Level(*e));
      break;
    case 4: {
      if (status < RRM_ST_SEARCHED) rrm_Report(0x0C332403);
      // The count says how many reattempt steps the carrier is left alone, and it overwrites the
      // level. Not camped gives 1. Camped, a level above 15 or a true rrm54_19NoPlmnReq gives 4,
      // 13 to 15 gives 3, 9 to 12 gives 2, and anything lower gives 1.
      u8 count = 1;
      if (v_rrm_CampedStatus != RRM_NOT_CAMPED) {
        const u8 level = Level(*e);
        if (rrm54_19NoPlmnReq() || level > 15) {
          count = 4;
        } else if (level >= 13) {
          count = 3;
        } else if (level >= 9) {
          count = 2;
        }
      }
      *e = Entry(RRM_ST_NOT_GSM, count);
      if (v_rrm_LastIdleCampedArfcn == vp_Arfcn) v_rrm_LastIdleCampedArfcn = RRM_NO_ARFCN;
      break;
    }
    default:
      rrm_Report(0x0C332404);
      break;
  }
}

bool rrm51_37IsAlreadySearched(u16 vp_Arfcn) {
  u8* e = EntryOf(vp_Arfcn, 0x0C332500);
  // A carrier without an entry counts as not searched.
  return e != nullptr && Status(*e) != RRM_ST_NOT_SEARCHED;
}

void rrm51_39ResetAlreadySearched(u16 vp_Arfcn) {
  bool invalid = false;
  u16 idx = vp_Arfcn;
  // EntryOf does not return the band, which is needed here to find the matching counter, so the
  // validation is done directly.
  const u8 band = Validate(&idx, &invalid);
  if (band == RRM_BAND_NONE) {
    if (invalid) rrm_Report(0x0C332700);
    return;
  }
  u8& e = BandArray(band)[idx];
  e = Entry(RRM_ST_NOT_SEARCHED, Status(e) == RRM_ST_NOT_GSM ? 0 : Level(e));
  u16* counter = BandCounter(band);
  // Gives one hand-out back to the band's limit; the test keeps the unsigned counter from wrapping
  // at zero.
  if (*counter > 0) --*counter;
}

void rrm51_41ResetAllPowerLevListSearchStatus(u8 vp_Mask) {
  if (rrm54_19NoPlmnReq()) return;
  for (u8 band : kBandOrder) {
    if (!BandConfigured(band)) continue;
    u8* a = BandArray(band);
    for (u16 i = 0; i < BandSize(band); ++i) {
      const u8 status = Status(a[i]);
      // Bit 4 of the mask releases non-GSM carriers and bit 2 known PLMN carriers; a mask of 6
      // does both. They become searched, not unsearched, so they are not handed out until
      // something else reopens them.
      if ((vp_Mask & 4) && status == RRM_ST_NOT_GSM) {
        a[i] = Entry(RRM_ST_SEARCHED, 0);
      } else if ((vp_Mask & 2) && status == RRM_ST_KNOWN_PLMN) {
        a[i] = Entry(RRM_ST_SEARCHED, Level(a[i]));
      }
    }
  }
}

bool rrm51_42IsKnownPlmnCell(u16 vp_Arfcn) {
  u8* e = EntryOf(vp_Arfcn, 0x0C332A00);
  return e != nullptr && Status(*e) == RRM_ST_KNOWN_PLMN;
}

void rrm51_43UpdateNonGsmCellReattemptDelay() {
  for (u8 band : kBandOrder) {
    if (!BandConfigured(band)) continue;
    u8* a = BandArray(band);
    for (u16 i = 0; i < BandSize(band); ++i) {
      if (Status(a[i]) != RRM_ST_NOT_GSM) continue;
      // A count of 2 becomes 1, and a count of 1 ends the delay. The test on zero keeps the
      // subtraction from wrapping.
      const u8 count = Level(a[i]) > 0 ? static_cast<u8>(Level(a[i]) - 1) : 0;
      a[i] = count == 0 ? Entry(RRM_ST_SEARCHED, 0) : Entry(RRM_ST_NOT_GSM, count);
    }
  }
}

bool rrm51_44IsNonGsmCell(u16 vp_Arfcn) {
  u8* e = EntryOf(vp_Arfcn, 0x0C332C00);
  return e != nullptr && Status(*e) == RRM_ST_NOT_GSM;
}

u16 rrm51_32GetNextHighestCell(u8 vp_Mode, u8 vp_MinRxLev, u8* pp_Level, u8 vp_NoMark) {
  if (IsTraceEnable()) {
    tra1_3trace(PROCESS_RR, "51_32 SM %d MinRxL %d IsT %d G850 %d P1900 %d G900 %d D1800 %d", vp_Mode, vp_MinRxLev,
                vp_NoMark, v_rrm_searched_cells_850, v_rrm_searched_cells_1900, v_rrm_searched_cells_900,
                v_rrm_searched_cells_1800);
  }
  const u32 handed_out = static_cast<u32>(v_rrm_searched_cells_850) + v_rrm_searched_cells_900 +
                         v_rrm_searched_cells_1800 + v_rrm_searched_cells_1900;
  // Mode 1 has one limit for all bands together: the search still goes on at 80 counted hand-outs
  // and ends at 81. The other modes limit each band separately in the loop below.
  if (vp_Mode == 1 && handed_out > 80) {
    *pp_Level = 255;
    return RRM_NO_ARFCN;
  }
  u8 min = vp_MinRxLev;
  // This replaces the caller's minimum, even a higher one.
  if (s_rrm_Flags.all_plmns_search || s_rrm_Flags.hplmn_search) min = 4;

  u8 best_band = RRM_BAND_NONE;
  u16 best_index = 0;
  // Starting below zero lets a carrier of level 0 win when the minimum is 0.
  int best_level = -1;
  for (u8 band : kBandOrder) {  // order of preference among equal levels
    if (!BandConfigured(band)) continue;
    if (vp_Mode != 1 && *BandCounter(band) >= (band == RRM_BAND_850 ? 30 : 40)) continue;
    const u8* a = BandArray(band);
    for (u16 i = 0; i < BandSize(band); ++i) {
      if (Status(a[i]) != RRM_ST_NOT_SEARCHED || Level(a[i]) < min) continue;
      // The strict comparison keeps the first of equal levels, so ties go to the earlier band in
      // kBandOrder and then to the lower index.
      if (Level(a[i]) > best_level) {
        best_level = Level(a[i]);
        best_band = band;
        best_index = i;
      }
    }
  }
  if (best_band == RRM_BAND_NONE) {
    *pp_Level = 255;
    return RRM_NO_ARFCN;
  }
  *pp_Level = static_cast<u8>(best_level);
  // Marking is what makes the next call move on to another carrier. With vp_NoMark set, neither
  // the entry nor the counter changes, and a repeated call gives the same answer while the list
  // stays the same.
  if (!vp_NoMark) {
    u8& e = BandArray(best_band)[best_index];
    e = Entry(RRM_ST_SEARCHED, Level(e));
    ++*BandCounter(best_band);
  }
  return ArfcnOf(best_band, best_index);
}
