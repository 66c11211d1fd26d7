// Melody files from outside: the iMelody converter and the Standard MIDI File
// check read any bytes within their bounds and never past them. The first byte
// chooses the reader; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hmel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A copy of exactly the file's length, so any read past it is caught.
  std::vector<u8> file(data + 1, data + size);
  const u8* p = file.empty() ? nullptr : file.data();
  if (data[0] & 1) {
    u32 words[100];
    const std::size_t n = hmel5_ConvertImelody(p, file.size(), words, 100, (data[0] & 2) != 0);
    if (n > 100) std::abort();
    if (n != 0) {
      const u32 last = words[n - 1];
      if (last != MEL_WORD_END && last != mel_Repeat(0xFF, 0)) std::abort();
    }
  } else {
    hmel_CheckSmf(p, static_cast<u32>(file.size()));
    Sizeof_MID(p, static_cast<u32>(file.size()));
  }
  return 0;
}
