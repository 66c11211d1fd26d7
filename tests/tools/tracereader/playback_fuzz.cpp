// Any playback area (a file or a flash image's dump region) goes through the
// reader's decoder and renderer without harm.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tracecodec/playback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tracecodec::PlaybackDecode d = tracecodec::decode_playback(std::span<const std::uint8_t>(data, size));
  std::size_t chars = 0;
  for (const auto& r : d.records) chars += tracecodec::format_playback_record(r).size();
  chars += tracecodec::format_playback_end(d).size();
  // Every decode renders at least its end line.
  if (chars == 0) __builtin_trap();
  return 0;
}
