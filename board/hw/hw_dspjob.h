// Procedure identities of the DSP's radio jobs: the third word of a job the
// driver appends to the DSP's command queue (after the class-and-length word
// and the job number), echoed by the DSP in the job's result. It is the one
// table of these numbers, beside the chip's register map: the DSP driver writes
// them by name, the board's DSP model recognises them by name, and the tests
// that build or read jobs spell them by name.
#pragma once

#include <cstdint>

// Measurements and synchronisation (receive class 0x11).
inline constexpr std::uint16_t HW_DSPJOB_FREQ_MEASURE = 0x4024;     // frequency-burst quality on one carrier
inline constexpr std::uint16_t HW_DSPJOB_DC_OFFSET = 0x4028;        // DC-offset calibration of the receiver
inline constexpr std::uint16_t HW_DSPJOB_POWER_MEASURE = 0x402C;    // received level of one carrier
inline constexpr std::uint16_t HW_DSPJOB_INTERFERENCE = 0x4034;     // interference level on idle slots
inline constexpr std::uint16_t HW_DSPJOB_SCH_RECEIVE = 0x4040;      // synchronisation burst receive
inline constexpr std::uint16_t HW_DSPJOB_FB_SEARCH = 0x4044;        // frequency-burst search, started
inline constexpr std::uint16_t HW_DSPJOB_FB_SEARCH_GO_ON = 0x4048;  // the search window continued
inline constexpr std::uint16_t HW_DSPJOB_FB_SEARCH_STOP = 0x404C;   // the search stopped

// Normal-burst receive of a control channel block.
inline constexpr std::uint16_t HW_DSPJOB_RX_NORMAL = 0x4038;  // four bursts of a CCH block
inline constexpr std::uint16_t HW_DSPJOB_RX_CMI = 0x403C;     // the same, in the packet-idle (CMI) frame layout
inline constexpr std::uint16_t HW_DSPJOB_RX_IDLE52 = 0x40CC;  // the same, on the 52-multiframe while idle

// Transmit (class 0x11).
inline constexpr std::uint16_t HW_DSPJOB_TX_ACCESS = 0x6064;           // access burst, 8-bit
inline constexpr std::uint16_t HW_DSPJOB_TX_ACCESS_EXT = 0x6068;       // access burst, 11-bit
inline constexpr std::uint16_t HW_DSPJOB_TX_ACCESS_RAMP = 0x6070;      // 8-bit, with a new PA ramp
inline constexpr std::uint16_t HW_DSPJOB_TX_ACCESS_EXT_RAMP = 0x6074;  // 11-bit, with a new PA ramp
inline constexpr std::uint16_t HW_DSPJOB_TX_NORMAL = 0x606C;           // normal burst of a CCH block
inline constexpr std::uint16_t HW_DSPJOB_TX_PACKET = 0x6078;           // normal burst of a packet block

// Packet data channel jobs.
inline constexpr std::uint16_t HW_DSPJOB_PACKET_UPLINK = 0x8010;  // the uplink slots of the next block (class 0x31)
inline constexpr std::uint16_t HW_DSPJOB_PACKET_RX = 0x8054;      // packet receive on the assigned slots
inline constexpr std::uint16_t HW_DSPJOB_PACKET_RESULT = 0x5050;  // one received slot's block (class 0x01)

// The flag a job carries when the access burst is conditional or the uplink
// state flag (USF) is watched: it sets bit 12 of the identity.
inline constexpr std::uint16_t HW_DSPJOB_FLAG_USF = 0x1000;
