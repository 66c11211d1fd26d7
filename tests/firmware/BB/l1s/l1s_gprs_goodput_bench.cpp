// Goodput of packet transfer through layer 1 and the board's DSP model against
// the scripted network's packet side (board::NetPacket), one PDCH (timeslot 2 of
// the BCCH carrier), CS-1: the booted layer 1 camps, makes the one-phase access
// on the CCCH and runs an uplink TBF whose RLC data blocks a small stand-in RLC
// keeps queued, then the downlink TBF the network assigns after it.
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

// An uplink CS-1 RLC data block (GSM 04.60 10.2.2) with the TLLI; CV from the blocks left (one slot).
t_req DataBlock(std::uint8_t bsn) {
  const unsigned left = kUpBlocks - 1 - bsn;
  const std::uint8_t cv = static_cast<std::uint8_t>(std::min(15u, left));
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
  nb.data[1] = static_cast<u8>(kUlTfi << 1 | 1);
  nb.data[2] = static_cast<u8>(bsn << 1 | 1);
  nb.data[3] = static_cast<u8>(kTlli >> 24);
  nb.data[4] = static_cast<u8>(kTlli >> 16);
  nb.data[5] = static_cast<u8>(kTlli >> 8);
  nb.data[6] = static_cast<u8>(kTlli);
  for (std::size_t k = 7; k < sizeof nb.data; ++k) nb.data[k] = static_cast<u8>(bsn + k);
  return r;
}

// PACKET CONTROL ACKNOWLEDGEMENT (04.60 11.2.2) answering a poll due in `frame`.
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
  nb.data[0] = 0x40;
  nb.data[1] = static_cast<u8>(0x01 << 2 | kTlli >> 30);
  nb.data[2] = static_cast<u8>(kTlli >> 22);
  nb.data[3] = static_cast<u8>(kTlli >> 14);
  nb.data[4] = static_cast<u8>(kTlli >> 6);
  nb.data[5] = static_cast<u8>((kTlli & 0x3F) << 2 | 3);
  return r;
}

void FillTransfer(t_pack_mode_transfer_req* r, bool uplink, bool downlink, u16 qb) {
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
    board::NetCell::Cell c;
    c.air.arfcn = kCell;
    c.air.bsic = 7;
    c.air.level_dbm = -62;
    c.air.combination = 5;
    c.bs_ag_blks_res = 1;
    c.bs_pa_mfrms = 2;
    c.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
    c.gprs.pdch_tn = kPdchTn;
    ok_ = net_.add(c);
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
    rig_.primitive(l1_rig::kRr, PH_IS_BCCH_REQ, l1_rig::body_of(Ph_IsBcchReq_t{kCell}));
    bool synced = false;
    for (unsigned i = 0; i < 3000 && !synced; ++i) {
      rig_.frames(1);
      for (const power_rig::Received& m : rig_.take(l1_rig::kRr))
        if (m.type == PH_CCCH_IND && l1_rig::body_from<Ph_CcchInd_t>(m).ChanType == 2) synced = true;
      (void)rig_.take_temperature_requests();
    }
    if (!synced) return "no synchronisation";
    Ph_IdleReq_t idle{};
    idle.Arfcn = kCell;
    idle.BsAgBlkRes = 1;
    idle.CchCnfGrp = 0x20;
    rig_.primitive(l1_rig::kRr, PH_IDLE_REQ, l1_rig::body_of(idle));
    frames(200);
    post([] {});
    static std::int64_t s_offset = 0;
    s_offset = static_cast<std::int64_t>(s_l1s_Gl.fn) - static_cast<std::int64_t>(board::dsp_board().frame());
    post([] {
      v_l1a_Mode = 5;
      s_l1s_Lo.idle.paging_action = 1;
      auto* r = static_cast<t_pack_mode_CCCH_req*>(l1a2_17FifoAlloc(MP_pack_mode_CCCH_req));
      const std::uint64_t next = board::dsp_board().frame() + 1;
      r->exec_time = {static_cast<u16>((static_cast<std::int64_t>(next) + s_offset) % 42432), 0};
      const std::uint32_t cell_fn = board::Air::frame_number(*board::air_board().cell(kCell), next + 1);
      r->gsm_time.fn_mod42432 = static_cast<u16>(cell_fn % 42432);
      r->gsm_time.fn_div42432 = static_cast<u16>(cell_fn / 42432);
      r->ta_power.power = 5;
      r->access_bursts.type = 1;
      r->access_bursts.bsic = 7;
      r->estabcause = 0x78;
      r->rach_random_size = 3;
      l1a2_16FifoSend(r);
    });
    for (unsigned i = 0; i < 400 && pkt_->state() != board::NetPacket::State::kUplink; ++i) frames(1);
    if (pkt_->state() != board::NetPacket::State::kUplink) return "the network heard no access";
    frames(60);
    post([] {
      auto* r = static_cast<t_pack_mode_transfer_req*>(l1a2_17FifoAlloc(MP_pack_mode_transfer_req));
      FillTransfer(r, true, false, 625 * kPdchTn);
      l1a2_16FifoSend(r);
    });
    frames(4);
    if (s_l1s_Gl.mode != L1S_MODE_TRANSFER) return "layer 1 did not enter transfer";

    // The uplink TBF: the stand-in RLC keeps kQueued blocks ahead; the MAC answers the final poll.
    const std::uint64_t start = board::dsp_board().frame();
    unsigned next_bsn = 0;
    bool acked = false;
    for (unsigned i = 0; i < 52 * 60 && pkt_->state() != board::NetPacket::State::kDone; ++i) {
      const t_tbf_data_fifo& f = s_l1s_TBF_DataQueue;
      unsigned queued = (f.write_idx + L1_TBF_DATA_ENTRIES - f.read_idx_start) % L1_TBF_DATA_ENTRIES;
      for (; queued < kQueued && next_bsn < kUpBlocks; ++queued, ++next_bsn) {
        t_req r = DataBlock(static_cast<std::uint8_t>(next_bsn));
        rig_.call_in(l1_rig::kRlcUp, [r]() mutable { l1s19_0FifoSend(&r); });
      }
      frames(1);
      for (const Block& b : blocks_)
        if ((b.data[0] >> 6) == 1 && (b.data[1] >> 2) == 0x09 && (b.data[0] & 0x08) && !acked) {
          acked = true;  // final ACK/NACK with a poll
          t_req r = ControlAck(static_cast<std::uint16_t>((b.frame + 13) % 42432));
          rig_.call_in(l1_rig::kRlcUp, [r]() mutable { l1s19_0FifoSend(&r); });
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
      for (const Block& b : blocks_) assigned = assigned || ((b.data[0] >> 6) == 1 && (b.data[1] >> 2) == 0x02);
    }
    if (!assigned) return "no downlink assignment";
    post([] {
      auto* r = static_cast<t_pack_mode_transfer_req*>(l1a2_17FifoAlloc(MP_pack_mode_transfer_req));
      FillTransfer(r, false, true, 0);
      l1a2_16FifoSend(r);
    });
    const std::size_t from = blocks_.size();
    for (unsigned i = 0; i < 52 * 30; ++i) {
      frames(1);
      unsigned n = 0;
      for (std::size_t k = from; k < blocks_.size(); ++k)
        n += (blocks_[k].data[0] >> 6) == 0 && ((blocks_[k].data[1] >> 1) & 0x1F) == kDlTfi ? 1 : 0;
      if (n == kDownBlocks) break;
    }
    for (std::size_t k = from; k < blocks_.size(); ++k) {
      const Block& b = blocks_[k];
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
  struct Block {
    std::uint16_t frame;
    std::uint8_t bfi;
    std::array<std::uint8_t, 23> data;
  };
  void frames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      rig_.frames(1);
      (void)rig_.take(l1_rig::kRr);
      (void)rig_.take(l1_rig::kMac);
      (void)rig_.take_temperature_requests();
      TakeBlocks();
    }
  }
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
  bool ok_ = false;
  std::size_t seen_[256] = {};
  std::vector<Block> blocks_;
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
