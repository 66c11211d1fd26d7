#include "l1_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/dsp.h"
#include "din0init.h"
#include "dpw0sleep.h"
#include "ha2d.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "plh.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace l1_rig {

namespace {
constexpr std::uint8_t kL1a = 0, kL1s = 0x55, kEnv = 10;
const std::uint8_t kWatched[] = {kRr, kLapdm, kMac, kRlcUp, kRlcDown, kAdc};

void send_to_l1a(std::uint8_t from, std::uint16_t type, const std::vector<std::uint8_t>& body) {
  power_rig::send_now(from, kL1a, type, body);
}
}  // namespace

FreshBoard::FreshBoard() { board::the_board().reset(); }

Rig::Rig() {
  // RR is a built process; here it gives way to the rig, which speaks for it (its objects are
  // recorded and run the rig's calls).
  power_rig::record_process(kRr);
  // So are the MAC and the RLC uplink and downlink: the rig speaks for them too.
  power_rig::record_process(kMac);
  power_rig::record_process(kRlcUp);
  power_rig::record_process(kRlcDown);
  board::air_board().clear();
  board::AirCell cell;
  cell.arfcn = kArfcn;
  cell.bsic = 7;
  EXPECT_TRUE(board::air_board().add_cell(cell));
  send(0, kEnv, HARI_ENV_INIT_ON_REQ);
  settle_long();
  // What L1A sent during the start is part of the start, not of the scenario.
  for (std::uint8_t p : kWatched) (void)take(p);
}

Rig::~Rig() {
  for (std::uint8_t p : kWatched) {
    for (const power_rig::Received& r : log_since(seen_[p])) {
      if (r.process != p || r.from != kL1a) continue;
      ADD_FAILURE() << "L1A sent primitive " << r.type << " to process " << int(p)
                    << " and the test never looked at it";
    }
  }
  board::air_board().clear();
}

void Rig::frames(unsigned n) { run_for(static_cast<board::Cycles>(n) * board::kCyclesPerFrame); }

void Rig::primitive(std::uint8_t from, std::uint16_t type, std::vector<std::uint8_t> body,
                    test_support::SourceLine where) {
  call_in(
      from, [from, type, body] { send_to_l1a(from, type, body); }, where);
}

void Rig::from_l1s(std::uint16_t type, std::vector<std::uint8_t> body, test_support::SourceLine where) {
  // The message's own header fields after the kernel header (queue and identity) lead the body.
  at_interrupt([type, body] { send_to_l1a(kL1s, type, body); }, where);
}

std::vector<power_rig::Received> Rig::take(std::uint8_t process) {
  // Only what came since the last take is read (the log grows through a whole test).
  std::vector<power_rig::Received> out;
  for (const power_rig::Received& r : log_since(seen_[process]))
    if (r.process == process && r.from == kL1a) out.push_back(r);
  seen_[process] = log_end();
  return out;
}

void Rig::synchronise(test_support::SourceLine where) {
  primitive(kRr, PH_IS_BCCH_REQ, body_of(Ph_IsBcchReq_t{kArfcn}), where);
  for (unsigned i = 0; i < 3000; ++i) {
    frames(1);
    (void)take_temperature_requests(where);
    for (const power_rig::Received& m : take(kRr))
      if (m.type == PH_CCCH_IND && body_from<Ph_CcchInd_t>(m).ChanType == 2) return;
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "layer 1 never read the BCCH of carrier " << kArfcn;
}

void layer1_every_frame() {
  dpw0_1SetSleepTime(0);
  v_dpw_FrameInterruptInSleep = 1;
}

namespace {
// L1S's frame number minus the board's frame count. Before an order has
// started it, L1S sleeps and catches the slept frames up at its next frame
// interrupt: one frame run with the allowance cancelled makes it current.
std::int64_t l1s_frame_offset(Rig& rig) {
  rig.at_interrupt(layer1_every_frame);
  rig.frames(1);
  return static_cast<std::int64_t>(s_l1s_Gl.fn) - static_cast<std::int64_t>(board::dsp_board().frame());
}

// The frame numbers, L1S's (modulo 42,432) and the cell's, of the frame
// interrupt `ahead` frames on. L1S numbers a frame interrupt after the frame in
// which the DSP runs the jobs it programs (the next one): that frame's number
// in the cell is the cell's time valid at the interrupt.
void next_frame_times(std::int64_t l1s_offset, const board::AirCell& cell, std::uint32_t ahead, t_exec_time& exec,
                      t_gsm_time& gsm) {
  const std::uint64_t next = board::dsp_board().frame() + ahead;
  const std::int64_t l1s_fn = static_cast<std::int64_t>(next) + l1s_offset;
  exec.tdma_frame = static_cast<std::uint16_t>(((l1s_fn % L1_HYPERFRAME) + L1_HYPERFRAME) % L1_HYPERFRAME % 42432);
  exec.qb = 0;
  const std::uint32_t cell_fn = board::Air::frame_number(cell, next + 1);
  gsm.fn_mod42432 = static_cast<std::uint16_t>(cell_fn % 42432);
  gsm.fn_div42432 = static_cast<std::uint16_t>(cell_fn / 42432);
}
}  // namespace

void Rig::enter_idle(std::uint8_t bs_pa_mfrms, test_support::SourceLine where) {
  const std::int64_t offset = l1s_frame_offset(*this);
  at_interrupt(
      [bs_pa_mfrms, offset] {
        const board::AirCell* cell = board::air_board().cell(kArfcn);
        ASSERT_NE(cell, nullptr);
        auto* r = static_cast<t_mode_idle_req*>(l1a2_17FifoAlloc(MP_mode_idle_req));
        ASSERT_NE(r, nullptr);
        // Taken at the next frame interrupt: the cell's time valid at that frame.
        next_frame_times(offset, *cell, 1, r->exec_time, r->gsm_time);
        r->paging_param.bs_pa_frms = bs_pa_mfrms;
        r->paging_param.paging_mode = 0;  // normal paging
        r->paging_param.paging_mfrm_index = 0;
        r->paging_param.paging_index = 0;
        r->paging_param.bs_ag_blk_res = 0;
        r->paging_param.comb = cell->combination == 5 ? 1 : 0;
        r->agc_arfcn.arfcn = kArfcn;
        r->agc_arfcn.agc = static_cast<s16>(2 * cell->level_dbm);  // half-dB
        r->sys_data.sysinfo_to_decode = 0x80;                      // the usual positions, once
        r->sys_data.decode_immediately = 1;
        r->tsc = cell->bsic & 7;  // GSM 05.02: the BCC of the BSIC
        l1a2_16FifoSend(r);
      },
      where);
  for (int i = 0; i < 8 && (s_l1s_Gl.mode != L1S_MODE_IDLE || v_l1a_Mode != 2); ++i) frames(1);
  const char* file = where.file_name();
  const int line = static_cast<int>(where.line());
  if (s_l1s_Gl.mode != L1S_MODE_IDLE) ADD_FAILURE_AT(file, line) << "L1S did not take the idle order";
  if (v_l1a_Mode != 2) ADD_FAILURE_AT(file, line) << "L1A did not get the idle confirmation";
  // The ADC handler's answer comes back within a few frames; the request of
  // the idle entry's frequency-control reset is the one looked at here.
  frames(4);
  if (take_temperature_requests(where) != 1)
    ADD_FAILURE_AT(file, line) << "the idle entry did not ask for the temperature once";
}

void Rig::enter_dedicated(std::uint8_t channel_type, std::uint8_t timeslot, test_support::SourceLine where) {
  const bool tch = channel_type >= 1 && channel_type <= 3;
  const std::int64_t offset = l1s_frame_offset(*this);
  at_interrupt(
      [channel_type, timeslot, tch, offset] {
        const board::AirCell* cell = board::air_board().cell(kArfcn);
        ASSERT_NE(cell, nullptr);
        // Both orders begin with the same fields; the TCH order adds the AMR configuration.
        void* p = l1a2_17FifoAlloc(tch ? MP_mode_TCH_req : MP_mode_SDCCH_req);
        ASSERT_NE(p, nullptr);
        auto* r = static_cast<t_mode_SDCCH_req*>(p);
        // Executed at the next frame interrupt, with the cell's time valid there.
        next_frame_times(offset, *cell, 1, r->exec_time, r->gsm_time);
        r->chan_desc.channel_type = channel_type;
        r->chan_desc.timeslot = timeslot;
        r->chan_desc.mode = 0;  // signalling only
        r->chan_desc.tsc = cell->bsic & 7;
        r->ta_power.ta = 0;
        r->ta_power.power = 5;
        r->ma.length = 1;  // no hopping
        r->ma.ma[0] = kArfcn;
        r->c0_arfcn = kArfcn;
        r->agc = static_cast<s16>(2 * cell->level_dbm);
        r->rlc = 16;
        r->FreqBand = 2;  // GSM 900 (ARFCN 1 to 124)
        if (tch) static_cast<t_mode_TCH_req*>(p)->config_action = 0;
        l1a2_16FifoSend(p);
      },
      where);
  auto on_channel = [tch] {
    const std::uint8_t m = s_l1s_Gl.mode;
    return tch ? (m == L1S_MODE_TCH_FR || m == L1S_MODE_TCH_HR) : m == L1S_MODE_SDCCH;
  };
  for (int i = 0; i < 10 && (!on_channel() || v_l1a_Mode != 4); ++i) frames(1);
  const char* file = where.file_name();
  const int line = static_cast<int>(where.line());
  if (!on_channel()) ADD_FAILURE_AT(file, line) << "L1S did not enter the channel (mode " << int(s_l1s_Gl.mode) << ")";
  if (v_l1a_Mode != 4) ADD_FAILURE_AT(file, line) << "L1A did not get the channel's confirmation";
  frames(4);
  if (take_temperature_requests(where) > 1) ADD_FAILURE_AT(file, line) << "more than one temperature request";
}

unsigned Rig::take_temperature_requests(test_support::SourceLine where) {
  unsigned n = 0;
  for (const power_rig::Received& r : take(kAdc)) {
    if (r.type == MOBI_HA2D_READ_REQ && power_rig::u32_at(&r, 0) == HA2D_CH_TEMPERATURE)
      ++n;
    else
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "L1A sent the ADC handler " << r.type << ", not a temperature request";
  }
  return n;
}

void Rig::deep_sleep() {
  // A normal start: task 0 puts the handset into deep sleep whenever the
  // sleep-forbid bits (each cleared by its owner) allow it.
  v_din_EnvTypeMsg = HARI_ENV_INIT_ON_REQ;
}

std::vector<std::uint16_t> Rig::types_sent_to(std::uint8_t process) {
  std::vector<std::uint16_t> out;
  for (auto& r : take(process)) out.push_back(r.type);
  return out;
}

}  // namespace l1_rig
