// Stand-in for the messaging editor kit until it is built: the message is a plain
// UCS-2 text, the committed part followed by the word in the editor's field; the
// packed size counts GSM 7-bit units (extension characters two) while every
// character is in the default alphabet, else UCS-2 units, in segments of 153 or 67.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "mg4.h"
#include "mg4_steer.h"
#include "mg4if.h"

bool gv_Mg4BlockInput = false, gv_isLastTpdu = false;
u8 gv_Mg4InitBuffer = 0;
u8 gv_SmsMmsCharacterSupportIndex = 1;

namespace {

constexpr u16 k_Max = 1024;
u16 v_Text[k_Max];
u16 v_Len = 0;
u8 v_MaxSegments = 3;
unsigned v_Calls = 0, v_BuffInits = 0;
bool v_Active = false;
bool v_ClientActive = false;
unsigned v_ClientAborts = 0;
T9FieldInfo* (*v_Field)() = nullptr;

T9FieldInfo* Field() { return v_Field != nullptr ? v_Field() : nullptr; }

// GSM 03.38: the default alphabet's characters beyond ASCII and the extension table's.
bool IsGsmExt(u16 c) {
  return c == '^' || c == '{' || c == '}' || c == '\\' || c == '[' || c == '~' || c == ']' || c == '|' || c == 0x20AC;
}
bool IsGsm(u16 c) {
  static constexpr u16 extra[] = {0xA3, 0xA5,  0xE8,  0xE9,  0xF9,  0xEC,  0xF2,  0xC7,  0xD8,  0xF8,  0xC5,
                                  0xE5, 0x394, 0x3A6, 0x393, 0x39B, 0x3A9, 0x3A0, 0x3A8, 0x3A3, 0x398, 0x39E,
                                  0xC6, 0xE6,  0xDF,  0xC9,  0xA4,  0xA1,  0xC4,  0xD6,  0xD1,  0xDC,  0xA7,
                                  0xBF, 0xE4,  0xF6,  0xF1,  0xFC,  0xE0,  '\n',  '\r'};
  if (c >= 0x20 && c < 0x7F && c != '`') return true;
  for (u16 e : extra)
    if (e == c) return true;
  return false;
}
// The message: committed text, then the field's word.
u16 Message(u16* out, u16 room) {
  u16 n = v_Len < room ? v_Len : room;
  std::memcpy(out, v_Text, n * sizeof(u16));
  const T9FieldInfo* f = Field();
  if (f != nullptr && f->psTxtBuf != nullptr)
    for (u16 i = 0; i < f->nBufLen && n < room; ++i) out[n++] = f->psTxtBuf[i];
  return n;
}
void EmptyField() {
  T9FieldInfo* f = Field();
  if (f == nullptr || f->psTxtBuf == nullptr) return;
  T9Event e{};
  e.mType = T9EVTCTRL;
  e.data.ctrl.mCtrlID = T9CTRLCLEARTEXT;
  T9HandleEvent(f, &e);
  f->nBufLen = f->nCursor = f->nWordLen = 0;
  f->psTxtBuf[0] = ' ';
  f->psTxtBuf[1] = 0;
}

}  // namespace

// Called once at the editor process's start: the kit starts empty.
void mg4_SetFieldCall(T9FieldInfo* (*pp_Field)()) {
  v_Field = pp_Field;
  mg4_steer_Reset();
}

void ClientT9BuffInit() {
  ++v_BuffInits;
  const T9FieldInfo* f = Field();
  if (f != nullptr && f->psTxtBuf != nullptr)
    for (u16 i = 0; i < f->nBufLen && v_Len < k_Max; ++i) v_Text[v_Len++] = f->psTxtBuf[i];
  EmptyField();
}

u16 Mg4InputParser(u16 Type, u16, u8, u16) {
  ++v_Calls;
  const T9FieldInfo* f = Field();
  const bool empty = f == nullptr || f->nBufLen == 0;
  switch (Type) {
    case 8:
    case 6:
      ClientT9BuffInit();
      break;
    case 3:
      if (empty && v_Len > 0) --v_Len;
      break;
    case 9:
      v_Len = 0;
      EmptyField();
      break;
    default:
      break;
  }
  mg4_CalculateMsgSize(&gv_Mg4BlockInput, &gv_isLastTpdu, 1);
  return 0;
}

u8 mg4_CalculateMsgSize(bool* pMg4BlockInput, bool* pIsLastTpdu, u8) {
  u16 m[k_Max];
  const u16 n = Message(m, k_Max);
  bool gsm = gv_SmsMmsCharacterSupportIndex == 0;
  u32 units = 0;
  if (!gsm) {
    gsm = true;
    for (u16 i = 0; i < n && gsm; ++i) gsm = IsGsm(m[i]) || IsGsmExt(m[i]);
  }
  for (u16 i = 0; i < n; ++i) units += gsm && IsGsmExt(m[i]) ? 2 : 1;
  const u32 single = gsm ? 160 : 70, per = gsm ? 153 : 67;
  const u32 segments = units <= single ? 1 : (units + per - 1) / per;
  const u32 limit = v_MaxSegments <= 1 ? single : per * v_MaxSegments;
  if (pMg4BlockInput != nullptr) *pMg4BlockInput = units >= limit;
  if (pIsLastTpdu != nullptr) *pIsLastTpdu = segments >= v_MaxSegments;
  return n != 0 ? 1 : 0;
}

u16 mg4_MessageText(u16* pp_Out, u16 vp_Room) { return pp_Out != nullptr ? Message(pp_Out, vp_Room) : 0; }
void Mg4_ContextActive() { v_Active = true; }
void Mg4_ContextDeactive() { v_Active = false; }
bool Magic4_Client_Active() { return v_ClientActive; }
void Magic4_Client_Abort() {
  v_ClientActive = false;
  ++v_ClientAborts;
}
void Mg4_ContextDestroy() {
  v_Active = false;
  v_Len = 0;
}

std::string mg4_steer_Text() {
  u16 m[k_Max];
  const u16 n = Message(m, k_Max);
  std::string s;
  for (u16 i = 0; i < n; ++i) {
    const u16 c = m[i];
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}
void mg4_steer_SetMaxSegments(u8 vp_Segments) { v_MaxSegments = vp_Segments; }
unsigned mg4_steer_Calls() { return v_Calls; }
unsigned mg4_steer_BuffInits() { return v_BuffInits; }
bool mg4_steer_Active() { return v_Active; }
u8 gv_SmsMsgIndexForSend = 0;  // neutral: nothing being sent
namespace {
u8 v_BuildPackets = 0;
std::vector<std::pair<u8, u8>> v_SendingNums;  // recorded: the sending screen is the application's
}  // namespace
u8 Mg4_BuildMsgPackets() { return v_BuildPackets; }
void Mg4_DisplaySendingNum(u8 vp_Index, u8 vp_Count) { v_SendingNums.emplace_back(vp_Index, vp_Count); }
void mg4_steer_SetBuildPackets(u8 vp_Packets) { v_BuildPackets = vp_Packets; }
std::vector<std::pair<u8, u8>> mg4_steer_TakeSendingNums() { return std::exchange(v_SendingNums, {}); }

void mg4_steer_SetClientActive(bool vp_Active) { v_ClientActive = vp_Active; }
unsigned mg4_steer_ClientAborts() { return v_ClientAborts; }
void mg4_steer_Reset() {
  v_Len = 0;
  v_Calls = 0;
  v_BuffInits = 0;
  gv_Mg4InitBuffer = 0;
  v_Active = false;
  v_ClientActive = false;
  v_ClientAborts = 0;
  v_MaxSegments = 3;
  gv_Mg4BlockInput = gv_isLastTpdu = false;
  gv_SmsMmsCharacterSupportIndex = 1;
  gv_SmsMsgIndexForSend = 0;
  v_BuildPackets = 0;
  v_SendingNums.clear();
}
