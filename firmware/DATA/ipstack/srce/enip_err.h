// Codes the stack gives the system error handler (module octet 0xDB).
#pragma once

#include "basictypes.h"

inline constexpr u32 ENIP_ERR_CODE_BAD_MUTEX = 0xDB010100;     // blocking: a mutex no creation returned
inline constexpr u32 ENIP_ERR_CODE_MALLOC_SIZE = 0xDB010101;   // a request of 65,536 octets or more
inline constexpr u32 ENIP_ERR_CODE_NO_DMM = 0xDB010601;        // the data pool has no block
inline constexpr u32 ENIP_ERR_CODE_TX_CONGESTED = 0xDB0106E0;  // pool 23 congested and pool 25 short
inline constexpr u32 ENIP_ERR_CODE_NO_WRITE_BUF = 0xDB0106F1;  // no static packet for TCP
inline constexpr u32 ENIP_ERR_CODE_WRITE_BUF_BACK = 0xDB0108F0;
inline constexpr u32 ENIP_ERR_CODE_GPRS_CONGESTED = 0xDB0100F1, ENIP_ERR_CODE_GPRS_RELIEVED = 0xDB0100F0;
inline constexpr u32 ENIP_ERR_CODE_CSD_CONGESTED = 0xDB0101F1, ENIP_ERR_CODE_CSD_RELIEVED = 0xDB0101F0;
inline constexpr u32 ENIP_ERR_CODE_REAS_TABLE = 0xDB010700;      // the reassembly table was overwritten
inline constexpr u32 ENIP_ERR_CODE_BAD_APP = 0xDB0300BD;         // notification for an instance of 5 or more
inline constexpr u32 ENIP_ERR_CODE_SNDCP_NO_BLOCK = 0xDB0601E0;  // an uplink datagram without a block: dropped
