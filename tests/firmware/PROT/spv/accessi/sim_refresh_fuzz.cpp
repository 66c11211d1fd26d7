// Fuzz target: the toolkit's REFRESH request body as the access process reads it
// (GSM 11.14 6.4.7: the qualifier, then the file list), in a buffer of exactly its
// size: the list is taken within the body and its count, never beyond 61 files,
// and only file indexes of the SIM file table are kept, in their order.
#include <cstdint>
#include <cstring>
#include <vector>

#include "accessi.h"
#include "upvsap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<u8> body(data, data + size);
  const u16 len = static_cast<u16>(size > 0xFFFF ? 0xFFFF : size);
  u8 type = 0xA5, files[61 + 1];
  std::memset(files, 0xA5, sizeof files);
  const u8 n = acc5_2ParseRefresh(body.empty() ? nullptr : body.data(), len, &type, files);
  if (size < 2) {
    if (n != 0 || type != 0xA5) __builtin_trap();
    return 0;
  }
  if (type != body[0] || n > 61 || files[61] != 0xA5) __builtin_trap();
  // The kept indexes are the listed ones within the body that name a file of the table.
  std::size_t listed = body[1] < 61 ? body[1] : 61;
  if (listed > size - 2) listed = size - 2;
  u8 k = 0;
  for (std::size_t i = 0; i < listed; ++i)
    if (body[2 + i] < UPV_NB_FILES && (k >= n || files[k++] != body[2 + i])) __builtin_trap();
  if (k != n) __builtin_trap();
  return 0;
}
