// NOR flash driver (JEDEC command set) and the file system's flash operations.
#include "basictypes.h"
#include "dfd0nor.h"

#include "din3def.h"
#include "hw.h"
#include "rtkgener.h"

namespace {

constexpr u32 kUnlockA = 0xAAA;  // word 0x555
constexpr u32 kUnlockB = 0x554;  // word 0x2AA
constexpr u16 kDq7 = 0x80, kDq6 = 0x40, kDq5 = 0x20;
// Bound on erase re-issues so a broken device cannot hang the task (each
// attempt's polling is bounded by dfd0_PollPause).
constexpr int kMaxEraseAttempts = 16;

bool in_range(u32 a) { return a >= DFD_WRITABLE_START && a < DFD_WRITABLE_END; }

void unprotect(u32 a) {
  hw_write16(kUnlockA, 0x60);
  hw_write16(kUnlockA, 0x60);
  hw_write16((a & ~0xFFu) + 0x84, 0x60);
}

void erase_command(u32 a) {
  t_RtkStatusWord sr = mc_rtk_save_disable_all_int();  // the command cycles must not be split
  hw_write16(kUnlockA, 0xAA);
  hw_write16(kUnlockB, 0x55);
  hw_write16(kUnlockA, 0x80);
  hw_write16(kUnlockA, 0xAA);
  hw_write16(kUnlockB, 0x55);
  hw_write16(a, 0x30);
  mc_rtk_restore_all_int(sr);
}

}  // namespace

bool dfd0_PollPause(u32* pp_SpentRounds) {
  if (*pp_SpentRounds >= DFD_POLL_LIMIT_ROUNDS) return false;
  u32 v_Rounds = *pp_SpentRounds / 8;
  if (v_Rounds < DFD_POLL_MIN_ROUNDS) v_Rounds = DFD_POLL_MIN_ROUNDS;
  if (v_Rounds > DFD_POLL_MAX_ROUNDS) v_Rounds = DFD_POLL_MAX_ROUNDS;
  hw_busy_wait(v_Rounds);
  *pp_SpentRounds += v_Rounds;
  return true;
}

u8 dfd0_ReadByte(u32 a) { return hw_read8(a); }
u16 dfd0_ReadHalf(u32 a) { return hw_read16(a); }
u32 dfd0_ReadWord(u32 a) { return hw_read32(a); }

u8 dfd0_30invalidRange(u32 vp_Address, u32 vp_Length) {
  if (vp_Length == 0) return in_range(vp_Address) ? 0 : 1;
  u64 end = static_cast<u64>(vp_Address) + vp_Length;
  return (vp_Address >= DFD_WRITABLE_START && end <= DFD_WRITABLE_END) ? 0 : 1;
}

u8 dfd0_0WriteWordFlash(u32 vp_Address, u16 vp_Value) {
  if ((vp_Address & 1) != 0 || !in_range(vp_Address)) return DFD_FAILED;
  u16 current = hw_read16(vp_Address);
  if ((vp_Value & static_cast<u16>(~current)) != 0) return DFD_FAILED;
  unprotect(vp_Address);
  t_RtkStatusWord sr = mc_rtk_save_disable_all_int();
  hw_write16(kUnlockA, 0xAA);
  hw_write16(kUnlockB, 0x55);
  hw_write16(kUnlockA, 0xA0);
  hw_write16(vp_Address, vp_Value);
  mc_rtk_restore_all_int(sr);
  for (u32 spent = 0; dfd0_PollPause(&spent);) {
    u16 a = hw_read16(vp_Address);
    u16 b = hw_read16(vp_Address);
    if (((a ^ b) & kDq6) == 0) return hw_read16(vp_Address) == vp_Value ? DFD_OK : DFD_FAILED;
    if (b & kDq5) {
      a = hw_read16(vp_Address);
      b = hw_read16(vp_Address);
      if ((a ^ b) & kDq6) {
        hw_write16(vp_Address, 0xF0);
        return DFD_FAILED;
      }
    }
  }
  hw_write16(vp_Address, 0xF0);
  return DFD_FAILED;
}

u8 dfd0_1WriteDataFlash(u32 vp_Address, const u8* pp_Source, u32 vp_Count) {
  for (u32 i = 0; i < vp_Count; ++i) {
    u16 v = static_cast<u16>(pp_Source[2 * i] << 8 | pp_Source[2 * i + 1]);
    if (dfd0_0WriteWordFlash(vp_Address + 2 * i, v) != DFD_OK) return DFD_FAILED;
  }
  return DFD_OK;
}

void dfd0_2StartEraseSector(u32 vp_Address) {
  if (!in_range(vp_Address)) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DFD_ERR_ERASE_RANGE);
    return;
  }
  unprotect(vp_Address);
  erase_command(vp_Address);
}

u8 dfd0_3CheckEraseSector(u32 vp_Address) {
  u16 w = hw_read16(vp_Address);
  if (w & kDq7) return DFD_ERASE_DONE;
  if ((w & kDq5) == 0) return DFD_ERASE_RUNNING;
  w = hw_read16(vp_Address);
  if ((w & kDq7) && w == 0xFFFF) return DFD_ERASE_DONE;
  hw_write16(vp_Address, 0xF0);
  return DFD_ERASE_FAILED;
}

bool dfd0_4StartAndCheckEraseBlock(u32 vp_Address) {
  if (!in_range(vp_Address)) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DFD_ERR_ERASE_BLOCK_RANGE);
    return false;
  }
  for (int attempt = 0; attempt < kMaxEraseAttempts; ++attempt) {
    unprotect(vp_Address);
    erase_command(vp_Address);
    for (u32 spent = 0; dfd0_PollPause(&spent);) {
      u16 a = hw_read16(vp_Address);
      u16 b = hw_read16(vp_Address);
      if (((a ^ b) & kDq6) == 0) {
        if (hw_read16(vp_Address) == 0xFFFF) return true;
        break;
      }
      if (b & kDq5) {
        hw_write16(vp_Address, 0xF0);  // time-out: reset and issue the erase again
        break;
      }
    }
  }
  return false;
}

bool dfd0_Mbox_StartAndCheckEraseBlock(u32 vp_Address) { return dfd0_4StartAndCheckEraseBlock(vp_Address); }

void dfd0_0Read(u32 vp_Address, u8* pp_Buffer, u32 vp_Count) {
  u32 i = 0;
  if ((vp_Address & 3) == 0) {
    for (; i + 2 <= vp_Count; i += 2) {
      u32 w = hw_read32(vp_Address + 2 * i);
      pp_Buffer[2 * i] = static_cast<u8>(w >> 24);
      pp_Buffer[2 * i + 1] = static_cast<u8>(w >> 16);
      pp_Buffer[2 * i + 2] = static_cast<u8>(w >> 8);
      pp_Buffer[2 * i + 3] = static_cast<u8>(w);
    }
  }
  for (; i < vp_Count; ++i) {
    u16 v = hw_read16(vp_Address + 2 * i);
    pp_Buffer[2 * i] = static_cast<u8>(v >> 8);
    pp_Buffer[2 * i + 1] = static_cast<u8>(v);
  }
}

void dfd0_5GetFlashInfo(u16* pp_Manufacturer, u16* pp_Device) {
  hw_write16(kUnlockA, 0xAA);
  hw_write16(kUnlockB, 0x55);
  hw_write16(kUnlockA, 0x90);
  *pp_Manufacturer = hw_read16(0);
  *pp_Device = hw_read16(2);
  hw_write16(0, 0xF0);
  hw_write16(DFD_WRITABLE_START, 0xFF);
}

u16 dfd0_7VerifyFlashState(u32 vp_Address) {
  u16 a = hw_read16(vp_Address), b = hw_read16(vp_Address);
  for (u32 spent = 0; ((a ^ b) & kDq6) && dfd0_PollPause(&spent);) {
    a = b;
    b = hw_read16(vp_Address);
  }
  return b;
}

u16 toggle_read(u32 vp_Address) { return dfd0_7VerifyFlashState(vp_Address) & (kDq5 | 0x02); }

void MemoryMove(u8* pp_Destination, const u8* pp_Source, u32 vp_Length) {
  for (u32 i = 0; i < vp_Length; ++i) pp_Destination[i] = pp_Source[i];
}

// ---- File system flash operations ---------------------------------------------------

s32 dtf0_0write_byte(u32 vp_Address, u8 vp_Value, void*) {
  if (vp_Value == 0xFF) return 0;
  u32 half = vp_Address & ~1u;
  u16 old = hw_read16(half);
  u16 v = (vp_Address & 1) ? static_cast<u16>((old & 0xFF00) | (vp_Value & old & 0xFF))
                           : static_cast<u16>(((vp_Value << 8) & old & 0xFF00) | (old & 0xFF));
  return dfd0_0WriteWordFlash(half, v) == DFD_OK ? 0 : -1;
}

s32 dtf0_1write_page(const u8* pp_Source, u32 vp_Address, void*) {
  if (dfd0_1WriteDataFlash(vp_Address, pp_Source, DTF_PAGE_SIZE / 2) != DFD_OK) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DTF_ERR_WRITE_PAGE);
    return -1;
  }
  return 0;
}

s32 dtf0_2read_page(u8* pp_Destination, u32 vp_Address, void*) {
  dfd0_0Read(vp_Address, pp_Destination, DTF_PAGE_SIZE / 2);
  return 0;
}

s32 dtf0_3erase_block(u32 vp_Address, void*) {
  dfd0_2StartEraseSector(vp_Address);
  return 0;
}

s32 dtf0_4page_erased(u32 vp_Address, void*) {
  for (u32 i = 0; i < DTF_PAGE_SIZE; i += 2)
    if (hw_read16(vp_Address + i) != 0xFFFF) return 0;
  return 1;
}
