// AT parser: final results, +CME/+CMS error reports, the short output and the
// 600-octet transmit buffer of long answers.
//
// The transmit buffer is written here (task 15) and read by the serial medium
// switch's task through atp1_152ReadDataFromBuffer: one writer, one reader,
// each index moved by its own side only, inside a kernel region.
#include <cstring>

#include "atppriv.h"
#include "din3def.h"
#include "mis.h"
#include "rtkconf.h"

// Builds answers as text in a_atp_Result and gets them to the PC by one of two paths. Short output
// is cut into packets and sent at once; long output is copied into a ring, announced by a message
// that carries a read function, and fetched through that function. When the ring has drained, a
// confirmation handler announces what was added meanwhile or resets the ring. A final result that
// arrives while the ring is in use is remembered and sent after the reset, so it cannot overtake
// the text it ends. The text helpers share a_atp_Result and pass the write position along, so the
// pointer handed to them must lie inside that array.
char a_atp_Result[ATP_RESULT_SIZE];

namespace {

constexpr u16 k_Kernel = sizeof(t_MsgHeader);
constexpr u16 k_TxSize = 600;

struct t_atp_ResultRow {
  const char* p_Text;
  u8 v_Numeric;
};
// The index is the internal result code and v_Numeric is what goes out when verbose results are
// off. The two agree up to row 12 and then part: row 13 prints 16 and row 18 prints 50. Rows must
// therefore stay in the order of the codes.
constexpr t_atp_ResultRow p_atp_ResultList[19] = {
    {"OK", 0},
    {"CONNECT", 1},
    {"RING", 2},
    {"NO CARRIER", 3},
    {"ERROR", 4},
    {"CONNECT 1200", 5},
    {"NO DIALTONE", 6},
    {"BUSY", 7},
    {"NO ANSWER", 8},
    {"", 9},
    {"CONNECT 2400", 10},
    {"CONNECT 4800", 11},
    {"CONNECT 9600", 12},
    {"CONNECT 19200", 16},
    {"CARRIER 300", 40},
    {"CARRIER 1200", 46},
    {"CARRIER 2400", 47},
    {"CARRIER 4800", 48},
    {"CARRIER 9600", 50},
};

struct t_atp_CmeText {
  u8 v_Error;
  const char* p_Text;
};
// The numbers have gaps, so atp_CmeText searches the rows instead of indexing them. Each number
// atp1_116ExtractCMEError can return has a row here; a new one needs its row too.
constexpr t_atp_CmeText p_atp_CMEErrorParam[] = {
    {0, "phone failure"},
    {1, "no connection to phone"},
    {2, "phone-adaptor link reserved"},
    {3, "operation not allowed"},
    {4, "operation not supported"},
    {10, "SIM not inserted"},
    {11, "SIM PIN required"},
    {12, "SIM PUK required"},
    {13, "SIM failure"},
    {14, "SIM busy"},
    {15, "SIM wrong"},
    {16, "incorrect password"},
    {17, "SIM PIN2 required"},
    {18, "SIM PUK2 required"},
    {20, "memory full"},
    {21, "invalid index"},
    {22, "not found"},
    {23, "memory failure"},
    {24, "text string too long"},
    {25, "invalid characters in text string"},
    {26, "dial string too long"},
    {27, "invalid characters in dial string"},
    {30, "no network service"},
    {31, "network timeout"},
    {32, "network not allowed - emergency call only"},
    {100, "unknown"},
    {103, "Illegal MS"},
    {106, "Illegal ME"},
    {107, "GPRS services not allowed"},
    {111, "PLMN not allowed"},
    {112, "Location area not allowed"},
    {113, "Roaming not allowed in this location area"},
    {132, "service option not supported"},
    {133, "requested service option not subscribed"},
    {134, "service option temporarily out of order"},
    {148, "unspecified GPRS error"},
    {149, "PDP authentication failure"},
    {150, "invalid mobile class"},
};

// A final result held back until the ring has drained; ATP_NO_RESULT means none is held.
u8 v_atp_ResultCode = ATP_NO_RESULT;
u8 v_atp_RspType = ATP_RSP_PLAIN;
bool v_atp_AfterFinal = true;  // the next output follows a final result other than CONNECT, CARRIER, RING

// The transmit buffer: a ring of 600 octets; v_Write moves only here, v_Read only in the
// reader; v_Count is changed by both inside a region.
u8 a_atp_TxBuffer[k_TxSize];
u16 v_atp_TxRead = 0, v_atp_TxWrite = 0;
// Read and write index are equal both when the ring is empty and when it holds 600 octets; only
// the count tells the two apart.
volatile u16 v_atp_TxCount = 0;
// Set by the first write and cleared by a reset, not when the count reaches 0: the reader may have
// emptied the ring before the confirmation has been handled.
bool v_atp_TxInUse = false;

u8 ControlOctet() {
  u8 c = atp_DcdControl() == 1 && !v_atp_CallOfPc ? 0 : MIS_CTRL_DCD;
  if (v_atp_GetSMSMsg) c |= MIS_CTRL_DCD;
  if (v_atp_AfterFinal) c |= 0x80;
  return c;
}

// One MOBI_MIS_DATA_REQ of vp_Length octets.
void SendPacket(const u8* pp_Data, u16 vp_Length) {
  // The parameter length is counted from behind the message header, hence the subtraction of
  // k_Kernel.
  t_MsgHeader* m = atp_NewMsg(k_Kernel, nullptr, static_cast<u16>(MIS_DATA_HEADER - k_Kernel + vp_Length));
  auto* d = reinterpret_cast<t_mis_Data*>(m);
  d->v_Port = v_atp_ManTransactionId;
  d->v_ControlByte = ControlOctet();
  d->v_Length = vp_Length;
  std::memcpy(d->v_DataStream, pp_Data, vp_Length);
  // Cleared once the control octet is built, so of an answer sent in several packets only the
  // first can carry the 0x80 bit.
  v_atp_AfterFinal = false;
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, PROCESS_MIS, 0, MOBI_MIS_DATA_REQ, m);
}

// The read function the switch calls from its own task.
u16 atp1_152ReadDataFromBuffer(u16 vp_Count, u8* pp_ControlByte, u8* pp_Destination) {
  u16 n = v_atp_TxCount < vp_Count ? v_atp_TxCount : vp_Count;
  for (u16 i = 0; i < n; ++i) {
    pp_Destination[i] = a_atp_TxBuffer[v_atp_TxRead];
    v_atp_TxRead = static_cast<u16>((v_atp_TxRead + 1) % k_TxSize);
  }
  // The count falls only after the octets have been copied out; lowered earlier, the writer could
  // reuse their places while they are still being read.
  RtkEnterRegion();
  v_atp_TxCount = static_cast<u16>(v_atp_TxCount - n);
  RtkLeaveRegion();
  *pp_ControlByte = static_cast<u8>(ControlOctet() | MIS_CTRL_RX_ALLOWED);
  return n;
}

// With S3 = 13 and S4 = 10, "OK" goes out as 13 10 79 75 13 10.
char* PrintFinal(char* w, const char* pp_Text) {
  w = atp3_215AddCRLF(w);
  w = atp_AddText(w, pp_Text);
  return atp3_215AddCRLF(w);
}

}  // namespace

// ---- Text helpers --------------------------------------------------------------------------
char* atp_AddText(char* pp_At, const char* pp_Text) {
  while (*pp_Text != 0 && pp_At < a_atp_Result + ATP_RESULT_SIZE - 1) *pp_At++ = *pp_Text++;
  // No terminating zero is written: the returned pointer is the only record of the length. Text
  // that does not fit is cut.
  return pp_At;
}
// Both octets are written or neither, so a full buffer never ends in half a line end.
char* atp3_215AddCRLF(char* pp_At) {
  if (pp_At < a_atp_Result + ATP_RESULT_SIZE - 2) {
    *pp_At++ = static_cast<char>(atp_S3());
    *pp_At++ = static_cast<char>(atp_S4());
  }
  return pp_At;
}
// The name is that of the command parsed last, so this must run before another command replaces
// it.
char* atp3_214FillExtendedCmdResult(char* pp_At) {
  if (atp_Verbose()) pp_At = atp3_215AddCRLF(pp_At);
  pp_At = atp_AddText(pp_At, "+");
  pp_At = atp_AddText(pp_At, s_atp_CurrentCommandInfo.a_Command);
  return atp_AddText(pp_At, ": ");
}
char* atp3_201IntegerToAscii(u32 vp_Value, char* pp_At) {
  char d[10];
  u8 n = 0;
  // Digits come out lowest first and are then copied in reverse. The loop runs at least once, so 0
  // prints as "0", and ten places hold the largest u32, 4294967295.
  do {
    d[n++] = static_cast<char>('0' + vp_Value % 10);
    vp_Value /= 10;
  } while (vp_Value != 0 && n < sizeof d);
  while (n > 0 && pp_At < a_atp_Result + ATP_RESULT_SIZE - 1) *pp_At++ = d[--n];
  return pp_At;
}
// Prints exactly vp_Width digits, at most 5, with leading zeros; higher digits are dropped. Width
// 2 gives "07" for 7 and "23" for 123; width 0 prints nothing.
char* atp5_115FormatString(u8 vp_Width, u32 vp_Value, char* pp_At) {
  if (vp_Width > 5) vp_Width = 5;
  for (s8 i = static_cast<s8>(vp_Width - 1); i >= 0; --i) {
    u32 v = vp_Value;
    for (s8 j = 0; j < i; ++j) v /= 10;
    if (pp_At < a_atp_Result + ATP_RESULT_SIZE - 1) *pp_At++ = static_cast<char>('0' + v % 10);
  }
  return pp_At;
}
void atp_SendUpTo(const char* pp_End) { atp3_200SendDataReq(static_cast<u16>(pp_End - a_atp_Result)); }

const char* atp_CmeText(u16 vp_Error) {
  for (const t_atp_CmeText& t : p_atp_CMEErrorParam)
    if (t.v_Error == vp_Error) return t.p_Text;
  // A number without a row leaves the text behind "+CME ERROR: " empty.
  return "";
}

// Nothing is sent here: the caller has to pass the returned ATP_ERROR on, and atp1_102SendResult
// then reads the number from v_atp_AddInfo.
u8 atp5_117ReturnCMEError(u16 vp_Error) {
  v_atp_ErrorType = ATP_RSP_CME;
  v_atp_AddInfo = vp_Error;
  return ATP_ERROR;
}
u8 atp5_119ReturnCMSError(u16 vp_Error) {
  v_atp_ErrorType = ATP_RSP_CMS;
  v_atp_AddInfo = vp_Error;
  return ATP_ERROR;
}

// vp_CauseSelect says which list of causes c belongs to, as the same c means different things: 11
// becomes 16 under 16, 111 under 66 and 3 under 71. Causes without an entry become 100, or 148
// under 73.
u8 atp1_116ExtractCMEError(u8 vp_CauseSelect, u8 c) {
  switch (vp_CauseSelect) {
    case 16:
      if (c == 1 || c == 23 || c == 50 || c == 78) return 3;
      if (c == 9) return 32;
      if (c == 10) return 24;
      if (c == 11 || c == 12 || (c >= 147 && c <= 155)) return 16;
      if (c == 13) return 25;
      if (c == 24) return 0;
      if (c == 65) return 11;
      if (c == 72 || c == 73) return 20;
      if (c == 70 || c == 71 || c == 77) return 21;
      if (c == 74 || c == 142) return 26;
      if (c == 75) return 22;
      if (c == 82) return 14;
      if (c == 129) return 17;
      if (c == 140 || c == 141) return 4;
      if (c == 144 || c == 146 || c == 156 || c == 158 || c == 159 || c == 161 || c == 162 || c == 164 || c == 165 ||
          c == 167)
        return 27;
      return 100;
    case 66:
      if (c == 3) return 103;
      if (c == 6) return 106;
      if (c == 7) return 107;
      if (c == 11) return 111;
      if (c == 12) return 112;
      if (c == 13) return 113;
      return 100;
    case 73:
      if (c == 29) return 149;
      if (c == 32) return 132;
      if (c == 33) return 133;
      if (c == 34) return 134;
      return 148;
    case 176:
      if (c == 4) return 20;
      // Only cause 4 differs from selector 71: 176 with 4 gives 20, while 176 with 8 goes on below
      // and gives 10.
      [[fallthrough]];
    case 71:
      if (c == 1) return 23;
      if (c == 2) return 22;
      if (c == 7 || c == 9) return 15;
      if (c == 8 || c == 14 || c == 15) return 10;
      if (c == 10) return 16;
      if (c == 11) return 3;
      if (c == 13) return 14;
      return 100;
    default:
      return 100;
  }
}

u16 atp1_117ExtractCMSError(u8 vp_CauseSelect, u8 c) {
  switch (vp_CauseSelect) {
    case 16:
      if (c == 1) return 302;
      if (c == 6 || c == 77 || c == 90) return 321;
      if (c == 9) return 331;
      if (c == 33) return 301;
      if (c == 65) return 311;
      if (c == 91) return 322;
      if (c == 92 || c == 93) return 330;
      if (c == 129) return 317;
      return 500;
    case 71:
      if (c == 1) return 320;
      if (c == 2) return 321;
      if (c == 7) return 315;
      if (c == 8 || c == 14 || c == 15) return 310;
      if (c == 11) return 302;
      if (c == 13) return 314;
      return 500;
    case 65:
      return 500;
    default:
      // Under other selectors the cause is already the number to report and passes unchanged,
      // unlike the CME mapping, which answers 100.
      return c;
  }
}

// ---- Output --------------------------------------------------------------------------------
void atp3_199SendRaw(const u8* pp_Data, u16 vp_Length) {
  if (v_atp_ManTransactionId == 0xFF || vp_Length == 0) return;
  // A packet size of 0 means no limit, so everything goes in one packet. With a size of 100, 250
  // octets go as 100, 100 and 50.
  const u16 v_Packet = v_atp_RemotePacketSize > 0 ? v_atp_RemotePacketSize : vp_Length;
  for (u16 i = 0; i < vp_Length; i = static_cast<u16>(i + v_Packet)) {
    const u16 n = vp_Length - i < v_Packet ? static_cast<u16>(vp_Length - i) : v_Packet;
    SendPacket(pp_Data + i, n);
  }
}

void atp3_200SendDataReq(u16 vp_Length) {
  if (v_atp_ManTransactionId == 0xFF) return;  // no link: nothing goes out
  if (vp_Length > ATP_RESULT_SIZE) vp_Length = ATP_RESULT_SIZE;
  if (v_atp_RemotePacketSize > 0 && vp_Length > v_atp_RemotePacketSize)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x7403C800 | s_atp_CurrentCommandInfo.v_CurrentCommand);
  // Sent in packets the link takes: nothing of a long answer is lost on the way.
  atp3_199SendRaw(reinterpret_cast<const u8*>(a_atp_Result), vp_Length);
}

bool atp1_151WriteDataToBuffer(u16 vp_Length) {
  // A piece goes in whole or not at all: with 590 octets waiting, 10 more fit and 11 are refused,
  // leaving the ring as it was.
  if (vp_Length > k_TxSize - v_atp_TxCount) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x74019700 | s_atp_CurrentCommandInfo.v_CurrentCommand);
    return false;
  }
  v_atp_TxInUse = true;
  for (u16 i = 0; i < vp_Length; ++i) {
    a_atp_TxBuffer[v_atp_TxWrite] = static_cast<u8>(a_atp_Result[i]);
    v_atp_TxWrite = static_cast<u16>((v_atp_TxWrite + 1) % k_TxSize);
  }
  // The count rises only after the octets are stored, so the reader is never told of places not
  // yet written.
  RtkEnterRegion();
  v_atp_TxCount = static_cast<u16>(v_atp_TxCount + vp_Length);
  RtkLeaveRegion();
  return true;
}

void atp1_153MisDatatoSendReq(u16 vp_Length) {
  if (vp_Length > 0) atp1_151WriteDataToBuffer(vp_Length);
  if (!v_atp_TxInUse || v_atp_ManTransactionId == 0xFF) return;
  t_mis_DataToSendReq r{};
  r.v_Port = v_atp_ManTransactionId;
  // The whole content is announced, not just the new piece: 50 octets added to 200 still waiting
  // give 250. A call with length 0 thus announces what is left.
  r.v_Length = v_atp_TxCount;
  r.p_ReadFunctionToCall = atp1_152ReadDataFromBuffer;
  // The structure begins with room for the message header; pointer and length both skip it.
  t_MsgHeader* m = atp_NewMsg(k_Kernel, reinterpret_cast<const u8*>(&r) + k_Kernel, sizeof r - k_Kernel);
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, PROCESS_MIS, 0, MOBI_MIS_DATA_TO_SEND_REQ, m);
}

bool atp_TxBufferInUse() { return v_atp_TxInUse; }
namespace {
char a_atp_HeldLine[ATP_RESULT_SIZE];
u16 v_atp_HeldLength = 0;
t_RtkState (*p_atp_AfterHeld)() = nullptr;
}  // namespace

// True means the line has been handed on and the caller may produce the next one. False means it
// is held and the caller must stop, since there is room for one held line only; pp_After resumes
// the list. With 580 octets waiting, a line of 20 goes out and one of 30 is held.
bool atp_ListLine(u16 vp_Length, t_RtkState (*pp_After)()) {
  if (vp_Length <= k_TxSize - v_atp_TxCount) {
    atp1_153MisDatatoSendReq(vp_Length);
    return true;
  }
  if (vp_Length > k_TxSize) {  // never fits: it goes as it is
    atp3_200SendDataReq(vp_Length);
    return true;
  }
  // a_atp_Result is shared by all output and may be overwritten before the ring drains, so the
  // line is kept in a copy.
  std::memcpy(a_atp_HeldLine, a_atp_Result, vp_Length);
  v_atp_HeldLength = vp_Length;
  p_atp_AfterHeld = pp_After;
  return false;
}

// True once the ring is empty and reset, or when the link is gone and the rest is dropped. Unlike
// atp_TxBufferReset it leaves a held final result in place.
bool atp1_66TxDrainedInWait() {
  if (v_atp_TxCount > 0 && v_atp_ManTransactionId != 0xFF) {
    atp1_153MisDatatoSendReq(0);  // written while it drained: announce the rest
    return false;
  }
  RtkEnterRegion();
  v_atp_TxInUse = false;
  v_atp_TxCount = 0;
  v_atp_TxRead = v_atp_TxWrite = 0;
  RtkLeaveRegion();
  return true;
}
void atp_TxBufferReset() {
  RtkEnterRegion();
  v_atp_TxInUse = false;
  v_atp_TxCount = 0;
  v_atp_TxRead = v_atp_TxWrite = 0;
  RtkLeaveRegion();
  v_atp_ResultCode = ATP_NO_RESULT;
}

t_RtkState atp6_SpvDrained(t_RtkObject*) {
  if (!atp1_66TxDrainedInWait() || v_atp_HeldLength == 0) return nullptr;
  std::memcpy(a_atp_Result, a_atp_HeldLine, v_atp_HeldLength);
  atp1_153MisDatatoSendReq(v_atp_HeldLength);
  // Cleared before the continuation runs, because that may hold a new line through atp_ListLine;
  // clearing afterwards would lose it.
  v_atp_HeldLength = 0;
  return p_atp_AfterHeld != nullptr ? p_atp_AfterHeld() : nullptr;
}

// atp1_65MisDataToSendCnf: the long answer has drained; a held result follows it.
t_RtkState atp1_65MisDataToSendCnf(t_RtkObject*) {
  if (v_atp_TxCount > 0 && v_atp_ManTransactionId != 0xFF) {
    atp1_153MisDatatoSendReq(0);  // written while it drained: announce the rest
    return nullptr;
  }
  // Copied first, because the reset below forgets the held result. It must also come before the
  // sending, which would only hold the result again while the ring is in use.
  const u8 v_Code = v_atp_ResultCode, v_Type = v_atp_RspType;
  atp_TxBufferReset();
  t_RtkState s = p_atp_StateAfterOverflow != nullptr ? p_atp_StateAfterOverflow : a_atp_Idle;
  p_atp_StateAfterOverflow = nullptr;
  if (v_atp_ReturnState == ATP_RETURN_PENDING) {
    v_atp_ReturnState = ATP_RETURN_STAY;
    return a_atp_Idle;
  }
  if (v_Code < ATP_NO_RESULT) atp1_102SendResult(v_Code, v_Type);
  return s;
}

void atp1_102SendResult(u8 vp_Code, u8 vp_RspType) {
  // The command's end is reported even when quiet mode or a busy ring keeps the text back.
  atp1_350SendMapiAtpctmCommandEnd(vp_Code);
  if (atp_Quiet()) return;
  if (v_atp_TxInUse) {
    v_atp_ResultCode = vp_Code;
    v_atp_RspType = vp_RspType;
    return;
  }
  v_atp_ResultCode = ATP_NO_RESULT;
  const u8 v_X = atp_XLevel();
  u8 v_Code = vp_Code;
  // The X level decides which causes are told apart: at 2, NO DIALTONE is shown but BUSY still
  // becomes NO CARRIER; at 3 both are shown.
  if (v_X < 2 && v_Code == ATP_NO_DIALTONE) v_Code = ATP_NO_CARRIER;
  if (v_X < 3 && v_Code == ATP_BUSY) v_Code = ATP_NO_CARRIER;
  if (v_Code == ATP_CARRIER_REQUEST) v_Code = 18;  // CARRIER 9600
  if (v_Code >= 19) return;
  char* w = a_atp_Result;
  // With +CMEE at 0 this falls through to the plain ERROR. For error 3, level 2 prints "operation
  // not allowed" and any other non-zero level prints 3.
  if (v_Code == ATP_ERROR && vp_RspType == ATP_RSP_CME && atp_Cmee() != 0) {
    w = atp3_215AddCRLF(w);
    w = atp_AddText(w, "+CME ERROR: ");
    if (atp_Cmee() == 2)
      w = atp_AddText(w, atp_CmeText(v_atp_AddInfo));
    else
      w = atp3_201IntegerToAscii(v_atp_AddInfo, w);
    w = atp3_215AddCRLF(w);
  } else if (v_Code == ATP_ERROR && vp_RspType == ATP_RSP_CMS) {
    // The +CMS number is printed whatever +CMEE is set to.
    w = atp3_215AddCRLF(w);
    w = atp_AddText(w, "+CMS ERROR: ");
    w = atp3_201IntegerToAscii(v_atp_AddInfo, w);
    w = atp3_215AddCRLF(w);
  } else if (atp_Verbose()) {
    w = PrintFinal(w, p_atp_ResultList[v_Code].p_Text);
  } else {
    // The short form is the number and S3 alone, with no line end in front: BUSY goes out as "7"
    // and S3.
    w = atp3_201IntegerToAscii(p_atp_ResultList[v_Code].v_Numeric, w);
    *w++ = static_cast<char>(atp_S3());
  }
  atp_SendUpTo(w);
  // Set after the sending, because SendPacket clears the flag; it is meant for the output that
  // follows this result.
  v_atp_AfterFinal = v_Code != ATP_CONNECT && v_Code != ATP_RING && v_Code < 14;
  if (v_Code == ATP_OK || v_Code == ATP_ERROR || v_Code == ATP_CONNECT)
    s_atp_CurrentCommandInfo.v_CurrentCommand = ATP_NO_COMMAND;
}
