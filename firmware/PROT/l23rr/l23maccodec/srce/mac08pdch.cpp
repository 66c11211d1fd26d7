// Decoder of the PDCH ASSIGNMENT COMMAND of GSM 04.08 (a packet assignment on the dedicated
// channel): the channel descriptions and frequency IEs before and after the starting time and the
// RR packet uplink or downlink assignment IE.
#include <cstring>

#include "basictypes.h"
#include "l23lint.h"
#include "maccodec.h"
#include "maccodec_int.h"

namespace {

u8 bit(t_mac_CsnReader* r) { return mac08_50Bit(r); }
u8 get8(t_mac_CsnReader* r, u32 n) { return mac08_51Get8(r, n); }

// An optional IE located in the message: its value octets and their count.
struct Ie {
  const u8* v = nullptr;
  u8 len = 0;
  bool present() const { return v != nullptr; }
};

// The optional IEs, in the order the message carries them.
struct PdchIes {
  Ie ccd, freqAfter, maAfter, start, freqBefore, descBefore, fcsBefore, maBefore, assignment;
  u8 assignmentIei = 0;
};

// Fixed-length (TV) and length-prefixed (TLV) IEs of the message.
struct IeSpec {
  u8 iei;
  u8 fixed;  // value octets of a TV IE, 0 for a TLV IE
  Ie PdchIes::*slot;
};
const IeSpec kIes[] = {
    {0x62, 16, &PdchIes::ccd},      {0x05, 0, &PdchIes::freqAfter},  {0x72, 0, &PdchIes::maAfter},
    {0x7C, 2, &PdchIes::start},     {0x19, 0, &PdchIes::freqBefore}, {0x1C, 3, &PdchIes::descBefore},
    {0x1E, 9, &PdchIes::fcsBefore}, {0x21, 0, &PdchIes::maBefore},
};

// Finds the optional IEs from octet 5 on; false when an IE runs past the message or the packet
// assignment IE is missing or unknown.
bool locate(const u8* m, u32 len, PdchIes* ies) {
  u32 p = 5;
  for (const IeSpec& s : kIes) {
    if (p >= len || m[p] != s.iei) continue;
    Ie& ie = ies->*(s.slot);
    if (s.fixed != 0) {
      if (p + 1 + s.fixed > len) return false;
      ie.v = m + p + 1;
      ie.len = s.fixed;
      p += 1u + s.fixed;
    } else {
      if (p + 2 > len || p + 2 + m[p + 1] > len) return false;
      ie.v = m + p + 2;
      ie.len = m[p + 1];
      p += 2u + m[p + 1];
    }
  }
  if (p + 2 > len || (m[p] != 0x22 && m[p] != 0x23) || p + 2 + m[p + 1] > len) return false;
  ies->assignmentIei = m[p];
  ies->assignment.v = m + p + 2;
  ies->assignment.len = m[p + 1];
  return true;
}

// The frequencies of a Frequency Channel Sequence IE: the lowest ARFCN, then 16 increments (an
// increment of 0 adds 15 and gives no frequency).
u8 channel_sequence(const Ie& ie, t_mac_MobileAllocation* ma, const t_mac_CodecEnv* env) {
  u32 arfcn = ie.v[0] & 0x7F;
  u32 n = 0;
  ma->a_Freq[n++] = mac08_43MarkArfcn(static_cast<u16>(arfcn), env);
  for (u32 i = 0; i < 16; ++i) {
    const u32 inc = (ie.v[1 + i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0xF;
    if (inc == 0) {
      arfcn += 15;
      continue;
    }
    arfcn += inc;
    ma->a_Freq[n++] = mac08_43MarkArfcn(static_cast<u16>(arfcn & 0x3FF), env);
  }
  return mac08_44FinishAllocation(ma);
}

// One channel description (3 octets) with its frequency IEs into an allocation. vp_KeepType: the
// frequency information type when a downlink TBF's mobile allocation is kept raw.
u8 description(const u8* desc, const Ie& freqList, const Ie& maIe, const Ie& fcs, const u16* ccd, bool downlink,
               t_mac_MobileAllocation* ma, u8* tsc, u8* keepRaw, const t_mac_CodecEnv* env) {
  mac08_45ClearAllocation(ma);
  *tsc = static_cast<u8>(desc[1] >> 5);
  if ((desc[1] & 0x10) == 0) {
    if ((desc[1] & 0x0C) != 0) return MAC_DEC_NOT_DECODABLE;
    const u16 arfcn = static_cast<u16>(((desc[1] & 3u) << 8) | desc[2]);
    ma->a_Freq[0] = mac08_43MarkArfcn(arfcn, env);
    ma->v_MaNumber = MAC_MA_DIRECT;
    return mac08_44FinishAllocation(ma);
  }
  ma->v_Maio = static_cast<u8>(((desc[1] & 0x0Fu) << 2) | (desc[2] >> 6));
  ma->v_Hsn = desc[2] & 0x3F;
  ma->v_MaNumber = MAC_MA_DIRECT;
  const u32 given = (freqList.present() ? 1 : 0) + (maIe.present() ? 1 : 0) + (fcs.present() ? 1 : 0);
  if (given != 1) return MAC_DEC_NOT_DECODABLE;
  if (freqList.present()) {
    if (freqList.len == 0) return MAC_DEC_NOT_DECODABLE;
    return mac08_31DecodeMaFromFrequencyList(freqList.v, freqList.len, ma, env);
  }
  if (fcs.present()) return channel_sequence(fcs, ma, env);
  if (maIe.len == 0 || maIe.len > 8) return MAC_DEC_NOT_DECODABLE;
  if (ccd == nullptr && downlink) {
    *keepRaw = 1;  // decoded once RR has synchronised (the cell allocation may change)
    return MAC_DEC_OK;
  }
  const u16* cellAlloc = ccd;
  if (cellAlloc == nullptr) cellAlloc = env->p_Cell != nullptr ? env->p_Cell->a_CellAllocation : nullptr;
  if (cellAlloc == nullptr) return MAC_DEC_FREQ_UNUSABLE;
  return mac08_32DecodeMaFromMaBitmapAndCellAlloc(maIe.v, maIe.len, cellAlloc, ma);
}

void keep_ma(const Ie& maIe, u8* out) {
  std::memset(out, 0xFF, MAC_FREQ_INFO_OCTETS);
  out[0] = maIe.len;
  std::memcpy(out + 1, maIe.v, maIe.len);
}

u8 uplink_ie(t_mac_CsnReader* r, t_mac_PacketUplinkAssignment* u) {
  u->v_DataCs = get8(r, 2);
  u->v_TlliCs = bit(r);
  mac08_19GetPacketTimingAdvanceIe(r, &u->s_PacketTimingAdvance);
  switch (get8(r, 2)) {
    case 1:
      u->v_AllocType = mac08_53DynamicAllocation(r, &u->u_UpAlloc.s_DynAlloc, &u->s_BtsDownPowerControl, &u->v_Alpha,
                                                 u->a_Gamma, true, nullptr, MAC_ABSENT16);
      return MAC_DEC_OK;
    case 2: {
      u->v_AllocType = MAC_ALLOC_SINGLE;
      const u8 tn = get8(r, 3);
      u->u_UpAlloc.s_SingleAlloc.v_Timeslot = tn;
      if (bit(r) != 0) {
        u->v_Alpha = get8(r, 4);
        u->a_Gamma[tn & 7] = get8(r, 5);
      }
      mac08_20GetBtsDownPowerControlStruct(r, &u->s_BtsDownPowerControl, 1);
      return MAC_DEC_OK;
    }
    case 3: {
      t_mac_FixedAlloc& f = u->u_UpAlloc.s_FixedAlloc;
      u->v_AllocType = MAC_ALLOC_FIXED;
      if (bit(r) != 0) f.v_Tfi = get8(r, 5);
      f.v_FinalAlloc = bit(r);
      f.v_DwCtrlTimeslot = get8(r, 3);
      mac08_20GetBtsDownPowerControlStruct(r, &u->s_BtsDownPowerControl, 1);
      if (bit(r) != 0) {
        f.v_TimeslotAllocation = mac08_18GetPowerControlParametersIe(r, &u->v_Alpha, u->a_Gamma);
      } else {
        f.v_TimeslotAllocation = get8(r, 8);
      }
      // Two bits that must be 0 (the first here, the escape bit in the bitmap's reader).
      if (bit(r) != 0 || !mac08_54FixedBitmap(r, &f, 127)) return MAC_DEC_NOT_DECODABLE;
      return MAC_DEC_OK;
    }
    default:
      return MAC_DEC_NOT_DECODABLE;
  }
}

void downlink_ie(t_mac_CsnReader* r, t_mac_PacketDownlinkAssignment* d, const t_mac_CodecEnv* env) {
  d->v_MacMode = ar_mac_MacMode[get8(r, 2)];
  d->v_RlcMode = bit(r);
  d->v_TimeslotAllocation = get8(r, 8);
  mac08_19GetPacketTimingAdvanceIe(r, &d->s_PacketTimingAdvance);
  mac08_20GetBtsDownPowerControlStruct(r, &d->s_BtsDownPowerControl, 1);
  if (bit(r) != 0) mac08_18GetPowerControlParametersIe(r, &d->v_Alpha, d->a_Gamma);
  if (bit(r) != 0) {
    d->v_DwTfi = get8(r, 5);
    d->v_ImmDwSingleBlockAssign = 0;
  } else {
    d->v_ImmDwSingleBlockAssign = 1;
  }
  if (bit(r) != 0) {
    d->s_MeasurementMapping.v_MeasStartingTime = mac08_21GetStartingTime(r, env->v_ReceivedCtrlBlockFn);
    d->s_MeasurementMapping.v_MeasInterval = get8(r, 5);
    d->s_MeasurementMapping.v_MeasBitmap = get8(r, 8);
  }
}

}  // namespace

u8 mac08_15DecodeCcchPdchAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_PdchAssignment* sp_Out,
                                    const t_mac_CodecEnv* sp_Env) {
  std::memset(sp_Out, 0xFF, sizeof *sp_Out);
  if (pp_Msg == nullptr || vp_Length < 5) return MAC_DEC_NOT_DECODABLE;
  PdchIes ies;
  if (!locate(pp_Msg, vp_Length, &ies)) return MAC_DEC_NOT_DECODABLE;
  const bool downlink = ies.assignmentIei == 0x23;
  sp_Out->v_UpOrDw = downlink ? MAC_IA_DOWNLINK : MAC_IA_UPLINK;

  // The record's common fields, wherever the direction puts them.
  t_mac_PacketUplinkAssignment& up = sp_Out->u_PA.s_UpIA;
  t_mac_PacketDownlinkAssignment& dw = sp_Out->u_PA.s_DwIA;
  t_mac_MobileAllocation* after = downlink ? &dw.s_MobileAllocationAT : &up.s_MobileAllocationAT;
  t_mac_MobileAllocation* before = downlink ? &dw.s_MobileAllocationBT : &up.s_MobileAllocationBT;
  u8* tsc = downlink ? &dw.v_Tsc : &up.v_Tsc;
  u16* start = downlink ? &dw.v_StartingTime : &up.v_StartingTime;

  u16 ccd[MAC_NB_FREQ];
  const u16* ccdList = nullptr;
  if (ies.ccd.present()) {
    if (!mac08_46FreqList(ies.ccd.v, ies.ccd.len, ccd, sp_Env)) return MAC_DEC_FREQ_UNUSABLE;
    ccdList = ccd;
  }
  const Ie none;
  u8 keptAfter = 0;
  u8 result =
      description(pp_Msg + 2, ies.freqAfter, ies.maAfter, none, ccdList, downlink, after, tsc, &keptAfter, sp_Env);
  if (result != MAC_DEC_OK) return result;
  if (keptAfter != 0) {
    keep_ma(ies.maAfter, dw.a_FrequencyInfoAT);
    dw.v_FIType = MAC_FI_MA_AFTER;
  }
  if (ies.start.present()) {
    const u8* s = ies.start.v;
    *start = lint03_07AbsoluteFrame(s[0] >> 3, ((s[0] & 7u) << 3) | (s[1] >> 5), s[1] & 0x1Fu);
    const bool anyBefore =
        ies.freqBefore.present() || ies.descBefore.present() || ies.fcsBefore.present() || ies.maBefore.present();
    if (anyBefore) {
      const u8* desc = ies.descBefore.present() ? ies.descBefore.v : pp_Msg + 2;
      u8 tscBefore = 0;
      u8 keptBefore = 0;
      result = description(desc, ies.freqBefore, ies.maBefore, ies.fcsBefore, ccdList, downlink, before, &tscBefore,
                           &keptBefore, sp_Env);
      if (result != MAC_DEC_OK) return result;
      if (keptBefore != 0) {
        keep_ma(ies.maBefore, dw.a_FrequencyInfoBT);
        dw.v_FIType = keptAfter != 0 ? MAC_FI_MA_BOTH : MAC_FI_MA_BEFORE;
      }
    }
  }

  t_mac_CsnReader r;
  mac08_40InitReader(&r, ies.assignment.v, ies.assignment.len, 0);
  if (downlink) {
    downlink_ie(&r, &dw, sp_Env);
    result = MAC_DEC_OK;
  } else {
    result = uplink_ie(&r, &up);
  }
  if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
  return result;
}
