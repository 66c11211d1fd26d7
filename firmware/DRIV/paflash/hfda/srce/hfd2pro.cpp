// Parameter sections: the RAM image, its working copies, section checks and
// defaults, and the read calls of the library.
#include "basictypes.h"
#include "hfd2pro.h"
#include "hfd2bb.h"

#include <cstddef>
#include <cstring>

#include "dfd0nor.h"
#include "henif.h"
#include "hfd3sect.h"
#include "din3def.h"
#include "dinhw.h"
#include "hw.h"
#include "tra.h"

// Holds the parameter sections in RAM and brings them to a usable state from flash. The section
// check loads the newest flash record into the RAM image, tests its signature, version, size and
// checksum, falls back to an older good copy, and otherwise sets defaults in RAM and, depending on
// the section, in flash. Reads hand out addresses inside the RAM images, while the working copies
// hold what the flash writer stores. The section number indexes the tables, so their order must
// agree. Working copies must be refreshed after the checks, which load the RAM images and use the
// working copies for staging.
t_hee_AddrParam s_hee_AddrParam;
t_hee_ImeiParam s_hee_ImeiParam;
t_hee_EepromBaseBand s_hee_EepromBaseBand;
t_hee_CharBatParam s_hee_CharBatParam;
t_hee_AudioParam s_hee_AudioParam;
t_hee_OamParam s_hee_OamParam;
t_hee_SavParam s_hee_SavParam;
t_hee_SetupParam s_hee_SetupParam;
t_hee_HotKeyParam s_hee_HotKeyParam;
t_hee_MelodyParam s_hee_MelodyParam;
t_hee_CBParam s_hee_CBParam;
t_hee_SettingParam s_hee_SettingParam;
t_hee_KbdParam s_hee_KbdParam;
t_hee_DataParam s_hee_DataParam;
t_hee_WapDataParam s_hee_WapDataParam;
t_hee_WapEncryptedDataParam s_hee_WapEncryptedDataParam;
t_hee_GprsAppliParam s_hee_GprsAppliParam;
t_hee_GprsStackParam s_hee_GprsStackParam;
t_hee_ProductionParam s_hee_ProductionParam;
t_hee_BaRange s_hee_BaRange;
t_hee_OrganizerAlarmEtcParam s_hee_OrganizerAlarmEtcParam;
t_hee_OrganizerCallParam s_hee_OrganizerCallParam;
t_hee_CallNameParam s_hee_CallNameParam;
t_hee_CallRecordParam s_hee_CallRecordParam;

// Working copies (what FMM writes to flash).
static t_hee_ImeiParam s_hee_ImeiParamBis;
static t_hee_EepromBaseBand s_hee_EepromBaseBandBis;
static t_hee_CharBatParam s_hee_CharBatParamBis;
static t_hee_AudioParam s_hee_AudioParamBis;
static t_hee_OamParam s_hee_OamParamBis;
static t_hee_SavParam s_hee_SavParamBis;
static t_hee_SetupParam s_hee_SetupParamBis;
static t_hee_HotKeyParam s_hee_HotKeyParamBis;
static t_hee_MelodyParam s_hee_MelodyParamBis;
static t_hee_CBParam s_hee_CBParamBis;
static t_hee_CALLListParam s_hee_CALLListParamBis;
static t_hee_Trace s_hee_TraceBis;
static_assert(sizeof(t_hee_Trace) == TRA_SECTION_SIZE, "the trace service's section image");
static t_hee_SysErrorRecord s_hee_SysErrorRecordBis;
static t_hee_SettingParam s_hee_SettingParamBis;
static t_hee_KbdParam s_hee_KbdParamBis;
static t_hee_DataParam s_hee_DataParamBis;
static t_hee_RadioPattern s_hee_RadioPatternBis;
static t_hee_WapDataParam s_hee_WapDataParamBis;
static t_hee_WapEncryptedDataParam s_hee_WapEncryptedDataParamBis;
static t_hee_GprsAppliParam s_hee_GprsAppliParamBis;
static t_hee_GprsStackParam s_hee_GprsStackParamBis;
static t_hee_ProductionParam s_hee_ProductionParamBis;
static t_hee_BaRange s_hee_BaRangeBis;
static t_hee_OrganizerAlarmEtcParam s_hee_OrganizerAlarmEtcParamBis;
static t_hee_OrganizerCallParam s_hee_OrganizerCallParamBis;
static t_hee_CallNameParam s_hee_CallNameParamBis;
static t_hee_CallRecordParam s_hee_CallRecordParamBis;

// Indexed by section number. Sections 8, 12, 14 and 18 have no RAM image; of these, 12, 14 and 18
// still have a working copy, which hfd1_41RefreshWorkingCopies can fill from flash.
u8* const a_hee_RamSection[HEE_NB_SECTIONS] = {
    s_hee_AddrParam.bytes(),
    s_hee_ImeiParam.bytes(),
    s_hee_EepromBaseBand.bytes(),
    s_hee_CharBatParam.bytes(),
    s_hee_AudioParam.bytes(),
    s_hee_OamParam.bytes(),
    s_hee_SavParam.bytes(),
    s_hee_SetupParam.bytes(),
    nullptr,
    s_hee_HotKeyParam.bytes(),
    s_hee_MelodyParam.bytes(),
    s_hee_CBParam.bytes(),
    nullptr,
    a_tra_TraceSection,  // the trace service's own image
    nullptr,
    s_hee_SettingParam.bytes(),
    s_hee_KbdParam.bytes(),
    s_hee_DataParam.bytes(),
    nullptr,
    s_hee_WapDataParam.bytes(),
    s_hee_WapEncryptedDataParam.bytes(),
    s_hee_GprsAppliParam.bytes(),
    s_hee_GprsStackParam.bytes(),
    s_hee_ProductionParam.bytes(),
    s_hee_BaRange.bytes(),
    s_hee_OrganizerAlarmEtcParam.bytes(),
    s_hee_OrganizerCallParam.bytes(),
    s_hee_CallNameParam.bytes(),
    s_hee_CallRecordParam.bytes(),
};

// Same order as a_hee_RamSection. Section 0 has a RAM image but no working copy, so block saves to
// it are refused; section 8 has neither.
u8* const a_ConvertRamFmmTable[HEE_NB_SECTIONS] = {
    nullptr,
    s_hee_ImeiParamBis.bytes(),
    s_hee_EepromBaseBandBis.bytes(),
    s_hee_CharBatParamBis.bytes(),
    s_hee_AudioParamBis.bytes(),
    s_hee_OamParamBis.bytes(),
    s_hee_SavParamBis.bytes(),
    s_hee_SetupParamBis.bytes(),
    nullptr,
    s_hee_HotKeyParamBis.bytes(),
    s_hee_MelodyParamBis.bytes(),
    s_hee_CBParamBis.bytes(),
    s_hee_CALLListParamBis.bytes(),
    s_hee_TraceBis.bytes(),
    s_hee_SysErrorRecordBis.bytes(),
    s_hee_SettingParamBis.bytes(),
    s_hee_KbdParamBis.bytes(),
    s_hee_DataParamBis.bytes(),
    s_hee_RadioPatternBis.bytes(),
    s_hee_WapDataParamBis.bytes(),
    s_hee_WapEncryptedDataParamBis.bytes(),
    s_hee_GprsAppliParamBis.bytes(),
    s_hee_GprsStackParamBis.bytes(),
    s_hee_ProductionParamBis.bytes(),
    s_hee_BaRangeBis.bytes(),
    s_hee_OrganizerAlarmEtcParamBis.bytes(),
    s_hee_OrganizerCallParamBis.bytes(),
    s_hee_CallNameParamBis.bytes(),
    s_hee_CallRecordParamBis.bytes(),
};

// Nonzero marks a section that a save pass must write. Block saves set it, as does the section
// check when it keeps an older copy; the writer clears it once the section is in flash.
u8 a_FlashUpdateTable[HEE_NB_SECTIONS];
u8 gv_SaveLanguage;

namespace {
// Two bits per section and sixteen sections to a word, so three words have room for 48 states.
u32 a_hee_SectionStatus[3];
t_hee_EepromBaseBand s_RadioBuild;  // assembled radio record of the special writer
}  // namespace

// ---- Status --------------------------------------------------------------------------

void hee0_16SetSectionStatus(u8 vp_Section, u8 vp_Status) {
  if (vp_Section >= HEE_NB_SECTIONS) return;
  u32& w = a_hee_SectionStatus[vp_Section / 16];
  // Section 21 is in word 1 at bits 10 and 11: 21 / 16 = 1 and (21 % 16) * 2 = 10. The old state
  // is masked out first, since OR alone could not turn 3 into 1.
  unsigned shift = (vp_Section % 16) * 2;
  w = (w & ~(3u << shift)) | (static_cast<u32>(vp_Status & 3) << shift);
}

u8 hee0_43ReadStatus(u8 vp_Section) {
  if (vp_Section >= HEE_NB_SECTIONS) return HEE_STATUS_ABSENT;
  return static_cast<u8>((a_hee_SectionStatus[vp_Section / 16] >> ((vp_Section % 16) * 2)) & 3);
}

bool hee0_05VerifyVersion(u8 vp_Section, u8 vp_Version) {
  if (vp_Section >= HEE_NB_SECTIONS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HEE_ERR_UNKNOWN_SECTION);
    return false;
  }
  return a_hee_SectionVersion[vp_Section] == vp_Version;
}

// ---- Small helpers ------------------------------------------------------------------

u8 hfd2_5ComputesChecksum(const u8* pp_Start, u16 vp_Length) {
  // Another task may be writing the RAM image: sum until two passes agree.
  for (;;) {
    // The sums wrap at 8 bits, so 0x80 + 0x90 gives 0x10; a length of zero gives 0.
    u8 a = 0, b = 0;
    for (u16 i = 0; i < vp_Length; ++i) a = static_cast<u8>(a + pp_Start[i]);
    for (u16 i = 0; i < vp_Length; ++i) b = static_cast<u8>(b + pp_Start[i]);
    if (a == b) return a;
  }
}

void hee_SetChecksum(u8* pp_Record, u16 vp_Size) {
  // Byte 0 holds the checksum and stays out of its own sum: a 120-byte record sums bytes 1 to 119.
  // Any other change to the record must come before this call.
  pp_Record[0] = hfd2_5ComputesChecksum(pp_Record + 1, static_cast<u16>(vp_Size - 1));
}

u8 hfd1_23CmpNumber(const u8* pp_A, const u8* pp_B, u16 vp_Length) {
  return std::memcmp(pp_A, pp_B, vp_Length) == 0 ? 0 : 1;
}

u32 hfd2_29BlockNameOffset(u16 vp_BlockName) {
  const t_hee_BlockName* b = hee_Block(vp_BlockName);
  return b ? b->v_BlockOffset : 0;
}

u32 hfd2_15ConversionSection(u8 vp_Section) {
  return vp_Section < HEE_NB_SECTIONS ? a_AddressValidSection[vp_Section] : HFD_NONE;
}

u8 hfd2_16TatGetSectionStatus(u8 vp_Section) {
  if (vp_Section >= 30) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_STATUS_SECTION);
    return 0;
  }
  return hee0_43ReadStatus(vp_Section);
}

u8 hfd2_80IsCalSectionDefaultValue(u8 vp_CalNumber) {
  // A result of 0 means the calibration still equals the default, 1 that it differs. Number 3
  // compares only the DCS receive record; number 4 skips the 8 header bytes, so a changed checksum
  // or version does not count. Any other number is returned unchanged.
  if (vp_CalNumber == 3)
    return hfd1_23CmpNumber(s_hee_EepromBaseBand.bytes() + offsetof(t_hee_EepromBaseBand, s_Rx_DCS),
                            s_hee_DefaultEepromBaseBand.bytes() + offsetof(t_hee_DefaultEepromBaseBand, s_Rx_DCS),
                            sizeof(t_hee_RxBand));
  if (vp_CalNumber == 4)
    return hfd1_23CmpNumber(s_hee_CharBatParam.bytes() + 8, v_hee_SectionInformation[3].p_DefaultSectionAddress + 8,
                            sizeof(t_hee_CharBatParam) - 8);
  return vp_CalNumber;
}

// ---- Reads ----------------------------------------------------------------------------

u8* hfd2_30ReadBlockNameInRamImage(u16 vp_BlockName) {
  u8 s = static_cast<u8>(vp_BlockName >> 8);
  if (!hee_InRamImage(s)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_READ_NOT_IN_IMAGE);
    return nullptr;
  }
  if (a_SectionToSector[s] == HEE_NO_SECTOR) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_READ_NO_SECTOR + s);
    return nullptr;
  }
  const t_hee_BlockName* b = hee_Block(vp_BlockName);
  if (b == nullptr || b->v_BlockOffset + b->v_BlockLength > hee_SectionSize(s)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_READ_UNKNOWN_BLOCK);
    return nullptr;
  }
  // This points into the live image and is not a copy, so a later save changes what the caller
  // sees.
  return a_hee_RamSection[s] + b->v_BlockOffset;
}

// ---- Section check and defaults -----------------------------------------------------------

u8 hfd2_1GetSectionStatus(u8 vp_Section) {
  if (a_SectionToSector[vp_Section] == HEE_NO_SECTOR || a_AddressValidSection[vp_Section] == HFD_NONE)
    return HEE_STATUS_ABSENT;
  u32 v = a_AddressValidSection[vp_Section];
  u16 size = hee_SectionSize(vp_Section);
  // Without the signature there is no record here: the section counts as absent, not damaged, and
  // no older copy is looked for.
  if (dfd0_ReadWord(v + 4) != HEE_SIGNATURE) return HEE_STATUS_ABSENT;
  u8 version = dfd0_ReadByte(v + 1);
  if (!hee0_05VerifyVersion(vp_Section, version)) return HEE_STATUS_VERSION_OR_SIZE;
  if (dfd0_ReadHalf(v + 2) != size) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SIZE_FIELD + vp_Section);
    return HEE_STATUS_VERSION_OR_SIZE;
  }
  // The image is loaded before the checksum is known. After a failure it holds the damaged record
  // until hfd2_0CheckValidityData puts an older copy or the defaults over it, unless
  // v_NoActionIfCorrupted is set.
  if (hee_InRamImage(vp_Section)) dfd0_0Read(v, a_hee_RamSection[vp_Section], size / 2u);
  return hfd3_6FlashChecksum(v, size) == dfd0_ReadByte(v) ? HEE_STATUS_VALID : HEE_STATUS_CHECKSUM;
}

void hfd2_0CheckValidityData(u8 vp_Section) {
  if (vp_Section >= HEE_NB_SECTIONS) return;
  // A whole store is checked section after section at start-up: the watchdog
  // is restarted before each one.
  din3_KickWatchdog();
  u16 size = hee_SectionSize(vp_Section);
  u8 status = hfd2_1GetSectionStatus(vp_Section);
  if (status != HEE_STATUS_VALID && status != HEE_STATUS_ABSENT) {
    // The newest copy is damaged (or of another layout): an older good copy of
    // the chain is kept rather than the defaults, and rewritten as the newest.
    u32 v = a_AddressValidSection[vp_Section];
    // Checksum and version bytes of 0xFF mark a blank record; hfd2_11SpecialRAMDefault gives
    // sections 1 and 2 such a header. Older copies are then passed over, so old data does not come
    // back.
    bool blank_marked = dfd0_ReadHalf(v) == 0xFFFF;
    if (status == HEE_STATUS_CHECKSUM) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_CHECKSUM + vp_Section);
    u32 good = blank_marked ? HFD_NONE : hfd3_5NewestGoodCopy(vp_Section);
    if (good != HFD_NONE) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_OLDER_COPY_KEPT + vp_Section);
      a_AddressValidSection[vp_Section] = good;
      if (hee_InRamImage(vp_Section)) dfd0_0Read(good, a_hee_RamSection[vp_Section], size / 2u);
      // Only the RAM image was loaded from the older copy, so hfd1_41RefreshWorkingCopies must run
      // before the save pass that acts on this flag.
      a_FlashUpdateTable[vp_Section] = 1;
      status = HEE_STATUS_VALID;
    }
  }
  // The recorded state is what the check found: it stays at HEE_STATUS_CHECKSUM, for example, even
  // when defaults are set below. A section saved by an older copy counts as valid.
  hee0_16SetSectionStatus(vp_Section, status);
  const t_hee_SectionInformation& info = v_hee_SectionInformation[vp_Section];
  if (status != HEE_STATUS_VALID && !info.v_NoActionIfCorrupted) {
    if (info.v_RAMDefaultOnlyIfCorrupted)
      hfd2_8SetDefaultRAMValues(vp_Section);
    else
      hfd2_7SetDefaultValues(vp_Section);
  } else if (hee_InRamImage(vp_Section) && a_hee_RamSection[vp_Section] != nullptr) {
    // hfd1_41RefreshWorkingCopies copies this header, and hfd1_5SaveBlockNameRam ends its pass
    // with a blocking error when the size there is wrong.
    reinterpret_cast<t_hee_SectionHeader*>(a_hee_RamSection[vp_Section])->v_hee_SectionSize.set(size);
  }
}

void hfd2_11SpecialRAMDefault(u8 vp_Section, u8* pp_Record) {
  auto header = [pp_Record](u8 cs, u8 ver, u16 size) {
    auto* h = reinterpret_cast<t_hee_SectionHeader*>(pp_Record);
    h->v_hee_CheckSum = cs;
    h->v_hee_Version = ver;
    h->v_hee_SectionSize.set(size);
    h->v_hee_Signature.set(HEE_SIGNATURE);
  };
  switch (vp_Section) {
    case 1:
      std::memset(pp_Record, 0, 24);
      header(0xFF, 0xFF, 24);
      break;
    case 2:
      std::memset(pp_Record, 0xFF, 4528);
      header(0xFF, 0xFF, 4528);
      break;
    case 5:
      // Bytes 100-119 keep their content; the checksum is taken over the
      // record as it stands (0x46 when they are zero), so that the flash
      // default copied from this RAM image is the same record, checksum
      // included, and passes the next start's check.
      header(0x46, 4, 120);
      std::memset(pp_Record + 8, 0, 92);
      hee_SetChecksum(pp_Record, 120);
      break;
    case 6:
      std::memset(pp_Record, 0xFF, 120);
      // 0xD7 is the sum of bytes 1 to 119: 5 + 120 + 202 for the signature characters, plus 112
      // bytes of 0xFF, is 28887, or 0xD7 modulo 256. The header goes in after memset, which covers
      // its bytes too.
      header(0xD7, 5, 120);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_NO_DEFAULT + vp_Section);
      break;
  }
}

void hfd2_110SpecialRAMFMMDefault(u8 vp_Section) {
  if (vp_Section == 5 || vp_Section == 6) hfd2_11SpecialRAMDefault(vp_Section, a_ConvertRamFmmTable[vp_Section]);
}

void hfd2_8SetDefaultRAMValues(u8 vp_Section) {
  if (!hee_InRamImage(vp_Section) || a_hee_RamSection[vp_Section] == nullptr) return;
  u8* ram = a_hee_RamSection[vp_Section];
  u16 size = hee_SectionSize(vp_Section);
  const t_hee_SectionInformation& info = v_hee_SectionInformation[vp_Section];
  if (info.p_DefaultSectionAddress != nullptr) {
    std::memcpy(ram, info.p_DefaultSectionAddress, size);
    if (vp_Section == 15) {
      // A settings reset keeps the language chosen before it.
      ram[HEE_TEXT_LANGUAGE_OFFSET] = gv_SaveLanguage;
      // The language is put back first, so that the RAM image and the message both carry it. The
      // message is what brings the reset settings into the working copy.
      hfd2_31SaveBlockNameInRamImage(0x0F09, ram + HEE_PHONE_SETTINGS_OFFSET);
    }
    hee_SetChecksum(ram, size);
  } else {
    // Sections with no stored default are built in code; those other than 1, 2, 5 and 6 report an
    // error and keep their image.
    hfd2_11SpecialRAMDefault(vp_Section, ram);
  }
}

// Returns 1 on success and 2 on a failed write; a section with no case here writes nothing and
// returns 1. The target must be erased flash with room for the whole record, since some records
// leave bytes unwritten and count on them reading 0xFF.
u8 hfd2_14SpecialEEPROMDefault(u8 vp_Section, u32 vp_FlashAddress) {
  switch (vp_Section) {
    case 2: {
      // The header and the receive records as they are, the amplifier variant's
      // transmit table and ramp shapes; the crystal curve stays erased.
      const t_hee_DefaultEepromBaseBand& d = s_hee_DefaultEepromBaseBand;
      const bool second = henif_PaTypeSource2();
      t_hee_EepromBaseBand& r = s_RadioBuild;
      std::memset(r.bytes(), 0xFF, sizeof r);
      r.s_Header = d.s_Header;
      r.s_Rx_GSM = d.s_Rx_GSM;
      r.s_Rx_DCS = d.s_Rx_DCS;
      r.s_Rx_PCS = d.s_Rx_PCS;
      r.s_Rx_GSM850 = d.s_Rx_GSM850;
      r.s_Rx_Generic = d.s_Rx_Generic;
      r.s_pa_Tx = second ? d.s_pa2_Tx : d.s_pa1_Tx;
      r.s_Generic = d.s_Generic;
      r.s_TransceiverParam = d.s_TransceiverParam;
      r.s_pa_Hamming_Parameters = second ? d.s_pa2_Hamming_Parameters : d.s_pa1_Hamming_Parameters;
      // The default's header carries checksum 0, and the record depends on the amplifier variant,
      // so the sum can be taken only now that every part is in place.
      hee_SetChecksum(r.bytes(), sizeof r);
      return dfd0_1WriteDataFlash(vp_FlashAddress, r.bytes(), sizeof r / 2) == DFD_OK ? 1 : 2;
    }
    case 12: {
      // Programming 0xFFFF clears no bit in NOR flash, so reading 0xFFFF back shows that the
      // half-word was erased. The header is written last: a write that stops in this loop leaves
      // no signature, and the section reads as absent.
      for (u32 o = 16; o < 2648; o += 2)
        if (dfd0_0WriteWordFlash(vp_FlashAddress + o, 0xFFFF) != DFD_OK || dfd0_ReadHalf(vp_FlashAddress + o) != 0xFFFF)
          return 2;
      // The size bytes 0x0A58 are 2648. 0xDD is the sum of bytes 1 to 2647: 301 for the header
      // plus 2640 bytes of 0xFF is 673501, or 0xDD modulo 256.
      const u8 h[8] = {0xDD, 1, 0x0A, 0x58, '1', '2', '3', '4'};
      return dfd0_1WriteDataFlash(vp_FlashAddress, h, 4) == DFD_OK ? 1 : 2;
    }
    case 14: {
      // 0xD6 covers all 180 bytes though only 12 are written: 382 for size and signature plus 168
      // erased bytes of 0xFF is 43222, or 0xD6 modulo 256.
      const u8 h[12] = {0xD6, 0, 0, 180, '1', '2', '3', '4', 0, 0, 0, 0};
      return dfd0_1WriteDataFlash(vp_FlashAddress, h, 6) == DFD_OK ? 1 : 2;
    }
    default:
      return 1;
  }
}

void hfd2_7SetDefaultValues(u8 vp_Section) {
  if (a_SectionToSector[vp_Section] == HEE_NO_SECTOR) {
    hfd2_8SetDefaultRAMValues(vp_Section);
    return;
  }
  // The RAM defaults come first because a section with v_CopyDefaultValuesSinceRamImage takes its
  // flash record from the image set here.
  if (hee_InRamImage(vp_Section)) hfd2_8SetDefaultRAMValues(vp_Section);
  const t_hee_SectionInformation& info = v_hee_SectionInformation[vp_Section];
  u8 n = a_SectionToSector[vp_Section];
  u16 size = hee_SectionSize(vp_Section);
  // The source record is staged in the working copy (refreshed after the checks anyway).
  u8* work = a_ConvertRamFmmTable[vp_Section];
  t_hfd_Update up{vp_Section, HFD_SRC_SPECIAL, nullptr, 0};
  if (!info.v_SpecialWriteInEEPROM) {
    const u8* src = info.v_CopyDefaultValuesSinceRamImage ? a_hee_RamSection[vp_Section] : info.p_DefaultSectionAddress;
    if (src == nullptr || work == nullptr) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_NO_DEFAULT + vp_Section);
      return;
    }
    std::memcpy(work, src, size);
    up = {vp_Section, HFD_SRC_RECORD, work, 0};
  }
  if (hfd3_FreeSize(n) >= size + 4u) {
    u8 r = info.v_SpecialWriteInEEPROM ? hfd3_2AppendSpecial(vp_Section) : hfd3_1AppendSection(vp_Section, work, false);
    // A failed append is treated like a full sector: control falls through to the compaction,
    // which is given the same update.
    if (r == DFD_OK) return;
  }
  hfd2_9CleanUpInitSectorWithSectionUpdate(n, &up);
}
