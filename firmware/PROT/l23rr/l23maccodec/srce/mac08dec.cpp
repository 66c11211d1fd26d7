// Decoders of the downlink RLC/MAC control messages that concern TBFs (GSM 04.60 11.2) and of
// their information elements. Every read goes through the bounded reader: a message whose fields
// run past its octets ends as not decodable and is ignored by the caller.
#include <cstring>

#include "basictypes.h"
#include "l23lint.h"
#include "maccodec.h"
#include "maccodec_int.h"

const u8 ar_mac_MacMode[4] = {MAC_ALLOC_DYNAMIC, MAC_ALLOC_EXT_DYNAMIC, MAC_ALLOC_FIXED, MAC_ALLOC_FIXED};

namespace {

u8 bit(t_mac_CsnReader* r) { return mac08_50Bit(r); }
u8 get8(t_mac_CsnReader* r, u32 n) { return mac08_51Get8(r, n); }
u8 done(const t_mac_CsnReader* r, u8 vp_Result) { return mac08_52Done(r, vp_Result); }
void fill(void* p, std::size_t n) { std::memset(p, 0xFF, n); }

u8 clamp(u8 v, u8 max) { return v > max ? max : v; }

void measurement_mapping(t_mac_CsnReader* r, t_mac_MeasMapping* m, const t_mac_CodecEnv* env) {
  m->v_MeasStartingTime = mac08_21GetStartingTime(r, env->v_ReceivedCtrlBlockFn);
  m->v_MeasInterval = get8(r, 5);
  m->v_MeasBitmap = get8(r, 8);
}

// Walks a GPRS Mobile Allocation IE without keeping it.
void skip_gprs_ma(t_mac_CsnReader* r) {
  mac08_42Skip(r, 6);  // HSN
  while (!r->v_Overrun && bit(r) != 0) mac08_42Skip(r, 4);
  if (bit(r) == 0) {
    mac08_42Skip(r, get8(r, 6) + 1u);
  } else {
    while (!r->v_Overrun && bit(r) != 0) mac08_42Skip(r, 6);
  }
}

// Walks a Frequency Parameters IE after its TSC without keeping it.
void skip_freq_params(t_mac_CsnReader* r) {
  switch (get8(r, 2)) {
    case 0:
      mac08_42Skip(r, 10);
      break;
    case 1:
      mac08_42Skip(r, 10);
      if (bit(r) != 0) {
        mac08_42Skip(r, 2);
        if (bit(r) != 0) mac08_42Skip(r, 2);
      }
      break;
    case 2:
      mac08_42Skip(r, 6);
      skip_gprs_ma(r);
      break;
    default:
      mac08_42Skip(r, 12);
      mac08_42Skip(r, 8u * (get8(r, 4) + 3u));
      break;
  }
}

// Copies the bits from vp_From to the reader's cursor into pp_Out from its first bit.
void copy_span(const t_mac_CsnReader* r, u32 vp_From, u8* pp_Out, u32 vp_Size) {
  std::memset(pp_Out, 0, vp_Size);
  t_mac_CsnReader c = *r;
  c.v_Cursor = vp_From;
  const u32 end = r->v_Cursor < r->v_Bits ? r->v_Cursor : r->v_Bits;
  for (u32 i = 0; c.v_Cursor < end && i < vp_Size * 8; ++i) {
    if (bit(&c) != 0) pp_Out[i / 8] = static_cast<u8>(pp_Out[i / 8] | (0x80u >> (i % 8)));
  }
}

}  // namespace

// ---- Allocation structs ------------------------------------------------------------------------------------

u8 mac08_53DynamicAllocation(t_mac_CsnReader* sp_R, t_mac_DynAlloc* sp_D, t_mac_BtsDownPowerControl* sp_Pc,
                             u8* pp_Alpha, u8* ap_Gamma, bool vp_WithTfi, u16* pp_StartingTime, u16 vp_ReceivedFn) {
  const u8 type = bit(sp_R) != 0 ? MAC_ALLOC_EXT_DYNAMIC : MAC_ALLOC_DYNAMIC;
  mac08_20GetBtsDownPowerControlStruct(sp_R, sp_Pc, 0);
  sp_D->v_UsfGranularity = bit(sp_R);
  if (vp_WithTfi && bit(sp_R) != 0) sp_D->v_Tfi = get8(sp_R, 5);
  sp_D->v_NbBlocksGranted = bit(sp_R) != 0 ? static_cast<u16>(mac08_41Get(sp_R, 8) + 9) : 0;
  if (pp_StartingTime != nullptr && bit(sp_R) != 0) *pp_StartingTime = mac08_21GetStartingTime(sp_R, vp_ReceivedFn);
  const bool withGamma = bit(sp_R) != 0;
  if (withGamma) *pp_Alpha = get8(sp_R, 4);
  u8 set = 0;
  for (u32 tn = 0; tn < 8; ++tn) {
    if (bit(sp_R) == 0) continue;
    sp_D->a_Usf[tn] = get8(sp_R, 3);
    if (withGamma) ap_Gamma[tn] = get8(sp_R, 5);
    set = static_cast<u8>(set | (0x80u >> tn));
  }
  sp_D->v_TimeslotAllocation = set;
  return type;
}

bool mac08_54FixedBitmap(t_mac_CsnReader* sp_R, t_mac_FixedAlloc* sp_F, u32 vp_MaxRest) {
  if (bit(sp_R) != 0) return false;  // message escape
  std::memset(sp_F->a_AllocBitmap, 0, sizeof sp_F->a_AllocBitmap);
  if (bit(sp_R) == 0) {
    sp_F->v_BBP = bit(sp_R);
    sp_F->v_BitmapLength = get8(sp_R, 7);
  } else {
    sp_F->v_BBP = 0;
    const u32 left = sp_R->v_Bits > sp_R->v_Cursor ? sp_R->v_Bits - sp_R->v_Cursor : 0;
    sp_F->v_BitmapLength = static_cast<u8>(left < vp_MaxRest ? left : vp_MaxRest);
  }
  mac08_48ReadBitmap(sp_R, sp_F->v_BitmapLength, sp_F->a_AllocBitmap, sizeof sp_F->a_AllocBitmap);
  return true;
}

// ---- Reader ----------------------------------------------------------------------------------------------------

void mac08_40InitReader(t_mac_CsnReader* sp_R, const u8* pp_Octets, u32 vp_Length, u32 vp_FirstBit) {
  sp_R->p_Octets = pp_Octets;
  sp_R->v_Bits = pp_Octets == nullptr ? 0 : vp_Length * 8;
  sp_R->v_Cursor = vp_FirstBit;
  sp_R->v_Overrun = false;
}

u32 mac08_41Get(t_mac_CsnReader* sp_R, u32 vp_NbBits) {
  return lint03_01Get1to32Bits(sp_R->p_Octets, &sp_R->v_Cursor, vp_NbBits, sp_R->v_Bits, &sp_R->v_Overrun);
}

void mac08_42Skip(t_mac_CsnReader* sp_R, u32 vp_NbBits) {
  // Past the end only the flag matters: no bit needs to be read.
  if (vp_NbBits > sp_R->v_Bits - (sp_R->v_Cursor < sp_R->v_Bits ? sp_R->v_Cursor : sp_R->v_Bits)) {
    sp_R->v_Overrun = true;
    sp_R->v_Cursor = sp_R->v_Bits;
    return;
  }
  sp_R->v_Cursor += vp_NbBits;
}

void mac08_48ReadBitmap(t_mac_CsnReader* sp_R, u32 vp_NbBits, u8* pp_Out, u32 vp_Capacity) {
  for (u32 i = 0; i < vp_NbBits && !sp_R->v_Overrun; ++i) {
    const u8 b = bit(sp_R);
    if (b != 0 && i / 8 < vp_Capacity) pp_Out[i / 8] = static_cast<u8>(pp_Out[i / 8] | (0x80u >> (i % 8)));
  }
}

// ---- Information elements --------------------------------------------------------------------------------------

void mac08_17GetGlobalPacketTimingAdvanceIe(t_mac_CsnReader* sp_R, t_mac_TA* sp_Ta) {
  if (bit(sp_R) != 0) sp_Ta->v_TimingAdvValue = get8(sp_R, 6);
  if (bit(sp_R) != 0) {
    sp_Ta->v_UplinkTAIndex = get8(sp_R, 4);
    sp_Ta->v_UplinkTATimeslotNumber = get8(sp_R, 3);
  }
  if (bit(sp_R) != 0) {
    sp_Ta->v_DownlinkTAIndex = get8(sp_R, 4);
    sp_Ta->v_DownlinkTATimeslotNumber = get8(sp_R, 3);
  }
}

u8 mac08_18GetPowerControlParametersIe(t_mac_CsnReader* sp_R, u8* pp_Alpha, u8* ap_Gamma) {
  *pp_Alpha = get8(sp_R, 4);
  u8 set = 0;
  for (u32 tn = 0; tn < 8; ++tn) {
    if (bit(sp_R) == 0) continue;
    ap_Gamma[tn] = get8(sp_R, 5);
    set = static_cast<u8>(set | (0x80u >> tn));
  }
  return set;
}

void mac08_19GetPacketTimingAdvanceIe(t_mac_CsnReader* sp_R, t_mac_PacketTimingAdvance* sp_Ta) {
  if (bit(sp_R) != 0) sp_Ta->v_Value = get8(sp_R, 6);
  if (bit(sp_R) != 0) {
    sp_Ta->v_Index = get8(sp_R, 4);
    sp_Ta->v_TimeslotNumber = get8(sp_R, 3);
  }
}

void mac08_20GetBtsDownPowerControlStruct(t_mac_CsnReader* sp_R, t_mac_BtsDownPowerControl* sp_Pc, u8 vp_WithMode) {
  if (bit(sp_R) == 0) return;
  sp_Pc->v_P0 = get8(sp_R, 4);
  sp_Pc->v_BtsPwrCtrlMode = vp_WithMode != 0 ? bit(sp_R) : 0;
  sp_Pc->v_PrMode = bit(sp_R);
}

u16 mac08_21GetStartingTime(t_mac_CsnReader* sp_R, u16 vp_ReceivedFn) {
  return lint03_06GetStartingTime(sp_R->p_Octets, &sp_R->v_Cursor, sp_R->v_Bits, &sp_R->v_Overrun, vp_ReceivedFn);
}

void mac08_22GetGlobalPowerCtrlParametersIe(t_mac_CsnReader* sp_R, t_mac_GlobalPowCtrlParam* sp_P) {
  sp_P->v_Alpha = clamp(get8(sp_R, 4), 10);
  sp_P->v_TAvgW = clamp(get8(sp_R, 5), 25);
  sp_P->v_TAvgT = clamp(get8(sp_R, 5), 25);
  sp_P->v_Pb = get8(sp_R, 4);
  sp_P->v_PcMeas = bit(sp_R);
  mac08_42Skip(sp_R, 1);  // INT_MEAS_CHANNEL_LIST_AVAIL
  sp_P->v_NAvgI = get8(sp_R, 4);
}

void mac08_23GetRlcUpParamFromCtrlBlock(t_mac_CsnReader* sp_R, t_mac_RlcUpParam* sp_P) {
  sp_P->v_BsCvMax = get8(sp_R, 4);
  if (bit(sp_R) != 0) {
    sp_P->v_PanDec = get8(sp_R, 3);
    sp_P->v_PanInc = get8(sp_R, 3);
    sp_P->v_PanMax = get8(sp_R, 3);
  } else {
    sp_P->v_PanDec = sp_P->v_PanInc = sp_P->v_PanMax = MAC_ABSENT8;
  }
}

void mac08_26GetGprsPowerCtrlParamStruct(t_mac_CsnReader* sp_R, t_mac_GlobalPowCtrlParam* sp_P) {
  sp_P->v_Alpha = get8(sp_R, 4);
  sp_P->v_TAvgW = get8(sp_R, 5);
  sp_P->v_TAvgT = get8(sp_R, 5);
  sp_P->v_PcMeas = bit(sp_R);
  sp_P->v_NAvgI = get8(sp_R, 4);
}

void mac08_16GetFrequencyParametersIe(t_mac_CsnReader* sp_R, u8* pp_Out, u32 vp_Size) {
  const u32 from = sp_R->v_Cursor;
  skip_freq_params(sp_R);
  copy_span(sp_R, from, pp_Out, vp_Size);
}

void mac08_24GetGprsMAIe(t_mac_CsnReader* sp_R, u8* pp_Out, u32 vp_Size) {
  const u32 from = sp_R->v_Cursor;
  skip_gprs_ma(sp_R);
  copy_span(sp_R, from, pp_Out, vp_Size);
}

u8 mac08_27DecodeFrequencyParametersIe(t_mac_CsnReader* sp_R, t_mac_MobileAllocation* sp_Ma,
                                       const t_mac_CodecEnv* sp_Env) {
  mac08_45ClearAllocation(sp_Ma);
  switch (get8(sp_R, 2)) {
    case 0:  // one ARFCN
      sp_Ma->a_Freq[0] = mac08_43MarkArfcn(static_cast<u16>(mac08_41Get(sp_R, 10)), sp_Env);
      sp_Ma->v_MaNumber = MAC_MA_DIRECT;
      break;
    case 1: {  // a stored allocation by its number
      const u8 maio = get8(sp_R, 6);
      const u8 number = get8(sp_R, 4);
      u8 cm1 = MAC_ABSENT8, cm2 = MAC_ABSENT8;
      if (bit(sp_R) != 0) {
        cm1 = get8(sp_R, 2);
        if (bit(sp_R) != 0) cm2 = get8(sp_R, 2);
      }
      if (sp_R->v_Overrun) return MAC_DEC_NOT_DECODABLE;
      if (cm1 != MAC_ABSENT8) {
        if (number == MAC_MA_DIRECT) return MAC_DEC_NOT_DECODABLE;
        const u8 stored = sp_Env->p_Cell != nullptr ? sp_Env->p_Cell->v_ChangeMark : MAC_ABSENT8;
        if (cm1 != stored && (cm2 == MAC_ABSENT8 || cm2 != stored)) return MAC_DEC_FREQ_UNUSABLE;
      }
      const t_mac_MobileAllocation* m = mac08_47StoredAllocation(sp_Env, number);
      if (m == nullptr) return MAC_DEC_FREQ_UNUSABLE;
      *sp_Ma = *m;
      sp_Ma->v_Maio = maio;
      break;
    }
    case 2: {  // MAIO and a GPRS Mobile Allocation
      const u8 maio = get8(sp_R, 6);
      const u8 result = mac08_25DecodeGprsMAIe(sp_R, sp_Ma, sp_Env);
      if (result != MAC_DEC_OK) return result;
      sp_Ma->v_Maio = maio;
      sp_Ma->v_MaNumber = MAC_MA_DIRECT;
      break;
    }
    default: {  // MAIO, HSN and a GSM 04.08 frequency list
      const u8 maio = get8(sp_R, 6);
      const u8 hsn = get8(sp_R, 6);
      const u32 len = get8(sp_R, 4) + 3u;
      u8 list[18] = {};
      for (u32 i = 0; i < len; ++i) list[i] = get8(sp_R, 8);
      if (sp_R->v_Overrun) return MAC_DEC_NOT_DECODABLE;
      if (!mac08_46FreqList(list, static_cast<u8>(len), sp_Ma->a_Freq, sp_Env)) return MAC_DEC_FREQ_UNUSABLE;
      sp_Ma->v_Maio = maio;
      sp_Ma->v_Hsn = hsn;
      sp_Ma->v_MaNumber = MAC_MA_DIRECT;
      break;
    }
  }
  if (sp_R->v_Overrun) return MAC_DEC_NOT_DECODABLE;
  const u8 result = mac08_44FinishAllocation(sp_Ma);
  // A frequency in no known band makes the parameters unusable here, as a failed band test does.
  return result == MAC_DEC_OK ? MAC_DEC_OK : MAC_DEC_FREQ_UNUSABLE;
}

// ---- Messages --------------------------------------------------------------------------------------------------

u8 mac08_00DecodePacketAccessReject(const u8* pp_Msg, u32 vp_Length, t_mac_PacketAccessReject* sp_Out,
                                    const t_mac_CodecEnv* sp_Env) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  sp_Out->v_T3172Value = 0;
  const t_mac_OwnAddress& own = sp_Env->s_Own;
  const bool known =
      own.v_Tlli != 0xFFFFFFFFu || own.v_UpTfi != MAC_ABSENT8 || own.v_DwTfi != MAC_ABSENT8 || own.v_NbReqRef != 0;
  // The Reject structs in order; the one addressed to this handset is taken (the first when the
  // caller names no address).
  for (u32 n = 0;; ++n) {
    if (n > 0 && bit(&r) == 0) break;  // no further Reject struct
    bool ours;
    if (bit(&r) == 0) {
      ours = mac08_41Get(&r, 32) == own.v_Tlli;
    } else if (bit(&r) == 0) {
      const u16 ra = static_cast<u16>(mac08_41Get(&r, 11));
      const u16 fn = static_cast<u16>(mac08_41Get(&r, 16));
      ours = false;
      for (u32 i = 0; i < own.v_NbReqRef && i < MAC_NB_REQ_REF; ++i) {
        ours = ours || (own.a_ReqRefRa[i] == ra && own.a_ReqRefFn[i] == fn);
      }
    } else {
      const u8 dir = bit(&r);
      const u8 tfi = get8(&r, 5);
      ours = tfi == (dir == 0 ? own.v_UpTfi : own.v_DwTfi);
    }
    u32 t3172 = 0;
    if (bit(&r) != 0) {
      const u32 wait = mac08_41Get(&r, 8);
      t3172 = bit(&r) != 0 ? wait * 20 : wait * 1000;
    }
    if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
    if (ours || !known) {
      sp_Out->v_T3172Value = t3172;
      return MAC_DEC_OK;
    }
  }
  // No struct for this handset: nothing of another handset's reject is taken.
  return MAC_DEC_NOT_DECODABLE;
}

u8 mac08_04DecodePacketQueuingNotification(const u8* pp_Msg, u32 vp_Length, t_mac_PacketQueuingNotification* sp_Out,
                                           const t_mac_CodecEnv*) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  if (mac08_41Get(&r, 3) != 7) return done(&r, MAC_DEC_OK);
  mac08_42Skip(&r, 27);
  const u16 tqi = static_cast<u16>(mac08_41Get(&r, 16));
  if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
  sp_Out->v_Tqi = tqi;
  return MAC_DEC_OK;
}

u8 mac08_10DecodePacketTbfRelease(const u8* pp_Msg, u32 vp_Length, t_mac_PacketTbfRelease* sp_Out,
                                  const t_mac_CodecEnv*) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  fill(sp_Out, sizeof *sp_Out);
  // A first bit 1 is the escape GSM 04.60 tells to ignore: no TBF is released on it.
  if (bit(&r) != 0) return MAC_DEC_NOT_DECODABLE;
  mac08_42Skip(&r, 6);  // Global TFI
  sp_Out->v_UplinkRelease = bit(&r);
  sp_Out->v_DownlinkRelease = bit(&r);
  sp_Out->v_RelCause = get8(&r, 4);
  return done(&r, MAC_DEC_OK);
}

u8 mac08_02DecodePacketPdchRelease(const u8* pp_Msg, u32 vp_Length, t_mac_PacketPdchRelease* sp_Out,
                                   const t_mac_CodecEnv* sp_Env) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  if (bit(&r) != 0) {
    sp_Out->v_TimeslotAvailable = get8(&r, 8);
  } else {
    sp_Out->v_TimeslotAvailable = static_cast<u8>(~(0x80u >> (sp_Env->v_ReceivedCtrlBlockTn & 7)));
  }
  return done(&r, MAC_DEC_OK);
}

u8 mac08_03DecodePacketPowerControlTimingAdvance(const u8* pp_Msg, u32 vp_Length, t_mac_PacketPwrCtrlTimingAdv* sp_Out,
                                                 const t_mac_CodecEnv*) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  fill(sp_Out, sizeof *sp_Out);
  if (bit(&r) == 0) {
    mac08_42Skip(&r, 6);
  } else if (bit(&r) == 0) {
    return MAC_DEC_NOT_DECODABLE;
  } else {
    mac08_42Skip(&r, bit(&r) != 0 ? 16 : 27);  // TQI or Packet Request Reference
  }
  if (bit(&r) != 0) return MAC_DEC_NOT_DECODABLE;  // message escape
  if (bit(&r) != 0) mac08_22GetGlobalPowerCtrlParametersIe(&r, &sp_Out->s_GlobalPowCtrlParam);
  bool pcp = false;
  if (bit(&r) == 0) {
    mac08_17GetGlobalPacketTimingAdvanceIe(&r, &sp_Out->s_GlobalPacketTimingAdv);
    pcp = true;
  } else if (bit(&r) != 0) {
    pcp = true;
  } else {
    mac08_17GetGlobalPacketTimingAdvanceIe(&r, &sp_Out->s_GlobalPacketTimingAdv);
  }
  if (pcp) mac08_18GetPowerControlParametersIe(&r, &sp_Out->v_Alpha, sp_Out->a_Gamma);
  if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
  const u8 global = sp_Out->s_GlobalPowCtrlParam.v_Alpha;
  if (pcp && global != MAC_ABSENT8 && global != sp_Out->v_Alpha) return MAC_DEC_NOT_DECODABLE;
  return MAC_DEC_OK;
}

u8 mac08_01DecodePacketDownlinkAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_PacketDownlinkAssignment* sp_Out,
                                          const t_mac_CodecEnv* sp_Env) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  fill(sp_Out, sizeof *sp_Out);
  mac08_45ClearAllocation(&sp_Out->s_MobileAllocationAT);
  mac08_45ClearAllocation(&sp_Out->s_MobileAllocationBT);
  if (bit(&r) != 0) mac08_42Skip(&r, 16);  // PERSISTENCE_LEVEL x 4
  if (bit(&r) == 0) {
    mac08_42Skip(&r, 6);
    sp_Out->v_Tlli = 0;
  } else if (bit(&r) == 0) {
    sp_Out->v_Tlli = mac08_41Get(&r, 32);
  } else {
    return MAC_DEC_NOT_DECODABLE;
  }
  if (bit(&r) != 0) return MAC_DEC_NOT_DECODABLE;  // message escape
  sp_Out->v_MacMode = ar_mac_MacMode[get8(&r, 2)];
  sp_Out->v_RlcMode = bit(&r);
  sp_Out->v_ControlAck = bit(&r);
  sp_Out->v_TimeslotAllocation = get8(&r, 8);
  mac08_19GetPacketTimingAdvanceIe(&r, &sp_Out->s_PacketTimingAdvance);
  mac08_20GetBtsDownPowerControlStruct(&r, &sp_Out->s_BtsDownPowerControl, 1);
  if (bit(&r) != 0) {
    sp_Out->v_Tsc = get8(&r, 3);
    mac08_16GetFrequencyParametersIe(&r, sp_Out->a_FrequencyInfoAT, sizeof sp_Out->a_FrequencyInfoAT);
    sp_Out->v_FIType = MAC_FI_FREQ_PARAMS;
  }
  if (bit(&r) != 0) sp_Out->v_DwTfi = get8(&r, 5);
  if (bit(&r) != 0) mac08_18GetPowerControlParametersIe(&r, &sp_Out->v_Alpha, sp_Out->a_Gamma);
  if (bit(&r) != 0) sp_Out->v_StartingTime = mac08_21GetStartingTime(&r, sp_Env->v_ReceivedCtrlBlockFn);
  if (bit(&r) != 0) measurement_mapping(&r, &sp_Out->s_MeasurementMapping, sp_Env);
  sp_Out->v_PDAInIdle52 = 0;
  return done(&r, MAC_DEC_OK);
}

u8 mac08_12DecodePacketUplinkAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_PacketUplinkAssignment* sp_Out,
                                        const t_mac_CodecEnv* sp_Env) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  fill(sp_Out, sizeof *sp_Out);
  mac08_45ClearAllocation(&sp_Out->s_MobileAllocationAT);
  mac08_45ClearAllocation(&sp_Out->s_MobileAllocationBT);
  if (bit(&r) != 0) mac08_42Skip(&r, 16);
  if (bit(&r) == 0) {
    mac08_42Skip(&r, 6);
  } else if (bit(&r) == 0) {
    mac08_42Skip(&r, 32);
  } else {
    mac08_42Skip(&r, bit(&r) == 0 ? 16 : 27);
  }
  if (bit(&r) != 0) return MAC_DEC_NOT_DECODABLE;
  sp_Out->v_DataCs = get8(&r, 2);
  sp_Out->v_TlliCs = bit(&r);
  mac08_19GetPacketTimingAdvanceIe(&r, &sp_Out->s_PacketTimingAdvance);
  if (bit(&r) != 0) {
    sp_Out->v_Tsc = get8(&r, 3);
    const u8 result = mac08_27DecodeFrequencyParametersIe(&r, &sp_Out->s_MobileAllocationAT, sp_Env);
    if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
    if (result != MAC_DEC_OK) return result;
  }
  switch (get8(&r, 2)) {
    case 1:
      sp_Out->v_AllocType =
          mac08_53DynamicAllocation(&r, &sp_Out->u_UpAlloc.s_DynAlloc, &sp_Out->s_BtsDownPowerControl, &sp_Out->v_Alpha,
                                    sp_Out->a_Gamma, true, &sp_Out->v_StartingTime, sp_Env->v_ReceivedCtrlBlockFn);
      break;
    case 2: {
      t_mac_SingleAlloc& s = sp_Out->u_UpAlloc.s_SingleAlloc;
      sp_Out->v_AllocType = MAC_ALLOC_SINGLE;
      s.v_Timeslot = get8(&r, 3);
      if (bit(&r) != 0) {
        sp_Out->v_Alpha = get8(&r, 4);
        sp_Out->a_Gamma[s.v_Timeslot & 7] = get8(&r, 5);
      }
      mac08_20GetBtsDownPowerControlStruct(&r, &sp_Out->s_BtsDownPowerControl, 1);
      sp_Out->v_StartingTime = mac08_21GetStartingTime(&r, sp_Env->v_ReceivedCtrlBlockFn);
      break;
    }
    case 3: {
      t_mac_FixedAlloc& f = sp_Out->u_UpAlloc.s_FixedAlloc;
      sp_Out->v_AllocType = MAC_ALLOC_FIXED;
      if (bit(&r) != 0) f.v_Tfi = get8(&r, 5);
      f.v_FinalAlloc = bit(&r);
      f.v_DwCtrlTimeslot = get8(&r, 3);
      mac08_20GetBtsDownPowerControlStruct(&r, &sp_Out->s_BtsDownPowerControl, 1);
      if (bit(&r) != 0) {
        f.v_TimeslotAllocation = mac08_18GetPowerControlParametersIe(&r, &sp_Out->v_Alpha, sp_Out->a_Gamma);
      } else {
        f.v_TimeslotAllocation = get8(&r, 8);
      }
      mac08_42Skip(&r, 1);  // HALF_DUPLEX_MODE
      sp_Out->v_StartingTime = mac08_21GetStartingTime(&r, sp_Env->v_ReceivedCtrlBlockFn);
      if (!mac08_54FixedBitmap(&r, &f, 127)) return MAC_DEC_NOT_DECODABLE;
      break;
    }
    default:
      return MAC_DEC_NOT_DECODABLE;
  }
  return done(&r, MAC_DEC_OK);
}

u8 mac08_11DecodePacketTimeslotReconfigure(const u8* pp_Msg, u32 vp_Length, t_mac_PacketTimeslotReconfigure* sp_Out,
                                           const t_mac_CodecEnv* sp_Env) {
  t_mac_CsnReader r;
  mac08_40InitReader(&r, pp_Msg, vp_Length, 8);
  fill(sp_Out, sizeof *sp_Out);
  mac08_45ClearAllocation(&sp_Out->s_MobileAllocation);
  // Only a Global TFI may address it (anything else is to be ignored).
  if (bit(&r) != 0) return MAC_DEC_NOT_DECODABLE;
  mac08_42Skip(&r, 6);
  if (bit(&r) != 0) return MAC_DEC_NOT_DECODABLE;
  sp_Out->v_DataCs = get8(&r, 2);
  mac08_17GetGlobalPacketTimingAdvanceIe(&r, &sp_Out->s_TimingAdvance);
  sp_Out->v_RlcModeDw = bit(&r);
  sp_Out->v_CtrlAck = bit(&r);
  if (bit(&r) != 0) sp_Out->v_DwTfi = get8(&r, 5);
  u8 upTfi = MAC_ABSENT8;
  if (bit(&r) != 0) upTfi = get8(&r, 5);
  sp_Out->v_TimeslotAllocDw = get8(&r, 8);
  if (bit(&r) != 0) {
    sp_Out->v_Tsc = get8(&r, 3);
    const u8 result = mac08_27DecodeFrequencyParametersIe(&r, &sp_Out->s_MobileAllocation, sp_Env);
    if (r.v_Overrun) return MAC_DEC_NOT_DECODABLE;
    if (result != MAC_DEC_OK) return result;
  }
  if (bit(&r) != 0) {
    t_mac_FixedAlloc& f = sp_Out->u_UpAlloc.s_FixedAlloc;
    sp_Out->v_AllocType = MAC_ALLOC_FIXED;
    f.v_Tfi = upTfi;
    if (bit(&r) != 0) {
      f.v_TimeslotAllocation = mac08_18GetPowerControlParametersIe(&r, &sp_Out->v_Alpha, sp_Out->a_Gamma);
    } else {
      f.v_TimeslotAllocation = get8(&r, 8);
    }
    f.v_FinalAlloc = bit(&r);
    f.v_DwCtrlTimeslot = get8(&r, 3);
    mac08_20GetBtsDownPowerControlStruct(&r, &sp_Out->s_BtsDownPowerControl, 1);
    if (bit(&r) != 0) measurement_mapping(&r, &sp_Out->s_MeasurementMapping, sp_Env);
    sp_Out->v_StartingTime = mac08_21GetStartingTime(&r, sp_Env->v_ReceivedCtrlBlockFn);
    if (!mac08_54FixedBitmap(&r, &f, 64)) return MAC_DEC_NOT_DECODABLE;
  } else {
    sp_Out->u_UpAlloc.s_DynAlloc.v_Tfi = upTfi;
    sp_Out->v_AllocType =
        mac08_53DynamicAllocation(&r, &sp_Out->u_UpAlloc.s_DynAlloc, &sp_Out->s_BtsDownPowerControl, &sp_Out->v_Alpha,
                                  sp_Out->a_Gamma, false, &sp_Out->v_StartingTime, sp_Env->v_ReceivedCtrlBlockFn);
  }
  return done(&r, MAC_DEC_OK);
}
