// Fuzz target: pictures from outside (files, downloads) of every format
// through lcd_DrawBitmap. The input's first bytes are the header (version,
// raster operation, position, width, height, working screen); the rest is the
// picture data, held in a buffer of exactly its size so that the sanitizer
// sees any read past it. No drawer may read outside the data or write outside
// the screen memory.
#include <cstdint>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  const u8 v_Version = static_cast<u8>(data[0] % 16), v_Rop = data[1];
  const s16 x = static_cast<s16>(static_cast<s8>(data[2]) + 64), y = static_cast<s16>(static_cast<s8>(data[3]) + 64);
  const s16 w = static_cast<s16>(data[4] % 200), h = static_cast<s16>(data[5] % 200);
  std::vector<u8> pic(data + 7, data + size);
  // The declared size is the data's length or less (bit 7 of the screen byte).
  u32 v_Size = static_cast<u32>(pic.size());
  if ((data[6] & 0x80) && v_Size > 0) v_Size = v_Size / 2;
  LcdPattern = data[6] & 0x40;
  lcd_SetWorkingScreen(static_cast<u8>((data[6] & 0x3F) % (DSC_NB_SCREEN + 1)));
  lcd_DrawBitmap(x, y, Bitmap_t{w, h, v_Size, 3, v_Version, pic.empty() ? nullptr : pic.data()}, v_Rop, 0);
  lcd_SetWorkingScreen(0);
  return 0;
}
