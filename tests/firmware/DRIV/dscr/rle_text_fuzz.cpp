// Fuzz target: run-length pictures (format 11) and received texts. The first
// byte chooses the path: a picture of the size in the next two bytes drawn at
// a position, or the rest as UCS-2 text (Thai, combining marks, anything)
// shaped, drawn in every way the driver draws text and measured. Nothing may
// be read or written outside its buffers.
#include <cstdint>
#include <vector>

#include "dsc0low.h"
#include "kre0comb.h"
#include "kre1draw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  lcd_SetWorkingScreen(0);
  if ((data[0] & 1) == 0) {
    const s16 w = static_cast<s16>(data[1] % 140), h = static_cast<s16>(data[2] % 140);
    std::vector<u8> pic(data + 3, data + size);
    lcd_DrawBitmap(static_cast<s16>(data[0] >> 1), static_cast<s16>(data[1] >> 1),
                   Bitmap_t{w, h, static_cast<u32>(pic.size()), 3, BITMAP_COMPRESS, pic.data()}, data[2], 0);
    return 0;
  }
  // Text: units taken from the thai, mark and Latin blocks according to their high byte.
  std::vector<u16> text;
  for (std::size_t i = 1; i + 1 < size && text.size() < 300; i += 2) {
    const u16 lo = data[i + 1];
    const u16 blocks[4] = {0x0E00, 0xF000, 0x0300, 0x0000};
    text.push_back(static_cast<u16>(blocks[data[i] & 3] | (data[i] & 4 ? lo & 0x7F : lo)));
  }
  text.push_back(0);
  const u8 font = static_cast<u8>(data[2] % DSC_NB_FONT);
  lcd_SetFont(font, 0xFF);
  dsc0_DrawString(static_cast<s16>(data[1] % 128), static_cast<s16>(data[2] % 128), text.data(), DSC_BLACK,
                  static_cast<u16>(data[1] << 8 | data[2]), 0);
  lcd_WriteTextNew(0, static_cast<s16>(data[1] % 128), text.data(), static_cast<u8>(data[2] | DSC_ROP_LIST_CLIP), 1);
  CountImagLengthNew(text.data(), static_cast<u16>(text.size()), font);
  u16 count = 0;
  CountImagLimitNew(text.data(), static_cast<u16>(text.size()), data[1], font, &count);
  u8 last = 0;
  kreNbLastThaiCombinedChar(text.data(), static_cast<u16>(text.size() - 1), &last);
  std::vector<u16> shaped(8, 0);
  u16 n = static_cast<u16>(text.size() - 1);
  kreGlyphRendering(shaped.data(), static_cast<u16>(shaped.size()), text.data(), &n);
  return 0;
}
