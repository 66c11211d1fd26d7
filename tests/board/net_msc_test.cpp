// The scripted network's switching side: the `--net` file and the answers to
// a handset's mobility-management messages (GSM 04.08), its downlink messages
// checked by tshark's DTAP dissector and its SRES/Kc by osmo-auc-gen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/net_msc.h"
#include "tshark_pdu.h"

extern "C" {
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

namespace {

using V = std::vector<std::uint8_t>;

V Hex(const std::string& h) {
  V v;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    v.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
  return v;
}
std::string HexOf(const V& v) {
  std::string s;
  char b[3];
  for (auto x : v) {
    std::snprintf(b, sizeof b, "%02x", x);
    s += b;
  }
  return s;
}

std::string OsmoAucGen(const std::string& ki, const std::string& rand) {
  const std::string cmd = "osmo-auc-gen -2 -a COMP128v1 -k " + ki + " -r " + rand + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {};
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  auto field = [&](const std::string& name) {
    const auto at = out.find(name + ":");
    if (at == std::string::npos) return std::string();
    std::string v = out.substr(at + name.size() + 1);
    v.erase(0, v.find_first_not_of(" \t"));
    return v.substr(0, v.find_first_of(" \t\r\n"));
  };
  return field("SRES") + field("Kc");
}

const char* kKi = "000102030405060708090a0b0c0d0e0f";
const char* kRand = "00112233445566778899aabbccddeeff";

std::string Script(const std::string& extra = "") {
  return std::string(
             "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=7 t3212=5 att=0\n"
             "cell arfcn=30 lac=2 ba=20\n"
             "subscriber imsi=001010000000001 ki=") +
         kKi + "\n" + extra;
}

// LOCATION UPDATING REQUEST (04.08 9.2.15): normal updating, CKSN 7, LAI
// 001 01 LAC 1, classmark 1, the identity, with send sequence number 1.
V LuRequest(const V& identity) {
  V m = {0x05, 0x48, 0x70, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x33, static_cast<std::uint8_t>(identity.size())};
  for (std::uint8_t b : identity) m.push_back(b);
  return m;
}
const V kImsi = {0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};  // 001010000000001
// CM SERVICE REQUEST (9.2.9): CKSN 0, mobile originating call, classmark 2, the IMSI.
const V kCmRequest = {0x05, 0x24, 0x01, 0x03, 0x57, 0x58, 0x86, 0x08, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
// IMSI DETACH INDICATION (9.2.12): classmark 1, the IMSI.
const V kImsiDetach = {0x05, 0x01, 0x33, 0x08, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};

TEST(NetScript, ParsesCellsSubscribersAndTheMscsChoices) {
  board::NetScript s;
  std::string error;
  ASSERT_TRUE(s.parse(Script("# comment\nreject lac=2 cause=13\nrand ffeeddccbbaa99887766554433221100\n"
                             "tmsi 12345678\ncm-service reject=17\nsubscriber card\n"),
                      &error))
      << error;
  ASSERT_EQ(s.cells.size(), 2u);
  EXPECT_EQ(s.cells[0].air.arfcn, 20);
  EXPECT_EQ(s.cells[0].cell_id, 7);
  EXPECT_EQ(s.cells[0].t3212, 5);
  EXPECT_FALSE(s.cells[0].att);
  EXPECT_TRUE(s.cells[1].att);
  EXPECT_EQ(s.cells[1].ba, (std::vector<std::uint16_t>{20}));
  EXPECT_EQ(s.reject_by_lac.at(2), 13);
  ASSERT_EQ(s.subscribers.size(), 1u);
  EXPECT_EQ(s.subscribers[0].imsi, "001010000000001");
  EXPECT_EQ(s.rand[0], 0xFF);
  EXPECT_EQ(s.first_tmsi, 0x12345678u);
  EXPECT_EQ(s.cm_answer, board::NetScript::CmAnswer::kReject);
  EXPECT_EQ(s.cm_cause, 17);
  EXPECT_TRUE(s.subscriber_from_card);
}

TEST(NetScript, RefusesEveryBadLineWithItsNumber) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"cell arfcn=0\n", "line 1: cell: bad arfcn '0'"},
      {"cell arfcn=125\n", "line 1: cell: bad arfcn '125'"},
      {"cell arfcn=20 lac=65534\n", "line 1: cell: bad lac '65534'"},
      {"cell arfcn=20\ncell arfcn=20\n", "line 2: cell: arfcn 20 given twice"},
      {"cell arfcn=20 ba=20\n", "line 1: cell: ba holds its own arfcn"},
      {"cell arfcn=20 mnc=1\n", "line 1: cell: bad mnc '1'"},
      {"cell arfcn=20 foo\n", "line 1: cell: bad attribute 'foo'"},
      {"cell bsic=3\n", "line 1: cell needs arfcn=1..124"},
      {"cell arfcn=20\nreject lac=1\n", "line 2: reject needs lac=N cause=N"},
      {"cell arfcn=20\nreject lac=1 cause=0\n", "line 2: reject: lac 1..65533, cause 1..255"},
      {"cell arfcn=20\nsubscriber imsi=12345 ki=00\n", "line 2: subscriber needs imsi= of 6..15 digits"},
      {"cell arfcn=20\nsubscriber imsi=001010000000001 ki=0011\n", "line 2: subscriber needs ki= of 32 hex digits"},
      {"cell arfcn=20\nsubscriber card x\n", "line 2: subscriber card takes nothing more"},
      {"cell arfcn=20\nauthenticate maybe\n", "line 2: bad statement 'authenticate maybe'"},
      {"cell arfcn=20\ntmsi ffffffff\n", "line 2: tmsi FFFFFFFF is no TMSI"},
      {"cell arfcn=20\ncm-service reject=0\n", "line 2: cm-service accept, reject=CAUSE or abort=CAUSE"},
      {"cell arfcn=20\nrand\n", "line 2: rand needs one value"},
      {"cell arfcn=20\nauthenticate no\n", "cipher a5/1 needs authenticate yes"},
      {"# nothing\n", "no cell"},
  };
  for (const Case& c : cases) {
    board::NetScript s;
    s.first_tmsi = 7;
    std::string error;
    EXPECT_FALSE(s.parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(s.first_tmsi, 7u) << "a refused file changes nothing";
  }
}

TEST(NetScript, TheCardsSubscriberComesFromItsProfile) {
  board::SimFiles card;
  ASSERT_TRUE(card.load_text(board::SimFiles::default_profile(), nullptr));
  board::NetSubscriber sub;
  ASSERT_TRUE(board::NetScript::subscriber_of(card, &sub));
  EXPECT_EQ(sub.imsi, "001010000000001");
  EXPECT_EQ(HexOf(V(sub.ki.begin(), sub.ki.end())), kKi);
  EXPECT_EQ(sub.algorithm, board::SimAlgorithm::kComp128v1);
}

// The cell's ATT flag goes into SI3's control channel description, as
// libosmogsm reads it.
TEST(NetScript, CellsAttFlagIsBroadcastInSi3) {
  board::NetScript s;
  ASSERT_TRUE(s.parse(Script(), nullptr));
  for (const auto& c : s.cells) {
    const auto b = board::NetCell::si3(c);
    const auto* si3 = reinterpret_cast<const gsm48_system_information_type_3*>(b.data());
    EXPECT_EQ(si3->control_channel_desc.att, c.att ? 1 : 0) << c.air.arfcn;
    EXPECT_EQ(si3->control_channel_desc.t3212, c.t3212);
  }
}

// The main road as the network plays it, every downlink message decoded by tshark.
TEST(NetMsc, LocationUpdateAuthenticatesCiphersAndAllocatesATmsi) {
  const std::string peer = OsmoAucGen(kKi, kRand);
  ASSERT_EQ(peer.size(), 24u) << "osmo-auc-gen gives SRES and Kc";
  board::NetScript s;
  ASSERT_TRUE(s.parse(Script("tmsi 0badcafe\n"), nullptr));
  board::NetMsc msc(s);
  const board::NetCell::Cell& cell = s.cells[0];
  std::vector<V> down;
  auto take = [&](const V& up) {
    auto out = msc.receive(up, cell);
    down.insert(down.end(), out.begin(), out.end());
    return out;
  };
  auto out = take(LuRequest(kImsi));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(HexOf(out[0]), "051200" + std::string(kRand)) << "AUTHENTICATION REQUEST, CKSN 0";
  EXPECT_EQ(HexOf(V(msc.expected_sres().begin(), msc.expected_sres().end())), peer.substr(0, 8));
  EXPECT_EQ(HexOf(V(msc.kc().begin(), msc.kc().end())), peer.substr(8));
  // AUTHENTICATION RESPONSE with the right SRES (send sequence number 2 in the type).
  out = take(Hex("0594" + peer.substr(0, 8)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(HexOf(out[0]), "063501") << "CIPHERING MODE COMMAND, A5/1";
  out = take(Hex("0632"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(HexOf(out[0]), "050200f11000011705f40badcafe") << "LU ACCEPT with the LAI and the new TMSI";
  EXPECT_EQ(msc.registrations().at("001010000000001").tmsi, 0u) << "the TMSI counts once completed";
  out = take(Hex("05db"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(HexOf(out[0]), "060d00") << "CHANNEL RELEASE";
  EXPECT_EQ(msc.registrations().at("001010000000001").tmsi, 0x0BADCAFEu);
  EXPECT_EQ(msc.location_updates(), 1u);

  // The next update by that TMSI needs no identity request.
  out = take(LuRequest({0xF4, 0x0B, 0xAD, 0xCA, 0xFE}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][1], 0x12);

  if (!tshark_pdu::available()) GTEST_SKIP() << "tshark not installed";
  const auto texts = tshark_pdu::dissect_each(down, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), down.size());
  const char* expected[] = {"Authentication Request", "Ciphering Mode Command", "Location Updating Accept",
                            "Channel Release", "Authentication Request"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NE(texts[i].find(expected[i]), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i].find("alformed"), std::string::npos) << texts[i];
  }
  EXPECT_NE(texts[2].find("(0x0badcafe)"), std::string::npos) << texts[2];
  EXPECT_NE(texts[2].find("Location Area Code (LAC): 0x0001"), std::string::npos) << texts[2];
}

TEST(NetMsc, RejectsAndRefusalsEndInAChannelRelease) {
  struct Case {
    const char* name;
    std::string extra;
    V first;   // the first uplink message
    V second;  // an answer to the first downlink one (empty: none)
    std::vector<std::string> down;
  };
  const Case cases[] = {
      {"reject cause of the LA", "reject lac=1 cause=13\n", LuRequest(kImsi), {}, {"05040d", "060d00"}},
      {"unknown IMSI", "", LuRequest({0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x20}), {}, {"050402", "060d00"}},
      {"wrong SRES", "", LuRequest(kImsi), Hex("051400000000"), {"051200" + std::string(kRand), "0511", "060d00"}},
      {"unknown TMSI asks the IMSI",
       "",
       LuRequest({0xF4, 1, 2, 3, 4}),
       Hex("0559080910100000000010"),
       {"051801", "051200" + std::string(kRand)}},
      {"CM service rejected", "cm-service reject=17\n", kCmRequest, {}, {"052211", "060d00"}},
      {"CM service aborted", "cm-service abort=6\n", kCmRequest, {}, {"052906", "060d00"}},
      {"IMSI detach", "", kImsiDetach, {}, {"060d00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board::NetScript s;
    ASSERT_TRUE(s.parse(Script(c.extra), nullptr));
    board::NetMsc msc(s);
    std::vector<std::string> down;
    for (const V& up : {c.first, c.second}) {
      if (up.empty()) continue;
      for (const V& m : msc.receive(up, s.cells[0])) down.push_back(HexOf(m));
    }
    EXPECT_EQ(down, c.down);
    EXPECT_EQ(msc.location_updates(), 0u);
  }
}

TEST(NetMsc, OutsideInputIsIgnoredAndLogged) {
  board::NetScript s;
  ASSERT_TRUE(s.parse(Script(), nullptr));
  board::NetMsc msc(s);
  const V inputs[] = {{},
                      {0x05},
                      {0x05, 0x08, 0x70},                                      // LU REQUEST cut short
                      {0x05, 0x08, 0x70, 0, 0xF1, 0x10, 0, 1, 0x33, 9, 0x09},  // identity beyond the message
                      {0x05, 0x14, 1, 2, 3, 4},                                // SRES nobody asked for
                      {0x05, 0x1B},                                            // completion out of place
                      {0x06, 0x32},                                            // ciphering completion out of place
                      {0x0F, 0x01, 0x02},                                      // unknown protocol
                      {0x05, 0x3F}};
  for (const V& in : inputs) EXPECT_TRUE(msc.receive(in, s.cells[0]).empty()) << HexOf(in);
  EXPECT_EQ(msc.log().size(), std::size(inputs));
}

}  // namespace
