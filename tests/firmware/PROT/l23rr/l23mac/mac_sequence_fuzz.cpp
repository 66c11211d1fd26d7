// Fuzz target: random sequences of what reaches the MAC process, from any of its states: decoded
// network messages through the RLC downlink (assignments, releases, rejects, and any octets as a
// control message), layer 1's answers, RR's and the RLC's requests and answers, and simulated
// time in which the MAC's timers run out. The MAC runs as a process of its own task, dispatched by
// the kernel as in the handset; one task below it plays every peer and reads what the MAC sends.
//
// What must hold for every input: no blocking report (the handset would restart: the run traps),
// no kernel error (a pool block lost over the run ends in one), no uplink request of the RLC and
// no control block of RR answered more than once, and once the sequence is over and RR, the RLC
// and layer 1 have let every procedure end (RR's abort, the RLC's abort responses, RR's stop
// response), every request has had its one answer (an uplink request the RLC uplink withdrew by
// its release may have none). Kernel ticks are given without the frames between them, so that
// thousands of inputs run a second.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "kernel_harness.h"
#include "l1a_mp.h"
#include "l1a_prim.h"
#include "l1s_pdch.h"
#include "l23lint.h"
#include "mac_dw_vectors.h"
#include "mac_dwproc.h"
#include "mac_up.h"
#include "process_rig.h"
#include "rtkconf.h"

namespace {

using proc_rig::kHeader;
using proc_rig::V;

constexpr u8 kMacTask = 9, kPeerTask = 10;
constexpr int kMaxSteps = 64;  // of one input

[[noreturn]] void Fail() { __builtin_trap(); }
void Require(bool vp_Ok) {
  if (!vp_Ok) Fail();
}

t_FsmCtx g_MacCtx;
const t_ProcessDescriptor kMacProc[] = {{{.p_Fsm = &g_MacCtx}, s_mac_WaitingInfos, RTK_PROCESS_FSM, PROCESS_MAC}};
const t_TaskDescriptor kMacTaskDesc = {kMacProc, kMacTask, kMacTask, 1};
const t_ProcessDescriptor kPeerProc[] = {
    {{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_RR}};
const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

// Between two inputs the MAC's saved inputs are dropped: in this state every input is dropped
// (the buffers it hands over released); entering it from kFlush gives the saved ones back.
t_RtkState DropInput(t_RtkObject* pp_Obj) {
  mac16_03ReleaseHandedBuffers(pp_Obj);
  return nullptr;
}
const t_OperationDescriptor kDrop[] = {RTK_DEFAULT_ROW(DropInput, nullptr)};
t_RtkState EnterDrop(t_RtkObject*) { return kDrop; }
const t_OperationDescriptor kFlush[] = {RTK_DEFAULT_ROW(EnterDrop, RTK_NEXT_FROM_HANDLER)};
constexpr u16 kFlushOp = 0x02FE;

// ---- The input ------------------------------------------------------------------------------------
const std::uint8_t* g_Data = nullptr;
std::size_t g_Size = 0, g_At = 0;
u8 Next() { return g_At < g_Size ? g_Data[g_At++] : 0; }
u16 Next16() { return static_cast<u16>(Next() | (Next() << 8)); }
bool More() { return g_At < g_Size; }

// ---- What the MAC was asked and answered --------------------------------------------------------------
// An uplink request the RLC uplink withdrew, by releasing the TBF it asked for while the answer
// was still awaited, may stay unanswered (the establishment then ends without one).
unsigned g_UpRequests, g_UpAnswers, g_UpWithdrawn, g_BlockRequests, g_BlockAnswers;
bool UpRequestPending() { return g_UpAnswers + g_UpWithdrawn < g_UpRequests; }

void Take(t_MsgHeader* pp_Msg) {
  const u16 op = pp_Msg->v_OperationType;
  const u8 to = Rtk_IdentityProcess(pp_Msg->s_Receiver);
  if (to == PROCESS_RLU && (op == RAL_UP_TBF_ESTABLISH_CNF || op == RAL_UP_TBF_ESTABLISH_REJ)) ++g_UpAnswers;
  if (to == PROCESS_RR && (op == RAM_SEND_CTRL_BLOCK_CNF || op == RAM_SEND_CTRL_BLOCK_REJ)) ++g_BlockAnswers;
  RtkReleaseMemory(pp_Msg);
}

// Reads what the MAC sent; no request is answered twice.
void Drain() {
  while (RtkNumberMsgInMailBox(kPeerTask, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(kPeerTask, &o);
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) Take(o.u_ReceivedObj.p_Message);
  }
  Require(g_UpAnswers <= g_UpRequests && g_BlockAnswers <= g_BlockRequests);
}

void Send(u8 vp_From, u16 vp_Op, const V& vp_Body) {
  Rtk05_10SendFilledMsgToProcess(proc_rig::NewMessage(vp_From, PROCESS_MAC, vp_Op, vp_Body));
  Drain();
}

// Kernel ticks pass: the kernel's tick, as the frame interrupt gives it every second frame (the
// frames themselves, which only layer 1 would use, are not run). The MAC handles a timer that runs
// out at once, before the next tick.
void Wait(u32 vp_Ticks) {
  for (u32 t = 0; t < vp_Ticks; ++t) {
    RtkEnterRegion();
    const t_RtkStatusWord w = mc_rtk_save_disable_int();
    Rtk8_TimerHandler();
    mc_rtk_restore_int(w);
    RtkLeaveRegion();
  }
  Drain();
}

// A layer-1 record whose kernel header is its first member: what follows the header.
template <typename T>
V BodyOf(const T& vp_R) {
  const auto* p = reinterpret_cast<const u8*>(&vp_R) + kHeader;
  return V(p, p + (sizeof vp_R - kHeader));
}

// Layer 1's answers to the control blocks the MAC queued (MP_pack_tx_PDCH_cnf or _rej).
void AnswerQueued(bool vp_Cnf) {
  t_ctrl_msg_fifo& q = s_l1s_ControlMessageQueue;
  while (q.read_idx != q.write_idx) {
    const u8 id = q.fifo[q.read_idx].s_MsgHeader.v_message_id;
    q.read_idx = static_cast<u8>((q.read_idx + 1) % L1_CTRL_MSG_ENTRIES);
    V body;
    if (vp_Cnf) {
      t_pack_tx_PDCH_cnf c{};
      c.s_MsgHeader.v_queue_id = L1_PQ_CTRL_MSG;
      c.s_MsgHeader.v_message_id = id;
      body = BodyOf(c);
    } else {
      t_pack_tx_PDCH_rej j{};
      j.s_MsgHeader.v_queue_id = L1_PQ_CTRL_MSG;
      j.s_MsgHeader.v_message_id = id;
      j.cause = L1_PQ_REJ_FULL;
      body = BodyOf(j);
    }
    Send(L1S_PROCESS, vp_Cnf ? MP_pack_tx_PDCH_cnf : MP_pack_tx_PDCH_rej, body);
  }
}

template <typename T>
V Record(const T& vp_R) {
  return mac_rig::bytes_of(vp_R);
}
template <typename T>
T Read(const V& vp_Body) {
  T r;
  std::memcpy(&r, vp_Body.data(), sizeof r);
  return r;
}

// A control message of the network with any octets.
template <typename T, std::size_t N>
V AnyOctets(T vp_R, u8 (&ap_Field)[N]) {
  for (u8& o : ap_Field) o = Next();
  return Record(vp_R);
}

V UplinkRequest() {
  return Record(t_mac_RalUpTbfEstablishReq{static_cast<u8>(Next() % 5), static_cast<u8>(Next() % 3), Next(), Next(),
                                           mac_dw_vectors::kTlli, Next16(), Next(), static_cast<u8>(Next() % 3)});
}

V AckNack() {
  auto r = Read<t_mac_RalUpUplinkAckNackReq>(mac_dw_vectors::AckNack(Next() % 5));
  const u8 f = Next();
  if (f & 1) r.v_Alpha = f >> 4;
  if (f & 2) r.a_Gamma[f >> 5] = Next() & 0x1F;
  if (f & 4) r.s_TA.v_TimingAdvValue = Next() & 0x3F;
  if (f & 8) r.v_TimeslotAllocUp = Next();
  r.v_UpAckNackPurpose = (f >> 4) & 1;
  return Record(r);
}

// One step of the sequence.
void Step() {
  const u8 kind = Next();
  switch (kind % 32) {
    case 0:
      return Send(PROCESS_RLD, RAL_PEER_DW_ASSIGN_REQ,
                  mac_dw_vectors::Pda(static_cast<int>(Next() % 33) - 1, static_cast<int>(Next() % 9) - 1, Next(),
                                      Next() & 1, Next() & 1));
    case 1:
      return Send(PROCESS_RLD, RAL_PEER_UP_ASSIGN_REQ, mac_dw_vectors::Pua());
    case 2:
      return Send(PROCESS_RLD, RAL_PEER_TIMESLOT_RECONF_REQ, mac_dw_vectors::Ptr());
    case 3:
      return Send(PROCESS_RLD, RAL_PEER_TBF_RELEASE_REQ,
                  mac_dw_vectors::TbfRelease(Next() & 1, Next() & 1, static_cast<u8>(Next() % 3)));
    case 4:
      return Send(PROCESS_RLD, RAL_PEER_PDCH_RELEASE_REQ, mac_dw_vectors::PdchRelease(Next()));
    case 5:
      return Send(PROCESS_RLD, RAL_PEER_ACCESS_REJECT_REQ, mac_dw_vectors::AccessReject(Next() % 4));
    case 6: {
      // Any octets as one of the network's control messages.
      switch (Next() % 8) {
        case 0: {
          t_mac_RalPeerDwAssignReq r{Next16(), {}, MAC_NO_POLL};
          return Send(PROCESS_RLD, RAL_PEER_DW_ASSIGN_REQ, AnyOctets(r, r.a_PacketDownlinkAssignment));
        }
        case 1: {
          t_mac_RalPeerUpAssignReq r{Next16(), {}, MAC_NO_POLL, Next()};
          return Send(PROCESS_RLD, RAL_PEER_UP_ASSIGN_REQ, AnyOctets(r, r.a_PacketUplinkAssignment));
        }
        case 2: {
          t_mac_RalPeerTimeslotReconfReq r{Next16(), {}, MAC_NO_POLL, Next()};
          return Send(PROCESS_RLD, RAL_PEER_TIMESLOT_RECONF_REQ, AnyOctets(r, r.a_PacketTimeslotReconfigure));
        }
        case 3: {
          t_mac_RalPeerAccessRejectReq r{};
          return Send(PROCESS_RLD, RAL_PEER_ACCESS_REJECT_REQ, AnyOctets(r, r.a_PacketAccessReject));
        }
        case 4: {
          t_mac_RalPeerTbfReleaseReq r{};
          return Send(PROCESS_RLD, RAL_PEER_TBF_RELEASE_REQ, AnyOctets(r, r.a_PacketTbfRelease));
        }
        case 5: {
          t_mac_RalPeerPdchReleaseReq r{static_cast<u8>(Next() & 7), {}};
          return Send(PROCESS_RLD, RAL_PEER_PDCH_RELEASE_REQ, AnyOctets(r, r.a_PacketPdchRelease));
        }
        case 6: {
          t_mac_RalPeerPwrCtrlTimingAdvReq r{};
          return Send(PROCESS_RLD, RAL_PEER_PWRCTRL_TIMINGADV_REQ, AnyOctets(r, r.a_PacketPwrCtrlTimingAdv));
        }
        default: {
          t_mac_RalPeerQueuingNotificationReq r{};
          return Send(PROCESS_RLD, RAL_PEER_QUEUING_NOTIFICATION_REQ, AnyOctets(r, r.a_PacketQueuingNotification));
        }
      }
    }
    case 7:
      return Send(PROCESS_RLD, RAL_PEER_POLLING_REQUEST_REQ, V(22, Next()));
    case 8:
    case 9:
      if (Next() & 1) return Send(PROCESS_L1A, MACPH_PACK_TRANSFER_CNF, Record(Ph_Cnf_t{0}));
      return Send(PROCESS_L1A, MACPH_PACK_TRANSFER_REJ, Record(t_l1a_Macph_PackTransferRej{1}));
    case 10: {
      static const u16 kAnswers[] = {MACPH_PACK_UL_SINGLE_BLOCK_CNF, MACPH_PACK_UL_SINGLE_BLOCK_REJ,
                                     MACPH_PACK_REPEAT_ALLOC_CNF,    MACPH_PACK_REPEAT_ALLOC_REJ,
                                     MACPH_PACK_TEST_MODE_CNF,       MACPH_PACK_TEST_MODE_CNF};
      return Send(PROCESS_L1A, kAnswers[Next() % 6], Record(Ph_Cnf_t{0}));
    }
    case 11: {
      const u16 fn = Next16();
      const u16 ref = (Next() & 1) ? 0xFFFF : Next();
      return Send(PROCESS_L1A, MACPH_PACK_ALOHA_52_IND, Record(t_l1a_Macph_PackAloha52Ind{fn, ref}));
    }
    case 12:
      return AnswerQueued(Next() & 1);
    case 13:
    case 14:
      return Wait(Next16() % 700);  // T3168, T3172 and the access timers may run out
    case 15:
      ++g_UpRequests;
      return Send(PROCESS_RLU, RAL_UP_TBF_ESTABLISH_REQ, UplinkRequest());
    case 16:
      ++g_BlockRequests;
      return Send(PROCESS_RR, RAM_SEND_CTRL_BLOCK_REQ, V(23, 0x2B));
    case 17:
      return Send(PROCESS_RLD, RAL_DW_TBF_RELEASE_REQ, Record(t_mac_Release{static_cast<u8>(Next() % 5)}));
    case 18:
      if (UpRequestPending()) ++g_UpWithdrawn;
      return Send(PROCESS_RLU, RAL_UP_TBF_RELEASE_REQ, Record(t_mac_Release{static_cast<u8>(Next() % 6)}));
    case 19:
      return Send(PROCESS_RLU, RAL_UP_UPLINK_ACKNACK_REQ, AckNack());
    case 20: {
      t_mac_RalUpTbfModifyReq m{mac_dw_vectors::kTlli, Next(), Next(), Next16(), Next(), static_cast<u8>(Next() & 1)};
      return Send(PROCESS_RLU, RAL_UP_TBF_MODIFY_REQ, Record(m));
    }
    case 21: {
      struct Input {
        u8 from;
        u16 op;
      };
      static const Input kRlc[] = {{PROCESS_RLU, RAL_UP_TBF_ABORT_RSP},
                                   {PROCESS_RLD, RAL_DW_TBF_ABORT_RSP},
                                   {PROCESS_RLU, RAL_UP_MAC_IS_READY_RSP},
                                   {PROCESS_RLU, RAL_UP_TBF_RELEASE_RSP},
                                   {PROCESS_RLU, RAL_UP_PACKET_ACCESS_FAILURE_REQ},
                                   {PROCESS_RLU, RAL_UP_ALLOC_EXHAUSTED_REQ},
                                   {PROCESS_RLD, RAL_DW_TBF_ESTABLISH_RSP},
                                   {PROCESS_RLD, RAL_DW_TBF_CHANNEL_REQUEST_RSP}};
      const Input& in = kRlc[Next() % 8];
      return Send(in.from, in.op, V(4, 0));
    }
    case 22: {
      const u8 k = Next();
      if (k & 1) return Send(PROCESS_RLD, RAL_DW_START_CTRL_ACK_REQ, Record(t_mac_RalDwStartCtrlAckReq{Next16()}));
      return Send(PROCESS_RLD, RAL_DW_END_CTRL_ACK_REQ, Record(t_mac_RalDwEndCtrlAckReq{Next()}));
    }
    case 23: {
      auto rsp = Read<t_mac_RaaStartMacProcedureRsp>(mac_dw_vectors::StartRsp());
      rsp.v_MacProcedureType = Next() % 5;
      if (Next() & 1)
        rsp.s_PrachCtrlParam = {static_cast<u8>(Next() % 4), static_cast<u8>(Next() % 10), static_cast<u8>(Next() % 16),
                                Next()};
      rsp.v_NextMacProcResult = Next() & 1;
      return Send(PROCESS_RR, RAA_START_MAC_PROCEDURE_RSP, Record(rsp));
    }
    case 24: {
      // The causes RR defines (another one is RR's fault: a blocking report).
      static const u8 kCauses[] = {0, 5, 16, 17, 21, 32, 33, 21};
      return Send(PROCESS_RR, RAM_START_MAC_PROCEDURE_ERR,
                  Record(t_mac_RamStartMacProcedureErr{static_cast<u8>(Next() % 5), kCauses[Next() % 8]}));
    }
    case 25:
      return Send(PROCESS_RR, RAM_MAC_PROCEDURE_ALLOWED_REQ,
                  Record(t_mac_RamMacProcedureAllowedReq{static_cast<u16>(Next() & 1 ? 62 : 70), 0}));
    case 26:
      return Send(PROCESS_RR, RAM_ABORT_MAC_PROCEDURE_REQ, V(4, 0));
    case 27:
      return Send(PROCESS_RR, RAM_STOP_MAC_PROCEDURE_RSP, V(4, 0));
    case 28: {
      t_mac_RamImmediateAssignForDwReq req{mac_dw_vectors::DownlinkIa(Next() % 32), nullptr};
      return Send(PROCESS_RR, RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ, Record(req));
    }
    case 29:
      return Send(PROCESS_GMM, RAG_TEST_MODE_REQ,
                  Record(t_mac_RagTestModeReq{Next16(), static_cast<u8>(Next() % 9), static_cast<u8>(Next() % 3)}));
    case 30:
      s_mac_UpAndDwTbf.v_MacMode = (Next() & 1) ? MAC_MODE_FIXED : MAC_MODE_DYNAMIC;  // the allocation in force
      return;
    default:
      if (Next() & 1) return Send(PROCESS_RLD, RAL_PEER_PWRCTRL_TIMINGADV_REQ, V(22, 0));
      return Send(PROCESS_RR, RAM_UPDATE_SI_REQ, Record(t_mac_RamUpdateSiReq{{}, Next(), 0x01}));
  }
}

// Every procedure let end as RR, the RLC and layer 1 end them: the RLC answers the aborts, RR
// aborts what runs and answers the stop, the RLC uplink answers its readiness, queued blocks
// are answered; until every request has its answer.
bool AllAnswered() { return !UpRequestPending() && g_BlockAnswers == g_BlockRequests; }

void LetEverythingEnd() {
  // Each saved request may start a procedure of its own: as many rounds as the sequence had steps.
  for (int round = 0; round < kMaxSteps && (round == 0 || !AllAnswered()); ++round) {
    Send(PROCESS_RLU, RAL_UP_TBF_ABORT_RSP, V(4, 0));
    Send(PROCESS_RLD, RAL_DW_TBF_ABORT_RSP, V(4, 0));
    AnswerQueued(false);
    Send(PROCESS_RR, RAM_ABORT_MAC_PROCEDURE_REQ, V(4, 0));
    Send(PROCESS_RLU, RAL_UP_TBF_ABORT_RSP, V(4, 0));
    Send(PROCESS_RLD, RAL_DW_TBF_ABORT_RSP, V(4, 0));
    Send(PROCESS_RR, RAM_STOP_MAC_PROCEDURE_RSP, V(4, 0));
    Send(PROCESS_RLU, RAL_UP_MAC_IS_READY_RSP, V(4, 0));
  }
  Require(AllAnswered());
}

// The MAC as after its start, its saved inputs and timers dropped, in the state the input picks.
void Restart() {
  proc_rig::SetFsmState(g_MacCtx, kFlush);
  Send(PROCESS_RR, kFlushOp, V(4, 0));
  for (u16 t : {MAC_T3186, MAC_T3170, MAC_T3162, MAC_T3168}) RtkStopTimer(Rtk_TimerId(MAC_ID, t));
  for (u16 t : ar_mac_T3172Type) RtkStopTimer(Rtk_TimerId(MAC_ID, t));
  Drain();
  RtkReleaseMemory(g_MacCtx.p_InstanceCtxTop);
  g_MacCtx = t_FsmCtx{};
  l1s19_12ClearCtrlMsgQueue();
  mac00_00Init();
  s_mac_CurrentCell = {0xFFFFFFFF, 62};
  s_mac_CellInfo.v_T3168Value = 4;
  const u8 setup = Next();
  v_lint_MultiSlotClass = static_cast<u8>(1 + setup % 12);
  lint04_01SetSimMode((setup & 0x10) ? 128 : 0);  // a test card, or a normal one
  if (setup & 0x20) mac05_14StartT3172(5000);
  const t_mac_StateNumber& st = a_mac_StateNumbers[Next() % MAC_NB_STATES];
  proc_rig::SetFsmState(g_MacCtx, st.state);
  g_UpRequests = g_UpAnswers = g_UpWithdrawn = g_BlockRequests = g_BlockAnswers = 0;
  // A state of an access holds the request that started it (the one-phase and two-phase
  // transfer states have confirmed it already).
  if (st.number >= 60) g_BlockRequests = 1;
  const u8 n = st.number;
  if ((n >= 40 && n <= 45 && n != 44) || n == 35) g_UpRequests = 1;
}

void MacBody() { Rtk05_1RunProcess(&kMacTaskDesc); }

// The peers' task: one input per run, then the processor halts until the next one.
void PeerBody() {
  mac00_00Init();
  for (;;) {
    kh::finish();
    Restart();
    for (int step = 0; step < kMaxSteps && More(); ++step) Step();
    LetEverythingEnd();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  p_din3_ReportHook = nullptr;  // the non-blocking reports are the MAC's business
  kh::init({{kMacTask, 60, MacBody}, {kPeerTask, 50, PeerBody}});
  kh::bind(PROCESS_MAC, &kMacTaskDesc, 0);
  for (u8 p : {PROCESS_RR, PROCESS_RLU, PROCESS_RLD, PROCESS_L1A, PROCESS_GMM}) kh::bind(p, &kPeerTaskDesc, 0);
  kh::run(board::from_s(1));  // up to the first input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_Data = data;
  g_Size = size;
  g_At = 0;
  kh::resume(board::from_s(3600));
  Require(board::the_board().cpu.last_halt() == board::Cpu::Halt::Requested);  // the input ran to its end
  // A kernel error: a block lost or used twice, a message to no process, a timer misused.
  Require(kh::errors().empty());
  return 0;
}
