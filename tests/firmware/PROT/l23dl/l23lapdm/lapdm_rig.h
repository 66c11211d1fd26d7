// LAPDm on the kernel's objects without tasks: the test plays RR (it sends the
// DL_* requests and takes what LAPDm mails to process 3) and layer 1 (it takes
// the uplink frames from the queues, starting T200 through LAPDm's hook as the
// frame interrupt does, and delivers downlink blocks through the instance hook).
// Messages are handled as the kernel's dispatcher does: the active state's rows,
// the handler, the next state, the message released afterwards. T200 expiries
// are delivered by the test (simulated time: no clock runs).
// Whatever LAPDm sent RR and the test never took, every frame left in a queue and
// every non-blocking report the test never looked at fails the test at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "din3def.h"
#include "din4rtkg.h"
#include "l1a_mp.h"
#include "l23lapdm.h"
#include "rtkconf.h"
#include "rtksys.h"

namespace lapdm_rig {

struct Prim {
  std::uint16_t op;
  std::uint8_t instance;  // the LAPDm instance that sent it
  std::vector<std::uint8_t> body;
};

struct UpFrame {
  std::uint8_t chan;            // DataChanType
  std::uint16_t t200_ref;       // instance << 8 | generation (255 none)
  std::uint16_t t200_val;       // TDMA frames
  std::vector<std::uint8_t> f;  // the 23 octets (on SACCH from Data[2])
  std::uint8_t ctrl() const { return f[1]; }
  std::uint8_t len_octet() const { return f[2]; }
  std::uint8_t l() const { return f[2] >> 2; }
  std::uint8_t m() const { return (f[2] >> 1) & 1; }
  std::vector<std::uint8_t> info() const { return std::vector<std::uint8_t>(f.begin() + 3, f.begin() + 3 + l()); }
};

inline std::vector<Prim> g_ToRr;
inline std::vector<std::uint32_t> g_Reports;  // every code given to the error handler, blocking or not
inline std::vector<std::uint32_t> g_Blocking;

inline void RecordSend(t_MsgHeader* pp_Msg) {
  if (Rtk_IdentityProcess(pp_Msg->s_Receiver) != PROCESS_RR) return;
  const auto* b = reinterpret_cast<const std::uint8_t*>(pp_Msg) + sizeof(t_MsgHeader);
  const std::size_t n = pp_Msg->v_Length >= sizeof(t_MsgHeader) ? pp_Msg->v_Length - sizeof(t_MsgHeader) : 0;
  g_ToRr.push_back(
      {pp_Msg->v_OperationType, Rtk_IdentityInstance(pp_Msg->s_Transmitter), std::vector<std::uint8_t>(b, b + n)});
}
inline void RecordReport(u8, u32 vp_Code) { g_Reports.push_back(vp_Code); }
inline void RecordBlocking(u32 vp_Code) { g_Blocking.push_back(vp_Code); }

class Rig {
 public:
  Rig() {
    g_ToRr.clear();
    g_Reports.clear();
    g_Blocking.clear();
    Rtk00_FillKernelInit(din4_1RtkException);
    RtkInitKernel(&s_RtkKernelInit, a_SemDescTable, a_EnvDescTable, a_TimDescTable, a_PoolDescTable,
                  a_DynPoolDescTable);
    Rtk06_1CreateRamProcessTable(s_ProcessImplementationTable_const);
    *a_RtkFsmBlocks[0] = t_FsmCtx{};
    p_RtkProcessTracePoint2 = RecordSend;
    prev_report_ = p_din3_ReportHook;
    prev_stop_ = p_din3_BlockingStop;
    p_din3_ReportHook = RecordReport;
    p_din3_BlockingStop = RecordBlocking;
    l1_MainSapi0Queue = l1_Sapi3Queue = nullptr;
    l1_AssocSapi0Buffer = nullptr;
    l2m11_05InitTask();
  }
  ~Rig() {
    p_RtkProcessTracePoint2 = nullptr;
    p_din3_ReportHook = prev_report_;
    p_din3_BlockingStop = prev_stop_;
    for (const auto& p : g_ToRr)
      ADD_FAILURE() << "LAPDm sent RR 0x" << std::hex << p.op << " (instance " << int(p.instance)
                    << ") that the test never took";
    for (int i = 0; i < 2; ++i) {
      while (auto* m = TakeRaw(static_cast<std::uint8_t>(i))) {
        ADD_FAILURE() << "an uplink frame of instance " << i << " was never taken";
        RtkReleaseMemory(m);
      }
    }
    for (auto c : g_Reports) ADD_FAILURE() << "error 0x" << std::hex << c << " reported, never looked at";
    for (auto c : g_Blocking) ADD_FAILURE() << "blocking error 0x" << std::hex << c << " never looked at";
  }

  t_InstanceCtx* Instance(std::uint8_t inst) {
    for (t_InstanceCtx* i = a_RtkFsmBlocks[0]->p_InstanceCtxTop; i != nullptr; i = i->p_Next)
      if (i->v_Instance_id == inst) return i;
    ADD_FAILURE() << "no LAPDm instance " << int(inst);
    return nullptr;
  }
  t_RtkState State(std::uint8_t inst) {
    t_InstanceCtx* ic = Instance(inst);
    return ic != nullptr ? ic->p_ActiveState : nullptr;
  }
  void SetState(std::uint8_t inst, t_RtkState s) {
    if (t_InstanceCtx* ic = Instance(inst)) ic->p_ActiveState = s;
  }

  // As the kernel dispatches: rows of the active state, handler, next state.
  void Dispatch(std::uint8_t inst, t_RtkObject obj, t_OperationType op) {
    t_InstanceCtx* ic = Instance(inst);
    if (ic == nullptr) return;
    obj.v_UserData = ic->v_InstanceUserData;
    a_RtkFsmBlocks[0]->v_RunningInstance_id = inst;
    const t_OperationDescriptor* row = ic->p_ActiveState;
    for (;;) {
      if (row->s_OperationType == op || row->s_OperationType == RTK_OP_DEFAULT) break;
      if (row->s_OperationType == RTK_OP_CONTINUE) {
        row = row->NextState;
        continue;
      }
      ++row;
    }
    t_RtkState candidate = nullptr;
    if (row->u_FsmPtr.p_Handler != nullptr) candidate = row->u_FsmPtr.p_Handler(&obj);
    const t_RtkState next = row->NextState == RTK_NEXT_FROM_HANDLER ? candidate : row->NextState;
    if (next != nullptr && next != ic->p_ActiveState) {
      ic->p_PrecedentState = ic->p_ActiveState;
      ic->p_ActiveState = next;
    }
  }

  void Send(std::uint8_t inst, t_OperationType op, const std::vector<std::uint8_t>& body = {}) {
    auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + body.size() + 4)));
    m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + body.size());
    m->s_Transmitter = Rtk_Identity(0, PROCESS_RR);
    m->s_Receiver = Rtk_Identity(inst, PROCESS_L2M);
    m->v_OperationType = op;
    if (!body.empty()) std::memcpy(reinterpret_cast<std::uint8_t*>(m) + sizeof(t_MsgHeader), body.data(), body.size());
    t_RtkObject obj{};
    obj.u_ReceivedObj.p_Message = m;
    obj.v_TypeOfObj = RTK_OBJ_MESSAGE;
    Dispatch(inst, obj, op);
    RtkReleaseMemory(m);
  }

  void T200(std::uint8_t inst, std::uint8_t gen) {
    const t_OperationType op = static_cast<t_OperationType>(0x0100 | gen);
    RtkStopTimer(Rtk_TimerId(Rtk_Identity(inst, PROCESS_L2M), op));  // the test delivers it
    t_RtkObject obj{};
    obj.u_ReceivedObj.v_TimerID = Rtk_TimerId(Rtk_Identity(inst, PROCESS_L2M), op);
    obj.v_TypeOfObj = RTK_OBJ_TIMER;
    Dispatch(inst, obj, op);
  }

  // A downlink block as layer 1 delivers it: frame octets from the address on (filled to
  // the block with 0x2B); false when the instance hook had layer 1 free it.
  bool Receive(std::uint8_t chan, std::vector<std::uint8_t> frame) {
    auto* m = static_cast<Msg_t*>(RtkGetMemory(L1_MSG_LENGTH<Ph_DataInd_t>));
    m->Header.v_Length = L1_MSG_LENGTH<Ph_DataInd_t>;
    m->Header.v_OperationType = PH_DATA_IND;
    Ph_DataInd_t& d = m->Body.Ph_DataInd;
    d.DataChanType = chan;
    d.Bfi = 0;
    std::memset(d.Data, 0x2B, sizeof d.Data);
    const std::size_t off = chan == L2M_SACCH ? 2 : 0;
    if (off) d.Data[0] = d.Data[1] = 0;
    for (std::size_t i = 0; i < frame.size() && off + i < sizeof d.Data; ++i) d.Data[off + i] = frame[i];
    const u8 inst = p_l1s_CalcInstance(&d);
    if (inst == 255) {
      RtkReleaseMemory(m);
      return false;
    }
    t_RtkObject obj{};
    obj.u_ReceivedObj.p_Message = &m->Header;
    obj.v_TypeOfObj = RTK_OBJ_MESSAGE;
    Dispatch(inst, obj, PH_DATA_IND);
    RtkReleaseMemory(m);
    return true;
  }

  // Layer 1 takes the instance's next uplink frame (SAPI 0: the main queue, then the SACCH slot).
  Msg_t* TakeRaw(std::uint8_t inst) {
    Msg_t* m = nullptr;
    if (inst == 0) {
      if (l1_MainSapi0Queue != nullptr) m = static_cast<Msg_t*>(RtkDeQueueEnv(l1_MainSapi0Queue));
      if (m == nullptr) {
        m = l1_AssocSapi0Buffer;
        l1_AssocSapi0Buffer = nullptr;
      }
    } else if (l1_Sapi3Queue != nullptr) {
      m = static_cast<Msg_t*>(RtkDeQueueEnv(l1_Sapi3Queue));
    }
    return m;
  }
  bool Take(std::uint8_t inst, UpFrame* out) {
    Msg_t* m = TakeRaw(inst);
    if (m == nullptr) return false;
    p_l1s_StartTimer(&m->Body.Ph_DataReq);
    const Ph_DataReq_t& r = m->Body.Ph_DataReq;
    const std::size_t off = r.DataChanType == L2M_SACCH ? 2 : 0;
    out->chan = r.DataChanType;
    out->t200_ref = r.T200Ref;
    out->t200_val = r.T200Val;
    out->f.assign(r.Data + off, r.Data + sizeof r.Data);
    out->f.resize(23, 0x2B);
    RtkReleaseMemory(m);
    return true;
  }
  UpFrame TakeOne(std::uint8_t inst) {
    UpFrame f{};
    EXPECT_TRUE(Take(inst, &f)) << "no uplink frame";
    return f;
  }
  std::vector<UpFrame> TakeAll(std::uint8_t inst) {
    std::vector<UpFrame> v;
    UpFrame f{};
    while (Take(inst, &f)) v.push_back(f);
    return v;
  }

  // What LAPDm sent RR, in order; taken.
  std::vector<Prim> ToRr() {
    auto v = g_ToRr;
    g_ToRr.clear();
    return v;
  }
  bool Reported(std::uint32_t code) {
    for (auto it = g_Reports.begin(); it != g_Reports.end(); ++it)
      if (*it == code) {
        g_Reports.erase(it);
        return true;
      }
    return false;
  }

 private:
  t_din3_ReportHook prev_report_;
  t_din3_StopHook prev_stop_;
};

// Frames from the network (commands C/R = 1, responses C/R = 0), GSM 04.06.
inline std::vector<std::uint8_t> Cmd(std::uint8_t sapi, std::uint8_t ctrl, std::vector<std::uint8_t> info = {},
                                     std::uint8_t m = 0) {
  std::vector<std::uint8_t> f = {static_cast<std::uint8_t>(sapi << 2 | 0x03), ctrl,
                                 static_cast<std::uint8_t>(info.size() << 2 | m << 1 | 1)};
  f.insert(f.end(), info.begin(), info.end());
  return f;
}
inline std::vector<std::uint8_t> Rsp(std::uint8_t sapi, std::uint8_t ctrl) {
  return {static_cast<std::uint8_t>(sapi << 2 | 0x01), ctrl, 0x01};
}
inline std::uint8_t Ictrl(std::uint8_t ns, std::uint8_t nr, std::uint8_t p = 0) {
  return static_cast<std::uint8_t>(nr << 5 | p << 4 | ns << 1);
}

}  // namespace lapdm_rig
