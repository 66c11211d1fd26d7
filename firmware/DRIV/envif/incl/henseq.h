// The messages of the start and switch-off sequences between the environment
// manager and the services it starts and stops one at a time (serial medium
// manager, media applications, battery manager). Header-only, below every
// driver, so that those services, and the placeholders that answer for absent
// ones, name them without depending on the environment manager.
#pragma once

#include "basictypes.h"

inline constexpr u16 MOBI_MIS_MEDIUM_MANAGER_INIT_REQ = 0x6090;
inline constexpr u16 MOBI_MIS_MEDIUM_MANAGER_INIT_CNF = 0x6091;
inline constexpr u16 MOBI_ENV_MEA_INIT_IND = 0x0A26;
inline constexpr u16 MOBI_ENV_MEA_INIT_RSP = 0x0A27;
inline constexpr u16 MOBI_HBAT_INIT_REQ = 0x3A00;
inline constexpr u16 MOBI_HBAT_INIT_CNF = 0x3A01;
inline constexpr u16 MAPI_MEA_SHUT_DOWN_APPLI_REQ = 0x4730;
inline constexpr u16 MAPI_MEA_SHUT_DOWN_APPLI_CNF = 0x4731;
