// Power-management unit access HECI (process 69, task 22): synchronous register
// access and the PMU's 24 interrupt sources.
#pragma once

#include <cstdint>

#include "rtkgener.h"

inline constexpr uint16_t HECI_WRITE_REQ = 0x4500;
inline constexpr uint16_t HECI_READ_REQ = 0x4501;
inline constexpr uint16_t HECI_ENABLE_REQ = 0x4502;
inline constexpr uint16_t HECI_DISABLE_REQ = 0x4503;
inline constexpr uint16_t HECI_MODIFY_BIT_REQ = 0x4504;

inline constexpr uint8_t PROCESS_HECI_NUMBER = 69;
inline constexpr uint8_t HECI_PMU_SLAVE = 0x12;
inline constexpr uint8_t HECI_NB_SOURCES = 24;

// PMU registers used by name.
inline constexpr uint8_t HECI_REG_STATUS0 = 0x00;
inline constexpr uint8_t HECI_REG_CONTROL = 0x03;
inline constexpr uint8_t HECI_REG_MASK0 = 0x0F;

// Error codes.
inline constexpr uint32_t HECI_ERR_WRITE = 0x2E010000;
inline constexpr uint32_t HECI_ERR_READ = 0x2E010100;
inline constexpr uint32_t HECI_ERR_INT_STATUS = 0x2E010400;
inline constexpr uint32_t HECI_ERR_INT_EVENT = 0x2E010401;
inline constexpr uint32_t HECI_ERR_ENABLE_STATUS = 0x2E010700;
inline constexpr uint32_t HECI_ERR_ENABLE_MASK = 0x2E010701;
inline constexpr uint32_t HECI_ERR_DISABLE = 0x2E010800;
inline constexpr uint32_t HECI_ERR_MODIFY_READ = 0x2E010A00;
inline constexpr uint32_t HECI_ERR_MODIFY_WRITE = 0x2E010A01;
inline constexpr uint32_t HECI_ERR_INSTALL = 0x2E001E00;
inline constexpr uint32_t HECI_ERR_UNEXPECTED = 0x2E016300;

typedef void (*t_heci_InterruptFunction)();

// Synchronous calls (block the caller until HECI has done the work). Called in
// HECI's own task they act at once on the direct path (a request to its own
// mailbox would block the task on itself).
void heci1_5ReadRegister(uint8_t v_SemaphoreID, uint8_t v_ProcessID, uint8_t v_AddrRegister, uint8_t* vp_AddrData,
                         uint8_t v_length);
void heci1_6WriteRegister(uint8_t v_SemaphoreID, uint8_t v_ProcessID, uint8_t v_AddrRegister, uint8_t* vp_AddrData,
                          uint8_t v_length);
void heci1_9ModifyBitRegister(uint8_t v_SemID, uint8_t v_ProcessID, uint8_t v_Register, uint8_t v_num_bit,
                              uint8_t v_SetBit);
void heci0_1EnableInterrupt(uint8_t v_SemaphoreID, uint8_t v_ProcessID, uint32_t v_InterruptDes);
void heci0_2DisableInterrupt(uint8_t v_SemaphoreID, uint8_t v_ProcessID, uint32_t v_InterruptDes);
void heci0_30SetInterruptFunction(uint8_t v_SemaphoreID, uint8_t v_ProcessID, uint32_t v_InterruptSource,
                                  t_heci_InterruptFunction p_Function);
void heci0_0InitReq(uint8_t v_SemaphoreID, uint8_t v_ProcessID);
uint32_t heci0_31GetInterruptStatus(uint32_t v_InterruptDes);

// Direct I2C accessors (any task; the I2C pair is chosen by the current task).
bool heci1_3WriteAccess(uint8_t v_Register, const uint8_t* p_Data, uint16_t v_Length);
bool heci1_2ReadAccess(uint8_t v_Register, uint8_t* p_Data, uint16_t v_Length);

// The do-nothing interrupt function of an empty entry.
void heci1_98NullProc();
extern const t_OperationDescriptor s_heci_Idle[];  // initial state

// Interrupt function table and the last written masks.
extern t_heci_InterruptFunction v_heci_InterruptTreatmentFunction[HECI_NB_SOURCES];
extern uint8_t v_heci_InterruptMaskRegisterCopy[3];
