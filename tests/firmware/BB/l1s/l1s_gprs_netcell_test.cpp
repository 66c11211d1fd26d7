// Packet idle end to end on a GPRS cell of the board's built-in network, on
// the booted handset (L1S through its mode queue, the DSP driver and the DSP
// model): a cell without PBCCH (SI13 at TC 4 of the BCCH, paging on the CCCH)
// read on the 51-multiframe, and a cell with a PBCCH on a PDCH timeslot (PSI1
// to PSI3 and PSI13, PCCCH paging blocks) read on the 52-multiframe. tshark
// reads the GSMTAP capture of every block the handset decoded: nothing is
// malformed, SI13 or PSI1 is there, and the paging blocks read are the
// split-paging blocks ordered (GSM 05.02 block starts). Packet access on the
// PBCCH cell's PCCCH: the access bursts on its timeslot, in the capture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/net_cell.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "system_shell.h"
#include "tshark.h"

namespace {

constexpr std::uint16_t kCell = l1_rig::kArfcn;
constexpr std::uint8_t kPdchTn = 1;

class GprsCell : public ::testing::Test {
 protected:
  void start(board::NetCell::Cell::Gprs::Kind kind) {
    dir_ = std::filesystem::temp_directory_path() / ("gprs_cell_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(board::air_board().open_capture(dir_ / "air.pcap"));
    rig_.deep_sleep();  // asleep between blocks through the power manager, as on the booted handset
    board::NetCell::Cell c;
    c.air.arfcn = kCell;
    c.air.bsic = 7;
    c.air.level_dbm = -62;
    c.air.combination = 5;
    c.cell_id = 1;
    c.bs_ag_blks_res = 1;
    c.bs_pa_mfrms = 4;
    c.gprs.kind = kind;
    c.gprs.pdch_tn = kPdchTn;
    c.gprs.psi1_repeat_period = 4;
    c.gprs.bs_pbcch_blks = 2;
    ASSERT_TRUE(net_.add(c));
    // As RR does: the cell's BCCH (synchronisation on its FCCH and SCH), then idle on it.
    rig_.synchronise();
    if (HasFailure()) return;
    Ph_IdleReq_t idle{};
    idle.Arfcn = kCell;
    idle.BsAgBlkRes = c.bs_ag_blks_res;
    idle.CchCnfGrp = 0x20;  // combined CCCH on timeslot 0
    idle.BsPaMfrms = static_cast<std::uint8_t>(c.bs_pa_mfrms - 2);
    rig_.primitive(l1_rig::kRr, PH_IDLE_REQ, l1_rig::body_of(idle));
    frames(200);
    // The packet-idle order is posted while L1S is awake in its own paging block (its frame
    // number is that of the cell then; asleep it is brought up to date only at the wake-up).
    auto in_block = [] {
      const u8 a = s_l1s_Lo.idle.Action;
      return s_l1s_Gl.mode == L1S_MODE_IDLE && (a == 1 || a == 5);  // after the block's first burst
    };
    for (unsigned i = 0; i < 500 && !in_block(); ++i) frames(1);
    ASSERT_TRUE(in_block()) << "no paging block in GSM idle";
  }
  void TearDown() override {
    board::air_board().close_capture();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void frames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      rig_.frames(1);
      (void)rig_.take(l1_rig::kRr);
      (void)rig_.take(l1_rig::kMac);
      (void)rig_.take_temperature_requests();
    }
  }
  // Packet idle on the 52-multiframe of the PBCCH cell (its PBCCH and PCCCH on the PDCH, paging
  // in B1), ordered at the next frame interrupt.
  void order_packet_idle_52() {
    rig_.at_interrupt([] {
      l1_rig::layer1_every_frame();
      auto* r = static_cast<t_pack_mode_idle_52_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_52_req));
      r->exec_time.tdma_frame = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
      r->exec_time.qb = 625 * kPdchTn;  // the frame boundary moves to the PDCH's timeslot
      r->gsm_time.fn_mod42432 = r->exec_time.tdma_frame;
      r->gsm_time.fn_div42432 = static_cast<u16>((s_l1s_Gl.fn + 1) / 42432);
      r->agc_arfcn = {kCell, -124};
      r->paging_action = 0;
      r->split_paging_param.split_pg_cycle = 64;
      for (u16& w : r->split_paging_param.b) w = 1 << 1;  // B1
      r->global_power_control_param = {0, 255, 0, 0, 0, 255};
      r->pccch_org = {1, 0, 0};  // two PBCCH blocks
      r->psi_param = {4, 0, 0};
      r->psi_to_decode.psi_to_decode = 2;
      r->psi_to_decode.period_start = 3;
      r->timeslot_pbcch = kPdchTn;
      r->tsc_pbcch = 7;
      r->timeslot_pccch = kPdchTn;
      r->tsc_pccch = 7;
      r->freq_alloc_pbcch = {0, 0, 2, 255, {}};
      r->freq_alloc_pccch = {0, 0, 2, 255, {}};
      l1a2_16FifoSend(r);
    });
  }
  // tshark's rows of the capture: frame number, channel type, timeslot and the fields asked.
  std::string rows(const std::string& fields) {
    board::air_board().close_capture();
    return tshark::read((dir_ / "air.pcap").string(),
                        "-T fields -e gsmtap.frame_nr -e gsmtap.chan_type -e gsmtap.ts " + fields);
  }
  l1_rig::Rig rig_;
  board::NetCell net_{board::air_board()};
  std::filesystem::path dir_;
};

// Cell without PBCCH: SI13 read at TC 4, split paging on CCCH block 1 (T3 12) of every multiframe.
TEST_F(GprsCell, Si13CellOnThe51Multiframe) {
  start(board::NetCell::Cell::Gprs::Kind::kSi13);
  rig_.at_interrupt([] {
    l1_rig::layer1_every_frame();
    auto* r = static_cast<t_pack_mode_idle_51_req*>(l1a2_17FifoAlloc(MP_pack_mode_idle_51_req));
    r->exec_time.tdma_frame = static_cast<u16>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
    r->gsm_time.fn_mod42432 = r->exec_time.tdma_frame;
    r->gsm_time.fn_div42432 = static_cast<u16>((s_l1s_Gl.fn + 1) / 42432);
    r->agc_arfcn = {kCell, -124};
    r->tsc = 7;
    r->paging_action = 0;
    r->paging_param = {4, 0, 0, 0, 1, 1};
    r->split_paging_param.split_pg_cycle = 64;
    for (u16& w : r->split_paging_param.b) w = 1 << 2;  // CCCH block 1
    r->global_power_control_param = {0, 255, 0, 0, 0, 255};
    r->si_to_decode = {1 << 9, 1};  // SI13, at once
    l1a2_16FifoSend(r);
  });
  frames(51 * 10);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_51);
  if (!tshark::present()) return;
  const std::string v = tshark::read((dir_ / "air.pcap").string(), "-V");
  EXPECT_EQ(v.find("Malformed"), std::string::npos);
  EXPECT_NE(v.find("System Information Type 13"), std::string::npos) << "SI13 read at TC 4";
  std::istringstream in(rows("-e gsm_a.dtap.msg_rr_type"));
  std::set<unsigned> ccch_t3;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    unsigned fn = 0, type = 0;
    f >> fn >> type;
    if (type >= 2 && type <= 5) ccch_t3.insert(fn % 51);  // CCCH, AGCH, PCH
  }
  EXPECT_TRUE(ccch_t3.count(12)) << "the split-paging block (CCCH block 1)";
  for (unsigned t3 : ccch_t3) EXPECT_EQ(t3, 12u) << "only the ordered paging block (and GSM idle's, also block 1)";
}

// Cell with a PBCCH on timeslot 1: PSI1 read at frame 0 of the PSI1 multiframe (P = 4), the PCCCH
// paging block B1 (frame 4) of every multiframe.
TEST_F(GprsCell, PbcchCellOnThe52Multiframe) {
  start(board::NetCell::Cell::Gprs::Kind::kPbcch);
  order_packet_idle_52();
  frames(52 * 12);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  if (!tshark::present()) return;
  const std::string v = tshark::read((dir_ / "air.pcap").string(), "-V");
  EXPECT_EQ(v.find("Malformed"), std::string::npos);
  EXPECT_NE(v.find("PACKET_SYSTEM_INFO_1"), std::string::npos) << "PSI1 read on the PBCCH";
  EXPECT_TRUE(v.find("PACKET_DOWNLINK_DUMMY_CONTROL_BLOCK") != std::string::npos ||
              v.find("PACKET_PAGING_REQUEST") != std::string::npos)
      << "the PCCCH paging block decoded by tshark's RLC/MAC dissector";
  std::istringstream in(rows(""));
  std::set<unsigned> pdch_starts;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    unsigned fn = 0, type = 0, ts = 0;
    f >> fn >> type >> ts;
    if (ts == kPdchTn) pdch_starts.insert(fn % 52);
  }
  EXPECT_TRUE(pdch_starts.count(0)) << "PBCCH B0";
  EXPECT_TRUE(pdch_starts.count(4)) << "PCCCH paging block B1";
}

// Packet access on the PCCCH (mode 33) of the PBCCH cell: every PCCCH block of the cell carries
// USF 7 (USF_FREE: the next uplink block is a PRACH block, GSM 04.60 10.4.1), so the DSP's answer
// to each block's allocation lets layer 1 count its access bursts; the packet channel requests
// go on the PCCCH's timeslot, the cell's capture has them, and the MAC hears of each attempt.
TEST_F(GprsCell, PrachBurstsOnThePccchTimeslotInPacketAccess) {
  start(board::NetCell::Cell::Gprs::Kind::kPbcch);
  order_packet_idle_52();
  frames(52 * 4);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  const std::size_t tx_before = board::dsp_board().tx_bursts().size();
  rig_.at_interrupt([] {
    l1_rig::layer1_every_frame();
    v_l1a_Mode = 5;  // L1A in packet idle, where it orders the packet access
    auto* r = static_cast<t_pack_mode_PCCCH_req*>(l1a2_17FifoAlloc(MP_pack_mode_PCCCH_req));
    r->gsm_time.fn_mod42432 = static_cast<u16>((s_l1s_Gl.fn + 1) % 42432);
    r->gsm_time.fn_div42432 = static_cast<u16>((s_l1s_Gl.fn + 1) / 42432);
    r->prach_param.max_retrans = 2;        // 4 attempts
    r->prach_param.s = 0;                  // S 12
    r->prach_param.tx_integer = 0;         // TX_INT 2
    r->prach_param.persistence_level = 0;  // always allowed
    r->prach_param.access_burst_type = 0;  // 8-bit PACKET CHANNEL REQUEST
    r->prach_param.prach_random_size = 2;
    r->prach_param.prach_data = 0x80 | 10 << 2;  // one-phase access, multislot class 10 (04.60 11.2.5)
    r->prach_param.pmax = 5;
    r->bsic = 7;
    l1a2_16FifoSend(r);
  });
  std::vector<std::uint16_t> alohas;
  for (unsigned i = 0; i < 52 * 6; ++i) {
    rig_.frames(1);
    (void)rig_.take(l1_rig::kRr);
    for (const power_rig::Received& m : rig_.take(l1_rig::kMac))
      if (m.type == MACPH_PACK_ALOHA_52_IND)
        alohas.push_back(l1_rig::body_from<t_l1a_Macph_PackAloha52Ind>(m).PRACH_RandomReference);
    (void)rig_.take_temperature_requests();
  }
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_CTRL_ACK);  // mode 33
  ASSERT_EQ(alohas.size(), 4u) << "each of the four attempts reported to the MAC";
  for (std::uint16_t ra : alohas) EXPECT_EQ(ra & 0xFC, 0x80 | 10 << 2) << ra;
  // The access bursts the handset sent: on the PCCCH's timeslot of the cell, in uplink blocks.
  std::vector<std::pair<std::uint8_t, std::uint32_t>> bursts;
  const auto& tx = board::dsp_board().tx_bursts();
  for (std::size_t k = tx_before; k < tx.size(); ++k)
    if (tx[k].access) bursts.emplace_back(tx[k].ts, tx[k].fn);
  ASSERT_EQ(bursts.size(), 4u);
  for (const auto& [ts, fn] : bursts) EXPECT_EQ(ts, kPdchTn) << fn;
  if (!tshark::present()) return;
  // In the capture: uplink access bursts on the PCCCH's timeslot, in radio blocks (never an idle or
  // PTCCH frame: 12, 25, 38, 51 of the 52-multiframe), carrying the PACKET CHANNEL REQUEST's octet.
  std::istringstream in(rows("-e gsmtap.uplink -e data.data"));
  unsigned up = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    unsigned fn = 0, type = 0, ts = 0, ul = 0;
    std::string data;
    f >> fn >> type >> ts >> ul >> data;
    if (ul != 1) continue;
    EXPECT_EQ(ts, kPdchTn) << line;
    EXPECT_NE(fn % 13, 12u) << line;
    ASSERT_EQ(data.size(), 2u) << line;
    EXPECT_EQ(std::stoul(data, nullptr, 16) & 0xFC, 0x80u | 10u << 2) << line;
    ++up;
  }
  EXPECT_EQ(up, 4u);
}

}  // namespace
