// System information of the camped cell: the stored rows, the BCCH allocation lists of idle
// mode (SI2, SI2bis, SI2ter) and dedicated mode (SI5, SI5bis, SI5ter) with their completeness
// status, the change detection of SI1, SI3, SI4 and SI6, the SI1 cell allocation and the rest
// octets (GSM 04.08 10.5.2.32 - 10.5.2.37, L/H against the padding 0x2B). A block failing a
// check is ignored and the stored one kept.
#include <cstring>
#include <initializer_list>

#include "l1a_prim.h"
#include "rrm57sys.h"
#include "rrmgprs.h"

// Octet 0 of a row doubles as its occupancy mark: zero means empty, so a zeroed row makes the next
// block count as new. A row keeps the block from its pseudo length on, with the protocol
// discriminator in octet 1 and the message type in octet 2.
u8 a_rrm_CampedSysinfo[6][RRM_SI_ROW_LEN];
u16 v_rrm_ReceivedSysinfoFlags;
T_neighbor_cell_data s_rrm_IdleBaCells, s_rrm_DedicatedBaCells;
T_neighbor_cell_data s_rrm_UnfilteredIdleBaCells, s_rrm_UnfilteredDedicatedBaCells;
u8 v_rrm_BaLength;
T_cell_channel_data s_rrm_CellChannelDesc;
u8 v_rrm_CellIdentity[2];
// Channel of the cell the stored cell identity was read from. It is RRM_NO_ARFCN when the identity
// was taken without a camped cell, so a reader can tell whether the identity belongs to the cell
// now in use.
u16 v_rrm_CellIdentityArfcn = RRM_NO_ARFCN;

void rrm57_TakeCellIdentity(const u8* pp_Ci) {
  std::memcpy(v_rrm_CellIdentity, pp_Ci, 2);
  v_rrm_CellIdentityArfcn = p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN;
}
u8 v_rrm_Attach, v_rrm_BsAgBlksRes, v_rrm_CcchConf, v_rrm_BaPaMfrms, v_rrm_T3212Value, v_rrm_PowerControl, v_rrm_Dtx,
    v_rrm_RadioLinkTimeOut, v_rrm_Neci, v_rrm_PlmnsPermitted, v_rrm_CellReselectHysteresis, v_rrm_MaxRetrans,
    v_rrm_TxInteger;
u8 v_rrm_AccessControlClass[2];
u8 v_rrm_LaParamChanged, v_rrm_PagingParamChanged, v_rrm_CcchConfChanged;
// Counts receptions of the same SI5 while SI5bis or SI5ter is awaited. New SI5 content that leaves
// a part awaited sets it to 1, and the next identical SI5 raises it to 2, which ends the waiting.
u8 v_rrm_SysInfo5RecCounter;
T_cell_info* p_rrm_CampedCellPtr;
namespace {
constexpr T_cell_info EndRecord() {
  T_cell_info c{};
  c.bcch_arfcn = RRM_NO_ARFCN;
  return c;
}
}  // namespace
// The first entry needs the explicit end mark because zero-filled records would carry ARFCN 0, a
// real channel. CellOf stops at the first RRM_NO_ARFCN, so the remaining entries are not reached
// while the list is empty.
T_cell_info a_rrm_CellList[RRM_CELL_LIST_SIZE] = {EndRecord()};  // empty until the cell databases fill it
s16 v_rrm_LastCampedC1;
u8 v_rrm_LastCampedLai[5];

namespace {

constexpr u8 kPd = 0x06;                     // radio resources management
constexpr u8 kExtInd = 0x20, kBaInd = 0x10;  // first octet of a neighbour cell description
constexpr u8 kNcdOctet = 3;                  // neighbour cell description of SI2/2bis/2ter/5/5bis/5ter
constexpr u8 kNcdLen = 16;
constexpr u8 kSacchSi5Len = 18, kSacchSi6Len = 11;  // L2 pseudo lengths

bool Dedicated(const T_neighbor_cell_data* pp_Ba) { return pp_Ba == &s_rrm_DedicatedBaCells; }
// BA-IND tells which generation of the neighbour list a part belongs to. Parts are merged only
// when this bit agrees, otherwise channels of an old and a new list would be mixed.
u8 BaIndOf(const u8* pp_Row) { return static_cast<u8>((pp_Row[kNcdOctet] & kBaInd) ? 1 : 0); }
// The type check matters because SI2 and SI5 parts share rows: an SI5 left over from dedicated
// mode does not pass as SI2, although the row is not empty.
bool RowHolds(const u8* pp_Row, u8 vp_Type) { return pp_Row[0] != 0 && pp_Row[1] == kPd && pp_Row[2] == vp_Type; }
bool PGsmOnly() { return (v_rrm_ConfigFreqBand & 0x3E) == 0x04; }
// The pseudo length sits in the upper six bits, so 0x49 gives 18 and 0x2D gives 11, the two values
// the SACCH checks compare with.
u8 L2Length(const u8* pp_Block) { return static_cast<u8>(pp_Block[0] >> 2); }

// RACH control parameters (10.5.2.29): max retrans, tx-integer and the access classes with EC.
void ApplyRach(const u8* pp_Rach) {
  // Example: a first octet of 0xD9 (1101 1001) gives max retrans 3 and tx-integer 6, and its bit
  // 0x02 is clear, so the cell is not barred.
  v_rrm_MaxRetrans = static_cast<u8>(pp_Rach[0] >> 6);
  v_rrm_TxInteger = static_cast<u8>((pp_Rach[0] >> 2) & 0x0F);
  v_rrm_AccessControlClass[0] = pp_Rach[1];
  v_rrm_AccessControlClass[1] = pp_Rach[2];
  if (p_rrm_CampedCellPtr != nullptr) {
    T_cell_info& c = *p_rrm_CampedCellPtr;
    // Both barring bits are cleared before being set again, so a cell that lifts its barring is
    // freed by the next block. The other flags of the record survive.
    c.flags =
        static_cast<u16>((c.flags & ~(RRM_CELL_BARRED | RRM_CELL_EC_BARRED)) |
                         ((pp_Rach[0] & 0x02) ? RRM_CELL_BARRED : 0) | ((pp_Rach[1] & 0x04) ? RRM_CELL_EC_BARRED : 0));
    c.acc15_barred = (pp_Rach[1] & 0x80) ? 1 : 0;
  }
}

// Rows of a BA list's parts (the rows are shared: SI2 family in idle mode, SI5 family in dedicated mode).
struct Parts {
  u8 si, bis, ter;
};
Parts TypesOf(const T_neighbor_cell_data* pp_Ba) {
  return Dedicated(pp_Ba) ? Parts{RRM_MT_SI5, RRM_MT_SI5BIS, RRM_MT_SI5TER}
                          : Parts{RRM_MT_SI2, RRM_MT_SI2BIS, RRM_MT_SI2TER};
}

// Builds a BA list from rows 1, 4 and 5 (algorithm of the idle list, also used for the dedicated one).
void BuildBaList(T_neighbor_cell_data* pp_Ba) {
  const Parts t = TypesOf(pp_Ba);
  u8* si = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  u8* bis = a_rrm_CampedSysinfo[RRM_ROW_SI2BIS];
  u8* ter = a_rrm_CampedSysinfo[RRM_ROW_SI2TER];
  T_radio_freq_no* list = pp_Ba->rf_nei_cell_channels;
  // The list is emptied before the row is checked, so a missing SI2 or SI5 leaves an empty list
  // rather than the old one. In that case the statuses, validity and v_rrm_BaLength stay as they
  // were.
  for (auto& a : pp_Ba->rf_nei_cell_channels) a = RRM_NO_ARFCN;
  if (!RowHolds(si, t.si)) return;
  pp_Ba->v_StateSI = 1;
  pp_Ba->ba_ind = BaIndOf(si);
  if (!rrm60_53IsSysInfoBisSupported()) {
    // A handset with P-GSM 900 alone reads the sixteen octets as a plain bit map without looking
    // at the format bits, and leaves the bis status untouched because no extension is used there.
    rrm57_02CnvFreqBitPattToFreqList(si + kNcdOctet, list, RRM_BA_CAPACITY);
  } else {
    rrm57_47DecodeFreqListOnly(si + kNcdOctet, kNcdLen, list, RRM_BA_CAPACITY, 0, v_rrm_FreqBandInUse);
    if (!(si[kNcdOctet] & kExtInd)) {
      // EXT-IND clear means this block carries the complete list. Status 2 stops the waiting, and
      // the erased row keeps an older SI2bis or SI5bis from being merged if the extension is
      // announced again later.
      pp_Ba->v_StateSIBis = 2;
      std::memset(bis, 0, RRM_SI_ROW_LEN);
    } else if (RowHolds(bis, t.bis) && BaIndOf(bis) == pp_Ba->ba_ind) {
      pp_Ba->v_StateSIBis = 1;
      // The extension has to be merged before the ter part: this call sorts the whole list, while
      // the ter call on a multiband handset sorts just the channels it appends. In the other order
      // the ter channels would be mixed into the first part and their index positions would shift.
      rrm57_28DecodeAndAddFreqList(bis + kNcdOctet, kNcdLen, list, RRM_BA_CAPACITY, 0);
    } else if (pp_Ba->v_StateSIBis != 2) {  // awaited, unless it was given up
      pp_Ba->v_StateSIBis = 0;
    }
  }
  if (rrm60_54IsSysInfoTerSupported()) {
    if (RowHolds(ter, t.ter) && BaIndOf(ter) == pp_Ba->ba_ind) {
      pp_Ba->v_StateSITer = 1;
      // The last argument selects the ter form of the first octet, where bit 7 belongs to
      // multiband reporting and must not be taken as part of the format.
      rrm57_28DecodeAndAddFreqList(ter + kNcdOctet, kNcdLen, list, RRM_BA_CAPACITY, 1);
    } else if (pp_Ba->v_StateSITer != 0) {
      // Not broadcast, or inconsistent with SI2/SI5: given up (an awaited part stays awaited).
      pp_Ba->v_StateSITer = 2;
      std::memset(ter, 0, RRM_SI_ROW_LEN);
    }
  }
  // A part the handset does not support cannot hold the list back. For a supported one, both 1
  // (merged) and 2 (absent or given up) count as settled, and 0 means still awaited.
  const bool bisOk = !rrm60_53IsSysInfoBisSupported() || pp_Ba->v_StateSIBis != 0;
  const bool terOk = !rrm60_54IsSysInfoTerSupported() || pp_Ba->v_StateSITer != 0;
  pp_Ba->v_Validity = (pp_Ba->v_StateSI && bisOk && terOk) ? 1 : 0;
  // In dedicated mode the same row holds an SI5, which has no permitted-PLMN octet or RACH
  // parameters behind its neighbour description. Reading octets 19 to 22 of it would overwrite
  // good values with padding.
  if (!Dedicated(pp_Ba)) {
    v_rrm_PlmnsPermitted = si[19];
    ApplyRach(si + 20);
  }
  // Filtering comes last because it first copies the full list to its unfiltered twin, which must
  // contain the merged parts. The resulting length is one variable shared by the idle and the
  // dedicated list, so it describes whichever was built last.
  v_rrm_BaLength = rrm57_53RemoveUnsupportedARFCNs(list, RRM_BA_CAPACITY);
}

// The first octet of the rest octets of an SI4 block: after the optional CBCH channel description
// (IEI 0x64, 4 octets) and CBCH mobile allocation (IEI 0x72, TLV).
u16 Si4RestStart(const u8* pp_Msg) {
  // Example: with both optional elements and a mobile allocation of one octet, the start moves
  // from 13 to 17 and then to 17 + 2 + 1 = 20. The length octet comes from the air and can push
  // the result past the block, so callers compare it with 22 before decoding. The sum can exceed
  // 255, hence the 16-bit type.
  u16 pos = 13;
  if (pp_Msg[pos] == 0x64) pos = static_cast<u16>(pos + 4);
  if (pos + 1 < RRM_SI_ROW_LEN && pp_Msg[pos] == 0x72) pos = static_cast<u16>(pos + 2 + pp_Msg[pos + 1]);
  return pos;
}

// Status 0 holds the list back just for parts this handset can use; an unsupported bis or ter part
// may stay at 0 for good without effect.
bool PartAwaited(const T_neighbor_cell_data* pp_Ba) {
  return (rrm60_53IsSysInfoBisSupported() && pp_Ba->v_StateSIBis == 0) ||
         (rrm60_54IsSysInfoTerSupported() && pp_Ba->v_StateSITer == 0);
}

// Reading position of the rest-octet bit readers: octet index and bit (7 = most significant).
struct Pos {
  // One Pos must be carried through all reads of a block: the fields have no addresses of their
  // own, and each one starts where the previous one ended.
  u8 octet = 0, bit = 7;
};
u8 LH(Pos* pp_P, const u8* pp_Data, u8 vp_Len) {
  return rrm57_41InterperateLHvalue(&pp_P->octet, &pp_P->bit, pp_Data, vp_Len);
}
u16 Bits(Pos* pp_P, const u8* pp_Data, u8 vp_Len, u8 vp_N) {
  return rrm57_42DecodeCSN1Param(&pp_P->octet, &pp_P->bit, pp_Data, vp_Len, vp_N);
}

}  // namespace

// The SI5 family and SI6 are left out because they are sent on the SACCH during a connection, not
// on the BCCH.
bool rrm57_IsBcchSysinfo(u8 vp_MsgType) {
  switch (vp_MsgType) {
    case RRM_MT_SI1:
    case RRM_MT_SI2:
    case RRM_MT_SI2BIS:
    case RRM_MT_SI2TER:
    case RRM_MT_SI3:
    case RRM_MT_SI4:
    case RRM_MT_SI7:
    case RRM_MT_SI8:
    case RRM_MT_SI13:
      return true;
    default:
      return false;
  }
}

void rrm57_ClearCampedSysinfo() {
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  v_rrm_ReceivedSysinfoFlags = 0;
  for (T_neighbor_cell_data* ba :
       {&s_rrm_IdleBaCells, &s_rrm_DedicatedBaCells, &s_rrm_UnfilteredIdleBaCells, &s_rrm_UnfilteredDedicatedBaCells}) {
    *ba = T_neighbor_cell_data{};
    // Value initialisation leaves zeros, and zero is a valid channel number, so each list has to
    // be filled with the terminator afterwards. The same holds for the cell allocation below.
    for (auto& a : ba->rf_nei_cell_channels) a = RRM_NO_ARFCN;
  }
  for (auto& a : s_rrm_CellChannelDesc.rf_cell_channels) a = RRM_NO_ARFCN;
  v_rrm_BaLength = 0;
  v_rrm_LaParamChanged = v_rrm_PagingParamChanged = v_rrm_CcchConfChanged = 0;
  v_rrm_SysInfo5RecCounter = 0;
}

void rrm57_10StoreSysinfo2() { BuildBaList(&s_rrm_IdleBaCells); }

bool rrm57_01CheckBcchData() {
  const auto& r = a_rrm_CampedSysinfo;
  if (!RowHolds(r[RRM_ROW_SI2], RRM_MT_SI2) || !RowHolds(r[RRM_ROW_SI3], RRM_MT_SI3) ||
      !RowHolds(r[RRM_ROW_SI4], RRM_MT_SI4))
    return false;
  // SI1 is optional on a cell, so an empty row is accepted. A row that is filled but does not hold
  // an SI1 fails the check.
  return r[RRM_ROW_SI1][0] == 0 || RowHolds(r[RRM_ROW_SI1], RRM_MT_SI1);
}

// Keeps the bis part as received just when the stored row still matches the new SI2 or SI5 in type
// and BA-IND. The caller must have copied the new block into its row first, since the comparison
// is made between rows.
void rrm57_35UpdateBisStatusOnSIReception(T_neighbor_cell_data* pp_Ba) {
  const u8* si = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  const u8* bis = a_rrm_CampedSysinfo[RRM_ROW_SI2BIS];
  if (!(si[kNcdOctet] & kExtInd)) {
    pp_Ba->v_StateSIBis = 2;
  } else if (!(pp_Ba->v_StateSIBis == 1 && RowHolds(bis, TypesOf(pp_Ba).bis) && BaIndOf(bis) == BaIndOf(si))) {
    pp_Ba->v_StateSIBis = 0;
  }
}

void rrm57_36UpdateTerStatusOnSIReceptionIfTerAlreadyRec(T_neighbor_cell_data* pp_Ba) {
  const u8* si = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  const u8* ter = a_rrm_CampedSysinfo[RRM_ROW_SI2TER];
  // A mismatching ter part goes to 2 and not to 0, so the list can complete without it. A later
  // ter block with the right BA-IND brings the status back to 1.
  if (pp_Ba->v_StateSITer == 1 && BaIndOf(ter) != BaIndOf(si)) pp_Ba->v_StateSITer = 2;
}

void rrm57_37UpdateBisStatusOnBisReception(T_neighbor_cell_data* pp_Ba) {
  const u8* si = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  const u8* bis = a_rrm_CampedSysinfo[RRM_ROW_SI2BIS];
  // Unlike the ter part, a bis part of another generation returns to awaited, because EXT-IND has
  // promised it. A bis block that arrives before its SI2 or SI5 leaves the status alone and is
  // counted when it is repeated.
  if (BaIndOf(bis) != pp_Ba->ba_ind) {
    rrm_Report(0x0C39210A);
    pp_Ba->v_StateSIBis = 0;
  } else if (pp_Ba->v_StateSI && (si[kNcdOctet] & kExtInd)) {
    pp_Ba->v_StateSIBis = 1;
  }
}

void rrm57_38UpdateTerStatusOnTerReception(T_neighbor_cell_data* pp_Ba) {
  const u8* ter = a_rrm_CampedSysinfo[RRM_ROW_SI2TER];
  pp_Ba->v_StateSITer = BaIndOf(ter) == pp_Ba->ba_ind ? 1 : 2;
}

// Returns 0 when nothing new came of the block, 1 when its content is new but the list is still
// incomplete, and 2 when the list was rebuilt. Statuses are settled first, and the list is built
// once no supported part is awaited.
u8 rrm57_33ProcessBaListInfo(u8* pp_Row, const u8* pp_New, u8 vp_Len, T_neighbor_cell_data* pp_Ba, u8 vp_MsgType) {
  const bool known = vp_MsgType == RRM_MT_SI2 || vp_MsgType == RRM_MT_SI5 || vp_MsgType == RRM_MT_SI2BIS ||
                     vp_MsgType == RRM_MT_SI5BIS || vp_MsgType == RRM_MT_SI2TER || vp_MsgType == RRM_MT_SI5TER;
  const bool changed = std::memcmp(pp_Row, pp_New, vp_Len) != 0;
  if (!known) {
    rrm_Report(changed ? 0x0C392101 : 0x0C392102);
    return 0;
  }
  // The copy has to precede the status helpers, which read BA-IND and EXT-IND from the stored rows
  // and not from pp_New.
  if (changed) std::memcpy(pp_Row, pp_New, vp_Len);
  switch (vp_MsgType) {
    case RRM_MT_SI2:
    case RRM_MT_SI5: {
      const bool si5 = vp_MsgType == RRM_MT_SI5;
      // A new SI2/SI5 content resets what depends on it; the same content again keeps the statuses.
      if (changed || !pp_Ba->v_StateSI) {
        pp_Ba->ba_ind = BaIndOf(pp_New);
        // A new SI5 with EXT-IND set starts the wait for SI5bis and arms the repetition counter.
        // If a bis part is already stored, the helper decides whether it still belongs to this
        // SI5.
        if (si5 && pp_Ba->v_StateSIBis != 1) {
          if (pp_New[kNcdOctet] & kExtInd) {
            pp_Ba->v_StateSIBis = 0;
            v_rrm_SysInfo5RecCounter = 1;
          } else {
            pp_Ba->v_StateSIBis = 2;
          }
        } else {
          rrm57_35UpdateBisStatusOnSIReception(pp_Ba);
        }
        if (pp_Ba->v_StateSITer != 1) {
          // SI5 does not announce SI5ter, so it is awaited until the counter gives it up. SI2 does
          // not make the idle list wait here; the announcement for SI2ter comes with the rest
          // octets of SI3.
          pp_Ba->v_StateSITer = si5 ? 0 : 2;
          if (si5) v_rrm_SysInfo5RecCounter = 1;
        } else {
          rrm57_36UpdateTerStatusOnSIReceptionIfTerAlreadyRec(pp_Ba);
        }
      }
      pp_Ba->v_StateSI = 1;
      if (si5) {
        // The SI5 has just overwritten the row of SI2, so the idle list can no longer be rebuilt
        // from it. Clearing the status as well makes the next SI2 count as new after the
        // connection; the SI5bis and SI5ter branches do the same for their rows.
        s_rrm_IdleBaCells.v_Validity = 0;
        s_rrm_IdleBaCells.v_StateSI = 0;
      }
      break;
    }
    case RRM_MT_SI2BIS:
    case RRM_MT_SI5BIS:
      rrm57_37UpdateBisStatusOnBisReception(pp_Ba);
      if (vp_MsgType == RRM_MT_SI5BIS) {
        s_rrm_IdleBaCells.v_Validity = 0;
        s_rrm_IdleBaCells.v_StateSIBis = 0;
      }
      break;
    default:  // SI2ter, SI5ter
      rrm57_38UpdateTerStatusOnTerReception(pp_Ba);
      if (vp_MsgType == RRM_MT_SI5TER) {
        s_rrm_IdleBaCells.v_Validity = 0;
        s_rrm_IdleBaCells.v_StateSITer = 0;
      }
      break;
  }
  if (!pp_Ba->v_StateSI || PartAwaited(pp_Ba)) {
    pp_Ba->v_Validity = 0;
    return changed ? 1 : 0;
  }
  // An unchanged block ends here if the list is already valid. With validity 0 it goes on, so a
  // mere repetition can still complete a list and return 2, for instance when SI2bis first came
  // before SI2.
  if (!changed && pp_Ba->v_Validity) return 0;
  BuildBaList(pp_Ba);
  pp_Ba->v_Validity = 1;
  return 2;
}

u8 rrm57_MultibandReporting() {
  const u8* ter = a_rrm_CampedSysinfo[RRM_ROW_SI2TER];
  const bool dedicated = s_rrm_DedicatedBaCells.v_Validity && s_rrm_DedicatedBaCells.v_StateSITer == 1;
  const bool idle = s_rrm_IdleBaCells.v_Validity && s_rrm_IdleBaCells.v_StateSITer == 1;
  // The row alone is not enough: it may hold a ter block that was never merged. The value counts
  // when a valid list, idle or dedicated, has taken the ter part in; otherwise 0 is reported. An
  // octet of 0x40 gives 2.
  if (ter[0] == 0 || !(dedicated || idle)) return 0;
  return static_cast<u8>((ter[kNcdOctet] >> 5) & 0x03);  // 04.08 10.5.2.22a, octet 2 bits 7-6
}

bool rrm57_12Sysinfo2Changed(const u8* pp_Msg, u8 vp_MsgType) {
  u8 row = RRM_ROW_SI2, len = RRM_SI_ROW_LEN;
  if (vp_MsgType == RRM_MT_SI2BIS) {
    row = RRM_ROW_SI2BIS;
    // The compared length ends with the last information element: 3 header octets, 16 of neighbour
    // description and 3 of RACH parameters here, and no RACH parameters for SI2ter. Differences in
    // the padding behind them do not count as a change.
    len = 22;
  } else if (vp_MsgType == RRM_MT_SI2TER) {
    if (!rrm60_54IsSysInfoTerSupported()) return false;  // single-band handset: ignored
    row = RRM_ROW_SI2TER;
    len = 19;
  } else if (vp_MsgType != RRM_MT_SI2) {
    rrm_Report(0x0C392101);
    return false;
  }
  if (pp_Msg[1] != kPd || pp_Msg[2] != vp_MsgType) return false;
  // True means that the idle list was rebuilt. New content that leaves the list incomplete gives
  // false, whereas the SI5 counterpart reports that case as a change too.
  return rrm57_33ProcessBaListInfo(a_rrm_CampedSysinfo[row], pp_Msg, len, &s_rrm_IdleBaCells, vp_MsgType) == 2;
}

bool rrm57_15Sysinfo5Changed(const u8* pp_Msg) {
  if (L2Length(pp_Msg) != kSacchSi5Len || pp_Msg[1] != kPd) return false;
  u8 type = pp_Msg[2];
  if (type != RRM_MT_SI5 && type != RRM_MT_SI5BIS && type != RRM_MT_SI5TER) {
    rrm_Report(0x0C390F00);
    type = RRM_MT_SI5;
  }
  const u8 row = type == RRM_MT_SI5 ? RRM_ROW_SI2 : type == RRM_MT_SI5BIS ? RRM_ROW_SI2BIS : RRM_ROW_SI2TER;
  T_neighbor_cell_data* ba = &s_rrm_DedicatedBaCells;
  // The comparison must be made before the block is processed, because processing copies it into
  // the row and every SI5 would then look like a repetition.
  const bool sameSi5 = type == RRM_MT_SI5 && std::memcmp(a_rrm_CampedSysinfo[row], pp_Msg, 19) == 0;
  u8 r = rrm57_33ProcessBaListInfo(a_rrm_CampedSysinfo[row], pp_Msg, 19, ba, type);
  if (type == RRM_MT_SI5 && sameSi5 && (v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) && PartAwaited(ba)) {
    // Second SI5 without the awaited SI5bis/SI5ter: they are given up and the list completes.
    if (++v_rrm_SysInfo5RecCounter >= 2) {
      if (ba->v_StateSITer == 0) {
        // The row is erased before the rebuild so that BuildBaList finds no ter block with a
        // matching BA-IND and cannot merge a part that has just been given up.
        std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2TER], 0, RRM_SI_ROW_LEN);
        ba->v_StateSITer = 2;
        ba->v_Validity = 0;
      }
      if (ba->v_StateSIBis == 0) {
        std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2BIS], 0, RRM_SI_ROW_LEN);
        ba->v_StateSIBis = 2;
      }
      BuildBaList(ba);
      ba->v_Validity = 1;
      r = 2;
    }
  }
  return r != 0;
}

bool rrm57_16Sysinfo6Changed(const u8* pp_Msg) {
  if (L2Length(pp_Msg) != kSacchSi6Len || pp_Msg[1] != kPd || pp_Msg[2] != RRM_MT_SI6) return false;
  bool changed = false;
  auto set = [&changed](u8& vp_Var, u8 vp_Value) {
    if (vp_Var != vp_Value) {
      vp_Var = vp_Value;
      changed = true;
    }
  };
  const u8 opt = pp_Msg[10];
  // Example: an octet of 0x94 (1001 0100) gives 1 from bits 6-5 and 4 from bit 8, together 5. Both
  // DTX flags below are then set, and the radio link timeout is 4.
  const u8 dtx = static_cast<u8>(((opt >> 4) & 0x03) | ((opt >> 5) & 0x04));  // bits 8, 6, 5
  set(v_rrm_PlmnsPermitted, pp_Msg[11]);
  set(v_rrm_PowerControl, static_cast<u8>((opt >> 6) & 1));
  set(v_rrm_Dtx, dtx);
  // Bit 7 marks a timeout still to be given to layer 1 (cleared when it is sent): only the
  // value counts as a change, or every SI6 would look new.
  if ((v_rrm_RadioLinkTimeOut & 0x7F) != (opt & 0x0F)) {
    v_rrm_RadioLinkTimeOut = static_cast<u8>((opt & 0x0F) | 0x80);
    changed = true;
  }
  s_rrm_Flags.dtx_on_tch_f = (dtx & 0x03) != 2;
  s_rrm_Flags.dtx_on_tch_h = dtx > 2;
  // The result is not part of the return value: a new band indicator is stored without SI6
  // counting as changed. A null camped cell does no harm here, as the SI6 branch returns before it
  // touches the record.
  rrm57_32DecodeSiRestOctets(pp_Msg + 12, 11, p_rrm_CampedCellPtr, RRM_MT_SI6);
  return changed;
}

bool rrm57_11Sysinfo1Changed(const u8* pp_Msg) {
  if (pp_Msg[1] != kPd || pp_Msg[2] != RRM_MT_SI1) return false;
  // RACH parameters and the settled flag are applied before the comparison, so a repeated SI1
  // refreshes them even though it returns false.
  ApplyRach(pp_Msg + 19);
  u8* row = a_rrm_CampedSysinfo[RRM_ROW_SI1];
  v_rrm_ReceivedSysinfoFlags |= RRM_SI1_SETTLED;
  if (std::memcmp(row, pp_Msg, 22) == 0) return false;
  std::memcpy(row, pp_Msg, 22);
  // The rest octet has to be read first: it sets v_rrm_BandIndicator, which the channel
  // description decoder uses to tell PCS 1900 channels from DCS 1800 ones with the same numbers.
  rrm57_32DecodeSiRestOctets(pp_Msg + 22, 1, p_rrm_CampedCellPtr, RRM_MT_SI1);
  rrm57_52DecodeSi1CellChanDesc();
  return true;
}

void rrm57_18UpdateSysinfo1(const u8* pp_Msg) { (void)rrm57_11Sysinfo1Changed(pp_Msg); }

void rrm57_31UpdateSysinfo7_8(const u8* pp_Msg) {
  if (pp_Msg[1] != kPd || (pp_Msg[2] != RRM_MT_SI7 && pp_Msg[2] != RRM_MT_SI8)) return;
  if (p_rrm_CampedCellPtr != nullptr) {
    rrm57_32DecodeSiRestOctets(pp_Msg + 3, RRM_SI_ROW_LEN - 3, p_rrm_CampedCellPtr, pp_Msg[2]);
  }
}

void rrm57_52DecodeSi1CellChanDesc() {
  if (p_rrm_CampedCellPtr == nullptr) rrm_Report(0x0C393400);  // decoding proceeds
  T_radio_freq_no* ca = s_rrm_CellChannelDesc.rf_cell_channels;
  for (u8 i = 0; i < RRM_CA_CAPACITY; ++i) ca[i] = RRM_NO_ARFCN;
  const u8* row = a_rrm_CampedSysinfo[RRM_ROW_SI1];
  if (!RowHolds(row, RRM_MT_SI1)) return;
  if (PGsmOnly()) {
    // The capacity of 64 includes the terminator, so at most 63 channels are stored. Decoding
    // works from the stored row and can be repeated when the band in use or the band indicator has
    // changed since.
    rrm57_02CnvFreqBitPattToFreqList(row + 3, ca, 64);
  } else {
    rrm57_22DecodeFreqList(row + 3, 16, ca, 64, 0, v_rrm_FreqBandInUse, v_rrm_BandIndicator);
  }
}

bool rrm57_13Sysinfo3Changed(const u8* pp_Msg) {
  if (pp_Msg[1] != kPd || pp_Msg[2] != RRM_MT_SI3) return false;
  u8* row = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  T_cell_info* cell = p_rrm_CampedCellPtr;
  bool changed = false;
  // Emptiness is noted once, before the row is written. It makes every field of a first SI3 count
  // as different, even where the new value happens to equal the variable's initial one.
  const bool wasEmpty = row[0] == 0;
  if (wasEmpty || std::memcmp(row + 1, pp_Msg + 1, 18) != 0) {
    changed = true;
    // Compares an inclusive octet range of the stored and the new block. The row must stay
    // unmodified until the last use, which is why it is copied at the end of this branch.
    auto diff = [&](u8 vp_From, u8 vp_To) {
      return wasEmpty || std::memcmp(row + vp_From, pp_Msg + vp_From, vp_To - vp_From + 1) != 0;
    };
    rrm57_TakeCellIdentity(pp_Msg + 3);
    if (diff(5, 9)) {
      if (cell != nullptr) std::memcpy(cell->lai, pp_Msg + 5, 5);
      v_rrm_LaParamChanged = 1;
    }
    if (diff(10, 12)) {
      // Example: octet 10 equal to 0x51 (0101 0001) gives attach 1, 2 reserved access grant blocks
      // and CCCH configuration 1. The comparisons with the old values have to stand before the
      // assignments, and the change flags are set here without being reset.
      const u8 att = static_cast<u8>((pp_Msg[10] >> 6) & 1), ag = static_cast<u8>((pp_Msg[10] >> 3) & 7),
               conf = static_cast<u8>(pp_Msg[10] & 7), pa = static_cast<u8>(pp_Msg[11] & 7), t3212 = pp_Msg[12];
      if (wasEmpty || att != v_rrm_Attach || t3212 != v_rrm_T3212Value) v_rrm_LaParamChanged = 1;
      if (wasEmpty || conf != v_rrm_CcchConf) v_rrm_CcchConfChanged = 1;
      if (wasEmpty || ag != v_rrm_BsAgBlksRes || pa != v_rrm_BaPaMfrms) v_rrm_PagingParamChanged = 1;
      v_rrm_Attach = att;
      v_rrm_BsAgBlksRes = ag;
      v_rrm_CcchConf = conf;
      v_rrm_BaPaMfrms = pa;
      v_rrm_T3212Value = t3212;
    }
    if (diff(13, 13)) {
      const u8 opt = pp_Msg[13];
      v_rrm_PowerControl = static_cast<u8>((opt >> 6) & 1);
      v_rrm_Dtx = static_cast<u8>((opt >> 4) & 3);
      s_rrm_Flags.dtx_on_tch_f = v_rrm_Dtx == 2 ? 0 : 1;  // 3 is reserved: read as "may use"
      s_rrm_Flags.dtx_on_tch_h = 0;
      v_rrm_RadioLinkTimeOut = static_cast<u8>(opt & 0x0F);
    }
    // Once the packet broadcast has supplied reselection parameters, these octets must not
    // overwrite them. The row is still updated, so the skipped values do not look new at the next
    // SI3.
    if (diff(14, 15) && !(cell != nullptr && cell->GprsReselParamUpdatedI51Flag)) {
      // The three-bit field counts in steps of 2 dB: octet 14 equal to 0x65 gives 3, hence a
      // hysteresis of 6, and its lower five bits give a power level of 5.
      v_rrm_CellReselectHysteresis = static_cast<u8>(2 * (pp_Msg[14] >> 5));
      v_rrm_Neci = static_cast<u8>((pp_Msg[15] >> 6) & 1);
      if (cell != nullptr) {
        cell->ms_txpwr_max_cch = static_cast<u8>((cell->ms_txpwr_max_cch & 0xE0) | (pp_Msg[14] & 0x1F));
        cell->rxlev_access_min = static_cast<u8>((cell->rxlev_access_min & 0xC0) | (pp_Msg[15] & 0x3F));
      }
    }
    std::memcpy(row, pp_Msg, 19);
  }
  ApplyRach(pp_Msg + 16);
  if (wasEmpty || std::memcmp(row + 19, pp_Msg + 19, 4) != 0) {
    changed = true;
    // The old announcement must be saved because decoding overwrites it in the same record; the
    // difference is what starts or ends the wait for SI2ter.
    const u8 oldTer = cell != nullptr ? cell->si2terind : 0;
    std::memcpy(row + 19, pp_Msg + 19, 4);
    T_cell_info scratch{};
    // Without a camped cell the rest octets are decoded into a throwaway record, so the decoder
    // has a target and no cell is changed.
    T_cell_info* target = cell != nullptr ? cell : &scratch;
    rrm57_32DecodeSiRestOctets(pp_Msg + 19, 4, target, RRM_MT_SI3);
    if (cell != nullptr && oldTer != cell->si2terind && rrm60_54IsSysInfoTerSupported() &&
        (v_rrm_CampedStatus == RRM_CAMPED_NORMAL || v_rrm_CampedStatus == RRM_CAMPED_LIMITED)) {
      if (cell->si2terind == 0) {
        s_rrm_IdleBaCells.v_StateSITer = 2;
        std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2TER], 0, RRM_SI_ROW_LEN);
        v_rrm_ReceivedSysinfoFlags &= static_cast<u16>(~RRM_SI2TER_EXPECTED);
      } else {
        s_rrm_IdleBaCells.v_StateSITer = 0;
        v_rrm_ReceivedSysinfoFlags |= RRM_SI2TER_EXPECTED;
      }
      // Whichever way the announcement changed, the present list no longer fits. When SI2ter is
      // withdrawn, the next SI2 rebuilds the list even if its content is unchanged; when it is
      // announced, the list waits for the ter block.
      s_rrm_IdleBaCells.v_Validity = 0;
    }
  }
  return changed;
}

bool rrm57_14Sysinfo4Changed(const u8* pp_Msg) {
  if (pp_Msg[1] != kPd || pp_Msg[2] != RRM_MT_SI4) return false;
  u8* row = a_rrm_CampedSysinfo[RRM_ROW_SI4];
  T_cell_info* cell = p_rrm_CampedCellPtr;
  const bool wasEmpty = row[0] == 0;
  bool changed = false;
  if (wasEmpty || std::memcmp(row + 3, pp_Msg + 3, 5) != 0) {
    changed = true;
    v_rrm_LaParamChanged = 1;
    if (cell != nullptr) std::memcpy(cell->lai, pp_Msg + 3, 5);
  }
  if (wasEmpty || std::memcmp(row + 8, pp_Msg + 8, 2) != 0) {
    changed = true;
    if (!(cell != nullptr && cell->GprsReselParamUpdatedI51Flag)) {
      v_rrm_CellReselectHysteresis = static_cast<u8>(2 * (pp_Msg[8] >> 5));
      v_rrm_Neci = static_cast<u8>((pp_Msg[9] >> 6) & 1);
      if (cell != nullptr) {
        cell->ms_txpwr_max_cch = static_cast<u8>((cell->ms_txpwr_max_cch & 0xE0) | (pp_Msg[8] & 0x1F));
        cell->rxlev_access_min = static_cast<u8>((cell->rxlev_access_min & 0xC0) | (pp_Msg[9] & 0x3F));
      }
    }
  }
  if (wasEmpty || std::memcmp(row + 10, pp_Msg + 10, 3) != 0) changed = true;
  ApplyRach(pp_Msg + 10);
  if (changed) std::memcpy(row, pp_Msg, 13);
  // The part from octet 13 on is stored and decoded at each reception, but a difference in it does
  // not make SI4 count as changed. Its CBCH elements vary in length, so the rest octets have no
  // fixed place to compare.
  std::memcpy(row + 13, pp_Msg + 13, RRM_SI_ROW_LEN - 13);
  const u16 pos = Si4RestStart(pp_Msg);
  if (pos < 22 && cell != nullptr) {
    rrm57_32DecodeSiRestOctets(pp_Msg + pos, static_cast<u8>(RRM_SI_ROW_LEN - pos), cell, RRM_MT_SI4);
  }
  return changed;
}

bool rrm57_17SysinfoCompleted() {
  const u16 f = v_rrm_ReceivedSysinfoFlags;
  const u16 base = RRM_SI1_SETTLED | RRM_SI2_RECEIVED | RRM_SI3_RECEIVED | RRM_SI4_RECEIVED;
  if ((f & base) != base) return false;
  // These two steps depend on their order: the SI13 allocation picks its frequencies by position
  // from the cell allocation, so SI1 must be decoded first. They run once the four basic blocks
  // are settled, even if an extension is still missing.
  if (RowHolds(a_rrm_CampedSysinfo[RRM_ROW_SI1], RRM_MT_SI1)) rrm57_52DecodeSi1CellChanDesc();
  rrm57_RestoreSi13Allocation();
  if (rrm60_53IsSysInfoBisSupported() && (f & RRM_SI2BIS_EXPECTED) && !(f & RRM_SI2BIS_RECEIVED)) return false;
  if (rrm60_54IsSysInfoTerSupported()) return !(f & RRM_SI2TER_EXPECTED) || (f & RRM_SI2TER_RECEIVED);
  return true;
}

bool rrm57_03IdleReqParamChanged(u8 vp_Kind) {
  if (vp_Kind == 0) return v_rrm_CcchConfChanged != 0;
  if (vp_Kind == 1) return v_rrm_CcchConfChanged != 0 || v_rrm_PagingParamChanged != 0;
  return false;
}

// ---- Rest octets ----------------------------------------------------------------------------------
u8 rrm57_41InterperateLHvalue(u8* pp_Octet, u8* pp_Bit, const u8* pp_Data, u8 vp_Len) {
  // Each bit is compared with the padding pattern 0x2B (0010 1011). A first octet of 0xAB
  // therefore starts with H, since its top bit is 1 against 0, while an octet of 0x2B reads as
  // eight times L. Past the end the position stays where it is.
  if (*pp_Octet >= vp_Len) return 0;  // past the end: padding, L
  const u8 bit = static_cast<u8>((pp_Data[*pp_Octet] >> *pp_Bit) & 1);
  const u8 pad = static_cast<u8>((0x2B >> *pp_Bit) & 1);
  if (*pp_Bit == 0) {
    *pp_Bit = 7;
    ++*pp_Octet;
  } else {
    --*pp_Bit;
  }
  return bit != pad ? 1 : 0;
}

u16 rrm57_42DecodeCSN1Param(u8* pp_Octet, u8* pp_Bit, const u8* pp_Data, u8 vp_Len, u8 vp_Bits) {
  // Plain fields are taken as sent, without the padding comparison used for L and H. Bits beyond
  // the end read as 0, so a truncated block gives a value of full width padded with zeros on the
  // right.
  u16 v = 0;
  for (u8 i = 0; i < vp_Bits && i < 16; ++i) {
    u8 bit = 0;
    if (*pp_Octet < vp_Len) {
      bit = static_cast<u8>((pp_Data[*pp_Octet] >> *pp_Bit) & 1);
      if (*pp_Bit == 0) {
        *pp_Bit = 7;
        ++*pp_Octet;
      } else {
        --*pp_Bit;
      }
    }
    v = static_cast<u16>((v << 1) | bit);
  }
  return v;
}

bool rrm57_32DecodeSiRestOctets(const u8* pp_Rest, u8 vp_Len, T_cell_info* pp_Cell, u8 vp_MsgType) {
  Pos p;
  const u8* d = pp_Rest;
  const u8 n = vp_Len;
  switch (vp_MsgType) {
    case RRM_MT_SI1:
      // The skipped reads are needed: they move the position over optional fields so that the
      // following L/H bit is the band indicator. In SI6 with all optional groups absent it is the
      // fourth bit.
      if (LH(&p, d, n)) Bits(&p, d, n, 5);  // NCH position
      v_rrm_BandIndicator = LH(&p, d, n);
      return false;
    case RRM_MT_SI6:
      if (LH(&p, d, n)) {  // PCH and NCH info
        Bits(&p, d, n, 3);
        if (Bits(&p, d, n, 1)) Bits(&p, d, n, 3);
        Bits(&p, d, n, 1);
      }
      if (LH(&p, d, n)) Bits(&p, d, n, 2);   // VBS/VGCS options
      if (LH(&p, d, n)) Bits(&p, d, n, 11);  // DTM support
      v_rrm_BandIndicator = LH(&p, d, n);
      return false;
    case RRM_MT_SI3:
    case RRM_MT_SI4:
    case RRM_MT_SI7:
    case RRM_MT_SI8:
      break;
    default:
      return false;
  }
  // The check stands after the SI1 and SI6 branches because those store nothing in a cell and may
  // be called without one.
  if (pp_Cell == nullptr) return false;
  T_cell_info& c = *pp_Cell;
  const bool camped = pp_Cell == p_rrm_CampedCellPtr;
  const bool keep = c.GprsReselParamUpdatedI51Flag != 0;
  (void)camped;
  bool applied = false;
  if (LH(&p, d, n)) {
    c.cell_bar_qualify = static_cast<u8>(Bits(&p, d, n, 1));
    if (keep) {
      // The 14 bits are the three fields of the other branch, 6 + 3 + 5. They must be consumed
      // even when their values are not wanted, or all later fields would be read from the wrong
      // place.
      Bits(&p, d, n, 14);
    } else {
      c.cell_reselect_offset = static_cast<u8>(Bits(&p, d, n, 6));
      c.temporary_offset = static_cast<u8>(Bits(&p, d, n, 3));
      c.penalty_time = static_cast<u8>(Bits(&p, d, n, 5));
    }
    applied = true;
  } else {
    c.cell_bar_qualify = 0;
    if (!keep) {
      c.cell_reselect_offset = 0;
      c.temporary_offset = 0;
      c.penalty_time = 0;
    }
    applied = keep;
  }
  if (LH(&p, d, n)) Bits(&p, d, n, 2);  // POWER OFFSET
  if (vp_MsgType == RRM_MT_SI3) {
    // Both bits are read on any handset to keep the position right, and stored on a multiband one
    // alone. The order of the two reads is the order of the fields.
    const u8 ter = LH(&p, d, n), ecsc = LH(&p, d, n);
    if (rrm60_54IsSysInfoTerSupported()) {
      c.si2terind = ter;
      c.ecsc = ecsc;
    }
    if (LH(&p, d, n)) Bits(&p, d, n, 3);  // scheduling: WHERE
  }
  const u8 gprs = LH(&p, d, n);
  switch (vp_MsgType) {
    case RRM_MT_SI3:
      c.Si3GprsIndicatorFlag = gprs;
      break;
    case RRM_MT_SI4:
      c.Si4GprsIndicatorFlag = gprs;
      break;
    case RRM_MT_SI7:
      c.Si7GprsIndicatorFlag = gprs;
      break;
    default:
      c.Si8GprsIndicatorFlag = gprs;
      break;
  }
  // One of the four blocks announcing GPRS is enough. Each message updates just its own flag, so
  // an L in SI7 does not cancel what SI3 has announced.
  c.Si13PositionKnownFlag =
      c.Si3GprsIndicatorFlag | c.Si4GprsIndicatorFlag | c.Si7GprsIndicatorFlag | c.Si8GprsIndicatorFlag;
  if (gprs) {
    c.ra_colour = static_cast<u8>(Bits(&p, d, n, 3));
    c.si13_location = static_cast<u8>(Bits(&p, d, n, 1));
  }
  return applied;
}

// ---- Blocks of any cell ------------------------------------------------------------------------------
namespace {

T_cell_info* CellOf(u16 vp_Arfcn) {
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    if (c.bcch_arfcn == vp_Arfcn) return &c;
  }
  return nullptr;
}

// Cell selection parameters (10.5.2.4) into a cell record, unless reselection parameters of the
// packet broadcast replaced them.
void StoreSelectionParams(T_cell_info* pp_Cell, const u8* pp_Par) {
  if (pp_Cell->GprsReselParamUpdatedI51Flag) return;
  pp_Cell->ms_txpwr_max_cch = static_cast<u8>((pp_Cell->ms_txpwr_max_cch & 0xE0) | (pp_Par[0] & 0x1F));
  pp_Cell->rxlev_access_min = static_cast<u8>((pp_Cell->rxlev_access_min & 0xC0) | (pp_Par[1] & 0x3F));
}

// For cells other than the camped one the emergency call flag is left as it is; ApplyRach sets
// that one for the camped cell.
void StoreBarring(T_cell_info* pp_Cell, const u8* pp_Rach) {
  pp_Cell->flags = static_cast<u16>((pp_Cell->flags & ~RRM_CELL_BARRED) | ((pp_Rach[0] & 0x02) ? RRM_CELL_BARRED : 0));
  pp_Cell->acc15_barred = (pp_Rach[1] & 0x80) ? 1 : 0;
}

}  // namespace

void rrm57_ApplyCampedSysinfo(T_cell_info* pp_Cell, const u8* pp_Msg) {
  switch (pp_Msg[2]) {
    case RRM_MT_SI1:
      rrm57_18UpdateSysinfo1(pp_Msg);
      break;
    case RRM_MT_SI2:
      v_rrm_ReceivedSysinfoFlags |= RRM_SI2_RECEIVED;
      if (rrm60_53IsSysInfoBisSupported()) {
        // The expectation follows the latest SI2, so rrm57_17SysinfoCompleted stops waiting for
        // SI2bis as soon as an SI2 without EXT-IND arrives.
        if (pp_Msg[kNcdOctet] & kExtInd) {
          v_rrm_ReceivedSysinfoFlags |= RRM_SI2BIS_EXPECTED;
        } else {
          v_rrm_ReceivedSysinfoFlags &= static_cast<u16>(~RRM_SI2BIS_EXPECTED);
        }
      }
      rrm57_12Sysinfo2Changed(pp_Msg, RRM_MT_SI2);
      break;
    case RRM_MT_SI2BIS:
      if (!rrm60_53IsSysInfoBisSupported()) break;
      v_rrm_ReceivedSysinfoFlags |= RRM_SI2BIS_RECEIVED;
      if (rrm60_54IsSysInfoTerSupported()) {
        // Whether SI2ter is expected comes from the rest octets of SI3, kept in the cell record.
        // It is evaluated again here, so an SI3 received earlier takes effect on the completeness
        // check.
        if (pp_Cell->si2terind) {
          v_rrm_ReceivedSysinfoFlags |= RRM_SI2TER_EXPECTED;
        } else {
          v_rrm_ReceivedSysinfoFlags &= static_cast<u16>(~RRM_SI2TER_EXPECTED);
        }
      }
      rrm57_12Sysinfo2Changed(pp_Msg, RRM_MT_SI2BIS);
      break;
    case RRM_MT_SI2TER:
      if (!rrm60_54IsSysInfoTerSupported()) break;
      v_rrm_ReceivedSysinfoFlags |= RRM_SI2TER_RECEIVED;
      rrm57_12Sysinfo2Changed(pp_Msg, RRM_MT_SI2TER);
      break;
    case RRM_MT_SI3:
      v_rrm_ReceivedSysinfoFlags |= RRM_SI3_RECEIVED;
      rrm57_13Sysinfo3Changed(pp_Msg);
      break;
    case RRM_MT_SI4:
      v_rrm_ReceivedSysinfoFlags |= RRM_SI4_RECEIVED;
      rrm57_14Sysinfo4Changed(pp_Msg);
      break;
    case RRM_MT_SI13:
      if (v_rrm_MsMode != 1) rrm57_UpdateSysinfo13Block(pp_Msg);
      break;
    default:
      break;
  }
}

void rrm57_09StoreSysinfo(u8 vp_Camped, u8 vp_KeepLast) {
  T_FsmMsg* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || rrm_BodyLength(m) < sizeof(Ph_CcchInd_t)) return;
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(m), sizeof ind);
  const u8* d = ind.Data;
  if (ind.Bfi != 0 || d[0] == 0 || d[1] != kPd) return;  // lost, or not a radio-resource message
  // The block is matched to a cell by the channel it was received on. A block from a channel
  // outside the cell list is dropped before any state changes.
  T_cell_info* cell = CellOf(ind.Arfcn);
  if (cell == nullptr) return;
  const u8 type = d[2];
  cell->counters &= 0x0F;
  cell->sync_errs = static_cast<u8>((cell->sync_errs & 0xC0) | (cell->rx_level & 0x3F));

  // SI1 settles when a block of position 0 of the cycle (where SI1 would be) is not SI1.
  if ((type != RRM_MT_SI13 && ind.Scn == 0) || type == RRM_MT_SI1) {
    if (vp_Camped && !(v_rrm_ReceivedSysinfoFlags & RRM_SI1_SETTLED) && type != RRM_MT_SI1) {
      // A stored SI1 must go when the cell turns out not to send one, otherwise the completeness
      // check would decode its old cell allocation again.
      std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI1], 0, RRM_SI_ROW_LEN);
    }
    v_rrm_ReceivedSysinfoFlags |= RRM_SI1_SETTLED;
  }

  if (vp_Camped) {
    // The pointer has to be set before the block is applied, because the SI1, SI3, SI4 and SI13
    // handlers work on the global pointer and not on the cell passed in.
    p_rrm_CampedCellPtr = cell;
    rrm57_ApplyCampedSysinfo(cell, d);
  }

  const bool other = !vp_Camped;
  const bool plmnSearch = v_rrm_CampedStatus == RRM_NOT_CAMPED || v_rrm_CampedStatus == RRM_CAMPED_LIMITED;
  switch (type) {
    case RRM_MT_SI7:
    case RRM_MT_SI8:
      rrm57_32DecodeSiRestOctets(d + 3, RRM_SI_ROW_LEN - 3, cell, type);
      break;
    case RRM_MT_SI3:
      // For the camped cell the LAI, selection parameters and rest octets were handled above with
      // change detection. Other cells have no stored rows, so their values are written straight
      // into the record.
      if (other) {
        std::memcpy(cell->lai, d + 5, 5);
        StoreSelectionParams(cell, d + 14);
        rrm57_32DecodeSiRestOctets(d + 19, 4, cell, RRM_MT_SI3);
      }
      if (plmnSearch) rrm51_36SetPowerLevListSearchStatus(cell->bcch_arfcn, 2);
      break;
    case RRM_MT_SI4: {
      if (other) {
        std::memcpy(cell->lai, d + 3, 5);
        StoreSelectionParams(cell, d + 8);
        const u16 rest = Si4RestStart(d);
        if (rest < 22) rrm57_32DecodeSiRestOctets(d + rest, static_cast<u8>(RRM_SI_ROW_LEN - rest), cell, RRM_MT_SI4);
      }
      if (plmnSearch) rrm51_36SetPowerLevListSearchStatus(cell->bcch_arfcn, 2);
      break;
    }
    default:
      break;
  }
  if (other) {
    // Position of the RACH control parameters in each block; for example in SI2 they follow 3
    // header octets, 16 of neighbour description and the permitted-PLMN octet, hence 20. Zero
    // marks types without them, such as SI2ter.
    const u8 rach = type == RRM_MT_SI1      ? 19
                    : type == RRM_MT_SI2    ? 20
                    : type == RRM_MT_SI2BIS ? 19
                    : type == RRM_MT_SI3    ? 16
                    : type == RRM_MT_SI4    ? 10
                                            : 0;
    if (rach != 0) StoreBarring(cell, d + rach);
  }
  // Taken after the block has been applied, so an LAI that arrived with this very SI3 or SI4 is
  // the one remembered.
  if (vp_KeepLast && p_rrm_CampedCellPtr != nullptr) {
    v_rrm_LastCampedC1 = p_rrm_CampedCellPtr->c1;
    std::memcpy(v_rrm_LastCampedLai, p_rrm_CampedCellPtr->lai, 5);
  }
}
