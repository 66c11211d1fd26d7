// The look rig (see look_rig.h).
#include "look_rig.h"

#include "spvgcallif.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "board/i2c_devices.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "heci.h"
#include "hfd2pro.h"
#include "hfm.h"
#include "hmel.h"
#include "hw.h"
#include "kernel_harness.h"
#include "lk0look.h"
#include "lk1hook.h"
#include "lk4disp.h"
#include "lk5msg.h"
#include "lk6ctx.h"
#include "lk8wid.h"
#include "lk9mcfn.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "mg4_steer.h"
#include "wnet_stub.h"
#include "rtkconf.h"

namespace look_rig {

namespace {
t_FsmCtx g_LookCtx;
const t_ProcessDescriptor kLookProc[] = {{{.p_Fsm = &g_LookCtx}, a_lk_StandbyLook, RTK_PROCESS_FSM, PROCESS_MMI}};
const t_TaskDescriptor kLookTaskDesc = {kLookProc, kLookTask, kLookTask, 1};
const t_ProcessDescriptor kPeerProc[] = {{{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, kSender}};
const t_TaskDescriptor kPeerTaskDesc = {kPeerProc, kPeerTask, kPeerTask, 1};

// The power-management unit's interface (HECI, task 22): its register reads and writes are
// served at once on the board's unit (the rig plays no I2C driver), so that a caller (the clock
// reads of the idle text, in the look's task or the scenario's) does not wait for good.
constexpr std::uint8_t kHeciTask = 22;
constexpr u8 kHeciSemLook = 48, kHeciSemPeers = 58;
const t_ProcessDescriptor kHeciProc[] = {
    {{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_HECI_NUMBER}};
const t_TaskDescriptor kHeciTaskDesc = {kHeciProc, kHeciTask, kHeciTask, 1};
// A register request as the interface's callers post it.
struct HeciRegisterReq {
  t_MsgHeader s_Header;
  u8* p_Data;
  u8 v_Register;
  u8 v_Length;
  u8 v_Semaphore;
};
void HeciBody() {
  for (;;) {
    t_RtkObject o{};
    RtkReceive(kHeciTask, &o);
    if (o.v_TypeOfObj != RTK_OBJ_MESSAGE || o.u_ReceivedObj.p_Message == nullptr) continue;
    auto* r = reinterpret_cast<HeciRegisterReq*>(o.u_ReceivedObj.p_Message);
    const u16 op = r->s_Header.v_OperationType;
    if (op == HECI_READ_REQ || op == HECI_WRITE_REQ) {
      board::Pmu& pmu = board::i2c_board().pmu;
      pmu.on_start(false);
      pmu.on_write(r->v_Register);
      if (op == HECI_READ_REQ) {
        pmu.on_start(true);
        for (u8 i = 0; i < r->v_Length; ++i) r->p_Data[i] = pmu.on_read();
      } else {
        for (u8 i = 0; i < r->v_Length; ++i) pmu.on_write(r->p_Data[i]);
      }
      pmu.on_stop();
      RtkSemProduce(r->v_Semaphore);
    } else {
      ADD_FAILURE() << "request 0x" << std::hex << op << " to the power-management unit's interface";
    }
    RtkReleaseMemory(r);
  }
}

std::vector<Sent> g_taken;
std::vector<Sent> g_kbd;  // keypad configurations, apart from the other mail
std::vector<t_TimerID> g_expired;
t_lk_Stages g_engine;  // the look's own stage slots, as its start filled them
int g_usedAtStart;

struct Fake {
  std::vector<t_ce> answers;
  std::function<bool(const t_mcc*)> cond;
};
Fake g_fakes[LK_NB_SERVICE_GROUPS];

void Note(const char* fmt, unsigned a = 0, unsigned b = 0) {
  char s[48];
  std::snprintf(s, sizeof s, fmt, a, b);
  g_stages.trace.emplace_back(s);
}

u8 Rout() {
  Note("rout");
  if (g_stages.engine_rout) {
    g_stages.rout_answer = g_engine.p_Rout();
    if (g_stages.after_rout) g_stages.after_rout();
    return g_stages.rout_answer;
  }
  // The engine's own timers (title slide, indicator flash, frame animation) are served as the look's routing serves
  // them.
  if (lk1_ServeEngineTimer()) return 1;
  return g_stages.rout;
}
u16 Parse(t_mes* mes) {
  Note("parse");
  if (g_stages.engine_parsers) return g_engine.p_EventParser(mes);
  return g_stages.parse;
}
void Root() {
  Note("root");
  if (g_stages.on_root) g_stages.on_root();
}
void Idle() {
  Note("idle");
  if (g_stages.on_idle) g_stages.on_idle();
}
t_mes* GetStored(u16 filter, t_mes* mes) {
  Note("stored 0x%x", filter);
  if (g_stages.engine_queue) return g_engine.p_GetStoredMsg(filter, mes);
  if (g_stages.stored.empty()) return nullptr;
  *mes = g_stages.stored.front();
  g_stages.stored.pop_front();
  return mes;
}
bool IsStored(u8 type) {
  if (g_stages.engine_contexts) return g_engine.p_IsContextStored(type);
  return type < 4 && g_stages.contexts[type] > 0;
}
void Take(u8 type) {
  if (IsStored(type)) --g_stages.contexts[type];
}
void Restore(u8 type, u8 index) {
  Note("restore %u %u", type, index);
  if (g_stages.engine_contexts) return g_engine.p_RestoreContext(type, index);
  Take(type);
}
void Clear(u8 type) {
  Note("clear %u", type);
  if (g_stages.engine_contexts) return g_engine.p_ClearContext(type);
  if (type < 4) g_stages.contexts[type] = 0;
}
void ClearOne(u8 type, u8 index) {
  Note("clear one %u %u", type, index);
  if (g_stages.engine_contexts) return g_engine.p_ClearOneContext(type, index);
  Take(type);
}
void InitOne(u8 type) {
  Note("init one %u", type);
  if (g_stages.engine_contexts) return g_engine.p_InitOneContext(type);
  Take(type);
}
u8 StateStored(u8 type, u8 state) {
  Note("state stored %u %u", type, state);
  if (g_stages.engine_contexts) return g_engine.p_IsStateStored(type, state);
  return g_stages.state_place;
}
void InitScrMem() {
  Note("init scrmem");
  if (g_stages.engine_contexts) g_engine.p_InitRestoreScrMem();
}
void RegisterScrMem() {
  Note("register scrmem");
  if (g_stages.engine_contexts) g_engine.p_RegisterRestoreScrMem();
}
void StoreContext(u8 type, u8 nav) {
  Note("store %u %u", type, nav);
  if (g_stages.engine_contexts) return g_engine.p_StoreContext(type, nav);
  if (type < 4) ++g_stages.contexts[type];
}

// Clusters the pools have handed out and not taken back.
int UsedClusters() {
  int n = 0;
  for (const t_RtkPoolDesc& d : a_PoolDescTable) n += d.v_NeededClusters;
  return n;
}

// The fake modules' hooks: the instruction names the module.
const Fake& FakeOf(const t_mcc* m) { return g_fakes[m->v_attrib1 < LK_NB_SERVICE_GROUPS ? m->v_attrib1 : 0]; }
bool FakeBs(const t_mcc* m) {
  Note("bs %u %u", m->v_attrib1, m->v_attrib2);
  return true;
}
bool FakeRp(void* in, u8 kind, const t_mcc* m) {
  const unsigned op = in != nullptr ? static_cast<const t_MsgHeader*>(in)->v_OperationType : 0;
  char s[48];
  std::snprintf(s, sizeof s, "rp %u %u %u 0x%x", m->v_attrib1, m->v_attrib2, kind, op);
  g_stages.trace.emplace_back(s);
  return true;
}
void FakeIp(void*, const t_mcc* m) { Note("ip %u %u", m->v_attrib1, m->v_attrib2); }
bool FakeIf(void*, const t_mcc* m) {
  Note("if %u %u", m->v_attrib1, m->v_attrib2);
  const Fake& f = FakeOf(m);
  return f.cond && f.cond(m);
}
void FakeTask(const t_mcc* m) { Note("task %u %u", m->v_attrib1, m->v_attrib2); }

Sent Record(t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m) + proc_rig::kHeader;
  Sent s{Rtk_IdentityProcess(m->s_Receiver), m->v_OperationType, V(b, b + (m->v_Length - proc_rig::kHeader))};
  RtkReleaseMemory(m);
  return s;
}

void LookBody() {
  lkapps_Register();
  lk0_0InitLook();
  g_engine = gs_lk_Stages;
  gs_lk_Stages = t_lk_Stages{Rout,        Parse,      Root,           Idle,         GetStored,
                             IsStored,    Restore,    Clear,          ClearOne,     InitOne,
                             StateStored, InitScrMem, RegisterScrMem, StoreContext, g_engine.p_ElementDisplay};
  Rtk05_1RunProcess(&kLookTaskDesc);
}

void PeerBody() {
  {
    // The look's start asked the display process to initialise the display. (In a block of its
    // own: the task never returns from EndPeers, what lives on its stack then is never freed.)
    const std::vector<Sent> start = TakeSent();
    EXPECT_TRUE(start.size() == 1 && start[0].to == PROCESS_HSC && start[0].op == 0x2008)
        << "the look's start sent " << start.size() << " messages";
  }
  g_usedAtStart = UsedClusters();
  proc_rig::g_scenario();
  for (const Sent& m : TakeSent())
    ADD_FAILURE() << "message 0x" << std::hex << m.op << " to process " << std::dec << int(m.to)
                  << " was never looked at";
  for (t_TimerID id : TakeExpired())
    ADD_FAILURE() << "the expiry of timer 0x" << std::hex << id << " in the peers' task was never looked at";
  proc_rig::EndPeers(kPeerTask);
}

// Empties what the application stand-ins recorded (a case that did not take it leaves it behind).
void DropStandInRecords() {
  lkapps_stub_TakeDirReads();
  lkapps_stub_TakeSnoozes();
  lkapps_stub_TakeOrgMelodies();
  lkapps_stub_TakeFmVolumeWrites();
  lkapps_stub_TakeFmItemWrites();
  lkapps_stub_TakeAnimCalls();
  lkapps_stub_TakeIrdaStops();
  lkapps_stub_TakeIrdaScreens();
  lkapps_stub_ResetRoot();
  mg4_steer_SetClientActive(false);
  wnet_stub_SetBearerSetting(0);
}
}  // namespace

void Run(std::function<void()> scenario) {
  g_stages = Stages{};
  for (Fake& f : g_fakes) f = Fake{};
  g_taken.clear();
  g_kbd.clear();
  g_expired.clear();
  proc_rig::Run(std::move(scenario), {{kLookTask, 60, LookBody}, {kPeerTask, 50, PeerBody}, {kHeciTask, 70, HeciBody}},
                [] {
                  g_LookCtx = t_FsmCtx{};
                  LcdPattern = 0;  // the display driver's skin as at a fresh start (cases change it)
                  // The sections the settings store reads as a loaded store holds them: a signed
                  // record in the RAM image (the values stay as the cases set them).
                  for (u16 section : {u16{0x0100}, u16{0x0F00}, u16{0x1500}})
                    if (u8* r = hfd2_30ReadBlockNameInRamImage(section)) std::memcpy(r + 4, "1234", 4);
                  // What a fresh boot leaves and an earlier look of this process may have changed: the
                  // screen memories blank, the vibrator's output off, nothing recorded by the stand-ins.
                  std::memset(vScreenMem, 0, sizeof vScreenMem);
                  hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(hw_read16(LK_VIBRATOR_PORT) & ~LK_VIBRATOR_BIT));
                  DropStandInRecords();
                  kh::bind(PROCESS_HECI_NUMBER, &kHeciTaskDesc, 0);
                  // The answer semaphores of the look's and the peers' tasks for the unit's registers, as the start
                  // configuration makes them (taken, the interface gives them on its answer).
                  for (u8 sem : {kHeciSemLook, kHeciSemPeers}) RtkInitSem(sem, 0, 1);
                  RtkInitSem(LK_DRAW_SEMAPHORE, 1, 1);  // as the start configuration makes it
                  kh::bind(PROCESS_MMI, &kLookTaskDesc, 0);
                  for (u8 p : {u8{PROCESS_HSC},    u8{PROCESS_CYC},
                               u8{PROCESS_ENV},    u8{PROCESS_MEL},
                               u8{PROCESS_HAU},    u8{PROCESS_HFM_NUMBER},
                               u8{PROCESS_ATPCTM}, u8{PROCESS_SPD},
                               u8{PROCESS_SMPB},   u8{PROCESS_MAT},
                               u8{PROCESS_STK},    u8{PROCESS_SPP},
                               u8{PROCESS_SPC},    u8{PROCESS_SPM},
                               u8{PROCESS_SPB},    u8{PROCESS_SPS},
                               u8{PROCESS_SPN},    u8{PROCESS_ACC},
                               u8{PROCESS_SPE},    u8{PROCESS_CLK},
                               u8{PROCESS_DSM},    kSender})
                    kh::bind(p, &kPeerTaskDesc, 0);
                });
}

void Post(u16 op, const V& body, u8 from) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, PROCESS_MMI), op,
                          proc_rig::NewMessage(from, PROCESS_MMI, op, body));
}

void PostKey(u8 key, u8 press, u8 digit) {
  // After the kernel header: the rest of the application-interface header, then key, press, digit.
  Post(APPI_EDP_KEY_INFO_IND, {0, 0, 0, 0, key, press, digit, 0});
}

namespace {
void Put16(V& b, u16 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
}  // namespace

V EditorInitCnf(const std::string& text, u8 slot) {
  V b = {0, 0, 0, 0, static_cast<u8>(text.size()), 1, 0, static_cast<u8>(text.size()), 0, slot};
  Put16(b, 100);            // characters left
  b.insert(b.end(), 6, 0);  // mode, shift, predictive state, characters left
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

V EditorEcho(const std::string& text, u8 press, u8 mode) {
  V b = {0, 0, 0, 0};
  Put16(b, static_cast<u16>(text.size()));
  b.insert(b.end(), {1, 0, 0, 0, press, 0});
  Put16(b, static_cast<u16>(text.size()));
  Put16(b, 100);
  b.insert(b.end(), {mode, 0, 0, 0, 0, 0});
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

void Wait(u32 ticks) {
  proc_rig::WaitTicks(
      kPeerTask, kSender, ticks, [](t_MsgHeader* m) { g_taken.push_back(Record(m)); },
      [](t_TimerID id) { g_expired.push_back(id); });
}

std::vector<int> TakeTones() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<int> tones;
  for (const Sent& m : TakeSent()) {
    if (m.to != PROCESS_MEL || m.body.size() < kFile + 2 || m.body[0] != 0) {
      ADD_FAILURE() << "message 0x" << std::hex << m.op << " to process " << std::dec << int(m.to)
                    << " where only key tones were expected";
      continue;
    }
    tones.push_back(m.body[kFile] | m.body[kFile + 1] << 8);
  }
  return tones;
}

std::vector<t_TimerID> TakeExpired() {
  std::vector<t_TimerID> out = std::move(g_expired);
  g_expired.clear();
  return out;
}

void Arm(const t_mcc* chain) {
  gs_look.s_me.p_mcc = chain;
  gs_look.s_me.v_State = chain->v_ctrl_code;
}

t_mes Stored(u16 op) {
  t_mes m{};
  m.v_OperationType = op;
  m.v_MessageType = LK_MSG_IND;
  return m;
}

void FakeModule(u8 app, std::vector<t_ce> answers, std::function<bool(const t_mcc*)> cond) {
  ASSERT_LT(app, LK_NB_SERVICE_GROUPS);
  Fake& f = g_fakes[app];
  f.answers = std::move(answers);
  f.cond = std::move(cond);
  bs_func_tab[app] = FakeBs;
  rp_func_tab[app] = FakeRp;
  ip_func_tab[app] = FakeIp;
  if_func_tab[app] = FakeIf;
  task_func_tab[app] = FakeTask;
  ga_CnfErrTable[app] = f.answers.data();
  ga_CnfErrTableSize[app] = static_cast<u8>(f.answers.size());
}

int HeldBlocks() { return UsedClusters() - g_usedAtStart; }

std::vector<Sent> TakeSent() {
  std::vector<Sent> all = proc_rig::TakeMail(kPeerTask, g_taken, Record), out;
  for (Sent& m : all) {
    if (m.to == kSender && m.op == kKbdConfigReq)
      g_kbd.push_back(std::move(m));
    else
      out.push_back(std::move(m));
  }
  return out;
}

std::vector<Sent> TakeKbdConfigs() {
  for (Sent& m : TakeSent()) g_taken.push_back(std::move(m));  // keep the others for TakeSent
  std::vector<Sent> out = std::move(g_kbd);
  g_kbd.clear();
  return out;
}

std::vector<Sent> TakeCallRequests() {
  std::vector<Sent> out;
  for (Sent& m : TakeSent()) {
    if (m.to == PROCESS_SPC)
      out.push_back(std::move(m));
    else
      g_taken.push_back(std::move(m));  // kept for TakeSent
  }
  return out;
}

std::vector<std::pair<int, std::string>> TakeDials() {
  std::vector<std::pair<int, std::string>> out;
  for (const Sent& m : TakeCallRequests()) {
    if (m.op != APPI_CALL_MO_SETUP_REQ) continue;
    // The body behind the rest of the application-interface header.
    constexpr std::size_t kRest = 12 - sizeof(t_MsgHeader);
    t_spc_AppiMoSetupReq r = {};
    if (m.body.size() > kRest)
      std::memcpy(&r, m.body.data() + kRest, m.body.size() - kRest < sizeof r ? m.body.size() - kRest : sizeof r);
    out.emplace_back(r.s_CalledNumber.v_TonNpi,
                     std::string(r.s_CalledNumber.a_PhoneNumber,
                                 strnlen(r.s_CalledNumber.a_PhoneNumber, sizeof r.s_CalledNumber.a_PhoneNumber)));
  }
  return out;
}

std::vector<std::string> EditTexts(u16 n) {
  std::vector<std::string> out;
  const t_EditBuffer& b = gs_InterfaceLookSg.s_EditBuffer;
  for (u16 i = 0; i < n; ++i) {
    const t_EBEntry* e = (b.a_Entry != nullptr && i < b.v_NumEntries) ? b.a_Entry[i] : nullptr;
    out.push_back(e == nullptr || e->a_Buffer == nullptr ? "<null>" : e->a_Buffer);
  }
  return out;
}

}  // namespace look_rig
