// Directory supervisor: the card's phonebooks read into the image, read and search, save and
// delete with EXT1 records (the card's commands decoded by tshark gsm_sim), the fixed-dialling
// check and the division of the image.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "spd_rig.h"

namespace {

using namespace spd_test;

// ADN of ten 28-octet records:
//  1 "Bob" 0612345678 (unknown type, ISDN), 2 free, 3 "alice" +33612345678, 4 0x80 "Ωmega",
//  5 "Carl" with 24 digits (20 in the record, 4 in EXT1 record 1), 6 0x81 "Ωα1", 7 0x82 "Жук",
//  8 no name with number 123, 9-10 free.
std::string adn10() {
  std::string a;
  a += record(text("Bob"), 0x81, "0612345678");
  a += free_records(1, 28);
  a += record(text("alice"), 0x91, "33612345678");
  a += record({0x80, 0x03, 0xA9, 0x00, 0x6D, 0x00, 0x65, 0x00, 0x67, 0x00, 0x61}, 0x81, "111");
  a += record(text("Carl"), 0x81, "12345678901234567890", 1);
  a += record({0x81, 0x03, 0x07, 0xA9, 0xB1, 0x31}, 0x81, "222");
  a += record({0x82, 0x03, 0x04, 0x00, 0x96, 0xC3, 0xBA}, 0x81, "333");
  a += record({}, 0x81, "123");
  a += free_records(2, 28);
  return a;
}
// EXT1: record 1 the additional data "1234" (type 2, 2 octets, GSM 11.11 10.5.10), record 2 free.
std::string ext1() { return "0202" + hex(bcd("1234")) + std::string(2 * 8, 'f') + "ff" + std::string(26, 'f'); }
std::string fdn5() {
  return record(text("short"), 0x81, "123") + record(text("long"), 0x81, "12345") + free_records(3, 28);
}

std::string str(const char* s, std::size_t n) { return std::string(s, strnlen(s, n)); }

// The UCS-2 characters of an alpha identifier, decoded here from the rules of GSM 11.11 annex B:
// 0x80 big-endian pairs (in the application's form after a character count); 0x81 length, base octet << 7, then octets
// below 0x80 in the GSM default alphabet (digits and letters as ASCII) and from 0x80 base + low 7 bits; 0x82 the same
// with a 16-bit base.
std::string ucs2_hex(const std::uint8_t* a, std::size_t n) {
  Bytes out;
  auto put = [&](unsigned c) {
    out.push_back(static_cast<std::uint8_t>(c >> 8)), out.push_back(static_cast<std::uint8_t>(c));
  };
  if (a[0] == 0x80) {  // the application's form: the coding octet, the character count, the characters
    for (std::size_t i = 0; i < a[1] && 3 + 2 * i < n; ++i) put(a[2 + 2 * i] << 8 | a[3 + 2 * i]);
  } else {
    const unsigned len = a[1];
    const unsigned base = a[0] == 0x81 ? a[2] << 7 : (a[2] << 8 | a[3]);
    const std::size_t from = a[0] == 0x81 ? 3 : 4;
    for (unsigned i = 0; i < len && from + i < n; ++i) {
      const std::uint8_t o = a[from + i];
      put(o < 0x80 ? o : base + (o & 0x7F));
    }
  }
  return hex(out);
}

TEST(SpdStart, TheListsAreReadAndTheStartEnds) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  t_spd_AppiListStatusReq q = {SPD_APPI_ADN, 0};
  s.ui(APPI_DIR_LIST_STATUS_REQ, q);
  const auto st = s.last<t_spd_AppiListStatus>(APPI_DIR_LIST_STATUS_CNF);
  EXPECT_EQ(st.v_NbTotalRecordInListSIM, 10);
  EXPECT_EQ(st.v_NbFullRecordInList, 7) << "the record with a number and no name is used";
  EXPECT_EQ(st.v_FirstInList, 1);
  EXPECT_EQ(st.v_LastInList, 8);
  EXPECT_EQ(st.v_FirstFreeInList, 2);
  EXPECT_EQ(st.v_NameLength, 14);
  EXPECT_EQ(st.v_PhoneNumberLengthAllowed, 41) << "EXT1 is on the card";
}

// A list status asking for the initial sort (mode 2) has the handset's phonebook sort its index
// first, through the sort it registered; mode 0 does not, and with none registered the status is
// answered all the same.
TEST(SpdStart, TheInitialSortAsksTheRegisteredPhonebookSort) {
  static int sorts = 0;
  for (const bool registered : {true, false}) {
    SCOPED_TRACE(registered ? "registered" : "none registered");
    sorts = 0;
    SpdRig s(profile(adn10(), fdn5(), ext1()));
    spd0_2SetPhonebookSort(registered ? +[] { ++sorts; } : nullptr);
    t_spd_AppiListStatusReq plain = {SPD_APPI_ADN, 0};
    s.ui(APPI_DIR_LIST_STATUS_REQ, plain);
    EXPECT_EQ(sorts, 0);
    t_spd_AppiListStatusReq sorted = {SPD_APPI_ADN, 2};
    s.ui(APPI_DIR_LIST_STATUS_REQ, sorted);
    EXPECT_EQ(sorts, registered ? 1 : 0);
    EXPECT_EQ(s.last<t_spd_AppiListStatus>(APPI_DIR_LIST_STATUS_CNF).v_NbFullRecordInList, 7);
    spd0_2SetPhonebookSort(nullptr);
  }
}

// A start whose parameter store never ran leaves the call lists' order-table read unanswered;
// the next processor start (a new boot in the same test process, the kernel and its memory new)
// asks again and its start-inits all end.
TEST(SpdStart, AStartAfterOneWhoseParameterStoreNeverAnsweredEnds) {
  {
    sim_rig::CardRig card(pin_off(), SAP, "", false);
    card.rig.send(ENV, PROCESS_ACC, MOBI_ENV_START_IND, {0});
    card.rig.run_for(board::from_s(20));
  }
  Boot b(pin_off());
  EXPECT_TRUE(b.ended());
}

// Search by initials: "JS" is a name whose first word starts with J and whose second word starts
// with S (either case). The found entry is the answer and heads the name view (its rank 1) until
// the next search puts the view back in name order.
TEST(SpdRead, ASearchByInitialsFindsTheNameOfThoseInitials) {
  std::string adn;
  for (const char* name : {"Jane Doe", "Adam Smith", "John Smith", "Bob", "Jack", "Sam Jones"})
    adn += record(text(name), 0x81, "0612345678");
  adn += free_records(4, 28);
  SpdRig s(profile(adn, fdn5(), ext1()));
  const auto js = s.read(SPD_APPI_ADN, 1, 4, "", APPI_DIR_READ_REQ, "JS");
  EXPECT_EQ(js.v_RecordIdPhysical, 3);
  EXPECT_EQ(str(js.s_Record.a_Name, sizeof js.s_Record.a_Name), "John Smith");
  EXPECT_EQ(js.v_RecordIdAlpha, 1) << "the found entry heads the name view";
  EXPECT_EQ(s.read(SPD_APPI_ADN, 1, 4, "", APPI_DIR_READ_REQ, "js").v_RecordIdPhysical, 3) << "either case";
  EXPECT_EQ(s.read(SPD_APPI_ADN, 1, 4, "", APPI_DIR_READ_REQ, "SJ").v_RecordIdPhysical, 6);
  // No such initials: nothing found.
  t_spd_AppiReadReq q = {};
  q.v_ListTypeOnAppi = SPD_APPI_ADN, q.v_RecordId = 1, q.v_ResearchType = 4, q.v_Alphabet = 4;
  std::strcpy(q.a_SearchedString_Initials, "BX");
  s.rig().clear();
  s.ui(APPI_DIR_READ_REQ, q);
  EXPECT_EQ(s.to(MMI, APPI_DIR_READ_CNF).size(), 0u);
  EXPECT_EQ(s.to(MMI, APPI_DIR_READ_ERR).size(), 1u);
  // A plain read in name order: the view is back (Adam Smith, Bob, Jack, Jane Doe, John Smith, Sam Jones).
  const auto first = s.read(SPD_APPI_ADN, 1, 4);
  EXPECT_EQ(str(first.s_Record.a_Name, sizeof first.s_Record.a_Name), "Adam Smith");
  const auto fifth = s.read(SPD_APPI_ADN, 5, 4);
  EXPECT_EQ(str(fifth.s_Record.a_Name, sizeof fifth.s_Record.a_Name), "John Smith");
  EXPECT_EQ(fifth.v_RecordIdAlpha, 5);
}

TEST(SpdRead, RecordsInTheApplicationsForm) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  struct Case {
    std::uint8_t record;
    std::string number;
    std::string name;  // text, or the UCS-2 characters in hex as python3's utf-16-be gives them
    std::uint8_t alphabet;
  };
  const std::vector<Case> cases = {
      {1, "0612345678", "Bob", 4},
      {3, "+33612345678", "alice", 4},        // international: the application form shows "+"
      {4, "111", "03a9006d006500670061", 2},  // "Ωmega"
      {5, "123456789012345678901234", "Carl", 4},
      {6, "222", "03a903b10031", 2},  // "Ωα1"
      {7, "333", "04160443043a", 2},  // "Жук"
      {8, "123", "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const auto a = s.read(SPD_APPI_ADN, c.record, 10);
    EXPECT_EQ(a.v_RecordIdPhysical, c.record);
    EXPECT_EQ(a.v_RecordValid, 0);
    EXPECT_EQ(str(a.s_Record.s_PhoneNum.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE), c.number);
    EXPECT_EQ(a.s_Record.v_Alphabet, c.alphabet);
    if (c.alphabet == 4) {
      EXPECT_EQ(str(a.s_Record.a_Name, sizeof a.s_Record.a_Name), c.name);
    } else {
      EXPECT_EQ(ucs2_hex(reinterpret_cast<const std::uint8_t*>(a.s_Record.a_Name), sizeof a.s_Record.a_Name), c.name);
    }
  }
  EXPECT_EQ(s.read(SPD_APPI_ADN, 1, 10).s_Record.s_PhoneNum.v_TonNpi, 0x81);
  EXPECT_EQ(s.read(SPD_APPI_ADN, 3, 10).s_Record.s_PhoneNum.v_TonNpi, 0x91);
}

TEST(SpdRead, ResearchTypes) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  // Type 11 on a free record: the next used one; one past the last: the first used.
  EXPECT_EQ(s.read(SPD_APPI_ADN, 2, 11).v_RecordIdPhysical, 3);
  EXPECT_EQ(s.read(SPD_APPI_ADN, 11, 11).v_RecordIdPhysical, 1);
  EXPECT_EQ(s.read(SPD_APPI_ADN, 9, 13).v_RecordIdPhysical, 8);
  // Name order over ADN and FDN together: alice, Bob, Carl, long, short come in that order.
  std::vector<std::string> order;
  for (std::uint16_t id = 1; id <= 5; ++id) {
    const auto a = s.read(SPD_APPI_ADN | SPD_APPI_FDN, id, 4);
    order.push_back(str(a.s_Record.a_Name, sizeof a.s_Record.a_Name));
    EXPECT_EQ(a.v_RecordIdAlpha, id);
  }
  const std::vector<std::string> gsm_names = {"alice", "Bob", "Carl", "long", "short"};
  std::vector<std::string> seen;
  for (const auto& n : order)
    if (std::find(gsm_names.begin(), gsm_names.end(), n) != gsm_names.end()) seen.push_back(n);
  EXPECT_EQ(seen, std::vector<std::string>(gsm_names.begin(), gsm_names.begin() + seen.size()));
  EXPECT_EQ(s.read(SPD_APPI_ADN | SPD_APPI_FDN, 3, 4).v_ListTypeNotCombined,
            s.read(SPD_APPI_ADN | SPD_APPI_FDN, 3, 4).v_ListTypeNotCombined);
  // Number substring: "12" and "123" are in 0612345678, 33612345678, 1234...1234 and 123;
  // "1234" narrows them to three.
  const auto a12 = s.read(SPD_APPI_ADN, 1, 21, "12");
  EXPECT_EQ(a12.v_NbSelectedRecords, 4);
  const auto a123 = s.read(SPD_APPI_ADN, 1, 21, "123");
  EXPECT_EQ(a123.v_NbSelectedRecords, 4);
  const auto a1234 = s.read(SPD_APPI_ADN, 1, 21, "1234");
  EXPECT_EQ(a1234.v_NbSelectedRecords, 3);
  EXPECT_EQ(s.read(SPD_APPI_ADN, 4, 21, "").v_RecordIdPhysical, a1234.v_RecordIdPhysical)
      << "one past the subset wraps to its first";
  EXPECT_EQ(s.read(SPD_APPI_ADN, 1, 21, "61").v_NbSelectedRecords, 2) << "a new string builds the subset anew";
}

TEST(SpdRead, Refusals) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  struct Case {
    const char* what;
    std::uint16_t op, bits, id;
    std::uint8_t type;
    std::uint8_t cause;
  };
  const std::vector<Case> cases = {
      {"read next at the top of the range", APPI_DIR_READ_NEXT_REQ, SPD_APPI_ADN, 0xFFFF, 10, SPD_ERR_NOT_FOUND},
      {"read previous at 0", APPI_DIR_READ_PREVIOUS_REQ, SPD_APPI_ADN, 0, 10, SPD_ERR_NOT_FOUND},
      {"a free record", APPI_DIR_READ_REQ, SPD_APPI_ADN, 2, 10, SPD_ERR_SIM_READ},
      {"beyond the list", APPI_DIR_READ_REQ, SPD_APPI_ADN, 12, 10, SPD_ERR_NOT_FOUND},
      {"an unknown research type", APPI_DIR_READ_REQ, SPD_APPI_ADN, 1, 40, SPD_ERR_RESEARCH},
      {"a list outside 0-6", APPI_DIR_READ_REQ, 0x0080, 1, 4, SPD_ERR_LIST_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_spd_AppiReadReq q = {};
    q.v_ListTypeOnAppi = c.bits, q.v_RecordId = c.id, q.v_ResearchType = c.type;
    s.rig().clear();
    s.ui(c.op, q);
    EXPECT_TRUE(s.to(MMI, APPI_DIR_READ_CNF).empty());
    const auto e = s.last<t_spd_AppiReadErr>(APPI_DIR_READ_ERR);
    EXPECT_EQ(e.v_CauseSelect, SPD_CAUSE_SELECT);
    EXPECT_EQ(e.v_Cause, c.cause);
  }
}

// The card's UPDATE RECORD commands as tshark decodes them: {file selected before, record, data}.
struct Update {
  std::string file, record, data;
};
std::vector<Update> updates(const std::string& pcap) {
  std::vector<Update> out;
  std::string file;
  for (const std::string& line : tshark::fields(pcap, "gsm_sim.apdu.ins == 0xa4 || gsm_sim.apdu.ins == 0xdc",
                                                "-e gsm_sim.apdu.ins -e gsm_sim.file_id -e gsm_sim.record_nr -e "
                                                "gsm_sim.apdu.data -E separator=, -E occurrence=f")) {
    std::vector<std::string> f;
    std::size_t at = 0;
    for (std::size_t p; (p = line.find(',', at)) != std::string::npos; at = p + 1) f.push_back(line.substr(at, p - at));
    f.push_back(line.substr(at));
    if (f.size() < 4) continue;
    if (f[0] == "0xa4" && !f[1].empty()) file = f[1];
    if (f[0] == "0xdc") out.push_back({file, f[2], f[3]});
  }
  return out;
}
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

TEST(SpdSave, ExtensionRecordsOnTheCard) {
  if (!tshark::present()) GTEST_SKIP() << "tshark needed to decode the card's commands";
  const std::string pcap = testing::TempDir() + std::to_string(::getpid()) + "_spd_save.pcap";
  SpdRig s(profile(adn10(), fdn5(), ext1()), pcap);
  auto save = [&](std::uint8_t rec, const std::string& number, const std::string& name) {
    t_spd_AppiSaveReq q = {};
    q.v_ListTypeOnAppi = SPD_APPI_ADN, q.v_RecordIdPhysical = rec;
    q.s_Record.s_PhoneNum.v_TonNpi = 0x81;
    std::strncpy(q.s_Record.s_PhoneNum.a_PhoneNumber, number.c_str(), UPV_PHONE_NUMBER_SIZE - 1);
    std::strncpy(q.s_Record.a_Name, name.c_str(), sizeof q.s_Record.a_Name - 1);
    q.s_Record.v_Alphabet = 4;
    s.rig().clear();
    s.ui(APPI_DIR_SAVE_REQ, q);
  };
  // 24 digits into the first free record (2): EXT1 record 2 (1 is Carl's) of type 2 with the
  // last two digit octets, then ADN record 2 with length 11 and extension identifier 2.
  save(0, "123456789012345678909876", "Dan");
  auto cnf = s.last<t_spd_AppiSaveCnf>(APPI_DIR_SAVE_CNF);
  EXPECT_EQ(cnf.v_RecordIdPhysical, 2);
  s.rig().run_for(board::from_s(1));
  auto u = updates(pcap);
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(u[0].file, "0x6f4a");
  EXPECT_EQ(u[0].record, "2");
  EXPECT_EQ(lower(u[0].data).substr(0, 8), "02028967");
  EXPECT_EQ(u[1].file, "0x6f3a");
  EXPECT_EQ(u[1].record, "2");
  const std::string adn = lower(u[1].data);
  EXPECT_EQ(adn.substr(0, 6), "44616e") << "the name in the GSM default alphabet";
  EXPECT_EQ(adn.substr(28, 4), "0b81");
  EXPECT_EQ(adn.substr(52, 4), "ff02") << "no capability record, extension record 2";
  EXPECT_EQ(str(s.read(SPD_APPI_ADN, 2, 10).s_Record.s_PhoneNum.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE),
            "123456789012345678909876");
  // Overwritten with 10 digits: EXT1 record 2 is written free, then the ADN record.
  save(2, "0123456789", "Dan");
  s.rig().run_for(board::from_s(1));
  u = updates(pcap);
  ASSERT_EQ(u.size(), 4u);
  EXPECT_EQ(u[2].file, "0x6f4a");
  EXPECT_EQ(u[2].record, "2");
  EXPECT_EQ(lower(u[2].data), std::string(26, 'f'));
  EXPECT_EQ(lower(u[3].data).substr(28, 4), "0681");
  EXPECT_EQ(str(s.read(SPD_APPI_ADN, 2, 10).s_Record.s_PhoneNum.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE), "0123456789");
  // Delete Carl: his EXT1 record 1 is freed, then the ADN record is written free.
  t_spd_AppiDeleteReq d = {SPD_APPI_ADN, 5};
  s.rig().clear();
  s.ui(APPI_DIR_DELETE_REQ, d);
  EXPECT_EQ(s.to(MMI, APPI_DIR_DELETE_CNF).size(), 1u);
  s.rig().run_for(board::from_s(1));
  u = updates(pcap);
  ASSERT_EQ(u.size(), 6u);
  EXPECT_EQ(u[4].file, "0x6f4a");
  EXPECT_EQ(u[4].record, "1");
  EXPECT_EQ(u[5].file, "0x6f3a");
  EXPECT_EQ(lower(u[5].data), std::string(56, 'f'));
  t_spd_AppiListStatusReq q = {SPD_APPI_ADN, 0};
  s.ui(APPI_DIR_LIST_STATUS_REQ, q);
  EXPECT_EQ(s.last<t_spd_AppiListStatus>(APPI_DIR_LIST_STATUS_CNF).v_NbFullRecordInList, 7);
  EXPECT_EQ(tshark::count(pcap, "_ws.malformed || _ws.expert.severity == error"), 0u);
}

TEST(SpdSave, EveryExtensionUsedButOneUnlinkedIsPurged) {
  if (!tshark::present()) GTEST_SKIP() << "tshark needed to decode the card's commands";
  const std::string pcap = testing::TempDir() + std::to_string(::getpid()) + "_spd_purge.pcap";
  // EXT1 record 2 holds data no record links to: the save frees nothing else and takes it.
  const std::string ext = ext1().substr(0, 26) + "0201" + hex(bcd("55")) + std::string(18, 'f') + "ff";
  SpdRig s(profile(adn10(), fdn5(), ext), pcap);
  t_spd_AppiSaveReq q = {};
  q.v_ListTypeOnAppi = SPD_APPI_ADN, q.v_RecordIdPhysical = 9;
  q.s_Record.s_PhoneNum.v_TonNpi = 0x81;
  std::strcpy(q.s_Record.s_PhoneNum.a_PhoneNumber, "1234567890123456789012");
  std::strcpy(q.s_Record.a_Name, "Eve");
  q.s_Record.v_Alphabet = 4;
  s.ui(APPI_DIR_SAVE_REQ, q);
  EXPECT_EQ(s.last<t_spd_AppiSaveCnf>(APPI_DIR_SAVE_CNF).v_RecordIdPhysical, 9);
  s.rig().run_for(board::from_s(1));
  const auto u = updates(pcap);
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(u[0].file, "0x6f4a");
  EXPECT_EQ(u[0].record, "2");
  EXPECT_EQ(lower(u[0].data).substr(0, 6), "020121");
}

TEST(SpdSave, Refusals) {
  std::string full;
  for (int i = 0; i < 10; ++i) full += record(text("N" + std::to_string(i)), 0x81, "555" + std::to_string(i));
  SpdRig s(profile(full, fdn5(), ext1()));
  t_spd_AppiSaveReq q = {};
  q.v_ListTypeOnAppi = SPD_APPI_ADN;
  std::strcpy(q.s_Record.s_PhoneNum.a_PhoneNumber, "999");
  std::strcpy(q.s_Record.a_Name, "New");
  q.s_Record.v_Alphabet = 4;
  s.ui(APPI_DIR_SAVE_REQ, q);
  EXPECT_EQ(s.last<t_spd_AppiSaveErr>(APPI_DIR_SAVE_ERR).v_Cause, SPD_ERR_LIST_FULL);
  // A read while a save is on its way to the card: 79.
  s.rig().clear();
  q.v_RecordIdPhysical = 3;
  s.ui(APPI_DIR_SAVE_REQ, q, false);
  t_spd_AppiReadReq r = {};
  r.v_ListTypeOnAppi = SPD_APPI_ADN, r.v_RecordId = 1, r.v_ResearchType = 10;
  s.ui(APPI_DIR_READ_REQ, r);
  EXPECT_EQ(s.last<t_spd_AppiReadErr>(APPI_DIR_READ_ERR).v_Cause, SPD_ERR_PENDING);
  EXPECT_EQ(s.to(MMI, APPI_DIR_SAVE_CNF).size(), 1u);
  // Nothing to save.
  t_spd_AppiSaveReq empty = {};
  empty.v_ListTypeOnAppi = SPD_APPI_ADN, empty.v_RecordIdPhysical = 1, empty.s_Record.v_Alphabet = 4;
  s.ui(APPI_DIR_SAVE_REQ, empty);
  EXPECT_EQ(s.last<t_spd_AppiSaveErr>(APPI_DIR_SAVE_ERR).v_Cause, SPD_ERR_NOT_VALID);
}

// The access process's check: {type, command, 2 spare, the number at 0 of 168 octets}.
Bytes check(std::uint8_t type, const std::string& number) {
  Bytes b(4 + 168, 0);
  b[0] = type;
  std::copy(number.begin(), number.end(), b.begin() + 4);
  return b;
}

TEST(SpdRestriction, FixedDiallingCheck) {
  struct Case {
    const char* what;
    bool fdn_on;
    std::uint8_t type;
    std::string number;
    std::uint16_t answer;
    std::uint8_t value;  // length (CNF) or cause (ERR)
  };
  const std::vector<Case> cases = {
      {"two matches: the shorter", true, 0, "1234567", SPV_DIR_CHECK_PHONE_NUMBER_CNF, 3},
      {"no match", true, 0, "999", SPV_DIR_CHECK_PHONE_NUMBER_ERR, SPD_ERR_FDN_REFUSED},
      {"a short message's destination", true, 3, "12399", SPV_DIR_CHECK_PHONE_NUMBER_CNF, 3},
      {"a type outside 0-3", true, 7, "123", SPV_DIR_CHECK_PHONE_NUMBER_ERR, SPD_ERR_NOT_VALID},
      {"fixed dialling off", false, 0, "999", SPV_DIR_CHECK_PHONE_NUMBER_CNF, 0},
  };
  for (bool on : {true, false}) {
    SpdRig s(profile(adn10(), fdn5(), ext1(), on ? "invalidated" : ""));
    for (const Case& c : cases) {
      if (c.fdn_on != on) continue;
      SCOPED_TRACE(c.what);
      s.rig().clear();
      s.b.appi_send(ACC, SPD, SPV_DIR_CHECK_PHONE_NUMBER_REQ, check(c.type, c.number));
      s.rig().run_for(board::from_s(1));
      const auto v = s.to(ACC, c.answer);
      ASSERT_EQ(v.size(), 1u);
      EXPECT_EQ(spv_at(v[0], 1), c.value);
    }
  }
}

// The division of the image (the record counts of SPV_LIST_INFO_IND): the fixed need of SDN,
// BDN, INFNB and the extension and capability lists, the rest shared by ADN, FDN, MSISDN and
// mailbox numbers in one ratio; 122 octets per scalable record (116 + 2 + 4).
TEST(SpdLayout, TheImageIsShared) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  std::mt19937 rnd(7);
  struct File {
    std::uint8_t index, list;
    unsigned size;
  };
  const std::vector<File> files = {{11, 0, 116}, {12, 1, 116}, {15, 2, 116}, {46, 3, 116}, {17, 4, 116},
                                   {44, 5, 35},  {21, 6, 116}, {14, 8, 9},   {18, 10, 13}, {19, 11, 13},
                                   {20, 12, 13}, {22, 13, 13}, {83, 9, 13},  {84, 7, 9}};
  for (int round = 0; round < 12; ++round) {
    std::vector<unsigned> counts;
    for (const File& f : files) counts.push_back(round == 0 ? (f.list <= 1 ? 250 : 10) : rnd() % 255);
    // Two indications, as a refresh of some files would bring them.
    for (std::size_t from : {std::size_t{0}, std::size_t{10}}) {
      const std::size_t n = from == 0 ? 10 : files.size() - 10;
      Bytes b(56, 0);
      b[0] = static_cast<std::uint8_t>(n);
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = from + k;
        b[1 + 4 * k] = files[i].index, b[2 + 4 * k] = 4, b[3 + 4 * k] = static_cast<std::uint8_t>(counts[i]);
        b[4 + 4 * k] = files[i].list == 6 ? 29 : (files[i].size == 116 ? 28 : files[i].size == 35 ? 30 : files[i].size);
      }
      s.b.appi_send(ACC, SPD, 0x224B, b);
      s.rig().run_for(board::from_ms(200));
    }
    auto R = [&](std::uint8_t list) {
      for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].list == list) return static_cast<float>(counts[i] > 254 ? 254 : counts[i]);
      return 0.0f;
    };
    const float F =
        (R(4) + R(6)) * 122 + (R(9) + R(10) + R(11) + R(12) + R(13)) * 13 + (R(7) + R(8)) * 9 + R(6) + R(5) * 35;
    const float S = (R(0) + R(1) + R(2) + R(3)) * 122;
    const float rf = F > 50000 ? 50000 / F : 1, rs = F > 50000 ? 0 : (S > 0 ? (50000 - F) / S : 1);
    std::vector<std::pair<const std::uint8_t*, const std::uint8_t*>> areas;
    for (const File& f : files) {
      const t_spd_ListConfig& c = a_spd_ListConfig[f.list];
      const bool scalable = f.list <= 3;
      const unsigned want = static_cast<unsigned>(R(f.list) * (scalable ? (rs < 1 ? rs : 1) : rf));
      EXPECT_EQ(c.v_VisibleSize, want) << "round " << round << " list " << int(f.list);
      if (c.v_VisibleSize != 0) areas.push_back({c.p_RamAddress, c.p_RamAddress + c.v_VisibleSize * f.size});
    }
    std::sort(areas.begin(), areas.end());
    for (std::size_t i = 0; i < areas.size(); ++i) {
      EXPECT_GE(areas[i].first, a_spd_Phonebook);
      EXPECT_LE(areas[i].second, a_spd_Phonebook + SPD_IMAGE_SIZE);
      if (i + 1 < areas.size()) {
        EXPECT_LE(areas[i].second, areas[i + 1].first) << "round " << round;
      }
    }
    if (round == 0) {
      EXPECT_EQ(a_spd_ListConfig[4].v_VisibleSize, 10) << "SDN kept whole";
      EXPECT_LT(a_spd_ListConfig[0].v_VisibleSize, 250) << "ADN cut";
    }
  }
}

}  // namespace

namespace {

TEST(SpdStart, ASecondStartInitOfTheListBeingReadRestartsIt) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  const Bytes adn = {0, SPV_START_INIT_ANSWER}, fdn = {1, SPV_START_INIT_ANSWER};
  s.b.appi_send(ACC, SPD, SpvStartInitRequest(0), adn);
  s.rig().run_for(board::from_ms(30));
  s.b.appi_send(ACC, SPD, SpvStartInitRequest(0), adn);
  s.b.appi_send(ACC, SPD, SpvStartInitRequest(1), fdn);
  s.rig().run_for(board::from_s(5));
  const auto errs = s.to(ACC, SPV_START_INIT_ERR);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(appi(errs[0], 4), (Bytes{SPD_CAUSE_SELECT, SPD_ERR_INIT_INTERRUPTED, 0, SPV_NO_NEXT_INIT}));
  const auto cnfs = s.to(ACC, SPV_START_INIT_CNF);
  ASSERT_EQ(cnfs.size(), 2u) << "the restarted ADN run, then the FDN run that waited";
  EXPECT_EQ(appi(cnfs[0], 1), Bytes{0});
  EXPECT_EQ(appi(cnfs[1], 1), Bytes{1});
  t_spd_AppiListStatusReq q = {SPD_APPI_ADN, 0};
  s.ui(APPI_DIR_LIST_STATUS_REQ, q);
  EXPECT_EQ(s.last<t_spd_AppiListStatus>(APPI_DIR_LIST_STATUS_CNF).v_NbFullRecordInList, 7);
  EXPECT_EQ(s.read(SPD_APPI_ADN | SPD_APPI_FDN, 1, 4).v_RecordIdAlpha, 1) << "the views hold each record once";
  std::size_t n = 0;
  for (std::uint16_t id = 1; id <= 12; ++id) {
    t_spd_AppiReadReq r = {};
    r.v_ListTypeOnAppi = SPD_APPI_ADN | SPD_APPI_FDN, r.v_RecordId = id, r.v_ResearchType = 4;
    s.rig().clear();
    s.ui(APPI_DIR_READ_REQ, r);
    n += s.to(MMI, APPI_DIR_READ_CNF).size();
  }
  EXPECT_EQ(n, 9u) << "7 ADN and 2 FDN entries in the name view";
}

}  // namespace

namespace {

// A 0x80 alpha identifier of the given UCS-2 characters.
Bytes ucs80(std::initializer_list<unsigned> chars) {
  Bytes b{0x80};
  for (unsigned c : chars) b.push_back(static_cast<std::uint8_t>(c >> 8)), b.push_back(static_cast<std::uint8_t>(c));
  return b;
}

TEST(SpdSort, NameKeysAndNumberOrder) {
  // "Xb"; "XЭ" (Cyrillic letters rank below the Latin ones); "Xa";
  // two names of a range without weights (CJK, range value 0) and one of Thai (range 0x100).
  std::string a;
  a += record(text("Xb"), 0x91, "4401");
  a += record(ucs80({'X', 0x042D}), 0x81, "0102");
  a += record(text("Xa"), 0x91, "3301");
  a += record(ucs80({0x4E01}), 0x81, "0201");
  a += record(ucs80({0x0E01}), 0x91, "0101");
  a += record(ucs80({0x4E00}), 0x81, "0301");
  a += free_records(4, 28);
  SpdRig s(profile(a, fdn5(), ext1()));
  std::vector<std::uint8_t> order;
  for (std::uint16_t id = 1; id <= 6; ++id) order.push_back(s.read(SPD_APPI_ADN, id, 4).v_RecordIdPhysical);
  // Range value 0 by code (4E00, 4E01), then range 0x100 (Thai), then the weighted names: "XЭ"
  // (Cyrillic before Latin), "Xa", "Xb".
  EXPECT_EQ(order, (std::vector<std::uint8_t>{6, 4, 5, 2, 3, 1}));
  // Number order: every 0x81 number before every 0x91 number.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> ranks;
  for (std::uint8_t r = 1; r <= 6; ++r) {
    const auto c = s.read(SPD_APPI_ADN, r, 10);
    ranks.push_back({c.v_RecordIdPhoneNum, c.s_Record.s_PhoneNum.v_TonNpi});
  }
  std::sort(ranks.begin(), ranks.end());
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    EXPECT_EQ(ranks[i].first, i + 1);
    EXPECT_EQ(ranks[i].second, i < 3 ? 0x81 : 0x91) << "rank " << i + 1;
  }
  // Deleting the last entry of the list leaves both views with the list's count.
  t_spd_AppiDeleteReq d = {SPD_APPI_ADN, 6};
  s.ui(APPI_DIR_DELETE_REQ, d);
  EXPECT_EQ(s.to(MMI, APPI_DIR_DELETE_CNF).size(), 1u);
  std::size_t names = 0;
  for (std::uint16_t id = 1; id <= 7; ++id) {
    t_spd_AppiReadReq r = {};
    r.v_ListTypeOnAppi = SPD_APPI_ADN, r.v_RecordId = id, r.v_ResearchType = 4;
    s.rig().clear();
    s.ui(APPI_DIR_READ_REQ, r);
    names += s.to(MMI, APPI_DIR_READ_CNF).size();
  }
  EXPECT_EQ(names, 5u);
  EXPECT_EQ(v_spd_NbSortRecord, 5u + 2u + 1u) << "five ADN, two FDN entries and the own number";
}

}  // namespace

namespace {

TEST(SpdSave, ARefusedExtensionWritesNothing) {
  // EXT1 that only the administrator may update: the save of a 24-digit number stops before
  // any record is written.
  std::string p = profile(adn10(), fdn5(), ext1());
  const std::size_t at = p.find("3f00/7f10/6f4a ");
  const std::size_t u = p.find("update=chv1", at);
  ASSERT_NE(u, std::string::npos);
  p.replace(u, 11, "update=adm");
  SpdRig s(p);
  t_spd_AppiSaveReq q = {};
  q.v_ListTypeOnAppi = SPD_APPI_ADN, q.v_RecordIdPhysical = 2;
  std::strcpy(q.s_Record.s_PhoneNum.a_PhoneNumber, "123456789012345678909876");
  std::strcpy(q.s_Record.a_Name, "Dan");
  q.s_Record.v_Alphabet = 4;
  s.ui(APPI_DIR_SAVE_REQ, q);
  const auto e = s.last<t_spd_AppiSaveErr>(APPI_DIR_SAVE_ERR);
  EXPECT_EQ(e.v_CauseSelect, SPD_CAUSE_SELECT);
  EXPECT_NE(e.v_Cause & 0x0F, 2) << "the access result of EF EXT1 for updating";
  for (const std::string& apdu : s.b.card->apdus) EXPECT_NE(apdu.rfind("a0dc", 0), 0u) << apdu;
  EXPECT_EQ(s.read(SPD_APPI_ADN, 2, 11).v_RecordIdPhysical, 3) << "record 2 is still free";
}

TEST(SpdRestriction, ModeQuestionsAndChanges) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  struct Case {
    const char* what;
    std::uint16_t op;
    Bytes body;
    std::uint16_t answer;
    Bytes expect;
  };
  const std::vector<Case> cases = {
      {"fixed dialling off", APPI_DIR_RESTRICTION_REQ, {0}, APPI_DIR_RESTRICTION_CNF, {0, 1, 0xFF}},
      {"an unknown mode", APPI_DIR_RESTRICTION_REQ, {4}, APPI_DIR_RESTRICTION_CNF, {4, 2, 0xFF}},
      {"switching off what is off", APPI_DIR_CHANGE_MODE_REQ, {0, 1, 0}, APPI_DIR_CHANGE_MODE_CNF, {0, 1, 0}},
      {"an unknown mode change", APPI_DIR_CHANGE_MODE_REQ, {7, 0, 0}, APPI_DIR_CHANGE_MODE_ERR, {16, 78, 7, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.rig().clear();
    s.b.appi_send(MMI, SPD, c.op, c.body);
    s.rig().run_for(board::from_s(1));
    const auto v = s.to(MMI, c.answer);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(appi(v[0], c.expect.size()), c.expect);
  }
}

}  // namespace

namespace {

// Records as a hostile card may hold them: a number length above 11, an extension identifier
// past the file, an extension record that chains to itself; each is read within its bounds.
TEST(SpdOutsideInput, RecordsReadWithinBounds) {
  auto raw = [](const Bytes& alpha, std::uint8_t len, std::uint8_t ext) {
    Bytes r(28, 0xFF);
    std::copy(alpha.begin(), alpha.end(), r.begin());
    r[14] = len, r[15] = 0x81;
    for (int i = 0; i < 10; ++i) r[16 + i] = 0x21;
    r[27] = ext;
    return hex(r);
  };
  std::string a;
  a += raw(text("Long"), 0xFE, 0xFF);                 // length 254: read as 11
  a += raw(text("Past"), 11, 0x09);                   // extension 9 of a 2-record file
  a += raw(text("Loop"), 11, 0x02);                   // extension 2 chains to itself
  a += raw({0x81, 0x7F, 0x05, 0x41}, 3, 0xFF);        // 0x81 name claiming 127 characters
  a += raw({0x82, 0xFF, 0x04, 0x00, 0x90}, 3, 0xFF);  // 0x82 name claiming 255 characters
  a += free_records(5, 28);
  const std::string ext = std::string(26, 'f') + "0201" + "55" + std::string(18, 'f') + "02";
  SpdRig s(profile(a, fdn5(), ext));
  struct Case {
    std::uint8_t record;
    std::string number;
    std::uint8_t valid;
  };
  const std::vector<Case> cases = {
      {1, "12121212121212121212", 0},
      {2, "12121212121212121212", 8},
      {3, "1212121212121212121255", 0},
      {4, "1212", 0},
      {5, "1212", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const auto r = s.read(SPD_APPI_ADN, c.record, 10);
    EXPECT_EQ(str(r.s_Record.s_PhoneNum.a_PhoneNumber, UPV_PHONE_NUMBER_SIZE), c.number);
    EXPECT_EQ(r.v_RecordValid, c.valid);
  }
  // Saves that need an extension record: the free record 1 is taken; for the second the purge
  // follows the looping chain of record 2 once and finds nothing to free.
  t_spd_AppiSaveReq q = {};
  q.v_ListTypeOnAppi = SPD_APPI_ADN, q.v_RecordIdPhysical = 6;
  std::strcpy(q.s_Record.s_PhoneNum.a_PhoneNumber, "123456789012345678909876");
  std::strcpy(q.s_Record.a_Name, "New");
  q.s_Record.v_Alphabet = 4;
  s.ui(APPI_DIR_SAVE_REQ, q);
  EXPECT_EQ(s.last<t_spd_AppiSaveCnf>(APPI_DIR_SAVE_CNF).v_RecordIdPhysical, 6);
  q.v_RecordIdPhysical = 7;
  s.ui(APPI_DIR_SAVE_REQ, q);
  EXPECT_EQ(s.last<t_spd_AppiSaveErr>(APPI_DIR_SAVE_ERR).v_Cause, SPD_ERR_NO_EXT)
      << "a third extension record of a 2-record file";
}

}  // namespace

namespace {

// Refreshes of other files re-divide the image: the records of ADN and FDN that still fit keep
// their contents, the views hold exactly the used records kept, and a refresh that gives them
// room again brings nothing back that was cut.
TEST(SpdLayout, RefreshesKeepWhatStillFits) {
  SpdRig s(profile(adn10(), fdn5(), ext1()));
  std::vector<Bytes> adn, fdn;
  for (std::uint8_t r = 1; r <= 10; ++r)
    adn.push_back(Bytes(a_spd_ListConfig[0].p_RamAddress + (r - 1) * 116, a_spd_ListConfig[0].p_RamAddress + r * 116));
  for (std::uint8_t r = 1; r <= 5; ++r)
    fdn.push_back(Bytes(a_spd_ListConfig[1].p_RamAddress + (r - 1) * 116, a_spd_ListConfig[1].p_RamAddress + r * 116));
  std::mt19937 rnd(11);
  unsigned kept_adn = 10, kept_fdn = 5;
  for (int round = 0; round < 16; ++round) {
    // SDN, BDN and the information numbers with random counts (large ones cut ADN and FDN).
    const std::uint8_t sdn = static_cast<std::uint8_t>(rnd() % 255), bdn = static_cast<std::uint8_t>(rnd() % 255),
                       inf = static_cast<std::uint8_t>(rnd() % 255);
    const Bytes b = {3, 17, 4, sdn, 28, 21, 4, bdn, 29, 44, 4, inf, 30};
    Bytes body(56, 0);
    std::copy(b.begin(), b.end(), body.begin());
    s.b.appi_send(ACC, SPD, 0x224B, body);
    s.rig().run_for(board::from_ms(200));
    const t_spd_ListConfig &ca = a_spd_ListConfig[0], &cf = a_spd_ListConfig[1];
    kept_adn = std::min<unsigned>(kept_adn, ca.v_VisibleSize);
    kept_fdn = std::min<unsigned>(kept_fdn, cf.v_VisibleSize);
    unsigned used = 0;
    for (unsigned r = 1; r <= ca.v_VisibleSize; ++r) {
      const Bytes now(ca.p_RamAddress + (r - 1) * 116, ca.p_RamAddress + r * 116);
      if (r <= kept_adn) {
        EXPECT_EQ(now, adn[r - 1]) << "round " << round << " ADN record " << r;
      } else {
        EXPECT_EQ(now, Bytes(116, 0xFF)) << "round " << round << " ADN record " << r << " was cut before";
      }
      used += now != Bytes(116, 0xFF);
    }
    for (unsigned r = 1; r <= cf.v_VisibleSize; ++r) {
      const Bytes now(cf.p_RamAddress + (r - 1) * 116, cf.p_RamAddress + r * 116);
      if (r <= kept_fdn) {
        EXPECT_EQ(now, fdn[r - 1]) << "round " << round << " FDN record " << r;
      }
      used += now != Bytes(116, 0xFF);
    }
    EXPECT_EQ(ca.v_NbFull + cf.v_NbFull, used) << "round " << round;
    const unsigned msisdn = a_spd_ListConfig[2].v_NbFull;
    EXPECT_EQ(v_spd_NbSortRecord, std::min<unsigned>(used + msisdn, spd4_ViewCapacity())) << "round " << round;
  }
}

}  // namespace

namespace {

// BDN (29-octet records here: 14 alpha octets, the number part, the comparison method) that the
// user may update.
std::string with_bdn(const std::string& records) {
  std::string p = profile(adn10(), fdn5(), ext1());
  const std::size_t at = p.find("3f00/7f10/6f4d ");
  const std::size_t end = p.find('\n', at);
  p.replace(at, end - at,
            "3f00/7f10/6f4d linear 29 read=chv1 update=chv1 increase=never invalidate=chv2 rehabilitate=chv2 data=" +
                records);
  return p;
}

TEST(SpdRestriction, TheComparisonMethodIsWrittenToTheCard) {
  const std::string bdn1 = record(text("Bar"), 0x81, "0900") + "05";
  SpdRig s(with_bdn(bdn1 + std::string(58, 'f')));
  auto ask = [&](std::uint16_t op, Bytes body) {
    s.rig().clear();
    s.b.appi_send(MMI, SPD, op, body);
    s.rig().run_for(board::from_s(2));
  };
  ask(APPI_DIR_COMPAR_METHOD_READ_REQ, {1});
  ASSERT_EQ(s.to(MMI, APPI_DIR_COMPAR_METHOD_READ_CNF).size(), 1u);
  EXPECT_EQ(appi(s.to(MMI, APPI_DIR_COMPAR_METHOD_READ_CNF)[0], 2), (Bytes{1, 5}));
  ask(APPI_DIR_COMPAR_METHOD_READ_REQ, {3});
  ASSERT_EQ(s.to(MMI, APPI_DIR_COMPAR_METHOD_READ_ERR).size(), 1u);
  EXPECT_EQ(appi(s.to(MMI, APPI_DIR_COMPAR_METHOD_READ_ERR)[0], 3), (Bytes{16, SPD_ERR_NOT_FOUND, 3}));
  s.b.card->apdus.clear();
  ask(APPI_DIR_COMPAR_METHOD_UPD_REQ, {1, 7});
  ASSERT_EQ(s.to(MMI, APPI_DIR_COMPAR_METHOD_UPD_CNF).size(), 1u);
  std::string written;
  for (const std::string& a : s.b.card->apdus)
    if (a.rfind("a0dc0104", 0) == 0) written = a.substr(10, 58);
  EXPECT_EQ(written, bdn1.substr(0, 56) + "07") << "the record as it was, with the new method";
  ask(APPI_DIR_COMPAR_METHOD_READ_REQ, {1});
  EXPECT_EQ(appi(s.to(MMI, APPI_DIR_COMPAR_METHOD_READ_CNF)[0], 2), (Bytes{1, 7}));
}

// Fixed dialling on at the start (EF ADN invalidated, GSM 11.11 11.5.1): ADN is not read. Switched
// off, EF ADN is rehabilitated (REHABILITATE 0x44) and then read: its seven used records come into
// the image.
TEST(SpdRestriction, FixedDiallingSwitchedOffReadsTheAdnThatWasNotRead) {
  std::string p = profile(adn10(), fdn5(), ext1(), "invalidated");
  const std::size_t at = p.find("3f00/7f10/6f3a ");
  const std::size_t r = p.find("rehabilitate=adm", at);
  ASSERT_NE(r, std::string::npos);
  p.replace(r, 16, "rehabilitate=chv1");
  SpdRig s(p);
  EXPECT_EQ(a_spd_ListConfig[0].v_NbFull, 0u);
  s.b.appi_send(MMI, SPD, APPI_DIR_CHANGE_MODE_REQ, {0, 1, 0});
  s.rig().run_for(board::from_s(5));
  const auto v = s.to(MMI, APPI_DIR_CHANGE_MODE_CNF);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(appi(v[0], 2), (Bytes{0, 1}));
  std::vector<std::string> ins;
  for (const std::string& a : s.b.card->apdus)
    if (a.rfind("a044", 0) == 0 || a.rfind("a0b2", 0) == 0) ins.push_back(a.substr(2, 2));
  ASSERT_FALSE(ins.empty());
  EXPECT_EQ(ins[0], "44");
  EXPECT_EQ(std::count(ins.begin(), ins.end(), "b2"), 10);  // every ADN record read
  EXPECT_EQ(a_spd_ListConfig[0].v_NbFull, 7u);
}

// The method written survives a power cycle: the next start reads it from the card.
TEST(SpdRestriction, TheComparisonMethodSurvivesAPowerCycle) {
  const std::string bdn1 = record(text("Bar"), 0x81, "0900") + "05";
  std::string card;
  {
    SpdRig s(with_bdn(bdn1 + std::string(58, 'f')));
    s.b.appi_send(MMI, SPD, APPI_DIR_COMPAR_METHOD_UPD_REQ, {1, 7});
    s.rig().run_for(board::from_s(2));
    ASSERT_EQ(s.to(MMI, APPI_DIR_COMPAR_METHOD_UPD_CNF).size(), 1u);
    card = s.b.card->card->files().save_text();
  }
  SpdRig s(card);
  s.b.appi_send(MMI, SPD, APPI_DIR_COMPAR_METHOD_READ_REQ, {1});
  s.rig().run_for(board::from_s(2));
  const auto v = s.to(MMI, APPI_DIR_COMPAR_METHOD_READ_CNF);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(appi(v[0], 2), (Bytes{1, 7}));
}

}  // namespace
