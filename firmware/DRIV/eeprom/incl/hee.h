// Serial EEPROM sections: the EEPROM driver (read and page write on the I2C
// bus under kernel semaphore 6), the write-cycle wait, the checksums, the
// status translation and the IMEI helpers. The functions of this module number
// the sections from 1 (EEPROM number = section number + 1); the section status
// and expected versions themselves are kept by the parameter store
// (hee0_16SetSectionStatus, hee0_43ReadStatus, hee0_05VerifyVersion, hfd2pro.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern std::uint16_t v_hee_PulseDuration;  // charge pulse duration (ms)

inline constexpr std::uint8_t HEE_EEPROM_DEVICE = 0xA0;
inline constexpr std::uint16_t HEE_EEPROM_PAGE = 32;
inline constexpr std::uint16_t HEE_EEPROM_READ_CHUNK = 1024;
inline constexpr std::uint8_t HEE_SEM_EEPROM = 6;  // serialises EEPROM access between tasks
inline constexpr std::uint8_t HEE_SEM_I2C = 29;    // the I2C requests of this module
inline constexpr std::uint8_t HEE_I2C_PROCESS = 35;
inline constexpr std::uint32_t HEE_ERR_ADDRESS_TRANSFER = 0x38000107;
inline constexpr std::uint32_t HEE_ERR_READ_TRANSFER = 0x38000103;
inline constexpr std::uint32_t HEE_ERR_WRITE_TRANSFER = 0x38000204;

extern std::uint8_t v_hee_I2CStatus;

// One transfer of a read or write: its EEPROM address and length.
typedef struct st_hee_Chunk {
  std::uint16_t v_Address;
  std::uint16_t v_Length;
} t_hee_Chunk;
// How a read is cut (at most 1,024 bytes a transfer) and a write (the first
// page from the address to the end of its 32-byte page, then whole pages).
// Return the number of chunks written to pp_Out (at most vp_Max).
std::size_t hee0_ReadChunks(std::uint16_t vp_Address, std::uint16_t vp_Length, t_hee_Chunk* pp_Out, std::size_t vp_Max);
std::size_t hee0_WriteChunks(std::uint16_t vp_Address, std::uint16_t vp_Length, t_hee_Chunk* pp_Out,
                             std::size_t vp_Max);

bool hee0_01EepromRead(std::uint16_t vp_Address, std::uint8_t* pp_Buffer, std::uint16_t vp_Length);
bool hee0_02EepromWrite(std::uint16_t vp_Address, const std::uint8_t* pp_Data, std::uint16_t vp_Length);
void hee0_17WaitEepromWriteCycle();

std::uint8_t hee0_09ComputesChecksumInRam(const std::uint8_t* pp_Bytes, std::uint16_t vp_Length);
bool hee0_08VerifyChecksumInRam(const std::uint8_t* pp_Record, std::uint16_t vp_Length);
bool hee0_06VerifySignature(const std::uint8_t* pp_Header);
// Sixteen 2-bit fields into two words of eight 4-bit fields: fields 0-7 into
// the second output, fields 8-15 into the first.
void hee0_15StatusTranslation(std::uint32_t vp_Packed, std::uint32_t* pp_First, std::uint32_t* pp_Second);
bool hee0_39ResetEEpromSettingsForSAV();

// The IMEI check digit by the Luhn formula (3GPP TS 23.003) over the 14 digits
// of TAC, FAC and SNR, given as BCD bytes (two digits a byte, first digit in
// the high nibble).
void hee2_18ComputeCheckDigit(const std::uint8_t* pp_BcdImei, std::uint8_t* pp_Digit);

// EEPROM address of EEPROM section k (1 to 29): entry k-1 of the address map
// in the RAM image (section 0); 0xFFFF for a number outside 1-29.
std::uint16_t hee0_00ConversionSection(std::uint8_t vp_EepromSection);

// The IMEI of the IMEI record in the RAM image: TAC (3 bytes), FAC, SNR (3 bytes).
typedef struct st_hee_Imei {
  std::uint8_t v_hee_Tac[3];
  std::uint8_t v_hee_Fac;
  std::uint8_t v_hee_Snr[3];
} t_hee_Imei;
inline constexpr std::uint16_t HEE_IMEI_OFFSET = 8;  // TAC, FAC and SNR behind the section header
void hee2_01ImeiReturn(t_hee_Imei* pp_Imei);
