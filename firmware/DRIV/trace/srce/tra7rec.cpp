// Trace service: building records in trace elements.
#include "basictypes.h"
#include "kidtra.h"
#include "tra.h"

u8* tra7_1StartRecord(t_OperationType vp_Op, u16 vp_BodyLength) {
  u16 len = static_cast<u16>(8 + vp_BodyLength);
  u8* e = kidTra01_AllocateBuffer(len);
  if (!e) return nullptr;
  u16 seq = kidTra01_GetMsgSeq();
  const u8 hdr[8] = {static_cast<u8>(len >> 8),
                     static_cast<u8>(len),
                     0,
                     TRA_PROCESS,
                     static_cast<u8>(seq >> 8),
                     static_cast<u8>(seq),
                     static_cast<u8>(vp_Op >> 8),
                     static_cast<u8>(vp_Op)};
  kidTra01_FillBuffer(e, hdr, sizeof hdr);
  return e;
}

void tra7_2Put32(u8* pp_Element, u32 vp_Value) {
  const u8 b[4] = {static_cast<u8>(vp_Value >> 24), static_cast<u8>(vp_Value >> 16), static_cast<u8>(vp_Value >> 8),
                   static_cast<u8>(vp_Value)};
  kidTra01_FillBuffer(pp_Element, b, 4);
}

void tra7_3Put16(u8* pp_Element, u16 vp_Value) {
  const u8 b[2] = {static_cast<u8>(vp_Value >> 8), static_cast<u8>(vp_Value)};
  kidTra01_FillBuffer(pp_Element, b, 2);
}
