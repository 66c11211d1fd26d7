// AT parser: echo, command line collection, SMS text entry, the permission
// handshake, the parse of a line (basic, extended, S-register and dial
// commands with up to 30 parameters) and the dispatch to the command table.
//
// Every octet here comes from the PC: lengths are checked against the
// buffers before anything is copied, and a line ends in exactly one final
// result whatever it holds.
#include <algorithm>
#include <cstring>

#include "atppriv.h"
#include "mis.h"
#include "plh.h"
#include "rtkconf.h"
#include "upv0fct.h"

t_atp_CurrentCommandInfo s_atp_CurrentCommandInfo;
u8 v_atp_ReturnState = ATP_RETURN_STAY;
u8 v_atp_ErrorType = 0;
u16 v_atp_AddInfo = 0;
u8 v_atp_Result = ATP_OK;
u8 v_atp_GetSMSMsg = 0;

bool v_atp_DirectVoice = false;

namespace {

constexpr u16 k_SmsMax = 700;
constexpr u16 k_SmsTextLimit = 322, k_SmsPduLimit = 352;

// The line being collected (and, during SMS text entry, the text).
u8 p_atp_ReceivedCommand[k_SmsMax];
u16 v_atp_LengthReceivedCommand = 0;
bool v_atp_CarryA = false;  // an "A" ended the previous chunk
u8 p_LastCmd[ATP_LINE_MAX];
u16 v_atp_LastCmdLength = 0;
bool v_atp_PermissionPending = false;
u8 v_atp_PermissionEvent = ATP_PERMISSION_COMMAND_LINE;  // what the pending request asks for
// The parameters' texts, each zero-terminated.
char a_atp_ParamText[ATP_LINE_MAX + ATP_MAX_PARAMS + 2];
u16 v_atp_ParamTextUsed = 0;
// SMS text entry.
u8 v_atp_SmsPduMode = 0;
bool v_atp_SmsTooLong = false;
t_atp_SmsTextDone p_atp_SmsDone = nullptr;
u8 v_atp_InhibitActions = 0;
// The commands of a line behind one that waits for a supervisor.
u8 a_atp_RestLine[ATP_LINE_MAX];
u16 v_atp_RestLength = 0;

bool IsSpace(u8 c) { return c == ' ' || c == '\t'; }
u8 Upper(u8 c) { return c >= 'a' && c <= 'z' ? static_cast<u8>(c - 'a' + 'A') : c; }
bool IsLetter(u8 c) { return Upper(c) >= 'A' && Upper(c) <= 'Z'; }
bool IsDigit(u8 c) { return c >= '0' && c <= '9'; }

t_RtkState Active() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  return s;
}

// ---- The parse of one line ----------------------------------------------------------------
struct t_atp_Cursor {
  const u8* p;
  const u8* end;  // the S3 that ends the line (or the buffer's end)
  u8 s3;
  u8 at() const { return p < end ? *p : s3; }
  bool done() const { return p >= end || *p == s3; }
  void skip_spaces() {
    while (p < end && IsSpace(*p)) ++p;
  }
};

// Keeps what follows the cursor for atp2_ContinueLine.
void KeepRest(const t_atp_Cursor& k) {
  v_atp_RestLength = 0;
  if (k.done()) return;
  const u16 n = static_cast<u16>(std::min<std::ptrdiff_t>(k.end - k.p, sizeof a_atp_RestLine));
  std::memcpy(a_atp_RestLine, k.p, n);
  v_atp_RestLength = n;
}

void ClearParams() {
  s_atp_CurrentCommandInfo.v_NumberOfParam = 0;
  v_atp_ParamTextUsed = 0;
  for (t_atp_ParamList& l : s_atp_CurrentCommandInfo.a_ParamList) l = t_atp_ParamList{0, 0, nullptr};
}

// Adds a parameter's text; false when there are already 30.
bool AddParam(const u8* pp_Text, u16 vp_Len, u8 vp_Type) {
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  if (c.v_NumberOfParam >= ATP_MAX_PARAMS) return false;
  // Within the line's own bound (a memo of the organiser takes up to 299 octets).
  if (static_cast<std::size_t>(v_atp_ParamTextUsed) + vp_Len + 1 > sizeof a_atp_ParamText) return false;
  char* t = a_atp_ParamText + v_atp_ParamTextUsed;
  if (vp_Len > 0) std::memcpy(t, pp_Text, vp_Len);
  t[vp_Len] = 0;
  v_atp_ParamTextUsed = static_cast<u16>(v_atp_ParamTextUsed + vp_Len + 1);
  c.a_ParamList[c.v_NumberOfParam++] = t_atp_ParamList{vp_Len, vp_Type, t};
  return true;
}

// handset --stubs: atpi: the user interface's start state the AT parser reads comes from the placeholders
// atp4_100FindCommand: the row of a name; the first 50 rows only while the SIM is out or the
// user interface starts (identity rows always, the test-SIM rows while the card is out).
u8 atp4_100FindCommand(const char* pp_Name) {
  const u8 v_Row = atp4_102RowOfName(pp_Name);
  if (v_Row == ATP_NO_COMMAND) return v_Row;
  const u8 v_Look = GetLookState();
  const bool v_Restricted = gv_atp_SIMCheckFlag == 1 || v_Look == 1 || v_Look == 2;
  if (!v_Restricted || v_Row < ATP_RESTRICTED_ROWS) return v_Row;
  if (!std::strcmp(pp_Name, "CGSN") || !std::strcmp(pp_Name, "GSN") || !std::strcmp(pp_Name, "IMEINUM")) return v_Row;
  if (gv_atp_SIMCheckFlag == 1 && (!std::strcmp(pp_Name, "TSMDON") || !std::strcmp(pp_Name, "TSMDOFF"))) return v_Row;
  return ATP_NO_COMMAND;
}

bool SetName(const char* pp_Name) {
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  const std::size_t n = std::strlen(pp_Name);
  if (n >= sizeof c.a_Command) return false;
  std::memcpy(c.a_Command, pp_Name, n + 1);
  c.v_CurrentCommand = atp4_100FindCommand(c.a_Command);
  return c.v_CurrentCommand != ATP_NO_COMMAND;
}

// An unknown command answers ERROR, or +CME ERROR: 3 when +CMEE asks for error reports.
u8 Unknown() {
  v_atp_ErrorType = ATP_RSP_CME;
  v_atp_AddInfo = 3;
  return ATP_ERROR;
}

// The message rows CMGD through CSMS report their own +CMS errors.
bool MessageRow(u8 vp_Row) {
  static const u8 v_First = atp4_102RowOfName("CMGD"), v_Last = atp4_102RowOfName("CSMS");
  return vp_Row >= v_First && vp_Row <= v_Last;
}

// atp2_6ParseParameters: behind "=", up to ";" or S3.
u8 atp2_6ParseParameters(t_atp_Cursor& k) {
  for (;;) {
    k.skip_spaces();
    const u8 c = k.at();
    if (c == '"') {
      const u8* s = ++k.p;
      while (k.p < k.end && *k.p != '"') ++k.p;
      if (k.p >= k.end) return ATP_ERROR;  // no closing quote before the line's end
      if (!AddParam(s, static_cast<u16>(k.p - s), ATP_PARAM_QUOTED)) return ATP_ERROR;
      ++k.p;
      k.skip_spaces();
      if (k.at() == ',') {
        ++k.p;
        continue;
      }
      if (k.done() || k.at() == ';') return ATP_OK;
      return ATP_ERROR;
    }
    u8 t[ATP_LINE_MAX];
    u16 n = 0;
    while (!k.done() && k.at() != ',' && k.at() != ';') {
      if (*k.p == '"') return ATP_ERROR;
      if (!IsSpace(*k.p) && n < sizeof t) t[n++] = *k.p;
      ++k.p;
    }
    if (!AddParam(t, n, ATP_PARAM_UNQUOTED)) return ATP_ERROR;
    if (k.at() == ',') {
      ++k.p;
      continue;
    }
    return ATP_OK;
  }
}

// atp2_3ParseExtCmd: "+NAME", "*NAME", "#NAME" and "Sn" with their forms.
u8 atp2_3ParseExtCmd(t_atp_Cursor& k) {
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  char v_Name[12];
  u8 n = 0;
  const u8 v_First = Upper(k.at());
  bool v_SRegister = false;
  if (v_First == '#') {
    v_Name[n++] = '#';
    ++k.p;
  } else if (v_First == '+' || v_First == '*') {
    ++k.p;
  } else {  // 'S'
    v_SRegister = true;
    v_Name[n++] = 'S';
    ++k.p;
    u16 v_Reg = 0;
    bool v_Digits = false;
    while (!k.done() && IsDigit(*k.p)) {
      if (n < sizeof v_Name - 1) v_Name[n++] = static_cast<char>(*k.p);
      v_Reg = static_cast<u16>(v_Reg * 10 + (*k.p - '0'));
      if (v_Reg > 999) v_Reg = 999;
      v_Digits = true;
      ++k.p;
    }
    // "S" and leading zeros name the same register: S03 is S3.
    if (v_Digits) {
      n = 1;
      char d[4];
      u8 m = 0;
      u16 r = v_Reg;
      do {
        d[m++] = static_cast<char>('0' + r % 10);
        r = static_cast<u16>(r / 10);
      } while (r != 0 && m < 4);
      while (m > 0) v_Name[n++] = d[--m];
      v_atp_SCurrentRegister = static_cast<u8>(v_Reg > 255 ? 255 : v_Reg);
    }
  }
  if (!v_SRegister) {
    while (!k.done() && IsLetter(*k.p)) {
      if (n >= sizeof v_Name - 1) return Unknown();
      v_Name[n++] = static_cast<char>(Upper(*k.p));
      ++k.p;
    }
  }
  v_Name[n] = 0;
  c.v_ExtendedCmd = v_SRegister ? 0 : 1;
  if (n == 0 || (n == 1 && v_Name[0] == '#') || !SetName(v_Name)) return Unknown();
  if (c.v_ExtendedCmd == 1 && !MessageRow(c.v_CurrentCommand)) {
    v_atp_ErrorType = ATP_RSP_CME;
    v_atp_AddInfo = 3;
  }
  const t_atp_CommandList& r = s_atp_CommandList[c.v_CurrentCommand];
  if (k.at() == '=' && k.p + 1 < k.end && k.p[1] == '?') {
    k.p += 2;
    c.v_CommandType = ATP_FORM_TEST;
    return ATP_OK;
  }
  if (k.at() == '=') {
    ++k.p;
    c.v_CommandType = ATP_FORM_SET;
    k.skip_spaces();
    if (k.done() || k.at() == ';') {
      // "=" alone: allowed when the first parameter may be left out.
      if (r.v_MaxParameters > 0 && r.a_SupportedParam[0].v_SetOption == ATP_MANDATORY) return ATP_ERROR;
      return ATP_OK;
    }
    if (v_SRegister) {  // one decimal value
      const u8* s = k.p;
      while (!k.done() && IsDigit(*k.p)) ++k.p;
      if (k.p == s || k.p - s > 3) return ATP_ERROR;
      return AddParam(s, static_cast<u16>(k.p - s), ATP_PARAM_UNQUOTED) ? ATP_OK : ATP_ERROR;
    }
    return atp2_6ParseParameters(k);
  }
  if (k.at() == '?') {
    ++k.p;
    c.v_CommandType = ATP_FORM_READ;
    return ATP_OK;
  }
  c.v_CommandType = ATP_FORM_SET;
  if (r.v_MaxParameters == 0) return ATP_OK;
  static const char* const k_WithoutEquals[] = {"CMGL", "CSAS", "CRES", "CMGW", "CGDATA", "CGPADDR"};
  for (const char* w : k_WithoutEquals)
    if (!std::strcmp(v_Name, w)) return ATP_OK;
  return ATP_ERROR;
}

// atp2_5ParseBasicCmd: optional "&", a letter, its decimal value.
u8 atp2_5ParseBasicCmd(t_atp_Cursor& k) {
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  char v_Name[3];
  u8 n = 0;
  if (k.at() == '&') {
    v_Name[n++] = '&';
    ++k.p;
  }
  if (k.done() || !IsLetter(k.at())) return Unknown();
  v_Name[n++] = static_cast<char>(Upper(*k.p++));
  v_Name[n] = 0;
  c.v_ExtendedCmd = 0;
  c.v_CommandType = ATP_FORM_SET;
  if (!SetName(v_Name)) return Unknown();
  k.skip_spaces();
  const u8* s = k.p;
  while (!k.done() && IsDigit(*k.p)) ++k.p;
  if (k.p > s) {
    while (s + 1 < k.p && *s == '0') ++s;  // leading zeros go, one digit stays
    if (k.p - s > 5) return ATP_ERROR;
    if (!AddParam(s, static_cast<u16>(k.p - s), ATP_PARAM_UNQUOTED)) return ATP_ERROR;
  }
  return ATP_OK;
}

bool IsDialChar(u8 c) {
  if (IsDigit(c)) return true;
  switch (Upper(c)) {
    case '*':
    case '#':
    case '+':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case ',':
    case 'T':
    case 'W':
    case 'P':
    case '@':
    case '!':
      return true;
    default:
      return false;
  }
}

// atp4_7GPRSDialling: "*98#", "*98*cid#", "*99#", "*99*a*b*cid#" (s: from the "*" to the
// line's end, S3 excluded).
u8 atp4_7GPRSDialling(const u8* s, u16 n) {
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  while (n > 0 && IsSpace(s[n - 1])) --n;
  u16 v_Hash = n;
  for (u16 i = 0; i < n; ++i)
    if (s[i] == '#') {
      v_Hash = i;
      break;
    }
  // The "#" must be there and end the string.
  if (v_Hash == n || v_Hash + 1 != n || v_Hash < 3) {
    v_atp_AddInfo = 3;
    return ATP_ERROR;
  }
  const bool v_98 = s[2] == '8';
  std::strcpy(c.a_Command, v_98 ? "D*98" : "D*99");
  c.v_CurrentCommand = atp4_100FindCommand("D");
  c.v_ExtendedCmd = 0;
  c.v_CommandType = ATP_FORM_SET;
  if (c.v_CurrentCommand == ATP_NO_COMMAND) return Unknown();
  u16 i = 3;
  if (i == v_Hash) return ATP_OK;
  if (s[i] != '*') return ATP_ERROR;
  ++i;
  // The "*"-separated fields: one (the cid) for *98, up to three for *99.
  const u8* f[3];
  u16 fl[3];
  u8 nf = 0;
  u16 from = i;
  for (; i <= v_Hash; ++i) {
    if (i == v_Hash || s[i] == '*') {
      if (nf >= (v_98 ? 1 : 3)) return ATP_ERROR;
      f[nf] = s + from;
      fl[nf] = static_cast<u16>(i - from);
      ++nf;
      from = static_cast<u16>(i + 1);
    }
  }
  for (u16 j = 0; j < fl[nf - 1]; ++j)
    if (!IsDigit(f[nf - 1][j])) return ATP_ERROR;
  if (fl[nf - 1] == 0) return ATP_ERROR;
  for (u8 j = 0; j < nf; ++j)
    if (!AddParam(f[j], fl[j], ATP_PARAM_UNQUOTED)) return ATP_ERROR;
  return ATP_OK;
}

// atp4_6DirectDialling: D> "name" [index] | D> mem index | D> index (27.007 6.3: D>str,
// D>mem<n>, D><n>), then i/I, G, ";". The storage name (letters) and the index become the two
// parameters; a final ";" marks a voice call.
u8 atp4_6DirectDialling(t_atp_Cursor& k) {
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  std::strcpy(c.a_Command, "D>");
  c.v_CurrentCommand = atp4_100FindCommand("D>");
  c.v_ExtendedCmd = 0;
  c.v_CommandType = ATP_FORM_SET;
  v_atp_DirectVoice = false;
  if (c.v_CurrentCommand == ATP_NO_COMMAND) return Unknown();
  k.skip_spaces();
  if (k.at() == '"') {
    const u8* s = ++k.p;
    while (k.p < k.end && *k.p != '"') ++k.p;
    if (k.p >= k.end) return ATP_ERROR;
    if (!AddParam(s, static_cast<u16>(k.p - s), ATP_PARAM_QUOTED)) return ATP_ERROR;
    ++k.p;
  } else if (!k.done() && IsLetter(*k.p)) {
    // A storage's name (two letters, "SM", "ME", ...) before the index; the i/I and G modifiers
    // are letters too, so the name is taken only when digits follow it.
    const u8* s = k.p;
    while (!k.done() && IsLetter(*k.p)) ++k.p;
    const u16 v_Name = static_cast<u16>(k.p - s);
    k.skip_spaces();
    if (k.done() || !IsDigit(*k.p)) return ATP_ERROR;
    if (!AddParam(s, v_Name, ATP_PARAM_UNQUOTED)) return ATP_ERROR;
  }
  k.skip_spaces();
  const u8* s = k.p;
  while (!k.done() && IsDigit(*k.p)) ++k.p;
  if (k.p > s && !AddParam(s, static_cast<u16>(k.p - s), ATP_PARAM_UNQUOTED)) return ATP_ERROR;
  if (c.v_NumberOfParam == 0) return ATP_ERROR;
  while (!k.done()) {
    const u8 x = *k.p;
    if (x == ';') v_atp_DirectVoice = true;
    if (x == 'i' || x == 'I' || Upper(x) == 'G' || x == ';' || IsSpace(x)) {
      ++k.p;
      continue;
    }
    return ATP_ERROR;
  }
  return ATP_OK;
}

// atp2_4ParseDCmd: the dial command; the rest of the line is the dial string.
u8 atp2_4ParseDCmd(t_atp_Cursor& k) {
  ++k.p;  // "D"
  // Parentheses go.
  u8 t[ATP_LINE_MAX];
  u16 n = 0;
  for (const u8* q = k.p; q < k.end && *q != k.s3 && n < sizeof t; ++q)
    if (*q != '(' && *q != ')') t[n++] = *q;
  if (n > 0 && t[0] == '>') {
    k.p = std::find(k.p, k.end, static_cast<u8>('>')) + 1;
    return atp4_6DirectDialling(k);
  }
  const u16 v_Star = n > 0 && t[0] == '*' ? 0 : (n > 1 && t[1] == '*' ? 1 : 0xFFFF);
  if (v_Star != 0xFFFF && n > v_Star + 2 && t[v_Star + 1] == '9' && (t[v_Star + 2] == '8' || t[v_Star + 2] == '9')) {
    k.p = k.end;
    return atp4_7GPRSDialling(t + v_Star, static_cast<u16>(n - v_Star));
  }
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  std::strcpy(c.a_Command, "D");
  c.v_CurrentCommand = atp4_100FindCommand("D");
  c.v_ExtendedCmd = 0;
  c.v_CommandType = ATP_FORM_SET;
  if (c.v_CurrentCommand == ATP_NO_COMMAND) return Unknown();
  u8 d[ATP_LINE_MAX];
  u16 m = 0;
  u16 i = 0;
  for (; i < n; ++i) {
    const u8 x = t[i];
    if (IsSpace(x)) continue;
    if (x == ';') {
      d[m++] = ';';
      ++i;
      break;
    }
    if (x == 'i' || x == 'I') {
      d[m++] = x;
      continue;
    }
    if (Upper(x) == 'G') continue;
    if (!IsDialChar(x)) return ATP_ERROR;
    const u8 u = Upper(x);
    if (u == 'P' || u == 'W') {
      d[m++] = 'P';
    } else if (u != 'T' && u != 'D' && u != '@' && u != '!') {
      d[m++] = u;
    }
  }
  // Behind a ";" (a voice call) the rest of the line is not run; else the string ends the line.
  const bool v_Voice = m > 0 && d[m - 1] == ';';
  for (; i < n && !v_Voice; ++i)
    if (!IsSpace(t[i])) return ATP_ERROR;
  k.p = k.end;
  return AddParam(d, m, ATP_PARAM_UNQUOTED) ? ATP_OK : ATP_ERROR;
}

// atp2_2IsolateCommand.
u8 atp2_2IsolateCommand(t_atp_Cursor& k) {
  t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  c.a_Command[0] = 0;
  c.v_CurrentCommand = ATP_NO_COMMAND;
  const u8 x = Upper(k.at());
  if (x == '#' || x == '*' || x == '+' || x == 'S') return atp2_3ParseExtCmd(k);
  if (x == 'D') return atp2_4ParseDCmd(k);
  return atp2_5ParseBasicCmd(k);
}

bool NameIs(const char* pp_Name) { return !std::strcmp(s_atp_CurrentCommandInfo.a_Command, pp_Name); }

// atp2_12CheckCommandRestrictions: ERROR when the user interface inhibits the command's class.
u8 atp2_12CheckCommandRestrictions(u8 vp_Inhibit) {
  const u8 r = s_atp_CurrentCommandInfo.v_CurrentCommand;
  if (Active() == a_atp_Blocked) {
    if (NameIs("H") || NameIs("CHUP")) return ATP_OK;
    if (NameIs("CPROT")) return ATP_NO_CARRIER;
    return ATP_ERROR;
  }
  static const u8 v_GprsFirst = atp4_102RowOfName("CGQREQ"), v_GprsLast = atp4_102RowOfName("CGREG");
  u8 v_Class = ATP_INHIBIT_OTHER;
  if ((r >= v_GprsFirst && r <= v_GprsLast) || NameIs("O")) v_Class = ATP_INHIBIT_GPRS;
  if (NameIs("H")) v_Class = ATP_INHIBIT_OTHER;
  if (NameIs("D*98") || NameIs("D*99")) v_Class = ATP_INHIBIT_GPRS | ATP_INHIBIT_GPRS_DIAL;
  if (NameIs("D") || NameIs("D>")) v_Class = ATP_INHIBIT_OTHER;
  if (NameIs("CGACT") || NameIs("CGDATA")) v_Class = ATP_INHIBIT_GPRS | ATP_INHIBIT_OTHER;
  return (v_Class & vp_Inhibit) != 0 ? ATP_ERROR : ATP_OK;
}

// atp4_101VerifyParameter.
bool atp4_101VerifyParameter(const t_atp_CommandList& r) {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  if (NameIs("D*98") || NameIs("D*99")) return true;
  if (c.v_CommandType == ATP_FORM_TEST || c.v_CommandType == ATP_FORM_READ) return true;
  if (c.v_NumberOfParam > r.v_MaxParameters) return false;
  for (u8 i = 0; i < r.v_MaxParameters && i < ATP_MAX_PARAMS; ++i) {
    if (r.a_SupportedParam[i].v_SetOption != ATP_MANDATORY) continue;
    if (i >= c.v_NumberOfParam || c.a_ParamList[i].v_ParamLength == 0) return false;
  }
  return true;
}

// atp4_3TreatCommand.
u8 atp4_3TreatCommand() {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  const t_atp_CommandList& r = s_atp_CommandList[c.v_CurrentCommand];
  // An extended set form without parameters changes nothing, except where the command's
  // parameters have defaults that act (27.005 +CMGL lists the unread messages, 27.007
  // +CGPADDR the addresses of every defined context, +CGDATA enters data state on the
  // default context).
  if (c.v_ExtendedCmd == 1 && c.v_CommandType == ATP_FORM_SET && c.v_NumberOfParam == 0 && r.v_MaxParameters > 0 &&
      r.a_SupportedParam[0].v_SetOption != ATP_MANDATORY && !NameIs("CMGL") && !NameIs("CGPADDR") && !NameIs("CGDATA"))
    return ATP_OK;
  if ((r.v_SupportedTypes & c.v_CommandType) == 0) return ATP_ERROR;
  if (!atp4_101VerifyParameter(r)) return ATP_ERROR;
  const u8 v_Slot = c.v_CommandType == ATP_FORM_TEST ? 1 : (c.v_CommandType == ATP_FORM_READ ? 2 : 0);
  const t_atp_Handler h = as_atp_Function[r.v_FunctionIndex].ar_Function[v_Slot];
  return h != nullptr ? h() : atp5_99IgnoredCommand();
}

bool IsAT(const u8* p, const u8* end) { return end - p >= 2 && Upper(p[0]) == 'A' && Upper(p[1]) == 'T'; }
bool IsASlash(const u8* p, const u8* end) { return end - p >= 2 && Upper(p[0]) == 'A' && p[1] == '/'; }

// The commands of a line from the cursor on, one after the other, until one fails, waits
// or ends the line; returns the last result.
u8 RunCommands(t_atp_Cursor& k, u8 vp_Inhibit) {
  u8 v_Result = ATP_OK;
  for (;;) {
    ClearParams();
    v_atp_ErrorType = 0;
    v_atp_AddInfo = 0;
    k.skip_spaces();
    if (k.done()) break;
    v_Result = atp2_2IsolateCommand(k);
    if (v_Result != ATP_OK) break;
    const bool v_LastOfLine = NameIs("A") || NameIs("D") || NameIs("D>") || NameIs("D*98") || NameIs("D*99");
    k.skip_spaces();
    const u8 x = k.at();
    const bool v_Basic = s_atp_CurrentCommandInfo.v_ExtendedCmd == 0;
    bool v_Goes = k.done() || x == ';';
    if (v_Basic) v_Goes = k.done() || IsLetter(x) || x == '&' || x == '+' || x == ';';
    if (!v_LastOfLine && !v_Goes) {
      v_Result = ATP_ERROR;
      break;
    }
    if (x == ';' && !v_LastOfLine) ++k.p;
    v_Result = atp2_12CheckCommandRestrictions(vp_Inhibit);
    if (v_Result != ATP_OK) break;
    v_Result = atp4_3TreatCommand();
    if (v_LastOfLine) break;
    if ((v_Result != ATP_OK && v_Result != ATP_NOTHING_TO_PRINT) || v_atp_ReturnState == ATP_RETURN_STOP_LINE) break;
    if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT) {
      // The command waits for a supervisor's answer: the rest of the line runs after it.
      KeepRest(k);
      break;
    }
  }
  return v_Result;
}

// atp2_1ParseLine: the line in p_atp_ReceivedCommand; returns the line's result.
u8 atp2_1ParseLine(u8 vp_Inhibit) {
  const u8 s3 = atp_S3();
  v_atp_ReturnState = ATP_RETURN_STAY;
  v_atp_RestLength = 0;
  v_atp_ErrorType = 0;
  v_atp_AddInfo = 0;
  const u8* b = p_atp_ReceivedCommand;
  const u8* end = b + v_atp_LengthReceivedCommand;
  while (b < end && IsSpace(*b)) ++b;
  if (IsASlash(b, end)) {
    if (v_atp_CallOfPc || Active() == a_atp_SpvWait) return ATP_ERROR;
    if (v_atp_LastCmdLength == 0) return ATP_OK;
    if (v_atp_LastCmdLength == v_atp_LengthReceivedCommand &&
        !std::memcmp(p_LastCmd, p_atp_ReceivedCommand, v_atp_LastCmdLength))
      return ATP_OK;
    std::memcpy(p_atp_ReceivedCommand, p_LastCmd, v_atp_LastCmdLength);
    v_atp_LengthReceivedCommand = v_atp_LastCmdLength;
    b = p_atp_ReceivedCommand;
    end = b + v_atp_LengthReceivedCommand;
    while (b < end && IsSpace(*b)) ++b;
  }
  if (!IsAT(b, end)) return ATP_ERROR;
  const u8* e = b;
  while (e < end && *e != s3) ++e;
  t_atp_Cursor k{b + 2, e, s3};
  return RunCommands(k, vp_Inhibit);
}

void AskPermission() { atp2_AskPermission(ATP_PERMISSION_COMMAND_LINE); }

void SaveLastLine() {
  if (v_atp_LengthReceivedCommand > sizeof p_LastCmd) return;
  const u8* b = p_atp_ReceivedCommand;
  if (IsASlash(b, b + v_atp_LengthReceivedCommand)) return;  // "A/" repeats the line before it
  std::memcpy(p_LastCmd, b, v_atp_LengthReceivedCommand);
  v_atp_LastCmdLength = v_atp_LengthReceivedCommand;
}

// atp1_59ReceiveCmdLine: a chunk of a command line.
t_RtkState atp1_59ReceiveCmdLine(const u8* pp_Data, u16 vp_Len) {
  const u8 s3 = atp_S3(), s5 = atp_S5();
  u16 i = 0;
  bool v_Complete = false;
  for (u16 j = 0; j < vp_Len; ++j)
    if (pp_Data[j] == s3) v_Complete = true;
  u16& n = v_atp_LengthReceivedCommand;
  if (n == 0) {
    // A line starts with "AT" or "A/": what comes before is skipped.
    if (v_atp_CarryA && vp_Len > 0 && (Upper(pp_Data[0]) == 'T' || pp_Data[0] == '/')) {
      p_atp_ReceivedCommand[n++] = 'A';
    } else {
      for (; i < vp_Len; ++i) {
        if (Upper(pp_Data[i]) == 'A' && i + 1 < vp_Len && (Upper(pp_Data[i + 1]) == 'T' || pp_Data[i + 1] == '/'))
          break;
      }
      if (i == vp_Len) {
        v_atp_CarryA = vp_Len > 0 && Upper(pp_Data[vp_Len - 1]) == 'A';
        return nullptr;
      }
    }
    v_atp_CarryA = false;
  }
  bool v_TooLong = false;
  for (; i < vp_Len; ++i) {
    const u8 c = pp_Data[i];
    if (c == s5 && c != s3) {
      if (n > 0) --n;
      continue;
    }
    if (n >= ATP_LINE_REFUSED) {
      v_TooLong = true;
      continue;
    }
    p_atp_ReceivedCommand[n++] = c;
    if (c == s3) break;
  }
  const u8* b = p_atp_ReceivedCommand;
  const bool v_Slash = IsASlash(b, b + n);
  if (n < 2) {
    v_atp_CarryA = n == 1;
    n = 0;
    return nullptr;
  }
  if (v_TooLong || (n >= ATP_LINE_REFUSED && v_Complete)) {
    n = 0;
    atp1_102SendResult(ATP_ERROR, ATP_RSP_PLAIN);
    return nullptr;
  }
  if (!v_Complete && !v_Slash) return nullptr;
  if (v_atp_PermissionPending) {
    SaveLastLine();
    n = 0;
    atp1_102SendResult(ATP_ERROR, ATP_RSP_PLAIN);
    return nullptr;
  }
  AskPermission();
  return nullptr;
}

// atp1_53ReceiveSmsMsg: the text of AT+CMGS / AT+CMGW.
t_RtkState atp1_53ReceiveSmsMsg(const u8* pp_Data, u16 vp_Len) {
  const u8 s3 = atp_S3(), s4 = atp_S4(), s5 = atp_S5();
  u16& n = v_atp_LengthReceivedCommand;
  for (u16 i = 0; i < vp_Len; ++i) {
    const u8 c = pp_Data[i];
    if (c == ATP_ESC) {
      v_atp_GetSMSMsg = 0;
      n = 0;
      atp5_350SendMapiAtpctmConfigAtpInd();
      atp1_102SendResult(v_atp_SmsTooLong ? ATP_ERROR : ATP_OK, ATP_RSP_PLAIN);
      v_atp_SmsTooLong = false;
      return a_atp_Idle;
    }
    if (c == ATP_CTRL_Z) {
      v_atp_GetSMSMsg = 0;
      atp5_350SendMapiAtpctmConfigAtpInd();
      const u16 v_Limit = v_atp_SmsPduMode ? k_SmsPduLimit : k_SmsTextLimit;
      const bool v_Bad = v_atp_SmsTooLong || n >= v_Limit || p_atp_SmsDone == nullptr;
      const u16 v_Len = n;
      n = 0;
      v_atp_SmsTooLong = false;
      if (v_Bad) {
        atp1_102SendResult(ATP_ERROR, ATP_RSP_PLAIN);
        return a_atp_Idle;
      }
      v_atp_ReturnState = ATP_RETURN_STAY;
      const u8 r = p_atp_SmsDone(p_atp_ReceivedCommand, v_Len);
      if (r == ATP_OK && v_atp_ReturnState == ATP_RETURN_SPV_WAIT) return a_atp_SpvWait;
      if (r != ATP_NOTHING_TO_PRINT) atp1_102SendResult(r, v_atp_ErrorType);
      return a_atp_Idle;
    }
    if (c == s5 && !v_atp_SmsPduMode) {
      if (n > 0) --n;
      continue;
    }
    if (c == s3) {
      // A line end inside the text: stored as S4 and the prompt again.
      if (n < k_SmsMax - 1)
        p_atp_ReceivedCommand[n++] = s4;
      else
        v_atp_SmsTooLong = true;
      char* w = a_atp_Result;
      *w++ = static_cast<char>(s3);
      *w++ = static_cast<char>(s4);
      *w++ = '>';
      *w++ = ' ';
      atp_SendUpTo(w);
      continue;
    }
    if (n < k_SmsMax - 1)
      p_atp_ReceivedCommand[n++] = c;
    else
      v_atp_SmsTooLong = true;
  }
  return nullptr;
}

}  // namespace

bool atp_PermissionPending() { return v_atp_PermissionPending; }

// atp1_168SendMapiAtpGetPermissionInd: one request at a time, for a line (event 0) or for a
// call offered to the PC (event 1).
void atp2_AskPermission(u8 vp_Event) {
  v_atp_PermissionPending = true;
  v_atp_PermissionEvent = vp_Event;
  atp1_168SendMapiAtpGetPermissionInd(vp_Event);
}

void atp1_103ResetLine() {
  v_atp_LengthReceivedCommand = 0;
  v_atp_RestLength = 0;
  v_atp_CarryA = false;
  v_atp_PermissionPending = false;
  v_atp_PermissionEvent = ATP_PERMISSION_COMMAND_LINE;
  v_atp_ReturnState = ATP_RETURN_STAY;
  v_atp_Result = ATP_OK;
  v_atp_ErrorType = 0;
  v_atp_AddInfo = 0;
  v_atp_GetSMSMsg = 0;
  v_atp_SmsTooLong = false;
  p_atp_SmsDone = nullptr;
  s_atp_CurrentCommandInfo.v_CurrentCommand = ATP_NO_COMMAND;
  ClearParams();
  p_atp_StateAfterOverflow = nullptr;
  atp_TxBufferReset();
}

u8 atp2_ContinueLine() {
  v_atp_ReturnState = ATP_RETURN_STAY;
  if (v_atp_RestLength == 0) return ATP_OK;
  // The rest runs from a copy: a command of it may keep a new rest.
  u8 a_Line[ATP_LINE_MAX];
  const u16 n = v_atp_RestLength;
  std::memcpy(a_Line, a_atp_RestLine, n);
  v_atp_RestLength = 0;
  t_atp_Cursor k{a_Line, a_Line + n, atp_S3()};
  return RunCommands(k, v_atp_InhibitActions);
}

void atp1_54StartSmsEntry(u8 vp_PduMode, t_atp_SmsTextDone vp_Done) {
  v_atp_GetSMSMsg = 1;
  v_atp_SmsPduMode = vp_PduMode;
  v_atp_SmsTooLong = false;
  p_atp_SmsDone = vp_Done;
  v_atp_ReturnState = ATP_RETURN_STOP_LINE;
  atp5_350SendMapiAtpctmConfigAtpInd();
  char* w = a_atp_Result;
  *w++ = static_cast<char>(atp_S3());
  *w++ = static_cast<char>(atp_S4());
  *w++ = '>';
  *w++ = ' ';
  atp_SendUpTo(w);
}

t_RtkState atp1_1ReceivedData(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u8* b = upv_Body(m);
  const u16 v_Avail = upv_BodyLen(m);
  if (v_Avail < 4) return nullptr;
  u16 n;
  std::memcpy(&n, b + 2, 2);
  if (n > v_Avail - 4) n = static_cast<u16>(v_Avail - 4);  // never beyond the message
  if (n > k_SmsMax - 1) n = k_SmsMax - 1;
  v_atp_ManTransactionId = b[0];
  const u8* d = b + 4;
  if (m->v_OperationType == MOBI_MIS_DATA_IND) {
    if (atp14_Transferring()) return atp14_ReceivedData(d, n);  // file data or control words: no echo
    if (atp_Echo()) atp3_199SendRaw(d, n);
    if (v_atp_GetSMSMsg) return atp1_53ReceiveSmsMsg(d, n);
    return nullptr;
  }
  if (v_atp_GetSMSMsg || atp14_Transferring()) return nullptr;
  return atp1_59ReceiveCmdLine(d, n);
}

t_RtkState atp_StateAfterLine(u8 vp_Result) {
  t_RtkState s = Active();
  if (vp_Result == ATP_CONNECT || vp_Result == ATP_CONNECTED) {
    s = a_atp_Data;
  } else if (v_atp_ReturnState == ATP_RETURN_BLOCKED) {
    s = a_atp_Blocked;
  } else if (v_atp_ReturnState == ATP_RETURN_SPV_WAIT || v_atp_ReturnState == ATP_RETURN_STOP_LINE) {
    s = a_atp_SpvWait;
  } else if (s == a_atp_SpvWait || s == a_atp_Overflow) {
    s = a_atp_Idle;
  }
  if (atp_TxBufferInUse()) {
    if (p_atp_StateAfterOverflow == nullptr) p_atp_StateAfterOverflow = s;
    return a_atp_Overflow;
  }
  return s;
}

t_RtkState atp1_97MapiAtpGetPermissionRsp(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (!v_atp_PermissionPending) return nullptr;  // an answer nobody waits for
  v_atp_PermissionPending = false;
  const u8 v_Inhibit = upv_BodyLen(m) > 0 ? upv_Body(m)[0] : 0;
  if (v_atp_PermissionEvent == ATP_PERMISSION_INCOMING_CALL) {
    v_atp_PermissionEvent = ATP_PERMISSION_COMMAND_LINE;
    return atp12_OfferAnswered(v_Inhibit != 1);
  }
  v_atp_InhibitActions = v_Inhibit;
  const u8 v_SmsBefore = v_atp_GetSMSMsg;
  const u8 r = atp2_1ParseLine(v_atp_InhibitActions);
  v_atp_Result = r;
  if (v_atp_GetSMSMsg != v_SmsBefore && v_atp_ReturnState != ATP_RETURN_STOP_LINE) atp5_350SendMapiAtpctmConfigAtpInd();
  SaveLastLine();
  v_atp_LengthReceivedCommand = 0;
  const bool v_Held = v_atp_ReturnState != ATP_RETURN_STAY || r == ATP_NOTHING_TO_PRINT;
  if (!v_Held) atp1_102SendResult(r, v_atp_ErrorType);
  return atp_StateAfterLine(r);
}
