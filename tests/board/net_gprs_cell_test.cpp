// The built-in GPRS cells of the scripted network: SI13 and SI3's GPRS
// indicator on the BCCH (read back by libosmogsm's rest-octet decoders and
// tshark's gsm_a_ccch), the PBCCH's PSI1, PSI2, PSI3 and PSI13 and the PCCCH's
// paging, control and dummy blocks (tshark's gsm_rlcmac_dl, nothing
// malformed), the 52-multiframe schedule of GSM 05.02 6.3.2.4 and the `--net`
// lines that script them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/net_cell.h"
#include "board/net_msc.h"
#include "tshark.h"

extern "C" {
#include <osmocom/gsm/gsm48_rest_octets.h>
}

namespace {

using board::AirChannel;
using board::NetCell;
using Kind = NetCell::Cell::Gprs::Kind;

NetCell::Cell gprs_cell(Kind kind) {
  NetCell::Cell c;
  c.air.arfcn = 62;
  c.air.bsic = 0x2D;  // BCC 5
  c.mcc = 262;
  c.mnc = 42;
  c.lac = 0x1234;
  c.cell_id = 0x0BCD;
  c.gprs.kind = kind;
  c.gprs.pdch_tn = 3;
  c.gprs.nmo = 2;
  c.gprs.rac = 0x9A;
  c.gprs.priority_access_thr = 5;
  c.gprs.network_control_order = 1;
  c.gprs.psi1_repeat_period = 4;
  c.gprs.bs_pbcch_blks = 2;
  c.gprs.bs_pag_blks_res = 1;
  c.gprs.change_mark = 6;
  return c;
}

std::vector<std::uint8_t> v(const NetCell::Block& b) { return {b.begin(), b.end()}; }

// The values tshark shows for a field, in order: the bits left of " = NAME:" on each of its lines.
std::vector<std::uint64_t> field(const std::string& text, const std::string& name) {
  std::vector<std::uint64_t> values;
  std::istringstream lines(text);
  const std::string key = " = " + name + ":";
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) continue;
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < at; ++i)
      if (line[i] == '0' || line[i] == '1') x = x << 1 | static_cast<std::uint64_t>(line[i] - '0');
    values.push_back(x);
  }
  return values;
}

void expect_clean(const std::string& t) {
  EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_EQ(t.find("FIXED value does not match"), std::string::npos) << t;
  EXPECT_EQ(t.find("Expert Info (Warning"), std::string::npos) << t;
}

// Message type of an RLC/MAC control block (the 6 bits after the MAC header).
unsigned message_type(const NetCell::Block& b) { return b[1] >> 2; }
constexpr unsigned kPsi1 = 0x31, kPsi2 = 0x32, kPsi3 = 0x33, kPsi3bis = 0x34, kPsi13 = 0x37, kPaging = 0x22,
                   kDummy = 0x25;

// SI13 without PBCCH and SI3's GPRS indicator as libosmogsm's rest-octet decoders read them
// (an independent GSM 04.18 codec), and tshark's reading of SI13 of both kinds.
TEST(NetGprsCell, Si13AndSi3RestOctetsAsLibosmogsmAndTsharkReadThem) {
  const NetCell::Cell s = gprs_cell(Kind::kSi13);
  const NetCell::Block si13 = NetCell::si13(s);
  EXPECT_EQ(si13[0], 0x01);  // L2 pseudo length 0
  EXPECT_EQ(si13[1], 0x06);
  EXPECT_EQ(si13[2], 0x00);
  osmo_gsm48_si13_info info{};
  ASSERT_GE(osmo_gsm48_rest_octets_si13_decode(&info, si13.data() + 3), 0);
  EXPECT_EQ(info.bcch_change_mark, 6);
  EXPECT_EQ(info.si_change_field, 0);
  EXPECT_EQ(info.rac, 0x9A);
  EXPECT_EQ(info.spgc_ccch_sup, 1);
  EXPECT_EQ(info.prio_acc_thr, 5);
  EXPECT_EQ(info.net_ctrl_ord, 1);
  EXPECT_EQ(info.cell_opts.nmo, 1);  // NMO II (coded 1)
  EXPECT_EQ(info.cell_opts.bs_cv_max, 15);
  // A bump moves BCCH_CHANGE_MARK on, modulo 8.
  ASSERT_GE(osmo_gsm48_rest_octets_si13_decode(&info, NetCell::si13(s, 3).data() + 3), 0);
  EXPECT_EQ(info.bcch_change_mark, 1);

  osmo_gsm48_si_ro_info ro{};
  const NetCell::Block si3 = NetCell::si3(s);
  osmo_gsm48_rest_octets_si3_decode(&ro, si3.data() + 19);
  EXPECT_TRUE(ro.gprs_ind.present);
  EXPECT_EQ(ro.gprs_ind.ra_colour, 0);
  EXPECT_EQ(ro.gprs_ind.si13_position, 0);
  NetCell::Cell plain = s;
  plain.gprs.kind = Kind::kNone;
  osmo_gsm48_si_ro_info none{};
  osmo_gsm48_rest_octets_si3_decode(&none, NetCell::si3(plain).data() + 19);
  EXPECT_FALSE(none.gprs_ind.present);

  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each({v(si13), v(NetCell::si13(gprs_cell(Kind::kPbcch))), v(si3)}, "gsm_a_ccch");
  ASSERT_EQ(texts.size(), 3u);
  for (const auto& t : texts) expect_clean(t);
  EXPECT_NE(texts[0].find("PBCCH: Not Present In Cell"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("RAC: 154"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("NMO: Network Mode of Operation II"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("PBCCH: Present In Cell"), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find("PSI1 Repeat Period: 4 multiframes"), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find("TSC: 5"), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find("TN: 3"), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find("PBCCH shall use the BCCH carrier"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("GPRS Indicator: Present"), std::string::npos) << texts[2];
}

// Every RLC/MAC control message of the PDCH as tshark's gsm_rlcmac_dl reads it: nothing
// malformed, every field the cell's.
TEST(NetGprsCell, PdchMessagesAsTsharkReadsThem) {
  if (!tshark::present()) return;
  const NetCell::Cell p = gprs_cell(Kind::kPbcch);
  const NetCell::Cell s = gprs_cell(Kind::kSi13);
  const std::vector<NetCell::Block> blocks{
      NetCell::psi1(p),         NetCell::psi2(p),
      NetCell::psi3(p, 3),      NetCell::psi13(p),
      NetCell::psi13(s),        NetCell::packet_paging(p, {{"", 0xC0001234}, {"262420000000005", 0}}),
      NetCell::packet_dummy(p), NetCell::psi3bis(p, 3)};
  std::vector<std::vector<std::uint8_t>> pdus;
  for (const auto& b : blocks) {
    EXPECT_EQ(b[0], 0x47);  // control block, USF 7
    pdus.push_back(v(b));
  }
  const auto t = tshark::dissect_each(pdus, "gsm_rlcmac_dl");
  ASSERT_EQ(t.size(), blocks.size());
  for (const auto& x : t) expect_clean(x);
  using V = std::vector<std::uint64_t>;
  const struct {
    std::size_t msg;
    const char* field;
    V want;
  } checks[] = {
      {0, "MESSAGE_TYPE (DL)", {0x31}},
      {0, "PBCCH_CHANGE_MARK", {6}},
      {0, "PSI1_REPEAT_PERIOD", {3}},  // coded period - 1
      {0, "PSI_COUNT_LR", {4}},        // PSI2, PSI3, PSI3 bis, PSI13
      {0, "NMO", {1}},
      {0, "PBCCH_BLKS", {1}},  // coded blocks - 1
      {0, "PAG_BLKS_RES", {1}},
      {0, "PRACH_BLKS", {0}},
      {0, "TX_INT", {9}},
      {1, "MESSAGE_TYPE (DL)", {0x32}},
      {1, "PSI2_CHANGE_MARK", {2}},
      {1, "LAC", {0x1234}},
      {1, "RAC", {0x9A}},
      {1, "CELL_IDENTITY", {0x0BCD}},
      {1, "BS_AG_BLKS_RES", {1}},
      {1, "CCCH_CONF", {1}},
      {1, "TSC", {5}},
      {1, "ARFCN", {62}},
      {1, "TIMESLOT", {0x10}},  // TN 3
      {2, "MESSAGE_TYPE (DL)", {0x33}},
      {2, "PSI3_CHANGE_MARK", {1}},  // 6 + 3 bumps, modulo 4
      {2, "PSI3_BIS_COUNT", {0}},
      {2, "MS_TXPWR_MAX_CCH", {5}},
      {3, "MESSAGE_TYPE (DL)", {0x37}},
      {3, "BCCH_CHANGE_MARK", {6}},
      {3, "PSI1_REPEAT_PERIOD", {3}},
      {3, "TN", {3}},
      {4, "RAC", {0x9A}},
      {4, "PRIORITY_ACCESS_THR", {5}},
      {4, "NETWORK_CONTROL_ORDER", {1}},
      {4, "SPGC_CCCH_SUP", {1}},
      {5, "MESSAGE_TYPE (DL)", {0x22}},
      {5, "Length_of_Mobile_Identity_contents", {8}},
      {6, "MESSAGE_TYPE (DL)", {0x25}},
      {6, "PAGE_MODE", {0}},
  };
  for (const auto& c : checks)
    EXPECT_EQ(field(t[c.msg], c.field), c.want) << c.msg << " " << c.field << "\n" << t[c.msg];
  EXPECT_NE(t[5].find("IMSI: 262420000000005"), std::string::npos) << t[5];
  // PSI3_BIS_COUNT 0 of PSI3 is the highest index sent (04.60 11.2.20): the one PSI3 bis instance.
  // tshark names it without reading its fields (RR's acquisition test counts them).
  EXPECT_NE(t[7].find("PACKET_SYSTEM_INFO_3_BIS (52)"), std::string::npos) << t[7];
  const auto bis = v(NetCell::psi3bis(p, 3));
  // After the MAC header: MESSAGE_TYPE (6), PAGE_MODE (2), PSI3_CHANGE_MARK (2), PSI3_BIS_INDEX (4),
  // PSI3_BIS_COUNT (4) (04.60 11.2.20).
  EXPECT_EQ(bis[1] >> 2, 0x34);
  EXPECT_EQ(bis[1] & 0x03, 0);
  EXPECT_EQ(bis[2] >> 6, 1);  // (6 + 3) % 4
  EXPECT_EQ((bis[2] >> 2) & 0x0F, 0);
  EXPECT_EQ(((bis[2] & 0x03) << 2) | (bis[3] >> 6), 0);
  // The P-TMSI page: "0 0" and 32 bits (tshark shows them as four octets).
  EXPECT_EQ(field(t[5], "u.PTMSI"), (V{0xC0, 0x00, 0x12, 0x34})) << t[5];
}

// The 52-multiframe of the PDCH (GSM 05.02 clause 7 table 6 and 6.3.2.4): PBCCH blocks by
// BS_PBCCH_BLKS, PSI1 in B0 when (FN div 52) mod PSI1_REPEAT_PERIOD is 0, PSI2, PSI3 and PSI13
// in turn in the other PBCCH blocks, dummy blocks elsewhere; nothing on other timeslots, on
// frames that start no block, or on TS 0 outside the 51-multiframe's blocks.
TEST(NetGprsCell, PdchScheduleFollowsTheMultiframe) {
  board::the_board().reset();
  const struct {
    unsigned blks;
    std::vector<unsigned> frames;  // first frames of the PBCCH blocks in a 52-multiframe
  } rows[] = {{1, {0}}, {2, {0, 26}}, {3, {0, 13, 26}}, {4, {0, 13, 26, 39}}};
  for (const auto& row : rows) {
    board::Air air;
    NetCell net(air);
    NetCell::Cell c = gprs_cell(Kind::kPbcch);
    c.gprs.bs_pbcch_blks = static_cast<std::uint8_t>(row.blks);
    c.gprs.bs_pag_blks_res = 0;
    ASSERT_TRUE(net.add(c));
    std::vector<unsigned> pbcch;
    for (std::uint32_t fn = 52 * 5; fn < 52 * 6; ++fn) {  // multiframe 5: no PSI1 (period 4)
      AirChannel kind{};
      const auto b = net.block(62, 3, fn, kind);
      ASSERT_EQ(b.has_value(), NetCell::pdch_block(fn).has_value()) << fn;
      if (!b) continue;
      EXPECT_EQ(kind, AirChannel::kPdch);
      const unsigned mt = message_type(*b);
      if (mt != kDummy) pbcch.push_back(fn % 52);
      EXPECT_TRUE(mt == kDummy || mt == kPsi2 || mt == kPsi3 || mt == kPsi3bis || mt == kPsi13) << mt;
    }
    EXPECT_EQ(pbcch, row.frames) << row.blks;
  }
  // Two PBCCH blocks, period 4: multiframe 0 has PSI1 in B0 and the first of the cycle in B6;
  // multiframes 1..3 carry the cycle in both; multiframe 4 again PSI1.
  board::Air air;
  NetCell net(air);
  ASSERT_TRUE(net.add(gprs_cell(Kind::kPbcch)));
  std::vector<unsigned> seen;
  for (std::uint32_t mf = 0; mf < 5; ++mf)
    for (std::uint32_t t : {0u, 26u}) {
      AirChannel kind{};
      seen.push_back(message_type(*net.block(62, 3, mf * 52 + t, kind)));
    }
  EXPECT_EQ(seen,
            (std::vector<unsigned>{kPsi1, kPsi2, kPsi3, kPsi3bis, kPsi13, kPsi2, kPsi3, kPsi3bis, kPsi1, kPsi13}));
  AirChannel kind{};
  EXPECT_FALSE(net.block(62, 2, 0, kind));   // not the PDCH
  EXPECT_FALSE(net.block(62, 3, 12, kind));  // idle frame
  EXPECT_FALSE(net.block(62, 3, 1, kind));   // inside B0
  // TC 4 of the BCCH norm is SI13 on a GPRS cell, SI3 on another.
  const auto tc4 = net.block(62, 0, 51 * 4 + 2, kind);
  ASSERT_TRUE(tc4);
  EXPECT_EQ((*tc4)[2], 0x00);
  NetCell::Cell plain = gprs_cell(Kind::kNone);
  plain.air.arfcn = 70;
  ASSERT_TRUE(net.add(plain));
  EXPECT_EQ((*net.block(70, 0, 51 * 4 + 2, kind))[2], 0x1B);
  EXPECT_FALSE(net.block(70, 3, 0, kind));
}

// Paging, scripted control messages and change-mark bumps land where scripted; the knobs refuse
// what the cell cannot carry.
TEST(NetGprsCell, PagingControlAndChangeMarks) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  ASSERT_TRUE(net.add(gprs_cell(Kind::kPbcch)));  // PBCCH B0, B6; B3 reserved for access grants
  ASSERT_TRUE(net.packet_page(62, {"", 0x01020304}, 52, 103));
  AirChannel kind{};
  // PCCCH order after B0, B6: B3 (reserved), B9, B1, ... so B9 (frame 39) is a paging block, B3 not.
  EXPECT_EQ(message_type(*net.block(62, 3, 52 + 13, kind)), kDummy);
  EXPECT_EQ(message_type(*net.block(62, 3, 52 + 39, kind)), kPaging);
  EXPECT_EQ(message_type(*net.block(62, 3, 52 + 4, kind)), kPaging);
  EXPECT_EQ(message_type(*net.block(62, 3, 104 + 4, kind)), kDummy);  // after the span
  EXPECT_EQ(message_type(*net.block(62, 3, 4, kind)), kDummy);        // before it
  // Two control messages from frame 0: B1 (frame 4) and B2 (frame 8), never a PBCCH block.
  const std::vector<std::uint8_t> pua{0x28, 0x01, 0x02};
  ASSERT_TRUE(net.control(62, pua, 0));
  ASSERT_TRUE(net.control(62, {0x0C}, 0));
  const auto b1 = net.block(62, 3, 4, kind);
  EXPECT_EQ((*b1)[1], 0x28);
  EXPECT_EQ((*b1)[3], 0x02);
  EXPECT_EQ((*b1)[4], 0x2B);
  EXPECT_EQ((*net.block(62, 3, 8, kind))[1], 0x0C);
  // Bump from multiframe 8: PSI1 of multiframe 4 keeps 6, that of multiframe 8 has 7.
  ASSERT_TRUE(net.bump_change_marks(62, 52 * 8));
  EXPECT_EQ(message_type(*net.block(62, 3, 52 * 4, kind)), kPsi1);
  EXPECT_EQ((*net.block(62, 3, 52 * 4, kind))[2] >> 5, 6);
  EXPECT_EQ((*net.block(62, 3, 52 * 8, kind))[2] >> 5, 7);
  // Lost blocks: a PCCCH paging block is lost with kPaging, a PBCCH one is not.
  ASSERT_TRUE(net.lose(62, NetCell::Loss::kPaging, 52 * 9, 52 * 10 - 1));
  EXPECT_FALSE(net.block(62, 3, 52 * 9 + 4, kind));
  EXPECT_TRUE(net.block(62, 3, 52 * 9 + 0, kind));

  // Refused.
  EXPECT_FALSE(net.control(62, {}, 0));
  EXPECT_FALSE(net.control(62, std::vector<std::uint8_t>(23, 0), 0));
  EXPECT_FALSE(net.control(99, {0x25}, 0));
  NetCell::Cell s = gprs_cell(Kind::kSi13);
  s.air.arfcn = 70;
  ASSERT_TRUE(net.add(s));
  EXPECT_FALSE(net.packet_page(70, {"", 1}, 0, 10));  // paging of a cell without PBCCH is on the CCCH
  EXPECT_FALSE(net.packet_page(62, {"", 1}, 10, 9));
  EXPECT_FALSE(net.packet_page(62, {"12", 0}, 0, 9));
  EXPECT_TRUE(net.control(70, {0x25}, 0));  // a PDCH of a cell without PBCCH: every block
  EXPECT_EQ((*net.block(70, 3, 0, kind))[1], 0x25);
  NetCell::Cell plain = gprs_cell(Kind::kNone);
  plain.air.arfcn = 71;
  ASSERT_TRUE(net.add(plain));
  EXPECT_FALSE(net.bump_change_marks(71, 0));
  EXPECT_FALSE(net.control(71, {0x25}, 0));
}

TEST(NetGprsCell, CellsOutOfRangeAreRefused) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  const struct {
    const char* what;
    void (*set)(NetCell::Cell::Gprs&);
  } rows[] = {
      {"pdch 0", [](NetCell::Cell::Gprs& g) { g.pdch_tn = 0; }},
      {"pdch 8", [](NetCell::Cell::Gprs& g) { g.pdch_tn = 8; }},
      {"nmo 0", [](NetCell::Cell::Gprs& g) { g.nmo = 0; }},
      {"nmo 4", [](NetCell::Cell::Gprs& g) { g.nmo = 4; }},
      {"thr 2", [](NetCell::Cell::Gprs& g) { g.priority_access_thr = 2; }},
      {"thr 7", [](NetCell::Cell::Gprs& g) { g.priority_access_thr = 7; }},
      {"nco 3", [](NetCell::Cell::Gprs& g) { g.network_control_order = 3; }},
      {"psi1 0", [](NetCell::Cell::Gprs& g) { g.psi1_repeat_period = 0; }},
      {"psi1 17", [](NetCell::Cell::Gprs& g) { g.psi1_repeat_period = 17; }},
      {"pbcch 0", [](NetCell::Cell::Gprs& g) { g.bs_pbcch_blks = 0; }},
      {"pbcch 5", [](NetCell::Cell::Gprs& g) { g.bs_pbcch_blks = 5; }},
      {"pag 13", [](NetCell::Cell::Gprs& g) { g.bs_pag_blks_res = 13; }},
      {"prach 13", [](NetCell::Cell::Gprs& g) { g.bs_prach_blks = 13; }},
      {"mark 8", [](NetCell::Cell::Gprs& g) { g.change_mark = 8; }},
      {"PSI1 in every B0 of one block",
       [](NetCell::Cell::Gprs& g) {
         g.bs_pbcch_blks = 1;
         g.psi1_repeat_period = 1;
       }},
  };
  for (const auto& r : rows) {
    NetCell::Cell c = gprs_cell(Kind::kPbcch);
    r.set(c.gprs);
    EXPECT_FALSE(net.add(c)) << r.what;
    EXPECT_EQ(net.cell(62), nullptr) << r.what;
  }
  NetCell::Cell edge = gprs_cell(Kind::kPbcch);
  edge.gprs.bs_pbcch_blks = 1;
  edge.gprs.psi1_repeat_period = 2;
  edge.gprs.priority_access_thr = 0;
  EXPECT_TRUE(net.add(edge));
}

// The `--net` lines of a GPRS cell and of a change-mark bump, and the lines refused.
TEST(NetGprsCell, ScriptLines) {
  board::NetScript s;
  std::string error;
  ASSERT_TRUE(
      s.parse("cell arfcn=62 gprs=pbcch pdch=2 nmo=1 rac=7 spgc=0 priority-access-thr=3 nco=2 "
              "psi1-period=8 pbcch-blks=3 pag-blks-res=2 prach-blks=4 change-mark=5\n"
              "cell arfcn=70 gprs=si13\n"
              "cell arfcn=80\n"
              "gprs-change arfcn=62 fn=1000\n",
              &error))
      << error;
  ASSERT_EQ(s.cells.size(), 3u);
  const auto& g = s.cells[0].gprs;
  EXPECT_EQ(g.kind, Kind::kPbcch);
  EXPECT_EQ(g.pdch_tn, 2);
  EXPECT_EQ(g.nmo, 1);
  EXPECT_EQ(g.rac, 7);
  EXPECT_FALSE(g.spgc_ccch_sup);
  EXPECT_EQ(g.priority_access_thr, 3);
  EXPECT_EQ(g.network_control_order, 2);
  EXPECT_EQ(g.psi1_repeat_period, 8);
  EXPECT_EQ(g.bs_pbcch_blks, 3);
  EXPECT_EQ(g.bs_pag_blks_res, 2);
  EXPECT_EQ(g.bs_prach_blks, 4);
  EXPECT_EQ(g.change_mark, 5);
  EXPECT_EQ(s.cells[1].gprs.kind, Kind::kSi13);
  EXPECT_EQ(s.cells[2].gprs.kind, Kind::kNone);
  ASSERT_EQ(s.change_mark_bumps.size(), 1u);
  EXPECT_EQ(s.change_mark_bumps[0], (std::pair<std::uint16_t, std::uint32_t>{62, 1000}));

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"cell arfcn=62 gprs=yes\n", "line 1: cell: bad gprs 'yes'"},
      {"cell arfcn=62 rac=3\n", "line 1: cell: GPRS values need gprs="},
      {"cell arfcn=62 gprs=si13 pdch=0\n", "line 1: cell: bad pdch '0'"},
      {"cell arfcn=62 gprs=si13 priority-access-thr=1\n", "line 1: cell: bad priority-access-thr '1'"},
      {"cell arfcn=62 gprs=pbcch pbcch-blks=1 psi1-period=1\n",
       "line 1: cell: pbcch-blks=1 needs psi1-period of 2 or more"},
      {"cell arfcn=62 gprs=si13 change-mark=8\n", "line 1: cell: bad change-mark '8'"},
      {"gprs-change arfcn=62 fn=0\ncell arfcn=62 gprs=si13\n", "line 1: gprs-change: no GPRS cell on that arfcn above"},
      {"cell arfcn=62\ngprs-change arfcn=62 fn=0\n", "line 2: gprs-change: no GPRS cell on that arfcn above"},
      {"cell arfcn=62 gprs=si13\ngprs-change arfcn=62\n", "line 2: gprs-change needs arfcn=N fn=N"},
      {"cell arfcn=62 gprs=si13\ngprs-change arfcn=62 fn=2715648\n",
       "line 2: gprs-change: arfcn 1..124, fn 0..2715647"},
  };
  for (const auto& b : bad) {
    board::NetScript t;
    std::string e;
    EXPECT_FALSE(t.parse(b.text, &e)) << b.text;
    EXPECT_EQ(e, b.error) << b.text;
  }
}

// Both kinds of cell through the radio environment's GSMTAP capture: 8 multiframes of
// timeslot 0 of the SI13 cell and 8 52-multiframes of the PBCCH cell's PDCH with a page and a
// control message; tshark names each message and finds nothing malformed.
TEST(NetGprsCell, TsharkDecodesTheCapture) {
  if (!tshark::present()) return;
  board::the_board().reset();
  const auto dir = std::filesystem::temp_directory_path() / ("net_gprs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto pcap = dir / "cell.pcap";
  {
    board::Air air;
    ASSERT_TRUE(air.open_capture(pcap));
    NetCell net(air);
    NetCell::Cell s = gprs_cell(Kind::kSi13);
    ASSERT_TRUE(net.add(s));
    NetCell::Cell p = gprs_cell(Kind::kPbcch);
    p.air.arfcn = 70;
    ASSERT_TRUE(net.add(p));
    ASSERT_TRUE(net.packet_page(70, {"", 0x0BADCAFE}, 0, 51));
    ASSERT_TRUE(net.control(70, {0x94, 0x00}, 52));  // a dummy control block scripted by hand (B1 of mf 1)
    ASSERT_TRUE(net.bump_change_marks(70, 52 * 4));
    for (std::uint32_t fn = 0; fn < 8 * 51; ++fn) air.receive(62, 0, fn);
    for (std::uint32_t fn = 0; fn < 8 * 52; ++fn) air.receive(70, 3, fn);
  }
  const std::string text = tshark::verbose(pcap.string());
  std::filesystem::remove_all(dir);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("GSM CCCH - System Information Type 13"), 1u);
  EXPECT_EQ(count("GSM CCCH - System Information Type 3"), 2u);
  // Two PBCCH blocks per multiframe, PSI1 in multiframes 0 and 4, 14 blocks for the cycle of
  // four (PSI2, PSI3, PSI3 bis, PSI13).
  EXPECT_EQ(count("GSM RLC/MAC: PACKET_SYSTEM_INFO_1 (49)"), 2u);
  EXPECT_EQ(count("GSM RLC/MAC: PACKET_SYSTEM_INFO_2 (50)"), 4u);
  EXPECT_EQ(count("GSM RLC/MAC: PACKET_SYSTEM_INFO_3 (51)"), 4u);
  EXPECT_EQ(count("GSM RLC/MAC: PACKET_SYSTEM_INFO_3_BIS (52)"), 3u);
  EXPECT_EQ(count("GSM RLC/MAC: PACKET_SYSTEM_INFO_13 (55)"), 3u);
  // B9, B1, B7, B4, B10, B2, B8, B5, B11 of multiframe 0 page; B3 is reserved.
  EXPECT_EQ(count("GSM RLC/MAC: PACKET_PAGING_REQUEST (34)"), 9u);
  EXPECT_EQ(count("GSM RLC/MAC: PACKET_DOWNLINK_DUMMY_CONTROL_BLOCK (37)"), 8u * 10u - 9u);
  EXPECT_EQ(count("PBCCH_CHANGE_MARK: 7"), 1u) << text;  // after the bump
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Expert Info (Warning"), std::string::npos) << text;
}

}  // namespace
