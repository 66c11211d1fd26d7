// The service of a data call read from its bearer capability, the DSP configuration word, the
// DSP areas' preload, and RR's direct calls around channel changes.
#include <cstring>

#include "din3def.h"
#include "dsmpriv.h"
#include "dspif.h"
#include "fax.h"
#include "l23rlp.h"

bool v_dsm_TestSimCard = false;

u8* dsm4_TxArea() { return reinterpret_cast<u8*>(DSM_DATA_TX_BUFFER); }
u8* dsm4_RxArea() { return reinterpret_cast<u8*>(DSM_DATA_RX_BUFFER); }

bool dsm1_20ReadBearerCapability(const u8* pp_Bc, u8 vp_Ti, t_dsm_Service* pp_Service) {
  if (pp_Bc == nullptr || pp_Service == nullptr) return false;
  t_dsm_Service s{};
  s.v_RCR = DSM_RCR_FR;
  s.v_Origination = (vp_Ti & 0x08) ? DSM_MTC : DSM_MOC;
  const u8 len = pp_Bc[0];
  const u8* o = pp_Bc + 1;
  // Octet groups 3, 4, 5, 6 (and beyond); within a group bit 8 clear means an extension follows.
  u8 group = 3, ext = 0;  // ext: 0 the group's first octet, 1 'a', 2 'b', 3 'c'
  for (u8 i = 0; i < len; ++i) {
    const u8 v = o[i];
    if (group == 3 && ext == 0) s.v_ITC = v & 0x07;
    if (group == 6 && ext == 1) {
      s.v_NSB = (v >> 6) & 1;
      s.v_NDB = (v >> 4) & 1;
      s.v_UserRate = v & 0x0F;
    }
    if (group == 6 && ext == 2) s.v_Parity = v & 0x07;
    if (group == 6 && ext == 3) {
      s.v_CE = (v >> 5) & 0x03;
      *pp_Service = s;
      return true;
    }
    if (v & 0x80) {
      ++group;
      ext = 0;
    } else {
      ++ext;
    }
  }
  return false;
}

u16 dsm1_23DataConfig(const t_dsm_Service* pp_Service) {
  const t_dsm_Service& s = *pp_Service;
  u16 w = 0;
  if (s.v_NDB == DSM_EIGHT_DATA_BITS) w |= 0x01;
  if (s.v_NSB == DSM_TWO_STOP_BITS) w |= 0x02;
  u16 parity = 1;
  switch (s.v_Parity) {
    case DSM_ODD_PARITY:
      parity = 2;
      break;
    case DSM_EVEN_PARITY:
      parity = 3;
      break;
    case DSM_1_PARITY:
      parity = 4;
      break;
    case DSM_0_PARITY:
      parity = 5;
      break;
    default:
      break;
  }
  w = static_cast<u16>(w | (parity << 2));
  const bool udi = s.v_ITC == DSM_ITC_UDI_DATA || s.v_ITC == DSM_ITC_PLMN_DATA;
  if (udi && s.v_CE == DSM_CE_NON_TRANSPARENT) w |= 0x20;
  if (s.v_ITC == DSM_ITC_FAX) w |= 0x40;
  w = static_cast<u16>(w | ((s.v_UserRate & 7) << 8));
  return w;
}

void dsm1_21ConfigureDsp(const u8* pp_BearerCap) {
  t_dsm_Service s{};
  const bool ok = dsm1_20ReadBearerCapability(pp_BearerCap, 0, &s);
  if (ok) v_dsp_Data_Config = dsm1_23DataConfig(&s);
  u8* tx = dsm4_TxArea();
  std::memset(tx, 0, DSM_AREA_SIZE);
  std::memset(dsm4_RxArea(), 0, DSM_AREA_SIZE);
  const bool udi = s.v_ITC == DSM_ITC_UDI_DATA || s.v_ITC == DSM_ITC_PLMN_DATA;
  if (ok && udi && s.v_CE == DSM_CE_NON_TRANSPARENT) {
    // An RLP NULL frame: 27 frame octets, valid, the header of an unnumbered NULL frame.
    tx[0] = 28;
    tx[1] = 1;
    tx[2] = 0xF8;
    tx[3] = 0x3D;
  } else {
    tx[0] = 0x80;  // the transparent synchronisation frame
    tx[1] = 0;
  }
}

void dsm1_03PauseReq(void*, u8) {
  t_dsm* d = p_dsm;
  if (d == nullptr || d->v_Connect != DSM_CONNECT) return;
  if (d->v_ServiceType == DSM_SERVICE_RLP) dsm7_14RlpPauseReq();
  if (d->v_ServiceType == DSM_SERVICE_DATA) dsm6_03Pause(true);
}

void dsm1_04ResumeReq(void*, u8) {
  t_dsm* d = p_dsm;
  if (d == nullptr || d->v_Connect != DSM_CONNECT) return;
  if (d->v_ServiceType == DSM_SERVICE_RLP) dsm7_15RlpResumeReq();
  if (d->v_ServiceType == DSM_SERVICE_DATA) dsm6_03Pause(false);
}

bool dsm1_05ModifyReq(u8 vp_ChannelDesc, u8 vp_ChannelMode) {
  t_dsm* d = p_dsm;
  if (d == nullptr)
    return !(v_dsm_TestSimCard && (vp_ChannelMode == DSM_CHANNEL_MODE_4800 || vp_ChannelMode == DSM_CHANNEL_MODE_2400));
  if ((vp_ChannelDesc >> 3) != 1) return false;  // not a full-rate traffic channel
  if (vp_ChannelMode == DSM_CHANNEL_MODE_NONE) return true;
  if (vp_ChannelMode != DSM_CHANNEL_MODE_9600 && vp_ChannelMode != DSM_CHANNEL_MODE_4800 &&
      vp_ChannelMode != DSM_CHANNEL_MODE_2400) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSM_ERR_CHANNEL_MODE);
    return false;
  }
  const u8 rate = d->p_Service->v_UserRate;
  const bool match = (vp_ChannelMode == DSM_CHANNEL_MODE_9600 && rate == DSM_UR_9600_BPS) ||
                     (vp_ChannelMode == DSM_CHANNEL_MODE_4800 && rate == DSM_UR_4800_BPS) ||
                     (vp_ChannelMode == DSM_CHANNEL_MODE_2400 && rate < DSM_UR_4800_BPS);
  if (match) return true;
  if (d->v_ServiceType != DSM_SERVICE_FAX || !dsm7_22FaxModify(vp_ChannelMode)) return false;
  d->p_Service->v_UserRate = vp_ChannelMode == DSM_CHANNEL_MODE_9600   ? DSM_UR_9600_BPS
                             : vp_ChannelMode == DSM_CHANNEL_MODE_4800 ? DSM_UR_4800_BPS
                                                                       : DSM_UR_2400_BPS;
  return true;
}
