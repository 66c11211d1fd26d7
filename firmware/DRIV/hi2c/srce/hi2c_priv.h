// Shared state of the I2C bus handler's sources.
#pragma once

#include "basictypes.h"

#include "hi2c.h"
#include "hi2c_sys.h"

// Controller and DMA registers.
inline constexpr u32 HI2C_CONTROL = 0xFFFF8503;
inline constexpr u32 HI2C_STATUS = 0xFFFF850B;
inline constexpr u32 HI2C_DATA = 0xFFFF850F;
inline constexpr u32 HI2C_DMA_CONTROL = 0xFFFF8252;
inline constexpr u32 HI2C_DMA_LENGTH = 0xFFFF8256;
inline constexpr u32 HI2C_DMA_ADDR_HIGH = 0xFFFF8258;
inline constexpr u32 HI2C_DMA_ADDR_LOW = 0xFFFF825A;
inline constexpr u32 HI2C_DMA_GUARD = 0xFFFF8002;  // bits 0-1 cleared while the DMA is loaded

inline constexpr u8 HI2C_CTRL_ENABLE = 0x40, HI2C_CTRL_START = 0x20, HI2C_CTRL_STOP = 0x10, HI2C_CTRL_FLAG = 0x08,
                    HI2C_CTRL_ACK = 0x04;
inline constexpr u16 HI2C_DMA_WRITE = 0x0200, HI2C_DMA_READ = 0x0600;
inline constexpr u16 HI2C_DMA_END = 0x0001, HI2C_DMA_ERROR = 0x0004, HI2C_DMA_END_READ = 0x0008,
                     HI2C_DMA_READ_DIR = 0x0400;

inline constexpr u32 HI2C_SLEEP_FORBID_BIT = 0x200;  // bit 9 `Iic`
inline constexpr u8 HI2C_WATCHDOG_TICKS = 2;
inline constexpr u16 HI2C_BYTES_PER_TICK = 400;  // bus time of 400 bytes at 400 kHz: about one tick

// Request bodies.
typedef struct st_hi2c_TransferReq {
  t_MsgHeader s_Header;
  u8* pp_Data;
  u8* pp_Status;
  u16 v_Length;
  u8 v_SemaphoreId;
  u8 v_SlaveAdr;
} t_hi2c_TransferReq;

typedef struct st_hi2c_TestSlaveReq {
  t_MsgHeader s_Header;
  u8* pp_Status;
  u8 v_SemaphoreId;
  u8 v_SlaveAdr;
} t_hi2c_TestSlaveReq;

// Transfer context (one transfer at a time); shared with the interrupt handlers.
extern u8 v_hi2c_TaskNumber;
extern u8 v_hi2c_Direction;
extern u8 v_hi2c_Slave;
extern u8 v_hi2c_SemaphoreId;
extern u8 v_hi2c_TestSlave;
extern u8 v_hi2c_Defense;
extern volatile u8 v_hi2c_TransfertInProgress;
extern u16 v_hi2c_Length;
extern u8* pp_hi2c_Data;
extern u8* pp_hi2c_Status;

// Driver steps (hi2c2drv).
void hi2c2_1InitController();
void hi2c2_2StartCondition();
void hi2c2_3StopCondition();
void hi2c2_4InitDma();
void hi2c2_5RaiseEnd();

// Handlers (hi2c1hdl).
const t_OperationDescriptor* hi2c1_1ReadReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hi2c1_2WriteReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hi2c1_3TestSlavePresenceReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hi2c1_5SemI2cTransferFinishedInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hi2c1_7SemI2cWatchdogTreatment(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hi2c1_9UnexpectedMessage(t_RtkObject* pp_Obj);
