// ENV: calls, radio requests, key lock, timers of the steady states, test-tool
// communication start.
#include "basictypes.h"
#include "hen_priv.h"

u8 v_hen_NbComInProgress;

static const u8* hen4_0Body(t_RtkObject* pp_Obj) { return reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1); }

static void hen4_20SetDebugTimer(u8 v_Minutes) {
  if (hen_MatAccessState() != 2) return;
  v_hen_DebugTimer = v_Minutes;
  hen_StartTimer(CYC_PROC, CYC_TIM_DEBUG, (12960u * v_Minutes) / 2 + 1, v_Minutes == 1 ? 11 : 542);
}

const t_OperationDescriptor* hen4_02EnvComStartReq(t_RtkObject* pp_Obj) {
  u8 v_Type = hen4_0Body(pp_Obj)[0];
  hen_SendByte(HEN_PROC, PROCESS_SAP, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, 1);
  if (v_hen_NbComInProgress == 0) hen_Send(HEN_PROC, PROCESS_HBAT, ENV_COM_IN_PROGRESS_IND, nullptr, 0);
  ++v_hen_NbComInProgress;
  hen_SendByte(HEN_PROC, PROCESS_MEL, ENV_MEL_CALL_STATE_IND, v_Type == 0 ? 1 : 0);
  hen4_20SetDebugTimer(1);
  if (hen_ReadBlockWord(0x0F0B) & 0x07) hen_StartTimer(HEN_PROC, HEN_TIM_AUTO_ANSWER, 542, 11);
  return nullptr;
}

const t_OperationDescriptor* hen4_03EnvComEndReq(t_RtkObject*) {
  hen_SendByte(HEN_PROC, PROCESS_SAP, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, 0);
  // A call end without a start is not counted below zero.
  if (v_hen_NbComInProgress > 0) {
    --v_hen_NbComInProgress;
    if (v_hen_NbComInProgress == 0) hen_Send(HEN_PROC, PROCESS_HBAT, ENV_COM_RELEASED_IND, nullptr, 0);
  }
  hen_SendByte(HEN_PROC, PROCESS_MEL, ENV_MEL_CALL_STATE_IND, 0);
  hen4_20SetDebugTimer(15);
  return nullptr;
}

const t_OperationDescriptor* hen4_10EnvAutoAnswer(t_RtkObject*) {
  if (cmk_IsSpeechCallInState(4)) hkbd1_15SendAutoAnswer();
  return nullptr;
}

const t_OperationDescriptor* hen4_04RadioOnReq(t_RtkObject*) {
  hen_Send(HEN_PROC, PROCESS_SPN, MOBI_ENV_RADIO_ON_CNF, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* hen4_05RadioOffReq(t_RtkObject*) {
  hen_StartTimer(HEN_PROC, HEN_TIM_RADIO_OFF, 8, 0);
  return nullptr;
}

const t_OperationDescriptor* hen4_06RadioOffTim(t_RtkObject*) {
  hen_Send(HEN_PROC, PROCESS_SPN, MOBI_ENV_RADIO_OFF_CNF, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* hen4_08KeylockInd(t_RtkObject* pp_Obj) {
  v_hen_KeypadLockInd = hen4_0Body(pp_Obj)[0];
  return nullptr;
}

const t_OperationDescriptor* hen4_09DefenseReconfTim(t_RtkObject*) {
  v_din_NbGeneralDefense = 0;
  return nullptr;
}

// ---- Test-tool state -----------------------------------------------------------------

const t_OperationDescriptor* hen4_07SemEnvStartComTATReq(t_RtkObject* pp_Obj) {
  const u8* p = hen4_0Body(pp_Obj);
  if (p[0] == 1) {
    u8 a_Req[3] = {p[2], p[3], p[1]};  // u16 parameter B, u8 parameter A
    hen_Send(HEN_PROC, PROCESS_L1C, L1C_INIT_TAT_REQ, a_Req, 3);
  } else {
    hen1_16SemL1CInitTATCnf(pp_Obj);
  }
  hen_Send(HEN_PROC, CYC_PROC, CYC_START_RADIO_TEMP_TIMER_REQ, nullptr, 0);
  return nullptr;
}

const t_OperationDescriptor* hen4_11AutoHangOnRsp(t_RtkObject* pp_Obj) {
  const u8* p = hen4_0Body(pp_Obj);
  u8 a_Cnf[2] = {p[0], p[1]};
  hen_Send(HEN_PROC, PROCESS_MIS, ENV_START_COM_TAT_CNF, a_Cnf, 2);
  return nullptr;
}

const t_OperationDescriptor* hen4_12TatComStartReq(t_RtkObject*) {
  hen_SendByte(HEN_PROC, PROCESS_SAP, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, 1);
  return nullptr;
}

const t_OperationDescriptor* hen4_13TatComEndReq(t_RtkObject*) {
  hen_SendByte(HEN_PROC, PROCESS_SAP, MOBI_SAP_SIM_PRESENCE_DETECTION_REQ, 0);
  hen_Send(HEN_PROC, CYC_PROC, CYC_STOP_RADIO_TEMP_TIMER_REQ, nullptr, 0);
  hen_SendByte(HEN_PROC, PROCESS_SPP, MOBI_ENV_SWITCHOFF_IND, 0);
  return nullptr;
}
