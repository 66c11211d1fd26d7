// Fuzz target: any bytes as the flash image of a small volume; mounting,
// checking, listing and reading must neither crash nor loop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ffs/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr norfs::Geometry g{0, 4096, 256, 4};
  norfs::RamFlash flash(g);
  auto& img = flash.image();
  for (std::size_t i = 0; i < img.size() && i < size; ++i) img[i] = data[i];
  norfs::Volume v(flash, g);
  if (v.mount() != 0) return 0;
  v.check();
  for (const std::string& line : v.list()) {
    if (line.back() == '/') continue;
    const std::string path = line.substr(0, line.rfind(' '));
    int fd = v.open(1, path, 0, 0);
    if (fd < 0) continue;
    std::uint8_t buf[512];
    while (v.read(fd, buf, sizeof buf) > 0) {
    }
    v.close(fd);
  }
  // Writing after the mount must not disturb what was read.
  int fd = v.open(1, "/fuzz", norfs::kOWrOnly | norfs::kOCreat, 0644);
  if (fd >= 0) {
    v.write(fd, data, static_cast<std::uint32_t>(size < 2000 ? size : 2000));
    v.close(fd);
  }
  v.vclean();
  return 0;
}
