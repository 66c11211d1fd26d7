// CSN.1 packet messages: the decoding entry (kind, bit limit, output record) and the bounded
// field reader every decoder reads through.
#include <cstring>

#include "l23lint.h"
#include "rrmcsn1.h"

// Decodes one downlink packet message per call. rrm85_02Csn1InitMsgDecodeLength aims the cursor,
// octet pointer and bit limit at the caller's octets, clears the output record and passes control
// to the decoder of the kind. Those decoders get their input through these globals, so the setup
// has to come before the dispatch. The result stays in s_rrm_PakDLinkMsg, where the next accepted
// decode overwrites it.
u32 v_rrm_Offset = 0;
const u8* v_rrm_RefId = nullptr;
u32 v_rrm_Csn1BitLimit = 0;
t_PakDLinkMessageType s_rrm_PakDLinkMsg;
s8 v_rrm_Csn1NeiCellIndex = -1;
u8 v_rrm_FirstStartFreqFlag = 1;
u8 v_rrm_Csn1AddFreqIndex = 0;
u8 v_rrm_MAIndex = 0;

namespace {

// Bit limit of a kind; 0 for a kind without a decoder.
u32 LimitOf(u32 vp_Kind) {
  switch (vp_Kind) {
    case RRM_CSN_PSI1:
    case RRM_CSN_PSI2:
    case RRM_CSN_PSI3:
    case RRM_CSN_PSI4:
    case RRM_CSN_PSI5:
    case RRM_CSN_PSI3BIS:
    case RRM_CSN_SI13:
    case RRM_CSN_PRACH:
    case RRM_CSN_PSI13:
      return RRM_CSN_BLOCK_BITS;
    case RRM_CSN_PMO:
    case RRM_CSN_PCCO:
      return RRM_CSN_TWO_BLOCK_BITS;
    default:
      return 0;
  }
}

constexpr u32 kMessageTypeBits = 6;

}  // namespace

u32 rrm87_51GetBitsAndCheckOverflow(const u8* pp_Octets, u32* pp_Cursor, u32 vp_NbBits, u32 vp_Limit) {
  // The cursor is compared with the limit first because the unsigned subtraction would wrap
  // otherwise. With limit 80 and cursor 76, a 6-bit field finds 4 bits left, returns all ones and
  // leaves the cursor at 76.
  if (vp_NbBits == 0 || vp_NbBits > 32 || *pp_Cursor > vp_Limit || vp_Limit - *pp_Cursor < vp_NbBits) {
    return 0xFFFFFFFFu;
  }
  bool overrun = false;
  return lint03_01Get1to32Bits(pp_Octets, pp_Cursor, vp_NbBits, vp_Limit, &overrun);
}

s16 rrm85_02Csn1InitMsgDecodeLength(u32 vp_Kind, const u8* pp_Octets, u32 vp_Length) {
  const u32 limit = LimitOf(vp_Kind);
  if (limit == 0 || pp_Octets == nullptr) return -1;
  v_rrm_Offset = 0;
  v_rrm_RefId = pp_Octets;
  // The length is compared in octets, so vp_Length * 8 is computed only when it is below the limit
  // and can't overflow. Ten octets give at most 80 bits.
  v_rrm_Csn1BitLimit = vp_Length < limit / 8 ? vp_Length * 8 : limit;
  std::memset(&s_rrm_PakDLinkMsg, 0, sizeof s_rrm_PakDLinkMsg);
  if (vp_Kind != RRM_CSN_SI13) {
    // The message type is known to the caller: its bits are skipped.
    v_rrm_Offset = v_rrm_Csn1BitLimit < kMessageTypeBits ? v_rrm_Csn1BitLimit : kMessageTypeBits;
  }
  switch (vp_Kind) {
    case RRM_CSN_PSI1:
      rrm87_02ManCsn1DecodePsi1();
      break;
    case RRM_CSN_PSI2:
      rrm87_03ManCsn1DecodePsi2();
      break;
    case RRM_CSN_PSI3:
      rrm87_04ManCsn1DecodePsi3();
      break;
    case RRM_CSN_PSI4:
      rrm87_06ManCsn1DecodePsi4();
      break;
    case RRM_CSN_PSI5:
      rrm87_07ManCsn1DecodePsi5();
      break;
    case RRM_CSN_PSI3BIS:
      rrm87_05ManCsn1DecodePsi3bis();
      break;
    case RRM_CSN_PMO:
      rrm87_11ManCsn1DecodePakMeasOrd();
      break;
    case RRM_CSN_PCCO:
      rrm87_10ManCsn1DecodeCellChgOrd();
      break;
    case RRM_CSN_SI13:
      rrm87_09ManCsn1DecodeSi13(&s_rrm_PakDLinkMsg.s_SI13RestOctetMsg, 0);
      break;
    case RRM_CSN_PRACH:
      rrm87_15GetPrachControlParameters(1);
      break;
    default:  // RRM_CSN_PSI13
      rrm87_08ManCsn1DecodePsi13();
      break;
  }
  return 0;
}

s16 rrm85_01Csn1InitMsgDecode(u32 vp_Kind, const u8* pp_Octets) {
  // Assumes the octets fill the kind's whole limit; an unknown kind yields length 0 and is refused
  // with -1.
  return rrm85_02Csn1InitMsgDecodeLength(vp_Kind, pp_Octets, LimitOf(vp_Kind) / 8);
}
