// The idle dialler application's indications, conditions and the IMEI screen.
#include "ed0if.h"

#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "hee.h"
#include "lk1hook.h"
#include "lk1mcc.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk9util.h"
#include "lk8wid.h"
#include "lk0state.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "upv3bcd.h"

u8 gv_KeyInfo, gv_DigitValue, gv_TypeOfPress, gv_EchoTypeOfPress, gv_Action, gv_Cause;
u8 gv_RemoteHeadsetKeyPressed;
u8 v_ChangeFlag, gv_NoFreshLineNum;
u16 v_ScreenNum_ForErrStack;
u8 gs_ActivationDbgStr[ED_DBG_STR_SIZE];
u8 ga_DispParam[ED_DISP_PARAM_SIZE];

namespace {
// ed0_4if: the dialler's text is a dial string with a called number (ed0_13DialNumber) == a3.
constexpr u16 kDialNumber = 23;

// The message's body (past its 12-octet header) and its length; null for a timer.
const u8* Body(void* pp_In, u16* pp_Len) {
  *pp_Len = 0;
  if (pp_In == nullptr) return nullptr;
  const auto* h = static_cast<const t_MsgHeader*>(pp_In);
  *pp_Len = h->v_Length > 12 ? static_cast<u16>(h->v_Length - 12) : 0;
  return reinterpret_cast<const u8*>(h) + 12;
}
u8 At(const u8* b, u16 n, u16 i) { return b != nullptr && i < n ? b[i] : 0; }

// A copy of the body into a fixed record, cut at the record's size, the rest zero.
void Keep(u8* pp_To, unsigned vp_Size, const u8* b, u16 n) {
  std::memset(pp_To, 0, vp_Size);
  if (b != nullptr) std::memcpy(pp_To, b, n < vp_Size ? n : vp_Size);
}

// Logical key codes 1..23 of the dialler; what the editor process sends is its key code.
constexpr u8 kLongPress = 1;
// The folder's key-released marks of the editor process.
constexpr u8 kFolderKey = 255, kFolderOpen = 241, kFolderClosed = 240;

}  // namespace

void ed0_0init() {
  gv_Cause = 2;
  gv_Action = gv_DigitValue = gv_KeyInfo = gv_TypeOfPress = gv_EchoTypeOfPress = 0;
  gv_RemoteHeadsetKeyPressed = 0;
  v_ChangeFlag = gv_NoFreshLineNum = 0;
  v_ScreenNum_ForErrStack = 0;
  std::memset(ga_EditedString, 0, sizeof ga_EditedString);
  std::memset(gs_ActivationDbgStr, 0, sizeof gs_ActivationDbgStr);
  std::memset(ga_DispParam, 0, sizeof ga_DispParam);
}

namespace {
// The requests' operation types: the editor process's procedure on the edited text, the manual
// test menu's action and refresh stop, the SIM toolkit's user activity, the language read.
constexpr t_OperationType kEdpActivationExt = 0x3783, kMatDoAction = 0x3D02, kMatRefreshStop = 0x3D05,
                          kStkUserActivity = 0x33CB, kPapReadLanguage = 0x2930;
// An application-interface message: the 4 octets after the kernel header, then the body.
void SendAppi(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Length) {
  u8 m[4 + 2 + ED_MAT_PARAM_SIZE] = {};
  if (vp_Length > sizeof m - 4) vp_Length = sizeof m - 4;
  if (vp_Length != 0) std::memcpy(m + 4, pp_Body, vp_Length);
  lk4_SendToProcess(vp_To, vp_Op, m, static_cast<u16>(4 + vp_Length));
}
// The manual test menu's action: the command index and the parameter string behind it.
void DoAction(u16 vp_Index) {
  u8 b[2 + ED_MAT_PARAM_SIZE];
  std::memcpy(b, &vp_Index, 2);
  std::memcpy(b + 2, gs_ActivationDbgStr + ED_DBG_STR_PARAM, ED_MAT_PARAM_SIZE);
  SendAppi(PROCESS_MAT, kMatDoAction, b, sizeof b);
}
u16 DbgIndex() {
  u16 i;
  std::memcpy(&i, gs_ActivationDbgStr + ED_DBG_STR_INDEX, 2);
  return i;
}
// The active line of the supplementary services (bits 10-12 of the network settings block's
// first word): 2 is line 2.
constexpr u16 kNetSettingsBlock = 0x0F05;
constexpr u8 kActiveLineShift = 10, kActiveLineMask = 7, kLine2 = 2;
// The voice barring and forwarding procedures and their line-2 variants.
constexpr u8 kLine2Pairs[][2] = {{27, 30}, {32, 35}, {37, 40}, {42, 45}, {47, 50}, {52, 55},
                                 {57, 60}, {62, 65}, {67, 70}, {72, 75}, {76, 77}};
u8 ForActiveLine(u8 vp_Action) {
  if (((lk_SettingsFirstWord(kNetSettingsBlock) >> kActiveLineShift) & kActiveLineMask) != kLine2) return vp_Action;
  for (const auto& p : kLine2Pairs)
    if (p[0] == vp_Action) return p[1];
  return vp_Action;
}
// The command the last manual-test display did not refresh its lines for.
constexpr u16 kMatNoFreshCommand = 126;
constexpr u8 kChangeSteps = 3;
}  // namespace

bool ed0_1bs(const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case ED_BS_ACTIVATION: {
      const u8 action = ForActiveLine(static_cast<u8>(pp_Mcc->v_attrib3));
      SendAppi(PROCESS_EDP, kEdpActivationExt, &action, 1);
      return true;
    }
    case ED_BS_MAT_ACTION:
      std::memset(ga_DispParam, 0, sizeof ga_DispParam);
      DoAction(DbgIndex());
      return true;
    case ED_BS_MAT_REFRESH_STOP:
      SendAppi(PROCESS_MAT, kMatRefreshStop, nullptr, 0);
      return true;
    case ED_BS_STK_USER_ACTIVITY:
      SendAppi(PROCESS_STK, kStkUserActivity, nullptr, 0);
      return true;
    case ED_BS_MAT_CHANGE:
      v_ChangeFlag = static_cast<u8>((v_ChangeFlag + 1) % kChangeSteps);
      DoAction(DbgIndex());
      return true;
    case ED_BS_MAT_NOFRESH:
      DoAction(DbgIndex());
      return true;
    case ED_BS_MAT_NOFRESH_126:
      DoAction(kMatNoFreshCommand);
      return true;
    case ED_BS_READ_LANGUAGE:
      SendAppi(PROCESS_SPP, kPapReadLanguage, nullptr, 0);
      return true;
    default:
      return false;
  }
}

bool ed0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc) {
  u16 n = 0;
  const u8* b = Body(v_inparam, &n);
  if (b == nullptr || v_msgtyp != 1) return false;
  switch (pp_Mcc->v_attrib2) {
    case ED_BS_MAT_ACTION:  // the test menu's lines
      Keep(ga_DispParam, sizeof ga_DispParam, b, n);
      return true;
    case ED_BS_MAT_NOFRESH: {
      // The lines of a display that is not refreshed: the zero-ended texts of the answer.
      u8 lines = 0;
      for (u16 i = 0; i < n && i < ED_DISP_PARAM_SIZE && lines < ED_DISP_LINES;) {
        if (b[i] == 0) break;
        ++lines;
        while (i < n && i < ED_DISP_PARAM_SIZE && b[i] != 0) ++i;
        ++i;
      }
      gv_NoFreshLineNum = lines;
      return true;
    }
    default:
      return false;
  }
}

void ed0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  u16 n = 0;
  const u8* b = Body(v_inparam, &n);
  switch (pp_Mcc->v_attrib2) {
    case ED_IP_KEY_PRESSED:
      gv_KeyInfo = At(b, n, 0);
      gv_DigitValue = At(b, n, 1);
      break;
    case ED_IP_ACTIVATION:
      gv_Action = At(b, n, 0);
      v_ScreenNum_ForErrStack = 0;
      break;
    case ED_IP_ECHO: {
      // The echo: the type of press of the last key at 6, the text's length at 8, the text from 18.
      const u16 len = static_cast<u16>(At(b, n, 8) | At(b, n, 9) << 8);
      std::memset(ga_EditedString, 0, sizeof ga_EditedString);
      for (u16 k = 0; k < len && k + 1u < sizeof ga_EditedString && 18u + k < n && b[18 + k] != 0; ++k)
        ga_EditedString[k] = static_cast<char>(b[18 + k]);
      gv_EchoTypeOfPress = At(b, n, 6);
      break;
    }
    case ED_IP_KEY_INFO:  // key, type of press, digit
      gv_KeyInfo = At(b, n, 0);
      gv_TypeOfPress = At(b, n, 1);
      gv_DigitValue = At(b, n, 2);
      break;
    case ED_IP_KEY_RELEASED:
      if (At(b, n, 0) == kFolderKey && (At(b, n, 1) == kFolderOpen || At(b, n, 1) == kFolderClosed)) {
        FolderCloseId = At(b, n, 1) == kFolderClosed ? 1 : 0;
        break;
      }
      gv_KeyInfo = At(b, n, 0);
      gv_DigitValue = At(b, n, 1);
      break;
    case ED_IP_DBG_STR:  // the whole indication: header, row index, parameter string
      Keep(gs_ActivationDbgStr, sizeof gs_ActivationDbgStr, b == nullptr ? nullptr : b - 12,
           b == nullptr ? 0 : static_cast<u16>(n + 12));
      break;
    case ED_IP_DBG_CAUSE:
      gv_Cause = At(b, n, 0);
      break;
    case ED_IP_REMOTE_HEADSET:
      gv_RemoteHeadsetKeyPressed = 1;
      break;
    case ED_IP_TEST_DISPLAY:
      Keep(ga_DispParam, sizeof ga_DispParam, b, n);
      break;
    default:
      break;
  }
}

bool ed0_4if(void*, const t_mcc* pp_Mcc) {
  const u16 a3 = pp_Mcc->v_attrib3;
  switch (pp_Mcc->v_attrib2) {
    case 0:
      return gv_Action == a3;
    case 1:
      return gv_KeyInfo == a3;
    case 2:
      return gv_DigitValue == a3;
    case 3:
      return gv_KeyInfo != a3;
    case 4:
      return gv_KeyInfo == a3 && gv_TypeOfPress == kLongPress;
    case 5:
      return gv_KeyInfo == a3 && gv_TypeOfPress != kLongPress;
    case 6:
      return gv_Cause == a3;
    case 7:
      return gv_RemoteHeadsetKeyPressed == a3;
    case 13: {
      // A single digit: 2-9 a speed dial (a3 2, the digit kept), 1 the voice mailbox (a3 1).
      const char c = ga_EditedString[0];
      if (c == '\0' || ga_EditedString[1] != '\0') return false;
      if (a3 == 2 && c >= '2' && c <= '9') {
        Digit_Value = static_cast<u8>(c - '0');
        return true;
      }
      return a3 == 1 && c == '1';
    }
    case 16:
      return GetAbortedId() == 1;
    case 22:
      return true;
    case kDialNumber:
      return (ed0_13DialNumber(lk3_3ReadEditBuffer()) ? 1u : 0u) == a3;
    default:  // the conditions on states not built here are never true
      return false;
  }
}

void ed0_5task(const t_mcc* pp_Mcc) {
  if (pp_Mcc->v_attrib2 == TASK_ED_IMEI_TEXT) {
    char text[ED_IMEI_TEXT_SIZE];
    ed0_11ImeiText(text);
    lk3_0InitEditBuffer();
    lk3_2WriteEditBuffer(text);
  }
}

// The answers the dialler's requests await.
const t_ce ga_ed_cnf_err_tab[8] = {{0x3781, 0}, {0x3D00, 0}, {0, 0},      {0, 0},
                                   {0, 0},      {0x3D0A, 0}, {0x3D0A, 0}, {0x2931, 0}};

void ed0_11ImeiText(char* pp_Out) {
  // The IMEI of the handset's own record (not the card's), its 15 digits on a line of their own.
  std::memcpy(pp_Out, "IMEI:\n", 6);
  hee2_19ImeiDigits(pp_Out + 6, true);
}

// The code recognised in the dialler: kept, and action 95 shows the IMEI; the other
// actions' screens (versions, test menus, PIN procedures, phonebook access) are not built.
const t_mcc mcc_ed_activation_int_ind[] = {
    {MCC_IP, SG_ED, ED_IP_ACTIVATION, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, 0, ED_ACTION_DISPLAY_IMEI, 0, mcc_ed_display_imei, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The IMEI as an information report.
const t_mcc mcc_ed_display_imei[] = {
    {MCC_TASK, SG_ED, TASK_ED_IMEI_TEXT, 0, 0, nullptr, 0},
    {MCC_TPRESENT, REPORTTYPE_INFO, ED_IMEI_REPORT_SECONDS, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

bool ed0_13DialNumber(const char* pp_Text) {
  if (pp_Text == nullptr) return false;
  const char* p = pp_Text;
  if (std::strncmp(p, "*31#", 4) == 0 || std::strncmp(p, "#31#", 4) == 0) p += 4;
  char number[UPV_PHONE_NUMBER_SIZE + 1];
  std::size_t n = 0;
  while (p[n] != '\0' && p[n] != 'P' && n < UPV_PHONE_NUMBER_SIZE) {
    number[n] = p[n];
    ++n;
  }
  if (p[n] != '\0' && p[n] != 'P') return false;  // longer than any number
  number[n] = '\0';
  u8 ton_npi = 0;
  char digits[UPV_PHONE_NUMBER_SIZE];
  return ed0_12CalledNumber(number, &ton_npi, digits, sizeof digits);
}

bool ed0_12CalledNumber(const char* pp_Text, u8* pp_TonNpi, char* pp_Digits, std::size_t vp_Size) {
  if (pp_Text == nullptr || vp_Size == 0) return false;
  const bool international = pp_Text[0] == '+';
  const char* d = international ? pp_Text + 1 : pp_Text;
  // The call supervisor's number field keeps a terminating zero.
  const std::size_t room = vp_Size < UPV_PHONE_NUMBER_SIZE ? vp_Size : UPV_PHONE_NUMBER_SIZE;
  const std::size_t n = strnlen(d, room);
  if (n == 0 || n >= room) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (d[i] < '0' || d[i] > '9') return false;
  *pp_TonNpi = international ? UPV_TON_INTERNATIONAL : UPV_TON_NATIONAL_UNKNOWN;
  std::memcpy(pp_Digits, d, n);
  pp_Digits[n] = '\0';
  return true;
}

namespace {
// Cancel, end and the right soft key leave the dialler without dialling.
const t_mcc mcc_ed_dial_leave[] = {
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
constexpr u16 kKeyIs = 1;  // ed0_4if: the kept key is a3
constexpr u16 kSingleDigit = 13;
// The keys that end the entry (the key filter's bits): send, end, cancel, left, right, the soft keys
// and the internal key, the volume keys and the ear key. A digit, star or hash the editor passes on
// (its text is full) is refused with the reject tone and the number stays; up and down move the
// cursor between the lines.
constexpr u16 kDiallerEndKeys = 0x8FCF;
// The dialler's soft keys: "Save" (the number into the phonebook) and "Exit" (shown "Back").
constexpr u16 kSoftSave = 12, kSoftExit = 11;
}  // namespace

const t_mcc mcc_ed_key_released_ind[] = {
    {MCC_IP, SG_ED, ED_IP_KEY_RELEASED, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The idle dialler: the number editor (the dial-preparation editor, long presses taken) opens on
// the digit typed at idle; the left soft key and the internal key save the number in the
// phonebook; send, the ear key and the other keys that end the entry dial the number.
const t_mcc mcc_ed_dial_prep[] = {
    {MCC_SKDISPLAY, SG_ED, 0, kSoftSave, kSoftExit, nullptr, 0},
    {MCC_EDIT, SG_ED, ED_DIAL_PREP | 0x80, kDiallerEndKeys, 0, nullptr, 0},
    {MCC_IP, SG_ED, ED_IP_KEY_INFO, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, kKeyIs, KBD_KEY_SOFTKEY2, 0, mcc_ed_dial_leave, 0},
    {MCC_ELSEIF, SG_ED, kKeyIs, KBD_KEY_CANCEL, 0, mcc_ed_dial_leave, 0},
    {MCC_ELSEIF, SG_ED, kKeyIs, KBD_KEY_END, 0, mcc_ed_dial_leave, 0},
    {MCC_ELSEIF, SG_ED, kKeyIs, KBD_KEY_SOFTKEY1, 0, mcc_dir_idle_phonebook_save, 0},
    {MCC_ELSEIF, SG_ED, kKeyIs, KBD_KEY_INT, 0, mcc_dir_idle_phonebook_save, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_ed_idle_call, 0},
};

// Dialling the edit buffer's number: the phonebook's idle task (the dialler's paste mark
// cleared); a dial string that is no number is "Check number"; a single '2'-'9' is a speed dial, a
// single '1' the voice mailbox; a dial string with a called number is set up by the call
// application (its check has prepared the call's record); a service string dials nothing.
const t_mcc mcc_ed_idle_call[] = {
    {MCC_TASK, SG_DIR, DIR_TASK_PASTE_FLAG, DIR_PASTE_DIAL_PREP, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_MO_SETUP_VALID, 0, 0, mcc_call_mo_setup_invalid, 0},
    {MCC_IF, SG_ED, kSingleDigit, 2, 0, mcc_dir_check_speed_dial, 0},
    {MCC_ELSEIF, SG_ED, kSingleDigit, 1, 0, mcc_dir_check_vms_dial, 0},
    {MCC_IF, SG_ED, kDialNumber, 1, 0, mcc_call_mo_setup, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

const t_lk_AppRecord k_lk_EdRecord = {ed0_0init, ed0_1bs, ed0_2rp, ed0_3ip, ed0_4if, ed0_5task, ga_ed_cnf_err_tab, 8};
