// The whole GPRS stack on the built-in network: `handset` runs the firmware (RR
// camping in packet idle, MM, the SIM processes, GMM, SM, LLC, the MAC and the RLC) with the
// scripted SGSN behind the air; `--register --gprs` starts the GPRS
// attach, `--dcm-test gprs:apn=internet` the data call manager's PDP context activation once the
// handset is registered. One GSMTAP
// capture holds the radio blocks of the real layer 1 and the LLC frames both ways; tshark reads
// it. The expected message sequence is the one of 3GPP TS 24.008 4.7.3.1 (attach with the
// identity and authentication procedures of 4.7.8 and 4.7.7) and 6.1.3.1 (PDP context
// activation), message types of 24.008 tables 10.4 and 10.4a.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "system_shell.h"
#include "tshark.h"

namespace {

class GprsStack : public system_shell::CaptureDirTest {
 protected:
  GprsStack() : CaptureDirTest("gprs_stack_") {}
  // One run with the SGSN's script lines; the program's output.
  std::string Run(const std::string& sgsn_lines, const std::string& registration = "--register --gprs") {
    std::ofstream(dir_ / "net.txt")
        << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
           "subscriber card\n"
        << sgsn_lines;
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for 30s --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " " + registration +
                            " --pin 1234 --dcm-test gprs:apn=internet --gsmtap " + (dir_ / "air.pcap").string();
    return system_shell::output(cmd + " 2>&1");
  }
  // The LLC frames whose FCS tshark finds correct.
  std::size_t CorrectFcs() {
    const auto text = system_shell::lines(tshark::verbose((dir_ / "air.pcap").string(), "llcgprs"));
    std::size_t n = 0;
    for (const std::string& l : text)
      n += l.find("FCS: 0x") != std::string::npos && l.find("(correct)") != std::string::npos;
    return n;
  }
};

// GMM and SM message types in the order the capture has them: "u" uplink, "d" downlink, then
// the type in tshark's hex form.
std::vector<std::string> Sequence(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const std::string& r : rows) {
    // Fields: uplink flag, GMM type, SM type (tab separated, one of the two empty).
    const auto t1 = r.find('\t');
    const auto t2 = r.find('\t', t1 + 1);
    const std::string up = r.substr(0, t1), gmm = r.substr(t1 + 1, t2 - t1 - 1), sm = r.substr(t2 + 1);
    out.push_back((up == "1" ? "u" : "d") + (gmm.empty() ? sm : gmm));
  }
  return out;
}

TEST_F(GprsStack, AttachWithIdentityAndAuthenticationThenPdpContextRequestForInternet) {
  if (!tshark::present()) return;
  const std::string out = Run("gprs-identity yes\ngprs-authenticate yes\nptmsi C0A1B2C3\n");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("dcm-test: GPRS transaction asked at "), std::string::npos) << out;
  // ATTACH REQUEST, IDENTITY REQUEST/RESPONSE, AUTHENTICATION AND CIPHERING REQUEST/RESPONSE,
  // ATTACH ACCEPT, ATTACH COMPLETE; ACTIVATE PDP CONTEXT REQUEST and its ACCEPT; at the end of
  // the run the transaction's stop: DEACTIVATE PDP CONTEXT REQUEST and its ACCEPT.
  const std::vector<std::string> want = {"u0x01", "d0x15", "u0x16", "d0x12", "u0x13", "d0x02",
                                         "u0x03", "u0x41", "d0x42", "u0x46", "d0x47"};
  EXPECT_EQ(Sequence(Fields("gsm_a.dtap.msg_gmm_type || gsm_a.dtap.msg_sm_type",
                            "-e gsmtap.uplink -e gsm_a.dtap.msg_gmm_type -e gsm_a.dtap.msg_sm_type")),
            want)
      << out;
  // The activation request carries the APN; the attach request the IMSI (no P-TMSI yet), the
  // complete goes after the P-TMSI the accept allocated.
  EXPECT_EQ(Fields("gsm_a.dtap.msg_sm_type == 0x41", "-e gsm_a.gm.sm.apn"), std::vector<std::string>{"internet"});
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x02 && 3gpp.tmsi == 0xc0a1b2c3"), 1u);
  // The accept gives the routing area of the cell the handset camps on (rac=90 of the script).
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x02 && gsm_a.gm.gmm.rac == 90"), 1u);
  // GMM's and SM's frames are on SAPI 1; once the context is active SNDCP negotiates its XID
  // parameters on the context's SAPI 3 (44.065 6.8; reliability class 3: unacknowledged LLC), a
  // command and the network's response. Every frame has a correct FCS; nothing is malformed.
  const std::size_t llc = Count("llcgprs");
  EXPECT_EQ(llc, want.size() + 2);
  EXPECT_EQ(Count("llcgprs.sapi == 1"), want.size());
  EXPECT_EQ(Count("llcgprs.sapi == 3 && llcgprs.ucom == 0x0b"), 2u);
  EXPECT_EQ(CorrectFcs(), llc);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// Registered for GPRS alone (a network without a circuit-switched core, as Osmocom's GPRS cell):
// a GPRS attach (24.008 10.5.5.2: type 1) with no location updating before it, on a cell of
// network mode II too, and the PDP context after it.
TEST_F(GprsStack, GprsOnlyRegistrationAttachesWithoutLocationUpdating) {
  if (!tshark::present()) return;
  const std::string out = Run("ptmsi C0A1B2C3\n", "--register --gprs-only");
  EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
  EXPECT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_EQ(Fields("gsm_a.dtap.msg_gmm_type == 0x01", "-e gsm_a.gm.gmm.type_of_attach"), std::vector<std::string>{"1"});
  EXPECT_EQ(Count("gsm_a.dtap.msg_mm_type == 0x08"), 0u) << out;  // no LOCATION UPDATING REQUEST
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

TEST_F(GprsStack, AttachCipheredWithGea3AfterTheAuthentication) {
  if (!tshark::present()) return;
  const std::string out = Run("gprs-authenticate yes\ngprs-cipher gea/3\nptmsi C0A1B2C4\n");
  EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
  // The SGSN read every frame: the ones after the authentication deciphered with the key the
  // card derived, which LLM_ASSIGN_REQ gave LLC; LLC's DSP job found every downlink FCS right.
  EXPECT_NE(out.find("    <- ATTACH REQUEST\n    <- AUTHENTICATION AND CIPHERING RESPONSE\n    <- ATTACH COMPLETE\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("bad FCS down 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad frames at the sgsn 0\n"), std::string::npos) << out;
  // In clear up to the authentication response, then ciphered both ways (E bit set).
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type"), 3u);  // attach request, auth request, auth response
  EXPECT_GE(Count("llcgprs.e == 1"), 3u);           // attach accept, attach complete, the SM request
  // tshark checks the FCS of the frames in clear (a ciphered frame's FCS is ciphered with it):
  // the UI frames sent in clear and SNDCP's XID command and response on SAPI 3 (U frames are
  // never ciphered, 44.064 4.6); the SGSN and LLC's DSP job found the ciphered ones right.
  EXPECT_EQ(CorrectFcs(), Count("llcgprs.e == 0 || (llcgprs.sapi == 3 && llcgprs.ucom == 0x0b)"));
  EXPECT_EQ(Count("_ws.malformed"), 0u);
}

// The whole life of a GPRS registration in one capture: attach with authentication, the PDP
// context for "internet", a cell change to another routing area and the switch-off. The first
// cell's level falls below the path-loss criterion (GSM 05.08 6.4), RR camps on the second cell
// in packet idle and GMM updates the routing area (24.008 4.7.5.1: ROUTING AREA UPDATE REQUEST
// with the old RAI 001-01/1/90, the SGSN's ACCEPT for RAC 91 with a P-TMSI, so a COMPLETE); at
// the switch-off GMM sends DETACH REQUEST with the power-off bit and deregisters without waiting
// for an answer (24.008 4.7.4.1.1: none comes), once LLC has sent it and before its 3 s guard.
TEST_F(GprsStack, AttachPdpContextRoutingAreaUpdateAfterACellChangeAndSwitchOff) {
  if (!tshark::present()) return;
  std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
                                     "cell arfcn=30 mcc=001 mnc=01 lac=1 ci=2 att=0 level=-75 gprs=si13 rac=91 nmo=2\n"
                                     "level arfcn=20 dbm=-110 at=26\n"
                                     "subscriber card\ngprs-authenticate yes\nptmsi C0A1B2C3\ngprs-rau accept\n";
  const std::string out = system_shell::output(
      std::string(HANDSET_BINARY_DIR) + "/app/handset --for 55s --flash " + (dir_ / "flash.img").string() + " --sim " +
      (dir_ / "sim.txt").string() + " --net " + (dir_ / "net.txt").string() +
      " --register --gprs --pin 1234 --dcm-test gprs:apn=internet --switch-off 50s --gsmtap " +
      (dir_ / "air.pcap").string() + " 2>&1");
  EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
  // The attach complete and the context's accept in the capture; the second cell camped on
  // after the first one's level fell at 26 s.
  const auto complete = Fields("gsm_a.dtap.msg_gmm_type == 0x03", "-e frame.time_epoch");
  const auto accepted = Fields("gsm_a.dtap.msg_sm_type == 0x42", "-e frame.time_epoch");
  ASSERT_EQ(complete.size(), 1u) << out;
  ASSERT_EQ(accepted.size(), 1u) << out;
  const auto active = out.find("dcm-test: CNF at ");
  const auto second = out.find("camped: lai 001-01 lac 1 ci 2");
  const auto off = out.find("registration: switch-off asked at ");
  const auto gone = out.find("registration: deregistered at ");
  for (const auto at : {active, second, off, gone}) ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LT(std::stod(complete[0]), std::stod(accepted[0]));
  EXPECT_LT(std::stod(accepted[0]), 26.0);
  const auto camped_at = out.find(" at ", out.find(" nmo ", second));
  ASSERT_NE(camped_at, std::string::npos) << out;
  EXPECT_GT(std::stod(out.substr(camped_at + 4)), 26.0) << out;
  EXPECT_LT(second, off);
  // The address the SGSN's activation accept carries.
  EXPECT_NE(out.find(", address 192.0.2.10", active), std::string::npos) << out;
  // LLC made the request at once (its time in the capture is the simulated time of its frame
  // job), GMM deregistered after it and within the 3 s guard.
  const double asked = std::stod(out.substr(off + std::string("registration: switch-off asked at ").size()));
  const double ended = std::stod(out.substr(gone + std::string("registration: deregistered at ").size()));
  const auto detach_sent = Fields("gsm_a.dtap.msg_gmm_type == 0x05", "-e frame.time_epoch");
  ASSERT_EQ(detach_sent.size(), 1u) << out;
  EXPECT_GE(std::stod(detach_sent[0]) + 0.0005, asked) << out;  // the printed time is rounded to 1 ms
  EXPECT_GE(ended, std::stod(detach_sent[0])) << out;
  EXPECT_LT(ended - asked, 3.0) << out;
  // The second cell's SYSTEM INFORMATION 13 (04.18 9.1.43a) read on its BCCH.
  EXPECT_GE(Count("gsm_a.dtap.msg_rr_type == 0x00 && gsmtap.arfcn == 30"), 1u) << out;
  // ATTACH REQUEST, AUTHENTICATION AND CIPHERING REQUEST/RESPONSE, ATTACH ACCEPT/COMPLETE,
  // ACTIVATE PDP CONTEXT REQUEST/ACCEPT, ROUTING AREA UPDATE REQUEST/ACCEPT/COMPLETE, DETACH
  // REQUEST and nothing after it.
  const std::vector<std::string> want = {"u0x01", "d0x12", "u0x13", "d0x02", "u0x03", "u0x41",
                                         "d0x42", "u0x08", "d0x09", "u0x0a", "u0x05"};
  EXPECT_EQ(Sequence(Fields("gsm_a.dtap.msg_gmm_type || gsm_a.dtap.msg_sm_type",
                            "-e gsmtap.uplink -e gsm_a.dtap.msg_gmm_type -e gsm_a.dtap.msg_sm_type")),
            want)
      << out;
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x08 && gsm_a.gm.gmm.rac == 90"), 1u);
  EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x09 && gsm_a.gm.gmm.rac == 91"), 1u);
  // Detach type octet 0x09 (24.008 10.5.5.5: power off, GPRS detach). tshark reads a detach
  // request on the LLC record with the network's layout of that octet, where the power-off bit
  // is a spare bit (the second spare field is the force-to-standby octet's).
  EXPECT_EQ(Fields("gsm_a.dtap.msg_gmm_type == 0x05", "-e gsm_a.gm.gmm.type_of_detach -e gsm_a.spare_bits"),
            std::vector<std::string>{"1\t1,0"});
  // With them the XID command and response of SNDCP's negotiation on SAPI 3 (44.065 6.8).
  const std::size_t llc = Count("llcgprs");
  EXPECT_EQ(llc, want.size() + 2);
  EXPECT_EQ(Count("llcgprs.sapi == 3 && llcgprs.ucom == 0x0b"), 2u);
  EXPECT_EQ(CorrectFcs(), llc);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// A short message with the GPRS bearer preferred (24.011 2.3): while the packet service is
// available the SMS supervisor sends it over GPRS, so the CM layer's CP-DATA with the RP-DATA
// goes on LLC SAPI 7 in UI frames; the SGSN's CP-ACK and CP-DATA with RP-ACK come down on SAPI 7
// and the handset acknowledges the latter with CP-ACK (24.011 5.2). Without the packet service
// the message goes on the circuit-switched bearer (the SDCCH), no frame on SAPI 7. The data call
// manager learns the packet service from the network supervisor's availability indication once
// the handset is attached; registered for circuit-switched service alone it has none.
TEST_F(GprsStack, ShortMessageGoesOnSapi7WhileThePacketServiceIsAvailable) {
  if (!tshark::present()) return;
  struct Case {
    const char* option;  // the registration asked for
    bool gprs;
  };
  for (const Case& c : {Case{"--register --gprs ", true}, Case{"--register ", false}}) {
    SCOPED_TRACE(c.option);
    const bool gprs = c.gprs;
    std::ofstream(dir_ / "net.txt")
        << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=1\n"
           "subscriber card\nptmsi C0A1B2C3\n";
    std::filesystem::remove(dir_ / "flash.img");
    const std::string out =
        system_shell::output(std::string(HANDSET_BINARY_DIR) + "/app/handset --for 30s --flash " +
                             (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                             (dir_ / "net.txt").string() + " --pin 1234 --sms-bearer gprs --sms 4917:hello " +
                             c.option + "--gsmtap " + (dir_ / "air.pcap").string() + " 2>&1");
    EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
    EXPECT_NE(out.find("sms: "), std::string::npos) << out;
    // The confirmation names the bearer the message went on (24.011: 1 GPRS, 0 circuit-switched).
    EXPECT_NE(out.find(gprs ? " s sent on bearer 1\n" : " s sent on bearer 0\n"), std::string::npos) << out;
    // Direction, CP message type (24.011 8.1.3) and RP message type (8.2.2) of each SAPI 7 frame.
    const auto sapi7 = Fields("llcgprs.sapi == 7", "-e gsmtap.uplink -e gsm_a.dtap.msg_sms_type -e gsm_a.rp.msg_type");
    if (!gprs) {
      EXPECT_TRUE(sapi7.empty()) << out;
      EXPECT_EQ(Count("gsmtap.type == 1 && gsmtap.uplink == 1 && gsm_a.rp.msg_type == 0x00"), 1u) << out;
      continue;
    }
    EXPECT_EQ(sapi7, (std::vector<std::string>{"1\t0x01\t0x00", "0\t0x04\t", "0\t0x01\t0x03", "1\t0x04\t"})) << out;
    EXPECT_EQ(Fields("llcgprs.sapi == 7 && gsm_a.rp.msg_type == 0x00", "-e gsm_sms.tp-da -e gsm_sms.sms_text"),
              std::vector<std::string>{"4917\thello"});
    EXPECT_EQ(Count("gsmtap.type == 1 && gsm_a.rp.msg_type"), 0u) << out;  // nothing on the SDCCH
    // The SAPI's own N(U) from 0 both ways; every frame's FCS correct, nothing malformed.
    EXPECT_EQ(Fields("llcgprs.sapi == 7", "-e llcgprs.nu"), (std::vector<std::string>{"0", "0", "1", "1"}));
    EXPECT_EQ(CorrectFcs(), Count("llcgprs"));
    EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
    EXPECT_NE(out.find("bad FCS down 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bad frames at the sgsn 0\n"), std::string::npos) << out;
  }
}

// ATTACH REJECT through the whole stack (24.008 4.7.3.1.4 and 4.7.3.1.5): cause 7 (GPRS services
// not allowed) ends the attempts until the handset is switched off or the card removed; another
// cause (111, protocol error) counts an attempt and starts T3311 (15 s, 24.008 table 11.3a), on
// whose expiry the attach is tried again.
TEST_F(GprsStack, AttachRejectEndsTheAttemptsOrRetriesAfterT3311) {
  if (!tshark::present()) return;
  struct Case {
    unsigned cause;
    bool retried;
  };
  for (const Case c : {Case{7, false}, Case{111, true}}) {
    SCOPED_TRACE(c.cause);
    std::ofstream(dir_ / "net.txt")
        << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
           "subscriber card\ngprs-attach reject="
        << c.cause << "\n";
    std::filesystem::remove(dir_ / "flash.img");
    const std::string out = system_shell::output(
        std::string(HANDSET_BINARY_DIR) + "/app/handset --for 45s --flash " + (dir_ / "flash.img").string() +
        " --sim " + (dir_ / "sim.txt").string() + " --net " + (dir_ / "net.txt").string() +
        " --register --gprs --pin 1234 --gsmtap " + (dir_ / "air.pcap").string() + " 2>&1");
    EXPECT_EQ(out.find("watchdog reset"), std::string::npos) << out;
    // Time, direction and type of every GMM message, and the reject's cause.
    const auto rows =
        Fields("gsm_a.dtap.msg_gmm_type",
               "-e frame.time_relative -e gsmtap.uplink -e gsm_a.dtap.msg_gmm_type -e gsm_a.gm.gmm.cause");
    std::vector<double> requests, rejects;
    for (const std::string& r : rows) {
      std::istringstream in(r);
      double t = 0;
      int up = 0;
      std::string type, cause;
      in >> t >> up >> type >> cause;
      if (up == 1 && type == "0x01") requests.push_back(t);
      if (up == 0 && type == "0x04") {
        rejects.push_back(t);
        EXPECT_EQ(cause, std::to_string(c.cause));
      }
    }
    ASSERT_FALSE(requests.empty()) << out;
    ASSERT_EQ(rejects.size(), requests.size()) << out;
    EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
    if (!c.retried) {
      EXPECT_EQ(requests.size(), 1u) << out;
      continue;
    }
    // Attach at about 9 s of the 45: two more attempts, each T3311 after the reject before it
    // (within the kernel's precision of 28 ticks for GMM's timers and a frame job's latency).
    ASSERT_EQ(requests.size(), 3u) << out;
    for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_NEAR(requests[i] - rejects[i - 1], 15.0, 0.5);
  }
}

// Two starts on one flash image and card. The first attaches by IMSI and gets P-TMSI C0A1B2C3;
// the handset keeps it (24.008 annex C: P-TMSI, RAI and GPRS update status outlast a switch-off),
// so the second attaches by that P-TMSI. The SGSN of the second run holds no subscriber for it
// and asks the IMSI (4.7.8) before the accept; the PDP context is activated after both attaches.
TEST_F(GprsStack, SecondStartOnTheSameFlashAttachesByItsPtmsiAndActivatesAgain) {
  struct Start {
    const char* sgsn;  // what the SGSN took, in order
    bool by_ptmsi;
  };
  const Start starts[] = {
      {"    <- ATTACH REQUEST\n    <- ATTACH COMPLETE\n    <- SM message type 41\n", false},
      {"    <- ATTACH REQUEST\n    <- IDENTITY RESPONSE\n    <- ATTACH COMPLETE\n    <- SM message type 41\n", true}};
  for (const Start& s : starts) {
    SCOPED_TRACE(s.by_ptmsi ? "second start" : "first start");
    const std::string out = Run("ptmsi C0A1B2C3\n");
    EXPECT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
    EXPECT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find(s.sgsn), std::string::npos) << out;
    if (tshark::present()) {
      EXPECT_EQ(Count("gsm_a.dtap.msg_gmm_type == 0x01 && 3gpp.tmsi == 0xc0a1b2c3"), s.by_ptmsi ? 1u : 0u);
      EXPECT_EQ(Count("gsm_a.dtap.msg_sm_type == 0x42"), 1u);  // ACTIVATE PDP CONTEXT ACCEPT
    }
  }
}

}  // namespace
