// The phonebook application's start, its state, the indication, condition and task hooks, its
// answer table, and the answers of the card and handset reads that fill the current entry.
#include <cstdio>
#include <cstring>

#include "Unicode.h"
#include "basictypes.h"
#include "call.h"
#include "cal0if.h"
#include "din3def.h"
#include "dir.h"
#include "dir3list.h"
#include "dir_priv.h"
#include "lk1appdata.h"
#include "lk1text.h"
#include "lk2err.h"
#include "lk3ebuf.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spvdiri.h"
#include "spvneti.h"
#include "tfs.h"
#include "upv0fct.h"

u8 gv_ListType, gv_BackupListType, gv_ListTypeCheck, gv_FdnEnable;
u8 gv_ListAvailable, gv_FdnListAvailable, gv_SdnListAvailable, gv_OwnnbListAvailable, gv_ListEmpty;
u16 gv_NbFullRecords, gv_NbTotalRecordInList, gv_NbTotalRecordInSim, gv_NbFdnRecords, gv_NbTotalRecordInFdnSim;
u8 gv_NbOwnnbRecords, gv_FirstInList, gv_LastInList, gv_FirstFreeInList, gv_LenOwnNBNum, gv_LenOwnNBName, gv_LenVmsName;
u16 gv_SMPBTotalRecord;
u8 gv_AdnNameLength, gv_FdnNameLength, gv_OwnNameLength, gv_SdnNameLength;
char ga_DirName[DIR_NAME_SIZE], ga_DirPhoneNb[DIR_NUMBER_SIZE], ga_DirSimCalllogNb[DIR_NUMBER_SIZE],
    ga_PBNumber[DIR_NUMBER_SIZE], ga_IncallDirPhoneNb[DIR_NUMBER_SIZE];
u8 gv_DirReadTonNpi = 0xFF;
u8 gv_RecordIdPhysical, gv_SaveSimLoc, gv_SelectedOwnNB;
u16 gv_RecordSaveId, gv_RecordId;
u16 gv_LineSimCursor, gv_LineSmpbCursor;
u8 ga_DirAdnNumTotal;
char ga_LineSimName[DIR_NAME_SIZE], ga_LineSimNumber[DIR_NUMBER_SIZE], ga_LineSmpbName[DIR_NUMBER_SIZE],
    ga_LineSmpbNumber[DIR_NUMBER_SIZE];
t_dir_SmpbRecord gs_DirSmpb, gs_IncallDirSmpb, gs_NameCHKDirSmpb, gs_NumCheckDirSmpb;
char ga_DirSMPBPhoneNb[DIR_NUMBER_SIZE], ga_IncallDirSMPBPhoneNb[DIR_NUMBER_SIZE];
u16 gv_SMPBRecordId;
u8 gv_SMPBRecordItemId, gv_SMPBViewRecordItemId, gv_flag_backup_index;
char ga_PBSearchString[DIR_NAME_SIZE];
u8 gv_PBSetGraphic, gv_PBSetAlert;
u16 gv_PBSetAlertDirId;
char gv_PBSetAlertFileName[DIR_FILE_SIZE];
u8 gv_SearchOn, gv_SearchFalse, gv_AddNew, gv_SimFirstNew, gv_ReadSuccess, gv_ReadNextEntry, gv_ScrollUp, gv_ScrollDown,
    gv_NoDisplay, gv_nextsearchCallName, gv_maxnamelong, gv_PrevPosPhonebook, gv_VmSearchOn, gv_OwnNumberFieldEmpty,
    gv_SmsPBInit, gv_SearchByInitial, gv_IdlePBflag, gv_LongNumber, gv_PBNoNumber, gv_LongNum40over;
u8 gv_CutAdrsDialPrep, gv_CutEmailAdrsPb, gv_CutAdrsPb;
u8 gv_SMPBSearchId;
u16 gv_SMPBSearchApplicationId;
char ga_SMPBSearchFilename[DIR_FILE_SIZE];
u8 gv_IrdaSendAllType;
u16 gv_TempSimIndex;
t_dirListBuffer gs_dir_SdnListBuffer[DIR_SDN_ENTRIES], gs_dir_OwnListBuffer[DIR_OWN_ENTRIES],
    gs_dir_VmsListBuffer[DIR_VMS_ENTRIES], gs_dir_VmsTempBuffer;
u16 gv_DirSdnID, gv_DirSdnCnfId, gv_DirOwnnbID, gv_DirVmsIndex;
t_dir_VmsData gs_DirVmsData;
u8 DIR_NUMBER_CMP_LENGTH = 8, CLI_CMP_PHONENUM_LEN = 8;
char gv_SmsPhoneNumber[DIR_SMS_NUMBER_SIZE], gv_SmsName[DIR_NAME_SIZE], gv_SmsPbName[DIR_NAME_SIZE];

namespace {
constexpr u8 kCnf = 1;
constexpr u8 kAlphabetUcs2 = 2;
dir_PhonebookChangeHook g_ChangeHook = nullptr;
// The whole typed number when it is longer than a saved one.
char ga_PBNumber_backup[129];
// A typed number keeps 40 characters, 41 with a leading '+'; a card entry's number field 42.
constexpr std::size_t kNumberDigits = 40, kEntryNumberSize = 43;
constexpr u16 kLabelMax = 2584;
constexpr u16 kEditSizeSlot = 0xFFF1;
constexpr u8 kTonInternational = 0x91;

const char* EditLine() {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  return lk3_3ReadEditBuffer();
}
void WriteEditLine(const char* pp_Text) {
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(pp_Text);
}
std::size_t Length(const char* p, std::size_t n) { return p == nullptr ? 0 : strnlen(p, n); }

// The card entry's name as text: the application's UCS-2 form back to an alpha identifier, decoded.
void SimName(const t_spd_RecordAppi& r, char* pp_Out, u16 vp_Size) {
  const auto* a = reinterpret_cast<const u8*>(r.a_Name);
  u8 alpha[sizeof r.a_Name + 1];
  u16 len = 0;
  if (r.v_Alphabet == kAlphabetUcs2 && a[0] == 0x80) {
    const u16 chars = a[1] <= (sizeof r.a_Name - 2) / 2 ? a[1] : static_cast<u16>((sizeof r.a_Name - 2) / 2);
    alpha[0] = 0x80;
    std::memcpy(alpha + 1, a + 2, 2u * chars);
    len = static_cast<u16>(1 + 2 * chars);
    DecodeSimData(alpha, len, pp_Out, vp_Size);
    return;
  }
  if (r.v_Alphabet == kAlphabetUcs2) {
    DecodeSimData(a, sizeof r.a_Name, pp_Out, vp_Size);
    return;
  }
  // Text: the supervisor's characters (Latin-1) as UTF-8, whole characters.
  std::size_t o = 0;
  for (std::size_t i = 0; i < sizeof r.a_Name && a[i] != 0 && a[i] != 0xFF; ++i) {
    if (a[i] < 0x80) {
      if (o + 1 >= vp_Size) break;
      pp_Out[o++] = static_cast<char>(a[i]);
    } else {
      if (o + 2 >= vp_Size) break;
      pp_Out[o++] = static_cast<char>(0xC0 | a[i] >> 6);
      pp_Out[o++] = static_cast<char>(0x80 | (a[i] & 0x3F));
    }
  }
  pp_Out[o] = '\0';
}
void Number(const char* pp_From, std::size_t vp_FromSize, char* pp_To, std::size_t vp_Size) {
  std::size_t n = 0;
  while (n < vp_FromSize && n + 1 < vp_Size && pp_From[n] != 0 && static_cast<u8>(pp_From[n]) != 0xFF) ++n;
  std::memcpy(pp_To, pp_From, n);
  pp_To[n] = '\0';
}

// A handset record of the store into the phonebook's form (note of vp_NoteChars characters).
void FromStore(const t_smb_RecordSmartMapi& r, t_dir_SmpbRecord* pp_To) {
  *pp_To = {};
  dir2_7ConvNameUCS2toUTF8(r.a_Name, SMPB_NAME_CHARS, pp_To->a_Name, sizeof pp_To->a_Name);
  for (u8 i = 0; i < DIR_SMPB_NUMBERS; ++i)
    Number(r.a_Number[i].s_PhoneNum.a_PhoneNumber, sizeof r.a_Number[i].s_PhoneNum.a_PhoneNumber, pp_To->a_Number[i],
           sizeof pp_To->a_Number[i]);
  dir2_7ConvNameUCS2toUTF8(r.a_Note, SMPB_NOTE_CHARS, pp_To->a_Note, sizeof pp_To->a_Note);
  Number(r.a_EmailAdress, sizeof r.a_EmailAdress, pp_To->a_Email, sizeof pp_To->a_Email);
  pp_To->v_CgId = r.v_CallerGroupSetting;
  pp_To->v_MelId = r.v_MelodySetting;
  pp_To->v_MelodyApplicationId = r.v_MelodyApplicationId;
  Number(r.a_MelodySetting, sizeof r.a_MelodySetting, pp_To->a_MelodyFileName, sizeof pp_To->a_MelodyFileName);
  pp_To->v_GraphicId = r.v_GraphicSetting;
  pp_To->v_GraphicApplicationId = r.v_GraphicApplicationId;
  Number(r.a_GraphicSetting, sizeof r.a_GraphicSetting, pp_To->a_GraphicFileName, sizeof pp_To->a_GraphicFileName);
}
void NoSettings(t_dir_SmpbRecord* pp_To) {
  pp_To->v_CgId = 0;
  pp_To->v_MelId = SMPB_NO_SETTING;
  pp_To->v_MelodyApplicationId = SMPB_NO_APPLICATION;
  pp_To->a_MelodyFileName[0] = '\0';
  pp_To->v_GraphicId = 0;
  pp_To->v_GraphicApplicationId = SMPB_NO_APPLICATION;
  pp_To->a_GraphicFileName[0] = '\0';
}

// The serving network's country code as hexadecimal digits (0x262 for 262; 0 unknown).
u16 CurrentMcc() {
  const u16 bcd = spn1_141GetVisitedMcc();
  const u16 d2 = (bcd >> 12) & 0xF, d1 = (bcd >> 8) & 0xF, d3 = bcd & 0xF;
  if (d1 > 9 || d2 > 9 || d3 > 9) return 0;
  return static_cast<u16>(d1 << 8 | d2 << 4 | d3);
}

// ---- The stand-in chains' steps ------------------------------------------------------------------
void NumberEntry() {
  const char* t = EditLine();
  const std::size_t n = Length(t, sizeof ga_PBNumber_backup - 1);
  const std::size_t keep = t != nullptr && t[0] == '+' ? kNumberDigits + 1 : kNumberDigits;
  std::memset(ga_PBNumber, 0, sizeof ga_PBNumber);
  if (n > keep) {
    std::memcpy(ga_PBNumber, t, keep);
    dir_Copy(ga_PBNumber_backup, sizeof ga_PBNumber_backup, t);
    gv_LongNum40over = 1;
  } else if (n != 0) {
    std::memcpy(ga_PBNumber, t, n);
  }
  gv_PBNoNumber = n == 0 ? 1 : 0;
}
// The octets a name takes on the card: one a character in the GSM default alphabet, else one
// coding octet and two a character (0xFFFF: more characters than a save request holds).
u16 SimNameOctets(const char* pp_Name) {
  u16 units[52];
  const u16 n = dir_Utf8ToUcs2(pp_Name, units, 51, false);
  if (n == 51) return 0xFFFF;
  units[n] = 0;
  return ChkAllASCII(units) ? n : static_cast<u16>(1 + 2 * n);
}
void SimEntryFromNumber() {
  if (Length(ga_PBNumber, sizeof ga_PBNumber) < kEntryNumberSize - 1) {
    dir_Copy(ga_DirPhoneNb, sizeof ga_DirPhoneNb, ga_PBNumber);
    gv_SimFirstNew = 1;
    gv_SaveSimLoc = 0;
  } else {
    gv_LongNumber = 1;
  }
  const char* t = EditLine();
  dir_Copy(ga_DirName, sizeof ga_DirName, t != nullptr ? t : "");
  gv_maxnamelong = SimNameOctets(ga_DirName) > gv_AdnNameLength ? 1 : 0;
}
void MaxNameText() {
  const u8* max = lk_get_text(kLabelMax);
  char line[32];
  std::snprintf(line, sizeof line, "%s. %u", max != nullptr ? reinterpret_cast<const char*>(max) : "",
                static_cast<unsigned>(gv_AdnNameLength));
  WriteEditLine(line);
}
// The number as a dial string: a stored international number without its '+' gets it back; only
// digits, '*', '#' and a leading '+' make a number.
void Dial(const char* pp_Number, u8 vp_TonNpi) {
  cal4_8MoCheckSetup("");
  const std::size_t n = Length(pp_Number, DIR_NUMBER_SIZE - 1);
  if (n == 0) return;
  char dial[DIR_NUMBER_SIZE + 1];
  std::size_t o = 0;
  if (pp_Number[0] != '+' && vp_TonNpi == kTonInternational) dial[o++] = '+';
  for (std::size_t i = 0; i < n; ++i) {
    const char c = pp_Number[i];
    const bool ok = (c >= '0' && c <= '9') || c == '*' || c == '#' || (c == '+' && i == 0);
    if (!ok) return;
    dial[o++] = c;
  }
  dial[o] = '\0';
  cal4_8MoCheckSetup(dial);
}

// Task 65: the message sender's name from the card's or the handset's look-up.
void SenderName() {
  gv_SmsName[0] = '\0';
  if (ga_DirName[0] != '\0' && gv_nextsearchCallName != 1) {
    if (dir_NumbersMatch(gv_SmsPhoneNumber, ga_DirPhoneNb))
      dir_Copy(gv_SmsName, sizeof gv_SmsName, ga_DirName);
    else
      gv_SearchFalse = 1;
    if (gv_FdnEnable != 0) gv_SearchFalse = 0;
  } else if (gv_nextsearchCallName == 1 && gs_DirSmpb.a_Name[0] != '\0') {
    for (const char* nb : gs_DirSmpb.a_Number) {
      if (dir_NumbersMatch(gv_SmsPhoneNumber, nb)) {
        dir_Copy(gv_SmsName, sizeof gv_SmsName, gs_DirSmpb.a_Name);
        break;
      }
    }
  }
  gv_nextsearchCallName = 0;
  dir_Copy(gv_SmsPbName, sizeof gv_SmsPbName, gv_SmsName);
}
}  // namespace

// ---- Shared helpers --------------------------------------------------------------------------------
u16 dir_AppiList(u8 vp_Book) {
  switch (vp_Book) {
    case DIR_BOOK_ADN:
      return SPD_APPI_ADN;
    case DIR_BOOK_FDN:
      return SPD_APPI_FDN;
    case DIR_BOOK_SDN:
      return SPD_APPI_SDN;
    case DIR_BOOK_OWN:
      return SPD_APPI_MSISDN;
    case DIR_BOOK_VMS:
      return SPD_APPI_MBOXN;
    default:
      return 0;
  }
}

void dir_Send(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Size) {
  const u16 size = static_cast<u16>(UPV_APPI_HEADER_SIZE + vp_Size);
  auto* m = static_cast<u8*>(RtkGetMemory(size));
  if (m == nullptr) return;
  std::memset(m, 0, UPV_APPI_HEADER_SIZE);
  if (vp_Size != 0) std::memcpy(m + UPV_APPI_HEADER_SIZE, pp_Body, vp_Size);
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  h->v_Length = size;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, vp_To), vp_Op, h);
}

void dir_Copy(char* pp_To, std::size_t vp_Size, const char* pp_From) {
  std::size_t n = Length(pp_From, vp_Size - 1);
  // Never cut a UTF-8 character: step back over a partial one at the cut.
  if (pp_From != nullptr && n == vp_Size - 1 && (static_cast<u8>(pp_From[n]) & 0xC0) == 0x80)
    while (n > 0 && (static_cast<u8>(pp_From[n]) & 0xC0) == 0x80) --n;
  if (n != 0) std::memmove(pp_To, pp_From, n);
  pp_To[n] = '\0';
}

void dir_ErrorText(const t_MsgHeader* pp_Msg, u16 vp_ErrOp) {
  u8 select = 0, cause = 0;
  if (pp_Msg != nullptr && upv_BodyLen(pp_Msg) >= 2) {
    select = upv_Body(pp_Msg)[0];
    cause = upv_Body(pp_Msg)[1];
  }
  const u8* t = lk2_13ErrorText(vp_ErrOp, select, cause);
  WriteEditLine(t != nullptr ? reinterpret_cast<const char*>(t) : "");
}

void dir_SetPhonebookChangeHook(dir_PhonebookChangeHook pp_Hook) { g_ChangeHook = pp_Hook; }
void dir_TellMessages(const char* pp_Number, const char* pp_Name, u8 vp_Kind) {
  if (g_ChangeHook != nullptr) g_ChangeHook(pp_Number, pp_Name, vp_Kind);
}

int dir2_4TFSFileExistCheck(u16 vp_ApplicationId, const char* pp_Name) {
  if (pp_Name == nullptr || pp_Name[0] == '\0') return 1;
  return TFFS_06GetFileStatus(vp_ApplicationId, pp_Name) == 0 ? 0 : 1;
}

// ---- Answers of the reads ------------------------------------------------------------------------
void CaseRP_BSRP_DIR_READ(const t_MsgHeader* pp_Msg, u8 vp_Kind, u16 vp_Purpose) {
  t_spd_AppiReadCnf c{};
  const bool ok = vp_Kind == kCnf && pp_Msg != nullptr && upv_BodyLen(pp_Msg) >= sizeof c;
  if (ok) std::memcpy(&c, upv_Body(pp_Msg), sizeof c);
  if (!ok || c.v_RecordValid != 0) {
    gv_ReadSuccess = 0;
    ga_DirName[0] = '\0';
    if (vp_Purpose != DIR_READ_BY_NUMBER) ga_DirPhoneNb[0] = '\0';
    gv_DirReadTonNpi = 0xFF;
    if (!ok && vp_Purpose != DIR_READ_BY_NUMBER) dir_ErrorText(pp_Msg, APPI_DIR_READ_ERR);
    return;
  }
  SimName(c.s_Record, ga_DirName, sizeof ga_DirName);
  Number(c.s_Record.s_PhoneNum.a_PhoneNumber, sizeof c.s_Record.s_PhoneNum.a_PhoneNumber, ga_DirPhoneNb,
         sizeof ga_DirPhoneNb);
  gv_DirReadTonNpi = c.s_Record.s_PhoneNum.v_TonNpi;
  gv_RecordIdPhysical = c.v_RecordIdPhysical;
  if (vp_Purpose != DIR_READ_BY_NUMBER && vp_Purpose != DIR_READ_INCALL) {
    gv_LineSimCursor = c.v_RecordIdAlpha;
    dir_Copy(ga_LineSimName, sizeof ga_LineSimName, ga_DirName);
    dir_Copy(ga_LineSimNumber, sizeof ga_LineSimNumber, ga_DirPhoneNb);
  }
  gv_ReadSuccess = 1;
}

void CaseRP_BSRP_DIR_READ_SMPB(const t_MsgHeader* pp_Msg, u8 vp_Kind, u16 vp_Purpose) {
  t_smb_MapiReadCnf c{};
  if (vp_Kind != kCnf || pp_Msg == nullptr || upv_BodyLen(pp_Msg) < sizeof c) {
    gv_ReadSuccess = 0;
    gv_PBSetGraphic = gv_PBSetAlert = 0xFF;
    gv_PBSetAlertDirId = 0xFFFF;
    gv_PBSetAlertFileName[0] = '\0';
    switch (vp_Purpose) {
      case DIR_SMPB_READ_CALL:
        NoSettings(&gs_IncallDirSmpb);
        gs_IncallDirSmpb.a_Name[0] = '\0';
        break;
      case DIR_SMPB_READ_SAME_NUMBER:
        gs_NumCheckDirSmpb.a_Name[0] = '\0';
        break;
      case DIR_SMPB_READ_SAME_NAME:
      case DIR_SMPB_READ_SAME_NAME_NEXT:
        gs_NameCHKDirSmpb.a_Email[0] = '\0';
        break;
      default:
        gs_DirSmpb.a_Name[0] = '\0';
        if (vp_Purpose == DIR_SMPB_READ_SMS) gv_SmsPbName[0] = '\0';
        break;
    }
    return;
  }
  std::memcpy(&c, upv_Body(pp_Msg), sizeof c);
  gv_SMPBRecordId = c.v_RecordId;
  switch (vp_Purpose) {
    case DIR_SMPB_READ_CALL: {
      FromStore(c.s_Record, &gs_IncallDirSmpb);
      // A melody or picture file that is no longer in its media directory counts as none.
      t_dir_SmpbRecord& r = gs_IncallDirSmpb;
      if (r.v_MelId == SMPB_NO_SETTING && r.v_MelodyApplicationId != SMPB_NO_APPLICATION &&
          dir2_4TFSFileExistCheck(r.v_MelodyApplicationId, r.a_MelodyFileName) != 0) {
        r.v_MelodyApplicationId = SMPB_NO_APPLICATION;
        r.a_MelodyFileName[0] = '\0';
      }
      if (r.v_GraphicId == SMPB_NO_SETTING && r.v_GraphicApplicationId != SMPB_NO_APPLICATION &&
          dir2_4TFSFileExistCheck(r.v_GraphicApplicationId, r.a_GraphicFileName) != 0) {
        r.v_GraphicId = 0;
        r.v_GraphicApplicationId = SMPB_NO_APPLICATION;
        r.a_GraphicFileName[0] = '\0';
      }
      gv_nextsearchCallName = 1;
      gv_ReadSuccess = 1;
      break;
    }
    case DIR_SMPB_READ_SAME_NUMBER: {
      t_dir_SmpbRecord r;
      FromStore(c.s_Record, &r);
      gs_NumCheckDirSmpb = {};
      std::memcpy(gs_NumCheckDirSmpb.a_Name, r.a_Name, sizeof r.a_Name);
      std::memcpy(gs_NumCheckDirSmpb.a_Number, r.a_Number, sizeof r.a_Number);
      gv_ReadSuccess = 1;
      gv_nextsearchCallName = 1;
      break;
    }
    case DIR_SMPB_READ_SAME_NAME:
    case DIR_SMPB_READ_SAME_NAME_NEXT:
      FromStore(c.s_Record, &gs_NameCHKDirSmpb);
      break;
    default:
      FromStore(c.s_Record, &gs_DirSmpb);
      if (vp_Purpose == DIR_SMPB_READ_SMS) gv_nextsearchCallName = 1;
      gv_ReadSuccess = 1;
      break;
  }
}

// ---- Hooks -----------------------------------------------------------------------------------------
void dir0_0init() {
  gv_ListType = DIR_BOOK_ADN;
  gv_SearchFalse = 1;
  DIR_NUMBER_CMP_LENGTH = CLI_CMP_PHONENUM_LEN = 8;
  gv_SearchOn = gv_AddNew = gv_ReadSuccess = gv_ScrollUp = gv_ScrollDown = gv_PBNoNumber = gv_LongNumber = 0;
  gv_ListAvailable = gv_FdnListAvailable = gv_FdnEnable = gv_ListEmpty = 0;
  gv_NbFullRecords = gv_NbFdnRecords = gv_RecordId = 0;
  gv_RecordIdPhysical = 0;
  gv_MclCount = 0;
  gv_SMPBRecordItemId = gv_SMPBViewRecordItemId = gv_FirstFreeInList = gv_SimFirstNew = 0;
  gv_OwnNumberFieldEmpty = gv_VmSearchOn = 0;
  gs_DirVmsData.v_VmsAvailInSim = 0;
  gs_DirVmsData.v_VmsPbFlag = 0;
  // What the idle dialler's save and the dial steps keep.
  gv_CutAdrsDialPrep = gv_CutEmailAdrsPb = gv_CutAdrsPb = 0;
  gv_IdlePBflag = gv_maxnamelong = gv_LongNum40over = gv_SaveSimLoc = 0;
  gv_NbTotalRecordInSim = gv_NbTotalRecordInList = gv_RecordSaveId = 0;
  ga_DirName[0] = ga_DirPhoneNb[0] = ga_PBNumber[0] = ga_PBNumber_backup[0] = '\0';
  gv_DirReadTonNpi = 0xFF;
  gv_NbSdnRecords = 0;
  v_CountSIMSearchIndex = v_CountSearchIndex = 0;
  dir3_StartTop();
}

void dir0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  if (pp_Mcc == nullptr || pp_Mcc->v_attrib2 != IP_DIR_VMS_LIST_STATUS) return;
  const auto* m = static_cast<const t_MsgHeader*>(v_inparam);
  t_spd_AppiListStatus s{};
  if (m == nullptr || m->v_OperationType != APPI_DIR_LIST_STATUS_IND || upv_BodyLen(m) < sizeof s) return;
  std::memcpy(&s, upv_Body(m), sizeof s);
  if (s.v_ListTypeOnAppi != SPD_APPI_MBOXN) return;
  gs_DirVmsData.v_VmsAvailInSim = s.v_NbTotalRecordInListSIM != 0 ? 2 : 1;
  spd_SetPhoneNumLevel(1);
}

bool dir0_4if(void*, const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case IF_DIR_LONG_NUMBER:
      return gv_LongNumber == pp_Mcc->v_attrib3;
    case IF_DIR_NAME_TOO_LONG:
      return gv_maxnamelong == 1;
    case IF_DIR_SIM_BOOK_FULL:
      return gv_NbFullRecords == gv_NbTotalRecordInSim;
    case IF_DIR_EDIT_NUMBER_LONGER: {
      const char* t = EditLine();
      const std::size_t n = Length(t, sizeof ga_PBNumber_backup);
      const std::size_t limit = t != nullptr && t[0] == '+' ? pp_Mcc->v_attrib3 + 1u : pp_Mcc->v_attrib3;
      if (n <= limit) return false;
      gv_phonenumlong_flag = 1;
      return true;
    }
    default:  // the conditions of the screens still to come are not served yet
      return false;
  }
}

void dir0_5task(const t_mcc* pp_Mcc) {
  DIR_NUMBER_CMP_LENGTH = CLI_CMP_PHONENUM_LEN = dir_CompareLength(CurrentMcc());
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
    case DIR_TASK_SMS_SENDER_NAME:
      SenderName();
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
    case DIR_TASK_PREPARE_DIAL_READ:
      ga_DirPhoneNb[0] = '\0';
      gv_DirReadTonNpi = 0xFF;
      gs_dir_VmsListBuffer[0] = {};
      if (pp_Mcc->v_attrib3 == DIR_DIAL_MAILBOX) {
        gv_DirVmsIndex = 1;
      } else {
        gv_ListType = DIR_BOOK_ADN;
        gv_SaveSimLoc = Digit_Value;
      }
      return;
    case DIR_TASK_DIAL_READ:
      if (pp_Mcc->v_attrib3 == DIR_DIAL_MAILBOX)
        Dial(gs_dir_VmsListBuffer[0].v_ListPhoneNb, gv_DirReadTonNpi);
      else
        Dial(ga_DirPhoneNb, gv_DirReadTonNpi);
      return;
    case TASK_DIR_SMPB_DSP_NAME:
      CaseTASK_DIR_SMPB_DSP_NAME();
      return;
    case TASK_DIR_NEXT_LINE:
      if (CurrentDirection == 0)
        TotalNextDownScroll();
      else
        TotalNextUpScroll();
      return;
    case TASK_DIR_SMPB_SCROLL_UP_NEW:
      CaseTASK_DIR_SMPB_SCROLL_UP_NEW();
      return;
    case TASK_DIR_SMPB_SCROLL_DOWN_NEW:
      CaseTASK_DIR_SMPB_SCROLL_DOWN_NEW();
      return;
    case TASK_DIR_SIM_SMPB_SELECTION:
      CaseTASK_DIR_SIM_SMPB_SELECTION();
      return;
    case TASK_DIR_SIM_SMPB_SELECTION_BY_READ: {
      const char* typed = EditLine();
      CaseTASK_DIR_SIM_SMPB_SELECTION_BY_READ(typed != nullptr ? typed : "");
      return;
    }
    default:  // the tasks of the screens still to come do nothing yet
      return;
  }
}

const t_ce ga_dir_cnf_err_tab[LK_DIR_REQUESTS] = {
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},
    {APPI_DIR_SAVE_CNF, APPI_DIR_SAVE_ERR},
    {APPI_DIR_DELETE_CNF, APPI_DIR_DELETE_ERR},
    {APPI_DIR_LIST_STATUS_CNF, APPI_DIR_LIST_STATUS_ERR},
    {APPI_DIR_RESTRICTION_CNF, 0},
    {APPI_DIR_CHANGE_MODE_CNF, APPI_DIR_CHANGE_MODE_ERR},
    {MAPI_SMPB_READ_CNF, MAPI_SMPB_READ_ERR},
    {MAPI_SMPB_LIST_STATUS_CNF, MAPI_SMPB_LIST_STATUS_ERR},
    {MAPI_SMPB_COMPLETE_COPY_CNF, MAPI_SMPB_COMPLETE_COPY_ERR},
    {MAPI_SMPB_COMPLETE_COPY_CNF, MAPI_SMPB_COMPLETE_COPY_ERR},
    {MAPI_SMPB_ABORT_COMPLETE_COPY_CNF, MAPI_SMPB_COMPLETE_COPY_ERR},
    {MAPI_SMPB_ABORT_DELETE_ALL_CNF, MAPI_SMPB_DELETE_ERR},
    {MAPI_SMPB_DELETE_CNF, MAPI_SMPB_DELETE_ERR},
    {MAPI_SMPB_DELETE_CNF, MAPI_SMPB_DELETE_ERR},
    {MAPI_SMPB_SAVE_CNF, MAPI_SMPB_SAVE_ERR},
    {MAPI_SMPB_READ_CNF, MAPI_SMPB_READ_ERR},
    {MAPI_SMPB_DELETE_CNF, MAPI_SMPB_DELETE_ERR},
    {MAPI_SMPB_READ_CNF, MAPI_SMPB_READ_ERR},
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},
    {MAPI_SMPB_SEARCH_BY_SETTING_VALUE_CNF, MAPI_SMPB_SEARCH_BY_SETTING_VALUE_ERR},
    {MAPI_SMPB_SEARCH_BY_SETTING_VALUE_CNF, MAPI_SMPB_SEARCH_BY_SETTING_VALUE_ERR},
    {MAPI_SMPB_SEARCH_BY_SETTING_VALUE_CNF, MAPI_SMPB_SEARCH_BY_SETTING_VALUE_ERR},
    {MAPI_SMPB_SEARCH_BY_EMAIL_CNF, MAPI_SMPB_SEARCH_BY_EMAIL_ERR},
};
