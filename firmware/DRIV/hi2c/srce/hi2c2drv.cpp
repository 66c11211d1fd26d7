// I2C controller and DMA driving: start, stop, the interrupt treatments and
// the polled transfers of the start-up.
#include "basictypes.h"
#include "hi2c_priv.h"

// Drives the bus in two ways. For queued requests, the handlers fill the shared context and send a
// start; controller interrupts then carry the address phase forward by status code, the DMA moves
// the data, and its end or a failure raises an event for the HI2C task. The polled transfers take
// similar bus steps by watching the flag in bounded loops, using neither the context nor the DMA.
// Both ways write the same control register, so a polled transfer must not run while a queued one
// is in progress.
void hi2c2_1InitController() {
  // Enabled with the stop bit set; start, flag and acknowledge cleared; rate kept.
  hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) | 0x50));
  hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & 0xD3));
}

void hi2c2_2StartCondition() {
  hw_write8(HI2C_CONTROL, static_cast<u8>((hw_read8(HI2C_CONTROL) & 0xF7) | HI2C_CTRL_START));
}

void hi2c2_3StopCondition() { hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) | HI2C_CTRL_STOP)); }

void hi2c2_4InitDma() { hw_write16(HI2C_DMA_CONTROL, 0); }

// Event 0 is what the wait state takes as the end of a transfer, failed ones included; the
// caller's status byte tells the outcomes apart.
void hi2c2_5RaiseEnd() { RtkSetEvent(v_hi2c_TaskNumber, 0); }

static void hi2c2_6ClearFlag() { hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~HI2C_CTRL_FLAG)); }

// Loads the DMA channel for the noted buffer and starts it in the given mode.
static void hi2c2_9LoadDma(u16 vp_Mode) {
  u32 v_Addr = hw_dma_bind(pp_hi2c_Data, v_hi2c_Length);
  u32 v_Saved = mc_rtk_save_disable_all_int();
  u16 v_Guard = hw_read16(HI2C_DMA_GUARD);
  hw_write16(HI2C_DMA_GUARD, static_cast<u16>(v_Guard & ~0x0003));
  // The channel is stopped before its address and length change, and the mode that starts it is
  // written after them.
  hw_write16(HI2C_DMA_CONTROL, 0);
  hw_write16(HI2C_DMA_ADDR_HIGH, static_cast<u16>(v_Addr >> 16));
  hw_write16(HI2C_DMA_ADDR_LOW, static_cast<u16>(v_Addr));
  hw_write16(HI2C_DMA_LENGTH, v_hi2c_Length);
  hw_write16(HI2C_DMA_CONTROL, vp_Mode);
  hw_write16(HI2C_DMA_GUARD, v_Guard);
  mc_rtk_restore_all_int(v_Saved);
}

// Ends a presence test with the given answer.
static void hi2c2_10EndPresenceTest(u8 vp_Present) {
  *pp_hi2c_Status = vp_Present;
  hi2c2_3StopCondition();
  hi2c2_5RaiseEnd();
}

// A failed transfer: stop the channel and the bus, start afresh, tell the task.
static void hi2c2_13Abort() {
  u32 v_Saved = mc_rtk_save_disable_all_int();
  hw_write16(HI2C_DMA_CONTROL, static_cast<u16>(hw_read16(HI2C_DMA_CONTROL) & ~(HI2C_DMA_END | HI2C_DMA_END_READ)));
  mc_rtk_restore_all_int(v_Saved);
  hi2c2_3StopCondition();
  hi2c2_1InitController();
  hi2c2_4InitDma();
  v_hi2c_Defense = 1;
  hi2c2_5RaiseEnd();
  *pp_hi2c_Status = 0;
}

void hi2c2_7InterruptTreatment() {
  u8 v_Status = hw_read8(HI2C_STATUS);
  u8 v_Ctrl = hw_read8(HI2C_CONTROL);
  if (!v_hi2c_TransfertInProgress) {
    // Nothing is expected: a flag raised outside a transfer (a glitch on the
    // bus) is dropped here, or its level would keep the interrupt asserted.
    if (v_Ctrl & HI2C_CTRL_FLAG) {
      hi2c2_3StopCondition();
      hi2c2_1InitController();
    }
    return;
  }
  switch (v_Status) {
    case 0x08: {
      u32 v_Saved = mc_rtk_save_disable_int();
      // The request handlers cleared bit 0 of the slave address, so the direction fits there:
      // slave 0xA0 goes out as 0xA1 for a read.
      hw_write8(HI2C_DATA, static_cast<u8>(v_hi2c_Slave | v_hi2c_Direction));
      // Start is cleared together with the flag; left set, it would ask for a repeated start after
      // the address.
      hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~(HI2C_CTRL_START | HI2C_CTRL_FLAG)));
      mc_rtk_restore_int(v_Saved);
      return;
    }
    case 0x18:
      if (v_hi2c_TestSlave) {
        hi2c2_10EndPresenceTest(1);
        return;
      }
      // The channel is loaded before the flag is cleared, because clearing the flag lets the bus
      // go on to the data.
      hi2c2_9LoadDma(HI2C_DMA_WRITE);
      hi2c2_6ClearFlag();
      return;
    case 0x40:
      if (v_hi2c_TestSlave) {
        hi2c2_10EndPresenceTest(1);
        return;
      }
      // A one-byte read must not acknowledge its only byte, since that byte is also the last;
      // longer reads begin with acknowledge on.
      if (v_hi2c_Length > 1)
        hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) | HI2C_CTRL_ACK));
      else
        hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~HI2C_CTRL_ACK));
      hi2c2_9LoadDma(HI2C_DMA_READ);
      hi2c2_6ClearFlag();
      return;
    case 0x20:
    case 0x48:
      // In a presence test a refused address is a valid answer, so it ends normally with 0; in a
      // transfer it is a failure.
      if (v_hi2c_TestSlave) {
        hi2c2_10EndPresenceTest(0);
        return;
      }
      hi2c2_13Abort();
      return;
    case 0x28:
    case 0x50:
    case 0xF8:
      return;
    default:
      hi2c2_13Abort();
      return;
  }
}

void hi2c2_8DmaInterruptTreatment() {
  u16 v_Dma = hw_read16(HI2C_DMA_CONTROL);
  if (v_Dma & HI2C_DMA_ERROR) {
    din3_0GeneralDefense(DIN_BLOCKING, HI2C_ERR_DMA);
    return;
  }
  // A read has ended only when both end bits are set: 0x0609 counts, 0x0601 does not. A write
  // needs bit 0 alone, as in 0x0201.
  bool v_End = (v_Dma & HI2C_DMA_READ_DIR)
                   ? (v_Dma & (HI2C_DMA_END | HI2C_DMA_END_READ)) == (HI2C_DMA_END | HI2C_DMA_END_READ)
                   : (v_Dma & HI2C_DMA_END) != 0;
  if (!v_End) return;
  hw_write16(HI2C_DMA_CONTROL, 0);
  // An end that belongs to no transfer (a glitch) is cleared and dropped.
  if (v_hi2c_TransfertInProgress) hi2c2_5RaiseEnd();
}

// ---- Polled transfers ------------------------------------------------------

static bool hi2c2_14WaitFlag(unsigned vp_Polls) {
  for (unsigned i = 0; i < vp_Polls; ++i)
    if (hw_read8(HI2C_CONTROL) & HI2C_CTRL_FLAG) return true;
  return false;
}

// The status is compared once, when the flag rises, so a wrong status fails at once instead of
// using up the remaining polls.
static bool hi2c2_15WaitStatus(u8 vp_Expected, unsigned vp_Polls) {
  return hi2c2_14WaitFlag(vp_Polls) && hw_read8(HI2C_STATUS) == vp_Expected;
}

// Completion of a stop is looked for in the status, where 0xF8 means idle, not in the flag.
static bool hi2c2_16WaitIdle(unsigned vp_Polls) {
  for (unsigned i = 0; i < vp_Polls; ++i)
    if (hw_read8(HI2C_STATUS) == 0xF8) return true;
  return false;
}

// The byte must be in the data register before the flag is cleared, as that lets the controller
// send it.
static void hi2c2_17Send(u8 vp_Byte) {
  hw_write8(HI2C_DATA, vp_Byte);
  hi2c2_6ClearFlag();
}

static void hi2c2_18Release() {
  hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~HI2C_CTRL_ENABLE));
  hw_write8(HI2C_CONTROL, 0);
}

// The address is sent as given, so bit 0 of slave must be clear: with it set, the acknowledge
// status would not be the expected 0x18. A length of 0 sends the address alone and returns 1 if it
// was acknowledged.
u8 hi2c2_11WriteByPolling(u8 slave, u16 length, const u8* data) {
  hw_write8(HI2C_CONTROL, 0x53);
  hi2c2_2StartCondition();
  bool v_Ok = hi2c2_15WaitStatus(0x08, 255);
  if (v_Ok) {
    hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~HI2C_CTRL_START));
    hi2c2_17Send(slave);
    v_Ok = hi2c2_15WaitStatus(0x18, 255);
  }
  for (u16 i = 0; v_Ok && i < length; ++i) {
    hi2c2_17Send(data[i]);
    v_Ok = hi2c2_15WaitStatus(0x28, 256);
  }
  // The stop also frees a bus left after a refused step.
  hi2c2_3StopCondition();
  // These reads only pass time, so that the stop can go out before the controller is disabled.
  for (unsigned i = 0; i < 255; ++i) (void)hw_read8(HI2C_CONTROL);
  hi2c2_18Release();
  return v_Ok ? 1 : 0;
}

u8 hi2c2_12ReadByPolling(u8 slave, u8 reg, u8* out) {
  hw_write8(HI2C_CONTROL, 0x53);
  hi2c2_2StartCondition();
  bool v_Ok = hi2c2_15WaitStatus(0x08, 512);
  if (v_Ok) {
    hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~HI2C_CTRL_START));
    hi2c2_17Send(static_cast<u8>(slave & 0xFE));
    v_Ok = hi2c2_15WaitStatus(0x18, 512);
  }
  if (v_Ok) {
    hi2c2_17Send(reg);
    v_Ok = hi2c2_15WaitStatus(0x28, 512);
  }
  if (v_Ok) {
    // The register number goes out in a write transfer of its own, ended by a stop; the read
    // starts afresh once the bus is idle.
    hi2c2_3StopCondition();
    v_Ok = hi2c2_16WaitIdle(512);
  }
  if (v_Ok) {
    // The mask 0xE7 clears stop and flag while start is set, so the next wait cannot take the old
    // flag for the new start.
    hw_write8(HI2C_CONTROL, static_cast<u8>((hw_read8(HI2C_CONTROL) & 0xE7) | HI2C_CTRL_START));
    v_Ok = hi2c2_15WaitStatus(0x08, 512);
  }
  if (v_Ok) {
    hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~HI2C_CTRL_START));
    hi2c2_17Send(static_cast<u8>(slave | 1));
    v_Ok = hi2c2_15WaitStatus(0x40, 512);
  }
  if (v_Ok) {
    // One byte: received without acknowledge (status 0x58).
    hw_write8(HI2C_CONTROL, static_cast<u8>(hw_read8(HI2C_CONTROL) & ~(HI2C_CTRL_FLAG | HI2C_CTRL_ACK)));
    v_Ok = hi2c2_15WaitStatus(0x58, 512);
    if (v_Ok) *out = hw_read8(HI2C_DATA);
    hi2c2_6ClearFlag();
  }
  hi2c2_3StopCondition();
  // A failed wait here returns 0 even though *out may already be written, so callers must go by
  // the return value.
  if (!hi2c2_16WaitIdle(512)) v_Ok = false;
  hi2c2_18Release();
  return v_Ok ? 1 : 0;
}
