// SIM card handler HSMC (process 18, task 8): powers the SIM card through the
// card interface of the power-management unit, reads its answer to reset
// (ISO/IEC 7816-3), performs the PPS exchange, carries GSM 11.11 commands with
// the T=0 character protocol, stops and restarts the card clock and
// deactivates the card. Its client is the SIM access process (process 20),
// through the TDA_* primitives below. Status words are returned unchanged.
// The SIM interface driver under it (dsmc.h) is part of this module.
#pragma once

#include <cstdint>

#include "basictypes.h"
#include "dsmc.h"
#include "rtkgener.h"

// ---- Primitives (bodies follow t_MsgHeader) ---------------------------------------------
inline constexpr t_OperationType TDA_INIT_REQ = 0x1200;
inline constexpr t_OperationType TDA_CARD_PRESENCE_ACTIVE_IND = 0x120B;
inline constexpr t_OperationType TDA_CARD_PRESENCE_PASSIVE_IND = 0x1213;
inline constexpr t_OperationType TDA_RESET_CARD_REQ = 0x1218;
inline constexpr t_OperationType TDA_RESET_CARD_CNF = 0x1219;
inline constexpr t_OperationType TDA_DISCONNECT_CARD_REQ = 0x1220;
inline constexpr t_OperationType TDA_DISCONNECT_CARD_CNF = 0x1221;
inline constexpr t_OperationType TDA_REQ_DATA_FROM_CARD_REQ = 0x1228;
inline constexpr t_OperationType TDA_SEND_DATA_TO_CARD_REQ = 0x1230;
inline constexpr t_OperationType TDA_ANSWER_FROM_CARD_CNF = 0x1239;
inline constexpr t_OperationType TDA_ERROR_IND = 0x1243;
inline constexpr t_OperationType TDA_SET_CARD_CLOCK_REQ = 0x1248;
inline constexpr t_OperationType TDA_SET_CARD_CLOCK_CNF = 0x1249;
inline constexpr t_OperationType MOBI_SIM_CARD_UNPLUG_IND = 0x1253;
inline constexpr t_OperationType MOBI_SIM_CARD_PLUG_IND = 0x125B;
inline constexpr t_OperationType TDA_SET_CARD_SLEEP_MODE_REQ = 0x1260;
inline constexpr t_OperationType TDA_SET_CARD_SLEEP_MODE_CNF = 0x1261;
inline constexpr t_OperationType TDA_SET_CARD_POWER_DOWN_REQ = 0x1268;
inline constexpr t_OperationType TDA_SET_CARD_POWER_DOWN_CNF = 0x1269;

// Timers of HSMC (operation types; identity 0x0012 in the high half).
inline constexpr t_OperationType HSMC_TIMER_DISCONNECT = 0x126E;
inline constexpr t_OperationType HSMC_TIMER_RESTART_CARD = 0x1276;
inline constexpr t_OperationType HSMC_TIMER_SLEEP = 0x127E;
inline constexpr t_OperationType HSMC_TIMER_RESTART_CMD = 0x1286;
inline constexpr t_OperationType HSMC_TIMER_SIM_READY = 0x128E;
inline constexpr u32 HSMC_SLEEP_TICKS = 217;
inline constexpr u32 HSMC_RESTART_CMD_TICKS = 163;
inline constexpr u32 HSMC_DISCONNECT_TICKS = 2;
inline constexpr u32 HSMC_RESTART_CARD_TICKS = 2;

// v_TypeOfError of TDA_ERROR_IND.
inline constexpr u8 HSMC_ERR_UNEXPECTED = 0;
inline constexpr u8 HSMC_ERR_ATR_REJECTED = 1;
inline constexpr u8 HSMC_ERR_PPS_REJECTED = 2;
inline constexpr u8 HSMC_ERR_NO_CARD = 5;
inline constexpr u8 HSMC_ERR_EARLY_ANSWER = 6;
inline constexpr u8 HSMC_ERR_SUPPLY = 8;
inline constexpr u8 HSMC_ERR_LOW_BATTERY = 14;

inline constexpr u8 HSMC_ATR_MAX = 33;            // characters an answer to reset may have
inline constexpr u16 HSMC_SEND_DATA_OFFSET = 16;  // a_CData starts at byte 16 of the message

typedef struct st_hsmc_TdaResetCardReq {
  t_MsgHeader s_Header;
  u8 v_TypeOfReset;  // bits 0-1 supply class (1 or 2), bit 4 PPS-control flag
} t_hsmc_TdaResetCardReq;

typedef struct st_hsmc_TdaResetCardCnf {
  t_MsgHeader s_Header;
  u8 v_VoltageValue;
  u8 a_AnswerToReset[HSMC_ATR_MAX + 1];  // count, then the characters (TS first)
} t_hsmc_TdaResetCardCnf;

typedef struct st_hsmc_TdaReqDataFromCardReq {
  t_MsgHeader s_Header;
  u8 v_Class, v_Instruction, v_P1, v_P2, v_P3;  // P3 0 means 256
} t_hsmc_TdaReqDataFromCardReq;

typedef struct st_hsmc_TdaSendDataToCardReq {
  t_MsgHeader s_Header;
  u8 v_Class, v_Instruction, v_P1, v_P2, v_P3;
  u8 a_Filler[3];
  u8 a_CData[1];  // P3 bytes
} t_hsmc_TdaSendDataToCardReq;
static_assert(offsetof(t_hsmc_TdaSendDataToCardReq, a_CData) == HSMC_SEND_DATA_OFFSET);

typedef struct st_hsmc_TdaAnswerFromCardCnf {
  t_MsgHeader s_Header;
  u8 a_RData[2];  // response data, then SW1 SW2 (message length 10 + data length)
} t_hsmc_TdaAnswerFromCardCnf;

typedef struct st_hsmc_TdaErrorInd {
  t_MsgHeader s_Header;
  u8 v_TypeOfError;
  u8 v_TypeOfSpeed;
} t_hsmc_TdaErrorInd;

typedef struct st_hsmc_TdaSetCardClockReq {
  t_MsgHeader s_Header;
  u8 v_ClockStatus;
} t_hsmc_TdaSetCardClockReq;

typedef struct st_hsmc_TdaSetCardPowerDownReq {
  t_MsgHeader s_Header;
  u8 v_PowerDownState;
} t_hsmc_TdaSetCardPowerDownReq;

// ---- Functions offered to other modules ------------------------------------------------
extern const t_OperationDescriptor s_hsmc_Off[];  // initial state
void hsmc0_00Init();                              // creates the process instance
// TDA_INIT_REQ to HSMC with the SIM access process as transmitter (platform start).
void hsi1_50SendTDAInitReq();
// PMU interrupt treatments (called in the PMU access task).
void hsmc2_20InterfaceMuteError();
void hsmc2_21InterfaceEarlyError();
void hsmc2_22InterfaceExtractError();
void hsmc2_23InterfaceInsertError();
void hsmc2_24InterfaceVccerrError();
void hsmc2_25InterfaceSimReadyInd();
// The driver's delayed send (compare-timer interrupt).
void hsmc1_17SendDelayedData();
extern u8 v_hsmc_OwnTaskNbr;
