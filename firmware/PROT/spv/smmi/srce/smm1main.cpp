// SIM mirror (process 47): GMM's reads and updates of EF Kc-GPRS and EF
// LOCI-GPRS, served through the SIM access process (process 20) one at a time.
//
// A read answer from the card is decoded (a file shorter than its size is an
// error for the client) and handed on in the file's own size; an update is
// checked for its file's size before the card is asked. The last content read
// or written is kept as the mirror's copy.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "rtkconf.h"
#include "smmi.h"

t_smm_KcGprs s_smm_KcGprs;
t_smm_LociGprs s_smm_LociGprs;
u8 v_smm_KcGprsValid = 0, v_smm_LociGprsValid = 0;

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);

// The request being served.
t_ProcessIdentity v_smm_Client = 0;
u8 v_smm_Index = 0;
bool v_smm_Update = false;
u8 a_smm_UpdateData[SMM_LOCI_GPRS_LEN];

const t_MsgHeader* Msg(t_RtkObject* pp_Obj) { return pp_Obj->u_ReceivedObj.p_Message; }
u16 BodyLen(const t_MsgHeader* m) { return m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0; }
const u8* Body(const t_MsgHeader* m) { return reinterpret_cast<const u8*>(m) + k_Header; }

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

u8 FileLength(u8 vp_Index) {
  switch (vp_Index) {
    case SMM_FILE_KC_GPRS:
      return SMM_KC_GPRS_LEN;
    case SMM_FILE_LOCI_GPRS:
      return SMM_LOCI_GPRS_LEN;
    default:
      return 0;
  }
}

void Send(t_ProcessIdentity vp_To, t_OperationType vp_Type, const u8* pp_Body, u16 vp_Len, bool vp_Head) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Len)));
  if (m == nullptr) return;  // refused by the kernel, which has reported it
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, pp_Body, vp_Len);
  m->v_Length = static_cast<u16>(k_Header + vp_Len);
  m->s_Transmitter = Rtk_Identity(0, PROCESS_SMM);
  m->s_Receiver = vp_To;
  m->v_OperationType = vp_Type;
  if (vp_Head)
    Rtk05_11SendFilledMsgPrioToProcess(m);
  else
    Rtk05_10SendFilledMsgToProcess(m);
}

void AnswerError(t_ProcessIdentity vp_Client, bool vp_Update, u8 vp_Index) {
  Send(vp_Client, vp_Update ? MOBI_SAP_BINARY_UPDATE_ERR : MOBI_SAP_BINARY_READ_ERR, &vp_Index, 1, false);
}

// Keeps the file's content as the mirror's copy.
void Mirror(u8 vp_Index, const u8* pp_Data) {
  if (vp_Index == SMM_FILE_KC_GPRS) {
    smm2_01DecodeKcGprs(pp_Data, SMM_KC_GPRS_LEN, &s_smm_KcGprs);
    v_smm_KcGprsValid = 1;
  } else {
    smm2_02DecodeLociGprs(pp_Data, SMM_LOCI_GPRS_LEN, &s_smm_LociGprs);
    v_smm_LociGprsValid = 1;
  }
}

// ---- Requests from GMM ------------------------------------------------------------------------

t_RtkState Request(t_RtkObject* pp_Obj, bool vp_Update) {
  const t_MsgHeader* m = Msg(pp_Obj);
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  if (n < 1) {
    Report(0x2F000100u + (m->v_OperationType & 0xFF));  // nothing names the file: no one to answer
    return nullptr;
  }
  const u8 index = b[0];
  const u8 size = FileLength(index);
  bool ok = size != 0;
  if (ok && vp_Update) {
    // The file's whole content, within the message.
    ok = n >= 3 && static_cast<u16>(b[1] << 8 | b[2]) == size && n >= 3u + size;
  }
  if (!ok) {
    Report(0x2F000200u + index);
    AnswerError(m->s_Transmitter, vp_Update, index);
    return nullptr;
  }
  v_smm_Client = m->s_Transmitter;
  v_smm_Index = index;
  v_smm_Update = vp_Update;
  if (vp_Update) {
    std::memcpy(a_smm_UpdateData, b + 3, size);
    u8 req[3 + SMM_LOCI_GPRS_LEN] = {index, 0, size};
    std::memcpy(req + 3, a_smm_UpdateData, size);
    Send(Rtk_Identity(0, PROCESS_SAP), MOBI_SAP_BINARY_UPDATE_REQ, req, static_cast<u16>(3 + size), true);
  } else {
    Send(Rtk_Identity(0, PROCESS_SAP), MOBI_SAP_BINARY_READ_REQ, &index, 1, true);
  }
  return s_smm_WaitSim;
}

t_RtkState ReadReq(t_RtkObject* o) { return Request(o, false); }
t_RtkState UpdateReq(t_RtkObject* o) { return Request(o, true); }

// ---- Answers of the SIM access process -------------------------------------------------------

// Whether the answer belongs to the request being served (its kind and file).
bool Ours(const t_MsgHeader* m, bool vp_Update) {
  if (vp_Update != v_smm_Update || BodyLen(m) < 1 || Body(m)[0] != v_smm_Index) {
    Report(0x2F000300u + (m->v_OperationType & 0xFF));
    return false;
  }
  return true;
}

t_RtkState ReadCnf(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = Msg(pp_Obj);
  if (!Ours(m, false)) return nullptr;
  const u8* b = Body(m);
  const u16 n = BodyLen(m);
  // The length the answer gives, within the answer.
  u16 len = n >= 3 ? static_cast<u16>(b[1] << 8 | b[2]) : 0;
  if (len > n - 3u) len = n >= 3 ? static_cast<u16>(n - 3) : 0;
  const u8* data = n > 3 ? b + 3 : nullptr;
  u8 out[3 + SMM_LOCI_GPRS_LEN] = {v_smm_Index, 0, FileLength(v_smm_Index)};
  bool ok = false;
  if (v_smm_Index == SMM_FILE_KC_GPRS) {
    t_smm_KcGprs kc;
    ok = smm2_01DecodeKcGprs(data, len, &kc);
    if (ok) {
      std::memcpy(out + 3, kc.a_Kc, 8);
      out[11] = kc.v_Cksn;
    }
  } else {
    t_smm_LociGprs loci;
    ok = smm2_02DecodeLociGprs(data, len, &loci);
    if (ok) {
      std::memcpy(out + 3, loci.a_Ptmsi, 4);
      std::memcpy(out + 7, loci.a_PtmsiSignature, 3);
      std::memcpy(out + 10, loci.a_Rai, 6);
      out[16] = loci.v_UpdateStatus;
    }
  }
  if (!ok) {
    Report(0x2F000400u + v_smm_Index);
    AnswerError(v_smm_Client, false, v_smm_Index);
    return ar_smm_Init;
  }
  Mirror(v_smm_Index, out + 3);
  Send(v_smm_Client, MOBI_SMM_BINARY_READ_CNF, out, static_cast<u16>(3 + out[2]), false);
  return ar_smm_Init;
}

t_RtkState ReadErr(t_RtkObject* pp_Obj) {
  if (!Ours(Msg(pp_Obj), false)) return nullptr;
  AnswerError(v_smm_Client, false, v_smm_Index);
  return ar_smm_Init;
}

t_RtkState UpdateCnf(t_RtkObject* pp_Obj) {
  if (!Ours(Msg(pp_Obj), true)) return nullptr;
  Mirror(v_smm_Index, a_smm_UpdateData);
  Send(v_smm_Client, MOBI_SMM_BINARY_UPDATE_CNF, &v_smm_Index, 1, false);
  return ar_smm_Init;
}

t_RtkState UpdateErr(t_RtkObject* pp_Obj) {
  if (!Ours(Msg(pp_Obj), true)) return nullptr;
  AnswerError(v_smm_Client, true, v_smm_Index);
  return ar_smm_Init;
}

t_RtkState Unexpected(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE) Report(0x2F800000u + Msg(pp_Obj)->v_OperationType);
  return nullptr;
}

constexpr t_OperationType s_smm_SaveRequests[] = {MOBI_SMM_BINARY_READ_REQ, MOBI_SMM_BINARY_UPDATE_REQ,
                                                  RTK_SAVE_LIST_END};

}  // namespace

// ---- Decoders ----------------------------------------------------------------------------------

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

#define SMM_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)

// No request at the card.
extern const t_OperationDescriptor ar_smm_Init[] = {
    SMM_ROW(MOBI_SMM_BINARY_READ_REQ, ReadReq),
    SMM_ROW(MOBI_SMM_BINARY_UPDATE_REQ, UpdateReq),
    RTK_DEFAULT_ROW(Unexpected, RTK_NEXT_FROM_HANDLER),
};

// A request at the SIM access process: new requests wait.
extern const t_OperationDescriptor s_smm_WaitSim[] = {
    SMM_ROW(MOBI_SAP_BINARY_READ_CNF, ReadCnf),
    SMM_ROW(MOBI_SAP_BINARY_READ_ERR, ReadErr),
    SMM_ROW(MOBI_SAP_BINARY_UPDATE_CNF, UpdateCnf),
    SMM_ROW(MOBI_SAP_BINARY_UPDATE_ERR, UpdateErr),
    RTK_SAVE_ROW(s_smm_SaveRequests),
    RTK_DEFAULT_ROW(Unexpected, RTK_NEXT_FROM_HANDLER),
};

void smm1_0InitProcess() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_SMM, &id);
}
