// Build identity strings (see version.h).
#include "basictypes.h"
#include "version.h"

namespace {
constexpr char kModel[] = "QUORVEL TLM-K204";
constexpr unsigned kAtModelOffset = 8;  // "QUORVEL " before the AT model
constexpr char kVersionTag[] = "K204WFPTN5";
constexpr u32 kSoftwareVersion = 0x120107A1;
constexpr u16 kDspFirmwareVersion = 81;
// Platform tag of this build (four characters).
constexpr char kTcdNumber[] = "PCSM";
}  // namespace

u32 GetSoftwareVersion() { return kSoftwareVersion; }
u32 v_hm_FtaSoftwareVersion = 0x00000001;
const char* GetRevisionId() { return "05/01/2004"; }
const char* GetTcdNumber() { return kTcdNumber; }
const char* GetDeviceLayerVersionId() { return "1.0"; }
const char* GetManufacturerId() { return "QUORVEL"; }
const char* GetModelId() { return kModel; }
const char* GetATModelID() { return kModel + kAtModelOffset; }
const char* GetSWVername() { return kVersionTag; }
const char* GetBuildSoftwareVersion() { return kVersionTag; }
u16 GetDSPFWMVersion() { return kDspFirmwareVersion; }

// The build time and date are those of this file's compilation.
const char* const a_MAT_Version[MAT_VERSION_ENTRIES] = {"S/W Version ", kVersionTag, "D114",        __TIME__,
                                                        __DATE__,       "GK204.05",  "Dev. Version"};
const char* const a_MAT_FTATestApprovalVersion[MAT_FTA_VERSION_ENTRIES] = {"S/W Version ", "GK204.05", "H/W Version",
                                                                           "REV 0.6"};
