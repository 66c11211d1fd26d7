// Power-management unit access HECI (process 69, task 22): synchronous register
// access and the PMU's 24 interrupt sources.
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

inline constexpr u16 HECI_WRITE_REQ = 0x4500;
inline constexpr u16 HECI_READ_REQ = 0x4501;
inline constexpr u16 HECI_ENABLE_REQ = 0x4502;
inline constexpr u16 HECI_DISABLE_REQ = 0x4503;
inline constexpr u16 HECI_MODIFY_BIT_REQ = 0x4504;

inline constexpr u8 PROCESS_HECI_NUMBER = 69;
inline constexpr u8 HECI_PMU_SLAVE = 0x12;
inline constexpr u8 HECI_NB_SOURCES = 24;

// PMU registers used by name.
inline constexpr u8 HECI_REG_STATUS0 = 0x00;
inline constexpr u8 HECI_REG_CONTROL = 0x03;
inline constexpr u8 HECI_REG_MASK0 = 0x0F;

// Error codes.
inline constexpr u32 HECI_ERR_WRITE = 0x2E010000;
inline constexpr u32 HECI_ERR_READ = 0x2E010100;
inline constexpr u32 HECI_ERR_INT_STATUS = 0x2E010400;
inline constexpr u32 HECI_ERR_INT_EVENT = 0x2E010401;
inline constexpr u32 HECI_ERR_ENABLE_STATUS = 0x2E010700;
inline constexpr u32 HECI_ERR_ENABLE_MASK = 0x2E010701;
inline constexpr u32 HECI_ERR_DISABLE = 0x2E010800;
inline constexpr u32 HECI_ERR_MODIFY_READ = 0x2E010A00;
inline constexpr u32 HECI_ERR_MODIFY_WRITE = 0x2E010A01;
inline constexpr u32 HECI_ERR_INSTALL = 0x2E001E00;
inline constexpr u32 HECI_ERR_UNEXPECTED = 0x2E016300;

typedef void (*t_heci_InterruptFunction)();

// Synchronous calls (block the caller until HECI has done the work). Called in
// HECI's own task they act at once on the direct path (a request to its own
// mailbox would block the task on itself).
void heci1_5ReadRegister(u8 v_SemaphoreID, u8 v_ProcessID, u8 v_AddrRegister, u8* vp_AddrData, u8 v_length);
void heci1_6WriteRegister(u8 v_SemaphoreID, u8 v_ProcessID, u8 v_AddrRegister, u8* vp_AddrData, u8 v_length);
void heci1_9ModifyBitRegister(u8 v_SemID, u8 v_ProcessID, u8 v_Register, u8 v_num_bit, u8 v_SetBit);
void heci0_1EnableInterrupt(u8 v_SemaphoreID, u8 v_ProcessID, u32 v_InterruptDes);
void heci0_2DisableInterrupt(u8 v_SemaphoreID, u8 v_ProcessID, u32 v_InterruptDes);
void heci0_30SetInterruptFunction(u8 v_SemaphoreID, u8 v_ProcessID, u32 v_InterruptSource,
                                  t_heci_InterruptFunction p_Function);
void heci0_0InitReq(u8 v_SemaphoreID, u8 v_ProcessID);
u32 heci0_31GetInterruptStatus(u32 v_InterruptDes);

// Direct I2C accessors (any task; the I2C pair is chosen by the current task).
bool heci1_3WriteAccess(u8 v_Register, const u8* p_Data, u16 v_Length);
bool heci1_2ReadAccess(u8 v_Register, u8* p_Data, u16 v_Length);

// The do-nothing interrupt function of an empty entry.
void heci1_98NullProc();
extern const t_OperationDescriptor s_heci_Idle[];  // initial state

// Interrupt function table and the last written masks. Every entry is heci1_98NullProc until the
// start routine installs the configuration's first entries (heci0_40InstallInitialFunctions, before
// any task runs and so before ENV unmasks a source); heci0_30SetInterruptFunction fills an empty one.
extern t_heci_InterruptFunction v_heci_InterruptTreatmentFunction[HECI_NB_SOURCES];
void heci0_40InstallInitialFunctions(const t_heci_InterruptFunction (&pp_Table)[HECI_NB_SOURCES]);
extern u8 v_heci_InterruptMaskRegisterCopy[3];
