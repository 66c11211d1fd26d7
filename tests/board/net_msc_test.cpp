// The scripted network's switching side: the `--net` file and the answers to
// a handset's mobility-management messages (GSM 04.08), its downlink messages
// checked by tshark's DTAP dissector and its SRES/Kc by osmo-auc-gen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/net_msc.h"
#include "gsm_auth_peer.h"
#include "tshark.h"

extern "C" {
#include <osmocom/gsm/protocol/gsm_04_08.h>
#include <osmocom/gsm/protocol/gsm_04_80.h>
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

const char* kKi = "000102030405060708090a0b0c0d0e0f";
const char* kRand = "00112233445566778899aabbccddeeff";

std::string Script(const std::string& extra = "") {
  return std::string(
             "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=7 t3212=5 att=0 pa-mfrms=9\n"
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
  EXPECT_EQ(s.cells[0].bs_pa_mfrms, 9);
  EXPECT_EQ(s.cells[1].bs_pa_mfrms, 2);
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
      {"cell arfcn=20 pa-mfrms=1\n", "line 1: cell: bad pa-mfrms '1'"},
      {"cell arfcn=20 pa-mfrms=10\n", "line 1: cell: bad pa-mfrms '10'"},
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
      {"cell arfcn=20\nmo-call reject=0\n", "line 2: mo-call answer or reject=CAUSE (1..127)"},
      {"cell arfcn=20\nmo-call maybe\n", "line 2: mo-call answer or reject=CAUSE (1..127)"},
      {"cell arfcn=20\nmo-sms error=128\n", "line 2: mo-sms ack or error=CAUSE (1..127)"},
      {"cell arfcn=20\nclear after=0\n", "line 2: clear after=SECONDS (1..3600)"},
      {"cell arfcn=20\nhold reject=0\n", "line 2: hold accept or reject=CAUSE (1..127)"},
      {"cell arfcn=20\nretrieve error=5\n", "line 2: retrieve accept or reject=CAUSE (1..127)"},
      {"cell arfcn=20\nmpty reject=5\n", "line 2: mpty accept or error=CODE (1..127)"},
      {"cell arfcn=20\nect error=128\n", "line 2: ect accept or error=CODE (1..127)"},
      {"cell arfcn=20\nmt-call from=12\n", "line 2: mt-call needs at=SECONDS (0..86400)"},
      {"cell arfcn=20\nmt-call at=5 from=12a\n", "line 2: mt-call: from= needs 1..20 digits"},
      {"cell arfcn=20\nmt-call at=5 to=1\n", "line 2: mt-call: unknown attribute"},
      {"cell arfcn=20\nmt-call at=5 bearer=modem\n", "line 2: mt-call: bearer=speech|data|fax"},
      {"cell arfcn=20\nmt-call at=5 rate=9600\n", "line 2: mt-call: rate= and ce= need bearer=data or fax"},
      {"cell arfcn=20\nmt-call at=5 bearer=data rate=2000\n", "line 2: mt-call: rate=300|1200|2400|4800|9600"},
      {"cell arfcn=20\nmt-call at=5 bearer=data ce=x\n", "line 2: mt-call: ce=t|nt"},
      {"cell arfcn=20\nmt-call at=5 ring=0\n", "line 2: mt-call: ring= needs SECONDS (1..600)"},
      {"cell arfcn=20\nmt-call at=5 bearer=fax rate=1200\n",
       "line 2: mt-call: no service carries that bearer (fax is transparent at 2400..9600, non-transparent data 9600)"},
      {"cell arfcn=20\nmt-call at=5 bearer=data ce=nt rate=4800\n",
       "line 2: mt-call: no service carries that bearer (fax is transparent at 2400..9600, non-transparent data 9600)"},
      {"cell arfcn=20\nmt-sms at=5\n", "line 2: mt-sms needs text=TEXT"},
      {"cell arfcn=20\nmt-sms at=5 text=\n", "line 2: mt-sms: text of 1..160 plain characters"},
      {"cell arfcn=20\nmt-sms at=5 text=cost $5\n", "line 2: mt-sms: text of 1..160 plain characters"},
      {"cell arfcn=20\nmt-sms at=5 text=" + std::string(161, 'a') + "\n",
       "line 2: mt-sms: text of 1..160 plain characters"},
      {"cell arfcn=20\nmt-sms at=5 tpdu=0005912143f5000062217112\n",
       "line 2: mt-sms: tpdu= needs 13..164 octets in hexadecimal"},
      {"cell arfcn=20\nmt-sms at=5 tpdu=0005912143f50000622171120000000\n",
       "line 2: mt-sms: tpdu= needs 13..164 octets in hexadecimal"},
      {"cell arfcn=20\nmt-sms at=5 tpdu=0005912143f5000062217112000000zz\n",
       "line 2: mt-sms: tpdu= needs 13..164 octets in hexadecimal"},
      {"cell arfcn=20\nmt-ussd at=5 tpdu=0005912143f500006221711200000000\n", "line 2: mt-ussd needs text=TEXT"},
      {"cell arfcn=20\nussd\n", "line 2: ussd: text of 1..160 plain characters"},
      {"cell arfcn=20\nussd a@b\n", "line 2: ussd: text of 1..160 plain characters"},
      {"cell arfcn=20\nussd-ask\n", "line 2: ussd-ask: text of 1..160 plain characters"},
      {"cell arfcn=20\nussd-phase 3\n", "line 2: bad statement 'ussd-phase 3'"},
      {"cell arfcn=20\nmt-ussd at=5\n", "line 2: mt-ussd needs text=TEXT"},
      {"cell arfcn=20\nmt-ussd at=5 from=12 text=hi\n", "line 2: mt-ussd: unknown attribute"},
      {"cell arfcn=20\nss cfx active number=1\n",
       "line 2: ss cfu|cfb|cfnry|cfnrc provisioned|registered|active|error=CODE [number=DIGITS] [time=5..30]"},
      {"cell arfcn=20\nss cfu active\n", "line 2: ss: active needs number=DIGITS"},
      {"cell arfcn=20\nss cfu provisioned number=12\n", "line 2: ss: a number is for registered or active"},
      {"cell arfcn=20\nss cfu active number=12a\n", "line 2: ss: number= needs 1..20 digits"},
      {"cell arfcn=20\nss cfnry active number=12 time=31\n", "line 2: ss: time= of 5..30 seconds"},
      {"cell arfcn=20\nss cfu error=0\n",
       "line 2: ss cfu|cfb|cfnry|cfnrc provisioned|registered|active|error=CODE [number=DIGITS] [time=5..30]"},
      {"cell arfcn=20\nss cfu active number=12 colour=red\n", "line 2: ss: unknown attribute"},
      {"cell arfcn=20\nnotify ringing\n",
       "line 2: notify waiting|held|retrieved|mpty|ect state=active|alerting [number=DIGITS]"},
      {"cell arfcn=20\nnotify held state=active\n",
       "line 2: notify waiting|held|retrieved|mpty|ect state=active|alerting [number=DIGITS]"},
      {"cell arfcn=20\nnotify ect state=held\n",
       "line 2: notify waiting|held|retrieved|mpty|ect state=active|alerting [number=DIGITS]"},
      {"cell arfcn=20\nnotify ect state=active number=12a\n", "line 2: notify ect: number= needs 1..20 digits"},
      {"cell arfcn=20\ndata-loss 50\n", "line 2: data-loss needs permille=N [seed=S]"},
      {"cell arfcn=20\ndata-loss permille=50 rate=3\n", "line 2: data-loss needs permille=N [seed=S]"},
      {"cell arfcn=20\ndata-loss permille=1001\n", "line 2: data-loss: permille 0..1000, seed 1..2147483647"},
      {"cell arfcn=20\ndata-loss permille=5 seed=0\n", "line 2: data-loss: permille 0..1000, seed 1..2147483647"},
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

// The cell's ATT flag and BS_PA_MFRMS go into SI3's control channel
// description, as libosmogsm reads it.
TEST(NetScript, CellsAttFlagIsBroadcastInSi3) {
  board::NetScript s;
  ASSERT_TRUE(s.parse(Script(), nullptr));
  for (const auto& c : s.cells) {
    const auto b = board::NetCell::si3(c);
    const auto* si3 = reinterpret_cast<const gsm48_system_information_type_3*>(b.data());
    EXPECT_EQ(si3->control_channel_desc.att, c.att ? 1 : 0) << c.air.arfcn;
    EXPECT_EQ(si3->control_channel_desc.t3212, c.t3212);
    // BS_PA_MFRMS coded as its value less 2 (04.08 10.5.2.11).
    EXPECT_EQ(si3->control_channel_desc.bs_pa_mfrms + 2, c.bs_pa_mfrms);
  }
}

// The main road as the network plays it, every downlink message decoded by tshark.
TEST(NetMsc, LocationUpdateAuthenticatesCiphersAndAllocatesATmsi) {
  const std::string peer = auth_peer::OsmoSresKc(kKi, kRand);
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

  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(down, "gsm_a_dtap");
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

// ---- Calls, supplementary services, short messages --------------------------------------------

TEST(NetScript, ParsesTheCallAndMessageStatements) {
  board::NetScript s;
  ASSERT_TRUE(s.parse(Script("mo-call reject=17\nclear after=30\nmt-call at=12 from=5551234\nmt-call at=40\n"
                             "ussd Your balance is 42.00  \nmo-sms error=42\n"
                             "mt-sms at=20 from=99 text=See you at 8, ok?\n"
                             "ss cfnry active number=5551234 time=20\nss cfb error=13\nss cfu provisioned\n"
                             "ussd-ask Which one?\nmt-ussd at=7 text=Menu 1  \n"),
                      nullptr));
  EXPECT_FALSE(s.mo_call_answer);
  EXPECT_EQ(s.mo_call_cause, 17);
  EXPECT_EQ(s.data_loss_permille, 0) << "a clean channel unless a data-loss line says otherwise";
  board::NetScript lossy;
  ASSERT_TRUE(lossy.parse(Script("data-loss permille=50 seed=9\n"), nullptr));
  EXPECT_EQ(lossy.data_loss_permille, 50);
  EXPECT_EQ(lossy.data_loss_seed, 9u);
  ASSERT_TRUE(s.clear_after.has_value());
  EXPECT_EQ(*s.clear_after, 30.0);
  ASSERT_EQ(s.mt_calls.size(), 2u);
  EXPECT_EQ(s.mt_calls[0].at, 12.0);
  EXPECT_EQ(s.mt_calls[0].from, "5551234");
  EXPECT_EQ(s.mt_calls[1].from, "1234");
  EXPECT_EQ(s.ussd_answer, "Your balance is 42.00");
  EXPECT_EQ(s.ussd_ask, "Which one?");
  ASSERT_EQ(s.mt_ussd.size(), 1u);
  EXPECT_EQ(s.mt_ussd[0].at, 7.0);
  EXPECT_EQ(s.mt_ussd[0].text, "Menu 1");
  // SS-Status bits (TS 29.002): provisioned 4, registered 2, active 1.
  ASSERT_EQ(s.forwarding.size(), 3u);
  EXPECT_EQ(s.forwarding.at(0x2A).status, 0x07);
  EXPECT_EQ(s.forwarding.at(0x2A).number, "5551234");
  EXPECT_EQ(s.forwarding.at(0x2A).no_reply, 20);
  EXPECT_EQ(s.forwarding.at(0x29).error, 13);
  EXPECT_EQ(s.forwarding.at(0x21).status, 0x04);
  EXPECT_FALSE(s.mo_sms_ack);
  EXPECT_EQ(s.mo_sms_cause, 42);
  ASSERT_EQ(s.mt_sms.size(), 1u);
  EXPECT_EQ(s.mt_sms[0].from, "99");
  EXPECT_EQ(s.mt_sms[0].text, "See you at 8, ok?");
}

// Times take the command line's units (whole seconds): bare numbers stay seconds.
TEST(NetScript, TimesTakeUnitsOfWholeSeconds) {
  board::NetScript s;
  ASSERT_TRUE(s.parse(Script("clear after=2min\nmt-call at=20s from=5551234 ring=1min\nmt-sms at=1h text=x\n"
                             "mt-ussd at=3000ms text=y\nss cfnry active number=5551234 time=25s\n"),
                      nullptr));
  ASSERT_TRUE(s.clear_after.has_value());
  EXPECT_EQ(*s.clear_after, 120.0);
  ASSERT_EQ(s.mt_calls.size(), 1u);
  EXPECT_EQ(s.mt_calls[0].at, 20.0);
  ASSERT_TRUE(s.mt_calls[0].ring.has_value());
  EXPECT_EQ(*s.mt_calls[0].ring, 60.0);
  ASSERT_EQ(s.mt_sms.size(), 1u);
  EXPECT_EQ(s.mt_sms[0].at, 3600.0);
  ASSERT_EQ(s.mt_ussd.size(), 1u);
  EXPECT_EQ(s.mt_ussd[0].at, 3.0);
  EXPECT_EQ(s.forwarding.at(0x2A).no_reply, 25);
  for (const char* bad : {"mt-call at=20sec\n", "mt-call at=1500ms\n", "mt-call at=25h\n", "mt-call at=s\n",
                          "mt-call at=-1s\n", "clear after=2d\n"}) {
    SCOPED_TRACE(bad);
    board::NetScript t;
    std::string error;
    EXPECT_FALSE(t.parse(Script(bad), &error));
    EXPECT_NE(error.find("line "), std::string::npos) << error;
  }
}

// An MSC without authentication or ciphering: CM SERVICE REQUEST is accepted at once.
board::NetScript PlainScript(const std::string& extra) {
  board::NetScript s;
  EXPECT_TRUE(s.parse(Script("authenticate no\ncipher none\n" + extra), nullptr));
  return s;
}

std::vector<std::string> Down(const std::vector<board::NetMsc::Down>& out) {
  std::vector<std::string> v;
  for (const auto& d : out) v.push_back(std::to_string(d.sapi) + ":" + HexOf(d.l3));
  return v;
}

// GSM 04.08 5.2.1 and 5.4: the network's part of a call the handset makes, on transaction 0.
TEST(NetMsc, CallScriptAnswersSetupAssignsTheTchAndClearsBothWays) {
  const board::NetScript s = PlainScript("clear after=10\n");
  board::NetMsc msc(s);
  const auto& cell = s.cells[0];  // ARFCN 20, BSIC 7
  EXPECT_EQ(Down(msc.receive_on(0, kCmRequest, cell)), std::vector<std::string>{"0:0521"});
  // SETUP (speech, called party 1234567): CALL PROCEEDING and ASSIGNMENT COMMAND to TCH/F + ACCHs on TN 2,
  // TSC 7 (the BCC), ARFCN 20, power level 5, channel mode speech full rate version 1 (04.08 9.1.2).
  EXPECT_EQ(Down(msc.receive_on(0,
                                Hex("030504022080"
                                    "5e0581214365f7"),
                                cell)),
            (std::vector<std::string>{"0:8302", "0:062e0ae014056301"}));
  EXPECT_TRUE(msc.take_assignment());
  EXPECT_FALSE(msc.take_assignment()) << "taken once";
  EXPECT_EQ(Down(msc.receive_on(0, Hex("0629"), cell)), (std::vector<std::string>{"0:8301", "0:8307"}));
  msc.tick(1.0, cell);
  EXPECT_TRUE(Down(msc.receive_on(0, Hex("034f"), cell)).empty());  // CONNECT ACK with N(SD) 1
  // DTMF, hold and retrieve acknowledged; the keypad digit echoed.
  EXPECT_EQ(Down(msc.receive_on(0, Hex("03352c35"), cell)), std::vector<std::string>{"0:83362c35"});
  EXPECT_EQ(Down(msc.receive_on(0, Hex("0331"), cell)), std::vector<std::string>{"0:8332"});
  EXPECT_EQ(Down(msc.receive_on(0, Hex("0318"), cell)), std::vector<std::string>{"0:8319"});
  EXPECT_EQ(Down(msc.receive_on(0, Hex("031c"), cell)), std::vector<std::string>{"0:831d"});
  // The network clears 10 s after CONNECT ACKNOWLEDGE: DISCONNECT normal clearing (16).
  EXPECT_TRUE(msc.tick(10.9, cell).empty());
  EXPECT_EQ(Down(msc.tick(11.0, cell)), std::vector<std::string>{"0:832502e290"});
  EXPECT_EQ(Down(msc.receive_on(0, Hex("032d"), cell)), (std::vector<std::string>{"0:832a", "0:060d00"}));

  // Cleared by the handset: DISCONNECT -> RELEASE -> RELEASE COMPLETE -> CHANNEL RELEASE.
  board::NetMsc msc2(s);
  msc2.receive_on(0, kCmRequest, cell);
  msc2.receive_on(0, Hex("0305040160"), cell);
  msc2.receive_on(0, Hex("0629"), cell);
  msc2.receive_on(0, Hex("030f"), cell);
  EXPECT_EQ(Down(msc2.receive_on(0, Hex("032502e090"), cell)), std::vector<std::string>{"0:832d"});
  EXPECT_EQ(Down(msc2.receive_on(0, Hex("032a"), cell)), std::vector<std::string>{"0:060d00"});
}

// GSM 04.83 (hold), 04.84 (multiparty) and 04.91 (explicit call transfer) on
// the network side of an active call, as scripted. Causes in the mandatory
// cause LV (coding GSM, public network serving the local user); components of
// GSM 04.80 3.6 in the FACILITY message's facility LV (04.08 9.3.9).
TEST(NetMsc, HoldRetrieveMultipartyAndTransferAnswerAsScripted) {
  // FACILITY with an invoke, ID 5: buildMPTY (124), explicitCT (126), holdMPTY (123).
  const V mpty =
      Hex("033a08a1060201050201"
          "7c");
  const V ect =
      Hex("033a08a1060201050201"
          "7e");
  const V hold_mpty =
      Hex("033a08a1060201050201"
          "7b");
  struct Step {
    V up;
    std::vector<std::string> down;
  };
  struct Case {
    const char* script;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"",
       {{Hex("0318"), {"0:8319"}},
        {Hex("0318"), {"0:831a02e2e5"}},  // already held: cause 101
        {Hex("031c"), {"0:831d"}},
        {Hex("031c"), {"0:831e02e2e5"}},  // not held: cause 101
        {mpty, {"0:833a05a203020105"}},
        {hold_mpty, {"0:833a08a406020105810101"}},  // unrecognizedOperation
        {ect, {"0:833a05a203020105", "0:832502e290"}}}},
      {"hold reject=29\n", {{Hex("0318"), {"0:831a02e29d"}}, {Hex("031c"), {"0:831e02e2e5"}}}},
      {"retrieve reject=47\n", {{Hex("0318"), {"0:8319"}}, {Hex("031c"), {"0:831e02e2af"}}}},
      // maxNumberOfMPTY-ParticipantsExceeded (126); resourcesNotAvailable (127): the call stays.
      {"mpty error=126\nect error=127\n",
       {{mpty, {"0:833a08a30602010502017e"}}, {ect, {"0:833a08a30602010502017f"}}, {Hex("0318"), {"0:8319"}}}},
  };
  std::vector<V> answers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const board::NetScript s = PlainScript(c.script);
    board::NetMsc msc(s);
    const auto& cell = s.cells[0];
    msc.receive_on(0, kCmRequest, cell);
    msc.receive_on(0, Hex("0305040160"), cell);
    msc.receive_on(0, Hex("0629"), cell);
    msc.receive_on(0, Hex("030f"), cell);
    for (const Step& st : c.steps) {
      SCOPED_TRACE(HexOf(st.up));
      const auto down = msc.receive_on(0, st.up, cell);
      EXPECT_EQ(Down(down), st.down);
      for (const auto& d : down) answers.push_back(d.l3);
    }
  }
  // Nothing of this before the call is active.
  const board::NetScript s = PlainScript("");
  board::NetMsc msc(s);
  msc.receive_on(0, kCmRequest, s.cells[0]);
  EXPECT_TRUE(msc.receive_on(0, Hex("0318"), s.cells[0]).empty());
  EXPECT_TRUE(msc.receive_on(0, mpty, s.cells[0]).empty());

  // The codes as libosmogsm names them.
  EXPECT_EQ(mpty.back(), GSM0480_OP_CODE_BUILD_MPTY);
  EXPECT_EQ(hold_mpty.back(), GSM0480_OP_CODE_HOLD_MPTY);
  EXPECT_EQ(s.mpty_error, 0);
  board::NetScript errors;
  ASSERT_TRUE(errors.parse(Script("mpty error=126\nect error=127\n"), nullptr));
  EXPECT_EQ(errors.mpty_error, GSM0480_ERR_CODE_MAX_MPTY_PARTICIPANTS);
  EXPECT_EQ(errors.ect_error, GSM0480_ERR_CODE_RESOURCES_NOT_AVAILABLE);

  if (!tshark::present()) return;
  // The handset's invokes as tshark names their operations, then every answer.
  std::vector<V> msgs = {mpty, ect};
  msgs.insert(msgs.end(), answers.begin(), answers.end());
  const auto texts = tshark::dissect_each(msgs, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), msgs.size());
  for (const auto& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(texts[0].find("buildMPTY"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("explicitCT"), std::string::npos) << texts[1];
  std::string all;
  for (std::size_t i = 2; i < texts.size(); ++i) all += texts[i];
  for (const char* want : {"Hold Acknowledge", "Hold Reject", "Retrieve Acknowledge", "Retrieve Reject",
                           "Message not compatible with protocol state", "Facility rejected", "returnResultLast",
                           "returnError", "invokeProblem: unrecognizedOperation", "Normal call clearing"})
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
}

TEST(NetMsc, RefusedCallAndMessagesOutOfPlace) {
  const board::NetScript s = PlainScript("mo-call reject=17\n");
  board::NetMsc msc(s);
  const auto& cell = s.cells[0];
  // CC before the connection stands is nobody's: ignored.
  EXPECT_TRUE(msc.receive_on(0, Hex("0305040160"), cell).empty());
  msc.receive_on(0, kCmRequest, cell);
  // User busy: DISCONNECT with cause 17, no assignment.
  EXPECT_EQ(Down(msc.receive_on(0, Hex("0305040160"), cell)), std::vector<std::string>{"0:832502e291"});
  EXPECT_FALSE(msc.take_assignment());
  // A second SETUP, a CONNECT for nothing, DTMF before the call is active: ignored.
  EXPECT_TRUE(msc.receive_on(0, Hex("0305040160"), cell).empty());
  EXPECT_TRUE(msc.receive_on(0, Hex("0307"), cell).empty());
  EXPECT_TRUE(msc.receive_on(0, Hex("03352c31"), cell).empty());
  EXPECT_TRUE(msc.receive_on(0, Hex("0335"), cell).empty());
  EXPECT_EQ(Down(msc.receive_on(0, Hex("032d"), cell)), (std::vector<std::string>{"0:832a", "0:060d00"}));
}

// GSM 04.80 3.7.2 and 04.11 5.3: USSD answered in RELEASE COMPLETE; short messages on SAPI 3.
TEST(NetMsc, UssdAndShortMessagesAreAnswered) {
  const board::NetScript s = PlainScript("ussd OK\nmo-sms error=42\n");
  const auto& cell = s.cells[0];
  {
    board::NetMsc msc(s);
    msc.receive_on(0, kCmRequest, cell);
    // REGISTER with processUnstructuredSS-Request "*100#" (dcs 0x0F), invoke ID 1.
    const V reg = Hex("0b3b1c13a11102010102013b300904010f0405aa180c3602");
    // returnResult: invoke ID 1, opcode 59, dcs 0x0F, "OK" packed (4F 25).
    // RELEASE COMPLETE with returnResult (A2): invoke ID 1, opcode 59, dcs 0x0F and "OK" packed (CF 25).
    EXPECT_EQ(Down(msc.receive_on(0, reg, cell)), (std::vector<std::string>{"0:8b2a1c13a2110201013"
                                                                            "00c02013b300704010f0402cf25",
                                                                            "0:060d00"}));
  }
  {
    board::NetMsc msc(s);
    msc.receive_on(0, kCmRequest, cell);
    // REGISTER without a facility: RELEASE COMPLETE cause 96.
    EXPECT_EQ(Down(msc.receive_on(0, Hex("0b3b"), cell)), (std::vector<std::string>{"0:8b2a0802e2e0", "0:060d00"}));
  }
  {
    board::NetMsc msc(s);
    const V cm_sms = {0x05, 0x24, 0x04, 0x03, 0x57, 0x58, 0x86, 0x08, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
    msc.receive_on(0, cm_sms, cell);
    // CP-DATA with RP-DATA (MS to network), reference 5, SC +123456, SUBMIT "hello".
    const V cp =
        Hex("0901170005000491214365"
            "0e010004812143000005e8329bfd06");
    // CP-ACK, then CP-DATA with RP-ERROR (network to MS) for reference 5, cause 42.
    EXPECT_EQ(Down(msc.receive_on(3, cp, cell)), (std::vector<std::string>{"3:8904", "3:8901040505012a"}));
    // The handset's CP-ACK of the RP-ERROR ends the connection.
    EXPECT_EQ(Down(msc.receive_on(3, Hex("0904"), cell)), std::vector<std::string>{"0:060d00"});
  }
  {
    board::NetMsc msc(s);
    msc.receive_on(0, kCmRequest, cell);
    // RP-DATA whose user data passes the CP length: CP-ERROR 96; SMS on SAPI 0 is not taken.
    EXPECT_TRUE(msc.receive_on(0, Hex("09010400050000"), cell).empty());
    EXPECT_EQ(Down(msc.receive_on(3, Hex("090106000500000009"), cell)), std::vector<std::string>{"3:891060"});
    // The channel goes a second later, once the CP-ERROR is on its way.
    EXPECT_EQ(Down(msc.tick(1.0, cell)), std::vector<std::string>{"0:060d00"});
  }
}

// GSM 04.80 / 3GPP TS 24.082 call forwarding on one SS transaction each: the REGISTER's invoke
// (TS 29.002 BER) gets RELEASE COMPLETE with the result, error or reject, then the channel goes;
// what registration, erasure, activation and deactivation do is what the next interrogation reads.
TEST(NetMsc, ForwardingOperationsAreAnsweredInReleaseComplete) {
  const board::NetScript s = PlainScript("ss cfu active number=0123456789\nss cfnry error=13\n");
  const auto& cell = s.cells[0];
  board::NetMsc msc(s);
  // REGISTER (TI 0) with the invoke: ID, operation, the argument; SS-ForBS-Code {ss-Code} for
  // 0x21 cfu, 0x29 cfb, 0x2A cfnry.
  auto reg = [](const std::string& component) {
    return Hex("0b3b1c" + HexOf({static_cast<std::uint8_t>(component.size() / 2)}) + component);
  };
  const struct {
    const char* what;
    std::string up, down;
  } rows[] = {
      // interrogateSS: forwardingFeatureList [3] {telephony [3] 0x11, status [4] 07, number [5]}.
      {"interrogation", "a10b02010102010e3003040121",
       "8b2a1c1ca21a020101301502010ea310300e8301118401078506811032547698"},
      // deactivateSS: forwardingInfo [0] {ss-Code, forwardingFeatureList}, status 06.
      {"deactivation", "a10b02010202010d3003040121",
       "8b2a1c21a21f020102301a02010da0150401213010300e8301118401068506811032547698"},
      {"interrogation of the deactivated", "a10b02010302010e3003040121",
       "8b2a1c1ca21a020103301502010ea310300e8301118401068506811032547698"},
      // eraseSS: no number, provisioned only.
      {"erasure", "a10b02010402010b3003040121", "8b2a1c19a217020104301202010ba00d04012130083006830111840104"},
      // interrogateSS of nothing registered: ss-Status [0] alone.
      {"interrogation of the erased", "a10b02010502010e3003040121", "8b2a1c0da20b020105300602010e800104"},
      // activateSS of nothing registered: returnError illegalSS-Operation (16).
      {"activation of nothing", "a10b02010602010c3003040121", "8b2a1c08a306020106020110"},
      // registerSS with forwardedToNumber [4] 5551234: registered and active.
      {"registration", "a11202010702010a300a040121840581551532f4",
       "8b2a1c20a21e020107301902010aa0140401213 00f300d830111840107850581551532f4"},
      // A code the script does not provision: returnError ss-NotAvailable (18); a scripted error.
      {"unprovisioned code", "a10b02010802010e3003040129", "8b2a1c08a306020108020112"},
      {"scripted error", "a10b02010b02010e300304012a", "8b2a1c08a30602010b02010d"},
      // An operation the network does not know, an argument without ss-Code: reject, invoke
      // problem [1] unrecognizedOperation (1), mistypedParameter (2).
      {"unknown operation", "a106020109020163", "8b2a1c08a406020109810101"},
      {"no argument", "a10602010a02010e", "8b2a1c08a40602010a810102"},
      {"argument past its length", "a10b02010c02010e3003040521", "8b2a1c08a40602010c810102"},
  };
  for (const auto& r : rows) {
    std::string down = r.down;
    down.erase(std::remove(down.begin(), down.end(), ' '), down.end());
    EXPECT_EQ(Down(msc.receive_on(0, kCmRequest, cell)), std::vector<std::string>{"0:0521"}) << r.what;
    EXPECT_EQ(Down(msc.receive_on(0, reg(r.up), cell)), (std::vector<std::string>{"0:" + down, "0:060d00"})) << r.what;
  }
  // Facilities not read as a component (outside input): RELEASE COMPLETE cause 96. The IE past the
  // message, a component past the IE, an indefinite length, a two-octet tag, no invoke ID.
  for (const char* bad : {"0b3b1c0da10b020101", "0b3b1c05a10b02010102", "0b3b1c0ba1800201010201 0e0000",
                          "0b3b1c06bf1f03020101", "0b3b1c05a10302010e", "0b3b1c02a100"}) {
    std::string up = bad;
    up.erase(std::remove(up.begin(), up.end(), ' '), up.end());
    msc.receive_on(0, kCmRequest, cell);
    EXPECT_EQ(Down(msc.receive_on(0, Hex(up), cell)), (std::vector<std::string>{"0:8b2a0802e2e0", "0:060d00"})) << bad;
  }
  // A REGISTER with the SS version indicator after the facility is read the same.
  msc.receive_on(0, kCmRequest, cell);
  EXPECT_EQ(Down(msc.receive_on(0, Hex("0b3b1c0da10b02010d02010e30030401297f0100"), cell)),
            (std::vector<std::string>{"0:8b2a1c08a30602010d020112", "0:060d00"}));
}

// GSM 04.90 phase 1: processUnstructuredSS-Request rejected (unrecognizedOperation), the
// processUnstructuredSS-Data (op 19) answered with SS-UserData (IA5String).
TEST(NetMsc, PhaseOneNetworkRejectsTheRequestAndAnswersTheData) {
  const board::NetScript s = PlainScript("ussd-phase 1\nussd OK\n");
  const auto& cell = s.cells[0];
  board::NetMsc msc(s);
  msc.receive_on(0, kCmRequest, cell);
  EXPECT_EQ(Down(msc.receive_on(0, Hex("0b3b1c13a11102010102013b300904010f0405aa180c3602"), cell)),
            (std::vector<std::string>{"0:8b2a1c08a406020101810101", "0:060d00"}));
  msc.receive_on(0, kCmRequest, cell);
  EXPECT_EQ(Down(msc.receive_on(0, Hex("0b3b1c0fa10d02010102011316052a31303023"), cell)),
            (std::vector<std::string>{"0:8b2a1c0ea20c020101300702011316024f4b", "0:060d00"}));
}

// GSM 04.90: the network asks back in a FACILITY (unstructuredSS-Request) before its answer; the
// handset's FACILITY with the returnResult gets RELEASE COMPLETE with the answer.
TEST(NetMsc, UssdQuestionAndNetworkRequestRunInFacilities) {
  board::NetScript s = PlainScript("ussd-ask Reply 1\nussd Done\nmt-ussd at=5 text=Menu\n");
  s.subscribers[0].tmsi = 0x0BADCAFE;
  s.subscribers[0].lac = 1;
  const auto& cell = s.cells[0];
  board::NetMsc msc(s);
  msc.receive_on(0, kCmRequest, cell);
  const auto asked = msc.receive_on(0, Hex("0b3b1c13a11102010102013b300904010f0405aa180c3602"), cell);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(HexOf(asked[0].l3).substr(0, 4), "8b3a");
  // Anything but the answer to the question is ignored: another REGISTER, a FACILITY of another TI.
  EXPECT_TRUE(msc.receive_on(0, Hex("0b3b1c13a11102010102013b300904010f0405aa180c3602"), cell).empty());
  EXPECT_TRUE(msc.receive_on(0, Hex("1b3a12a210020102300b02013c300604010f040131"), cell).empty());
  // The handset's returnResult for the network's invoke ID 2: USSD-Res "1".
  const auto done = msc.receive_on(0, Hex("0b3a12a210020102300b02013c300604010f040131"), cell);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(HexOf(done[0].l3).substr(0, 4), "8b2a");
  EXPECT_EQ(HexOf(done[1].l3), "060d00");
  EXPECT_NE(std::find(msc.log().begin(), msc.log().end(), "FACILITY returnResult \"1\""), msc.log().end());

  // The network's request: paged, then REGISTER on its TI 0 (flag 0) after the PAGING RESPONSE.
  msc.tick(5.0, cell);
  ASSERT_EQ(msc.take_pages().size(), 1u);
  const auto mt = msc.receive_on(0, Hex("0627070357588605f40badcafe"), cell);
  ASSERT_EQ(mt.size(), 1u);
  EXPECT_EQ(HexOf(mt[0].l3).substr(0, 4), "0b3b");
  // The handset's FACILITY (TI flag 1) with the returnResult of invoke 1: RELEASE COMPLETE.
  EXPECT_EQ(Down(msc.receive_on(0, Hex("8b3a12a210020101300b02013c300604010f040131"), cell)),
            (std::vector<std::string>{"0:0b2a", "0:060d00"}));

  const std::vector<V> msgs = {asked[0].l3, done[0].l3, mt[0].l3};
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(msgs, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), msgs.size());
  for (const auto& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(texts[0].find("Facility"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("unstructuredSS-Request"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("USSD String: Reply 1"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("processUnstructuredSS-Request"), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find("USSD String: Done"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("Register"), std::string::npos) << texts[2];
  EXPECT_NE(texts[2].find("USSD String: Menu"), std::string::npos) << texts[2];
}

// The network's forwarding answers as tshark's GSM MAP decoder reads them.
TEST(NetMsc, ForwardingResultsAreWhatTsharkReads) {
  if (!tshark::present()) return;
  board::NetScript::Forwarding f;
  f.status = 0x07;
  f.number = "0123456789";
  f.no_reply = 20;
  const V interrogation = board::NetMsc::ss_message_with(
      0x8b, 0x2a,
      board::NetMsc::return_result(1, 14, board::NetMsc::ber(0xA3, board::NetMsc::forwarding_feature(0x11, f))));
  const V error = board::NetMsc::ss_message_with(0x8b, 0x2a, board::NetMsc::return_error(1, 18));
  const auto texts = tshark::dissect_each({interrogation, error}, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), 2u);
  for (const auto& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(texts[0].find("interrogateSS"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("forwardingFeatureList"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("0123456789"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("noReplyConditionTime: 20"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("ss-NotAvailable"), std::string::npos) << texts[1];
  // Long-form lengths (X.690 8.1.3.5).
  EXPECT_EQ(HexOf(board::NetMsc::ber(0x04, V(200, 0))).substr(0, 6),
            "048"
            "1c8");
  EXPECT_EQ(HexOf(board::NetMsc::ber(0x04, V(300, 0))).substr(0, 8), "0482012c");
}

// GSM 03.40 9.2.2.1 and 03.38 6.1.2.1: the DELIVER of "hello" from 1234.
TEST(NetMsc, DeliverAndSevenBitPackingFollowTheStandard) {
  EXPECT_EQ(HexOf(board::NetMsc::pack7("hello")), "e8329bfd06");
  EXPECT_EQ(HexOf(board::NetMsc::pack7("12345678")), "31d98c56b3dd70");
  EXPECT_EQ(HexOf(board::NetMsc::sms_deliver("1234", "hello", {0x62, 0x21, 0x71, 0x12, 0x00, 0x00, 0x00})),
            "040481214300006221711200000005e8329bfd06");
  EXPECT_TRUE(board::NetMsc::text_ok("See you at 8, ok?", 160));
  EXPECT_FALSE(board::NetMsc::text_ok("", 160));
  EXPECT_FALSE(board::NetMsc::text_ok("a@b", 160));
  EXPECT_FALSE(board::NetMsc::text_ok("$", 160));
  EXPECT_FALSE(board::NetMsc::text_ok("abc", 2));
}

// A scripted call at a time: paging by TMSI, again after 5 s, the PAGING RESPONSE gets the SETUP.
TEST(NetMsc, ScriptedCallPagesTheSubscriberAndSetsUpOnTheResponse) {
  board::NetScript s = PlainScript("mt-call at=5 from=5551234\nmt-sms at=6 text=hi\n");
  s.subscribers[0].tmsi = 0x0BADCAFE;
  s.subscribers[0].lac = 1;
  board::NetMsc msc(s);
  const auto& cell = s.cells[0];
  msc.tick(4.9, cell);
  EXPECT_TRUE(msc.take_pages().empty());
  msc.tick(5.0, cell);
  auto pages = msc.take_pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].who.imsi.empty());
  EXPECT_EQ(pages[0].who.tmsi, 0x0BADCAFEu);
  EXPECT_EQ(pages[0].imsi, "001010000000001");
  msc.tick(9.9, cell);
  EXPECT_TRUE(msc.take_pages().empty()) << "not again within 5 s";
  msc.tick(10.0, cell);
  EXPECT_EQ(msc.take_pages().size(), 1u);
  // PAGING RESPONSE (04.08 9.1.25): CKSN 7, classmark 2, the TMSI.
  const V response =
      Hex("06270703575886"
          "05f40badcafe");
  // SETUP on TI 0 (flag 0): bearer capability speech full rate only, calling party 5551234.
  EXPECT_EQ(Down(msc.receive_on(0, response, cell)), std::vector<std::string>{"0:03050401a05c0581551532f4"});
  // CALL CONFIRMED -> assignment; CONNECT -> CONNECT ACKNOWLEDGE.
  EXPECT_EQ(Down(msc.receive_on(0, Hex("8308"), cell)), std::vector<std::string>{"0:062e0ae014056301"});
  EXPECT_TRUE(msc.take_assignment());
  EXPECT_TRUE(msc.receive_on(0, Hex("8301"), cell).empty());
  EXPECT_EQ(Down(msc.receive_on(0, Hex("8307"), cell)), std::vector<std::string>{"0:030f"});
  EXPECT_EQ(Down(msc.receive_on(0, Hex("832d"), cell)), (std::vector<std::string>{"0:032a", "0:060d00"}));
  // Then the short message: paged, its CP-DATA on SAPI 3 once the response stands.
  msc.tick(11.0, cell);
  EXPECT_EQ(msc.take_pages().size(), 1u);
  const auto sms = Down(msc.receive_on(0, response, cell));
  EXPECT_TRUE(msc.take_sapi3());
  // RP-DATA network to MS, reference 1, SC +123456, the DELIVER of "hi" from 1234.
  EXPECT_EQ(sms, std::vector<std::string>{"3:09011a"
                                          "0101"
                                          "0491214365"
                                          "00"
                                          "11"
                                          "04048121430000"
                                          "62217112000000"
                                          "02e834"});
  EXPECT_TRUE(msc.receive_on(3, Hex("8904"), cell).empty()) << "the CP-ACK of the network's RP-DATA";
  EXPECT_EQ(Down(msc.receive_on(3,
                                Hex("89010202"
                                    "01"),
                                cell)),
            std::vector<std::string>{"3:0904"});
  EXPECT_TRUE(msc.tick(11.5, cell).empty());
  EXPECT_EQ(Down(msc.tick(12.1, cell)), std::vector<std::string>{"0:060d00"}) << "released a second later";
}

// A scripted call with a ring time nobody answers: that long after the handset's ALERTING the caller
// gives up and the network clears the call before its answer (24.008 5.4.3: DISCONNECT, cause 16
// normal clearing, location public network serving the local user); the handset's RELEASE gets
// RELEASE COMPLETE and the channel goes. A call answered in time keeps going.
TEST(NetMsc, AScriptedCallNobodyAnswersIsClearedWhenTheCallerGivesUp) {
  board::NetScript s = PlainScript("mt-call at=5 from=5551234 ring=3\nmt-call at=20 from=5551234 ring=3\n");
  s.subscribers[0].tmsi = 0x0BADCAFE;
  s.subscribers[0].lac = 1;
  board::NetMsc msc(s);
  const auto& cell = s.cells[0];
  const V response =
      Hex("06270703575886"
          "05f40badcafe");
  msc.tick(5.0, cell);
  ASSERT_EQ(msc.take_pages().size(), 1u);
  ASSERT_EQ(Down(msc.receive_on(0, response, cell)).size(), 1u);  // SETUP
  Down(msc.receive_on(0, Hex("8308"), cell));                     // CALL CONFIRMED
  msc.tick(6.0, cell);
  EXPECT_TRUE(msc.receive_on(0, Hex("8301"), cell).empty());  // ALERTING at 6 s
  EXPECT_TRUE(Down(msc.tick(8.9, cell)).empty());
  EXPECT_EQ(Down(msc.tick(9.0, cell)), std::vector<std::string>{"0:032502e290"});
  EXPECT_EQ(Down(msc.receive_on(0, Hex("832d"), cell)), (std::vector<std::string>{"0:032a", "0:060d00"}));
  // The second call is answered within its ring time: CONNECT ACKNOWLEDGE, and no clearing later.
  msc.tick(20.0, cell);
  ASSERT_EQ(msc.take_pages().size(), 1u);
  ASSERT_EQ(Down(msc.receive_on(0, response, cell)).size(), 1u);
  Down(msc.receive_on(0, Hex("8308"), cell));
  msc.tick(21.0, cell);
  EXPECT_TRUE(msc.receive_on(0, Hex("8301"), cell).empty());
  EXPECT_EQ(Down(msc.receive_on(0, Hex("8307"), cell)), std::vector<std::string>{"0:030f"});
  EXPECT_TRUE(Down(msc.tick(40.0, cell)).empty());
}

// A scripted call due while a call is active is offered on that connection (call waiting, as
// osmo-msc does), not paged: a SETUP on the network's TI 1 (octet 0x13, 24.007 11.2.3.1.3). The
// handset's answers on TI 1 (flag set: 0x93) are the waiting call's: CALL CONFIRMED logged with its
// cause IE (24.008 10.5.4.11: 08 02 e0 91, cause 17) and no assignment, ALERTING, and after the
// ring time the caller gives up on TI 1 (DISCONNECT, cause 16); the first call goes on untouched.
TEST(NetMsc, ACallDueDuringAnActiveOneIsOfferedOnTheConnectionAsAWaitingCall) {
  board::NetScript s = PlainScript("mt-call at=5 from=5551234\nmt-call at=8 from=5557654 ring=3\n");
  s.subscribers[0].tmsi = 0x0BADCAFE;
  s.subscribers[0].lac = 1;
  board::NetMsc msc(s);
  const auto& cell = s.cells[0];
  msc.tick(5.0, cell);
  ASSERT_EQ(msc.take_pages().size(), 1u);
  ASSERT_EQ(Down(msc.receive_on(0,
                                Hex("06270703575886"
                                    "05f40badcafe"),
                                cell))
                .size(),
            1u);                               // SETUP on TI 0
  Down(msc.receive_on(0, Hex("8308"), cell));  // CALL CONFIRMED: the assignment
  ASSERT_TRUE(msc.take_assignment());
  EXPECT_EQ(Down(msc.receive_on(0, Hex("8307"), cell)), std::vector<std::string>{"0:030f"});  // active
  const std::vector<std::string> at8 = Down(msc.tick(8.0, cell));
  ASSERT_EQ(at8.size(), 1u);
  EXPECT_EQ(at8[0].substr(0, 6), "0:1305") << "SETUP on the network's TI 1";
  EXPECT_TRUE(msc.take_pages().empty()) << "no paging: the subscriber is on the connection";
  EXPECT_TRUE(Down(msc.receive_on(0,
                                  Hex("9308"
                                      "0802e091"),
                                  cell))
                  .empty());
  EXPECT_FALSE(msc.take_assignment()) << "the channel is the active call's";
  EXPECT_TRUE(Down(msc.receive_on(0, Hex("9301"), cell)).empty());  // ALERTING at 8 s
  EXPECT_TRUE(Down(msc.tick(10.9, cell)).empty());
  EXPECT_EQ(Down(msc.tick(11.0, cell)), std::vector<std::string>{"0:132502e290"}) << "the caller gives up";
  EXPECT_EQ(Down(msc.receive_on(0, Hex("932d"), cell)), std::vector<std::string>{"0:132a"})
      << "RELEASE COMPLETE, the connection kept";
  // The first call is still there: its START DTMF is acknowledged.
  EXPECT_EQ(Down(msc.receive_on(0, Hex("83352c31"), cell)), std::vector<std::string>{"0:03362c31"});
  const auto& log = msc.log();
  auto logged = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  EXPECT_TRUE(logged("SETUP ti=1 from=5557654 (call waiting)"));
  EXPECT_TRUE(logged("CALL CONFIRMED ti=1 cause=17"));
  EXPECT_TRUE(logged("ALERTING ti=1"));
}

// The traffic channel follows the bearer capability of the handset's SETUP or CALL CONFIRMED
// (24.008 10.5.4.5): half-rate speech version 1 offered (a speech version 0001 in octets 3a..., or,
// without them, a dual-rate radio channel requirement) gives sub-channel 0 of a TCH/H + ACCHs on TN 2
// (channel type 00010, 04.08 10.5.2.5a), anything else a TCH/F + ACCHs; the channel mode is speech
// full rate or half rate version 1 either way.
TEST(NetMsc, TheBearerCapabilityChoosesTheTrafficChannelsRate) {
  struct Case {
    const char* what;
    const char* bearer;
    bool half;
  };
  const Case cases[] = {
      {"half rate v1, full rate v1", "0403400180", true},
      {"AMR half rate, AMR full rate, EFR, full rate (no half rate v1)", "04052005040280", false},
      {"full rate v1 only",
       "0402"
       "2080",
       false},
      {"dual rate, half rate preferred, no octet 3a", "0401c0", true},
      {"full rate only, no octet 3a", "0401a0", false},
      {"length past the message", "04204001", false},
  };
  for (const Case& k : cases) {
    for (const bool mt : {false, true}) {
      board::NetScript s = PlainScript(mt ? "mt-call at=1\n" : "");
      s.subscribers[0].tmsi = 0x0BADCAFE;
      s.subscribers[0].lac = 1;
      board::NetMsc msc(s);
      const auto& cell = s.cells[0];
      std::vector<std::string> down;
      if (!mt) {
        msc.receive_on(0, kCmRequest, cell);
        down = Down(msc.receive_on(0, Hex(std::string("0305") + k.bearer + "5e0581214365f7"), cell));
        ASSERT_EQ(down.size(), 2u) << k.what;
        EXPECT_EQ(down[0], "0:8302") << k.what;
      } else {
        // Paged, the PAGING RESPONSE by TMSI gets the SETUP; CALL CONFIRMED carries the capability.
        msc.tick(1.0, cell);
        ASSERT_EQ(msc.take_pages().size(), 1u) << k.what;
        ASSERT_EQ(msc.receive_on(0, Hex("0627070357588605f40badcafe"), cell).size(), 1u) << k.what;
        down = Down(msc.receive_on(0, Hex(std::string("8308") + k.bearer), cell));
        ASSERT_EQ(down.size(), 1u) << k.what;
      }
      EXPECT_EQ(down.back(), k.half ? "0:062e12e014056301" : "0:062e0ae014056301") << k.what << (mt ? " (MT)" : "");
      EXPECT_TRUE(msc.take_assignment()) << k.what;
      EXPECT_EQ(msc.assignment_half_rate(), k.half) << k.what;
      EXPECT_EQ(msc.log().back(), std::string("ASSIGNMENT COMMAND ") + (k.half ? "tch/h" : "tch/f") + " ts=2")
          << k.what;
    }
  }
}

// A data or fax call (GSM 04.08 10.5.4.5 walked to octet 6c; GSM 07.01): the handset's SETUP gets
// CALL PROCEEDING and a TCH/F in the data channel mode of its user rate (10.5.2.6: 3 for 9,600, 11
// for 4,800, 19 for 2,400 and below; full rate whatever the radio channel requirement offers), and
// the call's interworking service; an element ending before octet 6c or with values no service
// carries gets DISCONNECT with cause 96 (invalid mandatory information); a service the network
// has not gets cause 65 (bearer service not implemented). Every element as tshark reads it.
TEST(NetMsc, ADataBearerCapabilityChoosesTheServiceAndTheChannelMode) {
  using S = board::IwfBearer::Service;
  struct Case {
    const char* what;
    const char* bearer;  // bearer capability 1, identifier and length included
    int mode;            // channel mode of the assignment, -1: refused with cause 96
    S service;
    const char* tshark;  // what tshark reads in the element
  };
  const Case cases[] = {
      {"UDI 9,600 transparent", "0407a1888121156380", 3, S::kTransparent, "Connection element: Transparent (0)"},
      {"3.1 kHz 4,800 transparent", "0407a2888121146380", 11, S::kTransparent, "User rate: 4.8 kbit/s"},
      {"UDI 300 7E1", "0407a1888121016280", 19, S::kTransparent, "Parity information: Even (2)"},
      {"UDI 9,600 both, transparent preferred", "0407a18881211563c0", 3, S::kTransparent,
       "Connection element: Both, transparent preferred (2)"},
      {"dual rate offered, still TCH/F", "0407c1888121156380", 3, S::kTransparent,
       "Dual rate support MS/half rate preferred"},
      {"UDI 9,600 non-transparent", "0407a18881211563a0", 3, S::kNonTransparent,
       "Connection element: Non transparent (RLP) (1)"},
      {"fax 9,600", "0407a3888121156380", 3, S::kFax, "Facsimile group 3"},
      {"fax 4,800", "0407a3888121146380", 11, S::kFax, "User rate: 4.8 kbit/s"},
      {"ends before octet 6c", "0403420180", -1, S::kTransparent, "Information transfer capability: 3.1 kHz audio"},
      {"ends after octet 6b", "0406a18881211563", -1, S::kTransparent, "User rate: 9.6 kbit/s"},
      {"non-transparent 4,800", "0407a18881211463a0", -1, S::kTransparent, "User rate: 4.8 kbit/s"},
      {"fax 1,200", "0407a3888121126380", -1, S::kTransparent, "User rate: 1.2 kbit/s"},
      {"fax non-transparent", "0407a38881211563a0", -1, S::kTransparent, "Non transparent (RLP)"},
      {"user rate 12 kbit/s", "0407a1888121176380", -1, S::kTransparent, "User rate"},
      {"other capability", "0407a4888121156380", -1, S::kTransparent, "Information transfer capability"},
  };
  std::vector<V> setups;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const board::NetScript s = PlainScript("");
    board::NetMsc msc(s);
    const auto& cell = s.cells[0];
    msc.receive_on(0, kCmRequest, cell);
    const V setup = Hex(std::string("0305") + k.bearer + "5e0581214365f7");
    setups.push_back(setup);
    const auto down = Down(msc.receive_on(0, setup, cell));
    if (k.mode < 0) {  // no service carries it: DISCONNECT cause 96
      EXPECT_EQ(down, std::vector<std::string>{"0:832502e2e0"});
      EXPECT_EQ(msc.iwf(), nullptr);
      EXPECT_FALSE(msc.take_assignment());
      continue;
    }
    char mode[3];
    std::snprintf(mode, sizeof mode, "%02x", k.mode);
    EXPECT_EQ(down, (std::vector<std::string>{"0:8302", std::string("0:062e0ae0140563") + mode}));
    EXPECT_TRUE(msc.take_assignment());
    EXPECT_FALSE(msc.assignment_half_rate());
    ASSERT_NE(msc.iwf(), nullptr);
    ASSERT_TRUE(msc.data_bearer().has_value());
    EXPECT_EQ(msc.data_bearer()->service, k.service);
    // The blocks flow from ASSIGNMENT COMPLETE (then ALERTING, CONNECT) to the release.
    EXPECT_FALSE(msc.data_channel_up());
    EXPECT_EQ(Down(msc.receive_on(0, Hex("0629"), cell)), (std::vector<std::string>{"0:8301", "0:8307"}));
    EXPECT_TRUE(msc.data_channel_up());
    msc.receive_on(0, Hex("034f"), cell);
    msc.receive_on(0, Hex("032502e090"), cell);
    msc.receive_on(0, Hex("032a"), cell);
    EXPECT_FALSE(msc.data_channel_up());
    EXPECT_EQ(msc.iwf(), nullptr);
  }
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(setups, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), setups.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NE(texts[i].find("Setup"), std::string::npos) << cases[i].what;
    EXPECT_NE(texts[i].find(cases[i].tshark), std::string::npos) << cases[i].what << "\n" << texts[i];
  }
}

// A scripted data or fax call: the network's SETUP carries the bearer as tshark reads it, CALL
// CONFIRMED gets the data channel, and the service stands from ASSIGNMENT COMPLETE.
TEST(NetMsc, AScriptedDataCallOffersItsBearerAndAssignsTheDataChannel) {
  struct Case {
    const char* line;
    const char* setup;  // SETUP on TI 0: bearer capability 1, calling party 5551234
    const char* assignment;
    const char* tshark;
  };
  const Case cases[] = {
      {"mt-call at=1 from=5551234 bearer=data", "03050407a18881211563805c0581551532f4", "0:062e0ae014056303",
       "Unrestricted digital information"},
      {"mt-call at=1 from=5551234 bearer=data rate=2400", "03050407a18881211363805c0581551532f4", "0:062e0ae014056313",
       "User rate: 2.4 kbit/s"},
      {"mt-call at=1 from=5551234 bearer=fax rate=4800", "03050407a38881211463805c0581551532f4", "0:062e0ae01405630b",
       "Facsimile group 3"},
  };
  std::vector<V> setups;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    board::NetScript s = PlainScript(std::string(k.line) + "\n");
    s.subscribers[0].tmsi = 0x0BADCAFE;
    s.subscribers[0].lac = 1;
    board::NetMsc msc(s);
    const auto& cell = s.cells[0];
    msc.tick(1.0, cell);
    ASSERT_EQ(msc.take_pages().size(), 1u);
    const auto down = msc.receive_on(0, Hex("0627070357588605f40badcafe"), cell);
    if (msc.iwf() == nullptr) {
      // The fax side not built here: the call is not offered.
      EXPECT_EQ(Down(down), std::vector<std::string>{"0:060d00"});
      continue;
    }
    ASSERT_EQ(Down(down), std::vector<std::string>{std::string("0:") + k.setup});
    setups.push_back(down[0].l3);
    EXPECT_EQ(Down(msc.receive_on(0, Hex("8308"), cell)), std::vector<std::string>{k.assignment});
    EXPECT_TRUE(msc.take_assignment());
    EXPECT_FALSE(msc.data_channel_up());
    msc.receive_on(0, Hex("0629"), cell);
    EXPECT_TRUE(msc.data_channel_up());
    EXPECT_EQ(Down(msc.receive_on(0, Hex("8307"), cell)), std::vector<std::string>{"0:030f"});
  }
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(setups, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), setups.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].find("Malformed"), std::string::npos) << texts[i];
    EXPECT_NE(texts[i].find("Connection element: Transparent (0)"), std::string::npos) << texts[i];
  }
}

TEST(NetMsc, TheNetworksCallAndMessageMessagesAreWhatTsharkReads) {
  if (!tshark::present()) return;
  board::NetCell::Cell c;
  c.air.arfcn = 20;
  c.air.bsic = 7;
  const std::vector<V> msgs = {board::NetMsc::assignment_command(c, 2), board::NetMsc::setup(0, "5551234"),
                               board::NetMsc::ussd_result(0x8b, 1, "Your balance is 42.00"),
                               board::NetMsc::assignment_command(c, 2, true)};
  const auto texts = tshark::dissect_each(msgs, "gsm_a_dtap");
  ASSERT_EQ(texts.size(), msgs.size());
  for (const auto& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(texts[0].find("Assignment Command"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("TCH/F + FACCH/F and SACCH/F"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Training Sequence: 7"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Timeslot: 2"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Single channel ARFCN: 20"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("speech full rate or half rate version 1"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("Calling Party BCD Number: 5551234"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("USSD String: Your balance is 42.00"), std::string::npos) << texts[2];
  EXPECT_NE(texts[3].find("TCH/H + ACCHs"), std::string::npos) << texts[3];
  EXPECT_NE(texts[3].find("Subchannel: 0"), std::string::npos) << texts[3];
  EXPECT_NE(texts[3].find("Timeslot: 2"), std::string::npos) << texts[3];
  EXPECT_NE(texts[3].find("speech full rate or half rate version 1"), std::string::npos) << texts[3];
}

}  // namespace

namespace {

// Scripts refused, each with its one line of error.
struct Refused {
  const char* text;
  const char* error;
};
template <std::size_t N>
void ExpectRefused(const Refused (&bad)[N]) {
  for (const Refused& c : bad) {
    board::NetScript t;
    std::string e;
    EXPECT_FALSE(t.parse(c.text, &e)) << c.text;
    EXPECT_EQ(e, c.error) << c.text;
  }
}

TEST(NetScript, SgsnStatementsScriptTheGprsAnswers) {
  board::NetScript s;
  std::string error;
  ASSERT_TRUE(
      s.parse("cell arfcn=20 mcc=262 mnc=42 lac=300 gprs=si13 rac=9\ngprs-attach reject=7\n"
              "gprs-rau accept\npdp-context reject=27\ngprs-identity yes\ngprs-authenticate yes\n"
              "gprs-cipher gea/3\ngprs-kc 0011223344556677\nptmsi c0000042\npdp-address 10.1.2.3\n",
              &error))
      << error;
  const board::NetSgsn::Script g = s.sgsn_script();
  EXPECT_EQ(g.attach_reject, std::optional<std::uint8_t>(7));
  EXPECT_FALSE(g.rau_reject);
  EXPECT_EQ(g.pdp_reject, std::optional<std::uint8_t>(27));
  EXPECT_TRUE(g.identity_first);
  EXPECT_TRUE(g.authenticate);
  EXPECT_EQ(g.ciphering_algorithm, 3);
  EXPECT_EQ(g.kc[7], 0x77);
  EXPECT_EQ(g.ptmsi, std::optional<std::uint32_t>(0xC0000042));
  EXPECT_EQ(g.pdp_address, (std::array<std::uint8_t, 4>{10, 1, 2, 3}));
  EXPECT_EQ(g.rand, s.rand);
  EXPECT_FALSE(g.attach_silent);
  EXPECT_FALSE(g.pdp_silent);
  // The routing area of the GPRS cell, in the order of 24.008 10.5.5.15.
  EXPECT_EQ(g.rai.mcc, (std::array<std::uint8_t, 3>{2, 6, 2}));
  EXPECT_EQ(g.rai.mnc, (std::array<std::uint8_t, 3>{4, 2, 0x0F}));
  EXPECT_EQ(g.rai.lac, 300);
  EXPECT_EQ(g.rai.rac, 9);

  const Refused bad[] = {
      {"cell arfcn=20\ngprs-attach reject=0\n", "line 2: gprs-attach accept, reject=CAUSE or silent"},
      {"cell arfcn=20\npdp-context maybe\n", "line 2: pdp-context accept, reject=CAUSE or silent"},
      // Only the attach and the context can meet a silent SGSN.
      {"cell arfcn=20\ngprs-rau silent\n", "line 2: gprs-rau accept or reject=CAUSE"},
      {"cell arfcn=20\ngprs-attach silent now\n", "line 2: gprs-attach needs one value"},
      {"cell arfcn=20\nptmsi ffffffff\n", "line 2: ptmsi FFFFFFFF is no P-TMSI"},
      {"cell arfcn=20\nptmsi 12\n", "line 2: ptmsi needs 8 hex digits"},
      {"cell arfcn=20\npdp-address 10.1.2\n", "line 2: pdp-address A.B.C.D"},
      {"cell arfcn=20\npdp-address 10.1.2.256\n", "line 2: pdp-address A.B.C.D"},
      {"cell arfcn=20\npdp-address 10.1.2.3.4\n", "line 2: pdp-address A.B.C.D"},
      {"cell arfcn=20\ngprs-kc 0011\n", "line 2: bad statement 'gprs-kc 0011'"},
      {"cell arfcn=20\ngprs-cipher gea/1\n", "line 2: bad statement 'gprs-cipher gea/1'"},
      {"cell arfcn=20\ngprs-cipher gea/3\n", "gprs-cipher gea/3 needs gprs-authenticate yes"},
  };
  ExpectRefused(bad);
}

// The context's terms and the radio environment: the granted reliability class, the network's I
// frames lost, the network's own deactivation, a level step of a cell.
TEST(NetScript, ContextAndLevelStatements) {
  board::NetScript s;
  std::string error;
  ASSERT_TRUE(
      s.parse("cell arfcn=20 gprs=si13\ncell arfcn=30\npdp-reliability 2\ngprs-i-loss 15\n"
              "pdp-deactivate cause=36 after=20\nlevel arfcn=30 dbm=-100 at=26\n",
              &error))
      << error;
  const board::NetSgsn::Script g = s.sgsn_script();
  EXPECT_EQ(g.pdp_reliability, std::optional<std::uint8_t>(2));
  EXPECT_EQ(g.i_frame_loss, 15u);
  EXPECT_EQ(g.deactivate_cause, std::optional<std::uint8_t>(36));
  EXPECT_EQ(g.deactivate_after, 20.0);
  ASSERT_EQ(s.level_steps.size(), 1u);
  EXPECT_EQ(s.level_steps[0].arfcn, 30);
  EXPECT_EQ(s.level_steps[0].dbm, -100);
  EXPECT_EQ(s.level_steps[0].at_s, 26u);
  const Refused bad[] = {
      {"cell arfcn=20\npdp-reliability 6\n", "line 2: pdp-reliability CLASS (1..5)"},
      {"cell arfcn=20\ngprs-i-loss 1001\n", "line 2: gprs-i-loss PERMILLE (0..1000)"},
      {"cell arfcn=20\npdp-deactivate cause=36\n", "line 2: pdp-deactivate cause=0..255 after=SECONDS (0..3600)"},
      {"cell arfcn=20\npdp-deactivate cause=256 after=1\n",
       "line 2: pdp-deactivate cause=0..255 after=SECONDS (0..3600)"},
      {"cell arfcn=20\nlevel arfcn=20 dbm=-130 at=1\n", "line 2: level arfcn=N dbm=-120..-10 at=SECONDS"},
      {"cell arfcn=20\nlevel arfcn=21 dbm=-100 at=1\n", "line 2: level: no cell on that arfcn above"},
  };
  ExpectRefused(bad);
}

// `silent`: the SGSN takes the attach or the context request and never answers; a later line of
// the same statement sets the answer again.
TEST(NetScript, SilentSgsnStatements) {
  board::NetScript s;
  std::string error;
  ASSERT_TRUE(s.parse("cell arfcn=20 gprs=si13\ngprs-attach silent\npdp-context silent\n", &error)) << error;
  board::NetSgsn::Script g = s.sgsn_script();
  EXPECT_TRUE(g.attach_silent);
  EXPECT_FALSE(g.attach_reject);
  EXPECT_TRUE(g.pdp_silent);
  EXPECT_FALSE(g.pdp_reject);
  board::NetScript t;
  ASSERT_TRUE(
      t.parse("cell arfcn=20 gprs=si13\ngprs-attach silent\ngprs-attach reject=7\npdp-context silent\n"
              "pdp-context accept\n",
              &error))
      << error;
  g = t.sgsn_script();
  EXPECT_FALSE(g.attach_silent);
  EXPECT_EQ(g.attach_reject, std::optional<std::uint8_t>(7));
  EXPECT_FALSE(g.pdp_silent);
  EXPECT_FALSE(g.pdp_reject);
}

}  // namespace
