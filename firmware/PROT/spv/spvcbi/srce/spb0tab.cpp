// Cell broadcast supervisor (process 40): the state tables, the start-inits of EF CBMI and
// EF CBMID, the filter requests of the applications, the listen requests to RR and the pages
// RR hands over (data download to the SIM toolkit, delivery to the applications, zone
// messages for the access process).
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "l23guf.h"
#include "rap.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spvcbi.h"
#include "spvdiri.h"
#include "spvneti.h"
#include "upv0fct.h"
#include "upvsap.h"

// Runs the cell broadcast process: it reads the identifier lists from the card, tells RR which
// messages to listen to, and routes each page RR hands over. The start-inits fill the shared state
// `s`, and the filter requests and the zone wait change it. After most such changes ListenReq
// rebuilds the complete listen request from `s` and the stored active filter, so state must be
// updated before it is called. Requests are served in the idle table. A read or update of the card
// moves the process to a waiting table until the answer brings it back to idle.
extern const t_OperationDescriptor a_spb_InitCbmi[], a_spb_InitCbmid[], a_spb_UpdateCbmi[];

namespace {

// The numbers the upv1 access functions take for the two files, not the card's own file
// identifiers.
constexpr u8 k_EfCbmi = 32, k_EfCbmid = 34;
constexpr u16 k_CapiListen = 0x0308, k_CapiPage = 0x031B;
// The order matters: tests such as `v_InitCbmi < k_Done` cover not started, running and failed at
// once, and ReadFilterReq indexes a table with the first three values.
constexpr u8 k_NotStarted = 0, k_Running = 1, k_Failed = 2, k_Done = 3;
// Must cover a message header and two body octets, since AnswerWanted reads the second body octet
// from the kept copy.
constexpr u16 k_ReqSize = 16;

// The process's whole state, reset in one go by spb0_0InitProcess. The active filter is not here:
// it stays in its parameter block and ActiveFilter reads it each time.
struct t_spb_State {
  u8 v_NbMaxMsgId = 0;
  // Length of the file's data as read, kept because the later update request needs it;
  // v_NbMaxMsgId is derived from it but capped at 15.
  u16 v_CbmiLength = 0;
  t_spb_MsgIdList s_Filter = {};
  u8 v_NbMaxDownload = 0;
  u8 v_NbDownload = 0;
  u16 a_Download[SPB_MAX_DOWNLOAD_ID] = {};
  u16 v_LocalCode = 0xFFFF;
  u8 v_InitCbmi = k_NotStarted, v_InitCbmid = k_NotStarted;
  // Laid out like the start of a page: octets 2 and 3 are the message identifier, and octets 2 to
  // 5 are what PageInd compares.
  u8 a_ZoneHeader[6] = {};
  bool v_Zone = false;
  // Aligned because InitReq reads these octets back as a t_MsgHeader.
  alignas(8) u8 a_InitReq[k_ReqSize] = {};  // the start-init request being served
  u8 v_SaveFrom = 0;                        // the save request kept during the card's update
  // Becomes s_Filter only when the card confirms the update; until then the old filter stays in
  // force.
  t_spb_MsgIdList s_Saving = {};
};
t_spb_State s;
// The messaging application's list, as it registered it (kept across process starts).
t_spb_AppCbList s_spb_AppCbList = {nullptr, nullptr};

// Null for an object that is not a message, such as a timer expiry, so a handler that can be
// reached by one must test the result.
const t_MsgHeader* Msg(const t_RtkObject* o) {
  return o != nullptr && o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message : nullptr;
}
u8 From(const t_MsgHeader* m) { return Rtk_IdentityProcess(m->s_Transmitter); }
void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }
void SendAppi(u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPB, vp_To, 0, vp_Op, pp_Body, vp_Len);
}
const t_MsgHeader* InitReq() { return reinterpret_cast<const t_MsgHeader*>(s.a_InitReq); }
// Copies the request, because the answer may be due only after the card has replied. The length is
// cut to what was kept, so that later body reads stay inside the copy.
void KeepInitReq(const t_MsgHeader* m) {
  std::memset(s.a_InitReq, 0, sizeof s.a_InitReq);
  const u16 n = m->v_Length < k_ReqSize ? m->v_Length : k_ReqSize;
  std::memcpy(s.a_InitReq, m, n);
  reinterpret_cast<t_MsgHeader*>(s.a_InitReq)->v_Length = n;
}
bool AnswerWanted() { return upv_BodyLen(InitReq()) >= 2 && upv_Body(InitReq())[1] == SPV_START_INIT_ANSWER; }

// The first octet of the stored block, or no filter when the block does not exist.
u8 ActiveFilter() {
  const u8* b = hfd2_30ReadBlockNameInRamImage(SPB_ACTIVE_FILTER_BLOCK);
  return b != nullptr ? b[0] : SPB_FILTER_NONE;
}
u16 StoredLocalCode() {
  const u8* b = hfd2_30ReadBlockNameInRamImage(SPB_LOCAL_CODE_BLOCK);
  return b != nullptr ? static_cast<u16>(b[0] << 8 | b[1]) : 0xFFFF;
}

// Only the first vp_N entries count, so the 0xFFFF filling behind them never matches and an empty
// list matches nothing.
bool InList(const u16* pp_Ids, u8 vp_N, u16 vp_Id) {
  for (u8 i = 0; i < vp_N; ++i)
    if (pp_Ids[i] == vp_Id) return true;
  return false;
}
bool InFilter(u16 vp_Id) { return InList(s.s_Filter.a_MsgId, s.s_Filter.v_NbMsgId, vp_Id); }
bool InDownload(u16 vp_Id) { return InList(s.a_Download, s.v_NbDownload, vp_Id); }
u16 ZoneId() { return static_cast<u16>(s.a_ZoneHeader[2] << 8 | s.a_ZoneHeader[3]); }

// spb3_10SendSmscbListenReq: mode 0 with the identifiers (a leading octet, then each
// identifier big-endian), or 255 for every message.
void ListenReq() {
  // Until EF CBMI is done the chosen filter is ignored, the local code included; only download and
  // zone identifiers are then requested.
  u8 a = ActiveFilter();
  if (s.v_InitCbmi < k_Done) a = SPB_FILTER_NONE;
  // Room for the leading octet and the largest possible set: 15 filter identifiers, 10 download
  // identifiers and one zone identifier, 53 octets. A new source of identifiers must enlarge it.
  u8 list[1 + 2 * (SPB_MAX_MSG_ID + SPB_MAX_DOWNLOAD_ID + 1)] = {0};
  u16 n = 1;
  // Appends one identifier, high octet first: with 0x0032 and 0x00DD the list becomes 00 00 32 00
  // DD and n is 5.
  auto add = [&](u16 id) {
    list[n++] = static_cast<u8>(id >> 8);
    list[n++] = static_cast<u8>(id);
  };
  if (a == SPB_FILTER_CBMI)
    for (u8 i = 0; i < s.s_Filter.v_NbMsgId; ++i) add(s.s_Filter.a_MsgId[i]);
  if (a == SPB_FILTER_LOCAL && s.v_LocalCode != 0xFFFF) add(s.v_LocalCode);
  // Mode 255 already asks for every message, so the list is neither completed nor sent.
  if (a != SPB_FILTER_ALL) {
    for (u8 i = 0; i < s.v_NbDownload; ++i) add(s.a_Download[i]);
    // The zone identifier is left out when the CBMI filter has already put it in the list.
    if (s.v_Zone && !(a == SPB_FILTER_CBMI && InFilter(ZoneId()))) add(ZoneId());
  }
  const t_guf_CapiValue v[3] = {{a == SPB_FILTER_ALL ? 255u : 0u, nullptr, 0},
                                {0, a == SPB_FILTER_ALL ? nullptr : list, a == SPB_FILTER_ALL ? u16{0} : n},
                                {0, nullptr, 0}};
  u8 buf[GUF_CAPI_HEADER + sizeof list + 16];
  const u16 len = guf3_5CapiBuildMsg(k_CapiListen, buf, sizeof buf, v, 3);
  // A result shorter than the header means nothing usable was built; it would also make the copy
  // length below wrap round.
  if (len < GUF_CAPI_HEADER) return;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(len));
  if (m == nullptr) return;
  std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), buf + GUF_CAPI_HEADER, len - GUF_CAPI_HEADER);
  m->v_Length = len;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPB), Rtk_Identity(0, PROCESS_RR), k_CapiListen, m);
}

// The state of the start-init while it is not done, then the access result for the file.
// ReadFilterReq reports the same 0x21 and 1 for running and failed.
u8 CbmiService() {
  if (s.v_InitCbmi == k_NotStarted) return 0;
  if (s.v_InitCbmi == k_Running) return 0x21;
  if (s.v_InitCbmi == k_Failed) return 1;
  return upv1_13TestAllAccessFiles(k_EfCbmi);
}
void SendServices(u8 vp_To, t_OperationType vp_Op) {
  u8 b[36] = {};
  b[0] = 9, b[1] = CbmiService(), b[2] = ActiveFilter();
  SendAppi(vp_To, vp_Op, b, sizeof b);
}
// The filter list reported is EF CBMI's whatever filter is active, and the range counts stay 0.
void SendStatus(u8 vp_To, t_OperationType vp_Op) {
  t_spb_AppiStatusInfo i = {};
  i.v_ActiveList = ActiveFilter(), i.v_FilterList = SPB_FILTER_CBMI, i.v_NbMsgId = s.s_Filter.v_NbMsgId;
  i.v_NbMaxMsgId = s.v_NbMaxMsgId;
  SendAppi(vp_To, vp_Op, &i, sizeof i);
}
void FilterErr(u8 vp_To, t_OperationType vp_Op, u8 vp_Select, u8 vp_Cause, u8 vp_Filter) {
  const t_spb_AppiFilterErr e = {vp_Select, vp_Cause, vp_Filter};
  SendAppi(vp_To, vp_Op, &e, sizeof e);
}
// Passes on the first four body octets of the card's error; a shorter body is filled with zeros.
void ForwardSimError(const t_MsgHeader* m) {
  u8 b[4] = {};
  if (m->v_Length > sizeof(t_MsgHeader)) {
    const u16 n = static_cast<u16>(m->v_Length - sizeof(t_MsgHeader));
    std::memcpy(b, reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader), n < sizeof b ? n : sizeof b);
  }
  upv_SendSpv(PROCESS_SPB, PROCESS_ACC, SPV_SIM_ERROR_IND, b, sizeof b);
}
// Gives the two error octets an application or the access process expects: the selector 0x47 and
// the decoded cause, which is 0 when the message is too short to hold one.
u8 SimCause(const t_MsgHeader* m, u8* pp_Select) {
  const auto* e = reinterpret_cast<const t_sap_MobiErr*>(m);
  *pp_Select = 0x47;
  return m->v_Length >= sizeof(t_sap_MobiErr) ? upv0_90DecodeSimErrorCause(e) : 0;
}
// The binary read answer: {index, length (2 octets), data}; null when the body is short.
const u8* ReadData(const t_MsgHeader* m, u16* pp_Len) {
  *pp_Len = 0;
  const u16 n = upv_BodyLen(m);
  if (n < 3) return nullptr;
  const u8* b = upv_Body(m);
  // The length given in the answer is cut to the octets received: a 10-octet body that announces
  // 20 yields 7.
  u16 len = static_cast<u16>(b[1] << 8 | b[2]);
  if (len > n - 3) len = static_cast<u16>(n - 3);
  *pp_Len = len;
  return b + 3;
}

// ---- Start-inits (EF CBMI and EF CBMID from the card, or from the memory manager's flash copy
// when the card has none) ------------------------------------------------------------------------------

t_RtkState StartCbmid() {
  // Marked as running and emptied first, so that identifiers of an earlier start cannot match a
  // page while the read is pending.
  s.v_InitCbmid = k_Running;
  s.v_NbDownload = s.v_NbMaxDownload = 0;
  for (u16& id : s.a_Download) id = 0xFFFF;
  // The file is read only when the low four bits of its access result are 2 and the read request
  // is accepted. Otherwise the start-init ends at once with no download identifiers, which counts
  // as done, not as failed.
  if ((upv1_13TestAllAccessFiles(k_EfCbmid) & 0x0F) != 2 || !upv1_15SimAllowedBinaryReadReq(PROCESS_SPB, k_EfCbmid)) {
    s.v_InitCbmid = k_Done;
    if (AnswerWanted()) acc3_130EndOfSpvInit(PROCESS_SPB, InitReq());
    return nullptr;
  }
  return a_spb_InitCbmid;
}

t_RtkState StartCbmi() {
  // A new card: the messaging application's list is emptied (the subjects chosen for the card
  // before mean nothing on this one); the same card: the application's list is loaded again.
  if (gv_FlagNewSIM != 0) {
    // Cleared before the reset runs, so the next start with the same card takes the reload branch.
    gv_FlagNewSIM = 0;
    if (s_spb_AppCbList.p_Reset != nullptr) s_spb_AppCbList.p_Reset();
  } else if (s_spb_AppCbList.p_Reload != nullptr) {
    s_spb_AppCbList.p_Reload();
  }
  s.v_InitCbmi = k_Running;
  s.s_Filter = {};
  for (u16& id : s.s_Filter.a_MsgId) id = 0xFFFF;
  s.v_NbMaxMsgId = 0;
  // The local code comes from the parameter store, not the card, so it is available even when EF
  // CBMI cannot be read.
  s.v_LocalCode = StoredLocalCode();
  // Without a read to wait for, the applications still get their indications and the requester its
  // answer, with an empty filter.
  if (!upv1_15SimAllowedBinaryReadReq(PROCESS_SPB, k_EfCbmi)) {
    s.v_InitCbmi = k_Done;
    SendServices(PROCESS_MMI, APPI_CB_SERVICES_IND);
    SendStatus(PROCESS_MMI, APPI_CB_STATUS_IND);
    if (AnswerWanted()) acc3_130EndOfSpvInit(PROCESS_SPB, InitReq());
    return nullptr;
  }
  return a_spb_InitCbmi;
}

t_RtkState StartInitReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // Must come before StartCbmi or StartCbmid, which may answer the request at once through
  // InitReq.
  KeepInitReq(m);
  return m->v_OperationType == SPV_CB_START_INIT_CBMI_REQ ? StartCbmi() : StartCbmid();
}

t_RtkState CbmiReadCnf(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), &n);
  s.v_CbmiLength = n;
  // Two octets an identifier, at most 15: 10 octets give 5 and 40 octets still give 15. A short
  // answer gives 0, so no identifier can be saved later.
  s.v_NbMaxMsgId = static_cast<u8>(n / 2 < SPB_MAX_MSG_ID ? n / 2 : SPB_MAX_MSG_ID);
  s.s_Filter.v_NbMsgId = spb2_ReadIdentifiers(d, n, s.s_Filter.a_MsgId, s.v_NbMaxMsgId);
  for (u8 i = s.v_NbMaxMsgId; i < SPB_MAX_MSG_ID; ++i) s.s_Filter.a_MsgId[i] = 0xFFFF;
  // Must precede ListenReq, which ignores the filter while the state is below k_Done.
  s.v_InitCbmi = k_Done;
  ListenReq();
  SendServices(PROCESS_MMI, APPI_CB_SERVICES_IND);
  SendStatus(PROCESS_MMI, APPI_CB_STATUS_IND);
  if (AnswerWanted()) acc3_130EndOfSpvInit(PROCESS_SPB, InitReq());
  return a_spb_InitIdle;
}

// A read error ends the start-init with ERR {0x47, the card's cause}, forwarded to the access process.
t_RtkState InitReadErr(const t_MsgHeader* m) {
  u8 sel = 0;
  const u8 cause = SimCause(m, &sel);
  if (AnswerWanted()) acc3_131IncorrectInitPhase(PROCESS_SPB, InitReq(), sel, cause);
  ForwardSimError(m);
  return a_spb_InitIdle;
}

t_RtkState CbmiReadErr(t_RtkObject* o) {
  s.v_InitCbmi = k_Failed;
  SendServices(PROCESS_MMI, APPI_CB_SERVICES_IND);
  return InitReadErr(Msg(o));
}

t_RtkState CbmidReadCnf(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), &n);
  // As for EF CBMI, but at most 10: 24 octets give 10.
  s.v_NbMaxDownload = static_cast<u8>(n / 2 < SPB_MAX_DOWNLOAD_ID ? n / 2 : SPB_MAX_DOWNLOAD_ID);
  s.v_NbDownload = spb2_ReadIdentifiers(d, n, s.a_Download, s.v_NbMaxDownload);
  for (u8 i = s.v_NbMaxDownload; i < SPB_MAX_DOWNLOAD_ID; ++i) s.a_Download[i] = 0xFFFF;
  s.v_InitCbmid = k_Done;
  // If EF CBMI is not done yet, this request carries the download identifiers and the zone's, if
  // one is awaited; the later end of EF CBMI sends the full set.
  ListenReq();
  if (AnswerWanted()) acc3_130EndOfSpvInit(PROCESS_SPB, InitReq());
  return a_spb_InitIdle;
}

t_RtkState CbmidReadErr(t_RtkObject* o) {
  s.v_InitCbmid = k_Failed;
  return InitReadErr(Msg(o));
}

// ---- Application requests -----------------------------------------------------------------------

t_RtkState ActiveFilterReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // An empty body becomes 0xFE, which matches no filter and is therefore refused.
  const u8 f = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 0xFE;
  u8 cause = 0;
  // The local filter needs only a stored code; any other value needs the start of EF CBMI. This
  // test comes first, so before that start even an unknown value is answered as not ready.
  if ((f == SPB_FILTER_LOCAL && s.v_LocalCode == 0xFFFF) || (f != SPB_FILTER_LOCAL && s.v_InitCbmi == k_NotStarted))
    cause = SPB_ERR_NOT_READY;
  else if (f != SPB_FILTER_NONE && f != SPB_FILTER_CBMI && f != SPB_FILTER_LOCAL && f != SPB_FILTER_ALL)
    cause = SPB_ERR_VALUE;
  if (cause != 0) {
    FilterErr(From(m), APPI_CB_ACTIVE_FILTER_ERR, SPB_CAUSE_SELECT, cause, f);
    return nullptr;
  }
  // Saved before ListenReq, which reads the filter back from this block.
  hfd2_31SaveBlockNameInRamImage(SPB_ACTIVE_FILTER_BLOCK, &f);
  // Switching broadcasts off must not lose the zone messages the network service relies on. The
  // last zone header is used again, and no timer is started here.
  if (f == SPB_FILTER_NONE && spn_Line1ZonalIndicatorSet()) s.v_Zone = true;
  ListenReq();
  const u8 b[3] = {f, static_cast<u8>(f == SPB_FILTER_LOCAL ? SPB_FILTER_LOCAL : SPB_FILTER_CBMI),
                   s.s_Filter.v_NbMsgId};
  SendAppi(From(m), APPI_CB_ACTIVE_FILTER_CNF, b, sizeof b);
  if (f != SPB_FILTER_LOCAL) SendStatus(PROCESS_MMI, APPI_CB_STATUS_IND);
  return nullptr;
}

t_RtkState ReadFilterReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 f = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 0;
  const u8 access = upv1_13TestAllAccessFiles(k_EfCbmi);
  // The local code is answered in any state; the card's list only when its start-init is done and
  // the file is accessible.
  if (f == SPB_FILTER_LOCAL || (f == SPB_FILTER_CBMI && s.v_InitCbmi == k_Done && (access & 0x0F) == 2)) {
    t_spb_AppiFilter a = {};
    a.s_MsgIdList = s.s_Filter;
    a.s_MsgIdRangeList.a_MsgIdRange[0] = a.s_MsgIdRangeList.a_MsgIdRange[1] = 0xFFFF;
    a.v_LocalCode = s.v_LocalCode, a.v_FilterList = f, a.v_NbMaxMsgId = s.v_NbMaxMsgId;
    SendAppi(From(m), APPI_CB_READ_FILTER_CNF, &a, sizeof a);
    return nullptr;
  }
  u8 cause = SPB_ERR_VALUE;
  if (f == SPB_FILTER_CBMI) {
    // Indexed by the start-init state: not started 202, running 0x21, failed 1. The test against
    // k_Done keeps the index within the table.
    static const u8 k_ByState[3] = {SPB_ERR_NOT_READY, 0x21, 1};
    cause = s.v_InitCbmi < k_Done ? k_ByState[s.v_InitCbmi] : access;
  }
  FilterErr(From(m), APPI_CB_READ_FILTER_ERR, SPB_CAUSE_SELECT, cause, f);
  return nullptr;
}

t_RtkState SaveFilterReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_spb_AppiFilter q = {};
  const u16 n = upv_BodyLen(m);
  // A short body leaves the remaining fields 0, so a missing filter list is refused below as a
  // wrong value.
  std::memcpy(&q, upv_Body(m), n < sizeof q ? n : sizeof q);
  if (q.v_FilterList == SPB_FILTER_LOCAL) {
    s.v_LocalCode = q.v_LocalCode;
    const u8 b[2] = {static_cast<u8>(q.v_LocalCode >> 8), static_cast<u8>(q.v_LocalCode)};
    hfd2_31SaveBlockNameInRamImage(SPB_LOCAL_CODE_BLOCK, b);
    const u8 c[1] = {SPB_FILTER_LOCAL};
    SendAppi(From(m), APPI_CB_SAVE_FILTER_CNF, c, sizeof c);
    return nullptr;
  }
  // The count is checked before it is used as an index, against both the array size and the file's
  // capacity. Before the start-init the capacity is 0, so a list with entries fails here and is
  // answered as not ready.
  if (q.v_FilterList != SPB_FILTER_CBMI || q.s_MsgIdList.v_NbMsgId >= 16 || q.s_MsgIdList.v_NbMsgId > s.v_NbMaxMsgId) {
    FilterErr(From(m), APPI_CB_SAVE_FILTER_ERR, SPB_CAUSE_SELECT,
              q.v_FilterList == SPB_FILTER_CBMI && q.s_MsgIdList.v_NbMsgId < 16 && s.v_InitCbmi == k_NotStarted
                  ? SPB_ERR_NOT_READY
                  : SPB_ERR_VALUE,
              q.v_FilterList);
    return nullptr;
  }
  // Reached before the start-init only by an empty list, which passes the count test above.
  if (s.v_InitCbmi == k_NotStarted) {
    FilterErr(From(m), APPI_CB_SAVE_FILTER_ERR, SPB_CAUSE_SELECT, SPB_ERR_NOT_READY, q.v_FilterList);
    return nullptr;
  }
  // The identifiers, then 0xFF, over the file's maximum (GSM 11.11 10.3.13).
  u8 data[2 * SPB_MAX_MSG_ID];
  // With room for 5 identifiers and 2 to save, 4 octets hold identifiers and the other 6 stay
  // 0xFF, which also erases older entries on the card.
  std::memset(data, 0xFF, sizeof data);
  for (u8 i = 0; i < q.s_MsgIdList.v_NbMsgId; ++i)
    data[2 * i] = static_cast<u8>(q.s_MsgIdList.a_MsgId[i] >> 8),
             data[2 * i + 1] = static_cast<u8>(q.s_MsgIdList.a_MsgId[i]);
  const u16 len = static_cast<u16>(2 * s.v_NbMaxMsgId);
  if (!upv1_16SimAllowedBinaryUpdReq(PROCESS_SPB, k_EfCbmi, len, data, s.v_CbmiLength)) {
    FilterErr(From(m), APPI_CB_SAVE_FILTER_ERR, SPB_CAUSE_SELECT,
              upv1_13TestAllAccessFiles(static_cast<u16>(k_EfCbmi | UPV_FOR_WRITING)), q.v_FilterList);
    return nullptr;
  }
  // Set only once the update request is accepted; the answer to the application comes later, from
  // CbmiUpdateCnf or CbmiUpdateErr.
  s.v_SaveFrom = From(m);
  s.s_Saving = q.s_MsgIdList;
  return a_spb_UpdateCbmi;
}

t_RtkState CbmiUpdateCnf(t_RtkObject*) {
  s.s_Filter = s.s_Saving;
  // The saved request may hold any values behind its count, so they are set to the unused mark.
  for (u8 i = s.s_Filter.v_NbMsgId; i < SPB_MAX_MSG_ID; ++i) s.s_Filter.a_MsgId[i] = 0xFFFF;
  ListenReq();
  const u8 c[1] = {SPB_FILTER_CBMI};
  SendAppi(s.v_SaveFrom, APPI_CB_SAVE_FILTER_CNF, c, sizeof c);
  SendStatus(PROCESS_MMI, APPI_CB_STATUS_IND);
  return a_spb_InitIdle;
}

// The filter in use is untouched, so no new listen request is needed.
t_RtkState CbmiUpdateErr(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  u8 sel = 0;
  const u8 cause = SimCause(m, &sel);
  FilterErr(s.v_SaveFrom, APPI_CB_SAVE_FILTER_ERR, sel, cause, SPB_FILTER_CBMI);
  ForwardSimError(m);
  return a_spb_InitIdle;
}

t_RtkState StatusReq(t_RtkObject* o) {
  SendStatus(From(Msg(o)), APPI_CB_STATUS_CNF);
  return nullptr;
}
t_RtkState ServicesReq(t_RtkObject* o) {
  SendServices(From(Msg(o)), APPI_CB_SERVICES_CNF);
  return nullptr;
}
t_RtkState NewStatusInd(t_RtkObject*) {
  SendServices(PROCESS_MMI, APPI_CB_SERVICES_IND);
  return nullptr;
}

// ---- Pages ----------------------------------------------------------------------------------------

void ZoneAnswer(const t_spb_DecodedSmsCb* pp_Page) {
  u8 b[32] = {};
  std::memcpy(b, s.a_ZoneHeader, sizeof s.a_ZoneHeader);
  // At most 12 characters of the text, then a 0 octet.
  for (u8 i = 0; pp_Page != nullptr && i < 12 && pp_Page->a_Data[i] != 0; ++i)
    b[6 + i] = static_cast<u8>(pp_Page->a_Data[i]);
  upv_SendSpv(PROCESS_SPB, PROCESS_ACC, SPV_CB_SMSCB_DATA_IND, b, sizeof b);
}

// Sends the application the page twice, first decoded and then raw. pp_LengthAndPage must hold all
// 89 octets, even for a shorter page.
void Deliver(const u8* pp_LengthAndPage, const t_spb_DecodedSmsCb& d) {
  SendAppi(PROCESS_MMI, APPI_CB_RECEIVE_MSG_IND, &d, sizeof d);
  u8 raw[1 + SPB_PAGE + 15] = {};
  std::memcpy(raw, pp_LengthAndPage, 1 + SPB_PAGE);
  SendAppi(PROCESS_MMI, APPI_CB_RECEIVE_MSG_PDU_IND, raw, sizeof raw);
}

// spb1_15CapiRmiSmscbDataInd: parameter 0 holds the length octet and the page.
t_RtkState PageInd(t_RtkObject* o) {
  t_MsgHeader* m = const_cast<t_MsgHeader*>(Msg(o));
  T_capi_decode_table dcd;
  u16 n = 0;
  const u8* v =
      guf3_1CapiDecodeMsg(k_CapiPage, reinterpret_cast<u8*>(m), &dcd) ? guf3_6CapiParameterValue(0, &dcd, &n) : nullptr;
  u8 page[1 + SPB_PAGE];
  // Zeroed so that a short page reads as zeros up to its full 88 octets when it is decoded or
  // forwarded.
  std::memset(page, 0, sizeof page);
  // Six octets are the page's header: serial number, message identifier, coding scheme and page
  // parameter. All of them are read below.
  if (v == nullptr || n < 6) {
    Report(0x64010F00u);
    return nullptr;
  }
  page[0] = static_cast<u8>(n < SPB_PAGE ? n : SPB_PAGE);
  std::memcpy(page + 1, v, page[0]);
  const u8* p = page + 1;
  const u16 id = static_cast<u16>(p[2] << 8 | p[3]);
  // Download comes before any filter: an identifier listed in both files goes to the toolkit and
  // is never shown to the user.
  if (InDownload(id)) {
    // Data download to the SIM (GSM 11.14 7.1.2) when the terminal profile announces it: its
    // first octet's bit 2 (cell broadcast data download; bit 1 is SMS-PP's).
    if ((a_upv_TerminalProfile[0] & 0x04) != 0 && s.v_InitCbmid == k_Done) {
      // The length octet and the full page, then three zero octets.
      u8 b[4 + SPB_PAGE] = {};
      b[0] = page[0];
      std::memcpy(b + 1, p, SPB_PAGE);
      upv_SendSpv(PROCESS_SPB, PROCESS_STK, APPI_CB_DOWNLOAD_IND, b, sizeof b);
    } else {
      Report(0x64010F00u | (id & 0xFF));
    }
    return nullptr;
  }
  // Identifiers 0x1000 to 0x10FF that EF CBMID does not list, even when the filter accepts every
  // message.
  if ((id >> 8) == 0x10) return nullptr;  // reserved for data download: dropped
  t_spb_DecodedSmsCb d;
  spb2_7DecodeSmsCb(p, page[0], &d);
  // Tracks whether anyone took the page. One that nobody took is reported with the low octet of
  // its identifier: 0x0032 gives 0x64010F32.
  bool used = false;
  const u8 a = ActiveFilter();
  if (s.v_InitCbmi == k_Done && (a == SPB_FILTER_ALL || (a == SPB_FILTER_CBMI && InFilter(id)) ||
                                 (a == SPB_FILTER_LOCAL && id == s.v_LocalCode))) {
    Deliver(page, d);
    used = true;
  }
  // Compares identifier, coding scheme and page parameter. The serial number in octets 0 and 1 is
  // left out, so a new update of the same message still matches.
  if (s.v_Zone && std::memcmp(p + 2, s.a_ZoneHeader + 2, 4) == 0) {
    // Stopped before the answer, so that a later expiry does not send a second, empty one.
    RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_SPB), SPB_ZONE_TIMER));
    // Cleared before ListenReq, which would otherwise ask RR for the zone identifier again.
    s.v_Zone = false;
    ZoneAnswer(&d);
    ListenReq();
    // With no filter active the application gets the zone page as well; under another filter it
    // gets the page only if that filter accepts it.
    if (a == SPB_FILTER_NONE && !used) Deliver(page, d);
    used = true;
  }
  if (!used) Report(0x64010F00u | (id & 0xFF));
  return nullptr;
}

// spb1_30SpvCbListenFilterReq: the access process waits for a zone message.
t_RtkState ListenFilterReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // Zeroed first, so a short request leaves no octets of the previous zone.
  std::memset(s.a_ZoneHeader, 0, sizeof s.a_ZoneHeader);
  const u16 n = upv_BodyLen(m);
  std::memcpy(s.a_ZoneHeader, upv_Body(m), n < sizeof s.a_ZoneHeader ? n : sizeof s.a_ZoneHeader);
  s.v_Zone = true;
  ListenReq();
  const t_TimerID t = Rtk_TimerId(Rtk_Identity(0, PROCESS_SPB), SPB_ZONE_TIMER);
  // A new request replaces the one being waited for and starts the full wait again.
  RtkStopTimer(t);
  RtkStartTimer(t, Rtk06_3DetermineTaskNumber(PROCESS_SPB), SPB_ZONE_TICKS, RTK_TIMER_ONE_SHOT, 0);
  return nullptr;
}

// The wait has run out: the access process still gets an answer, without text, and RR a list
// without the zone identifier.
t_RtkState ZoneTimer(t_RtkObject*) {
  s.v_Zone = false;
  ZoneAnswer(nullptr);
  ListenReq();
  return nullptr;
}

// Reports the low 16 bits of the operation, so 0x2806 gives 0x64642806; an object that is not a
// message gives 0x64640000.
t_RtkState Unexpected(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  Report(0x64640000u | (m != nullptr ? (m->v_OperationType & 0xFFFFu) : 0u));
  return nullptr;
}

}  // namespace

// For handlers that may return a new state. Those under SPB_STAY have no next state in their row,
// so one that begins to wait for the card must move to SPB_ROW.
#define SPB_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
#define SPB_STAY(op, handler) RTK_ROW(op, handler, nullptr)

extern const t_OperationDescriptor a_spb_InitIdle[] = {
    SPB_ROW(SPV_CB_START_INIT_CBMI_REQ, StartInitReq),
    SPB_ROW(SPV_CB_START_INIT_CBMID_REQ, StartInitReq),
    SPB_STAY(APPI_CB_ACTIVE_FILTER_REQ, ActiveFilterReq),
    SPB_STAY(APPI_CB_READ_FILTER_REQ, ReadFilterReq),
    SPB_ROW(APPI_CB_SAVE_FILTER_REQ, SaveFilterReq),
    SPB_STAY(APPI_CB_STATUS_REQ, StatusReq),
    SPB_STAY(APPI_CB_SERVICES_REQ, ServicesReq),
    SPB_STAY(SPV_NEW_STATUS_IND, NewStatusInd),
    SPB_STAY(k_CapiPage, PageInd),
    SPB_STAY(SPV_CB_LISTEN_FILTER_REQ, ListenFilterReq),
    SPB_STAY(SPB_ZONE_TIMER, ZoneTimer),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
// Answers from the card and from the memory manager's copy share handlers. The save row keeps
// other messages back while the read is pending, so no request meets a half-filled filter.
extern const t_OperationDescriptor a_spb_InitCbmi[] = {
    SPB_ROW(MOBI_SAP_BINARY_READ_CNF, CbmiReadCnf),
    SPB_ROW(MOBI_SAP_BINARY_READ_ERR, CbmiReadErr),
    SPB_ROW(MOBI_SMM_BINARY_READ_CNF, CbmiReadCnf),
    SPB_ROW(MOBI_SMM_BINARY_READ_ERR, CbmiReadErr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
extern const t_OperationDescriptor a_spb_InitCbmid[] = {
    SPB_ROW(MOBI_SAP_BINARY_READ_CNF, CbmidReadCnf),
    SPB_ROW(MOBI_SAP_BINARY_READ_ERR, CbmidReadErr),
    SPB_ROW(MOBI_SMM_BINARY_READ_CNF, CbmidReadCnf),
    SPB_ROW(MOBI_SMM_BINARY_READ_ERR, CbmidReadErr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
// Holding back other messages here also protects v_SaveFrom and s_Saving, which have room for a
// single save.
extern const t_OperationDescriptor a_spb_UpdateCbmi[] = {
    SPB_ROW(MOBI_SAP_BINARY_UPDATE_CNF, CbmiUpdateCnf),
    SPB_ROW(MOBI_SAP_BINARY_UPDATE_ERR, CbmiUpdateErr),
    SPB_ROW(MOBI_SMM_BINARY_UPDATE_CNF, CbmiUpdateCnf),
    SPB_ROW(MOBI_SMM_BINARY_UPDATE_ERR, CbmiUpdateErr),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};
extern const t_OperationDescriptor a_spo_Idle[] = {
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

void spb0_1RegisterAppCbList(const t_spb_AppCbList* pp_List) {
  // Copied by value, so the caller's structure need not outlive the call; null removes the
  // registration.
  s_spb_AppCbList = pp_List != nullptr ? *pp_List : t_spb_AppCbList{nullptr, nullptr};
}

void spb0_0InitProcess() {
  // Must be complete before the instance is created. The application's list lies outside `s` and
  // so survives this reset.
  s = {};
  for (u16& id : s.s_Filter.a_MsgId) id = 0xFFFF;
  for (u16& id : s.a_Download) id = 0xFFFF;
  upv0_4CreateInstance(PROCESS_SPB);
}
