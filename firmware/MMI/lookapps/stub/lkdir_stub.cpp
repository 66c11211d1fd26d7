// The phonebook application's stand-in until the module is built: the idle dialler's speed dial
// and voice-mail call, and the saving of a typed number into the card's phonebook (lkdir.h). The
// number is read from the directory supervisor, which keeps the card's lists in RAM, and dialled
// through the call application as a typed number is; a typed number and the name given to it
// are saved there. The phonebook's other screens (the "empty" report, the number's name, the
// handset's phonebook) are not built.
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "call.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "lkat.h"
#include "lk1text.h"
#include "lk2err.h"
#include "lk3ebuf.h"
#include "lkcal.h"
#include "lkdir.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvdiri.h"
#include "upv0fct.h"

char ga_DirName[52], ga_DirPhoneNb[43], ga_PBNumber[43];
u8 gv_ListType, gv_AdnNameLength, gv_IdlePBflag, gv_LongNumber, gv_maxnamelong, gv_PBNoNumber;
u16 gv_NbFullRecords, gv_NbTotalRecordInSim;
u8 gv_CutAdrsDialPrep, gv_CutEmailAdrsPb, gv_CutAdrsPb;

namespace {
// The number the last read gave (empty: none to dial).
t_upv_PhoneNumber v_ReadNumber;

// What the stand-in keeps besides: the whole typed number when it is longer than a saved one,
// the card list's counts and the save's answer.
char ga_PBNumber_backup[129];
u8 gv_LongNum40over, gv_ListAvailable, gv_FirstInList, gv_LastInList, gv_FirstFreeInList, gv_AddNew, gv_SimFirstNew,
    gv_SaveSimLoc;
u16 gv_NbTotalRecordInList, gv_RecordSaveId;

// A typed number keeps 40 characters, 41 with a leading '+' (the card's and the call's limit).
constexpr std::size_t kNumberDigits = 40;
// A number longer than the card entry's field (42 characters) is not taken.
constexpr std::size_t kEntryNumberSize = 43;
// Labels of the save's screens.
constexpr u16 kLabelEnterName = 278, kLabelNumberTooLong = 260, kLabelNotInit = 338, kLabelSaved = 1304,
              kLabelMemoryFull = 2565, kLabelNameTooLong = 2582, kLabelMax = 2584;
// Soft keys of the name editor: "OK", "Exit".
constexpr u16 kSoftOk = 17, kSoftExit = 18;
// The engine's report kinds (information, saved, warning) and how long they stay, in seconds.
constexpr u8 kReportInfo = 1, kReportSave = 2, kReportWarning = 5;
constexpr u16 kReportSeconds = 2;
// The editor kind of a card name (its maximum read from the edit buffer's first integer slot).
constexpr u16 kEditPbName = 23, kEditSizeSlot = 0xFFF1;
// The keys that end the name entry (the key filter's bits): send and OK, end, cancel, the soft
// keys and the internal key.
constexpr u16 kNameEndKeys = 0x030B;
// The idle dialler's key conditions and indication: the key-info indication kept, its key is a3.
constexpr u16 kEdKeyInfo = 3, kEdKeyIs = 1;
constexpr u16 kKeyCancel = 1, kKeyEnd = 9, kKeySoftkey2 = 15;
// The card entry's name alphabets of the save request: text (the supervisor writes it in the GSM
// default alphabet) or UCS-2 in the application's form (0x80, the character count, the
// characters most significant octet first).
constexpr u8 kAlphabetUcs2 = 2, kUcs2Coding = 0x80;

std::size_t Length(const char* p, std::size_t n) { return p == nullptr ? 0 : strnlen(p, n); }
void CopyText(char* pp_To, std::size_t vp_Size, const char* pp_From) {
  const std::size_t n = Length(pp_From, vp_Size - 1);
  if (n != 0) std::memcpy(pp_To, pp_From, n);
  pp_To[n] = '\0';
}

// The UCS-2 characters of a UTF-8 name, at most vp_Max; false for a malformed text or a
// character beyond the 16-bit plane.
bool NameUnits(const char* pp_Text, u16* pp_Units, std::size_t vp_Max, std::size_t* pp_Count) {
  std::size_t n = 0;
  const auto* p = reinterpret_cast<const u8*>(pp_Text);
  while (*p != 0) {
    u16 c;
    if (*p < 0x80) {
      c = *p++;
    } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      c = static_cast<u16>((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else if ((*p & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      c = static_cast<u16>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      p += 3;
    } else {
      return false;
    }
    if (n == vp_Max) return false;
    pp_Units[n++] = c;
  }
  *pp_Count = n;
  return true;
}
bool AllAscii(const char* pp_Text) {
  for (const auto* p = reinterpret_cast<const u8*>(pp_Text); *p != 0; ++p)
    if (*p >= 0x80) return false;
  return true;
}

// The octets the name takes in the card's field: its GSM default alphabet octets when it is
// plain text, else one coding octet and two a character; 0xFFFF for a name that cannot be
// written (malformed, or too many characters for a save request).
u16 SimNameOctets(const char* pp_Name) {
  if (AllAscii(pp_Name)) {
    u8 gsm[2 * sizeof ga_DirName];
    return upv0_15AsciiToGsmFormat(reinterpret_cast<const u8*>(pp_Name), gsm, sizeof gsm);
  }
  u16 units[(sizeof(t_spd_RecordAppi::a_Name) - 2) / 2];
  std::size_t n = 0;
  if (!NameUnits(pp_Name, units, sizeof units / sizeof units[0], &n)) return 0xFFFF;
  return static_cast<u16>(1 + 2 * n);
}

// The name in the save request's form (see kAlphabetUcs2); false when it cannot be written.
bool PutName(const char* pp_Name, t_spd_RecordAppi* pp_Record) {
  if (AllAscii(pp_Name)) {
    pp_Record->v_Alphabet = DIR_ALPHABET_TEXT;
    CopyText(pp_Record->a_Name, sizeof pp_Record->a_Name, pp_Name);
    return true;
  }
  u16 units[(sizeof(t_spd_RecordAppi::a_Name) - 2) / 2];
  std::size_t n = 0;
  if (!NameUnits(pp_Name, units, sizeof units / sizeof units[0], &n)) return false;
  auto* out = reinterpret_cast<u8*>(pp_Record->a_Name);
  out[0] = kUcs2Coding;
  out[1] = static_cast<u8>(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[2 + 2 * i] = static_cast<u8>(units[i] >> 8);
    out[3 + 2 * i] = static_cast<u8>(units[i]);
  }
  pp_Record->v_Alphabet = kAlphabetUcs2;
  return true;
}

// The supervisor's list type of the book.
u16 AppiList(u8 vp_Book) { return vp_Book == DIR_BOOK_ADN ? SPD_APPI_ADN : 0; }

void Send(u16 vp_Type, const void* pp_Body, u16 vp_Size) {
  const u16 size = static_cast<u16>(UPV_APPI_HEADER_SIZE + vp_Size);
  auto* m = static_cast<u8*>(RtkGetMemory(size));
  if (m == nullptr) return;
  std::memset(m, 0, UPV_APPI_HEADER_SIZE);
  std::memcpy(m + UPV_APPI_HEADER_SIZE, pp_Body, vp_Size);
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  h->v_Length = size;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_SPD), vp_Type, h);
}

// The card entry's save: the first free record when adding without a chosen place.
void SendSimSave() {
  gv_maxnamelong = 0;
  t_spd_AppiSaveReq q{};
  q.v_ListTypeOnAppi = AppiList(gv_ListType);
  q.v_RecordIdPhysical = gv_SimFirstNew != 0 && gv_SaveSimLoc != 0 ? gv_SaveSimLoc : 0;
  q.s_Record.s_PhoneNum.v_TonNpi = 0xFF;  // the supervisor takes the type from a leading '+'
  q.s_Record.s_PhoneNum.v_Config = 0;
  CopyText(q.s_Record.s_PhoneNum.a_PhoneNumber, sizeof q.s_Record.s_PhoneNum.a_PhoneNumber, ga_DirPhoneNb);
  if (!PutName(ga_DirName, &q.s_Record)) q.s_Record.v_Alphabet = DIR_ALPHABET_TEXT, q.s_Record.a_Name[0] = 0;
  Send(APPI_DIR_SAVE_REQ, &q, sizeof q);
}

void SendListStatus() {
  t_spd_AppiListStatusReq q{};
  q.v_ListTypeOnAppi = AppiList(gv_ListType);
  q.v_InitialSortMode = 2;
  Send(APPI_DIR_LIST_STATUS_REQ, &q, sizeof q);
}

// The error's text into the edit buffer, for the script's report.
void ErrorText(const t_MsgHeader* m, u16 vp_Type) {
  u8 select = 0, cause = 0;
  if (m != nullptr && upv_BodyLen(m) >= 2) {
    select = upv_Body(m)[0];
    cause = upv_Body(m)[1];
  }
  const u8* t = lk2_13ErrorText(vp_Type, select, cause);
  lkapps_WriteEditLine(t != nullptr ? reinterpret_cast<const char*>(t) : "");
}

// The answers of the list status and the save.
bool ListStatusAnswer(const t_MsgHeader* m, u8 vp_Kind) {
  if (vp_Kind == 1 && m->v_OperationType == APPI_DIR_LIST_STATUS_CNF &&
      upv_BodyLen(m) >= sizeof(t_spd_AppiListStatus) && gv_ListType == DIR_BOOK_ADN) {
    t_spd_AppiListStatus c;
    std::memcpy(&c, upv_Body(m), sizeof c);
    gv_NbFullRecords = c.v_NbFullRecordInList;
    gv_NbTotalRecordInList = c.v_NbTotalRecordInListVisible;
    gv_NbTotalRecordInSim = c.v_NbTotalRecordInListSIM;
    gv_FirstFreeInList = c.v_FirstFreeInList;
    gv_AdnNameLength = c.v_NameLength;
    if (c.v_NbFullRecordInList > 0) {
      gv_FirstInList = c.v_FirstInList;
      gv_LastInList = c.v_LastInList;
      gv_ListAvailable = 1;
    }
    return true;
  }
  gv_ListAvailable = 0;
  ErrorText(m, APPI_DIR_LIST_STATUS_ERR);
  return false;
}
bool SaveAnswer(const t_MsgHeader* m, u8 vp_Kind) {
  const bool adding = gv_AddNew != 0 || gv_SimFirstNew != 0;
  gv_AddNew = gv_SimFirstNew = 0;
  if (vp_Kind == 1 && m->v_OperationType == APPI_DIR_SAVE_CNF && upv_BodyLen(m) >= sizeof(t_spd_AppiSaveCnf)) {
    t_spd_AppiSaveCnf c;
    std::memcpy(&c, upv_Body(m), sizeof c);
    gv_RecordSaveId = c.v_RecordIdAlpha;
    if (adding) {
      gv_SaveSimLoc = c.v_RecordIdPhysical;
      ++gv_NbFullRecords;
    }
    CopyText(ga_PBNumber, sizeof ga_PBNumber, ga_DirPhoneNb);
    return true;
  }
  ErrorText(m, APPI_DIR_SAVE_ERR);
  return false;
}

// Task 48: the typed number, 40 characters kept (41 with a leading '+'), the whole in the backup.
void NumberEntry() {
  const char* t = lkapps_EditLine();
  const std::size_t n = Length(t, sizeof ga_PBNumber_backup - 1);
  const std::size_t keep = t != nullptr && t[0] == '+' ? kNumberDigits + 1 : kNumberDigits;
  std::memset(ga_PBNumber, 0, sizeof ga_PBNumber);
  if (n > keep) {
    std::memcpy(ga_PBNumber, t, keep);
    CopyText(ga_PBNumber_backup, sizeof ga_PBNumber_backup, t);
    gv_LongNum40over = 1;
  } else if (n != 0) {
    std::memcpy(ga_PBNumber, t, n);
  }
  gv_PBNoNumber = n == 0 ? 1 : 0;
}

// Task 50: the card entry from the typed number and the name in the edit line; the name that does
// not fit the card's field marks gv_maxnamelong.
void SimEntryFromNumber() {
  if (Length(ga_PBNumber, sizeof ga_PBNumber) < kEntryNumberSize) {
    CopyText(ga_DirPhoneNb, sizeof ga_DirPhoneNb, ga_PBNumber);
    gv_SimFirstNew = 1;
  } else {
    gv_LongNumber = 1;
  }
  const char* t = lkapps_EditLine();
  CopyText(ga_DirName, sizeof ga_DirName, t != nullptr ? t : "");
  gv_maxnamelong = SimNameOctets(ga_DirName) > gv_AdnNameLength ? 1 : 0;
}

// Task 5: "Max. n", the card's name length.
void MaxNameText() {
  const u8* max = lk_get_text(kLabelMax);
  char line[32];
  std::snprintf(line, sizeof line, "%s. %u", max != nullptr ? reinterpret_cast<const char*>(max) : "",
                static_cast<unsigned>(gv_AdnNameLength));
  lkapps_WriteEditLine(line);
}

void AskRecord(u16 vp_List, u16 vp_Record) {
  t_spd_AppiReadReq q{};
  q.v_ListTypeOnAppi = vp_List;
  q.v_RecordId = vp_Record;
  q.v_ResearchType = DIR_RESEARCH_RECORD;
  q.v_Alphabet = DIR_ALPHABET_TEXT;
  Send(APPI_DIR_READ_REQ, &q, sizeof q);
}
}  // namespace

void dir0_0init() {
  v_ReadNumber = t_upv_PhoneNumber{};
  gv_ListType = DIR_BOOK_ADN;
  gv_CutAdrsDialPrep = gv_CutEmailAdrsPb = gv_CutAdrsPb = 0;
  gv_IdlePBflag = gv_LongNumber = gv_maxnamelong = gv_PBNoNumber = gv_LongNum40over = 0;
  gv_ListAvailable = gv_AddNew = gv_SimFirstNew = gv_FirstFreeInList = gv_SaveSimLoc = 0;
  gv_NbFullRecords = gv_NbTotalRecordInSim = gv_NbTotalRecordInList = gv_RecordSaveId = 0;
  ga_DirName[0] = ga_DirPhoneNb[0] = ga_PBNumber[0] = ga_PBNumber_backup[0] = '\0';
}

void dir0_3ip(void*, const t_mcc*) {}

bool dir0_4if(void*, const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case IF_DIR_LONG_NUMBER:
      return gv_LongNumber == pp_Mcc->v_attrib3;
    case IF_DIR_NAME_TOO_LONG:
      return gv_maxnamelong == 1;
    case IF_DIR_SIM_BOOK_FULL:
      return gv_NbFullRecords == gv_NbTotalRecordInSim;
    case IF_DIR_EDIT_NUMBER_LONGER: {
      const char* t = lkapps_EditLine();
      const std::size_t n = Length(t, sizeof ga_PBNumber_backup);
      const std::size_t limit = t != nullptr && t[0] == '+' ? pp_Mcc->v_attrib3 + 1u : pp_Mcc->v_attrib3;
      if (n <= limit) return false;
      gv_phonenumlong_flag = 1;
      return true;
    }
    default:  // the conditions of the screens not built are never true here
      return false;
  }
}

bool dir0_1bs(const t_mcc* pp_Mcc) {
  v_ReadNumber = t_upv_PhoneNumber{};
  switch (pp_Mcc->v_attrib2) {
    case DIR_REQ_SPEED_DIAL:
      AskRecord(SPD_APPI_ADN, Digit_Value);
      return true;
    case DIR_REQ_MAILBOX:
      AskRecord(SPD_APPI_MBOXN, 1);
      return true;
    case DIR_REQ_SIM_SAVE:
      SendSimSave();
      return true;
    case DIR_REQ_LIST_STATUS:
      SendListStatus();
      return true;
    default:
      return false;
  }
}

bool dir0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc) {
  // The message list's look-ups of a sender's name: in the SIM, then the handset's phonebook.
  if (pp_Mcc != nullptr && (pp_Mcc->v_attrib2 == DIR_REQ_SMS_NAME_SIM || pp_Mcc->v_attrib2 == DIR_REQ_SMS_NAME_ME))
    return lkapps_PutSenderName(v_inparam);
  const auto* m = static_cast<const t_MsgHeader*>(v_inparam);
  if (m != nullptr && pp_Mcc->v_attrib2 == DIR_REQ_SIM_SAVE) return SaveAnswer(m, v_msgtyp);
  if (m != nullptr && pp_Mcc->v_attrib2 == DIR_REQ_LIST_STATUS) return ListStatusAnswer(m, v_msgtyp);
  v_ReadNumber = t_upv_PhoneNumber{};
  if (pp_Mcc->v_attrib2 != DIR_REQ_SPEED_DIAL && pp_Mcc->v_attrib2 != DIR_REQ_MAILBOX) return false;
  // Only a whole confirmation of a valid record gives a number.
  if (m == nullptr || v_msgtyp != 1 || m->v_OperationType != APPI_DIR_READ_CNF ||
      upv_BodyLen(m) < sizeof(t_spd_AppiReadCnf))
    return false;
  t_spd_AppiReadCnf c;
  std::memcpy(&c, upv_Body(m), sizeof c);
  if (c.v_RecordValid != 0) return false;
  v_ReadNumber = c.s_Record.s_PhoneNum;
  v_ReadNumber.a_PhoneNumber[UPV_PHONE_NUMBER_SIZE - 1] = '\0';
  return true;
}

void dir0_5task(const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case DIR_TASK_MAX_NAME_TEXT:
      MaxNameText();
      return;
    case DIR_TASK_SET_LIST_TYPE:
      gv_ListType = static_cast<u8>(pp_Mcc->v_attrib3);
      return;
    case DIR_TASK_NUMBER_ENTRY:
      NumberEntry();
      return;
    case DIR_TASK_SIM_ENTRY_FROM_NUMBER:
      SimEntryFromNumber();
      return;
    case DIR_TASK_PASTE_FLAG: {
      u8* const marks[] = {&gv_CutAdrsDialPrep, &gv_CutEmailAdrsPb, &gv_CutAdrsPb};
      if (pp_Mcc->v_attrib3 < 3) *marks[pp_Mcc->v_attrib3] = static_cast<u8>(pp_Mcc->v_attrib4);
      return;
    }
    case DIR_TASK_IDLE_SAVE_FLAG:
      gv_IdlePBflag = static_cast<u8>(pp_Mcc->v_attrib3);
      return;
    case DIR_TASK_NAME_LENGTH:
      lk3_7WriteInteger(kEditSizeSlot, gv_AdnNameLength);
      return;
    default:
      break;
  }
  if (pp_Mcc->v_attrib2 != DIR_TASK_DIAL_READ_NUMBER) return;
  const char* text = v_ReadNumber.a_PhoneNumber;
  char digits[UPV_PHONE_NUMBER_SIZE];
  u8 ton_npi = 0;
  // A number stored international without its '+' keeps the card's type of number.
  cal4_8MoCheckSetup("");
  if (lkat_CalledNumber(text, sizeof v_ReadNumber.a_PhoneNumber, &ton_npi, digits, sizeof digits)) {
    if (text[0] != '+' && v_ReadNumber.v_TonNpi == UPV_TON_INTERNATIONAL) ton_npi = UPV_TON_INTERNATIONAL;
    // The call's record from the number as a dial string; the chain then sets the call up.
    char dial[UPV_PHONE_NUMBER_SIZE + 1];
    std::snprintf(dial, sizeof dial, "%s%s", ton_npi == UPV_TON_INTERNATIONAL ? "+" : "", digits);
    cal4_8MoCheckSetup(dial);
  }
  v_ReadNumber = t_upv_PhoneNumber{};
}

const t_ce ga_dir_cnf_err_tab[26] = {
    {0, 0},
    {APPI_DIR_SAVE_CNF, APPI_DIR_SAVE_ERR},  // DIR_REQ_SIM_SAVE
    {0, 0},
    {APPI_DIR_LIST_STATUS_CNF, APPI_DIR_LIST_STATUS_ERR},  // DIR_REQ_LIST_STATUS
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},  // DIR_REQ_SPEED_DIAL
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},  // DIR_REQ_MAILBOX
};

namespace {
// A read that found no number ends the chain.
const t_mcc mcc_dir_no_number[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
}  // namespace

// The speed dial of the digit in Digit_Value: its record read, its number dialled.
const t_mcc lkapp_dir_check_speed_dial[] = {
    {MCC_BSRP, SG_DIR, DIR_REQ_SPEED_DIAL, 0, 0, mcc_dir_no_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_DIAL_READ_NUMBER, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_MO_READY, 1, 0, mcc_call_mo_setup, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The voice mailbox: the first mailbox number read, dialled.
const t_mcc lkapp_dir_check_vms_dial[] = {
    {MCC_BSRP, SG_DIR, DIR_REQ_MAILBOX, 0, 0, mcc_dir_no_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_DIAL_READ_NUMBER, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_MO_READY, 1, 0, mcc_call_mo_setup, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

namespace {
// The ends of the save: the report, then the idle screen.
const t_mcc mcc_dir_idle_exit[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_dir_idle_long_number[] = {
    {MCC_REPORT, kReportWarning, kReportSeconds, 0, kLabelNumberTooLong, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_not_init_error[] = {
    {MCC_REPORT, kReportInfo, kReportSeconds, 0, kLabelNotInit, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_sim_mem_full[] = {
    {MCC_REPORT, kReportWarning, kReportSeconds, 0, kLabelMemoryFull, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_max_name_long[] = {
    {MCC_TASK, SG_DIR, DIR_TASK_MAX_NAME_TEXT, 0, 0, nullptr, 0},
    {MCC_REPORT_MORE, kReportWarning, kReportSeconds, 0, kLabelNameTooLong, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
// The supervisor's refusal: its text from the edit buffer.
const t_mcc mcc_dir_sim_save_error[] = {
    {MCC_REPORT_MORE, kReportWarning, kReportSeconds, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_sim_add_new_save[] = {
    {MCC_BSRP, SG_DIR, DIR_REQ_SIM_SAVE, 0, 0, mcc_dir_sim_save_error, 0},
    {MCC_REPORT, kReportSave, kReportSeconds, 0, kLabelSaved, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
// The name of the card entry: an empty editor as long as the card's name field; back, cancel
// and end leave without saving.
const t_mcc mcc_dir_sim_add_new_input_name[] = {
    {MCC_EBUF, 0, 0, 0, 0, nullptr, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_NAME_LENGTH, 0, 0, nullptr, 0},
    {MCC_SKDISPLAY, SG_DIR, 0, kSoftOk, kSoftExit, nullptr, 0},
    {MCC_EDIT, SG_DIR, kEditPbName, kNameEndKeys, kLabelEnterName, nullptr, 0},
    {MCC_IP, SG_ED, kEdKeyInfo, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, kEdKeyIs, kKeySoftkey2, 0, mcc_dir_idle_exit, 0},
    {MCC_ELSEIF, SG_ED, kEdKeyIs, kKeyCancel, 0, mcc_dir_idle_exit, 0},
    {MCC_ELSEIF, SG_ED, kEdKeyIs, kKeyEnd, 0, mcc_dir_idle_exit, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_SIM_ENTRY_FROM_NUMBER, 0, 0, nullptr, 0},
    {MCC_IF, SG_DIR, IF_DIR_LONG_NUMBER, 1, 0, mcc_dir_idle_long_number, 0},
    {MCC_ELSEIF, SG_DIR, IF_DIR_NAME_TOO_LONG, 0, 0, mcc_dir_max_name_long, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_sim_add_new_save, 0},
};
}  // namespace

// The dialler's number saved in the card's phonebook (see lkdir.h).
const t_mcc lkapp_dir_idle_phonebook_save[] = {
    {MCC_TASK, SG_DIR, DIR_TASK_IDLE_SAVE_FLAG, 1, 0, nullptr, 0},
    {MCC_IF, SG_DIR, IF_DIR_EDIT_NUMBER_LONGER, kNumberDigits, 0, mcc_dir_idle_long_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_NUMBER_ENTRY, 0, 0, nullptr, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_SET_LIST_TYPE, DIR_BOOK_ADN, 0, nullptr, 0},
    {MCC_BSRP, SG_DIR, DIR_REQ_LIST_STATUS, 0, 0, mcc_dir_not_init_error, 0},
    {MCC_IF, SG_DIR, IF_DIR_SIM_BOOK_FULL, 0, 0, mcc_dir_sim_mem_full, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_sim_add_new_input_name, 0},
};
