// Fuzz target: a wallpaper file from the file store (downloaded or copied from
// a PC) through the header check and the frame read. The file is a buffer of
// exactly its length; the reader refuses what lies past it, so a read past the
// file shows as a refusal after an accepted header, and the address sanitizer
// catches any access outside the buffers. Nothing may stop the handset.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "lk9wall.h"

namespace {
struct Mem {
  const std::uint8_t* data;
  std::size_t size;
};
bool Read(void* f, u32 off, u8* out, u32 n) {
  const auto* m = static_cast<const Mem*>(f);
  if (std::uint64_t{off} + n > m->size) __builtin_trap();  // the header was checked against the length
  std::memcpy(out, m->data + off, n);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > LK_WALLPAPER_HEADER + 4 * std::size_t{LK_WALLPAPER_FRAME_MAX}) return 0;
  const u16 frame = data[0];
  std::vector<std::uint8_t> file(data + 1, data + size);  // exactly the file
  Mem m{file.data(), file.size()};
  static std::vector<u8> out(LK_WALLPAPER_FRAME_MAX);
  t_WallpaperInfo i{};
  if (file.size() >= LK_WALLPAPER_HEADER) lk9_ParseWallpaperHeader(file.data(), static_cast<u32>(file.size()), &i);
  lk9_ReadWallpaperFrame(Read, &m, static_cast<u32>(file.size()), frame, out.data(), static_cast<u32>(out.size()), &i);
  return 0;
}
