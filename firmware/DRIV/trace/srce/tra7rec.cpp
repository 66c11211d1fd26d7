// Trace service: building records in trace elements.
#include "kidtra.h"
#include "tra.h"

std::uint8_t* tra7_1StartRecord(t_OperationType vp_Op, std::uint16_t vp_BodyLength) {
  std::uint16_t len = static_cast<std::uint16_t>(8 + vp_BodyLength);
  std::uint8_t* e = kidTra01_AllocateBuffer(len);
  if (!e) return nullptr;
  std::uint16_t seq = kidTra01_GetMsgSeq();
  const std::uint8_t hdr[8] = {static_cast<std::uint8_t>(len >> 8),
                               static_cast<std::uint8_t>(len),
                               0,
                               TRA_PROCESS,
                               static_cast<std::uint8_t>(seq >> 8),
                               static_cast<std::uint8_t>(seq),
                               static_cast<std::uint8_t>(vp_Op >> 8),
                               static_cast<std::uint8_t>(vp_Op)};
  kidTra01_FillBuffer(e, hdr, sizeof hdr);
  return e;
}

void tra7_2Put32(std::uint8_t* pp_Element, std::uint32_t vp_Value) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(vp_Value >> 24), static_cast<std::uint8_t>(vp_Value >> 16),
                             static_cast<std::uint8_t>(vp_Value >> 8), static_cast<std::uint8_t>(vp_Value)};
  kidTra01_FillBuffer(pp_Element, b, 4);
}

void tra7_3Put16(std::uint8_t* pp_Element, std::uint16_t vp_Value) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(vp_Value >> 8), static_cast<std::uint8_t>(vp_Value)};
  kidTra01_FillBuffer(pp_Element, b, 2);
}
