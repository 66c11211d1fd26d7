// SIM card handler: the handlers of the primitives, timers and task events.
#include "hsmc_priv.h"

namespace {
const u8* hsmc1_Body(const t_MsgHeader* pp_Msg) { return reinterpret_cast<const u8*>(pp_Msg + 1); }
// v_Length counts the header too. A message no longer than its header yields 0 instead of an
// unsigned wrap-around, so handlers can test the result before they read a body byte.
u16 hsmc1_BodyLength(const t_MsgHeader* pp_Msg) {
  return pp_Msg->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(pp_Msg->v_Length - sizeof(t_MsgHeader)) : 0;
}
const u8 a_hsmc_BusyError[2] = {HSMC_ERR_UNEXPECTED, 0};
// Yields nullptr unless the call fills in a state; hsmc1_01SemMsgNotHandledByHSMC then keeps its
// general state code.
t_RtkState hsmc1_ActiveState() {
  t_RtkState p_State = nullptr;
  Rtk05_9GetActiveProcessState(HSMC_PROCESS, &p_State);
  return p_State;
}
}  // namespace

// Makes two reports, first what arrived and then the state it arrived in. The sender gets no
// answer and the state is kept.
t_RtkState hsmc1_01SemMsgNotHandledByHSMC(t_RtkObject* pp_Obj) {
  u32 v_Code;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE)
    v_Code = HSMC_CODE_NOT_HANDLED_MSG | mc_hsmc_Message(pp_Obj)->v_OperationType;
  else if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER)
    v_Code = HSMC_CODE_NOT_HANDLED_TIMER | (pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  else
    v_Code = HSMC_CODE_NOT_HANDLED_EVENT;
  hsmc0_14Report(DIN_NON_BLOCKING_ERROR, v_Code);
  t_RtkState p_State = hsmc1_ActiveState();
  // Stays in force when the active state matches none of the four tables.
  u32 v_StateCode = 0x39010100;
  if (p_State == s_hsmc_Off)
    v_StateCode = 0x39010101;
  else if (p_State == s_hsmc_Start)
    v_StateCode = 0x39010102;
  else if (p_State == s_hsmc_Ready)
    v_StateCode = 0x39010103;
  else if (p_State == s_hsmc_Busy)
    v_StateCode = 0x39010104;
  hsmc0_14Report(DIN_NON_BLOCKING_ERROR, v_StateCode);
  return nullptr;
}

t_RtkState hsmc1_02SemInitReq(t_RtkObject* pp_Obj) {
  hsmc0_13Trace("hsmc1_02SemInitReq", "begin");
  dsmc1_0InitDriver();
  dsmc1_2ReadInterfaceStatus(DSMC_PMU_STATUS);
  // An interface found active at start-up is shut down first, so the handler begins without a
  // powered card or a running transfer.
  if (dsmc1_2ReadInterfaceStatus(DSMC_PMU_INTERFACE) & DSMC_PMU_ACTIVE) {
    hsmc3_05DeactivateCard();
    dsmc1_2ReadInterfaceStatus(DSMC_PMU_STATUS);
    dsmc1_19StopTransfers();
  }
  dsmc1_2ReadInterfaceStatus(DSMC_PMU_STATUS);
  // Interrupt sources are opened only after that shutdown.
  heci0_1EnableInterrupt(DSMC_SEMAPHORE, HSMC_PROCESS, HSMC_PMU_SIM_SOURCES);
  // Goes to the sender of this request, since no reset request has set a session user yet.
  hsmc0_10Send(mc_hsmc_Message(pp_Obj)->s_Transmitter, TDA_CARD_PRESENCE_ACTIVE_IND, nullptr, 0);
  return nullptr;
}

t_RtkState hsmc1_03SemResetCardReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = mc_hsmc_Message(pp_Obj);
  hsmc0_13Trace("hsmc1_03SemResetCardReq", "begin");
  if (!hsmc0_15FromSap(p_Msg)) {
    hsmc0_16Refuse(p_Msg);
    return nullptr;
  }
  // From here on this sender owns the session. The sleep knowledge of the previous card is dropped
  // below and a full set of attempts is loaded.
  v_hsmc_CurrentUser = p_Msg->s_Transmitter;
  v_hsmc_SleepAvailable = 0;
  v_hsmc_SleepModeState = false;
  v_hsmc_NumberOfReset = HSMC_ATTEMPTS;
  u8 v_Type = hsmc1_BodyLength(p_Msg) >= 1 ? hsmc1_Body(p_Msg)[0] : 0;
  // Only the two low bits count: 0x05 & 0x03 = 1 selects supply code 2, and a value of 2 selects
  // code 0. An empty body reads as 0 and takes the default branch, which reports the class and
  // goes on with code 2.
  switch (v_Type & 0x03) {
    case 1:
      v_hsmc_CurrentVoltage = 2;
      break;
    case 2:
      v_hsmc_CurrentVoltage = 0;
      break;
    default:
      v_hsmc_CurrentVoltage = 2;
      hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_SUPPLY_CLASS);
      break;
  }
  return hsmc3_01ActivateCard();
}

t_RtkState hsmc1_04SemDisconnectCardReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = mc_hsmc_Message(pp_Obj);
  hsmc0_13Trace("hsmc1_04SemDisconnectCardReq", "begin");
  // The whole identity must match, so another instance of the same process is refused as well.
  if (p_Msg->s_Transmitter != v_hsmc_CurrentUser) {
    hsmc0_16Refuse(p_Msg);
    return nullptr;
  }
  // Otherwise the timer could ask for a clock stop on a card that has just been switched off.
  hsmc0_12StopTimer(HSMC_TIMER_SLEEP);
  hsmc0_13Trace("hsmc1_04SemDisconnectCardReq", "MC_DSMC_DEACTIVATE_SMART_CARD called  ");
  hsmc3_05DeactivateCard();
  // The confirmation waits for this timer; hsmc1_13SemTimerDisconnect sends it and changes the
  // state.
  hsmc0_11StartTimer(HSMC_TIMER_DISCONNECT, HSMC_DISCONNECT_TICKS);
  return nullptr;
}

t_RtkState hsmc1_05SemSetCardClock(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = mc_hsmc_Message(pp_Obj);
  if (p_Msg->s_Transmitter != v_hsmc_CurrentUser) {
    hsmc0_16Refuse(p_Msg);
    return nullptr;
  }
  u8 v_Status = hsmc1_BodyLength(p_Msg) >= 1 ? hsmc1_Body(p_Msg)[0] : 0;
  // Bits 3-4 choose the level of the stopped clock and bits 1-2 the clock option. For 0x12 the
  // level is 2, high, and the option field is 1, so the option is passed as false. Levels 1 and 3
  // leave the sleep mode as it was.
  u8 v_Level = (v_Status >> 3) & 0x03;
  if (v_Level == 0) dsmc1_9SetSleepMode(DSMC_SLEEPCLK_LOW);
  if (v_Level == 2) dsmc1_9SetSleepMode(DSMC_SLEEPCLK_HIGH);
  dsmc1_27SetClockOption(((v_Status >> 1) & 0x03) != 1);
  hsmc0_10Send(v_hsmc_CurrentUser, TDA_SET_CARD_CLOCK_CNF, nullptr, 0);
  return nullptr;
}

t_RtkState hsmc1_06SemTimerSleep(t_RtkObject*) {
  hsmc0_13Trace("hsmc1_06SemTimerSleep", "begin");
  // Marks the stop as asked for but not yet reported. It is set before the driver call, because
  // the clock-stopped event looks for 2 and turns it into 1.
  v_hsmc_SleepAvailable = 2;
  dsmc1_10SleepCard();
  return nullptr;
}

// TDA_SET_CARD_SLEEP_MODE_REQ: the clock is stopped and confirmed on completion,
// or confirmed at once when the card stops by itself after each command.
t_RtkState hsmc1_07SemNotUsed(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = mc_hsmc_Message(pp_Obj);
  if (p_Msg->s_Transmitter != v_hsmc_CurrentUser) {
    hsmc0_16Refuse(p_Msg);
    return nullptr;
  }
  if (v_hsmc_SleepAvailable != 0 && !v_hsmc_SleepModeState) {
    // Tells hsmc2_03InternalEventManagement that the coming clock stop has to be confirmed to the
    // user.
    v_hsmc_SleepRequested = true;
    dsmc1_10SleepCard();
  } else {
    hsmc0_10Send(v_hsmc_CurrentUser, TDA_SET_CARD_SLEEP_MODE_CNF, nullptr, 0);
  }
  return nullptr;
}

// Common path of both data requests: checks the sender, that no command is pending and the length,
// then keeps the message and starts the header or the wake-up. Direction 0 fetches data from the
// card, 1 sends data to it.
static t_RtkState hsmc1_18Request(t_RtkObject* pp_Obj, u8 vp_Direction) {
  t_MsgHeader* p_Msg = mc_hsmc_Message(pp_Obj);
  if (p_Msg->s_Transmitter != v_hsmc_CurrentUser) {
    hsmc0_16Refuse(p_Msg);
    return nullptr;
  }
  if (p_hsmc_ReceivedMessage != nullptr) {
    // A command is still waiting to be sent again: one command at a time.
    hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_SHORT_REQUEST | 0x10 | vp_Direction);
    hsmc0_10Send(p_Msg->s_Transmitter, TDA_ERROR_IND, a_hsmc_BusyError, sizeof a_hsmc_BusyError);
    return nullptr;
  }
  u16 v_Body = hsmc1_BodyLength(p_Msg);
  const u8* p_Body = hsmc1_Body(p_Msg);
  u16 v_Need = vp_Direction == 0 ? 5 : static_cast<u16>(HSMC_SEND_DATA_OFFSET - sizeof(t_MsgHeader));
  // The fifth header byte, P3, is the number of data bytes to send. It is read only once the body
  // is known to reach that far.
  if (v_Body >= 5 && vp_Direction == 1) v_Need = static_cast<u16>(v_Need + p_Body[4]);
  if (v_Body < v_Need) {
    // A request shorter than its header or its P3 says: refused, nothing goes to the card.
    hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_SHORT_REQUEST | vp_Direction);
    hsmc2_10SendErrorInd(HSMC_ERR_UNEXPECTED);
    return nullptr;
  }
  // The link keeps the message alive after this handler returns, since the command may be sent
  // more than once. hsmc2_06SendAnswerCnf or hsmc2_12ReleaseBlocks gives it back.
  RtkLinkMemory(p_Msg);
  p_hsmc_ReceivedMessage = p_Msg;
  p_hsmc_AuxiliaryPtr = reinterpret_cast<u8*>(p_Msg + 1);
  v_hsmc_RunGsm = p_Body[0] == HSMC_CLA_GSM && p_Body[1] == HSMC_INS_RUN_GSM;
  if (v_hsmc_RunGsm) {
    // Counts the tries of one RUN GSM request. A repeated request comes through this function
    // again, so the count rises and the second link is taken anew.
    ++v_hsmc_NbRunGsmAlgoReq;
    if (p_hsmc_PointerOnMessageRunGsmAlgoReq == nullptr) {
      RtkLinkMemory(p_Msg);
      p_hsmc_PointerOnMessageRunGsmAlgoReq = p_Msg;
    }
  }
  v_hsmc_Direction = vp_Direction;
  // The clock must not be stopped by the timer in the middle of a command.
  hsmc0_12StopTimer(HSMC_TIMER_SLEEP);
  v_hsmc_CurrentPhase = HSMC_PHASE_COMMAND;
  v_hsmc_ReSendCMD = HSMC_ATTEMPTS;
  // Only a completed clock stop needs a wake-up here. If a stop is still under way, the header
  // goes out now and the clock-stopped event takes care of waking the card.
  if (v_hsmc_SleepModeState && v_hsmc_SleepAvailable == 1) {
    dsmc1_11WakeupCard();  // the header goes out on the wake-up event
  } else {
    hsmc4_01SendHeaderCommand();
  }
  return s_hsmc_Busy;
}

t_RtkState hsmc1_08SemRequestData(t_RtkObject* pp_Obj) {
  hsmc0_13Trace("hsmc1_08SemRequestData", "begin");
  return hsmc1_18Request(pp_Obj, 0);
}

t_RtkState hsmc1_09SemSendData(t_RtkObject* pp_Obj) {
  hsmc0_13Trace("hsmc1_09SemSendData", "begin");
  return hsmc1_18Request(pp_Obj, 1);
}

// Bit 0 stands for an interface event and bit 1 for a driver event. With both set (0x0003) only
// the interface event is treated; 0x0002 alone leads to the driver cause.
t_RtkState hsmc1_10UserEvent(t_RtkObject* pp_Obj) {
  u16 v_Events = pp_Obj->u_ReceivedObj.v_Events;
  t_RtkState p_Next = nullptr;
  if (v_Events & 0x0001) p_Next = hsmc2_04InterfaceEventManagement();
  // An interface event has torn the session down: the end of the transfer it
  // cut short is not an event of its own.
  if ((v_Events & 0x0003) == 0x0002) {
    t_RtkState p_Internal = hsmc2_03InternalEventManagement();
    if (p_Internal) p_Next = p_Internal;
  }
  if (v_Events & ~0x0003) hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_NOT_HANDLED_EVENT);
  return p_Next;
}

// Needs no session, so it is open to the SAP process in s_hsmc_Off as well as in s_hsmc_Ready. An
// empty body is taken as 0.
t_RtkState hsmc1_11EnableOrDisablePowerDown(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = mc_hsmc_Message(pp_Obj);
  if (!hsmc0_15FromSap(p_Msg)) {
    hsmc0_16Refuse(p_Msg);
    return nullptr;
  }
  v_dsmc_PowerDownAuthorized = hsmc1_BodyLength(p_Msg) >= 1 ? hsmc1_Body(p_Msg)[0] : 0;
  hsmc0_10Send(v_hsmc_CurrentUser, TDA_SET_CARD_POWER_DOWN_CNF, nullptr, 0);
  return nullptr;
}

// Second half of the disconnection: with the waiting time over, the driver is set up afresh, sleep
// is allowed again, and only then is the user told.
t_RtkState hsmc1_13SemTimerDisconnect(t_RtkObject*) {
  hsmc0_13Trace("hsmc1_13SemTimerDisconnect", "begin");
  v_hsmc_CurrentPhase = HSMC_PHASE_NONE;
  v_hsmc_SleepAvailable = 0;
  v_hsmc_SleepModeState = false;
  dsmc1_0InitDriver();
  dsmc1_20ForbidSleep(false);
  hsmc0_10Send(v_hsmc_CurrentUser, TDA_DISCONNECT_CARD_CNF, nullptr, 0);
  return s_hsmc_Off;
}

// Ends the pause begun by hsmc3_06RestartCard.
t_RtkState hsmc1_14SemTimerRestart(t_RtkObject*) {
  hsmc0_13Trace("hsmc1_14SemTimerRestart", "begin");
  return hsmc3_01ActivateCard();
}

t_RtkState hsmc1_15SemRestartWhenInReadyState(t_RtkObject* pp_Obj) {
  // hsmc1_03SemResetCardReq makes the same check, but too late for this path: a foreign sender
  // would already have ended the running session.
  if (!hsmc0_15FromSap(mc_hsmc_Message(pp_Obj))) {
    hsmc0_16Refuse(mc_hsmc_Message(pp_Obj));
    return nullptr;
  }
  hsmc0_12StopTimer(HSMC_TIMER_SLEEP);
  hsmc0_12StopTimer(HSMC_TIMER_RESTART_CMD);
  // A command waiting for its next try is given up here, after its timer has been stopped.
  hsmc2_12ReleaseBlocks();
  hsmc3_05DeactivateCard();
  dsmc1_0InitDriver();
  return hsmc1_03SemResetCardReq(pp_Obj);
}

t_RtkState hsmc1_16SemRestartCMD(t_RtkObject*) {
  hsmc0_13Trace("hsmc1_16SemRestartCMD", "begin");
  // The command may have been released while the timer was running; then there is nothing left to
  // send.
  if (p_hsmc_ReceivedMessage == nullptr) return nullptr;
  hsmc4_01SendHeaderCommand();
  return s_hsmc_Busy;
}

void hsmc1_17SendDelayedData() {
  // The callback has to be in place before the transfer starts, since its end may come at
  // interrupt level.
  p_dsmc_CallbackAddr = p_dsmc_DelayedCallback;
  dsmc1_12SendData(v_dsmc_DelayedLength, p_dsmc_DelayedData);
}
