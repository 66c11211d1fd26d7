// Recovery of failed parameter-store writes: the logical sector is compacted
// into the spare with the pending change applied; a failure here means broken
// flash (erase what was being written and restart the handset).
#include "basictypes.h"
#include "dfd0nor.h"
#include "hfd2pro.h"
#include "hfd3sect.h"
#include "din3def.h"

namespace {

u32 recover(u8 vp_Sector, const t_hfd_Update* pp_Update) {
  u32 spare = a_EraseSector[a_SectorType[vp_Sector] == 0 ? 0 : 1];
  u32 old = hfd3_3BuildIntoSpare(vp_Sector, pp_Update);
  if (old == HFD_NONE) {
    hfd4_30ManageError(spare);
    return HFD_NONE;
  }
  return old;
}

}  // namespace

void hfd4_30ManageError(u32 vp_Address) {
  if (vp_Address != HFD_NONE) dfd0_4StartAndCheckEraseBlock(vp_Address);
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_MANAGE);
}

u32 hfd4_2CleanUpSector(u8 vp_Sector) { return recover(vp_Sector, nullptr); }

u32 hfd4_3SaveRamError(u8 vp_Sector, u8 vp_Section, u8* pp_WorkingCopy) {
  t_hfd_Update up{vp_Section, HFD_SRC_RECORD, pp_WorkingCopy, 0};
  pp_WorkingCopy[0] = hfd2_5ComputesChecksum(pp_WorkingCopy + 1, static_cast<u16>(hee_SectionSize(vp_Section) - 1));
  return recover(vp_Sector, &up);
}

u32 hfd4_0SaveError(u8 vp_Sector, u16 vp_BlockName, const u8* pp_Block) {
  t_hfd_Update up{static_cast<u8>(vp_BlockName >> 8), HFD_SRC_SPLICE, pp_Block, vp_BlockName};
  if ((vp_BlockName & 0xFF) == 0) up.v_Kind = HFD_SRC_RECORD;
  return recover(vp_Sector, &up);
}

u32 hfd4_5UpdateError(u8 vp_Sector, u8 vp_Section, const u8* pp_Sealed) {
  t_hfd_Update up{vp_Section, HFD_SRC_SEALED, pp_Sealed, 0};
  return recover(vp_Sector, &up);
}
