// Private declarations of the SIM card handler.
#pragma once

#include <cstdint>

#include "din3def.h"
#include "dpw0sleep.h"
#include "dsmc.h"
#include "callmark.h"
#include "heci.h"
#include "hsmc.h"
#include "hw.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "tra.h"

inline constexpr u8 HSMC_PROCESS = 18;
inline constexpr u8 HSMC_SAP_PROCESS = 20;
inline constexpr u8 HSMC_PHASE_NONE = 0, HSMC_PHASE_ATR = 1, HSMC_PHASE_PPS = 2, HSMC_PHASE_COMMAND = 3;
inline constexpr u8 HSMC_ATTEMPTS = 3;
inline constexpr u8 HSMC_CLA_GSM = 0xA0, HSMC_INS_RUN_GSM = 0x88;
inline constexpr u8 HSMC_RUN_GSM_ATTEMPTS = 4;
inline constexpr u8 HSMC_RATE_DEFAULT = 0x11;
inline constexpr u16 HSMC_BAUD_BASE = 20;
inline constexpr u16 HSMC_RECEPTION_MAX = 256 + 2;
inline constexpr u32 HSMC_PMU_SIM_SOURCES = 0x190000;  // supply error, mute card, early answer

// Interface causes (hsmc2_20..25).
inline constexpr u32 HSMC_IF_MUTE = 160, HSMC_IF_EARLY = 161, HSMC_IF_EXTRACTED = 162, HSMC_IF_INSERTED = 163,
                     HSMC_IF_VCC = 164, HSMC_IF_SIM_READY = 167;

// Error codes (module 0x39).
inline constexpr u32 HSMC_CODE_SUPPLY_CLASS = 0x39010300;
inline constexpr u32 HSMC_CODE_VOLTAGE_CODE = 0x39030100;
inline constexpr u32 HSMC_CODE_NOT_HANDLED_MSG = 0x39FF0000;
inline constexpr u32 HSMC_CODE_NOT_HANDLED_TIMER = 0x39FE0000;
inline constexpr u32 HSMC_CODE_NOT_HANDLED_EVENT = 0x39FD0000;
inline constexpr u32 HSMC_CODE_STATE_BASE = 0x39010100;
inline constexpr u32 HSMC_CODE_NO_PHASE = 0x39010A00;
inline constexpr u32 HSMC_CODE_INTERNAL = 0x39020300;
inline constexpr u32 HSMC_CODE_ATR_REJECTED = 0x390203FF;
inline constexpr u32 HSMC_CODE_PPS_REJECTED = 0x390203FE;
inline constexpr u32 HSMC_CODE_MUTE = 0x39020401;
inline constexpr u32 HSMC_CODE_EARLY = 0x39020403;
inline constexpr u32 HSMC_CODE_VCC = 0x39020404;
inline constexpr u32 HSMC_CODE_EXTRACTED = 0x39020406;
inline constexpr u32 HSMC_CODE_INSERTED = 0x39020407;
inline constexpr u32 HSMC_CODE_INTERFACE_OTHER = 0x390204FF;
inline constexpr u32 HSMC_CODE_ATR_TOO_LONG = 0x39020500;
inline constexpr u32 HSMC_CODE_RUN_GSM_RETRIED = 0x39020600;
inline constexpr u32 HSMC_CODE_FOREIGN_SENDER = 0x39010400;
inline constexpr u32 HSMC_CODE_SHORT_REQUEST = 0x39010500;

typedef struct st_hsmc_ATRInfo {
  u8 FD;      // TA1
  u8 FDUsed;  // rate in use
  u8 N;       // TC1
  u8 X;
  u8 U;
} t_hsmc_ATRInfo;

typedef struct st_hsmc_trace {
  u8 info_length;
  u8 info[132];
} T_hsmc_trace;

// ---- Card variables ----------------------------------------------------------------
extern t_ProcessIdentity v_hsmc_CurrentUser;
extern u8 v_hsmc_CurrentVoltage;
extern u8 v_hsmc_CurrentPhase;
extern u8 v_hsmc_NumberOfReset;
extern u8 v_hsmc_ReSendCMD;
extern u8 v_hsmc_NbRunGsmAlgoReq;
extern t_MsgHeader* p_hsmc_PointerOnMessageRunGsmAlgoReq;
extern u8 v_hsmc_SleepAvailable;
extern bool v_hsmc_SleepModeState;
extern bool v_hsmc_SleepRequested;
extern u8 v_hsmc_DirectConvention;
extern u8 v_hsmc_Direction;
extern u8 v_hsmc_P3Parameter;
extern u16 v_hsmc_LengthToReceive;
extern u8 v_hsmc_LengthToTransmit;
extern bool v_hsmc_FirstDataSent;
extern u8* p_hsmc_DataToTransmit;
extern u16 v_hsmc_6ETU_LengthInTimerSteps;
extern u8* p_hsmc_ReceptionBuffer;
extern t_MsgHeader* p_hsmc_ReceivedMessage;
extern u8* p_hsmc_AuxiliaryPtr;
extern u8* p_hsmc_PpsBlock;
extern t_hsmc_ATRInfo v_hsmc_ATRInfo;
extern u8 v_hsmc_TDi;
extern u8 v_hsmc_PresenceTCK;
extern u8 v_hsmc_ExpectedNbrOfByte;
extern u16 v_hsmc_AvailableProtocol;
extern u8 v_hsmc_HistoricalBytes;
extern u8 v_hsmc_ProcByte;
extern u16 v_hsmc_ResponseLength;
extern bool v_hsmc_RunGsm;
extern bool v_hsmc_AtrTooLong;
extern u32 v_hsmc_InterfaceCause;
extern T_hsmc_trace v_hsmc_Trace;

extern const u8 a_hsmc_InvertConv[256];
extern const u8 a_hsmc_RetrieveLength[16];
extern const u16 a_hsmc_ETU_Length[7];
extern const u8 a_hsmc_ErrorConverter[11];

extern const t_OperationDescriptor s_hsmc_Off[];
extern const t_OperationDescriptor s_hsmc_Start[];
extern const t_OperationDescriptor s_hsmc_Ready[];
extern const t_OperationDescriptor s_hsmc_Busy[];

// ---- Helpers (hsmc0init) -------------------------------------------------------------
inline t_MsgHeader* mc_hsmc_Message(t_RtkObject* pp_Obj) { return pp_Obj->u_ReceivedObj.p_Message; }
void hsmc0_10Send(t_ProcessIdentity vp_To, t_OperationType vp_Type, const void* pp_Body, u16 vp_Length);
void hsmc0_11StartTimer(t_OperationType vp_Type, u32 vp_Count);
void hsmc0_12StopTimer(t_OperationType vp_Type);
void hsmc0_13Trace(const char* pp_Handler, const char* pp_Text);
void hsmc0_14Report(u8 vp_Type, u32 vp_Code);
bool hsmc0_15FromSap(const t_MsgHeader* pp_Msg);
void hsmc0_16Refuse(const t_MsgHeader* pp_Msg);
u8 hsmc0_17Divisor(u8 vp_Rate);
u16 hsmc0_18EtuLength(u8 vp_Rate);

// ---- Handlers (hsmc1sem) --------------------------------------------------------------
t_RtkState hsmc1_01SemMsgNotHandledByHSMC(t_RtkObject* pp_Obj);
t_RtkState hsmc1_02SemInitReq(t_RtkObject* pp_Obj);
t_RtkState hsmc1_03SemResetCardReq(t_RtkObject* pp_Obj);
t_RtkState hsmc1_04SemDisconnectCardReq(t_RtkObject* pp_Obj);
t_RtkState hsmc1_05SemSetCardClock(t_RtkObject* pp_Obj);
t_RtkState hsmc1_06SemTimerSleep(t_RtkObject* pp_Obj);
t_RtkState hsmc1_07SemNotUsed(t_RtkObject* pp_Obj);
t_RtkState hsmc1_08SemRequestData(t_RtkObject* pp_Obj);
t_RtkState hsmc1_09SemSendData(t_RtkObject* pp_Obj);
t_RtkState hsmc1_10UserEvent(t_RtkObject* pp_Obj);
t_RtkState hsmc1_11EnableOrDisablePowerDown(t_RtkObject* pp_Obj);
t_RtkState hsmc1_13SemTimerDisconnect(t_RtkObject* pp_Obj);
t_RtkState hsmc1_14SemTimerRestart(t_RtkObject* pp_Obj);
t_RtkState hsmc1_15SemRestartWhenInReadyState(t_RtkObject* pp_Obj);
t_RtkState hsmc1_16SemRestartCMD(t_RtkObject* pp_Obj);

// ---- Events and answers (hsmc2evt) -----------------------------------------------------
t_RtkState hsmc2_03InternalEventManagement();
t_RtkState hsmc2_04InterfaceEventManagement();
t_RtkState hsmc2_05ResendCommand(u8 vp_Cause);
t_RtkState hsmc2_06SendAnswerCnf();
t_RtkState hsmc2_07SendResetCnf();
void hsmc2_10SendErrorInd(u8 vp_Type);
u8 hsmc2_11ConvertError(u8 vp_Cause, u8 vp_Phase);
void hsmc2_12ReleaseBlocks();
t_RtkState hsmc2_13Fail(u32 vp_Code, u8 vp_Error);

// ---- Activation, answer to reset, PPS (hsmc3atr) -----------------------------------------
t_RtkState hsmc3_01ActivateCard();
u8 hsmc3_02ATRParser();
void hsmc3_03SendPPSRequest();
bool hsmc3_04PPSParser();
void hsmc3_05DeactivateCard();
t_RtkState hsmc3_06RestartCard();
void hsmc3_07StartAtrReception();
void hsmc3_10ATRHeader();
void hsmc3_11ATRBody();
void hsmc3_13EndATR();
void hsmc3_20PPSSent();
void hsmc3_21PPSHeader();
void hsmc3_22PPSEnd();

// ---- Command exchange (hsmc4cmd) -------------------------------------------------------
void hsmc4_01SendHeaderCommand();
void hsmc4_10HeaderSent();
void hsmc4_11ACKReceived();
void hsmc4_12DataSent();
void hsmc4_13SW1Received();
void hsmc4_14ByteSent();
void hsmc4_15SW2Received();
void hsmc4_20ConvertRequest();
