// The phone parameters supervisor's card files: the CPHS customer service
// profile (alternate line service, PLMN selection mode), the language
// preference EF LP (GSM 11.11 10.3.1; the handset's text language follows it)
// and the price per unit and currency EF PUCT (GSM 11.11 10.3.9, advice of
// charge). Card contents are outside input: every file is read within the
// length its answer carries.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "spp_priv.h"
#include "upvsap.h"

// Serves the start-inits and the read and save requests for the three card files, each as a short
// exchange with the SIM. A request handler checks access, starts a read and returns a wait table;
// the handler for the card's answer then replies through s_spp_RcvObject and returns to idle. A
// save reads the file first, merges the values staged in a_spp_LP or a_spp_PUCT, writes the file
// and waits again in the same table. This shared staging is sound because one card request is
// served at a time. Start-inits keep their request with spp0_KeepInit and finish in InitDone.
extern const t_OperationDescriptor a_spp_LanguageInitSIMWait[], a_spp_CSPInitSIMWait[], a_spp_CSPSIMWait[],
    a_spp_LANGUAGESIMWait[], a_spp_LANGUAGEReadSIMWait[], a_spp_PuctReadSIMWait[], a_spp_PuctSaveSIMWait[];

namespace {

// Accepted beside the MOBI_SAP answers in the wait tables of the language file, and in no other
// table here.
constexpr u16 k_SmmReadCnf = 0x2FC9, k_SmmReadErr = 0x2FCA, k_SmmUpdateCnf = 0x2FD1, k_SmmUpdateErr = 0x2FD2;
// Names of blocks in the RAM image. The set-up block holds the allowed languages at octet 8, and
// the first word of the settings block holds the line, the PLMN mode and the language mode.
constexpr u16 k_SetupBlock = 0x0700, k_SettingsBlock = 0x0F05, k_PhoneSettingsBlock = 0x0F09,
              k_DefaultLanguageBlock = 0x0F50;
// Its low nibble is 14 and not 2, so a result set to this value also fails the test for an allowed
// access.
constexpr u8 k_CauseNotUsable = 30;
constexpr u8 k_English = 1;
// Three octets of currency followed by two of price.
constexpr u8 k_PuctSize = 5;

// The language codes of GSM 03.38 by entry: entry n is bit 31 - n of the allowed-language word.
const u8 ar_spp_GsmLanguages[SPP_MAX_LANGUAGES] = {0,  1,  2,  3,  4,  5,   6,   7,  8,  9,  10,  11, 12, 13, 14,
                                                   32, 36, 35, 37, 34, 240, 241, 33, 38, 41, 246, 39, 40, 43, 42};
// The handset's text languages (the text language setting is the position here).
const u8 a_spp_TextLanguages[] = {k_English, 0, 3, 2, 4, 5, 8};
constexpr u8 k_NbTextLanguages = sizeof a_spp_TextLanguages;

// Written when a save starts and used once the card has delivered its present list.
u8 a_spp_LP[SPP_MAX_LANGUAGES + 1];  // {count, codes}: the order asked by a save
// The request as received, sent back as the confirmation when the card has accepted the update.
t_spp_SaveLanguageCnf s_spp_SaveLanguageCnf{};
// During a save it first holds the staged parts, then, from PuctSaveRead on, the complete file
// content sent to the card.
u8 a_spp_PUCT[k_PuctSize];
u8 s_spp_SaveStatus = 0;  // bit 7 currency staged, bit 6 price staged

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// The data of a read answer {index, length (2 octets, high first), data}, within the answer.
const u8* ReadData(const t_MsgHeader* m, u16* pp_Len) {
  *pp_Len = 0;
  const u16 n = upv_BodyLen(m);
  // Without the three leading octets there is no data. Callers get null and length 0 and have to
  // test the pointer or the length before reading.
  if (n < 3) return nullptr;
  const u8* b = upv_Body(m);
  u16 len = static_cast<u16>((b[1] << 8) | b[2]);
  // The length the card states is limited to what the message holds: a body of 10 octets that
  // claims 20 gives 7. A smaller claim is respected.
  if (len > n - 3) len = static_cast<u16>(n - 3);
  *pp_Len = len;
  return b + 3;
}

// The verdict is in the low nibble, where 2 means allowed; the high nibble is ignored. The
// language file is tested with LpAccess instead.
bool Allowed(u16 vp_Index) { return (upv1_13TestAllAccessFiles(vp_Index) & 0x0F) == 2; }

// EF LP goes to the card itself: the SIM memory manager keeps only its first code (block 0x0F50,
// which this process writes as the preferred language).
u8 LpAccess(bool vp_Write) {
  u8 rx = 0;
  return upv1_9TestSimAccessFile(static_cast<u16>(UPV_IGNORE_SMM | (vp_Write ? UPV_FOR_WRITING : 0) | UPV_EF_LP), &rx);
}
// False means that nothing was sent and no answer will come, so the caller must finish the request
// itself. After true it has to return a wait state.
bool LpReadReq() {
  if ((LpAccess(false) & 0x0F) != 2) return false;
  upv1_5SendBasicCommand(PROCESS_SPP, PROCESS_SAP, MOBI_SAP_BINARY_READ_REQ, UPV_EF_LP);
  return true;
}
// The same contract as LpReadReq, with the access tested for writing.
bool LpUpdateReq(u8 vp_Len, const u8* pp_Data) {
  if ((LpAccess(true) & 0x0F) != 2) return false;
  upv1_2SimBinaryUpdReq(PROCESS_SPP, PROCESS_SAP, MOBI_SAP_BINARY_UPDATE_REQ, UPV_EF_LP, vp_Len, pp_Data, vp_Len);
  return true;
}

u32 Word(u16 vp_Block, u8 vp_Octet, u32 vp_Default) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (p == nullptr) return vp_Default;
  // High octet first: octets 00 00 44 00 give 0x4400. Four octets are read from the offset, so the
  // block must reach that far.
  return static_cast<u32>(p[vp_Octet] << 24 | p[vp_Octet + 1] << 16 | p[vp_Octet + 2] << 8 | p[vp_Octet + 3]);
}
// The set-up record's allowed languages; a record without any (the word 0) allows every one of
// the table rather than none.
u32 AllowedLanguages() {
  const u32 w = Word(k_SetupBlock, 8, 0);
  // The replacement word sets bits 31 to 4, which are entries 0 to 27. These are the entries that
  // Usable accepts.
  return w != 0 ? w : 0xFFFFFFF0u;
}

bool Usable(u8 vp_Code) {
  const u8 n = spp6_103LanguageEntry(vp_Code);
  // An unlisted code gives 255 and is refused before the shift. Code 36, for example, is entry 16
  // and needs bit 15 of the word. Entries 28 and 29, codes 43 and 42, are refused whatever the
  // word says.
  return n != 255 && n < 28 && (AllowedLanguages() >> (31 - n) & 1) != 0;
}

void SaveDefaultLanguage(u8 vp_Code) { hfd2_31SaveBlockNameInRamImage(k_DefaultLanguageBlock, &vp_Code); }

// Takes a position in a_spp_TextLanguages, not a language code.
void SetTextLanguage(u8 vp_Index) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_PhoneSettingsBlock);
  if (p == nullptr) return;
  u8 b[78];
  // The block is changed in a copy and saved as a whole, so the other settings in it are carried
  // over. An unchanged value is not saved again.
  std::memcpy(b, p, sizeof b);
  if (b[HEE_TEXT_LANGUAGE_IN_BLOCK] == vp_Index) return;
  b[HEE_TEXT_LANGUAGE_IN_BLOCK] = vp_Index;
  hfd2_31SaveBlockNameInRamImage(k_PhoneSettingsBlock, b);
}

void SendError(t_OperationType vp_Op, u8 vp_Select, u8 vp_Cause) {
  const t_spp_Err e{vp_Select, vp_Cause};
  spp0_Answer(vp_Op, &e, sizeof e);
}
void SendSimError(t_OperationType vp_Op, const t_MsgHeader* pp_Err) {
  const u8 cause =
      upv_BodyLen(pp_Err) >= 4 ? upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(pp_Err)) : 0;
  SendError(vp_Op, SPP_CAUSE_SELECT_SPV, cause);
}

// Common end of the start-inits that may read the card. spp0_KeepInit must have run before,
// because the null request makes spp0_EndOfInit use the kept copy.
t_RtkState InitDone(const t_MsgHeader* pp_SimErr) {
  spp0_EndOfInit(nullptr, pp_SimErr);
  spp1_15SendServices(PROCESS_MMI, 0, APPI_PAP_SERVICES_IND);
  return a_spp_Idle;
}

// ---- Customer service profile ----------------------------------------------------------------
// The alternate line service as the supervisor state keeps it, and the selected line (bits 12-10
// of the settings word) that goes with it.
void SetLines(bool vp_Als) {
  // The flag follows the profile in both directions. The settings block is touched only when the
  // service is present.
  s_upv_SimFlags.v_Als = vp_Als ? 1 : 0;
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_SettingsBlock);
  if (p == nullptr || !vp_Als) return;
  u8 b[12];
  std::memcpy(b, p, sizeof b);
  const u32 w = static_cast<u32>(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]);
  if (((w >> 10) & 7) != 0) return;
  const u32 n = w | (1u << 10);
  b[2] = static_cast<u8>(n >> 8);
  b[3] = static_cast<u8>(n);
  hfd2_31SaveBlockNameInRamImage(k_SettingsBlock, b);
}

// PLMN selection back to automatic (the settings word's bits 25-24).
void PlmnModeToAutomatic() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_SettingsBlock);
  // Bits 25-24 of the word are the two lowest bits of its first octet. If both are 0 already,
  // nothing is saved.
  if (p == nullptr || (p[0] & 0x03) == 0) return;
  u8 b[12];
  std::memcpy(b, p, sizeof b);
  b[0] = static_cast<u8>(b[0] & ~0x03);
  hfd2_31SaveBlockNameInRamImage(k_SettingsBlock, b);
}

t_RtkState CspInitRead(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), &n);
  bool als = false;
  // The file is a row of pairs {group, service bits}. Reading stops at group 0xFF, and a single
  // octet left at the end is ignored.
  for (u16 i = 0; d != nullptr && i + 1 < n && d[i] != 0xFF; i = static_cast<u16>(i + 2)) {
    // Group 0x06 tells by bit 7 whether the alternate line service is there. Group 0xC0 with bit 7
    // clear means the user may not choose the network, so the mode goes back to automatic. The
    // octets 06 80 C0 00 FF therefore give two lines and automatic selection.
    if (d[i] == 0x06) als = (d[i + 1] & 0x80) != 0;
    if (d[i] == 0xC0 && (d[i + 1] & 0x80) == 0) PlmnModeToAutomatic();
  }
  // Called after the loop, so SetLines reads the settings block with a PLMN change already in it
  // and does not undo that change.
  SetLines(als);
  return InitDone(nullptr);
}
t_RtkState CspInitError(t_RtkObject* o) {
  // The profile is unknown, so the alternate line service is taken as absent, and the start-init
  // is reported with the SIM's error.
  s_upv_SimFlags.v_Als = 0;
  return InitDone(Msg(o));
}
t_RtkState CspRead(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), &n);
  t_spp_ReadCustomerServiceProfileCnf c{};
  // An answer without data comes here as null with length 0 and gives a record of zeros, sent as a
  // normal confirmation.
  spp3_100CspToRecord(d, n, &c);
  spp0_Answer(APPI_PAP_READ_CSP_CNF, &c, sizeof c);
  return a_spp_Idle;
}
t_RtkState CspReadError(t_RtkObject* o) {
  SendSimError(APPI_PAP_READ_CSP_ERR, Msg(o));
  return a_spp_Idle;
}

// ---- Language preference ---------------------------------------------------------------------
u8 TextLanguageOf(u8 vp_Code) {
  for (u8 i = 0; i < k_NbTextLanguages; ++i)
    if (a_spp_TextLanguages[i] == vp_Code) return i;
  // 255 means that the handset has no texts in this language.
  return 255;
}

t_RtkState LpInitRead(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), &n);
  // Two separate searches share the loop: the first usable code becomes the default language, the
  // first one with handset texts becomes the text language. With the list {6, 0, 1} and all three
  // allowed, the default is 6 and the texts use 0, which is position 1. Without a match the stored
  // setting stays.
  bool preferred = false, text = false;
  for (u16 i = 0; d != nullptr && i < n; ++i) {
    if (!preferred && Usable(d[i])) {
      SaveDefaultLanguage(d[i]);
      preferred = true;
    }
    const u8 t = TextLanguageOf(d[i]);
    if (!text && t != 255) {
      SetTextLanguage(t);
      text = true;
    }
  }
  return InitDone(nullptr);
}
t_RtkState LpInitError(t_RtkObject* o) { return InitDone(Msg(o)); }

void SendLanguageCnf(const u8* pp_Codes, u16 vp_Len) {
  t_spp_ReadLanguageCnf c{};
  // Codes that are unknown or not allowed are left out, which also removes 0xFF padding. The
  // card's order is kept.
  for (u16 i = 0; pp_Codes != nullptr && i < vp_Len && c.v_NumberOfLanguages < SPP_MAX_LANGUAGES; ++i)
    if (Usable(pp_Codes[i])) c.a_ListOfPreferedLanguages[c.v_NumberOfLanguages++] = pp_Codes[i];
  // The answer holds at least one language. The stored default is used if it is still usable,
  // otherwise English, and the choice is saved as the new default.
  if (c.v_NumberOfLanguages == 0) {
    const u8* b = hfd2_30ReadBlockNameInRamImage(k_DefaultLanguageBlock);
    const u8 code = b != nullptr && Usable(b[0]) ? b[0] : k_English;
    c.a_ListOfPreferedLanguages[c.v_NumberOfLanguages++] = code;
    SaveDefaultLanguage(code);
  }
  c.v_SupportedLanguages = AllowedLanguages();
  c.v_LanguageMode = static_cast<u8>(Word(k_SettingsBlock, 0, 0) >> 14 & 1);
  spp0_SendAppi(s_spp_RcvObject.v_ProcessName, 0, APPI_PAP_READ_LANGUAGE_CNF, &c, sizeof c);
}
t_RtkState LpRead(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), &n);
  SendLanguageCnf(d, n);
  return a_spp_Idle;
}
// The card does not give its list: the stored or default language.
t_RtkState LpReadError(t_RtkObject*) {
  SendLanguageCnf(nullptr, 0);
  return a_spp_Idle;
}

t_RtkState LpSaveRead(t_RtkObject* o) {
  u16 n = 0;
  const u8* d = ReadData(Msg(o), &n);
  u8 list[255];
  // The update command takes its length as one octet, so at most 255 octets of the file are
  // handled.
  const u8 len = static_cast<u8>(n < sizeof list ? n : sizeof list);
  if (len != 0) std::memcpy(list, d, len);
  // The codes are placed in request order, each at its own rank, so a later step does not disturb
  // the ranks already set. The list {1, 0, 255, 255} with the request {2, 0} becomes {2, 1, 0,
  // 255} and then {2, 0, 1, 255}.
  for (u8 i = 0; i < a_spp_LP[0] && i < SPP_MAX_LANGUAGES; ++i)
    spp6_102UpdLanguagePriority(len, list, a_spp_LP[1 + i], i);
  if (len == 0 || !LpUpdateReq(len, list)) {
    SendError(APPI_PAP_SAVE_LANGUAGE_ERR, SPP_CAUSE_SELECT_SPV, k_CauseNotUsable);
    return a_spp_Idle;
  }
  // Stays in the same wait state, which also has the rows for the update's answer.
  return nullptr;
}
t_RtkState LpSaveUpdated(t_RtkObject*) {
  spp0_Answer(APPI_PAP_SAVE_LANGUAGE_CNF, &s_spp_SaveLanguageCnf, sizeof s_spp_SaveLanguageCnf);
  return a_spp_Idle;
}
t_RtkState LpSaveError(t_RtkObject* o) {
  SendSimError(APPI_PAP_SAVE_LANGUAGE_ERR, Msg(o));
  return a_spp_Idle;
}

// ---- Price per unit and currency ------------------------------------------------------------
void PuctCnf(t_OperationType vp_Op, const u8* pp_File) {
  // Builds the confirmation for a read and for a save from the same five octets, so both are
  // decoded alike.
  t_spp_ReadPuctCnf c{};
  upv0_14GsmToAsciiFormat(pp_File, 3, reinterpret_cast<u8*>(c.v_CurrencyCodeValue), sizeof c.v_CurrencyCodeValue);
  c.a_PricePerUnitValue[0] = pp_File[3];
  c.a_PricePerUnitValue[1] = pp_File[4];
  c.v_PricePerUnitValue = spp7_104GSMtofloat(pp_File + 3);
  spp0_Answer(vp_Op, &c, sizeof c);
}
// The file as read: a shorter one reads as 0xFF beyond its end.
void PuctOf(const t_MsgHeader* m, u8* pp_Out) {
  u16 n = 0;
  const u8* d = ReadData(m, &n);
  // Filled before the copy, so each octet the card did not deliver has a defined value.
  std::memset(pp_Out, 0xFF, k_PuctSize);
  if (d != nullptr) std::memcpy(pp_Out, d, n < k_PuctSize ? n : k_PuctSize);
}
t_RtkState PuctRead(t_RtkObject* o) {
  u8 f[k_PuctSize];
  PuctOf(Msg(o), f);
  PuctCnf(APPI_PAP_READ_PUCT_CNF, f);
  return a_spp_Idle;
}
t_RtkState PuctReadError(t_RtkObject* o) {
  SendSimError(APPI_PAP_READ_PUCT_ERR, Msg(o));
  return a_spp_Idle;
}
t_RtkState PuctSaveRead(t_RtkObject* o) {
  u8 f[k_PuctSize];
  PuctOf(Msg(o), f);
  // Only the staged parts replace what the card holds. With status 0x40, for example, the currency
  // stays as read and the two price octets are new.
  if ((s_spp_SaveStatus & 0x80) != 0) std::memcpy(f, a_spp_PUCT, 3);
  if ((s_spp_SaveStatus & 0x40) != 0) std::memcpy(f + 3, a_spp_PUCT + 3, 2);
  // The merged file is kept because PuctSaveUpdated confirms from a_spp_PUCT, and the update's
  // answer does not go through this buffer.
  std::memcpy(a_spp_PUCT, f, k_PuctSize);
  if (!upv1_16SimAllowedBinaryUpdReq(PROCESS_SPP, UPV_EF_PUCT, k_PuctSize, f, k_PuctSize)) {
    SendError(APPI_PAP_SAVE_PUCT_ERR, SPP_CAUSE_SELECT_SPV, upv1_13TestAllAccessFiles(UPV_FOR_WRITING | UPV_EF_PUCT));
    return a_spp_Idle;
  }
  return nullptr;
}
t_RtkState PuctSaveUpdated(t_RtkObject*) {
  PuctCnf(APPI_PAP_SAVE_PUCT_CNF, a_spp_PUCT);
  return a_spp_Idle;
}
t_RtkState PuctSaveError(t_RtkObject* o) {
  SendSimError(APPI_PAP_SAVE_PUCT_ERR, Msg(o));
  return a_spp_Idle;
}

#define SPP_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
// Closes each wait table. Battery, field strength and ciphering indications are in both the saved
// list and a_spp_Common, so the order of these two rows must be kept.
#define SPP_WAIT_TAIL RTK_SAVE_ROW(a_spp_SavedWhileWaiting), RTK_CONTINUE_ROW(a_spp_Common)

}  // namespace

extern const t_OperationDescriptor a_spp_LanguageInitSIMWait[] = {
    SPP_ROW(MOBI_SAP_BINARY_READ_CNF, LpInitRead), SPP_ROW(k_SmmReadCnf, LpInitRead),
    SPP_ROW(MOBI_SAP_BINARY_READ_ERR, LpInitError), SPP_ROW(k_SmmReadErr, LpInitError), SPP_WAIT_TAIL};
extern const t_OperationDescriptor a_spp_CSPInitSIMWait[] = {
    SPP_ROW(MOBI_SAP_BINARY_READ_CNF, CspInitRead), SPP_ROW(MOBI_SAP_BINARY_READ_ERR, CspInitError), SPP_WAIT_TAIL};
extern const t_OperationDescriptor a_spp_CSPSIMWait[] = {
    SPP_ROW(MOBI_SAP_BINARY_READ_CNF, CspRead), SPP_ROW(MOBI_SAP_BINARY_READ_ERR, CspReadError), SPP_WAIT_TAIL};
extern const t_OperationDescriptor a_spp_LANGUAGEReadSIMWait[] = {
    SPP_ROW(MOBI_SAP_BINARY_READ_CNF, LpRead), SPP_ROW(k_SmmReadCnf, LpRead),
    SPP_ROW(MOBI_SAP_BINARY_READ_ERR, LpReadError), SPP_ROW(k_SmmReadErr, LpReadError), SPP_WAIT_TAIL};
// Serves both steps of a save: the read answer leads to the merge and the update, and the update's
// answer ends the request. An error in either step ends it too.
extern const t_OperationDescriptor a_spp_LANGUAGESIMWait[] = {SPP_ROW(MOBI_SAP_BINARY_READ_CNF, LpSaveRead),
                                                              SPP_ROW(k_SmmReadCnf, LpSaveRead),
                                                              SPP_ROW(MOBI_SAP_BINARY_UPDATE_CNF, LpSaveUpdated),
                                                              SPP_ROW(k_SmmUpdateCnf, LpSaveUpdated),
                                                              SPP_ROW(MOBI_SAP_BINARY_READ_ERR, LpSaveError),
                                                              SPP_ROW(k_SmmReadErr, LpSaveError),
                                                              SPP_ROW(MOBI_SAP_BINARY_UPDATE_ERR, LpSaveError),
                                                              SPP_ROW(k_SmmUpdateErr, LpSaveError),
                                                              SPP_WAIT_TAIL};
extern const t_OperationDescriptor a_spp_PuctReadSIMWait[] = {
    SPP_ROW(MOBI_SAP_BINARY_READ_CNF, PuctRead), SPP_ROW(MOBI_SAP_BINARY_READ_ERR, PuctReadError), SPP_WAIT_TAIL};
// Two steps in one state, as in a_spp_LANGUAGESIMWait.
extern const t_OperationDescriptor a_spp_PuctSaveSIMWait[] = {
    SPP_ROW(MOBI_SAP_BINARY_READ_CNF, PuctSaveRead), SPP_ROW(MOBI_SAP_BINARY_UPDATE_CNF, PuctSaveUpdated),
    SPP_ROW(MOBI_SAP_BINARY_READ_ERR, PuctSaveError), SPP_ROW(MOBI_SAP_BINARY_UPDATE_ERR, PuctSaveError),
    SPP_WAIT_TAIL};

// ---- Requests (state Idle) ---------------------------------------------------------------------------
t_RtkState spp3_3CspStartInitReq(t_RtkObject* o) {
  // Kept first, since both ways out of this handler end in InitDone.
  spp0_KeepInit(Msg(o));
  spp1_15SendServices(PROCESS_MMI, 0, APPI_PAP_SERVICES_IND);
  // Access is tested before the read is started, and the start itself may be refused. In both
  // cases the start-init still ends well, without an alternate line.
  if (Allowed(SPP_FILE_CSP) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPP, SPP_FILE_CSP)) return a_spp_CSPInitSIMWait;
  // No profile: no alternate line service.
  s_upv_SimFlags.v_Als = 0;
  return InitDone(nullptr);
}

t_RtkState spp3_0ReadCspReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spp_RcvObject);
  if (Allowed(SPP_FILE_CSP) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPP, SPP_FILE_CSP)) return a_spp_CSPSIMWait;
  // The access verdict itself is sent as the cause, so the requester learns why the file cannot be
  // read.
  SendError(APPI_PAP_READ_CSP_ERR, SPP_CAUSE_SELECT_SPV, upv1_13TestAllAccessFiles(SPP_FILE_CSP));
  return a_spp_Idle;
}

t_RtkState spp6_9LPStartInitReq(t_RtkObject* o) {
  spp0_KeepInit(Msg(o));
  if (LpReadReq()) return a_spp_LanguageInitSIMWait;
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_PhoneSettingsBlock);
  // Without the card's list the stored text language stays, unless it lies beyond the table; then
  // it is set to position 0, English.
  if (p != nullptr && p[HEE_TEXT_LANGUAGE_IN_BLOCK] >= k_NbTextLanguages) SetTextLanguage(0);
  return InitDone(nullptr);
}

t_RtkState spp6_0ReadLanguageReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spp_RcvObject);
  if (LpReadReq()) return a_spp_LANGUAGEReadSIMWait;
  // A list that cannot be read is not an error for the requester: null and 0 make SendLanguageCnf
  // answer with the stored default or English.
  SendLanguageCnf(nullptr, 0);
  return a_spp_Idle;
}

t_RtkState spp6_3SaveLanguageReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spp_RcvObject);
  t_spp_SaveLanguageReq r{};
  const u16 n = upv_BodyLen(m);
  std::memcpy(&r, upv_Body(m), n < sizeof r ? n : sizeof r);
  // Limited before the loop below uses the count as an index bound.
  if (r.v_NumberOfLanguages > SPP_MAX_LANGUAGES) r.v_NumberOfLanguages = SPP_MAX_LANGUAGES;
  u8 result = LpAccess(true);
  // One code that is not usable refuses the whole save, and its cause replaces the access verdict.
  for (u8 i = 0; i < r.v_NumberOfLanguages; ++i)
    if (!Usable(r.a_ListOfPreferedLanguages[i])) result = k_CauseNotUsable;
  s_spp_SaveLanguageCnf = r;
  if ((result & 0x0F) == 2 && LpReadReq()) {
    // Staged after the read was started, which is in time because the card's answer is handled in
    // a later step. A count of 0 leaves the order as it is, and the same list is written back.
    a_spp_LP[0] = r.v_NumberOfLanguages;
    std::memcpy(a_spp_LP + 1, r.a_ListOfPreferedLanguages, SPP_MAX_LANGUAGES);
    return a_spp_LANGUAGESIMWait;
  }
  SendError(APPI_PAP_SAVE_LANGUAGE_ERR, SPP_CAUSE_SELECT_SPV, result);
  return a_spp_Idle;
}

t_RtkState spp7_0PuctSettingsReadReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spp_RcvObject);
  if (Allowed(UPV_EF_PUCT) && upv1_15SimAllowedBinaryReadReq(PROCESS_SPP, UPV_EF_PUCT)) return a_spp_PuctReadSIMWait;
  SendError(APPI_PAP_READ_PUCT_ERR, SPP_CAUSE_SELECT_SPV, upv1_13TestAllAccessFiles(UPV_EF_PUCT));
  return a_spp_Idle;
}

t_RtkState spp7_7PUCTSettingsSaveReq(t_RtkObject* o) {
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &s_spp_RcvObject);
  // A save has to read the file as well as write it, so both accesses must be allowed. A refused
  // read is reported first.
  const u8 access = (upv1_13TestAllAccessFiles(UPV_EF_PUCT) & 0x0F) != 2
                        ? upv1_13TestAllAccessFiles(UPV_EF_PUCT)
                        : upv1_13TestAllAccessFiles(UPV_FOR_WRITING | UPV_EF_PUCT);
  if ((access & 0x0F) != 2) {
    SendError(APPI_PAP_SAVE_PUCT_ERR, SPP_CAUSE_SELECT_SPV, access);
    return a_spp_Idle;
  }
  t_spp_SavePuctReq r{};
  const u16 n = upv_BodyLen(m);
  std::memcpy(&r, upv_Body(m), n < sizeof r ? n : sizeof r);
  // Staging from an earlier save is cleared, so its parts cannot slip into this one.
  s_spp_SaveStatus = 0;
  std::memset(a_spp_PUCT, 0xFF, sizeof a_spp_PUCT);
  if (static_cast<u8>(r.v_CurrencyCodeValue[0]) != 0xFF) {
    // Four zeroed octets, of which three are filled, so the currency handed on is terminated even
    // if the request used all four.
    char cur[4] = {};
    std::memcpy(cur, r.v_CurrencyCodeValue, 3);
    upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>(cur), a_spp_PUCT, 3);
    s_spp_SaveStatus |= 0x80;
  }
  u32 bits = 0;
  // Compared as bits because a float with all bits set is a NaN, which is unequal even to itself.
  std::memcpy(&bits, &r.v_PricePerUnitValue, sizeof bits);
  if (bits != 0xFFFFFFFFu) {
    // The coded octets are what gets written. The float value only tells whether a price was
    // given.
    a_spp_PUCT[3] = r.a_PricePerUnitValue[0];
    a_spp_PUCT[4] = r.a_PricePerUnitValue[1];
    s_spp_SaveStatus |= 0x40;
  }
  if (upv1_15SimAllowedBinaryReadReq(PROCESS_SPP, UPV_EF_PUCT)) return a_spp_PuctSaveSIMWait;
  SendError(APPI_PAP_SAVE_PUCT_ERR, SPP_CAUSE_SELECT_SPV, access);
  return a_spp_Idle;
}

// ---- Conversions -------------------------------------------------------------------------------------
double spp7_104GSMtofloat(const u8* pp_Price) {
  // The octets 01 55 give 16 + 5 = 21 with exponent 2 and the sign bit set, so the value is 21 /
  // 100 = 0.21. With 45 as second octet the sign bit is clear and the value is 2100.
  const u32 eppu = static_cast<u32>(pp_Price[0]) << 4 | (pp_Price[1] & 0x0F);
  const u8 ex = static_cast<u8>(pp_Price[1] >> 5);
  double p = 1.0;
  for (u8 i = 0; i < ex; ++i) p *= 10.0;
  return (pp_Price[1] & 0x10) != 0 ? eppu / p : eppu * p;
}

u8 spp6_103LanguageEntry(u8 vp_Code) {
  for (u8 n = 0; n < SPP_MAX_LANGUAGES; ++n)
    if (ar_spp_GsmLanguages[n] == vp_Code) return n;
  return 255;
}

void spp6_102UpdLanguagePriority(u8 vp_Len, u8* pp_List, u8 vp_Code, u8 vp_Position) {
  // Also stops an empty list, for which the last position computed below would not exist.
  if (vp_Position >= vp_Len) return;
  // The list's length serves as the mark for a code that was not found.
  u8 at = vp_Len;
  for (u8 i = 0; i < vp_Len; ++i)
    if (pp_List[i] == vp_Code) {
      at = i;
      break;
    }
  if (at == vp_Len) at = static_cast<u8>(vp_Len - 1);  // a new code: the last one drops out
  // The codes between the two places move by one to close the gap. A code coming from further back
  // pushes them back; one coming from further ahead, as when a request names a code twice, pulls
  // them forward: code 1 moved to place 1 in {1, 0} gives {0, 1}.
  if (at > vp_Position)
    std::memmove(pp_List + vp_Position + 1, pp_List + vp_Position, at - vp_Position);
  else if (at < vp_Position)
    std::memmove(pp_List + at, pp_List + at + 1, vp_Position - at);
  pp_List[vp_Position] = vp_Code;
}

void spp3_100CspToRecord(const u8* pp_File, u16 vp_Len, t_spp_ReadCustomerServiceProfileCnf* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  // Counts the pairs by the file's length, including padding, so 22 octets give 11.
  pp_Out->v_NumberOfServiceGroupeCode = static_cast<u8>(vp_Len / 2 > 255 ? 255 : vp_Len / 2);
  // The order is the group number: group n is stored through entry n - 1, so 06 80 sets the sixth
  // member listed to 0x80.
  u8* const groups[] = {&pp_Out->v_CallOffering,   &pp_Out->v_CallRestriction, &pp_Out->v_OtherSuppServices,
                        &pp_Out->v_CallCompletion, &pp_Out->v_Teleservices,    &pp_Out->v_CPHSTeleservices,
                        &pp_Out->v_CPHSFeatures,   &pp_Out->v_NumberIdentif,   &pp_Out->v_Phase2PlusServices};
  // Padding does not end the loop as it does in CspInitRead; a group number without a place is
  // skipped.
  for (u16 i = 0; pp_File != nullptr && i + 1 < vp_Len; i = static_cast<u16>(i + 2)) {
    const u8 g = pp_File[i], bits = pp_File[i + 1];
    if (g >= 1 && g <= 9) *groups[g - 1] = bits;
    if (g == 0xC0) pp_Out->v_ValueAddedServices = bits;
    if (g == 0xD5) pp_Out->v_InformationNumbers = bits;
  }
}

void spp1_0ResetFiles() {
  s_spp_SaveStatus = 0;
  // A count of 0 means that no order is staged, and 0xFF in the price buffer is also what an
  // unread octet looks like.
  std::memset(a_spp_LP, 0, sizeof a_spp_LP);
  std::memset(a_spp_PUCT, 0xFF, sizeof a_spp_PUCT);
}
