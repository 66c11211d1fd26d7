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

// Turns the bytes of a MIDI file into mono 16-bit samples. render_smf checks the bytes, takes the
// function table that fluid() fills on first use, builds settings, synth and player in that order,
// and then pulls blocks of samples until the player ends or the time limit is reached. The three
// deleters go through the same table, so handles are created only after loading has succeeded.
// Problems come back in the result, as an error code from the check or as a failure text. The
// soundfont path is taken from the environment when it is set there and not empty.
std::string soundfont_path() {
  if (const char* env = std::getenv("HANDSET_SOUNDFONT"); env != nullptr && *env != '\0') return env;
  return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

namespace {

// The library's entry points used here, looked up once.
struct Fluid {
  // decltype reads each pointer's type from the library's header without referring to the function
  // itself, so a call through the table is type-checked and still leaves nothing to link.
  decltype(&::new_fluid_settings) new_fluid_settings = nullptr;
  decltype(&::delete_fluid_settings) delete_fluid_settings = nullptr;
  decltype(&::fluid_settings_setnum) fluid_settings_setnum = nullptr;
  decltype(&::fluid_settings_setint) fluid_settings_setint = nullptr;
  decltype(&::fluid_settings_setstr) fluid_settings_setstr = nullptr;
  decltype(&::new_fluid_synth) new_fluid_synth = nullptr;
  decltype(&::delete_fluid_synth) delete_fluid_synth = nullptr;
  decltype(&::fluid_synth_sfload) fluid_synth_sfload = nullptr;
  decltype(&::fluid_synth_write_s16) fluid_synth_write_s16 = nullptr;
  decltype(&::new_fluid_player) new_fluid_player = nullptr;
  decltype(&::delete_fluid_player) delete_fluid_player = nullptr;
  decltype(&::fluid_player_add_mem) fluid_player_add_mem = nullptr;
  decltype(&::fluid_player_play) fluid_player_play = nullptr;
  decltype(&::fluid_player_get_status) fluid_player_get_status = nullptr;
  decltype(&::fluid_player_stop) fluid_player_stop = nullptr;
  decltype(&::fluid_player_join) fluid_player_join = nullptr;
  decltype(&::fluid_set_log_function) fluid_set_log_function = nullptr;
  std::string failure;  // why the library could not be used (empty: loaded)
};

template <typename F>
void find(void* lib, F& entry, const char* name, std::string& failure) {
  // A missing symbol leaves a null entry. Only the first missing name is kept in failure, and the
  // remaining lookups still run.
  entry = reinterpret_cast<F>(dlsym(lib, name));
  if (entry == nullptr && failure.empty()) failure = std::string("FluidSynth lacks ") + name;
}

const Fluid& fluid() {
  // The table lives as long as the process and is filled once, even when several threads ask
  // first. A failed load is remembered too: later callers get the same failure text and no second
  // attempt is made.
  static Fluid f;
  static std::once_flag once;
  std::call_once(once, [] {
    // RTLD_NOW resolves the library's own symbols here, so an incomplete installation shows as a
    // load error and not in the middle of a rendering. The handle is not closed, which keeps the
    // looked-up pointers valid.
    void* lib = dlopen(HANDSET_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      // dlerror may return null, and a std::string must not be built from a null pointer, so the
      // library's name stands in for the reason.
      const char* why = dlerror();
      f.failure = std::string("cannot load FluidSynth: ") + (why != nullptr ? why : HANDSET_FLUIDSYNTH_LIBRARY);
      return;
    }
    find(lib, f.new_fluid_settings, "new_fluid_settings", f.failure);
    find(lib, f.delete_fluid_settings, "delete_fluid_settings", f.failure);
    find(lib, f.fluid_settings_setnum, "fluid_settings_setnum", f.failure);
    find(lib, f.fluid_settings_setint, "fluid_settings_setint", f.failure);
    find(lib, f.fluid_settings_setstr, "fluid_settings_setstr", f.failure);
    find(lib, f.new_fluid_synth, "new_fluid_synth", f.failure);
    find(lib, f.delete_fluid_synth, "delete_fluid_synth", f.failure);
    find(lib, f.fluid_synth_sfload, "fluid_synth_sfload", f.failure);
    find(lib, f.fluid_synth_write_s16, "fluid_synth_write_s16", f.failure);
    find(lib, f.new_fluid_player, "new_fluid_player", f.failure);
    find(lib, f.delete_fluid_player, "delete_fluid_player", f.failure);
    find(lib, f.fluid_player_add_mem, "fluid_player_add_mem", f.failure);
    find(lib, f.fluid_player_play, "fluid_player_play", f.failure);
    find(lib, f.fluid_player_get_status, "fluid_player_get_status", f.failure);
    find(lib, f.fluid_player_stop, "fluid_player_stop", f.failure);
    find(lib, f.fluid_player_join, "fluid_player_join", f.failure);
    find(lib, f.fluid_set_log_function, "fluid_set_log_function", f.failure);
  });
  return f;
}

// unique_ptr does not call its deleter for a null pointer, so a creation that failed needs no
// extra handling.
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
  // A file that fails the check returns before fluid(), so it does not cause the library to be
  // loaded.
  if (out.error != SmfError::kOk) return out;
  const Fluid& fl = fluid();
  if (!fl.failure.empty()) {
    out.failure = fl.failure;
    return out;
  }
  // The log functions are replaced before any FluidSynth object exists, so messages from creating
  // the synth and loading the soundfont are silenced as well.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fl.fluid_set_log_function(level, quiet_log, nullptr);
  const std::string sf = soundfont_path();
  if (!std::filesystem::is_regular_file(sf)) {
    out.failure = "soundfont not found: " + sf;
    return out;
  }
  // The declaration order matters: the handles are destroyed in reverse, the player before the
  // synth it plays on and the synth before its settings.
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(fl.new_fluid_settings());
  fl.fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
  fl.fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  fl.fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  // With this source the player advances by the samples rendered and not by the system timer. The
  // loop below runs as fast as it can, so a timer would put the notes at wrong places. The
  // settings have to be complete before the synth is created from them.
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
  // The limit counts mono samples: 10 seconds at a rate of 8000 give 80000.
  const std::size_t limit = static_cast<std::size_t>(max_seconds * rate);
  std::int16_t left[kBlock], right[kBlock];
  // The player reports its end once the last notes have died away.
  while (out.samples.size() < limit && fl.fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
    // Left and right go to separate arrays, each from offset 0 with step 1. On failure the samples
    // rendered so far stay in the result.
    if (fl.fluid_synth_write_s16(synth.get(), kBlock, left, 0, 1, right, 0, 1) != FLUID_OK) {
      out.failure = "synthesis failed";
      break;
    }
    // The second condition cuts the last block: a limit of 100 takes 64 samples, then 36. The two
    // channels are averaged in int, so their sum cannot overflow 16 bits.
    for (int i = 0; i < kBlock && out.samples.size() < limit; ++i)
      out.samples.push_back(static_cast<std::int16_t>((left[i] + right[i]) / 2));
  }
  // Stopping comes first because join waits for the player to end, and after the time limit it may
  // still be playing.
  fl.fluid_player_stop(player.get());
  fl.fluid_player_join(player.get());
  return out;
}

}  // namespace midi
