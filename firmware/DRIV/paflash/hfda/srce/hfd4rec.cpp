// Recovery of failed parameter-store writes: the logical sector is compacted
// into the spare with the pending change applied; a failure here means broken
// flash (erase what was being written and restart the handset).
#include "dfd0nor.h"
#include "hfd2pro.h"
#include "hfd3sect.h"
#include "din3def.h"

namespace {

std::uint32_t recover(std::uint8_t vp_Sector, const t_hfd_Update* pp_Update) {
  std::uint32_t spare = a_EraseSector[a_SectorType[vp_Sector] == 0 ? 0 : 1];
  std::uint32_t old = hfd3_3BuildIntoSpare(vp_Sector, pp_Update);
  if (old == HFD_NONE) {
    hfd4_30ManageError(spare);
    return HFD_NONE;
  }
  return old;
}

}  // namespace

void hfd4_30ManageError(std::uint32_t vp_Address) {
  if (vp_Address != HFD_NONE) dfd0_4StartAndCheckEraseBlock(vp_Address);
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_MANAGE);
}

std::uint32_t hfd4_2CleanUpSector(std::uint8_t vp_Sector) { return recover(vp_Sector, nullptr); }

std::uint32_t hfd4_3SaveRamError(std::uint8_t vp_Sector, std::uint8_t vp_Section, std::uint8_t* pp_WorkingCopy) {
  t_hfd_Update up{vp_Section, HFD_SRC_RECORD, pp_WorkingCopy, 0};
  pp_WorkingCopy[0] =
      hfd2_5ComputesChecksum(pp_WorkingCopy + 1, static_cast<std::uint16_t>(hee_SectionSize(vp_Section) - 1));
  return recover(vp_Sector, &up);
}

std::uint32_t hfd4_0SaveError(std::uint8_t vp_Sector, std::uint16_t vp_BlockName, const std::uint8_t* pp_Block) {
  t_hfd_Update up{static_cast<std::uint8_t>(vp_BlockName >> 8), HFD_SRC_SPLICE, pp_Block, vp_BlockName};
  if ((vp_BlockName & 0xFF) == 0) up.v_Kind = HFD_SRC_RECORD;
  return recover(vp_Sector, &up);
}

std::uint32_t hfd4_5UpdateError(std::uint8_t vp_Sector, std::uint8_t vp_Section, const std::uint8_t* pp_Sealed) {
  t_hfd_Update up{vp_Section, HFD_SRC_SEALED, pp_Sealed, 0};
  return recover(vp_Sector, &up);
}
