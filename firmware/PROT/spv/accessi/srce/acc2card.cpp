// Access process: what the card's administrative data and IMSI say (the card
// type, production test cards, a new card) and the handling of blocking errors.
#include <cstring>

#include "acc_priv.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "upvsap.h"

namespace {
constexpr t_OperationType k_NewSimCardInd = 0x226B;  // SPV_NEW_SIM_CARD_IN_IND
constexpr u16 k_ImsiLengthBlock = 0x0F4B, k_ImsiBlock = 0x0F4C, k_TestPatterns = 0x0702, k_KcGprsBlock = 0x1604,
              k_LociGprsBlock = 0x1605;
bool v_acc_NewSimCardSent = false;
}  // namespace

// Production test cards: the first three octets of EF AD against the four
// patterns of block 0x0702; the first three patterns are the test card types on
// which no network operation is made, the fourth is card type 34.
u8 acc1_TestCardType(const u8* pp_Ad, u16 vp_Length, u8 vp_Mode) {
  const u8* patterns = acc_Block(k_TestPatterns);
  static constexpr u8 a_Types[4] = {ACC_CARD_TEST_A, ACC_CARD_TEST_B, ACC_CARD_TEST_C, 34};
  if (patterns != nullptr && pp_Ad != nullptr && vp_Length >= 3)
    for (u8 i = 0; i < 4; ++i)
      if (std::memcmp(patterns + 3 * i, pp_Ad, 3) == 0) return a_Types[i];
  // No test card: a type-approval card by its operation mode, else a normal one.
  return vp_Mode == 0x80 || vp_Mode == 0x81 ? 128 : 0;
}

bool acc1_31ImsiValue(const u8* pp_Data, u16 vp_Length, u8* pp_Value) {
  u8 imsi[9];
  if (pp_Data == nullptr || vp_Length < 1) return false;
  const u16 n = vp_Length < sizeof imsi ? vp_Length : sizeof imsi;
  std::memset(imsi, 0xFF, sizeof imsi);
  std::memcpy(imsi, pp_Data, n);
  // A card without an IMSI (all digits 0 or F) is given the test IMSI.
  bool blank = true;
  for (u16 i = 1; i < n; ++i)
    if (imsi[i] != 0x00 && imsi[i] != 0xFF) blank = false;
  u16 have = n;
  if (blank) {
    std::memcpy(imsi, a_acc_TestImsi, sizeof imsi);
    have = sizeof imsi;
  }
  const u8 len = imsi[0] == 0xFF ? 8 : imsi[0];
  if (have < 4 || len < 3 || len > 8 || len > have - 1) return false;
  std::memset(pp_Value, 0xFF, 8);
  std::memcpy(pp_Value, imsi + 1, len);
  return true;
}

// EF IMSI (GSM 11.11 10.3.2): the length octet, then up to 8 octets of digits.
bool acc1_30ImsiReading(const u8* pp_Data, u16 vp_Length) {
  u8 value[8];
  if (!acc1_31ImsiValue(pp_Data, vp_Length, value)) return false;
  // The kept copy is the length (block 0x0F4B) and the octets (0x0F4C): the network supervisor
  // registers with both.
  u8 len = 0;  // the value's octets: an IMSI octet is never 0xFF, the padding is
  while (len < sizeof value && value[len] != 0xFF) ++len;
  const u8* kept_len = acc_Block(k_ImsiLengthBlock);
  const u8* kept = acc_Block(k_ImsiBlock);
  const bool same =
      kept != nullptr && kept_len != nullptr && kept_len[0] == len && std::memcmp(kept, value, sizeof value) == 0;
  s_upv_SimFlags.v_ImsiValid = 1;
  if (!same) {
    if (kept_len != nullptr) hfd2_31SaveBlockNameInRamImage(k_ImsiLengthBlock, &len);
    if (kept != nullptr) hfd2_31SaveBlockNameInRamImage(k_ImsiBlock, value);
    // The GPRS keys and location of another card are void (GSM 11.11 10.3.31, 10.3.33).
    static constexpr u8 a_KcGprs[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07};
    static constexpr u8 a_LociGprs[14] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x01};
    if (acc_Block(k_KcGprsBlock) != nullptr) hfd2_31SaveBlockNameInRamImage(k_KcGprsBlock, a_KcGprs);
    if (acc_Block(k_LociGprsBlock) != nullptr) hfd2_31SaveBlockNameInRamImage(k_LociGprsBlock, a_LociGprs);
    s_upv_SimFlags.v_NewSimCard = 1;
    if (!v_acc_NewSimCardSent) {
      v_acc_NewSimCardSent = true;
      acc_SendAppi(PROCESS_MMI, APPI_ACC_NEW_SIM_CARD_IN_IND, nullptr, 0);
      acc_Send(PROCESS_SPD, k_NewSimCardInd, nullptr, 0);
      acc_Send(PROCESS_SMM, k_NewSimCardInd, nullptr, 0);
      acc_Send(PROCESS_SPE, k_NewSimCardInd, nullptr, 0);
    }
  }
  acc_SendAppi(PROCESS_MMI, APPI_ACC_SIM_CONFIG_IND, &v_acc_SimCardType, 1);
  acc_SendByte(PROCESS_SPE, APPI_ACC_SIM_CARD_IN_IND, v_acc_SimCardType);
  acc_SendByte(PROCESS_SPC, APPI_ACC_SIM_CARD_IN_IND, v_acc_SimCardType);
  return true;
}

void acc1_ClearNewSimCard() { v_acc_NewSimCardSent = false; }

u8 acc3_102CheckOperatorSimCard(u16 vp_Mcc, u16 vp_Mnc) {
  const u8* imsi = acc_Block(k_ImsiBlock);
  if (s_upv_SimFlags.v_ImsiValid == 0 || imsi == nullptr) return 0;
  // The IMSI's digits (GSM 11.11 10.3.2): the first in the high nibble of octet 1, then two an
  // octet, low nibble first. The country code in the network-code form of GSM 04.08 10.5.1.3
  // (digit 2, digit 1; filler 0xF, digit 3), the network code as IMSI octet 3 holds it.
  const u8 d1 = static_cast<u8>(imsi[0] >> 4), d2 = static_cast<u8>(imsi[1] & 0x0F), d3 = static_cast<u8>(imsi[1] >> 4);
  const u16 mcc = static_cast<u16>((d2 << 4 | d1) << 8 | 0xF0 | d3);
  return mcc == vp_Mcc && imsi[2] == vp_Mnc ? 1 : 0;
}

// A network error or a blocking supervisor error: registered, the calls and
// contexts are released; otherwise limited service is asked. Then blocked.
void acc2_5NetworkErrors() {
  acc5_100EndRefreshCommand();
  if (v_acc_CurrRegState != 255 && v_acc_CurrRegState >= ACC_MODE_FULL) {
    acc_SendByte(PROCESS_SPC, SPV_CALL_DISCONNECT_IND, 255);
    acc_SendByte(PROCESS_SPG, SPV_GCALL_DISCONNECT_IND, 255);
  } else {
    acc1_111NetworkOperations(ACC_MODE_LIMITED);
  }
  v_acc_Step = ACC_ST_BLOCKED;
}
