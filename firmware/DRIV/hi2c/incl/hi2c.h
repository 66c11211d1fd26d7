// I2C bus handler HI2C (process 68, task 21): one transfer at a time on behalf
// of other tasks. Callers use the synchronous calls below with their own
// semaphore and process number; the polled functions serve the start-up.
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

// Operation types of the I2C_* family.
inline constexpr u16 I2C_READ_REQ = 0x4400;
inline constexpr u16 I2C_WATCHDOG_TIMER = 0x4406;
inline constexpr u16 I2C_WRITE_REQ = 0x4408;
inline constexpr u16 I2C_TEST_SLAVE_PRESENCE_REQ = 0x4410;

inline constexpr u8 PROCESS_HI2C_NUMBER = 68;

// Error codes reported by the handler.
inline constexpr u32 HI2C_ERR_UNEXPECTED = 0x3F010600;
inline constexpr u32 HI2C_ERR_WATCHDOG = 0x3F010700;
inline constexpr u32 HI2C_ERR_DMA = 0x3F020800;

// Synchronous calls: post the request in the name of vp_ProcessId and block on
// vp_SemaphoreId until HI2C has finished. *pp_Status ends as 1 (done / slave
// present) or 0 (failure / absent).
void hi2c3_0SendReadReq(u8 vp_SemaphoreId, u8 vp_ProcessId, u8 vp_SlaveAdr, u16 vp_Length, u8* pp_Data, u8* pp_Status);
void hi2c3_1SendWriteReq(u8 vp_SemaphoreId, u8 vp_ProcessId, u8 vp_SlaveAdr, u16 vp_Length, u8* pp_Data, u8* pp_Status);
void hi2c3_2SendTestSlavePresenceReq(u8 vp_SemaphoreId, u8 vp_ProcessId, u8 vp_SlaveAdr, u8* pp_Status);

// Polled transfers (no interrupts, no kernel). Return 1 when every step saw
// its expected status.
u8 hi2c2_11WriteByPolling(u8 slave, u16 length, const u8* data);
u8 hi2c2_12ReadByPolling(u8 slave, u8 reg, u8* out);

// Second-level handlers of interrupt sources 12 (controller) and 28 (DMA).
void hi2c2_7InterruptTreatment();
void hi2c2_8DmaInterruptTreatment();

// Creates the HI2C instance.
void hi2c0_0InitProcess();
extern const t_OperationDescriptor s_hi2c_Idle[];  // initial state
