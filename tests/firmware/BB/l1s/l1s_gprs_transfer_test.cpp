// Packet transfer end to end on the booted layer 1 and the board's DSP model,
// against the scripted network's packet side (board::NetPacket) on a GPRS cell
// without PBCCH, in one GSMTAP capture: one-phase access on the CCCH, the
// IMMEDIATE ASSIGNMENT of an uplink TBF, RLC data blocks sent on the USFs the
// network gives, PACKET UPLINK ACK/NACK, the polled PACKET CONTROL
// ACKNOWLEDGEMENT, the PACKET DOWNLINK ASSIGNMENT and the downlink data blocks.
// A small stand-in for the MAC and the RLC (this file) orders layer 1 as they
// would: the transfer orders, the uplink blocks in the packet queues, the
// control acknowledgement of the poll; a stand-in LLC has the FCS of its UI
// frame made by the DSP's LLC frame job, and the frame goes in the first two
// uplink blocks. The PTCCH/U bursts and the PTCCH/D blocks (the timing advance
// reaching layer 1) are in the same capture. tshark reads every block of the
// capture and the LLC frame the network took.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/net_cell.h"
#include "board/net_packet.h"
#include "dsp.h"
#include "hw.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_pdch.h"
#include "rtkgener.h"
#include "tshark_pdu.h"

namespace {

constexpr std::uint16_t kCell = l1_rig::kArfcn;
constexpr std::uint8_t kPdchTn = 2;
constexpr std::uint32_t kTlli = 0xC0001234;
constexpr std::uint8_t kUlTfi = 3, kUsf = 2, kDlTfi = 5, kTai = 1;
constexpr std::uint8_t kTa = 9;  // the network's timing advance, sent on the PTCCH/D only

std::string run(const std::string& cmd) {
  const auto out = std::filesystem::temp_directory_path() / ("gprs_tran_cmd_" + std::to_string(::getpid()));
  EXPECT_EQ(std::system((cmd + " > '" + out.string() + "' 2>&1").c_str()), 0) << cmd;
  std::stringstream ss;
  ss << std::ifstream(out).rdbuf();
  std::filesystem::remove(out);
  return ss.str();
}

// The stand-in LLC's frame: UI, SAPI 1 (GMM), N(U) 0, unciphered, protected mode (GSM 04.64 6.3),
// information of 14 octets, and 3 octets for the FCS the DSP's LLC frame job writes. It goes in
// the first two uplink data blocks: 16 octets after the TLLI, then the last 4 behind a length
// indicator (GSM 04.60 10.4.14).
std::vector<std::uint8_t> g_llc_frame;
constexpr std::size_t kLlcInFirst = 16;

// An uplink CS-1 RLC data block (GSM 04.60 10.2.2): the TLLI while contention is not resolved.
t_req DataBlock(std::uint8_t bsn, std::uint8_t cv) {
  t_req r{};
  r.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  r.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1_PROC_RLU);
  r.tx.s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  r.tx.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
  r.tx.s_MsgHeader.v_queue_id = L1_PQ_TBF_DATA;
  r.tx.s_MsgHeader.v_message_id = bsn;
  t_pacch_nb& nb = r.tx.pdu_up.pacch_nb;
  nb.bsn = bsn;
  nb.cs = 1;
  std::memset(nb.data, 0x2B, sizeof nb.data);
  nb.data[0] = static_cast<u8>(cv << 2);
  nb.data[1] = static_cast<u8>(kUlTfi << 1 | 1);  // TI: the TLLI follows
  nb.data[2] = static_cast<u8>(bsn << 1 | 1);     // E: no length indicator
  nb.data[3] = static_cast<u8>(kTlli >> 24);
  nb.data[4] = static_cast<u8>(kTlli >> 16);
  nb.data[5] = static_cast<u8>(kTlli >> 8);
  nb.data[6] = static_cast<u8>(kTlli);
  for (std::size_t k = 7; k < sizeof nb.data; ++k) nb.data[k] = static_cast<u8>(0x40 + bsn);
  if (bsn == 0 && g_llc_frame.size() > kLlcInFirst) {
    std::memcpy(nb.data + 7, g_llc_frame.data(), kLlcInFirst);
  } else if (bsn == 1 && g_llc_frame.size() > kLlcInFirst) {
    const std::size_t rest = g_llc_frame.size() - kLlcInFirst;
    nb.data[2] = static_cast<u8>(bsn << 1);                // E 0: a length indicator follows
    nb.data[3] = static_cast<u8>(rest << 2 | 0 << 1 | 1);  // LI, M 0 (no PDU follows), E 1
    for (int k = 0; k < 4; ++k) nb.data[4 + k] = static_cast<u8>(kTlli >> (24 - 8 * k));
    std::memcpy(nb.data + 8, g_llc_frame.data() + kLlcInFirst, rest);
  }
  return r;
}

// PACKET CONTROL ACKNOWLEDGEMENT (04.60 11.2.2) answering a poll due in `frame` (L1S's numbering).
t_req ControlAck(std::uint16_t frame) {
  t_req r{};
  r.tx.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_pack_tx_PDCH_req);
  r.tx.s_MsgHeader.s_FsmHeader.s_Transmitter = Rtk_Identity(0, L1_PROC_MAC);
  r.tx.s_MsgHeader.s_FsmHeader.s_Receiver = Rtk_Identity(0, L1S_PROCESS);
  r.tx.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
  r.tx.s_MsgHeader.v_queue_id = L1_PQ_UL_CTRL_ACK;
  r.tx.s_MsgHeader.v_message_id = 1;
  r.tx.exec_time = {frame, static_cast<u16>(625 * kPdchTn)};
  t_pacch_nb& nb = r.tx.pdu_up.pacch_nb;
  nb.cs = 1;
  nb.bsn = L1_PQ_BSN_CTRL;
  std::memset(nb.data, 0x2B, sizeof nb.data);
  nb.data[0] = 0x40;  // payload type 01
  nb.data[1] = static_cast<u8>(0x01 << 2 | kTlli >> 30);
  nb.data[2] = static_cast<u8>(kTlli >> 22);
  nb.data[3] = static_cast<u8>(kTlli >> 14);
  nb.data[4] = static_cast<u8>(kTlli >> 6);
  nb.data[5] = static_cast<u8>((kTlli & 0x3F) << 2 | 3);  // CTRL_ACK 11
  return r;
}

class TransferScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("gprs_tran_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(board::air_board().open_capture(dir_ / "air.pcap"));
    board::NetCell::Cell c;
    c.air.arfcn = kCell;
    c.air.bsic = 7;
    c.air.level_dbm = -62;
    c.air.combination = 5;
    c.bs_ag_blks_res = 1;
    c.bs_pa_mfrms = 2;
    c.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
    c.gprs.pdch_tn = kPdchTn;
    ASSERT_TRUE(net_.add(c));
    pkt_ = std::make_unique<board::NetPacket>(board::air_board(), net_, kCell);
    board::NetPacket::Uplink ul;
    ul.tfi = kUlTfi;
    ul.usf = kUsf;
    ul.ta = kTa;
    ul.tai = kTai;
    ul.ack_every = 4;
    ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
    board::NetPacket::Downlink dl;
    dl.tfi = kDlTfi;
    dl.payload.assign(50, 0x77);
    dl.gap_blocks = 10;
    ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  }
  void TearDown() override {
    pkt_.reset();
    board::air_board().close_capture();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void frames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      rig_.frames(1);
      (void)rig_.take(l1_rig::kRr);
      (void)rig_.take(l1_rig::kMac);
      (void)rig_.take_temperature_requests();
      TakeBlocks();
    }
  }
  // The RLC's side of MP_pack_rx_PDCH_ind: each block is read and its buffer given back.
  void TakeBlocks() {
    for (std::uint8_t p : {l1_rig::kRlcDown, l1_rig::kRlcUp, l1_rig::kMac}) {
      const auto all = rig_.received_by(p);
      for (std::size_t i = seen_[p]; i < all.size(); ++i) {
        if (all[i].type != MP_pack_rx_PDCH_ind) continue;
        t_pack_rx_PDCH_ind m{};
        std::memcpy(reinterpret_cast<std::uint8_t*>(&m) + sizeof(t_MsgHeader), all[i].full.data(),
                    std::min(sizeof m - sizeof(t_MsgHeader), all[i].full.size()));
        for (u16 k = 0; k < m.pdu_received.length && k < 4; ++k) {
          t_pdu_block* b = m.pdu_received.pdu_down_array[k].pdu_down.pdu_block;
          if (b == nullptr) continue;
          Block blk{m.pdu_received.pdu_down_array[k].exec_time.tdma_frame,
                    m.pdu_received.pdu_down_array[k].pdu_down.tfi_bfi,
                    {}};
          std::memcpy(blk.data.data(), b->data, 23);
          blocks_.push_back(blk);
          rig_.call_in(l1_rig::kRlcUp, [b] { RtkReleaseMemory(b); });
        }
      }
      seen_[p] = all.size();
    }
  }
  struct Block {
    std::uint16_t frame;
    std::uint8_t bfi;
    std::array<std::uint8_t, 23> data;
  };
  // Posts an L1S order at the next frame interrupt.
  template <class F>
  void post(F fill) {
    rig_.at_interrupt([fill] {
      l1_rig::layer1_every_frame();
      fill();
    });
    frames(1);
  }
  l1_rig::Rig rig_;
  board::NetCell net_{board::air_board()};
  std::unique_ptr<board::NetPacket> pkt_;
  std::filesystem::path dir_;
  std::size_t seen_[256] = {};
  std::vector<Block> blocks_;
};

// The transfer order of the stand-in MAC: the PDCH on timeslot 2 of the BCCH carrier (the frame
// boundary moves to it), dynamic allocation with the network's USF, the TLLI, TA and TA index.
void FillTransfer(t_pack_mode_transfer_req* r, bool uplink, bool downlink, u16 qb) {
  // The PDTCH's allocation list, as L1A installs it with the order: the BCCH carrier alone.
  static const u16 kList[2] = {1, kCell};
  l1s16_18HoppingInit(33, 0, kList);
  const std::uint16_t next = static_cast<std::uint16_t>((s_l1s_Gl.fn_mod42432 + 1) % 42432);
  r->exec_time = {next, qb};
  r->gsm_time.fn_mod42432 = next;
  r->gsm_time.fn_div42432 = static_cast<u16>((s_l1s_Gl.fn + 1) / 42432);
  std::memset(&r->exec_time_2, 0, sizeof r->exec_time_2);
  r->dl_action = downlink ? 0 : 255;
  r->ul_action = uplink ? 0 : 255;
  r->mac_mode = 2;
  r->dl_tfi = kDlTfi;
  r->dl_ts_alloc = downlink ? static_cast<u8>(0x80u >> kPdchTn) : 0;
  r->ul_tfi = kUlTfi;
  r->ul_ts_alloc = uplink ? static_cast<u8>(0x80u >> kPdchTn) : 0;
  r->usf[kPdchTn] = kUsf;
  r->usf_granularity = 0;
  r->tlli = kTlli;
  r->packet_ta = {0, kTai, kPdchTn, kTai, kPdchTn};
  r->bts_down_pwr_control[0] = 255;
  std::memset(r->gamma, 10, sizeof r->gamma);
  r->alpha = 0;
  r->pmax = 5;
  r->bsic = 7;
  r->tsc = 7;
  r->starting_time = 0xFFFF;
  r->freq_alloc.freq_band = 2;
  r->freq_alloc.nb_freq = 255;
}

TEST_F(TransferScenario, OneCaptureFromOnePhaseAccessThroughBothTbfs) {
  // Synchronised and camped as RR does it, then packet access on the CCCH (one phase, 0x78).
  rig_.primitive(l1_rig::kRr, PH_IS_BCCH_REQ, l1_rig::body_of(Ph_IsBcchReq_t{kCell}));
  bool synced = false;
  for (unsigned i = 0; i < 3000 && !synced; ++i) {
    rig_.frames(1);
    for (const power_rig::Received& m : rig_.take(l1_rig::kRr))
      if (m.type == PH_CCCH_IND && l1_rig::body_from<Ph_CcchInd_t>(m).ChanType == 2) synced = true;
    (void)rig_.take_temperature_requests();
  }
  ASSERT_TRUE(synced);
  Ph_IdleReq_t idle{};
  idle.Arfcn = kCell;
  idle.BsAgBlkRes = 1;
  idle.CchCnfGrp = 0x20;
  idle.BsPaMfrms = 0;
  rig_.primitive(l1_rig::kRr, PH_IDLE_REQ, l1_rig::body_of(idle));
  frames(200);
  post([] {});
  static std::int64_t s_offset = 0;
  s_offset = static_cast<std::int64_t>(s_l1s_Gl.fn) - static_cast<std::int64_t>(board::dsp_board().frame());
  post([] {
    v_l1a_Mode = 5;  // L1A in packet idle, where it orders the packet access
    s_l1s_Lo.idle.paging_action = 1;
    auto* r = static_cast<t_pack_mode_CCCH_req*>(l1a2_17FifoAlloc(MP_pack_mode_CCCH_req));
    // Taken at the next frame interrupt, with the cell's time valid then.
    const std::uint64_t next = board::dsp_board().frame() + 1;
    r->exec_time = {static_cast<u16>((static_cast<std::int64_t>(next) + s_offset) % 42432), 0};
    const std::uint32_t cell_fn = board::Air::frame_number(*board::air_board().cell(kCell), next + 1);
    r->gsm_time.fn_mod42432 = static_cast<u16>(cell_fn % 42432);
    r->gsm_time.fn_div42432 = static_cast<u16>(cell_fn / 42432);
    r->ta_power.power = 5;
    r->access_bursts.type = 1;
    r->access_bursts.bsic = 7;
    r->max_retrans = 0;
    r->tx_integer = 0;
    r->estabcause = 0x78;
    r->rach_random_size = 3;
    l1a2_16FifoSend(r);
  });
  for (unsigned i = 0; i < 400 && pkt_->state() != board::NetPacket::State::kUplink; ++i) frames(1);
  ASSERT_EQ(pkt_->state(), board::NetPacket::State::kUplink) << "the network heard no one-phase access";
  EXPECT_EQ(pkt_->accesses().back().ra & 0xF8, 0x78) << "one-phase access: 0x78..0x7F (GSM 04.08 table 9.9)";
  frames(60);  // the assignment goes out in the next access-grant block and is read

  // The stand-in MAC enters the uplink TBF; the RLC queues six blocks (countdown 5..0).
  post([] {
    auto* r = static_cast<t_pack_mode_transfer_req*>(l1a2_17FifoAlloc(MP_pack_mode_transfer_req));
    FillTransfer(r, true, false, 625 * kPdchTn);  // the frame boundary moves to the PDCH
    l1a2_16FifoSend(r);
  });
  frames(4);
  ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_TRANSFER);
  // The stand-in LLC has its frame's FCS made by the DSP's LLC frame job (run from its task, which
  // waits for the job's end), while layer 1 runs the transfer.
  g_llc_frame = {0x01, 0xC0, 0x01, 0x08, 0x01, 0x02, 0xF5, 0xE0, 0x21, 0x08,
                 0x02, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78, 0,    0,    0};
  const std::vector<std::uint8_t> sent_info(g_llc_frame.begin(), g_llc_frame.end() - 3);
  static t_dsp_LLCParam s_job;
  s_job = {};
  s_job.v_LLCFrameAdr = hw_dsp_bind(g_llc_frame.data(), static_cast<std::uint32_t>(g_llc_frame.size()));
  s_job.v_NbFrameBytes = static_cast<u16>(g_llc_frame.size());
  s_job.v_NbFCSBytes = static_cast<u16>(g_llc_frame.size() - 3);
  static bool s_llc_done;
  s_llc_done = false;
  rig_.call_in(l1_rig::kRlcUp, [] {
    DSP13_10CtrlLLCFrameRequest(&s_job);
    s_llc_done = true;
  });
  for (unsigned i = 0; i < 19 && !s_llc_done; ++i) frames(1);
  ASSERT_TRUE(s_llc_done) << "the LLC frame job did not end within 19 frames";
  ASSERT_EQ(std::vector<std::uint8_t>(g_llc_frame.begin(), g_llc_frame.end() - 3), sent_info);
  for (std::uint8_t bsn = 0; bsn < 6; ++bsn) {
    t_req r = DataBlock(bsn, static_cast<std::uint8_t>(5 - bsn));
    rig_.call_in(l1_rig::kRlcUp, [r]() mutable { l1s19_0FifoSend(&r); });
  }
  // The final PACKET UPLINK ACK/NACK polls: the MAC answers with the control acknowledgement.
  bool acked = false;
  for (unsigned i = 0; i < 52 * 8 && !acked; ++i) {
    frames(1);
    for (const Block& b : blocks_)
      if ((b.data[0] >> 6) == 1 && (b.data[1] >> 2) == 0x09 && (b.data[0] & 0x08) && !acked) {
        acked = true;
        t_req r = ControlAck(static_cast<std::uint16_t>((b.frame + 13) % 42432));
        rig_.call_in(l1_rig::kRlcUp, [r]() mutable { l1s19_0FifoSend(&r); });
      }
  }
  // The network took the six blocks in order, with their countdown and the TLLI.
  ASSERT_EQ(pkt_->data_up().size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(pkt_->data_up()[k].bsn, k);
    EXPECT_EQ(pkt_->data_up()[k].cv, 5 - k);
    EXPECT_EQ(pkt_->data_up()[k].tlli, kTlli);
  }
  // Each went with the block after a downlink block carrying the mobile's USF.
  EXPECT_EQ(pkt_->acks_sent(), 2u) << "after four blocks, and the final one";
  ASSERT_TRUE(acked) << "no polled PACKET UPLINK ACK/NACK reached the RLC";
  for (unsigned i = 0; i < 52 * 2 && pkt_->state() != board::NetPacket::State::kDone; ++i) frames(1);
  ASSERT_EQ(pkt_->state(), board::NetPacket::State::kDone) << "the control acknowledgement did not reach the network";

  // The PACKET DOWNLINK ASSIGNMENT: the MAC moves layer 1 to the downlink TBF.
  bool assigned = false;
  for (unsigned i = 0; i < 52 * 4 && !assigned; ++i) {
    frames(1);
    for (const Block& b : blocks_) assigned = assigned || ((b.data[0] >> 6) == 1 && (b.data[1] >> 2) == 0x02);
  }
  ASSERT_TRUE(assigned);
  post([] {
    auto* r = static_cast<t_pack_mode_transfer_req*>(l1a2_17FifoAlloc(MP_pack_mode_transfer_req));
    FillTransfer(r, false, true, 0);  // the same timeslot: the boundary stays
    l1a2_16FifoSend(r);
  });
  frames(52 * 4);
  unsigned data_down = 0;
  for (const Block& b : blocks_)
    if ((b.data[0] >> 6) == 0 && ((b.data[1] >> 1) & 0x1F) == kDlTfi) ++data_down;
  EXPECT_EQ(data_down, 3u) << "the downlink TBF's data blocks reached the RLC";

  EXPECT_EQ(pkt_->state(), board::NetPacket::State::kDone);

  // PTCCH: the access bursts of the mobile's sub-channel (TAI n: frame 12 + 26n of the
  // 416-frame cycle, GSM 05.02 6.3.3) reached the network, and the timing advance the
  // network sent only in the PTCCH/D blocks reached layer 1.
  ASSERT_FALSE(pkt_->ptcch_up().empty()) << "no PTCCH/U burst";
  for (std::uint32_t fn : pkt_->ptcch_up()) EXPECT_EQ(fn % 416, 12u + 26u * kTai) << fn;
  EXPECT_EQ(s_l1s_Gprs.current_ta, kTa);

  if (std::system("command -v tshark > /dev/null 2>&1") != 0) GTEST_SKIP() << "no tshark on this machine";
  board::air_board().close_capture();
  const std::string cap = (dir_ / "air.pcap").string();
  const std::string v = run("tshark -r '" + cap + "' -V");
  EXPECT_EQ(v.find("Malformed"), std::string::npos);
  // The steps in their order in the one capture.
  std::size_t at = 0;
  for (const char* step :
       {"Packet Uplink Assignment", "PACKET_UPLINK_ACK_NACK", "PACKET_CONTROL_ACK", "PACKET_DOWNLINK_ASSIGNMENT"}) {
    const std::size_t p = v.find(step, at);
    EXPECT_NE(p, std::string::npos) << step << " (after the step before)";
    if (p != std::string::npos) at = p;
  }
  // The PTCCH/D blocks as tshark reads them: the timing advance at the mobile's index, 127 at the others.
  const std::string ptd = run("tshark -r '" + cap +
                              "' -Y 'gsmtap.uplink == 0 && gsmtap.chan_type == 14' -T fields -e gsmtap.frame_nr "
                              "-e gsmtap.ptcch.ta_val");
  unsigned ptcch_down = 0;
  std::istringstream pin(ptd);
  for (std::string line; std::getline(pin, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    std::istringstream f(line);
    unsigned fn = 0;
    std::string vals;
    f >> fn >> vals;
    EXPECT_EQ(fn % 104, 12u) << line;
    std::string want;
    for (unsigned i = 0; i < 16; ++i) want += (i ? "," : "") + std::to_string(i == kTai ? kTa : 127);
    EXPECT_EQ(vals, want) << line;
    ++ptcch_down;
  }
  EXPECT_GE(ptcch_down, 1u) << ptd;
  // The PTCCH/U bursts in the capture: uplink, the PDCH's timeslot, the PTCCH channel type.
  const std::string ptu =
      run("tshark -r '" + cap + "' -Y 'gsmtap.uplink == 1 && gsmtap.chan_type == 14' -T fields -e gsmtap.frame_nr");
  unsigned ptcch_up = 0;
  std::istringstream uin(ptu);
  for (std::string line; std::getline(uin, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      EXPECT_EQ(std::stoul(line) % 416, 12u + 26u * kTai) << line;
      ++ptcch_up;
    }
  EXPECT_EQ(ptcch_up, pkt_->ptcch_up().size()) << ptu;
  // The uplink data blocks as tshark reads them: TFI, BSN, countdown value and TLLI.
  const std::string up = run("tshark -r '" + cap +
                             "' -Y 'gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi' -T fields -e gsm_rlcmac.ul.tfi "
                             "-e gsm_rlcmac.bsn -e gsm_rlcmac.ul.cv -e gsm_rlcmac.tlli");
  std::istringstream in(up);
  unsigned n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;  // tshark's own notes
    std::istringstream f(line);
    unsigned tfi = 99, bsn = 99, cv = 99;
    std::string tlli;
    f >> tfi >> bsn >> cv >> tlli;
    EXPECT_EQ(tfi, kUlTfi) << line;
    EXPECT_EQ(bsn, n) << line;
    EXPECT_EQ(cv, 5 - n) << line;
    EXPECT_NE(tlli.find("c0001234"), std::string::npos) << line;
    ++n;
  }
  EXPECT_EQ(n, 6u) << up;
  // The downlink data blocks of the second TBF, the last with the final block indicator.
  const std::string down =
      run("tshark -r '" + cap + "' -Y 'gsmtap.uplink == 0 && gsm_rlcmac.dl.tfi == " + std::to_string(kDlTfi) +
          " && gsm_rlcmac.bsn' -T fields -e gsm_rlcmac.bsn -e gsm_rlcmac.fbi");
  std::string rows;
  std::istringstream din(down);
  for (std::string line; std::getline(din, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') rows += line + "\n";
  EXPECT_EQ(rows, "0\t0\n1\t0\n2\t1\n") << down;

  // The LLC frame as the network took it from the first two uplink blocks (after the TLLI; the
  // second's length indicator): tshark's LLC dissector finds the FCS the DSP wrote correct.
  ASSERT_GE(pkt_->data_up().size(), 2u);
  const auto& b0 = pkt_->data_up()[0].block;
  const auto& b1 = pkt_->data_up()[1].block;
  ASSERT_EQ(b1[2] & 1, 0) << "a length indicator in the second block";
  const std::size_t li = b1[3] >> 2;
  ASSERT_LE(8 + li, b1.size());
  std::vector<std::uint8_t> llc(b0.begin() + 7, b0.end());
  llc.insert(llc.end(), b1.begin() + 8, b1.begin() + 8 + static_cast<std::ptrdiff_t>(li));
  EXPECT_EQ(llc, g_llc_frame);
  const std::string fcs = tshark_pdu::dissect(llc, "llcgprs");
  EXPECT_NE(fcs.find("(correct)"), std::string::npos) << fcs;
  EXPECT_NE(fcs.find("SAPI: GPRS Mobility Management"), std::string::npos) << fcs;
  g_llc_frame.clear();
}

}  // namespace
