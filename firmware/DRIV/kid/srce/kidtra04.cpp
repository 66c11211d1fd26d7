// Trace transport: reception of the PC's command frames.
//
// A command frame is the link frame: a 4-byte header (start byte, type, length
// L high byte first), L bytes forming a complete kernel message and a checksum
// byte. Two chained requests receive it: the header, then L + 1 bytes.
#include "basictypes.h"
#include <cstring>

#include "kidtra.h"
#include "kidtra_priv.h"

u8 tTra04_Msg[KIDTRA_RX_BUFFER];
t_IORB kidTra04_ReceiveHdr, kidTra04_ReceiveMsg;

inline constexpr u16 KIDTRA_MIN_COMMAND = 8;  // a kernel message header

// The message part is complete: the registered trace service takes the frame.
static t_kidError kidTra04_MsgWhenDone(t_IORB* pp_Iorb) { return p_kidTra_Service->pfnMsgWhenDone(pp_Iorb); }

void kidTra04_PrepareRead() {
  kidTra04_ReceiveHdr.pucDataStart = tTra04_Msg;
  kidTra04_ReceiveHdr.ssLen = 4;
  kidTra04_ReceiveHdr.ucDirection = KID_DIR_READ;
  kidTra04_ReceiveHdr.pfnWhenDone = kidTra04_HdrWhenDone;
  kidTra04_ReceiveHdr.ucMode = 4;
  kidTra04_ReceiveHdr.ptIorbChain = &kidTra04_ReceiveMsg;
  kidTra04_ReceiveMsg.pucDataStart = tTra04_Msg + 4;
  kidTra04_ReceiveMsg.ssLen = 0;
  kidTra04_ReceiveMsg.ucDirection = KID_DIR_READ;
  kidTra04_ReceiveMsg.pfnWhenDone = kidTra04_MsgWhenDone;
  kidTra04_ReceiveMsg.ucMode = 4;
  kidTra04_ReceiveMsg.ptIorbChain = &kidTra04_ReceiveHdr;
}

void kidTra04_InitReceive() {
  kidTra04_PrepareRead();
  UART2_02Read(UART, 1, &kidTra04_ReceiveHdr);
}

t_kidError kidTra04_HdrWhenDone(t_IORB*) {
  u8* h = tTra04_Msg;
  if (h[0] != KIDTRA_START) {
    // Out of step with the PC: keep the bytes from the next start byte on and
    // receive only what is missing of the header.
    unsigned k = 1;
    while (k < 4 && h[k] != KIDTRA_START) ++k;
    std::memmove(h, h + k, 4 - k);
    kidTra04_ReceiveHdr.pucDataStart = h + (4 - k);
    kidTra04_ReceiveHdr.ssLen = static_cast<s16>(k);
    kidTra04_ReceiveMsg.ssLen = 0;
    return KIDERR_OK;
  }
  kidTra04_ReceiveHdr.pucDataStart = h;
  kidTra04_ReceiveHdr.ssLen = 4;
  u16 len = static_cast<u16>(h[2] << 8 | h[3]);
  if (len < KIDTRA_MIN_COMMAND) {
    kidTra04_PrepareRead();
    return KIDERR_OK;
  }
  if (len > KIDTRA_RX_MAX) {
    // Longer than the receive buffer: nothing is set up for it. The bytes that
    // follow are skipped by the start-byte search above.
    kidTra04_PrepareRead();
    p_kidTra_Service->pfnBadCommand(KIDTRA_ERR_TOO_LONG);
    return KIDERR_OK;
  }
  kidTra04_ReceiveMsg.ssLen = static_cast<s16>(len + 1);
  return KIDERR_OK;
}

t_kidError kidTra04_OnError(u16, u16, t_kidError vp_Error) {
  if (vp_Error == KIDERR_ABORTED) kidTra04_InitReceive();
  return KIDERR_IGNORE;
}
