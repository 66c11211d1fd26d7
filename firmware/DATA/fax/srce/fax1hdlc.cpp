// T.30 HDLC at 300 bit/s: the frame check sequence, the bit-stuffing encoder towards the network
// and the decoder of the network's line bits. Bits travel least significant first.
#include <cstring>

#include "faxpriv.h"

namespace {
constexpr u8 k_Flag = 0x7E;
constexpr u8 k_LeadingFlags = 36;

void Push(t_fax_Encoder* e, u32 vp_Bits, u8 vp_Count) {
  e->v_Bits |= vp_Bits << e->v_NbBits;
  e->v_NbBits = static_cast<u8>(e->v_NbBits + vp_Count);
}
void PushDataBit(t_fax_Encoder* e, u8 vp_Bit) {
  Push(e, vp_Bit, 1);
  if (vp_Bit == 0) {
    e->v_Ones = 0;
    return;
  }
  if (++e->v_Ones == 5) {  // a 0 after five 1s keeps the data from looking like a flag
    Push(e, 0, 1);
    e->v_Ones = 0;
  }
}
// Refills the line bits from the frame until at least one octet's worth waits.
void Refill(t_fax_Encoder* e) {
  while (e->v_NbBits < 8 && e->v_Phase >= 1 && e->v_Phase <= 3) {
    if (e->v_Phase == 1) {
      Push(e, k_Flag, 8);
      if (--e->v_Flags == 0) e->v_Phase = 2;
    } else if (e->v_Phase == 2 && e->v_At < e->v_Length) {
      const u8 o = e->p_Frame[e->v_At++];
      for (u8 i = 0; i < 8; ++i) PushDataBit(e, static_cast<u8>((o >> i) & 1));
    } else if (e->v_Phase == 2 && !e->v_Last) {
      e->v_Phase = 0;  // the next frame's flag closes this one
      e->v_TailBits = e->v_NbBits;
    } else {
      if (e->v_Phase == 2) e->v_Phase = 3;
      Push(e, k_Flag, 8);
      const u8 pad = static_cast<u8>((8 - e->v_NbBits % 8) % 8);
      Push(e, (1u << pad) - 1, pad);
      Push(e, k_Flag, 8);
      e->v_Phase = 4;
      e->v_TailBits = e->v_NbBits;
    }
  }
  if (e->v_NbBits < 8) Push(e, k_Flag, 8);  // between frames and after the last: flags
}
}  // namespace

u16 fax1_01Fcs(u16 vp_Fcs, u8 vp_Octet) {
  for (u8 i = 0; i < 8; ++i) {
    const bool feedback = (((vp_Fcs >> 15) ^ (vp_Octet >> i)) & 1) != 0;
    vp_Fcs = static_cast<u16>(vp_Fcs << 1);
    if (feedback) vp_Fcs ^= 0x1021;
  }
  return vp_Fcs;
}

u16 fax1_02FcsOf(const u8* pp_Data, u16 vp_Length) {
  u16 r = 0xFFFF;
  for (u16 i = 0; i < vp_Length; ++i) r = fax1_01Fcs(r, pp_Data[i]);
  return r;
}

u8 fax1_04Reverse(u8 vp_Octet) {
  u8 r = 0;
  for (u8 i = 0; i < 8; ++i) r = static_cast<u8>(r | (((vp_Octet >> i) & 1) << (7 - i)));
  return r;
}

void fax1_03AppendFcs(u8* pp_Frame, u16 vp_Length) {
  const u16 c = static_cast<u16>(~fax1_02FcsOf(pp_Frame, vp_Length));
  pp_Frame[vp_Length] = fax1_04Reverse(static_cast<u8>(c >> 8));
  pp_Frame[vp_Length + 1] = fax1_04Reverse(static_cast<u8>(c));
}

void fax1_10EncoderReset(t_fax_Encoder* pp_Enc) { std::memset(pp_Enc, 0, sizeof *pp_Enc); }

void fax1_11EncoderFrame(t_fax_Encoder* pp_Enc, const u8* pp_Frame, u16 vp_Length, bool vp_Last) {
  t_fax_Encoder& e = *pp_Enc;
  e.p_Frame = pp_Frame;
  e.v_Length = vp_Length;
  e.v_At = 0;
  e.v_Ones = 0;
  e.v_Last = vp_Last;
  e.v_TailBits = 0;
  if (!e.v_Started) {
    e.v_Started = true;
    e.v_Phase = 1;
    e.v_Flags = k_LeadingFlags;
  } else {
    Push(&e, k_Flag, 8);  // the one flag between frames
    e.v_Phase = 2;
  }
}

bool fax1_12EncoderNext(t_fax_Encoder* pp_Enc, u8* pp_Octet) {
  t_fax_Encoder& e = *pp_Enc;
  Refill(&e);
  *pp_Octet = static_cast<u8>(e.v_Bits);
  e.v_Bits >>= 8;
  e.v_NbBits = static_cast<u8>(e.v_NbBits - 8);
  e.v_TailBits = e.v_TailBits > 8 ? static_cast<u8>(e.v_TailBits - 8) : 0;
  return (e.v_Phase >= 1 && e.v_Phase <= 3) || e.v_TailBits > 0;
}

void fax1_20DecoderReset(t_fax_Decoder* pp_Dec) {
  std::memset(pp_Dec, 0, sizeof *pp_Dec);
  pp_Dec->v_Abort = true;  // nothing counts before the first flag
}

t_fax_DecodeEvent fax1_21DecoderBit(t_fax_Decoder* pp_Dec, u8 vp_Bit) {
  t_fax_Decoder& d = *pp_Dec;
  if (vp_Bit & 1) {
    if (++d.v_Ones >= 7) {  // an abort: the frame is lost
      d.v_Abort = true;
      d.v_InFrame = false;
      d.v_Length = 0;
      return FAX_DEC_NONE;
    }
    if (d.v_Abort) return FAX_DEC_NONE;
  } else {
    const u8 ones = d.v_Ones;
    d.v_Ones = 0;
    if (ones == 6) {
      // A frame ends on a whole octet: the flag's 0 and six 1s are the only bits after it.
      const bool frame = d.v_InFrame && !d.v_Abort && d.v_NbBits == 7;
      d.v_InFrame = false;
      d.v_Abort = false;
      d.v_NbBits = 0;
      d.v_Octet = 0;
      if (frame) return FAX_DEC_FRAME;
      d.v_Length = 0;
      return FAX_DEC_FLAG;
    }
    if (d.v_Abort) return FAX_DEC_NONE;
    if (ones == 5) return FAX_DEC_NONE;  // a stuffed 0
  }
  if (!d.v_InFrame && d.v_NbBits == 0) d.v_Length = 0;
  d.v_Octet = static_cast<u8>(d.v_Octet | ((vp_Bit & 1) << d.v_NbBits));
  if (++d.v_NbBits == 8) {
    if (d.v_Length < FAX_FRAME_MAX) d.a_Frame[d.v_Length++] = d.v_Octet;
    d.v_InFrame = true;
    d.v_NbBits = 0;
    d.v_Octet = 0;
  }
  return FAX_DEC_NONE;
}
