// The 27.007 phonebook commands and the own numbers on the AT line, against the
// directory supervisor and a card whose lists the test writes (GSM 11.11 10.5.1
// records); answers and error numbers as 27.007 gives them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "../../PROT/spv/spvdiri/spd_rig.h"
#include "at_pc.h"
#include "spvneti.h"
#include "rtkconf.h"
#include "atpctm.h"
#include "atpi.h"
#include "smpb.h"
#include "spvgcalli.h"

namespace {

using namespace at_pc;
using spd_test::free_records;
using spd_test::record;
using spd_test::text;

// A listing of information lines as V.250 frames them: S3 S4 before the first, S3 S4 after each.
std::string listing(const std::vector<std::string>& lines) {
  std::string s = "\r\n";
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// ADN: 10 records of 28 octets (14 of name); entries 2 and 4 used, 4 with a UCS-2 name
// (0x80 coding: "Zoë"); MSISDN: one own number.
std::string card(const std::string& adn_attrs = "") {
  const Bytes zoe{0x80, 0x00, 0x5A, 0x00, 0x6F, 0x00, 0xEB};
  const std::string adn = free_records(1, 28) + record(text("Alice"), 0x81, "0123456") + free_records(1, 28) +
                          record(zoe, 0x91, "33612345678") + free_records(6, 28);
  std::string p = spd_test::profile(adn, free_records(2, 28), free_records(2, 13), adn_attrs);
  return acc_test::with_data(p, "3f00/7f10/6f40", record(text("Me"), 0x91, "447700900123"));
}

// The card's ADN file as hex, as the card model keeps it.
struct Book;
std::string adn_data(Book& b);

struct Book {
  explicit Book(const std::string& adn_attrs = "") : spd(card(adn_attrs)), pc(spd.rig()) {}
  spd_test::SpdRig spd;
  AtLine pc;
};

std::string adn_data(Book& b) {
  const std::string t = b.spd.b.card->card->files().save_text();
  const std::size_t at = t.find("3f00/7f10/6f3a ");
  if (at == std::string::npos) return "";
  const std::size_t d = t.find("data=", at) + 5;
  std::string h = t.substr(d, t.find('\n', d) - d);
  for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return h;
}

TEST(AtBook, StorageSelection) {
  Book b;
  run_steps(b.pc, {{"AT+CPBS=?", info("+CPBS: (\"DC\",\"EN\",\"FD\",\"MC\",\"ON\",\"RC\",\"ME\",\"SM\")") + OK},
                   {"AT+CPBS?", info("+CPBS: \"SM\",2,10") + OK},
                   {"AT+CPBS=\"on\"", OK},
                   {"AT+CPBS?", info("+CPBS: \"ON\",1,1") + OK},
                   {"AT+CPBS=\"XX\"", ERROR},
                   {"AT+CPBS=\"SMS\"", ERROR},
                   {"AT+CPBS?", info("+CPBS: \"ON\",1,1") + OK},
                   {"AT+CPBS=\"sm\"", OK},
                   {"AT+CPBS?", info("+CPBS: \"SM\",2,10") + OK}});
  const u8* blk = hfd2_30ReadBlockNameInRamImage(0x110C);
  ASSERT_NE(blk, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blk), 2), "SM");
}

TEST(AtBook, ReadRanges) {
  Book b;
  const std::string alice_line = "+CPBR: 2,\"0123456\",129,\"Alice\"",
                    zoe_line = "+CPBR: 4,\"+33612345678\",145,\"Zo\xC3\xAB\"";
  const std::string alice = info(alice_line), zoe = info(zoe_line);
  run_steps(b.pc, {{"AT+CPBR=?", info("+CPBR: (1-10),40,14") + OK},
                   {"AT+CPBR=1,10", listing({alice_line, zoe_line}) + OK},
                   // A range past the list reads to its end.
                   {"AT+CPBR=3,500", zoe + OK},
                   {"AT+CPBR=2", alice + OK},
                   {"AT+CPBR=5", OK} /* a free entry */,
                   {"AT+CMEE=1", OK},
                   {"AT+CPBR=0", cme(21)},
                   {"AT+CPBR=11", cme(21)},
                   {"AT+CPBR=4,2", cme(21)},
                   {"AT+CPBF=?", info("+CPBF: 40,14") + OK},
                   {"AT+CPBF=\"al\"", info("+CPBF: 2,\"0123456\",129,\"Alice\"") + OK},
                   {"AT+CPBF=\"Bob\"", OK},
                   {"AT+CPBF=\"ABCDEFGHIJKLMNO\"", cme(24)},
                   {"AT+CNUM", info("+CNUM: \"Me\",\"+447700900123\",145") + OK}});
}

TEST(AtBook, WriteAndDelete) {
  Book b;
  run_steps(b.pc, {{"AT+CMEE=1", OK},
                   {"AT+CPBW=?", info("+CPBW: (1-10),40,(129,145),14") + OK},
                   // Without an index: the first free entry; an ASCII name in the default alphabet.
                   {"AT+CPBW=,\"555123\",129,\"Bob\"", OK},
                   {"AT+CPBR=1", info("+CPBR: 1,\"555123\",129,\"Bob\"") + OK},
                   {"AT+CPBW=5,\"+4915551234\",145,\"\xC3\x89lise\"", OK},
                   {"AT+CPBR=5", info("+CPBR: 5,\"+4915551234\",145,\"\xC3\x89lise\"") + OK},
                   {"AT+CPBW=2", OK},
                   {"AT+CPBR=1,3", info("+CPBR: 1,\"555123\",129,\"Bob\"") + OK},
                   // Refused before anything is written.
                   {"AT+CPBW=3,\"123\",128,\"X\"", cme(3)},
                   {"AT+CPBW=3,\"12A3\",129,\"X\"", cme(27)},
                   {"AT+CPBW=257,\"123\",129,\"X\"", cme(21)},
                   {"AT+CPBW=0,\"123\",129,\"X\"", cme(21)},
                   {"AT+CPBW=3,\"123\",129,\"ABCDEFGHIJKLMNO\"", cme(24)},
                   {"AT+CPBW=3,\"12345678901234567890123456789012345678901\",129,\"X\"", cme(26)},
                   {"AT+CPBR=3", OK},
                   {"AT+CPBS?", info("+CPBS: \"SM\",3,10") + OK}});
  // The card holds what the PC wrote: the first record, name "Bob" in the default alphabet.
  const std::string adn = adn_data(b);
  EXPECT_EQ(adn.substr(0, 56), record(text("Bob"), 0x81, "555123"));
  EXPECT_EQ(adn.substr(56, 56), free_records(1, 28)) << "entry 2 deleted";
  // Entry 5: the UCS-2 alpha identifier (0x80 coding, GSM 11.11 annex B) of "Élise".
  EXPECT_EQ(adn.substr(4 * 56, 22), "8000c9006c006900730065");
}

// A listing of several times the transmit buffer reaches the PC whole, in order, with its
// final result after the last line.
// A card of 60 used ADN records and the +CPBR lines that list them.
struct LongBook {
  std::string adn, want, first10;
  LongBook() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) {
      const std::string name = "Name" + std::to_string(1000 + i) + "abcdef",
                        number = "0612345" + std::to_string(1000 + i);
      adn += record(text(name), 0x81, number);
      lines.push_back("+CPBR: " + std::to_string(i) + ",\"" + number + "\",129,\"" + name + "\"");
      if (i == 10) first10 = listing(lines);
    }
    want = listing(lines);
  }
  std::string card() const { return spd_test::profile(adn, free_records(2, 28), free_records(2, 13)); }
};

TEST(AtBook, LongListingReachesThePcWhole) {
  const LongBook book;
  const std::string& want = book.want;
  spd_test::SpdRig spd(book.card());
  AtLine pc(spd.rig());
  ASSERT_GT(want.size(), 2000u);
  EXPECT_EQ(pc.raw("AT+CPBR=1,60\r", board::from_s(5)), "AT+CPBR=1,60\r" + want + OK);
  run_steps(pc, {{"AT", OK}});
}

// A report that comes while a listing that fitted the transmit buffer drains after its final
// result (the parser in Overflow) is printed after that result, never inside the listing
// (27.007: +CREG: 3, registration denied).
TEST(AtBook, ReportDuringTheDrainComesAfterTheListing) {
  const LongBook book;
  spd_test::SpdRig spd(book.card());
  AtLine pc(spd.rig());
  power_rig::record_process(PROCESS_SPN);
  // Registered (home network) before the listing, whatever the handset found at its start.
  t_spn_AppiRegistrationCnf r{};
  r.v_RegState = SPN_STATE_FULL_SERVICE;
  const auto* rb = reinterpret_cast<const std::uint8_t*>(&r);
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND, Bytes(rb, rb + sizeof r));
  run_steps(pc, {{"AT+CREG=1", OK}, {"AT+CREG?", info("+CREG: 1,1") + OK}});
  g_pc.clear();
  const std::string cmd = "AT+CPBR=1,10\r";
  board::sys().uart0.feed(Bytes(cmd.begin(), cmd.end()));
  bool v_Draining = false;
  for (int i = 0; i < 10000 && !v_Draining; ++i) {
    pc.rig.run_for(board::from_ms(1));
    v_Draining = atp1_302CurrentState() == ATP_STATE_OVERFLOW;
  }
  ASSERT_TRUE(v_Draining) << "the listing's end drains";
  pc.rig.send(PROCESS_SPN, PROCESS_ATPCTM, APPI_NET_NO_REGISTRATION_IND, {0, 0, 0, 0, 66, 11});
  pc.rig.run_for(board::from_s(2));
  EXPECT_EQ(g_pc, cmd + book.first10 + OK + info("+CREG: 3"));
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
}

// A card whose name field (64 octets) is wider than the directory supervisor keeps (20): the
// PC's names are held to what it keeps, 20 characters of text or 9 of UCS-2.
TEST(AtBook, WideCardNamesStayWithinWhatIsKept) {
  std::string p = spd_test::profile(free_records(10, 78), free_records(2, 28), free_records(2, 13));
  const std::string line = "3f00/7f10/6f3a linear 28 ";
  ASSERT_NE(p.find(line), std::string::npos);
  p.replace(p.find(line), line.size(), "3f00/7f10/6f3a linear 78 ");
  spd_test::SpdRig spd(p);
  AtLine pc(spd.rig());
  auto e_acute = [](int n) {
    std::string u;
    for (int i = 0; i < n; ++i) u += "\xC3\xA9";
    return u;
  };
  const std::string n20(20, 'a'), n21(21, 'a');
  run_steps(pc, {{"AT+CMEE=1", OK},
                 {"AT+CPBW=?", info("+CPBW: (1-10),40,(129,145),20") + OK},
                 {"AT+CPBW=1,\"123\",129,\"" + n21 + "\"", cme(24)},
                 {"AT+CPBW=1,\"123\",129,\"" + e_acute(10) + "\"", cme(24)},
                 {"AT+CPBW=1,\"123\",129,\"" + n20 + "\"", OK},
                 {"AT+CPBR=1", info("+CPBR: 1,\"123\",129,\"" + n20 + "\"") + OK},
                 {"AT+CPBW=2,\"456\",129,\"" + e_acute(9) + "\"", OK},
                 {"AT+CPBR=2", info("+CPBR: 2,\"456\",129,\"" + e_acute(9) + "\"") + OK},
                 {"AT+CPBF=\"" + n21 + "\"", cme(24)}});
}

// A phonebook the card does not give (EF ADN invalidated): every form is refused, nothing is
// read or written.
TEST(AtBook, UnavailableList) {
  Book b("invalidated");
  b.spd.b.card->apdus.clear();
  run_steps(b.pc, {{"AT+CMEE=1", OK},
                   {"AT+CPBS?", cme(3)},
                   {"AT+CPBR=1", cme(3)},
                   {"AT+CPBW=1,\"123\",129,\"X\"", cme(3)},
                   {"AT+CPBS=\"ON\"", OK},
                   {"AT+CPBS?", info("+CPBS: \"ON\",1,1") + OK}});
  EXPECT_TRUE(b.spd.b.card->apdus.empty()) << "the card was not asked";
}

// The emergency numbers of the call supervisor: read only, without names.
TEST(AtBook, EmergencyNumbers) {
  Book b;
  run_steps(b.pc, {{"AT+CPBS=\"en\"", OK}, {"AT+CMEE=1", OK}});
  const std::string all = b.pc.answer("AT+CPBR=1,6");
  // Without a card's emergency codes the list is 112 and 999.
  EXPECT_NE(all.find(",\"112\",129,\"\"\r\n"), std::string::npos) << all;
  EXPECT_NE(all.find(",\"999\",129,\"\"\r\n"), std::string::npos) << all;
  EXPECT_EQ(all.find(",\"911\",129,\"\"\r\n"), std::string::npos) << all;
  EXPECT_EQ(all.rfind("\r\n+CPBR: 1,", 0), 0u) << all;
  EXPECT_EQ(all.substr(all.size() - OK.size()), OK);
  run_steps(b.pc, {{"AT+CPBR=?", info("+CPBR: (1-6),6,0") + OK},
                   {"AT+CPBR=7", cme(21)},
                   {"AT+CPBR=0", cme(21)},
                   {"AT+CPBW=1,\"112\"", cme(3)},
                   {"AT+CPBF=\"a\"", cme(3)},
                   {"AT+CPBS=\"SM\"", OK}});
  const std::string used = b.pc.answer("AT+CPBS=\"EN\";+CPBS?");
  EXPECT_EQ(used.rfind("\r\n+CPBS: \"EN\",", 0), 0u) << used;
}

// The handset store's +CPBR line of a record written with a number and a name only: the three
// numbers with their types (an empty one 129), the name, then the fields left empty by the
// empty record (texts empty, settings 255, application identifiers 65535).
std::string me_line(int index, const std::string& number, int type, const std::string& name) {
  return "+CPBR: " + std::to_string(index) + ",\"" + number + "\"," + std::to_string(type) + ",\"" + name +
         "\",\"\",129,\"\",129,\"\",\"\",\"\",\"\",255,255,65535,65535,255,\"\",\"\"";
}

// The handset's own phonebook store (300 records): written, read, found and deleted; a write
// and a delete name the record's number.
TEST(AtBook, HandsetPhonebook) {
  Book b;
  run_steps(b.pc,
            {{"AT+CPBS=\"ME\"", OK},
             {"AT+CPBS?", info("+CPBS: \"ME\",0,300") + OK},
             {"AT+CPBR=?", info("+CPBR: (1-300),40,20,0,51,0") + OK},
             {"AT+CPBW=?", info("+CPBW: (1-300),40,(129,145),20") + OK},
             {"AT+CPBW=,\"0123456\",129,\"Alice\"", info("+CPBW: 1") + OK},
             {"AT+CPBW=250,\"+33612345678\",145,\"Zo\xC3\xAB\"", info("+CPBW: 250") + OK},
             {"AT+CPBS?", info("+CPBS: \"ME\",2,300") + OK},
             {"AT+CPBR=1,300",
              listing({me_line(1, "0123456", 129, "Alice"), me_line(250, "+33612345678", 145, "Zo\xC3\xAB")}) + OK},
             {"AT+CPBF=\"al\"", info("+CPBF: 1,\"0123456\",129,\"Alice\"") + OK},
             {"AT+CPBW=250", info("+CPBW: 250") + OK},
             {"AT+CPBR=2,300", OK},
             {"AT+CMEE=1", OK},
             {"AT+CPBW=301,\"1\"", cme(21)},
             {"AT+CPBW=2,\"12a\"", cme(27)},
             {"AT+CPBW=250", cme(21)},
             {"AT+CPBW=5", cme(21)},
             {"AT+CPBS?", info("+CPBS: \"ME\",1,300") + OK}});
}

// Names longer than the store's 20 characters keep their first 20 (as UCS-2 characters, the
// text's alphabet whatever it is); a range past the records read lists to the last one.
TEST(AtBook, HandsetPhonebookNamesAndRanges) {
  Book b;
  const std::string k_Latin25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  std::string k_Accents25;
  for (int i = 0; i < 25; ++i) k_Accents25 += "\xC3\xA9";  // U+00E9, two octets in UTF-8
  run_steps(b.pc, {{"AT+CPBS=\"ME\"", OK},
                   {"AT+CPBW=1,\"1\",129,\"" + k_Latin25 + "\"", info("+CPBW: 1") + OK},
                   {"AT+CPBW=2,\"2\",129,\"" + k_Accents25 + "\"", info("+CPBW: 2") + OK},
                   {"AT+CPBW=3,\"3\",129,\"" + std::string(120, 'z') + "\"", info("+CPBW: 3") + OK},
                   {"AT+CPBR=1,400", listing({me_line(1, "1", 129, k_Latin25.substr(0, 20)),
                                              me_line(2, "2", 129, k_Accents25.substr(0, 40)),
                                              me_line(3, "3", 129, std::string(20, 'z'))}) +
                                         OK}});
}

// A store of 120 records read with a range past them: records 1 to 120, each once, then OK.
TEST(AtBook, HandsetPhonebookRangePastTheStore) {
  Book b;
  EXPECT_EQ(b.pc.answer("AT+CPBS=\"ME\""), OK);
  std::vector<std::string> lines;
  for (int i = 1; i <= 120; ++i) {
    const std::string n = std::to_string(1000 + i), name = "N" + std::to_string(i);
    ASSERT_EQ(b.pc.answer("AT+CPBW=" + std::to_string(i) + ",\"" + n + "\",129,\"" + name + "\""),
              info("+CPBW: " + std::to_string(i)) + OK)
        << i;
    lines.push_back(me_line(i, n, 129, name));
  }
  const std::string want = listing(lines);
  EXPECT_EQ(b.pc.answer("AT+CPBS?"), info("+CPBS: \"ME\",120,300") + OK);
  // About 11 kB: the line drains it at its own pace.
  EXPECT_EQ(b.pc.raw("AT+CPBR=1,400\r", board::from_s(10)), "AT+CPBR=1,400\r" + want + OK);
}

// The whole record written and read back: each row's CPBW parameters, then the +CPBR line's
// fields after the index (numbers with their types, names in UTF-8 from the UCS-2 kept, the note
// cut to 50 characters, e-mail addresses, settings, application identifiers and file names).
TEST(AtBook, HandsetPhonebookRecordRoundTrips) {
  const std::string k_Cyrillic = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";              // U+0418 U+0432 U+0430 U+043D
  const std::string k_Han = "\xE7\x8E\x8B", k_Han2 = "\xE5\xB0\x8F\xE6\x98\x8E";  // U+738B; U+5C0F U+660E
  std::string k_Greek60;
  for (int i = 0; i < 30; ++i) k_Greek60 += "\xCE\xB1z";  // U+03B1 then 'z', 60 characters
  const struct {
    std::string params, fields;
  } k_Rows[] = {
      // Three numbers, two international, a non-Latin name.
      {"\"+33612345678\",145,\"" + k_Cyrillic + "\",\"0123\",129,\"+447700900123\",145",
       "\"+33612345678\",145,\"" + k_Cyrillic +
           "\",\"0123\",129,\"+447700900123\",145,\"\",\"\",\"\",\"\","
           "255,255,65535,65535,255,\"\",\"\""},
      // Every field: the first name, a note of 60 characters (50 kept), both e-mail addresses, the
      // caller group, melody and picture settings with their applications and files.
      {"\"112\",129,\"" + k_Han + "\",\"*31#\",,\"555w1\",,\"" + k_Han2 + "\",\"" + k_Greek60 +
           "\",\"a@b.example\",\"x.y@z.example\",3,7,4660,22136,9,\"ring.mid\",\"face.png\"",
       "\"112\",129,\"" + k_Han + "\",\"*31#\",129,\"555w1\",129,\"" + k_Han2 + "\",\"" + k_Greek60.substr(0, 75) +
           "\",\"a@b.example\",\"x.y@z.example\",3,7,4660,22136,9,\"ring.mid\",\"face.png\""},
      // Empty fields: a name without a number, the second number alone.
      {",,\"OnlyName\"",
       "\"\",129,\"OnlyName\",\"\",129,\"\",129,\"\",\"\",\"\",\"\",255,255,65535,65535,255,\"\",\"\""},
      {",,,\"+49301234\"",
       "\"\",129,\"\",\"+49301234\",145,\"\",129,\"\",\"\",\"\",\"\",255,255,65535,65535,255,\"\",\"\""},
      // The number's type given: 145 makes it international without a '+'.
      {"\"4930\",145,\"T\"",
       "\"+4930\",145,\"T\",\"\",129,\"\",129,\"\",\"\",\"\",\"\",255,255,65535,65535,255,\"\",\"\""},
  };
  Book b;
  ASSERT_EQ(b.pc.answer("AT+CPBS=\"ME\""), OK);
  int index = 1;
  for (const auto& row : k_Rows) {
    const std::string i = std::to_string(index++);
    EXPECT_EQ(b.pc.answer("AT+CPBW=" + i + "," + row.params), info("+CPBW: " + i) + OK) << row.params;
    EXPECT_EQ(b.pc.answer("AT+CPBR=" + i), info("+CPBR: " + i + "," + row.fields) + OK) << row.params;
  }
}

// What the PC writes is checked before anything is kept: malformed or unrepresentable text
// (27.007 25), an e-mail address or file name longer than its field (24), numbers longer than 40
// digits (26), more than 22 parameters, settings out of range; the store keeps nothing.
TEST(AtBook, HandsetPhonebookRefusesWhatDoesNotFit) {
  const std::string k_At = ",,,,,,,";  // after the name (the 4th parameter) to the e-mail address (the 11th)
  const struct {
    std::string params, want;
  } k_Rows[] = {
      {"\"1\",129,\"\xC3(\"", cme(25)},                // a lead octet without its continuation
      {"\"1\",129,\"\xF0\x9F\x98\x80\"", cme(25)},     // outside the 16-bit plane
      {"\"1\",129,\"\xE0\x80\xAF\"", cme(25)},         // an over-long form of '/'
      {"\"1\",129,\"\xED\xA0\x80\"", cme(25)},         // a surrogate
      {"\"1\",129,\"a\",,,,,,\"\xC0\xAF\"", cme(25)},  // the note
      {"\"1\",129,\"a\"" + k_At + "\"" + std::string(51, 'e') + "\"", cme(24)},
      {"\"1\",129,\"a\"" + k_At + "\"caf\xC3\xA9@x\"", cme(25)},
      {"\"1\",129,\"a\"" + std::string(14, ',') + "\"" + std::string(45, 'f') + "\"", cme(24)},  // the melody file
      {"\"" + std::string(41, '1') + "\",129,\"a\"", cme(26)},
      {"\"1\",129,\"a\",\"" + std::string(41, '2') + "\"", cme(26)},
      {"\"+1\",129,\"a\"", cme(3)},
      {"\"1\",130,\"a\"", cme(3)},
      {"\"1\",129,\"a\"" + std::string(9, ',') + "256", cme(3)},     // the caller group
      {"\"1\",129,\"a\"" + std::string(11, ',') + "65536", cme(3)},  // the melody's application
      {"\"1\",129,\"a\"" + std::string(19, ',') + "0", cme(3)},      // 23 parameters
  };
  Book b;
  ASSERT_EQ(b.pc.answer("AT+CPBS=\"ME\";+CMEE=1"), OK);
  for (const auto& row : k_Rows) EXPECT_EQ(b.pc.answer("AT+CPBW=7," + row.params), row.want) << row.params;
  EXPECT_EQ(b.pc.answer("AT+CPBS?"), info("+CPBS: \"ME\",0,300") + OK);
  // At the limits: 40 digits, an address of 50 characters, 22 parameters.
  const std::string n40(40, '9'), mail(50, 'm');
  EXPECT_EQ(b.pc.answer("AT+CPBW=7,\"" + n40 + "\",129,\"a\"" + k_At + "\"" + mail + "\"" + std::string(11, ',') + "0"),
            info("+CPBW: 7") + OK);
  EXPECT_EQ(b.pc.answer("AT+CPBR=7"), info("+CPBR: 7,\"" + n40 + "\",129,\"a\",\"\",129,\"\",129,\"\",\"\",\"" + mail +
                                           "\",\"\",255,255,65535,65535,255,\"\",\"\"") +
                                          OK);
}

// The PC's record numbers are physical: deleting records moves no other one; a write without a
// number takes the first free record; ranges are checked against the store's 300.
TEST(AtBook, HandsetPhonebookNumbersStayAfterDeletes) {
  Book b;
  ASSERT_EQ(b.pc.answer("AT+CPBS=\"ME\";+CMEE=1"), OK);
  for (int i = 1; i <= 5; ++i)
    ASSERT_EQ(b.pc.answer("AT+CPBW=" + std::to_string(i) + ",\"" + std::to_string(i) + "\",129,\"R" +
                          std::to_string(i) + "\""),
              info("+CPBW: " + std::to_string(i)) + OK);
  run_steps(b.pc, {{"AT+CPBW=2", info("+CPBW: 2") + OK},
                   {"AT+CPBW=4", info("+CPBW: 4") + OK},
                   {"AT+CPBS?", info("+CPBS: \"ME\",3,300") + OK},
                   {"AT+CPBR=1,5",
                    listing({me_line(1, "1", 129, "R1"), me_line(3, "3", 129, "R3"), me_line(5, "5", 129, "R5")}) + OK},
                   {"AT+CPBR=4", OK},
                   {"AT+CPBR=5,3", cme(21)},
                   {"AT+CPBR=0", cme(21)},
                   {"AT+CPBR=301", cme(21)},
                   {"AT+CPBR=300", OK},
                   {"AT+CPBW=,\"9\",129,\"New\"", info("+CPBW: 2") + OK},
                   {"AT+CPBR=2,3", listing({me_line(2, "9", 129, "New"), me_line(3, "3", 129, "R3")}) + OK}});
  // The store's translation as the PC's numbers see it: record 5 is the fourth used one.
  EXPECT_EQ(GetLogicalIdOfSMPBATP(5), 4u);
  EXPECT_EQ(GetPhysicalIdOfSMPBATP(3), 3u);
  EXPECT_EQ(GetLogicalIdOfSMPBATP(4), SMPB_NO_RECORD);
}

}  // namespace

namespace {

constexpr std::size_t k_RequestHeader = 4;  // the application header before a request's body

// The call of a D> as the call supervisor or the user interface gets it: the data call's
// set-up request (its called number), or the voice call handed to the handset (its number).
std::string called_number(power_rig::Rig& rig, bool voice) {
  if (voice) {
    const power_rig::Received* r = rig.last_to(PROCESS_MMI, MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND);
    if (r == nullptr || r->full.size() < 4u + 43u) return "(none)";
    return std::string(reinterpret_cast<const char*>(&r->full[4]));
  }
  const power_rig::Received* r = rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ);
  if (r == nullptr || r->full.size() < k_RequestHeader + sizeof(t_spc_AppiMoSetupReq)) return "(none)";
  t_spc_AppiMoSetupReq q;
  std::memcpy(&q, &r->full[k_RequestHeader], sizeof q);
  return std::string(q.s_CalledNumber.a_PhoneNumber);
}

}  // namespace

// D> dials a phonebook entry (27.007 6.3): D>mem<n> on the storage named, D><n> and D>"name" on
// the storage +CPBS selected (a name in either case); ";" makes it a voice call, which the
// handset places (OK at once), else a data call is set up with the entry's number.
TEST(AtBook, DialFromAnEntry) {
  struct Case {
    const char* line;
    bool voice;
    const char* number;
  };
  for (const Case& c : {Case{"ATD>SM2;", true, "0123456"}, Case{"ATD>\"alice\";", true, "0123456"},
                        Case{"ATD>4;", true, "+33612345678"}, Case{"ATD>sm4", false, "+33612345678"},
                        Case{"ATD>\"Alice\"", false, "0123456"}, Case{"ATD> SM 2 ;", true, "0123456"}}) {
    Book b;
    power_rig::record_process(PROCESS_SPC);
    b.pc.rig.clear();
    const std::string a = b.pc.answer(c.line);
    EXPECT_EQ(a, c.voice ? OK : "") << c.line << ": a voice call has its OK, a data call waits for the set-up";
    EXPECT_EQ(called_number(b.pc.rig, c.voice), c.number) << c.line;
    if (c.voice) {
      EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_BLOCKED) << c.line;
    }
  }
}

// The entry's errors, as 27.007 numbers them: an index outside the list 21, an entry or name
// that is not there (or an unknown storage) 22; nothing is dialled.
TEST(AtBook, DialFromAnEntryRefusals) {
  Book b;
  power_rig::record_process(PROCESS_SPC);
  b.pc.rig.clear();
  run_steps(b.pc, {{"AT+CMEE=1", OK},
                   {"ATD>SM11;", cme(21)},
                   {"ATD>0;", cme(21)},
                   {"ATD>65538;", cme(21)} /* past any index, not entry 2 again */,
                   {"ATD>SM999999;", cme(21)} /* more digits than an index has */,
                   {"ATD>SM3;", cme(22)} /* a free entry */,
                   {"ATD>\"Bob\";", cme(22)},
                   {"ATD>\"Ali\";", cme(22)} /* a name is the whole name */,
                   {"ATD>XX2;", cme(22)},
                   {"ATD>;", ERROR},
                   {"ATD>SM;", ERROR},
                   {"AT", OK}});
  EXPECT_EQ(b.pc.rig.last_to(PROCESS_MMI, MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND), nullptr);
  EXPECT_EQ(b.pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ), nullptr);
  // Still served after them.
  EXPECT_EQ(b.pc.answer("ATD>SM2;"), OK);
  EXPECT_EQ(called_number(b.pc.rig, true), "0123456");
}

// D> on the handset's phonebook store ("ME"): by storage and index, and by name once +CPBS
// selected it; a free record is not found.
TEST(AtBook, DialFromAHandsetPhonebookEntry) {
  Book b;
  run_steps(b.pc, {{"AT+CPBS=\"ME\"", OK},
                   {"AT+CPBW=2,\"5551234\",129,\"Carl\"", info("+CPBW: 2") + OK},
                   {"AT+CPBW=4,\"+4930777\",145,\"Dora\"", info("+CPBW: 4") + OK},
                   {"AT+CMEE=1", OK},
                   {"ATD>ME3;", cme(22)},
                   {"ATD>ME301;", cme(21)}});
  power_rig::record_process(PROCESS_SPC);
  struct Case {
    const char* line;
    const char* number;
  };
  for (const Case& c : {Case{"ATD>ME2;", "5551234"}, Case{"ATD>\"dora\";", "+4930777"}, Case{"ATD>4;", "+4930777"}}) {
    b.pc.rig.clear();
    EXPECT_EQ(b.pc.answer(c.line), OK) << c.line;
    EXPECT_EQ(called_number(b.pc.rig, true), c.number) << c.line;
    // The connection is asked for again and accepted: command lines once more.
    b.pc.rig.run_for(board::from_ms(5500));
    EXPECT_EQ(b.pc.answer("AT"), OK) << c.line;
  }
}
