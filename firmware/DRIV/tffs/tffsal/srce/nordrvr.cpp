// NOR flash hooks of the file system's volume and the NOR driver module.
//
// Each hook posts its request to the parameter-store process, which drives the
// flash one operation at a time, and waits on kernel semaphore 10 for the
// outcome; while TAT_Mode is 1 the operation runs in the calling task.
#include "din3def.h"
#include "hfd1fmm.h"
#include "tffsal.h"

int write_byte(u32 vp_Address, u8 vp_Data, void*) {
  return htf0_Request(MOBI_TFFS_WRITE_BYTE_REQ, nullptr, vp_Address, vp_Data);
}

int write_page(const u8* pp_Buffer, u32 vp_Address, void*) {
  // The request carries the caller's buffer; the parameter-store process only reads it.
  return htf0_Request(MOBI_TFFS_WRITE_PAGE_REQ, const_cast<u8*>(pp_Buffer), vp_Address, 0);
}

int read_page(u8* pp_Buffer, u32 vp_Address, void*) {
  din3_KickWatchdog();
  return htf0_Request(MOBI_TFFS_READ_PAGE_REQ, pp_Buffer, vp_Address, 0);
}

int erase_block(u32 vp_Address, void*) { return htf0_Request(MOBI_TFFS_ERASE_BLOCK_REQ, nullptr, vp_Address, 0); }

int page_erased(u32 vp_Address, void*) { return htf0_Request(MOBI_TFFS_PAGE_ERASE_CHK_REQ, nullptr, vp_Address, 0); }

namespace {
// The "app" volume: 14 blocks of 64 KB from 0x6A0000, pages of 256 bytes.
const FfsVol k_AppVolume = {
    "app", 2, 65536, 256, 14, 0x6A0000, nullptr, 1, {write_byte, write_page, read_page, erase_block, page_erased},
};
}  // namespace

void* NorDriverModule(int vp_Request) {
  if (vp_Request == 0 && FfsAddVol(&k_AppVolume) != 0) din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x41000501);
  return nullptr;
}

void* NorMbcDriverModule(int vp_Request) { return NorDriverModule(vp_Request); }

extern const t_FfsModuleEntry ModuleList_Stage1[3] = {FfsModule, NorDriverModule, nullptr};
