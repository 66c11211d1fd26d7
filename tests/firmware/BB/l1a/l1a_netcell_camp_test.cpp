// Camping on a cell of the board's built-in network, end to end through the
// booted handset's layer 1 (L1A, L1S, the DSP driver and the DSP model): a
// serving cell and two neighbours with their own timing and level. The test
// speaks for RR: the power campaign finds the three carriers, the BCCH request
// synchronises and reads system information, the idle request camps. Camped,
// the handset reads its own paging block (the group of the IMSI RR computed,
// cross-checked with libosmogsm's GSM 05.02 computation), forwards a non-empty
// paging block, reports idle measurements every 1,071 frames and the BSIC of
// the neighbours. tshark reads the GSMTAP capture of every block the handset
// decoded: each decodes, nothing is malformed, and the paging blocks read are
// those of the paging index given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
}

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/net_cell.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_prim.h"
#include "dpw0sleep.h"
#include "l1s.h"
#include "board/i2c_devices.h"
#include "system_shell.h"
#include "tshark.h"

namespace {

using l1_rig::body_from;
using l1_rig::body_of;

using l1_rig::kRr;
using B = std::vector<std::uint8_t>;

constexpr std::uint16_t kServing = 62, kNeigh1 = 64, kNeigh2 = 66;
constexpr char kImsi[] = "001010000000123";

board::NetCell::Cell cell(std::uint16_t arfcn, std::uint8_t bsic, std::int16_t level, std::int32_t offset_qb,
                          std::vector<std::uint16_t> ba) {
  board::NetCell::Cell c;
  c.air.arfcn = arfcn;
  c.air.bsic = bsic;
  c.air.level_dbm = level;
  c.air.offset_qb = offset_qb;
  c.air.combination = 5;
  c.air.fn_base = 1000 * arfcn;
  c.cell_id = arfcn;
  c.bs_ag_blks_res = 1;
  c.bs_pa_mfrms = 4;
  c.ba = std::move(ba);
  return c;
}

class Camping : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("camp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(board::air_board().open_capture(dir_ / "air.pcap"));
    rig_.deep_sleep();
    board::NetCell::Cell serving = cell(kServing, 7, -62, 1234, {kNeigh1, kNeigh2});
    serving.air.freq_offset_hz = serving_hz_;
    serving.air.freq_drift_mhz_per_s = serving_drift_mhz_per_s_;
    serving.cbch = cbch_;
    ASSERT_TRUE(net_.add(serving));
    ASSERT_TRUE(net_.add(cell(kNeigh1, 12, -75, 3100, {kServing, kNeigh2})));
    ASSERT_TRUE(net_.add(cell(kNeigh2, 33, -88, -2300, {kServing, kNeigh1})));
  }
  void TearDown() override {
    board::air_board().close_capture();
    std::filesystem::remove_all(dir_);
  }
  // Runs up to `max` frames until `done`; the primitives to RR of each frame are kept with their frame.
  template <class F>
  unsigned until(unsigned max, F done) {
    for (unsigned i = 0; i < max; ++i) {
      rig_.frames(1);
      for (auto& m : rig_.take(kRr)) seen_.push_back({board::dsp_board().frame(), m});
      rig_.take_temperature_requests();
      if (done()) return i + 1;
    }
    return max;
  }
  std::vector<std::pair<std::uint32_t, power_rig::Received>> of(std::uint16_t type) const {
    std::vector<std::pair<std::uint32_t, power_rig::Received>> out;
    for (const auto& s : seen_)
      if (s.second.type == type) out.push_back(s);
    return out;
  }
  std::uint32_t cell_fn() const {
    return board::Air::frame_number(*board::air_board().cell(kServing), board::dsp_board().frame());
  }

  std::int32_t serving_hz_ = 0, serving_drift_mhz_per_s_ = 0;
  bool cbch_ = false;
  l1_rig::Rig rig_;
  board::NetCell net_{board::air_board()};
  std::filesystem::path dir_;
  std::vector<std::pair<std::uint32_t, power_rig::Received>> seen_;
};

TEST_F(Camping, PowerBcchAndIdleOnTheBuiltInCell) {
  // ---- Power campaign over GSM 900: the three carriers at their levels (RXLEV = dBm + 110).
  Ph_PowerReq_t power{};
  power.FreqBand = 1;
  rig_.primitive(kRr, PH_POWER_REQ, body_of(power));
  until(3000, [&] { return !of(PH_POWER_IND).empty(); });
  const auto pinds = of(PH_POWER_IND);
  EXPECT_FALSE(pinds.empty()) << "no PH_POWER_IND";
  std::map<std::uint16_t, int> rxlev;
  for (const auto& [f, m] : pinds) {
    const auto p = body_from<Ph_PowerInd_t>(m);
    for (const Measure_t& e : p.Meas)
      if (e.RxLev != 255 && e.Arfcn != 0) rxlev[e.Arfcn] = e.RxLev;
  }
  EXPECT_NEAR(rxlev[kServing], 48, 1);
  EXPECT_NEAR(rxlev[kNeigh1], 35, 1);
  EXPECT_NEAR(rxlev[kNeigh2], 22, 1);
  for (const auto& [arfcn, lev] : rxlev) {
    if (arfcn != kServing && arfcn != kNeigh1 && arfcn != kNeigh2) {
      EXPECT_LE(lev, 1) << "carrier " << arfcn;
    }
  }

  // ---- BCCH of the serving cell: synchronised, then system information blocks (ChanType 2).
  rig_.primitive(kRr, PH_IS_BCCH_REQ, body_of(Ph_IsBcchReq_t{kServing}));
  until(2000, [&] {
    unsigned n = 0;
    for (const auto& [f, m] : of(PH_CCCH_IND)) n += body_from<Ph_CcchInd_t>(m).ChanType == 2;
    return n >= 4 || !of(PH_SYNC_ERROR_IND).empty();
  });
  EXPECT_TRUE(of(PH_SYNC_ERROR_IND).empty()) << "the serving cell was not found";
  std::set<unsigned> si_types;
  for (const auto& [f, m] : of(PH_CCCH_IND)) {
    const auto c = body_from<Ph_CcchInd_t>(m);
    if (c.ChanType != 2 || c.Bfi != 0) continue;
    EXPECT_EQ(c.Arfcn, kServing);
    // L1A asks for the extended BCCH positions too (t3 6 of TC 3 and 7); on this
    // cell they are CCCH blocks, which carry L2 fill when nothing is assigned.
    if (c.Data[1] != GSM48_PDISC_RR) continue;
    si_types.insert(c.Data[2]);
  }
  EXPECT_FALSE(si_types.empty()) << "no BCCH block reached RR";
  for (unsigned t : si_types) EXPECT_TRUE(t >= GSM48_MT_RR_SYSINFO_1 && t <= GSM48_MT_RR_SYSINFO_4) << t;

  // ---- Idle: the paging group of the IMSI (RR's computation, checked with libosmogsm).
  const board::NetCell::Cell& sc = *net_.cell(kServing);
  const unsigned group = board::NetCell::paging_group(sc, kImsi);
  gsm48_control_channel_descr d{};
  d.ccch_conf = 1;  // one CCCH, combined with SDCCH/4
  d.bs_ag_blks_res = sc.bs_ag_blks_res;
  d.bs_pa_mfrms = sc.bs_pa_mfrms - 2;
  ASSERT_EQ(group, gsm0502_calc_paging_group(&d, std::stoull(kImsi)));
  const unsigned n = board::NetCell::paging_blocks(sc);
  Ph_IdleReq_t idle{};
  idle.Arfcn = kServing;
  idle.NoMulti51Pch = static_cast<std::uint8_t>(group / n);
  idle.IdxBlocPch = static_cast<std::uint8_t>(group % n);
  idle.BsAgBlkRes = sc.bs_ag_blks_res;
  idle.CchCnfGrp = 0x20;  // combined CCCH on timeslot 0
  idle.BsPaMfrms = static_cast<std::uint8_t>(sc.bs_pa_mfrms - 2);
  idle.SysReq = 0;
  idle.SysinfoToDecode = 0;
  seen_.clear();
  const std::uint32_t idle_fn = cell_fn();
  rig_.primitive(kRr, PH_IDLE_REQ, body_of(idle));
  Ph_MultiCtxReq_t ctx{};
  ctx.NbOfCtx = 2;
  ctx.NewCtx = 1;
  ctx.CtxInfo[0] = {kNeigh1, 1};
  ctx.CtxInfo[1] = {kNeigh2, 1};
  rig_.primitive(kRr, PH_MULTI_CTX_REQ, body_of(ctx));
  // Page the IMSI in its group a while after the idle entry: one block.
  const std::uint32_t page_from = idle_fn + 1500;
  ASSERT_TRUE(net_.page(kServing, {kImsi, 0}, group, page_from));
  until(3400, [] { return false; });
  // Asleep between blocks: over the last 1,020 frames the DSP got work in few of them
  // (paging block, BCCH, measurements and neighbours: well under a third).
  const std::uint32_t end_frame = board::dsp_board().frame();
  std::set<std::uint32_t> busy;
  for (const auto& h : board::dsp_board().handed_over())
    if (h.frame + 1020 >= end_frame) busy.insert(h.frame);
  EXPECT_LT(busy.size(), 1020u / 3) << "frames with DSP work while camped";
  // Through the power manager: the sleep clock was calibrated once the frequency
  // had settled, and the handset went into deep sleep.
  EXPECT_GE(v_dpw_NbCalibrationNew, 1u) << "no sleep-clock calibration";
  EXPECT_GE(v_dpw_NumberSleepEntries, 1u) << "no deep sleep";

  // Idle measurements every 1,071 frames, with the neighbours.
  const auto meas = of(PH_IDLE_MEASURE_IND);
  EXPECT_GE(meas.size(), 2u) << "idle measurements";
  for (std::size_t i = 1; i < meas.size(); ++i) EXPECT_EQ(meas[i].first - meas[i - 1].first, 1071u);
  const auto last = meas.empty() ? Ph_IdleMeasInd_t{} : body_from<Ph_IdleMeasInd_t>(meas.back().second);
  EXPECT_EQ(last.Serving.Arfcn, kServing);
  EXPECT_NEAR(last.Serving.RxLev, 48, 1);
  std::map<std::uint16_t, int> nlev;
  for (unsigned i = 0; i < last.NbMeas && i < L1_BA_MAX; ++i) nlev[last.Meas[i].Arfcn] = last.Meas[i].RxLev;
  EXPECT_NEAR(nlev[kNeigh1], 35, 1);
  EXPECT_NEAR(nlev[kNeigh2], 22, 1);

  // The neighbours' BSICs.
  std::map<std::uint16_t, int> bsic;
  for (const auto& [f, m] : of(PH_BSIC_IND)) {
    const auto b = body_from<Ph_BsicInd_t>(m);
    if (b.Bfi == 0) bsic[b.Arfcn] = b.Bsic;
  }
  EXPECT_EQ(bsic[kNeigh1], 12);
  EXPECT_EQ(bsic[kNeigh2], 33);

  // Only the non-empty paging block reached RR (ChanType 1), carrying the IMSI.
  std::vector<Ph_CcchInd_t> paging;
  for (const auto& [f, m] : of(PH_CCCH_IND))
    if (body_from<Ph_CcchInd_t>(m).ChanType == 1) paging.push_back(body_from<Ph_CcchInd_t>(m));
  EXPECT_EQ(paging.size(), 1u) << "paging blocks forwarded";
  if (!paging.empty()) {
    EXPECT_EQ(paging[0].Data[2], GSM48_MT_RR_PAG_REQ_1);
    EXPECT_EQ(paging[0].Data[4], 8);  // an IMSI of 15 digits
    EXPECT_EQ(paging[0].Data[5], 0x09);
  }

  EXPECT_TRUE(of(PH_ERROR_IND).empty());

  // ---- tshark over the capture: every block decodes, and the paging blocks read after the
  // idle entry are those of the group (FN div 51 mod BS_PA_MFRMS and the block of its index).
  board::air_board().close_capture();
  if (!tshark::present()) return;
  const std::string pcap = (dir_ / "air.pcap").string();
  const std::string all = tshark::verbose(pcap);
  EXPECT_EQ(all.find("Malformed"), std::string::npos);
  const std::string rows =
      tshark::read(pcap, "-T fields -e gsmtap.arfcn -e gsmtap.frame_nr -e gsmtap.chan_type -e gsm_a.dtap.msg_rr_type");
  std::istringstream in(rows);
  std::string line;
  unsigned pch = 0, undecoded = 0;
  // First frames of the CCCH blocks on a combined CCCH (GSM 05.02 clause 7, table 5).
  constexpr unsigned kCcchT3[3] = {6, 12, 16};
  const unsigned own_t3 = kCcchT3[sc.bs_ag_blks_res + group % n];
  while (std::getline(in, line)) {
    std::istringstream f(line);
    unsigned arfcn = 0, fn = 0, type = 0;
    std::string rr;
    f >> arfcn >> fn >> type >> rr;
    if (arfcn == 0 && fn == 0) continue;
    if (rr.empty() && type != 0x0F && type != 0x04) ++undecoded;  // only fill frames and CBCH carry no RR type
    if (type != 0x05 || arfcn != kServing || fn < idle_fn + 102) continue;
    ++pch;
    EXPECT_EQ(fn / 51 % sc.bs_pa_mfrms, group / n) << fn;
    EXPECT_EQ(fn % 51, own_t3) << fn;
  }
  EXPECT_EQ(undecoded, 0u) << rows;
  EXPECT_GE(pch, 3400u / (51u * sc.bs_pa_mfrms) - 2) << "paging blocks read";
}

// The frequency control on a cell 2 kHz off that drifts 20 Hz a second: the
// handset synchronises, camps and pulls its frequency to the cell's within one
// AFC DAC step, and holds it there while the cell drifts and while the crystal
// warms by 15 degrees (the temperature loop and the measured offsets together).
class AfcCamping : public Camping {
 protected:
  AfcCamping() {
    serving_hz_ = 2000;
    serving_drift_mhz_per_s_ = 20'000;
  }
  int heard() const { return board::dsp_board().heard_offset_hz(kServing); }
};

TEST_F(AfcCamping, PullsTwoKilohertzAndHoldsItUnderDriftAndTemperature) {
  EXPECT_GT(heard(), 1900) << "the cell starts 2 kHz off";
  rig_.primitive(kRr, PH_IS_BCCH_REQ, body_of(Ph_IsBcchReq_t{kServing}));
  until(2000, [&] {
    for (const auto& [f, m] : of(PH_CCCH_IND))
      if (body_from<Ph_CcchInd_t>(m).ChanType == 2) return true;
    return !of(PH_SYNC_ERROR_IND).empty();
  });
  ASSERT_TRUE(of(PH_SYNC_ERROR_IND).empty());
  const board::NetCell::Cell& sc = *net_.cell(kServing);
  Ph_IdleReq_t idle{};
  idle.Arfcn = kServing;
  idle.BsAgBlkRes = sc.bs_ag_blks_res;
  idle.CchCnfGrp = 0x20;
  idle.BsPaMfrms = static_cast<std::uint8_t>(sc.bs_pa_mfrms - 2);
  rig_.primitive(kRr, PH_IDLE_REQ, body_of(idle));
  until(2500, [] { return false; });
  // One DAC step of the calibrated frequency control, in Hz.
  const int step = l1s6_48CapBankResolution(s_l1s_Gl.FreqBand);
  ASSERT_GT(step, 0);
  EXPECT_LE(std::abs(heard()), step) << "pulled in";
  // The cell drifts on (20 Hz a second, ~46 Hz in 500 frames): held at every check.
  for (int i = 0; i < 6; ++i) {
    until(500, [] { return false; });
    EXPECT_LE(std::abs(heard()), step) << "drift, check " << i;
  }
  // The crystal warms from 25 to 40 degrees (its curve moves it ~-860 ppb, ~-800 Hz).
  board::i2c_board().pmu.battery().set_temperature_mdeg(40'000);
  until(3000, [] { return false; });
  EXPECT_LE(std::abs(heard()), step) << "after the temperature step";
  for (int i = 0; i < 4; ++i) {
    until(500, [] { return false; });
    EXPECT_LE(std::abs(heard()), step) << "warm, check " << i;
  }
  EXPECT_TRUE(of(PH_ERROR_IND).empty());
}

// Cell broadcast on order: the serving cell carries a CBCH on SDCCH/4
// sub-channel 2 (frames 32-35 of the 51-multiframe, GSM 05.02 clause 7) and
// broadcasts one page; RR asks for every slot. Each of the page's four blocks
// (TB 0-3 of the 8-multiframe, GSM 05.02 6.5.4) reaches RR as
// PH_SMSCB_DATA_IND with its octets, and a block lost on the air arrives marked
// bad without data. tshark reassembles the blocks the handset read into the page.
class CbchCamping : public Camping {
 protected:
  CbchCamping() { cbch_ = true; }
};

// A GSM 03.41 page: serial number (PLMN-wide, message code 50, update 2),
// message identifier 50, DCS 0x0F (GSM 7 bit, language unspecified), page 1 of 1,
// and the text packed in GSM 7 bit and padded with CR.
std::array<std::uint8_t, 88> cbs_page(const std::string& text) {
  std::array<std::uint8_t, 88> p{};
  p[0] = 0x40 | (50 >> 4);
  p[1] = static_cast<std::uint8_t>(((50 & 0xF) << 4) | 2);
  p[2] = 0x00;
  p[3] = 50;
  p[4] = 0x0F;
  p[5] = 0x11;
  std::vector<std::uint8_t> chars(text.begin(), text.end());
  chars.resize(93, 0x0D);
  unsigned bits = 0, n = 0;
  std::size_t o = 6;
  for (std::uint8_t c : chars) {
    bits |= static_cast<unsigned>(c & 0x7F) << n;
    n += 7;
    while (n >= 8 && o < p.size()) {
      p[o++] = static_cast<std::uint8_t>(bits & 0xFF);
      bits >>= 8;
      n -= 8;
    }
  }
  return p;
}

TEST_F(CbchCamping, BlocksOfTheOrderedSlotsReachRrAndTsharkReassemblesThePage) {
  rig_.primitive(kRr, PH_IS_BCCH_REQ, body_of(Ph_IsBcchReq_t{kServing}));
  until(2000, [&] {
    for (const auto& [f, m] : of(PH_CCCH_IND))
      if (body_from<Ph_CcchInd_t>(m).ChanType == 2) return true;
    return !of(PH_SYNC_ERROR_IND).empty();
  });
  ASSERT_TRUE(of(PH_SYNC_ERROR_IND).empty());
  const board::NetCell::Cell& sc = *net_.cell(kServing);
  Ph_IdleReq_t idle{};
  idle.Arfcn = kServing;
  idle.BsAgBlkRes = sc.bs_ag_blks_res;
  idle.CchCnfGrp = 0x20;
  idle.BsPaMfrms = static_cast<std::uint8_t>(sc.bs_pa_mfrms - 2);
  rig_.primitive(kRr, PH_IDLE_REQ, body_of(idle));
  until(300, [] { return false; });
  const auto page = cbs_page("HELLO FROM CELL 62");
  ASSERT_TRUE(net_.broadcast(kServing, {page}));

  Ph_SmscbReadReq_t r{};
  r.MapConf = 0x02;  // SDCCH/4
  r.TimeSlot = 0;
  r.Tsc = 7;  // the cell's BCC
  r.Scn = 2;
  r.FreqBand = 2;
  r.NbFreq = 1;
  r.Ma[0] = kServing;
  r.SmscbNextSlotIndex = 1;
  r.NbSmscbSlot = 255;  // every slot
  seen_.clear();
  rig_.primitive(kRr, PH_SMSCB_READ_REQ, body_of(r));
  until(3 * 408, [] { return false; });
  // The blocks of the second 8-multiframe are lost on the air.
  const std::uint32_t now = cell_fn();
  const std::uint32_t next8 = (now / 408 + 1) * 408;
  ASSERT_TRUE(net_.lose(kServing, board::NetCell::Loss::kAll, next8, next8 + 407));
  until(next8 + 408 - now + 10, [] { return false; });

  // The page's four blocks as GSM 04.12 frames them: header, then 22 octets each.
  auto expected = [&](unsigned tb) {
    std::array<std::uint8_t, 23> b{};
    b[0] = static_cast<std::uint8_t>(0x20 | (tb == 3 ? 0x10 : 0x00) | tb);
    std::copy_n(page.begin() + 22 * tb, 22, b.begin() + 1);
    return b;
  };
  unsigned good = 0, bad = 0;
  for (const auto& [f, m] : of(PH_SMSCB_DATA_IND)) {
    const auto d = body_from<Ph_SmscbDataInd_t>(m);
    EXPECT_EQ(d.Arfcn, kServing);
    EXPECT_LT(d.Scn, 4u) << "a block of TB 0-3";
    EXPECT_GE(d.SmscbSlotNumber, 1u);
    EXPECT_LE(d.SmscbSlotNumber, 49u);
    if (d.Bfi == 0) {
      ++good;
      const auto want = expected(d.Scn);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), d.Data)) << "block TB " << int(d.Scn);
    } else {
      ++bad;
    }
  }
  EXPECT_GE(good, 8u) << "two whole pages read";
  EXPECT_EQ(bad, 4u) << "the lost page's blocks, marked bad";
  EXPECT_TRUE(of(PH_ERROR_IND).empty());

  board::air_board().close_capture();
  if (!tshark::present()) return;
  const std::string pcap = (dir_ / "air.pcap").string();
  const std::string rows =
      tshark::read(pcap,
                   "-Y 'gsmtap.chan_type == 15' -T fields -e gsmtap.frame_nr -e gsm_cbch.block_type.seq_num"
                   " -e gsm_cbs.message_code -e gsm_cbs.update_number -e gsm_cbs.current_page -e gsm_cbs.total_pages");
  std::istringstream in(rows);
  std::string line;
  unsigned blocks = 0, pages = 0;
  while (std::getline(in, line)) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;  // tshark's own notes
    std::istringstream f(line);
    unsigned fn = 0, seq = 9, code = 0, update = 0, cur = 0, total = 0;
    f >> fn >> seq;
    EXPECT_EQ(fn % 51, 32u) << line;
    EXPECT_EQ(seq, fn / 51 % 8) << line;
    ++blocks;
    if (f >> code >> update >> cur >> total) {
      ++pages;
      EXPECT_EQ(code, 50u);
      EXPECT_EQ(update, 2u);
      EXPECT_EQ(cur, 1u);
      EXPECT_EQ(total, 1u);
    }
  }
  EXPECT_EQ(blocks, good) << rows;
  EXPECT_GE(pages, 2u) << rows;
  EXPECT_EQ(tshark::verbose(pcap).find("Malformed"), std::string::npos);
}

}  // namespace
