// AT customisation process: splits a command line into its commands and
// rebuilds one command as a line of its own.
//
// The split follows the V.250 command line: extended commands ("+", "*" or "#"
// and a name) end with ";" or the line's end, basic commands are a letter (or
// "&" and a letter) with digits, S registers "S" with digits, and "D" takes the
// rest of the line. Spaces and tabs are skipped outside double quotes; inside
// them they belong to the parameter, and so does a ";".
#include "atpctmpriv.h"

#include <cstring>

namespace {

struct t_Split {
  const u8* p;
  u16 end;  // offset of the line's S3
  u16 i;
};

bool IsBlank(u8 c) { return c == ' ' || c == '\t'; }
bool IsDigit(u8 c) { return c >= '0' && c <= '9'; }
bool IsLetter(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
u8 Upper(u8 c) { return (c >= 'a' && c <= 'z') ? static_cast<u8>(c - 'a' + 'A') : c; }
bool IsNameChar(u8 c) {
  return IsLetter(c) || IsDigit(c) || c == '!' || c == '%' || c == '-' || c == '.' || c == '/' || c == ':' || c == '_';
}

void SkipBlanks(t_Split& s) {
  while (s.i < s.end && IsBlank(s.p[s.i])) ++s.i;
}

// The parameters of an extended command: up to the next ";" outside quotes or the line's
// end; false for a quote left open.
bool Params(t_Split& s, t_atpctm_ATCmd& c) {
  c.v_ParamStart = s.i;
  bool v_Quoted = false;
  while (s.i < s.end && (v_Quoted || s.p[s.i] != ';')) {
    if (s.p[s.i] == '"') v_Quoted = !v_Quoted;
    ++s.i;
  }
  c.v_ParamsLength = static_cast<u16>(s.i - c.v_ParamStart);
  return !v_Quoted;
}

// Digits (blanks between them skipped) as the parameters of a basic command or S register.
void Digits(t_Split& s, t_atpctm_ATCmd& c) {
  SkipBlanks(s);
  c.v_ParamStart = s.i;
  while (s.i < s.end && (IsDigit(s.p[s.i]) || IsBlank(s.p[s.i]))) ++s.i;
  c.v_ParamsLength = static_cast<u16>(s.i - c.v_ParamStart);
}

// Behind a read or test form only the line's end or a ";" may follow.
bool EndOfCommand(t_Split& s) {
  SkipBlanks(s);
  if (s.i == s.end) return true;
  if (s.p[s.i] != ';') return false;
  ++s.i;
  return true;
}

// An extended command from its prefix; false on a syntax error.
bool Extended(t_Split& s, t_atpctm_ATCmd& c) {
  c.v_CmdType = ATPCTM_TYPE_EXTENDED;
  c.v_NameStart = s.i++;
  while (s.i < s.end && (IsNameChar(s.p[s.i]) || IsBlank(s.p[s.i]))) ++s.i;
  u16 v_NameEnd = s.i;
  while (v_NameEnd > c.v_NameStart && IsBlank(s.p[v_NameEnd - 1])) --v_NameEnd;
  c.v_NameLength = static_cast<u16>(v_NameEnd - c.v_NameStart);
  c.v_ParamStart = s.i;
  c.v_ParamsLength = 0;
  if (s.i == s.end) {
    c.v_ActionType = ATPCTM_ACTION_ACTION;
    return true;
  }
  const u8 v = s.p[s.i];
  if (v == ';') {
    c.v_ActionType = ATPCTM_ACTION_ACTION;
    ++s.i;
    return true;
  }
  if (v == '?') {
    c.v_ActionType = ATPCTM_ACTION_READ;
    ++s.i;
    return EndOfCommand(s);
  }
  if (v != '=') return false;
  ++s.i;
  SkipBlanks(s);
  if (s.i < s.end && s.p[s.i] == '?') {
    c.v_ActionType = ATPCTM_ACTION_TEST;
    ++s.i;
    return EndOfCommand(s);
  }
  c.v_ActionType = ATPCTM_ACTION_SET;
  if (!Params(s, c)) return false;
  if (s.i < s.end) ++s.i;  // the ";"
  return true;
}

bool SameName(const u8* pp_Line, const t_atpctm_ATCmd& c, const char* pp_Name) {
  u16 k = 0;
  for (u16 j = 0; j < c.v_NameLength; ++j) {
    const u8 v = pp_Line[c.v_NameStart + j];
    if (IsBlank(v)) continue;
    if (pp_Name[k] == '\0' || Upper(v) != static_cast<u8>(pp_Name[k])) return false;
    ++k;
  }
  return pp_Name[k] == '\0';
}

// CustomCmd: the names of the custom commands by their index.
constexpr const char* k_CustomCmd[ATPCTM_CMD_MAX_CUSTOM_CMD] = {"NO_INTERCEPTION", "*PROPRIETARYX", "*PROPRIETARYZ",
                                                                "*CHECKSTATE", "*CALLATP"};

u16 CustomNumber(const u8* pp_Line, const t_atpctm_ATCmd& c) {
  if (c.v_CmdType != ATPCTM_TYPE_EXTENDED) return ATPCTM_CMD_NO_INTERCEPTION;
  for (u16 n = ATPCTM_CMD_NO_INTERCEPTION + 1; n < ATPCTM_CMD_MAX_CUSTOM_CMD; ++n)
    if (SameName(pp_Line, c, k_CustomCmd[n])) return n;
  return ATPCTM_CMD_NO_INTERCEPTION;
}

}  // namespace

u8 atpctm1_104IsolateCommands(const u8* pp_Line, u16 vp_Length, u8 vp_CR, t_atpctm_CmdSeq* pp_Seq) {
  pp_Seq->v_Count = 0;
  if (vp_Length < 3) return ATPCTM_ISOLATE_SHORTER_3;
  if (vp_Length < 4) return ATPCTM_ISOLATE_SHORTER_4;
  if (pp_Line[vp_Length - 1] != vp_CR) return ATPCTM_ISOLATE_ERROR;
  t_Split s{pp_Line, static_cast<u16>(vp_Length - 1), 2};
  u16 n = 0;
  for (;;) {
    SkipBlanks(s);
    if (s.i == s.end) break;
    if (n == ATPCTM_MAX_COMMANDS) return ATPCTM_ISOLATE_ERROR;
    t_atpctm_ATCmd c{};
    const u8 v = s.p[s.i];
    if (v == '+' || v == '*' || v == '#') {
      if (!Extended(s, c)) return ATPCTM_ISOLATE_ERROR;
    } else if (Upper(v) == 'D') {
      c.v_CmdType = ATPCTM_TYPE_BASIC;
      c.v_ActionType = ATPCTM_ACTION_ACTION;
      c.v_NameStart = s.i++;
      c.v_NameLength = 1;
      c.v_ParamStart = s.i;
      c.v_ParamsLength = static_cast<u16>(s.end - s.i);
      s.i = s.end;
    } else if (Upper(v) == 'S') {
      c.v_CmdType = ATPCTM_TYPE_S_REGISTER;
      c.v_NameStart = s.i++;
      while (s.i < s.end && IsDigit(s.p[s.i])) ++s.i;
      c.v_NameLength = static_cast<u16>(s.i - c.v_NameStart);
      SkipBlanks(s);
      c.v_ActionType = ATPCTM_ACTION_ACTION;
      c.v_ParamStart = s.i;
      if (s.i < s.end && s.p[s.i] == '=') {
        ++s.i;
        c.v_ActionType = ATPCTM_ACTION_SET;
        Digits(s, c);
      } else if (s.i < s.end && s.p[s.i] == '?') {
        ++s.i;
        c.v_ActionType = ATPCTM_ACTION_READ;
      }
    } else if (v == '&' || IsLetter(v)) {
      c.v_CmdType = ATPCTM_TYPE_BASIC;
      c.v_ActionType = ATPCTM_ACTION_ACTION;
      c.v_NameStart = s.i++;
      if (v == '&') {
        SkipBlanks(s);
        if (s.i == s.end || !IsLetter(s.p[s.i])) return ATPCTM_ISOLATE_ERROR;
        ++s.i;
      }
      c.v_NameLength = static_cast<u16>(s.i - c.v_NameStart);
      Digits(s, c);
    } else {
      return ATPCTM_ISOLATE_ERROR;
    }
    c.v_CmdNumber = CustomNumber(pp_Line, c);
    pp_Seq->a_Cmd[n++] = c;
  }
  pp_Seq->v_Count = n;
  return ATPCTM_ISOLATE_OK;
}

u16 atpctm1_105RebuildCommand(const u8* pp_Line, const t_atpctm_ATCmd* pp_Cmd, u8 vp_CR, u8* pp_Out, u16 vp_Room) {
  u16 n = 0;
  bool v_Fits = true;
  auto put = [&](u8 v) {
    if (n < vp_Room)
      pp_Out[n++] = v;
    else
      v_Fits = false;
  };
  put('A');
  put('T');
  for (u16 j = 0; j < pp_Cmd->v_NameLength; ++j) {
    const u8 v = pp_Line[pp_Cmd->v_NameStart + j];
    if (!IsBlank(v)) put(Upper(v));
  }
  switch (pp_Cmd->v_ActionType) {
    case ATPCTM_ACTION_SET:
      put('=');
      break;
    case ATPCTM_ACTION_READ:
      put('?');
      break;
    case ATPCTM_ACTION_TEST:
      put('=');
      put('?');
      break;
    default:
      break;
  }
  bool v_Quoted = false;
  for (u16 j = 0; j < pp_Cmd->v_ParamsLength; ++j) {
    const u8 v = pp_Line[pp_Cmd->v_ParamStart + j];
    if (v == '"') v_Quoted = !v_Quoted;
    // A dial string keeps its characters as typed: the parser reads it.
    if (!v_Quoted && IsBlank(v) && Upper(pp_Line[pp_Cmd->v_NameStart]) != 'D') continue;
    put(v);
  }
  put(vp_CR);
  return v_Fits ? n : 0;
}
