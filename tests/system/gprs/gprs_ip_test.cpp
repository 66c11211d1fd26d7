// IP over the whole GPRS stack on the built-in network: `handset --dcm-test gprs:` has the data
// call manager activate a PDP context (the GPRS context supervisor, SM and SNDCP do the rest) and
// bring the handset's IP stack up over it; `--ping` and `--udp` send ICMP echo requests (RFC 792)
// and UDP datagrams to the echo port (RFC 862) through the stack as the context's N-PDUs; SNDCP (unacknowledged mode,
// reliability class 3), LLC, the RLC and the MAC carry them over the air to the scripted SGSN, whose GGSN side answers
// for the PDP address. tshark reads every packet of the capture: the LLC frames with their SNDCP segments, the IP
// datagrams in them, with the checksums checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system_shell.h"
#include "tshark.h"

namespace {

class GprsIp : public system_shell::CaptureDirTest {
 protected:
  GprsIp() : CaptureDirTest("gprs_ip_") {}
  std::string Run(const std::string& traffic, const std::string& run_for = "60s", const std::string& net = "",
                  const std::string& cell = "") {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2"
                                    << cell
                                    << "\n"
                                       "subscriber card\nptmsi C0A1B2C3\n"
                                    << net;
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + run_for + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() +
                            " --register --gprs --pin 1234 --dcm-test gprs:apn=internet " + traffic + " --gsmtap " +
                            (dir_ / "air.pcap").string();
    return system_shell::output(cmd + " 2>&1");
  }
  std::vector<std::string> Fields(const std::string& filter, const std::string& fields) {
    return tshark::fields(
        (dir_ / "air.pcap").string(), filter,
        "-o ip.check_checksum:TRUE -o udp.check_checksum:TRUE -E separator=, -E occurrence=l " + fields);
  }
  std::size_t Count(const std::string& filter) { return tshark::count((dir_ / "air.pcap").string(), filter); }
  // The N-PDUs the capture's SN-DATA segments on SAPI 3 carry (acknowledged mode), joined here:
  // tshark reassembles SN-UNITDATA but leaves every SN-DATA segment unreassembled (its later
  // segments carry no N-PDU number, 44.065 7.2). Each LLC I frame counts once by its direction and
  // N(S) (a frame sent again appears twice); per direction the segments join in N(S) order from
  // the one with F 1 (the N-PDU number's) to the one with M 0.
  struct Npdu {
    bool up;
    unsigned number;
    std::vector<std::uint8_t> octets;
  };
  std::vector<Npdu> AcknowledgedNpdus() {
    struct Segment {
      bool first, more;
      unsigned number;
      std::string hex;
    };
    std::map<std::pair<bool, unsigned>, Segment> frames;
    for (const std::string& row :
         tshark::fields((dir_ / "air.pcap").string(), "llcgprs.sapi == 3 && sndcp.t == 0",
                        "-E separator=, -E occurrence=l -e gsmtap.uplink -e udp.payload -e sndcp.f -e sndcp.m "
                        "-e sndcp.npdu -e sndcp.payload")) {
      std::vector<std::string> f;
      std::size_t from = 0;
      for (std::size_t at; (at = row.find(',', from)) != std::string::npos; from = at + 1)
        f.push_back(row.substr(from, at - from));
      f.push_back(row.substr(from));
      if (f.size() != 6) {
        ADD_FAILURE() << "SN-DATA row " << row;
        continue;
      }
      // The GSMTAP record (its header length in words in octet 1), then the LLC frame: the address,
      // then the I format (44.064 6.3.5.1): 0, A, spare, N(S) (9 bits), spare, N(R) (9 bits), S1, S2.
      // (tshark shows N(S) in its text only.)
      const std::string& g = f[1];
      const std::size_t llc = 2 * 4 * std::stoul(g.substr(2, 2), nullptr, 16);
      if (g.size() < llc + 8) {
        ADD_FAILURE() << "short GSMTAP record " << g;
        continue;
      }
      const unsigned ns = (std::stoul(g.substr(llc + 2, 6), nullptr, 16) >> 12) & 0x1FF;
      frames.emplace(std::make_pair(f[0] == "1", ns),
                     Segment{f[2] == "1", f[3] == "1", f[4].empty() ? 0u : unsigned(std::stoul(f[4])), f[5]});
    }
    std::vector<Npdu> out;
    for (const bool up : {true, false}) {
      std::optional<Npdu> open;
      for (const auto& [key, seg] : frames) {
        if (key.first != up) continue;
        if (seg.first) open = Npdu{up, seg.number, {}};
        if (!open) {
          ADD_FAILURE() << "a segment before any first one, N(S) " << key.second;
          continue;
        }
        for (std::size_t i = 0; i + 1 < seg.hex.size(); i += 2)
          open->octets.push_back(static_cast<std::uint8_t>(std::stoul(seg.hex.substr(i, 2), nullptr, 16)));
        if (!seg.more) {
          out.push_back(*open);
          open.reset();
        }
      }
      EXPECT_FALSE(open) << "an N-PDU without its last segment";
    }
    return out;
  }
};

// The one's complement sum of RFC 1071 over `n` octets from `p`: 0xFFFF for a correct checksum.
unsigned Sum16(const std::uint8_t* p, std::size_t n) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | (i + 1 < n ? p[i + 1] : 0));
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return sum;
}

TEST_F(GprsIp, PingsAndUdpEchoesCrossTheWholeStack) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 5,100 --udp 3,84");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 5 sent, 5 answered; udp 3 sent, 3 echoed; other N-PDUs 0"), std::string::npos) << out;
  EXPECT_NE(out.find("ggsn: N-PDUs up 8, echo replies 5, udp echoes 3, dropped 0"), std::string::npos) << out;
  // Requests up and replies down, in turn, sequence 0 to 4, each an SN-UNITDATA (T 1) on SAPI 3;
  // the IP and ICMP checksums good (status 1). The fields are the innermost ones (the capture's
  // own GSMTAP record is carried in IP and UDP too).
  std::vector<std::string> want;
  for (int s = 0; s < 5; ++s) {
    want.push_back("1,3,1,8," + std::to_string(s) + ",192.0.2.10,192.0.2.1,1,1");
    want.push_back("0,3,1,0," + std::to_string(s) + ",192.0.2.1,192.0.2.10,1,1");
  }
  EXPECT_EQ(Fields("icmp",
                   "-e gsmtap.uplink -e llcgprs.sapi -e sndcp.t -e icmp.type -e icmp.seq -e ip.src -e ip.dst "
                   "-e ip.checksum.status -e icmp.checksum.status"),
            want);
  // The UDP datagrams to the echo port and their echoes, 64 octets of UDP, checksums good.
  const std::vector<std::string> udp = {"1,4097,7,64,1", "0,7,4097,64,1"};
  EXPECT_EQ(
      Fields("udp.port == 7", "-e gsmtap.uplink -e udp.srcport -e udp.dstport -e udp.length -e udp.checksum.status"),
      (std::vector<std::string>{udp[0], udp[1], udp[0], udp[1], udp[0], udp[1]}));
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// IP datagrams over 128 octets take two-phase access (3GPP TS 44.060 7.1.3): a single block
// packet access on the CCCH, the PACKET RESOURCE REQUEST in that block, the PACKET UPLINK
// ASSIGNMENT on the PDCH, then the TBF. SNDCP segments the longer ones on both links; tshark
// reassembles them. Each ping's request and reply are read whole, their checksums good.
TEST_F(GprsIp, LongPingsTakeTwoPhaseAccessAndAreAnswered) {
  if (!tshark::present()) return;
  for (const int size : {400, 1400}) {
    SCOPED_TRACE(size);
    const std::string out = Run("--ping 2," + std::to_string(size));
    ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ip: pings 2 sent, 2 answered; udp 0 sent, 0 echoed; other N-PDUs 0"), std::string::npos) << out;
    EXPECT_NE(out.find("ggsn: N-PDUs up 2, echo replies 2, udp echoes 0, dropped 0"), std::string::npos) << out;
    std::vector<std::string> want;
    for (int s = 0; s < 2; ++s) {
      want.push_back("1,3,1,8," + std::to_string(s) + ",192.0.2.10,192.0.2.1," + std::to_string(size) + ",1,1");
      want.push_back("0,3,1,0," + std::to_string(s) + ",192.0.2.1,192.0.2.10," + std::to_string(size) + ",1,1");
    }
    // In the capture's order a segmented reply may come whole after the next request.
    std::vector<std::string> got =
        Fields("icmp",
               "-e gsmtap.uplink -e llcgprs.sapi -e sndcp.t -e icmp.type -e icmp.seq "
               "-e ip.src -e ip.dst -e ip.len -e ip.checksum.status -e icmp.checksum.status");
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // Each PACKET UPLINK ASSIGNMENT answers one request for an uplink TBF: a PACKET RESOURCE
    // REQUEST of a two-phase access (the first request goes so), or the channel request
    // description of a PACKET DOWNLINK ACK/NACK while a reply's downlink TBF runs (44.060 8.1.1.1.2).
    const std::size_t resource_requests = Count("gsm_rlcmac.ul.message_type == 5");
    EXPECT_GE(resource_requests, 1u);
    EXPECT_EQ(Count("gsm_rlcmac.dl.message_type == 10"),
              resource_requests + Count("gsm_rlcmac.packet_downlink_ack_nack.channel_request_description_exist == 1"));
    EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
  }
}

// The PACKET RESOURCE REQUEST of each two-phase access goes in the single block the IMMEDIATE
// ASSIGNMENT allocated: on its TBF starting time (3GPP TS 44.060 7.1.3.1, 44.018 10.5.2.16),
// which is the first frame of a radio block of the 52-multiframe (45.002 6.3.2.2: B0..B11 on frames
// 0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47, with the PTCCH frames 12 and 38 and the idle frames 25
// and 51 between). The handset's other uplink blocks also start on a block's first frame, and its
// PTCCH/U access bursts all go in its own sub-channel: frame 12 + 26 x TAI of the 416 frames
// (45.002 6.3.2.2.1 table 6), TAI the TIMING_ADVANCE_INDEX of its assignments.
TEST_F(GprsIp, TwoPhaseSingleBlocksGoOnTheirStartingTime) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 20,1400");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  auto numbers = [](const std::vector<std::string>& v) {
    std::vector<long> n;
    for (const std::string& s : v) n.push_back(std::atol(s.c_str()));
    return n;
  };
  const std::vector<long> starts =
      numbers(Fields("gsmtap.uplink == 0 && gsm_a.dtap.msg_rr_type == 0x3f && gsm_a.rr.packet_uplink_assignment == 0",
                     "-e gsm_a.rr.tvf_start_time"));
  const std::vector<long> sent =
      numbers(Fields("gsmtap.uplink == 1 && gsm_rlcmac.ul.message_type == 5", "-e gsmtap.frame_nr"));
  ASSERT_GE(starts.size(), 3u) << out;
  // (A PACKET RESOURCE REQUEST may also go on the PACCH of a running TBF, 44.060 8.1.1.1.2.)
  for (const long st : starts)
    EXPECT_EQ(std::count(sent.begin(), sent.end(), st), 1) << "a request on the starting time " << st;
  const std::vector<long> block_starts{0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
  const std::vector<long> blocks =
      numbers(Fields("gsmtap.uplink == 1 && gsmtap.chan_type == 13", "-e gsmtap.frame_nr"));
  ASSERT_GE(blocks.size(), sent.size());
  for (const long fn : blocks)
    EXPECT_NE(std::find(block_starts.begin(), block_starts.end(), fn % 52), block_starts.end()) << fn;
  const std::vector<long> tai =
      numbers(Fields("gsm_rlcmac.dl.message_type == 10 && gsm_rlcmac.dl.timing_advance_index_exist == 1",
                     "-e gsm_rlcmac.dl.timing_advance_index"));
  ASSERT_FALSE(tai.empty());
  for (const long t : tai) EXPECT_EQ(t, tai[0]);
  const std::vector<long> ptcch = numbers(Fields("gsmtap.uplink == 1 && gsmtap.chan_type == 14", "-e gsmtap.frame_nr"));
  ASSERT_FALSE(ptcch.empty()) << "the handset's PTCCH/U bursts are in the capture";
  for (const long fn : ptcch) EXPECT_EQ(fn % 416, 12 + 26 * tai[0]) << fn;
}

// A long run of long pings: each request's uplink access may cross the downlink assignment of an
// earlier reply on the CCCH. A handset that asks for an uplink on the RACH is in packet idle mode
// and never took that downlink TBF (on one it would ask in its PACKET DOWNLINK ACK/NACK), so the
// network serves the access and assigns the downlink again afterwards: the uplink never stops and
// every reply comes down whole.
TEST_F(GprsIp, ManyLongPingsKeepTheUplinkAndAreAllAnswered) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 30,1400", "300s");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 30 sent, 30 answered; udp 0 sent, 0 echoed; other N-PDUs 0"), std::string::npos) << out;
  EXPECT_NE(out.find("ggsn: N-PDUs up 30, echo replies 30, udp echoes 0, dropped 0"), std::string::npos) << out;
  // Every request up and every reply down, whole (tshark reassembles the SNDCP segments), once.
  std::vector<std::string> want;
  for (int s = 0; s < 30; ++s) {
    want.push_back("1,8," + std::to_string(s) + ",1400,1,1");
    want.push_back("0,0," + std::to_string(s) + ",1400,1,1");
  }
  std::vector<std::string> got = Fields(
      "icmp", "-e gsmtap.uplink -e icmp.type -e icmp.seq -e ip.len -e ip.checksum.status -e icmp.checksum.status");
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// A hundred long pings, each sent once the answer to the one before came: every reply is three
// SN-UNITDATA segments, three LLC frames queued at the network at once, which go in one downlink
// TBF (the network keeps it open while frames are queued, 3GPP TS 44.060 9.3.1; each frame ends
// with its length indicator, 10.4.14), polled along the way so the window never stalls. The
// handset's RLC takes them: every reply comes down whole, once, and in the order of the requests.
TEST_F(GprsIp, HundredLongPingsAreAllAnsweredInOrder) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 100,1400", "900s");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 100 sent, 100 answered; udp 0 sent, 0 echoed; other N-PDUs 0"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ggsn: N-PDUs up 100, echo replies 100, udp echoes 0, dropped 0"), std::string::npos) << out;
  std::vector<std::string> want;
  for (int s = 0; s < 100; ++s) want.push_back(std::to_string(s) + ",1400,1,1");
  EXPECT_EQ(Fields("icmp && gsmtap.uplink == 0", "-e icmp.seq -e ip.len -e ip.checksum.status -e icmp.checksum.status"),
            want);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// The network ends the context (3GPP TS 24.008 6.1.3.4.2): after the pings the SGSN sends
// DEACTIVATE PDP CONTEXT REQUEST with cause 36 (regular deactivation) on the context's TI; SM
// answers DEACTIVATE PDP CONTEXT ACCEPT (message type 0x47), and the GPRS context supervisor tells
// the data call manager the context is over with the network's cause (cause select 73: an SM
// cause). tshark reads both messages in the capture's LLC frames.
TEST_F(GprsIp, NetworkDeactivationReachesTheSupervisorAndTheDataCallManager) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 2,100", "60s", "pdp-deactivate cause=36 after=5\n");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 2 sent, 2 answered"), std::string::npos) << out;
  EXPECT_NE(out.find("<- SM message type 47"), std::string::npos) << out;
  // The data call manager ends the application's transaction with the supervisor's cause.
  EXPECT_NE(out.find("dcm-test: ASYNC_STOP_IND at "), std::string::npos) << out;
  EXPECT_NE(out.find("selector 73 cause 36"), std::string::npos) << out;
  EXPECT_EQ(out.find("dcm-test: stop asked"), std::string::npos) << out;
  // Down the request (the TI flag set: the network answers on the handset's TI), up the accept.
  EXPECT_EQ(Fields("gsm_a.dtap.msg_sm_type == 0x46 || gsm_a.dtap.msg_sm_type == 0x47",
                   "-e gsmtap.uplink -e gsm_a.dtap.msg_sm_type -e gsm_a.gm.sm.cause"),
            (std::vector<std::string>{"0,0x46,36", "1,0x47,"}));
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// An acknowledged context: the SGSN grants reliability class 2, so SNDCP establishes LLC ABM on
// SAPI 3 (SABM, UA) and sends SN-DATA in I frames (44.065 6.5, 7.1; 44.064 8.5); the network's
// side acknowledges them and answers in I frames of its own, which the handset acknowledges. With
// 1 % and 10 % of the network's I frames lost on the way, the handset's acknowledgements (SACK)
// and the network's T201 bring them again: acknowledged mode loses nothing, every ping is
// answered (a frame sent again after the handset took it is answered with the handset's V(R);
// the downlink TBF's final acknowledgement, come while the uplink TBF it asked for runs, ends it).
// tshark leaves SN-DATA segments unreassembled: the test joins them and reads the datagrams.
TEST_F(GprsIp, PingsCrossAnAcknowledgedContext) {
  if (!tshark::present()) return;
  struct Case {
    unsigned pings, loss;  // the network's I frames lost, per thousand
  };
  for (const Case c : {Case{10, 0}, Case{100, 10}, Case{100, 100}}) {
    SCOPED_TRACE(c.loss);
    const std::string n = std::to_string(c.pings);
    const std::string out =
        Run("--ping " + n + ",1400", "500s", "pdp-reliability 2\ngprs-i-loss " + std::to_string(c.loss) + "\n");
    ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ip: pings " + n + " sent, " + n + " answered"), std::string::npos) << out;
    EXPECT_NE(out.find("ggsn: N-PDUs up " + n + ", echo replies " + n + ", udp echoes 0, dropped 0"), std::string::npos)
        << out;
    const auto at = out.find("llc abm: ");
    ASSERT_NE(at, std::string::npos) << out;
    unsigned i_up = 0, i_down = 0, s_up = 0, s_down = 0, oos = 0, lost = 0, resent = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at,
                          "llc abm: I frames up %u, down %u; S frames up %u, down %u; out of sequence %u, lost %u, "
                          "resent %u",
                          &i_up, &i_down, &s_up, &s_down, &oos, &lost, &resent),
              7)
        << out;
    if (c.loss == 0) {
      EXPECT_EQ(lost, 0u);
      EXPECT_EQ(resent, 0u) << "nothing lost, nothing sent again";
    } else {
      EXPECT_GT(lost, 0u);
      EXPECT_GE(resent, lost) << "every lost frame went again";
    }
    EXPECT_EQ(Count("llcgprs.sapi == 3 && gsmtap.uplink == 1 && llcgprs.ucom == 0x7"), 1u);  // SABM
    EXPECT_EQ(Count("llcgprs.sapi == 3 && gsmtap.uplink == 0 && llcgprs.ucom == 0x6"), 1u);  // UA
    EXPECT_GE(Count("llcgprs.sapi == 3 && gsmtap.uplink == 0 && sndcp.t == 0"), c.pings);    // SN-DATA down
    EXPECT_GE(Count("llcgprs.sapi == 3 && gsmtap.uplink == 1 && sndcp.t == 0"), c.pings);    // and up
    // The segments joined: each request up and each reply down once, whole IPv4 datagrams of 1,400
    // octets (RFC 791) with an ICMP echo (RFC 792) of the ping's sequence number, both checksums
    // right, the N-PDU numbers counting from 0 modulo 256 each way (44.065 7.2).
    std::vector<std::string> got, want;
    unsigned next_up = 0, next_down = 0;
    for (const Npdu& p : AcknowledgedNpdus()) {
      const auto& o = p.octets;
      ASSERT_GE(o.size(), 28u);
      EXPECT_EQ(p.number, (p.up ? next_up++ : next_down++) % 256);
      const unsigned len = o[2] << 8 | o[3], ihl = 4u * (o[0] & 0x0F);
      EXPECT_EQ(o.size(), len);
      EXPECT_EQ(Sum16(o.data(), ihl), 0xFFFFu) << "IP header checksum";
      EXPECT_EQ(Sum16(o.data() + ihl, o.size() - ihl), 0xFFFFu) << "ICMP checksum";
      got.push_back(std::string(p.up ? "u" : "d") + "," + std::to_string(o[9]) + "," + std::to_string(o[ihl]) + "," +
                    std::to_string(o[ihl + 6] << 8 | o[ihl + 7]) + "," + std::to_string(len));
    }
    for (unsigned seq = 0; seq < c.pings; ++seq) {
      want.push_back("u,1,8," + std::to_string(seq) + ",1400");
      want.push_back("d,1,0," + std::to_string(seq) + ",1400");
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
  }
}

// The acknowledged context on a link ciphered with GEA/3 after the authentication: LLC ciphers
// each I frame's information field and FCS (44.064 A.2.1: the input from IOV-I, here its default
// 2^27 x SAPI as none is negotiated, the frame's N(S) and the overflow counter), S and U frames
// stay clear. The SGSN deciphers with libosmogsm's GEA/3 and input, and ciphers its own I frames
// so: every frame read right both ways, every ping answered, and no datagram in clear on the air
// (the IPv4 header of the 1,400-octet datagrams, 45 00 05 78, in no SAPI 3 frame; 20 of them in
// the same run unciphered).
TEST_F(GprsIp, PingsCrossAnAcknowledgedContextCipheredWithGea3) {
  if (!tshark::present()) return;
  for (const bool ciphered : {false, true}) {
    SCOPED_TRACE(ciphered ? "ciphered" : "in clear");
    const std::string out =
        Run("--ping 10,1400", "300s",
            std::string("pdp-reliability 2\n") + (ciphered ? "gprs-authenticate yes\ngprs-cipher gea/3\n" : ""));
    ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ip: pings 10 sent, 10 answered"), std::string::npos) << out;
    // Each 1,400-octet datagram (three octets of SN-DATA header first) fills two I frames of the
    // agreed N201-I (760 octets) each way.
    EXPECT_NE(out.find("llc abm: I frames up 20, down 20"), std::string::npos) << out;
    EXPECT_NE(out.find("bad FCS down 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bad frames at the sgsn 0\n"), std::string::npos) << out;
    EXPECT_EQ(Count("llcgprs.sapi == 3 && frame contains 45:00:05:78"), ciphered ? 0u : 20u);
    EXPECT_EQ(Count("llcgprs.sapi == 3 && gsmtap.uplink == 1 && llcgprs.ucom == 0x7"), 1u);  // SABM in clear
  }
}

// The handset's answers to the network's polls lost on the uplink (the --net file's `pcu
// answer-loss=`, 30 %): each poll left unanswered counts (N3105, 3GPP TS 44.060 9.3.3.3) and the
// network polls again with its next blocks; no TBF meets N3105_MAX (8 in a row), so every reply
// still comes down whole.
TEST_F(GprsIp, LostPollAnswersAreCountedAndTheRepliesStillComeDown) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 10,1400", "200s", "pcu answer-loss=300 seed=5\n");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 10 sent, 10 answered"), std::string::npos) << out;
  EXPECT_NE(out.find("TBFs given up 0"), std::string::npos) << out;
  const auto at = out.find("downlink polls unanswered ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_GT(std::atoi(out.c_str() + at + std::string("downlink polls unanswered ").size()), 0) << out;
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

}  // namespace

// Twenty 1,400-octet datagrams back to back (twelve on the way at once) in an unacknowledged
// context over one PDCH in CS-1: each reaches the GGSN once and in order (the IP identification
// counts up from datagram to datagram), whole, its checksums good, tshark reassembling the SNDCP
// segments of the uplink. A fault seen once was the last N-PDU never sent and an LLC frame sent
// twice before it.
TEST_F(GprsIp, TwentyBackToBackDatagramsArriveOnceAndInOrder) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 1,100 --stream up,20,1400", "120s");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stream: up 20 of 1400 octets sent, 20 arrived"), std::string::npos) << out;
  const std::vector<std::string> got =
      Fields("udp.dstport == 9", "-e gsmtap.uplink -e ip.id -e ip.len -e ip.checksum.status -e udp.checksum.status");
  ASSERT_FALSE(got.empty()) << out;
  // The stack numbers its datagrams one after the other (RFC 791 identification): in order, once.
  const unsigned first = static_cast<unsigned>(std::stoul(got[0].substr(2, 6), nullptr, 16));
  std::vector<std::string> want;
  for (unsigned s = 0; s < 20; ++s) {
    char row[32];
    std::snprintf(row, sizeof row, "1,0x%04x,1400,1,1", (first + s) & 0xFFFF);
    want.push_back(row);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// An acknowledged context (reliability class 2: SN-DATA in LLC I frames, ABM) carrying a long
// downlink transfer over four PDCHs in CS-2 to a class 12 handset with concurrent TBFs: the
// SGSN's window is the handset's kD (4 frames) of N201-I (760 octets) each, the handset's
// acknowledgements go up beside the downlink TBF. The transfer flows: every datagram arrives,
// no I frame waits for the SGSN's T201, no frame is cut on the way, and the IP octets take at
// least half of what the four timeslots offer (4 x 12 CS-2 blocks of 30 octets per 240 ms
// 52-multiframe, 05.02 clause 7; 05.03 5.1.2). Faults seen: the handset read the CCCH on a split
// paging cycle the network did not page on (every new downlink TBF waited up to 1.9 s for its
// assignment), and an I frame with a full 760-octet information field was cut at 766 octets.
TEST_F(GprsIp, AcknowledgedDownlinkStreamOverFourTimeslotsFlowsWithoutStalls) {
  constexpr unsigned kCount = 40, kSize = 1400;
  const std::string out =
      Run("--ping 1,100 --multislot-class 12 --stream down," + std::to_string(kCount) + "," + std::to_string(kSize),
          "120s", "pdp-reliability 2\npcu ms-class=12 cs-up=2 cs-down=2\n", " pdch=4,2,3,5");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  const std::string want = "stream: down " + std::to_string(kCount) + " of " + std::to_string(kSize) +
                           " octets sent, " + std::to_string(kCount) + " arrived in ";
  const auto at = out.find(want);
  ASSERT_NE(at, std::string::npos) << out;
  const double span = std::strtod(out.c_str() + at + want.size(), nullptr);
  constexpr double kAllocation = 4 * 12 * 30 / 0.240;  // IP octets per second at most
  EXPECT_GT(span, 0.0) << out;
  EXPECT_LE(span, kCount * kSize / (0.5 * kAllocation)) << out;
  EXPECT_NE(out.find("out of sequence 0, lost 0, resent 0"), std::string::npos) << out;
  EXPECT_NE(out.find("bad FCS down 0"), std::string::npos) << out;
}

// Four PDCHs (timeslots 2 to 5) and a class 12 handset (GSM 05.02 Annex B: 4 received, 4 sent, 5
// in all) with CS-2 both ways: the downlink TBFs assigned on the CCCH are widened to the four
// timeslots on the PACCH, the uplink TBFs of the two-phase accesses take timeslots 2 and 3 (the
// USF read on both leaves no third; one asked for beside a widened downlink takes the timeslot
// the class leaves, 4); every ping and UDP echo is answered. tshark reads the assignments:
// TIMESLOT_ALLOCATION 0x3C (timeslots 2-5), USF on two timeslots.
TEST_F(GprsIp, PingsAndUdpOverFourTimeslotsWithCs2AreAllAnswered) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 20,1400 --udp 5,600 --multislot-class 12", "120s",
                              "pcu ms-class=12 cs-up=2 cs-down=2\n", " pdch=2,3,4,5");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 20 sent, 20 answered; udp 5 sent, 5 echoed; other N-PDUs 0"), std::string::npos) << out;
  // Data blocks on each of the four timeslots down and on timeslots 2 and 3 up (4 too beside a
  // widened downlink), none off the PDCHs.
  const std::size_t at = out.find("downlink data blocks by timeslot ");
  ASSERT_NE(at, std::string::npos) << out;
  unsigned down[8] = {}, up[8] = {};
  ASSERT_EQ(std::sscanf(out.c_str() + at,
                        "downlink data blocks by timeslot %u %u %u %u %u %u %u %u; uplink data blocks by timeslot "
                        "%u %u %u %u %u %u %u %u",
                        &down[0], &down[1], &down[2], &down[3], &down[4], &down[5], &down[6], &down[7], &up[0], &up[1],
                        &up[2], &up[3], &up[4], &up[5], &up[6], &up[7]),
            16)
      << out;
  for (unsigned t = 0; t < 8; ++t) {
    EXPECT_EQ(down[t] >= 100, t >= 2 && t <= 5) << "downlink timeslot " << t << ": " << down[t];
    if (t == 2 || t == 3) {
      EXPECT_GE(up[t], 100u) << "uplink timeslot " << t;
    }
    if (t < 2 || t > 5) {
      EXPECT_EQ(up[t], 0u) << "uplink timeslot " << t;
    }
  }
  const std::string pcap = (dir_ / "air.pcap").string();
  const auto alloc = tshark::fields(pcap, "gsm_rlcmac.dl.timeslot_allocation", "-e gsm_rlcmac.dl.timeslot_allocation");
  ASSERT_FALSE(alloc.empty());
  for (const std::string& a : alloc) EXPECT_EQ(a, "60");
  // Each PACKET UPLINK ASSIGNMENT: the header's USF (unused, 7) and USF 2 on timeslots 2 and 3.
  const auto usf = tshark::fields(pcap, "gsm_rlcmac.timeslot_allocation_power_ctrl_param.slot3_exist == 1",
                                  "-E occurrence=a -E aggregator=, -e gsm_rlcmac.usf");
  ASSERT_FALSE(usf.empty());
  for (const std::string& u : usf) EXPECT_EQ(u, "7,2,2");
  EXPECT_EQ(Count("_ws.malformed || _ws.expert.severity == error"), 0u);
}

// A downlink assigned on the PACCH while T3192 runs widens to the four timeslots of class 12; an
// uplink TBF asked for in its ack/nack then gets the one timeslot the class leaves beside it (4),
// not the PDCH's own (2). Its PACKET UPLINK ACK/NACKs go on that timeslot: a polled one is answered
// by the PACKET CONTROL ACKNOWLEDGEMENT in the block RRBP 0 names, 13 frames on, on the same
// timeslot (44.060 10.4.5), and no uplink TBF is given up for want of it.
TEST_F(GprsIp, AnUplinkTbfBesideAWidenedDownlinkAnswersEveryPollOfItsAckNacks) {
  if (!tshark::present()) return;
  const std::string out = Run("--ping 10,1400 --udp 10,600 --multislot-class 12", "120s",
                              "pcu ms-class=12 cs-up=2 cs-down=2 pacch-t3192=1\n", " pdch=2,3,4,5");
  ASSERT_NE(out.find(", nsapi 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ip: pings 10 sent, 10 answered; udp 10 sent, 10 echoed; other N-PDUs 0"), std::string::npos)
      << out;
  EXPECT_NE(out.find("uplink TBFs given up 0"), std::string::npos) << out;
  // Timeslot and time of each polled ack/nack and of each control acknowledgement.
  const std::string pcap = (dir_ / "air.pcap").string();
  const auto polls =
      tshark::fields(pcap, "gsm_rlcmac.dl.message_type == 9 && gsm_rlcmac.s_p == 1 && gsm_rlcmac.rrbp == 0",
                     "-E separator=, -e gsmtap.ts -e frame.time_relative");
  const auto acks =
      tshark::fields(pcap, "gsm_rlcmac.ul.message_type == 1", "-E separator=, -e gsmtap.ts -e frame.time_relative");
  ASSERT_FALSE(polls.empty());
  constexpr double kFrameS = 60.0 / 13 / 1000;  // a TDMA frame
  bool off_pacch = false;
  for (const std::string& p : polls) {
    unsigned ts = 0;
    double t = 0;
    ASSERT_EQ(std::sscanf(p.c_str(), "%u,%lf", &ts, &t), 2) << p;
    off_pacch = off_pacch || ts != 2;
    // The answer in the uplink block 13 frames on (its bursts three timeslots after the
    // downlink's), on the same timeslot.
    const bool answered = std::any_of(acks.begin(), acks.end(), [&](const std::string& a) {
      unsigned ats = 0;
      double at = 0;
      return std::sscanf(a.c_str(), "%u,%lf", &ats, &at) == 2 && ats == ts && at > t + 12.5 * kFrameS &&
             at < t + 13.5 * kFrameS;
    });
    EXPECT_TRUE(answered) << "polled ack/nack on timeslot " << ts << " at " << t << " s";
  }
  EXPECT_TRUE(off_pacch) << "no ack/nack off the PDCH's own timeslot: no uplink TBF beside the widened downlink";
}
