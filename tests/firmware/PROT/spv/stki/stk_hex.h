// Hand-encoded octets written with spaces between them ("D0 09 81 03 ...").
#pragma once

#include <string>

#include "sim_card_rig.h"

namespace stk_test {

inline std::string nospace(const std::string& s) {
  std::string o;
  for (char c : s)
    if (c != ' ') o += c;
  return o;
}
inline sim_rig::Bytes hex(const std::string& s) { return sim_rig::hex(nospace(s)); }

}  // namespace stk_test
