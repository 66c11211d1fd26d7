// Rendering through FluidSynth: the sequencer runs on the sample clock, so a
// file gives the same samples on every run and no audio device is opened.
#include <fluidsynth.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "midi_synth.h"

namespace midi {

std::string soundfont_path() {
  if (const char* env = std::getenv("HANDSET_SOUNDFONT"); env != nullptr && *env != '\0') return env;
  return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

namespace {

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct PlayerDeleter {
  void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

// FluidSynth logs to the terminal by default; the stand-in reports through its result.
void quiet_log(int, const char*, void*) {}

}  // namespace

Rendering render_smf(std::span<const std::uint8_t> data, int rate, double max_seconds) {
  Rendering out;
  out.error = check_smf(data);
  if (out.error != SmfError::kOk) return out;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, quiet_log, nullptr);
  const std::string sf = soundfont_path();
  if (!std::filesystem::is_regular_file(sf)) {
    out.failure = "soundfont not found: " + sf;
    return out;
  }
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
  fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  if (!synth || fluid_synth_sfload(synth.get(), sf.c_str(), 1) == FLUID_FAILED) {
    out.failure = "soundfont not loaded: " + sf;
    return out;
  }
  std::unique_ptr<fluid_player_t, PlayerDeleter> player(new_fluid_player(synth.get()));
  if (!player || fluid_player_add_mem(player.get(), data.data(), data.size()) != FLUID_OK ||
      fluid_player_play(player.get()) != FLUID_OK) {
    out.failure = "player refused the file";
    return out;
  }
  constexpr int kBlock = 64;
  const std::size_t limit = static_cast<std::size_t>(max_seconds * rate);
  std::int16_t left[kBlock], right[kBlock];
  // The player reports its end once the last notes have died away.
  while (out.samples.size() < limit && fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
    if (fluid_synth_write_s16(synth.get(), kBlock, left, 0, 1, right, 0, 1) != FLUID_OK) {
      out.failure = "synthesis failed";
      break;
    }
    for (int i = 0; i < kBlock && out.samples.size() < limit; ++i)
      out.samples.push_back(static_cast<std::int16_t>((left[i] + right[i]) / 2));
  }
  fluid_player_stop(player.get());
  fluid_player_join(player.get());
  return out;
}

}  // namespace midi
