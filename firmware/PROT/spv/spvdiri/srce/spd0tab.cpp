// Directory supervisor (process 42): the process frame and state tables, the start-inits of
// the lists, the services and list-status answers and the senders every handler uses.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd1fmm.h"
#include "rap.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spd_priv.h"
#include "upv0fct.h"
#include "upvsap.h"

namespace {
t_spd_PhonebookSort p_PhonebookSort = nullptr;  // the handset's phonebook's sort, registered at its start

constexpr u16 k_ReqSize = 16;
// The running initialisation.
struct t_spd_Init {
  u8 v_List = SPD_NO_LIST;  // SPD_NO_LIST: none runs
  u8 v_Record = 0;          // record asked for
  u8 v_ToAbsorb = 0;        // answers still due for interrupted runs
  u8 v_Confirm = 0;         // an answer is due to the requester
  bool v_AfterRehabilitate = false;
  alignas(8) u8 a_Req[k_ReqSize] = {};  // a message: aligned as the kernel's blocks are
  // Start-inits of other lists that came while one was read, served in turn.
  alignas(8) u8 a_Waiting[SPD_NB_LISTS][k_ReqSize] = {};
  u8 v_NbWaiting = 0;
};
t_spd_Init s_Init;
bool v_spd_FirstInit = true;  // no division made yet

const t_MsgHeader* Msg(const t_RtkObject* o) {
  return o != nullptr && o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message : nullptr;
}

const t_MsgHeader* InitReq() { return reinterpret_cast<const t_MsgHeader*>(s_Init.a_Req); }

void KeepReq(const t_MsgHeader* m) {
  std::memset(s_Init.a_Req, 0, sizeof s_Init.a_Req);
  const u16 n = m->v_Length < k_ReqSize ? m->v_Length : k_ReqSize;
  std::memcpy(s_Init.a_Req, m, n);
  reinterpret_cast<t_MsgHeader*>(s_Init.a_Req)->v_Length = n;
}

// A start-init answer of error to a request's sender.
void StartInitErr(const t_MsgHeader* pp_Req, u8 vp_Select, u8 vp_Cause) {
  const u8* b = upv_Body(pp_Req);
  if (upv_BodyLen(pp_Req) < 2 || b[1] != SPV_START_INIT_ANSWER) return;
  const u8 err[4] = {vp_Select, vp_Cause, b[0], SPV_NO_NEXT_INIT};
  upv_SendSpv(PROCESS_SPD, Rtk_IdentityProcess(pp_Req->s_Transmitter), SPV_START_INIT_ERR, err, sizeof err);
}

void SendListStatusInd(u8 vp_List) { spd5_08SendListStatus(PROCESS_MMI, APPI_DIR_LIST_STATUS_IND, vp_List); }
void SendSubListsStatusInd() {
  for (u8 l = SPD_FIRST_SUBLIST; l < SPD_FIRST_SUBLIST + SPD_NB_SUBLISTS; ++l) SendListStatusInd(l);
}

t_RtkState StartList(u8 vp_List);

// The next waiting start-init, if any, starts now.
t_RtkState AfterInit() {
  while (s_Init.v_NbWaiting != 0 && s_Init.v_List == SPD_NO_LIST) {
    std::memcpy(s_Init.a_Req, s_Init.a_Waiting[0], k_ReqSize);
    --s_Init.v_NbWaiting;
    std::memmove(s_Init.a_Waiting[0], s_Init.a_Waiting[1], static_cast<u32>(s_Init.v_NbWaiting) * k_ReqSize);
    const u8* b = upv_Body(InitReq());
    s_Init.v_Confirm = b[1] == SPV_START_INIT_ANSWER;
    const t_RtkState next = StartList(b[0]);
    if (s_Init.v_List != SPD_NO_LIST) return next;
  }
  return s_Init.v_List != SPD_NO_LIST ? a_spd_InitList : a_spd_Ready;
}

// spd5_40SendMsgEndInit: the answer to the requester, then the indications.
t_RtkState EndInit(bool vp_Ok, u8 vp_Select = SPD_CAUSE_SELECT, u8 vp_Cause = 0) {
  const u8 list = s_Init.v_List;
  s_Init.v_List = SPD_NO_LIST;
  if (s_Init.v_Confirm) {
    if (vp_Ok)
      acc3_130EndOfSpvInit(PROCESS_SPD, InitReq());
    else
      StartInitErr(InitReq(), vp_Select, vp_Cause);
  }
  s_Init.v_Confirm = 0;
  if (list <= SPD_BDN || list == SPD_CLIST) {
    spd5_13SendMsgAppiServices(PROCESS_MMI, APPI_DIR_SERVICES_IND);
    if (list == SPD_CLIST)
      SendSubListsStatusInd();
    else
      SendListStatusInd(list);
  }
  return AfterInit();
}

u8 AreaSize(u8 vp_List) { return spd4_RecordSize(vp_List); }

// Reads the running list's next record; the end of the list ends the initialisation.
t_RtkState ReadNext() {
  const u8 list = s_Init.v_List;
  t_spd_ListConfig& c = a_spd_ListConfig[list];
  if (s_Init.v_Record <= c.v_VisibleSize) {
    if (upv1_17SimAllowedRecordReadReq(PROCESS_SPD, spd4_FileIndex(list), s_Init.v_Record)) return a_spd_InitList;
    c.v_InitFlag = SPD_FLAG_UNAVAILABLE;
    return EndInit(false, SPD_CAUSE_SELECT, spd4_AccessResult(spd4_FileIndex(list)));
  }
  if (list == SPD_INFNB) {
    // Deeper records below a network-specific one are network-specific too.
    u8 level = 0;
    bool inside = false;
    for (u8 r = 1; r <= c.v_VisibleSize; ++r) {
      u8* rec = spd4_Record(list, r);
      if (rec == nullptr || rec[0] == 0xFF) continue;
      const u8 lv = rec[0] & 0x0F;
      if (inside && lv > level) {
        rec[0] = static_cast<u8>(rec[0] | 0x10);
        continue;
      }
      inside = (rec[0] & 0x10) != 0;
      level = lv;
    }
  }
  c.v_InitFlag = SPD_FLAG_PRESENT;
  const bool again = s_Init.v_AfterRehabilitate;
  s_Init.v_AfterRehabilitate = false;
  const t_RtkState next = EndInit(true);
  if (!again || s_Init.v_List != SPD_NO_LIST) return next;
  // ADN read again after fixed dialling was switched off: the call lists' links follow.
  std::memset(s_Init.a_Req, 0, sizeof s_Init.a_Req);
  s_Init.v_Confirm = 0;
  return StartList(SPD_CLIST);
}

// spd1_2StartInitReq and the restart: a list's reading from record 1.
t_RtkState StartList(u8 vp_List) {
  t_spd_ListConfig& c = a_spd_ListConfig[vp_List];
  c.v_NbFull = c.v_NbUCS2 = c.v_FirstFreeInList = c.v_FirstInList = c.v_LastInList = 0;
  c.v_InitFlag = SPD_FLAG_READING;
  s_Init.v_List = vp_List;
  if (vp_List == SPD_CLIST) return spd2_AskOrderTable(2);  // the order table, then every entry
  const u8 access = spd4_AccessResult(spd4_FileIndex(vp_List));
  if (!spd4_Allowed(access)) {
    c.v_InitFlag = SPD_FLAG_UNAVAILABLE;
    return EndInit(false, SPD_CAUSE_SELECT, access);
  }
  if (spd4_IsNumberList(vp_List)) spd4_RemoveList(vp_List);
  if (c.p_RamAddress != nullptr)
    std::memset(c.p_RamAddress, 0xFF, static_cast<u32>(c.v_VisibleSize) * AreaSize(vp_List));
  s_Init.v_Record = 1;
  return ReadNext();
}

t_RtkState StartInitReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) < 2) return nullptr;
  const u8* b = upv_Body(m);
  if (b[0] >= SPD_NB_LISTS) {
    spd0_Report(0x61010200u | b[0]);
    StartInitErr(m, SPD_CAUSE_SELECT, SPD_ERR_NOT_VALID);
    return nullptr;
  }
  KeepReq(m);
  s_Init.v_Confirm = b[1] == SPV_START_INIT_ANSWER;
  return StartList(b[0]);
}

// A start-init while a list is read: the same list restarts (the interrupted run ends with
// error 7 and its outstanding answer is absorbed); another list waits for its turn (the access
// process sends the start-inits that want no answer one after another without waiting), and
// one that cannot wait (a list already waiting, or an invalid one) is refused with error 7.
t_RtkState StartInitWhileReading(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) < 2) return nullptr;
  const u8* b = upv_Body(m);
  if (b[0] != s_Init.v_List) {
    bool waiting = b[0] >= SPD_NB_LISTS;
    for (u8 i = 0; i < s_Init.v_NbWaiting && !waiting; ++i)
      waiting = upv_Body(reinterpret_cast<const t_MsgHeader*>(s_Init.a_Waiting[i]))[0] == b[0];
    if (waiting || s_Init.v_NbWaiting >= SPD_NB_LISTS) {
      StartInitErr(m, SPD_CAUSE_SELECT, SPD_ERR_INIT_INTERRUPTED);
      return nullptr;
    }
    u8* w = s_Init.a_Waiting[s_Init.v_NbWaiting++];
    std::memset(w, 0, k_ReqSize);
    std::memcpy(w, m, m->v_Length < k_ReqSize ? m->v_Length : k_ReqSize);
    reinterpret_cast<t_MsgHeader*>(w)->v_Length = m->v_Length < k_ReqSize ? m->v_Length : k_ReqSize;
    return nullptr;
  }
  if (s_Init.v_Confirm) StartInitErr(InitReq(), SPD_CAUSE_SELECT, SPD_ERR_INIT_INTERRUPTED);
  if (b[0] == SPD_CLIST)
    spd2_AbortInit();
  else
    ++s_Init.v_ToAbsorb;
  a_spd_ListConfig[b[0]].v_InitFlag = SPD_FLAG_TO_READ;
  KeepReq(m);
  s_Init.v_Confirm = b[1] == SPV_START_INIT_ANSWER;
  return StartList(b[0]);
}

// spd2_1SimRecordReadCnf in a list's initialisation.
t_RtkState RecordReadCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = upv_BodyLen(m);
  const u8* b = upv_Body(m);
  if (s_Init.v_ToAbsorb != 0) {
    --s_Init.v_ToAbsorb;
    return nullptr;
  }
  const u8 list = s_Init.v_List;
  if (n < 3 || list == SPD_NO_LIST || b[0] != spd4_FileIndex(list) || b[1] != s_Init.v_Record) {
    spd0_Report(0x61020102u);
    return nullptr;
  }
  u16 len = b[2];
  if (len > n - 3) len = static_cast<u16>(n - 3);
  const u8* rec = b + 3;
  t_spd_ListConfig& c = a_spd_ListConfig[list];
  const u8 r = s_Init.v_Record;
  if (spd4_SimRecordUsed(list, rec, len)) {
    ++c.v_NbFull;
    if (c.v_FirstInList == 0) c.v_FirstInList = r;
    c.v_LastInList = r;
    spd4_10CopySimRecordInRam(list, r, rec, len);
    if (spd4_IsNumberList(list)) {
      if ((spd4_Ram(list, r)->v_NameInfo & 0x7F) == 2) ++c.v_NbUCS2;
      spd4_AddSortRecord(list, static_cast<u8>(r - 1));
    }
  } else if (c.v_FirstFreeInList == 0) {
    c.v_FirstFreeInList = r;
  }
  ++s_Init.v_Record;
  return ReadNext();
}

t_RtkState RecordReadErr(t_RtkObject* o) {
  if (s_Init.v_ToAbsorb != 0) {
    --s_Init.v_ToAbsorb;
    return nullptr;
  }
  const t_MsgHeader* m = Msg(o);
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
  const u8 cause = m->v_Length >= sizeof(t_sap_MobiErr) ? upv0_90DecodeSimErrorCause(e) : 0;
  a_spd_ListConfig[s_Init.v_List].v_InitFlag = SPD_FLAG_UNAVAILABLE;
  const u8 list = s_Init.v_List;
  s_Init.v_List = SPD_NO_LIST;
  if (s_Init.v_Confirm) acc3_131IncorrectInitPhase(PROCESS_SPD, InitReq(), SPD_CAUSE_SELECT_SIM, cause);
  s_Init.v_Confirm = 0;
  if (list <= SPD_BDN) {
    spd5_13SendMsgAppiServices(PROCESS_MMI, APPI_DIR_SERVICES_IND);
    SendListStatusInd(list);
  }
  return AfterInit();
}

// spd1_3ListInfoInd: the record counts of the card's files, then a new division.
t_RtkState ListInfoInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u16 n = upv_BodyLen(m);
  const u8* b = upv_Body(m);
  t_spd_ListConfig previous[SPD_NB_LISTS];
  std::memcpy(previous, a_spd_ListConfig, sizeof previous);
  const u8 count = n >= 1 ? b[0] : 0;
  for (u8 i = 0; i < count && 1u + 4u * (i + 1) <= n; ++i) {
    const u8* f = b + 1 + 4 * i;  // {index, type, records, record length}
    for (u8 t = 0; t <= SPD_EXT4; ++t) {
      if (spd4_FileIndex(t) != f[0]) continue;
      t_spd_ListConfig& c = a_spd_ListConfig[t];
      if (c.v_InitFlag == SPD_FLAG_READING && s_Init.v_List == t) {
        ++s_Init.v_ToAbsorb;
        if (s_Init.v_Confirm) StartInitErr(InitReq(), SPD_CAUSE_SELECT, SPD_ERR_INIT_INTERRUPTED);
        s_Init.v_Confirm = 0;
        s_Init.v_List = SPD_NO_LIST;
      }
      c.v_InitFlag = SPD_FLAG_TO_READ;
      c.v_RealSize = f[2] > 254 ? 254 : f[2];
      const u8 reclen = f[3];
      if (t <= SPD_BDN) {
        const u8 overhead = t == SPD_BDN ? 15 : 14;
        c.v_SIMNameLength = reclen > overhead ? static_cast<u8>(reclen - overhead) : 0;
        if (t == SPD_INFNB) c.v_SIMNameLength = reclen > 3 ? static_cast<u8>(reclen - 3) : 0;
        c.v_NameLength = c.v_SIMNameLength > 20 ? 20 : c.v_SIMNameLength;
      } else {
        c.v_NameLength = reclen;
      }
    }
  }
  spd4_01RamSplitAlgo();
  if (v_spd_FirstInit)
    std::memset(a_spd_Phonebook, 0xFF, sizeof a_spd_Phonebook);
  else
    spd4_Relayout(previous);
  v_spd_FirstInit = false;
  spd5_13SendMsgAppiServices(PROCESS_MMI, APPI_DIR_SERVICES_IND);
  if (a_spd_ListConfig[SPD_CLIST].v_InitFlag == SPD_FLAG_TO_READ && s_Init.v_List == SPD_NO_LIST)
    return spd2_AskOrderTable(0);  // the first division: the call lists' order table
  if (s_Init.v_List != SPD_NO_LIST) return a_spd_InitList;
  return a_spd_Ready;
}

t_RtkState ServicesReq(t_RtkObject* o) {
  spd5_13SendMsgAppiServices(Rtk_IdentityProcess(Msg(o)->s_Transmitter), APPI_DIR_SERVICES_CNF);
  return nullptr;
}

t_RtkState NewStatusInd(t_RtkObject*) {
  spd5_13SendMsgAppiServices(PROCESS_MMI, APPI_DIR_SERVICES_IND);
  return nullptr;
}

t_RtkState ListStatusReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_spd_AppiListStatusReq r = {};
  const u16 n = upv_BodyLen(m);
  std::memcpy(&r, upv_Body(m), n < sizeof r ? n : sizeof r);
  const u8 to = Rtk_IdentityProcess(m->s_Transmitter);
  const u8 list = spd4_ListOfAppiBit(r.v_ListTypeOnAppi);
  const u8 config = spd4_IsSubList(list) ? SPD_CLIST : list;
  u8 cause = 0;
  if (list == SPD_NO_LIST)
    cause = SPD_ERR_LIST_TYPE;
  else if (a_spd_ListConfig[config].v_InitFlag != SPD_FLAG_PRESENT)
    cause = a_spd_ListConfig[config].v_InitFlag;
  if (cause != 0) {
    u8 err[4] = {SPD_CAUSE_SELECT, cause, static_cast<u8>(r.v_ListTypeOnAppi),
                 static_cast<u8>(r.v_ListTypeOnAppi >> 8)};
    spd5_SendAppi(to, APPI_DIR_LIST_STATUS_ERR, err, sizeof err);
    return nullptr;
  }
  if (r.v_InitialSortMode == 2 && p_PhonebookSort != nullptr) p_PhonebookSort();  // the handset's phonebook first
  spd5_08SendListStatus(to, APPI_DIR_LIST_STATUS_CNF, list);
  return nullptr;
}

// spd1_4NewSimCardInd: the call lists are emptied and the other supervisors told by the flag.
t_RtkState NewSimCardInd(t_RtkObject*) {
  spd2_DeleteList(SPD_CLIST);
  SendSubListsStatusInd();
  gv_FlagNewSIM = 1;
  spd5_13SendMsgAppiServices(PROCESS_MMI, APPI_DIR_SERVICES_IND);
  return nullptr;
}

// A late card answer with no request of its own.
t_RtkState LateAnswer(t_RtkObject* o) {
  spd0_Report(0x61020102u);
  (void)o;
  return nullptr;
}

t_RtkState Unexpected(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  spd0_Report(0x61610000u | (m != nullptr ? (m->v_OperationType & 0xFFFFu) : 0u));
  return nullptr;
}

}  // namespace

// ---- Shared helpers ---------------------------------------------------------------------------

t_RtkState spd0_EndListInit() { return EndInit(true); }

void spd0_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

void spd5_SendAppi(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPD, vp_To, 0, vp_Op, pp_Body, vp_Len);
}

u8 spd4_AccessResult(u16 vp_IndexAndFlags) { return upv1_13TestAllAccessFiles(vp_IndexAndFlags); }
bool spd4_Allowed(u8 vp_Access) { return (vp_Access & 0x0F) == 2; }

bool spd4_InitRunning() { return s_Init.v_List != SPD_NO_LIST; }
t_RtkState spd4_RestingState() { return s_Init.v_List != SPD_NO_LIST ? a_spd_InitList : a_spd_Ready; }

// An internal re-read of a list (after fixed dialling was switched off): no answer is due.
t_RtkState spd4_ReadListAgain(u8 vp_List) {
  std::memset(s_Init.a_Req, 0, sizeof s_Init.a_Req);
  s_Init.v_Confirm = 0;
  s_Init.v_AfterRehabilitate = true;
  return StartList(vp_List);
}

// spd5_13SendMsgAppiServices: 36 octets, the sixteen service statuses at octets 1-16.
void spd5_13SendMsgAppiServices(u8 vp_To, t_OperationType vp_Op) {
  struct Row {
    u8 list;
    u8 kind;  // 0 read, 1 update, 2 call lists, 3 fixed-dialling mode change, 4 barred dialling
  };
  static const Row k_Rows[16] = {{SPD_ADN, 0},    {SPD_ADN, 1},    {SPD_FDN, 0},   {SPD_FDN, 1},
                                 {SPD_MSISDN, 0}, {SPD_MSISDN, 1}, {SPD_MBOXN, 0}, {SPD_MBOXN, 1},
                                 {SPD_SDN, 0},    {SPD_INFNB, 0},  {SPD_BDN, 0},   {SPD_BDN, 1},
                                 {SPD_CLIST, 2},  {SPD_CLIST, 2},  {SPD_FDN, 3},   {SPD_BDN, 4}};
  u8 b[36] = {};
  for (u8 i = 0; i < 16; ++i) {
    const Row& r = k_Rows[i];
    u8 s = 0;
    if (r.kind == 2) {
      s = 2;
    } else if (r.kind == 3) {
      s = upv1_14FdnChangeMode();
    } else if (r.kind == 4) {
      s = (upv1_8ActivationStatus(UPV_EF_BDN) & 0x0F) == 2 ? 2 : 1;
    } else {
      const u8 flag = a_spd_ListConfig[r.list].v_InitFlag;
      s = spd4_AccessResult(static_cast<u16>(spd4_FileIndex(r.list) | (r.kind == 1 ? UPV_FOR_WRITING : 0)));
      if (flag == SPD_FLAG_UNAVAILABLE)
        s = 1;
      else if (spd4_Allowed(s) && (flag == SPD_FLAG_READING || flag == SPD_FLAG_TO_READ))
        s = 0x21;
    }
    b[1 + i] = s;
  }
  spd5_SendAppi(vp_To, vp_Op, b, sizeof b);
}

void spd5_08SendListStatus(u8 vp_To, t_OperationType vp_Op, u8 vp_List) {
  t_spd_AppiListStatus s = {};
  if (spd4_IsSubList(vp_List)) {
    spd2_FillListStatus(vp_List, &s);
    spd5_SendAppi(vp_To, vp_Op, &s, sizeof s);
    return;
  }
  const t_spd_ListConfig& c = a_spd_ListConfig[vp_List];
  s.v_ListTypeOnAppi = spd4_AppiBit(vp_List);
  s.v_NbTotalRecordInListVisible = c.v_VisibleSize;
  s.v_NbTotalRecordInListSIM = c.v_RealSize;
  s.v_NbFullRecordInList = c.v_NbFull;
  s.v_NbUCS2RecordInList = c.v_NbUCS2;
  const u8 ext = spd4_72ExtListAssociated(vp_List), ccp = spd4_75CcpListAssociated(vp_List);
  s.v_PhoneNumberLengthAllowed = ext != SPD_NO_LIST && spd4_Allowed(spd4_AccessResult(spd4_FileIndex(ext))) ? 41 : 21;
  s.v_NameLength = c.v_NameLength;
  s.v_BcAllowed = ccp != SPD_NO_LIST && spd4_Allowed(spd4_AccessResult(spd4_FileIndex(ccp))) ? 1 : 0;
  s.v_FirstInList = c.v_FirstInList;
  s.v_LastInList = c.v_LastInList;
  s.v_FirstFreeInList = c.v_FirstFreeInList;
  spd5_SendAppi(vp_To, vp_Op, &s, sizeof s);
}

// ---- State tables -----------------------------------------------------------------------------
#define SPD_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
#define SPD_STAY(op, handler) RTK_ROW(op, handler, nullptr)
#define SPD_START_INIT_ROWS(handler)                                                                          \
  SPD_ROW(0x5E00, handler), SPD_ROW(0x5E08, handler), SPD_ROW(0x5E10, handler), SPD_ROW(0x5E18, handler),     \
      SPD_ROW(0x5E20, handler), SPD_ROW(0x5E28, handler), SPD_ROW(0x5E30, handler), SPD_ROW(0x5E38, handler), \
      SPD_ROW(0x5E40, handler), SPD_ROW(0x5E48, handler), SPD_ROW(0x5E50, handler), SPD_ROW(0x5E58, handler), \
      SPD_ROW(0x5E60, handler), SPD_ROW(0x5E68, handler), SPD_ROW(0x5E70, handler)

extern const t_OperationDescriptor a_spd_InitProcess[] = {
    SPD_ROW(SPV_LIST_INFO_IND, ListInfoInd),
    SPD_STAY(APPI_DIR_SERVICES_REQ, ServicesReq),
    SPD_STAY(SPV_DIR_CHECK_PHONE_NUMBER_REQ, spd1_14CheckRestrictionReq),
    SPD_STAY(APPI_DIR_CHECK_PHONE_NUMBER_REQ, spd1_14CheckRestrictionReq),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

extern const t_OperationDescriptor a_spd_Common[] = {
    SPD_STAY(APPI_DIR_SERVICES_REQ, ServicesReq),
    SPD_STAY(SPV_NEW_STATUS_IND, NewStatusInd),
    SPD_ROW(APPI_DIR_DELETE_REQ, spd1_6DeleteReq),
    SPD_STAY(APPI_DIR_LIST_STATUS_REQ, ListStatusReq),
    SPD_ROW(APPI_DIR_READ_REQ, spd1_8ReadReq),
    SPD_ROW(APPI_DIR_READ_NEXT_REQ, spd1_9ReadNextReq),
    SPD_ROW(APPI_DIR_READ_PREVIOUS_REQ, spd1_10ReadPreviousReq),
    SPD_ROW(APPI_DIR_SAVE_REQ, spd1_11SaveReq),
    SPD_ROW(APPI_DIR_CHANGE_MODE_REQ, spd1_12ChangeModeReq),
    SPD_STAY(APPI_DIR_RESTRICTION_REQ, spd1_13RestrictionReq),
    SPD_STAY(SPV_DIR_CHECK_PHONE_NUMBER_REQ, spd1_14CheckRestrictionReq),
    SPD_STAY(APPI_DIR_CHECK_PHONE_NUMBER_REQ, spd1_14CheckRestrictionReq),
    SPD_STAY(SPV_NEW_SIM_CARD_IN_IND, NewSimCardInd),
    SPD_ROW(SPV_LIST_INFO_IND, ListInfoInd),
    SPD_STAY(APPI_DIR_COMPAR_METHOD_READ_REQ, spd1_30CompMethodReadReq),
    SPD_ROW(APPI_DIR_COMPAR_METHOD_UPD_REQ, spd1_31CompMethodUpdReq),
    SPD_STAY(APPI_DIR_ACTIVATION_REQ, spd1_32ActivationReq),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

extern const t_OperationDescriptor a_spd_Ready[] = {
    SPD_START_INIT_ROWS(StartInitReq),
    SPD_ROW(SPV_DIR_RESTRICT_MODE_CHG_IND, spd1_5RestrModeChgInd),
    SPD_STAY(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, LateAnswer),
    SPD_STAY(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, LateAnswer),
    SPD_STAY(MOBI_SMM_RECORD_READ_CNF, LateAnswer),
    SPD_STAY(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_CNF, LateAnswer),
    SPD_STAY(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_ERR, LateAnswer),
    SPD_STAY(MOBI_SAP_FILE_INVALIDATE_REQ | MOBI_SAP_CNF, LateAnswer),
    SPD_STAY(MOBI_SAP_FILE_REHABILITATE_REQ | MOBI_SAP_CNF, LateAnswer),
    SPD_ROW(MOBI_FMM_READ_BLOCKNAME_CNF, spd2_BlockReadCnf),
    RTK_CONTINUE_ROW(a_spd_Common),
};

// The call lists' order table or an entry asked of the parameter store: its answer; everything
// else waits.
extern const t_OperationDescriptor a_spd_EepromTableOrderInit[] = {
    SPD_ROW(MOBI_FMM_READ_BLOCKNAME_CNF, spd2_BlockReadCnf),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
extern const t_OperationDescriptor a_spd_Read[] = {
    SPD_ROW(MOBI_FMM_READ_BLOCKNAME_CNF, spd2_BlockReadCnf),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

// A list being read: its answers, start-inits (a restart of the same list, error 7 for
// another); the mode-change indication waits; application requests are served.
const t_OperationType a_spd_InitWaiting[] = {SPV_DIR_RESTRICT_MODE_CHG_IND, RTK_SAVE_LIST_END};
extern const t_OperationDescriptor a_spd_InitList[] = {
    SPD_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, RecordReadCnf),
    SPD_ROW(MOBI_SMM_RECORD_READ_CNF, RecordReadCnf),
    SPD_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, RecordReadErr),
    SPD_ROW(MOBI_FMM_READ_BLOCKNAME_CNF, spd2_BlockReadCnf),
    SPD_START_INIT_ROWS(StartInitWhileReading),
    RTK_SAVE_ROW(a_spd_InitWaiting),
    RTK_CONTINUE_ROW(a_spd_Common),
};

// A save or delete: the card's answers; another read, save or delete is refused (79);
// everything else waits.
extern const t_OperationDescriptor a_spd_Update[] = {
    SPD_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_CNF, spd3_8SimRecordUpdateCnf),
    SPD_ROW(MOBI_SMM_RECORD_UPDATE_CNF, spd3_8SimRecordUpdateCnf),
    SPD_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_ERR, spd3_9RecordUpdSimErrorInd),
    SPD_STAY(APPI_DIR_SERVICES_REQ, ServicesReq),
    SPD_STAY(APPI_DIR_READ_REQ, spd1_8ReadReq),
    SPD_STAY(APPI_DIR_READ_NEXT_REQ, spd1_9ReadNextReq),
    SPD_STAY(APPI_DIR_READ_PREVIOUS_REQ, spd1_10ReadPreviousReq),
    SPD_STAY(APPI_DIR_SAVE_REQ, spd1_11SaveReq),
    SPD_STAY(APPI_DIR_DELETE_REQ, spd1_6DeleteReq),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

// A comparison-method update: the BDN record's read and write; everything else waits.
extern const t_OperationDescriptor a_spd_Compar[] = {
    SPD_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, spd3_CompReadCnf),
    SPD_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, spd3_CompReadErr),
    SPD_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_CNF, spd3_CompReadCnf),
    SPD_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_ERR, spd3_CompReadErr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

// A mode change: the invalidate or rehabilitate answer; everything else waits.
extern const t_OperationDescriptor a_spd_Mode[] = {
    SPD_ROW(MOBI_SAP_FILE_INVALIDATE_REQ | MOBI_SAP_CNF, spd3_ModeCnf),
    SPD_ROW(MOBI_SAP_FILE_REHABILITATE_REQ | MOBI_SAP_CNF, spd3_ModeCnf),
    SPD_ROW(MOBI_SAP_FILE_INVALIDATE_REQ | MOBI_SAP_ERR, spd3_ModeErr),
    SPD_ROW(MOBI_SAP_FILE_REHABILITATE_REQ | MOBI_SAP_ERR, spd3_ModeErr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

// spd0_0InitInstance / spd0_1Initialization.
void spd0_2SetPhonebookSort(t_spd_PhonebookSort pp_Sort) { p_PhonebookSort = pp_Sort; }

void spd0_0InitInstance() {
  std::memset(a_spd_Phonebook, 0xFF, sizeof a_spd_Phonebook);
  for (t_spd_ListConfig& c : a_spd_ListConfig) c = {}, c.v_InitFlag = SPD_FLAG_TO_READ;
  v_spd_NbSortRecord = 0;
  v_spd_PhoneNumLevel = 15;
  v_spd_PhoneNumNbSubRecord = 0;
  std::memset(a_spd_CLIST, 0xFF, sizeof a_spd_CLIST);
  std::memset(a_spd_EepromListConfig, 0, sizeof a_spd_EepromListConfig);
  std::memset(a_spd_CallsListUcs2Config, 0, sizeof a_spd_CallsListUcs2Config);
  s_Init = {};
  spd2_Reset();
  v_spd_FirstInit = true;
  upv0_4CreateInstance(PROCESS_SPD);
}
