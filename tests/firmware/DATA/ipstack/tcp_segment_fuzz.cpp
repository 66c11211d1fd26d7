// Fuzz target: TCP segments from the network into an established connection. Each input is a
// sequence of segments, each one a steering octet (bit 0: numbers relative to the connection's
// own, bit 1: the checksum made right, bit 2: the application sends, bit 3: it reads), a length
// octet and that many octets from the TCP header on. The stack is started once over a driver
// whose output is thrown away; every input opens a connection (the SYN-ACK scripted), feeds it
// and aborts it. Nothing restarts (a blocking report traps), every segment the stack sends is
// well formed, and the pools are back where they were after each input.
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "din3def.h"
#include "din4rtkg.h"
#include "dmm.h"
#include "enip.h"
#include "ipstack.h"
#include "rtkconf.h"
#include "rtksys.h"

namespace {
[[noreturn]] void Stop(u32) { __builtin_trap(); }
void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}

constexpr IPAddress kPeer = 0x0A000001, kLocal = 0x0A000002;
constexpr IPPort kPeerPort = 80;

TModule g_link;
TPort g_port;
u32 g_lastSeq = 0;  // sequence number of the stack's last segment
bool g_sawSyn = false;

void Output(TPort*, TPacket* p) {
  const u8* d = p->itsData;
  Require(p->itsDataLen >= 40 && (d[0] >> 4) == 4 && d[9] == ENIP_PROTO_TCP);
  Require(enip_tcph_compute_checksum(d, d + 20, static_cast<u16>(p->itsDataLen - 20)) == 0);
  g_lastSeq = c_read_u32(d + 24);
  if (d[33] & 0x02) g_sawSyn = true;
  enip_packet_release(p);
}

// What the stack's own task would do with the runs it asks itself for.
void RunStack() {
  for (int round = 0; round < 64; ++round) {
    bool any = false;
    while (RtkNumberMsgInMailBox(TASK_PPP, 1) > 0) {
      t_RtkObject o{};
      RtkReceive(TASK_PPP, &o);
      if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) {
        const auto* m = reinterpret_cast<const t_ipstack_InternalInd*>(o.u_ReceivedObj.p_Message);
        if (m->s_Header.v_OperationType == IPSTACK_INTERNAL_IND) {
          if (m->v_Event == IPSTACK_EV_RUN_IP) IP_RunProc();
          if (m->v_Event == IPSTACK_EV_RUN_DRIVER) PPP_RunProc(m->v_EnipId);
        }
        RtkReleaseMemory(o.u_ReceivedObj.p_Message);
        any = true;
      }
    }
    if (!any) return;
  }
}

// Messages to the other tasks (notifications) pile up where no task reads them: freed.
void DrainAll() {
  for (u8 t = 0; t < RTK_NB_TASK; ++t)
    while (RtkNumberMsgInMailBox(t, 1) > 0) {
      t_RtkObject o{};
      RtkReceive(t, &o);
      if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) RtkReleaseMemory(o.u_ReceivedObj.p_Message);
    }
}

void Deliver(const u8* pp_Tcp, u32 vp_Len) {
  TPacket* p = enip_packet_allocate(&g_link, vp_Len + 20, ENIP_PKT_PPP_RX);
  if (!p) return;
  u8* d = p->itsData;
  std::memset(d, 0, 20);
  d[0] = 0x45;
  enip_ipc_put_u16(d + 2, static_cast<u16>(vp_Len + 20));
  d[8] = 64;
  d[9] = ENIP_PROTO_TCP;
  enip_ipc_put_u32(d + 12, kPeer);
  enip_ipc_put_u32(d + 16, kLocal);
  enip_ipc_put_u16(d + 10, enip_ipc_compute_checksum(0xFFFF, d, 20));
  std::memcpy(d + 20, pp_Tcp, vp_Len);
  p->itsDataLen = vp_Len + 20;
  enip_port_send(&gIP.itsInPort, p);
  RunStack();
}

u8 g_slot = ENIP_NO_SLOT;
u32 g_pool23 = 0, g_pool25 = 0;

void Start() {
  Rtk00_FillKernelInit(din4_1RtkException);
  RtkInitKernel(&s_RtkKernelInit, a_SemDescTable, a_EnvDescTable, a_TimDescTable, a_PoolDescTable, a_DynPoolDescTable);
  Rtk06_1CreateRamProcessTable();
  for (u8 id = OS_FIRST_MUTEX_SEM; id < OS_FIRST_MUTEX_SEM + OS_NB_MUTEX; ++id) RtkInitSem(id, 1, 1);
  dmm0_0Init();
  dmm0_1AssociatePool(ENIP_POOL_GPRS, 30, 70);
  dmm0_1AssociatePool(ENIP_POOL_PPP, 55, 80);
  TASK_PPP = 13;
  _bsd_stack_init();
  Require(enip_ip_init(IP_PostRunProc));
  enip_module_init(&g_link, "LINK", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  enip_module_change_state(&g_link, ENIP_CLASS_UP);
  enip_port_init(&g_port, &g_link, Output);
  Require(enip_stack_init() == ENIP_OK);
  auto* drv = new (os_malloc(sizeof(TIPDriver))) TIPDriver{};
  enip_module_init(&drv->itsModule, "FUZZ", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  drv->its_ntype = ENIP_NTYPE_GPRS;
  enip_module_change_state(&drv->itsModule, ENIP_CLASS_STARTING);
  g_slot = PPP_AttachDriver(drv);
  Require(g_slot != ENIP_NO_SLOT);
  TIPDriverInfo& i = gIPDriverInfo[g_slot];
  i.itsDriverPort = &g_port;
  i.itsLocalIP = kLocal;
  i.itsMTU = 1500;
  Require(enip_appl_attach(ENIP_NTYPE_GPRS, 5, Rtk_Identity(0, PROCESS_WCTR), Rtk_Identity(1, PROCESS_DCM), g_slot) !=
          ENIP_NO_SLOT);
  enip_module_change_state(&drv->itsModule, ENIP_CLASS_UP);
  RunStack();
  DrainAll();
  Require(enip_iph_find_IF(kLocal) != nullptr);
  g_pool23 = Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS);
  g_pool25 = Rtk50_13AvailableDynPoolSize(ENIP_POOL_PPP);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  p_din3_BlockingStop = Stop;
  Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  IPSocket h = 0;
  const u16 app = 0;
  Require(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app) == ENIP_OK);
  g_sawSyn = false;
  Require(enip_socket_stream_connect(h, kPeer, kPeerPort, 0) == ENIP_OK);
  RunStack();
  Require(g_sawSyn);
  TIPSocket* s = nullptr;
  Require(enip_sockh_from_handle(h, &s) == ENIP_OK);
  os_release_mutex(s->itsMutex);
  const u32 iss = s->itsISS, irs = 0x40000000;
  u8 synack[24] = {0, kPeerPort, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0x12, 0xFF, 0xFF, 0, 0, 0, 0, 2, 4, 0x05, 0xB4};
  enip_ipc_put_u16(synack + 2, s->itsLocalPort);
  enip_ipc_put_u32(synack + 4, irs);
  enip_ipc_put_u32(synack + 8, iss + 1);
  u8 ph[20] = {0x45};
  enip_ipc_put_u32(ph + 12, kPeer);
  enip_ipc_put_u32(ph + 16, kLocal);
  enip_ipc_put_u16(synack + 16, enip_tcph_compute_checksum(ph, synack, sizeof synack));
  Deliver(synack, sizeof synack);
  Require(s->itsState == TCP_ESTABLISHED);
  std::vector<u8> buf(4096);
  for (std::size_t at = 0; at + 2 <= size;) {
    const u8 steer = data[at], len = data[at + 1];
    at += 2;
    const std::size_t n = len < size - at ? len : size - at;
    std::vector<u8> seg(data + at, data + at + n);
    at += n;
    if (seg.size() >= 20) {
      enip_ipc_put_u16(seg.data(), kPeerPort);
      enip_ipc_put_u16(seg.data() + 2, s->itsLocalPort);
      if (steer & 0x01) {
        enip_ipc_put_u32(seg.data() + 4, s->itsRCV_NXT + c_read_u16(seg.data() + 4) - 0x100);
        enip_ipc_put_u32(seg.data() + 8, s->itsSND_UNA + c_read_u16(seg.data() + 8) - 0x100);
      }
      if (steer & 0x02) {
        seg[16] = seg[17] = 0;
        enip_ipc_put_u16(seg.data() + 16, enip_tcph_compute_checksum(ph, seg.data(), static_cast<u16>(seg.size())));
      }
    }
    Deliver(seg.data(), static_cast<u32>(seg.size()));
    u32 moved = 0;
    if (steer & 0x04) enip_socket_send(h, buf.data(), steer, &moved);
    if (steer & 0x08) enip_socket_recv(h, buf.data(), static_cast<u32>(buf.size()), &moved);
    RunStack();
    Require(s->itsInSegCount <= TCP_MAX_OUT_OF_ORDER);
  }
  enip_socket_abort(h);
  Require(enip_socket_destroy(h) == ENIP_OK);
  RunStack();
  DrainAll();
  const t_enip_PoolCounts c = enip_packet_counts();
  Require(c.v_StaticFree == ENIP_NB_STATIC_PACKETS && c.v_DmmHeld == 0 && c.v_HeaderHeld == 0);
  Require(Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS) == g_pool23);
  Require(Rtk50_13AvailableDynPoolSize(ENIP_POOL_PPP) == g_pool25);
  return 0;
}
