// SIM card handler: variables, constant tables, state tables, creation and
// the helpers shared by its handlers.
#include <cstring>
#include <initializer_list>

#include "hsmc_priv.h"

// Receiver of confirmations and error indications. An accepted reset request overwrites it, and
// disconnect, clock, sleep and data requests from any other identity are refused.
t_ProcessIdentity v_hsmc_CurrentUser = Rtk_Identity(0, HSMC_SAP_PROCESS);
// Supply code, 2 or 0, derived from the reset request. hsmc3_07StartAtrReception turns it into the
// interface control value.
u8 v_hsmc_CurrentVoltage = 2;
u8 v_hsmc_CurrentPhase = HSMC_PHASE_NONE;
// Activation attempts left. The reset request loads it with HSMC_ATTEMPTS, failed attempts count
// it down, and a restart by timer leaves it alone so that the countdown goes on.
u8 v_hsmc_NumberOfReset = 0;
u8 v_hsmc_ReSendCMD = 0;
u8 v_hsmc_NbRunGsmAlgoReq = 0;
// Holds its own link on the RUN GSM request, apart from p_hsmc_ReceivedMessage, so the message can
// be queued again after the first link is released.
t_MsgHeader* p_hsmc_PointerOnMessageRunGsmAlgoReq = nullptr;
// 0: the clock has not been stopped in this session; 2: the sleep timer has asked for a stop that
// is not yet reported; 1: a stop has succeeded, so a command may have to wake the card first.
u8 v_hsmc_SleepAvailable = 0;
// True from the clock-stopped event until the clock-restarted event.
bool v_hsmc_SleepModeState = false;
bool v_hsmc_SleepRequested = false;
// 1: characters are used as received; 0: they go through a_hsmc_InvertConv. It is set again for
// each activation from the first character of the answer to reset.
u8 v_hsmc_DirectConvention = 1;
u8 v_hsmc_Direction = 0;
u8 v_hsmc_P3Parameter = 0;
u16 v_hsmc_LengthToReceive = 0;
u8 v_hsmc_LengthToTransmit = 0;
bool v_hsmc_FirstDataSent = false;
u8* p_hsmc_DataToTransmit = nullptr;
// Six ETU in timer steps at the default rate: 6 * 117 / 20 = 35, rounded down.
// hsmc2_07SendResetCnf computes it again for the rate in use.
u16 v_hsmc_6ETU_LengthInTimerSteps = 35;
// Has two layouts. For an answer to reset, byte 0 is the character count and the characters start
// at byte 1; for a command answer, the data start at byte 0 and the two status bytes follow at
// v_hsmc_ResponseLength.
u8* p_hsmc_ReceptionBuffer = nullptr;
// A non-null pointer marks a command as pending: further data requests are refused, and a clock
// restart sends its header.
t_MsgHeader* p_hsmc_ReceivedMessage = nullptr;
u8* p_hsmc_AuxiliaryPtr = nullptr;
u8* p_hsmc_PpsBlock = nullptr;
t_hsmc_ATRInfo v_hsmc_ATRInfo = {HSMC_RATE_DEFAULT, HSMC_RATE_DEFAULT, 0, 0, 3};
u8 v_hsmc_TDi = 0;
// Sum of the protocol numbers seen in the TD characters; any value but zero means that a check
// character closes the answer.
u8 v_hsmc_PresenceTCK = 0;
u8 v_hsmc_ExpectedNbrOfByte = 0;
u16 v_hsmc_AvailableProtocol = 0;
u8 v_hsmc_HistoricalBytes = 0;
u8 v_hsmc_ProcByte = 0;
u16 v_hsmc_ResponseLength = 0;
bool v_hsmc_RunGsm = false;
bool v_hsmc_AtrTooLong = false;
u32 v_hsmc_InterfaceCause = 0;
T_hsmc_trace v_hsmc_Trace = {};
u8 v_hsmc_OwnTaskNbr = 8;

// A byte as the inverse convention carries it: bit order reversed and complemented.
const u8 a_hsmc_InvertConv[256] = {
    0xFF, 0x7F, 0xBF, 0x3F, 0xDF, 0x5F, 0x9F, 0x1F, 0xEF, 0x6F, 0xAF, 0x2F, 0xCF, 0x4F, 0x8F, 0x0F, 0xF7, 0x77, 0xB7,
    0x37, 0xD7, 0x57, 0x97, 0x17, 0xE7, 0x67, 0xA7, 0x27, 0xC7, 0x47, 0x87, 0x07, 0xFB, 0x7B, 0xBB, 0x3B, 0xDB, 0x5B,
    0x9B, 0x1B, 0xEB, 0x6B, 0xAB, 0x2B, 0xCB, 0x4B, 0x8B, 0x0B, 0xF3, 0x73, 0xB3, 0x33, 0xD3, 0x53, 0x93, 0x13, 0xE3,
    0x63, 0xA3, 0x23, 0xC3, 0x43, 0x83, 0x03, 0xFD, 0x7D, 0xBD, 0x3D, 0xDD, 0x5D, 0x9D, 0x1D, 0xED, 0x6D, 0xAD, 0x2D,
    0xCD, 0x4D, 0x8D, 0x0D, 0xF5, 0x75, 0xB5, 0x35, 0xD5, 0x55, 0x95, 0x15, 0xE5, 0x65, 0xA5, 0x25, 0xC5, 0x45, 0x85,
    0x05, 0xF9, 0x79, 0xB9, 0x39, 0xD9, 0x59, 0x99, 0x19, 0xE9, 0x69, 0xA9, 0x29, 0xC9, 0x49, 0x89, 0x09, 0xF1, 0x71,
    0xB1, 0x31, 0xD1, 0x51, 0x91, 0x11, 0xE1, 0x61, 0xA1, 0x21, 0xC1, 0x41, 0x81, 0x01, 0xFE, 0x7E, 0xBE, 0x3E, 0xDE,
    0x5E, 0x9E, 0x1E, 0xEE, 0x6E, 0xAE, 0x2E, 0xCE, 0x4E, 0x8E, 0x0E, 0xF6, 0x76, 0xB6, 0x36, 0xD6, 0x56, 0x96, 0x16,
    0xE6, 0x66, 0xA6, 0x26, 0xC6, 0x46, 0x86, 0x06, 0xFA, 0x7A, 0xBA, 0x3A, 0xDA, 0x5A, 0x9A, 0x1A, 0xEA, 0x6A, 0xAA,
    0x2A, 0xCA, 0x4A, 0x8A, 0x0A, 0xF2, 0x72, 0xB2, 0x32, 0xD2, 0x52, 0x92, 0x12, 0xE2, 0x62, 0xA2, 0x22, 0xC2, 0x42,
    0x82, 0x02, 0xFC, 0x7C, 0xBC, 0x3C, 0xDC, 0x5C, 0x9C, 0x1C, 0xEC, 0x6C, 0xAC, 0x2C, 0xCC, 0x4C, 0x8C, 0x0C, 0xF4,
    0x74, 0xB4, 0x34, 0xD4, 0x54, 0x94, 0x14, 0xE4, 0x64, 0xA4, 0x24, 0xC4, 0x44, 0x84, 0x04, 0xF8, 0x78, 0xB8, 0x38,
    0xD8, 0x58, 0x98, 0x18, 0xE8, 0x68, 0xA8, 0x28, 0xC8, 0x48, 0x88, 0x08, 0xF0, 0x70, 0xB0, 0x30, 0xD0, 0x50, 0x90,
    0x10, 0xE0, 0x60, 0xA0, 0x20, 0xC0, 0x40, 0x80, 0x00,
};
// Bits set in a nibble: interface bytes announced by a Y nibble.
const u8 a_hsmc_RetrieveLength[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
// ETU lengths of the rate codes 0x11, 0x91, 0x92 ... 0x96 (index (code & 7) + (code >> 7) - 1).
const u16 a_hsmc_ETU_Length[7] = {117, 160, 80, 40, 20, 10, 7};
// TDA_ERROR_IND types of the driver's causes 0-10 (cause 2 depends on the phase).
const u8 a_hsmc_ErrorConverter[11] = {0, 0, 2, 0, 11, 11, 11, 3, 1, 2, 4};

// ---- State tables ---------------------------------------------------------------------
// Every row takes its next state from the handler (nullptr keeps the state).
#define HSMC_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
// Present in every state, because interface and driver events can arrive at any time.
#define HSMC_COMMON_ROWS HSMC_ROW(RTK_OP_EVENTS, hsmc1_10UserEvent)
#define HSMC_DEFAULT RTK_DEFAULT_ROW(hsmc1_01SemMsgNotHandledByHSMC, RTK_NEXT_FROM_HANDLER)

// A disconnect request is accepted here too, so its timer has a row in this state as well as in
// s_hsmc_Ready.
const t_OperationDescriptor s_hsmc_Off[] = {
    HSMC_ROW(TDA_INIT_REQ, hsmc1_02SemInitReq),
    HSMC_ROW(TDA_RESET_CARD_REQ, hsmc1_03SemResetCardReq),
    HSMC_ROW(TDA_DISCONNECT_CARD_REQ, hsmc1_04SemDisconnectCardReq),
    HSMC_ROW(HSMC_TIMER_DISCONNECT, hsmc1_13SemTimerDisconnect),
    HSMC_ROW(TDA_SET_CARD_POWER_DOWN_REQ, hsmc1_11EnableOrDisablePowerDown),
    HSMC_COMMON_ROWS,
    HSMC_DEFAULT,
};
// Requests have no row while the card is being activated; they reach the default row, which
// reports them and keeps the state.
const t_OperationDescriptor s_hsmc_Start[] = {
    HSMC_ROW(HSMC_TIMER_RESTART_CARD, hsmc1_14SemTimerRestart),
    HSMC_COMMON_ROWS,
    HSMC_DEFAULT,
};
// Also the state during the pause before a command is sent again, hence the row for
// HSMC_TIMER_RESTART_CMD.
const t_OperationDescriptor s_hsmc_Ready[] = {
    HSMC_ROW(TDA_DISCONNECT_CARD_REQ, hsmc1_04SemDisconnectCardReq),
    HSMC_ROW(TDA_SET_CARD_CLOCK_REQ, hsmc1_05SemSetCardClock),
    HSMC_ROW(TDA_SET_CARD_SLEEP_MODE_REQ, hsmc1_07SemNotUsed),
    HSMC_ROW(TDA_SET_CARD_POWER_DOWN_REQ, hsmc1_11EnableOrDisablePowerDown),
    HSMC_ROW(HSMC_TIMER_SLEEP, hsmc1_06SemTimerSleep),
    HSMC_ROW(HSMC_TIMER_RESTART_CMD, hsmc1_16SemRestartCMD),
    HSMC_ROW(TDA_REQ_DATA_FROM_CARD_REQ, hsmc1_08SemRequestData),
    HSMC_ROW(TDA_SEND_DATA_TO_CARD_REQ, hsmc1_09SemSendData),
    HSMC_ROW(HSMC_TIMER_DISCONNECT, hsmc1_13SemTimerDisconnect),
    HSMC_ROW(TDA_RESET_CARD_REQ, hsmc1_15SemRestartWhenInReadyState),
    HSMC_COMMON_ROWS,
    HSMC_DEFAULT,
};
// The command ends through a task event, so the common row is the only way out of this state.
const t_OperationDescriptor s_hsmc_Busy[] = {
    HSMC_COMMON_ROWS,
    HSMC_DEFAULT,
};

void hsmc0_00Init() {
  u8 v_Id;
  Rtk05_3CreateProcessInstance(HSMC_PROCESS, &v_Id);
}

// Sent in the name of the SAP process, so the presence indication with which hsmc1_02SemInitReq
// answers goes to that process.
void hsi1_50SendTDAInitReq() {
  t_MsgHeader* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if (p_Msg == nullptr) return;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, HSMC_SAP_PROCESS), Rtk_Identity(0, HSMC_PROCESS), TDA_INIT_REQ, p_Msg);
}

// ---- Helpers ---------------------------------------------------------------------------

void hsmc0_10Send(t_ProcessIdentity vp_To, t_OperationType vp_Type, const void* pp_Body, u16 vp_Length) {
  // One block carries the header and, directly behind it, the body; without memory nothing is sent
  // and the caller is not told.
  t_MsgHeader* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Length)));
  if (p_Msg == nullptr) return;
  // Callers without a body pass a null pointer, which must not reach memcpy.
  if (vp_Length) std::memcpy(p_Msg + 1, pp_Body, vp_Length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, HSMC_PROCESS), vp_To, vp_Type, p_Msg);
}

// The identifier is built from the process and the timer type exactly as in hsmc0_12StopTimer;
// both must agree or a stop would miss its timer.
void hsmc0_11StartTimer(t_OperationType vp_Type, u32 vp_Count) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, HSMC_PROCESS), vp_Type), v_hsmc_OwnTaskNbr, vp_Count, RTK_TIMER_ONE_SHOT,
                2);
}

void hsmc0_12StopTimer(t_OperationType vp_Type) { RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, HSMC_PROCESS), vp_Type)); }

// Joins handler, separator and text, cutting the result at the size of the trace buffer. No
// terminating zero is stored; the length goes along instead.
void hsmc0_13Trace(const char* pp_Handler, const char* pp_Text) {
  std::size_t n = 0;
  for (const char* p : {pp_Handler, " : ", pp_Text})
    for (; *p && n < sizeof v_hsmc_Trace.info; ++p) v_hsmc_Trace.info[n++] = static_cast<u8>(*p);
  v_hsmc_Trace.info_length = static_cast<u8>(n);
  tra1_2TraceApplOutput(HSMC_PROCESS, 0, 0x75, v_hsmc_Trace.info, static_cast<s16>(n), nullptr);
}

void hsmc0_14Report(u8 vp_Type, u32 vp_Code) { din3_0GeneralDefense(vp_Type, vp_Code); }

// Compares only the process part of the identity. It serves requests that need no session, while
// session requests are compared with the whole v_hsmc_CurrentUser.
bool hsmc0_15FromSap(const t_MsgHeader* pp_Msg) {
  return Rtk_IdentityProcess(pp_Msg->s_Transmitter) == HSMC_SAP_PROCESS;
}

// A request from a sender that may not drive the card: refused with an error
// indication to that sender; the card session is left as it is.
void hsmc0_16Refuse(const t_MsgHeader* pp_Msg) {
  // The sender's process number is merged into the report code.
  hsmc0_14Report(DIN_NON_BLOCKING_ERROR, HSMC_CODE_FOREIGN_SENDER | Rtk_IdentityProcess(pp_Msg->s_Transmitter));
  u8 a_Body[2] = {HSMC_ERR_UNEXPECTED, 0};
  static_assert(sizeof(t_hsmc_TdaErrorInd) - sizeof(t_MsgHeader) >= sizeof(a_Body));
  hsmc0_10Send(pp_Msg->s_Transmitter, TDA_ERROR_IND, a_Body, sizeof a_Body);
}

// Half the number of clocks per ETU: rate 0x94 means 512 / 8 = 64 clocks, giving 32, and 0x11
// means 372 / 1, giving 186.
u8 hsmc0_17Divisor(u8 vp_Rate) {
  switch (vp_Rate) {
    case 0x93:
      return 64;
    case 0x94:
      return 32;
    case 0x95:
      return 16;
    case 0x96:
      return 8;
    default:
      return 186;
  }
}

u16 hsmc0_18EtuLength(u8 vp_Rate) {
  // Rate 0x11 gives 1 + 0 - 1 = 0 and length 117; rate 0x94 gives 4 + 1 - 1 = 4 and length 20.
  // Rate 0x00 wraps around to a huge unsigned index, which the range check sends to the default
  // entry.
  unsigned v_Index = (vp_Rate & 7u) + (vp_Rate >> 7) - 1u;
  return v_Index < 7 ? a_hsmc_ETU_Length[v_Index] : a_hsmc_ETU_Length[0];
}
