// Serial data link: what its source files share.
#pragma once

#include "dsl.h"
#include "duartpriv.h"

extern t_duart_services* p_dsl_duart_services;
extern u8* p_dsl_Data;  // block being sent
extern u8 v_dsl_ObjType;
extern u8 v_dsl_RxPollOn;
extern u16 v_dsl_RxTimerPeriod;

void dsl0_5SetDuartParameters(t_duart_configuration* pp_Config);
void dsl0_0RxTimerExpired();
void dsl0_1RxUart0Interrupt();
void dsl0_10ArmRxPoll();
void dsl0_11DisableRxPoll();
void dsl0_12InstallRxPoll();
void dsl0_13RemoveRxPoll();
void dsl0_6DtrInterruptTreatment();
t_RtkState dsl0_7DtrTimerExpired(t_RtkObject* pp_Obj);
void dsl1_9SendDataOnUart1();
void dsl1_12SetUart1Speed(u8 vp_Code);
