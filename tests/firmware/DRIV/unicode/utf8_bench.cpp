// UTF-8 to UCS-2 of the user-interface conversions, against the C library's
// iconv on the same text in the same run (compare the two times as a ratio).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "Unicode.h"

namespace {

std::string MixedText() {
  std::string s;
  while (s.size() < 4000) {
    s += "Hello, w\xC3\xB6rld! \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC 12.50 ";
  }
  return s;
}

void BM_UTF8toUCS2(benchmark::State& state) {
  const std::string text = MixedText();
  std::vector<UCS2> out(text.size() + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        UTF8toUCS2(reinterpret_cast<const u8*>(text.data()), static_cast<u16>(text.size()), out.data()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_IconvReference(benchmark::State& state) {
  const std::string text = MixedText();
  std::vector<char> out(text.size() * 2 + 16);
  iconv_t cd = iconv_open("UCS-2BE", "UTF-8");
  for (auto _ : state) {
    char* p_In = const_cast<char*>(text.data());
    char* p_Out = out.data();
    size_t v_In = text.size();
    size_t v_Out = out.size();
    benchmark::DoNotOptimize(iconv(cd, &p_In, &v_In, &p_Out, &v_Out));
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_UTF8toUCS2);
BENCHMARK(BM_IconvReference);
BENCHMARK_MAIN();
