// The MIDI synthesizer engine behind the Dmi_*_SM operations. A prepared file
// is rendered once (FluidSynth, 8 kHz); after the session opens and the start is
// confirmed, the engine hands the DSP one 200-ms output buffer every 200 ms of
// simulated time (hw_audio_out) and reports it through the buffer callback; a
// play-once melody ends with the stop indication, a repeating one starts again
// with the loop indication. Confirmations come 20 ms after their request. The
// engine's clock is a device event of the board, so its callbacks run outside
// the caller's task, as the engine's context does on the handset.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dmidi.h"
#include "hw.h"
#include "midi_synth.h"

namespace {

constexpr std::uint64_t kCyclesPerMs = 13'000;
constexpr std::uint64_t kConfirmDelay = 20 * kCyclesPerMs;
constexpr std::uint64_t kBufferPeriod = 200 * kCyclesPerMs;
constexpr std::size_t kBufferSamples = 1600;  // 200 ms at 8 kHz

enum class State { kIdle, kPrepared, kStarting, kStarted, kPlaying, kPaused };

struct Engine {
  t_dmi_Callback start_cnf = nullptr, stop_ind = nullptr, loop_ind = nullptr;
  t_dmi_BufferCallback buffer_ready = nullptr;
  t_dmi_ErrorCallback error = nullptr;
  std::vector<std::int16_t> pcm;
  std::size_t pos = 0;
  std::uint8_t play_mode = 0;
  std::uint16_t gain = 0;
  std::uint16_t index = 0;
  State state = State::kIdle;
  std::uint64_t generation = 0;  // events of an earlier melody or state are dropped
  std::vector<std::string> log;
};

Engine& engine() {
  static Engine e;
  return e;
}

struct Pending {
  std::uint64_t generation;
  std::function<void()> action;
};
// Actions waiting for their device event, by number (owned here, so one that
// never fires is freed with the engine).
std::map<std::uintptr_t, Pending>& pending() {
  static std::map<std::uintptr_t, Pending> p;
  return p;
}

void run_pending(void* ctx) {
  auto& all = pending();
  auto it = all.find(reinterpret_cast<std::uintptr_t>(ctx));
  if (it == all.end()) return;
  Pending p = std::move(it->second);
  all.erase(it);
  if (p.generation == engine().generation) p.action();
}

void later(std::uint64_t cycles, std::function<void()> action) {
  static std::uintptr_t next = 0;
  const std::uintptr_t id = ++next;
  pending().emplace(id, Pending{engine().generation, std::move(action)});
  hw_device_after(cycles, run_pending, reinterpret_cast<void*>(id));
}

void note(const std::string& s) {
  auto& log = engine().log;
  if (log.size() < 4096) log.push_back(s);
}

void tick() {
  Engine& e = engine();
  if (e.state != State::kPlaying) return;
  if (e.pos >= e.pcm.size()) {
    if (e.play_mode != 0 && !e.pcm.empty()) {
      e.pos = 0;
      if (e.loop_ind) e.loop_ind();
    } else {
      e.state = State::kIdle;
      ++e.generation;
      note("end");
      if (e.stop_ind) e.stop_ind();
      return;
    }
  }
  const std::size_t n = std::min(kBufferSamples, e.pcm.size() - e.pos);
  hw_audio_out(e.pcm.data() + e.pos, n);
  e.pos += n;
  const std::uint16_t i = e.index;
  e.index = static_cast<std::uint16_t>((e.index + 1) & 1);
  if (e.buffer_ready) e.buffer_ready(i, 0);
  later(kBufferPeriod, tick);
}

}  // namespace

namespace midi {
std::vector<std::string> dmi_log() { return engine().log; }
void dmi_clear_log() { engine().log.clear(); }
}  // namespace midi

void Dmi_start1_SM(t_dmi_Callback pp_StartCnf, t_dmi_BufferCallback pp_BufferReady, t_dmi_Callback pp_StopInd,
                   t_dmi_Callback pp_LoopInd, t_dmi_ErrorCallback pp_Error, const u8* pp_Melody, u32 vp_Size,
                   u8 vp_PlayMode, u16 vp_DspGain) {
  Engine& e = engine();
  ++e.generation;
  e.start_cnf = pp_StartCnf;
  e.buffer_ready = pp_BufferReady;
  e.stop_ind = pp_StopInd;
  e.loop_ind = pp_LoopInd;
  e.error = pp_Error;
  e.play_mode = vp_PlayMode;
  e.gain = vp_DspGain;
  e.pos = 0;
  e.index = 0;
  e.pcm.clear();
  note("start1 mode " + std::to_string(vp_PlayMode) + " gain " + std::to_string(vp_DspGain));
  if (pp_Melody == nullptr) {
    e.state = State::kIdle;
    later(kConfirmDelay, [] {
      if (engine().error) engine().error(1);
    });
    return;
  }
  midi::Rendering r = midi::render_smf(std::span<const std::uint8_t>(pp_Melody, vp_Size), midi::AudioRate);
  if (r.error != midi::SmfError::kOk || !r.failure.empty()) {
    note("refused: " + (r.failure.empty() ? std::string(midi::describe(r.error)) : r.failure));
    e.state = State::kIdle;
    later(kConfirmDelay, [] {
      if (engine().error) engine().error(2);
    });
    return;
  }
  e.pcm = std::move(r.samples);
  e.state = State::kPrepared;
}

void Dmi_start2_SM() {
  Engine& e = engine();
  note("start2");
  if (e.state != State::kPrepared) return;
  e.state = State::kStarting;
  later(kConfirmDelay, [] {
    engine().state = State::kStarted;
    if (engine().start_cnf) engine().start_cnf();
  });
}

void Dmi_start3_SM() {
  Engine& e = engine();
  note("start3");
  if (e.state != State::kStarted) return;
  e.state = State::kPlaying;
  tick();
}

void Dmi_Stop_SM(t_dmi_Callback pp_StopCnf) {
  Engine& e = engine();
  note("stop");
  ++e.generation;
  e.state = State::kIdle;
  later(kConfirmDelay, [pp_StopCnf] {
    if (pp_StopCnf) pp_StopCnf();
  });
}

void Dmi_Pause_SM(t_dmi_Callback pp_PauseCnf) {
  Engine& e = engine();
  note("pause");
  if (e.state == State::kPlaying) {
    ++e.generation;
    e.state = State::kPaused;
  }
  later(kConfirmDelay, [pp_PauseCnf] {
    if (pp_PauseCnf) pp_PauseCnf();
  });
}

void Dmi_Resume_SM(t_dmi_Callback pp_ResumeCnf) {
  Engine& e = engine();
  note("resume");
  const bool v_Paused = e.state == State::kPaused;
  if (v_Paused) {
    ++e.generation;
    e.state = State::kPlaying;
  }
  later(kConfirmDelay, [pp_ResumeCnf, v_Paused] {
    if (pp_ResumeCnf) pp_ResumeCnf();
    if (v_Paused) tick();
  });
}

void Dmi_200ms_buffer_ready_SM(u16, u16) {}

void Dmi_Set_Dsp_Gain_SM(u16 vp_Gain) {
  engine().gain = vp_Gain;
  note("gain " + std::to_string(vp_Gain));
}
