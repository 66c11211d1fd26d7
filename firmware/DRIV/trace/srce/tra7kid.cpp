// Trace service: glue to the trace transport of the device framework.
#include "basictypes.h"
#include <cstring>

#include "din3def.h"
#include "dinhw.h"
#include "dpw0sleep.h"
#include "hw.h"
#include "kidtra.h"
#include "tra.h"
#include "din0init.h"
#include "din3def.h"
#include "dsp_time.h"
#include "henif.h"

namespace {
constexpr u32 kSleepBitsUart1 = DPW_SLEEP_UART1_USED | DPW_SLEEP_UART1_TX | DPW_SLEEP_UART1_RX;
}  // namespace

u8* tra7_GetBufferBase() { return a_kidTra_Buffer; }
u16 tra7_GetBufferSize() { return sizeof a_kidTra_Buffer; }

u32 kidTra07_GetTime() {
  const t_dsp_Time* t = p_dsp_CtxTimeTraceAppliPtr;
  if (!t) return 0;
  return static_cast<u32>(51 * t->Div51 + t->Mod51);
}

void kidTra07_FlushL1Buffers() {}

void tra7_KickWatchdog() { din3_KickWatchdog(); }

static void kidTra07_ForbidSleep() {
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  v_dpw_SleepBitField |= kSleepBitsUart1;
  mc_rtk_restore_int(s);
}

static void kidTra07_AllowSleep() {
  t_RtkStatusWord s = mc_rtk_save_disable_int();
  v_dpw_SleepBitField &= ~kSleepBitsUart1;
  mc_rtk_restore_int(s);
}

void kidTra07_EmergencyFlush() {
  // Everything from the read index to the write index goes out by polling,
  // element by element, each byte added to the running checksum of the polled
  // records. A wrap marker can only stand where an element would start.
  tra7_KickWatchdog();
  u8* b = tra7_GetBufferBase();
  u16 r = TraceReadIndex;
  for (unsigned guard = 0; r != TraceWriteIndex && guard < tra7_GetBufferSize(); ++guard) {
    if (b[r] == KIDTRA_WRAP) {
      if (r == 0) break;
      r = 0;
      continue;
    }
    u32 n = (u32{b[r + 2]} << 8 | b[r + 3]) + KIDTRA_OVERHEAD;
    if (r + n > TraceMaxIndex) break;  // not an element: stop rather than run past the buffer
    din3_KickWatchdog();               // a long flush must not let the watchdog expire
    for (u32 i = 0; i < n; ++i) {
      UART1_putc(b[r + i]);
      v_din_FrameChecksum = static_cast<u8>(v_din_FrameChecksum + b[r + i]);
    }
    r = static_cast<u16>(r + n);
  }
}

static void kidTra07_BadCommand(u32 vp_ErrorCode) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_ErrorCode); }

static t_kidError kidTra07_MsgWhenDone(t_IORB* pp_Iorb) {
  if (pp_Iorb->ssLen <= 0) return KIDERR_OK;  // nothing was expected: the header is being resynchronised
  const u8* h = tTra04_Msg;
  u16 len = static_cast<u16>(h[2] << 8 | h[3]);
  const u8* m = tTra04_Msg + 4;
  unsigned sum = 0;
  for (unsigned i = 1; i < 4u + len + 1u; ++i) sum += tTra04_Msg[i];
  u16 msg_len = static_cast<u16>(m[0] << 8 | m[1]);
  u16 rx = static_cast<u16>(m[4] << 8 | m[5]);
  u32 refusal = 0;
  if ((sum & 0xFF) != 0)
    refusal = KIDTRA_ERR_CHECKSUM;
  else if (msg_len != len)
    refusal = KIDTRA_ERR_LENGTH;
  else if (Rtk_IdentityInstance(rx) != 0 || Rtk_IdentityProcess(rx) >= RTK_NB_PROCESS)
    // The whole word: the PC addresses instance 0 of a process; any other
    // instance byte would reach the kernel's dispatcher as an unknown instance.
    refusal = KIDTRA_ERR_UNKNOWN_PROCESS;
  else if (Rtk_IdentityProcess(rx) != TRA_PROCESS && (s_din_InitStatus & DIN_TAT_IN_PROGRESS) == 0)
    refusal = TRA_ERR_PC_RECEIVER;
  if (refusal) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, refusal);
  } else if (auto* msg = static_cast<t_MsgHeader*>(RtkGetFittingMemoryNoTrap(len))) {
    // The header arrives in wire order; the kernel works with it in the
    // processor's own. The body is handed over as it came.
    msg->v_Length = len;
    msg->s_Transmitter = static_cast<t_ProcessIdentity>(m[2] << 8 | m[3]);
    msg->s_Receiver = rx;
    msg->v_OperationType = static_cast<t_OperationType>(m[6] << 8 | m[7]);
    std::memcpy(reinterpret_cast<u8*>(msg) + sizeof(t_MsgHeader), m + 8, len - 8u);
    Rtk05_10SendFilledMsgToProcess(msg);
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, KIDTRA_ERR_NO_MEMORY);
  }
  kidTra04_PrepareRead();
  return KIDERR_OK;
}

// What the transport takes from the trace service.
static const t_kidTra_Service kTraTransportService = {kidTra07_GetTime, kidTra07_ForbidSleep, kidTra07_AllowSleep,
                                                      kidTra07_MsgWhenDone, kidTra07_BadCommand};

void tra7_0ConnectTransport() { kidTra00_SetService(&kTraTransportService); }
