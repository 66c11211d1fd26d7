// Trace transport: the management entity and the DMA write request that drains
// the buffer.
#include "basictypes.h"
#include <cstring>

#include "kidtra.h"
#include "kidtra_priv.h"

u8 a_kidTra_Buffer[KIDTRA_BUFFER_SIZE];
u8* pTraceBufferBase = nullptr;
u16 TraceMaxIndex = 0, TraceWriteIndex = 0, TraceReadIndex = 0;
t_IORB vIorb;
u8 vIorbBusy = 0;
u16 vLengthCheck = 0;
u16 usKidTra02_MsgSeq = 0;

namespace {
bool s_SendingLost = false;  // the lost-message record is what the request carries

u16 frame_length(u16 at) {
  return static_cast<u16>((pTraceBufferBase[at + 2] << 8 | pTraceBufferBase[at + 3]) + KIDTRA_OVERHEAD);
}

// The closed frame at `at` carries the number that follows the reserved one.
bool follows_reservation(u16 at) {
  if (tTraLostMsg.ulNrOfLostMsg <= 0 || frame_length(at) < 10) return false;
  u16 s = static_cast<u16>(vLostMsgSeqNo + 1);
  return pTraceBufferBase[at + 8] == static_cast<u8>(s / 255) && pTraceBufferBase[at + 9] == static_cast<u8>(s % 255);
}

void load_request(u8* start, u16 len) {
  vIorb.pucDataStart = start;
  vIorb.ssLen = static_cast<s16>(len);
  vIorb.ucMode = 0x24;
  vIorb.pfnWhenDone = kidTra02_WhenDone;
  vIorb.ucDirection = KID_DIR_WRITE;
  vIorb.ptIorbChain = nullptr;
  vLengthCheck = len;
}

// Chooses what goes out next from R: the lost-message record when it is due,
// else a group of closed frames. Returns false when there is nothing to send.
bool choose_next() {
  u16 r = TraceReadIndex;
  if (r == TraceWriteIndex) return false;
  if (pTraceBufferBase[r] == KIDTRA_WRAP) {
    if (pTraceBufferBase[0] != KIDTRA_START) return false;
    r = TraceReadIndex = 0;
    if (r == TraceWriteIndex) return false;
  }
  if (pTraceBufferBase[r] != KIDTRA_START) return false;  // still being filled: everything behind waits
  if (!s_SendingLost && follows_reservation(r)) {
    kidTra03_SendOutOfMemMsg();
    load_request(vSaturationIndMsg, KIDTRA_LOST_SIZE);
    s_SendingLost = true;
    return true;
  }
  s_SendingLost = false;
  u32 len = 0;
  u16 pos = r;
  while (pos != TraceWriteIndex && pTraceBufferBase[pos] == KIDTRA_START) {
    u16 flen = frame_length(pos);
    if (len > 0 && (len + flen > KIDTRA_GROUP_MAX || follows_reservation(pos))) break;
    len += flen;
    pos = static_cast<u16>(pos + flen);
  }
  load_request(pTraceBufferBase + r, static_cast<u16>(len));
  return true;
}
}  // namespace

void kidTra02_InitMgmtEntity() {
  pTraceBufferBase = a_kidTra_Buffer;
  TraceMaxIndex = static_cast<u16>(sizeof a_kidTra_Buffer - 2);
  TraceWriteIndex = TraceReadIndex = 0;
  std::memset(pTraceBufferBase, 0, sizeof a_kidTra_Buffer);
  std::memset(&vIorb, 0, sizeof vIorb);
  vIorbBusy = 0;
  s_SendingLost = false;
}

void kidTra02_StartNext() {
  if (vIorbBusy || !pTraceBufferBase) return;
  if (!choose_next()) return;
  p_kidTra_Service->pfnForbidSleep();
  if (!v_E2pInitialised || kidTraceEnable) {
    vIorbBusy = 1;
    UART2_03Write(UART, 1, &vIorb);
  } else {
    p_kidTra_Service->pfnAllowSleep();
  }
}

t_kidError kidTra02_WhenDone(t_IORB* pp_Iorb) {
  p_kidTra_Service->pfnAllowSleep();
  pp_Iorb->pucDataStart[0] = KIDTRA_SENT;
  if (!s_SendingLost) {
    TraceReadIndex = static_cast<u16>(pp_Iorb->pucDataStart - pTraceBufferBase + pp_Iorb->ssLen);
  }
  if (choose_next()) {
    p_kidTra_Service->pfnForbidSleep();
    return KIDERR_OK;  // the request runs again with its new group
  }
  s_SendingLost = false;
  vIorb.ucMode = 0;
  vIorbBusy = 0;
  return KIDERR_ABORT;
}
