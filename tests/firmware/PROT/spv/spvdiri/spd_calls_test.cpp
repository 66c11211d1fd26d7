// Directory supervisor: the call lists kept in the parameter store (order table and entry
// blocks), their links to the phonebook, and the research types of the capability records and
// the information-number tree.
#include <gtest/gtest.h>

#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "smmi.h"
#include "spd_rig.h"

namespace {

using namespace spd_test;

std::string adn_bob() {
  return record(text("Bob"), 0x81, "0612345678") + record(text("Ann"), 0x81, "0798765432") + free_records(8, 28);
}
std::string fdn_none() { return free_records(5, 28); }
std::string str(const char* s, std::size_t n) { return std::string(s, strnlen(s, n)); }

struct Calls : SpdRig {
  Calls() : SpdRig(profile(adn_bob(), fdn_none(), std::string(52, 'f'))) {}
  // A call saved at the front of its sub-list; the answer.
  std::uint16_t save(std::uint16_t bits, const std::string& number, std::uint8_t date = 1) {
    t_spd_AppiSaveReq q = {};
    q.v_ListTypeOnAppi = bits;
    q.s_Record.a_Datation[0] = static_cast<char>(date);
    q.s_Record.s_PhoneNum.v_TonNpi = 0x81;
    std::strncpy(q.s_Record.s_PhoneNum.a_PhoneNumber, number.c_str(), UPV_PHONE_NUMBER_SIZE - 1);
    q.s_Record.v_Alphabet = 4;
    rig().clear();
    ui(APPI_DIR_SAVE_REQ, q);
    if (!to(MMI, APPI_DIR_SAVE_ERR).empty()) return last<t_spd_AppiSaveErr>(APPI_DIR_SAVE_ERR).v_Cause;
    EXPECT_EQ(to(MMI, APPI_DIR_SAVE_CNF).size(), 1u);
    return 0;
  }
  std::string number(std::uint16_t bits, std::uint16_t id, std::uint8_t type = 10) {
    return str(read(bits, id, type).s_Record.s_PhoneNum.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE);
  }
  std::uint8_t count(std::uint16_t bits) {
    t_spd_AppiListStatusReq q = {bits, 0};
    rig().clear();
    ui(APPI_DIR_LIST_STATUS_REQ, q);
    return last<t_spd_AppiListStatus>(APPI_DIR_LIST_STATUS_CNF).v_NbFullRecordInList;
  }
};

// A block saved in the parameter store (process 35) as any process saves one: {name, reply,
// reserved, the block's octets}.
void store(SpdRig& s, std::uint16_t block, const Bytes& data) {
  Bytes body = {static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8), 0, 0};
  body.insert(body.end(), data.begin(), data.end());
  body.resize(4 + 240, 0xFF);
  s.rig().send(MMI, PROCESS_FMM, MOBI_FMM_SAVE_BLOCKNAME_REQ, body);
  s.rig().run_for(board::from_ms(100));
}
// The stored order table: {sub-list, mark | position} per entry, most recent first.
void store_table(SpdRig& s, const std::vector<std::pair<std::uint8_t, std::uint8_t>>& entries) {
  Bytes t(240, 0xFF);
  for (std::size_t i = 0; i < entries.size(); ++i) t[4 * i] = entries[i].first, t[4 * i + 1] = entries[i].second;
  store(s, SPD_CLIST_ORDER_BLOCK, t);
}
// An entry's block: date, the BCD number (GSM 04.08 10.5.4.7), no bearer.
void store_entry(SpdRig& s, std::uint8_t position, const std::string& digits) {
  Bytes b(40, 0xFF);
  const Bytes d = bcd(digits);
  b[4] = static_cast<std::uint8_t>(1 + d.size());
  b[5] = 0x81;
  std::copy(d.begin(), d.end(), b.begin() + 6);
  store(s, spd_ClistBlock(position), b);
}
void activate(SpdRig& s) {
  s.rig().clear();
  s.b.appi_send(MMI, SPD, APPI_DIR_ACTIVATION_REQ, {});
  s.rig().run_for(board::from_s(1));
  EXPECT_EQ(s.to(MMI, APPI_DIR_ACTIVATION_CNF).size(), 1u);
}

TEST(SpdCalls, AStoredTableWithAPositionNamedTwiceKeepsTheLaterEntry) {
  Calls s;
  store_entry(s, 5, "111");
  store_entry(s, 7, "222");
  store_entry(s, 9, "333");
  // Entries 1 and 3 both name position 5: the earlier is dropped; entry 4 names position 0.
  store_table(s, {{15, 5}, {15, 7}, {16, 5}, {15, 0}, {18, 9}});
  activate(s);
  std::size_t reports = 0;
  for (const auto& r : s.rig().reports) reports += r.code == 0x61020401u;
  EXPECT_EQ(reports, 1u) << "one report after the scan";
  EXPECT_EQ(s.to(MMI, APPI_DIR_LIST_STATUS_IND).size(), 6u) << "one status indication per sub-list";
  EXPECT_EQ(s.count(SPD_APPI_CALLS_15), 1);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_16), 1);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_18), 1);
  EXPECT_EQ(s.number(SPD_APPI_CALLS_15, 1), "222");
  EXPECT_EQ(s.number(SPD_APPI_CALLS_16, 1), "111");
  // All sub-lists in one recency order (type 15): 0 gives the last, one past the end the first.
  const std::uint16_t all = SPD_APPI_CALLS_15 | SPD_APPI_CALLS_16 | SPD_APPI_CALLS_18;
  EXPECT_EQ(s.number(all, 1, 15), "222");
  EXPECT_EQ(s.number(all, 3, 15), "333");
  EXPECT_EQ(s.number(all, 0, 15), "333");
  EXPECT_EQ(s.number(all, 4, 15), "222");
  EXPECT_EQ(s.read(all, 2, 15).v_ListTypeNotCombined, SPD_APPI_CALLS_16);
}

TEST(SpdCalls, TheTwentyFirstCallReplacesTheOldestOfItsSubListOnly) {
  Calls s;
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(s.save(SPD_APPI_CALLS_15, "5550" + std::to_string(100 + i)), 0);
  EXPECT_EQ(s.save(SPD_APPI_CALLS_16, "0611111111"), 0);
  EXPECT_EQ(s.save(SPD_APPI_CALLS_18, "0622222222"), 0);
  EXPECT_EQ(s.save(SPD_APPI_CALLS_15, "5550121"), 0);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_15), 20);
  EXPECT_EQ(s.number(SPD_APPI_CALLS_15, 1), "5550121") << "the newest first";
  EXPECT_EQ(s.number(SPD_APPI_CALLS_15, 20), "5550102") << "the oldest (5550101) was replaced";
  EXPECT_EQ(s.count(SPD_APPI_CALLS_16), 1);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_18), 1);
  EXPECT_EQ(s.number(SPD_APPI_CALLS_16, 1), "0611111111");
  // A number already in the list is saved again at the front; the older entry stays.
  EXPECT_EQ(s.save(SPD_APPI_CALLS_16, "0611111111"), 0);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_16), 2);
  // Sub-list 17 holds no entries.
  EXPECT_EQ(s.save(SPD_APPI_CALLS_17, "123"), SPD_ERR_NOT_VALID);
  // The order table and the entries as the store keeps them: read again, the same lists.
  activate(s);
  EXPECT_TRUE(s.rig().reports.empty()) << "no entry of the saved table is dropped";
  EXPECT_EQ(s.count(SPD_APPI_CALLS_15), 20);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_16), 2);
  EXPECT_EQ(s.number(SPD_APPI_CALLS_15, 20), "5550102");
  EXPECT_EQ(s.number(SPD_APPI_CALLS_15 | SPD_APPI_CALLS_16 | SPD_APPI_CALLS_18, 1, 15), "0611111111")
      << "the most recent first";
  // Deleting: the second call of sub-list 15, then the whole of sub-list 16.
  t_spd_AppiDeleteReq d = {SPD_APPI_CALLS_15, 2};
  s.rig().clear();
  s.ui(APPI_DIR_DELETE_REQ, d);
  EXPECT_EQ(s.last<t_spd_AppiSaveCnf>(APPI_DIR_DELETE_CNF).v_RecordIdPhysical, 2);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_15), 19);
  EXPECT_EQ(s.number(SPD_APPI_CALLS_15, 2), "5550119");
  d = {SPD_APPI_CALLS_16, 0};
  s.rig().clear();
  s.ui(APPI_DIR_DELETE_REQ, d);
  EXPECT_EQ(s.last<t_spd_AppiSaveCnf>(APPI_DIR_DELETE_CNF).v_RecordIdPhysical, 255);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_16), 0);
  EXPECT_EQ(s.count(SPD_APPI_CALLS_18), 1);
}

TEST(SpdCalls, ACallShowsTheNameOfItsNumberUntilTheRecordIsDeleted) {
  Calls s;
  EXPECT_EQ(s.save(SPD_APPI_CALLS_15, "0612345678", 7), 0);
  EXPECT_EQ(s.save(SPD_APPI_CALLS_15, "0999999999"), 0);
  auto a = s.read(SPD_APPI_CALLS_15, 2, 10);
  EXPECT_EQ(a.v_RecordValid, 0);
  EXPECT_EQ(str(a.s_Record.a_Name, sizeof a.s_Record.a_Name), "Bob");
  EXPECT_EQ(a.s_Record.a_Datation[0], 7) << "the call's own date";
  EXPECT_EQ(a.v_RecordIdPhysical, 2);
  EXPECT_EQ(s.read(SPD_APPI_CALLS_15, 1, 10).v_RecordValid, 1) << "no record with that number";
  t_spd_AppiDeleteReq d = {SPD_APPI_ADN, 1};
  s.ui(APPI_DIR_DELETE_REQ, d);
  ASSERT_EQ(s.to(MMI, APPI_DIR_DELETE_CNF).size(), 1u);
  a = s.read(SPD_APPI_CALLS_15, 2, 10);
  EXPECT_EQ(a.v_RecordValid, 1);
  EXPECT_EQ(str(a.s_Record.a_Name, sizeof a.s_Record.a_Name), "");
  EXPECT_EQ(str(a.s_Record.s_PhoneNum.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE), "0612345678");
  // A new card empties the call lists and raises the flag for the other supervisors.
  gv_FlagNewSIM = 0;
  s.b.appi_send(ACC, SPD, SPV_NEW_SIM_CARD_IN_IND, {});
  s.rig().run_for(board::from_s(1));
  EXPECT_EQ(s.count(SPD_APPI_CALLS_15), 0);
  EXPECT_EQ(gv_FlagNewSIM, 1);
}

TEST(SpdCalls, TheStartInitReadsEveryEntryAndLinksIt) {
  Calls s;
  store_entry(s, 3, "0798765432");  // Ann's number
  store_entry(s, 4, "0555");
  store_table(s, {{16, 3}, {16, 4}});
  s.rig().clear();
  s.b.appi_send(ACC, SPD, SpvStartInitRequest(14), Bytes{14, SPV_START_INIT_ANSWER});
  s.rig().run_for(board::from_s(2));
  const auto cnf = s.to(ACC, SPV_START_INIT_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(appi(cnf[0], 1), Bytes{14});
  EXPECT_EQ(s.to(MMI, APPI_DIR_LIST_STATUS_IND).size(), 6u) << "one status indication per sub-list";
  const auto a = s.read(SPD_APPI_CALLS_16, 1, 10);
  EXPECT_EQ(a.v_RecordValid, 0);
  EXPECT_EQ(str(a.s_Record.a_Name, sizeof a.s_Record.a_Name), "Ann");
  EXPECT_EQ(s.read(SPD_APPI_CALLS_16, 2, 10).v_RecordValid, 1);
}

TEST(SpdCalls, RequestsTheCallListsRefuse) {
  Calls s;
  EXPECT_EQ(s.save(SPD_APPI_CALLS_15, "123"), 0);
  struct Case {
    const char* what;
    std::uint16_t bits, id;
    std::uint8_t type, cause;
  };
  const std::vector<Case> cases = {
      {"type 15 on a phonebook", SPD_APPI_ADN, 1, 15, SPD_ERR_NOT_VALID},
      {"a name search on a call list", SPD_APPI_CALLS_15, 1, 4, SPD_ERR_NOT_VALID},
      {"beyond the sub-list", SPD_APPI_CALLS_15, 3, 10, SPD_ERR_NOT_FOUND},
      {"one past the end", SPD_APPI_CALLS_15, 2, 10, SPD_ERR_NOT_FOUND},
      {"several sub-lists without type 15", SPD_APPI_CALLS_15 | SPD_APPI_CALLS_16, 1, 10, SPD_ERR_NOT_VALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_spd_AppiReadReq q = {};
    q.v_ListTypeOnAppi = c.bits, q.v_RecordId = c.id, q.v_ResearchType = c.type;
    s.rig().clear();
    s.ui(APPI_DIR_READ_REQ, q);
    EXPECT_TRUE(s.to(MMI, APPI_DIR_READ_CNF).empty());
    EXPECT_EQ(s.last<t_spd_AppiReadErr>(APPI_DIR_READ_ERR).v_Cause, c.cause);
  }
}

// Information numbers (CPHS EF 6F19, 20-octet records: alpha length, status with the index
// level in bits 0-3 and the network-specific bit 4, alpha, number, extension).
std::string infnb(std::uint8_t status, const std::string& alpha, const std::string& digits) {
  Bytes r(20, 0xFF);
  r[0] = static_cast<std::uint8_t>(alpha.size());
  r[1] = status;
  std::copy(alpha.begin(), alpha.end(), r.begin() + 2);
  const Bytes d = bcd(digits);
  const std::size_t at = 2 + alpha.size();
  r[at] = static_cast<std::uint8_t>(1 + d.size());
  r[at + 1] = 0x81;
  std::copy(d.begin(), d.end(), r.begin() + at + 2);
  return hex(r);
}

TEST(SpdInfoNumbers, TheTreeOfIndexLevels) {
  // Levels 1 (network-specific), 2, 3, 1, 2, then a free record.
  const std::string data = infnb(0x11, "News", "111") + infnb(0x02, "Sport", "222") + infnb(0x03, "Golf", "333") +
                           infnb(0x01, "Info", "444") + infnb(0x02, "Bus", "555") + std::string(40, 'f');
  std::string p = profile(adn_bob(), fdn_none(), std::string(52, 'f'));
  p = with_data(p, "3f00/7f20/6f19", data);
  SpdRig s(p);
  struct Case {
    std::uint16_t id;
    std::uint8_t type;
    std::uint8_t record;  // the answer's record, 0 for an error
    std::uint8_t cause;
    std::uint8_t network_specific;
  };
  const std::vector<Case> cases = {
      {1, 22, 1, 0, 1},  // the first record of level 1
      {1, 23, 4, 0, 0},  // the next of level 1, over the deeper ones
      {4, 24, 1, 0, 1},  // the previous of level 1
      {1, 25, 2, 0, 1},  // a child: network-specific below a network-specific record
      {2, 25, 3, 0, 1},
      {4, 25, 5, 0, 0},  // below an ordinary record the bit stays clear
      {3, 26, 2, 0, 1},  // the parent
      {5, 26, 4, 0, 0},
      {3, 25, 0, SPD_ERR_NO_CHILD, 0},
      {1, 26, 0, SPD_ERR_NO_PARENT, 0},
      {6, 23, 0, SPD_ERR_EMPTY_INFNB, 0},
      {1, 10, 0, SPD_ERR_INFNB_RESEARCH, 0},
      {0, 22, 0, SPD_ERR_NOT_FOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.type));
    t_spd_AppiReadReq q = {};
    q.v_ListTypeOnAppi = SPD_APPI_INFNB, q.v_RecordId = c.id, q.v_ResearchType = c.type;
    s.rig().clear();
    s.ui(APPI_DIR_READ_REQ, q);
    if (c.record == 0) {
      EXPECT_TRUE(s.to(MMI, APPI_DIR_READ_CNF).empty());
      EXPECT_EQ(s.last<t_spd_AppiReadErr>(APPI_DIR_READ_ERR).v_Cause, c.cause);
      continue;
    }
    const auto a = s.last<t_spd_AppiReadCnf>(APPI_DIR_READ_CNF);
    EXPECT_EQ(a.v_RecordIdPhysical, c.record);
    EXPECT_EQ(a.v_RecordId, c.record) << "information numbers report the physical record";
    EXPECT_EQ(a.v_InfNb_NetworkSpecificIndicator, c.network_specific);
  }
}

TEST(SpdRead, TheCapabilityOfARecord) {
  // CCP record 1: a bearer capability for 3.1 kHz audio (GSM 04.08 10.5.4.5, octet 3 transfer
  // capability 2 = 0xA2); record 2 free. ADN 2 links to CCP 1, the others to none.
  auto with_ccp = [](std::string r, std::uint8_t ccp) { return r.replace(52, 2, hex(Bytes{ccp})); };
  const std::string adn = record(text("Voice"), 0x81, "111") + with_ccp(record(text("Fax"), 0x81, "222"), 1) +
                          record(text("Other"), 0x81, "333") + free_records(7, 28);
  std::string p = profile(adn, fdn_none(), std::string(52, 'f'));
  p += "ef 3f00/7f10/6f3d linear 14 read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=01a2" +
       std::string(24, 'f') + std::string(28, 'f') + "\n";
  SpdRig s(p);
  EXPECT_EQ(s.read(SPD_APPI_ADN, 1, 18).v_RecordIdPhysical, 2) << "3.1 kHz audio";
  EXPECT_EQ(s.read(SPD_APPI_ADN, 1, 16).v_RecordIdPhysical, 1) << "speech: the first record without a capability";
  t_spd_AppiReadReq q = {};
  q.v_ListTypeOnAppi = SPD_APPI_ADN, q.v_RecordId = 1, q.v_ResearchType = 17;
  s.rig().clear();
  s.ui(APPI_DIR_READ_REQ, q);
  EXPECT_EQ(s.last<t_spd_AppiReadErr>(APPI_DIR_READ_ERR).v_Cause, SPD_ERR_NOT_FOUND)
      << "no unrestricted digital record, and the list has capability records";
}

}  // namespace
