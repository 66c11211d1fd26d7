// SIM memory manager (process 47): the SIM files kept in flash blocks of the
// parameter store, served with the SIM access process's answer layouts.
//
// Several requests may be under way at once: the card's answers come back in
// the order the SIM access process serves them (one FIFO), the parameter
// store's read answers name their block (a table of the blocks asked).
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd1fmm.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "smmi.h"
#include "upvsap.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u16 k_AnswerSize = 268;  // the read confirmations' message size
constexpr u8 k_Builder_Record = 2;

const t_MsgHeader* Msg(t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
u16 BodyLen(const t_MsgHeader* m) { return m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0; }
const u8* Body(const t_MsgHeader* m) { return reinterpret_cast<const u8*>(m) + k_Header; }
void Report(u32 code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, code); }

t_ProcessIdentity Self() { return Rtk_Identity(0, PROCESS_SMM); }

void Send(t_ProcessIdentity vp_To, t_OperationType vp_Type, const u8* pp_Body, u16 vp_Len, u16 vp_Total = 0) {
  const u16 total = vp_Total > k_Header + vp_Len ? vp_Total : static_cast<u16>(k_Header + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(total));
  if (m == nullptr) return;
  std::memset(reinterpret_cast<u8*>(m) + k_Header, 0, total - k_Header);
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = total;
  Rtk05_2SendMsgToProcess(Self(), vp_To, vp_Type, m);
}

// The owner of a file's answers: GPRS mobility management for the GPRS files,
// else the requester.
t_ProcessIdentity Owner(u8 vp_Index, t_ProcessIdentity vp_Requester) {
  if (vp_Index == UPV_EF_KC_GPRS || vp_Index == UPV_EF_LOCI_GPRS) return Rtk_Identity(0, PROCESS_GMM);
  return vp_Requester;
}

// Requests at the SIM access process, in its order.
struct t_smm_AtSap {
  t_ProcessIdentity v_Requester;
  u8 v_Index;
  bool v_Update;
  u16 v_Len;
  u8 a_Data[16];  // an update's data as far as a flash copy holds it
};
t_smm_AtSap a_smm_AtSap[8];
u8 v_smm_AtSapCount = 0;

// Blocks asked of the parameter store.
struct t_smm_Asked {
  u16 v_Block;
  t_ProcessIdentity v_Requester;
};
t_smm_Asked a_smm_Asked[8];
u8 v_smm_AskedCount = 0;

const t_smm_ConversionTable* Row(u8 vp_Index) { return upv1_SmmRow(vp_Index); }

// The file and record of a block name (none when it lies in no file's range).
const t_smm_ConversionTable* RowOfBlock(u16 vp_Block, u8* pp_Record) {
  for (const t_smm_ConversionTable* r = ar_smm_ConversionTable; r->v_IndexId != 255; ++r) {
    const u16 n = r->v_MaxRecordNum == 255 ? 1 : r->v_MaxRecordNum;
    if (vp_Block >= r->v_FirstBlockName && vp_Block < r->v_FirstBlockName + n) {
      *pp_Record = static_cast<u8>(vp_Block - r->v_FirstBlockName + 1);
      return r;
    }
  }
  return nullptr;
}

bool CardAllowed(u8 vp_Index, bool vp_Write) {
  const u16 flags = static_cast<u16>(UPV_IGNORE_SMM | (vp_Write ? UPV_FOR_WRITING : 0) | vp_Index);
  return (upv1_13TestAllAccessFiles(flags) & 0x0F) == 2;
}

void AskFlash(u16 vp_Block, t_ProcessIdentity vp_Requester) {
  if (v_smm_AskedCount == sizeof a_smm_Asked / sizeof a_smm_Asked[0]) {
    Report(0x6D010C00u);  // more reads at once than kept: the oldest is answered first
    std::memmove(a_smm_Asked, a_smm_Asked + 1, sizeof a_smm_Asked - sizeof a_smm_Asked[0]);
    --v_smm_AskedCount;
  }
  a_smm_Asked[v_smm_AskedCount++] = {vp_Block, vp_Requester};
  u8 b[4] = {};
  std::memcpy(b, &vp_Block, 2);  // the parameter store's record holds the name as a u16
  Send(Rtk_Identity(0, PROCESS_FMM), MOBI_FMM_READ_BLOCKNAME_REQ, b, sizeof b);
}

bool KeepAtSap(const t_smm_AtSap& a) {
  if (v_smm_AtSapCount == sizeof a_smm_AtSap / sizeof a_smm_AtSap[0]) return false;
  a_smm_AtSap[v_smm_AtSapCount++] = a;
  return true;
}

bool TakeAtSap(bool vp_Update, t_smm_AtSap* pp_Out) {
  for (u8 i = 0; i < v_smm_AtSapCount; ++i) {
    if (a_smm_AtSap[i].v_Update != vp_Update) continue;
    *pp_Out = a_smm_AtSap[i];
    std::memmove(a_smm_AtSap + i, a_smm_AtSap + i + 1, (v_smm_AtSapCount - i - 1) * sizeof a_smm_AtSap[0]);
    --v_smm_AtSapCount;
    return true;
  }
  return false;
}

// Saves at most the flash length of data into a block, over its present contents.
void SaveFlash(const t_smm_ConversionTable* r, u16 vp_Block, const u8* pp_Data, u16 vp_Len) {
  u8 block[64];
  std::memset(block, 0xFF, sizeof block);
  const u8* now = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (now == nullptr) return;
  const u8 flash = r->v_EepromFileLength;
  std::memcpy(block, now, flash);
  std::memcpy(block, pp_Data, vp_Len < flash ? vp_Len : flash);
  hfd2_31SaveBlockNameInRamImage(vp_Block, block);
}

void SimError(u8 vp_Index, const u8* pp_Err, u16 vp_Len) {
  u8 b[4] = {vp_Index, SAP_CAUSE_CARD, 0, 0};
  if (vp_Len >= 4) std::memcpy(b, pp_Err, 4);
  Send(Rtk_Identity(0, PROCESS_ACC), SPV_SIM_ERROR_IND, b, sizeof b);
}

void UpdateCnf(t_ProcessIdentity vp_To, u8 vp_Index) { Send(vp_To, MOBI_SMM_BINARY_UPDATE_CNF, &vp_Index, 1); }

// ---- Handlers -------------------------------------------------------------------------------

t_RtkState RecordReadReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const u8 index = BodyLen(m) >= 1 ? b[0] : 0;
  const t_smm_ConversionTable* r = Row(index);
  u8 record = BodyLen(m) >= 2 ? b[1] : 0;
  if (record == 255) record = 1;
  if (r == nullptr || r->v_MaxRecordNum == 255 || record == 0 || record > r->v_MaxRecordNum) {
    const u8 e[4] = {index, SAP_CAUSE_INVALID, 2, 0};
    Send(m->s_Transmitter, MOBI_SMM_RECORD_READ_REQ | MOBI_SAP_ERR, e, 4);
    return nullptr;
  }
  AskFlash(static_cast<u16>(r->v_FirstBlockName + record - 1), m->s_Transmitter);
  return nullptr;
}

t_RtkState BinaryReadReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 index = BodyLen(m) >= 1 ? Body(m)[0] : 0;
  const t_smm_ConversionTable* r = Row(index);
  if (r == nullptr || r->v_MaxRecordNum != 255) {
    const u8 e[4] = {index, SAP_CAUSE_INVALID, 2, 0};
    Send(m->s_Transmitter, MOBI_SMM_BINARY_READ_ERR, e, 4);
    return nullptr;
  }
  if (smm1_4ReadingSpecialTreatment(index) && CardAllowed(index, false) &&
      KeepAtSap({m->s_Transmitter, index, false, 0, {}})) {
    Send(Rtk_Identity(0, PROCESS_SAP), MOBI_SAP_BINARY_READ_REQ, &index, 1);
    return nullptr;
  }
  AskFlash(r->v_FirstBlockName, m->s_Transmitter);
  return nullptr;
}

// A block read from the parameter store: the file's read confirmation.
t_RtkState BlockCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (BodyLen(m) < 4) {
    Report(0x6D010D00u);
    return nullptr;
  }
  u16 block = 0;
  std::memcpy(&block, Body(m), 2);
  u8 record = 0;
  const t_smm_ConversionTable* r = RowOfBlock(block, &record);
  if (r == nullptr) {
    Report(0x6D016600u);  // a block of no file of the table
    return nullptr;
  }
  t_ProcessIdentity to = 0;
  for (u8 i = 0; i < v_smm_AskedCount; ++i) {
    if (a_smm_Asked[i].v_Block != block) continue;
    to = a_smm_Asked[i].v_Requester;
    std::memmove(a_smm_Asked + i, a_smm_Asked + i + 1, (v_smm_AskedCount - i - 1) * sizeof a_smm_Asked[0]);
    --v_smm_AskedCount;
    break;
  }
  if (to == 0) {
    Report(0x6D010E00u);  // not asked for
    return nullptr;
  }
  to = Owner(r->v_IndexId, to);
  const u16 got = static_cast<u16>(BodyLen(m) - 4);
  const u8 flash = r->v_EepromFileLength;
  const u8 fill = r->v_SimFileLength > flash ? r->v_SimFileLength : flash;
  u8 b[3 + 256];
  std::memset(b, 0, sizeof b);
  const bool rec = ((r->v_Fields >> 4) & 3) == k_Builder_Record;
  u8* data = b + 3;
  b[0] = r->v_IndexId;
  if (rec) {
    b[1] = record, b[2] = flash;
  } else {
    b[1] = 0, b[2] = flash;
  }
  std::memset(data, 0xFF, fill);
  std::memcpy(data, Body(m) + 4, got < flash ? got : flash);
  Send(to, rec ? MOBI_SMM_RECORD_READ_CNF : MOBI_SMM_BINARY_READ_CNF, b, static_cast<u16>(3 + fill), k_AnswerSize);
  return nullptr;
}

t_RtkState RecordUpdReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  const u8 index = n >= 1 ? b[0] : 0;
  const t_smm_ConversionTable* r = Row(index);
  const u8 record = n >= 2 ? (b[1] == 255 ? 1 : b[1]) : 0;
  const u8 len = n >= 3 ? b[2] : 0;
  if (r == nullptr || r->v_MaxRecordNum == 255 || record == 0 || record > r->v_MaxRecordNum || len > n - 3 ||
      len < r->v_SimFileLength) {
    const u8 e[4] = {index, SAP_CAUSE_INVALID, 1, 0};
    Send(m->s_Transmitter, MOBI_SMM_RECORD_UPDATE_REQ | MOBI_SAP_ERR, e, 4);
    return nullptr;
  }
  // The record's part after its alpha identifier.
  SaveFlash(r, static_cast<u16>(r->v_FirstBlockName + record - 1), b + 3 + (len - r->v_SimFileLength),
            r->v_SimFileLength);
  const u8 c[2] = {index, record};
  Send(m->s_Transmitter, MOBI_SMM_RECORD_UPDATE_CNF, c, 2);
  return nullptr;
}

t_RtkState BinaryUpdReq(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  const u8 index = n >= 1 ? b[0] : 0;
  const t_smm_ConversionTable* r = Row(index);
  const u16 len = n >= 3 ? static_cast<u16>(b[1] << 8 | b[2]) : 0;
  if (r == nullptr || r->v_MaxRecordNum != 255 || len == 0 || len > 255 || len > n - 3) {
    const u8 e[4] = {index, SAP_CAUSE_INVALID, 1, 0};
    Send(m->s_Transmitter, MOBI_SMM_BINARY_UPDATE_ERR, e, 4);
    return nullptr;
  }
  if (smm1_5WritingSpecialTreatment(index) && CardAllowed(index, true)) {
    t_smm_AtSap a = {m->s_Transmitter, index, true, static_cast<u16>(len < 16 ? len : 16), {}};
    std::memcpy(a.a_Data, b + 3, a.v_Len);
    if (KeepAtSap(a)) {
      Send(Rtk_Identity(0, PROCESS_SAP), MOBI_SAP_BINARY_UPDATE_REQ, b, static_cast<u16>(3 + len));
      return nullptr;
    }
  }
  SaveFlash(r, r->v_FirstBlockName, b + 3, len);
  UpdateCnf(Owner(index, m->s_Transmitter), index);
  return nullptr;
}

t_RtkState SimReadCnf(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_smm_AtSap a;
  if (!TakeAtSap(false, &a)) {
    Report(0x6D010F00u);
    return nullptr;
  }
  const u16 n = BodyLen(m);
  const u16 len = n >= 3 ? static_cast<u16>(Body(m)[1] << 8 | Body(m)[2]) : 0;
  const t_smm_ConversionTable* r = Row(a.v_Index);
  if (len == 0 && r != nullptr) {
    AskFlash(r->v_FirstBlockName, a.v_Requester);  // nothing on the card: the flash copy
    return nullptr;
  }
  // Passed on as it came.
  Send(Owner(a.v_Index, a.v_Requester), MOBI_SMM_BINARY_READ_CNF, Body(m), n);
  return nullptr;
}

t_RtkState SimReadErr(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_smm_AtSap a;
  if (!TakeAtSap(false, &a)) {
    Report(0x6D010F01u);
    return nullptr;
  }
  if (const t_smm_ConversionTable* r = Row(a.v_Index)) AskFlash(r->v_FirstBlockName, a.v_Requester);
  SimError(a.v_Index, Body(m), BodyLen(m));
  return nullptr;
}

t_RtkState SimUpdateCnf(t_RtkObject*) {
  t_smm_AtSap a;
  if (!TakeAtSap(true, &a)) {
    Report(0x6D010F02u);
    return nullptr;
  }
  const t_smm_ConversionTable* r = Row(a.v_Index);
  if (a.v_Index == UPV_EF_LP && r != nullptr) SaveFlash(r, r->v_FirstBlockName, a.a_Data, a.v_Len);
  UpdateCnf(Owner(a.v_Index, a.v_Requester), a.v_Index);
  return nullptr;
}

t_RtkState SimUpdateErr(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_smm_AtSap a;
  if (!TakeAtSap(true, &a)) {
    Report(0x6D010F03u);
    return nullptr;
  }
  const t_smm_ConversionTable* r = Row(a.v_Index);
  const t_ProcessIdentity to = Owner(a.v_Index, a.v_Requester);
  if (a.v_Index == UPV_EF_KC_GPRS || a.v_Index == UPV_EF_LOCI_GPRS) {
    // The card keeps these files: a refusal is the owner's to know, with the card's words.
    u8 e[4] = {a.v_Index, SAP_CAUSE_CARD, 0, 0};
    if (BodyLen(m) >= 4) std::memcpy(e, Body(m), 4);
    e[0] = a.v_Index;
    Send(to, MOBI_SMM_BINARY_UPDATE_ERR, e, 4);
    if (a.v_Index == UPV_EF_KC_GPRS) SimError(a.v_Index, Body(m), BodyLen(m));
    return nullptr;
  }
  if (a.v_Index == UPV_EF_LP && r != nullptr) SaveFlash(r, r->v_FirstBlockName, a.a_Data, a.v_Len);
  UpdateCnf(to, a.v_Index);
  SimError(a.v_Index, Body(m), BodyLen(m));
  return nullptr;
}

t_RtkState NewSimCardIn(t_RtkObject*) { return nullptr; }

t_RtkState DefaultMsg(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE) Report(0x6D6D0000u | Msg(o)->v_OperationType);
  return nullptr;
}

}  // namespace

bool smm1_4ReadingSpecialTreatment(u8 vp_Index) {
  const t_smm_ConversionTable* r = Row(vp_Index);
  return r != nullptr && (r->v_Fields & 0x80) != 0;
}
bool smm1_5WritingSpecialTreatment(u8 vp_Index) {
  const t_smm_ConversionTable* r = Row(vp_Index);
  return r != nullptr && (r->v_Fields & 0x40) != 0;
}
u8 smm1_6BinaryFileLength(u8 vp_Index) {
  const t_smm_ConversionTable* r = Row(vp_Index);
  if (r == nullptr || r->v_MaxRecordNum != 255) return 0;
  if (!smm1_4ReadingSpecialTreatment(vp_Index) || CardAllowed(vp_Index, false)) return r->v_EepromFileLength;
  return r->v_SimFileLength;
}
u16 smm1_101GetBlocknameNumber(u8 vp_Index) {
  const t_smm_ConversionTable* r = Row(vp_Index);
  return r == nullptr ? 0 : r->v_FirstBlockName;
}
u8 smm1_2RecordLength(u8 vp_Index) { return vp_Index == UPV_EF_SMSP ? 28 : 0; }
u8 smm1_3NumberOfRecord(u8 vp_Index) { return vp_Index == UPV_EF_SMSP ? 2 : 0; }

bool smm2_01DecodeKcGprs(const u8* pp_Data, u16 vp_Length, t_smm_KcGprs* pp_Out) {
  if (pp_Data == nullptr || vp_Length < SMM_KC_GPRS_LEN) return false;
  std::memcpy(pp_Out->a_Kc, pp_Data, 8);
  pp_Out->v_Cksn = pp_Data[8] & 0x07;
  return true;
}

bool smm2_02DecodeLociGprs(const u8* pp_Data, u16 vp_Length, t_smm_LociGprs* pp_Out) {
  if (pp_Data == nullptr || vp_Length < SMM_LOCI_GPRS_LEN) return false;
  std::memcpy(pp_Out->a_Ptmsi, pp_Data, 4);
  std::memcpy(pp_Out->a_PtmsiSignature, pp_Data + 4, 3);
  std::memcpy(pp_Out->a_Rai, pp_Data + 7, 6);
  const u8 status = pp_Data[13] & 0x07;
  pp_Out->v_UpdateStatus = status <= 3 ? status : 1;
  return true;
}

#define SMM_ROW(op, handler) RTK_ROW(op, handler, nullptr)

extern const t_OperationDescriptor ar_smm_Init[] = {
    SMM_ROW(MOBI_SMM_RECORD_READ_REQ, RecordReadReq),
    SMM_ROW(MOBI_SMM_BINARY_READ_REQ, BinaryReadReq),
    SMM_ROW(MOBI_FMM_READ_BLOCKNAME_CNF, BlockCnf),
    SMM_ROW(MOBI_SMM_RECORD_UPDATE_REQ, RecordUpdReq),
    SMM_ROW(MOBI_SMM_BINARY_UPDATE_REQ, BinaryUpdReq),
    SMM_ROW(MOBI_SAP_BINARY_READ_CNF, SimReadCnf),
    SMM_ROW(MOBI_SAP_BINARY_READ_ERR, SimReadErr),
    SMM_ROW(MOBI_SAP_BINARY_UPDATE_CNF, SimUpdateCnf),
    SMM_ROW(MOBI_SAP_BINARY_UPDATE_ERR, SimUpdateErr),
    SMM_ROW(SPV_NEW_SIM_CARD_IN_IND, NewSimCardIn),
    RTK_DEFAULT_ROW(DefaultMsg, nullptr),
};

void smm1_0InitProcess() {
  u8 id = 0;
  v_smm_AtSapCount = 0;
  v_smm_AskedCount = 0;
  Rtk05_3CreateProcessInstance(PROCESS_SMM, &id);
}
