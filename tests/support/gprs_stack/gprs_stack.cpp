// `gprs_stack`: the handset's whole firmware as `handset` runs it (RR camping in packet idle,
// MM, the SIM processes, GMM and SM, the GPRS context supervisor, SNDCP, LLC, the MAC and the
// RLC uplink and downlink) in the data call manager's place, and the scripted network's packet
// side and SGSN of the --net file on the air. The program takes the place of the firmware's data
// call manager once it has started (gprs_standins.h): it runs in the manager's task. A
// test-only program: it takes every option of `handset`, plus
//   --pdp APN   once the GPRS attach is complete, the data call manager's
//               APPI_GCALL_PDP_ACTIVATE_REQ to the GPRS context supervisor for APN (IPv4, the
//               network's address, the stand-in itself the NSAPI's user); the supervisor
//               registers the NSAPI with SNDCP and asks SM; the confirmation's address is printed.
//   --ping COUNT,SIZE
//               once the context is active, COUNT ICMP echo requests of SIZE octets (IP header
//               included) from the context's address to 192.0.2.1 as the context's N-PDUs
//               (SN_NPDU_REQ), each once the answer to the one before came or 4 s after it (as
//               ping waits); the echo replies SNDCP delivers are counted.
//   --udp COUNT,SIZE
//               after the pings, COUNT UDP datagrams of SIZE octets to port 7 (echo) of 192.0.2.1.
//   --dcm-app APN
//               instead of --pdp: the firmware's data call manager stays and the program takes
//               an application's place (the WAP controller's placeholder). Once the attach is
//               complete it starts a transaction (GPRS, APN, stack mode 0, login "web"/"web");
//               the manager activates the context and brings the handset's own IP stack up over
//               it (the SNDCP link driver). --ping and --udp then go through that stack: the
//               echo requests into its IP output (replies counted as the N-PDUs the driver
//               delivers), the UDP datagrams from a socket of the stack (echoes read from it).
//               The transaction is stopped once the traffic is over.
//   --network-only
//               the firmware's data call manager stays and the program starts no transaction: the
//               scripted network serves what the handset's own users ask (a PC dialling ATD*99# on
//               the AT line through the PPP server, for one).
//   --ggsn-tun NAME
//               the scripted GGSN side routes instead of answering: the handset's N-PDUs go whole
//               to the host's tun device NAME (opened here), and what the host routes into NAME
//               comes down to the handset as the context's N-PDUs.
//   --http-get A.B.C.D:PORT/PATH=FILE
//               with --dcm-app, once the transaction is confirmed: the handset's own TCP fetches
//               PATH from A.B.C.D:PORT (HTTP/1.0) through the stack; the body goes to FILE.
//   --dns NAME  with --dcm-app, after the traffic: NAME resolved by the firmware's resolver over
//               the stack (the name server of the context's PCO); the answer is printed.
//   --pdp-net-deactivate CAUSE
//               once the traffic is over (or 2 s after the activation without traffic), the
//               scripted SGSN sends DEACTIVATE PDP CONTEXT REQUEST with SM cause CAUSE for the
//               context (24.008 6.1.3.4.2); what the data call manager's stand-in then hears of
//               the supervisor is printed.
//   --sgsn-reliability CLASS
//               the scripted SGSN grants this reliability class (1..5) in the PDP context's QoS:
//               1 and 2 make SNDCP use acknowledged mode (SN-DATA in LLC I frames, ABM).
//   --sgsn-i-loss PERMILLE
//               the SGSN's I frames lost on the way (per thousand); its T201 sends them again.
//   --radio     accepted and ignored: the frames always go over the air.
//   --stream up|down,COUNT,SIZE
//               a long one-way transfer once the pings and UDP echoes are answered: COUNT UDP
//               datagrams of SIZE octets to the discard port (9, RFC 863) up to the GGSN, or from
//               it down to the handset, at most 12 on the way at a time; the report gives the
//               span from the first sent to the last arrived and the LLC octets each way.
//   --multislot-class N
//               the handset's multislot class (1..12) stored in its set-up parameters when the
//               program starts, as the handset's own settings keep it; the scripted PCU's
//               `pcu ms-class=` gives the network the same class.
//   --sms-over-gprs
//               the data call manager is told that the packet service is available, so a
//               short message asked with `--sms-bearer gprs` goes on LLC SAPI 7.
//   --cell-level ARFCN=DBM@AT
//               at simulated time AT the cell on ARFCN is received at DBM (a level step of the
//               radio environment): with a second cell of another routing area in the --net
//               file, RR reselects and GMM updates its routing area.
//
// GMM's and SM's messages go through the firmware's LLC (UI frames on SAPI 1, FCS and GEA/3
// ciphering by the DSP's LLC frame job) to the RLC uplink; the MAC makes the one-phase access
// through RR, and the blocks go on the PDCH of the real layer 1. The network's packet side
// hands them to the SGSN, and the SGSN's answers come down in downlink TBFs it assigns on the
// CCCH (the RLC downlink puts them together and gives them to LLC). The board's DSP shows the
// program every frame its LLC job handles: each is written into the --gsmtap capture as a
// GSMTAP LLC record as it goes over the air, beside the radio blocks of the real layer 1.
//
// A real network: with --air no SGSN is scripted; the frames go up over the GSMTAP bridge and
// the network's downlink TBFs bring its frames (as `scripts/peer-osmo.sh gprs` runs gprs_stack
// against Osmocom's GPRS cell).
//
// A routing-area update after a cell change: --cell-level moves the handset to a second cell of
// another routing area and the SGSN answers ROUTING AREA UPDATE REQUEST (`gprs-rau` in the --net
// file); OnNetworkTook() sees every GMM and SM message the network took.
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/air.h"
#include "board/clock.h"
#include "board/board.h"
#include "board/net_msc.h"
#include "board/net_packet.h"
#include "gprs_standins.h"
#include "handset.h"
#include "net.h"
#include "board/net_sgsn.h"
#include "board/sim_card.h"
#include "bsd.h"
#include "dcmi.h"
#include "dmm.h"
#include "dnr.h"
#include "ipstack.h"
#include "l23lint.h"
#include "l23sndcp.h"
#include "l23sm.h"
#include "options.h"
#include "pdp_tun.h"
#include "rrm99ftm.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvgprsi.h"
#include "upv0fct.h"

namespace {

// Beside the operations of the handset program's user-interface timers (app/cm.cpp, 0x7E11-0x7E19),
// which run on the same stand-in process when the program holds an application's place.
constexpr t_OperationType kTickTimer = 0x7E21, kPdpTimer = 0x7E22, kTrafficTimer = 0x7E23;
constexpr u32 kTrafficMs = 300;
// The program looks at the network's side this often (in the data call manager's task): what the SGSN
// took, its answers waiting for a downlink TBF, the cell the handset is camped on.
constexpr u32 kTickMs = 20;
constexpr u32 kPdpAfterAttachMs = 1000;
constexpr std::uint8_t kUlTfi = 3, kDlTfi = 5;
// A long downlink TBF is polled every this many blocks: the handset's PACKET DOWNLINK ACK/NACKs
// move the window before it stalls at 64 blocks outstanding (3GPP TS 44.060 9.1.8, 10.4.4).
constexpr unsigned kDlPollEvery = 16;

struct Stack {
  std::unique_ptr<board::NetSgsn> sgsn;
  std::vector<board::NetCell::Cell> cells;  // the --net file's
  std::string apn;
  std::deque<std::vector<std::uint8_t>> down;  // the SGSN's frames waiting for their downlink TBF
  bool attach_complete = false;
  bool attach_complete_seen = false;  // taken by a real network (--air), seen in the LLC job
  // Level steps of the radio environment, put on the board's clock at the start sequence.
  struct LevelStep {
    std::uint16_t arfcn;
    std::int16_t dbm;
    board::Cycles at;
  };
  std::vector<LevelStep> steps;
  bool steps_scheduled = false;
  unsigned frames_up = 0, frames_down = 0, bad_fcs_down = 0;  // the LLC frame jobs
  // The network's packet side (none with --air).
  board::NetPacket* packet = nullptr;
  bool bridged = false;  // --air: a real network behind the air, no scripted SGSN
  bool packet_tried = false;
  unsigned ul_tbf = 0;                   // the uplink TBF whose blocks the SGSN takes
  std::optional<std::uint8_t> next_bsn;  // of that TBF, the block the SGSN takes next
  std::size_t sgsn_seen = 0;             // SGSN frames already looked at
  // The IP traffic of --ping and --udp over the active context.
  struct Traffic {
    unsigned count = 0, size = 0, sent = 0, answered = 0;
  };
  Traffic ping, udp;
  std::uint8_t nsapi = 0;
  std::array<std::uint8_t, 4> address{};  // the context's
  unsigned other_npdus = 0;               // N-PDUs delivered that answer none of them
  double last_sent = 0;                   // when the packet still unanswered went, 0 none
  // Goodput: N-PDU octets sent and answered, from the first packet sent to the last answer.
  double first_sent = 0, last_answer = 0;
  std::uint64_t octets_up = 0, octets_down = 0;
  std::optional<std::uint8_t> net_deactivate;  // --pdp-net-deactivate's SM cause
  unsigned reliability = 0, i_loss = 0;        // --sgsn-reliability, --sgsn-i-loss
  u8 multislot_class = 0;                      // --multislot-class (0: the stored one)
  struct Stream {
    bool up = false;
    unsigned count = 0, size = 0, sent = 0, arrived = 0, base = 0;
    double first = 0, last = 0;
  } stream;                                              // --stream
  std::uint64_t llc_octets[2] = {}, llc_frames[2] = {};  // over the air, down [0] and up [1]
  double traffic_over = 0;                               // when the traffic ended (or the context came), 0 not yet
  bool net_deactivate_sent = false;
  // --dcm-app: the transaction of the firmware's data call manager and the IP stack's link.
  bool dcm_app = false;
  u16 stack_instance = BSD_NO_INSTANCE;
  BSD_SOCKET udp_socket = BSD_INVALID_SOCKET;
  u32 npdus_down_seen = 0;  // of the SNDCP link driver
  bool stop_sent = false;
  int tun = -1;  // --ggsn-tun
  struct Http {  // --http-get
    std::string path, file;
    u32 address = 0;
    u16 port = 0;
    BSD_SOCKET socket = BSD_INVALID_SOCKET;
    int phase = 0;  // 0 not asked, 1 connecting, 2 receiving, 3 over
    std::vector<std::uint8_t> reply;
    double started = 0;
  } http;
  std::string dns_name;  // --dns
  double dns_asked = 0;  // when, 0 not yet
  bool dns_done = false;
};
Stack g_stack;

double Now() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

u8 TaskOf(u8 vp_Process) { return s_ProcessImplementationTable[vp_Process].p_TaskDescriptors->s_TaskNumber; }

void StartTimer(t_OperationType vp_Op, u32 vp_Ms) {
  const u8 host = gprs_stack::Host();
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, host), vp_Op), TaskOf(host), Rtk_MsToTicks(vp_Ms) + 1, RTK_TIMER_ONE_SHOT,
                0);
}

void StackTook();
void RunStream();
void HttpPoll();
void StopTransaction();
void AskName();

// A GMM or SM message the network took (the scripted SGSN's record) or that went up to a real
// network: the PDP activation follows the end of the attach.
void OnNetworkTook(std::uint8_t pd, std::uint8_t type) {
  constexpr std::uint8_t kPdGmm = 0x08, kAttachComplete = 0x03;
  if (pd == kPdGmm && type == kAttachComplete && !g_stack.attach_complete) {
    g_stack.attach_complete = true;
    std::printf("gprs: attach complete at %.3f s\n", Now());
    if (!g_stack.apn.empty()) StartTimer(kPdpTimer, kPdpAfterAttachMs);
  }
}

// The SGSN learns the routing area of the cell RR is camped on (its LAI and cell identity as
// RR's field-test getter gives them), as the cell identifier with each uplink frame tells it.
void TellSgsnTheCell() {
  u8 f[8] = {};
  rrm99_02SetLaiAndCellId(f);
  const std::uint16_t lac = static_cast<std::uint16_t>(f[3] << 8 | f[4]),
                      ci = static_cast<std::uint16_t>(f[5] << 8 | f[6]);
  for (const board::NetCell::Cell& c : g_stack.cells) {
    if (c.lac != lac || c.cell_id != ci || c.gprs.kind == board::NetCell::Cell::Gprs::Kind::kNone) continue;
    board::NetSgsn::Rai rai;
    rai.mcc = {static_cast<std::uint8_t>(c.mcc / 100 % 10), static_cast<std::uint8_t>(c.mcc / 10 % 10),
               static_cast<std::uint8_t>(c.mcc % 10)};
    rai.mnc = {static_cast<std::uint8_t>(c.mnc / 10 % 10), static_cast<std::uint8_t>(c.mnc % 10), 0x0F};
    rai.lac = c.lac;
    rai.rac = c.gprs.rac;
    g_stack.sgsn->set_rai(rai);
    return;
  }
}

// Each look at the network's side: what the SGSN took since the last look (or, with --air, the
// attach complete LLC sent); the cell the handset is camped on; the SGSN's first waiting answer
// given to the packet side, which assigns its downlink TBF once the handset is back in packet
// idle (it takes one at a time).
void Tick() {
  if (g_stack.attach_complete_seen) OnNetworkTook(0x08, 0x03);
  if (g_stack.bridged) return;
  TellSgsnTheCell();
  for (; g_stack.sgsn_seen < g_stack.sgsn->received().size(); ++g_stack.sgsn_seen) {
    const board::NetSgsn::Received& r = g_stack.sgsn->received()[g_stack.sgsn_seen];
    OnNetworkTook(r.pd, r.type);
  }
  // The network's deactivation of the context once the traffic is over (24.008 6.1.3.4.2).
  constexpr double kDeactivateAfterS = 2.0, kAnswerWaitS = 4.0;
  if (g_stack.dcm_app) StackTook();
  if (g_stack.dcm_app) HttpPoll();
  // What the host routed into the GGSN's tun device goes down to the handset.
  for (std::uint8_t buf[2048]; g_stack.tun >= 0;) {
    const ssize_t n = read(g_stack.tun, buf, sizeof buf);
    if (n <= 0) break;
    for (auto& f : g_stack.sgsn->npdu_down(std::vector<std::uint8_t>(buf, buf + n)))
      g_stack.down.push_back(std::move(f));
  }
  RunStream();
  const bool all_sent = g_stack.ping.sent == g_stack.ping.count && g_stack.udp.sent == g_stack.udp.count &&
                        (g_stack.http.path.empty() || g_stack.http.phase == 3);
  if (g_stack.nsapi != 0 && g_stack.traffic_over == 0 && all_sent &&
      (g_stack.last_sent == 0 || Now() >= g_stack.last_sent + kAnswerWaitS))
    g_stack.traffic_over = Now();
  if (g_stack.dcm_app && !g_stack.dns_name.empty() && g_stack.dns_asked == 0 && g_stack.traffic_over > 0) AskName();
  // A late answer still counts: the transaction is stopped a while after the traffic (and the
  // name's answer, or 8 s after the question).
  constexpr double kNameWaitS = 8.0;
  const bool name_over = g_stack.dns_name.empty() || g_stack.dns_done || Now() >= g_stack.dns_asked + kNameWaitS;
  if (g_stack.dcm_app && !g_stack.stop_sent && g_stack.traffic_over > 0 && name_over &&
      Now() >= g_stack.traffic_over + kAnswerWaitS) {
    if (g_stack.udp_socket != BSD_INVALID_SOCKET) bsd_close(g_stack.udp_socket);
    g_stack.udp_socket = BSD_INVALID_SOCKET;
    StopTransaction();
  }
  if (g_stack.net_deactivate && !g_stack.net_deactivate_sent && g_stack.traffic_over > 0 &&
      Now() >= g_stack.traffic_over + kDeactivateAfterS) {
    std::vector<std::uint8_t> f = g_stack.sgsn->deactivate_pdp_request(*g_stack.net_deactivate);
    if (!f.empty()) {
      g_stack.net_deactivate_sent = true;
      std::printf("sgsn: DEACTIVATE PDP CONTEXT REQUEST, cause %u, at %.3f s\n", *g_stack.net_deactivate, Now());
      g_stack.down.push_back(std::move(f));
    }
  }
  for (auto& f : g_stack.sgsn->tick(Now())) g_stack.down.push_back(std::move(f));  // the SGSN's T201
  if (g_stack.packet == nullptr || g_stack.down.empty()) return;
  // The packet side reaches the idle handset where it listens.
  if (!g_stack.sgsn->imsi().empty())
    (void)g_stack.packet->listen_as(g_stack.sgsn->imsi(), g_stack.sgsn->drx() ? g_stack.sgsn->drx()->non_drx_timer : 0);
  // The waiting frames join the downlink TBF while it is open (its final block not yet built),
  // or the first of them begins the next one.
  while (!g_stack.down.empty()) {
    board::NetPacket::Downlink dl;
    dl.tfi = kDlTfi;
    dl.payload = g_stack.down.front();
    dl.acknowledged = true;  // GMM and SM signalling: RLC acknowledged mode
    dl.poll_every = kDlPollEvery;
    if (!g_stack.packet->append_downlink(dl.payload) && !g_stack.packet->downlink_after_uplink(dl)) break;
    g_stack.down.pop_front();
  }
}

// A frame of the DSP's LLC job (in the task of the job's caller): into the capture as it goes
// over the air; with --air, an uplink ATTACH COMPLETE in clear is the end of the attach (the
// next look starts the PDP activation from the supervisor's task).
void SawLlcFrame(const board::Dsp::LlcJob& job, const std::vector<std::uint8_t>& air,
                 const std::vector<std::uint8_t>& plain) {
  board::air_board().capture_llc(!job.downlink, air);
  g_stack.llc_octets[job.downlink ? 0 : 1] += air.size();
  ++g_stack.llc_frames[job.downlink ? 0 : 1];
  if (job.downlink) {
    ++g_stack.frames_down;
    g_stack.bad_fcs_down += job.fcs_ok ? 0 : 1;
    return;
  }
  ++g_stack.frames_up;
  // A UI frame (44.064 6.4.2) on SAPI 1 with its GMM message after the 3-octet header.
  const bool ui = plain.size() >= 3 + 2 + 3 && (plain[1] & 0xE0) == 0xC0 && (plain[0] & 0x0F) == 1;
  if (g_stack.bridged && ui && (plain[3] & 0x0F) == 0x08 && plain[4] == 0x03) g_stack.attach_complete_seen = true;
}

// The network's packet side beside the dedicated one, once the network is on the air: one-phase
// accesses get an uplink TBF on the cell's PDCH, its data blocks go to the SGSN (each BSN once,
// in order), the SGSN's answers come down in downlink TBFs assigned on the CCCH.
void CarryPackets() {
  g_stack.packet_tried = true;
  if (g_stack.bridged) return;  // the real network's packet side
  board::NetNetwork* net = app::net_network();
  if (net == nullptr) return;
  board::NetPacket* p = net->carry_packet();
  if (p == nullptr) return;
  board::NetPacket::Uplink ul;
  ul.tfi = kUlTfi;
  ul.usf = 2;
  ul.tai = 1;
  ul.t3169_frames = 109;  // the network's T3169 set to half a second (an operator's BSS timer)
  if (!p->assign_uplink_on_access(ul)) return;
  p->set_downlink_on_ccch(true);
  p->set_data_up_handler([](const board::NetPacket::DataUp& d) {
    if (d.tbf != g_stack.ul_tbf) {  // a new TBF: its blocks from BSN 0 on
      g_stack.ul_tbf = d.tbf;
      g_stack.next_bsn = 0;
    }
    // A block again, one out of order or after the last one: the SGSN has it already.
    if (!g_stack.next_bsn || d.bsn != *g_stack.next_bsn) return;
    g_stack.next_bsn = static_cast<std::uint8_t>((d.bsn + 1) % 128);
    for (auto& answer : g_stack.sgsn->take_block(d.whole)) g_stack.down.push_back(std::move(answer));
    if (d.cv == 0) g_stack.next_bsn.reset();
  });
  g_stack.packet = p;
}

// The data call manager's activation request for the scripted APN (IPv4, dynamic address, QoS
// subscribed, no minimum): the stand-in names itself the user SNDCP hands the N-PDUs to.
void AskPdpContext() {
  std::printf("pdp: activation asked for apn %s at %.3f s\n", g_stack.apn.c_str(), Now());
  app::pdp_ask_context(g_stack.apn);
}

// --dcm-app: the application's start of a transaction (one GPRS profile, stack mode 0, the APN
// and a login, which the manager puts in the PCO with PAP and the name servers asked).
constexpr u8 kAppId = 1;
void StartTransaction() {
  std::printf("dcm: transaction asked for apn %s at %.3f s\n", g_stack.apn.c_str(), Now());
  auto* r = static_cast<t_dcm_MapiStartTransactionReq*>(RtkGetMemory(sizeof(t_dcm_MapiStartTransactionReq)));
  std::memset(r, 0, sizeof *r);
  r->s_Header.v_Length = sizeof *r;
  r->v_ApplicationId = kAppId;
  r->v_TransactionProfileNb = 1;
  t_dcm_Profile& p = r->a_ProfileList[0];
  p.v_BearerType = DCM_BEARER_GPRS;
  p.v_StackMode = DCM_STACK_IP;
  t_dcm_GprsBearerProfile& g = p.s_GprsBearerProfile;
  g.s_Apn.v_Length = static_cast<u8>(std::min<std::size_t>(g_stack.apn.size(), sizeof g.s_Apn.a_ApnValue));
  std::memcpy(g.s_Apn.a_ApnValue, g_stack.apn.data(), g.s_Apn.v_Length);
  std::strcpy(g.u_IdOrPco.s_LoginPassword.a_UserName, "web");
  std::strcpy(g.u_IdOrPco.s_LoginPassword.a_Password, "web");
  g.v_IdOrPcoType = 0;
  g.v_GprsBearerProfileMask = DCM_GPRS_MASK_APN | DCM_GPRS_MASK_USER | DCM_GPRS_MASK_PASSWORD;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, gprs_stack::Host()), Rtk_Identity(0, PROCESS_DCM),
                          MAPI_DCM_START_TRANSACTION_REQ, &r->s_Header);
}

void StopTransaction() {
  g_stack.stop_sent = true;
  std::printf("dcm: transaction stop asked at %.3f s\n", Now());
  constexpr u16 size = sizeof(t_MsgHeader) + 4;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  std::memset(m, 0, size);
  m->v_Length = size;
  reinterpret_cast<u8*>(m + 1)[0] = kAppId;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, gprs_stack::Host()), Rtk_Identity(0, PROCESS_DCM),
                          MAPI_DCM_STOP_TRANSACTION_REQ, m);
}

// --http-get: the handset's own TCP connection, polled at each look: once both sides are open
// the request goes, then the reply is read until the server closes; its body is written out.
void HttpPoll() {
  Stack::Http& h = g_stack.http;
  if (h.phase == 0 && !h.path.empty() && g_stack.stack_instance < ENIP_NB_APPLICATIONS && g_stack.nsapi != 0) {
    h.socket = bsd_socket(1, 1, 0, g_stack.stack_instance);
    bsd_sockaddr_in to{};
    to.sin_family = BSD_AF_INET;
    to.sin_port = bsd_htons(h.port);
    to.sin_addr = bsd_htonl(h.address);
    h.started = Now();
    h.phase =
        h.socket != BSD_INVALID_SOCKET && bsd_connect(h.socket, reinterpret_cast<const bsd_sockaddr*>(&to), 16) == 0
            ? 1
            : 3;
    if (h.phase == 3) std::printf("http: no connection (%d)\n", _bsd_getlasterror(g_stack.stack_instance));
  }
  if (h.phase == 1) {
    u8 local = 0, remote = 0;
    if (enip_socket_get_state(h.socket, &local, &remote) != ENIP_OK || local == TCP_SIDE_CLOSED) {
      std::printf("http: connection refused at %.3f s\n", Now());
      h.phase = 3;
    } else if (local == TCP_SIDE_OPEN) {
      const std::string req = "GET " + h.path + " HTTP/1.0\r\nHost: handset\r\n\r\n";
      h.phase = bsd_send(h.socket, req.data(), static_cast<s32>(req.size()), 0) == static_cast<s32>(req.size()) ? 2 : 3;
      std::printf("http: connected at %.3f s\n", Now());
    }
  }
  while (h.phase == 2) {
    u8 buf[1460];
    const s32 n = bsd_recv(h.socket, buf, sizeof buf, 0);
    if (n > 0) {
      h.reply.insert(h.reply.end(), buf, buf + n);
      continue;
    }
    if (n < 0 && _bsd_getlasterror(g_stack.stack_instance) == 201) break;  // nothing yet
    h.phase = 3;
    const std::string text(h.reply.begin(), h.reply.end());
    const std::size_t end = text.find("\r\n\r\n");
    const std::size_t body = end == std::string::npos ? 0 : h.reply.size() - end - 4;
    std::printf("http: %s; %zu octets of body in %.3f s (connection %s)\n", text.substr(0, text.find('\r')).c_str(),
                body, Now() - h.started, n == 0 ? "closed by the server" : "failed");
    if (end != std::string::npos) {
      std::FILE* f = std::fopen(h.file.c_str(), "wb");
      if (f != nullptr) {
        std::fwrite(h.reply.data() + end + 4, 1, body, f);
        std::fclose(f);
      }
    }
    bsd_close(h.socket);
  }
}

// --dns: the resolver asked for the name over the transaction's stack instance (the server of
// the interface, as the context's PCO gave it); the host entry is filled when the answer comes.
TDNRHostent g_host_entry;
void AskName() {
  g_stack.dns_asked = Now();
  u32 len = sizeof g_host_entry;
  const u8 r = bsd_gethostbyname(g_stack.dns_name.c_str(), &g_host_entry, &len, g_stack.stack_instance, 0);
  std::printf("dns: %s asked at %.3f s (%u)\n", g_stack.dns_name.c_str(), Now(), r);
  if (r == DNR_FAILED || r == DNR_BAD_ARGS) g_stack.dns_done = true;
}

void NameAnswered(t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_dnr_NotificationInd)) return;
  t_dnr_NotificationInd n;
  std::memcpy(&n, m, sizeof n);
  g_stack.dns_done = true;
  const u32 a = n.v_HostAddr;
  std::printf("dns: %s is %u.%u.%u.%u at %.3f s (status %u, cause %u)\n", g_stack.dns_name.c_str(), a >> 24,
              (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF, Now(), n.v_DnrStatus, n.v_DnrErrorCause);
}

// The transaction confirmed: the stack's link is up; its interface gives the context's address
// and NSAPI.
void TransactionConfirmed(t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_dcm_MapiStartTransactionCnf)) return;
  t_dcm_MapiStartTransactionCnf c;
  std::memcpy(&c, m, sizeof c);
  g_stack.stack_instance = static_cast<u16>(c.u_TransactionInfo.v_PppInstance);
  std::printf("dcm: transaction confirmed at %.3f s, stack instance %u", Now(), g_stack.stack_instance);
  const TIPInterface* itf = nullptr;
  if (g_stack.stack_instance < ENIP_NB_APPLICATIONS) {
    const t_IPApplTaskDB& e = gStackTaskId[g_stack.stack_instance];
    if (e.ipa_ntype == ENIP_NTYPE_GPRS && e.ipa_if_id < ENIP_NB_INTERFACES) itf = &gIP.itsInterfaces[e.ipa_if_id];
  }
  if (itf == nullptr || itf->itsDriverInfo.itsLocalIP == ENIP_NO_ADDRESS) {
    std::printf(", no GPRS interface\n");
    return;
  }
  const u32 a = itf->itsDriverInfo.itsLocalIP;
  g_stack.address = {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
                     static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
  g_stack.nsapi = static_cast<std::uint8_t>(itf->itsDriverInfo.its_nsapi);
  std::printf(", address %u.%u.%u.%u, nsapi %u, mtu %u\n", g_stack.address[0], g_stack.address[1], g_stack.address[2],
              g_stack.address[3], g_stack.nsapi, static_cast<unsigned>(itf->itsDriverInfo.itsMTU));
  if (g_stack.ping.count + g_stack.udp.count > 0) StartTimer(kTrafficTimer, kTrafficMs);
}

void PrintPdpCnf(t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_spg_PdpActivateCnf)) return;
  t_spg_PdpActivateCnf c;
  std::memcpy(&c, m, sizeof c);
  std::printf("pdp: context %u active at %.3f s, address", c.v_Nsapi, Now());
  if (c.s_PdpType.v_PdpAddressType == 0x21 && c.s_PdpAddressInfo.v_Length == 4) {
    const u8* a = c.s_PdpAddressInfo.a_AddressInfo;
    std::printf(" %u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    std::copy(a, a + 4, g_stack.address.begin());
    g_stack.nsapi = c.v_Nsapi;
    if (g_stack.ping.count + g_stack.udp.count > 0) StartTimer(kTrafficTimer, kTrafficMs);
  } else {
    std::printf(" none");
  }
  std::printf("\n");
}

// The Internet checksum (RFC 1071) over n octets, starting from `sum`.
std::uint16_t Checksum(const std::uint8_t* p, std::size_t n, std::uint32_t sum = 0) {
  for (std::size_t i = 0; i + 1 < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
  if (n % 2 != 0) sum += static_cast<std::uint32_t>(p[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// One IPv4 packet of `size` octets (RFC 791, 792, 768) from the context's address to 192.0.2.1:
// an ICMP echo request (identifier 0x4844, sequence `seq`) or a UDP datagram to port 7; the payload
// counts up from the sequence number.
std::vector<std::uint8_t> Packet(bool icmp, unsigned seq, unsigned size, std::uint8_t port = 7, bool down = false) {
  size = std::max(size, 28u);
  std::vector<std::uint8_t> p(size, 0);
  p[0] = 0x45;
  p[2] = static_cast<std::uint8_t>(size >> 8), p[3] = static_cast<std::uint8_t>(size);
  p[4] = static_cast<std::uint8_t>(seq >> 8), p[5] = static_cast<std::uint8_t>(seq);
  p[6] = 0x40;  // DF
  p[8] = 64;
  p[9] = icmp ? 1 : 17;
  std::copy(g_stack.address.begin(), g_stack.address.end(), p.begin() + (down ? 16 : 12));
  p[down ? 12 : 16] = 192, p[down ? 13 : 17] = 0, p[down ? 14 : 18] = 2, p[down ? 15 : 19] = 1;
  for (std::size_t i = 28; i < size; ++i) p[i] = static_cast<std::uint8_t>(seq + i);
  const std::size_t n = size - 20;
  if (icmp) {
    p[20] = 8;
    p[24] = 0x48, p[25] = 0x44, p[26] = static_cast<std::uint8_t>(seq >> 8), p[27] = static_cast<std::uint8_t>(seq);
    const std::uint16_t c = Checksum(&p[20], n);
    p[22] = static_cast<std::uint8_t>(c >> 8), p[23] = static_cast<std::uint8_t>(c);
  } else {
    p[20] = 0x10, p[21] = 0x01;  // source port 4097
    p[23] = port;
    if (down) std::swap(p[20], p[22]), std::swap(p[21], p[23]);
    p[24] = static_cast<std::uint8_t>(n >> 8), p[25] = static_cast<std::uint8_t>(n);
    std::uint32_t pseudo = 17 + static_cast<std::uint32_t>(n);
    for (int i = 12; i < 20; i += 2) pseudo += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
    std::uint16_t c = Checksum(&p[20], n, pseudo);
    if (c == 0) c = 0xFFFF;
    p[26] = static_cast<std::uint8_t>(c >> 8), p[27] = static_cast<std::uint8_t>(c);
  }
  const std::uint16_t h = Checksum(p.data(), 20);
  p[10] = static_cast<std::uint8_t>(h >> 8), p[11] = static_cast<std::uint8_t>(h);
  return p;
}

// --dcm-app: a packet of the traffic through the handset's IP stack. An echo request goes into
// the IP output of the context's interface (the stack has no sockets for ICMP): the IP module
// numbers it, sums its header and hands it to the SNDCP link driver. A UDP datagram's payload
// goes from a socket of the stack to the same port and address.
bool StackSend(bool icmp, const std::vector<std::uint8_t>& p) {
  const u16 inst = g_stack.stack_instance;
  if (inst >= ENIP_NB_APPLICATIONS) return false;
  if (icmp) {
    const u16 itf = gStackTaskId[inst].ipa_if_id;
    if (itf >= ENIP_NB_INTERFACES) return false;
    TPacket* k = enip_packet_allocate(&gIP.itsModule, static_cast<u32>(p.size()), ENIP_PKT_TX);
    if (k == nullptr) return false;
    std::memcpy(k->itsData, p.data(), p.size());
    enip_iph_write(&gIP.itsInterfaces[itf], k, static_cast<u16>(p.size()));
    return true;
  }
  if (g_stack.udp_socket == BSD_INVALID_SOCKET) g_stack.udp_socket = bsd_socket(1, 2, 0, inst);
  if (g_stack.udp_socket == BSD_INVALID_SOCKET) return false;
  bsd_sockaddr_in to{};
  to.sin_family = BSD_AF_INET;
  to.sin_port = bsd_htons(7);
  to.sin_addr = bsd_htonl(0xC0000201);  // 192.0.2.1
  const s32 n = static_cast<s32>(p.size() - 28);
  return bsd_sendto(g_stack.udp_socket, p.data() + 28, n, 0, reinterpret_cast<const bsd_sockaddr*>(&to), 16) == n;
}

// --dcm-app: what came back. Echo replies are the N-PDUs the SNDCP link driver delivered since
// the last look (the stack answers none of them); UDP echoes are read from the socket.
void StackTook() {
  t_enip_SndcpStats st{};
  if (g_stack.nsapi != 0 && enip_sndcp_stats(g_stack.nsapi, &st)) {
    g_stack.octets_down = st.v_OctetsDown;
    for (; g_stack.npdus_down_seen < st.v_NpdusDown; ++g_stack.npdus_down_seen) {
      if (g_stack.ping.answered < g_stack.ping.sent) {
        ++g_stack.ping.answered;
        g_stack.last_sent = 0;
        g_stack.last_answer = Now();
      }
    }
  }
  if (g_stack.udp_socket == BSD_INVALID_SOCKET) return;
  u8 buf[1500];
  for (;;) {
    bsd_sockaddr_in from{};
    from.sin_family = BSD_AF_INET;  // the interface checks the address record it fills
    s32 len = sizeof from;
    const s32 n = bsd_recvfrom(g_stack.udp_socket, buf, sizeof buf, 0, reinterpret_cast<bsd_sockaddr*>(&from), &len);
    if (n < 0) break;
    // The echo of a datagram sent: its payload counts up from its sequence number (+ 28).
    const unsigned seq = n > 0 ? static_cast<u8>(buf[0] - 28) : 0;
    bool same = n == static_cast<s32>(g_stack.udp.size - 28) && bsd_ntohs(from.sin_port) == 7 && seq < g_stack.udp.sent;
    for (s32 i = 0; same && i < n; ++i) same = buf[i] == static_cast<u8>(seq + 28 + static_cast<unsigned>(i));
    if (same) {
      ++g_stack.udp.answered;
      g_stack.last_sent = 0;
      g_stack.last_answer = Now();
    } else {
      ++g_stack.other_npdus;
    }
  }
}

// The next packet of the traffic as an N-PDU of the context (the block goes to SNDCP, which
// gives it back to its pool); true while more are to come.
bool SendTraffic() {
  constexpr double kWaitS = 4.0;
  if (g_stack.last_sent > 0 && Now() < g_stack.last_sent + kWaitS) return true;
  Stack::Traffic& t = g_stack.ping.sent < g_stack.ping.count ? g_stack.ping : g_stack.udp;
  if (t.sent >= t.count) return false;
  const std::vector<std::uint8_t> p = Packet(&t == &g_stack.ping, t.sent, t.size);
  if (g_stack.dcm_app ? !StackSend(&t == &g_stack.ping, p) : !app::pdp_send_npdu(g_stack.nsapi, p.data(), p.size())) {
    std::printf("ip: no block for packet %u at %.3f s\n", t.sent, Now());
    return false;
  }
  ++t.sent;
  g_stack.last_sent = Now();
  if (g_stack.first_sent == 0) g_stack.first_sent = g_stack.last_sent;
  g_stack.octets_up += p.size();
  return g_stack.ping.sent < g_stack.ping.count || g_stack.udp.sent < g_stack.udp.count;
}

// An N-PDU SNDCP delivered: an echo reply or a UDP echo to the context's address is counted.
void TakeNpdu(t_MsgHeader* m) {
  if (m->v_Length < sizeof(t_sn_NpduInd)) return;
  t_sn_NpduInd ind;
  std::memcpy(&ind, m, sizeof ind);
  if (ind.p_NpduPtr == nullptr) return;
  const u8* p = ind.p_NpduPtr + ind.v_NpduOffset;
  const std::size_t n = ind.v_NpduLength;
  const bool to_us = n >= 28 && std::equal(g_stack.address.begin(), g_stack.address.end(), p + 16);
  if (to_us) {
    g_stack.octets_down += n;
    g_stack.last_answer = Now();
  }
  if (to_us && g_stack.stream.count != 0 && !g_stack.stream.up && p[9] == 17 && p[20] == 0 && p[21] == 9) {
    ++g_stack.stream.arrived;
    g_stack.stream.last = Now();
  } else if (to_us && p[9] == 1 && p[20] == 0) {
    ++g_stack.ping.answered;
    g_stack.last_sent = 0;
  } else if (to_us && p[9] == 17 && p[20] == 0 && p[21] == 7) {
    ++g_stack.udp.answered;
    g_stack.last_sent = 0;
  } else {
    ++g_stack.other_npdus;
  }
  dmm0_5ReleaseMemory(ind.p_NpduPtr);
}

// COUNT,SIZE of --ping and --udp.
bool ParseTraffic(const std::string& text, Stack::Traffic* out) {
  char* end = nullptr;
  const long count = std::strtol(text.c_str(), &end, 10);
  if (*end != ',' || count < 0 || count > 10000) return false;
  const long size = std::strtol(end + 1, &end, 10);
  if (*end != 0 || size < 28 || size > 1500) return false;
  out->count = static_cast<unsigned>(count);
  out->size = static_cast<unsigned>(size);
  return true;
}

void ScheduleLevelSteps() {
  g_stack.steps_scheduled = true;
  board::EventQueue& events = board::the_board().events;
  for (const Stack::LevelStep& st : g_stack.steps)
    events.at(std::max(st.at, events.now()), [st] {
      if (board::air_board().set_level(st.arfcn, st.dbm)) {
        std::printf("cell: arfcn %u at %d dBm from %.3f s\n", st.arfcn, st.dbm, Now());
      } else {
        std::printf("cell: arfcn %u is no cell of the network\n", st.arfcn);
      }
    });
}

// ARFCN=DBM@AT of --cell-level.
bool ParseLevelStep(const std::string& text, Stack::LevelStep* out) {
  const auto eq = text.find('='), at = text.find('@');
  if (eq == std::string::npos || at == std::string::npos || at < eq) return false;
  char* end = nullptr;
  const long arfcn = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + eq || arfcn < 0 || arfcn > 1023) return false;
  const long dbm = std::strtol(text.c_str() + eq + 1, &end, 10);
  if (end != text.c_str() + at || dbm < -120 || dbm > -10) return false;
  std::string why;
  if (!app::parse_duration(text.c_str() + at + 1, &out->at, &why)) return false;
  out->arfcn = static_cast<std::uint16_t>(arfcn);
  out->dbm = static_cast<std::int16_t>(dbm);
  return true;
}

}  // namespace

namespace {

// --stream: the next datagrams of the one-way transfer, at most 12 on the way; up, what the GGSN
// put together counts as arrived.
void RunStream() {
  Stack::Stream& s = g_stack.stream;
  if (s.count == 0 || g_stack.nsapi == 0 || g_stack.ping.answered < g_stack.ping.count ||
      g_stack.udp.answered < g_stack.udp.count)
    return;
  if (s.up && s.sent > 0) {
    const unsigned now = g_stack.sgsn->ggsn().npdus_up - s.base;
    if (now != s.arrived) s.last = Now();
    s.arrived = now;
  }
  constexpr unsigned kOnTheWay = 12;
  while (s.sent < s.count && s.sent - s.arrived < kOnTheWay) {
    if (s.sent == 0) {
      s.first = Now();
      s.base = g_stack.sgsn->ggsn().npdus_up;
    }
    const std::vector<std::uint8_t> p = Packet(false, s.sent, s.size, 9, !s.up);
    if (s.up) {
      if (!app::pdp_send_npdu(g_stack.nsapi, p.data(), p.size())) break;
    } else {
      std::vector<std::vector<std::uint8_t>> frames;
      const bool acknowledged = g_stack.reliability == 1 || g_stack.reliability == 2;
      if (acknowledged ? !g_stack.sgsn->npdu_down_acknowledged(p, frames)
                       : (frames = g_stack.sgsn->npdu_down(p)).empty())
        break;
      for (auto& f : frames) g_stack.down.push_back(std::move(f));
    }
    ++s.sent;
  }
}

}  // namespace

void gprs_stack::Start() {
  if (g_stack.multislot_class != 0) lint02_02SetMultislotClass(g_stack.multislot_class);
  if (!g_stack.steps_scheduled) ScheduleLevelSteps();
  if (!g_stack.packet_tried) CarryPackets();
  board::the_board().dsp.llc_tap = SawLlcFrame;
  StartTimer(kTickTimer, kTickMs);
}

void gprs_stack::Take(t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    const t_OperationType op = static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    if (op == kTickTimer) {
      Tick();
      StartTimer(kTickTimer, kTickMs);
    } else if (op == kPdpTimer) {
      if (g_stack.dcm_app)
        StartTransaction();
      else
        AskPdpContext();
    } else if (op == kTrafficTimer && SendTraffic()) {
      StartTimer(kTrafficTimer, kTrafficMs);
    }
    return;
  }
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  if (m->v_OperationType == APPI_GCALL_PDP_ACTIVATE_CNF) PrintPdpCnf(m);
  if (m->v_OperationType == MAPI_DCM_START_TRANSACTION_CNF) TransactionConfirmed(m);
  if (m->v_OperationType == DNR_NOTIFICATION_IND) NameAnswered(m);
  const u8* answer = reinterpret_cast<const u8*>(m + 1);
  if ((m->v_OperationType == MAPI_DCM_START_TRANSACTION_ERR || m->v_OperationType == MAPI_DCM_STOP_TRANSACTION_ERR ||
       m->v_OperationType == MAPI_DCM_ASYNC_STOP_TRANSACTION_IND) &&
      m->v_Length >= sizeof(t_MsgHeader) + 3)
    std::printf("dcm: %s at %.3f s, cause %u (select %u)\n",
                m->v_OperationType == MAPI_DCM_START_TRANSACTION_ERR  ? "start refused"
                : m->v_OperationType == MAPI_DCM_STOP_TRANSACTION_ERR ? "stop refused"
                                                                      : "transaction ended by the network",
                Now(), answer[2], answer[1]);
  if (m->v_OperationType == MAPI_DCM_STOP_TRANSACTION_CNF) std::printf("dcm: transaction stopped at %.3f s\n", Now());
  // The context's N-PDUs are the program's with --ping or --udp (`handset --pdp-tun` takes them otherwise).
  if (m->v_OperationType == SN_NPDU_IND && g_stack.ping.count + g_stack.udp.count > 0) TakeNpdu(m);
  if (m->v_OperationType == APPI_GCALL_PDP_ACTIVATE_ERR) std::printf("pdp: activation refused at %.3f s\n", Now());
  // The supervisor's word of a deactivation the network made: {NSAPI, cause, cause select}, or a
  // release {cause select, cause}.
  const u8* body = reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE;
  if (m->v_OperationType == APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND && m->v_Length >= UPV_APPI_HEADER_SIZE + 3)
    std::printf("pdp: context %u deactivated by the network at %.3f s, cause %u (select %u)\n", body[0], Now(), body[1],
                body[2]);
  if (m->v_OperationType == APPI_GCALL_PDP_RELEASE_IND && m->v_Length >= UPV_APPI_HEADER_SIZE + 2)
    std::printf("pdp: context released at %.3f s, cause %u (select %u)\n", Now(), body[1], body[0]);
}

namespace {

const char* GmmName(std::uint8_t type) {
  switch (type) {
    case 0x01:
      return "ATTACH REQUEST";
    case 0x03:
      return "ATTACH COMPLETE";
    case 0x05:
      return "DETACH REQUEST";
    case 0x06:
      return "DETACH ACCEPT";
    case 0x08:
      return "ROUTING AREA UPDATE REQUEST";
    case 0x0A:
      return "ROUTING AREA UPDATE COMPLETE";
    case 0x13:
      return "AUTHENTICATION AND CIPHERING RESPONSE";
    case 0x16:
      return "IDENTITY RESPONSE";
    default:
      return "GMM message";
  }
}

void Report() {
  if (g_stack.ping.count + g_stack.udp.count > 0)
    std::printf("\nip: pings %u sent, %u answered; udp %u sent, %u echoed; other N-PDUs %u\n", g_stack.ping.sent,
                g_stack.ping.answered, g_stack.udp.sent, g_stack.udp.answered, g_stack.other_npdus);
  // The N-PDU octets both ways per second from the first packet sent to the last answer, and the
  // radio blocks one PDCH offers over the same frames (12 per 52-multiframe, GSM 05.02 clause 7).
  if (g_stack.last_answer > g_stack.first_sent && g_stack.first_sent > 0) {
    constexpr double kFrameS = 60.0 / 13.0 / 1000.0;
    const double span = g_stack.last_answer - g_stack.first_sent;
    std::printf("goodput: N-PDU octets up %llu, down %llu in %.3f s; PDCH blocks offered %.1f each way\n",
                static_cast<unsigned long long>(g_stack.octets_up),
                static_cast<unsigned long long>(g_stack.octets_down), span, span / kFrameS * 12.0 / 52.0);
  }
  if (g_stack.stream.count != 0) {
    const Stack::Stream& st = g_stack.stream;
    std::printf(
        "stream: %s %u of %u octets sent, %u arrived in %.3f s; LLC octets down %llu in %llu frames, up %llu in "
        "%llu frames\n",
        st.up ? "up" : "down", st.sent, st.size, st.arrived, st.last - st.first,
        static_cast<unsigned long long>(g_stack.llc_octets[0]), static_cast<unsigned long long>(g_stack.llc_frames[0]),
        static_cast<unsigned long long>(g_stack.llc_octets[1]), static_cast<unsigned long long>(g_stack.llc_frames[1]));
  }
  if (!g_stack.bridged) {
    const board::NetSgsn::Ggsn& g = g_stack.sgsn->ggsn();
    if (g.npdus_up > 0)
      std::printf("ggsn: N-PDUs up %u, echo replies %u, udp echoes %u, dropped %u\n", g.npdus_up, g.echo_replies,
                  g.udp_echoes, g.dropped);
    if (g.dns_answers > 0) std::printf("ggsn: name queries answered %u\n", g.dns_answers);
    const board::NetSgsn::Abm& a = g_stack.sgsn->abm();
    if (a.i_up + a.s_up > 0)
      std::printf(
          "llc abm: I frames up %u, down %u; S frames up %u, down %u; out of sequence %u, lost %u, resent %u; held "
          "%u, SACKs down %u\n",
          a.i_up, a.i_down, a.s_up, a.s_down, a.out_of_sequence, a.lost, a.resent, a.held, a.sack_down);
  }
  if (g_stack.bridged) {
    std::printf("\nllc: frames up %u, down %u, bad FCS down %u\n", g_stack.frames_up, g_stack.frames_down,
                g_stack.bad_fcs_down);
  } else {
    std::printf("\nsgsn:\n");
    for (const board::NetSgsn::Received& r : g_stack.sgsn->received()) {
      if (r.pd == 0x08) {
        std::printf("  <- %s\n", GmmName(r.type));
      } else if (r.pd == 0x0A) {
        std::printf("  <- SM message type %02x\n", r.type);
      } else if (r.pd == 0x09 && r.frame.sapi == 7) {
        std::printf("  <- SMS message type %02x (SAPI 7)\n", r.type);
      } else {
        std::printf("  <- frame without layer-3 message (SAPI %u)\n", r.frame.sapi);
      }
    }
    std::printf("  frames up %u, down %u, bad FCS down %u, bad frames at the sgsn %u\n", g_stack.frames_up,
                g_stack.frames_down, g_stack.bad_fcs_down, g_stack.sgsn->bad_frames());
  }
  if (g_stack.packet != nullptr)
    std::printf("  radio: downlink TBFs %zu, TBF ends %zu\n", g_stack.packet->ccch_assignments().size(),
                g_stack.packet->tbf_ends().size());
  if (g_stack.packet != nullptr) {
    std::printf("  access bursts at the network %zu\n", g_stack.packet->accesses().size());
    std::printf("  uplink TBFs assigned on the PACCH %u; downlink polls unanswered %u, TBFs given up %u\n",
                g_stack.packet->uplinks_assigned_on_pacch(), g_stack.packet->downlink_polls_unanswered(),
                g_stack.packet->downlink_tbfs_given_up());
    std::printf("  uplink TBFs given up %u\n", g_stack.packet->uplink_tbfs_given_up());
    std::printf("  downlink data blocks by timeslot");
    for (unsigned t = 0; t < 8; ++t) std::printf(" %u", g_stack.packet->downlink_blocks_by_timeslot()[t]);
    std::printf("; uplink data blocks by timeslot");
    std::array<unsigned, 8> up{};
    for (const auto& d : g_stack.packet->data_up()) ++up[d.ts & 7];
    for (unsigned t = 0; t < 8; ++t) std::printf(" %u", up[t]);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  std::string net, sim;
  for (int i = 0; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--network-only")) {
      g_stack.dcm_app = true;  // an application's place, no transaction: the firmware's own users start them
      continue;
    }
    if ((!std::strcmp(argv[i], "--pdp") || !std::strcmp(argv[i], "--dcm-app")) && i + 1 < argc) {
      g_stack.dcm_app = !std::strcmp(argv[i], "--dcm-app");
      g_stack.apn = argv[++i];
      continue;
    }
    if ((!std::strcmp(argv[i], "--ping") || !std::strcmp(argv[i], "--udp")) && i + 1 < argc) {
      const bool ping = !std::strcmp(argv[i], "--ping");
      if (!ParseTraffic(argv[++i], ping ? &g_stack.ping : &g_stack.udp)) {
        std::fprintf(stderr, "gprs_stack: %s COUNT,SIZE (SIZE 28..1500)\n", ping ? "--ping" : "--udp");
        return 2;
      }
      continue;
    }
    if (!std::strcmp(argv[i], "--ggsn-tun") && i + 1 < argc) {
      const char* name = argv[++i];
      g_stack.tun = open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
      ifreq ifr{};
      ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
      std::strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
      if (g_stack.tun < 0 || ioctl(g_stack.tun, TUNSETIFF, &ifr) < 0) {
        std::fprintf(stderr, "gprs_stack: --ggsn-tun %s: %s\n", name, std::strerror(errno));
        return 2;
      }
      continue;
    }
    if (!std::strcmp(argv[i], "--http-get") && i + 1 < argc) {
      const std::string v = argv[++i];
      unsigned a[4] = {}, port = 0;
      char path[256] = {}, file[256] = {};
      if (std::sscanf(v.c_str(), "%u.%u.%u.%u:%u%255[^=]=%255s", &a[0], &a[1], &a[2], &a[3], &port, path, file) != 7 ||
          path[0] != '/' || port == 0 || port > 65535 || a[0] > 255 || a[1] > 255 || a[2] > 255 || a[3] > 255) {
        std::fprintf(stderr, "gprs_stack: --http-get A.B.C.D:PORT/PATH=FILE\n");
        return 2;
      }
      g_stack.http.address = a[0] << 24 | a[1] << 16 | a[2] << 8 | a[3];
      g_stack.http.port = static_cast<u16>(port);
      g_stack.http.path = path;
      g_stack.http.file = file;
      continue;
    }
    if (!std::strcmp(argv[i], "--dns") && i + 1 < argc) {
      g_stack.dns_name = argv[++i];
      continue;
    }
    if (!std::strcmp(argv[i], "--pdp-net-deactivate") && i + 1 < argc) {
      char* end = nullptr;
      const long cause = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || cause < 0 || cause > 255) {
        std::fprintf(stderr, "gprs_stack: --pdp-net-deactivate CAUSE (0..255)\n");
        return 2;
      }
      g_stack.net_deactivate = static_cast<std::uint8_t>(cause);
      continue;
    }
    if ((!std::strcmp(argv[i], "--sgsn-reliability") || !std::strcmp(argv[i], "--sgsn-i-loss")) && i + 1 < argc) {
      const bool rel = !std::strcmp(argv[i], "--sgsn-reliability");
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || v < (rel ? 1 : 0) || v > (rel ? 5 : 1000)) {
        std::fprintf(stderr, "gprs_stack: --sgsn-reliability 1..5, --sgsn-i-loss 0..1000\n");
        return 2;
      }
      (rel ? g_stack.reliability : g_stack.i_loss) = static_cast<unsigned>(v);
      continue;
    }
    if (!std::strcmp(argv[i], "--radio")) {
      continue;
    }
    if (!std::strcmp(argv[i], "--stream") && i + 1 < argc) {
      const std::string v = argv[++i];
      const bool up = v.rfind("up,", 0) == 0, down = v.rfind("down,", 0) == 0;
      Stack::Traffic t;
      if ((!up && !down) || !ParseTraffic(v.substr(up ? 3 : 5), &t)) {
        std::fprintf(stderr, "gprs_stack: --stream up|down,COUNT,SIZE (SIZE 28..1500)\n");
        return 2;
      }
      g_stack.stream.up = up;
      g_stack.stream.count = t.count;
      g_stack.stream.size = t.size;
      continue;
    }
    if (!std::strcmp(argv[i], "--multislot-class") && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || v < 1 || v > 12) {
        std::fprintf(stderr, "gprs_stack: --multislot-class 1..12\n");
        return 2;
      }
      g_stack.multislot_class = static_cast<u8>(v);
      continue;
    }
    if (!std::strcmp(argv[i], "--sms-over-gprs")) {
      gprs_stack::ReportPacketServiceAvailable();
      continue;
    }
    if (!std::strcmp(argv[i], "--cell-level") && i + 1 < argc) {
      Stack::LevelStep st{};
      if (!ParseLevelStep(argv[++i], &st)) {
        std::fprintf(stderr, "gprs_stack: --cell-level ARFCN=DBM@AT (e.g. 20=-110@20s)\n");
        return 2;
      }
      g_stack.steps.push_back(st);
      continue;
    }
    if (!std::strcmp(argv[i], "--net") && i + 1 < argc) net = argv[i + 1];
    if (!std::strcmp(argv[i], "--air")) g_stack.bridged = true;
    if (!std::strcmp(argv[i], "--sim") && i + 1 < argc) sim = argv[i + 1];
    args.push_back(argv[i]);
  }
  board::NetSgsn::Script script;
  if (!net.empty()) {
    std::ifstream in(net);
    std::stringstream text;
    text << in.rdbuf();
    board::NetScript s;
    std::string error;
    if (!s.parse(text.str(), &error)) {
      std::fprintf(stderr, "gprs_stack: --net %s: %s\n", net.c_str(), error.c_str());
      return 2;
    }
    script = s.sgsn_script();
    g_stack.cells = s.cells;
    // The SGSN's GPRS key, unless scripted: the subscriber's, from the card's Ki and the
    // network's RAND with the card's algorithm, as the home network derives it (51.011 / 43.020).
    if (script.authenticate && script.kc == std::array<std::uint8_t, 8>{} && s.subscriber_from_card) {
      std::ifstream card_in(sim);
      std::stringstream card_text;
      card_text << card_in.rdbuf();
      board::SimFiles files;
      board::NetSubscriber sub;
      if (!files.load_text(card_text.str().empty() ? board::SimFiles::default_profile() : card_text.str(), &error) ||
          !board::NetScript::subscriber_of(files, &sub)) {
        std::fprintf(stderr, "gprs_stack: 'subscriber card' without a card holding an IMSI\n");
        return 2;
      }
      std::array<std::uint8_t, 4> sres{};
      board::sim_comp128(sub.algorithm, sub.ki, script.rand.data(), sres.data(), script.kc.data());
    }
  }
  if (g_stack.reliability != 0) script.pdp_reliability = static_cast<std::uint8_t>(g_stack.reliability);
  script.i_frame_loss = g_stack.i_loss;
  g_stack.sgsn = std::make_unique<board::NetSgsn>(script);
  if (g_stack.tun >= 0)
    g_stack.sgsn->set_ip_forward([](const std::vector<std::uint8_t>& p) {
      if (write(g_stack.tun, p.data(), p.size()) < 0) std::printf("ggsn: tun write failed: %s\n", std::strerror(errno));
    });
  args.push_back(nullptr);
  if (g_stack.dcm_app)
    gprs_stack::TakeAppPlace();
  else
    gprs_stack::TakeDcmPlace();
  const int rc = handset_main(static_cast<int>(args.size() - 1), args.data());
  Report();
  g_stack.packet = nullptr;
  app::net_release();
  return rc;
}
