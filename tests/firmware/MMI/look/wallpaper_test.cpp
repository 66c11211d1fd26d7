// The user wallpaper file: a 76-byte header that must agree with the file's
// length, then the frames; a frame is read whole from its place, the frame
// number going round the frames; any disagreement leaves the file unshown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lk9wall.h"

namespace {

using Bytes = std::vector<u8>;

void Put16(Bytes& b, std::size_t at, unsigned v) { b[at] = static_cast<u8>(v), b[at + 1] = static_cast<u8>(v >> 8); }
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<u8>(v >> (8 * k));
}
// A file of n frames of w x h, frame k filled with the byte k + 1.
Bytes File(unsigned w, unsigned h, unsigned n, unsigned ms, std::uint32_t size_field = 0) {
  const std::uint32_t frame = w * h * 2;
  Bytes b(LK_WALLPAPER_HEADER + std::size_t{n} * frame, 0);
  Put16(b, 0, w), Put16(b, 2, h), Put16(b, 4, n), Put16(b, 6, ms);
  Put32(b, 8, size_field != 0 ? size_field : frame);
  for (unsigned k = 0; k < n; ++k) std::memset(&b[LK_WALLPAPER_HEADER + k * frame], static_cast<int>(k + 1), frame);
  return b;
}
// Reads from a byte vector; a read past its end fails (and is counted).
struct Mem {
  const Bytes* b;
  int refused = 0;
};
bool Read(void* f, u32 off, u8* out, u32 n) {
  auto* m = static_cast<Mem*>(f);
  if (std::uint64_t{off} + n > m->b->size()) {
    ++m->refused;
    return false;
  }
  std::memcpy(out, m->b->data() + off, n);
  return true;
}

TEST(LookWallpaper, HeaderAgreesWithTheFile) {
  const struct {
    const char* what;
    Bytes file;
    long length_change;
    bool ok;
  } cases[] = {
      {"four frames of 128 x 128", File(128, 128, 4, 500), 0, true},
      {"one frame of 1 x 1", File(1, 1, 1, 0), 0, true},
      {"extra bytes after the frames", File(20, 10, 2, 100), 7, true},
      {"a frame missing its last byte", File(20, 10, 2, 100), -1, false},
      {"no frames", File(20, 10, 0, 100), 0, false},
      {"wider than the screen", File(129, 10, 1, 100), 0, false},
      {"zero height", File(20, 0, 1, 100), 0, false},
      {"frame size not w x h x 2", File(20, 10, 1, 100, 401), 0, false},
      {"shorter than the header", Bytes(75, 0), 0, false},
  };
  for (const auto& c : cases) {
    Bytes f = c.file;
    f.resize(static_cast<std::size_t>(static_cast<long>(f.size()) + c.length_change), 0);
    t_WallpaperInfo i{};
    EXPECT_EQ(
        lk9_ParseWallpaperHeader(f.size() >= LK_WALLPAPER_HEADER ? f.data() : nullptr, static_cast<u32>(f.size()), &i),
        c.ok)
        << c.what;
  }
  t_WallpaperInfo i{};
  const Bytes f = File(128, 128, 4, 500);
  ASSERT_TRUE(lk9_ParseWallpaperHeader(f.data(), static_cast<u32>(f.size()), &i));
  EXPECT_EQ(i.width, 128);
  EXPECT_EQ(i.height, 128);
  EXPECT_EQ(i.nb_frames, 4);
  EXPECT_EQ(i.duration, 500);
  EXPECT_EQ(i.frame_size, 128u * 128 * 2);
}

TEST(LookWallpaper, FramesAreReadWholeFromTheirPlace) {
  const Bytes f = File(16, 8, 3, 250);
  Mem m{&f};
  std::vector<u8> out(LK_WALLPAPER_FRAME_MAX, 0xEE);
  for (u16 frame : {0, 1, 2, 3, 7}) {
    t_WallpaperInfo i{};
    ASSERT_TRUE(lk9_ReadWallpaperFrame(Read, &m, static_cast<u32>(f.size()), frame, out.data(),
                                       static_cast<u32>(out.size()), &i));
    const u8 want = static_cast<u8>(frame % 3 + 1);
    EXPECT_EQ(out[0], want) << frame;
    EXPECT_EQ(out[16 * 8 * 2 - 1], want) << frame;
    EXPECT_EQ(out[16 * 8 * 2], 0xEE) << "nothing past the frame";
  }
  // A buffer too small for a frame, and a length the reader cannot give: refused.
  t_WallpaperInfo i{};
  EXPECT_FALSE(lk9_ReadWallpaperFrame(Read, &m, static_cast<u32>(f.size()), 0, out.data(), 16 * 8 * 2 - 1, &i));
  // A length claimed beyond what the store gives (a file cut short): the frame
  // past the end is refused by the reader, not read.
  Bytes cut = File(16, 8, 5, 250);
  const u32 claimed = static_cast<u32>(cut.size());
  cut.resize(LK_WALLPAPER_HEADER + 3 * 16 * 8 * 2);
  Mem c{&cut};
  EXPECT_TRUE(lk9_ReadWallpaperFrame(Read, &c, claimed, 2, out.data(), static_cast<u32>(out.size()), &i));
  EXPECT_FALSE(lk9_ReadWallpaperFrame(Read, &c, claimed, 4, out.data(), static_cast<u32>(out.size()), &i));
  EXPECT_EQ(c.refused, 1);
}

}  // namespace
