// Fuzz target: answers to the resolver's query. Every input asks for a new name (a query
// goes out to the connection's name server) and is then the answer's DNS message, its
// identifier made the query's, from the server's port 53 to the query's port. The resolver
// treats it in its process; nothing restarts, nothing is read past the answer (AddressSanitizer
// sees the packet's end only through the stack's checks), the request is given up and the
// pools are back after each input.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_stack.h"

using namespace fuzz_stack;

namespace {
u32 g_count = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1400) return 0;
  char name[32];
  std::snprintf(name, sizeof name, "h%u.example.org", static_cast<unsigned>(g_count++));
  std::vector<u8> host(512);
  u32 len = static_cast<u32>(host.size());
  g_last.clear();
  const u8 req = bsd_gethostbyname(name, host.data(), &len, 0, 0);
  Run();
  Require(req < 5);
  Require(g_last.size() > 28 && g_last[9] == ENIP_PROTO_UDP && c_read_u32(g_last.data() + 16) == kDns);
  std::vector<u8> u(8 + size, 0);
  enip_ipc_put_u16(u.data(), 53);
  enip_ipc_put_u16(u.data() + 2, c_read_u16(g_last.data() + 20));
  enip_ipc_put_u16(u.data() + 4, static_cast<u16>(u.size()));
  std::memcpy(u.data() + 8, data, size);
  std::memcpy(u.data() + 8, g_last.data() + 28, 2);  // the query's identifier
  const std::vector<u8> d = Datagram(ENIP_PROTO_UDP, u.data(), static_cast<u32>(u.size()), kDns);
  Deliver(d.data(), static_cast<u32>(d.size()));
  Run();
  dnr_reset_request(req);
  Run();
  RequireBalanced();
  return 0;
}
