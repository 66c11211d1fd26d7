// The IP module's record as the framework and the driver slots use it: the module, its input
// queue and the four interfaces that drivers register. Datagrams that reach the input queue are
// given back in the module's run until the protocol layer takes them.
#include <cstring>

#include "basictypes.h"
#include "enip.h"
#include "ipstack.h"

TIP gIP;

namespace {
os_mutex v_SocketMutex = 0, v_ReasMutex = 0;
constexpr u16 kIpModuleNumber = 0x2049;
constexpr u16 kWarnNoMutex = 9, kWarnNoInterface = 41;

bool Free(const TIPDriverInfo& i) { return i.itsLocalIP == ENIP_NO_ADDRESS && i.itsRegistrationID == nullptr; }

void IpRun(TModule*) {
  while (TPacket* p = enip_listport_take(&gIP.itsInPort)) enip_packet_release(p);
}

// Data-pool packets for sending are there again: every application may retry what was refused.
void IpPacketAvail(TModule*, u8 vp_Flags, u8 vp_NewState) {
  if (!(vp_Flags & ENIP_PKT_DMM) || vp_NewState == 0) return;
  for (u8 i = 0; i < ENIP_NB_APPLICATIONS; ++i)
    if (gStackTaskId[i].ipa_pid != ENIP_NO_PID)
      PostMessageToApp(IPSTACK_EV_PACKETS_AVAILABLE, ENIP_NO_ADDRESS, i, true);
}
}  // namespace

bool enip_ip_init(TModulePostRunProc pp_PostRun) {
  std::memset(static_cast<void*>(&gIP), 0, sizeof gIP);
  if (v_SocketMutex == 0) v_SocketMutex = os_create_mutex();
  if (v_ReasMutex == 0) v_ReasMutex = os_create_mutex();
  if (v_SocketMutex == 0 || v_ReasMutex == 0) {
    enip_log_warn(kIpModuleNumber, kWarnNoMutex);
    return false;
  }
  enip_module_init(&gIP.itsModule, "IP", nullptr, nullptr, IpRun, nullptr, pp_PostRun, IpPacketAvail);
  enip_listport_init(&gIP.itsInPort, &gIP.itsModule);
  for (TIPDriverInfo& i : gIP.itsInterfaces) i.itsLocalIP = ENIP_NO_ADDRESS;
  return true;
}

void enip_ip_term() {
  os_destroy_mutex(v_SocketMutex);
  os_destroy_mutex(v_ReasMutex);
  v_SocketMutex = v_ReasMutex = 0;
}

bool enip_ip_register_driver(TIPDriverInfo* pp_Info) {
  for (u8 n = 0; n < ENIP_NB_INTERFACES; ++n) {
    TIPDriverInfo& i = gIP.itsInterfaces[n];
    if (!Free(i)) continue;
    pp_Info->itsIFIndex = n;
    const u32 room = ENIP_PACKET_CAPACITY - pp_Info->itsFrontOverhead - pp_Info->itsBackOverhead;
    if (pp_Info->itsMTU > room) pp_Info->itsMTU = room;
    pp_Info->itsIPPort = &gIP.itsInPort;
    i = *pp_Info;
    if (i.itsRegistrationID == nullptr) i.itsRegistrationID = pp_Info;
    pp_Info->itsRegistrationID = i.itsRegistrationID;
    return true;
  }
  enip_log_warn(kIpModuleNumber, kWarnNoInterface);
  return false;
}

void enip_ip_unregister_driver(void* pp_RegistrationID) {
  if (!pp_RegistrationID) return;
  for (TIPDriverInfo& i : gIP.itsInterfaces) {
    if (i.itsRegistrationID != pp_RegistrationID) continue;
    std::memset(&i, 0, sizeof i);
    i.itsLocalIP = ENIP_NO_ADDRESS;
    return;
  }
}

u8 enip_ip_registered_count() {
  u8 n = 0;
  for (const TIPDriverInfo& i : gIP.itsInterfaces) n = static_cast<u8>(n + !Free(i));
  return n;
}

u16 enip_stack_init() {
  if (!enip_packet_init()) return ENIP_ERR_RESOURCES;
  if (enip_module_class(&gIP.itsModule) != ENIP_CLASS_DOWN) return ENIP_OK;
  const u16 r = enip_module_up(&gIP.itsModule);
  if (r != ENIP_OK) enip_packet_term();
  return r;
}

// Only once no interface and no driver is left: the IP module stops (its queue given back) and
// the pools go.
void enip_stack_cleanup() {
  if (enip_ip_registered_count() != 0) return;
  for (const TIPDriver* d : gPPP)
    if (d) return;
  enip_module_down(&gIP.itsModule, true);
  enip_packet_term();
}
