// Mobile identities as libosmogsm encodes them, for the RR tests that build network messages.
#pragma once

extern "C" {
#include <osmocom/gsm/gsm48.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace rr_test {

// The mobile identity (LV) of an IMSI (GSM 04.08 10.5.1.4).
inline std::vector<std::uint8_t> ImsiLv(const char* imsi) {
  osmo_mobile_identity mi{};
  mi.type = GSM_MI_TYPE_IMSI;
  std::snprintf(mi.imsi, sizeof mi.imsi, "%s", imsi);
  std::uint8_t buf[16] = {};
  const int n = osmo_mobile_identity_encode_buf(buf, sizeof buf, &mi, false);
  const std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
  std::vector<std::uint8_t> lv(1 + len);
  lv[0] = static_cast<std::uint8_t>(len);
  std::copy(buf, buf + len, lv.begin() + 1);
  return lv;
}

}  // namespace rr_test
