// Rendering through FluidSynth: the sequencer runs on the sample clock, so a
// file gives the same samples on every run and no audio device is opened.
//
// The library is loaded at the first rendering, not linked: it brings some
// sixty shared libraries of its own (audio servers, X11, SDL), which every
// process of the handset and of each test case would otherwise load and
// relocate at its start.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "midi_synth.h"

namespace midi {

std::string soundfont_path() {
  if (const char* env = std::getenv("HANDSET_SOUNDFONT"); env != nullptr && *env != '\0') return env;
  return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

namespace {

// The library's entry points used here, looked up once.
struct Fluid {
#define HANDSET_FLUID_ENTRIES(X)                                                                                      \
  X(new_fluid_settings)                                                                                               \
  X(delete_fluid_settings)                                                                                            \
  X(fluid_settings_setnum) X(fluid_settings_setint) X(fluid_settings_setstr) X(new_fluid_synth) X(delete_fluid_synth) \
      X(fluid_synth_sfload) X(fluid_synth_write_s16) X(new_fluid_player) X(delete_fluid_player)                       \
          X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_get_status) X(fluid_player_stop)                \
              X(fluid_player_join) X(fluid_set_log_function)
#define HANDSET_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
  HANDSET_FLUID_ENTRIES(HANDSET_FLUID_MEMBER)
#undef HANDSET_FLUID_MEMBER
  std::string failure;  // why the library could not be used (empty: loaded)
};

const Fluid& fluid() {
  static Fluid f;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen(HANDSET_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = dlerror();
      f.failure = std::string("cannot load FluidSynth: ") + (why != nullptr ? why : HANDSET_FLUIDSYNTH_LIBRARY);
      return;
    }
#define HANDSET_FLUID_LOOKUP(name)                                 \
  f.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  if (f.name == nullptr && f.failure.empty()) f.failure = "FluidSynth lacks " #name;
    HANDSET_FLUID_ENTRIES(HANDSET_FLUID_LOOKUP)
#undef HANDSET_FLUID_LOOKUP
  });
  return f;
}

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { fluid().delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { fluid().delete_fluid_synth(s); }
};
struct PlayerDeleter {
  void operator()(fluid_player_t* p) const { fluid().delete_fluid_player(p); }
};

// FluidSynth logs to the terminal by default; the stand-in reports through its result.
void quiet_log(int, const char*, void*) {}

}  // namespace

Rendering render_smf(std::span<const std::uint8_t> data, int rate, double max_seconds) {
  Rendering out;
  out.error = check_smf(data);
  if (out.error != SmfError::kOk) return out;
  const Fluid& fl = fluid();
  if (!fl.failure.empty()) {
    out.failure = fl.failure;
    return out;
  }
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fl.fluid_set_log_function(level, quiet_log, nullptr);
  const std::string sf = soundfont_path();
  if (!std::filesystem::is_regular_file(sf)) {
    out.failure = "soundfont not found: " + sf;
    return out;
  }
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(fl.new_fluid_settings());
  fl.fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
  fl.fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  fl.fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  fl.fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
  fl.fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(fl.new_fluid_synth(settings.get()));
  if (!synth || fl.fluid_synth_sfload(synth.get(), sf.c_str(), 1) == FLUID_FAILED) {
    out.failure = "soundfont not loaded: " + sf;
    return out;
  }
  std::unique_ptr<fluid_player_t, PlayerDeleter> player(fl.new_fluid_player(synth.get()));
  if (!player || fl.fluid_player_add_mem(player.get(), data.data(), data.size()) != FLUID_OK ||
      fl.fluid_player_play(player.get()) != FLUID_OK) {
    out.failure = "player refused the file";
    return out;
  }
  constexpr int kBlock = 64;
  const std::size_t limit = static_cast<std::size_t>(max_seconds * rate);
  std::int16_t left[kBlock], right[kBlock];
  // The player reports its end once the last notes have died away.
  while (out.samples.size() < limit && fl.fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
    if (fl.fluid_synth_write_s16(synth.get(), kBlock, left, 0, 1, right, 0, 1) != FLUID_OK) {
      out.failure = "synthesis failed";
      break;
    }
    for (int i = 0; i < kBlock && out.samples.size() < limit; ++i)
      out.samples.push_back(static_cast<std::int16_t>((left[i] + right[i]) / 2));
  }
  fl.fluid_player_stop(player.get());
  fl.fluid_player_join(player.get());
  return out;
}

}  // namespace midi
