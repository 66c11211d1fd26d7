// Directory supervisor: the list model, the RAM image and its division, the name keys and the
// two sorted views, and the research of a record.
#include <cstring>

#include "spd_priv.h"
#include "strlib.h"
#include "upv0fct.h"
#include "upv5ucs2.h"
#include "upvsap.h"

// One block holds, in this order, the number view, the name view, one comparison octet per visible
// SPD_BDN record, then the record areas by list type. spd4_01RamSplitAlgo places them, so a
// pointer into the image is stale after a new division.
u8 a_spd_Phonebook[SPD_IMAGE_SIZE];
t_spd_ListConfig a_spd_ListConfig[SPD_NB_LISTS];
// One count serves both views, because a record is added to both or removed from both.
u16 v_spd_NbSortRecord = 0;
// The number of number-view entries in the subset of the current number search.
u16 v_spd_PhoneNumNbSubRecord = 0;
// 15 means no number search is in progress; otherwise this is the length of the search string,
// capped at 14. The entries of the subset carry the same value in their own level field.
u8 v_spd_PhoneNumLevel = 15;
void spd_SetPhoneNumLevel(u8 vp_Level) { v_spd_PhoneNumLevel = vp_Level; }

namespace {

// SIM file index, RAM record size and APPI bit of list types 0-14.
constexpr u8 k_FileIndex[SPD_NB_LISTS] = {11, 12, 15, 46, 17, 44, 21, 84, 14, 83, 18, 19, 20, 22, 0};
// The 35 octets of type 5 are 3 header octets, 20 of alpha tag and 12 of digits. The size for the
// number lists has to match t_spd_RecordRAM, since spd4_Ram casts the raw octets to it.
constexpr u8 k_RecordSize[SPD_NB_LISTS] = {116, 116, 116, 116, 116, 35, 116, 9, 9, 13, 13, 13, 13, 13, 4};
// The bit is not 1 << type: types 5 and 6 have 0x0040 and 0x0020. A type with 0 matches no bitmap,
// so the searches over the views pass it by.
constexpr u16 k_AppiBit[SPD_NB_LISTS] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0040, 0x0020, 0,
                                         0,      0,      0,      0,      0,      0,      0};

u16 v_NameCap = 0, v_NumCap = 0;  // view capacities in entries
// A number-view entry has four octets: the digit set (low octet first), the zero-based record
// index, then the list in the high nibble and the search level in the low one. A name-view entry
// has two: the list and the zero-based index.
u8* p_NumView = a_spd_Phonebook;
u8* p_NameView = a_spd_Phonebook;
// A search by initials puts the entries it found at the head of the name view; the view as it was
// is kept here (at most 255 entries) and put back before the next search and before any change.
u8 a_Spd_backup_SpdArray[510];
// The view size when the backup was made; the backup is copied back only if the view still has
// this size.
u16 v_spd_BackupCount = 0;
u8 gv_SearchedString_Initials = 0;  // 0x7F: the name view is in search order and must be restored
u16 v_CountSIMSearchIndex = 0;      // the entries the last search by initials found
u16 a_Spd_Temp_SearchIndex[255];    // their name-view positions, in name order
u8* p_Compar = a_spd_Phonebook;
u8 a_Scratch[SPD_IMAGE_SIZE];  // the previous image while the lists are re-laid out

// Number-search state (type 21).
char a_SearchString[12] = {};
// The list bits of the last number search. A new search can build on the old subset only when its
// bits are the same.
u16 v_SearchBits = 0;

u8 NumList(u16 i) { return static_cast<u8>(p_NumView[4 * i + 3] >> 4); }
u8 NumIdx(u16 i) { return p_NumView[4 * i + 2]; }
u8 NumLevel(u16 i) { return static_cast<u8>(p_NumView[4 * i + 3] & 0x0F); }
void SetNumLevel(u16 i, u8 vp_Level) {
  p_NumView[4 * i + 3] = static_cast<u8>((p_NumView[4 * i + 3] & 0xF0) | (vp_Level & 0x0F));
}
u16 NumDigits(u16 i) { return static_cast<u16>(p_NumView[4 * i] | p_NumView[4 * i + 1] << 8); }

// The pointer is not tested, so the list and index must name a visible record of a number list, as
// the view entries do. The index is zero-based, while spd4_Ram counts from 1.
const u8* Key(u8 vp_List, u8 vp_Idx) { return spd4_Ram(vp_List, static_cast<u8>(vp_Idx + 1))->a_Checksum; }

// The extension record of type 2 that a record names, null when none.
const u8* ExtOf(u8 vp_List, const t_spd_RecordRAM* r) {
  const u8 ext = spd4_72ExtListAssociated(vp_List);
  // Both 0 and 0xFF in v_EXTId mean that the record names no extension.
  if (ext == SPD_NO_LIST || r->v_EXTId == 0 || r->v_EXTId == 0xFF) return nullptr;
  const u8* e = spd4_Record(ext, r->v_EXTId);
  return e != nullptr && e[0] == 2 ? e : nullptr;
}

// BCD digits (low nibble first) compared up to a filler; -1, 0, 1.
int BcdCmp(const u8* a, u8 na, const u8* b, u8 nb) {
  // Octets 21 F3 read as the digits 1 2 3. Against 21 43 (1 2 3 4) the first three digits are
  // equal, then the filler meets 4 and the result is -1: a number sorts before a longer one that
  // begins with it.
  const u8 n = na < nb ? na : nb;
  for (u8 i = 0; i < n; ++i)
    for (int half = 0; half < 2; ++half) {
      const u8 da = half ? a[i] >> 4 : a[i] & 0xF, db = half ? b[i] >> 4 : b[i] & 0xF;
      if (da == 0xF && db == 0xF) return 0;
      if (da == 0xF) return -1;
      if (db == 0xF) return 1;
      if (da != db) return da < db ? -1 : 1;
    }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Keys are written high octet first, so plain octet order is also the order of the weights.
int Cmp40(const u8* a, const u8* b) { return std::memcmp(a, b, SPD_KEY); }

}  // namespace

u8* spd4_NameView() { return p_NameView; }
// Gives the address of the comparison octet of a SPD_BDN record, counted from 1, or null outside
// the visible records.
u8* spd4_ComparisonMethod(u8 vp_Record) {
  return vp_Record >= 1 && vp_Record <= a_spd_ListConfig[SPD_BDN].v_VisibleSize ? p_Compar + vp_Record - 1 : nullptr;
}
u8* spd4_NumberView() { return p_NumView; }
// An entry needs room in both views, so the smaller capacity is the limit.
u16 spd4_ViewCapacity() { return v_NameCap < v_NumCap ? v_NameCap : v_NumCap; }

u8 spd4_RecordSize(u8 vp_List) { return vp_List < SPD_NB_LISTS ? k_RecordSize[vp_List] : 0; }
u8 spd4_FileIndex(u8 vp_List) { return vp_List < SPD_NB_LISTS ? k_FileIndex[vp_List] : 0; }
u16 spd4_AppiBit(u8 vp_List) { return vp_List < SPD_NB_LISTS ? k_AppiBit[vp_List] : 0; }
// The test is for equality, not for a common bit. A bitmap that names several lists therefore
// gives SPD_NO_LIST, which is how spd4_02ManageResearch tells one list from a combination.
u8 spd4_ListOfAppiBit(u16 vp_Bits) {
  for (u8 l = 0; l <= SPD_BDN; ++l)
    if (k_AppiBit[l] == vp_Bits) return l;
  for (u8 l = SPD_FIRST_SUBLIST; l < SPD_FIRST_SUBLIST + SPD_NB_SUBLISTS; ++l)
    if (spd2_SubListBit(l) == vp_Bits) return l;
  return SPD_NO_LIST;
}
// These are the lists whose RAM records have the t_spd_RecordRAM layout, with name keys and a
// place in the views.
bool spd4_IsNumberList(u8 vp_List) { return vp_List <= SPD_SDN || vp_List == SPD_BDN; }

u8 spd4_72ExtListAssociated(u8 vp_List) {
  switch (vp_List) {
    case SPD_ADN:
    case SPD_INFNB:
      return SPD_EXT1;
    case SPD_FDN:
      return SPD_EXT1 + 1;
    case SPD_SDN:
      return SPD_EXT1 + 2;
    case SPD_BDN:
      return SPD_EXT4;
    case SPD_MSISDN:
    case SPD_MBOXN:
      // Where these two lists keep their extensions depends on the card: SPD_EXT1 when the SIM has
      // the list's file, SPD_EXTE when it has not. spd4_75CcpListAssociated makes the same choice
      // for capability records.
      return upv1_19ExistingSimFile(k_FileIndex[vp_List]) ? SPD_EXT1 : SPD_EXTE;
    default:
      return SPD_NO_LIST;
  }
}
u8 spd4_75CcpListAssociated(u8 vp_List) {
  if (vp_List == SPD_MSISDN || vp_List == SPD_MBOXN)
    return upv1_19ExistingSimFile(k_FileIndex[vp_List]) ? SPD_CCP : SPD_CCPE;
  return vp_List <= SPD_BDN ? SPD_CCP : SPD_NO_LIST;
}

// Record numbers start at 1. The result is null for record 0, for a record beyond the visible
// part, and for a list that has no area in the image yet, so callers use it as the range check as
// well.
u8* spd4_Record(u8 vp_List, u8 vp_Record) {
  if (vp_List > SPD_EXT4 || vp_Record == 0) return nullptr;
  const t_spd_ListConfig& c = a_spd_ListConfig[vp_List];
  if (c.p_RamAddress == nullptr || vp_Record > c.v_VisibleSize) return nullptr;
  return c.p_RamAddress + static_cast<u32>(vp_Record - 1) * k_RecordSize[vp_List];
}
t_spd_RecordRAM* spd4_Ram(u8 vp_List, u8 vp_Record) {
  return spd4_IsNumberList(vp_List) ? reinterpret_cast<t_spd_RecordRAM*>(spd4_Record(vp_List, vp_Record)) : nullptr;
}

// Whether a record as the card gives it is used (GSM 11.11 10.5.1: alpha identifier, then the
// number's length octet).
bool spd4_SimRecordUsed(u8 vp_List, const u8* p, u16 n) {
  // Without data there is no first octet to read, so the record counts as unused.
  if (n == 0) return false;
  if (!spd4_IsNumberList(vp_List)) return p[0] != 0xFF;
  const u8 l = a_spd_ListConfig[vp_List].v_SIMNameLength;
  bool alpha = false;
  if (l != 0 && l <= n) {
    // The first octet selects the test: below 0x80 it is already a character; after 0x80 one of
    // the next two octets must differ from 0xFF; after 0x81 or 0x82 the second octet is a
    // character count and must be neither 0 nor 0xFF. Any other value, 0xFF included, means no
    // name.
    if (p[0] < 0x80)
      alpha = true;
    else if (p[0] == 0x80)
      alpha = (l > 1 && p[1] != 0xFF) || (l > 2 && p[2] != 0xFF);
    else if (p[0] == 0x81 || p[0] == 0x82)
      alpha = l > 1 && p[1] != 0 && p[1] != 0xFF;
  }
  // The length octet follows the alpha identifier directly. A record with a number but no name is
  // still used, and so is one with a name but no number.
  const bool number = l < n && p[l] >= 1 && p[l] <= 254;
  return alpha || number;
}

bool spd4_RamUsed(u8 vp_List, u8 vp_Record) {
  const u8* r = spd4_Record(vp_List, vp_Record);
  if (r == nullptr) return false;
  // Outside the number lists, a first octet of 0xFF marks a free record. From SPD_EXTE on, the
  // pair 00 FF is free too.
  if (!spd4_IsNumberList(vp_List)) return r[0] != 0xFF && !(vp_List >= SPD_EXTE && r[0] == 0x00 && r[1] == 0xFF);
  const auto* ram = reinterpret_cast<const t_spd_RecordRAM*>(r);
  // The mask drops the flag of the second key kind. A record filled with 0xFF has 127 under the
  // mask and no valid number length, so it reads as unused without any further set-up.
  return (ram->v_NameInfo & 0x7F) != 127 || (ram->a_PhoneNum[0] >= 1 && ram->a_PhoneNum[0] <= 254);
}

// ---- Name keys --------------------------------------------------------------------------------

namespace {

// The name's characters (at most 20 UCS-2) and whether it is a UCS-2 name.
u8 NameChars(const u8* pp_Name, u8 vp_Length, u16* pp_Chars, bool* pp_Ucs2) {
  *pp_Ucs2 = false;
  // This comes before the coding octet is read, since an empty name has none.
  if (vp_Length == 0) return 0;
  u8 n = 0;
  if (pp_Name[0] == 0x80 || pp_Name[0] == 0x81 || pp_Name[0] == 0x82) {
    *pp_Ucs2 = true;
    // One coding octet plus 20 characters of two octets. The three UCS-2 codings are brought to
    // the 0x80 form, so one loop reads them all.
    u8 rec80[1 + 2 * 20];
    upv5_2AllUcs2RecStrToUcs2RecStrType80(rec80, pp_Name, sizeof rec80, vp_Length);
    for (u8 i = 0; i < 20; ++i) {
      const u16 c = static_cast<u16>(rec80[1 + 2 * i] << 8 | rec80[2 + 2 * i]);
      if (c == 0xFFFF) break;
      pp_Chars[n++] = c;
    }
    return n;
  }
  for (u8 i = 0; i < vp_Length && i < 20; ++i) {
    // This drops the 0xFF filler and any other octet that is not a GSM character. A dropped octet
    // still uses up one of the 20 positions read.
    if (pp_Name[i] >= 0x80) continue;
    u8 u[2];
    upv5_10GsmRecChrToUcs2RecChr(pp_Name[i], u);
    pp_Chars[n++] = static_cast<u16>(u[0] << 8 | u[1]);
  }
  return n;
}

}  // namespace

bool spd4_NeedsZoom(const u8* pp_Name, u8 vp_Length) {
  u16 c[20];
  bool ucs2 = false;
  const u8 n = NameChars(pp_Name, vp_Length, c, &ucs2);
  return ucs2 && n != 0 && str08_Ucs2StringNeedZoom(c, static_cast<u16>(2 * n)) != 0;
}

// Builds the 40-octet sort key of a name and an info octet: 127 for no name, 2 for a UCS-2 name
// that needs zoom, 1 for other names, with 0x80 added when the key is of the second kind. Code
// that compares weights has to test that flag first.
void spd4_61ComputeChecksum(const u8* pp_Name, u8 vp_Length, u8* pp_Key, u8* pp_Info) {
  // The zeros matter: both kinds of key also read the characters past the end of the name.
  u16 c[20] = {};
  bool ucs2 = false;
  const u8 n = NameChars(pp_Name, vp_Length, c, &ucs2);
  if (n == 0) {
    // No key is greater than 0xFF throughout, so records without a name gather at the end of the
    // name view.
    std::memset(pp_Key, 0xFF, SPD_KEY);
    *pp_Info = 127;
    return;
  }
  *pp_Info = ucs2 && str08_Ucs2StringNeedZoom(c, static_cast<u16>(2 * n)) != 0 ? 2 : 1;
  std::memset(pp_Key, 0, SPD_KEY);
  // The first character alone decides the kind of key.
  const u16 w0 = upv5_13GetPCCAlphabeticalWeight(c[0]);
  if (w0 != UPV_NO_WEIGHT) {
    // Low 12 bits of the 20 weights, packed big-endian, then their high 4 bits two per octet.
    for (u8 i = 0; i < 20; ++i) {
      u16 w = upv5_13GetPCCAlphabeticalWeight(c[i]);
      // A later character without a weight takes part with its own code, so the key stays of the
      // first kind.
      if (w == UPV_NO_WEIGHT) w = c[i];
      const u16 lo = w & 0x0FFF;
      const u16 bit = static_cast<u16>(12 * i);
      const u16 o = bit / 8;
      // Two weights share three octets: an even character starts on an octet boundary, an odd one
      // in the middle. Weights 0x1234 and 0x5678 give the octets 23 46 78 here, and their high
      // nibbles give 0x15 in octet 30.
      if ((bit & 7) == 0) {
        pp_Key[o] = static_cast<u8>(lo >> 4);
        pp_Key[o + 1] = static_cast<u8>((lo & 0xF) << 4);
      } else {
        pp_Key[o] = static_cast<u8>(pp_Key[o] | lo >> 8);
        pp_Key[o + 1] = static_cast<u8>(lo);
      }
      const u8 hi = static_cast<u8>(w >> 12);
      // The low parts fill octets 0 to 29, and the high nibbles fill octets 30 to 39. A comparison
      // therefore sees the low 12 bits of the whole name first, and the high bits only break ties.
      pp_Key[30 + i / 2] = static_cast<u8>(pp_Key[30 + i / 2] | (i & 1 ? hi : hi << 4));
    }
    return;
  }
  // Second kind: the first character's range value, then the characters themselves.
  *pp_Info = static_cast<u8>(*pp_Info | 0x80);
  const u16 range = upv5_12IsUCS2CharInRange(c[0]);
  pp_Key[0] = static_cast<u8>(range >> 8), pp_Key[1] = static_cast<u8>(range);
  // 2 octets of range value and 19 characters make 40, so a 20th character has no influence on
  // this key.
  for (u8 i = 0; i < 19; ++i) pp_Key[2 + 2 * i] = static_cast<u8>(c[i] >> 8), pp_Key[3 + 2 * i] = static_cast<u8>(c[i]);
}

// Fills both key pairs of a record from a_Name, which must already be in place. The second pair
// serves the search by initials.
void spd4_ComputeKeys(t_spd_RecordRAM* r, u8 vp_NameLength) {
  spd4_61ComputeChecksum(r->a_Name, vp_NameLength, r->a_Checksum, &r->v_NameInfo);
  // The second word: after the first run of spaces (U+0020 for UCS-2 names).
  u16 c[20];
  bool ucs2 = false;
  const u8 n = NameChars(r->a_Name, vp_NameLength, c, &ucs2);
  u8 i = 0;
  while (i < n && c[i] != 0x20) ++i;
  while (i < n && c[i] == 0x20) ++i;
  std::memset(r->a_SecondChecksum, 0, SPD_KEY);
  r->v_SecondNameInfo = 0;
  // No second word: the name is empty, has no space, or ends with its spaces; info 0 records this.
  // "Jean  Paul" gives i = 6 and the key of "Paul", while "Jean" gives i = n = 4 and stops here.
  if (i == 0 || i >= n) return;
  // The rest as a 0x80 record so that the key function reads it as it reads any name.
  u8 rest[1 + 2 * 20];
  std::memset(rest, 0xFF, sizeof rest);
  rest[0] = 0x80;
  for (u8 k = i; k < n; ++k)
    rest[1 + 2 * (k - i)] = static_cast<u8>(c[k] >> 8), rest[2 + 2 * (k - i)] = static_cast<u8>(c[k]);
  if (!ucs2) {
    // A GSM name keeps its GSM characters: the key of the octets after the spaces.
    u8 gsm[20];
    u8 m = 0;
    // i counts characters, not octets, because NameChars left out the octets from 0x80 up. seen
    // therefore counts just the octets kept, so that both loops mean the same position.
    for (u8 k = 0, seen = 0; k < vp_NameLength && k < 20; ++k) {
      if (r->a_Name[k] >= 0x80) continue;
      if (seen++ >= i) gsm[m++] = r->a_Name[k];
    }
    spd4_61ComputeChecksum(gsm, m, r->a_SecondChecksum, &r->v_SecondNameInfo);
    return;
  }
  spd4_61ComputeChecksum(rest, static_cast<u8>(1 + 2 * (n - i)), r->a_SecondChecksum, &r->v_SecondNameInfo);
}

// Lays out one card record of n octets in its RAM form. It does not touch the views; the entry has
// to be refreshed with spd4_UpdateSortRecord, or its place no longer fits the new key.
void spd4_10CopySimRecordInRam(u8 vp_List, u8 vp_Record, const u8* p, u16 n) {
  u8* dst = spd4_Record(vp_List, vp_Record);
  if (dst == nullptr) return;
  const t_spd_ListConfig& c = a_spd_ListConfig[vp_List];
  const u8 size = k_RecordSize[vp_List];
  std::memset(dst, 0xFF, size);
  // Octets the card did not deliver read as 0xFF, the value of an unused field, so a short record
  // needs no special case.
  auto at = [&](u16 i) -> u8 { return i < n ? p[i] : 0xFF; };
  if (spd4_IsNumberList(vp_List)) {
    auto* r = reinterpret_cast<t_spd_RecordRAM*>(dst);
    // The fields after the name are found with the card's alpha length, even though at most 20
    // name octets are kept. With a length of 30 the number starts at octet 30, the CCP identifier
    // is at 42, the extension at 43 and the comparison octet at 44.
    const u8 l = c.v_SIMNameLength;
    for (u8 i = 0; i < c.v_NameLength && i < 20; ++i) r->a_Name[i] = at(i);
    for (u8 i = 0; i < 12; ++i) r->a_PhoneNum[i] = at(static_cast<u16>(l + i));
    r->v_CCPId = at(static_cast<u16>(l + 12));
    r->v_EXTId = at(static_cast<u16>(l + 13));
    spd4_ComputeKeys(r, c.v_NameLength);
    if (vp_List == SPD_BDN && vp_Record <= a_spd_ListConfig[SPD_BDN].v_VisibleSize)
      p_Compar[vp_Record - 1] = at(static_cast<u16>(l + 14));
    return;
  }
  if (vp_List == SPD_INFNB) {
    // {flags, entry type, extension, alpha tag[20], digit section[12]} from {alpha length,
    // status, alpha, number, extension}.
    const u8 alen = at(0);
    dst[0] = at(1);
    const u16 numAt = static_cast<u16>(2 + alen);
    // n - 1 is computed as an int, so with n = 0 it is -1 and the test fails as it should.
    dst[1] = numAt < n - 1 && at(numAt) != 0xFF ? 1 : 0;
    dst[2] = n != 0 ? p[n - 1] : 0xFF;
    for (u8 i = 0; i < 20 && i < alen; ++i) dst[3 + i] = at(static_cast<u16>(2 + i));
    // The extra 1 keeps the last octet, the extension, out of the digits. In a 10-octet record
    // with alpha length 2, the digits are octets 4 to 8 and octet 9 is the extension.
    for (u8 i = 0; i < 12 && numAt + i + 1u < n; ++i) dst[23 + i] = at(static_cast<u16>(numAt + i));
    return;
  }
  for (u8 i = 0; i < size && i < n; ++i) dst[i] = p[i];
}

// ---- Image division ---------------------------------------------------------------------------

void spd4_01RamSplitAlgo() {
  // The division has two groups. The first is served in full if it fits; the lists up to SPD_MBOXN
  // share what is left, in proportion to their real sizes.
  auto R = [](u8 t) { return static_cast<float>(a_spd_ListConfig[t].v_RealSize); };
  // 122 is the full cost of a number record: 116 octets in its list, 4 in the number view and 2 in
  // the name view. SPD_BDN adds one comparison octet per record. These factors must follow any
  // change in k_RecordSize or in the view entries.
  const float F = (R(SPD_SDN) + R(SPD_BDN)) * 122 + (R(SPD_EXTE) + R(10) + R(11) + R(12) + R(13)) * 13 +
                  (R(SPD_CCP) + R(SPD_CCPE)) * 9 + R(SPD_BDN) + R(SPD_INFNB) * 35;
  const float S = (R(SPD_ADN) + R(SPD_FDN) + R(SPD_MSISDN) + R(SPD_MBOXN)) * 122;
  float rf = 1.0f, rs = 1.0f;
  // When the first group alone is too large, it is scaled down itself and the other lists get no
  // visible records.
  if (F > SPD_IMAGE_SIZE) {
    rf = SPD_IMAGE_SIZE / F;
    rs = 0.0f;
  } else if (S > 0) {
    // This may exceed 1 when there is room to spare; cut is then false and the lists keep their
    // real size.
    rs = (SPD_IMAGE_SIZE - F) / S;
  }
  const bool cut = rs < 1.0f;
  for (u8 t = 0; t <= SPD_EXT4; ++t) {
    const bool scalable = t <= SPD_MBOXN;
    const float ratio = scalable ? (cut ? rs : 1.0f) : rf;
    // Rounding down keeps the areas within the space computed. With a ratio of 0.5, a list of 101
    // records shows 50.
    a_spd_ListConfig[t].v_VisibleSize = static_cast<u8>(R(t) * ratio);
  }
  a_spd_ListConfig[SPD_CLIST].v_VisibleSize = a_spd_ListConfig[SPD_CLIST].v_RealSize = SPD_CLIST_SIZE;
  a_spd_ListConfig[SPD_CLIST].v_NameLength = sizeof(t_spd_RecordEeprom);
  const float A = R(SPD_ADN) + R(SPD_FDN) + R(SPD_MSISDN) + R(SPD_MBOXN), B = R(SPD_SDN) + R(SPD_BDN);
  u32 nameOct = 0, numOct = 0;
  if (cut) {
    // The rounding is done on the sum and not list by list, so the views have room for at least as
    // many entries as the lists show records.
    nameOct = static_cast<u32>(2 * A * rs) + static_cast<u32>(2 * B * rf);
    numOct = static_cast<u32>(4 * A * rs) + static_cast<u32>(4 * B * rf);
  } else {
    nameOct = static_cast<u32>(2 * (A + B)), numOct = static_cast<u32>(4 * (A + B));
  }
  v_NameCap = static_cast<u16>(nameOct / 2), v_NumCap = static_cast<u16>(numOct / 4);
  u8* p = a_spd_Phonebook;
  p_NumView = p, p += numOct;
  p_NameView = p, p += nameOct;
  gv_SearchedString_Initials = 0;  // a new layout: no view to put back
  // This array must stay right before the first record area, because spd4_Relayout finds the
  // previous one by that position.
  p_Compar = p, p += a_spd_ListConfig[SPD_BDN].v_VisibleSize;
  for (u8 t = 0; t <= SPD_EXT4; ++t) {
    a_spd_ListConfig[t].p_RamAddress = p;
    p += static_cast<u32>(a_spd_ListConfig[t].v_VisibleSize) * k_RecordSize[t];
  }
}

// After a new division: the records that still fit move to their new places, the counters of
// the lists kept follow, and both views are built again from the records.
void spd4_Relayout(const t_spd_ListConfig* pp_Previous) {
  // The new areas can overlap the old ones, so the moves read from a copy of the whole image.
  // pp_Previous must be the configuration saved before spd4_01RamSplitAlgo ran, as its old
  // addresses give the offsets into this copy.
  std::memcpy(a_Scratch, a_spd_Phonebook, sizeof a_Scratch);
  const u8* old_compar = nullptr;
  {
    // The previous comparison array sits right before the previous ADN area.
    const u8* old_adn = pp_Previous[SPD_ADN].p_RamAddress;
    if (old_adn != nullptr) old_compar = a_Scratch + (old_adn - a_spd_Phonebook) - pp_Previous[SPD_BDN].v_VisibleSize;
  }
  // Records that a list gains by growing then read as unused.
  std::memset(a_spd_Phonebook, 0xFF, sizeof a_spd_Phonebook);
  for (u8 t = 0; t <= SPD_EXT4; ++t) {
    const t_spd_ListConfig& o = pp_Previous[t];
    t_spd_ListConfig& c = a_spd_ListConfig[t];
    if (o.p_RamAddress == nullptr) continue;
    // When a list shrinks, its records beyond the new visible size are not carried over.
    const u8 keep = o.v_VisibleSize < c.v_VisibleSize ? o.v_VisibleSize : c.v_VisibleSize;
    std::memcpy(c.p_RamAddress, a_Scratch + (o.p_RamAddress - a_spd_Phonebook),
                static_cast<u32>(keep) * k_RecordSize[t]);
    // A list still to be read has no valid counters to renew, and the loop below keeps its records
    // out of the views as well.
    if (c.v_InitFlag == SPD_FLAG_TO_READ) continue;
    spd4_Recount(t);  // the counters of a list kept as it was
  }
  if (old_compar != nullptr) {
    const u8 keep = pp_Previous[SPD_BDN].v_VisibleSize < a_spd_ListConfig[SPD_BDN].v_VisibleSize
                        ? pp_Previous[SPD_BDN].v_VisibleSize
                        : a_spd_ListConfig[SPD_BDN].v_VisibleSize;
    std::memcpy(p_Compar, old_compar, keep);
  }
  // The old view contents are not moved. The count must be 0 before the first spd4_AddSortRecord,
  // or its search would run over entries that are no longer there.
  v_spd_NbSortRecord = 0;
  spd4_ResetNumberSearch();
  for (u8 t = 0; t <= SPD_BDN; ++t) {
    if (!spd4_IsNumberList(t) || a_spd_ListConfig[t].v_InitFlag == SPD_FLAG_TO_READ) continue;
    for (u8 r = 1; r <= a_spd_ListConfig[t].v_VisibleSize; ++r)
      if (spd4_RamUsed(t, r)) spd4_AddSortRecord(t, static_cast<u8>(r - 1));
  }
}

void spd4_Recount(u8 vp_List) {
  t_spd_ListConfig& c = a_spd_ListConfig[vp_List];
  // 0 in the first, last and first-free fields means that there is no such record.
  c.v_NbFull = c.v_NbUCS2 = c.v_FirstInList = c.v_LastInList = c.v_FirstFreeInList = 0;
  for (u8 r = 1; r <= c.v_VisibleSize; ++r) {
    if (spd4_RamUsed(vp_List, r)) {
      ++c.v_NbFull;
      if (c.v_FirstInList == 0) c.v_FirstInList = r;
      c.v_LastInList = r;
      const t_spd_RecordRAM* ram = spd4_Ram(vp_List, r);
      // Info 2 marks UCS-2 names that need zoom, so other UCS-2 names are not counted here.
      if (ram != nullptr && (ram->v_NameInfo & 0x7F) == 2) ++c.v_NbUCS2;
    } else if (c.v_FirstFreeInList == 0) {
      c.v_FirstFreeInList = r;
    }
  }
}

// ---- Views ------------------------------------------------------------------------------------

int spd4_104PhoneNumRecordsCmp(u8 la, u8 ia, u8 lb, u8 ib) {
  const t_spd_RecordRAM* a = spd4_Ram(la, static_cast<u8>(ia + 1));
  const t_spd_RecordRAM* b = spd4_Ram(lb, static_cast<u8>(ib + 1));
  auto len = [](const t_spd_RecordRAM* r) -> u8 {
    // A length of 0xFF counts as no number, and longer values are held to the 11 octets of the
    // field.
    const u8 l = r->a_PhoneNum[0] == 0xFF ? 0 : r->a_PhoneNum[0];
    return l > 11 ? 11 : l;
  };
  const u8 na = len(a), nb = len(b);
  // Records without a number sort after those that have one.
  if (na == 0 || nb == 0) return na == nb ? 0 : (na == 0 ? 1 : -1);
  // The type octet is compared before the digits, so numbers of one type stand together: 0x81
  // comes before 0x91 whatever the digits are.
  if (a->a_PhoneNum[1] != b->a_PhoneNum[1]) return a->a_PhoneNum[1] < b->a_PhoneNum[1] ? -1 : 1;
  const int d = BcdCmp(a->a_PhoneNum + 2, static_cast<u8>(na - 1), b->a_PhoneNum + 2, static_cast<u8>(nb - 1));
  if (d != 0) return d;
  // Only a full field, 11 octets, can go on in an extension record. If just one of the two numbers
  // has an extension, that one is the longer and sorts last.
  const u8* ea = na == 11 ? ExtOf(la, a) : nullptr;
  const u8* eb = nb == 11 ? ExtOf(lb, b) : nullptr;
  if (ea == nullptr || eb == nullptr) return ea == eb ? 0 : (ea == nullptr ? -1 : 1);
  const u8 xa = ea[1] > 9 ? 9 : ea[1], xb = eb[1] > 9 ? 9 : eb[1];
  return BcdCmp(ea + 2, xa, eb + 2, xb);
}

// Gives one bit per kind of digit present, without order or number of uses: 1 2 2 gives 0x0006.
// Bits 0 to 9 are the digits and 10 to 13 the codes A to D. NumberSubstring builds its mask with
// the same bits, so the two must change together.
u16 spd4_110PhoneNumComputeDigits(u8 vp_List, u8 vp_RamIndex) {
  u8 bcd[24];
  const u8 n = spd4_FullBcd(vp_List, static_cast<u8>(vp_RamIndex + 1), bcd);
  u16 set = 0;
  // Octets 0 and 1 are the length and the type, not digits.
  for (u8 i = 2; i < n; ++i)
    for (int half = 0; half < 2; ++half) {
      const u8 d = half ? bcd[i] >> 4 : bcd[i] & 0xF;
      if (d <= 9)
        set = static_cast<u16>(set | 1u << d);
      else if (d == 0xA)
        set |= 1u << 10;
      else if (d == 0xB)
        set |= 1u << 11;
      else if (d == 0xC)
        set |= 1u << 12;
      else if (d == 0xD)
        set |= 1u << 13;
    }
  return set;
}

void spd4_RestoreNameView() {
  if (gv_SearchedString_Initials != 0x7F) return;
  gv_SearchedString_Initials = 0;
  // spd4_AddSortRecord and spd4_RemoveRecord restore the view before they change the count, so the
  // sizes agree for a backup still in use.
  if (v_spd_BackupCount == v_spd_NbSortRecord) std::memcpy(p_NameView, a_Spd_backup_SpdArray, 2u * v_spd_BackupCount);
}

// The record's keys must be computed already, and the record must not yet be in the views, since a
// duplicate is not looked for. When the views are full, the record stays out of both.
void spd4_AddSortRecord(u8 vp_List, u8 vp_RamIndex) {
  // The binary search needs key order, which a search by initials may have disturbed.
  spd4_RestoreNameView();
  if (v_spd_NbSortRecord >= spd4_ViewCapacity()) return;
  const u16 n = v_spd_NbSortRecord;
  // Name view: after every key not greater (equal keys keep their order), by binary search.
  const u8* key = Key(vp_List, vp_RamIndex);
  // With keys A B B C and a new B, the search ends at lo = 3, behind the equal keys.
  u16 lo = 0, hi = n;
  while (lo < hi) {
    const u16 mid = static_cast<u16>((lo + hi) / 2);
    if (Cmp40(Key(p_NameView[2 * mid], p_NameView[2 * mid + 1]), key) <= 0)
      lo = static_cast<u16>(mid + 1);
    else
      hi = mid;
  }
  std::memmove(p_NameView + 2 * (lo + 1), p_NameView + 2 * lo, 2u * (n - lo));
  p_NameView[2 * lo] = vp_List, p_NameView[2 * lo + 1] = vp_RamIndex;
  // Number view: the same search with the number comparison.
  lo = 0, hi = n;
  while (lo < hi) {
    const u16 mid = static_cast<u16>((lo + hi) / 2);
    // Equal numbers likewise keep their order of arrival.
    if (spd4_104PhoneNumRecordsCmp(NumList(mid), NumIdx(mid), vp_List, vp_RamIndex) <= 0)
      lo = static_cast<u16>(mid + 1);
    else
      hi = mid;
  }
  std::memmove(p_NumView + 4 * (lo + 1), p_NumView + 4 * lo, 4u * (n - lo));
  const u16 set = spd4_110PhoneNumComputeDigits(vp_List, vp_RamIndex);
  p_NumView[4 * lo] = static_cast<u8>(set), p_NumView[4 * lo + 1] = static_cast<u8>(set >> 8);
  p_NumView[4 * lo + 2] = vp_RamIndex;
  // Level 15 means outside the search subset; the test below may still put the record into it.
  p_NumView[4 * lo + 3] = static_cast<u8>(vp_List << 4 | 15);
  v_spd_NbSortRecord = static_cast<u16>(n + 1);
  // A number search in progress takes the new record when it matches.
  if (v_spd_PhoneNumLevel != 15 && (v_SearchBits & spd4_AppiBit(vp_List)) != 0) {
    char text[44];
    spd4_NumberText(vp_List, static_cast<u8>(vp_RamIndex + 1), text, sizeof text);
    if (std::strstr(text, a_SearchString) != nullptr) {
      // lo is still the position in the number view, from the second search.
      SetNumLevel(lo, v_spd_PhoneNumLevel);
      ++v_spd_PhoneNumNbSubRecord;
    }
  }
}

// Finds an entry by list and zero-based index, not by key, so it works even after the record's
// contents have changed. 0xFFFF means that the record is not in the views.
u16 spd4_63GetSortIndex(u8 vp_List, u8 vp_RamIndex) {
  for (u16 i = 0; i < v_spd_NbSortRecord; ++i)
    if (p_NameView[2 * i] == vp_List && p_NameView[2 * i + 1] == vp_RamIndex) return i;
  return 0xFFFF;
}

void spd4_RemoveRecord(u8 vp_List, u8 vp_RamIndex) {
  spd4_RestoreNameView();
  const u16 n = v_spd_NbSortRecord;
  const u16 i = spd4_63GetSortIndex(vp_List, vp_RamIndex);
  if (i == 0xFFFF) return;
  std::memmove(p_NameView + 2 * i, p_NameView + 2 * (i + 1), 2u * (n - i - 1));
  for (u16 k = 0; k < n; ++k)
    if (NumList(k) == vp_List && NumIdx(k) == vp_RamIndex) {
      // An entry that belonged to the search subset takes its share of the count with it.
      if (NumLevel(k) != 15 && v_spd_PhoneNumNbSubRecord != 0) --v_spd_PhoneNumNbSubRecord;
      std::memmove(p_NumView + 4 * k, p_NumView + 4 * (k + 1), 4u * (n - k - 1));
      break;
    }
  v_spd_NbSortRecord = static_cast<u16>(n - 1);
}

void spd4_RemoveList(u8 vp_List) {
  // The index is tested before it is decreased, so the loop reaches entry 0 and does nothing on an
  // empty view.
  for (u16 i = v_spd_NbSortRecord; i-- > 0;)
    if (p_NameView[2 * i] == vp_List) spd4_RemoveRecord(vp_List, p_NameView[2 * i + 1]);
}

void spd4_UpdateSortRecord(u8 vp_List, u8 vp_RamIndex) {
  // Removing comes first: with the old entry still in place under a changed key, the view would
  // not be in order and the binary search could go wrong.
  spd4_RemoveRecord(vp_List, vp_RamIndex);
  spd4_AddSortRecord(vp_List, vp_RamIndex);
}

// Gives the rank, from 1, among the entries of the lists in vp_Bits. With entries of lists 0, 1, 0
// and only the bit of list 0, the third entry has rank 2. The view is read as it stands, so after
// a search by initials the entries found are counted first.
u16 spd4_26GetAlphaIdentifier(u16 vp_Bits, u8 vp_List, u8 vp_Record) {
  if (!spd4_IsNumberList(vp_List)) return 0xFFFF;
  u16 rank = 0;
  for (u16 i = 0; i < v_spd_NbSortRecord; ++i) {
    const u8 l = p_NameView[2 * i];
    if ((spd4_AppiBit(l) & vp_Bits) == 0) continue;
    ++rank;
    if (l == vp_List && p_NameView[2 * i + 1] == vp_Record - 1) return rank;
  }
  return 0xFFFF;
}

u16 spd4_114GetPhoneNumIdentifier(u16 vp_Bits, u8 vp_List, u8 vp_Record) {
  if (!spd4_IsNumberList(vp_List)) return 0xFFFF;
  u16 rank = 0;
  for (u16 i = 0; i < v_spd_NbSortRecord; ++i) {
    // With no search in progress, the entries and v_spd_PhoneNumLevel are all at 15, so the rank
    // runs over the whole number view. During a search it runs over the subset alone.
    if ((spd4_AppiBit(NumList(i)) & vp_Bits) == 0 || NumLevel(i) != v_spd_PhoneNumLevel) continue;
    ++rank;
    if (NumList(i) == vp_List && NumIdx(i) == vp_Record - 1) return rank;
  }
  return 0xFFFF;
}

void spd4_ResetNumberSearch() {
  v_spd_PhoneNumLevel = 15;
  v_spd_PhoneNumNbSubRecord = 0;
  a_SearchString[0] = 0;
  v_SearchBits = 0;
  for (u16 i = 0; i < v_spd_NbSortRecord; ++i) SetNumLevel(i, 15);
}

// ---- Numbers ----------------------------------------------------------------------------------

u8 spd4_FullBcd(u8 vp_List, u8 vp_Record, u8* pp_Out) {
  const t_spd_RecordRAM* r = spd4_Ram(vp_List, vp_Record);
  // 0 tells the callers that there is no record or no number; pp_Out is then left unwritten.
  if (r == nullptr || r->a_PhoneNum[0] == 0 || r->a_PhoneNum[0] == 0xFF) return 0;
  // A length octet above 11 (outside input) is read as 11.
  const u8 l = r->a_PhoneNum[0] > 11 ? 11 : r->a_PhoneNum[0];
  pp_Out[0] = l;
  std::memcpy(pp_Out + 1, r->a_PhoneNum + 1, l);
  u8 n = static_cast<u8>(1 + l);
  // The digits go on in the extension when the field is full. The output is then at most 1 + 11 +
  // 10 = 22 octets, which the callers' 24 can hold.
  if (l == 11) {
    const u8* e = ExtOf(vp_List, r);
    if (e != nullptr) {
      const u8 x = e[1] > 10 ? 10 : e[1];
      std::memcpy(pp_Out + n, e + 2, x);
      n = static_cast<u8>(n + x);
      pp_Out[0] = static_cast<u8>(l + x);
    }
  }
  return n;
}

u8 spd4_NumberText(u8 vp_List, u8 vp_Record, char* pp_Text, u8 vp_Max) {
  // Callers such as spd4_AddSortRecord search the text without looking at the length, so it must
  // be a valid empty string when there is no number.
  pp_Text[0] = 0;
  u8 bcd[24];
  const u8 n = spd4_FullBcd(vp_List, vp_Record, bcd);
  if (n < 2) return 0;
  // The length and type octets are skipped. The text therefore does not depend on the type of the
  // number.
  const u8 len = upv3_2BcdToStr(bcd + 2, static_cast<u8>(n - 2), pp_Text, vp_Max);
  return len;
}

// ---- Research ---------------------------------------------------------------------------------

namespace {

u8 NextUsed(u8 vp_List, u8 vp_From, bool vp_Forward) {
  const u8 v = a_spd_ListConfig[vp_List].v_VisibleSize;
  // The search includes vp_From itself. r is an int so that going down past 1 ends the loop
  // instead of wrapping round.
  for (int r = vp_From; r >= 1 && r <= v; r += vp_Forward ? 1 : -1)
    if (spd4_RamUsed(vp_List, static_cast<u8>(r))) return static_cast<u8>(r);
  return 0;
}

// The key of a search string typed as text.
void SearchKey(const char* pp_String, u8* pp_Key, u8* pp_Chars) {
  u8 gsm[20];
  const u16 n = upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>(pp_String), gsm, sizeof gsm);
  u8 info = 0;
  // An empty string gives the key of a nameless record and a character count of 0, which the
  // callers test or use as the prefix length.
  spd4_61ComputeChecksum(gsm, static_cast<u8>(n), pp_Key, &info);
  *pp_Chars = static_cast<u8>(n);
}

// Whether the first vp_Chars characters' low weight bits of two keys are equal (12 bits each).
bool PrefixEqual(const u8* a, const u8* b, u8 vp_Chars) {
  // Three nibbles per character, high nibble of each octet first: two characters compare the first
  // 3 octets. The high weight bits from octet 30 on are left out, and a length of 0 matches any
  // key.
  const u16 nibbles = static_cast<u16>(3 * vp_Chars);
  for (u16 i = 0; i < nibbles; ++i) {
    const u8 na = i & 1 ? a[i / 2] & 0xF : a[i / 2] >> 4, nb = i & 1 ? b[i / 2] & 0xF : b[i / 2] >> 4;
    if (na != nb) return false;
  }
  return true;
}

// Search by initials: the entries of the named lists whose name starts with the first initial and
// whose second word starts with the others (the low weight bits compared: case and accents do
// not count), collected in name order; the first is the answer, and the name view is reordered
// with them first (the view kept for the next search to put back).
u8 Initials(u16 vp_Bits, const char* pp_Initials, u8* pp_List) {
  u8 first[SPD_KEY], rest[SPD_KEY], chars = 0, restChars = 0;
  // Of this key only the first character is compared; the string from the second character on has
  // its own key for the second word. "JPa" finds "Jean Paul", and "J" alone finds each weighted
  // name that begins with J. The string must not be empty, as its second position is read.
  SearchKey(pp_Initials, first, &chars);
  SearchKey(pp_Initials + 1, rest, &restChars);
  if (chars == 0) return 0;
  v_CountSIMSearchIndex = 0;
  // 255 is the size of a_Spd_Temp_SearchIndex; matches beyond it are not collected.
  for (u16 i = 0; i < v_spd_NbSortRecord && v_CountSIMSearchIndex < 255; ++i) {
    const u8 l = p_NameView[2 * i], idx = p_NameView[2 * i + 1];
    if ((spd4_AppiBit(l) & vp_Bits) == 0) continue;
    const t_spd_RecordRAM* r = spd4_Ram(l, static_cast<u8>(idx + 1));
    if ((r->v_NameInfo & 0x80) != 0 || (r->v_NameInfo & 0x7F) == 127) continue;  // no weighted name
    if (!PrefixEqual(r->a_Checksum, first, 1)) continue;
    if (restChars != 0 && ((r->v_SecondNameInfo & 0x7F) == 0 || (r->v_SecondNameInfo & 0x80) != 0 ||
                           !PrefixEqual(r->a_SecondChecksum, rest, restChars)))
      continue;
    a_Spd_Temp_SearchIndex[v_CountSIMSearchIndex++] = i;
  }
  if (v_CountSIMSearchIndex == 0) return 0;
  // The answer is taken before the reordering, while the positions still fit the view.
  const u16 at = a_Spd_Temp_SearchIndex[0];
  *pp_List = p_NameView[2 * at];
  const u8 answer = static_cast<u8>(p_NameView[2 * at + 1] + 1);
  // A view of more than 255 entries cannot be kept, so its order is left alone; the answer is
  // valid all the same.
  if (v_spd_NbSortRecord <= sizeof a_Spd_backup_SpdArray / 2) {
    v_spd_BackupCount = v_spd_NbSortRecord;
    std::memcpy(a_Spd_backup_SpdArray, p_NameView, 2u * v_spd_NbSortRecord);
    u16 k = 0;
    for (u16 j = 0; j < v_CountSIMSearchIndex; ++j, ++k) {
      // The positions refer to the old order, so the entries are read from the backup and not from
      // the view being rewritten. With A B C D and matches 1 and 3, the view becomes B D A C.
      const u16 from = a_Spd_Temp_SearchIndex[j];
      p_NameView[2 * k] = a_Spd_backup_SpdArray[2 * from], p_NameView[2 * k + 1] = a_Spd_backup_SpdArray[2 * from + 1];
    }
    for (u16 i = 0, j = 0; i < v_spd_NbSortRecord; ++i) {
      if (j < v_CountSIMSearchIndex && a_Spd_Temp_SearchIndex[j] == i) {
        ++j;
        continue;
      }
      p_NameView[2 * k] = a_Spd_backup_SpdArray[2 * i], p_NameView[2 * k + 1] = a_Spd_backup_SpdArray[2 * i + 1];
      ++k;
    }
    gv_SearchedString_Initials = 0x7F;
  }
  return answer;
}

u8 NameOrder(u16 vp_Bits, u16 vp_Id, u8 vp_Type, const char* pp_String, u8* pp_List) {
  // The entries of the named lists, in name order, walked without a copy of the view.
  auto named = [vp_Bits](u16 i) { return (spd4_AppiBit(p_NameView[2 * i]) & vp_Bits) != 0; };
  auto pick = [pp_List](u16 i) {
    *pp_List = p_NameView[2 * i];
    return static_cast<u8>(p_NameView[2 * i + 1] + 1);
  };
  u16 first = 0xFFFF, last = 0xFFFF, at = 0xFFFF, m = 0;
  // The identifier is a rank from 1 among the entries of the named lists; 0 starts at the first
  // one too.
  const u16 start = vp_Id == 0 ? 0 : static_cast<u16>(vp_Id - 1);
  // One pass finds the first and last entry, the start entry and the count, so the cases past the
  // end need no second walk.
  for (u16 i = 0; i < v_spd_NbSortRecord; ++i) {
    if (!named(i)) continue;
    if (first == 0xFFFF) first = i;
    last = i;
    if (m++ == start) at = i;
  }
  if (m == 0) return 0;
  // Without a string, the entry at the start rank is the answer. Past the end, type 6 goes round
  // to the first entry, and types 8 and 9 stay on the last.
  if (pp_String == nullptr || pp_String[0] == 0) {
    if (at != 0xFFFF) return pick(at);
    if (vp_Type == 6) return pick(first);
    if (vp_Type == 8 || vp_Type == 9) return pick(last);
    return 0;
  }
  if (at == 0xFFFF) return vp_Type == 8 ? pick(last) : 0;
  u8 key[SPD_KEY], chars = 0;
  SearchKey(pp_String, key, &chars);
  u16 previous = 0xFFFF;
  for (u16 i = at; i < v_spd_NbSortRecord; ++i) {
    if (!named(i)) continue;
    const u8* ek = Key(p_NameView[2 * i], p_NameView[2 * i + 1]);
    switch (vp_Type) {
      case 4:
      case 5:
        if (PrefixEqual(ek, key, chars)) return pick(i);
        break;
      case 6:
      case 7:
        // The view is in key order, so the first key not below the searched one is also the
        // nearest.
        if (Cmp40(ek, key) >= 0) return pick(i);
        break;
      default:  // 8, 9: the last smaller key
        // The entry before the first greater key is the answer. Entries before the start rank are
        // not considered, so there may be none.
        if (Cmp40(ek, key) > 0) return previous != 0xFFFF ? pick(previous) : 0;
        break;
    }
    previous = i;
  }
  // The walk ended without meeting a greater key: type 8 then takes the last entry, and the other
  // types report nothing.
  return vp_Type == 8 ? pick(last) : 0;
}

u8 NumberMatch(u16 vp_Bits, u8 vp_Type, const char* pp_String, u8* pp_List) {
  const u8 sl = static_cast<u8>(std::strlen(pp_String));
  u8 best = 0, bestList = SPD_NO_LIST, bestLen = 0xFF, bestValue = 0;
  for (u16 i = 0; i < v_spd_NbSortRecord; ++i) {
    const u8 l = p_NameView[2 * i], rec = static_cast<u8>(p_NameView[2 * i + 1] + 1);
    if ((spd4_AppiBit(l) & vp_Bits) == 0) continue;
    char text[44];
    const u8 tl = spd4_NumberText(l, rec, text, sizeof text);
    if (tl == 0) continue;
    u8 value = 0;
    if (vp_Type == 2) {
      // Type 2 accepts a number that begins with the string. Matches have equal value, so the
      // first one in the view wins.
      value = tl >= sl && std::strncmp(text, pp_String, sl) == 0 ? sl : 0;
    } else if (vp_Type == 3) {
      // Type 3 is the reverse: the string must begin with the stored number, and the shortest such
      // number wins. For "0612345" with "06" and "0612" stored, the result is "06".
      value = sl >= tl && std::strncmp(text, pp_String, tl) == 0 ? tl : 0;
      if (value != 0 && tl < bestLen) best = rec, bestList = l, bestLen = tl;
      continue;
    } else {
      value = std::strcmp(text, pp_String) == 0 ? 255 : 0;
    }
    if (value > bestValue) best = rec, bestList = l, bestValue = value;
  }
  *pp_List = bestList;
  return best;
}

u8 NumberSubstring(u16 vp_Bits, u16 vp_Id, const char* pp_String, u8* pp_List, u16* pp_Selected) {
  const u8 sl = static_cast<u8>(std::strlen(pp_String));
  // An empty string keeps the subset of the last search and just selects another entry from it.
  if (sl != 0) {
    u16 need = 0;
    for (u8 i = 0; i < sl; ++i) {
      const char c = pp_String[i];
      if (c >= '0' && c <= '9')
        need = static_cast<u16>(need | 1u << (c - '0'));
      else if (c == '*')
        need |= 1u << 10;
      else if (c == '#')
        need |= 1u << 11;
      else if (c == 'P' || c == 'W' || c == 'p' || c == 'w')
        need |= 1u << 12;
      else if (c == '?')
        need |= 1u << 13;
    }
    const u8 pl = v_spd_PhoneNumLevel == 15 ? 0 : v_spd_PhoneNumLevel;
    const bool same_lists = vp_Bits == v_SearchBits && v_spd_PhoneNumLevel != 15;
    // A number that contains the longer string also contains its beginning, so no entry outside
    // the previous subset can match.
    const bool extends = same_lists && sl > pl && std::strncmp(pp_String, a_SearchString, pl) == 0;
    // In the other direction, an entry that matched the longer string also matches its beginning
    // and is kept without a test; the entries outside must be tested again.
    const bool shortens = same_lists && sl <= pl && std::strncmp(a_SearchString, pp_String, sl) == 0;
    v_spd_PhoneNumNbSubRecord = 0;
    // The level has four bits and 15 means outside the subset, so 14 is the highest usable value.
    const u8 level = sl > 14 ? 14 : sl;
    for (u16 i = 0; i < v_spd_NbSortRecord; ++i) {
      const u8 l = NumList(i);
      if ((spd4_AppiBit(l) & vp_Bits) == 0) {
        SetNumLevel(i, 15);
        continue;
      }
      const u8 lv = NumLevel(i);
      bool check = true, keep = false;
      if (extends) {
        check = lv != 15;  // only the previous subset is checked again
      } else if (shortens && lv != 15 && lv >= sl) {
        check = false, keep = true;
      }
      bool in = keep;
      if (check) {
        in = (NumDigits(i) & need) == need;
        // The digit set is a quick filter that ignores order, so the text has the last word. "12"
        // needs 0x0006: the number 21 passes the filter but fails the text test.
        if (in) {
          char text[44];
          spd4_NumberText(l, static_cast<u8>(NumIdx(i) + 1), text, sizeof text);
          in = std::strstr(text, pp_String) != nullptr;
        }
      }
      SetNumLevel(i, in ? level : 15);
      if (in) ++v_spd_PhoneNumNbSubRecord;
    }
    // The last octet of a_SearchString is not written here and stays 0, so a longer string is cut
    // but still terminated.
    std::strncpy(a_SearchString, pp_String, sizeof a_SearchString - 1);
    v_SearchBits = vp_Bits;
    v_spd_PhoneNumLevel = level;
  }
  *pp_Selected = v_spd_PhoneNumNbSubRecord;
  const u16 size = v_spd_PhoneNumNbSubRecord;
  if (size == 0) return 0;
  // The identifier goes round at both ends. In a subset of 3, the identifiers 0, 1, 2, 3, 4 select
  // entries 3, 1, 2, 3, 1.
  u16 want = vp_Id == 0 ? size : vp_Id;
  if (want == size + 1) want = 1;
  if (want > size) return 0;
  for (u16 i = 0, k = 0; i < v_spd_NbSortRecord; ++i) {
    if (NumLevel(i) != v_spd_PhoneNumLevel || (spd4_AppiBit(NumList(i)) & vp_Bits) == 0) continue;
    if (++k == want) {
      *pp_List = NumList(i);
      return static_cast<u8>(NumIdx(i) + 1);
    }
  }
  return 0;
}

// Types 16-19: the first used record whose capability record gives the transfer capability
// (GSM 04.08 10.5.4.5); when none does, for speech (16) or a list without capability records,
// the first used record without one.
u8 Capability(u8 vp_List, u8 vp_Type) {
  static const u8 k_Transfer[4] = {0, 3, 2, 6};
  // The table is indexed from type 16, so the function must be called with types 16 to 19 only.
  const u8 want = k_Transfer[vp_Type - 16];
  const u8 ccp = spd4_75CcpListAssociated(vp_List);
  const u8 v = a_spd_ListConfig[vp_List].v_VisibleSize;
  u8 without = 0;
  bool any_ccp = false;
  for (u8 r = 1; r <= v; ++r) {
    if (!spd4_RamUsed(vp_List, r)) continue;
    const t_spd_RecordRAM* ram = spd4_Ram(vp_List, r);
    const u8* c = ccp != SPD_NO_LIST && ram->v_CCPId != 0xFF ? spd4_Record(ccp, ram->v_CCPId) : nullptr;
    // A capability record that is empty or has an impossible length counts as none, and its owner
    // can become the fallback.
    if (c == nullptr || c[0] == 0 || c[0] > UPV_BC_SIZE) {
      if (without == 0) without = r;
      continue;
    }
    any_ccp = true;
    t_upv_Bc bc = {};
    bc.v_Length = c[0] > SPD_REC_CCP - 1 ? SPD_REC_CCP - 1 : c[0];
    std::memcpy(bc.a_Contents, c + 1, bc.v_Length);
    if (upv3_60GetTransInfoElement(&bc) == want) return r;
  }
  return vp_Type == 16 || !any_ccp ? without : 0;
}

// Type 20: keypad digits against the high four bits of the names' weights (the last ten
// octets of a key of the first kind), in name order from the identifier-th entry.
u8 Keypad(u16 vp_Bits, u16 vp_Id, const char* pp_Digits, u8* pp_List) {
  u8 want[20];
  u8 n = 0;
  for (; pp_Digits[n] != 0 && n < 20; ++n) {
    // Any character other than a digit ends the search without a result; digits after the 20th are
    // not read.
    if (pp_Digits[n] < '0' || pp_Digits[n] > '9') return 0;
    want[n] = static_cast<u8>(pp_Digits[n] - '0');
  }
  const u16 start = vp_Id == 0 ? 0 : static_cast<u16>(vp_Id - 1);
  for (u16 i = 0, m = 0; i < v_spd_NbSortRecord; ++i) {
    const u8 l = p_NameView[2 * i], idx = p_NameView[2 * i + 1];
    // The count m advances only for entries of the named lists, because the first condition cuts
    // the second one short.
    if ((spd4_AppiBit(l) & vp_Bits) == 0 || m++ < start) continue;
    const t_spd_RecordRAM* r = spd4_Ram(l, static_cast<u8>(idx + 1));
    if ((r->v_NameInfo & 0x80) != 0 || (r->v_NameInfo & 0x7F) == 127) continue;  // second kind, or no name
    bool match = true;
    for (u8 k = 0; k < n && match; ++k) {
      // Even characters are in the high nibble, as spd4_61ComputeChecksum packs them: "52" matches
      // a key whose octet 30 is 0x52.
      const u8 o = r->a_Checksum[30 + k / 2];
      match = (k & 1 ? o & 0x0F : o >> 4) == want[k];
    }
    if (match) {
      *pp_List = l;
      return static_cast<u8>(idx + 1);
    }
  }
  return 0;
}

// Types 22-26: the information-number tree (index levels in the low four bits of the flags).
u8 InfNbTree(u16 vp_Id, u8 vp_Type) {
  const u8 v = a_spd_ListConfig[SPD_INFNB].v_VisibleSize;
  auto level = [](u8 r) -> u8 {
    const u8* p = spd4_Record(SPD_INFNB, r);
    return p != nullptr && p[0] != 0xFF ? static_cast<u8>(p[0] & 0x0F) : 0xFF;
  };
  if (vp_Type == 22) {
    for (u8 r = 1; r <= v; ++r)
      if (level(r) == 1) return r;
    return 0;
  }
  if (vp_Id == 0 || vp_Id > v) return 0;
  const u8 from = static_cast<u8>(vp_Id), cur = level(from);
  if (cur == 0xFF) return 0;
  // Types 23 and 25 go forward to the next sibling and the first child; 24 and 26 go back to the
  // previous sibling and the parent. With levels 1 2 3 3 2, record 2 gives 5 for type 23 and 3 for
  // type 25; record 4 gives 3 for type 24 and 2 for type 26.
  const int step = vp_Type == 23 || vp_Type == 25 ? 1 : -1;
  for (int r = from + step; r >= 1 && r <= v; r += step) {
    const u8 lv = level(static_cast<u8>(r));
    if (lv == 0xFF) continue;
    switch (vp_Type) {
      case 23:
      case 24:
        if (lv == cur) return static_cast<u8>(r);
        if (lv < cur) return 0;  // the end of the parent's children
        break;
      case 25:
        // A child can only be the next used record; any other level there means that the entry has
        // no children.
        return lv == cur + 1 ? static_cast<u8>(r) : 0;
      default:  // 26: the nearest previous record one level higher
        if (lv + 1 == cur) return static_cast<u8>(r);
        if (lv + 1 < cur) return 0;
        break;
    }
  }
  return 0;
}

}  // namespace

// Gives a record number from 1, or 0 when nothing is found, with its list in *pp_List.
// *pp_Selected stays 0xFFFF except for type 21, which puts the size of the subset there.
u8 spd4_02ManageResearch(u16 vp_Bits, u16 vp_RecordId, u8 vp_Type, const char* pp_String, u8* pp_List, u16* pp_Selected,
                         const char* pp_Initials) {
  *pp_List = spd4_ListOfAppiBit(vp_Bits);
  *pp_Selected = 0xFFFF;
  // Kept apart because the search functions may write another list to *pp_List.
  const u8 single = *pp_List;
  if (spd4_IsSubList(single)) return 0;  // the call lists have their own research
  switch (vp_Type) {
    case 255:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: {
      if (single == SPD_NO_LIST) return 0;
      const u8 v = a_spd_ListConfig[single].v_VisibleSize;
      // Direct access: the number is only checked against the visible size, so the record returned
      // may be unused.
      if (vp_Type == 255 || vp_Type == 10) return vp_RecordId <= v ? static_cast<u8>(vp_RecordId) : 0;
      u16 id = vp_RecordId;
      // Type 13 from 0 starts at the last record, and type 11 from one past the end starts again
      // at the first. Types 12 and 14 do not go round.
      if (id == 0 && vp_Type == 13) id = v;
      if (id == v + 1u && vp_Type == 11) id = 1;
      if (id == 0 || id > v) return 0;
      if (spd4_RamUsed(single, static_cast<u8>(id))) return static_cast<u8>(id);
      // Types 11 and 12 look forward for a used record, 13 and 14 backward.
      return NextUsed(single, static_cast<u8>(id), vp_Type <= 12);
    }
    case 1:
    case 2:
    case 3:
      return NumberMatch(vp_Bits, vp_Type, pp_String, pp_List);
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      // The view a search by initials reordered is put back first.
      spd4_RestoreNameView();
      if (pp_Initials != nullptr && pp_Initials[0] != 0) return Initials(vp_Bits, pp_Initials, pp_List);
      return NameOrder(vp_Bits, vp_RecordId, vp_Type, pp_String, pp_List);
    case 21:
      return NumberSubstring(vp_Bits, vp_RecordId, pp_String, pp_List, pp_Selected);
    case 16:
    case 17:
    case 18:
    case 19:
      return single != SPD_NO_LIST && spd4_IsNumberList(single) ? Capability(single, vp_Type) : 0;
    case 20:
      return Keypad(vp_Bits, vp_RecordId, pp_String, pp_List);
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return single == SPD_INFNB ? InfNbTree(vp_RecordId, vp_Type) : 0;
    default:
      return 0;
  }
}
