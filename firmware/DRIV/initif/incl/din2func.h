// Installation of second-level handlers, interrupt-controller operations, RAM
// initialisation, the polled power-management accesses of the start-up and
// the kernel entry.
#pragma once

#include "din1exce.h"
#include "dintypes.h"

// ---- Interrupt controller operations ----------------------------------------------------
void din2_2EnableInterrupt(u16 vp_IntToEnable);
void din2_11DisableInterrupt(u16 vp_IntToDisable);
void din2_55ModifyInterruptType(u16 v_Interrupt_ID, u8 v_Interrupt_Type);
void din2_64ModifyInterruptLevel(u8 v_InterruptID, u8 v_InterruptLevel);
constexpr u32 DIN_CODE_BAD_INT_TYPE = 0x3D023700;
// Interrupt groups enabled by the start modes.
constexpr u16 DIN_GROUP_UART0_I2C = 0x1700;  // UART0 status, transmit, receive; I2C status
constexpr u16 DIN_GROUP_UART1 = 0x00E0;      // UART1 status, transmit, receive

// ---- Set / Restore / ResetTo of the second-level slots ------------------------------------
// Set: one level of replacement (error 0x3D020000 + function number << 8 when
// a handler is already kept); Restore: puts the kept handler back (same error
// when none is kept); ResetTo: installs and forgets the kept one.
void din2_6SetFrameInt(t_din_Handler);
void din2_7RestoreFrameInt();
void din2_8ResetFrameIntTo(t_din_Handler);
void din2_10SetDspResultInt(t_din_ResultHandler);
void din2_10RestoreDspResultInt();
void din2_9ResetDspResultIntTo(t_din_ResultHandler);
void din2_15SetRxUart0Int(t_din_Handler);
void din2_16RestoreRxUart0Int();
void din2_17SetTxUart0Int(t_din_Handler);
void din2_18RestoreTxUart0Int();
void din2_19SetUart0StatInt(t_din_Handler);
void din2_20RestoreUart0StatInt();
void din2_21SetRxUart0DmaInt(t_din_Handler);
void din2_22RestoreRxUart0DmaInt();
void din2_23SetTxUart0DmaInt(t_din_Handler);
void din2_24RestoreTxUart0DmaInt();
void din2_25SetUart1RxInt(t_din_Handler);
void din2_26RestoreUart1RxInt();
void din2_27SetRxUart1DmaInt(t_din_Handler);
void din2_28RestoreRxUart1DmaInt();
void din2_29SetTxUart1DmaInt(t_din_Handler);
void din2_30RestoreTxUart1DmaInt();
void din2_33SetOOLCInt(t_din_Handler);
void din2_34RestoreOOLCInt();
void din2_40SetUart0RxDmaInterruptFIQ(t_din_Handler);
void din2_41RestoreUart0RxDmaInterruptFIQ();
void din2_42ResetUart0RxDmaInterruptFIQTo(t_din_Handler);
void din2_43SetUart1RxDmaInterruptFIQ(t_din_Handler);
void din2_44RestoreUart1RxDmaInterruptFIQ();
void din2_45ResetUart1RxDmaInterruptFIQTo(t_din_Handler);
void din2_46SetExt1Int(t_din_Handler);
void din2_47RestoreExt1Int();
void din2_48ResetExt1IntTo(t_din_Handler);
void din2_49SetExt2Int(t_din_Handler);
void din2_50RestoreExt2Int();
void din2_51ResetExt2IntTo(t_din_Handler);
void din2_52SetExt3Int(t_din_Handler);
void din2_53RestoreExt3Int();
void din2_54ResetExt3IntTo(t_din_Handler);
void din2_58SetTimer_1Channel_2Interrupt(t_din_Handler);
void din2_59RestoreTimer_1Channel_2Interrupt();
void din2_60ResetTimer_1Channel_2InterruptTo(t_din_Handler);
void din2_61SetTimer_1Channel_1Interrupt(t_din_Handler);
void din2_62RestoreTimer_1Channel_1Interrupt();
void din2_63ResetTimer_1Channel_1InterruptTo(t_din_Handler);
void din2_67SetTxUart1Int(t_din_Handler);
void din2_68RestoreTxUart1Int();
void din2_69SetUart1StatInt(t_din_Handler);
void din2_70RestoreUart1StatInt();
void din2_73SetUart0RxInterruptFIQ(t_din_Handler);
void din2_74RestoreUart0RxInterruptFIQ();
void din2_75ResetUart0RxInterruptFIQTo(t_din_Handler);
void din2_76SetUart1RxInterruptFIQ(t_din_Handler);
void din2_77RestoreUart1RxInterruptFIQ();
void din2_78ResetUart1RxInterruptFIQTo(t_din_Handler);

// ---- RAM, power-management unit, kernel entry ---------------------------------------------
void din2_0InitRam(u8 vp_InitType);
u8 din2_31SetPMUWithPollingI2C(u8 vp_Address, u8 vp_Value);
constexpr u32 DIN_CODE_PMU_WRITE = 0x3D021F01;
bool din2_35InitStatusReceivedByte();
void din2_32SwitchOff();
void din2_80BusyWait(u32 delay);
void din2_1InitRtk();
// The kernel's start (Rtk00Go); exchangeable so that start-up can be run alone.
extern void (*p_din_KernelStart)();

// ---- Hardware helpers shared by start-up and the error handler -------------------------
void din2_90StopDmaUnits();
void din2_91Uart0Polled();
void din2_92Uart0PutPolled(u8 vp_Byte);
