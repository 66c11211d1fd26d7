// PACKET UPLINK ACK/NACK (3GPP TS 44.060 11.2.28): decoding within its 22 octets, contention
// resolution by TLLI, the bitmap moving V(A) and V(B), N3102, the final acknowledgement and the
// coding-scheme change; and the uplink resources: the allowance of the TBF, the requests for
// other resources during transfer and the new resources the MAC gives.
#include <cstring>

#include "din3def.h"
#include "l1a_mp.h"
#include "l23lint.h"
#include "rlu_int.h"
#include "rtkconf.h"

t_rlu_ResourceMngt s_rlu_ResourceMngt;

namespace {
typedef struct {
  u8 v_UplinkTfi, v_ChannelCodingCommand, v_FinalAckIndication, v_StartingSequenceNumber;
  u8 a_ReceivedBlockBitmap[8];
  u32 v_ContentionResolutionTlli;
  t_mac_TA s_TimingAdvance;
  u8 v_FinalAllocation, v_TsOverride;
  u16 v_TbfStartingTime;
  t_mac_UplinkFixedAllocForL1 s_UplinkFixedAllocForL1;
  u8 v_TimeSlotAlloc, v_RepeatAllocPresent, v_TimeslotAllocPresent;
  u8 a_Gamma[8];
  u8 v_Alpha;
  u8 v_ContResolPresent, v_TimingAdvPresent, v_FixedAllocParamPresent;
} t_rlu_PacketUplinkAckNack;

constexpr u8 VB_INVALID = 0, VB_PENDING = 1, VB_NACKED = 2, VB_ACKED = 3;
constexpr u8 DECODE_ESCAPE = 0, DECODE_OK = 1, DECODE_MALFORMED = 2;

struct Reader {
  const u8* p;
  u32 bits;
  u32 cursor;
  bool overrun;
  u32 get(u32 n) { return lint03_01Get1to32Bits(p, &cursor, n, bits, &overrun); }
};

void FixedAllocParams(Reader& r, t_rlu_PacketUplinkAckNack& d, u16 vp_Frame) {
  d.v_FinalAllocation = static_cast<u8>(r.get(1));
  if (r.get(1) == 0) {
    d.v_TsOverride = static_cast<u8>(r.get(8));
    d.v_RepeatAllocPresent = 1;
    return;
  }
  d.v_RepeatAllocPresent = 0;
  d.v_TbfStartingTime = lint03_06GetStartingTime(r.p, &r.cursor, r.bits, &r.overrun, vp_Frame);
  t_mac_UplinkFixedAllocForL1& a = d.s_UplinkFixedAllocForL1;
  std::memset(&a, 0, sizeof a);
  a.v_DwCtrlTimeslot = 255;
  if (r.get(1) != 0) {
    d.v_TimeSlotAlloc = static_cast<u8>(r.get(8));
    d.v_TimeslotAllocPresent = 1;
  }
  if (r.get(1) != 0) return;  // no allocation bitmap
  u32 length;
  if (r.get(1) != 0) {
    // The bitmap runs to the end of the message.
    length = r.cursor < r.bits ? r.bits - r.cursor : 0;
    if (length > 64) length = 64;
    a.v_BBP = 0;
  } else {
    a.v_BBP = static_cast<u8>(r.get(1));
    length = r.get(7);
  }
  a.v_BitmapLength = static_cast<u8>(length);
  for (u32 i = 0; i < length && i < 128; ++i)
    if (r.get(1) != 0) a.a_AllocBitmap[i / 8] = static_cast<u8>(a.a_AllocBitmap[i / 8] | (0x80 >> (i % 8)));
}

u8 Decode(const u8* pp_Msg, u16 vp_Frame, u16 vp_Length, t_rlu_PacketUplinkAckNack& d) {
  std::memset(&d, 0xFF, sizeof d);
  d.v_ContResolPresent = d.v_TimingAdvPresent = d.v_FixedAllocParamPresent = 0;
  const u16 n = vp_Length < RLU_PUAN_OCTETS ? vp_Length : RLU_PUAN_OCTETS;
  Reader r{pp_Msg, static_cast<u32>(n) * 8, 8, false};
  if (r.get(2) != 0) return DECODE_MALFORMED;  // only the uplink TFI addresses a PUAN
  d.v_UplinkTfi = static_cast<u8>(r.get(5));
  if (r.get(1) != 0) return DECODE_ESCAPE;
  d.v_ChannelCodingCommand = static_cast<u8>(r.get(2));
  d.v_FinalAckIndication = static_cast<u8>(r.get(1));
  d.v_StartingSequenceNumber = static_cast<u8>(r.get(7));
  for (u8& o : d.a_ReceivedBlockBitmap) o = static_cast<u8>(r.get(8));
  if (r.get(1) != 0) {
    d.v_ContentionResolutionTlli = r.get(32);
    d.v_ContResolPresent = 1;
  }
  if (r.get(1) != 0) {
    d.v_TimingAdvPresent = 1;
    if (r.get(1) != 0) d.s_TimingAdvance.v_TimingAdvValue = static_cast<u8>(r.get(6));
    if (r.get(1) != 0) {
      d.s_TimingAdvance.v_UplinkTAIndex = static_cast<u8>(r.get(4));
      d.s_TimingAdvance.v_UplinkTATimeslotNumber = static_cast<u8>(r.get(3));
    }
  }
  if (r.get(1) != 0) {
    d.v_Alpha = static_cast<u8>(r.get(4));
    for (u8& g : d.a_Gamma)
      if (r.get(1) != 0) g = static_cast<u8>(r.get(5));
  }
  if (r.get(1) != 0) {
    // Extension Bits IE (44.060 12.26): its length field gives the bits after it minus one.
    const u32 ext = r.get(6) + 1;
    r.cursor += ext;
    if (r.cursor > r.bits) r.overrun = true;
  }
  if (!r.overrun && r.get(1) != 0) {
    d.v_FixedAllocParamPresent = 1;
    FixedAllocParams(r, d, vp_Frame);
  }
  return r.overrun ? DECODE_MALFORMED : DECODE_OK;
}

// Octets of data a block carries, with the TLLI while contention is not resolved.
u8 P() {
  return rlu18_DataOctetsPerBlock(s_rlu_TbfMngt.v_TlliContention == 0 || s_rlu_TbfMngt.v_TlliContentionResolved);
}

void Wake0() { rlu_PostWakeUp(0); }
}  // namespace

// ---- N3102 -------------------------------------------------------------------------------------
u8 rlu_PanMaxValue() { return s_rlu_TbfMngt.v_PanOff != 0 ? 0 : a_rlu_PanMaxConversion[s_rlu_TbfMngt.v_PanMax & 7]; }
void rlu_N3102Increase() {
  s32 n = v_rlu_N3102 + (s_rlu_TbfMngt.v_PanOff != 0 ? 0 : s_rlu_TbfMngt.v_PanInc);
  if (n > rlu_PanMaxValue()) n = rlu_PanMaxValue();
  v_rlu_N3102 = static_cast<s8>(n);
}

bool rlu_QosBetter(u8 vp_Prio1, u8 vp_Peak1, u8 vp_Prio2, u8 vp_Peak2) {
  return vp_Prio1 < vp_Prio2 || (vp_Prio1 == vp_Prio2 && vp_Peak1 > vp_Peak2);
}

// ---- Acknowledgement -----------------------------------------------------------------------------
bool rlu21_31AcknowledgedRlcDataBlock(u16 vp_Frame, u8 vp_Ssn, const u8* pp_Bitmap) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_BlockBufferMngt& m = s_rlu_BlockBufferMngt;
  t_rlu_BlockBuffer& b = s_rlu_BlockBuffer;
  if (t.v_TbfMode == 1) {
    t.v_WindowStall = 0;
    rlu_N3102Increase();
    return false;
  }
  const u16 D = t.v_BsCvMax > 1 ? static_cast<u16>(4 * (t.v_BsCvMax - 1)) : 0;
  const u8 O = rlu_Mod128(m.v_VsBsn - m.v_VaBsn);
  bool nacked = false;
  for (u8 i = 1; i <= RLU_WINDOW; ++i) {
    const u8 bsn = rlu_Mod128(vp_Ssn - i);
    const u8 bit = static_cast<u8>((pp_Bitmap[7 - (i - 1) / 8] >> ((i - 1) % 8)) & 1);
    if (rlu_Mod128(bsn - m.v_VaBsn) >= O) {
      a_rlu_Vb[bsn] = VB_INVALID;
    } else if (bit != 0) {
      a_rlu_Vb[bsn] = VB_ACKED;
    } else if ((vp_Frame % RLU_FN_MOD + RLU_FN_MOD - a_rlu_SendBlockBuffer[bsn]) % RLU_FN_MOD >= D) {
      if (a_rlu_Vb[bsn] != VB_NACKED) nacked = true;
      a_rlu_Vb[bsn] = VB_NACKED;
    } else if (a_rlu_Vb[bsn] != VB_NACKED) {
      a_rlu_Vb[bsn] = VB_PENDING;
    }
  }
  u8 k = 0;
  while (k < O && a_rlu_Vb[rlu_Mod128(m.v_VaBsn + k)] == VB_ACKED) ++k;
  if (k > 0) {
    rlu_N3102Increase();
    rlu21_35ReleaseLlcPointer(rlu_Mod80(b.v_VaIndex + k - 1));
    m.v_VaBsn = rlu_Mod128(m.v_VaBsn + k);
    b.v_VaIndex = rlu_Mod80(b.v_VaIndex + k);
    if (rlu_Mod128(m.v_VsBsn - m.v_VaBsn) < RLU_WINDOW) t.v_WindowStall = 0;
  }
  return nacked;
}

// ---- Analysis --------------------------------------------------------------------------------------
u16 v_rlu_NbPuanHanded = 0, v_rlu_NbCompletions = 0;

void rlu26_00AnalysePacketUplinkAckNack(const u8* pp_Message, u32 vp_Frame, u16 vp_Length) {
  if (pp_Message != nullptr)
    ++v_rlu_NbPuanHanded;
  else
    ++v_rlu_NbCompletions;
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_ResourceMngt& res = s_rlu_ResourceMngt;
  t_rlu_BlockBufferMngt& m = s_rlu_BlockBufferMngt;
  t_rlu_BlockBuffer& b = s_rlu_BlockBuffer;
  if (Flag_TransferInProgress == 0) return;
  if (pp_Message == nullptr) {
    if (t.v_FinalAckReceived != 0) Wake0();
    return;
  }
  const u16 frame = static_cast<u16>(vp_Frame % RLU_FN_MOD);
  t_rlu_PacketUplinkAckNack d;
  const u8 result = Decode(pp_Message, frame, vp_Length, d);
  if (result == DECODE_ESCAPE) return;
  if (result == DECODE_MALFORMED) {
    rlu_Report(RLU_ERR_PUAN_MALFORMED);
    return;
  }
  if (d.v_FixedAllocParamPresent != 0 && res.v_DynamicAlloc != 0) {
    // A fixed allocation for a dynamic TBF: the network and the handset disagree on the TBF.
    Flag_TransferInProgress = 0;
    rlu_SendRelease(5);
    rlu19_00AbortTbf();
    v_rlu_AckNackNextState = s_rlu_TbfForbidden;
    Wake0();
    return;
  }
  if (res.v_DynamicAlloc == 0) rlu_StopTimer(RLU_T3184);
  rlu_StopTimer(RLU_T3182);
  const u8 info =
      d.v_FixedAllocParamPresent == 0 ? 0 : (d.v_RepeatAllocPresent == 1 ? 3 : (d.v_TimeslotAllocPresent == 1 ? 2 : 1));
  u8 purpose = 1;
  bool resolvedNow = false, cleared = false, wake = false;
  t_RtkState next = nullptr;
  if (t.v_TlliContention != 0 && t.v_TlliContentionResolved == 0) {
    if (d.v_ContResolPresent == 0 || d.v_ContentionResolutionTlli != t.v_Tlli) {
      Wake0();  // contention resolution failed
      return;
    }
    rlu_StopTimer(RLU_T3166);
    t.v_TlliContentionResolved = 1;
    resolvedNow = true;
    purpose = 0;
    if (v_rlu_NbBlocksInL1s != 0 && d.v_FinalAckIndication != 1) {
      // The blocks waiting in layer 1 carry the TLLI: they are built again without it (after a
      // final acknowledgement they are only dropped, below).
      next = s_rlu_ClearL1sBuffer;
      rlu18_ClearL1s();
      cleared = true;
    } else {
      next = s_rlu_UplinkTransfer;
    }
  }
  if (d.v_FixedAllocParamPresent != 0 || d.v_TimingAdvPresent != 0 || resolvedNow) {
    auto* a = static_cast<t_mac_RalUpUplinkAckNackReq*>(rlu_NewBody(sizeof(t_mac_RalUpUplinkAckNackReq)));
    if (a != nullptr) {
      a->v_FrameNumber = frame;
      a->v_UplinkAckNackInfo = info;
      a->v_TsOverride = d.v_TsOverride;
      a->s_UplinkFixedAllocForL1 = d.s_UplinkFixedAllocForL1;
      a->v_TimeslotAllocUp = d.v_TimeSlotAlloc;
      a->v_Alpha = d.v_Alpha;
      a->v_StartingTime = d.v_TbfStartingTime;
      a->s_TA = d.s_TimingAdvance;
      std::memcpy(a->a_Gamma, d.a_Gamma, sizeof a->a_Gamma);
      a->v_UpAckNackPurpose = purpose;
      rlu_Send(PROCESS_MAC, RAL_UP_UPLINK_ACKNACK_REQ, a);
    }
  }
  u8 ssn = d.v_StartingSequenceNumber;
  u8 bitmap[8];
  std::memcpy(bitmap, d.a_ReceivedBlockBitmap, sizeof bitmap);
  const bool finalAck = d.v_FinalAckIndication == 1;
  if (finalAck) {
    if (v_rlu_NbBlocksInL1s != 0 && !cleared) {
      rlu18_ClearL1s();
      cleared = true;
    }
    t.v_FinalAckReceived = 1;
    // Frames whose last block went to layer 1 are sent, even when layer 1 has not confirmed it.
    const u8 k = rlu_Mod80(b.v_VsSendIndex - b.v_VsIndex);
    if (k != 0) rlu21_18AcknowledgeLlcFrames(rlu_Mod80(b.v_VsSendIndex - 1), k);
    // Every block handed to layer 1 is acknowledged, whatever the bitmap says.
    m.v_VsBsn = rlu_Mod128(m.v_VaBsn + rlu_Mod80(b.v_VsSendIndex - b.v_VaIndex));
    t.v_VsAbsoluteBsn = static_cast<u16>(t.v_VsAbsoluteBsn + rlu_Mod80(b.v_VsSendIndex - b.v_VsIndex));
    b.v_VsIndex = b.v_VsSendIndex;
    ssn = m.v_VsBsn;
    std::memset(bitmap, 0xFF, sizeof bitmap);
  } else if (d.v_ChannelCodingCommand != t.v_DataCs) {
    if (v_rlu_NbBlocksInL1s != 0) {
      rlu18_ClearL1s();
      cleared = true;
      next = s_rlu_ClearL1sBuffer;
    }
    t.v_DataCs = d.v_ChannelCodingCommand;
    t.v_CsChange = 1;
    wake = true;
  }
  const u8 stallBefore = t.v_WindowStall;
  const bool nacked = rlu21_31AcknowledgedRlcDataBlock(frame, ssn, bitmap);
  const bool stallEnded = stallBefore != 0 && t.v_WindowStall == 0;
  if (v_rlu_NbBlocksInL1s != 0 && !finalAck && next != s_rlu_ClearL1sBuffer) {
    bool ringAcked = false;
    if (t.v_LastBlockBuilt != 0)
      for (u8 i = 0; i < v_rlu_NbBlocksInL1s && i < RLU_RING && !ringAcked; ++i) {
        const u8 bsn = a_rlu_BsnInL1SBuffer[(v_rlu_BsnInL1sBufferIndex + RLU_RING - 1 - i) % RLU_RING];
        ringAcked = bsn < RLU_SNS && a_rlu_Vb[bsn] == VB_ACKED;
      }
    if (stallEnded || nacked || ringAcked) {
      rlu18_ClearL1s();
      next = s_rlu_ClearL1sBuffer;
      wake = true;
    }
  }
  const bool countdown = rlu18_CurrentCv() < 15 || t.v_LastBlockBuilt != 0;
  const t_RtkState after = countdown ? s_rlu_CountdownProcedure : s_rlu_UplinkTransfer;
  res.v_RequestOfResourcesAllowed = countdown ? 0 : 1;
  if (next == s_rlu_ClearL1sBuffer) {
    v_rlu_ClearL1sPreviousState = after;
    v_rlu_AckNackNextState = s_rlu_ClearL1sBuffer;
    wake = true;
  } else {
    // Once contention is resolved the wake-up sends the first blocks without the TLLI.
    if (!finalAck && !resolvedNow) {
      rlu18_20PrepareAndSendRlcDataBlocks(1);
      if (t.v_TbfMode == 1 && t.v_LastBlockBuilt != 0) rlu18_RepeatLastBlockUnackMode();
    }
    v_rlu_AckNackNextState = after;
  }
  // A final acknowledgement ends the TBF only once its control acknowledgement has gone (the
  // downlink's completion call wakes the process), also when it resolves the contention: ending
  // it now would take layer 1 off the PDCH before the polled PACKET CONTROL ACKNOWLEDGEMENT is
  // sent (3GPP TS 44.060 9.3.2.4, 9.3.3.3).
  if (wake || (resolvedNow && !finalAck)) Wake0();
}

u8 rlu26_08TlliContentionSolved(const u8* pp_Message) {
  if (pp_Message == nullptr) return Flag_TransferInProgress != 0 ? s_rlu_TbfMngt.v_TlliContentionResolved : 1;
  if (Flag_TransferInProgress == 0) return 0;
  if (s_rlu_TbfMngt.v_TlliContentionResolved != 0) return 1;
  Reader r{pp_Message, RLU_PUAN_OCTETS * 8, 90, false};
  if (r.get(1) == 0) return 0;
  const u32 tlli = r.get(32);
  return !r.overrun && tlli == s_rlu_TbfMngt.v_Tlli ? 1 : 0;
}

// ---- Resources -------------------------------------------------------------------------------------
void rlu24_00ReinitResourceMngtStruct() {
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  r.v_NbOctetNeeded = 0;
  r.v_NbBlockAllowed = 0;
  r.v_NbOctetAllowed = RLU_UNBOUNDED;
  r.v_NbOctetRequested = RLU_UNBOUNDED;
  r.v_PriorityToRequest = 0;
  r.v_PeakthputToRequest = 0;
  r.v_TypeToRequest = 0;
  r.v_ResourcesToRequest = 0;
  r.v_ResourcesRequested = 0;
  r.v_RequestOfResourcesAllowed = 0;
}

void rlu24_AllowanceAtAssignment() {
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  const u8 p = P();
  if (r.v_OpenEnded != 0) {
    r.v_NbBlockAllowed = RLU_UNBOUNDED;
    r.v_NbOctetAllowed = RLU_UNBOUNDED;
  } else if (r.v_DynamicAlloc == 0) {
    r.v_NbOctetAllowed = r.v_NbOctetRequested;
    r.v_NbBlockAllowed = static_cast<u16>(r.v_NbOctetAllowed / (p == 0 ? 1 : p) + 1);
  } else {
    const s32 octets = static_cast<s32>(r.v_NbBlockGranted) * p;
    r.v_NbOctetAllowed = static_cast<s16>(octets > RLU_UNBOUNDED ? RLU_UNBOUNDED : octets);
    r.v_NbBlockAllowed = r.v_NbBlockGranted;
  }
}

void rlu24_01UpdateCurrentResources(u8 vp_NbNewBlocks) {
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  if (r.v_OpenEnded != 0) return;
  r.v_NbBlockAllowed = vp_NbNewBlocks > r.v_NbBlockAllowed ? 0 : static_cast<u16>(r.v_NbBlockAllowed - vp_NbNewBlocks);
}

void rlu24_SendModifyReq(u8 vp_Priority, u8 vp_Peak, u16 vp_Octets, u8 vp_Type) {
  auto* q = static_cast<t_mac_RalUpTbfModifyReq*>(rlu_NewBody(sizeof(t_mac_RalUpTbfModifyReq)));
  if (q == nullptr) return;
  q->v_Tlli = s_rlu_TbfMngt.v_Tlli;
  q->v_RadioPrio = a_rlu_RadioPriorityConversion[vp_Priority < 5 ? vp_Priority : 4];
  q->v_PeakThroughput = vp_Peak;
  q->v_NbOctetCount = vp_Octets;
  q->v_LlPduType = vp_Type;
  q->v_RepeatIndicator = 0;
  rlu_Send(PROCESS_MAC, RAL_UP_TBF_MODIFY_REQ, q);
  s_rlu_ResourceMngt.v_NbOctetRequested = static_cast<s16>(vp_Octets);
}

void rlu24_10ResourceActionOnTransfer(u8 vp_Bsn) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  const u8* cur = s_rlu_LlcCurrentFrame.p_LlcFramePtr;
  u8 mode = 0, queue = RLU_NO_PRIORITY;
  const u8* next = rlu18_17NextLlcFrame(&mode, &queue);
  const u8 curPrio = cur != nullptr ? rlu_FramePriority(cur) : t.v_RadioPriority;
  const u8 curPeak = cur != nullptr ? rlu_FramePeak(cur) : t.v_PeakThPut;
  if (next != nullptr && mode != t.v_TbfMode &&
      rlu_QosBetter(rlu_FramePriority(next), rlu_FramePeak(next), curPrio, curPeak))
    return;  // the TBF ends before that frame
  if (r.v_ResourcesRequested != 0 || r.v_ResourcesToRequest != 0 || r.v_RequestOfResourcesAllowed == 0) return;
  u8 qPrio = curPrio, qPeak = curPeak;
  if (next != nullptr && mode == t.v_TbfMode &&
      rlu_QosBetter(rlu_FramePriority(next), rlu_FramePeak(next), qPrio, qPeak)) {
    qPrio = rlu_FramePriority(next);
    qPeak = rlu_FramePeak(next);
  }
  const u8 type = next != nullptr && mode == t.v_TbfMode ? rlu_FrameLlPduType(next)
                                                         : (cur != nullptr ? rlu_FrameLlPduType(cur) : t.v_LlPduType);
  const bool fixedOpen = r.v_OpenEnded != 0 && r.v_DynamicAlloc == 0;
  const u16 needed = r.v_NbOctetNeeded < 0 ? 0 : static_cast<u16>(r.v_NbOctetNeeded);
  if (rlu_QosBetter(qPrio, qPeak, t.v_RadioPriority, t.v_PeakThPut)) {
    rlu24_SendModifyReq(qPrio, qPeak, needed, type);
    r.v_ResourcesRequested = 1;
    r.v_PriorityToRequest = t.v_RadioPriority = qPrio;
    r.v_PeakthputToRequest = t.v_PeakThPut = qPeak;
    r.v_TypeToRequest = type;
  } else if (rlu_QosBetter(t.v_RadioPriority, t.v_PeakThPut, qPrio, qPeak)) {
    r.v_PriorityToRequest = qPrio;
    r.v_PeakthputToRequest = qPeak;
    r.v_TypeToRequest = type;
    const t_rlu_BlockBufferMngt& m = s_rlu_BlockBufferMngt;
    if (fixedOpen && rlu_Mod128(vp_Bsn - m.v_VaBsn) <= rlu_Mod128(m.v_VsBsn - m.v_VaBsn)) {
      rlu24_SendModifyReq(qPrio, qPeak, 0, type);
      r.v_ResourcesRequested = 1;
    } else {
      r.v_ResourcesToRequest = 1;
      r.v_BsnOfLastSendBlock = vp_Bsn;
    }
  } else if (r.v_OpenEnded == 0) {
    const s32 blocks = static_cast<s32>(r.v_NbBlockAllowed) - v_rlu_NbBlocksInL1s;
    const s32 remaining = blocks * (rlu18_22NbBytesCodingScheme(t.v_DataCs) - 2);
    if (remaining < r.v_NbOctetNeeded) {
      rlu24_SendModifyReq(t.v_RadioPriority, t.v_PeakThPut, needed, type);
      r.v_ResourcesRequested = 1;
    }
  } else if (fixedOpen) {
    rlu24_SendModifyReq(t.v_RadioPriority, t.v_PeakThPut, 0, type);
    r.v_ResourcesRequested = 1;
  }
}

void rlu24_03SaveReceivedResources(const t_mac_RalUpTbfModifyCnfInd* pp_Res) {
  t_rlu_TbfMngt& t = s_rlu_TbfMngt;
  t_rlu_ResourceMngt& r = s_rlu_ResourceMngt;
  if (pp_Res->v_DataCs <= 3) t.v_DataCs = pp_Res->v_DataCs;
  t.v_Tfi = static_cast<u8>(pp_Res->v_UpTfi & 0x1F);
  if (r.v_DynamicAlloc == 0) rlu_StopTimer(RLU_T3188);
  r.v_NbBlockGranted = pp_Res->v_NbBlockGranted;
  if (r.v_OpenEnded == 0 && r.v_DynamicAlloc != 0) {
    r.v_NbBlockAllowed = pp_Res->v_NbBlockGranted;
  } else if (r.v_OpenEnded == 0) {
    const u8 p = P();
    r.v_NbOctetAllowed = r.v_NbOctetRequested;
    r.v_NbBlockAllowed = static_cast<u16>(r.v_NbOctetAllowed / (p == 0 ? 1 : p) + 1);
  } else {
    r.v_NbBlockAllowed = RLU_UNBOUNDED;
    r.v_NbOctetAllowed = RLU_UNBOUNDED;
  }
  rlu24_10ResourceActionOnTransfer(255);
}
