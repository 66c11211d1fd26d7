// The PPP client as the link driver of a circuit-switched data call: a driver slot, the
// serial link over the data service manager's buffers, a stream bound to it and the client
// configured with the link's credentials.
#include "enip_pppc.h"

#include <cstring>
#include <new>

#include "basictypes.h"
#include "enip.h"
#include "enip_ppp.h"
#include "ipstack.h"
#include "rtkgener.h"

namespace {
// A description's text of vp_Len octets (at most the field) as a terminated string.
void Terminated(char (&pp_Out)[PPP_CREDENTIAL_MAX + 2], const char* pp_Field, u32 vp_FieldSize, u32 vp_Len) {
  if (vp_Len > vp_FieldSize) vp_Len = vp_FieldSize;
  if (vp_Len > PPP_CREDENTIAL_MAX + 1) vp_Len = PPP_CREDENTIAL_MAX + 1;
  std::memcpy(pp_Out, pp_Field, vp_Len);
  pp_Out[vp_Len] = 0;
}

u16 Failed(u8 vp_Slot, TPPP* p, bool afLinkUp) {
  if (afLinkUp) os_link_down(vp_Slot, &gPPPLinkConfig[vp_Slot]);
  if (vp_Slot != ENIP_NO_SLOT) gPPP[vp_Slot] = nullptr;
  enip_ppp_term(p);
  os_free(p);
  return ENIP_ERR_DRIVER;
}
}  // namespace

u16 _bsd_pppc_gsm_up(u8 instance, const t_IPNetDesc* desc) {
  if (instance >= ENIP_NB_APPLICATIONS || !desc) return ENIP_ERR_DRIVER;
  void* block = os_malloc(sizeof(TPPP));
  if (!block) return ENIP_ERR_DRIVER;
  auto* p = new (block) TPPP{};
  enip_ppp_init(p, "PPPC", nullptr, nullptr, nullptr);
  p->its_ntype = ENIP_NTYPE_CSD;
  const u8 slot = PPP_AttachDriver(p);
  if (slot == ENIP_NO_SLOT) return Failed(slot, p, false);
  TOSHelpConfig& cfg = gPPPLinkConfig[slot];
  os_load_config("ConfigName", &cfg);
  cfg.itsLinkType = OS_LINK_CSD;
  if (os_link_up(slot, &cfg, false) != ENIP_OK) return Failed(slot, p, false);
  os_set_config(desc, &cfg);
  TStream& s = gPPPStream[slot];
  enip_stream_init(&s, PPP_StreamReadProc, PPP_StreamWriteProc);
  p->itsLink = &s;
  enip_module_connect_to_stream(&p->itsModule, &s);
  char user[PPP_CREDENTIAL_MAX + 2], password[PPP_CREDENTIAL_MAX + 2];
  Terminated(user, cfg.itsUserName, sizeof cfg.itsUserName, static_cast<u32>(cfg.itsUserNameReturn));
  Terminated(password, cfg.itsPassword, sizeof cfg.itsPassword, static_cast<u32>(cfg.itsPasswordReturn));
  // Credentials that do not fit leave the authentication parameter unknown: a peer that asks
  // for authentication then ends the connection with cause 6.
  enip_ppp_set_client_config(p, 0, 0, cfg.itsPPPAuth, user, password);
  std::memset(user, 0, sizeof user);
  std::memset(password, 0, sizeof password);
  t_IPApplTaskDB& e = gStackTaskId[instance];
  e.ipa_drv_id = slot;
  e.ipa_ntype = ENIP_NTYPE_CSD;
  e.ipa_nsapi = 0;
  if (enip_module_up(&p->itsModule) != ENIP_OK) {
    enip_ppp_trace_text(
        "[PPPC READ] _bsd_pppc_gsm_up : enip_module_up(&(gPPP[NewDriverInstance]->itsModule)) != pmErr_NoErr");
    enip_module_down(&p->itsModule, true);
    return Failed(slot, p, true);
  }
  return ENIP_OK;
}

void _bsd_pppc_gsm_down(u8 instance) {
  if (instance >= ENIP_NB_APPLICATIONS) return;
  const u16 slot = gStackTaskId[instance].ipa_drv_id;
  if (slot >= ENIP_NB_DRIVERS || !gPPP[slot] || gPPP[slot]->its_ntype != ENIP_NTYPE_CSD) return;
  enip_ip_unregister_driver(gIPDriverInfo[slot].itsRegistrationID);
  enip_module_down(&gPPP[slot]->itsModule, false);
}
