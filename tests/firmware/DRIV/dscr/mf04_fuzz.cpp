// Fuzz target: MF04 pictures from outside (messages, downloads) through every
// output format, and through the format-12 drawer onto a screen memory. The
// decoder must refuse what does not fit and never write outside its buffers.
#include <cstdint>
#include <vector>

#include "dsc0low.h"
#include "micdec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const u8 a_Formats[4] = {MIC_FORMAT_565, MIC_FORMAT_666, MIC_FORMAT_444, MIC_FORMAT_BMP};
  const u8 v_Format = a_Formats[data[0] & 3];
  const u16 v_Rows = static_cast<u16>(1 + data[1] % 64), v_RowLength = static_cast<u16>(1 + data[2] % 64);
  // The picture: "MF04" in front of the rest, so the body is what gets exercised.
  std::vector<u8> file = {'M', 'F', '0', '4'};
  file.insert(file.end(), data + 3, data + size);
  std::vector<u8> frame(static_cast<std::size_t>(v_Rows) * v_RowLength * 4 + (v_Format == MIC_FORMAT_BMP ? 8192 : 0));
  std::vector<u8> work(MIC_BMP_OFFSET + 64 * 68);
  t_MicSource src{file.data(), static_cast<u32>(file.size()), static_cast<s16>(data[1] >> 6), 0};
  t_MicTarget dst{frame.data(), static_cast<u32>(frame.size()), v_RowLength, v_Rows};
  MicFastDecode(&src, &dst, work.data(), static_cast<u32>(work.size()), v_Format);
  lcd_SetWorkingScreen(0);
  lcd_DrawBitmap(static_cast<s16>(data[1] % 128), static_cast<s16>(data[2] % 128),
                 Bitmap_t{static_cast<s16>(v_RowLength * 2), static_cast<s16>(v_Rows * 2),
                          static_cast<u32>(file.size()), 8, BITMAP_COMPRESS2, file.data()},
                 data[0] >> 2, 0);
  return 0;
}
