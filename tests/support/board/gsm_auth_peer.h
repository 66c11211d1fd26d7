// The GSM authentication algorithm from both ends: osmo-auc-gen (libosmocore-utils), the
// network side's SRES and Kc for a Ki and RAND, and the board's card model running
// RUN GSM ALGORITHM (GSM 11.11 9.2.16) on a RAND, as the SIM access process asks it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/sim_card.h"

namespace auth_peer {

// What osmo-auc-gen prints for a GSM (2G) run of algorithm `alg` ("COMP128v1", ...) on Ki
// and RAND (hex); empty when the tool cannot be run.
inline std::string OsmoAucGen(const std::string& alg, const std::string& ki, const std::string& rand) {
  const std::string cmd = "osmo-auc-gen -2 -a " + alg + " -k " + ki + " -r " + rand + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {};
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// One field of its output ("SRES", "Kc"): the word after "NAME:", or empty.
inline std::string Field(const std::string& out, const std::string& name) {
  const auto at = out.find(name + ":");
  if (at == std::string::npos) return {};
  std::string v = out.substr(at + name.size() + 1);
  v.erase(0, v.find_first_not_of(" \t"));
  return v.substr(0, v.find_first_of(" \t\r\n"));
}

// SRES then Kc of COMP128 v1 in hex (24 digits when the tool answered).
inline std::string OsmoSresKc(const std::string& ki, const std::string& rand) {
  const std::string out = OsmoAucGen("COMP128v1", ki, rand);
  return Field(out, "SRES") + Field(out, "Kc");
}

// RUN GSM ALGORITHM on the card model (CHV1 already verified): MF, DF GSM, the command,
// then GET RESPONSE; SRES (4) then Kc (8).
inline std::vector<std::uint8_t> CardSresKc(board::SimFiles& card, const std::vector<std::uint8_t>& rand) {
  card.execute({0xA0, 0xA4, 0x00, 0x00, 0x02, {0x3F, 0x00}});
  card.execute({0xA0, 0xA4, 0x00, 0x00, 0x02, {0x7F, 0x20}});
  const board::SimResponse run = card.execute({0xA0, 0x88, 0x00, 0x00, 0x10, rand});
  EXPECT_EQ(run.sw1, 0x9F);
  const board::SimResponse rsp = card.execute({0xA0, 0xC0, 0x00, 0x00, 0x0C, {}});
  EXPECT_EQ(rsp.sw1, 0x90);
  return {rsp.data.begin(), rsp.data.end()};
}

}  // namespace auth_peer
