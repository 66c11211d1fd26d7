// Fuzz target: what the scripted SGSN takes from the handset (uplink RLC data
// blocks put together into LLC frames, and frames on their own); nothing is
// read past an input's end and every answer is a whole UI frame; what it learns
// of the handset (DRX parameter, IMSI digits) stays in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/net_sgsn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  board::NetSgsn::Script s;
  s.identity_first = (data[0] & 1) != 0;
  s.authenticate = (data[0] & 2) != 0;
  board::NetSgsn sgsn(s);
  // A mobile identity's IMSI: digits only, at most 15.
  const std::string imsi = board::NetSgsn::imsi_of(data + 1, size - 1);
  if (imsi.size() > 15) std::abort();
  for (char c : imsi)
    if (c < '0' || c > '9') std::abort();
  // After the first octet: frames when its bit 2 is set (a length octet, then the frame),
  // blocks of 23 octets otherwise.
  std::size_t i = 1;
  std::vector<std::vector<std::uint8_t>> out;
  while (i < size) {
    if (data[0] & 4) {
      const std::size_t want = data[i++];
      const std::size_t n = want < size - i ? want : size - i;
      out = sgsn.take_frame(1, data + i, n);
      i += n;
    } else {
      board::NetPacket::Block b{};
      for (std::size_t k = 0; k < b.size() && i < size; ++k) b[k] = data[i++];
      out = sgsn.take_block(b);
    }
    if (sgsn.drx() && sgsn.drx()->non_drx_timer > 7) std::abort();
    if (sgsn.imsi().size() > 15) std::abort();
    for (const auto& f : out) {
      const auto u = board::llc::parse_ui(f.data(), f.size());
      if (!u || !u->fcs_ok) std::abort();
    }
  }
  return 0;
}
