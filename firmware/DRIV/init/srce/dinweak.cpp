// Fallbacks for services of modules that are not in the build yet. Each is a
// weak definition: the module's own definition replaces it when the module is
// linked in. They keep the start-up, the interrupt layer and the error handler
// whole meanwhile: the trace transport keeps the last error records in a
// small ring and sends them by polling on UART1 at a blocking error; the flash
// driver and the polled I2C accesses drive the devices' command sequences;
// interrupt treatments of absent drivers do nothing.
#include "din1exce.h"
#include "dinext.h"
#include "dinhw.h"
#include "hw.h"

#define DIN_WEAK __attribute__((weak))

// ---- Trace transport ----------------------------------------------------------------------
namespace {
constexpr unsigned DIN_TRACE_RING = 16;
constexpr unsigned DIN_TRACE_ELEMENT = 64;
u8 a_din_TraceRing[DIN_TRACE_RING][DIN_TRACE_ELEMENT];
u16 a_din_TraceLength[DIN_TRACE_RING];
u32 v_din_TraceHead, v_din_TraceCount;
}  // namespace

// Records queued by the fallback transport (oldest first), for inspection.
DIN_WEAK u32 din_trace_PendingCount() { return v_din_TraceCount; }
DIN_WEAK const u8* din_trace_Pending(u32 vp_Index, u16* pp_Length) {
  if (vp_Index >= v_din_TraceCount) return nullptr;
  u32 slot = (v_din_TraceHead + DIN_TRACE_RING - v_din_TraceCount + vp_Index) % DIN_TRACE_RING;
  *pp_Length = a_din_TraceLength[slot];
  return a_din_TraceRing[slot];
}

DIN_WEAK u8* kidTra01_AllocateBuffer(u16 vp_Length) {
  if (vp_Length > DIN_TRACE_ELEMENT) return nullptr;
  if (v_din_TraceCount == DIN_TRACE_RING) return nullptr;  // full: the record is lost
  u32 slot = v_din_TraceHead;
  v_din_TraceHead = (v_din_TraceHead + 1) % DIN_TRACE_RING;
  ++v_din_TraceCount;
  a_din_TraceLength[slot] = 0;
  return a_din_TraceRing[slot];
}
DIN_WEAK void kidTra01_FillBuffer(u8* pp_Element, const u8* pp_Data, u16 vp_Length) {
  for (u32 s = 0; s < DIN_TRACE_RING; ++s) {
    if (a_din_TraceRing[s] != pp_Element) continue;
    for (u16 i = 0; i < vp_Length && a_din_TraceLength[s] < DIN_TRACE_ELEMENT; ++i)
      pp_Element[a_din_TraceLength[s]++] = pp_Data[i];
  }
}
DIN_WEAK void kidTra01_ExecuteBuffer(u8*) {}
DIN_WEAK u16 kidTra01_GetMsgSeq() { return 0; }
DIN_WEAK void kidTra07_FlushL1Buffers() {}
DIN_WEAK void UART1_putc(u8 vp_Byte) {
  hw_write8(DIN_UART1 + DIN_USBUF, vp_Byte);
  for (u32 i = 0; i < 100000 && !(hw_read8(DIN_UART1 + DIN_USCON1) & DIN_USCON1_TX_READY); ++i) hw_busy_wait(1);
  hw_write8(DIN_UART1 + DIN_USCON1, static_cast<u8>(hw_read8(DIN_UART1 + DIN_USCON1) & ~DIN_USCON1_TX_READY));
  hw_busy_wait(DIN_UART_CHAR_ROUNDS);
}
// Sends the queued records as trace frames (0xAA, type 2, length, message,
// checksum) by polling.
DIN_WEAK void kidTra07_EmergencyFlush() {
  hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_KICK);
  for (u32 i = 0; i < v_din_TraceCount; ++i) {
    u32 slot = (v_din_TraceHead + DIN_TRACE_RING - v_din_TraceCount + i) % DIN_TRACE_RING;
    u16 n = a_din_TraceLength[slot];
    u8 sum = 0;
    UART1_putc(0xAA);
    const u8 head[3] = {2, static_cast<u8>(n >> 8), static_cast<u8>(n)};
    for (u8 b : head) {
      UART1_putc(b);
      sum = static_cast<u8>(sum + b);
    }
    for (u16 k = 0; k < n; ++k) {
      UART1_putc(a_din_TraceRing[slot][k]);
      sum = static_cast<u8>(sum + a_din_TraceRing[slot][k]);
    }
    UART1_putc(static_cast<u8>(0x100 - sum));
  }
  v_din_TraceCount = 0;
}
DIN_WEAK void kidTra00_Init() {}
DIN_WEAK void ICU1_16ExecuteIST(u8) {}

// ---- NOR flash driver (JEDEC command set) -------------------------------------------------------
namespace {
constexpr u32 DIN_FLASH_LOW = 0x6A0000, DIN_FLASH_HIGH = 0x800000;
void din_flash_Unlock() {
  hw_write16(0xAAA, 0xAA);
  hw_write16(0x554, 0x55);
}
// Polls until DQ6 stops toggling; false on a time-out (DQ5) while still toggling.
bool din_flash_Wait(u32 vp_Address) {
  for (u32 i = 0; i < 10000000; ++i) {
    u16 a = hw_read16(vp_Address);
    u16 b = hw_read16(vp_Address);
    if (((a ^ b) & 0x40) == 0) return true;
    if (b & 0x20) {
      a = hw_read16(vp_Address);
      b = hw_read16(vp_Address);
      if ((a ^ b) & 0x40) {
        hw_write16(vp_Address, 0xF0);
        return false;
      }
      return true;
    }
  }
  return false;
}
}  // namespace

DIN_WEAK bool dfd0_4StartAndCheckEraseBlock(u32 vp_Address) {
  hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_KICK);
  if (vp_Address < DIN_FLASH_LOW || vp_Address >= DIN_FLASH_HIGH) return false;
  for (int v_Try = 0; v_Try < 3; ++v_Try) {
    din_flash_Unlock();
    hw_write16(0xAAA, 0x80);
    din_flash_Unlock();
    hw_write16(vp_Address, 0x30);
    din_flash_Wait(vp_Address);
    if (hw_read16(vp_Address) == 0xFFFF) return true;
  }
  return true;
}

DIN_WEAK u8 dfd0_1WriteDataFlash(u32 vp_Address, const u8* pp_Source, u32 vp_NbHalfWords) {
  hw_write16(DIN_WATCHDOG, DIN_WATCHDOG_KICK);
  for (u32 i = 0; i < vp_NbHalfWords; ++i) {
    u32 a = vp_Address + 2 * i;
    u16 v = static_cast<u16>(pp_Source[2 * i] << 8 | pp_Source[2 * i + 1]);
    if ((a & 1) || a < DIN_FLASH_LOW || a >= DIN_FLASH_HIGH) return 2;
    u16 old = hw_read16(a);
    if (v & ~old) return 2;
    if (v == old) continue;
    din_flash_Unlock();
    hw_write16(0xAAA, 0xA0);
    hw_write16(a, v);
    if (!din_flash_Wait(a) || hw_read16(a) != v) return 2;
  }
  return 1;
}

// ---- I2C, polled ----------------------------------------------------------------------------------
namespace {
constexpr u32 DIN_I2C_CTRL = 0xFFFF8503, DIN_I2C_STATUS = 0xFFFF850B, DIN_I2C_DATA = 0xFFFF850F;
constexpr u8 DIN_I2C_ENABLE = 0x40, DIN_I2C_START = 0x20, DIN_I2C_STOP = 0x10, DIN_I2C_FLAG = 0x08,
             DIN_I2C_ACK = 0x04;
bool din_i2c_WaitFlag(u32 vp_Polls) {
  for (u32 i = 0; i < vp_Polls; ++i)
    if (hw_read8(DIN_I2C_CTRL) & DIN_I2C_FLAG) return true;
  return false;
}
bool din_i2c_Expect(u32 vp_Polls, u8 vp_Status) { return din_i2c_WaitFlag(vp_Polls) && hw_read8(DIN_I2C_STATUS) == vp_Status; }
void din_i2c_ClearFlag() { hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) & ~DIN_I2C_FLAG)); }
void din_i2c_Stop() { hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) | DIN_I2C_STOP)); }
}  // namespace

DIN_WEAK u8 hi2c2_11WriteByPolling(u8 vp_Slave, u16 vp_Length, const u8* pp_Data) {
  hw_write8(DIN_I2C_CTRL, 0x53);
  hw_write8(DIN_I2C_CTRL, static_cast<u8>((hw_read8(DIN_I2C_CTRL) & 0xF7) | DIN_I2C_START));
  bool ok = din_i2c_Expect(255, 0x08);
  hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) & ~DIN_I2C_START));
  if (ok) {
    hw_write8(DIN_I2C_DATA, static_cast<u8>(vp_Slave & 0xFE));
    din_i2c_ClearFlag();
    ok = din_i2c_Expect(255, 0x18);
  }
  for (u16 i = 0; ok && i < vp_Length; ++i) {
    hw_write8(DIN_I2C_DATA, pp_Data[i]);
    din_i2c_ClearFlag();
    ok = din_i2c_Expect(256, 0x28);
  }
  din_i2c_Stop();
  for (int i = 0; i < 255; ++i) (void)hw_read8(DIN_I2C_CTRL);
  hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) & ~DIN_I2C_ENABLE));
  hw_write8(DIN_I2C_CTRL, 0);
  return ok ? 1 : 0;
}

DIN_WEAK u8 hi2c2_12ReadByPolling(u8 vp_Slave, u8 vp_Register, u8* pp_Out) {
  hw_write8(DIN_I2C_CTRL, 0x53);
  hw_write8(DIN_I2C_CTRL, static_cast<u8>((hw_read8(DIN_I2C_CTRL) & 0xF7) | DIN_I2C_START));
  bool ok = din_i2c_Expect(512, 0x08);
  hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) & ~DIN_I2C_START));
  if (ok) {
    hw_write8(DIN_I2C_DATA, static_cast<u8>(vp_Slave & 0xFE));
    din_i2c_ClearFlag();
    ok = din_i2c_Expect(512, 0x18);
  }
  if (ok) {
    hw_write8(DIN_I2C_DATA, vp_Register);
    din_i2c_ClearFlag();
    ok = din_i2c_Expect(512, 0x28);
  }
  if (ok) {
    din_i2c_Stop();
    for (int i = 0; i < 512 && hw_read8(DIN_I2C_STATUS) != 0xF8; ++i) {
    }
    hw_write8(DIN_I2C_CTRL, static_cast<u8>((hw_read8(DIN_I2C_CTRL) & 0xE7) | DIN_I2C_START));
    ok = din_i2c_Expect(512, 0x08);
    hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) & ~DIN_I2C_START));
  }
  if (ok) {
    hw_write8(DIN_I2C_DATA, static_cast<u8>(vp_Slave | 1));
    din_i2c_ClearFlag();
    ok = din_i2c_Expect(512, 0x40);
  }
  if (ok) {
    hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) & ~(DIN_I2C_FLAG | DIN_I2C_ACK)));
    ok = din_i2c_WaitFlag(512);
    if (ok) *pp_Out = hw_read8(DIN_I2C_DATA);
    din_i2c_ClearFlag();
  }
  din_i2c_Stop();
  for (int i = 0; i < 512 && hw_read8(DIN_I2C_STATUS) != 0xF8; ++i) {
  }
  hw_write8(DIN_I2C_CTRL, static_cast<u8>(hw_read8(DIN_I2C_CTRL) & ~DIN_I2C_ENABLE));
  hw_write8(DIN_I2C_CTRL, 0);
  return ok ? 1 : 0;
}
DIN_WEAK void hi2c2_7InterruptTreatment() {}
DIN_WEAK void hi2c2_8DmaInterruptTreatment() {}

// ---- Parameter store ------------------------------------------------------------------------------
DIN_WEAK const u8* hfd2_30ReadBlockNameInRamImage(u16) { return nullptr; }

// ---- Layer 1, DSP, power saving, drivers ------------------------------------------------------------
DIN_WEAK t_dsp_Time* p_dsp_CtxTimeTraceAppliPtr = nullptr;
DIN_WEAK u16* p_TRA_BuffPtr = nullptr;
DIN_WEAK u8 RachFlagCount = 0;
DIN_WEAK u16 v_dsp_fwm_version = 0;
DIN_WEAK u8 v_dsp_PhysicalTrace[DIN_DSP_TRACE_SIZE];
DIN_WEAK void DSP7_11DumpFirmwareToRam() {}
// The DSP result treatment hands the result interrupt to its slot.
DIN_WEAK void DSP0_4ResultTreatment() { p_din_AddressDspResultInt(); }
DIN_WEAK __attribute__((section("din_reset_ram"))) u32 v_HistoryMsgIdx;
DIN_WEAK __attribute__((section("din_reset_ram"))) u8 v_HistoryFrame[256];
DIN_WEAK __attribute__((section("din_reset_ram"))) u8 v_HistoryTxRx[256];
DIN_WEAK __attribute__((section("din_reset_ram"))) u8 v_HistoryTypeLen[256];
DIN_WEAK __attribute__((section("din_reset_ram"))) u8 v_HistoryMsgPtr[256];
DIN_WEAK u8 v_dpw_DSPSleep = 1;
DIN_WEAK void dpw0_12WakeUpTreatment() {}
DIN_WEAK void dkb0_0Interrupt() {}
DIN_WEAK void dsmc0_0SIMStatInterrupt() {}
DIN_WEAK void dsmc0_1DMAStatInterrupt() {}
DIN_WEAK void dsmc0_2TimerInterrupt() {}
DIN_WEAK void lcd_MainInit() {}
DIN_WEAK void lcd_InitScreen() {}
DIN_WEAK u8 v_hen_KeyLockTimerStatus = 0;
DIN_WEAK u32 v_hen_KeyLockTimerStartTick = 0;
DIN_WEAK u32 v_hen_KeyLockTimerExpireedTick = 0;
