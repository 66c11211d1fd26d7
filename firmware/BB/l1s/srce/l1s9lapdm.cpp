// LAPDm's uplink frames and the temperature answer, taken by L1S. LAPDm links
// its PH_DATA_REQ messages into two kernel envelope queues (main-channel SAPI 0,
// SAPI 3) and leaves the latest SACCH SAPI 0 frame in a one-message buffer;
// layer 1 takes one frame per block, starts LAPDm's T200 through its hook and
// frees the frame at its next pick.
#include <cstring>

#include "basictypes.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s.h"
#include "l1s_int.h"
#include "l1t.h"

#include "rtkgener.h"

t_RtkQueueEnv* l1_MainSapi0Queue = nullptr;
t_RtkQueueEnv* l1_Sapi3Queue = nullptr;
Msg_t* l1_AssocSapi0Buffer = nullptr;
t_l1s_StartTimerHook p_l1s_StartTimer = nullptr;
t_l1s_CalcInstanceHook p_l1s_CalcInstance = nullptr;

namespace {
constexpr u8 L1S_FIRST_TCH_MODE = 9;  // modes 9 to 23: traffic channel
constexpr u8 L1S_LAST_TCH_MODE = 23;
Msg_t* p_l1s_LastMainFrame = nullptr;   // sent last time, freed on the next pick
Msg_t* p_l1s_LastSacchFrame = nullptr;  // likewise for the SACCH
u8 v_l1s_SacchSapi0Turn = 0;            // set: the SACCH takes the SAPI 0 frame

bool l1s9_TrafficMode() { return s_l1s_Gl.mode >= L1S_FIRST_TCH_MODE && s_l1s_Gl.mode <= L1S_LAST_TCH_MODE; }

void l1s9_FreeFrame(Msg_t** pp_Frame) {
  void* p = *pp_Frame;
  l1s_FreeBlock(&p);
  *pp_Frame = nullptr;
}

// The frame goes out in this block: LAPDm starts its T200 for it, and the
// playback trace gets an image of it (as LAPDm's message to L1S).
u8* l1s9_Hand(Msg_t* pp_Frame, Msg_t** pp_Keep, t_OperationType vp_Image) {
  if (pp_Frame == nullptr) return nullptr;
  if (p_l1s_StartTimer != nullptr) p_l1s_StartTimer(&pp_Frame->Body.Ph_DataReq);
  if (v_l1t_SetupTrace & L1T_CLASS_MSG_OTHER_IN) {
    t_tx_DCCH_req s_Image{};
    s_Image.s_MsgHeader.s_FsmHeader.v_Length = sizeof(t_tx_DCCH_req);
    s_Image.s_MsgHeader.s_FsmHeader.s_Transmitter = 1;
    s_Image.s_MsgHeader.s_FsmHeader.s_Receiver = 0x55;
    s_Image.s_MsgHeader.s_FsmHeader.v_OperationType = vp_Image;
    std::memcpy(s_Image.data, pp_Frame->Body.Ph_DataReq.Data, sizeof(pp_Frame->Body.Ph_DataReq.Data));
    l1t0_12PlayBackMessage(&s_Image.s_MsgHeader.s_FsmHeader);
  }
  *pp_Keep = pp_Frame;
  return pp_Frame->Body.Ph_DataReq.Data;
}

Msg_t* l1s9_TakeAssocBuffer() {
  // LAPDm replaces the buffer with interrupts masked; L1S runs in the interrupt.
  Msg_t* m = l1_AssocSapi0Buffer;
  l1_AssocSapi0Buffer = nullptr;
  return m;
}
}  // namespace

void l1s9_ResetLapdmPick() {
  p_l1s_LastMainFrame = nullptr;
  p_l1s_LastSacchFrame = nullptr;
  v_l1s_SacchSapi0Turn = 0;
}

u8* l1s9_16CheckServCellQueue() {
  auto* m = static_cast<Msg_t*>(RtkDeQueueEnv(l1_MainSapi0Queue));
  l1s9_FreeFrame(&p_l1s_LastMainFrame);
  // SAPI 3 frames go on the SDCCH only, not on a FACCH.
  if (m == nullptr && s_l1s_Gl.mode < L1S_FIRST_TCH_MODE) m = static_cast<Msg_t*>(RtkDeQueueEnv(l1_Sapi3Queue));
  return l1s9_Hand(m, &p_l1s_LastMainFrame, MP_tx_DCCH_req);
}

u8* l1s9_17CheckSacchQueue() {
  l1s9_FreeFrame(&p_l1s_LastSacchFrame);
  // On a traffic channel the SACCH alternates between SAPI 0 and SAPI 3;
  // elsewhere SAPI 0 always comes first.
  if (l1s9_TrafficMode()) {
    v_l1s_SacchSapi0Turn ^= 1;
  } else {
    v_l1s_SacchSapi0Turn = 1;
  }
  Msg_t* m = nullptr;
  if (v_l1s_SacchSapi0Turn != 0) {
    m = l1s9_TakeAssocBuffer();
  } else {
    m = static_cast<Msg_t*>(RtkDeQueueEnv(l1_Sapi3Queue));
    if (m == nullptr) m = l1s9_TakeAssocBuffer();
  }
  return l1s9_Hand(m, &p_l1s_LastSacchFrame, MP_tx_SACCH_req);
}

void l1s9_46CheckTempMeasQueue() {
  if (s_l1s_Gl.queue_idx[L1_QUEUE_TEMP] == 0) return;
  s_l1s_Gl.queue_idx[L1_QUEUE_TEMP] = 0;
  const auto* m = reinterpret_cast<const t_temp_meas_cnf*>(s_l1s_Fifo[L1_QUEUE_TEMP].buf);
  if (m->s_MsgHeader.s_FsmHeader.v_OperationType != MP_temp_meas_cnf) {
    l1s_Defense(DIN_BLOCKING_ERROR, L1S_ERR_TEMP_QUEUE);
    return;
  }
  l1s6_24TempMeasResult(m->temperature);
}
