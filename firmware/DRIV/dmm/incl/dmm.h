// Data memory manager: flow control with hysteresis on top of the kernel's
// dynamic pools used by the packet-data path (23 PC and IP side, 25 logical link).
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

// A user's flow-control function: 1 stop producing, 0 resume.
typedef void (*t_dmm_FlowFunction)(u8 vp_Stop);

typedef struct st_RegisteringQueue {
  struct st_RegisteringQueue* p_NextFunction;
  t_dmm_FlowFunction p_Function2Call;
} t_RegisteringQueue;

typedef struct st_PoolControlBlock {
  u32 v_FlowState;                     // 0 flowing, 1 congested
  u32 v_AccesState;                    // 0 open to all, 1 limited to the configured entities
  u32 v_LowSize;                       // free bytes at or below which the pool becomes congested
  u32 v_HighSize;                      // free bytes at or above which a congested pool flows again
  u32 v_Configuration;                 // bit n: entity n may take memory while access is limited
  t_RegisteringQueue* p_FunctionList;  // newest first
} t_PoolControlBlock;

inline constexpr u8 DMM_NB_DYN_POOLS = 5;
typedef struct st_PoolTable {
  u8 v_NbStaticPools;
  u8 v_FirstDynPoolNb;
  u8 v_LastDynPoolNb;
  t_PoolControlBlock* p_PoolControlBlock[DMM_NB_DYN_POOLS];  // index = pool - 23; null = not managed
} t_PoolTable;

extern t_PoolTable* s_PoolTablePointer;

inline constexpr u32 DMM_ERR_BASE = 0xDA000000;
inline constexpr u8 DMM_FLOWING = 0, DMM_CONGESTED = 1;

u8 dmm2_0GetNbOfStaticPools();
u8 dmm2_1GetNbOfDynamicPools();
void dmm1_0ExceptionHandler(u8 vp_Flag, u32 vp_Number);

u8 dmm0_0Init();
u8 dmm0_1AssociatePool(u8 vp_PoolNumber, u8 vp_LowLimit, u8 vp_HighLimit);
u8 dmm0_2Configure(u8 vp_PoolNumber, const u32* pp_BitConfig);
u8 dmm0_3Register(u8 vp_PoolNumber, t_dmm_FlowFunction pp_Function);
void* dmm0_4GetMemoryNoTrap(u8 vp_PoolNumber, u8 vp_EntityId, u32 vp_RequestedSize);
void* dmm0_9GetMemory(u8 vp_PoolNumber, u8 vp_EntityId, u32 vp_RequestedSize);
u8 dmm0_5ReleaseMemory(void* pp_PtrMem);
u8 dmm0_10LinkMemory(void* pp_PtrMem);
u8 dmm0_6UnlimitAcces(u8 vp_PoolNumber);
u8 dmm0_7LimitAcces(u8 vp_PoolNumber);
u8 dmm0_8GetAccesState(u8 vp_PoolNumber, u8* pp_AccesState);
