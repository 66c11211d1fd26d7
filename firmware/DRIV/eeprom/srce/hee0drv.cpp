// Serial EEPROM driver and section helpers (hee.h).
#include "basictypes.h"
#include <algorithm>
#include <cstring>

#include "din3def.h"
#include "dinhw.h"
#include "hee.h"
#include "hfd2pro.h"
#include "hi2c.h"
#include "hw.h"

u16 v_hee_PulseDuration = 50;  // the default charge pulse
u8 v_hee_I2CStatus;

namespace {
// 510 counts of 10 us (5.1 ms, above the device's 5 ms write cycle), measured on the free-running
// timer 0 at 250,000 counts a second.
constexpr u16 HEE_WRITE_CYCLE_COUNTS = 510 * 10 / 4;
constexpr u32 HEE_WRITE_CYCLE_MAX_ROUNDS = 200000;  // a stopped timer cannot hold the caller for ever
constexpr u8 HEE_TRIES = 2;
constexpr std::size_t HEE_MAX_CHUNKS = 64;

bool transfer_write(u16 vp_Length, u8* pp_Data) {
  for (u8 t = 0; t < HEE_TRIES; ++t) {
    v_hee_I2CStatus = 0;
    hi2c3_1SendWriteReq(HEE_SEM_I2C, HEE_I2C_PROCESS, HEE_EEPROM_DEVICE, vp_Length, pp_Data, &v_hee_I2CStatus);
    if (v_hee_I2CStatus == 1) return true;
  }
  return false;
}
}  // namespace

std::size_t hee0_ReadChunks(u16 vp_Address, u16 vp_Length, t_hee_Chunk* pp_Out, std::size_t vp_Max) {
  std::size_t n = 0;
  for (u32 done = 0; done < vp_Length && n < vp_Max; ++n) {
    u16 len = static_cast<u16>(std::min<u32>(HEE_EEPROM_READ_CHUNK, vp_Length - done));
    pp_Out[n] = {static_cast<u16>(vp_Address + done), len};
    done += len;
  }
  return n;
}

std::size_t hee0_WriteChunks(u16 vp_Address, u16 vp_Length, t_hee_Chunk* pp_Out, std::size_t vp_Max) {
  std::size_t n = 0;
  u32 at = vp_Address, end = u32{vp_Address} + vp_Length;
  while (at < end && n < vp_Max) {
    u32 page_end = (at / HEE_EEPROM_PAGE + 1) * HEE_EEPROM_PAGE;
    u16 len = static_cast<u16>(std::min(page_end, end) - at);
    pp_Out[n++] = {static_cast<u16>(at), len};
    at += len;
  }
  return n;
}

bool hee0_01EepromRead(u16 vp_Address, u8* pp_Buffer, u16 vp_Length) {
  t_hee_Chunk chunks[HEE_MAX_CHUNKS];
  std::size_t n = hee0_ReadChunks(vp_Address, vp_Length, chunks, HEE_MAX_CHUNKS);
  RtkSemConsume(HEE_SEM_EEPROM);
  u8* out = pp_Buffer;
  for (std::size_t i = 0; i < n; ++i) {
    u8 addr[2] = {static_cast<u8>(chunks[i].v_Address >> 8), static_cast<u8>(chunks[i].v_Address)};
    if (!transfer_write(2, addr)) {
      RtkSemProduce(HEE_SEM_EEPROM);
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HEE_ERR_ADDRESS_TRANSFER);
      return false;
    }
    hee0_17WaitEepromWriteCycle();
    bool ok = false;
    for (u8 t = 0; t < HEE_TRIES && !ok; ++t) {
      v_hee_I2CStatus = 0;
      hi2c3_0SendReadReq(HEE_SEM_I2C, HEE_I2C_PROCESS, HEE_EEPROM_DEVICE, chunks[i].v_Length, out, &v_hee_I2CStatus);
      ok = v_hee_I2CStatus == 1;
    }
    if (!ok) {
      RtkSemProduce(HEE_SEM_EEPROM);
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HEE_ERR_READ_TRANSFER);
      return false;
    }
    out += chunks[i].v_Length;
  }
  RtkSemProduce(HEE_SEM_EEPROM);
  return true;
}

bool hee0_02EepromWrite(u16 vp_Address, const u8* pp_Data, u16 vp_Length) {
  t_hee_Chunk pages[256];
  std::size_t n = hee0_WriteChunks(vp_Address, vp_Length, pages, 256);
  RtkSemConsume(HEE_SEM_EEPROM);
  const u8* in = pp_Data;
  for (std::size_t i = 0; i < n; ++i) {
    u8 buf[2 + HEE_EEPROM_PAGE];
    buf[0] = static_cast<u8>(pages[i].v_Address >> 8);
    buf[1] = static_cast<u8>(pages[i].v_Address);
    std::memcpy(buf + 2, in, pages[i].v_Length);
    if (!transfer_write(static_cast<u16>(2 + pages[i].v_Length), buf)) {
      RtkSemProduce(HEE_SEM_EEPROM);
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HEE_ERR_WRITE_TRANSFER);
      return false;
    }
    hee0_17WaitEepromWriteCycle();
    in += pages[i].v_Length;
  }
  RtkSemProduce(HEE_SEM_EEPROM);
  return true;
}

// The EEPROM's write cycle: 510 counts of 10 us on the free-running timer.
void hee0_17WaitEepromWriteCycle() {
  u16 start = hw_read16(DIN_TIMER0 + DIN_TIMER_CNT);
  for (u32 r = 0; r < HEE_WRITE_CYCLE_MAX_ROUNDS; ++r) {
    if (static_cast<u16>(hw_read16(DIN_TIMER0 + DIN_TIMER_CNT) - start) >= HEE_WRITE_CYCLE_COUNTS) return;
    hw_busy_wait(1);
  }
}

u8 hee0_09ComputesChecksumInRam(const u8* pp_Bytes, u16 vp_Length) {
  u8 s = 0;
  for (u16 i = 0; i < vp_Length; ++i) s = static_cast<u8>(s + pp_Bytes[i]);
  return s;
}

bool hee0_08VerifyChecksumInRam(const u8* pp_Record, u16 vp_Length) {
  if (vp_Length < 1) return false;
  return hee0_09ComputesChecksumInRam(pp_Record + 1, static_cast<u16>(vp_Length - 1)) == pp_Record[0];
}

bool hee0_06VerifySignature(const u8* pp_Header) { return std::memcmp(pp_Header + 4, "1234", 4) == 0; }

void hee0_15StatusTranslation(u32 vp_Packed, u32* pp_First, u32* pp_Second) {
  u32 first = 0, second = 0;
  for (unsigned f = 0; f < 16; ++f) {
    u32 v = (vp_Packed >> (2 * f)) & 3u;
    if (f < 8)
      second |= v << (4 * f);
    else
      first |= v << (4 * (f - 8));
  }
  *pp_First = first;
  *pp_Second = second;
}

bool hee0_39ResetEEpromSettingsForSAV() { return true; }

void hee2_18ComputeCheckDigit(const u8* pp_BcdImei, u8* pp_Digit) {
  unsigned sum = 0;
  for (unsigned i = 0; i < 14; ++i) {
    unsigned d = (i % 2 == 0) ? pp_BcdImei[i / 2] >> 4 : pp_BcdImei[i / 2] & 0x0F;
    if (i % 2 == 1) {  // every second digit from the left is doubled
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  *pp_Digit = static_cast<u8>((10 - sum % 10) % 10);
}

u16 hee0_00ConversionSection(u8 vp_EepromSection) {
  if (vp_EepromSection < 1 || vp_EepromSection > 29) return 0xFFFF;
  // a_hee_ConvSectionTable: u16 entries behind the section header.
  const u8* image = a_hee_RamSection[0];
  if (image == nullptr) return 0xFFFF;
  const u8* map = image + 8 + 2 * (vp_EepromSection - 1);
  return static_cast<u16>((map[0] << 8) | map[1]);
}

void hee2_01ImeiReturn(t_hee_Imei* pp_Imei) {
  const u8* rec = hfd2_30ReadBlockNameInRamImage(0x0100);
  if (rec == nullptr) {
    std::memset(pp_Imei, 0xFF, sizeof *pp_Imei);
    return;
  }
  std::memcpy(pp_Imei->v_hee_Tac, rec + HEE_IMEI_OFFSET, 3);
  pp_Imei->v_hee_Fac = rec[HEE_IMEI_OFFSET + 3];
  std::memcpy(pp_Imei->v_hee_Snr, rec + HEE_IMEI_OFFSET + 4, 3);
}

char* hee2_19ImeiDigits(char* pp_Out, bool vp_UpperHex) {
  t_hee_Imei s_Imei;
  hee2_01ImeiReturn(&s_Imei);
  u8 a_Bcd[7];
  std::memcpy(a_Bcd, s_Imei.v_hee_Tac, 3);
  a_Bcd[3] = s_Imei.v_hee_Fac;
  std::memcpy(a_Bcd + 4, s_Imei.v_hee_Snr, 3);
  u8 v_Check = 0;
  hee2_18ComputeCheckDigit(a_Bcd, &v_Check);
  const char* k_Hex = vp_UpperHex ? "0123456789ABCDEF" : "0123456789abcdef";
  char* w = pp_Out;
  for (unsigned i = 0; i < 14; ++i) *w++ = k_Hex[(i % 2 == 0 ? a_Bcd[i / 2] >> 4 : a_Bcd[i / 2]) & 0x0F];
  *w++ = static_cast<char>('0' + v_Check % 10);
  *w = '\0';
  return w;
}
