// MM's PLMN lists, forbidden PLMNs and location areas, and the small
// registration predicates and setters the state handlers call.
#include <cstring>

#include "l23guf.h"
#include "l23mm.h"
#include "mma_priv.h"

namespace {

// The cast needs T_plmn_list to start with the same mcc and mnc octets as T_plmn_selected, so a
// layout change in either type breaks each comparison made through it.
const T_plmn_selected* EntryPlmn(const T_plmn_list& e) { return reinterpret_cast<const T_plmn_selected*>(&e); }

// Forbidden state of an entry: 0 none, 1 listed in a_mma_ForbPlmn, 2 listed in a_mma_TmpForbPlmn.
// The value is shifted in unmasked, so it must fit the field or it spills into other flags.
void SetForb(T_plmn_list& e, u8 vp_Forb) {
  e.flags = static_cast<u8>((e.flags & ~MMA_PLMN_FORB_MASK) | (vp_Forb << MMA_PLMN_FORB_SHIFT));
}
u8 Forb(const T_plmn_list& e) { return (e.flags & MMA_PLMN_FORB_MASK) >> MMA_PLMN_FORB_SHIFT; }

bool InList(const T_plmn_selected* pp_Plmn, const T_plmn_selected* pp_List, u8 vp_Nb) {
  for (u8 i = 0; i < vp_Nb; ++i)
    if (guf5_13CmpPlmn(pp_Plmn, &pp_List[i], nullptr)) return true;
  return false;
}

// Position of a PLMN in MM's list, or 255.
u8 FindInPlmnList(const T_plmn_selected* pp_Plmn) {
  for (u8 i = 0; i < v_mma_NbOfElementsInPlmnList; ++i)
    if (guf5_13CmpPlmn(pp_Plmn, EntryPlmn(a_mma_PlmnList[i]), nullptr)) return i;
  return 255;
}

bool Empty(const T_plmn_selected& p) { return p.mcc[0] == 0xFF && p.mcc[1] == 0xFF && p.mnc == 0xFF; }

// MCC as a number (three BCD digits).
unsigned Mcc(const T_plmn_selected& p) { return (p.mcc[0] & 0x0F) * 100u + (p.mcc[0] >> 4) * 10u + (p.mcc[1] & 0x0F); }
// Several MCCs count as one country here. Octets 0x13, 0x00 decode to 3*100 + 1*10 + 0 = 310,
// which SameCountry treats as equal to 316.
bool NorthAmerica(unsigned vp_Mcc) { return vp_Mcc >= 310 && vp_Mcc <= 316; }
bool SameCountry(const T_plmn_selected& a, const T_plmn_selected& b) {
  const unsigned ma = Mcc(a), mb = Mcc(b);
  return ma == mb || (NorthAmerica(ma) && NorthAmerica(mb));
}

const u8 k_NoLai[MMA_LAI_LEN] = {};

}  // namespace

// ---- Forbidden PLMNs ----------------------------------------------------------------------

void mma0_33UpdateAutoPlmnListWithForb() {
  // The marks are rebuilt from both lists, so this must run after either list or the PLMN list
  // changes. The temporary test comes last and wins: a PLMN in both lists ends with 2.
  for (u8 i = 0; i < v_mma_NbOfElementsInPlmnList; ++i) {
    T_plmn_list& e = a_mma_PlmnList[i];
    SetForb(e, 0);
    if (InList(EntryPlmn(e), a_mma_ForbPlmn, v_mma_ForbPlmnNb)) SetForb(e, 1);
    if (InList(EntryPlmn(e), a_mma_TmpForbPlmn, v_mma_TmpForbPlmnNb)) SetForb(e, 2);
  }
}

// Zero adds the selected PLMN s_mma_Plmn, any other value removes it. Adding one already listed
// keeps its place, so age order is that of first entry.
void mma0_24UpdateForbPlmn(u8 vp_Remove) {
  if (vp_Remove == 0) {
    if (!InList(&s_mma_Plmn, a_mma_ForbPlmn, v_mma_ForbPlmnNb)) {
      if (v_mma_ForbPlmnNb < MMA_FORB_PLMN_MAX) {
        a_mma_ForbPlmn[v_mma_ForbPlmnNb++] = s_mma_Plmn;
      } else {
        // Full: the oldest goes, the new one becomes the last.
        std::memmove(&a_mma_ForbPlmn[0], &a_mma_ForbPlmn[1], (MMA_FORB_PLMN_MAX - 1) * sizeof(T_plmn_selected));
        a_mma_ForbPlmn[MMA_FORB_PLMN_MAX - 1] = s_mma_Plmn;
      }
    }
  } else {
    u8 n = 0;
    // Compacts in place; n never passes i, so no unread entry is overwritten. With A, B, C listed
    // and B selected, A and C move to slots 0 and 1 and slot 2 is filled with 0xFF.
    for (u8 i = 0; i < v_mma_ForbPlmnNb; ++i)
      if (!guf5_13CmpPlmn(&s_mma_Plmn, &a_mma_ForbPlmn[i], nullptr)) a_mma_ForbPlmn[n++] = a_mma_ForbPlmn[i];
    for (u8 i = n; i < v_mma_ForbPlmnNb; ++i) a_mma_ForbPlmn[i] = T_plmn_selected{{0xFF, 0xFF}, 0xFF};
    v_mma_ForbPlmnNb = n;
  }
  mma0_33UpdateAutoPlmnListWithForb();
}

void mma3_52ForbPlmnForSim(u8 pp_Out[MMA_EF_FPLMN_LEN]) {
  std::memset(pp_Out, 0xFF, MMA_EF_FPLMN_LEN);
  // Only the newest entries go out, oldest of them first. With 6 held and room for 4, first is 2
  // and entries 2 to 5 are written; unused room stays 0xFF.
  const u8 first = v_mma_ForbPlmnNb > MMA_FORB_PLMN_ON_SIM ? v_mma_ForbPlmnNb - MMA_FORB_PLMN_ON_SIM : 0;
  for (u8 i = first; i < v_mma_ForbPlmnNb; ++i) std::memcpy(pp_Out + 3 * (i - first), &a_mma_ForbPlmn[i], 3);
}

void mma0_36SetCurrentPLMNasTemporaryForbidden() {
  if (v_mma_TmpForbPlmnNb < MMA_TMP_FORB_PLMN_MAX) a_mma_TmpForbPlmn[v_mma_TmpForbPlmnNb++] = s_mma_Plmn;
  mma0_33UpdateAutoPlmnListWithForb();
}

void mma0_37SClearTemporaryForbiddenPLMN() {
  for (T_plmn_selected& p : a_mma_TmpForbPlmn) p = T_plmn_selected{};
  v_mma_TmpForbPlmnNb = 0;
  for (u8 i = 0; i < v_mma_NbOfElementsInPlmnList; ++i)
    if (Forb(a_mma_PlmnList[i]) == 2) SetForb(a_mma_PlmnList[i], 0);
  v_mma_PlmnSelection_CauseTmpForbidden_OnGoing = 0;
  std::memset(a_mma_FirstLai_4LAURej, 0, sizeof a_mma_FirstLai_4LAURej);
  s_mma_FirstPlmn_4LAURej = T_plmn_selected{};
  s_mma_FirstRai_4LAURej = t_Rai{};
  v_mma_FirstCellIdentity_4LAURej = 0;
}

// Not a pure test: a hit also stores the PLMN as s_mma_LastPlmnNotAll, so mma0_32NewPlmnAllowed
// answers false until a_mma_Lai carries another PLMN.
bool mma3_44CheckForbPlmnList() {
  const T_plmn_selected* lai = mma_LaiPlmn(a_mma_Lai);
  if (!InList(lai, a_mma_ForbPlmn, v_mma_ForbPlmnNb)) return false;
  s_mma_LastPlmnNotAll = *lai;
  return true;
}

void mma0_31SetLastPlmnNotAll() { s_mma_LastPlmnNotAll = *mma_LaiPlmn(a_mma_Lai); }

bool mma0_32NewPlmnAllowed() { return !mma_SamePlmnOctets(*mma_LaiPlmn(a_mma_Lai), s_mma_LastPlmnNotAll); }

// ---- Forbidden location areas ----------------------------------------------------------------

bool mma3_29ForbLaiList() {
  // In this mode the list is not consulted at all, so false does not mean that the area is
  // unlisted.
  if (v_mma_PlmnModeReqPending != 0 && v_mma_RegistrationType == 1) return false;
  // All-zero slots are free and must be skipped, or an all-zero a_mma_Lai would match one of them.
  for (const auto& lai : a_mma_LaiNotAllowed)
    if (std::memcmp(lai, k_NoLai, MMA_LAI_LEN) != 0 && std::memcmp(lai, a_mma_Lai, MMA_LAI_LEN) == 0) return true;
  return false;
}

void mma3_23AddForbLaiList() {
  if (mma3_29ForbLaiList()) return;
  // Slot 0 holds the newest area; when the list is full, the last slot's area falls off.
  std::memmove(a_mma_LaiNotAllowed[1], a_mma_LaiNotAllowed[0], (MMA_FORB_LAI_MAX - 1) * MMA_LAI_LEN);
  std::memcpy(a_mma_LaiNotAllowed[0], a_mma_Lai, MMA_LAI_LEN);
}

// Drops every copy of the area and keeps the order of the rest. pp_Lai must not point into
// a_mma_LaiNotAllowed, since the compaction would change it midway.
void mma3_45RemoveLaiFromForbLaiList(const u8* pp_Lai) {
  u8 n = 0;
  for (u8 i = 0; i < MMA_FORB_LAI_MAX; ++i) {
    if (std::memcmp(a_mma_LaiNotAllowed[i], pp_Lai, MMA_LAI_LEN) == 0) continue;
    if (n != i) std::memcpy(a_mma_LaiNotAllowed[n], a_mma_LaiNotAllowed[i], MMA_LAI_LEN);
    ++n;
  }
  for (u8 i = n; i < MMA_FORB_LAI_MAX; ++i) std::memset(a_mma_LaiNotAllowed[i], 0, MMA_LAI_LEN);
}

void mma3_28EraseForbLaiListAndRestartTimer() {
  std::memset(a_mma_LaiNotAllowed, 0, sizeof a_mma_LaiNotAllowed);
  mma2_10StartTimerTicks(MMA_TMMA_FORB_LAI, MMA_FORB_LAI_TICKS, 759);
}

// ---- PLMN list ----------------------------------------------------------------------------

void mma3_36MakePlmnListByPrefered(const u8* pp_Data, u16 vp_Length) {
  // The entries of the previous list found suitable in the last search.
  T_plmn_list previous[MMA_PLMN_LIST_MAX];
  // Saved first because the rebuild below overwrites a_mma_PlmnList in place.
  u8 nb_previous = 0;
  for (u8 i = 0; i < v_mma_NbOfElementsInPlmnList; ++i)
    if (a_mma_PlmnList[i].flags & MMA_PLMN_POSS) previous[nb_previous++] = a_mma_PlmnList[i];

  u8 n = 0;
  // The home PLMN takes index 0. Index order is priority order, which
  // mma0_38FindHigherPriorityPlmn relies on.
  a_mma_PlmnList[n] = T_plmn_list{{s_mma_HomePlmn.mcc[0], s_mma_HomePlmn.mcc[1]}, s_mma_HomePlmn.mnc, MMA_PLMN_PREF};
  a_mma_LacList[n++] = MMA_LAC_UNKNOWN;
  u16 triplets = pp_Data == nullptr ? 0 : vp_Length / 3;
  // The loop has no bounds check of its own, so both arrays must hold MMA_PLMNSEL_MAX entries plus
  // the home one.
  if (triplets > MMA_PLMNSEL_MAX) triplets = MMA_PLMNSEL_MAX;
  for (u16 t = 0; t < triplets; ++t) {
    const u8* p = pp_Data + 3 * t;
    auto unused = [](u8 o) { return o == 0x00 || o == 0xFF; };
    if (unused(p[0]) && unused(p[1]) && unused(p[2])) continue;
    const T_plmn_selected plmn = {{p[0], p[1]}, p[2]};
    // Home already stands at index 0; a second entry would only repeat it at a lower priority.
    if (guf5_13CmpPlmn(&plmn, &s_mma_HomePlmn, nullptr)) continue;
    a_mma_PlmnList[n] = T_plmn_list{{p[0], p[1]}, p[2], MMA_PLMN_PREF};
    a_mma_LacList[n++] = MMA_LAC_UNKNOWN;
  }
  // Entries below this count are the preferred ones; mma3_35UpdatePlmnListByPossible cuts the list
  // back to it before adding new results.
  v_mma_NbOfPreferedPlmn = n;
  v_mma_NbOfElementsInPlmnList = n;
  for (u8 i = 0; i < nb_previous; ++i) {
    const u8 at = FindInPlmnList(EntryPlmn(previous[i]));
    if (at != 255) {
      a_mma_PlmnList[at].flags |= MMA_PLMN_POSS;
    } else if (v_mma_NbOfElementsInPlmnList < MMA_PLMN_LIST_MAX) {
      T_plmn_list e = previous[i];
      // Drops the old preferred, present and forbidden bits; the forbidden state is worked out
      // again at the end.
      e.flags = MMA_PLMN_POSS;
      a_mma_LacList[v_mma_NbOfElementsInPlmnList] = MMA_LAC_UNKNOWN;
      a_mma_PlmnList[v_mma_NbOfElementsInPlmnList++] = e;
    }
  }
  mma0_33UpdateAutoPlmnListWithForb();
}

void mma3_35UpdatePlmnListByPossible(const u8* pp_Entries, u16 vp_Length, bool vp_WithLac) {
  // An entry is two MCC octets, the MNC octet and a suitability octet, then optionally the LAC,
  // high octet first: 0x12, 0x34 gives 0x1234.
  const u16 size = vp_WithLac ? 6 : 4;
  u16 count = pp_Entries == nullptr ? 0 : vp_Length / size;
  if (count > 10) count = 10;
  // Back to the preferred entries, their search marks cleared.
  v_mma_NbOfElementsInPlmnList = v_mma_NbOfPreferedPlmn;
  for (u8 i = 0; i < v_mma_NbOfElementsInPlmnList; ++i)
    a_mma_PlmnList[i].flags &= static_cast<u8>(~(MMA_PLMN_POSS | MMA_PLMN_PRESENT));
  u8 reported = 0;
  for (u16 k = 0; k < count; ++k) {
    const u8* p = pp_Entries + size * k;
    // Two zero MCC octets end the report early, even if the length covers more entries.
    if (p[0] == 0 && p[1] == 0) break;
    ++reported;
    const T_plmn_selected plmn = {{p[0], p[1]}, p[2]};
    const u8 flags = static_cast<u8>(MMA_PLMN_PRESENT | (p[3] == 1 ? MMA_PLMN_POSS : 0));
    const u16 lac = vp_WithLac ? static_cast<u16>(p[4] << 8 | p[5]) : MMA_LAC_UNKNOWN;
    u8 at = FindInPlmnList(&plmn);
    if (at == 255) {
      // Skips rather than stops, since a later entry may match one already listed and still needs
      // its flags and LAC updated.
      if (v_mma_NbOfElementsInPlmnList >= MMA_PLMN_LIST_MAX) continue;
      at = v_mma_NbOfElementsInPlmnList++;
      a_mma_PlmnList[at] = T_plmn_list{{p[0], p[1]}, p[2], 0};
    }
    // A network found matches a listed one by the home-PLMN rules of GSM 03.22 (a 2-digit
    // MNC broadcast against the home PLMN taken from the IMSI with 3 digits): the entry takes
    // the code the network itself broadcasts, the one the list reports and the registration
    // names.
    a_mma_PlmnList[at].mcc[0] = p[0];
    a_mma_PlmnList[at].mcc[1] = p[1];
    a_mma_PlmnList[at].mnc = p[2];
    // Flags add up over repeated reports of one PLMN, so a suitable cell is not undone by a later
    // unsuitable one, while the LAC is that of the last report.
    a_mma_PlmnList[at].flags |= flags;
    a_mma_LacList[at] = lac;
  }
  if (reported > 0) v_mma_ChkEcCellPresent = 1;
  mma0_33UpdateAutoPlmnListWithForb();
}

// True when no entry is both suitable and free of a forbidden mark, hence also for an empty list.
bool mma0_23Eol() {
  for (u8 i = 0; i < v_mma_NbOfElementsInPlmnList; ++i)
    if ((a_mma_PlmnList[i].flags & MMA_PLMN_POSS) && Forb(a_mma_PlmnList[i]) == 0) return false;
  return true;
}

u8 mma0_38FindHigherPriorityPlmn(const T_plmn_selected* pp_Visited, T_plmn_selected* pp_Out) {
  u8 selected = 255, candidate = 255;
  for (u8 i = 0; i < v_mma_NbOfPreferedPlmn && i < v_mma_NbOfElementsInPlmnList; ++i) {
    const T_plmn_list& e = a_mma_PlmnList[i];
    if (!(e.flags & MMA_PLMN_POSS) || Forb(e) != 0) continue;
    // The selected PLMN is only located here, never offered as a candidate.
    if (guf5_13CmpPlmn(EntryPlmn(e), &s_mma_Plmn, nullptr)) {
      if (selected == 255) selected = i;
    } else if (candidate == 255 &&
               (SameCountry(*EntryPlmn(e), *pp_Visited) || guf5_13CmpPlmn(EntryPlmn(e), &s_mma_HomePlmn, nullptr))) {
      candidate = i;
    }
    if (selected != 255 && candidate != 255) break;
  }
  // A lower index means higher priority. Candidate 1 against selected 3 is returned; candidate 4
  // against selected 2 gives 0. If the selected PLMN was not met, any candidate wins. pp_Out is
  // left untouched on 0.
  if (candidate == 255 || (selected != 255 && candidate > selected)) return 0;
  if (pp_Out != nullptr) *pp_Out = *EntryPlmn(a_mma_PlmnList[candidate]);
  return 1;
}

bool mma0_34PmnVisitorOfTheHomeCoutry() {
  if (mma0_22HomePlmn()) return false;
  const unsigned home = Mcc(s_mma_HomePlmn), sel = Mcc(s_mma_Plmn);
  // With home 310, a selected 312 counts as the home country although the codes differ.
  if (NorthAmerica(home)) return NorthAmerica(sel);
  return home == sel;
}

bool mma0_22HomePlmn() { return !Empty(s_mma_HomePlmn) && guf5_13CmpPlmn(&s_mma_Plmn, &s_mma_HomePlmn, nullptr); }

// ---- Registration predicates and setters ---------------------------------------------------

bool mma0_05LaiDiffLastAccepted() { return std::memcmp(a_mma_Lai, a_mma_LaiLastLuAccepted, MMA_LAI_LEN) != 0; }
bool mma0_06NewLai() { return std::memcmp(a_mma_Lai, a_mma_OldLai, MMA_LAI_LEN) != 0; }

// Returns the identity type, 0 to 7, or 8 when the message carries none or is too short.
u8 mma0_07MobileIdent(const T_l3_message* pp_Msg) {
  if (pp_Msg == nullptr || pp_Msg->length < 2 || (pp_Msg->msg[0] & 0x0F) != 5) return 8;
  const u8 type = pp_Msg->msg[1] & 0x3F;
  u8 at = 0;  // offset of the identity's length octet
  // The accept has the 5-octet LAI at 2 to 6, then an optional identity tagged 0x17 at 7, so its
  // length is at 8. The reallocation command's identity is mandatory and untagged, which puts the
  // length at 7.
  if (type == MMA_LOCATION_UPDATING_ACCEPT && pp_Msg->length > 8 && pp_Msg->msg[7] == 0x17) at = 8;
  if (type == MMA_TMSI_REALLOCATION_COMMAND) at = 7;
  if (at == 0 || pp_Msg->length < at + 2 || pp_Msg->msg[at] == 0) return 8;
  return pp_Msg->msg[at + 1] & 0x07;
}

// The count stops at 255; wrapping to 0 would bring it back under the limit of 4 tested in
// mma0_19PrepareLocUpd.
void mma0_09SetAttCountT3211(u8 vp_Clear) {
  if (vp_Clear != 0)
    v_mma_AttemptCounter = 0;
  else if (v_mma_AttemptCounter < 255)
    ++v_mma_AttemptCounter;
}
void mma0_10StLuRejCause(u8 vp_Cause) { v_mma_LuRejCause = vp_Cause; }
void mma0_13SetUpdStat(u8 vp_Status) { v_mma_UpdateStatus = vp_Status; }
void mma0_14SetRegType(u8 vp_Type) { v_mma_RegistrationType = vp_Type; }
void mma0_25SetMode(u8 vp_Mode) { v_mma_RegMode = vp_Mode; }
void mma0_15ResetT3213Counter() { v_mma_T3213Counter = 1; }

// Answers true once per run: reaching 3 resets the counter to 1, so a second call straight after
// returns false.
bool mma0_28LastT3213() {
  if (v_mma_T3213Counter != 3) return false;
  v_mma_T3213Counter = 1;
  v_mma_ChkT3213Running = 0;
  return true;
}

void mma0_19PrepareLocUpd(u8 vp_Type) {
  v_mma_ChkSpecProc = 1;
  // Type 2 keeps the type set earlier.
  if (vp_Type != 2) v_mma_LocUpdType = vp_Type;
  // Must follow the assignment above, as it overrides it. An IMSI attach in the last accepted area
  // stays an attach at 3 attempts and becomes a normal update at 4; in another area it becomes
  // normal at once.
  if ((mma0_05LaiDiffLastAccepted() && v_mma_LocUpdType == MMA_LU_IMSI_ATTACH) || v_mma_AttemptCounter >= 4)
    v_mma_LocUpdType = MMA_LU_NORMAL;
}
