// Calls, USSD and short messages through the whole stack on the built-in
// network: `handset --call/--answer/--sms` plays the supervisors (--ussd the user
// interface in front of the real SS supervisor), the
// scripted network (board::NetMsc) plays the switching side. Each case first
// registers (a run of its own, which leaves the card's LOCI with the TMSI the
// network then knows), then runs the action with one GSMTAP capture that
// tshark reads back: the messages in order, on the channel and SAPI they
// belong to, and nothing malformed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/sim_card.h"
#include "hfd1fmm.h"
#include "hfd2pro.h"
#include "system_shell.h"
#include "tracecodec/command.h"
#include "tshark.h"
#include "peer_tool.h"

namespace {

namespace fs = std::filesystem;

class Calls : public ::testing::Test {
 protected:
  void SetUp() override {
    Prepare();
    if (IsSkipped()) return;
    // Registered first: the card's LOCI holds the TMSI the network allocated.
    Net("");
    const std::string out = Handset("", "register.pcap", "15s");
    ASSERT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
  }
  // A fresh card and flash in the test's own directory.
  void Prepare() {
    if (!tshark::present()) return;
    dir_ = fs::temp_directory_path() / ("calls_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "sim.txt") << board::SimFiles::default_profile();
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }
  // The card offers menu selection: service 27 in its service table (GSM 11.11 10.3.7), the
  // toolkit sends the user's choice of its menu.
  void OfferMenuSelection() {
    std::ifstream in(dir_ / "sim.txt");
    std::string p((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = p.find("6f38 transparent ");
    ASSERT_NE(at, std::string::npos);
    p.insert(p.find('\n', at), "0030");
    std::ofstream(dir_ / "sim.txt") << p;
  }
  void Net(const std::string& extra) {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\n"
                                       "subscriber card\n"
                                       "tmsi 0badcafe\n"
                                    << extra;
  }
  std::string Handset(const std::string& args, const std::string& capture, const std::string& duration = "40s") {
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + duration + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " --register --pin 1234 --gsmtap " +
                            (dir_ / capture).string() + " " + args;
    return system_shell::output(cmd + " 2>&1");
  }
  std::vector<std::string> Fields(const std::string& capture, const std::string& filter, const std::string& fields) {
    return tshark::fields((dir_ / capture).string(), filter, fields);
  }
  // The records of `file` (e.g. "6f3c") the card was told to UPDATE (0xdc), as tshark's gsm_sim
  // reads the SIM log: the file the last SELECT named, then each update's record number.
  std::vector<std::string> RecordUpdates(const std::string& sim_capture, const std::string& file) {
    std::string selected;
    std::vector<std::string> out;
    for (const std::string& row :
         Fields(sim_capture, "gsm_sim", "-e gsm_sim.apdu.ins -e gsm_sim.file_id -e gsm_sim.record_nr")) {
      const std::size_t a = row.find('\t'), b = row.find('\t', a + 1);
      const std::string ins = row.substr(0, a), fid = row.substr(a + 1, b - a - 1), rec = row.substr(b + 1);
      if (ins == "0xa4" && !fid.empty()) selected = fid.rfind("0x", 0) == 0 ? fid.substr(2) : fid;
      if (ins == "0xdc" && selected == file) out.push_back(rec);
    }
    return out;
  }
  void NothingMalformed(const std::string& capture) {
    EXPECT_TRUE(Fields(capture, "_ws.malformed || _ws.expert.severity == error", "-e frame.number").empty()) << capture;
  }
  fs::path dir_;
};

// CC messages (0x..), and the RR messages that move and end the channel:
// ASSIGNMENT COMMAND 0x2e, ASSIGNMENT COMPLETE 0x29, CHANNEL RELEASE 0x0d.
const char* kCallFilter =
    "gsm_a.dtap.msg_cc_type || gsm_a.dtap.msg_rr_type == 0x2e || gsm_a.dtap.msg_rr_type == 0x29 || "
    "gsm_a.dtap.msg_rr_type == 0x0d";
const char* kCallFields = "-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type -e gsm_a.dtap.msg_rr_type";

TEST_F(Calls, MobileOriginatedCallRunsThroughTchfDtmfAndClearing) {
  Net("");
  const std::string out = Handset("--call 1234567 --dtmf 12 --hangup 5", "mo.pcap");
  // The supervisor's view: confirmed, active, the digits sent, cleared by the handset (normal clearing).
  EXPECT_NE(out.find("CAPI_CALL_SETUP_CNF 00 00 00"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_CONNECT_ACTIVE_IND 00"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_DTMF_FINISH_IND 00 00 00"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_DISCONNECT_CNF 00"), std::string::npos) << out;
  EXPECT_NE(out.find("DISCONNECT cause=16"), std::string::npos) << out;
  // The user interface's view, from the call supervisor: call id 1, alerting, connected, cleared.
  for (const char* line : {"s set up, call id 1\n", "s alerting\n", "s connected\n", "s cleared by the handset\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

  // GSM 04.08 5.2.1 and 5.4.3: set-up with early assignment, two DTMF tones, clearing by the handset.
  const std::vector<std::string> expected = {"1\t0x05\t",   // SETUP
                                             "0\t0x02\t",   // CALL PROCEEDING
                                             "0\t\t0x2e",   // ASSIGNMENT COMMAND
                                             "1\t\t0x29",   // ASSIGNMENT COMPLETE
                                             "0\t0x01\t",   // ALERTING
                                             "0\t0x07\t",   // CONNECT
                                             "1\t0x0f\t",   // CONNECT ACKNOWLEDGE
                                             "1\t0x35\t",   // START DTMF '1'
                                             "0\t0x36\t",   // START DTMF ACKNOWLEDGE
                                             "1\t0x31\t",   // STOP DTMF
                                             "0\t0x32\t",   // STOP DTMF ACKNOWLEDGE
                                             "1\t0x35\t",   // START DTMF '2'
                                             "0\t0x36\t",   // START DTMF ACKNOWLEDGE
                                             "1\t0x31\t",   // STOP DTMF
                                             "0\t0x32\t",   // STOP DTMF ACKNOWLEDGE
                                             "1\t0x25\t",   // DISCONNECT
                                             "0\t0x2d\t",   // RELEASE
                                             "1\t0x2a\t",   // RELEASE COMPLETE
                                             "0\t\t0x0d"};  // CHANNEL RELEASE
  EXPECT_EQ(Fields("mo.pcap", kCallFilter, kCallFields), expected) << out;
  // The assignment moves the call to the TCH/F (GSMTAP channel type 9): its FACCH carries
  // ASSIGNMENT COMPLETE and everything after it.
  EXPECT_EQ(Fields("mo.pcap", "gsm_a.dtap.msg_rr_type == 0x2e", "-e gsmtap.chan_type"), std::vector<std::string>{"7"});
  EXPECT_EQ(Fields("mo.pcap", "gsm_a.dtap.msg_rr_type == 0x29", "-e gsmtap.chan_type -e gsmtap.ts"),
            std::vector<std::string>{"9\t2"});
  EXPECT_EQ(Fields("mo.pcap", "gsm_a.dtap.msg_cc_type == 0x35", "-e gsm_a.dtap.keypad_information"),
            (std::vector<std::string>{"'1'", "'2'"}));
  EXPECT_EQ(Fields("mo.pcap", "gsm_a.dtap.msg_cc_type == 0x05", "-e gsm_a.dtap.cld_party_bcd_num"),
            std::vector<std::string>{"1234567"});
  NothingMalformed("mo.pcap");
}

// Half rate and AMR switched on in the set-up block (0x0700: bit 25 of its first feature word, bit 20
// of the second) with the codec priorities half-rate AMR, half rate, full-rate AMR, full rate,
// written through the test tool in a customer-mode start (the section's RAM image poked, then
// written to flash). The SETUP's bearer capability lists the speech versions in the block's order
// (24.008 10.5.4.5: 5, 1, 4, 0, the radio channel requirement "dual rate, half rate preferred"),
// the network assigns sub-channel 0 of a TCH/H on TN 2 (04.08 10.5.2.5a), RR takes it, and the
// call runs on it: ASSIGNMENT COMPLETE and the rest of the call on the TCH/H (GSMTAP type 10).
TEST_F(Calls, WithHalfRateAndAmrOnTheCallRunsOnTheTchHTheNetworkAssigns) {
  const auto at = [](unsigned offset) {
    char a[16];
    std::snprintf(a, sizeof a, "0x%08X", hfd5_RamAddress(7, hee_Block(0x0700)->v_BlockOffset + offset));
    return std::string(a);
  };
  std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for 3s --flash " + (dir_ / "flash.img").string() +
                    " --no-sim --start-mode customer";
  for (const std::string& c : {"tat-save " + at(12) + " 02", "tat-save " + at(17) + " 10",
                               "tat-save " + at(24) + " 05010400", std::string("tat-update 12")}) {
    ASSERT_TRUE(tracecodec::build_command(c, nullptr)) << c;
    cmd += " --trace-cmd \"" + c + "\"";
  }
  const std::string written = system_shell::output(cmd + " 2>&1");
  EXPECT_EQ(written.find("error"), std::string::npos) << written;

  Net("");
  const std::string out = Handset("--call 1234567 --hangup 5", "hr.pcap");
  EXPECT_NE(out.find("CAPI_CALL_CONNECT_ACTIVE_IND 00"), std::string::npos) << out;
  EXPECT_NE(out.find("ASSIGNMENT COMMAND tch/h ts=2"), std::string::npos) << out;
  EXPECT_NE(out.find("DISCONNECT cause=16"), std::string::npos) << out;
  EXPECT_EQ(Fields("hr.pcap", "gsm_a.dtap.msg_cc_type == 0x05",
                   "-e gsm_a.dtap.speech_vers_ind -e gsm_a.dtap.radio_channel_requirement"),
            std::vector<std::string>{"0x05,0x01,0x04,0x00\t2"});
  // TCH/H + ACCHs (channel type 0001T read as 2), sub-channel 0, TN 2, speech version 1.
  EXPECT_EQ(Fields("hr.pcap", "gsm_a.dtap.msg_rr_type == 0x2e",
                   "-e gsm_a.rr.tch_acch -e gsm_a.rr.tch_facch_sacchm -e gsm_a.rr.timeslot -e gsm_a.rr.channel_mode"),
            std::vector<std::string>{"2\t0\t2\t1"});
  const std::vector<std::string> expected = {"1\t0x05\t\t7",    // SETUP on the SDCCH/4
                                             "0\t0x02\t\t7",    // CALL PROCEEDING
                                             "0\t\t0x2e\t7",    // ASSIGNMENT COMMAND
                                             "1\t\t0x29\t10",   // ASSIGNMENT COMPLETE on the FACCH/H
                                             "0\t0x01\t\t10",   // ALERTING
                                             "0\t0x07\t\t10",   // CONNECT
                                             "1\t0x0f\t\t10",   // CONNECT ACKNOWLEDGE
                                             "1\t0x25\t\t10",   // DISCONNECT
                                             "0\t0x2d\t\t10",   // RELEASE
                                             "1\t0x2a\t\t10",   // RELEASE COMPLETE
                                             "0\t\t0x0d\t10"};  // CHANNEL RELEASE
  EXPECT_EQ(Fields("hr.pcap", kCallFilter, std::string(kCallFields) + " -e gsmtap.chan_type"), expected) << out;
  EXPECT_EQ(Fields("hr.pcap", "gsm_a.dtap.msg_rr_type == 0x29", "-e gsmtap.ts -e gsmtap.sub_slot"),
            std::vector<std::string>{"2\t0"});
  NothingMalformed("hr.pcap");
}

// GSM 04.83 (3GPP TS 24.083) 3.1: the call held and retrieved, acknowledged or
// rejected as the network's script says.
TEST_F(Calls, HoldAndRetrieveAreAcknowledgedOrRejectedByTheNetwork) {
  struct Case {
    std::string script;
    std::vector<std::string> cc;  // HOLD 0x18, ACK 0x19, REJECT 0x1a; RETRIEVE 0x1c, ACK 0x1d
    std::string hold_cnf;
    bool retrieved;
    std::string ui;  // what the user interface is told of the hold
  };
  const Case cases[] = {
      {"", {"1\t0x18", "0\t0x19", "1\t0x1c", "0\t0x1d"}, "CAPI_CALL_HOLD_CNF 00 00 00", true, "s held\n"},
      // Facility rejected (29) in the HOLD REJECT's cause, passed on as a network cause (67).
      {"hold reject=29\n",
       {"1\t0x18", "0\t0x1a"},
       "CAPI_CALL_HOLD_CNF 00 43 1D",
       false,
       "s hold refused (cause 67/29)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Net(c.script);
    const std::string out = Handset("--call 1234567 --hold 1 --hangup 6", "hold.pcap");
    EXPECT_NE(out.find(c.hold_cnf), std::string::npos) << out;
    EXPECT_EQ(out.find("CAPI_CALL_RETRIEVE_CNF 00 00 00") != std::string::npos, c.retrieved) << out;
    EXPECT_NE(out.find(c.ui), std::string::npos) << out;
    EXPECT_EQ(out.find("s retrieved\n") != std::string::npos, c.retrieved) << out;
    EXPECT_EQ(Fields("hold.pcap", "gsm_a.dtap.msg_cc_type >= 0x18 && gsm_a.dtap.msg_cc_type <= 0x1e",
                     "-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type"),
              c.cc)
        << out;
    EXPECT_NE(out.find("CAPI_CALL_DISCONNECT_CNF 00"), std::string::npos) << out;
    NothingMalformed("hold.pcap");
  }
}

// GSM 02.24 / 02.86: the network's charge advice (e7 = 10 s before the first interval, then
// e2 = 5 s intervals of e1 x e3 = 1.0 unit) counts units into the card's EF ACM (GSM 11.11
// 10.3.17, INCREASE); a call cleared 17 s after its connection is charged 2 units.
TEST_F(Calls, AdviceOfChargeCountsUnitsIntoTheCardsMeter) {
  // The supervisors' card: advice of charge in its service table, EF ACM 0 and EF ACMmax 0 (no
  // limit); registered with it first.
  std::ofstream(dir_ / "sim.txt") << board::SimFiles::supervisor_profile();
  ASSERT_NE(Handset("", "register2.pcap", "15s").find("registration: registered (state 2"), std::string::npos);
  Net("aoc e1=10 e2=50 e3=100 e7=100\n");
  const std::string out = Handset("--call 1234567 --hangup 17", "aoc.pcap", "45s");
  EXPECT_NE(out.find("FACILITY charge advice"), std::string::npos) << out;
  EXPECT_NE(out.find("cost 1000, ACM 1, ACMmax 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cost 2000, ACM 2, ACMmax 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("cost 3000"), std::string::npos) << out;
  // The FACILITY as tshark reads it: downlink, forwardChargeAdvice (125) with e1, e2, e3, e7.
  EXPECT_EQ(Fields("aoc.pcap", "gsm_a.dtap.msg_cc_type == 0x3a", "-e gsmtap.uplink -e gsm_old.localValue"),
            std::vector<std::string>{"0\t125"});
  NothingMalformed("aoc.pcap");
}

// 3GPP TS 24.080 notifySS during a call: the network's notifications (call waiting 5, on hold
// 6, retrieved 7, multiparty 8) and a transfer's ect-Indicator reach the user interface; tshark
// reads the four notifySS invokes and the ect-Indicator in the downlink FACILITY messages.
TEST_F(Calls, TheNetworksNotificationsAndTransferInformationReachTheUser) {
  Net("notify waiting\nnotify held\nnotify retrieved\nnotify mpty\nnotify ect state=active number=5551234\n");
  const std::string out = Handset("--call 1234567 --hangup 8", "notify.pcap");
  for (const char* note : {"s notification 5\n", "s notification 6\n", "s notification 7\n", "s notification 8\n"})
    EXPECT_NE(out.find(note), std::string::npos) << note << "\n" << out;
  EXPECT_NE(out.find("s transferred, the other party active, presentation 0 \"5551234\"\n"), std::string::npos) << out;
  EXPECT_EQ(Fields("notify.pcap", "gsm_a.dtap.msg_cc_type == 0x3a", "-e gsmtap.uplink -e gsm_old.localValue"),
            std::vector<std::string>(5, "0\t16"));
  EXPECT_EQ(Fields("notify.pcap", "gsm_ss.ect_CallState", "-e gsm_ss.ect_CallState"), std::vector<std::string>{"1"});
  NothingMalformed("notify.pcap");
}

TEST_F(Calls, ARefusedCallReachesTheSupervisorWithTheNetworksCause) {
  Net("mo-call reject=17\n");
  const std::string out = Handset("--call 1234567", "busy.pcap", "30s");
  // User busy (17) in the network's DISCONNECT: class 0x43 (a received cause IE), value 17.
  EXPECT_NE(out.find("CAPI_CALL_DISCONNECT_IND 00 43 11"), std::string::npos) << out;
  // The user is told the network's cause and may repeat the call: user busy allows 10 attempts,
  // the first after 5 s.
  EXPECT_NE(out.find("s released by the network (cause 67/17)\ncall: repeat attempts 10, wait 5 s\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Fields("busy.pcap", "gsm_a.dtap.msg_cc_type == 0x25", "-e gsmtap.uplink -e gsm_a.dtap.cause"),
            std::vector<std::string>{"0\t0x11"});
  EXPECT_EQ(Fields("busy.pcap", kCallFilter, kCallFields),
            (std::vector<std::string>{"1\t0x05\t", "0\t0x25\t", "1\t0x2d\t", "0\t0x2a\t", "0\t\t0x0d"}));
  NothingMalformed("busy.pcap");
}

TEST_F(Calls, UssdStarOneHundredHashGetsTheNetworksAnswer) {
  Net("ussd Your balance is 42.00\n");
  const std::string out = Handset("--ussd '*100#'", "ussd.pcap", "30s");
  // REGISTER with processUnstructuredSS-Request, RELEASE COMPLETE with its returnResult (GSM 04.80).
  EXPECT_EQ(Fields("ussd.pcap", "gsm_a.dtap.msg_ss_type", "-e gsmtap.uplink -e gsm_a.dtap.msg_ss_type"),
            (std::vector<std::string>{"1\t0x3b", "0\t0x2a"}));
  EXPECT_EQ(Fields("ussd.pcap", "gsm_map.ussd_string", "-e gsmtap.uplink -e gsm_map.ussd_string"),
            (std::vector<std::string>{"1\t*100#", "0\tYour balance is 42.00"}));
  // The supervisor gets the network's component: return result (A2), then the string as sent.
  EXPECT_NE(out.find("CAPI_SS_FACILITY_CNF 01 A2"), std::string::npos) << out;
  EXPECT_NE(out.find("D9 77 5D 0E 12 87 D9 61 F7 B8 0C 4A CF 41 34 99 0B 06 03"), std::string::npos) << out;
  // The SS supervisor decodes it for the user interface.
  EXPECT_NE(out.find("USSD answer \"Your balance is 42.00\""), std::string::npos) << out;
  NothingMalformed("ussd.pcap");
}

// GSM 04.90: the network asks back (unstructuredSS-Request in a FACILITY) before it answers; the
// user interface is shown the question and answers it, the handset's FACILITY carries the
// returnResult, RELEASE COMPLETE the network's answer to the request.
TEST_F(Calls, UssdQuestionOfTheNetworkIsAnsweredInAFacility) {
  Net("ussd-ask Reply 1 for balance\nussd Your balance is 42.00\n");
  const std::string out = Handset("--ussd '*100#' --ussd-answer 1", "ussd.pcap", "30s");
  EXPECT_EQ(Fields("ussd.pcap", "gsm_a.dtap.msg_ss_type", "-e gsmtap.uplink -e gsm_a.dtap.msg_ss_type"),
            (std::vector<std::string>{"1\t0x3b", "0\t0x3a", "1\t0x3a", "0\t0x2a"}));
  // Operations 59, 60 (the network's invoke, the handset's result), 59.
  EXPECT_EQ(Fields("ussd.pcap", "gsm_a.dtap.msg_ss_type", "-e gsm_old.localValue -e gsm_map.ussd_string"),
            (std::vector<std::string>{"59\t*100#", "60\tReply 1 for balance", "60\t1", "59\tYour balance is 42.00"}));
  EXPECT_NE(out.find("USSD from the network \"Reply 1 for balance\""), std::string::npos) << out;
  EXPECT_NE(out.find("USSD answer \"Your balance is 42.00\""), std::string::npos) << out;
  NothingMalformed("ussd.pcap");
}

// A network of phase 1 rejects processUnstructuredSS-Request (invoke problem unrecognizedOperation,
// GSM 04.80 3.6.7); the handset asks once more with processUnstructuredSS-Data (operation 19, GSM
// 04.90 phase 1), which the network answers with the text as SS-UserData.
TEST_F(Calls, UssdOnAPhaseOneNetworkFallsBackToProcessUnstructuredSsData) {
  Net("ussd-phase 1\nussd Your balance is 42.00\n");
  const std::string out = Handset("--ussd '*100#'", "ussd1.pcap", "40s");
  EXPECT_EQ(Fields("ussd1.pcap", "gsm_a.dtap.msg_ss_type",
                   "-e gsmtap.uplink -e gsm_a.dtap.msg_ss_type -e gsm_old.localValue"),
            (std::vector<std::string>{"1\t0x3b\t59", "0\t0x2a\t", "1\t0x3b\t19", "0\t0x2a\t19"}));
  EXPECT_NE(out.find("USSD answer \"Your balance is 42.00\""), std::string::npos) << out;
  NothingMalformed("ussd1.pcap");
}

// A network USSD request: the subscriber is paged, the REGISTER carries unstructuredSS-Request
// (operation 60), the user's answer goes back in a FACILITY and the network ends the transaction.
TEST_F(Calls, NetworkUssdRequestIsAnsweredByTheUser) {
  Net("mt-ussd at=12 text=Press 1 to confirm\n");
  const std::string out = Handset("--ussd-answer 1", "mtussd.pcap", "30s");
  EXPECT_EQ(Fields("mtussd.pcap", "gsm_a.dtap.msg_ss_type", "-e gsmtap.uplink -e gsm_a.dtap.msg_ss_type"),
            (std::vector<std::string>{"0\t0x3b", "1\t0x3a", "0\t0x2a"}));
  EXPECT_EQ(Fields("mtussd.pcap", "gsm_a.dtap.msg_ss_type", "-e gsm_old.localValue -e gsm_map.ussd_string"),
            (std::vector<std::string>{"60\tPress 1 to confirm", "60\t1", "\t"}));
  EXPECT_NE(out.find("USSD from the network \"Press 1 to confirm\""), std::string::npos) << out;
  EXPECT_NE(out.find("answering \"1\""), std::string::npos) << out;
  // The channel goes after the RELEASE COMPLETE.
  EXPECT_EQ(Fields("mtussd.pcap", "gsm_a.dtap.msg_ss_type || gsm_a.dtap.msg_rr_type == 0x0d",
                   "-e gsm_a.dtap.msg_ss_type -e gsm_a.dtap.msg_rr_type")
                .back(),
            "\t0x0d");
  NothingMalformed("mtussd.pcap");
}

// A dialled SS string through the supervisor's parser and the whole stack: '*#21#' is an
// interrogation of call forwarding unconditional (GSM 02.30; interrogateSS 14, ss-Code 0x21 of
// TS 29.002) in a REGISTER; the scripted network answers in RELEASE COMPLETE with the
// forwardingFeatureList of its script, which the user interface gets as features.
TEST_F(Calls, DialledInterrogationIsAnsweredWithTheForwardingNumber) {
  Net("ss cfu active number=0123456789\n");
  const std::string out = Handset("--ussd '*#21#'", "ss.pcap", "30s");
  EXPECT_NE(out.find("ss: interrogation of SS code 0x21"), std::string::npos) << out;
  EXPECT_EQ(Fields("ss.pcap", "gsm_a.dtap.msg_ss_type", "-e gsmtap.uplink -e gsm_a.dtap.msg_ss_type"),
            (std::vector<std::string>{"1\t0x3b", "0\t0x2a"}));
  EXPECT_EQ(Fields("ss.pcap", "gsm_a.dtap.msg_ss_type == 0x3b", "-e gsm_old.localValue -e gsm_map.ss.ss_Code"),
            std::vector<std::string>{"14\t33"});  // cfu
  // RELEASE COMPLETE: the interrogateSS result, forwardingFeatureList with telephony (17), status
  // 07 (provisioned, registered, active) and the number.
  EXPECT_EQ(Fields("ss.pcap", "gsm_a.dtap.msg_ss_type == 0x2a",
                   "-e gsm_old.localValue -e gsm_map.teleservice -e gsm_map.ss.ss_Status -e gsm_map.address.digits"),
            std::vector<std::string>{"14\t17\t07\t0123456789"});
  // The user interface gets one feature: telephony (MMI basic service 11), active, the number.
  EXPECT_NE(out.find("confirmed (SS code 0x21, 1 features, status 1): bs 11 status 1 number \"0123456789\""),
            std::string::npos)
      << out;
  NothingMalformed("ss.pcap");
}

// Call forwarding the network does not provision: the returnError ss-NotAvailable (TS 29.002
// error 18) reaches the user interface as the component's error (cause select 163).
TEST_F(Calls, DialledActivationOfAnUnprovisionedServiceIsRefusedByTheNetwork) {
  Net("");
  const std::string out = Handset("--ussd '*21#'", "ss.pcap", "30s");
  EXPECT_NE(out.find("ss: activation of SS code 0x21"), std::string::npos) << out;
  EXPECT_EQ(Fields("ss.pcap", "gsm_a.dtap.msg_ss_type", "-e gsmtap.uplink -e gsm_a.dtap.msg_ss_type"),
            (std::vector<std::string>{"1\t0x3b", "0\t0x2a"}));
  EXPECT_EQ(Fields("ss.pcap", "gsm_a.dtap.msg_ss_type == 0x2a", "-e gsm_old.localValue"),
            std::vector<std::string>{"18"});
  EXPECT_NE(out.find("refused (cause select 163, cause 18)"), std::string::npos) << out;
  NothingMalformed("ss.pcap");
}

// TS 22.030 6.6.2: "**04*OLD*NEW*NEW#" changes PIN1. The parser names it a code change, which the
// user interface gives the security supervisor; the card takes the new code.
TEST_F(Calls, DialledPinChangeGoesToTheSecuritySupervisor) {
  Net("");
  // A wrong old code is refused by the card.
  std::string out = Handset("--ussd '**04*9999*5678*5678#'", "pin1.pcap", "20s");
  EXPECT_NE(out.find("ss: change of code 1"), std::string::npos) << out;
  EXPECT_NE(out.find("code not changed"), std::string::npos) << out;
  out = Handset("--ussd '**04*1234*5678*5678#'", "pin2.pcap", "20s");
  EXPECT_NE(out.find("code changed"), std::string::npos) << out;
  // Nothing went to the network for it.
  EXPECT_TRUE(Fields("pin2.pcap", "gsm_a.dtap.msg_ss_type", "-e frame.number").empty());
  // The card keeps the new code: the old one no longer opens it.
  out = Handset("", "pin3.pcap", "10s");
  EXPECT_NE(out.find("registration: PIN1 refused"), std::string::npos) << out;
}

TEST_F(Calls, MobileOriginatedShortMessageGoesOnSapi3AndIsAcknowledgedOrRefused) {
  struct Case {
    std::string script, confirmation;
    int rp_answer;   // RP-ACK (network to MS) 3, RP-ERROR 5
    const char* mr;  // TP-MR: the next reference each message, kept in EF SMSS across runs
  };
  const Case cases[] = {
      {"", "CAPI_SMS_TRANSMIT_CNF 00 00 00", 3, "1"},
      // RP cause 42, congestion (GSM 04.11 8.2.5.4): class 0x45 with the cause.
      {"mo-sms error=42\n", "CAPI_SMS_TRANSMIT_CNF 00 45 2A", 5, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Net(c.script);
    const std::string out = Handset("--sms 1234:hello", "sms.pcap", "30s");
    EXPECT_NE(out.find(c.confirmation), std::string::npos) << out;
    // LAPDm reassembles the CP-DATA on SAPI 3; the SUBMIT's text as sent.
    EXPECT_EQ(Fields("sms.pcap", "gsm_a.rp.msg_type == 0x00", "-e gsmtap.uplink -e lapdm.sapi -e gsm_sms.sms_text"),
              std::vector<std::string>{"1\t3\thello"});
    EXPECT_EQ(Fields("sms.pcap", "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
              (std::vector<std::string>{"1\t3\t0x00", "0\t3\t0x0" + std::to_string(c.rp_answer)}));
    EXPECT_EQ(Fields("sms.pcap", "gsm_a.rp.msg_type == 0x00", "-e gsm_sms.tp-mr"), std::vector<std::string>{c.mr});
    NothingMalformed("sms.pcap");
  }
}

TEST_F(Calls, AStatusReportAskedForComesBackFromTheCentreAndIsStored) {
  Net("");
  const std::string out =
      Handset("--sms 1234:hello --sms-report --sim-capture " + (dir_ / "srsim.pcap").string(), "sr.pcap", "60s");
  // Up: RP-DATA with the SUBMIT (TP-SRR set); down: RP-ACK, then RP-DATA with the centre's
  // STATUS-REPORT (GSM 03.40 9.2.2.3), answered RP-ACK (GSM 04.11 7.3).
  EXPECT_EQ(Fields("sr.pcap", "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
            (std::vector<std::string>{"1\t3\t0x00", "0\t3\t0x03", "0\t3\t0x01", "1\t3\t0x02"}))
      << out;
  const auto submit = Fields("sr.pcap", "gsm_a.rp.msg_type == 0x00", "-e gsm_sms.tp-srr -e gsm_sms.tp-mr");
  const auto report =
      Fields("sr.pcap", "gsm_a.rp.msg_type == 0x01", "-e gsm_sms.tp-mti -e gsm_sms.tp-mr -e gsm_sms.tp-ra");
  ASSERT_EQ(submit.size(), 1u) << out;
  ASSERT_EQ(report.size(), 1u) << out;
  const std::string mr = submit[0].substr(submit[0].find('\t') + 1);
  EXPECT_EQ(submit[0].substr(0, submit[0].find('\t')), "1");  // TP-SRR
  EXPECT_EQ(report[0], "2\t" + mr + "\t1234");                // STATUS-REPORT, the same TP-MR, the recipient
  // TP-ST 0 (GSM 03.40 9.2.3.15) in tshark's words.
  EXPECT_NE(tshark::verbose((dir_ / "sr.pcap").string(), "gsm_a.rp.msg_type == 0x01").find("received by the SME"),
            std::string::npos);
  // Kept on the card: EF SMS (6f3c) record 1 written (the sent message itself is not on it).
  EXPECT_EQ(RecordUpdates("srsim.pcap", "6f3c"), std::vector<std::string>{"1"}) << out;
  EXPECT_NE(out.find("status report for record 0, stored in record 1"), std::string::npos) << out;
  NothingMalformed("sr.pcap");
}

TEST_F(Calls, TheCentreSendsAMessageAgainWhileTheHandsetRefusesIt) {
  // A DELIVER (GSM 03.40 9.2.2.1) whose TP-UDL counts 160 characters for one octet of user data:
  // refused with RP-ERROR, and sent again twice, 10 s apart, each on a new connection.
  Net("mt-sms-resend 2\nmt-sms at=12 tpdu=040b912143658709f1000062217112000000a041\n");
  const std::string out = Handset("", "resend.pcap", "70s");
  EXPECT_EQ(
      Fields("resend.pcap", "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
      (std::vector<std::string>{"0\t3\t0x01", "1\t3\t0x04", "0\t3\t0x01", "1\t3\t0x04", "0\t3\t0x01", "1\t3\t0x04"}))
      << out;
  // RP cause 111, protocol error unspecified (GSM 04.11 8.2.5.4), each time.
  EXPECT_EQ(Fields("resend.pcap", "gsm_a.rp.msg_type == 0x04", "-e gsm_a.rp.cause"),
            (std::vector<std::string>{"111", "111", "111"}));
}

// PROVIDE LOCAL INFORMATION through the whole stack, once registered (the menu's item selected by
// `--stk-auto`): location (GSM 11.14 12.19: MCC 001 / MNC 01 as 00 F1 10 after GSM 04.08
// 10.5.1.3, LAC 1, cell 1); six texts, each cleared by the user a second later, so that idle
// measurements (every 1,071 frames) have come; the network measurement results (12.22: the 16
// octets of GSM 04.08 10.5.2.20) with the BCCH channel list (12.29) of the BA list the cell
// broadcasts, ARFCN 30 in 10 bits (07 80); the timing advance (12.35: ME idle, the value of the
// registration's IMMEDIATE ASSIGNMENT); date-time (12.39: the clock of a blank board, 2007-01-01
// 00:00, as semi-octets 70 10 10 00 00 00, time zone FF), all answered 0x00. Tags as the handset
// writes them with its configuration (comprehension required).
TEST_F(Calls, ToolkitLocalInformationOnTheRegisteredHandset) {
  // The cells' area is not the card's (LAC 1): the handset registers, and RR keeps the timing
  // advance of that connection.
  std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=2 ci=1 att=0 level=-60 ba=30\n"
                                     "cell arfcn=30 bsic=7 mcc=001 mnc=01 lac=2 ci=2 att=0 level=-75 ba=20\n"
                                     "subscriber card\n"
                                     "tmsi 0badcafe\n";
  constexpr int kTexts = 12;
  auto number = [](int n) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", n);
    return std::string(b);
  };
  std::vector<std::pair<std::string, std::string>> steps = {
      {"profile", "D0158103012500820281828504 4D656E75 8F0401 4C6F63"},
      {"envelope", "D009810302260082028182"},
  };
  // DISPLAY TEXT "Hi" (8-bit), waiting for the user to clear it.
  for (int n = 3; n < 3 + kTexts; ++n) steps.push_back({"response", "D00E8103" + number(n) + "2180820281028D03044869"});
  const int nmr = 3 + kTexts, ta = nmr + 1, clock = nmr + 2;
  steps.push_back({"response", "D0098103" + number(nmr) + "260282028182"});
  steps.push_back({"response", "D0098103" + number(ta) + "260582028182"});
  steps.push_back({"response", "D0098103" + number(clock) + "260382028182"});
  OfferMenuSelection();
  {
    std::ofstream card(dir_ / "sim.txt", std::ios::app);
    for (const auto& [trigger, cmd] : steps) {
      std::string h = cmd;
      h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
      card << "toolkit " << trigger << " " << h << "\n";
    }
  }
  const std::string out = Handset("--stk-auto --sim-capture " + (dir_ / "pli.pcap").string(), "plig.pcap", "60s");
  std::vector<std::string> got;
  for (std::size_t at = out.find("stk: terminal response "); at != std::string::npos;
       at = out.find("stk: terminal response ", at + 1))
    got.push_back(out.substr(at + 23, out.find('\n', at) - at - 23));
  ASSERT_EQ(got.size(), static_cast<std::size_t>(clock)) << out;
  EXPECT_EQ(got[0], "810301250082028281830100");
  EXPECT_EQ(got[1], "810302260082028281830100930700F11000020001");
  for (int n = 3; n < 3 + kTexts; ++n) EXPECT_EQ(got[n - 1], "8103" + number(n) + "218082028281830100");
  // 96 10 <16 octets> 9D 02 07 80.
  const std::string& m = got[nmr - 1];
  ASSERT_EQ(m.size(), 2u * (12 + 18 + 4)) << m;
  EXPECT_EQ(m.substr(0, 28), "8103" + number(nmr) + "2602820282818301009610");
  EXPECT_EQ(m.substr(60), "9D020780");
  // The measurement results as tshark reads them from the terminal response: the serving cell
  // at -60 dBm (RXLEV 50, GSM 05.08 8.1.4), valid, and the neighbour at -75 dBm (35), the first
  // of the BA list, with the BSIC of the script.
  EXPECT_EQ(Fields("pli.pcap", "etsi_cat && gsm_a.rr.no_ncell_m",
                   "-e gsm_a.rr.rxlev_full_serv_cell -e gsm_a.rr.meas_valid -e gsm_a.rr.no_ncell_m "
                   "-e gsm_a.rr.rxlev_ncell -e gsm_a.rr.bcch_freq_ncell -e gsm_a.rr.bsic_ncell"),
            std::vector<std::string>{"50\t0\t1\t35\t0\t7"});
  // The timing advance, ME idle, is the one the network assigned for the registration.
  const auto assigned = Fields("plig.pcap", "gsm_a.dtap.msg_rr_type == 0x3f", "-e gsm_a.rr.timing_adv");
  ASSERT_FALSE(assigned.empty()) << out;
  EXPECT_EQ(got[ta - 1], "8103" + number(ta) + "260582028281830100AE0200" + number(std::stoi(assigned.back())));
  EXPECT_EQ(got[clock - 1], "8103" + number(clock) + "260382028281830100A607701010000000FF");
  EXPECT_TRUE(
      Fields("pli.pcap", "etsi_cat && (_ws.malformed || _ws.expert.severity == error)", "-e frame.number").empty());
}

// PROVIDE LOCAL INFORMATION in a call: the card's menu sets up a call; once it is connected (the
// event download D6) the card asks for the network measurement results and the timing advance.
// On the traffic channel RR takes them from the dedicated measurements and the BA list of SYSTEM
// INFORMATION 5: the serving cell at -60 dBm, full and sub, and the neighbour at -75 dBm (GSM
// 04.08 10.5.2.20, read by tshark), which the handset had not synchronised before the call (its
// flash kept the serving cell from the registration), ARFCN 30 in the BCCH channel list; the timing advance with the ME
// in a call (GSM 11.14 12.35: status 01) and the value the call's IMMEDIATE ASSIGNMENT gave.
TEST_F(Calls, ToolkitLocalInformationInACall) {
  std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 ba=30\n"
                                     "cell arfcn=30 bsic=7 mcc=001 mnc=01 lac=1 ci=2 att=0 level=-75 ba=20\n"
                                     "subscriber card\n"
                                     "tmsi 0badcafe\n";
  // Once connected, six texts, each cleared by the user a second later, while layer 1 finds the
  // neighbour's BSIC in the idle frames; then the two requests.
  std::vector<std::pair<std::string, std::string>> steps = {
      {"profile", "D0168103012500820281828504 4D656E75 8F0501 43616C6C"},
      {"envelope", "D00C8103020500820281829901 01"},
      {"response", "D01681030310008202818385 04 43616C6C 8605 81214365F7"},
      {"envelope", "D00E8103042180820281028D03044869"},
  };
  for (int n = 5; n <= 9; ++n)
    steps.push_back({"response", "D00E81030" + std::to_string(n) + "2180820281028D03044869"});
  steps.push_back({"response", "D00981030A260282028182"});
  steps.push_back({"response", "D00981030B260582028182"});
  OfferMenuSelection();
  {
    std::ofstream card(dir_ / "sim.txt", std::ios::app);
    for (const auto& [trigger, cmd] : steps) {
      std::string h = cmd;
      h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
      card << "toolkit " << trigger << " " << h << "\n";
    }
  }
  const std::string out = Handset("--stk-auto --sim-capture " + (dir_ / "cli.pcap").string(), "cli-air.pcap", "40s");
  std::vector<std::string> got;
  for (std::size_t at = out.find("stk: terminal response "); at != std::string::npos;
       at = out.find("stk: terminal response ", at + 1))
    got.push_back(out.substr(at + 23, out.find('\n', at) - at - 23));
  ASSERT_EQ(got.size(), 11u) << out;
  const std::string& nmr = got[9];
  ASSERT_EQ(nmr.size(), 2u * (12 + 18 + 4)) << nmr;
  EXPECT_EQ(nmr.substr(0, 28), "81030A2602820282818301009610");
  EXPECT_EQ(nmr.substr(60), "9D020780");
  EXPECT_EQ(Fields("cli.pcap", "etsi_cat && gsm_a.rr.meas_valid",
                   "-e gsm_a.rr.rxlev_full_serv_cell -e gsm_a.rr.rxlev_sub_serv_cell -e gsm_a.rr.meas_valid "
                   "-e gsm_a.rr.no_ncell_m -e gsm_a.rr.rxlev_ncell -e gsm_a.rr.bcch_freq_ncell -e gsm_a.rr.bsic_ncell"),
            std::vector<std::string>{"50\t50\t0\t1\t35\t0\t7"});
  const auto assigned = Fields("cli-air.pcap", "gsm_a.dtap.msg_rr_type == 0x3f", "-e gsm_a.rr.timing_adv");
  ASSERT_FALSE(assigned.empty()) << out;
  char ta[8];
  std::snprintf(ta, sizeof ta, "%02X", std::stoi(assigned.back()));
  EXPECT_EQ(got[10], std::string("81030B260582028281830100AE0201") + ta);
  EXPECT_TRUE(
      Fields("cli.pcap", "etsi_cat && (_ws.malformed || _ws.expert.severity == error)", "-e frame.number").empty());
}

// The call-connected event through the whole stack (GSM 11.14 11.2): the menu's item, selected once
// registered, gives SET UP EVENT LIST of event 01 (call connected), then SET UP CALL to 1234567;
// when the network connects the call the card gets the event download D6 with the event list
// 01, the network as source for a call the handset set up (83 -> 81: the CONNECT came from it)
// and the call's transaction identifier (tag 1C), and the
// SET UP CALL's terminal response says the command was performed.
TEST_F(Calls, ToolkitCallConnectedEventReachesTheCard) {
  Net("");
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"profile", "D0168103012500820281828504 4D656E75 8F0501 43616C6C"},
      {"envelope", "D00C8103020500820281829901 01"},
      {"response", "D01681030310008202818385 04 43616C6C 8605 81214365F7"},
  };
  OfferMenuSelection();
  {
    std::ofstream card(dir_ / "sim.txt", std::ios::app);
    for (const auto& [trigger, cmd] : steps) {
      std::string h = cmd;
      h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
      card << "toolkit " << trigger << " " << h << "\n";
    }
  }
  const std::string out = Handset("--stk-auto", "stkev.pcap", "60s");
  std::vector<std::string> got;
  for (std::size_t at = out.find("stk: terminal response "); at != std::string::npos;
       at = out.find("stk: terminal response ", at + 1))
    got.push_back(out.substr(at + 23, out.find('\n', at) - at - 23));
  EXPECT_EQ(got, (std::vector<std::string>{"810301250082028281830100", "810302050082028281830100",
                                           "810303100082028281830100"}))
      << out;
  const std::size_t ev = out.find("stk: envelope D6");
  ASSERT_NE(ev, std::string::npos) << out;
  const std::string env = out.substr(ev + 14, out.find('\n', ev) - ev - 14);
  EXPECT_EQ(env.substr(0, 22), "D60A990101820283819C01") << env;
  EXPECT_EQ(Fields("stkev.pcap", "gsm_a.dtap.msg_cc_type == 0x05", "-e gsm_a.dtap.cld_party_bcd_num"),
            std::vector<std::string>{"1234567"});
}

// The SIM toolkit through the whole stack with `--stk-auto` playing its user: the card's
// script (GSM 11.14) offers SET UP MENU after the terminal profile; the menu's first item,
// selected once registered, gives SEND SHORT MESSAGE, then SEND USSD, SET UP CALL and DISPLAY
// TEXT, each after the previous one's terminal response. The message, the USSD string and the
// call reach the scripted network through the SMS, SS and call supervisors; every terminal
// response is compared octet by octet with GSM 11.14 6.8 (command details, device identities
// terminal -> SIM, result, and for SEND USSD the network's text as a text string, 8-bit).
TEST_F(Calls, ToolkitMenuSendsAMessageAUssdStringAndSetsUpACall) {
  Net("ussd Balance 42\n");
  const std::vector<std::pair<std::string, std::string>> steps = {
      // SET UP MENU "Menu": items 1 "Send", 2 "Ussd", 3 "Call".
      {"profile", "D0248103012500820281828504 4D656E75 8F0501 53656E64 8F0502 55737364 8F0503 43616C6C"},
      // SEND SHORT MESSAGE "Sending": centre +123456, SMS-SUBMIT (GSM 03.40 9.2.2.2) to 1234 of
      // "hi" in the default alphabet (E8 34).
      {"envelope", "D025810302130082028183 8507 53656E64696E67 8604 91214365 8B0B 0100048121430000 02E834"},
      // SEND USSD "Ussd": *100# packed in the default alphabet (coding scheme 0x0F, GSM 03.38 5).
      {"response", "D01781030312008202818385 04 55737364 8A06 0F AA180C3602"},
      // SET UP CALL "Call" to 1234567 (ISDN numbering plan), only if there is no other call.
      {"response", "D01681030410008202818385 04 43616C6C 8605 81214365F7"},
      // DISPLAY TEXT "Done", cleared by the user.
      {"response", "D010810305218082028102 8D05 04446F6E65"},
  };
  // As the handset writes them with its configuration (block 0x0700 sets the comprehension-
  // required flag, bit 8 of each tag): 81 command details, 82 device identities, 83 result, 8D
  // text string.
  const std::vector<std::string> responses = {"810301250082028281830100", "810302130082028281830100",
                                              "8103031200820282818301008D0B0442616C616E6365203432",
                                              "810304100082028281830100", "810305218082028281830100"};
  OfferMenuSelection();
  {
    std::ofstream card(dir_ / "sim.txt", std::ios::app);
    for (const auto& [trigger, cmd] : steps) {
      std::string h = cmd;
      h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
      card << "toolkit " << trigger << " " << h << "\n";
    }
    for (const std::string& r : responses) card << "expect-response " << r << "\n";
  }
  const std::string out = Handset("--stk-auto --sim-capture " + (dir_ / "stksim.pcap").string(), "stk.pcap", "60s");
  // The terminal responses the card got, in order.
  std::vector<std::string> got;
  for (std::size_t at = out.find("stk: terminal response "); at != std::string::npos;
       at = out.find("stk: terminal response ", at + 1))
    got.push_back(out.substr(at + 23, out.find('\n', at) - at - 23));
  EXPECT_EQ(got, responses) << out;
  EXPECT_NE(out.find("stk: envelope D30782020181900101"), std::string::npos) << out;  // menu selection, item 1
  EXPECT_NE(out.find("stk: script: 0 command(s) and 0 expected response(s) left, 0 difference(s)"), std::string::npos)
      << out;
  // On the air: the SUBMIT to 1234, the USSD string, the call's SETUP to 1234567.
  EXPECT_EQ(Fields("stk.pcap", "gsm_a.rp.msg_type == 0x00", "-e gsm_sms.tp-da -e gsm_sms.sms_text"),
            std::vector<std::string>{"1234\thi"});
  EXPECT_EQ(Fields("stk.pcap", "gsm_map.ussd_string", "-e gsmtap.uplink -e gsm_map.ussd_string"),
            (std::vector<std::string>{"1\t*100#", "0\tBalance 42"}));
  EXPECT_EQ(Fields("stk.pcap", "gsm_a.dtap.msg_cc_type == 0x05", "-e gsm_a.dtap.cld_party_bcd_num"),
            std::vector<std::string>{"1234567"});
  NothingMalformed("stk.pcap");
  // The card's side as tshark reads it (gsm_sim, etsi_cat): each command fetched (0x12) and
  // answered (TERMINAL RESPONSE 0x14, result 0), the menu selection (ENVELOPE 0xc2) between, no
  // toolkit APDU malformed.
  const std::string toolkit = "gsm_sim.apdu.ins == 0x12 || gsm_sim.apdu.ins == 0x14 || gsm_sim.apdu.ins == 0xc2";
  EXPECT_EQ(Fields("stksim.pcap", toolkit,
                   "-e gsm_sim.apdu.ins -e etsi_cat.comp_tlv.cmd_type -e etsi_cat.comp_tlv.result -e _ws.malformed"),
            (std::vector<std::string>{"0x12\t0x25\t\t", "0x14\t0x25\t0x00\t", "0xc2\t\t\t", "0x12\t0x13\t\t",
                                      "0x14\t0x13\t0x00\t", "0x12\t0x12\t\t", "0x14\t0x12\t0x00\t", "0x12\t0x10\t\t",
                                      "0x14\t0x10\t0x00\t", "0x12\t0x21\t\t", "0x14\t0x21\t0x00\t"}));
  EXPECT_TRUE(
      Fields("stksim.pcap", "(" + toolkit + ") && (_ws.malformed || _ws.expert.severity == error)", "-e frame.number")
          .empty());
}

// Cell broadcast through the whole stack: the cell sends one page on its CBCH (GSM 03.41 9.4.1.2:
// serial number 0x4010, message identifier 50, coding scheme 0x0F (default alphabet), page 1 of
// 1, "Hello world" packed with CR filling); `--cb` shows every message. The text the user
// interface gets equals tshark's gsm_cbch / gsm_cbs reading of the same GSMTAP capture.
TEST_F(Calls, CellBroadcastTextIsWhatTsharkReads) {
  std::string content = "c8329bfd06dddf7236b9d1";
  for (int i = 0; i < 10; ++i) content += "68341a8d46a3d1";
  content += "00";
  ASSERT_EQ(content.size(), 2u * 82);
  std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 cbch=1\n"
                                     "subscriber card\n"
                                     "tmsi 0badcafe\n"
                                     "cb-page 40100032"
                                     "0f11"
                                  << content << "\n";
  const std::string out = Handset("--cb", "cb.pcap", "40s");
  std::vector<std::string> shown;
  for (std::size_t at = out.find("cb: "); at != std::string::npos; at = out.find("cb: ", at + 1)) {
    const std::size_t m = out.find("message ", at), e = out.find('\n', at);
    if (m < e) shown.push_back(out.substr(m, e - m));
  }
  ASSERT_FALSE(shown.empty()) << out;
  EXPECT_EQ(shown[0], "message 50 page 1/1 \"Hello world\"") << out;
  const auto read =
      Fields("cb.pcap", "gsm_cbs.message_content", "-e gsm_cbs.message-identifier -e gsm_cbs.message_content");
  ASSERT_FALSE(read.empty());
  // tshark keeps the CR filling; the handset cuts it (GSM 03.38 6.1.2.3.1).
  std::string text = read[0].substr(read[0].find('\t') + 1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  EXPECT_EQ(read[0].substr(0, read[0].find('\t')), "50");
  EXPECT_EQ("message 50 page 1/1 \"" + text + "\"", shown[0]);
  NothingMalformed("cb.pcap");
}

TEST_F(Calls, MobileTerminatedCallByPagingIsAnsweredAndClearedByTheNetwork) {
  Net("mt-call at=12 from=5551234\nclear after=4\n");
  const std::string out = Handset("--answer", "mt.pcap");
  EXPECT_NE(out.find("PAGING tmsi=0badcafe"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_SETUP_IND"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_CONNECT_ACTIVE_IND"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_DISCONNECT_IND"), std::string::npos) << out;
  for (const char* line : {"s incoming, call id 1\n", "s ringing\n", "s connected\n", "s released by the network"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // PAGING RESPONSE (RR 0x27) in the SABM, then the network's set-up (GSM 04.08 5.2.2). Paged by
  // TMSI, the handset answers with that TMSI, not its IMSI (04.08 3.3.1.1.4).
  EXPECT_EQ(Fields("mt.pcap", "gsmtap.uplink == 1 && gsm_a.dtap.msg_rr_type == 0x27",
                   "-e gsm_a.ie.mobileid.type -e 3gpp.tmsi -e e212.imsi"),
            std::vector<std::string>{"4\t" + std::to_string(0x0badcafeu) + "\t"})  // tshark shows it in decimal
      << out;
  const std::vector<std::string> expected = {"0\t0x05\t",  // SETUP
                                             "1\t0x08\t",  // CALL CONFIRMED
                                             "0\t\t0x2e",  // ASSIGNMENT COMMAND
                                             "1\t\t0x29",  // ASSIGNMENT COMPLETE
                                             // ALERTING: the SETUP carried no Signal IE, so the user
                                             // is alerted once the traffic channel is there
                                             "1\t0x01\t",
                                             "1\t0x07\t",  // CONNECT
                                             "0\t0x0f\t",  // CONNECT ACKNOWLEDGE
                                             "0\t0x25\t",  // DISCONNECT
                                             "1\t0x2d\t",  // RELEASE
                                             "0\t0x2a\t",  // RELEASE COMPLETE
                                             "0\t\t0x0d"};
  EXPECT_EQ(Fields("mt.pcap", kCallFilter, kCallFields), expected) << out;
  NothingMalformed("mt.pcap");
}

// Call waiting: while the handset's own call is active the network offers a second call on the same
// connection (a SETUP on its TI 1, as osmo-msc does with call waiting on). With two calls the
// handset confirms the second with cause #17, user busy (3GPP TS 24.008 5.2.2.3.1), and alerts;
// nobody answers, so its caller gives up after 4 s of ringing, and later the network clears the
// first call. The messages of each transaction as tshark reads them: uplink, type, TI value and
// flag, cause.
TEST_F(Calls, ASecondCallDuringAnActiveOneIsConfirmedWithUserBusy) {
  Net("mt-call at=14 from=5557654 ring=4\nclear after=12\n");
  const std::string out = Handset("--call 1234567", "waiting.pcap");
  for (const char* line : {"s connected\n", "s incoming, call id 2\n", "s ringing\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_NE(out.find("SETUP ti=1 from=5557654 (call waiting)"), std::string::npos) << out;
  EXPECT_NE(out.find("CALL CONFIRMED ti=1 cause=17"), std::string::npos) << out;
  const std::vector<std::string> expected = {"1\t0x05\t0\t0\t",      // SETUP of the handset's call
                                             "0\t0x02\t0\t1\t",      // CALL PROCEEDING
                                             "0\t0x01\t0\t1\t",      // ALERTING
                                             "0\t0x07\t0\t1\t",      // CONNECT
                                             "1\t0x0f\t0\t0\t",      // CONNECT ACKNOWLEDGE: the call is active
                                             "0\t0x05\t1\t0\t",      // SETUP of the waiting call, the network's TI 1
                                             "1\t0x08\t1\t1\t0x11",  // CALL CONFIRMED, cause 17 (user busy)
                                             "1\t0x01\t1\t1\t",      // ALERTING
                                             "0\t0x25\t1\t0\t0x10",  // DISCONNECT: the caller gives up
                                             "1\t0x2d\t1\t1\t0x10",  // RELEASE
                                             "0\t0x2a\t1\t0\t",      // RELEASE COMPLETE
                                             "0\t0x25\t0\t1\t0x10",  // DISCONNECT of the first call by the network
                                             "1\t0x2d\t0\t0\t0x10",  // RELEASE
                                             "0\t0x2a\t0\t1\t"};     // RELEASE COMPLETE
  EXPECT_EQ(Fields("waiting.pcap", "gsm_a.dtap.msg_cc_type",
                   "-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type -e gsm_a.dtap.tio -e gsm_a.dtap.ti_flag -e "
                   "gsm_a.dtap.cause"),
            expected)
      << out;
  // The cause as tshark decodes it (gsm_a.dtap.cause 17), once, in the CALL CONFIRMED.
  EXPECT_EQ(Fields("waiting.pcap", "gsm_a.dtap.cause == 17", "-e gsm_a.dtap.msg_cc_type"),
            std::vector<std::string>{"0x08"});
  NothingMalformed("waiting.pcap");
}

TEST_F(Calls, MobileTerminatedShortMessageIsDeliveredWithTheScriptedText) {
  Net("mt-sms at=12 from=1234 text=See you at 8\n");
  const std::string out = Handset("", "mtsms.pcap");
  const auto at = out.find("sms: received tpdu ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string tpdu = out.substr(at + 19, out.find('\n', at) - at - 19);
  EXPECT_EQ(Fields("mtsms.pcap", "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
            (std::vector<std::string>{"0\t3\t0x01", "1\t3\t0x02"}));
  EXPECT_EQ(Fields("mtsms.pcap", "gsm_sms.sms_text", "-e gsmtap.uplink -e gsm_sms.sms_text"),
            std::vector<std::string>{"0\tSee you at 8"});
  NothingMalformed("mtsms.pcap");
  // python3-gammu decodes the TPDU the supervisor got (an empty SMSC in front).
  const std::string decoded =
      system_shell::output("/usr/bin/python3 -c \"import gammu; d = gammu.DecodePDU(bytes.fromhex('00" + tpdu +
                           "')); print(d['Text']); print(d['Number'])\" 2>&1");
  if (decoded.find("No module named") != std::string::npos) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  EXPECT_EQ(decoded, "See you at 8\n1234\n");
}

// python3-gammu's SMS-DELIVER (GSM 03.40 9.2.2.1) from +12345 behind the centre +123456, no
// class: the TPDU in hexadecimal (the centre's field left out), empty when the peer is missing.
std::string GammuDeliver(const std::string& text) {
  const std::string py =
      "import gammu, datetime; t = datetime.datetime(2026, 12, 17, 21, 0, 0); "
      "m = {'Number': '+12345', 'SMSC': {'Location': 0, 'Number': '+123456'}, 'Text': '" +
      text +
      "', 'Class': -1, 'Type': 'Deliver', 'DateTime': t, 'SMSCDateTime': t, 'Folder': 1, 'Location': 0, "
      "'Coding': 'Default_No_Compression', 'Memory': 'SM', 'State': 'Read', 'InboxFolder': 0, 'Name': '', "
      "'MessageReference': 0, 'ReplaceMessage': 0, 'RejectDuplicates': 0, 'DeliveryStatus': 0, "
      "'ReplyViaSameSMSC': 0, 'UDH': {'Type': 'NoUDH', 'Text': b'', 'ID8bit': 0, 'ID16bit': 0, "
      "'PartNumber': 0, 'AllParts': 0}}; p = gammu.EncodePDU(m, 'Deliver'); print(p[p[0] + 1:].hex())";
  std::string out = system_shell::output("/usr/bin/python3 -c \"" + py + "\" 2>&1");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (out.empty() || out.find_first_not_of("0123456789abcdef") != std::string::npos) return "";
  return out;
}

TEST_F(Calls, MobileTerminatedMessageOfAPduToolIsStoredOnTheCardThenAcknowledged) {
  const std::string tpdu = GammuDeliver("Stored on the card");
  if (tpdu.empty()) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  Net("mt-sms at=12 tpdu=" + tpdu + "\n");
  const std::string out = Handset("--sim-capture " + (dir_ / "sim.pcap").string(), "mtpdu.pcap");
  EXPECT_NE(out.find("sms: received tpdu " +
                     [&] {
                       std::string u = tpdu;
                       for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                       return u;
                     }()),
            std::string::npos)
      << out;
  // RP-DATA down, RP-ACK up (GSM 04.11 7.3), on SAPI 3.
  EXPECT_EQ(Fields("mtpdu.pcap", "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
            (std::vector<std::string>{"0\t3\t0x01", "1\t3\t0x02"}));
  EXPECT_EQ(Fields("mtpdu.pcap", "gsm_sms.sms_text", "-e gsm_sms.sms_text"),
            std::vector<std::string>{"Stored on the card"});
  // The card was written: UPDATE RECORD (0xdc) of EF SMS (6f3c) record 1, status 3 (GSM 11.11 10.5.3).
  EXPECT_EQ(RecordUpdates("sim.pcap", "6f3c"), std::vector<std::string>{"1"}) << out;
  NothingMalformed("mtpdu.pcap");
}

// The first message of Kannel's sendota browser-settings push (port 49999, two parts): its
// user-data header and data, as python3-gammu's 8-bit class-1 DELIVER.
const char* kOtaUdh = "0b0504c34fc0020003070201";
const char* kOtaData =
    "01062c1f2a6170706c69636174696f6e2f782d7761702d70726f762e62726f777365722d73657474696e67730081ea01016a"
    "0045c60601871245018713110331302e302e302e31000187146101872111032a393923000187227001872311037573657200"
    "01872411037061737300018728720187296b01018607110368747470";

TEST_F(Calls, OverTheAirSettingsArePassedOnAcknowledgedAndNotStored) {
  const std::string py =
      std::string("import gammu, datetime; t = datetime.datetime(2026, 12, 17, 21, 0, 0); ") +
      "m = {'Number': '+12345', 'SMSC': {'Location': 0, 'Number': '+123456'}, 'Text': bytes.fromhex('" + kOtaData +
      "'), 'Class': 1, 'Type': 'Deliver', 'DateTime': t, 'SMSCDateTime': t, 'Folder': 1, 'Location': 0, "
      "'Coding': '8bit', 'Memory': 'SM', 'State': 'Read', 'InboxFolder': 0, 'Name': '', "
      "'MessageReference': 0, 'ReplaceMessage': 0, 'RejectDuplicates': 0, 'DeliveryStatus': 0, "
      "'ReplyViaSameSMSC': 0, 'UDH': {'Type': 'UserUDH', 'Text': bytes.fromhex('" +
      kOtaUdh +
      "'), 'ID8bit': 0, 'ID16bit': 0, 'PartNumber': 0, 'AllParts': 0}}; "
      "p = gammu.EncodePDU(m, 'Deliver'); print(p[p[0] + 1:].hex())";
  std::string tpdu = system_shell::output("/usr/bin/python3 -c \"" + py + "\" 2>&1");
  while (!tpdu.empty() && tpdu.back() == '\n') tpdu.pop_back();
  if (tpdu.empty() || tpdu.find_first_not_of("0123456789abcdef") != std::string::npos)
    SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed: " << tpdu);
  Net("mt-sms at=12 tpdu=" + tpdu + "\n");
  // The network's service centre is +123456; the card's parameters name +15550100 unless a row
  // gives the card +123456. Refused pushes are dropped without a word to the user interface, and
  // still acknowledged.
  struct Row {
    const char* push;  // --wap-push
    bool card_centre_is_networks;
    bool delivered;
  };
  std::string profile;  // the card as the registration left it
  {
    std::ifstream in(dir_ / "sim.txt");
    profile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int n = 0;
  for (const Row& r :
       {Row{"", false, true}, Row{"all", false, true}, Row{"never", false, false}, Row{"optional:+123456", false, true},
        Row{"optional:+99999", false, false}, Row{"optional", false, false}, Row{"optional", true, true}}) {
    SCOPED_TRACE(std::string(r.push) + (r.card_centre_is_networks ? ", the card's centre +123456" : ""));
    std::string p = profile;
    if (r.card_centre_is_networks) {
      const std::size_t at = p.find("059151551000");
      ASSERT_NE(at, std::string::npos);
      p.replace(at, 12, "0491214365ff");
    }
    std::ofstream(dir_ / "sim.txt") << p;
    const std::string tag = std::to_string(n++);
    const std::string sim = (dir_ / ("sim" + tag + ".pcap")).string(), air = "ota" + tag + ".pcap";
    const std::string out =
        Handset("--sim-capture " + sim + (r.push[0] != 0 ? std::string(" --wap-push ") + r.push : ""), air);
    // The user data whole (TP-UDL 140) to the user interface.
    EXPECT_EQ(out.find(" s over-the-air settings (140 octets)") != std::string::npos, r.delivered) << out;
    EXPECT_EQ(out.find("sms: received tpdu"), std::string::npos) << out;
    EXPECT_EQ(Fields(air, "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
              (std::vector<std::string>{"0\t3\t0x01", "1\t3\t0x02"}));
    // Never written to EF SMS: no UPDATE RECORD of 176 octets.
    EXPECT_TRUE(Fields(sim, "gsm_sim.apdu.ins == 0xdc && gsm_sim.apdu.p3 == 176", "-e frame.number").empty());
    NothingMalformed(air);
  }
}

// The location update and what follows it in the same run: layer 1 goes from
// the update's SDCCH back to idle paging (where blocks found unchanged end
// early) and on to the next access, SDCCH and traffic channel with every DSP
// result matched to its own job.
class OneRun : public Calls {
 protected:
  void SetUp() override { Prepare(); }
  // GSM 04.08 9.2: LOCATION UPDATING REQUEST (0x08), ACCEPT (0x02), TMSI REALLOCATION COMPLETE (0x1b).
  void UpdatedFirst(const std::string& capture, const std::string& out) {
    EXPECT_NE(out.find("registration: registered (state 2"), std::string::npos) << out;
    const auto mm = Fields(capture, "gsm_a.dtap.msg_mm_type == 0x02 || gsm_a.dtap.msg_mm_type == 0x1b",
                           "-e gsmtap.uplink -e gsm_a.dtap.msg_mm_type");
    EXPECT_EQ(mm, (std::vector<std::string>{"0\t0x02", "1\t0x1b"})) << out;
    EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
    EXPECT_EQ(out.find("blocking error"), std::string::npos) << out;
  }
};

TEST_F(OneRun, RegistersCallsAndThenReceivesAShortMessage) {
  Net("mt-sms at=30 from=1234 text=After the call\n");
  const std::string out = Handset("--call 1234567 --dtmf 1 --hangup 5", "one.pcap", "45s");
  UpdatedFirst("one.pcap", out);
  EXPECT_NE(out.find("CAPI_CALL_CONNECT_ACTIVE_IND 00"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_DTMF_FINISH_IND 00 00 00"), std::string::npos) << out;
  EXPECT_NE(out.find("CAPI_CALL_DISCONNECT_CNF 00"), std::string::npos) << out;
  const std::vector<std::string> call = {"1\t0x05\t", "0\t0x02\t", "0\t\t0x2e", "1\t\t0x29", "0\t0x01\t",
                                         "0\t0x07\t", "1\t0x0f\t", "1\t0x35\t", "0\t0x36\t", "1\t0x31\t",
                                         "0\t0x32\t", "1\t0x25\t", "0\t0x2d\t", "1\t0x2a\t", "0\t\t0x0d"};
  // The update's CHANNEL RELEASE before the call, the short message's after it.
  std::vector<std::string> expected{"0\t\t0x0d"};
  expected.insert(expected.end(), call.begin(), call.end());
  expected.push_back("0\t\t0x0d");
  EXPECT_EQ(Fields("one.pcap", kCallFilter, kCallFields), expected) << out;
  // Paged afterwards on the TMSI of the update: RP-DATA on SAPI 3, the handset's RP-ACK.
  EXPECT_NE(out.find("PAGING tmsi=0badcafe"), std::string::npos) << out;
  EXPECT_EQ(Fields("one.pcap", "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
            (std::vector<std::string>{"0\t3\t0x01", "1\t3\t0x02"}));
  EXPECT_EQ(Fields("one.pcap", "gsm_sms.sms_text", "-e gsmtap.uplink -e gsm_sms.sms_text"),
            std::vector<std::string>{"0\tAfter the call"});
  EXPECT_NE(out.find("sms: received tpdu "), std::string::npos) << out;
  NothingMalformed("one.pcap");
}

TEST_F(OneRun, RegistersAndSendsAShortMessage) {
  Net("");
  const std::string out = Handset("--sms 1234:hello", "sms.pcap", "30s");
  UpdatedFirst("sms.pcap", out);
  EXPECT_NE(out.find("CAPI_SMS_TRANSMIT_CNF 00 00 00"), std::string::npos) << out;
  EXPECT_EQ(Fields("sms.pcap", "gsm_a.rp.msg_type", "-e gsmtap.uplink -e lapdm.sapi -e gsm_a.rp.msg_type"),
            (std::vector<std::string>{"1\t3\t0x00", "0\t3\t0x03"}));
  EXPECT_EQ(Fields("sms.pcap", "gsm_a.rp.msg_type == 0x00", "-e gsm_sms.sms_text"), std::vector<std::string>{"hello"});
  NothingMalformed("sms.pcap");
}

// The call and message options are checked before anything runs.
TEST(CallOptions, BadValuesAndCombinationsAreRefusedWithAMessage) {
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {"--call 12a", "--call: 1 to 20 digits"},
      {"--call 123456789012345678901", "--call: 1 to 20 digits"},
      {"--call 1 --dtmf 12x", "--dtmf: 1 to 32 of 0-9 * # p"},
      {"--call 1 --hangup 0", "--hangup: seconds, 1 to 9999"},
      {"--sms 1234", "--sms: NUMBER:TEXT"},
      {"--sms 1234:cost$", "--sms: NUMBER:TEXT"},
      {"--ussd ''", "--ussd: 1 to 160 plain characters"},
      {"--ussd-answer 'cost$'", "--ussd-answer: 1 to 160 plain characters"},
      {"--ussd-answer 1", "--ussd-answer needs --register"},
      {"--call 1 --ussd '*100#'", "--call, --ussd and --sms: one of them a run"},
      {"--dtmf 12", "--dtmf, --hold and --hangup go with --call or --answer"},
      {"--hold 3", "--dtmf, --hold and --hangup go with --call or --answer"},
      {"--call 1 --hold 0", "--hold: seconds, 1 to 9999"},
      {"--wap-push some", "--wap-push: all, never, optional or optional:NUMBER"},
      {"--wap-push optional:", "--wap-push: all, never, optional or optional:NUMBER"},
      {"--wap-push optional:+12a", "--wap-push: all, never, optional or optional:NUMBER"},
      {"--wap-profile 5:name=x", "--wap-profile: N:key=value"},
      {"--wap-profile 0:colour=red", "--wap-profile: N:key=value"},
      {"--wap-profile 0:bearer=x", "--wap-profile: N:key=value"},
  };
  const std::string out_file =
      (std::filesystem::temp_directory_path() / ("calloptions_" + std::to_string(::getpid()))).string();
  for (const Case& c : cases) {
    const std::string cmd =
        std::string(HANDSET_BINARY_DIR) + "/app/handset --for 0s " + c.args + " > " + out_file + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.args;
    std::ifstream f(out_file);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_NE(text.str().find(c.message), std::string::npos) << c.args << "\n" << text.str();
  }
  std::filesystem::remove(out_file);
}

// REFRESH (GSM 11.14 6.4.7) of each qualifier on the running handset, `--stk-auto` playing the
// user: the card queues DISPLAY TEXT, REFRESH and DISPLAY TEXT. The handset reads the card again
// (for a SIM reset it resets the card and downloads its profile anew), answers the REFRESH once
// (a SIM reset is answered by the reset itself, GSM 11.14 6.4.7) and fetches and answers the next
// command: every response as the card expects it, octet by octet, none left.
TEST_F(Calls, ToolkitRefreshOfEachQualifierThenTheNextCommand) {
  if (dir_.empty()) GTEST_SKIP() << "tshark not found";
  // The registered card with CHV1 disabled: after the SIM reset no PIN is to be entered again.
  const fs::path registered = dir_ / "sim.registered.txt";
  {
    std::ifstream in(dir_ / "sim.txt");
    std::string p((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = p.find("chv1 1234 3\n");
    ASSERT_NE(at, std::string::npos);
    p.replace(at, 12, "chv1 1234 3 disabled\n");
    std::ofstream(registered) << p;
  }
  // With the handset's configuration (block 0x0700: the comprehension-required flag, bit 8 of
  // each tag): 81 command details, 82 device identities, 83 result.
  const std::string files = "9207013F007F106F3C";  // EF SMS
  struct Case {
    std::string refresh;
    std::string response;  // empty: none (SIM reset)
  } cases[] = {
      {"D009810302010082028182", "810302010082028281830100"},
      {"D012810302010182028182" + files, "810302010182028281830100"},
      {"D012810302010282028182" + files, "810302010282028281830100"},
      {"D009810302010382028182", "810302010382028281830100"},
      {"D009810302010482028182", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refresh);
    fs::copy_file(registered, dir_ / "sim.txt", fs::copy_options::overwrite_existing);
    const bool reset = c.response.empty();
    std::vector<std::string> responses = {"810301218082028281830100"};
    if (!reset) responses.push_back(c.response);
    responses.push_back("810303218082028281830100");
    {
      std::ofstream card(dir_ / "sim.txt", std::ios::app);
      card << "toolkit profile D0118103012180820281028D060448656C6C6F\n";
      card << "toolkit response " << c.refresh << "\n";
      card << "toolkit " << (reset ? "profile" : "response") << " D0118103032180820281028D060448656C6C6F\n";
      for (const std::string& r : responses) card << "expect-response " << r << "\n";
    }
    const std::string out = Handset("--stk-auto", "refresh.pcap", "60s");
    std::vector<std::string> got;
    for (std::size_t at = out.find("stk: terminal response "); at != std::string::npos;
         at = out.find("stk: terminal response ", at + 1))
      got.push_back(out.substr(at + 23, out.find('\n', at) - at - 23));
    EXPECT_EQ(got, responses) << out;
    EXPECT_NE(out.find("stk: script: 0 command(s) and 0 expected response(s) left, 0 difference(s)"), std::string::npos)
        << out;
  }
}

// The card's SET UP CALL (`command`, BER-TLV hex) for the user's selection of its menu: SET UP
// MENU "Menu" with item 1 "Call" after the terminal profile, the call after the selection's
// envelope (made once registered), `--stk-auto` accepting it.
std::string ToolkitCallOnMenuSelection(const std::string& command) {
  return "toolkit profile D0168103012500820281828504"
         "4D656E75"
         "8F0501"
         "43616C6C\n"
         "toolkit envelope " +
         command + "\n";
}

// A data SET UP CALL (GSM 11.14 6.4.13) on the running handset: its capability configuration
// parameters (a 9.6 kbit/s non-transparent call of unrestricted digital information, GSM 04.08
// 10.5.4.5: A2 B8 81 21 15 63 A0) reach the air in the SETUP's bearer capability, which tshark
// reads as unrestricted digital information (0x02) at 9.6 kbit/s (5).
TEST_F(Calls, ToolkitDataSetUpCallCarriesItsBearerCapability) {
  if (dir_.empty()) GTEST_SKIP() << "tshark not found";
  OfferMenuSelection();
  std::ofstream(dir_ / "sim.txt", std::ios::app) << ToolkitCallOnMenuSelection(
      "D02A81030210008202818385044461746186058121436"
      "5F7870807A2B881211563A085084469616C6C696E67");
  const std::string out = Handset("--stk-auto", "data.pcap", "60s");
  EXPECT_NE(out.find("stk: "), std::string::npos) << out;
  EXPECT_EQ(Fields("data.pcap", "gsm_a.dtap.msg_cc_type == 0x05",
                   "-e gsm_a.dtap.cld_party_bcd_num -e gsm_a.dtap.itc -e gsm_a.dtap.user_rate"),
            std::vector<std::string>{"1234567\t0x02\t5"})
      << out;
  NothingMalformed("data.pcap");
}

// A SET UP CALL with a subaddress (GSM 11.14 12.3: the called party subaddress of GSM 04.08
// 10.5.4.8 from octet 3), here user specified (0xA0) with the information 12 34 56: the SETUP
// on the air carries it in its called party subaddress, as tshark reads it (type of subaddress user
// specified, 0x02; the information 123456), beside the number 1234567.
TEST_F(Calls, ToolkitSetUpCallCarriesItsSubaddress) {
  if (dir_.empty()) GTEST_SKIP() << "tshark not found";
  OfferMenuSelection();
  std::ofstream(dir_ / "sim.txt", std::ios::app) << ToolkitCallOnMenuSelection(
      "D01C810302100082028183850443616C6C"
      "860581214365F7"
      "8804A0123456");
  const std::string out = Handset("--stk-auto", "sub.pcap", "60s");
  EXPECT_EQ(Fields("sub.pcap", "gsm_a.dtap.msg_cc_type == 0x05",
                   "-e gsm_a.dtap.cld_party_bcd_num -e gsm_a.dtap.type_of_sub_addr "
                   "-e gsm_a.dtap.subaddress_information"),
            std::vector<std::string>{"1234567\t0x02\t123456"})
      << out;
  NothingMalformed("sub.pcap");
}

}  // namespace
