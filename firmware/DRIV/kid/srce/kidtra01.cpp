// Trace transport: reserving, filling and closing elements of the buffer.
#include <cstring>

#include "kidtra.h"

std::uint32_t v_kidTra_WrapCount = 0;

namespace {
std::uint16_t element_length(const std::uint8_t* e) { return static_cast<std::uint16_t>(e[2] << 8 | e[3]); }
std::uint16_t fill_count(const std::uint8_t* e) { return static_cast<std::uint16_t>(e[4] << 8 | e[5]); }
void set_fill_count(std::uint8_t* e, std::uint16_t n) {
  e[4] = static_cast<std::uint8_t>(n >> 8);
  e[5] = static_cast<std::uint8_t>(n);
}
}  // namespace

std::uint8_t* kidTra01_AllocateBuffer(std::uint16_t vp_Length) {
  if (vp_Length == 0 || !pTraceBufferBase || (v_E2pInitialised && !kidTraceEnable)) return nullptr;
  std::uint32_t n = std::uint32_t{vp_Length} + KIDTRA_OVERHEAD;
  std::uint8_t* e = nullptr;
  std::uint32_t saved = SC1_11SuspendInterrupts();
  std::uint32_t w = TraceWriteIndex, r = TraceReadIndex;
  if (w + n <= TraceMaxIndex && (w + n < r || w >= r)) {
    e = pTraceBufferBase + w;
    TraceWriteIndex = static_cast<std::uint16_t>(w + n);
  } else if (w + n > TraceMaxIndex && w >= r && n < r) {
    pTraceBufferBase[w] = KIDTRA_WRAP;
    e = pTraceBufferBase;
    TraceWriteIndex = static_cast<std::uint16_t>(n);
    ++v_kidTra_WrapCount;
  }
  if (e) {
    e[0] = KIDTRA_RESERVED;
    e[1] = KIDTRA_TYPE;
    e[2] = static_cast<std::uint8_t>(vp_Length >> 8);
    e[3] = static_cast<std::uint8_t>(vp_Length);
    set_fill_count(e, 0);
  } else {
    kidTra03_OneMoreOutOfMem(vp_Length);
  }
  SC1_12ResumeInterrupts(saved);
  return e;
}

void kidTra01_FillBuffer(std::uint8_t* pp_Element, const std::uint8_t* pp_Data, std::uint16_t vp_Size) {
  if (!pp_Element) return;
  std::uint16_t len = element_length(pp_Element), done = fill_count(pp_Element);
  if (std::uint32_t{done} + vp_Size > len) return;  // beyond the declared length: ignored
  std::memcpy(pp_Element + 4 + done, pp_Data, vp_Size);
  set_fill_count(pp_Element, static_cast<std::uint16_t>(done + vp_Size));
}

void kidTra01_ExecuteBuffer(std::uint8_t* pp_Element) {
  if (!pp_Element) return;
  std::uint16_t len = element_length(pp_Element);
  std::uint32_t saved = SC1_11SuspendInterrupts();
  std::uint16_t s = usKidTra02_MsgSeq++;
  if (tTraLostMsg.ulNrOfLostMsg > 0 && s == vLostMsgSeqNo) s = usKidTra02_MsgSeq++;
  SC1_12ResumeInterrupts(saved);
  if (len >= 6) {
    pp_Element[8] = static_cast<std::uint8_t>(s / 255);
    pp_Element[9] = static_cast<std::uint8_t>(s % 255);
  }
  // Checksum over type, length and payload; a record closed before it was
  // completely filled counts its fill count as 0 (the count stays in place).
  unsigned sum = pp_Element[1] + pp_Element[2] + pp_Element[3];
  for (std::uint16_t i = 0; i < len; ++i) sum += pp_Element[4 + i];
  if (len >= 2 && fill_count(pp_Element) != len) sum -= pp_Element[4] + pp_Element[5];
  pp_Element[4 + len] = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
  saved = SC1_11SuspendInterrupts();
  pp_Element[0] = KIDTRA_START;
  if (!vIorbBusy) kidTra02_StartNext();
  SC1_12ResumeInterrupts(saved);
}

std::uint16_t kidTra01_GetMsgSeq() { return 0; }

std::uint8_t kidTra01_InitCRC(const std::uint8_t* pp_Data, std::uint16_t vp_Size) {
  unsigned sum = 0;
  for (std::uint16_t i = 0; i < vp_Size; ++i) sum += pp_Data[i];
  return static_cast<std::uint8_t>(sum);
}

void kidTra01_Copy(std::uint8_t* pp_Element, const std::uint8_t* pp_Data, std::uint16_t vp_Size) {
  kidTra01_FillBuffer(pp_Element, pp_Data, vp_Size);
  const std::uint8_t* p = pp_Data;
  for (std::uint16_t i = 0; i < vp_Size; ++i) vIorb.usParam0 = static_cast<std::uint16_t>(vIorb.usParam0 + p[i]);
}

void kidTra01_PlaceCRC(std::uint8_t*) {}
