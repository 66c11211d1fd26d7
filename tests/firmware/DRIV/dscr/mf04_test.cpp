// MF04 decoder: pictures built here byte by byte from the format's layout
// (header, palette, values, flags, 4-bit counts), the BMP and LCD outputs, and
// the checks of outside input: magic, lengths, runs against the output.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display_rig.h"
#include "mf04enc.h"
#include "micdec.h"

namespace {

// One step of the value stream: a literal gives one pixel of the value, a run repeats it. Build
// ignores the count of a literal.
struct Item {
  bool run;
  std::uint8_t value;
  // Must stay within 0 to 15. Build ORs it into a shared byte, so a larger count in a low nibble
  // would spill into its neighbour. The run length is the count plus 2, but at least 3.
  std::uint8_t count = 0;  // nibble of a run
};

// A file: width x height, palette entry i = {i, 2i, 3i} (blue, green, red), the items.
std::vector<std::uint8_t> Build(int w, int h, const std::vector<Item>& items) {
  // The 16-bit fields are stored high byte first: width at 4, height at 6, number of items at 10.
  // The tests below patch these offsets directly, so a change of layout here must be carried over
  // to them.
  std::vector<std::uint8_t> f = {'M',
                                 'F',
                                 '0',
                                 '4',
                                 std::uint8_t(w >> 8),
                                 std::uint8_t(w),
                                 std::uint8_t(h >> 8),
                                 std::uint8_t(h),
                                 0,
                                 8,
                                 std::uint8_t(items.size() >> 8),
                                 std::uint8_t(items.size())};
  // Components wrap modulo 256: entry 200 is {200, 144, 88}, since 400 and 600 do not fit in a
  // byte. The palette fills offsets 12 to 779.
  for (int i = 0; i < 256; ++i) {
    f.push_back(std::uint8_t(i));
    f.push_back(std::uint8_t(2 * i));
    f.push_back(std::uint8_t(3 * i));
  }
  // Every item stores one value, runs included. The values start at 780, a multiple of 4, so
  // padding the whole file also aligns the value block.
  for (const auto& it : items) f.push_back(it.value);
  while (f.size() % 4) f.push_back(0);
  // One bit per item, rounded up to whole bytes, plus two zero bytes that follow the flags but are
  // left out of the stored length.
  std::vector<std::uint8_t> flags((items.size() + 7) / 8 + 2, 0), counts;
  // The flag of item 0 is the lowest bit of the first byte, item 8 starts the next byte.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].run) flags[i / 8] |= std::uint8_t(1u << (i % 8));
  const std::size_t fl = flags.size() - 2;
  f.push_back(0);
  f.push_back(0);
  f.push_back(std::uint8_t(fl >> 8));
  f.push_back(std::uint8_t(fl));
  f.insert(f.end(), flags.begin(), flags.end());
  // Only runs own a nibble, so literals between two runs do not disturb the pairing. With an odd
  // number of runs the last low nibble stays 0.
  bool high = true;
  for (const auto& it : items) {
    if (!it.run) continue;
    if (high)
      counts.push_back(std::uint8_t(it.count << 4));
    else
      counts.back() |= it.count;
    high = !high;
  }
  f.insert(f.end(), counts.begin(), counts.end());
  return f;
}

// Decodes the bare value stream, without BMP header or LCD conversion. The buffer is prefilled
// with 0xEE and returned whole, so a byte the decoder leaves out shows up in the comparison.
std::vector<std::uint8_t> Body(const std::vector<std::uint8_t>& file, std::size_t bytes, std::uint8_t* result) {
  std::vector<std::uint8_t> out(bytes, 0xEE);
  *result = FastDecoder(file.data(), static_cast<std::uint32_t>(file.size()), out.data(),
                        static_cast<std::uint32_t>(out.size()));
  return out;
}

// No item is a run, so the file ends after the flags and their two zero bytes, without any count
// byte.
TEST(Mf04, LiteralsDecodeToTheValueStream) {
  std::vector<Item> items;
  for (int i = 0; i < 8; ++i) items.push_back({false, std::uint8_t(10 + i)});
  std::uint8_t r;
  auto out = Body(Build(8, 1, items), 8, &r);
  EXPECT_EQ(r, MIC_OK);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST(Mf04, RunsOfThreeToSeventeenAndNibbleOrder) {
  // Count 0 and 1 give 3, 15 gives 17; two runs share one count byte, high nibble first.
  struct Case {
    // The items must produce exactly as many pixels as `want` holds, because its size becomes the
    // picture's width. The sizes 4, 4, 24 and 16 are multiples of 4, so no row padding is needed.
    std::vector<Item> items;
    std::vector<std::uint8_t> want;
  } cases[] = {
      {{{true, 5, 0}, {false, 1}}, {5, 5, 5, 1}},
      {{{true, 5, 1}, {false, 1}}, {5, 5, 5, 1}},
      {{{true, 7, 15}, {true, 8, 2}, {false, 1}, {false, 2}, {false, 3}},
       {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 1, 2, 3}},
      {{{true, 1, 2}, {true, 2, 3}, {true, 3, 4}, {false, 9}}, {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 9}},
  };
  for (const auto& c : cases) {
    std::uint8_t r;
    // In the third case the runs 15 and 2 pack into 0xF2 and give 17 and 4 pixels. In the fourth,
    // three runs need two bytes, 0x23 and 0x40.
    auto out = Body(Build(static_cast<int>(c.want.size()), 1, c.items), c.want.size(), &r);
    EXPECT_EQ(r, MIC_OK);
    EXPECT_EQ(out, c.want);
  }
}

TEST(Mf04, BmpOutputHasHeaderPaletteAndPaddedRows) {
  // Width 10: rows of 12 bytes, the 2 padding bytes in the stream.
  std::vector<Item> items;
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 10; ++x) items.push_back({false, std::uint8_t(row * 10 + x)});
    items.push_back({false, 0});
    items.push_back({false, 0});
  }
  // The header says 10 x 2 = 20 pixels, but the stream carries 24 values because it includes the
  // padding.
  auto file = Build(10, 2, items);
  std::vector<std::uint8_t> bmp(MIC_BMP_OFFSET + 24, 0);
  t_MicSource src{file.data(), static_cast<std::uint32_t>(file.size()), 0, 0};
  t_MicTarget dst{bmp.data(), static_cast<std::uint32_t>(bmp.size()), 0, 0};
  // BMP output is decoded straight into the target, so no work buffer is passed.
  ASSERT_EQ(MicFastDecode(&src, &dst, nullptr, 0, MIC_FORMAT_BMP), MIC_OK);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp[2], 0x36);
  // Low bytes of the BMP info header fields: its size of 40, the width, the height, the planes and
  // the bits per pixel.
  EXPECT_EQ(bmp[14], 0x28);
  EXPECT_EQ(bmp[18], 10);
  EXPECT_EQ(bmp[22], 2);
  EXPECT_EQ(bmp[26], 1);
  EXPECT_EQ(bmp[28], 8);
  // The palette follows the 14 + 40 header bytes with four bytes per entry, the fourth being 0,
  // where the file stores three.
  EXPECT_EQ(bmp[54 + 4 * 7 + 0], 7);
  EXPECT_EQ(bmp[54 + 4 * 7 + 1], 14);
  EXPECT_EQ(bmp[54 + 4 * 7 + 2], 21);
  EXPECT_EQ(bmp[54 + 4 * 7 + 3], 0);
  // Row 1 starts 12 bytes in, so its pixel 9 is at 21 and holds 1 * 10 + 9 = 19. Rows packed
  // without padding would put another value here.
  EXPECT_EQ(bmp[MIC_BMP_OFFSET + 12 + 9], 19);
  // Too small a target: nothing decoded.
  t_MicTarget small{bmp.data(), MIC_BMP_OFFSET + 23, 0, 0};
  // The picture needs 24 bytes after the offset; this target is one byte short.
  EXPECT_EQ(MicFastDecode(&src, &small, nullptr, 0, MIC_FORMAT_BMP), MIC_NO_ROOM);
}

TEST(Mf04, LcdWritersSkipPaddingAndPlaceRowsTopDown) {
  // 10 x 2: the bottom row (first in the stream) index 1, the top row index 2.
  std::vector<Item> items = {{true, 1, 8}, {false, 0}, {false, 0}, {true, 2, 8}, {false, 0}, {false, 0}};
  // A run count of 8 gives 10 pixels, so each row is one run followed by two padding literals.
  auto file = Build(10, 2, items);
  std::vector<std::uint8_t> work(MIC_BMP_OFFSET + 24);
  std::vector<std::uint8_t> frame(16 * 4 * 2, 0xAA);
  // The last two fields place the picture at column 3, row 1 of the 16 x 4 frame. It covers
  // columns 3 to 12 and rows 1 and 2.
  t_MicSource src{file.data(), static_cast<std::uint32_t>(file.size()), 3, 1};
  t_MicTarget dst{frame.data(), static_cast<std::uint32_t>(frame.size()), 16, 4};
  ASSERT_EQ(MicFastDecode(&src, &dst, work.data(), static_cast<std::uint32_t>(work.size()), MIC_FORMAT_565), MIC_OK);
  // Frame pixels are stored low byte first.
  auto px = [&](int x, int y) { return std::uint16_t(frame[2 * (y * 16 + x)] | frame[2 * (y * 16 + x) + 1] << 8); };
  // Palette i = {b i, g 2i, r 3i}: 565 = b>>3 | (g>>2)<<5 | (r>>3)<<11.
  auto c565 = [](int i) { return std::uint16_t((i >> 3) | ((2 * i) >> 2) << 5 | ((3 * i) >> 3) << 11); };
  // Index 2 converts to 0x0020 and index 1 to 0x0000, so swapped rows would be noticed, and both
  // differ from the 0xAAAA background.
  EXPECT_EQ(px(3, 1), c565(2));
  EXPECT_EQ(px(12, 1), c565(2));
  EXPECT_EQ(px(3, 2), c565(1));
  EXPECT_EQ(px(13, 1), 0xAAAA);  // the padding is not written
  EXPECT_EQ(px(2, 1), 0xAAAA);
  EXPECT_EQ(px(3, 0), 0xAAAA);
  // 444 and 666 of the same palette entry.
  std::vector<Item> one = {{true, 200, 2}};
  auto f1 = Build(4, 1, one);
  std::uint8_t out[16] = {};
  t_MicSource s1{f1.data(), static_cast<std::uint32_t>(f1.size()), 0, 0};
  t_MicTarget d444{out, sizeof out, 4, 1};
  ASSERT_EQ(MicFastDecode(&s1, &d444, work.data(), static_cast<std::uint32_t>(work.size()), MIC_FORMAT_444), MIC_OK);
  // Entry 200 is {200, 144, 88}, which gives the nibbles 12, 9 and 5, so the first pixel is 0x59C
  // with blue lowest.
  EXPECT_EQ(out[0] | out[1] << 8, (200 >> 4) | ((400 & 0xFF) >> 4) << 4 | ((600 & 0xFF) >> 4) << 8);
  t_MicTarget d666{out, sizeof out, 4, 1};
  ASSERT_EQ(MicFastDecode(&s1, &d666, work.data(), static_cast<std::uint32_t>(work.size()), MIC_FORMAT_666), MIC_OK);
  const std::uint32_t b = 200 >> 2, g = (400 & 0xFF) >> 2, r = (600 & 0xFF) >> 2;
  // Blue is expected twice, in bits 0 to 5 and again in bits 14 to 19, below green and red. Bits 6
  // to 13 are zero.
  EXPECT_EQ(out[0] | out[1] << 8 | out[2] << 16 | std::uint32_t(out[3]) << 24, b | b << 14 | g << 20 | r << 26);
}

TEST(Mf04, RowsBeyondTheFrameAreDroppedFromTheBottom) {
  // 4 x 20, row y (top = 0) of index y + 1; frame of 16 rows.
  std::vector<Item> items;
  // The stream runs bottom-up, so row 19 is pushed first. Count 2 makes each run exactly one row
  // of 4 pixels.
  for (int y = 19; y >= 0; --y) items.push_back({true, std::uint8_t(y + 1), 2});
  auto file = Build(4, 20, items);
  // The work buffer must hold all 20 rows (80 bytes), although only 16 reach the frame.
  std::vector<std::uint8_t> work(MIC_BMP_OFFSET + 80), frame(4 * 16 * 2, 0);
  t_MicSource src{file.data(), static_cast<std::uint32_t>(file.size()), 0, 0};
  t_MicTarget dst{frame.data(), static_cast<std::uint32_t>(frame.size()), 4, 16};
  ASSERT_EQ(MicFastDecode(&src, &dst, work.data(), static_cast<std::uint32_t>(work.size()), MIC_FORMAT_565), MIC_OK);
  for (int y = 0; y < 16; ++y) {
    const int i = y + 1;
    const std::uint16_t want = std::uint16_t((i >> 3) | ((2 * i) >> 2) << 5 | ((3 * i) >> 3) << 11);
    EXPECT_EQ(frame[2 * (y * 4)] | frame[2 * (y * 4) + 1] << 8, want) << "row " << y;
  }
}

TEST(Mf04, BadPicturesDecodeNothing) {
  std::vector<Item> items = {{true, 3, 2}, {false, 4}, {false, 5}, {false, 6}, {false, 7}};  // 8 pixels
  const auto good = Build(8, 1, items);
  std::vector<std::uint8_t> work(MIC_BMP_OFFSET + 8), frame(16, 0x55);
  // Takes the file by value, so each case works on its own copy. The frame is refilled first, so
  // pixels from an earlier successful decode cannot hide a write.
  auto decode = [&](std::vector<std::uint8_t> f) {
    std::fill(frame.begin(), frame.end(), 0x55);
    t_MicSource src{f.data(), static_cast<std::uint32_t>(f.size()), 0, 0};
    t_MicTarget dst{frame.data(), static_cast<std::uint32_t>(frame.size()), 8, 1};
    return MicFastDecode(&src, &dst, work.data(), static_cast<std::uint32_t>(work.size()), MIC_FORMAT_565);
  };
  // The unchanged picture must decode, otherwise the refusals below would prove nothing about the
  // altered byte.
  ASSERT_EQ(decode(good), MIC_OK);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::uint8_t result;
  } cases[] = {
      {"bad magic",
       [&] {
         auto f = good;
         f[0] = 'M', f[1] = 'X';
         return f;
       }(),
       MIC_BAD_MAGIC},
      {"first byte not M",
       [&] {
         auto f = good;
         f[0] = 'N';
         return f;
       }(),
       MIC_BAD_MAGIC},
      {"three bytes", {'M', 'F', '0'}, MIC_BAD_MAGIC},
      {"truncated palette", std::vector<std::uint8_t>(good.begin(), good.begin() + 500), MIC_BAD_LENGTHS},
      {"truncated body", std::vector<std::uint8_t>(good.begin(), good.end() - 3), MIC_BAD_LENGTHS},
      {"counts cut off", std::vector<std::uint8_t>(good.begin(), good.end() - 1), MIC_BAD_BODY},
      {"N past the data",
       [&] {
         auto f = good;
         // Raises the item count from 5 to 0x7F05 = 32517, far more values than the file holds.
         f[10] = 0x7F;
         return f;
       }(),
       MIC_BAD_LENGTHS},
      {"F past the data",
       [&] {
         auto f = good;
         // The five values end at 785 and are padded to 788, which puts the flag length at 790 and
         // 791. It becomes 0x4001 instead of 1.
         f[790] = 0x40;
         return f;
       }(),
       MIC_BAD_LENGTHS},
      {"zero width",
       [&] {
         auto f = good;
         f[5] = 0;
         return f;
       }(),
       MIC_BAD_LENGTHS},
      {"a run past the picture",
       [&] {
         auto f = good;
         // The last byte is the only count byte. A high nibble of 15 turns the run of 4 into 17
         // pixels, too many for a picture of 8.
         f.back() = 0xF0;
         return f;
       }(),
       MIC_BAD_BODY},
      {"too few items",
       [&] {
         auto f = good;
         // The first four items make only 4 + 3 = 7 of the 8 pixels.
         f[11] = 4;
         return f;
       }(),
       MIC_BAD_BODY},
      {"taller than it says",
       [&] {
         auto f = good;
         // An 8 x 2 picture needs 16 bytes, but the work buffer has room for 8 after the offset,
         // so the refusal concerns room and not the body.
         f[7] = 2;
         return f;
       }(),
       MIC_NO_ROOM},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.file), c.result) << c.what;
    // This holds even for faults found in the body: a failed decode must not leave part of a
    // picture in the frame.
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b == 0x55; })) << c.what;
  }
  std::uint16_t w = 1, h = 1;
  // The 100 bytes end inside the palette. Width starts at 1 so that the 0 expected next proves it
  // was cleared on failure.
  EXPECT_EQ(fastmicgetinfo(good.data(), 100, &w, &h), MIC_BAD_LENGTHS);
  EXPECT_EQ(w, 0);
  t_MicSource s{good.data(), static_cast<std::uint32_t>(good.size()), 0, 0};
  // LCD formats need a work buffer for the offset plus the padded rows, here 8 bytes; BMP output
  // needs none.
  EXPECT_EQ(GetFastMicMemSize(&s, MIC_FORMAT_565), MIC_BMP_OFFSET + 8);
  EXPECT_EQ(GetFastMicMemSize(&s, MIC_FORMAT_BMP), 0u);
}

TEST(Mf04, EncodedStartPictureDecodesToThePng) {
  const display_rig::Picture start = display_rig::Load("start.png");
  // The encoder works on 8-bit RGB; the picture's colours are RGB565-exact only
  // through the decoder's conversion, so compare in RGB565.
  std::vector<mf04::Rgb> rgb;
  // Shifting each RGB565 field up to 8 bits leaves zero low bits, which the decoder's shift down
  // removes again. Red 31 becomes 248, and 248 >> 3 is 31.
  for (auto v : start.px)
    rgb.push_back({std::uint8_t((v >> 11) << 3), std::uint8_t(((v >> 5) & 0x3F) << 2), std::uint8_t((v & 0x1F) << 3)});
  auto file = mf04::encode(start.w, start.h, rgb);
  ASSERT_TRUE(file.has_value());
  // 16384 bytes is what one byte per pixel would take, and the file stays below it even with its
  // palette of 768 bytes.
  EXPECT_LT(file->size(), 128u * 128u);  // the runs pay off on this picture
  std::vector<std::uint8_t> work(MIC_BMP_OFFSET + 128 * 128), frame(128 * 128 * 2);
  t_MicSource src{file->data(), static_cast<std::uint32_t>(file->size()), 0, 0};
  t_MicTarget dst{frame.data(), static_cast<std::uint32_t>(frame.size()), 128, 128};
  ASSERT_EQ(MicFastDecode(&src, &dst, work.data(), static_cast<std::uint32_t>(work.size()), MIC_FORMAT_565), MIC_OK);
  for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(frame[2 * i] | frame[2 * i + 1] << 8, start.px[i]) << i;
  // Drawn as format 12, it lands on the working screen.
  display_rig::FillScreen(0, 0);
  lcd_SetWorkingScreen(0);
  // Here the driver is given only the compressed file, with no work buffer from the caller, and
  // must arrive at the same pixels as the direct decode.
  lcd_DrawBitmap(0, 0, Bitmap_t{128, 128, static_cast<std::uint32_t>(file->size()), 8, BITMAP_COMPRESS2, file->data()},
                 0, 0);
  for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(vScreenMem[0][i], start.px[i]) << i;
}

}  // namespace
