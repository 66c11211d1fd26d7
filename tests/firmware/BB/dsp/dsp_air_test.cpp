// The DSP's radio jobs through the radio environment: a scripted SI3 block
// read by four normal-burst receive jobs and decoded by the last, an access
// burst sent on the uplink, both seen by Wireshark's GSMTAP dissector in the
// capture the environment writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dsp.h"
#include "board/gsmtap_bridge.h"
#include "board/net_iwf.h"
#include "dsm_call.h"
#include "error_probe.h"
#include "hfd2bb.h"
#include "gsmtap_fixture.h"
#include "l1a.h"
#include "pa.h"
#include "tshark.h"
#include "hw_dspjob.h"

namespace {

using Words = std::vector<std::uint16_t>;

// SI3 of GSM 04.18 9.1.35 with its L2 pseudo length: cell 1, MCC 001 MNC 01 LAC 1.
constexpr std::array<std::uint8_t, 23> kSi3 = {0x49, 0x06, 0x1B, 0x00, 0x01, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x49, 0x03,
                                               0x05, 0x27, 0x47, 0x40, 0xE5, 0x04, 0x00, 0x2B, 0x2B, 0x2B, 0x2B};
constexpr std::uint16_t kArfcn = 62;

std::vector<std::uint8_t> g_queues;
std::vector<Words> g_records;
void record_handler(std::uint8_t q) {
  g_queues.push_back(q);
  g_records.emplace_back(a_Dsp_JobResult[q].words, a_Dsp_JobResult[q].words + DSP_RESULT_WORDS);
}

board::Dsp& model() { return board::dsp_board(); }

// The block octets of a block-decode result as the driver's read gives them.
std::array<std::uint8_t, 23> decoded(const Words& record) {
  t_DspResult r{};
  std::copy(record.begin(), record.begin() + DSP_RESULT_WORDS, r.words);
  t_dsp_Rx_NB_Decode d = r.rxnbdecode;
  DSP5_5ReadRx_NB_Decode(&d);
  std::array<std::uint8_t, 23> got{};
  std::copy(d.Data, d.Data + 23, got.begin());
  return got;
}

void run_frames(unsigned n) {
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + n * board::kCyclesPerFrame);
}

std::uint16_t next_job(std::uint16_t low) {
  v_dsp_CtrlxCounter = static_cast<std::uint16_t>(v_dsp_CtrlxCounter + 0x100);
  v_dsp_JobId = static_cast<std::uint16_t>(v_dsp_CtrlxCounter | low);
  return v_dsp_JobId;
}

// Transceiver channel word (register 0x21) of an ARFCN.
constexpr std::uint32_t kR21 = (kArfcn & 0x3FFu) << 6 | 0x600021u;

// Normal-burst receive into the normal buffer (record 0x1118), burst b, block decoder on the last.
Words rx_record(unsigned b, std::uint16_t start) {
  const std::uint16_t cm = static_cast<std::uint16_t>(0x0001 | 0x0002 | b << 3 | 0x0020);
  return {0x1118,
          next_job(0x00),
          HW_DSPJOB_RX_NORMAL,
          static_cast<std::uint16_t>(0xAA86 + 29 * b),
          static_cast<std::uint16_t>(0xB0E6 + 3 * b),
          5,
          0,
          0,
          0,
          cm,
          0x9E94,
          0x012A,
          start,
          0x0004,
          0x0060,
          0x0005,
          static_cast<std::uint16_t>(kR21 >> 16),
          static_cast<std::uint16_t>(kR21),
          0x0060,
          0x0022,
          0x0060,
          0x0020,
          0x0002,
          0x0000};
}

// Access burst (record 0x111E) with information bits `ra`, transmit time 1,875 quarter bits.
Words rach_record(std::uint8_t ra) {
  Words w{0x111E,
          next_job(0x07),
          HW_DSPJOB_TX_ACCESS,
          0x0000,
          ra,
          0x2000,
          static_cast<std::uint16_t>(1875 | 0x4000),
          0x0022,
          static_cast<std::uint16_t>(kR21 >> 16),
          static_cast<std::uint16_t>(kR21),
          0x0060,
          0x0022,
          0x0060,
          0x0023};
  const Words pa{0x04E0, 0x0000, 0x04A0, 0x0839, 0x04A0, 0x0939, 0x00A3,
                 0x01C9, 0x00A3, 0x00C9, 0x04E0, 0x0000, 0x04E0, 0x0000};
  w.insert(w.end(), pa.begin(), pa.end());
  w.push_back(0x0002);
  w.push_back(0x0000);
  return w;
}

class DspAir : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    board::air_board().clear();
    v_l1a_Mode = 0;
    g_queues.clear();
    g_records.clear();
    p_din_AddressDspResultInt = record_handler;
    DSP7_0InitAll(0);
    ASSERT_EQ(model().phase(), board::Dsp::Phase::kRunning);
    DSP0_3Send();
    run_frames(1);
    DSP0_4ResultTreatment();
    g_queues.clear();
    g_records.clear();
  }
  void TearDown() override {
    board::air_board().close_capture();
    board::air_board().clear();
  }
  // Puts the cell so that the frame after the current one is its frame `fn`.
  void cell_with_next_frame(std::uint32_t fn, std::int16_t level = -70) {
    board::AirCell c{kArfcn, 7, 0, level, 0, 5};
    c.fn_base = static_cast<std::uint32_t>(
        (fn + board::Air::kHyperframe - (model().frame() + 1) % board::Air::kHyperframe) % board::Air::kHyperframe);
    ASSERT_TRUE(board::air_board().add_cell(c));
  }
  // Four frames, one receive job each; the results of each frame are read in the next.
  void read_block() {
    for (unsigned b = 0; b < 4; ++b) {
      Words r = rx_record(b, 0);
      ASSERT_TRUE(DSP0_0AppendCommand(r.data(), r.size()));
      DSP0_3Send();
      run_frames(1);
      DSP0_4ResultTreatment();
    }
  }
  ErrorProbe probe_;
};

TEST_F(DspAir, ScriptedBlockIsDecodedByTheFourthBurstOfItsFrames) {
  cell_with_next_frame(2);  // BCCH norm: frames 2 to 5 of the 51-multiframe
  std::vector<std::uint32_t> asked;
  board::air_board().set_downlink([&](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, board::AirChannel& k) {
    asked.push_back(fn);
    EXPECT_EQ(arfcn, kArfcn);
    EXPECT_EQ(ts, 0);
    k = board::AirChannel::kBcch;
    return fn % 51 == 2 ? std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(kSi3.begin(), kSi3.end()))
                        : std::nullopt;
  });
  read_block();
  ASSERT_EQ(g_queues, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{2}));
  for (unsigned b = 0; b < 3; ++b) {
    EXPECT_EQ(static_cast<std::int16_t>(g_records[b][0]), -70 * 8) << "burst " << b;
    EXPECT_EQ(a_Dsp_ProcId[0], HW_DSPJOB_RX_NORMAL);
  }
  const Words& d = g_records[3];
  EXPECT_EQ(d[6] & 0xFF, 0) << "bad-frame indication";
  // Two octets a word, the first in the high byte; the driver's read puts them in order.
  EXPECT_EQ(d[7], 0x4906);
  EXPECT_EQ(decoded(d), kSi3);
  EXPECT_FALSE(probe_.Reported());
}

TEST_F(DspAir, NothingHeardIsABadFrame) {
  cell_with_next_frame(2);
  board::air_board().set_downlink([](std::uint16_t, std::uint8_t, std::uint32_t, board::AirChannel&) {
    return std::optional<std::vector<std::uint8_t>>();
  });
  read_block();
  ASSERT_EQ(g_records.size(), 4u);
  EXPECT_EQ(g_records[3][6] & 0xFF, 1);
}

TEST_F(DspAir, AccessBurstGoesOutOnTheUplinkInTheNextFrame) {
  cell_with_next_frame(51 + 20);
  struct Sent {
    std::uint16_t arfcn;
    std::uint8_t ts;
    std::uint32_t fn;
    board::AirChannel kind;
    std::vector<std::uint8_t> data;
  };
  std::vector<Sent> sent;
  board::air_board().set_uplink(
      [&](std::uint16_t a, std::uint8_t ts, std::uint32_t fn, board::AirChannel k, const std::vector<std::uint8_t>& d) {
        sent.push_back({a, ts, fn, k, d});
      });
  Words r = rach_record(0x23);
  ASSERT_TRUE(DSP0_0AppendCommand(r.data(), r.size()));
  DSP0_3Send();
  EXPECT_TRUE(sent.empty());
  run_frames(2);  // its transmit time lies in the next frame
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].arfcn, kArfcn);
  EXPECT_EQ(sent[0].ts, 0);
  EXPECT_EQ(sent[0].fn, 51u + 20u);
  EXPECT_EQ(sent[0].kind, board::AirChannel::kRach);
  EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0x23}));
}

TEST_F(DspAir, CaptureShowsTheSi3ReadAndTheAccessBurstToWireshark) {
  if (!tshark::present()) return;
  auto dir = std::filesystem::temp_directory_path() / ("dsp_air_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto pcap = dir / "air.pcap";
  ASSERT_TRUE(board::air_board().open_capture(pcap));
  cell_with_next_frame(2);
  board::air_board().set_downlink([](std::uint16_t, std::uint8_t, std::uint32_t fn, board::AirChannel& k) {
    k = board::AirChannel::kBcch;
    return fn % 51 == 2 ? std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(kSi3.begin(), kSi3.end()))
                        : std::nullopt;
  });
  read_block();
  Words r = rach_record(0x23);
  ASSERT_TRUE(DSP0_0AppendCommand(r.data(), r.size()));
  DSP0_3Send();
  run_frames(2);  // its transmit time lies in the next frame
  board::air_board().close_capture();

  const std::string text = tshark::verbose(pcap.string());
  const std::vector<std::string> bad =
      tshark::fields(pcap.string(), "_ws.malformed || _ws.expert.severity >= \"Warning\"", "-e frame.number");
  std::filesystem::remove_all(dir);
  EXPECT_NE(text.find("System Information Type 3"), std::string::npos) << text;
  EXPECT_NE(text.find("Cell CI: 0x0001"), std::string::npos) << text;
  EXPECT_NE(text.find("Location Area Code (LAC): 0x0001"), std::string::npos) << text;
  EXPECT_NE(text.find("GSM Frame Number: 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Channel Type: RACH (3)"), std::string::npos) << text;
  EXPECT_NE(text.find("ARFCN: 62 (Uplink)"), std::string::npos) << text;
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  EXPECT_TRUE(bad.empty()) << bad.size() << " packets with warnings, the first " << bad.front();
}

// The same jobs against a network behind the GSMTAP bridge (a loopback
// fixture in its place): the network's block numbers the cell's frames, the
// decoded block is the network's, and the access burst reaches the network.
TEST_F(DspAir, JobsReachANetworkBehindTheGsmtapBridge) {
  GsmtapFixture net;
  ASSERT_TRUE(net.ok());
  board::GsmtapBridge bridge;
  board::GsmtapBridge::Config c;
  c.downlink_address = "127.0.0.1";
  c.downlink_port = 0;
  c.uplink_address = "127.0.0.1";
  c.uplink_port = net.port();
  c.pacing = false;
  std::string error;
  ASSERT_TRUE(bridge.open(c, &error)) << error;
  ASSERT_TRUE(bridge.attach(board::air_board(), board::AirCell{kArfcn, 7, 0, -70, 0, 5}));
  // The block of frames 51 + 2 .. 51 + 5 waits; the newest block to arrive, of frame 51 + 1, makes that
  // frame the handset's current one.
  ASSERT_TRUE(
      net.send_to(bridge.downlink_port(),
                  GsmtapFixture::downlink(kArfcn, 0, 51 + 2, 1, std::vector<std::uint8_t>(kSi3.begin(), kSi3.end()))));
  ASSERT_TRUE(net.send_to(bridge.downlink_port(),
                          GsmtapFixture::downlink(kArfcn, 0, 51 + 1, 2, std::vector<std::uint8_t>(23, 0x2B))));
  bridge.poll();
  EXPECT_EQ(board::Air::frame_number(*board::air_board().cell(kArfcn), model().frame()), 51u + 1u);
  read_block();
  ASSERT_EQ(g_records.size(), 4u);
  EXPECT_EQ(g_records[3][6] & 0xFF, 0) << "bad-frame indication";
  EXPECT_EQ(g_records[3][7], 0x4906);  // SI3's first two bytes, the first in the high byte
  EXPECT_EQ(decoded(g_records[3]), kSi3);
  Words r = rach_record(0x05);
  ASSERT_TRUE(DSP0_0AppendCommand(r.data(), r.size()));
  DSP0_3Send();
  run_frames(2);
  auto up = net.received();
  ASSERT_EQ(up.size(), 1u);
  const std::uint32_t fn = 51 + 6;
  EXPECT_EQ(up[0], (std::vector<std::uint8_t>{2, 4, 1, 0, 0x40, kArfcn, 0xC4, 20, 0, 0, 0, fn, 3, 0, 0, 0, 0x05}));
  board::air_board().clear();
}

// The DSP's jobs against a real virtual base station (osmo-bts-virtual with
// osmo-bsc, cell on ARFCN 868 with a combined CCCH, in a network namespace whose
// loopback carries multicast; run with HANDSET_VIRTUAL_BTS=1 inside it). The
// bridge keeps the simulated frames at the network's pace: receive jobs on the
// BCCH decode SI3, an access burst in a RACH slot is answered by an Immediate
// Assignment that receive jobs on the CCCH decode. `scripts/peer-osmo.sh vbts`
// runs it (CTest peer_osmo_vbts_dsp); the unit-test run leaves out *VirtualBts.*.
class DspAirVirtualBts : public DspAir {};
TEST_F(DspAirVirtualBts, JobsAgainstAVirtualBaseStation) {
  const char* on = std::getenv("HANDSET_VIRTUAL_BTS");
  if (on == nullptr || std::string(on) != "1")
    GTEST_SKIP() << "no virtual base station (scripts/peer-osmo.sh vbts sets HANDSET_VIRTUAL_BTS=1)";
  constexpr std::uint16_t kCell = 868;
  board::GsmtapBridge bridge;
  std::string error;
  ASSERT_TRUE(bridge.open(board::GsmtapBridge::Config{}, &error)) << error;
  ASSERT_TRUE(bridge.attach(board::air_board(), board::AirCell{kCell, 63, 0, -70, 0, 5}));
  const auto t0 = std::chrono::steady_clock::now();
  while (bridge.poll() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << "nothing from the base station";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const board::AirCell& cell = *board::air_board().cell(kCell);
  auto fn_next = [&] { return board::Air::frame_number(cell, model().frame() + 1); };
  const std::uint32_t r21 = (kCell & 0x3FFu) << 6 | 0x600021u;
  // Reads the block whose first frame is the next frame with fn % 51 == first; its decoded bytes.
  auto read_at = [&](std::uint32_t first) {
    while (fn_next() % 51 != first) {
      DSP0_3Send();
      run_frames(1);
      DSP0_4ResultTreatment();
    }
    g_records.clear();
    for (unsigned b = 0; b < 4; ++b) {
      Words r = rx_record(b, 0);
      r[16] = static_cast<std::uint16_t>(r21 >> 16);
      r[17] = static_cast<std::uint16_t>(r21);
      DSP0_0AppendCommand(r.data(), r.size());
      DSP0_3Send();
      run_frames(1);
      DSP0_4ResultTreatment();
    }
    std::vector<std::uint8_t> out;
    if (g_records.size() == 4 && (g_records[3][6] & 0xFF) == 0) {
      const auto d = decoded(g_records[3]);
      out.assign(d.begin(), d.end());
    }
    return out;
  };
  bool si3 = false;
  for (int m = 0; m < 8 && !si3; ++m) {
    auto blk = read_at(2);
    si3 = blk.size() == 23 && blk[2] == 0x1B;
  }
  ASSERT_TRUE(si3) << "no SI3 in 8 multiframes";
  // Access burst in the RACH slot t3 = 20.
  while (fn_next() % 51 != 20) {
    DSP0_3Send();
    run_frames(1);
  }
  const std::uint32_t rach = fn_next();
  Words r = rach_record(0x05);
  r[8] = static_cast<std::uint16_t>(r21 >> 16);
  r[9] = static_cast<std::uint16_t>(r21);
  ASSERT_TRUE(DSP0_0AppendCommand(r.data(), r.size()));
  DSP0_3Send();
  run_frames(2);
  bool assigned = false;
  for (int m = 0; m < 4 && !assigned; ++m)
    for (std::uint32_t first : {6u, 12u, 16u}) {
      auto blk = read_at(first);
      if (blk.size() != 23 || blk[1] != 0x06 || blk[2] != 0x3F || blk[7] != 0x05) continue;
      // Request reference (GSM 04.08 10.5.2.30): T1', T3, T2 of the burst's frame.
      EXPECT_EQ(blk[8] >> 3, (rach / 1326) % 32);
      EXPECT_EQ((blk[8] & 7u) << 3 | blk[9] >> 5, rach % 51);
      EXPECT_EQ(blk[9] & 0x1Fu, rach % 26);
      assigned = true;
      break;
    }
  EXPECT_TRUE(assigned) << "no Immediate Assignment for RA 0x05";
  board::air_board().clear();
}

// ---- Synchronisation, measurement and transmit jobs through the radio environment ------------------
// Results as the handler saw them: queue, procedure identity and record.
struct Seen {
  std::uint8_t q;
  std::uint16_t proc, msg;
  Words rec;
};
std::vector<Seen> g_seen;
void seen_handler(std::uint8_t q) {
  g_seen.push_back({q, a_Dsp_ProcId[q], v_dsp_MsgId, Words(a_Dsp_JobResult[q].words, a_Dsp_JobResult[q].words + 16)});
}

class DspAirJobs : public DspAir {
 protected:
  void SetUp() override {
    DspAir::SetUp();
    p_din_AddressDspResultInt = seen_handler;
    g_seen.clear();
  }
  void TearDown() override {
    DspAir::TearDown();
    model().block_error = nullptr;
  }
  // One frame: the flush, the frame, the results.
  void frame() {
    DSP0_3Send();
    run_frames(1);
    DSP0_4ResultTreatment();
  }
  // The cell frame number of the frame after the current one, for a cell numbered from fn_base.
  void cell(std::uint32_t next_fn, std::int32_t offset_qb, std::int16_t level = -70, std::uint8_t bsic = 7) {
    board::AirCell c{kArfcn, bsic, offset_qb, level, 0, 5};
    c.fn_base = static_cast<std::uint32_t>(
        (next_fn + board::Air::kHyperframe - (model().frame() + 1) % board::Air::kHyperframe) %
        board::Air::kHyperframe);
    ASSERT_TRUE(board::air_board().add_cell(c));
  }
};

// The radio delay the handset adds to a GSM 900 transmit time (calibration).
std::int16_t tx_delay() { return s_hee_EepromBaseBand.s_Generic.v_dsp_RadioDelay_GSM.get(); }

t_dsp_RxParam rx_at(std::int16_t start) {
  t_dsp_RxParam p{};
  p.Freq = kArfcn;
  p.Start = start;
  p.Agc = -140;
  return p;
}

// GSM 05.02 3.3.2.2 / 7: the FCCH in timeslot 0 of frames 0, 10, 20, 30 and 40
// of the 51-multiframe; the SCH one frame later with T1 = FN div 1326, T2 = FN
// mod 26, T3' = (FN mod 51 - 1) div 10.
TEST_F(DspAirJobs, FrequencyBurstFoundAtTheCellsPositionWithItsSch) {
  const std::uint32_t fn0 = 51 * 1000 + 5;  // the search's frame: the FCCH comes 5 frames later
  cell(fn0, 1000, -70, 0x2D);
  t_dsp_RxParam p = rx_at(1875);
  p.SchImmediate = true;
  DSP2_1CtrlStartSearchFch(&p);
  for (int f = 0; f < 8 && g_seen.size() < 2; ++f) {
    frame();
    DSP2_2CtrlContSearchFch(&p);
  }
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].q, 0);
  EXPECT_EQ(g_seen[0].proc, HW_DSPJOB_FB_SEARCH);
  t_DspResult r{};
  std::copy(g_seen[0].rec.begin(), g_seen[0].rec.end(), r.words);
  DSP2_3ReadSearchFch(&r.fch);
  EXPECT_TRUE(r.fch.fb_found);
  EXPECT_TRUE(v_dsp_fchfound);
  // 5 frames and the cell's offset after the window start, in whole bits.
  EXPECT_EQ(r.fch.fb_TDMA_toi, (5 * 5000 + 1000 - 1875) / 4 * 4);

  std::copy(g_seen[1].rec.begin(), g_seen[1].rec.end(), r.words);
  DSP2_5ReadRxSchImmediate(&r.schImm);
  const std::uint32_t sch_fn = fn0 + 5 + 1;
  EXPECT_EQ(r.schImm.Bfi, 0);
  EXPECT_EQ(r.schImm.Bsic, 0x2D);
  EXPECT_EQ(r.schImm.T1, sch_fn / 1326);
  EXPECT_EQ(r.schImm.T2, sch_fn % 26);
  EXPECT_EQ(r.schImm.T3P, (sch_fn % 51 - 1) / 10);
  EXPECT_EQ(r.schImm.Toi, 0);
}

TEST_F(DspAirJobs, NoFrequencyBurstBeforeTheStop) {
  const std::uint32_t fn0 = 51 * 3 + 11;  // the next FCCH 9 frames later
  cell(fn0, 0);
  t_dsp_RxParam p = rx_at(1875);
  DSP2_1CtrlStartSearchFch(&p);
  for (int f = 0; f < 3; ++f) {
    frame();
    DSP2_2CtrlContSearchFch(&p);
  }
  DSP2_0CtrlStopSearchFch(&p);
  for (int f = 0; f < 12; ++f) frame();
  ASSERT_EQ(g_seen.size(), 1u);
  t_DspResult r{};
  std::copy(g_seen[0].rec.begin(), g_seen[0].rec.end(), r.words);
  DSP2_3ReadSearchFch(&r.fch);
  EXPECT_FALSE(r.fch.fb_found);
}

TEST_F(DspAirJobs, SchOfTheCellFrameInTheWindow) {
  struct Row {
    const char* name;
    std::uint32_t fn;  // cell frame number of the job's frame
    std::int32_t offset_qb;
    std::int16_t start, level;
    bool decoded;
    std::int16_t toi;
  };
  const std::vector<Row> rows = {
      {"SCH on time", 1326 * 17 + 51 * 2 + 21 - 51 * 2, 1000, 1000, -70, true, 0},
      {"SCH 20 quarter bits late", 51 * 40 + 41, 1020, 1000, -70, true, 20},
      {"not an SCH frame", 51 * 40 + 42, 1000, 1000, -70, false, 0},
      {"outside the window", 51 * 40 + 1, 1100, 1000, -70, false, 0},
      {"below the sensitivity", 51 * 40 + 31, 1000, 1000, -106, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_seen.clear();
    cell(row.fn, row.offset_qb, row.level, 0x15);
    t_dsp_RxParam p = rx_at(row.start);
    DSP2_6CtrlRxSch(&p);
    frame();
    frame();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].proc, HW_DSPJOB_SCH_RECEIVE);
    t_DspResult r{};
    std::copy(g_seen[0].rec.begin(), g_seen[0].rec.end(), r.words);
    DSP2_7ReadRxSch(&r.sch);
    EXPECT_EQ(r.sch.Bfi, row.decoded ? 0 : 1);
    if (!row.decoded) continue;
    EXPECT_EQ(r.sch.Bsic, 0x15);
    EXPECT_EQ(r.sch.T1, row.fn / 1326);
    EXPECT_EQ(r.sch.T2, row.fn % 26);
    EXPECT_EQ(r.sch.T3P, (row.fn % 51 - 1) / 10);
    EXPECT_EQ(r.sch.Toi, row.toi);
  }
}

// Received power: the cell over the receiver's noise floor, 10 log10 of the sum of the powers.
TEST_F(DspAirJobs, PowerIsTheCellsOverTheNoiseFloor) {
  struct Row {
    bool cell;
    std::int16_t level;
    std::int16_t eighths;  // 8 x 10 log10(10^(L/10) + 10^(-110/10))
  };
  for (const Row& row : {Row{false, 0, -880}, Row{true, -70, -560}, Row{true, -110, -856}, Row{true, -100, -797}}) {
    SCOPED_TRACE(row.level);
    g_seen.clear();
    board::air_board().clear();
    if (row.cell) cell(0, 0, row.level);
    t_dsp_RxParam p = rx_at(2000);
    p.EndReportingPeriod = 1;
    DSP1_0CtrlPowerMeasure(&p);
    frame();
    frame();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].proc, HW_DSPJOB_POWER_MEASURE);
    EXPECT_EQ(static_cast<std::int16_t>(g_seen[0].rec[0]), row.eighths);
    v_dsp_QueueId = 0;
    v_dsp_MsgId = g_seen[0].msg;
    std::copy(g_seen[0].rec.begin(), g_seen[0].rec.end(), a_Dsp_JobResult[0].words);
    t_dsp_PwResult out{};
    DSP1_1ReadPowerMeasure(&out);
    EXPECT_EQ(out.EndReportingPeriod, 1);
  }
}

TEST_F(DspAirJobs, InterferenceOnEachMeasuredSlot) {
  cell(0, 0, -100);
  t_dsp_InterfParam p{};
  p.Freq = kArfcn;
  p.TS_Inter = 3;
  p.Start = 625;
  DSP1_4CtrlInterferenceMeasure(&p);
  frame();
  frame();
  ASSERT_EQ(g_seen.size(), 1u);
  v_dsp_QueueId = 0;
  v_dsp_MsgId = g_seen[0].msg;
  std::copy(g_seen[0].rec.begin(), g_seen[0].rec.end(), a_Dsp_JobResult[0].words);
  t_dsp_InterfResult out{};
  DSP1_5ReadInterferenceMeasure(&out);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(out.Interference_meas[i], -797) << i;
  for (unsigned i = 3; i < 8; ++i) EXPECT_EQ(out.Interference_meas[i], 0) << i;
}

TEST_F(DspAirJobs, BadFrameFromTheLevelOrAScriptedError) {
  struct Row {
    const char* name;
    std::int16_t level;
    bool scripted;
    int bfi;
  };
  for (const Row& row : {Row{"heard", -100, false, 0}, Row{"below the sensitivity", -105, false, 1},
                         Row{"scripted error", -70, true, 1}}) {
    SCOPED_TRACE(row.name);
    g_records.clear();
    p_din_AddressDspResultInt = record_handler;
    cell_with_next_frame(2, row.level);
    std::vector<std::uint32_t> errors;
    model().block_error = [&](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn) {
      errors.push_back(fn);
      EXPECT_EQ(arfcn, kArfcn);
      EXPECT_EQ(ts, 0);
      return row.scripted;
    };
    board::air_board().set_downlink([](std::uint16_t, std::uint8_t, std::uint32_t, board::AirChannel& k) {
      k = board::AirChannel::kBcch;
      return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(kSi3.begin(), kSi3.end()));
    });
    read_block();
    ASSERT_EQ(g_records.size(), 4u);
    EXPECT_EQ(g_records[3][6] & 0xFF, row.bfi);
    if (row.level >= -102) {
      EXPECT_EQ(errors, (std::vector<std::uint32_t>{2}));
    }
  }
}

TEST_F(DspAirJobs, NormalBurstsCarryTheEncodedBlockWithLevelAndAdvance) {
  cell_with_next_frame(51 * 2 + 4);
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> up;
  board::air_board().set_uplink(
      [&](std::uint16_t a, std::uint8_t ts, std::uint32_t fn, board::AirChannel k, const std::vector<std::uint8_t>& d) {
        EXPECT_EQ(a, kArfcn);
        EXPECT_EQ(ts, 0);
        EXPECT_EQ(k, board::AirChannel::kSdcch);
        up.emplace_back(fn, d);
      });
  v_pa_CurrPkPwrBeforeFreqCorrGSM_NB = 0x0155;  // the peak as built; each burst's carrier correction starts from it
  std::array<std::uint8_t, 23> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
  DSP5_0CtrlEncodeCch(block.data());
  const unsigned ta = 10;  // timing advance in bits: the burst leaves 4 x TA quarter bits early
  std::vector<std::int16_t> peak;
  for (std::uint8_t b = 0; b < 4; ++b) {
    t_dsp_TxParam p{};
    p.Freq = kArfcn;
    p.BurstNumber = b;
    p.Start = static_cast<std::int16_t>(3 * 625 - 4 * ta);
    DSP5_2CtrlTxNormalBurst(&p);
    peak.push_back(a_pa_PowerRamp_Control[16]);
    frame();
  }
  frame();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].first, 51u * 2 + 4);
  EXPECT_EQ(up[0].second, std::vector<std::uint8_t>(block.begin(), block.end()));
  const auto& tx = model().tx_bursts();
  ASSERT_EQ(tx.size(), 4u);
  for (std::uint8_t b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(tx[b].arfcn, kArfcn);
    EXPECT_EQ(tx[b].fn, 51u * 2 + 4 + b);
    EXPECT_FALSE(tx[b].access);
    EXPECT_EQ(tx[b].burst, b);
    EXPECT_EQ(tx[b].level, peak[b]);  // the peak of the table the burst's ramp record names
    EXPECT_NE(tx[b].level, 0);
    // The advance before the slot's start: 4 x TA less the handset's radio delay.
    EXPECT_EQ(tx[b].advance_qb, static_cast<std::int16_t>(4 * ta - tx_delay()));
  }
  // A signalling block's bursts deliver no result, neither the first burst's job (queue 1)
  // nor the others' (queue 7): only a traffic block's first burst is reported.
  std::vector<std::uint8_t> queues;
  for (const Seen& s : g_seen)
    if (s.proc == HW_DSPJOB_TX_NORMAL) queues.push_back(s.q);
  EXPECT_TRUE(queues.empty());
}
TEST_F(DspAirJobs, FrequencyMeasurementHearsTheFrequencyBurstAndGivesTheCellsOffsetInHz) {
  // The handset's oscillator at its start value (the baseband start sets it), the crystal at 25 degrees.
  v_dsp_CAFC_value = 0x0E10;
  // A window on the cell's FCCH (frame 20 of the 51-multiframe, timeslot 0 at 1,000
  // quarter bits): the burst is heard with the cell's 1,200 Hz below nominal; a
  // window a frame later, on the SCH, hears no frequency burst.
  struct Case {
    std::uint32_t next_fn;
    bool heard;
  };
  for (Case k : {Case{51 * 7 + 20, true}, Case{51 * 7 + 21, false}, Case{51 * 7 + 50, false}}) {
    SCOPED_TRACE(k.next_fn);
    board::air_board().clear();
    g_seen.clear();
    cell(k.next_fn, 1000, -80);
    board::AirCell c = *board::air_board().cell(kArfcn);
    c.freq_offset_hz = -1200;
    board::air_board().clear();
    ASSERT_TRUE(board::air_board().add_cell(c));
    t_dsp_RxParam p = rx_at(1000);
    DSP2_4CtrlMeasureFreq(&p);
    frame();
    frame();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].proc, HW_DSPJOB_FREQ_MEASURE);
    t_DspResult r{};
    std::copy(g_seen[0].rec.begin(), g_seen[0].rec.end(), r.words);
    EXPECT_EQ(r.freq.FbQual != 0, k.heard);
    EXPECT_EQ(r.freq.Foi, k.heard ? -1200 : 0);
  }
  // No cell on the carrier: nothing heard.
  board::air_board().clear();
  g_seen.clear();
  t_dsp_RxParam p = rx_at(1000);
  DSP2_4CtrlMeasureFreq(&p);
  frame();
  frame();
  ASSERT_EQ(g_seen.size(), 1u);
  t_DspResult r{};
  std::copy(g_seen[0].rec.begin(), g_seen[0].rec.end(), r.words);
  EXPECT_EQ(r.freq.FbQual, 0);
}

}  // namespace

namespace {
// A packet channel started and stopped, its feature downloaded under job `counter` + 0x100 | 3
// (the driver's job counter runs through every value).
void PacketChannelStartedAndStopped(std::uint16_t counter) {
  v_dsp_CtrlxCounter = counter;
  t_dsp_StartPacketTransfer p{};
  p.TransferMode = 0x03;
  DSP6_6CtrlStartPDTCH(&p);
  DSP6_7CtrlStopPDTCH(1);
}
}  // namespace

// A paging block found the same as the one kept in the CMI buffer by its first
// burst ends the comparing reception: its next burst, ordered with the compare
// flag still set before layer 1 saw the early result, gives no result (layer 1
// cancels that expectation). A burst of the same block ordered without the
// flag is another reception (a new mode reading every CCCH block from the
// middle of this one) and is answered like any other. The block's bursts lie in
// consecutive frames also where a traffic channel's SACCH frame would be (FN mod 13 = 12)
// once a packet channel ran, whatever its feature download's job id.
TEST_F(DspAirJobs, ABlockEndedByTheCompareAnswersOnlyTheBurstsOfOtherReceptions) {
  // An empty paging block (GSM 04.18 9.1.22, PAGING REQUEST TYPE 1 with no identity but the empty one).
  const std::vector<std::uint8_t> page = {0x15, 0x06, 0x21, 0x00, 0x01, 0xF0, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
                                          0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B};
  struct Row {
    const char* name;
    bool compare_on_burst1;
    std::size_t burst1_results;
    std::uint32_t multiframe;
    std::optional<std::uint16_t> packet_counter;  // a packet channel ran before, its download job from it
  };
  // In the 51-multiframe 1 the second block's burst 1 lies in frame 64 (64 mod 13 = 12).
  const Row rows[] = {{"the comparing reception goes on", true, 0, 0, std::nullopt},
                      {"another reception", false, 1, 0, std::nullopt},
                      {"after a packet channel, download job 0x0603", true, 0, 1, 0x0500},
                      {"after a packet channel, download job 0x0703", true, 0, 1, 0x0600},
                      {"after a packet channel, another reception", false, 1, 1, 0x0500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.packet_counter) {
      PacketChannelStartedAndStopped(*row.packet_counter);
      frame();
      EXPECT_FALSE(model().traffic().active) << "no traffic channel runs";
    }
    g_seen.clear();
    board::air_board().clear();
    cell_with_next_frame(51 * row.multiframe + 6);  // first CCCH block: frames 6 to 9 of the 51-multiframe
    board::air_board().set_downlink([&](std::uint16_t, std::uint8_t, std::uint32_t fn, board::AirChannel& k) {
      k = board::AirChannel::kPch;
      const std::uint32_t t3 = fn % 51;
      return t3 == 6 || t3 == 12 ? std::optional<std::vector<std::uint8_t>>(page) : std::nullopt;
    });
    auto rx = [](std::uint8_t burst, bool decoder, bool compare, bool copy) {
      t_dsp_RxParam p = rx_at(0);
      p.Tsc = 5;
      p.CmiBuffId = 1;
      p.BurstNumber = burst;
      p.CCH_decoder = decoder;
      p.CCH_compare = compare;
      p.Copy_CCH_CMI_BUFF = copy;
      DSP5_1CtrlRxNormalBurst(&p);
      return p.ProcId;
    };
    // Frames 6 to 9: the block is received and decoded into the CMI buffer.
    for (std::uint8_t b = 0; b < 4; ++b) {
      rx(b, b == 3, false, b == 3);
      frame();
    }
    ASSERT_EQ(g_seen.size(), 4u);
    ASSERT_EQ(g_seen[3].rec[6] & 0xFF, 0) << "the first block is decoded";
    frame();
    frame();
    // Frame 12: the next block's first burst compares; frame 13: its second burst.
    g_seen.clear();
    const std::uint16_t proc = rx(0, false, true, false);
    frame();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].proc, proc);
    EXPECT_EQ(g_seen[0].rec[6] & 0xFF, 0) << "found the same: reported decoded at once";
    g_seen.clear();
    rx(1, row.compare_on_burst1, row.compare_on_burst1, false);
    frame();
    frame();
    EXPECT_EQ(g_seen.size(), row.burst1_results);
    g_seen.clear();
  }
}

// A data channel starts with its RLP or fax feature's download, under an id whose top bits
// are the channel counter (odd or even); the data stop ends it.
TEST_F(DspAirJobs, TheDataFeaturesDownloadStartsTheDataChannelWhateverTheChannelCounter) {
  struct Row {
    const char* name;
    std::uint16_t config;  // rate selector in bits 6..5, the data configuration in bits 4..0
    std::uint16_t counter;
    std::uint16_t id;
  };
  for (const Row& row :
       {Row{"RLP, odd counter", 0x20 | 0x05, 0x0000, 0x0E03}, Row{"RLP, even counter", 0x20 | 0x05, 0x0800, 0x1603},
        Row{"fax, odd counter", 0x40 | 0x1A, 0x1000, 0x1F03}, Row{"fax, even counter", 0x40 | 0x1A, 0xF800, 0x0703}}) {
    SCOPED_TRACE(row.name);
    v_dsp_Data_Config = row.config;
    v_dsp_TchIdCounter = row.counter;
    t_dsp_StartTch t{};
    t.TchMode = 1;
    t.TchType = 9;
    DSP6_0CtrlStartTch(&t);
    frame();
    EXPECT_TRUE(model().traffic().active);
    EXPECT_EQ(model().traffic().id, row.id);
    EXPECT_TRUE(model().traffic().data);
    t_dsp_StopTch s{6, 0};
    DSP6_1CtrlStopTch(&s);
    frame();
    EXPECT_FALSE(model().traffic().active);
  }
}

// Messages the DSP has queued for the ARM, read off the host port (class word, then the rest).
std::vector<Words> port_messages() {
  std::vector<Words> out;
  board::Dsp& d = model();
  while (d.read(board::Dsp::kStatus, 1) & 2) {
    const std::uint16_t w0 = static_cast<std::uint16_t>(d.read(board::Dsp::kFromDsp, 2));
    Words m{w0};
    for (unsigned k = 1; k < (w0 & 0xFFu) && (d.read(board::Dsp::kStatus, 1) & 2); ++k)
      m.push_back(static_cast<std::uint16_t>(d.read(board::Dsp::kFromDsp, 2)));
    out.push_back(m);
  }
  return out;
}

TEST_F(DspAirJobs, ADataChannelEndsABlockEvery20MsThroughTheExchangeAreasWhateverItsService) {
  // Rate selector (bits 6..5): transparent data 0, non-transparent 1, fax 2; 8N1 in bits 4..0.
  struct Row {
    const char* name;
    std::uint16_t config;
    std::uint8_t type;  // 9 a new channel (feature download), 7 a channel change (direct record)
  };
  const Row rows[] = {{"transparent", 0x00 | 0x05, 9},
                      {"non-transparent", 0x20 | 0x05, 9},
                      {"fax", 0x40 | 0x05, 9},
                      {"transparent, channel change", 0x00 | 0x05, 7}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ErrorProbe probe;
    std::vector<board::Dsp::DataArea> down, up;
    std::uint8_t next = 1;
    model().data_downlink = [&](board::Dsp::DataArea& rx) {
      rx.fill(next++);
      down.push_back(rx);
    };
    model().data_uplink = [&](const board::Dsp::DataArea& tx) { up.push_back(tx); };
    v_dsp_Data_Config = row.config;
    t_dsp_StartTch t{};
    t.TchMode = 1;
    t.TchType = row.type;
    DSP6_0CtrlStartTch(&t);
    EXPECT_FALSE(probe.Reported());  // transparent data is a data channel, not a refusal
    DSP0_3Send();
    run_frames(1);
    port_messages();
    ASSERT_TRUE(model().data_channel().running);
    EXPECT_EQ(model().data_channel().selector, row.config >> 5);
    EXPECT_EQ(model().data_channel().config, row.config & 0x1F);
    const auto* rx = reinterpret_cast<const std::uint8_t*>(DSM_DATA_RX_BUFFER);
    auto* tx = reinterpret_cast<std::uint8_t*>(DSM_DATA_TX_BUFFER);
    // Five blocks in 100 ms; each fills the receive area before its two events, in order, and
    // hands the transmit area of the block before to the network.
    auto& ev = board::the_board().events;
    const board::Cycles start = ev.now();
    for (unsigned b = 0; b < 5; ++b) {
      SCOPED_TRACE(b);
      std::memset(tx, 0xA0 + b, 50);  // what the uplink hook leaves for the next block
      const std::size_t before = down.size();
      board::Cycles t0 = ev.now();
      while (down.size() == before && ev.now() - start < board::from_ms(200)) ev.run_until(ev.now() + 1000);
      ASSERT_EQ(down.size(), before + 1);
      EXPECT_LE(ev.now() - t0, board::Dsp::kDataBlockCycles);
      EXPECT_TRUE(std::equal(down.back().begin(), down.back().end(), rx));
      EXPECT_EQ(port_messages(), (std::vector<Words>{{0xA002, 0x01C0}, {0xA002, 0x01E0}}));
      if (b > 0) {
        ASSERT_EQ(up.size(), b);
        EXPECT_EQ(up.back()[0], 0xA0 + b);
      }
    }
    EXPECT_EQ(model().data_channel().blocks, 5u);
    // Released: no block after the stop.
    t_dsp_StopTch s{6, 0};
    DSP6_1CtrlStopTch(&s);
    DSP0_3Send();
    run_frames(1);
    port_messages();
    const std::size_t seen = down.size();
    ev.run_until(ev.now() + 5 * board::Dsp::kDataBlockCycles);
    EXPECT_EQ(down.size(), seen);
    EXPECT_FALSE(model().data_channel().running);
    EXPECT_TRUE(port_messages().empty());
    model().data_downlink = nullptr;
    model().data_uplink = nullptr;
  }
}

// The DSP model's data blocks between the data service manager's hooks (run by the driver's result
// treatment on events 0x1C0/0x1E0) and the network's transparent service: characters written into
// the uplink buffer reach the remote party, the remote party's reach the downlink buffer, in
// order, at 9,600 bit/s.
TEST_F(DspAirJobs, ATransparentChannelCarriesCharactersBetweenTheHooksAndTheNetworksService) {
  InitKernelPoolsForTest();
  const t_dsm_Service service = dsm_call::Transparent();
  dsm_call::Call call(service);
  ASSERT_TRUE(call.ok());
  ASSERT_TRUE(dsm6_01RA0Open(p_dsm->p_Service));
  p_dsm->v_Connect = DSM_CONNECT;
  t_dsm_StatusParam on{0, 0, 0, 0};
  dsm5_02WriteFlow(&on);
  v_dsm_Initialised = true;
  board::IwfTransparent net(board::IwfBearer{});
  std::vector<std::uint8_t> at_remote, at_user;
  net.to_remote = [&](const std::uint8_t* d, std::size_t n) { at_remote.insert(at_remote.end(), d, d + n); };
  model().data_downlink = [&](board::Dsp::DataArea& rx) { net.downlink_block(rx); };
  model().data_uplink = [&](const board::Dsp::DataArea& tx) { net.uplink_block(tx); };
  std::vector<std::uint8_t> up(2000), down(2000);
  for (std::size_t i = 0; i < up.size(); ++i) {
    up[i] = static_cast<std::uint8_t>(i * 13 + 1);
    down[i] = static_cast<std::uint8_t>(i * 29 + 7);
  }
  ASSERT_EQ(dsm3_02WriteData(up.data(), static_cast<u16>(up.size()), DSM_BUFFER_TYPE_UP), up.size());
  ASSERT_EQ(net.from_remote(down.data(), down.size()), down.size());
  v_dsp_Data_Config = 0x05;  // transparent, 8N1
  t_dsp_StartTch t{};
  t.TchMode = 1;
  t.TchType = 9;
  DSP6_0CtrlStartTch(&t);
  // 2,000 characters at 960 a second: about 2.1 s of 20 ms blocks (frames of 4.615 ms).
  for (int f = 0; f < 700 && (at_remote.size() < up.size() || at_user.size() < down.size()); ++f) {
    frame();
    u8 b[256];
    for (u16 n; (n = dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_DN)) > 0;) at_user.insert(at_user.end(), b, b + n);
  }
  EXPECT_EQ(at_remote, up);
  EXPECT_EQ(at_user, down);
  EXPECT_GE(model().data_channel().blocks, 2000u / 20);
  v_dsm_Initialised = false;
  t_dsp_StopTch s{6, 0};
  DSP6_1CtrlStopTch(&s);
  frame();
  model().data_downlink = nullptr;
  model().data_uplink = nullptr;
}
