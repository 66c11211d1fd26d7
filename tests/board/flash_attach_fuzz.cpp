// Fuzz target: whatever file stands where the flash image is expected (any
// size and contents up to the input's). The image is attached at its 8 MiB
// with the bytes that fit carried over, a file of the wrong size is kept aside
// whole, and nothing outside the image's own directory changes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/clock.h"
#include "board/nor_flash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  // On a memory file system when there is one: each input makes an 8 MiB image.
  // The directory goes with the process (libFuzzer ends by exit()).
  struct Dir {
    fs::path path;
    Dir() {
      fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
      path = base / ("flash_attach_fuzz_" + std::to_string(::getpid()));
      fs::create_directories(path);
    }
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static const Dir scratch;
  const fs::path& dir = scratch.path;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  const fs::path image = dir / "flash.img";
  if (size > 0) {
    std::FILE* f = std::fopen(image.c_str(), "wb");
    if (!f) __builtin_trap();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // A chip of its own for each input (off the bus): attaching to the board's
  // chip again would first keep the previous image's content, a scan of 8 MiB.
  board::EventQueue events;
  board::NorFlash flash(events, nullptr, 0);
  if (!flash.attach_image(image.string())) __builtin_trap();  // a regular file is always taken
  if (fs::file_size(image, ec) != 0x800000u) __builtin_trap();
  if (size > 0) {
    // The bytes that fit are the image's first ones; the file as it was is kept aside.
    std::vector<std::uint8_t> first(size);
    std::FILE* f = std::fopen(image.c_str(), "rb");
    if (!f || std::fread(first.data(), 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    if (std::memcmp(first.data(), data, size) != 0) __builtin_trap();
    if (fs::file_size(dir / "flash.img.bad", ec) != size) __builtin_trap();
  }
  return 0;
}
