// Network supervisor: the names the handset shows for the network (EF SPN, the
// CPHS operator name and its short form, EF OPL/PNN), the acting HPLMN, and the
// registration indication that carries them.
#include <cstring>

#include "accessi.h"
#include "dsc0low.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "spn_priv.h"
#include "upvsap.h"

t_spn_SpnInfo s_spn_SpnInfo = {};
t_spn_OnsfInfo s_spn_OnsfInfo = {};
t_spn_PnnName s_spn_PnnName = {};
u16 v_spn_ActingHplmnMccValue = SPN_NONE, v_spn_ActingHplmnMncValue = SPN_NONE;
u8 v_spn_ActingHplmnReadOk = 0;
t_spn_OplRecord a_spn_OplContents[SPN_MAX_OPL] = {};
u8 v_spn_OplRecordsNum = 0, v_spn_OplRecordsLength = 0, v_spn_OplReadOk = 0, v_spn_PnnRecordsNum = 0,
   v_spn_PnnRecordsLength = 0, v_spn_PnnReadOk = 0, v_spn_PnnRecPtr = 0;
u16 v_spn_LastMccSentInInd = SPN_NONE, v_spn_LastMncSentInInd = SPN_NONE, v_spn_LastLacIdSentInInd = SPN_NO_LAC;

// The operator-name corrections of this build: none.
extern const t_spn_NameCorrection a_spn_SpnRegionCorrections[] = {{nullptr, nullptr}};
extern const t_spn_NameCorrection a_spn_SpnBrandCorrections[] = {{nullptr, nullptr}};
extern const t_spn_NameCorrection a_spn_OnsCorrections[] = {{nullptr, nullptr}};
extern const u8 v_spn_NbSpnRegionCorrections = 0, v_spn_NbSpnBrandCorrections = 0, v_spn_NbOnsCorrections = 0;

namespace {

constexpr u16 k_SetupBlock = 0x0700;
constexpr u8 k_DisplayFont = 4;
constexpr u16 k_OneLineWidth = 129;

u8 v_spn_OplReadIndex = 0;  // the OPL record being read (1-based)
// The PNN list request: the records to read, the names read.
u8 a_spn_PnnRecList[SPN_MAX_PNN] = {};
u8 v_spn_PnnListLength = 0, v_spn_PnnListLengthIndex = 0, v_spn_PnnListRunning = 0;
t_spn_AppiGetPnnListCnf s_spn_PnnListCnf = {};
t_upv_RcvObject s_spn_PnnListReq = {};

void ClearPnnName() { spn1_151DecodeNitzNetworkName(nullptr, 0, &s_spn_PnnName); }

void SetText(char* pp_Out, const char* pp_Text) {
  std::memset(pp_Out, 0, SPN_NAME_SIZE);
  std::strncpy(pp_Out, pp_Text, SPN_NAME_SIZE - 1);
}

// A name as read that begins with a correction's text is replaced by the correction.
void CorrectPrefixOfName(char* pp_Name, const t_spn_NameCorrection* pp_Table, u8 vp_Nb) {
  for (u8 i = 0; i < vp_Nb; ++i)
    if (pp_Table[i].p_From != nullptr &&
        std::strncmp(pp_Name, pp_Table[i].p_From, std::strlen(pp_Table[i].p_From)) == 0)
      return SetText(pp_Name, pp_Table[i].p_To);
}
// A non-empty name that is a prefix of a correction's text is replaced by the correction.
void CorrectNameAsPrefix(char* pp_Name, const t_spn_NameCorrection* pp_Table, u8 vp_Nb) {
  const std::size_t n = std::strlen(pp_Name);
  if (n == 0) return;
  for (u8 i = 0; i < vp_Nb; ++i)
    if (pp_Table[i].p_From != nullptr && std::strncmp(pp_Table[i].p_From, pp_Name, n) == 0)
      return SetText(pp_Name, pp_Table[i].p_To);
}

// The user interface's one-line check (chk_oneline_plmn_display): the name's width in the
// display font is below the line's. Measured with the display driver's font widths until
// the engine provides the check.
bool FitsOneLine(const char* pp_Name) {
  const u16 n = static_cast<u16>(std::strlen(pp_Name));
  return CountImagLength(reinterpret_cast<const u8*>(pp_Name), n, k_DisplayFont) < k_OneLineWidth;
}

void PassNameInit(u8* pp_Passed) {
  if (*pp_Passed) spn1_108SendRegistrationInd();
  *pp_Passed = 1;
}

void FinishSpnInit() {
  spn0_EndOfInit(SPN_INIT_SPN);
  PassNameInit(&s_spn_Status.v_SpnInitPassed);
}

void FinishOnsfInit() {
  spn0_SendServicesInd();
  spn0_EndOfInit(SPN_INIT_ONSF);
  PassNameInit(&s_spn_Status.v_OnsfInitPassed);
}

bool ReadShortName() {
  return spn0_Readable(SPN_FILE_ONS_SHORT) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, SPN_FILE_ONS_SHORT);
}

bool SpnExists() { return s_spn_SpnInfo.v_Coding != UPV_CODING_UNKNOWN && s_spn_SpnInfo.a_SpName[0] != 0; }

void SendPnnInitToSelf() {
  const u8 b[2] = {SPN_INIT_PNN, 0};
  spn0_SendAppi(PROCESS_SPN, 0, SPV_NET_START_INIT_PNN_REQ, b, sizeof b);
}

void AnswerPnnList() {
  s_spn_PnnListCnf.v_Count = v_spn_PnnListLengthIndex;
  spn0_Answer(&s_spn_PnnListReq, APPI_NET_GET_PNN_LIST_CNF, &s_spn_PnnListCnf, sizeof s_spn_PnnListCnf);
  v_spn_PnnListRunning = 0;
}

// ---- Handlers ------------------------------------------------------------------------------

t_RtkState ReadSpName(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  spn1_130DecodeSpnFile(d, len, &s_spn_SpnInfo);
  if (s_spn_SpnInfo.v_Coding == UPV_CODING_GSM) {
    CorrectPrefixOfName(s_spn_SpnInfo.a_SpName, a_spn_SpnRegionCorrections, v_spn_NbSpnRegionCorrections);
    CorrectNameAsPrefix(s_spn_SpnInfo.a_SpName, a_spn_SpnBrandCorrections, v_spn_NbSpnBrandCorrections);
  }
  FinishSpnInit();
  return a_spn_Idle;
}

t_RtkState BadSpnFile(t_RtkObject* o) {
  spn1_130DecodeSpnFile(nullptr, 0, &s_spn_SpnInfo);
  spn0_InitSimError(SPN_INIT_SPN, spn0_Msg(o));
  PassNameInit(&s_spn_Status.v_SpnInitPassed);
  return a_spn_Idle;
}

t_RtkState ReadOnsFile(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  s_spn_OnsfInfo.v_Alphabet = spn1_131DecodeOperatorName(d, len, s_spn_OnsfInfo.a_OnsfName);
  CorrectNameAsPrefix(s_spn_OnsfInfo.a_OnsfName, a_spn_OnsCorrections, v_spn_NbOnsCorrections);
  if (s_spn_OnsfInfo.a_OnsfName[0] != 0 && FitsOneLine(s_spn_OnsfInfo.a_OnsfName)) {
    FinishOnsfInit();
    return a_spn_Idle;
  }
  if (ReadShortName()) return a_spn_WaitReadOpNameShort;
  FinishOnsfInit();  // the long name as it is: no short form to show instead
  return a_spn_Idle;
}

t_RtkState BadOnsFile(t_RtkObject* o) {
  spn0_ForwardSimError(spn0_Msg(o));
  if (ReadShortName()) return a_spn_WaitReadOpNameShort;
  FinishOnsfInit();
  return a_spn_Idle;
}

t_RtkState ReadOnsfFile(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  char name[SPN_NAME_SIZE];
  const u8 alphabet = spn1_131DecodeOperatorName(d, len, name);
  CorrectNameAsPrefix(name, a_spn_OnsCorrections, v_spn_NbOnsCorrections);
  if (name[0] != 0 || s_spn_OnsfInfo.a_OnsfName[0] == 0) {  // an empty short form keeps the long name
    std::memcpy(s_spn_OnsfInfo.a_OnsfName, name, SPN_NAME_SIZE);
    s_spn_OnsfInfo.v_Alphabet = alphabet;
  }
  FinishOnsfInit();
  return a_spn_Idle;
}

t_RtkState BadOnsfFile(t_RtkObject* o) {
  spn0_ForwardSimError(spn0_Msg(o));
  FinishOnsfInit();
  return a_spn_Idle;
}

t_RtkState ActingHplmnReadCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  u16 mcc = SPN_NONE, mnc = SPN_NONE;
  if (len >= 3) upv3_50GetPlmnElements(3, d, &mcc, &mnc);
  v_spn_ActingHplmnMccValue = mcc;
  v_spn_ActingHplmnMncValue = mnc;
  v_spn_ActingHplmnReadOk = mcc != SPN_NONE && mnc != SPN_NONE ? 1 : 0;
  spn0_EndOfInit(SPN_INIT_APLMN);
  return a_spn_Idle;
}

t_RtkState ActingHplmnReadErr(t_RtkObject* o) {
  v_spn_ActingHplmnReadOk = 0;
  spn0_InitSimError(SPN_INIT_APLMN, spn0_Msg(o));
  return a_spn_Idle;
}

void OplDone() {
  v_spn_OplReadOk = 1;
  spn0_EndOfInit(SPN_INIT_OPL);
  if (v_spn_PnnReadOk) spn1_108SendRegistrationInd();
}

t_RtkState OplRecordReadCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), true, &len);
  const u8 i = v_spn_OplReadIndex;
  if (i == 0 || i > v_spn_OplRecordsNum || !spn1_132DecodeOplRecord(d, len, &a_spn_OplContents[i - 1])) {
    v_spn_OplRecordsNum = i == 0 ? 0 : static_cast<u8>(i - 1);  // this record ends the list
    OplDone();
    return a_spn_Idle;
  }
  if (i < v_spn_OplRecordsNum) {
    v_spn_OplReadIndex = static_cast<u8>(i + 1);
    if (upv1_17SimAllowedRecordReadReq(PROCESS_SPN, UPV_EF_OPL, v_spn_OplReadIndex)) return nullptr;
    v_spn_OplRecordsNum = i;
  }
  OplDone();
  return a_spn_Idle;
}

t_RtkState OplRecordReadErr(t_RtkObject* o) {
  v_spn_OplRecordsNum = 0;
  v_spn_OplReadOk = 0;
  spn0_InitSimError(SPN_INIT_OPL, spn0_Msg(o));
  if (v_spn_PnnReadOk) spn1_108SendRegistrationInd();
  return a_spn_Idle;
}

t_RtkState PnnRecordReadCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), true, &len);
  if (v_spn_PnnListRunning) {
    if (v_spn_PnnListLengthIndex < SPN_MAX_PNN)
      spn1_133DecodePnnRecord(d, len, &s_spn_PnnListCnf.a_Names[v_spn_PnnListLengthIndex++]);
    while (v_spn_PnnListLengthIndex < v_spn_PnnListLength) {
      if (upv1_17SimAllowedRecordReadReq(PROCESS_SPN, UPV_EF_PNN, a_spn_PnnRecList[v_spn_PnnListLengthIndex]))
        return nullptr;
      ++v_spn_PnnListLengthIndex;  // not readable: the name stays empty
    }
    AnswerPnnList();
    return a_spn_Idle;
  }
  spn1_133DecodePnnRecord(d, len, &s_spn_PnnName);
  spn0_EndOfInit(SPN_INIT_PNN);
  v_spn_LastMccSentInInd = v_spn_VisitedMcc;
  v_spn_LastMncSentInInd = v_spn_VisitedMnc;
  v_spn_LastLacIdSentInInd = v_spn_LacIdentity;
  spn1_108SendRegistrationInd();
  return a_spn_Idle;
}

t_RtkState PnnRecordReadErr(t_RtkObject* o) {
  if (v_spn_PnnListRunning) {
    v_spn_PnnListRunning = 0;
    const u8 b[2] = {SPN_CAUSE_SELECT_SPV, 0};
    spn0_Answer(&s_spn_PnnListReq, APPI_NET_GET_PNN_LIST_ERR, b, sizeof b);
    return a_spn_Idle;
  }
  v_spn_PnnReadOk = 0;
  ClearPnnName();
  spn0_InitSimError(SPN_INIT_PNN, spn0_Msg(o));
  spn1_108SendRegistrationInd();
  return a_spn_Idle;
}

}  // namespace

// ---- Start-inits and requests ------------------------------------------------------------------

t_RtkState spn1_12StartInitSpnReq(t_RtkObject* o) {
  spn0_StoreInit(o);
  if (spn0_Readable(UPV_EF_SPN) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, UPV_EF_SPN)) return a_spn_InitSpn;
  spn1_130DecodeSpnFile(nullptr, 0, &s_spn_SpnInfo);
  FinishSpnInit();
  return nullptr;
}

t_RtkState spn1_2StartInitOnsfReq(t_RtkObject* o) {
  spn0_StoreInit(o);
  s_spn_OnsfInfo.v_Alphabet = spn1_131DecodeOperatorName(nullptr, 0, s_spn_OnsfInfo.a_OnsfName);
  if (spn0_Readable(SPN_FILE_ONS) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, SPN_FILE_ONS))
    return a_spn_WaitReadOpName;
  if (ReadShortName()) return a_spn_WaitReadOpNameShort;
  FinishOnsfInit();
  return nullptr;
}

t_RtkState spn1_74StartInitActingHplmnReq(t_RtkObject* o) {
  spn0_StoreInit(o);
  if (spn0_Readable(UPV_EF_ACTING_HPLMN) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, UPV_EF_ACTING_HPLMN))
    return a_spn_ActingHplmnInitSimWait;
  v_spn_ActingHplmnReadOk = 0;
  spn0_EndOfInit(SPN_INIT_APLMN);
  return nullptr;
}

t_RtkState spn1_77StartInitOplReq(t_RtkObject* o) {
  spn0_StoreInit(o);
  v_spn_OplReadOk = 0;
  if (v_spn_OplRecordsNum != 0 && v_spn_OplRecordsLength != 0 && spn0_Readable(UPV_EF_OPL)) {
    if (v_spn_OplRecordsNum > SPN_MAX_OPL) v_spn_OplRecordsNum = SPN_MAX_OPL;
    v_spn_OplReadIndex = 1;
    if (upv1_17SimAllowedRecordReadReq(PROCESS_SPN, UPV_EF_OPL, 1)) return a_spn_OplInitSimWait;
  }
  v_spn_OplRecordsNum = 0;
  spn0_EndOfInit(SPN_INIT_OPL);
  return nullptr;
}

t_RtkState spn1_80StartInitPnnReq(t_RtkObject* o) {
  spn0_StoreInit(o);
  if (v_spn_PnnReadOk && v_spn_PnnRecPtr != 0) {
    const u8 rec = v_spn_PnnRecPtr;
    v_spn_PnnRecPtr = 0;
    if (upv1_17SimAllowedRecordReadReq(PROCESS_SPN, UPV_EF_PNN, rec)) return a_spn_PnnInitSimWait;
  }
  if (v_spn_PnnRecordsNum != 0 && v_spn_PnnRecordsLength != 0 && spn0_Readable(UPV_EF_PNN)) {
    if (v_spn_PnnRecordsNum > SPN_MAX_PNN) v_spn_PnnRecordsNum = SPN_MAX_PNN;
    v_spn_PnnReadOk = 1;
    const u8 rec = spn1_190GetPnnRecord(v_spn_VisitedMcc, v_spn_VisitedMnc, v_spn_LacIdentity);
    if (rec != 0 && upv1_17SimAllowedRecordReadReq(PROCESS_SPN, UPV_EF_PNN, rec)) return a_spn_PnnInitSimWait;
    spn0_EndOfInit(SPN_INIT_PNN);
    return nullptr;
  }
  v_spn_PnnReadOk = 0;
  v_spn_OplReadOk = 0;
  ClearPnnName();
  spn0_EndOfInit(SPN_INIT_PNN);
  spn1_108SendRegistrationInd();
  return nullptr;
}

// spn1_83GetPnnListReq: body MCC u16, MNC u16, LAC u16 (0xFFFF every area).
t_RtkState spn1_83GetPnnListReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spn_PnnListReq);
  if (m == nullptr) return nullptr;
  u16 w[3] = {SPN_NONE, SPN_NONE, SPN_NONE};
  std::memcpy(w, spn0_Body(m), spn0_BodyLen(m) < sizeof w ? spn0_BodyLen(m) : sizeof w);
  s_spn_PnnListCnf = {};
  v_spn_PnnListLength = v_spn_PnnListLengthIndex = 0;
  if (v_spn_PnnReadOk) {
    if (w[2] != 0xFFFF) {
      const u8 rec = spn1_190GetPnnRecord(w[0], w[1], w[2]);
      if (rec != 0) a_spn_PnnRecList[v_spn_PnnListLength++] = rec;
    } else if (v_spn_OplReadOk) {
      for (u8 i = 0; i < v_spn_OplRecordsNum && v_spn_PnnListLength < SPN_MAX_PNN; ++i) {
        const u8 p = a_spn_OplContents[i].v_PnnRecordPointer;
        if (p >= 1 && p <= v_spn_PnnRecordsNum && spn1_191OplMatches(&a_spn_OplContents[i], w[0], w[1]))
          a_spn_PnnRecList[v_spn_PnnListLength++] = p;
      }
    }
  }
  if (v_spn_PnnListLength != 0 && upv1_17SimAllowedRecordReadReq(PROCESS_SPN, UPV_EF_PNN, a_spn_PnnRecList[0])) {
    v_spn_PnnListRunning = 1;
    return a_spn_PnnInitSimWait;
  }
  AnswerPnnList();
  return nullptr;
}

t_RtkState spn1_50ServicesReq(t_RtkObject* o) {
  t_upv_RcvObject req = {};
  upv0_30StoreRcvMsg(o, &req);
  const u8 b[2] = {7, static_cast<u8>(v_spn_LengthPlmnSel == 0 ? 1 : upv1_13TestAllAccessFiles(UPV_EF_PLMNSEL))};
  spn0_Answer(&req, APPI_NET_SERVICES_CNF, b, sizeof b);
  return nullptr;
}

t_RtkState spn1_9NewStatusInd(t_RtkObject*) {
  spn0_SendServicesInd();
  return nullptr;
}

// ---- Shared ---------------------------------------------------------------------------------

void spn1_0ResetNames() {
  spn1_130DecodeSpnFile(nullptr, 0, &s_spn_SpnInfo);
  s_spn_OnsfInfo.v_Alphabet = spn1_131DecodeOperatorName(nullptr, 0, s_spn_OnsfInfo.a_OnsfName);
  ClearPnnName();
  v_spn_ActingHplmnMccValue = v_spn_ActingHplmnMncValue = SPN_NONE;
  v_spn_ActingHplmnReadOk = 0;
  v_spn_OplRecordsNum = v_spn_OplRecordsLength = v_spn_OplReadOk = 0;
  v_spn_PnnRecordsNum = v_spn_PnnRecordsLength = v_spn_PnnReadOk = v_spn_PnnRecPtr = 0;
  v_spn_LastMccSentInInd = v_spn_LastMncSentInInd = SPN_NONE;
  v_spn_LastLacIdSentInInd = SPN_NO_LAC;
  v_spn_PnnListRunning = 0;
}

void spn1_41ListInfoInd(const t_MsgHeader* pp_Msg) {
  const u16 n = spn0_BodyLen(pp_Msg);
  if (n < 1) return;
  const u8* b = spn0_Body(pp_Msg);
  for (u16 i = 0; i < b[0] && 1u + 4u * (i + 1u) <= n; ++i) {
    const u8* e = b + 1 + 4 * i;  // index, type, number of records, record length
    if (e[0] == UPV_EF_PNN) {
      v_spn_PnnRecordsNum = e[2];
      v_spn_PnnRecordsLength = e[3];
    } else if (e[0] == UPV_EF_OPL) {
      v_spn_OplRecordsNum = e[2];
      v_spn_OplRecordsLength = e[3];
    } else if (e[0] >= SPN_FILE_ZONE_CACHE && e[0] < SPN_FILE_ZONE_CACHE + SPN_NB_ZONES) {
      t_spn_CachexSimInfos& c = s_spn_CachexSimInfos[e[0] - SPN_FILE_ZONE_CACHE];
      c.v_NumberOfRecord = e[2] < SPN_CACHE_RECORDS ? e[2] : SPN_CACHE_RECORDS;
      c.v_LengthOfRecord = e[3];
    }
  }
}

// spn1_190GetPnnRecord.
u8 spn1_190GetPnnRecord(u16 vp_Mcc, u16 vp_Mnc, u16 vp_Lac) {
  if (vp_Mcc == SPN_NONE || vp_Mnc == SPN_NONE) return 0;
  if (!v_spn_PnnReadOk || v_spn_PnnRecordsNum == 0) return 0;
  // Without an operator PLMN list, record 1 names the home network (3GPP TS 31.102 4.2.58):
  // only the home network, so that a visited network never shows the home name.
  if (v_spn_OplRecordsNum == 0 || !v_spn_OplReadOk) return spn0_IsHomePlmn(vp_Mcc, vp_Mnc) ? 1 : 0;
  return spn1_134MatchOpl(a_spn_OplContents, v_spn_OplRecordsNum, vp_Mcc, vp_Mnc, vp_Lac, v_spn_PnnRecordsNum);
}

void spn1_FillNames(char* pp_SpName, u8* pp_SpAlphabet, char* pp_OpName, u8* pp_OpAlphabet) {
  std::memcpy(pp_SpName, s_spn_SpnInfo.a_SpName, SPN_NAME_SIZE);
  *pp_SpAlphabet = s_spn_SpnInfo.v_Coding;
  std::memcpy(pp_OpName, s_spn_OnsfInfo.a_OnsfName, SPN_NAME_SIZE);
  *pp_OpAlphabet = s_spn_OnsfInfo.v_Alphabet;
}

// spn1_108SendRegistrationInd.
void spn1_108SendRegistrationInd() {
  if (v_spn_PnnReadOk && v_spn_OplRecordsNum != 0 && !v_spn_OplReadOk) return;  // the OPL init will send it
  if (v_spn_PnnReadOk && (v_spn_VisitedMcc != v_spn_LastMccSentInInd || v_spn_VisitedMnc != v_spn_LastMncSentInInd ||
                          v_spn_LacIdentity != v_spn_LastLacIdSentInInd)) {
    v_spn_LastMccSentInInd = v_spn_VisitedMcc;
    v_spn_LastMncSentInInd = v_spn_VisitedMnc;
    v_spn_LastLacIdSentInInd = v_spn_LacIdentity;
    const u8 rec = spn1_190GetPnnRecord(v_spn_VisitedMcc, v_spn_VisitedMnc, v_spn_LacIdentity);
    if (rec != 0) {
      v_spn_PnnRecPtr = rec;
      SendPnnInitToSelf();  // the indication follows once the record is read
      return;
    }
    ClearPnnName();
    v_spn_LastMccSentInInd = v_spn_LastMncSentInInd = SPN_NONE;
    v_spn_LastLacIdSentInInd = SPN_NO_LAC;
  }
  t_spn_AppiRegistrationCnf r = {};
  r.v_MccValue = v_spn_VisitedMcc;
  r.v_MncValue = v_spn_VisitedMnc;
  r.v_CellIdentity = v_spn_CellIdentity;
  r.v_LacIdentity = v_spn_LacIdentity;
  r.v_RegState = v_spn_CurrRegState;
  r.v_RoamingValue = s_spn_Status.v_RoamingValue;
  r.v_BandIndication = v_spn_BandIndication;
  spn1_FillNames(r.a_SpName, &r.v_AlphabetSpName, r.a_OperatorName, &r.v_AlphabetOperatorName);
  std::memcpy(r.a_PnnName, s_spn_PnnName.a_Text, SPN_NAME_SIZE);
  r.v_PnnAlphabet = s_spn_PnnName.v_PnnNameAlphabet;
  r.v_AddCountryInitials = s_spn_PnnName.v_AddCountryInitials;
  r.v_Line1ZonalIndicator = r.v_Line2ZonalIndicator = 255;
  r.v_Line1Alphabet = r.v_Line2Alphabet = SPN_NO_ALPHABET;
  if (!s_spn_Status.v_RoamingValue && v_spn_CurrRegState == SPN_STATE_FULL_SERVICE) {
    r.v_Line1ZonalIndicator = v_spn_Line1ZonalIndicator;
    r.v_Line2ZonalIndicator = v_spn_Line2ZonalIndicator;
    for (u8 z = 0; z < SPN_NB_ZONES; ++z) {
      if (v_spn_Line1ZonalIndicator == 0 || v_spn_Line1ZonalIndicator == 255 ||
          a_spn_ActivatedZoneList[z] != v_spn_Line1ZonalIndicator)
        continue;
      const u8 zone = static_cast<u8>((v_spn_Line1ZonalIndicator >> 4) - 1);
      if (zone >= SPN_NB_ZONES) break;
      std::memcpy(r.a_Line1ZonalLabel, s_spn_LineZonalLabel[zone].a_Line1ZonalLabel, SPN_ZONE_LABEL_SIZE);
      r.v_Line1Alphabet = s_spn_LineZonalLabel[zone].v_Line1Alphabet;
      break;
    }
  }
  // The SPN's display condition; while roaming 1 when there is a name, unless block
  // 0x0700 (word 3, bit 30) keeps the SPN's condition.
  r.v_DisplayCondition = s_spn_SpnInfo.v_DispCondition;
  const u8* setup = hfd2_30ReadBlockNameInRamImage(k_SetupBlock);
  const bool keep = setup != nullptr && (setup[12] & 0x40) != 0;
  if (s_spn_Status.v_RoamingValue && !keep) r.v_DisplayCondition = SpnExists() ? 1 : 255;
  if (s_spn_Status.v_MmiRegStart) {
    s_spn_Status.v_MmiRegStart = 0;
    spn0_Answer(&s_spn_Registration, APPI_NET_REGISTRATION_CNF, &r, sizeof r);
  } else {
    spn0_SendAppi(PROCESS_MMI, 0, APPI_NET_REGISTRATION_IND, &r, sizeof r);
  }
}

// ---- State tables --------------------------------------------------------------------------

extern const t_OperationDescriptor a_spn_InitSpn[] = {
    RTK_ROW(MOBI_SAP_BINARY_READ_CNF, ReadSpName, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_BINARY_READ_ERR, BadSpnFile, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_WaitReadOpName[] = {
    RTK_ROW(MOBI_SAP_BINARY_READ_CNF, ReadOnsFile, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_BINARY_READ_ERR, BadOnsFile, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_WaitReadOpNameShort[] = {
    RTK_ROW(MOBI_SAP_BINARY_READ_CNF, ReadOnsfFile, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_BINARY_READ_ERR, BadOnsfFile, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_ActingHplmnInitSimWait[] = {
    RTK_ROW(MOBI_SAP_BINARY_READ_CNF, ActingHplmnReadCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_BINARY_READ_ERR, ActingHplmnReadErr, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_OplInitSimWait[] = {
    RTK_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, OplRecordReadCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, OplRecordReadErr, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
extern const t_OperationDescriptor a_spn_PnnInitSimWait[] = {
    RTK_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, PnnRecordReadCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, PnnRecordReadErr, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
