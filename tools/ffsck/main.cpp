// ffsck: reads a flash image (the handset's whole 8 MB image, or the 896 KB
// "app" volume alone), mounts the volume read-only in memory and checks it.
//
//   ffsck [--list] IMAGE
//
// Prints every finding; with --list also every file and directory. Exit code:
// 0 consistent, 1 errors found, 2 no file system on the volume, 3 usage or I/O.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ffs/volume.h"

int main(int argc, char** argv) {
  bool list = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--list")
      list = true;
    else if (a == "-h" || a == "--help") {
      std::cout << "usage: ffsck [--list] IMAGE\n";
      return 0;
    } else
      path = a;
  }
  if (path.empty()) {
    std::cerr << "usage: ffsck [--list] IMAGE\n";
    return 3;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "ffsck: cannot open " << path << "\n";
    return 3;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  norfs::Geometry g;
  norfs::RamFlash flash(g);
  constexpr std::size_t kWholeFlash = 0x800000;
  if (bytes.size() == kWholeFlash) {
    std::copy(bytes.begin() + g.base, bytes.begin() + g.base + g.size(), flash.image().begin());
  } else if (bytes.size() == g.size()) {
    std::copy(bytes.begin(), bytes.end(), flash.image().begin());
  } else {
    std::cerr << "ffsck: " << path << ": " << bytes.size() << " bytes is neither a flash image (" << kWholeFlash
              << ") nor a volume (" << g.size() << ")\n";
    return 3;
  }
  norfs::Volume vol(flash, g);
  if (int r = vol.mount(); r != 0) {
    std::cout << "no file system on the volume (error " << -r << ")\n";
    return 2;
  }
  int errors = 0;
  for (const auto& f : vol.check()) {
    std::cout << (f.error ? "error: " : "note: ") << f.text << "\n";
    errors += f.error;
  }
  if (list)
    for (const auto& l : vol.list()) std::cout << l << "\n";
  norfs::VolStat st;
  vol.vstat(&st);
  std::cout << "volume: " << st.num_sectors << " pages of " << st.sector_size << " bytes, " << st.used_sectors
            << " used, " << st.avail_sectors << " available, " << st.sectors_to_recycle << " to recycle; "
            << (errors ? std::to_string(errors) + " errors" : std::string("consistent")) << "\n";
  return errors ? 1 : 0;
}
