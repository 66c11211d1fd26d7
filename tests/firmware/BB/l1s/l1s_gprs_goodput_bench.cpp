// Goodput of packet transfer through layer 1 and the board's DSP model against
// the scripted network's packet side (board::NetPacket), one PDCH (timeslot 2 of
// the BCCH carrier), CS-1: the booted layer 1 camps, makes the one-phase access
// on the CCCH and runs an uplink TBF whose RLC data blocks the data-path stand-in
// (gprs_datapath) keeps queued, then the downlink TBF the network assigns after it.
//
// Counted in simulated time: the RLC data blocks the network took (uplink) and
// the downlink data blocks that reached the RLC, per second of air time between
// the first and the last block of each TBF. The reference is measured in the same
// run over the same frames: the radio blocks of the one-slot allocation on the
// 52-multiframe (12 blocks per 52 frames, GSM 05.02 clause 7 table 6), i.e. the
// CS-1 rate the allocation allows (181 bits of RLC data a block, GSM 05.03 5.1.1;
// 20 octets after the RLC/MAC header). The ratio of the two is the share of the
// allocation carrying data. The host time per simulated second is reported too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/net_cell.h"
#include "board/net_packet.h"
#include "gprs_datapath.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s_pdch.h"
#include "rtkgener.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms
constexpr std::uint16_t kCell = l1_rig::kArfcn;
constexpr std::uint8_t kPdchTn = 2;
constexpr std::uint32_t kTlli = 0xC0005678;
constexpr std::uint8_t kUlTfi = 4, kUsf = 3, kDlTfi = 6, kTai = 2;
constexpr unsigned kUpBlocks = 100;    // BSN 0..99: within one window, no wrap
constexpr unsigned kDownBlocks = 100;  // 2,000 octets of LLC data
constexpr unsigned kQueued = 8;        // blocks the stand-in RLC keeps ahead of layer 1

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

// An uplink CS-1 RLC data block (GSM 04.60 10.2.2) with the TLLI; CV from the blocks left (one slot).
gprs_datapath::Block DataBlock(std::uint8_t bsn) {
  const unsigned left = kUpBlocks - 1 - bsn;
  const std::uint8_t cv = static_cast<std::uint8_t>(std::min(15u, left));
  gprs_datapath::Block b;
  b[0] = static_cast<u8>(cv << 2);
  b[1] = static_cast<u8>(kUlTfi << 1 | 1);
  b[2] = static_cast<u8>(bsn << 1 | 1);
  b[3] = static_cast<u8>(kTlli >> 24);
  b[4] = static_cast<u8>(kTlli >> 16);
  b[5] = static_cast<u8>(kTlli >> 8);
  b[6] = static_cast<u8>(kTlli);
  for (std::size_t k = 7; k < b.size(); ++k) b[k] = static_cast<u8>(bsn + k);
  return b;
}

struct Goodput {
  unsigned blocks = 0;
  std::uint32_t first_fn = 0, last_fn = 0;
  // Blocks a second of air time from the first block's start to the last block's end.
  double rate() const { return blocks == 0 ? 0 : blocks / ((last_fn + 4 - first_fn) * kFrameSeconds); }
  // The radio blocks of the one-slot allocation over the same frames (a block starts at
  // frames 0, 4, 8, 13, ... of the 52-multiframe).
  double reference() const {
    unsigned n = 0;
    for (std::uint32_t fn = first_fn; fn <= last_fn; ++fn) n += board::NetPacket::pdch_block_start(fn) ? 1 : 0;
    return n == 0 ? 0 : n / ((last_fn + 4 - first_fn) * kFrameSeconds);
  }
};

class Transfer {
 public:
  Transfer() {
    ok_ = net_.add(gprs_datapath::PacketCell(PathConfig()));
    pkt_ = std::make_unique<board::NetPacket>(board::air_board(), net_, kCell);
    board::NetPacket::Uplink ul;
    ul.tfi = kUlTfi;
    ul.usf = kUsf;
    ul.tai = kTai;
    ul.ack_every = 16;
    ok_ = ok_ && pkt_->assign_uplink_on_access(ul);
    board::NetPacket::Downlink dl;
    dl.tfi = kDlTfi;
    dl.payload.assign(kDownBlocks * 20, 0x5A);
    dl.gap_blocks = 10;
    ok_ = ok_ && pkt_->downlink_after_uplink(dl);
  }
  ~Transfer() {
    frames(2);  // the RLC's last buffer releases run
    pkt_.reset();
    for (std::uint8_t p : {l1_rig::kRr, l1_rig::kLapdm, l1_rig::kMac, l1_rig::kRlcUp, l1_rig::kRlcDown, l1_rig::kAdc})
      (void)rig_.take(p);
  }

  // Camps, accesses, runs both TBFs; an empty string when all went through.
  const char* run(Goodput& up, Goodput& down, std::uint64_t& frames_run) {
    if (!ok_) return "the scripted cell was refused";
    if (!path_.camp()) return "no synchronisation";
    path_.one_phase_access();
    for (unsigned i = 0; i < 400 && pkt_->state() != board::NetPacket::State::kUplink; ++i) frames(1);
    if (pkt_->state() != board::NetPacket::State::kUplink) return "the network heard no access";
    frames(60);
    path_.enter_transfer(true, false, true);
    frames(4);
    if (s_l1s_Gl.mode != L1S_MODE_TRANSFER) return "layer 1 did not enter transfer";

    // The uplink TBF: the stand-in RLC keeps kQueued blocks ahead; the MAC answers the final poll.
    const std::uint64_t start = board::dsp_board().frame();
    unsigned next_bsn = 0;
    bool acked = false;
    for (unsigned i = 0; i < 52 * 60 && pkt_->state() != board::NetPacket::State::kDone; ++i) {
      const t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
      unsigned queued = (f.write_idx + L1_TBF_DATA_ENTRIES - f.read_idx_start) % L1_TBF_DATA_ENTRIES;
      for (; queued < kQueued && next_bsn < kUpBlocks; ++queued, ++next_bsn)
        path_.queue_uplink({DataBlock(static_cast<std::uint8_t>(next_bsn))});
      frames(1);
      for (const Received& b : path_.blocks())
        if ((b.data[0] >> 6) == 1 && (b.data[1] >> 2) == 0x09 && (b.data[0] & 0x08) && !acked) {
          acked = true;  // final ACK/NACK with a poll
          path_.answer_poll(b.frame);
        }
    }
    const auto& du = pkt_->data_up();
    if (du.size() != kUpBlocks) return "the network did not take every uplink block";
    for (std::size_t k = 0; k < du.size(); ++k)
      if (du[k].bsn != k) return "uplink blocks out of order";
    up.blocks = static_cast<unsigned>(du.size());
    up.first_fn = du.front().fn;
    up.last_fn = du.back().fn;
    if (pkt_->state() != board::NetPacket::State::kDone) return "the uplink TBF did not end";

    // The downlink TBF after the PACKET DOWNLINK ASSIGNMENT.
    bool assigned = false;
    for (unsigned i = 0; i < 52 * 4 && !assigned; ++i) {
      frames(1);
      for (const Received& b : path_.blocks())
        assigned = assigned || ((b.data[0] >> 6) == 1 && (b.data[1] >> 2) == 0x02);
    }
    if (!assigned) return "no downlink assignment";
    path_.enter_transfer(false, true, false);
    const std::vector<Received>& blocks = path_.blocks();
    const std::size_t from = blocks.size();
    for (unsigned i = 0; i < 52 * 30; ++i) {
      frames(1);
      unsigned n = 0;
      for (std::size_t k = from; k < blocks.size(); ++k)
        n += (blocks[k].data[0] >> 6) == 0 && ((blocks[k].data[1] >> 1) & 0x1F) == kDlTfi ? 1 : 0;
      if (n == kDownBlocks) break;
    }
    for (std::size_t k = from; k < blocks.size(); ++k) {
      const Received& b = blocks[k];
      if ((b.data[0] >> 6) != 0 || ((b.data[1] >> 1) & 0x1F) != kDlTfi || b.bfi != 0) continue;
      if (down.blocks == 0) down.first_fn = b.frame;
      down.last_fn = b.frame;
      ++down.blocks;
    }
    if (down.blocks != kDownBlocks) return "not every downlink block reached the RLC";
    if (down.last_fn < down.first_fn) down.last_fn += 42432;  // layer 1's frame numbers wrap at 42432
    frames_run = board::dsp_board().frame() - start;
    return "";
  }

 private:
  using Received = gprs_datapath::DataPath::Received;
  void frames(unsigned n) { path_.frames(n); }
  l1_rig::Rig rig_;
  board::NetCell net_{board::air_board()};
  std::unique_ptr<board::NetPacket> pkt_;
  bool ok_ = false;
  gprs_datapath::DataPath path_{rig_, PathConfig()};
};

void transfer_goodput(benchmark::State& state) {
  Goodput up, down;
  std::uint64_t frames = 0;
  double host = 0;
  for (auto _ : state) {
    up = {};
    down = {};
    Transfer t;
    const auto t0 = std::chrono::steady_clock::now();
    const char* err = t.run(up, down, frames);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    if (*err != '\0') {
      state.SkipWithError(err);
      return;
    }
    host = d.count();
    state.SetIterationTime(d.count());
  }
  state.counters["ul_blocks_per_s"] = up.rate();
  state.counters["ul_ref_blocks_per_s"] = up.reference();
  state.counters["ul_ratio"] = up.reference() > 0 ? up.rate() / up.reference() : 0;
  state.counters["ul_kbit_per_s"] = up.rate() * 20 * 8 / 1000;
  state.counters["dl_blocks_per_s"] = down.rate();
  state.counters["dl_ref_blocks_per_s"] = down.reference();
  state.counters["dl_ratio"] = down.reference() > 0 ? down.rate() / down.reference() : 0;
  state.counters["dl_kbit_per_s"] = down.rate() * 20 * 8 / 1000;
  state.counters["host_per_air_second"] = frames ? host / (frames * kFrameSeconds) : 0;
}
BENCHMARK(transfer_goodput)->Name("BM_TransferGoodput")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
