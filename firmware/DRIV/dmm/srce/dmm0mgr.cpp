// Data memory manager: pool association, user registration, taking and
// releasing memory with the congestion thresholds (IRQ masked throughout).
#include "basictypes.h"
#include "din3def.h"
#include "dmm.h"
#include "rtkconf.h"
#include "rtksys.h"

t_PoolTable* s_PoolTablePointer = nullptr;

namespace {

constexpr u8 DMM_FIRST = RTK_FIRST_DYN_POOL, DMM_LAST = RTK_FIRST_DYN_POOL + DMM_NB_DYN_POOLS - 1;

// Pool number checks shared by the calls: the call's error number base + 1
// (below the first dynamic pool), + 2 (above the last), + 4 (no control block).
t_PoolControlBlock* dmm_Check(u8 vp_Pool, u32 vp_Base, bool vp_NeedBlock) {
  if (vp_Pool < DMM_FIRST) {
    dmm1_0ExceptionHandler(DIN_BLOCKING_ERROR, vp_Base + 1);
    return nullptr;
  }
  if (vp_Pool > DMM_LAST) {
    dmm1_0ExceptionHandler(DIN_BLOCKING_ERROR, vp_Base + 2);
    return nullptr;
  }
  if (s_PoolTablePointer == nullptr) return nullptr;
  t_PoolControlBlock* p = s_PoolTablePointer->p_PoolControlBlock[vp_Pool - DMM_FIRST];
  if (p == nullptr && vp_NeedBlock) dmm1_0ExceptionHandler(DIN_BLOCKING_ERROR, vp_Base + 4);
  return p;
}

void dmm_CallUsers(const t_PoolControlBlock* p, u8 vp_Stop) {
  for (const t_RegisteringQueue* q = p->p_FunctionList; q != nullptr; q = q->p_NextFunction)
    if (q->p_Function2Call != nullptr) q->p_Function2Call(vp_Stop);
}

void* dmm_Get(u8 vp_Pool, u8 vp_Entity, u32 vp_Size, bool vp_Trap) {
  const u32 v_Base = vp_Trap ? 0x900 : 0x400;
  if (vp_Pool < DMM_FIRST || vp_Pool > DMM_LAST) {
    dmm_Check(vp_Pool, v_Base, false);
    return nullptr;
  }
  const u16 v_Type = static_cast<u16>(vp_Pool | (vp_Trap ? 0 : RTK_DYN_NO_TRAP));
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  t_PoolControlBlock* p =
      s_PoolTablePointer != nullptr ? s_PoolTablePointer->p_PoolControlBlock[vp_Pool - DMM_FIRST] : nullptr;
  void* v_Mem = nullptr;
  if (p == nullptr) {
    v_Mem = Rtk50_11GetDynMemory(v_Type, vp_Size);
  } else if (p->v_AccesState == 1 && vp_Entity < 32 && !(p->v_Configuration & (1u << vp_Entity))) {
    v_Mem = nullptr;  // refused entity
  } else {
    v_Mem = Rtk50_11GetDynMemory(v_Type, vp_Size);
    if (p->v_FlowState == DMM_FLOWING && (vp_Trap || v_Mem != nullptr) &&
        Rtk50_13AvailableDynPoolSize(vp_Pool) <= p->v_LowSize) {
      p->v_FlowState = DMM_CONGESTED;
      dmm_CallUsers(p, 1);
    }
  }
  mc_rtk_restore_int(w);
  return v_Mem;
}

}  // namespace

u8 dmm2_0GetNbOfStaticPools() { return RTK_FIRST_DYN_POOL; }
u8 dmm2_1GetNbOfDynamicPools() { return DMM_NB_DYN_POOLS; }

void dmm1_0ExceptionHandler(u8 vp_Flag, u32 vp_Number) { din3_0GeneralDefense(vp_Flag, DMM_ERR_BASE | vp_Number); }

u8 dmm0_0Init() {
  static t_PoolTable s_Table;
  s_Table.v_NbStaticPools = dmm2_0GetNbOfStaticPools();
  s_Table.v_FirstDynPoolNb = DMM_FIRST;
  s_Table.v_LastDynPoolNb = DMM_LAST;
  for (auto*& p : s_Table.p_PoolControlBlock) p = nullptr;
  s_PoolTablePointer = &s_Table;
  return 0;
}

u8 dmm0_1AssociatePool(u8 vp_PoolNumber, u8 vp_LowLimit, u8 vp_HighLimit) {
  if (vp_LowLimit > 100 || vp_HighLimit > 100) {
    dmm1_0ExceptionHandler(DIN_BLOCKING_ERROR, 0x105);
    return 0;
  }
  if (vp_LowLimit >= vp_HighLimit) {
    dmm1_0ExceptionHandler(DIN_BLOCKING_ERROR, 0x106);
    return 0;
  }
  if (s_PoolTablePointer == nullptr) dmm0_0Init();
  if (dmm_Check(vp_PoolNumber, 0x100, false) != nullptr) {
    dmm1_0ExceptionHandler(DIN_BLOCKING_ERROR, 0x103);
    return 0;
  }
  if (vp_PoolNumber < DMM_FIRST || vp_PoolNumber > DMM_LAST) return 0;
  auto* p = static_cast<t_PoolControlBlock*>(RtkGetMemory(sizeof(t_PoolControlBlock)));
  if (p == nullptr) return 0;
  // The pool's configured size rounded to a multiple of 4, as the target lays its pools out
  // (the host kernel aligns its pools further, to 16 bytes, which must not move the thresholds).
  const u64 v_Size = (Rtk50_15ConfiguredDynPoolSize(vp_PoolNumber) + 3u) & ~3u;
  p->v_LowSize = static_cast<u32>(v_Size * vp_LowLimit / 100);
  p->v_HighSize = static_cast<u32>(v_Size * vp_HighLimit / 100);
  p->v_AccesState = 0;
  p->v_Configuration = 0xFFFFFFFF;
  p->p_FunctionList = nullptr;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  p->v_FlowState = Rtk50_13AvailableDynPoolSize(vp_PoolNumber) <= p->v_LowSize ? DMM_CONGESTED : DMM_FLOWING;
  s_PoolTablePointer->p_PoolControlBlock[vp_PoolNumber - DMM_FIRST] = p;
  mc_rtk_restore_int(w);
  return 0;
}

u8 dmm0_2Configure(u8 vp_PoolNumber, const u32* pp_BitConfig) {
  t_PoolControlBlock* p = dmm_Check(vp_PoolNumber, 0x200, true);
  if (p != nullptr && pp_BitConfig != nullptr) p->v_Configuration = *pp_BitConfig;
  return 0;
}

u8 dmm0_3Register(u8 vp_PoolNumber, t_dmm_FlowFunction pp_Function) {
  t_PoolControlBlock* p = dmm_Check(vp_PoolNumber, 0x300, true);
  if (p == nullptr) return 0;
  auto* q = static_cast<t_RegisteringQueue*>(RtkGetMemory(sizeof(t_RegisteringQueue)));
  if (q == nullptr) return 0;
  q->p_Function2Call = pp_Function;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  q->p_NextFunction = p->p_FunctionList;
  p->p_FunctionList = q;
  mc_rtk_restore_int(w);
  return 0;
}

void* dmm0_4GetMemoryNoTrap(u8 vp_PoolNumber, u8 vp_EntityId, u32 vp_RequestedSize) {
  return dmm_Get(vp_PoolNumber, vp_EntityId, vp_RequestedSize, false);
}

void* dmm0_9GetMemory(u8 vp_PoolNumber, u8 vp_EntityId, u32 vp_RequestedSize) {
  return dmm_Get(vp_PoolNumber, vp_EntityId, vp_RequestedSize, true);
}

u8 dmm0_5ReleaseMemory(void* pp_PtrMem) {
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  const u8 v_Pool = Rtk50_16GetPoolIdentifier(pp_PtrMem);
  RtkReleaseMemory(pp_PtrMem);
  if (v_Pool >= DMM_FIRST && v_Pool <= DMM_LAST && s_PoolTablePointer != nullptr) {
    t_PoolControlBlock* p = s_PoolTablePointer->p_PoolControlBlock[v_Pool - DMM_FIRST];
    if (p != nullptr && p->v_FlowState == DMM_CONGESTED && Rtk50_13AvailableDynPoolSize(v_Pool) >= p->v_HighSize) {
      p->v_FlowState = DMM_FLOWING;
      dmm_CallUsers(p, 0);
    }
  }
  mc_rtk_restore_int(w);
  return 0;
}

u8 dmm0_10LinkMemory(void* pp_PtrMem) {
  RtkLinkMemory(pp_PtrMem);
  return 0;
}

u8 dmm0_6UnlimitAcces(u8 vp_PoolNumber) {
  t_PoolControlBlock* p = dmm_Check(vp_PoolNumber, 0x600, true);
  if (p != nullptr) p->v_AccesState = 0;
  return 0;
}

u8 dmm0_7LimitAcces(u8 vp_PoolNumber) {
  t_PoolControlBlock* p = dmm_Check(vp_PoolNumber, 0x700, true);
  if (p != nullptr) p->v_AccesState = 1;
  return 0;
}

u8 dmm0_8GetAccesState(u8 vp_PoolNumber, u8* pp_AccesState) {
  t_PoolControlBlock* p = dmm_Check(vp_PoolNumber, 0x800, true);
  if (p != nullptr && pp_AccesState != nullptr) *pp_AccesState = static_cast<u8>(p->v_AccesState);
  return 0;
}
