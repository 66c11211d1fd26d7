// Serial medium switch: timers, escape detection, overflow and data macros.
#include <cstring>

#include "mispriv.h"

u8 v_mis_PlusState;

void mis4_3MacroStartTimer(u16 vp_Op, u32 vp_Seconds, u32 vp_PrecisionMs) {
  if (vp_Seconds == 0) return;
  u32 v_Count = (vp_Seconds * 1'000'000u / 4615u) / 2u + 1u;
  u32 v_Precision = (vp_PrecisionMs * 1000u / 4615u) / 2u + 1u;
  if (vp_PrecisionMs == 0) v_Precision = 0;
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, MIS_PROC), vp_Op), MIS_TASK, v_Count, RTK_TIMER_ONE_SHOT, v_Precision);
}

void mis4_4MacroStopTimer(u16 vp_Op) { RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, MIS_PROC), vp_Op)); }

// "+++" counts only after a silence (state 1, set by the guard's expiry) and
// escapes only if a silence follows it (state 4 at the next expiry).
void mis4_2MacroEscDetect(const u8* pp_Data, u16 vp_Length) {
  mis4_3MacroStartTimer(MIS_TIM_DATA_GUARD, 1, 100);
  for (u16 i = 0; i < vp_Length; ++i) {
    if (pp_Data[i] == '+' && v_mis_PlusState >= 1 && v_mis_PlusState <= 3)
      ++v_mis_PlusState;
    else
      v_mis_PlusState = 0;
  }
}

t_RtkState mis4_0MacroTimerDataExpire(t_RtkObject*) {
  u8 p = mis3_1PortOfObject(DRV_OBJ_AT);
  if (v_mis_PlusState == 4 && p < MIS_NB_PORTS && a_PortComEnv[p].v_AT_Mode != 1) {
    mis_SendStatus(PROCESS_ATPCTM, MOBI_MIS_STATUS_IND, p, 1, MIS_ESC_PLUS);
    v_mis_PlusState = 0;
    a_PortComEnv[p].v_AT_Mode = 1;
    a_PortComEnv[p].v_AppliProcess = PROCESS_ATPCTM;
  } else {
    v_mis_PlusState = 1;
  }
  return nullptr;
}

t_RtkState mis4_1MacroTimerMediumExpire(t_RtkObject*) {
  if (v_mis_ActiveMedium > MIS_DSL) return nullptr;
  auto* m = reinterpret_cast<t_mis_Status*>(mis_NewMsg(sizeof(t_mis_Status) - sizeof(t_MsgHeader)));
  m->v_Port = v_mis_ActiveMedium;
  mis_Send(v_mis_ActiveMedium == MIS_SL3 ? PROCESS_SL3 : PROCESS_DSL, MOBI_DRV_DEINIT_REQ, &m->s_Header);
  return nullptr;
}

void mis4_11SendData(u8 vp_Port, u8 vp_Control, const u8* pp_Data, u16 vp_Length) {
  const t_mis_PortCom& e = a_PortComEnv[vp_Port];
  auto* d =
      reinterpret_cast<t_mis_Data*>(mis_NewMsg(static_cast<u16>(mis_DataMsgLength(vp_Length) - sizeof(t_MsgHeader))));
  d->v_Port = e.v_ObjectType;
  d->v_ControlByte = vp_Control;
  d->v_Length = vp_Length;
  if (vp_Length) std::memcpy(d->v_DataStream, pp_Data, vp_Length);
  mis_Send(e.v_DriverProcess, MOBI_DRV_DATA_REQ, &d->s_Header);
}

void mis4_9MacroOverflowStart(u8 vp_Port) { mis4_11SendData(vp_Port, MIS_CTRL_DCD, nullptr, 0); }
void mis4_10MacroOverflowEnd(u8 vp_Port) { mis4_11SendData(vp_Port, MIS_CTRL_DCD | MIS_CTRL_RX_ALLOWED, nullptr, 0); }
// Autobauding is not driven in this build; freezing only marks it.
void mis4_5MacroStartAutobauding() {}
void mis4_6MacroStopAutobauding() {}
void mis4_7MacroFreezeAutobauding() {
  if (v_mis_StateAutobaud == 0) v_mis_StateAutobaud = 1;
}
