// Supervisor library: message building, received-message context, GSM and
// PCC text formats, dialled-number checks, coding schemes, SIM error causes,
// language codes and BCD values.
#include "basictypes.h"
#include <cstdarg>
#include <cstring>

#include "din3def.h"
#include "rtkconf.h"
#include "tra.h"
#include "upv0fct.h"
#include "upv2tra.h"
#include "upv3bcd.h"

// ---- Tables and globals ------------------------------------------------------------------------

const u8 a_upv_ExtensionTable1[][2] = {
    {0x0A, 0x20}, {0x14, 0x94}, {0x28, 0xA8}, {0x29, 0xA9}, {0x2F, 0xAF}, {0x3C, 0xBC},
    {0x3D, 0xBD}, {0x3E, 0xBE}, {0x40, 0xC0}, {0x65, 0xE5}, {0xFF, 0xFF},
};
const u8 (*const a_upv_ExtensionTables[1])[2] = {a_upv_ExtensionTable1};

namespace {
constexpr u16 Lang(char a, char b) { return static_cast<u16>((static_cast<u8>(a) << 8) | static_cast<u8>(b)); }
}  // namespace

// The handset's languages by their ISO 639 codes.
const t_upv_LangCode a_upv_TabComparLang[] = {
    {Lang('d', 'e'), 0, 0},  {Lang('e', 'n'), 1, 0},  {Lang('i', 'd'), 2, 0},  {Lang('f', 'r'), 3, 0},
    {Lang('e', 's'), 4, 0},  {Lang('n', 'l'), 5, 0},  {Lang('s', 'v'), 6, 0},  {Lang('d', 'a'), 7, 0},
    {Lang('p', 't'), 8, 0},  {Lang('f', 'i'), 9, 0},  {Lang('n', 'o'), 10, 0}, {Lang('e', 'l'), 11, 0},
    {Lang('t', 'r'), 12, 0}, {Lang('h', 'u'), 13, 0},
};
const u8 v_upv_NbTabComparLang = sizeof a_upv_TabComparLang / sizeof a_upv_TabComparLang[0];

u8 v_upv_NbFloatingDigits = 255;
u8 v_upv_ConfigMmi = 0;
u16 (*p_upv_VisitedMcc)() = nullptr;
u8 a_upv_TerminalProfile[16] = {};
u16 (*p_upv_CurrentMcc)() = nullptr;

namespace {

constexpr u8 kEscape = 0x1B;
constexpr u8 kPccAt = 0x80;  // the GSM '@' (0x00) in the handset's 8-bit text
constexpr u8 kSpace = 0x20;

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// The PCC character of a GSM extension code, or 0 when it has none.
u8 ExtensionToPcc(u8 vp_Code) {
  for (const auto* p = a_upv_ExtensionTables[0]; (*p)[0] != 0xFF; ++p)
    if ((*p)[0] == vp_Code) return (*p)[1];
  return 0;
}
// The GSM extension code of a PCC character, or 0xFF.
u8 PccToExtension(u8 vp_Pcc) {
  for (const auto* p = a_upv_ExtensionTables[0]; (*p)[0] != 0xFF; ++p)
    if ((*p)[1] == vp_Pcc) return (*p)[0];
  return 0xFF;
}

// Septet i of a packed text (GSM 03.38 6.1.2.1.1), reading only the octets it spans.
u8 Septet(const u8* pp_In, u32 vp_Index) {
  const u32 bit = vp_Index * 7;
  const u32 at = bit / 8;
  const u32 shift = bit % 8;
  u32 v = pp_In[at] >> shift;
  if (shift > 1) v |= static_cast<u32>(pp_In[at + 1]) << (8 - shift);
  return static_cast<u8>(v & 0x7F);
}

// Writes septet i into a packed output (the octets it spans were cleared).
void PutSeptet(u8* pp_Out, u32 vp_Index, u8 vp_Septet) {
  const u32 bit = vp_Index * 7;
  const u32 at = bit / 8;
  const u32 shift = bit % 8;
  pp_Out[at] = static_cast<u8>(pp_Out[at] | (vp_Septet << shift));
  if (shift > 1) pp_Out[at + 1] = static_cast<u8>(pp_Out[at + 1] | (vp_Septet >> (8 - shift)));
}

u32 OctetsForSeptets(u32 vp_Septets) { return (vp_Septets * 7 + 7) / 8; }

}  // namespace

// ---- Message building --------------------------------------------------------------------------

t_MsgHeader* upv0_1BuildFsmMessage(u32 vp_NbParameters, ...) {
  const u16 n = vp_NbParameters & 0xFF;
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + n)));
  if (p_Msg == nullptr) return nullptr;
  u8* p_Body = reinterpret_cast<u8*>(p_Msg + 1);
  va_list ap;
  va_start(ap, vp_NbParameters);
  for (u16 i = 0; i < n; ++i) p_Body[i] = static_cast<u8>(va_arg(ap, int));
  va_end(ap);
  return p_Msg;
}

void upv_SendSpv(u8 vp_From, u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  const u16 total = static_cast<u16>(UPV_APPI_HEADER_SIZE + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(total));
  if (m == nullptr) return;
  std::memset(m, 0, UPV_APPI_HEADER_SIZE);
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + UPV_APPI_HEADER_SIZE, pp_Body, vp_Len);
  m->v_Length = total;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, vp_From), Rtk_Identity(0, vp_To), vp_Op, m);
}

t_upv_AppiMsgHeader* upv0_2BuildSpvMessage(u32 vp_NbParameters, ...) {
  const u16 n = static_cast<u16>(vp_NbParameters < 255 ? vp_NbParameters : 255);
  const u16 size = static_cast<u16>((UPV_APPI_HEADER_SIZE + n + 3u) & ~3u);
  auto* p_Msg = static_cast<t_upv_AppiMsgHeader*>(RtkGetMemory(size));
  if (p_Msg == nullptr) return nullptr;
  u8* p_Raw = reinterpret_cast<u8*>(p_Msg);
  std::memset(p_Raw + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  p_Msg->v_Broadcasting = 0;
  va_list ap;
  va_start(ap, vp_NbParameters);
  for (u16 i = 0; i < n; ++i) p_Raw[UPV_APPI_HEADER_SIZE + i] = static_cast<u8>(va_arg(ap, int));
  va_end(ap);
  return p_Msg;
}

void upv0_4CreateInstance(u8 vp_Process) {
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(vp_Process, &v_Instance);
}

t_MsgHeader* upv0_30StoreRcvMsg(const t_RtkObject* pp_Obj, t_upv_RcvObject* pp_Store) {
  if (pp_Obj == nullptr || pp_Store == nullptr) return nullptr;
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || pp_Obj->u_ReceivedObj.p_Message == nullptr) {
    pp_Store->v_OperationType = pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER
                                    ? static_cast<t_OperationType>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF)
                                    : RTK_OP_EVENTS;
    return nullptr;
  }
  t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  pp_Store->v_OperationType = p_Msg->v_OperationType;
  pp_Store->v_ProcessName = Rtk_IdentityProcess(p_Msg->s_Transmitter);
  pp_Store->v_ProcessInst = Rtk_IdentityInstance(p_Msg->s_Transmitter) & 0x0F;
  pp_Store->v_Broadcast = p_Msg->v_Length >= UPV_APPI_HEADER_SIZE
                              ? reinterpret_cast<t_upv_AppiMsgHeader*>(p_Msg)->v_Broadcasting & 0x0F
                              : 0;
  pp_Store->a_CurrentState = nullptr;
  Rtk05_9GetActiveProcessState(Rtk_IdentityProcess(p_Msg->s_Receiver), &pp_Store->a_CurrentState);
  return p_Msg;
}

u8 upv0_71GetIndexFsmTable(u8 vp_Process, const t_upv_FsmTable* pp_Tables) {
  if (pp_Tables == nullptr) return 255;
  t_RtkState s_State = nullptr;
  Rtk05_9GetActiveProcessState(vp_Process, &s_State);
  for (u8 i = 0; i < 255 && pp_Tables[i].p_FsmPtr != nullptr; ++i)
    if (pp_Tables[i].p_FsmPtr == s_State) return i;
  return 255;
}

void upv0_70UnexpectedEvent(u8 vp_Module, u8 vp_Process, const t_upv_FsmTable* pp_Tables, const t_RtkObject* pp_Obj) {
  t_OperationType op = RTK_OP_EVENTS;
  if (pp_Obj != nullptr && pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE && pp_Obj->u_ReceivedObj.p_Message != nullptr)
    op = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  else if (pp_Obj != nullptr && pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER)
    op = static_cast<t_OperationType>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  const u8 v_Position = static_cast<u8>(upv0_71GetIndexFsmTable(vp_Process, pp_Tables) | 0x80);
  Report((u32{vp_Module} << 24) | (u32{v_Position} << 16) | op);
}

char* upv0_20CopyString(char** pp_Holder, const char* pp_Text) {
  if (pp_Holder == nullptr) return nullptr;
  upv0_22FreeBuffer(reinterpret_cast<void**>(pp_Holder));
  if (pp_Text == nullptr || pp_Text[0] == '\0') return nullptr;
  const std::size_t n = std::strlen(pp_Text);
  if (n + 1 > 0xFFFF) return nullptr;
  auto* p = static_cast<char*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (p == nullptr) return nullptr;
  std::memcpy(p, pp_Text, n + 1);
  *pp_Holder = p;
  return p;
}

void upv0_22FreeBuffer(void** pp_Pointer) {
  if (pp_Pointer == nullptr || *pp_Pointer == nullptr) return;
  RtkReleaseMemory(*pp_Pointer);
  *pp_Pointer = nullptr;
}

// ---- Text formats ------------------------------------------------------------------------------

u16 upv0_12AllGsmFormatsToPCCFormat(const u8* pp_GsmString, u16 vp_GsmLength, u8* pp_PCCString, u16 vp_MaxPCCString,
                                    u8 vp_DCS) {
  if (pp_PCCString == nullptr || vp_MaxPCCString == 0) return 0;
  const u16 v_Room = static_cast<u16>(vp_MaxPCCString - 1);  // the ending zero stays inside the output
  u16 out = 0;
  if (pp_GsmString == nullptr) vp_GsmLength = 0;
  if (vp_DCS != UPV_DCS_PACKED && vp_DCS != UPV_DCS_OCTET) {
    // An unknown coding scheme: the octets are 8-bit data.
    Report(UPV_ERR_GSM_TO_PCC_DCS);
    while (out < vp_GsmLength && out < v_Room) {
      pp_PCCString[out] = pp_GsmString[out];
      ++out;
    }
    pp_PCCString[out] = 0;
    return out;
  }
  bool v_Escape = false;
  for (u16 i = 0; i < vp_GsmLength && out < v_Room; ++i) {
    u8 c;
    if (vp_DCS == UPV_DCS_PACKED) {
      c = Septet(pp_GsmString, i);
    } else {
      c = pp_GsmString[i];
      if (c >= 0x80) break;
    }
    if (c == kEscape) {
      if (v_Escape) {
        pp_PCCString[out++] = kSpace;
        v_Escape = false;
      } else {
        v_Escape = true;
      }
      continue;
    }
    if (v_Escape) {
      const u8 pcc = ExtensionToPcc(c);
      if (pcc != 0) c = pcc;
      v_Escape = false;
    }
    pp_PCCString[out++] = c == 0x00 ? kPccAt : c;
  }
  pp_PCCString[out] = 0;
  return out;
}

u16 upv0_13PCCFormattoAllGsmFormats(const u8* pp_PCCString, u8* pp_GsmString, u16 vp_MaxGsmLength, u8 vp_DCS) {
  if (pp_GsmString == nullptr || vp_MaxGsmLength == 0) return 0;
  const u8* p = pp_PCCString != nullptr ? pp_PCCString : reinterpret_cast<const u8*>("");
  if (vp_DCS != UPV_DCS_PACKED && vp_DCS != UPV_DCS_OCTET) {
    Report(UPV_ERR_PCC_TO_GSM);
    u16 n = 0;
    while (n < vp_MaxGsmLength && p[n] != 0) {
      pp_GsmString[n] = p[n];
      ++n;
    }
    return n;
  }
  const bool v_Packed = vp_DCS == UPV_DCS_PACKED;
  // Septets (or octets) that fit in the output.
  const u32 v_Capacity = v_Packed ? (u32{vp_MaxGsmLength} * 8) / 7 : vp_MaxGsmLength;
  if (v_Packed) std::memset(pp_GsmString, 0, vp_MaxGsmLength);
  u32 n = 0;
  auto put = [&](u8 c) {
    if (v_Packed)
      PutSeptet(pp_GsmString, n, c);
    else
      pp_GsmString[n] = c;
    ++n;
  };
  for (; *p != 0 && n < v_Capacity; ++p) {
    const u8 c = *p;
    if (c < 0x80) {
      put(c);
    } else if (c == kPccAt) {
      put(0x00);
    } else {
      const u8 code = PccToExtension(c);
      if (code == 0xFF) {
        Report(UPV_ERR_PCC_TO_GSM);
        put(kSpace);
      } else if (n + 2 <= v_Capacity) {
        put(kEscape);
        put(code);
      } else {
        Report(UPV_ERR_PCC_TO_GSM_ROOM);
        put(kSpace);
      }
    }
  }
  if (v_Packed) return static_cast<u16>(OctetsForSeptets(n));
  for (u32 i = n; i < vp_MaxGsmLength; ++i) pp_GsmString[i] = 0xFF;
  return static_cast<u16>(n);
}

u16 upv0_14GsmToAsciiFormat(const u8* pp_GsmString, u16 vp_GsmLength, u8* pp_PCCString, u16 vp_MaxPCCString) {
  return upv0_12AllGsmFormatsToPCCFormat(pp_GsmString, vp_GsmLength, pp_PCCString, vp_MaxPCCString, UPV_DCS_OCTET);
}
u16 upv0_15AsciiToGsmFormat(const u8* pp_PCCString, u8* pp_GsmString, u16 vp_MaxGsmLength) {
  return upv0_13PCCFormattoAllGsmFormats(pp_PCCString, pp_GsmString, vp_MaxGsmLength, UPV_DCS_OCTET);
}
u16 upv0_16Coding7BitsToAscii(const u8* pp_GsmString, u16 vp_GsmLength, u8* pp_PCCString, u16 vp_MaxPCCString) {
  return upv0_12AllGsmFormatsToPCCFormat(pp_GsmString, vp_GsmLength, pp_PCCString, vp_MaxPCCString, UPV_DCS_PACKED);
}
u16 upv0_17CodingAsciiTo7Bits(const u8* pp_PCCString, u8* pp_GsmString, u16 vp_MaxGsmLength) {
  return upv0_13PCCFormattoAllGsmFormats(pp_PCCString, pp_GsmString, vp_MaxGsmLength, UPV_DCS_PACKED);
}

u8 upv0_7DecodGsmCoding(const u8* pp_String) {
  if (pp_String == nullptr) return UPV_CODING_GSM;
  const u8 c = pp_String[0];
  if (c == 0x80 || c == 0x81 || c == 0x82) return UPV_CODING_UCS2;
  if (c == 0xFF || c < 0x80) return UPV_CODING_GSM;
  return UPV_CODING_UNKNOWN;
}

u16 upv0_6CodingStructuredString(u8 vp_Coding, const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max) {
  switch (vp_Coding) {
    case UPV_DCS_PACKED:
    case UPV_DCS_OCTET:
      return upv0_12AllGsmFormatsToPCCFormat(pp_In, vp_Length, pp_Out, vp_Max, vp_Coding);
    case UPV_CODING_UCS2:
      return upv0_10CompleteEndString(pp_In, vp_Length, pp_Out, vp_Max);
    default:
      Report(UPV_ERR_CODING);
      return 0;
  }
}

u8 upv0_8DecodGsmFormat(const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max) {
  const u8 v_Coding = upv0_7DecodGsmCoding(vp_Length != 0 ? pp_In : nullptr);
  upv0_6CodingStructuredString(v_Coding, pp_In, vp_Length, pp_Out, vp_Max);
  return v_Coding;
}

u16 upv0_9DecodStringFormat(u8 vp_Alphabet, const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max) {
  if (pp_Out == nullptr || vp_Max == 0) return 0;
  switch (vp_Alphabet) {
    case UPV_DCS_PACKED:
    case UPV_DCS_OCTET:
      return upv0_13PCCFormattoAllGsmFormats(pp_In, pp_Out, vp_Max, vp_Alphabet);
    case UPV_ALPHABET_8BIT:
      Report(UPV_ERR_ALPHABET_8BIT);
      return 0;
    case 0x80:
    case 0x81:
    case 0x82:
      pp_Out[0] = vp_Alphabet;
      return static_cast<u16>(upv0_10CompleteEndString(pp_In, vp_Length, pp_Out + 1, static_cast<u16>(vp_Max - 1)) + 1);
    default: {
      const u16 n = vp_Length < vp_Max ? vp_Length : vp_Max;
      if (n != 0) std::memcpy(pp_Out, pp_In, n);
      return n;
    }
  }
}

u16 upv0_10CompleteEndString(const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max) {
  if (pp_Out == nullptr) return 0;
  std::memset(pp_Out, 0xFF, vp_Max);
  if (pp_In == nullptr) return 0;
  u16 n = vp_Length;
  if (vp_Max < vp_Length) {
    Report(UPV_ERR_END_STRING);
    n = vp_Max;
  }
  if (n != 0) std::memcpy(pp_Out, pp_In, n);
  return n;
}

// ---- Numbers and codes -------------------------------------------------------------------------

void upv0_18SwapBytes(const u8* pp_In, u8* pp_Out, u16 vp_Count) {
  for (u16 i = 0; i < vp_Count; ++i) pp_Out[i] = static_cast<u8>((pp_In[i] << 4) | (pp_In[i] >> 4));
}

u16 upv0_40BcdToDecimal(u16 vp_Bcd) {
  u16 v = static_cast<u16>(((vp_Bcd & 0x0F0F) << 4) | ((vp_Bcd & 0xF0F0) >> 4));
  if ((v & 0x000F) == 0x000F) v = static_cast<u16>(v >> 4);
  return static_cast<u16>(1000 * ((v >> 12) & 0xF) + 100 * ((v >> 8) & 0xF) + 10 * ((v >> 4) & 0xF) + (v & 0xF));
}

u32 upv0_42ConvDecimalToBcd(u8 vp_NbDigits, u32 vp_Value) {
  u32 v_Result = 0;
  u8 p = 0;
  const u8 v_Positions = static_cast<u8>(vp_NbDigits + (vp_NbDigits & 1));
  if (vp_NbDigits & 1) {
    v_Result |= 0xFu << 4;  // position 0: the filler
    p = 1;
  }
  for (; p < v_Positions && p < 8; ++p) {
    const u32 d = vp_Value % 10;
    vp_Value /= 10;
    v_Result |= d << (8 * (p / 2) + ((p % 2) == 0 ? 4 : 0));
  }
  return v_Result;
}

u8 upv0_60CheckDigitFormat(const char* pp_Text) {
  if (pp_Text == nullptr) return 255;
  for (const char* p = pp_Text; *p != '\0' && *p != 'P'; ++p)
    if (*p < '0' || *p > '9') return 255;
  return 0;
}

namespace {

// The national two-digit numbers of the visited country.
bool TwoDigitNational(const char* pp_Text, u16 vp_Mcc, u16 vp_Country, const char* const* pp_Numbers,
                      const char* pp_Name) {
  if (vp_Mcc != vp_Country) return false;
  bool v_Ok = false;
  for (const char* const* n = pp_Numbers; *n != nullptr; ++n)
    if (std::strcmp(pp_Text, *n) == 0) v_Ok = true;
  if (IsTraceEnable()) UPV_TRACE(0x66, PROCESS_UPVVIR, "%s %s: %s", pp_Name, pp_Text, v_Ok ? "ok" : "refused");
  return v_Ok;
}

bool Check_TwoDigitCallNumber_Ukraine(const char* pp_Text, u16 vp_Mcc) {
  static const char* const a_Numbers[] = {"01", "02", "03", nullptr};
  return TwoDigitNational(pp_Text, vp_Mcc, 0x52F5, a_Numbers, "Check_TwoDigitCallNumber_Ukraine");
}
bool Check_TwoDigitCallNumber_Croatia(const char* pp_Text, u16 vp_Mcc) {
  static const char* const a_Numbers[] = {"92", "93", "94", nullptr};
  return TwoDigitNational(pp_Text, vp_Mcc, 0x12F9, a_Numbers, "Check_TwoDigitCallNumber_Croatia");
}

bool TwoCharactersAccepted(const char* pp_Text) {
  const char a = pp_Text[0], b = pp_Text[1];
  if (a == '1') return true;
  if (a == '0' && (b == '0' || b == '8')) return true;
  if (a == '*') return b != '#';
  if (a == '#') return b != '*' && b != '#';
  const u16 v_Mcc = p_upv_VisitedMcc != nullptr ? p_upv_VisitedMcc() : 0xFFFF;
  return Check_TwoDigitCallNumber_Ukraine(pp_Text, v_Mcc) || Check_TwoDigitCallNumber_Croatia(pp_Text, v_Mcc);
}

// Characters other than '+' before the first vp_Stop (or the end).
std::size_t CountBefore(const char* pp_Text, char vp_Stop) {
  std::size_t n = 0;
  for (const char* p = pp_Text; *p != '\0' && *p != vp_Stop; ++p)
    if (*p != '+') ++n;
  return n;
}

}  // namespace

u8 upv0_61CheckPhoneNumFormat(const char* pp_Text) {
  if (pp_Text == nullptr || pp_Text[0] == '\0') return 255;
  const std::size_t v_Length = std::strlen(pp_Text);
  if (v_Length == 1 && pp_Text[0] != '0') return 255;
  if (v_Length == 2 && !TwoCharactersAccepted(pp_Text)) return 255;
  // A '+' does not count among the digits, and allows one more of them.
  const std::size_t v_Max = std::strchr(pp_Text, '+') != nullptr ? 41 : 40;
  if (CountBefore(pp_Text, '/') > v_Max || CountBefore(pp_Text, 'P') > v_Max) return 255;
  if (std::strchr(pp_Text, 'P') == nullptr && pp_Text[v_Length - 1] == '#') return 255;
  for (const char* p = pp_Text; *p != '\0'; ++p)
    if (*p != '+' && upv3_1AsciiToBcdArray(*p) == 255) return 255;
  return 0;
}

u8 upv0_62CheckPhoneNumToNetwork(const char* pp_Text) {
  if (pp_Text != nullptr && std::strpbrk(pp_Text, "?PW/") != nullptr) return 255;
  return upv0_61CheckPhoneNumFormat(pp_Text);
}

void upv0_63PhoneNumAndDtmfStringToDecodedFormat(const t_upv_PhoneNumberAndDtmf* pp_In, u8* pp_Clir,
                                                 t_upv_PhoneNumber* pp_Number, char* pp_Dtmf) {
  if (pp_In == nullptr || pp_Number == nullptr) return;
  char a_Text[UPV_DTMF_SIZE + 1];
  std::memcpy(a_Text, pp_In->a_PhoneNumAndDtmf, UPV_DTMF_SIZE);
  a_Text[UPV_DTMF_SIZE] = '\0';
  const char* p = a_Text;
  u8 v_Clir = 0;
  if (std::strncmp(p, "*31#", 4) == 0) {
    v_Clir = 0xA1;
    p += 4;
  } else if (std::strncmp(p, "#31#", 4) == 0) {
    v_Clir = 0xA2;
    p += 4;
  }
  if (pp_Clir != nullptr) *pp_Clir = v_Clir;
  pp_Number->v_TonNpi = pp_In->v_TonNpi;
  pp_Number->v_Config = pp_In->v_Config;
  const char* v_Pause = std::strchr(p, 'P');
  std::size_t n = v_Pause != nullptr ? static_cast<std::size_t>(v_Pause - p) : std::strlen(p);
  if (n > UPV_PHONE_NUMBER_SIZE - 1) n = UPV_PHONE_NUMBER_SIZE - 1;
  std::memcpy(pp_Number->a_PhoneNumber, p, n);
  pp_Number->a_PhoneNumber[n] = '\0';
  if (pp_Dtmf != nullptr) {
    std::size_t d = 0;
    if (v_Pause != nullptr)
      for (; v_Pause[d] != '\0' && d < UPV_DTMF_SIZE - 1; ++d) pp_Dtmf[d] = v_Pause[d];
    pp_Dtmf[d] = '\0';
  }
}

bool upv0_64CheckPhoneNumSize(const char* pp_Text, u8 vp_Max) {
  if (pp_Text == nullptr) return false;
  const std::size_t v_Length = std::strlen(pp_Text);
  const int v_Allowed = pp_Text[0] == '+' ? vp_Max - 1 : vp_Max - 2;
  return static_cast<int>(v_Length) <= v_Allowed;
}

u8 upv0_65GetBsCode(const void*) { return 255; }

void upv0_83DcsDecoding(u8 vp_Dcs, t_upv_DataCodingScheme* pp_Out) {
  if (pp_Out == nullptr) return;
  *pp_Out = {UPV_ALPHABET_GSM, UPV_NO_CLASS, UPV_NO_LANGUAGE, 0};
  if (vp_Dcs <= 0x0F) {
    if (vp_Dcs < 0x0F) pp_Out->v_Language = vp_Dcs;
  } else if (vp_Dcs == 0x10) {
    pp_Out->v_Language = 0x30;  // the language is given in front of the text
  } else if (vp_Dcs == 0x11) {
    pp_Out->v_Alphabet = UPV_ALPHABET_UCS2;
    pp_Out->v_Language = 0x30;
  } else if (vp_Dcs == 0x20) {
    pp_Out->v_Language = 0x20;
  } else if (vp_Dcs >= 0x40 && vp_Dcs <= 0x7F) {
    if (vp_Dcs & 0x10) pp_Out->v_Class = vp_Dcs & 0x03;
    const u8 v_Alphabet = (vp_Dcs >> 2) & 0x03;
    if (v_Alphabet == 1) pp_Out->v_Alphabet = UPV_ALPHABET_8BIT;
    if (v_Alphabet == 2) pp_Out->v_Alphabet = UPV_ALPHABET_UCS2;
  } else if (vp_Dcs >= 0xF0) {
    if (vp_Dcs & 0x04) pp_Out->v_Alphabet = UPV_ALPHABET_8BIT;
    if ((vp_Dcs & 0x03) != 0) pp_Out->v_Class = vp_Dcs & 0x03;
  }
}

void upv0_102ConvertAlphabetToDcs(u8* pp_Dcs, u8 vp_Alphabet) {
  if (pp_Dcs == nullptr) return;
  switch (vp_Alphabet) {
    case 0:
      *pp_Dcs = 0x0F;
      break;
    case 2:
      *pp_Dcs = 0x48;
      break;
    case 3:
      *pp_Dcs = 0x68;
      break;
    default:
      *pp_Dcs = 0x44;
      break;
  }
}

u8 upv0_90DecodeSimErrorCause(const t_sap_MobiErr* pp_Err) {
  if (pp_Err == nullptr) return 0;
  if (pp_Err->v_CauseSelect != UPV_CAUSE_SELECT_SW) return static_cast<u8>(pp_Err->v_Sw1 | 0x80);
  const u8 sw1 = pp_Err->v_Sw1, sw2 = pp_Err->v_Sw2, file = pp_Err->v_IndexId;
  u8 v_Cause = 0;
  switch (sw1) {
    case 0x67:
    case 0x6B:
    case 0x6D:
    case 0x6E:
      v_Cause = 135;
      break;
    case 0x6F:
      v_Cause = (file == 13 || file == 16 || file == 23 || file == 24) ? 7 : 135;
      break;
    case 0x92:
      if (sw2 == 0x40)
        v_Cause = 1;
      else
        Report(UPV_ERR_SIM_CAUSE_92);
      break;
    case 0x93:
      if (sw2 == 0x00)
        v_Cause = 13;
      else
        Report(UPV_ERR_SIM_CAUSE_93);
      break;
    case 0x94:
      if (sw2 == 0x04)
        v_Cause = 2;
      else
        Report(UPV_ERR_SIM_CAUSE_94);
      break;
    case 0x98:
      switch (sw2) {
        case 0x02:
          v_Cause = 3;
          break;
        case 0x04:
        case 0x40:
          v_Cause = 10;
          break;
        case 0x08:
          v_Cause = 4;
          break;
        case 0x10:
          v_Cause = 5;
          break;
        case 0x50:
          v_Cause = 6;
          break;
        default:
          Report(UPV_ERR_SIM_CAUSE_98);
          break;
      }
      break;
    default:
      Report(UPV_ERR_SIM_CAUSE_OTHER);
      break;
  }
  if (file == 50 || file == 55 || file == 58) v_Cause |= 0x80;
  return v_Cause;
}

void upv0_91DecodLanguage(u16* pp_SimLanguage, u8* pp_Language, u8 vp_Direction) {
  if (pp_SimLanguage == nullptr || pp_Language == nullptr) return;
  if (vp_Direction == UPV_LANG_CODE_TO_NUMBER) {
    *pp_Language = 255;
    for (u8 i = 0; i < v_upv_NbTabComparLang; ++i)
      if (a_upv_TabComparLang[i].v_Code == *pp_SimLanguage) {
        *pp_Language = a_upv_TabComparLang[i].v_Language;
        return;
      }
  } else if (vp_Direction == UPV_LANG_NUMBER_TO_CODE) {
    for (u8 i = 0; i < v_upv_NbTabComparLang; ++i)
      if (a_upv_TabComparLang[i].v_Language == *pp_Language) {
        *pp_SimLanguage = a_upv_TabComparLang[i].v_Code;
        return;
      }
    *pp_SimLanguage = 0xFFFF;
    Report(UPV_ERR_LANGUAGE);
  }
}

char* upv0_100StrTok_r(char* pp_Text, const char* pp_Separators, char** pp_Save) {
  static char s_Empty[1] = {'\0'};
  if (pp_Save == nullptr || pp_Separators == nullptr) return nullptr;
  char* p = pp_Text != nullptr ? pp_Text : *pp_Save;
  if (p == nullptr) p = s_Empty;
  p += std::strspn(p, pp_Separators);
  if (*p == '\0') {
    *pp_Save = p;
    return nullptr;
  }
  char* v_End = p + std::strcspn(p, pp_Separators);
  if (*v_End != '\0') {
    *v_End = '\0';
    *pp_Save = v_End + 1;
  } else {
    *pp_Save = v_End;
  }
  return p;
}

u16 upv0_101GetNumberOfRecords(const u8* pp_Response, u16 vp_Length) {
  if (pp_Response == nullptr || vp_Length < 15) return 0;
  const u16 v_Size = static_cast<u16>((pp_Response[2] << 8) | pp_Response[3]);
  const u8 v_Record = pp_Response[14];
  if (v_Size == 0 || v_Record == 0) return 0;
  return static_cast<u16>(v_Size / v_Record);
}
