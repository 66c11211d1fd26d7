// Directory supervisor: the application requests (read and search, save and delete), the
// card's answers to the changes, the fixed-dialling check and the dialling modes.
#include <cstring>

#include "accessi.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spd_priv.h"
#include "upv0fct.h"
#include "upv5ucs2.h"
#include "upvsap.h"

namespace {

// The message an object carries, or null when the object is null or holds something other than a
// message.
const t_MsgHeader* Msg(const t_RtkObject* o) {
  return o != nullptr && o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message : nullptr;
}
// The fixed-size request is built from whatever body arrived. A short body leaves the remaining
// fields zero and a longer one is cut at the size of T, so T has to be a plain structure that may
// be filled octet by octet.
template <class T>
T BodyAs(const t_MsgHeader* m) {
  T t;
  std::memset(&t, 0, sizeof t);
  const u16 n = upv_BodyLen(m);
  std::memcpy(&t, upv_Body(m), n < sizeof t ? n : sizeof t);
  return t;
}
// The process that sent the request. Answers go back to it, so for a save or delete it is kept in
// s_P.v_From until the card has finished.
u8 From(const t_MsgHeader* m) { return Rtk_IdentityProcess(m->s_Transmitter); }

// The pending application request (v_AppiReq): 0 none, 3 save, 4 delete.
constexpr u8 k_None = 0, k_Save = 3, k_Delete = 4;
// A save or delete lasts over several card answers, so what the later steps need is kept here:
// whom to answer, which record, and the contents to put in RAM once the card has them. v_Kind
// decides whether a request is pending; the other fields count only while it is not k_None.
struct t_spd_Pending {
  u8 v_Kind = k_None;
  u8 v_From = 0;
  u16 v_Bits = 0;
  u8 v_List = SPD_NO_LIST;
  u8 v_Record = 0;
  // Taken before the RAM record changes. At the end it decides between updating an existing place
  // in the sort table and adding a new one.
  bool v_WasUsed = false;
  u16 v_Rank = 0xFFFF;
  // The RAM form of the new record. It is copied over the old one only when the card has confirmed
  // the main record, so a refused save leaves the old record readable.
  t_spd_RecordRAM s_New = {};
  u8 a_Main[255] = {};  // the main record as written
  u8 v_MainLen = 0;
  u8 a_Ext[SPD_REC_EXT] = {};
  u8 a_Ccp[32] = {};
};
t_spd_Pending s_P;

// The card writes of a save or delete, in order; the main record last.
enum : u8 { W_FREE, W_EXT, W_CCP, W_MAIN };
struct t_spd_Write {
  u8 v_Kind;
  u8 v_List;
  u8 v_Record;
};
t_spd_Write a_Queue[260];
// v_QueueAt is the write that has been sent and awaits its answer, v_QueueLen the end of the
// queue. The index moves on in the confirmation handler, not when a write is sent.
u16 v_QueueLen = 0, v_QueueAt = 0;

void Enqueue(u8 vp_Kind, u8 vp_List, u8 vp_Record) {
  if (v_QueueLen < sizeof a_Queue / sizeof a_Queue[0]) a_Queue[v_QueueLen++] = {vp_Kind, vp_List, vp_Record};
}

// A number record on the card is the name, 12 octets of number, the capability identifier and the
// extension identifier, hence name + 14; a BDN record has one more octet for its comparison
// method. With a name length of 10 this gives 24 and 25. For the other lists v_NameLength is
// already the whole record.
u8 SimRecordLength(u8 vp_List) {
  const t_spd_ListConfig& c = a_spd_ListConfig[vp_List];
  if (spd4_IsNumberList(vp_List)) return static_cast<u8>(c.v_SIMNameLength + (vp_List == SPD_BDN ? 15 : 14));
  return c.v_NameLength;
}

// Sends one queued write, built from the pending request. False means the request was refused
// before it reached the card, so no confirmation will follow and the caller must end the request
// itself.
bool SendWrite(const t_spd_Write& w) {
  u8 data[255];
  const u8 len = SimRecordLength(w.v_List);
  // The blank fill is also the whole content of a W_FREE write, and it pads contents that are
  // shorter than the card's record.
  std::memset(data, 0xFF, sizeof data);
  if (w.v_Kind == W_EXT) std::memcpy(data, s_P.a_Ext, len < SPD_REC_EXT ? len : SPD_REC_EXT);
  if (w.v_Kind == W_CCP) std::memcpy(data, s_P.a_Ccp, len < sizeof s_P.a_Ccp ? len : sizeof s_P.a_Ccp);
  if (w.v_Kind == W_MAIN) std::memcpy(data, s_P.a_Main, s_P.v_MainLen);
  return upv1_18SimAllowedRecordUpdReq(PROCESS_SPD, spd4_FileIndex(w.v_List), w.v_Record, len, data, len);
}

void SaveErr(t_OperationType vp_Op, u8 vp_Select, u8 vp_Cause, u16 vp_Bits, u8 vp_Record, u8 vp_To) {
  t_spd_AppiSaveErr e = {};
  e.v_CauseSelect = vp_Select, e.v_Cause = vp_Cause, e.v_ListTypeOnAppi = vp_Bits, e.v_RecordIdPhysical = vp_Record;
  spd5_SendAppi(vp_To, vp_Op, &e, sizeof e);
}

// Ends the pending request with an error. The answer is sent first because its operation type and
// its addressee are still taken from s_P; clearing v_Kind then admits the next request.
t_RtkState FailPending(u8 vp_Select, u8 vp_Cause) {
  SaveErr(s_P.v_Kind == k_Save ? APPI_DIR_SAVE_ERR : APPI_DIR_DELETE_ERR, vp_Select, vp_Cause, s_P.v_Bits, s_P.v_Record,
          s_P.v_From);
  s_P.v_Kind = k_None;
  v_QueueLen = v_QueueAt = 0;
  return spd4_RestingState();
}

// Sends the write at v_QueueAt and waits in a_spd_Update. Since the index is left alone, the
// confirmation can be compared with this same entry. Called again after each confirmed minor
// record until the main record is reached.
t_RtkState NextWrite() {
  while (v_QueueAt < v_QueueLen) {
    if (SendWrite(a_Queue[v_QueueAt])) return a_spd_Update;
    // The access test refused it: nothing more is written.
    return FailPending(SPD_CAUSE_SELECT, spd4_AccessResult(static_cast<u16>(spd4_FileIndex(a_Queue[v_QueueAt].v_List) |
                                                                            UPV_FOR_WRITING)));
  }
  return spd4_RestingState();
}

// The flag of a list as a cause, 0 when present.
u8 FlagCause(u8 vp_List) {
  const u8 f = a_spd_ListConfig[vp_List].v_InitFlag;
  if (f == SPD_FLAG_PRESENT) return 0;
  return f == SPD_FLAG_READING ? SPD_ERR_INITIALISING : f == SPD_FLAG_TO_READ ? SPD_ERR_NOT_READ : SPD_ERR_UNAVAILABLE;
}

// The information-number tree around a used record: its level, whether the next used record
// is one level deeper (a child) and whether it has a parent.
u8 InfLevel(u8 vp_Record) {
  // The level is the low four bits, so it lies between 0 and 15 and 0xFF can stand for a missing
  // or empty record. An octet 0x32 gives level 2; its bits 4 and 5 are separate indicators that
  // BuildReadCnf passes on.
  const u8* r = spd4_Record(SPD_INFNB, vp_Record);
  return r != nullptr && r[0] != 0xFF ? static_cast<u8>(r[0] & 0x0F) : 0xFF;
}

// spd4_32TestRequestCorrect: 255 correct, else the cause.
u8 TestRequest(t_OperationType vp_Op, u16 vp_Bits, u16 vp_Record, u8 vp_Type, const char* pp_String) {
  // Research types run up to 26; 255 is the one value above that which is let through.
  if (vp_Type >= 27 && vp_Type != 255) return SPD_ERR_RESEARCH;
  const bool calls = spd2_IsCallBits(vp_Bits);
  // Type 15 is meant for reading the call lists; for another list or another operation it is
  // refused here.
  if (vp_Type == 15 && (!calls || vp_Op != APPI_DIR_READ_REQ)) return SPD_ERR_NOT_VALID;
  const bool has_string = pp_String != nullptr && pp_String[0] != 0;
  if (vp_Type == 21 && std::strlen(pp_String) > 10) return SPD_ERR_STRING;
  if (vp_Type == 20 && std::strlen(pp_String) > 20) return SPD_ERR_STRING;
  if (vp_Type == 21 && vp_Op != APPI_DIR_READ_REQ && !has_string && v_spd_PhoneNumLevel == 15) return SPD_ERR_NOT_VALID;
  const u8 single = spd4_ListOfAppiBit(vp_Bits);
  if (calls) {
    // The call lists know the recency order only (types 10-15).
    if (const u8 f = FlagCause(SPD_CLIST); f != 0) return f;
    if (vp_Type != 255 && (vp_Type < 10 || vp_Type > 15)) return SPD_ERR_NOT_VALID;
    // With several call lists combined only type 15 can be served, as no single list's count can
    // limit the identifier.
    if (single == SPD_NO_LIST) return vp_Type == 15 ? 255 : SPD_ERR_NOT_VALID;
    // A read may name one entry past the end and is then settled by the research itself. With 5
    // entries, 6 passes for a read and 7 is refused.
    if (vp_Record > spd2_Count(single) + (vp_Op == APPI_DIR_READ_REQ ? 1u : 0u)) return SPD_ERR_NOT_FOUND;
    return 255;
  }
  if (single != SPD_NO_LIST) {
    const t_spd_ListConfig& c = a_spd_ListConfig[single];
    const bool capability = vp_Type >= 16 && vp_Type <= 19;
    // The size limit applies when the identifier alone selects the record. With a search string,
    // or with types 16 to 19, the identifier is not held against the size.
    if (!has_string && !capability && vp_Record > c.v_RealSize + (vp_Op == APPI_DIR_READ_REQ ? 1u : 0u))
      return SPD_ERR_NOT_FOUND;
    // Tested before the list's flag, so that a read of the barred numbers while barring is off
    // gets its own cause, whatever the state of the list.
    if (single == SPD_BDN && !upv1_12BdnRestrictedMode() && vp_Op == APPI_DIR_READ_REQ) return SPD_ERR_BDN_OFF;
    if (const u8 f = FlagCause(single); f != 0) return f;
    if (single == SPD_INFNB && vp_Op == APPI_DIR_READ_REQ) {
      if (vp_Record == 0 || vp_Record > c.v_VisibleSize) return SPD_ERR_NOT_FOUND;
      if (vp_Type < 22 || vp_Type > 26) return SPD_ERR_INFNB_RESEARCH;
      const u8 level = InfLevel(static_cast<u8>(vp_Record));
      // An empty record can still be the starting point of type 22, but it has no level from which
      // types 23 to 26 could go on.
      if (level == 0xFF && vp_Type != 22) return SPD_ERR_EMPTY_INFNB;
      // A child is the next used record when it is exactly one level deeper. With levels 1, 2, 2
      // in records 1 to 3, record 1 has a child, while record 2 has none because the record after
      // it is level 2 and not 3.
      if (vp_Type == 25) {
        u8 next = static_cast<u8>(vp_Record + 1);
        while (next <= c.v_VisibleSize && InfLevel(next) == 0xFF) ++next;
        if (next > c.v_VisibleSize || InfLevel(next) != level + 1) return SPD_ERR_NO_CHILD;
      }
      // Levels 0 and 1 are the top of the tree, so there is nothing above them to go to.
      if (vp_Type == 26 && level <= 1) return SPD_ERR_NO_PARENT;
    } else if ((vp_Type >= 22 && vp_Type <= 26) || (single == SPD_INFNB && vp_Op != APPI_DIR_READ_REQ)) {
      return SPD_ERR_NOT_VALID;
    }
    return 255;
  }
  if (vp_Type >= 16 && vp_Type <= 26 && vp_Type != 20 && vp_Type != 21) return SPD_ERR_NOT_VALID;  // one list only
  // From here on several lists are combined. That is possible for reading only, and only with the
  // lists of the low seven bits; an empty selection is refused too.
  if (vp_Bits == 0 || (vp_Bits & ~0x007Fu) != 0 || vp_Op != APPI_DIR_READ_REQ) return SPD_ERR_LIST_TYPE;
  // One list that is not present refuses the whole combined search, since the result would
  // otherwise silently lack its records.
  for (u8 l = 0; l <= SPD_BDN; ++l)
    if ((spd4_AppiBit(l) & vp_Bits) != 0)
      if (const u8 f = FlagCause(l); f != 0) return f;
  return 255;
}

// The name in the application's form.
void NameToAppi(const t_spd_RecordRAM* r, u8 vp_NameLength, t_spd_RecordAppi* pp_Out) {
  const u8 c = r->a_Name[0];
  if (c == 0x80 || c == 0x81 || c == 0x82) {
    upv5_3Ucs2RecStrToUcs2AppiStr(reinterpret_cast<u8*>(pp_Out->a_Name), r->a_Name + 1, sizeof pp_Out->a_Name,
                                  static_cast<u16>(vp_NameLength > 0 ? vp_NameLength - 1 : 0), c);
    pp_Out->v_Alphabet = 2;
    return;
  }
  // A default-alphabet name ends at the first 0xFF of its padding, or after 20 characters.
  u8 n = 0;
  while (n < vp_NameLength && n < 20 && r->a_Name[n] != 0xFF) ++n;
  // The field is cleared and the conversion is given one octet less than its size, which keeps a
  // terminating zero.
  std::memset(pp_Out->a_Name, 0, sizeof pp_Out->a_Name);
  upv0_14GsmToAsciiFormat(r->a_Name, n, reinterpret_cast<u8*>(pp_Out->a_Name), sizeof pp_Out->a_Name - 1);
  pp_Out->v_Alphabet = 4;
}

// spd4_14SimReadCnfOnReadReq: the answer from the RAM record; 0 or the read error's cause.
u8 BuildReadCnf(u8 vp_List, u8 vp_Record, t_spd_AppiReadCnf* a) {
  a->v_ListTypeNotCombined = spd4_AppiBit(vp_List);
  a->v_RecordIdPhysical = vp_Record;
  a->v_RecordIdAlpha = spd4_26GetAlphaIdentifier(a->v_ListTypeOnAppi, vp_List, vp_Record);
  a->v_RecordIdPhoneNum = spd4_114GetPhoneNumIdentifier(a->v_ListTypeOnAppi, vp_List, vp_Record);
  upv3_70ResetPhoneNumber(&a->s_Record.s_PhoneNum);
  upv3_72ResetBearer(&a->s_Record.s_Bearer);
  // An information number has its own layout: flags and level in octet 0, the number type in 1,
  // the extension identifier in 2, 20 octets of name from 3 and the number from 23.
  if (vp_List == SPD_INFNB) {
    const u8* r = spd4_Record(vp_List, vp_Record);
    a->v_InfNb_NumberType = r[1];
    a->v_InfNb_NetworkSpecificIndicator = (r[0] >> 4) & 1;
    a->v_InfNb_PremiumServiceRate = (r[0] >> 5) & 1;
    a->v_InfNb_IndexLevel = r[0] & 0x0F;
    u8 n = 0;
    while (n < 20 && r[3 + n] != 0xFF) ++n;
    upv0_14GsmToAsciiFormat(r + 3, n, reinterpret_cast<u8*>(a->s_Record.a_Name), sizeof a->s_Record.a_Name - 1);
    a->s_Record.v_Alphabet = 4;
    if (r[1] == 1) upv3_20BcdToPhoneNum(r + 23, &a->s_Record.s_PhoneNum, 12);
    return 0;
  }
  const t_spd_RecordRAM* r = spd4_Ram(vp_List, vp_Record);
  NameToAppi(r, a_spd_ListConfig[vp_List].v_NameLength, &a->s_Record);
  const u8 ext = spd4_72ExtListAssociated(vp_List), ccp = spd4_75CcpListAssociated(vp_List);
  // The extension matters only if the length octet is at least 11, that is when the main record's
  // number field is full. An identifier outside the file gives 8 and a file without access gives
  // 9; an extension list that is not present makes the whole read fail with its cause.
  if (r->v_EXTId != 0xFF && r->a_PhoneNum[0] != 0xFF && r->a_PhoneNum[0] >= 11 && ext != SPD_NO_LIST) {
    if (r->v_EXTId == 0 || r->v_EXTId > a_spd_ListConfig[ext].v_VisibleSize)
      a->v_RecordValid = 8;
    else if (!spd4_Allowed(spd4_AccessResult(spd4_FileIndex(ext))))
      a->v_RecordValid = 9;
    else if (const u8 f = FlagCause(ext); f != 0)
      return f;
  }
  u8 bcd[24];
  // The number is put together from the main record and its extension before it is converted.
  // Fewer than 2 octets hold no digits, and the number then stays as it was reset above.
  const u8 n = spd4_FullBcd(vp_List, vp_Record, bcd);
  if (n >= 2) upv3_20BcdToPhoneNum(bcd, &a->s_Record.s_PhoneNum, n);
  // The capability record starts with its length, and 1 to 8 octets of contents are taken over. An
  // identifier without a record gives 4, a list that cannot be read gives 5, and the number and
  // name are answered in both cases.
  if (r->v_CCPId != 0xFF && ccp != SPD_NO_LIST) {
    const u8* c = spd4_Record(ccp, r->v_CCPId);
    u8 code = 0;
    if (r->v_CCPId == 0 || c == nullptr)
      code = 4;
    else if (!spd4_Allowed(spd4_AccessResult(spd4_FileIndex(ccp))) || FlagCause(ccp) != 0)
      code = 5;
    else if (c[0] >= 1 && c[0] <= 8) {
      a->s_Record.s_Bearer.v_Length = c[0];
      std::memcpy(a->s_Record.s_Bearer.a_Contents, c + 1, c[0]);
    }
    // A code set for the extension has precedence; the capability's code is entered only if none
    // is there yet.
    if (a->v_RecordValid == 0) a->v_RecordValid = code;
  }
  return 0;
}

// The error repeats the identifier of the request, not the neighbouring one that a read next or
// previous tried, so the application can match it with what it asked.
void ReadErr(const t_MsgHeader* m, const t_spd_AppiReadReq& q, u8 vp_Select, u8 vp_Cause) {
  t_spd_AppiReadErr e = {};
  e.v_CauseSelect = vp_Select, e.v_Cause = vp_Cause;
  e.v_ListTypeOnAppi = q.v_ListTypeOnAppi, e.v_RecordId = q.v_RecordId, e.v_ResearchType = q.v_ResearchType;
  spd5_SendAppi(From(m), APPI_DIR_READ_ERR, &e, sizeof e);
}

// spd4_13InitReadCnf: the answer starts with the request's fields.
t_spd_AppiReadCnf ReadCnfOf(const t_spd_AppiReadReq& q, u16 vp_Selected) {
  t_spd_AppiReadCnf a = {};
  a.v_ListTypeOnAppi = q.v_ListTypeOnAppi, a.v_RecordId = q.v_RecordId, a.v_ResearchType = q.v_ResearchType;
  a.v_Alphabet = q.v_Alphabet;
  std::memcpy(a.a_SearchedString, q.a_SearchedString, sizeof a.a_SearchedString);
  a.v_NbSelectedRecords = vp_Selected;
  return a;
}

// spd1_8ReadReq with the identifier to search from (the request's own for a plain read).
t_RtkState Read(const t_MsgHeader* m, t_spd_AppiReadReq q, u16 vp_Id) {
  // The strings come from a message and may fill their fields completely. The zero at the end is
  // needed before TestRequest measures the string.
  q.a_SearchedString[sizeof q.a_SearchedString - 1] = 0;
  q.a_SearchedString_Initials[sizeof q.a_SearchedString_Initials - 1] = 0;
  // Reads are refused too while a change is running, since RAM then follows the card record by
  // record and may be half way between the old and the new contents.
  if (spd4_RequestPending()) {
    ReadErr(m, q, SPD_CAUSE_SELECT, SPD_ERR_PENDING);
    return nullptr;
  }
  const u8 verdict = TestRequest(APPI_DIR_READ_REQ, q.v_ListTypeOnAppi, vp_Id, q.v_ResearchType, q.a_SearchedString);
  if (verdict != 255) {
    ReadErr(m, q, SPD_CAUSE_SELECT, verdict);
    return nullptr;
  }
  if (spd2_IsCallBits(q.v_ListTypeOnAppi)) {
    // A call: the entry's block from the parameter store with the linked record's name.
    const u8 index = spd2_Research(q.v_ListTypeOnAppi, vp_Id, q.v_ResearchType);
    if (index == 0xFF) {
      ReadErr(m, q, SPD_CAUSE_SELECT, SPD_ERR_NOT_FOUND);
      return nullptr;
    }
    // The entry still has to be fetched, so the prepared answer is handed over and the
    // confirmation is not sent from here.
    return spd2_ReadEntry(From(m), index, ReadCnfOf(q, 0xFFFF));
  }
  u8 list = SPD_NO_LIST;
  u16 selected = 0xFFFF;
  // With combined lists, only the research tells which list the record belongs to. The access test
  // therefore comes after it and applies to that list alone.
  const u8 rec = spd4_02ManageResearch(q.v_ListTypeOnAppi, vp_Id, q.v_ResearchType, q.a_SearchedString, &list,
                                       &selected, q.a_SearchedString_Initials);
  if (rec == 0 || list == SPD_NO_LIST) {
    ReadErr(m, q, SPD_CAUSE_SELECT, SPD_ERR_NOT_FOUND);
    return nullptr;
  }
  const u8 access = spd4_AccessResult(spd4_FileIndex(list));
  if (!spd4_Allowed(access)) {
    ReadErr(m, q, SPD_CAUSE_SELECT, access);
    return nullptr;
  }
  if (!spd4_RamUsed(list, rec)) {
    ReadErr(m, q, SPD_CAUSE_SELECT, SPD_ERR_SIM_READ);
    return nullptr;
  }
  // The number of selected records is reported for type 21; for the other types 0xFFFF stands for
  // no count. ReadCnfOf has to run before BuildReadCnf, which reads the list bits from the answer.
  t_spd_AppiReadCnf a = ReadCnfOf(q, q.v_ResearchType == 21 ? selected : 0xFFFF);
  // Moving through the information-number tree can end on another record than the one asked for,
  // so the answer carries the record found.
  if (list == SPD_INFNB) a.v_RecordId = rec;
  if (const u8 cause = BuildReadCnf(list, rec, &a); cause != 0) {
    ReadErr(m, q, SPD_CAUSE_SELECT, cause);
    return nullptr;
  }
  spd5_SendAppi(From(m), APPI_DIR_READ_CNF, &a, sizeof a);
  return nullptr;
}

// The first free record of a list, 0 when full.
u8 FirstFree(u8 vp_List) {
  for (u8 r = 1; r <= a_spd_ListConfig[vp_List].v_VisibleSize; ++r)
    if (!spd4_RamUsed(vp_List, r)) return r;
  return 0;
}

// The extension or capability identifier of a record of a list this minor list serves.
u8 LinkOf(u8 vp_Minor, u8 vp_List, u8 vp_Record) {
  // The extension lists are numbered from SPD_EXTE upwards; a minor list below that is a
  // capability list.
  const bool ext = vp_Minor >= SPD_EXTE;
  if ((ext ? spd4_72ExtListAssociated(vp_List) : spd4_75CcpListAssociated(vp_List)) != vp_Minor) return 0;
  if (vp_List == SPD_INFNB) {
    const u8* r = spd4_Record(vp_List, vp_Record);
    return ext && r != nullptr && r[0] != 0xFF ? r[2] : 0;
  }
  const t_spd_RecordRAM* r = spd4_Ram(vp_List, vp_Record);
  if (r == nullptr || !spd4_RamUsed(vp_List, vp_Record)) return 0;
  return ext ? r->v_EXTId : r->v_CCPId;
}

// A minor record is free when it is blank. An extension record may also have 0x00 in its type
// octet, with the rest still 0xFF.
bool FreeMinor(u8 vp_Minor, u8 vp_Record) {
  const u8* r = spd4_Record(vp_Minor, vp_Record);
  if (r == nullptr) return false;
  const u8 n = spd4_RecordSize(vp_Minor);
  u8 i = vp_Minor >= SPD_EXTE && r[0] == 0x00 ? 1 : 0;
  for (; i < n; ++i)
    if (r[i] != 0xFF) return false;
  return true;
}

// spd4_82GetAvailRecord: reuse, a free record, or a purge of the unlinked ones.
u8 FindPlace(u8 vp_Minor, u8 vp_OldLink, u8 vp_Taken) {
  const u8 v = a_spd_ListConfig[vp_Minor].v_VisibleSize;
  const bool ext = vp_Minor >= SPD_EXTE;
  // Which minor records some other entry (or an extension chain) links to.
  bool linked[256] = {};
  for (u8 l = 0; l <= SPD_BDN; ++l)
    for (u8 r = 1; r <= a_spd_ListConfig[l].v_VisibleSize; ++r) {
      // The saved record's own link is about to be replaced. If it were counted, its old minor
      // record could never be reused.
      if (l == s_P.v_List && r == s_P.v_Record) continue;
      u8 id = LinkOf(vp_Minor, l, r);
      // Follow the chain of type-2 records within the file, once per record.
      bool seen[256] = {};
      // Marking the visited identifiers ends a chain that runs in a circle: with 3 pointing to 5
      // and 5 back to 3, the walk stops at the second visit to 3. Identifiers past the end of the
      // file end it as well.
      while (id != 0 && id != 0xFF && id <= v && !seen[id]) {
        seen[id] = true;
        linked[id] = true;
        const u8* e = spd4_Record(vp_Minor, id);
        // Capability records have no chain, and only an extension of type 2, additional number
        // digits, is followed through its last octet to the next one.
        if (!ext || e == nullptr || e[0] != 2) break;
        id = e[SPD_REC_EXT - 1];
      }
    }
  // The old record is taken over only if no other entry uses it too; otherwise writing the new
  // digits would change that entry's number as well.
  if (vp_OldLink != 0 && vp_OldLink <= v && !linked[vp_OldLink] && vp_OldLink != vp_Taken) return vp_OldLink;
  for (u8 r = 1; r <= v; ++r)
    if (r != vp_Taken && FreeMinor(vp_Minor, r)) return r;
  // Nothing is blank, so records that hold data without being linked are given up. The first
  // becomes the place and the others are queued to be blanked, ahead of the write that fills the
  // place. With five records and links to 1 and 3, the place is 2, and 4 and 5 are blanked.
  u8 place = 0;
  for (u8 r = 1; r <= v; ++r) {
    if (linked[r] || r == vp_Taken) continue;
    if (place == 0)
      place = r;
    else
      Enqueue(W_FREE, vp_Minor, r);
  }
  return place;
}

// Passes the card's error on to the access process. The body always has 4 octets there: a longer
// error is cut and a shorter or missing one is filled with zeros.
void ForwardSimError(const t_MsgHeader* m) {
  u8 b[4] = {};
  if (m != nullptr && m->v_Length > sizeof(t_MsgHeader)) {
    const u16 n = static_cast<u16>(m->v_Length - sizeof(t_MsgHeader));
    std::memcpy(b, reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader), n < sizeof b ? n : sizeof b);
  }
  upv_SendSpv(PROCESS_SPD, PROCESS_ACC, SPV_SIM_ERROR_IND, b, sizeof b);
}

}  // namespace

// Covers both kinds of change in progress: the card writes of this file and the work on the call
// lists. Requests test it before they touch s_P, because there is room for one pending request
// only.
bool spd4_RequestPending() { return s_P.v_Kind != k_None || spd2_Busy(); }

// The output stays untouched when there is no such record in RAM, so the caller should have set it
// beforehand.
void spd1_NameToAppi(u8 vp_List, u8 vp_Record, t_spd_RecordAppi* pp_Out) {
  const t_spd_RecordRAM* r = spd4_Ram(vp_List, vp_Record);
  if (r != nullptr) NameToAppi(r, a_spd_ListConfig[vp_List].v_NameLength, pp_Out);
}

// spd1_32ActivationReq: the order table is read again from the parameter store and confirmed.
t_RtkState spd1_32ActivationReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (spd4_RequestPending()) {
    const u8 e[2] = {SPD_CAUSE_SELECT, SPD_ERR_PENDING};
    spd5_SendAppi(From(m), APPI_DIR_ACTIVATION_ERR, e, sizeof e);
    return nullptr;
  }
  return spd2_Activation(From(m));
}

t_RtkState spd1_8ReadReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const auto q = BodyAs<t_spd_AppiReadReq>(m);
  return Read(m, q, q.v_RecordId);
}

// Read next and previous: one step from the request's identifier; a step outside 0-65535 is
// refused with a read error.
t_RtkState spd1_9ReadNextReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const auto q = BodyAs<t_spd_AppiReadReq>(m);
  // Adding one to 0xFFFF would wrap to 0 and start the search at a different place.
  if (q.v_RecordId == 0xFFFF) {
    spd0_Report(0x61010900u);
    ReadErr(m, q, SPD_CAUSE_SELECT, SPD_ERR_NOT_FOUND);
    return nullptr;
  }
  return Read(m, q, static_cast<u16>(q.v_RecordId + 1));
}

t_RtkState spd1_10ReadPreviousReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const auto q = BodyAs<t_spd_AppiReadReq>(m);
  // Identifier 0 has no predecessor. A search by string can step back in type 21 only.
  if (q.v_RecordId == 0 || (q.a_SearchedString[0] != 0 && q.v_ResearchType != 21)) {
    spd0_Report(0x61010A00u);
    ReadErr(m, q, SPD_CAUSE_SELECT, SPD_ERR_NOT_FOUND);
    return nullptr;
  }
  return Read(m, q, static_cast<u16>(q.v_RecordId - 1));
}

// spd1_11SaveReq.
t_RtkState spd1_11SaveReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  auto q = BodyAs<t_spd_AppiSaveReq>(m);
  // Name and number come from a message and may lack their terminating zero, on which the
  // conversions below depend.
  q.s_Record.a_Name[sizeof q.s_Record.a_Name - 1] = 0;
  q.s_Record.s_PhoneNum.a_PhoneNumber[UPV_PHONE_NUMBER_SIZE - 1] = 0;
  // Answers errors found before the request is pending. It uses the request's own fields and not
  // s_P, which may belong to another request that is still running.
  auto err = [&](u8 vp_Select, u8 vp_Cause) {
    SaveErr(APPI_DIR_SAVE_ERR, vp_Select, vp_Cause, q.v_ListTypeOnAppi, q.v_RecordIdPhysical, From(m));
    return static_cast<t_RtkState>(nullptr);
  };
  if (spd4_RequestPending()) return err(SPD_CAUSE_SELECT, SPD_ERR_PENDING);
  const u8 list = spd4_ListOfAppiBit(q.v_ListTypeOnAppi);
  if (spd4_IsSubList(list)) {
    // A call: at the front of its sub-list in the parameter store, confirmed at once.
    if (const u8 f = FlagCause(SPD_CLIST); f != 0) return err(SPD_CAUSE_SELECT, f);
    if (q.v_RecordIdPhysical > spd2_Count(list)) return err(SPD_CAUSE_SELECT, SPD_ERR_NOT_FOUND);
    if (const u8 cause = spd2_SaveEntry(list, &q.s_Record); cause != 0) return err(SPD_CAUSE_SELECT, cause);
    t_spd_AppiSaveCnf cnf = {};
    // The entry goes to the front of its sub-list, so its identifier is 1 whatever the request
    // named. 0xFFFF stands for no alphabetical identifier.
    cnf.v_ListTypeOnAppi = q.v_ListTypeOnAppi, cnf.v_RecordIdPhysical = 1, cnf.v_RecordIdAlpha = 0xFFFF;
    cnf.v_ListTypeNotCombined = q.v_ListTypeOnAppi;
    spd5_SendAppi(From(m), APPI_DIR_SAVE_CNF, &cnf, sizeof cnf);
    spd2_TellChanges(list);
    return nullptr;
  }
  if (list == SPD_NO_LIST || list == SPD_INFNB) return err(SPD_CAUSE_SELECT, SPD_ERR_LIST_TYPE);
  if (const u8 f = FlagCause(list); f != 0) return err(SPD_CAUSE_SELECT, f);
  t_spd_ListConfig& c = a_spd_ListConfig[list];
  if (q.v_RecordIdPhysical > c.v_VisibleSize) return err(SPD_CAUSE_SELECT, SPD_ERR_NOT_FOUND);
  const bool no_name =
      q.s_Record.v_Alphabet == 2 ? static_cast<u8>(q.s_Record.a_Name[1]) == 0 : q.s_Record.a_Name[0] == 0;
  if (no_name && q.s_Record.s_PhoneNum.a_PhoneNumber[0] == 0) return err(SPD_CAUSE_SELECT, SPD_ERR_NOT_VALID);
  // Identifier 0 asks for a new record and takes the first free one; any other value overwrites
  // that record.
  const u8 rec = q.v_RecordIdPhysical != 0 ? q.v_RecordIdPhysical : FirstFree(list);
  if (rec == 0) return err(SPD_CAUSE_SELECT, SPD_ERR_LIST_FULL);
  // UPV_FOR_WRITING is added to the file index to test the right to update, which can differ from
  // the right to read.
  const u8 access = spd4_AccessResult(static_cast<u16>(spd4_FileIndex(list) | UPV_FOR_WRITING));
  if (!spd4_Allowed(access)) return err(SPD_CAUSE_SELECT, access);

  // This also sets v_Kind to k_None, where it stays until all the checks below have passed.
  s_P = {};
  s_P.v_List = list, s_P.v_Record = rec, s_P.v_Bits = q.v_ListTypeOnAppi, s_P.v_From = From(m);
  s_P.v_WasUsed = spd4_RamUsed(list, rec);
  v_QueueLen = v_QueueAt = 0;
  const t_spd_RecordRAM* old = spd4_Ram(list, rec);
  // The main record: name in the card's form, number, capability and extension identifiers.
  const u8 L = c.v_SIMNameLength;
  std::memset(s_P.a_Main, 0xFF, sizeof s_P.a_Main);
  if (q.s_Record.v_Alphabet == 2) {
    const u8* appi = reinterpret_cast<const u8*>(q.s_Record.a_Name);
    if (L != 0) {
      s_P.a_Main[0] = appi[0];
      if (L > 1)
        upv5_4AppiToUcs2WithoutTypeByte(s_P.a_Main + 1, appi, static_cast<u16>(L - 1), sizeof q.s_Record.a_Name);
    }
  } else {
    upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>(q.s_Record.a_Name), s_P.a_Main, L);
  }
  u8 bcd[32];
  std::memset(bcd, 0xFF, sizeof bcd);
  const u8 written = upv3_21PhoneNumToBcd(&q.s_Record.s_PhoneNum, bcd, sizeof bcd);
  t_spd_RecordRAM& nr = s_P.s_New;
  std::memset(&nr, 0xFF, sizeof nr);
  // RAM keeps at most 20 octets of the name, while the card gets the full length of its name
  // field.
  std::memcpy(nr.a_Name, s_P.a_Main, L < 20 ? L : 20);
  if (written != 0) std::memcpy(nr.a_PhoneNum, bcd, 12);
  const u8 ext = spd4_72ExtListAssociated(list), ccp = spd4_75CcpListAssociated(list);
  // An extension identifier is believed only if the length octet is 11, a full number field; with
  // a shorter number the octet has no meaning.
  const u8 old_ext = s_P.v_WasUsed && old->a_PhoneNum[0] == 11 ? old->v_EXTId : 0xFF;
  const u8 old_ccp = s_P.v_WasUsed ? old->v_CCPId : 0xFF;
  const bool old_ext_is_2 =
      old_ext != 0xFF && spd4_Record(ext, old_ext) != nullptr && spd4_Record(ext, old_ext)[0] == 2;
  // bcd[0] counts the type octet and the digit octets. The main record has room for 1 + 10, so 20
  // digits give 11 and fit, while 24 digits give 13 and need an extension.
  const bool needs_ext = written != 0 && bcd[0] >= 12;
  const bool needs_ccp = q.s_Record.s_Bearer.v_Length >= 1 && q.s_Record.s_Bearer.v_Length <= UPV_BC_SIZE;
  if (needs_ext) {
    if (ext == SPD_NO_LIST) return err(SPD_CAUSE_SELECT, SPD_ERR_NO_EXT);
    const u8 ea = spd4_AccessResult(static_cast<u16>(spd4_FileIndex(ext) | UPV_FOR_WRITING));
    if (!spd4_Allowed(ea) || FlagCause(ext) != 0) return err(SPD_CAUSE_SELECT, spd4_Allowed(ea) ? FlagCause(ext) : ea);
    // Only an old extension of type 2 is offered for reuse; 0 tells FindPlace that there is none.
    const u8 place = FindPlace(ext, old_ext_is_2 ? old_ext : 0, 0);
    if (place == 0) {
      v_QueueLen = 0;
      return err(SPD_CAUSE_SELECT, SPD_ERR_NO_EXT);
    }
    // Length 11 in the main record, the rest in a type-2 extension record (GSM 11.11 10.5.10).
    nr.a_PhoneNum[0] = 11;
    std::memset(s_P.a_Ext, 0xFF, sizeof s_P.a_Ext);
    s_P.a_Ext[0] = 2;
    // The octets beyond the 11 that stay in the main record. They start at bcd + 12, after the
    // length, the type and ten digit octets. For 24 digits, 13 - 11 leaves 2 octets; 10 is the
    // most that one extension record holds.
    s_P.a_Ext[1] = static_cast<u8>(bcd[0] - 11);
    std::memcpy(s_P.a_Ext + 2, bcd + 12, s_P.a_Ext[1] > 10 ? 10 : s_P.a_Ext[1]);
    nr.v_EXTId = place;
    Enqueue(W_EXT, ext, place);
  } else if (old_ext_is_2) {
    Enqueue(W_FREE, ext, old_ext);
  }
  if (needs_ccp) {
    if (ccp == SPD_NO_LIST) return err(SPD_CAUSE_SELECT, SPD_ERR_NO_CCP);
    const u8 ca = spd4_AccessResult(static_cast<u16>(spd4_FileIndex(ccp) | UPV_FOR_WRITING));
    if (!spd4_Allowed(ca) || FlagCause(ccp) != 0) {
      // The extension may already be queued at this point. It must not stay there, as the request
      // ends without any write.
      v_QueueLen = 0;
      return err(SPD_CAUSE_SELECT, spd4_Allowed(ca) ? FlagCause(ccp) : ca);
    }
    // The old capability record is offered for reuse; 0 tells FindPlace that there is none.
    const u8 place = FindPlace(ccp, old_ccp != 0xFF ? old_ccp : 0, 0);
    if (place == 0) {
      v_QueueLen = 0;
      return err(SPD_CAUSE_SELECT, SPD_ERR_NO_CCP);
    }
    std::memset(s_P.a_Ccp, 0xFF, sizeof s_P.a_Ccp);
    s_P.a_Ccp[0] = q.s_Record.s_Bearer.v_Length;
    std::memcpy(s_P.a_Ccp + 1, q.s_Record.s_Bearer.a_Contents, q.s_Record.s_Bearer.v_Length);
    nr.v_CCPId = place;
    Enqueue(W_CCP, ccp, place);
  } else if (old_ccp != 0xFF && old_ccp != 0 && spd4_Record(ccp, old_ccp) != nullptr) {
    Enqueue(W_FREE, ccp, old_ccp);
  }
  // Behind the name of L octets come the number, the capability identifier and the extension
  // identifier. With L = 10 the number is at 10 to 21, the identifiers are at 22 and 23, and the
  // length is 24. This has to wait until both places have been chosen.
  std::memcpy(s_P.a_Main + L, nr.a_PhoneNum, 12);
  s_P.a_Main[L + 12] = nr.v_CCPId;
  s_P.a_Main[L + 13] = nr.v_EXTId;
  s_P.v_MainLen = static_cast<u8>(L + 14);
  if (list == SPD_BDN) {
    // The record's comparison method goes with it.
    const u8* cm = spd4_ComparisonMethod(rec);
    s_P.a_Main[L + 14] = cm != nullptr ? *cm : 0xFF;
    s_P.v_MainLen = static_cast<u8>(L + 15);
  }
  // The sort keys are derived from the finished name and number, so this comes after the last
  // change to them. The sort table is updated from them when the record reaches RAM.
  spd4_ComputeKeys(&nr, c.v_NameLength);
  // Queued last so that the main record reaches the card only after the minor records it points
  // to; its confirmation is also what completes the request.
  Enqueue(W_MAIN, list, rec);
  // From here on the request is pending and must end through FailPending or the confirmation of
  // the main record.
  s_P.v_Kind = k_Save;
  return NextWrite();
}

// spd1_6DeleteReq.
t_RtkState spd1_6DeleteReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const auto q = BodyAs<t_spd_AppiDeleteReq>(m);
  auto err = [&](u8 vp_Select, u8 vp_Cause) {
    SaveErr(APPI_DIR_DELETE_ERR, vp_Select, vp_Cause, q.v_ListTypeOnAppi, q.v_RecordIdPhysical, From(m));
    return static_cast<t_RtkState>(nullptr);
  };
  if (spd4_RequestPending()) return err(SPD_CAUSE_SELECT, SPD_ERR_PENDING);
  const u8 list = spd4_ListOfAppiBit(q.v_ListTypeOnAppi);
  if (spd4_IsSubList(list)) {
    // A call leaves the order table; identifier 0 empties the sub-list.
    if (const u8 f = FlagCause(SPD_CLIST); f != 0) return err(SPD_CAUSE_SELECT, f);
    u8 rank = 0;
    if (const u8 cause = spd2_DeleteEntry(list, q.v_RecordIdPhysical, &rank); cause != 0)
      return err(SPD_CAUSE_SELECT, cause);
    t_spd_AppiSaveCnf cnf = {};
    cnf.v_ListTypeOnAppi = q.v_ListTypeOnAppi, cnf.v_RecordIdPhysical = rank, cnf.v_RecordIdAlpha = 0xFFFF;
    // The delete confirmation is the beginning of the save confirmation, so the same structure is
    // used and 6 octets of it are sent.
    spd5_SendAppi(From(m), APPI_DIR_DELETE_CNF, &cnf, 6);
    spd2_TellChanges(list);
    return nullptr;
  }
  if (list == SPD_NO_LIST || list == SPD_INFNB) return err(SPD_CAUSE_SELECT, SPD_ERR_LIST_TYPE);
  if (const u8 f = FlagCause(list); f != 0) return err(SPD_CAUSE_SELECT, f);
  // Unlike in the call lists, identifier 0 does not empty the list here; it is refused.
  if (q.v_RecordIdPhysical == 0 || q.v_RecordIdPhysical > a_spd_ListConfig[list].v_VisibleSize)
    return err(SPD_CAUSE_SELECT, SPD_ERR_NOT_VALID);
  const u8 access = spd4_AccessResult(static_cast<u16>(spd4_FileIndex(list) | UPV_FOR_WRITING));
  if (!spd4_Allowed(access)) return err(SPD_CAUSE_SELECT, access);
  s_P = {};
  s_P.v_List = list, s_P.v_Record = q.v_RecordIdPhysical, s_P.v_Bits = q.v_ListTypeOnAppi, s_P.v_From = From(m);
  s_P.v_WasUsed = spd4_RamUsed(list, s_P.v_Record);
  v_QueueLen = v_QueueAt = 0;
  const t_spd_RecordRAM* old = spd4_Ram(list, s_P.v_Record);
  if (s_P.v_WasUsed) {
    const u8 ext = spd4_72ExtListAssociated(list), ccp = spd4_75CcpListAssociated(list);
    // The same rule as in a save: the link counts with a full number field, and only an extension
    // of type 2 is blanked.
    if (old->a_PhoneNum[0] == 11 && ext != SPD_NO_LIST && FlagCause(ext) == 0) {
      const u8* e = spd4_Record(ext, old->v_EXTId);
      if (e != nullptr && e[0] == 2) Enqueue(W_FREE, ext, old->v_EXTId);
    }
    if (ccp != SPD_NO_LIST && spd4_Record(ccp, old->v_CCPId) != nullptr && FlagCause(ccp) == 0)
      Enqueue(W_FREE, ccp, old->v_CCPId);
  }
  std::memset(s_P.a_Main, 0xFF, sizeof s_P.a_Main);
  s_P.v_MainLen = SimRecordLength(list);
  Enqueue(W_MAIN, list, s_P.v_Record);
  s_P.v_Kind = k_Delete;
  return NextWrite();
}

// spd3_8SimRecordUpdateCnf: a minor record takes its new contents in RAM; the main record
// completes the request.
t_RtkState spd3_8SimRecordUpdateCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (s_P.v_Kind == k_None || v_QueueAt >= v_QueueLen) {
    spd0_Report(0x61020102u);
    return spd4_RestingState();
  }
  const u8* b = upv_Body(m);
  const t_spd_Write w = a_Queue[v_QueueAt];
  // The answer must name the file and the record of the write in progress. Another one is reported
  // and ignored; the queue does not move and the right answer is still awaited.
  if (upv_BodyLen(m) < 2 || b[0] != spd4_FileIndex(w.v_List) || b[1] != w.v_Record) {
    spd0_Report(0x61020102u);
    return nullptr;
  }
  // Must come before NextWrite, which would otherwise send the same record again.
  ++v_QueueAt;
  u8* ram = spd4_Record(w.v_List, w.v_Record);
  // RAM changes only now, after the card has accepted the write, so that the two agree even if a
  // later write is refused.
  if (w.v_Kind == W_FREE && ram != nullptr) std::memset(ram, 0xFF, spd4_RecordSize(w.v_List));
  if (w.v_Kind == W_EXT && ram != nullptr) std::memcpy(ram, s_P.a_Ext, SPD_REC_EXT);
  if (w.v_Kind == W_CCP && ram != nullptr) std::memcpy(ram, s_P.a_Ccp, SPD_REC_CCP);
  if (w.v_Kind != W_MAIN) return NextWrite();

  const u8 list = s_P.v_List, rec = s_P.v_Record;
  t_spd_AppiSaveCnf cnf = {};
  cnf.v_ListTypeOnAppi = s_P.v_Bits, cnf.v_RecordIdPhysical = rec;
  if (s_P.v_Kind == k_Delete) {
    // The alphabetical identifier comes from the sort table, so for a delete it has to be fetched
    // before the record is taken out.
    cnf.v_RecordIdAlpha = spd4_26GetAlphaIdentifier(s_P.v_Bits, list, rec);
    // The sort table counts records from 0 and the card from 1, hence rec - 1 here and in the
    // calls below.
    spd4_RemoveRecord(list, static_cast<u8>(rec - 1));
    std::memset(ram, 0xFF, spd4_RecordSize(list));
    spd4_Recount(list);
    spd5_SendAppi(s_P.v_From, APPI_DIR_DELETE_CNF, &cnf, 6);
  } else {
    std::memcpy(ram, &s_P.s_New, SPD_REC_RAM);
    // A record that was in use already has a place in the sort table and is moved; a new one is
    // inserted. Adding it in both cases would enter it twice.
    if (s_P.v_WasUsed)
      spd4_UpdateSortRecord(list, static_cast<u8>(rec - 1));
    else
      spd4_AddSortRecord(list, static_cast<u8>(rec - 1));
    spd4_Recount(list);
    // For a save the identifier is asked for after sorting, as the new name decides the position.
    cnf.v_RecordIdAlpha = spd4_26GetAlphaIdentifier(s_P.v_Bits, list, rec);
    cnf.v_ListTypeNotCombined = spd4_AppiBit(list);
    spd5_SendAppi(s_P.v_From, APPI_DIR_SAVE_CNF, &cnf, sizeof cnf);
  }
  // Released before the list status goes out, so the request no longer counts as pending when
  // others learn of the change.
  s_P.v_Kind = k_None;
  v_QueueLen = v_QueueAt = 0;
  spd5_08SendListStatus(PROCESS_MMI, APPI_DIR_LIST_STATUS_IND, list);
  spd2_UnlinkRecord(list, static_cast<u8>(rec - 1));
  return spd4_RestingState();
}

// spd3_9RecordUpdSimErrorInd: any refused write ends the request; what was not written stays
// as it was in RAM too.
t_RtkState spd3_9RecordUpdSimErrorInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  ForwardSimError(m);
  // The error has been passed on above even without a pending request, but then there is nobody
  // here to answer.
  if (s_P.v_Kind == k_None) return spd4_RestingState();
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
  // The cause can be decoded only if the message is long enough to hold the error structure;
  // otherwise 0 is reported.
  const u8 cause = m->v_Length >= sizeof(t_sap_MobiErr) ? upv0_90DecodeSimErrorCause(e) : 0;
  return FailPending(SPD_CAUSE_SELECT_SIM, cause);
}

// ---- Restrictions -------------------------------------------------------------------------------

// spd1_14CheckRestrictionReq: {type, command, 2 spare, 168 octets of data: the number (or the
// string) at 0, a short message's service centre at 44}.
t_RtkState spd1_14CheckRestrictionReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  constexpr u16 k_Data = 168;
  u8 req[4 + k_Data] = {};
  const u16 n = upv_BodyLen(m);
  std::memcpy(req, upv_Body(m), n < sizeof req ? n : sizeof req);
  const u8 type = req[0];
  const u8* data = req + 4;
  const t_OperationType op = m->v_OperationType;
  auto answer_err = [&](u8 vp_Cause) {
    u8 b[3 + k_Data + 2] = {};
    b[0] = SPD_CAUSE_SELECT, b[1] = vp_Cause, b[2] = type;
    std::memcpy(b + 3, data, k_Data);
    b[3 + k_Data + 1] = 4;  // an empty alpha identifier, alphabet 4
    // The low three bits of the operation type tell request, confirmation and error apart, so the
    // answer is formed from the request's own type: 1 confirms and 2 refuses.
    spd5_SendAppi(From(m), static_cast<t_OperationType>((op & ~7u) | 2), b, sizeof b);
    return static_cast<t_RtkState>(nullptr);
  };
  if (type > 3) {
    spd0_Report(0x61010E00u);
    return answer_err(SPD_ERR_NOT_VALID);
  }
  char number[45] = {};
  // Stops at 44 because a service centre may follow there; the 45th octet stays zero and ends the
  // string.
  std::memcpy(number, data, 44);
  const bool nothing = number[0] == 0 || (type == 2 && data[0] == 1);
  u8 shortest = 0;
  // Without the restriction, or without anything to compare, the request is confirmed with length
  // 0.
  if (upv1_11FdnRestrictedMode() && !nothing) {
    if (a_spd_ListConfig[SPD_FDN].v_InitFlag != SPD_FLAG_PRESENT) return answer_err(SPD_ERR_NO_FDN);
    const char* dialled = number[0] == '+' ? number + 1 : number;
    t_upv_PhoneNumber d = {};
    // The plus sign is not a digit. It becomes the international type of number, and the digits
    // are compared without it.
    d.v_TonNpi = number[0] == '+' ? UPV_TON_INTERNATIONAL : UPV_TON_NATIONAL_UNKNOWN;
    for (u8 i = 0; i + 1u < sizeof d.a_PhoneNumber && dialled[i] != 0; ++i) d.a_PhoneNumber[i] = dialled[i];
    u8 best = 0xFF;
    for (u8 r = 1; r <= a_spd_ListConfig[SPD_FDN].v_VisibleSize; ++r) {
      if (!spd4_RamUsed(SPD_FDN, r)) continue;
      t_upv_SsString s = {};
      const u8 len = spd4_NumberText(SPD_FDN, r, s.a_SsString, sizeof s.a_SsString);
      if (len == 0) continue;
      s.v_TonNpi = spd4_Ram(SPD_FDN, r)->a_PhoneNum[1];
      // The installed comparison function is used if there is one; 255 is passed as its last
      // argument. Otherwise the dialled digits must begin with the stored ones.
      const bool match = p_upv_CmpGsmString != nullptr ? p_upv_CmpGsmString(&s, &d, 255) != 0
                                                       : std::strncmp(dialled, s.a_SsString, len) == 0;
      // The shortest match is kept. If 0612 and 061234 both match a dialled number, the answer is
      // 4.
      if (match && len < best) best = len;
    }
    if (best == 0xFF) return answer_err(SPD_ERR_FDN_REFUSED);
    shortest = best;
  }
  u8 b[4 + k_Data];
  std::memcpy(b, req, sizeof b);
  b[1] = shortest;
  spd5_SendAppi(From(m), static_cast<t_OperationType>((op & ~7u) | 1), b, sizeof b);
  return nullptr;
}

t_RtkState spd1_13RestrictionReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 mode = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 0xFF;
  // 0 says the restriction is on, 1 that it is off; 2 remains for a mode that is not known.
  u8 status = 2;
  if (mode == 0)
    status = upv1_11FdnRestrictedMode() ? 0 : 1;
  else if (mode == 1)
    status = upv1_12BdnRestrictedMode() ? 0 : 1;
  else
    spd0_Report(0x61010D00u);
  const u8 b[3] = {mode, status, 0xFF};
  spd5_SendAppi(From(m), APPI_DIR_RESTRICTION_CNF, b, sizeof b);
  return nullptr;
}

namespace {
// The mode change waits for the card, so the request is kept to be repeated in the answer, with
// its sender and the file whose answer is expected.
struct t_spd_ModeChange {
  t_spd_AppiChangeModeReq s_Req;
  u8 v_From;
  u8 v_File;
  t_RtkState v_Back;
};
t_spd_ModeChange s_Mode = {};

// A confirmation has no cause and is 3 octets long; an error puts the selector and the cause in
// front of the same three.
void ModeAnswer(t_OperationType vp_Op, u8 vp_Select, u8 vp_Cause, const t_spd_AppiChangeModeReq& r, u8 vp_To) {
  if (vp_Op == APPI_DIR_CHANGE_MODE_CNF) {
    const u8 b[3] = {r.v_Mode, r.v_Status, r.v_RestrictionLength};
    spd5_SendAppi(vp_To, vp_Op, b, sizeof b);
    return;
  }
  const u8 b[5] = {vp_Select, vp_Cause, r.v_Mode, r.v_Status, r.v_RestrictionLength};
  spd5_SendAppi(vp_To, vp_Op, b, sizeof b);
}
}  // namespace

// spd1_12ChangeModeReq: fixed dialling by invalidating (on) or rehabilitating (off) EF ADN,
// barred dialling by rehabilitating (on) or invalidating (off) EF BDN (GSM 11.11 11.5.2).
t_RtkState spd1_12ChangeModeReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const auto r = BodyAs<t_spd_AppiChangeModeReq>(m);
  auto active = [](u8 vp_Index) { return (upv1_8ActivationStatus(vp_Index) & 0x0F) == 2; };
  // Fixed dialling needs both ADN and FDN active on the card, as it blocks the one and checks
  // against the other. Barred dialling needs only BDN.
  if (r.v_Mode > 1 || r.v_Status > 1 || (r.v_Mode == 0 && !(active(UPV_EF_ADN) && active(UPV_EF_FDN))) ||
      (r.v_Mode == 1 && !active(UPV_EF_BDN))) {
    ModeAnswer(APPI_DIR_CHANGE_MODE_ERR, SPD_CAUSE_SELECT, SPD_ERR_NOT_VALID, r, From(m));
    return nullptr;
  }
  const bool on_now = r.v_Mode == 0 ? upv1_11FdnRestrictedMode() : upv1_12BdnRestrictedMode();
  // Status 0 asks for on. If the mode is already as requested, it is confirmed without a command
  // to the card.
  if (on_now == (r.v_Status == 0)) {
    ModeAnswer(APPI_DIR_CHANGE_MODE_CNF, 0, 0, r, From(m));
    return nullptr;
  }
  // A mode change can make a list be read again, so it has to wait until the first reading is
  // over.
  if (spd4_InitRunning()) {
    ModeAnswer(APPI_DIR_CHANGE_MODE_ERR, SPD_CAUSE_SELECT, SPD_ERR_INITIALISING, r, From(m));
    return nullptr;
  }
  s_Mode = {r, From(m), r.v_Mode == 0 ? UPV_EF_ADN : UPV_EF_BDN, a_spd_Ready};
  // The two files work in opposite directions. Mode 0 with status 0 invalidates ADN and mode 1
  // with status 1 invalidates BDN; the two mixed pairs rehabilitate their file.
  const bool invalidate = (r.v_Mode == 0) == (r.v_Status == 0);
  upv1_5SendBasicCommand(PROCESS_SPD, PROCESS_SAP,
                         invalidate ? MOBI_SAP_FILE_INVALIDATE_REQ : MOBI_SAP_FILE_REHABILITATE_REQ, s_Mode.v_File);
  return a_spd_Mode;
}

t_RtkState spd3_ModeCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) >= 1 && upv_Body(m)[0] != s_Mode.v_File) return nullptr;  // another file's answer
  spd5_13SendMsgAppiServices(PROCESS_MMI, APPI_DIR_SERVICES_IND);
  ModeAnswer(APPI_DIR_CHANGE_MODE_CNF, 0, 0, s_Mode.s_Req, s_Mode.v_From);
  // Without its low three bits, the confirmation has the type of the request it answers, which
  // tells the two commands apart.
  const bool rehab = (m->v_OperationType & ~7u) == MOBI_SAP_FILE_REHABILITATE_REQ;
  const u8 list = s_Mode.v_File == UPV_EF_ADN ? SPD_ADN : SPD_BDN;
  // A file that was invalidated may never have been read into RAM. Once rehabilitated it is read
  // now, or marked unavailable if access is still refused.
  if (rehab && a_spd_ListConfig[list].v_InitFlag != SPD_FLAG_PRESENT) {
    if (!spd4_Allowed(spd4_AccessResult(s_Mode.v_File))) {
      a_spd_ListConfig[list].v_InitFlag = SPD_FLAG_UNAVAILABLE;
      spd5_08SendListStatus(PROCESS_MMI, APPI_DIR_LIST_STATUS_IND, list);
      return a_spd_Ready;
    }
    return spd4_ReadListAgain(list);
  }
  return a_spd_Ready;
}

// The card refused the command, so the mode is as before. The sender gets the card's cause, and no
// list is touched.
t_RtkState spd3_ModeErr(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) >= 1 && upv_Body(m)[0] != s_Mode.v_File) return nullptr;
  ForwardSimError(m);
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
  const u8 cause = m->v_Length >= sizeof(t_sap_MobiErr) ? upv0_90DecodeSimErrorCause(e) : 0;
  ModeAnswer(APPI_DIR_CHANGE_MODE_ERR, SPD_CAUSE_SELECT_SIM, cause, s_Mode.s_Req, s_Mode.v_From);
  return a_spd_Ready;
}

// spd1_5RestrModeChgInd: the access process saw the mode change (a toolkit refresh, PIN2).
t_RtkState spd1_5RestrModeChgInd(t_RtkObject*) {
  const u8 b[3] = {0, static_cast<u8>(upv1_11FdnRestrictedMode() ? 0 : 1), 0xFF};
  spd5_SendAppi(PROCESS_MMI, APPI_DIR_CHANGE_MODE_IND, b, sizeof b);
  // With fixed dialling off, ADN can be used again. If it is not in RAM yet it is read now,
  // provided the access conditions allow it.
  if (!upv1_11FdnRestrictedMode() && a_spd_ListConfig[SPD_ADN].v_InitFlag != SPD_FLAG_PRESENT) {
    if (spd4_Allowed(spd4_AccessResult(UPV_EF_ADN))) return spd4_ReadListAgain(SPD_ADN);
    a_spd_ListConfig[SPD_ADN].v_InitFlag = SPD_FLAG_UNAVAILABLE;
  }
  spd5_13SendMsgAppiServices(PROCESS_MMI, APPI_DIR_SERVICES_IND);
  return a_spd_Ready;
}

// ---- Comparison methods of the BDN records ------------------------------------------------------

namespace {
// The update of a comparison method passes through two card operations, a read and a write.
// v_Writing tells which of them the next confirmation belongs to.
struct t_spd_Compar {
  u8 v_From;
  u8 v_Record;
  u8 v_Method;
  bool v_Writing;
};
t_spd_Compar s_Compar = {};

// 0 when the request may be served, else the cause.
u8 ComparCheck(u8 vp_Record, bool vp_Update) {
  if (spd4_ComparisonMethod(vp_Record) == nullptr) return SPD_ERR_NOT_FOUND;
  const u8 access = spd4_AccessResult(static_cast<u16>(UPV_EF_BDN | (vp_Update ? UPV_FOR_WRITING : 0)));
  if (!spd4_Allowed(access)) return access;
  return FlagCause(SPD_BDN);
}

void ComparAnswer(t_OperationType vp_Op, u8 vp_To, u8 vp_Select, u8 vp_Cause, u8 vp_Record, u8 vp_Method) {
  // Low three bits equal to 1 mean a confirmation, which carries the method; an error carries the
  // cause instead.
  if ((vp_Op & 7) == 1) {
    const u8 b[2] = {vp_Record, vp_Method};
    spd5_SendAppi(vp_To, vp_Op, b, sizeof b);
    return;
  }
  const u8 b[3] = {vp_Select, vp_Cause, vp_Record};
  spd5_SendAppi(vp_To, vp_Op, b, sizeof b);
}
}  // namespace

t_RtkState spd1_30CompMethodReadReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // An empty body counts as record 0 and is left to ComparCheck.
  const u8 rec = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 0;
  if (const u8 cause = ComparCheck(rec, false); cause != 0) {
    ComparAnswer(APPI_DIR_COMPAR_METHOD_READ_ERR, From(m), SPD_CAUSE_SELECT, cause, rec, 0);
    return nullptr;
  }
  ComparAnswer(APPI_DIR_COMPAR_METHOD_READ_CNF, From(m), 0, 0, rec, *spd4_ComparisonMethod(rec));
  return nullptr;
}

// The new method goes into the BDN record on the card (read, changed, written) before it is
// confirmed, so that it survives a power cycle.
t_RtkState spd1_31CompMethodUpdReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 rec = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 0;
  const u8 method = upv_BodyLen(m) >= 2 ? upv_Body(m)[1] : 0xFF;
  u8 cause = s_P.v_Kind != k_None ? SPD_ERR_PENDING : ComparCheck(rec, true);
  // Only the method is known here, but the card replaces whole records, so the rest of the record
  // has to be read first. The read is sent only if no cause has been found.
  if (cause == 0 && !upv1_17SimAllowedRecordReadReq(PROCESS_SPD, UPV_EF_BDN, rec)) cause = SPD_ERR_SIM_READ;
  if (cause != 0) {
    ComparAnswer(APPI_DIR_COMPAR_METHOD_UPD_ERR, From(m), SPD_CAUSE_SELECT, cause, rec, 0);
    return nullptr;
  }
  s_Compar = {From(m), rec, method, false};
  return a_spd_Compar;
}

// The record read: its last octet becomes the new method and the record is written back; the
// write's confirmation confirms the request.
t_RtkState spd3_CompReadCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = upv_BodyLen(m);
  const u8* b = upv_Body(m);
  if (!s_Compar.v_Writing) {
    const u8 len = SimRecordLength(SPD_BDN);
    // The answer has three octets before the data, the first two being file and record. A shorter
    // one, or one for another record, ends the request, since writing it back would damage the
    // record.
    if (n < 3u + len || b[0] != UPV_EF_BDN || b[1] != s_Compar.v_Record) {
      ComparAnswer(APPI_DIR_COMPAR_METHOD_UPD_ERR, s_Compar.v_From, SPD_CAUSE_SELECT, SPD_ERR_SIM_READ,
                   s_Compar.v_Record, 0);
      return spd4_RestingState();
    }
    u8 data[255];
    std::memcpy(data, b + 3, len);
    data[len - 1] = s_Compar.v_Method;
    // Set before the write is sent, so that the next confirmation is taken as the write's.
    s_Compar.v_Writing = true;
    if (upv1_18SimAllowedRecordUpdReq(PROCESS_SPD, UPV_EF_BDN, s_Compar.v_Record, len, data, len)) return nullptr;
    ComparAnswer(APPI_DIR_COMPAR_METHOD_UPD_ERR, s_Compar.v_From, SPD_CAUSE_SELECT,
                 spd4_AccessResult(UPV_EF_BDN | UPV_FOR_WRITING), s_Compar.v_Record, 0);
    return spd4_RestingState();
  }
  // The method in RAM follows after the card has stored it; a failed update leaves the old one in
  // force.
  if (u8* cm = spd4_ComparisonMethod(s_Compar.v_Record); cm != nullptr) *cm = s_Compar.v_Method;
  ComparAnswer(APPI_DIR_COMPAR_METHOD_UPD_CNF, s_Compar.v_From, 0, 0, s_Compar.v_Record, s_Compar.v_Method);
  return spd4_RestingState();
}

// Serves a refused read and a refused write alike. RAM has not been changed in either case, so
// answering the sender is enough.
t_RtkState spd3_CompReadErr(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  ForwardSimError(m);
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
  const u8 cause = m->v_Length >= sizeof(t_sap_MobiErr) ? upv0_90DecodeSimErrorCause(e) : 0;
  ComparAnswer(APPI_DIR_COMPAR_METHOD_UPD_ERR, s_Compar.v_From, SPD_CAUSE_SELECT_SIM, cause, s_Compar.v_Record, 0);
  return spd4_RestingState();
}
