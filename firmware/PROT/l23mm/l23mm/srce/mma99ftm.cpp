// MM's field-test getters, called synchronously from the field-test display's
// task: single octets of MM's data or fixed buffers, read without locking.
#include "din0init.h"
#include "mma_priv.h"
#include "mma_proc.h"
#include "rtkconf.h"

namespace {

u16 Digits(u8 a, u8 b, u8 c) { return static_cast<u16>(((a & 0x0F) << 8) | ((b & 0x0F) << 4) | (c & 0x0F)); }

u8 Upto(u8 vp_Value, u8 vp_Max, u8 vp_Else) { return vp_Value <= vp_Max ? vp_Value : vp_Else; }

}  // namespace

u16 mma99_01GetMMInfo(u8 vp_Code) {
  switch (vp_Code) {
    case 1:
      return Upto(v_mma_UpdateStatus, 4, 255);
    case 2:
      return v_mma_AttemptCounter;
    case 3:
      return v_mma_LuRejCause;
    case 4: {
      const u8* const flags[] = {&v_mma_ChkT3210Running, &v_mma_ChkT3211Running, &v_mma_ChkT3212Running,
                                 &v_mma_ChkT3213Running, &v_mma_ChkT3220Running, &v_mma_ChkT3230Running,
                                 &v_mma_ChkT3240Running};
      u16 bits = 0;
      for (u8 i = 0; i < 7; ++i)
        if (*flags[i] != 0) bits = static_cast<u16>(bits | (1u << i));
      return bits;
    }
    case 5:
      return Upto(v_mma_LocUpdType, 3, 255);
    case 6:
      // Ticks of 120/13 ms: about 9 ms each, 60,000 ms a minute.
      if (v_mma_ChkT3212Running == 0) return 0;
      return static_cast<u16>(mma2_07TimerRemaining(MMA_T3212) * 9u / 60000u + 1u);
    case 7:
      return static_cast<u16>((a_mma_Lai[3] << 8) | a_mma_Lai[4]);
    case 8:  // GSM 04.08 10.5.1.3: MCC digit 1, 2 in octet 1, digit 3 in octet 2
      return Digits(a_mma_Lai[0], a_mma_Lai[0] >> 4, a_mma_Lai[1]);
    case 9:  // MNC digits 1, 2 in octet 3, digit 3 in octet 2's high half
      return Digits(a_mma_Lai[2], a_mma_Lai[2] >> 4, a_mma_Lai[1] >> 4);
    case 10:
      return Upto(v_mma_RegMode, 2, 9);
    case 11:
      return Upto(v_mma_RegistrationType, 2, 9);
    case 12:
      return v_mma_UpdateStatus;
    case 13:
      return v_mma_GprsRejCause;
    case 14:
      return v_mma_RegAllowedState;
    default:
      return 255;
  }
}

// RAND and SRES are authentication material: they are shown only in a test-tool start.
const u8* mma99_03GetMMRAND() { return v_din_KernelStartMode == DIN_KERNEL_START_TEST ? s_mma_tat_mm_Rand : nullptr; }

const u8* mma99_04GetMMSRES() { return v_din_KernelStartMode == DIN_KERNEL_START_TEST ? a_mma_Sres : nullptr; }

const char* mma99_05DisplayString(u8 vp_Which) {
  switch (vp_Which) {
    case 1:
      return "AUTH FAIL: CMM";
    case 2:
      return "AUTH FAIL: GMM";
    case 3:
      return "AUTH FAIL: ---";
    default:
      return "              ";
  }
}
