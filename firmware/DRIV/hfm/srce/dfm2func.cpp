// FM tuner and amplifier transfers on the I2C bus: the semaphore and
// requesting process of each caller, three tries per tuner transfer.
#include "basictypes.h"
#include "din3def.h"
#include "hfm_priv.h"
#include "hi2c.h"
#include "rtkgener.h"

u8 v_LM4845_OnOff_State = 0;
u8 v_LM4946CtrlMode = 0;

namespace {
struct Pair {
  u8 v_Semaphore, v_Process;
};

// The amplifier's (true) or the tuner's pair for the calling task and identity; false for an unknown caller.
bool dfm2_SelectPair(bool vp_Amplifier, u8 vp_Identity, Pair* pp_Pair) {
  const u8 v_Task = RtkCurrentTask();
  if (v_Task == 5) {
    switch (vp_Identity) {
      case 0:
        *pp_Pair = vp_Amplifier ? Pair{39, 12} : Pair{33, 12};
        return true;
      case 3:
        *pp_Pair = vp_Amplifier ? Pair{42, 13} : Pair{36, 13};
        return true;
      case 4:
        *pp_Pair = vp_Amplifier ? Pair{43, 10} : Pair{37, 10};
        return true;
      default:
        break;
    }
  } else if (v_Task == 14) {
    *pp_Pair = vp_Amplifier ? Pair{41, 45} : Pair{35, 45};
    return true;
  } else if (v_Task == 15) {
    *pp_Pair = vp_Amplifier ? Pair{44, 51} : Pair{38, 51};
    return true;
  } else if (v_Task == HFM_TASK) {
    *pp_Pair = vp_Amplifier ? Pair{45, 83} : Pair{32, 83};
    return true;
  }
  *pp_Pair = vp_Amplifier ? Pair{45, 83} : Pair{32, 83};
  return false;
}

u8 dfm2_Transfer(bool vp_Read, u8* pp_Data, u16 vp_Length, u8 ID) {
  Pair s_Pair;
  if (!dfm2_SelectPair(false, ID, &s_Pair))
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR,
                         (vp_Read ? DFM_ERR_TUNER_READ_CALLER : DFM_ERR_TUNER_WRITE_CALLER) | RtkCurrentTask());
  u8 v_Status = 0;
  for (int v_Try = 0; v_Try < 3 && v_Status == 0; ++v_Try) {
    if (vp_Read)
      hi2c3_0SendReadReq(s_Pair.v_Semaphore, s_Pair.v_Process, DFM_TUNER_ADDRESS, vp_Length, pp_Data, &v_Status);
    else
      hi2c3_1SendWriteReq(s_Pair.v_Semaphore, s_Pair.v_Process, DFM_TUNER_ADDRESS, vp_Length, pp_Data, &v_Status);
  }
  return v_Status;
}

u8 dfm2_WriteAmplifier(u8 vp_Control, u8 vp_Semaphore, u8 vp_Process) {
  u8 v_Byte = vp_Control, v_Status = 0;
  hi2c3_1SendWriteReq(vp_Semaphore, vp_Process, DFM_AMPLIFIER_ADDRESS, 1, &v_Byte, &v_Status);
  if ((vp_Control & 0xF0) == 0) v_LM4946CtrlMode = static_cast<u8>(vp_Control & ~0x08);
  return v_Status;
}
}  // namespace

u8 dfm2_00WriteRegister(u8* vp_pAddrData, u16 vp_length, u8 ID) {
  return dfm2_Transfer(false, vp_pAddrData, vp_length, ID);
}

u8 dfm2_00ReadRegister(u8* vp_pAddrData, u16 vp_length, u8 ID) {
  return dfm2_Transfer(true, vp_pAddrData, vp_length, ID);
}

// Each control byte goes to the bus as it is; only a caller outside the table is
// reported (a report per written byte would bury real errors under routine ones).
u8 Dfm0_15CtrlLM4845(u8 vp_Identity, u8 vp_Control) {
  Pair s_Pair;
  if (!dfm2_SelectPair(true, vp_Identity, &s_Pair))
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DFM_ERR_AMP_CALLER | RtkCurrentTask());
  return dfm2_WriteAmplifier(vp_Control, s_Pair.v_Semaphore, s_Pair.v_Process);
}

u8 Dfm0_16CtrlLM4946(u8 vp_Control, u8 vp_SemID, u8 vp_Process) {
  return dfm2_WriteAmplifier(vp_Control, vp_SemID, vp_Process);
}
