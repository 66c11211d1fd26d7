// The IP stack for fuzz targets: the kernel started without running tasks, the stack started
// over one driver (10.0.0.2, MTU 1500) whose output is checked and counted, and the runs the
// stack asks its own task for done at once. Messages to other tasks are freed, except those to
// the resolver's task, which it treats when a target asks for it.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "din3def.h"
#include "din4rtkg.h"
#include "dmm.h"
#include "dnr.h"
#include "enip.h"
#include "error_probe.h"
#include "ipstack.h"
#include "rtkconf.h"
#include "rtksys.h"

namespace fuzz_stack {

inline void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}

inline constexpr IPAddress kPeer = 0x0A000001, kLocal = 0x0A000002, kDns = 0x0A000035;

inline TModule g_link;
inline TPort g_port;
inline std::vector<u8> g_last;  // the last datagram the stack sent
inline u32 g_pool23 = 0, g_pool25 = 0;
inline bool g_resolver = false;  // the resolver's task is served

// Every datagram the stack sends is a well-formed IPv4 header with a right checksum.
inline void Output(TPort*, TPacket* p) {
  const u8* d = p->itsData;
  Require(p->itsDataLen >= 20 && d[0] == 0x45 && c_read_u16(d + 2) == p->itsDataLen);
  Require(enip_ipc_compute_checksum(0xFFFF, d, 20) == 0);
  if (d[9] == ENIP_PROTO_TCP) {
    Require(p->itsDataLen >= 40);
    Require(enip_tcph_compute_checksum(d, d + 20, static_cast<u16>(p->itsDataLen - 20)) == 0);
  }
  g_last.assign(d, d + p->itsDataLen);
  enip_packet_release(p);
}

inline void Drain(u8 vp_Task) {
  while (RtkNumberMsgInMailBox(vp_Task, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(vp_Task, &o);
    if (o.v_TypeOfObj != RTK_OBJ_MESSAGE) continue;
    if (vp_Task == TASK_PPP) {
      const auto* m = reinterpret_cast<const t_ipstack_InternalInd*>(o.u_ReceivedObj.p_Message);
      if (m->s_Header.v_OperationType == IPSTACK_INTERNAL_IND) {
        if (m->v_Event == IPSTACK_EV_RUN_IP) IP_RunProc();
        if (m->v_Event == IPSTACK_EV_RUN_DRIVER) PPP_RunProc(m->v_EnipId);
      }
    } else if (vp_Task == DNR_TASK && g_resolver) {
      dnr0_1TreatEvent(&o);
    }
    RtkReleaseMemory(o.u_ReceivedObj.p_Message);
  }
}

// What the tasks would do with their messages, until none is left.
inline void Run() {
  for (int round = 0; round < 64; ++round) {
    bool any = false;
    for (u8 t = 0; t < RTK_NB_TASK; ++t)
      if (RtkNumberMsgInMailBox(t, 1) > 0) {
        any = true;
        Drain(t);
      }
    if (!any) return;
  }
}

// A datagram from the network (any octets) into the IP module.
inline void Deliver(const u8* pp_Datagram, u32 vp_Len) {
  TPacket* p = enip_packet_allocate(&g_link, vp_Len, ENIP_PKT_PPP_RX);
  if (!p) return;
  if (vp_Len) std::memcpy(p->itsData, pp_Datagram, vp_Len);
  p->itsDataLen = vp_Len;
  enip_port_send(&gIP.itsInPort, p);
  Run();
}

// An IPv4 header (from the peer to the stack) in front of a payload.
inline std::vector<u8> Datagram(u8 vp_Proto, const u8* pp_Payload, u32 vp_Len, IPAddress vp_Src = kPeer) {
  std::vector<u8> d(20 + vp_Len, 0);
  d[0] = 0x45;
  enip_ipc_put_u16(d.data() + 2, static_cast<u16>(d.size()));
  d[8] = 64;
  d[9] = vp_Proto;
  enip_ipc_put_u32(d.data() + 12, vp_Src);
  enip_ipc_put_u32(d.data() + 16, kLocal);
  enip_ipc_put_u16(d.data() + 10, enip_ipc_compute_checksum(0xFFFF, d.data(), 20));
  if (vp_Len) std::memcpy(d.data() + 20, pp_Payload, vp_Len);
  return d;
}

inline void Start(bool afResolver = false) {
  InitFuzzKernel();
  for (u8 id = OS_FIRST_MUTEX_SEM; id < OS_FIRST_MUTEX_SEM + OS_NB_MUTEX; ++id) RtkInitSem(id, 1, 1);
  dmm0_1AssociatePool(ENIP_POOL_GPRS, 30, 70);
  dmm0_1AssociatePool(ENIP_POOL_PPP, 55, 80);
  TASK_PPP = 13;
  _bsd_stack_init();
  Require(enip_ip_init(IP_PostRunProc));
  if (afResolver) {
    dnr0_0Init();
    g_resolver = true;
  }
  enip_module_init(&g_link, "LINK", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  enip_module_change_state(&g_link, ENIP_CLASS_UP);
  enip_port_init(&g_port, &g_link, Output);
  Require(enip_stack_init() == ENIP_OK);
  auto* drv = new (os_malloc(sizeof(TIPDriver))) TIPDriver{};
  enip_module_init(&drv->itsModule, "FUZZ", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  drv->its_ntype = ENIP_NTYPE_GPRS;
  enip_module_change_state(&drv->itsModule, ENIP_CLASS_STARTING);
  const u8 slot = PPP_AttachDriver(drv);
  Require(slot != ENIP_NO_SLOT);
  TIPDriverInfo& i = gIPDriverInfo[slot];
  i.itsDriverPort = &g_port;
  i.itsLocalIP = kLocal;
  i.itsMTU = 1500;
  i.itsDNS1 = kDns;
  Require(enip_appl_attach(ENIP_NTYPE_GPRS, 5, Rtk_Identity(0, PROCESS_WCTR), Rtk_Identity(1, PROCESS_DCM), slot) == 0);
  enip_module_change_state(&drv->itsModule, ENIP_CLASS_UP);
  Run();
  Require(enip_iph_find_IF(kLocal) != nullptr);
  g_pool23 = Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS);
  g_pool25 = Rtk50_13AvailableDynPoolSize(ENIP_POOL_PPP);
}

// Nothing held any more: every packet back, the data pools at their sizes after the start.
inline void RequireBalanced() {
  const t_enip_PoolCounts c = enip_packet_counts();
  Require(c.v_StaticFree == ENIP_NB_STATIC_PACKETS && c.v_ReasFree == ENIP_NB_REAS_PACKETS && c.v_DmmHeld == 0 &&
          c.v_HeaderHeld == 0);
  Require(Rtk50_13AvailableDynPoolSize(ENIP_POOL_GPRS) == g_pool23);
  Require(Rtk50_13AvailableDynPoolSize(ENIP_POOL_PPP) == g_pool25);
}

}  // namespace fuzz_stack
