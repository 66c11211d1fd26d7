// The phone parameters supervisor's own declarations, shared by its sources.
#pragma once

#include "l23guf.h"
#include "spvcomi.h"
#include "upv0fct.h"

inline constexpr u8 SPP_FILE_CSP = 41;                 // CPHS customer service profile, EF 6F15
inline constexpr u32 SPP_ERR_UNEXPECTED = 0x69000000;  // | the operation type (non-blocking)

extern const t_OperationDescriptor a_spp_Idle[], a_spp_Common[];
extern const t_OperationType a_spp_SavedWhileWaiting[];
// The requester of the card-file request in progress, and the start-init being served.
extern t_upv_RcvObject s_spp_RcvObject;
extern u8 a_spp_InitMsg[];

void spp0_SendAppi(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void spp0_Answer(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
// Keeps a start-init request; ends it (pp_Req null: the kept one) confirmed, or refused with the
// SIM access process's error.
void spp0_KeepInit(const t_MsgHeader* pp_Req);
void spp0_EndOfInit(const t_MsgHeader* pp_Req, const t_MsgHeader* pp_SimErr);
void spp1_15SendServices(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op);
void spp1_0ResetFiles();

// Card-file handlers (spp1file.cpp): each returns the next state.
t_RtkState spp3_3CspStartInitReq(t_RtkObject* pp_Obj);
t_RtkState spp3_0ReadCspReq(t_RtkObject* pp_Obj);
t_RtkState spp6_9LPStartInitReq(t_RtkObject* pp_Obj);
t_RtkState spp6_0ReadLanguageReq(t_RtkObject* pp_Obj);
t_RtkState spp6_3SaveLanguageReq(t_RtkObject* pp_Obj);
t_RtkState spp7_0PuctSettingsReadReq(t_RtkObject* pp_Obj);
t_RtkState spp7_7PUCTSettingsSaveReq(t_RtkObject* pp_Obj);
