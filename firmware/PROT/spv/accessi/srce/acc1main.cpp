// Access process (process 34): starts the SIM card and the supervisor.
//
// On the environment manager's start it waits for the card, enquires the
// card's files for their owners, has the security supervisor check CHV1,
// reads the phase, the administrative data, the service tables and the IMSI,
// asks the network supervisor to register and walks the supervisors' start
// initialisations one at a time, each answer running the automaton again.
//
// Everything read from the card is outside input: every answer is used only
// within the length it carries, and a bad answer stops the start without
// restarting the handset.
#include <cstring>

#include "acc_priv.h"
#include "din3def.h"
#include "henif.h"
#include "hfd2pro.h"
#include "rap.h"
#include "rtkconf.h"
#include "upv0fct.h"
#include "upvsap.h"

u32 gv_RemainLockLevel = 0;
u8 v_acc_RegistrationState = 0;
t_acc_Step v_acc_Step = ACC_ST_FIRST;
u8 v_acc_StartupCause = 0;
u8 v_acc_SimCardType = ACC_CARD_NONE;
u8 v_acc_CurrRegState = 255;
u8 a_acc_TestImsi[9] = {0x08, 0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_NoInit = 255, k_NoBlock = 255;
constexpr u8 SPV_SIM_ERROR_IND_OP = 0x43;  // 0x2243, named in smmi.h
constexpr t_OperationType k_SimErrorInd = 0x2200 | SPV_SIM_ERROR_IND_OP;
constexpr u8 k_CauseSelectStart = 24;
// The security supervisor's code identifiers and statuses.
constexpr u8 SPE_CHV1 = 1, SPE_CHV2 = 2, SPE_LOCK = 3, SPE_UNBLOCK_CHV1 = 17;
constexpr u8 SPE_NOT_AVAILABLE = 1, SPE_ENABLED = 2, SPE_DISABLED = 3, SPE_BLOCKED = 5;

// ---- The start-init list (rows: process, init id) ------------------------------------------
struct t_acc_SpvInit {
  u8 v_Process, v_InitId;
};
constexpr t_acc_SpvInit ar_acc_SpvInitList[] = {
    {PROCESS_SPN, 35}, {PROCESS_SPC, 16}, {PROCESS_SPP, 22}, {PROCESS_SPP, 18}, {PROCESS_SPE, 33}, {PROCESS_SPN, 40},
    {PROCESS_SPP, 20}, {PROCESS_SPN, 36}, {PROCESS_SPN, 37}, {PROCESS_SPN, 42}, {PROCESS_SPN, 43}, {PROCESS_SPN, 39},
    {PROCESS_SPC, 17}, {PROCESS_SPG, 41}, {PROCESS_SPM, 24}, {PROCESS_SPM, 23}, {PROCESS_SPM, 26}, {PROCESS_SPM, 25},
    {PROCESS_SPS, 30}, {PROCESS_SPN, 34}, {PROCESS_SPP, 19}, {PROCESS_SPB, 28}, {PROCESS_SPB, 29}, {PROCESS_SPM, 27},
    {PROCESS_STK, 44}, {PROCESS_SPD, 8},  {PROCESS_SPD, 10}, {PROCESS_SPD, 11}, {PROCESS_SPD, 12}, {PROCESS_SPD, 13},
    {PROCESS_SPD, 2},  {PROCESS_SPD, 0},  {PROCESS_SPD, 1},  {PROCESS_SPD, 4},  {PROCESS_SPD, 5},  {PROCESS_SPD, 6},
    {PROCESS_SPD, 3},  {PROCESS_SPD, 7},  {PROCESS_SPD, 9},  {PROCESS_SPD, 14},
};
constexpr u8 k_NbInits = sizeof ar_acc_SpvInitList / sizeof ar_acc_SpvInitList[0];
static_assert(k_NbInits == 40);
// Rows of the list by what they are.
constexpr u8 INIT_ECC = 1, INIT_FIELDLEV = 2, INIT_LP = 3, INIT_CHV1 = 4, INIT_APLMN = 5, INIT_ZONAL = 11, INIT_OPL = 9,
             INIT_PNN = 10, INIT_SPN = 7, INIT_ONSF = 8, INIT_CSP = 6, INIT_AOC = 12, INIT_PDP = 13, INIT_SMSS = 14,
             INIT_SMS = 15, INIT_SMSR = 16, INIT_SMSP = 17, INIT_CFU = 18, INIT_PLMNLIST = 19, INIT_PUCT = 20,
             INIT_CBMI = 21, INIT_CBMID = 22, INIT_VMWI = 23, INIT_STK = 24, INIT_CCP = 25, INIT_EXT1 = 26,
             INIT_EXT2 = 27, INIT_EXT3 = 28, INIT_EXT4 = 29, INIT_MSISDN = 30, INIT_ADN = 31, INIT_FDN = 32,
             INIT_SDN = 33, INIT_INFNB = 34, INIT_BDN = 35, INIT_MBOXN = 36, INIT_CCPE = 37, INIT_EXTE = 38,
             INIT_NET_DATA = 0;

// ---- The inventory of files (rows: owner, service block, files {index, type, linked init row}) ----
struct t_acc_File {
  u8 v_IndexId, v_TypeOfFile, v_InitIdx;
};
struct t_acc_InvRow {
  u8 v_ProcessName, v_ServicesId;
  t_acc_File a_FileList[9];
  u8 v_NbFiles;
};
constexpr u8 T = 1, L = 2, C = 3;  // transparent, linear fixed, cyclic
constexpr t_acc_InvRow ar_acc_InvPrefList[] = {
    {PROCESS_SPC, k_NoBlock, {{39, T, INIT_ECC}}, 1},
    {PROCESS_SPP, k_NoBlock, {{10, T, INIT_LP}, {49, T, INIT_LP}}, 2},
    {PROCESS_ACC, k_NoBlock, {{59, T, INIT_STK}}, 1},
    {PROCESS_ACC, k_NoBlock, {{58, T, k_NoInit}}, 1},
    {PROCESS_ACC, k_NoBlock, {{53, T, k_NoInit}}, 1},
    {PROCESS_ACC, k_NoBlock, {{40, T, k_NoInit}}, 1},
    {PROCESS_ACC,
     k_NoBlock,
     {{50, T, k_NoInit}, {57, T, k_NoInit}, {54, T, k_NoInit}, {51, T, k_NoInit}, {52, T, k_NoInit}, {60, T, k_NoInit}},
     6},
    {PROCESS_SPN, k_NoBlock, {{69, T, INIT_APLMN}}, 1},
    {PROCESS_SPN, k_NoBlock, {{62, L, INIT_OPL}, {61, L, INIT_PNN}}, 2},
    {PROCESS_SPD, k_NoBlock, {{11, L, INIT_ADN}, {12, L, INIT_FDN}}, 2},
    {PROCESS_SPP, k_NoBlock, {{41, T, INIT_CSP}}, 1},
    {PROCESS_SPG, 3, {{35, T, INIT_PDP}, {36, T, INIT_PDP}}, 2},
    {PROCESS_SPN, k_NoBlock, {{33, T, INIT_SPN}, {45, T, INIT_ONSF}, {43, T, INIT_ONSF}}, 3},
    {PROCESS_SPN,
     7,
     {{27, T, INIT_PLMNLIST},
      {56, T, INIT_PLMNLIST},
      {63, T, INIT_ZONAL},
      {64, L, INIT_ZONAL},
      {65, L, INIT_ZONAL},
      {66, L, INIT_ZONAL},
      {67, L, INIT_ZONAL}},
     7},
    {PROCESS_SPE, 6, {{70, T, INIT_CHV1}}, 1},
    {PROCESS_SPM,
     1,
     {{13, L, INIT_SMS}, {23, L, INIT_SMSP}, {24, T, INIT_SMSS}, {16, L, INIT_SMSR}, {48, T, INIT_VMWI}},
     5},
    {PROCESS_SPS, 8, {{47, T, INIT_CFU}}, 1},
    {PROCESS_SPB, 9, {{32, T, INIT_CBMI}, {34, T, INIT_CBMID}}, 2},
    {PROCESS_SPC, 2, {{38, C, INIT_AOC}, {37, T, INIT_AOC}}, 2},
    {PROCESS_SPD,
     k_NoBlock,
     {{14, L, INIT_CCP}, {18, L, INIT_EXT1}, {19, L, INIT_EXT2}, {20, L, INIT_EXT3}, {22, L, INIT_EXT4}},
     5},
    {PROCESS_SPD, k_NoBlock, {{84, L, INIT_CCPE}, {83, L, INIT_EXTE}}, 2},
    {PROCESS_SPD,
     0,
     {{17, L, INIT_SDN}, {44, L, INIT_INFNB}, {21, L, INIT_BDN}, {15, L, INIT_MSISDN}, {46, L, INIT_MBOXN}},
     5},
    {PROCESS_SPP, 5, {{31, T, INIT_PUCT}}, 1},
};
constexpr u8 k_NbRows = sizeof ar_acc_InvPrefList / sizeof ar_acc_InvPrefList[0];
static_assert(k_NbRows == 23);
constexpr u8 ROW_PHASE = 2, ROW_AD = 3, ROW_SST = 4, ROW_CPHS = 5, ROW_IMSI = 6, ROW_SPE = 14;

// Files the service table and the CPHS information file govern.
constexpr u8 a_acc_SstFiles[] = {11, 12, 13, 24, 38, 37, 31, 14, 27, 15, 18, 19, 20,
                                 22, 23, 32, 29, 30, 33, 17, 44, 34, 21, 28, 16, 70};
constexpr u8 a_acc_CphsFiles[] = {41, 43, 45, 48, 47};

// ---- Progress ---------------------------------------------------------------------------------
u32 v_acc_RowsDone = 0;    // one bit per inventory row
u64 v_acc_InitsDone = 0;   // one bit per start-init row
u64 v_acc_InitsToDo = 0;   // rows a "next id" asks to run first
u32 v_acc_BlocksSent = 0;  // one bit per service block announced
u8 v_acc_CurrRow = 0, v_acc_FilePos = 0, v_acc_LastRow = 0;
t_acc_Step v_acc_RowsNext = ACC_ST_FIRST;  // what follows the rows' enquiry
bool v_acc_PhaseRead = false, v_acc_AdRead = false, v_acc_SstRead = false, v_acc_CphsRead = false,
     v_acc_ImsiRead = false, v_acc_RegAsked = false, v_acc_Chv1Verified = false, v_acc_FdnMode = false;
u8 v_acc_Phase = 255;
// The terminal profile download was tried again on a card activated anew (once per card); it failed
// again, and the card activated anew is used as a phase-2 card.
bool v_acc_ProfileRetried = false, v_acc_ProfileFallback = false;
u8 v_acc_CauseSelect = 0, v_acc_Cause = 0;
u8 a_acc_ChvStatus[2 + 6 * 6];  // SPE's status of codes 1, 17, 3 as it answered
u8 v_acc_ChvStatusLen = 0;
u8 v_acc_WaitedInit = k_NoInit;  // the start-init row being waited for
// The production test start (cause 3): the registration's answer goes to the environment manager
// (v_acc_AutoHangOn); the card's result (0 none yet, 1 in, 2 out) and the environment manager's
// auto-hang-on indication are both awaited before the start goes on.
bool v_acc_AutoHangOn = false, v_acc_AutoHangOnInd = false;
u8 v_acc_AutoTestCard = 0;

bool Bit(u32 w, u8 b) { return (w >> b) & 1u; }
bool Bit64(u64 w, u8 b) { return (w >> b) & 1u; }

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
u16 BodyLen(const t_MsgHeader* m) { return upv_BodyLen(m); }
const u8* Body(const t_MsgHeader* m) { return upv_Body(m); }

u8 LookUpInit(u8 vp_Process, u8 vp_InitId) {
  for (u8 i = 0; i < k_NbInits; ++i)
    if (ar_acc_SpvInitList[i].v_InitId == vp_InitId &&
        (vp_Process == 255 || ar_acc_SpvInitList[i].v_Process == vp_Process))
      return i;
  return k_NoInit;
}

// Sends a row's start-init; with flag 0 the row counts as done at once.
void acc1_112StartInitSpv(u8 vp_Row, u8 vp_Flag) {
  if (vp_Row >= k_NbInits || Bit64(v_acc_InitsDone, vp_Row)) return;
  const t_acc_SpvInit& r = ar_acc_SpvInitList[vp_Row];
  const u8 body[2] = {r.v_InitId, vp_Flag};
  acc_Send(r.v_Process, SpvStartInitRequest(r.v_InitId), body, 2);
  if (vp_Flag == 0) v_acc_InitsDone |= 1ull << vp_Row;
}

// The next init row to run in [first, last]: a "to do" row first, then the first not done.
u8 acc1_105NextSpvInitList(u8 vp_First, u8 vp_Last) {
  for (u8 i = 0; i < k_NbInits; ++i)
    if (Bit64(v_acc_InitsToDo, i) && !Bit64(v_acc_InitsDone, i)) return i;
  for (u8 i = vp_First; i <= vp_Last && i < k_NbInits; ++i)
    if (!Bit64(v_acc_InitsDone, i)) return i;
  return k_NoInit;
}

void SendServicesReady(u8 vp_First, u8 vp_Last) {
  for (u8 r = vp_First; r <= vp_Last && r < k_NbRows; ++r) {
    const u8 b = ar_acc_InvPrefList[r].v_ServicesId;
    if (b == k_NoBlock || !Bit(v_acc_RowsDone, r) || Bit(v_acc_BlocksSent, b)) continue;
    v_acc_BlocksSent |= 1u << b;
    acc_SendAppi(PROCESS_MMI, APPI_ACC_SERVICES_READY_IND, &b, 1);
  }
}

// Tells the owner what the card holds of one of its files (68 octets: the APPI header,
// the count, then {index, type, records, record length}).
void SendListInfo(u8 vp_Owner, u8 vp_Index, u8 vp_Type, u8 vp_Records, u8 vp_RecLen) {
  u8 b[56] = {};
  b[0] = 1, b[1] = vp_Index, b[2] = vp_Type, b[3] = vp_Records, b[4] = vp_RecLen;
  acc_SendAppi(vp_Owner, SPV_LIST_INFO_IND, b, sizeof b);
}

// Enquires the next file of the rows being walked; false when they are all done.
bool acc1_117SendEnqReqOrListInfo() {
  while (v_acc_CurrRow <= v_acc_LastRow) {
    const t_acc_InvRow& row = ar_acc_InvPrefList[v_acc_CurrRow];
    if (Bit(v_acc_RowsDone, v_acc_CurrRow)) {
      ++v_acc_CurrRow, v_acc_FilePos = 0;
      continue;
    }
    while (v_acc_FilePos < row.v_NbFiles) {
      const t_acc_File& f = row.a_FileList[v_acc_FilePos];
      const t_smm_ConversionTable* kept = f.v_IndexId < UPV_NB_FILES ? upv1_SmmRow(f.v_IndexId) : nullptr;
      const bool known_absent = f.v_IndexId >= UPV_SVC_CHV1_DISABLE || upv1_GetActivation(f.v_IndexId) == 1;
      if (known_absent && kept == nullptr) {
        ++v_acc_FilePos;
        continue;
      }
      if (known_absent) {
        // Kept by the memory manager: announced with its stored size.
        if (f.v_TypeOfFile != T)
          SendListInfo(row.v_ProcessName, f.v_IndexId, f.v_TypeOfFile, kept->v_MaxRecordNum, kept->v_SimFileLength);
        ++v_acc_FilePos;
        continue;
      }
      upv1_0SimFileEnquireReq(PROCESS_ACC, f.v_IndexId, 0, nullptr);
      return true;
    }
    v_acc_RowsDone |= 1u << v_acc_CurrRow;
    ++v_acc_CurrRow, v_acc_FilePos = 0;
  }
  return false;
}

void EnquireRows(u8 vp_First, u8 vp_Last, t_acc_Step vp_Next) {
  v_acc_CurrRow = vp_First, v_acc_LastRow = vp_Last, v_acc_FilePos = 0, v_acc_RowsNext = vp_Next;
  v_acc_Step = ACC_ST_ROWS;
}

// ---- Card events ------------------------------------------------------------------------------
void ToSpeAndSpc(u8 vp_Type) {
  acc_SendByte(PROCESS_SPE, APPI_ACC_SIM_CARD_IN_IND, vp_Type);
  acc_SendByte(PROCESS_SPC, APPI_ACC_SIM_CARD_IN_IND, vp_Type);
}

void ResetProgress() {
  v_acc_RowsDone = 0, v_acc_InitsDone = 0, v_acc_InitsToDo = 0, v_acc_BlocksSent = 0;
  v_acc_PhaseRead = v_acc_AdRead = v_acc_SstRead = v_acc_CphsRead = v_acc_ImsiRead = false;
  v_acc_RegAsked = false, v_acc_Chv1Verified = false;
  acc1_ClearNewSimCard();
  v_acc_CauseSelect = v_acc_Cause = 0;
  v_acc_WaitedInit = k_NoInit;
}

}  // namespace
void acc1_ResetProgress() { ResetProgress(); }

// The owners of protected files are told once when a code's state changes (bit 0 CHV1, bit 1
// CHV2): every process of the inventory but ACC with a file whose init has run and whose read or
// update condition is that code (a file kept by the memory manager: its default conditions).
void acc4_120SvcSendingReq(u8 vp_Codes) {
  u8 told[k_NbRows] = {};
  u8 n = 0;
  for (const t_acc_InvRow& row : ar_acc_InvPrefList) {
    if (row.v_ProcessName == PROCESS_ACC) continue;
    bool wanted = false;
    for (u8 f = 0; f < row.v_NbFiles && !wanted; ++f) {
      const t_acc_File& file = row.a_FileList[f];
      if (file.v_InitIdx != k_NoInit && !Bit64(v_acc_InitsDone, file.v_InitIdx)) continue;
      u8 rd = upv1_GetAccessRead(file.v_IndexId), wr = upv1_GetAccessWrite(file.v_IndexId);
      if (const t_smm_ConversionTable* smm = upv1_SmmRow(file.v_IndexId)) {
        rd = static_cast<u8>((smm->v_Fields >> 2) & 3);
        wr = static_cast<u8>(smm->v_Fields & 3);
      }
      for (u8 code = 1; code <= 2; ++code)
        if (Bit(vp_Codes, static_cast<u8>(code - 1)) && (rd == code || wr == code)) wanted = true;
    }
    if (!wanted) continue;
    bool already = false;
    for (u8 i = 0; i < n; ++i) already = already || told[i] == row.v_ProcessName;
    if (already) continue;
    told[n++] = row.v_ProcessName;
    acc_Send(row.v_ProcessName, SPV_NEW_STATUS_IND, nullptr, 0);
  }
}
namespace {

// Rows 0-1 done: the card is announced, the inits that need no answer start, SPE checks the codes.
void AfterEmergencyRows() {
  const u8 in[2] = {static_cast<u8>(v_acc_StartupCause & ~0x20), 0};
  acc_SendAppi(PROCESS_MMI, APPI_ACC_SIM_CARD_IN_IND, in, 2);
  acc1_112StartInitSpv(INIT_FIELDLEV, 0);
  acc1_112StartInitSpv(INIT_LP, 0);
  acc1_112StartInitSpv(INIT_ECC, 0);
  const u8 req[7] = {3, SPE_CHV1, SPE_UNBLOCK_CHV1, SPE_LOCK, 0, 0, 0};
  acc_Send(PROCESS_SPE, SPV_SEC_PIN_STATUS_REQ, req, sizeof req);
  v_acc_RowsNext = ACC_ST_FIRST;
  v_acc_Step = ACC_ST_CHV1_STATUS;
}

void CardIn() {
  ResetProgress();
  v_acc_ProfileRetried = v_acc_ProfileFallback = false;
  v_acc_SimCardType = ACC_CARD_PRESENT;
  v_acc_Phase = 255;
  ToSpeAndSpc(0);
  s_upv_SimAccessRights.v_SimAccess = 2;
  v_acc_InitsDone |= 1ull << INIT_NET_DATA;  // the network data init belongs to the start itself
  EnquireRows(0, 1, ACC_ST_EMERGENCY);
  if (!acc1_117SendEnqReqOrListInfo()) AfterEmergencyRows();
}

}  // namespace
void acc1_2SimCardOut() {
  v_acc_SimCardType = ACC_CARD_NONE;
  v_acc_Phase = 255;
  s_upv_SimAccessRights.v_SimAccess = 1;
  acc1_112StartInitSpv(INIT_ECC, 0);
  const u8 b[2] = {static_cast<u8>(v_acc_StartupCause & ~0x20), 0};
  acc_SendAppi(PROCESS_MMI, APPI_ACC_SIM_CARD_OUT_IND, b, 2);
  ToSpeAndSpc(ACC_CARD_NONE);
  acc1_111NetworkOperations(ACC_MODE_LIMITED);
  v_acc_Step = ACC_ST_BLOCKED;
}
namespace {

// A blocking start error: limited service, blocked.
void BlockStart(u8 vp_CauseSelect, u8 vp_Cause) {
  if (v_acc_CauseSelect == 0) v_acc_CauseSelect = vp_CauseSelect, v_acc_Cause = vp_Cause;
  const u8 e[4] = {vp_CauseSelect, vp_Cause, 0, 0};
  acc_SendAppi(PROCESS_MMI, APPI_ACC_ERROR_IND, e, 4);
  acc1_111NetworkOperations(ACC_MODE_LIMITED);
  v_acc_Step = ACC_ST_BLOCKED;
}

void PassPinStatus() { acc_SendAppi(PROCESS_MMI, APPI_ACC_PIN_STATUS_IND, a_acc_ChvStatus, v_acc_ChvStatusLen); }

void acc1_17Chv1Verified() {
  if (!s_upv_SimAccessRights.v_Chv1Status) {
    s_upv_SimAccessRights.v_Chv1Status = 1;
    acc4_120SvcSendingReq(1);
  }
  v_acc_Chv1Verified = true;
  v_acc_FdnMode = upv1_11FdnRestrictedMode();
  acc1_101Automa();
}

// The status of a code in SPE's answer (0 when not listed).
u8 CodeStatus(u8 vp_Id) {
  const u8 n = a_acc_ChvStatus[0];
  for (u8 i = 0; i < n && i < 6; ++i)
    if (a_acc_ChvStatus[2 + i * 6] == vp_Id) return a_acc_ChvStatus[2 + i * 6 + 1];
  return 0;
}

void WaitChv1() {
  acc1_111NetworkOperations(ACC_MODE_LIMITED);
  v_acc_Step = ACC_ST_WAIT_CHV1;
}

void acc1_12Chv1Status(const t_MsgHeader* m) {
  const u16 n = BodyLen(m);
  v_acc_ChvStatusLen = static_cast<u8>(n < sizeof a_acc_ChvStatus ? n : sizeof a_acc_ChvStatus);
  std::memset(a_acc_ChvStatus, 0, sizeof a_acc_ChvStatus);
  std::memcpy(a_acc_ChvStatus, Body(m), v_acc_ChvStatusLen);
  const u8 chv1 = CodeStatus(SPE_CHV1), lock = CodeStatus(SPE_LOCK), puk = CodeStatus(SPE_UNBLOCK_CHV1);
  if (lock == SPE_ENABLED) {
    PassPinStatus();
    WaitChv1();
    return;
  }
  if (chv1 == SPE_DISABLED || chv1 == SPE_NOT_AVAILABLE || v_acc_Chv1Verified) {
    PassPinStatus();
    acc1_17Chv1Verified();
    return;
  }
  if (chv1 == SPE_ENABLED && v_acc_StartupCause >= 0x80) {
    acc_Send(PROCESS_SPE, SPV_SEC_RECONFIGURATION_REQ, nullptr, 0);
    v_acc_Step = ACC_ST_RECONF;
    return;
  }
  PassPinStatus();
  if (puk == SPE_BLOCKED) {
    acc1_111NetworkOperations(ACC_MODE_LIMITED);
    v_acc_Step = ACC_ST_BLOCKED;
    return;
  }
  WaitChv1();
}

// ---- The automaton --------------------------------------------------------------------------
void ReadFile(u8 vp_Index, t_acc_Step vp_Step) {
  upv1_5SendBasicCommand(PROCESS_ACC, PROCESS_SAP, MOBI_SAP_BINARY_READ_REQ, vp_Index);
  v_acc_Step = vp_Step;
}

void RunInit(u8 vp_Row) {
  v_acc_WaitedInit = vp_Row;
  v_acc_Step = ACC_ST_INIT;
  acc1_112StartInitSpv(vp_Row, SPV_START_INIT_ANSWER);
}

// The GPRS class of the settings asks for a GPRS attach (classes 1 and 2, A and B: mode 4);
// class 3 (C, a handset for GPRS alone) registers for GPRS only (mode 3), without the
// circuit-switched registration.
u8 RegistrationMode() {
  const u8* gprs = acc_Block(0x1500);
  const u8* conf = acc_Block(0x0700);
  if (gprs == nullptr || conf == nullptr || (gprs[2] & 1) == 0) return ACC_MODE_FULL;
  const u8 cls = conf[11] & 7;
  if (cls == 3) return ACC_MODE_GPRS_ONLY;
  return cls == 1 || cls == 2 ? ACC_MODE_FULL_GPRS : ACC_MODE_FULL;
}

void EndOfInit() {
  acc5_100EndRefreshCommand();
  acc_SendAppi(PROCESS_MMI, APPI_ACC_SPV_INIT_INFO_IND, nullptr, 0);
  v_acc_Step = ACC_ST_IDLE;
}

}  // namespace

void acc1_101Automa() {
  if (!v_acc_PhaseRead) return ReadFile(UPV_EF_PHASE, ACC_ST_PHASE);
  if (!v_acc_AdRead) return ReadFile(UPV_EF_AD, ACC_ST_AD);
  if (!v_acc_SstRead) return ReadFile(UPV_EF_SST, ACC_ST_SST);
  if (!v_acc_CphsRead) return ReadFile(UPV_EF_CPHS_INFO, ACC_ST_SST);
  if (!Bit64(v_acc_InitsDone, INIT_CHV1)) return RunInit(INIT_CHV1);
  // Rows 6-13 and their inits (acting HPLMN to the zonal indication).
  for (u8 r = ROW_IMSI; r <= 13; ++r)
    if (!Bit(v_acc_RowsDone, r)) {
      EnquireRows(ROW_IMSI, 13, ACC_ST_PHASE);
      if (acc1_117SendEnqReqOrListInfo()) return;
    }
  if (!v_acc_ImsiRead) {
    v_acc_ImsiRead = true;
    const bool inv_imsi = upv1_GetInvalidation(UPV_EF_IMSI) == 1, inv_loci = upv1_GetInvalidation(UPV_EF_LOCI) == 1;
    if (inv_imsi || inv_loci) {
      if (!(inv_imsi && inv_loci && v_acc_FdnMode)) return BlockStart(k_CauseSelectStart, 0x80);
      // Fixed dialling keeps them invalidated for a handset without it: both are rehabilitated.
      upv1_5SendBasicCommand(PROCESS_ACC, PROCESS_SAP, MOBI_SAP_FILE_REHABILITATE_REQ, UPV_EF_IMSI);
      v_acc_Step = ACC_ST_REHAB;
      return;
    }
    return ReadFile(UPV_EF_IMSI, ACC_ST_IMSI);
  }
  if (v_acc_Step == ACC_ST_BLOCKED) return;
  SendServicesReady(ROW_IMSI, 13);
  const u8 next = acc1_105NextSpvInitList(INIT_APLMN, INIT_ZONAL);
  if (next != k_NoInit) return RunInit(next);
  if (!Bit(v_acc_RowsDone, ROW_SPE)) {
    EnquireRows(ROW_SPE, ROW_SPE, ACC_ST_PHASE);
    if (acc1_117SendEnqReqOrListInfo()) return;
    SendServicesReady(ROW_SPE, ROW_SPE);
  }
  if (!v_acc_RegAsked) {
    v_acc_RegAsked = true;
    if (acc1_111NetworkOperations(RegistrationMode())) {
      v_acc_Step = ACC_ST_REG_START;
      return;
    }
  }
  for (u8 r = 0; r < k_NbRows; ++r)
    if (!Bit(v_acc_RowsDone, r)) {
      EnquireRows(0, k_NbRows - 1, ACC_ST_PHASE);
      if (acc1_117SendEnqReqOrListInfo()) return;
      break;
    }
  SendServicesReady(0, k_NbRows - 1);
  const u8 row = acc1_105NextSpvInitList(0, k_NbInits - 1);
  if (row != k_NoInit) return RunInit(row);
  EndOfInit();
}

void acc1_ResetRowsOf(u8 vp_Index, bool vp_WithInit) {
  for (u8 r = 0; r < k_NbRows; ++r)
    for (u8 f = 0; f < ar_acc_InvPrefList[r].v_NbFiles; ++f) {
      const t_acc_File& file = ar_acc_InvPrefList[r].a_FileList[f];
      if (file.v_IndexId != vp_Index) continue;
      v_acc_RowsDone &= ~(1u << r);
      if (r == ROW_PHASE) v_acc_PhaseRead = false;
      if (r == ROW_AD) v_acc_AdRead = false;
      if (r == ROW_SST) v_acc_SstRead = false;
      if (r == ROW_CPHS) v_acc_CphsRead = false;
      if (r == ROW_IMSI && vp_Index == UPV_EF_IMSI) v_acc_ImsiRead = false;
      if (vp_WithInit && file.v_InitIdx != k_NoInit) v_acc_InitsDone &= ~(1ull << file.v_InitIdx);
    }
}

void acc1_ResetStartFiles() { v_acc_RegAsked = false; }

bool acc1_111NetworkOperations(u8 vp_Mode) {
  if ((v_acc_StartupCause & 0x40) != 0) return false;
  if (v_acc_SimCardType == ACC_CARD_TEST_A || v_acc_SimCardType == ACC_CARD_TEST_B) return false;
  if (vp_Mode == v_acc_CurrRegState) return false;
  const u8 b[5] = {vp_Mode, v_acc_SimCardType, v_acc_Phase, v_acc_StartupCause, 0};
  const bool lower = v_acc_CurrRegState != 255 && vp_Mode < v_acc_CurrRegState && vp_Mode <= ACC_MODE_LIMITED;
  acc_Send(PROCESS_SPN, lower ? SPV_NET_DEREGISTRATION_REQ : SPV_NET_REGISTRATION_REQ, b, 5);
  v_acc_CurrRegState = vp_Mode;
  return true;
}

u8 acc1_200StartupCause() { return v_acc_StartupCause; }

t_RtkState acc_Next() {
  switch (v_acc_Step) {
    case ACC_ST_IDLE:
    case ACC_ST_BLOCKED:
    case ACC_ST_OFF:
      return ar_acc_Idle;
    default:
      return ar_acc_Busy;
  }
}

const u8* acc_Block(u16 vp_BlockName) {
  if (!hee_InRamImage(static_cast<u8>(vp_BlockName >> 8)) || hee_Block(vp_BlockName) == nullptr) return nullptr;
  return hfd2_30ReadBlockNameInRamImage(vp_BlockName);
}

// ---- Messages -------------------------------------------------------------------------------
void acc_Send(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  if (upv_HeaderSize(vp_Op) == UPV_APPI_HEADER_SIZE) return upv_SendSpv(PROCESS_ACC, vp_To, vp_Op, pp_Body, vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Len)));
  if (m == nullptr) return;
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = static_cast<u16>(k_Header + vp_Len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ACC), Rtk_Identity(0, vp_To), vp_Op, m);
}
void acc_SendByte(u8 vp_To, t_OperationType vp_Op, u8 vp_Value) { acc_Send(vp_To, vp_Op, &vp_Value, 1); }
void acc_SendAppi(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_ACC, vp_To, 0, vp_Op, pp_Body, vp_Len);
}

// ---- The supervisors' side of the start-init protocol -------------------------------------

void acc3_130EndOfSpvInit(u8 vp_Process, const t_MsgHeader* pp_Request, u8 vp_NextId) {
  if (upv_BodyLen(pp_Request) < 2 || upv_Body(pp_Request)[1] != SPV_START_INIT_ANSWER) return;
  const u8 cnf[2] = {upv_Body(pp_Request)[0], vp_NextId};
  upv_SendSpv(vp_Process, PROCESS_ACC, SPV_START_INIT_CNF, cnf, sizeof cnf);
}
void acc3_131IncorrectInitPhase(u8 vp_Process, const t_MsgHeader* pp_Request, u8 vp_CauseSelect, u8 vp_Cause,
                                u8 vp_NextId) {
  if (upv_BodyLen(pp_Request) < 1) return;
  const u8 ind[2] = {vp_CauseSelect, vp_Cause};
  upv_SendSpv(vp_Process, PROCESS_ACC, k_SimErrorInd, ind, sizeof ind);
  if (upv_BodyLen(pp_Request) < 2 || upv_Body(pp_Request)[1] != SPV_START_INIT_ANSWER) return;
  const u8 err[4] = {vp_CauseSelect, vp_Cause, upv_Body(pp_Request)[0], vp_NextId};
  upv_SendSpv(vp_Process, PROCESS_ACC, SPV_START_INIT_ERR, err, sizeof err);
}

namespace {

// ---- Handlers -------------------------------------------------------------------------------
t_RtkState StartInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 cause = BodyLen(m) >= 1 ? static_cast<u8>(Body(m)[0] & ~0x20) : 0;
  v_acc_StartupCause = cause;
  v_acc_CurrRegState = 255;
  ResetProgress();
  // The network supervisor's data init opens its start (its first state waits for nothing
  // else): sent without waiting for the answer, which marks the row done.
  acc1_112StartInitSpv(INIT_NET_DATA, 0);
  if (cause >= 0x80) {
    gv_RemainLockLevel = 0;
  } else {
    const u8* sec = acc_Block(0x0804);
    gv_RemainLockLevel = sec == nullptr ? 0 : static_cast<u32>(sec[4] << 24 | sec[5] << 16 | sec[6] << 8 | sec[7]);
  }
  if (cause == 65) {
    const u8 b[2] = {cause, 0};
    acc_SendAppi(PROCESS_MMI, APPI_ACC_SIM_CARD_OUT_IND, b, 2);
    v_acc_Step = ACC_ST_FIRST;
    return ar_acc_Busy;
  }
  if (cause == 66) {
    // Charging while switched off: the card is handled as absent, nothing goes to the network.
    acc1_2SimCardOut();
    return ar_acc_Idle;
  }
  if (v_acc_Step == ACC_ST_OFF || v_acc_Step == ACC_ST_BLOCKED || v_acc_Step == ACC_ST_IDLE) {
    // A new start after a switch-off: the card is activated again.
    const u8 type = 1;
    acc_Send(PROCESS_SAP, MOBI_SAP_ACTIVATE_CARD_REQ, &type, 1);
  }
  if (cause == 3) {
    v_acc_AutoHangOn = true;
    v_acc_AutoHangOnInd = false;
    v_acc_AutoTestCard = 0;
    v_acc_Step = ACC_ST_AUTOTEST;
    return ar_acc_Busy;
  }
  v_acc_Step = ACC_ST_WAIT_CARD;
  return ar_acc_Busy;
}

// The production test start goes on once the card's result and the auto-hang-on are both known.
t_RtkState AutoTestGoOn() {
  if (v_acc_AutoTestCard == 0 || !v_acc_AutoHangOnInd) return ar_acc_Busy;
  if (v_acc_AutoTestCard == 2) {
    acc1_2SimCardOut();
    return ar_acc_Idle;
  }
  v_acc_Step = ACC_ST_WAIT_CARD;
  CardIn();
  return ar_acc_Busy;
}
t_RtkState AutoHangOnInd(t_RtkObject*) {
  if (v_acc_Step != ACC_ST_AUTOTEST) return acc_Next();
  v_acc_AutoHangOnInd = true;
  return AutoTestGoOn();
}
t_RtkState CardInInd(t_RtkObject*) {
  if (v_acc_StartupCause == 66) return acc_Next();
  if (v_acc_Step == ACC_ST_AUTOTEST) {
    v_acc_AutoTestCard = 1;
    return AutoTestGoOn();
  }
  CardIn();
  return ar_acc_Busy;
}
t_RtkState CardOutInd(t_RtkObject*) {
  if (v_acc_Step == ACC_ST_AUTOTEST) {
    v_acc_AutoTestCard = 2;
    return AutoTestGoOn();
  }
  acc1_2SimCardOut();
  return ar_acc_Idle;
}
t_RtkState ActivateCnf(t_RtkObject* o) {
  if (v_acc_Step == ACC_ST_PROFILE_ACT) {
    // The card answers again: the start goes on from EF phase, and so the profile's download; after
    // a second failed download, without it, as a phase-2 card.
    if (v_acc_ProfileFallback) {
      v_acc_Phase = 2;
      v_upv_SimPhase = 2;
    } else {
      v_acc_PhaseRead = false;
    }
    acc1_101Automa();
    return acc_Next();
  }
  acc4_72ResetActivated(Msg(o), true);
  CardIn();
  return ar_acc_Busy;
}
t_RtkState ActivateErr(t_RtkObject* o) {
  if (acc4_72ResetActivated(Msg(o), false)) {
    // The reset's card did not come back: handled as out, waiting for a new start.
    acc1_2SimCardOut();
    v_acc_Step = ACC_ST_FIRST;
    return ar_acc_FirstState;
  }
  return CardOutInd(o);
}

t_RtkState EnquireAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_acc_Step != ACC_ST_ROWS || v_acc_CurrRow >= k_NbRows) return acc_Next();
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  const t_acc_InvRow& row = ar_acc_InvPrefList[v_acc_CurrRow];
  const t_acc_File& f = row.a_FileList[v_acc_FilePos];
  if ((m->v_OperationType & 7) == MOBI_SAP_CNF && n >= 2 && b[0] == f.v_IndexId) {
    const u8 len = static_cast<u8>(b[1] <= n - 2 ? b[1] : n - 2);
    const u8* r = b + 2;
    if (len >= 15 && (r[13] == 1 || r[13] == 3)) {
      const u8 type = r[13] == 1 ? L : C;
      const u16 size = static_cast<u16>(r[2] << 8 | r[3]);
      const u8 rec = r[14];
      const u16 count = rec != 0 ? static_cast<u16>(size / rec) : 0;
      if (row.v_ProcessName != PROCESS_ACC)
        SendListInfo(row.v_ProcessName, f.v_IndexId, type, static_cast<u8>(count > 255 ? 255 : count), rec);
    }
  }
  ++v_acc_FilePos;
  if (acc1_117SendEnqReqOrListInfo()) return acc_Next();
  if (v_acc_RowsNext == ACC_ST_EMERGENCY) {
    AfterEmergencyRows();
    return acc_Next();
  }
  acc1_101Automa();
  return acc_Next();
}

t_RtkState PinStatusCnf(t_RtkObject* o) {
  if (v_acc_Step != ACC_ST_CHV1_STATUS) return acc_Next();
  acc1_12Chv1Status(Msg(o));
  return acc_Next();
}
t_RtkState ReconfCnf(t_RtkObject*) {
  if (v_acc_Step != ACC_ST_RECONF) return acc_Next();
  // The status passed on marks the code as presented again (bit 7).
  for (u8 i = 0; i < a_acc_ChvStatus[0] && i < 6; ++i)
    if (a_acc_ChvStatus[2 + i * 6] == SPE_CHV1) a_acc_ChvStatus[2 + i * 6 + 1] |= 0x80;
  PassPinStatus();
  acc1_17Chv1Verified();
  return acc_Next();
}
t_RtkState ReconfErr(t_RtkObject*) {
  if (v_acc_Step != ACC_ST_RECONF) return acc_Next();
  PassPinStatus();
  WaitChv1();
  return acc_Next();
}
t_RtkState Pin1VerifyInd(t_RtkObject*) {
  if (v_acc_Step != ACC_ST_WAIT_CHV1) return acc_Next();
  acc1_17Chv1Verified();
  return acc_Next();
}

t_RtkState ReadAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  const bool ok = (m->v_OperationType & 7) == MOBI_SAP_CNF;
  // A confirmation: index, length (two octets), data; only what the message holds is used.
  u16 len = 0;
  const u8* d = nullptr;
  if (ok && n >= 3) {
    len = static_cast<u16>(b[1] << 8 | b[2]);
    if (len > n - 3) len = static_cast<u16>(n - 3);
    d = b + 3;
  }
  const u8 index = n >= 1 ? b[0] : 255;
  switch (v_acc_Step) {
    case ACC_ST_PHASE: {
      if (index != UPV_EF_PHASE) return acc_Next();
      const u8 old = v_upv_SimPhase;
      v_acc_Phase = (d != nullptr && len >= 1) ? d[0] : 0;
      v_upv_SimPhase = v_acc_Phase;
      v_acc_PhaseRead = true;
      v_acc_RowsDone |= 1u << ROW_PHASE;
      acc_SendByte(PROCESS_SPE, SPV_SEC_SIM_PHASE_IND, v_acc_Phase);
      if (old >= 2 && old != 255 && v_acc_Phase < 2) s_upv_SimAccessRights.v_Chv2Status = 0;
      if (v_acc_Phase >= 3) {
        u8 tp[17];
        // The toolkit's profile record (GSM 11.14 5.2).
        tp[0] = sizeof a_upv_TerminalProfile;
        std::memcpy(tp + 1, a_upv_TerminalProfile, sizeof a_upv_TerminalProfile);
        acc_Send(PROCESS_SAP, MOBI_SAP_TERMINAL_PROFILE_REQ, tp, sizeof tp);
        v_acc_Step = ACC_ST_PROFILE;
        return acc_Next();
      }
      acc1_101Automa();
      return acc_Next();
    }
    case ACC_ST_AD: {
      if (index != UPV_EF_AD) return acc_Next();
      v_acc_AdRead = true;
      v_acc_RowsDone |= 1u << ROW_AD;
      if (!ok) {
        BlockStart(n >= 2 ? b[1] : 0,
                   n >= 4 ? upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m)) : 0);
        return ar_acc_Idle;
      }
      const u8 mode = (d != nullptr && len >= 1) ? d[0] : 0;
      v_upv_SimConfig = mode;  // the file table's record of the card's operation mode
      if (mode == 0 || mode == 1 || mode == 255)
        v_acc_SimCardType = 0;
      else if (mode == 4)
        v_acc_SimCardType = 4;
      else
        v_acc_SimCardType = acc1_TestCardType(d, len, mode);
      acc1_101Automa();
      return acc_Next();
    }
    case ACC_ST_SST: {
      const bool sst = !v_acc_SstRead;
      if (index != (sst ? UPV_EF_SST : UPV_EF_CPHS_INFO)) return acc_Next();
      const u8* governed = sst ? a_acc_SstFiles : a_acc_CphsFiles;
      const u8 count = sst ? sizeof a_acc_SstFiles : sizeof a_acc_CphsFiles;
      u8 before[sizeof a_acc_SstFiles];
      for (u8 i = 0; i < count; ++i) before[i] = upv1_GetActivation(governed[i]);
      if (ok && d != nullptr) upv1_6SmcSvcSetup(sst ? UPV_EF_SST : UPV_EF_CPHS_INFO, d, len);
      for (u8 i = 0; i < count; ++i)
        if (upv1_GetActivation(governed[i]) != before[i] && before[i] != 0) acc1_ResetRowsOf(governed[i], true);
      if (!ok && n >= 4) {
        const u8 cause = upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m));
        if (cause != 2 && v_acc_CauseSelect == 0) v_acc_CauseSelect = b[1], v_acc_Cause = cause;
        if (cause != 2 && (b[1] & 0x80) != 0) {
          BlockStart(b[1], cause);
          return ar_acc_Idle;
        }
      }
      if (sst)
        v_acc_SstRead = true, v_acc_RowsDone |= 1u << ROW_SST;
      else
        v_acc_CphsRead = true, v_acc_RowsDone |= 1u << ROW_CPHS;
      acc1_101Automa();
      return acc_Next();
    }
    case ACC_ST_IMSI:
      if (index != UPV_EF_IMSI) return acc_Next();
      if (!acc1_30ImsiReading(ok ? d : nullptr, ok ? len : 0)) {
        BlockStart(k_CauseSelectStart, 0x81);
        return ar_acc_Idle;
      }
      if (v_acc_SimCardType == ACC_CARD_TEST_A || v_acc_SimCardType == ACC_CARD_TEST_B ||
          v_acc_SimCardType == ACC_CARD_TEST_C) {
        v_acc_Step = ACC_ST_BLOCKED;
        return ar_acc_Idle;
      }
      acc1_101Automa();
      return acc_Next();
    default:
      return acc_Next();
  }
}

t_RtkState ProfileAnswer(t_RtkObject* o) {
  if (v_acc_Step != ACC_ST_PROFILE) return acc_Next();
  const t_MsgHeader* m = Msg(o);
  if ((m->v_OperationType & 7) == MOBI_SAP_CNF) {
    static constexpr u8 a_Tp[8] = {1, 1, 1, 0, 0, 0, 0, 0};
    upv1_2SimBinaryUpdReq(PROCESS_ACC, PROCESS_SAP, MOBI_SAP_BINARY_UPDATE_REQ, 25, sizeof a_Tp, a_Tp, sizeof a_Tp);
    v_acc_Step = ACC_ST_PROFILE_UPD;
    return acc_Next();
  }
  const u8 select = BodyLen(m) >= 2 ? Body(m)[1] : 0;
  if (select == SAP_CAUSE_PROFILE_RETRY) {
    // The download failed in the transmission and the card handler gave the card up: the card is
    // activated again (the SIM access process activates a card from its deactivated state) and
    // the profile downloaded anew, once; a second failure leaves the card activated anew without.
    v_acc_ProfileFallback = v_acc_ProfileRetried;
    v_acc_ProfileRetried = true;
    acc_Send(PROCESS_SAP, MOBI_SAP_DEACTIVATE_CARD_REQ, nullptr, 0);
    v_acc_Step = ACC_ST_PROFILE_OFF;
    return acc_Next();
  }
  // Any other refusal: the card is used as a phase-2 card.
  v_acc_Phase = 2;
  v_upv_SimPhase = 2;
  acc1_101Automa();
  return acc_Next();
}
t_RtkState DeactivateCnf(t_RtkObject* o) {
  if (v_acc_Step != ACC_ST_PROFILE_OFF) return acc4_57SwitchOffStep(o);
  const u8 type = 0;
  acc_Send(PROCESS_SAP, MOBI_SAP_ACTIVATE_CARD_REQ, &type, 1);
  v_acc_Step = ACC_ST_PROFILE_ACT;
  return acc_Next();
}
t_RtkState ProfileUpdAnswer(t_RtkObject* o) {
  if (v_acc_Step != ACC_ST_PROFILE_UPD) return acc_Next();
  const u8 v = (Msg(o)->v_OperationType & 7) == MOBI_SAP_CNF ? 2 : 1;
  upv1_SetActivation(25, v);
  upv1_SetActivation(UPV_EF_ACTING_HPLMN, v);
  acc1_101Automa();
  return acc_Next();
}

t_RtkState RehabAnswer(t_RtkObject* o) {
  if (v_acc_Step != ACC_ST_REHAB) return acc_Next();
  const t_MsgHeader* m = Msg(o);
  if ((m->v_OperationType & 7) != MOBI_SAP_CNF) {
    BlockStart(k_CauseSelectStart, 0x80);
    return ar_acc_Idle;
  }
  if (BodyLen(m) >= 1 && Body(m)[0] == UPV_EF_IMSI) {
    upv1_5SendBasicCommand(PROCESS_ACC, PROCESS_SAP, MOBI_SAP_FILE_REHABILITATE_REQ, UPV_EF_LOCI);
    return acc_Next();
  }
  ReadFile(UPV_EF_IMSI, ACC_ST_IMSI);
  return acc_Next();
}

t_RtkState InitAnswer(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  const bool cnf = m->v_OperationType == SPV_START_INIT_CNF;
  if (n < (cnf ? 2u : 4u)) return acc_Next();
  const u8 id = cnf ? b[0] : b[2], next = cnf ? b[1] : b[3];
  const u8 from = Rtk_IdentityProcess(m->s_Transmitter);
  const u8 row = LookUpInit(255, id);
  if (row == k_NoInit) return acc_Next();
  v_acc_InitsDone |= 1ull << row;
  v_acc_InitsToDo &= ~(1ull << row);
  if (!cnf && !(b[0] == UPV_CAUSE_SELECT_SW && b[1] == 2) && v_acc_CauseSelect == 0)
    v_acc_CauseSelect = b[0], v_acc_Cause = b[1];
  if (next != SPV_NO_NEXT_INIT) {
    const u8 r = LookUpInit(from, next);
    if (r != k_NoInit) v_acc_InitsToDo |= 1ull << r;
  }
  if (v_acc_Step == ACC_ST_INIT && row == v_acc_WaitedInit) {
    v_acc_WaitedInit = k_NoInit;
    acc1_101Automa();
  }
  return acc_Next();
}

// The registration started, or the network supervisor answered it without starting it (a
// registration already running, a lower mode): either way the start goes on.
t_RtkState RegStartInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (m->v_OperationType == SPV_NET_REGISTRATION_CNF && v_acc_AutoHangOn) {
    // The production test's answer: the registration's cause select and cause.
    v_acc_AutoHangOn = false;
    const u8 rsp[2] = {BodyLen(m) >= 1 ? Body(m)[0] : static_cast<u8>(0),
                       BodyLen(m) >= 2 ? Body(m)[1] : static_cast<u8>(0)};
    acc_Send(PROCESS_ENV, MOBI_ENV_START_AUTO_HANG_ON_RSP, rsp, sizeof rsp);
  }
  if (v_acc_Step == ACC_ST_REG_START) acc1_101Automa();
  return acc_Next();
}

t_RtkState SimErrorInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) < 4) return acc_Next();
  const u8 cause = upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(m));
  const u8 e[4] = {Body(m)[1], cause, Body(m)[2], Body(m)[3]};
  acc_SendAppi(PROCESS_MMI, APPI_ACC_ERROR_IND, e, 4);
  if ((cause & 0x80) != 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x60026600u);
    acc2_5NetworkErrors();
    return ar_acc_Idle;
  }
  return acc_Next();
}
t_RtkState SpvErrorInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) >= 2 && (Body(m)[1] & 0x80) != 0) {
    acc2_5NetworkErrors();
    return ar_acc_Idle;
  }
  return acc_Next();
}
t_RtkState NetErrorInd(t_RtkObject*) {
  acc2_5NetworkErrors();
  return ar_acc_Idle;
}

t_RtkState Pin1Blocked(t_RtkObject*) {
  if (v_acc_Step != ACC_ST_IDLE) return acc_Next();
  s_upv_SimAccessRights.v_Chv1Status = 0;
  s_upv_SimAccessRights.v_Chv2Status = 0;
  v_acc_Chv1Verified = false;
  acc4_120SvcSendingReq(3);
  acc_SendByte(PROCESS_SPC, SPV_CALL_DISCONNECT_IND, 255);
  acc_SendByte(PROCESS_SPG, SPV_GCALL_DISCONNECT_IND, 255);
  acc5_100EndRefreshCommand();
  acc1_111NetworkOperations(ACC_MODE_LIMITED);
  v_acc_Step = ACC_ST_WAIT_CHV1;
  return ar_acc_Busy;
}
t_RtkState PinVerifyInd(t_RtkObject* o) {
  if (BodyLen(Msg(o)) >= 1 && Body(Msg(o))[0] == SPE_CHV2 && !s_upv_SimAccessRights.v_Chv2Status) {
    s_upv_SimAccessRights.v_Chv2Status = 1;
    acc4_120SvcSendingReq(2);
  }
  return acc_Next();
}
t_RtkState PinBlocked(t_RtkObject* o) {
  if (BodyLen(Msg(o)) >= 1 && Body(Msg(o))[0] == SPE_CHV2 && s_upv_SimAccessRights.v_Chv2Status) {
    s_upv_SimAccessRights.v_Chv2Status = 0;
    acc4_120SvcSendingReq(2);
  }
  return acc_Next();
}
t_RtkState Forward(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const bool to_cb = m->v_OperationType == SPV_NET_LISTEN_FILTER_REQ;
  acc_Send(to_cb ? PROCESS_SPB : PROCESS_SPN, to_cb ? SPV_CB_LISTEN_FILTER_REQ : SPV_NET_SMSCB_DATA_IND, Body(m),
           BodyLen(m));
  return acc_Next();
}
t_RtkState Ignored(t_RtkObject*) { return acc_Next(); }
t_RtkState Unexpected(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x60960000u | Msg(o)->v_OperationType);
  return acc_Next();
}

#define ACC_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)

// Rows of every state.
extern const t_OperationDescriptor ar_acc_AsynchronousEvents[] = {
    ACC_ROW(MOBI_SAP_SIM_CARD_IN_IND, CardInInd),
    ACC_ROW(MOBI_SAP_SIM_CARD_OUT_IND, CardOutInd),
    ACC_ROW(MOBI_ENV_START_AUTO_HANG_ON_IND, AutoHangOnInd),
    ACC_ROW(MOBI_SAP_ACTIVATE_CARD_REQ | MOBI_SAP_CNF, ActivateCnf),
    ACC_ROW(MOBI_SAP_ACTIVATE_CARD_REQ | MOBI_SAP_ERR, ActivateErr),
    ACC_ROW(MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_CNF, EnquireAnswer),
    ACC_ROW(MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_ERR, EnquireAnswer),
    ACC_ROW(MOBI_SAP_BINARY_READ_CNF, ReadAnswer),
    ACC_ROW(MOBI_SAP_BINARY_READ_ERR, ReadAnswer),
    ACC_ROW(MOBI_SAP_TERMINAL_PROFILE_REQ | MOBI_SAP_CNF, ProfileAnswer),
    ACC_ROW(MOBI_SAP_TERMINAL_PROFILE_REQ | MOBI_SAP_ERR, ProfileAnswer),
    ACC_ROW(MOBI_SAP_BINARY_UPDATE_CNF, ProfileUpdAnswer),
    ACC_ROW(MOBI_SAP_BINARY_UPDATE_ERR, ProfileUpdAnswer),
    ACC_ROW(MOBI_SAP_FILE_REHABILITATE_REQ | MOBI_SAP_CNF, RehabAnswer),
    ACC_ROW(MOBI_SAP_FILE_REHABILITATE_REQ | MOBI_SAP_ERR, RehabAnswer),
    ACC_ROW(MOBI_SAP_DEACTIVATE_CARD_REQ | MOBI_SAP_CNF, DeactivateCnf),
    ACC_ROW(SPV_SEC_PIN_STATUS_CNF, PinStatusCnf),
    ACC_ROW(SPV_SEC_RECONFIGURATION_CNF, ReconfCnf),
    ACC_ROW(SPV_SEC_RECONFIGURATION_ERR, ReconfErr),
    ACC_ROW(SPV_SEC_PIN1_VERIFY_IND, Pin1VerifyInd),
    ACC_ROW(SPV_SEC_PIN1_BLOCKED_IND, Pin1Blocked),
    ACC_ROW(SPV_SEC_PIN_VERIFY_IND, PinVerifyInd),
    ACC_ROW(SPV_SEC_PIN_BLOCKED_IND, PinBlocked),
    ACC_ROW(SPV_START_INIT_CNF, InitAnswer),
    ACC_ROW(SPV_START_INIT_ERR, InitAnswer),
    ACC_ROW(SPV_NET_REGISTRATION_START_IND, RegStartInd),
    ACC_ROW(SPV_NET_REGISTRATION_CNF, RegStartInd),
    ACC_ROW(SPV_CHECK_RESTRICTION_REQ, acc4_10CheckRestrictions),
    ACC_ROW(SPV_DIR_CHECK_PHONE_NUMBER_CNF, acc4_11DirCheckAnswer),
    ACC_ROW(SPV_DIR_CHECK_PHONE_NUMBER_ERR, acc4_11DirCheckAnswer),
    ACC_ROW(APPI_ACC_CTRL_BY_SIM_RSP, acc4_12StkAnswer),
    ACC_ROW(APPI_ACC_CTRL_BY_SIM_RJT, acc4_12StkAnswer),
    ACC_ROW(SPV_NET_LISTEN_FILTER_REQ, Forward),
    ACC_ROW(SPV_CB_SMSCB_DATA_IND, Forward),
    ACC_ROW(APPI_ACC_SWITCH_OFF_REQ, acc4_56SwitchOff),
    ACC_ROW(SPV_CALL_DISCONNECT_RSP, acc4_57SwitchOffStep),
    ACC_ROW(SPV_NET_DEREGISTRATION_CNF, acc4_57SwitchOffStep),
    ACC_ROW(APPI_ACC_DEACTIVATE_CARD_RSP, acc4_57SwitchOffStep),
    ACC_ROW(SPV_GCALL_DISCONNECT_RSP, Ignored),
    ACC_ROW(ACC_OFF_GUARD_TIMER, acc4_57SwitchOffStep),
    ACC_ROW(MOBI_SAP_ERROR_IND, SimErrorInd),
    ACC_ROW(k_SimErrorInd, SpvErrorInd),
    ACC_ROW(SPV_NET_ERROR_IND, NetErrorInd),
    RTK_DEFAULT_ROW(Unexpected, nullptr),
};

// While the start or a switch-off runs: starts, refreshes and resets wait.
const t_OperationType a_acc_SavedWhileBusy[] = {APPI_ACC_RESET_REQ, APPI_ACC_REFRESH_REQ, SPV_SMS_STORED_IND,
                                                MOBI_ENV_START_IND, RTK_SAVE_LIST_END};

}  // namespace

extern const t_OperationDescriptor ar_acc_Busy[] = {
    RTK_SAVE_ROW(a_acc_SavedWhileBusy),
    RTK_CONTINUE_ROW(ar_acc_AsynchronousEvents),
};
extern const t_OperationDescriptor ar_acc_Idle[] = {
    ACC_ROW(MOBI_ENV_START_IND, StartInd),        ACC_ROW(APPI_ACC_REFRESH_REQ, acc5_1RefreshReq),
    ACC_ROW(APPI_ACC_RESET_REQ, acc4_70ResetReq), ACC_ROW(SPV_SMS_STORED_IND, acc5_1RefreshReq),
    RTK_CONTINUE_ROW(ar_acc_AsynchronousEvents),
};
extern const t_OperationDescriptor ar_acc_FirstState[] = {
    ACC_ROW(MOBI_ENV_START_IND, StartInd),
    RTK_SAVE_ROW(nullptr),
};

void acc1_100InitInstance() {
  v_acc_Step = ACC_ST_FIRST;
  v_acc_SimCardType = ACC_CARD_NONE;
  v_acc_CurrRegState = 255;
  v_acc_Phase = 255;
  ResetProgress();
  upv0_4CreateInstance(PROCESS_ACC);
}
