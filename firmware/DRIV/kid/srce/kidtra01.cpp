// Trace transport: reserving, filling and closing elements of the buffer.
#include "basictypes.h"
#include <cstring>

#include "kidtra.h"

// Trace records are built in place in a ring buffer: AllocateBuffer reserves room, FillBuffer
// appends payload, and ExecuteBuffer numbers, checksums and releases the record to the sender. The
// state byte in front keeps the sender away until release. While filling, the first two payload
// bytes hold the fill count.
u32 v_kidTra_WrapCount = 0;

namespace {
u16 element_length(const u8* e) { return static_cast<u16>(e[2] << 8 | e[3]); }
u16 fill_count(const u8* e) { return static_cast<u16>(e[4] << 8 | e[5]); }
void set_fill_count(u8* e, u16 n) {
  e[4] = static_cast<u8>(n >> 8);
  e[5] = static_cast<u8>(n);
}
}  // namespace

u8* kidTra01_AllocateBuffer(u16 vp_Length) {
  if (vp_Length == 0 || !pTraceBufferBase || (v_E2pInitialised && !kidTraceEnable)) return nullptr;
  u32 n = u32{vp_Length} + KIDTRA_OVERHEAD;
  u8* e = nullptr;
  u32 saved = SC1_11SuspendInterrupts();
  u32 w = TraceWriteIndex, r = TraceReadIndex;
  // The end must stay strictly below the read index, since equal indexes mean an empty buffer.
  // With w = 100 and n = 20, r = 120 is refused and r = 121 fits.
  if (w + n <= TraceMaxIndex && (w + n < r || w >= r)) {
    e = pTraceBufferBase + w;
    TraceWriteIndex = static_cast<u16>(w + n);
  } else if (w + n > TraceMaxIndex && w >= r && n < r) {
    // The marker sends the reader back to index 0.
    pTraceBufferBase[w] = KIDTRA_WRAP;
    e = pTraceBufferBase;
    TraceWriteIndex = static_cast<u16>(n);
    ++v_kidTra_WrapCount;
  }
  if (e) {
    e[0] = KIDTRA_RESERVED;
    e[1] = KIDTRA_TYPE;
    e[2] = static_cast<u8>(vp_Length >> 8);
    e[3] = static_cast<u8>(vp_Length);
    set_fill_count(e, 0);
  } else {
    kidTra03_OneMoreOutOfMem(vp_Length);
  }
  SC1_12ResumeInterrupts(saved);
  return e;
}

void kidTra01_FillBuffer(u8* pp_Element, const u8* pp_Data, u16 vp_Size) {
  if (!pp_Element) return;
  u16 len = element_length(pp_Element), done = fill_count(pp_Element);
  // A piece that does not fit is dropped whole, not shortened.
  if (u32{done} + vp_Size > len) return;  // beyond the declared length: ignored
  std::memcpy(pp_Element + 4 + done, pp_Data, vp_Size);
  set_fill_count(pp_Element, static_cast<u16>(done + vp_Size));
}

void kidTra01_ExecuteBuffer(u8* pp_Element) {
  if (!pp_Element) return;
  u16 len = element_length(pp_Element);
  u32 saved = SC1_11SuspendInterrupts();
  u16 s = usKidTra02_MsgSeq++;
  // The lost-message record owns number vLostMsgSeqNo. If that is 41, this frame takes 42, by
  // which the sender recognises where the record belongs.
  if (tTraLostMsg.ulNrOfLostMsg > 0 && s == vLostMsgSeqNo) s = usKidTra02_MsgSeq++;
  SC1_12ResumeInterrupts(saved);
  if (len >= 6) {
    // The number replaces payload bytes 4 and 5 in base 255; 300 becomes 1 and 45.
    pp_Element[8] = static_cast<u8>(s / 255);
    pp_Element[9] = static_cast<u8>(s % 255);
  }
  // Checksum over type, length and payload; a record closed before it was
  // completely filled counts its fill count as 0 (the count stays in place).
  unsigned sum = pp_Element[1] + pp_Element[2] + pp_Element[3];
  for (u16 i = 0; i < len; ++i) sum += pp_Element[4 + i];
  if (len >= 2 && fill_count(pp_Element) != len) sum -= pp_Element[4] + pp_Element[5];
  // Brings the sum to 0 modulo 256: a sum ending in 0x34 gives 0xCC.
  pp_Element[4 + len] = static_cast<u8>(0x100 - (sum & 0xFF));
  saved = SC1_11SuspendInterrupts();
  // Set last, because the sender may take the frame as soon as it sees this mark. A busy sender
  // finds it on its next completion.
  pp_Element[0] = KIDTRA_START;
  if (!vIorbBusy) kidTra02_StartNext();
  SC1_12ResumeInterrupts(saved);
}

u16 kidTra01_GetMsgSeq() { return 0; }

// Plain byte sum modulo 256, not negated; 200 and 100 give 44.
u8 kidTra01_InitCRC(const u8* pp_Data, u16 vp_Size) {
  unsigned sum = 0;
  for (u16 i = 0; i < vp_Size; ++i) sum += pp_Data[i];
  return static_cast<u8>(sum);
}

void kidTra01_Copy(u8* pp_Element, const u8* pp_Data, u16 vp_Size) {
  kidTra01_FillBuffer(pp_Element, pp_Data, vp_Size);
  const u8* p = pp_Data;
  for (u16 i = 0; i < vp_Size; ++i) vIorb.usParam0 = static_cast<u16>(vIorb.usParam0 + p[i]);
}

void kidTra01_PlaceCRC(u8*) {}
