// Packet transfer end to end on the booted layer 1 and the board's DSP model,
// against the scripted network's packet side (board::NetPacket) on a GPRS cell
// without PBCCH, in one GSMTAP capture: one-phase access on the CCCH, the
// IMMEDIATE ASSIGNMENT of an uplink TBF, RLC data blocks sent on the USFs the
// network gives, PACKET UPLINK ACK/NACK, the polled PACKET CONTROL
// ACKNOWLEDGEMENT, the PACKET DOWNLINK ASSIGNMENT and the downlink data blocks.
// The data-path stand-in (gprs_datapath) orders layer 1 as the MAC and the RLC
// would: the transfer orders, the uplink blocks in the packet queues, the
// control acknowledgement of the poll; its LLC has the FCS of its UI frames
// made by the DSP's LLC frame job, and two frames (SAPI 1 and 7) fill the six
// uplink blocks. The PTCCH/U bursts and the PTCCH/D blocks (the timing advance
// reaching layer 1) are in the same capture. tshark reads every block of the
// capture and the LLC frames the network's SGSN put back together.
// A second scenario carries GMM's ATTACH REQUEST through LLC management's
// LLM_UNITDATA_REQ to the scripted SGSN, whose ATTACH ACCEPT comes back in a
// downlink TBF and reaches GMM as LLM_UNITDATA_IND.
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
#include "board/net_sgsn.h"
#include "dsp.h"
#include "gprs_datapath.h"
#include "hw.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_pdch.h"
#include "rtkgener.h"
#include "tshark.h"
#include "system_shell.h"

namespace {

constexpr std::uint16_t kCell = l1_rig::kArfcn;
constexpr std::uint8_t kPdchTn = 2;
constexpr std::uint32_t kTlli = 0xC0001234;
constexpr std::uint8_t kUlTfi = 3, kUsf = 2, kDlTfi = 5, kTai = 1;
constexpr std::uint8_t kTa = 9;  // the network's timing advance, sent on the PTCCH/D only

gprs_datapath::Config PathConfig() {
  gprs_datapath::Config c;
  c.arfcn = kCell;
  c.bsic = 7;
  c.pdch_tn = kPdchTn;
  c.tlli = kTlli;
  c.ul_tfi = kUlTfi;
  c.usf = kUsf;
  c.dl_tfi = kDlTfi;
  c.tai = kTai;
  return c;
}

class TransferScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("gprs_tran_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(board::air_board().open_capture(dir_ / "air.pcap"));
    ASSERT_TRUE(net_.add(gprs_datapath::PacketCell(PathConfig())));
    pkt_ = std::make_unique<board::NetPacket>(board::air_board(), net_, kCell);
    board::NetPacket::Uplink ul;
    ul.tfi = kUlTfi;
    ul.usf = kUsf;
    ul.ta = kTa;
    ul.tai = kTai;
    ul.ack_every = 4;
    ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  }
  void TearDown() override {
    pkt_->set_data_up_handler(nullptr);  // a test's SGSN is gone
    frames(2);                           // the RLC's last buffer releases run in its task
    pkt_.reset();
    board::air_board().close_capture();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void frames(unsigned n) { path_.frames(n); }
  // Camped, then the one-phase access answered by the uplink TBF's assignment.
  void AccessToUplinkTbf() {
    ASSERT_TRUE(path_.camp());
    path_.one_phase_access();
    for (unsigned i = 0; i < 400 && pkt_->state() != board::NetPacket::State::kUplink; ++i) frames(1);
    ASSERT_EQ(pkt_->state(), board::NetPacket::State::kUplink) << "the network heard no one-phase access";
    EXPECT_EQ(pkt_->accesses().back().ra & 0xF8, 0x78) << "one-phase access: 0x78..0x7F (GSM 04.08 table 9.9)";
    frames(60);                               // the assignment goes out in the next access-grant block and is read
    path_.enter_transfer(true, false, true);  // the frame boundary moves to the PDCH
    frames(4);
    ASSERT_EQ(s_l1s_Gl.mode, L1S_MODE_TRANSFER);
  }
  // The polled final PACKET UPLINK ACK/NACK answered, the TBF ended.
  void EndUplinkTbf(bool& acked) {
    acked = false;
    for (unsigned i = 0; i < 52 * 8 && pkt_->state() != board::NetPacket::State::kDone; ++i) {
      frames(1);
      acked = path_.answer_polls() || acked;
    }
  }
  // Waits for the PACKET DOWNLINK ASSIGNMENT and moves layer 1 to the downlink TBF.
  bool EnterDownlinkTbf() {
    bool assigned = false;
    for (unsigned i = 0; i < 52 * 4 && !assigned; ++i) {
      frames(1);
      for (const auto& b : path_.blocks()) assigned = assigned || ((b.data[0] >> 6) == 1 && (b.data[1] >> 2) == 0x02);
    }
    if (!assigned) return false;
    path_.enter_transfer(false, true, false);  // the same timeslot: the boundary stays
    return true;
  }
  l1_rig::Rig rig_;
  gprs_datapath::DataPath path_{rig_, PathConfig()};
  board::NetCell net_{board::air_board()};
  std::unique_ptr<board::NetPacket> pkt_;
  std::filesystem::path dir_;
};

TEST_F(TransferScenario, OneCaptureFromOnePhaseAccessThroughBothTbfs) {
  // One TBF at a time (`pcu concurrent=0`): the downlink given now waits for the uplink TBF's end,
  // and the stand-in MAC enters the one TBF after the other.
  board::NetPacket::Radio one_at_a_time;
  one_at_a_time.concurrent = false;
  ASSERT_TRUE(pkt_->set_radio(one_at_a_time));
  board::NetPacket::Downlink dl;
  dl.tfi = kDlTfi;
  dl.payload.assign(50, 0x77);
  dl.gap_blocks = 10;
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  // Synchronised and camped as RR does it, packet access on the CCCH (one phase, 0x78), then the
  // stand-in MAC enters the uplink TBF.
  AccessToUplinkTbf();
  if (HasFatalFailure()) return;
  // The stand-in LLC has its frames' FCS made by the DSP's LLC frame job (run from its task,
  // which waits for the job's end), while layer 1 runs the transfer: a GMM frame on SAPI 1
  // (14 octets of information) and a 58-octet one on SAPI 7; the RLC cuts them into six
  // blocks (countdown 5..0).
  const std::vector<std::uint8_t> gmm_info = {0x08, 0x01, 0x02, 0xF5, 0xE0, 0x21, 0x08,
                                              0x02, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78};
  std::vector<std::uint8_t> sapi7_info(58);
  for (std::size_t k = 0; k < sapi7_info.size(); ++k) sapi7_info[k] = static_cast<std::uint8_t>(0x40 + k);
  std::vector<std::uint8_t> gmm_frame, sms_frame;
  ASSERT_TRUE(path_.make_ui(1, gmm_info, gmm_frame)) << "the LLC frame job did not end within 19 frames";
  ASSERT_TRUE(path_.make_ui(7, sapi7_info, sms_frame)) << "the LLC frame job did not end within 19 frames";
  // UI, SAPI 1, N(U) 0, unciphered, protected mode (GSM 04.64 6.3): the information kept.
  ASSERT_EQ(gmm_frame.size(), 20u);
  EXPECT_EQ(std::vector<std::uint8_t>(gmm_frame.begin(), gmm_frame.begin() + 3),
            (std::vector<std::uint8_t>{0x01, 0xC0, 0x01}));
  EXPECT_EQ(std::vector<std::uint8_t>(gmm_frame.begin() + 3, gmm_frame.end() - 3), gmm_info);
  const auto blocks = gprs_datapath::UplinkBlocks(kUlTfi, kTlli, {gmm_frame, sms_frame});
  ASSERT_EQ(blocks.size(), 6u);
  path_.queue_uplink(blocks);
  // The final PACKET UPLINK ACK/NACK polls: the MAC answers with the control acknowledgement.
  bool acked = false;
  EndUplinkTbf(acked);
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
  ASSERT_EQ(pkt_->state(), board::NetPacket::State::kDone) << "the control acknowledgement did not reach the network";

  // The PACKET DOWNLINK ASSIGNMENT: the MAC moves layer 1 to the downlink TBF.
  ASSERT_TRUE(EnterDownlinkTbf());
  frames(52 * 4);
  unsigned data_down = 0;
  for (const auto& b : path_.blocks())
    if ((b.data[0] >> 6) == 0 && ((b.data[1] >> 1) & 0x1F) == kDlTfi) ++data_down;
  EXPECT_EQ(data_down, 3u) << "the downlink TBF's data blocks reached the RLC";

  EXPECT_EQ(pkt_->state(), board::NetPacket::State::kDone);

  // PTCCH: the access bursts of the mobile's sub-channel (TAI n: frame 12 + 26n of the
  // 416-frame cycle, GSM 05.02 6.3.3) reached the network, and the timing advance the
  // network sent only in the PTCCH/D blocks reached layer 1.
  ASSERT_FALSE(pkt_->ptcch_up().empty()) << "no PTCCH/U burst";
  for (std::uint32_t fn : pkt_->ptcch_up()) EXPECT_EQ(fn % 416, 12u + 26u * kTai) << fn;
  EXPECT_EQ(s_l1s_Gprs.current_ta, kTa);

  if (!tshark::present()) return;
  board::air_board().close_capture();
  const std::string cap = (dir_ / "air.pcap").string();
  const std::string v = tshark::read(cap, "-V");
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
  const std::string ptd = tshark::read(cap,
                                       "-Y 'gsmtap.uplink == 0 && gsmtap.chan_type == 14' -T fields -e gsmtap.frame_nr "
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
      tshark::read(cap, "-Y 'gsmtap.uplink == 1 && gsmtap.chan_type == 14' -T fields -e gsmtap.frame_nr");
  unsigned ptcch_up = 0;
  std::istringstream uin(ptu);
  for (std::string line; std::getline(uin, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      EXPECT_EQ(std::stoul(line) % 416, 12u + 26u * kTai) << line;
      ++ptcch_up;
    }
  EXPECT_EQ(ptcch_up, pkt_->ptcch_up().size()) << ptu;
  // The uplink data blocks as tshark reads them: TFI, BSN, countdown value and TLLI.
  const std::string up = tshark::read(cap,
                                      "-Y 'gsmtap.uplink == 1 && gsm_rlcmac.ul.tfi' -T fields -e gsm_rlcmac.ul.tfi "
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
      tshark::read(cap, "-Y 'gsmtap.uplink == 0 && gsm_rlcmac.dl.tfi == " + std::to_string(kDlTfi) +
                            " && gsm_rlcmac.bsn' -T fields -e gsm_rlcmac.bsn -e gsm_rlcmac.fbi");
  std::string rows;
  std::istringstream din(down);
  for (std::string line; std::getline(din, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') rows += line + "\n";
  EXPECT_EQ(rows, "0\t0\n1\t0\n2\t1\n") << down;

  // The LLC frames as the network's SGSN put them back together from the uplink blocks (after
  // the TLLI; the length indicators): both FCSs correct, and tshark's LLC dissector finds the
  // FCS the DSP wrote correct.
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  for (const auto& d : pkt_->data_up()) (void)sgsn.take_block(d.block);
  EXPECT_EQ(sgsn.bad_frames(), 0u);
  EXPECT_EQ(sgsn.bad_blocks(), 0u);
  ASSERT_EQ(sgsn.received().size(), 2u);
  EXPECT_EQ(sgsn.received()[0].frame.sapi, 1);
  EXPECT_EQ(sgsn.received()[0].frame.info, gmm_info);
  EXPECT_EQ(sgsn.received()[0].tlli, kTlli);
  EXPECT_EQ(sgsn.received()[1].frame.sapi, 7);
  EXPECT_EQ(sgsn.received()[1].frame.info, sapi7_info);
  const std::string fcs = tshark::dissect(gmm_frame, "llcgprs");
  EXPECT_NE(fcs.find("(correct)"), std::string::npos) << fcs;
  EXPECT_NE(fcs.find("SAPI: GPRS Mobility Management"), std::string::npos) << fcs;
}

// GMM's ATTACH REQUEST (3GPP TS 24.008 9.4.1): MS network capability, GPRS attach with no key,
// DRX parameter, the IMSI 001010123456789, the old RAI (001-01, LAC 1, RAC 0) and a GSM E
// radio access capability (power class 4, no multislot class).
const std::vector<std::uint8_t> kAttachRequest = {0x08, 0x01, 0x02, 0xF5, 0xE0, 0x71, 0x08, 0x02, 0x08,
                                                  0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98, 0x00,
                                                  0xF1, 0x10, 0x00, 0x01, 0x00, 0x03, 0x11, 0x31, 0x00};

TEST_F(TransferScenario, UnitDataRequestReachesTheSgsnAndItsAnswerComesBackAsUnitDataIndication) {
  board::NetSgsn::Script script;
  script.ptmsi = 0xC0000042;
  board::NetSgsn sgsn(script);
  sgsn.serve(*pkt_, kDlTfi);
  std::vector<std::vector<std::uint8_t>> indications;
  path_.set_sink([&](std::uint16_t op, const std::vector<std::uint8_t>& body) {
    ASSERT_EQ(op, LLM_UNITDATA_IND);
    ASSERT_GE(body.size(), sizeof(t_llm_UnitDataInd));
    t_llm_UnitDataInd ind;
    std::memcpy(&ind, body.data(), sizeof ind);
    EXPECT_EQ(ind.v_SAPI, LLM_SAPI_GMM);
    EXPECT_EQ(ind.v_TLLI, kTlli);
    EXPECT_EQ(ind.v_Ciphering, 1) << "the frame came in clear";
    indications.emplace_back(ind.p_FramePtr + ind.v_PDUOffset, ind.p_FramePtr + ind.v_PDUOffset + ind.v_L3PDULgth);
    RtkReleaseMemory(ind.p_FramePtr);  // the data-path pool block is the receiver's
  });
  AccessToUplinkTbf();
  if (HasFatalFailure()) return;

  // GMM's request: the frame buffer with the message from octet 15, a reference in octets 9-11.
  static u8* s_buffer;
  s_buffer = nullptr;
  rig_.call_in(l1_rig::kRlcUp, [] {
    s_buffer = static_cast<u8*>(RtkGetMemory(static_cast<u16>(LLM_FRAME_EXTRA + kAttachRequest.size())));
    std::memset(s_buffer, 0, LLM_FRAME_EXTRA + kAttachRequest.size());
    s_buffer[8] = LLM_FRAME_PDU_OFFSET;
    s_buffer[9] = 0x01;
    std::memcpy(s_buffer + LLM_FRAME_PDU_OFFSET, kAttachRequest.data(), kAttachRequest.size());
  });
  frames(1);
  ASSERT_NE(s_buffer, nullptr);
  t_llm_UnitDataReq req{};
  req.p_FramePtr = s_buffer;
  req.v_L3PDULgth = static_cast<u16>(kAttachRequest.size());
  req.v_SAPI = LLM_SAPI_GMM;
  req.v_RadioPriority = 1;
  req.v_Ciphering = 1;
  req.v_ProtectedMode = 1;
  path_.llm_request(LLM_UNITDATA_REQ, &req);
  ASSERT_EQ(path_.waiting(), 1u);
  ASSERT_TRUE(path_.send_waiting());
  bool acked = false;
  EndUplinkTbf(acked);
  ASSERT_EQ(pkt_->state(), board::NetPacket::State::kDone);

  // The network took the frame whole, FCS correct, and answered the attach.
  ASSERT_EQ(sgsn.received().size(), 1u);
  EXPECT_EQ(sgsn.bad_frames(), 0u);
  EXPECT_EQ(sgsn.received()[0].tlli, kTlli);
  EXPECT_EQ(sgsn.received()[0].frame.info, kAttachRequest);
  ASSERT_EQ(sgsn.sent().size(), 1u);

  // The answer's downlink TBF: its frame, checked by the DSP's job, reaches GMM.
  ASSERT_TRUE(EnterDownlinkTbf());
  for (unsigned i = 0; i < 52 * 4 && indications.empty(); ++i) {
    frames(1);
    path_.deliver_downlink();
  }
  ASSERT_EQ(indications.size(), 1u);
  EXPECT_EQ(indications[0], sgsn.attach_accept(1));

  // Both frames as tshark reads them: FCS correct, the GMM messages whole.
  if (!tshark::present()) return;
  const std::string up = tshark::dissect(sgsn.received()[0].raw, "llcgprs");
  EXPECT_NE(up.find("(correct)"), std::string::npos) << up;
  EXPECT_NE(up.find("Attach Request"), std::string::npos) << up;
  EXPECT_EQ(up.find("Malformed"), std::string::npos) << up;
  const std::string down = tshark::dissect(sgsn.sent()[0], "llcgprs");
  EXPECT_NE(down.find("(correct)"), std::string::npos) << down;
  EXPECT_NE(down.find("Attach Accept"), std::string::npos) << down;
  EXPECT_EQ(down.find("Malformed"), std::string::npos) << down;
  board::air_board().close_capture();
  const std::string v = tshark::read((dir_ / "air.pcap").string(), "-V");
  EXPECT_EQ(v.find("Malformed"), std::string::npos);
}

// With a key assigned (LLM_ASSIGN_REQ, algorithm 1: GEA/3), the DSP's LLC frame job ciphers the
// uplink frame and deciphers the network's answer: the SGSN reads the one with its key and
// the other reaches GMM in clear, marked as having come ciphered.
TEST_F(TransferScenario, AssignedKeyCiphersBothWaysThroughTheLlcFrameJob) {
  board::NetSgsn::Script script;
  script.ciphering_algorithm = 3;
  script.cipher_from_start = true;
  script.kc = {0x3E, 0x29, 0x01, 0xD4, 0x77, 0x80, 0x5B, 0x12};
  board::NetSgsn sgsn(script);
  sgsn.serve(*pkt_, kDlTfi);
  std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> indications;  // (ciphering, message)
  path_.set_sink([&](std::uint16_t op, const std::vector<std::uint8_t>& body) {
    ASSERT_EQ(op, LLM_UNITDATA_IND);
    t_llm_UnitDataInd ind;
    std::memcpy(&ind, body.data(), sizeof ind);
    indications.push_back(
        {ind.v_Ciphering, std::vector<std::uint8_t>(ind.p_FramePtr + ind.v_PDUOffset,
                                                    ind.p_FramePtr + ind.v_PDUOffset + ind.v_L3PDULgth)});
    RtkReleaseMemory(ind.p_FramePtr);
  });
  t_llm_AssignReq assign{};
  std::memcpy(assign.a_Kc, script.kc.data(), 8);
  assign.v_TLLI = kTlli;
  assign.v_CipheringAlgo = 1;
  path_.llm_request(LLM_ASSIGN_REQ, &assign);
  AccessToUplinkTbf();
  if (HasFatalFailure()) return;
  // A routing area update request (24.008 9.4.14: RA updating, old RAI, radio access capability).
  const std::vector<std::uint8_t> rau = {0x08, 0x08, 0x00, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x00, 0x03, 0x11, 0x31, 0x00};
  static u8* s_buffer;
  s_buffer = nullptr;
  rig_.call_in(l1_rig::kRlcUp, [rau] {
    s_buffer = static_cast<u8*>(RtkGetMemory(static_cast<u16>(LLM_FRAME_EXTRA + rau.size())));
    std::memset(s_buffer, 0, LLM_FRAME_EXTRA + rau.size());
    s_buffer[8] = LLM_FRAME_PDU_OFFSET;
    std::memcpy(s_buffer + LLM_FRAME_PDU_OFFSET, rau.data(), rau.size());
  });
  frames(1);
  ASSERT_NE(s_buffer, nullptr);
  t_llm_UnitDataReq req{};
  req.p_FramePtr = s_buffer;
  req.v_L3PDULgth = static_cast<u16>(rau.size());
  req.v_SAPI = LLM_SAPI_GMM;
  req.v_Ciphering = 0;  // to be ciphered
  path_.llm_request(LLM_UNITDATA_REQ, &req);
  ASSERT_TRUE(path_.send_waiting());
  bool acked = false;
  EndUplinkTbf(acked);
  ASSERT_EQ(pkt_->state(), board::NetPacket::State::kDone);
  ASSERT_EQ(sgsn.received().size(), 1u) << "bad frames: " << sgsn.bad_frames();
  EXPECT_TRUE(sgsn.received()[0].frame.encrypted);
  EXPECT_EQ(sgsn.received()[0].frame.info, rau);
  // On the air the frame is not the clear one: its FCS does not check without the key.
  EXPECT_FALSE(board::llc::parse_ui(sgsn.received()[0].raw.data(), sgsn.received()[0].raw.size(), true)->fcs_ok);
  ASSERT_EQ(sgsn.sent().size(), 1u);
  EXPECT_EQ(sgsn.sent()[0][2] & 0x02, 0x02) << "the answer goes ciphered";
  ASSERT_TRUE(EnterDownlinkTbf());
  for (unsigned i = 0; i < 52 * 4 && indications.empty(); ++i) {
    frames(1);
    path_.deliver_downlink();
  }
  ASSERT_EQ(indications.size(), 1u);
  EXPECT_EQ(indications[0].first, 0) << "the frame arrived ciphered";
  EXPECT_EQ(indications[0].second, sgsn.rau_accept(0));
}

}  // namespace
