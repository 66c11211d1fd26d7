// A GPRS exchange of several requests and answers on the booted layer 1 and the board's DSP
// model against the scripted network (board::NetPacket, board::NetSgsn), in one GSMTAP
// capture: each uplink message takes its own one-phase access and uplink TBF; the uplink TBF
// ends with the polled control acknowledgement and the handset is back in packet idle; each
// answer of the SGSN reaches the idle handset as an IMMEDIATE ASSIGNMENT of a downlink TBF
// on the CCCH (IA rest octets "HH 01", 3GPP TS 44.018 10.5.2.16): in any CCCH block during
// the non-DRX period after the transfer, in the handset's paging block otherwise. The data-path
// stand-in enters the downlink TBF at the TBF starting time, answers the last block's poll
// with the final PACKET DOWNLINK ACK/NACK and is back in packet idle T3192 later.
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
#include "board/net_cell.h"
#include "board/net_packet.h"
#include "board/net_sgsn.h"
#include "gprs_datapath.h"
#include "l1_rig.h"
#include "l1s.h"
#include "l23llc.h"
#include "rtkgener.h"
#include "tshark.h"
#include "system_shell.h"

namespace {

constexpr std::uint16_t kCell = l1_rig::kArfcn;
constexpr std::uint8_t kPdchTn = 2;
constexpr std::uint32_t kTlli = 0xC0001234;
constexpr std::uint8_t kUlTfi = 3, kUsf = 2, kDlTfi = 5, kTai = 1, kTa = 9;
// IMSI 001010123456789: IMSI mod 1000 = 789. The cell has one combined CCCH, BS_AG_BLKS_RES 1
// and BS_PA_MFRMS 2: 2 paging blocks a 51-multiframe, N = 4 paging groups; 789 mod 4 = 1 is
// the paging block of index 1 mod 2 = 1 (after the access-grant block: CCCH block 2, frames
// 16-19) in multiframe 1 div 2 = 0 of the two (GSM 05.02 6.5.2, clause 7 table 5).
constexpr std::uint8_t kPagingMfrm = 0, kPagingIndex = 1;
constexpr std::uint32_t kPagingBlockT3 = 16;
// NON_DRX_TIMER "max. 2 sec" (24.008 10.5.5.6, DRX parameter octet 2 = 0x02) under a cell
// DRX_TIMER_MAX of 2 s: 2 s of 120/26 ms frames, 434 frames.
constexpr unsigned kNonDrxFrames = 434;

// ATTACH REQUEST (24.008 9.4.1): MS network capability, GPRS attach, DRX parameter 08 02 (split
// PG cycle code 8, no split on the CCCH, non-DRX at most 2 s), IMSI 001010123456789, old RAI
// 001-01 LAC 1 RAC 0, radio access capability.
const std::vector<std::uint8_t> kAttachRequest = {0x08, 0x01, 0x02, 0xF5, 0xE0, 0x71, 0x08, 0x02, 0x08,
                                                  0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98, 0x00,
                                                  0xF1, 0x10, 0x00, 0x01, 0x00, 0x03, 0x11, 0x31, 0x00};
// IDENTITY RESPONSE (9.4.13): the IMSI.
const std::vector<std::uint8_t> kIdentityResponse = {0x08, 0x16, 0x08, 0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};
// ATTACH COMPLETE (9.4.3).
const std::vector<std::uint8_t> kAttachComplete = {0x08, 0x03};
// IDENTITY REQUEST of the IMSI, force to standby 0 (9.4.12).
const std::vector<std::uint8_t> kIdentityRequest = {0x08, 0x15, 0x01};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

struct Listening {
  std::uint8_t drx_timer_max;  // the cell's (04.60 12.24)
  unsigned non_drx_frames;     // the handset's period after a transfer
};

class ExchangeScenario : public ::testing::Test {
 protected:
  void Start(const Listening& l, const board::NetSgsn::Script& script) {
    dir_ = std::filesystem::temp_directory_path() / ("gprs_exch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(board::air_board().open_capture(dir_ / "air.pcap"));
    gprs_datapath::Config c;
    c.arfcn = kCell;
    c.pdch_tn = kPdchTn;
    c.tlli = kTlli;
    c.ul_tfi = kUlTfi;
    c.usf = kUsf;
    c.dl_tfi = 0;  // the downlink TFI comes with each assignment
    c.tai = kTai;
    c.paging_mfrm = kPagingMfrm;
    c.paging_index = kPagingIndex;
    c.non_drx_frames = l.non_drx_frames;
    path_ = std::make_unique<gprs_datapath::DataPath>(rig_, c);
    board::NetCell::Cell cell = gprs_datapath::PacketCell(c);
    cell.gprs.drx_timer_max = l.drx_timer_max;
    ASSERT_TRUE(net_.add(cell));
    pkt_ = std::make_unique<board::NetPacket>(board::air_board(), net_, kCell);
    board::NetPacket::Uplink ul;
    ul.tfi = kUlTfi;
    ul.usf = kUsf;
    ul.ta = kTa;
    ul.tai = kTai;
    ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
    pkt_->set_downlink_on_ccch(true);
    sgsn_ = std::make_unique<board::NetSgsn>(script);
    sgsn_->serve(*pkt_, kDlTfi);
    path_->set_sink([this](std::uint16_t op, const std::vector<std::uint8_t>& body) {
      ASSERT_EQ(op, LLM_UNITDATA_IND);
      t_llm_UnitDataInd ind;
      std::memcpy(&ind, body.data(), sizeof ind);
      EXPECT_EQ(ind.v_TLLI, kTlli);
      indications_.emplace_back(ind.p_FramePtr + ind.v_PDUOffset, ind.p_FramePtr + ind.v_PDUOffset + ind.v_L3PDULgth);
      RtkReleaseMemory(ind.p_FramePtr);
    });
    ASSERT_TRUE(path_->camp());
  }
  void TearDown() override {
    if (pkt_) pkt_->set_data_up_handler(nullptr);
    if (path_) path_->frames(2);
    pkt_.reset();
    board::air_board().close_capture();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // One uplink message: a one-phase access from packet idle, the uplink TBF, its frame through
  // LLC management's LLM_UNITDATA_REQ, the final PACKET UPLINK ACK/NACK's poll answered, then
  // packet idle again.
  void SendInOwnTbf(const std::vector<std::uint8_t>& l3) {
    const std::size_t accesses = pkt_->accesses().size();
    const std::size_t ends = pkt_->tbf_ends().size();
    path_->one_phase_access();
    for (unsigned i = 0; i < 400 && pkt_->state() != board::NetPacket::State::kUplink; ++i) path_->frames(1);
    ASSERT_EQ(pkt_->state(), board::NetPacket::State::kUplink) << "no uplink TBF for access " << accesses + 1;
    EXPECT_EQ(pkt_->accesses().back().ra & 0xF8, 0x78) << "one-phase access: 0x78..0x7F (GSM 04.08 table 9.9)";
    path_->frames(60);  // the uplink assignment is read in the next access-grant block
    path_->enter_transfer(true, false, true);
    path_->frames(4);
    ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_TRANSFER);
    static u8* s_buffer;
    s_buffer = nullptr;
    rig_.call_in(l1_rig::kRlcUp, [l3] {
      s_buffer = static_cast<u8*>(RtkGetMemory(static_cast<u16>(LLM_FRAME_EXTRA + l3.size())));
      std::memset(s_buffer, 0, LLM_FRAME_EXTRA + l3.size());
      s_buffer[8] = LLM_FRAME_PDU_OFFSET;
      std::memcpy(s_buffer + LLM_FRAME_PDU_OFFSET, l3.data(), l3.size());
    });
    path_->frames(1);
    ASSERT_NE(s_buffer, nullptr);
    t_llm_UnitDataReq req{};
    req.p_FramePtr = s_buffer;
    req.v_L3PDULgth = static_cast<u16>(l3.size());
    req.v_SAPI = LLM_SAPI_GMM;
    req.v_Ciphering = 1;
    req.v_ProtectedMode = 1;
    path_->llm_request(LLM_UNITDATA_REQ, &req);
    ASSERT_TRUE(path_->send_waiting());
    for (unsigned i = 0; i < 52 * 8 && pkt_->tbf_ends().size() == ends; ++i) {
      path_->frames(1);
      (void)path_->answer_polls();
    }
    ASSERT_EQ(pkt_->tbf_ends().size(), ends + 1) << "the uplink TBF did not end";
    EXPECT_EQ(pkt_->state(), board::NetPacket::State::kIdle);
    path_->enter_packet_idle();
    path_->frames(2);
    EXPECT_EQ(s_l1s_Gl.mode, NonDrx() ? L1S_MODE_PACK_CCCH : L1S_MODE_PACK_IDLE_51);
  }
  bool NonDrx() const { return path_->config().non_drx_frames != 0; }

  // The answer's downlink TBF: the IMMEDIATE ASSIGNMENT read on the CCCH, the TBF entered at its
  // starting time, the frame delivered, the final PACKET DOWNLINK ACK/NACK, packet idle again.
  void ReceiveInDownlinkTbf(const std::vector<std::uint8_t>& expected) {
    const std::size_t ends = pkt_->tbf_ends().size();
    const std::size_t got = indications_.size();
    std::optional<gprs_datapath::DownlinkAssignment> a;
    for (unsigned i = 0; i < 51 * 8 && !a; ++i) {
      path_->frames(1);
      a = path_->take_downlink_assignment();
    }
    ASSERT_TRUE(a.has_value()) << "no downlink assignment for the TLLI on the CCCH";
    const board::NetPacket::CcchAssignment sent = pkt_->ccch_assignments().back();
    // What the MAC read: the network's TBF on the PDCH of the BCCH carrier, for the TLLI.
    EXPECT_EQ(a->tlli, kTlli);
    EXPECT_EQ(a->tn, kPdchTn);
    EXPECT_EQ(a->arfcn, kCell);
    EXPECT_EQ(a->tfi, kDlTfi);
    EXPECT_EQ(a->ta, kTa);
    EXPECT_EQ(a->tai, kTai);
    EXPECT_TRUE(a->rlc_unacknowledged);
    ASSERT_TRUE(a->start_fn.has_value());
    EXPECT_EQ(*a->start_fn, sent.start_fn % 42432);
    const std::uint32_t after_end =
        (sent.fn + board::Air::kHyperframe - pkt_->tbf_ends().back()) % board::Air::kHyperframe;
    if (NonDrx()) {
      // Non-DRX: the first CCCH block after the transfer (three in each 51-multiframe).
      EXPECT_LT(after_end, 51u) << "the assignment waited for a later block";
      EXPECT_FALSE(sent.in_paging_block);
    } else {
      EXPECT_EQ(sent.fn % 51, kPagingBlockT3) << "not the paging block's CCCH block";
      EXPECT_EQ(sent.fn / 51 % 2, kPagingMfrm) << "not the paging group's multiframe";
      EXPECT_TRUE(sent.in_paging_block);
    }
    ASSERT_TRUE(path_->enter_downlink_tbf(*a));
    ASSERT_TRUE(path_->run_downlink_tbf(52 * 8)) << "no final PACKET DOWNLINK ACK/NACK";
    ASSERT_EQ(pkt_->tbf_ends().size(), ends + 1) << "the network did not take the final ACK/NACK";
    EXPECT_EQ(pkt_->state(), board::NetPacket::State::kIdle);
    ASSERT_EQ(indications_.size(), got + 1);
    EXPECT_EQ(indications_.back(), expected);
    // The first downlink data block of the TBF came at the starting time.
    for (const auto& b : path_->blocks())
      if ((b.data[0] >> 6) == 0 && ((b.data[1] >> 1) & 0x1F) == kDlTfi && (b.data[2] >> 1) == 0 &&
          static_cast<std::uint32_t>((b.frame + 42432 - *a->start_fn) % 42432) < 52) {
        EXPECT_EQ(b.frame, *a->start_fn) << "the downlink TBF's first block is not at the starting time";
        break;
      }
  }

  std::string Capture() {
    board::air_board().close_capture();
    return (dir_ / "air.pcap").string();
  }

  l1_rig::Rig rig_;
  std::unique_ptr<gprs_datapath::DataPath> path_;
  board::NetCell net_{board::air_board()};
  std::unique_ptr<board::NetPacket> pkt_;
  std::unique_ptr<board::NetSgsn> sgsn_;
  std::vector<std::vector<std::uint8_t>> indications_;
  std::filesystem::path dir_;
};

TEST_F(ExchangeScenario, AttachWithIdentityRunsAsThreeAccessesAndTwoCcchAssignedDownlinkTbfs) {
  board::NetSgsn::Script script;
  script.identity_first = true;
  script.ptmsi = 0xC0000042;
  Start({2, kNonDrxFrames}, script);
  if (HasFatalFailure()) return;

  SendInOwnTbf(kAttachRequest);
  if (HasFatalFailure()) return;
  // The network learnt where the idle handset listens from the ATTACH REQUEST.
  EXPECT_EQ(sgsn_->imsi(), "001010123456789");
  ASSERT_TRUE(sgsn_->drx().has_value());
  EXPECT_EQ(sgsn_->drx()->non_drx_timer, 2);
  EXPECT_EQ(pkt_->listening().paging_group, 1u);
  EXPECT_EQ(pkt_->listening().non_drx_frames, kNonDrxFrames);
  ReceiveInDownlinkTbf(kIdentityRequest);
  if (HasFatalFailure()) return;
  SendInOwnTbf(kIdentityResponse);
  if (HasFatalFailure()) return;
  ReceiveInDownlinkTbf(sgsn_->attach_accept(1));
  if (HasFatalFailure()) return;
  SendInOwnTbf(kAttachComplete);
  if (HasFatalFailure()) return;

  // The SGSN read the three requests whole (FCS correct) and sent its two answers.
  ASSERT_EQ(sgsn_->received().size(), 3u);
  EXPECT_EQ(sgsn_->received()[0].frame.info, kAttachRequest);
  EXPECT_EQ(sgsn_->received()[1].frame.info, kIdentityResponse);
  EXPECT_EQ(sgsn_->received()[2].frame.info, kAttachComplete);
  EXPECT_EQ(sgsn_->bad_frames(), 0u);
  ASSERT_EQ(sgsn_->sent().size(), 2u);
  EXPECT_EQ(pkt_->accesses().size(), 3u);
  EXPECT_EQ(pkt_->ccch_assignments().size(), 2u);
  // Five TBFs, each ended: three uplink, two downlink.
  EXPECT_EQ(pkt_->tbf_ends().size(), 5u);

  if (!tshark::present()) return;
  const std::string cap = Capture();
  const std::string v = tshark::read(cap, "-V");
  EXPECT_EQ(v.find("Malformed"), std::string::npos);
  // The steps of the exchange in their order in the one capture.
  std::size_t at = 0;
  for (const char* step :
       {"Packet Uplink Assignment", "PACKET_UPLINK_ACK_NACK", "PACKET_CONTROL_ACK", "Packet Downlink Assignment",
        "PACKET_DOWNLINK_ACK_NACK", "Packet Uplink Assignment", "PACKET_CONTROL_ACK", "Packet Downlink Assignment",
        "PACKET_DOWNLINK_ACK_NACK", "Packet Uplink Assignment", "PACKET_CONTROL_ACK"}) {
    const std::size_t p = v.find(step, at);
    EXPECT_NE(p, std::string::npos) << step << " (after the step before)";
    if (p != std::string::npos) at = p + 1;
  }
  // The downlink assignments as tshark reads the IA rest octets: the TLLI and the TFI.
  const std::string ia = tshark::read(cap,
                                      "-Y 'gsm_a.rr.tlli' -T fields -e gsmtap.frame_nr -e gsm_a.rr.tlli "
                                      "-e gsm_a.rr.tfi_assignment");
  std::istringstream in(ia);
  unsigned rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    EXPECT_NE(line.find("0xc0001234"), std::string::npos) << line;
    EXPECT_NE(line.find("\t5"), std::string::npos) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 2u) << ia;
  // The final PACKET DOWNLINK ACK/NACKs: the TFI, the final ack indication.
  const std::string pdan = tshark::read(cap,
                                        "-Y 'gsm_rlcmac.ul_payload_type == 1 && gsm_rlcmac.ul.message_type == 2' "
                                        "-T fields -e gsm_rlcmac.dl.tfi -e gsm_rlcmac.dl.final_ack_indication");
  EXPECT_EQ(count(pdan, "5\t1"), 2u) << pdan;
  // Every LLC frame both ways with its FCS correct, the GMM messages whole.
  std::vector<std::vector<std::uint8_t>> frames;
  for (const auto& r : sgsn_->received()) frames.push_back(r.raw);
  for (const auto& f : sgsn_->sent()) frames.push_back(f);
  const std::string llc = tshark::dissect_all(frames, "llcgprs");
  EXPECT_EQ(count(llc, "(correct)"), 5u) << llc;
  EXPECT_EQ(llc.find("Malformed"), std::string::npos) << llc;
  for (const char* m : {"Attach Request", "Identity Request", "Identity Response", "Attach Accept", "Attach Complete"})
    EXPECT_NE(llc.find(m), std::string::npos) << m;
}

// Without a non-DRX period (the cell's DRX_TIMER_MAX 0), the assignment waits for the paging
// block of the handset's group, which it reads in packet idle.
TEST_F(ExchangeScenario, WithoutNonDrxTheAssignmentGoesInThePagingBlock) {
  board::NetSgsn::Script script;
  Start({0, 0}, script);
  if (HasFatalFailure()) return;
  SendInOwnTbf(kAttachRequest);
  if (HasFatalFailure()) return;
  EXPECT_EQ(pkt_->listening().non_drx_frames, 0u);
  ReceiveInDownlinkTbf(sgsn_->attach_accept(1));
  if (HasFatalFailure()) return;
  SendInOwnTbf(kAttachComplete);
  if (HasFatalFailure()) return;
  ASSERT_EQ(sgsn_->received().size(), 2u);
  EXPECT_EQ(sgsn_->received()[1].frame.info, kAttachComplete);
  if (!tshark::present()) return;
  const std::string cap = Capture();
  const std::string v = tshark::read(cap, "-V");
  EXPECT_EQ(v.find("Malformed"), std::string::npos);
  // One downlink assignment on the air, in the paging block of multiframe 0 of the two.
  const std::string ia = tshark::read(cap, "-Y 'gsm_a.rr.tlli' -T fields -e gsmtap.frame_nr");
  std::istringstream in(ia);
  unsigned rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    const unsigned long fn = std::stoul(line);
    EXPECT_EQ(fn % 51, kPagingBlockT3) << line;
    EXPECT_EQ(fn / 51 % 2, kPagingMfrm) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 1u) << ia;
}

}  // namespace
