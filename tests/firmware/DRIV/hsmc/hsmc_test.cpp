// SIM card handler and SIM interface driver on the booted kernel, against the
// board's SIM interface and card model: answer to reset and PPS, T=0 commands,
// procedure bytes, parity repetitions, waiting time, RUN GSM ALGORITHM retries,
// mute cards, early answers, missing and extracted cards, clock stop, power
// down, and the card's APDUs as GSMTAP records that tshark dissects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

#include "board/i2c_devices.h"
#include "board/sim.h"
#include "board/sim_card.h"
#include "din_harness.h"
#include "hsmc.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kHsmc = 18, kSap = 20, kMis = 19;

Bytes hex(const std::string& s) {
  Bytes b;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}

std::string chv(const std::string& digits) {
  std::string s;
  char b[3];
  for (char c : digits) std::snprintf(b, sizeof b, "%02x", c), s += b;
  while (s.size() < 16) s += "ff";
  return s;
}

// The default card with one extra transparent EF of 300 bytes (0x00, 0x01, ...).
std::string test_profile(const std::string& replace_from = "", const std::string& replace_to = "") {
  std::string p = board::SimFiles::default_profile();
  std::string big;
  char b[3];
  for (int i = 0; i < 300; ++i) std::snprintf(b, sizeof b, "%02x", i & 0xFF), big += b;
  p += "ef 3f00/7f20/6f80 transparent read=always update=always increase=never invalidate=adm rehabilitate=adm data=" +
       big + "\n";
  if (!replace_from.empty()) p.replace(p.find(replace_from), replace_from.size(), replace_to);
  return p;
}

class SimRig {
 public:
  explicit SimRig(bool with_card = true, const std::string& profile = test_profile()) {
    // The test plays the SIM access process: its messages go to a recording placeholder.
    Rtk06_2ReplaceProcess(kSap, PROCESS_ADD_PROC_CUST1);
    // The PMU's line as the board wires it: through the SIM interface, whose
    // driver turns it into HECI's task event.
    board::i2c_board().pmu.irq_line = [](bool level) { board::sim_board().pmu_line(level); };
    if (with_card) {
      board::SimFiles f;
      std::string err;
      EXPECT_TRUE(f.load_text(profile, &err)) << err;
      card = std::make_shared<board::SimCard>(f);
      sim().insert(card);
    }
    rig.send(kSap, kHsmc, TDA_INIT_REQ);
    rig.settle();
    EXPECT_NE(rig.last_to(kSap, TDA_CARD_PRESENCE_ACTIVE_IND), nullptr);
  }
  board::SimInterface& sim() { return board::sim_board(); }

  // Reset with supply class 1; returns the confirmation (nullptr when none came).
  const power_rig::Received* reset(std::uint8_t type = 0x01, board::Cycles wait = board::from_s(2)) {
    rig.clear();
    rig.send(kSap, kHsmc, TDA_RESET_CARD_REQ, {type});
    rig.run_for(wait);
    return rig.last_to(kSap, TDA_RESET_CARD_CNF);
  }

  // One command; returns data + SW1 SW2 of the answer (empty when none came).
  Bytes command(const std::string& header, const std::string& data = "", board::Cycles wait = board::from_s(1)) {
    rig.clear();
    Bytes body = hex(header);
    if (!data.empty() || is_sending(body[1])) {
      Bytes d = hex(data);
      body.insert(body.end(), {0, 0, 0});
      body.insert(body.end(), d.begin(), d.end());
      rig.send(kSap, kHsmc, TDA_SEND_DATA_TO_CARD_REQ, body);
    } else {
      rig.send(kSap, kHsmc, TDA_REQ_DATA_FROM_CARD_REQ, body);
    }
    rig.run_for(wait);
    const power_rig::Received* a = rig.last_to(kSap, TDA_ANSWER_FROM_CARD_CNF);
    return a ? a->full : Bytes{};
  }
  static bool is_sending(std::uint8_t ins) {
    return !(ins == 0xB0 || ins == 0xB2 || ins == 0xC0 || ins == 0xF2 || ins == 0x12);
  }
  std::uint16_t sw(const Bytes& answer) {
    return answer.size() < 2 ? 0 : static_cast<std::uint16_t>(answer[answer.size() - 2] << 8 | answer.back());
  }
  const power_rig::Received* error_ind() { return rig.last_to(kSap, TDA_ERROR_IND); }

  power_rig::Rig rig;
  std::shared_ptr<board::SimCard> card;
};

// Runs `body` in a child on a fresh board and kernel; true when it returned
// true there and nothing failed in the child (rig checks included).
template <typename F>
bool in_child(F body) {
  return din_test::in_child([&] {
           if (!body()) std::_Exit(1);
         }) == din_test::kExitReturned;
}

// ---- Answer to reset ---------------------------------------------------------------------

TEST(Hsmc, ResetBringsTheAnswerToResetAfterPpsWhenTa1AsksForIt) {
  SimRig s;
  const power_rig::Received* cnf = s.reset(0x01);
  ASSERT_NE(cnf, nullptr);
  Bytes atr = s.card->files().atr();  // 3B 95 96 ...: TA1 0x96
  ASSERT_GE(cnf->full.size(), 2 + atr.size());
  EXPECT_EQ(cnf->full[0], 1);  // supply class 1: voltage value 1
  EXPECT_EQ(cnf->full[1], atr.size());
  EXPECT_EQ(Bytes(cnf->full.begin() + 2, cnf->full.begin() + 2 + static_cast<long>(atr.size())), atr);
  // The PPS request proposes the default rate, and the card echoed it.
  ASSERT_GE(s.sim().sent().size(), 3u);
  EXPECT_EQ(Bytes(s.sim().sent().begin(), s.sim().sent().begin() + 3), (Bytes{0xFF, 0x00, 0xFF}));
  EXPECT_TRUE(s.card->pps_done());
  EXPECT_EQ(s.sim().divisor(), 186);
  EXPECT_TRUE(s.sim().three_volts());
  EXPECT_EQ(s.rig.pmu().reg(0x22), 0x1D);
  EXPECT_EQ(s.rig.blocking, 0u);
}

TEST(Hsmc, SupplyClassTwoPowersTheCardAtTheLowVoltage) {
  SimRig s;
  const power_rig::Received* cnf = s.reset(0x02);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(cnf->full[0], 2);
  EXPECT_FALSE(s.sim().three_volts());
  EXPECT_EQ(s.rig.pmu().reg(0x22), 0x1C);
}

struct AtrCase {
  const char* what;
  std::string atr;
  bool accepted;
  bool pps;
};

TEST(Hsmc, AnswerToResetTable) {
  const std::vector<AtrCase> cases = {
      {"no interface bytes", "3b00", true, false},
      {"TA1 0x11: no PPS", "3b1011", true, false},
      {"TA1 0x11 and one historical byte", "3b111141", true, false},
      {"TA1 0x01: no PPS", "3b1001", true, false},
      {"TA1 0x96: PPS", "3b1096", true, true},
      {"TB1 0x00 accepted", "3b2000", true, false},
      {"TB1 0x25 rejected", "3b2025", false, false},
      {"TC1 0xFF accepted", "3b40ff", true, false},
      {"TC1 0x00 accepted", "3b4000", true, false},
      {"TC1 0x01 rejected", "3b4001", false, false},
      {"T=0 only, no TCK", "3b8000", true, false},
      {"T=1 offered, right TCK", "3b800181", true, false},
      {"T=1 offered, wrong TCK", "3b800100", false, false},
      {"bad TS", "5500", false, false},
  };
  for (const AtrCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case on a fresh board and kernel, as a reset would give.
    EXPECT_TRUE(in_child([&] {
      SimRig s;
      s.card->faults.atr = hex(c.atr);
      const power_rig::Received* cnf = s.reset();
      bool ok = true;
      if (c.accepted) {
        ok = cnf != nullptr && cnf->full[1] == c.atr.size() / 2 && s.card->pps_done() == c.pps;
      } else {
        const power_rig::Received* e = s.error_ind();
        ok = cnf == nullptr && e != nullptr && e->full[0] == HSMC_ERR_ATR_REJECTED && s.sim().activations() == 3;
      }
      ok = ok && s.rig.blocking == 0;
      return ok;
    }));
  }
}

TEST(Hsmc, InverseConventionCardIsConvertedBothWays) {
  // An inverse-convention card answers TS 3F (ISO/IEC 7816-3).
  std::string inverse = test_profile("convention direct", "convention inverse");
  inverse.replace(inverse.find("atr 3b"), 6, "atr 3f");
  SimRig s(true, inverse);
  s.card->faults.null_bytes = 1;  // NULL arrives as 0xF9 on the line
  const power_rig::Received* cnf = s.reset();
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(cnf->full[2], 0x3F);  // TS after conversion
  Bytes atr = s.card->files().atr();
  EXPECT_EQ(Bytes(cnf->full.begin() + 3, cnf->full.begin() + 2 + static_cast<long>(atr.size())),
            Bytes(atr.begin() + 1, atr.end()));
  EXPECT_EQ(s.sw(s.command("a0a4000002", "3f00")), 0x9F17);
  Bytes r = s.command("a0c0000017");
  ASSERT_EQ(r.size(), 25u);
  EXPECT_EQ(r[4], 0x3F);
  EXPECT_EQ(s.sw(r), 0x9000);
}

TEST(Hsmc, AnAnswerToResetLongerThanTheBufferIsCutAndRefused) {
  SimRig s;
  // T0 announces group 1 and 15 historical bytes; five chained groups of four
  // interface bytes: 37 characters, more than the 33 an answer may have.
  s.card->faults.atr =
      hex("3bff"
          "110000f0"
          "11000af0"
          "110000f0"
          "110000f0"
          "11000000"
          "000102030405060708090a0b0c0d0e");
  EXPECT_EQ(s.reset(), nullptr);
  const power_rig::Received* e = s.error_ind();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->full[0], HSMC_ERR_ATR_REJECTED);
  EXPECT_TRUE(s.rig.has_report(0x39020500));
  EXPECT_EQ(s.rig.blocking, 0u);
}

TEST(Hsmc, PpsRefusedThreeTimesGivesError2) {
  SimRig s;
  s.card->faults.pps = board::SimCardFaults::Pps::kReject;
  EXPECT_EQ(s.reset(), nullptr);
  ASSERT_NE(s.error_ind(), nullptr);
  EXPECT_EQ(s.error_ind()->full[0], HSMC_ERR_PPS_REJECTED);
  EXPECT_TRUE(s.rig.has_report(0x390203FE));
  EXPECT_EQ(s.sim().activations(), 3u);
}

TEST(Hsmc, PpsUnansweredLeavesTheCardAtTheDefaultRate) {
  SimRig s;
  s.card->faults.pps = board::SimCardFaults::Pps::kSilent;
  const power_rig::Received* cnf = s.reset(0x01, board::from_s(30));
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(s.sim().activations(), 3u);
  EXPECT_EQ(s.sim().divisor(), 186);
  EXPECT_EQ(s.sw(s.command("a0a4000002", "3f00")), 0x9F17);
}

TEST(Hsmc, ParityErrorsDuringTheAnswerToReset) {
  SimRig s;
  s.card->faults.atr_parity = {{1, 2}};  // T0 twice in error, right the third time
  ASSERT_NE(s.reset(), nullptr);
  EXPECT_EQ(s.sim().activations(), 1u);
}

// ---- Mute, early, missing cards ------------------------------------------------------------

TEST(Hsmc, NoCardGivesError5WithoutPoweringTheSlot) {
  SimRig s(false);
  EXPECT_EQ(s.reset(), nullptr);
  ASSERT_NE(s.error_ind(), nullptr);
  EXPECT_EQ(s.error_ind()->full[0], HSMC_ERR_NO_CARD);
  EXPECT_EQ(s.sim().activations(), 0u);
  EXPECT_FALSE(s.sim().supplied());
  // The next request may try again.
  EXPECT_EQ(s.reset(), nullptr);
  EXPECT_NE(s.error_ind(), nullptr);
}

TEST(Hsmc, MuteCardIsTriedThreeTimes) {
  SimRig s;
  s.card->faults.mute = true;
  EXPECT_EQ(s.reset(), nullptr);
  ASSERT_NE(s.error_ind(), nullptr);
  EXPECT_EQ(s.error_ind()->full[0], HSMC_ERR_NO_CARD);
  EXPECT_EQ(s.sim().activations(), 3u);
  EXPECT_TRUE(s.rig.has_report(0x39020480));  // voltage code 2
  EXPECT_FALSE(s.sim().supplied());
}

TEST(Hsmc, EarlyAnswerIsTriedThreeTimes) {
  SimRig s;
  s.card->faults.early_answer = true;
  EXPECT_EQ(s.reset(), nullptr);
  ASSERT_NE(s.error_ind(), nullptr);
  EXPECT_EQ(s.error_ind()->full[0], HSMC_ERR_EARLY_ANSWER);
  EXPECT_EQ(s.sim().activations(), 3u);
  EXPECT_TRUE(s.rig.has_report(0x39020482));
}

TEST(Hsmc, SupplyErrorGivesError8) {
  SimRig s;
  s.card->faults.supply_error = true;
  EXPECT_EQ(s.reset(), nullptr);
  ASSERT_NE(s.error_ind(), nullptr);
  EXPECT_EQ(s.error_ind()->full[0], HSMC_ERR_SUPPLY);
  EXPECT_TRUE(s.rig.has_report(0x39020404));
}

// ---- Commands --------------------------------------------------------------------------------

TEST(Hsmc, CommandsReturnDataAndStatusWords) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  EXPECT_EQ(s.sw(s.command("a0a4000002", "7f20")), 0x9F17);
  EXPECT_EQ(s.sw(s.command("a0a4000002", "6f07")), 0x9F0F);
  EXPECT_EQ(s.command("a0b0000009"), hex("9804"));  // CHV1 not verified
  EXPECT_EQ(s.command("a020000108", chv("1234")), hex("9000"));
  EXPECT_EQ(s.command("a0b0000009"), hex("0809101000000000109000"));
  // The answer message is 10 + data length long.
  const power_rig::Received* a = s.rig.last_to(kSap, TDA_ANSWER_FROM_CARD_CNF);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->full.size() + 8, 10u + 9);
  EXPECT_EQ(s.rig.blocking, 0u);
}

TEST(Hsmc, P3ZeroReceives256Bytes) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.command("a0a4000002", "7f20");
  s.command("a0a4000002", "6f80");
  Bytes r = s.command("a0b0000000");
  ASSERT_EQ(r.size(), 258u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(r[i], i) << i;
  EXPECT_EQ(s.sw(r), 0x9000);
}

TEST(Hsmc, OneByteAtATimeAndNullBytes) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.card->faults.one_byte_at_a_time = true;
  s.card->faults.null_bytes = 2;
  EXPECT_EQ(s.command("a020000108", chv("1234")), hex("9000"));
  EXPECT_EQ(s.card->files().chv(1).left, 3u);
  s.command("a0a4000002", "7f20");
  s.command("a0a4000002", "6f80");
  EXPECT_EQ(s.command("a0d6000003", "aabbcc"), hex("9000"));
  EXPECT_EQ(s.command("a0b0000003"), hex("aabbcc9000"));
}

TEST(Hsmc, ParityTwiceIsAcceptedThreeTimesAbortsAndTheCommandIsSentAgain) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.command("a0a4000002", "7f20");
  s.command("a0a4000002", "6fae");
  // Procedure byte twice in error, then a data byte twice in error (DMA).
  s.card->faults.parity = {{0, 2}, {1, 2}};
  std::size_t sent_before = s.sim().sent().size();
  EXPECT_EQ(s.command("a0b0000001"), hex("039000"));
  EXPECT_EQ(s.sim().sent().size(), sent_before + 5);
  // Three errors on one character: the transfer ends (cause 4) and after the
  // re-send delay the header goes out again.
  s.card->faults.parity = {{0, 3}};
  sent_before = s.sim().sent().size();
  EXPECT_EQ(s.command("a0b0000001", "", board::from_s(4)), hex("039000"));
  EXPECT_EQ(s.sim().sent().size(), sent_before + 10);
  EXPECT_EQ(s.rig.blocking, 0u);
}

TEST(Hsmc, AnErrorFrameIsCause6AndTheCommandIsSentAgain) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.card->faults.error_frame = {0};  // the procedure byte
  std::size_t sent_before = s.sim().sent().size();
  EXPECT_EQ(s.sw(s.command("a0f2000016", "", board::from_s(4))), 0x9000);
  EXPECT_EQ(s.sim().sent().size(), sent_before + 10);      // the header went out twice
  EXPECT_EQ(v_dsmc_sisr0 & DSMC_ST_ERROR, DSMC_ST_ERROR);  // the snapshot of the hardware error
  EXPECT_EQ(s.rig.blocking, 0u);
}

TEST(Hsmc, WaitingTimeExpiryIsCause2AndTheCommandIsSentAgain) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.card->faults.silent_after_header = 1;
  EXPECT_EQ(s.sw(s.command("a0a4000002", "3f00", board::from_s(10))), 0x9F17);
  EXPECT_EQ(s.card->commands(), 1u);
  // A card that never answers again: three sends, then an error for the
  // access process (cause 2 in the command phase: error 4), no restart.
  s.card->faults.silent_after_header = 3;
  EXPECT_TRUE(s.command("a0a4000002", "3f00", board::from_s(20)).empty());
  ASSERT_NE(s.error_ind(), nullptr);
  EXPECT_EQ(s.error_ind()->full[0], 4);
  EXPECT_TRUE(s.rig.has_report(0x390203C4));
  EXPECT_EQ(s.rig.blocking, 0u);
  EXPECT_FALSE(s.sim().supplied());
}

TEST(Hsmc, RunGsmAlgorithmAnswered6F00FourTimesGivesOneAnswer) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.command("a020000108", chv("1234"));
  s.command("a0a4000002", "7f20");
  s.card->faults.answer_6f00 = 4;
  unsigned before = s.card->commands();
  Bytes r = s.command("a088000010", "00112233445566778899aabbccddeeff");
  EXPECT_EQ(r, hex("6f00"));
  EXPECT_EQ(s.card->commands() - before, 4u);
  EXPECT_EQ(s.rig.received_by(kSap).size(), 1u);
  // Twice 6F00, then the card computes: the answer is the right one.
  s.card->faults.answer_6f00 = 2;
  EXPECT_EQ(s.command("a088000010", "00112233445566778899aabbccddeeff"), hex("9f0c"));
  EXPECT_TRUE(s.rig.has_report(0x39020603));
  EXPECT_EQ(s.command("a0c000000c"), hex("f5688422c0db4dad86445c009000"));
}

TEST(Hsmc, ExtractionDuringACommandIsAnErrorForTheAccessProcess) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.card->faults.extract_during_command = true;
  EXPECT_TRUE(s.command("a0a4000002", "3f00", board::from_s(20)).empty());
  EXPECT_FALSE(s.sim().card_present());
  ASSERT_NE(s.error_ind(), nullptr);
  EXPECT_EQ(s.rig.blocking, 0u);
  EXPECT_EQ(s.rig.watchdog_resets, 0u);
  // The slot is empty: a new reset finds no card.
  EXPECT_EQ(s.reset(), nullptr);
  EXPECT_EQ(s.error_ind()->full[0], HSMC_ERR_NO_CARD);
}

// ---- Answers from outside: malformed ones never crash or overrun -------------------------------

// After a malformed answer the handler either gets the right answer by
// sending the command again or tells the access process; nothing else.
// `exact`: the answer must be the file's data (the malformed one was not taken
// for an answer); else any status words the card sent will do.
bool survives_answer(const Bytes& answer, bool exact = true) {
  SimRig s;
  if (!s.reset()) return false;
  s.command("a0a4000002", "7f20");
  s.command("a0a4000002", "6f80");
  s.card->faults.answer = answer;
  Bytes r = s.command("a0b0000002", "", board::from_s(20));
  bool answered = exact ? r == hex("00019000") : r.size() >= 2;
  bool error = s.error_ind() != nullptr;
  if (getenv("HSMC_DEBUG")) {
    std::fprintf(stderr, "answer:");
    for (auto b : answer) std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, " -> r %zu bytes, error %d, blocking %08x, reports:", r.size(), error, s.rig.blocking);
    for (auto& rep : s.rig.reports) std::fprintf(stderr, " %08x", rep.code);
    std::fprintf(stderr, "\n");
  }
  return s.rig.blocking == 0 && s.rig.watchdog_resets == 0 && (answered || error);
}

TEST(Hsmc, MalformedCommandAnswersTable) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"unknown procedure byte", "42"},
      {"SW1 neither 6x nor 9x after the data", "b0aabb1234"},
      {"data cut short", "b0aa"},
      {"more data than asked", "b0aabbccdd9000"},
      {"NULL bytes, then nothing", "606060"},
      {"ACK of another instruction", "a4aabb9000"},
      {"one-byte ACK on a receiving command", "4faa9000"},
      {"SW1 alone", "90"},
  };
  for (const auto& [what, answer_of] : cases) {
    const std::string& answer = answer_of;  // clang 14 captures no structured binding
    EXPECT_TRUE(in_child([&] { return survives_answer(hex(answer)); })) << what;
  }
}

TEST(Hsmc, RandomAnswersAndAnswersToResetNeverCrash) {
  std::mt19937 rng(0x51E);  // fixed seed: the same inputs every run
  for (int n = 0; n < 12; ++n) {
    Bytes answer(rng() % 24);
    for (auto& b : answer) b = static_cast<std::uint8_t>(rng());
    // Some random bytes are status words the card may well send (6A EA): they are the answer.
    EXPECT_TRUE(in_child([&] { return survives_answer(answer, false); })) << "answer " << n;
  }
  for (int n = 0; n < 12; ++n) {
    Bytes atr(1 + rng() % 40);
    for (auto& b : atr) b = static_cast<std::uint8_t>(rng());
    atr[0] = 0x3B;
    EXPECT_TRUE(in_child([&] {
      SimRig s;
      s.card->faults.atr = atr;
      const power_rig::Received* cnf = s.reset(0x01, board::from_s(30));
      bool ends = cnf != nullptr || s.error_ind() != nullptr;
      // A confirmation never carries more than the buffer holds.
      bool bounded = cnf == nullptr || cnf->full[1] <= 33;
      return ends && bounded && s.rig.blocking == 0;
    })) << "answer to reset "
        << n;
  }
}

// The PMU's extraction and insertion sources (left masked by the handler) reach
// it through their treatments: the session ends with an error for the access
// process, the handset goes on.
TEST(Hsmc, ExtractionAndInsertionEventsEndTheSessionWithAnError) {
  const std::vector<std::tuple<const char*, void (*)(), std::uint32_t>> cases = {
      {"extracted", hsmc2_22InterfaceExtractError, 0x39020406},
      {"inserted", hsmc2_23InterfaceInsertError, 0x39020407},
  };
  for (const auto& [what, treatment_of, code_of] : cases) {
    // Plain copies for the lambda (clang 14 captures no structured binding).
    void (*const treatment)() = treatment_of;
    const std::uint32_t code = code_of;
    EXPECT_TRUE(in_child([&] {
      SimRig s;
      if (!s.reset()) return false;
      s.rig.clear();
      s.rig.at_interrupt(treatment);
      s.rig.settle();
      const power_rig::Received* e = s.error_ind();
      return e != nullptr && e->full[0] == HSMC_ERR_NO_CARD && s.rig.has_report(code) && !s.sim().supplied() &&
             s.rig.blocking == 0;
    })) << what;
  }
}

// ---- Clock stop, power down, foreign senders ---------------------------------------------------

TEST(Hsmc, ClockStopsAfterTheIdleTimeAndRestartsForTheNextCommand) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  s.command("a0a4000002", "3f00", board::from_ms(20));
  s.rig.run_ticks(210);
  EXPECT_TRUE(s.card->clock_running());
  EXPECT_EQ(s.card->clock_stops(), 0u);
  s.rig.run_ticks(20);
  EXPECT_FALSE(s.card->clock_running());
  EXPECT_EQ(s.card->clock_stops(), 1u);
  EXPECT_TRUE(s.rig.pmu().reg(0x22) & 0x20);
  EXPECT_EQ(s.sw(s.command("a0a4000002", "3f00")), 0x9F17);
  EXPECT_TRUE(s.card->clock_running());
}

TEST(Hsmc, ClockStopLevelAndPowerDownPermission) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  auto request = [&](std::uint16_t type, std::uint8_t value, std::uint16_t cnf) {
    s.rig.clear();
    s.rig.send(kSap, kHsmc, type, {value});
    s.rig.run_for(board::from_ms(100));
    return s.rig.last_to(kSap, cnf) != nullptr;
  };
  // Bits 3-4: 2 high, 0 low, anything else leaves the level as it is.
  EXPECT_TRUE(request(TDA_SET_CARD_CLOCK_REQ, 0x10, TDA_SET_CARD_CLOCK_CNF));
  EXPECT_TRUE(s.sim().clock_stop_level_high());
  EXPECT_TRUE(request(TDA_SET_CARD_CLOCK_REQ, 0x08, TDA_SET_CARD_CLOCK_CNF));
  EXPECT_TRUE(s.sim().clock_stop_level_high());
  EXPECT_TRUE(request(TDA_SET_CARD_CLOCK_REQ, 0x00, TDA_SET_CARD_CLOCK_CNF));
  EXPECT_FALSE(s.sim().clock_stop_level_high());
  // Without the permission to power down, the idle time passes without a clock stop.
  EXPECT_TRUE(request(TDA_SET_CARD_POWER_DOWN_REQ, 0, TDA_SET_CARD_POWER_DOWN_CNF));
  s.command("a0a4000002", "3f00", board::from_ms(20));
  s.rig.run_ticks(300);
  EXPECT_TRUE(s.card->clock_running());
  EXPECT_EQ(s.card->clock_stops(), 0u);
  EXPECT_EQ(s.sw(s.command("a0a4000002", "3f00")), 0x9F17);
  // With it again, a requested sleep stops the clock and is confirmed then.
  EXPECT_TRUE(request(TDA_SET_CARD_POWER_DOWN_REQ, 1, TDA_SET_CARD_POWER_DOWN_CNF));
  EXPECT_TRUE(request(TDA_SET_CARD_SLEEP_MODE_REQ, 0, TDA_SET_CARD_SLEEP_MODE_CNF));
  EXPECT_FALSE(s.card->clock_running());
  EXPECT_EQ(s.sw(s.command("a0a4000002", "3f00")), 0x9F17);
  EXPECT_TRUE(s.card->clock_running());
}

TEST(Hsmc, DisconnectPowersTheCardDown) {
  SimRig s;
  ASSERT_NE(s.reset(), nullptr);
  EXPECT_TRUE(s.sim().supplied());
  s.rig.clear();
  s.rig.send(kSap, kHsmc, TDA_DISCONNECT_CARD_REQ);
  s.rig.settle();
  EXPECT_NE(s.rig.last_to(kSap, TDA_DISCONNECT_CARD_CNF), nullptr);
  EXPECT_FALSE(s.sim().supplied());
  EXPECT_FALSE(s.card->active());
  // Off again: a reset starts a new session.
  EXPECT_NE(s.reset(), nullptr);
}

TEST(Hsmc, OnlyTheAccessProcessDrivesTheCard) {
  SimRig s;
  s.rig.clear();
  s.rig.send(kMis, kHsmc, TDA_RESET_CARD_REQ, {0x01});
  s.rig.run_for(board::from_s(1));
  EXPECT_EQ(s.sim().activations(), 0u);
  const power_rig::Received* e = s.rig.last_to(kMis, TDA_ERROR_IND);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(s.reset(), nullptr);
  s.rig.clear();
  s.rig.send(kMis, kHsmc, TDA_REQ_DATA_FROM_CARD_REQ, hex("a0f2000016"));
  s.rig.send(kMis, kHsmc, TDA_SET_CARD_POWER_DOWN_REQ, {0});
  s.rig.run_for(board::from_ms(200));
  EXPECT_EQ(s.rig.types_to(kMis), (std::vector<std::uint16_t>{TDA_ERROR_IND, TDA_ERROR_IND}));
  EXPECT_EQ(s.card->commands(), 0u);
  // The card session of the access process goes on.
  EXPECT_EQ(s.sw(s.command("a0a4000002", "3f00")), 0x9F17);
}

// ---- GSMTAP capture read by tshark ----------------------------------------------------------------

TEST(Hsmc, CardApdusAsGsmtapRecordsThatTsharkDissects) {
  SimRig s;
  auto path = std::filesystem::temp_directory_path() / ("sim_gsmtap_" + std::to_string(::getpid()) + ".pcap");
  ASSERT_TRUE(s.sim().capture(path));
  ASSERT_NE(s.reset(), nullptr);
  s.command("a0a4000002", "3f00");
  s.command("a0a4000002", "2fe2");
  s.command("a0b000000a");
  // Secrets: the PIN and Kc are masked in the records, their sizes kept.
  s.command("a020000108", chv("1234"));
  s.command("a0a4000002", "7f20");
  s.command("a088000010", "00112233445566778899aabbccddeeff");
  EXPECT_EQ(s.command("a0c000000c"), hex("f5688422c0db4dad86445c009000"));
  {
    std::ifstream f(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto has = [&](const std::string& h) {
      Bytes b = hex(h);
      return raw.find(std::string(b.begin(), b.end())) != std::string::npos;
    };
    EXPECT_FALSE(has("31323334ffffffff"));
    EXPECT_FALSE(has("c0db4dad86445c00"));
    EXPECT_TRUE(has("a0200001082a2a2a2a2a2a2a2a9000"));
    // The whole answer of RUN GSM ALGORITHM is masked, SRES as well as Kc, its size kept.
    EXPECT_FALSE(has("f5688422"));
    EXPECT_TRUE(has("2a2a2a2a2a2a2a2a2a2a2a2a9000"));
  }
  if (!tshark::present()) return;
  const std::string out = tshark::read(path.string(),
                                       "-T fields -E separator=, -e frame.protocols -e gsm_sim.apdu.ins -e "
                                       "gsm_sim.file_id -e gsm_sim.apdu.sw -e gsm_sim.auth_rand");
  // SELECT MF: 9F17; SELECT ICCID: 9F0F; READ BINARY: 9000 (the values of GSM 11.11 for this card).
  // RUN GSM ALGORITHM: the dissector shows the RAND and takes the 9F 0C that
  // follows for the start of an in-record answer (SRES, Kc), so no SW there.
  EXPECT_EQ(out,
            "raw:ip:udp:gsmtap:gsm_sim,0xa4,0x3f00,0x9f17,\n"
            "raw:ip:udp:gsmtap:gsm_sim,0xa4,0x2fe2,0x9f0f,\n"
            "raw:ip:udp:gsmtap:gsm_sim,0xb0,,0x9000,\n"
            "raw:ip:udp:gsmtap:gsm_sim,0x20,,0x9000,\n"
            "raw:ip:udp:gsmtap:gsm_sim,0xa4,0x7f20,0x9f17,\n"
            "raw:ip:udp:gsmtap:gsm_sim,0x88,,,00112233445566778899aabbccddeeff\n"
            "raw:ip:udp:gsmtap:gsm_sim,0xc0,,0x9000,\n")
      << out;
  std::filesystem::remove(path);
}

}  // namespace
