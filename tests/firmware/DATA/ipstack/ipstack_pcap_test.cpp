// The IP stack's frame traces as the trace port carries them, turned into a pcap of raw IP (what
// `handset --ip-pcap` writes) and read back by tshark: datagrams of the SNDCP binding as they
// are, the PPP client's with their PPP header taken off, other PPP protocols left out, and each
// record as long as the datagram with the first octets kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dmm.h"
#include "enip.h"
#include "ip_rig.h"
#include "l23sndcp.h"
#include "rtkconf.h"
#include "tra.h"
#include "trace_rig.h"
#include "tracecodec/ip_pcap.h"
#include "tshark.h"

#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An IPv4 header of RFC 791 (no options) in front of `payload` octets of zeros.
Bytes Datagram(std::uint8_t proto, std::uint32_t src, std::uint32_t dst, std::uint16_t payload) {
  const std::uint16_t total = static_cast<std::uint16_t>(20 + payload);
  Bytes d = {0x45, 0,    static_cast<std::uint8_t>(total >> 8), static_cast<std::uint8_t>(total), 0x12, 0x34, 0x40, 0,
             64,   proto};
  d.push_back(0);
  d.push_back(0);
  for (std::uint32_t a : {src, dst})
    for (int s = 24; s >= 0; s -= 8) d.push_back(static_cast<std::uint8_t>(a >> s));
  d.resize(total, 0);
  return d;
}
Bytes With(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

void ApplicationTracesOf37On() {
  alignas(8) std::uint8_t buf[16] = {};
  auto* h = reinterpret_cast<t_MsgHeader*>(buf);
  h->v_Length = 13;
  h->s_Transmitter = TRA_PC_PROCESS;
  h->s_Receiver = TRA_PROCESS;
  h->v_OperationType = TRA_APPL_ON_REQ;
  const std::uint8_t body[5] = {PROCESS_PPP, 0, 1, 0, 0};
  std::memcpy(buf + 8, body, sizeof body);
  t_RtkObject o{};
  o.u_ReceivedObj.p_Message = h;
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  const t_OperationDescriptor* row = s_tra_INIT;
  while (row->s_OperationType != TRA_APPL_ON_REQ && row->s_OperationType != RTK_OP_DEFAULT) ++row;
  row->u_FsmPtr.p_Handler(&o);
}

TEST(IpStackPcap, FrameTracesBecomeRawIpThatTsharkReads) {
  if (!tshark::present()) return;
  trace_test::Rig r;
  ApplicationTracesOf37On();
  const Bytes udp = Datagram(17, 0x0A000001, 0xC0A80001, 80);          // SNDCP, received: 100 octets
  const Bytes icmp = Datagram(1, 0x0A000002, 0x08080808, 20);          // PPP client, sent: 40 octets
  const Bytes tcp = Datagram(6, 0x0A000002, 0x5DB8D822, 1000);         // PPP, protocol field compressed
  const Bytes lcp = {0xFF, 0x03, 0xC0, 0x21, 0x01, 0x01, 0x00, 0x04};  // no datagram
  const Bytes ppp_icmp = With({0xFF, 0x03, 0x00, 0x21}, icmp);
  const Bytes ppp_tcp = With({0x21}, tcp);
  spy_trace(0x80, SPY_FRAME_RECEIVED, udp.data(), static_cast<std::uint32_t>(udp.size()));
  spy_trace(0x81, SPY_FRAME_SENT, ppp_icmp.data(), static_cast<std::uint32_t>(ppp_icmp.size()));
  spy_trace(0x81, SPY_FRAME_SENT, lcp.data(), static_cast<std::uint32_t>(lcp.size()));
  spy_trace(0x81, SPY_OWN_ADDRESS, icmp.data() + 12, 4);
  spy_trace(0x81, SPY_FRAME_RECEIVED, ppp_tcp.data(), static_cast<std::uint32_t>(ppp_tcp.size()));
  r.drain();

  const std::string path = std::filesystem::temp_directory_path() / ("ipstack_pcap_" + std::to_string(::getpid()));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::size_t frames = 0;
  {
    tracecodec::IpPcapWriter w(f);
    for (const tracecodec::Record& rec : r.records()) {
      if (rec.kind != tracecodec::Kind::Appl || rec.appl_process != PROCESS_PPP) continue;
      ++frames;
      EXPECT_EQ(rec.code, SPY_TRACE_CODE);
      EXPECT_EQ(rec.data.size(), sizeof(t_SpyEnipFrame));
      if (auto d = tracecodec::ip_datagram(rec)) w.write(*d);
    }
    EXPECT_EQ(w.written(), 3u);
  }
  std::fclose(f);
  EXPECT_EQ(frames, 5u) << "every frame trace reached the port";
  const auto rows = tshark::fields(path, "", "-e frame.len -e frame.cap_len -e ip.proto -e ip.src -e ip.dst");
  const std::vector<std::string> want = {"100\t64\t17\t10.0.0.1\t192.168.0.1", "40\t40\t1\t10.0.0.2\t8.8.8.8",
                                         "1020\t63\t6\t10.0.0.2\t93.184.216.34"};
  EXPECT_EQ(rows, want);
  EXPECT_EQ(tshark::count(path, "ip"), 3u);
  std::filesystem::remove(path);
}

}  // namespace

namespace {

// The program's option: the capture is there from the start, a pcap of raw IP (link type 101 in
// the libpcap file header) that tshark reads, even when no datagram passed.
TEST(IpStackPcap, HandsetWritesTheCaptureForTshark) {
  if (!tshark::present()) return;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ipstack_handset_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string pcap = (dir / "ip.pcap").string();
  const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for 2s --flash " +
                          tshark::quoted((dir / "flash.img").string()) + " --ip-pcap " + tshark::quoted(pcap);
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(p);
  std::string out;
  char line[256];
  while (std::fgets(line, sizeof line, p.get())) out += line;
  EXPECT_EQ(pclose(p.release()), 0) << out;
  EXPECT_NE(out.find("ip-pcap: 0 datagram(s) written to " + pcap), std::string::npos) << out;
  std::FILE* f = std::fopen(pcap.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::uint8_t h[24] = {};
  EXPECT_EQ(std::fread(h, 1, sizeof h, f), sizeof h);
  std::fclose(f);
  EXPECT_EQ(h[0] | h[1] << 8 | h[2] << 16 | static_cast<std::uint32_t>(h[3]) << 24, 0xA1B2C3D4u);
  EXPECT_EQ(h[20] | h[21] << 8, 101);
  EXPECT_EQ(tshark::count(pcap, ""), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A frame trace keeps the first 64 octets and the full length; PAP and CHAP frames (RFC 1334,
// RFC 1994) keep their header but not the names, passwords, challenges or responses.
TEST(IpStackFrameTrace, RecordKeepsSixtyFourOctetsAndMasksCredentials) {
  trace_test::Rig r;
  ApplicationTracesOf37On();
  // PAP Authenticate-Request: peer-id "user", password "secret".
  const Bytes pap = {0xFF, 0x03, 0xC0, 0x23, 0x01, 0x07, 0x00, 0x10, 4,   'u',
                     's',  'e',  'r',  6,    's',  'e',  'c',  'r',  'e', 't'};
  // CHAP Response of 16 value octets and the name "me", protocol field alone.
  Bytes chap = {0xC2, 0x23, 0x02, 0x09, 0x00, 0x17, 16};
  for (int i = 0; i < 16; ++i) chap.push_back(static_cast<std::uint8_t>(0xA0 + i));
  chap.push_back('m');
  chap.push_back('e');
  const Bytes lcp = {0xFF, 0x03, 0xC0, 0x21, 0x01, 0x01, 0x00, 0x04};
  Bytes big(300);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  spy_trace(0x82, SPY_FRAME_SENT, pap.data(), static_cast<std::uint32_t>(pap.size()));
  spy_trace(0x82, SPY_FRAME_RECEIVED, chap.data(), static_cast<std::uint32_t>(chap.size()));
  spy_trace(0x82, SPY_FRAME_SENT, lcp.data(), static_cast<std::uint32_t>(lcp.size()));
  spy_trace(0x83, SPY_FRAME_RECEIVED, big.data(), static_cast<std::uint32_t>(big.size()));
  r.drain();
  std::vector<t_SpyEnipFrame> got;
  for (const tracecodec::Record& rec : r.records()) {
    if (rec.kind != tracecodec::Kind::Appl || rec.appl_process != PROCESS_PPP) continue;
    ASSERT_EQ(rec.data.size(), sizeof(t_SpyEnipFrame));
    t_SpyEnipFrame f;
    std::memcpy(&f, rec.data.data(), sizeof f);
    got.push_back(f);
  }
  ASSERT_EQ(got.size(), 4u);
  struct Want {
    std::uint8_t type, state;
    Bytes buf;  // the 64 octets expected
    std::uint32_t length;
  };
  Bytes pap_masked(pap.begin(), pap.begin() + 8), chap_masked(chap.begin(), chap.begin() + 6), lcp_kept = lcp;
  Bytes big_kept(big.begin(), big.begin() + 64);
  for (Bytes* b : {&pap_masked, &chap_masked, &lcp_kept}) b->resize(64, 0);
  const Want want[] = {{SPY_FRAME_SENT, 0x82, pap_masked, 20},
                       {SPY_FRAME_RECEIVED, 0x82, chap_masked, 25},
                       {SPY_FRAME_SENT, 0x82, lcp_kept, 8},
                       {SPY_FRAME_RECEIVED, 0x83, big_kept, 300}};
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].spy_type, want[i].type) << i;
    EXPECT_EQ(got[i].spy_itsState, want[i].state) << i;
    EXPECT_EQ(got[i].spy_dummy, -1) << i;
    EXPECT_EQ(got[i].spy_dataLen, want[i].length) << i;
    EXPECT_EQ(Bytes(got[i].spy_buf, got[i].spy_buf + 64), want[i].buf) << i;
  }
}

}  // namespace

namespace {

// From the stack's own trace point to tshark: a datagram SNDCP hands the IP task for the GPRS
// driver is traced as received, and its trace on the line becomes the capture's packet.
TEST(IpStackPcap, DatagramReceivedFromSndcpReachesTheCapture) {
  if (!tshark::present()) return;
  static std::vector<std::uint8_t> line;
  line.clear();
  const Bytes udp = Datagram(17, 0x0A000001, 0xC0A80001, 80);
  ip_rig::run([&udp] {
    trace_test::Rig r;
    ApplicationTracesOf37On();
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    ip_rig::attach_driver(ENIP_NTYPE_GPRS);
    auto* block = static_cast<std::uint8_t*>(dmm0_4GetMemoryNoTrap(ENIP_POOL_GPRS, 40, 600));
    ASSERT_NE(block, nullptr);
    std::memcpy(block + 8, udp.data(), udp.size());
    auto* m = static_cast<t_sn_NpduInd*>(RtkGetMemory(sizeof(t_sn_NpduInd)));
    m->s_Header.v_Length = sizeof(t_sn_NpduInd);
    m->p_NpduPtr = block;
    m->v_NpduLength = static_cast<std::uint16_t>(udp.size());
    m->v_NpduOffset = 8;
    m->v_Nsapi = 5;
    m->v_HeaderCompType = m->v_DataCompType = 0;
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SN), Rtk_Identity(0, PROCESS_PPP), SN_NPDU_IND, &m->s_Header);
    ip_rig::wait_ms(200);  // the trace leaves the line
    line = r.line;
    ip_rig::expect_pools_balanced("the N-PDU's block back in pool 23");
  });
  tracecodec::TraceLog log([](const std::string&) {});
  std::vector<tracecodec::IpDatagram> got;
  log.on_record = [&got](const tracecodec::Record& rec) {
    if (auto d = tracecodec::ip_datagram(rec)) got.push_back(*d);
  };
  log.feed(line);
  log.finish();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].sent);
  const std::string path = std::filesystem::temp_directory_path() / ("ipstack_sndcp_" + std::to_string(::getpid()));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  {
    tracecodec::IpPcapWriter w(f);
    w.write(got[0]);
  }
  std::fclose(f);
  EXPECT_EQ(tshark::fields(path, "udp", "-e frame.len -e ip.src -e ip.dst"),
            (std::vector<std::string>{"100\t10.0.0.1\t192.168.0.1"}));
  std::filesystem::remove(path);
}

}  // namespace
