// Data memory manager: flow control with hysteresis on top of the kernel's
// dynamic pools used by the packet-data path (23 PC and IP side, 25 logical link).
#pragma once

#include <cstdint>

#include "rtkgener.h"

// A user's flow-control function: 1 stop producing, 0 resume.
typedef void (*t_dmm_FlowFunction)(std::uint8_t vp_Stop);

typedef struct st_RegisteringQueue {
  struct st_RegisteringQueue* p_NextFunction;
  t_dmm_FlowFunction p_Function2Call;
} t_RegisteringQueue;

typedef struct st_PoolControlBlock {
  std::uint32_t v_FlowState;           // 0 flowing, 1 congested
  std::uint32_t v_AccesState;          // 0 open to all, 1 limited to the configured entities
  std::uint32_t v_LowSize;             // free bytes at or below which the pool becomes congested
  std::uint32_t v_HighSize;            // free bytes at or above which a congested pool flows again
  std::uint32_t v_Configuration;       // bit n: entity n may take memory while access is limited
  t_RegisteringQueue* p_FunctionList;  // newest first
} t_PoolControlBlock;

inline constexpr std::uint8_t DMM_NB_DYN_POOLS = 5;
typedef struct st_PoolTable {
  std::uint8_t v_NbStaticPools;
  std::uint8_t v_FirstDynPoolNb;
  std::uint8_t v_LastDynPoolNb;
  t_PoolControlBlock* p_PoolControlBlock[DMM_NB_DYN_POOLS];  // index = pool - 23; null = not managed
} t_PoolTable;

extern t_PoolTable* s_PoolTablePointer;

inline constexpr std::uint32_t DMM_ERR_BASE = 0xDA000000;
inline constexpr std::uint8_t DMM_FLOWING = 0, DMM_CONGESTED = 1;

std::uint8_t dmm2_0GetNbOfStaticPools();
std::uint8_t dmm2_1GetNbOfDynamicPools();
void dmm1_0ExceptionHandler(std::uint8_t vp_Flag, std::uint32_t vp_Number);

std::uint8_t dmm0_0Init();
std::uint8_t dmm0_1AssociatePool(std::uint8_t vp_PoolNumber, std::uint8_t vp_LowLimit, std::uint8_t vp_HighLimit);
std::uint8_t dmm0_2Configure(std::uint8_t vp_PoolNumber, const std::uint32_t* pp_BitConfig);
std::uint8_t dmm0_3Register(std::uint8_t vp_PoolNumber, t_dmm_FlowFunction pp_Function);
void* dmm0_4GetMemoryNoTrap(std::uint8_t vp_PoolNumber, std::uint8_t vp_EntityId, std::uint32_t vp_RequestedSize);
void* dmm0_9GetMemory(std::uint8_t vp_PoolNumber, std::uint8_t vp_EntityId, std::uint32_t vp_RequestedSize);
std::uint8_t dmm0_5ReleaseMemory(void* pp_PtrMem);
std::uint8_t dmm0_10LinkMemory(void* pp_PtrMem);
std::uint8_t dmm0_6UnlimitAcces(std::uint8_t vp_PoolNumber);
std::uint8_t dmm0_7LimitAcces(std::uint8_t vp_PoolNumber);
std::uint8_t dmm0_8GetAccesState(std::uint8_t vp_PoolNumber, std::uint8_t* pp_AccesState);
