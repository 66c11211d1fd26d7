// Build identity: every question about the build's identity is answered from
// these constant strings, so the AT commands, the browser's user agent, the
// synchronisation's device information, the test screens and the RAM dump all
// show the same texts.
#pragma once

#include "basictypes.h"

u32 GetSoftwareVersion();
// The software version word shown for type approval; its low octet, two BCD
// digits, is the software version number of the IMEISV.
extern u32 v_hm_FtaSoftwareVersion;
const char* GetRevisionId();
const char* GetTcdNumber();
const char* GetDeviceLayerVersionId();
const char* GetManufacturerId();
const char* GetModelId();
const char* GetATModelID();  // the model string from its ninth character (same storage)
const char* GetSWVername();
const char* GetBuildSoftwareVersion();  // the same string as GetSWVername
u16 GetDSPFWMVersion();

inline constexpr unsigned MAT_VERSION_ENTRIES = 7;
inline constexpr unsigned MAT_FTA_VERSION_ENTRIES = 4;
// "S/W Version ", the version tag, "D114", build time, build date, "GK204.05", "Dev. Version".
extern const char* const a_MAT_Version[MAT_VERSION_ENTRIES];
// The versions shown for type approval.
extern const char* const a_MAT_FTATestApprovalVersion[MAT_FTA_VERSION_ENTRIES];
