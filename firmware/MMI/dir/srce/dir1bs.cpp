// The phonebook's requests to the card's phonebook supervisor (process 42) and to the handset's
// phonebook store (process 81), and what their confirmations and errors change.
#include <cstdio>
#include <cstring>

#include "Unicode.h"
#include "basictypes.h"
#include "din3def.h"
#include "dir.h"
#include "dir_priv.h"
#include "lk1appdata.h"
#include "lk2err.h"
#include "lk3ebuf.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spvdiri.h"
#include "upv0fct.h"

namespace {
// The message kind that counts as a positive confirmation. The answer functions treat any other
// kind as a failure, and some callers pass 2 to force that path.
constexpr u8 kCnf = 1;
constexpr u8 kAlphabetUcs2 = 2, kAlphabetText = 4, kAlphabetNone = 1;
// Research types of the card's reads.
constexpr u8 kByNumber = 1, kFdnByPosition = 5, kAdnByPosition = 6, kByPhysical = 10, kSdnByPhysical = 11,
             kPhysicalNext = 13;
// Research types of the handset store's requests.
constexpr u8 kSmpbByNumber = 1, kSmpbByPosition = 2, kSmpbSameName = 3, kSmpbByName = 4;
// Sent as the record id of the card searches by number, where the number selects the entry and no
// position is known.
constexpr u16 kAnyRecord = 0xFFFF;
// The defence codes: a list status of no book, a delete of a book that has none.
constexpr u32 kErrListStatusBook = 0x84000204u, kErrDeleteBook = 0x84010303u;
// The mailbox number: 40 digits, 41 with a leading '+'; its name at most 14 octets by default.
constexpr std::size_t kVmsDigits = 40;
constexpr u8 kVmsDefaultName = 14;
// The characters of a searched name: as many as the 42-octet field holds behind the coding and
// count octets (20; 21 would run into the initials field).
constexpr u16 kSearchFieldChars = (42 - 2) / 2;
constexpr u16 kSmpbSearchChars = kSearchFieldChars, kSimSearchChars = kSearchFieldChars;
// The prefixes of a presentation choice, removed before a number is looked up in the handset store.
constexpr char kClirOn[] = "*31#", kClirOff[] = "#31#";
// The prefix length counts the four characters without the terminator; both prefixes have the same
// length, so one skip serves either.
constexpr std::size_t kClirLength = 4, kSmpbNumberLength = 38;

// The position is set before the read because the read takes no position of its own. The result
// may be null, which callers treat as no text typed.
const char* EditLine() {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  return lk3_3ReadEditBuffer();
}
// A length bounded by n, so p need not be terminated within the first n characters; a null pointer
// counts as an empty text.
std::size_t Length(const char* p, std::size_t n) { return p == nullptr ? 0 : strnlen(p, n); }

// The card list of the book for reads that name ADN or FDN only.
u16 AdnOrFdn() { return gv_ListType == DIR_BOOK_FDN ? SPD_APPI_FDN : SPD_APPI_ADN; }
// Unlike AdnOrFdn, this follows the FDN mode flag and ignores the book selected in gv_ListType.
// The two can therefore name different lists at the same moment.
u16 AdnOrFdnByMode() { return gv_FdnEnable != 0 ? SPD_APPI_FDN : SPD_APPI_ADN; }

// A name searched for, as the supervisors take it: 0x80, the count, the upper-cased characters
// most significant octet first; the count (0: no text).
u16 PutSearchName(const char* pp_Text, u8* pp_Out, u16 vp_MaxChars) {
  u16 units[kSearchFieldChars];
  // Keeps the conversion inside units and the result inside a 42-octet field: 20 characters take 2
  // + 2 * 20 = 42 octets.
  if (vp_MaxChars > kSearchFieldChars) vp_MaxChars = kSearchFieldChars;
  const u16 n = dir_Utf8ToUcs2(pp_Text, units, vp_MaxChars, true);
  // Nothing is written in this case. The caller's zeroed field stays as it was, and the 0 tells
  // the caller to fall back to a read by position.
  if (n == 0) return 0;
  // For example, "ab" becomes 80 02 00 41 00 42: the coding, two characters, then the upper-cased
  // letters.
  pp_Out[0] = 0x80;
  pp_Out[1] = static_cast<u8>(n);
  for (u16 i = 0; i < n; ++i) {
    pp_Out[2 + 2 * i] = static_cast<u8>(units[i] >> 8);
    pp_Out[3 + 2 * i] = static_cast<u8>(units[i]);
  }
  return n;
}
// A number searched for, as its characters.
void PutSearchNumber(const char* pp_Number, char* pp_Out, std::size_t vp_Size) {
  // No terminator is added, so the caller must pass a zeroed field. A number that fills the field
  // completely goes out without one.
  const std::size_t n = Length(pp_Number, vp_Size);
  if (n != 0) std::memcpy(pp_Out, pp_Number, n);
}
// A number for the handset store: "*31#" or "#31#" removed, the rest cut to 38 characters.
void PutSmpbNumber(const char* pp_Number, u8* pp_Out) {
  // A null number is handled as an empty one. As an example, "*31#0123" is sent as "0123"; one
  // prefix at most is removed. As no terminator is written, the output field must already be
  // zeroed.
  const char* p = pp_Number != nullptr ? pp_Number : "";
  if (std::strncmp(p, kClirOn, kClirLength) == 0 || std::strncmp(p, kClirOff, kClirLength) == 0) p += kClirLength;
  const std::size_t n = Length(p, kSmpbNumberLength);
  if (n != 0) std::memcpy(pp_Out, p, n);
}

// dir2_0GetRecordId: the location typed, the decimal value of the edit line without its last character.
u16 TypedLocation() {
  // An edit line of "12#" gives 12, since the last character is left out of the loop. A null,
  // empty or one-character line gives 0.
  const char* t = EditLine();
  const std::size_t n = Length(t, DIR_NUMBER_SIZE);
  unsigned v = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Conversion ends at the first character that is not a digit and keeps the value reached so
    // far.
    if (t[i] < '0' || t[i] > '9') break;
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    // The clamp is applied after every digit, so the next multiplication starts from 65535 at most
    // and cannot overflow; "70000#" gives 65535.
    if (v > 0xFFFF) v = 0xFFFF;
  }
  return static_cast<u16>(v);
}

// Builds one read request for the card. vp_Mode decides the list, the record and the research
// type, while the rest of the input comes from globals. Some modes advance a counter here, before
// the answer arrives, and dir0_2rp relies on that to find the slot to fill.
void dir1_0SendReadReq(u16 vp_Mode) {
  // Zeroed because the search helpers write neither terminators nor padding, and most modes leave
  // the search fields untouched.
  t_spd_AppiReadReq q{};
  q.v_Alphabet = kAlphabetText;
  switch (vp_Mode) {
    // These three modes differ in where the number comes from; the list is that of the selected
    // book in each case.
    case DIR_READ_INCALL:
    case DIR_READ_BY_NUMBER:
    case DIR_READ_PB_NUMBER:
      q.v_ListTypeOnAppi = dir_AppiList(gv_ListType);
      q.v_RecordId = kAnyRecord;
      q.v_ResearchType = kByNumber;
      PutSearchNumber(vp_Mode == DIR_READ_INCALL      ? ga_IncallDirPhoneNb
                      : vp_Mode == DIR_READ_BY_NUMBER ? ga_DirPhoneNb
                                                      : ga_PBNumber,
                      q.a_SearchedString, sizeof q.a_SearchedString);
      if (vp_Mode == DIR_READ_PB_NUMBER) gv_nextsearchCallName = 0;
      gv_NoDisplay = 1;
      break;
    case DIR_READ_TYPED_LOCATION:
      q.v_ListTypeOnAppi = AdnOrFdnByMode();
      q.v_RecordId = TypedLocation();
      q.v_ResearchType = kByPhysical;
      // The typed location becomes the current physical record, so a later save, delete or
      // physical read that uses gv_RecordIdPhysical refers to it.
      gv_RecordIdPhysical = static_cast<u8>(q.v_RecordId);
      ga_DirAdnNumTotal = static_cast<u8>(q.v_RecordId);
      break;
    case DIR_READ_SAVED_LOCATION:
      q.v_ListTypeOnAppi = dir_AppiList(gv_ListType);
      q.v_RecordId = gv_SaveSimLoc;
      q.v_ResearchType = kByPhysical;
      break;
    case DIR_READ_OWN:
      q.v_ListTypeOnAppi = SPD_APPI_MSISDN;
      // The request carries the old value and the counter moves on. ListStatusAnswer sets it to 1,
      // so the first read asks for record 1 and leaves 2, and the answer goes to slot 2 - 2 = 0.
      q.v_RecordId = gv_DirOwnnbID++;
      q.v_ResearchType = kByPhysical;
      break;
    case DIR_READ_SDN:
      q.v_ListTypeOnAppi = SPD_APPI_SDN;
      // This counter serves the requests alone. The answers are placed by gv_DirSdnCnfId, so the
      // two may drift apart when a read fails.
      q.v_RecordId = gv_DirSdnID++;
      q.v_ResearchType = kSdnByPhysical;
      break;
    case DIR_READ_TEMP_INDEX:
      q.v_ListTypeOnAppi = AdnOrFdn();
      q.v_RecordId = gv_TempSimIndex;
      q.v_ResearchType = q.v_ListTypeOnAppi == SPD_APPI_FDN ? kFdnByPosition : kAdnByPosition;
      break;
    case DIR_READ_PHYSICAL:
    case DIR_READ_PHYSICAL_NEXT:
      q.v_ListTypeOnAppi = AdnOrFdnByMode();
      q.v_RecordId = gv_RecordIdPhysical;
      q.v_ResearchType = vp_Mode == DIR_READ_PHYSICAL ? kPhysicalNext : kSdnByPhysical;
      break;
    case DIR_READ_LAST:
      q.v_ListTypeOnAppi = AdnOrFdn();
      q.v_RecordId = gv_NbFullRecords;
      q.v_ResearchType = kAdnByPosition;
      break;
    case DIR_READ_VMS:
      q.v_ListTypeOnAppi = SPD_APPI_MBOXN;
      // Advanced like the own-number counter: the answer is stored at gv_DirVmsIndex - 2.
      q.v_RecordId = gv_DirVmsIndex++;
      q.v_ResearchType = kByPhysical;
      break;
    // Browsing by position. The flags are tested in a fixed order: a search wins over scrolling
    // up, that over scrolling down, then the saved cursor, and with none set the reading starts
    // again at record 1.
    default: {
      q.v_ListTypeOnAppi = AdnOrFdn();
      q.v_ResearchType = kAdnByPosition;
      const bool fdn = q.v_ListTypeOnAppi == SPD_APPI_FDN;
      // The record count doubles as the position of the last entry, because positions start at 1.
      const u16 last = fdn ? gv_NbFdnRecords : gv_NbFullRecords;
      if (gv_SearchOn != 0) {
        const char* t = EditLine();
        if (t == nullptr) {
          q.a_SearchedString_Initials[0] = 127;
          q.v_RecordId = 1;
        } else if (PutSearchName(t, reinterpret_cast<u8*>(q.a_SearchedString), kSimSearchChars) != 0) {
          // A name search is sent with record 0 and the UCS-2 alphabet, matching the form
          // PutSearchName wrote.
          q.v_Alphabet = kAlphabetUcs2;
          q.v_RecordId = 0;
        } else {
          // Text that yields no characters cannot be searched for, so the list is shown from its
          // first record.
          q.v_RecordId = 1;
        }
        gv_SearchOn = 0;
      } else if (gv_ScrollUp != 0) {
        // Scrolling up wraps: from 3 it goes to 2, and from 1 in a list of 50 it goes to 50. With
        // an empty list the count is 0, and so is the record asked for.
        gv_RecordId = gv_RecordId <= 1 ? last : static_cast<u16>(gv_RecordId - 1);
        q.v_RecordId = gv_RecordId;
      } else if (gv_ScrollDown != 0) {
        // Scrolling down past the end wraps to record 1 in the FDN list, whereas in the ADN list
        // the cursor stays where it is.
        if (gv_RecordId < last)
          ++gv_RecordId;
        else if (fdn)
          gv_RecordId = 1;
        q.v_RecordId = gv_RecordId;
      } else if (gv_ReadNextEntry != 0 || vp_Mode == 3) {
        // Reads at the cursor that SimSaveAnswer sets after changing an entry. gv_RecordId is left
        // alone, so later scrolling goes on from the earlier position.
        q.v_RecordId = gv_LineSimCursor;
      } else {
        gv_RecordId = 1;
        q.v_RecordId = 1;
      }
      // The flags work once: each must be set again before the next read. A search drops a pending
      // scroll too, and gv_ReadSuccess stays 0 until an answer sets it.
      gv_ScrollUp = gv_ScrollDown = gv_ReadSuccess = gv_ReadNextEntry = 0;
      break;
    }
  }
  dir_Send(PROCESS_SPD, APPI_DIR_READ_REQ, &q, sizeof q);
}

// The name of a card entry in the save request: GSM default alphabet text when every character
// has a code there (the supervisor writes those codes), else a UCS-2 alpha identifier of at most
// vp_MaxBytes octets in the application's form.
void PutSimName(const char* pp_Name, u8 vp_MaxBytes, t_spd_RecordAppi* pp_Record) {
  // Holds as many units as the name field has octets. The conversion is limited to one less, which
  // leaves room for the terminator at units[n].
  u16 units[sizeof pp_Record->a_Name];
  const u16 n = dir_Utf8ToUcs2(pp_Name, units, static_cast<u16>(sizeof pp_Record->a_Name - 1), false);
  // ChkAllASCII is given no length, so the text has to end with a zero.
  units[n] = 0;
  std::memset(pp_Record->a_Name, 0, sizeof pp_Record->a_Name);
  pp_Record->v_Alphabet = kAlphabetText;
  if (ChkAllASCII(units)) {
    for (u16 i = 0; i < n; ++i) pp_Record->a_Name[i] = static_cast<char>(units[i]);
    return;
  }
  u8 alpha[sizeof pp_Record->a_Name];
  // The limit is the smaller of the card's name length and the local buffer.
  const u16 max = vp_MaxBytes < sizeof alpha ? vp_MaxBytes : static_cast<u16>(sizeof alpha);
  const u16 len = UI_ConvertUnicodeToAlphaIDDalcor(alpha, units, max, n);
  // Both results mean that no identifier was produced. The entry is then sent with its name field
  // zeroed and the alphabet saying there is none, so the number can still be saved.
  if (len == 0xFFFF || len == 0) {
    pp_Record->v_Alphabet = kAlphabetNone;
    return;
  }
  auto* out = reinterpret_cast<u8*>(pp_Record->a_Name);
  if (alpha[0] == 0x80) {
    // The application's form of 0x80: the coding, the count, the characters.
    const u16 chars = static_cast<u16>((len - 1) / 2);
    // The count octet is inserted behind the coding octet. For three characters, len is 7, chars
    // is (7 - 1) / 2 = 3, and the field becomes 80 03 followed by six octets. FillListEntry does
    // the reverse.
    out[0] = 0x80;
    out[1] = static_cast<u8>(chars);
    std::memcpy(out + 2, alpha + 1, 2u * chars);
  } else {
    // Identifiers with another coding octet are passed on unchanged.
    std::memcpy(out, alpha, len);
  }
  pp_Record->v_Alphabet = kAlphabetUcs2;
}

// Sends the edited entry to the card. The record is chosen in order: a preselected location for a
// new entry, the selected own number, 0 for an added entry, else the current physical record.
// gv_AddNew and gv_SimFirstNew stay set here because SimSaveAnswer needs them to tell an addition
// from a change.
void dir1_1SendSaveReq() {
  gv_maxnamelong = 0;
  t_spd_AppiSaveReq q{};
  q.v_ListTypeOnAppi = dir_AppiList(gv_ListType);
  if (gv_SimFirstNew != 0) {
    q.v_RecordIdPhysical = gv_SaveSimLoc;
    gv_RecordIdPhysical = gv_SaveSimLoc;
  } else if (gv_ListType == DIR_BOOK_OWN) {
    q.v_RecordIdPhysical = gv_SelectedOwnNB;
  } else if (gv_AddNew != 0) {
    // Record 0 names no location; the confirmation reports where the entry went, and SimSaveAnswer
    // keeps that in gv_SaveSimLoc.
    q.v_RecordIdPhysical = 0;
  } else {
    q.v_RecordIdPhysical = gv_RecordIdPhysical;
  }
  q.s_Record.s_PhoneNum.v_TonNpi = 0xFF;  // the supervisor takes the type from a leading '+'
  q.s_Record.s_PhoneNum.v_Config = 0;
  dir_Copy(q.s_Record.s_PhoneNum.a_PhoneNumber, sizeof q.s_Record.s_PhoneNum.a_PhoneNumber, ga_DirPhoneNb);
  const char* name = ga_DirName;
  u8 max = gv_AdnNameLength;
  switch (gv_ListType) {
    case DIR_BOOK_FDN:
      max = gv_FdnNameLength;
      break;
    case DIR_BOOK_OWN:
      max = gv_OwnNameLength;
      break;
    case DIR_BOOK_VMS: {
      // Replaces the record chosen above. The mailbox index starts at 0 and the card's records at
      // 1, so index 0 is saved as record 1.
      q.v_RecordIdPhysical = static_cast<u8>(gs_DirVmsData.v_VmsCurIndex + 1);
      name = gs_dir_VmsTempBuffer.v_ListName;
      const char* nb = gs_dir_VmsTempBuffer.v_ListPhoneNb;
      // The '+' is not counted as a digit, hence one more character is kept when the number begins
      // with it.
      const std::size_t keep = nb[0] == '+' ? kVmsDigits + 1 : kVmsDigits;
      // The field already holds ga_DirPhoneNb. Without clearing it, a shorter mailbox number would
      // be followed by leftover digits, as the copy adds no terminator.
      std::memset(q.s_Record.s_PhoneNum.a_PhoneNumber, 0, sizeof q.s_Record.s_PhoneNum.a_PhoneNumber);
      std::memcpy(q.s_Record.s_PhoneNum.a_PhoneNumber, nb, Length(nb, keep));
      max = gv_LenVmsName;
      break;
    }
    default:
      break;
  }
  PutSimName(name, max, &q.s_Record);
  if (gv_ListType == DIR_BOOK_ADN || gv_ListType == DIR_BOOK_FDN) gv_PrevPosPhonebook = 1;
  dir_Send(PROCESS_SPD, APPI_DIR_SAVE_REQ, &q, sizeof q);
}

// Returns false when no request was sent, and dir0_1bs hands that on to its caller. For own
// numbers and mailboxes the record is first put into the shared gv_RecordIdPhysical.
bool SendDelete(u16 vp_A3) {
  t_spd_AppiDeleteReq q{};
  switch (gv_ListType) {
    case DIR_BOOK_ADN:
    case DIR_BOOK_FDN:
      break;
    case DIR_BOOK_OWN:
      gv_RecordIdPhysical = gv_SelectedOwnNB;
      break;
    case DIR_BOOK_VMS:
      gv_RecordIdPhysical = static_cast<u8>(gs_DirVmsData.v_VmsCurIndex + 1);
      break;
    default:
      // No other book can be deleted from: a list type 0 would reach the ADN list.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kErrDeleteBook);
      return false;
  }
  q.v_ListTypeOnAppi = dir_AppiList(gv_ListType);
  // Record 0 stands for the whole list; otherwise the current physical record is deleted.
  q.v_RecordIdPhysical = vp_A3 == DIR_DELETE_ALL_OF_LIST ? 0 : gv_RecordIdPhysical;
  dir_Send(PROCESS_SPD, APPI_DIR_DELETE_REQ, &q, sizeof q);
  return true;
}

void SendListStatus(u16 vp_A3) {
  // Must come before the list is chosen below. The flag also outlives the request, since
  // ListStatusAnswer reads it to decide which book the answer belongs to.
  if (vp_A3 != DIR_LIST_STATUS_KEEP_VMS_SEARCH) gv_VmSearchOn = 0;
  t_spd_AppiListStatusReq q{};
  q.v_InitialSortMode = 2;
  q.v_ListTypeOnAppi = gv_VmSearchOn != 0 ? SPD_APPI_MBOXN : dir_AppiList(gv_ListType);
  // A sort request replaces the list picked above with ADN or FDN, whichever book or mailbox
  // search is active.
  if (vp_A3 == DIR_LIST_STATUS_SORT) {
    q.v_ListTypeOnAppi = AdnOrFdn();
    q.v_InitialSortMode = 0;
  }
  dir_Send(PROCESS_SPD, APPI_DIR_LIST_STATUS_REQ, &q, sizeof q);
}

// A text into a record's {count, characters} field of at most vp_Max characters.
void PutUcs2Field(const char* pp_Text, u8* pp_Field, u16 vp_Max) {
  // Sized for the longer of the two fields filled this way, so vp_Max must not exceed
  // SMPB_NOTE_CHARS.
  u16 units[SMPB_NOTE_CHARS];
  const u16 n = dir_Utf8ToUcs2(pp_Text, units, vp_Max, false);
  // "Al" is stored as 02 00 41 00 6C. Octets behind the last character are not touched and rely on
  // the caller's zeroed record.
  pp_Field[0] = static_cast<u8>(n);
  for (u16 i = 0; i < n; ++i) {
    pp_Field[1 + 2 * i] = static_cast<u8>(units[i] >> 8);
    pp_Field[2 + 2 * i] = static_cast<u8>(units[i]);
  }
}

// Builds a complete handset record from gs_DirSmpb: defaults first, then the edited values over
// them. It also prepares the globals that SmpbSaveAnswer uses once the save is confirmed.
void SendSmpbSave() {
  t_smb_MapiSaveReq q{};
  q.v_ListType = SMPB_LIST_PHONEBOOK;
  q.v_ResearchType = kSmpbByPosition;
  // Position 0 asks for a new record, any other for replacing the one at that position.
  q.v_RecordId = gv_AddNew == 1 ? 0 : gv_SMPBRecordId;
  t_smb_RecordSmartMapi& r = q.s_Record;
  // The defaults: numbers empty of kinds 4, 6 and 5, no settings.
  constexpr u8 kKinds[DIR_SMPB_NUMBERS] = {4, 6, 5};
  for (u8 i = 0; i < DIR_SMPB_NUMBERS; ++i) {
    r.a_Number[i].s_PhoneNum.v_TonNpi = 0xFF;
    r.a_Number[i].v_TypeMain = kKinds[i] & 0xF;
    r.a_Number[i].v_TypeSecond = 0;
  }
  r.v_Defaultnumber = 1;
  r.v_CallerGroupSetting = SMPB_NO_SETTING;
  r.v_MelodySetting = SMPB_NO_SETTING;
  r.v_MelodyApplicationId = r.v_GraphicApplicationId = SMPB_NO_APPLICATION;
  r.v_GraphicSetting = SMPB_NO_SETTING;
  // Becomes the first number that is not empty: with "", "0123" and "0456" it is "0123". If all
  // are empty it stays empty, and SmpbSaveAnswer then does not report an addition.
  ga_DirSMPBPhoneNb[0] = '\0';
  for (u8 i = 0; i < DIR_SMPB_NUMBERS; ++i) {
    const char* nb = gs_DirSmpb.a_Number[i];
    dir_Copy(r.a_Number[i].s_PhoneNum.a_PhoneNumber, sizeof r.a_Number[i].s_PhoneNum.a_PhoneNumber, nb);
    if (ga_DirSMPBPhoneNb[0] == '\0' && nb[0] != '\0') dir_Copy(ga_DirSMPBPhoneNb, sizeof ga_DirSMPBPhoneNb, nb);
  }
  const u8 item = gv_AddNew == 1 ? gv_SMPBRecordItemId : gv_SMPBViewRecordItemId;
  // The index is checked because it comes from globals; when it is out of range, ga_PBNumber keeps
  // its previous value.
  if (item < DIR_SMPB_NUMBERS) dir_Copy(ga_PBNumber, sizeof ga_PBNumber, gs_DirSmpb.a_Number[item]);
  PutUcs2Field(gs_DirSmpb.a_Name, r.a_Name, SMPB_NAME_CHARS);
  PutUcs2Field(gs_DirSmpb.a_Note, r.a_Note, SMPB_NOTE_CHARS);
  dir_Copy(r.a_EmailAdress, sizeof r.a_EmailAdress, gs_DirSmpb.a_Email);
  // From here the edited settings replace the defaults without a test, so gs_DirSmpb itself must
  // hold the "no setting" values for an entry that has none.
  r.v_CallerGroupSetting = gs_DirSmpb.v_CgId;
  r.v_MelodySetting = gs_DirSmpb.v_MelId;
  r.v_MelodyApplicationId = gs_DirSmpb.v_MelodyApplicationId;
  dir_Copy(r.a_MelodySetting, sizeof r.a_MelodySetting, gs_DirSmpb.a_MelodyFileName);
  r.v_GraphicSetting = gs_DirSmpb.v_GraphicId;
  r.v_GraphicApplicationId = gs_DirSmpb.v_GraphicApplicationId;
  dir_Copy(r.a_GraphicSetting, sizeof r.a_GraphicSetting, gs_DirSmpb.a_GraphicFileName);
  gv_PrevPosPhonebook = 0;
  dir_Send(PROCESS_SMPB, MAPI_SMPB_SAVE_REQ, &q, sizeof q);
}

// Builds a read of the handset store: by number, by the same name, or by position and searched
// text. The default branch also moves the gv_SMPBRecordId cursor when a scroll flag is set.
void SendSmpbRead(u16 vp_A3) {
  t_smb_MapiReadReq q{};
  q.v_ListType = SMPB_LIST_PHONEBOOK;
  q.v_Alphabet = kAlphabetText;
  switch (vp_A3) {
    case DIR_SMPB_READ_CALL:
    case DIR_SMPB_READ_SAME_NUMBER:
    case DIR_SMPB_READ_SMS:
      q.v_RecordId = 0;
      q.v_ResearchType = kSmpbByNumber;
      PutSmpbNumber(vp_A3 == DIR_SMPB_READ_CALL          ? ga_IncallDirSMPBPhoneNb
                    : vp_A3 == DIR_SMPB_READ_SAME_NUMBER ? ga_PBNumber
                                                         : ga_DirSMPBPhoneNb,
                    q.a_SearchedString);
      break;
    case DIR_SMPB_READ_SAME_NAME:
    case DIR_SMPB_READ_SAME_NAME_NEXT:
      q.v_ResearchType = kSmpbSameName;
      // The first request starts at 0 and the following ones just behind the last record found, so
      // after a hit at 7 the search goes on from 8.
      q.v_RecordId = vp_A3 == DIR_SMPB_READ_SAME_NAME ? 0 : static_cast<u16>(gv_SMPBRecordId + 1);
      if (gv_SearchOn != 0) {
        // The name is put in when gv_SearchOn is set. If it has no characters to search for, the
        // request becomes a plain read by position.
        if (PutSearchName(gs_DirSmpb.a_Name, q.a_SearchedString, kSmpbSearchChars) != 0)
          q.v_Alphabet = kAlphabetUcs2;
        else
          q.v_ResearchType = kSmpbByPosition;
      }
      gv_SearchOn = 0;
      break;
    default:
      q.v_ResearchType = kSmpbByPosition;
      if (gv_SearchOn != 0) {
        // Here the text comes from ga_PBSearchString, not from the edit line as in
        // SendSmpbNameSearch.
        if (PutSearchName(ga_PBSearchString, q.a_SearchedString, kSmpbSearchChars) != 0) {
          q.v_Alphabet = kAlphabetUcs2;
          q.v_RecordId = 0;
        } else {
          q.v_RecordId = 1;
        }
        // Scroll flags are not cleared on this path; a pending scroll is applied by the next read
        // by position.
        gv_SearchOn = 0;
        break;
      }
      if (gv_ScrollUp != 0)
        gv_SMPBRecordId = gv_SMPBRecordId <= 1 ? gv_SMPBTotalRecord : static_cast<u16>(gv_SMPBRecordId - 1);
      else if (gv_ScrollDown != 0)
        ++gv_SMPBRecordId;
      gv_ScrollUp = gv_ScrollDown = 0;
      // Mode 3 reads the record kept by the last save instead of the cursor, and leaves the
      // cursor's value alone.
      q.v_RecordId = vp_A3 == 3 ? gv_RecordSaveId : gv_SMPBRecordId;
      break;
  }
  dir_Send(PROCESS_SMPB, MAPI_SMPB_READ_REQ, &q, sizeof q);
}

// Searches the store for the text of the edit line. Without usable text it reads the first record
// by position, so the list can still be shown. Pending search and scroll flags are dropped in both
// cases.
void SendSmpbNameSearch() {
  t_smb_MapiReadReq q{};
  q.v_ListType = SMPB_LIST_PHONEBOOK;
  const char* t = EditLine();
  if (t != nullptr && PutSearchName(t, q.a_SearchedString, kSmpbSearchChars) != 0) {
    q.v_ResearchType = kSmpbByName;
    q.v_RecordId = 0;
    q.v_Alphabet = kAlphabetUcs2;
  } else {
    q.v_ResearchType = kSmpbByPosition;
    q.v_RecordId = 1;
    q.v_Alphabet = kAlphabetText;
  }
  gv_SearchOn = gv_ScrollUp = gv_ScrollDown = 0;
  dir_Send(PROCESS_SMPB, MAPI_SMPB_READ_REQ, &q, sizeof q);
}

// Looks for records that share a setting. One case takes the value from the gv_SMPBSearch globals
// with a file name, the other takes it from the entry in gs_DirSmpb according to the type in
// vp_A3.
void SendSearchBySetting(u16 vp_Case, u16 vp_A3) {
  t_smb_MapiSearchBySettingValueReq q{};
  q.v_TypeOfSearch = static_cast<u8>(vp_A3);
  q.v_RecordId = 1;
  if (vp_Case == BSRP_DIR_SMPB_SEARCH_SETTING) {
    q.v_Setting = gv_SMPBSearchId;
    q.v_ApplicationId = gv_SMPBSearchApplicationId;
    dir_Copy(q.a_SettingFilename, sizeof q.a_SettingFilename, ga_SMPBSearchFilename);
  } else if (vp_A3 == SMPB_SEARCH_GROUP) {
    q.v_Setting = gs_DirSmpb.v_CgId;
    q.v_ApplicationId = SMPB_NO_APPLICATION;
  } else if (vp_A3 == SMPB_SEARCH_MELODY) {
    q.v_Setting = gs_DirSmpb.v_MelId;
    q.v_ApplicationId = gs_DirSmpb.v_MelodyApplicationId;
  } else {
    q.v_Setting = gs_DirSmpb.v_GraphicId;
    q.v_ApplicationId = gs_DirSmpb.v_GraphicApplicationId;
  }
  dir_Send(PROCESS_SMPB, MAPI_SMPB_SEARCH_BY_SETTING_VALUE_REQ, &q, sizeof q);
}

void dir1_SmpbSendExtEmailReadReq(u16 vp_A3) {
  t_smb_MapiSearchByEmailReq q{};
  q.v_CurrentRecordIndex = 1;
  // The attribute is offset by 31, so 31 gives id 0 and 32 gives id 1.
  q.v_SearchEmailId = static_cast<u8>(vp_A3 - 31);
  const std::size_t n = Length(gv_SmsPhoneNumber, sizeof gv_SmsPhoneNumber);
  // The address is sent as a length octet followed by the characters, without a terminator. It is
  // read from gv_SmsPhoneNumber, which must hold the e-mail address at this point.
  q.a_SearchedEmailAddress[0] = static_cast<u8>(n);
  std::memcpy(q.a_SearchedEmailAddress + 1, gv_SmsPhoneNumber, n);
  dir_Send(PROCESS_SMPB, MAPI_SMPB_SEARCH_BY_EMAIL_REQ, &q, sizeof q);
}

// ---- Answers --------------------------------------------------------------------------------------
template <typename T>
bool Take(const t_MsgHeader* m, T* pp_Out) {
  // Refuses a body shorter than the structure, since copying it would read past the message; a
  // longer one is accepted and its start is used. On false, *pp_Out is unchanged, and copying
  // spares the body any alignment demands.
  if (m == nullptr || upv_BodyLen(m) < sizeof(T)) return false;
  std::memcpy(pp_Out, upv_Body(m), sizeof(T));
  return true;
}

void SimSaveAnswer(const t_MsgHeader* m, u8 vp_Kind) {
  // The flags are read before they are cleared, and cleared for errors as well. Otherwise a failed
  // addition would turn the next save into one.
  const bool adding = gv_AddNew != 0 || gv_SimFirstNew != 0;
  gv_AddNew = gv_SimFirstNew = 0;
  t_spd_AppiSaveCnf c{};
  if (vp_Kind != kCnf || !Take(m, &c)) {
    dir_ErrorText(m, APPI_DIR_SAVE_ERR);
    return;
  }
  const bool book = gv_ListType == DIR_BOOK_ADN || gv_ListType == DIR_BOOK_FDN;
  if (book) gv_RecordSaveId = c.v_RecordIdAlpha;
  // Counts change for an addition alone, and just for the ADN and FDN books; a changed entry moves
  // the line cursor instead.
  if (adding && book) {
    gv_SaveSimLoc = c.v_RecordIdPhysical;
    if (gv_ListType == DIR_BOOK_ADN)
      ++gv_NbFullRecords;
    else
      ++gv_NbFdnRecords;
  }
  if (!adding && book) gv_LineSimCursor = c.v_RecordIdAlpha;
  // The last argument is 1 for an added entry and 2 for a changed one; deletions also pass 2.
  dir_TellMessages(ga_DirPhoneNb, ga_DirName, adding ? 1 : 2);
  dir_Copy(ga_LineSimName, sizeof ga_LineSimName, ga_DirName);
  dir_Copy(ga_LineSimNumber, sizeof ga_LineSimNumber, ga_DirPhoneNb);
  ga_DirAdnNumTotal = gv_RecordIdPhysical;
  dir_Copy(ga_PBNumber, sizeof ga_PBNumber, ga_DirPhoneNb);
}

void SimDeleteAnswer(const t_MsgHeader* m, u8 vp_Kind, u16 vp_A3) {
  if (vp_Kind != kCnf) {
    dir_ErrorText(m, APPI_DIR_DELETE_ERR);
    return;
  }
  // Deleting a whole list leaves the counts and buffers as they are here; a later list status
  // brings the new counts.
  if (vp_A3 == DIR_DELETE_ALL_OF_LIST) return;
  switch (gv_ListType) {
    case DIR_BOOK_ADN:
      // The test keeps the count from dropping below zero.
      if (gv_NbFullRecords > 0) --gv_NbFullRecords;
      dir_TellMessages(ga_DirPhoneNb, ga_DirName, 2);
      break;
    case DIR_BOOK_FDN:
      if (gv_NbFdnRecords > 0) --gv_NbFdnRecords;
      dir_TellMessages(ga_DirPhoneNb, ga_DirName, 2);
      break;
    case DIR_BOOK_OWN:
      gv_SelectedOwnNB = 0;
      break;
    case DIR_BOOK_VMS:
      // The index is checked against the table before its entry is emptied.
      if (gs_DirVmsData.v_VmsCurIndex < DIR_VMS_ENTRIES) gs_dir_VmsListBuffer[gs_DirVmsData.v_VmsCurIndex] = {};
      break;
    default:
      break;
  }
}

bool KnownBook() {
  return gv_ListType == DIR_BOOK_ADN || gv_ListType == DIR_BOOK_FDN || gv_ListType == DIR_BOOK_SDN ||
         gv_ListType == DIR_BOOK_OWN || gv_ListType == DIR_BOOK_VMS;
}

void ListStatusAnswer(const t_MsgHeader* m, u8 vp_Kind) {
  // A mailbox search is let through whatever the book, because SendListStatus then asked for the
  // mailbox list and not for the one in gv_ListType.
  if (!KnownBook() && gv_VmSearchOn == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kErrListStatusBook);
    return;
  }
  t_spd_AppiListStatus c{};
  if (vp_Kind != kCnf || !Take(m, &c)) {
    u8 cause = 0;
    // The cause is the second octet of the error body. It stays 0 when the body is too short, or
    // when the message is missing.
    if (m != nullptr && upv_BodyLen(m) >= 2) cause = upv_Body(m)[1];
    // A failed mailbox status still leaves one record and a default name length. The value 1 in
    // v_VmsAvailInSim tells this from the 2 set on success.
    if (gv_VmSearchOn != 0 || gv_ListType == DIR_BOOK_VMS) {
      gs_DirVmsData.v_VmsAvailInSim = 1;
      gs_DirVmsData.v_VmsLoadFromPb = 0;
      gs_DirVmsData.v_VmsNbTotalRecords = 1;
      gv_LenVmsName = kVmsDefaultName;
    } else if (gv_ListType == DIR_BOOK_ADN) {
      gv_ListAvailable = 0;
    } else if (gv_ListType == DIR_BOOK_FDN) {
      gv_FdnListAvailable = 0;
    } else if (gv_ListType == DIR_BOOK_SDN) {
      gv_SdnListAvailable = 0;
    } else {
      gv_OwnNumberFieldEmpty = cause == SPD_ERR_UNAVAILABLE ? 1 : 0;
      gv_OwnnbListAvailable = 0;
    }
    // The marking above happens in any case; a nonzero gv_SmsPBInit just keeps the error text from
    // being prepared.
    if (gv_SmsPBInit == 0) dir_ErrorText(m, APPI_DIR_LIST_STATUS_ERR);
    return;
  }
  const u8 full = c.v_NbFullRecordInList;
  if (gv_VmSearchOn != 0 || gv_ListType == DIR_BOOK_VMS) {
    // Limited to the slots of gs_dir_VmsListBuffer, whatever the card reports.
    u8 n = c.v_NbTotalRecordInListSIM < DIR_VMS_ENTRIES ? c.v_NbTotalRecordInListSIM : DIR_VMS_ENTRIES;
    // A mailbox search with no filled record yields a count of 0, whereas the plain mailbox book
    // keeps the number of records available.
    if (gv_VmSearchOn != 0 && full == 0) n = 0;
    gs_DirVmsData.v_VmsNbTotalRecords = n;
    gs_DirVmsData.v_VmsAvailInSim = 2;
    gs_DirVmsData.v_VmsLoadFromPb = 0;
    // Restarts the reads at record 1, which the slot calculation in dir0_2rp depends on.
    gv_DirVmsIndex = 1;
    gv_LenVmsName = c.v_NameLength;
  } else if (gv_ListType == DIR_BOOK_ADN) {
    gv_NbFullRecords = full;
    gv_NbTotalRecordInList = c.v_NbTotalRecordInListVisible;
    gv_NbTotalRecordInSim = c.v_NbTotalRecordInListSIM;
    gv_FirstFreeInList = c.v_FirstFreeInList;
    gv_AdnNameLength = c.v_NameLength;
    // The first and last positions mean something just for a filled list; with no entries they and
    // the availability flag keep their earlier values.
    if (full > 0) gv_FirstInList = c.v_FirstInList, gv_LastInList = c.v_LastInList, gv_ListAvailable = 1;
  } else if (gv_ListType == DIR_BOOK_FDN) {
    // The count is stored twice: DIR_READ_LAST uses gv_NbFullRecords for both books, while
    // scrolling in FDN uses gv_NbFdnRecords.
    gv_NbFdnRecords = gv_NbFullRecords = full;
    gv_NbTotalRecordInSim = gv_NbTotalRecordInFdnSim = c.v_NbTotalRecordInListSIM;
    gv_FirstFreeInList = c.v_FirstFreeInList;
    gv_FdnNameLength = c.v_NameLength;
    if (full > 0) gv_FirstInList = c.v_FirstInList, gv_LastInList = c.v_LastInList, gv_FdnListAvailable = 1;
  } else if (gv_ListType == DIR_BOOK_SDN) {
    // Both SDN counters restart together: requests from record 1, answers from slot 0.
    gv_DirSdnID = 1;
    gv_DirSdnCnfId = 0;
    gv_NbSdnRecords = full;
    gv_SdnNameLength = c.v_NameLength;
    gv_SdnListAvailable = 1;
  } else {
    gv_DirOwnnbID = 1;
    gv_NbOwnnbRecords = c.v_NbTotalRecordInListVisible;
    gv_LenOwnNBNum = c.v_PhoneNumberLengthAllowed;
    gv_LenOwnNBName = c.v_NameLength;
    gv_OwnNameLength = c.v_NameLength;
    gv_OwnnbListAvailable = 1;
  }
  // SDN and own-number lists are not marked empty even when full is 0.
  gv_ListEmpty = full == 0 && gv_ListType != DIR_BOOK_SDN && gv_ListType != DIR_BOOK_OWN ? 1 : 0;
  // Comes last so that it overrides the count stored above; gv_ListEmpty was worked out from the
  // card's own figure and is not affected.
  if (gv_IrdaSendAllType == 4) gv_NbFullRecords = 0;
}

// Serves both the query and the change of mode. With vp_ErrOp 0 an error passes silently, and
// after an error or a short body gv_FdnEnable keeps its value.
void RestrictionAnswer(const t_MsgHeader* m, u8 vp_Kind, u16 vp_ErrOp) {
  if (vp_Kind != kCnf) {
    if (vp_ErrOp != 0) dir_ErrorText(m, vp_ErrOp);
    return;
  }
  if (m == nullptr || upv_BodyLen(m) < 2) return;
  // The flag is set when mode and status are both 0: a body of 0, 0 gives 1, and 0, 1 gives 0.
  // This agrees with the status 0 that dir0_1bs sends for a3 equal to 1.
  gv_FdnEnable = upv_Body(m)[0] == 0 && upv_Body(m)[1] == 0 ? 1 : 0;
}

// A card list's entry from a read confirmation (name decoded, number 42 characters); emptied on an error.
void FillListEntry(const t_MsgHeader* m, u8 vp_Kind, t_dirListBuffer* pp_Entry) {
  *pp_Entry = {};
  t_spd_AppiReadCnf c{};
  // The entry was emptied before this test, so a failed or short answer leaves a blank slot and
  // not the previous text.
  if (vp_Kind != kCnf || !Take(m, &c)) return;
  const t_spd_RecordAppi& r = c.s_Record;
  if (r.v_Alphabet == kAlphabetUcs2) {
    // The application's form back to an alpha identifier for the decoder.
    u8 alpha[sizeof r.a_Name + 1];
    const auto* a = reinterpret_cast<const u8*>(r.a_Name);
    u16 len = 0;
    if (a[0] == 0x80) {
      // The count comes from the card's data, so it is cut to what fits behind the two leading
      // octets of the field.
      const u16 chars = a[1] <= (sizeof r.a_Name - 2) / 2 ? a[1] : static_cast<u16>((sizeof r.a_Name - 2) / 2);
      alpha[0] = 0x80;
      std::memcpy(alpha + 1, a + 2, 2u * chars);
      // The count octet is dropped again: three characters give 1 + 2 * 3 = 7 octets, the length
      // PutSimName started from.
      len = static_cast<u16>(1 + 2 * chars);
    } else {
      std::memcpy(alpha, a, sizeof r.a_Name);
      len = sizeof r.a_Name;
    }
    DecodeSimData(alpha, len, pp_Entry->v_ListName, sizeof pp_Entry->v_ListName);
  } else {
    char text[sizeof r.a_Name + 1] = {};
    std::memcpy(text, r.a_Name, sizeof r.a_Name);
    // A name made up of 0xFF alone is taken as blank and not copied. An empty text is not counted
    // as such, which makes no difference to the result.
    bool all_ff = text[0] != '\0';
    for (const char ch : text)
      if (ch != '\0') all_ff = all_ff && static_cast<u8>(ch) == 0xFF;
    if (!all_ff) dir_Copy(pp_Entry->v_ListName, sizeof pp_Entry->v_ListName, text);
  }
  // One octet longer than the field and zeroed, because the field may be full and then has no
  // terminator.
  char nb[sizeof r.s_PhoneNum.a_PhoneNumber + 1] = {};
  std::memcpy(nb, r.s_PhoneNum.a_PhoneNumber, sizeof r.s_PhoneNum.a_PhoneNumber);
  dir_Copy(pp_Entry->v_ListPhoneNb, sizeof pp_Entry->v_ListPhoneNb, nb);
  // Kept outside the entry, so it describes the last entry read successfully, not each one in the
  // list.
  gv_DirReadTonNpi = r.s_PhoneNum.v_TonNpi;
}

// The common end of handset store requests: records success or failure, and prepares an error text
// unless vp_ErrOp is 0.
void SmpbDone(const t_MsgHeader* m, u8 vp_Kind, u16 vp_ErrOp) {
  gv_ReadSuccess = vp_Kind == kCnf ? 1 : 0;
  if (vp_Kind != kCnf && vp_ErrOp != 0) dir_ErrorText(m, vp_ErrOp);
}

void SmpbSaveAnswer(const t_MsgHeader* m, u8 vp_Kind) {
  const bool adding = gv_AddNew != 0;
  // When gv_flag_backup_index was set, the save must not move the saved record or the line cursor.
  // The flag holds for one answer, including a failed one.
  const bool keep_index = gv_flag_backup_index != 0;
  gv_AddNew = gv_flag_backup_index = 0;
  t_smb_MapiSaveCnf c{};
  if (vp_Kind != kCnf || !Take(m, &c)) {
    // Kind 2 makes a confirmation that is too short count as a failure, just like a real error.
    SmpbDone(m, 2, MAPI_SMPB_SAVE_ERR);
    return;
  }
  if (adding) ++gv_SMPBTotalRecord;
  if (!keep_index) {
    gv_RecordSaveId = c.v_RecordIdAlpha;
    gv_LineSmpbCursor = c.v_RecordIdAlpha;
  }
  dir_Copy(ga_LineSmpbName, sizeof ga_LineSmpbName, gs_DirSmpb.a_Name);
  dir_Copy(ga_LineSmpbNumber, sizeof ga_LineSmpbNumber, ga_DirSMPBPhoneNb);
  gv_ReadSuccess = 1;
  // Reported as an addition when the new entry has a number; an entry without one is reported as
  // 2.
  dir_TellMessages(ga_DirSMPBPhoneNb, gs_DirSmpb.a_Name, adding && ga_DirSMPBPhoneNb[0] != '\0' ? 1 : 2);
}

// Declared here because dir0_2rp calls it, while its body follows the result buffers it fills.
void EmailAnswer(const t_MsgHeader* m, u8 vp_Kind);
}  // namespace

// Turns a request into a message to one of the two processes: v_attrib2 selects the operation,
// v_attrib3 refines it. True means a message was sent and an answer can be awaited; false means
// the operation is unknown or the delete was refused. pp_Mcc must not be null.
bool dir0_1bs(const t_mcc* pp_Mcc) {
  const u16 a3 = pp_Mcc->v_attrib3;
  switch (pp_Mcc->v_attrib2) {
    case BSRP_DIR_READ:
    case BSRP_DIR_READ_OWN:
    case BSRP_DIR_READ_SDN:
    case BSRP_DIR_READ_VMS:
      dir1_0SendReadReq(a3);
      return true;
    case BSRP_DIR_READ_BY_EDIT:
      // Has to be set before the call, which consults the flag and clears it in its browsing
      // branch.
      gv_SearchOn = 1;
      dir1_0SendReadReq(a3);
      return true;
    case BSRP_DIR_SAVE:
      dir1_1SendSaveReq();
      return true;
    case BSRP_DIR_DELETE:
      return SendDelete(a3);
    case BSRP_DIR_LIST_STATUS:
      SendListStatus(a3);
      return true;
    case BSRP_DIR_RESTRICTION: {
      const u8 mode[4] = {0, 0, 0, 0};
      dir_Send(PROCESS_SPD, APPI_DIR_RESTRICTION_REQ, mode, sizeof mode);
      return true;
    }
    case BSRP_DIR_CHANGE_MODE: {
      t_spd_AppiChangeModeReq q{};
      q.v_Mode = 0;
      q.v_Status = a3 == 1 ? 0 : 1;
      q.v_RestrictionLength = 0xFF;
      // The body is laid out octet by octet in the order mode, status, length, filler, so it does
      // not depend on the structure's padding.
      u8 body[4] = {q.v_Mode, q.v_Status, q.v_RestrictionLength, 0};
      dir_Send(PROCESS_SPD, APPI_DIR_CHANGE_MODE_REQ, body, sizeof body);
      return true;
    }
    case BSRP_DIR_READ_SMPB_ME: {
      t_smb_MapiReadReq q{};
      q.v_ListType = SMPB_LIST_PHONEBOOK;
      q.v_ResearchType = kSmpbByPosition;
      q.v_Alphabet = kAlphabetText;
      q.v_RecordId = a3 == DIR_READ_LAST ? gv_SMPBTotalRecord : gv_LineSmpbCursor;
      // The cursor follows the record asked for, so scrolling afterwards goes on from there.
      gv_SMPBRecordId = q.v_RecordId;
      dir_Send(PROCESS_SMPB, MAPI_SMPB_READ_REQ, &q, sizeof q);
      return true;
    }
    case BSRP_DIR_SMPB_LIST_STATUS: {
      t_smb_MapiListStatusReq q{};
      q.v_ListType = SMPB_LIST_PHONEBOOK;
      q.v_InitialSortMode = a3 == DIR_LIST_STATUS_SORT ? 1 : 2;
      dir_Send(PROCESS_SMPB, MAPI_SMPB_LIST_STATUS_REQ, &q, sizeof q);
      return true;
    }
    case BSRP_DIR_SMPB_COPY_ALL:
    case BSRP_DIR_SMPB_COPY_ALL_2:
      dir_Send(PROCESS_SMPB, MAPI_SMPB_COMPLETE_COPY_REQ, nullptr, 0);
      return true;
    case BSRP_DIR_SMPB_COPY_TO_SIM: {
      t_smb_MapiCopyToSimReq q{};
      q.v_RecordId = 1, q.v_SmartListType = 1, q.v_PhoneNumberId = 1;
      dir_Send(PROCESS_SMPB, MAPI_SMPB_COPY_TO_SIM_REQ, &q, sizeof q);
      return true;
    }
    case BSRP_DIR_SMPB_ABORT_COPY_ALL:
      dir_Send(PROCESS_SMPB, MAPI_SMPB_ABORT_COMPLETE_COPY_REQ, nullptr, 0);
      return true;
    case BSRP_DIR_SMPB_ABORT_DELETE_ALL:
      dir_Send(PROCESS_SMPB, MAPI_SMPB_ABORT_DELETE_ALL_REQ, nullptr, 0);
      return true;
    case BSRP_DIR_SMPB_DELETE_ALL:
    case BSRP_DIR_SMPB_DELETE: {
      t_smb_MapiDeleteReq q{};
      q.v_ListType = SMPB_LIST_PHONEBOOK;
      // Both deletions use the same request; record 0 stands for all records.
      q.v_RecordId = pp_Mcc->v_attrib2 == BSRP_DIR_SMPB_DELETE ? gv_SMPBRecordId : 0;
      q.v_ResearchType = kSmpbByPosition;
      dir_Send(PROCESS_SMPB, MAPI_SMPB_DELETE_REQ, &q, sizeof q);
      return true;
    }
    case BSRP_DIR_SMPB_SAVE:
      SendSmpbSave();
      return true;
    case BSRP_DIR_SMPB_READ:
      SendSmpbRead(a3);
      return true;
    case BSRP_DIR_READ_SMPB_LIST_BY_EDIT:
      SendSmpbNameSearch();
      return true;
    case BSRP_DIR_SMPB_SEARCH_SETTING:
    case BSRP_DIR_SMPB_SEARCH_SETTING_2:
      SendSearchBySetting(pp_Mcc->v_attrib2, a3);
      return true;
    case BSRP_DIR_SMPB_SEARCH_EMAIL:
      dir1_SmpbSendExtEmailReadReq(a3);
      return true;
    default:
      return false;
  }
}

// Handles the answer to a request of dir0_1bs, and must be given the same attributes so that it
// reaches the matching branch. Results are left in globals; the return value tells whether the
// operation was known, not whether it succeeded.
bool dir0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc) {
  if (pp_Mcc == nullptr) return false;
  const auto* m = static_cast<const t_MsgHeader*>(v_inparam);
  const u16 a3 = pp_Mcc->v_attrib3;
  switch (pp_Mcc->v_attrib2) {
    case BSRP_DIR_READ:
    case BSRP_DIR_READ_BY_EDIT:
      CaseRP_BSRP_DIR_READ(m, v_msgtyp, a3);
      break;
    case BSRP_DIR_SAVE:
      SimSaveAnswer(m, v_msgtyp);
      break;
    case BSRP_DIR_DELETE:
      SimDeleteAnswer(m, v_msgtyp, a3);
      break;
    case BSRP_DIR_LIST_STATUS:
      ListStatusAnswer(m, v_msgtyp);
      break;
    case BSRP_DIR_RESTRICTION:
      RestrictionAnswer(m, v_msgtyp, 0);
      break;
    case BSRP_DIR_CHANGE_MODE:
      RestrictionAnswer(m, v_msgtyp, APPI_DIR_CHANGE_MODE_ERR);
      break;
    case BSRP_DIR_READ_SMPB_ME:
    case BSRP_DIR_SMPB_READ:
    case BSRP_DIR_READ_SMPB_LIST_BY_EDIT:
      // The attribute is passed on for BSRP_DIR_SMPB_READ alone. For the other two it belongs to a
      // different set of modes, so 0 is given instead.
      CaseRP_BSRP_DIR_READ_SMPB(m, v_msgtyp, pp_Mcc->v_attrib2 == BSRP_DIR_SMPB_READ ? a3 : 0);
      break;
    case BSRP_DIR_SMPB_LIST_STATUS: {
      t_smb_ListStatusCnf c{};
      if (v_msgtyp != kCnf || !Take(m, &c)) {
        SmpbDone(m, 2, MAPI_SMPB_LIST_STATUS_ERR);
        break;
      }
      // The handset's records count as none while the FDN book is selected or gv_IrdaSendAllType
      // is 2, whatever number was confirmed.
      gv_SMPBTotalRecord = gv_ListType == DIR_BOOK_FDN || gv_IrdaSendAllType == 2 ? 0 : c.v_NbRecord;
      gv_ReadSuccess = 1;
      break;
    }
    case BSRP_DIR_SMPB_COPY_ALL:
      SmpbDone(m, v_msgtyp, MAPI_SMPB_COMPLETE_COPY_ERR);
      break;
    case BSRP_DIR_SMPB_COPY_TO_SIM:
    case BSRP_DIR_SMPB_ABORT_COPY_ALL:
    case BSRP_DIR_SMPB_ABORT_DELETE_ALL:
    case BSRP_DIR_SMPB_DELETE_ALL:
    case BSRP_DIR_SMPB_COPY_ALL_2:
      SmpbDone(m, v_msgtyp, 0);
      break;
    case BSRP_DIR_SMPB_SAVE:
      SmpbSaveAnswer(m, v_msgtyp);
      break;
    case BSRP_DIR_SMPB_DELETE:
      if (v_msgtyp == kCnf) dir_TellMessages(ga_DirSMPBPhoneNb, gs_DirSmpb.a_Name, 2);
      SmpbDone(m, v_msgtyp, MAPI_SMPB_DELETE_ERR);
      break;
    case BSRP_DIR_READ_OWN:
      // The request has already advanced the counter, so a value of 2 means the answer to record 1
      // and slot 0. This holds while one read is outstanding at a time; a second request before
      // the answer would shift the slot.
      if (gv_DirOwnnbID >= 2 && gv_DirOwnnbID - 2 < DIR_OWN_ENTRIES)
        FillListEntry(m, v_msgtyp, &gs_dir_OwnListBuffer[gv_DirOwnnbID - 2]);
      gv_ReadSuccess = v_msgtyp == kCnf ? 1 : 0;
      break;
    case BSRP_DIR_READ_SDN:
      // The slot counter advances on confirmations alone, so a failed read leaves no gap in the
      // SDN table.
      if (v_msgtyp == kCnf && gv_DirSdnCnfId < DIR_SDN_ENTRIES) {
        FillListEntry(m, v_msgtyp, &gs_dir_SdnListBuffer[gv_DirSdnCnfId]);
        ++gv_DirSdnCnfId;
      }
      gv_ReadSuccess = v_msgtyp == kCnf ? 1 : 0;
      break;
    case BSRP_DIR_READ_VMS:
      // Same slot rule as for own numbers, with the lower bound guarding against an answer before
      // any read. gv_ReadSuccess is not touched here.
      if (gv_DirVmsIndex >= 2 && gv_DirVmsIndex - 2 < DIR_VMS_ENTRIES)
        FillListEntry(m, v_msgtyp, &gs_dir_VmsListBuffer[gv_DirVmsIndex - 2]);
      break;
    case BSRP_DIR_SMPB_SEARCH_SETTING:
    case BSRP_DIR_SMPB_SEARCH_SETTING_2: {
      t_smb_MapiReadCnf c{};
      if (v_msgtyp == kCnf && Take(m, &c)) gv_SMPBRecordId = c.v_RecordId;
      gv_ReadSuccess = v_msgtyp == kCnf ? 1 : 0;
      break;
    }
    case BSRP_DIR_SMPB_SEARCH_EMAIL:
      EmailAnswer(m, v_msgtyp);
      break;
    default:
      return false;
  }
  return true;
}

char ga_pbMSGDataName[121], ga_pbMSGDataEmail[DIR_EMAIL_SIZE];

namespace {
void EmailAnswer(const t_MsgHeader* m, u8 vp_Kind) {
  // Emptied before anything is checked, so after a failed search both buffers are empty and show
  // no earlier sender.
  ga_pbMSGDataName[0] = ga_pbMSGDataEmail[0] = '\0';
  t_smb_MapiReadCnf c{};
  if (vp_Kind != kCnf || !Take(m, &c)) return;
  char name[DIR_SMPB_NAME_SIZE], first[DIR_SMPB_NAME_SIZE];
  dir2_7ConvNameUCS2toUTF8(c.s_Record.a_Name, SMPB_NAME_CHARS, name, sizeof name);
  dir2_7ConvNameUCS2toUTF8(c.s_Record.a_FirstName, SMPB_NAME_CHARS, first, sizeof first);
  // The blank is put in just when there is a first name. A joined name longer than 120 characters
  // is cut, and the result stays terminated.
  std::snprintf(ga_pbMSGDataName, sizeof ga_pbMSGDataName, "%s%s%s", name, first[0] != '\0' ? " " : "", first);
  char email[sizeof c.s_Record.a_EmailAdress + 1] = {};
  std::memcpy(email, c.s_Record.a_EmailAdress, sizeof c.s_Record.a_EmailAdress);
  dir_Copy(ga_pbMSGDataEmail, sizeof ga_pbMSGDataEmail, email);
}
}  // namespace

// Looks up the number of a short message, on the card when vp_Memory is 0 and otherwise in the
// handset store. The number is kept in gv_SmsPhoneNumber first; a null record is treated as an
// empty number.
void dir1_6SendReadReqForSms(u32 vp_Memory, const void* pp_SearchRecord) {
  const char* n = static_cast<const char*>(pp_SearchRecord);
  dir_Copy(gv_SmsPhoneNumber, sizeof gv_SmsPhoneNumber, n != nullptr ? n : "");
  gv_SearchFalse = 0;
  gv_nextsearchCallName = 0;
  if (vp_Memory == 0) {
    // Changes the selected book for good, as the answer is handled according to gv_ListType.
    gv_ListType = gv_FdnEnable != 0 ? DIR_BOOK_FDN : DIR_BOOK_ADN;
    dir_Copy(ga_DirPhoneNb, sizeof ga_DirPhoneNb, gv_SmsPhoneNumber);
    ga_DirName[0] = '\0';
    t_spd_AppiReadReq q{};
    q.v_ListTypeOnAppi = dir_AppiList(gv_ListType);
    q.v_RecordId = kAnyRecord;
    q.v_ResearchType = kByNumber;
    q.v_Alphabet = kAlphabetText;
    PutSearchNumber(ga_DirPhoneNb, q.a_SearchedString, sizeof q.a_SearchedString);
    dir_Send(PROCESS_SPD, APPI_DIR_READ_REQ, &q, sizeof q);
    return;
  }
  dir_Copy(ga_DirSMPBPhoneNb, sizeof ga_DirSMPBPhoneNb, gv_SmsPhoneNumber);
  gv_SmsName[0] = '\0';
  // The names are emptied before the search goes out, so that one from an earlier entry is not
  // taken for the result.
  gs_DirSmpb.a_Name[0] = '\0';
  t_smb_MapiReadReq q{};
  q.v_ListType = SMPB_LIST_PHONEBOOK;
  q.v_RecordId = 0;
  q.v_ResearchType = kSmpbByNumber;
  q.v_Alphabet = kAlphabetText;
  PutSmpbNumber(ga_DirSMPBPhoneNb, q.a_SearchedString);
  dir_Send(PROCESS_SMPB, MAPI_SMPB_READ_REQ, &q, sizeof q);
}

// Tells how many more characters fit into a card name of vp_MaxBytes octets. The answer depends on
// the text: one octet per character while all have a GSM code, two plus a coding octet once one
// has not. It is negative when the text is already too long.
s16 GetRemainSimLength(const u16* pp_Text, u16 vp_TypedBytes, u16 vp_MaxBytes) {
  const int chars = vp_TypedBytes / 2;
  u16 units[128];
  int n = 0;
  // Stops at a zero, at the typed length or at 127 units, which leaves the last element for the
  // terminator; a null text counts as empty.
  for (; n < chars && n < 127 && pp_Text != nullptr && pp_Text[n] != 0; ++n) units[n] = pp_Text[n];
  units[n] = 0;
  // With 14 octets and 5 characters typed, 9 remain.
  if (ChkAllASCII(units)) return static_cast<s16>(vp_MaxBytes - chars);
  // The same 5 characters in UCS-2 take 2 * 5 + 1 = 11 of 14 octets; the 3 left over hold one more
  // character.
  const int rest = static_cast<int>(vp_MaxBytes) - (2 * chars + 1);
  // The floor of rest / 2, also for a negative rest.
  return static_cast<s16>(rest >= 0 ? rest / 2 : -((-rest + 1) / 2));
}
