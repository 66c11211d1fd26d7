// Trace and crash blocks, written with the Intel-style command set. On the
// handset these routines are copied into RAM and run there with every interrupt
// masked (the flash cannot be read while it programs); on this board the code
// does not live in the flash, so the RAM buffer argument is accepted and unused.
#include "dfd0nor.h"
#include "hw.h"
#include "rtkgener.h"

namespace {

constexpr std::uint8_t kStatusReady = 0x80;
constexpr std::uint8_t kStatusErrors = 0x30;  // erase (5) and program (4) errors

std::uint8_t wait_ready(std::uint32_t a) {
  hw_write16(a, 0x70);
  std::uint8_t st = 0;
  for (std::uint32_t spent = 0; dfd0_PollPause(&spent);) {
    st = static_cast<std::uint8_t>(hw_read16(a));
    if (st & kStatusReady) break;
  }
  return st;
}

std::uint8_t dfs0_1EraseBlock(std::uint32_t a) {
  hw_write16(a, 0x60);
  hw_write16(a, 0xD0);  // unlock
  hw_write16(a, 0x20);
  hw_write16(a, 0xD0);  // erase
  std::uint8_t st = wait_ready(a);
  hw_write16(a, 0x50);
  hw_write16(a, 0xFF);  // read array
  return (st & kStatusErrors) ? 2 : 1;
}

std::uint8_t dfs0_3WriteBlockFlash(std::uint32_t a, const std::uint8_t* data, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t at = a + 2 * i;
    std::uint16_t v = static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
    if ((at & 1) != 0 || (v & static_cast<std::uint16_t>(~hw_read16(at))) != 0) return 3;
    hw_write16(at, 0x60);
    hw_write16(at, 0xD0);
    hw_write16(at, 0x40);
    hw_write16(at, v);
    std::uint8_t st = wait_ready(at);
    hw_write16(at, 0x50);
    hw_write16(at, 0xFF);
    if (st & kStatusErrors) return 2;
  }
  return 1;
}

}  // namespace

std::uint8_t dfs0_0EraseBlockInRam(std::uint32_t vp_BlockAddress, std::uint8_t*) {
  if (dfd0_30invalidRange(vp_BlockAddress, 2)) return 2;
  t_RtkStatusWord sr = mc_rtk_save_disable_all_int();
  std::uint8_t r = dfs0_1EraseBlock(vp_BlockAddress);
  mc_rtk_restore_all_int(sr);
  return r;
}

std::uint8_t dfs0_2WriteBlockFlashInRam(std::uint32_t vp_BlockAddress, const std::uint8_t* pp_Data,
                                        std::uint32_t vp_LengthHalfwords, std::uint8_t*) {
  if (dfd0_30invalidRange(vp_BlockAddress, 2 * vp_LengthHalfwords)) return 3;
  t_RtkStatusWord sr = mc_rtk_save_disable_all_int();
  std::uint8_t r = dfs0_3WriteBlockFlash(vp_BlockAddress, pp_Data, vp_LengthHalfwords);
  mc_rtk_restore_all_int(sr);
  return r;
}

void dfs0_4CopyBlockFlashToRAM(std::uint32_t vp_Address, std::uint8_t* pp_Buffer, std::uint32_t vp_LengthHalfwords) {
  dfd0_0Read(vp_Address, pp_Buffer, vp_LengthHalfwords);
}

bool dfs0_5VirginFlashBlock(std::uint32_t vp_Address, std::uint32_t vp_LengthHalfwords) {
  for (std::uint32_t i = 0; i < vp_LengthHalfwords; ++i)
    if (hw_read16(vp_Address + 2 * i) != 0xFFFF) return false;
  return true;
}

std::uint8_t dfs1_0trace(std::uint8_t vp_Index, const std::uint32_t* pp_LengthHalfwords, const std::uint8_t* pp_Data,
                         std::uint8_t* pp_RamBuffer) {
  std::uint32_t block;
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
  std::uint32_t n = *pp_LengthHalfwords;
  if (!dfs0_5VirginFlashBlock(block, n) && dfs0_0EraseBlockInRam(block, pp_RamBuffer) != 1) return 2;
  return dfs0_2WriteBlockFlashInRam(block, pp_Data, n, pp_RamBuffer) == 1 ? 1 : 2;
}
