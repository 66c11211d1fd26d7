// The phonebook store's stand-in: 300 records answered once per request, its index by
// identifier or by name, and the directory supervisor's list status asking it to sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "power_rig.h"
#include "rtkconf.h"
#include "smpb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t PC = PROCESS_IRMC;  // a requester that records what it receives

struct Store {
  Store() { power_rig::record_process(PC); }
  template <class T>
  void ask(std::uint16_t op, const T& body) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&body);
    Bytes b(4, 0);
    b.insert(b.end(), p, p + sizeof body);
    rig.clear();
    rig.send(PC, PROCESS_SMPB, op, b);
    rig.run_for(board::from_ms(200));
  }
  // The answers to the last request: {type, body after the APPI header}.
  std::vector<std::pair<std::uint16_t, Bytes>> answers() {
    std::vector<std::pair<std::uint16_t, Bytes>> out;
    for (const auto& r : rig.received())
      if (r.process == PC && r.from == PROCESS_SMPB) out.push_back({r.type, Bytes(r.full.begin() + 4, r.full.end())});
    return out;
  }
  std::uint16_t save(std::uint16_t id, const std::string& name) {
    t_smb_SaveReq r = {};
    r.v_ListType = SMPB_LIST_PHONEBOOK, r.v_ResearchType = SMPB_RESEARCH_RECORD, r.v_RecordId = id;
    smb_EmptyRecord(&r.s_Record);
    r.s_Record.a_Name[0] = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) r.s_Record.a_Name[2 + 2 * i] = static_cast<std::uint8_t>(name[i]);
    std::strcpy(r.s_Record.a_Number[0].s_PhoneNum.a_PhoneNumber, "33612345678");
    r.s_Record.a_Number[0].s_PhoneNum.v_TonNpi = 0x91;
    ask(MAPI_SMPB_SAVE_REQ, r);
    const auto a = answers();
    EXPECT_EQ(a.size(), 1u);
    if (a.size() != 1 || a[0].first != MAPI_SMPB_SAVE_CNF) return 0;
    return static_cast<std::uint16_t>(a[0].second[0] | a[0].second[1] << 8);
  }
  power_rig::Rig rig;
};

TEST(SmpbStub, ThreeHundredRecordsOneAnswerEach) {
  Store s;
  EXPECT_EQ(SMPBFixedTotalIndex(), 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(s.save(0, "N" + std::to_string(1000 - i)), i + 1);
  // The 301st: full.
  t_smb_SaveReq r = {};
  r.v_ListType = SMPB_LIST_PHONEBOOK;
  s.ask(MAPI_SMPB_SAVE_REQ, r);
  auto a = s.answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].first, MAPI_SMPB_SAVE_ERR);
  EXPECT_EQ(a[0].second[0], SMPB_ERR_FULL);
  // Record 5 deleted by its logical number (5 as well: the index follows the records' order).
  InitialIzeSMPBIndex();
  s.ask(MAPI_SMPB_DELETE_REQ, t_smb_DeleteReq{SMPB_LIST_PHONEBOOK, SMPB_RESEARCH_RECORD, 5});
  ASSERT_EQ(s.answers().size(), 1u);
  EXPECT_EQ(s.answers()[0].first, MAPI_SMPB_DELETE_CNF);
  s.ask(MAPI_SMPB_LIST_STATUS_REQ, std::uint8_t{SMPB_LIST_PHONEBOOK});
  a = s.answers();
  ASSERT_EQ(a.size(), 1u);
  t_smb_ListStatusCnf st = {};
  std::memcpy(&st, a[0].second.data(), std::min(a[0].second.size(), sizeof st));
  EXPECT_EQ(st.v_NbRecord, 299);
  EXPECT_EQ(st.v_NbUcs2Record, 0) << "all names are Latin letters";
  // Deleting it again: refused. Reading logical record 5: the next used one, physical 6; the
  // 300th logical record no longer exists.
  s.ask(MAPI_SMPB_DELETE_REQ, t_smb_DeleteReq{SMPB_LIST_PHONEBOOK, SMPB_RESEARCH_RECORD, 300});
  ASSERT_EQ(s.answers().size(), 1u);
  EXPECT_EQ(s.answers()[0].first, MAPI_SMPB_DELETE_ERR);
  t_smb_ReadReq q = {};
  q.v_ListType = SMPB_LIST_PHONEBOOK, q.v_ResearchType = SMPB_RESEARCH_RECORD, q.v_RecordId = 300;
  s.ask(MAPI_SMPB_READ_REQ, q);
  ASSERT_EQ(s.answers().size(), 1u);
  EXPECT_EQ(s.answers()[0].first, MAPI_SMPB_READ_ERR);
  q.v_RecordId = 5;
  s.ask(MAPI_SMPB_READ_REQ, q);
  a = s.answers();
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(a[0].first, MAPI_SMPB_READ_CNF);
  t_smb_ReadCnf got = {};
  std::memcpy(&got, a[0].second.data(), std::min(a[0].second.size(), sizeof got));
  EXPECT_EQ(got.v_LogicalId, 5);
  EXPECT_EQ(got.v_PhysicalId, 6);
  EXPECT_EQ(got.s_Record.a_Name[0], 4);
  EXPECT_EQ(Bytes(got.s_Record.a_Name + 1, got.s_Record.a_Name + 9), (Bytes{0, 'N', 0, '9', 0, '9', 0, '5'}));
  EXPECT_EQ(got.s_Record.v_LUID, 6) << "the sixth record saved";
  EXPECT_EQ(got.s_Record.v_Defaultnumber, 1);
  EXPECT_EQ(got.s_Record.v_MelodyApplicationId, SMPB_NO_APPLICATION);
  // The index by identifier, then by name in octet order: "N1000" (record 1), "N701" (record 300),
  // "N702" ... "N999" (record 2).
  InitialIzeSMPBIndex();
  EXPECT_EQ(GetPhysicalIdOfSMPBATP(5), 6u);
  EXPECT_EQ(GetLogicalIdOfSMPBATP(5), SMPB_NO_RECORD);
  smb2_0SortSMPBIT();
  EXPECT_EQ(GetPhysicalIdOfSMPBATP(1), 1u) << "\"N1000\" sorts first";
  EXPECT_EQ(GetPhysicalIdOfSMPBATP(2), 300u) << "then \"N701\"";
  EXPECT_EQ(GetLogicalIdOfSMPBATP(2), 299u) << "\"N999\" (record 2) last";
  EXPECT_EQ(GetPhysicalIdOfSMPBATP(300), SMPB_NO_RECORD);
}

// The store answers the two read forms the AT parser's listings use, each with its own fields:
// the record itself (research 2, alphabet 0, no search text) and the follow-on read (research
// 3, alphabet 2, "CF" in UCS-2 behind the coding octet 0x80); any other form is refused.
TEST(SmpbStub, OnlyTheTwoReadFormsOfAListingAreAnswered) {
  Store s;
  ASSERT_EQ(s.save(42, "Zed"), 42);
  InitialIzeSMPBIndex();
  const std::uint16_t logical = GetLogicalIdOfSMPBATP(42);
  ASSERT_NE(logical, SMPB_NO_RECORD);
  const Bytes cf{0x80, 0x00, 0x43, 0x00, 0x46};
  const struct {
    std::uint8_t research, alphabet;
    Bytes text;
    bool answered;
  } k_Rows[] = {
      {2, 0, {}, true},
      {3, 2, cf, true},
      {3, 2, {}, false},                                          // the follow-on read without its text
      {3, 0, cf, false},                                          // ... with the record's alphabet
      {3, 2, {0x80, 0x00, 0x43, 0x00}, false},                    // "C" alone
      {3, 2, {0x00, 0x43, 0x00, 0x46}, false},                    // no coding octet
      {3, 2, {0x80, 0x00, 0x43, 0x00, 0x46, 0x00, 0x46}, false},  // "CFF"
      {2, 2, {}, false},                                          // the record with the follow-on alphabet
      {2, 0, cf, false},                                          // ... with a search text
      {1, 0, {}, false},
      {4, 2, cf, false},
  };
  for (const auto& row : k_Rows) {
    t_smb_ReadReq q = {};
    q.v_ListType = SMPB_LIST_PHONEBOOK, q.v_ResearchType = row.research, q.v_RecordId = logical;
    q.v_Alphabet = row.alphabet;
    std::copy(row.text.begin(), row.text.end(), q.a_SearchText);
    s.ask(MAPI_SMPB_READ_REQ, q);
    const auto a = s.answers();
    ASSERT_EQ(a.size(), 1u);
    if (row.answered) {
      ASSERT_EQ(a[0].first, MAPI_SMPB_READ_CNF) << int(row.research) << "/" << int(row.alphabet);
      t_smb_ReadCnf got = {};
      std::memcpy(&got, a[0].second.data(), std::min(a[0].second.size(), sizeof got));
      EXPECT_EQ(got.v_PhysicalId, 42);
    } else {
      ASSERT_EQ(a[0].first, MAPI_SMPB_READ_ERR) << int(row.research) << "/" << int(row.alphabet);
      EXPECT_EQ(a[0].second[0], SMPB_ERR_INVALID);
    }
  }
}

}  // namespace
