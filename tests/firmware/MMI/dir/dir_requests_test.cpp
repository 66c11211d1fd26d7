// The phonebook application's conversation with the card's phonebook supervisor (process 42) and
// the handset's phonebook store (process 81), the look rig in their place: the octets of the
// requests per case, and what the answers leave in the application's state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dir.h"
#include "dir0if.h"
#include "lk3ebuf.h"
#include "look_rig.h"
#include "process_rig.h"
#include "rtkconf.h"
#include "smpb.h"
#include "spvdiri.h"
#include "upv5ucs2.h"

namespace {

using Bytes = std::vector<u8>;
constexpr std::size_t kReqRest = 12 - sizeof(t_MsgHeader);  // the APPI header's octets in the body

template <typename T>
T Body(const look_rig::Sent& m) {
  T r = {};
  if (m.body.size() > kReqRest)
    std::memcpy(&r, m.body.data() + kReqRest,
                m.body.size() - kReqRest < sizeof r ? m.body.size() - kReqRest : sizeof r);
  return r;
}

// The one request the hook sent.
look_rig::Sent Request(u16 vp_Case, u16 vp_A3 = 0) {
  const t_mcc step = {MCC_BSRP, SG_DIR, vp_Case, vp_A3, 0, nullptr, 0};
  dir0_1bs(&step);
  std::vector<look_rig::Sent> sent = look_rig::TakeSent();
  EXPECT_EQ(sent.size(), 1u);
  return sent.empty() ? look_rig::Sent{} : sent[0];
}

// The text's UCS-2 octets, big-endian, as iconv gives them.
bool Iconv(const std::string& vp_Utf8, Bytes* pp_Out) {
  const std::string cmd = "printf '%s' '" + vp_Utf8 + "' | iconv -f UTF-8 -t UCS-2BE 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return false;
  int c;
  while ((c = std::fgetc(f)) != EOF) pp_Out->push_back(static_cast<u8>(c));
  return pclose(f) == 0 && !pp_Out->empty();
}

// The card's save of a name: GSM default alphabet text (the supervisor writes its codes) when every
// character has a code there, else the whole name as a UCS-2 alpha identifier.
TEST(DirRequests, ACardSaveWritesGsmTextOrAUcs2AlphaIdentifier) {
  const struct {
    const char* what;
    const char* name;
    bool gsm;
    const char* latin1;  // the text the supervisor takes for a GSM name
  } cases[] = {
      {"plain letters", "Ann", true, "Ann"},
      {"GSM letters beyond ASCII", "\xC3\x85sa \xC3\xA9t\xC3\xA9", true, "\xC5sa \xE9t\xE9"},  // "Åsa été"
      {"one Cyrillic letter", "\xD0\x90nn", false, ""},                                        // "Аnn"
      {"Greek beside Latin", "Ann \xCE\xB2", false, ""},                                       // "Ann β"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gv_ListType = DIR_BOOK_ADN;
      gv_AdnNameLength = 14;
      gv_AddNew = 1;
      std::strcpy(ga_DirName, c.name);
      std::strcpy(ga_DirPhoneNb, "555123");
      const look_rig::Sent s = Request(BSRP_DIR_SAVE);
      EXPECT_EQ(s.to, PROCESS_SPD);
      EXPECT_EQ(s.op, APPI_DIR_SAVE_REQ);
      const auto q = Body<t_spd_AppiSaveReq>(s);
      EXPECT_EQ(q.v_ListTypeOnAppi, SPD_APPI_ADN);
      EXPECT_EQ(q.v_RecordIdPhysical, 0) << "a new entry: the first free record";
      EXPECT_EQ(q.s_Record.s_PhoneNum.v_TonNpi, 0xFF);
      EXPECT_STREQ(q.s_Record.s_PhoneNum.a_PhoneNumber, "555123");
      Bytes want;
      if (c.gsm) {
        EXPECT_EQ(q.s_Record.v_Alphabet, 4);
        EXPECT_STREQ(q.s_Record.a_Name, c.latin1);
        return;
      }
      EXPECT_EQ(q.s_Record.v_Alphabet, 2);
      if (!Iconv(c.name, &want)) GTEST_SKIP() << "iconv not installed";
      // The supervisor library's decoder of the application's form gives the count and the characters.
      u8 rec[64];
      upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(rec, reinterpret_cast<const u8*>(q.s_Record.a_Name), sizeof rec,
                                                    sizeof q.s_Record.a_Name);
      EXPECT_EQ(rec[0], want.size() / 2);
      EXPECT_EQ(Bytes(rec + 1, rec + 1 + 2 * rec[0]), want);
    });
  }
}

// The handset store's save: the record's defaults, the name as at most 20 UCS-2 characters and the
// note as at most 50, each with its count.
TEST(DirRequests, AHandsetSaveSendsTheRecordWithItsDefaults) {
  look_rig::Run([] {
    gv_AddNew = 1;
    gs_DirSmpb = {};
    gs_DirSmpb.v_MelId = 3, gs_DirSmpb.v_CgId = 2, gs_DirSmpb.v_GraphicId = 0;
    gs_DirSmpb.v_MelodyApplicationId = gs_DirSmpb.v_GraphicApplicationId = 0xFFFF;
    std::strcpy(gs_DirSmpb.a_Name, "Abcdefghijklmnopqrstuvwxy");  // 25 characters
    std::string note(60, 'n');
    std::strcpy(gs_DirSmpb.a_Note, note.c_str());
    std::strcpy(gs_DirSmpb.a_Number[1], "0301234");
    std::strcpy(gs_DirSmpb.a_Email, "ann@example.org");
    const look_rig::Sent s = Request(BSRP_DIR_SMPB_SAVE);
    EXPECT_EQ(s.to, PROCESS_SMPB);
    EXPECT_EQ(s.op, MAPI_SMPB_SAVE_REQ);
    EXPECT_EQ(s.body.size(), kReqRest + sizeof(t_smb_MapiSaveReq));
    const auto q = Body<t_smb_MapiSaveReq>(s);
    EXPECT_EQ(q.v_ListType, 1);
    EXPECT_EQ(q.v_RecordId, 0);
    EXPECT_EQ(q.v_ResearchType, 2);
    const t_smb_RecordSmartMapi& r = q.s_Record;
    EXPECT_EQ(r.a_Name[0], 20);
    EXPECT_EQ(r.a_Name[1], 0);
    EXPECT_EQ(r.a_Name[2], 'A');
    EXPECT_EQ(r.a_Name[40], 't') << "the 20th character";
    EXPECT_EQ(r.a_Note[0], 50);
    EXPECT_EQ(r.a_FirstName[0], 0);
    const u8 kinds[3] = {4, 6, 5};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r.a_Number[i].s_PhoneNum.v_TonNpi, 0xFF);
      EXPECT_EQ(r.a_Number[i].v_TypeMain, kinds[i]);
      EXPECT_EQ(r.a_Number[i].v_TypeSecond, 0);
    }
    EXPECT_STREQ(r.a_Number[0].s_PhoneNum.a_PhoneNumber, "");
    EXPECT_STREQ(r.a_Number[1].s_PhoneNum.a_PhoneNumber, "0301234");
    EXPECT_STREQ(ga_DirSMPBPhoneNb, "0301234") << "the first number that is there";
    EXPECT_EQ(r.v_Defaultnumber, 1);
    EXPECT_EQ(r.v_CallerGroupSetting, 2);
    EXPECT_EQ(r.v_MelodySetting, 3);
    EXPECT_EQ(r.v_GraphicSetting, 0);
    EXPECT_EQ(r.v_MelodyApplicationId, 0xFFFF);
    EXPECT_STREQ(r.a_EmailAdress, "ann@example.org");
  });
}

// The handset store's look-ups by number lose a presentation prefix; its name searches are the
// upper-cased UCS-2 of the text; the card's reads follow their mode.
TEST(DirRequests, ReadsCarryTheirNumberNameOrPosition) {
  look_rig::Run([] {
    std::strcpy(ga_PBNumber, "*31#0301234");
    auto smpb = Body<t_smb_MapiReadReq>(Request(BSRP_DIR_SMPB_READ, DIR_SMPB_READ_SAME_NUMBER));
    EXPECT_EQ(smpb.v_ResearchType, 1);
    EXPECT_EQ(smpb.v_RecordId, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(smpb.a_SearchedString), "0301234");
    std::strcpy(ga_IncallDirSMPBPhoneNb, "#31#+49301234");
    smpb = Body<t_smb_MapiReadReq>(Request(BSRP_DIR_SMPB_READ, DIR_SMPB_READ_CALL));
    EXPECT_STREQ(reinterpret_cast<const char*>(smpb.a_SearchedString), "+49301234");
    std::strcpy(ga_DirSMPBPhoneNb, "*3101234");  // no prefix: kept whole
    smpb = Body<t_smb_MapiReadReq>(Request(BSRP_DIR_SMPB_READ, DIR_SMPB_READ_SMS));
    EXPECT_STREQ(reinterpret_cast<const char*>(smpb.a_SearchedString), "*3101234");

    // A name from the edit line: 0x80, the count, the characters upper-cased.
    lk3_0InitEditBuffer();
    lk3_2WriteEditBuffer("an\xC3\xA9");  // "ané"
    smpb = Body<t_smb_MapiReadReq>(Request(BSRP_DIR_READ_SMPB_LIST_BY_EDIT));
    EXPECT_EQ(smpb.v_ResearchType, 4);
    EXPECT_EQ(smpb.v_RecordId, 0);
    EXPECT_EQ(smpb.v_Alphabet, 2);
    const u8 want[] = {0x80, 3, 0, 'A', 0, 'N', 0, 0xC9};
    EXPECT_EQ(Bytes(smpb.a_SearchedString, smpb.a_SearchedString + sizeof want), Bytes(want, want + sizeof want));
    // A long name: the 20 characters the field holds behind its two octets, the initials untouched.
    lk3_0InitEditBuffer();
    lk3_2WriteEditBuffer("abcdefghijklmnopqrstuvwxy");
    smpb = Body<t_smb_MapiReadReq>(Request(BSRP_DIR_READ_SMPB_LIST_BY_EDIT));
    EXPECT_EQ(smpb.a_SearchedString[1], 20);
    EXPECT_EQ(smpb.a_SearchedString[41], 'T');
    EXPECT_EQ(smpb.a_SearchedString_Initials[0], 0);
    lk3_0InitEditBuffer();
    lk3_2WriteEditBuffer("");
    smpb = Body<t_smb_MapiReadReq>(Request(BSRP_DIR_READ_SMPB_LIST_BY_EDIT));
    EXPECT_EQ(smpb.v_ResearchType, 2);
    EXPECT_EQ(smpb.v_RecordId, 1);
    EXPECT_EQ(smpb.v_Alphabet, 4);
    EXPECT_EQ(smpb.a_SearchedString[0], 0);
  });
}

// Scrolling: ADN stops at its last entry, FDN wraps to its first; the handset list wraps from its
// first record to its last going up and does not wrap going down.
TEST(DirRequests, ScrollingFollowsEachBooksWrapRules) {
  const struct {
    const char* what;
    u8 book;
    bool up;
    u16 from, last, want;
  } cases[] = {
      {"ADN down at the last entry", DIR_BOOK_ADN, false, 5, 5, 5},
      {"ADN down in the middle", DIR_BOOK_ADN, false, 2, 5, 3},
      {"FDN down at the last entry", DIR_BOOK_FDN, false, 4, 4, 1},
      {"ADN up from the first", DIR_BOOK_ADN, true, 1, 5, 5},
      {"FDN up from the first", DIR_BOOK_FDN, true, 1, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      gv_ListType = c.book;
      gv_NbFullRecords = gv_NbFdnRecords = c.last;
      gv_RecordId = c.from;
      (c.up ? gv_ScrollUp : gv_ScrollDown) = 1;
      const auto q = Body<t_spd_AppiReadReq>(Request(BSRP_DIR_READ, 0));
      EXPECT_EQ(q.v_ListTypeOnAppi, c.book == DIR_BOOK_FDN ? SPD_APPI_FDN : SPD_APPI_ADN);
      EXPECT_EQ(q.v_ResearchType, 6);
      EXPECT_EQ(q.v_RecordId, c.want);
      EXPECT_EQ(gv_ScrollUp + gv_ScrollDown, 0);
    });
  }
  look_rig::Run([] {
    gv_SMPBTotalRecord = 7;
    gv_SMPBRecordId = 1;
    gv_ScrollUp = 1;
    EXPECT_EQ(Body<t_smb_MapiReadReq>(Request(BSRP_DIR_SMPB_READ, 0)).v_RecordId, 7);
    gv_SMPBRecordId = 7;
    gv_ScrollDown = 1;
    EXPECT_EQ(Body<t_smb_MapiReadReq>(Request(BSRP_DIR_SMPB_READ, 0)).v_RecordId, 8);
  });
}

// A delete of a book that holds no entries to delete (the service numbers) is refused and not
// sent; the books that have them are sent with their list and record.
TEST(DirRequests, ADeleteNamesItsBookOrIsNotSent) {
  look_rig::Run([] {
    gv_ListType = DIR_BOOK_SDN;
    const t_mcc step = {MCC_BSRP, SG_DIR, BSRP_DIR_DELETE, 0, 0, nullptr, 0};
    EXPECT_FALSE(dir0_1bs(&step));
    EXPECT_TRUE(look_rig::TakeSent().empty());
    gv_ListType = DIR_BOOK_OWN;
    gv_SelectedOwnNB = 2;
    auto q = Body<t_spd_AppiDeleteReq>(Request(BSRP_DIR_DELETE));
    EXPECT_EQ(q.v_ListTypeOnAppi, SPD_APPI_MSISDN);
    EXPECT_EQ(q.v_RecordIdPhysical, 2);
    gv_ListType = DIR_BOOK_VMS;
    gs_DirVmsData.v_VmsCurIndex = 0;
    q = Body<t_spd_AppiDeleteReq>(Request(BSRP_DIR_DELETE));
    EXPECT_EQ(q.v_ListTypeOnAppi, SPD_APPI_MBOXN);
    EXPECT_EQ(q.v_RecordIdPhysical, 1);
    gv_ListType = DIR_BOOK_ADN;
    gv_RecordIdPhysical = 9;
    EXPECT_EQ(Body<t_spd_AppiDeleteReq>(Request(BSRP_DIR_DELETE, DIR_DELETE_ALL_OF_LIST)).v_RecordIdPhysical, 0);
  });
}
}  // namespace
