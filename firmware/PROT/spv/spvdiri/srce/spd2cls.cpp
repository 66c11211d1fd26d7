// Directory supervisor: the call lists (list type 14). Six sub-lists (types 15-20) share at
// most 60 entries kept in the parameter store, one block per entry (0x0C02-0x0C3D), and an
// order table (block 0x0C01) that says which entry belongs to which sub-list, most recent
// first. The RAM side is the order table; an entry's contents are read from the store
// (process 35, whose flash holds the section) when an application reads it. Each entry is
// linked, when possible, to the directory record with the same number so that its name can
// be shown.
#include <cstring>

#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "rtkconf.h"
#include "spd_priv.h"
#include "upv0fct.h"
#include "upv3bcd.h"

t_spd_RecordRAMEeprom a_spd_CLIST[SPD_CLIST_SIZE];
u8 a_spd_EepromListConfig[SPD_NB_SUBLISTS];
u8 a_spd_CallsListUcs2Config[SPD_NB_SUBLISTS];
const u8 a_spd_SubListsMaxNumberOfElements[SPD_NB_SUBLISTS] = {20, 20, 0, 20, 0, 0};
u8 gv_FlagNewSIM = 0;

namespace {

constexpr u8 k_NoPosition = 127, k_Unused = 0xFF, k_NoLink = 0xFF, k_NotFound = 254;
constexpr u8 k_BlockSize = 40;  // an entry's block in the store (35 octets used)

u8 Position(const t_spd_RecordRAMEeprom& e) { return e.v_PosAndUcs2 & 0x7F; }
bool Marked(const t_spd_RecordRAMEeprom& e) { return (e.v_PosAndUcs2 & 0x80) != 0; }
u8 Sub(u8 vp_SubList) { return static_cast<u8>(vp_SubList - SPD_FIRST_SUBLIST); }
u8& Used() { return a_spd_ListConfig[SPD_CLIST].v_NbFull; }

void SendSubListStatus(u8 vp_SubList) { spd5_08SendListStatus(PROCESS_MMI, APPI_DIR_LIST_STATUS_IND, vp_SubList); }

// spd4_54ScanCallsListOrderTable: the counters from the table.
void Scan() {
  std::memset(a_spd_EepromListConfig, 0, sizeof a_spd_EepromListConfig);
  std::memset(a_spd_CallsListUcs2Config, 0, sizeof a_spd_CallsListUcs2Config);
  u8 n = 0;
  while (n < SPD_CLIST_SIZE && spd4_IsSubList(a_spd_CLIST[n].v_SubListType)) {
    const t_spd_RecordRAMEeprom& e = a_spd_CLIST[n++];
    ++a_spd_EepromListConfig[Sub(e.v_SubListType)];
    if (Marked(e)) ++a_spd_CallsListUcs2Config[Sub(e.v_SubListType)];
  }
  t_spd_ListConfig& c = a_spd_ListConfig[SPD_CLIST];
  c.v_NbFull = n;
  c.v_NbUCS2 = 0;
  for (u8 s = 0; s < SPD_NB_SUBLISTS; ++s) c.v_NbUCS2 = static_cast<u8>(c.v_NbUCS2 + a_spd_CallsListUcs2Config[s]);
  c.v_FirstInList = n != 0 ? 1 : 0;
  c.v_LastInList = n;
  c.v_FirstFreeInList = n < SPD_CLIST_SIZE ? static_cast<u8>(n + 1) : 0;
}

void Clear() {
  std::memset(a_spd_CLIST, 0xFF, sizeof a_spd_CLIST);
  Scan();
}

// The store's block requests (kernel header; the block's octets from the fifth body octet).
void SaveBlock(u16 vp_Block, const u8* pp_Data, u16 vp_Len) {
  auto* q = static_cast<t_fmm_SaveBlockNameReq*>(RtkGetMemory(sizeof(t_fmm_SaveBlockNameReq)));
  if (q == nullptr) return;
  q->s_MsgHeader.v_Length = sizeof *q;
  q->v_BlockName = vp_Block;
  q->v_Reply = 0, q->v_Reserved = 0;
  std::memset(q->a_DataToWrite, 0xFF, sizeof q->a_DataToWrite);
  std::memcpy(q->a_DataToWrite, pp_Data, vp_Len < sizeof q->a_DataToWrite ? vp_Len : sizeof q->a_DataToWrite);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPD), Rtk_Identity(0, PROCESS_FMM), MOBI_FMM_SAVE_BLOCKNAME_REQ,
                          &q->s_MsgHeader);
}

// The reads asked of the store, answered in order: what each answer is for.
enum : u8 { R_ORDER_FIRST, R_ORDER_ACTIVATION, R_ORDER_INIT, R_ENTRY_INIT, R_ENTRY_READ, R_DROPPED };
struct t_spd_Asked {
  u16 v_Block;
  u8 v_Purpose;
  u8 v_Index;
};
t_spd_Asked a_Asked[8];
u8 v_NbAsked = 0;

void AskBlock(u16 vp_Block, u8 vp_Purpose, u8 vp_Index) {
  if (v_NbAsked == sizeof a_Asked / sizeof a_Asked[0]) {
    spd0_Report(0x61020103u);  // more reads at once than kept: the oldest is forgotten
    std::memmove(a_Asked, a_Asked + 1, sizeof a_Asked - sizeof a_Asked[0]);
    --v_NbAsked;
  }
  a_Asked[v_NbAsked++] = {vp_Block, vp_Purpose, vp_Index};
  auto* q = static_cast<t_fmm_ReadBlockNameReq*>(RtkGetMemory(sizeof(t_fmm_ReadBlockNameReq)));
  if (q == nullptr) return;
  q->s_MsgHeader.v_Length = sizeof *q;
  q->v_BlockName = vp_Block;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPD), Rtk_Identity(0, PROCESS_FMM), MOBI_FMM_READ_BLOCKNAME_REQ,
                          &q->s_MsgHeader);
}

// spd4_46SaveEepromOrderTable: sub-list type at octet 0, mark and position at octet 1.
void SaveOrderTable() {
  u8 b[240];
  std::memset(b, 0xFF, sizeof b);
  for (u8 i = 0; i < Used(); ++i) b[4 * i] = a_spd_CLIST[i].v_SubListType, b[4 * i + 1] = a_spd_CLIST[i].v_PosAndUcs2;
  SaveBlock(SPD_CLIST_ORDER_BLOCK, b, sizeof b);
}

// The number of an entry's block in the application's form.
void EntryNumber(const u8* pp_Block, t_upv_PhoneNumber* pp_Number) {
  upv3_70ResetPhoneNumber(pp_Number);
  const auto* r = reinterpret_cast<const t_spd_RecordEeprom*>(pp_Block);
  if (r->a_BcdPhoneNum[0] != 0 && r->a_BcdPhoneNum[0] != 0xFF)
    upv3_20BcdToPhoneNum(r->a_BcdPhoneNum, pp_Number, sizeof r->a_BcdPhoneNum);
}

// A directory record's number in the application's form.
void RecordNumber(u8 vp_List, u8 vp_Record, t_upv_PhoneNumber* pp_Number) {
  upv3_70ResetPhoneNumber(pp_Number);
  u8 bcd[24];
  const u8 n = spd4_FullBcd(vp_List, vp_Record, bcd);
  if (n >= 2) upv3_20BcdToPhoneNum(bcd, pp_Number, n);
}

// Sets an entry's link and its UCS-2 mark; true when the mark changed.
bool SetLink(t_spd_RecordRAMEeprom& e, u8 vp_List, u8 vp_RamIndex) {
  e.v_ListType = vp_List, e.v_RamLink = vp_List < SPD_NB_LISTS ? vp_RamIndex : k_NoLink;
  const t_spd_RecordRAM* r = vp_List < SPD_NB_LISTS ? spd4_Ram(vp_List, static_cast<u8>(vp_RamIndex + 1)) : nullptr;
  const bool mark = r != nullptr && (r->v_NameInfo & 0x7F) == 2;
  if (mark == Marked(e)) return false;
  e.v_PosAndUcs2 = static_cast<u8>((e.v_PosAndUcs2 & 0x7F) | (mark ? 0x80 : 0));
  return true;
}

// spd4_33TestRecordEqual: the linked record is still there with the entry's number.
bool LinkHolds(const t_spd_RecordRAMEeprom& e, const t_upv_PhoneNumber& pp_Number) {
  if (e.v_ListType >= SPD_NB_LISTS || !spd4_IsNumberList(e.v_ListType)) return false;
  if (a_spd_ListConfig[e.v_ListType].v_InitFlag != SPD_FLAG_PRESENT) return false;
  const u8 rec = static_cast<u8>(e.v_RamLink + 1);
  if (!spd4_RamUsed(e.v_ListType, rec)) return false;
  t_upv_PhoneNumber n;
  RecordNumber(e.v_ListType, rec, &n);
  return upv3_30CmpPhoneNumber(&pp_Number, &n, 0) != 0;
}

// spd4_40BuildEepromLinks: the directory record whose number matches over the most digits.
bool FindLink(t_spd_RecordRAMEeprom& e, const t_upv_PhoneNumber& pp_Number) {
  u8 best = 0, list = k_NotFound, idx = k_NoLink;
  const u8* view = spd4_NameView();
  for (u16 i = 0; i < v_spd_NbSortRecord; ++i) {
    const u8 l = view[2 * i], ri = view[2 * i + 1];
    if (a_spd_ListConfig[l].v_InitFlag != SPD_FLAG_PRESENT) continue;
    t_upv_PhoneNumber n;
    RecordNumber(l, static_cast<u8>(ri + 1), &n);
    const u8 digits = upv3_30CmpPhoneNumber(&pp_Number, &n, 0);
    if (digits > best) best = digits, list = l, idx = ri;
  }
  return SetLink(e, list, idx);
}

// The entry's link checked (dropped when it no longer holds) and, outside an initialisation,
// searched when missing; a changed mark is counted, told and saved.
void CheckLink(u8 vp_Index, const u8* pp_Block, bool vp_Search) {
  t_spd_RecordRAMEeprom& e = a_spd_CLIST[vp_Index];
  t_upv_PhoneNumber number;
  EntryNumber(pp_Block, &number);
  bool changed = false;
  if (e.v_ListType != k_NoLink && e.v_ListType != k_NotFound && !LinkHolds(e, number))
    changed = SetLink(e, k_NoLink, k_NoLink);
  if ((e.v_ListType == k_NoLink || e.v_ListType == k_NotFound) && vp_Search && number.a_PhoneNumber[0] != 0)
    changed = FindLink(e, number) || changed;
  if (!changed) return;
  Scan();
  SendSubListStatus(e.v_SubListType);
  SaveOrderTable();
}

u8 FirstUnusedPosition() {
  bool taken[SPD_CLIST_SIZE + 1] = {};
  for (u8 i = 0; i < Used(); ++i)
    if (Position(a_spd_CLIST[i]) >= 1 && Position(a_spd_CLIST[i]) <= SPD_CLIST_SIZE)
      taken[Position(a_spd_CLIST[i])] = true;
  for (u8 p = 1; p <= SPD_CLIST_SIZE; ++p)
    if (!taken[p]) return p;
  return k_NoPosition;
}

// The entry at vp_From moves to index vp_To, the entries between shift by one.
void Move(u8 vp_From, u8 vp_To) {
  const t_spd_RecordRAMEeprom e = a_spd_CLIST[vp_From];
  if (vp_From > vp_To)
    std::memmove(a_spd_CLIST + vp_To + 1, a_spd_CLIST + vp_To, (vp_From - vp_To) * sizeof e);
  else
    std::memmove(a_spd_CLIST + vp_From, a_spd_CLIST + vp_From + 1, (vp_To - vp_From) * sizeof e);
  a_spd_CLIST[vp_To] = e;
}

// The sub-lists' counters before a change, to tell the ones it changed.
u8 a_Before[SPD_NB_SUBLISTS], a_BeforeUcs2[SPD_NB_SUBLISTS];
void Snapshot() {
  std::memcpy(a_Before, a_spd_EepromListConfig, sizeof a_Before);
  std::memcpy(a_BeforeUcs2, a_spd_CallsListUcs2Config, sizeof a_BeforeUcs2);
}

// Whether a name in the application's form (alphabet 2) needs the display zoom.
bool AppiNameNeedsZoom(const t_spd_RecordAppi* r) {
  if (r->v_Alphabet != 2) return false;
  const u8* a = reinterpret_cast<const u8*>(r->a_Name);
  u8 rec[1 + 2 * 20];
  std::memset(rec, 0xFF, sizeof rec);
  rec[0] = 0x80;
  const u8 n = a[1] > 20 ? 20 : a[1];
  for (u8 i = 0; i < n && 3u + 2u * i < sizeof r->a_Name; ++i)
    rec[1 + 2 * i] = a[2 + 2 * i], rec[2 + 2 * i] = a[3 + 2 * i];
  return spd4_NeedsZoom(rec, static_cast<u8>(1 + 2 * n));
}

}  // namespace

bool spd2_IsCallBits(u16 vp_Bits) { return vp_Bits != 0 && (vp_Bits & ~SPD_APPI_CALLS) == 0; }
u16 spd2_SubListBit(u8 vp_SubList) {
  return spd4_IsSubList(vp_SubList) ? static_cast<u16>(SPD_APPI_CALLS_15 << Sub(vp_SubList)) : 0;
}
u8 spd2_Count(u8 vp_SubList) { return spd4_IsSubList(vp_SubList) ? a_spd_EepromListConfig[Sub(vp_SubList)] : 0; }

// spd2_4EepromTableOrderInit: the stored order table checked and copied in order; an entry
// whose position is 0 or above 60, whose sub-list is not 15-20, or whose position a later
// entry names too is dropped, with one report after the scan.
static void LoadOrderTable(const u8* t, u32 vp_Report) {
  Clear();
  a_spd_ListConfig[SPD_CLIST].v_InitFlag = SPD_FLAG_PRESENT;
  bool dropped = false;
  u8 n = 0;
  for (u8 i = 0; i < SPD_CLIST_SIZE; ++i) {
    const u8 sub = t[4 * i], pos = t[4 * i + 1] & 0x7F;
    if (sub == k_Unused) continue;
    bool valid = spd4_IsSubList(sub) && pos >= 1 && pos <= SPD_CLIST_SIZE;
    for (u8 j = static_cast<u8>(i + 1); j < SPD_CLIST_SIZE && valid; ++j)
      valid = t[4 * j] == k_Unused || (t[4 * j + 1] & 0x7F) != pos;
    if (!valid) {
      dropped = true;
      continue;
    }
    a_spd_CLIST[n++] = {k_NoLink, k_NoLink, t[4 * i + 1], sub};
  }
  if (dropped) spd0_Report(vp_Report);
  Scan();
}

u8 spd2_Research(u16 vp_Bits, u16 vp_RecordId, u8 vp_Type) {
  u16 count = 0;
  for (u8 i = 0; i < Used(); ++i)
    if ((spd2_SubListBit(a_spd_CLIST[i].v_SubListType) & vp_Bits) != 0) ++count;
  u16 want = vp_RecordId;
  if (want == 0 && (vp_Type == 15 || vp_Type == 13)) want = count;
  if (want == count + 1 && (vp_Type == 15 || vp_Type == 11)) want = 1;
  if (want == 0 || want > count) return 0xFF;
  for (u8 i = 0, k = 0; i < Used(); ++i)
    if ((spd2_SubListBit(a_spd_CLIST[i].v_SubListType) & vp_Bits) != 0 && ++k == want) return i;
  return 0xFF;
}

// spd4_43HeeReadCnfOnReadOrSaveReq: the stored call with the linked record's name.
static void BuildReadCnf(u8 vp_Index, const u8* blk, t_spd_AppiReadCnf* a) {
  t_spd_RecordRAMEeprom& e = a_spd_CLIST[vp_Index];
  a->v_ListTypeNotCombined = spd2_SubListBit(e.v_SubListType);
  u8 rank = 0;
  for (u8 i = 0; i <= vp_Index; ++i)
    if (a_spd_CLIST[i].v_SubListType == e.v_SubListType) ++rank;
  a->v_RecordIdPhysical = rank;
  a->v_RecordIdAlpha = a->v_RecordIdPhoneNum = 0xFFFF;
  upv3_70ResetPhoneNumber(&a->s_Record.s_PhoneNum);
  upv3_72ResetBearer(&a->s_Record.s_Bearer);
  a->s_Record.v_Alphabet = 4;
  a->v_RecordValid = 1;
  if (blk == nullptr) return;
  const auto* r = reinterpret_cast<const t_spd_RecordEeprom*>(blk);
  std::memcpy(a->s_Record.a_Datation, r->a_Datation, sizeof r->a_Datation);
  EntryNumber(blk, &a->s_Record.s_PhoneNum);
  if (r->a_BcList[0] >= 1 && r->a_BcList[0] <= 8) {
    a->s_Record.s_Bearer.v_Length = r->a_BcList[0];
    std::memcpy(a->s_Record.s_Bearer.a_Contents, r->a_BcList + 1, r->a_BcList[0]);
  }
  CheckLink(vp_Index, blk, !spd4_InitRunning());
  if (e.v_ListType >= SPD_NB_LISTS) return;
  const u8 rec = static_cast<u8>(e.v_RamLink + 1);
  if (!spd4_Allowed(spd4_AccessResult(spd4_FileIndex(e.v_ListType)))) return;
  spd1_NameToAppi(e.v_ListType, rec, &a->s_Record);
  a->v_RecordValid = 0;
}

// spd4_45UpdateEepromRecord (save): the new call goes to the front of the recency order.
u8 spd2_SaveEntry(u8 vp_SubList, const t_spd_RecordAppi* pp_Record) {
  const u8 s = Sub(vp_SubList);
  if (a_spd_SubListsMaxNumberOfElements[s] == 0) return SPD_ERR_NOT_VALID;
  Snapshot();
  u8 slot = 0xFF;
  if (a_spd_EepromListConfig[s] < a_spd_SubListsMaxNumberOfElements[s] && Used() < SPD_CLIST_SIZE) {
    slot = Used();  // the slot at the list's end
    a_spd_CLIST[slot] = {k_NoLink, k_NoLink, k_NoPosition, vp_SubList};
  } else {
    // Full: the sub-list's oldest entry is reused (searched from the end); a table full of
    // other sub-lists' entries gives up its oldest one.
    for (u8 i = Used(); i-- > 0 && slot == 0xFF;)
      if (a_spd_CLIST[i].v_SubListType == vp_SubList) slot = i;
    if (slot == 0xFF) slot = static_cast<u8>(Used() - 1);
  }
  t_spd_RecordRAMEeprom& e = a_spd_CLIST[slot];
  e.v_SubListType = vp_SubList;
  if (Position(e) < 1 || Position(e) > SPD_CLIST_SIZE) e.v_PosAndUcs2 = FirstUnusedPosition();
  e.v_RamLink = e.v_ListType = k_NoLink;
  e.v_PosAndUcs2 = static_cast<u8>(Position(e) | (AppiNameNeedsZoom(pp_Record) ? 0x80 : 0));
  const u8 position = Position(e);
  Move(slot, 0);
  Scan();
  SaveOrderTable();
  u8 blk[k_BlockSize];
  std::memset(blk, 0xFF, sizeof blk);
  auto* r = reinterpret_cast<t_spd_RecordEeprom*>(blk);
  std::memcpy(r->a_Datation, pp_Record->a_Datation, sizeof r->a_Datation);
  upv3_21PhoneNumToBcd(&pp_Record->s_PhoneNum, r->a_BcdPhoneNum, sizeof r->a_BcdPhoneNum);
  const u8 bl = pp_Record->s_Bearer.v_Length;
  if (bl >= 1 && bl <= 8) {
    r->a_BcList[0] = bl;
    std::memcpy(r->a_BcList + 1, pp_Record->s_Bearer.a_Contents, bl);
  }
  SaveBlock(spd_ClistBlock(position), blk, sizeof blk);
  return 0;
}

// spd4_44DeleteListFromEeprom: a whole sub-list, or with 14 every entry.
void spd2_DeleteList(u8 vp_List) {
  Snapshot();
  if (vp_List == SPD_CLIST) {
    Clear();
  } else {
    u8 n = 0;
    for (u8 i = 0; i < Used(); ++i)
      if (a_spd_CLIST[i].v_SubListType != vp_List) a_spd_CLIST[n++] = a_spd_CLIST[i];
    std::memset(a_spd_CLIST + n, 0xFF, (SPD_CLIST_SIZE - n) * sizeof a_spd_CLIST[0]);
    Scan();
  }
  SaveOrderTable();
}

// The delete of one entry: its slot leaves the table (its block stays as it is); identifier 0
// empties the sub-list and answers record 255.
u8 spd2_DeleteEntry(u8 vp_SubList, u16 vp_RecordId, u8* pp_Rank) {
  if (vp_RecordId == 0) {
    spd2_DeleteList(vp_SubList);
    *pp_Rank = 255;
    return 0;
  }
  const u8 i = spd2_Research(spd2_SubListBit(vp_SubList), vp_RecordId, 10);
  if (i == 0xFF) return SPD_ERR_NOT_VALID;
  *pp_Rank = static_cast<u8>(vp_RecordId);
  Snapshot();
  Move(i, static_cast<u8>(Used() - 1));
  std::memset(&a_spd_CLIST[Used() - 1], 0xFF, sizeof a_spd_CLIST[0]);
  Scan();
  SaveOrderTable();
  return 0;
}

// After a directory record changed: the entries linked to it lose the link; a cleared mark
// is counted, told and the order table saved.
void spd2_UnlinkRecord(u8 vp_List, u8 vp_RamIndex) {
  bool changed = false;
  for (u8 i = 0; i < Used(); ++i) {
    t_spd_RecordRAMEeprom& e = a_spd_CLIST[i];
    if (e.v_ListType != vp_List || e.v_RamLink != vp_RamIndex) continue;
    const bool was = Marked(e);
    SetLink(e, k_NoLink, k_NoLink);
    if (was) {
      changed = true;
      Scan();
      SendSubListStatus(e.v_SubListType);
    }
  }
  if (changed) SaveOrderTable();
}

// Tells the sub-lists whose counters the last change made, and vp_Always.
void spd2_TellChanges(u8 vp_Always) {
  for (u8 s = 0; s < SPD_NB_SUBLISTS; ++s)
    if (a_Before[s] != a_spd_EepromListConfig[s] || a_BeforeUcs2[s] != a_spd_CallsListUcs2Config[s] ||
        s == Sub(vp_Always))
      SendSubListStatus(static_cast<u8>(SPD_FIRST_SUBLIST + s));
}

void spd2_FillListStatus(u8 vp_SubList, t_spd_AppiListStatus* s) {
  const u8 n = spd2_Count(vp_SubList);
  s->v_ListTypeOnAppi = spd2_SubListBit(vp_SubList);
  s->v_NbTotalRecordInListVisible = s->v_NbTotalRecordInListSIM = s->v_NbFullRecordInList = n;
  s->v_NbUCS2RecordInList = a_spd_CallsListUcs2Config[Sub(vp_SubList)];
  s->v_PhoneNumberLengthAllowed = 41;
  s->v_NameLength = a_spd_ListConfig[SPD_CLIST].v_NameLength;
  s->v_BcAllowed = 1;
  s->v_FirstInList = n != 0 ? 1 : 0;
  s->v_LastInList = n;
  s->v_FirstFreeInList = 0;
}

// ---- The store's answers ----------------------------------------------------------------------

namespace {
struct t_spd_ClistRead {
  bool v_Busy = false;  // an application read (v_AppiReq 2) or an activation (5) waits for the store
  u8 v_To = 0;
  t_spd_AppiReadCnf s_Cnf = {};
};
t_spd_ClistRead s_Read;

// The start-init run reads every entry in turn; false at the end.
bool AskNextEntryOfInit(u8 vp_From) {
  for (u8 i = vp_From; i < Used(); ++i)
    if (Position(a_spd_CLIST[i]) >= 1 && Position(a_spd_CLIST[i]) <= SPD_CLIST_SIZE) {
      AskBlock(spd_ClistBlock(Position(a_spd_CLIST[i])), R_ENTRY_INIT, i);
      return true;
    }
  return false;
}
}  // namespace

bool spd2_Busy() { return s_Read.v_Busy; }

// At the process start nothing is asked of the parameter store any more (a read asked before a
// restart is never answered, and a later answer would be matched with it).
void spd2_Reset() {
  v_NbAsked = 0;
  s_Read = {};
}

t_RtkState spd2_AskOrderTable(u8 vp_Why) {
  const u8 purpose = vp_Why == 0 ? R_ORDER_FIRST : vp_Why == 1 ? R_ORDER_ACTIVATION : R_ORDER_INIT;
  AskBlock(SPD_CLIST_ORDER_BLOCK, purpose, 0);
  if (purpose == R_ORDER_INIT) return a_spd_InitList;
  return spd4_InitRunning() ? nullptr : a_spd_EepromTableOrderInit;
}

void spd2_AbortInit() {
  for (u8 i = 0; i < v_NbAsked; ++i)
    if (a_Asked[i].v_Purpose == R_ORDER_INIT || a_Asked[i].v_Purpose == R_ENTRY_INIT) a_Asked[i].v_Purpose = R_DROPPED;
}

t_RtkState spd2_Activation(u8 vp_To) {
  s_Read = {};
  s_Read.v_Busy = true, s_Read.v_To = vp_To;
  a_spd_ListConfig[SPD_CLIST].v_InitFlag = SPD_FLAG_TO_READ;
  return spd2_AskOrderTable(1);
}

t_RtkState spd2_ReadEntry(u8 vp_To, u8 vp_Index, const t_spd_AppiReadCnf& pp_Cnf) {
  s_Read.v_Busy = true, s_Read.v_To = vp_To, s_Read.s_Cnf = pp_Cnf;
  AskBlock(spd_ClistBlock(Position(a_spd_CLIST[vp_Index])), R_ENTRY_READ, vp_Index);
  return spd4_InitRunning() ? nullptr : a_spd_Read;
}

// MOBI_FMM_READ_BLOCKNAME_CNF: the answer is matched with the oldest read asked for its block.
t_RtkState spd2_BlockReadCnf(t_RtkObject* o) {
  const t_MsgHeader* m = o != nullptr && o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message : nullptr;
  if (m == nullptr || m->v_Length < sizeof(t_MsgHeader) + 4) return nullptr;
  const auto* c = reinterpret_cast<const t_fmm_ReadBlockNameCnf*>(m);
  u8 data[240];
  std::memset(data, 0xFF, sizeof data);
  const u16 n = static_cast<u16>(m->v_Length - offsetof(t_fmm_ReadBlockNameCnf, a_Data));
  std::memcpy(data, c->a_Data, n < sizeof data ? n : sizeof data);
  u8 at = 0;
  while (at < v_NbAsked && a_Asked[at].v_Block != c->v_BlockName) ++at;
  if (at == v_NbAsked) {
    spd0_Report(0x61020102u);
    return nullptr;
  }
  const t_spd_Asked a = a_Asked[at];
  std::memmove(a_Asked + at, a_Asked + at + 1, (v_NbAsked - at - 1) * sizeof a_Asked[0]);
  --v_NbAsked;
  switch (a.v_Purpose) {
    case R_ORDER_FIRST:
    case R_ORDER_ACTIVATION:
      LoadOrderTable(data, 0x61020401u);
      for (u8 l = SPD_FIRST_SUBLIST; l < SPD_FIRST_SUBLIST + SPD_NB_SUBLISTS; ++l) SendSubListStatus(l);
      if (a.v_Purpose == R_ORDER_ACTIVATION && s_Read.v_Busy) {
        s_Read.v_Busy = false;
        const u8 b[1] = {0};
        spd5_SendAppi(s_Read.v_To, APPI_DIR_ACTIVATION_CNF, b, sizeof b);
      }
      return spd4_RestingState();
    case R_ORDER_INIT:
      LoadOrderTable(data, 0x61020201u);
      a_spd_ListConfig[SPD_CLIST].v_InitFlag = SPD_FLAG_READING;
      if (AskNextEntryOfInit(0)) return nullptr;
      break;
    case R_ENTRY_INIT:
      if (a.v_Index < Used()) CheckLink(a.v_Index, data, true);
      if (AskNextEntryOfInit(static_cast<u8>(a.v_Index + 1))) return nullptr;
      break;
    case R_ENTRY_READ:
      if (s_Read.v_Busy) {
        s_Read.v_Busy = false;
        if (a.v_Index < Used()) BuildReadCnf(a.v_Index, data, &s_Read.s_Cnf);
        spd5_SendAppi(s_Read.v_To, APPI_DIR_READ_CNF, &s_Read.s_Cnf, sizeof s_Read.s_Cnf);
      }
      return spd4_RestingState();
    default:
      return nullptr;
  }
  // Every entry read: the start-init run ends.
  a_spd_ListConfig[SPD_CLIST].v_InitFlag = SPD_FLAG_PRESENT;
  return spd0_EndListInit();
}
