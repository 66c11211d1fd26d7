// SIM card handler: internal and interface events, answers, confirmations and
// error indications.
#include <cstring>

#include "hsmc_priv.h"

// A waiting-time overrun gets its type from the phase: 9 during the answer to reset, 10 during
// PPS, otherwise 4. Other causes index a_hsmc_ErrorConverter, and values from 11 up become
// HSMC_ERR_UNEXPECTED.
u8 hsmc2_11ConvertError(u8 vp_Cause, u8 vp_Phase) {
  if (vp_Cause == DSMC_CAUSE_WAITING_TIME) {
    if (vp_Phase == HSMC_PHASE_ATR) return 9;
    if (vp_Phase == HSMC_PHASE_PPS) return 10;
    return 4;
  }
  return vp_Cause < sizeof a_hsmc_ErrorConverter ? a_hsmc_ErrorConverter[vp_Cause] : HSMC_ERR_UNEXPECTED;
}

void hsmc2_10SendErrorInd(u8 vp_Type) {
  // The second byte is 1 while the default rate, or none, is in use and 0 for any other rate.
  u8 a_Body[2] = {vp_Type,
                  static_cast<u8>(v_hsmc_ATRInfo.FDUsed == HSMC_RATE_DEFAULT || v_hsmc_ATRInfo.FDUsed == 0 ? 1 : 0)};
  hsmc0_10Send(v_hsmc_CurrentUser, TDA_ERROR_IND, a_Body, sizeof a_Body);
  // The session goes on after such an error, for instance a request that was too short, so an idle
  // card must still get its clock stopped. Callers that switch the card off change the phase first
  // and so keep this timer from starting.
  if (v_hsmc_CurrentPhase == HSMC_PHASE_COMMAND && v_hsmc_SleepAvailable == 0)
    hsmc0_11StartTimer(HSMC_TIMER_SLEEP, HSMC_SLEEP_TICKS);
}

// Gives back every block the handler holds and clears each pointer, so a second call, as
// hsmc2_04InterfaceEventManagement makes through hsmc2_13Fail, finds nothing to release.
void hsmc2_12ReleaseBlocks() {
  if (p_hsmc_ReceptionBuffer) RtkReleaseMemory(p_hsmc_ReceptionBuffer), p_hsmc_ReceptionBuffer = nullptr;
  if (p_hsmc_PpsBlock) RtkReleaseMemory(p_hsmc_PpsBlock), p_hsmc_PpsBlock = nullptr;
  if (p_hsmc_ReceivedMessage) RtkReleaseMemory(p_hsmc_ReceivedMessage), p_hsmc_ReceivedMessage = nullptr;
  if (p_hsmc_PointerOnMessageRunGsmAlgoReq)
    RtkReleaseMemory(p_hsmc_PointerOnMessageRunGsmAlgoReq), p_hsmc_PointerOnMessageRunGsmAlgoReq = nullptr;
  // This pointer leads into the request message and holds no link of its own, so it is only
  // cleared.
  p_hsmc_AuxiliaryPtr = nullptr;
  v_hsmc_NbRunGsmAlgoReq = 0;
}

// The session ends: card off, the user told, the process in s_hsmc_Off.
t_RtkState hsmc2_13Fail(u32 vp_Code, u8 vp_Error) {
  hsmc2_12ReleaseBlocks();
  hsmc3_05DeactivateCard();
  // None of these timers may fire into the ended session: two would address the card and the third
  // would power it again.
  hsmc0_12StopTimer(HSMC_TIMER_SLEEP);
  hsmc0_12StopTimer(HSMC_TIMER_RESTART_CMD);
  hsmc0_12StopTimer(HSMC_TIMER_RESTART_CARD);
  // Has to come before hsmc2_10SendErrorInd, which starts the sleep timer if the phase is still
  // HSMC_PHASE_COMMAND.
  v_hsmc_CurrentPhase = HSMC_PHASE_NONE;
  hsmc0_14Report(DIN_NON_BLOCKING_ERROR, vp_Code);
  hsmc2_10SendErrorInd(vp_Error);
  return s_hsmc_Off;
}

t_RtkState hsmc2_07SendResetCnf() {
  // Fixed-size body: supply class, character count, then the answer to reset, with zeros behind a
  // short one.
  u8 a_Body[1 + HSMC_ATR_MAX + 1] = {};
  static_assert(sizeof(t_hsmc_TdaResetCardCnf) - sizeof(t_MsgHeader) >= sizeof a_Body);
  // Reverses the mapping of hsmc1_03SemResetCardReq: code 0 is class 2 and code 2 is class 1.
  a_Body[0] = v_hsmc_CurrentVoltage == 0 ? 2 : v_hsmc_CurrentVoltage == 2 ? 1 : 0;
  u8 v_Count = p_hsmc_ReceptionBuffer ? p_hsmc_ReceptionBuffer[0] : 0;
  if (v_Count > HSMC_ATR_MAX) v_Count = HSMC_ATR_MAX;
  a_Body[1] = v_Count;
  if (v_Count) std::memcpy(&a_Body[2], p_hsmc_ReceptionBuffer + 1, v_Count);
  // Adapts the pause to the agreed rate: 0x11 gives 6 * 117 / 20 = 35 steps, 0x94 gives 6 * 20 /
  // 20 = 6.
  v_hsmc_6ETU_LengthInTimerSteps = static_cast<u16>(6u * hsmc0_18EtuLength(v_hsmc_ATRInfo.FDUsed) / 20u);
  hsmc0_10Send(v_hsmc_CurrentUser, TDA_RESET_CARD_CNF, a_Body, sizeof a_Body);
  if (p_hsmc_ReceptionBuffer) RtkReleaseMemory(p_hsmc_ReceptionBuffer), p_hsmc_ReceptionBuffer = nullptr;
  if (p_hsmc_PpsBlock) RtkReleaseMemory(p_hsmc_PpsBlock), p_hsmc_PpsBlock = nullptr;
  // From now on driver events belong to commands, and an error indication may start the sleep
  // timer.
  v_hsmc_CurrentPhase = HSMC_PHASE_COMMAND;
  return s_hsmc_Ready;
}

t_RtkState hsmc2_06SendAnswerCnf() {
  // Number of data bytes without the two status bytes; an answer of status alone has length 0 and
  // the status at bytes 0 and 1.
  u16 v_Length = v_hsmc_ResponseLength;
  u8* p_Buf = p_hsmc_ReceptionBuffer;
  if (p_Buf == nullptr || p_hsmc_ReceivedMessage == nullptr)
    return hsmc2_13Fail(HSMC_CODE_INTERNAL, HSMC_ERR_UNEXPECTED);
  // The whole answer, status included, is turned into logical values before the status is looked
  // at.
  if (v_hsmc_DirectConvention == 0)
    for (u16 i = 0; i < v_Length + 2; ++i) p_Buf[i] = a_hsmc_InvertConv[p_Buf[i]];
  u8 v_Sw1 = p_Buf[v_Length], v_Sw2 = p_Buf[v_Length + 1];
  // Status 6F 00 is the card's report of a technical problem without further diagnosis. For RUN
  // GSM it leads to another try while the count is below HSMC_RUN_GSM_ATTEMPTS.
  bool v_TechnicalProblem = v_Sw1 == 0x6F && v_Sw2 == 0x00;
  if (v_hsmc_RunGsm && v_TechnicalProblem && v_hsmc_NbRunGsmAlgoReq < HSMC_RUN_GSM_ATTEMPTS &&
      p_hsmc_PointerOnMessageRunGsmAlgoReq) {
    // Asked again at the head of the own mailbox; nothing answered yet.
    if (v_hsmc_DirectConvention == 0) hsmc4_20ConvertRequest();
    RtkReleaseMemory(p_Buf);
    p_hsmc_ReceptionBuffer = nullptr;
    RtkReleaseMemory(p_hsmc_ReceivedMessage);
    p_hsmc_ReceivedMessage = nullptr;
    t_MsgHeader* p_Again = p_hsmc_PointerOnMessageRunGsmAlgoReq;
    // The link travels with the message, so the pointer is cleared without a release. When the
    // message comes back, hsmc1_18Request takes fresh links.
    p_hsmc_PointerOnMessageRunGsmAlgoReq = nullptr;
    Rtk05_11SendFilledMsgPrioToProcess(p_Again);
    return s_hsmc_Ready;
  }
  if (v_hsmc_RunGsm) {
    // A success that needed more than one try is reported with the number of tries: an answer at
    // the second try adds 2 to the code.
    if (v_hsmc_NbRunGsmAlgoReq > 1 && !v_TechnicalProblem)
      hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_RUN_GSM_RETRIED + v_hsmc_NbRunGsmAlgoReq);
    // Cleared only with the final answer, so that the next RUN GSM request starts counting from
    // zero.
    v_hsmc_NbRunGsmAlgoReq = 0;
    if (p_hsmc_PointerOnMessageRunGsmAlgoReq)
      RtkReleaseMemory(p_hsmc_PointerOnMessageRunGsmAlgoReq), p_hsmc_PointerOnMessageRunGsmAlgoReq = nullptr;
  }
  hsmc0_10Send(v_hsmc_CurrentUser, TDA_ANSWER_FROM_CARD_CNF, p_Buf, static_cast<u16>(v_Length + 2));
  RtkReleaseMemory(p_Buf);
  p_hsmc_ReceptionBuffer = nullptr;
  RtkReleaseMemory(p_hsmc_ReceivedMessage);
  p_hsmc_ReceivedMessage = nullptr;
  p_hsmc_AuxiliaryPtr = nullptr;
  // The timer is needed only until the first clock stop has succeeded; after that
  // v_hsmc_SleepAvailable is 1 and no timer is started.
  if (v_hsmc_SleepAvailable == 0) hsmc0_11StartTimer(HSMC_TIMER_SLEEP, HSMC_SLEEP_TICKS);
  return s_hsmc_Ready;
}

// Uses up one try and either schedules the command again or ends the session. Starting from a
// count of 3, the third failure ends it.
t_RtkState hsmc2_05ResendCommand(u8 vp_Cause) {
  if (v_hsmc_ReSendCMD) --v_hsmc_ReSendCMD;
  // During a call no further try is made; the first failure ends the session.
  if (cmk_InCall()) v_hsmc_ReSendCMD = 0;
  if (v_hsmc_ReSendCMD > 0 && p_hsmc_ReceivedMessage) {
    if (v_hsmc_DirectConvention == 0) hsmc4_20ConvertRequest();
    // The process waits in s_hsmc_Ready, where the timer has its row. A new data request during
    // the pause is refused because p_hsmc_ReceivedMessage is still set.
    hsmc0_11StartTimer(HSMC_TIMER_RESTART_CMD, HSMC_RESTART_CMD_TICKS);
    return s_hsmc_Ready;
  }
  // The card no longer answers the command: the access process hears of it as
  // an error and decides; the handset goes on.
  return hsmc2_13Fail(HSMC_CODE_INTERNAL + 2u * vp_Cause + 0xC0u, hsmc2_11ConvertError(vp_Cause, HSMC_PHASE_COMMAND));
}

// One activation attempt used: the card is restarted, or with none left the session fails.
static t_RtkState hsmc2_14AttemptFailed(u32 vp_LastCode, u8 vp_LastError) {
  // The test keeps the unsigned counter from wrapping from 0 to 255.
  if (v_hsmc_NumberOfReset) --v_hsmc_NumberOfReset;
  if (v_hsmc_NumberOfReset > 0) return hsmc3_06RestartCard();
  return hsmc2_13Fail(vp_LastCode, vp_LastError);
}

t_RtkState hsmc2_03InternalEventManagement() {
  u8 v_Cause = dsmc1_6GetInternalCause();
  // The two clock causes are dealt with before the phase is looked at, because they do not end a
  // transfer of the current phase.
  if (v_Cause == DSMC_CAUSE_CLOCK_STOPPED) {
    v_hsmc_SleepModeState = true;
    // A stop started by the timer needs no confirmation; it only proves that the clock can be
    // stopped. The other branch answers a stop the user asked for.
    if (v_hsmc_SleepAvailable == 2) {
      v_hsmc_SleepAvailable = 1;
    } else if (v_hsmc_SleepRequested) {
      v_hsmc_SleepRequested = false;
      hsmc0_10Send(v_hsmc_CurrentUser, TDA_SET_CARD_SLEEP_MODE_CNF, nullptr, 0);
    }
    // A command that came while the clock was being stopped went out to a stopping card: the
    // card is woken again and the command's header goes out on the wake-up.
    if (p_hsmc_ReceivedMessage != nullptr) dsmc1_11WakeupCard();
    return nullptr;
  }
  if (v_Cause == DSMC_CAUSE_CLOCK_RESTARTED) {
    v_hsmc_SleepModeState = false;
    // A wake-up without a waiting command changes nothing but the sleep state.
    if (p_hsmc_ReceivedMessage == nullptr) return nullptr;
    hsmc4_01SendHeaderCommand();
    return s_hsmc_Busy;
  }
  u8 v_Phase = v_hsmc_CurrentPhase;
  switch (v_Phase) {
    case HSMC_PHASE_ATR:
      if (v_Cause == DSMC_CAUSE_COMPLETE) {
        u8 v_Result = hsmc3_02ATRParser();
        // Result 0 means the default rate will do, 2 that a PPS exchange must come first, and 1
        // that the answer is rejected and costs an attempt.
        if (v_Result == 0) {
          v_hsmc_ATRInfo.FDUsed = HSMC_RATE_DEFAULT;
          return hsmc2_07SendResetCnf();
        }
        if (v_Result == 2) {
          // Set before the request goes out, since the end of the exchange is judged by the phase.
          v_hsmc_CurrentPhase = HSMC_PHASE_PPS;
          hsmc3_03SendPPSRequest();
          return nullptr;
        }
        return hsmc2_14AttemptFailed(HSMC_CODE_ATR_REJECTED, HSMC_ERR_ATR_REJECTED);
      }
      if (v_hsmc_AtrTooLong) {
        // More characters announced than an answer to reset may have: the card is faulty.
        hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_ATR_TOO_LONG);
        v_hsmc_AtrTooLong = false;
      }
      return hsmc2_14AttemptFailed(HSMC_CODE_INTERNAL + 2u * v_Cause + v_Phase + 0x7Fu,
                                   hsmc2_11ConvertError(v_Cause, v_Phase));
    case HSMC_PHASE_PPS:
      if (v_Cause == DSMC_CAUSE_COMPLETE) {
        if (hsmc3_04PPSParser()) {
          // The exchange itself runs at the default rate; the driver is switched only after the
          // card's response has been accepted.
          dsmc1_4SetDriverBaudrate(HSMC_BAUD_BASE, hsmc0_17Divisor(v_hsmc_ATRInfo.FDUsed));
          return hsmc2_07SendResetCnf();
        }
        return hsmc2_14AttemptFailed(HSMC_CODE_PPS_REJECTED, HSMC_ERR_PPS_REJECTED);
      }
      if (v_Cause == DSMC_CAUSE_WAITING_TIME) {
        // Silence costs an attempt as other failures do, but the last one does not end the
        // session.
        if (v_hsmc_NumberOfReset) --v_hsmc_NumberOfReset;
        if (v_hsmc_NumberOfReset > 0) return hsmc3_06RestartCard();
        // The card does not take part in the PPS: it is used at the default rate.
        v_hsmc_ATRInfo.FDUsed = HSMC_RATE_DEFAULT;
        dsmc1_4SetDriverBaudrate(HSMC_BAUD_BASE, hsmc0_17Divisor(HSMC_RATE_DEFAULT));
        return hsmc2_07SendResetCnf();
      }
      return hsmc2_14AttemptFailed(HSMC_CODE_INTERNAL + 2u * v_Cause + v_Phase + 0x7Fu,
                                   hsmc2_11ConvertError(v_Cause, v_Phase));
    case HSMC_PHASE_COMMAND:
      if (v_Cause == DSMC_CAUSE_COMPLETE) return hsmc2_06SendAnswerCnf();
      return hsmc2_05ResendCommand(v_Cause);
    default:
      // A completed transfer that belongs to no phase ends the session with an indication; other
      // causes are reported and the card is switched off without one.
      if (v_Cause == DSMC_CAUSE_COMPLETE) return hsmc2_13Fail(HSMC_CODE_INTERNAL, HSMC_ERR_UNEXPECTED);
      hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_NO_PHASE);
      hsmc2_12ReleaseBlocks();
      hsmc3_05DeactivateCard();
      return s_hsmc_Off;
  }
}

// Adds the supply code to the report: base 0x39020400 with supply code 2 becomes 0x39020480, and
// base 0x39020402 becomes 0x39020482.
static u32 hsmc2_15VoltageCode(u32 vp_Base) {
  switch (v_hsmc_CurrentVoltage) {
    case 3:
      return vp_Base + 0x70;
    case 2:
      return vp_Base + 0x80;
    case 0:
      return vp_Base + 0x90;
    default:
      return vp_Base + 0xC0;
  }
}

t_RtkState hsmc2_04InterfaceEventManagement() {
  u32 v_Cause = v_hsmc_InterfaceCause;
  // Cleared on reading, so that a later event cannot act on an old cause.
  v_hsmc_InterfaceCause = 0;
  t_RtkState p_State = nullptr;
  // The state is needed for HSMC_IF_SIM_READY below, which starts reception only when it comes in
  // s_hsmc_Off.
  Rtk05_9GetActiveProcessState(HSMC_PROCESS, &p_State);
  hsmc2_12ReleaseBlocks();
  dsmc1_19StopTransfers();
  hsmc3_05DeactivateCard();
  switch (v_Cause) {
    case HSMC_IF_MUTE:
    case HSMC_IF_EARLY: {
      bool v_Mute = v_Cause == HSMC_IF_MUTE;
      u8 v_Error = v_Mute ? HSMC_ERR_NO_CARD : HSMC_ERR_EARLY_ANSWER;
      // Only an activation is worth repeating. In any other phase a silent or early card ends the
      // session at once.
      if (v_hsmc_CurrentPhase != HSMC_PHASE_ATR)
        return hsmc2_13Fail(v_Mute ? HSMC_CODE_MUTE : HSMC_CODE_EARLY, v_Error);
      if (v_hsmc_NumberOfReset) --v_hsmc_NumberOfReset;
      // The card is activated again directly, without the pause of hsmc3_06RestartCard, as it has
      // already been switched off above.
      if (v_hsmc_NumberOfReset > 0) return hsmc3_01ActivateCard();
      return hsmc2_13Fail(hsmc2_15VoltageCode(v_Mute ? 0x39020400 : 0x39020402), v_Error);
    }
    case HSMC_IF_EXTRACTED:
    case HSMC_IF_INSERTED:
      // The card left or came: the session is over, the access process decides.
      return hsmc2_13Fail(v_Cause == HSMC_IF_EXTRACTED ? HSMC_CODE_EXTRACTED : HSMC_CODE_INSERTED, HSMC_ERR_NO_CARD);
    case HSMC_IF_VCC:
      return hsmc2_13Fail(HSMC_CODE_VCC, HSMC_ERR_SUPPLY);
    case HSMC_IF_SIM_READY:
      hsmc0_12StopTimer(HSMC_TIMER_SIM_READY);
      if (p_State == s_hsmc_Off) {
        hsmc3_07StartAtrReception();
        return s_hsmc_Start;
      }
      return s_hsmc_Off;
    default:
      hsmc0_14Report(DIN_BLOCKING_ERROR, HSMC_CODE_INTERFACE_OTHER);
      return s_hsmc_Off;
  }
}

// PMU interrupt treatments: they run in the PMU access task and hand the cause
// to HSMC's task.
static void hsmc2_16Interface(u32 vp_Cause) {
  // The cause must be stored before the event is set, because HSMC's task may read it as soon as
  // it is woken.
  v_hsmc_InterfaceCause = vp_Cause;
  RtkSetEvent(v_hsmc_OwnTaskNbr, 0);
}
void hsmc2_20InterfaceMuteError() { hsmc2_16Interface(HSMC_IF_MUTE); }
void hsmc2_21InterfaceEarlyError() { hsmc2_16Interface(HSMC_IF_EARLY); }
void hsmc2_22InterfaceExtractError() { hsmc2_16Interface(HSMC_IF_EXTRACTED); }
void hsmc2_23InterfaceInsertError() { hsmc2_16Interface(HSMC_IF_INSERTED); }
void hsmc2_24InterfaceVccerrError() { hsmc2_16Interface(HSMC_IF_VCC); }
void hsmc2_25InterfaceSimReadyInd() { hsmc2_16Interface(HSMC_IF_SIM_READY); }
