// Kernel conveniences shared by the I2C handler, the PMU access, the charger
// driver and the environment manager: object access, identities, timer names.
#pragma once

#include "basictypes.h"

#include "din3def.h"
#include "hw.h"
#include "rtkgener.h"

inline t_MsgHeader* mc_rtk_Message(t_RtkObject* pp_Obj) { return pp_Obj->u_ReceivedObj.p_Message; }
inline u16 mc_rtk_Events(t_RtkObject* pp_Obj) { return pp_Obj->u_ReceivedObj.v_Events; }
inline t_TimerID mc_rtk_TimerId(t_RtkObject* pp_Obj) { return pp_Obj->u_ReceivedObj.v_TimerID; }
inline u8 mc_rtk_ObjectKind(t_RtkObject* pp_Obj) { return pp_Obj->v_TypeOfObj; }
// Identity of instance 0 of a process; timer name of a process's timer.
inline t_ProcessIdentity mc_rtk_Identity(u8 v_Process) { return Rtk_Identity(0, v_Process); }
inline t_TimerID mc_hen_TimerId(u8 v_Process, u16 v_Type) { return Rtk_TimerId(Rtk_Identity(0, v_Process), v_Type); }
inline t_TimerID mc_hi2c_TimerId(u16 v_Type) { return mc_hen_TimerId(68, v_Type); }

inline constexpr u8 DIN_BLOCKING = DIN_BLOCKING_ERROR, DIN_NON_BLOCKING = DIN_NON_BLOCKING_ERROR;
