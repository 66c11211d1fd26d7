// Fuzz target: arbitrary images of the WAP settings' sections 19 and 20 (a damaged flash) and
// arbitrary setting writes into them (any code, index, minimal flag and value), then every code
// read for every index, and the escape functions over what was read. No read or write may leave
// its block, every text read must end within its field, and the push rule must answer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hfd2pro.h"
#include "wap1eep.h"

namespace {

// The codes whose value reads as text (the others point to one byte).
bool TextCode(unsigned c) {
  switch (c) {
    case TPW_BOOKMARK_NAMES:
    case TPW_BOOKMARK_URLS:
    case TPW_HOMEPAGE_URL:
    case TPW_ISP_NUMBER:
    case TPW_IP_ADDRESS:
    case TPW_CSD_PROXY_URL:
    case TPW_IP_PORT:
    case TPW_ISP_LOGIN:
    case TPW_ISP_PASSWORD:
    case TPW_APN:
    case TPW_GPRS_IP_ADDRESS:
    case TPW_GPRS_PROXY_URL:
    case TPW_GPRS_IP_PORT:
    case TPW_GPRS_LOGIN:
    case TPW_GPRS_PASSWORD:
    case TPW_PROFILE_NAME:
    case TPW_GPRS_DNS1:
    case TPW_GPRS_DNS2:
    case TPW_GSM_DNS1:
    case TPW_GSM_DNS2:
    case TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER:
    case TPW_WAP_USER_AGENT:
    case TPW_WAP_USER_AGENT_PROFILE:
      return true;
    default:
      return false;
  }
}

// The input's octets from `at`, wrapping, into `n` bytes at `out`.
void Fill(u8* out, std::size_t n, const std::uint8_t* data, std::size_t size, std::size_t& at) {
  for (std::size_t i = 0; i < n; ++i, ++at) out[i] = size != 0 ? data[at % size] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  u8* s19 = hfd2_30ReadBlockNameInRamImage(0x1300);
  u8* s20 = hfd2_30ReadBlockNameInRamImage(0x1400);
  if (s19 == nullptr || s20 == nullptr) __builtin_trap();
  std::size_t at = 0;
  // Mostly the defaults, sometimes the input over them: both shapes reach the field code.
  hfd2_8SetDefaultRAMValues(0x13);
  hfd2_8SetDefaultRAMValues(0x14);
  if (data[0] & 1) Fill(s19, hee_SectionSize(0x13), data, size, at);
  if (data[0] & 2) Fill(s20, hee_SectionSize(0x14), data, size, at);
  at = 1;
  // Writes: code, index, minimal, then the value: a text up to its first 0 (ended here), or
  // a whole block image for the two block codes (on the heap at the length they copy).
  for (int n = 0; n < 8 && at + 3 < size; ++n) {
    const u8 code = data[at++], index = data[at++], minimal = data[at++] & 1;
    const std::size_t len = data[at++] % 160;
    std::vector<u8> value(len + 1, 0);
    Fill(value.data(), len, data, size, at);
    if (code == TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER || code == TPW_WAP_USER_AGENT_PROFILE) {
      value.resize(code == TPW_WAP_USER_AGENT_PROFILE ? WAP_UAPROF_SIZE : WAP_PUSH_CENTRE_SIZE, 0);
    }
    wap1_5PutInImage(code, index, value.data(), minimal);
  }
  // Every code for every index: texts end within what they point into.
  for (unsigned code = 0; code < 256; ++code) {
    for (u8 index = 0; index < 12; ++index) {
      const u8* v = wap1_0ReadEeprom(static_cast<u8>(code), index);
      if (v == nullptr) __builtin_trap();
      if (!TextCode(code)) continue;
      const std::size_t n = strnlen(reinterpret_cast<const char*>(v), 256);
      if (n >= 256) __builtin_trap();
      char text[257], name[257];
      std::memcpy(text, v, n + 1);
      std::memcpy(name, v, n + 1);
      wap1_57EscapeUrlStrConv(text);
      wap1_56SaveChangeFileName(name, static_cast<u32>(n + 1));
      if (std::strchr(name, '/') != nullptr) __builtin_trap();
    }
  }
  // The push rule over any sender.
  std::vector<char> sender(data + 1, data + size);
  sender.push_back(0);
  wap1_60CheckSpamPushMessage(sender.data());
  return 0;
}
