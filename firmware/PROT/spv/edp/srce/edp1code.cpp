// Codes recognised in dialling editors after every change of the text: the
// PIN change and PUK unblock strings (GSM 02.30 "**04*", "**042*", "**05*",
// "**052*"), the phonebook shortcut ("3#": record 3), the handset's identifier
// codes ("*#06#": the IMEI) and the manual test tool's test codes.
//
// The codes of a password string are secrets: they go only into the request to
// the security supervisor and are wiped here; traces name the procedure only.
#include <cstring>

#include "accessi.h"
#include "edp.h"
#include "edp_priv.h"
#include "rtkconf.h"
#include "spvdiri.h"
#include "upv2tra.h"
#include "upvsap.h"

// No command until the manual test tool writes its table: the first row ends it.
t_MAT_ManFunc a_MAT_ManFunc[MAT_MAN_FUNC_ROWS] = {};

namespace {

struct t_edp_GSMIdentifier {
  char a_Str[16];
  u8 v_ActionType;
};
// In search order; the empty row ends the table.
const t_edp_GSMIdentifier s_edp_GSMStrDef[] = {
    {"*#06#", EDP_DISPLAY_IMEI},
    {"*#5050#", EDP_DISPLAY_SW},
    {"*#7373#", EDP_DISPLAY_HW},
    {"*#8095#", EDP_DISPLAY_SW_DEV},
    {"*#3914*6152#", EDP_INTERNAL_MENU},
    {"*#2581*0319#", EDP_GPRS_TOOL},
    {"*#3914*780#", EDP_LCD_CONTRAST},
    {"*#3914*6047180#", EDP_SUBLCD_CONTRAST},
    {"*#3914*15890#", EDP_FM_RADIO_SEEKTH},
    {"*#6917#", EDP_LOOPBACK_TEST},
    {"*#3914*862#", EDP_ERROR_STACK},
    {"*#9608#", EDP_CALL_END_HIST},
    {"*#41573#", EDP_WAP_USER_AGENT},
    {"", 0},
};

struct t_edp_PasswordStr {
  char a_Prefix[7];
  u8 v_Action;
};
const t_edp_PasswordStr ar_edp_PasswordStr[] = {
    {"**04*", EDP_CHANGE_PIN_1},
    {"**042*", EDP_CHANGE_PIN_2},
    {"**05*", EDP_UNBLOCK_PUK_1},
    {"**052*", EDP_UNBLOCK_PUK_2},
    {"", 0},
};
constexpr u8 k_FirstUnblockRow = 2;
constexpr u8 k_FieldChars = 8;

// Test-code rows with rules of their own: never from the idle editor, only with an ordinary card.
constexpr u16 k_RowNeverFromIdle = 44, k_RowOrdinaryCardOnly = 185;
// An ordinary card: one the access process has recognised (not "present, not yet known", not
// "no card") and that is none of the test cards on which it makes no network operation.
bool OrdinaryCard(u8 vp_Type) {
  return vp_Type != ACC_CARD_PRESENT && vp_Type != ACC_CARD_NONE && vp_Type != ACC_CARD_TEST_A &&
         vp_Type != ACC_CARD_TEST_B && vp_Type != ACC_CARD_TEST_C;
}
constexpr u8 k_ParamChars = 31;
// The directory supervisor's list types of the abbreviated-dialling and fixed-dialling numbers.
constexpr u8 k_AdnList = 0, k_FdnList = 1;

const char* EchoOf(const t_edp_EditorDef* e) { return e->p_EchoStr != nullptr ? e->p_EchoStr : e->p_EditResult; }
bool StartsWith(const char* t, const char* p) { return std::strncmp(t, p, std::strlen(p)) == 0; }
void Activation(const t_RtkObject* o, u8 vp_Action) { edp_Answer(o, APPI_EDP_ACTIVATION_INT_IND, &vp_Action, 1); }

}  // namespace

u8 edp1_116SearchPassword(t_RtkObject* o, t_edp_EditorDef* e, u8 vp_Mode) {
  const char* t = EchoOf(e);
  if (t == nullptr) return 0;
  const t_edp_PasswordStr* row = nullptr;
  for (u8 i = vp_Mode == EDP_PWD_EDITOR ? k_FirstUnblockRow : 0; ar_edp_PasswordStr[i].a_Prefix[0] != 0; ++i)
    if (StartsWith(t, ar_edp_PasswordStr[i].a_Prefix)) {
      row = &ar_edp_PasswordStr[i];
      break;
    }
  if (row == nullptr) return 0;
  // old*new*new#: three fields of at most 8 characters, the '#' last.
  const char* rest = t + std::strlen(row->a_Prefix);
  const char* hash = std::strchr(rest, '#');
  if (hash == nullptr || hash[1] != 0) return 0;
  char field[3][k_FieldChars + 1] = {};
  u8 f = 0, n = 0;
  for (const char* p = rest; p < hash; ++p) {
    if (*p == '*') {
      if (++f > 2) return 0;
      n = 0;
    } else if (n < k_FieldChars) {
      field[f][n++] = *p;
    }
  }
  if (f != 2) return 0;
  const std::size_t l0 = std::strlen(field[0]), l1 = std::strlen(field[1]);
  const bool differ = std::strcmp(field[1], field[2]) != 0;
  const bool unblock = row->v_Action == EDP_UNBLOCK_PUK_1 || row->v_Action == EDP_UNBLOCK_PUK_2;
  if (unblock)
    gv_GsmStringError = l0 < 8 ? 2 : l1 < 4 ? 1 : differ ? 3 : 0;
  else
    gv_GsmStringError = (l0 < 4 || l1 < 4) ? 1 : differ ? 3 : 0;
  u8 result = 0;
  if (vp_Mode != EDP_PWD_INIT) {
    upv2_1SpvTrace2(PROCESS_EDP, "EDP - password string: procedure %u, result %u", row->v_Action, gv_GsmStringError);
    edp1_104SendEchoIndication(o);
    Activation(o, row->v_Action);
    if (!(row->v_Action == EDP_UNBLOCK_PUK_1 && gv_Pin1Status == 3))
      edp2_200SendChangePasswordReq(row->v_Action, field[0], field[1], field[2]);
    result = 1;
  }
  edp_Wipe(field, sizeof field);
  return result;
}

bool edp1_117SearchDirectAccessPhonebook(t_RtkObject* o, t_edp_EditorDef* e) {
  const char* t = EchoOf(e);
  if (t == nullptr) return false;
  const std::size_t n = std::strlen(t);
  if (n < 2 || n > 4 || t[n - 1] != '#') return false;
  u16 record = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (std::strchr("*#PW+?", t[i]) != nullptr || t[i] < '0' || t[i] > '9') return false;
    record = static_cast<u16>(10 * record + (t[i] - '0'));
  }
  // While fixed dialling is in force the phonebook's SIM book is the fixed-dialling list.
  const u8 list = upv1_11FdnRestrictedMode() ? k_FdnList : k_AdnList;
  if (record < 1 || record > a_spd_ListConfig[list].v_RealSize) return false;
  edp1_104SendEchoIndication(o);
  Activation(o, EDP_DIRECT_PHONEBOOK_ACCESS);
  return true;
}

bool edp1_118SearchKelvoraIdentifier(t_RtkObject* o, t_edp_EditorDef* e) {
  const char* t = EchoOf(e);
  if (t == nullptr) return false;
  for (const t_edp_GSMIdentifier* r = s_edp_GSMStrDef; r->a_Str[0] != 0; ++r)
    if (StartsWith(t, r->a_Str)) {
      edp1_104SendEchoIndication(o);
      Activation(o, r->v_ActionType);
      return true;
    }
  const std::size_t n = std::strlen(t);
  if (n == 0 || t[n - 1] != '#') return false;
  u16 index = 0;
  const t_MAT_ManFunc* row = nullptr;
  for (u16 i = 0; i < MAT_MAN_FUNC_ROWS && a_MAT_ManFunc[i].v_CommandLength != 0; ++i) {
    const t_MAT_ManFunc& m = a_MAT_ManFunc[i];
    if (i == k_RowNeverFromIdle || (i == k_RowOrdinaryCardOnly && !OrdinaryCard(v_acc_SimCardType))) continue;
    const u8 len = m.v_CommandLength < sizeof m.a_Command ? m.v_CommandLength : sizeof m.a_Command;
    if (n >= len && std::strncmp(t, m.a_Command, len) == 0) {
      row = &m;
      index = i;
      break;
    }
  }
  if (row == nullptr) return false;
  edp1_104SendEchoIndication(o);
  gv_tat_debug_screen = StartsWith(t, "*#5173*6") ? 1 : 0;
  const u16 want = static_cast<u16>(row->v_CommandLength + row->v_ParameterLength[0] + row->v_ParameterLength[1] +
                                    row->v_ParameterLength[2] + 1);
  const u8 level = gp_edp_Data->v_access_level;
  u8 cause = EDP_DBG_NO_CAUSE;
  if (n != want)
    cause = EDP_DBG_INV_NBR_OF_DIGITS;
  else if (level < row->v_AccessRestrictions || (level == 4 && row->v_AccessRestrictions != 4))
    cause = EDP_DBG_INV_ACC_LEV;
  if (cause != EDP_DBG_NO_CAUSE) {
    edp_Answer(o, APPI_EDP_DBG_STR_ERR, &cause, 1);
    return true;
  }
  // The parameters behind the command, without the final '#' (which leaves the text too).
  u8 b[2 + k_ParamChars + 1] = {};
  std::memcpy(b, &index, sizeof index);
  const std::size_t p = n - 1 - row->v_CommandLength;
  std::memcpy(b + 2, t + row->v_CommandLength, p < k_ParamChars ? p : k_ParamChars);
  e->p_EditResult[n - 1] = 0;
  if (e->p_EchoStr != nullptr) e->p_EchoStr[n - 1] = 0;
  if (e->v_CursorPosition > n - 1) e->v_CursorPosition = static_cast<u16>(n - 1);
  edp_Answer(o, APPI_EDP_ACTIVATION_DBG_STR_IND, b, sizeof b);
  return true;
}

void edp1_123SearchGSMIdentifier(t_RtkObject* o, t_edp_EditorDef* e) {
  edp1_114InitPhoneEditData(e);
  if (e->p_EchoStr != nullptr) std::memcpy(e->p_EchoStr, e->p_EditResult, e->v_TextSize);
  const u32 flags = ar_edp_EditorSpecif[e->v_EditorType].v_Flags;
  bool acted = false;
  if (flags & EDP_CHECK_GSM_STRING)
    acted = edp1_116SearchPassword(o, e, EDP_PWD_DIAL) != 0 || edp1_117SearchDirectAccessPhonebook(o, e) ||
            edp1_118SearchKelvoraIdentifier(o, e);
  else if (flags & EDP_CHECK_GSM_DEBUG_STRING)
    acted = edp1_118SearchKelvoraIdentifier(o, e);
  if (!acted) edp1_104SendEchoIndication(o);
}
