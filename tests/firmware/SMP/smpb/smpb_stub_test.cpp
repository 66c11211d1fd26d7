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
  // The index by identifier, then in name order: "N1000" (record 1), "N701" (record 300),
  // "N702" ... "N999" (record 2).
  InitialIzeSMPBIndex();
  EXPECT_EQ(GetPhysicalIdOfSMPBATP(5), 6u);
  EXPECT_EQ(GetLogicalIdOfSMPBATP(5), SMPB_NO_RECORD);
  SortSMPBATPIndex();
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

// The phonebook application's forms (told apart by their length): records kept at their positions
// in the name order (upper-cased characters compared), read by position, by a name (the first not
// below it), by a number (its last 8 digits, or whole when shorter), the same name from a
// position on; saved over a position or added; deleted by position or all at once.
struct MapiStore : Store {
  std::pair<std::uint16_t, Bytes> one() {
    const auto a = answers();
    EXPECT_EQ(a.size(), 1u);
    return a.empty() ? std::pair<std::uint16_t, Bytes>{} : a[0];
  }
  std::uint16_t add(const std::string& name, const char* number) {
    t_smb_MapiSaveReq r = {};
    r.v_ListType = SMPB_LIST_PHONEBOOK, r.v_ResearchType = 2, r.v_RecordId = 0;
    smb_EmptyRecord(&r.s_Record);
    r.s_Record.a_Name[0] = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) r.s_Record.a_Name[2 + 2 * i] = static_cast<std::uint8_t>(name[i]);
    std::strcpy(r.s_Record.a_Number[1].s_PhoneNum.a_PhoneNumber, number);
    ask(MAPI_SMPB_SAVE_REQ, r);
    const auto a = one();
    EXPECT_EQ(a.first, MAPI_SMPB_SAVE_CNF);
    t_smb_MapiSaveCnf c = {};
    std::memcpy(&c, a.second.data(), std::min(a.second.size(), sizeof c));
    return c.v_RecordIdAlpha;
  }
  // The name of the record a read gives, with its position; "" for a refusal.
  std::pair<std::string, std::uint16_t> read(std::uint8_t research, std::uint16_t record, const std::string& name,
                                             const char* number = nullptr) {
    t_smb_MapiReadReq q = {};
    q.v_ListType = SMPB_LIST_PHONEBOOK, q.v_RecordId = record, q.v_ResearchType = research, q.v_Alphabet = 4;
    if (!name.empty()) {
      q.v_Alphabet = 2;
      q.a_SearchedString[0] = 0x80;
      q.a_SearchedString[1] = static_cast<std::uint8_t>(name.size());
      for (std::size_t i = 0; i < name.size(); ++i) q.a_SearchedString[3 + 2 * i] = static_cast<std::uint8_t>(name[i]);
    }
    if (number != nullptr) std::strcpy(reinterpret_cast<char*>(q.a_SearchedString), number);
    ask(MAPI_SMPB_READ_REQ, q);
    const auto a = one();
    if (a.first != MAPI_SMPB_READ_CNF) return {"", 0};
    t_smb_MapiReadCnf c = {};
    std::memcpy(&c, a.second.data(), std::min(a.second.size(), sizeof c));
    std::string n;
    for (int i = 0; i < c.s_Record.a_Name[0]; ++i) n.push_back(static_cast<char>(c.s_Record.a_Name[2 + 2 * i]));
    return {n, c.v_RecordId};
  }
};

TEST(SmpbStub, ThePhonebookApplicationsFormsWorkInNameOrder) {
  MapiStore s;
  EXPECT_EQ(s.add("Zoe", "+4930123456"), 1);
  EXPECT_EQ(s.add("bob", "0301234"), 1) << "\"bob\" sorts before \"Zoe\" upper-cased";
  EXPECT_EQ(s.add("Anna", "555123"), 1);
  EXPECT_EQ(s.add("Bob", "777"), 3) << "equal keys after the earlier record";
  using R = std::pair<std::string, std::uint16_t>;
  const struct {
    const char* what;
    std::uint8_t research;
    std::uint16_t record;
    std::string name;
    const char* number;
    R want;
  } rows[] = {
      {"position 2", 2, 2, "", nullptr, {"bob", 2}},
      {"position 5: none", 2, 5, "", nullptr, {"", 0}},
      {"a name: the first not below it", 2, 0, "BO", nullptr, {"bob", 2}},
      {"a name from the edit line", 4, 0, "c", nullptr, {"Zoe", 4}},
      {"a name after every record", 4, 0, "ZZ", nullptr, {"", 0}},
      {"the same name", 3, 0, "BOB", nullptr, {"bob", 2}},
      {"the same name after the first", 3, 3, "BOB", nullptr, {"Bob", 3}},
      {"the same name: none", 3, 0, "ANN", nullptr, {"", 0}},
      {"a number by its last 8 digits", 1, 0, "", "0030123456", {"Zoe", 4}},
      {"a short number whole", 1, 0, "", "0301234", {"bob", 2}},
      {"a short number's tail does not match", 1, 0, "", "301234", {"", 0}},
  };
  for (const auto& r : rows) EXPECT_EQ(s.read(r.research, r.record, r.name, r.number), r.want) << r.what;
  // Saved over position 1 ("Anna" renamed "Yan"): now at position 3.
  t_smb_MapiSaveReq q = {};
  q.v_ListType = SMPB_LIST_PHONEBOOK, q.v_RecordId = 1, q.v_ResearchType = 2;
  smb_EmptyRecord(&q.s_Record);
  q.s_Record.a_Name[0] = 3, q.s_Record.a_Name[2] = 'Y', q.s_Record.a_Name[4] = 'a', q.s_Record.a_Name[6] = 'n';
  s.ask(MAPI_SMPB_SAVE_REQ, q);
  auto a = s.one();
  ASSERT_EQ(a.first, MAPI_SMPB_SAVE_CNF);
  EXPECT_EQ(a.second[0], 3) << "after bob, Bob";
  EXPECT_EQ(SMPBTotalRecord(), 4);
  // Deleted by position, then all.
  s.ask(MAPI_SMPB_DELETE_REQ, t_smb_MapiDeleteReq{SMPB_LIST_PHONEBOOK, 1, 2, {}});
  EXPECT_EQ(s.one().first, MAPI_SMPB_DELETE_CNF);
  EXPECT_EQ(s.read(2, 1, ""), (R{"Bob", 1}));
  s.ask(MAPI_SMPB_DELETE_REQ, t_smb_MapiDeleteReq{SMPB_LIST_PHONEBOOK, 0, 2, {}});
  EXPECT_EQ(s.one().first, MAPI_SMPB_DELETE_CNF);
  EXPECT_EQ(SMPBTotalRecord(), 0);
  // The stops are confirmed, the copy of the card's list refused (the stand-in keeps no card list).
  s.ask(MAPI_SMPB_ABORT_DELETE_ALL_REQ, std::uint32_t{0});
  EXPECT_EQ(s.one().first, MAPI_SMPB_ABORT_DELETE_ALL_CNF);
  s.ask(MAPI_SMPB_COMPLETE_COPY_REQ, std::uint32_t{0});
  EXPECT_EQ(s.one().first, MAPI_SMPB_COMPLETE_COPY_ERR);
}

}  // namespace

// The name order the phonebook application merges with the card's: letters without case, a
// record without a name after every named one; positions and physical identifiers both ways.
namespace {
TEST(SmpbStub, NameOrderPutsRecordsWithoutNameLast) {
  Store s;
  const std::uint16_t none = s.save(0, ""), zed = s.save(0, "zed"), al = s.save(0, "Al"), bo = s.save(0, "bo");
  const std::uint16_t want[] = {al, bo, zed, none};
  for (std::uint16_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(smb_PhysicalAtPosition(k), want[k - 1]) << k;
    EXPECT_EQ(smb_PositionOfPhysical(want[k - 1]), k) << k;
  }
  EXPECT_EQ(smb_PhysicalAtPosition(5), SMPB_NO_RECORD);
  EXPECT_EQ(smb_PhysicalAtPosition(0), SMPB_NO_RECORD);
  EXPECT_EQ(smb_PositionOfPhysical(300), SMPB_NO_RECORD);
}
}  // namespace
