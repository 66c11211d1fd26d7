// Fuzz target: raw octets from the link into the PPP client's receive framer, in every phase of
// the connection. The first octet picks the phase the client is brought to with scripted peer
// frames (0 LCP negotiating, 1 PAP, 2 CHAP-MD5, 3 MS-CHAP, 4 IPCP negotiating, 5 up); the rest
// arrives in pieces whose lengths the octets before them give. Nothing restarts (a blocking
// report traps), every frame the client sends has a good check sequence and fits the link's MTU,
// and after each input the driver is taken down and the pools are back where they were.
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "../../../../../firmware/DATA/ipstack/srce/enip_ppp.h"
#include "../fuzz_stack.h"
#include "ppp_peer.h"

using namespace fuzz_stack;

namespace {
u8 g_rbuf[ENIP_STREAM_BUF_LEN], g_wbuf[ENIP_STREAM_BUF_LEN];
const u8* g_in = nullptr;
std::size_t g_inLen = 0;
ppp_peer::Deframer g_out;
std::vector<ppp_peer::Bytes> g_frames;  // the client's frames of this input

u32 Read(TStream*, u8* pp_Buffer, u32 vp_Length) {
  const u32 n = static_cast<u32>(g_inLen < vp_Length ? g_inLen : vp_Length);
  if (n) std::memcpy(pp_Buffer, g_in, n);
  g_in += n;
  g_inLen -= n;
  return n;
}

u32 Write(TStream*, u8* pp_Buffer, u32 vp_Length) {
  g_out.feed(pp_Buffer, vp_Length);
  Require(g_out.bad == 0);
  for (ppp_peer::Bytes& f : g_out.raw) {
    Require(f.size() <= 4 + 1500 + 2);
    g_frames.push_back(std::move(f));
  }
  g_out.raw.clear();
  return vp_Length;
}

u8 g_slot = ENIP_NO_SLOT;

// Octets into the link while the driver is there (a down driver's slot is dismantled in its run).
void Feed(const u8* pp_Octets, std::size_t vp_Len) {
  g_in = pp_Octets;
  g_inLen = vp_Len;
  while (g_inLen > 0 && gPPP[g_slot]) {
    enip_stream_notify_read_available(&gPPPStream[g_slot]);
    Run();
  }
  g_in = nullptr;
  g_inLen = 0;
}

void Send(u16 vp_Proto, const ppp_peer::Bytes& info) {
  const ppp_peer::Bytes f = ppp_peer::frame(vp_Proto, info);
  Feed(f.data(), f.size());
}

// The identifier of the client's last frame of that protocol and code (0 when none).
u8 LastId(u16 vp_Proto, u8 vp_Code) {
  for (auto it = g_frames.rbegin(); it != g_frames.rend(); ++it) {
    const ppp_peer::Bytes& f = *it;
    if (f.size() >= 8 && c_read_u16(f.data() + 2) == vp_Proto && f[4] == vp_Code) return f[5];
  }
  return 0;
}

void BringTo(u8 vp_Phase) {
  if (vp_Phase == 0) return;
  ppp_peer::Bytes opts = {0x02, 0x06, 0x00, 0x0A, 0x00, 0x00};
  if (vp_Phase == 1) opts.insert(opts.end(), {0x03, 0x04, 0xC0, 0x23});
  if (vp_Phase == 2) opts.insert(opts.end(), {0x03, 0x05, 0xC2, 0x23, 0x05});
  if (vp_Phase == 3) opts.insert(opts.end(), {0x03, 0x05, 0xC2, 0x23, 0x80});
  Send(ppp_peer::kLcp, ppp_peer::cp(1, 1, opts));
  Send(ppp_peer::kLcp, ppp_peer::cp(2, LastId(ppp_peer::kLcp, 1), {0x02, 0x06, 0x00, 0x0A, 0x00, 0x00}));
  if (vp_Phase <= 3) return;
  Send(ppp_peer::kIpcp, ppp_peer::cp(1, 1, ppp_peer::opt32(3, 0x0A000001)));
  Send(ppp_peer::kIpcp, ppp_peer::cp(3, LastId(ppp_peer::kIpcp, 1), ppp_peer::opt32(3, 0x0A000003)));
  if (vp_Phase == 4) return;
  const u8 id = LastId(ppp_peer::kIpcp, 1);
  ppp_peer::Bytes ack = ppp_peer::opt32(3, 0x0A000003);
  for (u8 t : {129, 131}) {
    const ppp_peer::Bytes o = ppp_peer::opt32(t, 0);
    ack.insert(ack.end(), o.begin(), o.end());
  }
  Send(ppp_peer::kIpcp, ppp_peer::cp(2, id, ack));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  auto* p = new (os_malloc(sizeof(TPPP))) TPPP{};
  enip_ppp_init(p, "FUZZ", nullptr, nullptr, nullptr);
  Require(enip_ppp_set_client_config(p, 0, 0, 7, "web", "secret") == ENIP_OK);
  const u8 slot = PPP_AttachDriver(p);
  Require(slot != ENIP_NO_SLOT);
  g_slot = slot;
  TStream& s = gPPPStream[slot];
  s.itsReadBuf = g_rbuf;
  s.itsWriteBuf = g_wbuf;
  enip_stream_init(&s, Read, Write);
  p->itsLink = &s;
  enip_module_connect_to_stream(&p->itsModule, &s);
  g_out = {};
  g_frames.clear();
  Require(enip_module_up(&p->itsModule) == ENIP_OK);
  Run();
  const u8 phase = static_cast<u8>(data[0] % 6);
  BringTo(phase);
  // The scripted frames brought the client where the phase says.
  Require(gPPP[slot] == p);
  const AutoState want = phase == 0   ? p->itsLCP.itsProtocol.itsState & ENIP_CLASS_MASK
                         : phase <= 3 ? p->itsAuth.itsProtocol.itsState & ENIP_CLASS_MASK
                         : phase == 4 ? p->itsIPCP.itsProtocol.itsState & ENIP_CLASS_MASK
                                      : ENIP_CLASS_STARTING;
  Require(want == ENIP_CLASS_STARTING);
  Require(p->itsModule.itsAuto.itsState == (phase == 5 ? PPP_ST_UP : PPP_ST_ESTABLISHING));
  for (std::size_t at = 1; at < size && gPPP[slot];) {
    const std::size_t n = 1 + data[at] % 64;
    ++at;
    const std::size_t take = n < size - at ? n : size - at;
    Feed(data + at, take);
    at += take;
  }
  if (gPPP[slot]) {
    enip_module_down(&p->itsModule, true);
    PPP_RunProc(slot);
  }
  Run();
  Require(gPPP[slot] == nullptr);
  RequireBalanced();
  return 0;
}
