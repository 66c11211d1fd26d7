// Accessory detection: shared between the interrupt side and the handlers.
#pragma once

#include "basictypes.h"

#include "hacd.h"

// Gives the state tables and the detection code one set of constants, timer and message helpers,
// and handler prototypes. The handlers share one signature because the rows of the state tables
// point to them.
inline constexpr u8 HACD_PROCESS = 11, HACD_TASK = 5, HACD_SEMAPHORE = 52;
inline constexpr u8 HACD_FIRST_FALL = 5, HACD_FIRST_RISE = 6;
inline constexpr u32 HACD_PORT = 0xFFFF840A;
// Single-bit masks: 0x0020 is bit 5 and 0x0080 is bit 7, so each can be tested or changed without
// touching the other.
inline constexpr u16 HACD_PORT_ACCESSORY = 0x0020, HACD_PORT_EAR_JACK_OUT = 0x0080;
inline constexpr u8 HACD_PMU_ACCESSORY = 0x04, HACD_PMU_CHARGER = 0x26;

void hacd_StartTimer(u16 v_Type, u32 v_Ticks, u32 v_Precision);
void hacd_StopTimer(u16 v_Type);
void hacd_Send(u8 v_To, u16 v_Type, const void* p_Body, u16 v_Length);

t_RtkState hacd1_01InitReq(t_RtkObject* pp_Obj);
t_RtkState hacd1_02AccDetect(t_RtkObject* pp_Obj);
t_RtkState hacd1_09CheckAccState(t_RtkObject* pp_Obj);
t_RtkState hacd1_11ChargerDebounce(t_RtkObject* pp_Obj);
t_RtkState hacd1_12EarJackDebounce(t_RtkObject* pp_Obj);
t_RtkState hacd1_13AudioOpen(t_RtkObject* pp_Obj);
t_RtkState hacd1_14AudioClose(t_RtkObject* pp_Obj);
// The Idle row of this handler takes its next state from the returned value, as do the rows of
// hacd1_19RecognitionReadCnf and hacd1_20RecognitionReadErr. A wrong return value in one of these
// three moves the process to the wrong state.
t_RtkState hacd1_15AccessoryDebounce(t_RtkObject* pp_Obj);
t_RtkState hacd1_16AccessoryRemove(t_RtkObject* pp_Obj);
t_RtkState hacd1_17RecognitionStart(t_RtkObject* pp_Obj);
t_RtkState hacd1_18RecognitionMeasure(t_RtkObject* pp_Obj);
t_RtkState hacd1_19RecognitionReadCnf(t_RtkObject* pp_Obj);
t_RtkState hacd1_20RecognitionReadErr(t_RtkObject* pp_Obj);
t_RtkState hacd1_21RemoteDebounce(t_RtkObject* pp_Obj);
t_RtkState hacd1_22RemotePress(t_RtkObject* pp_Obj);
t_RtkState hacd1_23RemoteRelease(t_RtkObject* pp_Obj);
t_RtkState hacd1_24RemoteHeld(t_RtkObject* pp_Obj);
t_RtkState hacd1_99Unexpected(t_RtkObject* pp_Obj);
// Whether PMU register 0x04 shows a mask of the accessory-interrupt record (an empty mask never).
bool hacd0_16Holds(u8 v_Register, u8 v_Mask);
u8 hacd0_18ReadConnector();  // PMU register 0x04

// Accessory debounce states.
inline constexpr u8 HACD_ACC_PLUG_IN = 1, HACD_ACC_PLUG_OUT = 2;
