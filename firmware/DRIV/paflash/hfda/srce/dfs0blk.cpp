// Trace and crash blocks, written with the Intel-style command set. On the
// handset these routines are copied into RAM and run there with every interrupt
// masked (the flash cannot be read while it programs); on this board the code
// does not live in the flash, so the RAM buffer argument is accepted and unused.
#include "basictypes.h"
#include "dfd0nor.h"
#include "hw.h"
#include "rtkgener.h"

namespace {

constexpr u8 kStatusReady = 0x80;
constexpr u8 kStatusErrors = 0x30;  // erase (5) and program (4) errors

u8 wait_ready(u32 a) {
  hw_write16(a, 0x70);
  u8 st = 0;
  for (u32 spent = 0; dfd0_PollPause(&spent);) {
    st = static_cast<u8>(hw_read16(a));
    if (st & kStatusReady) break;
  }
  return st;
}

u8 dfs0_1EraseBlock(u32 a) {
  hw_write16(a, 0x60);
  hw_write16(a, 0xD0);  // unlock
  hw_write16(a, 0x20);
  hw_write16(a, 0xD0);  // erase
  u8 st = wait_ready(a);
  hw_write16(a, 0x50);
  hw_write16(a, 0xFF);  // read array
  return (st & kStatusErrors) ? 2 : 1;
}

u8 dfs0_3WriteBlockFlash(u32 a, const u8* data, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    u32 at = a + 2 * i;
    u16 v = static_cast<u16>(data[2 * i] << 8 | data[2 * i + 1]);
    if ((at & 1) != 0 || (v & static_cast<u16>(~hw_read16(at))) != 0) return 3;
    hw_write16(at, 0x60);
    hw_write16(at, 0xD0);
    hw_write16(at, 0x40);
    hw_write16(at, v);
    u8 st = wait_ready(at);
    hw_write16(at, 0x50);
    hw_write16(at, 0xFF);
    if (st & kStatusErrors) return 2;
  }
  return 1;
}

}  // namespace

u8 dfs0_0EraseBlockInRam(u32 vp_BlockAddress, u8*) {
  if (dfd0_30invalidRange(vp_BlockAddress, 2)) return 2;
  t_RtkStatusWord sr = mc_rtk_save_disable_all_int();
  u8 r = dfs0_1EraseBlock(vp_BlockAddress);
  mc_rtk_restore_all_int(sr);
  return r;
}

u8 dfs0_2WriteBlockFlashInRam(u32 vp_BlockAddress, const u8* pp_Data, u32 vp_LengthHalfwords, u8*) {
  if (dfd0_30invalidRange(vp_BlockAddress, 2 * vp_LengthHalfwords)) return 3;
  t_RtkStatusWord sr = mc_rtk_save_disable_all_int();
  u8 r = dfs0_3WriteBlockFlash(vp_BlockAddress, pp_Data, vp_LengthHalfwords);
  mc_rtk_restore_all_int(sr);
  return r;
}

void dfs0_4CopyBlockFlashToRAM(u32 vp_Address, u8* pp_Buffer, u32 vp_LengthHalfwords) {
  dfd0_0Read(vp_Address, pp_Buffer, vp_LengthHalfwords);
}

bool dfs0_5VirginFlashBlock(u32 vp_Address, u32 vp_LengthHalfwords) {
  for (u32 i = 0; i < vp_LengthHalfwords; ++i)
    if (hw_read16(vp_Address + 2 * i) != 0xFFFF) return false;
  return true;
}

u8 dfs1_0trace(u8 vp_Index, const u32* pp_LengthHalfwords, const u8* pp_Data, u8* pp_RamBuffer) {
  u32 block;
  switch (vp_Index) {
    case 251:
      block = 0x790000;
      break;
    case 253:
      block = 0x78B000;
      break;
    case 255:
      block = 0x780000;
      break;
    default:
      return 2;  // 250, 252 and 254 name a block in the code area
  }
  u32 n = *pp_LengthHalfwords;
  if (!dfs0_5VirginFlashBlock(block, n) && dfs0_0EraseBlockInRam(block, pp_RamBuffer) != 1) return 2;
  return dfs0_2WriteBlockFlashInRam(block, pp_Data, n, pp_RamBuffer) == 1 ? 1 : 2;
}
