// I2C bus handler HI2C (process 68, task 21): one transfer at a time on behalf
// of other tasks. Callers use the synchronous calls below with their own
// semaphore and process number; the polled functions serve the start-up.
#pragma once

#include <cstdint>

#include "rtkgener.h"

// Operation types of the I2C_* family.
inline constexpr uint16_t I2C_READ_REQ = 0x4400;
inline constexpr uint16_t I2C_WATCHDOG_TIMER = 0x4406;
inline constexpr uint16_t I2C_WRITE_REQ = 0x4408;
inline constexpr uint16_t I2C_TEST_SLAVE_PRESENCE_REQ = 0x4410;

inline constexpr uint8_t PROCESS_HI2C_NUMBER = 68;

// Error codes reported by the handler.
inline constexpr uint32_t HI2C_ERR_UNEXPECTED = 0x3F010600;
inline constexpr uint32_t HI2C_ERR_WATCHDOG = 0x3F010700;
inline constexpr uint32_t HI2C_ERR_DMA = 0x3F020800;

// Synchronous calls: post the request in the name of vp_ProcessId and block on
// vp_SemaphoreId until HI2C has finished. *pp_Status ends as 1 (done / slave
// present) or 0 (failure / absent).
void hi2c3_0SendReadReq(uint8_t vp_SemaphoreId, uint8_t vp_ProcessId, uint8_t vp_SlaveAdr, uint16_t vp_Length,
                        uint8_t* pp_Data, uint8_t* pp_Status);
void hi2c3_1SendWriteReq(uint8_t vp_SemaphoreId, uint8_t vp_ProcessId, uint8_t vp_SlaveAdr, uint16_t vp_Length,
                         uint8_t* pp_Data, uint8_t* pp_Status);
void hi2c3_2SendTestSlavePresenceReq(uint8_t vp_SemaphoreId, uint8_t vp_ProcessId, uint8_t vp_SlaveAdr,
                                     uint8_t* pp_Status);

// Polled transfers (no interrupts, no kernel). Return 1 when every step saw
// its expected status.
uint8_t hi2c2_11WriteByPolling(uint8_t slave, uint16_t length, const uint8_t* data);
uint8_t hi2c2_12ReadByPolling(uint8_t slave, uint8_t reg, uint8_t* out);

// Second-level handlers of interrupt sources 12 (controller) and 28 (DMA).
void hi2c2_7InterruptTreatment();
void hi2c2_8DmaInterruptTreatment();

// Creates the HI2C instance.
void hi2c0_0InitProcess();
extern const t_OperationDescriptor s_hi2c_Idle[];  // initial state
