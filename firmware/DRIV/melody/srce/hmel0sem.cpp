// Melody process MEL: the request arbitration of each instance (one sound at a
// time, a queue of finite sounds and one pending endless sound), the queues,
// and the handlers of the timers and indications.
#include <cstring>

#include "din3def.h"
#include "hauif.h"
#include "hmel_priv.h"
#include "rtkconf.h"

t_hmel_melo a_hmel_Instance[2];
u8 v_hm_Instance_id = 0;
u8 v_mel_call_state = 0;
u8 v_mel_audio_infinit_stop = 0;
t_hmel_melo* v_mel_buffer_audio = &a_hmel_Instance[0];

t_hmel_melo* hmel_Record(u8 vp_Instance) { return &a_hmel_Instance[vp_Instance & 1]; }

// ---- Messages and timers ---------------------------------------------------------------------------
void hmel_Send(u8 vp_FromInstance, t_ProcessIdentity vp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  u16 v_Total = static_cast<u16>(sizeof(t_MsgHeader) + vp_Length);
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(v_Total));
  if (p_Msg == nullptr) return;
  if (vp_Length != 0) std::memcpy(p_Msg + 1, pp_Body, vp_Length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(vp_FromInstance, MEL_PROC), vp_To, vp_Type, p_Msg);
}

void hmel_StartTimer(u8 vp_Instance, u16 vp_Op, u32 vp_Ticks) {
  t_TimerID v_Id = Rtk_TimerId(Rtk_Identity(vp_Instance, MEL_PROC), vp_Op);
  RtkStopTimer(v_Id);
  RtkStartTimer(v_Id, Rtk06_3DetermineTaskNumber(MEL_PROC), vp_Ticks == 0 ? 1 : vp_Ticks, 0, 1);
}

void hmel_StopTimer(u8 vp_Instance, u16 vp_Op) {
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(vp_Instance, MEL_PROC), vp_Op));
}

void hmel_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

void hmel_SendVolume(u8 vp_Volume) {
  u8 v_Body[2] = {vp_Volume, HAU_MELODY};
  hmel_Send(0, Rtk_Identity(0, PROCESS_HAU), HAU_SET_VOLUME_REQ, v_Body, sizeof v_Body);
}

void hmel_SendAudioSwitch(u8 vp_Command, u8 vp_Priority) {
  u8 v_Body[4] = {vp_Command, vp_Priority, 0, 0};
  hmel_Send(0, Rtk_Identity(0, PROCESS_HAU), MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ, v_Body, sizeof v_Body);
}

// ---- Queues ---------------------------------------------------------------------------------------------
t_hm_StartMelodyReq* hmel0_Keep(t_hm_StartMelodyReq* pp_Req) {
  RtkLinkMemory(&pp_Req->s_Header);
  return pp_Req;
}

t_hm_StartMelodyReq* hmel0_NewStart(u8 vp_Id, u8 vp_Level, u8 vp_Priority, u8 vp_Type, u16 vp_FileId) {
  auto* p = static_cast<t_hm_StartMelodyReq*>(RtkGetMemory(sizeof(t_hm_StartMelodyReq)));
  if (p == nullptr) return nullptr;
  std::memset(reinterpret_cast<u8*>(p) + sizeof(t_MsgHeader), 0, sizeof(t_hm_StartMelodyReq) - sizeof(t_MsgHeader));
  p->s_Header.v_Length = sizeof(t_hm_StartMelodyReq);
  p->v_Command = MEL_CMD_START;
  p->v_MelodyId = vp_Id;
  p->v_VolumeLevel = vp_Level;
  p->v_Priority = vp_Priority;
  p->v_Type = vp_Type;
  p->v_MelodyFileId = vp_FileId;
  return p;
}

namespace {
void hmel0_Free(t_hm_StartMelodyReq* pp_Req) {
  if (pp_Req != nullptr) RtkReleaseMemory(&pp_Req->s_Header);
}
}  // namespace

void hmel0_AppendFinite(t_hmel_melo* pp_Rec, t_hm_StartMelodyReq* pp_Req) {
  if (pp_Req == nullptr) return;
  if (pp_Rec->v_hm_FiniteCount == sizeof pp_Rec->p_hm_FiniteMelodyQueue / sizeof pp_Rec->p_hm_FiniteMelodyQueue[0]) {
    // A full queue keeps its oldest requests; the newest is dropped.
    hmel_Report(0x11000110);
    hmel0_Free(pp_Req);
    return;
  }
  pp_Rec->p_hm_FiniteMelodyQueue[pp_Rec->v_hm_FiniteCount++] = pp_Req;
}

void hmel0_ReplaceEndless(t_hmel_melo* pp_Rec, t_hm_StartMelodyReq* pp_Req) {
  hmel0_Free(pp_Rec->p_hm_InfiniteMelodyQueue);
  pp_Rec->p_hm_InfiniteMelodyQueue = pp_Req;
}

void hmel0_FlushFinite(t_hmel_melo* pp_Rec) {
  for (u8 i = 0; i < pp_Rec->v_hm_FiniteCount; ++i) hmel0_Free(pp_Rec->p_hm_FiniteMelodyQueue[i]);
  pp_Rec->v_hm_FiniteCount = 0;
}

void hmel0_FlushQueues(t_hmel_melo* pp_Rec) {
  hmel0_FlushFinite(pp_Rec);
  hmel0_ReplaceEndless(pp_Rec, nullptr);
}

bool hmel0_RepostNext(t_hmel_melo* pp_Rec, u8 vp_Instance) {
  t_hm_StartMelodyReq* p = nullptr;
  if (pp_Rec->v_hm_FiniteCount != 0) {
    p = pp_Rec->p_hm_FiniteMelodyQueue[0];
    --pp_Rec->v_hm_FiniteCount;
    std::memmove(&pp_Rec->p_hm_FiniteMelodyQueue[0], &pp_Rec->p_hm_FiniteMelodyQueue[1],
                 pp_Rec->v_hm_FiniteCount * sizeof(pp_Rec->p_hm_FiniteMelodyQueue[0]));
  } else if (pp_Rec->p_hm_InfiniteMelodyQueue != nullptr) {
    p = pp_Rec->p_hm_InfiniteMelodyQueue;
    pp_Rec->p_hm_InfiniteMelodyQueue = nullptr;
  }
  if (p == nullptr) return false;
  p->s_Header.v_Length = sizeof(t_hm_StartMelodyReq);
  Rtk05_2SendMsgToProcess(Rtk_Identity(vp_Instance, MEL_PROC), Rtk_Identity(vp_Instance, MEL_PROC), MOBI_MEL_MELODY_REQ,
                          &p->s_Header);
  return true;
}

// ---- Start arbitration --------------------------------------------------------------------------------------
namespace {

bool hmel0_IsPolyCurrent(const t_hmel_melo* pp_Rec) { return pp_Rec->v_hm_CurrentMelody == MEL_ID_POLY; }

// Queues a request: endless non-SIM-toolkit ones replace the endless queue,
// others join the finite queue (priority 3 empties it first).
void hmel3_15QueueMelody(t_hmel_melo* pp_Rec, t_hm_StartMelodyReq* pp_Req) {
  bool v_Endless =
      pp_Req->v_MelodyId == MEL_ID_POLY ? pp_Req->v_Type == 0 : a_hmel_MelodyDescriber[pp_Req->v_MelodyId].v_Type == 0;
  if (v_Endless && pp_Req->v_STKMark == 0) {
    hmel0_ReplaceEndless(pp_Rec, hmel0_Keep(pp_Req));
    return;
  }
  if ((pp_Req->v_Priority & 3) == 3) hmel0_FlushFinite(pp_Rec);
  hmel0_AppendFinite(pp_Rec, hmel0_Keep(pp_Req));
}

bool hmel0_RequestIsEndless(const t_hm_StartMelodyReq* pp_Req) {
  if (pp_Req->v_STKMark != 0) return false;
  if (pp_Req->v_MelodyId == MEL_ID_POLY) return pp_Req->v_Type == 0;
  return a_hmel_MelodyDescriber[pp_Req->v_MelodyId].v_Type == 0;
}

// Saves the current endless sound for after the new request.
void hmel0_SaveCurrent(t_hmel_melo* pp_Rec, u8 vp_Instance) {
  if (vp_Instance == 0 && v_mel_audio_infinit_stop) return;
  t_hm_StartMelodyReq* p = hmel0_NewStart(pp_Rec->v_hm_CurrentMelody, static_cast<u8>(pp_Rec->v_hm_volume), 2,
                                          pp_Rec->v_hm_CurrentType, pp_Rec->v_hm_FileId);
  if (p == nullptr) return;
  if (pp_Rec->v_hm_CurrentMelody == MEL_ID_POLY) p->v_Priority = static_cast<u8>(pp_Rec->v_hm_Priority | 2);
  p->p_EditBuffAddr = pp_Rec->p_hm_EditBuff;
  hmel0_ReplaceEndless(pp_Rec, p);
}

void hmel0_Start(t_hmel_melo* pp_Rec, t_hm_StartMelodyReq* pp_Req) {
  if (pp_Req->v_MelodyId == MEL_ID_POLY) {
    if (hmel3_Status() == 9) {
      hmel3_Detail()->v_MelodyStatus = 10;
      if (pp_Req->v_Type != 0)
        hmel0_AppendFinite(pp_Rec, hmel0_Keep(pp_Req));
      else
        hmel0_ReplaceEndless(pp_Rec, hmel0_Keep(pp_Req));
      return;
    }
    hmel1_36TreatMelodyRequest(pp_Rec, pp_Req);
    hmel3_0StartMidiMelody(pp_Rec, pp_Req);
    return;
  }
  hmel1_36TreatMelodyRequest(pp_Rec, pp_Req);
  hmel1_7StartMelody(pp_Rec, pp_Req);
}

}  // namespace

t_RtkState hmel0_StartRequest(t_hmel_melo* pp_Rec, t_hm_StartMelodyReq* pp_Req) {
  u8 v_Inst = v_hm_Instance_id;
  if (pp_Req->v_MelodyId >= MEL_NB_MELODIES) {
    hmel_Report(0x11000101);
    if (pp_Req->v_STKMark) hmel1_StkConfirm(v_Inst);
    return nullptr;
  }
  if (pp_Rec->v_hm_CurrentMelody == 0) {
    hmel0_Start(pp_Rec, pp_Req);
    return s_mel_ON;
  }
  const bool v_NewEndless = hmel0_RequestIsEndless(pp_Req);
  const bool v_CurPoly = hmel0_IsPolyCurrent(pp_Rec);
  const u8 v_Status = hmel3_Status();
  if (pp_Rec->v_hm_CurrentType == 0) {
    // An endless sound is current (the ringing tone, a ring melody).
    const bool v_PolyStopping =
        v_CurPoly && (v_Status == 5 || v_Status == 8 || v_Status == 10 || v_Status == 11 || v_Status == 12);
    if (!v_PolyStopping && !v_NewEndless) hmel0_SaveCurrent(pp_Rec, v_Inst);
    if (v_CurPoly) {
      if (v_Status == 2 || v_Status == 5)
        hmel3_7StopMidiMelody();
      else if (v_Status == 10)
        pp_Rec->v_hm_CurrentMelody = 0;
      else if (v_Status != 8)
        hmel3_Detail()->v_MelodyStatus = 11;
    } else if (!(v_Inst == 0 && v_mel_audio_infinit_stop)) {
      hmel1_8StopMelody(pp_Rec, 0);
    }
    if (!v_CurPoly && pp_Req->v_MelodyId != MEL_ID_POLY) {
      if (v_NewEndless) {
        hmel0_Start(pp_Rec, pp_Req);
      } else {
        if ((pp_Req->v_Priority & 3) == 3) hmel0_FlushFinite(pp_Rec);
        hmel0_AppendFinite(pp_Rec, hmel0_Keep(pp_Req));
      }
    } else if (v_Status == 10 && pp_Req->v_MelodyId != MEL_ID_POLY) {
      hmel3_Detail()->v_MelodyStatus = 9;
      hmel0_Start(pp_Rec, pp_Req);
    } else {
      hmel3_15QueueMelody(pp_Rec, pp_Req);
    }
    return s_mel_ON;
  }
  // A finite sound is current.
  if (v_NewEndless) {
    hmel0_ReplaceEndless(pp_Rec, hmel0_Keep(pp_Req));
    return nullptr;
  }
  switch (pp_Req->v_Priority & 3) {
    case 2:
      hmel0_AppendFinite(pp_Rec, hmel0_Keep(pp_Req));
      if (v_CurPoly && v_Status == 5) hmel3_7StopMidiMelody();
      break;
    case 3:
      if (v_CurPoly) {
        if (v_Status == 10)
          pp_Rec->v_hm_CurrentMelody = 0;
        else if (v_Status == 2 || v_Status == 5)
          hmel3_7StopMidiMelody();
        else if (v_Status != 8)
          hmel3_Detail()->v_MelodyStatus = 11;
        hmel3_15QueueMelody(pp_Rec, pp_Req);
      } else {
        hmel1_8StopMelody(pp_Rec, 0);
        hmel0_FlushFinite(pp_Rec);
        hmel0_AppendFinite(pp_Rec, hmel0_Keep(pp_Req));
      }
      break;
    default:
      // Priorities 0 and 1 are dropped while a finite sound plays.
      if (pp_Req->v_STKMark) hmel1_StkConfirm(v_Inst);
      break;
  }
  return nullptr;
}

namespace {

t_RtkState hmel0_StopRequest(t_hmel_melo* pp_Rec, u8 vp_StopType) {
  if (pp_Rec->v_hm_CurrentMelody != MEL_ID_POLY) {
    hmel1_8StopMelody(pp_Rec, vp_StopType);
    return s_mel_INIT;
  }
  t_hm_Melody_Detail* d = hmel3_Detail();
  switch (d->v_MelodyStatus) {
    case 2:
    case 5:
      if (vp_StopType == 1) {
        d->v_MelodyStatus = 12;
        if (!v_mel_audio_infinit_stop) v_mel_audio_infinit_stop = 1;
      }
      hmel3_7StopMidiMelody();
      break;
    case 0:
    case 8:
    case 9:
      if (vp_StopType == 1) hmel0_FlushQueues(pp_Rec);
      break;
    default:
      if (vp_StopType != 0) {
        d->v_MelodyStatus = 12;
        hmel0_FlushQueues(pp_Rec);
      } else {
        d->v_MelodyStatus = 11;
      }
      break;
  }
  return s_mel_INIT;
}

}  // namespace

// MOBI_MEL_MELODY_REQ.
t_RtkState hmel0_1SemMain(t_RtkObject* pp_Obj) {
  t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  v_hm_Instance_id = Rtk_IdentityInstance(p_Msg->s_Receiver);
  t_hmel_melo* p_Rec = hmel_Record(v_hm_Instance_id);
  if (p_Msg->v_Length < sizeof(t_MsgHeader) + 3) return nullptr;
  auto* p_Req = reinterpret_cast<t_hm_StartMelodyReq*>(p_Msg);
  switch (p_Req->v_Command) {
    case MEL_CMD_START:
      if (p_Msg->v_Length < sizeof(t_hm_StartMelodyReq)) return nullptr;
      return hmel0_StartRequest(p_Rec, p_Req);
    case MEL_CMD_STOP:
      return hmel0_StopRequest(p_Rec, reinterpret_cast<t_hm_StopMelodyReq*>(p_Msg)->v_StopType);
    case MEL_CMD_PAUSE:
      if (p_Rec->v_hm_CurrentMelody == MEL_ID_POLY && p_Req->v_MelodyId == MEL_ID_POLY) hmel3_PauseMidiMelody();
      return nullptr;
    case MEL_CMD_RESUME:
      if (p_Rec->v_hm_CurrentMelody == MEL_ID_POLY && p_Req->v_MelodyId == MEL_ID_POLY) hmel3_ResumeMidiMelody();
      return nullptr;
    default:
      return nullptr;
  }
}

// MOBI_MEL_TAT_MELODY_REQ: start, or stop players 2, 1 and 0.
t_RtkState hmel0_6SemTATMelodyReq(t_RtkObject* pp_Obj) {
  auto* p = reinterpret_cast<t_hm_StartMelodyReq*>(pp_Obj->u_ReceivedObj.p_Message);
  if (p->s_Header.v_Length < sizeof(t_MsgHeader) + 4) return nullptr;
  if (p->v_Command == MEL_CMD_START) {
    hmel1_20SendStartMessageExt(p->v_MelodyId, p->v_VolumeLevel, p->v_Priority, 0, 0, 1, nullptr);
  } else if (p->v_Command == MEL_CMD_STOP) {
    hmel1_21SendStopMessage(2, p->v_VolumeLevel);
    hmel1_21SendStopMessage(1, p->v_VolumeLevel);
    hmel1_21SendStopMessage(0, p->v_VolumeLevel);
  }
  return nullptr;
}

t_RtkState hmel0_CallState(t_RtkObject* pp_Obj) {
  t_MsgHeader* p = pp_Obj->u_ReceivedObj.p_Message;
  if (p->v_Length > sizeof(t_MsgHeader)) v_mel_call_state = *reinterpret_cast<u8*>(p + 1);
  return nullptr;
}

// The 542-tick ending timer: a stop {identifier 0, type 0} at the head of instance 0's mailbox.
t_RtkState hmel0_10AudioMelEndingTreatment(t_RtkObject*) {
  auto* p = static_cast<t_hm_StopMelodyReq*>(RtkGetMemory(sizeof(t_hm_StopMelodyReq)));
  if (p == nullptr) return nullptr;
  p->v_Command = MEL_CMD_STOP;
  p->v_MelodyId = 0;
  p->v_StopType = 0;
  Rtk05_5SendMsgPrioToProcess(Rtk_Identity(0, MEL_PROC), Rtk_Identity(0, MEL_PROC), MOBI_MEL_MELODY_REQ, &p->s_Header);
  return nullptr;
}

t_RtkState hmel0_4STKTimerTimeOutMng(t_RtkObject* pp_Obj) {
  u8 v_Inst = static_cast<u8>(pp_Obj->u_ReceivedObj.v_TimerID >> 24);
  v_hm_Instance_id = v_Inst;
  hmel1_8StopMelody(hmel_Record(v_Inst), 0);
  return s_mel_INIT;
}

t_RtkState Hmel1_60RestartWaitingTone(t_RtkObject*) {
  hmel1_20SendStartMessageExt(70, 2, 2, 0, 0, 1, nullptr);
  return nullptr;
}

t_RtkState hmel0_AcousticShockTimer(t_RtkObject*) {
  hmel1_AcousticShockTimer();
  return nullptr;
}

t_RtkState hmel0_AmpOnTimer(t_RtkObject*) {
  hmel1_LM4845_On();
  return nullptr;
}

t_RtkState hmel0_AmpOffTimer(t_RtkObject*) {
  hmel1_LM4845_Off();
  return nullptr;
}

t_RtkState hmel0_Ignore(t_RtkObject*) { return nullptr; }

t_RtkState hmel0_Unknown(t_RtkObject*) {
  hmel_Report(0x11000203);
  return s_mel_INIT;
}

void hmel1_22InstanceMelody() {
  for (u8 i = 0; i < 2; ++i) {
    u8 v_Id = 0;
    Rtk05_3CreateProcessInstance(MEL_PROC, &v_Id);
    t_hmel_melo* p = hmel_Record(v_Id);
    std::memset(p, 0, sizeof *p);
    p->v_hm_DedicatedOrgan = v_Id == 0 ? MEL_ORGAN_AUDIO : MEL_ORGAN_VIBRATOR;
    Rtk05_6SetProcessInstanceUserData(MEL_PROC, v_Id, reinterpret_cast<t_RtkWord>(p));
  }
  a_hmel_MelodyDescriber[MEL_ID_EDIT].p_Melody = nullptr;
  s_hm_Melody_Data = {};
  v_mel_buffer_audio = &a_hmel_Instance[0];
}
