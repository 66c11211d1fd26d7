// Fuzz target: the files of a state directory (--state DIR) as another program
// or a damaged disk may leave them: the reset cause and the PMU registers, of
// any size and contents. The board's power-on takes each only at its exact size
// and never reads more than that; whatever they hold, it starts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "board/board.h"
#include "board/sysdev.h"

namespace {
void put(const std::filesystem::path& p, const std::uint8_t* data, std::size_t n) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) __builtin_trap();
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The directory goes with the process (libFuzzer ends by exit()).
  struct Dir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("state_files_fuzz_" + std::to_string(::getpid()));
    Dir() { std::filesystem::create_directories(path); }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir scratch;
  const std::filesystem::path& dir = scratch.path;
  if (size < 2) return 0;
  // Byte 0: which files exist and the power-on cause; byte 1: the reset
  // cause's length (0-3); the rest: the reset cause, then the PMU file.
  const std::uint8_t what = data[0];
  const std::size_t cause_len = std::min<std::size_t>(data[1] % 4, size - 2);
  std::error_code ec;
  std::filesystem::remove(dir / "reset-cause", ec);
  std::filesystem::remove(dir / "pmu", ec);
  if (what & 1) put(dir / "reset-cause", data + 2, cause_len);
  if (what & 2) put(dir / "pmu", data + 2 + cause_len, size - 2 - cause_len);
  board::PowerOnOptions opt;
  opt.state_dir = dir;
  opt.cause = static_cast<board::PowerOnOptions::Cause>((what >> 2) % 4);
  board::sys().power_on(opt);
  return 0;
}
