// Packet idle end to end on a GPRS cell of the board's built-in network, on
// the booted handset (L1S through its mode queue, the DSP driver and the DSP
// model): a cell without PBCCH (SI13 at TC 4 of the BCCH, paging on the CCCH)
// read on the 51-multiframe, and a cell with a PBCCH on a PDCH timeslot (PSI1
// to PSI3 and PSI13, PCCCH paging blocks) read on the 52-multiframe. tshark
// reads the GSMTAP capture of every block the handset decoded: nothing is
// malformed, SI13 or PSI1 is there, and the paging blocks read are the
// split-paging blocks ordered (GSM 05.02 block starts).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/net_cell.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"

namespace {

constexpr std::uint16_t kCell = l1_rig::kArfcn;
constexpr std::uint8_t kPdchTn = 1;

std::string run(const std::string& cmd) {
  const auto out = std::filesystem::temp_directory_path() / ("gprs_cmd_" + std::to_string(::getpid()));
  EXPECT_EQ(std::system((cmd + " > '" + out.string() + "' 2>&1").c_str()), 0) << cmd;
  std::stringstream ss;
  ss << std::ifstream(out).rdbuf();
  std::filesystem::remove(out);
  return ss.str();
}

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
    rig_.primitive(l1_rig::kRr, PH_IS_BCCH_REQ, l1_rig::body_of(Ph_IsBcchReq_t{kCell}));
    bool synced = false;
    for (unsigned i = 0; i < 3000 && !synced; ++i) {
      rig_.frames(1);
      for (const power_rig::Received& m : rig_.take(l1_rig::kRr))
        if (m.type == PH_CCCH_IND && l1_rig::body_from<Ph_CcchInd_t>(m).ChanType == 2) synced = true;
      (void)rig_.take_temperature_requests();
    }
    ASSERT_TRUE(synced) << "the cell's BCCH was not read";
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
  // tshark's rows of the capture: frame number, channel type, timeslot and the fields asked.
  std::string rows(const std::string& fields) {
    board::air_board().close_capture();
    return run("tshark -r '" + (dir_ / "air.pcap").string() +
               "' -T fields -e gsmtap.frame_nr -e gsmtap.chan_type -e gsmtap.ts " + fields);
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
  if (std::system("command -v tshark > /dev/null 2>&1") != 0) GTEST_SKIP() << "no tshark on this machine";
  const std::string v = run("tshark -r '" + (dir_ / "air.pcap").string() + "' -V");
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
  frames(52 * 12);
  EXPECT_EQ(s_l1s_Gl.mode, L1S_MODE_PACK_IDLE_52);
  if (std::system("command -v tshark > /dev/null 2>&1") != 0) GTEST_SKIP() << "no tshark on this machine";
  const std::string v = run("tshark -r '" + (dir_ / "air.pcap").string() + "' -V");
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

}  // namespace
