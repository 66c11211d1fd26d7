// The built-in cell of the scripted network: its system information, paging
// and access-grant messages decoded by libosmogsm (an independent GSM 04.08
// codec), its paging groups against libosmogsm's GSM 05.02 computation, its
// 51-multiframe schedule against GSM 05.02's tables, and every block it sends
// over 8 multiframes dissected by tshark from the GSMTAP capture.
#include "board/net_cell.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

#include "board/board.h"
#include "tshark.h"

extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/gsm48_ie.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

namespace {

using board::AirChannel;
using board::NetCell;

NetCell::Cell serving() {
  NetCell::Cell c;
  c.air.arfcn = 62;
  c.air.bsic = 0x2D;  // NCC 5, BCC 5
  c.air.combination = 5;
  c.mcc = 262;
  c.mnc = 42;
  c.lac = 0x1234;
  c.cell_id = 0xBEEF;
  c.bs_ag_blks_res = 1;
  c.bs_pa_mfrms = 4;
  c.ba = {3, 64, 121, 124};
  c.cbch = true;
  return c;
}

std::set<unsigned> freq_list(const std::uint8_t* cd) {
  std::vector<gsm_sysinfo_freq> f(1024);
  std::uint8_t copy[16];
  std::copy(cd, cd + 16, copy);
  EXPECT_EQ(gsm48_decode_freq_list(f.data(), copy, 16, 0xCE, 0x01), 0);
  std::set<unsigned> out;
  for (unsigned i = 0; i < 1024; ++i)
    if (f[i].mask & 0x01) out.insert(i);
  return out;
}

std::string lai_text(const gsm48_loc_area_id* lai) {
  osmo_location_area_id d{};
  gsm48_decode_lai2(lai, &d);
  return std::to_string(d.plmn.mcc) + "-" + std::to_string(d.plmn.mnc) + "-" + std::to_string(d.lac);
}

TEST(NetCellSysInfo, EachTypeDecodesWithItsFieldsInLibosmogsm) {
  const NetCell::Cell c = serving();
  const auto si1 = NetCell::si1(c);
  const auto si2 = NetCell::si2(c);
  const auto si3 = NetCell::si3(c);
  const auto si4 = NetCell::si4(c);
  // Header: L2 pseudo length (GSM 04.08 9.1.31..36: 21, 22, 18 octets; SI4 12 + the CBCH IE), RR, type.
  const std::pair<const NetCell::Block*, std::pair<unsigned, unsigned>> heads[] = {{&si1, {21, GSM48_MT_RR_SYSINFO_1}},
                                                                                   {&si2, {22, GSM48_MT_RR_SYSINFO_2}},
                                                                                   {&si3, {18, GSM48_MT_RR_SYSINFO_3}},
                                                                                   {&si4, {16, GSM48_MT_RR_SYSINFO_4}}};
  for (const auto& [b, want] : heads) {
    const auto* h = reinterpret_cast<const gsm48_system_information_type_header*>(b->data());
    EXPECT_EQ(h->l2_plen, (want.first << 2) | 1);
    EXPECT_EQ(h->rr_protocol_discriminator, GSM48_PDISC_RR);
    EXPECT_EQ(h->skip_indicator, 0);
    EXPECT_EQ(h->system_information, want.second);
  }
  // SI1: the cell allocation is the BCCH carrier; SI2: the BA list.
  EXPECT_EQ(freq_list(si1.data() + 3), (std::set<unsigned>{62}));
  EXPECT_EQ(freq_list(si2.data() + 3), (std::set<unsigned>{3, 64, 121, 124}));
  // SI3: identity, LAI, control channel description.
  const auto* s3 = reinterpret_cast<const gsm48_system_information_type_3*>(si3.data());
  EXPECT_EQ(ntohs(s3->cell_identity), 0xBEEF);
  EXPECT_EQ(lai_text(&s3->lai), "262-42-4660");
  EXPECT_EQ(s3->control_channel_desc.ccch_conf, 1 /* combined with SDCCH/4 */);
  EXPECT_EQ(s3->control_channel_desc.bs_ag_blks_res, 1);
  EXPECT_EQ(s3->control_channel_desc.bs_pa_mfrms, 4 - 2);
  EXPECT_EQ(s3->control_channel_desc.att, 1);
  // SI4: LAI and the CBCH channel description: SDCCH/4 sub-channel 2 on timeslot 0 (chan_nr 0x30), the BCC, carrier 62.
  const auto* s4 = reinterpret_cast<const gsm48_system_information_type_4*>(si4.data());
  EXPECT_EQ(lai_text(&s4->lai), "262-42-4660");
  const std::size_t ie = sizeof(gsm48_system_information_type_4);  // the optional IEs follow the fixed part
  ASSERT_EQ(si4[ie], GSM48_IE_CBCH_CHAN_DESC);
  const auto* cd = reinterpret_cast<const gsm48_chan_desc*>(si4.data() + ie + 1);
  EXPECT_EQ(cd->chan_nr, 0x30);
  EXPECT_EQ(cd->h0.h, 0);
  EXPECT_EQ(cd->h0.tsc, 5);
  EXPECT_EQ(cd->h0.arfcn_high << 8 | cd->h0.arfcn_low, 62);
  // Without a CBCH SI4 ends before the IE (pseudo length 12, padding follows).
  NetCell::Cell plain = serving();
  plain.cbch = false;
  const auto si4p = NetCell::si4(plain);
  EXPECT_EQ(si4p[0], (12 << 2) | 1);
  EXPECT_EQ(si4p[13], 0x2B);
}

TEST(NetCellPaging, IdentitiesDecodeWithLibosmogsm) {
  const NetCell::Cell c = serving();
  const auto p = NetCell::paging1(c, {{"262420123456789", 0}, {"", 0xC0FFEE01}});
  const auto* h = reinterpret_cast<const gsm48_paging1*>(p.data());
  EXPECT_EQ(h->proto_discr, GSM48_PDISC_RR);
  EXPECT_EQ(h->msg_type, GSM48_MT_RR_PAG_REQ_1);
  EXPECT_EQ(h->pag_mode, 0);
  const std::uint8_t* d = p.data() + 4;
  osmo_mobile_identity mi{};
  ASSERT_EQ(osmo_mobile_identity_decode(&mi, d + 1, d[0], false), 0);
  EXPECT_EQ(mi.type, GSM_MI_TYPE_IMSI);
  EXPECT_STREQ(mi.imsi, "262420123456789");
  const std::uint8_t* m2 = d + 1 + d[0];
  ASSERT_EQ(m2[0], GSM48_IE_MOBILE_ID);
  ASSERT_EQ(osmo_mobile_identity_decode(&mi, m2 + 2, m2[1], false), 0);
  EXPECT_EQ(mi.type, GSM_MI_TYPE_TMSI);
  EXPECT_EQ(mi.tmsi, 0xC0FFEE01u);
  EXPECT_EQ(p[0], ((m2 + 2 + m2[1] - p.data() - 1) << 2) | 1);  // pseudo length up to the end of MI 2
  // Nobody paged: one identity of type "no identity", as networks send it.
  const auto e = NetCell::paging1(c, {});
  EXPECT_EQ((std::vector<std::uint8_t>(e.begin(), e.begin() + 6)),
            (std::vector<std::uint8_t>{0x15, 0x06, 0x21, 0x00, 0x01, 0xF0}));
  EXPECT_EQ(e[5] & 0x07, GSM_MI_TYPE_NONE);
  // An even count of digits ends with the filler nibble.
  const auto even = NetCell::mobile_identity({"00101000000123", 0});
  ASSERT_EQ(osmo_mobile_identity_decode(&mi, even.data(), static_cast<std::uint8_t>(even.size()), false), 0);
  EXPECT_STREQ(mi.imsi, "00101000000123");
  EXPECT_TRUE(NetCell::mobile_identity({"12345", 0}).empty());
  EXPECT_TRUE(NetCell::mobile_identity({"26242012345678x", 0}).empty());
}

TEST(NetCellPaging, GroupOfAnImsiIsLibosmogsmsForEveryCcchConfiguration) {
  for (std::uint8_t comb : {4, 5})
    for (std::uint8_t res = 0; res < (comb == 5 ? 3 : 8); ++res)
      for (std::uint8_t pa = 2; pa <= 9; ++pa)
        for (const char* imsi : {"001010000000000", "262420123456789", "901700000000999", "310150123450671"}) {
          NetCell::Cell c = serving();
          c.air.combination = comb;
          c.cbch = false;
          c.bs_ag_blks_res = res;
          c.bs_pa_mfrms = pa;
          gsm48_control_channel_descr d{};
          d.ccch_conf = comb == 5 ? 1 : 0;
          d.bs_ag_blks_res = res;
          d.bs_pa_mfrms = pa - 2;
          SCOPED_TRACE(std::to_string(comb) + "/" + std::to_string(res) + "/" + std::to_string(pa) + " " + imsi);
          EXPECT_EQ(NetCell::paging_group(c, imsi), gsm0502_calc_paging_group(&d, std::stoull(imsi)));
        }
}

TEST(NetCellAccessGrant, AssignmentDecodesWithItsRequestReference) {
  const NetCell::Cell c = serving();
  NetCell::Assignment a{0x8A, 1326 * 37 + 51 * 3 + 27, 62, 3, 5, 5, 9};
  const auto b = NetCell::immediate_assignment(c, a);
  const auto* ia = reinterpret_cast<const gsm48_imm_ass*>(b.data());
  EXPECT_EQ(ia->l2_plen, (11 << 2) | 1);
  EXPECT_EQ(ia->proto_discr, GSM48_PDISC_RR);
  EXPECT_EQ(ia->msg_type, GSM48_MT_RR_IMM_ASS);
  EXPECT_EQ(ia->chan_desc.chan_nr, (0x08 | 5) << 3 | 3);  // SDCCH/8 sub-channel 5, timeslot 3
  EXPECT_EQ(ia->chan_desc.h0.tsc, 5);
  EXPECT_EQ(ia->chan_desc.h0.arfcn_high << 8 | ia->chan_desc.h0.arfcn_low, 62);
  EXPECT_EQ(ia->req_ref.ra, 0x8A);
  EXPECT_EQ(ia->req_ref.t1, 37 % 32);
  EXPECT_EQ(ia->req_ref.t3_high << 3 | ia->req_ref.t3_low, (1326 * 37 + 51 * 3 + 27) % 51);
  EXPECT_EQ(ia->req_ref.t2, (1326 * 37 + 51 * 3 + 27) % 26);
  EXPECT_EQ(ia->timing_advance, 9);
  EXPECT_EQ(ia->mob_alloc_len, 0);
}

// The 51-multiframe of GSM 05.02 clause 7 (table 5): BCCH at 2, CCCH blocks at 6, 12, 16
// (combination V; 22 ... 46 more on IV), SDCCH/4 sub-channel 2 (the CBCH) at 32; the SI
// type by TC (6.3.1.3): TC 0 SI1, 1 SI2, 2 and 6 SI3, 3 and 7 SI4.
TEST(NetCellSchedule, BlocksSitWhereGsm0502PutsThem) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  ASSERT_TRUE(net.add(serving()));
  NetCell::Cell iv = serving();
  iv.air.arfcn = 64;
  iv.air.combination = 4;
  iv.cbch = false;
  iv.ba = {62};
  ASSERT_TRUE(net.add(iv));
  const unsigned si_of_tc[8] = {0x19, 0x1A, 0x1B, 0x1C, 0x1B, 0x1C, 0x1B, 0x1C};
  for (std::uint32_t mf = 0; mf < 16; ++mf) {
    AirChannel k{};
    auto b = net.block(62, 0, mf * 51 + 2, k);
    ASSERT_TRUE(b);
    EXPECT_EQ(k, AirChannel::kBcch);
    EXPECT_EQ((*b)[2], si_of_tc[mf % 8]) << mf;
  }
  std::set<unsigned> v, iv_starts;
  for (unsigned t3 = 0; t3 < 51; ++t3) {
    AirChannel k{};
    if (net.block(62, 0, 51 * 5 + t3, k)) v.insert(t3);
    if (net.block(64, 0, 51 * 5 + t3, k)) iv_starts.insert(t3);
    EXPECT_FALSE(net.block(62, 1, 51 * 5 + t3, k));  // other timeslots are silent
  }
  EXPECT_EQ(v, (std::set<unsigned>{2, 6, 12, 16, 32}));
  EXPECT_EQ(iv_starts, (std::set<unsigned>{2, 6, 12, 16, 22, 26, 32, 36, 42, 46}));
  AirChannel k{};
  EXPECT_FALSE(net.block(63, 0, 2, k));  // no such cell
}

// Paging group g of BS_AG_BLKS_RES 1 on combination V (two paging blocks a multiframe),
// BS_PA_MFRMS 4: multiframes with (FN div 51) mod 4 = g div 2, block g mod 2 + 1.
TEST(NetCellSchedule, PagesGoInTheirGroupsBlocksFromTheirFrame) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  ASSERT_TRUE(net.add(serving()));
  const std::uint32_t from = 51 * 10 + 20;  // after group 5's block of multiframe 10 (frame 16)
  ASSERT_TRUE(net.page(62, {"262420000000005", 0}, 5, from, 2));
  ASSERT_TRUE(net.page(62, {"", 0x11223344}, 2, 0, 1));
  EXPECT_FALSE(net.page(62, {"262420000000005", 0}, 8, 0));  // 8 groups: 0..7
  EXPECT_FALSE(net.page(61, {"262420000000005", 0}, 1, 0));
  std::vector<std::uint32_t> with_imsi, with_tmsi;
  for (std::uint32_t mf = 0; mf < 40; ++mf)
    for (unsigned t3 : {6u, 12u, 16u}) {
      AirChannel k{};
      const std::uint32_t fn = mf * 51 + t3;
      auto b = net.block(62, 0, fn, k);
      ASSERT_TRUE(b);
      if (t3 == 6) {  // the access-grant block: a fill frame
        EXPECT_EQ(k, AirChannel::kAgch);
        EXPECT_EQ(*b, NetCell::fill_frame());
        continue;
      }
      EXPECT_EQ(k, AirChannel::kPch);
      EXPECT_EQ((*b)[2], GSM48_MT_RR_PAG_REQ_1);
      if (((*b)[5] & 0x07) == GSM_MI_TYPE_NONE) continue;  // nobody paged
      osmo_mobile_identity mi{};
      ASSERT_EQ(osmo_mobile_identity_decode(&mi, b->data() + 5, (*b)[4], false), 0);
      if (mi.type == GSM_MI_TYPE_IMSI) with_imsi.push_back(fn);
      if (mi.type == GSM_MI_TYPE_TMSI) with_tmsi.push_back(fn);
    }
  // Group 5: multiframes 2, 6, 10, ... block 2 (frame 16); the first two from frame 530 on.
  EXPECT_EQ(with_imsi, (std::vector<std::uint32_t>{51 * 14 + 16, 51 * 18 + 16}));
  // Group 2: multiframes 1, 5, ... block 1 (frame 12); once.
  EXPECT_EQ(with_tmsi, (std::vector<std::uint32_t>{51 * 1 + 12}));
}

TEST(NetCellSchedule, AssignmentsTakeSuccessiveAccessGrantBlocks) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  ASSERT_TRUE(net.add(serving()));
  ASSERT_TRUE(net.assign(62, NetCell::Assignment{0x11, 100, 62, 1, 0, 5, 0}, 51 * 3 + 7));
  ASSERT_TRUE(net.assign(62, NetCell::Assignment{0x22, 101, 62, 1, 1, 5, 0}, 51 * 3 + 7));
  EXPECT_FALSE(net.assign(62, NetCell::Assignment{0x22, 101, 62, 8, 1, 5, 0}, 0));  // timeslot 8
  AirChannel k{};
  auto a = net.block(62, 0, 51 * 4 + 6, k);
  auto b = net.block(62, 0, 51 * 5 + 6, k);
  ASSERT_TRUE(a && b);
  EXPECT_EQ((*a)[2], GSM48_MT_RR_IMM_ASS);
  EXPECT_EQ((*a)[7], 0x11);
  EXPECT_EQ((*b)[7], 0x22);
  EXPECT_EQ(*net.block(62, 0, 51 * 6 + 6, k), NetCell::fill_frame());
  // No access-grant blocks: no assignment.
  NetCell::Cell none = serving();
  none.air.arfcn = 70;
  none.bs_ag_blks_res = 0;
  ASSERT_TRUE(net.add(none));
  EXPECT_FALSE(net.assign(70, NetCell::Assignment{0x11, 100, 70, 1, 0, 5, 0}, 0));
}

// CBCH: the four blocks of a message in TB 0..3 (GSM 04.12 block type 0010 SSSS, last
// block flagged), the null message elsewhere and when nothing is broadcast.
TEST(NetCellSchedule, CbchCarriesTheMessageInFourBlocks) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  ASSERT_TRUE(net.add(serving()));
  AirChannel k{};
  EXPECT_EQ((*net.block(62, 0, 32, k))[0], 0x2F);
  EXPECT_EQ(k, AirChannel::kCbch51);
  std::array<std::uint8_t, 88> m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(net.broadcast(62, {m}));
  for (std::uint32_t tb = 0; tb < 8; ++tb) {
    auto b = net.block(62, 0, 408 * 3 + 51 * tb + 32, k);
    ASSERT_TRUE(b);
    if (tb < 4) {
      EXPECT_EQ((*b)[0], 0x20 | (tb == 3 ? 0x10 : 0) | tb);
      EXPECT_EQ((*b)[1], 22 * tb);
      EXPECT_EQ((*b)[22], 22 * tb + 21);
    } else {
      EXPECT_EQ((*b)[0], 0x2F);
    }
  }
  NetCell::Cell iv = serving();
  iv.air.combination = 4;
  EXPECT_FALSE(net.add(iv));  // a CBCH needs SDCCH/4
}

struct BadCell {
  const char* name;
  void (*edit)(NetCell::Cell&);
};
class NetCellRefuses : public ::testing::TestWithParam<BadCell> {};

TEST_P(NetCellRefuses, AConfigurationItCannotSend) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  NetCell::Cell c = serving();
  GetParam().edit(c);
  EXPECT_FALSE(net.add(c));
  EXPECT_EQ(net.cell(c.air.arfcn), nullptr);
  EXPECT_EQ(air.cell(c.air.arfcn), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cells, NetCellRefuses,
                         ::testing::Values(BadCell{"arfcn0", [](NetCell::Cell& c) { c.air.arfcn = 0; }},
                                           BadCell{"arfcn512", [](NetCell::Cell& c) { c.air.arfcn = 512; }},
                                           BadCell{"ba125", [](NetCell::Cell& c) { c.ba = {125}; }},
                                           BadCell{"baself", [](NetCell::Cell& c) { c.ba = {62}; }},
                                           BadCell{"ba33",
                                                   [](NetCell::Cell& c) { c.ba = std::vector<std::uint16_t>(33, 1); }},
                                           BadCell{"agres3", [](NetCell::Cell& c) { c.bs_ag_blks_res = 3; }},
                                           BadCell{"pa1", [](NetCell::Cell& c) { c.bs_pa_mfrms = 1; }},
                                           BadCell{"pa10", [](NetCell::Cell& c) { c.bs_pa_mfrms = 10; }},
                                           BadCell{"level", [](NetCell::Cell& c) { c.air.level_dbm = -130; }},
                                           BadCell{"pagemode", [](NetCell::Cell& c) { c.page_mode = 4; }}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(NetCellKnobs, LostBlocksAndLevelSteps) {
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  ASSERT_TRUE(net.add(serving()));
  ASSERT_TRUE(net.lose(62, NetCell::Loss::kPaging, 51 * 2, 51 * 3 - 1));
  ASSERT_TRUE(net.lose(62, NetCell::Loss::kAll, 51 * 5, 51 * 5 + 10));
  EXPECT_FALSE(net.lose(62, NetCell::Loss::kAll, 10, 9));
  AirChannel k{};
  EXPECT_TRUE(net.block(62, 0, 51 * 2 + 2, k));    // BCCH stays
  EXPECT_TRUE(net.block(62, 0, 51 * 2 + 6, k));    // the access-grant block stays
  EXPECT_FALSE(net.block(62, 0, 51 * 2 + 12, k));  // paging blocks are lost
  EXPECT_FALSE(net.block(62, 0, 51 * 2 + 16, k));
  EXPECT_TRUE(net.block(62, 0, 51 * 3 + 12, k));
  EXPECT_FALSE(net.block(62, 0, 51 * 5 + 2, k));
  EXPECT_FALSE(net.block(62, 0, 51 * 5 + 6, k));
  EXPECT_TRUE(net.block(62, 0, 51 * 5 + 12, k));
  // A level step takes effect in its frame.
  auto& ev = board::the_board().events;
  const std::uint64_t f0 = ev.now() / board::kCyclesPerFrame;
  ASSERT_TRUE(net.level_step(62, f0 + 10, -95));
  EXPECT_FALSE(net.level_step(62, f0 + 10, -121));
  ev.run_until((f0 + 10) * board::kCyclesPerFrame - 1);
  EXPECT_EQ(air.cell(62)->level_dbm, -70);
  ev.run_until((f0 + 10) * board::kCyclesPerFrame);
  EXPECT_EQ(air.cell(62)->level_dbm, -95);
}

TEST(NetCellKnobs, DriftsMoveTimingAndFrequencyWithTime) {
  board::the_board().reset();
  board::Air air;
  board::AirCell c{62, 7, 100, -70, 500, 5};
  c.timing_drift_mqb_per_s = 2500;   // 2.5 quarter bits a second
  c.freq_drift_mhz_per_s = -30'000;  // -30 Hz a second
  ASSERT_TRUE(air.add_cell(c));
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + 13'000'000 * 4);  // 4 s
  EXPECT_EQ(air.offset_qb_now(*air.cell(62)), 110);
  EXPECT_EQ(air.freq_offset_hz_now(*air.cell(62)), 380);
  c.timing_drift_mqb_per_s = 10'001;
  EXPECT_FALSE(air.add_cell(c));
}

// Every block of 8 multiframes (all TCs, paging with identities, an assignment, the
// CBCH) through the radio environment's GSMTAP capture: tshark names each message and
// finds nothing malformed.
TEST(NetCellCapture, TsharkDecodesEveryBlock) {
  if (!tshark::present()) return;
  board::the_board().reset();
  const auto dir = std::filesystem::temp_directory_path() / ("net_cell_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto pcap = dir / "cell.pcap";
  unsigned blocks = 0;
  {
    board::Air air;
    ASSERT_TRUE(air.open_capture(pcap));
    NetCell net(air);
    ASSERT_TRUE(net.add(serving()));
    ASSERT_TRUE(net.page(62, {"262420000000005", 0}, 5, 0));
    ASSERT_TRUE(net.page(62, {"", 0x01020304}, 5, 0));
    ASSERT_TRUE(net.assign(62, NetCell::Assignment{0x23, 77, 62, 2, 3, 5, 1}, 51 * 4));
    std::array<std::uint8_t, 88> m{};
    m.fill(0x41);
    ASSERT_TRUE(net.broadcast(62, {m}));
    for (std::uint32_t fn = 0; fn < 8 * 51; ++fn)
      if (air.receive(62, 0, fn)) ++blocks;
  }
  EXPECT_EQ(blocks, 8u * 5u);
  const std::string text = tshark::verbose(pcap.string());
  std::filesystem::remove_all(dir);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("GSM CCCH - System Information Type 1"), 1u);
  EXPECT_EQ(count("GSM CCCH - System Information Type 2"), 1u);
  EXPECT_EQ(count("GSM CCCH - System Information Type 3"), 3u);
  EXPECT_EQ(count("GSM CCCH - System Information Type 4"), 3u);
  EXPECT_EQ(count("GSM CCCH - Paging Request Type 1"), 16u);
  EXPECT_EQ(count("GSM CCCH - Immediate Assignment"), 1u);
  EXPECT_EQ(count("GSM CBCH - Block"), 8u);
  EXPECT_EQ(count("Mobile Identity 1 - IMSI (262420000000005)"), 1u) << text;
  EXPECT_EQ(count("Mobile Identity 2 - TMSI/P-TMSI (0x1020304)"), 1u) << text;
  EXPECT_EQ(count("List of ARFCNs = 124 121 64 3"), 1u) << text;  // SI2's BA list
  EXPECT_EQ(count("List of ARFCNs = 62\n"), 1u) << text;          // SI1's cell allocation
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Expert Info (Warning"), std::string::npos) << text;
}

}  // namespace

namespace {

std::set<unsigned> osmo_list(const std::array<std::uint8_t, 16>& v, std::uint8_t mask = 0xCE) {
  std::vector<gsm_sysinfo_freq> f(1024);
  std::uint8_t copy[16];
  std::copy(v.begin(), v.end(), copy);
  EXPECT_EQ(gsm48_decode_freq_list(f.data(), copy, 16, mask, 0x01), 0);
  std::set<unsigned> out;
  for (unsigned i = 0; i < 1024; ++i)
    if (f[i].mask & 0x01) out.insert(i);
  return out;
}

// tshark's "List of ARFCNs = a b c" of a dissected frequency list.
std::set<unsigned> tshark_list(const std::string& text) {
  std::set<unsigned> out;
  const auto at = text.find("List of ARFCNs =");
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(at + 16, text.find('\n', at) - at - 16));
  unsigned a = 0;
  while (in >> a) out.insert(a);
  return out;
}

}  // namespace

// The frequency lists the generator writes, in each format of GSM 04.08 10.5.2.13, decode to the
// carriers given (libosmogsm's decoder); a set a format cannot carry is refused.
TEST(NetCellSysInfo, FrequencyListsOfEveryFormatDecodeInLibosmogsm) {
  using F = NetCell::Cell::FreqFormat;
  const struct {
    F format;
    std::vector<std::uint16_t> fits, refused;
  } cases[] = {
      {F::kBitMap0, {3, 64, 121, 124}, {3, 600}},
      {F::kRange1024, {0, 1, 100, 600, 1000, 1023}, std::vector<std::uint16_t>(30, 0)},
      {F::kRange512, {520, 600, 700, 800, 1000}, {1, 600}},
      {F::kRange256, {600, 650, 700, 800, 850}, {600, 900}},
      {F::kRange128, {512, 530, 600, 620, 639}, {512, 700}},
      {F::kVariableBitMap, {700, 705, 800, 811}, {700, 812}},
  };
  for (const auto& c : cases) {
    const auto v = NetCell::frequency_list(c.fits, c.format);
    ASSERT_TRUE(v) << static_cast<int>(c.format);
    EXPECT_EQ(osmo_list(*v), std::set<unsigned>(c.fits.begin(), c.fits.end())) << static_cast<int>(c.format);
    std::vector<std::uint16_t> refused = c.refused;
    if (c.format == F::kRange1024) std::iota(refused.begin(), refused.end(), 100);  // 30 carriers: more than fit
    EXPECT_FALSE(NetCell::frequency_list(refused, c.format)) << static_cast<int>(c.format);
  }
}

// A cell with SI2bis and SI2ter: SI2 marks its list as a part (EXT-IND), SI3's rest octets announce
// SI2ter, SI2bis and SI2ter go out on TC 5 and 4, and tshark reads their carriers (any format)
// and MULTIBAND_REPORTING; a list that does not fit its format refuses the cell.
TEST(NetCellSysInfo, Si2bisAndSi2terInAnyFormatDecodeInTshark) {
  using F = NetCell::Cell::FreqFormat;
  for (const F format : {F::kBitMap0, F::kRange1024, F::kRange512, F::kRange256, F::kRange128, F::kVariableBitMap}) {
    SCOPED_TRACE(static_cast<int>(format));
    NetCell::Cell c = serving();
    c.cbch = false;
    c.list_format = format;
    c.ba_bis = {10, 20, 30};
    c.ba_ter = {600, 610, 620};
    c.multiband_reporting = 2;
    board::the_board().reset();
    board::Air air;
    NetCell net(air);
    ASSERT_TRUE(net.add(c));
    const auto si2 = NetCell::si2(c);
    EXPECT_EQ(si2[3] & 0x20, 0x20) << "EXT-IND: SI2 carries a part of the BA list";
    const auto bis = NetCell::si2bis(c);
    const auto ter = NetCell::si2ter(c);
    EXPECT_EQ(bis[0], (21 << 2) | 1);
    EXPECT_EQ(ter[0], (18 << 2) | 1);
    std::array<std::uint8_t, 16> ncd{}, ncd2{};
    std::copy_n(bis.begin() + 3, 16, ncd.begin());
    std::copy_n(ter.begin() + 3, 16, ncd2.begin());
    EXPECT_EQ(osmo_list(ncd), (std::set<unsigned>{10, 20, 30}));
    EXPECT_EQ(osmo_list(ncd2, 0x8E), (std::set<unsigned>{600, 610, 620}));
    EXPECT_EQ((ter[3] >> 5) & 3, 2) << "MULTIBAND_REPORTING";
    // The schedule: SI2bis on TC 5, SI2ter on TC 4 (no GPRS), SI3 announcing SI2ter.
    AirChannel k{};
    EXPECT_EQ((*net.block(62, 0, 5 * 51 + 2, k))[2], 0x02);
    EXPECT_EQ((*net.block(62, 0, 4 * 51 + 2, k))[2], 0x03);
    const auto si3 = NetCell::si3(c);
    if (tshark::present()) {
      const auto texts = tshark::dissect_each(
          {std::vector<std::uint8_t>(bis.begin(), bis.end()), std::vector<std::uint8_t>(ter.begin(), ter.end()),
           std::vector<std::uint8_t>(si3.begin(), si3.end())},
          "gsm_a_ccch");
      ASSERT_EQ(texts.size(), 3u);
      for (const std::string& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
      EXPECT_NE(texts[0].find("System Information Type 2bis"), std::string::npos) << texts[0];
      EXPECT_EQ(tshark_list(texts[0]), (std::set<unsigned>{10, 20, 30})) << texts[0];
      EXPECT_NE(texts[1].find("System Information Type 2ter"), std::string::npos) << texts[1];
      EXPECT_EQ(tshark_list(texts[1]), (std::set<unsigned>{600, 610, 620})) << texts[1];
      EXPECT_NE(texts[2].find("SYSTEM INFORMATION TYPE 2ter: Available"), std::string::npos) << texts[2];
    }
  }
  NetCell::Cell wide = serving();
  wide.list_format = F::kRange128;
  wide.ba_bis = {512, 700};  // wider than range 128
  board::the_board().reset();
  board::Air air;
  NetCell net(air);
  EXPECT_FALSE(net.add(wide));
  wide.list_format = F::kRange512;
  EXPECT_TRUE(net.add(wide));
  wide.multiband_reporting = 4;
  EXPECT_FALSE(net.add(wide));
}

// A cell broadcast page of a text (GSM 03.41 9.4.1.2): serial number with the message code in
// bits 13..4, message identifier, DCS 0x0F, page 1 of 1, then 82 octets of packed septets that
// libosmocore's decoder reads back as the text followed by carriage returns.
TEST(NetCellBroadcast, APageOfATextReadsBackAsTheText) {
  const auto page = board::NetCell::cb_page("Area 51 news", 50, 7);
  EXPECT_EQ(page[0], 0x00);
  EXPECT_EQ(page[1], 0x70) << "message code 7, update 0";
  EXPECT_EQ(page[2], 0x00);
  EXPECT_EQ(page[3], 50);
  EXPECT_EQ(page[4], 0x0F);
  EXPECT_EQ(page[5], 0x11);
  char text[100] = {};
  gsm_7bit_decode_n(text, sizeof text, page.data() + 6, 93);
  EXPECT_EQ(std::string(text), "Area 51 news" + std::string(81, '\r'));
}
