// The SNDCP link driver: a GPRS bearer link on which IP datagrams are the N-PDUs of one NSAPI,
// with no framing of its own. Datagrams the IP module sends go to SNDCP as SN_NPDU_REQ (the
// packet's block handed over when the stack can give it away, else copied into a block of the
// GPRS pool); the N-PDUs SNDCP delivers (SN_NPDU_IND) become packets over their blocks for the
// IP module's input.
#include <cstring>
#include <new>

#include "basictypes.h"
#include "din3def.h"
#include "dmm.h"
#include "enip.h"
#include "enip_err.h"
#include "ipstack.h"
#include "l23sndcp.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {

constexpr u16 SNDCP_ERR_NO_SLOT = 2;

struct TSNDCP : TIPDriver {
  TPort itsPort;      // the IP module's datagrams for the link
  TPort* itsOutPort;  // the IP module's input, known once the interface is registered
  IPAddress itsLocalIP;
  u32 itsMTU;
  t_enip_SndcpStats itsStats;
};

TSNDCP* SndcpOf(TModule* pp_Module) { return static_cast<TSNDCP*>(reinterpret_cast<TIPDriver*>(pp_Module)); }

u16 Up(TModule* pp_Module);

// An SNDCP driver, as against another driver of the GPRS type (a test's).
TSNDCP* AsSndcp(TIPDriver* pp_Driver) {
  return pp_Driver && pp_Driver->itsModule.itsAuto.itsUpProc == Up ? static_cast<TSNDCP*>(pp_Driver) : nullptr;
}

u8 SlotOfNsapi(u16 vp_Nsapi) {
  for (u8 n = 0; n < ENIP_NB_DRIVERS; ++n)
    if (gPPP[n] && gPPP[n]->its_ntype == ENIP_NTYPE_GPRS && gPPP[n]->its_nsapi == vp_Nsapi) return n;
  return ENIP_NO_SLOT;
}

void ReleaseNpdu(u8* pp_Buffer) { dmm0_5ReleaseMemory(pp_Buffer); }

// A datagram of the IP module: to SNDCP as an N-PDU of the driver's NSAPI. SNDCP owns the block
// from the send on and gives it back to its pool.
void FrameReadFromIp(TPort* pp_Port, TPacket* pp_Packet) {
  TSNDCP* d = SndcpOf(pp_Port->itsModule);
  const u32 length = pp_Packet->itsDataLen;
  if (length == 0 || length > 0xFFFF) {
    enip_packet_release(pp_Packet);
    return;
  }
  spy_trace(d->itsModule.itsAuto.itsState, SPY_FRAME_SENT, pp_Packet->itsData, length);
  u8* block = nullptr;
  u16 offset = 0;
  if (!enip_packet_detach(pp_Packet, ReleaseNpdu, &block, &offset)) {
    // A packet the stack keeps (a TCP segment waiting for its acknowledgement, a shared one):
    // its octets go in a block of their own, from pool 25 while pool 23 is congested.
    const u8 entity = static_cast<u8>(d->its_nsapi);
    const u8 first = IsGprsDmmUplinkAvailable ? ENIP_POOL_GPRS : ENIP_POOL_PPP;
    block = static_cast<u8*>(dmm0_4GetMemoryNoTrap(first, entity, length));
    if (!block) block = static_cast<u8*>(dmm0_4GetMemoryNoTrap(ENIP_POOL_GPRS + ENIP_POOL_PPP - first, entity, length));
    if (block) std::memcpy(block, pp_Packet->itsData, length);
    enip_packet_release(pp_Packet);
    if (!block) {
      ++d->itsStats.v_DroppedUp;
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_SNDCP_NO_BLOCK);
      return;
    }
  }
  auto* m = static_cast<t_sn_NpduReq*>(RtkGetMemory(sizeof(t_sn_NpduReq)));
  std::memset(m, 0, sizeof *m);
  m->s_Header.v_Length = sizeof *m;
  m->p_NpduPtr = block;
  m->v_NpduLength = static_cast<u16>(length);
  m->v_NpduOffset = offset;
  m->v_Nsapi = static_cast<u8>(d->its_nsapi);
  m->v_HeaderCompType = 0;  // no compression asked
  m->v_DataCompType = 0;
  ++d->itsStats.v_NpdusUp;
  d->itsStats.v_OctetsUp += length;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_PPP), Rtk_Identity(0, PROCESS_SN), SN_NPDU_REQ, &m->s_Header);
}

// The driver's description for the IP module: its port, address and MTU, no overheads.
void FillInfo(TSNDCP* d, TIPDriverInfo* i) {
  i->itsDriverPort = &d->itsPort;
  i->itsLocalIP = d->itsLocalIP;
  i->itsMTU = d->itsMTU;
  i->itsFrontOverhead = i->itsBackOverhead = 0;
  i->itsRegistrationID = d;
  i->its_ntype = ENIP_NTYPE_GPRS;
  i->its_nsapi = d->its_nsapi;
}

u16 Up(TModule* pp_Module) {
  TSNDCP* d = SndcpOf(pp_Module);
  d->itsStats = {};
  const u8 slot = PPP_GetInstanceId(pp_Module);
  if (slot != ENIP_NO_SLOT) FillInfo(d, &gIPDriverInfo[slot]);
  // Entering up registers the interface (the slot's notification) and tells the data call manager.
  enip_module_change_state(pp_Module, ENIP_CLASS_UP);
  if (slot == ENIP_NO_SLOT || !gIPDriverInfo[slot].itsIPPort) return ENIP_ERR_DRIVER;  // no interface left
  d->itsOutPort = gIPDriverInfo[slot].itsIPPort;
  return ENIP_OK;
}

void Down(TModule* pp_Module, bool afImmediately) {
  SndcpOf(pp_Module)->itsOutPort = nullptr;
  if (!afImmediately && enip_module_class(pp_Module) == ENIP_CLASS_UP)
    enip_module_change_state(pp_Module, ENIP_CLASS_GOING_DOWN);
  enip_module_change_state(pp_Module, ENIP_CLASS_DOWN);
}

void Run(TModule*) {}

}  // namespace

u16 _bsd_sndcp_up(u8 vp_Instance, const t_IPNetDesc* pp_Desc) {
  if (vp_Instance >= ENIP_NB_APPLICATIONS || !pp_Desc) return ENIP_ERR_DRIVER;
  if (gPPP[0] && gPPP[1]) return SNDCP_ERR_NO_SLOT;
  void* block = os_malloc(sizeof(TSNDCP));
  if (!block) return ENIP_ERR_DRIVER;
  auto* d = new (block) TSNDCP{};
  enip_module_init(&d->itsModule, "SNDCPInst", Up, Down, Run, nullptr, nullptr, nullptr);
  d->itsModule.its_nsapi = static_cast<u8>(pp_Desc->ipn_nsapi);
  d->its_ntype = ENIP_NTYPE_GPRS;
  d->its_nsapi = pp_Desc->ipn_nsapi;
  d->itsLocalIP = pp_Desc->ipn_localAddr;
  d->itsMTU = enip_packet_max_size(&d->itsModule) - 9;
  enip_port_init(&d->itsPort, &d->itsModule, FrameReadFromIp);
  const u8 slot = PPP_AttachDriver(d);
  if (slot == ENIP_NO_SLOT) {
    os_free(d);
    return SNDCP_ERR_NO_SLOT;
  }
  // The name servers of the network's answer are the interface's from its registration on.
  t_PCONetworkInfo info{};
  if (pp_Desc->ipn_PCO && _bsd_decode_pco(pp_Desc->ipn_PCO, &info)) {
    if (info.v_NetworkResponseFlag & PCO_NET_DNS1) gIPDriverInfo[slot].itsDNS1 = info.v_DNS1_IPAddr;
    if (info.v_NetworkResponseFlag & PCO_NET_DNS2) gIPDriverInfo[slot].itsDNS2 = info.v_DNS2_IPAddr;
  }
  t_IPApplTaskDB& e = gStackTaskId[vp_Instance];
  e.ipa_drv_id = slot;
  e.ipa_ntype = ENIP_NTYPE_GPRS;
  e.ipa_nsapi = pp_Desc->ipn_nsapi;
  if (enip_module_up(&d->itsModule) != ENIP_OK) {
    // Nothing is left of the driver; the data call manager has the bring-up's answer.
    d->itsModule.itsAuto.itsNotificationProc = nullptr;
    enip_module_down(&d->itsModule, true);
    enip_ip_unregister_driver(d);
    gPPP[slot] = nullptr;
    os_free(d);
    std::memset(&gIPDriverInfo[slot], 0, sizeof gIPDriverInfo[slot]);
    gIPDriverInfo[slot].itsLocalIP = ENIP_NO_ADDRESS;
    return ENIP_ERR_DRIVER;
  }
  return ENIP_OK;
}

void _bsd_sndcp_down(u8 vp_Instance) {
  if (vp_Instance >= ENIP_NB_APPLICATIONS) return;
  const u16 slot = gStackTaskId[vp_Instance].ipa_drv_id;
  if (slot >= ENIP_NB_DRIVERS || !gPPP[slot] || gPPP[slot]->its_ntype != ENIP_NTYPE_GPRS) return;
  enip_module_down(&gPPP[slot]->itsModule, true);
  PPP_ReleaseSlot(static_cast<u8>(slot));
}

bool enip_sndcp_stats(u16 vp_Nsapi, t_enip_SndcpStats* pp_Stats) {
  const u8 slot = SlotOfNsapi(vp_Nsapi);
  if (slot == ENIP_NO_SLOT || !pp_Stats) return false;
  const TSNDCP* d = AsSndcp(gPPP[slot]);
  if (!d) return false;
  *pp_Stats = d->itsStats;
  return true;
}

// The N-PDU's block is the stack's from here: it goes up as a packet over the block through the
// driver of its NSAPI, or back to its pool when no driver carries that NSAPI.
void SNDCP_RunProc(t_MsgHeader* pp_Message) {
  if (pp_Message->v_Length < sizeof(t_sn_NpduInd)) return;
  const auto* ind = reinterpret_cast<const t_sn_NpduInd*>(pp_Message);
  if (!ind->p_NpduPtr) return;
  const u8 slot = SlotOfNsapi(ind->v_Nsapi);
  TPacket* p = nullptr;
  if (slot != ENIP_NO_SLOT) {
    const t_enip_Npdu npdu = {ind->p_NpduPtr, ind->v_NpduLength, ind->v_NpduOffset};
    p = enip_packet_convert(&gPPP[slot]->itsModule, &npdu, ReleaseNpdu);
  }
  if (!p) {
    dmm0_5ReleaseMemory(ind->p_NpduPtr);
    return;
  }
  TIPDriver* drv = gPPP[slot];
  TPort* out = gIPDriverInfo[slot].itsIPPort;
  if (TSNDCP* d = AsSndcp(drv)) {
    out = d->itsOutPort;
    if (!out) {  // not (or no longer) registered with the IP module
      enip_packet_release(p);
      return;
    }
    ++d->itsStats.v_NpdusDown;
    d->itsStats.v_OctetsDown += ind->v_NpduLength;
  }
  spy_trace(drv->itsModule.itsAuto.itsState, SPY_FRAME_RECEIVED, p->itsData, p->itsDataLen);
  enip_port_send(out, p);
}
