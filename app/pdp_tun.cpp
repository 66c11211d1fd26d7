/*
 * Relays IP packets between a host tun device and a PDP context, acting as the data call manager's
 * process. A reader thread queues what the host sends, and a timer in the process's task empties
 * that queue into SNDCP requests; packets from the network are written to the device straight from
 * the message hook. The context is asked for by timer, and asked for again after a refusal or a
 * release by the network. Attaching installs the hook and the send watcher, whose first message
 * starts the timers; finishing stops the reader before the device is closed.
 */
#include "pdp_tun.h"

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board.h"
#include "dcmi.h"
#include "dmm.h"
#include "l23sndcp.h"
#include "plh.h"
#include "plh_stub.h"
#include "process_takeover.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"
#include "spvgprsi.h"

namespace app {
namespace {

constexpr t_OperationType k_PollTimer = 0x7E31, k_ActivateTimer = 0x7E32, k_EndTimer = 0x7E33;
// Milliseconds of simulated time, not of the host's clock. The last one is how long before the
// run's limit the context is given back.
constexpr u32 k_PollMs = 10, k_FirstTryMs = 20000, k_RetryMs = 5000, k_EndMs = 3000;
constexpr std::size_t k_MaxPacket = 1500, k_MaxQueued = 64;
constexpr u8 k_NpduPool = 25;

struct Tun {
  std::string name, apn = "internet";
  int fd = -1;
  std::thread reader;
  std::atomic<bool> stop{false};
  std::mutex mu;
  std::deque<std::vector<std::uint8_t>> up;  // from the host, waiting for the data call manager's task
  // Meaningful only while `active` is set; both are written when the activation is confirmed.
  u8 nsapi = 0;
  bool active = false;
  bool ending = false;  // the end of the run is near: no new activation
  // `dropped` counts both directions, but not packets the reader discards before they are queued.
  unsigned to_net = 0, to_host = 0, dropped = 0;
} g_tun;

u8 Task() { return Rtk06_3DetermineTaskNumber(PROCESS_DCM); }
// Addressed to the data call manager's process, so the expiry comes back through Hook. The timer
// is one-shot: repeated work has to start it again.
void Later(t_OperationType op, u32 ms) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_DCM), op), Task(), Rtk_MsToTicks(ms) + 1, RTK_TIMER_ONE_SHOT, 0);
}
double Now() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

void Activate() {
  std::printf("pdp-tun: activation asked for apn %s at %.3f s\n", g_tun.apn.c_str(), Now());
  std::fflush(stdout);
  // This only sends the request; the context counts as active once the confirmation reaches
  // Confirmed.
  pdp_ask_context(g_tun.apn);
}

// The end of the run is near (the run's length): the context is given back.
void Deactivate() {
  // Set before the test for a context, so that a pending retry cannot open a new one even when
  // none is active now.
  g_tun.ending = true;
  if (!g_tun.active) return;
  const u8 b[1] = {g_tun.nsapi};
  std::printf("pdp-tun: deactivation asked at %.3f s\n", Now());
  std::fflush(stdout);
  upv_SendSpv(PROCESS_DCM, PROCESS_SPG, APPI_GCALL_PDP_DEACTIVATE_REQ, b, sizeof b);
}

// The packets the host routed into the tun device, as the context's N-PDUs.
void SendUp() {
  std::deque<std::vector<std::uint8_t>> up;
  {
    // The lock covers only the swap, so the reader is not held up while the packets are sent.
    std::lock_guard<std::mutex> l(g_tun.mu);
    up.swap(g_tun.up);
  }
  for (const auto& p : up) {
    // Packets that waited without a context are dropped and not kept, so a later context does not
    // start with old traffic.
    if (!g_tun.active) {
      ++g_tun.dropped;
      continue;
    }
    if (!pdp_send_npdu(g_tun.nsapi, p.data(), p.size())) {
      ++g_tun.dropped;
      continue;
    }
    ++g_tun.to_net;
  }
}

void Confirmed(const t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_spg_PdpActivateCnf)) return;
  t_spg_PdpActivateCnf c;
  std::memcpy(&c, m, sizeof c);
  g_tun.nsapi = c.v_Nsapi;
  g_tun.active = true;
  std::printf("pdp-tun: context %u active at %.3f s, address", c.v_Nsapi, Now());
  // The address is printed in dotted form only for type 0x21 with exactly four octets; otherwise
  // "none" is shown and the context still counts as active.
  if (c.s_PdpType.v_PdpAddressType == 0x21 && c.s_PdpAddressInfo.v_Length == 4) {
    const u8* a = c.s_PdpAddressInfo.a_AddressInfo;
    std::printf(" %u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  } else {
    std::printf(" none");
  }
  std::printf(" on %s\n", g_tun.name.c_str());
  std::fflush(stdout);
}

// An N-PDU of the context: written to the tun device (the block goes back to its pool).
void Deliver(const t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_sn_NpduInd)) return;
  t_sn_NpduInd ind;
  std::memcpy(&ind, m, sizeof ind);
  if (ind.p_NpduPtr == nullptr) return;
  // The data starts at an offset inside the block, but the block is released by its own start
  // address, whether the write succeeded or not.
  if (ind.v_NpduLength <= k_MaxPacket && write(g_tun.fd, ind.p_NpduPtr + ind.v_NpduOffset, ind.v_NpduLength) > 0)
    ++g_tun.to_host;
  else
    ++g_tun.dropped;
  dmm0_5ReleaseMemory(ind.p_NpduPtr);
}

// What the data call manager's placeholder receives, in its task.
void Hook(u8 vp_Process, t_RtkObject* pp_Obj) {
  if (vp_Process != PROCESS_DCM) return;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    const auto op = static_cast<t_OperationType>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    // The flags are tested at expiry because the state may have changed since the timer was
    // started.
    if (op == k_ActivateTimer && !g_tun.active && !g_tun.ending) Activate();
    if (op == k_EndTimer) Deactivate();
    if (op == k_PollTimer) {
      SendUp();
      // Started again after each pass; without this, packets from the host would stay in the
      // queue.
      Later(k_PollTimer, k_PollMs);
    }
    return;
  }
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  switch (m->v_OperationType) {
    case APPI_GCALL_PDP_ACTIVATE_CNF:
      Confirmed(m);
      break;
    case APPI_GCALL_PDP_ACTIVATE_ERR:
      std::printf("pdp-tun: activation refused at %.3f s, again in %u s\n", Now(), k_RetryMs / 1000);
      if (!g_tun.ending) Later(k_ActivateTimer, k_RetryMs);
      break;
    case APPI_GCALL_PDP_DEACTIVATE_CNF:
    // A refused deactivation also clears the flag, so no more packets are sent up; neither answer
    // schedules a retry.
    case APPI_GCALL_PDP_DEACTIVATE_ERR:
      g_tun.active = false;
      std::printf("pdp-tun: context %s at %.3f s\n",
                  m->v_OperationType == APPI_GCALL_PDP_DEACTIVATE_CNF ? "deactivated" : "deactivation refused", Now());
      break;
    case APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND:
    case APPI_GCALL_PDP_RELEASE_IND:
      g_tun.active = false;
      std::printf("pdp-tun: context ended by the network at %.3f s\n", Now());
      if (!g_tun.ending) Later(k_ActivateTimer, k_RetryMs);
      break;
    case SN_NPDU_IND:
      Deliver(m);
      break;
    default:
      break;
  }
}

// The host side: packets read from the tun device wait for the data call manager's next poll.
void ReadLoop() {
  // The spare 100 bytes make an oversized packet visible: a tun read cuts a packet to the buffer,
  // so with 1500 bytes a 1600-byte packet would look like a whole one.
  std::vector<std::uint8_t> buf(k_MaxPacket + 100);
  while (!g_tun.stop.load()) {
    pollfd p{g_tun.fd, POLLIN, 0};
    // The timeout lets the loop notice `stop` within about 100 ms even when no traffic comes.
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(g_tun.fd, buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) > k_MaxPacket) continue;
    std::lock_guard<std::mutex> l(g_tun.mu);
    // When 64 packets are waiting the newest is discarded, which bounds the memory used before a
    // context is up.
    if (g_tun.up.size() < k_MaxQueued) g_tun.up.emplace_back(buf.begin(), buf.begin() + n);
  }
}

// The start of the data call manager's work once the kernel runs: its first timers.
bool g_started = false;
void WatchStart(const t_MsgHeader*) {
  if (g_started) return;
  g_started = true;
  Later(k_PollTimer, k_PollMs);
  Later(k_ActivateTimer, k_FirstTryMs);
  // The context is deactivated a little before the run's end.
  board::Board& b = board::the_board();
  // The comparison keeps the unsigned subtraction from wrapping once the limit has passed.
  const board::Cycles left = b.cpu.run_limit() > b.events.now() ? b.cpu.run_limit() - b.events.now() : 0;
  const u64 left_ms = left / (board::kCyclesPerSecond / 1000);
  // With 60,000 ms left the end timer is set for 57,000 ms. A run with 3,010 ms or less left gets
  // no end timer, and a very long one is capped to fit the timer's argument.
  if (left_ms > k_EndMs + k_PollMs) Later(k_EndTimer, static_cast<u32>(std::min<u64>(left_ms - k_EndMs, 0x7FFFFFFF)));
}

}  // namespace

void pdp_ask_context(const std::string& apn) {
  t_spg_PdpActivateReq r{};
  t_spg_GprsBearerProfile& p = r.s_GprsBearerProfile;
  p.s_PdpType = t_spg_PdpType{1, 0x21};
  // A longer APN is cut to the field's size; the stored length then bounds the copy.
  p.s_Apn.v_Length = static_cast<u8>(std::min<std::size_t>(apn.size(), SM_MAX_APN));
  std::memcpy(p.s_Apn.a_ApnValue, apn.data(), p.s_Apn.v_Length);
  r.v_Process = PROCESS_DCM;
  upv_SendSpv(PROCESS_DCM, PROCESS_SPG, APPI_GCALL_PDP_ACTIVATE_REQ,
              reinterpret_cast<const u8*>(&r) + UPV_APPI_HEADER_SIZE, sizeof r - UPV_APPI_HEADER_SIZE);
}

bool pdp_send_npdu(std::uint8_t nsapi, const std::uint8_t* data, std::size_t length) {
  if (length == 0 || length > k_MaxPacket) return false;
  // Both blocks are obtained before either is filled. If the second fails the first is given back,
  // so a false return leaves nothing allocated. The data is copied, so the caller keeps its own
  // buffer.
  auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(k_NpduPool, PROCESS_DCM, static_cast<u32>(length)));
  auto* r = b != nullptr ? static_cast<t_sn_NpduReq*>(RtkGetMemory(sizeof(t_sn_NpduReq))) : nullptr;
  if (r == nullptr) {
    if (b != nullptr) dmm0_5ReleaseMemory(b);
    return false;
  }
  std::memcpy(b, data, length);
  std::memset(r, 0, sizeof *r);
  r->s_Header.v_Length = sizeof *r;
  r->p_NpduPtr = b;
  r->v_NpduLength = static_cast<u16>(length);
  r->v_Nsapi = nsapi;
  r->v_HeaderCompType = 255;
  r->v_DataCompType = 255;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DCM), Rtk_Identity(0, PROCESS_SN), SN_NPDU_REQ, &r->s_Header);
  return true;
}

void pdp_tun_usage(std::FILE* f) {
  std::fputs(
      "  --pdp-tun NAME[,apn=APN]\n"
      "                  activate a PDP context (APN internet unless given) and relay its IP packets\n"
      "                  to and from the host's tun device NAME; prints the granted address\n",
      f);
}

bool pdp_tun_parse_option(int argc, char** argv, int& i, std::string* error) {
  // False means the option belongs to another group; a bad value still returns true, with `error`
  // set.
  if (std::strcmp(argv[i], "--pdp-tun") != 0) return false;
  if (i + 1 >= argc) return *error = "--pdp-tun needs a device name", true;
  const std::string v = argv[++i];
  const auto comma = v.find(',');
  g_tun.name = v.substr(0, comma);
  if (comma != std::string::npos) {
    const std::string rest = v.substr(comma + 1);
    // "tun0,apn=web" gives the name "tun0" and the APN "web". A size of 4 is "apn=" with nothing
    // after it.
    if (rest.rfind("apn=", 0) != 0 || rest.size() == 4 || rest.size() - 4 > SM_MAX_APN)
      return *error = "--pdp-tun NAME[,apn=APN]", true;
    g_tun.apn = rest.substr(4);
  }
  if (g_tun.name.empty() || g_tun.name.size() >= IFNAMSIZ) *error = "--pdp-tun: a device name of 1 to 15 characters";
  return true;
}

static_assert(PROCESS_DCM == 49, "the --stubs text names the process");
const char* pdp_tun_replacement() {
  return g_tun.name.empty() ? nullptr : "dcm: process 49 (DCM) taken over by the --pdp-tun relay";
}

bool pdp_tun_attach() {
  if (g_tun.name.empty()) return true;
  g_tun.fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
  ifreq ifr{};
  // Without the packet information header, reads and writes carry bare IP packets, which can be
  // passed on as N-PDUs unchanged.
  ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
  std::strncpy(ifr.ifr_name, g_tun.name.c_str(), IFNAMSIZ - 1);
  if (g_tun.fd < 0 || ioctl(g_tun.fd, TUNSETIFF, &ifr) < 0) {
    std::fprintf(stderr, "handset: --pdp-tun %s: %s\n", g_tun.name.c_str(), std::strerror(errno));
    if (g_tun.fd >= 0) close(g_tun.fd);
    g_tun.fd = -1;
    return false;
  }
  // The relay stands in the data call manager's place: its process records what it receives,
  // as a placeholder does, and the relay observes it.
  static const t_OperationDescriptor a_DcmPlace[] = {RTK_DEFAULT_ROW(plh_Consume, nullptr)};
  take_process_over(PROCESS_DCM, DCM_NB_INSTANCES, a_DcmPlace, nullptr);
  static t_plh_Observer observer{Hook, nullptr};
  plh_stub_AddObserver(&observer);
  send_watch_add(WatchStart);
  // Started last, when the descriptor is open and can no longer be given up by a failure here.
  g_tun.reader = std::thread(ReadLoop);
  return true;
}

void pdp_tun_finish() {
  if (g_tun.fd < 0) return;
  g_tun.stop = true;
  // Joined before the close, so the reader cannot poll a descriptor that is closed or already
  // reused.
  if (g_tun.reader.joinable()) g_tun.reader.join();
  close(g_tun.fd);
  g_tun.fd = -1;
  std::printf("pdp-tun: %u packet(s) to the network, %u to the host, %u dropped\n", g_tun.to_net, g_tun.to_host,
              g_tun.dropped);
}

}  // namespace app
