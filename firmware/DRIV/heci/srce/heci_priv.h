// Shared declarations of HECI's sources.
#pragma once

#include <cstdint>

#include "heci.h"
#include "heci_sys.h"

inline constexpr uint8_t HECI_TASK = 22;
inline constexpr uint8_t HECI_OWN_SEMAPHORE = 30;

typedef struct st_heci_RegisterReq {
  t_MsgHeader s_Header;
  uint8_t* p_Data;
  uint8_t v_Register;
  uint8_t v_Length;
  uint8_t v_Semaphore;
} t_heci_RegisterReq;

typedef struct st_heci_InterruptReq {
  t_MsgHeader s_Header;
  uint32_t v_Sources;
  uint8_t v_Semaphore;
} t_heci_InterruptReq;

typedef struct st_heci_ModifyBitReq {
  t_MsgHeader s_Header;
  uint8_t v_Register;
  uint8_t v_Mask;
  uint8_t v_Semaphore;
  uint8_t v_SetBit;
} t_heci_ModifyBitReq;

// The work of each request, shared by HECI's handlers and the direct path.
void heci1_20DoWrite(uint8_t v_Register, const uint8_t* p_Data, uint8_t v_Length);
void heci1_21DoRead(uint8_t v_Register, uint8_t* p_Data, uint8_t v_Length);
void heci1_22DoModifyBit(uint8_t v_Register, uint8_t v_Mask, uint8_t v_SetBit);
void heci0_20DoEnable(uint32_t v_Sources);
void heci0_21DoDisable(uint32_t v_Sources);
void heci0_7CallInterruptTreatmentFunction(uint32_t v_Status);
bool heci0_22InOwnTask();

const t_OperationDescriptor* heci1_10WriteReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci1_11ReadReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci1_12ModifyBitReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_11EnableReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_12DisableReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_13InterruptEvent(t_RtkObject* pp_Obj);
const t_OperationDescriptor* heci0_14Unexpected(t_RtkObject* pp_Obj);

extern const t_OperationDescriptor s_heci_Idle[];
