// The user wallpaper file: a 76-byte header that must agree with the file's
// length, then the frames (16-bit pictures, or compressed MF04 pictures of the
// header's size, made here by the picture tool's encoder); a frame is read whole
// from its place, the frame number going round the frames; any disagreement
// leaves the file unshown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lk9wall.h"
#include "mf04enc.h"
#include "micdec.h"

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
Bytes WithFrameSize(Bytes b, std::uint32_t v) {
  Put32(b, 8, v);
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
      {"frame size not w x h x 2: compressed frames", File(20, 10, 1, 100, 401), 1, true},
      {"compressed frames beyond a full 16-bit frame", File(20, 10, 1, 100, LK_WALLPAPER_FRAME_MAX + 1), 0, false},
      {"frame size 0", WithFrameSize(File(20, 10, 1, 100), 0), 0, false},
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
  EXPECT_FALSE(i.compressed);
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

// A file of MF04 frames of w x h, frame k one colour of kColours, each padded to the largest.
const mf04::Rgb kColours[] = {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}};
Bytes CompressedFile(unsigned w, unsigned h, unsigned n, std::vector<Bytes>* frames) {
  std::uint32_t size = 0;
  for (unsigned k = 0; k < n; ++k) {
    auto f = mf04::encode(static_cast<int>(w), static_cast<int>(h), std::vector<mf04::Rgb>(w * h, kColours[k % 3]));
    EXPECT_TRUE(f.has_value());
    frames->push_back(f.value_or(Bytes{}));
    size = std::max<std::uint32_t>(size, static_cast<std::uint32_t>(frames->back().size()));
  }
  Bytes b(LK_WALLPAPER_HEADER + std::size_t{n} * size, 0);
  Put16(b, 0, w), Put16(b, 2, h), Put16(b, 4, n), Put16(b, 6, 200);
  Put32(b, 8, size);
  for (unsigned k = 0; k < n; ++k)
    std::memcpy(&b[LK_WALLPAPER_HEADER + k * size], (*frames)[k].data(), (*frames)[k].size());
  return b;
}
u16 Rgb565(const mf04::Rgb& c) { return static_cast<u16>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3); }

TEST(LookWallpaper, CompressedFramesAreReadAndDecodeToTheirPictures) {
  constexpr unsigned w = 24, h = 16;
  std::vector<Bytes> frames;
  const Bytes f = CompressedFile(w, h, 3, &frames);
  Mem m{&f};
  std::vector<u8> out(LK_WALLPAPER_FRAME_MAX, 0);
  for (u16 frame : {0, 1, 2, 4}) {
    SCOPED_TRACE(frame);
    t_WallpaperInfo i{};
    ASSERT_TRUE(lk9_ReadWallpaperFrame(Read, &m, static_cast<u32>(f.size()), frame, out.data(),
                                       static_cast<u32>(out.size()), &i));
    EXPECT_TRUE(i.compressed);
    const Bytes& want = frames[frame % 3];
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
    // The frame decodes to its colour, as the format-12 blitter draws it.
    std::vector<u8> work(MIC_BMP_OFFSET + w * h), pixels(w * h * 2);
    const t_MicSource src{out.data(), i.frame_size, 0, 0};
    const t_MicTarget dst{pixels.data(), static_cast<u32>(pixels.size()), w, h};
    ASSERT_EQ(MicFastDecode(&src, &dst, work.data(), static_cast<u32>(work.size()), MIC_FORMAT_565), MIC_OK);
    EXPECT_EQ(pixels[0] | pixels[1] << 8, Rgb565(kColours[frame % 3]));
    EXPECT_EQ(pixels[pixels.size() - 2] | pixels[pixels.size() - 1] << 8, Rgb565(kColours[frame % 3]));
  }
}

TEST(LookWallpaper, ACompressedFrameNotOfTheHeadersPictureIsRefused) {
  constexpr unsigned w = 24, h = 16;
  std::vector<Bytes> frames;
  Bytes f = CompressedFile(w, h, 2, &frames);
  std::vector<u8> out(LK_WALLPAPER_FRAME_MAX, 0);
  t_WallpaperInfo i{};
  // The header names another size than the pictures have.
  Bytes other = f;
  Put16(other, 0, w + 1);
  Mem mo{&other};
  EXPECT_FALSE(lk9_ReadWallpaperFrame(Read, &mo, static_cast<u32>(other.size()), 0, out.data(),
                                      static_cast<u32>(out.size()), &i));
  // The second frame's magic damaged: the first is still shown, the second not.
  const std::uint32_t size = static_cast<std::uint32_t>(f[8] | f[9] << 8 | f[10] << 16 | f[11] << 24);
  f[LK_WALLPAPER_HEADER + size] = 'X';
  Mem m{&f};
  EXPECT_TRUE(
      lk9_ReadWallpaperFrame(Read, &m, static_cast<u32>(f.size()), 0, out.data(), static_cast<u32>(out.size()), &i));
  EXPECT_FALSE(
      lk9_ReadWallpaperFrame(Read, &m, static_cast<u32>(f.size()), 1, out.data(), static_cast<u32>(out.size()), &i));
}

}  // namespace
