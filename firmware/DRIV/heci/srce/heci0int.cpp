// The PMU's interrupt sources: masks, the function table and the dispatch.
#include "basictypes.h"
#include "heci_priv.h"
#include "heci_ext.h"

void heci1_98NullProc() {}

u8 v_heci_InterruptMaskRegisterCopy[3] = {0xFF, 0xFF, 0xFF};

t_heci_InterruptFunction v_heci_InterruptTreatmentFunction[HECI_NB_SOURCES] = {
    heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc,
    heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc,
    heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc,
    heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc, heci1_98NullProc,
};
static_assert(HECI_NB_SOURCES == 24);

void heci0_40InstallInitialFunctions(const t_heci_InterruptFunction (&pp_Table)[HECI_NB_SOURCES]) {
  for (u8 i = 0; i < HECI_NB_SOURCES; ++i) v_heci_InterruptTreatmentFunction[i] = pp_Table[i];
}

bool heci0_22InOwnTask() { return RtkCurrentTask() == HECI_TASK; }

static u32 heci0_23StatusWord(const u8* p_Status) {
  return static_cast<u32>(p_Status[0]) | (static_cast<u32>(p_Status[1]) << 8) | (static_cast<u32>(p_Status[2]) << 16);
}

static u32 heci0_24MaskWord() { return heci0_23StatusWord(v_heci_InterruptMaskRegisterCopy); }

void heci0_7CallInterruptTreatmentFunction(u32 v_Status) {
  for (u8 v_Source = 0; v_Source < HECI_NB_SOURCES; ++v_Source)
    if (v_Status & (1u << v_Source)) v_heci_InterruptTreatmentFunction[v_Source]();
}

void heci0_20DoEnable(u32 v_Sources) {
  u8 a_Status[3] = {0, 0, 0};
  if (!heci1_2ReadAccess(HECI_REG_STATUS0, a_Status, 3)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_ENABLE_STATUS);
    a_Status[0] = a_Status[1] = a_Status[2] = 0;
  }
  // Pending events of sources still masked, or being enabled now, are dropped;
  // those of sources that were already enabled are served below.
  u32 v_Pending = heci0_23StatusWord(a_Status) & ~heci0_24MaskWord() & ~v_Sources;
  for (int i = 0; i < 3; ++i)
    v_heci_InterruptMaskRegisterCopy[i] =
        static_cast<u8>(v_heci_InterruptMaskRegisterCopy[i] & ~(v_Sources >> (8 * i)));
  if (!heci1_3WriteAccess(HECI_REG_MASK0, v_heci_InterruptMaskRegisterCopy, 3))
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_ENABLE_MASK);
  heci0_7CallInterruptTreatmentFunction(v_Pending);
}

void heci0_21DoDisable(u32 v_Sources) {
  for (int i = 0; i < 3; ++i)
    v_heci_InterruptMaskRegisterCopy[i] = static_cast<u8>(v_heci_InterruptMaskRegisterCopy[i] | (v_Sources >> (8 * i)));
  if (!heci1_3WriteAccess(HECI_REG_MASK0, v_heci_InterruptMaskRegisterCopy, 3))
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_DISABLE);
}

u32 heci0_31GetInterruptStatus(u32 v_InterruptDes) { return v_InterruptDes & ~heci0_24MaskWord() & 0xFFFFFF; }

// ---- HECI's handlers -----------------------------------------------------------

const t_OperationDescriptor* heci0_11EnableReq(t_RtkObject* pp_Obj) {
  const t_heci_InterruptReq* p_Req = reinterpret_cast<const t_heci_InterruptReq*>(mc_rtk_Message(pp_Obj));
  u8 v_Sem = p_Req->v_Semaphore;
  heci0_20DoEnable(p_Req->v_Sources);
  RtkSemProduce(v_Sem);
  return nullptr;
}

const t_OperationDescriptor* heci0_12DisableReq(t_RtkObject* pp_Obj) {
  const t_heci_InterruptReq* p_Req = reinterpret_cast<const t_heci_InterruptReq*>(mc_rtk_Message(pp_Obj));
  heci0_21DoDisable(p_Req->v_Sources);
  RtkSemProduce(p_Req->v_Semaphore);
  return nullptr;
}

// Task event: the PMU signalled through the SIM interface's line.
const t_OperationDescriptor* heci0_13InterruptEvent(t_RtkObject* pp_Obj) {
  u16 v_Events = mc_rtk_Events(pp_Obj);
  if (v_Events & ~0x0001) din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_INT_EVENT);
  if (!(v_Events & 0x0001)) return nullptr;
  u8 a_Status[3] = {0, 0, 0};
  if (!heci1_2ReadAccess(HECI_REG_STATUS0, a_Status, 3)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_INT_STATUS);
    return nullptr;
  }
  heci0_7CallInterruptTreatmentFunction(heci0_23StatusWord(a_Status) & ~heci0_24MaskWord());
  return nullptr;
}

const t_OperationDescriptor* heci0_14Unexpected(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_UNEXPECTED);
  return nullptr;
}

// ---- Synchronous calls -----------------------------------------------------------

static void heci0_25PostInterruptReq(u16 v_Type, u8 v_Sem, u8 v_Proc, u32 v_Sources) {
  t_heci_InterruptReq* p_Req = static_cast<t_heci_InterruptReq*>(RtkGetMemory(sizeof(t_heci_InterruptReq)));
  if (p_Req == nullptr) return;
  p_Req->v_Sources = v_Sources;
  p_Req->v_Semaphore = v_Sem;
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_Proc), mc_rtk_Identity(PROCESS_HECI_NUMBER), v_Type, &p_Req->s_Header);
  RtkSemConsume(v_Sem);
}

void heci0_1EnableInterrupt(u8 v_SemaphoreID, u8 v_ProcessID, u32 v_InterruptDes) {
  if (heci0_22InOwnTask()) {
    heci0_20DoEnable(v_InterruptDes);
    return;
  }
  heci0_25PostInterruptReq(HECI_ENABLE_REQ, v_SemaphoreID, v_ProcessID, v_InterruptDes);
}

void heci0_2DisableInterrupt(u8 v_SemaphoreID, u8 v_ProcessID, u32 v_InterruptDes) {
  if (heci0_22InOwnTask()) {
    heci0_21DoDisable(v_InterruptDes);
    return;
  }
  heci0_25PostInterruptReq(HECI_DISABLE_REQ, v_SemaphoreID, v_ProcessID, v_InterruptDes);
}

void heci0_30SetInterruptFunction(u8 v_SemaphoreID, u8 v_ProcessID, u32 v_InterruptSource,
                                  t_heci_InterruptFunction p_Function) {
  u8 v_Index = 0;
  while (v_Index < HECI_NB_SOURCES && !(v_InterruptSource & (1u << v_Index))) ++v_Index;
  if (v_Index >= HECI_NB_SOURCES || p_Function == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_INSTALL);
    return;
  }
  u32 v_Bit = 1u << v_Index;
  bool v_WasEnabled = (heci0_24MaskWord() & v_Bit) == 0;
  if (v_WasEnabled) heci0_2DisableInterrupt(v_SemaphoreID, v_ProcessID, v_Bit);
  if (v_heci_InterruptTreatmentFunction[v_Index] == heci1_98NullProc)
    v_heci_InterruptTreatmentFunction[v_Index] = p_Function;
  else
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_INSTALL);
  if (v_WasEnabled) heci0_1EnableInterrupt(v_SemaphoreID, v_ProcessID, v_Bit);
}

void heci0_0InitReq(u8 v_SemaphoreID, u8 v_ProcessID) {
  u8 a_Masks[3] = {0xFF, 0xFF, 0xFF};
  heci1_6WriteRegister(v_SemaphoreID, v_ProcessID, HECI_REG_MASK0, a_Masks, 3);
  for (u8& v_Copy : v_heci_InterruptMaskRegisterCopy) v_Copy = 0xFF;
  din2_2EnableInterrupt(1u << HECI_PMU_INTERRUPT_SOURCE);
}
