// Bearer links: the application entries a data call manager attaches to the stack, the
// sharing of one driver by the entries of the same type and NSAPI, and the PCO of a PDP
// context request.
#include <cstring>
#include <utility>

#include "basictypes.h"
#include "enip.h"
#include "bsd.h"
#include "enip_pppc.h"
#include "ipstack.h"
#include "l23sm.h"
#include "rtkgener.h"

namespace {
constexpr s32 BSD_EALREADY = 223, BSD_ELINK = 222;
// Slot 4 of the application table is never given to a bearer link.
constexpr u8 NB_LINK_ENTRIES = 4;

u16 LinkUp(u16 vp_Type, u8 vp_Instance, const t_IPNetDesc* pp_Desc) {
  return vp_Type == ENIP_NTYPE_CSD ? _bsd_pppc_gsm_up(vp_Instance, pp_Desc) : _bsd_sndcp_up(vp_Instance, pp_Desc);
}
void LinkDown(u16 vp_Type, u8 vp_Instance) {
  if (vp_Type == ENIP_NTYPE_CSD)
    _bsd_pppc_gsm_down(vp_Instance);
  else
    _bsd_sndcp_down(vp_Instance);
}

void FreeLinkEntry(t_IPApplTaskDB& e) {
  e.ipa_ntype = ENIP_NTYPE_FREE;
  e.ipa_nsapi = 0;
  e.ipa_pid = e.ipa_dcm_pid = ENIP_NO_PID;
  e.ipa_app_iid = e.ipa_dcm_iid = 0;
  e.ipa_drv_id = 0;
  e.ipa_if_id = 0;
}

// Appends a container {protocol, length, contents} to the PCO value; false when it does not fit.
bool Put(t_Pco* pp_Pco, const u8* pp_Data, u16 vp_Length) {
  if (pp_Pco->v_Length + vp_Length > SM_MAX_PCO) return false;
  std::memcpy(pp_Pco->a_PcoValue + pp_Pco->v_Length, pp_Data, vp_Length);
  pp_Pco->v_Length = static_cast<u8>(pp_Pco->v_Length + vp_Length);
  return true;
}
bool Container(t_Pco* pp_Pco, u16 vp_Protocol, const u8* pp_Contents, u16 vp_Length) {
  if (vp_Length > 255) return false;
  const u8 h[3] = {static_cast<u8>(vp_Protocol >> 8), static_cast<u8>(vp_Protocol), static_cast<u8>(vp_Length)};
  return Put(pp_Pco, h, 3) && Put(pp_Pco, pp_Contents, vp_Length);
}
}  // namespace

s32 _bsd_stack_up(const t_IPNetDesc* pp_Desc, u16* pp_Instance) {
  if (!pp_Desc || !pp_Instance || (pp_Desc->ipn_ntype != ENIP_NTYPE_CSD && pp_Desc->ipn_ntype != ENIP_NTYPE_GPRS))
    return -1;
  *pp_Instance = BSD_NO_INSTANCE;
  os_get_mutex(gStackMutex);
  u8 free = ENIP_NO_SLOT, shared = ENIP_NO_SLOT;
  for (u8 i = 0; i < NB_LINK_ENTRIES; ++i) {
    const t_IPApplTaskDB& e = gStackTaskId[i];
    if (e.ipa_pid == ENIP_NO_PID) {
      if (free == ENIP_NO_SLOT) free = i;
      continue;
    }
    if (e.ipa_pid == pp_Desc->ipn_appId.v_ProcessName && e.ipa_app_iid == pp_Desc->ipn_appId.v_Instance) {
      *pp_Instance = i;
      gStackTaskId[i].ipa_bsd_errno = BSD_EALREADY;
      os_release_mutex(gStackMutex);
      return -1;
    }
    if (e.ipa_ntype == pp_Desc->ipn_ntype && (e.ipa_ntype != ENIP_NTYPE_GPRS || e.ipa_nsapi == pp_Desc->ipn_nsapi))
      shared = i;
  }
  if (free == ENIP_NO_SLOT) {
    os_release_mutex(gStackMutex);
    return -1;  // no entry left (221)
  }
  t_IPApplTaskDB& e = gStackTaskId[free];
  e.ipa_ntype = pp_Desc->ipn_ntype;
  e.ipa_nsapi = pp_Desc->ipn_nsapi;
  e.ipa_pid = pp_Desc->ipn_appId.v_ProcessName;
  e.ipa_app_iid = pp_Desc->ipn_appId.v_Instance;
  e.ipa_dcm_pid = pp_Desc->ipn_dcmId.v_ProcessName;
  e.ipa_dcm_iid = pp_Desc->ipn_dcmId.v_Instance;
  e.ipa_bsd_errno = 0;
  e.ipa_fcause = PPP_FC_NONE;
  *pp_Instance = free;
  s32 result = 0;
  if (shared == ENIP_NO_SLOT) {
    u16 err = enip_stack_init();
    if (err == ENIP_OK) err = LinkUp(e.ipa_ntype, free, pp_Desc);
    if (err != ENIP_OK) {
      enip_stack_cleanup();
      e.ipa_bsd_errno = static_cast<s32>(err);
      FreeLinkEntry(e);
      result = -1;
    }
  } else {
    e.ipa_drv_id = gStackTaskId[shared].ipa_drv_id;
    e.ipa_if_id = gStackTaskId[shared].ipa_if_id;
    const TIPDriver* d = e.ipa_drv_id < ENIP_NB_DRIVERS ? gPPP[e.ipa_drv_id] : nullptr;
    if (d && enip_module_class(&d->itsModule) == ENIP_CLASS_UP) {
      if (gIPDriverInfo[e.ipa_drv_id].itsLocalIP != ENIP_NO_ADDRESS)
        PostMessageToApp(IPSTACK_EV_LINK_UP, ENIP_NO_ADDRESS, free, false);
      else
        e.ipa_bsd_errno = BSD_ELINK;
    } else if (d && enip_module_class(&d->itsModule) == ENIP_CLASS_GOING_DOWN) {
      e.ipa_bsd_errno = BSD_ENETDOWN;
    }
    // A share that cannot be used now leaves no entry behind.
    if (e.ipa_bsd_errno != 0) {
      FreeLinkEntry(e);
      result = -1;
    }
  }
  // The name servers the network gave go to the entry's driver.
  t_PCONetworkInfo info{};
  if (result == 0 && pp_Desc->ipn_PCO && _bsd_decode_pco(pp_Desc->ipn_PCO, &info) && e.ipa_drv_id < ENIP_NB_DRIVERS &&
      gPPP[e.ipa_drv_id]) {
    if (info.v_NetworkResponseFlag & PCO_NET_DNS1) gIPDriverInfo[e.ipa_drv_id].itsDNS1 = info.v_DNS1_IPAddr;
    if (info.v_NetworkResponseFlag & PCO_NET_DNS2) gIPDriverInfo[e.ipa_drv_id].itsDNS2 = info.v_DNS2_IPAddr;
  }
  os_release_mutex(gStackMutex);
  return result;
}

s32 _bsd_stack_down(u16 vp_Instance) {
  if (vp_Instance >= ENIP_NB_APPLICATIONS) return -1;
  os_get_mutex(gStackMutex);
  t_IPApplTaskDB& e = gStackTaskId[vp_Instance];
  if (e.ipa_pid == ENIP_NO_PID) {
    os_release_mutex(gStackMutex);
    return -1;
  }
  u8 users = 0;
  for (u8 i = 0; i < ENIP_NB_APPLICATIONS; ++i)
    users += gStackTaskId[i].ipa_pid != ENIP_NO_PID && gStackTaskId[i].ipa_ntype == e.ipa_ntype &&
             gStackTaskId[i].ipa_drv_id == e.ipa_drv_id;
  if (users > 1) {
    PostMessageToApp(IPSTACK_EV_LINK_FAILURE, ENIP_NO_ADDRESS, static_cast<u8>(vp_Instance), false);
    FreeLinkEntry(e);
  } else {
    LinkDown(e.ipa_ntype, static_cast<u8>(vp_Instance));
  }
  os_release_mutex(gStackMutex);
  return 0;
}

u32 _bsd_encode_pco(const t_PCORequest* pp_Request, t_Pco* pp_Pco) {
  if (!pp_Request || !pp_Pco) return 0xFFFFFFFF;
  const t_PCORequest& q = *pp_Request;
  if (q.username_len > sizeof q.username || q.password_len > sizeof q.password) return 0xFFFFFFFF;
  std::memset(pp_Pco, 0, sizeof *pp_Pco);
  const u8 proto = 0x80;  // configuration protocol PPP
  Put(pp_Pco, &proto, 1);
  const bool pap = q.optionFlags & PCO_REQ_PAP;
  const bool chap = q.optionFlags & (PCO_REQ_CHAP_MD5 | PCO_REQ_CHAP_49);
  u8 c[255];
  bool ok = true;
  if (chap && !pap) {
    const u8 lcp[9] = {1, 0x5E, 0, 9, 3, 5, 0xC2, 0x23, static_cast<u8>(q.optionFlags & PCO_REQ_CHAP_MD5 ? 5 : 0x80)};
    ok = Container(pp_Pco, 0xC021, lcp, sizeof lcp);
    const u8 ch[5] = {1, 0x5F, 0, 15, 10};
    std::memcpy(c, ch, 5);
    std::memcpy(c + 5, q.CHAP_Challenge, 10);
    ok = ok && Container(pp_Pco, 0xC223, c, 15);
    const u8 size = q.optionFlags & PCO_REQ_CHAP_MD5 ? 16 : 49;
    const u16 len = static_cast<u16>(size + q.username_len + 5);
    c[0] = 2;
    c[1] = 0x5F;
    c[2] = static_cast<u8>(len >> 8);
    c[3] = static_cast<u8>(len);
    c[4] = size;
    std::memcpy(c + 5, q.CHAP_Response, size);
    std::memcpy(c + 5 + size, q.username, q.username_len);
    ok = ok && Container(pp_Pco, 0xC223, c, len);
  }
  if (pap) {
    const u16 len = static_cast<u16>(q.username_len + q.password_len + 6);
    c[0] = 1;
    c[1] = 0x5F;
    c[2] = static_cast<u8>(len >> 8);
    c[3] = static_cast<u8>(len);
    c[4] = q.username_len;
    std::memcpy(c + 5, q.username, q.username_len);
    c[5 + q.username_len] = q.password_len;
    std::memcpy(c + 6 + q.username_len, q.password, q.password_len);
    ok = ok && Container(pp_Pco, 0xC023, c, len);
  }
  if (q.optionFlags & (PCO_REQ_IP_ADDRESS | PCO_REQ_DNS1 | PCO_REQ_DNS2)) {
    u16 n = 4;
    for (const auto& [bit, type] :
         {std::pair<u32, u8>{PCO_REQ_IP_ADDRESS, 3}, {PCO_REQ_DNS1, 0x81}, {PCO_REQ_DNS2, 0x83}})
      if (q.optionFlags & bit) {
        const u8 o[6] = {type, 6, 0, 0, 0, 0};
        std::memcpy(c + n, o, 6);
        n = static_cast<u16>(n + 6);
      }
    c[0] = 1;
    c[1] = pap || chap ? 0x60 : 0x5F;
    c[2] = static_cast<u8>(n >> 8);
    c[3] = static_cast<u8>(n);
    ok = ok && Container(pp_Pco, 0x8021, c, n);
  }
  std::memset(c, 0, sizeof c);
  if (!ok) {
    std::memset(pp_Pco, 0, sizeof *pp_Pco);
    return 0xFFFFFFFF;
  }
  return pp_Pco->v_Length;
}

namespace {
u32 Address(const u8* pp_Octets) {
  return static_cast<u32>(pp_Octets[0]) << 24 | static_cast<u32>(pp_Octets[1]) << 16 |
         static_cast<u32>(pp_Octets[2]) << 8 | pp_Octets[3];
}

// The options of one IPCP packet (code, then the options within vp_Length octets).
void DecodeIpcp(u8 vp_Code, const u8* pp_Options, u16 vp_Length, t_PCONetworkInfo* pp_Info) {
  if (vp_Code < 1 || vp_Code > 3) return;
  u16 at = 0;
  while (at + 2 <= vp_Length) {
    const u8 type = pp_Options[at], len = pp_Options[at + 1];
    if (len < 2 || at + len > vp_Length) return;
    if (len == 6) {
      const u32 a = Address(pp_Options + at + 2);
      if (type == 3 && vp_Code == 1) {
        pp_Info->v_Remote_IPAddr = a;
        pp_Info->v_NetworkResponseFlag |= PCO_NET_PEER;
      } else if (type == 3) {
        pp_Info->v_Local_IPAddr = a;
        pp_Info->v_NetworkResponseFlag |= PCO_NET_OWN;
      } else if (type == 0x81) {
        pp_Info->v_DNS1_IPAddr = a;
        pp_Info->v_NetworkResponseFlag |= PCO_NET_DNS1;
      } else if (type == 0x83) {
        pp_Info->v_DNS2_IPAddr = a;
        pp_Info->v_NetworkResponseFlag |= PCO_NET_DNS2;
      }
    }
    at = static_cast<u16>(at + len);
  }
}
}  // namespace

bool _bsd_decode_pco(const t_Pco* pp_Pco, t_PCONetworkInfo* pp_Info) {
  if (!pp_Info) return false;
  *pp_Info = {};
  if (!pp_Pco) return true;
  const u16 end = pp_Pco->v_Length < SM_MAX_PCO ? pp_Pco->v_Length : SM_MAX_PCO;
  const u8* v = pp_Pco->a_PcoValue;
  u16 at = 1;  // behind the configuration protocol octet
  while (at + 3 <= end) {
    const u16 protocol = static_cast<u16>(v[at] << 8 | v[at + 1]);
    const u8 len = v[at + 2];
    if (len == 0 || at + 3 + len > end) break;
    const u8* c = v + at + 3;
    // An IPCP packet: code, identifier, its own length (the 4-octet header counted), options.
    if (protocol == 0x8021 && len >= 4) {
      const u16 plen = static_cast<u16>(c[2] << 8 | c[3]);
      if (plen >= 4 && plen <= len) DecodeIpcp(c[0], c + 4, static_cast<u16>(plen - 4), pp_Info);
    }
    at = static_cast<u16>(at + 3 + len);
  }
  return true;
}
