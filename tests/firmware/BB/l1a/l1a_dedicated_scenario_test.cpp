// A dedicated connection end to end through the booted handset's layer 1 and
// the board's scripted network (NetCell, NetDedicated): camped on a combined
// CCCH, RR's random access sends access bursts; the network answers one with
// an IMMEDIATE ASSIGNMENT of SDCCH/4 sub-channel 2 in its access-grant block;
// RR (the test) takes it from PH_CCCH_IND and orders the channel; a fake LAPDm
// (the test, through layer 1's queues and hooks) sends SABM with a
// layer-3 message and gets the network's UA with it back, then I frames go both
// ways; the SACCH carries the network's SYSTEM INFORMATION 5 and 6 with the
// layer-1 header (ordered power and timing advance) down and the handset's
// measurement reports up; RR gets PH_DEDI_MEASURE_IND each period; the release
// (PH_IDLE_REQ) brings layer 1 back to idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/net_cell.h"
#include "board/net_dedicated.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1a_task.h"
#include "l1s.h"
#include "rtkgener.h"
#include "upvi.h"
#include "system_shell.h"
#include "tshark.h"

namespace {

using l1_rig::body_from;
using l1_rig::body_of;
using l1_rig::kArfcn;
using l1_rig::kLapdm;
using l1_rig::kRr;
using l1_rig::Rig;

t_RtkQueueEnv g_Main{}, g_Sapi3{};
unsigned g_T200 = 0;
void start_t200(Ph_DataReq_t*) { ++g_T200; }
u8 instance_of(Ph_DataInd_t*) { return 0; }

// A PH_DATA_REQ of the fake LAPDm with a 23-octet frame.
Msg_t* frame(const std::vector<std::uint8_t>& bytes) {
  auto* m = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DataReq_t>));
  std::memset(&m->Body.Ph_DataReq, 0, sizeof(Ph_DataReq_t));
  std::memset(m->Body.Ph_DataReq.Data, 0x2B, sizeof m->Body.Ph_DataReq.Data);
  std::memcpy(m->Body.Ph_DataReq.Data, bytes.data(), std::min<std::size_t>(bytes.size(), 23));
  return m;
}
// LAPDm format B frame, SAPI 0, from the handset (command: C/R = 0).
std::vector<std::uint8_t> lapdm(std::uint8_t ctrl, const std::vector<std::uint8_t>& l3) {
  std::vector<std::uint8_t> v{0x01, ctrl, static_cast<std::uint8_t>(l3.size() << 2 | 1)};
  v.insert(v.end(), l3.begin(), l3.end());
  return v;
}

// LAPDm's MEASUREMENT REPORT on the SACCH (GSM 04.08 9.1.21, MEAS-VALID 0, no neighbours).
const std::vector<std::uint8_t> kReport = {0x06, 0x15, 0x30, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

class DedicatedScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    pcap_ = (std::filesystem::temp_directory_path() / ("dedicated_" + std::to_string(::getpid()) + ".pcap")).string();
    ASSERT_TRUE(board::air_board().open_capture(pcap_));
    board::NetCell::Cell c;
    c.air.arfcn = kArfcn;
    c.air.bsic = 7;
    c.air.level_dbm = -70;
    c.air.combination = 5;
    c.bs_ag_blks_res = 1;
    c.bs_pa_mfrms = 2;
    ASSERT_TRUE(net_.add(c));
    channel_.timeslot = 0;
    channel_.sdcch4 = true;
    channel_.subchannel = 2;
    channel_.tsc = 7;
    ASSERT_TRUE(ded_.assign_on_access(channel_, 3));
    ded_.sacch_header(7, 4);
  }
  void TearDown() override {
    rig_.at_interrupt([] {
      l1_MainSapi0Queue = nullptr;
      l1_Sapi3Queue = nullptr;
      p_l1s_StartTimer = nullptr;
      p_l1s_CalcInstance = nullptr;
    });
    rig_.frames(1);
    (void)rig_.take(kLapdm);
    (void)rig_.take(kRr);
    rig_.take_temperature_requests();
    board::air_board().close_capture();
    std::filesystem::remove(pcap_);
  }
  // tshark's fields of the capture's packets that match a display filter, one line a packet.
  std::vector<std::string> air_fields(const std::string& filter, const std::string& fields) {
    return tshark::fields(pcap_, filter, "-E separator=, " + fields);
  }
  // The cell numbers its frames as L1S will (L1S names the frame after its interrupt).
  void align_cell() {
    rig_.at_interrupt(l1_rig::layer1_every_frame);
    rig_.frames(1);
    const std::int64_t off =
        static_cast<std::int64_t>(s_l1s_Gl.fn) - static_cast<std::int64_t>(board::dsp_board().frame());
    const std::int64_t h = board::Air::kHyperframe;
    ASSERT_TRUE(board::air_board().set_fn_base(kArfcn, static_cast<std::uint32_t>(((off - 1) % h + h) % h)));
  }
  void camp() {
    align_cell();
    rig_.synchronise();
    Ph_IdleReq_t r{};
    r.Arfcn = kArfcn;
    r.NoMulti51Pch = 0;
    r.IdxBlocPch = 0;
    r.BsAgBlkRes = 1;
    r.CchCnfGrp = 0x20;
    r.BsPaMfrms = 0;  // BS_PA_MFRMS 2
    r.SysinfoToDecode = 0x9F;
    rig_.primitive(kRr, PH_IDLE_REQ, body_of(r));
    rig_.frames(4);
    rig_.take_temperature_requests();
    rig_.at_interrupt([] { p_l1a_MainCell->Near->Time.fn_div42432 = static_cast<u16>(s_l1s_Gl.fn / L1_FN_MOD); });
    rig_.frames(1);
  }
  // Runs frame by frame until `done` (at most n frames), keeping what RR and LAPDm got.
  template <class F>
  bool run_until(unsigned n, F done) {
    for (unsigned i = 0; i < n; ++i) {
      if (done()) return true;
      rig_.frames(1);
      rig_.take_temperature_requests();
      for (auto& m : rig_.take(kRr)) rr_.push_back(m);
      for (auto& m : rig_.take(kLapdm)) l2_.push_back(m);
    }
    return done();
  }
  std::vector<Ph_DataInd_t> data_ind(std::uint8_t chan) const {
    std::vector<Ph_DataInd_t> out;
    for (const auto& m : l2_)
      if (m.type == PH_DATA_IND && body_from<Ph_DataInd_t>(m).DataChanType == chan)
        out.push_back(body_from<Ph_DataInd_t>(m));
    return out;
  }
  unsigned count_rr(std::uint16_t type) const {
    return static_cast<unsigned>(
        std::count_if(rr_.begin(), rr_.end(), [type](const auto& m) { return m.type == type; }));
  }

  // RR's random access (M = 1: two bursts, T = 3, cause 111 and 5 random bits) until the network's
  // IMMEDIATE ASSIGNMENT (GSM 04.08 9.1.18) reaches RR as a CCCH block; returns that block.
  Ph_CcchInd_t random_access() {
    Ph_FullCcchReq_t a{};
    a.CchCnfGrp = 0x20;
    a.RachPw = 5;
    a.RachParam = 0x00;
    a.EstabCause = 0xE0;
    a.RandSize = 5;
    a.SendRach = 1;
    rig_.primitive(kRr, PH_FULL_CCCH_REQ, body_of(a));
    const power_rig::Received* ia = nullptr;
    EXPECT_TRUE(run_until(400, [&] {
      for (const auto& m : rr_)
        if (m.type == PH_CCCH_IND && body_from<Ph_CcchInd_t>(m).Data[2] == 0x3F) ia = &m;
      return ia != nullptr && ded_.accesses().size() >= 2;
    }));
    return ia ? body_from<Ph_CcchInd_t>(*ia) : Ph_CcchInd_t{};
  }
  // RR's PH_DEDICATED_REQ on the cell's carrier; `map_conf` names the channel (GSM 04.08 channel type
  // and sub-channel as layer 1 takes them), `ts` its timeslot.
  void order_channel(std::uint8_t map_conf, std::uint8_t scn, std::uint8_t ts, std::uint8_t ta) {
    Ph_DedicatedReq_t d{};
    d.Arfcn = kArfcn;
    d.StartTime = L1_NONE_U16;
    d.TimeSlot = ts;
    d.MapConf = map_conf;
    d.Scn = scn;
    d.ActMode = 4;
    d.TimAdv = ta;
    d.TxPower = 5;
    d.Rlt = 3;
    d.Tsc = 7;
    d.FreqBand = 2;
    d.NbFreq = 1;
    d.Ma[0] = kArfcn;
    d.MaioBefore = L1_NONE_U8;
    d.AMRConf[1] = d.AMRConf[2] = 0xFFFF;
    rig_.primitive(kRr, PH_DEDICATED_REQ, body_of(d));
  }
  // The fake LAPDm's queues and hooks in layer 1; `first` (if any) is queued on SAPI 0.
  void start_lapdm(std::vector<std::uint8_t> first) {
    rig_.at_interrupt([first] {
      RtkInitQueueEnv(&g_Main);
      RtkInitQueueEnv(&g_Sapi3);
      l1_MainSapi0Queue = &g_Main;
      l1_Sapi3Queue = &g_Sapi3;
      p_l1s_StartTimer = start_t200;
      p_l1s_CalcInstance = instance_of;
      if (!first.empty()) RtkQueueEnv(&g_Main, frame(first));
    });
  }
  // The network plays the traffic channel `tch`; LAPDm's SACCH buffer holds its measurement report.
  void play_traffic_channel(const board::NetDedicated::Channel& tch) {
    ASSERT_TRUE(ded_.set_channel(tch));
    start_lapdm({});
    rig_.at_interrupt([] {
      std::vector<std::uint8_t> b{0x00, 0x00, 0x01, 0x03, static_cast<std::uint8_t>(kReport.size() << 2 | 1)};
      b.insert(b.end(), kReport.begin(), kReport.end());
      l1_AssocSapi0Buffer = frame(b);
    });
  }
  // The SACCH both ways (within 8 SACCH periods): the report taken up, the network's blocks and
  // RR's measurement indications down.
  bool sacch_both_ways() {
    return run_until(8 * 104, [&] {
      bool up = false;
      for (const auto& x : ded_.sacch_up())
        if (x.l3 == kReport) up = true;
      return up && data_ind(1).size() >= 3 && count_rr(PH_DEDI_MEASURE_IND) >= 2;
    });
  }
  // RR's release: PH_IDLE_REQ on the cell until layer 1 is back in idle.
  void release() {
    Ph_IdleReq_t r{};
    r.Arfcn = kArfcn;
    r.NoMulti51Pch = 0;
    r.IdxBlocPch = 0;
    r.BsAgBlkRes = 1;
    r.CchCnfGrp = 0x20;
    r.SysinfoToDecode = 0x9F;
    rig_.primitive(kRr, PH_IDLE_REQ, body_of(r));
    ASSERT_TRUE(run_until(60, [] { return v_l1a_Mode == 2 && s_l1s_Gl.mode == L1S_MODE_IDLE; }));
  }

  Rig rig_;
  board::NetCell net_{board::air_board()};
  board::NetDedicated ded_{board::air_board(), net_, kArfcn};
  board::NetDedicated::Channel channel_;
  std::vector<power_rig::Received> rr_, l2_;
  std::string pcap_;
};

TEST_F(DedicatedScenario, RachAssignmentSdcchLapdmMeasurementsRelease) {
  camp();
  const Ph_CcchInd_t block = random_access();
  ASSERT_FALSE(ded_.accesses().empty());
  EXPECT_EQ(block.Data[4], (0x04 | 2) << 3) << "SDCCH/4 sub-channel 2 on timeslot 0";
  const board::NetDedicated::Access& first = ded_.accesses().front();
  EXPECT_EQ(block.Data[7], first.ra) << "the request reference names the first burst";
  EXPECT_EQ(block.Data[8], ((first.fn / 1326) % 32) << 3 | (first.fn % 51) >> 3);
  EXPECT_EQ(block.Data[9], ((first.fn % 51) & 7) << 5 | first.fn % 26);
  EXPECT_EQ(first.ra & 0xE0, 0xE0);
  bool reported = false;
  for (const auto& m : rr_)
    if (m.type == PH_ALOHA_IND && body_from<Ph_AlohaInd_t>(m).FrameNumber == first.fn &&
        body_from<Ph_AlohaInd_t>(m).AlohaRef == first.ra)
      reported = true;
  EXPECT_TRUE(reported) << "PH_ALOHA_IND names the burst's frame and reference";

  // RR orders the channel of the assignment.
  order_channel(0x02, 2, 0, block.Data[10] & 0x3F);
  ASSERT_TRUE(run_until(60, [this] { return count_rr(PH_DEDICATED_CNF) == 1 && s_l1s_Gl.mode == L1S_MODE_SDCCH; }));
  EXPECT_EQ(v_l1a_Mode, 4);
  EXPECT_EQ(s_l1s_Lo.ded.ta_act, 3) << "the assignment's timing advance";

  // The fake LAPDm: SABM with a CM SERVICE REQUEST (GSM 04.08 9.2.9) for contention resolution.
  const std::vector<std::uint8_t> cm_service = {0x05, 0x24, 0x11, 0x03, 0x33, 0x19, 0x81,
                                                0x05, 0xF4, 0x01, 0x02, 0x03, 0x04};
  start_lapdm(lapdm(0x3F, cm_service));
  ASSERT_TRUE(run_until(3 * 51, [this] { return ded_.link_up() && !data_ind(2).empty(); }));
  ASSERT_FALSE(ded_.received().empty());
  EXPECT_EQ(ded_.received()[0], cm_service);
  // The UA with the same information field, on the SDCCH (DataChanType 2).
  bool ua = false;
  for (const auto& x : data_ind(2))
    if (x.Data[1] == 0x73 && std::memcmp(x.Data + 3, cm_service.data(), cm_service.size()) == 0) ua = true;
  ASSERT_TRUE(run_until(2 * 51, [&] {
    for (const auto& x : data_ind(2))
      if (x.Data[1] == 0x73 && std::memcmp(x.Data + 3, cm_service.data(), cm_service.size()) == 0) ua = true;
    return ua;
  }));
  EXPECT_GE(g_T200, 1u) << "T200 started for the SABM";

  // I frames both ways: an uplink CLASSMARK CHANGE, a downlink AUTHENTICATION REQUEST.
  const std::vector<std::uint8_t> classmark = {0x06, 0x16, 0x03, 0x33, 0x19, 0x81};
  std::vector<std::uint8_t> auth = {0x05, 0x12, 0x00};
  for (int i = 0; i < 16; ++i) auth.push_back(static_cast<std::uint8_t>(i));
  ASSERT_TRUE(ded_.send(auth));
  rig_.at_interrupt([classmark] { RtkQueueEnv(&g_Main, frame(lapdm(0x00, classmark))); });
  ASSERT_TRUE(run_until(4 * 51, [&] {
    if (ded_.received().size() < 2) return false;
    for (const auto& x : data_ind(2))
      if ((x.Data[1] & 1) == 0 && std::memcmp(x.Data + 3, auth.data(), auth.size()) == 0) return true;
    return false;
  }));
  EXPECT_EQ(ded_.received()[1], classmark);

  // Measurement reports: LAPDm's report goes up the SACCH behind layer 1's header.
  const std::vector<std::uint8_t> report = {0x06, 0x15, 0x28, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  rig_.at_interrupt([report] {
    std::vector<std::uint8_t> b{0x00, 0x00, 0x01, 0x03, static_cast<std::uint8_t>(report.size() << 2 | 1)};
    b.insert(b.end(), report.begin(), report.end());
    l1_AssocSapi0Buffer = frame(b);
  });
  const std::size_t up_before = ded_.sacch_up().size();
  ASSERT_TRUE(run_until(4 * 102, [&] {
    for (std::size_t i = up_before; i < ded_.sacch_up().size(); ++i)
      if (ded_.sacch_up()[i].l3 == report) return count_rr(PH_DEDI_MEASURE_IND) >= 2;
    return false;
  }));
  bool header = false;
  for (const auto& s : ded_.sacch_up())
    if (s.l3 == report && s.ta == 4) header = true;
  EXPECT_TRUE(header) << "the SACCH header carries the ordered timing advance";
  const auto si = data_ind(1);
  ASSERT_GE(si.size(), 2u);
  EXPECT_EQ(si[0].Data[0], 7) << "SACCH header: ordered power level";
  EXPECT_EQ(si[0].Data[1], 4) << "SACCH header: ordered timing advance";
  EXPECT_EQ(p_l1a_MainCtx->TimingAdvance, 4);
  // Octets 2-4: LAPDm address, UI, length indicator (GSM 04.06 2.3); then RR's PD and the type.
  for (const auto& x : si) EXPECT_EQ(x.Data[5], 0x06) << "RR after the length indicator";
  const bool si5 = std::any_of(si.begin(), si.end(), [](const Ph_DataInd_t& x) { return x.Data[6] == 0x1D; });
  const bool si6 = std::any_of(si.begin(), si.end(), [](const Ph_DataInd_t& x) { return x.Data[6] == 0x1E; });
  EXPECT_TRUE(si5 && si6) << "SYSTEM INFORMATION 5 and 6 in turn";

  // Release: RR goes back to idle on the cell.
  release();

  // ---- tshark over the GSMTAP capture of the whole connection ----
  board::air_board().close_capture();
  if (!tshark::present()) return;
  // The access bursts: uplink RACH (GSMTAP channel type 3) at the frames the network kept.
  const auto rach = air_fields("gsmtap.chan_type == 3 && gsmtap.uplink == 1", "-e gsmtap.frame_nr");
  ASSERT_FALSE(rach.empty());
  EXPECT_EQ(rach[0], std::to_string(first.fn));
  for (const auto& x : ded_.accesses())
    EXPECT_NE(std::find(rach.begin(), rach.end(), std::to_string(x.fn)), rach.end()) << "burst at " << x.fn;
  // Every access burst L1S reported to RR is in the capture.
  EXPECT_EQ(rach.size(), static_cast<std::size_t>(count_rr(PH_ALOHA_IND)));
  // The assignment on the AGCH.
  EXPECT_GE(air_fields("gsm_a.dtap.msg_rr_type == 0x3f && gsmtap.uplink == 0", "-e gsmtap.frame_nr").size(), 1u);
  // SABM up, UA down, on SDCCH/4 (type 7) sub-slot 2.
  const auto sabm =
      air_fields("lapdm.control_field == 0x3f && gsmtap.uplink == 1", "-e gsmtap.chan_type -e gsmtap.sub_slot");
  ASSERT_FALSE(sabm.empty());
  EXPECT_EQ(sabm[0], "7,2");
  const auto ua_seen =
      air_fields("lapdm.control_field == 0x73 && gsmtap.uplink == 0", "-e gsmtap.chan_type -e gsmtap.sub_slot");
  ASSERT_FALSE(ua_seen.empty());
  EXPECT_EQ(ua_seen[0], "7,2");
  // The handset's I frames are decoded (CLASSMARK CHANGE, RR 0x16), the network's AUTHENTICATION REQUEST too.
  EXPECT_FALSE(air_fields("gsm_a.dtap.msg_rr_type == 0x16 && gsmtap.uplink == 1", "-e gsmtap.frame_nr").empty());
  EXPECT_FALSE(air_fields("gsm_a.dtap.msg_mm_type == 0x12 && gsmtap.uplink == 0", "-e gsmtap.frame_nr").empty());
  // Fill frames 01 03 01 on the uplink SDCCH.
  EXPECT_FALSE(
      air_fields("gsmtap.uplink == 1 && gsmtap.chan_type == 7 && lapdm.control_field == 0x03 && lapdm.length == 0",
                 "-e gsmtap.frame_nr")
          .empty());
  // MEASUREMENT REPORT on the uplink SACCH (ACCH flag) behind the layer-1 header: first layer 1's
  // own (MEAS-VALID 1: not valid), then LAPDm's (valid), with the timing advance the network ordered.
  const auto mr = air_fields("gsm_a.dtap.msg_rr_type == 0x15 && gsmtap.uplink == 1",
                             "-e gsmtap.chan_type -e gsmtap.sub_slot -e gsm_a.rr.meas_valid -e gsmtap.sacch_l1.ta");
  ASSERT_FALSE(mr.empty());
  bool not_valid = false, valid_ta4 = false;
  for (const auto& l : mr) {
    EXPECT_EQ(l.substr(0, 6), "135,2,") << l;  // 0x87: SDCCH/4 with the ACCH flag
    if (l.find(",1,") != std::string::npos) not_valid = true;
    if (l.find(",0,4") != std::string::npos) valid_ta4 = true;
  }
  EXPECT_TRUE(not_valid);
  EXPECT_TRUE(valid_ta4);
  // The network's SACCH header on the downlink: power level 7, timing advance 4.
  EXPECT_FALSE(air_fields("gsmtap.uplink == 0 && gsmtap.sacch_l1.power_lev == 7 && gsmtap.sacch_l1.ta == 4",
                          "-e gsmtap.frame_nr")
                   .empty());
  // Nothing malformed.
  EXPECT_TRUE(air_fields("_ws.malformed", "-e frame.number").empty());
}

// A full-rate traffic channel's SACCH (SACCH/T, GSM 05.02 clause 7 table 1:
// timeslot 2's block starts at frame 38 of the 104-multiframe, its bursts 26
// frames apart, uplink in the same frames): the network's SYSTEM INFORMATION 5
// and 6 behind the layer-1 header come down to LAPDm, LAPDm's measurement report
// goes up behind layer 1's header, RR gets PH_DEDI_MEASURE_IND each period.
TEST_F(DedicatedScenario, TrafficChannelSacchCarriesSystemInformationDownAndReportsUp) {
  camp();
  // Random access (two bursts); the network answers with its assignment.
  random_access();
  // The channel is a TCH/F on timeslot 2 (an assignment straight to a traffic channel).
  board::NetDedicated::Channel tch;
  tch.timeslot = 2;
  tch.tch = true;
  tch.tsc = 7;
  play_traffic_channel(tch);
  // RR orders TCH/F speech (version 1) on timeslot 2 of the cell.
  order_channel(0x01 | (1 << 2), 0, 2, 3);
  ASSERT_TRUE(run_until(60, [this] { return count_rr(PH_DEDICATED_CNF) == 1 && s_l1s_Gl.mode == L1S_MODE_TCH_FR; }))
      << "L1S mode " << int(s_l1s_Gl.mode) << ", L1A mode " << int(v_l1a_Mode) << ", confirmations "
      << count_rr(PH_DEDICATED_CNF) << ", to RR " << rr_.size();
  ASSERT_TRUE(sacch_both_ways()) << "uplink SACCH blocks " << ded_.sacch_up().size() << ", downlink to LAPDm "
                                 << data_ind(1).size() << ", reports " << count_rr(PH_DEDI_MEASURE_IND)
                                 << " sacch ok/ko " << s_l1s_Dbg.Sacch_OK << "/" << s_l1s_Dbg.Sacch_KO << " tch "
                                 << s_l1s_Dbg.Tch_OK << "/" << s_l1s_Dbg.Tch_KO << " mode " << int(s_l1s_Gl.mode)
                                 << " l1a " << int(v_l1a_Mode) << " rr " << rr_.size() << " l2 " << l2_.size();
  const auto si = data_ind(1);
  for (const auto& x : si) {
    EXPECT_EQ(x.Data[0], 7) << "SACCH header: ordered power level";
    EXPECT_EQ(x.Data[1], 4) << "SACCH header: ordered timing advance";
  }
  // Octets 2-4: LAPDm address, UI, length indicator (GSM 04.06 2.3); then RR's PD and the type.
  for (const auto& x : si) EXPECT_EQ(x.Data[5], 0x06) << "RR after the length indicator";
  const bool si5 = std::any_of(si.begin(), si.end(), [](const Ph_DataInd_t& x) { return x.Data[6] == 0x1D; });
  const bool si6 = std::any_of(si.begin(), si.end(), [](const Ph_DataInd_t& x) { return x.Data[6] == 0x1E; });
  EXPECT_TRUE(si5 && si6) << "SYSTEM INFORMATION 5 and 6 in turn";
  for (const auto& x : ded_.sacch_up()) EXPECT_EQ(x.fn % 104, 38u) << "uplink SACCH/T block of timeslot 2";
  bool ta4 = false;
  for (const auto& x : ded_.sacch_up())
    if (x.l3 == kReport && x.ta == 4) ta4 = true;
  EXPECT_TRUE(ta4) << "the uplink header carries the ordered timing advance";

  // LAPDm's I frame with ASSIGNMENT COMPLETE (GSM 04.08 9.1.3) steals a traffic block: FACCH/F.
  const std::vector<std::uint8_t> complete = {0x06, 0x29, 0x00};
  const std::size_t facch_before = board::dsp_board().facch_sent().size();
  rig_.at_interrupt([complete] { RtkQueueEnv(&g_Main, frame(lapdm(0x00, complete))); });
  ASSERT_TRUE(run_until(104, [&] { return board::dsp_board().facch_sent().size() > facch_before; }));
  EXPECT_EQ(board::dsp_board().facch_sent()[facch_before][4], 0x29);

  // Release: back to idle on the cell.
  release();

  board::air_board().close_capture();
  if (!tshark::present()) return;
  // Downlink SACCH/T (TCH/F with the ACCH flag, 0x89) on timeslot 2, the header's power level and timing
  // advance as tshark reads them (its LAPDm dissector has no format B4, so the SI5/SI6 bodies were
  // checked above, as LAPDm got them).
  const auto down = air_fields("gsmtap.uplink == 0 && gsmtap.chan_type == 0x89",
                               "-e gsmtap.frame_nr -e gsmtap.ts -e gsmtap.sacch_l1.power_lev -e gsmtap.sacch_l1.ta");
  ASSERT_GE(down.size(), 2u);
  for (const auto& l : down) {
    std::stringstream ss(l);
    std::string fn, ts, power, ta;
    std::getline(ss, fn, ',');
    std::getline(ss, ts, ',');
    std::getline(ss, power, ',');
    std::getline(ss, ta, ',');
    EXPECT_EQ(std::stoul(fn) % 104, 38u) << l;
    EXPECT_EQ(ts, "2") << l;
    EXPECT_EQ(power, "7") << l;
    EXPECT_EQ(ta, "4") << l;
  }
  // Uplink MEASUREMENT REPORT on the SACCH/T, LAPDm's (MEAS-VALID 0) behind the header with TA 4.
  const auto mr = air_fields("gsm_a.dtap.msg_rr_type == 0x15 && gsmtap.uplink == 1",
                             "-e gsmtap.chan_type -e gsmtap.ts -e gsm_a.rr.meas_valid -e gsmtap.sacch_l1.ta");
  ASSERT_FALSE(mr.empty());
  EXPECT_NE(std::find(mr.begin(), mr.end(), "137,2,0,4"), mr.end()) << mr.front();
  for (const auto& l : mr) EXPECT_EQ(l.substr(0, 6), "137,2,") << l;
  // The uplink FACCH/F: TCH/F (9) on timeslot 2, the I frame's ASSIGNMENT COMPLETE.
  EXPECT_FALSE(
      air_fields("gsmtap.uplink == 1 && gsmtap.chan_type == 9 && gsm_a.dtap.msg_rr_type == 0x29", "-e gsmtap.ts")
          .empty());
  EXPECT_TRUE(air_fields("_ws.malformed", "-e frame.number").empty());
}

// A half-rate traffic channel (TCH/H speech version 1) on timeslot 2, sub-channel 0 or 1 (GSM 05.02
// clause 7 table 1: the SACCH/TH block starts at frame 12 + 13 x (2 x (TN div 2) + sub-channel) of the
// 104-multiframe, 38 or 51 here, its bursts 26 frames apart; the traffic and FACCH/H bursts lie in the
// sub-channel's own frames: 0, 2 ... 10, 13, 15 ... 23 for sub-channel 0, the others but 12 and 25 for 1).
// The network's SYSTEM INFORMATION 5 and 6 come down on the SACCH/TH and LAPDm's measurement report goes
// up; LAPDm's SABM goes up on the FACCH/H and the network's UA comes back on it to LAPDm.
class HalfRateScenario : public DedicatedScenario, public ::testing::WithParamInterface<int> {};

TEST_P(HalfRateScenario, TheSubchannelCarriesItsSacchAndFacchBothWays) {
  const std::uint8_t sub = static_cast<std::uint8_t>(GetParam());
  const unsigned sacch_at = 12u + 13u * (2u + sub);
  camp();
  random_access();
  board::NetDedicated::Channel tch;
  tch.timeslot = 2;
  tch.tch = true;
  tch.half = true;
  tch.subchannel = sub;
  tch.tsc = 7;
  play_traffic_channel(tch);
  // RR orders TCH/H speech version 1 (channel type TCH/H, mode 1) on timeslot 2, the sub-channel.
  order_channel(0x01 | 0x02 | (1 << 2), sub, 2, 3);
  ASSERT_TRUE(run_until(60, [this] { return count_rr(PH_DEDICATED_CNF) == 1 && s_l1s_Gl.mode == L1S_MODE_TCH_HR; }))
      << "L1S mode " << int(s_l1s_Gl.mode) << ", L1A mode " << int(v_l1a_Mode);
  ASSERT_TRUE(sacch_both_ways()) << "uplink SACCH blocks " << ded_.sacch_up().size() << ", downlink to LAPDm "
                                 << data_ind(1).size() << ", reports " << count_rr(PH_DEDI_MEASURE_IND)
                                 << " sacch ok/ko " << s_l1s_Dbg.Sacch_OK << "/" << s_l1s_Dbg.Sacch_KO;
  const auto si = data_ind(1);
  EXPECT_TRUE(std::any_of(si.begin(), si.end(), [](const Ph_DataInd_t& x) { return x.Data[6] == 0x1D; }));
  EXPECT_TRUE(std::any_of(si.begin(), si.end(), [](const Ph_DataInd_t& x) { return x.Data[6] == 0x1E; }));
  for (const auto& x : ded_.sacch_up()) EXPECT_EQ(x.fn % 104, sacch_at) << "uplink SACCH/TH block";

  // SABM with a layer-3 message on the FACCH/H: the network's UA (the same information) comes back
  // on the FACCH/H, LAPDm gets it as a TCH/H block (4).
  const std::vector<std::uint8_t> complete = {0x06, 0x29, 0x00};
  rig_.at_interrupt([complete] { RtkQueueEnv(&g_Main, frame(lapdm(0x3F, complete))); });
  ASSERT_TRUE(run_until(2 * 104,
                        [&] {
                          for (const auto& x : data_ind(4))
                            if (x.Data[1] == 0x73 && x.Data[3] == 0x06 && x.Data[4] == 0x29) return true;
                          return false;
                        }))
      << "FACCH/H blocks to LAPDm " << data_ind(4).size() << ", from the handset " << ded_.received().size();
  ASSERT_FALSE(ded_.received().empty());
  EXPECT_EQ(ded_.received().front(), complete);
  EXPECT_TRUE(ded_.link_up());

  release();
  board::air_board().close_capture();
  if (!tshark::present()) return;
  // The capture: TCH/H (0x0A) and its SACCH (0x8A) on timeslot 2 with the sub-channel as sub-slot,
  // in the sub-channel's frames; SABM up, UA down.
  const auto sacch = air_fields("gsmtap.chan_type == 0x8a", "-e gsmtap.frame_nr -e gsmtap.ts -e gsmtap.sub_slot");
  ASSERT_FALSE(sacch.empty());
  for (const auto& l : sacch) {
    const auto comma = l.find(',');
    EXPECT_EQ(std::stoul(l.substr(0, comma)) % 104, sacch_at) << l;
    EXPECT_EQ(l.substr(comma), ",2," + std::to_string(sub)) << l;
  }
  const auto facch = air_fields("gsmtap.chan_type == 0x0a && lapdm",
                                "-e gsmtap.uplink -e gsmtap.frame_nr -e gsmtap.sub_slot -e lapdm.control_field");
  ASSERT_FALSE(facch.empty());
  bool sabm = false, ua = false;
  for (const auto& l : facch) {
    std::stringstream ss(l);
    std::string up, fn, slot, ctrl;
    std::getline(ss, up, ',');
    std::getline(ss, fn, ',');
    std::getline(ss, slot, ',');
    std::getline(ss, ctrl, ',');
    const unsigned f = std::stoul(fn) % 26;
    const bool own = f != 12 && f != 25 && (f < 12 ? f % 2 : (f + 1) % 2) == sub;
    EXPECT_TRUE(own) << "a frame of sub-channel " << int(sub) << ": " << l;
    EXPECT_EQ(slot, std::to_string(sub)) << l;
    if (up == "1" && ctrl == "0x3f") sabm = true;
    if (up == "0" && ctrl == "0x73") ua = true;
  }
  EXPECT_TRUE(sabm && ua) << facch.size();
  EXPECT_TRUE(air_fields("_ws.malformed", "-e frame.number").empty());
}
INSTANTIATE_TEST_SUITE_P(Subchannel, HalfRateScenario, ::testing::Values(0, 1));

// One connection from the random access to the traffic channel in one GSMTAP
// capture: access bursts, the IMMEDIATE ASSIGNMENT of SDCCH/4 sub-channel 2,
// SABM/UA there, the network's ASSIGNMENT COMMAND (GSM 04.08 9.1.2) of a TCH/F
// on timeslot 2 as an I frame, RR's order of that channel, the ASSIGNMENT
// COMPLETE stealing a traffic block (FACCH/F), the SACCH/T both ways, the
// release; tshark finds every step, in that order, and nothing malformed.
TEST_F(DedicatedScenario, OneCaptureFromRandomAccessThroughSdcchToTrafficChannel) {
  camp();
  const Ph_CcchInd_t ia = random_access();
  ASSERT_EQ(ia.Data[4], (0x04 | 2) << 3) << "SDCCH/4 sub-channel 2 on timeslot 0";
  order_channel(0x02, 2, 0, ia.Data[10] & 0x3F);
  ASSERT_TRUE(run_until(60, [this] { return count_rr(PH_DEDICATED_CNF) == 1 && s_l1s_Gl.mode == L1S_MODE_SDCCH; }));
  const std::vector<std::uint8_t> cm_service = {0x05, 0x24, 0x11, 0x03, 0x33, 0x19, 0x81,
                                                0x05, 0xF4, 0x01, 0x02, 0x03, 0x04};
  start_lapdm(lapdm(0x3F, cm_service));
  ASSERT_TRUE(run_until(3 * 51, [this] { return ded_.link_up(); }));

  // ASSIGNMENT COMMAND: channel description 2 (TCH/F + ACCHs on TN 2, TSC 7, single carrier
  // kArfcn), power command 5, channel mode speech full rate version 1.
  const std::vector<std::uint8_t> assignment = {
      0x06, 0x2E, 0x08 | 2, static_cast<std::uint8_t>(7 << 5 | kArfcn >> 8), static_cast<std::uint8_t>(kArfcn & 0xFF),
      0x05, 0x63, 0x01};
  ASSERT_TRUE(ded_.send(assignment));
  ASSERT_TRUE(run_until(4 * 51, [&] {
    for (const auto& x : data_ind(2))
      if ((x.Data[1] & 1) == 0 && std::memcmp(x.Data + 3, assignment.data(), assignment.size()) == 0) return true;
    return false;
  })) << "the I frame with the ASSIGNMENT COMMAND reaches LAPDm";

  // RR orders the assigned channel; the network plays it from now on.
  board::NetDedicated::Channel tch;
  tch.timeslot = 2;
  tch.tch = true;
  tch.tsc = 7;
  ASSERT_TRUE(ded_.set_channel(tch));
  order_channel(0x01 | (1 << 2), 0, 2, ia.Data[10] & 0x3F);
  ASSERT_TRUE(run_until(60, [this] { return count_rr(PH_DEDICATED_CNF) == 2 && s_l1s_Gl.mode == L1S_MODE_TCH_FR; }))
      << "L1S mode " << int(s_l1s_Gl.mode) << ", confirmations " << count_rr(PH_DEDICATED_CNF);
  EXPECT_EQ(s_l1s_Lo.ded.ta_act, ia.Data[10] & 0x3F) << "the timing advance carries over to the new channel";

  // LAPDm's ASSIGNMENT COMPLETE steals a traffic block; SACCH/T measurement reports go up.
  const std::vector<std::uint8_t> complete = {0x06, 0x29, 0x00};
  const std::size_t facch_before = board::dsp_board().facch_sent().size();
  rig_.at_interrupt([complete] { RtkQueueEnv(&g_Main, frame(lapdm(0x00, complete))); });
  ASSERT_TRUE(run_until(104, [&] { return board::dsp_board().facch_sent().size() > facch_before; }));
  EXPECT_EQ(board::dsp_board().facch_sent()[facch_before][4], 0x29);
  const std::size_t sacch_before = ded_.sacch_up().size();
  ASSERT_TRUE(run_until(4 * 104, [&] { return ded_.sacch_up().size() >= sacch_before + 2; }));
  for (std::size_t i = sacch_before; i < ded_.sacch_up().size(); ++i)
    EXPECT_EQ(ded_.sacch_up()[i].fn % 104, 38u) << "uplink SACCH/T block of timeslot 2";
  release();

  board::air_board().close_capture();
  if (!tshark::present()) return;
  auto first_fn = [this](const std::string& filter) -> long {
    const auto v = air_fields(filter, "-e gsmtap.frame_nr");
    return v.empty() ? -1 : std::stol(v.front());
  };
  // GSMTAP frame numbers wrap at the hyperframe only, far beyond this run.
  const long rach = first_fn("gsmtap.chan_type == 3 && gsmtap.uplink == 1");
  const long imm = first_fn("gsm_a.dtap.msg_rr_type == 0x3f && gsmtap.uplink == 0");
  const long sabm = first_fn("lapdm.control_field == 0x3f && gsmtap.uplink == 1 && gsmtap.chan_type == 7");
  const long cmd = first_fn("gsm_a.dtap.msg_rr_type == 0x2e && gsmtap.uplink == 0 && gsmtap.chan_type == 7");
  const long done = first_fn("gsm_a.dtap.msg_rr_type == 0x29 && gsmtap.uplink == 1 && gsmtap.chan_type == 9");
  const long sacch_t = first_fn("gsmtap.uplink == 1 && gsmtap.chan_type == 0x89 && gsmtap.ts == 2");
  ASSERT_GE(rach, 0);
  EXPECT_LT(rach, imm);
  EXPECT_LT(imm, sabm);
  EXPECT_LT(sabm, cmd);
  EXPECT_LT(cmd, done);
  EXPECT_LT(cmd, sacch_t);
  // The FACCH/F block is named by its first frame: frame 0, 4 or 8 of the 13 (GSM 05.02 clause 7).
  EXPECT_TRUE(done % 13 == 0 || done % 13 == 4 || done % 13 == 8) << done;
  // tshark reads the assignment as written: timeslot 2, TSC 7, the cell's carrier, speech full rate.
  const auto desc = air_fields("gsm_a.dtap.msg_rr_type == 0x2e",
                               "-e gsm_a.rr.timeslot -e gsm_a.rr.training_sequence -e gsm_a.rr.single_channel_arfcn");
  ASSERT_FALSE(desc.empty());
  EXPECT_EQ(desc.front(), "2,7," + std::to_string(kArfcn));
  EXPECT_TRUE(air_fields("_ws.malformed", "-e frame.number").empty());
}

}  // namespace
