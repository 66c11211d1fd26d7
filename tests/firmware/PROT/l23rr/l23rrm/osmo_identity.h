// Mobile identities and request references as libosmogsm encodes them, for the RR tests that build
// network messages.
#pragma once

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/gsm_utils.h>
#include <osmocom/gsm/protocol/gsm_04_08.h>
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

// The request reference of a burst (GSM 04.08 10.5.2.30): its random reference and frame number.
inline std::vector<std::uint8_t> RequestReference(std::uint8_t ra, std::uint32_t fn) {
  gsm_time t{};
  gsm_fn2gsmtime(&t, fn);
  gsm48_req_ref r{};
  r.ra = ra;
  r.t1 = t.t1 % 32;
  r.t3_high = t.t3 >> 3;
  r.t3_low = t.t3 & 7;
  r.t2 = t.t2;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
  return std::vector<std::uint8_t>(p, p + sizeof r);
}

}  // namespace rr_test
