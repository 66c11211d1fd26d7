// The melody process in a booted handset: requests made from a placeholder
// task, the audio path manager's part (it calls the session's DSP function
// when it opens a melody session) played by the rig while that module runs as
// its stand-in, and the DSP's end of a tone sequence reported as its driver does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "din0init.h"
#include "dsp.h"
#include "hen.h"
#include "hau.h"
#include "hmel.h"
#include "power_rig.h"
#include "stubs_in_use.h"

namespace mel_test {

inline constexpr std::uint8_t kCaller = 60;  // a placeholder process (test tool, task 18)
inline constexpr std::uint8_t kMel = 12, kHau = 13;

inline bool hau_is_stub() {
  for (const char* s : k_StubsInUse)
    if (s != nullptr && std::string_view(s) == "hau") return true;
  return false;
}

class MelRig : public power_rig::Rig {
 public:
  void start(u8 id, u8 level, u8 priority, u8* data = nullptr) {
    call_in(kCaller, [=] { hmel1_20SendStartMessageExt(id, level, priority, 0, 0, 1, data); });
    settle();
  }
  void stop(u8 player, u8 type) {
    call_in(kCaller, [=] { hmel1_21SendStopMessage(player, type); });
    settle();
  }
  // Opens of melody sessions the audio path manager received so far.
  std::size_t opens() const { return count_to(kHau, MOBI_HAU_OPEN_REQ); }
  std::size_t closes() const { return count_to(kHau, MOBI_HAU_CLOSE_REQ); }
  std::size_t count_to(std::uint8_t process, std::uint16_t type) const {
    std::size_t n = 0;
    for (const auto& r : received())
      if (r.process == process && r.type == type) ++n;
    return n;
  }
  // Melody volumes sent to the audio path manager (HAU_SET_VOLUME_REQ, session 1), oldest first.
  std::vector<int> volumes() const {
    std::vector<int> v;
    for (const auto& r : received())
      if (r.process == kHau && r.type == HAU_SET_VOLUME_REQ && r.from == kMel && r.body[1] == 1) v.push_back(r.body[0]);
    return v;
  }
  // The audio path manager's open of the newest melody session: it calls the
  // session's DSP function (the stand-in of that module does not).
  void hau_opens() {
    if (!hau_is_stub()) {
      settle();
      return;
    }
    const power_rig::Received* r = last_to(kHau, MOBI_HAU_OPEN_REQ);
    ASSERT_NE(r, nullptr) << "no melody session was opened";
    t_AudioConfig config{};
    ASSERT_GE(r->full.size(), sizeof config);
    std::memcpy(&config, r->full.data(), sizeof config);
    ASSERT_EQ(config.v_AudioType, HAU_MELODY);
    t_hau_DSPFunction fn = config.u_Config.st_MelConfig.p_DSPFunctionToCall;
    u16* notes = config.u_Config.st_MelConfig.p_MeloNotes;
    ASSERT_NE(fn, nullptr);
    call_in(kCaller, [=] { fn(10, notes); });
    settle();
  }
  // The DSP's report that the running tone sequence has ended (information 0x1001).
  void dsp_ends() {
    at_interrupt([] {
      if (v_dsp_ToneCounter > 0) --v_dsp_ToneCounter;
      v_dsp_ToneActive = 0;
      hmel1_38MelodyEndingTreatment(v_mel_buffer_audio, 1);
    });
    settle();
  }
  static u8 current(u8 instance = 0) { return a_hmel_Instance[instance].v_hm_CurrentMelody; }
  static u8 finite_queued(u8 instance = 0) { return a_hmel_Instance[instance].v_hm_FiniteCount; }
  static u8 finite_at(std::size_t i) {
    return a_hmel_Instance[0].p_hm_FiniteMelodyQueue[i] ? a_hmel_Instance[0].p_hm_FiniteMelodyQueue[i]->v_MelodyId : 0;
  }
  static u8 endless_queued() {
    const t_hm_StartMelodyReq* p = a_hmel_Instance[0].p_hm_InfiniteMelodyQueue;
    return p ? p->v_MelodyId : 0;
  }
};

// A handset started by the charger: the DSP runs and the frame interrupt hands it a buffer every frame.
class AudioRig : public MelRig {
 public:
  AudioRig() {
    v_din_PowerOnCause = 4;
    pmu().set_charger_at_power_up();
    send(0, 10, HARI_ENV_INIT_ON_REQ);
    settle_long();
    EXPECT_EQ(board::dsp_board().phase(), board::Dsp::Phase::kRunning);
    board::the_board().audio.clear();
  }
  // Everything played since the last call, whatever output carried it.
  std::vector<std::int16_t> played() {
    std::vector<std::int16_t> all;
    auto& a = board::the_board().audio;
    for (unsigned o = 0; o < board::AudioOutputs::kCount; ++o) {
      const auto& p = a.pcm(static_cast<board::AudioOutputs::Output>(o));
      all.insert(all.end(), p.begin(), p.end());
    }
    a.clear();
    return all;
  }
};

}  // namespace mel_test
