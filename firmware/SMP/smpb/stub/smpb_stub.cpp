// Stand-in for the phonebook store until the module is built: a RAM table of 300 records (not
// kept over a restart) that answers the request family once per request, the index functions
// the callers rely on, and the volume manager's switch-off request (it keeps no file open).
#include <cstring>

#include "plh.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spvdiri.h"

namespace {

struct t_smb_Slot {
  bool v_Used;
  t_smb_RecordSmartMapi s_Record;
};
t_smb_Slot a_Table[SMPB_FIXED_TOTAL_INDEX];
u16 a_Index[SMPB_FIXED_TOTAL_INDEX];  // physical identifiers in index order
u16 v_NbIndex = 0;
u16 v_NextLuid = 1;

constexpr u16 k_AppiHeader = 12;

const t_MsgHeader* Msg(const t_RtkObject* o) {
  return o != nullptr && o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message : nullptr;
}
// A request's body, as many octets as the type holds (the rest zero).
template <class T>
T Body(const t_MsgHeader* m) {
  T t;
  std::memset(&t, 0, sizeof t);
  if (m->v_Length > k_AppiHeader) {
    const u16 n = static_cast<u16>(m->v_Length - k_AppiHeader);
    std::memcpy(&t, reinterpret_cast<const u8*>(m) + k_AppiHeader, n < sizeof t ? n : sizeof t);
  }
  return t;
}
void Answer(const t_MsgHeader* m, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  auto* a = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_AppiHeader + vp_Len)));
  if (a == nullptr) return;
  std::memset(a, 0, k_AppiHeader);
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(a) + k_AppiHeader, pp_Body, vp_Len);
  a->v_Length = static_cast<u16>(k_AppiHeader + vp_Len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SMPB), m->s_Transmitter, vp_Op, a);
}
void Err(const t_MsgHeader* m, t_OperationType vp_Op, u8 vp_Cause, u16 vp_Record) {
  const u8 b[4] = {vp_Cause, 0, static_cast<u8>(vp_Record), static_cast<u8>(vp_Record >> 8)};
  Answer(m, vp_Op, b, sizeof b);
}
bool Valid(u16 vp_Id) { return vp_Id >= 1 && vp_Id <= SMPB_FIXED_TOTAL_INDEX; }

bool Ucs2Name(const t_smb_RecordSmartMapi& r) {
  for (u8 i = 0; i < r.a_Name[0] && i < SMPB_NAME_CHARS; ++i)
    if (r.a_Name[1 + 2 * i] != 0 || r.a_Name[2 + 2 * i] >= 0x80) return true;
  return false;
}

// ---- The phonebook application's forms: positions in the name order ---------------------------
u16 BodyLen(const t_MsgHeader* m) {
  return m->v_Length > k_AppiHeader ? static_cast<u16>(m->v_Length - k_AppiHeader) : 0;
}

// The records in use, physical identifiers in name order (equal keys by identifier).
u16 NameOrder(u16 (&pp_Order)[SMPB_FIXED_TOTAL_INDEX]) {
  u16 n = 0;
  u8 keys[SMPB_FIXED_TOTAL_INDEX][SMPB_SORT_KEY_SIZE];
  for (u16 i = 0; i < SMPB_FIXED_TOTAL_INDEX; ++i) {
    if (!a_Table[i].v_Used) continue;
    smb2_24ComputeChecksum(a_Table[i].s_Record.a_Name, keys[i]);
    u16 k = n;
    while (k > 0 && std::memcmp(keys[pp_Order[k - 1] - 1], keys[i], SMPB_SORT_KEY_SIZE) > 0) {
      pp_Order[k] = pp_Order[k - 1];
      --k;
    }
    pp_Order[k] = static_cast<u16>(i + 1);
    ++n;
  }
  return n;
}
u16 PositionOf(u16 vp_Physical) {
  u16 order[SMPB_FIXED_TOTAL_INDEX];
  const u16 n = NameOrder(order);
  for (u16 i = 0; i < n; ++i)
    if (order[i] == vp_Physical) return static_cast<u16>(i + 1);
  return SMPB_NO_RECORD;
}
u16 PhysicalAt(u16 vp_Position) {
  u16 order[SMPB_FIXED_TOTAL_INDEX];
  const u16 n = NameOrder(order);
  return vp_Position >= 1 && vp_Position <= n ? order[vp_Position - 1] : SMPB_NO_RECORD;
}
// The search name of a request (0x80, count, characters) as a sort key; false when it is none.
bool SearchKey(const t_smb_MapiReadReq& q, u8 (&pp_Key)[SMPB_SORT_KEY_SIZE]) {
  if (q.v_Alphabet != SMPB_ALPHABET_UCS2 || q.a_SearchedString[0] != SMPB_UCS2_CODING || q.a_SearchedString[1] == 0)
    return false;
  u8 name[42] = {};
  const u8 count = q.a_SearchedString[1] > SMPB_NAME_CHARS ? SMPB_NAME_CHARS : q.a_SearchedString[1];
  name[0] = count;
  std::memcpy(name + 1, q.a_SearchedString + 2, 2u * count);
  smb2_24ComputeChecksum(name, pp_Key);
  return true;
}
// The number's digits match a record's number: compared from the last digit over
// SMPB_NUMBER_MATCH digits, or whole when either is shorter.
bool SameNumber(const char* pp_A, const char* pp_B) {
  const std::size_t la = strnlen(pp_A, UPV_PHONE_NUMBER_SIZE), lb = strnlen(pp_B, UPV_PHONE_NUMBER_SIZE);
  if (la == 0 || lb == 0) return false;
  if (la < SMPB_NUMBER_MATCH || lb < SMPB_NUMBER_MATCH) return la == lb && std::memcmp(pp_A, pp_B, la) == 0;
  return std::memcmp(pp_A + la - SMPB_NUMBER_MATCH, pp_B + lb - SMPB_NUMBER_MATCH, SMPB_NUMBER_MATCH) == 0;
}
void ReadAnswer(const t_MsgHeader* m, u16 vp_Position, u16 vp_Physical) {
  t_smb_MapiReadCnf c{};
  c.v_RecordId = vp_Position;
  c.s_Record = a_Table[vp_Physical - 1].s_Record;
  Answer(m, MAPI_SMPB_READ_CNF, &c, sizeof c);
}
t_RtkState MapiRead(const t_MsgHeader* m) {
  const auto q = Body<t_smb_MapiReadReq>(m);
  u16 order[SMPB_FIXED_TOTAL_INDEX];
  const u16 n = NameOrder(order);
  if (q.v_ListType != SMPB_LIST_PHONEBOOK) {
    Err(m, MAPI_SMPB_READ_ERR, SMPB_ERR_INVALID, q.v_RecordId);
    return nullptr;
  }
  u8 key[SMPB_SORT_KEY_SIZE];
  const bool named = SearchKey(q, key);
  for (u16 i = 0; i < n; ++i) {
    const t_smb_RecordSmartMapi& r = a_Table[order[i] - 1].s_Record;
    u8 own[SMPB_SORT_KEY_SIZE];
    smb2_24ComputeChecksum(r.a_Name, own);
    bool hit = false;
    switch (q.v_ResearchType) {
      case SMPB_RESEARCH_NUMBER: {
        char wanted[UPV_PHONE_NUMBER_SIZE] = {};
        std::memcpy(wanted, q.a_SearchedString, sizeof wanted - 1);
        for (const t_smb_SmartPhoneNumber& num : r.a_Number)
          hit = hit || SameNumber(wanted, num.s_PhoneNum.a_PhoneNumber);
        break;
      }
      case SMPB_RESEARCH_RECORD:
      case SMPB_RESEARCH_NAME:
        hit = named ? std::memcmp(own, key, sizeof key) >= 0 : i + 1 == q.v_RecordId;
        break;
      case SMPB_RESEARCH_SAME_NAME:
        hit = i + 1 >= q.v_RecordId && (named ? std::memcmp(own, key, sizeof key) == 0 : true);
        break;
      default:
        Err(m, MAPI_SMPB_READ_ERR, SMPB_ERR_INVALID, q.v_RecordId);
        return nullptr;
    }
    if (hit) {
      ReadAnswer(m, static_cast<u16>(i + 1), order[i]);
      return nullptr;
    }
  }
  Err(m, MAPI_SMPB_READ_ERR, SMPB_ERR_NOT_FOUND, q.v_RecordId);
  return nullptr;
}

t_RtkState ListStatusReq(t_RtkObject* o) {
  t_smb_ListStatusCnf c{SMPB_LIST_PHONEBOOK, 0, SMPBTotalRecord(), 0};
  for (const t_smb_Slot& s : a_Table)
    if (s.v_Used && Ucs2Name(s.s_Record)) ++c.v_NbUcs2Record;
  Answer(Msg(o), MAPI_SMPB_LIST_STATUS_CNF, &c, sizeof c);
  return nullptr;
}

// The two read forms the store knows: the record itself (research 2, alphabet 0, no search
// text) and the follow-on read of a listing (research 3, alphabet 2, the search text "CF" in
// UCS-2 behind the coding octet 0x80). Any other form is refused as invalid.
bool ReadFormKnown(const t_smb_ReadReq& q) {
  if (q.v_ResearchType == SMPB_RESEARCH_RECORD) return q.v_Alphabet == SMPB_ALPHABET_RECORD && q.a_SearchText[0] == 0;
  if (q.v_ResearchType != SMPB_RESEARCH_NEXT || q.v_Alphabet != SMPB_ALPHABET_NEXT) return false;
  if (std::memcmp(q.a_SearchText, k_smb_NextSearchText, sizeof k_smb_NextSearchText) != 0) return false;
  for (size_t i = sizeof k_smb_NextSearchText; i < sizeof q.a_SearchText; ++i)
    if (q.a_SearchText[i] != 0) return false;
  return true;
}

// A record by its logical identifier (both read forms answer the record given: the follow-on
// read only marks the listing's continuation).
t_RtkState ReadReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) == sizeof(t_smb_MapiReadReq)) return MapiRead(m);
  const auto q = Body<t_smb_ReadReq>(m);
  if (q.v_ListType != SMPB_LIST_PHONEBOOK || !ReadFormKnown(q)) {
    Err(m, MAPI_SMPB_READ_ERR, SMPB_ERR_INVALID, q.v_RecordId);
    return nullptr;
  }
  const u16 id = GetPhysicalIdOfSMPBATP(q.v_RecordId);
  if (!Valid(id) || !a_Table[id - 1].v_Used) {
    Err(m, MAPI_SMPB_READ_ERR, SMPB_ERR_NOT_FOUND, q.v_RecordId);
    return nullptr;
  }
  t_smb_ReadCnf c{};
  c.v_LogicalId = q.v_RecordId;
  c.v_PhysicalId = id;
  c.s_Record = a_Table[id - 1].s_Record;
  Answer(m, MAPI_SMPB_READ_CNF, &c, sizeof c);
  return nullptr;
}

// Texts kept within their fields whatever the request holds.
void Bound(t_smb_RecordSmartMapi& r) {
  if (r.a_Name[0] > SMPB_NAME_CHARS) r.a_Name[0] = SMPB_NAME_CHARS;
  if (r.a_FirstName[0] > SMPB_NAME_CHARS) r.a_FirstName[0] = SMPB_NAME_CHARS;
  if (r.a_Note[0] > SMPB_NOTE_CHARS) r.a_Note[0] = SMPB_NOTE_CHARS;
  r.a_EmailAdress[SMPB_EMAIL_SIZE - 1] = 0, r.a_EmailAdress2[SMPB_EMAIL_SIZE - 1] = 0;
  r.a_MelodySetting[SMPB_FILE_NAME_SIZE - 1] = 0, r.a_GraphicSetting[SMPB_FILE_NAME_SIZE - 1] = 0;
  for (t_smb_SmartPhoneNumber& n : r.a_Number) n.s_PhoneNum.a_PhoneNumber[sizeof n.s_PhoneNum.a_PhoneNumber - 1] = 0;
}

// The phonebook application's save: a record at a position of the name order written over, or
// (position 0) added in the first free slot; the answer gives its position after the save.
t_RtkState MapiSave(const t_MsgHeader* m) {
  auto q = Body<t_smb_MapiSaveReq>(m);
  Bound(q.s_Record);
  u16 id = 0;
  if (q.v_RecordId != 0) {
    id = PhysicalAt(q.v_RecordId);
  } else {
    for (id = 1; id <= SMPB_FIXED_TOTAL_INDEX && a_Table[id - 1].v_Used; ++id) {
    }
  }
  if (q.v_ListType != SMPB_LIST_PHONEBOOK || !Valid(id)) {
    Err(m, MAPI_SMPB_SAVE_ERR, q.v_RecordId == 0 ? SMPB_ERR_FULL : SMPB_ERR_NOT_FOUND, q.v_RecordId);
    return nullptr;
  }
  q.s_Record.v_LUID = a_Table[id - 1].v_Used ? a_Table[id - 1].s_Record.v_LUID : v_NextLuid++;
  a_Table[id - 1] = {true, q.s_Record};
  InitialIzeSMPBIndex();
  const t_smb_MapiSaveCnf c{PositionOf(id), id};
  Answer(m, MAPI_SMPB_SAVE_CNF, &c, sizeof c);
  return nullptr;
}

t_RtkState SaveReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) == sizeof(t_smb_MapiSaveReq)) return MapiSave(m);
  auto q = Body<t_smb_SaveReq>(m);
  Bound(q.s_Record);
  u16 id = q.v_RecordId;
  if (id == 0)
    for (id = 1; id <= SMPB_FIXED_TOTAL_INDEX && a_Table[id - 1].v_Used; ++id) {
    }
  if (q.v_ListType != SMPB_LIST_PHONEBOOK || id > SMPB_FIXED_TOTAL_INDEX) {
    Err(m, MAPI_SMPB_SAVE_ERR, q.v_RecordId == 0 && id > SMPB_FIXED_TOTAL_INDEX ? SMPB_ERR_FULL : SMPB_ERR_INVALID,
        q.v_RecordId);
    return nullptr;
  }
  // A record written over keeps its unique identifier; a new one takes the next.
  q.s_Record.v_LUID = a_Table[id - 1].v_Used ? a_Table[id - 1].s_Record.v_LUID : v_NextLuid++;
  a_Table[id - 1] = {true, q.s_Record};
  InitialIzeSMPBIndex();
  Answer(m, MAPI_SMPB_SAVE_CNF, &id, sizeof id);
  return nullptr;
}

// The phonebook application's delete: the record at a position of the name order, or every record.
t_RtkState MapiDelete(const t_MsgHeader* m) {
  const auto q = Body<t_smb_MapiDeleteReq>(m);
  if (q.v_ListType == SMPB_LIST_PHONEBOOK && q.v_RecordId == 0) {
    for (t_smb_Slot& slot : a_Table) slot.v_Used = false;
    InitialIzeSMPBIndex();
    const u16 none = 0;
    Answer(m, MAPI_SMPB_DELETE_CNF, &none, sizeof none);
    return nullptr;
  }
  const u16 id = PhysicalAt(q.v_RecordId);
  if (q.v_ListType != SMPB_LIST_PHONEBOOK || !Valid(id)) {
    Err(m, MAPI_SMPB_DELETE_ERR, SMPB_ERR_NOT_FOUND, q.v_RecordId);
    return nullptr;
  }
  a_Table[id - 1].v_Used = false;
  InitialIzeSMPBIndex();
  Answer(m, MAPI_SMPB_DELETE_CNF, &id, sizeof id);
  return nullptr;
}

// What the stand-in does not keep: the copy of the card's list and the copy to the card are
// refused, their stops confirmed; the searches by setting and e-mail find nothing.
t_RtkState Refuse(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const t_OperationType op = m->v_OperationType;
  if (op == MAPI_SMPB_ABORT_COMPLETE_COPY_REQ || op == MAPI_SMPB_ABORT_DELETE_ALL_REQ) {
    Answer(m, static_cast<t_OperationType>(op + 1), nullptr, 0);
    return nullptr;
  }
  Err(m, static_cast<t_OperationType>(op + 2),
      op == MAPI_SMPB_COMPLETE_COPY_REQ ? SMPB_ERR_INVALID : SMPB_ERR_NOT_FOUND, 0);
  return nullptr;
}

t_RtkState DeleteReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) == sizeof(t_smb_MapiDeleteReq)) return MapiDelete(m);
  const auto q = Body<t_smb_DeleteReq>(m);
  const u16 id = GetPhysicalIdOfSMPBATP(q.v_RecordId);
  if (q.v_ListType != SMPB_LIST_PHONEBOOK || !Valid(id) || !a_Table[id - 1].v_Used) {
    Err(m, MAPI_SMPB_DELETE_ERR, SMPB_ERR_NOT_FOUND, q.v_RecordId);
    return nullptr;
  }
  a_Table[id - 1].v_Used = false;
  InitialIzeSMPBIndex();
  Answer(m, MAPI_SMPB_DELETE_CNF, &id, sizeof id);
  return nullptr;
}

// Names in the order of their sort keys.
int CompareNames(const u8* a, const u8* b) {
  u8 ka[SMPB_SORT_KEY_SIZE], kb[SMPB_SORT_KEY_SIZE];
  smb2_24ComputeChecksum(a, ka);
  smb2_24ComputeChecksum(b, kb);
  return std::memcmp(ka, kb, sizeof ka);
}

}  // namespace

u16 SMPBTotalRecord() {
  u16 n = 0;
  for (const t_smb_Slot& s : a_Table) n = static_cast<u16>(n + (s.v_Used ? 1 : 0));
  return n;
}
u16 SMPBFixedTotalIndex() { return SMPB_FIXED_TOTAL_INDEX; }
u16 smb_PhysicalAtPosition(u16 vp_Position) { return PhysicalAt(vp_Position); }
u16 smb_PositionOfPhysical(u16 vp_PhysicalId) { return PositionOf(vp_PhysicalId); }

void InitialIzeSMPBIndex() {
  v_NbIndex = 0;
  for (u16 i = 0; i < SMPB_FIXED_TOTAL_INDEX; ++i)
    if (a_Table[i].v_Used) a_Index[v_NbIndex++] = static_cast<u16>(i + 1);
}

// By name (UCS-2 character order), equal names by identifier; a stable insertion sort.
void smb_EmptyRecord(t_smb_RecordSmartMapi* pp_Record) {
  std::memset(pp_Record, 0, sizeof *pp_Record);
  for (t_smb_SmartPhoneNumber& n : pp_Record->a_Number) {
    n.s_PhoneNum.v_TonNpi = 0xFF;
    n.v_TypeMain = 0xF, n.v_TypeSecond = 0xF;
  }
  pp_Record->v_Defaultnumber = 1;
  pp_Record->v_CallerGroupSetting = SMPB_NO_SETTING;
  pp_Record->v_MelodySetting = SMPB_NO_SETTING;
  pp_Record->v_GraphicSetting = SMPB_NO_SETTING;
  pp_Record->v_MelodyApplicationId = SMPB_NO_APPLICATION;
  pp_Record->v_GraphicApplicationId = SMPB_NO_APPLICATION;
}

// The stand-in's own table in name order (the store's index on the table-line store is
// smb2_0SortSMPBIT, used once the store keeps its entries there).
void SortSMPBATPIndex() {
  InitialIzeSMPBIndex();
  for (u16 i = 1; i < v_NbIndex; ++i) {
    const u16 id = a_Index[i];
    u16 k = i;
    while (k > 0 && CompareNames(a_Table[a_Index[k - 1] - 1].s_Record.a_Name, a_Table[id - 1].s_Record.a_Name) > 0) {
      a_Index[k] = a_Index[k - 1];
      --k;
    }
    a_Index[k] = id;
  }
}

u16 GetLogicalIdOfSMPBATP(u16 vp_PhysicalId) {
  for (u16 i = 0; i < v_NbIndex; ++i)
    if (a_Index[i] == vp_PhysicalId) return static_cast<u16>(i + 1);
  return SMPB_NO_RECORD;
}
u16 GetPhysicalIdOfSMPBATP(u16 vp_LogicalId) {
  return vp_LogicalId >= 1 && vp_LogicalId <= v_NbIndex ? a_Index[vp_LogicalId - 1] : SMPB_NO_RECORD;
}

extern const t_OperationDescriptor ar_smb_Init[] = {
    RTK_ROW(MAPI_SMPB_LIST_STATUS_REQ, ListStatusReq, nullptr),
    RTK_ROW(MAPI_SMPB_READ_REQ, ReadReq, nullptr),
    RTK_ROW(MAPI_SMPB_SAVE_REQ, SaveReq, nullptr),
    RTK_ROW(MAPI_SMPB_DELETE_REQ, DeleteReq, nullptr),
    RTK_ROW(MAPI_SMPB_COMPLETE_COPY_REQ, Refuse, nullptr),
    RTK_ROW(MAPI_SMPB_ABORT_COMPLETE_COPY_REQ, Refuse, nullptr),
    RTK_ROW(MAPI_SMPB_ABORT_DELETE_ALL_REQ, Refuse, nullptr),
    RTK_ROW(MAPI_SMPB_COPY_TO_SIM_REQ, Refuse, nullptr),
    RTK_ROW(MAPI_SMPB_SEARCH_BY_SETTING_VALUE_REQ, Refuse, nullptr),
    RTK_ROW(MAPI_SMPB_SEARCH_BY_EMAIL_REQ, Refuse, nullptr),
    RTK_DEFAULT_ROW(plh_ConsumeAndAnswer, nullptr),  // the volume manager's switch-off request
};

void smb0_0InitInstance() {
  std::memset(a_Table, 0, sizeof a_Table);
  v_NbIndex = 0;
  v_NextLuid = 1;
  spd0_2SetPhonebookSort(SortSMPBATPIndex);  // the directory supervisor's initial sort
  plh_CreateInstance(PROCESS_SMPB);
}
