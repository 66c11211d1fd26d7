// The fax adaptor as a process: its class 1 commands from the PC, and whole T.30 sessions against
// the network's fax side with its scripted remote terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../../firmware/DATA/fax/srce/faxpriv.h"
#include "fax_rig.h"
#include "tshark.h"

namespace {

using namespace fax_rig;
using board::NetFax;

std::string After(std::size_t& at) {
  const std::string s = g_pc.substr(at);
  at = g_pc.size();
  return s;
}

// A session of command lines, each with what the PC reads back (rows run in order on one call;
// the handset made it and no network block runs, so nothing arrives from the remote).
struct CommandRow {
  const char* line;
  const char* answer;
};
const CommandRow kCommands[] = {
    {"AT\r", "\r\nOK\r\n"},
    {"AT+FRH=3\r", ""},                                         // waits for the remote's frames
    {"AT+FRM=96\r", "\r\nERROR\r\n"},                           // not while frames are awaited
    {"AT+FRH=96\r", "\r\n+FCERROR\r\n"},                        // only 3; back to idle
    {"AT+FRM=72\r", "\r\n+FCERROR\r\n"},                        // 7,200 only after a DCS asked for it
    {"AT+FRM=24\r", "\r\n+FCERROR\r\n"},                        // not the channel's rate
    {"at+frs=7;+fts=8\r", "\r\nOK\r\n"},                        // chained: only the final one answers
    {"AT+FTS=1\r", "\r\nOK\r\n"},                               //
    {"ATZ\r", "\r\nERROR\r\n"},                                 // not a fax command
    {"AT+FXH=3\r", "\r\nERROR\r\n"},                            //
    {"AT                             +FRS=1\r", "\r\nOK\r\n"},  // 41 octets: read over two events
    {"AT+FTH=3;+FRH=3\r", "\r\nCONNECT\r\n"},                   // +FTH first (not final), then +FRH
    {"AT+FTH  = 3\r", "\r\nCONNECT\r\n"},                       // blanks before =
    {"AT+FTH=1\r", "\r\nERROR\r\n"},                            // only 3
};

TEST(FaxCommands, EachLineGetsItsClassOneAnswer) {
  RunFax(FaxService(DSM_UR_9600_BPS, DSM_MOC), nullptr, [] {
    std::size_t at = 0;
    for (const auto& row : kCommands) {
      Pc(row.line);
      Wait(33);
      EXPECT_EQ(After(at), row.answer) << row.line;
    }
    // ATH: the PC hangs up; the data service manager is told.
    g_toDsm.clear();
    Pc("ATH\r");
    Wait(22);
    ASSERT_EQ(g_toDsm.size(), 1u);
    EXPECT_EQ(g_toDsm[0].op, FAX_DISCONNECT_IND);
    EXPECT_EQ(After(at), "");
  });
}

TEST(FaxCommands, AFrameLongerThanNinetyEightOctetsIsRefused) {
  RunFax(FaxService(DSM_UR_9600_BPS, DSM_MTC), nullptr, [] {
    std::size_t at = 0;
    Pc("AT+FTH=3\r");
    Wait(22);
    EXPECT_EQ(After(at), "\r\nCONNECT\r\n");
    std::string frame = "\xFF\x13\x80";
    frame += std::string(120, '\x55');
    frame += "\x10\x03";
    Pc(frame);
    Wait(44);
    EXPECT_EQ(After(at), "\r\nERROR\r\n");
    EXPECT_EQ(p_fax->v_UpMsgCount, 0) << "nothing goes to the network";
  });
}

// ---- Sessions against the network ----------------------------------------------------------------

std::string Hdlc(const V& frame) {
  std::string s;
  for (u8 b : frame) {
    s += static_cast<char>(b);
    if (b == 0x10) s += static_cast<char>(0x10);
  }
  return s + "\x10\x03";
}

// The frame the PC read (DLE shielding removed) between `from` and the next DLE ETX.
V ReadFrame(std::size_t& from) {
  V f;
  const std::size_t start = g_pc.find('\xFF', from);
  if (start == std::string::npos) return f;
  std::size_t i = start;
  for (; i + 1 < g_pc.size(); ++i) {
    const u8 c = static_cast<u8>(g_pc[i]);
    if (c == 0x10) {
      const u8 n = static_cast<u8>(g_pc[i + 1]);
      ++i;
      if (n == 0x03) break;
      if (n == 0x10) f.push_back(0x10);
      continue;
    }
    f.push_back(c);
  }
  from = i + 1;
  return f;
}

std::string Shielded(const V& data) {
  std::string s;
  for (u8 b : data) {
    s += static_cast<char>(b);
    if (b == 0x10) s += '\x10';
  }
  return s;
}

V WithFcs(V f) {
  std::vector<std::uint8_t> g(f.begin(), f.end());
  NetFax::append_fcs(g);
  return V(g.begin(), g.end());
}

// A T.4 page: EOL codes and some 0x10 octets (the shielding must carry them), long enough for
// the message phase to start.
V Page() {
  V p;
  for (int line = 0; line < 120; ++line) {
    const V eol = {0x00, 0x80, 0x10, 0x5A, static_cast<u8>(line), 0x33, 0xC1, 0x10};
    p.insert(p.end(), eol.begin(), eol.end());
  }
  return p;
}

// tshark's T.30 dissector reads a frame (without its FCS) as T.38 carries it: each octet with
// its first-sent bit most significant.
std::vector<std::uint8_t> AsT38(const V& frame) {
  std::vector<std::uint8_t> r;
  for (std::size_t i = 0; i + 2 < frame.size(); ++i) r.push_back(fax1_04Reverse(frame[i]));
  return r;
}
std::string Dissected(const V& frame) {
  if (!tshark::present()) return "";
  return tshark::dissect(AsT38(frame), "t30.hdlc");
}
void ExpectT30(const std::vector<NetFax::Frame>& frames, const std::vector<std::string>& names) {
  if (!tshark::present()) return;
  std::vector<std::vector<std::uint8_t>> pdus;
  for (const auto& f : frames) pdus.push_back(AsT38(V(f.octets.begin(), f.octets.end())));
  const auto texts = tshark::dissect_each(pdus, "t30.hdlc");
  ASSERT_EQ(texts.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_NE(texts[i].find("Facsimile Control: " + names[i]), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i].find("Expert Info"), std::string::npos) << texts[i];
  }
}

// A call the handset made, up to the page: the remote's DIS; an NSS and the DCS (its second
// information octet given) with the TCF from the PC; the remote's CFR; the PC's +FTM answered
// CONNECT. `at` ends after that CONNECT.
void ToThePage(std::size_t& at, u8 vp_DcsRate, const char* pp_Ftm) {
  // Dialled: the remote's flags give CONNECT, its DIS follows.
  ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", 0, 1100), std::string::npos);
  std::size_t fr = at;
  ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 600), std::string::npos);
  EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::dis()));
  EXPECT_GT(g_net->idle_uplink_blocks, 50u) << "with nothing to send: blocks of length 1, type 0";
  // DCS (9,600) and the TCF.
  Pc("AT+FTH=3\r");
  ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
  // An NSS (not final: CONNECT for the next frame) whose DLE octets go shielded.
  const V tsi = {0xFF, 0x03, 0x23, 0x00, 0x10, 0x31, 0x10, 0x32};
  Pc(Hdlc(tsi));
  ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 100), std::string::npos);
  const V dcs = {0xFF, 0x13, 0x83, 0x00, vp_DcsRate, 0x00};
  Pc(Hdlc(dcs));
  ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
  ASSERT_EQ(g_net->frames_received.size(), 2u);
  EXPECT_EQ(g_net->frames_received[0].octets, WithFcs(tsi)) << "one DLE for each DLE DLE";
  EXPECT_EQ(g_net->frames_received[1].octets, WithFcs(dcs));
  EXPECT_TRUE(g_net->frames_received[0].fcs_ok && g_net->frames_received[1].fcs_ok);
  Pc(pp_Ftm);
  ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
  Pc(std::string(1800, '\0') + "\x10\x03");
  ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
  EXPECT_EQ(g_net->tcf_blocks_received, 75u) << "1.5 s of TCF";
  EXPECT_TRUE(std::all_of(g_net->tcf_received.begin(), g_net->tcf_received.end(), [](u8 b) { return b == 0; }));
  // CFR from the remote.
  Pc("AT+FRH=3\r");
  ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 400), std::string::npos);
  fr = at;
  ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 400), std::string::npos);
  EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::simple(0x84)));
  // The page.
  Pc(pp_Ftm);
  ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 200), std::string::npos);
}

TEST(FaxSession, TheHandsetSendsAPageToTheRemoteReceiver) {
  RunFax(
      FaxService(DSM_UR_9600_BPS, DSM_MOC), std::make_unique<NetFax>(true, NetFax::Rate::k9600),
      [] {
        std::size_t at = 0;
        ToThePage(at, 0x06, "AT+FTM=96\r");
        if (::testing::Test::HasFatalFailure()) return;
        const V tsi = {0xFF, 0x03, 0x23, 0x00, 0x10, 0x31, 0x10, 0x32};
        const V dcs = {0xFF, 0x13, 0x83, 0x00, 0x06, 0x00};
        std::size_t fr = 0;
        // The PC stalls after a 0x00 (an EOL's first octet): the page goes on with zeros.
        const V page = Page();
        const std::size_t head = 8 * 80 + 1;  // the first octet after the stall
        ASSERT_EQ(page[head - 1], 0x00);
        Pc(Shielded(V(page.begin(), page.begin() + head)));
        Wait(110);
        Pc(Shielded(V(page.begin() + head, page.end())) + "\x10\x03");
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        const V& got = g_net->page_received;
        ASSERT_GE(got.size(), page.size() + 100);
        EXPECT_TRUE(std::equal(page.begin(), page.begin() + head, got.begin()));
        std::size_t zeros = 0;
        while (head + zeros < got.size() && got[head + zeros] == 0) ++zeros;
        EXPECT_GT(zeros, 400u) << "zero fill while the PC stalls";
        EXPECT_TRUE(
            std::equal(page.begin() + head, page.end(), got.begin() + static_cast<std::ptrdiff_t>(head + zeros)));
        // EOP, MCF, DCN.
        Pc("AT+FTH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
        Pc(Hdlc({0xFF, 0x13, 0x2F}));
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        Pc("AT+FRH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 400), std::string::npos);
        fr = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::simple(0x8C))) << "MCF";
        Pc("AT+FTH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
        Pc(Hdlc({0xFF, 0x13, 0xFB}));
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_TRUE(g_net->done);
        EXPECT_EQ(g_net->frames_received.size(), 4u) << "NSS, DCS, EOP, DCN";
        ExpectT30(g_net->frames_received,
                  {"Non-Standard facilities Set-up", "Digital Command Signal", "End Of Procedure", "Disconnect"});
        EXPECT_NE(Dissected(WithFcs(dcs)).find("Data signalling rate: 9600 bit/s, ITU-T V.29"), std::string::npos);
        EXPECT_EQ(g_net->bad_uplink_blocks, 0u);
        Pc("ATH\r");
        Wait(22);
        EXPECT_TRUE(
            std::any_of(g_toDsm.begin(), g_toDsm.end(), [](const Sent& s) { return s.op == FAX_DISCONNECT_IND; }));
      },
      90);
}

TEST(FaxSession, TheHandsetReceivesAPageFromTheRemoteSender) {
  RunFax(
      FaxService(DSM_UR_9600_BPS, DSM_MTC), std::make_unique<NetFax>(false, NetFax::Rate::k9600),
      [] {
        std::size_t at = 0;
        // Answered: 10 s after the network's first synchronisation frames the PC hears CONNECT.
        Wait(700);  // 8 s
        EXPECT_EQ(g_pc, "");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", 0, 400), std::string::npos);
        Pc(Hdlc(NetFax::dis()));
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        ASSERT_EQ(g_net->frames_received.size(), 1u);
        EXPECT_EQ(g_net->frames_received[0].octets, WithFcs(NetFax::dis()));
        // DCS, then the TCF to the PC.
        Pc("AT+FRH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 400), std::string::npos);
        std::size_t fr = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::dcs(NetFax::Rate::k9600)));
        Pc("AT+FRM=96\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 100), std::string::npos);
        const std::size_t tcf = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nNO CARRIER\r\n", at, 400), std::string::npos);
        EXPECT_EQ(g_pc.substr(tcf, at - tcf), std::string(75 * 24, '\0') + "\x10\x03\r\nNO CARRIER\r\n");
        // CFR; then the page.
        Pc("AT+FTH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
        Pc(Hdlc(NetFax::simple(0x85)));
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        g_net->page_to_send = Page();
        Pc("AT+FRM=96\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 400), std::string::npos);
        const std::size_t page_at = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nNO CARRIER\r\n", at, 800), std::string::npos);
        EXPECT_EQ(g_pc.substr(page_at, at - page_at), Shielded(Page()) + "\x10\x03\r\nNO CARRIER\r\n");
        // EOP, MCF, DCN.
        Pc("AT+FRH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 400), std::string::npos);
        fr = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::simple(0x2E)));
        Pc("AT+FTH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
        Pc(Hdlc(NetFax::simple(0x8D)));
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_TRUE(g_net->mcf_received);
        Pc("AT+FRH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 400), std::string::npos);
        fr = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::simple(0xFA)));
        ExpectT30(g_net->frames_received,
                  {"Digital Identification Signal", "Confirmation To Receive", "Message Confirmation"});
      },
      90);
}

TEST(FaxSession, ADcsForAnotherRateWaitsForTheChannelChange) {
  RunFax(
      FaxService(DSM_UR_9600_BPS, DSM_MTC), std::make_unique<NetFax>(false, NetFax::Rate::k9600, NetFax::Rate::k4800),
      [] {
        std::size_t at = 0;
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", 0, 1500), std::string::npos);
        Pc(Hdlc(NetFax::dis()));
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        Pc("AT+FRH=3\r");
        Wait(220);  // the DCS (4,800) and its TCF came on the 9,600 bit/s channel
        EXPECT_EQ(g_net->frames_sent.size(), 1u);
        EXPECT_EQ(g_pc.find('\xFF', at), std::string::npos) << "the DCS is held back";
        // The network changes the channel; the remote repeats its DCS (T4).
        const u8 tch_f = 1 << 3;
        EXPECT_TRUE(dsm1_05ModifyReq(tch_f, DSM_CHANNEL_MODE_4800));
        EXPECT_FALSE(fax12_05Modify(DSM_CHANNEL_MODE_2400)) << "refused while the first change is handled";
        g_net->set_channel(NetFax::Rate::k4800);
        std::size_t fr = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 500), std::string::npos);
        EXPECT_EQ(g_net->frames_sent.size(), 2u);
        EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::dcs(NetFax::Rate::k4800)));
        EXPECT_NE(Dissected(WithFcs(NetFax::dcs(NetFax::Rate::k4800))).find("Data signalling rate: 4800 bit/s"),
                  std::string::npos);
        Pc("AT+FRM=96\r");
        ASSERT_NE(at = WaitFor("\r\n+FCERROR\r\n", at, 50), std::string::npos) << "the channel is 4,800 now";
      },
      60);
}

TEST(FaxSession, ARemoteFrameWithABadFcsReachesThePcWithError) {
  auto net = std::make_unique<NetFax>(true, NetFax::Rate::k9600);
  net->flip_fcs_once = true;
  RunFax(FaxService(DSM_UR_9600_BPS, DSM_MOC), std::move(net), [] {
    std::size_t at = 0;
    ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", 0, 1100), std::string::npos);
    std::size_t fr = at;
    ASSERT_NE(at = WaitFor("\x10\x03\r\nERROR\r\n", at, 600), std::string::npos);
    V bad = WithFcs(NetFax::dis());
    bad.back() ^= 0x01;
    EXPECT_EQ(ReadFrame(fr), bad);
    // The burst has ended; unanswered, the remote repeats its DIS (T4) and the good one passes.
    Pc("AT+FRH=3\r");
    ASSERT_NE(at = WaitFor("\r\nNO CARRIER\r\n", at, 50), std::string::npos);
    Pc("AT+FRH=3\r");
    ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 600), std::string::npos);
    fr = at;
    ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 600), std::string::npos);
    EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::dis()));
  });
}

TEST(FaxSession, APageStalledForMoreThanFiveSecondsEndsInError) {
  RunFax(
      FaxService(DSM_UR_9600_BPS, DSM_MOC), std::make_unique<NetFax>(true, NetFax::Rate::k9600),
      [] {
        std::size_t at = 0;
        ToThePage(at, 0x06, "AT+FTM=96\r");
        if (::testing::Test::HasFatalFailure()) return;
        const V page = Page();
        Pc(Shielded(V(page.begin(), page.begin() + 8 * 40 + 1)));  // ends in 0x00, then nothing
        Wait(440);                                                 // 4.7 s
        EXPECT_EQ(g_pc.find("ERROR", at), std::string::npos) << "zero fill goes on up to 5 s";
        ASSERT_NE(WaitFor("\r\nERROR\r\n", at, 200), std::string::npos);
      },
      60);
}

TEST(FaxSession, At7200BitsASecondTheBlocksCarry72PageOctetsPer80Ms) {
  RunFax(
      FaxService(DSM_UR_9600_BPS, DSM_MOC), std::make_unique<NetFax>(true, NetFax::Rate::k9600),
      [] {
        std::size_t at = 0;
        ToThePage(at, 0x0E, "AT+FTM=72\r");  // the DCS asks for 7,200 bit/s (V.29)
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_NE(Dissected(g_net->frames_received[1].octets).find("Data signalling rate: 7200 bit/s"),
                  std::string::npos);
        const V page = Page();
        Pc(Shielded(page) + "\x10\x03");
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        // Of every 96 octets (four blocks) 24 are the synchronisation word: at 24, 56 and 88.
        const V& got = g_net->page_received;
        const V sync = {0x7C, 0xEC, 0x0A, 0x69, 0x83, 0x13, 0xF5, 0x96};
        V data;
        std::size_t windows = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
          const std::size_t k = i % 96;
          if ((k >= 24 && k < 32) || (k >= 56 && k < 64) || (k >= 88 && k < 96)) {
            if (k % 8 == 0 && i + 8 <= got.size() && data.size() < page.size())
              windows += V(got.begin() + static_cast<std::ptrdiff_t>(i),
                           got.begin() + static_cast<std::ptrdiff_t>(i + 8)) == sync;
            continue;
          }
          data.push_back(got[i]);
        }
        ASSERT_GE(data.size(), page.size());
        EXPECT_TRUE(std::equal(page.begin(), page.end(), data.begin()));
        EXPECT_GE(windows, page.size() / 72 * 3) << "three sync-word windows per 72 page octets";
        // The message phase told the data service manager of the 7,200 bit/s user rate (mode 7).
        EXPECT_TRUE(std::any_of(g_toDsm.begin(), g_toDsm.end(),
                                [](const Sent& m) { return m.op == FAX_MODIFY_IND && m.body == V{7}; }));
      },
      60);
}

TEST(FaxSession, ATrainingForAnotherRateWaitsForTheChannelChange) {
  RunFax(
      FaxService(DSM_UR_9600_BPS, DSM_MOC), std::make_unique<NetFax>(true, NetFax::Rate::k9600),
      [] {
        std::size_t at = 0;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", 0, 1200), std::string::npos);  // the DIS
        Pc("AT+FTH=3\r");
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
        Pc(Hdlc(NetFax::dcs(NetFax::Rate::k4800)));  // 4,800 bit/s asked on a 9,600 bit/s channel
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        Pc("AT+FTM=48\r");
        Wait(110);
        EXPECT_EQ(g_pc.substr(at), "") << "the +FTM waits for the channel change";
        EXPECT_EQ(g_net->tcf_blocks_received, 0u);
        // The network changes the channel: the held +FTM goes on at 4,800 bit/s.
        const u8 tch_f = 1 << 3;
        EXPECT_TRUE(dsm1_05ModifyReq(tch_f, DSM_CHANNEL_MODE_4800));
        g_net->set_channel(NetFax::Rate::k4800);
        ASSERT_NE(at = WaitFor("\r\nCONNECT\r\n", at, 50), std::string::npos);
        Pc(std::string(900, '\0') + "\x10\x03");
        ASSERT_NE(at = WaitFor("\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_EQ(g_net->tcf_blocks_received, 75u);
        EXPECT_EQ(g_net->tcf_received.size(), 75u * 12) << "12 octets a block at 4,800 bit/s";
        Pc("AT+FRH=3\r");
        std::size_t fr = at;
        ASSERT_NE(at = WaitFor("\x10\x03\r\nOK\r\n", at, 400), std::string::npos);
        EXPECT_EQ(ReadFrame(fr), WithFcs(NetFax::simple(0x84))) << "the remote's CFR";
      },
      60);
}

}  // namespace
