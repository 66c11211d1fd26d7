// SIM card handler: the T=0 command exchange (ISO/IEC 7816-3): header,
// procedure bytes, data, SW1 SW2.
#include "hsmc_priv.h"

namespace {
u8 hsmc4_Logical(u8 vp_Line) { return v_hsmc_DirectConvention ? vp_Line : a_hsmc_InvertConv[vp_Line]; }
bool hsmc4_IsStatus(u8 vp_Line) {
  u8 v_High = hsmc4_Logical(vp_Line) & 0xF0;
  return v_High == 0x60 || v_High == 0x90;
}
bool hsmc4_IsNull(u8 vp_Line) { return vp_Line == 0x60 || vp_Line == 0xF9; }
void hsmc4_Receive(u16 vp_Length, u8* pp_Buffer, t_dsmc_Callback pp_Next) {
  p_dsmc_CallbackAddr = pp_Next;
  dsmc1_13RecvData(vp_Length, pp_Buffer);
}
}  // namespace

// Converts the request's header (and, sending, the fillers and data) between
// the conventions, in place.
void hsmc4_20ConvertRequest() {
  u8* p = p_hsmc_AuxiliaryPtr;
  if (p == nullptr) return;
  // P3 as noted before the first conversion (the byte itself may be converted).
  unsigned v_Count = v_hsmc_Direction == 0 ? 5u : 8u + v_hsmc_P3Parameter;
  for (unsigned k = 0; k < v_Count; ++k) p[k] = a_hsmc_InvertConv[p[k]];
}

void hsmc4_01SendHeaderCommand() {
  u8* p = p_hsmc_AuxiliaryPtr;
  if (p == nullptr) return;
  v_hsmc_P3Parameter = p[4];
  if (v_hsmc_Direction == 0) {
    v_hsmc_LengthToReceive = v_hsmc_P3Parameter ? v_hsmc_P3Parameter : 256;
    v_hsmc_LengthToTransmit = 0;
  } else {
    v_hsmc_LengthToReceive = 0;
    v_hsmc_LengthToTransmit = v_hsmc_P3Parameter;
  }
  v_hsmc_ResponseLength = v_hsmc_LengthToReceive;
  if (p_hsmc_ReceptionBuffer) RtkReleaseMemory(p_hsmc_ReceptionBuffer);
  p_hsmc_ReceptionBuffer = static_cast<u8*>(RtkGetMemory(static_cast<u16>(v_hsmc_LengthToReceive + 2)));
  if (p_hsmc_ReceptionBuffer == nullptr) return;
  if (v_hsmc_DirectConvention == 0) hsmc4_20ConvertRequest();
  v_hsmc_FirstDataSent = false;
  copy_AuxiliaryPtr_index1 = p[1];
  dsmc1_18DelayedSend(5, p, hsmc4_10HeaderSent, v_hsmc_6ETU_LengthInTimerSteps);
}

// ---- At interrupt level -----------------------------------------------------------------

void hsmc4_10HeaderSent() { hsmc4_Receive(1, &v_hsmc_ProcByte, hsmc4_11ACKReceived); }

void hsmc4_11ACKReceived() {
  u8 v_Byte = v_hsmc_ProcByte;
  u8 v_Ins = p_hsmc_AuxiliaryPtr[1];  // as sent on the line
  if (hsmc4_IsNull(v_Byte)) {
    hsmc4_Receive(1, &v_hsmc_ProcByte, hsmc4_11ACKReceived);
    return;
  }
  if (v_hsmc_Direction == 0) {
    if (v_Byte == v_Ins) {
      hsmc4_Receive(static_cast<u16>(v_hsmc_LengthToReceive + 1), p_hsmc_ReceptionBuffer, hsmc4_13SW1Received);
      return;
    }
  } else {
    bool v_All = ((v_Byte ^ v_Ins) & 0xFE) == 0;
    bool v_One = ((v_Byte ^ v_Ins ^ 0xFF) & 0xFE) == 0;
    if (v_All || v_One) {
      if (v_hsmc_LengthToTransmit == 0) {
        v_hsmc_ResponseLength = 0;
        hsmc4_Receive(1, p_hsmc_ReceptionBuffer, hsmc4_13SW1Received);
        return;
      }
      if (!v_hsmc_FirstDataSent) {
        p_hsmc_DataToTransmit = p_hsmc_AuxiliaryPtr + (HSMC_SEND_DATA_OFFSET - sizeof(t_MsgHeader));
        v_hsmc_FirstDataSent = true;
      }
      if (v_All) {
        u8 v_Count = v_hsmc_LengthToTransmit;
        v_hsmc_LengthToTransmit = 0;
        dsmc1_18DelayedSend(v_Count, p_hsmc_DataToTransmit, hsmc4_12DataSent, v_hsmc_6ETU_LengthInTimerSteps);
      } else {
        u8* p_One = p_hsmc_DataToTransmit++;
        --v_hsmc_LengthToTransmit;
        dsmc1_18DelayedSend(1, p_One, hsmc4_14ByteSent, v_hsmc_6ETU_LengthInTimerSteps);
      }
      return;
    }
  }
  if (hsmc4_IsStatus(v_Byte)) {
    v_hsmc_ResponseLength = 0;
    p_hsmc_ReceptionBuffer[0] = v_Byte;
    hsmc4_Receive(1, p_hsmc_ReceptionBuffer + 1, hsmc4_15SW2Received);
    return;
  }
  dsmc1_16EndOfTransfer(DSMC_CAUSE_BAD_PROCEDURE);
}

void hsmc4_12DataSent() {
  v_hsmc_ResponseLength = 0;
  hsmc4_Receive(1, p_hsmc_ReceptionBuffer, hsmc4_13SW1Received);
}

void hsmc4_14ByteSent() {
  if (v_hsmc_LengthToTransmit > 0) {
    hsmc4_Receive(1, &v_hsmc_ProcByte, hsmc4_11ACKReceived);
    return;
  }
  v_hsmc_ResponseLength = 0;
  hsmc4_Receive(1, p_hsmc_ReceptionBuffer, hsmc4_13SW1Received);
}

void hsmc4_13SW1Received() {
  u8* p_Sw1 = p_hsmc_ReceptionBuffer + v_hsmc_ResponseLength;
  if (hsmc4_IsNull(*p_Sw1)) {
    hsmc4_Receive(1, p_Sw1, hsmc4_13SW1Received);
    return;
  }
  if (hsmc4_IsStatus(*p_Sw1)) {
    hsmc4_Receive(1, p_Sw1 + 1, hsmc4_15SW2Received);
    return;
  }
  dsmc1_16EndOfTransfer(DSMC_CAUSE_BAD_PROCEDURE);
}

void hsmc4_15SW2Received() { dsmc1_16EndOfTransfer(DSMC_CAUSE_COMPLETE); }
