// The AT fuzz targets' parser: the AT parser (52) and the AT customisation process in front of it
// (53) as the processes of their task (15), dispatched by the kernel as in the handset, with no
// other part of the handset running. One task below them plays every other process: the medium
// manager (it delivers the PC's characters to 53 as MOBI_MIS_DATA_IND, takes what the parser
// prints from MOBI_MIS_DATA_REQ and pulls its long answers through the parser's read function),
// and the supervisors, drivers and user
// interface, which refuse every request of the application families (the request's type + 2,
// cause select 16, cause 1) and drop the rest; the user interface's link answers come from the
// placeholders inside 53, as on a handset whose user interface does not serve the AT link. The
// parameter store is a task of its own above the parser's, as in the handset.
//
// The parser's task stands above the peers': a message posted to it has been handled, and what
// it started run to its next wait, by the time the post returns. An input costs what the parser
// does with it, not the whole handset's time. What every input must leave: no blocking report
// (the run traps), no kernel error, and a line that still answers "AT" with OK once quiet and
// numeric results are switched off (at once, or after the parser's 180 s limit on a request
// nobody answered and a PC's escape and ATH).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "atpctm.h"
#include "atpi.h"
#include "error_probe.h"
#include "din3def.h"
#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "kernel_harness.h"
#include "mis.h"
#include "plh_stub.h"
#include "process_rig.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace at_fuzz {

inline constexpr std::uint8_t kStoreTask = 12, kParserTask = 15, kPeerTask = 16;
// The medium manager's port of the AT link and what it names the link's object.
inline constexpr u8 kPort = 1, kObject = DRV_OBJ_AT_MEDIUM;
// What one receive poll of the serial link driver carries at 115200 baud (a poll each 22.3 ms).
inline constexpr std::size_t kPollOctets = 256;

inline std::string g_pc;  // what the parser printed for the PC

// What the peers received of the user interface's and the supervisors' requests, for a target
// that answers some itself (its own answer instead of the refusal): return true when answered.
inline std::function<bool(const t_MsgHeader*)> g_answer;

inline t_FsmCtx g_AtpCtx, g_AtpctmCtx;
inline const t_ProcessDescriptor kParserProcs[] = {
    {{.p_Fsm = &g_AtpCtx}, a_atp_Init, RTK_PROCESS_FSM, PROCESS_ATP_PS},
    {{.p_Fsm = &g_AtpctmCtx}, a_atpctm_Idle, RTK_PROCESS_FSM, PROCESS_ATPCTM}};
inline const t_TaskDescriptor kParserTaskDesc = {kParserProcs, kParserTask, kParserTask, 2};
inline const t_ProcessDescriptor kPeerProcs[] = {
    {{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_MIS}};
inline const t_TaskDescriptor kPeerTaskDesc = {kPeerProcs, kPeerTask, kPeerTask, 1};
inline const t_ProcessDescriptor kStoreProcs[] = {
    {{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_FMM}};
inline const t_TaskDescriptor kStoreTaskDesc = {kStoreProcs, kStoreTask, kStoreTask, 1};

[[noreturn]] inline void Fail() { __builtin_trap(); }

inline void Post(t_MsgHeader* m) { Rtk05_10SendFilledMsgToProcess(m); }

// The medium manager's long send: the parser's read function gives what it holds, a packet at a
// time, then the send is confirmed to the process that asked.
inline void LongSend(t_MsgHeader* m) {
  const auto* r = reinterpret_cast<const t_mis_DataToSendReq*>(m);
  if (m->v_Length < sizeof(t_mis_DataToSendReq)) Fail();
  u16 left = r->v_Length;
  for (int guard = 0; left > 0 && r->p_ReadFunctionToCall != nullptr; ++guard) {
    if (guard > 4096) Fail();  // a producer that never ends
    u8 buf[170];
    const u16 ask = left < sizeof buf ? left : static_cast<u16>(sizeof buf);
    u8 ctrl = 0;
    const u16 made = r->p_ReadFunctionToCall(ask, &ctrl, buf);
    if (made > ask) Fail();
    if (made == 0) break;
    g_pc.append(reinterpret_cast<const char*>(buf), made);
    left = static_cast<u16>(left - made);
  }
  const u8 object = kPort;
  Post(proc_rig::NewMessage(PROCESS_MIS, static_cast<u8>(Rtk_IdentityProcess(m->s_Transmitter)),
                            MOBI_MIS_DATA_TO_SEND_CNF, {object, 0, 0, 0}));
}

// What a peer does with a message the parser's processes sent.
inline void Take(t_MsgHeader* m) {
  const u8 to = Rtk_IdentityProcess(m->s_Receiver), from = Rtk_IdentityProcess(m->s_Transmitter);
  const u16 op = m->v_OperationType;
  if (to == PROCESS_MIS && op == MOBI_MIS_DATA_REQ) {
    const auto* d = reinterpret_cast<const t_mis_Data*>(m);
    if (m->v_Length < MIS_DATA_HEADER || mis_DataMsgLength(d->v_Length) > m->v_Length) Fail();
    g_pc.append(reinterpret_cast<const char*>(d->v_DataStream), d->v_Length);
  } else if (to == PROCESS_MIS && op == MOBI_MIS_DATA_TO_SEND_REQ) {
    LongSend(m);
  } else if (to != PROCESS_MIS && (op & 7) == 0 && !(g_answer && g_answer(m))) {
    // A request of the application families (types ending in 0 or 8): refused.
    Post(proc_rig::NewMessage(to, from, static_cast<u16>(op + 2), {0, 0, 0, 0, 16, 1, 0, 0}));
  }
  RtkReleaseMemory(m);
}

// Takes what the parser's processes sent until they have nothing more to say.
inline void Settle() {
  for (int guard = 0; RtkNumberMsgInMailBox(kPeerTask, 1) > 0; ++guard) {
    if (guard > 100000) Fail();  // the parser and its peers talk for ever
    t_RtkObject o{};
    RtkReceive(kPeerTask, &o);
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) Take(o.u_ReceivedObj.p_Message);
  }
}

// Lets kernel ticks pass (the parser's timers run), taking what comes meanwhile.
inline void Wait(u32 ticks) {
  proc_rig::WaitTicks(kPeerTask, PROCESS_MIS, ticks, Take);
  Settle();
}

// The PC's characters, in the chunks the driver's polls would give the medium manager.
inline void feed(const std::string& s) {
  for (std::size_t at = 0; at < s.size(); at += kPollOctets) {
    const std::string chunk = s.substr(at, kPollOctets);
    const u16 n = static_cast<u16>(chunk.size());
    std::vector<u8> body(MIS_DATA_HEADER - sizeof(t_MsgHeader) + n);
    body[0] = kPort;
    std::memcpy(body.data() + 2, &n, sizeof n);
    std::memcpy(body.data() + MIS_DATA_HEADER - sizeof(t_MsgHeader), chunk.data(), n);
    Post(proc_rig::NewMessage(PROCESS_MIS, PROCESS_ATPCTM, MOBI_MIS_DATA_IND, body));
    Settle();
  }
}

inline bool ends_with_ok() {  // the PC's last characters are a final OK
  const std::string ok = "\r\nOK\r\n";
  return g_pc.size() >= ok.size() && g_pc.compare(g_pc.size() - ok.size(), ok.size(), ok) == 0;
}
inline constexpr u32 kSecond = 109;  // kernel ticks (9.23 ms each)
// A line's time on the UART at 115200 baud with the driver's polls: about 150 ms.
inline constexpr u32 kLineTicks = 17;
// Whatever the input left: an SMS text ended, the line ended; then "ATQ0V1" must answer OK (the
// switch to results in words answers in words). The slow form gives each line its time on the
// line, for a parser that waits for the line to be quiet (the end of an upload chunk).
inline bool answers_ok(bool slow = false) {
  feed("\x1b\r");
  if (slow) Wait(kLineTicks);
  g_pc.clear();
  feed("ATQ0V1\r");
  if (slow) {
    Wait(kLineTicks);
    g_pc.clear();
    feed("AT\r");
    Wait(kLineTicks);
  }
  return ends_with_ok();
}
// The link as the medium manager opens it when DTR comes up, and as it ends when DTR goes.
inline void connect() {
  std::vector<u8> c(sizeof(t_mis_ConnectInd) - sizeof(t_MsgHeader), 0);
  c[0] = kPort;
  c[1] = kObject;
  const u16 packet = 170;
  std::memcpy(c.data() + 2, &packet, sizeof packet);
  Post(proc_rig::NewMessage(PROCESS_MIS, PROCESS_ATPCTM, MOBI_MIS_CONNECT_IND, c));
  Settle();
  Wait(2);
}
inline void disconnect() {
  Post(proc_rig::NewMessage(PROCESS_MIS, PROCESS_ATPCTM, MOBI_MIS_DISCONNECT_IND, {kPort, 0, 0, 0}));
  Settle();
  Wait(6 * kSecond);  // the disconnection announced to the user interface and answered
}

// Whether this input's check waits out the parser's limits (below); set by run().
inline bool g_waits_out_limits = true;

// The line answers "AT" with OK: at once, or as a PC would get it back: a media file transfer
// the input left open ended by the PC tool's "#END>"; or once a request the input left
// unanswered has run out (180 s, the limit of a transfer's wait for the PC's next word too), out
// of online data by "+++" between its guard times and ATH, and once a link the parser gave away
// (a voice call handed to the user interface) is announced again. That wait is 20,000 kernel
// ticks, a second of the fuzz budget for a few inputs: one input in eight of those left waiting
// (by their content) waits it out, the others get the line back as a PC that is unplugged and
// plugged in again does, and must then answer at once.
inline void check_still_answers() {
  if (answers_ok() || answers_ok(true)) return;
  feed("#END>");
  Wait(kLineTicks);
  if (answers_ok(true)) return;
  if (!g_waits_out_limits) {
    disconnect();
    connect();
    if (!answers_ok(true)) Fail();
    return;
  }
  Wait(181 * kSecond);
  Wait(kSecond + kSecond / 5);
  feed("+++");
  Wait(kSecond + kSecond / 5);
  feed("ATH\r");
  Wait(6 * kSecond);
  if (!answers_ok(true)) Fail();
}

// The input's work, run in the peers' task; then the processor halts until the next input.
inline std::function<void()> g_input;
inline void PeerBody() {
  connect();
  feed("AT\r");
  if (!ends_with_ok()) Fail();
  for (;;) {
    kh::finish();
    g_pc.clear();
    if (g_input) g_input();
    check_still_answers();
    if (!kh::errors().empty()) Fail();
  }
}

// The parameter store, whose task stands above the parser's as in the handset: a save request
// (one for every setting changed; "AT&F" changes twenty-odd) is taken at once, its data released.
inline void StoreBody() {
  for (;;) {
    t_RtkObject o{};
    RtkReceive(kStoreTask, &o);
    if (o.v_TypeOfObj != RTK_OBJ_MESSAGE) continue;
    t_MsgHeader* m = o.u_ReceivedObj.p_Message;
    if (m->v_OperationType == MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ)
      RtkReleaseMemory(reinterpret_cast<t_fmm_SaveBlockNameRamReq*>(m)->p_DataToWrite);
    RtkReleaseMemory(m);
  }
}

inline void ParserBody() {
  hfd2_8SetDefaultRAMValues(17);  // the settings of section 17 as a first start finds them
  atp1_100InitInstance();
  atpctm1_0InitInstance();
  Rtk05_1RunProcess(&kParserTaskDesc);
}

// The parser once, kept for every input.
inline void open() {
  InitFuzzTarget();
  p_din3_ReportHook = nullptr;  // the non-blocking reports are the parser's business
  plh_stub_SetLookState(0);
  kh::init({{kStoreTask, 70, StoreBody}, {kParserTask, 60, ParserBody}, {kPeerTask, 50, PeerBody}});
  kh::bind(PROCESS_ATP_PS, &kParserTaskDesc, 0);
  kh::bind(PROCESS_ATPCTM, &kParserTaskDesc, 1);
  kh::bind(PROCESS_FMM, &kStoreTaskDesc, 0);
  for (u8 p = 0; p < RTK_NB_PROCESS; ++p)
    if (p != PROCESS_ATP_PS && p != PROCESS_ATPCTM && p != PROCESS_FMM) kh::bind(p, &kPeerTaskDesc, 0);
  kh::run(board::from_s(10));  // up to the first input
  if (board::the_board().cpu.last_halt() != board::Cpu::Halt::Requested) Fail();
}

// One input: `work` runs in the peers' task, then the check.
inline void run(const std::uint8_t* data, std::size_t size, std::function<void()> work) {
  std::uint32_t h = 2166136261u;  // FNV-1a of the input: which inputs wait out the limits
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  g_waits_out_limits = (h & 7) == 0;
  g_input = std::move(work);
  kh::resume(board::from_s(3600));
  if (board::the_board().cpu.last_halt() != board::Cpu::Halt::Requested) Fail();  // the input ran to its end
}

}  // namespace at_fuzz
