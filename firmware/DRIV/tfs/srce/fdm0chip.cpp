// NAND chip driver on the 16-bit bus, and the page ECC.
#include <cstring>

#include "fdm.h"
#include "hw.h"

namespace {

constexpr u32 kData = FM_BUS_BASE + 0, kCommand = FM_BUS_BASE + 4, kAddress = FM_BUS_BASE + 8;
constexpr unsigned kProgramPolls = 1000, kErasePolls = 6000, kIdReads = 5;
bool gv_fm_EccOn = true;

void cmd(u8 v) { hw_write16(kCommand, v); }
void addr(u8 v) { hw_write16(kAddress, v); }

// Polls the status register until the chip is ready; true when the operation failed.
bool wait_ready_failed(unsigned polls) {
  cmd(0x70);
  for (unsigned i = 0; i < polls; ++i) {
    const u16 s = hw_read16(kData);
    if (s & 0x40) return (s & 0x01) != 0;
    hw_busy_wait(1);
  }
  return true;
}

const u8 kAreaCommand[3] = {0x00, 0x01, 0x50};
const unsigned kAreaSize[3] = {FM_PAGE_SIZE, FM_PAGE_SIZE - 256, FM_SPARE_SIZE};

void start_read(u32 page, int area) {
  cmd(kAreaCommand[area]);
  addr(0);
  addr(static_cast<u8>(page));
  addr(static_cast<u8>(page >> 8));
}

u8 parity8(u8 v) {
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return v & 1;
}

u32 ecc_raw(const u8* d) {
  // Bits 0-8: parity of the bytes whose index has bit k set; 9-17: clear.
  // Bits 18-20: parity of the bit columns whose number has bit j set; 21-23: clear.
  u32 odd = 0, even = 0;
  u8 columns = 0;
  for (unsigned i = 0; i < FM_DATA_SIZE; ++i) {
    columns ^= d[i];
    if (parity8(d[i])) {
      odd ^= i;
      even ^= ~i & 0x1FF;
    }
  }
  u32 cp_odd = 0, cp_even = 0;
  for (unsigned b = 0; b < 8; ++b)
    if (columns >> b & 1) {
      cp_odd ^= b;
      cp_even ^= ~b & 7;
    }
  return odd | even << 9 | cp_odd << 18 | cp_even << 21;
}

}  // namespace

void FM_EccCompute(const u8* pp_Data, u8* pp_Ecc3) {
  const u32 e = ~ecc_raw(pp_Data) & 0xFFFFFF;
  pp_Ecc3[0] = static_cast<u8>(e >> 16);
  pp_Ecc3[1] = static_cast<u8>(e >> 8);
  pp_Ecc3[2] = static_cast<u8>(e);
}

int FM_EccCorrect(u8* pp_Data, const u8* pp_Stored3) {
  const u32 stored = ~(static_cast<u32>(pp_Stored3[0]) << 16 | pp_Stored3[1] << 8 | pp_Stored3[2]) & 0xFFFFFF;
  const u32 s = stored ^ ecc_raw(pp_Data);
  if (s == 0) return 0;
  if (((s ^ s >> 9) & 0x1FF) == 0x1FF && ((s >> 18 ^ s >> 21) & 7) == 7) {
    pp_Data[s & 0x1FF] ^= static_cast<u8>(1u << (s >> 18 & 7));
    return 1;
  }
  if ((s & (s - 1)) == 0) return 2;  // one bit of the ECC itself
  return -1;
}

void Readx16(u8* pp_Buf, unsigned vp_Count) {
  for (unsigned i = 0; i + 1 < vp_Count; i += 2) {
    const u16 w = hw_read16(kData);
    pp_Buf[i] = static_cast<u8>(w >> 8);
    pp_Buf[i + 1] = static_cast<u8>(w);
  }
  if (vp_Count & 1) pp_Buf[vp_Count - 1] = static_cast<u8>(hw_read16(kData) >> 8);
}
void Read512Bx16(u8* pp_Buf) { Readx16(pp_Buf, 512); }
void Read16Bx16(u8* pp_Buf) { Readx16(pp_Buf, 16); }

static void Writex16(const u8* pp_Buf, unsigned vp_Count) {
  for (unsigned i = 0; i + 1 < vp_Count; i += 2) hw_write16(kData, static_cast<u16>(pp_Buf[i] << 8 | pp_Buf[i + 1]));
  // An odd length ends with 0xFF, which programs nothing.
  if (vp_Count & 1) hw_write16(kData, static_cast<u16>(pp_Buf[vp_Count - 1] << 8 | 0xFF));
}
void Write512Bx16(const u8* pp_Buf) { Writex16(pp_Buf, 512); }
void Write16Bx16(const u8* pp_Buf) { Writex16(pp_Buf, 16); }

int FM_OEMOpen() {
  cmd(0xFF);
  return FM_OK;
}

void FM_OEMECCEnable() { gv_fm_EccOn = true; }
void FM_OEMECCDisable() { gv_fm_EccOn = false; }
bool FM_OEMIsECCEnable() { return gv_fm_EccOn; }

int FM_OEMRead(u32 vp_Page, int vp_Area, u8* pp_Buf, unsigned vp_Length) {
  if (vp_Area < 0 || vp_Area > 2 || vp_Length > kAreaSize[vp_Area] || vp_Page >= FM_PHYS_BLOCKS * FM_PAGES_PER_BLOCK)
    return FM_BAD_READ_AREA;
  const bool checked = gv_fm_EccOn && vp_Area == 0 && vp_Length >= FM_DATA_SIZE;
  if (!checked) {
    start_read(vp_Page, vp_Area);
    Readx16(pp_Buf, vp_Length);
    return FM_OK;
  }
  u8 page[FM_PAGE_SIZE];
  start_read(vp_Page, 0);
  Readx16(page, FM_PAGE_SIZE);
  const int e = FM_EccCorrect(page, page + FM_DATA_SIZE + FM_SPARE_ECC);
  std::memcpy(pp_Buf, page, vp_Length);
  return e < 0 ? FM_ECC_UNCORRECTABLE : FM_OK;
}

int FM_OEMWrite(u32 vp_Page, int vp_Area, const u8* pp_Buf, unsigned vp_Length) {
  if (vp_Area < 0 || vp_Area > 2 || vp_Length > kAreaSize[vp_Area] || vp_Page >= FM_PHYS_BLOCKS * FM_PAGES_PER_BLOCK)
    return FM_BAD_READ_AREA;
  u8 page[FM_PAGE_SIZE];
  const u8* src = pp_Buf;
  unsigned n = vp_Length;
  if (gv_fm_EccOn && vp_Area == 0 && vp_Length >= FM_DATA_SIZE) {
    std::memset(page, 0xFF, sizeof page);
    std::memcpy(page, pp_Buf, vp_Length);
    FM_EccCompute(page, page + FM_DATA_SIZE + FM_SPARE_ECC);
    src = page;
    n = FM_PAGE_SIZE;
  }
  cmd(kAreaCommand[vp_Area]);
  cmd(0x80);
  addr(0);
  addr(static_cast<u8>(vp_Page));
  addr(static_cast<u8>(vp_Page >> 8));
  Writex16(src, n);
  cmd(0x10);
  return wait_ready_failed(kProgramPolls) ? FM_PROGRAM_FAILED : FM_OK;
}

int FM_OEMReadBlk(u32 vp_Block, u8* pp_Buf) {
  for (unsigned p = 0; p < FM_PAGES_PER_BLOCK; ++p)
    if (int r = FM_OEMRead(vp_Block * FM_PAGES_PER_BLOCK + p, 0, pp_Buf + p * FM_DATA_SIZE, FM_DATA_SIZE)) return r;
  return FM_OK;
}

int FM_OEMWriteBlk(u32 vp_Block, const u8* pp_Buf) {
  for (unsigned p = 0; p < FM_PAGES_PER_BLOCK; ++p)
    if (int r = FM_OEMWrite(vp_Block * FM_PAGES_PER_BLOCK + p, 0, pp_Buf + p * FM_DATA_SIZE, FM_DATA_SIZE)) return r;
  return FM_OK;
}

int FM_OEMEraseBlk(u32 vp_Block) {
  if (vp_Block >= FM_PHYS_BLOCKS) return FM_ERASE_FAILED;
  const u32 row = vp_Block * FM_PAGES_PER_BLOCK;
  cmd(0x60);
  addr(static_cast<u8>(row));
  addr(static_cast<u8>(row >> 8));
  cmd(0xD0);
  return wait_ready_failed(kErasePolls) ? FM_ERASE_FAILED : FM_OK;
}

bool FM_OEMIsBadBlk(u32 vp_Block) {
  if (vp_Block >= FM_PHYS_BLOCKS) return true;
  u8 spare[FM_SPARE_SIZE];
  start_read(vp_Block * FM_PAGES_PER_BLOCK, 2);
  Readx16(spare, FM_SPARE_SIZE);
  return spare[FM_SPARE_BAD] != 0xFF;
}

int FM_OEMReadXID(u8* pp_Maker, u8* pp_Device, u8* pp_UniqueId16) {
  cmd(0x90);
  addr(0);
  u8 maker = 0;
  for (unsigned i = 0; i < kIdReads && maker != 0xEC; ++i) maker = static_cast<u8>(hw_read16(kData));
  const u8 device = static_cast<u8>(hw_read16(kData));
  *pp_Maker = maker;
  *pp_Device = device;
  std::memset(pp_UniqueId16, 0xFF, 16);
  cmd(0xFF);
  if (maker != 0xEC || device != 0xA5) return FM_BAD_ID;
  cmd(0x30);
  cmd(0x65);
  cmd(0x00);
  addr(0);
  addr(0);
  addr(0);
  u8 area[256 + 8];
  Readx16(area, sizeof area);
  cmd(0xFF);
  bool signature = false;
  for (unsigned i = 256; i + 1 < sizeof area; i += 2)
    if (area[i] == 0x55 && area[i + 1] == 0xAA) signature = true;
  if (!signature) return FM_BAD_ID;
  for (unsigned c = 0; c < 8; ++c) {
    const u8* copy = area + 32 * c;
    bool ok = true;
    for (unsigned i = 0; i < 16 && ok; ++i) ok = static_cast<u8>(copy[i] + copy[16 + i]) == 0xFF;
    if (ok) {
      std::memcpy(pp_UniqueId16, copy, 16);
      return FM_OK;
    }
  }
  return FM_BAD_ID;
}
