// SIM card model: GSM 11.11 commands on the default test card, CHV codes and
// their counters, the profile file and its write-back, COMP128 against
// osmo-auc-gen, and the T=0 character level (procedure bytes, conventions, PPS).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>

#include "board/sim_card.h"
#include "gsm_auth_peer.h"

namespace {

using board::SimApdu;
using board::SimCard;
using board::SimFiles;
using board::SimResponse;
using Bytes = std::vector<std::uint8_t>;

Bytes hex(const std::string& s) {
  Bytes b;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}

std::uint16_t sw(const SimResponse& r) { return static_cast<std::uint16_t>(r.sw1 << 8 | r.sw2); }

SimFiles default_card() {
  SimFiles f;
  std::string err;
  EXPECT_TRUE(f.load_text(SimFiles::default_profile(), &err)) << err;
  return f;
}

SimResponse run(SimFiles& f, const std::string& header, const std::string& data = "") {
  Bytes h = hex(header);
  SimApdu a{h[0], h[1], h[2], h[3], h[4], hex(data)};
  return f.execute(a);
}

// CHV digits padded with 0xFF to 8 bytes (GSM 11.11 9.2.9).
std::string chv(const std::string& digits) {
  std::string s;
  char b[3];
  for (char c : digits) std::snprintf(b, sizeof b, "%02x", c), s += b;
  while (s.size() < 16) s += "ff";
  return s;
}

TEST(SimFiles, SelectAnswersWithTheResponseLengthAndGetResponseDeliversIt) {
  SimFiles f = default_card();
  SimResponse r = run(f, "a0a4000002", "3f00");
  EXPECT_EQ(sw(r), 0x9F17);
  r = run(f, "a0c0000017");
  ASSERT_EQ(sw(r), 0x9000);
  ASSERT_EQ(r.data.size(), 23u);
  EXPECT_EQ(r.data[4], 0x3F);  // file ID
  EXPECT_EQ(r.data[5], 0x00);
  EXPECT_EQ(r.data[6], 0x01);   // type MF
  EXPECT_EQ(r.data[18], 0x83);  // CHV1 initialised, 3 attempts
  EXPECT_EQ(r.data[19], 0x8A);  // UNBLOCK CHV1, 10 attempts
  // An EF's answer: 15 bytes with size, structure and access conditions.
  run(f, "a0a4000002", "7f10");
  EXPECT_EQ(sw(run(f, "a0a4000002", "6f3a")), 0x9F0F);
  r = run(f, "a0c000000f");
  ASSERT_EQ(r.data.size(), 15u);
  EXPECT_EQ(r.data[2] << 8 | r.data[3], 280);  // 10 records of 28 bytes
  EXPECT_EQ(r.data[8], 0x11);                  // read CHV1, update CHV1
  EXPECT_EQ(r.data[13], 0x01);                 // linear fixed
  EXPECT_EQ(r.data[14], 28);
  // GET RESPONSE asking more than there is: 67 with the available length.
  run(f, "a0a4000002", "3f00");
  EXPECT_EQ(sw(run(f, "a0c0000020")), 0x6717);
}

TEST(SimFiles, StatusWordsOfTheStandard) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> before;
    std::string header, data;
    std::uint16_t expected;
  };
  const std::vector<Case> cases = {
      {"wrong class", {}, "a4a4000002", "3f00", 0x6E00},
      {"unknown instruction", {}, "a0ee000000", "", 0x6D00},
      {"file not found", {}, "a0a4000002", "6f99", 0x9404},
      {"EF of another DF", {}, "a0a4000002", "6f07", 0x9404},
      {"no EF selected", {}, "a0b0000001", "", 0x9400},
      {"read before CHV1", {{"a0a4000002", "7f20"}, {"a0a4000002", "6f07"}}, "a0b0000009", "", 0x9804},
      {"read always", {{"a0a4000002", "7f20"}, {"a0a4000002", "6fae"}}, "a0b0000001", "", 0x9000},
      {"beyond the file", {{"a0a4000002", "7f20"}, {"a0a4000002", "6fae"}}, "a0b0000002", "", 0x9402},
      {"record on a transparent EF", {{"a0a4000002", "7f20"}, {"a0a4000002", "6fae"}}, "a0b2010401", "", 0x9408},
      {"update needs ADM", {{"a0a4000002", "7f20"}, {"a0a4000002", "6fae"}}, "a0d6000001", "02", 0x9804},
      {"invalidate needs ADM", {{"a0a4000002", "7f20"}, {"a0a4000002", "6fae"}}, "a0040000", "", 0x9804},
      {"RUN GSM outside DF GSM", {}, "a088000010", "00112233445566778899aabbccddeeff", 0x9400},
      {"RUN GSM before CHV1", {{"a0a4000002", "7f20"}}, "a088000010", "00112233445566778899aabbccddeeff", 0x9804},
      {"CHV2 is not CHV1", {}, "a026000208", chv("5678"), 0x6B00},
      {"FETCH with nothing pending", {}, "a012000010", "", 0x6F00},
  };
  for (const Case& c : cases) {
    SimFiles f = default_card();
    for (auto& [h, d] : c.before) run(f, h, d);
    std::string header = c.header.size() == 8 ? c.header + "00" : c.header;
    EXPECT_EQ(sw(run(f, header, c.data)), c.expected) << c.what;
  }
}

TEST(SimFiles, ChvCountersBlockAndUnblock) {
  SimFiles f = default_card();
  EXPECT_EQ(sw(run(f, "a020000108", chv("0000"))), 0x9804);
  EXPECT_EQ(f.chv(1).left, 2u);
  EXPECT_EQ(sw(run(f, "a020000108", chv("1234"))), 0x9000);
  EXPECT_EQ(f.chv(1).left, 3u);  // a right code restores the counter
  for (int i = 0; i < 2; ++i) EXPECT_EQ(sw(run(f, "a020000108", chv("9999"))), 0x9804);
  EXPECT_EQ(sw(run(f, "a020000108", chv("9999"))), 0x9840);
  EXPECT_EQ(sw(run(f, "a020000108", chv("1234"))), 0x9840);  // blocked: even the right code fails
  // UNBLOCK CHV (P2 0 names CHV1): wrong code counts down, right code sets a new CHV1.
  EXPECT_EQ(sw(run(f, "a02c000010", chv("00000000") + chv("4321"))), 0x9804);
  EXPECT_EQ(f.unblock(1).left, 9u);
  EXPECT_EQ(sw(run(f, "a02c000010", chv("12345678") + chv("4321"))), 0x9000);
  EXPECT_EQ(f.unblock(1).left, 10u);
  EXPECT_EQ(sw(run(f, "a020000108", chv("4321"))), 0x9000);
  // CHANGE CHV, DISABLE and ENABLE CHV1.
  EXPECT_EQ(sw(run(f, "a024000110", chv("4321") + chv("2468"))), 0x9000);
  EXPECT_EQ(sw(run(f, "a026000108", chv("2468"))), 0x9000);
  EXPECT_FALSE(f.chv1_enabled());
  EXPECT_EQ(sw(run(f, "a020000108", chv("2468"))), 0x9808);  // disabled: verification contradicts
  EXPECT_EQ(sw(run(f, "a028000108", chv("2468"))), 0x9000);
  EXPECT_TRUE(f.chv1_enabled());
}

TEST(SimFiles, RecordsSeekAndTheChv2OfFixedDialling) {
  SimFiles f = default_card();
  run(f, "a020000108", chv("1234"));
  run(f, "a0a4000002", "7f10");
  run(f, "a0a4000002", "6f3a");
  // "Alice", 1001 (international).
  const std::string rec = "416c696365" + std::string(18, 'f') + "03910110" + std::string(20, 'f');
  EXPECT_EQ(sw(run(f, "a0dc03041c", rec)), 0x9000);
  SimResponse r = run(f, "a0b203041c");
  EXPECT_EQ(r.data, hex(rec));
  EXPECT_EQ(sw(run(f, "a0b203041b")), 0x671C);                // P3 must be the record length
  EXPECT_EQ(sw(run(f, "a0b20b041c")), 0x9402);                // there are 10 records
  EXPECT_EQ(sw(run(f, "a0a2001005", "416c696365")), 0x9F01);  // type 2 seek: record number follows
  EXPECT_EQ(run(f, "a0c0000001").data, Bytes{3});
  EXPECT_EQ(sw(run(f, "a0a2000003", "424242")), 0x9404);
  // Fixed dialling numbers are written under CHV2.
  run(f, "a0a4000002", "6f3b");
  EXPECT_EQ(sw(run(f, "a0dc01041c", rec)), 0x9804);
  EXPECT_EQ(sw(run(f, "a020000208", chv("5678"))), 0x9000);
  EXPECT_EQ(sw(run(f, "a0dc01041c", rec)), 0x9000);
}

// Values published with osmo-auc-gen (libosmocore-utils) for Ki 000102...0f, RAND 0011...ff.
TEST(SimFiles, RunGsmAlgorithmGivesTheKnownSresAndKc) {
  SimFiles f = default_card();
  run(f, "a020000108", chv("1234"));
  run(f, "a0a4000002", "7f20");
  EXPECT_EQ(sw(run(f, "a088000010", "00112233445566778899aabbccddeeff")), 0x9F0C);
  SimResponse r = run(f, "a0c000000c");
  EXPECT_EQ(r.data, hex("f5688422c0db4dad86445c00"));
}

TEST(SimFiles, Comp128VersionsAgreeWithOsmoAucGen) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff"},
      {"0f0e0d0c0b0a09080706050403020100", "ffeeddccbbaa99887766554433221100"},
      {"465b5ce8b199b49faa5f0a2ee238a6bc", "23553cbe9637a89d218ae64dae47bf35"},
      {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
  };
  const std::vector<std::pair<const char*, board::SimAlgorithm>> algs = {
      {"COMP128v1", board::SimAlgorithm::kComp128v1},
      {"COMP128v2", board::SimAlgorithm::kComp128v2},
      {"COMP128v3", board::SimAlgorithm::kComp128v3},
  };
  for (auto& [name, alg] : algs) {
    for (auto& [ki, rand] : pairs) {
      const std::string out = auth_peer::OsmoAucGen(name, ki, rand);
      ASSERT_FALSE(auth_peer::Field(out, "SRES").empty())
          << "osmo-auc-gen (libosmocore-utils, scripts/setup.sh) gave: " << out;
      std::array<std::uint8_t, 16> k{};
      Bytes kb = hex(ki), rb = hex(rand);
      std::copy(kb.begin(), kb.end(), k.begin());
      std::uint8_t sres[4], kc[8];
      board::sim_comp128(alg, k, rb.data(), sres, kc);
      EXPECT_EQ(Bytes(sres, sres + 4), hex(auth_peer::Field(out, "SRES"))) << name << " " << ki;
      EXPECT_EQ(Bytes(kc, kc + 8), hex(auth_peer::Field(out, "Kc"))) << name << " " << ki;
    }
  }
}

TEST(SimFiles, ProfileRoundTripsAndMalformedProfilesAreRefused) {
  SimFiles f = default_card();
  SimFiles g;
  std::string err;
  ASSERT_TRUE(g.load_text(f.save_text(), &err)) << err;
  EXPECT_EQ(g.save_text(), f.save_text());
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"ki 0011\n", "line 1"},
      {"algorithm a5\n", "unknown algorithm"},
      {"chv1 12 3\n", "chv1 needs a code"},
      {"chv1 1234 4\n", "above the maximum"},
      {"ef 3f00/7f20/6f07 transparent read=sometimes data=00\n", "bad attribute"},
      {"ef 3f00/7f20/6f3a linear 28 data=00\n", "whole records"},
      {"ef 3f00/6f99/6f07 transparent data=00\n", "unknown DF"},
      {"ef 3f00/7f20/6f07/6f08/6f09 transparent data=00\n", "path too deep"},
      {"atr 3b\n", "2 to 33"},
      {"frobnicate\n", "unknown statement"},
      // Numbers are whole decimal numbers, nothing after them.
      {"chv1 1234 3abc\n", "attempt count '3abc' is not a decimal number"},
      {"chv1 1234 +3\n", "attempt count '+3' is not a decimal number"},
      {"chv1 1234 0x3\n", "attempt count '0x3' is not a decimal number"},
      {"chv2 5678 3 disabled\n", "unexpected 'disabled'"},
      {"ef 3f00/7f10/6f3a linear 28xyz data=00\n", "record length '28xyz' is not a decimal number"},
      {"ef 3f00/7f10/6f3a linear 0x1c data=00\n", "record length '0x1c'"},
      // A binary line is shown escaped, never echoed raw.
      {"\x01\x02zz\x7f\n", "unknown statement '\\x01\\x02zz\\x7f'"},
      {"", "no ki statement"},
  };
  for (auto& [text, why] : bad) {
    SimFiles h;
    std::string e;
    EXPECT_FALSE(h.load_text(text, &e)) << text;
    EXPECT_NE(e.find(why), std::string::npos) << text << " -> " << e;
  }
}

// The answer to reset against ISO/IEC 7816-3: TS 3B (direct) or 3F (inverse)
// as the convention says, T0's Y1 and each TDi's Y announcing the interface
// bytes that follow, K historical bytes, and TCK (due when a TDi names a
// protocol other than T=0) making T0 ^ ... ^ TCK zero.
struct AtrCase {
  const char* atr;
  bool inverse;
  const char* error;  // nullptr: accepted
};
TEST(SimFiles, AnswerToResetIsCheckedAgainstIso7816) {
  const AtrCase cases[] = {
      {"3b959680 1f47 53494d3031 8d", false, nullptr},  // the test card's: T=0, T=15 with TA3, TCK 8d
      {"3b00", false, nullptr},
      {"3f00", true, nullptr},
      {"3b02 4142", false, nullptr},   // two historical bytes
      {"3b80 01 81", false, nullptr},  // TD1 names T=1: TCK = 80 ^ 01
      {"0000", false, "TS must be 3b"},
      {"3b00", true, "TS does not match the convention"},
      {"3f00", false, "TS does not match the convention"},
      {"3b959680 1f47 53494d3031 1f", false, "TCK"},
      {"3b80 01", false, "historical bytes"},  // TCK due, missing
      {"3b02 41", false, "historical bytes"},
      {"3b00 41", false, "bytes after"},
      {"3b10", false, "interface bytes"},
      {"3b90 80", false, "interface bytes"},  // T0 announces TA1 and TD1: TD1 is missing
  };
  for (const AtrCase& c : cases) {
    std::string text = SimFiles::default_profile();
    const auto at = text.find("atr ");
    text.replace(at, text.find('\n', at) - at, std::string("atr ") + c.atr);
    if (c.inverse) text.replace(text.find("convention direct"), 17, "convention inverse");
    SimFiles f;
    std::string e;
    EXPECT_EQ(f.load_text(text, &e), c.error == nullptr) << c.atr << ": " << e;
    if (c.error) {
      EXPECT_NE(e.find(c.error), std::string::npos) << c.atr << " -> " << e;
    }
  }
}

TEST(SimFiles, ChangesAreWrittenBackToTheProfileFile) {
  auto path = std::filesystem::temp_directory_path() / ("sim_profile_" + std::to_string(::getpid()) + ".txt");
  { std::ofstream(path) << SimFiles::default_profile(); }
  {
    SimFiles f;
    std::string err;
    ASSERT_TRUE(f.load_file(path, &err)) << err;
    run(f, "a020000108", chv("0000"));  // one wrong CHV1
    run(f, "a020000108", chv("1234"));
    run(f, "a0a4000002", "7f20");
    run(f, "a0a4000002", "6f7e");
    EXPECT_EQ(sw(run(f, "a0d600000b", "1234567800f1100001ff00")), 0x9000);
    run(f, "a020000108", chv("0000"));
  }
  SimFiles again;
  std::string err;
  ASSERT_TRUE(again.load_file(path, &err)) << err;
  EXPECT_EQ(again.chv(1).left, 2u);
  EXPECT_EQ(again.ef(0x7F20, 0x6F7E)->data, hex("1234567800f1100001ff00"));
  std::filesystem::remove(path);
}

// ---- Character level ---------------------------------------------------------------------

Bytes line(const std::vector<board::SimChar>& v) {
  Bytes b;
  for (auto& c : v) b.push_back(c.line);
  return b;
}

Bytes feed(SimCard& card, const Bytes& bytes) {
  Bytes out;
  for (auto b : bytes) {
    Bytes o = line(card.receive(b));
    out.insert(out.end(), o.begin(), o.end());
  }
  return out;
}

TEST(SimCard, AnswerToResetAndPpsEcho) {
  SimCard card(default_card());
  Bytes atr = line(card.activate(true));
  EXPECT_EQ(atr, card.files().atr());
  EXPECT_EQ(atr.front(), 0x3B);
  EXPECT_EQ(feed(card, {0xFF, 0x00, 0xFF}), (Bytes{0xFF, 0x00, 0xFF}));
  EXPECT_TRUE(card.pps_done());
  // A card that takes only 1.8 V stays mute at 3 V.
  SimFiles lv = default_card();
  std::string text = lv.save_text();
  text.replace(text.find("supply 3v,1.8v"), 14, "supply 1.8v");
  ASSERT_TRUE(lv.load_text(text, nullptr));
  SimCard low(lv);
  EXPECT_TRUE(low.activate(true).empty());
  EXPECT_FALSE(low.activate(false).empty());
}

TEST(SimCard, InverseConventionOnTheLine) {
  SimFiles f = default_card();
  std::string text = f.save_text();
  text.replace(text.find("convention direct"), 17, "convention inverse");
  text.replace(text.find("atr 3b"), 6, "atr 3f");  // TS of the inverse convention
  ASSERT_TRUE(f.load_text(text, nullptr));
  SimCard card(f);
  Bytes atr = line(card.activate(true));
  EXPECT_EQ(atr.front(), 0x03);  // TS 0x3F as a direct receiver reads it
  EXPECT_EQ(board::sim_inverse(0x3F), 0x03);
  EXPECT_EQ(board::sim_inverse(0x60), 0xF9);
  // STATUS: ACK (INS), 22 data bytes, 90 00 - all inverse-coded.
  Bytes out = feed(card, {board::sim_inverse(0xA0), board::sim_inverse(0xF2), 0xFF, 0xFF, board::sim_inverse(0x16)});
  ASSERT_EQ(out.size(), 1u + 22 + 2);
  EXPECT_EQ(out[0], board::sim_inverse(0xF2));
  EXPECT_EQ(out[23], board::sim_inverse(0x90));
}

TEST(SimCard, ProcedureBytes) {
  SimCard card(default_card());
  card.activate(true);
  // READ BINARY of EF PHASE: ACK, the byte, 90 00.
  feed(card, hex("a0a40000027f20"));
  Bytes sel = feed(card, hex("a0a4000002"));
  EXPECT_EQ(sel, Bytes{0xA4});  // ACK: the data may follow
  EXPECT_EQ(feed(card, hex("6fae")), (Bytes{0x9F, 0x0F}));
  EXPECT_EQ(feed(card, hex("a0b0000001")), (Bytes{0xB0, 0x03, 0x90, 0x00}));
  // NULL bytes before each procedure byte; an error is answered at once (no ACK).
  card.faults.null_bytes = 2;
  EXPECT_EQ(feed(card, hex("a0b0000005")), (Bytes{0x60, 0x60, 0x94, 0x02}));
  card.faults.null_bytes = 0;
  // One byte at a time: INS^0xFF before each data byte of VERIFY CHV.
  card.faults.one_byte_at_a_time = true;
  Bytes out = feed(card, hex("a020000108"));
  EXPECT_EQ(out, Bytes{0xDF});
  Bytes pin = hex(chv("1234"));
  for (std::size_t i = 0; i + 1 < pin.size(); ++i) EXPECT_EQ(feed(card, {pin[i]}), Bytes{0xDF}) << i;
  EXPECT_EQ(feed(card, {pin.back()}), (Bytes{0x90, 0x00}));
  // 6F00 on demand.
  card.faults.answer_6f00 = 1;
  EXPECT_EQ(feed(card, hex("a0f2000016")), (Bytes{0x6F, 0x00}));
  EXPECT_EQ(feed(card, hex("a0f2000016")).size(), 1u + 22 + 2);
}

// ---- Write-back of the profile -----------------------------------------------------------

// A directory of its own for a case, removed at the end.
struct ProfileDir {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("sim_wb_" + std::to_string(::getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
  ProfileDir() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~ProfileDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

std::string file_text(const std::filesystem::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A write-back that fails (here the profile's directory is gone, which stops
// root as it stops anyone) is reported once on standard error; the command
// that changed something and every CHV command after it answer 92 40
// ("memory problem", GSM 11.11 9.4.3): no code is tried without its attempt
// being counted.
TEST(SimFiles, AFailedWriteBackAnswersMemoryProblemAndTakesNoMoreCodes) {
  ProfileDir d;
  const auto path = d.dir / "sim.txt";
  { std::ofstream(path) << SimFiles::default_profile(); }
  SimFiles f;
  std::string err;
  ASSERT_TRUE(f.load_file(path, &err)) << err;
  std::filesystem::remove_all(d.dir);
  testing::internal::CaptureStderr();
  EXPECT_EQ(sw(run(f, "a020000108", chv("0000"))), 0x9240) << "wrong CHV1, attempt not recorded";
  EXPECT_EQ(sw(run(f, "a020000108", chv("1234"))), 0x9240) << "no more codes";
  EXPECT_EQ(sw(run(f, "a02c000010", "3132333435363738" + chv("4321"))), 0x9240) << "nor PUKs";
  run(f, "a0a4000002", "7f20");
  run(f, "a0a4000002", "6fad");
  EXPECT_EQ(sw(run(f, "a0b0000004")), 0x9000) << "reading goes on";
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(f.memory_failed());
  EXPECT_NE(said.find("the card answers as a card whose memory failed"), std::string::npos) << said;
  EXPECT_EQ(said.find("memory failed", said.find("memory failed") + 1), std::string::npos) << "said once: " << said;
}

// A profile reached through a symbolic link: the link stays a link and its
// target takes the change; whatever stands at "NAME.new" beside it (here a
// directory) neither stops the write-back nor is touched.
TEST(SimFiles, ALinkedProfileIsUpdatedThroughTheLink) {
  ProfileDir d;
  std::filesystem::create_directories(d.dir / "cards");
  const auto real = d.dir / "cards" / "real.txt", link = d.dir / "sim.txt";
  { std::ofstream(real) << SimFiles::default_profile(); }
  std::filesystem::create_symlink("cards/real.txt", link);
  std::filesystem::create_directories(d.dir / "cards" / "real.txt.new");
  std::filesystem::create_directories(d.dir / "sim.txt.new");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  {
    SimFiles f;
    std::string err;
    ASSERT_TRUE(f.load_file(link, &err)) << err;
    EXPECT_EQ(sw(run(f, "a020000108", chv("0000"))), 0x9804);
    EXPECT_EQ(sw(run(f, "a020000108", chv("0000"))), 0x9804);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(file_text(real).find("chv1 1234 1\n"), std::string::npos) << file_text(real);
  EXPECT_TRUE(std::filesystem::is_directory(d.dir / "cards" / "real.txt.new"));
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "the target keeps its mode";
  int others = 0;
  for (const auto& e : std::filesystem::directory_iterator(d.dir / "cards")) others += e.path() != real;
  EXPECT_EQ(others, 1) << "no temporary file left beside the target";
}

// A mount made read-only under a running card (a private mount namespace, so
// the host is not touched): the next wrong code answers 92 40 and the profile
// keeps its last good contents. The child process reports by its exit code.
TEST(SimFilesMount, AProfileOnAMountMadeReadOnlyAnswersMemoryProblem) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no private mount namespace here (unshare -m)";
  ProfileDir d;
  EXPECT_EXIT(
      {
        auto fail = [](const char* why) {
          std::fprintf(stderr, "%s\n", why);
          std::_Exit(1);
        };
        if (::unshare(CLONE_NEWNS) != 0) fail("unshare");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private /");
        if (::mount("tmpfs", d.dir.c_str(), "tmpfs", 0, "size=4m") != 0) fail("mount tmpfs");
        const auto path = d.dir / "sim.txt";
        { std::ofstream(path) << SimFiles::default_profile(); }
        SimFiles f;
        std::string err;
        if (!f.load_file(path, &err)) fail("load");
        if (sw(run(f, "a020000108", chv("0000"))) != 0x9804) fail("first wrong code");
        if (::mount(nullptr, d.dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) fail("remount ro");
        if (sw(run(f, "a020000108", chv("0000"))) != 0x9240) fail("second wrong code not 92 40");
        if (sw(run(f, "a020000108", chv("1234"))) != 0x9240) fail("a code taken after the failure");
        if (file_text(path).find("chv1 1234 2\n") == std::string::npos) fail("profile changed");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "the card answers as a card whose memory failed");
}

// A disk that fills under a running card (a 64 KiB tmpfs in a private mount
// namespace): the attempt is written back before the code is compared, so a
// card that cannot write it answers 92 40 without comparing, the right code
// too (else each run would try one code for free), and an UNBLOCK CHV the
// same. While there is room, a wrong code costs its attempt in the profile
// and a right one gives it back.
TEST(SimFilesMount, OnAFullDiskNoCodeIsComparedWithoutItsAttemptKept) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no private mount namespace here (unshare -m)";
  ProfileDir d;
  EXPECT_EXIT(
      {
        auto fail = [](const std::string& why) {
          std::fprintf(stderr, "%s\n", why.c_str());
          std::_Exit(1);
        };
        if (::unshare(CLONE_NEWNS) != 0) fail("unshare");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private /");
        if (::mount("tmpfs", d.dir.c_str(), "tmpfs", 0, "size=64k") != 0) fail("mount tmpfs");
        const auto path = d.dir / "sim.txt";
        { std::ofstream(path) << SimFiles::default_profile(); }
        SimFiles f;
        std::string err;
        if (!f.load_file(path, &err)) fail("load: " + err);
        if (sw(run(f, "a020000108", chv("0000"))) != 0x9804) fail("a wrong code with room");
        if (file_text(path).find("chv1 1234 2\n") == std::string::npos) fail("the attempt was not kept");
        if (sw(run(f, "a020000108", chv("1234"))) != 0x9000) fail("the right code with room");
        if (file_text(path).find("chv1 1234 3\n") == std::string::npos) fail("the attempt was not given back");
        // The disk fills.
        {
          std::ofstream fill(d.dir / "fill");
          const std::string block(4096, 'f');
          for (int i = 0; i < 64 && fill; ++i) fill << block << std::flush;
        }
        SimFiles g;  // a second session on the full disk: nothing has failed yet
        if (!g.load_file(path, &err)) fail("load on the full disk: " + err);
        const std::uint16_t unblock = sw(run(g, "a02c000010", "3132333435363738" + chv("4321")));
        if (unblock != 0x9240) fail("the right UNBLOCK CHV on a full disk: " + std::to_string(unblock));
        const std::uint16_t right = sw(run(f, "a020000108", chv("1234")));
        if (right != 0x9240) fail("the right code on a full disk answered " + std::to_string(right));
        if (sw(run(f, "a020000108", chv("0000"))) != 0x9240) fail("a wrong code on a full disk");
        const std::string after = file_text(path);
        if (after.find("chv1 1234 3\n") == std::string::npos ||
            after.find("unblock-chv1 12345678 10\n") == std::string::npos)
          fail("the profile changed: " + after.substr(0, 200));
        if (!f.memory_failed() || !g.memory_failed()) fail("the failure is not kept");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "the card answers as a card whose memory failed");
}

}  // namespace

namespace {

// The toolkit script (GSM 11.14): each step's command is offered (91 xx) after its trigger,
// FETCH gives it, the terminal responses are kept and compared with the expected ones.
TEST(SimFiles, ToolkitScriptOffersCommandsAfterTheirTriggers) {
  SimFiles f;
  std::string err;
  const std::string script =
      "toolkit profile d009810301020082028182\n"   // MORE TIME after TERMINAL PROFILE
      "toolkit response d009810301040082028182\n"  // POLLING OFF after the first response
      "expect-response 810301020082028281830100\n"
      "expect-response 810301040082028281830100\n";
  ASSERT_TRUE(f.load_text(SimFiles::default_profile() + script, &err)) << err;
  EXPECT_EQ(f.script_pending(), 2u);
  // Round trip of the profile keeps the script.
  SimFiles g;
  ASSERT_TRUE(g.load_text(f.save_text(), &err)) << err;
  EXPECT_EQ(g.script_pending(), 2u);
  EXPECT_EQ(g.expected_pending(), 2u);

  EXPECT_EQ(sw(run(f, "a010000010", "ffffffff1f0000000000000000000000")), 0x910B);
  const SimResponse cmd = run(f, "a01200000b");
  EXPECT_EQ(sw(cmd), 0x9000);
  EXPECT_EQ(cmd.data, hex("d009810301020082028182"));
  EXPECT_EQ(sw(run(f, "a01400000c", "810301020082028281830100")), 0x910B);
  EXPECT_EQ(run(f, "a01200000b").data, hex("d009810301040082028182"));
  // A response other than the expected one is recorded as a mismatch.
  EXPECT_EQ(sw(run(f, "a01400000c", "810301040082028281830132")), 0x9000);
  ASSERT_EQ(f.terminal_responses().size(), 2u);
  ASSERT_EQ(f.toolkit_mismatches().size(), 1u);
  EXPECT_EQ(f.toolkit_mismatches()[0], "810301040082028281830100 / 810301040082028281830132");
  // Malformed statements are refused.
  for (const char* bad : {"toolkit later d0098103\n", "toolkit profile\n", "expect-response xy\n"}) {
    SimFiles h;
    std::string e;
    EXPECT_FALSE(h.load_text(SimFiles::default_profile() + bad, &e)) << bad;
  }
}

}  // namespace
