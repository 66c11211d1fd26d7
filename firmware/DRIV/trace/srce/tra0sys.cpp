// Trace service: system traces at reception and sending, timer expiries and
// the message history.
#include "basictypes.h"
#include <cstring>

#include "kidtra.h"
#include "tra.h"

namespace {
void put_be32(u8* a, unsigned entry, u32 v) {
  u8* p = a + 4 * entry;
  p[0] = static_cast<u8>(v >> 24);
  p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);
  p[3] = static_cast<u8>(v);
}

void history(u32 vp_TxRx, u32 vp_TypeLen, u32 vp_Ptr) {
  unsigned i = v_HistoryMsgIdx % TRA_HISTORY_ENTRIES;
  put_be32(v_HistoryFrame, i, kidTra07_GetTime());
  put_be32(v_HistoryTxRx, i, vp_TxRx);
  put_be32(v_HistoryTypeLen, i, vp_TypeLen);
  put_be32(v_HistoryMsgPtr, i, vp_Ptr);
  v_HistoryMsgIdx = (i + 1) % TRA_HISTORY_ENTRIES;
}

const t_TCTEntry* entry_of(u16 vp_Identity) {
  unsigned p = vp_Identity & 0xFF;
  return p < TRA_NB_TCT ? &a_tra0_TCTList[p] : nullptr;
}

// The card handler's traffic (GSM 11.11 commands through TDA_SEND_DATA_TO_CARD_REQ 0x1230 and
// TDA_REQ_DATA_FROM_CARD_REQ 0x1228, the card's answer in TDA_ANSWER_FROM_CARD_CNF 0x1239) carries
// Kc where the command alone does not say so: the answer to the GET RESPONSE after RUN GSM
// ALGORITHM (SRES and Kc), READ and UPDATE BINARY of EF Kc (6F20) and EF Kc-GPRS (6F52) (Kc, then
// its sequence number). Every command sent to the card is noted at the sending point, traced or
// not; the answer that follows it is masked by what the command was.
constexpr u8 k_InsSelect = 0xA4, k_InsRunGsmAlgorithm = 0x88, k_InsGetResponse = 0xC0, k_InsReadBinary = 0xB0,
             k_InsUpdateBinary = 0xD6;
u16 v_tra0_CardFile = 0;           // the file the last SELECT named
bool v_tra0_AlgorithmRan = false;  // RUN GSM ALGORITHM was the last command sent with data
u16 v_tra0_AnswerSecret = 0;       // octets at the start of the next answer that are secret
bool KcFile() { return v_tra0_CardFile == 0x6F20 || v_tra0_CardFile == 0x6F52; }

// The codes in a text typed in a dialling editor, as the editor process echoes it (the body from
// vp_At holds the text, ended by a zero or by the body): the supplementary-service procedures of
// GSM 02.30 that carry a code. PIN and PUK changes (**04*OLD*NEW*NEW#, **042* for PIN2, **05*PUK*
// NEW*NEW#, **052*) and the barring password's change (**03*SC*OLD*NEW*NEW#): every field after
// the service code; a barring service (*33*PW#, #330*PW#, ...): its first field, the password.
// The span from the first octet after the service code's star; 0 when the text carries no code.
u16 DialledCodeSpan(const u8* pp_Body, u16 vp_Body, u16 vp_At, u16* pp_Offset) {
  if (vp_Body <= vp_At) return 0;
  const u8* t = pp_Body + vp_At;
  const u16 n = static_cast<u16>(vp_Body - vp_At);
  u16 end = 0;
  while (end < n && t[end] != 0) ++end;
  u16 i = 0;
  while (i < end && i < 2 && (t[i] == '*' || t[i] == '#')) ++i;
  if (i == 0) return 0;
  const u16 sc = i;
  while (i < end && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == sc || i >= end || t[i] != '*') return 0;  // no service code yet, or no field after it
  char code[4] = {};
  const u16 sc_len = static_cast<u16>(i - sc);
  if (sc_len > 3) return 0;
  for (u16 k = 0; k < sc_len; ++k) code[k] = static_cast<char>(t[sc + k]);
  const u16 from = static_cast<u16>(i + 1);
  static const char* const k_AllFields[] = {"04", "042", "05", "052", "03"};
  static const char* const k_Barring[] = {"33", "331", "332", "35", "351", "330", "333", "353"};
  for (const char* c : k_AllFields)
    if (std::strcmp(code, c) == 0) {
      *pp_Offset = static_cast<u16>(vp_At + from);
      return static_cast<u16>(end - from);
    }
  for (const char* c : k_Barring)
    if (std::strcmp(code, c) == 0) {
      u16 to = from;
      while (to < end && t[to] != '*' && t[to] != '#') ++to;
      *pp_Offset = static_cast<u16>(vp_At + from);
      return static_cast<u16>(to - from);
    }
  return 0;
}

// The digit of a key report (KBD_DIGIT, 3: the keys 0-9 as 10 and 1-9) at vp_Digit, the key at
// vp_Key: the keys of a code typed in any editor reach the editor process this way, and the
// trace cannot tell a code's editor from another, so no digit key's value is shown. Star and
// hash (the editor reports them as digits 11 and 12) stay.
u16 KeyDigitSpan(const u8* pp_Body, u16 vp_Body, u16 vp_Key, u16 vp_Digit, u16* pp_Offset) {
  constexpr u8 k_KeyDigit = 3;
  if (vp_Body <= vp_Key || vp_Body <= vp_Digit || pp_Body[vp_Key] != k_KeyDigit) return 0;
  if (pp_Body[vp_Digit] > 10) return 0;
  *pp_Offset = vp_Digit;
  return 1;
}

void note_card_command(const t_MsgHeader* pp_Msg) {
  const u16 body =
      pp_Msg->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(pp_Msg->v_Length - sizeof(t_MsgHeader)) : 0;
  const u8* b = reinterpret_cast<const u8*>(pp_Msg) + sizeof(t_MsgHeader);
  if (body < 5) return;
  const u8 ins = b[1];
  v_tra0_AnswerSecret = 0;
  if (pp_Msg->v_OperationType == 0x1230) {
    if (ins == k_InsSelect && body >= 10) v_tra0_CardFile = static_cast<u16>(b[8] << 8 | b[9]);
    v_tra0_AlgorithmRan = ins == k_InsRunGsmAlgorithm;
    return;
  }
  // 0x1228: the command whose answer brings data.
  if (ins == k_InsGetResponse && v_tra0_AlgorithmRan) v_tra0_AnswerSecret = 12;  // SRES[4], Kc[8]
  if (ins == k_InsReadBinary && KcFile()) v_tra0_AnswerSecret = 8;
  if (ins != k_InsGetResponse) v_tra0_AlgorithmRan = false;
}
}  // namespace

u32 tra0_15HistoryWord(const u8* pp_Array, unsigned vp_Entry) {
  const u8* p = pp_Array + 4 * (vp_Entry % TRA_HISTORY_ENTRIES);
  return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3];
}

void tra0_13ResetTable() {
  for (auto& e : a_tra0_TCTList) {
    e = t_TCTEntry{};
    e.v_Flags = TRA_FLAG_ALL_OPS;
  }
}

bool tra0_11IsTraceRequired(const t_TCTEntry* pp_Entry, t_OperationType vp_Op) {
  if (pp_Entry->v_Flags & TRA_FLAG_ALL_OPS) return true;
  bool found = false;
  for (u16 op : pp_Entry->a_SystemEventList) found |= op == vp_Op;
  bool exclude = (pp_Entry->v_Flags & TRA_FLAG_EXCLUDE) != 0;
  return found ? !exclude : exclude;
}

u16 tra0_12TraceLength(u8 vp_Level, const t_TCTEntry* pp_Entry, const t_MsgHeader* pp_Msg) {
  u16 body = pp_Msg->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(pp_Msg->v_Length - sizeof(t_MsgHeader)) : 0;
  switch (vp_Level) {
    case 2:
      return body;
    case 3: {
      u16 max = static_cast<u16>(pp_Entry->v_MaxOutputLengthSys * 4u);
      return body < max ? body : max;
    }
    default:
      return 0;
  }
}

void tra0_14Sys2PC(const t_MsgHeader* pp_Msg, u8 vp_OutPointLevel, u16 vp_BodyLength) {
  kidTra07_FlushL1Buffers();
  u8* e = tra7_1StartRecord(TRA_SYS_SEND_TO_PC, static_cast<u16>(12 + vp_BodyLength));
  if (!e) return;  // no room: the transport counts the lost record
  tra7_2Put32(e, kidTra07_GetTime());
  u8 level[2] = {vp_OutPointLevel, 0};
  kidTra01_FillBuffer(e, level, 2);
  tra7_3Put16(e, pp_Msg->s_Transmitter);
  tra7_3Put16(e, pp_Msg->s_Receiver);
  tra7_3Put16(e, pp_Msg->v_OperationType);
  const u8* body = reinterpret_cast<const u8*>(pp_Msg) + sizeof(t_MsgHeader);
  u16 key_at = 0;
  u16 key_len = tra0_16CipherKeySpan(pp_Msg, &key_at);
  if (key_at >= vp_BodyLength) key_len = 0;
  if (key_len > vp_BodyLength - key_at) key_len = static_cast<u16>(vp_BodyLength - key_at);
  if (key_len == 0) {
    kidTra01_FillBuffer(e, body, vp_BodyLength);
  } else {
    // The ciphering key and the codes and passwords never leave the handset: zeros in their
    // place, the size kept.
    static const u8 k_Zeros[32] = {};
    kidTra01_FillBuffer(e, body, key_at);
    for (u16 left = key_len; left > 0;) {  // a dialled code's span may be longer than the zeros
      const u16 n = left < sizeof k_Zeros ? left : static_cast<u16>(sizeof k_Zeros);
      kidTra01_FillBuffer(e, k_Zeros, n);
      left = static_cast<u16>(left - n);
    }
    kidTra01_FillBuffer(e, body + key_at + key_len, static_cast<u16>(vp_BodyLength - key_at - key_len));
  }
  kidTra01_ExecuteBuffer(e);
}

u16 tra0_16CipherKeySpan(const t_MsgHeader* pp_Msg, u16* pp_Offset) {
  const u16 body =
      pp_Msg->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(pp_Msg->v_Length - sizeof(t_MsgHeader)) : 0;
  const u8* b = reinterpret_cast<const u8*>(pp_Msg) + sizeof(t_MsgHeader);
  constexpr u8 k_FileKc = 51;      // the SIM access process's index of EF Kc
  constexpr u8 k_FileKcGprs = 35;  // and of EF Kc-GPRS
  switch (pp_Msg->v_OperationType) {
    case 0x0F00:  // LLM_ASSIGN_REQ: Kc first
      *pp_Offset = 0;
      return 8;
    case 0x7280:  // RR_NEW_LA_PARAM_REQ: tmsi_valid, tmsi[4], CKSN, then Kc
      *pp_Offset = 6;
      return 8;
    case 0x14C1:  // MOBI_SAP_RUN_GSM_ALGO_CNF: index, then SRES[4] and Kc, both secret
      *pp_Offset = 1;
      return 12;
    case 0x1428:  // MOBI_SAP_PIN_VERIFY_REQ, ENABLE_REQ and DISABLE_REQ: code id, then the code
    case 0x1440:
    case 0x1448:
      *pp_Offset = 1;
      return 8;
    case 0x1430:  // MOBI_SAP_PIN_UNBLOCK_REQ and CHANGE_REQ: code id, then two codes
    case 0x1438:
      *pp_Offset = 1;
      return 16;
    // The supervisors' requests: their 4-octet header, then the record.
    case 0x2610:  // APPI_SEC_PIN_VERIFY_REQ, ENABLE_REQ and DISABLE_REQ: code id, then the code (9)
    case 0x2628:
    case 0x2630:
      *pp_Offset = 5;
      return 9;
    case 0x2618:  // APPI_SEC_PIN_UNBLOCK_REQ and CHANGE_REQ: code id, then three codes of 9
    case 0x2620:
      *pp_Offset = 5;
      return 27;
    case 0x2B10:  // APPI_SS_ACTIVATION_REQ and DEACTIVATION_REQ: command, code, service, password (5)
    case 0x2B18:
      *pp_Offset = 7;
      return 5;
    case 0x2B28:  // APPI_SS_REGISTER_PASSWORD_REQ: command, code, then three passwords of 5
      *pp_Offset = 6;
      return 15;
    case 0x3718:  // APPI_EDP_INIT_EDITOR_REQ: type, mask, length, ..., then the editor's first text
      // A password editor's text is a code (the user interface hands a code typed before back).
      if (body < 17) return 0;
      if (b[4] != 7 /* EDP_PASSWORD_EDIT */) return DialledCodeSpan(b, body, 16, pp_Offset);  // a dialler's
      *pp_Offset = 16;
      return static_cast<u16>(body - 16 < 32 ? body - 16 : 32);
    // The editor process's text in its echo and confirmations, behind their 4-octet header: at
    // 18 in the echo's layout, 14 in the opening's confirmation, 16 in a state change's (its
    // state octet first). A code in a dialled string is hidden.
    case 0x370B:  // APPI_EDP_EDITOR_ECHO_IND
    case 0x3731:  // APPI_EDP_RESET_EDITOR_CNF
      return DialledCodeSpan(b, body, 22, pp_Offset);
    case 0x3719:  // APPI_EDP_INIT_EDITOR_CNF
      return DialledCodeSpan(b, body, 18, pp_Offset);
    case 0x3721:  // APPI_EDP_CHANGE_EDITOR_STATE_CNF
      return DialledCodeSpan(b, body, 20, pp_Offset);
    // The keys: the key handler's reports {key, digit} and {key, press, digit} (to the editor
    // process and to the AT parser), the editor process's to the user interface after its header.
    case 0x1F02:  // MOBI_HKBD_KEY_PRESSED_IND
    case 0x1F04:  // MOBI_HKBD_KEY_RELEASED_IND
    case 0x1F0A:  // MOBI_HKBD_KEY_PRESSED_TO_ATP_IND
      return KeyDigitSpan(b, body, 0, 1, pp_Offset);
    case 0x1F03:  // MOBI_HKBD_KEY_INFO_IND
      return KeyDigitSpan(b, body, 0, 2, pp_Offset);
    case 0x375B:  // APPI_EDP_KEY_PRESSED_IND
    case 0x3763:  // APPI_EDP_KEY_RELEASED_IND
      return KeyDigitSpan(b, body, 4, 5, pp_Offset);
    case 0x3753:  // APPI_EDP_KEY_INFO_IND: key, press, digit, impact
      return KeyDigitSpan(b, body, 4, 6, pp_Offset);
    case 0x2B54:  // APPI_SS_GET_PASSWORD_RSP: the password
      *pp_Offset = 4;
      return 5;
    case 0x1230:  // TDA_SEND_DATA_TO_CARD_REQ: the command's five octets, three fill octets, then its data
      // The codes of VERIFY, CHANGE, DISABLE, ENABLE and UNBLOCK CHV (GSM 11.11 9.2.9-9.2.13): 8
      // octets, 16 for a change (old and new code) and an unblock (the unblocking code and the new one).
      if (body < 5) return 0;
      switch (b[1]) {
        case k_InsUpdateBinary:  // Kc written to EF Kc or Kc-GPRS
          if (!KcFile()) return 0;
          *pp_Offset = 8;
          return 8;
        case 0x20:
        case 0x26:
        case 0x28:
          *pp_Offset = 8;
          return 8;
        case 0x24:
        case 0x2C:
          *pp_Offset = 8;
          return 16;
        default:
          return 0;
      }
    case 0x1239:  // TDA_ANSWER_FROM_CARD_CNF: the data, then the status words
      if (v_tra0_AnswerSecret == 0) return 0;
      *pp_Offset = 0;
      return v_tra0_AnswerSecret;
    case 0x14C9:  // MOBI_SAP_BINARY_READ_CNF and
    case 0x14D0:  // MOBI_SAP_BINARY_UPDATE_REQ of EF Kc or Kc-GPRS: index, length u16, then the file
    case 0x2FC9:  // MOBI_SMM_BINARY_READ_CNF and
    case 0x2FD0:  // MOBI_SMM_BINARY_UPDATE_REQ of EF Kc-GPRS: the same layout
      if (body < 1 || (b[0] != k_FileKc && b[0] != k_FileKcGprs)) return 0;
      *pp_Offset = 3;
      return 8;
    default:
      return 0;
  }
}

void tra0_7TraceSysP1(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
    history(u32{m->s_Transmitter} << 16 | m->s_Receiver, u32{m->v_OperationType} << 16 | m->v_Length,
            static_cast<u32>(reinterpret_cast<std::uintptr_t>(m)));
    const t_TCTEntry* t = entry_of(m->s_Receiver);
    if (t) {
      u8 level = t->v_Flags & TRA_FLAG_IN_LEVEL;
      if (level && tra0_11IsTraceRequired(t, m->v_OperationType))
        tra0_14Sys2PC(m, level, tra0_12TraceLength(level, t, m));
    }
    tra5_1PrepareProcTrace(m->s_Receiver);
  } else if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    t_TimerID id = pp_Obj->u_ReceivedObj.v_TimerID;
    u16 receiver = static_cast<u16>(id >> 16);
    history(0xFFFF0000u | (receiver & 0xFF), id, 0);
    const t_TCTEntry* t = entry_of(receiver);
    if (t && (t->v_Flags & 0x0F) && tra0_11IsTraceRequired(t, static_cast<t_OperationType>(id))) {
      if (u8* e = tra7_1StartRecord(TRA_TIMEOUT_SEND_TO_PC, 8)) {
        tra7_2Put32(e, kidTra07_GetTime());
        tra7_2Put32(e, id);
        kidTra01_ExecuteBuffer(e);
      }
    }
    tra5_1PrepareProcTrace(receiver);
  }
  // Task events are not traced.
}

void tra0_6TraceSysP2(t_MsgHeader* pp_Msg) {
  if (pp_Msg->v_OperationType == 0x1228 || pp_Msg->v_OperationType == 0x1230) note_card_command(pp_Msg);
  tra5_1PrepareProcTrace(pp_Msg->s_Transmitter);
  const t_TCTEntry* t = entry_of(pp_Msg->s_Transmitter);
  if (!t) return;
  u8 level = (t->v_Flags & TRA_FLAG_OUT_LEVEL) >> 2;
  if (level && tra0_11IsTraceRequired(t, pp_Msg->v_OperationType))
    tra0_14Sys2PC(pp_Msg, t->v_Flags & TRA_FLAG_OUT_LEVEL, tra0_12TraceLength(level, t, pp_Msg));
}
