// Serial EEPROM sections: the EEPROM driver (read and page write on the I2C
// bus under kernel semaphore 6), the write-cycle wait, the checksums, the
// status translation and the IMEI helpers. The functions of this module number
// the sections from 1 (EEPROM number = section number + 1); the section status
// and expected versions themselves are kept by the parameter store
// (hee0_16SetSectionStatus, hee0_43ReadStatus, hee0_05VerifyVersion, hfd2pro.h).
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern u16 v_hee_PulseDuration;  // charge pulse duration (ms)

inline constexpr u8 HEE_EEPROM_DEVICE = 0xA0;
inline constexpr u16 HEE_EEPROM_PAGE = 32;
inline constexpr u16 HEE_EEPROM_READ_CHUNK = 1024;
inline constexpr u8 HEE_SEM_EEPROM = 6;  // serialises EEPROM access between tasks
inline constexpr u8 HEE_SEM_I2C = 29;    // the I2C requests of this module
inline constexpr u8 HEE_I2C_PROCESS = 35;
inline constexpr u32 HEE_ERR_ADDRESS_TRANSFER = 0x38000107;
inline constexpr u32 HEE_ERR_READ_TRANSFER = 0x38000103;
inline constexpr u32 HEE_ERR_WRITE_TRANSFER = 0x38000204;

extern u8 v_hee_I2CStatus;

// One transfer of a read or write: its EEPROM address and length.
typedef struct st_hee_Chunk {
  u16 v_Address;
  u16 v_Length;
} t_hee_Chunk;
// How a read is cut (at most 1,024 bytes a transfer) and a write (the first
// page from the address to the end of its 32-byte page, then whole pages).
// Return the number of chunks written to pp_Out (at most vp_Max).
std::size_t hee0_ReadChunks(u16 vp_Address, u16 vp_Length, t_hee_Chunk* pp_Out, std::size_t vp_Max);
std::size_t hee0_WriteChunks(u16 vp_Address, u16 vp_Length, t_hee_Chunk* pp_Out, std::size_t vp_Max);

bool hee0_01EepromRead(u16 vp_Address, u8* pp_Buffer, u16 vp_Length);
bool hee0_02EepromWrite(u16 vp_Address, const u8* pp_Data, u16 vp_Length);
void hee0_17WaitEepromWriteCycle();

u8 hee0_09ComputesChecksumInRam(const u8* pp_Bytes, u16 vp_Length);
bool hee0_08VerifyChecksumInRam(const u8* pp_Record, u16 vp_Length);
bool hee0_06VerifySignature(const u8* pp_Header);
// Sixteen 2-bit fields into two words of eight 4-bit fields: fields 0-7 into
// the second output, fields 8-15 into the first.
void hee0_15StatusTranslation(u32 vp_Packed, u32* pp_First, u32* pp_Second);
bool hee0_39ResetEEpromSettingsForSAV();

// The IMEI check digit by the Luhn formula (3GPP TS 23.003) over the 14 digits
// of TAC, FAC and SNR, given as BCD bytes (two digits a byte, first digit in
// the high nibble).
void hee2_18ComputeCheckDigit(const u8* pp_BcdImei, u8* pp_Digit);

// EEPROM address of EEPROM section k (1 to 29): entry k-1 of the address map
// in the RAM image (section 0); 0xFFFF for a number outside 1-29.
u16 hee0_00ConversionSection(u8 vp_EepromSection);

// The IMEI of the IMEI record in the RAM image: TAC (3 bytes), FAC, SNR (3 bytes).
typedef struct st_hee_Imei {
  u8 v_hee_Tac[3];
  u8 v_hee_Fac;
  u8 v_hee_Snr[3];
} t_hee_Imei;
inline constexpr u16 HEE_IMEI_OFFSET = 8;  // TAC, FAC and SNR behind the section header
void hee2_01ImeiReturn(t_hee_Imei* pp_Imei);
// The 15 digits of the IMEI record as the handset shows them (*#06#, +CGSN, ATI9): TAC, FAC and
// SNR first digit first (the high half of each octet), then the check digit; a half octet
// above 9 (a spoilt record) as a hexadecimal digit, upper or lower case. Writes 15 characters
// and the end; gives the end.
char* hee2_19ImeiDigits(char* pp_Out, bool vp_UpperHex);
