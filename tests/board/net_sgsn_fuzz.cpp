// Fuzz target: what the scripted SGSN takes from the handset (uplink RLC data
// blocks put together into LLC frames, and frames on their own); nothing is
// read past an input's end and every answer is a whole frame with its FCS (UI
// frames read back as such); what it learns of the handset (DRX parameter, IMSI
// digits) stays in range. With bit 3 of the first octet SAPI 3 is in ABM from the
// start (a SABM of the handset's), so its I and S frames are read too, and the
// network's T201 runs between inputs.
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
  // A whole frame: a UI frame reads back with its FCS right; another (U, I, S) carries the FCS
  // over all its octets.
  const auto whole = [](const std::vector<std::uint8_t>& f) {
    if (const auto u = board::llc::parse_ui(f.data(), f.size())) return u->fcs_ok;
    if (f.size() < 5) return false;
    const std::uint32_t got =
        static_cast<std::uint32_t>(f[f.size() - 3]) | f[f.size() - 2] << 8 | f[f.size() - 1] << 16;
    return board::llc::fcs(f.data(), f.size() - 3) == got;
  };
  if (data[0] & 8) {
    std::vector<std::uint8_t> sabm{0x03, 0xF7, 0x25, 0x04};
    const std::uint32_t v = board::llc::fcs(sabm.data(), sabm.size());
    for (int k = 0; k < 3; ++k) sabm.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    for (const auto& f : sgsn.take_frame(1, sabm.data(), sabm.size()))
      if (!whole(f)) std::abort();
  }
  double now = 0;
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
    now += 1.0;
    for (const auto& f : sgsn.tick(now)) out.push_back(f);
    for (const auto& f : out)
      if (!whole(f)) std::abort();
  }
  return 0;
}
