// Session-management messages the handset sends (GSM 04.08 9.5, protocol
// discriminator 10), the frame they travel in towards GMM and their trace copy.
#include <cstddef>
#include <cstring>

#include "din3def.h"
#include "l23gmm.h"
#include "l23lint.h"
#include "l23sm.h"
#include "rtkconf.h"

namespace {
constexpr u8 kFreeAfterMessage = 3;  // octets left free behind every message
constexpr u16 kTraceRoom = 396;      // most trace octets a primitive carries

u8 ClampPdpLength(u8 vp_Length) {
  if (vp_Length < 2) return 2;
  return vp_Length > 2 + SM_MAX_PDP_ADDRESS ? static_cast<u8>(2 + SM_MAX_PDP_ADDRESS) : vp_Length;
}
u8 ApnLength(const t_Apn* pp_Apn) {
  if (pp_Apn == nullptr) return 0;
  return pp_Apn->v_Length > SM_MAX_APN ? SM_MAX_APN : pp_Apn->v_Length;
}
u8 PcoLength(const t_Pco* pp_Pco) {
  if (pp_Pco == nullptr) return 0;
  return pp_Pco->v_Length > SM_MAX_PCO ? SM_MAX_PCO : pp_Pco->v_Length;
}
}  // namespace

void sm5_06EncodeApn(u8* pp_Out, u8 vp_Length, const u8* pp_Text) {
  // Each label is preceded by its length; the text moves one octet on.
  u8 label = 0;  // where the current label's length octet is
  u8 count = 0;
  for (u8 i = 0; i < vp_Length; ++i) {
    if (pp_Text[i] == '.') {
      pp_Out[label] = count;
      label = static_cast<u8>(i + 1);
      count = 0;
    } else {
      pp_Out[i + 1] = pp_Text[i];
      ++count;
    }
  }
  pp_Out[label] = count;
}

void sm5_03UpdateDescriptor(u8* pp_Buffer, u16 vp_Length, u8 vp_Offset, u8 vp_Ti, u8 vp_MsgType) {
  t_sm_FrameDescriptor d{};
  d.p_NpduRef = 0;
  d.v_Length = vp_Length;
  d.v_Sapi = 1;
  d.v_PeakThPut = 0;
  d.v_Offset = vp_Offset;
  d.v_Ti = vp_Ti;
  d.v_Pd = SM_PD;
  d.v_Mt = vp_MsgType;
  std::memcpy(pp_Buffer, &d, sizeof d);
}

u8* sm5_02BuildSmPeerMsg(u16* pp_Length, u8 vp_TiValue, u8 vp_TiFlag, u8 vp_MsgType, u8 vp_Nsapi, u8 vp_LlcSapi,
                         u8 vp_Cause, const t_Qos* pp_Qos, const t_Apn* pp_Apn, const t_PdpAddress* pp_PdpAddress,
                         const t_Pco* pp_Pco) {
  u16 size = 0;
  const u8 pdpLen = pp_PdpAddress != nullptr ? ClampPdpLength(pp_PdpAddress->v_Length) : 2;
  const u8 apnLen = ApnLength(pp_Apn), pcoLen = PcoLength(pp_Pco);
  switch (vp_MsgType) {
    case SM_ACT_PDP_CONTEXT_REQUEST:
      size = static_cast<u16>(27 + pdpLen + (apnLen != 0 ? apnLen + 3 : 0) + (pcoLen != 0 ? pcoLen + 2 : 0));
      break;
    case SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT:
    case SM_DEACT_PDP_CONTEXT_REQUEST:
    case SM_STATUS:
      size = SM_FRAME_OFFSET + 3 + kFreeAfterMessage;
      break;
    case SM_DEACT_PDP_CONTEXT_ACCEPT:
    case SM_MOD_PDP_CONTEXT_ACCEPT:
      size = SM_FRAME_OFFSET + 2 + kFreeAfterMessage;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD6050200);
      *pp_Length = 0;
      return nullptr;
  }
  auto* buf = static_cast<u8*>(RtkGetMemory(size));
  std::memset(buf, 0, size);
  u8* m = buf + SM_FRAME_OFFSET;
  u16 n = 0;
  m[n++] = static_cast<u8>(((vp_TiFlag & 1) << 7) | ((vp_TiValue & 7) << 4) | SM_PD);
  m[n++] = vp_MsgType;
  switch (vp_MsgType) {
    case SM_ACT_PDP_CONTEXT_REQUEST: {
      const t_Qos q = pp_Qos != nullptr ? *pp_Qos : t_Qos{};
      m[n++] = vp_Nsapi;
      m[n++] = vp_LlcSapi;
      m[n++] = 3;
      m[n++] = static_cast<u8>(((q.v_DelayClass & 7) << 3) | (q.v_ReliabilityClass & 7));
      m[n++] = static_cast<u8>(((q.v_PeakThroughput & 0x0F) << 4) | (q.v_PrecedenceClass & 7));
      m[n++] = static_cast<u8>(q.v_MeanThroughput & 0x1F);
      m[n++] = pdpLen;
      m[n++] = pp_PdpAddress != nullptr ? static_cast<u8>(pp_PdpAddress->v_PdpTypeOrg & 0x0F) : 1;
      m[n++] = pp_PdpAddress != nullptr ? pp_PdpAddress->v_PdpAddressType : 0x21;
      if (pdpLen > 2) {
        std::memcpy(m + n, pp_PdpAddress->a_AddressInfo, pdpLen - 2u);
        n = static_cast<u16>(n + pdpLen - 2);
      }
      if (apnLen != 0) {
        m[n++] = 0x28;
        m[n++] = static_cast<u8>(apnLen + 1);
        sm5_06EncodeApn(m + n, apnLen, pp_Apn->a_ApnValue);
        n = static_cast<u16>(n + apnLen + 1);
      }
      if (pcoLen != 0) {
        m[n++] = 0x27;
        m[n++] = pcoLen;
        std::memcpy(m + n, pp_Pco->a_PcoValue, pcoLen);
        n = static_cast<u16>(n + pcoLen);
      }
      break;
    }
    case SM_REQ_PDP_CONTEXT_ACTIVATION_REJECT:
    case SM_DEACT_PDP_CONTEXT_REQUEST:
    case SM_STATUS:
      m[n++] = vp_Cause;
      break;
    default:
      break;
  }
  *pp_Length = n;
  sm5_03UpdateDescriptor(buf, n, SM_FRAME_OFFSET, static_cast<u8>(((vp_TiFlag & 1) << 3) | (vp_TiValue & 7)),
                         vp_MsgType);
  return buf;
}

u16 sm5_05GetTraceLength(u16 vp_OperationType, u16 vp_MsgLength) {
  if (vp_OperationType != MMSM_UNITDATA_REQ && vp_OperationType != MMSM_UNITDATA_IND) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6050500u | (vp_OperationType & 0xFF));
    return 0;
  }
  if (!lint01_04Trace()) return 0;
  const u16 n = vp_OperationType == MMSM_UNITDATA_REQ ? static_cast<u16>(vp_MsgLength + SM_FRAME_OFFSET) : vp_MsgLength;
  return n > kTraceRoom ? kTraceRoom : n;
}

void sm5_04TraceSm(u16 vp_OperationType, t_MsgHeader* pp_Primitive, u16 vp_MsgLength) {
  if (vp_OperationType == MMSM_UNITDATA_REQ) {
    auto* p = reinterpret_cast<t_mmsm_UnitDataReq*>(pp_Primitive + 1);
    u16 n = static_cast<u16>(vp_MsgLength + SM_FRAME_OFFSET);
    if (n > kTraceRoom) n = kTraceRoom;  // a near-maximal request is traced shortened
    std::memcpy(&p->v_FrameTrace, p->p_SmPduPtr, n);
    pp_Primitive->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + offsetof(t_mmsm_UnitDataReq, v_FrameTrace) + n);
  } else if (vp_OperationType == MMSM_UNITDATA_IND) {
    auto* p = reinterpret_cast<t_mmsm_UnitDataInd*>(pp_Primitive + 1);
    u16 n = vp_MsgLength > kTraceRoom ? kTraceRoom : vp_MsgLength;
    std::memcpy(&p->v_FrameTrace, p->p_SmPduPtr + p->v_SmPduOffset, n);
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD6050400u | (vp_OperationType & 0xFF));
  }
}

bool sm5_07SendSmPeerMsg(u8 vp_TiValue, u8 vp_TiFlag, u8 vp_MsgType, u8 vp_Nsapi, u8 vp_LlcSapi, u8 vp_Cause,
                         const t_Qos* pp_Qos, const t_Apn* pp_Apn, const t_PdpAddress* pp_PdpAddress,
                         const t_Pco* pp_Pco, t_ProcessIdentity vp_From) {
  u16 len = 0;
  u8* frame = sm5_02BuildSmPeerMsg(&len, vp_TiValue, vp_TiFlag, vp_MsgType, vp_Nsapi, vp_LlcSapi, vp_Cause, pp_Qos,
                                   pp_Apn, pp_PdpAddress, pp_Pco);
  if (frame == nullptr) return false;
  const u16 trace = sm5_05GetTraceLength(MMSM_UNITDATA_REQ, len);
  const u16 size = static_cast<u16>(sizeof(t_MsgHeader) + sizeof(t_mmsm_UnitDataReq) + trace);
  auto* h = static_cast<t_MsgHeader*>(RtkGetMemory(size));
  std::memset(h, 0, size);
  auto* p = reinterpret_cast<t_mmsm_UnitDataReq*>(h + 1);
  h->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + sizeof(t_mmsm_UnitDataReq));
  p->p_SmPduPtr = frame;
  p->v_SmPduLength = len;
  if (trace != 0) sm5_04TraceSm(MMSM_UNITDATA_REQ, h, len);
  Rtk05_2SendMsgToProcess(vp_From, Rtk_Identity(0, PROCESS_GMM), MMSM_UNITDATA_REQ, h);
  return true;
}

t_MsgHeader* sm5_08AllocPrimitive(u16 vp_Length) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(vp_Length));
  std::memset(m, 0, vp_Length);
  m->v_Length = vp_Length;
  return m;
}
