// LAPDm data link (GSM 04.06): process 1 in task 2, instance 0 SAPI 0, instance 1 SAPI 3.
// What other modules call: the state tables, the task's init function, the DL_* and
// MDL_* codes, the two hooks layer 1 calls in its frame interrupt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "l1a_prim.h"
#include "l23guf.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_l2m_NULL[];  // initial state
extern const t_OperationDescriptor s_l2m_IDLE[];
extern const t_OperationDescriptor s_l2m_EIP[];
extern const t_OperationDescriptor s_l2m_MFES[];
extern const t_OperationDescriptor s_l2m_SUSPEND[];
extern const t_OperationDescriptor s_l2m_RESUME[];
extern const t_OperationDescriptor s_l2m_RELEASE[];
void l2m11_05InitTask();  // creates the two instances, installs the layer-1 hooks

// Layer 1's hooks (run in the frame interrupt or L1A's task).
u8 l2m09_15CalcInstance(Ph_DataInd_t* pp_DataInd);  // 0 SAPI 0, 1 SAPI 3, 255 free the block
void l2m08_31StartT200(Ph_DataReq_t* pp_DataReq);

// Requests of the radio resource management to LAPDm (process 1; instance 0 SAPI 0, 1 SAPI 3).
inline constexpr u16 DL_CONNECT_REQ = 0x0100;
inline constexpr u16 DL_RECONNECT_REQ = 0x0108;
inline constexpr u16 DL_ESTABLISH_REQ = 0x0110;
inline constexpr u16 DL_RELEASE_REQ = 0x0118;
inline constexpr u16 MDL_RELEASE_REQ = 0x0120;
inline constexpr u16 DL_SUSPEND_REQ = 0x0128;
inline constexpr u16 DL_UNIT_DATA_REQ = 0x0130;
inline constexpr u16 DL_DATA_REQ = 0x0138;
inline constexpr u16 DL_RESUME_REQ = 0x0140;
// Confirmations and indications to the radio resource management (process 3).
inline constexpr u16 DL_RECONNECT_CNF = 0x0109;
inline constexpr u16 DL_ESTABLISH_CNF = 0x0111;
inline constexpr u16 DL_ESTABLISH_IND = 0x0113;
inline constexpr u16 DL_RELEASE_CNF = 0x0119;
inline constexpr u16 DL_RELEASE_IND = 0x011B;
inline constexpr u16 DL_SUSPEND_CNF = 0x0129;
// A unit-data frame received on SAPI 0, given to the radio resource management.
inline constexpr u16 DL_UNIT_DATA_IND = 0x0133;
inline constexpr u16 DL_DATA_IND = 0x013B;
inline constexpr u16 DL_RESUME_CNF = 0x0141;
inline constexpr u16 MDL_ERROR_IND = 0x014B;
// T200 expiries: 0x0100 plus the generation 240-243.
inline constexpr u16 L2M_T200_FIRST = 0x01F0;

// Channel types (high nibble of the first octet of DL_ESTABLISH/RESUME/RECONNECT_REQ).
inline constexpr u8 L2M_SACCH = 1, L2M_SDCCH = 2, L2M_FACCH_F = 3, L2M_FACCH_H = 4;

typedef struct {
  u8 sapi;
  u8 mode;  // 0 normal release, other local end release
} T_dl_release_req;
typedef struct {
  u8 sapi;
  u8 cause;
} T_mdl_error_ind;
typedef T_l3_chn_msg T_dl_establish_req, T_dl_resume_req, T_dl_reconnect_req;
