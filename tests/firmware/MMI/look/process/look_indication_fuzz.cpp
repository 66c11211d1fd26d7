// Fuzz target: arbitrary events posted to the look (process 51) through its
// routing stage, in every root state, over the idle machine or a running
// screen that waits for a key: any operation type (half of them the types the
// routing names), any body of 0 to 600 octets, from the editor process or
// another sender, the key lock on or off, and simulated time in which the
// look's timers run out. The look runs as the process of its own task,
// dispatched by the kernel as in the handset; one task below it plays every
// peer and drops what the look sends.
//
// Among the inputs, the call supervisor's messages are also handed straight to the call
// application's hooks. What must hold for every input: the call table stays consistent, no blocking report (the handset
// would restart: the run traps), no kernel error (a pool block lost or used twice, a message to no process, a timer
// misused), no pool block kept once the look is idle again, and no read or write outside a message (the sanitizers).
// Kernel ticks are given without the frames between them, so that thousands of inputs run a second.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cal0if.h"
#include "call.h"
#include "din3def.h"
#include "error_probe.h"
#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "heci.h"
#include "kernel_harness.h"
#include "lk0look.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lkapps.h"
#include "process_rig.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {

using proc_rig::V;

constexpr std::uint8_t kLookTask = 15, kPeerTask = 16;
constexpr u8 kEditor = 55, kSupervisor = 30;
constexpr int kMaxSteps = 32;  // of one input

[[noreturn]] void Fail() { __builtin_trap(); }
void Require(bool vp_Ok) {
  if (!vp_Ok) Fail();
}

t_FsmCtx g_LookCtx;
const t_ProcessDescriptor kLookProc[] = {{{.p_Fsm = &g_LookCtx}, a_lk_StandbyLook, RTK_PROCESS_FSM, PROCESS_MMI}};
const t_TaskDescriptor kLookTaskDesc = {kLookProc, kLookTask, kLookTask, 1};
const t_ProcessDescriptor kPeerProc[] = {{{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, kEditor}};
const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

// The operation types the routing names, so that half of the inputs reach a rule.
const u16 kNamed[] = {
    0x2813, 0x2723, 0x211B, 0x295B, 0x3753, 0x375B, 0x3773, 0x3763, 0x2833, 0x2783, 0x2DBB, 0x3663, 0x2C6B,
    0x282B, 0x757B, 0x2A1B, 0x0D13, 0x1F09, 0x2709, 0x270A, 0x7558, 0x7560, 0x7568, 0x7570, 0x2A68, 0x2A70,
    0x2A78, 0x2A80, 0x2A88, 0x2A90, 0x2213, 0x2263, 0x2273, 0x290B, 0x2913, 0x2C0B, 0x2C13, 0x2C1B, 0x2C63,
    0x2B01, 0x2B19, 0x2B21, 0x2B32, 0x2B43, 0x2B4B, 0x2B83, 0x2D39, 0x2D3A, 0x2D3B, 0x2D63, 0x2D6B, 0x2D73,
    0x2D7B, 0x2D83, 0x2D93, 0x2DEB, 0x2DF3, 0x3403, 0x3443, 0x3453, 0x3463, 0x3473, 0x347B, 0x4F13, 0x4F43,
    0x3613, 0x361B, 0x3623, 0x362B, 0x3633, 0x3643, 0x3649, 0x3653, 0x365B, 0x3699, 0x36A3, 0x36D9, 0x36DA,
    0x36E1, 0x36E2, 0x6F23, 0x370B, 0x3711, 0x780B, 0x7803, 0x2101, 0x2121, 0x213B, 0x0AAB, 0x0BA3, 0x130B,
    0x133B, 0x3D00, 0x3D01, 0x3D0A, 0x3D0B, 0x3323, 0x3843, 0x7901, 0x4F3B,
};
// The call supervisor's answers and indications (the APPI call family), also handed straight to
// the call application's hooks with any case.
const u16 kCall[] = {0x2D01, 0x2D02, 0x2D03, 0x2D0B, 0x2D13, 0x2D23, 0x2D33, 0x2D39, 0x2D3A, 0x2D3B,
                     0x2D49, 0x2D4A, 0x2D4B, 0x2D59, 0x2D5A, 0x2D5B, 0x2D63, 0x2D6B, 0x2D73, 0x2D7B,
                     0x2D81, 0x2D82, 0x2D83, 0x2D89, 0x2D8A, 0x2D8B, 0x2D93, 0x2DA1, 0x2DA2, 0x2DA3,
                     0x2DBB, 0x2DC9, 0x2DCA, 0x2DCB, 0x2DD3, 0x2DDB, 0x2DF3, 0x6F01};

// The screen a run may start over: it waits for any key, twice.
const t_mcc kKeyScreen[] = {{MCC_GETKEY, 0, 0, 0xFFFF, 0, nullptr, 0},
                            {MCC_GETKEY, 0, 0, 0xFFFF, 0, nullptr, 0},
                            {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};

// ---- The input ------------------------------------------------------------------------------------
const std::uint8_t* g_Data = nullptr;
std::size_t g_Size = 0, g_At = 0;
u8 Next() { return g_At < g_Size ? g_Data[g_At++] : 0; }
u16 Next16() { return static_cast<u16>(Next() | (Next() << 8)); }
bool More() { return g_At < g_Size; }

// Clusters the pools have handed out and not taken back.
int UsedClusters() {
  int n = 0;
  for (const t_RtkPoolDesc& d : a_PoolDescTable) n += d.v_NeededClusters;
  return n;
}

// The register access request the PMU access process answers (the clock's
// registers are read through it): the caller waits on the semaphore.
struct RegisterReq {
  t_MsgHeader s_Header;
  u8* p_Data;
  u8 v_Register;
  u8 v_Length;
  u8 v_Semaphore;
};

// What the look sends its peers is dropped; a save request of the parameter
// store carries the data to write, which the store process would release; a
// register read is answered with zeros.
void Drop(t_MsgHeader* pp_Msg) {
  const u8 to = Rtk_IdentityProcess(pp_Msg->s_Receiver);
  if (to == PROCESS_FMM && pp_Msg->v_OperationType == MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ)
    RtkReleaseMemory(reinterpret_cast<t_fmm_SaveBlockNameRamReq*>(pp_Msg)->p_DataToWrite);
  if (to == PROCESS_HECI_NUMBER &&
      (pp_Msg->v_OperationType == HECI_READ_REQ || pp_Msg->v_OperationType == HECI_WRITE_REQ)) {
    auto* r = reinterpret_cast<RegisterReq*>(pp_Msg);
    if (pp_Msg->v_OperationType == HECI_READ_REQ) std::memset(r->p_Data, 0, r->v_Length);
    RtkSemProduce(r->v_Semaphore);
  }
  RtkReleaseMemory(pp_Msg);
}

void Drain() {
  while (RtkNumberMsgInMailBox(kPeerTask, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(kPeerTask, &o);
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) Drop(o.u_ReceivedObj.p_Message);
  }
}

void Post(u8 vp_From, u16 vp_Op, const V& vp_Body) {
  Rtk05_10SendFilledMsgToProcess(proc_rig::NewMessage(vp_From, PROCESS_MMI, vp_Op, vp_Body));
}

// Lets kernel ticks pass while the look handles its timers.
void Wait(u32 vp_Ticks) { proc_rig::WaitTicks(kPeerTask, kEditor, vp_Ticks, Drop); }

// The look as after its start: idle, no stored message, context or timer left of the last input.
void Restart() {
  for (u8 t = 0; t < MAX_TIMER; t++) lk_StopTimer(t);
  lk5_3DeleteAllStoredMsg();
  lk6_2ClearContext(LK_CTX_INCALL);
  lk6_2ClearContext(LK_CTX_NOCALL);
  lk2_11init_menu_edit_fsm();
  gs_look.v_flag = 0;
  gs_look.v_flag2 = 0;
  gs_look.v_LockFlag = 0;
  cal0_0init();  // the call table empty, a kept set-up error let go
  Drain();
}

// The call table stays a table: every state one of the ten, every text ended within its field,
// the operated call and the multiparty list naming records.
void CheckCallTable() {
  for (const t_CallTrackElement& r : ga_CallTrack) {
    Require(r.v_State <= CALL_MPTYONHOLD_STATE);
    Require(strnlen(r.a_PhoneNumber, sizeof r.a_PhoneNumber) < sizeof r.a_PhoneNumber);
    Require(strnlen(r.a_DTMFBuffer, sizeof r.a_DTMFBuffer) < sizeof r.a_DTMFBuffer);
    Require(strnlen(r.a_OriginePhoneNumber, sizeof r.a_OriginePhoneNumber) < sizeof r.a_OriginePhoneNumber);
    Require(strnlen(r.a_CallerName, sizeof r.a_CallerName) < sizeof r.a_CallerName);
    Require(r.s_BCStore.v_Bc.v_Length <= UPV_BC_SIZE);
  }
  Require(gv_OperCallId < CALL_NB_RECORDS);
  for (u8 m : ga_tempIndexMpty) Require(m < CALL_NB_RECORDS);
  Require(strnlen(ga_MissedCallNumber, sizeof ga_MissedCallNumber) < sizeof ga_MissedCallNumber);
  Require(strnlen(ga_NotificationString, sizeof ga_NotificationString) < sizeof ga_NotificationString);
}

// A call message handed to the call application's answer or indication hook, as the look hands
// it on, with any case.
void CallHook(u16 vp_Op, const V& vp_Body) {
  t_MsgHeader* m = proc_rig::NewMessage(kSupervisor, PROCESS_MMI, vp_Op, vp_Body);
  const u8 kind = Next();
  const t_mcc step = {MCC_BSRP, SG_CALL, static_cast<u16>(Next() % 20), static_cast<u16>(Next() % 4), 0, nullptr, 0};
  if (kind & 1)
    cal0_3ip(m, &step);
  else
    cal0_2rp(m, static_cast<u8>(1 + (kind >> 1) % 2), &step);
  cal5_7GetMptyInfo();
  cal4_12SetCallPresentCondition();
  RtkReleaseMemory(m);
  CheckCallTable();
}

void Step() {
  const u8 what = Next();
  if ((what & 0x0F) == 0) {
    // 1 to 32 ticks (up to 0.3 s; a longer timer takes several steps): each tick is a frame
    // interrupt, the most of an input's time.
    Wait(1 + Next() % 32);
    return;
  }
  if ((what & 0x0F) == 1) {
    gs_look.v_flag ^= FL_KEYLOCK;
    return;
  }
  if ((what & 0x0F) == 2) {
    const u16 op = kCall[Next() % (sizeof kCall / sizeof kCall[0])];
    V body(static_cast<u16>(Next16() % 300));
    for (u8& b : body) b = Next();
    CallHook(op, body);
    return;
  }
  const u16 op = (what & 0x10) ? kNamed[Next() % (sizeof kNamed / sizeof kNamed[0])] : Next16();
  const u16 len = static_cast<u16>(Next16() % 601);
  V body(len);
  for (u8& b : body) b = Next();
  Post((what & 0x20) ? kEditor : kSupervisor, op, body);
  CheckCallTable();
}

// Nobody looks at this display: the plain idle screen of the operational state (its wallpaper
// frame, full screen, and the idle texts over it) is not drawn again after each event that
// touches it, as it is in the handset (most of an input's time went there). Every other screen
// the idle path starts runs as in the handset: the notices of the operational state, the
// start-up, failure and call screens; the idle screen's drawing has its screen tests.
void IdleScreenUndrawn() {
  if (gs_look.v_State == MMI_STATE_OPERATIONAL) {
    gs_look.v_UpdateIdleScreen = false;
    gv_idle_inout = 0;
  }
  lk1_4idle_screen();
}

void LookBody() {
  lkapps_Register();
  lk0_0InitLook();
  gs_lk_Stages.p_IdleScreen = IdleScreenUndrawn;
  Rtk05_1RunProcess(&kLookTaskDesc);
}

// One run of the input from its start; the clusters the look holds more than before it.
int RunInput() {
  g_At = 0;
  Restart();
  const int v_Used = UsedClusters();
  const u8 setup = Next();
  static const u8 kRoots[] = {MMI_STATE_INIT, MMI_STATE_WAIT, MMI_STATE_OPERATIONAL, MMI_STATE_FAILURE, MMI_STATE_WAP};
  if (setup & 0x08) {
    // A running screen: it enters its key wait on the first message.
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    gs_look.s_me.p_mcc = kKeyScreen;
    gs_look.s_me.v_State = MCC_GETKEY;
    Post(kSupervisor, 0x3FF8, {});
  }
  gs_look.v_State = kRoots[setup % 5];
  if (setup & 0x10) gs_look.v_flag |= FL_INCALL;
  // The look, above the peers' task, has handled a step's message by the time Post returns; the
  // drivers of the handset, whose tasks stand above the look's, take what it sent at once (a screen
  // redraw is a few dozen invalidated rectangles for the display driver).
  for (int step = 0; step < kMaxSteps && More(); ++step) {
    Step();
    Drain();
  }
  // The short timers the events started run out when the input asks (its own wait steps let
  // them run out too); Restart stops the others. Each kernel tick is a frame interrupt: a wait
  // after every input would cost a third of the input's time.
  if (setup & 0x40) Wait(20);
  Restart();
  return UsedClusters() - v_Used;
}

// The peers' task: one input per run, then the processor halts until the next one. Once idle
// again the look holds no more than before the input; what it makes once and keeps (the edit
// buffer's slots, an instance of an application's process) shows as growth of the first run of
// an input only, so an input that grew runs again and must not grow a second time.
void PeerBody() {
  for (;;) {
    kh::finish();
    if (RunInput() > 0) Require(RunInput() <= 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  p_din3_ReportHook = nullptr;  // the non-blocking reports are the look's business
  kh::init({{kLookTask, 60, LookBody}, {kPeerTask, 50, PeerBody}});
  RtkInitSem(LK_DRAW_SEMAPHORE, 1, 1);  // the look's drawing mutex, as the start configuration makes it
  kh::bind(PROCESS_MMI, &kLookTaskDesc, 0);
  // Every other process is the peers' task: what the look sends anywhere is taken and dropped (a
  // message to a process of a task this run has not made would stay in that task's mailbox).
  for (u8 p = 0; p < RTK_NB_PROCESS; ++p)
    if (p != PROCESS_MMI) kh::bind(p, &kPeerTaskDesc, 0);
  kh::run(board::from_s(1));  // up to the first input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_Data = data;
  g_Size = size;
  g_At = 0;
  kh::resume(board::from_s(3600));
  Require(board::the_board().cpu.last_halt() == board::Cpu::Halt::Requested);  // the input ran to its end
  Require(kh::errors().empty());
  return 0;
}
