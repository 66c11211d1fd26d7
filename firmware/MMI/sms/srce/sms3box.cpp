// The inbox and outbox lists: insertion with the joining of concatenated parts, removal,
// queries, icons and line texts, sorting, sender names and date texts.
#include "smsbox.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "dir.h"
#include "sms.h"
#include "smsstore.h"
#include "smsudh.h"
#include "spvmsgi.h"
#include "tfs.h"

// Keeps the inbox and outbox as two arrays in which one entry stands for one whole message, whose
// parts may lie on the card, in the handset or in both. Insertion reads a slot or record into a
// Part, and Insert chooses the box by status and joins the part to a waiting entry or makes a new
// one. Entries hold positions only; status and time are looked up in the stores when needed. Both
// boxes share one size limit and one pool of concatenation records. Insertion and removal shift
// indices and do not sort, so an index is good only until the next change.
t_sms_MenuTable ga_sms_InboxMenuTable[SMS_MENU_TABLE_SIZE];
t_sms_MenuTable ga_sms_OutboxMenuTable[SMS_MENU_TABLE_SIZE];
u16 gv_NbInboxList = 0;
// The records in use form a doubly linked list in order of creation. They live in a_sms_ConcPool,
// so leaving the list means marking the pool slot unused.
t_sms_ConcMsgInfo* gv_SmsFirstConcMsgInfo = nullptr;
t_sms_ConcMsgInfo* gv_SmsLastConcMsgInfo = nullptr;
// The entry whose number is waiting in gv_SmsPhoneNumber for a phonebook search, or SMS_NO_POS
// when there is none.
u16 gv_SmsMenuIndexForSearchName = SMS_NO_POS;

namespace {

u16 v_sms_NbOutbox = 0;

// The concatenation records: one per concatenated entry, so never more than the entries.
struct ConcSlot {
  bool used;
  t_sms_ConcMsgInfo info;
  // Indexed by sequence number less one; a missing part has position SMS_NO_POS.
  t_sms_ConcIndexTable parts[SMS_CONC_MAX];
};
ConcSlot a_sms_ConcPool[SMS_MENU_TABLE_SIZE];

t_sms_MenuTable* Table(u8 vp_Box) { return vp_Box == SMS_MENU_INBOX ? ga_sms_InboxMenuTable : ga_sms_OutboxMenuTable; }
// Returned by reference, so that insertion and removal change the real counter.
u16& Count(u8 vp_Box) { return vp_Box == SMS_MENU_INBOX ? gv_NbInboxList : v_sms_NbOutbox; }

// Zeroing alone is not enough: position 0 is a real handset slot, so an empty entry needs
// SMS_NO_POS.
void ClearEntry(t_sms_MenuTable& e) {
  std::memset(&e, 0, sizeof e);
  e.v_AbsPos = SMS_NO_POS;
  e.v_Location = SMS_LOCATION_NONE;
}
void ClearTables() {
  for (u8 b : {SMS_MENU_INBOX, SMS_MENU_OUTBOX}) {
    for (u16 i = 0; i < SMS_MENU_TABLE_SIZE; ++i) ClearEntry(Table(b)[i]);
    Count(b) = 0;
  }
  // The entries' pointers into the pool were cleared just above, so all records can be released at
  // once.
  std::memset(a_sms_ConcPool, 0, sizeof a_sms_ConcPool);
  gv_SmsFirstConcMsgInfo = gv_SmsLastConcMsgInfo = nullptr;
}

// Takes the first unused pool slot and appends it to the list; null when none is left. All parts
// start as missing and v_NbToReceive as the full total, so the caller must enter the first part
// and count it down itself.
t_sms_ConcMsgInfo* NewConc(const char* pp_Address, u16 vp_Ref, u8 vp_Max, u8 vp_Box) {
  for (ConcSlot& s : a_sms_ConcPool) {
    if (s.used) continue;
    std::memset(&s, 0, sizeof s);
    s.used = true;
    t_sms_ConcMsgInfo& c = s.info;
    std::memcpy(c.a_Oada, pp_Address, strnlen(pp_Address, SMS_ADDRESS_MAX));
    c.v_ConcMsgRef = vp_Ref;
    c.v_ConcMsgMax = vp_Max;
    c.v_NbToReceive = vp_Max;
    c.v_MenuId = vp_Box;
    c.p_SmsIndexList = s.parts;
    for (t_sms_ConcIndexTable& p : s.parts) p = {SMS_NO_POS, SMS_LOCATION_NONE};
    c.p_Prev = gv_SmsLastConcMsgInfo;
    if (gv_SmsLastConcMsgInfo != nullptr) gv_SmsLastConcMsgInfo->p_Next = &c;
    gv_SmsLastConcMsgInfo = &c;
    if (gv_SmsFirstConcMsgInfo == nullptr) gv_SmsFirstConcMsgInfo = &c;
    return &c;
  }
  return nullptr;
}
// Unlinks the record and gives its slot back. Null is accepted, so single messages can be passed
// without a test. The entry's own pointer is not cleared, so the entry has to go as well.
void FreeConc(t_sms_ConcMsgInfo* pp_Info) {
  if (pp_Info == nullptr) return;
  if (pp_Info->p_Prev != nullptr) pp_Info->p_Prev->p_Next = pp_Info->p_Next;
  if (pp_Info->p_Next != nullptr) pp_Info->p_Next->p_Prev = pp_Info->p_Prev;
  if (gv_SmsFirstConcMsgInfo == pp_Info) gv_SmsFirstConcMsgInfo = pp_Info->p_Next;
  if (gv_SmsLastConcMsgInfo == pp_Info) gv_SmsLastConcMsgInfo = pp_Info->p_Prev;
  for (ConcSlot& s : a_sms_ConcPool)
    if (&s.info == pp_Info) s.used = false;
}

// What an insertion knows of a part.
struct Part {
  u8 status = 0, mti = 0;
  char address[SMS_ADDRESS_MAX + 1] = {};
  bool concat = false;
  u16 ref = 0;
  u8 total = 0, seq = 0;
};

// A new entry: the inbox's at the front, the outbox's at the end; null when the box is full.
t_sms_MenuTable* AddEntry(u8 vp_Box, const Part& p, u16 vp_Position, u8 vp_Location, t_sms_ConcMsgInfo* pp_Info) {
  t_sms_MenuTable* t = Table(vp_Box);
  u16& n = Count(vp_Box);
  // The two boxes together may hold SMS_MENU_TABLE_SIZE entries, which also guarantees room for
  // the shift below.
  if (gv_NbInboxList + v_sms_NbOutbox >= SMS_MENU_TABLE_SIZE) return nullptr;
  t_sms_MenuTable* e;
  if (vp_Box == SMS_MENU_INBOX) {
    // Every inbox entry moves up by one, so inbox indices held elsewhere are out of date after
    // this.
    std::memmove(&t[1], &t[0], n * sizeof t[0]);
    e = &t[0];
  } else {
    e = &t[n];
  }
  ++n;
  ClearEntry(*e);
  e->v_AbsPos = vp_Position;
  e->v_Location = vp_Location;
  std::memcpy(e->a_OaDa, p.address, strnlen(p.address, SMS_ADDRESS_MAX));
  e->p_ConcMsgInfo = pp_Info;
  e->v_Mti = p.mti;
  return e;
}

bool Outbox(u8 vp_Status) { return vp_Status == SPM_STATUS_SENT || vp_Status == SPM_STATUS_TO_BE_SENT; }

// Returns 1 for a single message or when the part completes its message, and 0 while parts are
// missing. For three parts the count goes from 3 to 2 and 1 with result 0, then to 0 with result
// 1.
u8 Insert(const Part& p, u16 vp_Position, u8 vp_Location) {
  const u8 box = Outbox(p.status) ? SMS_MENU_OUTBOX : SMS_MENU_INBOX;
  if (!p.concat || p.total < 2) {
    if (AddEntry(box, p, vp_Position, vp_Location, nullptr) == nullptr) TFS_trace("sms box full\n");
    return 1;
  }
  const u8 total = p.total > SMS_CONC_MAX ? SMS_CONC_MAX : p.total;
  const u16 ref = p.ref & 0xFF;  // a 16-bit reference joins an 8-bit one by its low octet
  if (p.seq >= 1 && p.seq <= total) {
    // A part whose place is already filled does not overwrite it. The search goes on, and without
    // another match the part opens a new entry, so a repeated part shows up as a message of its
    // own.
    for (t_sms_ConcMsgInfo* c = gv_SmsFirstConcMsgInfo; c != nullptr; c = c->p_Next) {
      // The same sender exactly: a prefix would join parts of different senders.
      if (std::strncmp(c->a_Oada, p.address, SMS_ADDRESS_MAX) != 0 || c->v_ConcMsgRef != ref ||
          c->v_ConcMsgMax != total || c->v_MenuId != box || c->p_SmsIndexList[p.seq - 1].v_AbsPos != SMS_NO_POS)
        continue;
      c->p_SmsIndexList[p.seq - 1] = {vp_Position, vp_Location};
      if (c->v_NbToReceive > 0) --c->v_NbToReceive;
      return c->v_NbToReceive == 0 ? 1 : 0;
    }
  }
  t_sms_ConcMsgInfo* c = NewConc(p.address, ref, total, box);
  // When the record was taken but the box is full, the record must be given back, or its pool slot
  // would stay occupied with no entry pointing to it.
  if (c == nullptr || AddEntry(box, p, vp_Position, vp_Location, c) == nullptr) {
    FreeConc(c);
    TFS_trace("sms box full\n");
    return 0;
  }
  // A sequence number beyond the total (or 0) stands alone in the last position.
  const bool beyond = p.seq < 1 || p.seq > total;
  c->p_SmsIndexList[beyond ? total - 1 : p.seq - 1] = {vp_Position, vp_Location};
  --c->v_NbToReceive;
  return !beyond && c->v_NbToReceive == 0 ? 1 : 0;
}

void Address(const t_upv_ShortPhoneNumber& a, char (&pp_Out)[SMS_ADDRESS_MAX + 1]) {
  std::memset(pp_Out, 0, sizeof pp_Out);
  std::memcpy(pp_Out, a.a_PhoneNumber, strnlen(a.a_PhoneNumber, SMS_ADDRESS_MAX));
}

t_sms_ConcIndexTable* PartAt(const t_sms_MenuTable& e, u8 k) {
  return e.p_ConcMsgInfo != nullptr && e.p_ConcMsgInfo->p_SmsIndexList != nullptr ? &e.p_ConcMsgInfo->p_SmsIndexList[k]
                                                                                  : nullptr;
}
// Calls f(position, location) for every stored part of an entry.
template <class F>
void ForParts(const t_sms_MenuTable& e, F f) {
  if (e.p_ConcMsgInfo == nullptr) {
    if (e.v_AbsPos != SMS_NO_POS) f(e.v_AbsPos, e.v_Location);
    return;
  }
  // Parts come in sequence order with gaps left out. Callers that take the first or last call as a
  // particular part rely on this order.
  for (u8 k = 0; k < e.p_ConcMsgInfo->v_ConcMsgMax && k < SMS_CONC_MAX; ++k) {
    const t_sms_ConcIndexTable* q = PartAt(e, k);
    if (q != nullptr && q->v_AbsPos != SMS_NO_POS) f(q->v_AbsPos, q->v_Location);
  }
}
bool Valid(u8 vp_Box, u16 vp_Index) {
  return (vp_Box == SMS_MENU_INBOX || vp_Box == SMS_MENU_OUTBOX) && vp_Index < Count(vp_Box);
}

// The status deciding an entry's place: inbox 3 when any part is unread, else 1; outbox the
// single part's, or the first present part's.
u8 SortStatus(u8 vp_Box, const t_sms_MenuTable& e) {
  if (vp_Box == SMS_MENU_INBOX) {
    bool unread = false;
    // Only the low three bits are compared, so the 0x18 bits that mark a status report do not hide
    // an unread one.
    ForParts(e, [&](u16 pos, u8 loc) { unread |= (sms_PartStatus(pos, loc) & 7) == SPM_STATUS_TO_BE_READ; });
    return unread ? SPM_STATUS_TO_BE_READ : SPM_STATUS_READ;
  }
  u8 s = 0;
  bool first = true;
  ForParts(e, [&](u16 pos, u8 loc) {
    if (first) s = sms_PartStatus(pos, loc);
    first = false;
  });
  return s;
}

// The 7-octet centre time stamp (TS 23.040 9.2.3.11, semi-octets swapped) of a part.
bool PartScts(u16 vp_Position, u8 vp_Location, u8 (&pp_Out)[7]) {
  if (vp_Location == SMS_LOCATION_ME) {
    u8 s[SMS_ME_SLOT_SIZE];
    if (!sms_me_ReadRawSlot(vp_Position, s)) return false;
    // A status report is dated by the time at SMS_ME_DT_AT, any other message by the one at
    // SMS_ME_TIME_AT.
    std::memcpy(pp_Out, s + (s[SMS_ME_STATUS_AT] >= SPM_STATUS_SR_READ ? SMS_ME_DT_AT : SMS_ME_TIME_AT), 7);
    return true;
  }
  // Card positions count from 1, while the image array counts from 0.
  if (vp_Position < 1 || vp_Position > SPM_MAX_RECORDS) return false;
  const t_spm_RecordImage& im = a_spm_RecordImage[vp_Position - 1];
  const t_spm_MessageTPDU& t = im.u_SmsTPDU.u_MsgTPDU;
  const t_spm_AsoluteTime& a =
      (im.v_Status & 0x18) == 0x18 ? t.s_StatusReport.u_DT.s_AbsTime : t.s_DeliverMessage.u_SCTS.s_AbsTime;
  const char* const f[] = {a.a_Year, a.a_Month, a.a_Day, a.a_Hour, a.a_Minute, a.a_Second};
  for (u8 i = 0; i < 6; ++i) {
    // A character below '0' wraps to a large unsigned value, so the single test against 9 refuses
    // it too.
    const u8 hi = static_cast<u8>(f[i][0] - '0'), lo = static_cast<u8>(f[i][1] - '0');
    if (hi > 9 || lo > 9) return false;
    // The hour "23" has hi = 2 and lo = 3 and becomes 0x32, the same form a handset slot holds, so
    // TimeKey needs only one way of reading.
    pp_Out[i] = static_cast<u8>(lo << 4 | hi);  // re-encoded as the air carries it
  }
  pp_Out[6] = 0;
  return true;
}
// The key of an entry for the time sort: year to second as a comparable number.
u64 TimeKey(const t_sms_MenuTable& e) {
  u16 pos = SMS_NO_POS;
  u8 loc = SMS_LOCATION_NONE;
  ForParts(e, [&](u16 p, u8 l) {
    // The first present part gives the time, unless a later one is the first unread part.
    if (pos == SMS_NO_POS || ((sms_PartStatus(p, l) & 7) == SPM_STATUS_TO_BE_READ &&
                              (sms_PartStatus(pos, loc) & 7) != SPM_STATUS_TO_BE_READ)) {
      pos = p;
      loc = l;
    }
  });
  u8 ts[7];
  // An entry without a readable time gets key 0 and ends up behind the dated entries of its group.
  if (pos == SMS_NO_POS || !PartScts(pos, loc, ts)) return 0;
  u64 k = 0;
  // Swapping the half-octets back gives digits in reading order: 0x42 0x10 0x50 0x21 0x03 0x00
  // becomes 0x240105123000. With the year in front, a plain comparison orders by time. The seventh
  // octet, the time zone, takes no part.
  for (u8 i = 0; i < 6; ++i) k = k << 8 | static_cast<u8>((ts[i] & 0x0F) << 4 | ts[i] >> 4);
  return k;
}

// Unread (or unsent) entries before the others, the order within each group not kept.
u16 Partition(u8 vp_Box) {
  t_sms_MenuTable* t = Table(vp_Box);
  const u16 n = Count(vp_Box);
  const u8 first = vp_Box == SMS_MENU_INBOX ? SPM_STATUS_TO_BE_READ : SPM_STATUS_TO_BE_SENT;
  auto isFirst = [&](const t_sms_MenuTable& e) { return (SortStatus(vp_Box, e) & 7) == first; };
  u16 start = 0;
  // Walks from the end and swaps each first-group entry with the earliest entry that is not in
  // that group. With U for unread and r for read, r U r U becomes U U r r in one swap and the
  // result is 2. Everything before start is known to be in place, so the two ends meet without a
  // second pass.
  for (int i = n - 1; i >= start; --i) {
    if (!isFirst(t[i])) continue;
    for (u16 j = start; j < i; ++j) {
      if (isFirst(t[j])) continue;
      const t_sms_MenuTable x = t[i];
      t[i] = t[j];
      t[j] = x;
      start = static_cast<u16>(j + 1);
      break;
    }
  }
  u16 k = 0;
  while (k < n && isFirst(t[k])) ++k;
  return k;
}
// Newest first by insertion sort: an entry moves ahead only past strictly older entries, so
// entries of equal time keep their order. The keys are read once (each read is of the store).
void SortByTime(t_sms_MenuTable* pp_T, u16 vp_N) {
  // Static, so the function must not be entered again while it runs. The keys are moved together
  // with their entries below to stay matched.
  static u64 a_Keys[SMS_MENU_TABLE_SIZE];
  for (u16 i = 0; i < vp_N; ++i) a_Keys[i] = TimeKey(pp_T[i]);
  for (u16 i = 1; i < vp_N; ++i) {
    const t_sms_MenuTable x = pp_T[i];
    const u64 kx = a_Keys[i];
    u16 j = i;
    while (j > 0 && a_Keys[j - 1] < kx) {
      pp_T[j] = pp_T[j - 1];
      a_Keys[j] = a_Keys[j - 1];
      --j;
    }
    pp_T[j] = x;
    a_Keys[j] = kx;
  }
}

bool Matches(const t_sms_MenuTable& e, const char* pp_Number) {
  return e.a_OaDa[0] != '\0' && sms3_76CmpPhoneNumber(e.a_OaDa, pp_Number);
}

}  // namespace

// ---- Insertion --------------------------------------------------------------------------------

u8 sms3_24InsertMeMsg(const u8* pp_Slot, u16 vp_Slot) {
  if (pp_Slot == nullptr || vp_Slot >= SMS_ME_SLOTS) return 0;
  u8 rec[SPM_PDU_SIZE];
  t_spm_Sms m;
  if (!sms_me_SlotToRecord(pp_Slot, rec) || spm2_2DecodeStatusLed(rec, sizeof rec, &m) != SPM_OK) {
    TFS_trace("sms slot %u unreadable, not listed\n", vp_Slot);
    return 0;
  }
  Part p;
  p.status = pp_Slot[SMS_ME_STATUS_AT];
  p.mti = pp_Slot[SMS_ME_MTI_AT];
  const t_spm_MessageTPDU& t = m.u_SmsTPDU.u_MsgTPDU;
  if (Outbox(p.status))
    Address(t.s_SubmitMessage.s_DestAdd, p.address);
  else if ((p.status & 0x18) == 0x18)
    Address(t.s_StatusReport.s_RecipAdd, p.address);
  else
    Address(t.s_DeliverMessage.s_OriAdd, p.address);
  t_SmsUdhDecode h;
  const u16 octets = sms_UdOctets(pp_Slot[SMS_ME_DCS_AT], pp_Slot[SMS_ME_UDL_AT]);
  // The part is joined only if the header bit is set, it is no status report, the header parses
  // and it names at least two fragments. Failing any of these it is listed as a single message.
  if ((p.mti & SPM_B1_UDHI) != 0 && (p.status & 0x18) != 0x18 && sms_ParseHeader(pp_Slot + SMS_ME_UD_AT, octets, &h) &&
      (h.flags & (SMS_UDH_CONCAT8 | SMS_UDH_CONCAT16)) != 0 && h.max_of_fragments >= 2) {
    p.concat = true;
    p.ref = h.reference_number;
    p.total = h.max_of_fragments;
    p.seq = h.sequence_number;
  }
  return Insert(p, vp_Slot, SMS_LOCATION_ME);
}

u8 sms_InsertMeSlot(u16 vp_Slot) {
  u8 s[SMS_ME_SLOT_SIZE];
  if (!sms_me_ReadRawSlot(vp_Slot, s)) return 0;
  return sms3_24InsertMeMsg(s, vp_Slot);
}

u8 sms3_23InsertSimMsg(const t_spm_RecordImage* pp_Image, u8 vp_Position) {
  if (pp_Image == nullptr || vp_Position < 1 || vp_Position > SPM_MAX_RECORDS) return 0;
  const t_spm_RecordImage& im = *pp_Image;
  const u8 st = im.v_Status;
  // The status must equal one of these six values exactly, as it decides below which message
  // layout and which information member are read.
  if (st != SPM_STATUS_READ && st != SPM_STATUS_TO_BE_READ && st != SPM_STATUS_SENT && st != SPM_STATUS_TO_BE_SENT &&
      st != SPM_STATUS_SR_READ && st != SPM_STATUS_SR_TO_BE_READ) {
    // Another device may have emptied the record: not listed, and nothing else happens.
    TFS_trace("sms record %u empty (status %u), not listed\n", vp_Position, st);
    return 0;
  }
  Part p;
  p.status = st;
  const t_spm_MessageTPDU& t = im.u_SmsTPDU.u_MsgTPDU;
  if (Outbox(st)) {
    Address(t.s_SubmitMessage.s_DestAdd, p.address);
    p.mti = static_cast<u8>(t.s_SubmitMessage.v_BitFieldByte1.v_Octet | SPM_MTI_SUBMIT);
  } else if ((st & 0x18) == 0x18) {
    Address(t.s_StatusReport.s_RecipAdd, p.address);
    p.mti = SPM_MTI_STATUS_REPORT;
  } else {
    Address(t.s_DeliverMessage.s_OriAdd, p.address);
    p.mti = t.s_DeliverMessage.v_BitFieldByte1.v_Octet;
  }
  // An unreadable record is still listed, so it can be seen and removed, but without a number and
  // never joined to others.
  if ((im.v_WhichInfo & SPM_INFO_UNREADABLE) != 0) std::memset(p.address, 0, sizeof p.address);
  if ((im.v_WhichInfo & SPM_INFO_CONCAT) != 0 && (im.v_WhichInfo & SPM_INFO_UNREADABLE) == 0) {
    const t_spm_SmsInfo& i = im.u_Info;
    p.concat = true;
    // The status decides which member of u_Info is read; using another one would give unrelated
    // values for reference, total and sequence.
    if (st == SPM_STATUS_SENT) {
      p.ref = i.s_SentInfo.v_ConcatMsgRef;
      p.total = i.s_SentInfo.v_MaxConcatMsg;
      p.seq = i.s_SentInfo.v_ConcatSequencePos;
    } else if (st == SPM_STATUS_TO_BE_SENT) {
      p.ref = i.s_ToBeSentInfo.v_ConcatMsgRef;
      p.total = i.s_ToBeSentInfo.v_MaxConcatMsg;
      p.seq = i.s_ToBeSentInfo.v_ConcatSequencePos;
    } else {
      p.ref = i.s_ReadToBeReadInfo.v_ConcatMsgRef;
      p.total = i.s_ReadToBeReadInfo.v_MaxConcatMsg;
      p.seq = i.s_ReadToBeReadInfo.v_ConcatSequencePos;
    }
  }
  return Insert(p, vp_Position, SMS_LOCATION_SIM);
}

// ---- Removal ----------------------------------------------------------------------------------

void sms3_25DeleteMenuTable(u16 vp_Index, u8 vp_Box) {
  // Closes the gap and clears the place left over at the end. The concatenation record is not
  // released here, so callers free it first; afterwards the entry's pointer to it is gone.
  if (!Valid(vp_Box, vp_Index)) return;
  t_sms_MenuTable* t = Table(vp_Box);
  u16& n = Count(vp_Box);
  std::memmove(&t[vp_Index], &t[vp_Index + 1], (n - vp_Index - 1u) * sizeof t[0]);
  --n;
  ClearEntry(t[n]);
}

// Removes a whole message from the list. Its handset parts get status 0 in ga_sms_MeStatus; card
// records are left as they are. The entry is removed last because e refers to its place in the
// array, which holds the following entry afterwards.
void sms3_02SmsDeleteMsgFromMenuTable(u16 vp_Index, u8 vp_Box) {
  if (!Valid(vp_Box, vp_Index)) return;
  t_sms_MenuTable& e = Table(vp_Box)[vp_Index];
  ForParts(e, [](u16 pos, u8 loc) {
    if (loc == SMS_LOCATION_ME && pos < SMS_ME_SLOTS) ga_sms_MeStatus[pos] = 0;
  });
  FreeConc(e.p_ConcMsgInfo);
  sms3_25DeleteMenuTable(vp_Index, vp_Box);
}

// Takes one stored part out of an entry but leaves the entry in the list even when nothing
// remains. Callers ask sms3_69CheckAllConcMsgDeleted next and remove it themselves.
void sms3_73DeleteIndexListbyAbsPos(u16 vp_Index, u8 vp_Box, u16 vp_Position, u8 vp_Location) {
  if (!Valid(vp_Box, vp_Index)) return;
  t_sms_MenuTable& e = Table(vp_Box)[vp_Index];
  if (e.p_ConcMsgInfo == nullptr) {
    if (e.v_AbsPos == vp_Position && e.v_Location == vp_Location) {
      e.v_AbsPos = SMS_NO_POS;
      e.v_Location = SMS_LOCATION_NONE;
    }
    return;
  }
  for (u8 k = 0; k < e.p_ConcMsgInfo->v_ConcMsgMax && k < SMS_CONC_MAX; ++k) {
    t_sms_ConcIndexTable* q = PartAt(e, k);
    if (q == nullptr || q->v_AbsPos != vp_Position || q->v_Location != vp_Location) continue;
    *q = {SMS_NO_POS, SMS_LOCATION_NONE};
    // The message counts as incomplete again, which allows the same part to rejoin this entry when
    // it is inserted later.
    ++e.p_ConcMsgInfo->v_NbToReceive;
    return;
  }
}

// An invalid index also answers true, as there is nothing left to delete.
bool sms3_69CheckAllConcMsgDeleted(u16 vp_Index, u8 vp_Box) {
  if (!Valid(vp_Box, vp_Index)) return true;
  bool any = false;
  ForParts(Table(vp_Box)[vp_Index], [&](u16, u8) { any = true; });
  return !any;
}

void sms3_44DeleteSimIndexList(u16 vp_Index, u8 vp_Box) {
  const u16 r = sms3_43GetSimAbsPos(vp_Index, vp_Box);
  if (r != SMS_NO_POS) sms3_73DeleteIndexListbyAbsPos(vp_Index, vp_Box, r, SMS_LOCATION_SIM);
}

// One call takes out one card part, the first in sequence, and drops the entry only if no part
// remains in either store. A message with several card parts needs several calls.
void sms3_62DeleteAllSimInboxAndOutbox(u16 vp_Index, u8 vp_Box) {
  if (!Valid(vp_Box, vp_Index)) return;
  sms3_44DeleteSimIndexList(vp_Index, vp_Box);
  if (sms3_69CheckAllConcMsgDeleted(vp_Index, vp_Box)) {
    FreeConc(Table(vp_Box)[vp_Index].p_ConcMsgInfo);
    sms3_25DeleteMenuTable(vp_Index, vp_Box);
  }
}

void sms_BoxInsertLoadedSlots() {
  for (u16 i = 0; i < SMS_ME_SLOTS; ++i)
    if (gv_SmsMeLoaded && ga_sms_MeStatus[i] != 0) sms_InsertMeSlot(i);
}

// Builds both lists afresh from the card's records and then the handset's slots. Sorting comes
// last, as insertion leaves the inbox in reverse order of insertion. Names found in the phonebook
// are lost with the old entries and must be searched again.
void sms_BoxRebuild() {
  ClearTables();
  for (u8 r = 1; r <= SPM_MAX_RECORDS; ++r)
    if (a_spm_RecordImage[r - 1].v_Status != SPM_STATUS_FREE) sms3_23InsertSimMsg(&a_spm_RecordImage[r - 1], r);
  sms_BoxInsertLoadedSlots();
  sms3_04SmsSortMenuTable(0, SMS_MENU_INBOX);
  sms3_04SmsSortMenuTable(0, SMS_MENU_OUTBOX);
}

void sms3_67InitMenuTable(u8 vp_First) {
  if (vp_First == 1) {
    ClearTables();
    return;
  }
  // A later start (the card's list read again): the card's parts leave the lists, the
  // handset's stay as they are (their image is the store's); the supervisor inserts the card's
  // records again as it reads them.
  for (u8 b : {SMS_MENU_INBOX, SMS_MENU_OUTBOX}) {
    // Runs from the end because a removal moves later entries down; going upwards would skip the
    // one that moves into the gap. A message with handset parts stays, with its missing count
    // raised, so the card's parts can rejoin it.
    for (u16 i = Count(b); i-- > 0;) {
      while (sms3_43GetSimAbsPos(i, b) != SMS_NO_POS) sms3_44DeleteSimIndexList(i, b);
      if (!sms3_69CheckAllConcMsgDeleted(i, b)) continue;
      FreeConc(Table(b)[i].p_ConcMsgInfo);
      sms3_25DeleteMenuTable(i, b);
    }
  }
}

// For the card pp_Record is not used: the record is taken from a_spm_RecordImage, which must
// already be up to date. For the handset pp_Record is the raw slot.
void sms3_01SmsInsertMsgIntoMenuTable(const void* pp_Record, u8 vp_Position, u8 vp_Location) {
  if (vp_Location == SMS_LOCATION_ME) {
    sms3_24InsertMeMsg(static_cast<const u8*>(pp_Record), vp_Position);
  } else if (vp_Location == SMS_LOCATION_SIM && vp_Position >= 1 && vp_Position <= SPM_MAX_RECORDS) {
    sms3_23InsertSimMsg(&a_spm_RecordImage[vp_Position - 1], vp_Position);
  }
}

// Empties both lists and marks every handset slot free in the status table. The card's record
// images are not changed.
void sms3_49DeleteAll() {
  ClearTables();
  std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
}

// ---- Queries ----------------------------------------------------------------------------------

u8 sms_PartStatus(u16 vp_Position, u8 vp_Location) {
  if (vp_Location == SMS_LOCATION_ME) return vp_Position < SMS_ME_SLOTS ? ga_sms_MeStatus[vp_Position] : 0;
  if (vp_Location == SMS_LOCATION_SIM && vp_Position >= 1 && vp_Position <= SPM_MAX_RECORDS)
    return a_spm_RecordImage[vp_Position - 1].v_Status;
  return 0;
}
u16 sms_BoxCount(u8 vp_Box) { return vp_Box == SMS_MENU_INBOX || vp_Box == SMS_MENU_OUTBOX ? Count(vp_Box) : 0; }
t_sms_MenuTable* sms_BoxEntry(u8 vp_Box, u16 vp_Index) {
  return Valid(vp_Box, vp_Index) ? &Table(vp_Box)[vp_Index] : nullptr;
}
bool sms3_70IsConcatenatedMsg(u16 vp_Index, u8 vp_Box) {
  return Valid(vp_Box, vp_Index) && Table(vp_Box)[vp_Index].p_ConcMsgInfo != nullptr;
}
u8 sms3_71GetNumMsgOfMenuIndex(u16 vp_Index, u8 vp_Box) {
  u8 n = 0;
  if (Valid(vp_Box, vp_Index)) ForParts(Table(vp_Box)[vp_Index], [&](u16, u8) { ++n; });
  return n;
}
// True when more than one part is present, not when the message is complete. With two parts of
// three the total is 3, the present count 2 and the answer true; with one of three it is false.
// Either output pointer may be null.
bool sms3_58GetNbConcatMsg(u8 vp_Box, u16 vp_Index, u8* pp_Total, u8* pp_Present) {
  const t_sms_MenuTable* e = sms_BoxEntry(vp_Box, vp_Index);
  const u8 total = e == nullptr ? 0 : e->p_ConcMsgInfo != nullptr ? e->p_ConcMsgInfo->v_ConcMsgMax : 1;
  const u8 present = sms3_71GetNumMsgOfMenuIndex(vp_Index, vp_Box);
  if (pp_Total != nullptr) *pp_Total = total;
  if (pp_Present != nullptr) *pp_Present = present;
  return present > 1;
}
u8 sms3_90GetNumOfSimOrMeInMenuTable(u16 vp_Index, u8 vp_Box, u8 vp_Location) {
  u8 n = 0;
  if (Valid(vp_Box, vp_Index)) ForParts(Table(vp_Box)[vp_Index], [&](u16, u8 l) { n += l == vp_Location; });
  return n;
}
bool sms3_42MsgSavedInSim(u16 vp_Index, u8 vp_Box) {
  return sms3_90GetNumOfSimOrMeInMenuTable(vp_Index, vp_Box, SMS_LOCATION_SIM) > 0;
}
u16 sms3_43GetSimAbsPos(u16 vp_Index, u8 vp_Box) {
  u16 r = SMS_NO_POS;
  if (Valid(vp_Box, vp_Index))
    ForParts(Table(vp_Box)[vp_Index], [&](u16 p, u8 l) {
      if (r == SMS_NO_POS && l == SMS_LOCATION_SIM) r = p;
    });
  return r;
}
bool sms3_47MsgExistByMenuAndLocation(u8 vp_Box, u8 vp_Location) {
  for (u16 i = 0; i < sms_BoxCount(vp_Box); ++i)
    if (sms3_90GetNumOfSimOrMeInMenuTable(i, vp_Box, vp_Location) > 0) return true;
  return false;
}
u16 sms3_31GetAbsPosByStatus(u16 vp_Index, u8 vp_Box, u8 vp_Location, u8 vp_Status) {
  u16 r = SMS_NO_POS;
  if (Valid(vp_Box, vp_Index))
    ForParts(Table(vp_Box)[vp_Index], [&](u16 p, u8 l) {
      if (r == SMS_NO_POS && l == vp_Location && (sms_PartStatus(p, l) & 7) == vp_Status) r = p;
    });
  return r;
}
// 255 stands for not found, and an index of 255 or more is reported as 255 too.
u8 sms3_66GetMenuIndexByAbsPosLocationListType(u16 vp_Position, u8 vp_Location, u8 vp_Box) {
  for (u16 i = 0; i < sms_BoxCount(vp_Box); ++i) {
    bool found = false;
    ForParts(Table(vp_Box)[i], [&](u16 p, u8 l) { found |= p == vp_Position && l == vp_Location; });
    if (found) return i < 255 ? static_cast<u8>(i) : 255;
  }
  return 255;
}
// Sums an entry up in one status, position and location, and each output may be null. For a joined
// message the position is that of the last present part, and the location is SMS_LOCATION_BOTH
// when its parts are spread. An invalid index gives status 0, no position and nothing missing.
void sms3_18GetRepresentativeMsgInfo(u8 vp_Box, u16 vp_Index, u8* pp_Status, u16* pp_Position, u8* pp_Location,
                                     bool* pp_Missing) {
  u8 status = 0, loc = SMS_LOCATION_NONE;
  u16 pos = SMS_NO_POS;
  bool missing = false;
  const t_sms_MenuTable* e = sms_BoxEntry(vp_Box, vp_Index);
  if (e != nullptr && e->p_ConcMsgInfo == nullptr) {
    status = sms_PartStatus(e->v_AbsPos, e->v_Location);
    pos = e->v_AbsPos;
    loc = e->v_Location;
  } else if (e != nullptr) {
    bool unread = false, sent = false, sim = false, me = false;
    ForParts(*e, [&](u16 p, u8 l) {
      const u8 s = sms_PartStatus(p, l);
      unread |= (s & 7) == SPM_STATUS_TO_BE_READ;
      sent |= s == SPM_STATUS_SENT;
      sim |= l == SMS_LOCATION_SIM;
      me |= l == SMS_LOCATION_ME;
      pos = p;
      loc = l;
    });
    if (sim && me) loc = SMS_LOCATION_BOTH;
    // An inbox message is unread if one part is, and an outbox message counts as sent if one part
    // is. The outbox icon is stricter and shows sent only when all parts are.
    status = vp_Box == SMS_MENU_INBOX ? (unread ? SPM_STATUS_TO_BE_READ : SPM_STATUS_READ)
                                      : (sent ? SPM_STATUS_SENT : SPM_STATUS_TO_BE_SENT);
    missing = e->p_ConcMsgInfo->v_NbToReceive != 0;
  }
  if (pp_Status != nullptr) *pp_Status = status;
  if (pp_Position != nullptr) *pp_Position = pos;
  if (pp_Location != nullptr) *pp_Location = loc;
  if (pp_Missing != nullptr) *pp_Missing = missing;
}
u16 sms_BoxToReadCount() {
  u16 n = 0;
  for (u16 i = 0; i < gv_NbInboxList; ++i) {
    const t_sms_MenuTable& e = ga_sms_InboxMenuTable[i];
    if (e.p_ConcMsgInfo == nullptr) {
      n += (sms_PartStatus(e.v_AbsPos, e.v_Location) & 3) == 3;
    } else if (e.p_ConcMsgInfo->v_NbToReceive == 0) {
      n += SortStatus(SMS_MENU_INBOX, e) == SPM_STATUS_TO_BE_READ;
    }
  }
  return n;
}

// ---- Presentation -----------------------------------------------------------------------------

u16 sms3_27GetMsgIconOfConcMsg(const t_sms_ConcMsgInfo* pp_Info, bool vp_Outbox) {
  if (pp_Info == nullptr || pp_Info->p_SmsIndexList == nullptr) return ICON_SMS_ENVELOPE_ICON_QUESTION;
  if (pp_Info->v_NbToReceive != 0) return ICON_SMS_ENVELOPE_ICON_QUESTION;
  for (u8 k = 0; k < pp_Info->v_ConcMsgMax && k < SMS_CONC_MAX; ++k) {
    const t_sms_ConcIndexTable& q = pp_Info->p_SmsIndexList[k];
    const u8 s = sms_PartStatus(q.v_AbsPos, q.v_Location);
    if (vp_Outbox ? s != SPM_STATUS_SENT : (s & 7) == SPM_STATUS_TO_BE_READ) return ICON_SMS_ENVELOPE_ICON_CLOSE;
  }
  return ICON_SMS_ENVELOPE_ICON_OPEN;
}
u16 sms_BoxIcon(u8 vp_Box, u16 vp_Index) {
  const t_sms_MenuTable* e = sms_BoxEntry(vp_Box, vp_Index);
  if (e == nullptr) return 0;
  if (e->p_ConcMsgInfo != nullptr) return sms3_27GetMsgIconOfConcMsg(e->p_ConcMsgInfo, vp_Box == SMS_MENU_OUTBOX);
  const u8 s = sms_PartStatus(e->v_AbsPos, e->v_Location);
  if (vp_Box == SMS_MENU_OUTBOX)
    return s == SPM_STATUS_SENT ? ICON_SMS_ENVELOPE_ICON_OPEN : ICON_SMS_ENVELOPE_ICON_CLOSE;
  return s == SPM_STATUS_TO_BE_READ || s == SPM_STATUS_SR_TO_BE_READ ? ICON_SMS_ENVELOPE_ICON_CLOSE
                                                                     : ICON_SMS_ENVELOPE_ICON_OPEN;
}
// The returned text is either a constant or lies in the entry itself, so it must be used before
// the list changes. Null means there is no such entry.
const char* sms_BoxLineText(u8 vp_Box, u16 vp_Index) {
  const t_sms_MenuTable* e = sms_BoxEntry(vp_Box, vp_Index);
  if (e == nullptr) return nullptr;
  u8 status = 0;
  sms3_18GetRepresentativeMsgInfo(vp_Box, vp_Index, &status, nullptr, nullptr, nullptr);
  if (vp_Box == SMS_MENU_INBOX && e->p_ConcMsgInfo == nullptr && (status & 0x18) == 0x18) return "Delivery report";
  if (e->a_OaDa[0] == '\0') return "Message";
  // A name left over in v_Name is ignored while v_PhonebookSearched is false; the number is shown
  // until a new search has finished.
  return e->v_PhonebookSearched && e->v_Name[0] != '\0' ? e->v_Name : e->a_OaDa;
}

// ---- Sorting ----------------------------------------------------------------------------------

void sms3_04SmsSortMenuTable(u8, u8 vp_Box) {
  if (sms_BoxCount(vp_Box) < 2) return;
  const u16 first = Partition(vp_Box);
  if (vp_Box != SMS_MENU_INBOX) return;
  SortByTime(ga_sms_InboxMenuTable, first);
  SortByTime(ga_sms_InboxMenuTable + first, static_cast<u16>(gv_NbInboxList - first));
}

// ---- Sender names -----------------------------------------------------------------------------

bool sms3_76CmpPhoneNumber(const char* pp_A, const char* pp_B) {
  if (pp_A == nullptr || pp_B == nullptr || pp_A[0] == '\0' || pp_B[0] == '\0') return false;
  if (pp_A[0] == '+') ++pp_A;
  if (pp_B[0] == '+') ++pp_B;
  const int la = static_cast<int>(std::strlen(pp_A)), lb = static_cast<int>(std::strlen(pp_B));
  // Numbers shorter than 6 digits must be equal in full. The length test is here, and the need for
  // 6 equal digits below refuses a partial match.
  if ((la < 6 || lb < 6) && la != lb) return false;
  if (la - lb > 4 || lb - la > 4) return false;
  const int n = la < lb ? la : lb;
  int same = 0;
  while (same < n && pp_A[la - 1 - same] == pp_B[lb - 1 - same]) ++same;
  if (same == n) return true;
  // Otherwise at least 6 digits must agree, and all but 4 of the longer number. With 11 and 10
  // digits and the last 9 equal, 7 are needed, so they match.
  int need = 6;
  if (la - 4 > need) need = la - 4;
  if (lb - 4 > need) need = lb - 4;
  return same >= need;
}

void sms3_68PutNumForSearch(u8 vp_Box, u8 vp_New, u16 vp_First, u16 vp_Last) {
  t_sms_MenuTable* t = Table(vp_Box);
  const u16 n = sms_BoxCount(vp_Box);
  // In this mode entry 0 is the new one, where the inbox puts its arrivals. It takes over the
  // result of an earlier search for the same number, an empty name included, which saves a new
  // search.
  if (vp_New == 1) {
    if (n == 0) return;
    for (u16 i = 1; i < n; ++i) {
      if (!t[i].v_PhonebookSearched || !Matches(t[i], t[0].a_OaDa)) continue;
      std::memcpy(t[0].v_Name, t[i].v_Name, sizeof t[0].v_Name);
      t[0].v_PhonebookSearched = true;
      return;
    }
    return;
  }
  gv_SmsMenuIndexForSearchName = SMS_NO_POS;
  std::memset(gv_SmsPhoneNumber, 0, sizeof gv_SmsPhoneNumber);
  // The range includes vp_Last. Names of all unsearched entries in it are cleared, but only the
  // first one with a number is put up for the search.
  for (u16 i = vp_First; i <= vp_Last && i < n; ++i) {
    if (t[i].v_PhonebookSearched) continue;
    std::memset(t[i].v_Name, 0, sizeof t[i].v_Name);
    if (gv_SmsMenuIndexForSearchName == SMS_NO_POS && t[i].a_OaDa[0] != '\0') {
      std::memcpy(gv_SmsPhoneNumber, t[i].a_OaDa, strnlen(t[i].a_OaDa, SMS_ADDRESS_MAX));
      gv_SmsMenuIndexForSearchName = i;
    }
  }
}

// Stores a search result in the given entry and in every other unsearched entry with a matching
// number. A null name is a result as well: the entries count as searched, show their number and
// are not searched again.
void sms_BoxPutName(u8 vp_Box, u16 vp_Index, const char* pp_Name) {
  const t_sms_MenuTable* key = sms_BoxEntry(vp_Box, vp_Index);
  if (key == nullptr) return;
  char number[SMS_ADDRESS_MAX + 1];
  std::memcpy(number, key->a_OaDa, sizeof number);
  t_sms_MenuTable* t = Table(vp_Box);
  for (u16 i = 0; i < sms_BoxCount(vp_Box); ++i) {
    if (t[i].v_PhonebookSearched) continue;
    if (i != vp_Index && !Matches(t[i], number)) continue;
    std::memset(t[i].v_Name, 0, sizeof t[i].v_Name);
    if (pp_Name != nullptr) std::memcpy(t[i].v_Name, pp_Name, strnlen(pp_Name, SMS_NAME_MAX));
    t[i].v_PhonebookSearched = true;
  }
}

// Finds the next entry to search without changing any state. Exactly SMS_ADDRESS_MAX octets are
// copied with no terminator added behind them, so the caller's buffer must provide for both.
u16 sms_BoxIndexToSearch(u8 vp_Box, u16 vp_First, u16 vp_Last, char* pp_Number) {
  const t_sms_MenuTable* t = Table(vp_Box);
  for (u16 i = vp_First; i <= vp_Last && i < sms_BoxCount(vp_Box); ++i) {
    if (t[i].v_PhonebookSearched || t[i].a_OaDa[0] == '\0') continue;
    if (pp_Number != nullptr) std::memcpy(pp_Number, t[i].a_OaDa, SMS_ADDRESS_MAX);
    return i;
  }
  return SMS_NO_POS;
}

void sms3_75ProcessPhonebookChangeEvent(const char* pp_Number, const char* pp_Name, u8 vp_Event) {
  if (pp_Number == nullptr || pp_Name == nullptr || pp_Number[0] == '\0' || pp_Name[0] == '\0') return;
  for (u8 b : {SMS_MENU_INBOX, SMS_MENU_OUTBOX}) {
    t_sms_MenuTable* t = Table(b);
    for (u16 i = 0; i < Count(b); ++i) {
      if (!Matches(t[i], pp_Number)) continue;
      // Event 1 stores the name at once. Event 2 only withdraws the searched mark, so that the
      // number is looked up again; the old name stays in place unused. Both need a name that is
      // not empty, and other events change nothing.
      if (vp_Event == 1) {
        std::memset(t[i].v_Name, 0, sizeof t[i].v_Name);
        std::memcpy(t[i].v_Name, pp_Name, strnlen(pp_Name, SMS_NAME_MAX));
        t[i].v_PhonebookSearched = true;
      } else if (vp_Event == 2 && t[i].v_PhonebookSearched) {
        t[i].v_PhonebookSearched = false;
      }
    }
  }
}

// ---- Date and time texts ----------------------------------------------------------------------

void sms3_68ConvTo12HourFormat(u8 vp_Hour, char (&pp_Out)[3], bool* pp_Pm) {
  u8 h = vp_Hour;
  bool pm = false;
  if (vp_Hour == 0) {
    h = 12;
  } else if (vp_Hour == 12) {
    pm = true;
  } else if (vp_Hour >= 13 && vp_Hour <= 23) {
    h = static_cast<u8>(vp_Hour - 12);
    pm = true;
  }
  std::snprintf(pp_Out, sizeof pp_Out, "%02u", static_cast<unsigned>(h % 100));
  if (pp_Pm != nullptr) *pp_Pm = pm;
}

void sms3_67ConvertTimeString(const t_spm_AsoluteTime& rp_Time, u8 vp_DateFormat, u8 vp_TimeFormat, char (&pp_Date)[15],
                              char (&pp_Time)[12]) {
  char y[3], mo[3], d[3], h[3], mi[3], s[3];
  // Takes at most two characters of a field and ends them itself, so the fields need no
  // terminator. An empty field gives an empty text.
  auto two = [](const char* f, char(&o)[3]) {
    o[0] = f[0];
    o[1] = f[0] != '\0' ? f[1] : '\0';
    o[2] = '\0';
  };
  two(rp_Time.a_Year, y);
  two(rp_Time.a_Month, mo);
  two(rp_Time.a_Day, d);
  two(rp_Time.a_Hour, h);
  two(rp_Time.a_Minute, mi);
  two(rp_Time.a_Second, s);
  // Format 1 puts the year first, any other value the day.
  if (vp_DateFormat == 1)
    std::snprintf(pp_Date, sizeof pp_Date, "%s/%s/%s", y, mo, d);
  else
    std::snprintf(pp_Date, sizeof pp_Date, "%s/%s/%s", d, mo, y);
  if (vp_TimeFormat == 0) {
    std::snprintf(pp_Time, sizeof pp_Time, "%s:%s:%s", h, mi, s);
    return;
  }
  const bool digits = h[0] >= '0' && h[0] <= '9' && h[1] >= '0' && h[1] <= '9';
  char h12[3];
  bool pm = false;
  // An hour that is not two digits is treated as 0 and shows as 12 AM. The longest result, such as
  // "12:30:00 PM", has 11 characters and fills pp_Time exactly with its terminator.
  sms3_68ConvTo12HourFormat(digits ? static_cast<u8>((h[0] - '0') * 10 + (h[1] - '0')) : 0, h12, &pm);
  std::snprintf(pp_Time, sizeof pp_Time, "%s:%s:%s %s", h12, mi, s, pm ? "PM" : "AM");
}

const char* sms_StatusReportOutcome(u8 vp_St) {
  // Only bits 4 to 6 decide: 0x00 to 0x1F is delivered, 0x20 to 0x3F pending, 0x40 to 0x7F failed.
  // So 0x46 is masked to 0x40 and gives "Failed".
  switch (vp_St & 0x70) {
    case 0x00:
    case 0x10:
      return "Delivered";
    case 0x20:
    case 0x30:
      return "Pending";
    default:
      return "Failed";
  }
}
