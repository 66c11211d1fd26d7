// Fuzz target: any 23-octet blocks from the network into LAPDm. The first input
// octet picks how the link is set up (SAPI 0 established on SDCCH, SACCH or FACCH,
// suspended, resuming, released, or SAPI 3 idle), then every 24 octets are one
// block: a channel type and 23 octets; an odd channel octet also lets a T200 of the
// generation the last uplink frame carries expire after it. LAPDm never restarts
// the handset (no blocking report) and every uplink frame it queues is well formed
// (address and length octets with their extension bits, L within N201).
#include <cstdint>
#include <cstring>

#include "din3def.h"
#include "din4rtkg.h"
#include "l1a_mp.h"
#include "l23lapdm.h"
#include "rtkconf.h"
#include "rtksys.h"

namespace {
[[noreturn]] void Stop(u32) { __builtin_trap(); }

t_InstanceCtx* Instance(u8 vp_Inst) {
  for (t_InstanceCtx* i = a_RtkFsmBlocks[0]->p_InstanceCtxTop; i != nullptr; i = i->p_Next)
    if (i->v_Instance_id == vp_Inst) return i;
  __builtin_trap();
}

void Dispatch(u8 vp_Inst, t_RtkObject obj, t_OperationType vp_Op) {
  t_InstanceCtx* ic = Instance(vp_Inst);
  obj.v_UserData = ic->v_InstanceUserData;
  const t_OperationDescriptor* row = ic->p_ActiveState;
  while (row->s_OperationType != vp_Op && row->s_OperationType != RTK_OP_DEFAULT) ++row;
  t_RtkState candidate = nullptr;
  if (row->u_FsmPtr.p_Handler != nullptr) candidate = row->u_FsmPtr.p_Handler(&obj);
  const t_RtkState next = row->NextState == RTK_NEXT_FROM_HANDLER ? candidate : row->NextState;
  if (next != nullptr) ic->p_ActiveState = next;
}

void Send(u8 vp_Inst, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len + 4)));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  m->v_OperationType = vp_Op;
  if (vp_Len != 0) std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), pp_Body, vp_Len);
  t_RtkObject obj{};
  obj.u_ReceivedObj.p_Message = m;
  obj.v_TypeOfObj = RTK_OBJ_MESSAGE;
  Dispatch(vp_Inst, obj, vp_Op);
  RtkReleaseMemory(m);
}

// Layer 1 takes every uplink frame; returns the generation of the last one with a T200.
u16 Drain() {
  u16 gen = 0xFFFF;
  for (;;) {
    Msg_t* m = nullptr;
    if (l1_MainSapi0Queue != nullptr) m = static_cast<Msg_t*>(RtkDeQueueEnv(l1_MainSapi0Queue));
    if (m == nullptr && l1_Sapi3Queue != nullptr) m = static_cast<Msg_t*>(RtkDeQueueEnv(l1_Sapi3Queue));
    if (m == nullptr) {
      m = l1_AssocSapi0Buffer;
      l1_AssocSapi0Buffer = nullptr;
    }
    if (m == nullptr) return gen;
    const Ph_DataReq_t& r = m->Body.Ph_DataReq;
    if (r.DataChanType < 1 || r.DataChanType > 4) __builtin_trap();
    const u8* f = r.Data + (r.DataChanType == 1 ? 2 : 0);
    const u8 max = r.DataChanType == 1 ? 18 : 20;
    if ((f[0] & 0x01) == 0 || (f[2] & 0x01) == 0 || (f[2] >> 2) > max) __builtin_trap();
    if ((r.T200Ref & 0xFF) != 0xFF) gen = r.T200Ref & 0xFF;
    RtkReleaseMemory(m);
  }
}

void Timer(u8 vp_Inst, u8 vp_Gen) {
  const t_OperationType op = static_cast<t_OperationType>(0x0100 | vp_Gen);
  const t_TimerID id = Rtk_TimerId(Rtk_Identity(vp_Inst, PROCESS_L2M), op);
  RtkStopTimer(id);
  t_RtkObject obj{};
  obj.u_ReceivedObj.v_TimerID = id;
  obj.v_TypeOfObj = RTK_OBJ_TIMER;
  Dispatch(vp_Inst, obj, op);
}

void Receive(u8 vp_Chan, const u8* pp_Block) {
  auto* m = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DataInd_t>));
  m->Header.v_Length = L1_MSG_LENGTH<Ph_DataInd_t>;
  m->Header.v_OperationType = PH_DATA_IND;
  m->Body.Ph_DataInd.DataChanType = vp_Chan;
  m->Body.Ph_DataInd.Bfi = 0;
  std::memcpy(m->Body.Ph_DataInd.Data, pp_Block, 23);
  const u8 inst = p_l1s_CalcInstance(&m->Body.Ph_DataInd);
  if (inst != 255) {
    if (inst > 1) __builtin_trap();
    t_RtkObject obj{};
    obj.u_ReceivedObj.p_Message = &m->Header;
    obj.v_TypeOfObj = RTK_OBJ_MESSAGE;
    Dispatch(inst, obj, PH_DATA_IND);
  }
  RtkReleaseMemory(m);
}

// Messages LAPDm mails RR pile up in task 3's mailbox, which no task reads here: freed.
void DrainRr(t_MsgHeader*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  p_din3_BlockingStop = Stop;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Rtk00_FillKernelInit(din4_1RtkException);
  RtkInitKernel(&s_RtkKernelInit, a_SemDescTable, a_EnvDescTable, a_TimDescTable, a_PoolDescTable, a_DynPoolDescTable);
  Rtk06_1CreateRamProcessTable(s_ProcessImplementationTable_const);
  *a_RtkFsmBlocks[0] = t_FsmCtx{};
  p_RtkProcessTracePoint2 = DrainRr;
  l1_MainSapi0Queue = l1_Sapi3Queue = nullptr;
  l1_AssocSapi0Buffer = nullptr;
  l2m11_05InitTask();
  Send(0, DL_CONNECT_REQ, nullptr, 0);
  Send(1, DL_CONNECT_REQ, nullptr, 0);
  const u8 setup = data[0] & 7;
  const u8 chan = static_cast<u8>(1 + (data[0] >> 3) % 4);
  const u8 lu[] = {static_cast<u8>(chan << 4), 3, 0x05, 0x08, 0x70};
  if (setup != 7) {
    Send(0, DL_ESTABLISH_REQ, lu, sizeof lu);
    Drain();
    u8 ua[23];
    std::memset(ua, 0x2B, sizeof ua);
    u8* f = ua + (chan == 1 ? 2 : 0);
    f[0] = 0x01;
    f[1] = 0x73;
    f[2] = 3 * 4 + 1;
    std::memcpy(f + 3, lu + 2, 3);
    Receive(chan, ua);
  }
  const u8 data_req[] = {0,  45, 0x05, 0x01, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                         14, 15, 16,   17,   18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                         30, 31, 32,   33,   34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};
  if (setup == 1 || setup == 2) Send(0, DL_DATA_REQ, data_req, sizeof data_req);
  if (setup >= 3 && setup <= 5) Send(0, DL_SUSPEND_REQ, nullptr, 0);
  if (setup == 4) Send(0, DL_RESUME_REQ, lu, sizeof lu);
  if (setup == 5) Send(0, DL_RECONNECT_REQ, lu, sizeof lu);
  if (setup == 6) {
    const u8 rel[] = {0, 0};
    Send(0, DL_RELEASE_REQ, rel, sizeof rel);
  }
  u16 gen = Drain();
  for (std::size_t at = 1; at + 24 <= size; at += 24) {
    const u8 c = data[at];
    Receive(static_cast<u8>(1 + (c >> 1) % 4), data + at + 1);
    const u16 g = Drain();
    if (g != 0xFFFF) gen = g;
    if ((c & 1) != 0 && gen != 0xFFFF) {
      for (u8 inst = 0; inst < 2; ++inst) Timer(inst, static_cast<u8>(gen));
      const u16 g2 = Drain();
      if (g2 != 0xFFFF) gen = g2;
    }
    if ((c & 0x80) != 0) Send(0, DL_DATA_REQ, data_req, sizeof data_req);
    const u16 g3 = Drain();
    if (g3 != 0xFFFF) gen = g3;
  }
  p_RtkProcessTracePoint2 = nullptr;
  return 0;
}
