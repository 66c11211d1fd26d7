// Library calls that save blocks: the RAM image changes at once and the
// parameter-store process is asked to write the section to flash.
#include "basictypes.h"
#include <cstring>

#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "hfd3sect.h"
#include "din3def.h"
#include "rtkconf.h"

namespace {

// Checks a save and returns the block's RAM address (none when refused).
u8* save_target(u16 vp_BlockName, const t_hee_BlockName** pp_Block) {
  // The high byte is the section and the low byte the block: 0x0F09 is block 9 of section 15.
  u8 s = static_cast<u8>(vp_BlockName >> 8);
  if (!hee_InRamImage(s)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SAVE_NOT_IN_IMAGE);
    return nullptr;
  }
  if (a_SectionToSector[s] == HEE_NO_SECTOR) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_SAVE_NO_SECTOR + s);
    return nullptr;
  }
  // The flash writer works from the working copy, so a section without one, such as section 0,
  // cannot be saved even though it has a RAM image.
  if (a_ConvertRamFmmTable[s] == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_SAVE_NO_COPY);
    return nullptr;
  }
  const t_hee_BlockName* b = hee_Block(vp_BlockName);
  if (b == nullptr || b->v_BlockOffset + b->v_BlockLength > hee_SectionSize(s)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SAVE_UNKNOWN_BLOCK);
    return nullptr;
  }
  *pp_Block = b;
  return a_hee_RamSection[s] + b->v_BlockOffset;
}

// Copies the data for the message before touching the RAM image, then sends that copy to FMM. The
// result is the block's address in the live RAM image, or null for a refused save. A block of
// length zero still gets a one-byte buffer.
u8* save(u16 vp_BlockName, const u8* pp_Data, u8 vp_Sync) {
  const t_hee_BlockName* b = nullptr;
  u8* p = save_target(vp_BlockName, &b);
  if (p == nullptr) return nullptr;
  // Two copies before returning (RAM image and message): the caller's buffer is free at once.
  auto* copy = static_cast<u8*>(RtkGetMemory(b->v_BlockLength ? b->v_BlockLength : 1));
  if (copy == nullptr) return p;
  std::memcpy(copy, pp_Data, b->v_BlockLength);
  // The source may be the block itself, as when hfd2_8SetDefaultRAMValues saves settings it has
  // just put in the image; memmove allows that overlap.
  std::memmove(p, pp_Data, b->v_BlockLength);
  auto* msg = static_cast<t_fmm_SaveBlockNameRamReq*>(RtkGetMemory(sizeof(t_fmm_SaveBlockNameRamReq)));
  if (msg == nullptr) {
    RtkReleaseMemory(copy);
    return p;
  }
  msg->s_MsgHeader.v_Length = sizeof(t_fmm_SaveBlockNameRamReq);
  msg->v_BlockName = vp_BlockName;
  msg->v_Synchronized = vp_Sync;
  msg->p_DataToWrite = copy;
  t_ProcessIdentity fmm = Rtk_Identity(0, PROCESS_FMM);
  Rtk05_2SendMsgToProcess(fmm, fmm, MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ, &msg->s_MsgHeader);
  return p;
}

}  // namespace

u8* hfd2_31SaveBlockNameInRamImage(u16 vp_BlockName, const u8* pp_Data) { return save(vp_BlockName, pp_Data, 0); }

u8* hfd2_33SaveBlockNameInRamImageSemaphore(u16 vp_BlockName, const u8* pp_Data) {
  if (RtkCurrentTask() == FMM_TASK) {
    // FMM's own task would wait for itself: save without waiting.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SYNC_IN_FMM_TASK);
    return save(vp_BlockName, pp_Data, 0);
  }
  u8* p = save(vp_BlockName, pp_Data, 1);
  // hfd1_40SaveIntoWorkingCopy counts this save, and its unit falls due once the marked sections
  // are in flash.
  if (p != nullptr) RtkSemConsume(FMM_SEM_SAVE);
  return p;
}

u8* hfd2_31SaveBlockNameInRamImage_2(u16 vp_BlockName, const u8* pp_Data) {
  const t_hee_BlockName* b = nullptr;
  u8* p = save_target(vp_BlockName, &b);
  // Changes the RAM image alone and asks for no flash write; hfd2_32WritePrepaidSection can follow
  // to have the whole section written.
  if (p != nullptr) std::memmove(p, pp_Data, b->v_BlockLength);
  return p;
}

void hfd2_32WritePrepaidSection(u16 vp_BlockName) {
  u8 s = static_cast<u8>(vp_BlockName >> 8);
  // The request is for a whole section, so 0x1500 passes this test and 0x1501 is refused.
  if ((vp_BlockName & 0xFF) != 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_PREPAID_INDEX);
    return;
  }
  if (!hee_InRamImage(s) || a_SectionToSector[s] == HEE_NO_SECTOR) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_PREPAID_SECTION);
    return;
  }
  auto* msg = static_cast<t_fmm_UpdateSectionReq*>(RtkGetMemory(sizeof(t_fmm_UpdateSectionReq)));
  if (msg == nullptr) return;
  msg->s_MsgHeader.v_Length = sizeof(t_fmm_UpdateSectionReq);
  // No data travels with the request: hfd1_8UpdateSectionWrite takes the RAM image as it stands at
  // the time of writing.
  msg->v_BlockNameSection = vp_BlockName;
  msg->v_Reply = 0;
  t_ProcessIdentity fmm = Rtk_Identity(0, PROCESS_FMM);
  Rtk05_2SendMsgToProcess(fmm, fmm, MOBI_FMM_UPDATE_SECTION_REQ, &msg->s_MsgHeader);
}
