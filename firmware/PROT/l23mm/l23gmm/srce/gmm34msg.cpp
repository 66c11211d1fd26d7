// GMM air messages: builders of the uplink messages and the decoder of the
// downlink ones (3GPP TS 24.008 9.4 and 10.5.5). The decoder never reads past
// the message it is given and never writes past its output record.
#include <cstring>

#include "din3def.h"
#include "gmm_msg.h"
#include "gmm_trc.h"

namespace {

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

u16 PutLv(u8* pp_Out, u16 vp_Pos, const u8* pp_Value, u8 vp_Len) {
  pp_Out[vp_Pos++] = vp_Len;
  if (vp_Len > 0) std::memcpy(pp_Out + vp_Pos, pp_Value, vp_Len);
  return static_cast<u16>(vp_Pos + vp_Len);
}

// The run the attach and routing area update requests share: old RAI, MS radio access
// capability (LV), then the P-TMSI signature and the READY timer when present.
template <typename Ie>
u16 PutOldRaiToReadyTimer(u8* pp_Out, u16 pos, const Ie* pp_Ie) {
  std::memcpy(pp_Out + pos, pp_Ie->p_OldRai, 6);
  pos += 6;
  pos = PutLv(pp_Out, pos, pp_Ie->p_MsRaCap, pp_Ie->v_MsRaCapLen);
  if (pp_Ie->p_PtmsiSignature != nullptr) {
    pp_Out[pos++] = 0x19;
    std::memcpy(pp_Out + pos, pp_Ie->p_PtmsiSignature, 3);
    pos += 3;
  }
  if (pp_Ie->v_ReadyTimerPresent) {
    pp_Out[pos++] = 0x17;
    pp_Out[pos++] = pp_Ie->v_ReadyTimer;
  }
  return pos;
}

// Optional IEs a downlink message may carry.
enum : u8 {
  kIeReadyTimer = 1 << 0,  // 0x17 TV 1
  kIeAllocPtmsi = 1 << 1,  // 0x18 TLV, at most 5
  kIePtmsiSig = 1 << 2,    // 0x19 TV 3
  kIeMsIdentity = 1 << 3,  // 0x23 TLV, at most 8 (5 kept)
  kIeCause = 1 << 4,       // 0x25 TV 1
  kIeNpduList = 1 << 5,    // 0x26 TLV, at most 17
  kIeRand = 1 << 6,        // 0x21 TV 16
  kIeCksn = 1 << 7,        // 0x8- type 1
};

// A TV IE of vp_Size octets at pos: its presence flag set, its value octets copied
// and pos moved past it; false when the message ends inside it.
bool TakeTv(const u8* m, u16 len, u16& pos, u8 vp_Size, u8& vp_Present, u8* pp_Value) {
  if (len - pos < vp_Size) return false;
  vp_Present = 1;
  std::memcpy(pp_Value, m + pos + 1, vp_Size - 1);
  pos = static_cast<u16>(pos + vp_Size);
  return true;
}

// Reads the optional part from pos on. The error codes for the two length checks
// (allocated P-TMSI and MS identity) differ by message; vp_ErrBase gives them
// (+2 and +3), and +4 the N-PDU list's.
u8 Optionals(const u8* m, u16 len, u16 pos, u8 vp_Allowed, u32 vp_ErrBase, t_gmm_Decoded* o) {
  while (pos < len) {
    const u8 iei = m[pos];
    if ((vp_Allowed & kIeCksn) && (iei & 0xF0) == 0x80) {
      o->v_CksnPresent = 1;
      o->v_Cksn = iei & 0x07;
      pos += 1;
      continue;
    }
    if ((vp_Allowed & kIeReadyTimer) && iei == 0x17) {
      if (!TakeTv(m, len, pos, 2, o->v_ReadyTimerPresent, &o->v_ReadyTimer)) return GMM_DEC_TOO_SHORT;
      continue;
    }
    if ((vp_Allowed & kIePtmsiSig) && iei == 0x19) {
      if (!TakeTv(m, len, pos, 4, o->v_PtmsiSignaturePresent, o->a_PtmsiSignature)) return GMM_DEC_TOO_SHORT;
      continue;
    }
    if ((vp_Allowed & kIeCause) && iei == 0x25) {
      if (!TakeTv(m, len, pos, 2, o->v_CausePresent, &o->v_Cause)) return GMM_DEC_TOO_SHORT;
      continue;
    }
    if ((vp_Allowed & kIeRand) && iei == 0x21) {
      if (!TakeTv(m, len, pos, 17, o->v_RandPresent, o->a_Rand)) return GMM_DEC_TOO_SHORT;
      continue;
    }
    const bool tlv_known = ((vp_Allowed & kIeAllocPtmsi) && iei == 0x18) ||
                           ((vp_Allowed & kIeMsIdentity) && iei == 0x23) || ((vp_Allowed & kIeNpduList) && iei == 0x26);
    if (tlv_known) {
      if (len - pos < 2) return GMM_DEC_TOO_SHORT;
      const u8 l = m[pos + 1];
      if (len - pos - 2 < l) return GMM_DEC_TOO_SHORT;
      const u8* v = m + pos + 2;
      if (iei == 0x18) {
        if (l > 5) {
          Report(vp_ErrBase + 2);
          return GMM_DEC_INVALID;
        }
        o->v_PtmsiPresent = 1;
        o->v_PtmsiLen = l;
        if (l > 0) std::memcpy(o->a_Ptmsi, v, l);
      } else if (iei == 0x23) {
        if (l > 8) {
          Report(vp_ErrBase + 3);
          return GMM_DEC_INVALID;
        }
        o->v_MsIdentityPresent = 1;
        o->v_MsIdentityLen = l > 5 ? 5 : l;
        if (o->v_MsIdentityLen > 0) std::memcpy(o->a_MsIdentity, v, o->v_MsIdentityLen);
      } else {
        if (l > 17) {
          Report(vp_ErrBase + 4);
          return GMM_DEC_INVALID;
        }
        o->v_NpduListPresent = 1;
        o->a_NpduNumberList[0] = l;
        if (l > 0) std::memcpy(o->a_NpduNumberList + 1, v, l);
      }
      pos = static_cast<u16>(pos + 2 + l);
      continue;
    }
    // Not expected in this message: reported; comprehension required when the
    // high nibble is 0, else skipped (type 1 and 2 IEs one octet, others TLV).
    Report(0xD3226315);
    if ((iei & 0xF0) == 0) return GMM_DEC_INVALID;
    if (iei >= 0x80) {
      pos += 1;
      continue;
    }
    if (len - pos < 2) return GMM_DEC_TOO_SHORT;
    const u8 l = m[pos + 1];
    if (len - pos - 2 < l) return GMM_DEC_TOO_SHORT;
    pos = static_cast<u16>(pos + 2 + l);
  }
  return GMM_DEC_OK;
}

bool TooShort(u16 len, u16 min, u32 code) {
  if (len >= min) return false;
  Report(code);
  return true;
}

}  // namespace

void gmm34_20PrepareFrame(u8* pp_Frame, u8 vp_Pd, u8 vp_MsgType) {
  std::memset(pp_Frame, 0, 4);
  pp_Frame[8] = GMM_L3_OFFSET;
  pp_Frame[9] = 0;
  pp_Frame[10] = vp_Pd;
  pp_Frame[11] = vp_MsgType;
}

u16 gmm34_21BuildAttachReq(u8* pp_Out, const t_gmm_AttachReqIe* pp_Ie) {
  u16 pos = 0;
  pp_Out[pos++] = GMM_PD;
  pp_Out[pos++] = GMM_ATTACH_REQUEST;
  pos = PutLv(pp_Out, pos, pp_Ie->p_MsNetCap, pp_Ie->v_MsNetCapLen);
  pp_Out[pos++] = static_cast<u8>(((pp_Ie->v_Cksn & 0x0F) << 4) | (pp_Ie->v_AttachType & 0x0F));
  pp_Out[pos++] = pp_Ie->p_Drx[0];
  pp_Out[pos++] = pp_Ie->p_Drx[1];
  pos = PutLv(pp_Out, pos, pp_Ie->p_Identity, pp_Ie->v_IdentityLen);
  pos = PutOldRaiToReadyTimer(pp_Out, pos, pp_Ie);
  if (pp_Ie->v_TmsiStatusNoTmsi) pp_Out[pos++] = 0x90;
  return pos;
}

u16 gmm34_22BuildRauReq(u8* pp_Out, const t_gmm_RauReqIe* pp_Ie) {
  u16 pos = 0;
  pp_Out[pos++] = GMM_PD;
  pp_Out[pos++] = GMM_RAU_REQUEST;
  pp_Out[pos++] = static_cast<u8>(((pp_Ie->v_Cksn & 0x0F) << 4) | (pp_Ie->v_UpdateType & 0x0F));
  pos = PutOldRaiToReadyTimer(pp_Out, pos, pp_Ie);
  if (pp_Ie->p_Drx != nullptr) {
    pp_Out[pos++] = 0x27;
    pp_Out[pos++] = pp_Ie->p_Drx[0];
    pp_Out[pos++] = pp_Ie->p_Drx[1];
  }
  if (pp_Ie->v_TmsiStatusNoTmsi) pp_Out[pos++] = 0x90;
  return pos;
}

u16 gmm34_23BuildDetachReq(u8* pp_Out, u8 vp_DetachTypeOctet) {
  pp_Out[0] = GMM_PD;
  pp_Out[1] = GMM_DETACH_REQUEST;
  pp_Out[2] = vp_DetachTypeOctet & 0x0F;
  return 3;
}

u16 gmm34_24BuildShort(u8* pp_Out, u8 vp_MsgType) {
  pp_Out[0] = GMM_PD;
  pp_Out[1] = vp_MsgType;
  return 2;
}

u16 gmm34_25BuildRauCmpl(u8* pp_Out, const u8* pp_NpduList) {
  u16 pos = gmm34_24BuildShort(pp_Out, GMM_RAU_COMPLETE);
  if (pp_NpduList != nullptr && pp_NpduList[0] != 0) {
    const u8 l = pp_NpduList[0] > 17 ? 17 : pp_NpduList[0];
    pp_Out[pos++] = 0x26;
    pos = PutLv(pp_Out, pos, pp_NpduList + 1, l);
  }
  return pos;
}

u16 gmm34_26BuildStatus(u8* pp_Out, u8 vp_Cause) {
  pp_Out[0] = GMM_PD;
  pp_Out[1] = GMM_STATUS;
  pp_Out[2] = vp_Cause;
  return 3;
}

u16 gmm34_27BuildAuthCiphResp(u8* pp_Out, u8 vp_AcRef, const u8* pp_Sres, const u8* pp_Imeisv, u8 vp_ImeisvLen) {
  u16 pos = 0;
  pp_Out[pos++] = GMM_PD;
  pp_Out[pos++] = GMM_AUTH_CIPH_RESPONSE;
  pp_Out[pos++] = vp_AcRef & 0x0F;
  if (pp_Sres != nullptr) {
    pp_Out[pos++] = 0x22;
    std::memcpy(pp_Out + pos, pp_Sres, 4);
    pos += 4;
  }
  if (pp_Imeisv != nullptr) {
    pp_Out[pos++] = 0x23;
    pos = PutLv(pp_Out, pos, pp_Imeisv, vp_ImeisvLen);
  }
  return pos;
}

u16 gmm34_28BuildIdentityResp(u8* pp_Out, const u8* pp_Identity, u8 vp_IdentityLen) {
  pp_Out[0] = GMM_PD;
  pp_Out[1] = GMM_IDENTITY_RESPONSE;
  return PutLv(pp_Out, 2, pp_Identity, vp_IdentityLen);
}

u8 gmm34_99DecodeLlmUnitDataInd(const u8* m, u16 len, t_gmm_Decoded* o) {
  std::memset(o, 0, sizeof *o);
  o->v_MsgType = 255;
  if (m == nullptr || len < 2) {
    Report(0xD3226301);
    return GMM_DEC_TOO_SHORT;
  }
  const u8 pd = m[0] & 0x0F;
  if (pd == SM_PD) return GMM_DEC_SM;
  if (pd == GMM_TEST_PD) return GMM_DEC_TEST;
  if (pd != GMM_PD) {
    Report(0xD3226302);
    return GMM_DEC_OTHER_PD;
  }
  const u8 type = m[1];
  switch (type) {
    // The main messages received go to the message history before their IEs are read.
    case GMM_ATTACH_ACCEPT:
    case GMM_ATTACH_REJECT:
    case GMM_DETACH_REQUEST:
    case GMM_DETACH_ACCEPT:
    case GMM_RAU_ACCEPT:
    case GMM_RAU_REJECT:
    case GMM_PTMSI_REALLOC_COMMAND:
    case GMM_AUTH_CIPH_REQUEST:
    case GMM_AUTH_CIPH_REJECT:
    case GMM_IDENTITY_REQUEST:
      gmm03_16MmMessageDump(static_cast<u8>(len > 255 ? 255 : len), m);
      break;
    default:
      break;
  }
  switch (type) {
    case GMM_ATTACH_ACCEPT: {
      if (TooShort(len, 11, 0xD3226310)) return GMM_DEC_TOO_SHORT;
      const u8 result = m[2] & 0x07;
      if (result != 1 && result != 3) {
        Report(0xD3226311);
        return GMM_DEC_INVALID;
      }
      o->v_MsgType = type;
      o->v_AttachResult = result;
      o->v_ForceToStandby = ((m[2] >> 4) & 0x07) == 1;
      o->v_PeriodicRaTimer = m[3];
      o->v_RadioPrioritySms = m[4] & 0x07;
      std::memcpy(o->a_Rai, m + 5, 6);
      return Optionals(m, len, 11, kIeReadyTimer | kIeAllocPtmsi | kIePtmsiSig | kIeMsIdentity | kIeCause, 0xD3226310,
                       o);
    }
    case GMM_ATTACH_REJECT:
    case GMM_STATUS:
      if (TooShort(len, 3, type == GMM_STATUS ? 0xD32263C0 : 0xD3226340)) return GMM_DEC_TOO_SHORT;
      o->v_MsgType = type;
      o->v_CausePresent = 1;
      o->v_Cause = m[2];
      return Optionals(m, len, 3, 0, 0xD3226340, o);
    case GMM_DETACH_REQUEST: {
      if (TooShort(len, 3, 0xD3226320)) return GMM_DEC_TOO_SHORT;
      o->v_MsgType = type;
      // 24.008 10.5.5.5: 1 re-attach required, 2 re-attach not required, 3 IMSI
      // detach; every other value is taken as re-attach not required.
      const u8 t = m[2] & 0x07;
      o->v_DetachType = t == 1 ? 3 : t == 3 ? 2 : 1;
      o->v_ForceToStandby = ((m[2] >> 4) & 0x07) == 1;
      return Optionals(m, len, 3, kIeCause, 0xD3226320, o);
    }
    case GMM_DETACH_ACCEPT:
      if (TooShort(len, 3, 0xD3226330)) return GMM_DEC_TOO_SHORT;
      o->v_MsgType = type;
      o->v_ForceToStandby = (m[2] & 0x07) == 1;
      return Optionals(m, len, 3, 0, 0xD3226330, o);
    case GMM_RAU_ACCEPT: {
      if (TooShort(len, 10, 0xD3226390)) return GMM_DEC_TOO_SHORT;
      const u8 result = (m[2] >> 4) & 0x07;
      if (result > 1) {
        Report(0xD3226391);
        return GMM_DEC_INVALID;
      }
      o->v_MsgType = type;
      o->v_ForceToStandby = (m[2] & 0x07) == 1;
      o->v_UpdateResult = result;
      o->v_PeriodicRaTimer = m[3];
      std::memcpy(o->a_Rai, m + 4, 6);
      return Optionals(m, len, 10, kIeReadyTimer | kIeAllocPtmsi | kIePtmsiSig | kIeMsIdentity | kIeCause | kIeNpduList,
                       0xD3226390, o);
    }
    case GMM_RAU_REJECT:
      if (TooShort(len, 4, 0xD32263A0)) return GMM_DEC_TOO_SHORT;
      o->v_MsgType = type;
      o->v_CausePresent = 1;
      o->v_Cause = m[2];
      o->v_ForceToStandby = (m[3] & 0x07) == 1;
      return Optionals(m, len, 4, 0, 0xD32263A0, o);
    case GMM_PTMSI_REALLOC_COMMAND: {
      if (TooShort(len, 15, 0xD32263B0)) return GMM_DEC_TOO_SHORT;
      const u8 l = m[2];
      if (l > 5) {
        Report(0xD32263B1);
        return GMM_DEC_INVALID;
      }
      // 3 + 5 + 6 + 1 = 15 at most: the minimum length covers every P-TMSI length.
      o->v_MsgType = type;
      o->v_PtmsiPresent = 1;
      o->v_PtmsiLen = l;
      if (l > 0) std::memcpy(o->a_Ptmsi, m + 3, l);
      u16 pos = static_cast<u16>(3 + l);
      std::memcpy(o->a_Rai, m + pos, 6);
      pos += 6;
      o->v_ForceToStandby = (m[pos] & 0x07) == 1;
      return Optionals(m, len, static_cast<u16>(pos + 1), kIePtmsiSig, 0xD32263B0, o);
    }
    case GMM_AUTH_CIPH_REQUEST: {
      if (TooShort(len, 4, 0xD3226350)) return GMM_DEC_TOO_SHORT;
      // Only GEA/3 is offered (MS network capability): 0 no ciphering or 3; any
      // other algorithm is invalid content, never taken as clear text.
      const u8 algo = m[2] & 0x07;
      if (algo != 0 && algo != 3) {
        Report(0xD3226350u + algo);
        return GMM_DEC_INVALID;
      }
      o->v_MsgType = type;
      o->v_CipherAlgo = algo;
      o->v_ImeisvReq = ((m[2] >> 4) & 0x07) == 1;
      o->v_ForceToStandby = (m[3] & 0x07) == 1;
      o->v_AcRefNumber = m[3] >> 4;
      return Optionals(m, len, 4, kIeRand | kIeCksn, 0xD3226350, o);
    }
    case GMM_AUTH_CIPH_REJECT:
    case GMM_INFORMATION:
      o->v_MsgType = type;
      return GMM_DEC_OK;
    case GMM_IDENTITY_REQUEST: {
      if (TooShort(len, 3, 0xD3226370)) return GMM_DEC_TOO_SHORT;
      const u8 id = m[2] & 0x07;
      if (id < 1 || id > 4) {
        Report(0xD3226371);
        return GMM_DEC_INVALID;
      }
      o->v_MsgType = type;
      o->v_IdentityType = id;
      o->v_ForceToStandby = ((m[2] >> 4) & 0x07) == 1;
      return Optionals(m, len, 3, 0, 0xD3226370, o);
    }
    default:
      Report(0xD32263FF);
      return GMM_DEC_UNHANDLED;
  }
}
