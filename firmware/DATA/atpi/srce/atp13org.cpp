// AT parser: the PC tool's organiser and call-log commands. Each forwards its request to the
// organiser or call-log module of the user interface (process 51) and prints the answer: a
// status of 600 is success (then OK), any other is the +CME ERROR number.
//
// Records travel as the fields in order without gaps: numbers of one octet (years of two, host
// order), then the texts in fixed fields ended by a zero (layouts in atpi.h). Texts from the PC
// are measured against their field before any copy: one that does not fit answers
// +CME ERROR: 24 and nothing is sent. Changes of stored data first send the synchronisation
// indications so that the handset's applications refresh.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "atppriv.h"
#include "rtkconf.h"

namespace {

// One family of organiser records: its requests, its numeric fields (octets of each) and texts.
struct t_atp_OrgFamily {
  const char* p_Name;  // "SCX" ...
  u16 v_StatusOp, v_ReadOp, v_WriteOp, v_DeleteOp;
  const u8* p_Widths;
  u8 v_Numbers;
  const u16* p_Texts;  // field sizes, terminator included
  u8 v_NbTexts;
  u8 v_FirstQuoted;  // texts from this one on are printed in double quotes
  u8 v_StatusFields;
};

constexpr u8 k_ScxWidths[] = {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1};
constexpr u8 k_ToxWidths[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1};
constexpr u8 k_AnxWidths[] = {1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1};
constexpr u16 k_MemoOnly[] = {ATP_ORG_MEMO_SIZE};
constexpr u16 k_RcxTexts[] = {ATP_ORG_NUMBER_SIZE, ATP_ORG_NAME_SIZE, ATP_ORG_MEMO_SIZE};

constexpr t_atp_OrgFamily k_Families[] = {
    {"SCX", APPI_SCH_READ_SCXR_REQ, APPI_SCH_EXEC_SCXR_REQ, APPI_SCH_EXEC_SCXW_REQ, APPI_SCH_EXEC_SCXD_REQ, k_ScxWidths,
     sizeof k_ScxWidths, k_MemoOnly, 1, 0, 3},
    {"TOX", APPI_SCH_READ_TOXR_REQ, APPI_SCH_EXEC_TOXR_REQ, APPI_SCH_EXEC_TOXW_REQ, APPI_SCH_EXEC_TOXD_REQ, k_ToxWidths,
     sizeof k_ToxWidths, k_MemoOnly, 1, 0, 3},
    {"ANX", APPI_SCH_READ_ANXR_REQ, APPI_SCH_EXEC_ANXR_REQ, APPI_SCH_EXEC_ANXW_REQ, APPI_SCH_EXEC_ANXD_REQ, k_AnxWidths,
     sizeof k_AnxWidths, k_MemoOnly, 1, 0, 3},
    {"RCX", APPI_SCH_READ_RCXR_REQ, APPI_SCH_EXEC_RCXR_REQ, APPI_SCH_EXEC_RCXW_REQ, APPI_SCH_EXEC_RCXD_REQ, k_ScxWidths,
     sizeof k_ScxWidths, k_RcxTexts, 3, 1, 5},
};

// The family of the current command ("SCXR" -> SCX).
const t_atp_OrgFamily* Family() {
  for (const t_atp_OrgFamily& f : k_Families)
    if (std::strncmp(s_atp_CurrentCommandInfo.a_Command, f.p_Name, 3) == 0) return &f;
  return nullptr;
}
const t_atp_OrgFamily* FamilyOfAnswer(u16 vp_Op) {
  const u16 v_Req = static_cast<u16>(vp_Op & ~7u);
  for (const t_atp_OrgFamily& f : k_Families)
    if (v_Req == f.v_StatusOp || v_Req == f.v_ReadOp || v_Req == f.v_WriteOp || v_Req == f.v_DeleteOp) return &f;
  return nullptr;
}

// An unsigned decimal parameter as atoi reads it, cut to the field's width.
u16 Number(u8 vp_Index, u8 vp_Width) {
  const unsigned long v = std::strtoul(atp_Param(vp_Index), nullptr, 10);
  return static_cast<u16>(vp_Width == 1 ? (v & 0xFF) : (v & 0xFFFF));
}

char* Comma(char* w) {
  *w++ = ',';
  return w;
}

// The answer's line, then OK for status 600 (or a status answer), else +CME ERROR: <status>.
t_RtkState Finish(char* w, bool vp_Short, u16 vp_Err, bool vp_Print) {
  if (vp_Short) return atp6_EndSpvCommand(atp5_117ReturnCMEError(100));
  if (vp_Err != ATP_ORG_OK) return atp6_EndSpvCommand(atp5_117ReturnCMEError(vp_Err));
  if (vp_Print) atp_SendUpTo(atp3_215AddCRLF(w));
  return atp6_EndSpvCommand(ATP_OK);
}

}  // namespace

// ---- Organiser records ------------------------------------------------------------------------
u8 atp13_OrgStatus() {
  const t_atp_OrgFamily* f = Family();
  if (f == nullptr) return ATP_ERROR;
  return atp6_AskSpv(PROCESS_MMI, f->v_StatusOp, nullptr, 0);
}

u8 atp13_OrgRead() {
  const t_atp_OrgFamily* f = Family();
  if (f == nullptr || s_atp_CurrentCommandInfo.v_NumberOfParam != 1) return ATP_ERROR;
  const u8 v_Index = static_cast<u8>(Number(0, 1));
  return atp6_AskSpv(PROCESS_MMI, f->v_ReadOp, &v_Index, 1);
}

u8 atp13_OrgWrite() {
  const t_atp_OrgFamily* f = Family();
  if (f == nullptr) return ATP_ERROR;
  const u8 v_Fields = static_cast<u8>(f->v_Numbers + f->v_NbTexts);
  if (s_atp_CurrentCommandInfo.v_NumberOfParam > v_Fields) return ATP_ERROR;
  // Every text measured before anything is copied.
  for (u8 t = 0; t < f->v_NbTexts; ++t)
    if (std::strlen(atp_Param(static_cast<u8>(f->v_Numbers + t))) >= f->p_Texts[t]) return atp5_117ReturnCMEError(24);
  u8 b[ATP_ORG_RECORD_MAX];
  std::memset(b, 0, sizeof b);
  u16 at = 0;
  for (u8 i = 0; i < f->v_Numbers; ++i) {
    const u16 v = Number(i, f->p_Widths[i]);
    if (f->p_Widths[i] == 1)
      b[at] = static_cast<u8>(v);
    else
      std::memcpy(&b[at], &v, 2);
    at = static_cast<u16>(at + f->p_Widths[i]);
  }
  for (u8 t = 0; t < f->v_NbTexts; ++t) {
    const char* s = atp_Param(static_cast<u8>(f->v_Numbers + t));
    std::memcpy(&b[at], s, std::strlen(s));  // measured above: the zero stays
    at = static_cast<u16>(at + f->p_Texts[t]);
  }
  atp6_SyncIndications();
  return atp6_AskSpv(PROCESS_MMI, f->v_WriteOp, b, at);
}

u8 atp13_OrgDelete() {
  const t_atp_OrgFamily* f = Family();
  if (f == nullptr || s_atp_CurrentCommandInfo.v_NumberOfParam != 1) return ATP_ERROR;
  const u8 v_Index = static_cast<u8>(Number(0, 1));
  atp6_SyncIndications();
  return atp6_AskSpv(PROCESS_MMI, f->v_DeleteOp, &v_Index, 1);
}

// ---- Call logs ----------------------------------------------------------------------------------
u8 atp13_LogStatus() { return atp6_AskSpv(PROCESS_MMI, APPI_PB_READ_LOXR_REQ, nullptr, 0); }
u8 atp13_LogRead() {
  if (s_atp_CurrentCommandInfo.v_NumberOfParam != 2) return ATP_ERROR;
  const u8 b[2] = {static_cast<u8>(Number(0, 1)), static_cast<u8>(Number(1, 1))};
  return atp6_AskSpv(PROCESS_MMI, APPI_PB_EXEC_LOXR_REQ, b, sizeof b);
}
u8 atp13_LogDelete() {
  if (s_atp_CurrentCommandInfo.v_NumberOfParam != 2) return ATP_ERROR;
  const u8 b[2] = {static_cast<u8>(Number(0, 1)), static_cast<u8>(Number(1, 1))};
  atp6_SyncIndications();
  return atp6_AskSpv(PROCESS_MMI, APPI_PB_EXEC_LOXD_REQ, b, sizeof b);
}
u8 atp13_LogErase() {
  if (s_atp_CurrentCommandInfo.v_NumberOfParam != 1) return ATP_ERROR;
  const u8 v_Type = static_cast<u8>(Number(0, 1));
  atp6_SyncIndications();
  return atp6_AskSpv(PROCESS_MMI, APPI_PB_EXEC_LOXE_REQ, &v_Type, 1);
}
u8 atp13_LogTimes() { return atp6_AskSpv(PROCESS_MMI, APPI_PB_EXEC_LOXT_REQ, nullptr, 0); }
u8 atp13_LogCosts() { return atp6_AskSpv(PROCESS_MMI, APPI_PB_EXEC_LOXC_REQ, nullptr, 0); }

// ---- The answers --------------------------------------------------------------------------------
bool atp13_IsOrgAnswer(u16 vp_Op) {
  if (FamilyOfAnswer(vp_Op) != nullptr) return true;
  const u16 r = static_cast<u16>(vp_Op & ~7u);
  return r == APPI_PB_READ_LOXR_REQ || r == APPI_PB_EXEC_LOXR_REQ || r == APPI_PB_EXEC_LOXD_REQ ||
         r == APPI_PB_EXEC_LOXE_REQ || r == APPI_PB_EXEC_LOXT_REQ || r == APPI_PB_EXEC_LOXC_REQ;
}

t_RtkState atp13_OrgAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len) {
  t_atp_Reader r{pp_Body, vp_Len};
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  const char* e = a_atp_Result + ATP_RESULT_SIZE - 4;
  const u16 v_Req = static_cast<u16>(vp_Op & ~7u);
  if (const t_atp_OrgFamily* f = FamilyOfAnswer(vp_Op)) {
    if (v_Req == f->v_StatusOp) {  // counts and sizes, then the status
      for (u8 i = 0; i < f->v_StatusFields; ++i) {
        if (i > 0) w = Comma(w);
        w = atp3_201IntegerToAscii(r.Take(2), w);
      }
      const u16 v_Err = r.Take(2);
      return Finish(w, r.v_Short, v_Err, true);
    }
    if (v_Req == f->v_ReadOp) {  // the index, the numbers, the texts, the status
      w = atp3_201IntegerToAscii(r.Take(1), w);
      for (u8 i = 0; i < f->v_Numbers; ++i) w = atp3_201IntegerToAscii(r.Take(f->p_Widths[i]), Comma(w));
      for (u8 t = 0; t < f->v_NbTexts; ++t) w = r.Text(f->p_Texts[t], Comma(w), e, t >= f->v_FirstQuoted);
      const u16 v_Err = r.Take(2);
      return Finish(w, r.v_Short, v_Err, true);
    }
    if (v_Req == f->v_WriteOp) {  // {index, status}
      w = atp3_201IntegerToAscii(r.Take(1), w);
      const u16 v_Err = r.Take(2);
      return Finish(w, r.v_Short, v_Err, true);
    }
    const u16 v_Err = r.Take(2);  // a deletion: {status}
    return Finish(w, r.v_Short, v_Err, false);
  }
  switch (v_Req) {
    case APPI_PB_READ_LOXR_REQ:  // missed, received, dialled: each used and maximum
      for (u8 i = 0; i < 6; ++i) w = atp3_201IntegerToAscii(r.Take(1), i > 0 ? Comma(w) : w);
      return Finish(w, r.v_Short, ATP_ORG_OK, true);
    case APPI_PB_EXEC_LOXR_REQ: {
      w = atp3_201IntegerToAscii(r.Take(1), w);  // type
      constexpr u8 k_Date[] = {1, 1, 2, 1, 1, 1};
      for (u8 v : k_Date) w = atp3_201IntegerToAscii(r.Take(v), Comma(w));
      w = r.Text(ATP_LOG_NUMBER_SIZE, Comma(w), e, true);
      for (u8 i = 0; i < 3; ++i) w = atp3_201IntegerToAscii(r.Take(1), Comma(w));
      w = atp3_201IntegerToAscii(r.Take(2), Comma(w));  // cost
      const u16 v_Err = r.Take(2);
      w = atp3_201IntegerToAscii(v_Err, Comma(w));
      return Finish(w, r.v_Short, v_Err, true);
    }
    case APPI_PB_EXEC_LOXD_REQ:
    case APPI_PB_EXEC_LOXE_REQ: {
      const u16 v_Err = r.Take(2);
      return Finish(w, r.v_Short, v_Err, true);
    }
    case APPI_PB_EXEC_LOXT_REQ: {
      for (u8 i = 0; i < 4; ++i) w = atp3_201IntegerToAscii(r.Take32(), i > 0 ? Comma(w) : w);
      const u16 v_Err = r.Take(2);
      return Finish(w, r.v_Short, v_Err, true);
    }
    case APPI_PB_EXEC_LOXC_REQ: {
      for (u8 i = 0; i < 3; ++i) w = atp3_201IntegerToAscii(r.Take32(), i > 0 ? Comma(w) : w);
      w = r.Text(ATP_LOG_UNIT_PRICE_SIZE, Comma(w), e, true);
      w = r.Text(ATP_LOG_CURRENCY_SIZE, Comma(w), e, true);
      const u16 v_Err = r.Take(2);
      return Finish(w, r.v_Short, v_Err, true);
    }
    default:
      return atp6_EndSpvCommand(atp5_117ReturnCMEError(100));
  }
}
