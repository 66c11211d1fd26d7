// The handset's own IP traffic over a GPRS transaction (see gprs_traffic.h). It runs on the
// process of the --dcm-test application (the browser's network process, a placeholder), polled
// every 20 ms of simulated time once the transaction is confirmed.
#include "gprs_traffic.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/net_gprs.h"
#include "board/net_msc.h"
#include "bsd.h"
#include "dnr.h"
#include "ipstack.h"
#include "henif.h"
#include "l23lint.h"
#include "net.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"

namespace app {

namespace {

constexpr u8 k_App = PROCESS_WNET;  // the --dcm-test application's process
constexpr t_OperationType k_PollTimer = 0x7E53;
constexpr u32 k_PollMs = 20;
constexpr double k_AnswerWaitS = 4.0, k_NameWaitS = 8.0, k_LateAnswerS = 30.0;
constexpr u32 k_Host = 0xC0000201;  // 192.0.2.1, the built-in network's host
constexpr unsigned k_OnTheWay = 12;
constexpr u16 k_LocalPort = 4097;  // the handset's port of the UDP echoes and the stream up

struct Traffic {
  unsigned count = 0, size = 0, sent = 0, answered = 0;
};

struct Options {
  Traffic ping, udp;
  struct {
    bool up = false;
    unsigned count = 0, size = 0;
  } stream;
  std::string http_path, http_file;
  u32 http_address = 0;
  u16 http_port = 0;
  std::string dns_name;
  std::string tun_name;
  u8 multislot_class = 0;
} g_opt;

struct State {
  bool confirmed = false;
  u16 instance = BSD_NO_INSTANCE;
  std::uint8_t nsapi = 0;
  std::uint8_t address[4] = {};
  Traffic ping, udp;
  BSD_SOCKET udp_socket = BSD_INVALID_SOCKET;
  u32 npdus_down_seen = 0;
  unsigned other = 0;
  double last_sent = 0, first_sent = 0, last_answer = 0;
  double last_tx = 0;  // when the last packet of --ping or --udp went
  std::uint64_t octets_up = 0, octets_down = 0;
  struct {
    unsigned sent = 0, arrived = 0, base = 0;
    double first = 0, last = 0;
    BSD_SOCKET sink = BSD_INVALID_SOCKET;  // down: the handset's discard port
  } stream;
  struct {
    BSD_SOCKET socket = BSD_INVALID_SOCKET;
    int phase = 0;  // 0 not asked, 1 connecting, 2 receiving, 3 over
    std::vector<std::uint8_t> reply;
    double started = 0;
  } http;
  double dns_asked = 0;
  bool dns_done = false;
  double traffic_over = 0;
  bool class_set = false;
  std::uint64_t llc_octets[2] = {}, llc_frames[2] = {};  // down [0], up [1]
  unsigned bad_fcs_down = 0;
  int tun = -1;
} g;

TDNRHostent g_host_entry;

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

void poll_later() {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, k_App), k_PollTimer), Rtk06_3DetermineTaskNumber(k_App),
                Rtk_MsToTicks(k_PollMs) + 1, RTK_TIMER_ONE_SHOT, 0);
}

board::NetGprs* network_gprs() {
  board::NetNetwork* n = net_network();
  return n != nullptr ? n->gprs() : nullptr;
}

// The Internet checksum (RFC 1071) over n octets, starting from `sum`.
std::uint16_t checksum(const std::uint8_t* p, std::size_t n, std::uint32_t sum = 0) {
  for (std::size_t i = 0; i + 1 < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
  if (n % 2 != 0) sum += static_cast<std::uint32_t>(p[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// One IPv4 packet of `size` octets (RFC 791, 792, 768) between the context's address and
// 192.0.2.1 (`down`: to the handset): an ICMP echo request (identifier 0x4844, sequence `seq`) or
// a UDP datagram from port 4097 to `port`; the payload counts up from the sequence number.
std::vector<std::uint8_t> packet(bool icmp, unsigned seq, unsigned size, std::uint8_t port, bool down = false) {
  size = std::max(size, 28u);
  std::vector<std::uint8_t> p(size, 0);
  p[0] = 0x45;
  p[2] = static_cast<std::uint8_t>(size >> 8), p[3] = static_cast<std::uint8_t>(size);
  p[4] = static_cast<std::uint8_t>(seq >> 8), p[5] = static_cast<std::uint8_t>(seq);
  p[6] = 0x40;  // DF
  p[8] = 64;
  p[9] = icmp ? 1 : 17;
  std::copy(g.address, g.address + 4, p.begin() + (down ? 16 : 12));
  p[down ? 12 : 16] = 192, p[down ? 13 : 17] = 0, p[down ? 14 : 18] = 2, p[down ? 15 : 19] = 1;
  for (std::size_t i = 28; i < size; ++i) p[i] = static_cast<std::uint8_t>(seq + i);
  const std::size_t n = size - 20;
  if (icmp) {
    p[20] = 8;
    p[24] = 0x48, p[25] = 0x44, p[26] = static_cast<std::uint8_t>(seq >> 8), p[27] = static_cast<std::uint8_t>(seq);
    const std::uint16_t c = checksum(&p[20], n);
    p[22] = static_cast<std::uint8_t>(c >> 8), p[23] = static_cast<std::uint8_t>(c);
  } else {
    p[20] = 0x10, p[21] = 0x01;  // source port 4097
    p[23] = port;
    p[24] = static_cast<std::uint8_t>(n >> 8), p[25] = static_cast<std::uint8_t>(n);
    std::uint32_t pseudo = 17 + static_cast<std::uint32_t>(n);
    for (int i = 12; i < 20; i += 2) pseudo += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
    std::uint16_t c = checksum(&p[20], n, pseudo);
    if (c == 0) c = 0xFFFF;
    p[26] = static_cast<std::uint8_t>(c >> 8), p[27] = static_cast<std::uint8_t>(c);
  }
  const std::uint16_t h = checksum(p.data(), 20);
  p[10] = static_cast<std::uint8_t>(h >> 8), p[11] = static_cast<std::uint8_t>(h);
  return p;
}

BSD_SOCKET udp_socket(u16 port) {
  const BSD_SOCKET s = bsd_socket(1, 2, 0, g.instance);
  if (s == BSD_INVALID_SOCKET) return s;
  // Bound to the context's address: that puts the socket on the interface, where it receives.
  bsd_sockaddr_in at{};
  at.sin_family = BSD_AF_INET;
  at.sin_port = bsd_htons(port);
  at.sin_addr = bsd_htonl(static_cast<u32>(g.address[0]) << 24 | g.address[1] << 16 | g.address[2] << 8 | g.address[3]);
  if (bsd_bind(s, reinterpret_cast<const bsd_sockaddr*>(&at), 16) != 0) {
    bsd_close(s);
    return BSD_INVALID_SOCKET;
  }
  return s;
}

bool send_udp(BSD_SOCKET s, u16 port, const std::vector<std::uint8_t>& p) {
  bsd_sockaddr_in to{};
  to.sin_family = BSD_AF_INET;
  to.sin_port = bsd_htons(port);
  to.sin_addr = bsd_htonl(k_Host);
  const s32 n = static_cast<s32>(p.size() - 28);
  return bsd_sendto(s, p.data() + 28, n, 0, reinterpret_cast<const bsd_sockaddr*>(&to), 16) == n;
}

// A packet of --ping or --udp through the stack: an echo request into the IP output of the
// context's interface (the IP module numbers it, sums its header and hands it to the SNDCP link
// driver); a UDP datagram's payload from a socket of the stack.
bool stack_send(bool icmp, const std::vector<std::uint8_t>& p) {
  if (g.instance >= ENIP_NB_APPLICATIONS) return false;
  if (icmp) {
    const u16 itf = gStackTaskId[g.instance].ipa_if_id;
    if (itf >= ENIP_NB_INTERFACES) return false;
    TPacket* k = enip_packet_allocate(&gIP.itsModule, static_cast<u32>(p.size()), ENIP_PKT_TX);
    if (k == nullptr) return false;
    std::memcpy(k->itsData, p.data(), p.size());
    enip_iph_write(&gIP.itsInterfaces[itf], k, static_cast<u16>(p.size()));
    return true;
  }
  if (g.udp_socket == BSD_INVALID_SOCKET) g.udp_socket = udp_socket(k_LocalPort);
  return g.udp_socket != BSD_INVALID_SOCKET && send_udp(g.udp_socket, 7, p);
}

// What came back: echo replies are the N-PDUs the SNDCP link driver delivered since the last
// look (the stack answers none of them); UDP echoes are read from the socket and checked.
void took() {
  t_enip_SndcpStats st{};
  if (g.nsapi != 0 && enip_sndcp_stats(g.nsapi, &st)) {
    g.octets_down = st.v_OctetsDown;
    for (; g.npdus_down_seen < st.v_NpdusDown; ++g.npdus_down_seen) {
      if (g.ping.answered < g.ping.sent) {
        ++g.ping.answered;
        g.last_sent = 0;
        g.last_answer = now_s();
      }
    }
  }
  u8 buf[1500];
  for (; g.udp_socket != BSD_INVALID_SOCKET;) {
    bsd_sockaddr_in from{};
    from.sin_family = BSD_AF_INET;  // the interface checks the address record it fills
    s32 len = sizeof from;
    const s32 n = bsd_recvfrom(g.udp_socket, buf, sizeof buf, 0, reinterpret_cast<bsd_sockaddr*>(&from), &len);
    if (n < 0) break;
    // The echo of a datagram sent: its payload counts up from its sequence number (+ 28).
    const unsigned seq = n > 0 ? static_cast<u8>(buf[0] - 28) : 0;
    bool same = n == static_cast<s32>(g_opt.udp.size - 28) && bsd_ntohs(from.sin_port) == 7 && seq < g.udp.sent;
    for (s32 i = 0; same && i < n; ++i) same = buf[i] == static_cast<u8>(seq + 28 + static_cast<unsigned>(i));
    if (same) {
      ++g.udp.answered;
      g.last_sent = 0;
      g.last_answer = now_s();
    } else {
      ++g.other;
    }
  }
  for (; g.stream.sink != BSD_INVALID_SOCKET;) {
    bsd_sockaddr_in from{};
    from.sin_family = BSD_AF_INET;
    s32 len = sizeof from;
    if (bsd_recvfrom(g.stream.sink, buf, sizeof buf, 0, reinterpret_cast<bsd_sockaddr*>(&from), &len) < 0) break;
    ++g.stream.arrived;
    g.stream.last = now_s();
  }
}

// The next packet of --ping, then --udp, once the one before is answered or 4 s after it.
void send_next() {
  if (g.last_sent > 0 && now_s() < g.last_sent + k_AnswerWaitS) return;
  const bool icmp = g.ping.sent < g_opt.ping.count;
  Traffic& t = icmp ? g.ping : g.udp;
  const Traffic& want = icmp ? g_opt.ping : g_opt.udp;
  if (t.sent >= want.count) return;
  const std::vector<std::uint8_t> p = packet(icmp, t.sent, want.size, 7);
  if (!stack_send(icmp, p)) {
    std::printf("ip: no block for packet %u at %.3f s\n", t.sent, now_s());
    return;
  }
  ++t.sent;
  g.last_sent = g.last_tx = now_s();
  if (g.first_sent == 0) g.first_sent = g.last_sent;
  g.octets_up += p.size();
}

// --stream, once the pings and echoes are answered: the next datagrams, at most 12 on the way.
void run_stream() {
  board::NetGprs* net = network_gprs();
  if (g_opt.stream.count == 0 || net == nullptr || g.ping.answered < g_opt.ping.count ||
      g.udp.answered < g_opt.udp.count)
    return;
  if (g_opt.stream.up && g.stream.sent > 0) {
    const unsigned now = net->sgsn().ggsn().npdus_up - g.stream.base;
    if (now != g.stream.arrived) g.stream.last = net->last_npdu_up();
    g.stream.arrived = now;
  }
  if (!g_opt.stream.up && g.stream.sink == BSD_INVALID_SOCKET) g.stream.sink = udp_socket(9);
  while (g.stream.sent < g_opt.stream.count && g.stream.sent - g.stream.arrived < k_OnTheWay) {
    if (g.stream.sent == 0) {
      g.stream.first = now_s();
      g.stream.base = net->sgsn().ggsn().npdus_up;
    }
    const std::vector<std::uint8_t> p = packet(false, g.stream.sent, g_opt.stream.size, 9, !g_opt.stream.up);
    if (g_opt.stream.up) {
      if (g.udp_socket == BSD_INVALID_SOCKET) g.udp_socket = udp_socket(k_LocalPort);
      if (g.udp_socket == BSD_INVALID_SOCKET || !send_udp(g.udp_socket, 9, p)) break;
    } else if (!net->to_handset(p)) {
      break;
    }
    ++g.stream.sent;
  }
}

// --http-get: the handset's own TCP connection, polled at each look: once both sides are open the
// request goes, then the reply is read until the server closes; its body is written out.
void http_poll() {
  auto& h = g.http;
  if (h.phase == 0 && !g_opt.http_path.empty()) {
    h.socket = bsd_socket(1, 1, 0, g.instance);
    bsd_sockaddr_in to{};
    to.sin_family = BSD_AF_INET;
    to.sin_port = bsd_htons(g_opt.http_port);
    to.sin_addr = bsd_htonl(g_opt.http_address);
    h.started = now_s();
    h.phase =
        h.socket != BSD_INVALID_SOCKET && bsd_connect(h.socket, reinterpret_cast<const bsd_sockaddr*>(&to), 16) == 0
            ? 1
            : 3;
    if (h.phase == 3) std::printf("http: no connection (%d)\n", _bsd_getlasterror(g.instance));
  }
  if (h.phase == 1) {
    u8 local = 0, remote = 0;
    if (enip_socket_get_state(h.socket, &local, &remote) != ENIP_OK || local == TCP_SIDE_CLOSED) {
      std::printf("http: connection refused at %.3f s\n", now_s());
      h.phase = 3;
    } else if (local == TCP_SIDE_OPEN) {
      const std::string req = "GET " + g_opt.http_path + " HTTP/1.0\r\nHost: handset\r\n\r\n";
      h.phase = bsd_send(h.socket, req.data(), static_cast<s32>(req.size()), 0) == static_cast<s32>(req.size()) ? 2 : 3;
      std::printf("http: connected at %.3f s\n", now_s());
    }
  }
  while (h.phase == 2) {
    u8 buf[1460];
    const s32 n = bsd_recv(h.socket, buf, sizeof buf, 0);
    if (n > 0) {
      h.reply.insert(h.reply.end(), buf, buf + n);
      continue;
    }
    if (n < 0 && _bsd_getlasterror(g.instance) == 201) break;  // nothing yet
    h.phase = 3;
    const std::string text(h.reply.begin(), h.reply.end());
    const std::size_t end = text.find("\r\n\r\n");
    const std::size_t body = end == std::string::npos ? 0 : h.reply.size() - end - 4;
    std::printf("http: %s; %zu octets of body in %.3f s (connection %s)\n", text.substr(0, text.find('\r')).c_str(),
                body, now_s() - h.started, n == 0 ? "closed by the server" : "failed");
    if (end != std::string::npos) {
      std::FILE* f = std::fopen(g_opt.http_file.c_str(), "wb");
      if (f != nullptr) {
        std::fwrite(h.reply.data() + end + 4, 1, body, f);
        std::fclose(f);
      }
    }
    bsd_close(h.socket);
  }
}

// --dns: the resolver asked over the transaction's stack instance; the notification answers.
void ask_name() {
  g.dns_asked = now_s();
  u32 len = sizeof g_host_entry;
  const u8 r = bsd_gethostbyname(g_opt.dns_name.c_str(), &g_host_entry, &len, g.instance, 0);
  std::printf("dns: %s asked at %.3f s (%u)\n", g_opt.dns_name.c_str(), now_s(), r);
  if (r == DNR_FAILED || r == DNR_BAD_ARGS) g.dns_done = true;
}

void name_answered(const t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_dnr_NotificationInd)) return;
  t_dnr_NotificationInd n;
  std::memcpy(&n, m, sizeof n);
  g.dns_done = true;
  const u32 a = n.v_HostAddr;
  std::printf("dns: %s is %u.%u.%u.%u at %.3f s (status %u, cause %u)\n", g_opt.dns_name.c_str(), a >> 24,
              (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF, now_s(), n.v_DnrStatus, n.v_DnrErrorCause);
}

// The traffic asked for is all sent (and the fetch over); the answers have had their time.
bool all_sent() {
  return g.ping.sent == g_opt.ping.count && g.udp.sent == g_opt.udp.count && g.stream.sent == g_opt.stream.count &&
         (g_opt.http_path.empty() || g.http.phase == 3);
}

void poll() {
  took();
  http_poll();
  send_next();
  run_stream();
  // Over once everything sent is answered, or a good while after the last packet went (a late
  // answer still counts until then).
  const bool answered = g.ping.answered >= g_opt.ping.count && g.udp.answered >= g_opt.udp.count &&
                        g.stream.arrived >= g_opt.stream.count;
  const double last = std::max({g.last_tx, g.stream.first, g.stream.last, g.last_answer});
  if (g.traffic_over == 0 && all_sent() && (answered || now_s() >= last + k_LateAnswerS)) g.traffic_over = now_s();
  if (!g_opt.dns_name.empty() && g.dns_asked == 0 && g.traffic_over > 0) ask_name();
}

void on_object(u8 process, t_RtkObject* obj) {
  if (process != k_App || !g.confirmed) return;
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    if (static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF) != k_PollTimer) return;
    poll();
    poll_later();
    return;
  }
  if (obj->v_TypeOfObj == RTK_OBJ_MESSAGE && obj->u_ReceivedObj.p_Message->v_OperationType == DNR_NOTIFICATION_IND)
    name_answered(obj->u_ReceivedObj.p_Message);
}

// The class goes into the set-up parameters as the handset starts, before the registration.
void watch(const t_MsgHeader* m) {
  if (g.class_set || g_opt.multislot_class == 0 || m->v_OperationType != MOBI_ENV_START_IND) return;
  g.class_set = true;
  lint02_02SetMultislotClass(g_opt.multislot_class);
}

// A frame of the DSP's LLC job: into the capture as it goes over the air, and counted.
void saw_llc_frame(const board::Dsp::LlcJob& job, const std::vector<std::uint8_t>& air,
                   const std::vector<std::uint8_t>&) {
  board::air_board().capture_llc(!job.downlink, air);
  g.llc_octets[job.downlink ? 0 : 1] += air.size();
  ++g.llc_frames[job.downlink ? 0 : 1];
  if (job.downlink && !job.fcs_ok) ++g.bad_fcs_down;
}

bool parse_traffic(const std::string& text, unsigned* count, unsigned* size) {
  char* end = nullptr;
  const long c = std::strtol(text.c_str(), &end, 10);
  if (*end != ',' || c < 0 || c > 10000) return false;
  const long s = std::strtol(end + 1, &end, 10);
  if (*end != 0 || s < 28 || s > 1500) return false;
  *count = static_cast<unsigned>(c);
  *size = static_cast<unsigned>(s);
  return true;
}

}  // namespace

bool gprs_traffic_parse_option(int argc, char** argv, int& i, std::string* error) {
  const std::string o = argv[i];
  if (o != "--ping" && o != "--udp" && o != "--http-get" && o != "--dns" && o != "--stream" && o != "--ggsn-tun" &&
      o != "--multislot-class")
    return false;
  if (i + 1 >= argc) return *error = o + " needs a value", true;
  const std::string v = argv[++i];
  if (o == "--ping" || o == "--udp") {
    Traffic& t = o == "--ping" ? g_opt.ping : g_opt.udp;
    if (!parse_traffic(v, &t.count, &t.size)) *error = o + " COUNT,SIZE (COUNT 0..10000, SIZE 28..1500)";
  } else if (o == "--stream") {
    const bool up = v.rfind("up,", 0) == 0, down = v.rfind("down,", 0) == 0;
    if ((!up && !down) || !parse_traffic(v.substr(up ? 3 : 5), &g_opt.stream.count, &g_opt.stream.size))
      *error = "--stream up|down,COUNT,SIZE (SIZE 28..1500)";
    g_opt.stream.up = up;
  } else if (o == "--http-get") {
    unsigned a[4] = {}, port = 0;
    char path[256] = {}, file[256] = {};
    if (std::sscanf(v.c_str(), "%u.%u.%u.%u:%u%255[^=]=%255s", &a[0], &a[1], &a[2], &a[3], &port, path, file) != 7 ||
        path[0] != '/' || port == 0 || port > 65535 || a[0] > 255 || a[1] > 255 || a[2] > 255 || a[3] > 255) {
      *error = "--http-get A.B.C.D:PORT/PATH=FILE";
    } else {
      g_opt.http_address = a[0] << 24 | a[1] << 16 | a[2] << 8 | a[3];
      g_opt.http_port = static_cast<u16>(port);
      g_opt.http_path = path;
      g_opt.http_file = file;
    }
  } else if (o == "--dns") {
    if (v.empty() || v.size() > 255) *error = "--dns: a name of 1 to 255 characters";
    g_opt.dns_name = v;
  } else if (o == "--ggsn-tun") {
    if (v.empty() || v.size() >= IFNAMSIZ) *error = "--ggsn-tun: an interface name of 1 to 15 characters";
    g_opt.tun_name = v;
  } else {
    char* end = nullptr;
    const long c = std::strtol(v.c_str(), &end, 10);
    if (*end != 0 || c < 1 || c > 12) *error = "--multislot-class 1..12";
    g_opt.multislot_class = static_cast<u8>(c);
  }
  return true;
}

void gprs_traffic_usage(std::FILE* f) {
  std::fputs(
      "  --ping COUNT,SIZE  with --dcm-test gprs:...: once the transaction is up, COUNT ICMP echo\n"
      "                  requests of SIZE octets (28..1500) to 192.0.2.1 through the handset's IP\n"
      "                  stack, each after the answer to the one before (or 4 s)\n"
      "  --udp COUNT,SIZE   then COUNT UDP datagrams to the echo port of 192.0.2.1, echoes checked\n"
      "  --http-get A.B.C.D:PORT/PATH=FILE  the handset's own TCP fetches PATH (HTTP/1.0) into FILE\n"
      "  --dns NAME      after the traffic, NAME resolved by the handset's resolver (the context's\n"
      "                  name server)\n"
      "  --stream up|down,COUNT,SIZE  then COUNT UDP datagrams to or from the discard port, at most\n"
      "                  12 on the way; the rate is printed\n"
      "  --ggsn-tun NAME  with --net: the built-in GGSN routes the handset's packets to and from the\n"
      "                  host's tun device NAME (made by the user, e.g. in a private network namespace)\n"
      "  --multislot-class N  the handset's GPRS multislot class (1..12) in its set-up parameters\n",
      f);
}

static_assert(k_App == 57, "the --stubs text names the process");
const char* gprs_traffic_stand_in() {
  return gprs_traffic_wanted() ? "--ping, --udp, --stream, --http-get, --dns: the application's IP traffic played from "
                                 "the placeholder of process 57 (WNET)"
                               : nullptr;
}

bool gprs_traffic_wanted() {
  return g_opt.ping.count + g_opt.udp.count + g_opt.stream.count > 0 || !g_opt.http_path.empty() ||
         !g_opt.dns_name.empty();
}

bool gprs_traffic_attach() {
  board::the_board().dsp.llc_tap = saw_llc_frame;
  send_watch_add(watch);
  if (!g_opt.tun_name.empty()) {
    board::NetGprs* net = network_gprs();
    if (net == nullptr) {
      std::fprintf(stderr, "handset: --ggsn-tun needs --net with a GPRS cell first\n");
      return false;
    }
    g.tun = open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    ifreq ifr{};
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(ifr.ifr_name, g_opt.tun_name.c_str(), IFNAMSIZ - 1);
    if (g.tun < 0 || ioctl(g.tun, TUNSETIFF, &ifr) < 0) {
      std::fprintf(stderr, "handset: --ggsn-tun %s: %s\n", g_opt.tun_name.c_str(), std::strerror(errno));
      return false;
    }
    net->set_ip_forward([](const std::vector<std::uint8_t>& p) {
      if (write(g.tun, p.data(), p.size()) < 0) std::printf("ggsn: tun write failed: %s\n", std::strerror(errno));
    });
    // What the host routed into the tun device goes down to the handset.
    net->set_pump([](board::NetGprs& n) {
      for (std::uint8_t buf[2048];;) {
        const ssize_t r = read(g.tun, buf, sizeof buf);
        if (r <= 0) break;
        (void)n.to_handset(std::vector<std::uint8_t>(buf, buf + r));
      }
    });
  }
  if (gprs_traffic_wanted()) {
    static t_plh_Observer observer{on_object, nullptr};
    plh_stub_AddObserver(&observer);
  }
  return true;
}

void gprs_traffic_confirmed(std::uint32_t stack_instance) {
  if (!gprs_traffic_wanted() || g.confirmed || stack_instance >= ENIP_NB_APPLICATIONS) return;
  const t_IPApplTaskDB& e = gStackTaskId[stack_instance];
  if (e.ipa_ntype != ENIP_NTYPE_GPRS || e.ipa_if_id >= ENIP_NB_INTERFACES) return;
  const TIPInterface& itf = gIP.itsInterfaces[e.ipa_if_id];
  if (itf.itsDriverInfo.itsLocalIP == ENIP_NO_ADDRESS) return;
  g.confirmed = true;
  g.instance = static_cast<u16>(stack_instance);
  const u32 a = itf.itsDriverInfo.itsLocalIP;
  g.address[0] = static_cast<std::uint8_t>(a >> 24), g.address[1] = static_cast<std::uint8_t>(a >> 16);
  g.address[2] = static_cast<std::uint8_t>(a >> 8), g.address[3] = static_cast<std::uint8_t>(a);
  g.nsapi = static_cast<std::uint8_t>(itf.itsDriverInfo.its_nsapi);
  std::printf("ip: context nsapi %u, mtu %u\n", g.nsapi, static_cast<unsigned>(itf.itsDriverInfo.itsMTU));
  poll_later();
}

bool gprs_traffic_over() {
  if (!g.confirmed || g.traffic_over == 0) return false;
  const bool name_over = g_opt.dns_name.empty() || g.dns_done || now_s() >= g.dns_asked + k_NameWaitS;
  return name_over && now_s() >= g.traffic_over + k_AnswerWaitS;
}

void gprs_traffic_finish() {
  if (g.tun >= 0) {
    if (board::NetGprs* net = network_gprs()) {
      net->set_pump(nullptr);
      net->set_ip_forward(nullptr);
    }
    close(g.tun);
    g.tun = -1;
  }
  if (g_opt.ping.count + g_opt.udp.count > 0)
    std::printf("\nip: pings %u sent, %u answered; udp %u sent, %u echoed; other N-PDUs %u\n", g.ping.sent,
                g.ping.answered, g.udp.sent, g.udp.answered, g.other);
  // The N-PDU octets both ways per second from the first packet sent to the last answer, and the
  // radio blocks one PDCH offers over the same frames (12 per 52-multiframe, GSM 05.02 clause 7).
  if (g.last_answer > g.first_sent && g.first_sent > 0) {
    constexpr double kFrameS = 60.0 / 13.0 / 1000.0;
    const double span = g.last_answer - g.first_sent;
    std::printf("goodput: N-PDU octets up %llu, down %llu in %.3f s; PDCH blocks offered %.1f each way\n",
                static_cast<unsigned long long>(g.octets_up), static_cast<unsigned long long>(g.octets_down), span,
                span / kFrameS * 12.0 / 52.0);
  }
  if (g_opt.stream.count != 0)
    std::printf(
        "stream: %s %u of %u octets sent, %u arrived in %.3f s; LLC octets down %llu in %llu frames, up %llu in "
        "%llu frames\n",
        g_opt.stream.up ? "up" : "down", g.stream.sent, g_opt.stream.size, g.stream.arrived,
        g.stream.last - g.stream.first, static_cast<unsigned long long>(g.llc_octets[0]),
        static_cast<unsigned long long>(g.llc_frames[0]), static_cast<unsigned long long>(g.llc_octets[1]),
        static_cast<unsigned long long>(g.llc_frames[1]));
  if (g.llc_frames[0] + g.llc_frames[1] > 0)
    std::printf("llc: frames up %llu, down %llu, bad FCS down %u\n", static_cast<unsigned long long>(g.llc_frames[1]),
                static_cast<unsigned long long>(g.llc_frames[0]), g.bad_fcs_down);
}

}  // namespace app
