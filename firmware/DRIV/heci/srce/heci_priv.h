// Shared declarations of HECI's sources.
#pragma once

#include "basictypes.h"

#include "heci.h"
#include "heci_sys.h"

inline constexpr u8 HECI_TASK = 22;
inline constexpr u8 HECI_OWN_SEMAPHORE = 30;

typedef struct st_heci_RegisterReq {
  t_MsgHeader s_Header;
  u8* p_Data;
  u8 v_Register;
  u8 v_Length;
  u8 v_Semaphore;
} t_heci_RegisterReq;

typedef struct st_heci_InterruptReq {
  t_MsgHeader s_Header;
  u32 v_Sources;
  u8 v_Semaphore;
} t_heci_InterruptReq;

typedef struct st_heci_ModifyBitReq {
  t_MsgHeader s_Header;
  u8 v_Register;
  u8 v_Mask;
  u8 v_Semaphore;
  u8 v_SetBit;
} t_heci_ModifyBitReq;

// The work of each request, shared by HECI's handlers and the direct path.
void heci1_20DoWrite(u8 v_Register, const u8* p_Data, u8 v_Length);
void heci1_21DoRead(u8 v_Register, u8* p_Data, u8 v_Length);
void heci1_22DoModifyBit(u8 v_Register, u8 v_Mask, u8 v_SetBit);
void heci0_20DoEnable(u32 v_Sources);
void heci0_21DoDisable(u32 v_Sources);
void heci0_7CallInterruptTreatmentFunction(u32 v_Status);
bool heci0_22InOwnTask();

const t_OperationDescriptor* heci1_10WriteReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci1_11ReadReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci1_12ModifyBitReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_11EnableReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_12DisableReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_13InterruptEvent(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_14Unexpected(t_RtkObject* pp_Obj);

extern const t_OperationDescriptor s_heci_Idle[];
