// SIM card handler: activation and deactivation of the card, reception and
// parsing of the answer to reset (ISO/IEC 7816-3), PPS exchange.
#include "hsmc_priv.h"

namespace {
// Gives the logical value without changing the buffer, for characters that are needed before, or
// without, a conversion in place.
u8 hsmc3_Logical(u8 vp_Line) { return v_hsmc_DirectConvention ? vp_Line : a_hsmc_InvertConv[vp_Line]; }

// Receives k further characters of the answer to reset behind those already
// counted, with the next step installed. An answer announcing more than the
// buffer holds ends here (the card is treated as faulty); nothing is written
// past the buffer.
void hsmc3_Receive(u8 vp_Count, t_dsmc_Callback pp_Next) {
  u8* p_Buf = p_hsmc_ReceptionBuffer;
  // The buffer has HSMC_ATR_MAX + 1 bytes, the first being the count, so the sum may reach
  // HSMC_ATR_MAX exactly.
  if (p_Buf[0] + vp_Count > HSMC_ATR_MAX) {
    v_hsmc_AtrTooLong = true;
    dsmc1_16EndOfTransfer(DSMC_CAUSE_BAD_ATR_START);
    return;
  }
  // Not added to the count yet; the next step does that once the characters have arrived.
  v_hsmc_ExpectedNbrOfByte = vp_Count;
  p_dsmc_CallbackAddr = pp_Next;
  dsmc1_13RecvData(vp_Count, p_Buf + p_Buf[0] + 1);
}
}  // namespace

void hsmc3_05DeactivateCard() {
  // Keeps bit 2 alone and clears the rest: both 0x1C and 0x1D become 0x04.
  v_dsmc_InterfaceControl = static_cast<u8>(v_dsmc_InterfaceControl & 0x04);
  dsmc1_3WriteInterfaceControl(DSMC_PMU_CONTROL);
  dsmc1_20ForbidSleep(false);
}

t_RtkState hsmc3_06RestartCard() {
  hsmc3_05DeactivateCard();
  dsmc1_19StopTransfers();
  // The card stays off until this timer expires; hsmc1_14SemTimerRestart then activates it again.
  hsmc0_11StartTimer(HSMC_TIMER_RESTART_CARD, HSMC_RESTART_CARD_TICKS);
  return s_hsmc_Start;
}

// Step 3 of the activation: the UART listens for TS and T0, then the PMU
// powers the card and releases its reset.
void hsmc3_07StartAtrReception() {
  // A buffer still held is used again. The extra byte is the character count at index 0.
  if (p_hsmc_ReceptionBuffer == nullptr) p_hsmc_ReceptionBuffer = static_cast<u8*>(RtkGetMemory(HSMC_ATR_MAX + 1));
  if (p_hsmc_ReceptionBuffer == nullptr) return;
  p_hsmc_ReceptionBuffer[0] = 0;
  // Provisional: the first character decides, and it is read as it came from the line.
  v_hsmc_DirectConvention = 1;
  v_hsmc_AtrTooLong = false;
  v_hsmc_CurrentPhase = HSMC_PHASE_ATR;
  dsmc1_20ForbidSleep(true);
  dsmc1_3WriteInterfaceControl(DSMC_PMU_INTERFACE);
  // The two control values differ in bit 0 alone, which follows the supply code.
  if (v_hsmc_CurrentVoltage == 0)
    v_dsmc_InterfaceControl = 0x1C;
  else if (v_hsmc_CurrentVoltage == 2)
    v_dsmc_InterfaceControl = 0x1D;
  else
    hsmc0_14Report(DIN_BLOCKING_ERROR, HSMC_CODE_VOLTAGE_CODE);
  dsmc1_4SetDriverBaudrate(HSMC_BAUD_BASE, hsmc0_17Divisor(HSMC_RATE_DEFAULT));
  dsmc1_24AtrReceptionMode();
  p_dsmc_CallbackAddr = hsmc3_10ATRHeader;
  v_hsmc_ExpectedNbrOfByte = 2;
  dsmc1_13RecvData(2, p_hsmc_ReceptionBuffer + 1);
  dsmc1_3WriteInterfaceControl(DSMC_PMU_CONTROL);
}

t_RtkState hsmc3_01ActivateCard() {
  hsmc0_13Trace("hsmc3_01ActivateCard", "begin");
  // Drops what a failed attempt left behind, so the new answer starts with a fresh buffer.
  if (p_hsmc_ReceptionBuffer) RtkReleaseMemory(p_hsmc_ReceptionBuffer), p_hsmc_ReceptionBuffer = nullptr;
  if (p_hsmc_PpsBlock) RtkReleaseMemory(p_hsmc_PpsBlock), p_hsmc_PpsBlock = nullptr;
  v_hsmc_ATRInfo.FDUsed = HSMC_RATE_DEFAULT;
  if (dsmc1_8GetPresenceLineState() == 0) {
    // No card: nothing is powered; the next reset request can try again.
    hsmc3_05DeactivateCard();
    // Without a phase, the indication that follows does not start the sleep timer.
    v_hsmc_CurrentPhase = HSMC_PHASE_NONE;
    hsmc2_10SendErrorInd(HSMC_ERR_NO_CARD);
    return s_hsmc_Off;
  }
  hsmc3_07StartAtrReception();
  return s_hsmc_Start;
}

// ---- Answer to reset, at interrupt level ----------------------------------------------

void hsmc3_10ATRHeader() {
  u8* p_Buf = p_hsmc_ReceptionBuffer;
  // The first two characters, TS and T0, are now in the buffer.
  p_Buf[0] = 2;
  if (!dsmc1_25AtrFrameValid()) {
    dsmc1_16EndOfTransfer(DSMC_CAUSE_BAD_ATR_START);
    return;
  }
  // TS fixes the convention. 0x3B is direct; 0x03 is how the inverse TS looks on the line, and the
  // table turns it into 0x3F. Only TS and T0 are converted here, the rest in hsmc3_02ATRParser.
  if (p_Buf[1] == 0x3B) {
    v_hsmc_DirectConvention = 1;
  } else if (p_Buf[1] == 0x03) {
    v_hsmc_DirectConvention = 0;
    p_Buf[1] = a_hsmc_InvertConv[p_Buf[1]];
    p_Buf[2] = a_hsmc_InvertConv[p_Buf[2]];
  } else {
    dsmc1_16EndOfTransfer(DSMC_CAUSE_BAD_ATR_START);
    return;
  }
  u8 v_T0 = p_Buf[2];
  v_hsmc_HistoricalBytes = v_T0 & 0x0F;
  // T0 stands in for the first TD character, as its top bit likewise says whether a TD follows.
  v_hsmc_TDi = v_T0;
  v_hsmc_PresenceTCK = 0;
  // For T0 = 0x95 the high nibble 9 announces two characters, TA1 and TD1, and the low nibble five
  // historical ones.
  u8 v_K = a_hsmc_RetrieveLength[v_T0 >> 4];
  if (v_K > 0)
    hsmc3_Receive(v_K, hsmc3_11ATRBody);
  else if (v_hsmc_HistoricalBytes > 0)
    hsmc3_Receive(v_hsmc_HistoricalBytes, hsmc3_13EndATR);
  else
    dsmc1_16EndOfTransfer(DSMC_CAUSE_COMPLETE);
}

void hsmc3_11ATRBody() {
  u8* p_Buf = p_hsmc_ReceptionBuffer;
  p_Buf[0] = static_cast<u8>(p_Buf[0] + v_hsmc_ExpectedNbrOfByte);
  // TD is the last character of its group, so it is the one just received. It announces the next
  // group and names a protocol; a TD that announces nothing leads on to the historical characters.
  if (v_hsmc_TDi & 0x80) {
    u8 v_Td = hsmc3_Logical(p_Buf[p_Buf[0]]);
    v_hsmc_TDi = v_Td;
    v_hsmc_PresenceTCK = static_cast<u8>(v_hsmc_PresenceTCK + (v_Td & 0x0F));
    u8 v_K = a_hsmc_RetrieveLength[v_Td >> 4];
    if (v_K > 0) {
      hsmc3_Receive(v_K, hsmc3_11ATRBody);
      return;
    }
  }
  // TD1 = 0x80 and TD2 = 0x01 add up to 1, so one check character is expected behind the
  // historical ones.
  u8 v_K = static_cast<u8>(v_hsmc_HistoricalBytes + (v_hsmc_PresenceTCK ? 1 : 0));
  if (v_K == 0)
    dsmc1_16EndOfTransfer(DSMC_CAUSE_COMPLETE);
  else
    hsmc3_Receive(v_K, hsmc3_13EndATR);
}

void hsmc3_13EndATR() {
  p_hsmc_ReceptionBuffer[0] = static_cast<u8>(p_hsmc_ReceptionBuffer[0] + v_hsmc_ExpectedNbrOfByte);
  dsmc1_16EndOfTransfer(DSMC_CAUSE_COMPLETE);
}

// ---- Answer to reset, at task level -----------------------------------------------------

u8 hsmc3_02ATRParser() {
  u8* p_Buf = p_hsmc_ReceptionBuffer;
  // Starts from the defaults, so nothing of a previous card remains if the answer is rejected
  // halfway.
  v_hsmc_ATRInfo = {HSMC_RATE_DEFAULT, HSMC_RATE_DEFAULT, 0, 0, 3};
  v_hsmc_AvailableProtocol = 0;
  if (p_Buf == nullptr) return 1;
  u8 v_N = p_Buf[0];
  if (v_N < 2 || v_N > HSMC_ATR_MAX) return 1;
  // Begins at index 3, since TS and T0 were converted on reception; converting them again would
  // spoil them.
  if (v_hsmc_DirectConvention == 0)
    for (u8 i = 3; i <= v_N; ++i) p_Buf[i] = a_hsmc_InvertConv[p_Buf[i]];
  u8 v_Result = 0;
  u8 v_Y = p_Buf[2] >> 4;
  u8 i = 3;
  // Group 1: TA1 (rate), TB1 (programming voltage), TC1 (extra guard time).
  if (v_Y & 1) {
    if (i > v_N) return 1;
    u8 v_Ta1 = p_Buf[i++];
    v_hsmc_ATRInfo.FD = v_Ta1;
    // 0x11 and 0x01 are served at the default rate; any other value asks for a PPS exchange.
    if (v_Ta1 != 0x11 && v_Ta1 != 0x01) v_Result = 2;
  }
  if (v_Y & 2) {
    if (i > v_N) return 1;
    if (p_Buf[i++] != 0) return 1;
  }
  if (v_Y & 4) {
    if (i > v_N) return 1;
    u8 v_Tc1 = p_Buf[i++];
    v_hsmc_ATRInfo.N = v_Tc1;
    // Only 0 and 255 are accepted as extra guard time.
    if (v_Tc1 >= 1 && v_Tc1 <= 254) return 1;
  }
  if (v_Y & 8) {
    if (i > v_N) return 1;
    u8 v_Td = p_Buf[i++];
    // One bit for each protocol offered: a TD of 0x81 sets bit 1.
    v_hsmc_AvailableProtocol = static_cast<u16>(v_hsmc_AvailableProtocol | (1u << (v_Td & 0x0F)));
    u8 v_Group = 2;
    v_Y = v_Td >> 4;
    for (;;) {
      // TA and TB of the later groups are skipped unread. The index may pass the end here; the
      // checks before each read and after the loop catch that.
      if (v_Y & 1) ++i;
      if (v_Y & 2) ++i;
      if (v_Y & 4) {
        if (i > v_N) return 1;
        // TC of the second group is the waiting time parameter; TC of later groups is skipped.
        if (v_Group == 2) dsmc1_26SetWaitingTime(p_Buf[i]);
        ++i;
      }
      if (!(v_Y & 8)) break;
      if (i > v_N) return 1;
      v_Td = p_Buf[i++];
      v_hsmc_AvailableProtocol = static_cast<u16>(v_hsmc_AvailableProtocol | (1u << (v_Td & 0x0F)));
      v_Y = v_Td >> 4;
      ++v_Group;
    }
  } else {
    // Without TD1 the card offers T=0 alone.
    v_hsmc_AvailableProtocol = 1;
  }
  // The index is one past the last interface character: with 4 characters received, 5 passes and 6
  // is rejected.
  if (i - 1 > v_N) return 1;  // interface bytes announced but not received
  if (v_hsmc_AvailableProtocol & 0x00FE) {
    u8 v_Xor = 0;
    // The check character is chosen so that T0 up to and including it combine to zero; TS is left
    // out.
    for (u8 k = 2; k <= v_N; ++k) v_Xor ^= p_Buf[k];
    if (v_Xor != 0) return 1;
  }
  return v_Result;
}

// ---- PPS --------------------------------------------------------------------------------

void hsmc3_03SendPPSRequest() {
  hsmc0_13Trace("hsmc3_03SendPPSRequest", "begin");
  v_hsmc_ATRInfo.FDUsed = HSMC_RATE_DEFAULT;
  // Bytes 0-2 hold the request and the response starts at byte 3. Its longest form is six
  // characters, ending at byte 8.
  if (p_hsmc_PpsBlock == nullptr) p_hsmc_PpsBlock = static_cast<u8*>(RtkGetMemory(16));
  if (p_hsmc_PpsBlock == nullptr) return;
  u8* p = p_hsmc_PpsBlock;
  // PPS0 = 0x00 asks for T=0 and names no rate; the last byte is the check: 0xFF ^ 0x00 = 0xFF.
  p[0] = 0xFF, p[1] = 0x00, p[2] = 0xFF;
  if (v_hsmc_DirectConvention == 0)
    for (int k = 0; k < 3; ++k) p[k] = a_hsmc_InvertConv[p[k]];
  // Six ETU at the default rate, 35 timer steps, pass before the request is sent.
  u16 v_Steps = static_cast<u16>(6u * a_hsmc_ETU_Length[0] / 20u);
  dsmc1_18DelayedSend(3, p, hsmc3_20PPSSent, v_Steps);
}

void hsmc3_20PPSSent() {
  p_dsmc_CallbackAddr = hsmc3_21PPSHeader;
  dsmc1_13RecvData(2, p_hsmc_PpsBlock + 3);
}

void hsmc3_21PPSHeader() {
  u8 v_Pps0 = hsmc3_Logical(p_hsmc_PpsBlock[4]);
  // PPS0 bits 4-6 announce up to three characters and the check follows: 0x10 gives 1 + 1 = 2
  // still to come.
  v_hsmc_ExpectedNbrOfByte = static_cast<u8>(a_hsmc_RetrieveLength[(v_Pps0 >> 4) & 0x07] + 1);
  p_dsmc_CallbackAddr = hsmc3_22PPSEnd;
  dsmc1_13RecvData(v_hsmc_ExpectedNbrOfByte, p_hsmc_PpsBlock + 5);
}

void hsmc3_22PPSEnd() { dsmc1_16EndOfTransfer(DSMC_CAUSE_COMPLETE); }

bool hsmc3_04PPSParser() {
  u8* p = p_hsmc_PpsBlock;
  if (p == nullptr) return false;
  u8 v_Ppss = hsmc3_Logical(p[3]), v_Pps0 = hsmc3_Logical(p[4]);
  // Accepts only T=0 and a response without PPS2 and PPS3.
  if (v_Ppss != 0xFF || (v_Pps0 & 0x0F) != 0 || (v_Pps0 & 0x60) != 0) return false;
  // A rate named by the card must be the one in v_hsmc_ATRInfo.FDUsed, which
  // hsmc3_03SendPPSRequest set to the default.
  if (v_Pps0 & 0x10) return hsmc3_Logical(p[5]) == v_hsmc_ATRInfo.FDUsed;
  v_hsmc_ATRInfo.FDUsed = HSMC_RATE_DEFAULT;
  return true;
}
