// Encoders of the two uplink RLC/MAC control messages the MAC sends itself (GSM 04.60 11.2.2
// PACKET CONTROL ACKNOWLEDGEMENT, 11.2.16 PACKET RESOURCE REQUEST) into 23-octet control blocks.
#include <cstring>

#include "basictypes.h"
#include "l23lint.h"
#include "maccodec.h"

namespace {

constexpr u8 kUplinkCtrlHeader = 0x40;  // payload type 01 (control block), R bit last
constexpr u32 kMtPacketControlAck = 0x01, kMtPacketResourceRequest = 0x05;
constexpr u32 kBlockBits = MAC_CTRL_BLOCK * 8;

s32 put(u8* b, s32 pos, u32 value, u32 n) { return lint03_04Put1to32Bits(b, pos, value, n, MAC_CTRL_BLOCK); }

s32 header(u8* b, u8 vp_RetryBit, u32 vp_MessageType) {
  std::memset(b, 0, MAC_CTRL_BLOCK);
  b[0] = static_cast<u8>(kUplinkCtrlHeader | (vp_RetryBit == 1 ? 1 : 0));
  return put(b, 8, vp_MessageType, 6);
}

// The measurement tail: C_VALUE 0, no SIGN_VAR, no interference level of the eight timeslots, and
// a 0 that tells readers of later releases that no additions follow. The fields are mandatory
// (padding read there gives interference levels cut short); layer 1 overwrites them with what it
// measured.
constexpr u32 kMeasurementBits = 6 + 1 + 8 + 1;
s32 measurement_tail(u8* b, s32 pos) {
  pos = put(b, pos, 0, 6);
  return put(b, pos, 0, 1 + 8 + 1);
}

s32 channel_request(u8* b, s32 pos, const t_mac_ChannelReqDesc& c) {
  pos = put(b, pos, c.v_PeakThroughput, 4);
  pos = put(b, pos, c.v_RadioPrio, 2);
  pos = put(b, pos, c.v_RlcMode, 1);
  pos = put(b, pos, c.v_LlPduType, 1);
  return put(b, pos, c.v_NbOctetCount, 16);
}

// The common end of both forms: the channel request description, CHANGE_MARK, the measurement
// tail and the padding; returns where the measurements start.
s32 finish(u8* b, s32 pos, const t_mac_PrrInputs* sp_In) {
  pos = channel_request(b, pos, sp_In->s_ChannelReqDesc);
  pos = put(b, pos, 1, 1);
  pos = put(b, pos, sp_In->v_ChangeMark, 2);
  lint03_05PadRemainingBits(measurement_tail(b, pos), b, MAC_CTRL_BLOCK);
  return pos;
}

}  // namespace

void mac09_01EncodePacketControlAck(u8* pp_Block, u8 vp_CtrlAckType, u8 vp_AccessBurstType, u32 vp_Tlli, u8 vp_RetryBit,
                                    u8 vp_CtrlAck) {
  const u32 ack = vp_CtrlAck & 3u;
  std::memset(pp_Block, LINT_SPARE_PADDING, MAC_CTRL_BLOCK);
  if (vp_CtrlAckType != 1) {
    if (vp_AccessBurstType == 1) {  // 11 bits: 1111 1100 1, CTRL_ACK
      pp_Block[0] = 0xFC;
      pp_Block[1] = static_cast<u8>(0x80u | (ack << 5));
    } else {  // 8 bits: 0111 11, CTRL_ACK
      pp_Block[0] = static_cast<u8>(0x7Cu | ack);
    }
    return;
  }
  s32 pos = header(pp_Block, vp_RetryBit, kMtPacketControlAck);
  pos = put(pp_Block, pos, vp_Tlli, 32);
  pos = put(pp_Block, pos, ack, 2);
  lint03_05PadRemainingBits(pos, pp_Block, MAC_CTRL_BLOCK);
}

s32 mac09_00EncodePacketResourceRequest(const t_mac_PacketResourceRequest* sp_Req, const t_mac_PrrInputs* sp_In,
                                        u8* pp_Block, u8 vp_Estab) {
  s32 pos = header(pp_Block, sp_In->v_RetryBit, kMtPacketResourceRequest);
  if (vp_Estab == 1 || sp_Req->v_AccessType == 0) {
    pos = put(pp_Block, pos, 1, 1);
    pos = put(pp_Block, pos, sp_Req->v_AccessType, 2);
    pos = put(pp_Block, pos, 1, 1);  // TLLI
    pos = put(pp_Block, pos, sp_In->v_Tlli, 32);
    u8 capa[LINT_MS_RA_CAPA_SIZE] = {};
    u8 octets = 0, bits = 0;
    lint01_02MsRaCapa(capa, &octets, &bits);
    // The capability goes in only when the rest of the message still fits behind it (it is optional).
    const u32 rest = 1 + 24 + 3 + kMeasurementBits;
    if (bits != 0 && static_cast<u32>(pos) + 1 + bits + rest <= kBlockBits) {
      pos = put(pp_Block, pos, 1, 1);
      for (u32 i = 0; i < bits; ++i) pos = put(pp_Block, pos, (capa[i / 8] >> (7 - i % 8)) & 1u, 1);
    } else {
      pos = put(pp_Block, pos, 0, 1);
    }
    return finish(pp_Block, pos, sp_In);
  }
  pos = put(pp_Block, pos, 0, 1);  // no ACCESS_TYPE
  pos = put(pp_Block, pos, 0, 1);  // Global TFI: uplink
  pos = put(pp_Block, pos, 0, 1);
  pos = put(pp_Block, pos, sp_In->v_UpTfi, 5);
  pos = put(pp_Block, pos, 0, 1);  // no MS Radio Access Capability
  // Layer 1 writes its C_VALUE, SIGN_VAR and interference levels from the result on.
  return finish(pp_Block, pos, sp_In);
}
