// The phonebook application's answers from the card's phonebook supervisor and the handset's store:
// the counts, list states and fixed-dialling state they leave, the message application told of the
// changes; and the pure rules the module keeps (free characters of a card name, the comparison
// length of a country, names shortened by whole characters).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "dir.h"
#include "dir0if.h"
#include "lk1appdata.h"
#include "look_rig.h"
#include "process_rig.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spvdiri.h"

// The network supervisor's visited country code (what the serving network's country is read from).
extern u16 v_spn_VisitedMcc;

namespace {

constexpr std::size_t kRest = 12 - sizeof(t_MsgHeader);

template <typename T>
void Answer(u8 vp_From, u16 vp_Op, const T& vp_Body, u8 vp_Kind, u16 vp_Case, u16 vp_A3 = 0) {
  proc_rig::V body(kRest, 0);
  const auto* b = reinterpret_cast<const u8*>(&vp_Body);
  body.insert(body.end(), b, b + sizeof vp_Body);
  t_MsgHeader* m = proc_rig::NewMessage(vp_From, PROCESS_MMI, vp_Op, body);
  const t_mcc step = {MCC_BSRP, SG_DIR, vp_Case, vp_A3, 0, nullptr, 0};
  dir0_2rp(m, vp_Kind, &step);
  RtkReleaseMemory(m);
}
struct Cause {
  u8 v_CauseSelect, v_Cause, a_Rest[6];
};

std::vector<std::tuple<std::string, std::string, int>> g_Told;
void Told(const char* pp_Number, const char* pp_Name, u8 vp_Kind) { g_Told.emplace_back(pp_Number, pp_Name, vp_Kind); }

t_spd_AppiListStatus Status(u16 vp_List, u8 vp_Full, u8 vp_Sim, u8 vp_Name) {
  t_spd_AppiListStatus s{};
  s.v_ListTypeOnAppi = vp_List;
  s.v_NbTotalRecordInListVisible = vp_Sim;
  s.v_NbTotalRecordInListSIM = vp_Sim;
  s.v_NbFullRecordInList = vp_Full;
  s.v_PhoneNumberLengthAllowed = 21;
  s.v_NameLength = vp_Name;
  s.v_FirstInList = vp_Full != 0 ? 1 : 0;
  s.v_LastInList = vp_Full;
  s.v_FirstFreeInList = static_cast<u8>(vp_Full + 1);
  return s;
}

// The list status of each book into its counts and marks.
TEST(DirAnswers, TheListStatusOfEachBookSetsItsCounts) {
  look_rig::Run([] {
    gv_ListType = DIR_BOOK_ADN;
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_CNF, Status(SPD_APPI_ADN, 3, 100, 14), 1, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gv_NbFullRecords, 3);
    EXPECT_EQ(gv_NbTotalRecordInSim, 100);
    EXPECT_EQ(gv_FirstFreeInList, 4);
    EXPECT_EQ(gv_LastInList, 3);
    EXPECT_EQ(gv_ListAvailable, 1);
    EXPECT_EQ(gv_ListEmpty, 0);
    EXPECT_EQ(gv_AdnNameLength, 14);

    gv_ListType = DIR_BOOK_FDN;
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_CNF, Status(SPD_APPI_FDN, 0, 10, 12), 1, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gv_NbFdnRecords, 0);
    EXPECT_EQ(gv_NbFullRecords, 0);
    EXPECT_EQ(gv_NbTotalRecordInFdnSim, 10);
    EXPECT_EQ(gv_FdnListAvailable, 0) << "an empty FDN list is not available";
    EXPECT_EQ(gv_ListEmpty, 1);

    gv_ListType = DIR_BOOK_SDN;
    gv_DirSdnID = 9;
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_CNF, Status(SPD_APPI_SDN, 0, 5, 10), 1, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gv_NbSdnRecords, 0);
    EXPECT_EQ(gv_DirSdnID, 1);
    EXPECT_EQ(gv_SdnListAvailable, 1);
    EXPECT_EQ(gv_ListEmpty, 0) << "no empty report for the service numbers";

    gv_ListType = DIR_BOOK_VMS;
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_CNF, Status(SPD_APPI_MBOXN, 2, 12, 16), 1, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gs_DirVmsData.v_VmsNbTotalRecords, 10) << "at most ten mailbox numbers";
    EXPECT_EQ(gs_DirVmsData.v_VmsAvailInSim, 2);
    EXPECT_EQ(gv_DirVmsIndex, 1);
    EXPECT_EQ(gv_LenVmsName, 16);
  });
}

// The refusals: the own numbers absent (cause 0x51) marks their field empty; the mailbox list
// falls back to one number of 14 octets; a book code that names none is reported, not taken.
TEST(DirAnswers, AListStatusRefusedClearsTheBook) {
  look_rig::Run([] {
    gv_ListType = DIR_BOOK_OWN;
    gv_OwnnbListAvailable = 1;
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_ERR, Cause{16, 0x51, {}}, 2, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gv_OwnNumberFieldEmpty, 1);
    EXPECT_EQ(gv_OwnnbListAvailable, 0);
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_ERR, Cause{16, 0x52, {}}, 2, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gv_OwnNumberFieldEmpty, 0);

    gv_ListType = DIR_BOOK_VMS;
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_ERR, Cause{16, 0x51, {}}, 2, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gs_DirVmsData.v_VmsAvailInSim, 1);
    EXPECT_EQ(gs_DirVmsData.v_VmsNbTotalRecords, 1);
    EXPECT_EQ(gv_LenVmsName, 14);

    gv_ListType = DIR_BOOK_ADN;
    gv_ListAvailable = 1;
    gv_NbFullRecords = 4;
    Answer(PROCESS_SPD, APPI_DIR_LIST_STATUS_ERR, Cause{16, 82, {}}, 2, BSRP_DIR_LIST_STATUS);
    EXPECT_EQ(gv_ListAvailable, 0);
    EXPECT_EQ(gv_NbFullRecords, 4);
  });
}

// The fixed-dialling state: on when the mode and the status are both 0.
TEST(DirAnswers, TheRestrictionAnswerGivesTheFixedDiallingState) {
  const struct { u8 mode, status, fdn; } cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (const auto& c : cases) {
    look_rig::Run([&c] {
      gv_FdnEnable = 1 - c.fdn;
      const u8 body[4] = {c.mode, c.status, 0, 0};
      Answer(PROCESS_SPD, APPI_DIR_RESTRICTION_CNF, body, 1, BSRP_DIR_RESTRICTION);
      EXPECT_EQ(gv_FdnEnable, c.fdn);
      gv_FdnEnable = 1 - c.fdn;
      Answer(PROCESS_SPD, APPI_DIR_CHANGE_MODE_CNF, body, 1, BSRP_DIR_CHANGE_MODE);
      EXPECT_EQ(gv_FdnEnable, c.fdn);
    });
  }
}

// The saves: a new card entry counts and is told to the message application as new, an edited one
// as changed; a new handset record counts too; a deleted card entry counts one fewer.
TEST(DirAnswers, SavesAndDeletesCountAndTellTheMessageApplication) {
  look_rig::Run([] {
    g_Told.clear();
    dir_SetPhonebookChangeHook(Told);
    gv_ListType = DIR_BOOK_ADN;
    gv_NbFullRecords = 2;
    gv_AddNew = 1;
    std::strcpy(ga_DirName, "Ann");
    std::strcpy(ga_DirPhoneNb, "555123");
    t_spd_AppiSaveCnf c{};
    c.v_ListTypeOnAppi = SPD_APPI_ADN, c.v_RecordIdPhysical = 3, c.v_RecordIdAlpha = 1;
    Answer(PROCESS_SPD, APPI_DIR_SAVE_CNF, c, 1, BSRP_DIR_SAVE);
    EXPECT_EQ(gv_NbFullRecords, 3);
    EXPECT_EQ(gv_SaveSimLoc, 3);
    EXPECT_EQ(gv_RecordSaveId, 1);
    EXPECT_EQ(gv_AddNew, 0);
    EXPECT_STREQ(ga_PBNumber, "555123");
    // Edited: no count, told as changed, the highlighted line's cursor on the saved entry.
    c.v_RecordIdAlpha = 2;
    Answer(PROCESS_SPD, APPI_DIR_SAVE_CNF, c, 1, BSRP_DIR_SAVE);
    EXPECT_EQ(gv_NbFullRecords, 3);
    EXPECT_EQ(gv_LineSimCursor, 2);
    // Refused: nothing counted or told, the error's text in the edit buffer.
    gv_AddNew = 1;
    Answer(PROCESS_SPD, APPI_DIR_SAVE_ERR, Cause{16, 72, {}}, 2, BSRP_DIR_SAVE);
    EXPECT_EQ(gv_NbFullRecords, 3);
    EXPECT_EQ(gv_AddNew, 0);
    Answer(PROCESS_SPD, APPI_DIR_DELETE_CNF, c, 1, BSRP_DIR_DELETE);
    EXPECT_EQ(gv_NbFullRecords, 2);

    gv_SMPBTotalRecord = 4;
    gv_AddNew = 1;
    std::strcpy(gs_DirSmpb.a_Name, "Bob");
    std::strcpy(ga_DirSMPBPhoneNb, "0301234");
    const t_smb_MapiSaveCnf s{5, 9};
    Answer(PROCESS_SMPB, MAPI_SMPB_SAVE_CNF, s, 1, BSRP_DIR_SMPB_SAVE);
    EXPECT_EQ(gv_SMPBTotalRecord, 5);
    EXPECT_EQ(gv_RecordSaveId, 5);
    EXPECT_EQ(gv_ReadSuccess, 1);
    const std::vector<std::tuple<std::string, std::string, int>> want = {
        {"555123", "Ann", 1}, {"555123", "Ann", 2}, {"555123", "Ann", 2}, {"0301234", "Bob", 1}};
    EXPECT_EQ(g_Told, want);
    dir_SetPhonebookChangeHook(nullptr);
  });
}

// The handset's list status: its count, none while fixed dialling shows the FDN list.
TEST(DirAnswers, TheHandsetCountIsNoneUnderFixedDialling) {
  look_rig::Run([] {
    const t_smb_ListStatusCnf c{1, 0, 12, 0};
    gv_ListType = DIR_BOOK_ADN;
    Answer(PROCESS_SMPB, MAPI_SMPB_LIST_STATUS_CNF, c, 1, BSRP_DIR_SMPB_LIST_STATUS);
    EXPECT_EQ(gv_SMPBTotalRecord, 12);
    EXPECT_EQ(gv_ReadSuccess, 1);
    gv_ListType = DIR_BOOK_FDN;
    Answer(PROCESS_SMPB, MAPI_SMPB_LIST_STATUS_CNF, c, 1, BSRP_DIR_SMPB_LIST_STATUS);
    EXPECT_EQ(gv_SMPBTotalRecord, 0);
  });
}

// A card name read in a UCS-2 form is decoded; a handset record's Thai name of 20 characters is
// shortened to the 14 that fit the 42 octets of the record on screen, by whole characters.
TEST(DirAnswers, NamesAreDecodedAndShortenedByWholeCharacters) {
  look_rig::Run([] {
    t_spd_AppiReadCnf c{};
    c.v_RecordIdPhysical = 4;
    c.s_Record.v_Alphabet = 2;
    const u8 appi[] = {0x80, 3, 0x04, 0x10, 0x00, 'n', 0x00, 'n'};  // "Аnn"
    std::memcpy(c.s_Record.a_Name, appi, sizeof appi);
    std::strcpy(c.s_Record.s_PhoneNum.a_PhoneNumber, "555123");
    Answer(PROCESS_SPD, APPI_DIR_READ_CNF, c, 1, BSRP_DIR_READ, DIR_READ_SAVED_LOCATION);
    EXPECT_STREQ(ga_DirName, "\xD0\x90nn");
    EXPECT_STREQ(ga_DirPhoneNb, "555123");
    EXPECT_EQ(gv_RecordIdPhysical, 4);

    t_smb_MapiReadCnf r{};
    r.v_RecordId = 2;
    r.s_Record.a_Name[0] = 20;
    for (int i = 0; i < 20; ++i) r.s_Record.a_Name[1 + 2 * i] = 0x0E, r.s_Record.a_Name[2 + 2 * i] = 0x01;  // ก
    Answer(PROCESS_SMPB, MAPI_SMPB_READ_CNF, r, 1, BSRP_DIR_SMPB_READ, 0);
    EXPECT_EQ(gv_SMPBRecordId, 2);
    EXPECT_EQ(std::strlen(gs_DirSmpb.a_Name), 42u);
    std::string want;
    for (int i = 0; i < 14; ++i) want += "\xE0\xB8\x81";
    EXPECT_EQ(gs_DirSmpb.a_Name, want);
  });
}

// The message sender's name (task 65) after the card's look-up: taken when the numbers agree on
// the serving country's comparison length from their ends (10 digits under 262, 8 under 234, 7
// under 250), or whole; two numbers agreeing on their last 9 digits only name the sender under
// 234 and 250.
TEST(DirAnswers, TheSendersNameNeedsTheCountrysComparisonLength) {
  const struct {
    u16 mcc;  // as the network supervisor keeps it: digit 2, digit 1, 0xF, digit 3
    const char* message;
    const char* entry;
    bool named;
  } cases[] = {
      {0x62F2, "5123456789", "4123456789", false},
      {0x32F4, "5123456789", "4123456789", true},
      {0x52F0, "5123456789", "4123456789", true},
      {0x62F2, "+495123456789", "05123456789", true},
      {0x32F4, "1234", "1234", true},
      {0x32F4, "1234", "01234", false},
  };
  for (const auto& c : cases) {
    look_rig::Run([&c] {
      v_spn_VisitedMcc = c.mcc;
      std::strcpy(gv_SmsPhoneNumber, c.message);
      t_spd_AppiReadCnf r{};
      r.s_Record.v_Alphabet = 4;
      std::strcpy(r.s_Record.a_Name, "Ann");
      std::strcpy(r.s_Record.s_PhoneNum.a_PhoneNumber, c.entry);
      gv_nextsearchCallName = 0;
      Answer(PROCESS_SPD, APPI_DIR_READ_CNF, r, 1, BSRP_DIR_READ, DIR_READ_BY_NUMBER);
      const t_mcc task = {MCC_TASK, SG_DIR, DIR_TASK_SMS_SENDER_NAME, 0, 0, nullptr, 0};
      dir0_5task(&task);
      EXPECT_STREQ(gv_SmsPbName, c.named ? "Ann" : "") << c.message << " " << c.entry << " " << std::hex << c.mcc;
      v_spn_VisitedMcc = 0xFFFF;
    });
  }
}

// A caller's handset record keeps its melody and picture files only while they are in their media
// directories; built-in settings are kept as they are.
TEST(DirAnswers, ACallersMissingFilesCountAsNone) {
  look_rig::Run([] {
    t_smb_MapiReadCnf r{};
    r.v_RecordId = 1;
    smb_EmptyRecord(&r.s_Record);
    r.s_Record.a_Name[0] = 1, r.s_Record.a_Name[2] = 'A';
    r.s_Record.v_MelodySetting = 255, r.s_Record.v_MelodyApplicationId = 3;
    std::strcpy(r.s_Record.a_MelodySetting, "gone.mid");
    r.s_Record.v_GraphicSetting = 4;  // a built-in picture
    Answer(PROCESS_SMPB, MAPI_SMPB_READ_CNF, r, 1, BSRP_DIR_SMPB_READ, DIR_SMPB_READ_CALL);
    EXPECT_STREQ(gs_IncallDirSmpb.a_Name, "A");
    EXPECT_EQ(gs_IncallDirSmpb.v_MelId, 255);
    EXPECT_EQ(gs_IncallDirSmpb.v_MelodyApplicationId, 0xFFFF);
    EXPECT_STREQ(gs_IncallDirSmpb.a_MelodyFileName, "");
    EXPECT_EQ(gs_IncallDirSmpb.v_GraphicId, 4);
    EXPECT_EQ(gv_nextsearchCallName, 1);
    // Refused: the in-call copy has no name, group, melody or picture.
    Answer(PROCESS_SMPB, MAPI_SMPB_READ_ERR, Cause{1, 0, {}}, 2, BSRP_DIR_SMPB_READ, DIR_SMPB_READ_CALL);
    EXPECT_STREQ(gs_IncallDirSmpb.a_Name, "");
    EXPECT_EQ(gs_IncallDirSmpb.v_GraphicId, 0);
    EXPECT_EQ(gs_IncallDirSmpb.v_MelId, 255);
    EXPECT_EQ(gv_ReadSuccess, 0);
  });
}

// The characters still free in a card name editor of 14 octets.
TEST(DirRules, TheFreeCharactersOfACardName) {
  const struct {
    std::vector<u16> text;
    s16 free;
  } cases[] = {
      {{}, 14},           {{'A'}, 13},
      {{0x0410}, 5},                                                                       // the floor of (14 - 3) / 2
      {{'A', 0x0410}, 4}, {{0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416}, -1},  // (14 - 15) / 2 rounded down
  };
  for (const auto& c : cases) {
    std::vector<u16> t = c.text;
    t.push_back(0);
    EXPECT_EQ(GetRemainSimLength(t.data(), static_cast<u16>(2 * c.text.size()), 14), c.free);
  }
}

// The number comparison length of the serving country.
TEST(DirRules, TheComparisonLengthFollowsTheCountry) {
  const struct {
    u16 mcc;
    u8 length;
  } cases[] = {{0x262, 10}, {0x310, 10}, {0x234, 8}, {0x250, 7}, {0x617, 7}, {0x216, 7}, {0x208, 8}, {0, 8}};
  for (const auto& c : cases) EXPECT_EQ(dir_CompareLength(c.mcc), c.length) << std::hex << c.mcc;
}

}  // namespace
