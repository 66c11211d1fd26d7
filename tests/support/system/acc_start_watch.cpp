// See acc_start_watch.h.
#include "acc_start_watch.h"

#include "board/board.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace acc_watch {
namespace {

std::vector<t_plh_Record> g_seen;
t_RtkTracePoint2 g_firmware = nullptr;

void on_send(t_MsgHeader* m) {
  // The firmware's trace point sees every message first, whatever its receiver.
  if (g_firmware != nullptr) g_firmware(m);
  if (Rtk_IdentityProcess(m->s_Receiver) != PROCESS_ACC) return;
  t_plh_Record r{};
  r.v_Process = PROCESS_ACC;
  r.v_Kind = RTK_OBJ_MESSAGE;
  r.v_OperationType = m->v_OperationType;
  r.s_Transmitter = m->s_Transmitter;
  const auto* body = reinterpret_cast<const u8*>(m + 1);
  // The length counts the header too: with an 8-octet header, a length of 11 copies 3 octets.
  // Longer bodies are cut to the record's size, and shorter ones leave zeros.
  for (std::size_t i = 0; i + sizeof(t_MsgHeader) < m->v_Length && i < sizeof r.a_Body; ++i) r.a_Body[i] = body[i];
  g_seen.push_back(r);
}

// Every millisecond of simulated time: the kernel's start routine sets its trace point after
// the reset vector began.
void wrap() {
  // Without this test a second pass would store on_send as the firmware's hook, and it would call
  // itself endlessly.
  if (p_RtkProcessTracePoint2 != on_send) {
    g_firmware = p_RtkProcessTracePoint2;
    p_RtkProcessTracePoint2 = on_send;
  }
  // Each pass queues the next, so a hook the kernel sets later is still wrapped.
  board::the_board().events.at(board::the_board().events.now() + board::from_ms(1), wrap);
}

}  // namespace

void install() {
  g_seen.clear();
  g_firmware = nullptr;
  board::the_board().events.at(board::the_board().events.now(), wrap);
}

std::vector<t_plh_Record> received(std::uint16_t type) {
  std::vector<t_plh_Record> out;
  for (const auto& r : g_seen)
    if (r.v_OperationType == type) out.push_back(r);
  return out;
}

}  // namespace acc_watch
