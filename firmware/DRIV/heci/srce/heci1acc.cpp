// PMU register access: the direct I2C accessors, the synchronous calls and the
// register requests of HECI.
#include "basictypes.h"
#include "heci_priv.h"

#include "hi2c.h"

// I2C semaphore/process pair of the task that runs a direct access. Every task
// that reaches the I2C handler has a semaphore of its own.
typedef struct st_heci_Pair {
  u8 v_Task;
  u8 v_Semaphore;
  u8 v_Process;
} t_heci_Pair;

static constexpr t_heci_Pair a_heci_PairByTask[] = {
    {5, 52, 11}, {11, 47, 33}, {15, 48, 51}, {16, 58, 56}, {12, 57, 35}, {27, 69, 77}, {23, 60, 71}, {29, 61, 81},
};

static void heci1_0SelectPair(u8* p_Semaphore, u8* p_Process) {
  u8 v_Task = RtkCurrentTask();
  for (const t_heci_Pair& s_Pair : a_heci_PairByTask) {
    if (s_Pair.v_Task == v_Task) {
      *p_Semaphore = s_Pair.v_Semaphore;
      *p_Process = s_Pair.v_Process;
      return;
    }
  }
  *p_Semaphore = HECI_OWN_SEMAPHORE;
  *p_Process = PROCESS_HECI_NUMBER;
}

bool heci1_3WriteAccess(u8 v_Register, const u8* p_Data, u16 v_Length) {
  u8* p_Block = static_cast<u8*>(RtkGetMemory(static_cast<u16>(v_Length + 1)));
  if (p_Block == nullptr) return false;
  p_Block[0] = v_Register;
  for (u16 i = 0; i < v_Length; ++i) p_Block[i + 1] = p_Data[i];
  u8 v_Sem, v_Proc;
  heci1_0SelectPair(&v_Sem, &v_Proc);
  u8 v_Status = 0;
  for (int v_Try = 0; v_Try < 2 && v_Status != 1; ++v_Try)
    hi2c3_1SendWriteReq(v_Sem, v_Proc, HECI_PMU_SLAVE, static_cast<u16>(v_Length + 1), p_Block, &v_Status);
  RtkReleaseMemory(p_Block);
  return v_Status == 1;
}

bool heci1_2ReadAccess(u8 v_Register, u8* p_Data, u16 v_Length) {
  u8* p_Block = static_cast<u8*>(RtkGetMemory(2));
  if (p_Block == nullptr) return false;
  p_Block[0] = v_Register;
  u8 v_Sem, v_Proc;
  heci1_0SelectPair(&v_Sem, &v_Proc);
  u8 v_Status = 0;
  for (int v_Try = 0; v_Try < 2 && v_Status != 1; ++v_Try)
    hi2c3_1SendWriteReq(v_Sem, v_Proc, HECI_PMU_SLAVE, 1, p_Block, &v_Status);
  RtkReleaseMemory(p_Block);
  if (v_Status != 1) return false;
  v_Status = 0;
  for (int v_Try = 0; v_Try < 2 && v_Status != 1; ++v_Try)
    hi2c3_0SendReadReq(v_Sem, v_Proc, static_cast<u8>(HECI_PMU_SLAVE | 1), v_Length, p_Data, &v_Status);
  return v_Status == 1;
}

// ---- The work of the register requests --------------------------------------

void heci1_20DoWrite(u8 v_Register, const u8* p_Data, u8 v_Length) {
  if (!heci1_3WriteAccess(v_Register, p_Data, v_Length) && !(s_din_InitStatus & DIN_TAT_IN_PROGRESS))
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_WRITE);
}

void heci1_21DoRead(u8 v_Register, u8* p_Data, u8 v_Length) {
  if (!heci1_2ReadAccess(v_Register, p_Data, v_Length) && !(s_din_InitStatus & DIN_TAT_IN_PROGRESS))
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_READ);
}

void heci1_22DoModifyBit(u8 v_Register, u8 v_Mask, u8 v_SetBit) {
  u8 v_Value = 0;
  if (!heci1_2ReadAccess(v_Register, &v_Value, 1)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_MODIFY_READ);
    return;
  }
  if (v_SetBit == 1)
    v_Value |= v_Mask;
  else
    v_Value = static_cast<u8>(v_Value & ~v_Mask);
  if (!heci1_3WriteAccess(v_Register, &v_Value, 1)) din3_0GeneralDefense(DIN_NON_BLOCKING, HECI_ERR_MODIFY_WRITE);
}

// ---- HECI's handlers -----------------------------------------------------------

const t_OperationDescriptor* heci1_10WriteReq(t_RtkObject* pp_Obj) {
  const t_heci_RegisterReq* p_Req = reinterpret_cast<const t_heci_RegisterReq*>(mc_rtk_Message(pp_Obj));
  heci1_20DoWrite(p_Req->v_Register, p_Req->p_Data, p_Req->v_Length);
  RtkSemProduce(p_Req->v_Semaphore);
  return nullptr;
}

const t_OperationDescriptor* heci1_11ReadReq(t_RtkObject* pp_Obj) {
  const t_heci_RegisterReq* p_Req = reinterpret_cast<const t_heci_RegisterReq*>(mc_rtk_Message(pp_Obj));
  heci1_21DoRead(p_Req->v_Register, p_Req->p_Data, p_Req->v_Length);
  RtkSemProduce(p_Req->v_Semaphore);
  return nullptr;
}

const t_OperationDescriptor* heci1_12ModifyBitReq(t_RtkObject* pp_Obj) {
  const t_heci_ModifyBitReq* p_Req = reinterpret_cast<const t_heci_ModifyBitReq*>(mc_rtk_Message(pp_Obj));
  heci1_22DoModifyBit(p_Req->v_Register, p_Req->v_Mask, p_Req->v_SetBit);
  RtkSemProduce(p_Req->v_Semaphore);
  return nullptr;
}

// ---- Synchronous calls -----------------------------------------------------------

static void heci1_23PostRegisterReq(u16 v_Type, u8 v_Sem, u8 v_Proc, u8 v_Register, u8* p_Data, u8 v_Length) {
  t_heci_RegisterReq* p_Req = static_cast<t_heci_RegisterReq*>(RtkGetMemory(sizeof(t_heci_RegisterReq)));
  if (p_Req == nullptr) return;
  p_Req->p_Data = p_Data;
  p_Req->v_Register = v_Register;
  p_Req->v_Length = v_Length;
  p_Req->v_Semaphore = v_Sem;
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_Proc), mc_rtk_Identity(PROCESS_HECI_NUMBER), v_Type, &p_Req->s_Header);
  RtkSemConsume(v_Sem);
}

void heci1_5ReadRegister(u8 v_SemaphoreID, u8 v_ProcessID, u8 v_AddrRegister, u8* vp_AddrData, u8 v_length) {
  if (heci0_22InOwnTask()) {
    heci1_21DoRead(v_AddrRegister, vp_AddrData, v_length);
    return;
  }
  heci1_23PostRegisterReq(HECI_READ_REQ, v_SemaphoreID, v_ProcessID, v_AddrRegister, vp_AddrData, v_length);
}

void heci1_6WriteRegister(u8 v_SemaphoreID, u8 v_ProcessID, u8 v_AddrRegister, u8* vp_AddrData, u8 v_length) {
  if (heci0_22InOwnTask()) {
    heci1_20DoWrite(v_AddrRegister, vp_AddrData, v_length);
    return;
  }
  heci1_23PostRegisterReq(HECI_WRITE_REQ, v_SemaphoreID, v_ProcessID, v_AddrRegister, vp_AddrData, v_length);
}

void heci1_9ModifyBitRegister(u8 v_SemID, u8 v_ProcessID, u8 v_Register, u8 v_num_bit, u8 v_SetBit) {
  if (heci0_22InOwnTask()) {
    heci1_22DoModifyBit(v_Register, v_num_bit, v_SetBit);
    return;
  }
  t_heci_ModifyBitReq* p_Req = static_cast<t_heci_ModifyBitReq*>(RtkGetMemory(sizeof(t_heci_ModifyBitReq)));
  if (p_Req == nullptr) return;
  p_Req->v_Register = v_Register;
  p_Req->v_Mask = v_num_bit;
  p_Req->v_Semaphore = v_SemID;
  p_Req->v_SetBit = v_SetBit;
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_ProcessID), mc_rtk_Identity(PROCESS_HECI_NUMBER), HECI_MODIFY_BIT_REQ,
                          &p_Req->s_Header);
  RtkSemConsume(v_SemID);
}
