// RR's requests to LAPDm (instance 0 SAPI 0, instance 1 SAPI 3) and the send-sequence
// numbering of the upper-layer messages on SAPI 0.
#include <cstring>

#include "l23lapdm.h"
#include "rrhdl.h"

// N(SD) for the next numbered SAPI 0 message: 0 or 1, flipped by rrm53_12PreDlDataReq after each
// use and preset by the two functions that establish SAPI 0.
u8 v_rrm_SendStateVariable = 0;
// Channel type of the latest SAPI 0 establishment request; the SAPI 3 establishment and the
// reconnection derive their channel octet from it.
u8 v_rrm_LastEstabChannelType = 0;
// Type and mode to return to on reconnection; also rewritten when DL_ESTABLISH_CNF arrives for
// SAPI 0.
u8 v_rrm_LastChannelTypeConnected = 0;
u8 v_rrm_LastChannelModeConnected = 0;
u8 v_rrm_ReduceDelayCounter = 0;
u8 v_rrm_RrCause = 0;

namespace {
constexpr u8 kPdRr = 0x06;
constexpr u8 kNsdBit = 0x40;  // bit 6 of the message-type octet: N(SD)

// Expects p_rrm_OutFsmMsgPtr to hold the finished message already, so callers allocate and fill
// first.
void rrm53_Send(u16 vp_Dest, u16 vp_Op) {
  v_rrm_DestProcess = vp_Dest;
  v_rrm_OpType = vp_Op;
  rrm51_04PutMessageBuffer();
}
}  // namespace

// Callers shift the result into the upper nibble, leaving 0 (SAPI 0) in the lower one: type 3
// gives 0x20, type 2 gives 0x40 with half-rate support and 0x30 without.
u8 rrm53_ChannelTypeHalf(u8 vp_ChannelType) {
  if (vp_ChannelType == 3 || vp_ChannelType == 4) return 2;           // SDCCH
  if (vp_ChannelType == 2 && rrm_AmrOrHalfRateSupported()) return 4;  // TCH/H
  return 3;                                                           // TCH/F
}

void rrm52_07CreConnectReq(u16 vp_Dest) {
  rrm50_01AllocMsgBuffer(0);
  v_rrm_ReduceDelayCounter = 10;
  rrm53_Send(vp_Dest, DL_CONNECT_REQ);
}

void rrm53_01CreDlEstablishReq(u8 vp_Sapi3) {
  if (vp_Sapi3) {
    rrm50_01AllocMsgBuffer(2);
    u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
    // SAPI 3 in the lower nibble; the upper one distinguishes only SDCCH from TCH, giving 0x23 or
    // 0x13.
    b[0] = static_cast<u8>(((v_rrm_LastEstabChannelType == 3 || v_rrm_LastEstabChannelType == 4) ? 2 : 1) << 4 | 3);
    b[1] = 0;
    rrm53_Send(RRM_DEST_LAPDM_SAPI3, DL_ESTABLISH_REQ);
    return;
  }
  T_FsmMsg* m = p_rrm_Layer3MessagePtr;
  if (m == nullptr) {
    rrm_Report(0x0C350100);  // no establishment request kept
    return;
  }
  // p_rrm_Layer3MessagePtr stays set after the send, because a repeated assignment and
  // rrm53_19CreGprsSuspensionReq read the block again; hence the additional link.
  RtkLinkMemory(m);
  u8* b = rrm_Body(m);
  // The rewrite happens in place, so it may run only once: on a repeat the block already has the
  // new layout, and b[2] would be a message octet taken for the length.
  if (!s_rrm_Flags.imm_ass_repeated) {
    // sapi, calltype, length, msg -> channel type over SAPI 0, length, msg.
    const u16 body = static_cast<u16>(m->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
    u8 len = b[2];
    // Limits the stated length to what the body holds: with a body of 8 octets, a length of 9
    // becomes 5.
    if (3u + len > body) len = static_cast<u8>(body - 3);
    // Source and destination overlap by all but one octet, which rules out memcpy.
    std::memmove(b + 2, b + 3, len);
    b[0] = static_cast<u8>(rrm53_ChannelTypeHalf(s_rrm_Assign.chan_desc.channel_type) << 4);
    b[1] = len;
    // After the shift b[3] is the message-type octet. The first message carries N(SD) 0, which is
    // why the send state is set to 1 below.
    if (len >= 2) b[3] = static_cast<u8>(b[3] & ~kNsdBit);
    m->s_MsgHeader.v_Length = static_cast<u16>(RRM_HEADER_LENGTH + 2 + len);
  }
  v_rrm_LastEstabChannelType = s_rrm_Assign.chan_desc.channel_type;
  v_rrm_LastChannelTypeConnected = s_rrm_Assign.chan_desc.channel_type;
  v_rrm_LastChannelModeConnected = s_rrm_Assign.channel_mode;
  v_rrm_SendStateVariable = 1;
  // The kept block itself is sent: its length loses the header the send adds again.
  T_FsmMsg* saved_out = p_rrm_OutFsmMsgPtr;
  m->s_MsgHeader.v_Length = static_cast<u16>(m->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
  // The send works on the global pointer, so the kept block takes its place for the call and the
  // buffer previously in hand is put back afterwards.
  p_rrm_OutFsmMsgPtr = m;
  rrm53_Send(RRM_DEST_LAPDM_SAPI0, DL_ESTABLISH_REQ);
  p_rrm_OutFsmMsgPtr = saved_out;
}

void rrm53_02CreDlReconnectReq(u8 vp_MsgType, u8 vp_Cause) {
  rrm51_10StopTimer(T3124);
  rrm50_01AllocMsgBuffer(5);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = static_cast<u8>(rrm53_ChannelTypeHalf(v_rrm_LastEstabChannelType) << 4);
  b[1] = 3;
  b[2] = kPdRr;
  b[3] = vp_MsgType;
  b[4] = vp_Cause;
  // Only type and mode go back to the last connected channel here; the other fields of the channel
  // description are left as they are.
  s_rrm_Assign.chan_desc.channel_type = v_rrm_LastChannelTypeConnected;
  s_rrm_Assign.channel_mode = v_rrm_LastChannelModeConnected;
  rrm53_Send(RRM_DEST_LAPDM_SAPI0, DL_RECONNECT_REQ);
}

void rrm53_03CreDlReleaseReq(u8 vp_Mode, u8 vp_Sapi3) {
  rrm50_01AllocMsgBuffer(2);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = vp_Sapi3 ? 3 : 0;
  b[1] = vp_Mode;
  rrm53_Send(vp_Sapi3 ? RRM_DEST_LAPDM_SAPI3 : RRM_DEST_LAPDM_SAPI0, DL_RELEASE_REQ);
}

void rrm53_04CreDlResumeReq(u8 vp_MsgType) {
  rrm50_01AllocMsgBuffer(5);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  // Unlike the reconnection, this uses the current assignment and leaves it unchanged.
  b[0] = static_cast<u8>(rrm53_ChannelTypeHalf(s_rrm_Assign.chan_desc.channel_type) << 4);
  b[1] = 3;
  b[2] = kPdRr;
  b[3] = vp_MsgType;
  b[4] = v_rrm_RrCause;
  rrm53_Send(RRM_DEST_LAPDM_SAPI0, DL_RESUME_REQ);
}

void rrm53_05CreDlSuspendReq() {
  rrm50_01AllocMsgBuffer(0);
  rrm53_Send(RRM_DEST_LAPDM_SAPI0, DL_SUSPEND_REQ);
}

void rrm53_06CreMdlReleaseReq(u8 vp_Sapi3) {
  rrm50_01AllocMsgBuffer(0);
  rrm53_Send(vp_Sapi3 ? RRM_DEST_LAPDM_SAPI3 : RRM_DEST_LAPDM_SAPI0, MDL_RELEASE_REQ);
}

void rrm53_07CreStoredDlDataReq() {
  T_FsmMsg* kept = p_rrm_RrDataPtr;
  if (kept == nullptr) return;
  // Cleared before the send, so the stored message goes out once and a second call returns at the
  // check above.
  p_rrm_RrDataPtr = nullptr;
  const u16 body = static_cast<u16>(kept->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
  const u8* k = rrm_Body(kept);
  if (kept->s_MsgHeader.v_OperationType == RR_ESTABLISH_REQ) {
    // Copied without its call-type octet.
    u8 len = body >= 3 ? k[2] : 0;
    // A body under 3 octets yields an empty message; a body of 10 with a stated length of 20
    // yields 7.
    if (3u + len > body) len = static_cast<u8>(body >= 3 ? body - 3 : 0);
    rrm50_01AllocMsgBuffer(static_cast<u16>(2 + len));
    u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
    b[0] = 3;
    b[1] = len;
    std::memcpy(b + 2, k + 3, len);
    RtkReleaseMemory(kept);
  } else {
    // Other kept messages already start with SAPI and length, so the block itself is sent with
    // only its SAPI octet rewritten, and it is not released here.
    kept->s_MsgHeader.v_Length = static_cast<u16>(kept->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
    if (body >= 1) rrm_Body(kept)[0] = 3;
    p_rrm_OutFsmMsgPtr = kept;
  }
  rrm53_Send(RRM_DEST_LAPDM_SAPI3, DL_DATA_REQ);
}

// Prepares the message in hand without sending it. The result is 0x0100 for SAPI 3 and 0 for SAPI
// 0 or an empty body; SAPI 3 messages are not numbered.
u16 rrm53_12PreDlDataReq() {
  T_FsmMsg* m = p_rrm_InFsmMsgPtr;
  const u16 body = static_cast<u16>(m->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
  u8* b = rrm_Body(m);
  if (body < 1) return 0;
  if (b[0] != 0) {
    b[0] = 3;
    return 0x0100;
  }
  // The message-type octet: the second octet of the message (RR_DATA_REQ: sapi, length, msg;
  // RR_ESTABLISH_REQ: sapi, calltype, length, msg).
  const u16 type_at = m->s_MsgHeader.v_OperationType == RR_ESTABLISH_REQ ? 4 : 3;
  // A message too short to have a type octet does not use up a number. After an establishment
  // (state 1), type 0x24 leaves as 0x64 and the next message has the bit clear.
  if (body > type_at) {
    b[type_at] = static_cast<u8>((b[type_at] & ~kNsdBit) | (v_rrm_SendStateVariable ? kNsdBit : 0));
    v_rrm_SendStateVariable ^= 1;
  }
  return 0;
}

T_access_data s_rrm_Access = {0x7F, 0, 0, {}};
u8 a_rrm_Tlli[4] = {0xFF, 0xFF, 0xFF, 0xFF};
T_rai s_rrm_StoredRai = {};
u8 v_rrm_EncryptKeySeq = 7;  // no key
t_mac_RamStartMacProcedureInd s_rrm_MacProcedureReq = {};
u8 v_rrm_C_Value = 0, v_rrm_RxQual = 0, v_rrm_SignVar = 0;

void rrm53_18CreDlEstabInitialisationReq() {
  // GSM 04.18 RR INITIALISATION REQUEST behind the channel type over SAPI 0 and the length 18.
  rrm50_01AllocMsgBuffer(20);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  const u8 channel_type = s_rrm_Assign.chan_desc.channel_type;
  b[0] = static_cast<u8>(rrm53_ChannelTypeHalf(channel_type) << 4);
  // Counts b[2] to b[19], the 20 allocated octets less the two in front; a changed field size must
  // alter both numbers.
  b[1] = 18;
  b[2] = kPdRr;
  b[3] = 0x3C;
  b[4] = static_cast<u8>(0x10 | (v_rrm_EncryptKeySeq & 0x07));
  guf5_3ReadClassmark2(b + 5, v_rrm_FreqBandInUse);  // length and three octets
  std::memcpy(b + 9, a_rrm_Tlli, 4);
  const t_mac_RamStartMacProcedureInd& r = s_rrm_MacProcedureReq;
  b[13] = static_cast<u8>(0x80 | (r.v_RadioPrio & 0x03) << 2 | (r.v_RlcMode & 0x01) << 1 | (r.v_LlPduType & 0x01));
  // Doubles with each step and is stored high octet first: 4 gives 640, stored as 0x02 0x80.
  const u16 peak = static_cast<u16>(40u << (r.v_PeakThroughput & 0x0F));
  b[14] = static_cast<u8>(peak >> 8);
  b[15] = static_cast<u8>(peak);
  b[16] = static_cast<u8>(r.v_NbOctetCount >> 8);
  b[17] = static_cast<u8>(r.v_NbOctetCount);
  // The three bits of v_rrm_RxQual straddle two octets, two here and the lowest in bit 7 of the
  // next. C value 10, quality 5 and sign variance 3 give 0x2A 0x83.
  b[18] = static_cast<u8>((v_rrm_C_Value & 0x3F) << 2 | (v_rrm_RxQual & 0x07) >> 1);
  b[19] = static_cast<u8>((v_rrm_RxQual & 0x01) << 7 | (v_rrm_SignVar & 0x3F));
  // No numbered message went out with this request, so numbering starts at 0, not at 1 as after
  // rrm53_01CreDlEstablishReq.
  v_rrm_SendStateVariable = 0;
  v_rrm_LastEstabChannelType = channel_type;
  rrm53_Send(RRM_DEST_LAPDM_SAPI0, DL_ESTABLISH_REQ);
}

void rrm53_19CreGprsSuspensionReq() {
  // GSM 04.18 GPRS SUSPENSION REQUEST in a DL_DATA_REQ on SAPI 0.
  u8 cm_service_type = 0xFF;
  if (p_rrm_Layer3MessagePtr != nullptr) {
    // The kept establishment request: sapi, calltype, length, then the message.
    const u8* k = rrm_Body(p_rrm_Layer3MessagePtr);
    const u16 body = static_cast<u16>(p_rrm_Layer3MessagePtr->s_MsgHeader.v_Length - RRM_HEADER_LENGTH);
    // Six octets are needed to reach k[5]. Masking N(SD) lets 0x24 and 0x64 both match; otherwise
    // the type stays 0xFF and the access cause alone decides.
    if (body >= 6 && k[2] >= 3 && (k[4] & ~kNsdBit) == 0x24) cm_service_type = k[5] & 0x0F;
  }
  const u8 cause = s_rrm_Access.establish_reason;
  u8 suspension;
  // The order matters: service type 4 wins over whatever cause is stored, while cause 0xE0 counts
  // as a call only with service type 1 and otherwise ends in the default 3.
  if (cm_service_type == 4) {
    suspension = 2;  // short message
  } else if (cm_service_type == 1 && cause == 0xE0) {
    suspension = 0;  // call
  } else if (cause == 0) {
    suspension = 1;  // location area update
  } else if (cause == 17 || cause == 32 || cause == 48 || cause == 128) {
    suspension = 5;  // mobile-terminated connection
  } else if (cause == 64 || cause == 104 || cause == 160 || cause == 192) {
    suspension = 0;
  } else {
    suspension = 3;
  }
  rrm50_01AllocMsgBuffer(15);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = 13;
  b[2] = kPdRr;
  b[3] = 0x34;
  std::memcpy(b + 4, a_rrm_Tlli, 4);
  std::memcpy(b + 8, &s_rrm_StoredRai, 6);
  b[14] = suspension;
  v_rrm_GprsResumptionStatus = 0;
  rrm53_Send(RRM_DEST_LAPDM_SAPI0, DL_DATA_REQ);
}
