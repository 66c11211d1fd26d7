#include "board/dsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp_midi.h"
#include "board/memory_map.h"
#include "board/sysdev.h"
#include "hw.h"

namespace board {

namespace {

// The MIDI synthesis's audio: the installed synthesizer, the buffer the last feature download
// named (its run-time parameters 3 to 5: address low, high, length in bytes) and the PCM
// rendered from it at the start, played 200 ms a status report.
struct MidiAudio {
  MidiRenderer renderer;
  std::uint32_t addr = 0, length = 0;
  std::vector<std::int16_t> pcm;
  std::size_t pos = 0;
};
MidiAudio& midi_audio() {
  static MidiAudio m;
  return m;
}
constexpr std::size_t kMidiStepSamples = 1600;  // 200 ms at 8 kHz

constexpr Cycles kCyclesPerQuarterBit = 12;  // 5,000 quarter bits a frame
constexpr Cycles kCyclesPerPhaseStep = 3;    // 20,000 steps a frame

// The time-base unit's frame phase (window map::kTimeBaseBase).
class TimeBase : public Device {
 public:
  explicit TimeBase(Dsp& dsp) : dsp_(dsp) {}
  std::uint32_t read(std::uint32_t offset, unsigned width) override {
    if (offset == 0x02 && width == 2) return dsp_.frame_phase();  // the register itself, as polled
    std::uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
      std::uint32_t o = offset + i;
      std::uint8_t b = 0;
      if (o == 0x02) b = static_cast<std::uint8_t>(dsp_.frame_phase() >> 8);
      if (o == 0x03) b = static_cast<std::uint8_t>(dsp_.frame_phase());
      v = v << 8 | b;
    }
    return v;
  }
  void write(std::uint32_t, std::uint32_t, unsigned) override {}

 private:
  Dsp& dsp_;
};

}  // namespace

Dsp::Dsp() {
  reset();
  crystal_temperature_mdeg = [] { return 25'000; };
}

void Dsp::reset() {
  tone_.stop();
  tone_stepping_ = false;
  tone_starts_ = 0;
  fatal_requests_ = 0;
  midi_loaded_ = midi_running_ = midi_paused_ = midi_stepping_ = false;
  midi_reports_ = 0;
  midi_frames_ = 0;
  midi_audio().pcm.clear();
  midi_audio().pos = 0;
  llc_pool_ = 0;
  llc_jobs_.clear();
  pdch_ = Pdch{};
  usf_grant_.fill(0);
  pccch_usf_ = -1;
  gprs_block_.reset();
  pdch_sent_.clear();
  llc_frames = 3;
  llc_silent = false;
  answers = {0x0026, 0x0026, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0026, 0xFF03, 0x0000, 0x0001, kFirmwareVersion};
  phase_ = Phase::kHeld;
  line_ = true;
  out_.clear();
  cmd_.clear();
  received_.clear();
  loader_ok_ = firmware_ok_ = boot_ok_ = feature_ok_ = false;
  status_reads_ = 0;
  mem_.clear();
  traffic_ = Traffic{};
  data_ = DataChannel{};
  ++data_serial_;
  cipher_inits_.clear();
  facch_sent_.clear();
  facch_up_ok_ = false;
  regs_.clear();
  handed_.clear();
  rf_frames_.clear();
  sleeps_ = job_resets_ = 0;
  toi_shift_ = 0;
  moved_start_ = 0;
  afc_word_ = 0x0E10;
  afc_nominal = 0x0E10;
  afc_ppb_per_step = 65536.0 / 232 / 925 * 1000;
  crystal_ppb = [](double celsius) {
    const double d = celsius - 25.0;
    return 0.1 * d * d * d - 80.0 * d;
  };
  cipher_ = {};
  cmi_block_.reset();
  ended_block_.reset();
  queue_last_ = {};
  ++generation_;
  ++reset_generation_;
  bindings_.clear();
  next_addr_ = 0x00100000;
  stalled = drop_next_result = false;
  oversize_next_result = 0;
  adc = {};
  dc_offsets = {};
  noise_floor_dbm = -110;
  sensitivity_dbm = -102;
  block_error = nullptr;
  search_ = Search{};
  encoded_ok_ = false;
  tx_block_fn_ = 0;
  ramp_peak_ = 0;
  tx_.clear();
  drx_allowed_ = false;
  hook_at_status_read = 0;
  status_hook = nullptr;
  // Out of reset at power-on the DSP sits in its boot ROM.
  phase_ = Phase::kRom;
}

void Dsp::set_reset_line(bool high) {
  if (high == line_) return;
  line_ = high;
  if (phase_ == Phase::kDead) return;
  if (!high) {
    phase_ = Phase::kHeld;
    out_.clear();
    cmd_.clear();
    ++generation_;
    ++reset_generation_;
    return;
  }
  // Rising edge: the boot ROM runs; what was loaded into DSP RAM stays.
  phase_ = Phase::kRom;
}

std::uint16_t Dsp::frame_phase() const {
  std::int64_t t = static_cast<std::int64_t>(the_board().events.now()) -
                   static_cast<std::int64_t>(toi_shift_) * static_cast<std::int64_t>(kCyclesPerQuarterBit);
  std::int64_t in = t % static_cast<std::int64_t>(kCyclesPerFrame);
  if (in < 0) in += static_cast<std::int64_t>(kCyclesPerFrame);
  return static_cast<std::uint16_t>(in / static_cast<std::int64_t>(kCyclesPerPhaseStep));
}

std::uint32_t Dsp::frame() const { return static_cast<std::uint32_t>(the_board().events.now() / kCyclesPerFrame); }

Cycles Dsp::next_frame_start() const {
  Cycles now = the_board().events.now();
  Cycles phase_cycles = static_cast<Cycles>(frame_phase()) * kCyclesPerPhaseStep;
  const Cycles next = now - phase_cycles + kCyclesPerFrame;
  // Moved later during this frame: the new phase shows a boundary before the moved one, which
  // the frame never gets (it is lengthened instead). Commands handed over now run at the moved start.
  if (moved_start_ > now && next < moved_start_) return moved_start_;
  return next;
}

std::uint32_t Dsp::read(std::uint32_t offset, unsigned width) {
  if (offset == kStatus && width == 1) return status_byte();
  std::uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) {
    std::uint32_t o = offset + i;
    std::uint8_t b = 0;
    if (o == kStatus) {
      b = status_byte();
    } else if (o == kFromDsp && width == 2 && i == 0) {
      std::uint16_t w = 0;
      if (!out_.empty()) {
        w = out_.front();
        out_.pop_front();
      }
      return w;
    }
    v = v << 8 | b;
  }
  return v;
}

std::uint8_t Dsp::status_byte() {
  ++status_reads_;
  if (hook_at_status_read != 0 && status_reads_ == hook_at_status_read && status_hook) {
    auto h = status_hook;
    hook_at_status_read = 0;
    h();
  }
  bool can_take = !stalled && phase_ != Phase::kHeld && phase_ != Phase::kDead;
  return static_cast<std::uint8_t>((can_take ? 1 : 0) | (out_.empty() ? 0 : 2));
}

void Dsp::write(std::uint32_t offset, std::uint32_t value, unsigned width) {
  if (offset != kToDsp || width != 2) return;
  std::uint16_t w = static_cast<std::uint16_t>(value);
  received_.push_back(w);
  keep_recent(received_, kKeepWords);
  if (stalled || phase_ == Phase::kHeld || phase_ == Phase::kDead) return;
  feed(w);
}

std::uint16_t Dsp::memory(std::uint16_t addr) const {
  auto it = mem_.find(addr);
  // Memory never written reads as a pattern of its address.
  return it != mem_.end() ? it->second : static_cast<std::uint16_t>(addr ^ 0x5A5A);
}

std::uint16_t Dsp::register_value(std::uint16_t reg) const {
  auto it = regs_.find(reg);
  return it != regs_.end() ? it->second : static_cast<std::uint16_t>(0x1000 | reg);
}

bool Dsp::block_ok(const std::vector<std::uint16_t>& data, std::uint16_t identity) {
  if (data.empty() || data[0] != identity) return false;
  std::uint16_t sum = 0;
  for (std::uint16_t w : data) sum = static_cast<std::uint16_t>(sum + w);
  return sum == 0;
}

void Dsp::send(const std::vector<std::uint16_t>& message, bool interrupt) {
  if (phase_ == Phase::kDead) return;
  for (std::uint16_t w : message) out_.push_back(w);
  if (interrupt) sys().intc.pulse(src::kDspResult);
}

void Dsp::inject_fatal(std::uint16_t code) { send({0xFF03, 0x0000, code}); }

void Dsp::fatal(std::uint16_t code) { inject_fatal(code); }

void Dsp::feed(std::uint16_t w) {
  cmd_.push_back(w);
  if (phase_ == Phase::kRom || phase_ == Phase::kLoader)
    rom_command();
  else if (phase_ == Phase::kRunning)
    firmware_message();
}

// Boot ROM and stage-1 loader commands.
void Dsp::rom_command() {
  const std::vector<std::uint16_t>& c = cmd_;
  if (phase_ == Phase::kLoader) {
    // 0x00FA, N/2, then N firmware words.
    if (c[0] != 0x00FA) {
      cmd_.clear();
      return;
    }
    if (c.size() < 2) return;
    std::size_t n = 2u * c[1];
    if (c.size() < 2 + n) return;
    firmware_ok_ = block_ok(std::vector<std::uint16_t>(c.begin() + 2, c.end()), kIdFirmware);
    out_.push_back(firmware_ok_ ? answers[kFirmwareDone1] : 0x0001);
    out_.push_back(firmware_ok_ ? answers[kFirmwareDone2] : 0x0001);
    cmd_.clear();
    phase_ = Phase::kRom;
    return;
  }
  switch (c[0]) {
    case 0x000B:
      out_.push_back(boot_ok_ ? answers[kRomPing3] : loader_ok_ ? answers[kRomPing2] : answers[kRomPing1]);
      cmd_.clear();
      return;
    case 0x0001: {
      if (c.size() < 3) return;
      std::size_t n = c[2];
      if (c.size() < 3 + n) return;
      std::vector<std::uint16_t> data(c.begin() + 3, c.end());
      if (c[1] >= 0xDC00)
        loader_ok_ = block_ok(data, kIdLoader);
      else if (firmware_ok_)
        boot_ok_ = block_ok(data, kIdBootStream);
      cmd_.clear();
      return;
    }
    case 0x0003:
      if (c.size() < 2) return;
      if (c[1] == 0xDC00) {
        if (loader_ok_) {
          out_.push_back(answers[kLoaderStart1]);
          out_.push_back(answers[kLoaderStart2]);
          phase_ = Phase::kLoader;
        } else {
          out_.push_back(0x0001);
          out_.push_back(0x0001);
        }
      } else if (c[1] == 0x0000 && boot_ok_ && firmware_ok_) {
        phase_ = Phase::kRunning;
        for (unsigned k = kStartMsg1; k <= kStartMsg3; ++k) out_.push_back(answers[k]);
      }
      cmd_.clear();
      return;
    default:
      cmd_.clear();  // the ROM ignores what it does not know
      return;
  }
}

// Messages to the running firmware.
void Dsp::firmware_message() {
  // The words so far, read in place until the message is whole.
  const std::vector<std::uint16_t>& c = cmd_;
  const std::size_t n = c.size();
  switch (c[0]) {
    case 0x0000: {  // memory write: 0, 0, count, addr, data
      if (n < 4) return;
      if (c[1] != 0) {
        cmd_.clear();
        fatal(kFatalProtocol);
        return;
      }
      if (n < 4u + c[2]) return;
      std::vector<std::uint16_t> data(c.begin() + 4, c.end());
      for (std::size_t i = 0; i < data.size(); ++i) mem_[static_cast<std::uint16_t>(c[3] + i)] = data[i];
      // A patch block carries its identity: it must be whole.
      if (!data.empty() && data[0] == kIdPatch && !block_ok(data, kIdPatch)) fatal(kFatalBadImage);
      cmd_.clear();
      return;
    }
    case 0x0001: {  // load into program memory: addr, count, data (the register dump routine)
      if (n < 3 || n < 3u + c[2]) return;
      std::vector<std::uint16_t> data(c.begin() + 3, c.end());
      if (!block_ok(data, kIdDumpRoutine)) fatal(kFatalBadImage);
      cmd_.clear();
      return;
    }
    case 0x0003:  // run a loaded routine: the dump routine answers the read that follows
      if (n < 2) return;
      cmd_.clear();
      return;
    case 0x0006:
      if (n < 2) return;
      if ((c[1] >> 8) != 0x31) {  // memory read-back: addr, count
        if (n < 3) return;
        for (std::uint32_t i = 0; i < c[2]; ++i) out_.push_back(memory(static_cast<std::uint16_t>(c[1] + i)));
        cmd_.clear();
        return;
      }
      break;
    default:
      break;
  }
  std::size_t len = c[0];
  if (len < 2 || len > 16) {
    cmd_.clear();
    fatal(kFatalProtocol);
    return;
  }
  if (n < len) return;
  // The whole message leaves the buffer (which keeps room for the next).
  std::vector<std::uint16_t> m;
  m.swap(cmd_);
  cmd_.reserve(16);
  const std::uint16_t code = m[1];
  if (len == 5 && code == 0x0006) {
    hand_over((m[2] & 1) != 0, static_cast<std::uint32_t>(m[3]) << 16 | m[4], m[2] >> 3);
  } else if (len == 2 && code == 0x0002) {
    ++sleeps_;
  } else if (len == 4 && code == 0x0003 && m[2] == 0x05BB) {
    ++fatal_requests_;  // the fatal report itself is not modelled
  } else if (len == 4 && code == 0x0003 && m[2] == 0x0F34) {
    drx_allowed_ = (m[3] & 1) != 0;  // the DSP may sleep between its jobs
  } else if (len == 4 && code == 0x0003) {
    // Reset of the job queues: results not yet sent are dropped.
    ++job_resets_;
    ++generation_;
    queue_last_ = {};
  } else if (len == 4 && code == 0x0004) {
    rf_frames_.push_back(static_cast<std::uint32_t>(m[2]) << 16 | m[3]);
    keep_recent(rf_frames_, kKeepWords);
  } else if ((code >> 8) == 0x41 && len >= 7 && m[3] == 0xB443) {
    const std::uint16_t job = m[2];
    if (m[5] == 0xF158 && m[2] == 0xEFA0) {
      // Version read by direct exchange: answered at once, without an interrupt.
      send({0xC005, m[2], 0x1004, 0xF158, answers[kVersion]}, false);
    } else if (m[5] == 0xF161) {
      std::uint16_t reg = m[6];
      send({0xC005, job, 0x1004, 0xF161, register_value(reg)});
    } else if (m[5] == 0xF164 && len >= 9) {
      regs_[m[6]] = m[7];
    }
  } else if ((code >> 8) == 0x41 && llc_record(&m[1], len - 1)) {
    // LLC frame job by direct exchange.
  } else if (code == 0x3105 && len == 6 && m[3] == 0x800C) {
    // Timing-offset adjustment: the frame boundary moves by the signed delta.
    std::int16_t delta = static_cast<std::int16_t>(m[5]);
    const std::int64_t moved = static_cast<std::int64_t>(next_frame_start()) +
                               static_cast<std::int64_t>(delta) * static_cast<std::int64_t>(kCyclesPerQuarterBit);
    moved_start_ = static_cast<Cycles>(std::max<std::int64_t>(moved, 0));
    toi_shift_ += delta;
    the_board().frame_timer.shift(static_cast<std::int64_t>(delta) * static_cast<std::int64_t>(kCyclesPerQuarterBit));
  } else {
    fatal(kFatalProtocol);
  }
}

void Dsp::hand_over(bool serial, std::uint32_t addr, std::uint32_t words) {
  std::uint32_t limit = serial ? kMaxSerialWords : kMaxCommandWords;
  if (words > limit) {
    fatal(kFatalOversize);
    return;
  }
  auto data = fetch(addr, words);
  if (!data) {
    fatal(kFatalBadAddress);
    return;
  }
  handed_.push_back({frame(), serial, *data});
  keep_recent(handed_, kKeepBlocks);
  Cycles at = next_frame_start();
  if (serial)
    run_serial_records(*data, at);
  else
    run_command_records(*data, at);
}

// Records of a command buffer: word 0 = class << 8 | length, word 1 = job id.
void Dsp::run_command_records(const std::vector<std::uint16_t>& w, Cycles at) {
  std::size_t i = 0;
  while (i < w.size()) {
    std::uint16_t cls = w[i] >> 8;
    std::size_t len = w[i] & 0xFF;
    if (len == 0 || i + len > w.size()) {
      fatal(kFatalProtocol);
      return;
    }
    const std::uint16_t* r = &w[i];
    if (cls == 0x21) break;  // end marker
    if (cls == 0x11) burst_conversion(r, len, at);
    if (gprs_record(r, len, at) || traffic_record(r, len) || (cls == 0x41 && llc_record(r, len))) {
      i += len;
      continue;
    }
    std::uint16_t job = len > 1 ? r[1] : 0;
    if (cls == 0x11 && len >= 9 && r[2] == kProcDcOffset) {
      // DC-offset measurement: the four offsets at its start time.
      const unsigned start = r[7] & 0x3FFF;
      schedule_result(job & 0x0F, at + static_cast<Cycles>(start % 5000) * kCyclesPerQuarterBit,
                      {0x8107, static_cast<std::uint16_t>(job & 0xFF), kProcDcOffset,
                       static_cast<std::uint16_t>(dc_offsets[0]), static_cast<std::uint16_t>(dc_offsets[1]),
                       static_cast<std::uint16_t>(dc_offsets[2]), static_cast<std::uint16_t>(dc_offsets[3])});
    } else if (cls == 0x11) {
      if (!receive_job(r, len, at) && !access_burst_job(r, len, at) && !search_job(r, len, at) &&
          !sch_job(r, len, at) && !measure_job(r, len, at) && !transmit_job(r, len, at)) {
        // Other receive and search jobs come with the layer that orders them.
      }
    } else if (cls == 0x01 && len == 15 && r[2] == 0x005C) {
      // CCH block encoding: 23 octets, the first of each pair in the low byte.
      for (std::size_t k = 0; k < 23; ++k)
        encoded_[k] = static_cast<std::uint8_t>(k % 2 ? r[3 + k / 2] >> 8 : r[3 + k / 2]);
      encoded_ok_ = true;
    } else if (cls == 0x01 && len >= 6) {
      std::uint16_t kind = r[2];
      if (kind == 0x00A8) {
        // Memory read: acknowledged with the words read (the version at 0xEFA0).
        std::uint16_t v = r[3] == 0xEFA0 ? answers[kVersion] : memory(r[3]);
        schedule_result(job & 0x0F, at, {0x8104, static_cast<std::uint16_t>((job & 0xFF1F) | 0xA0), 0x00A8, v});
      } else if (kind == 0x00BC && len >= 7) {
        std::uint16_t table = r[3];
        std::size_t count = r[5];
        if (7 - 1 + count > len) {
          fatal(kFatalProtocol);
          return;
        }
        for (std::size_t k = 0; k < count; ++k) {
          mem_[static_cast<std::uint16_t>(table + r[4] + k)] = r[6 + k];
          if (table == 0xB44B && r[4] + k >= 4 && r[4] + k < 8) cipher_[r[4] + k - 4] = r[6 + k];
        }
        if (table == 0x9806 && count >= 1 && midi_loaded_) {
          midi_paused_ = (r[6] & 0x8000) != 0;
          if (!midi_running_ && midi_audio().renderer) {
            // The synthesis starts: the buffer goes through the synthesizer once.
            MidiAudio& m = midi_audio();
            auto words = fetch(m.addr, (m.length + 1) / 2);
            if (!words) {
              fatal(kFatalBadAddress);
              return;
            }
            std::vector<std::uint8_t> bytes;
            for (std::uint16_t w : *words) {
              bytes.push_back(static_cast<std::uint8_t>(w));
              bytes.push_back(static_cast<std::uint8_t>(w >> 8));
            }
            bytes.resize(m.length);
            auto pcm = m.renderer(bytes);
            m.pcm = pcm ? std::move(*pcm) : std::vector<std::int16_t>{};
            m.pos = 0;
          }
          midi_running_ = true;
          if (!midi_stepping_) {
            midi_stepping_ = true;
            const std::uint64_t gen = generation_;
            the_board().events.at(at + from_ms(200), [this, gen] {
              if (gen == generation_)
                midi_step();
              else
                midi_stepping_ = false;
            });
          }
        }
      } else if (kind == 0x008C && len >= 10) {
        std::uint32_t src = static_cast<std::uint32_t>(r[7]) << 16 | r[8];
        auto data = fetch(src, r[9]);
        if (!data) {
          fatal(kFatalBadAddress);
          return;
        }
        for (std::size_t k = 0; k < data->size(); ++k) mem_[static_cast<std::uint16_t>(r[5] + k)] = (*data)[k];
        // Compression table and voice-clarity parameters: the feature answers once loaded.
        if (r[4] == 0x47E2) feature_ack(2);
        if (r[4] == 0x47E5) feature_ack(5);
      } else if (kind == 0x00A4 && len >= 6 && r[3] == 0xF26C && r[5] == 0x0040) {
        feature_ack(1);  // the speech path's echo canceller is ready
      }
    } else if (cls == 0x31 && len == 6 && r[2] == 0x8004) {
      // PA ramp: the DSP reads the ramp table (its peak is word 16).
      auto ramp = fetch(static_cast<std::uint32_t>(r[3]) << 16 | r[4], 17);
      if (!ramp) {
        fatal(kFatalBadAddress);
        return;
      }
      ramp_peak_ = static_cast<std::int16_t>((*ramp)[16]);
    } else if (cls == 0x41 && len >= 4 && r[2] == 0xB43F && r[3] == 0x0800) {
      // MIDI stop: the synthesis ends and the stop is reported.
      if (midi_running_ || midi_loaded_) {
        midi_running_ = midi_loaded_ = midi_paused_ = false;
        midi_audio().pcm.clear();
        const std::uint64_t gen = generation_;
        the_board().events.at(at, [this, gen] {
          if (gen == generation_) midi_info(0x1016, midi_frames_, 0);
        });
      }
    } else if (cls == 0x41 && len >= 8 && r[2] == 0xB43F && r[3] == 0x0008) {
      // Tone start: one to ten 16-word descriptors from ARM RAM.
      if (r[5] == 0 || r[5] > ToneGenerator::kSlots ||
          !fetch(static_cast<std::uint32_t>(r[6]) << 16 | r[7], r[5] * 16u)) {
        fatal(kFatalBadAddress);
        return;
      }
      tone_start(static_cast<std::uint32_t>(r[6]) << 16 | r[7], r[5], at);
    } else if (cls == 0x41 && len >= 4 && r[2] == 0xB43F && r[3] == 0x0002) {
      tone_stop(at);
    } else if (cls == 0x41 && len >= 10 && r[2] == 0xB43E && r[3] == 0x0002) {
      // Feature download list: the descriptor list and the image come from ARM RAM.
      auto list = fetch(static_cast<std::uint32_t>(r[5]) << 16 | r[6], r[7]);
      auto image = fetch(static_cast<std::uint32_t>(r[8]) << 16 | r[9], 1);
      if (!list || !image) {
        fatal(kFatalBadAddress);
        return;
      }
      if ((*image)[0] != kIdFeature) {
        fatal(kFatalBadImage);
        return;
      }
      feature_ok_ = true;
      midi_loaded_ = true;  // a MIDI synthesis can start on the voices' table write
      // Run-time parameters 0 to 8 lie in list words 4 to 12 (the MIDI buffer in 3 to 5).
      if (list->size() >= 13) {
        midi_audio().addr = static_cast<std::uint32_t>((*list)[8]) << 16 | (*list)[7];
        midi_audio().length = (*list)[9];
      }
    }
    (void)job;
    i += len;
  }
}

// A radio job may carry a conversion of the codec's ADC in its serial words:
// the pair 0x04A0 (channel + 6) << 12 | 0x0009, 0x06A0 0x0009. It is answered
// as a serial-control reply with identifier 0 (the firmware keeps the channel
// in its own order) after the job's frame.
void Dsp::burst_conversion(const std::uint16_t* r, std::size_t len, Cycles at) {
  for (std::size_t k = 2; k + 3 < len; ++k) {
    if (r[k] != 0x04A0 || (r[k + 1] & 0x0FFF) != 0x0009 || r[k + 2] != 0x06A0 || r[k + 3] != 0x0009) continue;
    const unsigned c = ((r[k + 1] >> 12) - 6) & 7;
    reply_conversion(c, 0, at);
    return;
  }
}

// The serial-control reply of a conversion of channel c: the code in bits 23..8,
// the selector 5 + c in bits 7..4 and the device address 9 in bits 3..0.
void Dsp::reply_conversion(unsigned c, std::uint16_t requester, Cycles at) {
  const unsigned sel = 5 + c % 5;
  const std::uint16_t code = adc_source ? adc_source(c) : adc[c];
  const std::uint32_t v = static_cast<std::uint32_t>(code) << 8 | sel << 4 | 9;
  // The serial-control port is no job queue: a reset of the job queues leaves
  // the conversion running; only a reset of the DSP drops it.
  const std::uint64_t gen = reset_generation_;
  the_board().events.at(at, [this, gen, requester, v] {
    if (gen != reset_generation_) return;
    send({0x8204, requester, static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v)});
  });
}

// Serial-control records: class 0x02; word 3 bit 15 asks for the value read
// back by the second frame (an ADC conversion: channel in bits 15..12 of that
// frame's low half, less 6).
void Dsp::run_serial_records(const std::vector<std::uint16_t>& w, Cycles at) {
  std::size_t i = 0;
  while (i < w.size()) {
    std::size_t len = w[i] & 0xFF;
    if ((w[i] >> 8) != 0x02 || len < 4 || i + len > w.size()) {
      fatal(kFatalProtocol);
      return;
    }
    const std::uint16_t* r = &w[i];
    for (std::size_t k = 4; k + 1 < len; k += 2)
      rf_frames_.push_back(static_cast<std::uint32_t>(r[k]) << 16 | r[k + 1]);
    keep_recent(rf_frames_, kKeepWords);
    if ((r[3] & 0x8000) && len >= 8) reply_conversion(((r[5] >> 12) - 6) & 7, r[1], at);
    i += len;
  }
}

namespace {
// Channel register word (0x21) of a radio job: ARFCN in bits 15..6.
std::uint16_t channel_arfcn(std::uint16_t hi, std::uint16_t lo) {
  std::uint32_t w = static_cast<std::uint32_t>(hi) << 16 | lo;
  return static_cast<std::uint16_t>((w >> 6) & 0x3FF);
}
}  // namespace

namespace {
// Downlink carrier of an ARFCN in MHz (GSM 05.05: P/E-GSM 900, DCS 1800, GSM 850).
double carrier_mhz(std::uint16_t arfcn) {
  if (arfcn >= 975) return 935.0 + 0.2 * (arfcn - 1024);
  if (arfcn >= 512 && arfcn <= 885) return 1805.2 + 0.2 * (arfcn - 512);
  if (arfcn >= 128 && arfcn <= 251) return 869.2 + 0.2 * (arfcn - 128);
  return 935.0 + 0.2 * arfcn;
}
std::int64_t floor_mod(std::int64_t x, std::int64_t m) { return ((x % m) + m) % m; }
std::int64_t floor_div(std::int64_t x, std::int64_t m) { return (x - floor_mod(x, m)) / m; }
// x reduced into [-m/2, m/2).
std::int64_t centred(std::int64_t x, std::int64_t m) {
  const std::int64_t r = floor_mod(x, m);
  return r >= m / 2 ? r - m : r;
}
}  // namespace

void Dsp::take_afc(std::uint16_t hi, std::uint16_t lo) {
  // Register 0x22: 0x60 in bits 23..16 with the word's top bits, the word in bits 18..6, 0x22 below.
  if ((hi & 0xFFF8) != 0x0060 || (lo & 0x3F) != 0x22) return;
  afc_word_ = static_cast<std::uint16_t>(((static_cast<std::uint32_t>(hi) << 16 | lo) >> 6) & 0x1FFF);
}

double Dsp::handset_offset_hz(std::uint16_t arfcn) const {
  const double celsius = (crystal_temperature_mdeg ? crystal_temperature_mdeg() : 25'000) / 1000.0;
  const double ppb = (crystal_ppb ? crystal_ppb(celsius) : 0.0) +
                     (static_cast<double>(afc_word_) - static_cast<double>(afc_nominal)) * afc_ppb_per_step;
  return ppb * carrier_mhz(arfcn) / 1000.0;
}

std::int32_t Dsp::heard_offset_hz(std::uint16_t arfcn) const {
  const Air& air = air_board();
  const AirCell* c = air.cell(arfcn);
  const double cell = c != nullptr ? air.freq_offset_hz_now(*c) : 0.0;
  return static_cast<std::int32_t>(std::lround(cell - handset_offset_hz(arfcn)));
}

std::uint32_t Dsp::network_frame(std::uint16_t arfcn) const {
  const AirCell* c = air_board().cell(arfcn);
  std::uint64_t f = frame();
  return c != nullptr ? Air::frame_number(*c, f) : static_cast<std::uint32_t>(f % Air::kHyperframe);
}

// Normal-burst receive: ..., CM, 0x9E94, 0x012A, Start, count, R05 (2), R21 (2), ...
bool Dsp::receive_job(const std::uint16_t* r, std::size_t len, Cycles at) {
  const std::uint16_t proc = r[2];
  if (proc != kProcRxNormal && proc != kProcRxCmi && proc != kProcRxIdle52) return false;
  std::size_t k = 3;
  while (k + 1 < len && !(r[k] == 0x9E94 && r[k + 1] == 0x012A)) ++k;
  if (k + 7 >= len) {
    fatal(kFatalProtocol);
    return true;
  }
  const std::uint16_t cm = r[k - 1];
  const unsigned start = r[k + 2] & 0x3FFF;
  const std::uint16_t arfcn = channel_arfcn(r[k + 6], r[k + 7]);
  take_afc(r[k + 8], r[k + 9]);
  const unsigned burst = (cm >> 3) & 3;
  const bool decoder = (cm & 0x20) != 0;
  const bool compare = (cm & 0x40) != 0;
  const bool copy = (cm & 0x80) != 0;
  const bool decode = decoder && burst == 3;
  // An earlier burst with the decoder on asks for an early decode, which this
  // model does not make: its record is that of a block not decoded. An earlier
  // burst with the compare flag compares the block with the one kept in the CMI
  // buffer: the same block is reported decoded at once, another as not decoded.
  // A block found the same ends the comparing reception: its later bursts that
  // still carry the compare flag are not received and give no result (layer 1
  // cancels their expectations on the early result). A burst of that block
  // without the flag is another reception (ordered after layer 1 left the
  // block, e.g. by a new mode reading every CCCH block) and is answered.
  const bool compared = compare && !decode;
  const bool early = (decoder || compare) && burst < 3;
  const std::uint16_t job = r[1];
  if (proc == kProcRxNormal) traffic_decode(arfcn, start, cm, at);
  schedule_job(
      job & 0x0F, at + static_cast<Cycles>(start % 5000) * kCyclesPerQuarterBit,
      [this, job, proc, arfcn, start, decode, early, compare, compared, copy,
       burst]() -> std::optional<std::vector<std::uint16_t>> {
        Air& air = air_board();
        const AirCell* c = air.cell(arfcn);
        // Where the window opens against the cell's frames: the cell's timing less the
        // frame boundary's moves gives its slot, its frame and the burst's offset.
        const std::int64_t off = c != nullptr ? air.offset_qb_now(*c) : 0;
        const std::int64_t in_cell = floor_mod(static_cast<std::int64_t>(start % 5000) - (off - toi_shift_), 5000);
        const std::uint8_t ts = static_cast<std::uint8_t>(((in_cell + 312) / 625) % 8);
        const std::int64_t dev = -centred(in_cell, 625);
        // Levels in 1/8 dB; the timing offset (12 on time); the frequency error such
        // that the driver's Foi_Im x 869 / Foi_Re is it in Hz.
        const std::int16_t power = measured_level(arfcn);
        const std::uint16_t snr = c != nullptr ? 0x0400 : 0x0000;
        const std::int32_t hz = c != nullptr ? heard_offset_hz(arfcn) : 0;
        const std::int32_t foi_re = hz > 27'000 || hz < -27'000 ? 0x0100 : 0x0400;
        const std::int32_t im = static_cast<std::int32_t>(std::lround(static_cast<double>(hz) * foi_re / 869.0));
        const std::int16_t foi_im = static_cast<std::int16_t>(std::clamp(im, -32768, 32767));
        const std::uint16_t toi = static_cast<std::uint16_t>(c != nullptr ? 12 + dev : 12);
        const std::uint16_t id = static_cast<std::uint16_t>(job & 0x00FF);
        std::vector<std::uint16_t> m{0,
                                     id,
                                     proc,
                                     static_cast<std::uint16_t>(power),
                                     snr,
                                     toi,
                                     static_cast<std::uint16_t>(foi_re),
                                     static_cast<std::uint16_t>(foi_im)};
        // The first frame of the cell's block in which this burst lies.
        std::uint32_t fn = network_frame(arfcn);
        if (c != nullptr) {
          const std::int64_t window = static_cast<std::int64_t>(the_board().events.now() / kCyclesPerQuarterBit);
          const std::int64_t f = floor_div(window - off - static_cast<std::int64_t>(ts) * 625 + 2500, 5000);
          fn = Air::frame_number(*c, static_cast<std::uint64_t>(f < 0 ? 0 : f));
        }
        // A block's bursts lie in consecutive frames, except on a traffic channel's
        // SACCH, whose four bursts are 26 frames apart (GSM 05.02 clause 7 table 1).
        // A PTCCH/D block's four bursts lie in the PTCCH frames (frame 12 of each 26), 26 apart.
        const bool ptcch = pdch_.active && fn % 26 == 12;
        const std::uint32_t spacing = (traffic_.active && tch_sacch_frame(fn)) || ptcch ? 26u : 1u;
        const std::uint32_t first = (fn + Air::kHyperframe - spacing * burst) % Air::kHyperframe;
        if (burst > 0 && compare && ended_block_ && ended_block_->first == arfcn && ended_block_->second == first)
          return std::nullopt;
        auto cell_block = [&]() -> std::optional<AirBlock> {
          auto block = air.receive(arfcn, ts, first);
          if (block &&
              (c == nullptr || c->level_dbm < sensitivity_dbm || (block_error && block_error(arfcn, ts, first))))
            block.reset();
          return block;
        };
        std::optional<AirBlock> same;
        if (compared && cmi_block_) {
          same = cell_block();
          if (same && same->data != *cmi_block_) same.reset();
          if (same) ended_block_ = std::make_pair(arfcn, first);
        }
        if (early && !same) {
          m.push_back(0x0700);  // RxQual
          m.push_back(0x0001);  // CS_info, Bfi: not decoded
          for (std::size_t i = 0; i < 12; ++i) m.push_back(0);
          m.push_back(0);  // Foi
        } else if (!decode && !same) {
          m.push_back(0);  // Foi, computed by the driver
        } else {
          auto block = same ? same : cell_block();
          if (block && decode && copy) cmi_block_ = block->data;
          // On the PCCCH the MAC header's USF tells whether the next uplink block is a PRACH block.
          if (decode && pdch_.active && pdch_.mode == 0x10) pccch_usf_ = block ? block->data[0] & 7 : -1;
          m.push_back(block ? 0 : 0x0700);        // RxQual
          m.push_back(block ? 0x0000 : 0x0001);   // CS_info, Bfi
          for (std::size_t i = 0; i < 12; ++i) {  // two octets a word, the first in the high byte
            std::uint16_t a = block ? block->data[2 * i] : 0;
            std::uint16_t b = block && 2 * i + 1 < 23 ? block->data[2 * i + 1] : 0;
            m.push_back(static_cast<std::uint16_t>(a << 8 | b));
          }
          m.push_back(0);  // Foi
        }
        m[0] = static_cast<std::uint16_t>(0x8100 | m.size());
        return m;
      });
  return true;
}

// Access burst: A, [0x0001], B, information, 0x2000, T, 0x0026/0x0022, R21 (2), ...
bool Dsp::access_burst_job(const std::uint16_t* r, std::size_t len, Cycles at) {
  const std::uint16_t a = static_cast<std::uint16_t>(r[2] & ~0x1000);
  if (a != HW_DSPJOB_TX_ACCESS && a != HW_DSPJOB_TX_ACCESS_EXT && a != HW_DSPJOB_TX_ACCESS_RAMP &&
      a != HW_DSPJOB_TX_ACCESS_EXT_RAMP)
    return false;
  const std::size_t o = (r[2] & 0x1000) ? 1 : 0;
  if (len < 10 + o) {
    fatal(kFatalProtocol);
    return true;
  }
  const std::uint8_t info = static_cast<std::uint8_t>(r[4 + o]);
  const unsigned t = r[6 + o] & 0x3FFF;
  const std::uint16_t arfcn = channel_arfcn(r[8 + o], r[9 + o]);
  const std::uint64_t gen = generation_;
  the_board().events.at(at + static_cast<Cycles>(t % 5000) * kCyclesPerQuarterBit, [this, gen, arfcn, t, info] {
    if (gen != generation_) return;
    std::uint8_t ts = 0;
    std::uint32_t fn = 0;
    keep_tx(arfcn, t, true, 0, ts, fn);
    air_board().transmit(arfcn, ts, fn, AirChannel::kRach, {info});
  });
  return true;
}

// A burst leaving now: its timeslot is the one whose nominal start lies nearest
// to the transmit time (the advance is at most 63 bits plus the radio delay);
// the uplink runs three timeslots behind the downlink of the same number.
void Dsp::keep_tx(std::uint16_t arfcn, unsigned t, bool access, unsigned burst, std::uint8_t& ts, std::uint32_t& fn) {
  const unsigned slot = ((t % 5000) + 312) / 625;
  // The timeslot against the cell's frame: the frame boundary may have been
  // moved to the own timeslot (a channel on timeslot n is served from n x 625
  // quarter bits), as for the receive windows.
  const AirCell* c = air_board().cell(arfcn);
  const std::int64_t off = c != nullptr ? air_board().offset_qb_now(*c) : toi_shift_;
  const std::int64_t in_cell = floor_mod(static_cast<std::int64_t>(t % 5000) - (off - toi_shift_), 5000);
  ts = static_cast<std::uint8_t>((((in_cell + 312) / 625) + 5) % 8);
  fn = network_frame(arfcn);
  tx_.push_back(TxBurst{arfcn, ts, fn, access, static_cast<std::uint8_t>(burst), ramp_peak_,
                        static_cast<std::int16_t>(static_cast<int>(slot * 625) - static_cast<int>(t % 5000))});
  keep_recent(tx_, kKeepBursts);
}

std::int16_t Dsp::measured_level(std::uint16_t arfcn) const {
  double mw = std::pow(10.0, noise_floor_dbm / 10.0);
  if (const AirCell* c = air_board().cell(arfcn)) mw += std::pow(10.0, c->level_dbm / 10.0);
  return static_cast<std::int16_t>(std::lround(80.0 * std::log10(mw)));
}

namespace {
bool is_fcch_frame(std::uint32_t fn) {
  const std::uint32_t t3 = fn % 51;
  return t3 % 10 == 0 && t3 <= 40;
}
bool is_sch_frame(std::uint32_t fn) {
  const std::uint32_t t3 = fn % 51;
  return t3 % 10 == 1 && t3 <= 41;
}
// The two data words of a decoded SCH: GSM 05.02's 25 information bits (BSIC,
// T1, T2, T3') from the first, eight to an octet from its top bit, the 25th
// alone in the low bit of the fourth octet; octets two to a word, the first in
// the low byte.
std::array<std::uint16_t, 2> sch_words(const AirSch& s) {
  const std::uint16_t d0 =
      static_cast<std::uint16_t>((s.bsic & 0x3F) << 2 | ((s.t1 >> 9) & 3) | ((s.t1 >> 1) & 0xFF) << 8);
  const std::uint16_t d1 =
      static_cast<std::uint16_t>((s.t1 & 1) << 7 | (s.t2 & 0x1F) << 2 | ((s.t3p >> 1) & 3) | (s.t3p & 1) << 8);
  return {d0, d1};
}
constexpr std::int64_t kQbPerFrame = 5000;
}  // namespace

// Frequency-burst search: 0x1118 id 0x4044 DCI DCQ 0x8000 0 CM 0x9894 0 0 0 Start 0x002C R05 R21 ...;
// continued (0x4048) and stopped (0x404C) by 0x1105 id proc window-start count.
bool Dsp::search_job(const std::uint16_t* r, std::size_t len, Cycles at) {
  const std::uint16_t proc = r[2];
  if (proc == HW_DSPJOB_FB_SEARCH_GO_ON) return true;  // the search goes on
  if (proc == HW_DSPJOB_FB_SEARCH_STOP) {
    if (!search_.active) return true;
    const std::uint64_t serial = search_.serial;
    const std::uint64_t gen = generation_;
    const unsigned stop = len >= 4 ? r[3] & 0x3FFF : 0;
    // Not found by the end of the window: the search reports so.
    the_board().events.at(at + static_cast<Cycles>(stop % 5000) * kCyclesPerQuarterBit, [this, gen, serial] {
      if (gen != generation_ || !search_.active || search_.serial != serial) return;
      search_.active = false;
      send({0x8105, search_.id, HW_DSPJOB_FB_SEARCH, 0x8000, 0x0000});
    });
    return true;
  }
  if (proc != HW_DSPJOB_FB_SEARCH) return false;
  if (len < 18) {
    fatal(kFatalProtocol);
    return true;
  }
  const bool sch_immediate = (r[7] & 0x2000) != 0;
  const unsigned start = r[12] & 0x3FFF;
  const std::uint16_t arfcn = channel_arfcn(r[16], r[17]);
  if (len >= 20) take_afc(r[18], r[19]);
  search_ = Search{true, ++search_serial_, r[1], arfcn};
  const AirCell* c = air_board().cell(arfcn);
  if (c == nullptr || c->level_dbm < sensitivity_dbm) return true;  // only the stop ends it
  // The window opens at the start quarter bit of the frame the job runs in.
  const std::int64_t w = static_cast<std::int64_t>(at / kCyclesPerQuarterBit) + start % 5000;
  const std::int64_t f0 = w / kQbPerFrame;
  for (std::int64_t f = f0 - 1; f <= f0 + 52; ++f) {
    const std::int64_t pos = f * kQbPerFrame + air_board().offset_qb_now(*c);
    const std::uint32_t fn = Air::frame_number(*c, static_cast<std::uint64_t>(f < 0 ? 0 : f));
    if (pos < w || f < 0 || !is_fcch_frame(fn)) continue;
    const std::uint64_t serial = search_.serial;
    const std::uint64_t gen = generation_;
    const std::uint16_t toi = static_cast<std::uint16_t>((pos - w) / 4);
    const Cycles found_at = static_cast<Cycles>(pos + 625) * kCyclesPerQuarterBit;
    the_board().events.at(found_at, [this, gen, serial, toi, sch_immediate, arfcn, fn, pos] {
      if (gen != generation_ || !search_.active || search_.serial != serial) return;
      search_.active = false;
      send({0x8105, search_.id, HW_DSPJOB_FB_SEARCH, 0x8001, toi});
      if (!sch_immediate) return;
      const std::uint16_t id = search_.id;
      the_board().events.at(static_cast<Cycles>(pos + kQbPerFrame + 625) * kCyclesPerQuarterBit,
                            [this, gen, id, arfcn, fn] {
                              if (gen != generation_) return;
                              auto sch = air_board().sch(arfcn, (fn + 1) % Air::kHyperframe);
                              std::array<std::uint16_t, 2> d{};
                              if (sch) d = sch_words(*sch);
                              send({0x810B, id, HW_DSPJOB_FB_SEARCH, static_cast<std::uint16_t>(sch ? 0x0400 : 0), 46,
                                    static_cast<std::uint16_t>(sch ? 0 : 1), d[0], d[1], 0, 0, 0});
                            });
    });
    break;
  }
  return true;
}

// SCH receive: 0x1113 id 0x4040 DCI DCQ 0x9E94 0x014E window-start count R05 R21 ...; the
// burst is expected 34 quarter bits into the window.
bool Dsp::sch_job(const std::uint16_t* r, std::size_t len, Cycles at) {
  if (r[2] != HW_DSPJOB_SCH_RECEIVE) return false;
  if (len < 13) {
    fatal(kFatalProtocol);
    return true;
  }
  // The window start is a 14-bit two's complement quarter bit: a burst expected within the first
  // 34 quarter bits of the frame opens its window in the frame before.
  const std::int64_t raw = r[7] & 0x3FFF;
  const std::int64_t win = raw >= 0x2000 ? raw - 0x4000 : raw % 5000;
  const std::uint16_t arfcn = channel_arfcn(r[11], r[12]);
  if (len >= 15) take_afc(r[13], r[14]);
  const std::uint16_t id = r[1];
  const std::int64_t expect = static_cast<std::int64_t>(at / kCyclesPerQuarterBit) + win + 34;
  schedule_job(id & 0x0F, static_cast<Cycles>(expect + 625) * kCyclesPerQuarterBit,
               [this, id, arfcn, expect]() -> std::optional<std::vector<std::uint16_t>> {
                 const AirCell* c = air_board().cell(arfcn);
                 std::vector<std::uint16_t> m{0x8110, id, HW_DSPJOB_SCH_RECEIVE, 0, 0, 46, 0x0400, 0, 1, 0, 0, 0, 0, 0,
                                              0,      0};
                 if (c == nullptr || c->level_dbm < sensitivity_dbm) return m;
                 // The cell frame that starts nearest to the expected position.
                 const std::int32_t off = air_board().offset_qb_now(*c);
                 const std::int64_t rel = expect - off;
                 const std::int64_t f = (rel + kQbPerFrame / 2) / kQbPerFrame;
                 const std::int64_t delta = f * kQbPerFrame + off - expect;
                 if (f < 0 || delta < -34 || delta > 34) return m;
                 const std::uint32_t fn = Air::frame_number(*c, static_cast<std::uint64_t>(f));
                 if (!is_sch_frame(fn)) return m;
                 auto sch = air_board().sch(arfcn, fn);
                 const auto d = sch_words(*sch);
                 m[4] = 0x0400;                                  // Snr
                 m[5] = static_cast<std::uint16_t>(46 + delta);  // Toi
                 m[8] = 0;                                       // Bfi
                 m[9] = d[0];
                 m[10] = d[1];
                 return m;
               });
  return true;
}

// Power measurement: 0x1114 id 0x402C Pref DCI DCQ 0x9094 0x0050 Start 0x000E R05 R21 ...;
// interference: 0x1119 id 0x4034 Pref DCI DCQ 0x9094 0x0138 n Start count R05 R21 ...
bool Dsp::measure_job(const std::uint16_t* r, std::size_t len, Cycles at) {
  const std::uint16_t proc = r[2];
  if (proc == HW_DSPJOB_FREQ_MEASURE) {
    // Frequency measurement: 0x1114 id 0x4024 3 DCI DCQ 0x9894 0x0138 Start 8 R05 R21 ...; the quality
    // (0: no frequency burst in the window) and the frequency error heard, in Hz. The window
    // hears a frequency burst only when one of the cell's starts within a timeslot of its start.
    if (len < 14) {
      fatal(kFatalProtocol);
      return true;
    }
    const std::uint16_t arfcn = channel_arfcn(r[12], r[13]);
    if (len >= 16) take_afc(r[14], r[15]);
    const std::uint16_t id = r[1];
    const unsigned start = r[8] & 0x3FFF;
    const std::int64_t w = static_cast<std::int64_t>(at / kCyclesPerQuarterBit) + start % 5000;
    schedule_job(id & 0x0F, at + static_cast<Cycles>(start % 5000) * kCyclesPerQuarterBit,
                 [this, id, arfcn, w]() -> std::optional<std::vector<std::uint16_t>> {
                   const AirCell* c = air_board().cell(arfcn);
                   bool heard = false;
                   if (c != nullptr && c->level_dbm >= sensitivity_dbm) {
                     const std::int64_t off = air_board().offset_qb_now(*c);
                     const std::int64_t f0 = floor_div(w - off, kQbPerFrame);
                     for (std::int64_t f = f0 - 1; f <= f0 + 1 && !heard; ++f) {
                       const std::int64_t pos = f * kQbPerFrame + off;
                       heard = f >= 0 && pos - w <= 625 && w - pos <= 625 &&
                               is_fcch_frame(Air::frame_number(*c, static_cast<std::uint64_t>(f)));
                     }
                   }
                   const std::int32_t hz = heard ? std::clamp(heard_offset_hz(arfcn), -32768, 32767) : 0;
                   return std::vector<std::uint16_t>{0x8105, id, HW_DSPJOB_FREQ_MEASURE,
                                                     static_cast<std::uint16_t>(heard ? 0x0400 : 0),
                                                     static_cast<std::uint16_t>(static_cast<std::int16_t>(hz))};
                 });
    return true;
  }
  if (proc != HW_DSPJOB_POWER_MEASURE && proc != HW_DSPJOB_INTERFERENCE) return false;
  const bool interf = proc == HW_DSPJOB_INTERFERENCE;
  const std::size_t k = interf ? 13 : 12;
  if (len < k + 2) {
    fatal(kFatalProtocol);
    return true;
  }
  const std::uint16_t arfcn = channel_arfcn(r[k], r[k + 1]);
  if (len >= k + 4) take_afc(r[k + 2], r[k + 3]);
  const unsigned start = r[interf ? 9 : 8] & 0x3FFF;
  const unsigned n = interf ? (r[8] > 8 ? 8u : r[8]) : 1u;
  const std::uint16_t id = r[1];
  schedule_job(id & 0x0F, at + static_cast<Cycles>(start % 5000) * kCyclesPerQuarterBit,
               [this, id, proc, arfcn, n, interf]() -> std::optional<std::vector<std::uint16_t>> {
                 const std::uint16_t level = static_cast<std::uint16_t>(measured_level(arfcn));
                 std::vector<std::uint16_t> m{0, id, proc};
                 m.insert(m.end(), n, level);
                 if (!interf) m.push_back(0);
                 m[0] = static_cast<std::uint16_t>(0x8100 | m.size());
                 return m;
               });
  return true;
}

// Normal-burst transmit: 0x1120 id 0x606C buffer TSC CM 0x2000 buffer2 T 0x0024 R21 R22 R23 PA words ...
bool Dsp::transmit_job(const std::uint16_t* r, std::size_t len, Cycles at) {
  if (r[2] != HW_DSPJOB_TX_NORMAL) return false;
  if (len < 12) {
    fatal(kFatalProtocol);
    return true;
  }
  const unsigned burst = (r[5] >> 3) & 3;
  const unsigned channel_mode = (r[5] >> 10) & 7;
  const bool half = channel_mode == 2 || channel_mode == 5;
  const bool cch = r[3] == 0xAAFD + 8 * burst;  // the CCH encoder's buffer
  const unsigned t = r[8] & 0x3FFF;
  const std::uint16_t arfcn = channel_arfcn(r[10], r[11]);
  const std::uint16_t id = r[1];
  schedule_job(id & 0x0F, at + static_cast<Cycles>(t % 5000) * kCyclesPerQuarterBit,
               [this, id, arfcn, t, burst, cch, half]() -> std::optional<std::vector<std::uint16_t>> {
                 std::uint8_t ts = 0;
                 std::uint32_t fn = 0;
                 keep_tx(arfcn, t, false, burst, ts, fn);
                 const bool sacch = traffic_.active && tch_sacch_frame(fn);
                 if (sacch) {
                   // The traffic channel's SACCH: its block goes with the fourth burst, at
                   // the frame of the first, 78 frames earlier.
                   if (burst == 0) sacch_tx_fn_ = fn;
                   if (burst == 3 && encoded_ok_) {
                     encoded_ok_ = false;
                     air_board().transmit(arfcn, ts, sacch_tx_fn_, AirChannel::kTchF,
                                          std::vector<std::uint8_t>(encoded_.begin(), encoded_.end()));
                   }
                 } else {
                   if (burst == 0) tx_block_fn_ = fn;
                   if (cch) traffic_transmit(arfcn, ts, tx_block_fn_, burst, half);
                 }
                 if (cch && burst == 3 && encoded_ok_ && !traffic_.active) {
                   encoded_ok_ = false;
                   air_board().transmit(arfcn, ts, tx_block_fn_, AirChannel::kSdcch,
                                        std::vector<std::uint8_t>(encoded_.begin(), encoded_.end()));
                 }
                 // Only a traffic block's first burst is reported (its job in queue 1:
                 // whether the frame went out, for the uplink DTX count). A signalling
                 // channel's transmit jobs (queue 1 for burst 0, queue 7 for the others)
                 // deliver no result, and layer 1 expects none for them.
                 if ((id & 0x0F) != 1 || !cch || !traffic_.active) return std::nullopt;
                 return std::vector<std::uint16_t>{0x8103, id, HW_DSPJOB_TX_NORMAL};
               });
  return true;
}

void Dsp::apply_result_knobs(std::vector<std::uint16_t>& msg, bool& drop) {
  drop = false;
  if (drop_next_result) {
    drop_next_result = false;
    drop = true;
    return;
  }
  if (oversize_next_result) {
    msg.insert(msg.end(), oversize_next_result, 0xEEEE);
    msg[0] = static_cast<std::uint16_t>((msg[0] & 0xFF00) | (msg.size() & 0xFF));
    oversize_next_result = 0;
  }
}

void Dsp::schedule_job(unsigned queue, Cycles at, std::function<std::optional<std::vector<std::uint16_t>>()> build) {
  if (queue >= queue_last_.size()) queue = 0;
  if (at < queue_last_[queue]) at = queue_last_[queue];
  queue_last_[queue] = at;
  std::uint64_t gen = generation_;
  the_board().events.at(at, [this, gen, build = std::move(build)] {
    if (gen != generation_) return;
    auto msg = build();
    if (!msg) return;
    bool drop = false;
    apply_result_knobs(*msg, drop);
    if (!drop) send(*msg);
  });
}

void Dsp::schedule_result(unsigned queue, Cycles at, std::vector<std::uint16_t> msg) {
  if (queue >= queue_last_.size()) queue = 0;
  if (at < queue_last_[queue]) at = queue_last_[queue];
  queue_last_[queue] = at;
  bool drop = false;
  apply_result_knobs(msg, drop);
  if (drop) return;
  std::uint64_t gen = generation_;
  the_board().events.at(at, [this, gen, msg] {
    if (gen == generation_) send(msg);
  });
}

// ---- Tone generator ----------------------------------------------------------------------------
namespace {
ToneSlot slot_from(const std::uint16_t* w) {
  ToneSlot s;
  s.ampl_input = w[0];
  s.start_att = w[1];
  s.start_att_inc = w[2];
  for (int k = 0; k < 3; ++k) {
    s.partial[k].cos_omega = static_cast<std::int16_t>(w[3 + 4 * k]);
    s.partial[k].sin_omega = static_cast<std::int16_t>(w[4 + 4 * k]);
    s.partial[k].decay = w[5 + 4 * k];
    s.partial[k].ampl = w[6 + 4 * k];
  }
  s.ack_tone = w[15];
  return s;
}
}  // namespace

void Dsp::tone_info(std::uint16_t info) { send({0xC004, 0x0000, info, 0x0000}); }

void Dsp::tone_start(std::uint32_t addr, unsigned count, Cycles at) {
  tone_addr_ = addr;
  tone_count_ = count;
  const std::uint64_t gen = generation_;
  the_board().events.at(at, [this, gen] {
    if (gen != generation_) return;
    auto words = fetch(tone_addr_, tone_count_ * 16);
    if (!words) return;
    std::array<ToneSlot, ToneGenerator::kSlots> slots{};
    for (std::size_t i = 0; i < tone_count_ && i < slots.size(); ++i) slots[i] = slot_from(words->data() + 16 * i);
    tone_.on_half = [this](int) { tone_info(0x1002); };
    tone_.on_end = [this] { tone_info(0x1001); };
    ++tone_starts_;
    tone_.start(slots);
    if (!tone_.running()) return;  // an empty sequence ended at once
    if (!tone_stepping_) {
      tone_stepping_ = true;
      tone_step();
    }
  });
}

void Dsp::tone_stop(Cycles at) {
  const std::uint64_t gen = generation_;
  the_board().events.at(at, [this, gen] {
    if (gen != generation_ || !tone_.running()) return;
    tone_.stop();
    tone_info(0x1001);
  });
}

// Every 20 ms while the generator runs: the slots are read again from ARM RAM
// (the player refills acknowledged halves), then 160 samples are played.
void Dsp::tone_step() {
  if (!tone_.running()) {
    tone_stepping_ = false;
    return;
  }
  if (auto words = fetch(tone_addr_, tone_count_ * 16)) {
    for (std::size_t i = 0; i < tone_count_ && i < ToneGenerator::kSlots; ++i)
      if (i != tone_.slot()) tone_.write_slot(i, slot_from(words->data() + 16 * i));
  }
  std::vector<std::int16_t> pcm;
  tone_.render(ToneGenerator::kSamplesPerUnit, pcm);
  the_board().audio.play(pcm, the_board().events.now());
  const std::uint64_t gen = generation_;
  the_board().events.after(from_ms(20), [this, gen] {
    if (gen == generation_)
      tone_step();
    else
      tone_stepping_ = false;
  });
}

// ---- Audio features and MIDI synthesis -------------------------------------------------------------
void Dsp::feature_ack(std::uint16_t feature) { send({0xA002, static_cast<std::uint16_t>(0x03E0 | (feature & 0xF))}); }

void Dsp::midi_info(std::uint16_t info, std::uint16_t w, std::uint16_t s) { send({0xC005, 0x0000, info, w, s}); }

// Every 200 ms while the synthesis runs: one status report, playing (0) or paused (2).
void Dsp::midi_step() {
  if (!midi_running_) {
    midi_stepping_ = false;
    return;
  }
  ++midi_reports_;
  if (!midi_paused_) {
    ++midi_frames_;
    MidiAudio& m = midi_audio();
    if (m.pos < m.pcm.size()) {
      const std::size_t n = std::min(kMidiStepSamples, m.pcm.size() - m.pos);
      the_board().audio.play(std::span<const std::int16_t>(m.pcm.data() + m.pos, n), the_board().events.now());
      m.pos += n;
    }
  }
  midi_info(0x1015, midi_frames_, midi_paused_ ? 2 : 0);
  const std::uint64_t gen = generation_;
  the_board().events.after(from_ms(200), [this, gen] {
    if (gen == generation_)
      midi_step();
    else
      midi_stepping_ = false;
  });
}

std::uint32_t Dsp::bind(const void* buffer, std::uint32_t length) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  for (Binding& b : bindings_)
    if (b.host == p) {
      if (length > b.length) break;  // grown: a fresh binding
      return b.addr;
    }
  std::uint32_t addr = next_addr_;
  next_addr_ = (next_addr_ + length + 15) & ~15u;
  if (next_addr_ >= 0x20000000) return 0;  // no DSP-visible address left
  bindings_.push_back({addr, p, length});
  return addr;
}

std::optional<std::vector<std::uint16_t>> Dsp::fetch(std::uint32_t addr, std::uint32_t words) const {
  std::uint64_t bytes = 2ull * words;
  for (const Binding& b : bindings_) {
    if (addr < b.addr || addr - b.addr >= b.length) continue;
    if (bytes > b.length - (addr - b.addr)) return std::nullopt;
    std::vector<std::uint16_t> out(words);
    if (words) std::memcpy(out.data(), b.host + (addr - b.addr), bytes);
    return out;
  }
  return std::nullopt;
}

std::uint8_t* Dsp::ram(std::uint32_t addr, std::uint32_t bytes) const {
  for (const Binding& b : bindings_) {
    if (addr < b.addr || addr - b.addr >= b.length) continue;
    if (bytes > b.length - (addr - b.addr)) return nullptr;
    // The binding names ARM RAM that the DSP also writes (decoded blocks, LLC frames).
    return const_cast<std::uint8_t*>(b.host) + (addr - b.addr);
  }
  return nullptr;
}

void Dsp::map_windows(Bus& bus) {
  static TimeBase tb(*this);  // one board, one time base
  bus.map(map::kDspPortBase, map::kDspPortSize, this, "dsp-port");
  bus.map(map::kTimeBaseBase, map::kTimeBaseSize, &tb, "time-base");
}

Dsp& dsp_board() { return the_board().dsp; }

void set_midi_renderer(MidiRenderer renderer) { midi_audio().renderer = std::move(renderer); }

}  // namespace board

std::uint32_t hw_dsp_bind(const void* buffer, std::uint32_t length) { return board::dsp_board().bind(buffer, length); }
bool hw_dsp_write8(std::uint32_t addr, std::uint8_t value) {
  std::uint8_t* p = board::dsp_board().ram(addr, 1);
  if (p == nullptr) return false;
  *p = value;
  return true;
}
