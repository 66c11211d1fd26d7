// Any byte stream goes through the trace reader's decoder without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tracecodec/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t lines = 0;
  tracecodec::TraceLog log([&lines](const std::string& l) { lines += l.size() > 0; });
  std::size_t half = size / 2;
  log.feed(std::span(data, half));
  log.feed(std::span(data + half, size - half));
  log.finish();
  return 0;
}
