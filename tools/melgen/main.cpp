// melgen OUTDIR: writes every built-in melody as OUTDIR/NAME.mid and all of them
// as C++ constant arrays in OUTDIR/builtin_melodies.inc.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "melgen.h"

// Each failure returns at once and leaves the files already written in the directory. The exit
// code is 2 for wrong usage and 1 for an output error.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: melgen OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // An existing directory is no error, so a repeated run overwrites its files. With `ec` passed, a
  // failure is reported below instead of being thrown.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "melgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  const auto melodies = melgen::builtin_melodies();
  for (const auto& m : melodies) {
    std::ofstream f(dir / (m.name + ".mid"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(m.smf.data()), static_cast<std::streamsize>(m.smf.size()));
    // A failed open also leaves the stream in an error state, so this one test covers it.
    if (!f) {
      std::fprintf(stderr, "melgen: cannot write %s.mid\n", m.name.c_str());
      return 1;
    }
  }
  std::ofstream inc(dir / "builtin_melodies.inc");
  inc << melgen::to_cpp(melodies);
  if (!inc) {
    std::fprintf(stderr, "melgen: cannot write builtin_melodies.inc\n");
    return 1;
  }
  std::printf("%zu melodies written to %s\n", melodies.size(), dir.c_str());
  return 0;
}
